// The chart of accounts, in this order: the standard and sample tables, names and balances,
// opening balances, creating / importing / deleting / restoring accounts, and the checked saves of
// the account dialogs.
#include "business/ledger/chart_of_accounts.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_jobs.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "business/tax/country_tax_defaults.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Row order matters: LStandardAccountDescription returns the first row whose number and country
// rule both fit, and CreateStandardAccounts adds the rows in this order.
constexpr LStandardAccount kStandard[] = {
#include "business/ledger/standard_accounts.inc"
};

// Number 1542 appears twice with opposite rules over the same country list, so a given country
// matches exactly one of the two rows and gets one name for that account. The macro holding the
// list is undefined only after this table, because both rows use it.
constexpr LStandardAccount kSamples[] = {
    {"1542", "Checking Account #1", 1, false, true, 0, false, 0, kCountryNot, QM_L1},
    {"1542", "Cheque Account #1", 1, false, true, 0, false, 0, kCountryOnly, QM_L1},
    {"2390", "Credit Card #1", 2, false, true, 0, false, 0, kCountryAny, ""},
    {"3998", "Issued Capital #1", 3, false, false, 3, false, 0, kCountryAny, ""},
    {"4911", "General Sales #1", 4, false, false, 0, false, 0, kCountryAny, ""},
    {"6921", "General Products Purchased #1", 5, false, false, 0, true, 0, kCountryAny, ""},
};
#undef QM_L1

// Walks a comma-separated list of two-letter codes without copying it, ignoring case. With the
// list "CA,GB" and the country "gb", the first entry fails, p moves past the comma and "GB"
// matches. A null country, or one that is not two characters long, counts as not listed.
bool CountryListed(const char* list, const char* country) {
  if (!country || strlen(country) != 2) return false;
  for (const char* p = list; *p;) {
    const char* comma = strchr(p, ',');
    const size_t length = comma ? static_cast<size_t>(comma - p) : strlen(p);
    // Blanks are not trimmed, so an entry written " GB" has length 3 and cannot match. The length
    // test also keeps a longer entry from matching on its first two letters.
    if (length == 2 && strncasecmp(p, country, 2) == 0) return true;
    if (!comma) break;
    p = comma + 1;
  }
  return false;
}

// Puts the path of the accounts table in out. Nothing is opened for a closed profile, so callers
// can use this one result as their check that a business is open.
bool AccountsTable(const LProfile& profile, LShortString& out) {
  return profile.IsOpen() && LOpenTable(out, profile.DataFolder(), kAccountsTable, "ID");
}

// Adds delta to the opening and total balance of one account under its lock.
class LOpeningDelta : public LRecordChange {
 public:
  // Both pointers are borrowed, not copied, so the strings must outlive the locked change this
  // object is passed to.
  LOpeningDelta(const char* folder, const char* key, int64_t delta) : m_folder(folder), m_key(key), m_delta(delta) {}
  bool Apply(LDataRecord& record) override {
    // An account that was removed before the lock was taken makes the change fail instead of being
    // written again with nothing but balances.
    if (!LRecordExists(m_folder, m_key)) return false;
    // Both sums are worked out before either field is set, so an overflow in one leaves the record
    // untouched. With opening 100, total 250 and a delta of -30, the fields become 70 and 220.
    int64_t opening = 0, total = 0;
    if (__builtin_add_overflow(record.GetInt64("OpeningBalance", 0), m_delta, &opening) ||
        __builtin_add_overflow(record.GetInt64("TotalBalance", 0), m_delta, &total))
      return false;
    record.SetInt64("OpeningBalance", opening);
    record.SetInt64("TotalBalance", total);
    // The used flag makes DeleteAccount refuse this account from now on, even if its balance later
    // returns to zero.
    record.SetString("IsAccountUsed", "1");
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  int64_t m_delta;
};

// Sets the opening balance to a target under the lock and tells the difference it made.
class LOpeningTarget : public LRecordChange {
 public:
  LOpeningTarget(const char* folder, const char* key, int64_t target) : m_folder(folder), m_key(key), m_target(target) {}
  // The difference is taken from the balance found under the lock, not from one the caller read
  // earlier. With target 500, stored opening 200 and total 900, the delta is 300 and the total
  // becomes 1200.
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    const int64_t old = record.GetInt64("OpeningBalance", 0);
    int64_t total = 0;
    if (__builtin_sub_overflow(m_target, old, &m_delta) ||
        __builtin_add_overflow(record.GetInt64("TotalBalance", 0), m_delta, &total))
      return false;
    // An account already at its target succeeds without being changed, and in particular without
    // being flagged as used.
    if (m_delta == 0) return true;
    record.SetInt64("OpeningBalance", m_target);
    record.SetInt64("TotalBalance", total);
    record.SetString("IsAccountUsed", "1");
    return true;
  }
  // Meaningful only after the change has succeeded. SetAccountOpeningBalance uses it to move the
  // balancing account by the opposite amount and, if that fails, to take the first move back.
  int64_t Delta() const { return m_delta; }

 private:
  const char* m_folder;
  const char* m_key;
  int64_t m_target;
  int64_t m_delta = 0;
};

// The number of the balancing account, made (3999, Equity) when the business has none. False
// when 3999 belongs to another account or the save failed.
bool FindOrCreateBalancingAccount(const char* accounts, const char* dataFolder, LShortString& out) {
  // The account is looked up by its description, so one that carries this name under another
  // number is found and used. Its number is what comes back in out.
  if (FindAccountInTable(accounts, kHistoricalBalancing, out)) return true;
  // By now no account with the balancing name was found, so a record under the reserved number is
  // some other account and must not be overwritten.
  if (LRecordExists(accounts, kHistoricalBalancingNumber)) return false;
  if (!CreateOrRestoreAccount(dataFolder, kHistoricalBalancingNumber, kHistoricalBalancing, 3, false, 0, 3)) {
    return false;
  }
  out = kHistoricalBalancingNumber;
  return true;
}

// Lets the dialogs refuse an opening balance that is blank or holds nothing but signs before the
// money parser sees it.
bool HasDigit(const std::string& text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// The ok flag keeps its default here; Accept is the counterpart that sets it. Callers pass the
// control the message is about, or 0 when the failure belongs to no single field, such as a save
// that did not go through.
LAccountFormOutcome RefuseChartOfAccounts(int control, std::string message) {
  LAccountFormOutcome outcome;
  outcome.control = control;
  outcome.message = std::move(message);
  return outcome;
}

LAccountFormOutcome Accept() {
  LAccountFormOutcome outcome;
  outcome.ok = true;
  return outcome;
}

// Both account dialogs compare the length of an entered number with this setting, so changing it
// changes which numbers they accept.
int NumberOfDigits(const LProfile& profile) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  return static_cast<int>(LGetMiscInt(company, kMiscCompany, "NumberOfDigits", 4, 1, 25));
}

// The format must contain "%lu", since the result of the search is used unchecked. The text before
// the mark, the number and the text after its three characters are joined, so with 4 digits
// "exactly %lu digits" becomes "exactly 4 digits".
std::string DigitsMessage(const char* format, int digits) {
  const char* mark = strstr(format, "%lu");
  return std::string(format, static_cast<size_t>(mark - format)) + std::to_string(digits) + (mark + 3);
}

// An account number is a file name and a field of every ledger line: letters and digits only,
// never a path part, a separator or a control byte.
bool IsAccountNumberText(const std::string& number) {
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (char c : number)
    if (!isalnum(static_cast<unsigned char>(c))) return false;
  return !number.empty();
}

// Saves options after default kinds changed; false when it could not be saved.
bool LinkDefaultKind(const LProfile& profile, int kind, const char* number) {
  // A kind outside 1 to 9 means no default was chosen. That counts as success, so the dialogs can
  // call this without testing the choice first.
  if (kind < 1 || kind > 9) return true;
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  // The whole options record is loaded, one default is changed in it and the record is committed,
  // so the other defaults stay as they were.
  LoadOptionsRecord(options, misc.c_str());
  SetDefaultAccount(options, kind, number);
  return options.Commit();
}

}  // namespace

// ---- The standard accounts ----

const LStandardAccount* LStandardAccounts(size_t* count) {
  *count = sizeof kStandard / sizeof kStandard[0];
  // The table is static, so the pointer stays valid for the whole run and must not be freed. The
  // count is written without a null test, so callers must pass a place for it.
  return kStandard;
}

const LStandardAccount* LSampleAccounts(size_t* count) {
  *count = sizeof kSamples / sizeof kSamples[0];
  // Same contract as LStandardAccounts; the count for this table is 6.
  return kSamples;
}

// The two list rules are exact opposites, so a pair of rows sharing one list covers each country
// once. A null or malformed country counts as unlisted: it drops the kCountryOnly rows and keeps
// the kCountryNot rows.
bool LIsAccountForCountry(const LStandardAccount& row, const char* country) {
  switch (row.rule) {
    case kCountryOnly:
      return CountryListed(row.countries, country);
    case kCountryNot:
      return !CountryListed(row.countries, country);
    default:
      return true;
  }
}

// Searches the standard table alone, not the samples. The number must not be null; a number
// without a row for this country gives an empty string, never null.
const char* LStandardAccountDescription(const char* number, const char* country) {
  for (const LStandardAccount& row : kStandard)
    if (strcmp(row.number, number) == 0 && LIsAccountForCountry(row, country)) return row.description;
  return "";
}

// ---- Names and balances ----

const char* GetAccountTypeName(int type) {
  // Types run from 1 to 5 while the array starts at 0, hence type - 1: type 3 reads entry 2,
  // "Equity". Anything outside the range gives an empty string.
  static const char* const kNames[] = {"Asset", "Liability", "Equity", "Income", "Expense"};
  return type >= 1 && type <= 5 ? kNames[type - 1] : "";
}

// A record without a Type field reads as 0 and therefore gives an empty name.
const char* GetAccountTypeName(const LDataRecord& account) { return GetAccountTypeName(account.GetInt("Type", 0)); }

const char* GetAccountTypePluralName(int type) {
  // Must keep the same order as the singular names, since both are indexed by type - 1.
  static const char* const kNames[] = {"Assets", "Liabilities", "Equity", "Income", "Expenses"};
  return type >= 1 && type <= 5 ? kNames[type - 1] : "";
}

namespace {
// The position in this array is the default kind itself, so inserting or reordering labels changes
// what FindDefaultAccountKind returns.
const char* const kKindLabels[] = {"--- None ---",        "Deposit Account",  "Accounts Receivable",
                                   "Income Account",      "Freight Collected", "Sales Tax Collected",
                                   "Sales Tax Paid",      "Accounts Payable", "Freight Paid",
                                   "Expense Account"};
}  // namespace

// The search starts at 1, so the "None" label, an unknown label and a null pointer all give 0, the
// value LinkDefaultKind treats as nothing to link.
int FindDefaultAccountKind(const char* label) {
  for (int kind = 1; kind <= 9; ++kind) {
    if (label && strcmp(label, kKindLabels[kind]) == 0) return kind;
  }
  return 0;
}

// Header accounts are left out of the sum. Accounts marked deleted are not filtered, but
// DeleteAccount refuses to mark one whose total is not zero. A closed profile gives 0, the same as
// a table with no matching account.
int64_t SumAccountTypeBalances(const LProfile& profile, int type) {
  LShortString accounts;
  if (!profile.IsOpen() || !LJoinPathIfFits(accounts, profile.DataFolder(), kAccountsTable)) return 0;
  int64_t sum = 0;
  LDataTableScan scan(accounts);
  // The reference is taken once and stays on the scan's own record, which Next moves to the
  // following account; an unbound record ends the loop.
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
    if (record.GetInt("Type", 0) == type && !record.GetBool("Header", false)) sum += record.GetInt64("TotalBalance", 0);
  }
  return sum;
}

// Adds the monthly amounts up to and including the given month to the opening balance. If
// BalanceFirst is 100 and the month's index is 102, the result is the opening balance plus
// Balance100, Balance101 and Balance102.
int64_t GetAccountBalanceToMonth(const LDataRecord& account, int year, int month) {
  const int32_t end = LAccountMonthIndex(year, month);
  // Without a stored first month the loop reads just the requested month. When the first month
  // lies after the requested one the loop does not run, and the opening balance alone is returned.
  const int32_t start = account.GetInt("BalanceFirst", end);
  int64_t balance = account.GetInt64("OpeningBalance", 0);
  char field[32];
  for (int32_t index = start; index <= end; ++index) {
    snprintf(field, sizeof field, "Balance%d", index);
    balance += account.GetInt64(field, 0);
  }
  return balance;
}

// ---- Opening balances ----

bool LMoveOpeningBalance(const char* accountsTable, const char* number, const char* balancing, int64_t delta) {
  // Moving nothing, or moving an amount from an account to itself, changes no balance, so no lock
  // is taken and no account is flagged as used.
  if (delta == 0 || strcmp(number, balancing) == 0) return true;
  LOpeningDelta change(accountsTable, number, delta);
  if (!LChangeRecordLocked(accountsTable, number, change)) return false;
  // An empty balancing number asks for a one-sided move. SetAccountOpeningBalance uses this for
  // the second half of its own pair.
  if (!*balancing) return true;
  // The two accounts are changed one after the other, each under its own lock. A delta of 300 adds
  // 300 to the first and takes 300 from the balancing account, so the opening balances keep the
  // same sum.
  LOpeningDelta opposite(accountsTable, balancing, -delta);
  if (LChangeRecordLocked(accountsTable, balancing, opposite)) return true;
  // The first account has already been changed at this point, so its delta is taken back before
  // failure is reported.
  LOpeningDelta back(accountsTable, number, -delta);
  (void)LChangeRecordLocked(accountsTable, number, back);
  return false;
}

// The amount is given as the user sees it, and the stored value follows the ledger's sign. The
// other side of the change goes to the balancing account, which is created if the business has
// none.
bool SetAccountOpeningBalance(const LProfile& profile, const char* number, int64_t amount) {
  LShortString accounts, balancing;
  if (!number || !*number || !AccountsTable(profile, accounts)) return false;
  LDataRecord account;
  if (!account.Load(accounts.c_str(), number)) return false;
  const int type = account.GetInt("Type", 0);
  // Liability, equity and income accounts are stored with the sign reversed: an entered 500 on a
  // type 2 account becomes -500, while on an asset or expense account it stays 500.
  const int64_t target = type >= 2 && type <= 4 ? -amount : amount;
  // Leaving early on an unchanged amount also avoids creating a balancing account for a save that
  // moves nothing.
  if (target == account.GetInt64("OpeningBalance", 0)) return true;
  // Found or created before the account itself is touched, so a failure here leaves the opening
  // balance as it was.
  if (!FindOrCreateBalancingAccount(accounts.c_str(), profile.DataFolder(), balancing)) return false;
  // The balancing account cannot offset itself, so its own opening balance cannot be set through
  // this method.
  if (balancing == number) return false;
  LOpeningTarget change(accounts.c_str(), number, target);
  if (!LChangeRecordLocked(accounts.c_str(), number, change)) return false;
  // Another save may have reached the same target between the load above and the lock. Nothing
  // moved then, so there is nothing to balance.
  if (change.Delta() == 0) return true;
  // The account has moved; the balancing account moves opposite, or the account moves back.
  if (LMoveOpeningBalance(accounts.c_str(), balancing.c_str(), "", -change.Delta())) return true;
  // Reverses by the difference measured under the lock instead of restoring the old value, so a
  // change made by someone else in the meantime is kept.
  LOpeningDelta back(accounts.c_str(), number, -change.Delta());
  (void)LChangeRecordLocked(accounts.c_str(), number, back);
  return false;
}

// ---- Creating, deleting and restoring ----

bool AddStandardAccount(const LProfile& profile, const LStandardAccount& row, LDataRecord& options, bool* created) {
  // Cleared first, so the flag is right on each early return. It becomes true only after the
  // record has been committed.
  if (created) *created = false;
  LShortString accounts;
  if (!AccountsTable(profile, accounts)) return false;
  LDataRecord existing;
  // A live account under this number counts as success and keeps its own name and settings. An
  // account marked deleted goes on and is brought back with the standard definition.
  if (existing.Load(accounts.c_str(), row.number) && !existing.GetBool("Deleted", false)) return true;
  existing.Reset();
  // Only the definition fields are written; the save merges them into an existing file.
  LDataRecord record;
  record.Bind(accounts.c_str(), row.number);
  record.SetString("Deleted", "0");
  record.SetString("Description", row.description);
  record.SetInt("Type", row.type);
  record.SetString("Header", row.header ? "1" : "0");
  record.SetString("Cash", row.cash ? "1" : "0");
  record.SetInt("Classification", row.classification);
  record.SetString("TaxIncluded", row.taxIncluded ? "1" : "0");
  if (!record.Commit()) return false;
  // Changes just the options record passed in. The caller has to commit it, which lets
  // CreateStandardAccounts save the defaults once for the whole table.
  if (row.kind != 0) SetDefaultAccount(options, row.kind, row.number);
  if (created) *created = true;
  return true;
}

// Adds the rows that fit the country, then saves the defaults they set, then creates the tax
// accounts. Running it again leaves live accounts alone, as AddStandardAccount skips them.
bool CreateStandardAccounts(const LProfile& profile, const char* country) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  LoadOptionsRecord(options, misc.c_str());
  bool ok = true;
  for (const LStandardAccount& row : kStandard) {
    // The call stands to the left of &&, so the remaining accounts are still tried after one has
    // failed. With the operands swapped, the first failure would skip all later rows.
    if (LIsAccountForCountry(row, country)) ok = AddStandardAccount(profile, row, options) && ok;
  }
  // Committed even when an account failed, so the defaults of the accounts that were made are
  // kept. It also comes before CreateTaxAccounts, which is given the profile and not this options
  // record.
  ok = options.Commit() && ok;
  return CreateTaxAccounts(profile) && ok;
}

bool CreateDefaultChartOfAccounts(const LProfile& profile) {
  LShortString country;
  LGetLocaleCountryCode(country);
  return CreateStandardAccounts(profile, country.c_str());
}

// Copies account definitions from another business's folder, then takes over its default accounts.
// Accounts already present here are not changed, so a repeated import adds just the ones still
// absent.
bool ImportChartOfAccounts(const LProfile& profile, const char* sourceFolder) {
  LShortString source, accounts, misc;
  if (!sourceFolder || !LJoinPathIfFits(source, sourceFolder, kAccountsTable) || !AccountsTable(profile, accounts) ||
      !LOpenMiscTable(profile, misc))
    return false;
  // A business cannot be imported into itself. The test compares the path texts, so it recognises
  // the same folder written the same way.
  if (strcmp(source.c_str(), accounts.c_str()) == 0) return false;
  // The fields that describe an account; balances, used flags and reconciliation dates belong to
  // the other business's books and stay there.
  static const char* const kDefinition[] = {"Description", "Type",     "Header",     "Cash", "Classification",
                                            "TaxIncluded", "SubClass", "Deleted"};
  bool ok = true, any = false;
  LDataTableScan scan(source.c_str());
  LShortString text;
  for (LDataRecord& from = scan.Record(); from.IsBound(); scan.Next()) {
    any = true;
    // The key alone decides, so an account marked deleted here also blocks the import of that
    // number and stays deleted.
    if (LRecordExists(accounts.c_str(), from.Key())) continue;
    LDataRecord to;
    to.Bind(accounts.c_str(), from.Key());
    for (const char* field : kDefinition) {
      // A field the source lacks is left out of the copy instead of being written as an empty
      // text. The Deleted field is among those copied, so an account deleted there arrives
      // deleted.
      if (!from.HasField(field)) continue;
      from.GetString(field, "", text);
      to.SetString(field, text.c_str());
    }
    ok = to.Commit() && ok;
  }
  // A source table without a single record is reported as a failure, before the defaults of this
  // business are touched.
  if (!any) return false;
  LProfile primary;
  if (!primary.Open(sourceFolder)) return false;
  LDataRecord sourceOptions, options;
  (void)LReadMiscRecord(primary, kMiscOptions, sourceOptions);
  LoadOptionsRecord(options, misc.c_str());
  LShortString number;
  for (int kind = 1; kind <= 9; ++kind) {
    GetDefaultAccount(sourceOptions, primary, kind, number);
    // A kind without a default in the source keeps the default this business already has.
    if (!number.IsEmpty()) SetDefaultAccount(options, kind, number.c_str());
  }
  return options.Commit() && ok;
}

// Deletion takes two calls. The first marks a live account and returns kDeleted, so that
// RestoreAccount can undo it; a call on an account already marked removes the record and returns
// kRemoved. An account that is used or has a balance is refused in both stages.
LAccountDeletion DeleteAccount(const LProfile& profile, const char* number) {
  LShortString accounts, misc;
  if (!AccountsTable(profile, accounts)) return LAccountDeletion::kFailed;
  LDataRecord account;
  if (!number || !account.Load(accounts.c_str(), number)) return LAccountDeletion::kMissing;
  if (account.GetBool("IsAccountUsed", false)) return LAccountDeletion::kUsed;
  if (account.GetInt64("TotalBalance", 0) != 0) return LAccountDeletion::kHasBalance;
  if (!account.GetBool("Deleted", false)) {
    // Lets go of the record read above, so that the locked change below works from what is stored
    // at that moment.
    account.Reset();
    // Marked under the account's lock, checked again there: a posting made since the account was
    // read keeps it.
    struct MarkDeleted : LRecordChange {
      bool Apply(LDataRecord& record) override {
        if (record.GetInt("Type", 0) == 0) refusal = LAccountDeletion::kMissing;  // gone meanwhile
        else if (record.GetBool("IsAccountUsed", false)) refusal = LAccountDeletion::kUsed;
        else if (record.GetInt64("TotalBalance", 0) != 0) refusal = LAccountDeletion::kHasBalance;
        else record.SetString("Deleted", "1");
        // Returning false abandons the change. The refusal starts as kDeleted, which here means no
        // objection was found.
        return refusal == LAccountDeletion::kDeleted;
      }
      LAccountDeletion refusal = LAccountDeletion::kDeleted;
    } mark;
    if (LChangeRecordLocked(accounts.c_str(), number, mark)) return LAccountDeletion::kDeleted;
    // If no objection was recorded, the lock or the save itself went wrong, which is reported as
    // kFailed. Otherwise the caller is told the reason found under the lock.
    return mark.refusal == LAccountDeletion::kDeleted ? LAccountDeletion::kFailed : mark.refusal;
  }
  account.Reset();
  if (!LOpenMiscTable(profile, misc)) return LAccountDeletion::kFailed;
  LDataRecord options;
  LoadOptionsRecord(options, misc.c_str());
  LShortString held;
  // Looks for the default kind that names this account and clears it, so that the default does not
  // point at a record about to go.
  for (int kind = 1; kind <= 9; ++kind) {
    GetDefaultAccount(options, profile, kind, held);
    if (held == number) {
      SetDefaultAccount(options, kind, "");
      break;
    }
  }
  // The options are saved before the record is removed, so a failed save leaves the marked account
  // in place and the removal can be tried again.
  if (!options.Commit()) return LAccountDeletion::kFailed;
  return LDeleteRecord(accounts.c_str(), number) ? LAccountDeletion::kRemoved : LAccountDeletion::kFailed;
}

// Works only on an account that is marked deleted; a live, unknown or null number gives false. The
// other fields were never cleared by the marking, so the account comes back as it was.
bool RestoreAccount(const LProfile& profile, const char* number) {
  LShortString accounts;
  if (!AccountsTable(profile, accounts)) return false;
  LDataRecord account;
  if (!number || !account.Load(accounts.c_str(), number) || !account.GetBool("Deleted", false)) return false;
  account.SetString("Deleted", "0");
  return account.Commit();
}

// ---- The checked saves of the account dialogs ----

bool IsNewAccountClassificationAsked(int type, int subType) {
  // Decides whether the new account form needs a cash flow classification. Sub-type 1 of an asset
  // or liability is a bank account or credit card, which counts as cash itself and is not asked;
  // income and expense accounts are not asked either.
  switch (type) {
    case 0:
    case 3:
      return true;
    case 1:
      return subType == 2;
    case 2:
      return subType == 2 || subType == 3;
    default:
      return false;
  }
}

// Checks the fields one by one and returns the first refusal with the control to go to. The input
// is fully checked before anything is stored; then come the account, its opening balance and its
// default link, in that order.
LAccountFormOutcome AddNewAccount(const LProfile& profile, const LNewAccountInput& input) {
  const std::string name = LTrimmed(input.name);
  if (name.empty()) return RefuseChartOfAccounts(106, "Please enter a name for this new account.");
  switch (input.type) {
    case 1:
      if (input.subType == 0) return RefuseChartOfAccounts(109, "Please select the type of asset account.");
      break;
    case 2:
      if (input.subType == 0) return RefuseChartOfAccounts(111, "Please select the type of liability account.");
      break;
    case 3:
      break;
    case 4:
      if (input.subType == 0) return RefuseChartOfAccounts(114, "Please select the type of income account.");
      break;
    case 5:
      if (input.subType == 0) return RefuseChartOfAccounts(116, "Please select the type of expense account.");
      break;
    default:
      return RefuseChartOfAccounts(108, "Please select the type account.");
  }
  const bool classificationAsked = IsNewAccountClassificationAsked(input.type, input.subType);
  // The classification is demanded by the same test that later decides whether it is stored, so a
  // value left over from another type is written as 0.
  if (classificationAsked && input.classification <= 0) {
    return RefuseChartOfAccounts(118, "Please select the classification for Cash Flow Statement.");
  }
  const std::string number = LTrimmed(input.number);
  if (number.empty()) return RefuseChartOfAccounts(121, "Please set the number for this new account.");
  const int digits = NumberOfDigits(profile);
  // The length must match exactly: with a setting of 4, "123" and "12345" are both refused. The
  // character test matters because the number becomes the key of the record.
  if (number.size() != static_cast<size_t>(digits) || !IsAccountNumberText(number)) {
    return RefuseChartOfAccounts(121, DigitsMessage("The account number should have exactly %lu digits. Add zeros if required. The "
                                     "number of digits used can be changed in Chart of Accounts dialog.",
                                     digits));
  }
  int64_t opening = 0;
  if (!HasDigit(input.openingBalance) || !profile.ParseMoneyChecked(input.openingBalance.c_str(), &opening)) {
    return RefuseChartOfAccounts(127, "Please enter a valid opening balance.");
  }
  LShortString accounts;
  if (!AccountsTable(profile, accounts)) return RefuseChartOfAccounts(0, "The account could not be saved.");
  LDataRecord existing;
  if (existing.Load(accounts.c_str(), number.c_str())) {
    if (!existing.GetBool("Deleted", false)) {
      return RefuseChartOfAccounts(121, "An account with this number already exists. Please select another account number.");
    }
    existing.Reset();
    // The deleted account's record is removed, not reused. A save merges into an existing file, so
    // otherwise its old balances and flags would carry over to the new account.
    if (!LDeleteRecord(accounts.c_str(), number.c_str())) return RefuseChartOfAccounts(0, "The account could not be saved.");
  }
  // Bank accounts and credit cards are cash postable and never headers.
  const bool forcedCash = (input.type == 1 || input.type == 2) && input.subType == 1;
  const bool header = forcedCash ? false : input.header;
  LDataRecord record;
  record.Bind(accounts.c_str(), number.c_str());
  record.SetString("Description", name.c_str());
  record.SetInt("Type", input.type);
  record.SetString("Header", header ? "1" : "0");
  // An account is never both cash and header; when both are ticked, header wins.
  record.SetString("Cash", (forcedCash || input.cash) && !header ? "1" : "0");
  // The pull-down counts from 1 because 0 means nothing was selected, while the stored sub-class
  // counts from 0. The first income sub-type is therefore stored as 0.
  record.SetInt("SubClass", input.type == 4 || input.type == 5 ? input.subType - 1 : 0);
  record.SetInt("Classification", classificationAsked ? input.classification : 0);
  record.SetString("TaxIncluded", (input.type == 4 || input.type == 5) && input.taxIncluded ? "1" : "0");
  if (!record.Commit()) return RefuseChartOfAccounts(0, "The account could not be saved.");
  // Must follow the commit, because SetAccountOpeningBalance loads the account by its number and
  // fails when it is not stored yet.
  if (!SetAccountOpeningBalance(profile, number.c_str(), opening)) {
    return RefuseChartOfAccounts(127, "The opening balance could not be saved.");
  }
  if (!LinkDefaultKind(profile, input.defaultKind, number.c_str())) return RefuseChartOfAccounts(0, "The account could not be saved.");
  return Accept();
}

namespace {

// One line of the linked accounts dialog with the attributes its account is given. The dialog's
// input arrays are indexed by kind - 1, so the order of the rows is free of the numbering of
// kinds.
struct LLinkedRow {
  int kind;
  int control;  // the number combo
  int type;
  bool cash;
  int subClass;
  int classification;
};

// In the dialog's order of saving.
constexpr LLinkedRow kLinkedRows[] = {
    {kAccountDeposit, 108, 1, true, 0, 0},         {kAccountReceivable, 112, 1, false, 0, 1},
    {kAccountPayable, 116, 2, false, 0, 1},        {kAccountIncome, 120, 4, false, 0, 0},
    {kAccountExpense, 124, 5, false, 1, 0},        {kAccountFreightCollected, 128, 4, false, 0, 0},
    {kAccountFreightPaid, 132, 5, false, 0, 0},    {kAccountSalesTaxCollected, 136, 2, false, 0, 1},
    {kAccountSalesTaxPaid, 140, 2, false, 0, 1},
};

}  // namespace

LAccountFormOutcome SaveLinkedAccounts(const LProfile& profile, const LLinkedAccountsInput& input) {
  // All rows are checked before the first one is saved, so an empty number or name further down
  // does not leave half of the dialog stored.
  for (const LLinkedRow& row : kLinkedRows) {
    if (LTrimmed(input.number[row.kind - 1]).empty() || LTrimmed(input.description[row.kind - 1]).empty()) {
      return RefuseChartOfAccounts(row.control,
                    "In order to create invoices, apply payments or create purchase transactions you should provide "
                    "information about accounts. Check the help for more information.");
    }
  }
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return RefuseChartOfAccounts(0, "The accounts could not be saved.");
  LDataRecord options;
  LoadOptionsRecord(options, misc.c_str());
  for (const LLinkedRow& row : kLinkedRows) {
    const std::string number = LTrimmed(input.number[row.kind - 1]);
    const std::string description = LTrimmed(input.description[row.kind - 1]);
    // The default is set just in the loaded options, which are committed after the loop. If an
    // account cannot be created, the method returns and none of the new defaults is stored.
    SetDefaultAccount(options, row.kind, number.c_str());
    if (!CreateOrRestoreAccount(profile.DataFolder(), number.c_str(), description.c_str(), row.type, row.cash,
                                row.subClass, row.classification)) {
      return RefuseChartOfAccounts(row.control, "The accounts could not be saved.");
    }
  }
  if (!options.Commit()) return RefuseChartOfAccounts(0, "The accounts could not be saved.");
  return Accept();
}

// The fields SaveAccountProperties compares when it merges two edits of one account. A member
// added to the dialog that should take part in the merge has to be added here.
const std::vector<LFormField<LAccountPropertiesInput>>& LAccountPropertiesFields() {
  using V = LAccountPropertiesInput;
  using B = LFormBinding;
  // Built once, on the first call, and kept for the whole run, so callers may hold on to the
  // returned reference.
  static const std::vector<LFormField<V>> fields = [] {
    // A stored name is compared without the blanks at its ends, as the forms read it.
    LFormControl<V> name = LFormBind(B::kTrimmedText, 111, &V::name).OnPage(1004);
    name.append = [](const V& v, std::string& out) { out += LTrimmed(v.name); };
    auto byPlace = [](int control, int page, int V::*member) {
      return LFormPlaceOf(LFormBind(B::kChoice, control, member).OnPage(page));
    };
    return std::vector<LFormField<V>>{
        LFormBound<V>("Account Name", {name}),
        LFormBound<V>("Header", {LFormBind(B::kCheck, 0, &V::header).OnPage(1005)}),
        LFormBound<V>("Cash", {LFormBind(B::kCheck, 0, &V::cash).OnPage(1006)}),
        LFormBound<V>("Tax Included", {LFormBind(B::kCheck, 0, &V::taxIncluded).OnPage(1009)}),
        LFormBound<V>("Sub-Class", {byPlace(0, 1003, &V::subClass)}),
        LFormBound<V>("Classification", {byPlace(109, 1008, &V::classification)}),
    };
  }();
  return fields;
}

// The controls of the form that the merge does not compare: the number (a change renumbers the
// account, asked apart), the opening balance (checked against the books on every save) and the
// default the account is linked for.
const std::vector<LFormField<LAccountPropertiesInput>>& LAccountPropertiesFormFields() {
  using V = LAccountPropertiesInput;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    // Starts from a copy of the merge list, so a field added there appears on the form too. The
    // number is then put in front and the two other controls at the end.
    std::vector<LFormField<V>> all = LAccountPropertiesFields();
    const LFormControl<V> kind = LFormPlaceOf(LFormBind(B::kChoice, 0, &V::defaultKind).OnPage(1011));
    all.insert(all.begin(), LFormBound<V>("Number", {LFormBind(B::kTrimmedText, 103, &V::newNumber).OnPage(1001)}));
    all.push_back(LFormBound<V>("Opening Balance", {LFormBind(B::kTrimmedText, 116, &V::openingBalance).OnPage(1007)}));
    all.push_back(LFormBound<V>("Default Linked Account", {kind}));
    return all;
  }();
  return fields;
}

const std::vector<LFormField<LNewAccountInput>>& LNewAccountFormFields() {
  using V = LNewAccountInput;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    // The sub-type is read from the pull-down beside the chosen type's button (equity has none);
    // the member itself is compared and copied by a control on no form.
    auto subTypeOf = [](int type, int control, int page) {
      // The pull-down shows the sub-type only when its own type is the chosen one, and 0
      // otherwise. With type 2 and sub-type 3, the liability pull-down gives 3 and the asset,
      // income and expense ones give 0.
      LFormControl<V> pullDown = LFormPageView<V>(
          B::kChoice, page, [type](const V& v, std::string& out) { out = std::to_string(v.type == type ? v.subType : 0); },
          [type](V& v, std::string_view text) {
            // Four pull-downs write to the same member. This test keeps those of the types not
            // chosen from overwriting it, and it relies on the type having been read already,
            // which is why the type buttons come first in the field's list.
            if (v.type == type) LReadFormText(text, v.subType);
          });
      pullDown.control = control;
      pullDown.byPosition = true;
      return pullDown;
    };
    return std::vector<LFormField<V>>{
        LFormBound<V>("Account Name", {LFormBind(B::kTrimmedText, 106, &V::name).OnPage(1001)}),
        // Asset, Liability, Equity, Income, Expenses, each button but equity's followed by its
        // sub-type's pull-down; no button chosen is no type.
        LFormBound<V>("Type", {LFormRadioOf(108, &V::type, {1, 2, 3, 4, 5}, -1, {0, 2, 4, 5, 7}).OnPage(1002),
                               LFormBind(B::kChoice, 0, &V::subType).OnPage(-1), subTypeOf(1, 109, 1003),
                               subTypeOf(2, 111, 1005), subTypeOf(4, 114, 1008), subTypeOf(5, 116, 1010)}),
        LFormBound<V>("Classification", {LFormPlaceOf(LFormBind(B::kChoice, 118, &V::classification).OnPage(1013))}),
        LFormBound<V>("Account Number", {LFormBind(B::kTrimmedText, 121, &V::number).OnPage(1012)}),
        LFormBound<V>("Default Linked Account", {LFormPlaceOf(LFormBind(B::kChoice, 0, &V::defaultKind).OnPage(1017))}),
        LFormBound<V>("Opening Balance", {LFormBind(B::kTrimmedText, 127, &V::openingBalance).OnPage(1018)}),
        LFormBound<V>("Header", {LFormBind(B::kCheck, 0, &V::header).OnPage(1011)}),
        LFormBound<V>("Cash", {LFormBind(B::kCheck, 0, &V::cash).OnPage(1014)}),
        LFormBound<V>("Tax Included", {LFormBind(B::kCheck, 0, &V::taxIncluded).OnPage(1015)}),
    };
  }();
  return fields;
}

LFormTableLayout LNewAccountFormLayout() {
  return LFormLayoutOf<LNewAccountInput>("LNewAccountInput", LNewAccountFormFields(), {});
}

LFormTableLayout LAccountPropertiesFormLayout() {
  using V = LAccountPropertiesInput;
  // The number the account was opened under, the answer about a number change and the base of the
  // merge have no control in the field list, so they are named to the layout separately.
  return LFormLayoutOf<V>("LAccountPropertiesInput", LAccountPropertiesFormFields(),
                          {LFormSpanOf(&V::number), LFormSpanOf(&V::numberChange), LFormSpanOf(&V::formBase)});
}

// Fills the input from the stored account, both for showing it and as the stored side of the
// merge. The opening balance and the default kind are not filled in. The output is reset first, so
// after a failure it holds defaults and not an earlier account.
bool LReadAccountProperties(const LProfile& profile, const char* number, LAccountPropertiesInput& out) {
  out = LAccountPropertiesInput();
  LShortString accounts;
  LDataRecord account;
  if (!number || !AccountsTable(profile, accounts) || !account.Load(accounts.c_str(), number)) return false;
  LShortString description;
  account.GetString("Description", "", description);
  // Both numbers start equal; a later difference between them is what the save takes as a wish to
  // renumber.
  out.number = out.newNumber = number;
  out.name = description.c_str();
  out.header = account.GetInt("Header", 0) == 1;
  out.cash = account.GetInt("Cash", 0) == 1;
  out.taxIncluded = account.GetInt("TaxIncluded", 0) == 1;
  // An absent sub-class reads as -1, the same value the save writes for accounts that are neither
  // income nor expense.
  out.subClass = account.GetInt("SubClass", -1);
  out.classification = account.GetInt("Classification", 0);
  return true;
}

// Declared ahead because SaveAccountProperties, which merges first, calls it on three paths.
static LAccountFormOutcome SaveAccountPropertiesAsGiven(const LProfile& profile, const LAccountPropertiesInput& input);

// Tells whether the user may edit the opening balance. The balancing account and the default
// receivable and payable accounts are excluded; they are recognised by their description, not
// their number.
bool LIsAccountOpeningBalanceOffered(const LProfile& profile, const LDataRecord& account) {
  LShortString description, receivable, payable;
  account.GetString("Description", "", description);
  LDataRecord invoice, bill;
  if (profile.m_dataStore) {
    (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
    (void)LReadMiscRecord(profile, kMiscBill, bill);
  }
  GetCustomerReceivableAccount(invoice, profile, receivable);
  GetAccountsPayableAccount(bill, profile, payable);
  return description != kHistoricalBalancing && description != receivable.c_str() && description != payable.c_str();
}

// Merges the user's edits with what others stored since the form was opened, then saves. Without a
// base for this account there is nothing to compare with, and the input is saved as it stands.
LAccountFormOutcome SaveAccountProperties(const LProfile& profile, const LAccountPropertiesInput& input) {
  if (!profile.IsOpen() || !input.formBase.IsFor(input.number.c_str())) return SaveAccountPropertiesAsGiven(profile, input);
  // Held from the reading of the stored account until the save has returned, so that no other save
  // taking this lock can slip in between the comparison and the write.
  LFormEditLock lock;
  if (!lock.Acquire(profile.DataFolder())) return RefuseChartOfAccounts(0, LFormLockOutcome("account").message.c_str());
  LAccountPropertiesInput stored;
  // If the account can no longer be read, no merge is possible, and the plain save is left to give
  // the refusal.
  if (!LReadAccountProperties(profile, input.number.c_str(), stored)) return SaveAccountPropertiesAsGiven(profile, input);
  // Starts as the user's input, so whatever the merge list leaves out, such as the new number, the
  // opening balance and the default kind, goes through as entered.
  LAccountPropertiesInput merged = input;
  const LFormConflict conflict = LMergeFormEdits(LAccountPropertiesFields(), input.formBase, stored, merged);
  // When both sides changed the same field differently, nothing is written and the user is told of
  // the conflict.
  if (!conflict.IsEmpty()) return RefuseChartOfAccounts(0, LFormConflictOutcome(conflict, "account").message.c_str());
  return SaveAccountPropertiesAsGiven(profile, merged);
}

// Checks the whole input, renumbers the ledger if that was confirmed, then writes the record, its
// opening balance and its default link. The later steps depend on the earlier ones, because each
// finds the account by the number it has at that point.
static LAccountFormOutcome SaveAccountPropertiesAsGiven(const LProfile& profile, const LAccountPropertiesInput& input) {
  const std::string name = LTrimmed(input.name);
  if (name.empty()) return RefuseChartOfAccounts(111, "You must enter a name for the account.");
  const std::string newNumber = LTrimmed(input.newNumber);
  const int digits = NumberOfDigits(profile);
  // The length is tested even for an unchanged number, but the character test applies to a new one
  // only, so an account already stored with other characters can still be edited.
  if (newNumber.size() != static_cast<size_t>(digits) || (newNumber != input.number && !IsAccountNumberText(newNumber))) {
    return RefuseChartOfAccounts(103, DigitsMessage("Number of digits should be equal to %lu. Add zeros if required. The number of "
                                     "digits in an account is specified on Company Options.",
                                     digits));
  }
  LShortString accounts;
  LDataRecord account;
  if (!AccountsTable(profile, accounts) || !account.Load(accounts.c_str(), input.number.c_str())) {
    return RefuseChartOfAccounts(0, "The account no longer exists.");
  }
  const int type = account.GetInt("Type", 0);
  const bool header = input.header;
  const bool cash = input.cash && !header;
  // A cash or header account is not asked for a classification, and 0 is stored for it below.
  const bool classificationAsked = type >= 1 && type <= 3 && !cash && !header;
  if (classificationAsked && input.classification <= 0) {
    return RefuseChartOfAccounts(109, "Please select the classification for Cash Flow Statement.");
  }
  int64_t opening = 0;
  if (!HasDigit(input.openingBalance) || !profile.ParseMoneyChecked(input.openingBalance.c_str(), &opening)) {
    return RefuseChartOfAccounts(116, "Please enter a valid opening balance.");
  }
  bool renumber = false;
  if (newNumber != input.number) {
    // Nothing has been written yet. The outcome carries a question instead of a refusal, and the
    // caller is expected to submit the same input again with the answer filled in.
    if (input.numberChange == LAccountPropertiesInput::kNumberChangeUnasked) {
      LAccountFormOutcome ask;
      ask.question = true;
      ask.control = 103;
      ask.message = "Are you sure you want to change the account number ?";
      return ask;
    }
    // Any answer but yes keeps the old number, and the other edits are still saved under it.
    renumber = input.numberChange == LAccountPropertiesInput::kNumberChangeYes;
  }
  if (renumber) {
    LDataRecord existing;
    if (existing.Load(accounts.c_str(), newNumber.c_str())) {
      // A deleted account under the wanted number gives way, and its record is removed to free the
      // key. A live one blocks the change.
      if (existing.GetInt("Deleted", 0) == 0) {
        return RefuseChartOfAccounts(103, "An account with this number already exists. Please select another account number.");
      }
      existing.Reset();
      if (!LDeleteRecord(accounts.c_str(), newNumber.c_str())) return RefuseChartOfAccounts(103, "The account could not be saved.");
    }
    LBlockingWaitHandler waiter;
    LChangeAccountNumberArgs change;
    change.oldNumber = input.number.c_str();
    change.newNumber = newNumber.c_str();
    change.business = &profile;
    // The ledger is rewritten before the account record is renamed, so a failure here leaves the
    // record still under its old number.
    if (ChangeLedgerAccountNumber(waiter, change) != kAccountJobDone) {
      // Lines already moved go back, so that the ledger names one number for the account.
      LChangeAccountNumberArgs back;
      back.oldNumber = change.newNumber;
      back.newNumber = change.oldNumber;
      back.business = &profile;
      (void)ChangeLedgerAccountNumber(waiter, back);
      return RefuseChartOfAccounts(103, "The account number could not be changed: the ledger could not be rewritten.");
    }
  }
  // Asked while the loaded record still holds the old description. After the write below, a
  // renamed account would no longer match the names this test compares with.
  const bool openingOffered = LIsAccountOpeningBalanceOffered(profile, account);
  account.Reset();
  LDataRecord record;
  // A number change renames the file the record was read from; a plain save merges into it.
  if (!renumber) {
    // Bound without loading, so the fields not set below, balances among them, stay as they are in
    // the file.
    record.Bind(accounts.c_str(), input.number.c_str());
  } else if (!record.Load(accounts.c_str(), input.number.c_str())) {
    return RefuseChartOfAccounts(0, "The account no longer exists.");
  }
  record.SetString("Description", name.c_str());
  record.SetString("Header", header ? "1" : "0");
  record.SetString("Cash", cash ? "1" : "0");
  record.SetString("TaxIncluded", (type == 4 || type == 5) && input.taxIncluded ? "1" : "0");
  record.SetInt("SubClass", type == 4 || type == 5 ? input.subClass : -1);
  record.SetInt("Classification", classificationAsked ? input.classification : 0);
  // A confirmed number change moves the record's file to the new key.
  if (renumber) record.SetKey(newNumber.c_str());
  if (!record.Commit()) return RefuseChartOfAccounts(0, "The account could not be saved.");
  // From here on the account must be addressed by the key it was committed under, which is the new
  // number after a renumbering.
  const char* saved = renumber ? newNumber.c_str() : input.number.c_str();
  // For an account whose opening balance is not offered, the entered amount is checked above but
  // not stored.
  if (openingOffered && !SetAccountOpeningBalance(profile, saved, opening)) {
    return RefuseChartOfAccounts(116, "The opening balance could not be saved.");
  }
  if (!LinkDefaultKind(profile, input.defaultKind, saved)) {
    return RefuseChartOfAccounts(0, "The account could not be saved.");
  }
  return Accept();
}

namespace {

// Keeps the key beside the row, since the callers need the number for sorting and comparing as
// well as the row's fields.
struct LCashAccountOfChart {
  std::string number;
  LLedgerAccountRow row;
};

// The cash accounts that are not deleted, by number.
std::vector<LCashAccountOfChart> CashAccountsByNumber(const LProfile& profile) {
  std::vector<LCashAccountOfChart> found;
  LShortString accounts;
  // Without a data store, or when the table cannot be opened, the list is empty, which callers
  // cannot tell from a business without cash accounts.
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(accounts, "Accounts")) return found;
  for (LDataTableScan scan(accounts.c_str()); scan.Record().IsBound(); scan.Next()) {
    LCashAccountOfChart one;
    LReadLedgerAccountRow(scan.Record(), one.row);
    if (!one.row.cash || one.row.deleted != 0) continue;
    one.number = scan.Record().Key();
    found.push_back(std::move(one));
  }
  // Numbers are compared as text, so "1000" comes before "200". With numbers of equal length and
  // digits only, this is also numeric order.
  std::stable_sort(found.begin(), found.end(),
                   [](const LCashAccountOfChart& a, const LCashAccountOfChart& b) { return a.number < b.number; });
  return found;
}

}  // namespace

// The names come in the order of the account numbers, not alphabetically, and two accounts with
// the same name both appear.
std::vector<std::string> LCashAccountDescriptions(const LProfile& profile) {
  std::vector<std::string> names;
  for (const LCashAccountOfChart& account : CashAccountsByNumber(profile)) names.emplace_back(account.row.description.c_str());
  return names;
}

// Gives the description of the bank account to suggest. The account with the built-in deposit
// number wins; otherwise it is the lowest-numbered one that is not the current deposit default.
// The result is empty when neither exists.
void LMainBankAccount(const LProfile& profile, LShortString& out) {
  out.Clear();
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString unbanked;
  GetDefaultAccount(options, profile, kAccountDeposit, unbanked);
  const char* madeBySetUp = LBuiltInAccountNumber(kAccountDeposit);
  LShortString first;
  for (const LCashAccountOfChart& account : CashAccountsByNumber(profile)) {
    // Credit cards are cash accounts too, but of type 2, so the type test leaves bank and other
    // asset accounts.
    if (account.row.type != 1 || account.row.header) continue;
    if (account.number == madeBySetUp) {
      out = account.row.description;
      return;
    }
    // Remembers just the first candidate while the loop goes on looking for the built-in number.
    // If 1100 is the deposit default and 1200 and 1300 follow, 1200 is kept.
    if (first.IsEmpty() && account.number != unbanked.c_str()) first = account.row.description;
  }
  out = first;
}

// Accepts the wanted description if it names a live cash account, and otherwise falls back to the
// main bank account. The wanted value is a description, not a number; null is treated as empty.
void LCashAccountOrMainBank(const LProfile& profile, const char* wanted, LShortString& out) {
  const LShortString asked = wanted ? wanted : "";
  LShortString accounts, number;
  if (!asked.IsEmpty() && profile.m_dataStore && profile.m_dataStore->OpenTable(accounts, "Accounts") &&
      FindAccountInTable(accounts.c_str(), asked.c_str(), number)) {
    LDataRecord account;
    if (account.Load(accounts.c_str(), number.c_str()) && account.GetBool("Cash", false) &&
        !account.GetBool("Deleted", false)) {
      out = asked;
      return;
    }
  }
  LMainBankAccount(profile, out);
  // With no bank account to offer, the name asked for is returned even though it did not pass the
  // test, so the result is empty only if nothing was asked for.
  if (out.IsEmpty()) out = asked;
}

// The account stored in the record is taken as it is, without checking that it still exists. The
// fallback search runs only when the field is empty.
void LRecordDepositAccount(const LProfile& profile, const LDataRecord& record, LShortString& out) {
  record.GetString("DepositAccount", "", out);
  if (out.IsEmpty()) LCashAccountOrMainBank(profile, "Checking Account", out);
}

// Lists the descriptions in the table's own order, unlike LCashAccountDescriptions, which sorts by
// number. Header accounts are included, as only the type and the deleted mark are tested.
std::vector<std::string> LAccountDescriptionsOfType(const LProfile& profile, int type) {
  std::vector<std::string> names;
  LShortString accounts;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(accounts, "Accounts")) return names;
  LDataTableScan scan(accounts.c_str());
  // One row is reused for the whole scan; its description is copied into the list before the next
  // record is read into it.
  LLedgerAccountRow shown;
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LReadLedgerAccountRow(scan.Record(), shown);
    // Any number but 0 marks the account deleted.
    if (shown.type != type || shown.deleted != 0) continue;
    names.emplace_back(shown.description.c_str());
  }
  return names;
}
