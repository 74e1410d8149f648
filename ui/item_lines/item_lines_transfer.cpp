// The operations document windows call on their item-lines editor: the checks before recording,
// loading the lines of a record into the editor and storing them back, the shortcut keys, and
// the tax forced on every line.
#include <cstring>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/item_lines.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/text/format.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_business.h"
#include "ui/item_lines/item_lines_editor.h"

namespace {

// Code and description of the discount line that StoreItemLines adds again at the end.
// ApplyTaxChoiceToLines compares item codes with it, ignoring case, to pass over discount lines.
constexpr const char* kItemLinesTransferDiscountCode = "Discount";

}  // namespace

// Returns true when recording may go on, which includes an editor without a profile. Empty lines
// are trimmed first, so they never reach the check.
bool ValidateItemLines(LItemLinesEditor& editor) {
  editor.TrimEmptyLines();
  LProfile* profile = editor.Business();
  if (!profile) return true;
  std::vector<LInvoiceLine> lines;
  editor.GetLines(lines);
  // What the document held of each item when it was opened counts as available.
  LInvoiceRecord atOpen;
  LShortString field;
  int n = 0;
  // The quantities become numbered fields counted from 1: two entries give Item1Code, Item1Qty,
  // Item2Code, Item2Qty and an ItemCount of 2.
  for (const auto& entry : editor.QuantitiesAtOpen()) {
    ++n;
    LFormatShortText(field, "Item%dCode", n);
    atOpen.SetString(field.c_str(), entry.first.c_str());
    LFormatShortText(field, "Item%dQty", n);
    atOpen.SetDouble(field.c_str(), entry.second);
  }
  atOpen.SetInt("ItemCount", n);
  // The four arguments select the business overload, so this is not a recursive call.
  const LOperationOutcome outcome = ValidateItemLines(*profile, lines, &atOpen, editor.IsStockAware());
  if (outcome.IsSaved()) return true;
  LShowBubbleTip(&editor, kItemLinesList, outcome.message.c_str(), 2, nullptr);
  return false;
}

void LoadItemLines(LItemLinesEditor& editor, const LDocumentRecord& document) {
  LProfile* profile = editor.Business();
  if (!profile) return;
  LDataRecord tax;
  (void)LReadMiscRecord(*profile, kMiscTax, tax);
  const int currency = profile->CurrencyDigits();
  const int first = editor.GetLineCount();
  bool discounted = false;
  LShortString code, rateText, taxName, price, field;
  LLongString description;
  for (int line = 0; line < document.GetItemCount(); ++line) {
    document.GetItemCode(line, code);
    document.GetItemDescription(line, description);
    const double quantity = document.GetItemQty(line);
    editor.SetQuantityAtOpen(code.c_str(), quantity);

    // The buffer is shared by all lines, and the rate test further down takes any text in it as
    // this line's stored rate.
    rateText.Clear();
    const int index = document.GetItemTaxRate(line, rateText);
    // The index is one above the rate's number: 1 means no tax, 3 names rate 2. Zero stands for
    // the default rate, and a negative index means the name is stored with the line.
    if (index == 1) {
      taxName = "None";
    } else if (index < 0) {
      document.GetItemTaxName(line, taxName);
    } else if (index >= 2) {
      ReadTaxName(tax, index - 1, taxName);
    } else {
      const int defaultRate = tax.GetInt("DefaultRate", 0);
      if (defaultRate > 0)
        ReadTaxName(tax, defaultRate, taxName);
      else
        taxName = "Default";
    }

    // The price with its own decimals; extra decimals that carry nothing, and fewer decimals than
    // the currency's, give way to the currency's.
    int digits = document.GetItemUnitValueDigits(line);
    if (digits < 0) digits = currency;
    const int64_t value = document.GetItemUnitValue(line);
    // This text stands unless one of the two conversions below is exact and replaces it.
    FormatMoneyText(*profile, value, price, " ", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
    if (digits > currency) {
      int64_t scale = 1;
      for (int i = currency; i < digits && scale <= INT64_MAX / 10; ++i) scale *= 10;
      // With 4 digits against a currency of 2, scale is 100: 12500 becomes 125 and shows two
      // decimals, while 12345 has a remainder and keeps its four.
      if (value % scale == 0) FormatMoneyText(*profile, value / scale, price, " ", currency,
                                              kLMoneyTextSymbol | kLMoneyTextGroups);
    } else if (digits < currency) {
      int64_t scaled = value;
      bool fits = true;
      // A value of 15 with 1 digit becomes 150 for a currency of 2. If the multiplication
      // overflows, the price keeps the text made with its own digits.
      for (int i = digits; i < currency && fits; ++i) fits = !__builtin_mul_overflow(scaled, 10, &scaled);
      if (fits) FormatMoneyText(*profile, scaled, price, " ", currency, kLMoneyTextSymbol | kLMoneyTextGroups);
    }
    const double discount = document.GetItemDiscount(line);
    if (discount > 0) discounted = true;
    editor.AddLine(code.c_str(), description.c_str(), taxName.c_str(), price.c_str(), quantity, discount);

    // The stored rates stay with the line: an explicit pair as it is, else the current first
    // percentage of the rate the index names.
    const int row = first + line;
    double r1 = 0, r2 = 0;
    bool compound = false;
    if (index < 0 && !rateText.IsEmpty()) {
      (void)ParseTaxRateText(rateText.c_str(), &r1, &r2, &compound);
      editor.SetLineTaxRates(row, compound, r1, r2);
    } else {
      // Index 0 falls back to the default rate. Index 1, and a negative index without rate text,
      // give 0, for which no rate is read.
      const int k = index >= 2 ? index - 1 : index == 0 ? tax.GetInt("DefaultRate", 0) : 0;
      LTaxRate current;
      if (k > 0) (void)ReadTaxRate(tax, k, &current);
      editor.SetLineTaxRates(row, false, current.first, 0);
    }
    LShortString combined;
    document.GetItemCombinedTaxName(line, combined);
    editor.SetLineCombinedTaxName(row, combined.c_str());
    editor.UpdateStockWarning(row);
  }
  LShortString text;
  document.GetDefaultTaxName(text);
  editor.SetDefaultTaxName(text.c_str());
  document.GetDefaultCombinedTaxName(text);
  editor.SetDefaultCombinedTaxName(text.c_str());
  double r1 = 0, r2 = 0;
  bool compound = false;
  (void)document.GetDefaultTaxRate(&r1, &r2, &compound);
  editor.SetDefaultTaxRate(r1, r2, compound);
  if (discounted) {
    editor.ShowDiscountColumn();
    (void)ShowDiscountColumnForGood(*profile);
  }
  const int fixed = document.GetFixedPercentageDiscountItem();
  // The document counts its own items, the editor its rows, hence the shift by first. An index
  // outside the document becomes -2, the value used here for no such line.
  editor.SetFixedPercentageDiscountLine(fixed >= 0 && fixed < document.GetItemCount() ? first + fixed : -2);
  editor.RefreshFixedDiscount();
}

// Works on the editor itself before collecting its lines, so a moved discount line and filled-in
// quantities remain there even when storing fails and false is returned.
bool StoreItemLines(LItemLinesEditor& editor, LDocumentRecord& document, int defaultTaxChoice) {
  LProfile* profile = editor.Business();
  if (!profile) return false;
  // The fixed-percentage discount line goes last, where the totals expect it.
  const int fixed = editor.GetFixedPercentageDiscountLine();
  const int count = editor.GetLineCount();
  if (fixed >= 0 && fixed < count - 1) {
    // Both texts must be read before the row is deleted.
    const std::string price = editor.CellText(fixed, kLinePrice);
    const std::string discount = editor.CellText(fixed, kLineDiscount);
    // The mark is lifted before the deletion; otherwise it would point at the row that moves up
    // into this place.
    editor.SetFixedPercentageDiscountLine(-2);
    LListViewDeleteRow(&editor, kItemLinesList, fixed);
    const double percent = ParseDecimalNumber(*profile, discount.c_str());
    editor.AddLine(kItemLinesTransferDiscountCode, kItemLinesTransferDiscountCode, "None", price.c_str(), 1, percent);
    // One row was removed and one added, so count holds again. With 5 rows and the discount at 1,
    // the deletion leaves rows 0 to 3 and the new line is row 4.
    editor.SetFixedPercentageDiscountLine(count - 1);
    // Puts back the cell's earlier text in place of whatever AddLine made of the parsed
    // percentage.
    editor.SetCellText(count - 1, kLineDiscount, discount.c_str());
  }
  // A priced line without a quantity is one of its item, here as in the record.
  for (int row = 0; row < editor.GetLineCount(); ++row) {
    if (editor.GetLineQuantity(row) == 0 && editor.GetLinePrice(row) != 0) {
      LShortString one;
      profile->FormatNumber(one, 1);
      editor.SetCellText(row, kLineQuantity, one.c_str());
      editor.UpdateLineTotal(row);
    }
  }
  // Runs after the quantities are filled in and before GetLines, so that the collected lines carry
  // the refreshed discount.
  editor.RefreshFixedDiscount();
  std::vector<LInvoiceLine> lines;
  int fixedLine = -1;
  editor.GetLines(lines, &fixedLine);
  int bad = 0;
  // The discount mark and the item records are written only once the lines have been stored. The
  // result of saving the items does not affect the return value.
  if (!StoreItemLines(*profile, lines, document, defaultTaxChoice, &bad)) return false;
  document.SetFixedPercentageDiscountItem(fixedLine);
  (void)SaveLineItems(*profile, lines, LLineItemsSave::kUsedItems);
  return true;
}

// Returns true when the key was used. Delete counts as used whatever is selected, while the edit
// key without a selected row is left to the caller.
bool HandleItemLinesShortcut(LItemLinesEditor& editor, uint32_t keyCode) {
  if (keyCode == kItemLinesDeleteKey) {
    editor.DeleteSelectedLines();
    editor.UpdateCommandStates();
    return true;
  }
  if (keyCode == kItemLinesEditKey) {
    const int row = LListViewGetSelectedRow(&editor, kItemLinesList);
    if (row < 0) return false;
    (void)editor.EditLine(row, false);
    return true;
  }
  return false;
}

// A choice other than 0 puts one tax on the lines; 0 lifts the force and works out a tax for each
// line again.
void ApplyTaxChoiceToLines(LItemLinesEditor& editor, int taxChoice) {
  LProfile* profile = editor.Business();
  if (!profile) return;
  LDataRecord tax;
  (void)LReadMiscRecord(*profile, kMiscTax, tax);
  editor.SetForcedTax(taxChoice, taxChoice != 0);
  LShortString code, name;
  for (int row = 0; row < editor.GetLineCount(); ++row) {
    editor.GetLineItemCode(row, code);
    // Lines without a code and discount lines keep the tax they have.
    if (code.IsEmpty() || strcasecmp(code.c_str(), kItemLinesTransferDiscountCode) == 0) continue;
    if (taxChoice != 0) {
      GetTaxChoiceName(tax, taxChoice, name);
    } else {
      // Tax choices are numbered one above the rates, so default rate 2 is choice 3. An item's
      // TaxRate below is already a choice and is passed unshifted.
      GetTaxChoiceName(tax, tax.GetInt("DefaultRate", 0) + 1, name);
      LDataRecord item;
      const std::string own = editor.CellText(row, kLineTax);
      if (LoadItem(*profile, code.c_str(), item)) {
        if (item.GetInt("TaxRate", 0) != 0) GetTaxChoiceName(tax, item.GetInt("TaxRate", 0), name);
      } else if (own != name.c_str() && (own == "None" || FindTaxIndexByName(tax, own.c_str()) > 0)) {
        name = own.c_str();
      }
    }
    editor.SetCellText(row, kLineTax, name.c_str());
  }
  // While one tax is forced the column is hidden; choice 0 brings it back.
  if (editor.IsOpen()) LListViewShowColumn(&editor, kItemLinesList, kLineTax, taxChoice == 0);
  editor.PostChange();
}
