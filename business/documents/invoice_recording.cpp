// Recording an invoice from plain values. In this order: small readers of typed texts; the lines
// (their checks and storing); the whole record built from the values, with the totals panel's
// figures; the checks and questions of recording; credit notes and payments applied; the writing
// with its undo (new invoices, then invoices recorded again); drafts, templates, values read back
// and filled from orders; the pay-now step; output.
#include "business/documents/invoice_recording.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/chart_of_accounts.h"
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
#include "foundation/os/login_name.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

std::atomic<LCustomerRenameRunner> g_renameRunner{nullptr};
LInvoiceOutputHooks g_outputHooks;

constexpr const char* kInvoiceRecordingDiscountCode = "Discount";
constexpr const char* kNewAccountEntry = "-- Create a new account --";
constexpr double kMostQuantity = 1e12;  // beyond this a line amount cannot be formed exactly

// The name a posting carries: the one the caller gave, else the desktop user's login name.
const char* PostingUser(const char* userName) { return userName && *userName ? userName : LOsLoginName(); }

LOperationOutcome RefuseInvoiceRecording(int32_t control, const char* field, const char* message, const char* heading = "") {
  return LOperationOutcome::Refused(control, field, message, heading);
}

bool IsBlankText(const char* text) { return LTrimmedView(text, LBlanks::kWhiteSpace).empty(); }

// A number typed with the business's symbols: the thousands symbols, which must stand between
// groups of three digits of the whole part, are taken out, the decimal symbol read as '.', and the
// whole text must be one finite number. Empty (or blank) text is 0.
bool ReadTypedNumber(const LProfile& profile, const char* text, double* value) {
  *value = 0;
  if (IsBlankText(text)) return true;
  if (!HasThousandsInGroups(profile, text)) return false;
  std::string plain;
  const std::string_view decimal = profile.DecimalSymbol();
  const std::string_view thousands = profile.ThousandsSymbol();
  for (const char* p = text; *p;) {
    if (!decimal.empty() && strncmp(p, decimal.data(), decimal.size()) == 0) {
      plain += '.';
      p += decimal.size();
    } else if (!thousands.empty() && thousands != decimal && strncmp(p, thousands.data(), thousands.size()) == 0) {
      p += thousands.size();
    } else {
      plain += *p++;
    }
  }
  if (!LooksLikeNumber(plain.c_str())) return false;
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod(plain.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end || errno == ERANGE || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

enum class LMoneyRead { kOk, kNotAmount, kTooLarge };

// A money text in minor units; digits receives the decimals it was written with (at least the
// currency digits). Empty text is 0.
LMoneyRead ReadTypedMoney(const LProfile& profile, const char* text, int64_t* amount, int* digits) {
  *amount = 0;
  *digits = profile.CurrencyDigits();
  if (IsBlankText(text)) return LMoneyRead::kOk;
  if (!ParseMoneyTextChecked(profile.m_regional, text, amount, digits)) return LMoneyRead::kNotAmount;
  if (*amount >= LRegionalSettings::kMoneyCap || *amount <= -LRegionalSettings::kMoneyCap) return LMoneyRead::kTooLarge;
  return LMoneyRead::kOk;
}

// The tax choice of a line's tax name: "Default" and empty are 0, an unknown name is "None" (1).
int LineTaxChoice(const LDataRecord& tax, const char* name) {
  if (!*name || strcmp(name, "Default") == 0) return 0;
  const int choice = GetTaxChoiceIndex(tax, name);
  return choice == 0 ? 1 : choice;
}

bool ItemsTable(const LProfile& profile, LShortString& out) {
  return profile.m_dataStore && profile.m_dataStore->TablePath(out, "Items");
}

// The stock a line may still take: the item's Quantity plus what the stored invoice held of it.
struct LManagedItem {
  bool managed = false;
  bool hasQuantity = false;
  double quantity = 0;
  double warnQuantity = 0;
  LShortString description;
};

bool ReadManagedItem(const LProfile& profile, const char* code, LManagedItem& out) {
  LShortString items;
  LDataRecord item;
  if (!*code || !ItemsTable(profile, items) || !LDataRecord::ReadFile(items.c_str(), code, &item)) return false;
  out.managed = item.GetInt("ManageInventory", 0) != 0;
  out.hasQuantity = item.HasField("Quantity");
  out.quantity = item.GetDouble("Quantity");
  out.warnQuantity = item.GetDouble("WarnQuantity");
  item.GetString("Description", "", out.description);
  return true;
}

double StoredQuantityOf(const LDocumentRecord* stored, const char* code) {
  if (!stored) return 0;
  double quantity = 0;
  LShortString lineCode;
  for (int line = 0; line < stored->GetItemCount(); ++line) {
    stored->GetItemCode(line, lineCode);
    if (lineCode == code) quantity = stored->GetItemQty(line);  // a later line replaces an earlier one
  }
  return quantity;
}

double QuantityInLines(const LProfile& profile, const std::vector<LInvoiceLine>& lines, const char* code) {
  double sum = 0;
  for (const LInvoiceLine& line : lines) {
    LShortString lineCode;
    LTrimmedCopy(line.code.c_str(), lineCode);
    double quantity = 0;
    if (lineCode == code && ReadTypedNumber(profile, line.quantity.c_str(), &quantity)) sum += quantity;
  }
  return sum;
}

}  // namespace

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
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const bool warnAboutQty = stockAware && options.GetInt("WarnAboutQty", 0) != 0;
  const size_t count = LTrimmedLineCount(lines);
  for (size_t i = 0; i < count; ++i) {
    const LInvoiceLine& line = lines[i];
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    double quantity = 0, discount = 0;
    int64_t price = 0;
    int digits = 0;
    if (code.Length() >= 101) return RefuseInvoiceRecording(kInvoiceControlLines, "ItemCode", "Please enter a shorter item code.");
    if (!ReadTypedNumber(profile, line.quantity.c_str(), &quantity))
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", "Please enter a valid item quantity.");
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
    if (!ReadTypedNumber(profile, line.discount.c_str(), &discount))
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDiscount", "Item discount must be between 0 and 100 percent.");
    if (quantity < 0) return RefuseInvoiceRecording(kInvoiceControlLines, "ItemQty", "Item quantity cannot be negative.");
    if (quantity > 0 && !(code == kInvoiceRecordingDiscountCode) && line.description.IsEmpty())
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDescription", "All items with a quantity must also have a Description.");
    if (price == 0 && discount != 0)
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemUnitValue", "All items with a discount must also have a unit value.");
    if (discount > 100 || discount < 0)
      return RefuseInvoiceRecording(kInvoiceControlLines, "ItemDiscount", "Item discount must be between 0 and 100 percent.");
    LManagedItem item;
    if (warnAboutQty && ReadManagedItem(profile, code.c_str(), item) && item.managed && item.hasQuantity) {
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
    if (quantity == 0 && price != 0 && !line.keepZeroQuantity) quantity = 1;
    LFormatShortText(field, "Item%dDescription", n);
    invoice.SetString(field.c_str(), line.description.c_str());
    LFormatShortText(field, "Item%dQty", n);
    invoice.SetDouble(field.c_str(), quantity);
    LFormatShortText(field, "Item%dCode", n);
    invoice.SetString(field.c_str(), code.c_str());
    LFormatShortText(field, "Item%dDiscount", n);
    invoice.SetDouble(field.c_str(), discount);

    const int choice = LineTaxChoice(tax, line.taxName.c_str());
    const int rate = choice == 0 ? defaultRate : choice - 1;
    LTaxRate current;
    if (rate > 0) (void)ReadTaxRate(tax, rate, &current);
    invoice.SetItemTaxRates(int(i), current.compound, current.first, current.second);
    LShortString name(line.taxName.c_str()), combined;
    if (name.IsEmpty()) name = "Default";
    if (choice == 1) name = "None";
    LFormatShortText(field, "Item%dTaxName", n);
    invoice.SetString(field.c_str(), name.c_str());
    if (rate > 0) ReadTaxCombined(tax, rate, combined);
    LFormatShortText(field, "Item%dCombinedTaxName", n);
    invoice.SetString(field.c_str(), combined.IsEmpty() ? name.c_str() : combined.c_str());
    LFormatShortText(field, "Item%dUnitValue", n);
    invoice.SetInt64(field.c_str(), price);
    LFormatShortText(field, "Item%dUnitValueDigits", n);
    invoice.SetInt(field.c_str(), digits);
  }
  invoice.SetInt("ItemCount", int(count));
  invoice.SetString("IsTaxInclusive", tax.GetInt("TaxInclusive", 0) != 0 ? "1" : "0");
  // The fixed-percentage discount line holds the amount the totals take off, whatever figure the
  // window or the page showed for it while the lines were typed.
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  int64_t fixedAmount = 0;
  if (fixed >= 0 && size_t(fixed) < count && invoice.GetItemQty(fixed) == 1 &&
      ComputeFixedPercentageDiscount(profile, invoice, &fixedAmount) == kTaxOk) {
    LFormatShortText(field, "Item%dUnitValue", fixed + 1);
    invoice.SetInt64(field.c_str(), fixedAmount);
  }
  // The tax figures of each line, now that every line is in place.
  // The rows' taxes are what the totals are made of, the fixed-percentage discount included.
  std::vector<int64_t> lineTaxes;
  if (CalculateLineTaxes(invoice, profile, tax, AreLineDiscountsIgnored(profile), lineTaxes) != kTaxOk)
    lineTaxes.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const int n = int(i) + 1;
    LShortString percentage;
    FormatLineTaxPercentage(invoice, profile, int(i), percentage);
    LFormatShortText(field, "Item%dVATPercentage", n);
    invoice.SetString(field.c_str(), percentage.c_str());
    LFormatShortText(field, "Item%dVATAmount", n);
    invoice.SetInt64(field.c_str(), i < lineTaxes.size() ? lineTaxes[i] : 0);
  }
  return true;
}

// ---- The record ---------------------------------------------------------------------------------

namespace {

// Lines with a discount show the discount column from now on, in every document window, and so
// their discounts count (the totals ignore discounts while the column is hidden). The window's
// loading of such lines does the same.
void ShowDiscountColumnFor(LProfile& profile, const std::vector<LInvoiceLine>& lines) {
  bool discounted = false;
  for (const LInvoiceLine& line : lines) {
    double discount = 0;
    if (ReadTypedNumber(profile, line.discount.c_str(), &discount) && discount != 0) discounted = true;
  }
  LDataRecord options;
  LShortString misc;
  if (!discounted || !LOpenMiscTable(profile, misc)) return;
  options.Get(misc.c_str(), kMiscOptions);
  if (options.GetInt("DontShowDiscountColumn", 1) == 0) return;
  options.SetString("DontShowDiscountColumn", "0");
  (void)options.Commit();
}

void WriteCustomFields(LInvoiceRecord& invoice, const char* side, const std::vector<LInvoiceCustomField>& fields) {
  LShortString name;
  for (size_t i = 0; i < fields.size(); ++i) {
    LFormatShortText(name, "CustomFields%sName%d", side, int(i) + 1);
    invoice.SetString(name.c_str(), fields[i].name.c_str());
    LFormatShortText(name, "CustomFields%sValue%d", side, int(i) + 1);
    invoice.SetString(name.c_str(), fields[i].value.c_str());
  }
  LFormatShortText(name, "CustomFields%sCount", side);
  invoice.SetInt(name.c_str(), int(fields.size()));
}

}  // namespace

void StoreDocumentDefaultTax(const LDataRecord& tax, LDocumentRecord& invoice, int rate) {
  LShortString name("None"), combined;
  LTaxRate current;
  if (rate > 0) {
    ReadTaxName(tax, rate, name);
    ReadTaxCombined(tax, rate, combined);
    (void)ReadTaxRate(tax, rate, &current);
  }
  invoice.SetDefaultTaxName(name.c_str());
  invoice.SetDefaultCombinedTaxName(combined.c_str());
  invoice.SetDefaultTaxRate(current.first, current.second, current.compound);
}

namespace {

void WriteShippingTax(const LDataRecord& tax, LInvoiceRecord& invoice, const char* name) {
  invoice.SetString("ShippingTaxName", name);
  const int k = FindTaxIndexByName(tax, name);
  LTaxRate current;
  LShortString combined, text;
  if (k > 0) {
    (void)ReadTaxRate(tax, k, &current);
    ReadTaxCombined(tax, k, combined);
  }
  if (strchr(combined.c_str(), '+')) {
    invoice.SetString("ShippingCombinedTaxName", combined.c_str());
    LFormatTaxRateText(text, current.first, current.second, current.compound);
  } else {
    LFormatTaxRateText(text, current.first, 0.0, false);
  }
  invoice.SetString("ShippingTaxRate", text.c_str());
}

}  // namespace

bool BuildInvoiceRecord(LProfile& profile, const LInvoiceValues& values, LInvoiceRecord& invoice,
                        LOperationOutcome& outcome) {
  ShowDiscountColumnFor(profile, values.lines);
  LDataRecord tax, invoiceSettings;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  (void)LReadMiscRecord(profile, kMiscInvoice, invoiceSettings);
  LShortString text;
  LTrimmedCopy(values.customer.c_str(), text);
  invoice.SetString("Customer", text.c_str());
  if (!values.sourceQuote.IsEmpty()) invoice.SetString("QuoteNumber", values.sourceQuote.c_str());
  if (!values.sourceOrder.IsEmpty()) invoice.SetString("OrderNumber", values.sourceOrder.c_str());
  WriteCustomFields(invoice, "Top", values.customTop);
  WriteCustomFields(invoice, "Bottom", values.customBottom);
  invoice.SetString("Date", values.date.c_str());
  invoice.SetInt("PaymentTerms", values.paymentTerms);
  invoice.SetInt("PaymentTermsDays", values.paymentTermsDays);
  LTrimmedCopy(values.salesPerson.c_str(), text);
  invoice.SetString("SalesPerson", text.c_str());
  invoice.SetInt("TaxRate", values.taxExempt ? 1 : 0);
  invoice.SetString("Address", values.address.c_str());
  int64_t shipping = 0;
  int digits = 0;
  if (ReadTypedMoney(profile, values.shippingCost.c_str(), &shipping, &digits) != LMoneyRead::kOk) {
    outcome = RefuseInvoiceRecording(kInvoiceControlShipping, "ShippingCosts", "Please enter a valid shipping cost.",
                     "Wrong Shipping Costs");
    return false;
  }
  invoice.SetInt64("ShippingCosts", shipping);
  WriteShippingTax(tax, invoice, values.shippingTaxName.IsEmpty() ? "None" : values.shippingTaxName.c_str());

  // The ship-to address: with HideBillLabelSameAsShip (the default) an address equal to the
  // billing one is stored empty.
  const bool hideSame = invoiceSettings.GetInt("HideBillLabelSameAsShip", 1) != 0;
  LLongString shipTo;
  if (!hideSame) {
    shipTo.Assign(values.sameAsBilling ? values.address : values.shipToAddress);
  } else if (!values.sameAsBilling && !(values.shipToAddress.View() == values.address.View())) {
    shipTo.Assign(values.shipToAddress);
  }
  invoice.SetString("ShippingAddress", shipTo.c_str());
  invoice.SetString("ShippingAddressRequired", values.sameAsBilling ? "0" : "1");
  invoice.SetString("ShipBy", values.shipBy.c_str());
  LTrimmedCopy(values.trackingRef.c_str(), text);
  invoice.SetString("TrackingRef", text.c_str());
  LTrimmedCopy(values.customerPO.c_str(), text);
  invoice.SetString("CustomerPO", text.c_str());
  invoice.SetString("UseOldTaxRates", "0");
  const int defaultRate = values.taxExempt ? 0 : tax.GetInt("DefaultRate", 0);
  StoreDocumentDefaultTax(tax, invoice, defaultRate);
  int badLine = 0;
  if (values.fixedPercentageLine >= 0 && size_t(values.fixedPercentageLine) < values.lines.size())
    invoice.SetFixedPercentageDiscountItem(values.fixedPercentageLine);
  if (!StoreItemLines(profile, values.lines, invoice, defaultRate, &badLine)) {
    outcome = ValidateItemLines(profile, values.lines, nullptr);
    if (outcome.IsSaved()) outcome = RefuseInvoiceRecording(kInvoiceControlLines, "ItemLines", "Please check the item lines.");
    return false;
  }
  invoice.SetString("Notes", values.notes.c_str());
  invoice.SetString("NotesIternal", values.internalNotes.c_str());
  invoice.SetString("CommonNotes", values.commonNotes.c_str());
  invoice.SetString("CommonFootNotes", values.commonFootNotes.c_str());
  invoice.SetString("DepositAccount", values.depositAccount.c_str());
  if (values.method != LInvoiceRecordMethod::kRecurring)
    ReplacePeriodText(profile, invoice, values.date.c_str(), "");

  const LTaxError error = CalculateInvoiceTotals(profile, invoice);
  const int64_t total = invoice.GetInt64("Total", 0);
  if (error == kTaxOverflow || total > kLedgerMaxAmount || total < -kLedgerMaxAmount) {
    outcome = RefuseInvoiceRecording(kInvoiceControlLines, "Total", "The amounts of the invoice are too large.");
    return false;
  }
  if (error != kTaxOk) {
    char message[LShortString::kSize];
    LFormatToBuffer(message, sizeof message, "The taxes of the invoice cannot be computed: %s.", LTaxErrorText(error));
    outcome = RefuseInvoiceRecording(kInvoiceControlLines, "Total", message);
    return false;
  }
  return true;
}

bool CalculateInvoiceValuesTotals(LProfile& profile, const LInvoiceValues& values, LInvoiceTotals& totals,
                                  LOperationOutcome& outcome) {
  totals = LInvoiceTotals();
  LInvoiceRecord invoice;
  if (!BuildInvoiceRecord(profile, values, invoice, outcome)) return false;
  ReadInvoiceTotals(profile, invoice, totals);
  return true;
}

void ReadInvoiceTotals(LProfile& profile, const LDocumentRecord& invoice, LInvoiceTotals& totals) {
  totals = LInvoiceTotals();
  totals.total = invoice.GetInt64("Total", 0);
  totals.shipping = invoice.GetInt64("ShippingCosts", 0);
  int64_t shown = 0;
  LShortString field;
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  // Outside the US and Hong Kong a zero-rated tax shows its row at 0.
  const bool zeroRows = IsCountryNotUSOrHK();
  const int count = invoice.GetInt("TaxAmountCount", 0);
  for (int d = 1; d <= count; ++d) {
    LInvoiceTaxRow row;
    LFormatShortText(field, "TaxAmount%d", d);
    row.amount = invoice.GetInt64(field.c_str(), 0);
    LFormatShortText(field, "TaxAmountName%d", d);
    invoice.GetString(field.c_str(), "", row.name);
    if (row.amount == 0 && !(zeroRows && IsZeroRatedTax(tax, row.name.c_str()))) continue;
    shown += row.amount;
    totals.taxes.push_back(row);
  }
  totals.subtotal = totals.total - totals.shipping - shown;
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  if (fixed >= 0) {
    // The line's own amount stands when the lines' rates no longer read.
    (void)CalculateLineAmount(invoice, fixed, true, LineScaleExponent(invoice, fixed, profile.CurrencyDigits()),
                              &totals.fixedDiscount);
    (void)ComputeFixedPercentageDiscount(profile, invoice, &totals.fixedDiscount);
  }
}

bool InvoiceLineAmount(LProfile& profile, const LInvoiceLine& line, int64_t* amount) {
  double quantity = 0, discount = 0;
  int64_t price = 0;
  int digits = 0;
  *amount = 0;
  if (!ReadTypedNumber(profile, line.quantity.c_str(), &quantity) || std::fabs(quantity) > kMostQuantity ||
      ReadTypedMoney(profile, line.unitPrice.c_str(), &price, &digits) != LMoneyRead::kOk ||
      !ReadTypedNumber(profile, line.discount.c_str(), &discount))
    return false;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const bool hideDiscount = options.GetInt("DontShowDiscountColumn", 1) != 0 && discount == 0;
  const int k = digits - profile.CurrencyDigits();
  return LLineAmountOf(quantity, price, discount, !hideDiscount, k > 0 ? k : 0, amount) == kTaxOk;
}

// ---- Checks and questions -----------------------------------------------------------------------

namespace {

// The question of an answer still unasked; a no ends with kCancelled.
bool Pending(const LAnswers& answers, LQuestion question, LOperationOutcome& outcome, const char* text,
             const char* title, const char* yes, const char* no) {
  return LAskUnlessAnswered(answers, question, outcome, text, title, yes, no);
}

// The recorded number a typed text gives: the stored NumberPrefix followed by its decimal value;
// with typedIsKey the text itself.
void TypedInvoiceNumber(const LProfile& profile, const LInvoiceValues& values, LShortString& out) {
  LShortString typed;
  LTrimmedCopy(values.typedNumber.c_str(), typed);
  if (values.typedIsKey) {
    out = typed;
    return;
  }
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  LShortString prefix;
  settings.GetString("NumberPrefix", "", prefix);
  LFormatShortText(out, "%s%d", prefix.c_str(), int(strtol(typed.c_str(), nullptr, 10)));
}

bool InvoiceRecordingCustomerExists(const LProfile& profile, const char* name) {
  return *name && profile.m_customers && LRecordExists(profile.m_customers->Folder(), name);
}

}  // namespace

bool AskLowStockWarning(LProfile& profile, const std::vector<LInvoiceLine>& lines, const LDocumentRecord* stored,
                        const LAnswers& answers, LOperationOutcome& outcome) {
  // The first line, in line order, whose item would fall below its warning quantity.
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  if (options.GetInt("WarnAboutQty", 0) == 0) return false;
  const size_t count = LTrimmedLineCount(lines);
  for (size_t i = 0; i < count; ++i) {
    LShortString code;
    LTrimmedCopy(lines[i].code.c_str(), code);
    LManagedItem item;
    if (!ReadManagedItem(profile, code.c_str(), item) || !item.managed || !(item.warnQuantity > 0)) continue;
    const double before = stored ? stored->GetItemQty(int(i)) : 0.0;
    const double remaining = item.quantity - (QuantityInLines(profile, lines, code.c_str()) - before);
    if (item.warnQuantity > remaining)
      return Pending(answers, LQuestion::kInvoiceStockWarning, outcome,
                     "Some Items in your invoice have stock levels below warning quantity.  Do you want to continue?",
                     "Manage Items Inventory", "Continue", "Cancel");
  }
  return false;
}

LOperationOutcome ValidateInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers) {
  LOperationOutcome outcome;
  if (values.date.IsEmpty() || !LIsValidDateText(values.date.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlDate, "Date", "Please enter a valid invoice date.", "Date Required");
  LTime when = 0;
  LParseDate(&when, values.date.c_str());
  switch (ClassifyTransactionDate(profile, when, int64_t(time(nullptr)))) {
    case LTransactionDateCheck::kAccept: break;
    case LTransactionDateCheck::kAskPast: {
      if (values.skipWarnings) break;
      char text[LShortString::kSize * 2];
      LFormatToBuffer(text, sizeof text,
                      "You have entered the date \"%s\" which is more than year ago.\n\nAre you sure you want to record?",
                      values.date.c_str());
      if (Pending(answers, LQuestion::kRecordOldDate, outcome, text, "Wrong Date", "Record", "Cancel")) return outcome;
      break;
    }
    case LTransactionDateCheck::kRefuseFuture:
      return RefuseInvoiceRecording(kInvoiceControlDate, "Date", kFutureRefusal);
    case LTransactionDateCheck::kRefuseClosed:
      return RefuseInvoiceRecording(kInvoiceControlDate, "Date",
                    "The entered date is prior to the closed date. Please disable the closed-to-date feature from the "
                    "Accounts tab on the Main Window to enter for the specified date.",
                    "Invalid Date");
  }
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (customer.IsEmpty())
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Please enter the customer name.", "Customer Name Required");
  if (IsCustomerNameTooLong(profile, customer.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Customer name is too long");
  if (values.newDocument && !values.useNextNumber) {
    LShortString typed;
    LTrimmedCopy(values.typedNumber.c_str(), typed);
    if (typed.IsEmpty()) return RefuseInvoiceRecording(kInvoiceControlNumber, "Number", "The invoice number cannot be blank.");
    const uint32_t value = uint32_t(strtoll(typed.c_str(), nullptr, 10));
    if (!values.typedIsKey && value > 2000000000u)
      return RefuseInvoiceRecording(kInvoiceControlNumber, "Number",
                    "The number you have entered is too large. Please enter a different number.");
    LShortString number;
    TypedInvoiceNumber(profile, values, number);
    if (profile.m_invoices && LRecordExists(profile.m_invoices->Folder(), number.c_str()))
      return RefuseInvoiceRecording(kInvoiceControlNumber, "Number",
                    "The number you have entered conflicts with an existing invoice. Please enter a different number.");
  }
  LInvoiceRecord stored;
  const bool haveStored = !values.newDocument && FindInvoiceByNumber(&profile, &stored, values.number.c_str());
  outcome = ValidateItemLines(profile, values.lines, haveStored ? &stored : nullptr);
  if (!outcome.IsSaved()) return outcome;
  if (LTrimmedLineCount(values.lines) == 0)
    return RefuseInvoiceRecording(kInvoiceControlLines, "ItemLines", "A blank invoice cannot be saved. Fill in at least one line in the list.",
                  "Blank Invoice");
  int64_t shipping = 0;
  int digits = 0;
  const LMoneyRead shippingRead = ReadTypedMoney(profile, values.shippingCost.c_str(), &shipping, &digits);
  if (shippingRead != LMoneyRead::kOk)
    return RefuseInvoiceRecording(kInvoiceControlShipping, "ShippingCosts", "Please enter a valid shipping cost.", "Wrong Shipping Costs");
  if (shipping < 0)
    return RefuseInvoiceRecording(kInvoiceControlShipping, "ShippingCosts", "Shipping Costs can't be negative.", "Wrong Shipping Costs");
  if (values.notes.Length() >= 1025) return RefuseInvoiceRecording(kInvoiceControlNotes, "Notes", "Notes text is too long.");

  if (!values.skipWarnings && AskLowStockWarning(profile, values.lines, haveStored ? &stored : nullptr, answers, outcome))
    return outcome;
  if (!values.sameAsBilling) {
    LLongString shipTo(values.shipToAddress);
    LTrim(shipTo);
    if (shipTo.IsEmpty()) return RefuseInvoiceRecording(kInvoiceControlShipTo, "ShippingAddress", "Please enter a valid shipping address.");
  }
  return LOperationOutcome::Saved();
}

// ---- Credit notes and payments on file ----------------------------------------------------------

int64_t ApplyCreditNotesToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok) {
  if (ok) *ok = true;
  const int64_t refunded = InvoiceAmountRefunded(&profile, invoice);
  int64_t due = refunded > 0 ? refunded : InvoiceAmountDue(profile, invoice);
  const int64_t first = due;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  bool failed = false;
  LLongString numbers, amounts;
  ForEachCustomerCreditNote(profile, customer.c_str(), [&](LCreditNoteRecord& note) {
    if (due <= 0 || failed) return;
    CreditNoteInvoiceAmounts(&profile, note, amounts);
    note.GetInvoiceNumbers(numbers);
    const int64_t remaining = note.GetInt64("Total", 0) - SumAmountList(amounts.c_str());
    if (remaining <= 0) return;
    const int64_t already = AmountInLists(numbers, amounts, invoice.Key());
    const int64_t share = remaining < due ? remaining : due;
    if (ApplyCreditNoteToInvoice(note, invoice, already + share, profile) != already + share) {
      failed = true;
      return;
    }
    due -= share;
  });
  if (ok) *ok = !failed;
  return first - due;
}

int64_t ApplyPaymentsToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok) {
  if (ok) *ok = true;
  int64_t due = InvoiceAmountDue(profile, invoice);
  const int64_t first = due;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  bool failed = false;
  ForEachCustomerPayment(profile, customer.c_str(), [&](LDataRecord& payment) {
    if (due <= 0 || failed || payment.GetBool("IsRefund", false)) return;
    const int64_t unapplied = GetPaymentUnappliedAmount(payment, profile);
    if (unapplied <= 0) return;
    const int64_t already = GetPaymentAmountForInvoice(payment, invoice.Key(), profile);
    const int64_t share = unapplied < due ? unapplied : due;
    if (ApplyPaymentToInvoice(payment, invoice, already + share, profile, false) != already + share) {
      failed = true;
      return;
    }
    due -= share;
  });
  if (ok) *ok = !failed;
  return first - due;
}

// ---- Writing ------------------------------------------------------------------------------------

namespace {

// The method as customers and the business store it (the window numbers record and record with
// payment the other way round); kNone for the exits that leave it as it was.
LStoredMethod InvoiceRecordingStoredMethodOf(LInvoiceRecordMethod method) {
  switch (method) {
    case LInvoiceRecordMethod::kPrint: return LStoredMethod::kPrint;
    case LInvoiceRecordMethod::kEmail: return LStoredMethod::kEmail;
    case LInvoiceRecordMethod::kWithPayment: return LStoredMethod::kPay;
    case LInvoiceRecordMethod::kRecord: return LStoredMethod::kRecord;
    case LInvoiceRecordMethod::kPdf: return LStoredMethod::kPdf;
    default: return LStoredMethod::kNone;
  }
}


}  // namespace

void EnsureNamedRecord(const LProfile& profile, const char* table, const char* key) {
  LShortString folder, trimmed;
  LTrimmedCopy(key, trimmed);
  if (trimmed.IsEmpty() || !profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return;
  if (LRecordExists(folder.c_str(), trimmed.c_str())) return;
  LDataRecord record;
  record.Bind(folder.c_str(), trimmed.c_str());
  record.SetString("Name", trimmed.c_str());
  (void)record.Commit();
}

namespace {

// The customer details the invoice keeps on its customer.
void WriteCustomerDetails(LDataRecord& customer, const LInvoiceValues& values, const char* number) {
  if (!values.address.IsEmpty()) customer.SetString("FullAddress", values.address.c_str());
  if (!values.sameAsBilling && !values.shipToAddress.IsEmpty())
    customer.SetString("FullShipAddress", values.shipToAddress.c_str());
  customer.SetString("UseForShipping", values.sameAsBilling ? "1" : "0");
  customer.SetInt("PaymentTerms", values.paymentTerms);
  if (values.paymentTerms == kTermsPayInDays) customer.SetInt("PaymentTermsDays", values.paymentTermsDays);
  const LStoredMethod method = InvoiceRecordingStoredMethodOf(values.method);
  // A customer that wants e-mail keeps it.
  if (customer.GetInt("LastMethod", -1) != int(LStoredMethod::kEmail) && method != LStoredMethod::kNone)
    customer.SetInt("LastMethod", int(method));
  if (number && *number) customer.SetString("LastInvoice", number);
}

// Creates the customer of a new name before its first invoice; true when it made one.
bool CreateCustomer(LProfile& profile, const LInvoiceValues& values, const char* name, bool* failed) {
  *failed = false;
  if (InvoiceRecordingCustomerExists(profile, name)) return false;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), name);
  LShortString text;
  LTrimmedCopy(values.salesPerson.c_str(), text);
  customer.SetString("SalesPerson", text.c_str());
  options.GetString("CountryCode", "", text);
  customer.SetString("CustomerCountryCode", text.c_str());
  customer.SetString("Active", "1");
  WriteCustomerDetails(customer, values, "");
  if (!customer.Commit()) {
    *failed = true;
    return false;
  }
  return true;
}

// Everything that follows a recorded invoice and only keeps settings and look-ups in step: the
// customer's details, new salespeople, ship-by methods and items, the business's defaults for the
// next invoice, the source documents. Made in the recording's store step; false when one of its
// saves failed (the invoice stays recorded, and the caller says so).
bool NoteInvoiceRecorded(LProfile& profile, const LInvoiceValues& values, const char* number) {
  bool ok = true;
  LShortString customerName;
  LTrimmedCopy(values.customer.c_str(), customerName);
  if (InvoiceRecordingCustomerExists(profile, customerName.c_str())) {
    LDataRecord customer;
    if (customer.Load(profile.m_customers->Folder(), customerName.c_str())) {
      customer.SetString("Active", "1");
      WriteCustomerDetails(customer, values, number);
      ok = customer.Commit() && ok;
    }
  }
  EnsureNamedRecord(profile, "SalesPerson", values.salesPerson.c_str());
  EnsureNamedRecord(profile, "ShipBy", values.shipBy.c_str());
  (void)SaveLineItems(profile, values.lines, LLineItemsSave::kNewAndUsedItems);

  LShortString misc;
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord settings;
    settings.Get(misc.c_str(), kMiscInvoice);
    const LStoredMethod method = InvoiceRecordingStoredMethodOf(values.method);
    if (method != LStoredMethod::kNone) settings.SetInt("PreferredMethod", int(method));
    settings.SetInt("PaymentTerms", values.paymentTerms);
    settings.SetInt("PaymentTermsDays", values.paymentTermsDays);
    ok = settings.Commit() && ok;
    LShortString account;
    if (!values.depositAccount.IsEmpty() && FindAccountByDescription(profile, values.depositAccount.c_str(), account)) {
      LDataRecord options;
      options.Get(misc.c_str(), kMiscOptions);
      SetDefaultAccount(options, kAccountDeposit, account.c_str());
      ok = options.Commit() && ok;
    }
  }
  if (!values.sourceQuote.IsEmpty()) (void)SetQuotesStatus(profile, values.sourceQuote.c_str(), 2);
  if (!values.sourceOrder.IsEmpty()) (void)SetOrdersStatus(profile, values.sourceOrder.c_str(), 1);
  return ok;
}

// The refusal of a recording that failed part-way: its store step drops what it kept.
LOperationOutcome Failed(const char* what) {
  char text[LShortString::kSize * 2];
  LFormatToBuffer(text, sizeof text, "%s Nothing was recorded; the invoice number may have been used up.", what);
  return LOperationOutcome::Failed(text);
}

}  // namespace

// The recording of an invoice whose record is built and checked: the answers for the credit
// notes and payments are in answers.
LOperationOutcome RecordBuiltInvoice(LProfile& profile, const LInvoiceRecord& built, const char* typed,
                                     const LAnswers& answers, LInvoiceResult& result, const char* userName) {
  // Wholly or not at all: a failure returns before the commit, and the step drops what the
  // recording kept (the caller's step with it, when there is one).
  LRecordStoreStep step;
  LShortString number;
  if (!RecordInvoiceFromFields(profile, built, number, typed ? typed : ""))
    return Failed("The invoice could not be recorded.");
  // The invoice as recorded, read once for its stock and its posting (stock changes no invoice).
  LInvoiceRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number.c_str()) || !AdjustItemStock(profile, invoice, -1))
    return Failed("The stock of the invoice's items could not be changed.");
  LShortString error;
  if (!PostInvoiceTransaction(profile, invoice, PostingUser(userName), error)) {
    invoice.AttachStorage(nullptr);  // dropped unsaved
    return Failed(error.IsEmpty() ? "The invoice could not be posted." : error.c_str());
  }
  if (!invoice.Commit()) {
    invoice.AttachStorage(nullptr);
    return Failed("The invoice's ledger reference could not be saved.");
  }
  if (answers.IsYes(LQuestion::kInvoiceApplyCredit)) {
    bool ok = true;
    result.creditApplied = ApplyCreditNotesToInvoice(profile, invoice, &ok);
    if (!ok) return Failed("A credit note could not be applied to the invoice.");
  }
  if (answers.IsYes(LQuestion::kInvoiceApplyPayments) && InvoiceAmountDue(profile, invoice) > 0) {
    bool ok = true;
    result.paymentsApplied = ApplyPaymentsToInvoice(profile, invoice, &ok);
    if (!ok) return Failed("A payment could not be applied to the invoice.");
  }
  invoice.SetDraft(false);
  if (!invoice.Commit()) {
    invoice.AttachStorage(nullptr);
    return Failed("The recorded invoice could not be saved.");
  }
  if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
  result.number = number;
  result.total = built.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

namespace {

// The questions about the customer's open credit and payments, asked before anything is written.
bool AskAboutOpenCredit(LProfile& profile, const char* customer, int64_t total, const LAnswers& answers,
                        LOperationOutcome& outcome) {
  if (!InvoiceRecordingCustomerExists(profile, customer)) return false;
  int64_t credit = 0, payments = 0;
  SumCustomerUnappliedCredits(profile, customer, &credit);
  // One of the two offers, with the amount in the business's money format.
  auto offer = [&](LQuestion question, int64_t amount, const char* format, const char* yes) {
    LShortString money;
    char text[LShortString::kSize * 2];
    profile.FormatMoney(amount, money);
    LFormatToBuffer(text, sizeof text, format, money.c_str());
    outcome = LOperationOutcome::Ask(question, text, "Payment Credit", yes, "Don't Apply");
    return true;
  };
  if (credit > 0 && answers.Get(LQuestion::kInvoiceApplyCredit) == LAnswer::kUnasked)
    return offer(LQuestion::kInvoiceApplyCredit, credit,
                 "Customer has extra credit note(s) totaling amount %s. Do you want to apply the note(s) to this "
                 "invoice?",
                 "Apply Credit");
  const int64_t covered = answers.IsYes(LQuestion::kInvoiceApplyCredit) ? credit : 0;
  SumCustomerUnappliedPayments(profile, customer, &payments);
  if (payments > 0 && covered < total && answers.Get(LQuestion::kInvoiceApplyPayments) == LAnswer::kUnasked)
    return offer(LQuestion::kInvoiceApplyPayments, payments,
                 "Customer has extra payment(s) totaling amount %s. Do you want to apply that amount to this "
                 "invoice?",
                 "Apply Payment");
  return false;
}

}  // namespace

namespace {

// The questions of an invoice already recorded: a paid invoice that changes its customer or its
// Total, and a customer name changed to one that has no customer.
bool AskAboutRecordedInvoice(LProfile& profile, LInvoiceRecord& stored, const char* customer, int64_t total,
                             const LAnswers& answers, LOperationOutcome& outcome) {
  LShortString old;
  stored.GetString("Customer", "", old);
  LInvoiceRecord look;
  if (look.ReadForLookup(profile.m_invoices->Folder(), stored.Key()) && InvoicePaymentStatus(&profile, look) != 0) {
    if (strcasecmp(old.c_str(), customer) != 0) {
      if (Pending(answers, LQuestion::kInvoicePaidCustomerChange, outcome,
                  "This invoice has a payment from the previous customer. Are you sure you want to change the "
                  "customer name?",
                  "Save invoice", "Yes", "No"))
        return true;
    } else if (look.GetInt64("Total", 0) != total &&
               Pending(answers, LQuestion::kInvoicePaidTotalChange, outcome,
                       "This invoice already has a payment.  This action will change the Total.", "Save invoice",
                       "Change", "Cancel")) {
      return true;
    }
  }
  if (old.IsEmpty() || old == customer || InvoiceRecordingCustomerExists(profile, customer)) return false;
  if (answers.Get(LQuestion::kInvoiceCustomerName) != LAnswer::kUnasked) return false;
  LShortString rename, create;
  LFormatShortText(rename, "Change the name of the customer '%s' to '%s'", old.c_str(), customer);
  LFormatShortText(create, "Create a new customer '%s', leave '%s' as it is", customer, old.c_str());
  outcome = LOperationOutcome::Ask(LQuestion::kInvoiceCustomerName, "The Customer name has been changed, do you want to?",
                                   "Save Customer", rename.c_str(), create.c_str());
  return true;
}

// Copies every live field of from into to, Total excepted.
void OverlayFields(LDataRecord& to, const LDataRecord& from) {
  for (const LDataField* field = from.FirstField(); field; field = field->m_next) {
    if (field->IsLive() && strcmp(field->m_name, "Total") != 0) to.SetString(field->m_name, field->m_value.c_str());
  }
}

}  // namespace

// Records an invoice that is already recorded again with new values: its stock effect and ledger
// transaction are taken back, the values written over it (the customer's Balance moved by the
// change of Total), then stock and posting are made again under its number and an overpayment is
// trimmed. Runs in the recording's store step: a failure returns before its commit, and the step
// drops everything, leaving the old invoice, its stock and its posting as they were.
LOperationOutcome RerecordInvoice(LProfile& profile, LInvoiceRecord& stored, const LInvoiceRecord& built,
                                  const LInvoiceValues& values, const LAnswers& answers, LInvoiceResult& result) {
  const LShortString number(stored.Key());
  LShortString oldCustomer, customer;
  stored.GetString("Customer", "", oldCustomer);
  built.GetString("Customer", "", customer);
  if (!(oldCustomer == customer.c_str()) && !oldCustomer.IsEmpty() && !InvoiceRecordingCustomerExists(profile, customer.c_str())) {
    if (answers.IsYes(LQuestion::kInvoiceCustomerName)) {
      const LCustomerRenameRunner runner = g_renameRunner.load();
      if (!runner) return LOperationOutcome::Failed("Customers cannot be renamed here. Nothing was recorded.");
      if (!runner(profile, oldCustomer.c_str(), customer.c_str()))
        return LOperationOutcome::Failed("The customer could not be renamed. Nothing was recorded.");
      if (!stored.Load(profile.m_invoices->Folder(), number.c_str()))
        return LOperationOutcome::Failed("The invoice could not be read after the rename.");
      stored.GetString("Customer", "", oldCustomer);
    } else {
      bool failed = false;
      (void)CreateCustomer(profile, values, customer.c_str(), &failed);
      if (failed) return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
    }
  }
  if (!AdjustItemStock(profile, stored, 1))
    return LOperationOutcome::Failed("The stock of the invoice's items could not be changed. Nothing was recorded.");
  (void)UnpostInvoiceTransaction(profile, stored);
  // A failure from here on returns before the commit: the recording's store step drops what it
  // kept, and the invoice, its stock and its posting stay as they were.
  auto restore = [&](const char* what) {
    stored.AttachStorage(nullptr);  // what was written over it is dropped unsaved
    char text[LShortString::kSize * 2];
    LFormatToBuffer(text, sizeof text, "%s The invoice was left as it was.", what);
    return LOperationOutcome::Failed(text);
  };
  // An invoice that moves to another customer leaves the old one's Balance and payments.
  if (strcasecmp(oldCustomer.c_str(), customer.c_str()) != 0) {
    (void)AddToCustomerBalance(profile, oldCustomer.c_str(), -stored.GetInt64("Total", 0));
    (void)DetachInvoiceFromPayments(profile, stored);
    stored.SetInt64("Total", 0);
    stored.SetInt64("AmountPaid", 0);
  }
  OverlayFields(stored, built);
  bool saved = true;
  if (CalculateInvoiceTotals(profile, stored, &saved) != kTaxOk || !saved || !stored.Commit())
    return restore("The invoice could not be saved.");
  if (!AdjustItemStock(profile, stored, -1)) return restore("The stock of the invoice's items could not be changed.");
  LShortString error;
  if (!PostInvoiceByNumber(profile, number.c_str(), PostingUser(values.userName.c_str()), error))
    return restore(error.IsEmpty() ? "The invoice could not be posted." : error.c_str());
  LInvoiceRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number.c_str()))
    return LOperationOutcome::Failed("The recorded invoice could not be read.");
  if (InvoiceAmountDue(profile, invoice) < 0) {
    (void)TrimInvoiceOverpayment(&profile, invoice);
    (void)invoice.Load(profile.m_invoices->Folder(), number.c_str());
  }
  bool ok = true;
  if (answers.IsYes(LQuestion::kInvoiceApplyCredit)) result.creditApplied = ApplyCreditNotesToInvoice(profile, invoice, &ok);
  if (ok && answers.IsYes(LQuestion::kInvoiceApplyPayments) &&
      InvoiceAmountDue(profile, invoice) > 0)
    result.paymentsApplied = ApplyPaymentsToInvoice(profile, invoice, &ok);
  invoice.SetDraft(false);
  if (!invoice.Commit()) return LOperationOutcome::Failed("The recorded invoice could not be saved.");
  result.number = number;
  result.total = invoice.GetInt64("Total", 0);
  invoice.Reset();
  // Its Total, date, terms or customer may have changed: the oldest due dates follow.
  UpdateCustomerOldestDue(&profile, customer.c_str());
  if (strcasecmp(oldCustomer.c_str(), customer.c_str()) != 0) UpdateCustomerOldestDue(&profile, oldCustomer.c_str());
  if (!ok) return LOperationOutcome::Failed("The invoice is recorded, but a credit note or payment could not be applied.");
  return LOperationOutcome::Saved();
}

namespace {

void AppendCustomTexts(std::string& out, const std::vector<LInvoiceCustomField>& fields) {
  out.clear();
  for (const LInvoiceCustomField& field : fields) {
    out += field.name.c_str();
    out += '\x1f';
    out += field.value.c_str();
    out += '\x1e';
  }
}

// Runs save over values merged with the stored document of the table folder (may be null) when
// values carry a form base for it (LSaveFormEdits). Without a base, or when the document is not
// on file, save runs over values as they are.
template <class Save>
LOperationOutcome SaveFormEdits(LProfile& profile, const LInvoiceValues& values, const char* table, const char* what,
                                Save save) {
  if (!table || !values.formBase.IsFor(values.number.c_str()) || !LRecordExists(table, values.number.c_str()))
    return save(values);
  return LSaveFormEdits(
      profile.DataFolder(), DocumentFormFields(), values.formBase, what, values,
      [&](LInvoiceValues& stored) { return LoadInvoiceValues(profile, values.number.c_str(), stored); }, save);
}

}  // namespace

void LAppendLinesFormText(std::string& out, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine) {
  out.clear();
  for (const LInvoiceLine& line : lines) {
    for (const char* text : {line.quantity.c_str(), line.code.c_str(), line.description.c_str(), line.unitPrice.c_str(),
                             line.discount.c_str(), line.taxName.c_str()}) {
      out += text;
      out += '\x1f';
    }
    out += '\x1e';
  }
  out += std::to_string(fixedPercentageLine);
}

const std::vector<LFormField<LInvoiceValues>>& DocumentFormFields() {
  using V = LInvoiceValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    // The shipping tax shows "None" for none.
    LFormControl<V> shippingTax = LFormBind(B::kChoice, kInvoiceControlShippingTax, &V::shippingTaxName).OnPage(215);
    shippingTax.show = [](const V& v, std::string& out) {
      out = v.shippingTaxName.IsEmpty() ? "None" : v.shippingTaxName.c_str();
    };
    shippingTax.read = [](V& v, std::string_view text) {
      v.shippingTaxName = text.empty() ? std::string_view("None") : text;
    };
    return std::vector<LFormField<V>>{
        LFormBound<V>("Customer", {LFormBind(B::kTrimmedText, kInvoiceControlCustomer, &V::customer).OnPage(109)}),
        LFormBound<V>("Date", {LFormBind(B::kDate, kInvoiceControlDate, &V::date)}),
        LFormBound<V>("Terms", {LFormChoiceOf(115, &V::paymentTerms, {1, 2}, 1),
                                LFormBind(B::kQuantity, 117, &V::paymentTermsDays)}),
        LFormBound<V>("Salesperson", {LFormBind(B::kTrimmedText, 120, &V::salesPerson)}),
        LFormBound<V>("Tax", {LFormChoiceOf(123, &V::taxExempt)}),
        LFormBound<V>("Bill To", {LFormBind(B::kMultiLine, 130, &V::address)}),
        // The page has no check box: an empty Ship To, or the Bill To, is the same as billing.
        LFormBound<V>("Ship To", {LFormBind(B::kCheck, 134, &V::sameAsBilling).OnPage(-1),
                                  LFormBind(B::kMultiLine, kInvoiceControlShipTo, &V::shipToAddress)}),
        LFormBound<V>("Shipping Costs", {LFormBind(B::kMoney, kInvoiceControlShipping, &V::shippingCost)}),
        LFormBound<V>("Shipping Tax", {shippingTax}),
        LFormBound<V>("Ship By", {LFormBind(B::kTrimmedText, 137, &V::shipBy)}),
        LFormBound<V>("Tracking Ref No.", {LFormBind(B::kTrimmedText, 140, &V::trackingRef)}),
        LFormBound<V>("Customer PO No.", {LFormBind(B::kTrimmedText, 131, &V::customerPO).OnPage(150)}),
        LFormBound<V>("Comments", {LFormBind(B::kMultiLine, kInvoiceControlNotes, &V::notes).OnPage(155)}),
        LFormBound<V>("Private Comments", {LFormBind(B::kMultiLine, 156, &V::internalNotes)}),
        LFormBound<V>("Deposit Account",
                      {LFormBind(B::kChoice, kInvoiceControlDeposit, &V::depositAccount).OnPage(1007)}),
        // The custom fields and the item lines are shown and read by each form itself.
        {"Custom Fields", [](const V& v, std::string& out) { AppendCustomTexts(out, v.customTop); },
         [](V& to, const V& from) { to.customTop = from.customTop; }, {LFormSpanOf(&V::customTop)}},
        {"Footer Custom Fields", [](const V& v, std::string& out) { AppendCustomTexts(out, v.customBottom); },
         [](V& to, const V& from) { to.customBottom = from.customBottom; }, {LFormSpanOf(&V::customBottom)}},
        {"Items", [](const V& v, std::string& out) { LAppendLinesFormText(out, v.lines, v.fixedPercentageLine); },
         [](V& to, const V& from) {
           to.lines = from.lines;
           to.fixedPercentageLine = from.fixedPercentageLine;
         },
         {LFormSpanOf(&V::lines), LFormSpanOf(&V::fixedPercentageLine)}},
    };
  }();
  return fields;
}

LFormTableLayout InvoiceFormLayout() {
  using V = LInvoiceValues;
  return LFormLayoutOf<V>(
      "LInvoiceValues", DocumentFormFields(),
      {LFormSpanOf(&V::number), LFormSpanOf(&V::newDocument), LFormSpanOf(&V::typedNumber),
       LFormSpanOf(&V::useNextNumber), LFormSpanOf(&V::typedIsKey), LFormSpanOf(&V::method), LFormSpanOf(&V::userName),
       LFormSpanOf(&V::commonNotes), LFormSpanOf(&V::commonFootNotes), LFormSpanOf(&V::sourceQuote),
       LFormSpanOf(&V::sourceOrder), LFormSpanOf(&V::skipWarnings), LFormSpanOf(&V::formBase),
       LFormSpanOf(&V::workingDraftOf)});
}

static LOperationOutcome RecordInvoiceValues(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                             LInvoiceResult& result);

LOperationOutcome RecordInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                LInvoiceResult& result) {
  result = LInvoiceResult();
  return SaveFormEdits(profile, values, values.newDocument || !profile.m_invoices ? nullptr : profile.m_invoices->Folder(), "invoice",
                       [&](const LInvoiceValues& merged) { return RecordInvoiceValues(profile, merged, answers, result); });
}

static LOperationOutcome RecordInvoiceValues(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                             LInvoiceResult& result) {
  if (!profile.IsOpen() || !profile.m_invoices || !profile.m_customers)
    return LOperationOutcome::Failed("The business is not open.");
  // Every line looks up its item, its accounts and the tax settings, in the checks, the stock step
  // and again in the posting: one reading of each serves them all.
  LDocumentReadScope reads(profile);
  if (values.depositAccount == kNewAccountEntry)
    return RefuseInvoiceRecording(kInvoiceControlDeposit, "DepositAccount", "Please select the account for the payment");
  LOperationOutcome outcome = ValidateInvoice(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, values, built, outcome)) return outcome;
  LShortString error;
  if (!CheckInvoicePostingAccounts(profile, built, error)) return RefuseInvoiceRecording(0, "", error.c_str());
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (AskAboutOpenCredit(profile, customer.c_str(), built.GetInt64("Total", 0), answers, outcome)) return outcome;

  LInvoiceRecord stored;
  if (!values.newDocument && !values.number.IsEmpty() &&
      stored.Load(profile.m_invoices->Folder(), values.number.c_str())) {
    if (AskAboutRecordedInvoice(profile, stored, customer.c_str(), built.GetInt64("Total", 0), answers, outcome))
      return outcome;
    // Recorded again in one store step, with its follow-up bookkeeping: wholly or not at all.
    LRecordStoreStep step;
    outcome = RerecordInvoice(profile, stored, built, values, answers, result);
    if (!outcome.IsSaved()) return outcome;
    outcome.stockQueued = LClientStockChangesPending(profile);
    const bool noted = NoteInvoiceRecorded(profile, values, result.number.c_str());
    if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
    if (!noted && outcome.IsSaved()) return LOperationOutcome::Failed(kFollowUpNotSaved);
    return outcome;
  }

  LShortString typed;
  if (values.newDocument && !values.useNextNumber) TypedInvoiceNumber(profile, values, typed);
  // Everything the recording writes is made durable together in one store step: each record it
  // changes (an item's stock and LastUsed, the customer's Balance and details) is written once,
  // and the whole costs one sync of each file and folder instead of one per save. The step holds
  // the number's counter and the records it changes until its commit; another process that wants
  // them meanwhile waits in turn for them.
  LRecordStoreStep step;
  bool failed = false;
  (void)CreateCustomer(profile, values, customer.c_str(), &failed);
  if (failed) return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
  outcome = RecordBuiltInvoice(profile, built, typed.c_str(), answers, result, values.userName.c_str());
  if (!outcome.IsSaved()) return outcome;
  // The sales order took its stock when it was recorded; the invoice has taken it now.
  LOrderRecord order;
  if (!values.sourceOrder.IsEmpty() && FindOrderByNumber(&profile, &order, values.sourceOrder.c_str()))
    (void)AdjustOrderStock(profile, order, 1);
  // A draft the window held is replaced by the recorded invoice.
  if (profile.m_draftInvoices && !values.number.IsEmpty() &&
      LRecordExists(profile.m_draftInvoices->Folder(), values.number.c_str()) &&
      LDeleteRecord(profile.m_draftInvoices->Folder(), values.number.c_str()))
    ReleaseDraftNumber(&profile, kDocumentInvoice);
  outcome.stockQueued = LClientStockChangesPending(profile);
  const bool noted = NoteInvoiceRecorded(profile, values, result.number.c_str());
  if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
  if (!noted && outcome.IsSaved()) return LOperationOutcome::Failed(kFollowUpNotSaved);
  return outcome;
}

void SetInvoiceCustomerRenameRunner(LCustomerRenameRunner runner) { g_renameRunner = runner; }
LCustomerRenameRunner GetInvoiceCustomerRenameRunner() { return g_renameRunner.load(); }

// ---- Drafts, templates and values read back -----------------------------------------------------

static LOperationOutcome SaveInvoiceValuesAsDraft(LProfile& profile, const LInvoiceValues& values,
                                                  LInvoiceResult& result);

LOperationOutcome SaveInvoiceAsDraft(LProfile& profile, const LInvoiceValues& values, LInvoiceResult& result) {
  result = LInvoiceResult();
  return SaveFormEdits(profile, values, profile.m_draftInvoices ? profile.m_draftInvoices->Folder() : nullptr, "draft invoice",
                       [&](const LInvoiceValues& merged) { return SaveInvoiceValuesAsDraft(profile, merged, result); });
}

static LOperationOutcome SaveInvoiceValuesAsDraft(LProfile& profile, const LInvoiceValues& values,
                                                  LInvoiceResult& result) {
  if (!profile.IsOpen() || !profile.m_draftInvoices) return LOperationOutcome::Failed("The business is not open.");
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (!customer.IsEmpty() && IsCustomerNameTooLong(profile, customer.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Customer name is too long");
  LInvoiceRecord built;
  LOperationOutcome outcome;
  if (!BuildInvoiceRecord(profile, values, built, outcome)) return outcome;
  built.SetDraft(true);
  if (!values.workingDraftOf.IsEmpty()) built.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
  const char* drafts = profile.m_draftInvoices->Folder();
  if (!values.number.IsEmpty() && LRecordExists(drafts, values.number.c_str())) {
    LInvoiceRecord draft;
    if (!draft.Load(drafts, values.number.c_str())) return LOperationOutcome::Failed("The draft could not be read.");
    // The values replace the draft's fields; fields the values do not carry stay.
    for (const LDataField* field = built.FirstField(); field; field = field->m_next) {
      if (field->IsLive()) draft.SetString(field->m_name, field->m_value.c_str());
    }
    // Saved as a draft, a working draft becomes one users see.
    if (values.workingDraftOf.IsEmpty()) draft.DeleteField(kLWorkingDraftField);
    if (!draft.Commit()) return LOperationOutcome::Failed("The draft could not be saved.");
    result.number = values.number;
  } else {
    if (!AssignDraftInvoiceNumber(profile, built)) return LOperationOutcome::Failed("The draft could not be saved.");
    result.number = built.Key();
  }
  result.total = built.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

LOperationOutcome SaveInvoiceAsRecurring(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                         LInvoiceResult& result) {
  result = LInvoiceResult();
  if (!profile.IsOpen() || !profile.m_recurringInvoices) return LOperationOutcome::Failed("The business is not open.");
  LOperationOutcome outcome = ValidateInvoice(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  LInvoiceValues recurring = values;
  recurring.method = LInvoiceRecordMethod::kRecurring;  // the placeholders stay for the runs
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, recurring, built, outcome)) return outcome;
  LInvoiceRecord source;
  const bool haveSource = !values.number.IsEmpty() && FindInvoiceByNumber(&profile, &source, values.number.c_str());
  LShortString reference;
  if (haveSource) source.GetString("JournalTxnRef", "", reference);
  built.SetInt64("AmountPaid", 0);
  if (!reference.IsEmpty()) built.SetString("JournalTxnRef", reference.c_str());
  const bool recordedSource = haveSource && LRecordExists(profile.m_invoices->Folder(), values.number.c_str());
  if (recordedSource) {
    LShortString date;
    source.GetString("Date", "", date);
    built.SetString("RecurLast", date.c_str());
  }
  source.Reset();
  if (!AssignRecurringNumber(&profile, kDocumentInvoice, &built))
    return LOperationOutcome::Failed("The recurring invoice could not be saved.");
  result.number = built.Key();
  result.total = built.GetInt64("Total", 0);
  if (haveSource && profile.m_draftInvoices && LRecordExists(profile.m_draftInvoices->Folder(), values.number.c_str()))
    (void)LDeleteRecord(profile.m_draftInvoices->Folder(), values.number.c_str());
  return LOperationOutcome::Saved();
}

namespace {

// The schedule form's answers written over a template.
void WriteSchedule(const LProfile& profile, LInvoiceRecord& schedule, const LRecurringScheduleValues& values) {
  schedule.SetString(kRecurStart, values.start.c_str());
  schedule.SetInt(kRecurInterval, values.interval);
  schedule.SetString(kRecurReplaceText, values.replaceText ? "1" : "0");
  schedule.SetString(kRecurUpdatePrices, values.updatePrices ? "1" : "0");
  schedule.SetDraft(false);
  schedule.SetInt64("AmountPaid", 0);
  (void)UpdateRecurringInvoicePrices(profile, schedule);
}

}  // namespace

LOperationOutcome SaveInvoiceDraftAsRecurring(LProfile& profile, const char* draftNumber, const char* scheduleNumber,
                                              const char* sourceNumber, const LRecurringScheduleValues& values,
                                              LInvoiceResult& result, LShortString* made) {
  result = LInvoiceResult();
  if (made) made->Clear();
  if (!profile.IsOpen() || !profile.m_recurringInvoices || !profile.m_draftInvoices)
    return LOperationOutcome::Failed("The business is not open.");
  const char* recurring = profile.m_recurringInvoices->Folder();
  const char* drafts = profile.m_draftInvoices->Folder();
  LInvoiceRecord draft;
  if (!draftNumber || !*draftNumber || !draft.Load(drafts, draftNumber))
    return RefuseInvoiceRecording(0, "RecurStart", "The invoice of this schedule cannot be found.");
  LInvoiceRecord schedule;
  if (scheduleNumber && *scheduleNumber && LRecordExists(recurring, scheduleNumber)) {
    // An edit never crosses a run that is making a document of the template.
    LRecurringTemplateLock lock;
    if (!lock.Acquire(recurring, scheduleNumber, LGetRecordLockTimeout()))
      return LOperationOutcome::Failed("The schedule is being run at the moment. Please try again.");
    if (!schedule.Load(recurring, scheduleNumber)) return LOperationOutcome::Failed("The schedule could not be read.");
    LShortString start, last, action, charge;
    schedule.GetString(kRecurStart, "", start);
    schedule.GetString(kRecurLast, "", last);
    schedule.GetString(kRecurAction, "", action);
    schedule.GetString(kRecurCharge, "", charge);
    schedule.CopyFields(draft);
    schedule.DeleteField(kLWorkingDraftField);  // a template is no working draft
    // The runs made so far stay made unless the schedule starts again from a new date; what the
    // form does not show (the action after a run, the card charge) stays as it was.
    schedule.SetString(kRecurLast, start == values.start.c_str() ? last.c_str() : "");
    if (!action.IsEmpty()) schedule.SetString(kRecurAction, action.c_str());
    if (!charge.IsEmpty()) schedule.SetString(kRecurCharge, charge.c_str());
    WriteSchedule(profile, schedule, values);
    if (!schedule.Commit()) {
      schedule.AttachStorage(nullptr);
      return LOperationOutcome::Failed("The schedule could not be saved.");
    }
  } else {
    schedule.CopyFields(draft);
    schedule.DeleteField(kLWorkingDraftField);  // a template is no working draft
    schedule.DeleteField(kRecurLast);
    // A recorded invoice dated on the start date is the schedule's first run.
    LInvoiceRecord source;
    if (sourceNumber && *sourceNumber && source.ReadForLookup(profile.m_invoices->Folder(), sourceNumber)) {
      LShortString date;
      source.GetString("Date", "", date);
      if (date == values.start.c_str()) schedule.SetString(kRecurLast, date.c_str());
    }
    WriteSchedule(profile, schedule, values);
    if (!AssignRecurringNumber(&profile, kDocumentInvoice, &schedule))
      return LOperationOutcome::Failed("The recurring invoice could not be saved.");
  }
  result.number = schedule.Key();
  result.total = schedule.GetInt64("Total", 0);
  const LTime next = LNextRecurrenceDate(schedule);
  schedule.Reset();
  draft.Reset();
  (void)LDeleteRecord(drafts, draftNumber);
  if (next <= time(nullptr)) {
    LShortString number;
    const LRecurringRun run = RunRecurringByNumber(LRecurringTemplateKind::kInvoice, profile, result.number.c_str(), "", number);
    if (run == LRecurringRun::kFailed)
      return LOperationOutcome::Failed("The schedule was saved, but its first invoice could not be recorded.");
    if (made && LRecurringRunMadeDocument(run)) *made = number;
  }
  return LOperationOutcome::Saved();
}

namespace {

// The lines of a document appended to values, each tax shown by name as the line editor shows it.
void AppendLinesFromRecord(LProfile& profile, const LDocumentRecord& invoice, LInvoiceValues& values) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  for (int line = 0; line < invoice.GetItemCount(); ++line) {
    LInvoiceLine out;
    invoice.GetItemCode(line, out.code);
    invoice.GetItemDescription(line, out.description);
    FormatPlainDecimal(profile.m_regional, out.quantity, invoice.GetItemQty(line));
    int digits = invoice.GetItemUnitValueDigits(line);
    if (digits < 0) digits = profile.CurrencyDigits();
    FormatMoneyText(profile, invoice.GetItemUnitValue(line), out.unitPrice, "", digits, kLMoneyTextPlain);
    FormatPlainDecimal(profile.m_regional, out.discount, invoice.GetItemDiscount(line));
    LShortString rate;
    const int index = invoice.GetItemTaxRate(line, rate);
    if (index == 1) {
      out.taxName = "None";
    } else if (index > 1) {
      ReadTaxName(tax, index - 1, out.taxName);
    } else {
      invoice.GetItemTaxName(line, out.taxName);
    }
    values.lines.push_back(out);
  }
}

}  // namespace

void ReadDocumentLines(LProfile& profile, const LDocumentRecord& document, std::vector<LInvoiceLine>& lines) {
  LInvoiceValues values;
  AppendLinesFromRecord(profile, document, values);
  lines = std::move(values.lines);
}

namespace {

// The header of a document into values (the fields a sales order or quote lacks read empty).
void ReadHeaderFromRecord(LProfile& profile, const LDocumentRecord& invoice, LInvoiceValues& values) {
  invoice.GetString("Customer", "", values.customer);
  invoice.GetString("Date", "", values.date);
  values.paymentTerms = invoice.GetInt("PaymentTerms", 2) >= 2 ? 2 : 1;
  values.paymentTermsDays = invoice.GetInt("PaymentTermsDays", 30);
  invoice.GetString("SalesPerson", "", values.salesPerson);
  values.taxExempt = invoice.GetInt("TaxRate", 0) == 1;
  invoice.GetLongString("Address", "", values.address);
  invoice.GetLongString("ShippingAddress", "", values.shipToAddress);
  values.sameAsBilling = values.shipToAddress.IsEmpty() || values.shipToAddress.View() == values.address.View();
  LShortString text;
  profile.FormatMoney(invoice.GetInt64("ShippingCosts", 0), values.shippingCost);
  invoice.GetString("ShippingTaxName", "None", values.shippingTaxName);
  invoice.GetString("ShipBy", "", values.shipBy);
  invoice.GetString("TrackingRef", "", values.trackingRef);
  invoice.GetString("CustomerPO", "", values.customerPO);
  invoice.GetLongString("Notes", "", values.notes);
  invoice.GetLongString("NotesIternal", "", values.internalNotes);
  invoice.GetLongString("CommonNotes", "", values.commonNotes);
  invoice.GetLongString("CommonFootNotes", "", values.commonFootNotes);
  invoice.GetString("DepositAccount", "", values.depositAccount);
  invoice.GetString("QuoteNumber", "", values.sourceQuote);
  invoice.GetString("OrderNumber", "", values.sourceOrder);
  for (const char* side : {"Top", "Bottom"}) {
    auto& list = strcmp(side, "Top") == 0 ? values.customTop : values.customBottom;
    LFormatShortText(text, "CustomFields%sCount", side);
    const int count = invoice.GetInt(text.c_str(), 0);
    for (int n = 1; n <= count; ++n) {
      LInvoiceCustomField field;
      LFormatShortText(text, "CustomFields%sName%d", side, n);
      invoice.GetString(text.c_str(), "", field.name);
      LFormatShortText(text, "CustomFields%sValue%d", side, n);
      invoice.GetString(text.c_str(), "", field.value);
      list.push_back(field);
    }
  }
}

}  // namespace

void ReadDocumentIntoValues(LProfile& profile, const LDocumentRecord& document, LInvoiceValues& values) {
  ReadHeaderFromRecord(profile, document, values);
  AppendLinesFromRecord(profile, document, values);
}

bool LoadInvoiceValues(LProfile& profile, const char* number, LInvoiceValues& values) {
  LInvoiceRecord invoice;
  if (!number || !FindInvoiceByNumber(&profile, &invoice, number)) return false;
  values = LInvoiceValues();
  values.number = number;
  values.newDocument = false;
  ReadHeaderFromRecord(profile, invoice, values);
  AppendLinesFromRecord(profile, invoice, values);
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  if (fixed >= 0 && size_t(fixed) < values.lines.size()) values.fixedPercentageLine = fixed;
  AddInvoiceCustomFieldNames(profile, values);
  return true;
}

void FillNewCreditNoteDefaults(LProfile& profile, LTime now, LInvoiceValues& values) {
  LFormatDate(now, values.date);
  values.taxExempt = LNewDocumentsTaxExempt(profile);
  LCashAccountOrMainBank(profile, "Checking Account", values.depositAccount);
}

void FillNewInvoiceDefaults(LProfile& profile, LTime now, LInvoiceValues& values) {
  FillNewCreditNoteDefaults(profile, now, values);
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  values.paymentTerms = std::min(2, settings.GetInt("PaymentTerms", 2));
  values.paymentTermsDays = settings.GetInt("PaymentTermsDays", 30);
  GetDefaultAccountDescription(profile, kAccountDeposit, values.depositAccount);
}

void FillInvoiceCommentDefaults(LProfile& profile, LInvoiceValues& values) {
  if (!values.commonNotes.IsEmpty() && !values.commonFootNotes.IsEmpty()) return;
  LInvoiceClosingTexts texts;
  LReadInvoiceClosingTexts(profile, texts);
  if (values.commonNotes.IsEmpty()) values.commonNotes = texts.notes;
  if (values.commonFootNotes.IsEmpty()) values.commonFootNotes = texts.footer;
}

void AddInvoiceCustomFieldNames(LProfile& profile, LInvoiceValues& values) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  auto merge = [&](const char* settingName, std::vector<LInvoiceCustomField>& fields) {
    LLongString names;
    settings.GetLongString(settingName, "", names);
    for (LCsvFieldTokenizer t(names.c_str()); !t.AtEnd(); t.Next()) {
      LInvoiceCustomField field;
      LFormatShortText(field.name, "%s:", t.Field());
      bool present = false;
      for (const LInvoiceCustomField& own : fields) present = present || own.name == field.name.c_str();
      if (!present) fields.push_back(field);
    }
    std::stable_sort(fields.begin(), fields.end(), [](const LInvoiceCustomField& a, const LInvoiceCustomField& b) {
      return strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
  };
  merge("CustomFieldsTop", values.customTop);
  merge("CustomFieldsNotes", values.customBottom);
}

bool FillInvoiceValuesFromOrders(LProfile& profile, const char* numbers, const char* presetCustomer,
                                 bool fromQuotes, LInvoiceValues& values) {
  bool found = false, stopped = false;
  LShortString joinedPO;
  std::vector<LInvoiceLine> lines;
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
    LShortString number;
    LTrimmedCopy(t.Field(), number);
    LInvoiceRecord source;
    if (!(fromQuotes ? FillInvoiceFromQuote(source, profile, number.c_str())
                     : FillInvoiceFromOrder(source, profile, number.c_str())))
      continue;
    LInvoiceValues one;
    AppendLinesFromRecord(profile, source, one);
    lines.insert(lines.end(), one.lines.begin(), one.lines.end());
    if (stopped) continue;  // later documents still give their lines
    found = true;
    ReadHeaderFromRecord(profile, source, one);
    LShortString po;
    source.GetString("CustomerPO", "", po);
    if (!po.IsEmpty()) {
      if (joinedPO.IsEmpty()) {
        joinedPO = po;
      } else {
        LShortString both;
        LFormatShortText(both, "%s, %s", joinedPO.c_str(), po.c_str());
        joinedPO = both;
      }
    }
    const LShortString orderCustomer = one.customer;
    if (presetCustomer && *presetCustomer) one.customer = presetCustomer;
    // The header follows each document in turn; the invoice keeps its own state and lines.
    one.number = values.number;
    one.newDocument = values.newDocument;
    one.typedNumber = values.typedNumber;
    one.useNextNumber = values.useNextNumber;
    one.method = values.method;
    // An order names no deposit account: the invoice keeps the one a new invoice is offered.
    if (one.depositAccount.IsEmpty()) one.depositAccount = values.depositAccount;
    one.date = fromQuotes || one.date.IsEmpty() ? values.date : one.date;
    if (fromQuotes) {
      one.sourceOrder.Clear();
      one.sourceQuote = number;
    } else {
      one.sourceOrder = number;
    }
    values = one;
    if (presetCustomer && *presetCustomer && orderCustomer == presetCustomer) stopped = true;
  }
  if (!found) return false;
  if (!fromQuotes) values.customerPO = joinedPO;
  values.lines = std::move(lines);
  return true;
}

bool HaveInvoiceTaxRatesChanged(LProfile& profile, const LDocumentRecord& invoice) {
  if (invoice.IsDraft() || invoice.GetInt("TaxRate", 0) == 1) return false;
  LTaxSettings taxes;
  LReadTaxSettings(profile, taxes);
  return HaveInvoiceTaxRatesChanged(taxes, invoice);
}

bool HaveInvoiceTaxRatesChanged(const LTaxSettings& taxes, const LDocumentRecord& invoice) {
  if (invoice.IsDraft() || invoice.GetInt("TaxRate", 0) == 1) return false;
  auto differs = [&](const char* name, double first, double second, bool compound, bool* flagsDiffer) {
    LTaxRate current;
    const int k = FindTaxIndexByName(taxes, name);
    if (k > 0) current = taxes.rates[static_cast<size_t>(k - 1)].rate;
    constexpr double kEpsilon = 2.220446049250313e-16;
    if (std::fabs(first - current.first) > kEpsilon || std::fabs(second - current.second) > kEpsilon) return true;
    if (compound != current.compound) *flagsDiffer = true;
    return false;
  };
  bool flagsDiffer = false;
  LShortString name, defaultName;
  invoice.GetDefaultTaxName(defaultName);
  for (int line = 0; line < invoice.GetItemCount(); ++line) {
    double first = 0, second = 0;
    bool compound = false;
    if (invoice.ParseItemTaxRate(line, &first, &second, &compound) != -1) return false;
    invoice.GetItemTaxName(line, name);
    if (name.IsEmpty() || name == "Default") {
      name = defaultName;
      if (FindTaxIndexByName(taxes, name.c_str()) != taxes.defaultRate) return true;
    }
    if (name == "None") continue;
    if (invoice.IsTaxInclusive() != (taxes.taxInclusive != 0)) return true;
    if (differs(name.c_str(), first, second, compound, &flagsDiffer)) return true;
  }
  invoice.GetShippingTaxName(name);
  if (name.IsEmpty() || name == "None") return false;
  double first = 0, second = 0;
  bool compound = false;
  if (invoice.GetShippingTaxRate(&first, &second, &compound) != -1) return false;
  if (differs(name.c_str(), first, second, compound, &flagsDiffer)) return true;
  return flagsDiffer;
}

// ---- Pay now ------------------------------------------------------------------------------------

namespace {

// The writes of RecordInvoicePayment, in its store step.
LOperationOutcome RecordInvoicePaymentWrites(LProfile& profile, const char* invoiceNumber, const LPayNowValues& values,
                                             LInvoiceResult& result) {
  LInvoiceRecord invoice;
  if (!profile.IsOpen() || !invoiceNumber || !FindInvoiceByNumber(&profile, &invoice, invoiceNumber))
    return LOperationOutcome::Failed("The invoice could not be found.");
  if (invoice.IsDraft() || !profile.m_invoices || !LRecordExists(profile.m_invoices->Folder(), invoiceNumber))
    return RefuseInvoiceRecording(0, "", "Payments cannot be applied toward draft invoices.", "Cannot Apply Payment");
  if (InvoiceAmountDue(profile, invoice) == 0) return LOperationOutcome::Cancelled();
  int64_t amount = 0;
  int digits = 0;
  if (ReadTypedMoney(profile, values.amount.c_str(), &amount, &digits) != LMoneyRead::kOk || amount < 0)
    return RefuseInvoiceRecording(102, "Amount", "Please check your invoice and enter a non-negative amount.");
  LShortString payments, number, customer, date, account, error;
  if (!profile.m_dataStore->OpenTable(payments, "Payments") || !GetNextReceiptNumber(&profile, number))
    return LOperationOutcome::Failed("The payment could not be numbered.");
  invoice.GetString("Customer", "", customer);
  invoice.GetString("Date", "", date);
  GetPaymentDepositAccount(profile, invoice, account);
  LDataRecord payment;
  payment.Bind(payments.c_str(), number.c_str());
  payment.SetString("Date", date.c_str());
  payment.SetInt64("Amount", amount);
  payment.SetString("PaymentMethod", values.cheque ? "Check" : "Cash");
  LShortString cheque;
  if (values.cheque) LTrimmedCopy(values.chequeNumber.c_str(), cheque);
  payment.SetString("PayRefNumber", cheque.c_str());
  payment.SetString("Customer", customer.c_str());
  payment.SetString("DepositAccount", account.c_str());
  // The receipt is posted first: a payment the ledger refused is never saved.
  if (!PostReceiptToLedger(profile, payment, PostingUser(values.userName.c_str()), error)) {
    payment.AttachStorage(nullptr);  // dropped unsaved
    return LOperationOutcome::Failed(error.IsEmpty() ? "The payment could not be posted." : error.c_str());
  }
  if (!payment.Commit() || (amount > 0 && ApplyPaymentToInvoice(payment, invoice, amount, profile, false) != amount) ||
      !ApplyPaymentToCustomerBalance(profile, payment, true)) {
    // The store step drops what the payment kept.
    payment.AttachStorage(nullptr);
    return LOperationOutcome::Failed("The payment could not be saved. Nothing was recorded.");
  }
  LShortString misc;
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    options.SetString("LastAccountReceipt", account.c_str());
    (void)options.Commit();
  }
  UpdateCustomerOldestDue(&profile, customer.c_str());
  result.number = number;
  result.total = amount;
  return LOperationOutcome::Saved();
}

}  // namespace

const std::vector<LFormField<LPayNowValues>>& PayNowFormFields() {
  using V = LPayNowValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Amount", {LFormBind(B::kTrimmedText, 102, &V::amount).OnPage(1000)}),
      LFormBound<V>("Payment Method", {LFormRadioOf(103, &V::cheque).OnPage(2001)}),
      LFormBound<V>("Check Number", {LFormBind(B::kTrimmedText, 106, &V::chequeNumber).OnPage(2101)}),
  };
  return fields;
}

LFormTableLayout PayNowFormLayout() {
  return LFormLayoutOf<LPayNowValues>("LPayNowValues", PayNowFormFields(), {LFormSpanOf(&LPayNowValues::userName)});
}

LOperationOutcome RecordInvoicePayment(LProfile& profile, const char* invoiceNumber, const LPayNowValues& values,
                                       LInvoiceResult& result) {
  result = LInvoiceResult();
  // The receipt's posting, the payment, the invoice's AmountPaid and the customer's Balance
  // become visible together: a crash leaves the payment whole or absent.
  return LInOneStoreStep("The payment could not be written to disk.",
                         [&] { return RecordInvoicePaymentWrites(profile, invoiceNumber, values, result); });
}

// ---- Output -------------------------------------------------------------------------------------

void SetInvoiceOutputHooks(const LInvoiceOutputHooks& hooks) { g_outputHooks = hooks; }

bool RunInvoiceOutput(LProfile& profile, const char* number, LInvoiceRecordMethod method, LShortString& error) {
  error.Clear();
  bool made = true;
  switch (method) {
    case LInvoiceRecordMethod::kPrint:
      made = g_outputHooks.print && g_outputHooks.print(profile, number);
      break;
    case LInvoiceRecordMethod::kEmail:
      made = g_outputHooks.email && g_outputHooks.email(profile, number, error);
      break;
    case LInvoiceRecordMethod::kPdf:
      made = g_outputHooks.savePdf && g_outputHooks.savePdf(profile, number);
      break;
    default:
      return true;
  }
  // The e-mail hook logs its own attempt with the recipients it sent to; a print is logged here.
  LInvoiceRecord invoice;
  if (method != LInvoiceRecordMethod::kPrint || !profile.m_invoices ||
      !invoice.Load(profile.m_invoices->Folder(), number)) {
    return made;
  }
  (void)AppendInvoicePrintLog(invoice, made);
  return made;
}

