// The balance list of the financial statements and its walk.
#include "reports/statement_balances.h"

#include <algorithm>
#include <memory>

#include "business/context/profile.h"
#include "business/ledger/books_lock.h"
#include "foundation/text/format.h"
#include "reports/drill_down.h"
#include "reports/report_accounts.h"

namespace {

// The range test counts on the account type constants running without a gap from asset to expense;
// a type added outside that span would be reported as unknown by Load.
bool IsKnownType(int type) { return type >= kAccountTypeAsset && type <= kAccountTypeExpense; }

void AppendListed(std::string& list, const char* item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

const LReportColumn kStatementColumns[] = {
    {"Account", 32, 0, kReportAlignLeft, 1},
    {"Total", 15, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

LStatementOptions LReadStatementOptions(const LProfile& profile) {
  LDataRecord options;
  LReadReportOptions(profile, options);
  return {options.GetBool("IncludeZeroBalances", false), options.GetBool("UseParenthesesForNegative", false)};
}

// A zero `from` leaves its text empty, which means from the beginning of the books with opening
// balances; `to` has no such open form and is always turned into a date.
bool LStatementBalances::Load(const LProfile& profile, const LBusinessRate* businesses, LTime from, LTime to) {
  LShortString fromText, toText;
  if (from) LFormatDate(from, fromText);
  LFormatDate(to, toText);
  return Load(profile, businesses, fromText.c_str(), toText.c_str());
}

bool LStatementBalances::Load(const LProfile& profile, const LBusinessRate* businesses, const char* from,
                              const char* to) {
  // Everything of an earlier Load goes first, so an object can be loaded again and a failed run
  // leaves no old accounts, problem or notice behind.
  m_accounts.clear();
  m_problem.clear();
  m_notice.clear();
  LAccountBalanceRequest request(profile);
  request.m_fromDate = from ? from : "";
  request.m_toDate = to ? to : "";
  // The request owns its list and frees it: it gets a copy of the caller's.
  LBusinessRate** tail = &request.m_businesses;
  // Appending through the tail pointer keeps the caller's order of businesses.
  for (const LBusinessRate* each = businesses; each; each = each->next) {
    *tail = new LBusinessRate{nullptr, each->dataFolder, each->rate};
    tail = &(*tail)->next;
  }
  // The books of every business are held whole while they are read, so a posting (or a
  // balance rebuild) of another process never lands between two accounts and every figure is of
  // one moment. Folders are locked in name order, so two readers of the same list never wait for
  // each other in turn.
  std::vector<std::string> folders;
  if (!businesses) folders.emplace_back(profile.DataFolder());
  for (const LBusinessRate* each = businesses; each; each = each->next) {
    LShortString resolved;
    // A folder that cannot be resolved is not locked, yet its business stays in the request handed
    // to the engine.
    if (LResolveBusinessFolder(each->dataFolder, resolved)) folders.emplace_back(resolved.c_str());
  }
  std::sort(folders.begin(), folders.end());
  // std::unique only drops equal neighbours, so it needs the sort above. A folder listed twice is
  // locked once, while the request still carries both entries with their rates.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<std::unique_ptr<LBooksLock>> locks;
  for (const std::string& folder : folders) {
    locks.push_back(std::make_unique<LBooksLock>());
    if (!locks.back()->Acquire(folder.c_str(), LBooksLock::kWholeBooks)) {
      m_problem = "The books are being changed by another task; please show the report again in a moment.";
      // The accounts are already empty here, so this brings the walk marks down to the same size;
      // Walk indexes both lists with one counter. The same holds for the failure return below.
      ResetWalk();
      return false;
    }
  }
  (void)CalculateAccountBalances(nullptr, request);  // no wait handler: never cancelled
  // From here on only the request's own result is used, so the books are given back before the
  // list is copied.
  locks.clear();
  // Either flag makes the whole run fail: the accounts stay empty rather than holding partial
  // sums. An invalid period is reported ahead of an overflow.
  if (request.m_invalidPeriod) {
    m_problem = "The report's dates are not valid dates.";
  } else if (request.m_overflowed) {
    m_problem = "The amounts are too large to add up; no figures are shown.";
  }
  if (!m_problem.empty()) {
    ResetWalk();
    return false;
  }
  std::string unknownTypes;
  for (const LAccountBalanceEntry* entry = request.m_result.First(); entry; entry = entry->next) {
    LStatementAccount account;
    account.number = entry->number.c_str();
    account.description = entry->description.c_str();
    account.type = entry->type;
    account.subClass = entry->subClass;
    account.classification = entry->classification;
    account.header = entry->header;
    account.amount = entry->amount;
    // Only an account that would change a figure is named: a header's own amount never counts, and
    // a zero leaves nothing out. The account still enters the list, where AmountOf finds it, but a
    // walk for a known type passes it by.
    if (!IsKnownType(account.type) && !account.header && account.amount != 0)
      AppendListed(unknownTypes, account.number.c_str());
    m_accounts.push_back(std::move(account));
  }
  if (!unknownTypes.empty()) m_notice = "Accounts of no known type, left out: " + unknownTypes;
  const struct {
    uint64_t count;
    const char* what;
  } unread[] = {{request.m_skippedBusinesses, "businesses that could not be read"},
                {request.m_unlistedLines, "ledger lines of accounts not in the chart"},
                {request.m_skippedFiles, "day files that could not be read"},
                {request.m_malformedLines, "damaged ledger lines, counted as far as they could be read"}};
  // These counts do not fail the load. They join the notice after the unknown accounts, separated
  // by commas, and a count of zero is not mentioned.
  for (const auto& each : unread) {
    if (!each.count) continue;
    LShortString count;
    LFormatReportCount(static_cast<int64_t>(each.count), count);
    AppendListed(m_notice, (std::string(each.what) + ": " + count.c_str()).c_str());
  }
  // This must follow the last push_back, since the marks are sized from the finished account list.
  ResetWalk();
  return true;
}

// A negative sub-class accepts every sub-class, and a null or empty parent accepts accounts at any
// place in the chart.
bool LStatementBalances::Matches(const LStatementAccount& account, const char* parent, int type, int subClass) {
  if (account.type != type) return false;
  if (subClass >= 0 && account.subClass != subClass) return false;
  return !parent || !*parent || IsUnderHeaderAccount(parent, account.number.c_str());
}

bool LStatementBalances::HasNonZeroUnder(const char* header, int type, int subClass) const {
  for (const LStatementAccount& account : m_accounts) {
    if (!account.header && account.amount != 0 && Matches(account, header, type, subClass)) return true;
  }
  return false;
}

// The sign is applied once, at the accounts that are not headers; a nested header's sum comes back
// already signed and is added as it is. With sign -1, accounts of -300 and -200 under a header
// give 500 inside, and the outer sum adds that 500. Accounts walked earlier are passed over, so a
// second call for the same section gives 0 until ResetWalk.
int64_t LStatementBalances::SumSection(const char* parent, int type, int subClass, int sign) {
  int64_t total = 0;
  Walk(parent, type, subClass, [&](const LStatementAccount& account) {
    LAddMoney(total, account.header ? SumSection(account.number.c_str(), type, subClass, sign)
                                    : LSignedAmount(sign, account.amount));
  });
  return total;
}

// The amount is debit positive and unsigned by any section rule. Over several businesses one
// number can stand in the list with different descriptions, and then only the first entry answers.
int64_t LStatementBalances::AmountOf(const char* number) const {
  for (const LStatementAccount& account : m_accounts) {
    if (account.number == number) return account.amount;
  }
  return 0;
}

// Income is held as a negative amount, so sign -1 makes it positive before expenses are taken off:
// income of -1000 and expenses of 600 give 400. Accounts already walked add nothing, so a caller
// that has walked these sections needs ResetWalk first.
int64_t LStatementNetIncome(LStatementBalances& balances) {
  int64_t net = balances.SumSection(nullptr, kAccountTypeIncome, 0, -1);
  LAddMoney(net, balances.SumSection(nullptr, kAccountTypeIncome, 1, -1));
  for (int subClass = 0; subClass <= 2; ++subClass)
    LSubtractMoney(net, balances.SumSection(nullptr, kAccountTypeExpense, subClass, 1));
  return net;
}

// The number must stay the first word: LOpenStatementAccountRow reads it back from the cell to
// find the account.
void LStatementAccountLabel(const LStatementAccount& account, LShortString& out) {
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%s %s", account.number.c_str(), account.description.c_str());
}

void LAddStatementProblemRow(LReport& report, const std::string& problem) {
  report.AddRow(kReportRowTotal, 0, 0, false, {problem.c_str(), ""});
  report.RowCount = 1;
}

// Both fields are set for an empty notice too, so the note of an earlier run does not remain on a
// report generated again.
void LSetStatementNotice(LReport& report, const std::string& notice) {
  report.SummaryLabel3 = notice.empty() ? "" : "Note:";
  report.SummaryValue3 = notice.c_str();
}

bool LOpenStatementAccountRow(const LProfile& profile, const LStringList& cells, const char* from, const char* to,
                              LReportDrillDown* drillDown) {
  if (cells.Count() < 1) return false;
  // The window hands the cell as it shows it, after the blanks of its indent.
  const char* text = cells[0];
  while (*text && static_cast<unsigned char>(*text) <= 32) ++text;
  LShortString word;
  LSplitFirstWord(text, word);
  // A spacer row, or a total row whose first cell is blank, ends here.
  if (word.IsEmpty()) return false;
  LShortString folder;
  LDataRecord record;
  // The word counts as an account only if its record can be read, which keeps headings and
  // captions from opening a journal view.
  if (!LReportTableFolder(profile, "Accounts", folder) || !LReadReportRecord(folder.c_str(), word.c_str(), record))
    return false;
  // Without a drill-down object the answer is still true: the row does name an account.
  if (drillDown) drillDown->OpenAccount(word.c_str(), from, to);
  return true;
}

bool LOpenStatementAccountRow(const LProfile& profile, const LStringList& cells, const LReportPeriod& period,
                              LReportDrillDown* drillDown) {
  LShortString from, to;
  LFormatReportPeriodDates(period, from, to);
  return LOpenStatementAccountRow(profile, cells, from.c_str(), to.c_str(), drillDown);
}
