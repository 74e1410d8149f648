#pragma once
// The account line dialog ("Add Account" / "Edit Account") of the journal entry's allocation grid:
// one line's account (number and description following each other), amount, tax and DR or CR side,
// over LAccountLineModel (ledger/account_line.h), which holds the side and tax choices that follow
// the account and the checks of OK. The dialog writes no record: its fields are its interface with
// the opener.
//
// Main thread only.

#include <cstdint>

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs.
namespace LAccountLineIds {
enum : int { kNumber = 102, kNumberLabel = 103, kDescription = 104, kDescriptionLabel = 105, kAmount = 106,
             kAmountLabel = 107, kTax = 108, kTaxLabel = 109, kSide = 110, kSideLabel = 111,
             kCmdAmountLeft = 121, kCmdAmountEntered = 122 };
}  // namespace LAccountLineIds

// The line the dialog edits: in, what it shows; out, what OK took.
struct LAccountLine {
  LShortString number;
  LShortString description;  // out only: the description follows the number
  int64_t amount = 0;
  LShortString taxName;      // empty when none
  LShortString side;        // "DR" or "CR"; empty: the account's normal side
};

// Runs the dialog over owner. taxes offers the tax pull-down; keepTitle keeps "Edit Account" (a
// new line is titled "Add Account"). True after OK, line then holding what was entered.
bool RunAccountLineDialog(LWindow* owner, const LProfile& profile, LAccountLine& line, bool taxes, bool keepTitle);
