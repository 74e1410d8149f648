// The sales order and quote edit pages: construction (buttons, scripts), the opening with its
// working draft, the form's fields and total lines, the submit with its questions, Cancel, then
// the order's recurring schedule page and the registration.
#include "web/pages/sales_order_edit.h"


#include <algorithm>
#include <cstring>
#include <ctime>

#include "business/context/settings_records.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_schedules.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "web/pages/invoice_edit.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kSalesOrderEditCustomerContainer = kLDocCustomerContainer, kSalesOrderEditCustomerSelect = kLDocCustomerSelect;
constexpr int kSalesOrderEditCustomerInput = kLDocCustomerInput, kQuoteNumber = 110, kSalesOrderEditTerms = kLDocTerms, kSalesOrderEditDays = kLDocDays;
constexpr int kSalesOrderEditSalesPerson = kLDocSalesPerson, kSalesOrderEditTax = kLDocTax, kSalesOrderEditAddress = kLDocAddress, kSalesOrderEditShipTo = kLDocShipTo;
constexpr int kSalesOrderEditShipBy = kLDocShipBy, kSalesOrderEditTracking = kLDocTracking, kSalesOrderEditCustomerPO = kLDocCustomerPO, kSalesOrderEditNotes = kLDocNotes;
constexpr int kSalesOrderEditPrivateNotes = kLDocPrivateNotes, kSalesOrderEditDate = kLDocDate;

const char kSalesOrderOutOfDate[] =
    "This order form is out of date: another form was opened or its draft was discarded. Please open the order "
    "again.";
const char kInvoiceScheduleOutOfDate[] =
    "This schedule form is out of date: another invoice form was opened or its draft was discarded. Please open the "
    "invoice again.";
const char kQuoteOutOfDate[] =
    "This quote form is out of date: another form was opened or its draft was discarded. Please open the quote "
    "again.";

// The invoice values that give a sales document's totals: its lines and tax choice, no shipping.
LInvoiceValues TotalsValues(const LSalesDocumentValues& document) {
  return LLinesTotalsValues(document.customer.c_str(), document.date.c_str(), document.taxExempt, document.lines);
}

}  // namespace

// ---- Construction ----

SalesDocumentPropPage::SalesDocumentPropPage(LWebRequest& request, LDocumentKind kind)
    : LDocumentFormPage(request, kind), m_kind(kind) {
  okCaption = "Record";
  const char* type = LDocumentListType(request);
  const char* list = IsOrder() ? "orderlist" : "quotelist";
  m_listTarget = std::string(list) + "?type=" + type;
  // Added in reverse order of their display.
  if (IsOrder() && !m_mobile) AddSubmitButton("Save as Recurring", m_listTarget.c_str());
  AddSubmitButton("Save as Draft", m_listTarget.c_str());
  SetDocumentTargets(m_listTarget.c_str(), type);
  const char* id = request.Param("id");
  if (IsOrder()) {
    LLongString caption;
    if (*id) caption.AppendFormat("Edit Order [%s]", id);
    SetTitle(*id ? caption.c_str() : "New Sales Order");
  } else {
    SetTitle(*id ? "Edit Quote" : "Add New Quote");
  }
  AddScriptFormat("var iNoDiscountFixedItem = %d;\nvar szDiscountPercentageButton = \"%d\";\nvar nPrivileges = %d;\n"
                  "var bAllowEditing = %s;\nvar szDiscountText = 'Discount';\n",
                  kLNoFixedDiscountRow, 236, Privilege(), m_oldRates ? "false" : "true");
  AddScriptText(kLQuestionScript);
  const LStandardTopLinks links(list, IsOrder() ? "Orders List" : "Quotes List",
                                IsOrder() ? "help/ordermainweb.html" : "help/quotemainweb.html");
  AddTopLinks(m_mobile ? links + 1 : links);
}

const char* SalesDocumentPropPage::DraftsFolder() {
  if (IsOrder()) return m_profile.m_draftOrders ? m_profile.m_draftOrders->Folder() : nullptr;
  return m_profile.m_draftQuotes ? m_profile.m_draftQuotes->Folder() : nullptr;
}

const char* SalesDocumentPropPage::RecordedFolder() {
  if (IsOrder()) return m_profile.m_orders ? m_profile.m_orders->Folder() : nullptr;
  return m_profile.m_quotes ? m_profile.m_quotes->Folder() : nullptr;
}

// ---- Opening ----

std::string SalesDocumentPropPage::MakeWorkingDraft(LSalesDocumentValues values) {
  values.number = "";
  values.exitAction = LSalesExitAction::kDraft;
  values.saveNewItems = false;
  // Opening a form marks no quote: the quotes follow the order only when it is saved from the form.
  values.loadedQuotes.Clear();
  values.workingDraftOf = LSessionDraftOwner(m_request).c_str();
  LSalesDocumentResult result;
  const LOperationOutcome outcome = SaveSalesDocumentAsDraft(m_profile, m_kind, values, LAnswers(), result);
  return outcome.IsSaved() ? result.number.c_str() : "";
}

void SalesDocumentPropPage::BuildForm() {
  const std::string asked = m_request.Param("id");
  m_request.Params().Set("origid", asked.c_str());
  if (!IsBusinessOpen()) return;
  const std::string working = LSessionDraftOf(m_request, m_draftKind);
  const std::string oldId = *working.c_str() ? m_request.Session().GetValue("oldid") : "";
  const std::string quote = IsOrder() ? m_request.Param("quoteid") : "";
  LSalesDocumentValues values;
  // An order form opened again with its working draft (or the order that draft copies) edits it
  // again; every other opening makes a new working draft.
  if (quote.empty() && !asked.empty() && IsOrder() && !working.empty() && (asked == working || asked == oldId) &&
      LoadSalesDocumentValues(m_profile, m_kind, working.c_str(), values)) {
    m_request.Params().Set("id", working.c_str());
    SetFieldsFromValues(values);
    RememberKeptForm();
    return;
  }
  FillNewSalesDocumentDefaults(m_profile, time(nullptr), values);
  std::string editedId;
  if (!quote.empty()) {
    (void)FillOrderValuesFromQuotes(m_profile, quote.c_str(), "", values);
    if (!asked.empty()) editedId = asked;
  } else if (!asked.empty() && LoadSalesDocumentValues(m_profile, m_kind, asked.c_str(), values)) {
    editedId = asked;
  }
  // The previous working draft of an order form is replaced; a quote's stays (it may be a saved draft).
  if (IsOrder() && !working.empty()) LDeleteDraftOf(m_profile, m_draftKind, working.c_str(), false);
  const LSalesDocumentValues opened = values;
  const std::string draft = MakeWorkingDraft(values);
  if (draft.empty()) LShowWorkingDraftFailure(*this);
  LSetSessionDraft(m_request, m_draftKind, draft.c_str(), editedId.c_str());
  if (!quote.empty()) m_request.Session().SetValue("fromquote", quote.c_str());
  m_request.Params().Set("id", draft.c_str());
  LSalesDocumentValues shown;
  if (!draft.empty() && LoadSalesDocumentValues(m_profile, m_kind, draft.c_str(), shown)) values = std::move(shown);
  SetFieldsFromValues(values);
  // A new document is the web user's: its salesperson is that user's name, never the first
  // salesperson on file (which the set-up made of the operating-system user). Only a save of the
  // form writes it.
  if (editedId.empty() && quote.empty() && values.salesPerson.IsEmpty()) SetFieldText(kSalesOrderEditSalesPerson, WebUserName().c_str());
  if (!editedId.empty() && quote.empty() && !draft.empty()) {
    // What the form shows of the document it edits, read back as a submission of the unchanged
    // form reads it, for its save.
    LSalesDocumentValues posted;
    LPostedItemRows rows;
    LShortString unread;
    if (LReadPostedItemRows(m_profile, m_request.Params(), rows, unread)) ReadFormValues(rows, posted);
    RememberForm(SalesDocumentFormFields(), editedId.c_str(), opened, posted);
  }
}

void SalesDocumentPropPage::SetFieldsFromValues(const LSalesDocumentValues& values) {
  LWriteFormFields(*this, m_profile, SalesDocumentFormFields(), values, IsOrder() ? kLSalesOrderForm : kLSalesQuoteForm);
  SetFieldSelectedText(kSalesOrderEditCustomerSelect, values.customer.c_str());
  if (values.sameAsBilling) SetFieldText(kSalesOrderEditShipTo, "");
  LSetItemRowsFromLines(*this, values.lines, -1);
}

std::string SalesDocumentPropPage::WebUserName() {
  LShortString table;
  LDataRecord account;
  LWebAccountFields fields;
  if (LOpenWebAccountsTable(table) && LoadRequestWebAccount(m_request.Session().Values(), account, table.c_str()))
    LReadWebAccount(account, fields);
  return fields.displayName.empty() ? m_request.Session().GetValue("user") : fields.displayName;
}

// ---- The form ----

void SalesDocumentPropPage::WriteBody() {
  const bool readOnly = m_oldRates || IsViewer();
  const int rows = m_request.ParamInt("iRowLength", 0);
  const bool hideDiscount = LHideDiscountColumn(*this);
  if (IsOrder())
    AddScriptFormat(
        "function EvOnLoad() {\ndocument.getElementById(%d).disabled = (document.getElementById(%d).selectedIndex != 1);\n"
        "createEditableSelect(document.getElementById(%d));createEditableSelect(document.getElementById(%d));\n}\n",
        kSalesOrderEditDays, kSalesOrderEditTerms, kSalesOrderEditSalesPerson, kSalesOrderEditShipBy);
  else
    AddScriptFormat("function EvOnLoad() {\ncreateEditableSelect(document.getElementById(%d));\n}\n", kSalesOrderEditSalesPerson);
  WriteFormStart(m_oldRates);

  std::vector<std::string> customers = {""};
  for (std::string& key : LTableKeys(m_profile, "Customers")) customers.push_back(std::move(key));
  WriteEditableSelectField(kSalesOrderEditCustomerSelect, kSalesOrderEditCustomerInput, kSalesOrderEditCustomerContainer, "Customer:", customers, readOnly,
                           "data-onchange=\"onCustomerSelChange(108)\"", "data-onchange=\"onCustomerEditChange(109)\"");
  m_request.Printf("<tr><td>Date:</td><td><input name=213 id=213 size=24 value=\"%A\"%s></td></tr>",
                   GetFieldText(kSalesOrderEditDate), readOnly ? " readonly" : " data-onchange=\"doChangeDate();\"");
  if (IsOrder()) {
    // The open quotes, and the one the order names.
    std::vector<std::string> quotes = {""};
    const char* linked = GetFieldSelectedText(kQuoteNumber);
    if (m_profile.m_quotes) {
      LDataRecord quote;
      LDocumentListRow shown;
      for (LDataRecordIterator scan(m_profile.m_quotes->Folder(), &quote); quote.IsBound(); scan.Next(&quote)) {
        LReadDocumentListRow(quote, shown);
        if (shown.status == 0 || strcmp(quote.Key(), linked) == 0) quotes.emplace_back(quote.Key());
      }
    }
    if (readOnly) {
      m_request.Printf("<tr><td>Quote Number:</td><td><input name=110 id=110 size=24 readonly class=linkednumber "
                       "value=\"%A\"></td></tr>", linked);
    } else {
      // Choosing a quote opens the form again, made from that quote.
      LLongString reopen;
      const char* type = m_request.Param("type");
      reopen.AppendFormat("orderprop?type=%U", *type ? type : "all");
      if (*m_request.Param("cncl"))
        reopen.AppendFormat("&cncl=%U", m_request.Param("cncl"));
      else if (*m_request.Param("origid"))
        reopen.AppendFormat("&id=%U&oldrate=%U", m_request.Param("origid"), m_oldRates ? "true" : "false");
      reopen.Append("&quoteid=");
      AddScriptFormat("function doChangeQuote(obj) {var v = obj.options[obj.selectedIndex].text; if (!v) return;"
                      "window.location = '%V' + encodeURIComponent(v);}\n",
                      reopen.c_str());
      m_request.Printf("<tr><td>Quote Number:</td><td><select name=110 id=110 data-onchange=\"doChangeQuote(this);\">");
      WriteSelectOptions(quotes, GetFieldText(kQuoteNumber));
      m_request.Printf("</select></td></tr>");
    }
    WriteTermsRows();
    WriteComboTextField(kSalesOrderEditTracking, "Tracking Ref No.:", "", 24, true);
    WriteComboTextField(kSalesOrderEditCustomerPO, "Customer PO No.:", "", 24, true);
  }
  m_request.Printf("<tr><td>Salesperson:</td><td><input name=120 id=120 size=22 data-choices=\"%s\" value=\"%A\"></td></tr>",
                   LJoinedChoices(LTableKeys(m_profile, "SalesPerson", 1000)).c_str(), GetFieldText(kSalesOrderEditSalesPerson));
  if (IsOrder())
    m_request.Printf("<tr><td>Ship By:</td><td><input name=137 id=137 size=22 data-choices=\"%s\" value=\"%A\"></td></tr>",
                     LJoinedChoices(LTableKeys(m_profile, "ShipBy", 1000)).c_str(), GetFieldText(kSalesOrderEditShipBy));
  WriteCustomerTaxRow(kSalesOrderEditTax, readOnly);
  WriteTextArea(kSalesOrderEditAddress, "Bill To:", 3, 40);
  WriteTextArea(kSalesOrderEditShipTo, "Ship To:", 3, 40);
  WriteTextArea(kSalesOrderEditNotes, "Comments:", 2, 40);
  WriteTextArea(kSalesOrderEditPrivateNotes, "Private Comments:", 2, 40);
  m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
  WriteItemTable(rows, hideDiscount, readOnly);
  if (*m_request.Param("id")) {
    LSalesDocumentValues draft;
    if (LoadSalesDocumentValues(m_profile, m_kind, m_request.Param("id"), draft))
      LWriteDocumentTotalLines(*this, TotalsValues(draft), false);
  }
  if (!readOnly) LWriteItemButtons(m_request);
  WriteHiddenField("iDiscountFixed", m_request.Param("iDiscountFixed", "-2"));
}

// ---- Submit ----

void SalesDocumentPropPage::ReadFormValues(const LPostedItemRows& rows, LSalesDocumentValues& values) {
  LReadFormFields(*this, m_profile, SalesDocumentFormFields(), values, IsOrder() ? kLSalesOrderForm : kLSalesQuoteForm);
  values.sameAsBilling = values.shipToAddress.IsEmpty() || values.shipToAddress.View() == values.address.View();
  if (IsOrder()) {
    // The quote this form was made from, else the one chosen, is ordered by the save.
    values.loadedQuotes = m_request.Session().GetValue("fromquote");
    if (values.loadedQuotes.IsEmpty()) values.loadedQuotes = values.quoteLink;
  }
  values.lines = rows.lines;
  values.useOldTaxRates = m_oldRates;
  values.saveNewItems = false;
}

bool SalesDocumentPropPage::ValidateForm() {
  if (IsOrder() && !IsUnsignedDecimalText(m_profile, GetFieldText(kSalesOrderEditDays))) {
    ShowFormError("The Days must be positive number.");
    return false;
  }
  const std::string date = GetFieldTextTrimmed(kSalesOrderEditDate);
  if (date.empty() || !LIsValidDateText(date.c_str())) {
    if (IsOrder())
      ShowFormError("Please enter a valid order date.");
    else
      SetFieldError(kSalesOrderEditDate, "Please enter a valid quote date.");
    return false;
  }
  if (GetFieldTextTrimmed(kSalesOrderEditCustomerInput).empty()) {
    SetFieldError(kSalesOrderEditCustomerContainer, "Please enter the customer name.");
    return false;
  }
  return true;
}

bool SalesDocumentPropPage::OnSubmit() {
  if (!IsCurrentForm(IsOrder() ? kSalesOrderOutOfDate : kQuoteOutOfDate)) return false;
  const std::string working = LSessionDraftOf(m_request, m_draftKind);
  const std::string pressed = m_request.Param("submit");
  const bool draft = pressed == "Save as Draft";
  const bool recurring = IsOrder() && pressed == "Save as Recurring";
  if (!draft && m_oldRates) {
    ShowFormError("A document opened with its old tax rates cannot be recorded.");
    return false;
  }
  if (!draft && !recurring && !ValidateForm()) return false;
  LPostedItemRows rows;
  if (!ReadRows(!draft && !recurring, rows)) return false;
  // A viewer's submission stores nothing.
  if (IsViewer()) return true;
  LSalesDocumentValues values;
  ReadFormValues(rows, values);
  const std::string oldId = m_request.Session().GetValue("oldid");
  if (!ReadFormBase(oldId.c_str(), values.formBase)) return false;
  // Item codes the Items list lacks are offered to it once the document is saved.
  const bool newItems = HasUnknownItemCodes();
  const char* type = m_request.Param("type", "recorded");
  const char* list = IsOrder() ? "orderlist" : "quotelist";
  const char* itemsSave = IsOrder() ? "orderitemssave" : "quoteitemssave";
  {
    // The customer the form was opened with: a different, unknown name asks whether to rename it.
    LSalesDocumentValues stored;
    if (LoadSalesDocumentValues(m_profile, m_kind, working.c_str(), stored)) values.chosenCustomer = stored.customer;
  }
  const char* drafts = DraftsFolder();
  const bool oldIsDraft = !oldId.empty() && drafts && LRecordExists(drafts, oldId.c_str());
  LSalesDocumentResult result;
  if (draft || recurring) {
    // Saved as a draft: into the draft being edited, else the working draft becomes it. A recurring
    // save keeps the working draft for the schedule page.
    values.number = draft && oldIsDraft ? oldId.c_str() : working.c_str();
    values.exitAction = LSalesExitAction::kDraft;
    if (recurring) values.workingDraftOf = LSessionDraftOwner(m_request).c_str();
    const LOperationOutcome outcome = SaveSalesDocumentAsDraft(m_profile, m_kind, values, LAnswers(), result);
    if (!outcome.IsSaved()) {
      ShowOutcomeAt(outcome, kSalesControlDate, kSalesControlCustomer, 0, 0, "The document could not be saved.");
      return false;
    }
    if (recurring) {
      LLongString target;
      target.AppendFormat("orderschedulesave?type=%U&id=%U", *type ? type : "recorded", result.number.c_str());
      if (newItems)
        LOfferNewItems(*this, itemsSave, type, target.c_str(), result.number.c_str());
      else
        Redirect(target.c_str());
      return true;
    }
    if (working != result.number.c_str()) LDeleteDraftOf(m_profile, m_draftKind, working.c_str(), false);
    TakeOverQuotes(values);
    LClearSessionDraft(m_request);
    LNoteSavedDocument(m_request, list, result.number.c_str());
    if (newItems) LOfferNewItems(*this, itemsSave, type, list, result.number.c_str());
    return true;
  }
  const char* recorded = RecordedFolder();
  const bool reRecord = !oldId.empty() && recorded && LRecordExists(recorded, oldId.c_str());
  values.number = reRecord ? oldId.c_str() : working.c_str();
  values.exitAction = LSalesExitAction::kRecord;
  const LAnswers answers = LReadPageAnswers(m_request.Param("answers"));
  const LOperationOutcome outcome = IsOrder() ? RecordSalesOrder(m_profile, values, answers, result)
                                              : RecordQuote(m_profile, values, answers, result);
  if (LAskedOrCancelled(m_request, outcome)) return false;
  if (!outcome.IsSaved()) {
    ShowOutcomeAt(outcome, kSalesControlDate, kSalesControlCustomer, 0, 0, "The document could not be saved.");
    return false;
  }
  // The working draft of a recorded document edited, and the draft this one was made from, go.
  LDeleteDraftOf(m_profile, m_draftKind, working.c_str(), false);
  if (oldIsDraft) LDeleteDraftOf(m_profile, m_draftKind, oldId.c_str(), false);
  TakeOverQuotes(values);
  LClearSessionDraft(m_request);
  LNoteSavedDocument(m_request, list, result.number.c_str());
  if (newItems) LOfferNewItems(*this, itemsSave, type, m_request.Param("onok", m_listTarget.c_str()), result.number.c_str());
  return true;
}

void SalesDocumentPropPage::TakeOverQuotes(const LSalesDocumentValues& values) {
  // The working draft already names its quote, so the save itself sees no new link to mark.
  if (IsOrder() && !values.loadedQuotes.IsEmpty()) (void)SetDocumentsStatus(m_profile, LDocumentKind::kQuote, values.loadedQuotes.c_str(), 1);
}

void SalesDocumentPropPage::OnCancel() {
  LCancelSessionDraft(m_request, m_profile, m_draftKind);
}

// ---- The recurring schedule pages ----

namespace {

const char* const kIntervals[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                  "Quarterly", "6 Monthly",   "Annually", "2 Years"};

// The control IDs of the start date, interval and the two check boxes.
struct ScheduleControls {
  int start, interval, replaceText, updatePrices;
};
constexpr ScheduleControls kInvoiceSchedule = {141, 142, 139, 158};
constexpr ScheduleControls kOrderSchedule = {162, 163, 160, 161};

// "invoiceschedule" and "orderschedule" (save: false) edit the schedule of the recurring document
// "id": its fields are written under the template's run lock, so an edit never crosses a run that
// is making a document of it. "invoiceschedulesave" and "orderschedulesave" (save: true) turn the
// working draft "id" that the edit page just saved into a schedule (SaveInvoiceDraftAsRecurring,
// SaveSalesOrderAsRecurring): into the schedule the form was opened with (the session's "oldid")
// or a new one, whose first document is made at once when it is due.
class RecurringSchedulePage : public LWebFormPage {
 public:
  RecurringSchedulePage(LWebRequest& request, bool invoices, bool save)
      : LWebFormPage(request, 0), m_invoices(invoices), m_save(save), m_ids(invoices ? kInvoiceSchedule : kOrderSchedule) {
    okCaption = "Record";
    SetTitle(invoices ? "Recurring Invoice Schedule" : "Recurring Order Schedule");
    if (save) {
      const char* type = request.Param("type", invoices ? "recurring" : "recorded");
      m_back = std::string(invoices ? "invoicelist?type=" : "orderlist?type=") +
               (*type ? type : invoices ? "recurring" : "recorded");
      request.Params().Set("onok", m_back.c_str());
      // Cancel goes back to the invoice form of the draft.
      if (invoices) request.Params().Set("oncancel", (std::string("invoiceprop?id=") + request.Param("id")).c_str());
    }
    AddScriptFormat("var nPrivileges = %d;\n"
                    "function doOnLoad() {if (nPrivileges == 3) {var f = document.getElementsByTagName('input');"
                    "for (var i = 0; i < f.length; i++) if (f[i].value == 'Record') f[i].disabled = true;}"
                    "if (typeof EvOnLoad == 'function') EvOnLoad();}\nwindow.onload = doOnLoad;\n",
                    LIsWebViewer(request) ? 3 : 0);
    const LWebTopLink links[] = {
        {"main", "Main", false},
        {invoices ? "invoicelist" : "orderlist", invoices ? "Invoices List" : "Orders List", false},
        {"logoff", "Log Off", false},
        {invoices ? "help/recurringinvoicescheduleweb.html" : "help/recurringorderscheduleweb.html", "Help", true},
        {nullptr, nullptr, false}};
    AddTopLinks(links);
  }


  void BuildForm() override {
    LProfile profile;
    LDataRecord schedule;
    if (!LOpenSessionBusiness(m_request, profile)) return;
    // A document saved again as recurring shows the schedule it came from.
    const bool fromSchedule = m_save && Load(profile, OldSchedule(profile).c_str(), schedule, false);
    if (!fromSchedule && !Load(profile, m_request.Param("id"), schedule, m_save)) return;
    LRecurringScheduleValues values;
    ReadRecurringSchedule(schedule, values);
    SetFieldText(m_ids.start, values.start.c_str());
    SetFieldInt(m_ids.interval, values.interval);
    if (!m_save || fromSchedule) {
      SetFieldText(m_ids.replaceText, values.replaceText ? "1" : "");
      SetFieldText(m_ids.updatePrices, values.updatePrices ? "1" : "");
    }
  }

  void WriteBody() override {
    WriteHiddenField("type", m_request.Param("type", "recorded"));
    WriteHiddenField("id", m_request.Param("id"));
    WriteScripts();
    m_request.Printf("<tr><td>");
    WriteDateField(m_ids.start, "Start Date:", GetFieldText(m_ids.start), GetFieldTitle(m_ids.start));
    m_request.Printf("</td></tr>");
    WriteSelect(m_ids.interval, "Interval:", kIntervals, 8);
    WriteCheckBox(m_ids.replaceText, "Replace the string %period% in any description with dates");
    WriteCheckBox(m_ids.updatePrices, "Update the prices of any items which have been changed");
  }

  bool OnSubmit() override {
    const std::string id = m_request.Param("id");
    if (m_save && (id.empty() || id != LSessionDraftOf(m_request, DraftKind()))) {
      ShowFormError(m_invoices ? kInvoiceScheduleOutOfDate : kSalesOrderOutOfDate);
      return false;
    }
    std::string start;
    if (!ReadDateField(m_ids.start, "Please enter a valid recurring start date.", start)) return false;
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    if (!m_save) return EditSchedule(profile, id, start);
    return m_invoices ? SaveInvoiceSchedule(profile, id, start) : SaveNewSchedule(profile, id, start);
  }

  // The order's Cancel drops its working draft; the invoice's goes back to the invoice form.
  void OnCancel() override {
    if (!m_save || m_invoices) return;
    const std::string working = LSessionDraftOf(m_request, LDocumentKind::kOrder);
    if (working.empty() || working != m_request.Param("id")) return;
    LProfile profile;
    if (LOpenSessionBusiness(m_request, profile)) LDeleteDraftOf(profile, LDocumentKind::kOrder, working.c_str(), false);
    LClearSessionDraft(m_request);
  }

 private:
  const char* RecurringFolder(LProfile& profile) const {
    if (m_invoices) return profile.m_recurringInvoices ? profile.m_recurringInvoices->Folder() : nullptr;
    return profile.m_recurringOrders ? profile.m_recurringOrders->Folder() : nullptr;
  }

  LDocumentKind DraftKind() const { return m_invoices ? LDocumentKind::kInvoice : LDocumentKind::kOrder; }
  // A check box is posted (as "1") only when it is checked.
  bool IsChecked(int id) const { return *GetFieldText(id) != 0; }

  // A schedule of the edit pages, or (draft) the working draft of a save page.
  bool Load(LProfile& profile, const char* id, LDataRecord& record, bool draft) {
    const LTableHandle* drafts = m_invoices ? static_cast<const LTableHandle*>(profile.m_draftInvoices.get())
                                            : profile.m_draftOrders.get();
    const char* folder = draft ? (drafts ? drafts->Folder() : nullptr) : RecurringFolder(profile);
    return *id && folder && record.Load(folder, id);
  }

  // The schedule the session's document form was opened with; empty when it was none.
  std::string OldSchedule(LProfile& profile) const {
    if (!*LSessionDraftOf(m_request, DraftKind())) return "";
    const std::string oldId = m_request.Session().GetValue("oldid");
    const char* recurring = RecurringFolder(profile);
    return !oldId.empty() && recurring && LRecordExists(recurring, oldId.c_str()) ? oldId : "";
  }

  void ReadSchedule(const std::string& start, LRecurringScheduleValues& out) {
    StartText(start, out.start);
    out.interval = std::clamp(GetFieldInt(m_ids.interval), 0, 7);
    out.replaceText = IsChecked(m_ids.replaceText);
    out.updatePrices = IsChecked(m_ids.updatePrices);
  }

  static void StartText(const std::string& typed, LShortString& out) {
    LTime day = 0;
    LParseDateTime(&day, typed.c_str(), "00:00:00");
    LFormatDate(day, out);
  }

  bool EditSchedule(LProfile& profile, const std::string& id, const std::string& start) {
    LRecurringScheduleValues schedule;
    ReadSchedule(start, schedule);
    const LOperationOutcome outcome =
        EditRecurringSchedule(profile, m_invoices ? LDocumentKind::kInvoice : LDocumentKind::kOrder,
                              id.c_str(), schedule, LGetRecordLockTimeout());
    if (!outcome.IsSaved()) ShowFormError(outcome.message.c_str());
    return outcome.IsSaved();
  }

  bool SaveInvoiceSchedule(LProfile& profile, const std::string& id, const std::string& start) {
    LRecurringScheduleValues schedule;
    ReadSchedule(start, schedule);
    const std::string oldId = m_request.Session().GetValue("oldid");
    LInvoiceResult result;
    const LOperationOutcome outcome = SaveInvoiceDraftAsRecurring(profile, id.c_str(), OldSchedule(profile).c_str(),
                                                                  oldId.c_str(), schedule, result, nullptr);
    // Once the schedule is saved its draft is gone, so the form is done even when the first run
    // failed (the message says so). A saved draft the form was opened with became the schedule.
    if (!result.number.IsEmpty()) {
      LDeleteDraftOf(profile, LDocumentKind::kInvoice, oldId.c_str(), false);
      LClearSessionDraft(m_request);
    }
    if (!outcome.IsSaved()) {
      if (outcome.kind == LOutcomeKind::kRefused)
        SetFieldError(m_ids.start, outcome.message.c_str());
      else
        ShowFormError(outcome.message.IsEmpty() ? "The schedule could not be saved." : outcome.message.c_str());
      return false;
    }
    return true;
  }

  bool SaveNewSchedule(LProfile& profile, const std::string& id, const std::string& start) {
    LRecurringScheduleValues schedule;
    ReadSchedule(start, schedule);
    const std::string oldId = m_request.Session().GetValue("oldid");
    LSalesDocumentResult result;
    const LOperationOutcome outcome = SaveSalesOrderDraftAsRecurring(
        profile, id.c_str(), OldSchedule(profile).c_str(), oldId.c_str(), schedule, time(nullptr), result);
    if (outcome.IsRefused() && strcmp(outcome.field, "RecurStart") == 0) {
      SetFieldError(m_ids.start, outcome.message.c_str());
      return false;
    }
    if (!outcome.IsSaved()) {
      ShowFormError(outcome.message.IsEmpty() ? "The schedule could not be saved." : outcome.message.c_str());
      return false;
    }
    // The quotes the order form was made from are taken over by the schedule.
    const char* quotes = m_request.Session().GetValue("fromquote");
    if (*quotes) (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, quotes, 1);
    LClearSessionDraft(m_request);
    return true;
  }

  bool m_invoices;
  bool m_save;
  ScheduleControls m_ids;
  std::string m_back;
};

template <bool kInvoices, bool kSave>
void HandleSchedulePage(LWebRequest& request) {
  RecurringSchedulePage page(request, kInvoices, kSave);
  page.Serve();
}

}  // namespace

void LRegisterSalesOrderEditPages(LWebPageRegistry& registry) {
  registry.Register("orderprop", LServeWebPage<OrderPropPage>, kLPageDocumentForm);
  registry.Register("quoteprop", LServeWebPage<QuotePropPage>, kLPageDocumentForm);
  constexpr unsigned kScheduleForm = kLPageNeedsSession | kLPageChangesOnAnswer;
  registry.Register("invoiceschedule", HandleSchedulePage<true, false>, kScheduleForm);
  registry.Register("orderschedule", HandleSchedulePage<false, false>, kScheduleForm);
  registry.Register("invoiceschedulesave", HandleSchedulePage<true, true>, kScheduleForm);
  registry.Register("orderschedulesave", HandleSchedulePage<false, true>, kScheduleForm);
}
