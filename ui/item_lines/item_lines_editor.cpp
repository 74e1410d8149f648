// The item-lines editor: construction and the list's creation, the commands and their states,
// the layout, the line-source answers over the cells, cell editing (choices, typed cells, the
// line defaults, filling a line from an item), line totals and the stock colour, adding, moving
// and deleting lines, and at the end the operations the document windows call on an editor.
#include "ui/item_lines/item_lines_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/discount_dialog.h"
#include "ui/item_lines/invoice_item_dialog.h"
#include "ui/item_lines/item_lines_business.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"

namespace {

// This item code is what marks a line as a discount. Lines made by ApplyDiscountChoice carry it,
// the line dialog does not open for them, and OnCellEdited applies its own rules to them.
constexpr const char* kItemLinesEditorDiscountCode = "Discount";
constexpr int kTitleTimer = 1;
constexpr int kTaxSetupTimer = 201;
// This entry sits among the tax names in the pull-down but is a command, not a tax. OnCellChoice
// compares against this exact text.
constexpr const char* kSetupTaxes = "Setup Taxes...";

// The seven columns in data-column order.
const LVColDynamicGlobal kColumns[] = {
    {"Qty", 8, 2, false},         {"Item", 15, 2, false}, {"Description", 18, 0, true},
    {"Unit Price", 14, 1, false}, {"Discount", 14, 2, false}, {"Tax", 12, 0, false},
    {"Total", 11, 1, false},      {nullptr, 0, 0, false}};
// The item code and the total have no entry here. The entry with column -1 ends the table.
const LVExtCol kCellKinds[] = {{kLineQuantity, kLCellEditable}, {kLineDescription, kLCellEditable},
                               {kLinePrice, kLCellEditable},    {kLineDiscount, kLCellEditable},
                               {kLineTax, kLCellPullDown},      {-1, 0}};

// The business's item column titles by data column (the total last).
struct LColumnTitle {
  // The member pointer ties a data column to its title, so LoadColumnTitles can fill the columns
  // in one loop.
  int column;
  LShortString LItemColumnTitles::*title;
};
const LColumnTitle kColumnTitles[] = {
    {kLineQuantity, &LItemColumnTitles::quantity},  {kLineCode, &LItemColumnTitles::itemCode},
    {kLineDescription, &LItemColumnTitles::description}, {kLinePrice, &LItemColumnTitles::unitPrice},
    {kLineDiscount, &LItemColumnTitles::discount},  {kLineTax, &LItemColumnTitles::taxName},
    {kLineTotal, &LItemColumnTitles::total}};

// Keys count rows from 1: row 0 with "TaxRate" gives "Item1TaxRate". The row number is part of the
// key, so code that reorders rows has to rewrite the keys, as MoveSelectedLines does.
void LineKey(LShortString& out, int row, const char* field) { LFormatShortText(out, "Item%d%s", row + 1, field); }

bool SameText(const char* a, const char* b) { return strcmp(a, b) == 0; }

}  // namespace

// ---- Construction --------------------------------------------------------------------------------

LItemLinesEditor::LItemLinesEditor(LProfile* profile, const char* documentKind, bool hideDiscount, bool stockAware,
                                   int changeCommand, bool purchase)
    : LEmbeddedWindow(kLNoScrollers),
      m_business(profile),
      m_hideDiscount(hideDiscount),
      m_stockAware(stockAware),
      m_changeCommand(changeCommand),
      m_documentKind(documentKind ? documentKind : "invoice"),
      m_purchase(purchase) {
  char key[32];
  bool seen[kLineColumnCount] = {};
  bool valid = true;
  for (int i = 0; i < kLineColumnCount; ++i) {
    snprintf(key, sizeof key, "ColumnHeader%d", i);
    // A position without a stored setting takes its own number, so an installation with no stored
    // order gets the data-column order.
    m_columnOrder[i] = LGetSettingInt("InvoiceOption", key, i);
    // A damaged order (a number out of range or twice) would lose a column: the default serves.
    if (m_columnOrder[i] < 0 || m_columnOrder[i] >= kLineColumnCount || seen[m_columnOrder[i]])
      valid = false;
    else
      seen[m_columnOrder[i]] = true;
  }
  // One bad entry discards the whole order. With 0,1,1,3,4,5,6 the second 1 is a duplicate and
  // column 2 is missing, so the result is 0 to 6 in sequence.
  if (!valid)
    for (int i = 0; i < kLineColumnCount; ++i) m_columnOrder[i] = i;
}

// Timers are stopped here as well as in OnDestroy, so none outlives the editor, whichever way it
// ends.
LItemLinesEditor::~LItemLinesEditor() { KillAllTimers(); }

// ---- The embedded window ---------------------------------------------------------------------------

void LItemLinesEditor::OnCreate() {
  LListFlags flags;
  flags.flags[3] = true;  // editable cells
  // The list has to exist before the calls below, which find it by its id. The rectangle is
  // provisional, as OnSize places the list.
  LCreateListView(this, kItemLinesList, flags, {0, 0, 600, 200});
  LListViewSetColumnsEx(this, kItemLinesList, kColumns, nullptr, this, kCellKinds);
  if (m_hideDiscount) LListViewShowColumn(this, kItemLinesList, kLineDiscount, false);
  // The order applies to all seven columns, the hidden discount included, so its place is kept for
  // when ShowDiscountColumn reveals it.
  LListViewRearrangeColumns(this, kItemLinesList, kLineColumnCount, m_columnOrder);
  LListViewSetBackgroundColor(nullptr, this, kItemLinesList, GetListBackgroundColor());
  LListViewSetAlternatingRows(this, kItemLinesList);
  LListViewDragHandlerAttach(this, this, kItemLinesList);
  LShortString text;
  LFormatShortText(text, "Click Add Item button to add items to this %s.", m_documentKind);
  LListViewSetEmptyText(this, kItemLinesList, text.c_str());
  // A double click sends the same command as the Edit Item button, so OnCommand has to check the
  // row itself.
  LListViewSetDoubleClickCommand(this, kItemLinesList, kItemLinesEditCommand);
  LListViewSetSelectionCommand(this, kItemLinesList, kItemLinesSelectionCommand);
  LSetContextMenuCommand(this, kItemLinesList, kItemLinesContextMenuCommand);
  LFormatShortText(text, "This is the list of items on the %s.  Click on Edit Item button to edit the selected item.",
                   m_documentKind);
  if (LCocoaListViewImpl* list = LFindListView(this, kItemLinesList)) list->SetToolTip(text.c_str());
  LCreateLayoutCentredButton(this, kItemLinesAddCommand, "Add Item");
  LCreateLayoutCentredButton(this, kItemLinesEditCommand, "Edit Item");
  LCreateLayoutCentredButton(this, kItemLinesRemoveCommand, "Remove Item");
  LCreateLayoutCentredButton(this, kItemLinesDiscountCommand, "Add Discount...");
  // The business's own titles are loaded from OnTimer, after creation is done. Until then the list
  // shows the titles in kColumns.
  SetTimer(kTitleTimer, 0);
}

void LItemLinesEditor::OnDestroy() {
  KillAllTimers();
  LListViewSaveAndDetach(this, kItemLinesList, nullptr);
}

// Besides enabling the buttons, this repairs a tax cell left showing the setup entry. It runs
// after each command the editor handles, the selection command included.
void LItemLinesEditor::UpdateCommandStates() {
  const int selected = LListViewGetSelectedCount(this, kItemLinesList);
  const int row = LListViewGetSelectedRow(this, kItemLinesList);
  // The row's code is read only when exactly one row is selected, so a missing selection does not
  // reach CellText here.
  LEnableControl(this, kItemLinesEditCommand, selected == 1 && CellText(row, kLineCode) != kItemLinesEditorDiscountCode);
  LEnableControl(this, kItemLinesRemoveCommand, selected > 0);
  // Picking the setup entry can leave its text in the cell, where it would pass for a tax name.
  // Once the business has rates, the choices are rebuilt and the cell goes back to "Default".
  if (row >= 0 && CellText(row, kLineTax) == kSetupTaxes && m_business) {
    LDataRecord tax;
    (void)LReadMiscRecord(*m_business, kMiscTax, tax);
    const int rates = ReadTaxSystem(tax);
    // With no rates set up there is nothing to offer, so the cell stays as it is until a later
    // call finds some.
    if (rates > 0) {
      LListViewDropDownClear(this);
      LListViewDropDownAddItem(this, "Default");
      LListViewDropDownAddItem(this, "None");
      LShortString name;
      for (int k = 1; k <= rates; ++k) {
        ReadTaxName(tax, k, name);
        LListViewDropDownAddItem(this, name.c_str());
      }
      SetCellText(row, kLineTax, "Default");
    }
  }
}

void LItemLinesEditor::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kItemLinesAddCommand:
      AddLineCommand();
      break;
    case kItemLinesEditCommand: {
      const int row = LListViewGetSelectedRow(this, kItemLinesList);
      // The button is disabled for discount lines, but a double click arrives here regardless of
      // the button's state, so the check is repeated.
      if (row >= 0 && CellText(row, kLineCode) != kItemLinesEditorDiscountCode) (void)EditLine(row, false);
      break;
    }
    case kItemLinesRemoveCommand:
      DeleteSelectedLines();
      break;
    case kItemLinesDiscountCommand:
      AddDiscount();
      break;
    case kItemLinesContextMenuCommand:
      ShowContextMenu();
      break;
    case kItemLinesSelectionCommand:
      UpdateCommandStates();
      break;
    default:
      // Commands the editor does not know go to the base class, and the button states are not
      // refreshed for them.
      LEmbeddedWindow::OnCommand(command, extraDetail);
      return;
  }
  // Adding, removing or editing lines can change the selection and the cells that the button
  // states depend on.
  UpdateCommandStates();
}

void LItemLinesEditor::OnSize(int x, int y, int width, int height) {
  const double cw = m_charWidthPixels, ch = m_charHeightPixels;
  const int buttonHeight = int(std::lround(1.23 * ch));
  const int gap = int(std::lround(1.25 * cw));
  const int buttonTop = height - 6 - buttonHeight;
  // With a width of 400 and a gap of 10, each button gets (400 - 30) / 4 = 92 and the last starts
  // at 306 and gets 94. The floor of 0 keeps a very narrow window from giving negative widths.
  const int buttonWidth = std::max(0, (width - 3 * gap) / 4);
  const int buttons[] = {kItemLinesAddCommand, kItemLinesEditCommand, kItemLinesRemoveCommand,
                         kItemLinesDiscountCommand};
  for (int i = 0; i < 4; ++i) {
    // The last button takes what the division left over, so the row ends at the right edge.
    const int left = i * (buttonWidth + gap);
    const int w = i == 3 ? std::max(0, width - left) : buttonWidth;
    LSetControlRect(this, buttons[i], {left, buttonTop, w, buttonHeight});
  }
  // The list takes what is left above the buttons, down to a height of 0.
  const int listHeight = std::max(0, buttonTop - int(std::lround(0.59 * ch)));
  LSetControlRect(this, kItemLinesList, {0, 0, width, listHeight});
  // The description takes the width the other columns leave, wherever the user's order put it.
  int stretch = kLineDescription;
  for (int i = 0; i < kLineColumnCount; ++i)
    if (m_columnOrder[i] == kLineDescription) stretch = i;
  // The stretch argument is a display position, not a data column. If the user's order is
  // 2,0,1,3,4,5,6, the description is at position 0 and that is what is passed.
  LListViewResizeColumns(this, kItemLinesList, kLineColumnCount, stretch, int(18 * cw));
}

void LItemLinesEditor::OnTimer(int timerId) {
  if (timerId == kTaxSetupTimer) {
    // The taxes-changed command goes out only if the setup was really shown, so the owner does not
    // recompute for nothing.
    if (m_business && OpenTaxSetup(*m_business, this)) PostCommand(kItemLinesTaxesChangedCommand);
  }
  // Runs for either timer, so the column titles are also read again after the tax setup.
  LoadColumnTitles();
}

void LItemLinesEditor::LoadColumnTitles() {
  LItemColumnTitles titles;
  // Without a business the titles are read from an empty record, so titles is filled in both
  // cases.
  if (m_business)
    LReadItemColumnTitles(*m_business, titles);
  else
    LReadItemColumnTitles(LDataRecord(), titles);
  for (const LColumnTitle& t : kColumnTitles) {
    // A hidden discount column gets no title here, which is why ShowDiscountColumn calls this
    // again after revealing it.
    if (t.column == kLineDiscount && m_hideDiscount) continue;
    LListViewSetColumnTitle(this, kItemLinesList, t.column, (titles.*t.title).c_str());
  }
}

void LItemLinesEditor::ShowDiscountColumn() {
  // The flag changes even when the window is not open yet. OnCreate then leaves the column
  // visible, and the line amounts start counting discounts at once.
  m_hideDiscount = false;
  if (!IsOpen()) return;
  if (LListViewIsColumnHidden(this, kItemLinesList, kLineDiscount)) {
    LListViewShowColumn(this, kItemLinesList, kLineDiscount, true);
    // The user's column order is applied again after the column appears, and the titles and widths
    // follow from it.
    LListViewRearrangeColumns(this, kItemLinesList, kLineColumnCount, m_columnOrder);
    LoadColumnTitles();
    RelayoutToContent();
  }
}

// ---- Cells ---------------------------------------------------------------------------------------

std::string LItemLinesEditor::CellText(int row, int column) const {
  // The list functions take a non-const window, hence the const_cast. Reading does not change the
  // editor.
  std::string text;
  LListViewGetItemLongText(const_cast<LItemLinesEditor*>(this), kItemLinesList, row, column, &text);
  return text;
}

void LItemLinesEditor::SetCellText(int row, int column, const char* text) {
  LListViewSetItemText(this, kItemLinesList, row, column, text);
}

void LItemLinesEditor::SetExtraValue(const char* key, const char* value) { m_extraValues.Set(key, value); }

// Repeats until the key is no longer found, so no second entry under the same key can show
// through.
void LItemLinesEditor::RemoveExtraValue(const char* key) {
  while (LStringMap::Node* node = m_extraValues.Find(key)) m_extraValues.RemoveNode(node);
}

// A missing key and a stored empty value both come out as empty text. Code that must tell them
// apart asks FindValue directly, as MoveSelectedLines does.
void LItemLinesEditor::GetExtraValue(const char* key, LShortString& out) const {
  const char* value = m_extraValues.FindValue(key);
  out = value ? value : "";
}

// Shared reader for the line, shipping and default rates, all of which are kept as one text
// holding first rate, second rate and compound flag. A missing key counts as two zero rates, not
// compound.
int LItemLinesEditor::ParseExtraRate(const char* key, double* firstRate, double* secondRate, bool* compound) const {
  const char* value = m_extraValues.FindValue(key);
  *firstRate = 0;
  *secondRate = 0;
  *compound = false;
  return ParseTaxRateText(value ? value : "0.00/0.00/0", firstRate, secondRate, compound);
}

// ---- The line source -----------------------------------------------------------------------------

int LItemLinesEditor::GetLineCount() const {
  return LListViewGetRowCount(const_cast<LItemLinesEditor*>(this), kItemLinesList);
}

// The quantity is parsed from the cell's text in the business's number format. The cell is the
// only place it is kept, so without a business the answer is 0.
double LItemLinesEditor::GetLineQuantity(int row) const {
  return m_business ? ParseDecimalNumber(*m_business, CellText(row, kLineQuantity).c_str()) : 0;
}

// Spaces around the code are dropped, so " A1 " is the same item as "A1", and a code of spaces
// alone counts as empty. Other white space stays.
void LItemLinesEditor::GetLineItemCode(int row, LShortString& out) const {
  const std::string code = CellText(row, kLineCode);
  const size_t begin = code.find_first_not_of(' ');
  const size_t end = code.find_last_not_of(' ');
  if (begin == std::string::npos)
    out.Clear();
  else
    out.Assign(std::string_view(code).substr(begin, end - begin + 1));
}

void LItemLinesEditor::GetLineDescription(int row, LLongString& out) const { out.AssignText(CellText(row, kLineDescription)); }

// The result is scaled by the digits found in the text, not by the currency's. With a two-digit
// currency, 1.2345 gives 12345, so a caller needs GetLinePriceDigits to read it correctly.
int64_t LItemLinesEditor::GetLinePrice(int row) const {
  int digits = 0;
  return m_business ? ParseMoneyText(*m_business, CellText(row, kLinePrice).c_str(), &digits) : 0;
}

// Starts from the currency's digits and lets the parser replace them with the digits of the price.
// Without a business the answer is 2.
int LItemLinesEditor::GetLinePriceDigits(int row) const {
  int digits = m_business ? m_business->CurrencyDigits() : 2;
  if (m_business) (void)ParseMoneyText(*m_business, CellText(row, kLinePrice).c_str(), &digits);
  return digits;
}

int LItemLinesEditor::GetLineTaxRate(int row, double* firstRate, double* secondRate, bool* compound) const {
  LShortString key;
  LineKey(key, row, "TaxRate");
  return ParseExtraRate(key.c_str(), firstRate, secondRate, compound);
}

void LItemLinesEditor::GetLineTaxRates(int row, double* firstRate, double* secondRate, bool* compound) const {
  (void)GetLineTaxRate(row, firstRate, secondRate, compound);
}

int LItemLinesEditor::GetItemTaxRate(int line, LShortString& out) const {
  LShortString key;
  LineKey(key, line, "TaxRate");
  const char* value = m_extraValues.FindValue(key.c_str());
  double first = 0, second = 0;
  bool compound = false;
  // A negative index means that the text stands for itself, so it is handed to the caller. With an
  // index of 0 or more, out is not touched.
  const int index = ParseTaxRateText(value ? value : "0.00/0.00/0", &first, &second, &compound);
  if (index < 0) out = value ? value : "0.00/0.00/0";
  return index;
}

bool LItemLinesEditor::IsTaxInclusive() const {
  const char* value = m_extraValues.FindValue("IsTaxInclusive");
  // Just the exact text "1" means inclusive. A missing value or any other text means exclusive.
  return value && SameText(value, "1");
}

// Reads the visible cell, not the value SetLineTaxName stores, so code that changes a line's tax
// has to write both, as OnCellChoice does.
void LItemLinesEditor::GetLineTaxName(int row, LShortString& out) const { out.Assign(CellText(row, kLineTax)); }

void LItemLinesEditor::GetLineCombinedTaxName(int row, LShortString& out) const {
  LShortString key;
  LineKey(key, row, "CombinedTaxName");
  GetExtraValue(key.c_str(), out);
}

void LItemLinesEditor::GetShippingTaxName(LShortString& out) const { GetExtraValue("ShippingTaxName", out); }
void LItemLinesEditor::GetShippingCombinedTaxName(LShortString& out) const {
  GetExtraValue("ShippingCombinedTaxName", out);
}
int LItemLinesEditor::GetShippingTaxRate(double* firstRate, double* secondRate, bool* compound) const {
  return ParseExtraRate("ShippingTaxRate", firstRate, secondRate, compound);
}

double LItemLinesEditor::GetLineDiscount(int row) const {
  return m_business ? ParseDecimalNumber(*m_business, CellText(row, kLineDiscount).c_str()) : 0;
}

void LItemLinesEditor::GetDefaultTaxName(LShortString& out) const { GetExtraValue("DefaultTaxName", out); }
void LItemLinesEditor::GetDefaultCombinedTaxName(LShortString& out) const {
  GetExtraValue("DefaultCombinedTaxName", out);
}
int LItemLinesEditor::GetDefaultTaxRate(double* firstRate, double* secondRate, bool* compound) const {
  return ParseExtraRate("DefaultTaxRate", firstRate, secondRate, compound);
}

void LItemLinesEditor::SetDefaultTaxName(const char* name) { SetExtraValue("DefaultTaxName", name); }
void LItemLinesEditor::SetDefaultCombinedTaxName(const char* name) { SetExtraValue("DefaultCombinedTaxName", name); }
void LItemLinesEditor::SetDefaultTaxRate(double firstRate, double secondRate, bool compound) {
  LShortString text;
  // Writes the same text form that ParseExtraRate reads back.
  LFormatTaxRateText(text, firstRate, secondRate, compound);
  SetExtraValue("DefaultTaxRate", text.c_str());
}

// Stores the name beside the list under the row's key. The tax cell does not change.
void LItemLinesEditor::SetLineTaxName(int row, const char* text) {
  LShortString key;
  LineKey(key, row, "TaxName");
  SetExtraValue(key.c_str(), text);
}

// The flag comes first here, while the getters return it last. The bool and double arguments
// convert silently, so a swapped order would still compile.
void LItemLinesEditor::SetLineTaxRates(int row, bool compound, double firstRate, double secondRate) {
  LShortString key, text;
  LineKey(key, row, "TaxRate");
  LFormatTaxRateText(text, firstRate, secondRate, compound);
  SetExtraValue(key.c_str(), text.c_str());
}

void LItemLinesEditor::SetLineCombinedTaxName(int row, const char* text) {
  LShortString key;
  LineKey(key, row, "CombinedTaxName");
  SetExtraValue(key.c_str(), text);
}

// Price and total get the same text, which fits a line of quantity 1 such as the fixed percentage
// line. Extra price digits are not kept.
void LItemLinesEditor::SetLineAmount(int row, int64_t amount) {
  if (!m_business) return;
  LShortString text;
  FormatMoneyText(*m_business, amount, text, " ", m_business->CurrencyDigits(), kLMoneyTextSymbol | kLMoneyTextGroups);
  SetCellText(row, kLinePrice, text.c_str());
  SetCellText(row, kLineTotal, text.c_str());
}

// Writes the amount of the fixed percentage line without posting a change, so it can run inside
// PostChange. A negative row, such as -2, means there is no such line.
void LItemLinesEditor::SetFixedDiscountAmount(int64_t amount) {
  if (!m_business || m_fixedPercentageLine < 0 || m_fixedPercentageLine >= GetLineCount()) return;
  LShortString text;
  FormatMoneyText(*m_business, amount, text, " ", m_business->CurrencyDigits(), kLMoneyTextSymbol | kLMoneyTextGroups);
  const int fixed = m_fixedPercentageLine;
  // Cells that already show the amount are not rewritten. For an amount of 0 the total alone is
  // compared, because the price cell is then blank.
  if (CellText(fixed, kLineTotal) == text.c_str() && (amount == 0 || CellText(fixed, kLinePrice) == text.c_str())) return;
  SetLineAmount(fixed, amount);
  if (amount == 0) SetCellText(fixed, kLinePrice, "");  // nothing to take off yet: no price
}

// Quantity of the code that the document already held when it was opened. An unknown code gives 0,
// so everything the editor holds of it counts as newly taken from stock.
double LItemLinesEditor::QuantityAtOpen(const char* code) const {
  for (const auto& entry : m_quantitiesAtOpen)
    if (entry.first == code) return entry.second;
  return 0;
}

// Replaces the entry of a known code, so each code has one entry, and the quantity is the total
// for the code rather than for one row.
void LItemLinesEditor::SetQuantityAtOpen(const char* code, double quantity) {
  for (auto& entry : m_quantitiesAtOpen)
    if (entry.first == code) {
      entry.second = quantity;
      return;
    }
  m_quantitiesAtOpen.emplace_back(code, quantity);
}

// ---- Line amounts ----------------------------------------------------------------------------------

namespace {

// The amount of a line in minor units of the currency, as the totals compute it: the extra price
// digits taken off, half away from zero; 0 when it does not fit.
int64_t RowAmount(const LItemLinesEditor& editor, int row) {
  const LProfile* profile = editor.Business();
  if (!profile) return 0;
  // Number of decimals the price has beyond the currency's. Two pieces at 1.2345 give 24690 with p
  // = 2, that is 246.9 minor units, rounded to 247.
  const int p = std::max(0, editor.GetLinePriceDigits(row) - profile->CurrencyDigits());
  // The percentage on the fixed line tells how its amount came about and must not be taken off
  // again. Otherwise a line of -10.00 at 10% would count as -9.00.
  const bool discount = !editor.IsDiscountHidden() && editor.GetFixedPercentageDiscountLine() != row;
  int64_t amount = 0;
  if (LLineAmountOf(editor.GetLineQuantity(row), editor.GetLinePrice(row), editor.GetLineDiscount(row), discount, p,
                    &amount) != kTaxOk)
    return 0;
  return amount;
}

}  // namespace

// Recomputes the total from the row's quantity, price and discount cells, so it has to run after
// they are written.
void LItemLinesEditor::UpdateLineTotal(int row) {
  if (!m_business || row < 0 || row >= GetLineCount()) return;
  LShortString text;
  FormatMoneyText(*m_business, RowAmount(*this, row), text, " ", m_business->CurrencyDigits(),
                  kLMoneyTextSymbol | kLMoneyTextGroups);
  SetCellText(row, kLineTotal, text.c_str());
}

// Adds amounts already rounded row by row, the same figures that UpdateLineTotal writes. Other
// discount lines are included and lower the sum.
int64_t LItemLinesEditor::SumLineAmounts() const {
  int64_t sum = 0;
  const int count = GetLineCount();
  for (int row = 0; row < count; ++row) {
    if (__builtin_add_overflow(sum, RowAmount(*this, row), &sum)) return sum;
  }
  return sum;
}

void LItemLinesEditor::RefreshFixedDiscount() {
  if (!m_business || m_fixedPercentageLine < 0 || m_fixedPercentageLine >= GetLineCount()) return;
  int64_t amount = 0;
  // If the totals cannot be computed, the fixed line keeps its previous amount.
  if (ComputeFixedPercentageDiscount(*m_business, *this, &amount) != kTaxOk) return;
  SetFixedDiscountAmount(amount);
}

void LItemLinesEditor::PostChange() {
  // The fixed line depends on the other rows, so it is brought up to date before the owner is told
  // to read the lines. Edit paths should end here instead of posting the command themselves.
  RefreshFixedDiscount();
  PostCommand(m_changeCommand);
}

// ---- Rows ------------------------------------------------------------------------------------------

void LItemLinesEditor::AddLine(const char* code, const char* description, const char* taxName, const char* priceText,
                               double quantity, double discount) {
  // Numbers cannot be formatted without a business, so no row is added. Nothing is posted either:
  // a caller that needs the owner informed calls PostChange afterwards.
  if (!m_business) return;
  code = code ? code : "";
  priceText = priceText ? priceText : "";
  LShortString quantityText, discountText, totalText;
  // The quantity cell stays blank for a row with neither quantity nor code, such as a plain text
  // line. With a code, a quantity of 0 is shown.
  if (quantity != 0 || *code) FormatDecimalNumber(*m_business, quantityText, quantity);
  int digits = m_business->CurrencyDigits();
  int64_t value = 0;
  const char* price = "";
  if (*priceText) {
    value = ParseMoneyText(*m_business, priceText, &digits);
    // The price is shown as it was passed in, not reformatted, and stays blank when it is zero or
    // the quantity is not positive. The total below is computed from the parsed value in either
    // case.
    if (quantity > 0 && value != 0) price = priceText;
  }
  FormatTaxPercentage(*m_business, discountText, discount);
  int64_t total = 0;
  // Same scaling as in RowAmount: decimals beyond the currency's are taken off the total. An
  // amount that does not fit is shown as 0.
  const int k = std::max(0, digits - m_business->CurrencyDigits());
  if (LLineAmountOf(quantity, value, discount, discount != 0, k, &total) != kTaxOk) total = 0;
  FormatMoneyText(*m_business, total, totalText, " ", m_business->CurrencyDigits(),
                  kLMoneyTextSymbol | kLMoneyTextGroups);
  // The texts must stand in data-column order, as in kColumns. The user's own column order has no
  // influence here.
  const char* texts[kLineColumnCount] = {quantityText.c_str(), code,     description ? description : "",
                                         price,                discountText.c_str(), taxName ? taxName : "",
                                         totalText.c_str()};
  LListViewAddRowTexts(this, kItemLinesList, texts, kLineColumnCount);
}

void LItemLinesEditor::InitNewLine(int row) {
  if (!m_business) return;
  LShortString text;
  FormatDecimalNumber(*m_business, text, 1);
  SetCellText(row, kLineQuantity, text.c_str());
  FormatTaxPercentage(*m_business, text, 0);
  SetCellText(row, kLineDiscount, text.c_str());
  FormatMoneyText(*m_business, 0, text, " ", m_business->CurrencyDigits(), kLMoneyTextSymbol | kLMoneyTextGroups);
  SetCellText(row, kLinePrice, text.c_str());
  SetCellText(row, kLineTotal, text.c_str());
  LDataRecord tax;
  (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  // A list that is not open yet counts as showing the tax column.
  const bool taxShown = !IsOpen() || !LListViewIsColumnHidden(this, kItemLinesList, kLineTax);
  // "Default" makes sense only when the business has rates and the user can see the column.
  // Otherwise the line is set to "None".
  SetCellText(row, kLineTax, ReadTaxSystem(tax) != 0 && taxShown ? "Default" : "None");
  PostChange();
}

void LItemLinesEditor::AddLineCommand() {
  const char* empty[kLineColumnCount] = {"", "", "", "", "", "", ""};
  // The row is created before the dialog opens, because EditLine reads its start values from the
  // row and writes the result back there. On Cancel, EditLine removes the row again.
  const int row = LListViewAddRowTexts(this, kItemLinesList, empty, kLineColumnCount);
  if (row < 0) return;
  // The line defaults go in before the row is selected and edited, so the dialog opens with
  // quantity 1 and a tax choice.
  InitNewLine(row);
  LListViewSelectRow(this, kItemLinesList, row);
  (void)EditLine(row, true);
}

// Keeps m_fixedPercentageLine pointing at the same line. With the fixed line at row 4, deleting
// row 1 moves it to 3, deleting row 4 sets it to -2 for none, and deleting row 6 changes nothing.
void LItemLinesEditor::DeleteRowKeepingFixedLine(int row) {
  LListViewDeleteRow(this, kItemLinesList, row);
  if (row == m_fixedPercentageLine)
    m_fixedPercentageLine = -2;
  else if (m_fixedPercentageLine >= 0 && row < m_fixedPercentageLine)
    --m_fixedPercentageLine;
}

void LItemLinesEditor::DeleteSelectedLines() {
  if (LListViewGetSelectedCount(this, kItemLinesList) == 0) return;
  LShortString showAgain;
  (void)LGetSetting("Settings", "InvoiceDeleteItemShowAgain", "", &showAgain);
  // Starts as true for the case where no question is asked, so the setting is stored as "1" again
  // and the question stays off.
  bool dontAsk = true;
  // The stored value works against its name: empty or "0" asks, anything else skips the question.
  if (showAgain.IsEmpty() || showAgain == "0") {
    LShortString text;
    LFormatShortText(text, "Are you sure you want to delete the selected item(s) from the %s?", m_documentKind);
    dontAsk = false;
    // Cancel returns before the setting is written, so a ticked box counts only together with
    // Delete.
    if (!AskWithTwoButtonsAndCheckBox(m_view, text.c_str(), "Confirm Delete", "Don't show this again", &dontAsk,
                                      "Delete", "Cancel"))
      return;
  }
  (void)LSetCurrentUserSetting("Settings", "InvoiceDeleteItemShowAgain", dontAsk ? "1" : "0");
  // From the bottom, so the rows still to go keep their numbers; the fixed line's row follows.
  std::vector<int> rows;
  // The selected rows are collected before the first deletion, since deleting can change the
  // selection and the row numbers.
  for (int row = 0; row < GetLineCount(); ++row)
    if (LListViewIsRowSelected(this, kItemLinesList, row)) rows.push_back(row);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteRowKeepingFixedLine(*it);
  PostChange();
}

// Also drops the values that belong to the whole document, such as the default tax, the shipping
// tax and IsTaxInclusive, so a caller reloading a document sets them after this call. No change is
// posted.
void LItemLinesEditor::DeleteAllLines() {
  LListViewDeleteAllRows(this, kItemLinesList);
  m_fixedPercentageLine = -2;
  m_quantitiesAtOpen.clear();
  m_extraValues.RemoveAll();
}

// Removes rows from the end until one has a code or a description. Blank rows further up stay,
// since they may separate groups of lines. Quantity and price do not keep a row.
void LItemLinesEditor::TrimEmptyLines() {
  for (int row = GetLineCount() - 1; row >= 0; --row) {
    LShortString code;
    GetLineItemCode(row, code);
    if (!code.IsEmpty() || !CellText(row, kLineDescription).empty()) break;
    DeleteRowKeepingFixedLine(row);
  }
  // Posted even when no row was removed.
  PostChange();
}

void LItemLinesEditor::ShowContextMenu() {
  LCocoaListViewImpl* list = LFindListView(this, kItemLinesList);
  if (!list || !list->IsEnabled()) return;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(kItemLinesAddCommand, "Add Item");
  menu.AddItem(kItemLinesRemoveCommand, "Remove Item");
  // The item's state is set when the menu opens, from the current selection.
  menu.EnableItem(kItemLinesRemoveCommand, LListViewGetSelectedCount(this, kItemLinesList) > 0);
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LItemLinesEditor::MoveSelectedLines(int targetRow) {
  // A target past the last row is accepted and moves the rows to the end, while a negative one is
  // ignored.
  if (targetRow < 0 || !m_business) return;
  // One node per row: its texts and its per-line tax values, which move with it.
  struct Node {
    // The row's number before the move, used to find the insertion point and to recognise the
    // fixed percentage line afterwards.
    int row;
    std::string cells[kLineColumnCount];
    std::string taxName, taxRate, combined;
    // These flags keep a missing value apart from an empty one, so a move does not create keys
    // that were not there.
    bool hasTaxName, hasTaxRate, hasCombined;
    bool selected;
  };
  const int count = GetLineCount();
  std::vector<Node> nodes(count);
  LShortString key;
  for (int row = 0; row < count; ++row) {
    Node& n = nodes[row];
    n.row = row;
    // The texts are copied because the list is emptied before the rows are added again.
    for (int c = 0; c < kLineColumnCount; ++c) n.cells[c] = CellText(row, c);
    const char* v;
    LineKey(key, row, "TaxName");
    v = m_extraValues.FindValue(key.c_str());
    n.hasTaxName = v;
    n.taxName = v ? v : "";
    LineKey(key, row, "TaxRate");
    v = m_extraValues.FindValue(key.c_str());
    n.hasTaxRate = v;
    n.taxRate = v ? v : "";
    LineKey(key, row, "CombinedTaxName");
    v = m_extraValues.FindValue(key.c_str());
    n.hasCombined = v;
    n.combined = v ? v : "";
    n.selected = LListViewIsRowSelected(this, kItemLinesList, row);
  }
  std::vector<Node> moved, rest;
  // Splits the rows into moved and resting ones, both in their old order. The nodes are moved out,
  // so the vector nodes must not be read after this.
  for (Node& n : nodes) (n.selected ? moved : rest).push_back(std::move(n));
  if (moved.empty()) return;
  // The moved rows go before the first unmoved row at or after the target, so rows dropped onto
  // one of themselves stay together in their order.
  size_t insertAt = rest.size();
  // Takes rows A B C D with B and D selected. Target 2 puts them before C and gives A B D C,
  // target 0 gives B D A C, and target 4 finds no resting row and gives A C B D.
  for (size_t i = 0; i < rest.size(); ++i)
    if (rest[i].row >= targetRow) {
      insertAt = i;
      break;
    }
  std::vector<Node> order;
  order.reserve(count);
  for (size_t i = 0; i < insertAt; ++i) order.push_back(std::move(rest[i]));
  for (Node& n : moved) order.push_back(std::move(n));
  for (size_t i = insertAt; i < rest.size(); ++i) order.push_back(std::move(rest[i]));

  const int oldFixed = m_fixedPercentageLine;
  // Only the rows go. DeleteAllLines would also clear the document's tax values and the quantities
  // at opening.
  LListViewDeleteAllRows(this, kItemLinesList);
  m_fixedPercentageLine = -2;
  for (int row = 0; row < count; ++row) {
    const Node& n = order[row];
    const char* texts[kLineColumnCount];
    for (int c = 0; c < kLineColumnCount; ++c) texts[c] = n.cells[c].c_str();
    LListViewAddRowTexts(this, kItemLinesList, texts, kLineColumnCount);
    // The fixed line is recognised by its old row number and gets its new one, whether it was
    // moved itself or pushed aside.
    if (n.row == oldFixed) m_fixedPercentageLine = row;
    LineKey(key, row, "TaxName");
    // A key belongs to a row number, so a line without a value must remove what the previous line
    // at this number left behind. Otherwise it would take over that line's tax.
    if (n.hasTaxName) m_extraValues.Set(key.c_str(), n.taxName.c_str()); else RemoveExtraValue(key.c_str());
    LineKey(key, row, "TaxRate");
    if (n.hasTaxRate) m_extraValues.Set(key.c_str(), n.taxRate.c_str()); else RemoveExtraValue(key.c_str());
    LineKey(key, row, "CombinedTaxName");
    if (n.hasCombined) m_extraValues.Set(key.c_str(), n.combined.c_str()); else RemoveExtraValue(key.c_str());
  }
  for (int row = 0; row < count; ++row)
    if (order[row].selected) LListViewSetRowSelected(this, kItemLinesList, row, true);
  // The stock check adds up the quantities of all rows with the same code, so it waits until the
  // list is complete. The rebuilt rows need their colour set anew.
  for (int row = 0; row < count; ++row) UpdateStockWarning(row);
  PostChange();
}

// ---- Cell editing ------------------------------------------------------------------------------------

void LItemLinesEditor::SaveLineCells(int row) {
  // The texts the cells hold, not the live text of a cell whose editor is open: the list may
  // report the start of an edit once typing has begun.
  LCocoaListViewManager* manager = LFindListManager(this, kItemLinesList);
  // If the row or the manager is not there, model is null and the six cached texts become empty.
  LCocoaListViewRowModel* model = manager && row >= 0 && row < GetLineCount() ? manager->RowAtIndex(row) : nullptr;
  // Covers columns 0 to 5. The total is computed and not edited, so it is not cached.
  for (int c = 0; c < 6; ++c) {
    const char* text = model ? model->GetColumnText(c) : nullptr;
    m_cellCache[c] = text ? text : "";
  }
}

void LItemLinesEditor::FillCellChoices(int listId, int column, int row) {
  // The fixed percentage line is computed, so it offers no choices.
  if (row == m_fixedPercentageLine || !m_business) return;
  if (column == kLineTax) {
    LDataRecord tax;
    (void)LReadMiscRecord(*m_business, kMiscTax, tax);
    const int rates = ReadTaxSystem(tax);
    if (rates < 1) {
      LListViewDropDownAddItem(this, "None");
    } else {
      LListViewDropDownAddItem(this, "Default");
      LListViewDropDownAddItem(this, "None");
      // Rates are listed by name, so the position in the list does not tell the rate number.
      // OnCellChoice works with the text for that reason.
      for (const std::string& n : SortedTaxNames(tax)) LListViewDropDownAddItem(this, n.c_str());
    }
    // Offered even without rates, as it is the way from the cell to the settings where rates are
    // made.
    LListViewDropDownAddItem(this, kSetupTaxes);
  } else if (column == kLineDescription || column == kLineCode) {
    ForEachItem(*m_business, [&](const char* code, const LDataRecord& item) {
      if (column == kLineCode) {
        LListViewDropDownAddItem(this, code);
      } else {
        LShortString description;
        item.GetString("Description", "", description);
        LListViewDropDownAddItem(this, description.c_str());
      }
      // Returning true keeps ForEachItem going, so the list offers all items.
      return true;
    });
  }
  // Remembers the row as it is before the edit. OnCellEditEnded compares against it, and
  // OnCellEdited puts it back when it refuses an input.
  SaveLineCells(row);
}

void LItemLinesEditor::OnCellChoice(int listId, int row, int column, int index, const char* text) {
  if (row == m_fixedPercentageLine || !m_business || !text) return;
  if (column == kLineTax) {
    if (SameText(text, kSetupTaxes)) {
      // The settings open modally from OnTimer, not from here, so the cell's choice is finished
      // first. The line's tax values stay unchanged.
      SetTimer(kTaxSetupTimer, 10);
      return;
    }
    SetLineTaxName(row, text);
    // The rates and the combined name belong to the tax chosen before, so they are reset together
    // with the new name.
    SetLineTaxRates(row, false, 0, 0);
    SetLineCombinedTaxName(row, "");
    SetCellText(row, kLineTax, text);
    PostChange();
    UpdateStockWarning(row);
  } else if (column == kLineDescription) {
    std::string found;
    ForEachItem(*m_business, [&](const char* code, const LDataRecord& item) {
      LLongString description;
      item.GetLongString("Description", "", description);
      if (!SameText(description.c_str(), text)) return true;
      // The code is copied, because the pointer is valid only during the visit. The first match in
      // code order wins: if A1 and B2 are both described as "Hammer", A1 is taken.
      found = code;
      return false;
    });
    // A text that matches no item leaves the line as it is, and no change is posted.
    if (found.empty()) return;
    FillLineFromItem(row, found.c_str());
    // FillLineFromItem does not post a change itself, so its callers do.
    PostChange();
    UpdateStockWarning(row);
  } else if (column == kLineCode) {
    FillLineFromItem(row, text);
    PostChange();
    UpdateStockWarning(row);
  }
}

void LItemLinesEditor::FillLineFromItem(int row, const char* code) {
  LDataRecord item;
  // An unknown code leaves the whole line untouched, the code cell included.
  if (!m_business || !code || !LoadItem(*m_business, code, item)) return;
  SetCellText(row, kLineCode, code);
  LLongString description;
  item.GetLongString("Description", "", description);
  SetCellText(row, kLineDescription, description.c_str());
  LDataRecord tax;
  (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  // Here 0 stands for the business's default, 1 for no tax and k + 1 for rate k. The default is
  // stored as a rate number, hence the added 1: a DefaultRate of 2 becomes choice 3 and names rate
  // 2, while 0 becomes choice 1, "None".
  const int choice = item.GetInt("TaxRate", 0);
  LShortString taxName;
  // A forced choice other than 0 overrides the item's own tax.
  if (choice == 1 || m_forcedTaxChoice != 0)
    taxName = "None";
  else if (choice >= 2)
    GetTaxChoiceName(tax, choice, taxName);
  else
    GetTaxChoiceName(tax, tax.GetInt("DefaultRate", 0) + 1, taxName);
  SetCellText(row, kLineTax, taxName.c_str());
  // A purchase takes what the item costs, a sale what it sells for, each with its own number of
  // digits.
  const int64_t value = m_purchase ? item.GetInt64("Cost", 0) : item.GetInt64("Value", 0);
  int digits = m_purchase ? item.GetInt("CostDigits", -1) : item.GetInt("ValueDigits", -1);
  const int currency = m_business->CurrencyDigits();
  // Records without stored digits hold the amount in the currency's own digits.
  if (digits < 0) digits = currency;
  LShortString price;
  FormatMoneyText(*m_business, value, price, " ", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
  // The amount is first written with its own digits and that text is parsed again, which turns it
  // into the currency's scale. A value of 12345 with 4 digits is written as 1.2345 and not as
  // 123.45.
  if (digits != currency) {
    const int64_t parsed = m_business->ParseMoney(price.c_str());
    FormatMoneyText(*m_business, parsed, price, " ", currency, kLMoneyTextSymbol | kLMoneyTextGroups);
  }
  SetCellText(row, kLinePrice, price.c_str());
  // Must follow the price cell, since the total is read from the cells. The line's quantity and
  // discount are kept and enter into it.
  UpdateLineTotal(row);
  UpdateStockWarning(row);
}

bool LItemLinesEditor::OnCellEditEnded(int listId, int row, int column, const char* text) {
  text = text ? text : "";
  const std::string cached = column >= 0 && column < 6 ? m_cellCache[column] : std::string();
  // An editor closed without a change does nothing, so the text is not reformatted and no change
  // is posted.
  if (cached != text) return OnCellEdited(listId, row, column, text);
  return true;
}

void LItemLinesEditor::OnEndEdit(int listId, int row, int column, const char* text, LCocoaView*) {
  (void)OnCellEditEnded(listId, row, column, text);
}

bool LItemLinesEditor::OnCellEdited(int listId, int row, int column, const char* text) {
  if (!m_business || row < 0 || row >= GetLineCount()) return true;
  text = text ? text : "";
  const std::string cached = column >= 0 && column < 6 ? m_cellCache[column] : std::string();
  // The fixed percentage line follows from the other rows, so typing into it has no effect and the
  // cached text is put back.
  if (row == m_fixedPercentageLine) {
    if (!cached.empty()) SetCellText(row, column, cached.c_str());
    return true;
  }
  const int64_t typed = m_business->ParseMoney(text);
  LShortString code;
  GetLineItemCode(row, code);
  const bool discountLine = code == kItemLinesEditorDiscountCode;
  // A discount line takes money off, so 5.00 is refused and -5.00 is accepted. Zero passes as
  // well.
  if (column == kLinePrice && discountLine && typed > 0) {
    LListViewShowCellTip(this, kItemLinesList, row, column, "Please enter a proper value. Discount should be negative");
    SetCellText(row, column, cached.c_str());
    return true;
  }
  // Any changed quantity is refused on a discount line, since its price is the whole discount.
  if (column == kLineQuantity && discountLine) {
    LListViewShowCellTip(this, kItemLinesList, row, column, "Discount quantity must be 1");
    SetCellText(row, column, cached.c_str());
    return true;
  }
  // Thousands symbols out of their groups ("1,2,3") make no quantity, not 123.
  if (column == kLineQuantity && !HasThousandsInGroups(*m_business, text)) {
    LListViewShowCellTip(this, kItemLinesList, row, column, "Please enter a valid item quantity.");
    SetCellText(row, column, cached.c_str());
    return true;
  }
  // The text is stored as typed first, which is final for columns without a case below, such as
  // the description. The numeric columns then replace it with the formatted value.
  SetCellText(row, column, text);
  LShortString formatted;
  switch (column) {
    case kLineQuantity: {
      const double quantity = ParseDecimalNumber(*m_business, text);
      // Zero on a line without a code leaves the cell blank, as in AddLine, so text lines stay
      // free of numbers.
      if (quantity != 0 || !code.IsEmpty()) FormatDecimalNumber(*m_business, formatted, quantity);
      SetCellText(row, column, formatted.c_str());
      break;
    }
    case kLinePrice: {
      // This is a hint and not a refusal: the text is still parsed below and the result is shown.
      if (!code.IsEmpty() && !IsValidAmountText(*m_business, text))
        LListViewShowCellTip(this, kItemLinesList, row, column,
                             "If you want to change the default currency, use the Regional page of the Settings window.");
      int digits = m_business->CurrencyDigits();
      // The digits follow the typed text, so a price of 1.2345 keeps its four decimals in the cell
      // while the total is rounded to the currency.
      const int64_t value = ParseMoneyText(*m_business, text, &digits);
      if (value != 0 || !code.IsEmpty()) FormatMoneyText(*m_business, value, formatted, " ", digits,
                                                         kLMoneyTextSymbol | kLMoneyTextGroups);
      SetCellText(row, column, formatted.c_str());
      break;
    }
    case kLineDiscount: {
      if (m_hideDiscount) return true;
      const double discount = ParseDecimalNumber(*m_business, text);
      // A discount of 0 leaves the cell blank, because formatted is still empty.
      if (discount != 0) FormatTaxPercentage(*m_business, formatted, discount);
      SetCellText(row, column, formatted.c_str());
      break;
    }
    default:
      break;
  }
  // The total is written before the change is posted, so the owner finds the line complete.
  UpdateLineTotal(row);
  PostChange();
  UpdateStockWarning(row);
  return true;
}

// ---- The stock colour ------------------------------------------------------------------------------

void LItemLinesEditor::UpdateStockWarning(int row) {
  if (!m_stockAware || !m_business || row < 0 || row >= GetLineCount()) return;
  // The colour is reset first, so each early return below leaves the row in the normal colour.
  LListViewResetRowTextColor(this, kItemLinesList, row);
  LShortString code;
  GetLineItemCode(row, code);
  LDataRecord item;
  if (code.IsEmpty() || !LoadItem(*m_business, code.c_str(), item)) return;
  const double warn = item.GetDoubleOr("WarnQuantity", 0);
  // Only items with managed stock and a positive warning quantity can warn. The negated comparison
  // also turns away a value that is not a number.
  if (item.GetInt("ManageInventory", 0) == 0 || !(warn > 0)) return;
  double inEditor = 0;
  LShortString other;
  for (int r = 0; r < GetLineCount(); ++r) {
    GetLineItemCode(r, other);
    // The item may stand on several lines, so the quantities of all of them count together.
    if (other == code) inEditor += GetLineQuantity(r);
  }
  const double atOpen = QuantityAtOpen(code.c_str());
  // The stored stock already reflects what the document held at opening, so only the difference
  // counts. With 10 in stock, 3 at opening and 5 now, 10 - (5 - 3) = 8 is left, and a warning
  // quantity of 9 colours the row.
  if (warn > item.GetDoubleOr("Quantity", 0) - (inEditor - atOpen))
    LListViewSetRowTextColor(this, kItemLinesList, row, kStockWarningColor);
}

// ---- The line dialog --------------------------------------------------------------------------------

bool LItemLinesEditor::EditLine(int row, bool isNew) {
  if (row < 0 || !m_business) return false;
  LInvoiceItemDlg dialog(m_business, m_hideDiscount, m_purchase);
  dialog.m_add = isNew;
  dialog.m_createNewItems = false;
  dialog.m_quantity = GetLineQuantity(row);
  GetLineItemCode(row, dialog.m_itemCode);
  GetLineDescription(row, dialog.m_description);
  dialog.m_unitValue = GetLinePrice(row);
  // A hidden discount stays at the dialog's 0, and the cell is not written back below, so a value
  // in the hidden column survives the edit.
  if (!m_hideDiscount) dialog.m_discount = GetLineDiscount(row);
  dialog.m_taxHidden = IsOpen() && LListViewIsColumnHidden(this, kItemLinesList, kLineTax);
  LDataRecord tax;
  (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  const std::string taxName = CellText(row, kLineTax);
  // Uses the dialog's numbering: 0 for the default, 1 for none, k + 1 for rate k. A tax name the
  // business no longer has becomes 0, so saving turns the line to "Default".
  int choice = 0;
  if (taxName == "None") {
    choice = 1;
  } else if (taxName != "Default") {
    const int k = FindTaxIndexByName(tax, taxName.c_str());
    choice = k > 0 ? k + 1 : 0;
  }
  dialog.m_taxChoice = choice;
  if (!dialog.Run(m_view)) {
    // A cancelled new line is removed together with the defaults InitNewLine gave it. A cancelled
    // edit leaves the existing row unchanged.
    if (isNew) {
      DeleteRowKeepingFixedLine(row);
      PostChange();
    }
    return false;
  }
  LShortString text;
  FormatDecimalNumber(*m_business, text, dialog.m_quantity);
  SetCellText(row, kLineQuantity, text.c_str());
  SetCellText(row, kLineCode, dialog.m_itemCode.c_str());
  SetCellText(row, kLineDescription, dialog.m_description.c_str());
  // The price goes back as the dialog's text, which keeps the decimals the user gave it.
  SetCellText(row, kLinePrice, dialog.m_unitValueText.c_str());
  if (!m_hideDiscount) {
    FormatTaxPercentage(*m_business, text, dialog.m_discount);
    SetCellText(row, kLineDiscount, text.c_str());
  }
  // While a forced tax is active, the choice made in the dialog does not count.
  if (m_forcedTaxActive || dialog.m_taxChoice == 1)
    text = "None";
  else if (dialog.m_taxChoice <= 0)
    text = "Default";
  else
    GetTaxChoiceName(tax, dialog.m_taxChoice, text);
  SetCellText(row, kLineTax, text.c_str());
  // Total and colour are computed from the cells, so both come after the last cell is written, and
  // the owner is told at the end.
  UpdateLineTotal(row);
  UpdateStockWarning(row);
  PostChange();
  return true;
}

// ---- Discounts ---------------------------------------------------------------------------------------

void LItemLinesEditor::AddDiscount() {
  if (!m_business) return;
  LApplyDiscountDlg dialog(m_business, m_documentKind);
  // Cancel adds nothing and stores no discount type.
  if (!dialog.Run(m_view)) return;
  ApplyDiscountChoice(dialog.m_mode, dialog.m_amount, dialog.m_percent);
}

bool LItemLinesEditor::ApplyDiscountChoice(int mode, int64_t amount, double percent) {
  LShortString text;
  switch (mode) {
    case 0:
      // The amount is entered with the sign it came with, while mode 1 negates its own result. For
      // 0 the text stays empty and so does the price cell.
      if (amount != 0) m_business->FormatMoney(amount, text);
      AddLine(kItemLinesEditorDiscountCode, kItemLinesEditorDiscountCode, "None", text.c_str(), 1, 0);
      PostChange();
      StoreDiscountType(*m_business, 0);
      return true;
    case 1: {
      // The totals follow a single fixed percentage line through one row number, so a second one
      // is refused. The value -2 means there is none.
      if (m_fixedPercentageLine != -2) {
        LMessageBox box(m_view, "Fixed percentage discount item already exists. There cannot be two such items.",
                        "Fixed Percentage Discount Info");
        LSetMessageBoxText(box.m_firstButton, "Cancel");
        (void)box.Show();
        return false;
      }
      int64_t cut = 0;
      // The sum is taken before the new line exists, so the discount does not count itself. Lines
      // of 200.00 in total and 10 percent give a cut of 20.00 and a line of -20.00.
      if (!PercentageOfAmount(percent, SumLineAmounts(), &cut)) return false;
      if (cut != 0) m_business->FormatMoney(-cut, text);
      AddLine(kItemLinesEditorDiscountCode, kItemLinesEditorDiscountCode, "None", text.c_str(), 1, percent);
      // AddLine appends, so the new line is the last row. The number must be set before
      // PostChange, which from then on recomputes the line's amount.
      m_fixedPercentageLine = GetLineCount() - 1;
      // The fixed line's own total is its amount, not its price less its percentage.
      SetLineAmount(m_fixedPercentageLine, -cut);
      // Same rule as in SetFixedDiscountAmount: a line with nothing to take off shows no price.
      if (cut == 0) SetCellText(m_fixedPercentageLine, kLinePrice, "");
      PostChange();
      StoreDiscountType(*m_business, 1);
      return true;
    }
    case 2:
      ShowDiscountColumn();
      // Selects the first line, so the user has a row at hand for typing a discount into the new
      // column.
      if (GetLineCount() > 0) LListViewSelectRow(this, kItemLinesList, 0);
      // The choice is stored in the business's settings, so it holds beyond this window.
      ShowDiscountColumnForGood(*m_business);
      StoreDiscountType(*m_business, 2);
      return true;
    default:
      return false;
  }
}

// ---- Reading the rows for recording -------------------------------------------------------------------

void LItemLinesEditor::GetLines(std::vector<LInvoiceLine>& lines, int* fixedPercentageLine) const {
  const int count = GetLineCount();
  lines.clear();
  // Fresh entries leave the discount at its initial value on rows where it is hidden or blank, as
  // the loop skips it there.
  lines.resize(count);
  for (int row = 0; row < count; ++row) {
    LInvoiceLine& line = lines[row];
    // Quantity, code, price and tax name are passed on as the texts the cells show, formatting
    // included.
    line.quantity.Assign(CellText(row, kLineQuantity));
    line.code.Assign(CellText(row, kLineCode));
    line.description.AssignText(CellText(row, kLineDescription));
    line.unitPrice.Assign(CellText(row, kLinePrice));
    // Discounts the business hides do not count, as in the line totals.
    // The discount cell shows a percentage ("12.5%"); recording reads a plain number.
    if ((!m_hideDiscount || row == m_fixedPercentageLine) && m_business && !CellText(row, kLineDiscount).empty())
      FormatPlainDecimal(*m_business, line.discount, GetLineDiscount(row));
    line.taxName.Assign(CellText(row, kLineTax));
  }
  // Callers get -1 for no fixed line, also when the stored row is out of range, whatever negative
  // value the member holds.
  if (fixedPercentageLine) *fixedPercentageLine = m_fixedPercentageLine >= 0 && m_fixedPercentageLine < count ? m_fixedPercentageLine : -1;
}
