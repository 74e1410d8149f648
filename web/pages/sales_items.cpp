// The item list and the item form.
#include "web/pages/sales_items.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "contacts/items.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Lists the business's items in a sortable table and edits a single item in a form. The list works
// from the table's look-up figures: it makes sort keys first, lets the table choose the order, and
// only then builds rows, so the keys must equal those of the finished cells. The form opens the
// business in its constructor and uses that profile for the whole request. It reads its fields
// through one method both when it is displayed and when it is submitted, so an unchanged form
// yields the same values each time.
constexpr LStandardTopLinks kSalesItemsListLinks("help/itemslistweb.html");
constexpr LStandardTopLinks kSalesItemsPropLinks("itemlist", "Items List", "help/itemmainweb.html");
constexpr auto kSalesItemsMobilePropLinks = LStandardTopLinks::WithoutMain("itemlist", "Items List", "help/itemmainweb.html");

// The captions of the item code and description columns (the business's item column titles).
void ReadItemCaptions(const LProfile& profile, LShortString& code, LShortString& description) {
  LItemColumnTitles titles;
  LReadItemColumnTitles(profile, titles);
  code = titles.itemCode;
  description = titles.description;
}

std::string NumberKey(double value) {
  char key[64];
  snprintf(key, sizeof key, "%16.6f", value);
  return key;
}

// The amount read back as a number of currency units, for sorting.
double AmountValue(int64_t amount, int digits) {
  // Dividing by ten once per digit makes amounts with different numbers of decimals comparable:
  // 12345 gives 123.45 with 2 digits and 12.345 with 3. The result goes into sort keys only; the
  // displayed text is formatted from the integer amount.
  double value = static_cast<double>(amount);
  for (int i = 0; i < digits; ++i) value /= 10;
  return value;
}

// WriteBody defines the columns, works out the order and adds the rows, in that sequence. A viewer
// gets the same seven data columns but no Edit or Delete column and no button for a new item.
class ItemListPage : public LWebPage {
 public:
  explicit ItemListPage(LWebRequest& request) : LWebPage(request, "Items List") { AddTopLinks(kSalesItemsListLinks); }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LProfile profile;
    LShortString items;
    // The second condition uses the data store, so it may run only after the business has been
    // opened.
    if (!LOpenSessionBusiness(m_request, profile) || !profile.m_dataStore->OpenTable(items, "Items")) {
      m_request.Printf("<div class=centertext>The business cannot be opened.</div>");
      return;
    }
    LShortString codeCaption, descriptionCaption;
    ReadItemCaptions(profile, codeCaption, descriptionCaption);
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    // The order of the AddColumn calls fixes the column numbers used further down: 0 code, 1
    // description, 2 tax, 3 selling price, 4 purchase price, 5 quantity and 6 last used. Moving a
    // column means changing the cases of ItemSortKey, the tests for columns 3 and 4 and the cell
    // order in AddItemRow as well.
    table.AddColumn(codeCaption.c_str(), 12, 0, true);
    table.AddColumn(descriptionCaption.c_str(), 15, 0, true);
    // The entry with the null caption ends the loop below, so new columns belong before it.
    static const LWebColumnSpec kColumns[] = {{"Tax", 12, 2, true, nullptr},
                                              {"Selling price", 12, 2, true, nullptr},
                                              {"Purchase price", 12, 2, true, nullptr},
                                              {"Quantity", 12, 2, true, nullptr},
                                              {"Last Used", 12, 2, true, nullptr},
                                              {nullptr, 0, 0, false, nullptr}};
    for (const LWebColumnSpec* c = kColumns; c->caption; ++c)
      table.AddColumn(c->caption, c->width, c->alignment, c->browserSortable);
    if (!viewer) {
      table.AddColumn("Edit", 2, 1, false);
      table.AddColumn("Delete", 2, 1, false);
    }
    // The item's code opens it, so a phone does without the Edit column.
    table.SetPhoneColumns({codeCaption.c_str(), "Selling price", "Quantity", "Delete"});
    // The items' list fields from the table's look-up table (the records without one), in the key
    // order of a table scan. Of a list longer than a page only the rows of the page shown are made:
    // the items are ordered by the sort keys their cells would have.
    const auto figures = LReadListFigures(items.c_str(), nullptr, nullptr);
    // Holds plain pointers to the entries instead of copies, so figures has to stay in scope until
    // the last row is made.
    const std::vector<const LDocumentFigures*> listed = LFiguresInKeyOrder(*figures);
    LItemTaxNames taxNames(profile);
    // This record and the row after it are reused for every entry. What they hold belongs to the
    // latest read, so a key or a row must be made before the next one.
    LDataRecord item;
    LItemRow shown;
    // Returns false for an entry that can't be parsed: such an item gets an empty sort key in the
    // first pass and no row in the second.
    const auto read = [&](const LDocumentFigures& entry) {
      if (!LParseListedRecord(entry, item)) return false;
      LReadItemRow(item, shown);
      return true;
    };
    const int64_t column = table.SortColumn();
    std::vector<size_t> order;
    // Any other column number, negative ones included, takes the else branch, which makes a row
    // for every item in key order.
    if (column >= 0 && column <= 6) {
      std::vector<std::string> keys;
      keys.reserve(listed.size());
      for (const LDocumentFigures* entry : listed) {
        // The code's cell is keyed by the code alone, which needs no reading.
        if (column == 0) {
          keys.push_back(LWebTableCell(entry->key.c_str(), "").key);
        } else {
          // The empty key is added before the read, so an unreadable entry still takes up its
          // place. keys[i] has to belong to listed[i], because the order that comes back is used
          // as indexes into listed.
          keys.emplace_back();
          if (read(*entry)) keys.back() = ItemSortKey(profile, taxNames, column, item, shown);
        }
      }
      // The flag is true for the same two columns that AddItemRow marks with AddNumericSortColumn;
      // the two places must agree on which columns sort as numbers.
      order = table.ShownPageOrder(keys, column == 3 || column == 4);
    } else {
      order.resize(listed.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    }
    for (size_t i : order)
      if (read(*listed[i])) AddItemRow(profile, table, taxNames, item, shown, viewer);
    if (!viewer) LWriteAddButtonForm(m_request, "itemprop?onok=itemlist&oncancel=itemlist", "Add New Item");
    LWriteListTable(*this, table);
  }

 private:
  // The sort key of the item's cell at column (0 to 6), as AddItemRow makes the cell.
  static std::string ItemSortKey(LProfile& profile, LItemTaxNames& taxNames, int64_t column, const LDataRecord& item,
                                 const LItemRow& shown) {
    // Columns 1, 2 and 6 are added by AddItemRow without a sort key, so their key here is the
    // cell's text, made with the same %H format. Columns 3 to 5 are added with a NumberKey, which
    // goes through LWebTableCell here to get the form a cell gives it.
    LLongString escaped;
    switch (column) {
      case 1:
        escaped.AppendFormat("%H", shown.description.c_str());
        return escaped.c_str();
      case 2: {
        const LShortString& tax = taxNames.Of(shown.taxRate);
        // A rate without a name sorts under the word its cell displays, so this text and the one
        // in AddItemRow must change together.
        escaped.AppendFormat("%H", tax.IsEmpty() ? "Default" : tax.c_str());
        return escaped.c_str();
      }
      case 3:
        return LWebTableCell(NumberKey(AmountValue(shown.value, ItemPriceDigits(profile, item))).c_str(), "").key;
      case 4:
        return LWebTableCell(NumberKey(AmountValue(shown.cost, ItemCostDigits(profile, item))).c_str(), "").key;
      case 5:
        return LWebTableCell(NumberKey(shown.quantity).c_str(), "").key;
      case 6:
        escaped.AppendFormat("%H", shown.lastUsed.c_str());
        return escaped.c_str();
      default:
        return LWebTableCell(item.Key(), "").key;
    }
  }

  static void AddItemRow(LProfile& profile, LWebTable& table, LItemTaxNames& taxNames, const LDataRecord& item,
                         const LItemRow& shown, bool viewer) {
    // The escaped form goes into the edit and delete addresses, while the code's cell and its sort
    // key take the key as stored.
    const std::string id = LEscapedKeyText(item.Key());
    auto row = std::make_unique<LWebTableRow>();
    for (int column : {3, 4}) row->AddNumericSortColumn(column);
    LLongString address;
    address.AppendFormat("itemprop?id=%s", id.c_str());
    row->AddCellFormatWithSortKey(item.Key(), "<a href=\"%A\">%H</a>&nbsp;&nbsp;", address.c_str(), item.Key());
    row->AddCellFormat("%H", shown.description.c_str());
    const LShortString& tax = taxNames.Of(shown.taxRate);
    row->AddCellFormat("%H", tax.IsEmpty() ? "Default" : tax.c_str());
    const int digits = ItemPriceDigits(profile, item);
    const int64_t value = shown.value;
    // Shared by the price, cost and quantity cells, so each cell has to be added before the next
    // value is formatted into it.
    LShortString text;
    FormatMoneyText(profile, value, text, "", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
    row->AddCellFormatWithSortKey(NumberKey(AmountValue(value, digits)).c_str(), "%H", text.c_str());
    const int64_t cost = shown.cost;
    // The cost has a digit count of its own; using that of the price would misplace the decimal
    // point wherever the two differ.
    const int costDigits = ItemCostDigits(profile, item);
    FormatMoneyText(profile, cost, text, "", costDigits, kLMoneyTextSymbol | kLMoneyTextGroups);
    row->AddCellFormatWithSortKey(NumberKey(AmountValue(cost, costDigits)).c_str(), "%H", text.c_str());
    const double quantity = shown.quantity;
    FormatDecimalNumber(profile, text, quantity);
    row->AddCellFormatWithSortKey(NumberKey(quantity).c_str(), "%H", text.c_str());
    row->AddCellFormat("%H", shown.lastUsed.c_str());
    // WriteBody adds the Edit and Delete columns under the same condition, which keeps the number
    // of cells equal to the number of columns.
    if (!viewer) {
      row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Item");
      // AppendFormat adds to the existing text, so the edit address is cleared before the delete
      // address is built.
      address.Clear();
      address.AppendFormat("itemdelete?id=%s", id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Item");
    }
    table.AddRow(std::move(row));
  }
};

constexpr int kCode = 101, kDescription = 102, kPrice = 103, kCost = 104, kSalesItemsTax = 201, kIncome = 400, kExpense = 401,
              kManage = 301, kQuantity = 302, kIdeal = 303, kWarning = 304;

// An empty m_id stands for a new item throughout: it selects the title, the default accounts and a
// save without a form base. With an id, the stored item fills the fields, and the form base made
// at display time comes back with the submission.
class ItemPropPage : public LWebFormPage {
 public:
  explicit ItemPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = m_request.Param("id");
    SetTitle(m_id.empty() ? "Add New Item" : "Edit Item");
    SetDefaultTargets("itemlist", "itemlist");
    okCaption = "Save Changes";
    topButtonRow = false;
    AddTopLinks(LIsMobileBrowser(m_request) ? kSalesItemsMobilePropLinks : kSalesItemsPropLinks);
    // True only when both the business and its Items table were opened. BuildForm, WriteBody,
    // WriteAccountSelect and OnSubmit test it before they use the profile.
    m_opened = LOpenSessionBusiness(m_request, m_profile) && m_profile.m_dataStore->OpenTable(m_items, "Items");
    if (m_opened) LReadTaxSettings(m_profile, m_taxes);
    m_hasTaxRates = !m_taxes.rates.empty();
    AddScriptFormat("var nPrivileges = %d;", LWebScriptPrivilege(m_request));
    // Runs when the page loads and again when the stock check box is clicked. It disables the save
    // button for privilege 3, and the three quantity fields unless the check box is both enabled
    // and checked. The button is found by its caption, so 'Save Changes' must stay equal to
    // okCaption.
    AddScriptFormat(
        "function doOnLoad() {var inputs = document.getElementsByTagName('input'); for (var i = 0; i < "
        "inputs.length; i++) {if (inputs[i].value == 'Save Changes') inputs[i].disabled = (nPrivileges == 3);}"
        "var m = document.getElementById('%d'); var on = m && !m.disabled && m.checked; var ids = [%d, %d, %d];"
        "for (var i = 0; i < 3; i++) {var f = document.getElementById(ids[i]); if (f) f.disabled = !on;}}\n"
        "window.onload = doOnLoad;",
        kManage, kQuantity, kIdeal, kWarning);
  }

  void BuildForm() override {
    SetFieldTitle(kCode, "Enter a short (but memorable) code for this item");
    SetFieldTitle(kDescription, "Enter the full description you want to be displayed");
    SetFieldTitle(kPrice, "Enter the selling price for a single unit of the item");
    SetFieldTitle(kCost, "Enter the purchase price or cost for a single unit of the item");
    if (!m_opened) return;
    if (m_id.empty()) {
      LShortString income, expense;
      NewItemAccounts(m_profile, income, expense);
      SetFieldSelectedText(kIncome, income.c_str());
      SetFieldSelectedText(kExpense, expense.c_str());
      return;
    }
    LItemSheetValues stored;
    if (!ReadItemSheetValues(m_profile, m_id.c_str(), stored)) return;
    LWriteFormFields(*this, m_profile, ItemFormFields(), stored);
    // What the form shows of the item, read back as a submission of it unchanged reads it.
    LItemSheetValues shown;
    // Reads from the form's fields, so it has to follow LWriteFormFields; before that call the
    // stored values would not be in them yet.
    ReadSheet(shown);
    m_formBase = LFormBaseText(ItemFormFields(), m_id.c_str(), stored, shown);
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    // These captions remain when the business is not open. The colon is appended afterwards, so it
    // follows the default and the business's own titles alike.
    LShortString codeCaption("Item"), descriptionCaption("Description");
    if (m_opened) ReadItemCaptions(m_profile, codeCaption, descriptionCaption);
    codeCaption.Append(":");
    descriptionCaption.Append(":");
    WriteTextField(kCode, codeCaption.c_str(), 100, 24);
    WriteTextArea(kDescription, descriptionCaption.c_str(), 2, 24);
    WriteTextField(kPrice, "Selling price:", 30, 24);
    WriteTextField(kCost, "Purchase price:", 30, 24);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    WriteTaxSelect();
    WriteAccountSelect(kIncome, "Income Account:", 4);
    WriteAccountSelect(kExpense, "Expense Account:", 5);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    // The click calls doOnLoad last, so its rule for the quantity fields is the one that stands.
    WriteCheckBox(kManage, "Manage the inventory stock levels", "data-onclick='enablectls(); doOnLoad()'");
    WriteTextField(kQuantity, "Current Quantity:", 30, 24);
    WriteTextField(kIdeal, "Ideal Quantity:", 30, 24);
    WriteTextField(kWarning, "Warning Quantity:", 30, 24);
  }

  // Adds one script line for each quantity field. Field 302, for instance, is disabled if it
  // already was or if check box 301 is not checked.
  void WriteFormExtras() override {
    for (int id : {kQuantity, kIdeal, kWarning})
      enablingScript.AppendFormat(
          "document.getElementById('%d').disabled = document.getElementById('%d').disabled || "
          "!document.getElementById('%d').checked;\r\n",
          id, kManage, kManage);
  }

  bool OnSubmit() override {
    if (!m_opened) return true;
    LItemSheetValues values;
    ReadSheet(values);
    // Only an existing item is checked against a form base; when that can't be read, the
    // submission ends here and nothing is saved.
    if (!m_id.empty() && !ReadPostedFormBase(m_id.c_str(), "item", values.formBase)) return false;
    LShortString code(m_id.c_str());
    LOperationOutcome outcome = SaveItemSheet(m_profile, values, code);
    return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(ItemFormFields()));
  }

 private:
  // The sheet's values as the fields hold them.
  void ReadSheet(LItemSheetValues& sheet) {
    LReadFormFields(*this, m_profile, ItemFormFields(), sheet);
    // Without tax rates the choice is 0 whatever the field contains.
    if (!m_hasTaxRates) sheet.item.taxChoice = 0;
    // Set in the reading at display time as well as in the submitted one, so this flag can't make
    // an unchanged form look different.
    sheet.inventory.opened = true;
  }

  void WriteTaxSelect() {
    const std::vector<std::string> names = LTaxChoiceTexts(m_taxes);
    std::vector<const char*> options;
    for (const std::string& name : names) options.push_back(name.c_str());
    // The field holds a position in the list, while the select is preset by text. With three
    // choices, 1 selects the second text, and -1 or 3 leaves the field as it is.
    const int chosen = GetFieldInt(kSalesItemsTax);
    if (chosen >= 0 && chosen < static_cast<int>(options.size())) SetFieldSelectedText(kSalesItemsTax, options[chosen]);
    WriteSelect(kSalesItemsTax, "Tax:", options.data(), static_cast<int>(options.size()));
  }

  // Offers the accounts of one type, 4 for the income field and 5 for the expense field; the list
  // is empty when the business is not open. The options point into names, which therefore has to
  // live until WriteSelect returns.
  void WriteAccountSelect(int id, const char* label, int type) {
    const std::vector<std::string> names =
        m_opened ? LAccountDescriptionsOfType(m_profile, type) : std::vector<std::string>();
    std::vector<const char*> options;
    for (const std::string& name : names) options.push_back(name.c_str());
    WriteSelect(id, label, options.data(), static_cast<int>(options.size()));
  }

  std::string m_id;
  // Filled by BuildForm for an existing item it could read, and left empty for a new one.
  std::string m_formBase;
  LProfile m_profile;
  LShortString m_items;
  bool m_opened = false;
  LTaxSettings m_taxes;
  // Set once the tax settings are read; ReadSheet relies on it at display and at submission.
  bool m_hasTaxRates = false;
};

}  // namespace

void HandleItemList(LWebRequest& request) { LServeWebPage<ItemListPage>(request); }

void HandleItemProp(LWebRequest& request) { LServeWebPage<ItemPropPage>(request); }
