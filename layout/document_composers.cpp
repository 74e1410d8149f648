// The composer table of the document output sets: each kind's canvas painter and PDF writer.

#include "layout/document_composers.h"

#include "layout/document_pages.h"
#include "layout/envelope_page.h"
#include "layout/invoice_log_page.h"
#include "layout/invoice_page.h"
#include "layout/receipt_page.h"
#include "layout/shipping_label.h"
#include "layout/statement_page.h"
#include "layout/supplier_statement_page.h"
#include "output/document_kinds.h"

namespace {

// The shipping label job of a document job: its instructions come in the job's label text.
LShippingLabelJob LabelJobOf(const LDocumentJob& job) {
  // The label job is returned by value, so each wrapper below passes a temporary that lasts until
  // its call ends.
  LShippingLabelJob label;
  // The cast selects the base part of label, so the assignment copies the document job's members
  // and leaves those that LShippingLabelJob adds as they were constructed.
  static_cast<LDocumentJob&>(label) = job;
  // A null labelInstructions becomes an empty text, so AssignText is never handed a null pointer.
  label.instructions.AssignText(job.labelInstructions ? job.labelInstructions : "");
  return label;
}

// Fits the label painter to the table's painter signature. The result is a constant true, not a
// report from the painter.
bool DrawShippingLabel(LCanvasPageDevice* device, const LDocumentJob& job) {
  DrawShippingLabelOnCanvas(device, LabelJobOf(job));
  return true;
}
// Unlike the painter above, this passes on the writer's own result.
bool WriteShippingLabel(const LDocumentJob& job, const char* path) {
  return WriteShippingLabelPdfFile(LabelJobOf(job), path);
}
bool DrawCustomerShippingLabel(LCanvasPageDevice* device, const LDocumentJob& job) {
  DrawCustomerShippingLabelOnCanvas(device, LabelJobOf(job));
  return true;
}
bool WriteCustomerShippingLabel(const LDocumentJob& job, const char* path) {
  return WriteCustomerShippingLabelPdfFile(LabelJobOf(job), path);
}

// The PDF writer of a kind that WriteDocumentPdfFile draws, as the table holds it.
template <LDocumentOutputKind kKind>
bool WriteComposedPdf(const LDocumentJob& job, const char* path) {
  // The kind is a template argument, so each instantiation is a plain function with the table's
  // signature and needs no captured state.
  return WriteDocumentPdfFile(kKind, job, path);
}

LDocumentComposers MakeTable() {
  LDocumentComposers t;
  // Painter and writer of a kind are stored in one call under the same index, so neither can be
  // entered without the other.
  auto set = [&t](LDocumentOutputKind kind, LDocumentComposers::DrawPage draw, LDocumentComposers::WritePdf write) {
    // The enum's numeric value is the slot, so both arrays must be longer than the highest kind
    // registered here.
    t.drawPage[static_cast<int>(kind)] = draw;
    t.writePdf[static_cast<int>(kind)] = write;
  };
  set(LDocumentOutputKind::kInvoice, DrawInvoicePage, WriteComposedPdf<LDocumentOutputKind::kInvoice>);
  set(LDocumentOutputKind::kCreditNote, DrawCreditNotePage, WriteComposedPdf<LDocumentOutputKind::kCreditNote>);
  set(LDocumentOutputKind::kSalesOrder, DrawSalesOrderPage, WriteComposedPdf<LDocumentOutputKind::kSalesOrder>);
  set(LDocumentOutputKind::kPackingSlip, DrawPackingSlipPage, WriteComposedPdf<LDocumentOutputKind::kPackingSlip>);
  set(LDocumentOutputKind::kReceipt, DrawReceiptPage, WriteComposedPdf<LDocumentOutputKind::kReceipt>);
  set(LDocumentOutputKind::kPurchaseOrder, DrawPurchaseOrderPage, WriteComposedPdf<LDocumentOutputKind::kPurchaseOrder>);
  set(LDocumentOutputKind::kQuote, DrawQuotePage, WriteComposedPdf<LDocumentOutputKind::kQuote>);
  set(LDocumentOutputKind::kShippingLabel, DrawShippingLabel, WriteShippingLabel);
  set(LDocumentOutputKind::kCustomerShippingLabel, DrawCustomerShippingLabel, WriteCustomerShippingLabel);
  // The entries from here on are single members, not slots indexed by kind, so set cannot fill
  // them.
  t.drawInvoiceSample = DrawInvoiceSamplePage;
  t.drawSupplierStatementPage = DrawSupplierStatementOnCanvas;
  t.writeSupplierStatementPdf = WriteSupplierStatementPdfFile;
  t.drawStatementPage = DrawStatementPage;
  t.drawInvoiceLogPage = DrawInvoiceLogPage;
  t.writeStatementPdf = WriteStatementPdfFile;
  t.writeEnvelopePdf = WriteEnvelopePdfFile;
  t.drawEnvelopePage = DrawEnvelopePage;
  return t;
}

}  // namespace

void LRegisterDocumentComposers() {
  // LSetDocumentComposers receives a pointer, so the table must outlive this call. The static is
  // built on the first call, and a repeated call installs the same table again.
  static const LDocumentComposers table = MakeTable();
  LSetDocumentComposers(&table);
}
