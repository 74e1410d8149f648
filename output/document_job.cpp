// The page type of a document job.

#include "output/document_job.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "reports/report_table.h"

namespace {

// PaperSize of the business's Misc "Options" as GetPaperSize reads it (0 without a business).
int BusinessPaperSize(LProfile* profile) {
  LDataRecord options;
  // Without a business or its data store the record stays empty, and GetPaperSize then gives 0.
  if (profile && profile->m_dataStore) LReadMiscRecord(*profile->m_dataStore, kMiscOptions, options);
  return GetPaperSize(options);
}

// Takes what GetPaperSize returns, so the default branch is where 24 and 25 go.
int PaperIndexOfPaperSize(int paperSize) {
  switch (paperSize) {
    case 0: return 5;
    case 1: return 18;
    case 2: return 19;
    default: return 28;
  }
}

// The test covers both conditions before the choice: landscape turns 0, 1 and 2 into 12, 13 and
// 14, while 24 and 25 stay as they are.
int TurnedWhenLandscape(int code, bool landscape) { return code < 3 && landscape ? code + 12 : code; }

int DocumentPageType(LProfile* profile, bool envelope, bool landscape) {
  // The envelope flag wins over landscape, and the stored paper size is then not read at all.
  return envelope ? 15 : TurnedWhenLandscape(BusinessPaperSize(profile), landscape);
}

}  // namespace

int GetDocumentPageType(const LDocumentJob& job) { return DocumentPageType(job.business, job.envelope, job.landscape); }

int GetDocumentPageType(const LStatementJob& job) {
  return DocumentPageType(job.business, job.envelope, job.landscape);
}

int GetDocumentPageType(const LSupplierStatementJob& job) {
  return DocumentPageType(job.business, job.envelope, job.landscape);
}

int GetReportPageType(const LReportPrintJob& job) {
  // A job without a report counts as upright.
  return TurnedWhenLandscape(BusinessPaperSize(job.business), job.report && job.report->Landscape);
}

int GetReportPaperIndex(const LReportPrintJob& job) { return PaperIndexOfPaperSize(BusinessPaperSize(job.business)); }

int GetWebDocumentPaperIndex(const LDocumentJob& job) {
  return job.envelope ? 8 : PaperIndexOfPaperSize(BusinessPaperSize(job.business));
}
