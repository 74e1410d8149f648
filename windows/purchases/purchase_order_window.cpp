// The purchase order window: construction and filling, the supplier box and its details, the
// layout, the totals, the exits with the Record Option choice and the outputs after recording,
// the draft question on Cancel and Save and Preview.
#include "windows/purchases/purchase_order_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/views.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

using W = LPurchaseOrderWindow;
using Exit = LPurchaseOrderExit;

// The section holds "Count" and the entries "Item 0", "Item 1" and so on, the newest first.
// FillShipByBox reads it and KeepShipBy rewrites it, so both must keep to the same key names.
constexpr const char* kShipBySection = "ShipByList";
// The limit applies on reading as well as on writing: a stored Count above it reads only the first
// ten items.
constexpr int kShipByKept = 10;

// Case counts, and only the first three characters are compared. An empty number is not a draft
// either, so a caller that wants a recorded order must test for empty too, as RecomputeTotals
// does.
bool IsDraftNumber(const char* number) { return strncmp(number, "DFT", 3) == 0; }

// A missing table or an empty key gives false, so a new order without a number counts as not
// recorded.
bool InFolder(const LTableHandle* table, const char* key) {
  return table && *key && LRecordExists(table->Folder(), key);
}

// The tests run from left to right: the table pointer is checked before Folder() is called on it,
// and the name must first resolve to a key. When this returns false, the record must not be read.
bool PurchaseOrderSupplierRecord(const LProfile& profile, const char* name, LDataRecord& record) {
  LShortString key;
  return profile.m_suppliers && *name && FindSupplierKey(profile, name, key) &&
         record.Load(profile.m_suppliers->Folder(), key.c_str());
}

// The titles of the operation's refusals, by the control they name.
const char* RefusalTitle(const LOperationOutcome& outcome) {
  // A title the operation gives itself wins; the choices below only fill in for an empty one, and
  // nullptr means that there is no special title.
  if (!outcome.title.IsEmpty()) return outcome.title.c_str();
  switch (outcome.control) {
    case W::kDate:
      // The two date refusals name the same control and differ only in their message, so this
      // compares the whole text. If the operation's wording changes, a missing date gets the title
      // "Invalid Date".
      return strcmp(outcome.message.c_str(), "Please enter a valid order date.") == 0 ? "Date Required" : "Invalid Date";
    case W::kSupplier: return "Supplier Name Required";
    case W::kLines:
      // 22 is the length of the quoted beginning, so whatever follows it in the message does not
      // matter. Both have to change together.
      return strncmp(outcome.message.c_str(), "A blank purchase order", 22) == 0 ? "Blank Purchase Order" : nullptr;
    default: return nullptr;
  }
}

}  // namespace

// Only kRecord depends on firstUse: its caption then ends in dots because OnOK asks for the Record
// Option before anything is saved. The strings returned are literals and stay valid.
const char* LPurchaseOrderExitCaption(LPurchaseOrderExit action, bool firstUse) {
  switch (action) {
    case Exit::kRecordAndPrint: return "Record and Print";
    case Exit::kRecordAndEmail: return "Record and Email";
    case Exit::kRecordAndFax: return "Record and Fax";
    case Exit::kDraft: return "Save as Draft";
    case Exit::kRecord: break;
  }
  return firstUse ? "Record Select..." : "Record Only";
}

// Null and empty mean the same for both texts: no number opens a new order, no preset supplier
// leaves the supplier box to the user.
LPurchaseOrderWindow::LPurchaseOrderWindow(LProfile& profile, const char* number, const char* presetSupplier)
    : LDocumentWindow(profile, {"OrderWindow", 35, 30, "Do you want to save this order as a draft?", "pordermain"}),
      m_number(number ? number : ""),
      m_presetSupplier(presetSupplier ? presetSupplier : "") {}

// ---- Construction ----

void LPurchaseOrderWindow::BuildControls() {
  // The controls are created with this default rectangle and get their places in LayOut; a control
  // added here needs a line there too.
  const LPixelRect none;
  CreateNameBox(kSupplierLabel, "Order Supplier:", kSupplier, "[Select Supplier]", kSupplierListButton,
                kEditSupplierButton);
  CreateDateRow();

  const LEditFlags multiline = MultilineFlags();
  LCreateStaticText(this, kAddressLabel, "Vendor address:", none);
  LCreateEditView(this, kAddress, multiline, none);
  LSetControlPrompt(this, kAddress, "[Enter vendor address]");
  LCreateStaticText(this, kShipToLabel, "Ship To:", none);
  LCreateEditView(this, kShipTo, multiline, none);
  LSetControlPrompt(this, kShipTo, "[Enter shipping address]");
  LCreateStaticText(this, kTaxLabel, "Tax:", none);
  LCreatePullDown(this, kTax, none);
  // The order matters: SupplierChanged selects by index, 0 for Default and 1 for Exempt. The
  // nullptr ends the list.
  static const char* const kTaxChoices[] = {"Default", "Exempt", nullptr};
  LPullDownAddItems(this, kTax, kTaxChoices);
  LPullDownSetChangeCommand(this, kTax, kCmdTaxChanged);
  LCreateStaticText(this, kShipByLabel, "Ship By:", none);
  LCreateComboBox(this, kShipBy, 0, 0, 10);
  LCreateStaticText(this, kTrackingLabel, "Tracking Ref No.:", none);
  LCreateTextInput(this, kTracking, "", none);

  CreateLinesEditor("purchase order", false, true);

  CreateNotes("Comments", "[Enter order notes]", "Private Comments");
  CreateTotals();
  LCreateButton(this, kSaveAndPreview, "Save and Preview", none);
  // This caption is only a start; OnCreate calls SetExitAction once the exit and the first-use
  // setting are known.
  CreateRecordButtons(LPurchaseOrderExitCaption(m_exitAction, true));

  const LToolTipRow tips[] = {
      {kSupplier, "Enter the supplier name."},
      {kSupplierListButton, "Open the supplier list window."},
      {kEditSupplierButton, "Edit the supplier record."},
      {kDate, "Enter the date of the order."},
      {kAddress, "Enter the address the order should be sent to."},
      {kShipTo, "Enter the address the products should be sent to. Leave this blank if it is not required."},
      {kShipBy, "The ship by detail is printed on the order for the supplier reference. Leave it blank if not "
                "required."},
      {kTracking, "The tracking number is printed on the order for the supplier reference. Leave it blank if not "
                  "required."},
      {kTax, "Select any special sales tax option eg. if this is a special supplier who is sales-tax exempt (for "
             "example an foreign supplier)."},
      {kNotes, "These notes are printed on the bottom of the order."},
      {kInternalNotes, "These are notes for internal use only - they are not printed on the order."},
      {kLCmdOK, "Record or Save the order. Print, Email or Fax the order from the pull down."},
  };
  LSetToolTips(this, tips, static_cast<int>(std::size(tips)), nullptr, 0);
}

void LPurchaseOrderWindow::FillShipByBox() {
  // The stored number is not taken as it is: a Count of 25 reads ten items, one of -3 reads none.
  const int count = std::clamp(LGetSettingInt(kShipBySection, "Count", 0), 0, kShipByKept);
  LShortString entry;
  char key[32];
  for (int i = 0; i < count; ++i) {
    snprintf(key, sizeof key, "Item %d", i);
    entry.Clear();
    if (LGetSetting(kShipBySection, key, "", &entry) && !entry.IsEmpty())
      LComboBoxAddItem(this, kShipBy, entry.c_str());
  }
}

// Moves the typed text to the head of the kept list. With Air, Sea and Road kept, typing Sea
// stores Sea, Air, Road. Only OnOK calls this, after the order was saved and any output succeeded.
void LPurchaseOrderWindow::KeepShipBy() {
  LShortString typed;
  LTrimmedCopy(LComboBoxText(this, kShipBy).c_str(), typed);
  if (typed.IsEmpty()) return;
  // The newest first; an entry kept already moves to the top.
  std::vector<std::string> entries{typed.c_str()};
  const int count = std::clamp(LGetSettingInt(kShipBySection, "Count", 0), 0, kShipByKept);
  LShortString entry;
  char key[32];
  for (int i = 0; i < count; ++i) {
    snprintf(key, sizeof key, "Item %d", i);
    entry.Clear();
    // The typed text already stands first, so an equal entry is left out, and blank ones are
    // dropped. The typed text counts towards the limit: with ten other entries kept, the last one
    // falls off.
    if (LGetSetting(kShipBySection, key, "", &entry) && !entry.IsEmpty() && !(entry == typed.c_str()) &&
        int(entries.size()) < kShipByKept)
      entries.emplace_back(entry.c_str());
  }
  // Writing starts only after the whole old list has been read, since the new entries go to the
  // same keys.
  for (size_t i = 0; i < entries.size(); ++i) {
    snprintf(key, sizeof key, "Item %d", static_cast<int>(i));
    (void)LSetCurrentUserSetting(kShipBySection, key, entries[i].c_str());
  }
  // Count covers just the entries written above. An "Item" key left over beyond it does no harm,
  // as both readers stop at Count.
  snprintf(key, sizeof key, "%d", static_cast<int>(entries.size()));
  (void)LSetCurrentUserSetting(kShipBySection, "Count", key);
}

// The order counts: the controls must exist before they are filled, the supplier's details and the
// exit come before the totals, and the supplier box gets its change command after the form has
// been filled, so that this filling does not arrive as typing.
void LPurchaseOrderWindow::OnCreate() {
  BuildControls();
  FillShipByBox();
  LPurchaseFormValues values;
  bool loaded = false;
  if (!m_number.IsEmpty()) {
    loaded = LoadPurchaseForm(m_profile, LDocumentKind::kPurchaseOrder, m_number.c_str(), values);
    // An order that cannot be loaded turns the window into one for a new order. Without clearing
    // the number, Save would hand the unloaded one to the recording.
    if (!loaded) m_number.Clear();
  }
  if (loaded) {
    // A loaded draft counts as not new as well, so ClosingStep closes it without the draft
    // question.
    m_newDocument = false;
  } else {
    LShortString today;
    LFormatDate(time(nullptr), today);
    values.date = today;
    LCompanyDetails company;
    LReadCompanyDetails(m_profile, company);
    // The company's own address stands in when it keeps no separate shipping address.
    values.shippingAddress = company.shippingAddress.IsEmpty() ? company.address : company.shippingAddress;
    values.taxExempt = LNewDocumentsTaxExempt(m_profile);
    if (!m_presetSupplier.IsEmpty()) {
      values.supplier = m_presetSupplier;
      // The business default is dropped here because the forced SupplierChanged below sets the tax
      // choice from the supplier's record.
      values.taxExempt = false;
    } else {
      LDataRecord settings;
      (void)LReadMiscRecord(m_profile, kMiscPOrder, settings);
      const int preferred = static_cast<int>(LGetMiscInt(settings, kMiscPOrder, "PreferredMethod", 0, 0, 1000));
      // The numbers are those of the exits: 1 print, 2 e-mail, 3 fax, 4 record only. Save as
      // Draft, 5, is not taken over as a preference, and with 0 (nothing stored) the window keeps
      // its initial exit. Loaded orders and those with a preset supplier do not get here.
      if (preferred >= 1 && preferred <= 4) m_exitAction = static_cast<Exit>(preferred);
    }
  }
  // The supplier's details are the order's own: they are not filled again for the same name.
  m_lastSupplier = values.supplier;
  LFillFormFields(this, m_profile, PurchaseFormFields(), values);
  LShowEditorLines(*m_editor, m_profile, values.lines);
  if (m_platformWindow) {
    if (loaded) {
      const std::string title = std::string("Edit Order [") + m_number.c_str() + "]";
      m_platformWindow->SetTitle(title.c_str());
    } else {
      m_platformWindow->SetTitle("New Purchase Order");
    }
  }
  // It has to be forced: m_lastSupplier already holds the preset name, so an unforced call would
  // return without filling the address and tax.
  if (!loaded && !m_presetSupplier.IsEmpty()) SupplierChanged(true);
  SetExitAction(m_exitAction);
  RecomputeTotals();
  // The supplier list is not read during creation. The timer leads to OnTimer, which fills the box
  // once and keeps the name already shown in it.
  SetTimer(kSupplierTimer, 0);
  LComboBoxSetChangeCommand(this, kSupplier, kCmdSupplierChanged);
  LSetTextChangeCommand(this, kSupplier, kCmdSupplierChanged);
  AttachKeyHandler();
}

// The states depend on the number of lines and on the answer about old tax rates, and both are
// settled in OnCreate.
void LPurchaseOrderWindow::OnInitialUpdate() { UpdateCommandStates(); }

// ---- Supplier ----

void LPurchaseOrderWindow::FillSupplierBox() {
  // The text is taken out before the list is emptied and put back afterwards, so a refill keeps
  // what the user typed.
  const std::string typed = LGatherBoundControl(this, m_profile, LFormBinding::kText, kSupplier, false);
  LComboBoxDeleteAll(this, kSupplier);
  int count = 0;
  // The variable kept holds the returned list for the whole loop. Dereferencing the call directly
  // in the loop header would let the temporary go before the first turn, at least before C++23.
  for (const auto kept = ListSupplierSummaries(m_profile); const LSupplierSummary& s : *kept) {
    LComboBoxAddItem(this, kSupplier, s.name.c_str());
    ++count;
  }
  LFillBoundControl(this, m_profile, LFormBinding::kText, kSupplier, false, typed);
  if (count == 0)
    LShowBubbleTip(this, kSupplier,
                   "For a new supplier enter the name here and the address below. \nA supplier record will be "
                   "created when the order is recorded.",
                   0, nullptr);
}

// Fills the address and tax from the supplier named in the box. Without force, a name equal to the
// last one handled changes nothing, so details edited by hand survive repeated change commands;
// force refills them even for the same name.
void LPurchaseOrderWindow::SupplierChanged(bool force) {
  const std::string name = LTrimmedControlText(this, m_profile, kSupplier);
  // The prompt text counts as no name. Returning here leaves the address, the tax and
  // m_lastSupplier as they are.
  if (name.empty() || name == "[Select Supplier]") return;
  if (!force && name == m_lastSupplier.c_str()) return;
  m_lastSupplier = name.c_str();
  LDataRecord supplier;
  if (PurchaseOrderSupplierRecord(m_profile, name.c_str(), supplier)) {
    LLongString address;
    LBuildAddressBlock(supplier, kLBillingAddressFields, address);
    LSetControlTextLong(this, kAddress, address);
    // Any stored value other than 0 selects Exempt; a record without the field reads as 0 and
    // selects Default.
    LPullDownSelect(this, kTax, supplier.GetInt("Tax", 0) != 0 ? 1 : 0);
    m_addressFromSupplier = true;
  } else {
    // A name typed on past a supplier's takes that supplier's address away; an address typed for
    // a new supplier stays.
    if (m_addressFromSupplier) LSetControlText(this, kAddress, "");
    m_addressFromSupplier = false;
    LPullDownSelect(this, kTax, 0);
  }
  // Runs for known and unknown names alike, because the tax choice was set in both branches. It is
  // the same step that a change by the user takes through kCmdTaxChanged.
  ApplyTaxChoice();
}

void LPurchaseOrderWindow::PickSupplier() {
  LShortString name;
  const bool chosen = ChooseSupplier(this, m_profile, name);
  // The box is refilled before the choice is looked at, so suppliers changed while the list was
  // open show up even when none was chosen.
  FillSupplierBox();
  if (!chosen) return;
  LComboBoxSetText(this, kSupplier, name.c_str());
  // Choosing a supplier is forced, so picking the name already shown brings back the address and
  // tax of the record.
  SupplierChanged(true);
  UpdateCommandStates();
}

void LPurchaseOrderWindow::EditSupplier() {
  const std::string typed = LTrimmedControlText(this, m_profile, kSupplier);
  LShortString key, name;
  // Only a name that resolves to a supplier can be edited; UpdateCommandStates enables the button
  // by the same lookup.
  if (typed.empty() || !FindSupplierKey(m_profile, typed.c_str(), key)) return;
  if (!ShowSupplierSheet(this, m_profile, key, &name)) return;
  // A rename that differs only in upper and lower case leaves the typed text alone. For a real
  // rename the box gets the new name at once, and the timer refills the list afterwards.
  if (!name.IsEmpty() && strcasecmp(name.c_str(), typed.c_str()) != 0) {
    SetTimer(kSupplierTimer, 0);
    LComboBoxSetText(this, kSupplier, name.c_str());
  }
  // The name may be unchanged while the address or tax in the record is not, so this is forced. It
  // replaces an address typed for this order.
  SupplierChanged(true);
  UpdateCommandStates();
}


// ---- Values and totals ----

void LPurchaseOrderWindow::GatherForm(LPurchaseFormValues& form) {
  // The form starts from defaults, so no value of an earlier use by the caller remains.
  form = LPurchaseFormValues();
  LGatherFormFields(this, m_profile, PurchaseFormFields(), form);
  // A text view gives its lines with LF; the web page posts CR LF: both store one text.
  for (LLongString* lines : {&form.address, &form.shippingAddress, &form.notes, &form.internalNotes})
    lines->AssignText(LCrLfLines(lines->c_str()));
  if (m_editor) m_editor->GetLines(form.lines);
}

// Shows the totals either as stored with the order or calculated from the form. Which one is
// decided by the question about changed tax rates, which can come up only for a recorded order,
// not for a draft or a new one.
void LPurchaseOrderWindow::RecomputeTotals() {
  const bool recorded = !m_number.IsEmpty() && !IsDraftNumber(m_number.c_str());
  if (!m_ratesAsked && recorded) {
    LPurchaseOrderRecord order;
    if (FindPurchaseOrder(m_profile, order, m_number.c_str()) && HaveInvoiceTaxRatesChanged(m_profile, order)) {
      // The flag is set only when the question is put. As long as the rates agree, each call
      // checks again; once answered, the answer holds for this window.
      m_ratesAsked = true;
      // "Use Old" does more than choose figures: UpdateCommandStates then locks the editing, and
      // Save returns true without storing anything.
      m_useOldRates = AskWithTwoButtons(m_view, "Tax rates have changed. Do you want to use old tax rates?",
                                        "Tax Rates Changed", "Use Old", "Use New");
    }
  }
  LInvoiceTotals totals;
  m_totals.ClearLines();
  if (m_useOldRates) {
    // The order keeps the rates it was recorded with: the figures it stores.
    LPurchaseOrderRecord order;
    if (FindPurchaseOrder(m_profile, order, m_number.c_str())) ReadInvoiceTotals(m_profile, order, totals);
    LShowDocumentTotals(m_totals, m_profile, totals);
    return;
  }
  LPurchaseFormValues form;
  GatherForm(form);
  LInvoiceValues totalsOf;
  // The totals come from the invoice calculation, so the supplier takes the place of the customer
  // there.
  totalsOf.customer = form.supplier;
  totalsOf.date = form.date;
  totalsOf.taxExempt = form.taxExempt;
  totalsOf.lines = form.lines;
  totalsOf.shippingTaxName = "None";
  LOperationOutcome outcome;
  // This runs while lines may be half typed, so the outcome's message is not shown; Save reports
  // refusals when the order is recorded.
  if (!CalculateInvoiceValuesTotals(m_profile, totalsOf, totals, outcome)) {
    // Lines that do not read yet keep no totals.
    ShowTotalsUnread();
    return;
  }
  LShowDocumentTotals(m_totals, m_profile, totals);
}

// ---- Exits ----

bool LPurchaseOrderWindow::IsFirstUse() {
  LDataRecord settings;
  (void)LReadMiscRecord(m_profile, kMiscPOrder, settings);
  // A business without this setting counts as using the window for the first time, since the
  // default is 1; any value but 0 does.
  return LGetMiscInt(settings, kMiscPOrder, "FirstTimeUse", 1, -1000, 1000) != 0;
}

// Writes the setting only while it still marks the first use, then sets the exit again so that
// "Record Select..." becomes "Record Only".
void LPurchaseOrderWindow::EndFirstUse() {
  if (!IsFirstUse()) return;
  (void)LChangeMiscRecord(m_profile, kMiscPOrder, [](LDataRecord& settings) { settings.SetString("FirstTimeUse", "0"); });
  SetExitAction(m_exitAction);
}

void LPurchaseOrderWindow::SetExitAction(LPurchaseOrderExit action) {
  m_exitAction = action;
  // First use matters for the caption only when the exit is kRecord; the setting is not even read
  // for the others.
  LSetButtonText(this, kLCmdOK, LPurchaseOrderExitCaption(action, action == Exit::kRecord && IsFirstUse()));
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  // The button's place depends on its caption, so a new caption needs a new layout. Without a
  // width there is nothing to lay out yet.
  if (width > 0) LayOut(width, height);
}

void LPurchaseOrderWindow::ShowRecordMenu() {
  std::vector<RecordMenuRow> rows;
  // The captions are asked for without first use, so the menu names the plain "Record Only". Each
  // row carries the number of its exit, which TakeRecordChoice turns back into the exit.
  for (Exit action : {Exit::kRecordAndPrint, Exit::kRecordAndEmail, Exit::kRecordAndFax, Exit::kRecord, Exit::kDraft})
    rows.push_back({static_cast<int>(action), LPurchaseOrderExitCaption(action, false)});
  PopUpRecordMenu(kCmdRecordBase, rows, static_cast<int>(m_exitAction));
}

int LPurchaseOrderWindow::AskRecordOption() {
  // The numbers added to kCmdRecordBase must equal the values of LPurchaseOrderExit, because OnOK
  // casts the result. The rows may stand in any order; the empty row ends them.
  static const LChoiceRow kRows[] = {{kCmdRecordBase + 2, "Email Purchase Order to Email Address", nullptr},
                                     {kCmdRecordBase + 3, "Fax using Fax Gateway", nullptr},
                                     {kCmdRecordBase + 1, "Print to Printer", nullptr},
                                     {kCmdRecordBase + 5, "Save as Draft", nullptr},
                                     {kCmdRecordBase + 4, "Record Only", nullptr},
                                     {0, nullptr, nullptr}};
  LChoiceDialog dialog(m_view, "Record Option", "What would you like to do:", "", kRows, kCmdRecordBase + 4);
  const int chosen = dialog.DoModal();
  // Returns the number of the exit, or 0 when none was chosen: kCmdRecordBase + 2 gives 2, Record
  // and Email.
  return chosen > kCmdRecordBase ? chosen - kCmdRecordBase : 0;
}

// Records the order or stores it as a draft, and reports whether the caller may go on. On success
// m_number holds the number stored, which printing, sending and preview rely on.
bool LPurchaseOrderWindow::Save(LPurchaseOrderExit action) {
  // With old rates the stored order must stay as it is. True lets the caller go on with it, so
  // Save and Preview still shows the recorded order.
  if (m_useOldRates) return true;
  LPurchaseFormValues form;
  GatherForm(form);
  LPurchaseOrderValues values;
  PurchaseOrderValuesOfForm(m_profile, form, values);
  values.number = m_number;
  values.saveAsDraft = action == Exit::kDraft;
  // The operation keeps the exit as the business's preferred one: a draft keeps the one shown, or
  // the one kept before when the exit shown is Save as Draft.
  Exit kept = action;
  if (action == Exit::kDraft) {
    LDataRecord settings;
    (void)LReadMiscRecord(m_profile, kMiscPOrder, settings);
    const int preferred = static_cast<int>(LGetMiscInt(settings, kMiscPOrder, "PreferredMethod", 4, 0, 1000));
    // When Save as Draft is the exit shown, a kept 2 stays 2, while a kept 0 or 5 falls back to 4,
    // Record Only. Any other exit shown is kept as it is.
    kept = m_exitAction != Exit::kDraft ? m_exitAction
           : preferred >= 1 && preferred <= 4 ? static_cast<Exit>(preferred)
                                              : Exit::kRecord;
  }
  // The cast relies on both enumerations using the same numbers for the same exits.
  values.exitAction = static_cast<LPurchaseExitAction>(kept);
  LAnswers answers;
  // Both functions hold answers and values by reference: the replies to the questions reach
  // RecordPurchaseOrder through answers, and the number it gives comes back in values.
  const LOperationOutcome outcome = LRecordAnswering(
      16, [&] { return RecordPurchaseOrder(m_profile, values, answers); },
      [&](const LOperationOutcome& question) { return LAskDocumentQuestion(this, question, answers); });
  switch (outcome.kind) {
    case LOutcomeKind::kSaved: {
      const bool draft = action == Exit::kDraft;
      // Stock queued for the stock server wakes the main window's item synchronisation.
      if (!draft && LClientStockChangesPending(m_profile)) PostCommand(5555);
      // This must come before m_number changes, because it asks whether the window had no number
      // or was already on its own draft. Saving a new order as DFT7 makes DFT7 the own draft; a
      // draft opened from the list does not become one. Recording ends it, so DiscardOwnDraft has
      // nothing left to delete.
      if (draft && (m_number.IsEmpty() || m_number == m_ownDraft))
        m_ownDraft = values.number;
      else if (!draft)
        m_ownDraft.Clear();
      m_number = values.number;
      // A new order saved only as a draft stays new, so closing the window still runs through the
      // draft question.
      if (!draft) m_newDocument = false;
      // The name just saved counts as handled, so the next change command with the same name does
      // not refill the address and tax.
      m_lastSupplier = LTrimmedControlText(this, m_profile, kSupplier).c_str();
      if (m_platformWindow && !m_newDocument) {
        const std::string title = std::string("Edit Order [") + m_number.c_str() + "]";
        m_platformWindow->SetTitle(title.c_str());
      }
      return true;
    }
    case LOutcomeKind::kRefused:
      // A refusal with neither a control nor a message ends without a word.
      if (outcome.control == 0 && outcome.message.IsEmpty()) return false;
      // A refusal that names a field but no control gets a plain message. One about "Lines" goes
      // on to LShowDocumentRefusal, which is given the lines editor.
      if (outcome.control == 0 && outcome.field[0] != 0 && strcmp(outcome.field, "Lines") != 0) {
        LShowErrorMessage(this, outcome.message.c_str());
        return false;
      }
      LShowDocumentRefusal(this, m_editor.get(), outcome.control, outcome.message.c_str(), RefusalTitle(outcome));
      return false;
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    // Neither a question left open nor a cancelled recording counts as saved, and neither shows a
    // message here.
    case LOutcomeKind::kQuestion:
    case LOutcomeKind::kCancelled: return false;
  }
  return false;
}

// Needs a successful Save first, since the job and the sending go by m_number. Recording alone has
// nothing to send and returns true.
bool LPurchaseOrderWindow::SendRecorded(LPurchaseOrderExit action) {
  LDocumentJob job;
  job.business = &m_profile;
  job.number = m_number.c_str();
  LShortString error;
  // A sending that failed with a reason shows it; false either way.
  auto failed = [&](const char* title) {
    if (!error.IsEmpty()) {
      LMessageBox box(m_view, error.c_str(), title);
      box.m_style = kLAlertCritical;
      (void)box.Show();
    }
    return false;
  };
  switch (action) {
    case Exit::kRecordAndPrint: return PrintDocument(LDocumentOutputKind::kPurchaseOrder, m_profile, this, job);
    case Exit::kRecordAndEmail: {
      LEmailRecipient to;
      to.alwaysAsk = true;
      to.askWhenInvalid = true;
      return EmailPurchaseOrder(m_profile, m_number.c_str(), to, this, error) || failed("Failed to Send Email.");
    }
    case Exit::kRecordAndFax: return FaxPurchaseOrder(m_profile, m_number.c_str(), this, error) || failed("Failed to Send Fax.");
    case Exit::kRecord:
    case Exit::kDraft: return true;
  }
  return true;
}

bool LPurchaseOrderWindow::OnOK() {
  if (m_useOldRates) return true;
  // The state of the button guards this call too, so an order without lines does not reach Save.
  if (!LIsControlEnabled(this, kLCmdOK)) return false;
  Exit action = m_exitAction;
  bool ok = true;
  if (action == Exit::kRecord && IsFirstUse()) {
    const int chosen = AskRecordOption();
    // Leaving the question without a choice saves nothing and keeps the window open.
    if (chosen <= 0) {
      m_exitAction = Exit::kRecord;
      ok = false;
    } else {
      action = static_cast<Exit>(chosen);
      m_exitAction = action;
    }
  }
  // Save comes first and a draft is never sent. When printing or sending fails, the order is
  // already recorded and the window stays open; m_number is set, so the next OK records under that
  // same number.
  if (ok) ok = Save(action) && (action == Exit::kDraft || SendRecorded(action));
  // The first use ends even when the question was dismissed or the saving failed, so the question
  // is not put again.
  EndFirstUse();
  // EndFirstUse returns early after the first time, so the button is brought up to date here in
  // any case.
  SetExitAction(m_exitAction);
  if (!ok) return false;
  KeepShipBy();
  return true;
}

// Only a new order can lead to the draft question, and only when it has lines. Loaded and recorded
// orders close at once.
LDocumentWindow::LClosingStep LPurchaseOrderWindow::ClosingStep() {
  if (!m_newDocument || !m_editor) return LClosingStep::kClose;
  return m_editor->GetLineCount() == 0 ? LClosingStep::kDiscard : LClosingStep::kAsk;
}
// Deletes the draft that this window itself stored, for instance through Save and Preview. Without
// one there is nothing to do and it returns true; when the deletion fails, the number is kept and
// false is returned.
bool LPurchaseOrderWindow::DiscardOwnDraft() {
  if (m_ownDraft.IsEmpty()) return true;
  const LOperationOutcome deleted = DeletePurchaseOrder(m_profile, m_ownDraft.c_str());
  if (!deleted.IsSaved()) {
    LShowErrorMessage(this, deleted.message.c_str());
    return false;
  }
  m_ownDraft.Clear();
  return true;
}
bool LPurchaseOrderWindow::SaveDraft() { return Save(Exit::kDraft); }

void LPurchaseOrderWindow::SaveAndPreview() {
  if (!LIsControlEnabled(this, kSaveAndPreview)) return;
  // Saved where it is: a draft (or a new order) as a draft, a recorded order recorded again.
  const bool recorded = InFolder(m_profile.m_pOrders.get(), m_number.c_str());
  // What is recorded has to be found out before this call, because Save replaces m_number. A new
  // order has an empty number and so becomes a draft.
  if (!Save(recorded ? Exit::kRecord : Exit::kDraft)) return;
  LDocumentJob job;
  job.business = &m_profile;
  job.number = m_number.c_str();
  (void)ShowDocumentPrintPreview(LDocumentOutputKind::kPurchaseOrder, this, job, false, "Purchase Order", false, true);
}

// ---- Commands ----

void LPurchaseOrderWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdTaxChanged: ApplyTaxChoice(); return;
    case kCmdSupplierChanged:
      SupplierChanged(false);
      UpdateCommandStates();
      return;
    case kSupplierListButton: PickSupplier(); return;
    case kEditSupplierButton: EditSupplier(); return;
    case kSaveAndPreview: SaveAndPreview(); return;
    default: break;
  }
  LDocumentWindow::OnCommand(command, extraDetail);
}

// Takes the five commands from kCmdRecordBase + 1 to kCmdRecordBase + 5 and returns false for
// others. The choice only changes the button; recording waits for OK.
bool LPurchaseOrderWindow::TakeRecordChoice(int command) {
  if (command <= kCmdRecordBase || command > kCmdRecordBase + 5) return false;
  SetExitAction(static_cast<Exit>(command - kCmdRecordBase));
  return true;
}

void LPurchaseOrderWindow::OnTimer(int timerId) {
  if (timerId != kSupplierTimer) return;
  // The timer is stopped first, so each SetTimer leads to one refill of the supplier box.
  KillTimer(kSupplierTimer);
  FillSupplierBox();
}

void LPurchaseOrderWindow::UpdateCommandStates() {
  const std::string name = LTrimmedControlText(this, m_profile, kSupplier);
  LShortString key;
  const bool known = !name.empty() && FindSupplierKey(m_profile, name.c_str(), key);
  const int rows = m_editor ? m_editor->GetLineCount() : 0;
  LEnableControl(this, kEditSupplierButton, known && !m_useOldRates);
  // The preview stays available with old rates, since it then shows the stored order without
  // saving.
  LEnableControl(this, kSaveAndPreview, rows > 0);
  LEnableControl(this, kLCmdOK, rows > 0 && !m_useOldRates);
  // The lock comes after the states above, so it overrides them.
  if (m_useOldRates) {
    const int locked[] = {kTax, kSupplier, kSupplierListButton, kEditSupplierButton, kDate};
    for (int id : locked) LEnableControl(this, id, false);
  }
  if (m_editor) {
    m_editor->EnableWindow(!m_useOldRates);
    m_editor->UpdateCommandStates();
  }
}

// ---- Layout ----

void LPurchaseOrderWindow::LayOut(int width, int height) {
  // SetExitAction can ask for a layout too, so the view and the controls are checked before
  // anything is placed.
  if (!m_view || !LFindControl(m_view, kSupplier)) return;
  auto px = [this](double points) { return Px(points); };
  const int m = px(14), row = px(28), field = px(22), gap = px(6);
  // Three margins are taken off: left, middle and right. With a width of 800 and a margin of 14,
  // each column is 379 wide; the right one starts at 407 and ends at 786, one margin before the
  // edge.
  const int column = (width - 3 * m) / 2;
  // Each column gives its labels the width of the widest caption, so its fields line up on the
  // left. A new label belongs in the list of its column.
  const int lc = WidestCaption({kSupplierLabel, kAddressLabel, kTaxLabel}) + px(8);
  const int rc = WidestCaption({kDateLabel, kShipToLabel, kShipByLabel, kTrackingLabel}) + px(8);
  const int lx = m, lfx = lx + lc, lfw = column - lc;
  const int rx = 2 * m + column, rfx = rx + rc, rfw = column - rc;
  int y = m;
  PlaceNameRow(kSupplierLabel, kSupplier, kSupplierListButton, kEditSupplierButton, lx, lfx, y, lc, lfw);
  LSetControlRect(this, kDateLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kDate, {rfx, y, rfw, field});
  y += row + gap;
  // The addresses side by side, four rows high.
  const int addressHeight = 4 * px(17) + px(8);
  LSetControlRect(this, kAddressLabel, {lx, y + px(3), lc, field});
  LSetControlRect(this, kAddress, {lfx, y, lfw, addressHeight});
  LSetControlRect(this, kShipToLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kShipTo, {rfx, y, rfw, addressHeight});
  y += addressHeight + gap;
  // Tax on the left; Ship By and the tracking number on the right.
  LSetControlRect(this, kTaxLabel, {lx, y + px(3), lc, field});
  LSetControlRect(this, kTax, {lfx, y, std::min(lfw, px(160)), field});
  LSetControlRect(this, kShipByLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kShipBy, {rfx, y, rfw, field});
  y += row;
  LSetControlRect(this, kTrackingLabel, {rx, y + px(3), rc, field});
  LSetControlRect(this, kTracking, {rfx, y, rfw, field});
  // The lines start below the tracking row, the lowest of the fixed rows; the space from here down
  // to the buttons is shared by the lines, the notes and the totals.
  const int linesTop = y + row + gap;

  // The button row, the separator above it, the notes and totals above that.
  const int buttonsTop = height - m - px(24);
  PlaceRecordButtons(width, buttonsTop);
  // The button grows with its caption but does not get narrower than the minimum.
  const int previewWidth =
      std::max(px(140), LMeasureLabelText(this, LButtonText(this, kSaveAndPreview).c_str()) + px(24));
  LSetControlRect(this, kSaveAndPreview, {m, buttonsTop, previewWidth, px(24)});
  PlaceNotesAndLines(width, buttonsTop, linesTop);
}

// ---- Opening ----

bool OpenPurchaseOrderWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetSupplier) {
  // The window lives in this function only, so nothing may hold on to it after Run returns; the
  // result of Run goes to the caller.
  LPurchaseOrderWindow window(profile, number, presetSupplier);
  return window.Run(owner);
}

void ShowNewPurchaseOrderWindow(LWindow* owner, LProfile& profile) {
  (void)OpenPurchaseOrderWindow(owner, profile, "", "");
}
