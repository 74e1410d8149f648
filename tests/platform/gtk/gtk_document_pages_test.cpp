// The options sheet's document pages as a real GTK window under Xvfb, opened from the main
// window's Settings... command: on the Page Layout, Invoice, Quote, Sales Order, Purchase Order,
// Credit Note, Packing Slip and Receipts pages a margin, title or caption typed with keys (the
// invoice's title in its cell of the heading list), Return saving them all; the real program's
// `quillmere -settings show` reads each back. Screenshots of every page are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/settings_records.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/options/options_sheet.h"
#include "windows/sales/invoice_window.h"

namespace {

class GtkDocumentPagesTest : public GtkTest {};

TEST_F(GtkDocumentPagesTest, EachDocumentPageIsFilledWithKeysAndWhatItStoredIsShownByTheTerminal) {
  // Per page: the control typed into (a stepper's text field is its ID + 1), the text, and what the
  // terminal's show of the page then reads.
  const struct {
    unsigned index;
    const char* page;
    const char* field;  // 0: a control ID of the page below
    int control;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kOptionsPageLayout, "pagelayout", "marginsides", 0, "1.25", "1.25"},
      {kOptionsInvoice, "invoice", nullptr, 10035, "Tax Invoice", "Tax Invoice"},
      {8, "quote", nullptr, 10006, "Estimate", "Estimate"},
      {9, "salesorder", nullptr, 10007, "Works Order", "Works Order"},
      {10, "purchaseorder", nullptr, 10007, "Supplier Order", "Supplier Order"},
      {11, "creditnote", nullptr, 10009, "Credit Memo", "Credit Memo"},
      {12, "packingslip", nullptr, 10002, "Delivery Note", "Delivery Note"},
      {13, "receipts", nullptr, 10020, "Payment Receipt", "Payment Receipt"},
  };
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  ASSERT_TRUE(WaitFor([&] { return main.m_platformWindow->IsVisible(); }));
  LRunLater(nullptr, [&] {
    auto* sheet = static_cast<LOptionsSheet*>(ShownModal("Quillmere Settings"));
    ASSERT_TRUE(sheet);
    for (const auto& c : cases) {
      auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(c.index));
      ASSERT_TRUE(page) << c.page;
      sheet->SelectPageOfTreeItem(page->TreeItem());
      Settle();
      if (c.index == kOptionsInvoice) {
        // The invoice's headings are a list whose Text cells are edited in place: the editor
        // opened on the title's cell as a click opens it, the text typed, Return.
        FocusForTyping(sheet, c.control, page);
        LListViewShowExtControl(page, c.control, 0, 1, false);
        ASSERT_TRUE(WaitFor([&] { return LGtkListEditor(LFindListView(page, c.control)->ListPeer()) != nullptr; }));
        Key("ctrl+a");
        Type(c.typed);
        Key("Return");
        char cell[260] = {};
        EXPECT_TRUE(WaitFor([&] { return strcmp(LListViewGetItemText(page, c.control, 0, 1, cell), c.typed) == 0; }))
            << cell;
      } else {
        FocusForTyping(sheet, c.field ? page->ControlOf(c.field) + 1 : c.control, page);
        Key("ctrl+a");
        Type(c.typed);
      }
      Settle();
      ScreenshotOf(XidOf(sheet->m_platformWindow), std::string("gtk-document-page-") + c.page);
    }
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(LDispatchMainCommand(main, 1042));
  for (const auto& c : cases) {
    std::string shown;
    EXPECT_EQ(LTestRun({LTestHelperPath("../app/quillmere"), "-settings", "show", c.page}, &shown), 0) << shown;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.page << "\n" << shown;
  }
  ASSERT_TRUE(main.CloseForQuit());
}

// The invoice window's "Invoice Settings..." button's command opens the sheet at the Invoice page,
// whose custom field list is filled with keys; the terminal reads the field back.
TEST_F(GtkDocumentPagesTest, InvoiceSettingsOpensTheInvoicePageWhoseCustomFieldIsTypedWithKeys) {
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  // The invoice window's first-use note is not this test's.
  ASSERT_TRUE(LChangeMiscRecord(main.Business(), kMiscInvoice, [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); }));
  LInvoiceWindow invoice(main.Business(), LInvoiceWindowOpening());
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] { return invoice.m_platformWindow && invoice.m_platformWindow->IsKeyWindow(); }));
    ASSERT_TRUE(LIsControlEnabled(&invoice, LInvoiceWindow::kSettingsButton));
    // The sheet runs modally from the button's command: its steps are queued first.
    LRunLater(nullptr, [&] {
      auto* sheet = static_cast<LOptionsSheet*>(ShownModal("Quillmere Settings"));
      ASSERT_TRUE(sheet);
      auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsInvoice));
      ASSERT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), page);
      FocusForTyping(sheet, 10039, page);
      Key("space");  // Add: a row "Custom Field", "Top"
      ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(page, 10037) == 1; }));
      FocusForTyping(sheet, 10037, page);
      LListViewShowExtControl(page, 10037, 0, 0, false);
      ASSERT_TRUE(WaitFor([&] { return LGtkListEditor(LFindListView(page, 10037)->ListPeer()) != nullptr; }));
      Key("ctrl+a");
      Type("Site ref");
      Key("Return");
      char cell[260] = {};
      EXPECT_TRUE(WaitFor([&] { return strcmp(LListViewGetItemText(page, 10037, 0, 0, cell), "Site ref") == 0; }))
          << cell;
      ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-document-page-invoice-custom");
      sheet->SendCommandNow(kLCmdOK, 0);  // OK, as its button does
    });
    invoice.SendCommandNow(LInvoiceWindow::kSettingsButton, 0);
    EXPECT_EQ(ModalShownNow("Quillmere Settings"), nullptr);
    invoice.EndDialog(kLCmdCancel);
  });
  (void)invoice.Run(nullptr);
  std::string shown;
  EXPECT_EQ(LTestRun({LTestHelperPath("../app/quillmere"), "-settings", "show", "invoice"}, &shown), 0) << shown;
  EXPECT_NE(shown.find("Site ref"), std::string::npos) << shown;
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
