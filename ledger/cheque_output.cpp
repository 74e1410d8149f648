#include "ledger/cheque_output.h"

#include "business/ledger/cheque_records.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "graphics/print.h"
#include "layout/check_page.h"
#include "output/document_job.h"
#include "ui/window/print_preview.h"

bool LCheckPdfOutput::Print(const LProfile& business, const char* checkNumber) {
  if (!business.IsOpen()) {
    m_last = LCheckResult::kNoBusiness;
    return false;
  }
  // An unknown number would print a blank cheque: refuse it before the panel is shown.
  LDataRecord cheque;
  if (!FindCheckByNumber(business, checkNumber, cheque)) {
    m_last = LCheckResult::kNotFound;
    return false;
  }
  LCheckJob job;
  job.business = const_cast<LProfile*>(&business);
  job.number = checkNumber;
  LDocumentJob pageJob;
  pageJob.business = job.business;
  LPrintSettings settings;
  LPreviewPrintPaper(GetDocumentPageType(pageJob), &settings.m_paperIndex, &settings.m_orientation);
  LCheckPagePainter source(job);
  const bool printed = LPrintDocumentPages(nullptr, &settings, &source);
  m_last = printed ? LCheckResult::kDrawn : LCheckResult::kNotWritten;
  return printed;
}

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
