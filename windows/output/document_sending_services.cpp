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

LDocumentJob DocumentSendingServicesJobOf(const LRecurringDocumentJob& job) {
  LDocumentJob document;
  document.business = job.profile;
  document.number = job.number;
  return document;
}

int Email(LDocumentOutputKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) {
  if (!job.profile) return 2;
  const LDocumentJob document = DocumentSendingServicesJobOf(job);
  LShortString subject;
  LLongString body;
  BuildDocumentKindEmailMessage(kind, *job.profile, job.number.c_str(), "", subject, body);
  LDocumentEmailJob email;
  email.to = job.recipient.c_str();
  email.subject = subject.c_str();
  email.body = body.c_str();
  email.fileName = job.attachmentName.c_str();
  email.job = &document;
  email.pageType = GetDocumentPageType(document);
  return EmailDocumentAsPdf(kind, &task, email);
}

int Fax(LDocumentOutputKind kind, LWaitHandler& task, const LRecurringDocumentJob& job) {
  if (!job.profile) return 2;
  const LDocumentJob document = DocumentSendingServicesJobOf(job);
  LDocumentFaxJob fax;
  fax.number = job.recipient.c_str();
  fax.job = &document;
  fax.pageType = GetDocumentPageType(document);
  return FaxDocument(kind, &task, fax);
}

class LDocumentRecurringOutput : public LRecurringOutput {
 public:
  bool PrintInvoice(LWaitHandler&, const LRecurringDocumentJob& job) override {
    return job.profile &&
           PrintDocument(LDocumentOutputKind::kInvoice, *job.profile, nullptr, DocumentSendingServicesJobOf(job));
  }
  bool PrintSalesOrder(LWaitHandler&, const LRecurringDocumentJob& job) override {
    return job.profile &&
           PrintDocument(LDocumentOutputKind::kSalesOrder, *job.profile, nullptr, DocumentSendingServicesJobOf(job));
  }
  int EmailInvoice(LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return Email(LDocumentOutputKind::kInvoice, task, job);
  }
  int EmailSalesOrder(LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return Email(LDocumentOutputKind::kSalesOrder, task, job);
  }
  int FaxInvoice(LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return Fax(LDocumentOutputKind::kInvoice, task, job);
  }
  int FaxSalesOrder(LWaitHandler& task, const LRecurringDocumentJob& job) override {
    return Fax(LDocumentOutputKind::kSalesOrder, task, job);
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
  static LDocumentRecurringOutput output;
  LSetRecurringOutput(&output);
  LInvoiceOutputHooks hooks;
  hooks.print = PrintHook;
  hooks.email = EmailHook;
  SetInvoiceOutputHooks(hooks);
}
