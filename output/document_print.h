#pragma once
// Printing every document kind through the print panel, on the paper and orientation of the
// job's page type (GetDocumentPageType). The pages are drawn by the kind's page painter from the
// composer table (output/document_kinds.h).
//
// Main thread only: the print panel is modal and the job is waited for on the calling thread.

#include "output/document_job.h"
#include "output/document_kinds.h"

class LProfile;
class LWindow;
struct LPrintSettings;

// The print settings a document's page type asks for: landscape for page types 12 to 14; paper 18
// for 1 and 13, 19 for 2 and 14, 6 for 24, 7 for 25, 8 (A7) for the envelope type 15, whose
// printable size is then that paper's; A4 (5) for every other type. The rest as a print run
// starts them.
void LDocumentPrintSettings(int pageType, LPrintSettings* settings);

// Prints the document of a kind: true when the print panel printed it (the destination accepted
// and completed the job), false when it was cancelled or failed. After a print, PaperSize of
// Misc "Options" is stored as GetPaperSize reads it (an unknown value becomes 0); landscape and
// envelope prints leave it as it was.
[[nodiscard]] bool PrintDocument(LDocumentOutputKind kind, LProfile& profile, LWindow* owner, const LDocumentJob& job);

[[nodiscard]] bool PrintSupplierStatement(LProfile& profile, LWindow* owner, const LSupplierStatementJob& job);
// A customer statement on the business's page type, through the print panel.
[[nodiscard]] bool PrintCustomerStatement(LProfile& profile, LWindow* owner, const LStatementJob& job);
// A customer's envelope, one page on the business's paper (PaperSize of Misc "Options"), through
// the print panel; PaperSize is then stored as for a document. True when printed.
[[nodiscard]] bool PrintCustomerEnvelope(LProfile& profile, LWindow* owner, const LEnvelopeJob& job);
// An invoice's records log on the job's page type, through the print panel (a landscape page type
// turns the paper); PaperSize of Misc "Options" is then stored as for a document. True when printed.
[[nodiscard]] bool PrintInvoiceRecordsLog(LProfile& profile, LWindow* owner, const LDocumentJob& job);
