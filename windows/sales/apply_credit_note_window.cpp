// The Apply Credit Note window: its controls, the credit note pull-down, the customer's invoices
// with the credit spread over them, the amounts typed for single invoices, and the OK that records
// the applications through the credit note operation.
#include "windows/sales/apply_credit_note_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/credit_notes.h"
#include "business/documents/document_amounts.h"
#include "business/documents/payment_links.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/credit_note_window.h"

namespace {

namespace A = LApplyCreditIds;

// Always item 0 of the credit note pull-down. OnCommand, UpdateCommandStates and OnOK recognise
// "nothing chosen" by comparing the selected text with this one, so the wording may change only
// here.
constexpr const char kPlaceholder[] = "[Select Credit Note]";

// The order matters twice: FillInvoiceList passes its cell texts in this order, and kColInvoice
// and kColApplied read cells back by position. The row with the null title ends the table.
const LVColDynamicGlobal kApplyCreditNoteColumns[] = {{"Invoice #", 10, 0, false}, {"Date", 10, 0, false, true}, {"Date Due", 10, 0, false, true},
                                       {"Total", 10, 1, false},     {"Due", 10, 1, false},  {"Applied", 10, 1, true},
                                       {nullptr, 0, 0, false}};
// The grey of an invoice paid in full (190 of 255 per channel).
const LRGBColor kApplyCreditNotePaidRow = {0xBE00, 0xBE00, 0xBE00};

// A day of zero or less counts as "no date" and gives an empty cell, for example for an invoice
// without a due date.
std::string ApplyCreditNoteDateText(LTime day) {
  if (day <= 0) return "";
  LShortString text;
  LFormatDate(day, text);
  return text.c_str();
}

// What the credit note applies to the invoice now.
int64_t AppliedTo(LProfile& profile, LCreditNoteRecord& note, const char* invoice) {
  // The record yields its invoice numbers and the matching amounts as two separate lists;
  // AmountInLists looks the invoice up in the first to find its amount in the second.
  LLongString numbers, amounts;
  note.GetInvoiceNumbers(numbers);
  CreditNoteInvoiceAmounts(&profile, note, amounts);
  return AmountInLists(numbers, amounts, invoice);
}

// What could still be applied to the entry by this credit note: what is open on it and what the
// credit note already applies there.
int64_t RoomOf(const LInvoicePaymentEntry& e) { return std::max<int64_t>(0, e.total - e.paid) + e.preselected; }

}  // namespace

// Null for either text becomes empty, which the rest of the window reads as "not given". The
// profile is kept by reference and must outlive the window.
LApplyCreditNoteWindow::LApplyCreditNoteWindow(LProfile& profile, const char* creditNote, const char* invoice)
    : m_profile(profile), m_number(creditNote ? creditNote : ""), m_invoice(invoice ? invoice : ""), m_list(&profile) {
  SetHelpTopic("applycreditnote");
}

bool LApplyCreditNoteWindow::Run(LWindow* owner) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Apply Credit Note", 520, 300,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         // Applying a credit moves no money: no payment heading, no deposit account.
                         LCreateLayoutStaticText(w, A::kGroup, "Credit Note");
                         LCreateLayoutStaticText(w, A::kDateLabel, "Date:");
                         LCreateLayoutDatePicker(w, A::kDate, 0);
                         LCreateLayoutStaticText(w, A::kCreditNoteLabel, "Credit Note:");
                         LCreateLayoutPullDown(w, A::kCreditNote);
                         LCreateLayoutButton(w, A::kListButton, "...");
                         LCreateLayoutButton(w, A::kEditButton, "Edit");
                         LCreateLayoutStaticText(w, A::kCustomerLabel, "Customer:");
                         LCreateLayoutTextInput(w, A::kCustomer, LEditFlags());
                         LCreateLayoutStaticText(w, A::kAmountLabel, "Amount:");
                         LCreateLayoutTextInput(w, A::kAmount, LEditFlagsOf({}, kLEditAlignRight));
                         LCreateLayoutStaticText(w, A::kInvoicesGroup, "Invoices");
                         LCreateLayoutStaticText(w, A::kRemainingLabel, "Unapplied Amount Remaining:");
                         LCreateLayoutStaticText(w, A::kRemaining, "");
                         LCreateLayoutListView(w, A::kInvoices, LListFlags{{true}});
                         LCreateLayoutCheckBox(w, A::kShowPaid, "Show paid Invoices");
                         // Rows are stacked in the order given here. The controls they name must
                         // already exist, which is why the layout comes after all the creation
                         // calls.
                         LLayOutFieldRows(w, {{-1, A::kGroup},
                                              {A::kDateLabel, A::kDate},
                                              {A::kCreditNoteLabel, A::kCreditNote, kLChoiceRowLines, 0, A::kListButton,
                                               A::kEditButton},
                                              {A::kCustomerLabel, A::kCustomer},
                                              {A::kAmountLabel, A::kAmount},
                                              {-1, A::kInvoicesGroup},
                                              {A::kRemainingLabel, A::kRemaining},
                                              {-1, A::kInvoices, 9.0f, 100},
                                              {-1, A::kShowPaid}});
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       true);
  CreateFromTemplate(t);
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

// The order counts: the columns and the state of the "Show paid" box must be set before a credit
// note is selected, because SelectCreditNote ends in FillInvoiceList, which adds rows and reads
// that box.
void LApplyCreditNoteWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Apply Credit Note");
  LDatePickerSetNow(this, A::kDate);
  LEnableControl(this, A::kDate, false);
  // Customer and amount only mirror the chosen credit note; SelectCreditNote writes them, and OnOK
  // never reads them back.
  LEnableControl(this, A::kCustomer, false);
  LEnableControl(this, A::kAmount, false);
  LListViewSetColumns(this, A::kInvoices, kApplyCreditNoteColumns, nullptr);
  LListViewSetBackgroundColor(nullptr, this, A::kInvoices, GetListBackgroundColor());
  // A double click arrives in OnCommand as kCmdEditApplied, which prompts for the amount of the
  // selected row.
  LListViewSetDoubleClickCommand(this, A::kInvoices, A::kCmdEditApplied);
  LDataRecord settings;
  (void)LReadMiscRecord(m_profile, kMiscCreditNote, settings);
  // Paid invoices are shown until the user has saved another choice; OnOK writes the box back to
  // the same record.
  LCheckBoxSetState(this, A::kShowPaid, settings.GetBool("ShowPaidInvoices", true));
  FillCreditNotes();
  LPullDownSetChangeCommand(this, A::kCreditNote, A::kCmdCreditNoteChanged);
  static const LToolTipRow kTips[] = {{A::kListButton, "Open the credit note list window"},
                                      {A::kEditButton, "Edit the credit note"}};
  LSetToolTips(this, kTips, 2, nullptr, 0);
  // A credit note given by the caller wins over the invoice. If both were given, the invoice still
  // matters: SelectCreditNote then spreads the credit over that invoice alone.
  if (!m_number.IsEmpty()) {
    SelectCreditNote(m_number.c_str(), true);
  } else if (!m_invoice.IsEmpty()) {
    // Opened for an invoice: the first credit note of its customer with credit left.
    LInvoiceRecord invoice;
    LShortString customer;
    const bool found = FindInvoiceByNumber(&m_profile, &invoice, m_invoice.c_str());
    if (found) invoice.GetString("Customer", "", customer);
    // A count of 1 means the pull-down holds only the placeholder, so no credit note has credit
    // left.
    if (!found || LPullDownGetCount(this, A::kCreditNote) <= 1) {
      LShowBubbleTip(this, A::kCreditNote,
                     "Choose a credit note to apply to the selected invoice. If there aren't any credit notes "
                     "available, you can create a new one.");
    } else {
      std::string key;
      // Starts at 1 to skip the placeholder. The item texts are record keys, so each can be loaded
      // directly to compare its customer with the invoice's.
      for (int i = 1; i < LPullDownGetCount(this, A::kCreditNote); ++i) {
        key = LPullDownItemText(this, A::kCreditNote, i);
        LCreditNoteRecord note;
        LShortString of;
        if (m_profile.m_creditNotes && note.Load(m_profile.m_creditNotes->Folder(), key.c_str())) note.GetString("Customer", "", of);
        if (of == customer) {
          SelectCreditNote(key.c_str(), true);
          break;
        }
      }
    }
  }
  UpdateCommandStates();
}

// Rebuilds the pull-down with the credit notes that still have unapplied credit, and leaves the
// placeholder selected. A caller that wants to keep a selection must set it again afterwards, as
// PickFromList does.
void LApplyCreditNoteWindow::FillCreditNotes() {
  LPullDownDeleteAll(this, A::kCreditNote);
  LPullDownAddItem(this, A::kCreditNote, kPlaceholder);
  LPullDownSelect(this, A::kCreditNote, 0);
  if (!m_profile.m_creditNotes) return;
  LDataTableScan scan(m_profile.m_creditNotes->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LCreditNoteRecord note;
    // CreditNoteUnapplied is given a credit note record, while the scan yields a plain data
    // record; the fields are copied over and the key is set separately.
    note.CopyFields(scan.Record());
    note.SetKeys(scan.Record().Key(), scan.Record().Key());
    if (CreditNoteUnapplied(m_profile, note) > 0) LPullDownAddItem(this, A::kCreditNote, scan.Record().Key());
  }
}

// Makes the credit note current and rebuilds the invoice entries from the stored records, dropping
// amounts typed but not saved. With spread, the unapplied credit is also proposed for the
// invoices; without it, the rows show just what is already recorded. A number that is empty or
// cannot be loaded leaves an empty list and no credit.
void LApplyCreditNoteWindow::SelectCreditNote(const char* number, bool spread) {
  m_list.RemoveAll();
  m_credit = 0;
  LCreditNoteRecord note;
  if (!number || !*number || !m_profile.m_creditNotes || !note.Load(m_profile.m_creditNotes->Folder(), number)) {
    m_number = number ? number : "";
    LSetControlText(this, A::kCustomer, "");
    LSetControlText(this, A::kAmount, "");
    FillInvoiceList();
    return;
  }
  LShortString customer;
  note.GetString("Customer", "", customer);
  // FillCreditNotes leaves out credit notes that are fully applied. One opened by number, to
  // change its applications, is added here so that it can be selected.
  if (LPullDownFindItem(this, A::kCreditNote, number) < 0) LPullDownAddItem(this, A::kCreditNote, number);
  LPullDownSelectText(this, A::kCreditNote, number);
  LSetControlText(this, A::kCustomer, customer.c_str());
  const int64_t left = CreditNoteUnapplied(m_profile, note);
  LShortString money;
  m_profile.FormatMoney(left, money, " ");
  LSetControlText(this, A::kAmount, money.c_str());
  m_list.LoadForCustomer(customer.c_str());
  // Each row starts at what this credit note already applies there; the credit for the rows is
  // what is left of it and those applications.
  m_credit = left;
  // Example: a credit note of 100 with 30 already on one invoice has left = 70. That row starts
  // with preselected and applied at 30, and m_credit becomes 70 + 30 = 100, the most the rows may
  // hold together.
  for (LInvoicePaymentEntry* e = m_list.First(); e; e = e->next) {
    e->preselected = AppliedTo(m_profile, note, e->number.c_str());
    e->applied = e->preselected;
    m_credit += e->preselected;
  }
  // Hands out the credit in list order until it is used up. With 70 left, a first invoice of total
  // 50 and paid 20 gets its open 30, and a second with 60 open gets the remaining 40.
  int64_t rest = left;
  for (LInvoicePaymentEntry* e = m_list.First(); e && spread && rest > 0; e = e->next) {
    // Opened for one invoice, the window proposes credit for that one only; the others keep what
    // is already recorded.
    if (!m_invoice.IsEmpty() && strcmp(e->number.c_str(), m_invoice.c_str()) != 0) continue;
    // The limit is normally the open balance. For the invoice the window was opened for, a
    // refunded amount of 1 or more is the limit instead: with 40 left, an invoice paid in full
    // with 25 refunded is proposed 25.
    const int64_t room = m_invoice.IsEmpty() || e->refunded < 1 ? std::max<int64_t>(0, e->total - e->paid) : e->refunded;
    const int64_t part = std::min(rest, room);
    e->applied += part;
    rest -= part;
  }
  m_number = number;
  FillInvoiceList();
}

// Rebuilds the rows from m_list, which holds the real amounts; the control only displays them.
// Hidden paid invoices stay in m_list and still count in Remaining and OnOK, so a row's index is
// not its position in m_list.
void LApplyCreditNoteWindow::FillInvoiceList() {
  LListViewDeleteAllRows(this, A::kInvoices);
  const bool showPaid = LCheckBoxGetState(this, A::kShowPaid);
  LShortString total, open, applied;
  for (const LInvoicePaymentEntry* e = m_list.First(); e; e = e->next) {
    // An invoice paid in full by others than this credit note shows only with the check box on.
    const bool paid = e->total - e->paid <= 0 && e->preselected == 0;
    if (paid && !showPaid) continue;
    m_profile.FormatMoney(e->total, total, " ");
    // The string is reused from row to row, so it is cleared first; an invoice with nothing open
    // then shows a blank cell and not the amount of the row before.
    open.Clear();
    if (e->total > e->paid) m_profile.FormatMoney(e->total - e->paid, open, " ");
    m_profile.FormatMoney(e->applied, applied, " ");
    const int row = LListViewAddRow(this, A::kInvoices, e->number.c_str(), ApplyCreditNoteDateText(e->date).c_str(),
                                    ApplyCreditNoteDateText(e->dueDate).c_str(), total.c_str(), open.c_str(), applied.c_str(), nullptr);
    if (paid) LListViewSetRowBackground(this, A::kInvoices, row, kApplyCreditNotePaidRow);
  }
  LShortString remaining;
  // Without invoices the text stays blank instead of showing a zero.
  if (m_list.First()) m_profile.FormatMoney(std::max<int64_t>(0, Remaining()), remaining, " ");
  LSetControlText(this, A::kRemaining, remaining.c_str());
}

// m_credit includes what was applied before the window opened, so the whole applied amount of each
// row is subtracted, not just the change: 100 less rows of 60 and 40 leaves 0.
int64_t LApplyCreditNoteWindow::Remaining() const {
  int64_t rest = m_credit;
  for (const LInvoicePaymentEntry* e = m_list.First(); e; e = e->next)
    if (e->applied > 0) rest -= e->applied;
  return rest;
}

// Translates a row into its invoice number, the key for finding the entry in m_list; a row out of
// range gives "".
std::string LApplyCreditNoteWindow::RowInvoice(int row) {
  std::string number;
  if (row < 0 || row >= LListViewGetRowCount(this, A::kInvoices)) return "";
  number = LListViewItemText(this, A::kInvoices, row, A::kColInvoice);
  return number;
}

// Checks an amount typed for one row and, if accepted, stores it and rebalances the others. Each
// refusal returns false before m_list is changed, so the earlier amounts stand.
bool LApplyCreditNoteWindow::OnAppliedEdited(int row, const char* text) {
  const std::string number = RowInvoice(row);
  LInvoicePaymentEntry* e = number.empty() ? nullptr : m_list.Find(number.c_str());
  if (!e) return false;
  const int64_t amount = m_profile.ParseMoney(text);
  // On an invoice with nothing open, the amount may be kept or lowered but not raised. If this
  // credit note already covers 30 of it, 20 is accepted and 31 refused.
  if (amount > e->preselected && e->total - e->paid <= 0) {
    FillInvoiceList();
    LShowErrorBox(this, "You cannot apply an amount to a paid invoice.", "Payment Application Error");
    return false;
  }
  if (amount < 0) {
    LShowErrorBox(this, "You cannot apply a negative payment to an invoice.", "Invalid Amount");
    return false;
  }
  if (amount > e->total) {
    LShowErrorBox(this, "You cannot apply an amount to an invoice which is greater than its original amount.",
                  "Payment Amount Too Large");
    return false;
  }
  // Two limits apply: the credit for all rows, and what this invoice can take. With total 100 and
  // paid 80, of which 30 from this credit note, the room is 20 + 30 = 50, so 60 is refused
  // although it is below the total. Amounts on other rows are not counted here, since they give
  // way below.
  if (amount > m_credit || amount > RoomOf(*e)) {
    LShowErrorBox(this, "You cannot apply an amount to an invoice which is greater than the total payment received.",
                  "Payment Amount Too Large");
    return false;
  }
  // The invoice edited last keeps its amount; the others give way, those edited longest ago first.
  m_list.SetAppliedAmount(number.c_str(), amount);
  // Must follow SetAppliedAmount, which makes this invoice the last one edited. With a credit of
  // 100 spread as 60 and 40, raising the second to 70 brings the first down to 30.
  m_list.ClampInEditOrder(m_credit, false);
  FillInvoiceList();
  return true;
}

void LApplyCreditNoteWindow::PickFromList() {
  LCreditNoteListMode mode;
  mode.select = true;
  mode.initialType = 0;
  mode.typeFixed = true;
  mode.onlyWithCredit = true;
  const std::string chosen = SelectCreditNoteFromList(this, m_profile, mode);
  const std::string shown = m_number.c_str();
  // Runs even when nothing was chosen, so that the pull-down matches the records after the list
  // window was open. It resets the selection, which the branches below restore.
  FillCreditNotes();
  if (!chosen.empty()) {
    SelectCreditNote(chosen.c_str(), true);
  } else if (LPullDownFindItem(this, A::kCreditNote, shown.c_str()) < 0) {
    SelectCreditNote("", false);
  } else {
    // Only the text is selected again; SelectCreditNote is not called, so amounts already typed
    // for the invoices survive.
    LPullDownSelectText(this, A::kCreditNote, shown.c_str());
  }
}

void LApplyCreditNoteWindow::EditCreditNote() {
  if (m_number.IsEmpty()) return;
  LCreditNoteWindowOpening opening;
  opening.number = m_number;
  opening.suppressApplyQuestion = true;
  (void)ShowCreditNoteWindow(this, m_profile, opening);
  // Reads the credit note again, as its amount or customer may have been edited. No spread here:
  // the rows return to the recorded applications and no new ones are proposed.
  SelectCreditNote(m_number.c_str(), false);
}

void LApplyCreditNoteWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case A::kListButton: PickFromList(); break;
    case A::kEditButton: EditCreditNote(); break;
    case A::kShowPaid: FillInvoiceList(); break;
    case A::kCmdCreditNoteChanged: {
      std::string chosen = LPullDownSelectedText(this, A::kCreditNote);
      // The placeholder is turned into an empty number, which makes SelectCreditNote clear the
      // customer, amount and invoices.
      SelectCreditNote(chosen == kPlaceholder ? "" : chosen.c_str(), true);
      break;
    }
    case A::kCmdEditApplied: {
      const int row = LListViewGetSelectedRow(this, A::kInvoices);
      if (row < 0) break;
      // The prompt starts with the amount now shown. If it is not confirmed, the row stays as it
      // is.
      std::string typed = LListViewItemText(this, A::kInvoices, row, A::kColApplied);
      if (LPromptForText(&typed, "Applied", m_view, "Amount applied to this invoice:", "applycredit", nullptr, "OK"))
        (void)OnAppliedEdited(row, typed.c_str());
      break;
    }
    default: LDialogBase::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LApplyCreditNoteWindow::UpdateCommandStates() {
  std::string chosen = LPullDownSelectedText(this, A::kCreditNote);
  // An empty std::string may be read at index 0 and gives the terminating null, so the test also
  // covers a pull-down with nothing selected.
  LEnableControl(this, A::kEditButton, chosen[0] && strcmp(chosen.c_str(), kPlaceholder) != 0);
}

// Works in a fixed order: check the selection and the spread, save the check box, take off the
// cleared applications, then record the amounts. Any false return means the applications were not
// completed.
bool LApplyCreditNoteWindow::OnOK() {
  std::string chosen = LPullDownSelectedText(this, A::kCreditNote);
  if (!chosen[0] || strcmp(chosen.c_str(), kPlaceholder) == 0 || m_number.IsEmpty()) {
    LShowBubbleTip(this, A::kCreditNote, "You must select a credit note to apply.", 2, nullptr);
    return false;
  }
  // When the credit covers everything open, everything open must be applied.
  int64_t open = 0, applied = 0;
  for (const LInvoicePaymentEntry* e = m_list.First(); e; e = e->next) {
    open += RoomOf(*e);
    applied += e->applied;
  }
  // Both sides include what this credit note already applies, so they can be compared. With a
  // credit of 100 and 80 open, all 80 must be applied; with a credit of 50 and 80 open, any spread
  // passes. Without invoices both sums are 0 and the check passes.
  if (m_credit >= open && applied < open) {
    LShowBubbleTip(this, A::kInvoices, "Unapplied amount should be applied to un-paid or partially paid invoices.", 2,
                   nullptr);
    return false;
  }
  (void)LChangeMiscRecord(m_profile, kMiscCreditNote, [&](LDataRecord& r) {
    r.SetString("ShowPaidInvoices", LCheckBoxGetState(this, A::kShowPaid) ? "1" : "0");
  });
  // What was taken off first, so that its credit serves the other invoices; then the amounts.
  std::vector<LCreditApplication> applications;
  for (const LInvoicePaymentEntry* e = m_list.First(); e; e = e->next) {
    // Unchanged rows are left out, so only invoices whose amount differs from the recorded one are
    // touched.
    if (e->applied == e->preselected) continue;
    if (e->applied <= 0) {
      // An amount brought down to zero is a removal and goes through its own operation, not into
      // the list for ApplyCreditNote. Only a failed outcome stops the loop.
      const LOperationOutcome off = TakeCreditNoteOff(m_profile, m_number.c_str(), e->number.c_str());
      if (off.kind == LOutcomeKind::kFailed) {
        LShowErrorMessage(this, off.message.c_str());
        return false;
      }
      continue;
    }
    LShortString amount;
    // The new total for the invoice is passed, not the difference: a row raised from 30 to 50 is
    // sent as 50. The separator argument used for display is left out here.
    m_profile.FormatMoney(e->applied, amount);
    applications.push_back({e->number, amount});
  }
  // Also runs with an empty list, for example when the only changes were removals.
  const LOperationOutcome outcome = ApplyCreditNote(m_profile, m_number.c_str(), applications);
  // A refusal and a failure to save get different message boxes; both return false, and the rows
  // keep their amounts.
  if (outcome.IsRefused()) {
    LShowErrorBox(this, outcome.message.c_str(), "Invalid Amount");
    return false;
  }
  if (!outcome.IsSaved()) {
    LShowErrorMessage(this, outcome.message.c_str());
    return false;
  }
  // The window keeps only the number, so the record is loaded again to find its deposit account,
  // which is then remembered in the options as the last receipt account.
  LCreditNoteRecord note;
  LShortString deposit;
  if (m_profile.m_creditNotes && note.Load(m_profile.m_creditNotes->Folder(), m_number.c_str()))
    LRecordDepositAccount(m_profile, note, deposit);
  (void)LChangeMiscRecord(m_profile, kMiscOptions,
                          [&](LDataRecord& r) { r.SetString("LastAccountReceipt", deposit.c_str()); });
  return true;
}

// Returns when the modal window has closed, with Run's result. Either number may be null, and
// without an owner the window is centred.
bool OpenApplyCreditNoteWindow(LWindow* owner, LProfile& profile, const char* creditNote, const char* invoice) {
  LApplyCreditNoteWindow window(profile, creditNote, invoice);
  return window.Run(owner);
}
