/*
 * Builds the rows of two reports on a reconciled cash account. The period report reads the
 * account's reconciled lines from the business's data folder, filters them by date and amount,
 * fetches each memo from the ledger, sorts by date and totals both money columns. The statement
 * report works from the reconciliation it was given and reads no ledger entries. In both, the
 * constructor sets the headings and Generate adds the rows, placing a signed amount under Deposits
 * or Payments.
 */
#include "reports/reconciliation_reports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/text_file_reader.h"
#include "reports/drill_down.h"

namespace {

// Rows fill these columns by position: index 3 is Deposits and 4 is Payments, here and in the
// statement's columns. The SetCellFormat calls below use those indexes, so moving a column means
// changing them too.
const LReportColumn kPeriodColumns[] = {{"Date", 10, 0, kReportAlignLeft, 0},
                                        {"Transaction", 14, 0, kReportAlignLeft, 0},
                                        {"Journal Memo", 20, 0, kReportAlignLeft, 1},
                                        {"Deposits", 15, 0, kReportAlignRight, 0},
                                        {"Payments", 15, 0, kReportAlignRight, 0},
                                        kReportColumnsEnd};
const LReportColumn kReconciliationStatementColumns[] = {{"Date", 14, 0, kReportAlignLeft, 0},
                                                         {"Transaction", 14, 0, kReportAlignCentre, 0},
                                                         {"Journal Memo", 20, 0, kReportAlignLeft, 1},
                                                         {"Deposits", 15, 0, kReportAlignRight, 0},
                                                         {"Payments", 15, 0, kReportAlignRight, 0},
                                                         kReportColumnsEnd};

// Returns a string of its own, so several amounts can be held at once while their c_str() pointers
// are passed to one AddRow call.
std::string Money(const LProfile& profile, int64_t amount, bool parentheses = false) {
  LShortString text;
  LFormatReportMoney(profile, amount, text, parentheses);
  return text.c_str();
}

}  // namespace

LReconciliationPeriodReport::LReconciliationPeriodReport(LProfile* profile, const LReportPeriod& period,
                                                         const char* account)
    : LReport(profile, kPeriodColumns, true, true), m_period(period), m_account(account) {
  Title = "Reconciliation Report";
  LSetReportPeriodSubtitle(*this, period);
  SubtitleLabel = "Account:";
  HeaderText = account;
}

void LReconciliationPeriodReport::Generate(LWindow*) {
  RowCount = 0;
  const LProfile& profile = *Business;
  LDataRecord options;
  LReadReportOptions(profile, options);
  // Unless the business's options ask for zero balances, lines with a zero amount are left out.
  const bool zeros = options.GetBool("IncludeZeroBalances", false);
  struct Entry {
    std::string date, reference, memo;
    int64_t deposit, payment;
  };
  std::vector<Entry> entries;
  std::vector<LReconciledLine> lines;
  // When the file can't be read the report goes on with no entries: blank rows, zero totals and a
  // zero balance.
  if (ReadReconciledLines(profile.DataFolder(), m_account, lines)) {
    for (const LReconciledLine& line : lines) {
      // The line is timed at midnight and both bounds are inclusive, so one on the last day stays
      // whether the period ends at midnight or later that day. A zero time drops the line.
      const LTime day = LReportDateTime(line.date, "00:00:00");
      if (day == 0 || day < m_period.start || day > m_period.end) continue;
      if (line.amount == 0 && !zeros) continue;
      std::string memo;
      LLedgerTransaction txn;
      // The memo comes from the transaction's lines on this account; if several match, the last
      // one wins. If the transaction isn't read, the entry still shows, with an empty memo.
      if (ReadLedgerTransaction(profile, txn, line.date, line.reference))
        for (const LLedgerLine* l = txn.m_lines.First(); l; l = l->next)
          if (l->account == m_account) memo = l->description.c_str();
      // The sign picks the column: -2500 is stored as deposit 0 and payment 2500. A zero amount
      // leaves both at 0, and so prints two blank cells.
      entries.push_back({line.date.c_str(), line.reference.c_str(), memo, line.amount > 0 ? line.amount : 0,
                         line.amount < 0 ? -line.amount : 0});
    }
  }
  // Dates compare as text, which is day order for "YYYY-MM-DD". The stable sort keeps lines of one
  // day in the order they were read.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
  int64_t deposits = 0, payments = 0;
  for (const Entry& e : entries) {
    deposits += e.deposit;
    payments += e.payment;
    const std::string in = e.deposit ? Money(profile, e.deposit) : "", out = e.payment ? Money(profile, e.payment) : "";
    AddRow(kReportRowData, 0, 0, false, {e.date.c_str(), e.reference.c_str(), e.memo.c_str(), in.c_str(), out.c_str()});
    ++RowCount;
  }
  // With no entries, three blank rows stand where the entries would be, above the totals.
  if (entries.empty())
    for (int i = 0; i < 3; ++i) AddRow(kReportRowData, 0, 0, false, {"", "", "", "", ""});
  AddRow(kReportRowData, 0, 0, false, {});
  const std::string in = Money(profile, deposits), out = Money(profile, payments);
  AddTotalRow({"Total", "", "", in.c_str(), out.c_str()});
  AddRow(kReportRowData, 0, 0, false, {});
  // The balance is the net of the entries listed, not a stored figure: deposits of 50000 less
  // payments of 62000 give -12000. It can be negative, hence the business's choice of parentheses,
  // which the two totals don't need.
  const std::string balance = Money(profile, deposits - payments, LReportUsesParentheses(profile));
  LReportRow* reconciled = AddRow(kReportRowTotal, 0, 0, false, {"", "", "Reconciled Balance", balance.c_str(), ""});
  reconciled->SetCellFormat(3, kReportCellDoubleLineUnder);
  // The report shows even without entries: its totals say so.
  if (RowCount == 0) RowCount = 1;
}

// Takes the reference from the first word of cell 1. Returns false for a row with fewer than two
// cells or a blank reference, such as the total rows; a row with a reference returns true even
// when drillDown is null.
bool LReconciliationPeriodReport::OpenRow(LWindow*, const LStringListTemplate<char>& cells, LReportDrillDown* drillDown) {
  if (cells.Count() < 2) return false;
  std::string reference = cells[1];
  // Drops leading blanks. A cell of blanks only has no first other character, so the whole text is
  // erased and the empty test below refuses it.
  reference.erase(0, reference.find_first_not_of(' ') == std::string::npos ? reference.size()
                                                                             : reference.find_first_not_of(' '));
  // Cuts at the next blank, or at 259 characters: "  INV12 x" gives "INV12". Without a blank, find
  // returns npos and the minimum is 259.
  reference = reference.substr(0, std::min<size_t>(reference.find(' '), 259));
  if (reference.empty()) return false;
  if (drillDown) drillDown->OpenReference(reference.c_str());
  return true;
}

LReconciliationStatementReport::LReconciliationStatementReport(LProfile* profile,
                                                               const LReconciliation& reconciliation)
    : LReport(profile, kReconciliationStatementColumns, true, true), m_reconciliation(reconciliation) {
  Title = "Reconciliation Report";
  LShortString description;
  GetAccountDescription(*profile, reconciliation.account, description);
  std::string subtitle = std::string("Account: ") + reconciliation.account.c_str() + " " + description.c_str();
  Subtitle = subtitle.c_str();
  SummaryLabel1 = "Last Reconciled Date:";
  SummaryValue1 = reconciliation.lastReconciledDate;
  SummaryLabel2 = "Bank Statement Date:";
  SummaryValue2 = reconciliation.statementDate;
}

// Prints the entries in the order the reconciliation holds them, with no date filter or sort.
void LReconciliationStatementReport::Generate(LWindow*) {
  RowCount = 0;
  const LProfile& profile = *Business;
  int64_t deposits = 0, payments = 0;
  for (const LReconciledEntry& entry : m_reconciliation.entries) {
    std::string in, out;
    // Zero counts as a deposit here and prints as a formatted zero, whereas the period report
    // leaves such cells blank.
    if (entry.amount >= 0) {
      in = Money(profile, entry.amount);
      deposits += entry.amount;
    } else {
      out = Money(profile, -entry.amount);
      // The amount is negative, so subtracting it raises the total: -2500 adds 2500 to payments.
      payments -= entry.amount;
    }
    AddRow(kReportRowData, 0, 0, false,
           {entry.date.c_str(), entry.reference.c_str(), entry.memo.c_str(), in.c_str(), out.c_str()});
    ++RowCount;
  }
  const std::string in = Money(profile, deposits), out = Money(profile, payments);
  LReportRow* total = AddRow(kReportRowData, 0, 0, false, {"", "", "Total:", in.c_str(), out.c_str()});
  total->SetCellFormat(3, kReportCellLineAbove);
  total->SetCellFormat(4, kReportCellLineAbove);
  AddRow(kReportRowData, 0, 0, false, {});
  AddRow(kReportRowData, 0, 0, false, {});
  AddRow(kReportRowData, 0, 0, false, {"Reconciliation", "", "", "", ""});
  const bool parentheses = LReportUsesParentheses(profile);
  // These three balances are printed as the reconciliation holds them; none is worked out again
  // from the entries above.
  const std::string fresh = Money(profile, m_reconciliation.newStatementBalance, parentheses);
  const std::string calculated = Money(profile, m_reconciliation.calculatedBalance, parentheses);
  const std::string off = Money(profile, m_reconciliation.outOfBalance, parentheses);
  AddRow(kReportRowData, 0, 0, false, {"", "", "New Statement Balance", fresh.c_str(), ""});
  AddRow(kReportRowData, 0, 0, false, {"", "", "Calculated Statement Balance", calculated.c_str(), ""});
  LReportRow* balance = AddRow(kReportRowData, 0, 0, false, {"", "", "Out of Balance:", off.c_str(), ""});
  balance->SetCellFormat(3, kReportCellDoubleLineUnder);
  if (RowCount == 0) RowCount = 1;
}
