// The account enquiry report and the opening balance of an account.
#include "reports/account_enquiry.h"

#include <algorithm>
#include <ctime>

#include "business/context/profile.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/text/format.h"
#include "reports/drill_down.h"
#include "reports/report_accounts.h"

namespace {

// Builds the rows of one account's ledger listing and works out the balance an account had before
// a given time. Generate looks up the account, fills the summary and hands over to AddAccountRows,
// which writes a heading, the opening balance and the ledger lines, then calls itself for accounts
// under a header. One running total and one listed vector pass by reference through that
// recursion, so the closing total covers the whole tree and no account repeats. Both ledger reads
// collect results per part and combine them afterwards.
const LReportColumn kEnquiryColumns[] = {
    {"Date", 16, 0, kReportAlignLeft, 0},
    {"Reference", 11, 0, kReportAlignLeft, 1},
    {"Description", 11, 0, kReportAlignLeft, 1},
    {"Amount", 15, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

// One ledger line of the account, kept for sorting by day.
struct EnquiryLine {
  std::string day;  // the day file's date, for the order
  std::string date;
  std::string reference;
  std::string description;
  int64_t amount;
};

// Splits the time in the local time zone. On failure the outputs keep their old values.
bool LocalYearMonth(LTime time, int* year, int* month) {
  time_t value = static_cast<time_t>(time);
  struct tm parts;
  if (!localtime_r(&value, &parts)) return false;
  *year = parts.tm_year + 1900;
  *month = parts.tm_mon + 1;
  return true;
}

// The day file's name without ".csv".
std::string DayOf(const char* fileName) {
  std::string day = fileName;
  // The suffix is cut only when something precedes it: "x.csv" becomes "x", while ".csv" alone
  // stays whole.
  if (day.size() > 4 && day.compare(day.size() - 4, 4, ".csv") == 0) day.resize(day.size() - 4);
  return day;
}

}  // namespace

int64_t GetAccountOpeningBalance(const LReportAccount& account, const LProfile& profile, LTime start) {
  int64_t balance = account.openingBalance;
  int year = 0, month = 0;
  // When the start can't be split into year and month, only the account's stored opening balance
  // counts.
  if (LocalYearMonth(start, &year, &month)) {
    // Months form one running count so that they compare across years: March 2024 is 2024 * 12 + 3
    // - 1 = 24290, and February's 24289 is the last month added whole. The indexes in
    // monthBalances have to follow the same numbering.
    int32_t startMonth = year * 12 + month - 1;
    for (const auto& [index, amount] : account.monthBalances) {
      if (index < startMonth) LAddMoney(balance, amount);
    }
    // The part of start's month before start, from the day files.
    // Compared as stored dates: a start at midnight of the 2nd still reads the 1st.
    LTime first = 0;
    LShortString from, to;
    LMakeTime(&first, year, month, 1, 12, 0, 0);
    LFormatDate(first, from);
    LFormatReportDayBefore(start, to);
    // For a start on the 1st, the day before lies in the previous month, so from is later than to
    // and no ledger is read. The comparison relies on stored dates sorting as text in calendar
    // order.
    if (strcmp(from.c_str(), to.c_str()) <= 0) {
      std::vector<int64_t> sums;
      LReadLedgerInParts(profile.DataFolder(), from.c_str(), to.c_str(), LLedgerLineParts::kDateAccountAmount, sums,
                         [&account](int64_t& sum, LLedgerReader& reader) {
                           for (bool more = reader.IsCurrent(); more; more = reader.Next())
                             if (reader.Line().account == account.number.c_str()) LAddMoney(sum, reader.Line().amount);
                         });
      for (const int64_t sum : sums) LAddMoney(balance, sum);
    }
  }
  // Month balances and ledger lines were added in their stored sign, so the reversal comes once,
  // on the finished sum: -500 becomes 500.
  if (LReadsReversed(account.type)) {
    int64_t reversed = 0;
    LSubtractMoney(reversed, balance);
    balance = reversed;
  }
  return balance;
}

// Period and account are kept as references, so generating again uses whatever values the caller's
// variables hold by then.
LAccountEnquiryReport::LAccountEnquiryReport(LProfile* profile, const LReportPeriod& period, const LShortString& account)
    : LReport(profile, kEnquiryColumns, true, true), m_period(period), m_account(account) {
  Title = "Account Enquiry";
}

void LAccountEnquiryReport::Generate(LWindow*) {
  RowCount = 0;
  // Without an account number the report stays empty, with RowCount 0 and not even a total row.
  if (m_account.IsEmpty()) return;
  LProfile& profile = *Business;
  LReportAccounts accounts(profile);
  const LReportAccount* account = accounts.Find(m_account.c_str());
  SummaryLabel1 = "Transactions on Account:";
  LFormatToBuffer(SummaryValue1.Buffer(), LShortString::kSize, "%s %s", m_account.c_str(),
                  account ? account->description.c_str() : "");
  SummaryLabel2 = "From:";
  LFormatReportDate(profile, m_period.start, SummaryValue2);
  SummaryLabel3 = "To:";
  LFormatReportDate(profile, m_period.end, SummaryValue3);

  bool parentheses = LReportUsesParentheses(profile);
  int64_t runningTotal = 0;
  std::vector<bool> listed(accounts.All().size(), false);
  RowCount = AddAccountRows(accounts, account, m_account.c_str(), runningTotal, parentheses, listed);
  LShortString total;
  LFormatReportMoney(profile, runningTotal, total, parentheses);
  AddTotalRow({"", "Total", "", total.c_str()});
}

// Adds the rows of one account and, for a header, of those under it, and returns their count for
// RowCount. A null account (number not found) still gets its heading and a zero opening balance,
// but no ledger lines.
int LAccountEnquiryReport::AddAccountRows(const LReportAccounts& accounts, const LReportAccount* account,
                                          const char* number, int64_t& runningTotal, bool parentheses,
                                          std::vector<bool>& listed) {
  LProfile& profile = *Business;
  // The index is the distance from the start of All(), so account must point into that very
  // vector. Marking comes before the recursion below, which skips marked accounts.
  if (account) listed[static_cast<size_t>(account - accounts.All().data())] = true;
  int64_t opening = account ? GetAccountOpeningBalance(*account, profile, m_period.start) : 0;
  LAddMoney(runningTotal, opening);
  LShortString amount;
  AddRow(kReportRowData, 0, 0, false,
         {"", number, account ? account->description.c_str() : "", account && account->header ? "Header" : ""});
  LFormatReportMoney(profile, opening, amount, parentheses);
  AddRow(kReportRowData, 0, 0, false, {"", "Opening Balance", "", amount.c_str()});
  // Heading and opening balance count as one together, so an account with three ledger lines
  // returns 4.
  int count = 1;

  if (account && !account->deleted) {
    LShortString from, to;
    LFormatReportPeriodDates(m_period, from, to);
    // The day files read in parts at once, their lines joined in the parts' order.
    std::vector<std::vector<EnquiryLine>> parts;
    LReadLedgerInParts(profile.DataFolder(), from.c_str(), to.c_str(), LLedgerLineParts::kWhole, parts,
                       [account, number](std::vector<EnquiryLine>& found, LLedgerReader& reader) {
                         // The reader arrives already placed on a line if there is one; calling
                         // Next first would skip it.
                         for (bool more = reader.IsCurrent(); more; more = reader.Next()) {
                           const LLedgerLine& line = reader.Line();
                           if (!(line.account == number)) continue;
                           int64_t signedAmount = line.amount;
                           // Each line is reversed like the opening balance, so the two add up: an
                           // opening 500 and a stored -200 on a reversed account give 700.
                           if (LReadsReversed(account->type)) {
                             signedAmount = 0;
                             LSubtractMoney(signedAmount, line.amount);
                           }
                           found.push_back(EnquiryLine{DayOf(reader.FileName()), line.date.c_str(),
                                                       line.reference.c_str(), line.description.c_str(),
                                                       signedAmount});
                         }
                       });
    std::vector<EnquiryLine> lines;
    for (std::vector<EnquiryLine>& found : parts)
      lines.insert(lines.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    // Sorting goes by the day file's name, and being stable it keeps lines of the same day in the
    // order they were read.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const EnquiryLine& a, const EnquiryLine& b) { return a.day < b.day; });
    std::string lastDate;
    LShortString printed;
    for (const EnquiryLine& line : lines) {
      // The date is formatted again only when it changes. The empty check covers a first line
      // whose own date is empty and so equals the initial lastDate.
      if (line.date != lastDate || printed.IsEmpty()) {
        LFormatReportDateText(profile, line.date.c_str(), printed);
        lastDate = line.date;
      }
      LAddMoney(runningTotal, line.amount);
      LFormatReportMoney(profile, line.amount, amount, parentheses);
      AddRow(kReportRowData, 0, 0, false, {printed.c_str(), line.reference.c_str(), line.description.c_str(), amount.c_str()});
      ++count;
    }
  }

  if (account && account->header) {
    const std::vector<LReportAccount>& all = accounts.All();
    for (size_t i = 0; i < all.size(); ++i) {
      // listed is tested afresh on each pass because the recursive calls mark accounts too. A
      // nested header must precede its accounts in All() to claim them: if 1110 came before 1100,
      // it would be listed directly under 1000.
      if (listed[i] || all[i].deleted || !IsUnderHeaderAccount(number, all[i].number.c_str())) continue;
      count += AddAccountRows(accounts, &all[i], all[i].number.c_str(), runningTotal, parentheses, listed);
    }
  }
  return count;
}

bool LAccountEnquiryReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  if (cells.Count() < 2) return false;
  // Without a drillDown nothing is opened, but the answer is still true.
  if (drillDown) drillDown->OpenReference(cells[1]);
  return true;
}
