#pragma once
// The supplier statement: what one supplier billed the business and what the business paid it in a
// period, under the page head of the business's document style: the supplier's bills and bill
// payments of the period, their totals, the balance carried in from before the period and the
// supplier's current balance as stored. DrawSupplierStatementOnCanvas draws on a canvas page device
// (preview, print panel), DrawSupplierStatementPages on a PDF page device; each begins its first
// page and ends its last. A supplier key that names no supplier draws no page at all.
//
// The composer reads the records afresh and writes nothing but a repaired company logo path.
//
// Thread rule: runs on the thread that asks for the statement; the job and device are its own.

#include <cstdint>

#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"
#include "reports/report_table.h"

class LProfile;

// The rows of a supplier's statement: its bills of the period, then its payments of the period
// (each group in the job's order; rows that compare equal keep the order they were read in), and
// the summary rows "Total Bills", "Total Payments", the opening balance (when not 0) and "Current
// Balance" (the supplier's stored Balance). Columns: date, bill number ("Payment" for a payment),
// reference, amount (payments negated).
//
// A bill or payment belongs to the supplier when its Supplier equals the supplier's Name, or
// equals it ignoring ASCII case while no supplier of that exact spelling exists and no other
// supplier's name differs from this one's only in case. The bills come through the Bills look-up
// table. A bill dated before the period (or without a date) moves the opening balance, which
// starts at the supplier's OpeningBalance; one dated after the period is left out.
struct SupplierStatementData {
  LTime start = 0, end = 0;
  int64_t opening = 0;
  int64_t billed = 0;
  int64_t paid = 0;
  int64_t balance = 0;  // the supplier's stored Balance
};
// The table's column definitions.
const LReportColumn* SupplierStatementColumns();
// Fills rows (a table on SupplierStatementColumns) and data from the supplier's record.
void GatherSupplierStatement(const LSupplierStatementJob& job, const LDataRecord& supplier, LReportTable& rows,
                             SupplierStatementData* data);

// False when nothing was drawn (no such supplier, or no open business).
bool DrawSupplierStatementOnCanvas(LCanvasPageDevice* device, const LSupplierStatementJob& job);
bool DrawSupplierStatementPages(LPdfPaintDevice* device, const LSupplierStatementJob& job);

// Writes the statement as a PDF file at path on the job's page type, made beside path and renamed
// over it: true only when the supplier exists and a whole PDF was written.
[[nodiscard]] bool WriteSupplierStatementPdfFile(const LSupplierStatementJob& job, const char* path);

using LSupplierStatementPagePainter = LComposerPageSource<LSupplierStatementJob, DrawSupplierStatementOnCanvas>;
