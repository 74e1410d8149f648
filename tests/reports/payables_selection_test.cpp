// The accounts payable reports and the report selection.
#include "reports/payables_reports.h"

#include "reports/report_selection.h"
#include "reports/sales_tax_reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

using PayablesTest = LReportsTest;

}  // namespace

TEST_F(PayablesTest, BillsShowWhatTheyStillOweWithThePaymentsThatNameThem) {
  // Amounts are stored in cents: 10000 less the 4000 paid leaves the $60.00 expected below.
  Put("Bills", "10", {{"Date", "2024-03-01"}, {"DueDate", "2024-03-31"}, {"Supplier", "Acme"}, {"Total", "10000"},
                      {"AmountPaid", "4000"}, {"ReferenceText", "INV-9"}});
  // The last day of the month still counts. Without a due date the terms give one, 2024-03-31 plus
  // 10 days, which is 2024-04-10. The bill owes 5000 - 1000 = 4000, with the 1000 taken from P2.
  Put("Bills", "11", {{"Date", "2024-03-31"}, {"Supplier", "Bolt"}, {"Total", "5000"}, {"PaymentTerms", "2"},
                      {"PaymentTermsDays", "10"}});  // no AmountPaid: its payments say 10.00
  // Bill 12 is left out as paid in full: its own AmountPaid decides, although P3 names it with
  // -500. Bill 13 owes nothing, and bill 14 is left out for its date.
  Put("Bills", "12", {{"Date", "2024-03-15"}, {"Supplier", "Acme"}, {"Total", "3000"}, {"AmountPaid", "3000"}});
  Put("Bills", "13", {{"Date", "2024-03-15"}, {"Supplier", "Acme"}, {"Total", "0"}, {"AmountPaid", "0"}});
  Put("Bills", "14", {{"Date", "2024-04-01"}, {"Supplier", "Acme"}, {"Total", "100"}});
  Put("BillPayments", "P1", {{"Date", "2024-03-05"}, {"Supplier", "Acme"}, {"Amount", "4000"}, {"BillNumber", "10"},
                             {"BillAmounts", "4000"}, {"BillPaymentMethod", "Cheque"}});
  // The amounts match the bill numbers by position, so bill 11 gets 1000 and bill 12 gets 0.
  Put("BillPayments", "P2", {{"Date", "2024-03-06"}, {"Supplier", "Bolt"}, {"Amount", "1000"}, {"BillNumber", "11,12"},
                             {"BillAmounts", "1000,0"}, {"BillPaymentMethod", "cash"}});
  Put("BillPayments", "P3", {{"Date", "2024-03-07"}, {"Supplier", "Acme"}, {"Amount", "-500"}, {"BillNumber", "12"},
                             {"BillAmounts", "-500"}, {"BillPaymentMethod", "cheque"}});
  // The expected cells below depend on these options, both for the dates as year, month and day
  // and for -500 shown as ($5.00).
  PutOptions({{"UseParenthesesForNegative", "1"}, {"PrintedDateFormat", "2"}, {"PrintedDateOrder", "2"},
              {"PrintedDateSeparator", "-"}});

  // The sort column counts from 0, so 5 is the amount owed, and false puts the largest first:
  // $60.00 before $40.00. The payments report below sorts its column 4 the other way, from -5.00
  // up.
  LAccountsPayableReport report(&m_profile, m_period, 5, false);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Cells(report), (LTestRows{{"2024-03-01", "2024-03-31", "INV-9", "Acme", "P1", "$60.00"},
                                      {"2024-03-31", "2024-04-10", "", "Bolt", "P2", "$40.00"},
                                      {"Total", "", "", "", "", "$100.00"}}));
  EXPECT_STREQ(report.SummaryValue1.c_str(), "2");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "$100.00");

  LBillPaymentsReport payments(&m_profile, m_period, 4, true);
  ASSERT_TRUE(payments.Regenerate(nullptr));
  // Subtotals ignore the case of the method: "Cheque" and "cheque" make one line, 40.00 - 5.00 =
  // 35.00, under the spelling of P1. With the 10.00 in cash the total is 45.00.
  EXPECT_EQ(Cells(payments), (LTestRows{{"2024-03-07", "Acme", "12", "cheque", "($5.00)"},
                                        {"2024-03-06", "Bolt", "11,12", "cash", "$10.00"},
                                        {"2024-03-05", "Acme", "10", "Cheque", "$40.00"},
                                        {"", "", "", "", ""},
                                        {"Subtotal", "", "Cheque", "", "$35.00"},
                                        {"Subtotal", "", "cash", "", "$10.00"},
                                        {"Total", "", "", "", "$45.00"}}));
  // The blank row before the subtotals has the same kind as they have, so the kind alone does not
  // tell them apart.
  EXPECT_EQ(Kinds(payments), (std::vector<int>{1, 1, 1, 2, 2, 2, 9}));
  EXPECT_STREQ(payments.SummaryLabel1.c_str(), "Number of Payments:");
}

TEST_F(PayablesTest, SelectionNamesLastReportAndDispatch) {
  // The tax label becomes part of a name in the selection list, which the change of label further
  // down relies on.
  PutOptions({{"SalesTaxLabel", "GST"}});
  LStringList names;
  GetReportSelectionNames(m_profile, names);
  ASSERT_EQ(names.Count(), 29u);
  EXPECT_STREQ(names[0], "Balance Sheet");
  EXPECT_STREQ(names[18], "GST Report");
  EXPECT_STREQ(names[28], "Custom Reports");
  EXPECT_EQ(FindReportSelection(names, "GST Report"), 18);
  EXPECT_EQ(FindReportSelection(names, "VAT Report"), -1);

  LShortString last;
  GetLastReport(m_profile, last);
  EXPECT_TRUE(last.IsEmpty());
  // With nothing stored yet the first report is selected. This differs from a stored name that is
  // no longer in the list, which gives -1.
  EXPECT_EQ(InitialReportSelection(names, last.c_str()), 0);
  // The name is kept, not the number, so the report is found again only while the list still holds
  // that name.
  ASSERT_TRUE(SetLastReport(m_profile, names[18]));
  GetLastReport(m_profile, last);
  EXPECT_EQ(InitialReportSelection(names, last.c_str()), 18);
  // Another label: the stored name matches no row, and nothing is selected.
  PutOptions({{"SalesTaxLabel", "VAT"}});
  GetReportSelectionNames(m_profile, names);
  EXPECT_EQ(InitialReportSelection(names, last.c_str()), -1);
  // Valid numbers run from 0 to 28; one past the end and a negative one both give null.
  EXPECT_EQ(GetReportSelectionEntry(29), nullptr);
  EXPECT_EQ(GetReportSelectionEntry(-1), nullptr);
  EXPECT_EQ(GetReportSelectionEntry(8)->firstSortColumn, 7);
  EXPECT_STREQ(GetReportSelectionEntry(24)->sortTitles[6], "Total");

  // With no invoices on file the customer sales and aging reports have no information at once.
  EXPECT_TRUE(ReportSelectionHasNoInformation(m_profile, 15));
  EXPECT_TRUE(ReportSelectionHasNoInformation(m_profile, 24));
  EXPECT_TRUE(ReportSelectionHasNoInformation(m_profile, 25));
  // Entry 8 is not answered early even without invoices, so false does not promise that the report
  // will have rows. For entry 24 a single invoice is enough to turn the answer.
  EXPECT_FALSE(ReportSelectionHasNoInformation(m_profile, 8));
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"Customer", "Acme"}, {"Total", "100"}});
  EXPECT_FALSE(ReportSelectionHasNoInformation(m_profile, 24));

  // Every entry with a generator here builds it from plain values; the rest belong elsewhere.
  LReportChoice choice;
  // One choice serves all the entries: it holds the period, a customer and an account together,
  // and each number is created from it in turn.
  choice.period = m_period;
  choice.customers.Add("Acme");
  choice.account = "1110";
  // Entries left null (17, 22, 23, 25 and 28) are those for which CreateSelectedReport must return
  // null. The rest are the reports' own titles, which can differ from the names in the list.
  const char* titles[kReportSelectionCount] = {};
  titles[0] = "Balance Sheet";
  titles[1] = "Chart Of Accounts";
  titles[2] = "Income Statement";
  titles[3] = "Income Statement Analysis";
  titles[4] = "Account Enquiry";
  titles[5] = "Cash Flow Statement";
  titles[6] = "Trial Balance";
  titles[7] = "Unpaid Accounts Report";
  titles[8] = "Invoices Report";
  titles[9] = "Quotes Report";
  titles[10] = "Orders Report";
  titles[11] = "Sales Invoice Payment Report";
  titles[12] = "Salesperson Report";
  titles[13] = "Item Sales Report";
  titles[14] = "Customers Report";
  titles[15] = "Customer Sales Report";
  titles[16] = "Inventory Report";
  // The label is VAT since the second change of options, and the tax report type left at its
  // default gives the accrual report. Type 1, set after the loop, gives the cash report.
  titles[18] = "VAT Report - Accrual";
  titles[19] = "Accounts Payable Report";
  titles[20] = "Payments of Accounts Payable";
  titles[21] = "Items per Customer Report";
  titles[24] = "A/R Aging Report";
  titles[26] = "General Ledger Summary Report";
  titles[27] = "General Ledger Account Report";
  for (int number = 0; number < kReportSelectionCount; ++number) {
    std::unique_ptr<LReport> report = CreateSelectedReport(&m_profile, number, choice);
    if (!titles[number]) {
      EXPECT_EQ(report, nullptr) << number;
      continue;
    }
    ASSERT_NE(report, nullptr) << number;
    EXPECT_STREQ(report->Title.c_str(), titles[number]);
    report->Regenerate(nullptr);  // each generates without trouble on these books
  }
  choice.taxReportType = 1;
  // The created report is a temporary that lives until the comparison is done, so its title can be
  // read in place.
  EXPECT_STREQ(CreateSelectedReport(&m_profile, 18, choice)->Title.c_str(), "VAT Report - Cash");
  EXPECT_EQ(CreateSelectedReport(&m_profile, 40, choice), nullptr);
  EXPECT_STREQ(SalesTaxReportLabels(2, 2), "VAT to be paid to HMRC or reclaimed by you");
  // A pair without a label gives an empty string and not null, which this comparison would tell
  // apart.
  EXPECT_STREQ(SalesTaxReportLabels(4, 0), "");
}

namespace {

// It takes the place of the windows, so Show can run in a test. Titles and the no-information text
// go into one list, which also records their order.
class RecordingPresenter : public LReportPresenter {
 public:
  void ShowReport(LWindow*, LReport& report) override { shown.push_back(report.Title.c_str()); }
  void ShowNoInformation(LWindow*) override { shown.push_back(kNoReportInformation); }
  std::vector<std::string> shown;
};

}  // namespace

TEST_F(PayablesTest, ShowHandsTheReportOrTheNoInformationBoxToThePresenter) {
  RecordingPresenter presenter;
  // The call returns the presenter that was set before. It must be put back before this local one
  // goes out of scope, so the checks in between are EXPECT, which do not leave the test early.
  LReportPresenter* before = LSetReportPresenter(&presenter);
  LAccountsPayableReport empty(&m_profile, m_period, 0, true);
  EXPECT_FALSE(empty.Show(nullptr));
  Put("Bills", "1", {{"Date", "2024-03-02"}, {"Supplier", "Acme"}, {"Total", "100"}, {"AmountPaid", "0"}});
  // The same report object, built before the bill existed, now has something to show, so Show
  // generates anew on each call.
  EXPECT_TRUE(empty.Show(nullptr));
  LSetReportPresenter(before);
  EXPECT_EQ(presenter.shown, (std::vector<std::string>{"There is no information available for this report.",
                                                       "Accounts Payable Report"}));
}
