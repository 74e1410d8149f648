// The invoice edit page: construction (buttons, scripts), the opening with its working draft, the
// form's fields and total lines, the submit with its questions, Cancel, then the tax-rate prompt
// and the registration.
#include "web/pages/invoice_edit.h"

#include <algorithm>
#include <cstring>

#include "business/context/settings_records.h"
#include "business/documents/document_conversion.h"
#include "business/documents/item_lines.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "web/pages/item_requests.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/users/web_accounts.h"

namespace {

// Opens an invoice for editing in the browser and saves or records what comes back. BuildForm
// takes the values from a draft, order, quote or invoice, stores them as a working draft and puts
// that draft's number into the request's "id"; the number originally asked for stays in "origid"
// and in the session. WriteBody then writes the fields, the item table and the totals. OnSubmit
// needs that session state: it first checks that the form is still the current one, reads the
// values back through ReadFormValues, and saves or records them. The working draft is deleted once
// another record has taken its place.
constexpr int kInvoiceEditCustomerContainer = kLDocCustomerContainer, kInvoiceEditCustomerSelect = kLDocCustomerSelect;
constexpr int kInvoiceEditCustomerInput = kLDocCustomerInput, kInvoiceEditOrderNumber = 110, kInvoiceEditTerms = kLDocTerms, kInvoiceEditDays = kLDocDays;
constexpr int kInvoiceEditSalesPerson = kLDocSalesPerson, kInvoiceEditTax = kLDocTax, kInvoiceEditAddress = kLDocAddress, kInvoiceEditShipTo = kLDocShipTo;
constexpr int kInvoiceEditShipBy = kLDocShipBy, kShipping = 138, kInvoiceEditTracking = kLDocTracking, kInvoiceEditCustomerPO = kLDocCustomerPO;
constexpr int kInvoiceEditNotes = kLDocNotes;
constexpr int kInvoiceEditPrivateNotes = kLDocPrivateNotes, kInvoiceEditDate = kLDocDate, kShippingTax = 215, kCreateFrom = 233;
constexpr int kCreateNumber = 234, kDepositAccount = 1007;
constexpr int kCustomTopName = 510, kCustomTopValue = 511, kCustomBottomName = 512, kCustomBottomValue = 513;

const char kInvoiceEditOutOfDate[] =
    "This invoice form is out of date: another form was opened or its draft was discarded. Please open the invoice "
    "again.";

// False for an empty number and when the business has no draft store; the pointer is tested before
// its folder is asked for.
bool IsDraftNumber(LProfile& profile, const char* number) {
  return *number && profile.m_draftInvoices && LRecordExists(profile.m_draftInvoices->Folder(), number);
}

// The same test against the recorded invoices. OnSubmit uses it to tell saving an invoice again
// from recording a new one.
bool IsRecordedNumber(LProfile& profile, const char* number) {
  return *number && profile.m_invoices && LRecordExists(profile.m_invoices->Folder(), number);
}

}  // namespace

// ---- Construction ----

InvoicePropPage::InvoicePropPage(LWebRequest& request) : LDocumentFormPage(request, LDocumentKind::kInvoice) {
  okCaption = "Record";
  m_conversion = *request.Param("orderid") || *request.Param("quoteid") || *request.Param("fromdraftid");
  // Kept apart from m_conversion because only an order locks the customer, tax and item controls
  // in WriteBody; an invoice made from a quote or a draft stays editable.
  m_fromOrder = *request.Param("orderid") != 0;
  const char* type = LDocumentListType(request);
  m_listTarget = std::string("invoicelist?type=") + type;
  const bool viewer = IsViewer();
  // Added in reverse order of their display.
  if (!viewer)
    AddConfirmSubmitButton("Record and Email", m_listTarget.c_str(),
                           "An invoice in PDF format will be sent to the customer via email.");
  if (!m_mobile) AddSubmitButton("Save as Recurring", m_listTarget.c_str());
  const char* id = request.Param("id");
  // A new invoice, a stored draft, or any id beginning with "DFT" may be saved as a draft. A
  // recorded invoice with a number such as 1042 gets no such button.
  if (!*id || IsDraftNumber(m_profile, id) || strncmp(id, "DFT", 3) == 0)
    AddSubmitButton("Save as Draft", m_listTarget.c_str());
  if (!viewer) AddSubmitButton("Record and Pay", m_listTarget.c_str());
  SetDocumentTargets(m_listTarget.c_str(), type);
  SetTitle(*id ? "Edit Invoice" : "Add New Invoice");
  // The page's script learns its state from these variables. A request with an id gets bNewInvoice
  // = 0, one without gets 1; old tax rates set bAllowEditing to false.
  AddScriptFormat("var iNoDiscountFixedItem = %d;\nvar szDiscountPercentageButton = \"%d\";\nvar bNewInvoice = %d;\n"
                  "var bAllowEditing = %s;\nvar szDiscountText = 'Discount';\n",
                  kLNoFixedDiscountRow, 236, *id ? 0 : 1, m_oldRates ? "false" : "true");
  AddScriptText(kLQuestionScript);
  static constexpr LStandardTopLinks links("invoicelist", "Invoices List", "help/invoicemainweb.html");
  AddTopLinks(m_mobile ? links + 1 : links);
}

// ---- Opening ----

std::string InvoicePropPage::MakeWorkingDraft(LInvoiceValues values) {
  // values is a copy, so clearing its number and changing its method here leaves the caller's
  // values alone. The number given to the draft comes back in result.
  values.number = "";
  values.newDocument = true;
  // The copy keeps its texts as they are: a recurring template's "%period%" stays for its runs
  // (recording and saving as a draft put the dates in).
  values.method = LInvoiceRecordMethod::kRecurring;
  values.workingDraftOf = LSessionDraftOwner(m_request).c_str();
  LInvoiceResult result;
  // An empty string tells BuildForm that no draft was made.
  if (!SaveInvoiceAsDraft(m_profile, values, result).IsSaved()) return "";
  return result.number.c_str();
}

void InvoicePropPage::BuildForm() {
  const std::string asked = m_request.Param("id");
  // "id" is overwritten with the working draft's number further down, so the number asked for is
  // kept here. WriteBody looks at it to see whether the form edits an existing document.
  m_request.Params().Set("origid", asked.c_str());
  if (!IsBusinessOpen()) return;
  LInvoiceValues values;
  FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, time(nullptr), values);
  // Loading a source can replace the date. The quote branch puts this one back, so an invoice made
  // from an old quote is dated today.
  const LShortString today = values.date;
  std::string oldId, fromOrder, fromQuote, fromDraft;
  const std::string draftSource = m_request.Param("fromdraftid");
  // The sources are tried in the order draft, order, quote, id. A "fromdraftid" that is no stored
  // draft or does not load falls through to the next one.
  if (!draftSource.empty() && IsDraftNumber(m_profile, draftSource.c_str()) &&
      LoadInvoiceValues(m_profile, draftSource.c_str(), values)) {
    fromDraft = draftSource;
  } else if (*m_request.Param("orderid")) {
    fromOrder = m_request.Param("orderid");
    (void)FillInvoiceValuesFromOrders(m_profile, fromOrder.c_str(), "", false, values);
    values.sourceOrder = fromOrder.c_str();
  } else if (*m_request.Param("quoteid")) {
    fromQuote = m_request.Param("quoteid");
    (void)FillInvoiceValuesFromOrders(m_profile, fromQuote.c_str(), "", true, values);
    values.sourceQuote = fromQuote.c_str();
    values.date = today;
  } else if (!asked.empty() && LoadInvoiceValues(m_profile, asked.c_str(), values)) {
    // Set only after a successful load. An id that cannot be loaded leaves oldId empty, and
    // outside a conversion the form then opens as a new invoice.
    oldId = asked;
  }
  // An invoice or draft that was loaded brings its own custom fields; the business's names are
  // added for the other cases.
  if (oldId.empty() && fromDraft.empty()) AddInvoiceCustomFieldNames(m_profile, values);
  // The previous working draft of an invoice form is replaced.
  if (!asked.empty() || m_conversion) LDeleteDraftOf(m_profile, LDocumentKind::kInvoice, LSessionDraftOf(m_request, LDocumentKind::kInvoice), false);
  // A conversion may start from a form that already had an id. With id=DFT5 and quoteid=7 the
  // contents come from quote 7, while DFT5 remains the document being edited.
  if (m_conversion && !asked.empty()) oldId = asked;
  const std::string draft = MakeWorkingDraft(values);
  // The failure is shown but the form is still built: "id" becomes empty, and the fields are
  // filled from the values in memory.
  if (draft.empty()) LShowWorkingDraftFailure(*this);
  LSetSessionDraft(m_request, LDocumentKind::kInvoice, draft.c_str(), oldId.c_str());
  // The source numbers travel in the session. ReadFormValues takes the order and quote from there
  // when the form is submitted.
  if (!fromOrder.empty()) m_request.Session().SetValue("fromorder", fromOrder.c_str());
  if (!fromQuote.empty()) m_request.Session().SetValue("fromquote", fromQuote.c_str());
  if (!fromDraft.empty()) m_request.Session().SetValue("fromdraftid", fromDraft.c_str());
  // From here on "id" names the working draft. The totals in WriteBody and the custom fields in
  // ReadWorkingDraftFields are loaded by it.
  m_request.Params().Set("id", draft.c_str());
  // Copied before the draft is read back, because RememberForm needs the values as the edited
  // record held them beside those the form shows.
  const LInvoiceValues opened = values;
  LInvoiceValues shown;
  // The fields are filled from the stored draft, so they show what the save made of the values. If
  // it does not load, the values from before the save are shown.
  if (!draft.empty() && LoadInvoiceValues(m_profile, draft.c_str(), shown)) values = std::move(shown);
  SetFieldsFromValues(values);
  if (!oldId.empty() && !m_conversion && !draft.empty()) {
    // What the form shows of the invoice or draft it edits, read back as a submission of the
    // unchanged form reads it, for its save; the custom fields go as they are.
    LInvoiceValues posted;
    LPostedItemRows rows;
    LShortString unread;
    if (LReadPostedItemRows(m_profile, m_request.Params(), rows, unread)) ReadFormValues(rows, posted);
    posted.customTop = values.customTop;
    posted.customBottom = values.customBottom;
    RememberForm(oldId.c_str(), opened, posted);
  }
  m_customTop = values.customTop;
  m_customBottom = values.customBottom;
  if (m_conversion)
    SetFieldSelectedText(kCreateFrom, !fromQuote.empty() ? "Quote" : !fromOrder.empty() ? "Order" : "Draft Invoice");
}

// The field table sets most controls. The lines after it set what needs special handling, and must
// follow it where they replace a value it has set, as with Ship To.
void InvoicePropPage::SetFieldsFromValues(const LInvoiceValues& values) {
  LWriteFormFields(*this, m_profile, DocumentFormFields(), values);
  SetFieldSelectedText(kInvoiceEditCustomerSelect, values.customer.c_str());
  // An empty Ship To stands for "same as billing". ReadFormValues turns an empty field back into
  // sameAsBilling, so the flag survives the round trip.
  if (values.sameAsBilling) SetFieldText(kInvoiceEditShipTo, "");
  SetFieldText(kInvoiceEditOrderNumber, values.sourceOrder.c_str());
  LSetItemRowsFromLines(*this, values.lines, values.fixedPercentageLine);
  // Each side has one visible input, which starts with the value of its first custom field. The
  // values of all of them are in the hidden inputs at the end of WriteBody.
  if (!values.customTop.empty()) SetFieldText(kCustomTopValue, values.customTop[0].value.c_str());
  if (!values.customBottom.empty()) SetFieldText(kCustomBottomValue, values.customBottom[0].value.c_str());
}

// ---- The form ----

void InvoicePropPage::WriteBody() {
  const bool viewer = IsViewer();
  // Two degrees of locking: an invoice made from an order has its customer, tax and items locked
  // but can still have its shipping cost and shipping tax changed, while old tax rates or a viewer
  // lock both groups.
  const bool readOnly = m_oldRates || m_fromOrder || viewer;
  const bool lockShipping = m_oldRates || viewer;
  const bool hideDiscount = LHideDiscountColumn(*this);
  const int rows = m_request.ParamInt("iRowLength", 0);
  // On loading, the Days input is enabled only if the second Terms choice (index 1) is selected.
  // When an existing document is opened without a conversion, the two "Create From" lists are
  // disabled as well.
  AddScriptFormat(
      "function EvOnLoad() {\ncreateEditableSelect(document.getElementById(%d));createEditableSelect(document.getElementById(%d));\n"
      "document.getElementById(%d).disabled = (document.getElementById(%d).selectedIndex != 1);\n%s}\n",
      kInvoiceEditSalesPerson, kInvoiceEditShipBy, kInvoiceEditDays, kInvoiceEditTerms,
      *m_request.Param("origid") && !m_conversion ? "document.getElementById(233).disabled = true;document.getElementById(234).disabled = true;\n" : "");
  WriteFormStart(m_oldRates);

  // The empty first entry lets the list show no customer.
  std::vector<std::string> customers = {""};
  for (std::string& key : LTableKeys(m_profile, "Customers")) customers.push_back(std::move(key));
  WriteEditableSelectField(kInvoiceEditCustomerSelect, kInvoiceEditCustomerInput, kInvoiceEditCustomerContainer, "Customer:", customers,
                           readOnly || lockShipping, "data-onchange=\"onCustomerSelChange(108)\"",
                           "data-onchange=\"onCustomerEditChange(109)\"");
  static const char* const kFrom[] = {"[New Invoice]", "Quote", "Order", "Draft Invoice"};
  m_request.Printf("<tr><td>Create From:</td><td><select name=233 id=233 %s>",
                   m_conversion ? "disabled" : "data-onchange=\"generateRequestUse();\"");
  WriteSelectOptions(std::vector<std::string>(kFrom, kFrom + 4), GetFieldText(kCreateFrom));
  m_request.Printf("</select> Number: <select name=234 id=234 data-onchange=\"generateRequestSelect();\"></select></td></tr>");
  // The input is readonly, not disabled: browsers send readonly inputs with a form but leave
  // disabled ones out, and ReadFormValues falls back on this field when the session names no
  // order.
  m_request.Printf("<tr><td>Order Number:</td><td><input name=110 id=110 size=24 readonly class=linkednumber value=\"%A\"></td></tr>",
                   GetFieldText(kInvoiceEditOrderNumber));
  m_request.Printf("<tr><td>Date:</td><td><input name=213 id=213 size=24 value=\"%A\" data-onchange=\"doChangeDate();\"></td></tr>",
                   GetFieldText(kInvoiceEditDate));
  WriteTermsRows();
  m_request.Printf("<tr><td>Deposit Account:</td><td><select name=1007 id=1007>");
  WriteSelectOptions(LCashAccountNames(m_profile), GetFieldText(kDepositAccount));
  m_request.Printf("</select></td></tr>");
  m_request.Printf("<tr><td>Ship By:</td><td><input name=137 id=137 size=22 data-choices=\"%s\" value=\"%A\"></td></tr>",
                   LJoinedChoices(LTableKeys(m_profile, "ShipBy", 1000)).c_str(), GetFieldText(kInvoiceEditShipBy));
  m_request.Printf("<tr><td>Shipping Costs:</td><td><input name=138 id=138 size=24 value=\"%A\" %s></td></tr>",
                   GetFieldText(kShipping), lockShipping ? "readonly" : "data-onblur=\"doChangeShippingCost();\"");
  // "None" stands in for the first two tax choices. With four choices in m_taxChoices the list has
  // three entries: "None", then the third and the fourth. With two or fewer it holds "None" alone.
  std::vector<std::string> shippingTaxes = {"None"};
  for (size_t k = 2; k < m_taxChoices.size(); ++k) shippingTaxes.push_back(m_taxChoices[k]);
  m_request.Printf("<tr><td>Shipping Tax:</td><td><select name=215 id=215 %s>",
                   lockShipping ? "disabled" : "data-onchange=\"doChangeShippingCost();\"");
  WriteSelectOptions(shippingTaxes, GetFieldText(kShippingTax));
  m_request.Printf("</select></td></tr>");
  WriteComboTextField(kInvoiceEditTracking, "Tracking Ref No.:", "", 24, true);
  WriteComboTextField(kInvoiceEditCustomerPO, "Customer PO No.:", "", 24, true);
  m_request.Printf("<tr><td>Salesperson:</td><td><input name=120 id=120 size=22 data-choices=\"%s\" value=\"%A\"></td></tr>",
                   LJoinedChoices(LTableKeys(m_profile, "SalesPerson", 1000)).c_str(), GetFieldText(kInvoiceEditSalesPerson));
  WriteCustomerTaxRow(kInvoiceEditTax, readOnly);
  WriteTextArea(kInvoiceEditAddress, "Bill To:", 3, 40);
  WriteTextArea(kInvoiceEditShipTo, "Ship To:", 3, 40);
  WriteCustomFields(m_customTop, kCustomTopName, kCustomTopValue, "Top");
  WriteTextArea(kInvoiceEditNotes, "Comments:", 2, 40);
  WriteTextArea(kInvoiceEditPrivateNotes, "Private Comments:", 2, 40);
  WriteCustomFields(m_customBottom, kCustomBottomName, kCustomBottomValue, "Bottom");
  m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
  WriteItemTable(rows, hideDiscount, readOnly);
  if (*m_request.Param("id")) {
    // With its old rates a recorded invoice shows the figures it was recorded with.
    LInvoiceRecord recorded;
    // "id" names the working draft by now, so the recorded invoice's number has to come from the
    // session. If its record does not read, the totals are worked out from the draft instead.
    const char* oldId = m_request.Session().GetValue("oldid");
    LInvoiceValues draft;
    if (m_oldRates && IsRecordedNumber(m_profile, oldId) && recorded.ReadForLookup(m_profile.m_invoices->Folder(), oldId)) {
      LInvoiceTotals totals;
      ReadInvoiceTotals(m_profile, recorded, totals);
      LWriteTotalLineTexts(*this, totals);
    } else if (LoadInvoiceValues(m_profile, m_request.Param("id"), draft)) {
      LWriteDocumentTotalLines(*this, draft);
    }
  }
  if (!readOnly) LWriteItemButtons(m_request);
  WriteHiddenField("iDiscountFixed", m_request.Param("iDiscountFixed", "-2"));
  // The values of every custom field, named by side, name and place; the inputs above show one.
  for (const auto* list : {&m_customTop, &m_customBottom})
    for (size_t i = 0; i < list->size(); ++i) {
      // ReadWorkingDraftFields builds the same name from the stored draft to find the value again,
      // so both places must go through CustomFieldParameter and keep the order of the lists.
      const std::string name = CustomFieldParameter(list == &m_customTop, (*list)[i].name.c_str(), i);
      m_request.Printf("<tr><td class=hiddenfield><input name='%A' id='%A' type=hidden value='%A'></td></tr>", name.c_str(),
                       name.c_str(), (*list)[i].value.c_str());
    }
}

void InvoicePropPage::WriteCustomFields(const std::vector<LInvoiceCustomField>& fields, int nameId, int valueId,
                                        const char* side) {
  if (fields.empty()) return;
  // A single field needs no list to choose from: its name becomes the label of the row, and the
  // input also carries it as data-field.
  if (fields.size() == 1) {
    m_request.Printf("<tr><td>%H</td><td><input name=%d id=%d size=24 value=\"%A\" data-field=\"%A\" "
                     "data-onblur=\"doOnChangeCustomFieldsEdit%s();\"></td></tr>",
                     fields[0].name.c_str(), valueId, valueId, GetFieldText(valueId), fields[0].name.c_str(), side);
    return;
  }
  m_request.Printf("<tr><td><select name=%d id=%d data-onchange=\"doOnChangeCustomFieldsPullDown%s();\" "
                   "data-onblur=\"doOnChangeCustomFieldsPullDown%s();\">",
                   nameId, nameId, side, side);
  // An option's value is the field's place in the list. The first is selected, matching the value
  // SetFieldsFromValues puts into the input.
  for (size_t i = 0; i < fields.size(); ++i)
    m_request.Printf("<option value=\"%d\"%s>%H</option>", int(i), i == 0 ? " selected" : "", fields[i].name.c_str());
  m_request.Printf("</select></td><td><input name=%d id=%d size=24 value=\"%A\" data-onblur=\"doOnChangeCustomFieldsEdit%s();\"></td></tr>",
                   valueId, valueId, GetFieldText(valueId), side);
}

// A top field "Project" in first place gives "TProject0", and the same name at the bottom gives
// "BProject0". The place keeps two fields of one name on the same side apart.
std::string InvoicePropPage::CustomFieldParameter(bool top, const char* name, size_t position) {
  return std::string(top ? "T" : "B") + name + std::to_string(position);
}

void InvoicePropPage::ReadWorkingDraftFields(LInvoiceValues& values) {
  LInvoiceValues stored;
  const bool loaded = LoadInvoiceValues(m_profile, m_request.Param("id"), stored);
  // WriteBody writes no inputs for these two texts, so they are carried over from the working
  // draft. If it did not load, they get the values of a new LInvoiceValues.
  values.commonNotes = stored.commonNotes;
  values.commonFootNotes = stored.commonFootNotes;
  if (!loaded) return;
  // The names and places are the working draft's, as the page wrote them.
  values.customTop = stored.customTop;
  values.customBottom = stored.customBottom;
  for (auto* list : {&values.customTop, &values.customBottom})
    for (size_t i = 0; i < list->size(); ++i) {
      // The draft decides which fields exist and what they are called; the request supplies only
      // their values. Parameters for other names are not looked at.
      const std::string name = CustomFieldParameter(list == &values.customTop, (*list)[i].name.c_str(), i);
      (*list)[i].value = m_request.Param(name.c_str());
    }
}

// ---- Submit ----

void InvoicePropPage::ReadFormValues(const LPostedItemRows& rows, LInvoiceValues& values) {
  // Used for real submissions and also by BuildForm, which reads the unchanged form back to learn
  // how it would be posted. A change here therefore affects both sides of that later comparison.
  LReadFormFields(*this, m_profile, DocumentFormFields(), values);
  // A Ship To that repeats the Bill To text counts as the same address, just like an empty one.
  values.sameAsBilling = values.shipToAddress.IsEmpty() || values.shipToAddress.View() == values.address.View();
  values.userName = m_request.Session().GetValue("user");
  // The order noted in the session when the form was opened comes first; the Order Number field is
  // used only when there is none.
  values.sourceOrder = m_request.Session().GetValue("fromorder");
  if (values.sourceOrder.IsEmpty()) values.sourceOrder = GetFieldText(kInvoiceEditOrderNumber);
  values.sourceQuote = m_request.Session().GetValue("fromquote");
  values.lines = rows.lines;
  values.fixedPercentageLine = rows.fixedPercentageLine;
  ReadWorkingDraftFields(values);
}

// Stops at the first field that fails, so one error is shown at a time. OnSubmit skips these
// checks for "Save as Draft", which may hold an incomplete invoice.
bool InvoicePropPage::ValidateForm() {
  if (!IsUnsignedDecimalText(m_profile, GetFieldText(kInvoiceEditDays))) {
    SetFieldError(kInvoiceEditDays, "The Days must be a positive number.");
    return false;
  }
  // Only asks for at least one digit: "$12.50" and "0" pass, an empty field or "free" does not.
  if (!strpbrk(GetFieldText(kShipping), "0123456789")) {
    SetFieldError(kShipping, "Enter a proper currency value. For description only (non charge items) enter 0.");
    return false;
  }
  std::string date;
  if (!ReadDateField(kInvoiceEditDate, "Please enter a valid invoice date.", date)) return false;
  // The text is read from the input, but the error is set on the container that holds the input
  // and its list.
  if (GetFieldTextTrimmed(kInvoiceEditCustomerInput).empty()) {
    SetFieldError(kInvoiceEditCustomerContainer, "Please enter the customer name.");
    return false;
  }
  return true;
}

void InvoicePropPage::ShowOutcome(const LOperationOutcome& outcome) {
  ShowOutcomeAt(outcome, kInvoiceControlDate, kInvoiceControlCustomer, kInvoiceControlShipping, kShipping,
                "The invoice could not be saved.");
}

// False does not have to mean an error. When the outcome is a question to the user or a cancelled
// one, nothing is shown as a failure here, and OnSubmit returns without going further.
bool InvoicePropPage::Saved(const LOperationOutcome& outcome) {
  if (!LAskedOrCancelled(m_request, outcome) && !outcome.IsSaved()) ShowOutcome(outcome);
  return outcome.IsSaved();
}

bool InvoicePropPage::OnSubmit() {
  // Must come first: everything below relies on the session's working draft and "oldid", which
  // belong to another form if this one is out of date.
  if (!IsCurrentForm(kInvoiceEditOutOfDate)) return false;
  const std::string working = LSessionDraftOf(m_request, LDocumentKind::kInvoice);
  // The pressed button is known by its caption, so the texts compared in this method must stay the
  // same as those given to the buttons in the constructor.
  const std::string pressed = m_request.Param("submit");
  const bool draft = pressed == "Save as Draft";
  const bool recurring = pressed == "Save as Recurring";
  // Old rates rule out recording and recurring invoices alike; saving as a draft remains possible.
  if (!draft && m_oldRates) {
    ShowFormError("An invoice opened with its old tax rates cannot be recorded.");
    return false;
  }
  if (!draft && !ValidateForm()) return false;
  LPostedItemRows rows;
  if (!ReadRows(!draft, rows)) return false;
  // A viewer's submission stores nothing.
  if (IsViewer()) return true;
  LInvoiceValues values;
  ReadFormValues(rows, values);
  const std::string oldId = m_request.Session().GetValue("oldid");
  // The posted form base is read for the document being edited, and a refusal stops the submission
  // before anything is stored.
  if (!ReadFormBase(oldId.c_str(), values.formBase)) return false;
  LInvoiceResult result;
  const char* type = LDocumentListType(m_request);
  if (draft) {
    // Editing DFT5 with working draft DFT9 saves into DFT5, and DFT9 is deleted below. For a new
    // invoice, or one not opened from a draft, DFT9 itself becomes the saved draft, and the
    // comparison of numbers keeps it from being deleted.
    values.number = IsDraftNumber(m_profile, oldId.c_str()) ? oldId.c_str() : working.c_str();
    const LOperationOutcome outcome = SaveInvoiceAsDraft(m_profile, values, result);
    if (!outcome.IsSaved()) {
      ShowOutcome(outcome);
      return false;
    }
    if (working != result.number.c_str()) LDeleteDraftOf(m_profile, LDocumentKind::kInvoice, working.c_str(), false);
    LClearSessionDraft(m_request);
    LNoteSavedDocument(m_request, "invoicelist", result.number.c_str());
    AskToCreateItems(values, type, "invoicelist", result.number.c_str());
    return true;
  }
  if (recurring) {
    // The form goes into the working draft with its "%period%" texts kept; the schedule page asks
    // for the schedule and makes the template of it. The session keeps the draft for that page.
    values.number = working.c_str();
    values.useNextNumber = true;
    // The invoice is validated with the user's answers before the draft is written, so a refusal
    // or an open question leaves the working draft as it was.
    if (!Saved(ValidateInvoice(m_profile, values, LReadPageAnswers(m_request.Param("answers"))))) return false;
    values.method = LInvoiceRecordMethod::kRecurring;
    values.workingDraftOf = LSessionDraftOwner(m_request).c_str();  // still the form's, for the schedule page
    if (!Saved(SaveInvoiceAsDraft(m_profile, values, result))) return false;
    const char* scheduleType = *m_request.Param("type") ? m_request.Param("type") : "recurring";
    LLongString schedule;
    schedule.AppendFormat("invoiceschedulesave?type=%U&id=%U", scheduleType, working.c_str());
    Redirect(schedule.c_str());
    AskToCreateItems(values, scheduleType, schedule.c_str(), working.c_str());
    return true;
  }
  const bool reRecord = IsRecordedNumber(m_profile, oldId.c_str());
  // A recorded invoice keeps its number, so 1042 is recorded again as 1042. Otherwise the working
  // draft's number is passed with useNextNumber set, and the final number is taken from result.
  values.number = reRecord ? oldId.c_str() : working.c_str();
  values.newDocument = !reRecord;
  values.useNextNumber = !reRecord;
  // A new invoice takes the business's invoice texts where its draft has none; a recorded invoice
  // saved again keeps what it holds, so an unchanged save changes nothing.
  if (values.newDocument) FillInvoiceCommentDefaults(m_profile, values);
  if (pressed == "Record and Pay") values.method = LInvoiceRecordMethod::kWithPayment;
  if (pressed == "Record and Email") values.method = LInvoiceRecordMethod::kEmail;
  // An invoice made from an order or quotes claims them as the window's does, so an order invoiced
  // meanwhile (here, in the window or by a conversion) makes no second invoice.
  const LAnswers answers = LReadPageAnswers(m_request.Param("answers"));
  // RecordInvoice runs as a callback, and result is filled through the captured reference. The
  // drafts are deleted only after this has succeeded, so a refused recording loses none of the
  // user's work.
  if (!Saved(RecordInvoiceFromSources(m_profile, values, "",
                                      [&] { return RecordInvoice(m_profile, values, answers, result); })))
    return false;
  // The working draft of a recorded invoice edited, and the draft this one was made from, go.
  LDeleteDraftOf(m_profile, LDocumentKind::kInvoice, working.c_str(), false);
  if (IsDraftNumber(m_profile, oldId.c_str())) LDeleteDraftOf(m_profile, LDocumentKind::kInvoice, oldId.c_str(), false);
  LClearSessionDraft(m_request);
  LNoteSavedDocument(m_request, "invoicelist", result.number.c_str());
  LLongString recorded;
  recorded.AppendFormat("invoiceprop?type=recorded&id=%U", result.number.c_str());
  LNoteRecordedForm(m_request, working.c_str(), (std::string("invoice ") + result.number.c_str()).c_str(),
                    recorded.c_str());
  LLongString next;
  // Paying goes on to the payment page of the new invoice. For the other buttons next is just the
  // page to continue with after the items question: the request's "onok", or else the invoice
  // list.
  if (pressed == "Record and Pay") {
    next.AppendFormat("invoicepay?id=%U", result.number.c_str());
    Redirect(next.c_str());
  } else {
    next.Assign(m_request.Param("onok", m_listTarget.c_str()));
  }
  AskToCreateItems(values, type, next.c_str(), result.number.c_str());
  return true;
}

void InvoicePropPage::AskToCreateItems(const LInvoiceValues& values, const char* type, const char* next,
                                       const char* number) {
  // Lines with a description and a code the Items list lacks: the ones "invoiceitemssave" offers to
  // add (recording adds them itself).
  LShortString items;
  if (!m_profile.m_dataStore || !m_profile.m_dataStore->OpenTable(items, "Items")) return;
  bool missing = false;
  // One missing item is enough to make the offer, so once one is found the remaining lines are
  // passed over. Discount lines and lines without a code or a description do not count.
  for (const LInvoiceLine& line : values.lines) {
    if (missing || line.code.IsEmpty() || line.code == kLDiscountCode || line.description.IsEmpty()) continue;
    // The page's catalogue, then the record of exactly that code (made by the save just now).
    if (m_catalogue && m_catalogue->HasCode(line.code.c_str())) continue;
    missing = !LRecordExists(items.c_str(), line.code.c_str()) && !ItemCodeExists(m_profile, line.code.c_str());
  }
  if (!missing) return;
  // The offer names the saved document by its number and passes next along as the page to go on
  // to.
  LOfferNewItems(*this, "invoiceitemssave", type, next, number);
}

void InvoicePropPage::OnCancel() {
  LCancelSessionDraft(m_request, m_profile, LDocumentKind::kInvoice);
}

// ---- The tax-rate prompt ----

void HandleRateChanged(LWebRequest& request) {
  if (*request.Param("confirmed")) return;
  // The name in "class" becomes the target of both links, so only these five pages are accepted;
  // any other text, or none, leads to "main".
  static const char* const kPages[] = {"invoiceprop", "orderprop", "quoteprop", "creditnoteprop", "porderprop"};
  const char* page = request.Param("class");
  bool known = false;
  for (const char* p : kPages) known = known || strcmp(p, page) == 0;
  if (!known) page = "main";
  const char* type = LDocumentListType(request);
  // Both answers reopen the same page with the same id and differ only in oldrate. For
  // class=orderprop and id=12, Yes leads to orderprop with id=12 and oldrate=true.
  LLongString yes, no;
  yes.AppendFormat("%s?type=%U&id=%U&oldrate=true", page, type, request.Param("id"));
  no.AppendFormat("%s?type=%U&id=%U&oldrate=false", page, type, request.Param("id"));
  request.WritePageHeader("", "Tax rates", request.Session().GetValue("user"), "");
  request.Printf("<div class=centertext><span class=alerttext>%H</span><p><a href=\"%A\">Yes</a><br><a href=\"%A\">No</a><p></div>",
                 "Tax rates have changed. Do you want to use old tax rates?", yes.c_str(), no.c_str());
  request.EndHtmlPage();
}

// Besides the edit page and the tax-rate prompt, this registers the item table's requests and
// installs the expiry of session drafts, so leaving out the call drops those too.
void LRegisterInvoiceEditPages(LWebPageRegistry& registry) {
  registry.Register("invoiceprop", LServeWebPage<InvoicePropPage>, kLPageDocumentForm);
  registry.Register("ratechanged", HandleRateChanged, kLPageNeedsSession);
  LRegisterItemTableRequests(registry);
  LInstallSessionDraftExpiry();
}
