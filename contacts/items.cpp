// The item sheet's checks and save, then the item look-ups, then the stock given back and the delete.
#include "contacts/items.h"

#include <cmath>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/item_stock.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// A refusal carries one of these ids to point at the box that was wrong. ItemFormFields spells the
// same numbers as literals, so an id changed here must be changed there too.
constexpr int32_t kCodeControl = 8601;
constexpr int32_t kDescriptionControl = 8603;
constexpr int32_t kPriceControl = 8606;
constexpr int32_t kCostControl = 8608;
constexpr int32_t kIncomeControl = 8612;
constexpr int32_t kExpenseControl = 8614;
// Measured after trimming: a code of length 100 passes this limit and 101 is refused.
// LCheckRecordKey can still turn down a shorter code as too long for the folder.
constexpr size_t kMaxItemCode = 100;

// Shown for the selling price and the purchase price alike. The 0 has to be typed, because
// ReadPrice turns down a box without a digit.
const char kPriceText[] = "Enter a proper currency value. For description only (non charge items) enter 0.";

// The null test comes first, so a profile without a data store gives false here instead of a null
// dereference. On true, folder is what the record calls below work in.
bool OpenItems(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "Items");
}

// A typed price: digits present and a well-formed amount; the amount and its decimals.
bool ReadPrice(const LProfile& profile, const char* text, int64_t* amount, int* decimals) {
  // The parse runs last and fills amount and decimals, so a text that fails the first two tests
  // leaves both as the caller set them.
  return LHasDigit(&profile, text) && IsValidAmountText(profile, text) &&
         ParseMoneyTextChecked(profile.m_regional, text, amount, decimals);
}

// The kCreateAccountItem text can stand in the account box without being an account, so it is
// treated like an empty choice.
bool IsAccountTitle(const LShortString& title) { return !title.IsEmpty() && !(title == kCreateAccountItem); }

// A quantity box: empty, or digits with thousands symbols and one decimal symbol.
bool ReadQuantityItems(const LProfile& profile, const LShortString& typed, double* value, bool* empty) {
  // Normalising changes the text in place, so it works on a copy and the typed value stays as it
  // was.
  LShortString text = typed;
  // On false, value and empty are left untouched. On true, a blank box gives 0 with empty set,
  // while a typed 0 gives 0 with empty clear; SaveItem stores the two differently.
  if (!NormalizeAmountText(&profile, text)) return false;
  *empty = text.IsEmpty();
  *value = *empty ? 0.0 : LParseLocaleNumber(profile.DecimalSymbol(), text.c_str());
  return true;
}

}  // namespace

// The checks run in the order of the sheet and the first one that fails is returned. The record is
// changed in memory and reaches the store in the single Commit near the end, so a refusal leaves
// the stored item as it was.
LOperationOutcome SaveItem(LProfile& profile, const LItemPageValues& item, const LItemInventoryValues& inventory,
                           LShortString& code) {
  LShortString folder;
  if (!OpenItems(profile, folder)) return LOperationOutcome::Failed("The business is not open.");

  // ---- Item page.
  LShortString newCode;
  LTrimmedCopy(item.code.c_str(), newCode);
  if (newCode.IsEmpty())
    return LOperationOutcome::Refused(kCodeControl, "Code",
                                      "Enter an item code. The item code must be unique. It is usually just a few "
                                      "letters.");
  if (newCode.Length() > kMaxItemCode || LCheckRecordKey(folder, newCode.c_str()) == LKeyCheck::kTooLong)
    return LOperationOutcome::Refused(kCodeControl, "Code", "Enter a shorter item code.");
  if (LCheckRecordKey(folder, newCode.c_str()) == LKeyCheck::kBadCharacter)
    return LOperationOutcome::Refused(kCodeControl, "Code",
                                      "A name cannot hold control characters or the characters / and \\.");
  LLongString description(item.description.c_str());
  LTrim(description);
  if (description.IsEmpty()) return LOperationOutcome::Refused(kDescriptionControl, "Description", "Enter a description text.");
  int64_t value = 0, cost = 0;
  int valueDigits = 0, costDigits = 0;
  if (!ReadPrice(profile, item.price.c_str(), &value, &valueDigits))
    return LOperationOutcome::Refused(kPriceControl, "Value", kPriceText);
  if (!ReadPrice(profile, item.cost.c_str(), &cost, &costDigits))
    return LOperationOutcome::Refused(kCostControl, "Cost", kPriceText);
  if (!IsAccountTitle(item.incomeAccount))
    return LOperationOutcome::Refused(kIncomeControl, "PLAccount",
                                      "Enter an account (usually just Sales) for the Accounting Report.");
  if (!IsAccountTitle(item.expenseAccount))
    return LOperationOutcome::Refused(kExpenseControl, "ExpenseAccount",
                                      "Enter an expense account for the Accounting Report.");
  // A code whose record has gone meanwhile counts as not existing, and the save goes on as for a
  // new item.
  const bool exists = !code.IsEmpty() && LRecordExists(folder, code.c_str());
  // A taken code is refused except in two cases: the item keeps its own code, or both codes lead
  // to the same record file. The second lets an item be renamed to another spelling of its code,
  // such as abc to ABC, where the folder does not tell the two apart.
  if (!(exists && newCode == code) && LRecordExists(folder, newCode.c_str()) &&
      !(exists && LIsSameRecordFile(folder, code.c_str(), newCode.c_str())))
    return LOperationOutcome::Refused(kCodeControl, "Code", "An item with the same code already exists.");

  // ---- Inventory page.
  double quantities[3] = {0, 0, 0};
  bool empty[3] = {true, true, true};
  if (inventory.opened) {
    const LShortString* texts[3] = {&inventory.quantity, &inventory.ideal, &inventory.warning};
    // Index 0 is the quantity, 1 the ideal and 2 the warning in texts, kControls, kFields,
    // quantities and empty alike; reordering one of them means reordering them all.
    static const int32_t kControls[3] = {9602, 9604, 9606};
    static const char* const kFields[3] = {"Quantity", "IdealQuantity", "WarnQuantity"};
    for (int i = 0; i < 3; ++i) {
      if (!ReadQuantityItems(profile, *texts[i], &quantities[i], &empty[i]))
        return LOperationOutcome::Refused(kControls[i], kFields[i], "Must be positive number.");
    }
    // An empty ideal box counts as 0 here, so a warning of 5 without an ideal is refused. Ideal 10
    // with warning 10 passes, and a warning of 0 or an empty one is not compared.
    if (quantities[2] > 0 && quantities[2] > quantities[1])
      return LOperationOutcome::Refused(9606, "WarnQuantity", "Must not be greater than ideal quantity.");
    // This comes after the checks, so a malformed quantity is refused even when the stock is not
    // managed. The empty flags stay as read: a box holding 7 is stored as 0, a blank one loses its
    // field.
    if (!inventory.manage) quantities[0] = quantities[1] = quantities[2] = 0;
  }

  // ---- Writes.
  LDataRecord record;
  if (exists) {
    // Loading before setting keeps the record's fields that the sheet does not show.
    if (!record.Load(folder, code.c_str())) return LOperationOutcome::Failed("The item could not be read.");
    // The documents' moves are kept under the old code: the books check learns the new code's anew.
    if (!(newCode == code)) record.DeleteField(kItemStockMovedOpening);
    record.SetKey(newCode.c_str());
  } else {
    record.Bind(folder, newCode.c_str());
  }
  record.SetString("Description", description.View());
  record.SetInt64("Value", value);
  record.SetInt("ValueDigits", valueDigits);
  record.SetInt64("Cost", cost);
  record.SetInt("CostDigits", costDigits);
  record.SetInt("TaxRate", item.taxChoice);
  SetItemPLAccount(record, item.incomeAccount.c_str());
  SetItemExpenseAccount(record, item.expenseAccount.c_str());
  // When the page was not opened its values are just defaults, so the stored quantities and
  // ManageInventory are left alone.
  if (inventory.opened) {
    static const char* const kFields[3] = {"Quantity", "IdealQuantity", "WarnQuantity"};
    for (int i = 0; i < 3; ++i) {
      // A missing field and a stored 0 differ: ReadItemSheetValues shows the first as a blank box
      // and the second as a number.
      if (empty[i])
        record.DeleteField(kFields[i]);
      else
        record.SetDouble(kFields[i], quantities[i]);
    }
    record.SetString("ManageInventory", inventory.manage ? "1" : "0");
  }
  if (!record.Commit()) return LOperationOutcome::Failed("The item could not be saved.");
  // Set after the commit, so on a refusal or failure the caller's code still names the item it was
  // editing.
  code = newCode;
  return LOperationOutcome::Saved();
}

namespace {

// A missing field reads as -1, which is below the currency's digits and so falls back to them.
int StoredDigits(const LProfile& profile, const LDataRecord& item, const char* field) {
  return ItemShownDigits(profile, item.GetInt(field, -1));
}

}  // namespace

int ItemShownDigits(const LProfile& profile, int storedDigits) {
  // With a currency of 2 digits, a stored 3 gives 3, while a stored 0 or -1 gives 2.
  return storedDigits < profile.CurrencyDigits() ? profile.CurrencyDigits() : storedDigits;
}

int ItemPriceDigits(const LProfile& profile, const LDataRecord& item) { return StoredDigits(profile, item, "ValueDigits"); }
int ItemCostDigits(const LProfile& profile, const LDataRecord& item) { return StoredDigits(profile, item, "CostDigits"); }

// Choices are one ahead of the rate numbers: choice 3 reads the name of rate 2. The name stays
// empty for 0, for a negative choice and when the Tax record cannot be read.
void GetItemTaxName(const LProfile& profile, int taxChoice, LShortString& out) {
  out.Clear();
  if (taxChoice == 1) {
    out = "None";
  } else if (taxChoice > 1) {
    LDataRecord tax;
    if (LReadMiscRecord(profile, "Tax", tax)) ReadTaxName(tax, taxChoice - 1, out);
  }
}

// The name is filled in place inside the map, so an empty result is remembered too and not looked
// up again. The returned reference stays good while this object lives, since an unordered_map does
// not move its elements when it grows.
const LShortString& LItemTaxNames::Of(int taxChoice) {
  auto found = m_names.find(taxChoice);
  if (found == m_names.end()) {
    found = m_names.emplace(taxChoice, LShortString()).first;
    GetItemTaxName(m_profile, taxChoice, found->second);
  }
  return found->second;
}

const std::vector<LFormField<LItemSheetValues>>& ItemFormFields() {
  using V = LItemSheetValues;
  using P = LItemPageValues;
  using I = LItemInventoryValues;
  using B = LFormBinding;
  auto field = [](const char* name, LFormControl<V> control) { return LFormBound<V>(name, {std::move(control)}); };
  // Built at the first call and shared from then on; SaveItemSheet and ItemFormLayouts read this
  // same table.
  static const std::vector<LFormField<V>> fields = {
      field("Item Code", LFormBind(B::kTrimmedText, 8601, &V::item, &P::code).OnPage(101)),
      field("Description", LFormBind(B::kMultiLine, 8603, &V::item, &P::description).OnPage(102)),
      field("Selling Price", LFormBind(B::kMoney, 8606, &V::item, &P::price).OnPage(103)),
      field("Purchase Price", LFormBind(B::kMoney, 8608, &V::item, &P::cost).OnPage(104)),
      // The item at place k of the tax pull-down is choice k.
      field("Tax", LFormPlaceOf(LFormBind(B::kChoice, 8610, &V::item, &P::taxChoice).OnPage(201))),
      field("Income Account", LFormBind(B::kChoice, 8612, &V::item, &P::incomeAccount).OnPage(400)),
      field("Expense Account", LFormBind(B::kChoice, 8614, &V::item, &P::expenseAccount).OnPage(401)),
      field("Manage Inventory", LFormBind(B::kCheck, 9601, &V::inventory, &I::manage).OnPage(301)),
      // Quantities as typed: the save reads them in the business's symbols.
      field("Current Quantity", LFormBind(B::kText, 9602, &V::inventory, &I::quantity).OnPage(302)),
      field("Ideal Quantity", LFormBind(B::kText, 9604, &V::inventory, &I::ideal).OnPage(303)),
      field("Warning Quantity", LFormBind(B::kText, 9606, &V::inventory, &I::warning).OnPage(304)),
  };
  return fields;
}

std::vector<LFormTableLayout> ItemFormLayouts() {
  using V = LItemSheetValues;
  // These two members have no entry in ItemFormFields, so the layouts are told about them
  // separately.
  const std::vector<LFormSpan> notShown = {LFormSpanOf(&V::inventory, &LItemInventoryValues::opened),
                                           LFormSpanOf(&V::formBase)};
  return {LFormOuterLayoutOf<V>("LItemSheetValues", {LFormSpanOf(&V::item), LFormSpanOf(&V::inventory)}, notShown),
          LFormPartLayoutOf("LItemPageValues", ItemFormFields(), &V::item, notShown),
          LFormPartLayoutOf("LItemInventoryValues", ItemFormFields(), &V::inventory, notShown)};
}

void NewItemAccounts(const LProfile& profile, LShortString& income, LShortString& expense) {
  // An empty record names no account of its own, which leaves the getters with what the profile
  // provides.
  const LDataRecord none;
  GetItemPLAccount(none, profile, income);
  GetItemExpenseAccount(none, profile, expense);
  if (income.IsEmpty()) income = "General Sales";
  if (expense.IsEmpty()) expense = "General Products Purchased";
}

bool ReadItemSheetValues(LProfile& profile, const char* code, LItemSheetValues& values) {
  // Cleared before the first test, so a false return leaves a blank sheet and not the values of an
  // earlier item.
  values = LItemSheetValues();
  LShortString folder;
  LDataRecord item;
  if (!code || !*code || !OpenItems(profile, folder) || !item.Load(folder.c_str(), code)) return false;
  values.item.code = item.Key();
  item.GetLongString("Description", "", values.item.description);
  FormatMoneyText(profile, item.GetInt64("Value", 0), values.item.price, "", ItemPriceDigits(profile, item),
                  kLMoneyTextPlain);
  FormatMoneyText(profile, item.GetInt64("Cost", 0), values.item.cost, "", ItemCostDigits(profile, item), kLMoneyTextPlain);
  values.item.taxChoice = item.GetInt("TaxRate", 0);
  GetItemPLAccount(item, profile, values.item.incomeAccount);
  GetItemExpenseAccount(item, profile, values.item.expenseAccount);
  LItemInventoryValues& inventory = values.inventory;
  // Both pages are filled from the record here, so the inventory values count as real ones and
  // SaveItem will write them.
  inventory.opened = true;
  inventory.manage = item.GetBool("ManageInventory", false);
  LShortString* texts[3] = {&inventory.quantity, &inventory.ideal, &inventory.warning};
  static const char* const kFields[3] = {"Quantity", "IdealQuantity", "WarnQuantity"};
  // For an item whose stock is not managed the boxes stay empty even when its record still holds
  // quantities.
  for (int i = 0; i < 3; ++i)
    if (inventory.manage && item.HasField(kFields[i])) FormatDecimalNumber(profile, *texts[i], item.GetDouble(kFields[i]));
  return true;
}

LOperationOutcome SaveItemSheet(LProfile& profile, const LItemSheetValues& values, LShortString& code) {
  // A saved outcome here means that nothing was found broken, not that something was written.
  const LOperationOutcome broken = LRefuseBrokenFormText(ItemFormFields(), values, false);
  if (!broken.IsSaved()) return broken;
  LShortString folder;
  // Falls back to a plain save when the table cannot be opened, when the base belongs to another
  // code, or when the item no longer exists. SaveItem then reports the first case itself and
  // creates the item in the last.
  if (!OpenItems(profile, folder) || !values.formBase.IsFor(code.c_str()) || !LRecordExists(folder, code.c_str()))
    return SaveItem(profile, values.item, values.inventory, code);
  // The three functions read the stored sheet, adjust the merged one and write it. Code is
  // captured by reference, so a rename done by SaveItem reaches the caller.
  return LSaveFormEdits(
      ItemFormFields(), profile.DataFolder(), "item", values,
      [&](LItemSheetValues& stored) { return ReadItemSheetValues(profile, code.c_str(), stored); },
      [](LItemSheetValues& merged, const LItemSheetValues& stored) {
        // An unopened page holds blanks its user never typed; taking the stored page keeps them
        // from being saved as cleared quantities.
        if (!merged.inventory.opened) merged.inventory = stored.inventory;
      },
      [&](const LItemSheetValues& sheet) { return SaveItem(profile, sheet.item, sheet.inventory, code); });
}

// The lines come from the stored invoice, so this must run while the number can still be found. A
// null, empty or unknown number changes nothing.
void ReturnInvoiceStock(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  if (number && *number && FindInvoiceByNumber(&profile, &invoice, number)) AdjustItemStock(profile, invoice, 1);
}

namespace {

// True when a line of some recurring invoice names the code exactly.
bool UsedByRecurringInvoice(LProfile& profile, const char* code) {
  if (!profile.m_recurringInvoices) return false;
  LDataTableScan scan(profile.m_recurringInvoices->Folder());
  // An empty folder leaves the first record unbound, and the loop does not run. The search reads
  // the recurring invoices one after another and ends at the first match.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const int count = scan.Record().GetInt("ItemCount", 0);
    // Lines are numbered from 1: an ItemCount of 2 reads Item1Code and Item2Code.
    for (int i = 1; i <= count; ++i) {
      LShortString name, value;
      LFormatShortText(name, "Item%dCode", i);
      scan.Record().GetString(name.c_str(), "", value);
      if (value == code) return true;
    }
  }
  return false;
}

}  // namespace

LOperationOutcome DeleteItem(LProfile& profile, const char* code) {
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items"))
    return LOperationOutcome::Failed("The business cannot be opened.");
  // Asked before the delete, so a refused item keeps its record. The refusal names control 0
  // because no box of the item window is at fault.
  if (UsedByRecurringInvoice(profile, code)) {
    LShortString message;
    LFormatShortText(message, "You can not delete Item %s because it may be referenced by Recurring Invoices.", code);
    return LOperationOutcome::Refused(0, "id", message.c_str());
  }
  // The existence test makes deleting an absent item succeed, so a repeated delete reports no
  // failure.
  if (LRecordExists(items.c_str(), code) && !LDeleteRecord(items.c_str(), code))
    return LOperationOutcome::Failed("The item could not be deleted.");
  return LOperationOutcome::Saved();
}
