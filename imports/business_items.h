#pragma once
// Items copied from another business of this user into the current one: the businesses to choose
// from, the items of one, the check whether the two default taxes agree, and the copy itself.
//
// The copy never merges: an item whose code the current business has is skipped, and so is one
// that is gone from the other business. A copied item takes every field of its source under the
// same code, LastUsed emptied and its prices brought to the current business's currency digits.
// Without the tax data every copied item is untaxed (TaxRate 1); with it, the other business's
// rates that the current one lacks by name are appended to the current one's, the items' tax
// choices follow, and, when asked, the current default rate becomes the rate named like the other
// business's default. All of it is one store step: a copy cut off leaves none of it.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"

class LProfile;
class LWaitHandler;

struct LOtherBusiness {
  std::string name;    // Misc Company Name, empty when the folder has none
  std::string folder;  // its data folder
};
// The default business and every further business under MultiBus, less the current business's
// folder (compared without regard to case), sorted by name.
std::vector<LOtherBusiness> ListOtherBusinesses(const LProfile& current);

struct LOtherBusinessItem {
  std::string code, description;
  std::string value;     // the price in the current business's money format
  std::string quantity;  // the stock as the current business writes numbers
};
// The items of the business in folder, in table order; none when it cannot be opened.
std::vector<LOtherBusinessItem> ReadOtherBusinessItems(const LProfile& current, const char* folder);

// True when the two businesses' default taxes agree: the same DefaultRate, the same name byte for
// byte, both percentages and the compound flag. company gets the other business's name.
bool SameDefaultTax(const LProfile& current, const char* folder, std::string& company);

// Copies the items codes of the business in folder into current, as the header says. Saved, with
// copied set to the number of items copied; failed when the other business cannot be opened or
// the store step cannot be written (then nothing was copied). waiter may be null; a stop asked
// between two items ends the copy there, keeping the items before it.
LOperationOutcome ImportItemsFromBusiness(LWaitHandler* waiter, LProfile& current, const char* folder,
                                          const std::vector<std::string>& codes, bool importTaxes,
                                          bool importDefaultRate, int* copied = nullptr);
