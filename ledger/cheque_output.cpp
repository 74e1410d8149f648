/*
 * Carries out the print, PDF, e-mail and fax outputs of a cheque by packing its number and
 * business into an LCheckJob and handing that to the page painter or the PDF writer. E-mail and
 * fax go through a send task: a small record travels as an untyped pointer to a callback, which
 * passes the job on to the function that writes the PDF. Each output method leaves its detailed
 * result in m_last, while its bool says just whether it succeeded.
 */
#include "ledger/cheque_output.h"

#include "business/ledger/cheque_records.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "graphics/print.h"
#include "layout/check_page.h"
#include "foundation/threads/wait_handler.h"
#include "output/document_job.h"
#include "foundation/text/format.h"
#include "output/document_send.h"

bool LCheckPdfOutput::Print(const LProfile& profile, const char* checkNumber) {
  if (!profile.IsOpen()) {
    m_last = LCheckResult::kNoBusiness;
    return false;
  }
  // An unknown number would print a blank cheque: refuse it before the panel is shown.
  LDataRecord cheque;
  if (!FindCheckByNumber(profile, checkNumber, cheque)) {
    m_last = LCheckResult::kNotFound;
    return false;
  }
  LCheckJob job;
  // The job holds a non-const pointer, so the const of the interface is cast away here.
  job.business = const_cast<LProfile*>(&profile);
  job.number = checkNumber;
  LDocumentJob pageJob;
  pageJob.business = job.business;
  LPrintSettings settings;
  // Paper and orientation are taken from the document's page type before the settings reach the
  // print call.
  LPrintPaperOfPageType(GetDocumentPageType(pageJob), &settings.m_paperIndex, &settings.m_orientation);
  LCheckPagePainter source(job);
  const bool printed = LPrintDocumentPages(nullptr, &settings, &source);
  // A single false comes back from printing, so the causes behind it are all recorded as
  // kNotWritten.
  m_last = printed ? LCheckResult::kDrawn : LCheckResult::kNotWritten;
  return printed;
}

bool LCheckPdfOutput::SavePdf(const LProfile& profile, const char* checkNumber, const char* path) {
  LCheckJob job;
  // The composer reads the business's records and writes nothing.
  job.business = const_cast<LProfile*>(&profile);
  job.number = checkNumber ? checkNumber : "";
  // Unlike Print, no look-up comes first: the writer's own result is kept unchanged in m_last, and
  // kDrawn alone counts as success.
  m_last = WriteCheckPdfFile(job, path);
  return m_last == LCheckResult::kDrawn;
}

namespace {

// The cheque's PDF for a send: its page drawn at the job's number, found or not.
bool WriteCheckForSend(const void* job, const char* path, int) {
  return WriteCheckPdfFile(*static_cast<const LCheckJob*>(job), path) == LCheckResult::kDrawn;
}

struct LCheckEmail {
  LDocumentEmailRequest request;
  const LCheckJob* job = nullptr;
};
// Holds plain pointers to the number and the job, so the caller's data must outlive the use of
// this record.
struct LCheckFax {
  const char* number = "";
  const LCheckJob* job = nullptr;
  int pageType = 0;
};

// The cast relies on RunCheckEmailTask pairing this callback with an LCheckEmail; a different
// record type would compile just as well.
int CheckEmailOf(LWaitHandler* wait, void* record) {
  const auto* email = static_cast<const LCheckEmail*>(record);
  return LEmailDocumentPdf(wait, email->request, WriteCheckForSend, email->job);
}
int CheckFaxOf(LWaitHandler* wait, void* record) {
  const auto* fax = static_cast<const LCheckFax*>(record);
  return LFaxDocumentPdf(wait, fax->number, fax->pageType, WriteCheckForSend, fax->job);
}

bool FindCheck(const LProfile& profile, const char* checkNumber, LCheckResult* last) {
  LDataRecord cheque;
  // IsOpen is tested first, so no look-up runs on a closed business. *last is written on failure
  // alone; the caller sets it after a success.
  if (profile.IsOpen() && FindCheckByNumber(profile, checkNumber, cheque)) return true;
  *last = profile.IsOpen() ? LCheckResult::kNotFound : LCheckResult::kNoBusiness;
  return false;
}

}  // namespace

bool LCheckPdfOutput::Email(const LProfile& profile, const char* checkNumber, const char* address,
                            const char* subject, const char* body, const char* attachmentName) {
  // RunCheckEmailTask repeats this look-up but answers a bare 2. Checking here first lets m_last
  // tell a missing cheque from a closed business.
  if (!FindCheck(profile, checkNumber, &m_last)) return false;
  LCheckJob job;
  job.business = const_cast<LProfile*>(&profile);
  job.number = checkNumber;
  const int result = RunCheckEmailTask(nullptr, job, address, subject, body, attachmentName);
  m_last = result == 0 ? LCheckResult::kDrawn : LCheckResult::kNotWritten;
  return result == 0;
}

bool LCheckPdfOutput::Fax(const LProfile& profile, const char* checkNumber, const char* faxNumber) {
  if (!FindCheck(profile, checkNumber, &m_last)) return false;
  LCheckJob job;
  job.business = const_cast<LProfile*>(&profile);
  job.number = checkNumber;
  const bool sent = RunCheckFaxTask(nullptr, job, faxNumber);
  m_last = sent ? LCheckResult::kDrawn : LCheckResult::kNotWritten;
  return sent;
}

int RunCheckEmailTask(void* ownerView, const LCheckJob& job, const char* recipients, const char* subject,
                      const char* body, const char* base, LShortString* reason) {
  if (reason) reason->Clear();
  LCheckResult last{};
  // A null business is caught before it is dereferenced. The local last is dropped, so both
  // failures share the one message and the result 2.
  if (!job.business || !FindCheck(*job.business, job.number.c_str(), &last)) {
    if (reason) LFormatShortText(*reason, "Email could not be sent: there is no check %s.", job.number.c_str());
    return 2;
  }
  LCheckEmail email;
  email.request.to = recipients ? recipients : "";
  email.request.subject = subject ? subject : "";
  email.request.body = body ? body : "";
  email.request.fileName = base ? base : "";
  email.request.pageType = LPlainPaperPageType(*job.business);
  // The record lives in this stack frame and points to the caller's job, so both must last until
  // the callback has finished with them.
  email.job = &job;
  return LRunSendTask(ownerView, "Sending", CheckEmailOf, &email, reason);
}

bool RunCheckFaxTask(void* ownerView, const LCheckJob& job, const char* number, LShortString* reason) {
  if (reason) reason->Clear();
  LCheckResult last{};
  if (!job.business || !FindCheck(*job.business, job.number.c_str(), &last)) {
    if (reason) LFormatShortText(*reason, "Fax could not be sent: there is no check %s.", job.number.c_str());
    return false;
  }
  LCheckFax fax;
  fax.number = number ? number : "";
  fax.job = &job;
  fax.pageType = LPlainPaperPageType(*job.business);
  // The task's number is reduced to a bool: 0 means sent, and details of a failure can reach the
  // caller through reason.
  return LRunSendTask(ownerView, "Faxing", CheckFaxOf, &fax, reason) == 0;
}
