// The financial statements against two independent double-entry tools: a book recorded through
// the program's own operations (journal entries, invoices, receipts, bills and bill payments) is
// exported as a plain-text journal that declares each account's type, and the tools' balance
// sheet, income statement, cash flow, trial balances and registers must give our figures exactly.
#include <map>

#include "business/context/operation_outcome.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/journal_entries.h"
#include "business/ledger/purchase_posting.h"
#include "business/records/document_record.h"
#include "business/recurring/receipt_posting.h"
#include "reports/balance_sheet.h"
#include "reports/cash_flow.h"
#include "reports/general_ledger.h"
#include "reports/income_statements.h"
#include "reports/trial_balance.h"
#include "tests/reports/ledger_peer.h"
#include "tests/reports/reports_fixture.h"

namespace {

// Asked only for the two balance-sheet totals at the end of the test; the other figures are
// compared with kLJournalTool.
const char kSecondTool[] = "/usr/bin/ledger";

// SetUp builds the chart and posts the whole book before a test body runs, so the test itself only
// reads. Amounts are in cents, debit positive: 120000 is 1,200.00.
class StatementPeersTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    // Every balance-sheet account that is not cash is classified, so that the tool's cash flow
    // (the movement of the cash accounts) is ours.
    Put("Accounts", "1110", {{"Cash", "1"}});
    // 1120 is cash as well (the last argument), so it gets no Classification below. Its name must
    // stay equal to the DepositAccount text that Receipt and BillPayment write.
    AddAccount("1120", "Checking Account", 1, 0, true);
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("1500", "Equipment", 1);
    AddAccount("2200", "Loan", 2);
    AddAccount("3000", "Capital", 3);
    AddAccount("6500", "Wages", 5);
    // Classification 1 is operating, 2 investing and 3 financing. The first entry spells out
    // std::pair so that the loop's list type can be deduced and the others can be bare braces.
    for (auto [number, classification] : {std::pair{"1200", "1"}, {"1210", "1"}, {"2100", "1"}, {"1500", "2"},
                                          {"2200", "3"}, {"3000", "3"}})
      Put("Accounts", number, {{"Classification", classification}});
    // This option and the Bill setting below both lead to 2100, the account named Payables in the
    // chart.
    PutOptions({{"DefAccount7Number", "2100"}});
    Put("Misc", "Bill", {{"AccountsPayable", "Payables"}});
    Record();
  }

  // Writes one two-line entry, the amount on the debit account and its negative on the credit
  // account, so the entry sums to zero. The question about an old date is answered in advance
  // because the book's dates lie in 2024.
  void Journal(const char* date, const char* reference, const char* debit, const char* credit, int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = reference;
    values.memo.AssignText("entry");
    values.lines = {{debit, amount}, {credit, -amount}};
    values.userName = "ann";
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    LJournalEntryResult result;
    EXPECT_TRUE(RecordJournalEntry(m_profile, values, answers, result).IsSaved()) << reference;
  }
  // The document is stored, loaded back, posted and then committed. A failed ASSERT leaves only
  // this helper, not the test: Record goes on with the next document, so the first failure
  // reported is the one to look at.
  void Invoice(const char* number, const char* date, int64_t total) {
    Put("Invoices", number,
        {{"Customer", "Acme"}, {"Date", date}, {"ItemCount", "1"}, {"Item1Qty", "1"},
         {"Item1UnitValue", std::to_string(total)}, {"Total", std::to_string(total)}});
    LInvoiceRecord invoice;
    ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), number));
    LShortString error;
    ASSERT_TRUE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "ann", error)) << error.c_str();
    ASSERT_TRUE(invoice.Commit());
  }
  void Receipt(const char* number, const char* date, int64_t amount) {
    Put("Payments", number,
        {{"Customer", "Acme"}, {"Date", date}, {"Amount", std::to_string(amount)}, {"DepositAccount", "Checking Account"}});
    LShortString folder, error;
    ASSERT_TRUE(LOpenTable(folder, Data(), "Payments", "ID"));
    LDataRecord payment;
    ASSERT_TRUE(payment.Load(folder, number));
    ASSERT_TRUE(PostReceiptToLedger(m_profile, payment, "ann", error)) << error.c_str();
    ASSERT_TRUE(payment.Commit());
  }
  void Bill(const char* number, const char* date, int64_t total) {
    Put("Bills", number,
        {{"Supplier", "Mill"}, {"Date", date}, {"Total", std::to_string(total)}, {"ItemCount", "1"},
         {"Item1Account", "6110"}, {"Item1UnitValue", std::to_string(total)}});
    LBillRecord bill;
    ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), number));
    LShortString error;
    ASSERT_TRUE(PostBill(m_profile, bill, "ann", error)) << error.c_str();
    ASSERT_TRUE(bill.Commit());
  }
  void BillPayment(const char* number, const char* date, int64_t amount) {
    Put("BillPayments", number,
        {{"Supplier", "Mill"}, {"Date", date}, {"Amount", std::to_string(amount)}, {"DepositAccount", "Checking Account"}});
    LShortString folder, error;
    ASSERT_TRUE(LOpenTable(folder, Data(), "BillPayments", "ID"));
    LDataRecord payment;
    ASSERT_TRUE(payment.Load(folder, number));
    ASSERT_TRUE(PostBillPaymentTransaction(m_profile, payment, "ann", error)) << error.c_str();
    ASSERT_TRUE(payment.Commit());
  }

  // Half a year of trade: the period of the statements starts and ends inside months, and
  // lines fall on both of its end days and just outside them.
  void Record() {
    // The 10,000.00 of capital comes before the period, which gives 1110 an opening balance. The
    // general ledger comparison depends on that.
    Journal("2024-01-03", "J1", "1110", "3000", 1000000);
    Invoice("INV1", "2024-01-10", 120000);
    // Pays only part of INV1: 200.00 stays open, and with INV2 receivables enter the period at
    // 533.33.
    Receipt("R1", "2024-01-25", 100000);
    Bill("B1", "2024-01-28", 40000);
    Invoice("INV2", "2024-02-14", 33333);
    Journal("2024-02-15", "J2", "1110", "4910", 5000);  // on the start date
    Journal("2024-02-20", "J3", "1110", "2200", 200000);
    BillPayment("P1", "2024-02-21", 40000);
    Journal("2024-03-05", "J4", "1500", "1110", 150000);
    Invoice("INV3", "2024-03-31", 77777);
    // Settles INV2 and INV3 together: 333.33 + 777.77 = 1,111.10.
    Receipt("R2", "2024-04-02", 111110);
    Bill("B2", "2024-04-15", 25050);
    Journal("2024-04-30", "J5", "6500", "1110", 70000);
    Invoice("INV4", "2024-05-20", 9999);  // on the end date
    // Leaves 50.50 of B2's 250.50 owing, so payables are not zero at the end date.
    BillPayment("P2", "2024-05-20", 20000);
    Journal("2024-05-21", "J6", "6500", "1110", 1000);  // the day after
    Invoice("INV5", "2024-06-01", 5000);
  }

  // Takes the first row with that label. A row too short for the column gives an empty text, which
  // Money reads as 0, while a missing row gives "(none)".
  static std::string Cell(const LReportTable& table, const char* label, int column = 1) {
    for (const auto& row : table.Rows())
      if (std::string(row->CellText(0)) == label) return row->CellCount() > column ? row->CellText(column) : "";
    return "(none)";
  }
  // A blank cell counts as 0. The trial balance check needs this, as it subtracts the credit cell
  // from the debit cell and either may be blank.
  int64_t Money(const std::string& text) { return text.empty() ? 0 : m_profile.ParseMoney(text.c_str()); }
  // The amount of the tool's CSV row named label after the section heading (the first row of
  // that label when section is null).
  static int64_t ToolAmount(const std::vector<std::vector<std::string>>& rows, const char* section, const char* label) {
    // Once the heading is met the flag stays set, so the first matching label after it wins, even
    // one in a later section. A missing row fails the test and returns INT64_MIN, which no real
    // figure equals.
    bool inSection = section == nullptr;
    for (const auto& row : rows) {
      if (row.empty()) continue;
      if (section && row[0] == section) inSection = true;
      if (inSection && row[0] == label) return row.size() > 1 && !row[1].empty() ? ParseLedgerAmount(row[1].c_str()) : 0;
    }
    ADD_FAILURE() << "no row " << label;
    return INT64_MIN;
  }

  static std::vector<std::string> Args(std::initializer_list<std::string> head, const std::vector<std::string>& tail) {
    std::vector<std::string> args(head);
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  }

  // Both end days are inside the period. The tools' -e date is exclusive, so the same period is
  // written there as 2024-02-15 to 2024-05-21, and J6 on the 21st stays out of both.
  LReportPeriod m_spring{At("2024-02-15", "00:00:00"), At("2024-05-20", "23:59:59")};
};

}  // namespace

TEST_F(StatementPeersTest, StatementsEqualTheToolsFigures) {
  LLedgerPeer peer;
  ASSERT_TRUE(peer.Export(m_business, PathOf("books.journal"), true));
  // One flag is handed to the Csv and Balance calls and checked once, after the last of them.
  bool ok = true;
  const std::vector<std::string> period = {"-b", "2024-02-15", "-e", "2024-05-21"};

  // The balance sheet at the end date.
  auto bs = peer.Csv(kLJournalTool, {"bse", "-e", "2024-05-21"}, &ok);
  LTime date = m_spring.end;
  const LBusinessRate* none = nullptr;
  LBalanceSheetReport sheet(&m_profile, date, none);
  ASSERT_TRUE(sheet.Regenerate(nullptr));
  // The tool's equity holds only the capital, without the income earned so far, so retained
  // earnings are what is left: 13,161.09 - 2,050.50 - 10,000.00 = 1,110.59.
  const int64_t assets = ToolAmount(bs, "Assets", "total"), liabilities = ToolAmount(bs, "Liabilities", "total");
  const int64_t equity = ToolAmount(bs, "Equity", "total");
  EXPECT_EQ(Money(Cell(sheet, "Total Assets:")), assets);
  EXPECT_EQ(Money(Cell(sheet, "Total Liabilities:")), liabilities);
  EXPECT_EQ(Money(Cell(sheet, "Net Assets")), assets - liabilities);
  EXPECT_EQ(Money(Cell(sheet, "Retained Earnings")), assets - liabilities - equity);
  EXPECT_EQ(Money(Cell(sheet, "Total Equity:")), assets - liabilities);
  // Retained earnings are the income of every year so far.
  auto allIncome = peer.Csv(kLJournalTool, {"is", "-e", "2024-05-21"}, &ok);
  EXPECT_EQ(Money(Cell(sheet, "Retained Earnings")), ToolAmount(allIncome, nullptr, "Net:"));

  // The income statement of the period.
  auto is = peer.Csv(kLJournalTool, Args({"is"}, period), &ok);
  LIncomeStatementReport income(&m_profile, m_spring, none);
  ASSERT_TRUE(income.Regenerate(nullptr));
  // The tool has one revenue section where ours has two: invoices of 877.76 and other income of
  // 50.00 from J2 make 927.76.
  EXPECT_EQ(Money(Cell(income, "Total Income:")) + Money(Cell(income, "Total Other Income:")),
            ToolAmount(is, "Revenues", "total"));
  // Here too two of our sections face one of the tool's: 250.50 from B2 and 700.00 of wages make
  // 950.50.
  EXPECT_EQ(Money(Cell(income, "Total Cost of Sales:")) + Money(Cell(income, "Total Expenses:")),
            ToolAmount(is, "Expenses", "total"));
  EXPECT_EQ(Money(Cell(income, "Net Profit")), ToolAmount(is, nullptr, "Net:"));
  // Keeps the comparison above from passing on two zeros; the period ends in a loss of 22.74.
  EXPECT_NE(ToolAmount(is, nullptr, "Net:"), 0);

  // The cash flow: its change is the cash accounts' movement, its ends their balances.
  auto cf = peer.Csv(kLJournalTool, Args({"cashflow"}, period), &ok);
  LCashFlowReport cash(&m_profile, m_spring, none);
  ASSERT_TRUE(cash.Regenerate(nullptr));
  EXPECT_EQ(Money(Cell(cash, "Net Cash change for the Period")), ToolAmount(cf, "Cash flows", "total"));
  // The exclusive end date leaves out J2, posted on the start date itself. Cash goes from
  // 11,000.00 by a change of 361.10 to 11,361.10.
  EXPECT_EQ(Money(Cell(cash, "Cash at beginning of the period")), peer.Balance({"^11[12]0$", "-e", "2024-02-15"}, &ok));
  EXPECT_EQ(Money(Cell(cash, "Cash at end of the Period")), peer.Balance({"^11[12]0$", "-e", "2024-05-21"}, &ok));

  // The trial balance, account by account: opening and closing balances and the movement.
  auto opening = peer.Csv(kLJournalTool, {"bal", "--flat", "-e", "2024-02-15"}, &ok);
  auto moved = peer.Csv(kLJournalTool, Args({"bal", "--flat"}, period), &ok);
  // With --historical the postings before the start date count too, so these are closing balances;
  // without it the same command gives the period's movement alone.
  auto closing = peer.Csv(kLJournalTool, Args({"bal", "--flat", "--historical"}, period), &ok);
  auto amountOf = [](const std::vector<std::vector<std::string>>& rows, const std::string& account) -> int64_t {
    for (const auto& row : rows)
      if (row.size() > 1 && row[0] == account) return ParseLedgerAmount(row[1].c_str());
    // An account the tool does not list counts as zero.
    return 0;
  };
  LTrialBalanceReport trial(&m_profile, m_spring, false);
  ASSERT_TRUE(trial.Regenerate(nullptr));
  int listed = 0;
  for (const auto& row : trial.Rows()) {
    std::string label = row->CellText(0);
    if (label.empty()) continue;
    std::string account = label.substr(0, label.find(' '));
    // The tool writes credit balances as negative, while our opening and closing columns show
    // liabilities, equity and income as positive. The movement needs no turning, since debit less
    // credit is already debit positive.
    const bool reversed = account[0] == '2' || account[0] == '3' || account[0] == '4';
    const int64_t sign = reversed ? -1 : 1;
    SCOPED_TRACE(account);
    EXPECT_EQ(Money(row->CellText(1)), sign * amountOf(opening, account));
    EXPECT_EQ(Money(row->CellText(2)) - Money(row->CellText(3)), amountOf(moved, account));
    EXPECT_EQ(Money(row->CellText(4)), sign * amountOf(closing, account));
    ++listed;
  }
  // The loop visits only accounts our report lists, so one missing from it would go unnoticed
  // without this count.
  EXPECT_EQ(listed, static_cast<int>(moved.size()) - 2);  // the heading and total rows of the tool
  const LReportRow& total = *trial.Rows().back();
  EXPECT_EQ(std::string(total.CellText(2)), total.CellText(3));
  EXPECT_EQ(ToolAmount(moved, nullptr, "total"), 0);

  // The general ledger's running balances are the tool's register totals.
  for (const char* account : {"1110", "1210", "2100"}) {
    SCOPED_TRACE(account);
    auto reg = peer.Csv(kLJournalTool, Args({"reg", account, "-H"}, period), &ok);
    LGeneralLedgerReport ledger(&m_profile, m_spring, account);
    ASSERT_TRUE(ledger.Regenerate(nullptr));
    std::vector<int64_t> ours, tools;
    // Skips the account heading and opening row in front and the closing and blank rows behind. An
    // account with a zero opening balance has no opening row and would lose its first line here,
    // so the accounts chosen must carry a balance into the period. Writing i + 2 avoids unsigned
    // wrap-around on a short report.
    for (size_t i = 2; i + 2 < ledger.ListedRowCount(); ++i) ours.push_back(Money(ledger.RowAt(i)->CellText(5)));
    for (const auto& row : reg) {
      // Column 6 is the running total; the header row is passed over.
      if (row.size() < 7 || row[0] == "txnidx") continue;
      int64_t running = ParseLedgerAmount(row[6].c_str());
      // Our running balance is printed without a sign, so the credit balances of 2100 are compared
      // by size only.
      tools.push_back(running < 0 ? -running : running);
    }
    EXPECT_EQ(ours, tools);
    EXPECT_FALSE(tools.empty());
  }
  EXPECT_TRUE(ok);

  // The second tool agrees on the balance sheet's totals.
  auto total1 = [&](const char* query) {
    std::string out;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a lambda that returns
    // a value.
    EXPECT_EQ(LTestRun({kSecondTool, "-f", peer.Path(), "bal", query, "-e", "2024-05-21", "-n", "--balance-format",
                        "%(quantity(display_total))\n"},
                       &out),
              0);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // The total is the last line printed; output of a single line has no newline left and is taken
    // whole.
    std::string last = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    return ParseLedgerAmount(last.c_str());
  };
  EXPECT_EQ(total1("^1"), assets);
  // Liabilities are credits, negative in this tool's output, hence the minus sign.
  EXPECT_EQ(-total1("^2"), liabilities);
}
