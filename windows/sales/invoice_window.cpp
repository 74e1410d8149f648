// The invoice window: construction and filling, the layout, the values it gathers, the totals,
// the commands and command states, recording through InvoiceWindowOK with its questions, and the
// opening operations with the follow-ups after OK.

#include "windows/sales/invoice_window.h"

#include "ui/controls/cash_accounts.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_conversion.h"
#include "business/documents/item_stock.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/recurring/invoice_log.h"
#include "business/tax/tax_engine.h"
#include "contacts/customers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/os/login_name.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/controls/views.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "windows/preview/pay_now_dialog.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/document_customer_box.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/window_ok.h"

namespace {

// Set through LSetInvoiceSettingsOpener and shared by all invoice windows. While it is null,
// UpdateCommandStates keeps the Invoice Settings button disabled and OnCommand ignores the
// button's command.
LInvoiceSettingsOpener g_settingsOpener = nullptr;

// Timer ids that OnTimer tells apart. This one puts the Create From action off until the
// pull-down's own command has returned; the next one fills the customer list and is also handed to
// the customer edit and pick helpers.
constexpr int kTimerCreateFrom = 3;
constexpr int kInvoiceTimerCustomers = 7;

// True when money text holds nothing but digits, blanks, signs and parentheses and the business's
// decimal, thousands and currency symbols: the money reader skips anything else, so "1e20" would
// otherwise be taken as 120.
bool IsPlainMoneyText(const LProfile& profile, const char* text) {
  // The check looks only at which characters occur, not at their order: with the symbols ".", ","
  // and "$", "$1,250.00" passes and so does "--5", while "12kg" stops at the k. Whether the text
  // is an amount is left to ParseMoneyChecked. Empty text passes.
  const LRegionalSettings& r = profile.m_regional;
  const LShortString* symbols[] = {&r.m_decimalSymbol, &r.m_thousandsSymbol, &r.m_currencySymbol};
  for (const char* p = text; *p;) {
    // The cast matters: isdigit is undefined for negative values, and a char above 127, such as a
    // byte of a UTF-8 currency symbol, can be negative.
    if (isdigit(static_cast<unsigned char>(*p)) || *p == ' ' || *p == '-' || *p == '+' || *p == '(' || *p == ')') {
      ++p;
      continue;
    }
    bool matched = false;
    for (const LShortString* symbol : symbols) {
      const size_t n = symbol->Length();
      // A symbol may be several bytes long, so it is compared and skipped whole. An empty symbol
      // must be passed over: strncmp over zero bytes reports a match, p would advance by nothing
      // and the outer loop would not end.
      if (n > 0 && strncmp(p, symbol->c_str(), n) == 0) {
        p += n;
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace

// ---- Record methods ----

const char* LInvoiceRecordCaption(LInvoiceRecordMethod method) {
  using M = LInvoiceRecordMethod;
  // The same caption serves the OK button and the rows of the record menu. The default covers
  // plain recording as well as the fax value that LInvoiceMethodFromStored lets through, so the
  // button reads "Record" for both.
  switch (method) {
    case M::kPrint: return "Record and Print";
    case M::kEmail: return "Record and Email";
    case M::kWithPayment: return "Record with Payment";
    case M::kDraft: return "Save as Draft";
    case M::kRecurring: return "Save as Recurring";
    case M::kPreview: return "Record and Preview";
    case M::kPdf: return "Record and Save PDF";
    default: return "Record";
  }
}

LInvoiceRecordMethod LInvoiceMethodFromStored(int32_t stored, bool newDocument) {
  using M = LInvoiceRecordMethod;
  // Stored numbers come from the customer's or the business's PreferredMethod and may hold a value
  // without a case here; those become a plain Record.
  switch (static_cast<LStoredMethod>(stored)) {
    case LStoredMethod::kPrint: return M::kPrint;
    case LStoredMethod::kEmail: return M::kEmail;
    case LStoredMethod::kDraft: return M::kDraft;
    case LStoredMethod::kRecurring: return M::kRecurring;
    case LStoredMethod::kPdf: return M::kPdf;
    // Recording with payment is kept for new invoices. For one that is already recorded the
    // preference falls back to Record, in line with ShowRecordMenu, which disables that row for
    // it.
    case LStoredMethod::kPay: return newDocument ? M::kWithPayment : M::kRecord;
    // Fax, which this window no longer offers, stays itself and records plainly.
    case LStoredMethod::kFax: return static_cast<M>(stored);
    default: return M::kRecord;
  }
}

// ---- Construction ----

LInvoiceWindow::LInvoiceWindow(LProfile& profile, const LInvoiceWindowOpening& opening)
    : LDocumentWindow(profile, {"InvoiceWindow", 36, 36, "Do you want to save this invoice as a draft?", nullptr}),
      m_opening(opening) {
  // Set before the controls exist, so BuildControls already labels the OK button for it. OnCreate
  // then leaves the method alone instead of reading the preferred one, and keeps the number field
  // disabled.
  if (opening.recurring) m_recordMethod = LInvoiceRecordMethod::kRecurring;
}

void LInvoiceWindow::BuildControls() {
  // Controls are created with an empty rectangle and get their places in LayOut. A control added
  // here therefore needs a rectangle there, and a place in ShowBillingPage or ShowNotesPage if it
  // belongs to one of their pages.
  const LPixelRect none;
  LCreateTabView(this, kBillingTabs, none);
  static const char* const kBillingTabNames[] = {"Billing", "Shipping", nullptr};
  LTabViewAddTabs(this, kBillingTabs, kBillingTabNames);
  LTabViewSetSelectCommand(this, kBillingTabs, kCmdBillingTabs);
  LCreateTabView(this, kInvoiceTab, none);
  static const char* const kInvoiceTabNames[] = {"Invoice", nullptr};
  LTabViewAddTabs(this, kInvoiceTab, kInvoiceTabNames);
  LTabViewSetSelectCommand(this, kInvoiceTab, kCmdInvoiceTab);
  LCreateTabView(this, kNotesTabs, none);
  static const char* const kNotesTabNames[] = {"Comments", "Private Comments", "Note Comment", "Foot Comment",
                                               nullptr};
  LTabViewAddTabs(this, kNotesTabs, kNotesTabNames);
  LTabViewSetSelectCommand(this, kNotesTabs, kCmdNotesTabs);

  LDataRecord invoiceSettings;
  (void)LReadMiscRecord(m_profile, kMiscInvoice, invoiceSettings);
  // The business may word these three captions itself; an empty title falls back to the built-in
  // caption. LayOut measures the captions, so a long title widens its column.
  LShortString billTo, shipTo, salesperson;
  LGetMiscString(invoiceSettings, kMiscInvoice, "BillingAddressTitle", billTo);
  LGetMiscString(invoiceSettings, kMiscInvoice, "ShippingAddressTitle", shipTo);
  LGetMiscString(invoiceSettings, kMiscInvoice, "SalespersonTitle", salesperson);

  // The billing page.
  LCreateStaticText(this, kCreateFromLabel, "Create From:", none);
  LCreatePullDown(this, kCreateFrom, none);
  LPullDownSetChangeCommand(this, kCreateFrom, kCmdCreateFrom);
  LCreateButton(this, kCreateFromButton, "...", none);
  CreateNameBox(kCustomerLabel, "Customer:", kCustomer, "[Select Customer]", kCustomerListButton, kEditCustomerButton);
  // Typing and picking from the list send different commands: a typed name keeps the present Bill
  // To when the customer has no address, a picked one replaces it (see CustomerChosen).
  LComboBoxSetChangeCommand(this, kCustomer, kCmdCustomerTyped);
  // A name typed whole fills Bill To from its record as a name picked from the list does.
  LSetTextChangeCommand(this, kCustomer, kCmdCustomerTyped);
  LComboBoxSetDropDownCommand(this, kCustomer, kCmdCustomerChosen);
  LCreateStaticText(this, kBillToLabel, billTo.IsEmpty() ? "Bill To:" : billTo.c_str(), none);
  const LEditFlags multiline = MultilineFlags();
  LCreateEditView(this, kBillTo, multiline, none);
  LSetControlPrompt(this, kBillTo, "[Enter billing address]");
  LCreateStaticText(this, kCustomerPOLabel, "Customer PO No.:", none);
  LCreateTextInput(this, kCustomerPO, "", none);
  LCreateStaticText(this, kTaxLabel, "Customer Tax:", none);
  LCreatePullDown(this, kTax, none);
  LPullDownSetChangeCommand(this, kTax, kCmdTaxChoice);

  // The invoice page.
  CreateDateRow();
  CreateTermsRow(kCmdTerms);
  LCreateStaticText(this, kSalespersonLabel, salesperson.IsEmpty() ? "Salesperson:" : salesperson.c_str(), none);
  LCreateComboBox(this, kSalesperson, 0, 0, 10);
  LCreateStaticText(this, kNumberLabel, "Invoice Number:", none);
  LCreateTextInput(this, kNumber, "", none);
  LSetTextChangeCommand(this, kNumber, kCmdNumberTyped);
  LCreateStaticText(this, kDepositLabel, "Deposit Account:", none);
  LCreatePullDown(this, kDeposit, none);
  LPullDownSetChangeCommand(this, kDeposit, kCmdDeposit);

  // The shipping page.
  LCreateCheckBox(this, kSameAsBilling, "Same as billing", none);
  LCreateStaticText(this, kShipToLabel, shipTo.IsEmpty() ? "Ship To:" : shipTo.c_str(), none);
  LCreateEditView(this, kShipTo, multiline, none);
  LSetControlPrompt(this, kShipTo, "[Enter shipping address]");
  CreateShipByRows(kShipByLabel, kShipBy, kTrackingLabel, kTracking);
  LCreateStaticText(this, kShippingLabel, "Shipping Costs/Tax:", none);
  LCreateTextInputWithFlags(this, kShippingCost, LEditFlagsOf({}, kLEditAlignRight), none);
  // Entering the field stores its text and leaving it compares against that text, so
  // CheckShippingCost needs both commands.
  LSetFocusLostCommand(this, kShippingCost, kCmdShippingLeft);
  LSetFocusCommand(this, kShippingCost, kCmdShippingEntered);
  LCreatePullDown(this, kShippingTax, none);
  LPullDownSetChangeCommand(this, kShippingTax, kCmdShippingTax);

  // The custom fields: a name list and a value input, above and below the lines.
  LCreatePullDown(this, kTopCustomName, none);
  LCreateTextInput(this, kTopCustomValue, "", none);
  LCreatePullDown(this, kBottomCustomName, none);
  LCreateTextInput(this, kBottomCustomValue, "", none);
  // The four plain numbers are handled in OnCommand: 610 and 611 are the name list and the value
  // above the lines, 612 and 613 the same pair below them.
  LPullDownSetChangeCommand(this, kTopCustomName, 610);
  LPullDownSetChangeCommand(this, kBottomCustomName, 612);
  LSetTextChangeCommand(this, kTopCustomValue, 611);
  LSetTextChangeCommand(this, kBottomCustomValue, 613);

  // The item lines: the embedded editor, which posts the lines-changed command after every change.
  CreateLinesEditor("invoice", true, false);

  // The notes.
  const int notes[] = {kNotes, kInternalNotes, kNoteComment, kFootComment};
  // The four notes share one rectangle, and ShowNotesPage shows the one whose tab is selected.
  for (int id : notes) LCreateEditView(this, id, multiline, none);
  LSetControlPrompt(this, kNotes, "[Enter invoice notes]");
  LSetControlPrompt(this, kInternalNotes, "[Enter internal notes]");

  CreateTotals();
  LCreateButton(this, kSettingsButton, "Invoice Settings...", none);
  CreateRecordButtons(LInvoiceRecordCaption(m_recordMethod));

  static const LToolTipRow kTips[] = {
      {kCreateFrom, "Pull up previous quote, order, or draft."},
      {kCustomer, "Enter the customer name."},
      {kCustomerListButton, "Open the customer list window."},
      {kEditCustomerButton, "Edit the customer record."},
      {kBillTo, "Enter the address the invoice should be sent to."},
      {kCustomerPO, "Enter a reference number that will appear on invoices and customer statements."},
      {kTax, "Select a sales tax option."},
      {kDate, "Enter the date of the invoice."},
      {kTerms, "Payment terms are used to calculate the due date."},
      {kSalesperson, "The Salesperson is used when creating sales reports and is printed on the invoice."},
      {kShipTo, "Enter the address the products should be sent to. Leave this blank if it is not required."},
      {kShipBy, "Enter the shipping method used."},
      {kTracking, "Enter the shipping tracking number."},
      {kNotes, "These notes are printed on the bottom of the invoice."},
      {kInternalNotes, "These are notes for internal use only - they are not printed on the invoice."},
      {kLCmdOK, "Record or save the invoice. Print, Email, or Fax the invoice from the pull down."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);
}

void LInvoiceWindow::FillLists() {
  // The order of the items is part of the logic: index 1 of the terms means Pay in Days in
  // UpdateCommandStates, and index 1 of the tax list means Exempt in ApplyTaxChoice and
  // CustomerChosen. Inserting an item before them changes what those tests mean.
  static const char* const kTermChoices[] = {"COD", "Pay in Days", nullptr};
  LPullDownAddItems(this, LInvoiceWindow::kTerms, kTermChoices);
  static const char* const kTaxChoices[] = {"Default", "Exempt", nullptr};
  LPullDownAddItems(this, kTax, kTaxChoices);

  // The empty first entry lets the user go back to no salesperson. The names after it are sorted
  // by byte value, so "Zoe" comes before "adam".
  LComboBoxAddItem(this, kSalesperson, "");
  std::vector<std::string> people;
  LDocumentTableKeys(m_profile, "SalesPerson", people);
  std::sort(people.begin(), people.end());
  for (const std::string& name : people) LComboBoxAddItem(this, kSalesperson, name.c_str());

  LFillCashAccountPullDown(this, kDeposit, m_profile);
}

void LInvoiceWindow::FillShippingTaxList(const char* wanted) {
  LDataRecord tax;
  (void)LReadMiscRecord(m_profile, "Tax", tax);
  // The list is rebuilt from the Tax record, with "None" at index 0 and the taxes after it in
  // their stored order. That makes the call usable again after the rates were edited, but it drops
  // the present selection, so the caller passes the name to select.
  LPullDownDeleteAll(this, kShippingTax);
  LPullDownAddItem(this, kShippingTax, "None");
  const int count = ReadTaxSystem(tax);
  // With no tax set up the list holds only "None", and there is nothing to choose.
  LEnableControl(this, kShippingTax, count >= 1);
  LShortString name;
  // Taxes are numbered from 1, as DefaultRate numbers them in ApplyTaxChoice. The name is emptied
  // before each read so that nothing of the previous tax can carry over.
  for (int k = 1; k <= count; ++k) {
    name.Clear();
    ReadTaxName(tax, k, name);
    LPullDownAddItem(this, kShippingTax, name.c_str());
  }
  const int found = wanted && *wanted ? LPullDownFindItem(this, kShippingTax, wanted) : -1;
  if (found >= 0) {
    LPullDownSelect(this, kShippingTax, found);
  } else if (m_useOldRates && wanted && *wanted) {
    LPullDownSelect(this, kShippingTax, LPullDownAddItem(this, kShippingTax, wanted));
  } else {
    LPullDownSelect(this, kShippingTax, 0);
  }
}

void LInvoiceWindow::FillCustomerList() { LFillCustomerBox(this, m_profile, kCustomer); }

void LInvoiceWindow::FillFromValues(const LInvoiceValues& values) {
  // Puts a whole set of values into the controls. The caller must have stored the same values in
  // m_loaded first, because the custom field commands use a pull-down's index as an index into
  // m_loaded's lists.
  m_chosenCustomer = values.customer;
  // The lists first: the table's choices select among their items.
  FillShippingTaxList(values.shippingTaxName.IsEmpty() ? "None" : values.shippingTaxName.c_str());
  if (!values.depositAccount.IsEmpty()) {
    // An account the invoice names may no longer be among the cash accounts. It is added so that
    // filling the fields can select it; otherwise the invoice would show a different account or
    // none.
    if (LPullDownFindItem(this, kDeposit, values.depositAccount.c_str()) < 0)
      LPullDownAddItem(this, kDeposit, values.depositAccount.c_str());
  } else {
    LSelectCashAccount(this, kDeposit, m_profile, nullptr);
  }
  LFillFormFields(this, m_profile, DocumentFormFields(), values);
  // Empty comments leave the boxes as they are. At opening that means the business's default
  // comments, which OnCreate put there just before, stay in place.
  if (!values.commonNotes.IsEmpty()) LSetControlTextLong(this, kNoteComment, values.commonNotes);
  if (!values.commonFootNotes.IsEmpty()) LSetControlTextLong(this, kFootComment, values.commonFootNotes);
  // The custom fields: the first of each list shows.
  LPullDownDeleteAll(this, kTopCustomName);
  for (const LInvoiceCustomField& field : values.customTop) LPullDownAddItem(this, kTopCustomName, field.name.c_str());
  LPullDownDeleteAll(this, kBottomCustomName);
  for (const LInvoiceCustomField& field : values.customBottom)
    LPullDownAddItem(this, kBottomCustomName, field.name.c_str());
  // A business without custom fields sees neither the list nor the input. LayOut reads the
  // visibility of the upper list to decide whether the header needs a row for it.
  LShowControl(this, kTopCustomName, !values.customTop.empty());
  LShowControl(this, kTopCustomValue, !values.customTop.empty());
  LShowControl(this, kBottomCustomName, !values.customBottom.empty());
  LShowControl(this, kBottomCustomValue, !values.customBottom.empty());
  if (!values.customTop.empty()) {
    LPullDownSelect(this, kTopCustomName, 0);
    LSetControlText(this, kTopCustomValue, values.customTop[0].value.c_str());
  }
  if (!values.customBottom.empty()) {
    LPullDownSelect(this, kBottomCustomName, 0);
    LSetControlText(this, kBottomCustomValue, values.customBottom[0].value.c_str());
  }
  SetLines(values.lines);
}

void LInvoiceWindow::OnCreate() {
  // The order matters: controls must exist before lists are filled, and the lists must be filled
  // before values select among their items.
  BuildControls();
  FillLists();

  LInvoiceValues texts;
  FillInvoiceCommentDefaults(m_profile, texts);
  LSetControlTextLong(this, kNoteComment, texts.commonNotes);
  LSetControlTextLong(this, kFootComment, texts.commonFootNotes);

  // The next block picks one of four starts: from orders or quotes, as a copy, an existing
  // invoice, or a blank one. Orders and quotes are tested before copy, so they win if both flags
  // are set. A start that cannot be loaded leaves filled false and ends as a blank new invoice.
  LInvoiceValues values;
  const char* document = m_opening.documentText.c_str();
  bool filled = false;
  if (m_opening.fromOrders || m_opening.fromQuotes) {
    FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, time(nullptr), values);
    AddInvoiceCustomFieldNames(m_profile, values);
    filled = FillInvoiceValuesFromOrders(m_profile, document, m_opening.presetCustomer.c_str(), m_opening.fromQuotes,
                                         values);
    m_newDocument = true;
    // Only orders are remembered as sources. Record hands the text to RecordInvoiceFromSources;
    // for an invoice made from quotes it stays empty.
    if (m_opening.fromOrders && filled) m_sourceOrders = document;
  } else if (m_opening.copy && *document) {
    filled = LoadInvoiceValues(m_profile, document, values);
    // A copy keeps the other invoice's contents but not its identity: the number and the form base
    // are dropped and the date becomes today's. A preset customer, if given, replaces the copied
    // one.
    values.number.Clear();
    values.newDocument = true;
    values.formBase = LFormBase();
    values.customer = m_opening.presetCustomer.IsEmpty() ? values.customer : m_opening.presetCustomer;
    LShortString today;
    LFormatDate(time(nullptr), today);
    values.date = today;
    m_newDocument = true;
  } else if (*document) {
    filled = LoadInvoiceValues(m_profile, document, values);
    m_documentText = m_opening.documentText;
    m_newDocument = false;
    LInvoiceRecord stored;
    if (filled && FindInvoiceByNumber(&m_profile, &stored, document)) {
      LShortString draft;
      // The fallback for a record without IsDraft comes from the number: "DFT12" counts as a
      // draft, "1042" does not.
      stored.GetString("IsDraft", strncmp(document, "DFT", 3) == 0 ? "1" : "0", draft);
      // A draft is still a new invoice: it takes its number when it is recorded.
      if (strcmp(draft.c_str(), "1") == 0) m_newDocument = true;
    }
  }
  if (!filled) {
    // Starts over from empty values, because a failed load may have filled some of them already.
    values = LInvoiceValues();
    FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, time(nullptr), values);
    AddInvoiceCustomFieldNames(m_profile, values);
    if (!m_opening.presetCustomer.IsEmpty()) values.customer = m_opening.presetCustomer;
    // Only these fields are taken from the preset; the date, terms and everything else come from
    // the defaults. The preset's customer is applied last and so replaces presetCustomer, even
    // when it is empty.
    if (const LInvoiceValues* preset = m_opening.preset) {
      values.customer = preset->customer;
      values.salesPerson = preset->salesPerson;
      values.depositAccount = preset->depositAccount;
      values.lines = preset->lines;
      values.notes = preset->notes;
      values.internalNotes = preset->internalNotes;
    }
    m_newDocument = true;
  }
  // Must come before FillFromValues. m_loaded also keeps what has no control of its own, such as
  // the source quote and order and the form base, until GatherValues puts it back.
  m_loaded = values;
  FillFromValues(values);
  StartShipToState(nullptr, m_shipTo);
  m_shipTo.storedShipTo = values.shipToAddress;

  // Title, number and Create From by mode.
  LShortString title;
  // True when an existing document was opened and really loaded. A draft passes this test too but
  // has m_newDocument set, so it is titled "New Invoice" and is offered a number like a blank one.
  const bool editing = !m_opening.fromOrders && !m_opening.fromQuotes && !m_opening.copy && *document && filled;
  if (editing && !m_newDocument) {
    // The title is cut at 259 bytes (at a character boundary) as every short text is.
    std::string text = "Edit Invoice [";
    text += document;
    text += "]";
    title = text.c_str();
  } else {
    title = "New Invoice";
  }
  if (m_platformWindow) m_platformWindow->SetTitle(title.c_str());
  if (editing && !m_newDocument) {
    // The number of a recorded invoice is shown but cannot be changed.
    LSetControlText(this, kNumber, document);
    LEnableControl(this, kNumber, false);
  } else {
    LDataRecord misc;
    (void)LReadMiscRecord(m_profile, kMiscInvoice, misc);
    // The business's next number, 10000 when none is stored. A negative one is shown as 0, since
    // CheckNumber accepts digits only.
    const int64_t next = LGetMiscInt(misc, kMiscInvoice, "Number", 10000, INT32_MIN, INT32_MAX);
    char number[32];
    snprintf(number, sizeof number, "%lld", static_cast<long long>(next < 0 ? 0 : next));
    LSetControlText(this, kNumber, number);
    // Kept so that GatherValues can tell an untouched offer from a number the user typed.
    m_offeredNumber = number;
    LEnableControl(this, kNumber, m_recordMethod != LInvoiceRecordMethod::kRecurring);
  }
  // The two lists differ in length, which shifts the indexes RunCreateFrom works with. The shorter
  // one is for display: the control is disabled below when a document was given.
  if (m_opening.documentText.IsEmpty()) {
    static const char* const kNewList[] = {"[New Invoice]", "Existing Invoice...", "Quote...", "Order...",
                                           "Draft Invoice...", nullptr};
    LPullDownAddItems(this, kCreateFrom, kNewList);
  } else {
    static const char* const kExistingList[] = {"[Existing Invoice]", "Quote...", "Order...", "Draft Invoice...",
                                                nullptr};
    LPullDownAddItems(this, kCreateFrom, kExistingList);
  }
  LPullDownSelect(this, kCreateFrom, 0);
  LEnableControl(this, kCreateFrom, m_opening.documentText.IsEmpty() && !m_opening.copy);

  // The record method the customer or the business prefers.
  if (m_recordMethod != LInvoiceRecordMethod::kRecurring) {
    LDataRecord customer;
    // -1 marks that the customer has no preference, because there is no customer, no such record
    // or no stored value. Then the business's own setting decides.
    int32_t stored = -1;
    if (!values.customer.IsEmpty() && m_profile.m_customers &&
        customer.Load(m_profile.m_customers->Folder(), values.customer.c_str()))
      stored = customer.GetInt("PreferredMethod", -1);
    if (stored < 0) {
      LDataRecord invoiceSettings;
      (void)LReadMiscRecord(m_profile, kMiscInvoice, invoiceSettings);
      stored = static_cast<int32_t>(LGetMiscInt(invoiceSettings, kMiscInvoice, "PreferredMethod", 4, 0, 1000));
    }
    SetRecordMethod(LInvoiceMethodFromStored(stored, m_newDocument));
  }
  if (m_opening.fromPreview && m_recordMethod == LInvoiceRecordMethod::kPreview)
    SetRecordMethod(LInvoiceRecordMethod::kRecord);

  ShowBillingPage(true);
  ShowNotesPage(0);
  // The totals are worked out from the controls, so this has to follow FillFromValues. It may also
  // ask the question about old tax rates.
  RecomputeTotals();
  // The customer list is filled from OnTimer, after this method has returned, and not as part of
  // the creation.
  SetTimer(kInvoiceTimerCustomers, 0);
  AttachKeyHandler();
}

// ---- The lines ----

void LInvoiceWindow::ReadLines(std::vector<LInvoiceLine>& lines) {
  // The caller's list is emptied even when there is no editor, so old lines cannot be taken for
  // current ones.
  lines.clear();
  if (m_editor) m_editor->GetLines(lines);
}

// ---- Values ----

void LInvoiceWindow::GatherValues(LInvoiceValues& values) {
  // Rebuilds the full set of values from three sources: the controls, the line editor, and
  // m_loaded for what no control shows. Record, SaveDraft, RecomputeTotals and the Create From
  // action all rely on it, so a new field must be gathered here or it is lost on saving.
  values = LInvoiceValues();
  // The number the document is already stored under, empty for a blank new invoice. What the user
  // typed goes into typedNumber instead, so a draft carries both.
  values.number = m_documentText;
  values.newDocument = m_newDocument;
  if (m_newDocument) {
    LShortString trimmed;
    trimmed = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kNumber, false).c_str();
    values.typedNumber = trimmed;
    // The number offered at opening, left as it was, is the business's next number: the recording
    // takes that under its lock, so another process's invoice recorded meanwhile takes nothing away.
    values.useNextNumber = !m_offeredNumber.IsEmpty() && trimmed == m_offeredNumber;
  }
  values.method = m_recordMethod;
  // The postings name the user by the login name of the account database.
  values.userName = LOsAccountLoginName();
  LGatherFormFields(this, m_profile, DocumentFormFields(), values);
  values.commonNotes.AssignText(LControlTextLong(this, kNoteComment));
  values.commonFootNotes.AssignText(LControlTextLong(this, kFootComment));
  // The custom inputs show one field at a time, so the values are taken from m_loaded, where
  // OnCommand stores each edit as it is typed.
  values.customTop = m_loaded.customTop;
  values.customBottom = m_loaded.customBottom;
  values.sourceQuote = m_loaded.sourceQuote;
  values.sourceOrder = m_loaded.sourceOrder;
  values.formBase = m_loaded.formBase;
  // -1 means no such line; the editor is given the variable to fill in along with the lines.
  values.fixedPercentageLine = -1;
  if (m_editor) m_editor->GetLines(values.lines, &values.fixedPercentageLine);
}

// ---- Totals ----

void LInvoiceWindow::RecomputeTotals() {
  // The old-rates question: a recorded invoice whose stored rates differ from today's.
  if (!m_ratesAsked && !m_documentText.IsEmpty() && strncmp(m_documentText.c_str(), "DFT", 3) != 0 &&
      !m_opening.fromOrders && !m_opening.fromQuotes && !m_opening.copy) {
    // Looked up again on each recalculation until the rates are found to differ. Drafts, copies
    // and invoices made from orders or quotes skip this, as they have no recorded rates to keep.
    LInvoiceRecord stored;
    if (FindInvoiceByNumber(&m_profile, &stored, m_documentText.c_str()) &&
        HaveInvoiceTaxRatesChanged(m_profile, stored)) {
      // Set before the question appears, so the user is asked once at most and a recalculation
      // during the question does not ask again.
      m_ratesAsked = true;
      m_useOldRates = AskWithTwoButtons(m_view, "Tax rates have changed. Do you want to use old tax rates?",
                                        "Tax Rates Changed", "Use Old", "Use New");
    }
  }
  LInvoiceValues values;
  GatherValues(values);
  LInvoiceTotals totals;
  m_totals.ClearLines();
  if (m_useOldRates) {
    // The invoice keeps the rates it was recorded with: the figures it stores.
    LInvoiceRecord stored;
    // The figures are read from the record instead of being calculated, because a calculation
    // would use today's rates. UpdateCommandStates locks the window in this state, so the figures
    // and the controls stay in step.
    if (FindInvoiceByNumber(&m_profile, &stored, m_documentText.c_str())) ReadInvoiceTotals(m_profile, stored, totals);
  } else {
    LOperationOutcome outcome;
    if (!CalculateInvoiceValuesTotals(m_profile, values, totals, outcome)) {
      // Lines that do not read yet keep the totals shown before.
      ShowTotalsUnread();
      return;
    }
  }
  // Reached only with figures that could be read or calculated, so m_lastTotals is left untouched
  // by lines that do not read yet.
  m_lastTotals = totals;
  if (m_editor) m_editor->SetFixedDiscountAmount(totals.fixedDiscount);
  LShowDocumentTotals(m_totals, m_profile, totals);
}

// ---- Record method ----

void LInvoiceWindow::SetRecordMethod(LInvoiceRecordMethod method) {
  // The method and the button's caption change together here. While the window is open, change the
  // method through this function, or OK will do something other than it says.
  m_recordMethod = method;
  LSetButtonText(this, kLCmdOK, LInvoiceRecordCaption(method));
}

void LInvoiceWindow::ShowRecordMenu() {
  // Save as Draft is offered for new invoices, and opened drafts count as new because OnCreate
  // marks them so. For others the stored IsDraft decides, with the DFT number as the fallback.
  bool draftAllowed = m_newDocument;
  if (!m_newDocument) {
    LInvoiceRecord stored;
    if (FindInvoiceByNumber(&m_profile, &stored, m_documentText.c_str())) {
      LShortString draft;
      stored.GetString("IsDraft", strncmp(m_documentText.c_str(), "DFT", 3) == 0 ? "1" : "0", draft);
      draftAllowed = strcmp(draft.c_str(), "1") == 0;
    }
  }
  // A choice reaches the window as its command (RecordCommand of the method).
  using M = LInvoiceRecordMethod;
  auto row = [](M method, bool enabled) {
    return RecordMenuRow{static_cast<int>(method), method == M::kRecord ? "Record" : LInvoiceRecordCaption(method),
                         enabled};
  };
  std::vector<RecordMenuRow> rows = {row(M::kRecord, true),  row(M::kEmail, true),
                                     row(M::kPrint, true),   row(M::kPdf, true),
                                     row(M::kWithPayment, m_newDocument), {},
                                     row(M::kRecurring, true), row(M::kDraft, draftAllowed)};
  // An invoice opened from the preview gets no Preview row, and RunFollowUp opens no second
  // preview for it either.
  if (!m_opening.fromPreview) rows.insert(rows.end(), {{}, row(M::kPreview, true)});
  PopUpRecordMenu(kCmdRecordBase, rows, static_cast<int>(m_recordMethod));
}

// ---- Commands ----

void LInvoiceWindow::OnCommand(int command, int extraDetail) {
  // Commands the window does not know go to the base class after the switch, so a handled case
  // must return and not break.
  switch (command) {
    case kCmdTaxChoice: ApplyTaxChoice(); return;
    case kCmdCustomerTyped: CustomerChosen(true); return;
    case kCmdCustomerChosen: {
      // Only a name picked from the list is stored as the chosen customer here; a typed one goes
      // through CustomerChosen without touching m_chosenCustomer.
      m_chosenCustomer = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
      CustomerChosen(false);
      return;
    }
    case kCmdTerms: UpdateCommandStates(); return;
    // The choice only starts a timer, which is started afresh by a further choice. The list window
    // is opened from OnTimer, once this command has ended.
    case kCmdCreateFrom: SetTimer(kTimerCreateFrom, 100); return;
    case kCmdShippingLeft: CheckShippingCost(); return;
    case kCmdShippingEntered: {
      // Remembers the text as the field is entered, so that leaving it unchanged neither checks
      // nor reformats it.
      m_shippingOnEntry =
          LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kShippingCost, false).c_str();
      m_shippingCheckArmed = true;
      return;
    }
    case kCmdBillingTabs:
      ShowBillingPage(LTabViewGetCurrentTab(this, kBillingTabs) == 0);
      RefreshShipTo();
      return;
    case kCmdInvoiceTab: return;
    case kCmdNotesTabs: ShowNotesPage(LTabViewGetCurrentTab(this, kNotesTabs)); return;
    case kSameAsBilling: RefreshShipTo(); UpdateCommandStates(); return;
    case kCmdShippingTax: RecomputeTotals(); return;
    case kCmdNumberTyped: CheckNumber(); return;
    case kCmdTaxRatesEdited:
      // The names and the number of taxes may have changed, so the list is rebuilt first.
      // ApplyTaxChoice then selects by name and would not find a new tax in the old list.
      FillShippingTaxList("None");
      ApplyTaxChoice();
      return;
    case 610:
    case 612: {
      const bool top = command == 610;
      const std::vector<LInvoiceCustomField>& fields = top ? m_loaded.customTop : m_loaded.customBottom;
      const int selected = LPullDownGetSelection(this, top ? kTopCustomName : kBottomCustomName);
      // The selection is negative when nothing is selected, so the index is checked at both ends
      // before it is used.
      if (selected >= 0 && selected < static_cast<int>(fields.size()))
        LSetControlText(this, top ? kTopCustomValue : kBottomCustomValue, fields[selected].value.c_str());
      return;
    }
    case 611:
    case 613: {
      const bool top = command == 611;
      std::vector<LInvoiceCustomField>& fields = top ? m_loaded.customTop : m_loaded.customBottom;
      const int selected = LPullDownGetSelection(this, top ? kTopCustomName : kBottomCustomName);
      // The edit goes straight into m_loaded. Kept only in the input, it would be lost as soon as
      // another field name is selected.
      if (selected >= 0 && selected < static_cast<int>(fields.size()))
        fields[selected].value = LControlText(this, top ? kTopCustomValue : kBottomCustomValue).c_str();
      return;
    }
    case kEditCustomerButton: EditCustomer(); return;
    case kCreateFromButton: RunCreateFrom(); return;
    case kCustomerListButton: ChooseCustomerFromList(); return;
    case kSettingsButton:
      if (g_settingsOpener) g_settingsOpener(m_profile, this);
      return;
    default: break;
  }
  LDocumentWindow::OnCommand(command, extraDetail);
}

bool LInvoiceWindow::TakeRecordChoice(int command) {
  // Takes the commands of the record menu and returns false for others, leaving them to the
  // caller. A choice changes the method and the caption of OK but records nothing yet.
  if (command < kCmdRecordFirst || command > kCmdRecordLast) return false;
  SetRecordMethod(MethodOfCommand(command));
  return true;
}

void LInvoiceWindow::OnTimer(int timerId) {
  if (timerId == kInvoiceTimerCustomers) FillCustomerList();
  if (timerId == kTimerCreateFrom) {
    // Stopped before RunCreateFrom, which opens a list window and waits for it; otherwise the
    // timer could fire again behind that window.
    KillTimer(kTimerCreateFrom);
    UpdateCommandStates();
    RunCreateFrom();
  }
}

void LInvoiceWindow::RunCreateFrom() {
  // Only a new invoice is filled from elsewhere.
  if (!m_opening.documentText.IsEmpty() || m_opening.copy) return;
  const int selected = LPullDownGetSelection(this, kCreateFrom);
  // The new-invoice list begins with "[New Invoice]", "Existing Invoice...".
  const int choice = m_opening.documentText.IsEmpty() ? selected - 1 : selected == 0 ? -1 : selected;
  if (choice < 0) return;
  LInvoiceValues values;
  bool filled = false;
  const char* preset = m_opening.presetCustomer.c_str();
  if (choice == 0 || choice == 3) {
    LInvoiceListMode mode;
    // The same list window serves both choices, showing recorded invoices for 0 and drafts for 3.
    // The type is fixed so that a draft cannot be picked as an invoice to copy, or the other way
    // round.
    mode.displayType = choice == 0 ? 0 : 1;
    mode.typeFixed = true;
    const std::string number = SelectInvoiceFromList(this, m_profile, mode);
    if (!number.empty() && LoadInvoiceValues(m_profile, number.c_str(), values)) {
      filled = true;
      if (choice == 0) {
        // A copy: a new invoice of today with the other's header and lines.
        values.number.Clear();
        values.newDocument = true;
        values.formBase = LFormBase();
        values.sourceOrder.Clear();
        values.sourceQuote.Clear();
        LShortString today;
        LFormatDate(time(nullptr), today);
        values.date = today;
      } else {
        // The draft goes on in this window.
        m_documentText = number.c_str();
      }
    }
  } else {
    LSalesListMode mode;
    mode.hideInvoiced = true;
    mode.typeFixed = true;
    const bool quotes = choice == 1;
    const std::string number =
        SelectSalesDocumentFromList(this, m_profile, quotes ? LDocumentKind::kQuote : LDocumentKind::kOrder,
                                    mode);
    if (!number.empty()) {
      // The present contents of the window are gathered first, and the order or quote is filled in
      // on top of them.
      GatherValues(values);
      filled = FillInvoiceValuesFromOrders(m_profile, number.c_str(), preset, quotes, values);
      // Set only when the fill worked, so a failed choice leaves an earlier source as it was. A
      // quote empties it, since only orders are passed on at recording.
      if (filled) m_sourceOrders = quotes ? "" : number;
    }
  }
  // Back to the first item whether or not something was picked, so the same entry can be chosen
  // again.
  LPullDownSelect(this, kCreateFrom, 0);
  if (!filled) return;
  // The contents no longer come from the order chosen before. If it stayed, Record would pass that
  // order to RecordInvoiceFromSources along with an unrelated invoice.
  if (choice == 0 || choice == 3) m_sourceOrders.clear();
  values.method = m_recordMethod;
  // The order is the same as at opening: m_loaded first, then the controls, then the totals, which
  // are read from the controls.
  m_loaded = values;
  FillFromValues(values);
  m_shipTo.storedShipTo = values.shipToAddress;
  RecomputeTotals();
  UpdateCommandStates();
}

void LInvoiceWindow::ShowBillingPage(bool billing) {
  // Tab 0 is billing and tab 1 is shipping. The tab strip is moved only when it stands elsewhere,
  // because this also runs in answer to the strip's own command; Record calls it to bring a
  // refused field into view.
  m_billingPage = billing ? 0 : 1;
  const int billingIds[] = {kCustomerLabel, kCustomer,         kCustomerListButton, kEditCustomerButton,
                            kBillToLabel,   kBillTo,           kCustomerPOLabel,    kCustomerPO,
                            kTaxLabel, kTax};
  const int shippingIds[] = {kSameAsBilling, kShipToLabel, kShipTo,       kShipByLabel, kShipBy,
                             kTrackingLabel, kTracking,    kShippingLabel, kShippingCost, kShippingTax};
  for (int id : billingIds) LShowControl(this, id, billing);
  for (int id : shippingIds) LShowControl(this, id, !billing);
  if (LTabViewGetCurrentTab(this, kBillingTabs) != m_billingPage) LTabViewSelectTab(this, kBillingTabs, m_billingPage);
}

void LInvoiceWindow::ShowNotesPage(int tab) {
  m_notesPage = tab;
  // The order must match the tab names given in BuildControls. The strip itself is not moved here,
  // so a caller that switches pages from code must select the tab as well, as Record does.
  const int ids[] = {kNotes, kInternalNotes, kNoteComment, kFootComment};
  for (int i = 0; i < 4; ++i) LShowControl(this, ids[i], i == tab);
}

void LInvoiceWindow::CheckShippingCost() {
  LShortString trimmed;
  trimmed = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kShippingCost, false).c_str();
  // Unchanged text is left alone. After a successful check the flag is off, so leaving again
  // without a new entry only switches it on and returns; entering the field also switches it on.
  if (!m_shippingCheckArmed || strcmp(trimmed.c_str(), m_shippingOnEntry.c_str()) == 0) {
    m_shippingCheckArmed = true;
    return;
  }
  bool digit = false;
  for (const char* p = trimmed.c_str(); *p; ++p) digit = digit || isdigit(static_cast<unsigned char>(*p));
  // Text without a digit, such as a lone currency symbol, is refused, while an empty field is
  // allowed and becomes a cost of zero.
  if (!trimmed.IsEmpty() && !digit) {
    LShowBubbleTip(this, kShippingCost, "Please enter a valid shipping cost.", 0, "Wrong Shipping Costs");
    return;
  }
  int64_t cost = 0;
  // The character test runs before the reader, which would skip unknown characters: "12x" contains
  // a digit but is refused at the x. "-5" passes both tests and is caught by the sign check below.
  if (!trimmed.IsEmpty() &&
      (!IsPlainMoneyText(m_profile, trimmed.c_str()) || !m_profile.ParseMoneyChecked(trimmed.c_str(), &cost))) {
    LShowBubbleTip(this, kShippingCost, "Please enter a valid shipping cost.", 0, "Wrong Shipping Costs");
    return;
  }
  if (cost < 0) {
    LShowBubbleTip(this, kShippingCost, "Shipping Costs can't be negative.", 0, "Wrong Shipping Costs");
    return;
  }
  // The amount is written back in the business's own format. The totals are recalculated only
  // here, so a refused text leaves them as they were.
  LShortString formatted;
  m_profile.FormatMoney(cost, formatted, " ");
  LSetControlText(this, kShippingCost, formatted.c_str());
  m_shippingCheckArmed = false;
  RecomputeTotals();
}

void LInvoiceWindow::CheckNumber() {
  // A number that is locked, as for recorded and recurring invoices, is not checked.
  if (!m_newDocument || !LIsControlEnabled(this, kNumber)) return;
  LShortString trimmed;
  trimmed = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kNumber, false).c_str();
  if (trimmed.IsEmpty()) {
    LShowBubbleTip(this, kNumber, "Please enter a valid invoice number.", 0, "Blank Invoice Number");
    return;
  }
  bool digits = true;
  for (const char* p = trimmed.c_str(); *p; ++p) digits = digits && isdigit(static_cast<unsigned char>(*p));
  if (digits) return;
  // Text with other characters is cut to its leading digits: "12a4" becomes 12 and "a12" becomes
  // 0. The loop stops once the value reaches 100000000000, far below the limit of long long, and a
  // result above INT32_MAX becomes 0, so the cast to int below is in range.
  long long leading = 0;
  const char* p = trimmed.c_str();
  while (isdigit(static_cast<unsigned char>(*p)) && leading < 100000000000LL) leading = leading * 10 + (*p++ - '0');
  if (leading > INT32_MAX) leading = 0;
  char number[32];
  snprintf(number, sizeof number, "%d", static_cast<int>(leading));
  LSetControlText(this, kNumber, number);
  LShowBubbleTip(this, kNumber, "This field accepts only numeric input.", 0, "Invalid Character");
}

void LInvoiceWindow::ApplyTaxChoice() {
  // The choice for the whole invoice also sets the shipping tax, replacing what was selected
  // there.
  const bool exempt = LPullDownGetSelection(this, kTax) == 1;
  LDataRecord tax;
  (void)LReadMiscRecord(m_profile, "Tax", tax);
  LShortString name("None");
  // 0 means the business has no default tax; otherwise this is the tax's number counted from 1.
  // With DefaultRate 2 the Default choice selects the second tax's name, and Exempt selects
  // "None".
  const int defaultRate = static_cast<int>(LGetMiscInt(tax, "Tax", "DefaultRate", 0, 0, 1000));
  if (!exempt && defaultRate > 0) {
    name.Clear();
    ReadTaxName(tax, defaultRate, name);
  }
  LPullDownSelectText(this, kShippingTax, name.c_str());
  LDocumentWindow::ApplyTaxChoice();
}

void LInvoiceWindow::CustomerChosen(bool typing) {
  // The customer's address, terms and tax come from its record when the name names one.
  LShortString name;
  name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
  LDataRecord customer;
  // A name without a record, as while it is still being typed, changes neither the address nor the
  // tax; only the command states are refreshed.
  if (!name.IsEmpty() && m_profile.m_customers && customer.Load(m_profile.m_customers->Folder(), name.c_str())) {
    // The one-text address; a record that keeps only the older separate fields gets it built
    // and stored. A failed store still leaves the built text to show.
    LLongString address;
    (void)GetAddressBlock(customer, kLBillingAddressFields, address);
    // While typing, a customer without an address leaves Bill To as it is. Once a customer is
    // picked, the box follows the record even if that empties it.
    if (!typing || !address.IsEmpty()) LSetControlTextLong(this, kBillTo, address);
    const bool exempt = customer.GetInt("Tax", 0) == 1;
    // Acts only when the tax status really changes. ApplyTaxChoice resets the shipping tax, so
    // calling it for each customer would undo a shipping tax the user chose.
    if (exempt != (LPullDownGetSelection(this, kTax) == 1)) {
      LPullDownSelect(this, kTax, exempt ? 1 : 0);
      ApplyTaxChoice();
    }
  }
  UpdateCommandStates();
}

void LInvoiceWindow::EditCustomer() {
  LShortString name;
  // Nothing changes unless the helper reports success. Then the customer counts as chosen anew, so
  // that an edited address or tax status reaches this window.
  if (!LEditBoxCustomer(*this, m_profile, kCustomer, kInvoiceTimerCustomers, name)) return;
  m_chosenCustomer = name;
  CustomerChosen(false);
}

void LInvoiceWindow::ChooseCustomerFromList() {
  LShortString name;
  if (!LPickBoxCustomer(*this, m_profile, kCustomer, kInvoiceTimerCustomers, name)) return;
  // The pick counts as chosen and not typed, so the customer's address replaces the one shown.
  m_chosenCustomer = name;
  CustomerChosen(false);
}

void LInvoiceWindow::RefreshShipTo() {
  LRefreshShipToBox(this, m_profile, m_shipTo, kSameAsBilling, kBillTo, kCustomer, kShipTo);
}

// ---- States ----

void LInvoiceWindow::UpdateCommandStates() {
  // Works out the states afresh from the present contents. It has to be called after changes to
  // the terms, customer, Create From choice or ship-to box; nothing is remembered between calls.
  const bool payInDays = LPullDownGetSelection(this, kTerms) == 1;
  LUpDownEnable(this, kTermsDays, payInDays);
  LEnableControl(this, kCreateFromButton,
                 LPullDownGetSelection(this, kCreateFrom) >= 1 && m_opening.documentText.IsEmpty() && !m_opening.copy);
  LShortString name;
  name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
  // There must be a record under exactly this name, since the button edits an existing customer.
  LEnableControl(this, kEditCustomerButton,
                 !name.IsEmpty() && m_profile.m_customers && LRecordExists(m_profile.m_customers->Folder(), name.c_str()));
  LEnableControl(this, kSettingsButton, g_settingsOpener != nullptr);
  LEnableControl(this, kShipTo, !LCheckBoxGetState(this, kSameAsBilling));
  const int rows = m_editor ? m_editor->GetLineCount() : 0;
  const bool itemLine = HasItemLine();
  // OK needs at least one line and an item line among them. With the old rates kept, the invoice
  // can be looked at but not recorded again.
  LEnableControl(this, kLCmdOK, rows > 0 && itemLine && !m_useOldRates);
  if (m_useOldRates) {
    // Has to follow the code above, which may just have enabled the Edit Customer button; the lock
    // must have the last word.
    const int locked[] = {kTax, kCustomer, kCustomerListButton, kEditCustomerButton, kShippingCost,
                          kShippingTax};
    for (int id : locked) LEnableControl(this, id, false);
  }
  if (m_editor) {
    m_editor->EnableWindow(!m_useOldRates);
    m_editor->UpdateCommandStates();
  }
}

// ---- Layout ----

void LInvoiceWindow::LayOut(int width, int height) {
  auto px = [this](double points) { return Px(points); };
  const int m = px(14);
  const int row = px(26), field = px(22), gap = px(6);
  // Three margins are taken off: left, between the boxes and right. With a width of 1000 and one
  // pixel to the point, the right box gets 369 and the left 589; the right one starts at 617 and
  // ends at 986, a margin short of the edge.
  const int rightWidth = static_cast<int>(0.38 * (width - 2 * m));
  const int leftWidth = width - 3 * m - rightWidth;
  // The two header boxes start their rows below the taller of their tab strips as the screen
  // draws them, and end below the lowest row of any of their pages: the shipping page's five,
  // the invoice page's six, and the custom field under them when the business has one.
  const int strip = std::max({LTabViewGetTabHeight(this, kBillingTabs), LTabViewGetTabHeight(this, kInvoiceTab), px(24)});
  const int top = m + strip + px(8);
  const int step = row - px(2);
  const LCocoaView* custom = m_view ? LFindControl(m_view, kTopCustomName) : nullptr;
  const bool topCustom = custom && !custom->IsHidden();
  // At one pixel to the point the shipping page's last row starts at 124 and the invoice page's at
  // 120, so the lowest edge is 124 + 22 = 146. With a custom field its row starts at 144 and the
  // edge moves to 166.
  const int lowest = std::max(5 * row - gap, (topCustom ? 6 : 5) * step) + field;
  const int headerHeight = top - m + lowest + px(10);
  LSetControlRect(this, kBillingTabs, {m, m, leftWidth, headerHeight});
  LSetControlRect(this, kInvoiceTab, {2 * m + leftWidth, m, rightWidth, headerHeight});

  // Captions in one column as wide as the widest caption of each tab.
  const int lc = WidestCaption({kCustomerLabel, kBillToLabel, kCustomerPOLabel, kTaxLabel, kShipToLabel,
                                kShipByLabel, kTrackingLabel, kShippingLabel}) +
                 px(8);
  const int lx = m + px(10), lfx = lx + lc, lfw = leftWidth - lc - px(20);
  const int buttonW = px(40);
  // Billing page.
  PlaceNameRow(kCustomerLabel, kCustomer, kCustomerListButton, kEditCustomerButton, lx, lfx, top, lc, lfw);
  LSetControlRect(this, kBillToLabel, {lx, top + row + px(3), lc, field});
  LSetControlRect(this, kBillTo, {lfx, top + row, lfw, 2 * row});
  LSetControlRect(this, kCustomerPOLabel, {lx, top + 3 * row + gap + px(3), lc, field});
  LSetControlRect(this, kCustomerPO, {lfx, top + 3 * row + gap, lfw, field});
  LSetControlRect(this, kTaxLabel, {lx, top + 4 * row + gap + px(3), lc, field});
  LSetControlRect(this, kTax, {lfx, top + 4 * row + gap, std::min(lfw, px(160)), field});
  // Shipping page.
  LSetControlRect(this, kSameAsBilling, {lfx, top, lfw, field});
  LSetControlRect(this, kShipToLabel, {lx, top + row + px(3), lc, field});
  LSetControlRect(this, kShipTo, {lfx, top + row, lfw, 2 * row - gap});
  LSetControlRect(this, kShipByLabel, {lx, top + 3 * row - gap + px(3), lc, field});
  LSetControlRect(this, kShipBy, {lfx, top + 3 * row - gap, lfw, field});
  LSetControlRect(this, kTrackingLabel, {lx, top + 4 * row - gap + px(3), lc, field});
  LSetControlRect(this, kTracking, {lfx, top + 4 * row - gap, lfw, field});
  LSetControlRect(this, kShippingLabel, {lx, top + 5 * row - gap + px(3), lc, field});
  // The tax gets lfw - lfw / 2 and not lfw / 2, so an odd width loses no pixel: at 301 the cost is
  // 144 wide, the tax starts at 150 and is 151 wide.
  LSetControlRect(this, kShippingCost, {lfx, top + 5 * row - gap, lfw / 2 - gap, field});
  LSetControlRect(this, kShippingTax, {lfx + lfw / 2, top + 5 * row - gap, lfw - lfw / 2, field});
  // Invoice page.
  const int rc =
      WidestCaption({kCreateFromLabel, kDateLabel, kTermsLabel, kSalespersonLabel, kNumberLabel, kDepositLabel}) + px(8);
  const int rx = 2 * m + leftWidth + px(10), rfx = rx + rc, rfw = rightWidth - rc - px(20);
  // The captions are placed by their position in this list, the fields below one by one with the
  // same step. A change of order has to be made in both.
  const int rowsRight[] = {kCreateFromLabel, kDateLabel, kTermsLabel, kSalespersonLabel, kNumberLabel, kDepositLabel};
  for (int i = 0; i < 6; ++i) LSetControlRect(this, rowsRight[i], {rx, top + i * step + px(3), rc, field});
  LSetControlRect(this, kCreateFrom, {rfx, top, rfw - buttonW - gap, field});
  LSetControlRect(this, kCreateFromButton, {rfx + rfw - buttonW, top, buttonW, field});
  LSetControlRect(this, kDate, {rfx, top + step, rfw, field});
  LSetControlRect(this, kTerms, {rfx, top + 2 * step, rfw - px(80) - gap, field});
  LSetControlRect(this, kTermsDays, {rfx + rfw - px(80), top + 2 * step, px(80), field});
  LSetControlRect(this, kSalesperson, {rfx, top + 3 * step, rfw, field});
  LSetControlRect(this, kNumber, {rfx, top + 4 * step, rfw, field});
  LSetControlRect(this, kDeposit, {rfx, top + 5 * step, rfw, field});
  LSetControlRect(this, kTopCustomName, {rx, top + 6 * step, rc - gap, field});
  LSetControlRect(this, kTopCustomValue, {rfx, top + 6 * step, rfw, field});

  // Buttons along the bottom; the separator above them.
  const int buttonsTop = height - m - px(24);
  PlaceRecordButtons(width, buttonsTop);
  LSetControlRect(this, kSettingsButton, {m, buttonsTop, px(150), px(24)});

  // The lines take what is left between the header and the notes and totals.
  const int notesHeight = px(140);
  // The header grows downwards and the notes are fixed to the bottom, so the lines take up the
  // difference, but keep at least 60 points. At height 700, one pixel to the point, a 24 high tab
  // strip and no custom field, the lines start at 208, the notes at 504, and the editor is 290
  // high.
  const int linesTop = m + headerHeight + gap;
  const int notesTop = buttonsTop - px(18) - notesHeight;
  if (m_editor) m_editor->SetRect(m, linesTop, width - 2 * m, std::max(px(60), notesTop - gap - linesTop));
  const int totalsWidth = (width - 2 * m) / 3;
  const int notesWidth = width - 3 * m - totalsWidth;
  const int bottomFieldHeight = field + gap;
  // The tabs stop short of the full height to leave a row for the lower custom field, which ends
  // level with the totals on the right.
  LSetControlRect(this, kNotesTabs, {m, notesTop, notesWidth, notesHeight - bottomFieldHeight});
  const int notes[] = {kNotes, kInternalNotes, kNoteComment, kFootComment};
  for (int id : notes)
    LSetControlRect(this, id, {m + px(8), notesTop + px(30), notesWidth - px(16), notesHeight - bottomFieldHeight - px(40)});
  const int nameWidth = static_cast<int>(0.3 * notesWidth);
  LSetControlRect(this, kBottomCustomName, {m, notesTop + notesHeight - field, nameWidth - gap, field});
  LSetControlRect(this, kBottomCustomValue, {m + nameWidth, notesTop + notesHeight - field, notesWidth - nameWidth, field});
  LSetControlRect(this, kTotals, {2 * m + notesWidth, notesTop, totalsWidth, notesHeight});
  // Comes after the totals view got its new rectangle.
  m_totals.UpdateContentSize();
}

// ---- Recording ----

bool LInvoiceWindow::AskQuestion(const LOperationOutcome& outcome, LAnswers& answers) {
  return LAskDocumentQuestion(this, outcome, answers);
}

bool LInvoiceWindow::Record() {
  // The values are gathered once, before the first attempt, so attempts repeated after a question
  // work on the same invoice. What changes between them is answers, which collects the user's
  // replies.
  LInvoiceValues values;
  GatherValues(values);
  LAnswers answers;
  LInvoiceResult result;
  const LOperationOutcome outcome = LRecordAnswering(
      32,
      [&] {
        // Each attempt starts with an empty result, so nothing of an attempt that ended in a
        // question is mistaken for the outcome of the last one.
        result = LInvoiceResult();
        return RecordInvoiceFromSources(m_profile, values, m_sourceOrders.c_str(),
                                        [&] { return InvoiceWindowOK(m_profile, values, answers, result); });
      },
      [&](const LOperationOutcome& question) { return AskQuestion(question, answers) || !question.choices.empty(); });
  switch (outcome.kind) {
    case LOutcomeKind::kSaved:
      // RunFollowUp finds the invoice by this number once the window has closed, along with the
      // follow-up stored next.
      m_documentText = result.number;
      m_followUp = outcome.followUp;
      // A first-use choice may have changed the method.
      if (answers.Choice(LQuestion::kRecordOption) > kCmdRecordBase)
        m_recordMethod = MethodOfCommand(answers.Choice(LQuestion::kRecordOption));
      return true;
    case LOutcomeKind::kRefused: {
      // The refused field may be on a hidden page, so its page is shown before the message is
      // attached to it.
      const int control = outcome.control;
      if (control == kShippingCost || control == kShipTo) ShowBillingPage(false);
      else if (control == kCustomer || control == kBillTo) ShowBillingPage(true);
      if (control == kNotes) {
        LTabViewSelectTab(this, kNotesTabs, 0);
        ShowNotesPage(0);
      }
      ShowRefusal(control, outcome.message.c_str(), outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
      return false;
    }
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    // No message is needed: the user has just seen the question. False reports that nothing was
    // recorded.
    case LOutcomeKind::kQuestion:
    case LOutcomeKind::kCancelled: return false;
  }
  return false;
}

void LInvoiceWindow::ShowRefusal(int control, const char* message, const char* title) {
  LShowDocumentRefusal(this, m_editor.get(), control, message, title);
}

bool LInvoiceWindow::OnOK() {
  // The button's state is checked here as well, so the conditions of UpdateCommandStates hold
  // however the command was reached.
  if (!LIsControlEnabled(this, kLCmdOK)) return false;
  return Record();
}

bool LInvoiceWindow::SaveDraft() {
  LInvoiceValues values;
  GatherValues(values);
  // A draft may do without a customer, so only a name that is given is checked for length. The
  // billing page is shown first, as the bubble points to the customer field there.
  if (!values.customer.IsEmpty() && IsCustomerNameTooLong(m_profile, values.customer.c_str())) {
    ShowBillingPage(true);
    LShowBubbleTip(this, kCustomer, "Customer name is too long");
    return false;
  }
  LInvoiceResult result;
  // Drafts take a shorter path than Record: no answers are collected and no source order is
  // passed, so an outcome that is neither saved nor refused is shown as an error.
  const LOperationOutcome outcome = SaveInvoiceAsDraft(m_profile, values, result);
  if (outcome.IsRefused()) {
    ShowRefusal(outcome.control, outcome.message.c_str(), nullptr);
    return false;
  }
  if (!outcome.IsSaved()) {
    LShowErrorMessage(this, outcome.message.c_str());
    return false;
  }
  m_documentText = result.number;
  return true;
}

// ---- Opening operations ----

namespace {

// The follow-up of a recorded invoice after its window closed.
void RunFollowUp(LWindow* parent, LProfile& profile, const LInvoiceWindow& window, bool fromPreview) {
  // The window object still exists although it has closed; RunWindow keeps it until this function
  // returns, so the number stays valid.
  const char* number = window.DocumentText();
  switch (window.FollowUp()) {
    case LOutputFollowUp::kTakePayment: {
      LInvoiceRecord invoice;
      if (!FindInvoiceByNumber(&profile, &invoice, number)) return;
      const int64_t due = InvoiceAmountDue(profile, invoice);
      invoice.Reset();  // an amount paid worked out for the look-up is not stored
      LPayNowValues pay;
      pay.userName = LOsAccountLoginName();
      // An invoice with nothing due, or a cancelled payment dialog, ends here; the invoice itself
      // is already recorded.
      if (due <= 0 || !LAskPayNow(parent, profile, due, pay)) return;
      // Set again because the dialog was handed pay and may have changed it; the payment has to
      // carry the login name.
      pay.userName = LOsAccountLoginName();
      LInvoiceResult result;
      const LOperationOutcome outcome = RecordInvoicePayment(profile, number, pay, result);
      if (outcome.kind == LOutcomeKind::kFailed || outcome.IsRefused())
        LShowErrorMessageUnowned(outcome.message.c_str(), kLProductName);
      return;
    }
    case LOutputFollowUp::kPreview: {
      if (fromPreview) return;
      LDocumentJob job;
      job.business = &profile;
      job.number = number;
      const bool printed = ShowDocumentPrintPreview(LDocumentOutputKind::kInvoice, parent, job, false, "Invoice", false, false);
      // Looked up afresh after the preview, and changed only if something was printed: then the
      // print is logged and the record stored.
      LInvoiceRecord invoice;
      if (printed && FindInvoiceByNumber(&profile, &invoice, number)) {
        (void)AppendInvoicePrintLog(invoice, true);
        (void)invoice.Commit();
      }
      return;
    }
    case LOutputFollowUp::kPrint:
    case LOutputFollowUp::kEmail:
    case LOutputFollowUp::kSavePdf: {
      LShortString error;
      const LInvoiceRecordMethod method = window.FollowUp() == LOutputFollowUp::kPrint   ? LInvoiceRecordMethod::kPrint
                                          : window.FollowUp() == LOutputFollowUp::kEmail ? LInvoiceRecordMethod::kEmail
                                                                                         : LInvoiceRecordMethod::kPdf;
      // A failure that brings no text is passed over in silence.
      if (!RunInvoiceOutput(profile, number, method, error) && !error.IsEmpty())
        LShowErrorMessageUnowned(error.c_str(), kLProductName);
      return;
    }
    case LOutputFollowUp::kNone: return;
  }
}

bool RunWindow(LWindow* parent, LProfile& profile, const LInvoiceWindowOpening& opening) {
  LInvoiceWindow window(profile, opening);
  // False means the window was left without success, so there is no follow-up to carry out.
  if (!window.Run(parent)) return false;
  RunFollowUp(parent, profile, window, opening.fromPreview);
  return true;
}

}  // namespace

bool ShowInvoiceWindow(LWindow* parent, LProfile& profile, const char* documentText, const char* presetCustomer,
                       LInvoiceWindowMode mode) {
  LInvoiceWindowOpening opening;
  // A null text counts as empty, which OnCreate takes as a new invoice or as no preset customer.
  opening.documentText = documentText ? documentText : "";
  opening.presetCustomer = presetCustomer ? presetCustomer : "";
  opening.fromOrders = (mode & kLInvoiceWindowFromOrders) != 0;
  opening.fromQuotes = (mode & kLInvoiceWindowFromQuotes) != 0;
  opening.copy = (mode & kLInvoiceWindowCopy) != 0;
  opening.fromPreview = (mode & kLInvoiceWindowFromPreview) != 0;
  return RunWindow(parent, profile, opening);
}

bool ShowInvoiceWindowFilled(LWindow* parent, LProfile& profile, const LInvoiceValues& values) {
  LInvoiceWindowOpening opening;
  // The opening keeps only a pointer, so the caller's values must outlive the window. They do,
  // since RunWindow returns only after it has closed.
  opening.preset = &values;
  return RunWindow(parent, profile, opening);
}

bool ShowNewRecurringInvoiceWindow(LWindow* parent, LProfile& profile) {
  LInvoiceWindowOpening opening;
  opening.recurring = true;
  (void)RunWindow(parent, profile, opening);
  // True is returned whether or not anything was recorded, unlike ShowInvoiceWindow, so a caller
  // cannot tell from it that an invoice was added.
  return true;
}

bool ShowRecurringInvoiceWindow(LWindow* parent, LProfile& profile, const char* recurringNumber, bool fromPreview) {
  LInvoiceWindowOpening opening;
  // With a number the stored document is opened for editing; null or empty gives a new recurring
  // invoice. The result is true in both cases, even if the user cancels.
  opening.documentText = recurringNumber ? recurringNumber : "";
  opening.recurring = true;
  opening.fromPreview = fromPreview;
  (void)RunWindow(parent, profile, opening);
  return true;
}

// An open window follows a change at its next UpdateCommandStates, which enables or disables the
// button.
void LSetInvoiceSettingsOpener(LInvoiceSettingsOpener opener) { g_settingsOpener = opener; }
