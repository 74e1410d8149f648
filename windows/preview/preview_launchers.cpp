// The launchers: each kind's page painter, page type and sends handed to the preview window.

#include "windows/preview/preview_launchers.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "layout/envelope_page.h"
#include "layout/page_source.h"
#include "layout/statement_page.h"
#include "layout/supplier_statement_page.h"
#include "output/document_send.h"
#include "ui/controls/list_view.h"
#include "windows/preview/document_preview.h"

namespace {

// The nine document kinds' pages through the composer table.
class LTablePageSource : public LPrintPageSource {
 public:
  LTablePageSource(LDocumentOutputKind kind, const LDocumentJob& job) : m_kind(kind), m_job(job) {}
  // Looks the painter up at each draw. With no table installed, or no painter for the kind, it
  // draws nothing and reports nothing.
  void Draw(LCanvasPageDevice* device) override {
    const LDocumentComposers* table = LGetDocumentComposers();
    // The kind is used as an index into drawPage, so it is range-checked before the lookup.
    const int k = static_cast<int>(m_kind);
    if (table && k >= 0 && k < kDocumentOutputKindCount && table->drawPage[k]) (void)table->drawPage[k](device, m_job);
  }

 private:
  LDocumentOutputKind m_kind;
  // Held by reference: the caller's job has to outlive the page source, which ShowKind ensures by
  // returning only after the preview has closed.
  const LDocumentJob& m_job;
};

// PaperSize of Misc "Options" as GetPaperSize reads it.
int BusinessPaperSize(const LProfile& profile) {
  // The read result is dropped on purpose: if the record can't be read, GetPaperSize decides from
  // what options then holds.
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return GetPaperSize(options);
}

using LEmailSend = int (*)(LWaitHandler*, const LDocumentEmailRequest&, const void*);
using LFaxSend = int (*)(LWaitHandler*, const char*, int, const void*);

// The preview of job: its pages on pageType, the reference text, and its sends on the same type.
LPreviewDocument MakeDocument(LProfile* profile, LPrintPageSource* pages, int pageType, const char* number,
                              const void* job, LEmailSend email, LFaxSend fax) {
  // Gathers borrowed pointers only: pages, number and job stay the launcher's, so they must live
  // until RunPreview returns. job loses its type here, and the email and fax functions passed
  // beside it must cast it back to exactly the type the launcher handed in.
  LPreviewDocument document;
  document.business = profile;
  document.pages = pages;
  document.pageType = pageType;
  document.number = number;
  document.job = job;
  // The same type as the pages on screen, so a sent document is laid out for the paper that was
  // previewed.
  document.sendPageType = pageType;
  document.email = email;
  document.fax = fax;
  return document;
}

bool RunPreview(const LPreviewDocument& document, LWindow* owner, bool withoutPrint, const char* kind,
                bool optionsDisabled, bool editDisabled) {
  // The window takes kind before withoutPrint, the reverse of the launchers' own order.
  LDocumentPreviewWindow window(document, kind, withoutPrint, optionsDisabled, editDisabled);
  return window.Run(owner);
}

// Each kind's sends, over the job the preview holds.
template <LDocumentOutputKind K>
int EmailKind(LWaitHandler* wait, const LDocumentEmailRequest& request, const void* job) {
  LDocumentEmailJob send;
  // Assigns only the request part that the email job inherits; the job pointer is added separately
  // on the next line.
  static_cast<LDocumentEmailRequest&>(send) = request;
  send.job = static_cast<const LDocumentJob*>(job);
  return EmailDocumentAsPdf(K, wait, send);
}
// K is a template argument rather than a parameter, so that each instance has the plain LFaxSend
// signature and can be stored as a function pointer.
template <LDocumentOutputKind K>
int FaxKind(LWaitHandler* wait, const char* number, int pageType, const void* job) {
  LDocumentFaxJob send;
  send.number = number;
  send.job = static_cast<const LDocumentJob*>(job);
  send.pageType = pageType;
  return FaxDocument(K, wait, send);
}

// Adapts a kind that has its own email job type and send function. Job must be the type the
// launcher stored behind the void pointer, as the cast below is unchecked.
template <typename SendJob, typename Job, int (*Email)(LWaitHandler*, const SendJob&)>
int EmailOwnJob(LWaitHandler* wait, const LDocumentEmailRequest& request, const void* job) {
  SendJob send;
  static_cast<LDocumentEmailRequest&>(send) = request;
  send.job = static_cast<const Job*>(job);
  return Email(wait, send);
}
template <typename Job, int (*Fax)(LWaitHandler*, const char*, const Job&, int)>
int FaxOwnJob(LWaitHandler* wait, const char* number, int pageType, const void* job) {
  // The job is dereferenced without a test, so the launcher must always supply one.
  return Fax(wait, number, *static_cast<const Job*>(job), pageType);
}

// The kinds whose PDF goes through the shared send body with a writer of their own.
template <LDocumentPdfWriter Write>
int EmailWritten(LWaitHandler* wait, const LDocumentEmailRequest& request, const void* job) {
  // The job stays untyped through the shared send body and gets its type back only in Write.
  return LEmailDocumentPdf(wait, request, Write, job);
}
template <LDocumentPdfWriter Write>
int FaxWritten(LWaitHandler* wait, const char* number, int pageType, const void* job) {
  return LFaxDocumentPdf(wait, number, pageType, Write, job);
}
// Fits the LDocumentPdfWriter signature; the trailing int is not used, since the report job alone
// determines the file.
bool WriteReportPreviewLaunchers(const void* job, const char* path, int) {
  return WriteReportPdfFile(*static_cast<const LReportPrintJob*>(job), path);
}
bool WriteCheck(const void* job, const char* path, int) {
  // The cheque writer answers with a result code; only kDrawn counts as written, and every other
  // code makes the send see a failed write.
  return WriteCheckPdfFile(*static_cast<const LCheckJob*>(job), path) == LCheckResult::kDrawn;
}
bool WriteCustomReport(const void* job, const char* path, int) {
  return WriteCustomReportPdfFile(*static_cast<const LCustomReportJob*>(job), path);
}

// Builds the page source on this frame and blocks in RunPreview, so the references to pages and
// job stay valid for as long as the window uses them. The same K picks the painter, the email and
// the fax.
template <LDocumentOutputKind K>
bool ShowKind(LWindow* owner, const LDocumentJob& job, bool withoutPrint, const char* kind, bool optionsDisabled,
              bool editDisabled) {
  LTablePageSource pages(K, job);
  LPreviewDocument document =
      MakeDocument(job.business, &pages, GetDocumentPageType(job), job.number.c_str(), &job,
                   EmailKind<K>, FaxKind<K>);
  // Set only for the table's kinds: the typed job beside the untyped one. The other launchers
  // leave this member at its default.
  document.documentJob = &job;
  return RunPreview(document, owner, withoutPrint, kind, optionsDisabled, editDisabled);
}

}  // namespace

bool ShowDocumentPrintPreview(LDocumentOutputKind output, LWindow* owner, const LDocumentJob& job, bool withoutPrint,
                              const char* kind, bool optionsDisabled, bool editDisabled) {
  using K = LDocumentOutputKind;
  // Turns the run-time kind into the compile-time argument ShowKind needs: kQuote, for example,
  // runs ShowKind<K::kQuote>. A new kind needs its own row here, or it falls to the default.
  switch (output) {
#define QM_SHOW(Kind) \
  case K::Kind:       \
    return ShowKind<K::Kind>(owner, job, withoutPrint, kind, optionsDisabled, editDisabled);
    QM_SHOW(kInvoice)
    QM_SHOW(kCreditNote)
    QM_SHOW(kSalesOrder)
    QM_SHOW(kPackingSlip)
    QM_SHOW(kReceipt)
    QM_SHOW(kPurchaseOrder)
    QM_SHOW(kQuote)
    QM_SHOW(kShippingLabel)
    QM_SHOW(kCustomerShippingLabel)
#undef QM_SHOW
    default:
      // The caller can't tell an unknown kind from a preview closed without printing: both give
      // false.
      return false;
  }
}


bool ShowCustomerStatementPrintPreview(LWindow* owner, const LStatementJob& job, bool withoutPrint, const char* kind,
                                       bool optionsDisabled, bool editDisabled) {
  LComposerPageSource<LStatementJob, DrawStatementPage> pages(job);
  LPreviewDocument document =
      MakeDocument(job.business, &pages, GetDocumentPageType(job), nullptr, &job,
                   EmailOwnJob<LStatementEmailJob, LStatementJob, EmailCustomerStatementAsPdf>,
                   FaxOwnJob<LStatementJob, FaxCustomerStatement>);
  return RunPreview(document, owner, withoutPrint, kind, optionsDisabled, editDisabled);
}

bool ShowSupplierStatementPrintPreview(LWindow* owner, const LSupplierStatementJob& job, bool withoutPrint,
                                       const char* kind, bool optionsDisabled, bool editDisabled) {
  LComposerPageSource<LSupplierStatementJob, DrawSupplierStatementOnCanvas> pages(job);
  LPreviewDocument document =
      MakeDocument(job.business, &pages, GetDocumentPageType(job), nullptr, &job,
                   EmailOwnJob<LSupplierStatementEmailJob, LSupplierStatementJob, EmailSupplierStatementAsPdf>,
                   FaxOwnJob<LSupplierStatementJob, FaxSupplierStatement>);
  return RunPreview(document, owner, withoutPrint, kind, optionsDisabled, editDisabled);
}

bool ShowReportPrintPreview(LWindow* owner, const LReportPrintJob& job, bool withoutPrint, const char* kind,
                            bool optionsDisabled, bool editDisabled) {
  LComposerPageSource<LReportPrintJob, DrawReportPage> pages(job);
  LPreviewDocument document =
      MakeDocument(job.business, &pages, GetReportPageType(job), nullptr, &job,
                   EmailWritten<WriteReportPreviewLaunchers>, FaxWritten<WriteReportPreviewLaunchers>);
  return RunPreview(document, owner, withoutPrint, kind, optionsDisabled, editDisabled);
}

bool ShowCustomReportPrintPreview(LWindow* owner, const LCustomReportJob& job, bool withoutPrint, const char* kind,
                                  bool optionsDisabled, bool editDisabled) {
  LComposerPageSource<LCustomReportJob, DrawCustomReportOnCanvas> pages(job);
  // Exists only to ask for the page type: GetDocumentPageType is given a document job that names
  // just the business. The preview itself still gets the custom report job.
  LDocumentJob paper;
  paper.business = job.business;
  LPreviewDocument document =
      MakeDocument(job.business, &pages, GetDocumentPageType(paper), nullptr, &job,
                   EmailWritten<WriteCustomReport>, FaxWritten<WriteCustomReport>);
  return RunPreview(document, owner, withoutPrint, kind, optionsDisabled, editDisabled);
}

void ShowCustomerEnvelopePrintPreview(LWindow* customerList, LProfile& profile) {
  // Control 101 is the customer list's own; several selected rows count as no choice.
  if (!customerList || LListViewGetSelectedCount(customerList, 101) != 1) return;
  const std::string text = LListViewSelectedText(customerList, 101);
  if (text.empty()) return;
  LEnvelopeJob job;
  job.business = &profile;
  // Stored before MakeDocument, which keeps a pointer into this string as the preview's number.
  job.customer = text;
  LComposerPageSource<LEnvelopeJob, DrawEnvelopePage> pages(job);
  LPreviewDocument document =
      MakeDocument(&profile, &pages, BusinessPaperSize(profile), job.customer.c_str(), &job,
                   EmailOwnJob<LEnvelopeEmailJob, LEnvelopeJob, EmailCustomerEnvelopeAsPdf>,
                   FaxOwnJob<LEnvelopeJob, FaxCustomerEnvelope>);
  (void)RunPreview(document, customerList, false, "Customer Envelope", false, false);
}

bool ShowCheckPrintPreview(LProfile& profile, const char* checkNumber, LWindow* owner, bool withoutPrint) {
  LCheckJob job;
  job.business = &profile;
  // A null number becomes an empty one, so that the c_str() below is valid either way.
  job.number = checkNumber ? checkNumber : "";
  // Cheques use a painter class of their own instead of LComposerPageSource; like the others it
  // has to stay alive until RunPreview returns.
  LCheckPagePainter pages(job);
  LPreviewDocument document =
      MakeDocument(&profile, &pages, BusinessPaperSize(profile), job.number.c_str(), &job,
                   EmailWritten<WriteCheck>, FaxWritten<WriteCheck>);
  return RunPreview(document, owner, withoutPrint, "Check", false, false);
}
