#pragma once
// The envelope of a customer: the business's return address with its logo in the top left corner
// and the customer's contact, name and address from the middle of the page. Every position comes
// from the device's page width and units per inch, so the one layout serves any envelope or sheet
// the caller's device has. DrawEnvelopePage draws on a canvas page device, DrawEnvelopePages one
// page on a PDF page device.
//
// Nothing is written but a repaired company logo path; the customer's address is built without
// storing it. Thread rule: runs on the caller's thread with the caller's device.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "layout/page_frame.h"
#include "output/document_job.h"

void DrawEnvelopePage(LCanvasPageDevice* device, const LEnvelopeJob& job);
void DrawEnvelopePages(LPdfPaintDevice* device, const LEnvelopeJob& job);

// The two blocks: the return address at one eighth of an inch from the top left corner (beside a
// logo, or under one more than twice as wide as high), the recipient from half the page width
// and 1.375 inches down, ending half an inch before the right edge.
void DrawEnvelopeReturnAddress(LLayoutPage page, LProfile& profile);
void DrawEnvelopeRecipient(LLayoutPage page, LProfile& profile, const char* customerKey);

// Writes the envelope as a PDF file at path on the paper of the page type; made beside path and
// renamed over it. True only when a whole PDF was written.
[[nodiscard]] bool WriteEnvelopePdfFile(const LEnvelopeJob& job, int pageType, const char* path);

using EnvelopePageSource = LComposerPageSource<LEnvelopeJob, DrawEnvelopePage>;
