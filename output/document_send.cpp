// Sending documents: the private PDF folder of each send, the shared e-mail and fax bodies, each
// kind's sends through the composer table, and the e-mail texts.

#include "output/document_send.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include <initializer_list>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/paint_device.h"
#include "net/mail/email_settings.h"
#include "net/mail/fax_gateway.h"
#include "net/mail/send_email.h"
#include "output/html_documents.h"
#include "output/print_data.h"

namespace {

// The longest file name the file systems we write to take.
constexpr size_t kDocumentSendMaxFileNameBytes = 255;

// A folder of one send's own under the caches folder, removed with its file when the send ends.
class LSendFolder {
 public:
  // False, with the reason reported through wait, when the folder could not be made.
  bool Make(LWaitHandler* wait) {
    LShortString caches;
    if (!LGetCachesFolder(caches)) {
      LWaitHandler::FormatError(wait, "The caches folder cannot be made (%s). Nothing was sent.",
                                      strerror(errno));
      return false;
    }
    // mkdtemp replaces the six X's in place, so the length tested next is already that of the
    // finished folder path.
    std::string pattern = std::string(caches.c_str()) + "/send-XXXXXX";
    if (pattern.size() >= LShortString::kSize) {
      LWaitHandler::FormatError(wait, "The caches folder %s has too long a path. Nothing was sent.",
                                      caches.c_str());
      return false;
    }
    // The new folder gets a name of its own and is open to its owner alone, so sends running at
    // the same time do not meet in one folder.
    if (!mkdtemp(pattern.data())) {
      LWaitHandler::FormatError(wait, "The caches folder %s cannot be written (%s). Nothing was sent.",
                                      caches.c_str(), strerror(errno));
      return false;
    }
    // Set after the folder exists, so that after a failed Make the destructor has nothing to
    // remove.
    m_folder = std::move(pattern);
    return true;
  }
  // The file goes first because rmdir refuses a folder that still holds something. Failures are
  // ignored: a PDF that was never written simply is not there to unlink.
  ~LSendFolder() {
    if (!m_file.empty()) (void)unlink(m_file.c_str());
    if (!m_folder.empty()) (void)rmdir(m_folder.c_str());
  }
  const char* Folder() const { return m_folder.c_str(); }
  void SetFile(const char* path) { m_file = path; }

 private:
  std::string m_folder;
  std::string m_file;
};

// Makes the PDF in a private folder; false (reported) when it could not be made.
bool MakePdf(LWaitHandler* wait, LSendFolder& folder, const char* base, const char* suffix, LDocumentPdfWriter write,
             const void* job, int pageType, LShortString& path) {
  // The path reaches the caller through path, while folder keeps the file alive. The caller must
  // therefore hold folder until the send has finished with the PDF.
  if (!folder.Make(wait)) return false;
  LShortString name;
  if (!LMakeSendPdfName(folder.Folder(), base, suffix, name)) {
    LWaitHandler::FormatError(wait, "The caches folder %s has too long a path. Nothing was sent.",
                                    folder.Folder());
    return false;
  }
  LJoinPath(path, folder.Folder(), name.c_str(), "");
  // Registered before the writer runs, so a file left by a failed write is removed too.
  folder.SetFile(path.c_str());
  // Cleared so that the value read after a failure does not stem from an earlier, unrelated call.
  errno = 0;
  // The file lives only while this send runs: it need not reach the disk.
  LScratchPdfScope scratch;
  if (!write || !write(job, path.c_str(), pageType)) {
    // Copied at once, before the reporting calls can change it.
    const int error = errno;
    // A full disk, a used-up quota, a read-only file system and a refused permission are told as
    // write failures. Any other value, 0 included, is told as a document that was not found or is
    // empty.
    if (error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES) {
      LWaitHandler::FormatError(wait, "The PDF could not be written in the caches folder (%s). Nothing was sent.",
                                      strerror(error));
    } else {
      wait->ReportError("The document's PDF could not be made: the document was not found or has "
                                      "nothing to print. Nothing was sent.");
    }
    return false;
  }
  return true;
}

const LDocumentComposers* Composers() { return LGetDocumentComposers(); }

// What the texts of one kind need: where its title is stored, the title to fall back on, and the
// pattern of its attachment name.
struct LKindText {
  const char* miscRecord;  // null: the title is fixed
  const char* title;
  const char* attachment;  // "%s...%s" of company name and number
};

// The rows are indexed by the enumerator's value, so they must stay in the order of
// LDocumentOutputKind. The index is not checked; kind must be a real one.
const LKindText& KindText(LDocumentOutputKind kind) {
  static const LKindText kTexts[kDocumentOutputKindCount] = {
      {"Invoice", "Invoice", "%s-Invoice-%s"},
      {"CreditNote", "Credit Note", "%s-CreditNote-%s"},
      {"Order", "Order", "%s-Order-%s"},
      {"PackingSlip", "Packing Slip", "%s-PackingSlip-%s"},
      {"Receipt", "Receipt", "%s Receipt %s"},
      {"POrder", "Order", "%s-Order-%s"},
      {"Quote", "Quote", "%s-Quote-%s"},
      {nullptr, "Shipping Label", "%s-ShipLabel-%s"},
      {nullptr, "Customer Shipping Label", "%s-ShipLabel-%s"},
  };
  return kTexts[static_cast<int>(kind)];
}

// Name, Address and Contact of Misc "Company".
void ReadCompanyDocumentSend(const LProfile& profile, LShortString& name, LLongString& address, LLongString& contact) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  // A record that could not be read gives empty strings here, so the texts are then built without
  // the company's details.
  company.GetString("Name", "", name);
  company.GetLongString("Address", "", address);
  company.GetLongString("Contact", "", contact);
}

void ReadTitle(const LProfile& profile, const char* record, const char* fallback, LShortString& title) {
  // Set first, so that the early return for a kind without a record, or a business without a
  // store, already has its title.
  title = fallback;
  if (!record || !profile.m_dataStore) return;
  LDataRecord misc;
  (void)LReadMiscRecord(profile, record, misc);
  misc.GetString("Title", fallback, title);
  // A Title that is stored but empty also counts as not given.
  if (title.IsEmpty()) title = fallback;
}

// "<comment>\r\n\r\n" when there is a comment.
void StartBody(const char* comment, LLongString& body) {
  body.Clear();
  if (comment && *comment) {
    body.Append(comment);
    body.Append("\r\n\r\n");
  }
}

// Whether the customer (or supplier) of that key is on file. The statements, envelopes and
// customer labels are drawn from whatever the key names, so one of an unknown key would go out as
// a blank form; it is refused as a document that was not found.
bool CustomerOnFile(const LProfile* profile, const char* key) {
  // The pointers and the key are tested before the load, so a job without a business or with an
  // empty key is simply not on file. The loaded record is dropped; whether it loaded is the
  // answer.
  if (!profile || !profile->m_customers || !key || !*key) return false;
  LDataRecord customer;
  return customer.Load(profile->m_customers->Folder(), key);
}
bool SupplierOnFile(const LProfile* profile, const char* key) {
  if (!profile || !profile->m_suppliers || !key || !*key) return false;
  LDataRecord supplier;
  return supplier.Load(profile->m_suppliers->Folder(), key);
}

// job must point to an LDocumentJob, as the cast checks nothing. For the customer label its number
// field holds the customer's key, which is why that kind is looked up among the customers first.
bool WriteKindPdf(LDocumentOutputKind kind, const void* job, const char* path) {
  const LDocumentComposers* table = Composers();
  const int k = static_cast<int>(kind);
  const auto& document = *static_cast<const LDocumentJob*>(job);
  if (kind == LDocumentOutputKind::kCustomerShippingLabel &&
      !CustomerOnFile(document.business, document.number.c_str())) {
    return false;
  }
  return table && table->writePdf[k] && table->writePdf[k](document, path);
}

// The writer type has no argument for the kind, so the template makes one plain function per kind
// with the kind built in. The page type is ignored because the composer takes it from the job.
template <LDocumentOutputKind kKind>
bool WriteKindDocumentSend(const void* job, const char* path, int) {
  return WriteKindPdf(kKind, job, path);
}

LDocumentPdfWriter WriterOf(LDocumentOutputKind kind) {
  using K = LDocumentOutputKind;
  // Indexed like the text table: a new kind needs its row at the enumerator's position in both.
  static const LDocumentPdfWriter kWriters[kDocumentOutputKindCount] = {
      WriteKindDocumentSend<K::kInvoice>,       WriteKindDocumentSend<K::kCreditNote>, WriteKindDocumentSend<K::kSalesOrder>,
      WriteKindDocumentSend<K::kPackingSlip>,   WriteKindDocumentSend<K::kReceipt>,    WriteKindDocumentSend<K::kPurchaseOrder>,
      WriteKindDocumentSend<K::kQuote>,         WriteKindDocumentSend<K::kShippingLabel>, WriteKindDocumentSend<K::kCustomerShippingLabel>,
  };
  return kWriters[static_cast<int>(kind)];
}

bool WriteStatement(const void* job, const char* path, int) {
  const LDocumentComposers* table = Composers();
  const auto& statement = *static_cast<const LStatementJob*>(job);
  // The tests run from left to right: the composer must exist, then the customer must be on file,
  // and then the PDF is written. A failure at any step gives the same false, which MakePdf turns
  // into a message.
  return table && table->writeStatementPdf && CustomerOnFile(statement.business, statement.customer.c_str()) &&
         table->writeStatementPdf(statement, path);
}
bool WriteSupplierStatement(const void* job, const char* path, int) {
  const LDocumentComposers* table = Composers();
  const auto& statement = *static_cast<const LSupplierStatementJob*>(job);
  // The same chain as for a customer statement, with the key looked up among the suppliers.
  return table && table->writeSupplierStatementPdf && SupplierOnFile(statement.business, statement.supplier.c_str()) &&
         table->writeSupplierStatementPdf(statement, path);
}
// The one writer here that uses the page type it is given: an envelope job has no paper or
// landscape fields to derive it from.
bool WriteEnvelope(const void* job, const char* path, int pageType) {
  const LDocumentComposers* table = Composers();
  const auto& envelope = *static_cast<const LEnvelopeJob*>(job);
  return table && table->writeEnvelopePdf && CustomerOnFile(envelope.business, envelope.customer.c_str()) &&
         table->writeEnvelopePdf(envelope, pageType, path);
}

}  // namespace

bool LUseSpecialPdfFileNames() {
  LShortString special;
  LGetSetting("Settings", "UseSpecialPDFFileNames", "", &special);
  // The first character alone decides: "0" turns the special names off, while "1", an empty value
  // and a missing setting all leave them on.
  return special.c_str()[0] != '0';
}

// An empty base, or one that gives no safe name, is replaced by a name made from the thread's
// number and the suffix. Thread 4242 with the suffix "fax" gives "Quillmere4242fax.pdf".
bool LMakeSendPdfName(const char* folder, const char* base, const char* defaultSuffix, LShortString& out) {
  out.Clear();
  LShortString safe;
  if (!base || !*base || !LMakeSafeFileName(base, safe)) {
    char name[64];
    snprintf(name, sizeof name, "Quillmere%ld%s", static_cast<long>(gettid()), defaultSuffix ? defaultSuffix : "");
    safe = name;
  }
  // Room for the name: a file name of at most 255 bytes, and the whole path within 259.
  const size_t folderBytes = strlen(folder) + 1;
  // folderBytes counts the separator. The 5 stands for one character of name and the four of
  // ".pdf", so passing this test leaves room of at least 1 and the subtraction below cannot wrap.
  if (folderBytes + 5 >= LShortString::kSize) return false;
  // With a path limit of 259, a 60-byte folder gives folderBytes 61, then min(255, 198) - 4 = 194
  // bytes of name. Together 61 + 194 + 4 is 259 again.
  size_t room = std::min(kDocumentSendMaxFileNameBytes, LShortString::kSize - 1 - folderBytes) - 4;
  char cut[LShortString::kSize];
  // The added byte is for the terminating zero. The cut respects UTF-8, so a long name does not
  // end in half a character.
  LCopyUtf8Truncated(cut, safe.c_str(), std::min(room + 1, sizeof cut));
  out = cut;
  out.Append(".pdf");
  return true;
}

// The shared body of the e-mail sends. job is handed to write untouched, so the two must belong
// together: a statement writer needs a statement job.
int LEmailDocumentPdf(LWaitHandler* wait, const LDocumentEmailRequest& request, LDocumentPdfWriter write,
                      const void* job) {
  wait->SetStatusText("Sending Email", 0);
  wait->SetStatusText(request.to ? request.to : "", 1);
  // Asked before the folder is made, so a cancelled send leaves nothing to clean up.
  if (wait->Idle()) return 1;
  // Lives until this function returns, which keeps the PDF in place while the message is sent and
  // then removes it on every return path.
  LSendFolder folder;
  LShortString path;
  // An HTML body replaces the PDF: with one the writer is not called, no folder is made and the
  // message has no attachment.
  const bool withPdf = !request.htmlBody || !*request.htmlBody;
  if (withPdf && !MakePdf(wait, folder, request.fileName, "", write, job, request.pageType, path)) return 2;
  // Points into path, so both must stay unchanged until the message is sent. Without a PDF the
  // array is not used.
  const char* attachments[1] = {path.c_str()};
  LInitEmailDefaults();
  LEmailMessage message;
  message.to = request.to ? request.to : "";
  message.subject = request.subject ? request.subject : "";
  message.body = request.body ? request.body : "";
  message.htmlBody = withPdf ? "" : request.htmlBody;
  message.attachments = withPdf ? attachments : nullptr;
  message.attachmentCount = withPdf ? 1 : 0;
  // The sender's address comes from the reply-to setting and stays empty when there is none.
  LGetSetting("Email", "ReplyToEmail", "", &message.from);
  return LSendEmailMessage(wait, message);
}

// Follows the e-mail's steps, but a fax needs a PDF in any case. 0, 1 and 2 mean done, cancelled
// and failed, as for the other waiting operations.
int LFaxDocumentPdf(LWaitHandler* wait, const char* number, int pageType, LDocumentPdfWriter write, const void* job) {
  wait->SetStatusText("Printing Fax...", 0);
  wait->SetStatusText(number ? number : "", 1);
  if (wait->Idle()) return 1;
  LSendFolder folder;
  LShortString path;
  // The empty base makes LMakeSendPdfName use its own name, ending in "fax". MakePdf has reported
  // the reason when this returns 2.
  if (!MakePdf(wait, folder, "", "fax", write, job, pageType, path)) return 2;
  LFaxJob fax;
  fax.number = number ? number : "";
  fax.pdfPath = path.c_str();
  return LSendFaxByEmail(wait, fax);
}

// job serves twice: as the request with addresses and texts, and through job.job as the document
// to draw, which must be an LDocumentJob because the writers of all kinds cast to it.
int EmailDocumentAsPdf(LDocumentOutputKind kind, LWaitHandler* wait, const LDocumentEmailJob& job) {
  return LEmailDocumentPdf(wait, job, WriterOf(kind), job.job);
}
int FaxDocument(LDocumentOutputKind kind, LWaitHandler* wait, const LDocumentFaxJob& job) {
  return LFaxDocumentPdf(wait, job.number, job.pageType, WriterOf(kind), job.job);
}

int EmailCustomerStatementAsPdf(LWaitHandler* wait, const LStatementEmailJob& job) {
  return LEmailDocumentPdf(wait, job, WriteStatement, job.job);
}
// The address of the caller's job is enough, since the fax is sent before this returns.
int FaxCustomerStatement(LWaitHandler* wait, const char* number, const LStatementJob& job, int pageType) {
  return LFaxDocumentPdf(wait, number, pageType, WriteStatement, &job);
}
int EmailSupplierStatementAsPdf(LWaitHandler* wait, const LSupplierStatementEmailJob& job) {
  return LEmailDocumentPdf(wait, job, WriteSupplierStatement, job.job);
}
int FaxSupplierStatement(LWaitHandler* wait, const char* number, const LSupplierStatementJob& job, int pageType) {
  return LFaxDocumentPdf(wait, number, pageType, WriteSupplierStatement, &job);
}
int EmailCustomerEnvelopeAsPdf(LWaitHandler* wait, const LEnvelopeEmailJob& job) {
  return LEmailDocumentPdf(wait, job, WriteEnvelope, job.job);
}
// The page type must be chosen by the caller, for instance with LPlainPaperPageType; WriteEnvelope
// passes it on to the composer.
int FaxCustomerEnvelope(LWaitHandler* wait, const char* number, const LEnvelopeJob& job, int pageType) {
  return LFaxDocumentPdf(wait, number, pageType, WriteEnvelope, &job);
}

// ---- Texts.

void BuildDocumentKindEmailMessage(LDocumentOutputKind kind, const LProfile& profile, const char* number,
                                   const char* comment, LShortString& subject, LLongString& body) {
  LShortString company;
  LLongString address, contact, block;
  ReadCompanyDocumentSend(profile, company, address, contact);
  BuildCompanyContactBlock(company.c_str(), address, contact, block);
  StartBody(comment, body);
  const char* n = number ? number : "";
  // Handled apart because number is here the customer's key and not a document number, so neither
  // subject nor sentence shows it. The titles are fixed and no record is read.
  if (kind == LDocumentOutputKind::kCustomerShippingLabel) {
    LFormatShortText(subject, "%s from %s", "Customer Shipping Label", company.c_str());
    body.AppendFormat("This message contains %s from %s.  If you have questions about the contents of this message "
                      "or %s, please contact %s.",
                      "Customer Shipping Label", company.c_str(), "Shipping Label", company.c_str());
    body.AppendString(block);
    return;
  }
  // Below this point the title is the business's own when it has stored one. With the stored title
  // "Tax Invoice" and number 10001 the subject starts "Tax Invoice #10001 from".
  const LKindText& text = KindText(kind);
  LShortString title;
  ReadTitle(profile, text.miscRecord, text.title, title);
  LFormatShortText(subject, "%s #%s from %s", title.c_str(), n, company.c_str());
  body.AppendFormat("This message contains %s #%s from %s.  If you have questions about the contents of this message "
                    "or %s, please contact %s.",
                    title.c_str(), n, company.c_str(), title.c_str(), company.c_str());
  body.AppendString(block);
}

// Word becomes part of the function's name and Kind the enumerator, so the first use below defines
// BuildInvoiceEmailMessage for kInvoice. The functions add nothing of their own to the shared
// builder.
#define QM_KIND_TEXT(Word, Kind)                                                                        \
  void Build##Word##EmailMessage(const LProfile& profile, const char* number, const char* comment,    \
                                 LShortString& subject, LLongString& body) {                            \
    BuildDocumentKindEmailMessage(LDocumentOutputKind::Kind, profile, number, comment, subject, body); \
  }
QM_KIND_TEXT(Invoice, kInvoice)
QM_KIND_TEXT(CreditNote, kCreditNote)
QM_KIND_TEXT(SalesOrder, kSalesOrder)
QM_KIND_TEXT(PurchaseOrder, kPurchaseOrder)
QM_KIND_TEXT(Quote, kQuote)
QM_KIND_TEXT(Receipt, kReceipt)
#undef QM_KIND_TEXT

void BuildDocumentEmailMessage(const LProfile& profile, const char* what, const char* which, const char* comment,
                               LShortString& subject, LLongString& body) {
  LShortString company;
  LLongString address, contact, block;
  ReadCompanyDocumentSend(profile, company, address, contact);
  BuildCompanyContactBlock(company.c_str(), address, contact, block);
  // The company comes first here, unlike in the numbered documents' subject. A null what or which
  // becomes an empty string, but the blanks around it remain.
  LFormatShortText(subject, "%s %s %s", company.c_str(), what ? what : "", which ? which : "");
  // StartBody clears body, so it must run before anything is appended. The comment leads, the
  // sentence follows and the contact block ends the text.
  StartBody(comment, body);
  body.AppendFormat("%s %s %s is attached to this email.\r\n\r\nIf you have questions about the contents of this "
                    "message, please contact %s.",
                    company.c_str(), what ? what : "", which ? which : "", company.c_str());
  body.AppendString(block);
}

void BuildStatementEmailText(const LProfile& profile, const char* customer, const char* comment,
                             LShortString& subject, LLongString& body) {
  LShortString company;
  LLongString address, contact, block;
  ReadCompanyDocumentSend(profile, company, address, contact);
  BuildCompanyContactBlock(company.c_str(), address, contact, block);
  // Replaces null once, as the name is used in both subject and body.
  const char* c = customer ? customer : "";
  LFormatShortText(subject, "%s Statement for %s", company.c_str(), c);
  StartBody(comment, body);
  body.AppendFormat("%s statement for %s is attached to this email.\r\n\r\nIf you have questions about the contents "
                    "of this message, please contact %s.",
                    company.c_str(), c, company.c_str());
  body.AppendString(block);
}

namespace {

// The HTML sender block: empty when name, address and contact are all empty.
void HtmlSenderBlock(const LShortString& name, const LLongString& address, const LLongString& contact,
                     LLongString& out) {
  out.Clear();
  // Without this test a business with no details would still get the run of line breaks below.
  if (name.IsEmpty() && address.IsEmpty() && contact.IsEmpty()) return;
  out.Append("\r\n<br><br><br><br>");
  if (!name.IsEmpty()) {
    out.Append("\r\n<br>\r\n");
    out.Append(name.c_str());
  }
  if (!address.IsEmpty()) {
    out.Append("\r\n<br>\r\n");
    out.AppendString(address);
  }
  // Two breaks set the contact lines apart from the address, where the other parts have one.
  if (!contact.IsEmpty()) {
    out.Append("\r\n<br><br>\r\n");
    out.AppendString(contact);
  }
}

// What opens either HTML e-mail: the company, its HTML sender block, the title and the subject.
struct LHtmlEmailHead {
  LShortString company;
  LShortString title;
  LLongString block;
};
// number must not be null, as it goes straight into the format. record is both the name of the
// settings record and the title to fall back on.
void StartHtmlEmail(const LProfile& profile, const char* record, const char* number, LShortString& subject,
                    LHtmlEmailHead& head) {
  LLongString address, contact;
  ReadCompanyDocumentSend(profile, head.company, address, contact);
  HtmlSenderBlock(head.company, address, contact, head.block);
  ReadTitle(profile, record, record, head.title);
  LFormatShortText(subject, "%s #%s from %s", head.title.c_str(), number, head.company.c_str());
}

// The notes joined, "<br><br>" after each that is not empty but the last; empty when all are.
void JoinNotes(std::initializer_list<const LLongString*> parts, LLongString& out) {
  out.Clear();
  bool any = false;
  // A first pass over the parts, so that empty notes give an empty result and HtmlClosing can
  // leave out its breaks.
  for (const LLongString* part : parts) any = any || !part->IsEmpty();
  if (!any) return;
  size_t i = 0;
  for (const LLongString* part : parts) {
    out.AppendString(*part);
    // The separator depends on the part just added, not on the one to come: A, empty, C gives
    // "A<br><br>C", and A, empty, empty gives "A<br><br>".
    if (++i < parts.size() && !part->IsEmpty()) out.Append("<br><br>");
  }
}

// The closing text of an HTML e-mail: the notes (each "\r" a "<br>"), the comment, the sentence.
void HtmlClosing(LLongString& notes, const char* comment, const char* number, const LHtmlEmailHead& head,
                 LLongString& closing) {
  // Order of the closing: notes, comment, sentence, sender block. notes is changed in place, so
  // the caller should not use it afterwards.
  closing.Clear();
  if (!notes.IsEmpty()) {
    // A "\r\n" becomes "<br>\n", which a browser shows as one break. Receipt notes get their
    // breaks here, while those of a found invoice already have them.
    notes.ReplaceAll("\r", "<br>");
    notes.Append("<br><br>");
    closing.AppendString(notes);
  }
  if (comment && *comment) closing.AppendFormat("%s\r\n<br><br>\r\n", comment);
  closing.AppendFormat("This message contains %s #%s from %s.  If you have questions about the contents of this "
                       "message or %s, please contact %s.",
                       head.title.c_str(), number, head.company.c_str(), head.title.c_str(), head.company.c_str());
  closing.AppendString(head.block);
}

// The notes an invoice's e-mail shows: its own, common and foot notes, the comment placeholders
// filled in.
void InvoiceEmailNotes(LProfile& profile, const char* number, LLongString& joined) {
  LInvoiceRecord invoice;
  // An empty number is not searched for. number itself must not be null, since its first character
  // is read.
  const bool found = *number && FindInvoiceByNumber(&profile, &invoice, number);
  LLongString notes, common, foot;
  invoice.GetLongString("Notes", "", notes);
  invoice.GetLongString("CommonNotes", "", common);
  invoice.GetLongString("CommonFootNotes", "", foot);
  JoinNotes({&notes, &common, &foot}, joined);
  // The placeholders take their values from the invoice, so they are filled in when one was found.
  // The breaks are converted before that, while joined still holds just the stored notes.
  if (found && !joined.IsEmpty()) {
    joined.ReplaceAll("\r", "<br>");
    ReplaceInvoiceCommentPlaceholders(profile, invoice, joined);
  }
}

// The notes a receipt's e-mail shows: the receipt settings' notes and footer.
void ReceiptEmailNotes(const LProfile& profile, LLongString& joined) {
  // These notes belong to the settings and not to one receipt, so no number is needed and no
  // placeholders are filled in.
  LDataRecord receipt;
  (void)LReadMiscRecord(profile, "Receipt", receipt);
  LLongString notes, footer;
  receipt.GetLongString("NotesText", "", notes);
  receipt.GetLongString("FooterText", "", footer);
  JoinNotes({&notes, &footer}, joined);
}

}  // namespace

void BuildDocumentHtmlEmailBody(LDocumentOutputKind kind, LProfile& profile, const char* number, const char* comment,
                                LShortString& subject, LLongString& html, LLongString& text) {
  // Two forms exist here: a receipt, and the invoice for whatever other kind is passed. The same
  // choice picks the title record, the notes and the HTML document below.
  const bool receipt = kind == LDocumentOutputKind::kReceipt;
  const char* n = number ? number : "";
  LHtmlEmailHead head;
  StartHtmlEmail(profile, receipt ? "Receipt" : "Invoice", n, subject, head);
  LLongString joined;
  if (receipt)
    ReceiptEmailNotes(profile, joined);
  else
    InvoiceEmailNotes(profile, n, joined);
  LLongString closing;
  // Needs the head from StartHtmlEmail and the joined notes, so it comes after both. Its text is
  // then placed in the document as the closing part.
  HtmlClosing(joined, comment, n, head, closing);
  (void)BuildDocumentHtml(receipt ? LDocumentOutputKind::kReceipt : LDocumentOutputKind::kInvoice, profile, n,
                          closing.c_str(), html, text, false);
}

void LDocumentAttachmentName(LDocumentOutputKind kind, const LProfile& profile, const char* number,
                             LShortString& out) {
  out.Clear();
  // An empty name is a valid answer: used as a request's file name, it makes LMakeSendPdfName
  // build its own.
  if (!LUseSpecialPdfFileNames()) return;
  LShortString company;
  LLongString address, contact;
  ReadCompanyDocumentSend(profile, company, address, contact);
  LShortString text;
  // For an invoice 10001 this gives the company's name followed by "-Invoice-10001". No ".pdf" is
  // added, because LMakeSendPdfName appends it when the PDF is made.
  LFormatShortText(text, KindText(kind).attachment, company.c_str(), number ? number : "");
  if (!LMakeSafeFileName(text.c_str(), out)) out.Clear();
}

namespace {

// A blocking wait handler that keeps the first error a send reports, for the caller's text.
class LReasonWaitHandler : public LBlockingWaitHandler {
 public:
  // The first text is kept and later ones do not replace it, but each is logged. A null text is
  // logged as empty and not kept.
  void ReportError(const char* text) override {
    if (first.empty() && text) first = text;
    LLogFormat("Sending: %s", text ? text : "");
  }
  std::string first;
};

}  // namespace

// With an owner view the job runs under a progress task; without one it runs on the calling
// thread. reason is filled in the second case and stays empty in the first. record must live until
// this returns.
int LRunSendTask(void* ownerView, const char* title, int (*job)(LWaitHandler* wait, void* record), void* record,
                 LShortString* reason) {
  if (reason) reason->Clear();
  if (ownerView) {
    LEmailJobTask task(title, job, record);
    // Set to failed before the run, so a task that ends without storing a result does not count as
    // sent.
    task.result = 2;
    (void)LProgressTask::Run(&task, ownerView);
    return task.result;
  }
  LReasonWaitHandler wait;
  const int result = job(&wait, record);
  // Stays empty when the job reported nothing, as after a success or a cancel, so the result and
  // not the text tells how it went.
  if (reason) *reason = wait.first.c_str();
  return result;
}

// The job's envelope and landscape flags keep their false defaults, so the result is the stored
// paper size itself: 0, 1, 2, 24 or 25. The const is cast away because the job holds a plain
// pointer; the page type is worked out by reading alone.
int LPlainPaperPageType(const LProfile& profile) {
  LDocumentJob plain;
  plain.business = const_cast<LProfile*>(&profile);
  return GetDocumentPageType(plain);
}
