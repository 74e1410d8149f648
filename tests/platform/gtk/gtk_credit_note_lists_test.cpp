// The credit note windows as real GTK windows under Xvfb, worked with keys: in the invoice list an
// open invoice chosen with Down and Ctrl+C (Apply Credit Note) opens the Apply Credit Note window
// with the customer's credit spread onto it, and Return records the application; in the credit
// note list a row chosen with Down and Alt+Return opens the applied credit note in the credit note
// window, shown only, and Escape closes both. Screenshots are kept in QM_SCREENSHOT_DIR (at
// GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/list_view.h"
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/invoice_list_window.h"

namespace {

class GtkCreditNoteListsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-credit-notes",
                 {{"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"},
                  {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1"},
                  {"Customers/Acme Hardware.dat", "Active=1&Balance=3000"},
                  {"Invoices/1001.dat", "Customer=Acme%20Hardware&Date=2026-12-01&Total=5000&AmountPaid=0"
                                        "&ItemCount=1&Item1Code=&Item1Description=Work&Item1Qty=1&Item1UnitValue=5000"},
                  {"CreditNotes/10000.dat", "Customer=Acme%20Hardware&Date=2026-12-02&Total=2000&IsDraft=0"
                                            "&InvoiceNumbers=&InvoiceAmounts=&ItemCount=1&Item1Description=Refund"
                                            "&Item1Qty=1&Item1UnitValue=2000&Item1TaxName=None"},
                  {"Misc/CreditNote.dat", "FirstTimeUse=0"},
                  {"Misc/Options.dat", "InvoiceListFilterType=Recorded"}});
  }
  int64_t Paid() {
    LInvoiceRecord invoice;
    return invoice.Load(m_business.m_invoices->Folder(), "1001") ? invoice.GetInt64("AmountPaid", 0) : -1;
  }
};

TEST_F(GtkCreditNoteListsTest, ACreditNoteAppliedFromTheInvoiceListAndShownFromTheCreditNoteList) {
  WhenShown("Invoices", [&](LWindow* list) {
    FocusForTyping(list, LInvoiceListIds::kList);
    Key("Down");
    EXPECT_EQ(LListViewGetSelectedCount(list, LInvoiceListIds::kList), 1);
    WhenShown("Apply Credit Note", [&](LWindow* apply) {
      char applied[260] = {};
      EXPECT_STREQ(LListViewGetItemText(apply, LApplyCreditIds::kInvoices, 0, LApplyCreditIds::kColApplied, applied),
                   "$20.00 ");
      ScreenshotOf(XidOf(apply->m_platformWindow), "gtk-apply-credit-note");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !apply->IsOpen(); }));
      if (apply->IsOpen()) apply->EndDialog(kLCmdCancel);
      WhenShown("Invoices", [&](LWindow*) {
        KeyTo(list, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
        if (list->IsOpen()) list->EndDialog(kLCmdCancel);
      });
    });
    Key("ctrl+c");
  });
  ShowInvoiceList(nullptr, m_business);
  EXPECT_EQ(Paid(), 2000);

  WhenShown("Credit Notes", [&](LWindow* list) {
    ASSERT_EQ(LListViewGetRowCount(list, LCreditNoteListIds::kList), 1);
    FocusForTyping(list, LCreditNoteListIds::kList);
    Key("Down");
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-credit-note-list");
    WhenShown("Edit Credit Note [10000]", [&](LWindow* w) {
      EXPECT_FALSE(static_cast<LCreditNoteWindow*>(w)->IsEditable()) << "its credit is applied";
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-credit-note-window-applied");
      KeyTo(w, "Escape");
      EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
      if (w->IsOpen()) w->EndDialog(kLCmdCancel);
      WhenShown("Credit Notes", [&](LWindow*) {
        KeyTo(list, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
        if (list->IsOpen()) list->EndDialog(kLCmdCancel);
      });
    });
    Key("alt+Return");
  });
  ShowCreditNoteList(nullptr, m_business);
  EXPECT_EQ(Paid(), 2000);
}

}  // namespace
