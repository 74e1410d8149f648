// The invoice record built from plain values: its header, lines, custom fields, shipping and tax,
// with the totals panel's figures.
#include "business/documents/invoice_recording.h"

#include <cmath>
#include <cstring>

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

// ---- The record ---------------------------------------------------------------------------------

namespace {

// Lines with a discount show the discount column from now on, in every document window, and so
// their discounts count (the totals ignore discounts while the column is hidden). The window's
// loading of such lines does the same.
void ShowDiscountColumnFor(LProfile& profile, const std::vector<LInvoiceLine>& lines) {
  bool discounted = false;
  for (const LInvoiceLine& line : lines) {
    double discount = 0;
    // A discount that cannot be read as a number, or that reads as 0, does not turn the column on.
    // Nothing is refused at this point; StoreItemLines gets the same lines later in the build and
    // can fail the record.
    if (ReadTypedNumber(profile, line.discount.c_str(), &discount) && discount != 0) discounted = true;
  }
  LDataRecord options;
  LShortString misc;
  // Without a discounted line the settings are not even opened, so an ordinary invoice costs no
  // write here.
  if (!discounted || !LOpenMiscTable(profile, misc)) return;
  options.Get(misc.c_str(), kMiscOptions);
  // A business that never stored this setting reads as 1, a hidden column. The early return
  // therefore saves the options only on the change from hidden to shown, not for each discounted
  // invoice.
  if (options.GetInt("DontShowDiscountColumn", 1) == 0) return;
  options.SetString("DontShowDiscountColumn", "0");
  (void)options.Commit();
}

// Field names are made from side and a position counted from 1. Two fields with side "Top" write
// CustomFieldsTopName1, CustomFieldsTopValue1, CustomFieldsTopName2, CustomFieldsTopValue2 and
// then CustomFieldsTopCount as 2. An empty list still writes its count, as 0.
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

// Copies the tax's names and rates into the document itself. rate is a position in the tax
// settings counted from 1; with 0 or less nothing is looked up, and the document gets the name
// "None", an empty combined name and the rates of a fresh LTaxRate.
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

// Stores the shipping tax by name together with its rate as text. The name is kept as given even
// when the settings have no such tax; the rate text then comes from the first rate of a fresh
// LTaxRate.
void WriteShippingTax(const LDataRecord& tax, LInvoiceRecord& invoice, const char* name) {
  invoice.SetString("ShippingTaxName", name);
  const int k = FindTaxIndexByName(tax, name);
  LTaxRate current;
  LShortString combined, text;
  if (k > 0) {
    (void)ReadTaxRate(tax, k, &current);
    ReadTaxCombined(tax, k, combined);
  }
  // A '+' in the combined name is what marks a tax made of two rates. Only then are the combined
  // name, the second rate and the compound flag written; otherwise the text is made from the first
  // rate alone.
  if (strchr(combined.c_str(), '+')) {
    invoice.SetString("ShippingCombinedTaxName", combined.c_str());
    LFormatTaxRateText(text, current.first, current.second, current.compound);
  } else {
    LFormatTaxRateText(text, current.first, 0.0, false);
  }
  invoice.SetString("ShippingTaxRate", text.c_str());
}

}  // namespace

// Fills invoice from the typed values and stops at the first refusal. On false, outcome says what
// to correct and invoice may already be partly filled, so the caller must not go on with it.
bool BuildInvoiceRecord(LProfile& profile, const LInvoiceValues& values, LInvoiceRecord& invoice,
                        LOperationOutcome& outcome) {
  // Has to run before the totals are calculated below, because a discount is ignored while its
  // column is hidden.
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
  LWriteSalesPartyFields(invoice, values.salesPerson.c_str(), values.taxExempt, values.address.c_str());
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
  // With hiding on, the address is stored only if the box is clear and the text differs from the
  // billing address; an identical text typed by hand is stored empty too. With hiding off, the
  // billing or the typed address is stored in full.
  if (!hideSame) {
    shipTo.Assign(values.sameAsBilling ? values.address : values.shipToAddress);
  } else if (!values.sameAsBilling && !(values.shipToAddress.View() == values.address.View())) {
    shipTo.Assign(values.shipToAddress);
  }
  invoice.SetString("ShippingAddress", shipTo.c_str());
  // This follows the check box and not the stored text: a clear box with an address equal to the
  // billing one gives "1" here beside an empty ShippingAddress when hiding is on.
  invoice.SetString("ShippingAddressRequired", values.sameAsBilling ? "0" : "1");
  invoice.SetString("ShipBy", values.shipBy.c_str());
  LTrimmedCopy(values.trackingRef.c_str(), text);
  invoice.SetString("TrackingRef", text.c_str());
  LTrimmedCopy(values.customerPO.c_str(), text);
  invoice.SetString("CustomerPO", text.c_str());
  invoice.SetString("UseOldTaxRates", "0");
  // Tax exemption overrides the business's default rate. The resulting 0 makes the document's
  // default tax "None", and the same value goes to StoreItemLines for the lines.
  const int defaultRate = values.taxExempt ? 0 : tax.GetInt("DefaultRate", 0);
  StoreDocumentDefaultTax(tax, invoice, defaultRate);
  int badLine = 0;
  // The position counts from 0 and a negative one means no such line. With three lines, 0 to 2 are
  // accepted; 3 is passed over without a refusal.
  if (values.fixedPercentageLine >= 0 && size_t(values.fixedPercentageLine) < values.lines.size())
    invoice.SetFixedPercentageDiscountItem(values.fixedPercentageLine);
  // StoreItemLines only reports that it failed, so the lines are validated again to get a precise
  // message. If that check finds nothing to refuse, the general message is used, so that false
  // never comes with a saved outcome.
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
  // A recurring invoice keeps its texts as they were entered; for the other methods the period
  // text is replaced here, using the invoice's own date.
  if (values.method != LInvoiceRecordMethod::kRecurring)
    ReplacePeriodText(profile, invoice, values.date.c_str(), "");

  // The calculation works on the record, so shipping, taxes and lines must all be stored before
  // this call.
  const LTaxError error = CalculateInvoiceTotals(profile, invoice);
  const int64_t total = invoice.GetInt64("Total", 0);
  // The limit holds on both sides, since a total can be negative. Overflow is tested first so that
  // it gets the message about large amounts instead of the general tax message below.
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

// Gives the totals of values still being edited by building a temporary record through
// BuildInvoiceRecord, so the figures and refusals come from the same steps as in a recording. A
// refusal leaves totals at its initial values.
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
    // Only rows with an amount of 0 can be skipped, so leaving one out never changes the sum in
    // shown.
    if (row.amount == 0 && !(zeroRows && IsZeroRatedTax(tax, row.name.c_str()))) continue;
    shown += row.amount;
    totals.taxes.push_back(row);
  }
  // The subtotal is worked back from the stored total, not added up from the lines. A total of
  // 12100 with shipping 1000 and taxes 1100 gives 10000, so the panel's figures always add up to
  // the total.
  totals.subtotal = totals.total - totals.shipping - shown;
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  if (fixed >= 0) {
    // The line's own amount stands when the lines' rates no longer read.
    (void)CalculateLineAmount(invoice, fixed, true, LineScaleExponent(invoice, fixed, profile.CurrencyDigits()),
                              &totals.fixedDiscount);
    (void)ComputeFixedPercentageDiscount(profile, invoice, &totals.fixedDiscount);
  }
}

// Works out one line's amount without building an invoice. Text that cannot be read, or a quantity
// beyond kMostQuantity in either direction, returns false with the amount at 0.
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
  // A discount typed on this line counts even while the column is still hidden, in step with
  // ShowDiscountColumnFor, which shows the column once such a line is built into an invoice.
  const bool hideDiscount = options.GetInt("DontShowDiscountColumn", 1) != 0 && discount == 0;
  // The extra decimals of the price beyond those of the currency. A price read with 4 digits in a
  // currency of 2 gives 2; one read with 0 digits would give -2 and is passed on as 0.
  const int k = digits - profile.CurrencyDigits();
  return LLineAmountOf(quantity, price, discount, !hideDiscount, k > 0 ? k : 0, amount) == kTaxOk;
}
