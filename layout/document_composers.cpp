// The composer table of the document output sets: each kind's canvas painter and PDF writer.

#include "layout/document_composers.h"

#include "layout/document_pages.h"
#include "layout/invoice_page.h"
#include "layout/receipt_page.h"
#include "layout/shipping_label.h"
#include "layout/supplier_statement_page.h"
#include "output/document_output.h"

namespace {

// The shipping label job of a document job: its instructions come in the job's label text.
LShippingLabelJob LabelJobOf(const LDocumentJob& job) {
  LShippingLabelJob label;
  static_cast<LDocumentJob&>(label) = job;
  label.instructions.AssignText(job.labelInstructions ? job.labelInstructions : "");
  return label;
}

bool DrawShippingLabel(LCanvasPageDevice* device, const LDocumentJob& job) {
  DrawShippingLabelOnCanvas(device, LabelJobOf(job));
  return true;
}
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

LDocumentComposers MakeTable() {
  LDocumentComposers t;
  auto set = [&t](LDocumentKind kind, LDocumentComposers::DrawPage draw, LDocumentComposers::WritePdf write) {
    t.drawPage[static_cast<int>(kind)] = draw;
    t.writePdf[static_cast<int>(kind)] = write;
  };
  set(LDocumentKind::kInvoice, DrawInvoicePage, WriteInvoicePdfFile);
  set(LDocumentKind::kCreditNote, DrawCreditNotePage, WriteCreditNotePdfFile);
  set(LDocumentKind::kSalesOrder, DrawSalesOrderPage, WriteSalesOrderPdfFile);
  set(LDocumentKind::kPackingSlip, DrawPackingSlipPage, WritePackingSlipPdfFile);
  set(LDocumentKind::kReceipt, DrawReceiptOnCanvas, WriteReceiptPdfFile);
  set(LDocumentKind::kPurchaseOrder, DrawPurchaseOrderOnCanvas, WritePurchaseOrderPdfFile);
  set(LDocumentKind::kQuote, DrawQuoteOnCanvas, WriteQuotePdfFile);
  set(LDocumentKind::kShippingLabel, DrawShippingLabel, WriteShippingLabel);
  set(LDocumentKind::kCustomerShippingLabel, DrawCustomerShippingLabel, WriteCustomerShippingLabel);
  t.drawSupplierStatementPage = DrawSupplierStatementOnCanvas;
  t.writeSupplierStatementPdf = WriteSupplierStatementPdfFile;
  return t;
}

}  // namespace

void LRegisterDocumentComposers() {
  static const LDocumentComposers table = MakeTable();
  LSetDocumentComposers(&table);
}
