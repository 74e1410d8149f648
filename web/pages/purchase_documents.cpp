// The purchase order and bill pages: construction, the opening with its working draft, the form's
// fields and total lines, the submit and Cancel.
#include "web/pages/purchase_documents.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_forms.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "web/pages/document_form.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/pages/web_page.h"
#include "web/server/web_request.h"

namespace {

// These are the page's own field numbers. 106 is the container of the supplier pair, 107 its
// select and 108 its text field, and WriteBody repeats 107 and 108 as literals in the onchange
// handlers, so both places have to change together.
constexpr int kSupplierContainer = 106, kSupplierSelect = 107, kSupplierInput = 108, kPurchaseDocumentsOrderNumber = 109;
constexpr int kPurchaseDocumentsTax = kLDocTax, kPurchaseDocumentsAddress = kLDocAddress, kPurchaseDocumentsShipTo = kLDocShipTo, kShipBy = 137, kPurchaseDocumentsTracking = 140;
constexpr int kPurchaseDocumentsNotes = kLDocNotes, kPurchaseDocumentsPrivateNotes = kLDocPrivateNotes, kPurchaseDocumentsDate = kLDocDate;
// The controls the operations name in their refusals.
constexpr int kOrderDateControl = 213, kOrderSupplierControl = 108;
// The operations number their controls differently from the page. A bill refusal naming 106 means
// the date, although 106 on the page is the supplier container. ShowOutcome therefore translates
// these numbers into page fields instead of using them directly.
constexpr int kBillDateControl = 106, kBillSupplierControl = 125;

const char kPurchaseOrderOutOfDate[] =
    "This purchase order form is out of date: another form was opened or its draft was discarded. Please open the "
    "purchase order again.";
const char kBillOutOfDate[] =
    "This bill form is out of date: another form was opened or its draft was discarded. Please open the bill again.";

// Serves both document kinds, with m_bill choosing the tables, captions and operations. BuildForm
// copies the opened values into a new working draft and puts its number in the session and in
// "id". WriteBody reads that draft back for the total lines. OnSubmit checks the form against the
// session, saves through the purchase operations, and then deletes the drafts that are no longer
// needed. A refused submit leaves the working draft and the session as they were, so the same form
// can be sent again.
class PurchaseDocumentPage : public LDocumentFormPage {
 public:
  PurchaseDocumentPage(LWebRequest& request, bool bill)
      : LDocumentFormPage(request, bill ? LDocumentKind::kBill : LDocumentKind::kPurchaseOrder, true), m_bill(bill) {
    okCaption = "Record";
    const char* list = bill ? "billlist" : "porderlist";
    const char* type = LDocumentListType(request);
    // Until the purchase lists are served the forms return to the supplier list.
    m_listTarget = LWebPageIsServed(request, list) ? std::string(list) + "?type=" + type
                                                   : std::string("supplierlist");
    // The home page's links name the purchase lists as onok and oncancel: until they are served,
    // the form returns to the supplier list instead of the main page.
    for (const char* target : {"onok", "oncancel"})
      if (*request.Param(target) && !LWebPageIsServed(request, request.Param(target)))
        request.Params().Set(target, m_listTarget.c_str());
    // OnSubmit recognises a draft save by comparing the posted "submit" value with this exact
    // caption, so both texts must stay equal.
    AddSubmitButton("Save as Draft", m_listTarget.c_str());
    SetDocumentTargets(m_listTarget.c_str(), type);
    // "id" is read before BuildForm replaces it with the working draft's number, so opening a new
    // document still gets the title for adding one.
    const bool editing = *request.Param("id") != 0;
    if (bill)
      SetTitle(editing ? "Edit Accounts Payable" : "Enter a new Accounts Payable");
    else
      SetTitle(editing ? "Edit Purchase Order" : "Add New Purchase Order");
    AddScriptFormat("var iNoDiscountFixedItem = %d;\nvar szDiscountPercentageButton = \"%d\";\nvar nPrivileges = %d;\n"
                    "var bAllowEditing = %s;\nvar szDiscountText = 'Discount';\n",
                    kLNoFixedDiscountRow, 236, Privilege(), m_oldRates ? "false" : "true");
    AddScriptText(kLQuestionScript);
    const bool listServed = LWebPageIsServed(request, list);
    const LWebTopLink links[] = {
        {"main", "Main", false},
        {listServed ? list : "supplierlist",
         listServed ? (bill ? "Accounts Payable List" : "Purchase Orders List") : "Suppliers List", false},
        {"logoff", "Log Off", false},
        {bill ? "help/bill.html" : "help/porderweb.html", "Help", true},
        {nullptr, nullptr, false}};
    // A phone starts at the second entry and so loses the Main link. The entry of null pointers
    // ends the list in both cases.
    AddTopLinks(m_mobile ? links + 1 : links);
  }

  // For a bill, "orderid" wins over "id": with orderid=7 and id=3 the form is filled from order 7
  // and id 3 is not loaded. A source that cannot be loaded gives a new document instead. The
  // number in edited is set only after a successful load, so a failed one does not tie the session
  // draft to a document that was not read.
  void BuildForm() override {
    const std::string asked = m_request.Param("id");
    // "id" is overwritten below with the working draft's number, so the number asked for is kept
    // here under "origid".
    m_request.Params().Set("origid", asked.c_str());
    if (!IsBusinessOpen()) return;
    LShortString today;
    LFormatDate(time(nullptr), today);
    LPurchaseFormValues values;
    std::string edited;
    const std::string order = m_bill ? m_request.Param("orderid") : "";
    if (!order.empty()) {
      if (!FillBillFormFromPurchaseOrder(m_profile, order.c_str(), today.c_str(), values)) NewDefaults(today, values);
    } else if (!asked.empty() && Load(asked.c_str(), values)) {
      edited = asked;
    } else {
      NewDefaults(today, values);
    }
    // The draft is made on every opening, before anything is typed. The document opened is only
    // read here; it is not written to until a submit succeeds.
    const std::string draft = MakeWorkingDraft(values);
    if (draft.empty()) LShowWorkingDraftFailure(*this);
    LSetSessionDraft(m_request, m_draftKind, draft.c_str(), edited.c_str());
    m_request.Params().Set("id", draft.c_str());
    SetFieldsFromValues(values);
  }

  void WriteBody() override {
    // Old tax rates and a viewer's account both make the fields read-only, but OnSubmit treats
    // them differently: old rates refuse a recording, while a viewer's submit ends without saving.
    const bool readOnly = m_oldRates || IsViewer();
    const int rows = m_request.ParamInt("iRowLength", 0);
    const bool hideDiscount = LHideDiscountColumn(*this);
    WriteFormStart(m_oldRates);
    // The leading empty entry lets the select show that no supplier is chosen. The loop holds the
    // result in kept because the summaries must stay alive while they are walked.
    std::vector<std::string> suppliers = {""};
    for (const auto kept = ListSupplierSummaries(m_profile); const LSupplierSummary& supplier : *kept)
      if (!supplier.name.empty()) suppliers.push_back(supplier.name);
    WriteEditableSelectField(kSupplierSelect, kSupplierInput, kSupplierContainer, "Supplier:", suppliers, readOnly,
                             "data-onchange=\"onSupplierSelChange(107)\"", "data-onchange=\"onSupplierEditChange(108)\"");
    m_request.Printf("<tr><td><label for=213>Date:</label></td><td><input name=213 id=213 size=24 value=\"%A\"%s></td></tr>",
                     GetFieldText(kPurchaseDocumentsDate), readOnly ? " readonly" : " data-onchange=\"doChangeDate();\"");
    // The order number and the total lines come from the stored draft that "id" names, not from
    // the posted fields. A form shown again after a refusal therefore has the totals of the draft
    // as last saved. Without a readable draft neither is written.
    LPurchaseFormValues working;
    const bool haveDraft = *m_request.Param("id") && Load(m_request.Param("id"), working);
    // The input has an id but no name, so browsers do not post it. OnSubmit takes the order number
    // from the stored draft for the same reason.
    if (m_bill && haveDraft && !working.orderNumber.IsEmpty())
      m_request.Printf("<tr><td>Order Number:</td><td><input id=109 size=24 readonly class=linkednumber "
                       "value=\"%A\"></td></tr>",
                       working.orderNumber.c_str());
    WriteComboTextField(kShipBy, "Ship By:", readOnly ? "readonly" : "", 24, true);
    WriteComboTextField(kPurchaseDocumentsTracking, "Tracking Ref No.:", readOnly ? "readonly" : "", 24, true);
    WriteCustomerTaxRow(kPurchaseDocumentsTax, readOnly);
    WriteTextArea(kPurchaseDocumentsAddress, m_bill ? "Bill To:" : "Vendor address:", 3, 40);
    WriteTextArea(kPurchaseDocumentsShipTo, "Ship To:", 3, 40);
    WriteTextArea(kPurchaseDocumentsNotes, m_bill ? "Bill Notes:" : "Comments:", 2, 40);
    WriteTextArea(kPurchaseDocumentsPrivateNotes, m_bill ? "Internal Notes:" : "Private Comments:", 2, 40);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    WriteItemTable(rows, hideDiscount, readOnly);
    if (haveDraft) {
      if (m_bill) {
        LInvoiceTotals totals;
        if (CalculateBillFormTotals(m_profile, working, totals)) LWriteTotalLineTexts(*this, totals, false);
      } else {
        LWriteDocumentTotalLines(
            *this, LLinesTotalsValues(working.supplier.c_str(), working.date.c_str(), working.taxExempt, working.lines),
            false);
      }
    }
    if (!readOnly) {
      if (m_bill)
        m_request.Printf("<tr><td colspan=2><input type=button name=148 id=148 value='Add Item' "
                         "data-onclick=\"doAddRowByButton(0);\"></td></tr>");
      else
        LWriteItemButtons(m_request);
    }
    WriteHiddenField("iDiscountFixed", m_request.Param("iDiscountFixed", "-2"));
  }

  // The checks run from cheapest to most binding: current form, old rates, fields, rows, viewer,
  // and then the save. Nothing is stored before the save, and drafts are deleted only after it has
  // succeeded.
  bool OnSubmit() override {
    if (!IsCurrentForm(m_bill ? kBillOutOfDate : kPurchaseOrderOutOfDate)) return false;
    // The working draft's number is taken from the session rather than from the form, so the
    // posted "id" does not decide which draft is overwritten or deleted.
    const std::string working = LSessionDraftOf(m_request, m_draftKind);
    const bool draft = strcmp(m_request.Param("submit"), "Save as Draft") == 0;
    if (!draft && m_oldRates) {
      ShowFormError("A document opened with its old tax rates cannot be recorded.");
      return false;
    }
    // A draft may be incomplete: it skips ValidateForm, and ReadRows is told not to apply the
    // checks meant for recording. ReadRows can still refuse it.
    if (!draft && !ValidateForm()) return false;
    LPostedItemRows rows;
    if (!ReadRows(!draft, rows)) return false;
    if (IsViewer()) return true;  // a viewer's submission stores nothing
    LPurchaseFormValues values;
    ReadFormValues(rows, values);
    if (m_bill) {
      // The purchase order a bill was made from stays with its working draft, never with the form.
      LPurchaseFormValues stored;
      if (Load(working.c_str(), stored)) values.orderNumber = stored.orderNumber;
    }
    // The old number may name a draft or a recorded document, so both tables are asked. If that
    // document has been deleted since the form was opened, both answers are false and the submit
    // is saved as a new one.
    const std::string oldId = m_request.Session().GetValue("oldid");
    const char* drafts = DraftsFolder();
    const bool oldIsDraft = !oldId.empty() && drafts && LRecordExists(drafts, oldId.c_str());
    const char* recorded = RecordedFolder();
    const bool oldIsRecorded = !oldId.empty() && recorded && LRecordExists(recorded, oldId.c_str());
    LShortString number;
    LOperationOutcome outcome;
    if (draft) {
      // Into the draft being edited, else the working draft becomes the draft.
      number = oldIsDraft ? oldId.c_str() : working.c_str();
      // The empty owner, like SaveOrder's default, saves the draft without the session's mark that
      // MakeWorkingDraft gives a working draft. It becomes an ordinary draft.
      outcome = m_bill ? SaveBillFormDraft(m_profile, values, "", number) : SaveOrder(values, number, true);
    } else if (m_bill) {
      // A new bill goes in with an empty number, while a new order goes in with its working
      // draft's number. In both cases a recorded document being edited keeps its own number.
      if (oldIsRecorded) number = oldId.c_str();
      outcome = RecordBillForm(m_profile, values, m_request.Session().GetValue("user"),
                               LReadPageAnswers(m_request.Param("answers")), number);
    } else {
      number = oldIsRecorded ? oldId.c_str() : working.c_str();
      outcome = SaveOrder(values, number, false);
    }
    // A question to the user or a cancelled operation is dealt with before the test for success;
    // otherwise it would be shown as a failed save.
    if (LAskedOrCancelled(m_request, outcome)) return false;
    if (!outcome.IsSaved()) {
      ShowOutcome(outcome);
      return false;
    }
    // The working draft, and on recording the draft the form was opened with, go.
    if (!(number == working.c_str())) LDeleteDraftOf(m_profile, m_draftKind, working.c_str(), false);
    // Take a form opened from draft A with working draft B. Recording it deletes B, if the result
    // has another number, and then A. Save as Draft writes into A and deletes only B, which is why
    // this line must not run for a draft save.
    if (!draft && oldIsDraft) LDeleteDraftOf(m_profile, m_draftKind, oldId.c_str(), false);
    LClearSessionDraft(m_request);
    return true;
  }

  void OnCancel() override {
    LCancelSessionDraft(m_request, m_profile, m_draftKind);
  }

 private:
  // The two tables have different types, so one side is cast to the common base for the
  // conditional to compile. Null means the table is not there, and callers test for it before
  // looking up a record.
  const char* DraftsFolder() {
    const LTableHandle* table = m_bill ? static_cast<const LTableHandle*>(m_profile.m_draftBills.get())
                                       : m_profile.m_draftPOrders.get();
    return table ? table->Folder() : nullptr;
  }
  const char* RecordedFolder() {
    const LTableHandle* table =
        m_bill ? static_cast<const LTableHandle*>(m_profile.m_bills.get()) : m_profile.m_pOrders.get();
    return table ? table->Folder() : nullptr;
  }

  bool Load(const char* number, LPurchaseFormValues& values) {
    return LoadPurchaseForm(m_profile, m_bill ? LDocumentKind::kBill : LDocumentKind::kPurchaseOrder, number, values);
  }

  // A new document: dated today, shipped to the business, taxed as the business's default.
  void NewDefaults(const LShortString& today, LPurchaseFormValues& values) {
    // The reset matters because BuildForm comes here after a failed load too, which may have left
    // some values filled in.
    values = LPurchaseFormValues();
    values.date = today;
    LCompanyDetails company;
    LReadCompanyDetails(m_profile, company);
    values.shippingAddress = company.shippingAddress.IsEmpty() ? company.address : company.shippingAddress;
    values.taxExempt = LNewDocumentsTaxExempt(m_profile);
  }

  // A purchase order saved through the operation: as a draft into number (a draft), or recorded
  // (number: the working draft, or the recorded order being changed). number holds the result.
  LOperationOutcome SaveOrder(const LPurchaseFormValues& form, LShortString& number, bool asDraft,
                              const char* workingDraftOf = "") {
    // The number goes both ways: going in, it names the draft or order to write, or is empty for a
    // new one; coming out, it holds the number given. It is changed only when the save succeeds.
    LPurchaseOrderValues values;
    PurchaseOrderValuesOfForm(m_profile, form, values);
    values.number = number;
    values.saveAsDraft = asDraft;
    values.workingDraftOf = workingDraftOf;
    const LOperationOutcome outcome = RecordPurchaseOrder(m_profile, values, LAnswers());
    if (outcome.IsSaved()) number = values.number;
    return outcome;
  }

  // A new working draft holding values, marked as the session's; its number, empty when it could
  // not be saved.
  std::string MakeWorkingDraft(const LPurchaseFormValues& values) {
    // An empty number asks the operation for a new draft, whereas OnSubmit passes the number of an
    // existing one.
    LShortString number;
    const std::string owner = LSessionDraftOwner(m_request);
    const LOperationOutcome outcome = m_bill ? SaveBillFormDraft(m_profile, values, owner.c_str(), number)
                                             : SaveOrder(values, number, true, owner.c_str());
    return outcome.IsSaved() ? number.c_str() : "";
  }

  // The same field table drives this and ReadFormValues, so a field added to it is both shown and
  // read back. The supplier select and the item rows are outside the table and are set separately.
  void SetFieldsFromValues(const LPurchaseFormValues& values) {
    LWriteFormFields(*this, m_profile, PurchaseFormFields(), values);
    SetFieldSelectedText(kSupplierSelect, values.supplier.c_str());
    LSetItemRowsFromLines(*this, values.lines, -1);
  }

  void ReadFormValues(const LPostedItemRows& rows, LPurchaseFormValues& values) {
    LReadFormFields(*this, m_profile, PurchaseFormFields(), values);
    // Typed dates are stored in full: 2024-2-5 becomes 2024-02-05.
    LTime day = 0;
    LParseDateTime(&day, values.date.c_str(), "00:00:00");
    LFormatDate(day, values.date);
    values.lines = rows.lines;
  }

  // Stops at the first problem, so one error is shown at a time, the date before the supplier. The
  // supplier's error goes to the container because the field is a select and a text input
  // together.
  bool ValidateForm() {
    std::string date;
    if (!ReadDateField(kPurchaseDocumentsDate, m_bill ? "Please enter a valid bill date." : "Please enter a valid porder date.", date))
      return false;
    if (GetFieldTextTrimmed(kSupplierInput).empty()) {
      SetFieldError(kSupplierContainer, "Please enter the supplier name.");
      return false;
    }
    return true;
  }

  // A refusal at the field its control names, else as the form's error.
  void ShowOutcome(const LOperationOutcome& outcome) {
    std::string message = outcome.message.c_str();
    for (char& c : message)
      if (c == '\n') c = ' ';
    const int date = m_bill ? kBillDateControl : kOrderDateControl;
    const int supplier = m_bill ? kBillSupplierControl : kOrderSupplierControl;
    // A bill refused with control 125 is reported at the supplier, and one refused with control
    // 106 at the date. Other controls, and outcomes that are not refusals, go to the top of the
    // form through LSaveFailureText.
    if (outcome.kind == LOutcomeKind::kRefused && outcome.control == date)
      SetFieldError(kPurchaseDocumentsDate, message.c_str());
    else if (outcome.kind == LOutcomeKind::kRefused && outcome.control == supplier)
      SetFieldError(kSupplierContainer, message.c_str());
    else
      ShowFormError(LSaveFailureText(m_profile, message.empty() ? "The document could not be saved." : message.c_str())
                        .c_str());
  }

  // Set after the base class is constructed, so the base's arguments are chosen from the
  // constructor's parameter and not from this member.
  bool m_bill;
  std::string m_listTarget;
};

// LServeWebPage is given a page type and the request alone, so each kind needs a class whose
// constructor takes just the request.
class PurchaseOrderPropPage : public PurchaseDocumentPage {
 public:
  explicit PurchaseOrderPropPage(LWebRequest& request) : PurchaseDocumentPage(request, false) {}
};

class BillPropPage : public PurchaseDocumentPage {
 public:
  explicit BillPropPage(LWebRequest& request) : PurchaseDocumentPage(request, true) {}
};

}  // namespace

void HandlePurchaseOrderProp(LWebRequest& request) { LServeWebPage<PurchaseOrderPropPage>(request); }
void HandleBillProp(LWebRequest& request) { LServeWebPage<BillPropPage>(request); }
