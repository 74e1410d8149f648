#pragma once
// The customer statement: one customer's invoices, payments, refunds and credit notes of a period
// with a running balance, under the page head of the business's document style, continued on as
// many pages as it needs, with the statement comments below the table. DrawStatementPage draws on
// a canvas page device (preview, print panel), DrawStatementPages on a PDF page device; each begins
// its first page and ends its last.
//
// The composer reads the records afresh and writes nothing but a repaired company logo path: the
// invoices it reads are unbound copies (an amount paid worked out for one is never saved), and the
// customer's address is built without storing it.
//
// Thread rule: runs on the thread that asks for the statement; the job and device are its own.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "layout/page_frame.h"
#include "output/document_job.h"
#include "reports/report_table.h"

// One line of a statement, its amounts in minor units.
struct StatementLine {
  enum Kind { kInvoice, kPayment, kRefund, kCreditNote };
  Kind kind = kInvoice;
  LTime day = 0;  // the record's Date at 00:00:00
  std::string date, number, reference, status;
  int64_t debit = 0;
  int64_t credit = 0;
  int64_t balance = 0;  // after this line
};

struct StatementData {
  LTime start = 0, end = 0;
  int64_t opening = 0;
  int64_t invoiced = 0, refunded = 0, paid = 0, credited = 0;
  int64_t closing = 0;
  std::vector<StatementLine> lines;
};

// Gathers the statement of the job's customer: its period, the lines of the period in the job's
// order (sorting keeps lines of one date in their gathered order: invoices, payments and refunds,
// credit notes, each in key order), the opening balance (the customer's OpeningBalance moved by
// every record dated before the period) and the running balances, all summed as integers.
//
// A record belongs to the customer when its Customer is the key, or equals it ignoring ASCII case
// while no customer of that exact name exists (so two customers whose names differ only in case
// each get their own records).
void GatherStatement(const LStatementJob& job, const LDataRecord& customer, StatementData* data);

void DrawStatementPage(LCanvasPageDevice* device, const LStatementJob& job);
void DrawStatementPages(LPdfPaintDevice* device, const LStatementJob& job);

// Writes the statement as a PDF file at path on the job's page type. The file is made beside path
// and renamed over it: true only when a whole PDF was written; otherwise path keeps what it held.
[[nodiscard]] bool WriteStatementPdfFile(const LStatementJob& job, const char* path);

// The comments of Misc "Statement" (CommentsText, CommentsFontSize, CommentsAlign) below a
// statement's table. Measure gives the height they take, with their 0.2 inch gap, in the font they
// are drawn in (12 pt bold, or 11 pt regular when CommentsFontSize is not 0); 0 without comments.
// Draw flows them from *y down to the page height less the top margin, turning pages (their
// caption without a style, the style's layer-3 images) where they do not fit.
int MeasureStatementComments(LLayoutPage page, const LDataRecord& settings, const DocumentPageMargins& margins,
                             const LTemplateRecord* style);
void DrawStatementComments(LLayoutPage page, const LReportTable& rows, int* y, const DocumentPageMargins& margins,
                           const LDataRecord& settings, uint64_t* pageCounter, const LTemplateRecord* style);

// What a statement's page head shows of its party (a customer or a supplier): the record (for the
// automatic period), the name, the address block, the additional information, the opening
// balance and the period its rows were gathered for.
struct StatementParty {
  const LDataRecord& record;
  const char* name;
  LLongString address;
  LLongString extra;
  int64_t opening = 0;
  LTime start = 0, end = 0;
};

// The statement's pages for an open business: the page head in the business's document style (the
// party's block, the details of the period), the rows table (its columns and rows made by the
// caller) with the page captions, the comments of Misc "Statement" and the footer border. A
// supplier's statement keeps the style's border inset in its margins, takes neither FooterPadding
// nor HeaderPadding, lays out its columns without the style, draws no template images and stands
// its footer border 0.09 inch lower.
void DrawStatementLayout(LLayoutPage page, const LStatementJob& job, const StatementParty& party, LReportTable& table,
                         bool supplier);

// The page source handed to the print panel and preview window for a statement.
using StatementPageSource = LComposerPageSource<LStatementJob, DrawStatementPage>;
