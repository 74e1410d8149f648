#pragma once
// Print data of documents: the item columns a document prints and their titles, one row per item
// line with its formatted cells, the totals block, the remittance stub of an invoice and the
// placeholders of document comments. The rows land in report tables (reports/report_table.h);
// the page composers lay them out and draw them.
//
// Everything is read from the stored document and the business's Misc records at the moment of
// printing: printed totals are the stored ones, and each printed line total is the line amount
// the document was totalled with (business/tax/line_amounts.h). Nothing here writes a record.
//
// Thread rule: runs on the drawing thread; the tables and records belong to it.

#include <cstdint>
#include <functional>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "reports/report_table.h"

class LProfile;
class LDocumentRecord;
class LInvoiceRecord;

enum ItemColumnKind : int {
  kItemColumnQuantity = 0,
  kItemColumnItemCode = 1,
  kItemColumnDescription = 2,
  kItemColumnUnitPrice = 3,
  kItemColumnDiscount = 4,
  kItemColumnTaxName = 5,
  kItemColumnTaxRate = 6,
  kItemColumnTaxAmount = 7,
  kItemColumnTotal = 8,
  kItemColumnEnd = 9,
};
inline constexpr int kMaxItemColumns = 10;  // nine columns and the end entry

// The columns in the user's group order (settings InvoiceOption/ColumnHeader0..6, defaults 0..6),
// ended by kItemColumnEnd; columns[] holds at least kMaxItemColumns entries. Returns the count.
int BuildItemColumnList(int* columns, bool showItemCode, bool showDiscount, bool showUnitPrice, bool showTaxRate,
                        bool showTaxAmount, bool showTaxName);

// One descriptor per column of the list (standard or narrow widths), its title filled from
// Misc "Invoice" into titles[i]; descriptors[] gets the end entry after the last column. Both
// arrays hold at least kMaxItemColumns entries.
void FillItemColumnHeaders(LReportColumn* descriptors, LShortString* titles, const int* columns,
                           const LProfile& profile, bool narrow);

// The descriptors of a refund receipt's columns (2, 3, 8; 2, 8 when narrow) as
// FillItemColumnHeaders gives them, with the fixed titles "Description" (2), "Amount" (3) and
// "Refund" (8); other codes keep the table's title.
void FillRefundColumnHeaders(LReportColumn* descriptors, LShortString* titles, const int* columns, bool narrow);

// One row of kind 1 per item line with one cell per column of the list.
void AddItemLineRows(LReportTable& table, const LDocumentRecord& document, const int* columns,
                     const LProfile& profile, bool narrow);

// The invoice's totals block: discount, subtotal, shipping, one row per shown tax, the total and,
// with showPaidAndBalance, the paid and balance rows; two cells each (title, money).
void AddInvoiceTotalRows(LReportTable& table, LInvoiceRecord& invoice, LProfile& profile, bool showPaidAndBalance);
// The totals of a credit note, sales order, purchase order or quote: with a shown tax, the
// subtotal (Total less the taxes) and one row per shown tax; then the total. No discount,
// shipping, paid or balance rows.
void AddDocumentTotalRows(LReportTable& table, const LDocumentRecord& document, LProfile& profile);
// Calls row(name, amount) for each tax row the totals show, in stored order: a non-zero amount,
// or a zero amount of a zero-rated tax outside the US and Hong Kong (the row's own name tested).
void ForEachShownTaxRow(const LDocumentRecord& document, const LProfile& profile,
                        const std::function<void(const char* name, int64_t amount)>& row);
// Whether the totals show at least one tax row.
bool HasTaxRowsToShow(const LDocumentRecord& document, const LProfile& profile);
// a + b, held at the 64-bit limits: what a printed sum shows when stored amounts are beyond any
// real money (a damaged or hostile record) instead of wrapping.
int64_t AddPrintedAmounts(int64_t a, int64_t b);
// a - b, held at the limits the same way.
int64_t SubtractPrintedAmounts(int64_t a, int64_t b);

// Total less ShippingCosts less the TaxAmount%d.
int64_t GetSubtotalBeforeTaxAndShipping(const LDocumentRecord& document);
int64_t SumTaxAmounts(const LDocumentRecord& document);

// The remittance stub rows of an invoice (kind 5): number, customer, date and amount enclosed.
void BuildRemittanceStub(LReportTable& table, LInvoiceRecord& invoice, const LDataRecord& invoiceSettings,
                         const LDataRecord& options, LProfile& profile);
// The two columns of the remittance stub.
const LReportColumn* RemittanceColumns();
// The two columns of a totals table.
const LReportColumn* TotalsColumns(bool narrow);

// With InvoiceCommentsReplaceText of Misc "Invoice" on: "%NUMBER%" becomes the document number,
// "%AMT%" its Total as money followed by one blank, "%CUSTOMER%" its Customer (a purchase order:
// "%SUPPLIER%" its Supplier, and "%CUSTOMER%" stays).
void ReplaceInvoiceCommentPlaceholders(const LProfile& profile, const LDocumentRecord& document, LLongString& text);
