// The document preview window: its tool bars and their rules, its commands, and sending,
// saving and printing from it.

#include "windows/preview/document_preview.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/keys.h"
#include "ui/window/message_box.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/preview/company_logo.h"
#include "windows/preview/pay_now_dialog.h"

namespace {

// Shows a document's pages in a modal window and carries out the commands of its tool bar. The
// kind name picks one of two tool bars, then ApplyRules hides or greys items by kind, page count,
// draft state and payment state. OnCommand receives the tool bar and key commands and hands those
// it does not know to the base preview. Sending goes through a SendRecord to the launcher's own
// e-mail or fax function, while payment and deletion look the document up again by its number. The
// launcher's pointers in m_document are shared by all of this and are borrowed, not owned.
const LToolBarItemRow kSalesTools[] = {
    {0, kLCmdPreviewEdit, 391, "Edit", "Edit", "Edit"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdPreviewEmail, 354, "Email", "Email", "Email this document"},
    {0, kLCmdPreviewPrint, 355, "Print", "Print", "Print this document"},
    {0, kLCmdPreviewSavePdf, 409, "Save PDF", "Save PDF", "Save as PDF"},
    {0, kLCmdPreviewSetRecurring, 410, "Set Recurring", "Set Recurring", "Set as Recurring"},
    {0, kLCmdPreviewApplyPayment, 406, "Apply Payment", "Apply Payment", "Apply Payment"},
    {0, kLCmdPreviewDelete, 390, "Delete", "Delete", "Delete"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdPreviewSetLogo, 405, "Set Logo", "Set Logo", "Set Logo"},
    {0, kLCmdPreviewLayout, 408, "Invoice Layout", "Invoice Layout", "Invoice Layout"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdPreviewPrevious, 312, "Previous", "Previous", "Preview Previous Page"},
    {0, kLCmdPreviewNext, 313, "Next", "Next", "Preview Next Page"},
    {0, kLCmdCloseToolWindow, 407, "Close", "Close", "Close the window"},
};

// Used for every kind that LIsSalesDocumentKind refuses, the empty kind included. Fax has an item
// only here.
const LToolBarItemRow kOtherTools[] = {
    {0, kLCmdPreviewPrint, 355, "Print", "Print", "Print this document"},
    {0, kLCmdPreviewEmail, 354, "Email", "Email", "Email this document"},
    {0, kLCmdPreviewFax, 357, "Fax", "Fax", "Fax this document"},
    {0, kLCmdPreviewPrevious, 312, "Previous", "Previous", "Preview Previous Page"},
    {0, kLCmdPreviewNext, 313, "Next", "Next", "Preview Next Page"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdCloseToolWindow, 407, "Close", "Close", "Close the window"},
};

// Page Up and Page Down are no keys of this window.
const LShortcutRow kKeys[] = {
    {kLKeyCommand | 'P', 0, 0, kLCmdPreviewPrint},
    {kLKeyCommand | 'E', 0, 0, kLCmdPreviewEmail},
};

// N is deduced from the array itself, so a row can be added to a tool table without touching a
// count. A pointer does not compile here, which keeps a wrong size out.
template <size_t N>
constexpr int DocumentPreviewCount(const LToolBarItemRow (&)[N]) {
  return static_cast<int>(N);
}

// An exact strcmp, so neither side may be null; m_kind holds an empty string when the launcher
// gave no kind.
bool DocumentPreviewIs(const char* kind, const char* name) { return strcmp(kind, name) == 0; }

// The draft test: IsDraft when present, else the kind's rule for its key.
template <typename Record, bool (*Find)(LProfile*, Record*, const char*)>
bool FoundDraft(LProfile* profile, const char* number) {
  // An unknown number answers false: the && stops before IsDraft is asked of a record that was not
  // filled.
  Record record;
  return Find(profile, &record, number) && record.IsDraft();
}

// Carries one send through the void pointer of LRunSendJob. It holds only borrowed pointers, some
// to locals of EmailDocument or FaxDocument, so those must live until the send has returned.
// EmailJob does not read number and FaxJob does not read request, which is why each sender passes
// null for the other's field.
struct SendRecord {
  const LPreviewDocument* document;
  const LDocumentEmailRequest* request;
  const char* number;
};

// Calls the launcher's function without a null test, because EmailDocument returns early when
// there is none. Its result goes back unchanged, 0 meaning sent.
int EmailJob(LWaitHandler* wait, void* record) {
  auto* send = static_cast<SendRecord*>(record);
  return send->document->email(wait, *send->request, send->document->job);
}

// The fax takes its page type as an argument; the e-mail has it inside the request.
int FaxJob(LWaitHandler* wait, void* record) {
  auto* send = static_cast<SendRecord*>(record);
  return send->document->fax(wait, send->number, send->document->sendPageType, send->document->job);
}

// Mind the argument order: the long explanation comes first and the short headline last.
void ShowFailure(LWindow* window, const char* informative, const char* message) {
  LMessageBox box(window->m_view, informative, message);
  box.m_style = kLAlertCritical;
  box.Show();
}

// The kind whose PDF Save PDF writes for a sales kind name.
bool SavedKindOf(const char* kind, LDocumentOutputKind* out, const char** word) {
  // Recurring kinds share the output kind and word of their plain kind: "Recurring Order" gives
  // kSalesOrder and "Order". On false both outputs are left untouched, so a caller may read them
  // only after true.
  if (DocumentPreviewIs(kind, "Invoice") || DocumentPreviewIs(kind, "Recurring Invoice")) {
    *out = LDocumentOutputKind::kInvoice;
    *word = "Invoice";
  } else if (DocumentPreviewIs(kind, "Order") || DocumentPreviewIs(kind, "Recurring Order")) {
    *out = LDocumentOutputKind::kSalesOrder;
    *word = "Order";
  } else if (DocumentPreviewIs(kind, "Quote")) {
    *out = LDocumentOutputKind::kQuote;
    *word = "Quote";
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool LIsSalesDocumentKind(const char* kind) {
  // The null test must stay first, as strcmp cannot take null. "Credit Note" is not in the list,
  // although CustomerEmail knows it, so a credit note gets the shorter tool bar.
  return kind && (DocumentPreviewIs(kind, "Invoice") || DocumentPreviewIs(kind, "Recurring Invoice") || DocumentPreviewIs(kind, "Quote") || DocumentPreviewIs(kind, "Order") ||
                  DocumentPreviewIs(kind, "Recurring Order"));
}

LDocumentPreviewWindow::LDocumentPreviewWindow(const LPreviewDocument& document, const char* kind, bool withoutPrint,
                                               bool optionsDisabled, bool editDisabled)
    : LPrintPreviewWindow(document.pages, document.pageType, withoutPrint),
      m_document(document) {
  // Null becomes an empty string, which matches no kind name, so the later comparisons need no
  // null test.
  m_kind = kind ? kind : "";
}

// One successful print is enough for true: OnCommand sets m_printed and nothing clears it, even
// when a later print fails.
bool LDocumentPreviewWindow::Run(LWindow* owner) {
  DoModal(owner ? owner->m_view : nullptr, "PrintPreview", 130, 35, 60, 10);
  return m_printed;
}

void LDocumentPreviewWindow::CreatePreviewToolBar() {
  m_toolBar.SetIdentifier("PrintPreview", WithoutPrint() ? "PrintPreviewWithoutPrint" : "PrintPreviewWithPrint");
  // The 2 is written by hand here and in both calls below, and must follow the number of rows in
  // kKeys.
  SetShortcutTable(kKeys, 2);
  if (LIsSalesDocumentKind(m_kind.c_str())) {
    CreateToolBar(kSalesTools, DocumentPreviewCount(kSalesTools), kKeys, 2);
  } else {
    CreateToolBar(kOtherTools, DocumentPreviewCount(kOtherTools), kKeys, 2);
  }
}

void LDocumentPreviewWindow::OnCreate() {
  // The base goes first because ApplyRules works on the tool bar's items and asks for the page
  // count.
  LPrintPreviewWindow::OnCreate();
  ApplyRules();
}

// Rules only hide or grey items; none is shown again, so a later rule cannot undo an earlier one.
// Take a one-page draft order with a logo already set: Set Logo goes first, then Apply Payment,
// then Next and Previous, and the draft rule takes Edit, Set Recurring and Delete. Email, Print,
// Save PDF, the greyed Invoice Layout and Close are left.
void LDocumentPreviewWindow::ApplyRules() {
  const char* kind = m_kind.c_str();
  const char* number = m_document.number;
  LProfile* profile = m_document.business;
  const bool sales = LIsSalesDocumentKind(kind);
  if (sales) {
    LDataRecord company;
    // A company record that cannot be read, or has no LogoImage, leaves Set Logo in place.
    if (profile && LReadMiscRecord(*profile->m_dataStore, kMiscCompany, company) &&
        company.GetInt("LogoImage", 0) != 0) {
      m_toolBar.HideItem(kLCmdPreviewSetLogo, true);
    }
    if (number && profile && DocumentPreviewIs(kind, "Quote")) {
      m_toolBar.HideItem(kLCmdPreviewSetRecurring, true);
      m_draft = FoundDraft<LQuoteRecord, FindQuoteByNumber>(profile, number);
    } else if (number && profile && (DocumentPreviewIs(kind, "Order") || DocumentPreviewIs(kind, "Recurring Order"))) {
      m_draft = FoundDraft<LOrderRecord, FindOrderByNumber>(profile, number);
    }
    if (number && (DocumentPreviewIs(kind, "Quote") || DocumentPreviewIs(kind, "Order") || DocumentPreviewIs(kind, "Recurring Order"))) {
      m_toolBar.HideItem(kLCmdPreviewApplyPayment, true);
    }
  }
  if (WithoutPrint()) m_toolBar.HideItem(kLCmdPreviewPrint, true);
  // With one page, or none, there is no page to turn to.
  if (PageCount() < 2) {
    m_toolBar.HideItem(kLCmdPreviewNext, true);
    m_toolBar.HideItem(kLCmdPreviewPrevious, true);
  }
  // Must come before the m_draft test below. A recurring invoice is not looked up, so it does not
  // count as a draft.
  if (number && profile && DocumentPreviewIs(kind, "Invoice")) {
    m_draft = FoundDraft<LInvoiceRecord, FindInvoiceByNumber>(profile, number);
  }
  // m_draft starts as false, so a document that was not found keeps these items.
  if (m_draft) {
    for (int command : {kLCmdPreviewEdit, kLCmdPreviewSetRecurring, kLCmdPreviewApplyPayment, kLCmdPreviewDelete}) {
      m_toolBar.HideItem(command, true);
    }
  }
  if (DocumentPreviewIs(kind, "Recurring Invoice")) m_toolBar.HideItem(kLCmdPreviewApplyPayment, true);
  // Editing and the layout options are not reached from the preview yet: their items stay greyed
  // whatever the launcher asked.
  for (int command : {kLCmdPreviewEdit, kLCmdPreviewLayout}) m_toolBar.EnableCommand(command, false);
  ApplyPaymentRule();
}

void LDocumentPreviewWindow::ApplyPaymentRule() {
  LProfile* profile = m_document.business;
  const char* number = m_document.number;
  if (!profile || !number || !*number) return;
  LInvoiceRecord invoice;
  // When no invoice has this number the item keeps the state it had. Status 1 is an invoice paid
  // in full.
  if (FindInvoiceByNumber(profile, &invoice, number)) {
    m_toolBar.EnableCommand(kLCmdPreviewApplyPayment, InvoicePaymentStatus(profile, invoice) != 1);
  }
}

void LDocumentPreviewWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdPreviewPrint:
      if (Print()) m_printed = true;
      return;
    case kLCmdPreviewEmail:
      EmailDocument();
      return;
    case kLCmdPreviewFax:
      FaxDocument();
      return;
    // The pages are drawn again whether the logo was changed, refused or the panel cancelled.
    case kLCmdPreviewSetLogo:
      SetLogo();
      Refresh();
      return;
    case kLCmdPreviewSavePdf:
      SaveAsPdf();
      return;
    case kLCmdPreviewDelete:
      DeleteDocument();
      return;
    case kLCmdPreviewSetRecurring:
      SetAsRecurring();
      return;
    // The rule is asked again after the payment, because an invoice now paid in full must no
    // longer offer Apply Payment.
    case kLCmdPreviewApplyPayment:
      ApplyPayment();
      Refresh();
      ApplyPaymentRule();
      return;
    // These commands end here and do not reach the base window.
    case kLCmdPreviewEdit:
    case kLCmdPreviewLayout:
    case 1013:
      return;
    default:
      // Page turning and closing are handled by the base, which is also how DeleteDocument closes
      // the window.
      LPrintPreviewWindow::OnCommand(command, extraDetail);
  }
}

// Goes from the document to its Customer field, uses that as the key of the customer record, and
// takes Email from there. out is emptied first, so each early return leaves it empty and the
// address dialog starts blank.
void LDocumentPreviewWindow::CustomerEmail(LShortString& out) const {
  out = "";
  LProfile* profile = m_document.business;
  const char* number = m_document.number;
  const char* kind = m_kind.c_str();
  if (!profile || !number) return;
  LShortString customer;
  if (DocumentPreviewIs(kind, "Invoice") || DocumentPreviewIs(kind, "Recurring Invoice")) {
    LInvoiceRecord record;
    if (FindInvoiceByNumber(profile, &record, number)) record.GetString("Customer", "", customer);
  } else if (DocumentPreviewIs(kind, "Order") || DocumentPreviewIs(kind, "Recurring Order")) {
    LOrderRecord record;
    if (FindOrderByNumber(profile, &record, number)) record.GetString("Customer", "", customer);
  } else if (DocumentPreviewIs(kind, "Quote")) {
    LQuoteRecord record;
    if (FindQuoteByNumber(profile, &record, number)) record.GetString("Customer", "", customer);
  } else if (DocumentPreviewIs(kind, "Credit Note")) {
    LCreditNoteRecord record;
    if (FindCreditNoteByNumber(profile, &record, number)) record.GetString("Customer", "", customer);
  }
  // Empty for a kind without a customer, for an unknown number and for a document that names no
  // customer.
  if (customer.IsEmpty() || !profile->m_customers) return;
  LDataRecord record;
  if (record.Load(profile->m_customers->Folder(), customer.c_str())) record.GetString("Email", "", out);
}

void LDocumentPreviewWindow::EmailDocument() {
  // The business is needed as well as the function, because the message text is built from it by
  // reference.
  if (!m_document.email || !m_document.business) return;
  LShortString recipients;
  CustomerEmail(recipients);
  bool remember = false;
  LLongString comment;
  // The dialog starts with the customer's address and hands back the user's choice in the same
  // string. Cancelling sends nothing.
  if (!LAskEmailAddress(this, &recipients, &remember, &comment, "")) return;
  LShortString subject;
  LLongString body;
  BuildDocumentEmailMessage(*m_document.business, m_kind.c_str(), "Preview", comment.c_str(), subject, body);
  // A quote is attached under the name "Quote Preview".
  LShortString fileName;
  fileName.Append(m_kind.c_str());
  fileName.Append(" Preview");
  LDocumentEmailRequest request;
  request.to = recipients.c_str();
  request.subject = subject.c_str();
  request.body = body.c_str();
  request.fileName = fileName.c_str();
  request.pageType = m_document.sendPageType;
  SendRecord record{&m_document, &request, nullptr};
  // Every result other than 0 brings up the same message, whatever the cause.
  if (LRunSendJob(this, "Sending", EmailJob, &record) != 0) {
    ShowFailure(this,
                "An error occurred while sending email.  Please check that your Email Settings are configured "
                "correctly.",
                "Email Sending Failed");
  }
}

void LDocumentPreviewWindow::FaxDocument() {
  // The business is not tested, since the fax needs only the launcher's function and job, and no
  // customer is looked up.
  if (!m_document.fax) return;
  LShortString number;
  bool remember = false;
  // No "Remember" box: the preview stores no fax number.
  if (!LAskFaxNumber(this, &number, &remember, "")) return;
  SendRecord record{&m_document, nullptr, number.c_str()};
  if (LRunSendJob(this, "Faxing", FaxJob, &record) != 0) {
    ShowFailure(this,
                "An error occurred while sending fax.  Please check that your Fax Settings are configured correctly.",
                "Fax sending failed");
  }
}

void LDocumentPreviewWindow::SaveAsPdf() {
  LDocumentOutputKind kind;
  const char* word = nullptr;
  const LDocumentJob* job = m_document.documentJob;
  // SavedKindOf is asked last and must answer true before kind and word are used; kind has no
  // value until then.
  if (!job || !m_document.business || !SavedKindOf(m_kind.c_str(), &kind, &word)) return;
  if (job->number.IsEmpty()) return;
  LShortString documents;
  (void)LGetUserFolder(documents, kLDocumentDirectory, "Documents");
  // The folder is remembered under the kind's name, so quotes and invoices each keep their own,
  // and recurring invoices another. Documents is the default while nothing has been stored.
  LShortString folder;
  (void)LGetSetting(m_kind.c_str(), "SaveFolder", documents.c_str(), &folder);
  LDataRecord company;
  (void)LReadMiscRecord(*m_document.business->m_dataStore, kMiscCompany, company);
  // The suggested name is the company name and the kind's word: "Shop" with a recurring order
  // gives "Shop Order".
  LShortString name;
  company.GetString("Name", "", name);
  name.Append(" ");
  name.Append(word);
  // The folder is stored only after a PDF was saved, so a cancelled or failed save leaves the
  // setting alone.
  if (SaveDocumentAsPdf(kind, this, *job, name.c_str(), folder)) {
    (void)LSetCurrentUserSetting(m_kind.c_str(), "SaveFolder", folder.c_str());
  }
}

void LDocumentPreviewWindow::SetLogo() {
  if (m_document.business) LChooseCompanyLogo(this, *m_document.business);
}

void LDocumentPreviewWindow::ApplyPayment() {
  LProfile* profile = m_document.business;
  const char* number = m_document.number;
  if (!profile || !number || !*number) return;
  LInvoiceRecord invoice;
  // The invoice is read afresh, since it may have been changed or deleted while the preview was
  // open.
  if (!FindInvoiceByNumber(profile, &invoice, number)) {
    ShowFailure(this, "The invoice no longer exists: it was deleted since the preview opened.", "Cannot Apply Payment");
    return;
  }
  // Asked again although the item is hidden for drafts: m_draft tells only how things stood when
  // the window was made.
  if (invoice.IsDraft()) {
    LMessageBox box(m_view, "Payments cannot be applied toward draft invoices.", "Cannot Apply Payment");
    box.Show();
    return;
  }
  // The amount due must be taken before Reset gives up this copy. The payment is then recorded by
  // number, not through a record that may be out of date once the dialog closes.
  const int64_t due = InvoiceAmountDue(*profile, invoice);
  invoice.Reset();
  LPayNowValues values;
  if (!LAskPayNow(this, *profile, due, values)) return;
  LInvoiceResult result;
  // Success is silent here; OnCommand then refreshes the pages. The cancelled outcome gets its own
  // text, and other failures show the message they carry.
  const LOperationOutcome outcome = RecordInvoicePayment(*profile, number, values, result);
  if (outcome.IsSaved()) return;
  // Paid meanwhile, by another process: nothing is recorded.
  ShowFailure(this,
              outcome.kind == LOutcomeKind::kCancelled ? "This invoice is paid in full: there is nothing left to pay."
                                                       : outcome.message.c_str(),
              "Cannot Apply Payment");
}

void LDocumentPreviewWindow::DeleteDocument() {
  LProfile* profile = m_document.business;
  const char* number = m_document.number;
  const char* kind = m_kind.c_str();
  // The kind test matters to the rest of the method: both the wording and the deletion reach their
  // last case by elimination.
  if (!profile || !number || !*number || !LIsSalesDocumentKind(kind)) return;
  const char* which = DocumentPreviewIs(kind, "Invoice")             ? "invoice"
                      : DocumentPreviewIs(kind, "Recurring Invoice") ? "recurring invoice"
                      : DocumentPreviewIs(kind, "Order")             ? "order"
                      : DocumentPreviewIs(kind, "Recurring Order")   ? "recurring order"
                                                      : "quote";
  LShortString question;
  question.Append("Are you sure you want to delete the selected ");
  question.Append(which);
  question.Append("?");
  LShortString message;
  message.Append("Delete ");
  message.Append(kind);
  message.Append(" ?");
  // Cancel leaves the preview open and the document untouched.
  if (!ConfirmWithTwoButtons(m_view, question.c_str(), message.c_str(), "Delete", "Cancel")) return;
  // The preview closes once this command has finished, whatever the deletion found.
  LPrintPreviewWindow::OnCommand(kLCmdCloseToolWindow, 0);
  // A stock client's deletion queues the stock it gives back itself; the owner is told.
  const uint64_t queued = LClientStockRecordsWritten();
  if (DocumentPreviewIs(kind, "Invoice")) {
    (void)DeleteInvoice(profile, number);
  } else if (DocumentPreviewIs(kind, "Order")) {
    DeleteSalesOrder(*profile, number);
  } else if (DocumentPreviewIs(kind, "Quote")) {
    DeleteQuote(*profile, number);
  } else {
    // Only the two recurring kinds are left here. Each loses just its own schedule record.
    const char* folder = DocumentPreviewIs(kind, "Recurring Invoice") ? profile->m_recurringInvoices->Folder()
                                                       : profile->m_recurringOrders->Folder();
    if (LRecordExists(folder, number)) (void)LDeleteRecord(folder, number);
  }
  // Compares a running count taken before the deletion: 4 before and 6 after posts the command
  // once, not twice, while equal counts post nothing.
  if (LClientStockRecordsWritten() != queued) PostCommand(kLCmdItemSyncQueued);
}
