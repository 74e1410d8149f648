// The unpaid accounts, invoices, orders, quotes and sales invoice payment reports on small books.
#include "reports/sales_reports.h"

#include "tests/reports/reports_fixture.h"

namespace {

// Sets the period and the chosen customers that the document and payment reports take; the
// business starts without records of its own for them.
class SalesReportsTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    // Counted in seconds from noon: 12 hours back is 00:00:00 on 1 March, and 12 hours on less one
    // second is 23:59:59 on 31 March, so both end days belong to the period in full.
    m_period = {Noon("2024-03-01") - 12 * 3600, Noon("2024-03-31") + 12 * 3600 - 1};
    m_customers.Add("Acme");
    m_customers.Add("Bolt");
  }
  LReportPeriod m_period;
  LStringList m_customers;
};

}  // namespace

TEST_F(SalesReportsTest, InvoicesOfThePeriodAndChosenCustomersWithTheirStatusAndTax) {
  // On the first and the last day of the period, inside it; the day before and after, outside.
  Put("Invoices", "100", {{"Date", "2024-03-01"}, {"Customer", "Acme"}, {"SalesPerson", "Sue"}, {"Total", "11000"},
                          {"AmountPaid", "11000"}, {"TaxAmount1", "500"}, {"TaxAmount2", "300"}, {"TaxAmount3", "200"},
                          {"TaxAmount4", "999"}, {"ShippingCosts", "250"}});
  // A tax count of 0 leaves out the stored TaxAmount1 of 77. Invoice 100 has no count, and its
  // first three taxes are summed: 500 + 300 + 200 gives $10.00, without the 999.
  Put("Invoices", "101", {{"Date", "2024-03-31"}, {"Customer", "Bolt"}, {"Total", "5000"}, {"AmountPaid", "1000"},
                          {"TaxAmountCount", "0"}, {"TaxAmount1", "77"}});
  // Nothing is owed and nothing was paid: the status is "Closed", neither "Paid" nor "Not Paid".
  Put("Invoices", "102", {{"Date", "2024-03-15"}, {"Customer", "Acme"}, {"Total", "0"}, {"AmountPaid", "0"}});
  // A count of 4 takes in the fourth tax; the three that are not stored add nothing, so the tax is
  // $0.40.
  Put("Invoices", "103", {{"Date", "2024-03-15"}, {"Customer", "Acme"}, {"Total", "5000"}, {"AmountPaid", "0"},
                          {"TaxAmountCount", "4"}, {"TaxAmount4", "40"}});
  Put("Invoices", "104", {{"Date", "2024-02-29"}, {"Customer", "Acme"}, {"Total", "100"}});
  Put("Invoices", "105", {{"Date", "2024-04-01"}, {"Customer", "Acme"}, {"Total", "100"}});
  Put("Invoices", "106", {{"Date", "2024-03-10"}, {"Customer", "acme"}, {"Total", "100"}});  // not chosen: exact names
  Put("Invoices", "107", {{"Date", "2024-13-45"}, {"Customer", "Acme"}, {"Total", "100"}});  // damaged date

  // Column 7 is the amount, and false asks for descending order.
  LInvoicesReport report(&m_profile, m_period, 7, false, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_TRUE(report.Landscape);
  // Counts the invoices only; the total row makes the listed rows 5.
  EXPECT_EQ(report.RowCount, 4);
  // Descending by Amount; the two invoices of 50.00 keep their scan order.
  LTestRows rows = Cells(report);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2024-03-01", "100", "Acme", "Sue", "Paid", "$2.50", "$10.00", "$110.00"}));
  // The order of two equal amounts follows the scan of the table, which this test does not fix, so
  // the numbers are sorted before they are compared.
  std::vector<std::string> fifty = {rows[1][1], rows[2][1]};
  std::sort(fifty.begin(), fifty.end());
  EXPECT_EQ(fifty, (std::vector<std::string>{"101", "103"}));
  for (int i : {1, 2}) {
    if (rows[i][1] == "101") {
      EXPECT_EQ(rows[i][4], "Partially Paid");
      EXPECT_EQ(rows[i][6], "$0.00");  // a count of 0 sums no tax
    } else {
      EXPECT_EQ(rows[i][4], "Not Paid");
      EXPECT_EQ(rows[i][6], "$0.40");
    }
  }
  EXPECT_EQ(rows[3][4], "Closed");
  // Tax is 10.00 + 0.00 + 0.40 + 0.00 and the amounts are 110 + 50 + 50 + 0. The shipping column
  // has no total.
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Total", "", "", "", "", "", "$10.40", "$210.00"}));
  EXPECT_EQ(Kinds(report), (std::vector<int>{1, 1, 1, 1, 9}));
  EXPECT_EQ(report.RowAt(4)->CellFormat(6), kReportCellLineAbove);
  EXPECT_EQ(report.RowAt(4)->CellFormat(7), kReportCellLineAbove);
  EXPECT_STREQ(report.SummaryLabel1.c_str(), "Number of Invoices:");
  EXPECT_STREQ(report.SummaryValue1.c_str(), "4");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "$210.00");

  // The same object generates again from scratch; an empty choice of customers has no information.
  ASSERT_TRUE(report.Regenerate(nullptr));
  // Still 5 rows and not 10: Regenerate clears the earlier rows first.
  EXPECT_EQ(report.ListedRowCount(), 5u);
  LStringList none;
  LInvoicesReport empty(&m_profile, m_period, 7, true, none);
  // False means there was nothing to list, yet the total row is there with zero amounts.
  EXPECT_FALSE(empty.Regenerate(nullptr));
  EXPECT_EQ(Cells(empty), (LTestRows{{"Total", "", "", "", "", "", "$0.00", "$0.00"}}));
}

TEST_F(SalesReportsTest, ParenthesesOptionWritesNegativeDocumentAmounts) {
  // Stored after the profile was opened but before Regenerate, and the report follows it.
  PutOptions({{"UseParenthesesForNegative", "1"}});
  Put("Orders", "7", {{"Date", "2024-03-05"}, {"Customer", "Acme"}, {"Total", "-1250"}, {"Status", "1"}});
  LOrdersReport report(&m_profile, m_period, 0, true, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  // The option applies to the total row as well as to the order itself.
  EXPECT_EQ(Cells(report), (LTestRows{{"2024-03-05", "7", "Acme", "", "Invoiced", "($12.50)"},
                                      {"Total", "", "", "", "", "($12.50)"}}));
}

TEST_F(SalesReportsTest, OrderAndQuoteStatusTexts) {
  struct Case {
    const char* status;
    const char* order;
    // The same status number reads differently in the two tables: 1 is "Invoiced" for an order but
    // "Ordered" for a quote, and 2 is "Invoiced" for a quote only. A status that is no number
    // reads as "Open".
    const char* quote;
  } cases[] = {{"0", "Open", "Open"}, {"1", "Invoiced", "Ordered"}, {"2", "Open", "Invoiced"}, {"x", "Open", "Open"}};
  int n = 0;
  for (const Case& c : cases) {
    std::string key = std::to_string(++n);
    Put("Orders", key, {{"Date", "2024-03-05"}, {"Customer", "Acme"}, {"Total", std::to_string(n)}, {"Status", c.status}});
    Put("Quotes", key, {{"Date", "2024-03-05"}, {"Customer", "Acme"}, {"Total", std::to_string(n)}, {"Status", c.status}});
  }
  // Sorting by the document number in column 1, ascending, puts case i in row i, which the loop
  // below relies on. The total row comes after them and is not looked at.
  LOrdersReport orders(&m_profile, m_period, 1, true, m_customers);
  LQuotesReport quotes(&m_profile, m_period, 1, true, m_customers);
  ASSERT_TRUE(orders.Regenerate(nullptr));
  ASSERT_TRUE(quotes.Regenerate(nullptr));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(orders.RowAt(i)->CellText(4), std::string(cases[i].order)) << i;
    EXPECT_EQ(quotes.RowAt(i)->CellText(4), std::string(cases[i].quote)) << i;
  }
  EXPECT_STREQ(quotes.SummaryLabel1.c_str(), "Number of Quotes:");
  // The totals are 1, 2, 3 and 4 cents.
  EXPECT_STREQ(orders.SummaryValue2.c_str(), "$0.10");
}

TEST_F(SalesReportsTest, PaymentsWithRefundsAndSubtotalsPerMethod) {
  Put("Payments", "1", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Amount", "10000"}, {"PaymentMethod", "Cheque"},
                        {"InvoiceNumber", "100,101"}, {"InvoiceAmounts", "6000,4000"}});
  Put("Payments", "2", {{"Date", "2024-03-03"}, {"Customer", "Bolt"}, {"Amount", "2500"}, {"PaymentMethod", "cash"},
                        {"InvoiceNumber", "102"}, {"InvoiceAmounts", "2500"}});
  // The refund is stored as a positive amount; IsRefund turns it into -$10.00 in the report.
  Put("Payments", "3", {{"Date", "2024-03-04"}, {"Customer", "Acme"}, {"Amount", "1000"}, {"PaymentMethod", "cheque"},
                        {"IsRefund", "1"}, {"InvoiceNumber", "100"}, {"InvoiceAmounts", "1000"}});
  // Dated after the period, so its 99 cents are missing from the cash subtotal.
  Put("Payments", "4", {{"Date", "2024-04-04"}, {"Customer", "Acme"}, {"Amount", "99"}, {"PaymentMethod", "cash"}});
  LSalesInvoicePaymentReport report(&m_profile, m_period, 0, true, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  // Methods are grouped without regard to case and shown in the spelling met first: "Cheque" and
  // "cheque" give 100.00 - 10.00 = $90.00. The total adds the two subtotals, 90.00 + 25.00.
  EXPECT_EQ(Cells(report), (LTestRows{{"2024-03-02", "Acme", "100,101", "Cheque", "$100.00"},
                                      {"2024-03-03", "Bolt", "102", "cash", "$25.00"},
                                      {"2024-03-04", "Acme", "100", "cheque", "-$10.00"},
                                      {"", "", "", "", ""},
                                      {"Subtotal", "", "Cheque", "", "$90.00"},
                                      {"Subtotal", "", "cash", "", "$25.00"},
                                      {"Total", "", "", "", "$115.00"}}));
  // The blank row and the subtotals share kind 2, between the payments of kind 1 and the total of
  // kind 9.
  EXPECT_EQ(Kinds(report), (std::vector<int>{1, 1, 1, 2, 2, 2, 9}));
  // The refund counts as a payment too.
  EXPECT_STREQ(report.SummaryValue1.c_str(), "3");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "$115.00");
}

TEST_F(SalesReportsTest, UnpaidAccountsCountDaysSinceTheOldestDueDate) {
  Put("Customers", "Acme", {{"Balance", "12000"}, {"OldestDue", "2024-03-01"}, {"LastInvoice", "100"}, {"SalesPerson", "Sue"}});
  // A due date still to come gives 0 days, not a negative number.
  Put("Customers", "Bolt", {{"Balance", "500"}, {"OldestDue", "2024-05-01"}});  // due in the future
  // Only balances above zero are unpaid accounts, so Cog with 0 and Dent with -100 are left out.
  Put("Customers", "Cog", {{"Balance", "0"}, {"OldestDue", "2024-01-01"}});
  Put("Customers", "Dent", {{"Balance", "-100"}});
  // A date that cannot be read is shown as stored and counts 0 days; the customer stays listed.
  Put("Customers", "Edge", {{"Balance", "300"}, {"OldestDue", "garbage"}});
  LUnpaidAccountsReport report(&m_profile, 1, false);
  // A fixed time keeps the day count the same whenever the test runs, so it must be set before
  // Regenerate. From 1 March to 11 March at 13:00 is 10 whole days.
  report.SetNow(At("2024-03-11", "13:00:00"));
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Cells(report), (LTestRows{{"Acme", "$120.00", "2024-03-01", "10", "100", "Sue"},
                                      {"Bolt", "$5.00", "2024-05-01", "0", "", ""},
                                      {"Edge", "$3.00", "garbage", "0", "", ""},
                                      {"Total", "$128.00", "", "", "", ""}}));
  EXPECT_EQ(report.RowAt(3)->CellFormat(1), kReportCellLineAbove);

  // Without unpaid customers the total row stays, unmarked, and there is no information.
  LReportsTest::TearDown();
  // Starts again with a fresh business. The base class is named so that SetUp of this class does
  // not add the customers a second time.
  LReportsTest::SetUp();
  LUnpaidAccountsReport none(&m_profile, 0, true);
  EXPECT_FALSE(none.Regenerate(nullptr));
  // The total is the only row, so it has index 0.
  EXPECT_EQ(none.RowAt(0)->CellFormat(1), 0);
}
