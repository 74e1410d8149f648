// The credit note window: construction and filling (new, from an invoice, from a draft, a stored
// one), the layout, the values it gathers and the totals it shows, the commands, recording through
// RecordCreditNote with its questions, the question how to apply the credit, and the opening
// operation with the output after OK.

#include "windows/sales/credit_note_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/os/login_name.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "output/document_print.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/document_customer_box.h"
#include "windows/sales/invoice_list_window.h"

namespace {

// Id of the timer whose tick runs FillCustomerList. OnCreate starts it with no delay, and the edit
// and pick helpers for the customer box are handed the same id.
constexpr int kCreditNoteTimerCustomers = 0;

// CreateFrom reads the choice by its index: 1 opens the list of drafts, while 0 or no selection
// opens the invoice list. A change of order here must be made there too. The null ends the list.
const char* const kCreateFromChoices[] = {"Invoice...", "Draft Credit Note...", nullptr};

// The keys of a table's records, sorted.
std::vector<std::string> SortedKeys(const char* folder) {
  std::vector<std::string> keys;
  // A null folder gives an empty list, which lets FillCustomerList call this for a business
  // without a customer table.
  if (!folder) return keys;
  LDataTableScan scan(folder);
  // The scan already stands on a first record once constructed, so the loop takes that one before
  // it moves on; in an empty table the record is not bound and the body never runs.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.emplace_back(scan.Record().Key());
  // The order is by character code, so "Zeta" comes before "alpha".
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Looks in the table of recorded credit notes, not in the one for drafts, so a draft's number
// gives false. An empty number is turned down before the table is asked.
bool IsRecorded(const LProfile& profile, const char* number) {
  return *number && profile.m_creditNotes && LRecordExists(profile.m_creditNotes->Folder(), number);
}

}  // namespace

// One source for the text of the record button and of its menu, so the two agree. Plain recording
// is the default case.
const char* LCreditNoteActionCaption(LCreditNoteAction action) {
  switch (action) {
    case LCreditNoteAction::kPrint: return "Record and Print";
    case LCreditNoteAction::kEmail: return "Record and Email";
    case LCreditNoteAction::kFax: return "Record and Fax";
    case LCreditNoteAction::kDraft: return "Save as Draft";
    case LCreditNoteAction::kPreview: return "Record and Preview";
    default: return "Record";
  }
}

// The question how to apply the credit is on unless the opener suppresses it; OnOK turns it off as
// well once a draft has been saved.
LCreditNoteWindow::LCreditNoteWindow(LProfile& profile, const LCreditNoteWindowOpening& opening)
    : LDocumentWindow(profile,
                      {"CreditNoteWindow", 36, 34, "Do you want to save this Credit Note as a draft?", "creditnote"}),
      m_opening(opening),
      m_askHowToApply(!opening.suppressApplyQuestion) {}

// Creates the controls with empty rectangles, since LayOut gives them their places later, and
// fills the salesperson and deposit lists. The customer list is left to the timer. It has to run
// before any values are filled in, because those go straight into these controls.
void LCreditNoteWindow::BuildControls() {
  const LPixelRect none;
  LCreateStaticText(this, kCreateFromLabel, "Create From:", none);
  LCreatePullDown(this, kCreateFrom, none);
  LPullDownAddItems(this, kCreateFrom, kCreateFromChoices);
  LPullDownSetChangeCommand(this, kCreateFrom, kCmdCreateFrom);
  LCreateButton(this, kCreateFromButton, "...", none);
  CreateNameBox(kCustomerLabel, "Credit Note Customer:", kCustomer, "[Select Customer]", kCustomerListButton,
                kEditCustomerButton);
  // Typing and choosing are told apart by command: a typed change ends in CustomerChosen(true),
  // which spares what the user entered, a choice from the dropped list in CustomerChosen(false),
  // which fills afresh.
  LComboBoxSetChangeCommand(this, kCustomer, kCmdCustomerTyped);
  LSetTextChangeCommand(this, kCustomer, kCmdCustomerTyped);
  LComboBoxSetDropDownCommand(this, kCustomer, kCmdCustomerChosen);
  CreateDateRow();
  LCreateStaticText(this, kSalespersonLabel, "Salesperson:", none);
  LCreateComboBox(this, kSalesperson, 0, 0, 10);
  LCreateStaticText(this, kAddressLabel, "Customer Address:", none);
  LCreateEditView(this, kAddress, MultilineFlags(), none);
  LSetControlPrompt(this, kAddress, "[Enter billing address]");
  LSetTextChangeCommand(this, kAddress, kCmdAddressTyped);
  LCreateStaticText(this, kTaxLabel, "Tax:", none);
  LCreatePullDown(this, kTax, none);
  // The index matters: CustomerChosen selects row 1 for a customer whose Tax field is 1, and row 0
  // for any other value.
  static const char* const kTaxChoices[] = {"Default", "Exempt", nullptr};
  LPullDownAddItems(this, kTax, kTaxChoices);
  LPullDownSetChangeCommand(this, kTax, kCmdTaxChoice);
  LCreateStaticText(this, kInvoiceLabel, "Invoice:", none);
  LCreateTextInput(this, kInvoice, "", none);
  // The invoice is shown but not typed: its text is set by the code that loads a stored credit
  // note or copies from an invoice or a draft.
  LEnableControl(this, kInvoice, false);
  LCreateStaticText(this, kDepositLabel, "Deposit Account:", none);
  LCreatePullDown(this, kDeposit, none);

  CreateLinesEditor("credit note", false, false);

  CreateNotes("Comments:", "[Enter notes]", "Private Comments:");
  CreateTotals();
  // On the bottom row, before the buttons, in the order the keys reach them.
  LCreateCheckBox(this, kSaveCustomer, "Save changes to this customer", none);
  CreateRecordButtons(LCreditNoteActionCaption(m_action));

  static const LToolTipRow kTips[] = {
      {kCustomer, "Enter the customer name."},
      {kCustomerListButton, "Open the customer list window."},
      {kEditCustomerButton, "Edit the customer record."},
      {kDate, "Enter the date of the credit note."},
      {kSalesperson, "The Salesperson is used when creating sales reports and is printed on the invoice."},
      {kTax, "Select a sales tax option."},
      {kAddress, "Enter the address the credit note should be sent to."},
      {kCreateFromButton, "Select an option from the list."},
      {kNotes, "These notes are printed on the bottom of the credit note."},
      {kInternalNotes, "These are notes for internal use only - they are not printed on the credit note."},
      {kLCmdOK, "Click on this button to Record the credit note. To select the action (to Print, Email or Fax the "
                "credit note) click on the pull down."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);

  // The empty first row lets the user go back to no salesperson.
  LComboBoxAddItem(this, kSalesperson, "");
  LShortString people;
  if (m_profile.m_dataStore && m_profile.m_dataStore->OpenTable(people, "SalesPerson"))
    for (const std::string& name : SortedKeys(people.c_str())) LComboBoxAddItem(this, kSalesperson, name.c_str());
  LFillCashAccountPullDown(this, kDeposit, m_profile);
}

// Rebuilds the rows of the customer box from the customer table without losing what is in its edit
// field: the text is read first, the rows are replaced, then the text is put back. This matters
// because the timer runs it after the window has been filled.
void LCreditNoteWindow::FillCustomerList() {
  const std::string typed = LGatherBoundControl(this, m_profile, LFormBinding::kText, kCustomer, false);
  LComboBoxDeleteAll(this, kCustomer);
  const std::vector<std::string> names =
      SortedKeys(m_profile.m_customers ? m_profile.m_customers->Folder() : nullptr);
  for (const std::string& name : names) LComboBoxAddItem(this, kCustomer, name.c_str());
  LFillBoundControl(this, m_profile, LFormBinding::kText, kCustomer, false, typed);
  // The hint is for a business with no customers yet, where there is nothing to pick from the
  // list.
  if (names.empty())
    LShowBubbleTip(this, kCustomer,
                   "For a new customer enter the name here and the address below.\nA customer record will be created "
                   "when the credit Note is recorded.");
}

// Puts a whole set of values into the window. A stored account or salesperson that is no longer
// among the rows is added first, so that the field fill finds a row to select.
void LCreditNoteWindow::FillFromValues(const LCreditNoteValues& values) {
  if (!values.depositAccount.IsEmpty() && LPullDownFindItem(this, kDeposit, values.depositAccount.c_str()) < 0)
    LPullDownAddItem(this, kDeposit, values.depositAccount.c_str());
  if (values.depositAccount.IsEmpty()) LSelectCashAccount(this, kDeposit, m_profile, nullptr);
  if (!values.salesPerson.IsEmpty() && LComboBoxFindItem(this, kSalesperson, values.salesPerson.c_str()) < 0)
    LComboBoxAddItem(this, kSalesperson, values.salesPerson.c_str());
  // Kept before the fields are filled, so that the address command can tell this text from one the
  // user typed and does not take it for a change to the customer.
  m_filledAddress = values.address.c_str();
  LFillFormFields(this, m_profile, CreditNoteFormFields(), values);
  // With the name remembered, a later typed change that ends at the same name leaves the address,
  // salesperson and tax as they are.
  m_loadedCustomer = values.customer;
  SetLines(values.lines);
}

// Opens in one of three ways: from an invoice, from a stored credit note or draft, or empty. A
// number that does not load falls through to the empty one. What may be edited is settled here
// first, because the totals at the end depend on it.
void LCreditNoteWindow::OnCreate() {
  BuildControls();
  const char* number = m_opening.number.c_str();
  LCreditNoteValues values;
  LShortString title("New Credit Note");
  LShortString invoices;
  // In this case the opening's number is an invoice number and m_number stays empty. Today's date
  // goes into the controls first, since FillFromInvoice reads the date back from them and keeps
  // it.
  if (m_opening.fromInvoice) {
    LShortString today;
    LFormatDate(time(nullptr), today);
    values.date = today;
    FillFromValues(values);
    FillFromInvoice(number);
  } else if (*number && LoadCreditNoteValues(m_profile, number, values)) {
    m_number = number;
    LCreditNoteRecord note;
    if (FindCreditNoteByNumber(&m_profile, &note, number)) {
      // A draft still counts as a new document, which leaves Create From enabled. Being in the
      // recorded table overrides the IsDraft field just below.
      m_newDocument = note.GetInt("IsDraft", 0) != 0;
      LLongString applied;
      note.GetInvoiceNumbers(applied);
      invoices = applied.c_str();
      if (IsRecorded(m_profile, number)) {
        m_newDocument = false;
        // A recorded credit note can be edited while none of its credit is used. With a total of
        // 10000 and 7000 unapplied, 7000 >= 10000 is false and the window only shows it. The tax
        // question that follows can take editing away but not give it back.
        m_editable = CreditNoteUnapplied(m_profile, note) >= note.GetInt64("Total", 0);
        // The rates stored on a recorded credit note that today's differ from.
        if (HaveInvoiceTaxRatesChanged(m_profile, note) &&
            AskWithTwoButtons(m_view, "Tax rates have changed. Do you want to use old tax rates?", "Tax Rates Changed",
                              "Use Old", "Use New"))
          m_editable = false;
      }
    }
    // Copied before LRememberForm writes into m_loaded.formBase, as a later copy would overwrite
    // that base. GatherValues hands the base on with each save.
    m_loaded = values;
    FillFromValues(values);
    // A stored credit note keeps what the form showed of it: a save writes only what the user
    // changed, and refuses where another process changed the same field meanwhile.
    LCreditNoteValues shown;
    // Read back from the controls rather than taken from the loaded values, because a control may
    // show a value in another form than the one stored.
    GatherValues(shown);
    LRememberForm(CreditNoteFormFields(), number, values, shown, m_loaded.formBase);
    LFormatShortText(title, "Edit Credit Note [%s]", number);
    LSetControlText(this, kInvoice, invoices.c_str());
  } else {
    LInvoiceValues defaults;
    // The defaults come as invoice values, so the fields shared by the sales documents are copied
    // over and the preset customer is set after that copy, which could otherwise replace it.
    FillNewDocumentDefaults(m_profile, LDocumentKind::kCreditNote, time(nullptr), defaults);
    LCopySalesDocumentHead(defaults, values);
    values.customer = m_opening.presetCustomer;
    FillFromValues(values);
    // Brings in the preset customer's salesperson, address, tax and way of sending. FillFromValues
    // has already remembered this name, but the shortcut for an unchanged name applies to typing
    // only.
    if (!values.customer.IsEmpty()) CustomerChosen(false);
  }
  if (m_platformWindow) m_platformWindow->SetTitle(title.c_str());
  LPullDownSelect(this, kCreateFrom, 0);
  LEnableControl(this, kCreateFrom, m_newDocument);
  RecomputeTotals();
  // The customer rows are filled from the timer, after this method is done; the box already shows
  // its name by then.
  SetTimer(kCreditNoteTimerCustomers, 0);
  AttachKeyHandler();
}

// Copies an invoice into the open window. An empty or unreadable number changes nothing.
void LCreditNoteWindow::FillFromInvoice(const char* invoice) {
  LInvoiceValues read;
  if (!invoice || !*invoice || !LoadInvoiceValues(m_profile, invoice, read)) return;
  LCreditNoteValues values;
  // Starts from what the window holds now, so that whatever the invoice's head does not replace
  // stays as the user left it.
  GatherValues(values);
  // The invoice's head and lines; the credit note keeps its own date and deposit account.
  const LShortString date = values.date, deposit = values.depositAccount;
  LCopySalesDocumentHead(read, values);
  values.date = date;
  values.depositAccount = deposit;
  values.lines = read.lines;
  FillFromValues(values);
  LSetControlText(this, kInvoice, invoice);
  // Remembered for two uses: GatherValues passes it on when recording, and AskHowToApply names it
  // to the apply window.
  m_sourceInvoice = invoice;
  RecomputeTotals();
}

// Copies a draft's content into this window, which keeps its own number, so the draft is a source
// and is not the document being edited. A number outside the draft table is ignored.
void LCreditNoteWindow::FillFromDraft(const char* draft) {
  LCreditNoteValues read;
  if (!draft || !*draft || !m_profile.m_draftCreditNotes || !LRecordExists(m_profile.m_draftCreditNotes->Folder(), draft))
    return;
  if (!LoadCreditNoteValues(m_profile, draft, read)) return;
  LCreditNoteValues values;
  GatherValues(values);
  const LShortString date = values.date;
  LCopySalesDocumentHead(read, values);
  values.date = date;
  // Unlike the copy from an invoice, the deposit account comes from the source here, while the
  // date still stays the window's own.
  values.depositAccount = read.depositAccount;
  values.lines = read.lines;
  FillFromValues(values);
  LCreditNoteRecord note;
  LLongString applied;
  if (FindCreditNoteByNumber(&m_profile, &note, draft)) note.GetInvoiceNumbers(applied);
  LSetControlText(this, kInvoice, applied.c_str());
  RecomputeTotals();
}

// ---- Lines, values and totals ----

void LCreditNoteWindow::GatherValues(LCreditNoteValues& values) {
  // Begins from empty values, so nothing is left over from an earlier use of the same object. The
  // number, the sources and the form base have no control the user can edit and come from the
  // members.
  values = LCreditNoteValues();
  values.number = m_number;
  values.sourceInvoice = m_sourceInvoice;
  values.sourceOrder = m_loaded.sourceOrder;
  values.formBase = m_loaded.formBase;
  // The postings name the user by the login name of the account database.
  values.userName = LOsAccountLoginName();
  LGatherFormFields(this, m_profile, CreditNoteFormFields(), values);
  values.saveCustomerChanges = LCheckBoxGetState(this, kSaveCustomer);
  const int action = static_cast<int>(m_action);
  // Actions 1 to 4 are kept as the last method and others become 0: an action of 3 is stored as 3,
  // one of 5 as 0. CustomerChosen falls back to a customer's LastMethod when no preference is set.
  values.lastMethod = action >= 1 && action <= 4 ? action : 0;
  if (m_editor) m_editor->GetLines(values.lines);
}

// Shows stored figures for a locked credit note and calculated ones otherwise. Recalculating a
// locked one could give sums that differ from what was recorded, for example after a change of tax
// rates.
void LCreditNoteWindow::RecomputeTotals() {
  LCreditNoteValues values;
  GatherValues(values);
  LInvoiceTotals totals;
  LCreditNoteRecord stored;
  if (!m_editable && FindCreditNoteByNumber(&m_profile, &stored, m_number.c_str())) {
    // A credit note shown as it was recorded: the figures it stores.
    LInvoiceRecord figures;
    figures.CopyFields(stored);
    ReadInvoiceTotals(m_profile, figures, totals);
  } else {
    LInvoiceValues invoice;
    LCopySalesDocumentHead(values, invoice);
    invoice.lines = values.lines;
    // The calculation is the invoice's, and a credit note has no shipping, so both shipping fields
    // are given neutral values before it runs.
    invoice.shippingCost = "0";
    invoice.shippingTaxName = "None";
    LOperationOutcome outcome;
    // Lines that do not read yet keep the totals shown before.
    if (!CalculateInvoiceValuesTotals(m_profile, invoice, totals, outcome)) return;
  }
  ShowTotals(totals);
}

// ---- Record action ----

void LCreditNoteWindow::SetAction(LCreditNoteAction action) {
  m_action = action;
  LSetButtonText(this, kLCmdOK, LCreditNoteActionCaption(action));
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  // The captions differ in width, so the button row is laid out again. Before the window has a
  // size there is nothing to lay out.
  if (width > 0) LayOut(width, height);
}

void LCreditNoteWindow::ShowRecordMenu() {
  using A = LCreditNoteAction;
  // Each row carries its action as a number. The chosen one comes back as a command,
  // kCmdRecordBase plus that number, which TakeRecordChoice turns into the action again.
  auto row = [](A action) { return RecordMenuRow{static_cast<int>(action), LCreditNoteActionCaption(action)}; };
  PopUpRecordMenu(kCmdRecordBase, {row(A::kRecord), row(A::kEmail), row(A::kPrint), {}, row(A::kDraft), {}, row(A::kPreview)},
                  static_cast<int>(m_action));
}

// ---- Customer and tax ----


void LCreditNoteWindow::CustomerChosen(bool typing) {
  // Reacts to a new name in the customer box. With typing true it runs while the text changes and
  // must not wipe what the user entered; with typing false a customer was picked or preset, and
  // the fields are filled from the record.
  LShortString name;
  name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
  // The prompt text counts as no customer, and a name too long to be a record key is left alone
  // until saving.
  if (name.IsEmpty() || strcmp(name.c_str(), "[Select Customer]") == 0 || IsCustomerNameTooLong(m_profile, name.c_str()))
    return;
  LDataRecord customer;
  // A name without a record is a new customer, not an error.
  const bool known = m_profile.m_customers && customer.Load(m_profile.m_customers->Folder(), name.c_str());
  if (known) {
    // The customer's preferred way of sending (e-mail, fax or plain record) becomes the action.
    int32_t method = customer.GetInt("PreferredMethod", 0);
    // No preference (0) falls back to the last method used. Preferred 0 and last 3 selects action
    // 3; with neither stored the -1 is out of range and the current action stays.
    if (method == 0) method = customer.GetInt("LastMethod", -1);
    if (method >= 2 && method <= 4) SetAction(static_cast<LCreditNoteAction>(method));
  }
  // Typing that leads back to the remembered name corrects the check box and nothing else, so an
  // address or tax choice made here is not replaced by the record's.
  if (strcmp(name.c_str(), m_loadedCustomer.c_str()) == 0 && typing) {
    LCheckBoxSetState(this, kSaveCustomer, !known);
    return;
  }
  m_loadedCustomer = name;
  // A new customer is made with what the window shows; one on file is changed only when asked.
  LCheckBoxSetState(this, kSaveCustomer, !known);
  // For a new customer the box is checked and cannot be cleared; for one on file it starts cleared
  // and the user may check it.
  LEnableControl(this, kSaveCustomer, known);
  // There is no record to fill from, so the address and the other fields stay as shown and can go
  // with the new customer.
  if (!known) {
    UpdateCommandStates();
    return;
  }
  LShortString salesPerson;
  customer.GetString("SalesPerson", "", salesPerson);
  if (!salesPerson.IsEmpty() && LComboBoxFindItem(this, kSalesperson, salesPerson.c_str()) < 0)
    LComboBoxAddItem(this, kSalesperson, salesPerson.c_str());
  LFillBoundControl(this, m_profile, LFormBinding::kTrimmedText, kSalesperson, false, salesPerson.c_str());
  LLongString address;
  (void)GetAddressBlock(customer, kLBillingAddressFields, address);
  // While typing, a customer without an address leaves the shown one in place; after a pick even
  // an empty address is set, so the previous customer's does not stay behind.
  if (!typing || !address.IsEmpty()) {
    // Must come before the text is set: the change command compares the two, finds them equal and
    // leaves the save box alone.
    m_filledAddress = address.c_str();
    LSetControlTextLong(this, kAddress, address);
  }
  LPullDownSelect(this, kTax, customer.GetInt("Tax", 0) == 1 ? 1 : 0);
  ApplyTaxChoice();
  UpdateCommandStates();
}

void LCreditNoteWindow::EditCustomer() {
  LShortString name;
  // A false result leaves the window untouched. Otherwise the fields are filled again from the
  // edited record, replacing an address or tax choice changed in this window.
  if (!LEditBoxCustomer(*this, m_profile, kCustomer, kCreditNoteTimerCustomers, name)) return;
  m_loadedCustomer.Clear();
  CustomerChosen(false);
}

void LCreditNoteWindow::ChooseCustomerFromList() {
  LShortString name;
  if (!LPickBoxCustomer(*this, m_profile, kCustomer, kCreditNoteTimerCustomers, name)) return;
  m_loadedCustomer.Clear();
  CustomerChosen(false);
}

void LCreditNoteWindow::CreateFrom() {
  m_loaded.sourceOrder.Clear();
  m_sourceInvoice.Clear();
  // Index 1 is the draft row of kCreateFromChoices.
  if (LPullDownGetSelection(this, kCreateFrom) == 1) {
    LCreditNoteListMode mode;
    mode.select = true;
    mode.initialType = 1;
    mode.typeFixed = true;
    mode.pickOnly = true;
    // A draft open in this window is not offered as a source for itself.
    mode.excluded = m_number.c_str();
    const std::string chosen = SelectCreditNoteFromList(this, m_profile, mode);
    if (!chosen.empty()) FillFromDraft(chosen.c_str());
  } else {
    LInvoiceListMode mode;
    mode.displayType = 0;
    mode.typeFixed = true;
    const std::string chosen = SelectInvoiceFromList(this, m_profile, mode);
    if (!chosen.empty()) FillFromInvoice(chosen.c_str());
  }
  UpdateCommandStates();
}

// ---- Commands ----

void LCreditNoteWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdTaxChoice: ApplyTaxChoice(); return;
    case kCmdCustomerTyped: CustomerChosen(true); return;
    case kCmdCustomerChosen:
      // With the name forgotten, choosing the same customer again counts as a new choice and fills
      // the fields anew.
      m_loadedCustomer.Clear();
      CustomerChosen(false);
      return;
    case kCmdCreateFrom:
    // Choosing a row and pressing the button beside it do the same, so the button can open the
    // list again for the row already selected.
    case kCreateFromButton: CreateFrom(); return;
    case kCmdAddressTyped: {
      // An address typed for a customer is one to keep: the box is checked (and can only be
      // unchecked for a customer on file).
      LShortString name;
      name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
      LLongString address;
      address.AssignText(LControlTextLong(this, kAddress));
      // Equal text means the program filled the address itself, so nothing is marked for saving.
      // Without a name there is no customer to save it to.
      if (name.IsEmpty() || m_filledAddress == address.c_str()) return;
      LCheckBoxSetState(this, kSaveCustomer, true);
      LEnableControl(this, kSaveCustomer,
                     m_profile.m_customers && LRecordExists(m_profile.m_customers->Folder(), name.c_str()));
      return;
    }
    case kEditCustomerButton: EditCustomer(); return;
    case kCustomerListButton: ChooseCustomerFromList(); return;
    case kItemLinesTaxesChangedCommand: ApplyTaxChoice(); return;
    default: break;
  }
  LDocumentWindow::OnCommand(command, extraDetail);
}

bool LCreditNoteWindow::TakeRecordChoice(int command) {
  // The base itself is no choice, so the range starts one above it and ends at the preview action.
  // Adding an action after that one means moving this bound. Other commands give false and leave
  // the action unchanged.
  if (command <= kCmdRecordBase || command > kCmdRecordBase + static_cast<int>(LCreditNoteAction::kPreview)) return false;
  SetAction(static_cast<LCreditNoteAction>(command - kCmdRecordBase));
  return true;
}

void LCreditNoteWindow::OnTimer(int timerId) {
  if (timerId == kCreditNoteTimerCustomers) FillCustomerList();
}

void LCreditNoteWindow::UpdateCommandStates() {
  LShortString name;
  name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
  LEnableControl(this, kCreateFromButton, m_newDocument && m_editable && LPullDownGetSelection(this, kCreateFrom) >= 0);
  LEnableControl(this, kEditCustomerButton,
                 !name.IsEmpty() && m_profile.m_customers && LRecordExists(m_profile.m_customers->Folder(), name.c_str()));
  const bool itemLine = HasItemLine();
  // OnOK reads this enabled state back, so the condition here also decides whether a credit note
  // can be recorded by key.
  LEnableControl(this, kLCmdOK, itemLine && m_editable);
  // Comes after the enabling above, because it has to override it: the edit button was just
  // enabled for any customer on file.
  if (!m_editable) {
    const int locked[] = {kTax, kCustomer, kCustomerListButton, kEditCustomerButton, kCreateFrom, kCreateFromButton,
                          kDate};
    for (int id : locked) LEnableControl(this, id, false);
  }
  if (m_editor) {
    m_editor->EnableWindow(m_editable);
    m_editor->UpdateCommandStates();
  }
}

// ---- Layout ----

void LCreditNoteWindow::LayOut(int width, int height) {
  // Measures are given in points and scaled by Px; the examples in this method take one pixel per
  // point.
  auto px = [this](double points) { return Px(points); };
  // Before the window has its size (and on a screen smaller than the window) the controls keep
  // the layout of the smallest window, so that no control gets a size below nothing.
  width = std::max(width, px(640));
  height = std::max(height, px(440));
  const int m = px(14), field = px(22), step = px(26), gap = px(6), buttonW = px(40);
  // Left: the customer and its address; right: Create From, then date, salesperson, invoice, tax
  // and deposit account.
  const int rightWidth = static_cast<int>(0.42 * (width - 3 * m));
  // Three margins come off before the split. At width 640 that leaves 598, of which the right
  // column gets 251 and the left one 347.
  const int leftWidth = width - 3 * m - rightWidth;
  const int lc = WidestCaption({kCustomerLabel, kAddressLabel}) + px(8);
  const int lfx = m + lc, lfw = leftWidth - lc;
  PlaceNameRow(kCustomerLabel, kCustomer, kCustomerListButton, kEditCustomerButton, m, lfx, m, lc, lfw);
  LSetControlRect(this, kAddressLabel, {m, m + step + px(3), lc, field});
  // The address starts in the second row and ends level with the fifth row on the right: 40 + 100
  // = 140, as does 14 + 4 * 26 + 22.
  LSetControlRect(this, kAddress, {lfx, m + step, lfw, 4 * step + field - step});
  const int rc = WidestCaption({kCreateFromLabel, kDateLabel, kSalespersonLabel, kInvoiceLabel, kTaxLabel, kDepositLabel}) + px(8);
  const int rx = 2 * m + leftWidth, rfx = rx + rc, rfw = rightWidth - rc;
  const int labels[] = {kCreateFromLabel, kDateLabel, kSalespersonLabel, kInvoiceLabel, kTaxLabel, kDepositLabel};
  const int fields[] = {kCreateFrom, kDate, kSalesperson, kInvoice, kTax, kDeposit};
  // The two arrays are paired by index, so they must keep the same order and length as the count
  // here. The first row is shortened to leave room for the "..." button.
  for (int i = 0; i < 6; ++i) {
    LSetControlRect(this, labels[i], {rx, m + i * step + px(3), rc, field});
    LSetControlRect(this, fields[i], {rfx, m + i * step, i == 0 ? rfw - buttonW - gap : rfw, field});
  }
  LSetControlRect(this, kCreateFromButton, {rfx + rfw - buttonW, m, buttonW, field});
  const int headerBottom = m + 5 * step + field + px(10);

  const int buttonsTop = height - m - px(24);
  const int recordX = PlaceRecordButtons(width, buttonsTop);
  LSetControlRect(this, kSaveCustomer, {m, buttonsTop, std::max(px(40), recordX - 2 * gap - px(96) - m), px(24)});

  // The lines keep room for their header, some rows and their buttons; the notes give way first
  // on a short screen.
  const int available = buttonsTop - px(18) - gap - headerBottom;
  // At height 440 the space available is 202, and 202 - 150 = 52 is raised to 56. At height 600 it
  // is 362, and 212 is cut to 120, so from there on extra height goes to the lines.
  const int notesHeight = std::clamp(available - px(150), px(56), px(120));
  const int notesTop = buttonsTop - px(18) - notesHeight;
  if (m_editor) m_editor->SetRect(m, headerBottom, width - 2 * m, std::max(px(130), notesTop - gap - headerBottom));
  // Two notes, the totals and four margins fill the width: at 640 that is 190 + 190 + 204 + 56.
  const int totalsWidth = (width - 2 * m) / 3;
  const int noteWidth = (width - 4 * m - totalsWidth) / 2;
  const int labelHeight = px(18);
  LSetControlRect(this, kNotesLabel, {m, notesTop, noteWidth, labelHeight});
  LSetControlRect(this, kNotes, {m, notesTop + labelHeight, noteWidth, notesHeight - labelHeight});
  LSetControlRect(this, kInternalLabel, {2 * m + noteWidth, notesTop, noteWidth, labelHeight});
  LSetControlRect(this, kInternalNotes, {2 * m + noteWidth, notesTop + labelHeight, noteWidth, notesHeight - labelHeight});
  LSetControlRect(this, kTotals, {width - m - totalsWidth, notesTop, totalsWidth, notesHeight});
  // Needs the new rectangle of the totals, so it stays last.
  m_totals.UpdateContentSize();
}

// ---- Recording ----

void LCreditNoteWindow::ShowRefusal(int control, const char* message, const char* title) {
  LShowDocumentRefusal(this, m_editor.get(), control, message, title);
}

// Records the credit note or stores it as a draft. True means it was saved; every other result
// gives false, and OnOK then keeps the window open with what was entered.
bool LCreditNoteWindow::Save(bool asDraft) {
  LCreditNoteValues values;
  GatherValues(values);
  values.saveAsDraft = asDraft;
  LAnswers answers;
  // The record step can be repeated after a question: both lambdas share the same answers and
  // values, so a new attempt sees what the user has already answered.
  const LOperationOutcome outcome = LRecordAnswering(
      16, [&] { return RecordCreditNote(m_profile, values, answers); },
      [&](const LOperationOutcome& question) { return LAskDocumentQuestion(this, question, answers); });
  switch (outcome.kind) {
    case LOutcomeKind::kSaved:
      // The number is taken back from the values once saved. From then on ClosingStep no longer
      // asks about a draft, and the apply question and the output have a number to work with.
      m_number = values.number;
      m_newDocument = false;
      return true;
    case LOutcomeKind::kRefused:
      ShowRefusal(outcome.control, outcome.message.c_str(), outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
      return false;
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    // No message here: the user has already seen the question and left it.
    case LOutcomeKind::kQuestion:
    case LOutcomeKind::kCancelled: return false;
  }
  return false;
}

bool LCreditNoteWindow::AskRecordOption() {
  // Each id is looked up as kCmdRecordBase plus an action, so the ids must follow the action
  // numbers and not the order of the rows. The row with 0 ends the list, and 2004 is the
  // preselected one.
  static const LChoiceRow kRows[] = {{2002, "Email Credit Note to Email Address", nullptr},
                                     {2003, "Fax using Fax Gateway", nullptr},
                                     {2001, "Print to Printer", nullptr},
                                     {2005, "Save as Draft", nullptr},
                                     {2004, "Record", nullptr},
                                     {2006, "Record and Preview", nullptr},
                                     {0, nullptr, nullptr}};
  LChoiceDialog dialog(m_view, "Record Option", "What would you like to do:", "", kRows, 2004);
  const int chosen = dialog.DoModal();
  // A result that is no row's id means the dialog was left without a choice. The action returns to
  // plain recording, and false makes OnOK stop before anything is saved.
  if (chosen <= kCmdRecordBase) {
    SetAction(LCreditNoteAction::kRecord);
    return false;
  }
  SetAction(static_cast<LCreditNoteAction>(chosen - kCmdRecordBase));
  return true;
}

void LCreditNoteWindow::AskHowToApply() {
  // Runs after a successful Save, since the apply window is given the number set there. The source
  // invoice goes along and is empty when the credit note was not made from one.
  static const LChoiceRow kRows[] = {{kRetainCredit, "Retain credit on customer's account", nullptr},
                                     {kApplyCredit, "Apply credit to existing invoice", nullptr},
                                     {0, nullptr, nullptr}};
  LChoiceDialog dialog(m_view, "Applying Credit", "How do you want to apply credit?", "", kRows, kRetainCredit);
  // Retaining, or closing the choice, leaves the credit on the customer's account.
  if (dialog.DoModal() == kApplyCredit)
    (void)OpenApplyCreditNoteWindow(this, m_profile, m_number.c_str(), m_sourceInvoice.c_str());
}

bool LCreditNoteWindow::OnOK() {
  if (!m_editable) return true;  // shown only: the credit note stays as it is
  // OK can also arrive from the keyboard, so the button's state is tested: without an item line
  // the window stays open.
  if (!LIsControlEnabled(this, kLCmdOK)) return false;
  LDataRecord misc;
  (void)LReadMiscRecord(m_profile, kMiscCreditNote, misc);
  // A business that has not stored the field yet counts as using this for the first time.
  const bool firstUse = misc.GetInt("FirstTimeUse", 1) != 0;
  bool proceed = true;
  if (firstUse) {
    // The choice is offered once per business, whatever comes of it.
    (void)LChangeMiscRecord(m_profile, kMiscCreditNote, [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); });
    // Someone who has already picked another action from the menu is not asked.
    if (m_action == LCreditNoteAction::kRecord) proceed = AskRecordOption();
  }
  if (!proceed) return false;
  // Read after the question above, which may itself have changed the action to a draft.
  const bool draft = m_action == LCreditNoteAction::kDraft;
  if (!Save(draft)) return false;
  // A draft has no credit to apply yet, so the question is dropped before it is tested.
  if (draft) m_askHowToApply = false;
  if (m_askHowToApply) AskHowToApply();
  return true;
}

LDocumentWindow::LClosingStep LCreditNoteWindow::ClosingStep() {
  // Asks about a draft just for a credit note that has no number yet, can be edited and has at
  // least one line. A stored one, a locked one or an empty form closes without a question.
  if (!m_number.IsEmpty() || !m_editable || !m_editor || m_editor->GetLineCount() == 0) return LClosingStep::kClose;
  return LClosingStep::kAsk;
}
// The answer to the closing question. A name too long is pointed out at its box before any attempt
// to save; an empty name is passed on to Save.
bool LCreditNoteWindow::SaveDraft() {
  LShortString name;
  name = LGatherBoundControl(this, m_profile, LFormBinding::kTrimmedText, kCustomer, false).c_str();
  if (!name.IsEmpty() && IsCustomerNameTooLong(m_profile, name.c_str())) {
    LShowBubbleTip(this, kCustomer, "Customer name is too long");
    return false;
  }
  return Save(true);
}

// ---- Opening ----

bool ShowCreditNoteWindow(LWindow* parent, LProfile& profile, const LCreditNoteWindowOpening& opening,
                          LShortString* number) {
  LCreditNoteWindow window(profile, opening);
  const bool ok = window.Run(parent);
  // Handed out whether or not OK was pressed; empty when nothing was opened or saved.
  if (number) *number = window.Number();
  // Output needs a recorded credit note, so a cancelled window and a saved draft both end here.
  if (!ok || !IsRecorded(profile, window.Number())) return ok;
  LDocumentJob job;
  job.business = &profile;
  job.number = window.Number();
  LShortString error;
  switch (window.Action()) {
    // Plain recording shares the preview with Record and Preview, so both show the document after
    // OK.
    case LCreditNoteAction::kRecord:
    case LCreditNoteAction::kPreview:
      (void)ShowDocumentPrintPreview(LDocumentOutputKind::kCreditNote, parent, job, false, "Credit Note", false, false);
      break;
    case LCreditNoteAction::kPrint: (void)PrintDocument(LDocumentOutputKind::kCreditNote, profile, parent, job); break;
    case LCreditNoteAction::kEmail: {
      LEmailRecipient to;
      to.askWhenInvalid = true;
      // A failure without an error text is passed over quietly.
      if (!EmailCreditNoteToCustomer(profile, job.number, to, parent, error) && !error.IsEmpty())
        LShowErrorMessageUnowned(error.c_str(), "Failed to Send Email.");
      break;
    }
    case LCreditNoteAction::kFax: (void)FaxCreditNoteToCustomer(profile, job.number, parent, error); break;
    case LCreditNoteAction::kDraft: break;
  }
  // The result tells how the window was closed. Output that fails does not change it, because the
  // credit note is recorded by then.
  return ok;
}
