// The options sheet's previews of sample documents: the question before a preview, the page's
// request, the sheet's save and the preview windows of each kind.
#include "options/windows/sample_previews.h"

#include "business/context/profile.h"
#include "options/windows/options_sheet.h"
#include "layout/check_page.h"
#include "output/document_job.h"
#include "output/document_kinds.h"
#include "preview/windows/preview_launchers.h"
#include "ui/window/message_box.h"

namespace {

// Turns a request for a sample preview into the window, or the PDF, of that kind of document. A
// page's request passes the save question, then either opens the check preview at once or posts
// the command that the table gives for the kind. LSamplePreviewKindOf maps such a command back to
// its kind, and LRunSheetPreview saves the open pages before it shows the sample.
// ShowSamplePreview and WriteSamplePreviewPdf both build an LSampleDocument and hand its number to
// a job, one for a window and one for a file.
struct LSamplePreviewRow {
  LSampleKind kind;
  int command;
  bool logoRead;  // the preview window can set the logo: the Business page reads it again
};

// kCheck has no row: LAskForSamplePreview shows it directly, so it needs no command, and lookups
// by that kind find nothing.
constexpr LSamplePreviewRow kSamplePreviewRows[] = {
    {LSampleKind::kInvoice, kLCmdSamplePreviewInvoice, true},
    {LSampleKind::kCreditNote, kLCmdSamplePreviewCreditNote, true},
    {LSampleKind::kPackingSlip, kLCmdSamplePreviewPackingSlip, false},
    {LSampleKind::kSalesOrder, kLCmdSamplePreviewSalesOrder, true},
    {LSampleKind::kQuote, kLCmdSamplePreviewQuote, true},
    {LSampleKind::kReceipt, kLCmdSamplePreviewReceipt, false},
    {LSampleKind::kStatement, kLCmdSamplePreviewStatement, false},
    {LSampleKind::kPurchaseOrder, kLCmdSamplePreviewPurchaseOrder, true},
};

// The pointer leads into the constant table, so it stays valid; null means the kind has no row.
const LSamplePreviewRow* SamplePreviewRowOf(LSampleKind kind) {
  for (const LSamplePreviewRow& row : kSamplePreviewRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

// 0 stands for "no command", which LAskForSamplePreview tests before it posts.
int LSamplePreviewCommand(LSampleKind kind) {
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  return row ? row->command : 0;
}

// *kind is written only on a match, and a null kind makes this a plain test of the command.
bool LSamplePreviewKindOf(int command, LSampleKind* kind) {
  for (const LSamplePreviewRow& row : kSamplePreviewRows) {
    if (row.command != command) continue;
    if (kind) *kind = row.kind;
    return true;
  }
  return false;
}

// True means go on, also when the profile no longer asks. Cancel returns before the check box is
// looked at, so ticking it and then cancelling leaves the question switched on.
bool ConfirmSaveBeforePreview(LProfile& profile, LWindow* owner) {
  if (!LAsksBeforePreview(profile)) return true;
  bool dontAsk = false;
  if (!AskWithTwoButtonsAndCheckBox(owner ? owner->m_view : nullptr,
                                    "In order to preview, the settings must be saved first.  Do you want to continue?",
                                    "Confirm Save", "Do not show this message again.", &dontAsk, "Continue", "Cancel"))
    return false;
  (void)LSetAsksBeforePreview(profile, !dontAsk);
  return true;
}

void LAskForSamplePreview(LOptionsPage& page, LSampleKind kind, bool saveOwnPage) {
  if (!ConfirmSaveBeforePreview(page.Business(), &page)) return;
  // The save comes after the question, so Cancel leaves the page's edits unsaved.
  if (saveOwnPage) (void)page.OnOK();
  // The check is shown from here with the page as its owner, without passing through
  // LRunSheetPreview.
  if (kind == LSampleKind::kCheck) {
    (void)ShowSamplePreview(page.Business(), &page, kind);
    return;
  }
  if (const int command = LSamplePreviewCommand(kind)) page.PostCommand(command);
}

// False means only that the open pages were not saved, and then nothing is shown. The result of
// the preview itself is dropped, so a sample that is not ready still gives true.
bool LRunSheetPreview(LOptionsSheet& sheet, LSampleKind kind) {
  if (!sheet.SaveOpenPages()) return false;
  (void)ShowSamplePreview(sheet.Business(), &sheet, kind);
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  if (row && row->logoRead) {
    // The cast gives null when the sheet has no such page or it is of another type, and a page not
    // yet created has no field to refresh.
    auto* business = dynamic_cast<LTablePage*>(sheet.PageOfIndex(kOptionsBusiness));
    if (business && business->IsCreated()) business->RefreshField("logo");
  }
  return true;
}

bool WriteSamplePreviewPdf(LProfile& profile, LSampleKind kind, const char* path) {
  // The sample lives until the function returns, so it outlasts each write below, which runs
  // inside a return expression.
  LSampleDocument sample(profile, kind);
  if (!sample.IsReady()) return false;
  if (kind == LSampleKind::kCheck) {
    LCheckJob job;
    job.business = &profile;
    job.number = sample.Number();
    return WriteCheckPdfFile(job, path) == LCheckResult::kDrawn;
  }
  const LDocumentComposers* composers = LGetDocumentComposers();
  if (!composers) return false;
  // Statements are made for a customer, not for a document: here the sample's number is the
  // customer's.
  if (kind == LSampleKind::kStatement) {
    LStatementJob job;
    job.business = &profile;
    job.customer = sample.Number();
    job.sort = true;
    job.ascending = true;
    return composers->writeStatementPdf && composers->writeStatementPdf(job, path);
  }
  // kInvoice has no case below: it takes the default and keeps this starting value.
  LDocumentOutputKind output = LDocumentOutputKind::kInvoice;
  switch (kind) {
    case LSampleKind::kCreditNote: output = LDocumentOutputKind::kCreditNote; break;
    case LSampleKind::kPackingSlip: output = LDocumentOutputKind::kPackingSlip; break;
    case LSampleKind::kSalesOrder: output = LDocumentOutputKind::kSalesOrder; break;
    case LSampleKind::kQuote: output = LDocumentOutputKind::kQuote; break;
    case LSampleKind::kReceipt: output = LDocumentOutputKind::kReceipt; break;
    case LSampleKind::kPurchaseOrder: output = LDocumentOutputKind::kPurchaseOrder; break;
    default: break;
  }
  LDocumentJob job;
  job.business = &profile;
  job.number = sample.Number();
  // The output kind is the index into the table of writers, so the two must keep the same order.
  // An empty slot gives false.
  const auto write = composers->writePdf[static_cast<int>(output)];
  return write && write(job, path);
}

// False when the sample is not ready or the kind has no window here. True says that the preview
// was called, not how it ended.
bool ShowSamplePreview(LProfile& profile, LWindow* owner, LSampleKind kind) {
  LSampleDocument sample(profile, kind);
  if (!sample.IsReady()) return false;
  // The samples are never printed from here (the preview has no Print): they are for looking at.
  constexpr bool kWithoutPrint = true;
  if (kind == LSampleKind::kCheck) {
    (void)ShowCheckPrintPreview(profile, sample.Number(), owner, kWithoutPrint);
    return true;
  }
  if (kind == LSampleKind::kStatement) {
    LStatementJob job;
    job.business = &profile;
    job.customer = sample.Number();
    job.sort = true;
    job.ascending = true;
    (void)ShowCustomerStatementPrintPreview(owner, job, kWithoutPrint, "Customer Statement", false, false);
    return true;
  }
  LDocumentJob job;
  job.business = &profile;
  job.number = sample.Number();
  switch (kind) {
    case LSampleKind::kInvoice: (void)ShowInvoicePrintPreview(owner, job, kWithoutPrint, "Invoice", true, false); break;
    case LSampleKind::kCreditNote:
      (void)ShowCreditNotePrintPreview(owner, job, kWithoutPrint, "Credit Note", false, false);
      break;
    case LSampleKind::kPackingSlip:
      (void)ShowPackingSlipPrintPreview(owner, job, kWithoutPrint, "Packing Slip", false, false);
      break;
    case LSampleKind::kSalesOrder: (void)ShowSalesOrderPrintPreview(owner, job, kWithoutPrint, "Order", true, false); break;
    case LSampleKind::kQuote: (void)ShowQuotePrintPreview(owner, job, kWithoutPrint, "Quote", true, false); break;
    case LSampleKind::kReceipt: (void)ShowReceiptPrintPreview(owner, job, kWithoutPrint, "Payment", false, false); break;
    case LSampleKind::kPurchaseOrder:
      (void)ShowPurchaseOrderPrintPreview(owner, job, kWithoutPrint, "Purchase Order", true, false);
      break;
    default: return false;
  }
  return true;
}
