// The recurring runs' output and the invoice record methods' output, through the document sends.
#include "windows/output/document_sending_services.h"

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "business/recurring/recurring_output.h"
#include "foundation/log/program_log.h"
#include "foundation/threads/wait_handler.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "ui/window/message_box.h"
#include "windows/output/document_sending.h"

namespace {

// Adapts the document sends to the two interfaces the lower layers call: the recurring runs'
// output object and the invoice record methods' print and e-mail hooks. LInstallDocumentSending
// registers both, and until it has run neither is connected from here. A recurring call has its
// document kind mapped to an output kind and its job repacked as an LDocumentJob, then goes to the
// print, e-mail or fax send, whose result is returned unchanged.
LDocumentJob DocumentSendingServicesJobOf(const LRecurringDocumentJob& job) {
  LDocumentJob document;
  document.business = job.profile;
  document.number = job.number;
  return document;
}

// Returns 2 without building or sending anything when the job has no profile; otherwise the result
// is that of EmailDocumentAsPdf.
int EmailRecurringDocument(LDocumentOutputKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) {
  if (!job.profile) return 2;
  const LDocumentJob document = DocumentSendingServicesJobOf(job);
  LShortString subject;
  LLongString body;
  BuildDocumentKindEmailMessage(kind, *job.profile, job.number.c_str(), "", subject, body);
  // The e-mail job holds only pointers: into subject, body, the caller's job and the local
  // document. All of them must stay alive and unmodified until the send returns.
  LDocumentEmailJob email;
  email.to = job.recipient.c_str();
  email.subject = subject.c_str();
  email.body = body.c_str();
  email.fileName = job.attachmentName.c_str();
  email.job = &document;
  email.pageType = GetDocumentPageType(document);
  return EmailDocumentAsPdf(kind, &task, email);
}

int FaxRecurringDocument(LDocumentOutputKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) {
  if (!job.profile) return 2;
  const LDocumentJob document = DocumentSendingServicesJobOf(job);
  LDocumentFaxJob fax;
  fax.number = job.recipient.c_str();
  // Points at the local document, so the fax job must not be kept beyond this call.
  fax.job = &document;
  fax.pageType = GetDocumentPageType(document);
  return FaxDocument(kind, &task, fax);
}

class LDocumentRecurringOutput : public LRecurringOutput {
 public:
  bool Print(LDocumentKind kind, LWaitHandler&, const LRecurringDocumentJob& job) override {
    // The profile test must come first, since the call dereferences it; a job without a profile
    // gives false.
    return job.profile &&
           PrintDocument(LDocumentKindOf(kind).output, *job.profile, nullptr, DocumentSendingServicesJobOf(job));
  }
  int Email(LDocumentKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return EmailRecurringDocument(LDocumentKindOf(kind).output, task, job);
  }
  int Fax(LDocumentKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return FaxRecurringDocument(LDocumentKindOf(kind).output, task, job);
  }
  void ShowTaskMessage(LWaitHandler& task, const char* text, const char* title) override {
    LLogInfo(text);
    LMessageBox box(nullptr, text, title);
    LSetMessageBoxText(box.m_firstButton, "Continue");
    box.Show();
  }
  void ShowCriticalMessage(const char* text, const char* title) override {
    LLogErrorFormat("%s: %s", title, text);
    LMessageBox box(nullptr, text, title);
    box.m_style = kLAlertCritical;
    box.Show();
  }
};

bool PrintHook(LProfile& profile, const char* number) {
  LDocumentJob job;
  job.business = &profile;
  job.number = number;
  return PrintDocument(LDocumentOutputKind::kInvoice, profile, nullptr, job);
}

bool EmailHook(LProfile& profile, const char* number, LShortString& error) {
  LEmailRecipient to;
  return EmailInvoice(profile, number, to, nullptr, error);
}

}  // namespace

void LInstallDocumentSending() {
  // Static because its address is handed over: the object has to outlive this function for later
  // recurring runs to call it.
  static LDocumentRecurringOutput output;
  LSetRecurringOutput(&output);
  LInvoiceOutputHooks hooks;
  hooks.print = PrintHook;
  hooks.email = EmailHook;
  SetInvoiceOutputHooks(hooks);
}
