// The account enquiry, the trial balance and the sales tax reports against the ledger, with the
// independent double-entry tool as the peer that recomputes their figures from the same books.
#include "reports/account_enquiry.h"

#include "reports/drill_down.h"
#include "reports/general_ledger.h"
#include "reports/report_accounts.h"
#include "reports/sales_tax_reports.h"
#include "reports/trial_balance.h"
#include "tests/reports/ledger_peer.h"
#include "tests/reports/reports_fixture.h"

namespace {

// Posts small sets of balanced transactions, runs the ledger reports over them and checks the
// rows. The enquiry and accrual tests export the ledger through LLedgerPeer and ask the
// double-entry tool for the same figures, while the others spell out or add up what they expect.
// Posting has to come before Export, because the tool reads the journal written at that moment and
// not the ledger itself. The ledger holds debits as positive and credits as negative, so figures
// for income and collected tax change sign before they are compared. SalesTaxTest adds the
// accounts and settings that the tax reports need.
class LedgerReportsTest : public LReportsTest {
 protected:
  // A transaction of any number of lines (account, amount), debit positive.
  void PostLines(const char* date, const char* reference, const char* journal,
                 const std::vector<std::pair<const char*, int64_t>>& lines) {
    LLedgerTransaction txn(date, reference, journal);
    for (const auto& [account, amount] : lines) txn.AddLine(account, "line", amount, "clerk", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(Data(), txn, error)) << error.c_str();
    // The lines are freed by hand, after posting has read them.
    txn.FreeLines();
  }
  int64_t Money(const char* text) { return m_profile.ParseMoney(text); }
  // Both days belong to the period in full. The tool's -e date is exclusive, so a period ending on
  // 2024-04-30 is matched by "-e 2024-05-01".
  static LReportPeriod Period(const char* from, const char* to) { return {At(from, "00:00:00"), At(to, "23:59:59")}; }
};

}  // namespace

// The cases fix the rule: a header covers accounts of its own length that share the digits before
// its trailing zeros. So 1100 covers 1110 but not 1200. A header does not cover itself, and
// neither "0000" nor an empty header covers anything.
TEST(HeaderAccountTest, WhatFallsUnderAHeader) {
  struct Case {
    const char* header;
    const char* account;
    bool under;
  } cases[] = {{"1000", "1100", true},  {"1000", "1110", true}, {"1000", "1999", true}, {"1000", "1000", false},
               {"1000", "10001", false}, {"1100", "1110", true}, {"1100", "1200", false}, {"0000", "0001", false},
               {"", "1", false}};
  for (const Case& c : cases) EXPECT_EQ(IsUnderHeaderAccount(c.header, c.account), c.under) << c.header << " " << c.account;
}

TEST_F(LedgerReportsTest, EnquiryAgreesWithTheJournalToolAndListsNestedAccountsOnce) {
  AddAccount("1000", "Current assets", 1);
  AddAccount("1100", "Cash accounts", 1);
  AddAccount("1120", "Till", 1);
  AddAccount("1130", "Old till", 1);
  // Put adds to the record that AddAccount made and keeps its other fields: the heading of 1130
  // further down still reads "Old till".
  Put("Accounts", "1000", {{"Header", "1"}});
  Put("Accounts", "1100", {{"Header", "1"}});
  Put("Accounts", "1130", {{"Deleted", "1"}});
  // Before the period (whole months and the first days of the start's month), in it, and after.
  PostLines("2024-01-20", "A1", "General", {{"1110", 50000}, {"4110", -50000}});
  PostLines("2024-03-03", "A2", "Receipts", {{"1110", 1234}, {"4110", -1234}});
  PostLines("2024-03-20", "A3", "Payments", {{"6110", 700}, {"1110", -700}});
  // Dated before A3 but posted after it, so that posting order and date order differ.
  PostLines("2024-03-16", "A4", "General", {{"1120", 300}, {"1110", -300}});
  PostLines("2024-04-02", "A5", "Receipts", {{"1110", 999}, {"4110", -999}});
  PostLines("2024-03-18", "A6", "General", {{"1130", 5}, {"1110", -5}});
  PostLines("2024-05-01", "A7", "General", {{"1110", 1}, {"4110", -1}});
  LReportPeriod period = Period("2024-03-15", "2024-04-30");

  LLedgerPeer peer;
  ASSERT_TRUE(peer.Export(m_business, PathOf("books.journal")));
  // Each peer call can turn ok to false but never back to true. It must therefore start as true,
  // and one check covers all the calls made before it.
  bool ok = true;
  // The bank's opening balance before the 15th and its lines, as the tool sees them.
  int64_t opening = peer.Balance({"1110", "-e", "2024-03-15"}, &ok);
  // Four lines touch 1110 in the period: A4 -300, A6 -5, A3 -700 and A5 +999. A7 on 1 May is shut
  // out by the exclusive end date.
  auto lines = peer.Register({"1110", "-b", "2024-03-15", "-e", "2024-05-01"}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(lines.size(), 4u);

  LShortString bank("1110");
  LAccountEnquiryReport report(&m_profile, period, bank);
  ASSERT_TRUE(report.Regenerate(nullptr));
  LTestRows rows = Cells(report);
  // The heading and the opening balance come before the lines, and the total after them: 2 + 4 + 1
  // = 7 rows.
  ASSERT_EQ(rows.size(), 2 + lines.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"", "1110", "Bank", ""}));
  EXPECT_EQ(Money(rows[1][3].c_str()), opening);
  // The total carries the opening balance forward: 51234 - 300 - 5 - 700 + 999 = 51228 cents.
  int64_t total = opening;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Money(rows[2 + i][3].c_str()), lines[i].second) << i;
    total += lines[i].second;
  }
  // Date order, whatever order the day files came in.
  EXPECT_EQ(rows[2][1], "A4");
  EXPECT_EQ(rows[5][1], "A5");
  EXPECT_EQ(rows.back()[1], "Total");
  EXPECT_EQ(Money(rows.back()[3].c_str()), total);
  EXPECT_EQ(report.RowCount, 5);
  EXPECT_STREQ(report.SummaryValue1.c_str(), "1110 Bank");

  // Income reads positive: the sales account's credits of the period, sign turned.
  LShortString sales("4110");
  LAccountEnquiryReport income(&m_profile, period, sales);
  ASSERT_TRUE(income.Regenerate(nullptr));
  // There is no -b date, because the report's total includes what came before the period: 50000 +
  // 1234 + 999 = 52233 cents.
  int64_t incomeTotal = -peer.Balance({"4110", "-e", "2024-05-01"}, &ok);
  EXPECT_EQ(Money(income.Rows().back()->CellText(3)), incomeTotal);
  EXPECT_EQ(income.RowAt(2)->CellText(3), std::string("$9.99"));

  // The header lists 1100 once, and 1110 and 1120 (under both headers) once each; the deleted
  // account is left out.
  LShortString header("1000");
  LAccountEnquiryReport tree(&m_profile, period, header);
  ASSERT_TRUE(tree.Regenerate(nullptr));
  std::vector<std::string> headings;
  for (const auto& row : tree.Rows()) {
    // A heading has an empty first cell and a four-character account number in the second. The
    // lengths of "Total" and "Opening Balance" keep those rows out.
    if (row->CellText(0)[0] == 0 && row->CellCount() == 4 && std::string(row->CellText(1)).size() == 4 &&
        std::string(row->CellText(1)) != "Tota") {
      headings.push_back(row->CellText(1));
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"1000", "1100", "1110", "1120", "1200"}));
  // The report leaves out the deleted account 1130, so the 5 cents that A6 put there are taken off
  // the tool's sum of all accounts starting with 1.
  int64_t treeTotal = peer.Balance({"^1", "-e", "2024-05-01"}, &ok) - peer.Balance({"^1130$", "-e", "2024-05-01"}, &ok);
  EXPECT_EQ(Money(tree.Rows().back()->CellText(3)), treeTotal);
  EXPECT_TRUE(ok);
  // Seven transactions of two lines each make 14 ledger lines.
  EXPECT_EQ(ExpectLedgerInvariants(), 14u);

  // Opening a line asks for the journal view of its reference; a short row opens nothing.
  LStringList cells;
  // The reference is read from the second cell, which is why the one-cell row below cannot be
  // opened.
  cells.Add("");
  cells.Add("A4");
  LReportDrillDown drill;
  EXPECT_TRUE(report.OpenRow(nullptr, cells, &drill));
  EXPECT_EQ(drill.kind, LReportDrillDown::kReference);
  EXPECT_STREQ(drill.reference.c_str(), "A4");
  LStringList one;
  one.Add("x");
  EXPECT_FALSE(report.OpenRow(nullptr, one, &drill));

  // No account, no information; an account without lines still shows heading, opening and total.
  LShortString none;
  LAccountEnquiryReport empty(&m_profile, period, none);
  EXPECT_FALSE(empty.Regenerate(nullptr));
  EXPECT_EQ(empty.ListedRowCount(), 0u);
  LShortString rent("6110");
  LReportPeriod june = Period("2024-06-01", "2024-06-30");
  LAccountEnquiryReport quiet(&m_profile, june, rent);
  EXPECT_TRUE(quiet.Regenerate(nullptr));
  EXPECT_EQ(quiet.ListedRowCount(), 3u);
  // A deleted account keeps its heading and opening balance, but not its lines.
  LShortString deleted("1130");
  LAccountEnquiryReport gone(&m_profile, period, deleted);
  EXPECT_TRUE(gone.Regenerate(nullptr));
  // A6 falls inside the period, so its 5 cents are not in the opening balance. As the line is not
  // listed, they are missing from the total too.
  EXPECT_EQ(Cells(gone), (LTestRows{{"", "1130", "Old till", ""}, {"", "Opening Balance", "", "$0.00"},
                                    {"", "Total", "", "$0.00"}}));
}

// More day files than one reader takes: the reports read them in parts at once and join the
// parts' lines, each line once, with its own reference and description, in date order.
TEST_F(LedgerReportsTest, ReportsOfManyDayFilesShowEachLineOnceInDateOrder) {
  LShortString folder;
  ASSERT_TRUE(GetLedgerFolder(Data(), folder));
  std::vector<std::string> references;
  int64_t total = 0;
  // 336 is 12 months of 28 days: day 28 becomes 2023-02-01 and day 335 becomes 2023-12-28. Dates
  // rise with the counter, so references ends up in date order without sorting.
  for (int day = 0; day < 336; ++day) {
    char date[16], reference[16];
    snprintf(date, sizeof date, "2023-%02d-%02d", day / 28 + 1, day % 28 + 1);
    snprintf(reference, sizeof reference, "M%03d", day);
    // Each day has its own amount, so a line that is lost or read twice changes the total.
    const int64_t amount = 100 + day;
    LLedgerTransaction txn(date, reference, "Receipts");
    txn.AddLine("1110", ("paid " + std::to_string(day)).c_str(), amount, "clerk", "", "");
    txn.AddLine("4110", "sale", -amount, "clerk", "", "");
    LStringLongTemplate<char> text;
    // Both lines are gathered in one text and written as that day's file directly, without going
    // through PostLedgerTransaction. They must be formatted before FreeLines releases them.
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
    txn.FreeLines();
    LTestWriteFile(std::string(folder.c_str()) + "/" + date + ".csv", text.c_str());
    references.push_back(reference);
    total += amount;
  }
  const LReportPeriod year = Period("2023-01-01", "2023-12-31");
  LShortString bank("1110");
  LAccountEnquiryReport enquiry(&m_profile, year, bank);
  ASSERT_TRUE(enquiry.Regenerate(nullptr));
  LTestRows rows = Cells(enquiry);
  ASSERT_EQ(rows.size(), 2 + references.size() + 1);
  for (size_t i = 0; i < references.size(); ++i) {
    // The reference and the description carry the same day number, so a line that picked up text
    // from another part is caught. ASSERT stops at the first mismatch instead of reporting
    // hundreds.
    ASSERT_EQ(rows[2 + i][1], references[i]) << i;
    ASSERT_EQ(rows[2 + i][2], "paid " + std::to_string(i)) << i;
  }
  EXPECT_EQ(Money(rows.back()[3].c_str()), total);

  LGeneralLedgerReport ledger(&m_profile, year, "1110");
  ASSERT_TRUE(ledger.Regenerate(nullptr));
  std::vector<std::string> listed;
  for (const auto& row : Cells(ledger)) {
    if (row.size() < 3 || row[1].empty()) continue;
    if (row[1] == "1110") continue;  // the account's heading
    // listed.size() is the number of the next day expected, so a skipped, repeated or misplaced
    // line fails right here. The comparison after the loop catches lines missing at the end.
    ASSERT_EQ(row[2], "paid " + std::to_string(listed.size())) << row[1];
    listed.push_back(row[1]);
  }
  EXPECT_EQ(listed, references);
}

TEST_F(LedgerReportsTest, TrialBalanceMovementsAndBalances) {
  // The opening balance is a credit, hence negative; the report shows it as $200.00 because a
  // liability reads positive.
  AddAccount("2200", "Loan", 2, -20000);
  PostLines("2024-02-10", "T0", "General", {{"1110", 500}, {"4110", -500}});
  PostLines("2024-03-05", "T1", "General", {{"6110", 10000}, {"1110", -10000}});
  PostLines("2024-03-06", "T2", "General", {{"1110", 3000}, {"6110", -3000}});
  PostLines("2024-03-07", "T3", "General", {{"1110", 5000}, {"2200", -5000}});
  LReportPeriod period = Period("2024-03-01", "2024-03-31");
  LTrialBalanceReport report(&m_profile, period, false);
  ASSERT_TRUE(report.Regenerate(nullptr));
  // Movements are netted per account before they go into the debit or credit column. For 1110,
  // -10000 + 3000 + 5000 = -2000 gives a credit of $20.00, and 500 - 2000 gives the closing
  // -$15.00. Account 4110 has a balance but no movement in March, so it has no row.
  EXPECT_EQ(Cells(report), (LTestRows{{"1110 Bank", "$5.00", "", "$20.00", "-$15.00"},
                                      {"2200 Loan", "$200.00", "", "$50.00", "$250.00"},
                                      {"6110 Rent", "", "$70.00", "", "$70.00"},
                                      {"", "", "", "", ""},
                                      {"", "Total", "$70.00", "$70.00", ""}}));
  // The account number is taken from the front of the first cell, and the report's period goes
  // along as the dates. "Total" names no account, so that row opens nothing.
  LStringList cells;
  cells.Add("2200 Loan");
  LReportDrillDown drill;
  EXPECT_TRUE(report.OpenRow(nullptr, cells, &drill));
  EXPECT_EQ(drill.kind, LReportDrillDown::kAccount);
  EXPECT_STREQ(drill.account.c_str(), "2200");
  EXPECT_STREQ(drill.fromDate.c_str(), "2024-03-01");
  EXPECT_STREQ(drill.toDate.c_str(), "2024-03-31");
  LStringList total;
  total.Add("Total");
  EXPECT_FALSE(report.OpenRow(nullptr, total, &drill));

  LReportPeriod june = Period("2024-06-01", "2024-06-30");
  LTrialBalanceReport quiet(&m_profile, june, false);
  // Accounts still carry balances in June, but without movements there is nothing to report.
  EXPECT_FALSE(quiet.Regenerate(nullptr));
}

class SalesTaxTest : public LedgerReportsTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, since the accounts and records added below go into the
    // business it prepares.
    LedgerReportsTest::SetUp();
    AddAccount("2200", "Tax collected", 2);
    AddAccount("1300", "Tax paid", 1);
    // The tax record points to its accounts by name, not by number, so these names must match
    // those given to AddAccount above.
    Put("Misc", "Tax", {{"TaxSystem", "1"}, {"TaxAccountPayable1", "Tax collected"}, {"TaxAccountPaid1", "Tax paid"}});
    PutOptions({{"TrackTaxPaid", "1"}, {"SalesTaxLabel", "GST"}});
  }
};

TEST_F(SalesTaxTest, AccrualBasisAgreesWithTheJournalToolByJournal) {
  PostLines("2024-03-02", "S1", "Sales", {{"1200", 11000}, {"4110", -10000}, {"2200", -1000}});
  PostLines("2024-03-03", "R1", "Receipts", {{"1110", 2200}, {"4910", -2000}, {"2200", -200}});
  PostLines("2024-03-04", "P1", "Purchases", {{"6110", 5000}, {"1300", 500}, {"2100", -5500}});
  PostLines("2024-03-05", "P2", "Payments", {{"6110", 1000}, {"1300", 100}, {"1110", -1100}});
  PostLines("2024-03-06", "G1", "General", {{"2200", 300}, {"1110", -300}});  // never counted
  PostLines("2024-04-06", "S2", "Sales", {{"1200", 1100}, {"4110", -1000}, {"2200", -100}});
  Put("Invoices", "1", {{"Date", "2024-03-02"}, {"TaxAmountCount", "2"}, {"TaxAmount1", "600"}, {"TaxAmountName1", "GST"},
                        {"TaxAmount2", "400"}, {"TaxAmountName2", "PST"}});
  // Without a TaxAmountCount the 999 is not counted, and the tax from invoices stays at $10.00.
  Put("Invoices", "2", {{"Date", "2024-03-09"}, {"TaxRate", "1"}, {"TaxAmount1", "999"}, {"TaxAmountName1", "GST"}});
  Put("CreditNotes", "1", {{"Date", "2024-03-10"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "50"}, {"TaxAmountName1", "GST"}});

  LReportPeriod period = Period("2024-03-01", "2024-03-31");
  // The kind selects the set of captions; 3 gives the "GST on sales or GST installment" wording
  // checked below.
  LSalesTaxAccrualReport report(&m_profile, period, 3);
  ASSERT_TRUE(report.Regenerate(nullptr));
  LLedgerPeer peer;
  ASSERT_TRUE(peer.Export(m_business, PathOf("books.journal")));
  bool ok = true;
  std::vector<std::string> when = {"-b", "2024-03-01", "-e", "2024-04-01"};
  // The terms are taken by value, so each query gets its own copy with the dates appended.
  auto query = [&](std::vector<std::string> terms) {
    terms.insert(terms.end(), when.begin(), when.end());
    return peer.Balance(terms, &ok);
  };
  // The journal tag keeps out G1, which is posted to 2200 in the General journal: 1000 + 200 =
  // 1200, where counting it would give 900.
  int64_t collected = -query({"^2200$", "tag:journal=Sales|Receipts"});
  int64_t paid = query({"^1300$", "tag:journal=Payments|Purchases"});
  int64_t sales = -query({"^4", "tag:journal=Sales|Receipts"});
  int64_t purchases = query({"^6", "tag:journal=Payments|Purchases"});
  ASSERT_TRUE(ok);
  // The plain figures guard against a query that selects nothing and agrees with an empty report
  // at 0.
  EXPECT_EQ(collected, 1200);
  EXPECT_EQ(paid, 600);

  LTestRows rows = Cells(report);
  EXPECT_STREQ(report.Title.c_str(), "GST Report - Accrual");
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0][0], "GST on sales or GST installment");
  EXPECT_EQ(Money(rows[0][1].c_str()), collected);
  // Invoice tax names newest first; the untaxed invoice adds nothing.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"PST", "$4.00"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"GST", "$6.00"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"GST collected from invoices", "$10.00"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"GST", "$0.50"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"GST paid from credit notes", "-$0.50"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(rows[7][0], "GST on purchases");
  EXPECT_EQ(Money(rows[7][1].c_str()), paid);
  EXPECT_EQ(rows[8], (std::vector<std::string>{"Tax paid", "$6.00"}));
  // The net figure comes from the ledger amounts, 1200 - 600 = 600. The credit note's 50 is listed
  // above but not deducted here.
  EXPECT_EQ(Money(rows[9][1].c_str()), collected - paid);
  EXPECT_EQ(Money(rows[10][1].c_str()), sales);
  EXPECT_EQ(Money(rows[11][1].c_str()), purchases);
  EXPECT_EQ(report.RowCount, 2);
  EXPECT_STREQ(report.SummaryLabel2.c_str(), "Total GST Collected:");
  EXPECT_STREQ(report.SummaryValue3.c_str(), "$6.00");
  EXPECT_EQ(report.RowAt(0)->CellFormat(1), kReportCellLineUnder);
}

TEST_F(SalesTaxTest, CashBasisCountsInvoicesAndBillsAsTheyArePaid) {
  LReportPeriod period = Period("2024-03-01", "2024-03-31");
  // An invoice of 110.00 with 10.00 of tax: 55.00 paid before the period, 27.50 in it.
  Put("Invoices", "1", {{"Date", "2024-01-10"}, {"Total", "11000"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "1000"},
                        {"TaxAmountName1", "GST"}});
  Put("Payments", "1", {{"Date", "2024-02-01"}, {"Amount", "5500"}, {"InvoiceNumber", "1"}, {"InvoiceAmounts", "5500"}});
  Put("Payments", "2", {{"Date", "2024-03-10"}, {"Amount", "2750"}, {"InvoiceNumber", "1"}, {"InvoiceAmounts", "2750"}});
  // A bill of 100.00 with 10.00 of tax, half paid in the period; its own ledger lines are not counted.
  Put("Bills", "B1", {{"Date", "2024-03-01"}, {"Total", "10000"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "1000"},
                      {"TaxAmountName1", "GST in"}, {"JournalTxnRef", "PRC1"}});
  // The bill's JournalTxnRef names this transaction. It lies in a Purchases journal within the
  // period, so counting it as well as the payment would claim the bill's tax twice.
  PostLines("2024-03-01", "PRC1", "Purchases", {{"6110", 9000}, {"1300", 1000}, {"2100", -10000}});
  // Half of the bill is paid, so half of its tax counts: 1000 * 5000 / 10000 = 500. Purchases
  // without tax are then 5000 - 500 = 4500.
  Put("BillPayments", "1", {{"Date", "2024-03-15"}, {"Amount", "5000"}, {"BillNumber", "B1"}, {"BillAmounts", "5000"}});
  // A cash sale of 22.00 with 2.00 of tax, and a credit note with 0.50 of tax.
  PostLines("2024-03-12", "R1", "Receipts", {{"1110", 2200}, {"4910", -2000}, {"2200", -200}});
  Put("CreditNotes", "1", {{"Date", "2024-03-10"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "50"}, {"TaxAmountName1", "GST"}});

  // Kind 0 brings captions with "VAT/Sales Tax" in their text, while the title and the invoice and
  // credit note rows use the GST label from the options.
  LSalesTaxCashReport report(&m_profile, period, 0);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.Title.c_str(), "GST Report - Cash");
  // The first row adds $5.00 from invoices to the cash sale's $2.00, which is listed under its
  // account number, 2200. Here the credit note does reduce the net: 7.00 - 0.50 - 5.00 = 1.50.
  EXPECT_EQ(Cells(report), (LTestRows{{"VAT/Sales Tax collected from invoices", "$7.00"},
                                      {"GST", "$5.00"},
                                      {"2200", "$2.00"},
                                      {"GST collected from invoices", "$5.00"},
                                      {"GST", "$0.50"},
                                      {"GST paid from credit notes", "-$0.50"},
                                      {"", ""},
                                      {"VAT/Sales Tax reclaimed in this period on purchases or inputs", "$5.00"},
                                      {"GST in", "$5.00"},
                                      {"Net VAT/Sales Tax to be paid or reclaimed", "$1.50"},
                                      // 27.50 received less its 5.00 of tax, and the cash sale's 20.00.
                                      {"Total Sales(Tax-Exclusive)", "$42.50"},
                                      {"Total Purchases(Tax-Exclusive)", "$45.00"}}));
}

TEST_F(SalesTaxTest, WithoutTaxRatesOrTrackingThereIsLess) {
  PutOptions({{"TrackTaxPaid", "0"}});
  // With tracking off, neither the 5000 of purchases nor the 500 of tax may appear, although both
  // lie within the period.
  PostLines("2024-03-04", "P1", "Purchases", {{"6110", 5000}, {"1300", 500}, {"2100", -5500}});
  LReportPeriod period = Period("2024-03-01", "2024-03-31");
  LSalesTaxAccrualReport report(&m_profile, period, 9);  // a kind outside the table: empty labels
  ASSERT_TRUE(report.Regenerate(nullptr));
  LTestRows rows = Cells(report);
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"", "$0.00"}));  // purchases stay 0
  // The summary is left empty, not shown as $0.00, when paid tax is not tracked.
  EXPECT_TRUE(report.SummaryValue3.IsEmpty());
  for (const auto& row : rows) EXPECT_NE(row[0], "Tax paid");
  Put("Misc", "Tax", {{"TaxSystem", "0"}});
  // The same report object is run again: it reads the tax settings anew, returns false, and its
  // summary goes back to 0.
  EXPECT_FALSE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.SummaryValue1.c_str(), "0");
}
