#pragma once
// What a caller hands to a document composer, and the page type its pages are drawn on.

#include <cstdint>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LReportTable;

struct LDocumentJob {
  LProfile* business = nullptr;  // not owned
  bool envelope = false;         // small-paper (envelope) job
  bool landscape = false;
  LShortString number;           // the document's number (record key)
  const char* templateName = nullptr;  // a template of the shared Templates table, or none
  const char* labelInstructions = nullptr;  // the two shipping labels: what the label prints as its instructions
};
using DocumentJob = LDocumentJob;

// What a caller hands to the statement composer: one customer's statement of a period.
struct LStatementJob {
  LProfile* business = nullptr;  // not owned
  bool envelope = false;
  bool landscape = false;
  LShortString customer;         // the key of the customer's record (its name)
  int32_t periodFlag = 0;        // 0: the period is worked out when drawing; otherwise start..end
  LTime periodStart = 0;
  LTime periodEnd = 0;
  bool sort = true;              // lines by date
  bool ascending = true;         // with sort: oldest first
  LTime now = 0;                 // the moment of drawing for the automatic period; 0: the clock's
};
using StatementJob = LStatementJob;

// What a caller hands to the supplier statement composer: one supplier's statement of a period.
struct LSupplierStatementJob {
  LProfile* business = nullptr;  // not owned
  bool envelope = false;
  bool landscape = false;
  LShortString supplier;   // the key of the supplier's record in Suppliers
  int32_t periodFlag = 0;  // 0: worked out when drawing (the customer statement's rule); otherwise start..end
  LTime periodStart = 0;
  LTime periodEnd = 0;
  bool ascending = false;   // rows oldest or lowest first; clear: descending
  bool sortByDate = false;  // rows by date; clear: by bill number
  LTime now = 0;            // the moment of drawing for the automatic period; 0: the clock's
};

// What a caller hands to the envelope composer: one customer's envelope.
struct LEnvelopeJob {
  LProfile* business = nullptr;  // not owned
  LShortString customer;         // the key of the customer's record
};
using EnvelopeJob = LEnvelopeJob;

// The page type of a job: 15 for an envelope job; else PaperSize of Misc "Options" (1, 2, 24 and
// 25 kept, any other value 0), plus 12 when that is below 3 and the job is landscape.
int GetDocumentPageType(const LDocumentJob& job);
int GetDocumentPageType(const LStatementJob& job);
int GetDocumentPageType(const LSupplierStatementJob& job);

// What report printing, previews, PDF files and the report e-mail and fax jobs are handed: the
// business and the report (its table: rows, titles, summary lines, page flags). Neither is owned.
struct LReportPrintJob {
  LProfile* business = nullptr;
  const LReportTable* report = nullptr;
  bool result = false;
};

// The page type of a report: PaperSize of Misc "Options" (1, 2, 24 and 25 kept, any other value
// 0), plus 12 when that is below 3 and the report is landscape.
int GetReportPageType(const LReportPrintJob& job);
// The paper of a report's 150-dpi PDF for a browser: PaperSize 0 gives 5 (A4), 1 gives 18
// (Letter), 2 gives 19 (Legal), anything else 28, which names no paper (the device takes A4).
int GetReportPaperIndex(const LReportPrintJob& job);
// The same for the PDF of a document generated for a browser (packing slips, labels, receipts and
// the others), except that a small-paper job (its envelope flag) is on A7 (8).
int GetWebDocumentPaperIndex(const LDocumentJob& job);
