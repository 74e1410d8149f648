// Damaged numbers, dates and fields, a report of 100,000 rows, and another process recording
// while reports are generated: whole records only, sums held at their limits, no crash.
#include <fcntl.h>

#include <thread>

#include "reports/customer_reports.h"
#include "reports/payables_reports.h"
#include "reports/sales_reports.h"
#include "reports/sales_tax_reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

// Stores records through Put, generates reports over them and reads the figures back from the cell
// texts, so what is checked is what a user would see. The fixture widens the period to the whole
// of 2024, which the reports take when they are built. The large table is a test without the
// fixture: it fills a bare report table directly and needs no books. The last test runs a recorder
// process on a second thread while this thread keeps generating, and joins that thread before it
// relies on the final state.
class BadInputTest : public LReportsTest {
 protected:
  // The base set-up runs first, so that nothing it assigns can replace the period set after it.
  void SetUp() override {
    LReportsTest::SetUp();
    m_period = {At("2024-01-01", "00:00:00"), At("2024-12-31", "23:59:59")};
  }
};

}  // namespace

TEST_F(BadInputTest, DamagedFiguresAndDatesGiveSaneCellsAndSumsHeldAtTheirLimits) {
  Put("Invoices", "1", {{"Date", "2024-02-30"}, {"Customer", "Acme"}, {"Total", "100"}});  // no such day
  // Total less AmountPaid would be twice the largest 64-bit amount, so a plain subtraction
  // overflows. TaxAmountCount claims far more tax fields than the two present, and ItemCount is
  // negative, so neither count can be used as a loop bound unchecked.
  Put("Invoices", "2", {{"Date", "2024-03-01"}, {"Customer", "Acme"}, {"Total", "9223372036854775807"},
                        {"AmountPaid", "-9223372036854775807"}, {"TaxAmountCount", "999999999"},
                        {"TaxAmount1", "9223372036854775807"}, {"TaxAmount2", "9223372036854775807"},
                        {"ShippingCosts", "-9223372036854775807"}, {"ItemCount", "-5"}, {"PaymentTerms", "x"},
                        {"PaymentTermsDays", "99999999999"}});
  // The quantity 1e308 is a valid double, but multiplied by its unit value it exceeds even the
  // range of double. Item 3 is finite, yet 2 times its unit value no longer fits in 64 bits.
  Put("Invoices", "3", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "12abc"}, {"AmountPaid", "--"},
                        {"ItemCount", "3"}, {"Item1Qty", "1e308"}, {"Item1UnitValue", "9223372036854775807"},
                        {"Item1UnitValueDigits", "99"}, {"Item2Qty", "nan"}, {"Item2Discount", "-1e300"},
                        {"Item3Qty", "2"}, {"Item3UnitValue", "-9223372036854775807"}});
  Put("Invoices", "4", {{"Date", ""}, {"Customer", "Acme"}});
  Put("Invoices", "5", {{"Customer", "Acme"}, {"Total", "9223372036854775807"}, {"Date", "2024-03-03"}});
  // This amount is the smallest 64-bit integer, whose negation does not fit in 64 bits, and a
  // refund is where a sign is likely to be turned. The two lists differ in length as well: "2,3,,"
  // splits into four entries, two of them empty, against two amounts.
  Put("Payments", "1", {{"Date", "2024-03-01"}, {"Customer", "Acme"}, {"Amount", "-9223372036854775808"},
                        {"IsRefund", "1"}, {"InvoiceNumber", "2,3,,"}, {"InvoiceAmounts", "x,9223372036854775807"}});
  Put("Bills", "1", {{"Date", "2024-03-01"}, {"Total", "9223372036854775807"}, {"AmountPaid", "-9223372036854775807"}});
  Put("Items", "1", {{"Quantity", "1e300"}, {"Value", "9223372036854775807"}, {"ValueDigits", "-7"}, {"Cost", "-1"}});
  Put("CreditNotes", "1", {{"Customer", "Acme"}, {"Total", "-9223372036854775807"}, {"InvoiceAmounts", "9223372036854775807"}});
  Put("Misc", "Tax", {{"TaxSystem", "99999"}});

  LInvoicesReport invoices(&m_profile, m_period, 7, true, m_customers);
  EXPECT_TRUE(invoices.Regenerate(nullptr));
  // The damaged date lies in no period; the sums stay at the largest amount instead of wrapping.
  for (const auto& row : invoices.Rows()) EXPECT_STRNE(row->CellText(1), "1");
  // Invoices 2 and 5 both lie in the period with a Total of 9223372036854775807. Added with
  // wrapping, these two would give -2, which this check would catch.
  EXPECT_EQ(m_profile.ParseMoney(invoices.Rows().back()->CellText(7)) > 0, true);

  // Held through the base class, so that one loop can set the clock, generate and check every kind
  // of report.
  std::vector<std::unique_ptr<LReport>> reports;
  reports.push_back(std::make_unique<LSalesInvoicePaymentReport>(&m_profile, m_period, 4, false, m_customers));
  reports.push_back(std::make_unique<LARAgingReport>(&m_profile, 6, false, m_customers));
  reports.push_back(std::make_unique<LCustomerSalesReport>(&m_profile, m_period, 1, false, m_customers));
  reports.push_back(std::make_unique<LSalespersonReport>(&m_profile, m_period, 2, false));
  reports.push_back(std::make_unique<LItemSalesReport>(&m_profile, m_period, 3, false));
  reports.push_back(std::make_unique<LInventoryReport>(&m_profile, 3, false, false));
  reports.push_back(std::make_unique<LAccountsPayableReport>(&m_profile, m_period, 5, false));
  reports.push_back(std::make_unique<LSalesTaxCashReport>(&m_profile, m_period, 0));
  reports.push_back(std::make_unique<LSalesTaxAccrualReport>(&m_profile, m_period, 1));
  for (auto& report : reports) {
    // A fixed time keeps figures that depend on today, such as the aging bands, independent of the
    // day the test runs.
    report->SetNow(At("2025-01-01", "12:00:00"));
    report->Regenerate(nullptr);  // the sanitizers fail the test on any overflow or bad read
    // A report without information may still list a row saying so, as the aging test without
    // chosen customers shows. This asks for something to display, not for particular figures.
    EXPECT_GT(report->ListedRowCount(), 0u) << report->Title.c_str();
  }
}

TEST(LargeReportTest, HundredThousandRowsSortAndWrite) {
  // The array is passed without a length, so kReportColumnsEnd has to close it.
  static const LReportColumn columns[] = {{"Name", 10, 0, 0, 0}, {"Amount", 10, 0, 1, 0}, kReportColumnsEnd};
  LReportTable table(nullptr, columns, true, true);
  table.KeyColumn = 1;
  LRegionalSettings settings;
  LShortString money;
  for (int i = 0; i < 100000; ++i) {
    // 7919 shares no factor with 100000, so the remainders take each value from 0 to 99999 once,
    // in scattered order: i = 1 gives -42081 and i = 13 gives 102947 % 100000 - 50000 = -47053.
    // The largest product, 99999 * 7919 = 791892081, still fits in an int.
    settings.FormatMoney(static_cast<int64_t>((i * 7919) % 100000) - 50000, money);
    table.AddRow(kReportRowData, 0, 0, false, {std::to_string(i).c_str(), money.c_str()});
  }
  table.AddRow(kReportRowTotal, 0, 0, false, {"Total", ""});
  // The function passed tells whether a row comes after another, so sorting by it reverses the
  // usual order: the total row, added last, moves to the top and the amounts run from the largest
  // down.
  EXPECT_TRUE(table.SortRowsBy(ReportRowComesAfter));
  EXPECT_STREQ(table.RowAt(0)->CellText(0), "Total");
  // Starting at the largest value lets the first comparison pass; the loop starts at 1 to step
  // over the total row, whose amount is empty.
  int64_t previous = INT64_MAX;
  for (size_t i = 1; i < table.ListedRowCount(); ++i) {
    // Parsing the text back compares amounts as numbers; as text, "$9.00" would rank above
    // "$100.00".
    int64_t value = settings.ParseMoney(table.RowAt(i)->CellText(1));
    ASSERT_LE(value, previous) << i;
    previous = value;
  }
  char folder[] = "/tmp/qmreport.XXXXXX";
  // mkdtemp writes the final name over the X characters, so folder must be a writable array and
  // not a pointer to a literal.
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/big.csv";
  ASSERT_TRUE(table.WriteCsvFile(path.c_str()));
  std::string text = LTestReadFile(path);
  // The data rows and the total account for 100,001 line ends; the file has one line besides the
  // rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100002);
  LTestRemoveTree(folder);
}

TEST_F(BadInputTest, AnotherProcessRecordingMeanwhileLeavesWholeRecordsOnly) {
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "Invoices", "ID"));
  std::vector<int> status;
  // The run fills status when it returns, so it gets a thread of its own and this one stays free
  // to generate reports during the recording.
  std::thread peer([&] {
    status = LTestRunAtOnce({{LTestHelperPath("report_recorder"), folder.c_str(), "150"}}, m_business + "/go");
  });
  int generations = 0;
  size_t seen = 0;
  // The limit ends the loop even if the recorder fails and the expected rows never appear; the
  // checks after the join then report it.
  while (generations < 2000) {
    LInvoicesReport report(&m_profile, m_period, 0, true, m_customers);
    report.Regenerate(nullptr);
    ++generations;
    for (int i = 0; i < report.RowCount; ++i) {
      const LReportRow& row = *report.RowAt(static_cast<size_t>(i));
      int64_t total = m_profile.ParseMoney(row.CellText(7));
      // The recorded invoices keep column 6 at a tenth of column 7, so a record read half-written
      // would show up as a pair that does not match.
      ASSERT_EQ(m_profile.ParseMoney(row.CellText(6)), total / 10) << row.CellText(1);
    }
    seen = std::max(seen, static_cast<size_t>(report.RowCount));
    if (access((m_business + "/go").c_str(), F_OK) == 0 && seen >= 151) break;
  }
  // The thread writes status, so it may be read only after the join. From here on the recorder has
  // also finished, and the last report must find the complete set.
  peer.join();
  ASSERT_EQ(status, (std::vector<int>{0}));
  LInvoicesReport last(&m_profile, m_period, 0, true, m_customers);
  ASSERT_TRUE(last.Regenerate(nullptr));
  EXPECT_EQ(last.RowCount, 151);
}
