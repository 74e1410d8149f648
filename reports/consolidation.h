#pragma once
// Consolidated statements over several businesses of one installation: the businesses that can
// be chosen (the shared data folder and the folders directly inside its MultiBus folder) with
// their currency and its stored rate, the currency codes to choose from, the rates remembered in
// the shared settings ("CurrencyRates"), and the business list with exact rates that the balance
// sheet, the income statement and the cash flow statement take. The choosing dialog and the web
// page build on these.
//
// Everything runs on the caller's thread; the shared settings file is read and written whole by
// each call, as the shared settings are.

#include <string>
#include <vector>

#include "business/ledger/account_balances.h"

class LProfile;

struct LConsolidationBusiness {
  std::string name;      // Name of the business's Misc record Company
  std::string currency;  // its DefaultCurrency ("USD" when none)
  std::string rate;      // the stored rate of that currency ("1.0" when none)
  std::string folder;    // its data folder, resolved
  bool current = false;  // it is the business the dialog was opened from
};

// The shared data folder's business, then every entry of its MultiBus folder (hidden entries and
// "__MACOSX" passed over) that resolves to a folder directly inside it, in name order. An entry
// that is not such a folder (a file, a link leading elsewhere) is left out and its name added to
// leftOut (when given).
void LListConsolidationBusinesses(const LProfile& current, std::vector<LConsolidationBusiness>& out,
                                  std::vector<std::string>* leftOut = nullptr);

// The currency codes stored in "CurrencyRates" together with AUD, CDN, EUR, GBP, MXN, RUB, USD
// and YEN, each once, in byte order.
std::vector<std::string> LConsolidationCurrencies();

// Stores rate as the rate of currency in "CurrencyRates": at the last index already naming the
// currency, or at Count + 1 (and Count grows). False when the settings could not be written.
[[nodiscard]] bool LStoreCurrencyRate(const char* currency, const char* rate);

// One ticked business of the dialog: its folder, the currency chosen and the rate as shown.
struct LConsolidationChoice {
  std::string folder;
  std::string currency;
  std::string rate;
};

// Builds the business list of the ticked businesses, in the dialog's way: each node put at the
// front, each business's currency written into its own Company record and each rate into
// "CurrencyRates". The rates are read with the current business's decimal symbol, exactly. A rate
// that is empty, negative or not a number, or a folder that is not a business of the
// installation, refuses the whole list: false, list null, problem naming the business and what
// is wrong, nothing written. A currency or rate that cannot be saved also answers false, list
// null, naming the business. On success the caller frees the list (LFreeBusinessRateList).
[[nodiscard]] bool LBuildConsolidation(const LProfile& current, const std::vector<LConsolidationChoice>& ticked,
                                       LBusinessRate*& list, std::string& problem);
