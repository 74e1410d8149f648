#pragma once
// The item window: the modal two-page sheet (Item, Inventory) in which one item is created or
// edited. The pages only show and gather: OK gathers both pages into an LItemSheetValues through
// the item form's field table and hands them to SaveItemSheet (contacts/items.h), which checks
// them and writes; a refusal brings its page to the front and shows at the named control. An
// item edited in the window and meanwhile by another process keeps the other's changes to fields
// the window's user left alone, and a change of the same field is refused.
//
// Main thread only.

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs of the pages (the operation's refusals name the same IDs).
namespace LItemWindowIds {
enum : int {
  // Item page.
  kCode = 8601, kCodeLabel = 8602, kDescription = 8603, kDescriptionLabel = 8604, kPrice = 8606, kPriceLabel = 8607,
  kCost = 8608, kCostLabel = 8609, kTax = 8610, kTaxLabel = 8611, kIncome = 8612, kIncomeLabel = 8613,
  kExpense = 8614, kExpenseLabel = 8615,
  // Inventory page.
  kManage = 9601, kQuantity = 9602, kQuantityLabel = 9603, kIdeal = 9604, kIdealLabel = 9605, kWarning = 9606,
  kWarningLabel = 9607,
};
// Commands of the Item page: an account pull-down changed, a price box left.
enum : int { kCmdIncomeChanged = 1001, kCmdExpenseChanged = 1002, kCmdPriceLeft = 1005, kCmdCostLeft = 1006 };
}  // namespace LItemWindowIds

// Runs the sheet for the item code (empty: a new item) over the owner. True when it closed with
// OK; code then holds the item's final code.
bool ShowItemDialog(LWindow* owner, LProfile& profile, LShortString& code);

// The main window's New Item: the sheet for a new item.
void ShowNewItemWindow(LWindow* owner, LProfile& profile);
