#pragma once
// Shipping labels: one label 3.75 inches wide in the top-left corner of one page, ruled into four
// bands: FROM (the business) and TO (the addressee) side by side, the customer's order number in
// the right third of the second band, the shipping instructions across the third, the invoice
// number in large type in the right third of the fourth. The invoice label takes its addressee from
// the invoice, the customer label from a customer record (without order and invoice numbers).
//
// The composers read the records afresh and write nothing. Thread rule: the thread that asks for
// the label; the job and device are its own.

#include "graphics/paint_device.h"
#include "layout/page_frame.h"
#include "layout/page_source.h"
#include "output/document_job.h"

// The print job of a label: number is the invoice number (invoice label) or the customer's name
// (customer label); instructions are what the user typed for the label.
struct LShippingLabelJob : LDocumentJob {
  LLongString instructions;
};

void DrawShippingLabelOnCanvas(LCanvasPageDevice* device, const LShippingLabelJob& job);
void DrawShippingLabelPages(LPdfPaintDevice* device, const LShippingLabelJob& job);
void DrawCustomerShippingLabelOnCanvas(LCanvasPageDevice* device, const LShippingLabelJob& job);
void DrawCustomerShippingLabelPages(LPdfPaintDevice* device, const LShippingLabelJob& job);

// The FROM block (the company's name and address) and the TO block ("TO:  " with the addressee's
// contact, the name and the address) at the top of the label, each in 10 points, or in 8 (FROM)
// and 9 (TO) points when 10 would need more than 0.875 inch.
void DrawShippingLabelFromBlock(LLayoutPage page, LProfile& profile);
void DrawShippingLabelToBlock(LLayoutPage page, LProfile& profile, const char* name, const char* address);

// Write the label as a one-page PDF file at path on the job's page type, made beside path and
// renamed over it: true when a whole PDF was written; otherwise path keeps what it held.
[[nodiscard]] bool WriteShippingLabelPdfFile(const LShippingLabelJob& job, const char* path);
[[nodiscard]] bool WriteCustomerShippingLabelPdfFile(const LShippingLabelJob& job, const char* path);

using LShippingLabelPagePainter = LComposerPageSource<LShippingLabelJob, DrawShippingLabelOnCanvas>;
using LCustomerShippingLabelPagePainter = LComposerPageSource<LShippingLabelJob, DrawCustomerShippingLabelOnCanvas>;
