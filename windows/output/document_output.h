#pragma once
// Document output sets: each kind of printed document (invoice, credit note, sales order, packing
// slip, receipt, purchase order, quote, shipping label, customer shipping label, supplier
// statement) sent to one destination: the print panel, a PDF file chosen in the save panel, or a
// PDF file in a given folder under the document's safe name. Nothing here draws: the page
// composers reach these operations through the table of output/document_kinds.h.
//
// A PDF operation answers true only when a whole PDF of at least one page was written and renamed
// into place; otherwise the target keeps what it held and nothing is left beside it.
//
// Thread rule: the save panel, the print panel and the message boxes make these main-thread
// operations; the PDF writers alone (the table's entries) may run on any thread.

#include "foundation/text/string.h"
#include "output/document_job.h"
#include "output/document_kinds.h"

class LWindow;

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
