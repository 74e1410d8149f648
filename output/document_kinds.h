#pragma once
// The page composers of the printed forms (LDocumentOutputKind, business/records/document_kinds.h),
// which the page layout registers at start-up (LRegisterDocumentComposers), so that the output
// layer never depends on the layouts; and the safe path of a document's PDF in a folder.
//
// Thread safety: the table is installed once before any output runs and read from any thread.

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"
#include "output/document_job.h"

class LCanvasPageDevice;

// What the page layout hands this layer: per kind, the page painter that draws the whole document
// on a canvas page device (print panel, preview) and the writer of its PDF file at a path on the
// job's page type (true only for a whole PDF renamed into place; false with the path untouched,
// also when the document or the business is not there).
struct LDocumentComposers {
  using DrawPage = bool (*)(LCanvasPageDevice* device, const LDocumentJob& job);
  using WritePdf = bool (*)(const LDocumentJob& job, const char* path);
  DrawPage drawPage[kDocumentOutputKindCount] = {};
  WritePdf writePdf[kDocumentOutputKindCount] = {};
  // The invoice drawn on the template gallery's sample page (the job's template name its style).
  DrawPage drawInvoiceSample = nullptr;
  bool (*drawSupplierStatementPage)(LCanvasPageDevice* device, const LSupplierStatementJob& job) = nullptr;
  bool (*writeSupplierStatementPdf)(const LSupplierStatementJob& job, const char* path) = nullptr;
  // The customer statement and the customer envelope, for their e-mails and faxes.
  void (*drawStatementPage)(LCanvasPageDevice* device, const LStatementJob& job) = nullptr;
  // An invoice's records log (its InvLog) as running text.
  void (*drawInvoiceLogPage)(LCanvasPageDevice* device, const LDocumentJob& job) = nullptr;
  bool (*writeStatementPdf)(const LStatementJob& job, const char* path) = nullptr;
  bool (*writeEnvelopePdf)(const LEnvelopeJob& job, int pageType, const char* path) = nullptr;
  // The customer envelope on a canvas page device (the print panel).
  void (*drawEnvelopePage)(LCanvasPageDevice* device, const LEnvelopeJob& job) = nullptr;
};
// Installs the table (not copied: it must outlive every use; null removes it). Called once at
// start-up, before any output operation runs.
void LSetDocumentComposers(const LDocumentComposers* composers);
const LDocumentComposers* LGetDocumentComposers();

// The path of a document's PDF in folder: the safe file name (LMakeSafeFileName) of "%s %s" of
// name and number without blanks at its ends, then ".pdf". The name is shortened at a character
// boundary so that the file name, and the replacement file written beside it, stay within what
// the file system takes (255 bytes) and the path within 259; false (out empty) when the folder
// leaves no room for a name or the safe name is empty.
[[nodiscard]] bool LMakeDocumentPdfPath(LShortString& out, const char* folder, const char* name, const char* number);
