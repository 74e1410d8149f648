#pragma once
// The business's tax rates as the options sheet's Tax Rates page edits them, without a window: the
// rate list, the tax rate dialog's checked save of a new or changed rate (with the combined rates
// that use a changed percentage, and the rename of the tax in the documents), the delete that
// numbers the remaining rates again, the default rate, and the reset to a country's rates. The
// page, the terminal command and the tests call these; every change writes the Misc record Tax at
// once.
//
// Thread safety: reentrant; the business context belongs to the calling thread.

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

// One rate of the list, in number order.
struct LTaxRateRow {
  int number = 0;
  LShortString name;
  LShortString rateText;  // a simple rate's percentage ("8.25%"), a combined rate's "A+B" text
  bool combined = false;
  double percent = 0;      // a simple rate's percentage
  bool showZero = false;   // ZeroRate%d
  LShortString payableAccount;
  LShortString paidAccount;
};

// The rates 1..TaxSystem; *defaultRate (when given) the rate new items get, 0 for none.
std::vector<LTaxRateRow> ListTaxRates(const LProfile& profile, int* defaultRate = nullptr);

// What the tax rate dialog holds at OK.
struct LTaxRateInput {
  std::string name;
  bool combined = false;
  std::string percent;  // a simple rate's text, "8.5" or "8.5%"
  std::string rate1;    // a combined rate's component names
  std::string rate2;
  bool compound = false;  // rate 2 applied after rate 1
  bool showZero = false;
  std::string payableAccount;  // account descriptions
  std::string paidAccount;
};

// Control IDs of the dialog that refusals name.
inline constexpr int32_t kTaxNameControl = 105, kTaxPercentControl = 108, kTaxRate1Control = 111,
                         kTaxRate2Control = 113;

// Saves rate number (0 adds a new rate) from input, with the dialog's checks in their order
// (refused with the control and its text, nothing written). A changed simple percentage is
// copied into the combined rates that use it; a renamed rate is renamed in the documents through
// the rename job run on waiter (the rate keeps its new name when that job fails; the outcome then
// says so). *number is the saved rate's number.
LOperationOutcome SaveTaxRate(LProfile& profile, int* number, const LTaxRateInput& input, LWaitHandler& waiter);

// Deletes the rates numbered in numbers. Refused, nothing deleted, when one of them is part of a
// combined rate ("%s is assigned to a combined tax rate..."). The rates left are numbered 1, 2, ...
// from the highest old number down, and the default follows its rate (0 when it was deleted).
LOperationOutcome DeleteTaxRates(LProfile& profile, const std::vector<int>& numbers);

// Makes rate number (0: none) the rate that new items get. Refused for a number that is no rate.
LOperationOutcome SetDefaultTaxRate(LProfile& profile, int number);

// Clears every rate and gives the business the current rates of country (two letters; region for
// Canada's provinces) with their tax accounts, as the reset wizard does.
LOperationOutcome ResetTaxRates(LProfile& profile, const char* country, const char* region);

// Sets every item's tax rate to none (TaxRate 1), all items or none of them.
LOperationOutcome ResetItemTaxRates(LProfile& profile);
