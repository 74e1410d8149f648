#pragma once
// The preview launchers: each shows the print preview of one document kind over its caller's job
// (LDocumentPreviewWindow, windows/preview/document_preview.h), modally over the owner window, and
// answers whether the document was printed from it. Every preview keeps its placement under
// "PrintPreview".
//
// The common arguments: owner (may be null), the job (alive while the preview runs), withoutPrint
// (no Print item, Ctrl+P does nothing: the Options sheet's samples), the kind name (null: none),
// and optionsDisabled and editDisabled for the Invoice Layout and Edit items.
//
// The nine document kinds draw through the composer table (windows/output/document_output.h), which the
// program installs at start-up.
//
// Main thread only.

#include "layout/check_page.h"
#include "layout/report_pages.h"
#include "output/document_job.h"
#include "windows/output/document_output.h"

class LProfile;
class LWindow;

// Any of the nine document kinds of the composer table; the kind name as given.
bool ShowDocumentPrintPreview(LDocumentOutputKind output, LWindow* owner, const LDocumentJob& job, bool withoutPrint,
                              const char* kind, bool optionsDisabled, bool editDisabled);

bool ShowCreditNotePrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                                bool optionsDisabled, bool editDisabled);
bool ShowInvoicePrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                             bool optionsDisabled, bool editDisabled);
bool ShowSalesOrderPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                                bool optionsDisabled, bool editDisabled);
bool ShowPackingSlipPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                                 bool optionsDisabled, bool editDisabled);
// kind: "Refund" for a payment whose IsRefund is set, else "Payment".
bool ShowReceiptPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                             bool optionsDisabled, bool editDisabled);
bool ShowPurchaseOrderPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                                   bool optionsDisabled, bool editDisabled);
bool ShowQuotePrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                           bool optionsDisabled, bool editDisabled);
// job.labelInstructions: what the label prints as its instructions.
bool ShowShippingLabelPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind,
                                   bool optionsDisabled, bool editDisabled);
bool ShowCustomerShippingLabelPrintPreview(LWindow* owner, const LDocumentJob& job, bool withoutPrint,
                                           const char* kind, bool optionsDisabled, bool editDisabled);

bool ShowCustomerStatementPrintPreview(LWindow* owner, const LStatementJob& job, bool withoutPrint, const char* kind,
                                       bool optionsDisabled, bool editDisabled);
bool ShowSupplierStatementPrintPreview(LWindow* owner, const LSupplierStatementJob& job, bool withoutPrint,
                                       const char* kind, bool optionsDisabled, bool editDisabled);
bool ShowReportPrintPreview(LWindow* owner, const LReportPrintJob& job, bool withoutPrint, const char* kind,
                            bool optionsDisabled, bool editDisabled);
bool ShowCustomReportPrintPreview(LWindow* owner, const LCustomReportJob& job, bool withoutPrint, const char* kind,
                                  bool optionsDisabled, bool editDisabled);

// The envelope of the one customer selected in the customer list (control 101 of customerList):
// nothing is shown unless exactly one row is selected and its text is not empty. Kind "Customer
// Envelope", on the business's paper size.
void ShowCustomerEnvelopePrintPreview(LWindow* customerList, LProfile& profile);
// The cheque of the number ("NULL" for the Options sheet's sample), kind "Check", on the
// business's paper size.
bool ShowCheckPrintPreview(LProfile& profile, const char* checkNumber, LWindow* owner, bool withoutPrint);
