// Print data of documents: item columns, item line rows, totals, remittance stub, placeholders.

#include "output/print_data.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_record.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/settings/settings_store.h"
#include "output/template_style.h"

namespace {

// Turns a stored document and the business's invoice settings into the columns and rows of a
// printed table. BuildItemColumnList chooses the column codes, and that one list then drives both
// the header fillers and AddItemLineRows. The totals rows and the public tax helpers go through
// ForEachShownTax, so they agree on which taxes appear. Subtotals are worked back from the stored
// total instead of being added up from the lines, with sums that stop at the 64-bit limits.
struct ColumnTemplate {
  const char* titleKey;
  const char* title;
  LReportColumn standard;
  LReportColumn narrow;
  bool narrowTitled;
};

// Indexed directly by item column code, so the order of the entries must follow the kItemColumn
// constants. The titles inside the descriptors stay empty here; the header fillers set them.
constexpr ColumnTemplate kColumns[9] = {
    {"QuantityColumnTitle", "Qty", {"", 4, 0, 1, 0}, {"", 4, 0, 2, 0}, true},
    {"ItemcodeColumnTitle", "Item", {"", 6, 0, 0, 0}, {"", 0, 0, 0, 0}, true},
    {"DescriptionColumnTitle", "Description", {"", 14, 0, 0, 1}, {"", 11, 0, 0, 1}, true},
    {"UnitPriceColumnTitle", "Unit Price", {"", 9, 0, 1, 0}, {"", 0, 0, 1, 0}, true},
    {"DiscountColumnTitle", "Discount", {"", 10, 0, 1, 0}, {"", 0, 0, 1, 0}, false},
    {"SalesTaxNameColumnTitle", "Tax", {"", 6, 0, 0, 0}, {"", 0, 0, 0, 0}, false},
    {"SalesTaxRateColumnTitle", "TAX %", {"", 8, 0, 1, 0}, {"", 0, 0, 1, 0}, false},
    {"SalesTaxAmountColumnTitle", "VAT", {"", 6, 0, 1, 0}, {"", 0, 0, 1, 0}, true},
    {"TotalColumnTitle", "Total", {"", 14, 0, 1, 0}, {"", 9, 0, 1, 0}, true},
};

// Two columns for the title and amount cells that AddMoneyRow writes, then the end marker.
constexpr LReportColumn kTotalsStandard[3] = {{"", 17, 0, 1, 0}, {"", 17, 0, 1, 0}, kReportColumnsEnd};
constexpr LReportColumn kTotalsNarrow[3] = {{"", 8, 0, 1, 0}, {"", 12, 0, 1, 0}, kReportColumnsEnd};
constexpr LReportColumn kRemittance[3] = {{"", 27, 0, 0, 0}, {"", 30, 0, 0, 1}, kReportColumnsEnd};

// The format must hold exactly one %d, as it is passed at run time. Text beyond 63 characters is
// cut.
void Numbered(LShortString& out, const char* format, int n) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, n);
  out = buffer;
}

void AddMoneyRow(LReportTable& table, int kind, const char* title, int64_t amount, const LProfile& profile) {
  LShortString money;
  profile.FormatMoney(amount, money);
  table.AddRow(kind, 0, 0, false, {title, money.c_str()});
}

// The tax rows' count, amount and name keys by DisplayCombinedTaxSeparately.
struct TaxKeys {
  // Highest row number to read, already limited to what the document stores; the rows count from
  // 1.
  int count;
  const char* amount;
  const char* name;
};

// Chooses between the separate and the combined tax fields, separate when the setting is absent. A
// document without a count is taken to have 3 rows, so if its last numbered amount is 1, only row
// 1 is read.
TaxKeys ReadTaxKeys(const LDocumentRecord& document, const LDataRecord& invoiceSettings) {
  bool separate = invoiceSettings.GetBool("DisplayCombinedTaxSeparately", true);
  TaxKeys keys{document.GetInt(separate ? "TaxAmountCount" : "TaxAmountCountCombined", 3),
               separate ? "TaxAmount%d" : "TaxAmountCombined%d", separate ? "TaxAmountName%d" : "TaxAmountNameCombined%d"};
  // A count is read no further than the amounts the document holds.
  int stored = document.LastNumberedField(separate ? "TaxAmount" : "TaxAmountCombined");
  if (keys.count > stored) keys.count = stored;
  return keys;
}

// Calls row(name, amount) for each tax row the totals show: a non-zero amount, or a zero amount
// of a zero-rated tax outside the US and Hong Kong. The row's own stored name is tested.
template <typename Row>
void ForEachShownTax(const LDocumentRecord& document, const LProfile& profile, Row row) {
  LDataRecord settings;
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  TaxKeys keys = ReadTaxKeys(document, settings);
  bool zeroRatedShown = IsCountryNotUSOrHK();
  LShortString key;
  LShortString name;
  for (int i = 1; i <= keys.count; ++i) {
    // The same key buffer serves the amount and then the name, so the amount has to be read before
    // the key is rebuilt.
    Numbered(key, keys.amount, i);
    int64_t amount = document.GetInt64(key, 0);
    Numbered(key, keys.name, i);
    document.GetString(key, "", name);
    // A negative amount is shown too. The zero-rated test runs only for zero amounts.
    if (amount != 0 || (zeroRatedShown && IsZeroRatedTax(tax, name))) row(name.c_str(), amount);
  }
}

}  // namespace

// Writes the chosen column codes and an end marker, and returns their number without the marker.
// The array needs room for kMaxItemColumns entries.
int BuildItemColumnList(int* columns, bool showItemCode, bool showDiscount, bool showUnitPrice, bool showTaxRate,
                        bool showTaxAmount, bool showTaxName) {
  int n = 0;
  // A group named in several places appears as often; the list never outgrows its array.
  auto add = [&](int column) {
    // Keeps the last slot free for the end marker; further columns are dropped silently.
    if (n < kMaxItemColumns - 1) columns[n++] = column;
  };
  for (int place = 0; place < 7; ++place) {
    char key[32];
    snprintf(key, sizeof key, "ColumnHeader%d", place);
    // Each place names a column group and defaults to its own number, so without settings the
    // order is quantity, item code, description, unit price, discount, taxes, total.
    switch (LGetSettingInt("InvoiceOption", key, place)) {
      case 0: add(kItemColumnQuantity); break;
      case 1: if (showItemCode) add(kItemColumnItemCode); break;
      case 2: add(kItemColumnDescription); break;
      case 3: if (showUnitPrice) add(kItemColumnUnitPrice); break;
      case 4: if (showDiscount) add(kItemColumnDiscount); break;
      // One group stands for up to three columns, which stay together in the order name, amount,
      // rate.
      case 5:
        if (showTaxName) add(kItemColumnTaxName);
        if (showTaxAmount) add(kItemColumnTaxAmount);
        if (showTaxRate) add(kItemColumnTaxRate);
        break;
      case 6: add(kItemColumnTotal); break;
      // An unknown group number leaves its place out, so a setting can remove even the total
      // column.
      default: break;
    }
  }
  columns[n] = kItemColumnEnd;
  return n;
}

// Descriptors point into the titles array, so titles must outlive them and stay unchanged while
// they are in use. Filling stops at the first code outside the column range, and the descriptors
// array needs one more entry than there are columns, for the end marker.
void FillItemColumnHeaders(LReportColumn* descriptors, LShortString* titles, const int* columns,
                           const LProfile& profile, bool narrow) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  int i = 0;
  for (; i < kMaxItemColumns - 1 && columns[i] >= 0 && columns[i] < kItemColumnEnd; ++i) {
    const ColumnTemplate& t = kColumns[columns[i]];
    descriptors[i] = narrow ? t.narrow : t.standard;
    // In narrow form the discount, tax name and tax rate have blank titles, because
    // AddItemLineRows puts their values in rows below the line.
    if (!narrow || t.narrowTitled) {
      settings.GetString(t.titleKey, t.title, titles[i]);
    } else {
      titles[i].Clear();
    }
    descriptors[i].title = titles[i].c_str();
  }
  descriptors[i] = kReportColumnsEnd;
}

// Uses fixed titles and reads no settings, so a business's own column titles do not reach refunds.
// The titles array must outlive the descriptors here as well.
void FillRefundColumnHeaders(LReportColumn* descriptors, LShortString* titles, const int* columns, bool narrow) {
  int i = 0;
  for (; i < kMaxItemColumns - 1 && columns[i] >= 0 && columns[i] < kItemColumnEnd; ++i) {
    const ColumnTemplate& t = kColumns[columns[i]];
    descriptors[i] = narrow ? t.narrow : t.standard;
    switch (columns[i]) {
      case kItemColumnDescription: titles[i] = "Description"; break;
      case kItemColumnUnitPrice: titles[i] = "Amount"; break;
      case kItemColumnTotal: titles[i] = "Refund"; break;
      // The template descriptors carry an empty title, so the other columns are left without a
      // heading.
      default: titles[i] = descriptors[i].title; break;
    }
    descriptors[i].title = titles[i].c_str();
  }
  descriptors[i] = kReportColumnsEnd;
}

// Adds one row per stored item line, and in narrow form further rows beneath it for the discount,
// tax name and tax rate.
void AddItemLineRows(LReportTable& table, const LDocumentRecord& document, const int* columns,
                     const LProfile& profile, bool narrow) {
  const bool ignoreDiscounts = AreLineDiscountsIgnored(profile);
  const int count = document.GetStoredItemCount();
  LShortString code, text, rate, taxAmount, taxName, defaultName;
  LLongString description;
  document.GetDefaultTaxName(defaultName);
  for (int line = 0; line < count; ++line) {
    const double qty = document.GetItemQty(line);
    const int64_t unit = document.GetItemUnitValue(line);
    const double discount = document.GetItemDiscount(line);
    document.GetItemCode(line, code);
    // Decides how zeros print: a line with an item code shows them, while a line without one, such
    // as a plain text line, leaves those cells blank.
    const bool hasCode = !code.IsEmpty();
    // The tax texts are made only for the columns that show them.
    auto readRate = [&] {
      // A percentage text stored with the line wins; it is worked out only when none is stored.
      document.GetItemVATPercentage(line, rate);
      if (rate.IsEmpty()) FormatLineTaxPercentage(document, profile, line, rate);
    };
    auto readTaxName = [&] {
      document.GetItemTaxName(line, taxName);
      // Two steps on purpose: an empty name becomes "Default", and "Default", whether stored or
      // just set, becomes the document's default tax name.
      if (taxName.IsEmpty()) taxName = "Default";
      if (taxName == "Default") taxName = defaultName;
    };

    LReportRow* row = table.AddRow(kReportRowData, 0, 0, false, {});
    std::vector<std::pair<std::string, std::string>> extraRows;  // narrow form: rows of their own
    for (int i = 0; i < kMaxItemColumns && columns[i] >= 0 && columns[i] < kItemColumnEnd; ++i) {
      text.Clear();
      switch (columns[i]) {
        case kItemColumnQuantity:
          if (qty != 0 || hasCode) FormatDecimalNumber(profile, text, qty);
          break;
        case kItemColumnItemCode:
          text = code;
          break;
        case kItemColumnDescription:
          document.GetItemDescription(line, description);
          row->AddCell(description.c_str());
          // The description has its own long buffer and has already added its cell, so the shared
          // AddCell below must be skipped or the row would gain an empty cell.
          continue;
        case kItemColumnUnitPrice: {
          int digits = document.GetItemUnitValueDigits(line);
          // A negative digit count means the line has none of its own, so the currency's digits
          // apply.
          if (digits < 0) digits = profile.CurrencyDigits();
          if (unit != 0 || hasCode) FormatMoneyText(profile, unit, text, " ", digits,
                                                    kLMoneyTextSymbol | kLMoneyTextGroups);
          break;
        }
        case kItemColumnDiscount:
          if (discount != 0 || hasCode) FormatTaxPercentage(profile, text, discount);
          if (narrow) {
            // Only a line that has a discount gets the row.
            if (discount != 0) extraRows.emplace_back("", std::string(text.c_str()) + " Discount");
            continue;
          }
          break;
        case kItemColumnTaxName:
          if (hasCode) {
            readTaxName();
            text = taxName;
          }
          if (narrow) {
            if (!text.IsEmpty()) extraRows.emplace_back("", text.c_str());
            continue;
          }
          break;
        case kItemColumnTaxRate:
          if (hasCode) {
            readRate();
            text = rate;
          }
          if (narrow) {
            if (!text.IsEmpty() && text.c_str()[0] != '0') extraRows.emplace_back("", std::string(text.c_str()) + " Sales Tax");
            continue;
          }
          break;
        case kItemColumnTaxAmount:
          if (hasCode) {
            profile.FormatMoney(document.GetItemVATAmount(line), taxAmount);
            text = taxAmount;
          }
          break;
        case kItemColumnTotal: {
          int64_t amount = 0;
          const int k = LineScaleExponent(document, line, profile.CurrencyDigits());
          // A failed calculation counts as zero, which prints as a zero amount on a line with a
          // code and as a blank on one without.
          if (CalculateLineAmount(document, line, ignoreDiscounts, k, &amount) != kTaxOk) amount = 0;
          if (amount != 0 || hasCode) profile.FormatMoney(amount, text, " ");
          break;
        }
        default:
          break;
      }
      row->AddCell(text.c_str());
    }
    // Added only once the line's own row is complete, so the row pointer is not used after another
    // AddRow.
    for (const auto& extra : extraRows) table.AddRow(kReportRowData, 0, 0, false, {extra.first.c_str(), extra.second.c_str()});
  }
}

// Adds without wrapping round: a sum past either end of the 64-bit range stays at that end.
int64_t AddPrintedAmounts(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Overflow needs two operands of the same sign, so the sign of b alone tells which limit was
  // passed.
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// INT64_MIN has no positive counterpart, so negating it would overflow. It is subtracted by adding
// INT64_MAX and then 1: for a = -5 this gives INT64_MAX - 5, then INT64_MAX - 4, the exact result.
int64_t SubtractPrintedAmounts(int64_t a, int64_t b) {
  return b == INT64_MIN ? AddPrintedAmounts(AddPrintedAmounts(a, INT64_MAX), 1) : AddPrintedAmounts(a, -b);
}

// Adds the separate tax amounts whatever DisplayCombinedTaxSeparately says, so the subtotals do
// not change with the way taxes are displayed. The count is limited as in ReadTaxKeys.
int64_t SumTaxAmounts(const LDocumentRecord& document) {
  int count = document.GetInt("TaxAmountCount", 3);
  int stored = document.LastNumberedField("TaxAmount");
  if (count > stored) count = stored;
  int64_t sum = 0;
  LShortString key;
  for (int i = 1; i <= count; ++i) {
    Numbered(key, "TaxAmount%d", i);
    sum = AddPrintedAmounts(sum, document.GetInt64(key, 0));
  }
  return sum;
}

// Works back from the total: 12100 with shipping of 500 and taxes of 1600 gives 10000.
int64_t GetSubtotalBeforeTaxAndShipping(const LDocumentRecord& document) {
  return SubtractPrintedAmounts(SubtractPrintedAmounts(document.GetInt64("Total", 0), document.GetInt64("ShippingCosts", 0)),
                         SumTaxAmounts(document));
}

// Gives callers outside this file the same tax filter as the totals rows, without exposing the
// template.
void ForEachShownTaxRow(const LDocumentRecord& document, const LProfile& profile,
                        const std::function<void(const char* name, int64_t amount)>& row) {
  ForEachShownTax(document, profile, row);
}

// A zero-rated tax that is shown counts as well, so a subtotal can appear although no tax is
// charged.
bool HasTaxRowsToShow(const LDocumentRecord& document, const LProfile& profile) {
  bool any = false;
  ForEachShownTax(document, profile, [&](const char*, int64_t) { any = true; });
  return any;
}

// Adds the rows in printed order: discount, subtotal, shipping, taxes, total, then paid and
// balance on request.
void AddInvoiceTotalRows(LReportTable& table, LInvoiceRecord& invoice, LProfile& profile, bool showPaidAndBalance) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  LShortString title;
  int64_t discount = invoice.GetInt64("RecordDiscountAmount", 0);
  // The discount is stored as a positive amount and printed as a negative one; zero or less gives
  // no row.
  if (discount > 0) {
    settings.GetString("DiscountColumnTitle", "Discount", title);
    AddMoneyRow(table, kReportRowData, title, -discount, profile);
  }
  int64_t shipping = invoice.GetInt64("ShippingCosts", 0);
  // A subtotal is printed only when a tax or shipping row will stand between it and the total.
  if (HasTaxRowsToShow(invoice, profile) || shipping != 0) {
    settings.GetString("SubtotalTitle", "Subtotal", title);
    AddMoneyRow(table, kReportRowData, title, GetSubtotalBeforeTaxAndShipping(invoice), profile);
  }
  if (shipping != 0) {
    settings.GetString("ShippingCostsTitle", "Shipping", title);
    AddMoneyRow(table, kReportRowData, title, shipping, profile);
  }
  ForEachShownTax(invoice, profile,
                  [&](const char* name, int64_t amount) { AddMoneyRow(table, kReportRowData, name, amount, profile); });
  int64_t total = invoice.GetInt64("Total", 0);
  settings.GetString("TotalTitle", "Total", title);
  AddMoneyRow(table, kReportRowTotal, title, total, profile);
  if (!showPaidAndBalance) return;
  int64_t paid = InvoiceAmountPaid(&profile, invoice);
  if (paid > 0) {
    settings.GetString("PaidTitle", "Paid", title);
    AddMoneyRow(table, kReportRowTotal, title, paid, profile);
  }
  // A negative paid amount is treated as nothing paid. A total of 10000 with 4000 paid leaves
  // 6000; with 12000 paid the row shows -2000, and with exactly 10000 paid there is no row.
  int64_t balance = SubtractPrintedAmounts(total, paid > 0 ? paid : 0);
  if (balance != 0) {
    settings.GetString("BalanceTitle", "Balance Due", title);
    AddMoneyRow(table, kReportRowTotal, title, balance, profile);
  }
}

// Unlike the invoice version, this has no discount, shipping or payment rows, and its subtotal
// takes off the taxes alone.
void AddDocumentTotalRows(LReportTable& table, const LDocumentRecord& document, LProfile& profile) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  LShortString title;
  const int64_t total = document.GetInt64("Total", 0);
  if (HasTaxRowsToShow(document, profile)) {
    settings.GetString("SubtotalTitle", "Subtotal", title);
    AddMoneyRow(table, kReportRowData, title, SubtractPrintedAmounts(total, SumTaxAmounts(document)), profile);
    ForEachShownTax(document, profile,
                    [&](const char* name, int64_t amount) { AddMoneyRow(table, kReportRowData, name, amount, profile); });
  }
  settings.GetString("TotalTitle", "Total", title);
  AddMoneyRow(table, kReportRowTotal, title, total, profile);
}

// Both functions return static tables closed by an end marker; the caller neither frees nor
// changes them.
const LReportColumn* RemittanceColumns() { return kRemittance; }
const LReportColumn* TotalsColumns(bool narrow) { return narrow ? kTotalsNarrow : kTotalsStandard; }

// Clears the table first, so one table can be reused for several invoices. The amount row is added
// even when nothing is left to pay.
void BuildRemittanceStub(LReportTable& table, LInvoiceRecord& invoice, const LDataRecord& invoiceSettings,
                         const LDataRecord& options, LProfile& profile) {
  table.RemoveAllRows();
  LShortString title, value, date;
  invoiceSettings.GetString("InvoiceNoTitle", "Invoice No.:", title);
  table.AddRow(kReportRowBase, 0, 0, false, {title.c_str(), invoice.Key()});
  invoice.GetString("Customer", "", value);
  table.AddRow(kReportRowBase, 0, 0, false, {"Customer Name:", value.c_str()});
  invoiceSettings.GetString("InvoiceDateTitle", "Date:", title);
  invoice.GetString("Date", "", date);
  // The stored date is kept apart from the printed one, which is formatted by the given options.
  FormatPrintedDate(options, date, value);
  table.AddRow(kReportRowBase, 0, 0, false, {title.c_str(), value.c_str()});
  profile.FormatMoney(invoice.GetInt64("Total", 0) - InvoiceAmountPaid(&profile, invoice), value);
  table.AddRow(kReportRowBase, 0, 0, false, {"Amount Enclosed:", value.c_str()});
}

// Does nothing unless InvoiceCommentsReplaceText is set to a non-zero value; placeholders then
// stay in the text as typed.
void ReplaceInvoiceCommentPlaceholders(const LProfile& profile, const LDocumentRecord& document, LLongString& text) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  if (settings.GetInt("InvoiceCommentsReplaceText", 0) == 0) return;
  LShortString money;
  profile.FormatMoney(document.GetInt64("Total", 0), money, " ");
  // A purchase order names its supplier; it has no customer.
  const bool purchase = dynamic_cast<const LPurchaseOrderRecord*>(&document) != nullptr;
  LShortString party;
  document.GetString(purchase ? "Supplier" : "Customer", "", party);
  text.ReplaceAll("%NUMBER%", document.Key());
  text.ReplaceAll("%AMT%", money.c_str());
  // Replaced last, so a party name that happens to contain "%AMT%" is printed as it stands. Only
  // the placeholder that suits the document is replaced: "%CUSTOMER%" stays as typed on a purchase
  // order.
  text.ReplaceAll(purchase ? "%SUPPLIER%" : "%CUSTOMER%", party.c_str());
}
