#pragma once
// Items: the values of the item window's two pages and the operation that checks and saves them,
// and the item look-ups the documents share. The checks and item creation that documents run over
// their lines before they are recorded are business/documents/item_lines.h.
//
// Outcomes name the window's controls: 8601 code, 8603 description, 8606 price, 8608 cost, 8612
// income account, 8614 expense account, 9602 / 9604 / 9606 the quantities; 143 the lines list.
// Every check of both pages comes before the first write.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/documents/item_lines.h"
#include "business/records/document_lookup.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

struct LItemPageValues {
  LShortString code;
  LLongString description;
  LShortString price;  // as typed
  LShortString cost;
  int32_t taxChoice = 0;  // 0 default, 1 none, k + 1 tax rate k
  LShortString incomeAccount;   // the chosen account's description
  LShortString expenseAccount;
};

struct LItemInventoryValues {
  bool opened = false;  // written only when the user opened the page
  bool manage = false;
  LShortString quantity;
  LShortString ideal;
  LShortString warning;
};

// The OK of the item sheet. code is in/out: empty for a new item, else the item being edited; on
// kSaved it holds the final code. Changing a code renames the item's record only: documents keep
// the code they were recorded with.
LOperationOutcome SaveItem(LProfile& profile, const LItemPageValues& item, const LItemInventoryValues& inventory,
                           LShortString& code);

// The item sheet as a form that edits a stored item: both pages and the base of what the form showed
// (form_edits.h). SaveItemSheet merges with the stored item when the base is of code, so a save
// writes only what its user changed (the stock an invoice took meanwhile stays) and is refused,
// naming the fields, when another save changed the same ones; a sheet saved as shown writes
// nothing. Without a base it is SaveItem.
struct LItemSheetValues {
  LItemPageValues item;
  LItemInventoryValues inventory;
  LFormBase formBase;
};
// The fields of the sheet as its saves compare them, named by their labels, each with the item
// window's control and the page's field that show it.
const std::vector<LFormField<LItemSheetValues>>& ItemFormFields();
// The table's layouts against LItemSheetValues and its two pages: the form does not show whether
// the inventory page was opened and the form base.
std::vector<LFormTableLayout> ItemFormLayouts();
// The stored item code as the sheet shows it (prices with their decimals, the accounts'
// descriptions, the quantities only when the stock is managed); false when it does not exist.
bool ReadItemSheetValues(LProfile& profile, const char* code, LItemSheetValues& values);
// The accounts a new item starts with, in the window and on the page: the business's default
// income and expense accounts, else "General Sales" and "General Products Purchased".
void NewItemAccounts(const LProfile& profile, LShortString& income, LShortString& expense);
LOperationOutcome SaveItemSheet(LProfile& profile, const LItemSheetValues& values, LShortString& code);
// The decimals an item's selling price is shown with: its ValueDigits, at least the currency's;
// the same of its purchase price and CostDigits.
int ItemPriceDigits(const LProfile& profile, const LDataRecord& item);
int ItemCostDigits(const LProfile& profile, const LDataRecord& item);
// The same of a ValueDigits or CostDigits as stored (-1 when missing).
int ItemShownDigits(const LProfile& profile, int storedDigits);
// An item's tax as the item list shows it: empty for choice 0 (the list shows "Default"), "None"
// for 1, else the name of rate choice - 1.
void GetItemTaxName(const LProfile& profile, int taxChoice, LShortString& out);
// The tax names of the items of one list, each choice's read once (GetItemTaxName): a list of
// thousands of items reads the business's taxes once, not once a row. Lives while the list is made.
class LItemTaxNames {
 public:
  explicit LItemTaxNames(const LProfile& profile) : m_profile(profile) {}
  const LShortString& Of(int taxChoice);

 private:
  const LProfile& m_profile;
  std::unordered_map<int, LShortString> m_names;
};

// Gives the line quantities of the invoice number back to the stock of its managed items.
void ReturnInvoiceStock(LProfile& profile, const char* number);

// IsZeroRatedTax is the tax engine's (business/tax/tax_engine.h).

// The item list's delete of the item code: refused (with the list's text) while a line of a
// recurring invoice names the code; failed when its record could not be deleted; an item that does
// not exist is no error.
LOperationOutcome DeleteItem(LProfile& profile, const char* code);
