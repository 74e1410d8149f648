/*
 * Records cash sales and checks that the invoice, its payment, the stock and the postings appear
 * together or not at all. Sale() supplies the common values, RecordCashSale() does the work, and
 * its result names the invoice and payment that the tests then read back. Money is compared in
 * cents. Refused input is expected to leave the stored data as it was, and so is a failure that
 * comes after the invoice has been written.
 */
#include "business/documents/cash_sale.h"

#include <map>
#include <string>
#include <vector>

#include "tests/contacts/receipts_fixture.h"

namespace {

class CashSaleTest : public LReceiptsTest {
 protected:
  // Leaves method at its default, which the tests rely on being cash. A check sale has to set
  // method and checkNumber itself and may leave the cash text empty.
  LCashSaleValues Sale(std::vector<LInvoiceLine> lines, const char* cash) {
    LCashSaleValues values;
    values.lines = std::move(lines);
    values.depositAccount = "Bank";
    values.cashGiven = cash;
    values.userName = "clerk";
    return values;
  }
};

// A sale with prices that include the tax: one invoice paid in full by one payment, both posted,
// the cash-sale customer's Balance unchanged overall.
TEST_F(CashSaleTest, AStockClientQueuesWhatTheSaleTookFromStock) {
  Write("Items", "WIDGET", "Description=Widget&Value=2165&ManageInventory=1&Quantity=10");
  // Has to come before the sale, because the sale is what decides whether the stock change is
  // queued.
  BecomeStockClient();
  LCashSaleResult result;
  ASSERT_TRUE(RecordCashSale(m_profile, Sale({Line("2", "21.65", "Default", "WIDGET", "Widget")}, "50.00"), {}, result)
                  .IsSaved());
  // A sale queues a negative change, here -2 for the two widgets, and not the quantity that
  // remains.
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"WIDGET", -2}}));
}

TEST_F(CashSaleTest, ASaleRecordsItsInvoiceAndItsPaymentTogether) {
  // Prices include the 8.25 % tax, so the total stays 2 * 21.65 = 43.30 and the tax is taken out
  // of it: 43.30 / 1.0825 = 40.00 net, leaving 3.30.
  Write("Misc", "Tax",
        "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0&TaxInclusive=1"
        "&TaxAccountPayable1=Sales%20Tax%20Collected");
  Write("Items", "WIDGET", "Description=Widget&Value=2165&ManageInventory=1&Quantity=10");
  LCashSaleValues values = Sale({Line("2", "21.65", "Default", "WIDGET", "Widget")}, "50.00");
  // The surrounding blanks must be trimmed before the name is stored, and the trimmed name gets a
  // SalesPerson record of its own.
  values.salesPerson = "  Pat  ";
  int64_t total = 0;
  LOperationOutcome outcome;
  // The total is asked for before anything is recorded and has to match the total of the recorded
  // sale below.
  ASSERT_TRUE(CashSaleTotal(m_profile, values, &total, outcome));
  EXPECT_EQ(total, 4330);
  LCashSaleResult result;
  outcome = RecordCashSale(m_profile, values, {}, result);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_EQ(result.total, 4330);
  // 50.00 given less 43.30 due is 6.70.
  EXPECT_EQ(result.change, 670);
  const std::string invoice = result.invoice.c_str(), payment = result.payment.c_str();
  EXPECT_EQ(Text("Invoices", invoice.c_str(), "Customer"), kCashSaleCustomer);
  EXPECT_EQ(Text("Invoices", invoice.c_str(), "SalesPerson"), "Pat");
  EXPECT_EQ(Paid(invoice), 4330);
  EXPECT_EQ(Text("Payments", payment.c_str(), "PaymentMethod"), "Cash");
  EXPECT_EQ(Text("Payments", payment.c_str(), "InvoiceNumber"), invoice);
  // The invoice raises the Balance by 43.30 and the payment lowers it by the same amount.
  EXPECT_EQ(Number("Customers", kCashSaleCustomer, "Balance"), 0);
  EXPECT_EQ(Text("Customers", kCashSaleCustomer, "LastInvoice"), invoice);
  EXPECT_TRUE(Exists("SalesPerson", "Pat"));
  EXPECT_EQ(std::stod(Text("Items", "WIDGET", "Quantity")), 8);
  // 43.30 includes 3.30 of tax (40.00 net).
  EXPECT_EQ(Posted(Text("Invoices", invoice.c_str(), "JournalTxnRef")),
            (std::map<std::string, int64_t>{{"1210", 4330}, {"4110", -4000}, {"2410", -330}}));
  // The payment brings 1210 back to zero by moving the 43.30 to the bank account.
  EXPECT_EQ(Posted(Text("Payments", payment.c_str(), "JournalTxnRef")),
            (std::map<std::string, int64_t>{{"1110", 4330}, {"1210", -4330}}));
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CashSaleTest, TheDialogsRefuseWhatCannotPayTheSale) {
  struct Case {
    const char* label;
    LCashSaleMethod method;
    const char* cash;
    const char* check;
    int32_t control;
    const char* message;
  } cases[] = {
      {"not an amount", LCashSaleMethod::kCash, "ten", "", 106, "Enter a proper currency value."},
      {"one cent short", LCashSaleMethod::kCash, "9.99", "", 106, "The invoice should be paid in full."},
      {"no check number", LCashSaleMethod::kCheck, "", "   ", 102, "Please enter a check number."},
  };
  // Taken once for the table and for the sale without lines that follows, so the single comparison
  // after them covers the four refusals.
  const auto before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LCashSaleValues values = Sale({Line("1", "10.00")}, c.cash);
    values.method = c.method;
    values.checkNumber = c.check;
    LCashSaleResult result;
    const LOperationOutcome outcome = RecordCashSale(m_profile, values, {}, result);
    ASSERT_TRUE(outcome.IsRefused());
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  LCashSaleResult result;
  // The cash text is a proper amount, so the empty list of lines is the only thing to refuse.
  const LOperationOutcome blank = RecordCashSale(m_profile, Sale({}, "1.00"), {}, result);
  ASSERT_TRUE(blank.IsRefused());
  EXPECT_STREQ(blank.title.c_str(), "Blank Invoice");
  EXPECT_EQ(Everything(), before);

  // Exactly the amount due is accepted, with no change; a check sale keeps its number.
  ASSERT_TRUE(RecordCashSale(m_profile, Sale({Line("1", "10.00")}, "10.00"), {}, result).IsSaved());
  EXPECT_EQ(result.change, 0);
  // No cash is given, which must not count as falling short when the sale is paid by check.
  LCashSaleValues check = Sale({Line("1", "10.00")}, "");
  check.method = LCashSaleMethod::kCheck;
  check.checkNumber = " 1234 ";
  ASSERT_TRUE(RecordCashSale(m_profile, check, {}, result).IsSaved());
  EXPECT_EQ(Text("Payments", result.payment.c_str(), "PaymentMethod"), "Check");
  EXPECT_EQ(Text("Payments", result.payment.c_str(), "PayRefNumber"), "1234");
}

// The payment cannot be numbered: the invoice recorded just before it is taken back, with its
// posting, stock and the customer made for it.
TEST_F(CashSaleTest, WhenThePaymentCannotBeRecordedTheInvoiceGoesToo) {
  Write("Items", "WIDGET", "Description=Widget&Value=1000&ManageInventory=1&Quantity=10.000000");
  // The receipt counter cannot be read as a number, so the sale breaks down only after its invoice
  // has been written.
  Write("Misc", "Receipt", "Number=not%20a%20number");
  const auto before = Everything();
  LCashSaleResult result;
  const LOperationOutcome outcome =
      RecordCashSale(m_profile, Sale({Line("3", "10.00", "None", "WIDGET", "Widget")}, "30.00"), {}, result);
  // The outcome is a failure and not a refusal, because the input is in order: 3 * 10.00 is
  // exactly the 30.00 given.
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed);
  // Equality with the first snapshot covers the whole undo at once: invoice, posting, stock
  // quantity and customer.
  EXPECT_EQ(Everything(), before);
  ExpectBooksAgree();
}

}  // namespace
