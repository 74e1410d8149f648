#pragma once
// The details boxes of sales documents: label and value rows in a box drawn in the details heading
// style. One box drawing serves the invoice, the statement, the credit note and the sales order;
// they differ in their rows and in where the value column begins.

#include <cstdint>
#include <string>
#include <vector>

#include "business/records/document_record.h"
#include "layout/page_frame.h"
#include "output/document_job.h"

// How a row's label takes its width.
enum DetailsLabelMode : int {
  kDetailsLabelPlain = 0,    // wrapped at the label column
  kDetailsLabelWidened = 1,  // measured and drawn as wide as its one-line width (at least the column)
  kDetailsLabelDrawnWide = 2,  // measured at the column, drawn as wide as its one-line width
};

struct DetailsRow {
  std::string label;
  std::string value;
  int labelMode = kDetailsLabelPlain;
  bool wideDate = false;  // invoice dates: 5 more units for the value when drawn wrapped
};

// The column geometry of a box, W being its width less the left and right padding.
enum DetailsColumns : int {
  kDetailsInvoiceColumns = 0,     // columns meet at left + W / 2; a short value sits on the label's last line
  kDetailsHalfColumns = 1,        // statement, sales order: columns meet at x + W / 2
  kDetailsCreditNoteColumns = 2,  // half the left and a quarter of the right padding
  kDetailsPackingSlipColumns = 3,  // columns meet at x + W x 110 / 200
  kDetailsReceiptColumns = 4,      // columns meet at x + W x 120 / 200
};

// Draws the rows in a box at (x, *y) in width in the style's details text and heading style, and
// moves *y below it. Leaves the text colour black and the caller's font current.
void DrawDetailsBox(LLayoutPage page, const LTemplateRecord& style, const std::vector<DetailsRow>& rows,
                    int columns, int x, int* y, int width);

// The statement's period start, end and opening balance.
void DrawStatementDetails(LLayoutPage page, const LStatementJob& job, const LDataRecord& customer, int64_t opening,
                          const LDataRecord& options, const LDataRecord& settings, const LTemplateRecord& style,
                          int x, int* y, int width);
// Date, number ("[Draft]" for a draft), order number and salesperson.
void DrawCreditNoteDetails(LLayoutPage page, const LCreditNoteRecord& note, const LDataRecord& options,
                           const LDataRecord& settings, const LDataRecord& invoiceSettings,
                           const LTemplateRecord& style, bool draft, int x, int* y, int width);
// Date, number, quote number, salesperson, ship by, tracking reference and customer PO.
void DrawSalesOrderDetails(LLayoutPage page, const LOrderRecord& order, const LDataRecord& options,
                           const LDataRecord& settings, const LDataRecord& invoiceSettings,
                           const LTemplateRecord& style, bool draft, int x, int* y, int width);

// Date, number ("[Draft]" for a draft) and salesperson (PrintSalesperson, its title widened).
void DrawQuoteDetails(LLayoutPage page, const LQuoteRecord& quote, const LDataRecord& options,
                      const LDataRecord& settings, const LDataRecord& invoiceSettings, const LTemplateRecord& style,
                      bool draft, int x, int* y, int width);
// Date, order number ("[Draft]" for a draft) and tracking reference.
void DrawPurchaseOrderDetails(LLayoutPage page, const LPurchaseOrderRecord& order, const LDataRecord& options,
                              const LDataRecord& settings, const LTemplateRecord& style, bool draft, int x, int* y,
                              int width);

// Invoice number ("[Draft]" for a draft), order number, date, due date (with payment terms and
// PrintDueDate), salesperson, ship by, tracking reference and customer PO of the invoice a packing
// slip goes with.
void DrawPackingSlipDetails(LLayoutPage page, const LInvoiceRecord& invoice, const LDataRecord& options,
                            const LDataRecord& invoiceSettings, const LTemplateRecord& style, bool draft, int x,
                            int* y, int width);

// The automatic or given period of a statement job for the customer's record: with periodFlag 0
// it ends today (job.now, or the clock) at 23:59:59 and starts on the first of this month from the
// 15th on, else on the first of the previous month; an OldestDue less PaymentTermsDays that is
// earlier starts it instead.
void ComputeStatementPeriod(const LStatementJob& job, const LDataRecord& customer, LTime* start, LTime* end);

inline void DrawPackingSlipDetailsOnPage(LPdfPaintDevice* d, const LInvoiceRecord& i, const LDataRecord& o,
                                         const LDataRecord& s, const LTemplateRecord& t, bool draft, int x, int* y,
                                         int w) {
  DrawPackingSlipDetails(d, i, o, s, t, draft, x, y, w);
}
inline void DrawStatementDetailsOnPage(LPdfPaintDevice* d, const LStatementJob& j, const LDataRecord& c, int64_t o,
                                       const LDataRecord& opt, const LDataRecord& s, const LTemplateRecord& t, int x,
                                       int* y, int w) {
  DrawStatementDetails(d, j, c, o, opt, s, t, x, y, w);
}
