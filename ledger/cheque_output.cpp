#include "ledger/cheque_output.h"

#include "layout/check_page.h"

bool LCheckPdfOutput::Print(const LProfile&, const char*) { return false; }

bool LCheckPdfOutput::SavePdf(const LProfile& business, const char* checkNumber, const char* path) {
  LCheckJob job;
  // The composer reads the business's records and writes nothing.
  job.business = const_cast<LProfile*>(&business);
  job.number = checkNumber ? checkNumber : "";
  m_last = WriteCheckPdfFile(job, path);
  return m_last == LCheckResult::kDrawn;
}

bool LCheckPdfOutput::Email(const LProfile&, const char*, const char*, const char*, const char*, const char*) {
  return false;
}

bool LCheckPdfOutput::Fax(const LProfile&, const char*, const char*) { return false; }
