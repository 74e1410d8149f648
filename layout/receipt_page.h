#pragma once
// The receipt page composer: one customer payment or refund (a record of Payments) with the
// invoices it was applied to, in the business's document style: the title, company, the receipt's
// date, amount, method and number, the customer with the payment reference, then a table of every
// listed invoice (its item lines for a payment, one row per invoice for a refund), the totals of
// those invoices' stored figures and the paid or refunded amount, and the notes and footer texts
// of Misc "Receipt". The canvas variant draws on a canvas page device (preview, print panel), the
// Pages variant on a PDF page device; each begins its first page and ends its last.
//
// A composer reads its records afresh and writes nothing; every record is an unbound copy. A
// receipt number without a payment draws the captions with empty values; the result tells whether
// the payment was found.
//
// Thread rule: runs on the thread that asks for the receipt; the job and device are its own.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"

// The small form (the job's envelope flag: page type 15, small margins) is a fixed compact
// arrangement for narrow receipt paper: the title and details right-aligned, the company heading
// and customer at the left, the quantity, description and total columns, "Paid" or "Refunded".

// The receipt job of a payment: its envelope flag from SmallReceipt of Misc "Receipt", as every
// caller sets it.
DocumentJob MakeReceiptJob(LProfile& profile, const char* number);

bool DrawReceiptPage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawReceiptPages(LPdfPaintDevice* device, const DocumentJob& job);

// Its PDF file: WriteDocumentPdfFile (layout/document_pages.h).

using LReceiptPagePainter = LComposerPageSource<DocumentJob, DrawReceiptPage>;
