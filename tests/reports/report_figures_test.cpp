// The reports that read the figures kept in the document tables' look-up tables: the same cells as
// reading the records, on books with the awkward cases, and the figures follow every change.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "business/context/document_index.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/store/table_index.h"
#include "reports/customer_reports.h"
#include "reports/payables_reports.h"
#include "reports/sales_reports.h"
#include "reports/sales_tax_reports.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kFigureTables[] = {"Invoices", "Orders", "Quotes", "CreditNotes", "Payments", "Bills", "BillPayments"};

class ReportFiguresTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_period = {At("2024-03-01", "00:00:00"), At("2024-03-31", "23:59:59")};
    Put("Accounts", "2200", {{"Description", "Tax collected"}, {"Type", "2"}});
    Put("Accounts", "1300", {{"Description", "Tax paid"}, {"Type", "1"}});
    Put("Misc", "Tax", {{"TaxSystem", "1"}, {"TaxAccountPayable1", "Tax collected"}, {"TaxAccountPaid1", "Tax paid"}});
    PutOptions({{"TrackTaxPaid", "1"}, {"SalesTaxLabel", "GST"}});
  }

  std::string Folder(const char* table) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    return folder.c_str();
  }

  // Every report that reads figures, generated now, as one list of rows: each report's title,
  // its cells and its summary.
  LTestRows AllReports() {
    std::vector<std::unique_ptr<LReport>> reports;
    reports.push_back(std::make_unique<LInvoicesReport>(&m_profile, m_period, 1, true, m_customers));
    reports.push_back(std::make_unique<LOrdersReport>(&m_profile, m_period, 1, true, m_customers));
    reports.push_back(std::make_unique<LQuotesReport>(&m_profile, m_period, 1, true, m_customers));
    reports.push_back(std::make_unique<LSalesInvoicePaymentReport>(&m_profile, m_period, 0, true, m_customers));
    reports.push_back(std::make_unique<LARAgingReport>(&m_profile, 0, true, m_customers));
    reports.push_back(std::make_unique<LAccountsPayableReport>(&m_profile, m_period, 2, true));
    reports.push_back(std::make_unique<LBillPaymentsReport>(&m_profile, m_period, 0, true));
    reports.push_back(std::make_unique<LSalesTaxCashReport>(&m_profile, m_period, 0));
    reports.push_back(std::make_unique<LSalesTaxAccrualReport>(&m_profile, m_period, 0));
    LTestRows all;
    for (auto& report : reports) {
      report->SetNow(Noon("2024-04-20"));
      report->Regenerate(nullptr);
      all.push_back({report->Title.c_str(), std::to_string(report->RowCount)});
      for (auto& row : Cells(*report)) all.push_back(row);
      all.push_back({report->SummaryValue1.c_str(), report->SummaryValue2.c_str(), report->SummaryValue3.c_str()});
    }
    return all;
  }

  // Whether every figure table answers from its look-up table.
  bool FiguresUsable() {
    LFigureList figures;
    for (const char* table : kFigureTables)
      if (!LReadDocumentFigures(Folder(table).c_str(), figures)) return false;
    return true;
  }

  // Takes the look-up tables of the figure tables out of use (a folder stands where the change
  // counter belongs), so that the reports read the records; Restore puts them back.
  void BlockLookUps() {
    for (const char* table : kFigureTables) {
      const std::string folder = Folder(table);
      unlink((folder + "/.changes").c_str());
      unlink((folder + "/.lookup").c_str());
      ASSERT_EQ(mkdir((folder + "/.changes").c_str(), 0700), 0) << table;
    }
  }
  void RestoreLookUps() {
    for (const char* table : kFigureTables) ASSERT_EQ(rmdir((Folder(table) + "/.changes").c_str()), 0) << table;
  }

  // The cells read from the figures, then from the records; the two must agree.
  void ExpectFiguresAgreeWithRecords(const char* what) {
    const LTestRows fromFigures = AllReports();
    ASSERT_TRUE(FiguresUsable()) << what;
    BlockLookUps();
    ASSERT_FALSE(FiguresUsable()) << what;
    const LTestRows fromRecords = AllReports();
    RestoreLookUps();
    EXPECT_EQ(fromFigures, fromRecords) << what;
  }
};

}  // namespace

TEST_F(ReportFiguresTest, EveryFiguresReportGivesWhatTheRecordsGive) {
  // Invoices: paid in part by payments only (no AmountPaid kept), a draft by its key and one by
  // its field, keys that sort differently as numbers and as text, a damaged tax count beyond the
  // record's fields, combined taxes, an untaxed one, a damaged date.
  Put("Invoices", "7", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "11000"}, {"SalesPerson", "Sue"},
                        {"TaxAmountCount", "2"}, {"TaxAmount1", "600"}, {"TaxAmountName1", "GST"}, {"TaxAmount2", "400"},
                        {"TaxAmountName2", "PST"}, {"ShippingCosts", "250"}, {"PaymentTerms", "1"}});
  LTestFields many = {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "5000"}, {"AmountPaid", "5000"},
                      {"TaxAmountCount", "40"}, {"TaxAmount1", "70"}, {"TaxAmountName1", "GST"}, {"TaxAmount39", "9"}};
  for (int line = 1; line <= 36; ++line) many.push_back({"Item" + std::to_string(line) + "Description", "part"});
  Put("Invoices", "07", many);  // 44 fields: the count of 40 reaches TaxAmount39
  Put("Invoices", "8", {{"Date", "2024-03-02"}, {"Customer", "Bolt"}, {"Total", "800"}, {"TaxAmountCount", "9"},
                        {"TaxAmount1", "80"}, {"TaxAmountName1", "GST"}, {"Item1Description", "x"}});  // 7: cut to 7
  Put("Invoices", "A10", {{"Date", "2024-03-05"}, {"Customer", "Bolt"}, {"Total", "2000"}, {"AmountPaid", "500"},
                          {"PaymentTermsDays", "7"}, {"TaxAmountCountCombined", "1"}, {"TaxAmountCombined1", "180"},
                          {"TaxAmountNameCombined1", "HST"}, {"TaxAmount1", "100"}, {"TaxAmount2", "80"}});
  Put("Invoices", "B", {{"Date", "2024-02-10"}, {"Customer", "Bolt"}, {"Total", "3000"}, {"TaxRate", "1"},
                        {"TaxAmount1", "300"}, {"TaxAmountName1", "GST"}});
  Put("Invoices", "DFT3", {{"Date", "2024-03-06"}, {"Customer", "Acme"}, {"Total", "900"}});
  Put("Invoices", "12", {{"Date", "2024-03-07"}, {"Customer", "Acme"}, {"Total", "900"}, {"IsDraft", "1"}});
  Put("Invoices", "13", {{"Date", "2024-13-40"}, {"Customer", "Acme"}, {"Total", "700"}});
  Put("Orders", "1", {{"Date", "2024-03-03"}, {"Customer", "Acme"}, {"Total", "1250"}, {"Status", "1"}});
  Put("Quotes", "1", {{"Date", "2024-03-04"}, {"Customer", "Bolt"}, {"Total", "990"}, {"Status", "2"}});
  // Payments: one naming two invoices, one of the older kind without InvoiceAmounts, a refund,
  // one before the period.
  Put("Payments", "1", {{"Date", "2024-03-10"}, {"Customer", "Acme"}, {"Amount", "6000"}, {"InvoiceNumber", "7,A10"},
                        {"InvoiceAmounts", "5500,500"}, {"PaymentMethod", "Cheque"}});
  Put("Payments", "2", {{"Date", "2024-03-11"}, {"Customer", "Bolt"}, {"Amount", "1000"}, {"InvoiceNumber", "B"},
                        {"PaymentMethod", "Cash"}});
  Put("Payments", "3", {{"Date", "2024-03-12"}, {"Customer", "Acme"}, {"Amount", "200"}, {"IsRefund", "1"},
                        {"InvoiceNumber", "7"}, {"InvoiceAmounts", "200"}, {"PaymentMethod", "Cash"}});
  Put("Payments", "4", {{"Date", "2024-02-01"}, {"Customer", "Acme"}, {"Amount", "1000"}, {"InvoiceNumber", "7"},
                        {"InvoiceAmounts", "1000"}});
  // Credit notes: applied, and one whose amounts are worked out from the invoices it names.
  Put("CreditNotes", "1", {{"Date", "2024-03-10"}, {"Customer", "Acme"}, {"Total", "300"}, {"InvoiceNumbers", "7"},
                           {"InvoiceAmounts", "100"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "30"},
                           {"TaxAmountName1", "GST"}});
  Put("CreditNotes", "2", {{"Date", "2024-03-11"}, {"Customer", "Bolt"}, {"Total", "5000"}, {"InvoiceNumbers", "A10"}});
  // Bills: without a due date, with one, paid by a payment of the older kind, its own
  // transaction named by JournalTxnRef.
  Put("Bills", "B1", {{"Date", "2024-03-01"}, {"Supplier", "Parts"}, {"Total", "10000"}, {"TaxAmountCount", "1"},
                      {"TaxAmount1", "1000"}, {"TaxAmountName1", "GST in"}, {"JournalTxnRef", "PRC1"},
                      {"ReferenceText", "inv 77"}, {"PaymentTerms", "2"}, {"PaymentTermsDays", "14"}});
  Put("Bills", "B2", {{"Date", "2024-03-04"}, {"Supplier", "Tools"}, {"Total", "4000"}, {"DueDate", "2024-05-01"},
                      {"AmountPaid", "1000"}});
  Put("Bills", "B3", {{"Date", "2024-03-20"}, {"Supplier", "Parts"}, {"Total", "2500"}});
  Put("BillPayments", "1", {{"Date", "2024-03-15"}, {"Supplier", "Parts"}, {"Amount", "5000"}, {"BillNumber", "B1"},
                            {"BillAmounts", "5000"}, {"BillPaymentMethod", "EFT"}});
  Put("BillPayments", "2", {{"Date", "2024-03-16"}, {"Supplier", "Parts"}, {"Amount", "3000"}, {"BillNumber", "b3,B1"},
                            {"BillPaymentMethod", "Cheque"}});
  ExpectFiguresAgreeWithRecords("the books as recorded");

  // Changes through the record store are in the figures at once: a changed total, a deleted
  // invoice, a new payment, a field taken out.
  Put("Invoices", "A10", {{"Total", "2600"}});
  ASSERT_TRUE(LDeleteRecord(Folder("Invoices").c_str(), "07"));
  Put("Payments", "5", {{"Date", "2024-03-20"}, {"Customer", "Bolt"}, {"Amount", "700"}, {"InvoiceNumber", "A10"},
                        {"InvoiceAmounts", "700"}});
  {
    const std::string bills = Folder("Bills");
    LDataRecord bill;
    ASSERT_TRUE(bill.Load(bills.c_str(), "B2"));
    bill.DeleteField("DueDate");
    ASSERT_TRUE(bill.Commit());
  }
  const LTestRows changed = AllReports();
  bool shows = false;
  for (const auto& row : changed)
    if (row.size() > 2 && row[1] == "A10" && row.back() == "$26.00") shows = true;
  EXPECT_TRUE(shows) << "the changed total is not in the invoices report";
  ExpectFiguresAgreeWithRecords("after changes");
}

TEST_F(ReportFiguresTest, AChangeTheLookUpTableDidNotTakeInRebuildsIt) {
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "1000"}});
  LInvoicesReport report(&m_profile, m_period, 1, true, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  ASSERT_EQ(report.RowCount, 1);
  // A writer that does not keep the look-up table: the record file written by hand, the change
  // counted. The next report reads the new figures.
  const std::string invoices = Folder("Invoices");
  LTestWriteFile(invoices + "/2.dat", "Date=2024-03-03&Customer=Bolt&Total=2500");
  LNoteTableChange(invoices.c_str());
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(report.RowCount, 2);
  EXPECT_EQ(Cells(report).back(), (std::vector<std::string>{"Total", "", "", "", "", "", "$0.00", "$35.00"}));
}

TEST_F(ReportFiguresTest, EachGenerationReadsThePrintedDateStyleAnew) {
  Put("Bills", "B1", {{"Date", "2024-03-05"}, {"DueDate", "2024-04-04"}, {"Supplier", "Parts"}, {"Total", "1000"}});
  LAccountsPayableReport report(&m_profile, m_period, 0, true);
  const auto printed = [&](const char* date) {
    LShortString text;
    FormatPrintedDateForProfile(m_profile, date, text);
    return std::string(text.c_str());
  };
  ASSERT_TRUE(report.Regenerate(nullptr));
  const std::string before = Cells(report)[0][0];
  EXPECT_EQ(before, printed("2024-03-05"));
  PutOptions({{"PrintedDateFormat", "2"}, {"PrintedDateOrder", "2"}, {"PrintedDateSeparator", "-"}});
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_NE(Cells(report)[0][0], before);
  EXPECT_EQ(Cells(report)[0], (std::vector<std::string>{printed("2024-03-05"), printed("2024-04-04"), "", "Parts", "", "$10.00"}));
}
