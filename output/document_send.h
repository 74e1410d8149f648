#pragma once
// Sending documents: each document kind e-mailed with its PDF attached, or faxed through the
// e-mail-to-fax gateway, and the subjects and bodies of their e-mails.
//
// A send draws the document's PDF into a private folder of its own (mkdtemp, 0700) under the
// user's caches folder, under the name the recipient should see, hands it to LSendEmailMessage or
// LSendFaxByEmail and removes file and folder again, whatever the result. A PDF that could not be
// made (the document is not there, the composer drew no page, the caches folder is full or cannot
// be written) is never sent: the send reports why through the wait handler and answers 2.
//
// Results: 0 sent, 1 cancelled (through the wait handler's Idle, before anything is made, or by
// the transport), 2 failed; every value but 0 means not sent.
//
// Thread rule: the send operations run on any thread under the caller's wait handler (a progress
// task on the main thread, or LBlockingWaitHandler in the service and in unattended runs), each
// with a business context of its own; they keep nothing between calls.

#include "foundation/text/string.h"
#include "output/document_job.h"
#include "output/document_kinds.h"

class LProfile;
class LWaitHandler;

// What an e-mail send is handed; every text is borrowed and may be empty, never null.
struct LDocumentEmailRequest {
  const char* to = "";        // one address or several separated by commas
  const char* subject = "";
  const char* body = "";      // the plain-text body
  const char* htmlBody = "";  // not empty: the document is this HTML body and no PDF is made
  const char* fileName = "";  // the attachment's name without ".pdf"; empty: "Quillmere<n>.pdf"
  int pageType = 0;           // page type of the PDF (GetDocumentPageType)
};

// The e-mail of a document kind: the texts and the document job.
struct LDocumentEmailJob : LDocumentEmailRequest {
  const LDocumentJob* job = nullptr;
};
struct LDocumentFaxJob {
  const char* number = "";  // as entered
  const LDocumentJob* job = nullptr;
  int pageType = 0;
};

// Writes the document's PDF at path; true only for a whole PDF of at least one page.
using LDocumentPdfWriter = bool (*)(const void* job, const char* path, int pageType);

// The shared body of every kind's send: the PDF of job written by write (unless the request has
// an HTML body), then the message sent or the fax handed to the gateway.
[[nodiscard]] int LEmailDocumentPdf(LWaitHandler* wait, const LDocumentEmailRequest& request,
                                    LDocumentPdfWriter write, const void* job);
[[nodiscard]] int LFaxDocumentPdf(LWaitHandler* wait, const char* number, int pageType, LDocumentPdfWriter write,
                                  const void* job);

// The PDF file name a send uses in its folder: the safe file name of base (or "Quillmere<n>"
// plus suffix when base is empty, n the calling thread's number), cut at a whole character so that
// the name with ".pdf" fits a file name and the path within the folder stays within 259 bytes.
// False when the folder leaves no room.
[[nodiscard]] bool LMakeSendPdfName(const char* folder, const char* base, const char* defaultSuffix, LShortString& out);

// Every kind's e-mail and fax through the composer table (output/document_kinds.h).
[[nodiscard]] int EmailDocumentAsPdf(LDocumentOutputKind kind, LWaitHandler* wait, const LDocumentEmailJob& job);
[[nodiscard]] int FaxDocument(LDocumentOutputKind kind, LWaitHandler* wait, const LDocumentFaxJob& job);

// Statements and envelopes: the same sends over their own jobs.
struct LStatementEmailJob : LDocumentEmailRequest {
  const LStatementJob* job = nullptr;
};
struct LSupplierStatementEmailJob : LDocumentEmailRequest {
  const LSupplierStatementJob* job = nullptr;
};
struct LEnvelopeEmailJob : LDocumentEmailRequest {
  const LEnvelopeJob* job = nullptr;
};
[[nodiscard]] int EmailCustomerStatementAsPdf(LWaitHandler* wait, const LStatementEmailJob& job);
[[nodiscard]] int FaxCustomerStatement(LWaitHandler* wait, const char* number, const LStatementJob& job, int pageType);
[[nodiscard]] int EmailSupplierStatementAsPdf(LWaitHandler* wait, const LSupplierStatementEmailJob& job);
[[nodiscard]] int FaxSupplierStatement(LWaitHandler* wait, const char* number, const LSupplierStatementJob& job,
                                       int pageType);
[[nodiscard]] int EmailCustomerEnvelopeAsPdf(LWaitHandler* wait, const LEnvelopeEmailJob& job);
[[nodiscard]] int FaxCustomerEnvelope(LWaitHandler* wait, const char* number, const LEnvelopeJob& job, int pageType);

// ---- The e-mail texts.

// Subject "<Title> #<number> from <company>" and the plain body ("<comment>\r\n\r\n" when there is
// one, then "This message contains <Title> #<number> from <company>.  If you have questions about
// ..." and the company's contact block) of a kind's e-mail; the title is the kind's Misc record's
// Title (its default when empty). The customer shipping label reads "Customer Shipping Label from
// <company>", the shipping label's title is "Shipping Label".
void BuildDocumentKindEmailMessage(LDocumentOutputKind kind, const LProfile& profile, const char* number,
                                   const char* comment, LShortString& subject, LLongString& body);

// The text of a file attached that is not one document of a kind: subject "<company> <what>
// <which>", body "... <company> <what> <which> is attached to this email. ...".
void BuildDocumentEmailMessage(const LProfile& profile, const char* what, const char* which, const char* comment,
                               LShortString& subject, LLongString& body);
// A customer's statement: "<company> Statement for <customer>" and its body.
void BuildStatementEmailText(const LProfile& profile, const char* customer, const char* comment,
                             LShortString& subject, LLongString& body);

// The receipt of a payment (kReceipt), else the invoice, as the e-mail's HTML body with its
// plain-text twin, the subject as the plain e-mail's. The comment is inserted as given (a caller
// that wants its line breaks kept passes them as "<br>"); the notes and the closing sentence end
// the document.
void BuildDocumentHtmlEmailBody(LDocumentOutputKind kind, LProfile& profile, const char* number, const char* comment,
                                LShortString& subject, LLongString& html, LLongString& text);

// The attachment name a kind's e-mail carries when Settings/UseSpecialPDFFileNames is on (unset
// counts as on): "<company>-Invoice-<number>" and the like, made a safe file name; empty otherwise
// (the send's own default name).
void LDocumentAttachmentName(LDocumentOutputKind kind, const LProfile& profile, const char* number,
                             LShortString& out);
// True unless Settings/UseSpecialPDFFileNames begins with '0'.
bool LUseSpecialPdfFileNames();

// Runs a send job: over the view of an owner window (ownerView) as a progress task titled title
// (result 2 when its window could not be shown), or without one at once under a blocking wait
// handler whose first reported error goes to reason (when given). The job's result.
int LRunSendTask(void* ownerView, const char* title, int (*job)(LWaitHandler* wait, void* record), void* record,
                 LShortString* reason = nullptr);

// The page type an envelope or a cheque is sent at: the business's plain paper size (PaperSize of
// Misc "Options"), never landscape and never the envelope type.
int LPlainPaperPageType(const LProfile& profile);
