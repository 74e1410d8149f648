#pragma once
// The credit note, sales order, packing slip, quote and purchase order page composers: one document, all of its pages,
// in the business's document style (always Misc "InvoiceStyle"): the page head with the document's
// details and customer (a purchase order's supplier, under "To:"), the item table with its totals,
// the notes and footer texts of the kind's Misc record ("CreditNote", "Order", "PackingSlip",
// "Quote" or "POrder"), the footer border and the page captions.
// A packing slip is drawn from an invoice: item code, description and quantity only, no totals,
// and none of the invoice's own notes. The canvas
// variants draw on a canvas page device (preview, print panel), the Pages variants on a PDF page
// device; each begins its first page and ends its last.
//
// A composer reads its records afresh and writes nothing but a repaired company logo path; the
// document is an unbound copy. A document that is not found is drawn from an empty record; the
// result tells whether it was found.
//
// Thread rule: runs on the thread that asks for the document; the job and device are its own.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"
#include "output/document_kinds.h"

bool DrawCreditNotePage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawCreditNotePages(LPdfPaintDevice* device, const DocumentJob& job);
bool DrawSalesOrderPage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawSalesOrderPages(LPdfPaintDevice* device, const DocumentJob& job);
bool DrawPackingSlipPage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawPackingSlipPages(LPdfPaintDevice* device, const DocumentJob& job);
bool DrawQuotePage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawQuotePages(LPdfPaintDevice* device, const DocumentJob& job);
bool DrawPurchaseOrderPage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawPurchaseOrderPages(LPdfPaintDevice* device, const DocumentJob& job);

// Writes the document of one of the kinds drawn here, or an invoice (layout/invoice_page.h) or a
// receipt (layout/receipt_page.h), as a PDF file at path on the job's page type. The file is made
// beside path and renamed over it: true only when the document was found and a whole PDF was
// written; otherwise path keeps what it held. Any other kind writes nothing and gives false.
[[nodiscard]] bool WriteDocumentPdfFile(LDocumentOutputKind kind, const DocumentJob& job, const char* path);

// The page sources handed to the print panel and preview window.
using CreditNotePageSource = LComposerPageSource<DocumentJob, DrawCreditNotePage>;
using SalesOrderPageSource = LComposerPageSource<DocumentJob, DrawSalesOrderPage>;
using PackingSlipPageSource = LComposerPageSource<DocumentJob, DrawPackingSlipPage>;
using LQuotePagePainter = LComposerPageSource<DocumentJob, DrawQuotePage>;
using LPurchaseOrderPagePainter = LComposerPageSource<DocumentJob, DrawPurchaseOrderPage>;
