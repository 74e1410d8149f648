#pragma once
// The invoice's records log (its InvLog text) printed as running text in 11-point Helvetica over
// as many pages as it needs, from a fifth of an inch below the top margin of the first page and
// from the top margin of the others down to the page height less the top margin. No page number,
// heading or image is drawn. An unknown invoice or an empty log prints one empty page.
//
// Canvas only (the print panel's page loop); reads the invoice, writes nothing.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"

void DrawInvoiceLogPage(LCanvasPageDevice* device, const DocumentJob& job);

using InvoiceLogPageSource = LComposerPageSource<DocumentJob, DrawInvoiceLogPage>;
