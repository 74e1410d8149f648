#pragma once
// Account balances: every account record of the table "Accounts" (key = account number) carries
// one balance per month with postings (Balance<year*12+month-1>), the first such month
// (BalanceFirst) and the total (TotalBalance = OpeningBalance plus every posting). Posting and
// removal move them; the balance engine assembles the balance of every account over any period
// from the whole months' fields and the ledger lines of the part-months at its ends, optionally
// over several businesses at currency rates.
//
// Amounts are signed 64-bit cents, debit positive. Each change of an account record is made under
// the record file's exclusive lock from read to write, so two processes posting at once never lose
// an update. The engine holds no lock between records; a request belongs to the caller's thread.

#include <cstdint>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/list.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LWaitHandler;

// The month index of a year and month (March 2024 is 24290).
inline int32_t LAccountMonthIndex(int year, int month) { return year * 12 + month - 1; }

// The sub-class of an account: its SubClass field when set, not negative and one its type has
// (0 or 1 for Type 4, 0 to 2 for Type 5, any for other types); otherwise for Type 4, 1
// when the number begins with "49", else 0; for Type 5, 0 for "61...", 2 for "69...", else 1;
// 0 for other types.
int GetAccountSubClass(const LDataRecord& account);

// Record-level changes, each applied under the record file's lock and committed. False when the
// record is unbound or the save failed.
[[nodiscard]] bool AddToAccountMonthBalance(LDataRecord& account, int year, int month, int64_t amount);

// Adds sign times each line's amount to its account's month balance (the month of the
// transaction's date) and total, one locked change per account. Lines whose account has no record
// change nothing. False when the date is invalid or a change could not be saved; the first such
// account is named in *failedAccount.
[[nodiscard]] bool ApplyLedgerTransactionToBalances(const char* dataFolder, const LLedgerTransaction& transaction,
                                                    int sign, LShortString* failedAccount);
// The same for many transactions: each account's record moves once (in the order the accounts
// first appear) by the sums of its months, as one locked change.
[[nodiscard]] bool ApplyLedgerTransactionsToBalances(const char* dataFolder,
                                                     const std::vector<const LLedgerTransaction*>& transactions,
                                                     int sign, LShortString* failedAccount);

struct LAccountBalanceEntry {
  LAccountBalanceEntry* next = nullptr;
  LShortString number;
  LShortString description;
  int32_t type = 0;
  int32_t subClass = 0;
  int32_t classification = 0;
  bool header = false;
  int64_t amount = 0;
};

// A currency rate exactly as typed: units / 10^decimals (1.15 is {115, 2}), never a binary
// fraction, so 1.15 times 1.00 is 1.15.
struct LCurrencyRate {
  int64_t units = 1;
  int32_t decimals = 0;
};
// Reads a rate typed with the decimal symbol (or '.'): digits with at most one decimal point,
// blanks around them allowed, at most 18 significant digits. False, rate unchanged, for an empty,
// negative or damaged text and for one with more digits than fit.
[[nodiscard]] bool LParseCurrencyRate(const char* text, const char* decimalSymbol, LCurrencyRate& rate);
// amount times rate, cut toward zero to whole minor units, worked in 128 bits. False, out
// unchanged, when the product does not fit in 64 bits.
[[nodiscard]] bool LApplyCurrencyRate(int64_t amount, const LCurrencyRate& rate, int64_t& out);

// One business of a consolidated request: its data folder and currency rate.
struct LBusinessRate {
  LBusinessRate* next = nullptr;
  LShortString dataFolder;
  LCurrencyRate rate;
};
void LFreeBusinessRateList(LBusinessRate*& list);

class LAccountBalanceRequest {
 public:
  explicit LAccountBalanceRequest(const LProfile& profile);
  // A request on the business in dataFolder (a folder the program resolved, not outside input).
  explicit LAccountBalanceRequest(const char* dataFolder);
  LAccountBalanceRequest(const LAccountBalanceRequest&) = delete;
  LAccountBalanceRequest& operator=(const LAccountBalanceRequest&) = delete;
  ~LAccountBalanceRequest() { LFreeBusinessRateList(m_businesses); }

  LShortString m_dataFolder;
  LShortString m_fromDate;       // empty: from the very beginning, opening balances included
  LShortString m_toDate;         // required
  LShortString m_accountFilter;  // empty: every account
  LList<LAccountBalanceEntry> m_result;
  LBusinessRate* m_businesses = nullptr;  // null: this business alone at rate 1.0

  // What the last run could not use, for the caller to report: a from or to date that is not a
  // valid date (the result is then empty), ledger lines that were malformed (still counted in
  // the result), lines whose account is not in the result (so not counted), day files that could
  // not be read, businesses of the list that could not be opened, and sums or products at a
  // rate beyond 64 bits (the figures are then not whole and must not be shown).
  bool m_invalidPeriod = false;
  bool m_overflowed = false;
  uint64_t m_malformedLines = 0;
  uint64_t m_unlistedLines = 0;
  uint64_t m_skippedFiles = 0;
  uint64_t m_skippedBusinesses = 0;
  // True when the last run saw nothing it could not use.
  bool IsComplete() const {
    return !m_invalidPeriod && !m_overflowed && m_malformedLines == 0 && m_unlistedLines == 0 && m_skippedFiles == 0 &&
           m_skippedBusinesses == 0;
  }
};

// The balance engine: fills request.m_result (emptied first) with every account's balance over
// the period. Returns true only when the wait handler's Idle cancelled it (the result is then
// partial and must be discarded). waitHandler may be null (never cancels).
bool CalculateAccountBalances(LWaitHandler* waitHandler, LAccountBalanceRequest& request);

// Adds amount to the entry with the same number and description; otherwise inserts a new entry
// after the last one whose number is not greater (byte-wise). A sum beyond 64 bits is held at the
// limit and sets *overflowed (when given).
void AddAccountBalanceEntry(LList<LAccountBalanceEntry>& result, const char* number, const char* description, int64_t amount,
                            int type, int subClass, int classification, bool header, bool* overflowed = nullptr);
// Adds amount to the first entry with the number; false (nothing changed) when there is none. A
// sum beyond 64 bits is held at the limit and sets *overflowed (when given).
bool AddLedgerAmountToListedAccount(const LList<LAccountBalanceEntry>& result, const char* number, int64_t amount,
                                    bool* overflowed = nullptr);
// The amount of the first entry with exactly that number; 0 when none.
int64_t GetListedAccountBalance(const LList<LAccountBalanceEntry>& result, const char* number);
// Adds to *total the amounts (times sign) of the result entries of a type (and, with bySubClass,
// of a sub-class; with a header number, under that header) and removes them from the list; a
// matching header entry contributes the sum of the entries under it instead of its own amount.
void SumAccountBalancesByType(LAccountBalanceRequest& request, const char* headerNumber, int64_t* total, int type,
                              int subClass, int sign, bool bySubClass);

// Income (Type 4, credit shown positive), expenses (Type 5) and profit over the local dates of
// two times. False when the period is invalid. This figure and the net assets below are kept for
// the process and taken again only once a change of the account records or of the ledger's day
// files is counted, in any process (LKeptTableFigure); inside a store step they are taken each
// time.
bool CalculateIncomeExpensesAndProfit(const char* dataFolder, LTime from, LTime to, int64_t* income,
                                      int64_t* expenses, int64_t* profit);

// Net assets at the end of the local date of now: the balances of the asset accounts (Type 1)
// plus those of the liability accounts (Type 2, credit negative), that is assets minus what is
// owed. False when the date is invalid or the figures overflowed.
bool CalculateNetAssets(const char* dataFolder, LTime now, int64_t* netAssets);

// Several of the figures above at once, from one pass over the account records (each query then
// reads the ledger's days its own period needs), kept as one figure. Each query's results equal
// those of its single function; ok is false where that function returns false.
struct LBooksFigureQuery {
  bool netAssets = false;  // net assets at to; otherwise income and expenses from from to to
  LTime from = 0, to = 0;
  bool ok = false;
  int64_t income = 0, expenses = 0, profit = 0;
  int64_t netAssetsTotal = 0;
};
// True when every query has its figures.
bool CalculateBooksFigures(const char* dataFolder, LBooksFigureQuery* queries, int count);

// The TotalBalance of the index-th cash account (Cash set, not Deleted) in table order, counted
// from 0, with its Description cut to 19 bytes; 0 and an empty description when there is none.
int64_t GetCashAccountBalance(const char* dataFolder, int index, LShortString& description);
// Restores a deleted account of that number (Deleted cleared), or creates the record with the
// given fields when there is none. False when the record could not be saved.
[[nodiscard]] bool CreateOrRestoreAccount(const char* dataFolder, const char* number, const char* description, int type,
                                          bool cash, int subClass, int classification);
// True when a default account kind from 1 to 9 has no account (kind 6, Sales Tax Paid, only
// while the Options setting TrackTaxPaid is on; when unset it is on unless the locale's country
// is US or HK).
bool AreDefaultAccountsMissing(const LProfile& profile);
