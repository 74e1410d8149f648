// Document output sets: Save As PDF and PDF to a folder, then each kind's operations under its own
// name.

#include "windows/output/document_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/text/unicode.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

using PdfWriter = std::function<bool(const char* path)>;

// A null owner gives a null view instead of a crash, so the panel, box and question below are then
// called with no view.
LCocoaView* DocumentOutputViewOf(LWindow* owner) { return owner ? owner->m_view : nullptr; }

// Asks the save panel for the target, refuses a locked file, writes the PDF.
bool SaveAs(LWindow* owner, const char* name, const char* number, LShortString& initialFolder, const PdfWriter& write) {
  LShortString proposed;
  // One space always joins the two parts, even when one is empty: "Invoice" and "1042" give
  // "Invoice 1042", while a customer statement's empty number leaves a trailing space in the text
  // handed on to be made safe.
  std::string text = std::string(name ? name : "") + " " + (number ? number : "");
  if (!LMakeSafeFileName(text.c_str(), proposed)) return false;
  // Both buffers go in and out of the panel: path enters as the proposed name and comes back as
  // the file to write, folder enters as the starting folder.
  char path[LShortString::kSize] = {};
  char folder[LShortString::kSize] = {};
  LCopyUtf8Truncated(path, proposed.c_str(), sizeof path);
  LCopyUtf8Truncated(folder, initialFolder.c_str(), sizeof folder);
  // The filter is a label and a pattern, each ended by a NUL, with an empty string closing the
  // list, so string functions that stop at the first NUL would see only the label.
  static constexpr char kFilter[] = "PDF File\0*.pdf\0\0";
  if (!LAskSaveFilePath(DocumentOutputViewOf(owner), path, "Save As PDF", folder, kFilter, "pdf")) return false;
  // Stored before the lock check, so the folder is remembered even when the file is then refused
  // or the write fails. A cancelled panel has already returned, and an empty folder keeps the
  // former value.
  if (*folder) initialFolder = folder;
  // The target is known only after the panel, and the check must come before write, which would
  // replace the file.
  if (LIsFileLocked(path)) {
    LMessageBox box(DocumentOutputViewOf(owner), "The document is in use by another application and cannot be accessed",
                    "Save to PDF");
    box.m_style = kLAlertInformational;
    box.Show();
    return false;
  }
  return write(path);
}

bool ToFolder(LWindow* owner, const char* name, const char* number, const char* folder, bool askBeforeReplacing,
              const PdfWriter& write) {
  LShortString path;
  if (!LMakeDocumentPdfPath(path, folder, name, number)) return false;
  // Answering "Cancel" returns before write runs, so the existing file stays untouched; the caller
  // gets the same false as for a failed write.
  if (askBeforeReplacing && LFileExists(path)) {
    char question[400];
    snprintf(question, sizeof question, "File \"%s\" already exists. Do you want to overwrite it?", path.c_str());
    if (!QueryWithTwoButtons(DocumentOutputViewOf(owner), question, "File Already Exists", "Overwrite", "Cancel")) return false;
  }
  return write(path);
}

// The writer holds job by reference, so it must not outlive the caller's job; the callers here use
// it up within the same call.
PdfWriter WriterOf(LDocumentOutputKind kind, const LDocumentJob& job) {
  return [kind, &job](const char* path) {
    // The table is fetched when the writer runs, not when it is made. The enum's value is the
    // index into writePdf, so it is range-checked first, and a kind without an entry answers
    // false.
    const LDocumentComposers* table = LGetDocumentComposers();
    const int k = static_cast<int>(kind);
    if (!table || k < 0 || k >= kDocumentOutputKindCount || !table->writePdf[k]) return false;
    return table->writePdf[k](job, path);
  };
}

// Holds job by reference under the same lifetime rule as WriterOf; a missing table or entry ends
// the chain with false.
PdfWriter SupplierStatementWriter(const LSupplierStatementJob& job) {
  return [&job](const char* path) {
    const LDocumentComposers* table = LGetDocumentComposers();
    return table && table->writeSupplierStatementPdf && table->writeSupplierStatementPdf(job, path);
  };
}

}  // namespace

bool SaveDocumentAsPdf(LDocumentOutputKind kind, LWindow* owner, const LDocumentJob& job, const char* name,
                       LShortString& initialFolder) {
  return SaveAs(owner, name, job.number.c_str(), initialFolder, WriterOf(kind, job));
}

bool SaveDocumentPdfToFolder(LDocumentOutputKind kind, LWindow* owner, const LDocumentJob& job, const char* name,
                             const char* folder) {
  // The comparison is the overwrite policy: with false, ToFolder asks nothing and never uses
  // owner.
  return ToFolder(owner, name, job.number.c_str(), folder, kind == LDocumentOutputKind::kPackingSlip, WriterOf(kind, job));
}

// Word is pasted into two function names and Kind picks the enumerator: (Invoice, kInvoice)
// defines SaveInvoiceAsPdf and SaveInvoicePdfToFolder. The header declares these by hand, so a new
// kind needs its declarations there too.
#define QM_DOCUMENT_PDF_OPERATIONS(Word, Kind)                                                                  \
  bool Save##Word##AsPdf(LWindow* owner, const LDocumentJob& job, const char* name, LShortString& folder) {     \
    return SaveDocumentAsPdf(LDocumentOutputKind::Kind, owner, job, name, folder);                                    \
  }                                                                                                             \
  bool Save##Word##PdfToFolder(LWindow* owner, const LDocumentJob& job, const char* name, const char* folder) { \
    return SaveDocumentPdfToFolder(LDocumentOutputKind::Kind, owner, job, name, folder);                              \
  }

// The two arguments are not checked against each other: a mismatched pair still compiles but
// writes another kind's document.
QM_DOCUMENT_PDF_OPERATIONS(Invoice, kInvoice)
QM_DOCUMENT_PDF_OPERATIONS(CreditNote, kCreditNote)
QM_DOCUMENT_PDF_OPERATIONS(SalesOrder, kSalesOrder)
QM_DOCUMENT_PDF_OPERATIONS(PackingSlip, kPackingSlip)
QM_DOCUMENT_PDF_OPERATIONS(Receipt, kReceipt)
QM_DOCUMENT_PDF_OPERATIONS(PurchaseOrder, kPurchaseOrder)
QM_DOCUMENT_PDF_OPERATIONS(Quote, kQuote)
QM_DOCUMENT_PDF_OPERATIONS(ShippingLabel, kShippingLabel)
QM_DOCUMENT_PDF_OPERATIONS(CustomerShippingLabel, kCustomerShippingLabel)
#undef QM_DOCUMENT_PDF_OPERATIONS

bool SaveStatementAsPdf(LWindow* owner, const LStatementJob& job, const char* proposed, LShortString& folder) {
  return SaveAs(owner, proposed, "", folder, [&job](const char* path) {
    const LDocumentComposers* table = LGetDocumentComposers();
    return table && table->writeStatementPdf && table->writeStatementPdf(job, path);
  });
}

bool SaveSupplierStatementAsPdf(LWindow* owner, const LSupplierStatementJob& job, const char* name,
                                LShortString& folder) {
  // The supplier stands where other documents have their number, so it becomes the second part of
  // the proposed file name.
  return SaveAs(owner, name, job.supplier.c_str(), folder, SupplierStatementWriter(job));
}

bool SaveSupplierStatementPdfToFolder(LWindow* owner, const LSupplierStatementJob& job, const char* name,
                                      const char* folder) {
  return ToFolder(owner, name, job.supplier.c_str(), folder, false, SupplierStatementWriter(job));
}
