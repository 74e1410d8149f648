#pragma once
// Document output sets: each kind of printed document (invoice, credit note, sales order, packing
// slip, receipt, purchase order, quote, shipping label, customer shipping label, supplier
// statement) sent to one destination: the print panel, a PDF file chosen in the save panel, or a
// PDF file in a given folder under the document's safe name. Nothing here draws: the page
// composers reach these operations through a table that the page layout registers at start-up
// (LRegisterDocumentComposers), so that this layer never depends on the layouts.
//
// A PDF operation answers true only when a whole PDF of at least one page was written and renamed
// into place; otherwise the target keeps what it held and nothing is left beside it.
//
// Thread rule: the save panel, the print panel and the message boxes make these main-thread
// operations; the PDF writers alone (the table's entries) may run on any thread.

#include "output/document_job.h"
#include "foundation/text/string.h"

class LCanvasPageDevice;
class LWindow;

enum class LDocumentOutputKind : int {
  kInvoice,
  kCreditNote,
  kSalesOrder,
  kPackingSlip,
  kReceipt,
  kPurchaseOrder,
  kQuote,
  kShippingLabel,
  kCustomerShippingLabel,
  kCount,  // the supplier statement has its own job and its own entries below
};
inline constexpr int kDocumentOutputKindCount = static_cast<int>(LDocumentOutputKind::kCount);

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

// Save As PDF of any kind: asks for the file in the save panel ("Save As PDF", starting in
// initialFolder, which afterwards holds the chosen file's folder) proposing the safe name of
// "%s %s" of name and the number; refuses a file another program holds locked with the "Save to
// PDF" box; then writes the PDF. True only when the PDF was written.
[[nodiscard]] bool SaveDocumentAsPdf(LDocumentOutputKind kind, LWindow* owner, const LDocumentJob& job, const char* name,
                                     LShortString& initialFolder);
// PDF to a folder of any kind, under the safe name of "%s %s" of name and the number. An existing
// file is replaced, except that a packing slip first asks whether to overwrite it. True only when
// the PDF was written.
[[nodiscard]] bool SaveDocumentPdfToFolder(LDocumentOutputKind kind, LWindow* owner, const LDocumentJob& job,
                                           const char* name, const char* folder);

// The same operations under each kind's name.
[[nodiscard]] bool SaveInvoiceAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SaveInvoicePdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name, const char* folder);
[[nodiscard]] bool SaveCreditNoteAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SaveCreditNotePdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                             const char* folder);
[[nodiscard]] bool SaveSalesOrderAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SaveSalesOrderPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                             const char* folder);
[[nodiscard]] bool SavePackingSlipAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SavePackingSlipPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                              const char* folder);
[[nodiscard]] bool SaveReceiptAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SaveReceiptPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name, const char* folder);
[[nodiscard]] bool SavePurchaseOrderAsPdf(LWindow* owner, const LDocumentJob& job, const char* name,
                                          LShortString& folder);
[[nodiscard]] bool SavePurchaseOrderPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                                const char* folder);
[[nodiscard]] bool SaveQuoteAsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder);
[[nodiscard]] bool SaveQuotePdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name, const char* folder);
[[nodiscard]] bool SaveShippingLabelAsPdf(LWindow* owner, const LDocumentJob& job, const char* name,
                                          LShortString& folder);
[[nodiscard]] bool SaveShippingLabelPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                                const char* folder);
[[nodiscard]] bool SaveCustomerShippingLabelAsPdf(LWindow* owner, const LDocumentJob& job, const char* name,
                                                  LShortString& folder);
[[nodiscard]] bool SaveCustomerShippingLabelPdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name,
                                                        const char* folder);
[[nodiscard]] bool SaveSupplierStatementAsPdf(LWindow* owner, const LSupplierStatementJob& job, const char* name,
                                              LShortString& folder);
[[nodiscard]] bool SaveSupplierStatementPdfToFolder(LWindow* owner, const LSupplierStatementJob& job,
                                                    const char* name, const char* folder);
// Save As PDF of a customer statement, proposing the given name (made safe; may be empty).
[[nodiscard]] bool SaveStatementAsPdf(LWindow* owner, const LStatementJob& job, const char* proposed,
                                      LShortString& folder);
