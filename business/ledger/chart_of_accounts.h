#pragma once
// The chart of accounts: the standard accounts table with its country rule, the account type
// names, month balances read back, opening balances held against the historical balancing
// account, the default chart of a new business (and its copy from another business), deleting
// and restoring accounts, and the checked saves behind the new account, account properties and
// linked accounts dialogs. The windows gather their controls into the plain inputs below and
// call these operations; so do the set-up steps and the web pages.
//
// Every account change is made under the account record's exclusive lock from read to write (or
// as a merge of the changed fields only), so a posting made at the same time by the other
// process is never lost. Amounts are signed 64-bit minor units, debit positive.
//
// Thread safety: reentrant; a context belongs to the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// The description of the account that balances opening balances.
inline constexpr const char kHistoricalBalancing[] = "Historical Balancing";
inline constexpr const char kHistoricalBalancingNumber[] = "3999";

// The pull-down item of an account choice that opens the add-account dialog instead of naming an
// account.
inline constexpr const char* kCreateAccountItem = "-- Create a new account --";

// ---- The standard accounts ----

enum LCountryRule : int { kCountryAny = 0, kCountryOnly = 1, kCountryNot = 2 };

struct LStandardAccount {
  const char* number;
  const char* description;
  int type;
  bool header;
  bool cash;
  int classification;
  bool taxIncluded;
  int kind;  // default-account kind, 0 for none
  LCountryRule rule;
  const char* countries;  // comma-separated two-letter codes
};

// The standard accounts in table order, and the sample accounts the new account dialog offers
// after them (none a header, none with a default kind).
const LStandardAccount* LStandardAccounts(size_t* count);
const LStandardAccount* LSampleAccounts(size_t* count);
// True when the row's country rule admits country (compared without regard to case).
bool LIsAccountForCountry(const LStandardAccount& row, const char* country);
// The description a default chart of country gives the standard account number; "" for none.
const char* LStandardAccountDescription(const char* number, const char* country);

// ---- Names and balances ----

// "Asset", "Liability", "Equity", "Income", "Expense" for Types 1 to 5; "" otherwise.
const char* GetAccountTypeName(int type);
// The descriptions of the accounts of the Type that are not deleted, in table order: what an
// account choice of that type offers.
std::vector<std::string> LAccountDescriptionsOfType(const LProfile& profile, int type);
const char* GetAccountTypeName(const LDataRecord& account);
// The Descriptions of the cash accounts that are not deleted, in the order of their numbers (the
// table's own order, whatever order the folder lists its files in): what a choice of the account
// money goes into or comes from offers.
std::vector<std::string> LCashAccountDescriptions(const LProfile& profile);
// The Description of the business's main bank account: the bank account the set-up made (the
// deposit kind's built-in number) while it is a cash asset account not deleted, else the first
// such account by number that is not the default deposit account (money not yet banked);
// "" when the chart has none. A card or a loan is never a bank account.
void LMainBankAccount(const LProfile& profile, LShortString& out);
// wanted when a cash account not deleted carries that Description; otherwise the main bank
// account, or wanted itself when the chart has none. What a stored default such as "Checking
// Account" stands for in a chart that names the account otherwise.
void LCashAccountOrMainBank(const LProfile& profile, const char* wanted, LShortString& out);
// The account a stored payment or receipt names in DepositAccount; for one saved without it, the
// account the windows offer for "Checking Account" (LCashAccountOrMainBank), so that a record of an
// older version posts to the business's own bank account in a chart that names it otherwise.
void LRecordDepositAccount(const LProfile& profile, const LDataRecord& record, LShortString& out);
// The group names "Assets", "Liabilities", "Equity", "Income", "Expenses"; "" otherwise.
const char* GetAccountTypePluralName(int type);
// The kind whose label is label (1 to 9); 0 for "--- None ---" and any other text.
int FindDefaultAccountKind(const char* label);

// The sum of TotalBalance over every non-header account of the type, deleted ones included.
int64_t SumAccountTypeBalances(const LProfile& profile, int type);
// OpeningBalance plus the month balances from BalanceFirst to the end of year/month.
int64_t GetAccountBalanceToMonth(const LDataRecord& account, int year, int month);

// ---- Opening balances ----

// Sets the opening balance of the account number to amount as the user sees it (negated for
// Types 2 to 4) and moves the difference to the account described "Historical Balancing", so the
// opening balances always sum to zero. The balancing account is created (3999, Equity) when the
// business has none; when 3999 is taken by another account, nothing changes and false is
// returned. Setting the balancing account's own opening balance is refused. An unchanged balance
// saves nothing. False when the account does not exist or a save failed; when the balancing
// account cannot be saved the first change is taken back.
[[nodiscard]] bool SetAccountOpeningBalance(const LProfile& profile, const char* number, int64_t amount);
// The locked step of every opening-balance move: adds delta to OpeningBalance and TotalBalance of
// number and takes it from the balancing account's (marking both used); an empty balancing moves
// the account alone. Nothing for delta 0 or for number being the balancing account. False, with
// nothing changed, when either save fails.
[[nodiscard]] bool LMoveOpeningBalance(const char* accountsTable, const char* number, const char* balancing,
                                       int64_t delta);

// ---- Creating, deleting and restoring ----

// Writes one standard row: an existing account that is not deleted is left as it is (false in
// *created); a deleted one is restored; then Description, Type, Header, Cash, Classification and
// TaxIncluded are written (other fields, balances among them, stay) and the row's default kind is
// set in options (saved by the caller). False when the save failed.
[[nodiscard]] bool AddStandardAccount(const LProfile& profile, const LStandardAccount& row, LDataRecord& options,
                                      bool* created = nullptr);
// Every standard row the country admits, in table order (later rows win a default kind), then
// the tax accounts of the business's tax rates; Options is saved. Running it again changes no
// account that exists and is not deleted. False when a save failed.
[[nodiscard]] bool CreateStandardAccounts(const LProfile& profile, const char* country);
// CreateStandardAccounts for the system locale's country.
[[nodiscard]] bool CreateDefaultChartOfAccounts(const LProfile& profile);
// Copies the account definitions of source (another business's data folder) into business,
// without their balances, month balances, used flags or reconciliation dates, and the source's
// nine default-account links. Accounts that exist in business keep everything they have. False
// when a save failed or source has no readable Accounts table.
[[nodiscard]] bool ImportChartOfAccounts(const LProfile& profile, const char* sourceFolder);

enum class LAccountDeletion { kDeleted, kRemoved, kUsed, kHasBalance, kMissing, kFailed };
// The Delete command on one account: a used account or one with a balance is kept (kUsed,
// kHasBalance); a deleted one is removed for good (kRemoved), first clearing the first default
// kind that names it; any other is marked Deleted (kDeleted).
LAccountDeletion DeleteAccount(const LProfile& profile, const char* number);
// Clears Deleted of a deleted account; false when there is none or the save failed.
[[nodiscard]] bool RestoreAccount(const LProfile& profile, const char* number);

// ---- The checked saves of the account dialogs ----

// An input error: the message and the control it is shown at (0 when none).
// A question to answer first (question set, message its text, nothing written): the caller asks
// it and calls again with the answer in the input.
struct LAccountFormOutcome {
  bool ok = false;
  bool question = false;
  int control = 0;
  std::string message;
};

// The "Create New Account" section of the new account dialog. subType is the index of the Type's
// pull-down (Asset: 1 Bank Account, 2 Other Asset; Liability: 1 Credit Card, 2 Loan Account,
// 3 Other Liability; Income: 1 Operating, 2 Non-Operating; Expenses: 1 Cost of Sales,
// 2 Operating, 3 Non-Operating).
struct LNewAccountInput {
  std::string name;
  int type = 0;  // 0 when no Type is chosen
  int subType = 0;
  int classification = 0;
  bool header = false;
  bool cash = false;
  bool taxIncluded = false;
  std::string number;
  std::string openingBalance = "0";
  int defaultKind = 0;
};
// Its field table; the controls are those its refusals name.
const std::vector<LFormField<LNewAccountInput>>& LNewAccountFormFields();
LFormTableLayout LNewAccountFormLayout();
// Whether the classification pull-down is asked for the Type and sub-type.
bool IsNewAccountClassificationAsked(int type, int subType);
// The Add button: the checks in the dialog's order, then the account is created, its opening
// balance set and its default kind linked.
LAccountFormOutcome AddNewAccount(const LProfile& profile, const LNewAccountInput& input);

// The nine rows of the linked accounts dialog: a number and a description for each kind 1 to 9
// (index kind - 1).
struct LLinkedAccountsInput {
  std::string number[9];
  std::string description[9];
};
// The dialog's OK: refused when any text is empty; otherwise each row in the dialog's order makes
// its number the default of its kind and creates (or restores) the account with the row's values.
LAccountFormOutcome SaveLinkedAccounts(const LProfile& profile, const LLinkedAccountsInput& input);

// The account properties dialog's OK for the account number (the number it was opened with).
// subClass is the pull-down's index (-1 for Types without one, which means derived). The opening
// balance is not changed for the balancing account and the receivable and payable accounts that
// invoices and bills use.
struct LAccountPropertiesInput {
  std::string number;
  std::string newNumber;
  std::string name;
  bool header = false;
  bool cash = false;
  bool taxIncluded = false;
  int subClass = -1;
  int classification = 0;
  std::string openingBalance = "0";
  int defaultKind = 0;
  // The answer to "Are you sure you want to change the account number ?" (titled "Account
  // Number", buttons "Change" and "No") when newNumber differs from number: unasked (the save
  // asks it), change (every ledger line and the reconciliation file of the old number move to the
  // new one, then the account's record) or keep the old number (the other fields are saved).
  enum NumberChange { kNumberChangeUnasked, kNumberChangeYes, kNumberChangeNo };
  NumberChange numberChange = kNumberChangeUnasked;
  // What the dialog showed when it opened (LReadAccountProperties, LRememberForm with
  // LAccountPropertiesFields), when it is of number: the save then holds the form-edit lock from
  // its read of the account through its write, and writes only the fields this dialog changed; a
  // field another save changed meanwhile keeps that change, and one both changed is refused by
  // name, with nothing written. Without a base the dialog's values are written as they are.
  LFormBase formBase;
};
LAccountFormOutcome SaveAccountProperties(const LProfile& profile, const LAccountPropertiesInput& input);
// Whether the properties dialog offers the account's opening balance: not for the balancing
// account and the receivable and payable accounts that invoices and bills use.
bool LIsAccountOpeningBalanceOffered(const LProfile& profile, const LDataRecord& account);
// The account of number as the properties dialog shows it (number, newNumber, name, the flags,
// the sub-class and the classification; the opening balance and default kind are left as the
// input's defaults). False when the account cannot be read.
bool LReadAccountProperties(const LProfile& profile, const char* number, LAccountPropertiesInput& out);
// The fields of the properties dialog that a save merges: "Account Name", "Header", "Cash",
// "Tax Included", "Sub-Class" and "Classification".
const std::vector<LFormField<LAccountPropertiesInput>>& LAccountPropertiesFields();
// Every control of the account form (the merge's fields, the number, the opening balance and the
// default kind), each with the dialog's control and the page's field that show it: the table the
// page reads and writes by.
const std::vector<LFormField<LAccountPropertiesInput>>& LAccountPropertiesFormFields();
// That table's layout against LAccountPropertiesInput: the form does not show the number it was
// opened for, the answer about a new number and its base.
LFormTableLayout LAccountPropertiesFormLayout();
