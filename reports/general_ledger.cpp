// The general ledger report.
#include "reports/general_ledger.h"

#include <algorithm>
#include <unordered_map>

#include "business/context/profile.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/text/format.h"
#include "reports/report_accounts.h"

namespace {

// Builds the general ledger rows in three stages. Generate first gathers the period's ledger lines
// by account from parts read at once, then joins the parts into m_accounts and m_text, and last
// adds opening balances and prints each account with a running balance. Entries hold offsets into
// m_text rather than strings, so the text store must stay unchanged from the join until the rows
// are written. Amounts stay debit positive until printing, where the account's type decides the
// direction of the balance.
const LReportColumn kGeneralLedgerColumns[] = {
    {"Date", 12, 0, kReportAlignLeft, 0},        {"Reference", 14, 0, kReportAlignLeft, 0},
    {"Description", 20, 0, kReportAlignLeft, 1}, {"DR", 10, 0, kReportAlignRight, 0},
    {"CR", 10, 0, kReportAlignRight, 0},         {"Balance", 14, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

// YYYYMMDD of a day file name "YYYY-MM-DD.csv"; 0 when it has another form.
int32_t DayOfFile(const char* name) {
  // "2024-03-05.csv" gives 2024 * 10000 + 3 * 100 + 5 = 20240305, so comparing two results as
  // numbers compares their dates.
  int year = 0, month = 0, day = 0;
  if (sscanf(name, "%4d-%2d-%2d", &year, &month, &day) != 3) return 0;
  return year * 10000 + month * 100 + day;
}

// Takes the number apart again: 20240305 / 10000 is 2024, 202403 % 100 is 3 and 20240305 % 100 is
// 5, giving "2024-03-05".
void DayText(int32_t day, LShortString& out) {
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%.4d-%.2d-%.2d", day / 10000, day / 100 % 100, day % 100);
}

// Caps a length at 65535, the most an Entry's 16-bit length can hold. The caller must append
// exactly this many bytes, or the offsets of later entries would no longer match the text.
uint16_t Kept(size_t length) { return static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX)); }

// A negative amount is subtracted from zero through LSubtractMoney, because a plain minus
// overflows for the smallest int64_t. -250 gives 250.
void Absolute(int64_t amount, int64_t& out) {
  out = 0;
  if (amount < 0) {
    LSubtractMoney(out, amount);
  } else {
    out = amount;
  }
}

}  // namespace

// A null account becomes the empty string, which stands for every account. The period is held by
// reference and must outlive the report.
LGeneralLedgerReport::LGeneralLedgerReport(LProfile* profile, const LReportPeriod& period, const char* account)
    : LReport(profile, kGeneralLedgerColumns, true, false), m_period(period), m_account(account ? account : "") {
  Title = m_account.IsEmpty() ? "General Ledger Summary Report" : "General Ledger Account Report";
}

// Starts from empty lists on each call, since the report can be generated again on the same
// object.
void LGeneralLedgerReport::Generate(LWindow*) {
  RowCount = 0;
  m_accounts.clear();
  m_text.clear();
  LProfile& profile = *Business;
  LSetReportPeriodSubtitle(*this, m_period);
  LShortString from, to;
  LFormatReportPeriodDates(m_period, from, to);

  // The lines of the period, by account; an index by number keeps each look-up short. The day
  // files are read in parts at once, each gathering its own accounts and texts, which are then
  // joined in the parts' order: the order one reader would have met them in.
  struct Part {
    std::vector<AccountEntries> accounts;
    std::unordered_map<std::string, size_t> indexOf;
    std::string text;
    uint64_t unread = 0;
  };
  std::vector<Part> parts;
  // The parts are read at the same time, so this function may write only to its own part; of the
  // report it just reads the account number.
  LReadLedgerInParts(profile.DataFolder(), from.c_str(), to.c_str(), LLedgerLineParts::kWhole, parts,
                     [this](Part& part, LLedgerReader& reader) {
                       for (bool more = reader.IsCurrent(); more; more = reader.Next()) {
                         const LLedgerLine& line = reader.Line();
                         if (!m_account.IsEmpty() && !(line.account == m_account)) continue;
                         // The position offered is the list's size before the push, which is the
                         // index the new element will get. For an account already met, try_emplace
                         // changes nothing and gives back the earlier index.
                         auto [at, added] = part.indexOf.try_emplace(line.account.c_str(), part.accounts.size());
                         if (added) part.accounts.push_back(AccountEntries{line.account.c_str(), {}, 0, false});
                         // The offset is taken before the texts are appended. With 100 bytes
                         // stored and a reference of 4, the entry holds 100 and its description
                         // begins at 104.
                         Entry entry{DayOfFile(reader.FileName()), Kept(line.reference.Length()),
                                     Kept(line.description.Length()), static_cast<uint64_t>(part.text.size()),
                                     line.amount};
                         part.text.append(line.reference.c_str(), entry.referenceLength);
                         part.text.append(line.description.c_str(), entry.descriptionLength);
                         part.accounts[at->second].entries.push_back(entry);
                       }
                       part.unread = reader.MalformedLineCount() + reader.SkippedFileCount();
                     });
  std::unordered_map<std::string, size_t> indexOf;
  uint64_t unread = 0;
  for (Part& part : parts) {
    // Must be read before the part's text is appended. If m_text holds 500 bytes, an entry at
    // offset 20 of this part moves to 520.
    const uint64_t base = m_text.size();
    m_text += part.text;
    for (AccountEntries& account : part.accounts) {
      auto [at, added] = indexOf.try_emplace(account.number, m_accounts.size());
      if (added) m_accounts.push_back(AccountEntries{account.number, {}, 0, false});
      std::vector<Entry>& entries = m_accounts[at->second].entries;
      for (Entry& entry : account.entries) {
        entry.text += base;
        entries.push_back(entry);
      }
    }
    unread += part.unread;
  }

  LDataRecord options;
  LReadReportOptions(profile, options);
  const bool includeZero = options.GetBool("IncludeZeroBalances", false);

  // Opening balances, debit positive, of every account (deleted ones too) from the balance engine
  // up to the day before the period.
  LReportAccounts accounts(profile);
  LAccountBalanceRequest request(profile);
  // The engine stops at the day before the period, so no line of the period is counted both in the
  // opening balance and as an entry.
  LFormatReportDayBefore(m_period.start, request.m_toDate);
  request.m_accountFilter = m_account;
  (void)CalculateAccountBalances(nullptr, request);
  unread += request.m_malformedLines + request.m_skippedFiles;
  for (const LReportAccount& account : accounts.All()) {
    if (!m_account.IsEmpty() && account.number != m_account.c_str()) continue;
    const int64_t opening = GetListedAccountBalance(request.m_result, account.number.c_str());
    // An account with lines but a zero opening keeps its place and merely prints no opening row.
    // One with neither lines nor an opening stays out unless the option asks for it.
    if (opening == 0 && !includeZero) continue;
    auto [at, added] = indexOf.try_emplace(account.number, m_accounts.size());
    if (added) m_accounts.push_back(AccountEntries{account.number, {}, 0, false});
    m_accounts[at->second].opening = opening;
    m_accounts[at->second].hasOpening = true;
  }
  // Numbers are compared as text, so "1000" comes before "200". The sort moves the accounts, so
  // the positions in indexOf are not valid after it.
  std::sort(m_accounts.begin(), m_accounts.end(),
            [](const AccountEntries& a, const AccountEntries& b) { return a.number < b.number; });

  LShortString printed, opening, debit, credit, balance, closing;
  LFormatReportDate(profile, m_period.end, closing);
  LFormatReportDate(profile, m_period.start, opening);
  // Remembers the day last formatted, across accounts as well, so that the date text is made again
  // only when the day changes.
  int32_t printedDay = -1;
  for (AccountEntries& each : m_accounts) {
    // The stable sort keeps lines of the same day in the order they were read.
    std::stable_sort(each.entries.begin(), each.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.day < b.day; });
    // Null when ledger lines name an account that the list does not hold; it then prints without a
    // description and counts as debit normal.
    const LReportAccount* account = accounts.Find(each.number.c_str());
    const bool creditNormal = account && LReadsReversed(account->type);
    AddRow(kReportRowBase, 0, 0, false, {"", each.number.c_str(), account ? account->description.c_str() : ""});
    int64_t running = 0;
    auto addLine = [&](const char* date, const char* reference, const char* description, int64_t amount) {
      // The running balance grows on the account's normal side. A credit of 500 has amount -500,
      // and on a credit normal account it raises the balance by 500.
      if (creditNormal) {
        LSubtractMoney(running, amount);
      } else {
        LAddMoney(running, amount);
      }
      int64_t shown = 0, absRunning = 0;
      Absolute(amount, shown);
      Absolute(running, absRunning);
      // A zero amount has no side of its own and goes to the column of the account's normal side.
      const bool onDebit = amount > 0 || (amount == 0 && !creditNormal);
      profile.FormatMoney(shown, onDebit ? debit : credit, "", false);
      (onDebit ? credit : debit).Clear();
      profile.FormatMoney(absRunning, balance, "", false);
      AddRow(kReportRowTotal, 0, 0, false, {date, reference, description, debit.c_str(), credit.c_str(), balance.c_str()});
      // Counts opening and ledger lines, not headings, closing rows or blank rows.
      ++RowCount;
    };
    // Goes through addLine so that the opening balance also starts the running balance.
    if (each.hasOpening) addLine(opening.c_str(), "", "Opening Balance", each.opening);
    for (const Entry& entry : each.entries) {
      if (entry.day != printedDay) {
        LShortString stored;
        DayText(entry.day, stored);
        LFormatReportDateText(profile, stored.c_str(), printed);
        printedDay = entry.day;
      }
      const std::string reference = m_text.substr(entry.text, entry.referenceLength);
      const std::string description = m_text.substr(entry.text + entry.referenceLength, entry.descriptionLength);
      addLine(printed.c_str(), reference.c_str(), description.c_str(), entry.amount);
    }
    int64_t absRunning = 0;
    Absolute(running, absRunning);
    profile.FormatMoney(absRunning, balance, "", false);
    // A positive balance is on the normal side and a negative one on the other. For a credit
    // normal account 300 gives " CR" and -300 gives " DR"; for a debit normal one it is the
    // reverse.
    const char* side = (running < 0) != creditNormal ? " CR" : " DR";
    LShortString closingBalance;
    LFormatToBuffer(closingBalance.Buffer(), LShortString::kSize, "%s%s", balance.c_str(), side);
    AddRow(kReportRowTotal, 0, 0, false, {closing.c_str(), "", "Closing Balance", "", "", closingBalance.c_str()});
    AddRow(kReportRowTotal, 0, 0, false, {""});
  }
  if (unread) {
    LShortString count;
    LFormatReportCount(static_cast<int64_t>(unread), count);
    SummaryLabel3 = "Note:";
    LFormatToBuffer(SummaryValue3.Buffer(), LShortString::kSize,
                    "%s ledger lines or day files could not be read; the figures leave them out.", count.c_str());
  } else {
    // Clears the note that an earlier Generate may have left.
    SummaryLabel3.Clear();
    SummaryValue3.Clear();
  }
}

// The report lives on this stack frame, so Show has to be finished with it when it returns.
bool ShowGeneralLedgerReport(LWindow* parent, LProfile* profile, const LReportPeriod& period, const char* account) {
  LGeneralLedgerReport report(profile, period, account);
  return report.Show(parent);
}
