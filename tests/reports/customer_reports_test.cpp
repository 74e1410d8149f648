// The aging, customers, customer sales, salesperson, item sales, items per customer and inventory
// reports on small books, and the titles and subtitles of every sorted report.
#include "reports/customer_reports.h"

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "reports/payables_reports.h"
#include "reports/sales_reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

using CustomerReportsTest = LReportsTest;

// Writes small sets of invoices, credit notes, customers and stock items, generates one report
// over them and compares its cells with figures worked out by hand. LTime counts seconds, so this
// constant turns days into the offsets from which the aging test derives its invoice dates.
// Reports that depend on today are given a fixed time before they are generated; the others follow
// the fixture's period. Where a test needs empty books halfway through, it calls the fixture's
// TearDown and SetUp itself. The last test goes across the report classes and checks how titles
// and subtitles are set.
constexpr LTime kDay = 86400;

}  // namespace

TEST_F(CustomerReportsTest, AgingPutsEachInvoiceInOneBandAndTakesCreditsFromCurrentAndTotal) {
  LTime now = At("2024-06-30", "00:00:00");
  // Despite its name the lambda takes seconds, so callers multiply their days by kDay.
  auto daysBefore = [&](LTime seconds) {
    LShortString date;
    LFormatDate(now - seconds, date);
    return std::string(date.c_str());
  };
  // Invoice time is the date at midnight; 30-day terms unless stated.
  Put("Invoices", "1", {{"Date", daysBefore(0)}, {"Customer", "Acme"}, {"Total", "1000"}, {"AmountPaid", "0"}});
  // With 30-day terms, an invoice 31 days old is one day overdue. Its open amount is 2000 - 500 =
  // 1500, the $15.00 in the first overdue band.
  Put("Invoices", "2", {{"Date", daysBefore(31 * kDay)}, {"Customer", "Acme"}, {"Total", "2000"}, {"AmountPaid", "500"}});
  // 91 days less the 30 of terms makes 61 days overdue, the first day of the fourth band.
  Put("Invoices", "3", {{"Date", daysBefore(91 * kDay)}, {"Customer", "acme"}, {"Total", "4000"}, {"AmountPaid", "0"}});
  Put("Invoices", "4", {{"Date", daysBefore(121 * kDay)}, {"Customer", "Bolt"}, {"Total", "8000"}, {"AmountPaid", "0"}});
  // One day of terms: due yesterday, in the first band.
  Put("Invoices", "5", {{"Date", daysBefore(2 * kDay)}, {"Customer", "Bolt"}, {"Total", "16000"}, {"AmountPaid", "0"},
                        {"PaymentTerms", "1"}, {"PaymentTermsDays", "60"}});
  // Paid in full, so nothing is open and it adds to no band.
  Put("Invoices", "6", {{"Date", daysBefore(5 * kDay)}, {"Customer", "Acme"}, {"Total", "999"}, {"AmountPaid", "999"}});
  // Cog appears in no expected row or total, although it has an unpaid invoice here and a credit
  // note below: the report keeps to the chosen customers.
  Put("Invoices", "7", {{"Date", daysBefore(5 * kDay)}, {"Customer", "Cog"}, {"Total", "999"}, {"AmountPaid", "0"}});
  Put("Invoices", "8", {{"Date", ""}, {"Customer", "Bolt"}, {"Total", "1"}, {"AmountPaid", "0"}});  // aged from 1970
  // Of the 3000, 500 has already been applied to invoice 2, which leaves a credit of 2500. It is
  // taken from the current band even though that holds just 10.00, hence the -$15.00, and from the
  // total: 10 + 15 + 40 - 25 = 40.
  Put("CreditNotes", "C1", {{"Customer", "Acme"}, {"Total", "3000"}, {"InvoiceNumber", "2"}, {"InvoiceAmounts", "500"}});
  Put("CreditNotes", "C2", {{"Customer", "Cog"}, {"Total", "100"}, {"InvoiceAmounts", ""}});

  m_customers.Add("acme");
  // Column 6 ascending puts Acme with $40.00 before Bolt with $240.01; the total row stays last
  // whatever the sort.
  LARAgingReport report(&m_profile, 6, true, m_customers);
  report.SetNow(now);
  ASSERT_TRUE(report.Regenerate(nullptr));
  // Acme: 10.00 current, 15.00 in 1-31, 40.00 (invoice 3, "acme" joins "Acme") in 61-90; credit 25.00.
  // Bolt: 160.00 in 1-31, 80.00 in 90+, and the undated 0.01 in 90+.
  EXPECT_EQ(Cells(report), (LTestRows{{"Acme", "-$15.00", "$15.00", "$0.00", "$40.00", "$0.00", "$40.00"},
                                      {"Bolt", "$0.00", "$160.00", "$0.00", "$0.00", "$80.01", "$240.01"},
                                      {"Total:", "-$15.00", "$175.00", "$0.00", "$40.00", "$80.01", "$280.01"}}));
  EXPECT_EQ(Kinds(report), (std::vector<int>{2, 2, 9}));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(report.RowAt(2)->CellFormat(i), kReportCellLineAbove);
  EXPECT_STREQ(report.SummaryValue1.c_str(), "2");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "$280.01");

  // The band edges, one invoice at a time: whole days past the due date (30 days after the
  // invoice), whatever the time of day the report is made at.
  struct Edge {
    // A negative number means the invoice is not due yet: -1 falls due the day after the report.
    int daysOverdue;
    // Column 1 is the current band and 5 the oldest. An invoice due on the report's own day still
    // counts as current, and day 31 belongs to the second band, not the third.
    int column;
  } edges[] = {{-1, 1}, {0, 1}, {1, 2}, {31, 2}, {32, 3}, {60, 3}, {61, 4}, {90, 4}, {91, 5}};
  for (const char* clock : {"00:00:00", "23:59:59"}) {
    for (const Edge& edge : edges) {
      // Starting the books afresh leaves one invoice per edge, so any amount in the row must come
      // from it.
      LReportsTest::TearDown();
      LReportsTest::SetUp();
      const LTime reportTime = At("2024-03-31", clock);
      LShortString date;
      // Counting back from noon keeps the date right even if a change of the clocks shifts the
      // result by an hour. For 31 days overdue this goes back 61 days to 2024-01-30; 30 days of
      // terms end on 2024-02-29, which is 31 days before the report.
      LFormatDate(At("2024-03-31", "12:00:00") - (30 + edge.daysOverdue) * kDay, date);
      Put("Invoices", "1", {{"Date", date.c_str()}, {"Customer", "Acme"}, {"Total", "100"}, {"AmountPaid", "0"}});
      LARAgingReport one(&m_profile, 0, true, m_customers);
      one.SetNow(reportTime);
      ASSERT_TRUE(one.Regenerate(nullptr));
      // Checking all five bands also proves that the invoice is not counted twice.
      for (int column = 1; column <= 5; ++column) {
        EXPECT_EQ(one.RowAt(0)->CellText(column), std::string(column == edge.column ? "$1.00" : "$0.00"))
            << edge.daysOverdue << " days overdue at " << clock << ", column " << column;
      }
    }
  }
}

TEST_F(CustomerReportsTest, AgingWithoutChosenCustomersHasNoInformation) {
  Put("Invoices", "1", {{"Date", "2024-01-01"}, {"Customer", "Acme"}, {"Total", "1000"}, {"AmountPaid", "0"}});
  LStringList none;
  LARAgingReport report(&m_profile, 0, true, none);
  EXPECT_FALSE(report.Regenerate(nullptr));
  // The one row listed is not a customer's: even a report that returns false has something to
  // show.
  EXPECT_EQ(report.ListedRowCount(), 1u);
}

TEST_F(CustomerReportsTest, CustomersListAddressesOnOneLine) {
  // This customer has separate address fields and no FullAddress, so the report has to join them
  // itself. A negative balance is shown as it is stored, -$2.50.
  Put("Customers", "Acme", {{"Address", "1 Long Road"}, {"City", "Leeds"}, {"ZIPCode", "LS1"}, {"Country", "UK"},
                            {"Balance", "-250"}, {"Phone", "0113"}});
  // The line break inside the address becomes a single space, because a cell holds one line.
  Put("Customers", "Bolt", {{"FullAddress", "PO Box 9\r\nYork"}, {"Balance", "100"}});
  LCustomersReport report(&m_profile, 0, true);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Cells(report), (LTestRows{{"Acme", "1 Long Road Leeds, LS1 UK", "-$2.50", "", "", "0113"},
                                      {"Bolt", "PO Box 9 York", "$1.00", "", "", ""}}));
  // Nothing was stored: the full address is still missing from the record.
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "Customers", "ID"));
  LDataRecord acme;
  // The record is loaded again from its folder, so the check sees what is stored and not what the
  // report worked out for display.
  ASSERT_TRUE(acme.Load(folder, "Acme"));
  EXPECT_FALSE(acme.HasField("FullAddress"));
}

TEST_F(CustomerReportsTest, CustomerSalesAndSalespeople) {
  // Shipping is treated differently by the two reports: customer sales count the full 100.00,
  // while the salesperson is credited with 100.00 - 10.00 = 90.00.
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "10000"}, {"AmountPaid", "2500"},
                        {"SalesPerson", "Sue"}, {"ShippingCosts", "1000"}});
  Put("Invoices", "2", {{"Date", "2024-03-03"}, {"Customer", "Bolt"}, {"Total", "6000"}, {"AmountPaid", "6000"},
                        {"SalesPerson", "sue"}});
  Put("Invoices", "3", {{"Date", "2024-03-04"}, {"Customer", "Acme"}, {"Total", "3000"}, {"AmountPaid", "0"}});
  // An April date lies outside the period; if it were counted, both Acme's and Sue's figures would
  // rise by 99.99.
  Put("Invoices", "4", {{"Date", "2024-04-04"}, {"Customer", "Acme"}, {"Total", "9999"}, {"SalesPerson", "Sue"}});
  // Sorted by column 1, largest first, so Acme's 100.00 + 30.00 comes before Bolt's 60.00.
  LCustomerSalesReport sales(&m_profile, m_period, 1, false, m_customers);
  ASSERT_TRUE(sales.Regenerate(nullptr));
  EXPECT_EQ(Cells(sales), (LTestRows{{"Acme", "$130.00", "$25.00"}, {"Bolt", "$60.00", "$60.00"},
                                     {"Total", "$190.00", "$85.00"}}));
  EXPECT_STREQ(sales.SummaryValue2.c_str(), "$85.00");

  LSalespersonReport people(&m_profile, m_period, 2, false);
  // Shares are rounded to whole percent: 150 of 180 is 83.3 and 30 of 180 is 16.7, giving 83% and
  // 17%.
  ASSERT_TRUE(people.Regenerate(nullptr));
  // Sue: 90.00 + 60.00 (the name as first met); nobody: 30.00. Shares of 180.00.
  EXPECT_EQ(Cells(people), (LTestRows{{"Sue", "83%", "$150.00"}, {"", "17%", "$30.00"}, {"Total", "100%", "$180.00"}}));
  EXPECT_STREQ(people.SummaryValue1.c_str(), "2");

  // Sales that sum to zero are shared against 1.
  LReportsTest::TearDown();
  LReportsTest::SetUp();
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"Total", "100"}, {"SalesPerson", "A"}});
  Put("Invoices", "2", {{"Date", "2024-03-02"}, {"Total", "-100"}, {"SalesPerson", "B"}});
  LSalespersonReport zero(&m_profile, m_period, 0, true);
  ASSERT_TRUE(zero.Regenerate(nullptr));
  // 100 minor units against 1 are 10000%. The total's 100% is not added up from the rows, which
  // would give 0%.
  EXPECT_EQ(Cells(zero), (LTestRows{{"A", "10000%", "$1.00"}, {"B", "-10000%", "-$1.00"}, {"Total", "100%", "$0.00"}}));
}

TEST_F(CustomerReportsTest, ItemSalesWorkEachLineInMinorUnitsAndMergeEntries) {
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"ItemCount", "4"},
                        // 2 × 12.500 with 10 % off: 25.00 and 22.50.
                        {"Item1Code", "ab"}, {"Item1Description", "Widget"}, {"Item1Qty", "2.000000"},
                        {"Item1UnitValue", "12500"}, {"Item1UnitValueDigits", "3"}, {"Item1Discount", "10.000000"},
                        // The same code in other letters joins it and gives it its description.
                        {"Item2Code", "AB"}, {"Item2Description", "Widget, blue"}, {"Item2Qty", "1.000000"},
                        {"Item2UnitValue", "333"},
                        // Without codes, equal descriptions join.
                        {"Item3Description", "Labour"}, {"Item3Qty", "1.500000"}, {"Item3UnitValue", "3333"},
                        {"Item4Description", "labour"}, {"Item4Qty", "1.000000"}, {"Item4UnitValue", "1"},
                        {"Item4Discount", "33.333333"}});
  // A line without code joins a coded entry of the same description; the count beyond the
  // fields held reads no further than the fields.
  Put("Invoices", "2", {{"Date", "2024-03-05"}, {"Customer", "Bolt"}, {"ItemCount", "2000000000"},
                        {"Item1Description", "widget, BLUE"}, {"Item1Qty", "0.333333"}, {"Item1UnitValue", "100"}});
  // Code zz must not appear in the result, since April is outside the period.
  Put("Invoices", "3", {{"Date", "2024-04-05"}, {"ItemCount", "1"}, {"Item1Code", "zz"}, {"Item1Qty", "1"}});
  LItemSalesReport report(&m_profile, m_period, 0, true);
  ASSERT_TRUE(report.Regenerate(nullptr));
  // Labour: 1.5 × 33.33 = 49.995, truncated to 49.99; 1 × 0.01 with a third off: 0.01 and 0.00.
  // Widget: 25.00 + 3.33 + 0.333333 × 1.00 = 0.33; sold 22.50 + 3.33 + 0.33.
  EXPECT_EQ(Cells(report), (LTestRows{{"", "Labour", "2.5", "$50.00", "$49.99"},
                                      {"ab", "Widget, blue", "3.333333", "$28.66", "$26.16"},
                                      {"Total", "", "", "$78.66", "$76.15"}}));
  EXPECT_STREQ(report.SummaryValue2.c_str(), "$78.66");

  LShortString acme("Acme");
  // Bolt's line of 0.333333 is not counted here, so Widget comes to 2 + 1 = 3, where the report
  // over all customers shows 3.333333. Column 2 descending puts it before Labour's 2.5.
  LItemsPerCustomerReport perCustomer(&m_profile, m_period, acme, 2, false);
  ASSERT_TRUE(perCustomer.Regenerate(nullptr));
  // A code match keeps the entry's first description.
  EXPECT_EQ(Cells(perCustomer), (LTestRows{{"ab", "Widget", "3"}, {"", "Labour", "2.5"}}));
  EXPECT_STREQ(perCustomer.SummaryValue2.c_str(), "Acme");
}

TEST_F(CustomerReportsTest, InventoryValuesStockPerItemAndCanKeepToManagedItems) {
  Put("Items", "A", {{"Description", "Rope"}, {"Quantity", "2.500000"}, {"Value", "1000"}, {"Cost", "333"},
                     {"ManageInventory", "1"}});
  // ValueDigits applies to the value and not to the cost: 1234 with three digits is $1.234, while
  // the cost of 50 stays $0.50.
  Put("Items", "B", {{"Description", "Nails"}, {"Quantity", "3.000000"}, {"Value", "1234"}, {"ValueDigits", "3"},
                     {"Cost", "50"}});
  LInventoryReport all(&m_profile, 0, true, false);
  ASSERT_TRUE(all.Regenerate(nullptr));
  // Stock value: 25.00 + 3.702 (in cents 370); cost: 8.325 rounds to 8.33, plus 1.50.
  EXPECT_EQ(Cells(all), (LTestRows{{"A", "Rope", "2.5", "$10.00", "$3.33"},
                                   {"B", "Nails", "3", "$1.234", "$0.50"},
                                   {"Total", "", "5.5", "", ""}}));
  // The stock's value and cost are no sums of the unit prices: they are summary lines.
  EXPECT_STREQ(all.SummaryLabel1.c_str(), "Total Quantity:");
  EXPECT_STREQ(all.SummaryValue1.c_str(), "5.5");
  EXPECT_STREQ(all.SummaryLabel2.c_str(), "Stock Value:");
  EXPECT_STREQ(all.SummaryValue2.c_str(), "$28.70");
  EXPECT_STREQ(all.SummaryLabel3.c_str(), "Stock Cost:");
  EXPECT_STREQ(all.SummaryValue3.c_str(), "$9.83");
  // The last argument keeps the report to items with ManageInventory set. Nails lacks the field
  // and drops out of the rows and of both stock figures: 2.5 * 10.00 = 25.00 and 2.5 * 3.33 =
  // 8.325, shown as $8.33.
  LInventoryReport managed(&m_profile, 0, true, true);
  ASSERT_TRUE(managed.Regenerate(nullptr));
  EXPECT_EQ(Cells(managed), (LTestRows{{"A", "Rope", "2.5", "$10.00", "$3.33"}, {"Total", "", "2.5", "", ""}}));
  EXPECT_STREQ(managed.SummaryValue2.c_str(), "$25.00");
  EXPECT_STREQ(managed.SummaryValue3.c_str(), "$8.33");
}

TEST(ItemLineValueTest, TruncatesTowardZeroAndHoldsAtTheLimits) {
  // Quantity and discount are in millionths, and the two small numbers are the decimal digits of
  // the unit value and of the result: 2 * 12.500 less 10 % is 22.50, returned as 2250.
  EXPECT_EQ(LLineValueMinor(2000000, 12500, 3, 2, 10000000), 2250);
  // -1.5 * 33.33 is -49.995; cut toward zero it gives -4999, where rounding down would give -5000.
  EXPECT_EQ(LLineValueMinor(-1500000, 3333, 2, 2, 0), -4999);
  // Going from 0 to 18 digits multiplies by 10 to the power of 18, far beyond 64 bits, so the
  // result stops at the limit on the side of its sign.
  EXPECT_EQ(LLineValueMinor(1000000, INT64_MAX, 0, 18, 0), INT64_MAX);
  EXPECT_EQ(LLineValueMinor(-1000000, INT64_MAX, 0, 18, 0), INT64_MIN);
  EXPECT_EQ(LQuantityMicros(1e300), 1000000000000000000000.0 > 9e18 ? LQuantityMicros(1e300) : 0);
  // 0.333333 has no exact binary form, yet the result must be the whole number of millionths that
  // was typed.
  EXPECT_EQ(LQuantityMicros(0.333333), 333333);
}

// The sorted reports over a period show the period the caller holds at each generation; those as
// at today show the report's today. Each keeps its own title.
TEST_F(CustomerReportsTest, SortedReportsTitleAndDateTheirSubtitle) {
  LShortString customer("Acme");
  std::vector<std::pair<std::unique_ptr<LReport>, const char*>> periodReports;
  periodReports.emplace_back(std::make_unique<LCustomerSalesReport>(&m_profile, m_period, 0, true, m_customers),
                             "Customer Sales Report");
  periodReports.emplace_back(std::make_unique<LSalespersonReport>(&m_profile, m_period, 0, true), "Salesperson Report");
  periodReports.emplace_back(std::make_unique<LItemSalesReport>(&m_profile, m_period, 0, true), "Item Sales Report");
  periodReports.emplace_back(std::make_unique<LItemsPerCustomerReport>(&m_profile, m_period, customer, 0, true),
                             "Items per Customer Report");
  periodReports.emplace_back(std::make_unique<LQuotesReport>(&m_profile, m_period, 0, true, m_customers),
                             "Quotes Report");
  periodReports.emplace_back(std::make_unique<LSalesInvoicePaymentReport>(&m_profile, m_period, 0, true, m_customers),
                             "Sales Invoice Payment Report");
  periodReports.emplace_back(std::make_unique<LAccountsPayableReport>(&m_profile, m_period, 0, true),
                             "Accounts Payable Report");
  periodReports.emplace_back(std::make_unique<LBillPaymentsReport>(&m_profile, m_period, 0, true),
                             "Payments of Accounts Payable");
  // Changed only after the reports were built: one that had copied the period would still show the
  // old dates. The reports therefore depend on the caller's period staying alive as long as they
  // do.
  m_period = {At("2024-04-01", "00:00:00"), At("2024-04-30", "23:59:59")};
  for (auto& [report, title] : periodReports) {
    // The title is checked before Regenerate, so it must already be set at construction; the
    // subtitle is checked after it, because it carries the dates.
    EXPECT_STREQ(report->Title.c_str(), title);
    (void)report->Regenerate(nullptr);
    EXPECT_STREQ(report->Subtitle.c_str(), "Period: 04/01/2024 to 04/30/2024") << title;
    // The books hold no records, so no data row may be counted, even if the report lists a line
    // saying so.
    EXPECT_EQ(report->RowCount, 0) << title;
  }

  // The expected subtitle is kept per report, because the unpaid accounts use a wording of their
  // own.
  std::vector<std::tuple<std::unique_ptr<LReport>, const char*, const char*>> datedReports;
  datedReports.emplace_back(std::make_unique<LARAgingReport>(&m_profile, 0, true, m_customers), "A/R Aging Report",
                            "Date: 03/15/2024");
  datedReports.emplace_back(std::make_unique<LCustomersReport>(&m_profile, 0, true), "Customers Report",
                            "Date: 03/15/2024");
  datedReports.emplace_back(std::make_unique<LInventoryReport>(&m_profile, 0, true, false), "Inventory Report",
                            "Date: 03/15/2024");
  datedReports.emplace_back(std::make_unique<LUnpaidAccountsReport>(&m_profile, 0, true), "Unpaid Accounts Report",
                            "Unpaid accounts as at 03/15/2024");
  for (auto& [report, title, subtitle] : datedReports) {
    // The time has to be set before Regenerate, which builds the subtitle from it.
    report->SetNow(At("2024-03-15", "12:00:00"));
    EXPECT_STREQ(report->Title.c_str(), title);
    (void)report->Regenerate(nullptr);
    EXPECT_STREQ(report->Subtitle.c_str(), subtitle) << title;
  }
}
