#pragma once
// What the financial statements share: the balance list of a period for one business or over a
// list of businesses at their rates, walked section by section under the header accounts, the
// account drill-down of their rows, and the message rows of figures that cannot be shown whole.
//
// Everything runs on the caller's thread over the caller's objects.

#include <cstdint>
#include <string>
#include <vector>

#include "business/ledger/account_balances.h"
#include "reports/report_support.h"

class LProfile;
struct LReportDrillDown;

struct LStatementAccount {
  std::string number;
  std::string description;
  int type = 0;
  int subClass = 0;
  int classification = 0;
  bool header = false;
  int64_t amount = 0;  // debit positive; already multiplied by the business's rate
};

// The balance list of a period: one entry per account (per number and description over a list of
// businesses), in account-number text order, and a walk over it in which every account is met
// once. A header account is met before the accounts that follow it, so a walk from a header
// consumes its own accounts (nested headers theirs first) before the outer walk reaches them.
class LStatementBalances {
 public:
  // Runs the balance engine for the business, or over the list when it is not null (the list is
  // the caller's and only read), from `from` (empty: from the beginning of the books, opening
  // balances included) to `to`, both stored dates and both days included. The books of each
  // business are held whole (the books lock, exclusively) while they are read, so the figures
  // are of one moment even while another process posts. Answers whether the figures are whole;
  // otherwise Problem() says why (also when the books were not granted in the lock's time-out)
  // and the accounts are empty.
  bool Load(const LProfile& profile, const LBusinessRate* businesses, const char* from, const char* to);
  // The same for a period of times (their stored dates).
  bool Load(const LProfile& profile, const LBusinessRate* businesses, LTime from, LTime to);

  const std::vector<LStatementAccount>& Accounts() const { return m_accounts; }
  // Why the figures are not whole ("" when they are).
  const std::string& Problem() const { return m_problem; }
  // What the figures leave out or could not read whole (accounts of an unknown type, businesses
  // or day files that could not be read, lines of accounts not in the chart, damaged lines), ""
  // when nothing: the caller shows it beside the figures.
  const std::string& Notice() const { return m_notice; }

  // Marks every account as not walked.
  void ResetWalk() { m_walked.assign(m_accounts.size(), false); }
  // Calls visit(account) for every account not walked yet, in list order, of the type (and of
  // the sub-class, when subClass is 0 or more) and under the parent header when one is given;
  // each is marked walked before its visit, so a visit that walks from a header never meets it
  // or its ancestors again.
  template <typename Visit>
  void Walk(const char* parent, int type, int subClass, Visit&& visit) {
    for (size_t i = 0; i < m_accounts.size(); ++i) {
      const LStatementAccount& account = m_accounts[i];
      if (m_walked[i] || !Matches(account, parent, type, subClass)) continue;
      m_walked[i] = true;
      visit(account);
    }
  }
  // True when some account that is not a header, of the type (and sub-class, when 0 or more),
  // under the header (any depth; every account of the type when header is empty) has a non-zero
  // amount; walked or not.
  bool HasNonZeroUnder(const char* header, int type, int subClass) const;
  // sign times the sum of the amounts of the accounts of the type and sub-class (under the
  // parent, when given), followed through nested headers, whose own amounts never count; the
  // accounts are walked and no row is added. Sums are held at the int64 limits.
  int64_t SumSection(const char* parent, int type, int subClass, int sign);
  // The amount of the first account with exactly that number; 0 when none.
  int64_t AmountOf(const char* number) const;

 private:
  static bool Matches(const LStatementAccount& account, const char* parent, int type, int subClass);

  std::vector<LStatementAccount> m_accounts;
  std::vector<bool> m_walked;
  std::string m_problem;
  std::string m_notice;
};

// Net income of a balance list: income plus other income less cost of sales, expenses and other
// expenses, each summed through nested headers. Walks the accounts of types 4 and 5.
int64_t LStatementNetIncome(LStatementBalances& balances);

// sign × amount, held at the int64 limits.
inline int64_t LSignedAmount(int sign, int64_t amount) {
  int64_t out = 0;
  if (sign < 0) {
    LSubtractMoney(out, amount);
  } else {
    out = amount;
  }
  return out;
}

// The two columns of the income statement and the cash flow statement: "Account" 32 left,
// stretching, and "Total" 15 right.
extern const LReportColumn kStatementColumns[];

// IncludeZeroBalances and UseParenthesesForNegative of the business's Options (both default off).
struct LStatementOptions {
  bool includeZero = false;
  bool parentheses = false;
};
LStatementOptions LReadStatementOptions(const LProfile& profile);

// "%s %s" of an account's number and description.
void LStatementAccountLabel(const LStatementAccount& account, LShortString& out);

// A statement that cannot show whole figures: one bold row with the reason, counted, so that the
// window shows the reason rather than the "no information" box.
void LAddStatementProblemRow(LReport& report, const std::string& problem);
// Puts what the figures leave out into the report's third summary line.
void LSetStatementNotice(LReport& report, const std::string& notice);

// The drill-down of a statement row: the first word of the first cell, when it is the key of an
// Accounts record of the business, asks for the journal view of that account from `from` (empty:
// from the first ledger day) to `to` (stored dates) and answers true; otherwise false.
bool LOpenStatementAccountRow(const LProfile& profile, const LStringList& cells, const char* from, const char* to,
                              LReportDrillDown* drillDown);
// The same over the period's first and last day.
bool LOpenStatementAccountRow(const LProfile& profile, const LStringList& cells, const LReportPeriod& period,
                              LReportDrillDown* drillDown);
