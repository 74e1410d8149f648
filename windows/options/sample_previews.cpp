// The options sheet's previews of sample documents: the question before a preview, the page's
// request, the sheet's save and the preview windows of each kind.
#include "windows/options/sample_previews.h"

#include "business/context/profile.h"
#include "layout/check_page.h"
#include "output/document_job.h"
#include "output/document_kinds.h"
#include "ui/window/message_box.h"
#include "windows/options/options_sheet.h"
#include "windows/preview/preview_launchers.h"

namespace {

// Takes a sample preview from a page's button to a preview window, or writes the same sample as a
// PDF, driven by one table with a row for each kind that has a command. A page's request asks
// first, then travels to the sheet as a command number, which LSamplePreviewKindOf can turn back
// into a kind. The cheque has no row, so the functions that show or write a sample deal with it
// before they look one up. Jobs carry only the sample's number, so the sample object has to live
// until the window closes or the writer returns.
struct LSamplePreviewRow {
  LSampleKind kind;
  int command;
  bool logoRead;  // the preview window can set the logo: the Business page reads it again
  LDocumentOutputKind output;  // the kinds of the composer table
  const char* title;
  bool optionsDisabled;  // the preview's command that opens the sheet at Page Styles
};

// A kind without a row gets command 0 and, unless it is the cheque, no preview. The statement's
// kCount is only a filler: its branches leave for the statement's own window and writer before
// output is read.
constexpr LSamplePreviewRow kSamplePreviewRows[] = {
    {LSampleKind::kInvoice, kLCmdSamplePreviewInvoice, true, LDocumentOutputKind::kInvoice, "Invoice", true},
    {LSampleKind::kCreditNote, kLCmdSamplePreviewCreditNote, true, LDocumentOutputKind::kCreditNote, "Credit Note",
     false},
    {LSampleKind::kPackingSlip, kLCmdSamplePreviewPackingSlip, false, LDocumentOutputKind::kPackingSlip,
     "Packing Slip", false},
    {LSampleKind::kSalesOrder, kLCmdSamplePreviewSalesOrder, true, LDocumentOutputKind::kSalesOrder, "Order", true},
    {LSampleKind::kQuote, kLCmdSamplePreviewQuote, true, LDocumentOutputKind::kQuote, "Quote", true},
    // A receipt's kind names the payment ("Payment", not "Refund").
    {LSampleKind::kReceipt, kLCmdSamplePreviewReceipt, false, LDocumentOutputKind::kReceipt, "Payment", false},
    {LSampleKind::kStatement, kLCmdSamplePreviewStatement, false, LDocumentOutputKind::kCount, "Customer Statement",
     false},
    {LSampleKind::kPurchaseOrder, kLCmdSamplePreviewPurchaseOrder, true, LDocumentOutputKind::kPurchaseOrder,
     "Purchase Order", true},
};

// The statement of the sample customer, its lines by date, oldest first.
LStatementJob SampleStatementJob(LProfile& profile, const LSampleDocument& sample) {
  LStatementJob job;
  job.business = &profile;
  job.customer = sample.Number();
  job.sort = true;
  job.ascending = true;
  return job;
}

// Used for every row but the statement, whose job names a customer instead of a document number.
LDocumentJob SampleDocumentJob(LProfile& profile, const LSampleDocument& sample) {
  LDocumentJob job;
  job.business = &profile;
  job.number = sample.Number();
  return job;
}

// Null is a normal answer here, since the cheque has no row; callers test it before use.
const LSamplePreviewRow* SamplePreviewRowOf(LSampleKind kind) {
  for (const LSamplePreviewRow& row : kSamplePreviewRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

int LSamplePreviewCommand(LSampleKind kind) {
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  // No row uses 0, so LAskForSamplePreview can take it to mean that there is nothing to post.
  return row ? row->command : 0;
}

bool LSamplePreviewKindOf(int command, LSampleKind* kind) {
  for (const LSamplePreviewRow& row : kSamplePreviewRows) {
    if (row.command != command) continue;
    // A null kind is allowed, for a caller that only wants to know whether the command is a
    // preview; without a match *kind stays as it was.
    if (kind) *kind = row.kind;
    return true;
  }
  return false;
}

bool ConfirmSaveBeforePreview(LProfile& profile, LWindow* owner) {
  if (!LAsksBeforePreview(profile)) return true;
  // The box means the reverse of the stored setting: a tick makes dontAsk true, false is stored,
  // and the next call returns at the check above.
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
  if (saveOwnPage) (void)page.OnOK();
  // The cheque has to branch off here: its command is 0, so the post below would do nothing. The
  // sheet takes no part, so its other pages are not saved on this path.
  if (kind == LSampleKind::kCheck) {
    (void)ShowSamplePreview(page.Business(), &page, kind);
    return;
  }
  if (const int command = LSamplePreviewCommand(kind)) page.PostCommand(command);
}

bool LRunSheetPreview(LOptionsSheet& sheet, LSampleKind kind) {
  if (!sheet.SaveOpenPages()) return false;
  (void)ShowSamplePreview(sheet.Business(), &sheet, kind);
  // The preview is modal, so a logo set in its window is already stored by now; reading the field
  // any earlier would miss it.
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  if (row && row->logoRead) {
    // The cast gives null for a missing page or one of another type, and a page not yet created
    // has no field to refresh.
    auto* business = dynamic_cast<LTablePage*>(sheet.PageOfIndex(kOptionsBusiness));
    if (business && business->IsCreated()) business->RefreshField("logo");
  }
  return true;
}

bool WriteSamplePreviewPdf(LProfile& profile, LSampleKind kind, const char* path) {
  LSampleDocument sample(profile, kind);
  if (!sample.IsReady()) return false;
  if (kind == LSampleKind::kCheck) {
    LCheckJob job;
    job.business = &profile;
    job.number = sample.Number();
    // Any result other than kDrawn counts as failure.
    return WriteCheckPdfFile(job, path) == LCheckResult::kDrawn;
  }
  const LDocumentComposers* composers = LGetDocumentComposers();
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  if (!composers || !row) return false;
  // This must stay ahead of the table access below, because the statement's kCount is not the
  // index of a document writer.
  if (kind == LSampleKind::kStatement)
    return composers->writeStatementPdf && composers->writeStatementPdf(SampleStatementJob(profile, sample), path);
  // The kind's enum value is the slot in writePdf; an empty slot gives false instead of a call
  // through a null pointer.
  const auto write = composers->writePdf[static_cast<int>(row->output)];
  return write && write(SampleDocumentJob(profile, sample), path);
}

bool ShowSamplePreview(LProfile& profile, LWindow* owner, LSampleKind kind) {
  LSampleDocument sample(profile, kind);
  if (!sample.IsReady()) return false;
  // The samples are never printed from here (the preview has no Print): they are for looking at.
  constexpr bool kWithoutPrint = true;
  // Tested before the row lookup, which would find nothing for the cheque and end in false.
  if (kind == LSampleKind::kCheck) {
    (void)ShowCheckPrintPreview(profile, sample.Number(), owner, kWithoutPrint);
    return true;
  }
  const LSamplePreviewRow* row = SamplePreviewRowOf(kind);
  if (!row) return false;
  if (kind == LSampleKind::kStatement) {
    (void)ShowCustomerStatementPrintPreview(owner, SampleStatementJob(profile, sample), kWithoutPrint, row->title,
                                            false, false);
    return true;
  }
  (void)ShowDocumentPrintPreview(row->output, owner, SampleDocumentJob(profile, sample), kWithoutPrint, row->title,
                                 row->optionsDisabled, false);
  return true;
}
