// Sending one document by number: the party and its address, the prompts, the texts, the run of
// the send with or without a progress window, the questions and texts after a failure.

#include "windows/output/document_sending.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/invoice_log.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/send_email.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "output/html_documents.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// Stands for whatever nonzero result an e-mail run gives: the result code itself is not worked
// into the text.
constexpr const char* kSendFailed =
    "An error occurred while sending email.  Please check that your Email Settings are configured correctly.";
constexpr const char* kFaxFailed =
    "An error occurred while sending fax.  Please check that your Fax Settings are configured correctly.";

// A null owner gives a null view, so the callers can pass the window on without testing it first.
LCocoaView* DocumentSendingViewOf(LWindow* owner) { return owner ? owner->m_view : nullptr; }

// A send over a window with no sender address set would fail after its progress window: one
// message names the missing setting instead and offers the settings. True when it was refused so.
bool RefuseEmailWithoutSender(LWindow* owner) {
  // Without an owner nothing can be asked, so this answers false and the send goes ahead; a
  // missing sender then shows up as an ordinary failed result.
  if (!owner || !LEmailLacksSenderAddress()) return false;
  if (AskWithTwoButtons(DocumentSendingViewOf(owner), (std::string(kLNoSenderAddressText) + " Open email settings now?").c_str(),
                        "Email Sending Failed", "Open", "Cancel"))
    LRunEmailSettingsDlg(owner);
  // True whichever button was pressed: opening the settings does not resume this send, and the
  // user has to start it again.
  return true;
}

// The document and who it goes to.
struct LParty {
  // Chooses the wording of prompts and errors, and in LoadParty the folder the record comes from.
  bool supplier = false;
  bool found = false;       // the document
  LShortString name;        // its Customer or Supplier
  LDataRecord record;       // the customer or supplier; unbound when there is none
  bool HasRecord() const { return record.IsBound(); }
  void Field(const char* field, LShortString& out) const { record.GetString(field, "", out); }
  // Stores the answer on the party and saves it; false (logged) when it could not be saved.
  void Remember(const char* field, const char* value) {
    // With no record to keep it on, the answer still serves the present send and is simply not
    // stored.
    if (!record.IsBound()) return;
    // SetString changes the record in memory and Commit saves it. A failed save is only logged, so
    // the send goes on with the address or number the user typed.
    record.SetString(field, value);
    if (!record.Commit()) LLogErrorFormat("%s %s: %s could not be saved", supplier ? "Supplier" : "Customer",
                                          name.c_str(), field);
  }
};

// The document of number found through Find, and the name its field gives.
template <typename Record, bool (*Find)(LProfile*, Record*, const char*)>
void FindPartyName(LProfile& profile, const char* number, const char* field, LParty& party) {
  // Find is a template argument, so each record type is tied to its own lookup at compile time.
  // The record lives only in this function; just the name and the found flag reach the party.
  Record doc;
  // An empty number is settled here as not found and never reaches the lookup.
  party.found = *number && Find(&profile, &doc, number);
  doc.GetString(field, "", party.name);
}

// FindPartyName needs a lookup that takes pointers; this adapts FindPurchaseOrder, which takes
// references, to that shape.
bool FindPurchaseOrderByNumber(LProfile* profile, LPurchaseOrderRecord* order, const char* number) {
  return FindPurchaseOrder(*profile, *order, number);
}

// Works in two steps: the document gives the name, and the name gives the customer or supplier
// record. found speaks of the document only, so it can be true while the record stays unbound, for
// instance when the customer of an old invoice has no record any more.
void LoadParty(LDocumentOutputKind kind, LProfile& profile, const char* number, LParty& party) {
  using K = LDocumentOutputKind;
  // A null number becomes an empty one here, so every branch below can test *n without a null
  // check.
  const char* n = number ? number : "";
  if (kind == K::kCustomerShippingLabel) {
    // The number is the customer's name: the label is drawn from the customer itself.
    party.name = n;
    // Document and party are the same record here, so found also tells whether the customer could
    // be loaded.
    party.found = *n && profile.m_customers && party.record.Load(profile.m_customers->Folder(), n);
    return;
  }
  if (kind == K::kReceipt) {
    // A receipt is a payment's record, kept under its number.
    LShortString payments;
    LDataRecord payment;
    // The order of the tests matters: OpenTable has to fill payments before Load reads the payment
    // from it, and the data store is tested before it is used.
    party.found = *n && profile.m_dataStore && profile.m_dataStore->OpenTable(payments, "Payments") &&
                  payment.Load(payments.c_str(), n);
    payment.GetString("Customer", "", party.name);
    // The result of the load is ignored on purpose: a payment whose customer cannot be loaded
    // still counts as found, and the missing address is dealt with by the sender.
    if (!party.name.IsEmpty() && profile.m_customers)
      (void)party.record.Load(profile.m_customers->Folder(), party.name.c_str());
    return;
  }
  // Each case names the record type, its lookup and the field that holds the party's name.
  switch (kind) {
    case K::kQuote: FindPartyName<LQuoteRecord, FindQuoteByNumber>(profile, n, "Customer", party); break;
    case K::kSalesOrder: FindPartyName<LOrderRecord, FindOrderByNumber>(profile, n, "Customer", party); break;
    case K::kCreditNote:
      FindPartyName<LCreditNoteRecord, FindCreditNoteByNumber>(profile, n, "Customer", party);
      break;
    case K::kPurchaseOrder:
      // Set before the lookup of the record below, which uses it to choose suppliers over
      // customers.
      party.supplier = true;
      FindPartyName<LPurchaseOrderRecord, FindPurchaseOrderByNumber>(profile, n, "Supplier", party);
      break;
    // Invoices land here, and so do packing slips and shipping labels: their number is an invoice
    // number, and the party is that invoice's customer.
    default: FindPartyName<LInvoiceRecord, FindInvoiceByNumber>(profile, n, "Customer", party); break;
  }
  // Without a name there is nothing to look up; the record stays unbound, and Remember then stores
  // nothing.
  if (party.name.IsEmpty()) return;
  if (party.supplier) {
    if (profile.m_suppliers) (void)FindRecordByName(profile.m_suppliers->Folder(), &party.record, party.name.c_str());
  } else if (profile.m_customers) {
    (void)party.record.Load(profile.m_customers->Folder(), party.name.c_str());
  }
}

// "<prefix><name>" cut to limit bytes (at a whole character) and "..." appended, or bare when
// there is no name.
void RememberCaption(const char* prefix, const char* bare, const char* name, size_t limit, LShortString& out) {
  // A null prefix asks for the bare caption even when the name is known, as the receipt plan does.
  if (!prefix || !name || !*name) {
    out = bare;
    return;
  }
  std::string text = std::string(prefix) + name;
  // A limit of 0 leaves the caption whole. With the default prefix of 31 bytes, a limit of 50 and
  // a name of 25 bytes, the text has 56 bytes; the first 50 are kept, 19 of them from the name,
  // and the dots bring the caption to 53.
  if (limit && text.size() > limit) {
    char cut[LShortString::kSize];
    // The extra byte is room for the terminating zero. limit + 1 must not exceed the size of cut,
    // which matters when a plan is given a larger limit.
    LCopyUtf8Truncated(cut, text.c_str(), limit + 1);
    text = std::string(cut) + "...";
  }
  out = text.c_str();
}

// Bridges the task runner's plain callback to the typed send. The record must be exactly this
// pair, since the cast from void* checks nothing; EmailByNumber builds it and passes this function
// along with it.
int EmailJobOf(LWaitHandler* wait, void* record) {
  auto* job = static_cast<std::pair<LDocumentOutputKind, LDocumentEmailJob>*>(record);
  return EmailDocumentAsPdf(job->first, wait, job->second);
}
// The fax counterpart, with its own pair type: handing it the e-mail pair would compile and read
// the wrong fields.
int FaxJobOf(LWaitHandler* wait, void* record) {
  auto* job = static_cast<std::pair<LDocumentOutputKind, LDocumentFaxJob>*>(record);
  return FaxDocument(job->first, wait, job->second);
}

// kAddress asks for the address and a comment; kDetails also lets the user choose between a PDF
// and an HTML body.
enum class LPrompt { kAddress, kDetails };

// What differs between the kinds of document when they are e-mailed. The defaults suit a
// customer's document, and each public Email function overrides only what it needs before calling
// EmailByNumber.
struct LEmailPlan {
  LDocumentOutputKind kind = LDocumentOutputKind::kInvoice;
  LPrompt prompt = LPrompt::kAddress;
  // Null makes RememberCaption use rememberBare whatever the party's name is.
  const char* rememberPrefix = "Save this as email address for ";
  const char* rememberBare = "Save this as email address";
  // Counted in bytes, prefix included; 0 means no limit.
  size_t captionLimit = 50;
  bool log = false;  // InvLog lines (invoices)
  const char* instructions = nullptr;  // shipping labels: what the label prints as its instructions
  bool showsInvalidAddress = false;    // a known party without a valid address is told so at once
  int detailsMode = 0;                 // the details prompt's: 0 invoice, 1 payment, 2 refund
};

// The print job of a document sent by number: a receipt is drawn in the size the Receipts page
// chose.
void SendingJobOf(LDocumentOutputKind kind, LProfile& profile, const char* number, const char* instructions,
                  LDocumentJob& document) {
  // The job keeps a pointer to the profile, so the profile has to outlive the send.
  document.business = &profile;
  document.number = number;
  document.labelInstructions = instructions;
  // The other kinds have no stored size choice here, so the settings record is read for receipts
  // alone.
  if (kind != LDocumentOutputKind::kReceipt) return;
  LDataRecord receipt;
  (void)LReadMiscRecord(profile, kMiscReceipt, receipt);
  document.envelope = receipt.GetBool("SmallReceipt", false);
}

// Settles the address, refuses what cannot be sent, builds the texts and then runs the send.
// Everything that can be refused is refused before the progress window opens. The answer is true
// only for a run that gave 0.
bool EmailByNumber(const LEmailPlan& plan, LProfile& profile, const char* number, const LEmailRecipient& to,
                   LWindow* owner, LShortString& message) {
  message.Clear();
  const char* n = number ? number : "";
  LParty party;
  LoadParty(plan.kind, profile, n, party);
  LShortString address;
  // A given address replaces the stored one even when it is empty; the customer's or supplier's
  // Email is not used as a fallback.
  if (to.useGiven) {
    address = to.givenAddress ? to.givenAddress : "";
  } else {
    party.Field("Email", address);
  }
  LShortString attachment;
  LDocumentAttachmentName(plan.kind, profile, n, attachment);

  // Only the details prompt can change this, so kinds that use the address prompt, and sends
  // without a prompt, take the PDF route.
  bool attachAsPdf = true;
  LLongString comment;
  // Both reasons to ask need an owner window. Without one, an empty stored address skips this
  // block and ends in the invalid address message further down.
  if (owner && (to.alwaysAsk || (to.askWhenInvalid && !LIsValidEmailList(address.c_str())))) {
    LShortString caption;
    RememberCaption(plan.rememberPrefix, plan.rememberBare, party.name.c_str(), plan.captionLimit, caption);
    bool remember = true;
    const bool confirmed =
        plan.prompt == LPrompt::kDetails
            ? AskEmailDetails(owner, &address, &remember, &attachAsPdf, &comment, caption.c_str(), plan.detailsMode)
            : LAskEmailAddress(owner, &address, &remember, &comment, caption.c_str());
    // A cancelled prompt is not a failure: message stays empty and no log line is written.
    if (!confirmed) return false;
    // Stored before the send starts, so the address is kept for the next time even when this send
    // fails.
    if (remember) party.Remember("Email", address.c_str());
  }
  if (!party.found) {
    // An unknown number is never sent: there is no document to draw.
    LFormatShortText(message, "Email could not be sent: there is no document %s.", n);
    if (plan.log) (void)LogInvoiceEmailByNumber(profile, n, false, address.c_str());
    return false;
  }
  // Tested after the prompt as well as before it, because the user may have confirmed an address
  // that is still not a valid list, or no prompt was shown at all.
  if (!LIsValidEmailList(address.c_str())) {
    LFormatShortText(message,
                     party.supplier ? "Email could not be sent to %s.  You must first provide a valid email address "
                                      "for this supplier."
                                    : "Email could not be sent to %s.  You must first provide a valid email address "
                                      "for this customer.",
                     party.name.c_str());
    // The box is an addition for plans that want it; message keeps the same text for the caller
    // either way.
    if (owner && !party.name.IsEmpty() && plan.showsInvalidAddress) {
      LMessageBox box(DocumentSendingViewOf(owner), message.c_str(), "Failed to Send Email.");
      box.m_style = kLAlertCritical;
      box.Show();
    }
    if (plan.log) (void)LogInvoiceEmailByNumber(profile, n, false, address.c_str());
    return false;
  }

  // The send job below points to this object, so it has to stay in place until LRunSendJob
  // returns. The same care is due to the address and the texts handed over below.
  LDocumentJob document;
  SendingJobOf(plan.kind, profile, n, plan.instructions, document);
  LShortString subject;
  LLongString body, html;
  // On this route html is never filled, so the job's htmlBody stays empty; the other route fills
  // both html and body.
  if (attachAsPdf) {
    BuildDocumentKindEmailMessage(plan.kind, profile, n, comment.c_str(), subject, body);
  } else {
    // The comment goes into the HTML as text; its line breaks are kept as line breaks.
    comment.ReplaceAll("\r\n", "\n");
    // Comes after the reduction of line ends to a single newline: "a\r\nb" becomes "a\nb" and then
    // "a<br>b". In the other order a carriage return would stay in front of the break.
    comment.ReplaceAll("\n", "<br>");
    BuildDocumentHtmlEmailBody(plan.kind, profile, n, comment.c_str(), subject, html, body);
  }
  // Has to follow the builders, which write to body and would overwrite it. The subject they
  // composed is kept.
  if (to.presetMessage && *to.presetMessage) body.Assign(to.presetMessage);
  std::pair<LDocumentOutputKind, LDocumentEmailJob> job;
  job.first = plan.kind;
  job.second.to = address.c_str();
  job.second.subject = subject.c_str();
  job.second.body = body.c_str();
  job.second.htmlBody = html.c_str();
  job.second.fileName = attachment.c_str();
  job.second.job = &document;
  // Asked for after SendingJobOf has filled in the document, including the receipt size.
  job.second.pageType = GetDocumentPageType(document);
  // The last test before the run, so the question about the settings comes up only for a message
  // that could otherwise go out.
  if (RefuseEmailWithoutSender(owner)) {
    if (plan.log) (void)LogInvoiceEmailByNumber(profile, n, false, address.c_str());
    message.Clear();  // said, with the settings offered
    return false;
  }
  LShortString reason;
  // The runner hands &job back to EmailJobOf as its record. A result of 0 means sent; any other
  // value is a failure.
  const int result = LRunSendJob(owner, "Sending", EmailJobOf, &job, &reason);
  // Logged before the failure question, so the InvLog line does not wait for the user's answer.
  if (plan.log) (void)LogInvoiceEmailByNumber(profile, n, result == 0, address.c_str());
  if (result == 0) return true;
  message = kSendFailed;
  if (owner && AskWithTwoButtons(DocumentSendingViewOf(owner), "Open email settings now?", "Email Sending Failed", "Open", "Cancel")) {
    LRunEmailSettingsDlg(owner);
  }
  return false;
}

// Follows the same path as EmailByNumber, but with an owner it asks for the number each time, even
// when one is stored. Without an owner the stored number is used as it is.
bool FaxByNumber(LDocumentOutputKind kind, LProfile& profile, const char* number, LWindow* owner,
                 LShortString& error, bool log, const char* instructions = nullptr) {
  const char* n = number ? number : "";
  LParty party;
  LoadParty(kind, profile, n, party);
  LShortString fax;
  party.Field("Fax", fax);
  if (owner) {
    bool remember = true;
    if (!LAskFaxNumber(owner, &fax, &remember,
                       party.supplier ? "Save as supplier fax number" : "Save as customer fax number")) {
      return false;
    }
    // Kept even if the send fails later. Remember does nothing when the party has no record.
    if (remember) party.Remember("Fax", fax.c_str());
  }
  error.Clear();
  if (!party.found) {
    LFormatShortText(error, "Fax could not be sent: there is no document %s.", n);
    return false;
  }
  // Reached when no number is stored and nobody could be asked, or when the prompt was confirmed
  // with an empty one.
  if (fax.IsEmpty()) {
    LFormatShortText(error,
                     party.supplier
                         ? "Fax could not be sent to %s.  You must first provide a Fax Number for this supplier."
                         : "Fax could not be sent to %s.  You must first provide a Fax Number for this customer.",
                     party.name.c_str());
    return false;
  }
  LDocumentJob document;
  SendingJobOf(kind, profile, n, instructions, document);
  std::pair<LDocumentOutputKind, LDocumentFaxJob> job;
  job.first = kind;
  job.second.number = fax.c_str();
  job.second.job = &document;
  job.second.pageType = GetDocumentPageType(document);
  const int result = LRunSendJob(owner, "Faxing", FaxJobOf, &job);
  // Written after a run, whether it succeeded or not. Refusals above return earlier and leave no
  // line, unlike those of an invoice e-mail.
  if (log) {
    LInvoiceRecord invoice;
    // LoadParty keeps only the customer's name from the invoice, so the invoice is looked up again
    // for the log.
    if (FindInvoiceByNumber(&profile, &invoice, n)) (void)LogInvoiceFax(invoice, result == 0, fax.c_str());
  }
  if (result == 0) return true;
  error = kFaxFailed;
  if (owner && AskWithTwoButtons(DocumentSendingViewOf(owner), "Open Fax Settings Now?", "Fax Sending Failed.", "Open", "Cancel")) {
    LRunFaxSettingsDlg(owner);
  }
  return false;
}

// Answers false when any step fails: a null number, no data store, no such payment or no IsRefund
// field. The prompt then takes the wording of a payment. The null test is needed because this runs
// before EmailByNumber replaces a null number.
bool ReceiptIsRefund(LProfile& profile, const char* number) {
  LShortString payments;
  LDataRecord payment;
  return number && profile.m_dataStore && profile.m_dataStore->OpenTable(payments, "Payments") &&
         payment.Load(payments.c_str(), number) && payment.GetBool("IsRefund", false);
}

// Starts a plan from the defaults with just its kind set.
LEmailPlan PlanOf(LDocumentOutputKind kind) {
  LEmailPlan plan;
  plan.kind = kind;
  return plan;
}

}  // namespace

// The way all sends in these functions run: it turns the window into the view the task runner
// expects. record has to stay valid until this returns and must have the type that job casts it
// to.
int LRunSendJob(LWindow* owner, const char* title, int (*job)(LWaitHandler* wait, void* record), void* record,
                LShortString* reason) {
  return LRunSendTask(DocumentSendingViewOf(owner), title, job, record, reason);
}

namespace {

// Packs the arguments of an envelope fax into one record, since the runner passes a single
// pointer. It owns neither the number nor the job, so both must outlive the run.
struct LEnvelopeFax {
  const char* number = "";
  const LEnvelopeJob* job = nullptr;
  int pageType = 0;
};

int EnvelopeEmailOf(LWaitHandler* wait, void* record) {
  return EmailCustomerEnvelopeAsPdf(wait, *static_cast<const LEnvelopeEmailJob*>(record));
}
int EnvelopeFaxOf(LWaitHandler* wait, void* record) {
  const auto* fax = static_cast<const LEnvelopeFax*>(record);
  return FaxCustomerEnvelope(wait, fax->number, *fax->job, fax->pageType);
}

}  // namespace

int RunCustomerEnvelopeEmailTask(LWindow* owner, const LEnvelopeJob& job, const char* recipients, const char* subject,
                                 const char* body, const char* base, LShortString* reason) {
  // Cleared before any return, so a caller never reads the reason of an earlier send.
  if (reason) reason->Clear();
  // The business is dereferenced for the page type below. 2 is nonzero and so reads as a failure,
  // though no send was started.
  if (!job.business) return 2;
  LEnvelopeEmailJob email;
  // Null texts are replaced by empty ones here, so the job holds no null from the caller.
  email.to = recipients ? recipients : "";
  email.subject = subject ? subject : "";
  email.body = body ? body : "";
  email.fileName = base ? base : "";
  email.job = &job;
  email.pageType = LPlainPaperPageType(*job.business);
  return LRunSendJob(owner, "Sending", EnvelopeEmailOf, &email, reason);
}

// Reduces the run's result to a yes or no; a job without a business answers false before anything
// is run.
bool RunCustomerEnvelopeFaxTask(LWindow* owner, const LEnvelopeJob& job, const char* number, LShortString* reason) {
  if (reason) reason->Clear();
  if (!job.business) return false;
  LEnvelopeFax fax;
  fax.number = number ? number : "";
  fax.job = &job;
  fax.pageType = LPlainPaperPageType(*job.business);
  return LRunSendJob(owner, "Faxing", EnvelopeFaxOf, &fax, reason) == 0;
}

bool EmailInvoice(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                  LShortString& message) {
  // The one plan with log set: refusals for a missing document, an invalid address or a missing
  // sender also leave an InvLog line, marked as not sent.
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kInvoice);
  plan.prompt = LPrompt::kDetails;
  plan.captionLimit = 78;
  plan.log = true;
  return EmailByNumber(plan, profile, number, to, owner, message);
}

bool EmailQuote(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                LShortString& message) {
  // The caller's choices are const, so a copy is changed: the preset message is dropped and the
  // composed quote text goes out. Callers that want their own text use EmailQuoteWithMessage.
  LEmailRecipient plain = to;
  plain.presetMessage = "";
  return EmailQuoteWithMessage(profile, number, plain, owner, message);
}

bool EmailQuoteWithMessage(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                           LShortString& message) {
  return EmailByNumber(PlanOf(LDocumentOutputKind::kQuote), profile, number, to, owner, message);
}

bool EmailSalesOrderToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                               LShortString& message) {
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kSalesOrder);
  // The user sees a box when the known customer has no valid address, instead of only getting the
  // text back in message.
  plan.showsInvalidAddress = true;
  return EmailByNumber(plan, profile, number, to, owner, message);
}

bool EmailReceiptToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                            LShortString& message) {
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kReceipt);
  plan.prompt = LPrompt::kDetails;
  plan.rememberPrefix = nullptr;
  plan.rememberBare = "Save as customer email";
  plan.showsInvalidAddress = true;
  // Decided from the payment itself: a payment marked IsRefund gives 2, any other gives 1.
  plan.detailsMode = ReceiptIsRefund(profile, number) ? 2 : 1;
  return EmailByNumber(plan, profile, number, to, owner, message);
}

bool EmailCreditNoteToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                               LShortString& message) {
  return EmailByNumber(PlanOf(LDocumentOutputKind::kCreditNote), profile, number, to, owner, message);
}

bool EmailPurchaseOrder(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                        LShortString& message) {
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kPurchaseOrder);
  plan.rememberPrefix = "Save as supplier email for ";
  plan.rememberBare = "Save as supplier email";
  // The supplier's name is shown in full in the caption, however long it is.
  plan.captionLimit = 0;
  return EmailByNumber(plan, profile, number, to, owner, message);
}

bool FaxInvoiceToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  // The true asks for an InvLog line; the other fax functions pass false.
  return FaxByNumber(LDocumentOutputKind::kInvoice, profile, number, owner, error, true);
}
bool FaxSalesOrderToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kSalesOrder, profile, number, owner, error, false);
}
bool FaxQuoteToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kQuote, profile, number, owner, error, false);
}
bool FaxCreditNoteToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kCreditNote, profile, number, owner, error, false);
}
bool FaxReceiptToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kReceipt, profile, number, owner, error, false);
}
bool FaxPurchaseOrder(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kPurchaseOrder, profile, number, owner, error, false);
}

bool PrintInvoiceWithLog(LProfile& profile, const char* number, LWindow* owner) {
  LDocumentJob job;
  job.business = &profile;
  job.number = number ? number : "";
  const bool printed = PrintDocument(LDocumentOutputKind::kInvoice, profile, owner, job);
  LInvoiceRecord invoice;
  // The number is looked up after the print, and a failed print is logged too, with printed false.
  // An unknown number leaves no log entry.
  if (FindInvoiceByNumber(&profile, &invoice, job.number.c_str())) (void)AppendInvoicePrintLog(invoice, printed);
  return printed;
}

bool WriteTextFileLocked(const char* path, const char* text, uint64_t length, int timeoutMs) {
  // O_TRUNC is left out on purpose: open would empty the file before the lock is held, possibly
  // while another process is still using it. Truncation waits until the lock has been taken.
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // LOCK_NB keeps a single flock call from blocking without end, so the waiting stays bounded by
  // timeoutMs.
  if (LLockFile(fd, LOCK_EX | LOCK_NB, timeoutMs) != 0) {
    close(fd);
    return length == 0;
  }
  // The descriptor is fresh, so its offset is 0 and the text starts at the beginning of the
  // emptied file. Nothing is written if the truncation failed.
  bool written = ftruncate(fd, 0) == 0 && LWriteText(fd, text, length);
  // close stands first so that it runs even when the write failed; with the operands swapped, the
  // short circuit would leave the descriptor open and the lock held. An error from close also
  // counts as a failed write.
  written = close(fd) == 0 && written;
  return written;
}

namespace {

// One record for both ways of sending a statement: the e-mail callback reads email, the fax
// callback reads the other three fields.
struct LCustomerStatementSend {
  LStatementEmailJob email;
  const char* fax = "";
  const LStatementJob* job = nullptr;
  int pageType = 0;
};
int StatementEmailOf(LWaitHandler* wait, void* record) {
  return EmailCustomerStatementAsPdf(wait, static_cast<LCustomerStatementSend*>(record)->email);
}
int StatementFaxOf(LWaitHandler* wait, void* record) {
  auto* send = static_cast<LCustomerStatementSend*>(record);
  return FaxCustomerStatement(wait, send->fax, *send->job, send->pageType);
}

}  // namespace

bool SendCustomerStatement(LProfile& profile, LWindow* owner, int destination, const LStatementJob& job) {
  LDataRecord customer;
  // A failed load is not an end: customer stays unbound, printing and the PDF do not need it, and
  // typed answers are then used without being stored.
  if (profile.m_customers) (void)customer.Load(profile.m_customers->Folder(), job.customer.c_str());
  LCustomerStatementSend send;
  send.job = &job;
  send.pageType = GetDocumentPageType(job);
  switch (destination) {
    case 0:
      return PrintCustomerStatement(profile, owner, job);
    case 2: {
      LShortString company, name, address;
      // name stays empty unless this setting is on. With company "A" and customer "B" the text is
      // "A-Statement-B", which is then made fit for a file name; if that fails, name is emptied
      // again.
      if (LUseSpecialPdfFileNames()) {
        LDataRecord misc;
        (void)LReadMiscRecord(profile, kMiscCompany, misc);
        misc.GetString("Name", "", company);
        LShortString text;
        LFormatShortText(text, "%s-Statement-%s", company.c_str(), job.customer.c_str());
        if (!LMakeSafeFileName(text.c_str(), name)) name.Clear();
      }
      customer.GetString("Email", "", address);
      LLongString comment;
      // Asks only when the stored address is not a valid list, so a customer with a good address
      // gets the statement without a prompt and with an empty comment.
      if (!LIsValidEmailList(address.c_str())) {
        bool remember = true;
        // An unattended send has nobody to ask and ends here, as does a cancelled prompt.
        if (!owner || !LAskEmailAddress(owner, &address, &remember, &comment, "Save as customer email")) return false;
        if (remember && customer.IsBound()) {
          customer.SetString("Email", address.c_str());
          if (!customer.Commit()) LLogErrorFormat("Customer %s: Email could not be saved", job.customer.c_str());
        }
      }
      LShortString subject;
      LLongString body;
      BuildStatementEmailText(profile, job.customer.c_str(), comment.c_str(), subject, body);
      send.email.to = address.c_str();
      send.email.subject = subject.c_str();
      send.email.body = body.c_str();
      send.email.fileName = name.c_str();
      // The e-mail callback sees only the email part, so the statement job and the page type are
      // repeated inside it.
      send.email.job = &job;
      send.email.pageType = send.pageType;
      if (RefuseEmailWithoutSender(owner)) return false;
      const int result = LRunSendJob(owner, "Sending", StatementEmailOf, &send);
      // The settings are offered only over a window; a caller without one learns of the failure
      // from the false alone.
      if (result != 0 && owner &&
          AskWithTwoButtons(DocumentSendingViewOf(owner), "Open email settings now?", "Email Sending Failed", "Open", "Cancel")) {
        LRunEmailSettingsDlg(owner);
      }
      return result == 0;
    }
    case 4: {
      // The statement's own file name, in the folder of the last statement saved (none: the save
      // panel starts in the Documents folder).
      LShortString proposed, folder;
      if (LUseSpecialPdfFileNames()) {
        LDataRecord misc;
        (void)LReadMiscRecord(profile, kMiscCompany, misc);
        LShortString company, text;
        misc.GetString("Name", "", company);
        LFormatShortText(text, "%s-Statement-%s", company.c_str(), job.customer.c_str());
        if (!LMakeSafeFileName(text.c_str(), proposed)) proposed.Clear();
      }
      LGetSetting("Settings", "SavePDFFolder", "", &folder);
      if (!SaveStatementAsPdf(owner, job, proposed.c_str(), folder)) return false;
      // Stored only after a save that succeeded, so a statement that was not saved leaves the
      // remembered folder alone. A failure to store it is just logged, since the PDF has already
      // been made.
      if (!LSetCurrentUserSetting("Settings", "SavePDFFolder", folder.c_str())) {
        LLogErrorFormat("Settings/SavePDFFolder could not be saved");
      }
      return true;
    }
    case 3: {
      LShortString fax;
      customer.GetString("Fax", "", fax);
      // Asks even when a number is stored, as FaxByNumber does; without an owner the stored number
      // is taken as it is.
      if (owner) {
        bool remember = true;
        if (!LAskFaxNumber(owner, &fax, &remember, "Save as customer fax number")) return false;
        if (remember && customer.IsBound()) {
          customer.SetString("Fax", fax.c_str());
          if (!customer.Commit()) LLogErrorFormat("Customer %s: Fax could not be saved", job.customer.c_str());
        }
      }
      if (fax.IsEmpty()) return false;
      // Only the pointer is kept, so the local string must not change or go away before the run is
      // over.
      send.fax = fax.c_str();
      return LRunSendJob(owner, "Faxing", StatementFaxOf, &send) == 0;
    }
    default:
      return false;
  }
}

bool EmailPackingSlip(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                      LShortString& message) {
  // The number is that of the invoice: LoadParty's default case finds it and its customer. The
  // plan does not log, so sending a slip adds no InvLog line.
  return EmailByNumber(PlanOf(LDocumentOutputKind::kPackingSlip), profile, number, to, owner, message);
}

bool EmailShippingLabel(LProfile& profile, const char* number, const char* instructions, const LEmailRecipient& to,
                        LWindow* owner, LShortString& message) {
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kShippingLabel);
  // Travels through the plan to SendingJobOf, which puts it on the print job; null is passed on as
  // it is.
  plan.instructions = instructions;
  return EmailByNumber(plan, profile, number, to, owner, message);
}

bool EmailCustomerShippingLabel(LProfile& profile, const char* customer, const char* instructions,
                                const LEmailRecipient& to, LWindow* owner, LShortString& message) {
  LEmailPlan plan = PlanOf(LDocumentOutputKind::kCustomerShippingLabel);
  plan.instructions = instructions;
  // The customer's key takes the place of the document number. LoadParty treats this kind apart
  // and loads the customer directly, so an unknown key is reported as a missing document.
  return EmailByNumber(plan, profile, customer, to, owner, message);
}

bool FaxPackingSlipToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error) {
  return FaxByNumber(LDocumentOutputKind::kPackingSlip, profile, number, owner, error, false);
}

bool FaxShippingLabelToCustomer(LProfile& profile, const char* number, const char* instructions, LWindow* owner,
                                LShortString& error) {
  // The one fax that passes instructions; the others leave the parameter at its null default.
  return FaxByNumber(LDocumentOutputKind::kShippingLabel, profile, number, owner, error, false, instructions);
}
