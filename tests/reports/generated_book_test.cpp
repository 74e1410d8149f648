// A generated book of invoices, payments, credit notes, bills and bill payments: the figures of
// the sales and purchase reports equal those a separate python3 script recomputes from the
// record files.
#include <map>
#include <random>
#include <sstream>

#include "reports/customer_reports.h"
#include "reports/payables_reports.h"
#include "reports/sales_reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

// Fills a business with randomly drawn but repeatable records, runs the sales and purchase reports
// over them and compares their cells with figures worked out outside the reports' own code.
// Generate writes the records and fills the customer list, so it must run before Recompute, which
// hands the data folder to the script and parses the printed lines into a map from name to
// numbers. The test then builds one report after another and looks the figures up by name, many of
// the names being made from the row's own cells. Amounts are compared as whole cents, once Money
// has parsed the formatted text.
class GeneratedBookTest : public LReportsTest {
 protected:
  // Days stop at 28 so that each month drawn, February included, gives a real date.
  std::string Date(std::mt19937& random, int firstMonth, int lastMonth) {
    char text[16];
    int month = std::uniform_int_distribution<int>(firstMonth, lastMonth)(random);
    int day = std::uniform_int_distribution<int>(1, 28)(random);
    snprintf(text, sizeof text, "2024-%02d-%02d", month, day);
    return text;
  }

  void Generate() {
    // The seed is fixed, so a failure repeats on the next run. All draws come from this one
    // generator in sequence: adding or removing a draw shifts the values of those that follow.
    std::mt19937 random(20240301);
    // The names carry a comma, quotes, an ampersand, blanks and a non-ASCII letter. They must come
    // through the record files, the script's output and the report cells unchanged, because they
    // become part of the lookup keys.
    const char* customers[] = {"Acme", "Bolt & Nut", "Cog, Ltd", "Dent \"D\"", "Émile", "Fay"};
    const char* methods[] = {"Cheque", "cheque", "Cash", "CASH", "Card"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto amount = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
    for (const char* name : customers) m_customers.Add(name);
    for (int i = 1; i <= 160; ++i) {
      int64_t total = pick(20) == 0 ? 0 : amount(100, 500000);
      // About one invoice in three is unpaid, and the rest are split between paid in full and paid
      // by a random part. A total of 0 still works, since amount(0, 0) is a valid range.
      int64_t paid = pick(3) == 0 ? 0 : (pick(2) ? total : amount(0, total));
      LTestFields fields = {{"Date", Date(random, 1, 6)},     {"Customer", customers[pick(6)]},
                            {"Total", std::to_string(total)}, {"AmountPaid", std::to_string(paid)},
                            {"SalesPerson", pick(2) ? "Sue" : "Tom"}};
      int taxes = pick(4);
      // One invoice in four has no TaxAmountCount at all, and the others say 0, 1 or 2. Three tax
      // amounts are written regardless, so there are always amounts beyond the count for the
      // report and the script to treat alike.
      if (taxes != 3) fields.push_back({"TaxAmountCount", std::to_string(taxes)});
      for (int t = 1; t <= 3; ++t) fields.push_back({"TaxAmount" + std::to_string(t), std::to_string(amount(0, 999))});
      if (pick(4) == 0) fields.push_back({"PaymentTerms", "1"});
      if (pick(3) == 0) fields.push_back({"PaymentTermsDays", std::to_string(amount(0, 90))});
      Put("Invoices", std::to_string(i), fields);
    }
    // The invoice number is one that exists, 1 to 160, but the customer is drawn separately and
    // need not be the invoice's own. Payments also leave the invoice's AmountPaid as it was drawn.
    for (int i = 1; i <= 70; ++i) {
      Put("Payments", std::to_string(i),
          {{"Date", Date(random, 1, 6)}, {"Customer", customers[pick(6)]}, {"Amount", std::to_string(amount(1, 90000))},
           {"PaymentMethod", methods[pick(5)]}, {"IsRefund", pick(6) == 0 ? "1" : "0"},
           {"InvoiceNumber", std::to_string(1 + pick(160))}, {"InvoiceAmounts", "1"}});
    }
    for (int i = 1; i <= 20; ++i) {
      int64_t total = amount(100, 20000);
      Put("CreditNotes", "CN" + std::to_string(i),
          {{"Date", Date(random, 1, 6)}, {"Customer", customers[pick(6)]}, {"Total", std::to_string(total)},
           {"InvoiceNumber", std::to_string(1 + pick(160))}, {"InvoiceAmounts", std::to_string(amount(0, total))}});
    }
    for (int i = 1; i <= 50; ++i) {
      int64_t total = amount(0, 300000);
      int64_t paid = pick(3) == 0 ? total : amount(0, total);
      Put("Bills", std::to_string(i),
          {{"Date", Date(random, 1, 6)}, {"Supplier", pick(2) ? "Paper Co" : "Ink, Inc"}, {"Total", std::to_string(total)},
           {"AmountPaid", std::to_string(paid)}, {"ReferenceText", "R" + std::to_string(i)}});
    }
    for (int i = 1; i <= 40; ++i) {
      // Each payment settles a single bill, so BillAmounts repeats Amount. The supplier is fixed,
      // even when the bill belongs to the other one.
      int bill = 1 + pick(50);
      int64_t paid = amount(1, 50000);
      Put("BillPayments", std::to_string(i),
          {{"Date", Date(random, 1, 6)}, {"Supplier", "Paper Co"}, {"Amount", std::to_string(paid)},
           {"BillPaymentMethod", methods[pick(5)]}, {"BillNumber", std::to_string(bill)},
           {"BillAmounts", std::to_string(paid)}});
    }
  }

  // The script's figures: "name value..." lines.
  std::map<std::string, std::vector<int64_t>> Recompute(const char* from, const char* to, LTime now) {
    std::string out;
    int rc = LTestRun({"python3", std::string(QM_SOURCE_DIR) + "/tests/reports/recompute_reports.py", Data(), from, to,
                       std::to_string(now)},
                      &out);
    EXPECT_EQ(rc, 0) << out;
    std::map<std::string, std::vector<int64_t>> figures;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      // Names may hold blanks ("Bolt & Nut"): the values are the trailing numbers.
      std::vector<int64_t> values;
      size_t end = line.size();
      for (;;) {
        // Words are taken from the right until one is not a number, and put in front to restore
        // their order. For "sales.Bolt & Nut 1200 300" this takes 300, then 1200, and stops at
        // "Nut", leaving the key "sales.Bolt & Nut" with {1200, 300}.
        size_t blank = line.rfind(' ', end - 1);
        if (blank == std::string::npos) break;
        std::string word = line.substr(blank + 1, end - blank - 1);
        if (word.empty() || word.find_first_not_of("-0123456789") != std::string::npos) break;
        values.insert(values.begin(), std::stoll(word));
        end = blank;
      }
      figures[line.substr(0, end)] = values;
    }
    return figures;
  }

  int64_t Money(const char* text) { return m_profile.ParseMoney(text); }

  LStringList m_customers;
};

}  // namespace

TEST_F(GeneratedBookTest, ReportsAgreeWithTheScript) {
  Generate();
  // The records run from January to June, so some fall before the period and some after it, and a
  // report that ignored either bound would differ from the script.
  LReportPeriod period{At("2024-02-01", "00:00:00"), At("2024-04-30", "23:59:59")};
  // A fixed moment goes to both the script and the aging report, so the ages do not depend on the
  // day the test runs.
  LTime now = At("2024-07-01", "09:30:00");
  auto figures = Recompute("2024-02-01", "2024-04-30", now);
  ASSERT_FALSE(figures.empty());

  LInvoicesReport invoices(&m_profile, period, 7, false, m_customers);
  ASSERT_TRUE(invoices.Regenerate(nullptr));
  EXPECT_EQ(invoices.RowCount, figures["invoices.count"][0]);
  // The script prints a status as an index into this table: 2 means "Partially Paid".
  const char* statuses[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};
  // Starting at the largest value lets the first row pass; equal neighbours pass as well.
  int64_t previous = INT64_MAX;
  for (int i = 0; i < invoices.RowCount; ++i) {
    const LReportRow& row = *invoices.RowAt(static_cast<size_t>(i));
    std::string key = std::string("invoice.") + row.CellText(1);
    EXPECT_EQ(Money(row.CellText(7)), figures[key + ".total"][0]) << key;
    EXPECT_EQ(Money(row.CellText(6)), figures[key + ".tax"][0]) << key;
    EXPECT_STREQ(row.CellText(4), statuses[figures[key + ".status"][0]]) << key;
    EXPECT_LE(Money(row.CellText(7)), previous);  // descending by amount
    previous = Money(row.CellText(7));
  }
  EXPECT_EQ(Money(invoices.Rows().back()->CellText(7)), figures["invoices.total"][0]);
  EXPECT_EQ(Money(invoices.Rows().back()->CellText(6)), figures["invoices.tax"][0]);

  LSalesInvoicePaymentReport payments(&m_profile, period, 0, true, m_customers);
  ASSERT_TRUE(payments.Regenerate(nullptr));
  EXPECT_EQ(payments.RowCount, figures["payments.count"][0]);
  size_t methods = 0;
  for (const auto& row : payments.Rows()) {
    // Rows() mixes payment rows, subtotals and the total, so the subtotals are picked out by the
    // text of their first cell.
    if (std::string(row->CellText(0)) != "Subtotal") continue;
    ++methods;
    // A method the script did not print yields an empty vector here, and at(0) then throws, which
    // fails the test.
    EXPECT_EQ(Money(row->CellText(4)), figures[std::string("payments.method.") + row->CellText(2)].at(0)) << row->CellText(2);
  }
  EXPECT_EQ(methods, 3u);  // Cheque, Cash and Card, whatever the letter case
  EXPECT_EQ(Money(payments.Rows().back()->CellText(4)), figures["payments.total"][0]);

  LCustomerSalesReport sales(&m_profile, period, 0, true, m_customers);
  ASSERT_TRUE(sales.Regenerate(nullptr));
  for (int i = 0; i < sales.RowCount; ++i) {
    const LReportRow& row = *sales.RowAt(static_cast<size_t>(i));
    auto& expected = figures[std::string("sales.") + row.CellText(0)];
    // A customer unknown to the script gets an empty vector from the map. The assertion ends the
    // test before that vector is indexed.
    ASSERT_EQ(expected.size(), 2u) << row.CellText(0);
    EXPECT_EQ(Money(row.CellText(1)), expected[0]);
    EXPECT_EQ(Money(row.CellText(2)), expected[1]);
  }

  LARAgingReport aging(&m_profile, 0, true, m_customers);
  aging.SetNow(now);
  ASSERT_TRUE(aging.Regenerate(nullptr));
  for (int i = 0; i < aging.RowCount; ++i) {
    const LReportRow& row = *aging.RowAt(static_cast<size_t>(i));
    auto& expected = figures[std::string("aging.") + row.CellText(0)];
    ASSERT_EQ(expected.size(), 6u) << row.CellText(0);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Money(row.CellText(c + 1)), expected[static_cast<size_t>(c)]) << row.CellText(0) << c;
  }

  LAccountsPayableReport payables(&m_profile, period, 0, true);
  ASSERT_TRUE(payables.Regenerate(nullptr));
  EXPECT_EQ(Money(payables.Rows().back()->CellText(5)), figures["payables.total"][0]);

  LBillPaymentsReport billPayments(&m_profile, period, 0, false);
  ASSERT_TRUE(billPayments.Regenerate(nullptr));
  for (const auto& row : billPayments.Rows()) {
    if (std::string(row->CellText(0)) != "Subtotal") continue;
    EXPECT_EQ(Money(row->CellText(4)), figures[std::string("billpayments.method.") + row->CellText(2)].at(0));
  }
  EXPECT_EQ(Money(billPayments.Rows().back()->CellText(4)), figures["billpayments.total"][0]);

  // Sorting on every column both ways keeps the data rows together and the totals last.
  for (int column = 0; column < 8; ++column) {
    for (bool ascending : {true, false}) {
      LInvoicesReport sorted(&m_profile, period, column, ascending, m_customers);
      ASSERT_TRUE(sorted.Regenerate(nullptr));
      EXPECT_EQ(sorted.Rows().back()->kind, kReportRowTotal);
      // The extra row is the totals row, which RowCount leaves out.
      EXPECT_EQ(sorted.ListedRowCount(), static_cast<size_t>(sorted.RowCount) + 1);
    }
  }
}
