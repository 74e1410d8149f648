// The quick cash sale driven headless: a sale paid by cash records one invoice paid in full and
// one payment, with the books checked afterwards; the cash dialog refuses too little cash and the
// cheque dialog a missing number while the sale window waits; a sale without lines cannot be
// recorded, and discarding a sale with lines is asked first.
#include "windows/sales/cash_sale_window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/sales/receipts_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/sales/invoice_window.h"

namespace {

namespace CashSaleIds = LCashSaleIds;

class CashSaleWindowTest : public LReceiptsWindowTest {
 protected:
  // Runs the window while step works it; it is cancelled (discarding) unless step closed it.
  bool During(const std::function<void(LCashSaleWindow*)>& step) {
    m_backend->ScriptModalStep([this, step] {
      auto* w = dynamic_cast<LCashSaleWindow*>(LTestModal());
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      step(w);
      if (!w->IsOpen()) return;
      if (w->Editor()->GetLineCount() > 0) m_backend->ScriptAlertAnswer(0);  // "Discard"
      w->SendCommandNow(kLCmdCancel, 0);
    });
    return ShowCashSaleWindow(nullptr, m_profile);
  }
  static void AddSaleLine(LCashSaleWindow* w, const char* price) {
    w->Editor()->AddLine("", "Coffee beans", "None", price, 2, 0);
    w->SendCommandNow(CashSaleIds::kCmdLinesChanged, 0);
  }
  // The next pay dialog gets text typed into its field and Receive pressed; check looks at it
  // afterwards (still open when refused).
  void NextPayDialog(int field, const char* text, const std::function<void(LWindow*)>& check = {}) {
    ScriptModal<LWindow>([field, text, check](LWindow* dialog) {
      LSetControlText(dialog, field, text);
      LCheckBoxSetState(dialog, field == CashSaleIds::kCash ? CashSaleIds::kPrintCash : CashSaleIds::kPrintCheck, false);
      dialog->SendCommandNow(kLCmdOK, 0);
      if (check) check(dialog);
    });
  }
};

TEST_F(CashSaleWindowTest, ACashSaleRecordsAnInvoicePaidInFullAndItsPayment) {
  const bool recorded = During([&](LCashSaleWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Non- Invoiced Cash Sale");
    EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK)) << "no lines yet";
    AddSaleLine(w, "12.50");
    EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
    EXPECT_EQ(w->Total(), 2500);
    NextPayDialog(CashSaleIds::kCash, "20.00", [](LWindow* dialog) {
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->BubbleTipText(), "The invoice should be paid in full.");
      LSetControlText(dialog, CashSaleIds::kCash, "30.00");
      dialog->SendCommandNow(CashSaleIds::kCmdCashTyped, 0);
      EXPECT_EQ(LTestText(dialog, CashSaleIds::kChange), "$5.00");
      dialog->SendCommandNow(kLCmdOK, 0);
    });
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_TRUE(recorded);
  const auto invoices = Snapshot("Invoices");
  ASSERT_EQ(invoices.size(), 1u);
  const std::string invoice = invoices.begin()->first;
  EXPECT_EQ(Text("Invoices", invoice.c_str(), "Customer"), kCashSaleCustomer);
  EXPECT_EQ(Paid(invoice), 2500);
  const auto payments = Snapshot("Payments");
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(Text("Payments", payments.begin()->first.c_str(), "PaymentMethod"), "Cash");
  EXPECT_EQ(Balance(kCashSaleCustomer), 0);
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CashSaleWindowTest, AChequeSaleNeedsItsNumberAndADiscardIsAsked) {
  During([&](LCashSaleWindow* w) {
    AddSaleLine(w, "4.00");
    w->SetMethod(LCashSaleMethod::kCheck);
    char caption[260] = {};
    EXPECT_STREQ(LGetButtonText(w, kLCmdOK, caption), "Record Check");
    NextPayDialog(CashSaleIds::kCheckNumber, "  ", [](LWindow* dialog) {
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->BubbleTipText(), "Please enter a check number.");
      LSetControlText(dialog, CashSaleIds::kCheckNumber, "000123");
      dialog->SendCommandNow(kLCmdOK, 0);
    });
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(w->IsOpen());
  });
  const auto payments = Snapshot("Payments");
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(Text("Payments", payments.begin()->first.c_str(), "PayRefNumber"), "000123");
  // A sale with lines is discarded only when the user says so; nothing is written.
  const auto before = Everything();
  During([&](LCashSaleWindow* w) {
    AddSaleLine(w, "9.00");
    m_backend->ScriptAlertAnswer(1);  // "Cancel": the window stays
    w->SendCommandNow(kLCmdCancel, 0);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Discard Transaction");
  });
  EXPECT_EQ(Everything(), before);
  ExpectBooksAgree();
}

// Record Invoice hands the lines, the salesperson and the notes to a new invoice of the cash-sale
// customer in the invoice window: nothing is paid, and the sale window closes once the invoice is
// recorded (it stays while the invoice window is cancelled).
TEST_F(CashSaleWindowTest, RecordInvoiceOpensTheLinesAsANewInvoiceOfTheCashSaleCustomer) {
  AddCustomer(kCashSaleCustomer);
  Write("Misc", "Invoice", "FirstTimeUse=0");
  const bool recorded = During([&](LCashSaleWindow* w) {
    AddSaleLine(w, "12.50");
    LComboBoxSetText(w, CashSaleIds::kSalesperson, "Ruth");
    LSetControlText(w, CashSaleIds::kNotes, "Paid at the counter");
    for (int command : {kLCmdCancel, kLCmdOK}) {
      ScriptModal<LInvoiceWindow>([&](LInvoiceWindow* invoice) {
        char text[260] = {};
        EXPECT_STREQ(LComboBoxGetText(invoice, LInvoiceWindow::kCustomer, text), kCashSaleCustomer);
        EXPECT_EQ(invoice->Editor()->GetLineCount(), 1);
        EXPECT_EQ(LTestText(invoice, kInvoiceControlNotes), "Paid at the counter");
        if (command == kLCmdCancel) m_backend->ScriptAlertAnswer(0);  // "Discard"
        LHeadlessDriver::ChooseCommand(invoice, command);
        EXPECT_FALSE(invoice->IsOpen()) << invoice->BubbleTipText();
      });
      w->SendCommandNow(CashSaleIds::kCmdRecordInvoice, 0);
      char caption[260] = {};
      EXPECT_STREQ(LGetButtonText(w, kLCmdOK, caption), "Record Invoice");
      EXPECT_EQ(w->IsOpen(), command == kLCmdCancel);
    }
  });
  EXPECT_TRUE(recorded);
  const auto invoices = Snapshot("Invoices");
  ASSERT_EQ(invoices.size(), 1u);
  const std::string invoice = invoices.begin()->first;
  EXPECT_EQ(Text("Invoices", invoice.c_str(), "Customer"), kCashSaleCustomer);
  EXPECT_EQ(Text("Invoices", invoice.c_str(), "SalesPerson"), "Ruth");
  EXPECT_EQ(Number("Invoices", invoice.c_str(), "Total"), 2500);
  EXPECT_EQ(Paid(invoice), 0);
  EXPECT_TRUE(Snapshot("Payments").empty());
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

}  // namespace
