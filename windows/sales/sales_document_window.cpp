// The sales order and quote window: the kind table, construction and filling, the layout, the
// values it gathers, the totals, the commands and their states, OK through SalesDocumentWindowOK
// with their questions, the draft question on Cancel, Save and Preview, Convert to
// Invoice, and the opening operations with the follow-ups after OK.

#include "windows/sales/sales_document_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/document_index.h"
#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_conversion.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "contacts/customers.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/up_down.h"
#include "ui/controls/views.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/preview/recurring_schedule_dialog.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/window_ok.h"

namespace {

using W = LSalesDocumentWindow;
// This is row 0 of the quote pull-down. The code that reads the pull-down tests for a selection
// above 0, so a quote number must not be put in this row.
constexpr const char* kSelectQuote = "[Select Quote]";

// The initializers are matched to the fields of LSalesDocumentKindTraits by position, so a field
// added to the struct needs its value at the same place in both tables. "Edit Order [%s]" is
// handed to snprintf with the document number as its one argument; a changed title must keep
// exactly one %s.
const LSalesDocumentKindTraits kOrderTraits = {
    LDocumentKind::kOrder, "OrderWindow", 36, 38, "New Sales Order", "Edit Order [%s]", "Order Customer:",
    "Comments", "Private Comments", "[Enter order notes]", "order", true, true, 160, 1044, 1004, 1003, 2, 1,
    "Record or Save the order. Print, Email or Fax the order from the pull down.",
    "For a new customer enter the name here and the address below.\nA customer record will be created when the "
    "order is recorded.",
    "OrderNumber", "Do you want to save this order as a draft?", "Order", "ordermain", kLSalesOrderForm};

// The quote differs from the order in more than its texts: the two bools after the noun, the
// command and timer numbers and the form are its own as well. Code that needs one of these has to
// read it from the traits and not assume the order's value.
const LSalesDocumentKindTraits kQuoteTraits = {
    LDocumentKind::kQuote, "QuoteWindow", 35, 35, "New Quote", "Edit Quote [%s]", "Quote Customer:",
    "Comments:", "Private Comments:", "[Enter quote notes]", "quote", false, false, 161, 170, 171, 172, 6, 5,
    "Record or Save the quote. Print, Email or Fax the quote from the pull down.",
    "For a new customer enter the name here and the address below.\nA customer record will be created when the "
    "quote is recorded.",
    "QuoteNumber", "Do you want to save this quote as a draft?", "Quote", "quotemain", kLSalesQuoteForm};

bool IsOrder(const LSalesDocumentKindTraits& t) { return t.kind == LDocumentKind::kOrder; }

// The tables of a kind: recorded, drafts, recurring (orders only).
const char* RecordedTable(LDocumentKind kind) { return kind == LDocumentKind::kOrder ? "Orders" : "Quotes"; }
const char* DraftTable(LDocumentKind kind) {
  return kind == LDocumentKind::kOrder ? "OrdersDrafts" : "QuotesDrafts";
}

// Answers false for an empty key, for a business without a data store and for a table that does
// not open. Callers therefore read false as "not there" and can't tell it from "could not look".
bool InTable(const LProfile& profile, const char* table, const char* key) {
  LShortString folder;
  if (!*key || !profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return false;
  return LRecordExists(folder.c_str(), key);
}

// The stored document of a number (recorded, draft or recurring), as a document record.
bool LoadStored(LProfile& profile, LDocumentKind kind, const char* number, LOrderRecord& order,
                LQuoteRecord& quote, LDocumentRecord** stored) {
  *stored = nullptr;
  // Here *stored is still null, and it stays null on each false return. On success it points at
  // one of the two records the caller passed in, so it may be used only while those records live
  // and are not refilled.
  if (!*number) return false;
  if (kind == LDocumentKind::kOrder) {
    if (!FindOrderByNumber(&profile, &order, number)) return false;
    *stored = &order;
  } else {
    if (!FindQuoteByNumber(&profile, &quote, number)) return false;
    *stored = &quote;
  }
  // For an order only the order record has been filled and for a quote only the quote record.
  // Callers read the result through *stored and leave the other one alone.
  return true;
}

}  // namespace

// Whatever is not an order gets the quote's row. The reference is to a constant with static
// storage, so it outlives the windows that use it.
const LSalesDocumentKindTraits& LSalesDocumentTraits(LDocumentKind kind) {
  return kind == LDocumentKind::kOrder ? kOrderTraits : kQuoteTraits;
}

namespace {

LDocumentWindowFrame SalesDocumentWindowFrame(const LSalesDocumentKindTraits& traits) {
  return {traits.placement, traits.height, traits.minHeight, traits.draftQuestion, nullptr};
}

}  // namespace

// An action without a case of its own, such as kRecordAndFax, shows as "Record". The same texts
// serve the OK button and the rows of its menu, so the two agree.
const char* LSalesExitCaption(LSalesExitAction action) {
  using A = LSalesExitAction;
  switch (action) {
    case A::kRecordAndPrint: return "Record and Print";
    case A::kRecordAndEmail: return "Record and Email";
    case A::kDraft: return "Save as Draft";
    case A::kRecurring: return "Save as Recurring";
    case A::kRecordAndPdf: return "Record and Save PDF";
    case A::kRecordAndPreview: return "Record and Preview";
    default: return "Record";
  }
}

// Translates the method number kept with a customer or in the settings into the number of an exit
// action. The two numberings differ: stored 10 gives action 7, while stored 7 gives 6 for an order
// and -1 for a quote. The callers act on results above 0, so -1 leaves the present action in
// place.
int LSalesExitActionFromStored(LDocumentKind kind, int32_t stored) {
  switch (stored) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    case 10: return 7;
    case 6: return kind == LDocumentKind::kOrder ? 5 : -1;
    case 7: return kind == LDocumentKind::kOrder ? 6 : -1;
    default: return -1;
  }
}

// ---- Construction ----

LSalesDocumentWindow::LSalesDocumentWindow(LProfile& profile, const LSalesDocumentOpening& opening)
    : LDocumentWindow(profile, SalesDocumentWindowFrame(LSalesDocumentTraits(opening.kind))),
      m_opening(opening),
      m_traits(LSalesDocumentTraits(opening.kind)) {
  // Set before OnCreate runs, for two reasons: BuildControls reads m_exitAction for the caption of
  // the OK button, and OnCreate leaves the action alone when it finds kRecurring. A quote opened
  // with the recurring flag ignores it.
  if (opening.recurring && IsOrder(m_traits)) m_exitAction = LSalesExitAction::kRecurring;
}

// Creates the controls with empty rectangles; LayOut places them later. The quote row, terms,
// customer PO, ship-by and tracking are created for orders alone, so code that touches them
// elsewhere has to ask IsOrder first. A new control needs its creation here and its rectangle in
// LayOut.
void LSalesDocumentWindow::BuildControls() {
  const LPixelRect none;
  const bool order = IsOrder(m_traits);
  if (order) {
    LCreateStaticText(this, kQuoteLabel, "Quote Number:", none);
    LCreatePullDown(this, kQuotePullDown, none);
    LPullDownSetChangeCommand(this, kQuotePullDown, kCmdQuoteChosen);
    LCreateButton(this, kQuoteListButton, "...", none);
    LCreateButton(this, kEditQuoteButton, "Edit", none);
  }
  CreateNameBox(kCustomerLabel, m_traits.customerLabel, kCustomer, "[Select Customer]", kCustomerListButton,
                kEditCustomerButton);
  // Choosing a row and dropping the list down send one command, typing sends another. OnCommand
  // needs the difference: a choice also sets m_chosenCustomer, while typing goes to CustomerChosen
  // with typing set and leaves m_chosenCustomer as it was.
  LComboBoxSetChangeCommand(this, kCustomer, m_traits.cmdCustomerChosen);
  LComboBoxSetDropDownCommand(this, kCustomer, m_traits.cmdCustomerChosen);
  LSetTextChangeCommand(this, kCustomer, m_traits.cmdCustomerTyped);
  LCreateCheckBox(this, kSaveCustomer, "Save changes to this customer", none);
  CreateDateRow();
  if (order) {
    CreateTermsRow(kCmdTerms);
    static const char* const kTermChoices[] = {"COD", "Pay in Days", nullptr};
    // The order of these rows is relied on. CustomerChosen selects row 0 or 1 from the customer's
    // terms, and UpdateCommandStates enables the days field when row 1 is selected.
    LPullDownAddItems(this, kTerms, kTermChoices);
  }
  LCreateStaticText(this, kSalespersonLabel, "Salesperson:", none);
  LCreateComboBox(this, kSalesperson, 0, 0, 10);
  // The empty first row lets the user take the salesperson off the document again.
  LComboBoxAddItem(this, kSalesperson, "");
  std::vector<std::string> people;
  LDocumentTableKeys(m_profile, "SalesPerson", people);
  std::sort(people.begin(), people.end());
  for (const std::string& name : people) LComboBoxAddItem(this, kSalesperson, name.c_str());

  const LEditFlags multiline = MultilineFlags();
  LCreateStaticText(this, kBillToLabel, "Bill To:", none);
  LCreateEditView(this, kBillTo, multiline, none);
  LSetControlPrompt(this, kBillTo, "[Enter billing address]");
  LSetTextChangeCommand(this, kBillTo, kCmdAddressChanged);
  LCreateCheckBox(this, kSameAsBilling, "Same as billing", none);
  LCreateStaticText(this, kShipToLabel, "Ship To:", none);
  LCreateEditView(this, kShipTo, multiline, none);
  LSetControlPrompt(this, kShipTo, "[Enter shipping address]");
  LSetTextChangeCommand(this, kShipTo, kCmdAddressChanged);
  LCreateStaticText(this, kTaxLabel, "Tax:", none);
  LCreatePullDown(this, kTax, none);
  static const char* const kTaxChoices[] = {"Default", "Exempt", nullptr};
  // CustomerChosen selects row 1 for a customer whose Tax field is 1 and row 0 for the others, so
  // the order of these two rows must stay.
  LPullDownAddItems(this, kTax, kTaxChoices);
  LPullDownSetChangeCommand(this, kTax, m_traits.cmdTax);
  if (order) {
    LCreateStaticText(this, kCustomerPOLabel, "Customer PO No.:", none);
    LCreateTextInput(this, kCustomerPO, "", none);
    m_shipByList = CreateShipByRows(kShipByLabel, kShipBy, kTrackingLabel, kTracking);
  }

  CreateLinesEditor(m_traits.editorKind, m_traits.stock, false);

  CreateNotes(m_traits.notesLabel, m_traits.notesPrompt, m_traits.internalLabel);
  CreateTotals();
  LCreateButton(this, kSaveAndPreview, "Save and Preview", none);
  // The button's id comes from the traits and its caption is provisional: FindLinkedInvoice
  // changes it to "Edit Invoice..." when a recorded document already has an invoice.
  LCreateButton(this, m_traits.convertButton, "Convert to Invoice", none);
  CreateRecordButtons(LSalesExitCaption(m_exitAction));

  const char* noun = order ? "order" : "quote";
  // The tips are built in named strings and not inside the rows, so that the pointers from c_str()
  // stay valid up to the LSetToolTips call at the end. A temporary string in a row would already
  // be gone by then.
  std::string billTip = std::string("Enter the address the ") + noun + " should be sent to.";
  std::string dateTip = std::string("Enter the date of the ") + noun + ".";
  std::string personTip =
      std::string("The Salesperson is used when creating sales reports and is printed on the ") + noun + ".";
  std::string notesTip = std::string("These notes are printed on the bottom of the ") + noun + ".";
  std::string internalTip =
      std::string("These are notes for internal use only - they are not printed on the ") + noun + ".";
  std::vector<LToolTipRow> tips = {
      {kCustomer, "Enter the customer name."},
      {kCustomerListButton, "Open the customer list window."},
      {kEditCustomerButton, "Edit the customer record."},
      {kDate, dateTip.c_str()},
      {kSalesperson, personTip.c_str()},
      {kBillTo, billTip.c_str()},
      {kShipTo, "Enter the address the products should be sent to. Leave this blank if it is not required."},
      {kTax, "Select a sales tax option."},
      {kNotes, notesTip.c_str()},
      {kInternalNotes, internalTip.c_str()},
      {kLCmdOK, m_traits.recordTip},
  };
  if (order) {
    tips.push_back({kQuotePullDown, "Enter or select a quote number."});
    tips.push_back({kQuoteListButton, "Open the quote list window."});
    tips.push_back({kEditQuoteButton, "Edit the quote record."});
    tips.push_back({kTerms, "Payment terms are used to calculate the due date."});
    tips.push_back({kCustomerPO, "Enter a reference number that will appear on orders and customer statements."});
    tips.push_back({kShipBy, "Enter the shipping method used."});
    tips.push_back({kTracking, "Enter the shipping tracking number."});
  }
  LSetToolTips(this, tips.data(), static_cast<int>(tips.size()), nullptr, 0);
}

// Rebuilds the pull-down with the quotes whose Status is 0 and ends on the placeholder row.
// Whoever calls it again later, as PickQuote does, must select the order's quote afterwards. With
// no data store just the placeholder remains, and UpdateCommandStates then disables the pull-down.
void LSalesDocumentWindow::FillQuoteList() {
  if (!IsOrder(m_traits)) return;
  LPullDownDeleteAll(this, kQuotePullDown);
  LPullDownAddItem(this, kQuotePullDown, kSelectQuote);
  LShortString folder;
  if (m_profile.m_dataStore && m_profile.m_dataStore->OpenTable(folder, "Quotes")) {
    LDataRecord quote;
    for (LDataRecordIterator scan(folder.c_str(), &quote); quote.IsBound(); scan.Next(&quote))
      if (quote.GetInt("Status", 0) == 0) LPullDownAddItem(this, kQuotePullDown, quote.Key());
  }
  LPullDownSelect(this, kQuotePullDown, 0);
}

// An empty or null number shows the placeholder. This only moves the selection; the lines and
// fields of the quote are taken over by FillFromQuotes.
void LSalesDocumentWindow::SelectQuote(const char* number) {
  if (!IsOrder(m_traits)) return;
  if (!number || !*number) {
    LPullDownSelect(this, kQuotePullDown, 0);
    return;
  }
  int found = LPullDownFindItem(this, kQuotePullDown, number);
  // A quote no longer open still shows as the order's own.
  if (found < 0) found = LPullDownAddItem(this, kQuotePullDown, number);
  LPullDownSelect(this, kQuotePullDown, found);
}

void LSalesDocumentWindow::FindLinkedInvoice() {
  m_linkedInvoice.Clear();
  // A document without a number can't be linked to by an invoice. Returning here leaves the button
  // with the caption BuildControls gave it.
  if (m_number.IsEmpty()) return;
  // A draft invoice found in the second table is the one shown. The invoices' figures carry the
  // link; without their look-up table the records are read.
  for (const char* table : {"Invoices", "InvoicesDrafts"}) {
    LShortString folder;
    if (!m_profile.m_dataStore || !m_profile.m_dataStore->OpenTable(folder, table)) continue;
    LDataRecord invoice;
    LShortString link;
    LFigureList figures;
    if (LReadDocumentFigures(folder.c_str(), figures)) {
      // The figures come in no set order: of several invoices the least number is taken.
      std::string found;
      for (const LDocumentFigures& entry : figures) {
        invoice.Reset();
        if (!LParseRecordText(entry.text, &invoice)) continue;
        // The one string is reused for each row, so it is emptied before each read; otherwise the
        // link of an earlier invoice could be compared with this document's number.
        link.Clear();
        invoice.GetString(m_traits.invoiceLinkField, "", link);
        if (link == m_number && (found.empty() || entry.key < found)) found = entry.key;
      }
      if (!found.empty()) m_linkedInvoice = found.c_str();
      // When the look-up figures could be read they settle the table, even if no invoice in it
      // carries the link. The record scan below is the way for a table without figures.
      continue;
    }
    for (LDataRecordIterator scan(folder.c_str(), &invoice); invoice.IsBound(); scan.Next(&invoice)) {
      link.Clear();
      invoice.GetString(m_traits.invoiceLinkField, "", link);
      if (link == m_number) {
        m_linkedInvoice = invoice.Key();
        break;
      }
    }
  }
  // The caption follows the same test as ConvertToInvoice: with a linked invoice and a document
  // that is not new, the button opens that invoice. If one of the two tests changes, the other has
  // to change too, or the caption promises something else than the click does.
  LSetButtonText(this, m_traits.convertButton,
                 m_linkedInvoice.IsEmpty() || m_newDocument ? "Convert to Invoice" : "Edit Invoice...");
}

// The counterpart of GatherValues. The quote link is set apart from the form fields because the
// pull-down belongs to the window and not to the form table, and GatherValues reads it apart in
// the same way.
void LSalesDocumentWindow::FillFromValues(const LSalesDocumentValues& values) {
  LFillFormFields(this, m_profile, SalesDocumentFormFields(), values, m_traits.form);
  SelectQuote(values.quoteLink.c_str());
  SetLines(values.lines);
}

// The steps depend on each other. The controls must exist before values are put in them, the quote
// list must be filled before SelectQuote looks for a row, and RememberStored reads the controls
// back, so it comes after the fill. The totals, the linked invoice and the timers come last, when
// the window shows its document.
void LSalesDocumentWindow::OnCreate() {
  BuildControls();
  FillQuoteList();
  LSalesDocumentValues values;
  const char* number = m_opening.number.c_str();
  const LDocumentKind kind = m_traits.kind;
  bool filled = false;
  // Here m_opening.number holds the numbers of quotes and not of an order, so m_number is not set
  // from it. The defaults go in first and the quotes are then filled in over them.
  if (m_opening.fromQuotes && IsOrder(m_traits)) {
    FillNewSalesDocumentDefaults(m_profile, time(nullptr), values);
    filled = FillOrderValuesFromQuotes(m_profile, number, m_opening.presetCustomer.c_str(), values);
  } else if (m_opening.copy && *number) {
    filled = LoadSalesDocumentValues(m_profile, kind, number, values);
    if (filled) {
      LSalesDocumentValues fresh;
      FillNewSalesDocumentDefaults(m_profile, time(nullptr), fresh);
      // A copy takes today's defaults for its date and an empty form base, so it is not compared
      // with the quote it was copied from. m_number is left unset, which makes the save create a
      // new document instead of overwriting the source.
      values.date = fresh.date;
      values.formBase = LFormBase();
      if (!m_opening.presetCustomer.IsEmpty()) values.customer = m_opening.presetCustomer;
    }
  } else if (*number) {
    filled = LoadSalesDocumentValues(m_profile, kind, number, values);
    if (filled) {
      m_number = m_opening.number;
      // A draft is still new: it takes its number when it is recorded.
      m_newDocument = InTable(m_profile, DraftTable(kind), number);
    }
  }
  // Reached for an opening without a number and also when a load or a fill from quotes failed. The
  // values are made afresh because a failed load may have filled some of them. A number that can't
  // be loaded thus opens an empty new document without a message.
  if (!filled) {
    values = LSalesDocumentValues();
    FillNewSalesDocumentDefaults(m_profile, time(nullptr), values);
    if (!m_opening.presetCustomer.IsEmpty()) values.customer = m_opening.presetCustomer;
    m_newDocument = true;
  }
  // Replaces whatever number the load put in. For a copy m_number is empty here, so the source's
  // number does not travel along with the values.
  values.number = m_number;
  m_loaded = values;
  m_chosenCustomer = values.customer;
  // Must be set before the customer box is filled. CustomerChosen returns early when the name
  // equals m_currentCustomer; without this, a change command for the loaded name would replace the
  // document's own addresses, terms and tax with those in the customer's record.
  m_currentCustomer = values.customer;
  FillFromValues(values);
  RememberStored();

  // The stored document's ship-to and the question's state.
  LOrderRecord order;
  LQuoteRecord quote;
  LDocumentRecord* stored = nullptr;
  (void)LoadStored(m_profile, kind, m_number.c_str(), order, quote, &stored);
  // stored is null for a document that has no record yet, for instance a new one or a copy. The
  // records it may point into are locals of this function, so the pointer must not be kept after
  // it.
  StartShipToState(stored, m_shipTo);

  // A draft has a number but counts as new and keeps the plain title. A recorded or recurring
  // document gets its number in the title: order 1002 shows "Edit Order [1002]".
  const bool editing = !m_number.IsEmpty() && !InTable(m_profile, DraftTable(kind), m_number.c_str());
  if (m_platformWindow) {
    if (editing || (!m_number.IsEmpty() && !m_newDocument)) {
      char title[300];
      snprintf(title, sizeof title, m_traits.editTitle, m_number.c_str());
      m_platformWindow->SetTitle(title);
    } else {
      m_platformWindow->SetTitle(m_traits.newTitle);
    }
  }

  // The exit action the customer or the business prefers (never over a recurring start).
  if (m_exitAction != LSalesExitAction::kRecurring) {
    // For a customer on file the customer's record decides alone: PreferredMethod, or LastMethod
    // when the preference is 0. For example, 0 with a LastMethod of 10 gives action 7, and with no
    // LastMethod the action stays as it is. The business's own setting is read just when there is
    // no such customer.
    int32_t preferred = -1;
    LDataRecord customer;
    if (!values.customer.IsEmpty() && m_profile.m_customers &&
        customer.Load(m_profile.m_customers->Folder(), values.customer.c_str())) {
      preferred = customer.GetInt("PreferredMethod", 0);
      if (preferred == 0) preferred = customer.GetInt("LastMethod", -1);
    } else {
      LDataRecord settings;
      const char* misc = IsOrder(m_traits) ? "Order" : "Quote";
      (void)LReadMiscRecord(m_profile, misc, settings);
      preferred = static_cast<int32_t>(LGetMiscInt(settings, misc, "PreferredMethod", 0, -1, 1000));
    }
    const int action = LSalesExitActionFromStored(kind, preferred);
    if (action > 0) SetExitAction(static_cast<LSalesExitAction>(action));
  }
  if (m_opening.noPreview && m_exitAction == LSalesExitAction::kRecordAndPreview) SetExitAction(LSalesExitAction::kRecord);

  FindLinkedInvoice();
  // The box stays disabled until WatchAddresses finds that the addresses shown differ from those
  // of the customer's record.
  LEnableControl(this, kSaveCustomer, false);
  // May stop to ask about changed tax rates, and the answer locks part of the window. It therefore
  // comes after the document's number and values are in place.
  RecomputeTotals();
  // The customer names are loaded from OnTimer and not here. The customer's name itself has
  // already been set by FillFromValues.
  SetTimer(m_traits.timerCustomers, 0);
  AttachKeyHandler();
}

void LSalesDocumentWindow::RememberStored() {
  m_loaded.formBase = LFormBase();
  LSalesDocumentValues stored;
  // With no number or no readable record the base stays empty, as set above. Called again by
  // Record after a save, so that the next save compares with what is stored now and not with what
  // the window was opened with.
  if (m_number.IsEmpty() || !LoadSalesDocumentValues(m_profile, m_traits.kind, m_number.c_str(), stored)) return;
  // As stored and as shown: a save writes only what the user changed, and refuses the fields
  // another process changed too since.
  LSalesDocumentValues shown;
  GatherValues(shown);
  LRememberForm(SalesDocumentFormFields(), m_number.c_str(), stored, shown, m_loaded.formBase);
}

void LSalesDocumentWindow::OnInitialUpdate() {
  LRefreshShipToBox(this, m_profile, m_shipTo, kSameAsBilling, kBillTo, kCustomer, kShipTo);
  UpdateCommandStates();
}

// ---- Lines, values and totals ----

void LSalesDocumentWindow::GatherValues(LSalesDocumentValues& values) {
  // Starts from empty values, so nothing the caller left in them survives. What no control shows
  // is added from the members below: the quotes loaded, the old-rates answer, whether the document
  // is new, and the form base.
  values = LSalesDocumentValues();
  values.number = m_number;
  values.exitAction = m_exitAction;
  LGatherFormFields(this, m_profile, SalesDocumentFormFields(), values, m_traits.form);
  // A text view gives its lines with LF; the web page posts CR LF: both store one text.
  for (LLongString* lines : {&values.address, &values.shipToAddress, &values.notes, &values.internalNotes})
    lines->AssignText(LCrLfLines(lines->c_str()));
  // The quote pull-down is the window's own: the forms' table names the web page's field.
  values.quoteLink.Clear();
  // Row 0 is the placeholder and must not be stored as a link, so the link stays empty for it.
  if (IsOrder(m_traits) && LPullDownGetSelection(this, kQuotePullDown) > 0)
    values.quoteLink = LPullDownSelectedText(this, kQuotePullDown).c_str();
  values.chosenCustomer = m_chosenCustomer;
  values.saveCustomerChanges = LCheckBoxGetState(this, kSaveCustomer);
  // The quotes whose lines were taken over are remembered in m_loaded, not read from the
  // pull-down, which shows a single row. Record claims exactly these numbers.
  values.loadedQuotes = m_loaded.loadedQuotes;
  values.useOldTaxRates = m_useOldRates;
  values.newOrder = m_newDocument;
  values.formBase = m_loaded.formBase;
  if (m_editor) m_editor->GetLines(values.lines);
}

void LSalesDocumentWindow::RecomputeTotals() {
  // The old-rates question: a recorded document whose stored rates differ from today's.
  if (!m_ratesAsked && !m_number.IsEmpty() && strncmp(m_number.c_str(), "DFT", 3) != 0 && !m_opening.fromQuotes &&
      !m_opening.copy) {
    LOrderRecord order;
    LQuoteRecord quote;
    LDocumentRecord* stored = nullptr;
    if (LoadStored(m_profile, m_traits.kind, m_number.c_str(), order, quote, &stored) &&
        HaveInvoiceTaxRatesChanged(m_profile, *stored)) {
      // Set before the question appears, so that a further recompute does not ask again. The
      // answer then holds for as long as the window is open.
      m_ratesAsked = true;
      m_useOldRates = AskWithTwoButtons(m_view, "Tax rates have changed. Do you want to use old tax rates?",
                                        "Tax Rates Changed", "Use Old", "Use New");
    }
  }
  // The lines are not calculated here, since a calculation would use today's rates.
  // UpdateCommandStates disables the line editor, the tax, the customer and the date in this
  // state, so the stored figures keep matching what is shown.
  if (m_useOldRates) {
    // The document keeps the rates it was recorded with: the figures it stores.
    LOrderRecord order;
    LQuoteRecord quote;
    LDocumentRecord* stored = nullptr;
    LInvoiceTotals totals;
    m_totals.ClearLines();
    if (LoadStored(m_profile, m_traits.kind, m_number.c_str(), order, quote, &stored))
      ReadInvoiceTotals(m_profile, *stored, totals);
    ShowTotals(totals);
    return;
  }
  LSalesDocumentValues values;
  GatherValues(values);
  // Orders and quotes borrow the invoices' calculation. The customer, date, exemption and lines
  // are copied over and the shipping tax name is set to "None"; the other fields keep their
  // defaults. A new value that affects the totals has to be copied here as well.
  LInvoiceValues totalsOf;
  totalsOf.customer = values.customer;
  totalsOf.date = values.date;
  totalsOf.taxExempt = values.taxExempt;
  totalsOf.lines = values.lines;
  totalsOf.shippingTaxName = "None";
  LInvoiceTotals totals;
  LOperationOutcome outcome;
  m_totals.ClearLines();
  if (!CalculateInvoiceValuesTotals(m_profile, totalsOf, totals, outcome)) {
    // Lines that do not read yet keep the totals shown before.
    ShowTotalsUnread();
    return;
  }
  ShowTotals(totals);
}

// ---- Exit action ----

void LSalesDocumentWindow::SetExitAction(LSalesExitAction action) {
  // The member and the caption on the button are to change together. Assigning m_exitAction alone
  // leaves the old caption, which is why SaveAndPreview and ConvertToInvoice call this after
  // restoring the action.
  m_exitAction = action;
  LSetButtonText(this, kLCmdOK, LSalesExitCaption(action));
}

void LSalesDocumentWindow::ShowRecordMenu() {
  using A = LSalesExitAction;
  // The number of a row is the value of its action. The choice comes back as a command above
  // kCmdRecordBase, from which TakeRecordChoice gets the action by subtraction, so renumbering the
  // actions changes the commands too.
  auto row = [](A action) { return RecordMenuRow{static_cast<int>(action), LSalesExitCaption(action)}; };
  std::vector<RecordMenuRow> rows = {row(A::kRecord), row(A::kRecordAndEmail), row(A::kRecordAndPrint),
                                     row(A::kRecordAndPdf), {}};
  if (IsOrder(m_traits)) rows.push_back(row(A::kRecurring));
  rows.push_back(row(A::kDraft));
  if (!m_opening.noPreview) rows.insert(rows.end(), {{}, row(A::kRecordAndPreview)});
  PopUpRecordMenu(kCmdRecordBase, rows, static_cast<int>(m_exitAction));
}

// ---- Commands ----

void LSalesDocumentWindow::OnCommand(int command, int extraDetail) {
  // These commands are compared one by one because their numbers come from the traits of the kind
  // and are not constants, which case labels would need.
  if (command == m_traits.cmdCustomerChosen) {
    m_chosenCustomer = LTrimmedControlText(this, m_profile, kCustomer).c_str();
    CustomerChosen(false, false);
    UpdateCommandStates();
    return;
  }
  if (command == m_traits.cmdCustomerTyped) {
    CustomerChosen(false, true);
    UpdateCommandStates();
    return;
  }
  if (command == m_traits.cmdTax) {
    ApplyTaxChoice();
    return;
  }
  if (command == m_traits.convertButton) {
    ConvertToInvoice();
    return;
  }
  switch (command) {
    // Bill To and Ship To share this command. The work is put off to OnTimer, so the customer's
    // record is not read from within the handling of the change itself.
    case kCmdAddressChanged: SetTimer(m_traits.timerAddresses, 100); return;
    case kCmdTerms: UpdateCommandStates(); return;
    case kCmdQuoteChosen: {
      // Going back to the placeholder takes nothing out of the order: the lines and values filled
      // from the earlier quote stay.
      if (LPullDownGetSelection(this, kQuotePullDown) > 0) {
        FillFromQuotes(LTrimmed(LPullDownSelectedText(this, kQuotePullDown).c_str()).c_str());
      }
      UpdateCommandStates();
      return;
    }
    case kSameAsBilling:
      LRefreshShipToBox(this, m_profile, m_shipTo, kSameAsBilling, kBillTo, kCustomer, kShipTo);
      UpdateCommandStates();
      return;
    case kEditCustomerButton: EditCustomer(); return;
    case kCustomerListButton: PickCustomer(); return;
    case kSaveAndPreview: SaveAndPreview(); return;
    default: break;
  }
  // Answered for orders only. In a quote window the same numbers go on to the base class like any
  // other command.
  if (IsOrder(m_traits) && command == kEditQuoteButton) {
    EditQuote();
    return;
  }
  if (IsOrder(m_traits) && command == kQuoteListButton) {
    PickQuote();
    return;
  }
  LDocumentWindow::OnCommand(command, extraDetail);
}

bool LSalesDocumentWindow::TakeRecordChoice(int command) {
  // Accepts kCmdRecordBase + 1 to + 8 without + 3, so + 4 selects action 4. The range check has to
  // come before the cast, which would turn any number into an action. A new action above 8 needs
  // this limit raised. Choosing an action only sets the button; recording starts with OK.
  if (command <= kCmdRecordBase || command > kCmdRecordBase + 8 || command == kCmdRecordBase + 3) return false;
  SetExitAction(static_cast<LSalesExitAction>(command - kCmdRecordBase));
  return true;
}

void LSalesDocumentWindow::OnTimer(int timerId) {
  if (timerId == m_traits.timerCustomers) {
    LFillCustomerBox(this, m_profile, kCustomer);
    if (LComboBoxGetCount(this, kCustomer) == 0) LShowBubbleTip(this, kCustomer, m_traits.noCustomersTip, 0, nullptr);
  } else if (timerId == m_traits.timerAddresses) {
    // Stopped before the work, so one change of an address leads to one check. WatchAddresses can
    // itself write the Ship To box, whose change command starts this timer.
    KillTimer(timerId);
    WatchAddresses();
  }
}


// Puts the customer's stored details into the document: terms, salesperson, tax, addresses and the
// preferred exit action. force refills for a name already current, after the customer was edited
// or picked from the list. typing says that the name is still being entered, when it may match a
// customer merely in passing.
void LSalesDocumentWindow::CustomerChosen(bool force, bool typing) {
  const std::string name = LTrimmedControlText(this, m_profile, kCustomer);
  // An empty box, the prompt text or an overlong name changes nothing. The fields keep what the
  // last accepted name or the user put there.
  if (name.empty() || name == "[Select Customer]" || IsCustomerNameTooLong(m_profile, name.c_str())) return;
  // The same name again must not refill the fields, or addresses and terms changed by hand for
  // this document would be lost.
  if (!force && name == m_currentCustomer.c_str()) {
    LCheckBoxSetState(this, kSaveCustomer, false);
    return;
  }
  m_currentCustomer = name.c_str();
  // Shared by the windows of a kind: whether the fields were last filled from a customer whose
  // name was typed.
  static bool filledByTyping[2] = {false, false};
  // Orders use index 0 and quotes index 1. Suppose "Shop" is on file and the user types "Shops":
  // at "Shop" the fields are filled and the flag is set, at "Shops" they are cleared and the flag
  // is reset, and further letters leave the fields alone. Details the user then enters are
  // therefore not wiped while the name is still being typed.
  bool& typed = filledByTyping[IsOrder(m_traits) ? 0 : 1];
  if (!typing) typed = false;
  LDataRecord customer;
  const bool known = m_profile.m_customers && customer.Load(m_profile.m_customers->Folder(), name.c_str());
  if (!known) {
    // A customer record is made when the document is saved.
    LCheckBoxSetState(this, kSaveCustomer, true);
    LEnableControl(this, kSaveCustomer, false);
    // Typing on past a customer's name clears that customer's details once: the fill goes on with
    // an empty customer's.
    if (!typed) return;
    typed = false;
    // The empty record gives each read below its default: pay in 30 days, no salesperson, default
    // tax, empty addresses and a LastMethod of -1, which leaves the exit action as it is.
    customer.Reset();
  } else {
    typed = typing;
    // A known customer's own details show: nothing to save to it yet.
    LCheckBoxSetState(this, kSaveCustomer, false);
  }
  if (IsOrder(m_traits)) {
    // Terms of 1 select row 0 (COD), 2 and above select row 1 (Pay in Days), and values below 1
    // leave the present choice. A customer without the field counts as 2, with 30 days.
    const int32_t terms = customer.GetInt("PaymentTerms", 2);
    if (terms >= 1) LPullDownSelect(this, kTerms, terms >= 2 ? 1 : 0);
    LUpDownSetValue(this, kTermsDays, customer.GetInt("PaymentTermsDays", 30));
  }
  LShortString person;
  customer.GetString("SalesPerson", "", person);
  // A salesperson named by the customer may be missing from the list filled in BuildControls, for
  // which names come from the SalesPerson table. The name is added once before it is shown.
  if (!person.IsEmpty() && LComboBoxFindItem(this, kSalesperson, person.c_str()) < 0)
    LComboBoxAddItem(this, kSalesperson, person.c_str());
  LComboBoxSetText(this, kSalesperson, person.c_str());
  const bool exempt = customer.GetInt("Tax", 0) == 1;
  LPullDownSelect(this, kTax, exempt ? 1 : 0);
  LLongString billing, shipping;
  (void)GetAddressBlock(customer, kLBillingAddressFields, billing);
  (void)GetAddressBlock(customer, kLShippingAddressFields, shipping);
  LSetControlTextLong(this, kBillTo, billing);
  // An empty shipping address means "same as billing". The box is then ticked and Ship To shows
  // the billing text, so the document still carries a full ship-to address.
  const bool same = shipping.IsEmpty() || billing == shipping;
  LCheckBoxSetState(this, kSameAsBilling, same);
  LSetControlTextLong(this, kShipTo, same ? billing : shipping);
  // Kept in step with the tick set just above, because LRefreshShipToBox is handed this state the
  // next time the box is clicked.
  m_shipTo.previousSameAsBilling = same;
  // A recurring order stays recurring whatever the customer prefers. Unlike OnCreate, this does
  // not fall back on the business's setting: a customer without a usable method keeps the action
  // now on the button.
  if (m_exitAction != LSalesExitAction::kRecurring) {
    int32_t preferred = customer.GetInt("PreferredMethod", 0);
    if (preferred == 0) preferred = customer.GetInt("LastMethod", -1);
    const int action = LSalesExitActionFromStored(m_traits.kind, preferred);
    if (action > 0 && !(m_opening.noPreview && action == 8)) SetExitAction(static_cast<LSalesExitAction>(action));
  }
  // A quote of another customer is no longer this order's.
  if (IsOrder(m_traits) && LPullDownGetSelection(this, kQuotePullDown) > 0) {
    const std::string text = LPullDownSelectedText(this, kQuotePullDown);
    LQuoteRecord quote;
    LShortString of;
    // The comma expression first reads the quote's customer into "of" and then compares it, and it
    // runs only when the quote was found. A quote that no longer exists or belongs to another
    // customer drops the selection back to the placeholder.
    if (!FindQuoteByNumber(&m_profile, &quote, text.c_str()) || (quote.GetString("Customer", "", of), !(of == name.c_str())))
      LPullDownSelect(this, kQuotePullDown, 0);
  }
  ApplyTaxChoice();
}

void LSalesDocumentWindow::EditCustomer() {
  LShortString name;
  name = LTrimmedControlText(this, m_profile, kCustomer).c_str();
  if (name.IsEmpty()) return;
  const std::string before = name.c_str();
  if (!ShowCustomerDialog(this, m_profile, name)) return;
  // The dialog may hand back another name in the same variable. On a rename the box shows the new
  // name at once and the timer reloads the list of names.
  if (strcasecmp(before.c_str(), name.c_str()) != 0) {
    SetTimer(m_traits.timerCustomers, 0);
    LComboBoxSetText(this, kCustomer, name.c_str());
  }
  // The fill is forced because the record may have changed under an unchanged name; without force
  // CustomerChosen would return early and the window would go on showing the old details.
  m_chosenCustomer = name;
  CustomerChosen(true, false);
  UpdateCommandStates();
}

void LSalesDocumentWindow::PickCustomer() {
  LShortString name;
  if (!SelectCustomerFromList(this, m_profile, name)) return;
  LFillCustomerBox(this, m_profile, kCustomer);
  LComboBoxSetText(this, kCustomer, name.c_str());
  m_chosenCustomer = name;
  CustomerChosen(true, false);
  UpdateCommandStates();
}

void LSalesDocumentWindow::FillFromQuotes(const char* numbers) {
  if (!numbers || !*numbers) return;
  LSalesDocumentValues values;
  GatherValues(values);
  // The values start as what the window shows, so a field the quotes do not set keeps what the
  // user entered. When the fill fails the window has not been touched yet.
  if (!FillOrderValuesFromQuotes(m_profile, numbers, m_opening.presetCustomer.c_str(), values)) return;
  // Has to be kept in m_loaded, since GatherValues takes the loaded quotes from there. Without it
  // a new order would be recorded without claiming its quotes, and the same quote could be
  // converted a second time.
  m_loaded.loadedQuotes = values.loadedQuotes;
  // Set before the customer box is filled, so a change command for this name finds it current and
  // does not put the customer's stored details over those from the quote.
  m_currentCustomer = values.customer;
  FillFromValues(values);
}

void LSalesDocumentWindow::PickQuote() {
  // The open recorded quotes, one of which fills the order.
  LSalesListMode mode;
  // With ordered and invoiced quotes hidden, the display type left at recorded and the type fixed,
  // the list offers the same kind of quote as FillQuoteList does.
  mode.hideOrdered = true;
  mode.hideInvoiced = true;
  mode.typeFixed = true;
  const std::string chosen = SelectSalesDocumentFromList(this, m_profile, LDocumentKind::kQuote, mode);
  // Quotes may have been changed while the list was open. The refill ends on the placeholder row,
  // so both branches below select a row again; after a cancel it is the one the order was loaded
  // from.
  FillQuoteList();
  if (!chosen.empty()) {
    SelectQuote(chosen.c_str());
    FillFromQuotes(chosen.c_str());
  } else {
    SelectQuote(m_loaded.loadedQuotes.c_str());
  }
  UpdateCommandStates();
}

void LSalesDocumentWindow::EditQuote() {
  if (LPullDownGetSelection(this, kQuotePullDown) <= 0) return;
  const std::string number = LTrimmed(LPullDownSelectedText(this, kQuotePullDown).c_str());
  if (number.empty()) return;
  // After an edit that was accepted the order is filled again from the quote, so it does not keep
  // the quote's former lines. After a cancel the order stays as it is.
  if (OpenQuoteWindow(this, m_profile, number.c_str(), "", false, false)) FillFromQuotes(number.c_str());
}

void LSalesDocumentWindow::WatchAddresses() {
  const std::string name = LTrimmedControlText(this, m_profile, kCustomer);
  if (!name.empty()) {
    LDataRecord customer;
    if (m_profile.m_customers && customer.Load(m_profile.m_customers->Folder(), name.c_str())) {
      LLongString billing, shipping, shownBilling, shownShipping;
      (void)GetAddressBlock(customer, kLBillingAddressFields, billing);
      (void)GetAddressBlock(customer, kLShippingAddressFields, shipping);
      shownBilling.AssignText(LControlTextLong(this, kBillTo));
      shownShipping.AssignText(LControlTextLong(this, kShipTo));
      // An empty stored shipping address matches any Ship To text, so a customer with a billing
      // address alone is not reported as changed when the document ships elsewhere.
      const bool same = billing == shownBilling && (shipping == shownShipping || shipping.IsEmpty());
      if (same) {
        LEnableControl(this, kSaveCustomer, false);
      } else {
        // A difference ticks the box for the user but leaves it enabled, so the change can be kept
        // to this document by removing the tick.
        LCheckBoxSetState(this, kSaveCustomer, true);
        LEnableControl(this, kSaveCustomer, true);
      }
    } else {
      // The customer is not on file and a record is made on saving, so the box is ticked and can't
      // be changed.
      LCheckBoxSetState(this, kSaveCustomer, true);
      LEnableControl(this, kSaveCustomer, false);
    }
  }
  // Ship To follows Bill To while the box is ticked. The copy comes after the comparison above,
  // which therefore saw Ship To as it was before this change.
  if (LCheckBoxGetState(this, kSameAsBilling)) {
    LLongString billing;
    billing.AssignText(LControlTextLong(this, kBillTo));
    LSetControlTextLong(this, kShipTo, billing);
  }
}

// ---- States ----

void LSalesDocumentWindow::UpdateCommandStates() {
  const bool order = IsOrder(m_traits);
  if (order) {
    LUpDownEnable(this, kTermsDays, LPullDownGetSelection(this, kTerms) == 1);
    const bool quoteShown = LPullDownGetSelection(this, kQuotePullDown) > 0;
    // A quote shown by SelectQuote may no longer be in the Quotes table. It can still be displayed
    // as the order's quote but not edited.
    LEnableControl(this, kEditQuoteButton,
                   quoteShown && InTable(m_profile, "Quotes", LTrimmed(LPullDownSelectedText(this, kQuotePullDown).c_str()).c_str()));
    // Two rows means the placeholder and at least one quote. With fewer there is nothing to
    // choose, so the list button is disabled too.
    LEnableControl(this, kQuotePullDown, LPullDownGetCount(this, kQuotePullDown) >= 2);
    LEnableControl(this, kQuoteListButton, LPullDownGetCount(this, kQuotePullDown) >= 2);
  }
  const std::string name = LTrimmedControlText(this, m_profile, kCustomer);
  LEnableControl(this, kCustomerListButton, !m_useOldRates);
  LEnableControl(this, kEditCustomerButton,
                 !name.empty() && m_profile.m_customers && LRecordExists(m_profile.m_customers->Folder(), name.c_str()));
  LEnableControl(this, kShipTo, !LCheckBoxGetState(this, kSameAsBilling));
  const int rows = m_editor ? m_editor->GetLineCount() : 0;
  const bool itemLine = HasItemLine();
  // Orders preview a line that is not a discount and record any line; quotes the other way round.
  const bool previewable = order ? rows > 0 && itemLine : rows > 0;
  // With a single discount line, rows is 1 and itemLine is false: an order can then be recorded
  // but not previewed, and a quote previewed but not recorded.
  const bool recordable = order ? rows > 0 : itemLine;
  LEnableControl(this, kSaveAndPreview, previewable && !m_useOldRates);
  LEnableControl(this, kLCmdOK, recordable && !m_useOldRates);
  const bool recurring = order && InTable(m_profile, "OrdersRecurring", m_number.c_str());
  // A recurring order is a pattern for other orders and is not converted itself. A line of any
  // sort is enough for the others.
  LEnableControl(this, m_traits.convertButton, rows > 0 && !recurring);
  // Comes after the general rules above so that it overrides them: the customer, date and quote
  // controls may just have been enabled there. The stored totals are shown in this state, and
  // changing one of these would make them disagree with the document.
  if (m_useOldRates) {
    const int locked[] = {kTax, kCustomer, kCustomerListButton, kEditCustomerButton, kDate};
    for (int id : locked) LEnableControl(this, id, false);
    if (order)
      for (int id : {kQuotePullDown, kQuoteListButton, kEditQuoteButton}) LEnableControl(this, id, false);
  }
  if (m_editor) {
    m_editor->EnableWindow(!m_useOldRates);
    m_editor->UpdateCommandStates();
  }
}

// ---- Layout ----

void LSalesDocumentWindow::LayOut(int width, int height) {
  auto px = [this](double points) { return Px(points); };
  const bool order = IsOrder(m_traits);
  const int m = px(14), row = px(28), field = px(22), gap = px(6);
  // Two equal columns with a margin left, right and between. For a width of 800 and margins of 14
  // each column is (800 - 42) / 2 = 379; the right one starts at 28 + 379 = 407 and ends at 786,
  // which leaves 14.
  const int column = (width - 3 * m) / 2;
  const int lc = WidestCaption({kQuoteLabel, kCustomerLabel, kBillToLabel, kCustomerPOLabel, kTaxLabel}) + px(8);
  const int rc = WidestCaption({kDateLabel, kTermsLabel, kSalespersonLabel, kShipToLabel, kShipByLabel, kTrackingLabel}) +
                 px(8);
  const int lx = m, lfx = lx + lc, lfw = column - lc;
  const int rx = 2 * m + column, rfx = rx + rc, rfw = column - rc;
  int y = m;
  // Left: the quote row (orders), the customer row and "Save changes"; right: date, terms, salesperson.
  if (order) PlaceNameRow(kQuoteLabel, kQuotePullDown, kQuoteListButton, kEditQuoteButton, lx, lfx, y, lc, lfw);
  const int customerY = order ? y + row : y;
  PlaceNameRow(kCustomerLabel, kCustomer, kCustomerListButton, kEditCustomerButton, lx, lfx, customerY, lc, lfw);
  LSetControlRect(this, kSaveCustomer, {lfx, customerY + row, lfw, field});
  LSetControlRect(this, kDateLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kDate, {rfx, y, rfw, field});
  int ry = y + row;
  if (order) {
    LSetControlRect(this, kTermsLabel, {rx, ry + px(3), rc, field});
    const int termsWidth = rfw * 6 / 10;
    LSetControlRect(this, kTerms, {rfx, ry, termsWidth - gap, field});
    LSetControlRect(this, kTermsDays, {rfx + termsWidth, ry, rfw - termsWidth, field});
    ry += row;
  }
  LSetControlRect(this, kSalespersonLabel, {rx, ry + px(3), rc, field});
  LSetControlRect(this, kSalesperson, {rfx, ry, rfw, field});
  // The next block starts below the longer column. As things stand both come to three rows for an
  // order and to two for a quote; taking the larger keeps them apart when a row is added to one
  // side.
  y = std::max(customerY + 2 * row, ry + row) + gap;
  // The addresses side by side, four rows high.
  const int addressHeight = 4 * px(17) + px(8);
  LSetControlRect(this, kBillToLabel, {lx, y + px(3), lc, field});
  LSetControlRect(this, kBillTo, {lfx, y, lfw, addressHeight});
  LSetControlRect(this, kShipToLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kShipTo, {rfx, y, rfw, addressHeight});
  y += addressHeight + gap;
  // Customer PO and Tax on the left, Same as billing and Ship By on the right, Tracking under them.
  int ly = y;
  if (order) {
    LSetControlRect(this, kCustomerPOLabel, {lx, ly + px(3), lc, field});
    LSetControlRect(this, kCustomerPO, {lfx, ly, lfw, field});
    ly += row;
  }
  LSetControlRect(this, kTaxLabel, {lx, ly + px(3), lc, field});
  LSetControlRect(this, kTax, {lfx, ly, std::min(lfw, px(160)), field});
  ly += row;
  ry = y;
  LSetControlRect(this, kSameAsBilling, {rfx, ry, rfw, field});
  ry += row;
  if (order) {
    LSetControlRect(this, kShipByLabel, {rx, ry + px(3), rc, field});
    LSetControlRect(this, kShipBy, {rfx, ry, rfw, field});
    ry += row;
    LSetControlRect(this, kTrackingLabel, {rx, ry + px(3), rc, field});
    LSetControlRect(this, kTracking, {rfx, ry, rfw, field});
    ry += row;
  }
  // For an order the right column is longer, with Same as billing, Ship By and Tracking against
  // Customer PO and Tax. For a quote each side has one row.
  const int linesTop = std::max(ly, ry) + gap;

  // The button row, the separator above it, the notes and totals above that.
  const int buttonsTop = height - m - px(24);
  PlaceRecordButtons(width, buttonsTop);
  LSetControlRect(this, kSaveAndPreview, {m, buttonsTop, px(140), px(24)});
  LSetControlRect(this, m_traits.convertButton, {m + px(140) + gap, buttonsTop, px(140), px(24)});
  PlaceNotesAndLines(width, buttonsTop, linesTop);
}

// ---- OK ----

bool LSalesDocumentWindow::AskSchedule(LSalesDocumentValues& values) {
  LRecurringScheduleForm form;
  LOrderRecord order;
  LShortString date = values.date;
  // An order already stored under this number supplies its own schedule; otherwise the dialog
  // proposes the document's date as the start.
  if (FindOrderByNumber(&m_profile, &order, m_number.c_str())) LReadRecurringScheduleForm(order, date.c_str(), form);
  else form.start = date;
  LRecurringScheduleDialog dialog(LDocumentKind::kOrder, &form);
  // The values are written only after the dialog was accepted, so a cancel leaves them as gathered
  // and Record stops before anything is saved.
  if (!dialog.Run(this)) return false;
  values.recurStart = form.start;
  values.recurInterval = form.interval;
  values.recurAction = form.action;
  values.recurReplaceText = form.replaceText;
  values.recurUpdatePrices = form.updatePrices;
  return true;
}

// The one way by which this window saves: OK, the draft, the preview and the conversion all pass
// through it. True means saved, and the number, the follow-up and the remembered state are then up
// to date. False means that nothing is to follow; the caller must not go on to print, preview or
// convert.
bool LSalesDocumentWindow::Record(LSalesExitAction action) {
  LSalesDocumentValues values;
  GatherValues(values);
  values.exitAction = action;
  if (action == LSalesExitAction::kRecurring && !m_useOldRates && !AskSchedule(values)) return false;
  LAnswers answers;
  const bool order = IsOrder(m_traits);
  // A new order made from quotes claims them as it is recorded: a quote another process converted
  // meanwhile makes no second order.
  const bool claims = order && m_newDocument && !values.loadedQuotes.IsEmpty() && !m_useOldRates &&
                      action != LSalesExitAction::kDraft && action != LSalesExitAction::kRecurring;
  LSalesDocumentResult result;
  auto attempt = [&] {
    // The attempt runs again after each answered question, so the result of the earlier,
    // unfinished run has to be emptied first.
    result = LSalesDocumentResult();
    auto ok = [&] { return SalesDocumentWindowOK(m_profile, m_traits.kind, values, answers, result); };
    return claims ? RecordClaimingSources(m_profile, LDocumentKind::kQuote, values.loadedQuotes.c_str(), false,
                                          kOrderNotDurable, ok)
                  : ok();
  };
  auto ask = [&](const LOperationOutcome& question) {
    const bool answered = LAskDocumentQuestion(this, question, answers);
    // A plain question is settled by whether it was answered. One with choices also needs a choice
    // above 0; otherwise the recording stops, and for kRecordOption the button goes back to
    // Record.
    if (question.choices.empty()) return answered;
    if (answers.Choice(question.question) > 0) return true;
    if (question.question == LQuestion::kRecordOption) SetExitAction(LSalesExitAction::kRecord);
    return false;
  };
  const LOperationOutcome outcome = LRecordAnswering(32, attempt, ask);
  switch (outcome.kind) {
    case LOutcomeKind::kSaved: {
      // With the old rates kept, the document stays as it was opened, so the number, the draft and
      // the remembered values need no update.
      if (m_useOldRates) return true;
      // Stock queued for the stock server wakes the main window's item synchronisation.
      if (outcome.stockQueued) PostCommand(5555);
      // A draft first saved here is this window's own; one opened from the drafts list is not.
      if ((m_number.IsEmpty() || m_number == m_ownDraft) &&
          InTable(m_profile, DraftTable(m_traits.kind), result.number.c_str()))
        m_ownDraft = result.number;
      else
        m_ownDraft.Clear();
      // Must come after the test for the window's own draft, which needs the number the window had
      // before this save.
      m_number = result.number;
      m_followUp = outcome.followUp;
      const int chosen = answers.Choice(LQuestion::kRecordOption);
      // The user may have chosen another way of recording while answering. The choice is a command
      // number: kCmdRecordBase + 1 stands for action 1.
      if (chosen > kCmdRecordBase) m_exitAction = static_cast<LSalesExitAction>(chosen - kCmdRecordBase);
      const LSalesExitAction done = chosen > kCmdRecordBase ? m_exitAction : action;
      // A draft or a recurring order is still to be recorded, so the window goes on treating it as
      // it did. A recorded document stops being new, which lets the convert button open its
      // invoice.
      if (done != LSalesExitAction::kDraft && done != LSalesExitAction::kRecurring) m_newDocument = false;
      // What was saved is what the window shows now: a later save compares against it.
      LSalesDocumentValues saved;
      if (LoadSalesDocumentValues(m_profile, m_traits.kind, m_number.c_str(), saved)) {
        m_loaded.loadedQuotes = saved.loadedQuotes;
        m_chosenCustomer = saved.customer;
      }
      // Reads the document stored under m_number, so it has to follow the assignment of the new
      // number. Without it the next save would take this window's own changes for those of another
      // process.
      RememberStored();
      return true;
    }
    case LOutcomeKind::kRefused:
      // Without a control and a message there is nothing to show, so the window just stays open.
      if (outcome.control == 0 && outcome.message.IsEmpty()) return false;
      // A refusal of the whole document (a source converted meanwhile, another save's changes)
      // has no field of its own.
      if (strcmp(outcome.field, kConversionField) == 0 || (outcome.control == 0 && !*outcome.field)) {
        LShowErrorMessage(this, outcome.message.c_str());
        return false;
      }
      LShowDocumentRefusal(this, m_editor.get(), outcome.control, outcome.message.c_str(),
                           outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
      return false;
    case LOutcomeKind::kCancelled: SetExitAction(LSalesExitAction::kRecord); return false;
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    // A question left unanswered ends here. Nothing was saved, and the user has already seen the
    // question.
    case LOutcomeKind::kQuestion: return false;
  }
  return false;
}

bool LSalesDocumentWindow::OnOK() {
  // A document kept at its old rates is not saved again: OK closes the window. This comes before
  // the test of the OK button, which is disabled in that state and would otherwise keep the window
  // open.
  if (m_useOldRates) return true;
  if (!LIsControlEnabled(this, kLCmdOK)) return false;
  if (m_exitAction == LSalesExitAction::kRecordAndFax) return false;
  return Record(m_exitAction);
}

bool LSalesDocumentWindow::DiscardOwnDraft() {
  // Deletes just the draft this window made itself, as remembered by Record. A draft opened from
  // the list has m_ownDraft empty and survives.
  if (m_ownDraft.IsEmpty()) return true;
  const LOperationOutcome deleted = IsOrder(m_traits) ? DeleteSalesOrder(m_profile, m_ownDraft.c_str())
                                                      : DeleteQuote(m_profile, m_ownDraft.c_str());
  if (!deleted.IsSaved()) {
    // The draft is still there, so m_ownDraft keeps its number and the false result tells the
    // caller that the removal is not done.
    LShowErrorMessage(this, deleted.message.c_str());
    return false;
  }
  m_ownDraft.Clear();
  return true;
}
bool LSalesDocumentWindow::SaveDraft() {
  const std::string name = LTrimmedControlText(this, m_profile, kCustomer);
  // Checked ahead of Record so that the tip points at the customer box. An empty name passes here
  // and is left to the recording to judge.
  if (!name.empty() && IsCustomerNameTooLong(m_profile, name.c_str())) {
    LShowBubbleTip(this, kCustomer, "Customer name is too long", 0, nullptr);
    return false;
  }
  const LSalesExitAction before = m_exitAction;
  const bool saved = Record(LSalesExitAction::kDraft);
  // Saving a draft is a step on the side: the action chosen on the button stays, and the follow-up
  // is cleared so that nothing is printed, mailed or previewed for it.
  m_exitAction = before;
  m_followUp = LOutputFollowUp::kNone;
  return saved;
}

bool LSalesDocumentWindow::ValidForPreview() {
  LSalesDocumentValues values;
  GatherValues(values);
  LOrderRecord order;
  LQuoteRecord quote;
  LDocumentRecord* stored = nullptr;
  (void)LoadStored(m_profile, m_traits.kind, m_number.c_str(), order, quote, &stored);
  LAnswers answers;
  // Runs the checks of a recording without storing the document; IsSaved here means that the
  // checks passed. The lambda lets the checks go on only for a Yes, so No and a closed question
  // both stop the preview.
  const LOperationOutcome outcome = LRecordAnswering(
      8, [&] { return ValidateSalesDocument(m_profile, m_traits.kind, values, stored, answers); },
      [&](const LOperationOutcome& question) {
        return LAskDocumentQuestion(this, question, answers) && answers.IsYes(question.question);
      });
  if (outcome.IsSaved()) return true;
  if (outcome.IsRefused())
    LShowDocumentRefusal(this, m_editor.get(), outcome.control, outcome.message.c_str(),
                         outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
  else if (!outcome.IsQuestion() && !outcome.message.IsEmpty())
    LShowErrorMessage(this, outcome.message.c_str());
  return false;
}

bool LSalesDocumentWindow::IsRecordedAsShown() {
  // Each of these conditions means that the stored document can't stand for the one shown, and
  // ConvertToInvoice then records first. A wrong "true" here would convert the stored version and
  // lose the user's changes.
  if (m_newDocument || m_useOldRates || m_number.IsEmpty() ||
      !InTable(m_profile, RecordedTable(m_traits.kind), m_number.c_str()) || !m_loaded.formBase.IsFor(m_number.c_str()))
    return false;
  LSalesDocumentValues stored, shown;
  if (!LoadSalesDocumentValues(m_profile, m_traits.kind, m_number.c_str(), stored)) return false;
  GatherValues(shown);
  // The customer box and the quote link are what the window would change beyond the table.
  if (!(shown.customer == stored.customer) || !(shown.quoteLink == stored.quoteLink)) return false;
  // Compares with the remembered base, so a field counts as changed when the user changed it and
  // not because it is displayed differently from how it is stored.
  return LMergeFormEdits(SalesDocumentFormFields(), m_loaded.formBase, stored, shown).changed == 0;
}

void LSalesDocumentWindow::SaveAndPreview() {
  if (!LIsControlEnabled(this, kSaveAndPreview)) return;
  // Saved where it is: a draft stays a draft, a recorded document keeps its number.
  const bool recorded = !m_number.IsEmpty() && InTable(m_profile, RecordedTable(m_traits.kind), m_number.c_str());
  // An order is checked as a record is before it is saved for its preview; a quote is not.
  if (IsOrder(m_traits) && !recorded && !ValidForPreview()) return;
  // Record alters the action, the new mark and the follow-up. The first two are kept here and put
  // back whether or not the save succeeded, so previewing does not change what OK will do later.
  const LSalesExitAction before = m_exitAction;
  const bool newDocument = m_newDocument;
  const bool saved = Record(recorded ? LSalesExitAction::kRecord : LSalesExitAction::kDraft);
  m_exitAction = before;
  m_newDocument = newDocument;
  m_followUp = LOutputFollowUp::kNone;
  if (!saved) return;
  SetExitAction(before);
  LDocumentJob job;
  job.business = &m_profile;
  // Read after Record, since a new document gets its number in that save. The job holds a pointer
  // into m_number, which therefore must not change while the preview is open.
  job.number = m_number.c_str();
  if (IsOrder(m_traits))
    (void)ShowDocumentPrintPreview(LDocumentOutputKind::kSalesOrder, this, job, false, m_traits.previewKind, false, true);
  else
    (void)ShowDocumentPrintPreview(LDocumentOutputKind::kQuote, this, job, false, m_traits.previewKind, false, true);
}

void LSalesDocumentWindow::ConvertToInvoice() {
  if (!LIsControlEnabled(this, m_traits.convertButton)) return;
  // The document already has an invoice, so the button opens that one and makes no second. A new
  // document is never taken this way.
  if (!m_linkedInvoice.IsEmpty() && !m_newDocument) {
    (void)ShowInvoiceWindow(this, m_profile, m_linkedInvoice.c_str(), "", kLInvoiceWindowPlain);
    return;
  }
  // The document is recorded first (unless it is recorded already as the window shows it); then
  // the conversion claims it, so that two processes converting it at once make one invoice.
  if (!IsRecordedAsShown()) {
    const LSalesExitAction before = m_exitAction;
    const bool recorded = Record(LSalesExitAction::kRecord);
    m_exitAction = before;
    m_followUp = LOutputFollowUp::kNone;
    // The conversion works from the stored document under m_number. If recording was refused or
    // cancelled, it would use an outdated version or find none at all.
    if (!recorded) return;
    SetExitAction(before);
  }
  LShortString today;
  // The invoice is dated today, whatever date the order or quote bears.
  LFormatDate(time(nullptr), today);
  LInvoiceResult made;
  LAnswers answers;
  const LOperationOutcome outcome = LRecordAnswering(
      16,
      [&] {
        return IsOrder(m_traits) ? ConvertOrderToInvoice(m_profile, m_number.c_str(), today.c_str(), answers, made,
                                                         LOsAccountLoginName())
                                 : ConvertQuotesToInvoice(m_profile, m_number.c_str(), "", today.c_str(), answers,
                                                          made, LOsAccountLoginName());
      },
      [&](const LOperationOutcome& question) {
        // A question with choices goes back to the conversion whichever choice was made, so the
        // conversion itself decides what a zero choice means. A plain question has to be answered.
        return LAskDocumentQuestion(this, question, answers) || !question.choices.empty();
      });
  if (!outcome.IsSaved()) {
    if (!outcome.message.IsEmpty()) LShowErrorMessage(this, outcome.message.c_str());
    return;
  }
  // RunSalesWindow looks at this after the window has closed: with an invoice made it returns true
  // at once and skips printing, mailing or previewing the source document.
  m_madeInvoice = made.number;
  m_linkedInvoice = made.number;
  // The invoice made is shown for any change; the document window has done its work.
  if (m_platformWindow) m_platformWindow->OrderOut();
  (void)ShowInvoiceWindow(this, m_profile, made.number.c_str(), "", kLInvoiceWindowPlain);
  // Reached after the call that shows the invoice. Ending with the OK command makes the run count
  // as accepted, although OnOK was not called.
  EndDialog(kLCmdOK);
}

// ---- Opening operations ----

void RunSalesDocumentFollowUp(LWindow* owner, LProfile& profile, LDocumentKind kind, const char* number,
                              LOutputFollowUp followUp, bool noPreview) {
  if (!number || !*number) return;
  const bool order = kind == LDocumentKind::kOrder;
  const LDocumentOutputKind output = order ? LDocumentOutputKind::kSalesOrder : LDocumentOutputKind::kQuote;
  LDocumentJob job;
  job.business = &profile;
  job.number = number;
  switch (followUp) {
    case LOutputFollowUp::kPreview:
      if (!noPreview) (void)ShowDocumentPrintPreview(output, owner, job, false, order ? "Order" : "Quote", false, false);
      return;
    case LOutputFollowUp::kPrint: (void)PrintDocument(output, profile, owner, job); return;
    case LOutputFollowUp::kEmail: {
      LEmailRecipient to;
      // The recipient is asked for each time, even when the customer has an address on file.
      to.alwaysAsk = true;
      to.askWhenInvalid = true;
      LShortString error;
      const bool sent = order ? EmailSalesOrderToCustomer(profile, number, to, owner, error)
                              : EmailQuote(profile, number, to, owner, error);
      // A failure without a text shows nothing; the box appears just when there is a reason to
      // give.
      if (!sent && !error.IsEmpty()) {
        LMessageBox box(owner ? owner->m_view : nullptr, error.c_str(), "Failed to Send Email.");
        box.m_style = kLAlertCritical;
        (void)box.Show();
      }
      return;
    }
    case LOutputFollowUp::kSavePdf: {
      const char* section = order ? "Order" : "Quote";
      LShortString folder;
      LGetSetting(section, "SaveFolder", "", &folder);
      // The first time there is no stored folder, so the user's Documents folder is proposed. The
      // folder is stored only after the PDF was saved, separately for orders and quotes.
      if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
      if (SaveDocumentAsPdf(output, owner, job, section, folder))
        (void)LSetCurrentUserSetting(section, "SaveFolder", folder.c_str());
      return;
    }
    // Taking a payment has no part in orders and quotes, so it ends like no follow-up at all.
    case LOutputFollowUp::kTakePayment:
    case LOutputFollowUp::kNone: return;
  }
}

namespace {

bool RunSalesWindow(LWindow* owner, LProfile& profile, const LSalesDocumentOpening& opening) {
  LSalesDocumentWindow window(profile, opening);
  // False means that the window was left without OK, and callers such as EditQuote then change
  // nothing.
  if (!window.Run(owner)) return false;
  if (*window.MadeInvoice()) return true;
  LOutputFollowUp followUp = window.FollowUp();
  // Record shows the preview too, as Record and Preview does.
  if (followUp == LOutputFollowUp::kNone && window.ExitAction() == LSalesExitAction::kRecord) followUp = LOutputFollowUp::kPreview;
  RunSalesDocumentFollowUp(owner, profile, opening.kind, window.Number(), followUp, opening.noPreview);
  return true;
}

}  // namespace

bool OpenSalesOrderWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetCustomer,
                          bool fromQuotes, bool noPreview) {
  LSalesDocumentOpening opening;
  opening.kind = LDocumentKind::kOrder;
  // With fromQuotes set this carries the numbers of the source quotes, otherwise the number of the
  // order to edit. Null becomes empty, which opens a new order.
  opening.number = number ? number : "";
  opening.presetCustomer = presetCustomer ? presetCustomer : "";
  opening.fromQuotes = fromQuotes;
  opening.noPreview = noPreview;
  return RunSalesWindow(owner, profile, opening);
}

// Returns true even when the window was cancelled, so the result says nothing about whether an
// order was stored.
bool NewRecurringOrderWindow(LWindow* owner, LProfile& profile) {
  LSalesDocumentOpening opening;
  opening.kind = LDocumentKind::kOrder;
  opening.recurring = true;
  (void)RunSalesWindow(owner, profile, opening);
  return true;
}

// As with a new recurring order, the result is true after a cancel too. The recurring flag keeps
// the exit action at Save as Recurring, whatever the customer or the business prefers.
bool OpenRecurringOrderWindow(LWindow* owner, LProfile& profile, const char* number, bool noPreview) {
  LSalesDocumentOpening opening;
  opening.kind = LDocumentKind::kOrder;
  opening.number = number ? number : "";
  opening.recurring = true;
  opening.noPreview = noPreview;
  (void)RunSalesWindow(owner, profile, opening);
  return true;
}

bool OpenQuoteWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetCustomer, bool copy,
                     bool noPreview) {
  LSalesDocumentOpening opening;
  opening.kind = LDocumentKind::kQuote;
  opening.number = number ? number : "";
  opening.presetCustomer = presetCustomer ? presetCustomer : "";
  // With copy set, number names the quote to read from, and saving makes a new quote. Without it
  // the same number is edited in place.
  opening.copy = copy;
  opening.noPreview = noPreview;
  return RunSalesWindow(owner, profile, opening);
}
