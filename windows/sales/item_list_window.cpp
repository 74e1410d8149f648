// The item list window: its tool bar, find row and list, the fill from the Items table, the item
// window for adding and editing, the deletion, the tax cell, Find and Find Next, select mode.
#include "windows/sales/item_list_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "contacts/items.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/scanning.h"
#include "ui/controls/controls.h"
#include "ui/controls/figure_rows.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/sales/item_import_dialog.h"
#include "windows/sales/item_window.h"

namespace {

void (*g_inventoryReport)(LWindow* owner, LProfile& business) = nullptr;

namespace ItemListIds = LItemListIds;

const LVColDynamicGlobal kItemListColumns[] = {{"Item", 10, 0, true},           {"Description", 25, 0, true},
                                  {"Tax ", 12, 0, true},           {"Selling price ", 15, 1, true},
                                  {"Purchase price ", 17, 1, true}, {"Quantity ", 12, 1, true},
                                  {"Last Used", 14, 0, true, true},      {nullptr, 0, 0, false}};
const LVExtCol kItemListCellKinds[] = {{ItemListIds::kColTax, kLCellPullDown}, {-1, 0}};

const LToolBarItemRow kSelectTool = {0, ItemListIds::kCmdSelect, 387, "Select", "Select", "Select this Item"};
const LToolBarItemRow kItemListTools[] = {
    {0, ItemListIds::kCmdAdd, 388, "Add", "Add", "Add a new Item"},
    {0, ItemListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected Item"},
    {0, ItemListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details for the selected Item"},
    {0, ItemListIds::kCmdReport, 355, "Report", "Report", "Print items list"},
};

const LShortcutRow kItemListKeys[] = {
    {kLKeyCommand | 'N', 0, 0, ItemListIds::kCmdAdd},   {kLKeyCommand | kLKeyDelete, 0, 0, ItemListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, ItemListIds::kCmdEdit}, {kLKeyReturn, 0, 0, ItemListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, ItemListIds::kCmdFind},  {kLKeyCommand | 'G', 0, 0, ItemListIds::kCmdFindNext},
};
constexpr int kItemListKeyCount = static_cast<int>(sizeof kItemListKeys / sizeof kItemListKeys[0]);

const char kItemListColumnSettings[] = "ItemListColumnWidths";
const char kItemListSortSettings[] = "ItemListSortSettings";
const int kItemFindColumns[] = {ItemListIds::kColCode, ItemListIds::kColDescription, -1};

const int kItemToolCommands[] = {ItemListIds::kCmdDelete, ItemListIds::kCmdEdit, ItemListIds::kCmdSelect, ItemListIds::kCmdReport, 0};
const LRecordListKind kItemList = {
    "ItemList", 120, 119, "Items", "ItemList", "itemslist", ItemListIds::kList, ItemListIds::kCmdSelection,
    ItemListIds::kCmdDoubleClick, ItemListIds::kCmdMenu, kItemListColumnSettings, kItemListSortSettings,
    "Please select an item", kItemFindColumns, {"Find Item", "No Item Found", "No more items matching '%s' could be found."},
    "No item matching '%s' could be found.", nullptr, kItemToolCommands,
    {ItemListIds::kCmdAdd, ItemListIds::kCmdEdit, ItemListIds::kCmdDelete, ItemListIds::kCmdFind,
     ItemListIds::kCmdFindNext, ItemListIds::kCmdSelect}};

// One cell of an item's row as the list shows it, from its code and list fields.
void ItemCellText(const LProfile& profile, LItemTaxNames& taxNames, const char* code, const LItemRow& row, int column,
                  std::string& text) {
  const LMoneyTextStyle style = kLMoneyTextSymbol | kLMoneyTextGroups;
  LShortString formatted;
  switch (column) {
    case ItemListIds::kColCode: text = code; return;
    case ItemListIds::kColDescription: text = row.description.c_str(); return;
    case ItemListIds::kColTax: {
      const LShortString& taxName = taxNames.Of(row.taxRate);
      text = taxName.IsEmpty() ? "Default" : taxName.c_str();
      return;
    }
    case ItemListIds::kColPrice:
      FormatMoneyText(profile, row.value, formatted, " ", ItemShownDigits(profile, row.valueDigits), style);
      break;
    case ItemListIds::kColCost:
      if (row.cost != 0) FormatMoneyText(profile, row.cost, formatted, " ", ItemShownDigits(profile, row.costDigits), style);
      break;
    case ItemListIds::kColQuantity: FormatDecimalNumber(profile, formatted, row.quantity); break;
    case ItemListIds::kColLastUsed: text = row.lastUsed.c_str(); return;
    default: break;
  }
  text = formatted.c_str();
}

// The columns read alone, from the items' list fields as they stand.
const LFigureRows::Cell kItemListCells[] = {{ItemListIds::kColCode, nullptr},
                                            {ItemListIds::kColDescription, "Description"},
                                            {-1, nullptr}};

// The fields the price, cost and quantity cells are made from.
enum ItemNumberField : int { kItemValue, kItemValueDigits, kItemCost, kItemCostDigits, kItemQuantity, kItemNumberFieldCount };
const std::string_view kItemNumberFieldNames[kItemNumberFieldCount] = {"Value", "ValueDigits", "Cost", "CostDigits",
                                                                       "Quantity"};

// The rows of the list as the Items table's look-up table gave them (or the records, without
// one): a row's texts are made when the list first reads them, so a business of thousands of
// items formats the prices of the rows on the screen, not of every item. The code and the
// description are read alone, and so are the fields of a price, cost or quantity (sorting reads
// one column of every row); the other cells come from the parsed fields of their row.
class LItemListRowTexts : public LFigureRows {
 public:
  explicit LItemListRowTexts(LProfile& business) : LFigureRows(business, kItemListCells), m_taxNames(business) {}

  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    texts.clear();
    if (row >= m_rows.size() || !LParseListedRecord(*m_rows[row].figures, m_item)) return;
    LReadItemRow(m_item, m_fields);
    texts.resize(kItemListColumnCount);
    for (int column = 0; column < kItemListColumnCount; ++column)
      ItemCellText(m_business, m_taxNames, m_item.Key(), m_fields, column, texts[static_cast<size_t>(column)]);
  }
  void CellText(uint64_t row, int column, std::string& text) override {
    if (column == ItemListIds::kColCode || column == ItemListIds::kColDescription) {
      LFigureRows::CellText(row, column, text);
      return;
    }
    text.clear();
    if (row >= m_rows.size() || column < 0 || column >= kItemListColumnCount) return;
    if (column == ItemListIds::kColPrice || column == ItemListIds::kColCost || column == ItemListIds::kColQuantity) {
      if (ReadNumbers(row)) ItemCellText(m_business, m_taxNames, "", m_fields, column, text);
      return;
    }
    if (!LParseListedRecord(*m_rows[row].figures, m_item)) return;
    LReadItemRow(m_item, m_fields);
    ItemCellText(m_business, m_taxNames, m_item.Key(), m_fields, column, text);
  }
  // A quantity's key is the sorter's key of its text, worked out once a quantity: the items of a
  // business share few quantities (most that manage no stock have none).
  bool CellSortKey(uint64_t row, int column, const LListViewSorter& sorter, int64_t* key) override {
    if (column != ItemListIds::kColQuantity || row >= m_rows.size() || !ReadNumbers(row)) return false;
    if (m_quantitySorter != &sorter) {
      m_quantityKeys.clear();
      m_quantitySorter = &sorter;
    }
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof m_fields.quantity);
    memcpy(&bits, &m_fields.quantity, sizeof bits);
    const auto [kept, added] = m_quantityKeys.try_emplace(bits, 0);
    if (added) {
      ItemCellText(m_business, m_taxNames, "", m_fields, column, m_keyText);
      if (!sorter.SortKey(column, m_keyText.c_str(), &kept->second)) {
        m_quantityKeys.erase(kept);
        return false;
      }
    }
    *key = kept->second;
    return true;
  }

 private:
  static constexpr int kItemListColumnCount = ItemListIds::kColLastUsed + 1;
  // The row's price, cost and quantity fields into m_fields in one pass over its text, each as
  // LReadItemRow reads the parsed record (a number's text cut as a short text is); false when the
  // text does not parse.
  bool ReadNumbers(uint64_t row) {
    bool found[kItemNumberFieldCount];
    if (!LRecordTextFields(m_rows[row].Text(), kItemNumberFieldNames, kItemNumberFieldCount, m_numbers, found))
      return false;
    m_fields.value = LRecordValueInt64(m_numbers[kItemValue].View(), 0);
    m_fields.cost = LRecordValueInt64(m_numbers[kItemCost].View(), 0);
    m_fields.valueDigits = LRecordValueInt(m_numbers[kItemValueDigits].View(), -1);
    m_fields.costDigits = LRecordValueInt(m_numbers[kItemCostDigits].View(), -1);
    m_fields.quantity = LRecordValueDouble(m_numbers[kItemQuantity].View(), 0);
    return true;
  }
  LItemTaxNames m_taxNames;  // the tax names as the rows are first read
  LDataRecord m_item;
  LItemRow m_fields;
  LLongString m_numbers[kItemNumberFieldCount];
  const LListViewSorter* m_quantitySorter = nullptr;
  std::unordered_map<uint64_t, int64_t> m_quantityKeys;  // by the quantity's bits
  std::string m_keyText;
};

}  // namespace

bool LItemListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == ItemListIds::kColQuantity) {
    *key = static_cast<int64_t>(std::llround(ParseDecimalNumber(m_profile, text) * 1e6));
    return true;
  }
  if (column != ItemListIds::kColPrice && column != ItemListIds::kColCost) return false;
  // Amounts of up to five decimals, each brought to five.
  int decimals = 0;
  int64_t amount = ParseMoneyText(m_profile, text, &decimals);
  for (; decimals < 5; ++decimals) amount *= 10;
  *key = amount;
  return true;
}

void LSetInventoryReportCommand(void (*command)(LWindow* owner, LProfile& business)) { g_inventoryReport = command; }

LItemListWindow::LItemListWindow(LProfile& profile, bool selectMode)
    : LRecordListWindow(profile, kItemList, selectMode), m_sorter(profile) {
  for (size_t i = 0; i < 8; ++i) m_columns[i] = kItemListColumns[i];
}

const LVColDynamicGlobal* LItemListWindow::Columns() const { return m_columns; }

void LItemListWindow::OnCreate() {
  std::vector<LToolBarItemRow> tools;
  if (m_selectMode) tools.push_back(kSelectTool);
  tools.insert(tools.end(), std::begin(kItemListTools), std::end(kItemListTools));
  CreateFrame(tools.data(), static_cast<int>(tools.size()), kItemListKeys, kItemListKeyCount);
  const LPixelRect none = {0, 0, 1, 1};
  LCreateStaticText(this, ItemListIds::kFindLabel, "Find Item:", none);
  LCreateTextInput(this, ItemListIds::kFind, "", none);
  LSetTextChangeCommand(this, ItemListIds::kFind, ItemListIds::kCmdFindChanged);
  LCreateButton(this, ItemListIds::kClear, "Clear", none);
  // The first column takes the business's title of the item code.
  LItemColumnTitles titles;
  LReadItemColumnTitles(m_business, titles);
  m_codeTitle = titles.itemCode;
  m_columns[0].title = m_codeTitle.c_str();
  CreateList(this, kItemListCellKinds);
  Refill();
  LShortString items;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(items, "Items"))
    m_refresh.Watch(this, ItemListIds::kList, 0, {items.c_str()}, [this] { Refill(); });
  UpdateCommandStates();
}

void LItemListWindow::LayOut(int x, int y, int w, int h) {
  // The find row across the top: label, text input, "Clear"; the list fills the rest.
  const int margin = LLayoutCharWidths(this, 1), row = LLayoutCharHeights(this, 1.45f);
  const int label = LLayoutCharWidths(this, 9), button = LLayoutCharWidths(this, 9);
  const int top = y + margin / 2;
  LSetControlRect(this, ItemListIds::kFindLabel, {x + margin, top + row / 6, label, row});
  LSetControlRect(this, ItemListIds::kFind, {x + margin + label, top, w - 3 * margin - label - button, row});
  LSetControlRect(this, ItemListIds::kClear, {x + w - margin - button, top, button, row});
  const int listTop = top + row + margin / 2;
  LListViewSetRect(this, ItemListIds::kList, m_columns, {x, listTop, w, y + h - listTop});
}

void LItemListWindow::Refill(const char* select) {
  const std::string selected = SelectionToKeep(select, ItemListIds::kColCode);
  std::string typed = LControlText(this, ItemListIds::kFind);
  LShortString find;
  LTrimmedCopy(typed.c_str(), find);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, ItemListIds::kList);
  LShortString items;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(items, "Items")) {
    // The items' list fields from the table's look-up table (the records themselves without one),
    // in the key order of a table scan. A text that does not parse makes no row.
    const auto figures = LReadListFigures(items.c_str(), nullptr, nullptr);
    auto rows = std::make_shared<LItemListRowTexts>(m_business);
    rows->Hold(figures);
    const std::vector<const LDocumentFigures*> inKeyOrder = LFiguresInKeyOrder(*figures);
    LLongString description;
    rows->AddBesideListMemory(inKeyOrder.size(), [&] {
      for (const LDocumentFigures* entry : inKeyOrder) {
        if (!LIsWellFormedUrlEncoding(entry->text)) continue;
        // The find text matches codes and descriptions byte for byte.
        if (!find.IsEmpty() && !strstr(entry->key.c_str(), find.c_str())) {
          (void)LRecordTextField(entry->text, "Description", description);
          if (!strstr(description.c_str(), find.c_str())) continue;
        }
        rows->AddWithoutTotal(*entry);
      }
    });
    LListViewBeginUpdates(this, ItemListIds::kList);
    LListViewAddSourceRows(this, ItemListIds::kList, rows, rows->Count());
    LListViewEndUpdates(this, ItemListIds::kList);
  }
  Resort(selected);
}

void LItemListWindow::UpdateCommandStates() {
  LRecordListWindow::UpdateCommandStates();
  // Clear has something to clear only while a text is typed to find.
  if (m_view && LFindControl(m_view, ItemListIds::kClear))
    LEnableControl(this, ItemListIds::kClear, !LControlText(this, ItemListIds::kFind).empty());
}

bool LItemListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, ItemListIds::kList);
  const int rows = LListViewGetRowCount(this, ItemListIds::kList);
  switch (command) {
    case ItemListIds::kCmdDelete: return selected > 0;
    case ItemListIds::kCmdEdit:
    case ItemListIds::kCmdSelect: return selected == 1;
    case ItemListIds::kCmdFind: return rows > 0;
    case ItemListIds::kCmdFindNext: return rows > 0 && Searched();
    case ItemListIds::kCmdImportBusiness: return HasOtherBusinesses();
    case ItemListIds::kCmdReport: return rows > 0 && g_inventoryReport != nullptr;
    default: return true;
  }
}

void LItemListWindow::PopUpMenu() {
  PopUpMenuRows({{ItemListIds::kCmdSelect, "Select this Item"}, {ItemListIds::kCmdAdd, "Add New Item"},
                 {ItemListIds::kCmdDelete, "Delete this Item"}, {ItemListIds::kCmdEdit, "Edit this Item"},
                 {0, nullptr}, {ItemListIds::kCmdFind, "Find Item"},
                 {ItemListIds::kCmdFindNext, "Find Next Item"}, {0, nullptr},
                 {ItemListIds::kCmdImportCsv, "&Import Items from CSV"},
                 {ItemListIds::kCmdImportBusiness, "Import Items from other Business"}},
                kItemListKeys, kItemListKeyCount, ItemListIds::kCmdSelect);
}

void LItemListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case ItemListIds::kCmdFindChanged: Refill(); break;
    case ItemListIds::kClear:
      LSetControlText(this, ItemListIds::kFind, "");
      Refill();
      break;
    case ItemListIds::kCmdImportCsv:
      (void)RunItemCsvImport(m_business, this);
      Refill();
      break;
    case ItemListIds::kCmdImportBusiness:
      if (HasOtherBusinesses() && RunImportItemsFromBusiness(this, m_business)) Refill();
      break;
    case ItemListIds::kCmdReport:
      if (IsCommandEnabled(command)) g_inventoryReport(this, m_business);
      break;
    default: LRecordListWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

bool LItemListWindow::TakeSelection() {
  // The first of several selected items is taken.
  const std::string code = SelectedText(ItemListIds::kColCode);
  if (code.empty()) return false;
  m_chosen = code.c_str();
  return true;
}

void LItemListWindow::Edit(bool adding) {
  LShortString code;
  if (!adding) code = SelectedText(ItemListIds::kColCode).c_str();
  if (!adding && code.IsEmpty()) return;
  if (ShowItemDialog(this, m_business, code)) Refill(code.c_str());
}

void LItemListWindow::DeleteSelected() {
  const std::vector<std::string> codes = LListViewSelectedColumnTexts(this, ItemListIds::kList, 0);
  if (codes.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected item(s)?", "Delete Items", "Delete",
                             "Cancel"))
    return;
  for (const std::string& code : codes) {
    const LOperationOutcome outcome = DeleteItem(m_business, code.c_str());
    if (outcome.IsRefused()) {
      LShowInfoMessage(this, outcome.message.c_str(), "Delete Items");
      break;
    }
  }
  Refill();
}

void LItemListWindow::FillList(int, int column, int) {
  if (column != ItemListIds::kColTax) return;
  LTaxSettings taxes;
  LReadTaxSettings(m_business, taxes);
  LListViewDropDownAddItem(this, "Default");
  if (taxes.rates.empty()) return;
  LListViewDropDownAddItem(this, "None");
  for (const LTaxRateEntry& rate : taxes.rates) LListViewDropDownAddItem(this, rate.name.c_str());
}

void LItemListWindow::OnItemChosen(int, int row, int column, int index, const char*) {
  if (column != ItemListIds::kColTax || row < 0) return;
  const std::string code = LListViewItemText(this, ItemListIds::kList, row, 0);
  LShortString items;
  LDataRecord item;
  if (!m_business.m_dataStore || !m_business.m_dataStore->OpenTable(items, "Items") ||
      !item.Load(items.c_str(), code.c_str()))
    return;
  item.SetInt("TaxRate", index);
  if (!item.Commit()) LShowErrorMessage(this, "The item could not be saved.");
  Refill(code.c_str());
}

void ShowItemList(LWindow* owner, LProfile& profile) {
  LItemListWindow window(profile, false);
  window.Run(owner);
}
