// An invoice's lines in its recording: the lines counted, checked against their items and stock,
// and stored in the record.
#include "business/documents/invoice_recording.h"

#include <algorithm>
#include <cmath>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/invoice_recording_parts.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/receipt_posting.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

using namespace linvoice_recording;

namespace {

// The comparison with the trimmed code is exact. A line with this code may have a quantity but no
// description.
constexpr const char* kInvoiceRecordingDiscountCode = "Discount";

}  // namespace

// Walks back from the end and stops at the last line with a code or a description. Blank lines in
// the middle still count, so a line keeps its position: A, blank, B, blank gives 3. A code made
// only of spaces counts as empty, while the description is tested as typed.
size_t LTrimmedLineCount(const std::vector<LInvoiceLine>& lines) {
  size_t count = lines.size();
  while (count > 0) {
    LShortString code;
    LTrimmedCopy(lines[count - 1].code.c_str(), code);
    if (!code.IsEmpty() || !lines[count - 1].description.IsEmpty()) break;
    --count;
  }
  return count;
}

// Stops at the last line where a code, description, quantity or price was typed, with nothing
// trimmed. A last line holding just the quantity 2 is counted here but not by LTrimmedLineCount.
size_t LTypedLineCount(const std::vector<LInvoiceLine>& lines) {
  size_t count = lines.size();
  while (count > 0) {
    const LInvoiceLine& line = lines[count - 1];
    if (!line.code.IsEmpty() || !line.description.IsEmpty() || !line.quantity.IsEmpty() || !line.unitPrice.IsEmpty())
      break;
    --count;
  }
  return count;
}

// ---- Lines --------------------------------------------------------------------------------------

LOperationOutcome ValidateItemLines(LProfile& profile, const std::vector<LInvoiceLine>& lines,
                                    const LDocumentRecord* stored, bool stockAware) {
  // The result of the read is dropped on purpose: without a WarnAboutQty field the default of 0
  // applies and the stock check stays off.
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const bool warnAboutQty = stockAware && options.GetInt("WarnAboutQty", 0) != 0;
  // StoreItemLines uses the same count, so the lines checked here are the ones it stores.
  const size_t count = LTrimmedLineCount(lines);
  for (size_t i = 0; i < count; ++i) {
    const LInvoiceLine& line = lines[i];
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    double quantity = 0, discount = 0;
    int64_t price = 0;
    int digits = 0;
    // The longest code accepted is 100 characters, measured after trimming. The checks run in a
    // fixed order and the first failure returns, so their order decides which field and message
    // the user gets.
    if (code.Length() >= 101) return RefuseInvoiceRecording(kInvoiceControlLines, "ItemCode", "Please enter a shorter item code.");
    if (!ReadTypedNumber(profile, line.quantity.c_str(), &quantity))
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", "Please enter a valid item quantity.");
    // The absolute value is tested, so a huge negative quantity is refused as too large before the
    // test for negative quantities is reached.
    if (std::fabs(quantity) > kMostQuantity)
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", "Item quantity is too large.");
    switch (ReadTypedMoney(profile, line.unitPrice.c_str(), &price, &digits)) {
      case LMoneyRead::kOk: break;
      case LMoneyRead::kNotAmount:
        return RefuseInvoiceRecording(kInvoiceControlLines, "ItemUnitValue",
                      "If you want to change the default currency, use the Regional page of the Settings window.");
      case LMoneyRead::kTooLarge:
        return RefuseInvoiceRecording(kInvoiceControlLines, "ItemUnitValue", "Item unit value is too large.");
    }
    // Text that is not a number gets the same message as a number out of range.
    if (!ReadTypedNumber(profile, line.discount.c_str(), &discount))
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDiscount", "Item discount must be between 0 and 100 percent.");
    if (quantity < 0) return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", "Item quantity cannot be negative.");
    // A line with quantity 0 may go without a description, which lets a line with just a code
    // through.
    if (quantity > 0 && !(code == kInvoiceRecordingDiscountCode) && line.description.IsEmpty())
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDescription", "All items with a quantity must also have a Description.");
    // Both figures have been read by now; a percentage of a zero price would take nothing off.
    if (price == 0 && discount != 0)
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemUnitValue", "All items with a discount must also have a unit value.");
    // Both ends are allowed: 0 and 100 percent pass.
    if (discount > 100 || discount < 0)
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDiscount", "Item discount must be between 0 and 100 percent.");
    LManagedItem item;
    // The item is looked up only when the warning is on, and an item that is not managed or has no
    // quantity is never held back.
    if (warnAboutQty && ReadManagedItem(profile, code.c_str(), item) && item.managed && item.hasQuantity) {
      // What the stored document already holds of this item is set against the new quantity. With
      // 3 on the stored invoice and 5 in stock, 8 passes because 8 - 3 = 5; 9 is refused, and the
      // message reports 8.00 units left.
      const double atOpen = StoredQuantityOf(stored, code.c_str());
      if (quantity - atOpen > item.quantity) {
        char text[LShortString::kSize * 2];
        LFormatToBuffer(text, sizeof text, "%s\n%s [%s] %.2f unit(s) left",
                        "Managed item quantity is greater than current inventory quantity.", code.c_str(),
                        item.description.c_str(), item.quantity + atOpen);
        return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", text);
      }
    }
  }
  return LOperationOutcome::Saved();
}

// Turns the line's tax name into a rate number: choice 0 takes defaultRate, choice 1 gives rate 0
// (no tax), and a higher choice gives choice - 1, so choice 3 means rate 2. The line argument
// counts from 0, while the stored field names count from 1.
void StoreLineTax(const LDataRecord& tax, LDocumentRecord& document, int line, const char* taxName, int defaultRate) {
  const int n = line + 1;
  const int choice = LineTaxChoice(tax, taxName ? taxName : "");
  const int rate = choice == 0 ? defaultRate : choice - 1;
  LTaxRate current;
  if (rate > 0) (void)ReadTaxRate(tax, rate, &current);
  // Called for rate 0 as well, so the row's rates are set each time and not left from an earlier
  // choice.
  document.SetItemTaxRates(line, current.compound, current.first, current.second);
  LShortString name(taxName ? taxName : ""), combined, field;
  if (name.IsEmpty()) name = "Default";
  // Comes after the empty-name test, because choice 1 must end as None whatever name was typed.
  if (choice == 1) name = "None";
  LFormatShortText(field, "Item%dTaxName", n);
  document.SetString(field.c_str(), name.c_str());
  if (rate > 0) ReadTaxCombined(tax, rate, combined);
  LFormatShortText(field, "Item%dCombinedTaxName", n);
  // Without a combined name the plain name is stored, so the field is filled for untaxed lines
  // too.
  document.SetString(field.c_str(), combined.IsEmpty() ? name.c_str() : combined.c_str());
}

// Reads the rows back from the document, so their fields and ItemCount must be stored before this
// call.
void StoreLineTaxFigures(const LProfile& profile, const LDataRecord& tax, LDocumentRecord& document) {
  // The rows' taxes are what the totals are made of, the fixed-percentage discount included.
  const size_t count = size_t(std::max(0, document.GetItemCount()));
  std::vector<int64_t> lineTaxes;
  // If the calculation fails, the rows get a tax amount of 0 instead of partial figures.
  if (CalculateLineTaxes(document, profile, tax, AreLineDiscountsIgnored(profile), lineTaxes) != kTaxOk)
    lineTaxes.assign(count, 0);
  LShortString field;
  for (size_t i = 0; i < count; ++i) {
    const int n = int(i) + 1;
    LShortString percentage;
    FormatLineTaxPercentage(document, profile, int(i), percentage);
    LFormatShortText(field, "Item%dVATPercentage", n);
    document.SetString(field.c_str(), percentage.c_str());
    LFormatShortText(field, "Item%dVATAmount", n);
    document.SetInt64(field.c_str(), i < lineTaxes.size() ? lineTaxes[i] : 0);
  }
}

// Returns false at the first line whose quantity, price or discount can't be read, with its index
// from 0 in badLine when that is given. The rows before it are already set on the invoice by then,
// but ItemCount is not.
bool StoreItemLines(LProfile& profile, const std::vector<LInvoiceLine>& lines, LDocumentRecord& invoice,
                    int defaultRate, int* badLine) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const size_t count = LTrimmedLineCount(lines);
  LShortString field;
  for (size_t i = 0; i < count; ++i) {
    const LInvoiceLine& line = lines[i];
    const int n = int(i) + 1;
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    double quantity = 0, discount = 0;
    int64_t price = 0;
    int digits = 0;
    if (!ReadTypedNumber(profile, line.quantity.c_str(), &quantity) ||
        ReadTypedMoney(profile, line.unitPrice.c_str(), &price, &digits) != LMoneyRead::kOk ||
        !ReadTypedNumber(profile, line.discount.c_str(), &discount)) {
      if (badLine) *badLine = int(i);
      return false;
    }
    // A priced line without a quantity is taken as one unit: price 2500 with quantity 0 is stored
    // with quantity 1. keepZeroQuantity lets a line keep its 0.
    if (quantity == 0 && price != 0 && !line.keepZeroQuantity) quantity = 1;
    LFormatShortText(field, "Item%dDescription", n);
    invoice.SetString(field.c_str(), line.description.c_str());
    LFormatShortText(field, "Item%dQty", n);
    invoice.SetDouble(field.c_str(), quantity);
    LFormatShortText(field, "Item%dCode", n);
    invoice.SetString(field.c_str(), code.c_str());
    LFormatShortText(field, "Item%dDiscount", n);
    invoice.SetDouble(field.c_str(), discount);

    StoreLineTax(tax, invoice, int(i), line.taxName.c_str(), defaultRate);
    LFormatShortText(field, "Item%dUnitValue", n);
    invoice.SetInt64(field.c_str(), price);
    LFormatShortText(field, "Item%dUnitValueDigits", n);
    invoice.SetInt(field.c_str(), digits);
  }
  // Must be set before StoreLineTaxFigures, which takes its number of rows from the document.
  invoice.SetInt("ItemCount", int(count));
  invoice.SetString("IsTaxInclusive", tax.GetInt("TaxInclusive", 0) != 0 ? "1" : "0");
  // The fixed-percentage discount line holds the amount the totals take off, whatever figure the
  // window or the page showed for it while the lines were typed.
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  int64_t fixedAmount = 0;
  // The typed figure stays when there is no such line, when its quantity is not 1 or when the
  // computation fails.
  if (fixed >= 0 && size_t(fixed) < count && invoice.GetItemQty(fixed) == 1 &&
      ComputeFixedPercentageDiscount(profile, invoice, &fixedAmount) == kTaxOk) {
    LFormatShortText(field, "Item%dUnitValue", fixed + 1);
    invoice.SetInt64(field.c_str(), fixedAmount);
  }
  // Comes last because the taxes are worked out from the stored unit values, including the
  // discount amount just replaced.
  StoreLineTaxFigures(profile, tax, invoice);
  return true;
}
