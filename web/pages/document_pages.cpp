// The e-mail, shipping-label, print view, invoice log and statement pages.
#include "web/pages/document_pages.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/period_bounds.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/documents/purchase_records.h"
#include "business/records/record_rows.h"
#include "business/recurring/invoice_log.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string_map.h"
#include "foundation/threads/wait_handler.h"
#include "output/document_send.h"
#include "output/html_documents.h"
#include "web/actions/document_downloads.h"
#include "web/actions/page_table.h"
#include "web/actions/report_actions.h"
#include "web/pages/form_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Opening text of the error shown after a failed send. SendWaitHandler::Failure returns it alone
// or adds the reported reason in brackets, so it has to read well both ways.
constexpr const char kSendFailed[] =
    "An error occurred while sending email.  Please check that your Email Settings are configured correctly.";

// Waits for the send on the request's own thread, never cancels, and keeps the first reason the
// send gives for a failure.
class SendWaitHandler : public LBlockingWaitHandler {
 public:
  // The first report that has text wins. A null or empty one leaves reason empty, so a later
  // report can still fill it. Later reports reach the log only.
  void ReportError(const char* text) override {
    if (reason.empty() && text) reason = text;
    LLogFormat("Sending from web access: %s", text ? text : "");
  }
  // The page's error after a send that failed: the settings hint and the send's own reason.
  // A reason of several lines (a server's reply) becomes one, as the form's error is one line.
  std::string Failure() const {
    if (reason.empty()) return kSendFailed;
    // With the reason "550 no\r\nsuch user" the loop below turns the two line-end characters into
    // two spaces and leaves the words alone. The unsigned cast keeps the bytes of non-ASCII
    // letters, which may be negative as plain char, from being taken for control characters.
    std::string text = std::string(kSendFailed) + " (" + reason + ")";
    for (char& c : text)
      if (static_cast<unsigned char>(c) < ' ' || c == 127) c = ' ';
    return text;
  }
  // Empty until the send reports something, so it means something only once the send has returned.
  std::string reason;
};

// Fills what every send is handed; the texts stay the caller's and must outlive the send.
void FillSendRequest(LDocumentEmailRequest& request, const std::string& to, const LShortString& subject,
                     const LLongString& body, const LShortString& fileName, int pageType) {
  // The parameters are const references, so a temporary would be accepted and its characters would
  // be gone before the send. Pass named variables or members that live in the scope of the send,
  // as both callers do.
  request.to = to.c_str();
  request.subject = subject.c_str();
  request.body = body.c_str();
  request.fileName = fileName.c_str();
  request.pageType = pageType;
}

// Today's date as LFormatDate writes it. CustomStatementPage cuts this text after eight characters
// to get the month, so it relies on the year-month-day form with leading zeros.
std::string DocumentPagesTodayText() {
  LShortString text;
  LFormatDate(LCurrentTime(), text);
  return text.c_str();
}

// ---- recordemailinfo ----

class RecordEmailInfoPage : public LWebFormPage {
 public:
  // The document to send comes from the session form "recordEmailInfo", not from the request's
  // parameters. Its "type" picks the list page that both OK and Cancel return to, and "typelist"
  // picks the section of that list, "recorded" when it is missing.
  explicit RecordEmailInfoPage(LWebRequest& request) : LWebFormPage(request, 0) {
    LReadSessionForm(request.Session(), "recordEmailInfo", &m_info);
    // 1 to 5 name a kind of document, and a missing type gives 0. The numbers are used again in
    // this constructor's switch, in kNouns, in Kind() and in the range tests, so a new kind has to
    // be added in all of them.
    m_type = LGetMapInt(m_info, "type", 0);
    std::string list = LGetMapValue(m_info, "typelist", "recorded");
    const char* page = "invoicelist";
    switch (m_type) {
      case 2: page = "orderlist"; break;
      case 3: page = "quotelist"; break;
      case 4: page = "creditnotelist"; break;
      case 5: page = "porderlist"; break;
      default: break;
    }
    LLongString back;
    back.AppendFormat("%s?type=%U", page, list.c_str());
    SetDefaultTargets(back.c_str(), back.c_str());
    SetTitle("Enter Email Details");
    dialogCaption = "Enter Email Details";
    topButtonRow = false;
    AddTopLinks(LStandardTopLinks("help/recordemailinfo.html"));
  }

  void BuildForm() override {
    // A list link that hands over no address (the invoice list's) gets the one stored with the
    // document's customer (supplier), and the name the address would be saved for.
    std::string email = LGetMapValue(m_info, "email", "");
    // A copy, because m_info itself may be changed further down when the customer's name is filled
    // in.
    const std::string number = LGetMapValue(m_info, "key", "");
    LProfile profile;
    LDataRecord party;
    // The tests run from left to right: the business must be open before FindParty may search it.
    // FindParty can succeed with party left unbound, when the document names a customer without a
    // record, hence the separate IsBound test. When a test fails, the form opens with what the
    // list handed over.
    if (m_type >= 1 && m_type <= 5 && !number.empty() && LOpenSessionBusiness(m_request, profile) &&
        FindParty(profile, Kind(), number.c_str(), party) && party.IsBound()) {
      LShortString stored;
      // An address handed over by the list takes precedence; the stored one only fills a gap.
      if (email.empty()) {
        party.GetString("Email", "", stored);
        email = stored.c_str();
      }
      if (!*LGetMapValue(m_info, "customer", "")) {
        // The record's key stands in when it has no "Name". The result goes into m_info because
        // WriteBody takes the check box label from there and leaves the box out when the name is
        // empty.
        party.GetString("Name", party.Key(), stored);
        m_info.Set("customer", stored.c_str());
      }
    }
    SetFieldText(101, email.c_str());
    SetFieldText(102, "");
  }

  void WriteBody() override {
    // Which document is sent, as the list named it.
    static const char* const kNouns[] = {"Invoice", "Invoice", "Sales Order", "Quote", "Credit Note", "Purchase Order"};
    const std::string number = LGetMapValue(m_info, "key", "");
    if (!number.empty()) {
      LLongString sent;
      // Types outside 1 to 5 use entry 0, so the index stays within the six nouns. Type 3 with key
      // 1042 gives "Quote 1042", and type 0 gives "Invoice 1042".
      sent.AppendFormat("%s %s", kNouns[m_type >= 1 && m_type <= 5 ? m_type : 0], number.c_str());
      m_request.Printf("<tr><td>Sends:</td><td>%H</td></tr>", sent.c_str());
    }
    WriteTextField(101, "Email:", 259, 28);
    LLongString label;
    label.AppendFormat("Save this email for %s", LGetMapValue(m_info, "customer", ""));
    if (*LGetMapValue(m_info, "customer", "")) WriteCheckBox(104, label.c_str());
    WriteTextArea(102, "Message comment:", 3, 40);
  }

  // The order matters: the address is checked first, then the document is found, then the address
  // is saved if asked, and the send comes last. Each refusal before the send therefore leaves the
  // mail unsent. An address already saved stays saved when the send itself fails.
  bool OnSubmit() override {
    const std::string recipient = GetFieldTextTrimmed(101);
    if (!LIsSendableEmailList(recipient.c_str())) {
      SetFieldError(101, "Email address is not valid. Email addresses must be in the form: name@example.com");
      return false;
    }
    const std::string number = LGetMapValue(m_info, "key", "");
    if (m_type < 1 || m_type > 5 || number.empty()) return true;
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened. The document was not sent.");
      return false;
    }
    const LDocumentOutputKind kind = Kind();
    LDataRecord party;
    // This is the check that the document exists as well as the search for its customer or
    // supplier. A document without such a record passes and can still be sent; its address is then
    // not saved.
    if (!FindParty(profile, kind, number.c_str(), party)) {
      ShowFormError("The document was not found. It was not sent.");
      return false;
    }
    // The address is saved on the document's own customer (supplier), whatever name the list
    // handed over.
    if (*GetFieldText(104) && party.IsBound()) {
      party.SetString("Email", recipient.c_str());
      // A failed save stops the whole submission, so the message that nothing was sent is true and
      // the user can try again without sending twice.
      if (!party.Commit()) {
        ShowFormError("The address could not be saved. The document was not sent.");
        return false;
      }
    }
    // The record is needed no further, and it is let go before the message builders and the send
    // work on the same business.
    party.Reset();
    // The comment without the spaces, tabs and line ends around it.
    std::string comment = GetFieldText(102);
    // first counts the leading characters up to and including the space. For "\r\n Thanks \n" it
    // reaches 3, the erase leaves "Thanks \n", and the loop after it drops the last two
    // characters. A comment of blanks only ends up empty. The unsigned casts keep the bytes of
    // non-ASCII letters from counting as blanks.
    size_t first = 0;
    while (first < comment.size() && static_cast<unsigned char>(comment[first]) <= ' ') ++first;
    comment.erase(0, first);
    while (!comment.empty() && static_cast<unsigned char>(comment.back()) <= ' ') comment.pop_back();

    // subject, name, body and the job below are locals of this method because the send request
    // refers to them; they have to stay in scope until EmailDocumentAsPdf returns.
    LShortString subject, name;
    LLongString body;
    BuildDocumentKindEmailMessage(kind, profile, number.c_str(), comment.c_str(), subject, body);
    LDocumentAttachmentName(kind, profile, number.c_str(), name);
    LDocumentJob job;
    job.business = &profile;
    job.number = number.c_str();
    LDocumentEmailJob email;
    // The job has its business and number by now, which it must have before GetDocumentPageType is
    // given it.
    FillSendRequest(email, recipient, subject, body, name, GetDocumentPageType(job));
    email.job = &job;
    SendWaitHandler wait;
    // Zero means the mail went; any other value is a failure, explained by what the wait handler
    // collected.
    const int result = EmailDocumentAsPdf(kind, &wait, email);
    // An invoice's log gets a line for a failed attempt too, which is why this stands before the
    // test of result. A line that cannot be saved goes to the program log and does not change the
    // answer: reporting a failure for a mail that went would invite a second send.
    if (kind == LDocumentOutputKind::kInvoice &&
        !LogInvoiceEmailByNumber(profile, number.c_str(), result == 0, recipient.c_str()))
      LLogErrorFormat("Invoice %s: the e-mail's log line could not be saved", number.c_str());
    if (result != 0) {
      ShowFormError(wait.Failure().c_str());
      return false;
    }
    return true;
  }

 private:
  // Type 1 and each value without a case of its own count as an invoice, in line with the default
  // list page and the first entry of kNouns.
  LDocumentOutputKind Kind() const {
    switch (m_type) {
      case 2: return LDocumentOutputKind::kSalesOrder;
      case 3: return LDocumentOutputKind::kQuote;
      case 4: return LDocumentOutputKind::kCreditNote;
      case 5: return LDocumentOutputKind::kPurchaseOrder;
      default: return LDocumentOutputKind::kInvoice;
    }
  }
  // The document of that number and, in party, the record of its customer (supplier) when there
  // is one. False when the document is not there.
  static bool FindParty(LProfile& profile, LDocumentOutputKind kind, const char* number, LDataRecord& party) {
    using K = LDocumentOutputKind;
    LShortString name;
    bool found = false;
    switch (kind) {
      // The record type is named explicitly so that the finder passed along has to match it; a
      // finder for another kind of document does not compile.
      case K::kSalesOrder: found = FindSale<LOrderRecord>(FindOrderByNumber, profile, number, name); break;
      case K::kQuote: found = FindSale<LQuoteRecord>(FindQuoteByNumber, profile, number, name); break;
      case K::kCreditNote: found = FindSale<LCreditNoteRecord>(FindCreditNoteByNumber, profile, number, name); break;
      // Purchase orders take a branch of their own: their finder has another parameter order, and
      // the party is a supplier, looked up by name in the suppliers' folder instead of being
      // loaded from the customers' folder.
      case K::kPurchaseOrder: {
        LPurchaseOrderRecord doc;
        found = FindPurchaseOrder(profile, doc, number);
        // The row is read before found is looked at, but the name taken from it is used only when
        // the document was found.
        LDocumentListRow shown;
        LReadDocumentListRow(doc, shown);
        name = shown.supplier;
        if (found && !name.IsEmpty() && profile.m_suppliers)
          (void)FindRecordByName(profile.m_suppliers->Folder(), &party, name.c_str());
        return found;
      }
      default: found = FindSale<LInvoiceRecord>(FindInvoiceByNumber, profile, number, name); break;
    }
    // The result of the load is dropped on purpose. A customer without a record does not make the
    // document missing, and callers learn of it from party.IsBound().
    if (found && !name.IsEmpty() && profile.m_customers)
      (void)party.Load(profile.m_customers->Folder(), name.c_str());
    return found;
  }
  // A sales document of that number through its finder, and its customer's name.
  template <typename Record>
  static bool FindSale(bool (*find)(LProfile*, Record*, const char*), LProfile& profile, const char* number,
                       LShortString& customer) {
    // The document's record lives only as long as this call. The name is copied out, so FindParty
    // loads the customer after the document has been let go.
    Record doc;
    const bool found = find(&profile, &doc, number);
    LDocumentListRow shown;
    LReadDocumentListRow(doc, shown);
    customer = shown.customer;
    return found;
  }

  // The session form as read by the constructor, with "customer" possibly added by BuildForm.
  LStringMap m_info;
  int m_type = 0;
};

// ---- shiplabelinstructions ----

class ShipLabelInstructionsPage : public LWebFormPage {
 public:
  explicit ShipLabelInstructionsPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = request.Param("id");
    m_type = request.Param("type");
    SetDefaultOnOk("invoicelist");
    LLongString cancel;
    // Without a type, Cancel goes to the plain list address instead of one with an empty "type"
    // value.
    if (m_type.empty()) {
      cancel.Append("invoicelist");
    } else {
      cancel.AppendFormat("invoicelist?type=%U", m_type.c_str());
    }
    SetDefaultOnCancel(cancel.c_str());
    SetTitle("Shipping Instructions");
    dialogCaption = "Shipping Instructions";
    topButtonRow = false;
    AddTopLinks(LStandardTopLinks("invoicelist", "Invoice List", "help/shiplabel.html"));
  }

  void WriteBody() override {
    // The constructor reads id and type from the request's parameters, so the form has to post
    // them back; without the hidden id, OnSubmit would refuse the submission.
    if (!m_id.empty()) WriteHiddenField("id", m_id.c_str());
    if (!m_type.empty()) WriteHiddenField("type", m_type.c_str());
    WriteTextField(103, "Please enter shipping instructions:", 1000, 24);
  }

  bool OnSubmit() override {
    if (m_id.empty()) {
      ShowFormError("Choose the invoice of the label in the invoice list.");
      return false;
    }
    // The cut repeats the 1000 given to the text field, because a posted text need not have kept
    // to the browser's limit. The instructions and the label form below are stored before the
    // redirect, so that the request it leads to finds both in the session.
    m_request.Session().SetValue("instructions", GetFieldTextTrimmed(103).substr(0, 1000).c_str());
    LStringMap label;
    label.Set("id", m_id.c_str());
    LWriteSessionForm(m_request.Session(), "shipLabelSaveAsPDF", label);
    LLongString back;
    back.AppendFormat("invoicelist?type=%U", m_type.empty() ? "All" : m_type.c_str());
    Redirect(LReportRedirectAddress("shiplabelsaveaspdf", back.c_str()).c_str());
    return true;
  }

 private:
  std::string m_id, m_type;
};

// ---- invoiceprintview ----

constexpr const char kPrintScriptFormat[] =
    "function two(n) {return (n < 10 ? '0' : '') + n;}\n"
    "function printPage() {var buttons = document.getElementById('ButtonTable'), padding = "
    "document.getElementById('PaddingTable');\n"
    " buttons.style.visibility = 'hidden'; padding.style.display = 'none'; window.print();\n"
    " var d = new Date(), when = d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +\n"
    "  two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());\n"
    " var r = new XMLHttpRequest(); r.open('POST', 'invoiceprintlog', true);\n"
    " r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');\n"
    " r.send('id=' + encodeURIComponent('%J') + '&currentDateTimeBrowser=' + encodeURIComponent(when) +\n"
    "  '&csrftoken=' + encodeURIComponent('%J'));\n"
    " buttons.style.visibility = 'visible'; padding.style.display = 'table';}\n"
    "function go(address) {window.location = address;}\n";

// Writes its whole HTML page itself, from the head to the closing tags, instead of using the form
// base of the other pages here. It shows the invoice under a bar of buttons. The bar's Print
// button hides itself for the printout and then posts the invoice number and the browser's local
// time to "invoiceprintlog".
class InvoicePrintViewPage : public LWebPage {
 public:
  explicit InvoicePrintViewPage(LWebRequest& request) : LWebPage(request, "") {}

  // The invoice is built before the first byte of the page goes out, so found is settled when the
  // page has to choose between the invoice and the error text. The buttons are written in both
  // cases.
  void Serve() override {
    if (!Authenticate()) return;
    // The addresses of this site always name the session's business; another is not served.
    const char* named = m_request.Param("profile");
    // An address without "profile" is served from the session's business. The test comes before
    // the business is opened.
    if (*named && strcmp(named, m_request.Session().GetValue("profile")) != 0)
      return LWriteMessagePage(m_request, "invoicelist", "This invoice belongs to another business.");
    LProfile profile;
    const std::string key = m_request.Param("key");
    LLongString html, text;
    bool found = false;
    if (LOpenSessionBusiness(m_request, profile)) {
      LInvoiceClosingTexts texts;
      LReadInvoiceClosingTexts(profile, texts);
      std::string closing = texts.notes.c_str();
      // A blank line separates notes and footer: "Thanks" and "Paid by card" become
      // "Thanks\n\nPaid by card". Without a footer the notes stand alone.
      if (!texts.footer.IsEmpty()) closing += std::string("\n\n") + texts.footer.c_str();
      // An empty key is not passed to the builder and counts as not found, as does a business that
      // could not be opened.
      found = !key.empty() && BuildDocumentHtml(LDocumentOutputKind::kInvoice, profile, key.c_str(), closing.c_str(), html, text, true);
    }
    // Must come before the head is written, since HTTP announces in the headers whether the
    // connection stays open.
    m_request.SetKeepAlive(false);
    LWriteNoCacheHead(m_request, "text/html; charset=utf-8");
    m_request.Printf("<!DOCTYPE html><html lang=en><head><meta charset='utf-8'><title>Quillmere</title>"
                     "<meta name=viewport content='width=device-width, initial-scale=1'>"
                     "<link href=s.css type='text/css' rel=stylesheet><link rel=icon href=favicon.svg "
                     "type='image/svg+xml'><script src=events.js></script></head><body class=printview>");
    WriteButtons(key.c_str());
    m_request.Printf("<table id=PaddingTable><tr><td height=50></td></tr></table>");
    m_request.Printf("<h1 class='printtitle noprint'>Invoice %H</h1>", key.c_str());
    if (found) {
      // The document is a page of its own: its content goes into this one.
      std::string page(html.c_str(), html.Length());
      // Keeps what stands between the body tags. In "<html><body class=x>Hi</body></html>" the tag
      // starts at 6 and its ">" is at 19, so the text from 20 on is kept. The closing tag is then
      // at 2 of what remains, and erasing from there leaves "Hi". The start is cut first because
      // close is a position in the shortened text. Without a body tag the start is left as it is.
      const size_t body = page.find("<body");
      const size_t open = body == std::string::npos ? std::string::npos : page.find('>', body);
      if (open != std::string::npos) page = page.substr(open + 1);
      const size_t close = page.rfind("</body>");
      if (close != std::string::npos) page.erase(close);
      // Written with %s because the content is markup already; the escaping %H used for the number
      // would show its tags as text.
      m_request.Printf("<div class=printedinvoice style=\"font-family: Helvetica; font-size: 12px;\">%s</div>",
                       page.c_str());
    } else {
      m_request.Printf("<p class=formerror>The invoice %H was not found.</p>", key.c_str());
    }
    // The script's two placeholders take the invoice number first and the form token second, the
    // order in which it posts them. The print log request is a POST and carries the token with it.
    AddScriptFormat(kPrintScriptFormat, key.c_str(), m_request.FormToken());
    WriteScriptBlock(false);
    m_request.Printf("</body></html>");
  }
  // Empty because Serve writes the body itself.
  void WriteBody() override {}

 private:
  void WriteButtons(const char* key) {
    const std::string type = m_request.Param("type");
    m_request.Printf("<table id=ButtonTable style='position:fixed;top:0;left:0;width:100%%;background:#fff;z-index:1'>"
                     "<tr><td>");
    // An absent or empty value has the terminating zero as its first character, so the notice
    // appears only when "cfm" starts with 1.
    if (m_request.Param("cfm")[0] == '1')
      m_request.Printf("<b style='font-size:14px'>Invoice %H has been successfully recorded.</b>", key);
    m_request.Printf("</td><td align=right>");
    LLongString list, create;
    // The addresses are formatted in two steps: %U puts the type into the query here, and %J below
    // puts the finished address into the script string of the button.
    list.AppendFormat("invoicelist?type=%U", type.c_str());
    create.AppendFormat("invoiceprop?onok=invoicelist&oncancel=invoicelist&type=%U", type.c_str());
    m_request.Printf("<input type=button id=PrintButton value='Print' data-onclick='printPage();'> ");
    // The button is left out for viewers, and also when this server does not serve the
    // "invoiceprop" page it leads to.
    if (!LIsWebViewer(m_request) && LWebPageIsServed(m_request, "invoiceprop"))
      m_request.Printf("<input type=button id=NewInvoiceButton value='New Invoice' data-onclick=\"go('%J');\"> ",
                       create.c_str());
    m_request.Printf("<input type=button id=InvoiceListButton value='Invoice List' data-onclick=\"go('%J');\"> "
                     "<input type=button id=MainButton value='Main' data-onclick=\"go('main');\">"
                     "</td><td width='5%%'></td></tr></table>",
                     list.c_str());
  }
};

// ---- invoicelog ----

class InvoiceLogPage : public LWebFormPage {
 public:
  explicit InvoiceLogPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = request.Param("id");
    m_type = LDocumentListType(request);
    LLongString back;
    back.AppendFormat("invoicelist?type=%U", m_type.c_str());
    SetDefaultTargets(back.c_str(), *request.Param("cncl") ? request.Param("cncl") : back.c_str());
    SetTitle("Invoice Records Log");
    dialogCaption = "Invoice Records Log";
    okCaption = "Save log";
    topButtonRow = false;
    if (!LIsMobileBrowser(request)) SetSideWidth(6);
    AddTopLinks(LStandardTopLinks("invoicelist", "Invoices List", "help/recordslogweb.html"));
    // Stops the button in the browser when the log is blank after trimming. OnSubmit tests for an
    // empty log again, as a submission can arrive without this script having run.
    validationScript.Append("if (document.getElementById('8000').value.replace(/^\\s+|\\s+$/g, '') == '') return false;");
  }

  void BuildForm() override { SetFieldText(8000, Log().c_str()); }

  void WriteBody() override {
    WriteHiddenField("type", m_type.c_str());
    WriteHiddenField("id", m_id.c_str());
    // HTML drops a line end that directly follows the opening textarea tag. The one written here
    // is the one that gets dropped, so a log that starts with an empty line keeps it.
    m_request.Printf("<tr><td><textarea name=8000 id=8000 readonly rows=20 aria-label='Invoice records log' "
                     "style='width:100%%;background:#eee;overflow-y:scroll'>\n%A</textarea></td></tr>",
                     GetFieldText(8000));
  }

  bool OnSubmit() override {
    // The log saved is the invoice's own, read again: never the text the browser posted.
    const std::string log = Log();
    // Log() also returns an empty text when the number is missing, the business does not open or
    // the invoice is not found, so all of these end in this message.
    if (log.empty()) {
      ShowFormError("This invoice has no log to save.");
      return false;
    }
    LStringMap value;
    value.Set("text", log.c_str());
    // The invoice number goes along as the name of the log to be generated.
    value.Set("name", m_id.c_str());
    LWriteSessionForm(m_request.Session(), "generateLog", value);
    Redirect(LReportRedirectAddress("generatelog", "invoicelist?type=recorded", 4000).c_str());
    return true;
  }

 private:
  // Opens the business and finds the invoice afresh on each call: once to fill the form and again
  // to save the log. The saved log can therefore hold lines that were added after the page was
  // shown.
  std::string Log() {
    LProfile profile;
    LInvoiceRecord invoice;
    if (m_id.empty() || !LOpenSessionBusiness(m_request, profile) || !FindInvoiceByNumber(&profile, &invoice, m_id.c_str()))
      return "";
    LLongString log;
    ReadInvoiceLog(invoice, log);
    invoice.Reset();
    return std::string(log.c_str(), log.Length());
  }

  std::string m_id, m_type;
};

// ---- customstatement ----

class CustomStatementPage : public LWebFormPage {
 public:
  explicit CustomStatementPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = request.Param("id");
    SetDefaultTargets("customerlist", "customerlist");
    SetTitle("Customer Statement");
    dialogCaption = "Customer Statement";
    okCaption = "Generate";
    topButtonRow = false;
    AddTopLinks(LStandardTopLinks("help/customstatementperiodweb.html"));
    LLongString question;
    question.AppendFormat("A statement in PDF format will be sent to %s via email.", m_id.c_str());
    // The caption is also the value OnSubmit compares with the posted "submit" to tell sending
    // from generating. Changing it in one place only would turn the send into a download.
    AddConfirmSubmitButton("Send Email", "customerlist", question.c_str());
    // The automatic choice disables both date fields and their pickers. Browsers do not post
    // disabled fields, so such a submission can arrive without dates, and OnSubmit has to accept
    // that.
    enablingScript.Append("var automatic = document.getElementById('301').checked;\n"
                          "['1002', '1003', '1002_datepick', '1003_datepick'].forEach(function(id) {\n"
                          " var e = document.getElementById(id); if (e) e.disabled = automatic;});");
  }

  void BuildForm() override {
    const std::string today = DocumentPagesTodayText();
    // The first eight characters are the year and month with their separators: "2024-03-15" gives
    // "2024-03-" and so "2024-03-01". The period offered runs from the start of the month to
    // today.
    SetFieldText(1002, (today.substr(0, 8) + "01").c_str());
    SetFieldText(1003, today.c_str());
    SetRadioChecked(301, true);
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    m_request.Printf("<tr><td colspan=2>Statement for <b>%H</b></td></tr>", m_id.c_str());
    // The number serves as both the control's ID and its posted value within the group "rbg3". A
    // click runs enablectls() so that the date fields follow the choice at once.
    for (const auto& [id, label] : {std::pair<int, const char*>{301, "Automatically use month or oldest due"},
                                    {302, "Enter statement period"}})
      m_request.Printf("<tr><td></td><td><label class=check><input type=radio name=rbg3 id=%d value=%d%s "
                       "data-onclick='enablectls()'>%H</label></td></tr>",
                       id, id, IsRadioChecked(id) ? " checked" : "", label);
    for (const auto& [id, label] : {std::pair<int, const char*>{1002, "Start Date:"}, {1003, "End Date:"}}) {
      m_request.Printf("<tr><td>");
      WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
      m_request.Printf("</td></tr>");
    }
  }

  bool OnSubmit() override {
    const std::string start = GetFieldTextTrimmed(1002), end = GetFieldTextTrimmed(1003);
    // 0 is the automatic period and 1 the entered one. The same number goes into the statement
    // job's periodFlag and, as text, into "iMode" for the download.
    const int mode = IsRadioChecked(301) ? 0 : 1;
    // Emptiness is tested separately because missing dates are an error only when the user chose
    // to enter a period; in the automatic mode they are normal.
    if (!LIsValidDateText(start.c_str()) || !LIsValidDateText(end.c_str()) ||
        (mode == 1 && (start.empty() || end.empty()))) {
      SetFieldError(1002, "Invalid dates for the selected period.");
      return false;
    }
    // Comparing the texts gives the order of the dates because year, month and day stand in that
    // order with leading zeros: "2024-02-28" sorts before "2024-03-01". Equal dates pass and make
    // a period of one day.
    if (!start.empty() && !end.empty() && end < start) {
      SetFieldError(1002, "End date needs to be after start date.");
      return false;
    }
    LProfile profile;
    LShortString address;
    // The customer's record is read for both buttons, so an unknown customer is refused for a
    // download too. Whether the address itself is usable matters only for sending and is tested in
    // that branch.
    if (m_id.empty() || !LOpenSessionBusiness(m_request, profile) ||
        !LReadCustomerEmail(profile, m_id.c_str(), address)) {
      ShowFormError("An unexpected error occurred.  Failed to open customer record.");
      return false;
    }
    if (strcasecmp(m_request.Param("submit"), "Send Email") == 0) {
      if (!LIsSendableEmailList(address.c_str())) {
        LLongString error;
        error.AppendFormat("Email could not be sent to %s.  You must first provide a valid email address for this "
                           "customer.",
                           m_id.c_str());
        ShowFormError(error.c_str());
        return false;
      }
      // Kept in a member because SendStatement takes its recipient from there; it must be set
      // before that call.
      m_address = address.c_str();
      // Sending is a change a viewer may not make, and only from an answer the registry admitted
      // as one.
      if (!m_request.MayChangeData()) {
        ShowFormError("A viewer cannot send statements.");
        return false;
      }
      return SendStatement(profile, mode, start, end);
    }
    // The download request takes its choices from this session form, so it is written before the
    // redirect. In the automatic mode the two dates may be empty texts.
    LStringMap value;
    value.Set("customer", m_id.c_str());
    value.Set("iMode", std::to_string(mode).c_str());
    value.Set("periodStart", start.c_str());
    value.Set("periodEnd", end.c_str());
    LWriteSessionForm(m_request.Session(), "generateStatement", value);
    Redirect(LReportRedirectAddress("generateStatement", "customerlist").c_str());
    return true;
  }

 private:
  // Sends the statement to the customer's address checked by OnSubmit; true only when it went.
  bool SendStatement(LProfile& profile, int mode, const std::string& start, const std::string& end) {
    // job, subject, body and name have to last until the send returns, since the request refers to
    // them; the recipient lasts in m_address.
    LStatementJob job;
    job.business = &profile;
    job.customer = m_id.c_str();
    job.periodFlag = mode;
    // A missing date leaves the job's own initial value in place. The end is taken to the last
    // second of its day, so with "2024-03-31" an entry made that afternoon still falls within the
    // period.
    if (!start.empty()) LParseDateTime(&job.periodStart, start.c_str(), "0:0:0");
    if (!end.empty()) LParseDateTime(&job.periodEnd, end.c_str(), "23:59:59");
    job.sort = true;
    job.ascending = true;
    LShortString subject, name;
    LLongString body;
    BuildStatementEmailText(profile, m_id.c_str(), "", subject, body);
    if (LUseSpecialPdfFileNames()) {
      LShortString company, text;
      LReadCompanyName(profile, company);
      LFormatShortText(text, "%s-Statement-%s", company.c_str(), m_id.c_str());
      // name stays empty when the special file names are switched off, and is cleared when no
      // usable file name can be made, so that no partial result is passed on. The statement is
      // sent either way.
      if (!LMakeSafeFileName(text.c_str(), name)) name.Clear();
    }
    LStatementEmailJob email;
    FillSendRequest(email, m_address, subject, body, name, GetDocumentPageType(job));
    email.job = &job;
    SendWaitHandler wait;
    if (EmailCustomerStatementAsPdf(&wait, email) != 0) {
      ShowFormError(wait.Failure().c_str());
      return false;
    }
    return true;
  }

  // m_id is the customer, used as the record's name and in the texts shown. m_address is empty
  // until OnSubmit has accepted the customer's stored address.
  std::string m_id, m_address;
};

// The e-mail form's answer sends: a data change, refused to viewers. The other forms only hand a
// download over through the session, so viewers may use them.
constexpr LSalesPageEntry kDocumentPages[] = {
    {"recordemailinfo", LServeWebPage<RecordEmailInfoPage>, kLSalesForm},
    {"shiplabelinstructions", LServeWebPage<ShipLabelInstructionsPage>, kLSalesPage},
    {"invoiceprintview", LServeWebPage<InvoicePrintViewPage>, kLSalesPage},
    {"invoicelog", LServeWebPage<InvoiceLogPage>, kLSalesPage},
    {"customstatement", LServeWebPage<CustomStatementPage>, kLSalesPage | kLPageChangesIfAdmitted},
};

}  // namespace

// Adds to LIsValidEmailList that null and a text with control characters are refused, so a list
// spread over several lines does not pass. An empty text gets through the loop and is left to
// LIsValidEmailList. The unsigned cast keeps bytes above 127 from being refused here as negative
// values.
bool LIsSendableEmailList(const char* text) {
  if (!text) return false;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) < 32 || *p == 127) return false;
  return LIsValidEmailList(text);
}

void LRegisterDocumentPages(LWebPageRegistry& registry) {
  // The count is taken from the array itself, so a page added to kDocumentPages is registered
  // without a change here.
  LRegisterSalesPageTable(registry, kDocumentPages, sizeof kDocumentPages / sizeof kDocumentPages[0]);
  LRegisterDocumentDownloads(registry);
}
