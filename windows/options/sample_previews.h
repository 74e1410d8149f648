#pragma once
// The previews of the options sheet: every document kind shown from a sample document (built in
// memory, options/sample_documents.h) in its print preview window, with the business's settings as
// the sheet's pages have just saved them.
//
// How a page's preview button works: LAskForSamplePreview asks "Confirm Save" (unless switched
// off), lets the page save itself when it asks to, and posts the kind's preview command to the
// sheet; the sheet saves every page that was built (LOptionsSheet::SaveOpenPages) and, when all
// agreed, shows the preview (LRunSheetPreview). The cheque page shows its sample itself
// (ShowSamplePreview with LSampleKind::kCheck), without the sheet.
//
// Main thread only.

#include "options/sample_documents.h"

class LOptionsPage;
class LOptionsSheet;
class LProfile;
class LWindow;

// The sheet's preview commands.
enum : int {
  kLCmdSamplePreviewInvoice = 2000,
  kLCmdSamplePreviewCreditNote = 2011,
  kLCmdSamplePreviewPackingSlip = 2012,
  kLCmdSamplePreviewSalesOrder = 2013,
  kLCmdSamplePreviewQuote = 2014,
  kLCmdSamplePreviewReceipt = 2015,
  kLCmdSamplePreviewStatement = 2016,
  kLCmdSamplePreviewPurchaseOrder = 2017,
};

// The command of a kind (0 for the cheque, which the sheet does not preview), and the kind of a
// command (false when it is none of the sheet's previews).
int LSamplePreviewCommand(LSampleKind kind);
bool LSamplePreviewKindOf(int command, LSampleKind* kind);

// "In order to preview, the settings must be saved first." with its check box "Do not show this
// message again.": true on Continue (storing whether to ask again), false on Cancel (storing
// nothing). True without asking when the business switched the question off.
bool ConfirmSaveBeforePreview(LProfile& profile, LWindow* owner);

// What a document page's preview button calls: the question; on Continue the page's own OnOK when
// saveOwnPage (its answer not looked at: the sheet asks again), then the kind's command posted to
// the sheet. The cheque kind shows its preview at once instead, over the page.
void LAskForSamplePreview(LOptionsPage& page, LSampleKind kind, bool saveOwnPage);

// The sheet's side of a preview command: every built page saved; when one refuses, that page is
// shown and nothing else happens. Otherwise the kind's preview over the sheet, then the Business
// page's logo field read again for the kinds whose preview window can set the logo. True when the
// preview ran.
bool LRunSheetPreview(LOptionsSheet& sheet, LSampleKind kind);

// The preview of a sample of kind for the business, modal over owner; the sample is gone when it
// returns. False when no sample could be built (nothing shown).
bool ShowSamplePreview(LProfile& profile, LWindow* owner, LSampleKind kind);
// The same sample's pages, as its preview draws them, written as a PDF file at path (through the
// kind's own PDF writer); true only when a whole PDF was written.
bool WriteSamplePreviewPdf(LProfile& profile, LSampleKind kind, const char* path);
