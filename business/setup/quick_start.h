#pragma once
// The quick start of a new business without its windows: what each page of the Quick Start wizard
// checks and stores (business details, currency, Canadian province, business type, chart of
// accounts with optional opening balances), the stores that follow the wizard's run, and one
// operation that checks every answer before it stores any of them. The wizard's pages gather their
// controls into LQuickStartAnswers and call the page operations; the terminal set-up calls
// ApplyQuickStart.
//
// Thread safety: reentrant; the context belongs to the calling thread.

#include <string>

class LProfile;

enum class LBusinessType : int { kProduct = 0, kService = 1, kServiceAndProduct = 2 };
enum class LChartChoice : int { kDefault = 0, kManual = 1, kImport = 2 };

struct LQuickStartAnswers {
  std::string name;
  std::string address;  // empty: the stored address stays
  std::string contact;  // empty: the stored contact details stay
  // The currency page, asked only while the business has no currency symbol.
  std::string currencySymbol;
  std::string currencyName;
  // The province page (locale CA): a province code ("ON", "QC", ...); empty applies no rates.
  std::string province;
  LBusinessType businessType = LBusinessType::kProduct;
  LChartChoice chart = LChartChoice::kDefault;
  bool openingBalances = false;  // with the default chart: set the two balances below
  std::string checkingBalance;
  std::string creditCardBalance;
};

// A refusal: the page's message and the control it is shown at.
struct LQuickStartOutcome {
  bool ok = true;
  int control = 0;
  std::string message;
};

// The province names of the province page, in list order, with their codes; the last item is a
// single space without a code.
inline constexpr int kProvinceCount = 14;
const char* LProvinceName(int index);
const char* LProvinceCode(int index);

// The province proposed for the locale's language: Quebec ("fr"), else Ontario (list indexes).
int LProposedProvinceIndex();
// A text field of one of the business's Misc records ("" when it is not stored).
std::string LStoredMiscText(const LProfile& profile, const char* record, const char* field);

// True when the business has been through the quick start (or was set up by hand): a Company
// Name is stored, or the quick start's AccountsUpdated mark. (The tax accounts a business gets
// when it is first opened do not count.)
bool IsBusinessSetUp(const LProfile& profile);
// True when the business's currency symbol is empty, so the currency page is asked.
bool IsCurrencyPageNeeded(const LProfile& profile);
// True when the import choice is offered: this business's name differs from the primary's.
bool IsChartImportOffered(const LProfile& profile);
// The question of the bank account's opening balance, named as the chart names the account: the
// business's account 1110 when it exists, else the default chart's for country ("Checking Account
// Opening Balance:", "Cheque Account Opening Balance:").
std::string LQuickStartBankBalanceQuestion(const LProfile& profile, const char* country);

// The checks of the business details page: a name, and one that no other business carries in any
// letter case (a name equal to the stored one is kept as it is).
LQuickStartOutcome CheckQuickStartBusinessName(const LProfile& profile, const std::string& name);
// The checks of the chart of accounts page (no store). country: the locale's country.
LQuickStartOutcome CheckQuickStartAccounts(const LProfile& profile, const LQuickStartAnswers& answers,
                                           const char* country);

// The pages' OK steps, each storing what its page stores. False (with the outcome's message)
// when a check refused or a save failed.
LQuickStartOutcome SaveQuickStartBusinessPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country);
LQuickStartOutcome SaveQuickStartCurrencyPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country);
LQuickStartOutcome SaveQuickStartProvincePage(LProfile& profile, const LQuickStartAnswers& answers);
LQuickStartOutcome SaveQuickStartBusinessTypePage(LProfile& profile, const LQuickStartAnswers& answers);
LQuickStartOutcome SaveQuickStartAccountsPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country);
// What follows the wizard's run, whatever its outcome: a placeholder name when it was cancelled
// without one, AccountsUpdated, the default vehicle, a salesperson named after the login (from the
// user database, not from the environment) and the tax display options. False when a save failed.
[[nodiscard]] bool FinishQuickStart(LProfile& profile, bool cancelled, const char* country);

// Every page in the wizard's order, then FinishQuickStart; every check runs before anything is
// stored, so a refused answer leaves the business as it was.
LQuickStartOutcome ApplyQuickStart(LProfile& profile, const LQuickStartAnswers& answers, const char* country);
