#pragma once
// The invoice page composer: one invoice, all of its pages, in the business's document style.
// DrawInvoicePage draws on a canvas page device (preview, print panel), DrawInvoicePages on a PDF
// page device (e-mailed, faxed and saved PDF files, web downloads) and DrawInvoiceSamplePage on
// the template gallery's sample page; each begins its first page and ends its last.
//
// A composer reads its records afresh and writes nothing but a repaired company logo path. An
// invoice that is not found is drawn from an empty record; the result tells whether it was found.
//
// Thread rule: runs on the thread that asks for the document; the job and device are its own.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"

bool DrawInvoicePage(LCanvasPageDevice* device, const DocumentJob& job);
bool DrawInvoicePages(LPdfPaintDevice* device, const DocumentJob& job);
bool DrawInvoiceSamplePage(LCanvasPageDevice* device, const DocumentJob& job);

// Its PDF file: WriteDocumentPdfFile (layout/document_pages.h).

// The page source handed to the print panel and preview window for an invoice.
using InvoicePageSource = LComposerPageSource<DocumentJob, DrawInvoicePage>;
