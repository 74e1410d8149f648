// The page type of a document job.

#include "output/document_job.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"

int GetDocumentPageType(const LDocumentJob& job) {
  if (job.envelope) return 15;
  LDataRecord options;
  if (job.business && job.business->m_dataStore) LReadMiscRecord(*job.business->m_dataStore, kMiscOptions, options);
  int code = GetPaperSize(options);
  if (code < 3 && job.landscape) code += 12;
  return code;
}
