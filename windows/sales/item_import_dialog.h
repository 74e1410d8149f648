#pragma once
// "Import Items from Other Business": the other businesses of this user, the items of the one
// chosen with a check box each, then on Import the questions whether to take the tax data and the
// default rate, and the copy (ImportItemsFromBusiness, imports/business_items.h) in the progress
// window "Importing Items". An item whose code the current business has is never overwritten.
//
// Main thread only.

class LProfile;
class LWindow;

namespace LItemImportIds {
enum : int { kBusinessesGroup = 102, kBusinesses = 104, kItemsGroup = 105, kItems = 107, kCmdBusinessChosen = 1001 };
// The columns of the two lists (the item list's first is its check box).
enum : int { kColName = 0, kColFolder = 1 };
enum : int { kColCode = 0, kColDescription = 1, kColValue = 2, kColQuantity = 3 };
}  // namespace LItemImportIds

// Runs the dialog over the owner (only while another business exists). True when it ended with
// Import.
bool RunImportItemsFromBusiness(LWindow* owner, LProfile& profile);
