#pragma once
// The account dialogs of the chart of accounts: Account Properties (one account edited, its
// number changed throughout the ledger after a question, SaveAccountProperties) and the New
// Account Dialog (standard and sample accounts ticked and added, or one account made from the
// "Create New Account" section, AddNewAccount), which stays open for several creations.
//
// Main thread only.

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs of the properties dialog.
namespace LAccountPropertiesIds {
enum : int {
  kNumberLabel = 104, kNumber = 103, kTypeLabel = 106, kType = 105, kSubClassLabel = 108, kSubClass = 107,
  kClassificationLabel = 110, kClassification = 109, kNameLabel = 112, kName = 111, kHeader = 113, kCash = 114,
  kTaxIncluded = 115, kOpeningLabel = 117, kOpening = 116, kKindLabel = 119, kKind = 118,
};
}  // namespace LAccountPropertiesIds

// Control IDs and commands of the new account dialog.
namespace LNewAccountIds {
enum : int {
  kStandardGroup = 101, kStandardList = 102, kAddStandard = 103, kNewGroup = 104, kNameLabel = 105, kName = 106,
  kTypeGroup = 107, kAsset = 108, kAssetType = 109, kLiability = 110, kLiabilityType = 111, kEquity = 112,
  kIncome = 113, kIncomeType = 114, kExpenses = 115, kExpensesType = 116, kClassificationLabel = 117,
  kClassification = 118, kHeader = 119, kNumberLabel = 120, kNumber = 121, kAdd = 122, kTaxIncluded = 123,
  kKindLabel = 124, kKind = 125, kOpeningLabel = 126, kOpening = 127, kCash = 128,
  kCmdSubType = 1001, kCmdListClick = 1002, kCmdCheckAll = 1003, kCmdUncheckAll = 1004, kCmdListMenu = 1005,
};
}  // namespace LNewAccountIds

// Runs Account Properties for the account number over owner; true when saved, with savedNumber
// (may be null) holding the account's number as saved (the new one after a number change).
bool RunAccountPropertiesDialog(LWindow* owner, LProfile& profile, const char* number, LShortString* savedNumber);

// Runs the New Account Dialog over owner until Done; result (may be null) then holds the
// description of the last account created while it was open, or is empty.
void RunAddNewAccountDialog(LWindow* owner, LProfile& profile, LShortString* result);
