// The reconciliation window: its controls and layout, the two lists kept in step with the
// reconciliation model, the statement loaded and matched, the transactions added from it, and
// Reconcile, Postpone and Rollback through the model.
#include "ledger/windows/reconcile_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "imports/bank_csv.h"
#include "ledger/bank_import.h"
#include "ledger/reconciliation_reports.h"
#include "ledger/windows/bank_import_window.h"
#include "ledger/windows/general_ledger_window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

namespace {

namespace R = LReconcileIds;

// The order of the columns is the order in which SyncLists passes the cells to LListViewAddRow,
// with the bank's memo last and empty at first. Moving a column means changing that call and
// R::kLedgerBankMemo as well. The row with the null title ends the table.
const LVColDynamicGlobal kLedgerColumns[] = {{"Date", 12, 0, false},     {"Transaction", 12, 2, false},
                                             {"Journal Memo", 28, 0, true}, {"Deposits", 10, 1, false},
                                             {"Payments", 10, 1, false}, {"Bank's Memo", 28, 0, true},
                                             {nullptr, 0, 0, false}};
// Five columns, again in the order of the cells added in SyncLists. The last one shows the
// ledgerRef of the model's row, the reference of the ledger entry the line is linked with.
const LVColDynamicGlobal kStatementColumns[] = {{"Date", 12, 0, false},     {"Journal Memo", 54, 0, true},
                                                {"Deposits", 10, 1, false}, {"Payments", 10, 1, false},
                                                {"Ledger's Ref", 12, 2, false}, {nullptr, 0, 0, false}};
// The link cell of each list is a pull-down; its choices come from LinkChoices by way of the
// list's handler. The row with -1 ends the table.
const LVExtCol kLedgerCells[] = {{R::kLedgerBankMemo, kLCellPullDown}, {-1, 0}};
const LVExtCol kStatementCells[] = {{R::kStatementLedgerRef, kLCellPullDown}, {-1, 0}};

// Where the lists keep their column widths.
constexpr const char kLedgerSettings[] = "ReconcileLedgerList";
constexpr const char kStatementSettings[] = "ReconcileStatementList";
constexpr const char kNoAccountText[] = "Please select an account for the reconciliation first.";
constexpr const char kRecordedBeforeText[] =
    "This statement line was recorded before, here or elsewhere. Nothing was recorded.";

// The channels are wider than a byte: 0xBE00 is 190 * 256 = 48640, so a plain 190 here would give
// a far darker colour. Black leaves the switch and takes the return below, and without a default
// the compiler can warn when a new colour has no case.
LRGBColor ColourOf(LReconcileColour colour) {
  switch (colour) {
    case LReconcileColour::kGreen: return {0, 0xBE00, 0};
    case LReconcileColour::kGrey: return {0xBE00, 0xBE00, 0xBE00};
    case LReconcileColour::kBlue: return {0, 0, 0x9600};
    case LReconcileColour::kRed: return {0x9600, 0, 0};
    case LReconcileColour::kBlack: break;
  }
  return {0, 0, 0};
}

// What identifies a statement row's line to the table of recorded lines.
LStatementLineIdentity IdentityOf(const LReconcileModel& model, const LReconcileStatementRow& line) {
  LStatementLineIdentity identity;
  identity.key = line.lineKey.c_str();
  // The account is taken from the model, not from the line, so an identity is right only while the
  // model still has the account that the line was loaded for.
  identity.account = model.Account();
  identity.date = line.date.c_str();
  identity.id = line.id.c_str();
  identity.description = line.description.c_str();
  identity.amount = line.amount;
  return identity;
}

// The format must hold exactly one %lu, to match the cast. A count of 12 turns "Number of
// Transactions: %lu" into "Number of Transactions: 12"; a text longer than the buffer would be
// cut, not overrun it.
std::string CountText(const char* format, size_t count) {
  char text[120];
  snprintf(text, sizeof text, format, static_cast<unsigned long>(count));
  return text;
}

}  // namespace

// ---- The cell handlers ---------------------------------------------------------------------

void LReconcileListHandler::FillList(int, int, int) {
  // The cell's position is ignored, as all rows of a list offer the same choices. m_ledger tells
  // which of the two lists this handler serves.
  for (const std::string& key : m_window.LinkChoices(m_ledger)) LListViewDropDownAddItem(this, key.c_str());
}

// The row is the list's row. LinkRow translates it into the model's row before it links anything.
void LReconcileListHandler::OnItemChosen(int, int row, int, int, const char* title) {
  m_window.LinkRow(m_ledger, row, title);
}

// ---- The window ----------------------------------------------------------------------------

LReconcileWindow::LReconcileWindow(LProfile& profile, const char* accountDescription)
    : m_profile(profile), m_opening(accountDescription ? accountDescription : ""), m_model(profile),
      m_ledgerHandler(*this, true), m_statementHandler(*this, false) {}

// Modal: the call returns when the window is closed. Without an owner a null view is passed as the
// parent.
bool LReconcileWindow::Run(LWindow* owner) {
  return DoModal(owner ? owner->m_view : nullptr, "ReconcileWindow", 128, 40, 120, 30);
}

// Makes the controls, then fills them from the profile, and connects most of the change commands
// last. The controls get empty or provisional rectangles here, since LayOut gives them their
// places once the window has a usable size.
void LReconcileWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Reconcile Account");
  const LPixelRect none;
  // The introduction's two sentences on two lines: a static text does not wrap.
  LCreateStaticText(this, R::kIntro, "Bank Accounts can be reconciled with Journal entries.", none);
  LCreateStaticText(this, R::kIntroMore,
                    "Journal entries not yet reconciled will be displayed allowing you to tick off those that can be "
                    "reconciled.",
                    none);
  LCreateGroupBox(this, R::kLedgerGroup, "Local Ledger Transactions", none);
  LCreateStaticText(this, R::kAccountLabel, "Account:", none);
  (void)LCreatePullDown(this, R::kAccount, none);
  LCreateStaticText(this, R::kNewBalanceLabel, "New Statement Balance:", none);
  LEditFlags right;
  right.alignment = 2;
  (void)LCreateTextInputWithFlags(this, R::kNewBalance, right, none);
  LCreateStaticText(this, R::kStatementDateLabel, "Bank Statement Date:", none);
  (void)LCreateDatePicker(this, R::kStatementDate, 0, 0, 10, 0);
  LEditFlags readOnly;
  readOnly.flags[kLEditReadOnly] = true;
  LCreateStaticText(this, R::kLastDateLabel, "Last Reconciled Date:", none);
  (void)LCreateTextInputWithFlags(this, R::kLastDate, readOnly, none);
  LEditFlags readOnlyRight = readOnly;
  readOnlyRight.alignment = 2;
  LCreateStaticText(this, R::kCalculatedLabel, "Calculated Statement Balance:", none);
  (void)LCreateTextInputWithFlags(this, R::kCalculated, readOnlyRight, none);
  LCreateStaticText(this, R::kOutOfBalanceLabel, "Out of Balance:", none);
  (void)LCreateTextInputWithFlags(this, R::kOutOfBalance, readOnlyRight, none);
  LCreateListView(this, R::kLedger, LListFlags{{true}}, {0, 0, 300, 100});
  // The list is given the address of a handler that is a member of this window, so it must be
  // detached before the window goes; OnDestroy does that.
  LListViewSetColumnsEx(this, R::kLedger, kLedgerColumns, kLedgerSettings, &m_ledgerHandler, kLedgerCells);
  LListViewAddCheckboxColumn(this, R::kLedger);
  LListViewSetBackgroundColor(nullptr, this, R::kLedger, GetListBackgroundColor());
  LListViewSetEmptyText(this, R::kLedger, "All account entries have been reconciled");
  LListViewSetCheckChangeCommand(this, R::kLedger, R::kCmdLedgerTicked);
  LListViewSetDoubleClickCommand(this, R::kLedger, R::kCmdOpenEntry);
  // The right click arrives in OnCommand as a command, and the menu is built there, so that its
  // items match the rows of that moment.
  if (LCocoaListViewManager* manager = LFindListManager(this, R::kLedger))
    manager->SetRightClickCommand(R::kCmdLedgerMenu);
  LCreateButton(this, R::kAddPayment, "Add a new payment transaction", none);
  LCreateButton(this, R::kAddReceipt, "Add a new receipt transaction", none);

  LCreateGroupBox(this, R::kStatementGroup, "Bank Statement's Transactions", none);
  LCreateStaticText(this, R::kStatementCount, "Number of Transactions: None", none);
  LCreateStaticText(this, R::kMatchedCount, "Number of Matched Transactions: None", none);
  LCreateListView(this, R::kStatement, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, R::kStatement, kStatementColumns, kStatementSettings, &m_statementHandler,
                        kStatementCells);
  LListViewAddCheckboxColumn(this, R::kStatement);
  LListViewSetBackgroundColor(nullptr, this, R::kStatement, GetListBackgroundColor());
  LListViewSetCheckChangeCommand(this, R::kStatement, R::kCmdStatementTicked);
  LListViewSetSelectionCommand(this, R::kStatement, R::kCmdStatementSelected);
  if (LCocoaListViewManager* manager = LFindListManager(this, R::kStatement))
    manager->SetRightClickCommand(R::kCmdStatementMenu);
  LCreateButton(this, R::kLoadStatement, "Load a bank statement", none);
  LCreateButton(this, R::kAddFromStatement, "Add Transaction", none);

  LCreateButton(this, R::kRollback, "Rollback to Previous", none);
  // Reconcile carries the standard OK command, which is why its work is done in OnOK.
  LCreateButton(this, kLCmdOK, "Reconcile", {}, 0, 0, 10, 21, true);
  LSetDefaultButton(this, kLCmdOK);
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateHelpButton(this, 0, 0);
  static const LToolTipRow kTips[] = {
      {R::kNewBalance, "The closing balance printed on the bank's statement."},
      {R::kLoadStatement, "Load the bank's statement (OFX or CSV) and match its lines with the ledger entries."},
      {R::kAddFromStatement, "Record the selected statement line as a new transaction."}};
  // The 3 is the number of rows in kTips and has to change with the table.
  LSetToolTips(this, kTips, 3, nullptr, 0);

  std::vector<std::string> accounts;
  LListCashAccounts(m_profile, accounts);
  for (const std::string& a : accounts) (void)LPullDownAddItem(this, R::kAccount, a.c_str());
  LDatePickerSetNow(this, R::kStatementDate);
  LShortString zero;
  m_profile.FormatMoney(0, zero);
  LSetControlText(this, R::kNewBalance, zero.c_str());
  // Without a cash account the model stays unloaded, and UpdateCommandStates then disables the
  // commands that need an account.
  if (!accounts.empty()) {
    int chosen = 0;
    // An account asked for by the caller but not found gives a negative index, which std::max
    // turns into 0, the first account. An account found at index 2 stays 2.
    if (!m_opening.IsEmpty()) chosen = std::max(0, LPullDownFindItem(this, R::kAccount, m_opening.c_str()));
    LPullDownSelect(this, R::kAccount, chosen);
    Refresh(true, true);
  }
  // Connected after the filling, so that setting the first account, date and balance does not come
  // back as commands and load the account a second time.
  LPullDownSetChangeCommand(this, R::kAccount, R::kCmdAccountChosen);
  LDatePickerSetChangeCommand(this, R::kStatementDate, R::kCmdDateChanged);
  LSetTextChangeCommand(this, R::kNewBalance, R::kCmdBalanceTyped);
  LSetFocusLostCommand(this, R::kNewBalance, R::kCmdBalanceLeft);
  LFocusControl(this, R::kNewBalance);
  UpdateCommandStates();
}

void LReconcileWindow::OnDestroy() {
  // The column widths are saved under the names they were read with in OnCreate. This comes before
  // the base class's own OnDestroy, while the lists can still be asked.
  LListViewSaveAndDetach(this, R::kLedger, kLedgerSettings);
  LListViewSaveAndDetach(this, R::kStatement, kStatementSettings);
  LResizableDialog::OnDestroy();
}

std::string LReconcileWindow::StatementDate() {
  LShortString date;
  LFormatDate(LDatePickerGetTime(this, R::kStatementDate), date);
  // Returned as a std::string because the LShortString ends with this method.
  return date.c_str();
}

// Loads the chosen account into the model and shows it. force asks for a new load even when the
// account is the same, as after a change of date, and clearStatement also empties the statement
// side. An empty choice does nothing.
void LReconcileWindow::Refresh(bool force, bool clearStatement) {
  char account[260] = {};
  LPullDownGetSelectedText(this, R::kAccount, account);
  if (!account[0]) return;
  const std::string date = StatementDate();
  // Worked out before Load, which changes the account the model describes; afterwards the
  // comparison would no longer tell a new account from the same one.
  const bool was = m_model.IsLoaded() && strcmp(m_model.AccountDescription(), account) == 0;
  if (!m_model.Load(account, date.c_str(), force, clearStatement)) {
    LShowErrorMessage(this, "The account's ledger entries or its reconciliation file cannot be read.");
    return;
  }
  if (clearStatement) ClearStatementList();
  // Choosing the account that is already shown comes here with force false and was true: the
  // statement side has been cleared, while the ledger rows and the figures stay as they are.
  if (!force && was) return;
  FillLedgerList();
  ShowFigures();
}

// The list is filled from the model's statement rows, so it comes out empty when the model holds
// none. Call it after the model has changed, not before.
void LReconcileWindow::ClearStatementList() {
  FillStatementList();
  LSetControlText(this, R::kStatementCount, "Number of Transactions: None");
  LSetControlText(this, R::kMatchedCount, "Number of Matched Transactions: None");
}

// Follows an operation that may have replaced the model's rows, such as Rollback or Finish: both
// lists are built anew and the figures are read again.
void LReconcileWindow::ShowReloaded() {
  FillLedgerList();
  ClearStatementList();
  ShowFigures();
}

// Puts the model's balance into the field before UpdateTotals reads that field back. The other way
// round, the old typed text would overwrite the balance the model has just got.
void LReconcileWindow::ShowFigures() {
  LSetControlText(this, R::kLastDate, m_model.LastReconciledDate());
  LShortString balance;
  m_profile.FormatMoney(m_model.NewStatementBalance(), balance);
  // Setting the text can raise kCmdBalanceTyped; the flag makes OnCommand ignore it, because the
  // user typed nothing.
  m_updating = true;
  LSetControlText(this, R::kNewBalance, balance.c_str());
  m_updating = false;
  const std::string tip = std::string("Rollback to the previous reconciliation to undo the last reconciliation ") +
                          m_model.LastReconciledDate();
  LSetControlToolTipWithShortcut(this, R::kRollback, tip.c_str(), nullptr, 0);
  UpdateTotals();
}

void LReconcileWindow::FillLedgerList() {
  m_updating = true;
  LListViewBeginUpdates(this, R::kLedger);
  LListViewDeleteAllRows(this, R::kLedger);
  // The list and m_ledgerShown are emptied together, since SyncLists starts adding at the size of
  // m_ledgerShown. With 8 remembered rows and an emptied list, it would add nothing for the first
  // 8.
  m_ledgerShown.clear();
  LListViewEndUpdates(this, R::kLedger);
  // The flag is a plain bool, not a counter: SyncLists sets it again and leaves it false at its
  // end.
  m_updating = false;
  SyncLists();
}

// The SyncLists at the end also goes through the ledger list, which may still show the rows of an
// earlier load. ModelRow passes over those whose index the model no longer has, and a following
// FillLedgerList builds that list anew.
void LReconcileWindow::FillStatementList() {
  m_updating = true;
  LListViewBeginUpdates(this, R::kStatement);
  LListViewDeleteAllRows(this, R::kStatement);
  m_statementShown.clear();
  LListViewEndUpdates(this, R::kStatement);
  m_updating = false;
  SyncLists();
}

// Brings both lists in line with the model in two steps: rows that are new in the model are added,
// then ticks, colours and links are changed where they differ. Callers change the model first and
// call this afterwards. It does not remove rows, so a model with replaced rows needs
// FillLedgerList or FillStatementList.
void LReconcileWindow::SyncLists() {
  m_updating = true;
  LShortString deposit, payment;
  // Rows the model gained since the list was filled join at its end.
  const auto& ledger = m_model.LedgerRows();
  LListViewBeginUpdates(this, R::kLedger);
  // With 5 rows shown and 7 in the model, rows 5 and 6 are added. After a refill the shown count
  // is 0 and all rows are added.
  for (size_t i = m_ledgerShown.size(); i < ledger.size(); ++i) {
    const LReconcileLedgerRow& r = ledger[i];
    LStatementAmountCells(m_profile, r.amount, deposit, payment);
    const int row = LListViewAddRow(this, R::kLedger, r.date.c_str(), r.reference.c_str(), r.description.c_str(),
                                    deposit.c_str(), payment.c_str(), "", nullptr);
    // Each list row carries the index of its model row, so ModelRow and ListRow work whatever the
    // order of rows in the list.
    LListViewSetRowData(this, R::kLedger, row, i);
    // One Shown per model row, at the same index. A fresh one holds the defaults, so the pass
    // below sets just what differs from them.
    m_ledgerShown.push_back(Shown());
  }
  const auto& statement = m_model.StatementRows();
  LListViewBeginUpdates(this, R::kStatement);
  for (size_t i = m_statementShown.size(); i < statement.size(); ++i) {
    const LReconcileStatementRow& r = statement[i];
    LStatementAmountCells(m_profile, r.amount, deposit, payment);
    const int row = LListViewAddRow(this, R::kStatement, r.date.c_str(), r.description.c_str(), deposit.c_str(),
                                    payment.c_str(), "", nullptr);
    LListViewSetRowData(this, R::kStatement, row, i);
    m_statementShown.push_back(Shown());
  }
  // Ticks, colours and links where they differ from what the list shows.
  const int ledgerRows = LListViewGetRowCount(this, R::kLedger);
  for (int row = 0; row < ledgerRows; ++row) {
    const int i = ModelRow(true, row);
    if (i < 0) continue;
    const LReconcileLedgerRow& r = ledger[i];
    Shown& shown = m_ledgerShown[i];
    // The tick is compared with the control itself, because the user changes it there directly.
    // Colour and link are compared with what was last written, which spares redrawing unchanged
    // rows.
    if (LListViewIsRowChecked(this, R::kLedger, row) != r.ticked) LListViewSetRowChecked(this, R::kLedger, row, r.ticked);
    if (shown.colour != r.colour)
      LListViewSetRowTextColor(this, R::kLedger, row, ColourOf(r.colour));
    if (shown.link != r.bankMemo.c_str())
      LListViewSetItemText(this, R::kLedger, row, R::kLedgerBankMemo, r.bankMemo.c_str());
    shown = {r.ticked, r.colour, r.bankMemo.c_str()};
  }
  // Both lists were put into update mode above, and each is released once here and below. A return
  // added between them would leave a list in update mode and m_updating set.
  LListViewEndUpdates(this, R::kLedger);
  const int statementRows = LListViewGetRowCount(this, R::kStatement);
  for (int row = 0; row < statementRows; ++row) {
    const int i = ModelRow(false, row);
    if (i < 0) continue;
    const LReconcileStatementRow& r = statement[i];
    Shown& shown = m_statementShown[i];
    if (LListViewIsRowChecked(this, R::kStatement, row) != r.ticked)
      LListViewSetRowChecked(this, R::kStatement, row, r.ticked);
    if (shown.colour != r.colour) LListViewSetRowTextColor(this, R::kStatement, row, ColourOf(r.colour));
    if (shown.link != r.ledgerRef.c_str())
      LListViewSetItemText(this, R::kStatement, row, R::kStatementLedgerRef, r.ledgerRef.c_str());
    shown = {r.ticked, r.colour, r.ledgerRef.c_str()};
  }
  LListViewEndUpdates(this, R::kStatement);
  // Released last: ticks set by this method can raise the tick commands, and ReadTicks must not
  // take them for the user's.
  m_updating = false;
}

// Gives the model row behind a list row, or -1 when there is none. Callers test for -1 before they
// index the model.
int LReconcileWindow::ModelRow(bool ledger, int listRow) {
  const int id = ledger ? R::kLedger : R::kStatement;
  if (listRow < 0 || listRow >= LListViewGetRowCount(this, id)) return -1;
  const uint64_t index = LListViewGetRowData(this, id, listRow);
  const size_t count = ledger ? m_model.LedgerRows().size() : m_model.StatementRows().size();
  // The stored index can be older than the model's rows. If the list was filled from 10 rows and
  // the model now has 7, the indices 7, 8 and 9 give -1 instead of reading past the end.
  return index < count ? static_cast<int>(index) : -1;
}

// The reverse of ModelRow, found by a search through the row data; -1 when the model row is not in
// the list.
int LReconcileWindow::ListRow(bool ledger, size_t modelRow) {
  const int id = ledger ? R::kLedger : R::kStatement;
  const int count = LListViewGetRowCount(this, id);
  for (int row = 0; row < count; ++row)
    if (LListViewGetRowData(this, id, row) == modelRow) return row;
  return -1;
}

// Each list offers the keys of the other one: a ledger entry is linked by a statement line's
// description, a statement line by an entry's reference. Rows without a key are left out, and a
// key shared by several rows appears once for each.
std::vector<std::string> LReconcileWindow::LinkChoices(bool ledger) {
  std::vector<std::string> keys;
  if (ledger) {
    for (const LReconcileStatementRow& r : m_model.StatementRows())
      if (!r.description.IsEmpty()) keys.emplace_back(r.description.c_str());
  } else {
    for (const LReconcileLedgerRow& r : m_model.LedgerRows())
      if (!r.reference.IsEmpty()) keys.emplace_back(r.reference.c_str());
  }
  return keys;
}

void LReconcileWindow::LinkRow(bool ledger, int listRow, const char* key) {
  const int i = ModelRow(ledger, listRow);
  if (i < 0) return;
  // Whether the link was accepted is not asked, as the lists are brought back to the model's state
  // in either case.
  if (ledger)
    (void)m_model.LinkLedgerRow(static_cast<size_t>(i), key);
  else
    (void)m_model.LinkStatementRow(static_cast<size_t>(i), key);
  // A refused link leaves a blank in the own row's cell; the list shows what the model holds.
  SyncLists();
  UpdateTotals();
}

// The model row of the other list linked with a model row (-1: none).
int LReconcileWindow::PartnerOf(bool ledger, size_t modelRow) {
  const auto& entries = m_model.LedgerRows();
  const auto& lines = m_model.StatementRows();
  const char* key = ledger ? entries[modelRow].reference.c_str() : lines[modelRow].ledgerRef.c_str();
  // Without this test an entry with an empty reference would match the first line that is not
  // linked at all.
  if (!*key) return -1;
  if (ledger) {
    for (size_t j = 0; j < lines.size(); ++j)
      if (lines[j].ledgerRef == key) return static_cast<int>(j);
  } else {
    for (size_t j = 0; j < entries.size(); ++j)
      if (entries[j].reference == key) return static_cast<int>(j);
  }
  return -1;
}

// The tick command does not say which row was changed, so all rows of the list are compared with
// the model and the differences are passed on to it.
void LReconcileWindow::ReadTicks(bool ledger) {
  // SyncLists sets ticks too. Without this guard those changes would be read back while the lists
  // are only half brought up to date.
  if (m_updating) return;
  const int id = ledger ? R::kLedger : R::kStatement;
  const int count = LListViewGetRowCount(this, id);
  int partner = -1;
  for (int row = 0; row < count; ++row) {
    const int i = ModelRow(ledger, row);
    if (i < 0) continue;
    const bool checked = LListViewIsRowChecked(this, id, row);
    const bool ticked = ledger ? m_model.LedgerRows()[i].ticked : m_model.StatementRows()[i].ticked;
    if (checked == ticked) continue;
    // The partner is found before an untick clears the link.
    partner = PartnerOf(ledger, static_cast<size_t>(i));
    if (ledger)
      m_model.SetLedgerTick(static_cast<size_t>(i), checked);
    else
      m_model.SetStatementTick(static_cast<size_t>(i), checked);
  }
  SyncLists();
  UpdateTotals();
  // The other list shows the row this one was linked with.
  const int row = partner < 0 ? -1 : ListRow(!ledger, static_cast<size_t>(partner));
  // When several rows changed at once, the partner of the last one decides where the other list
  // scrolls; if that one had no partner, the list stays where it is.
  if (row >= 0) LListViewScrollToRow(this, ledger ? R::kStatement : R::kLedger, row);
}

// Takes the typed balance into the model and shows the two figures that follow from it. It writes
// only to read-only fields, so it can run at each keystroke without disturbing the typing.
void LReconcileWindow::UpdateTotals() {
  char typed[260] = {};
  (void)LGetControlTextTrimmed(this, R::kNewBalance, typed);
  int64_t balance = 0;
  // A text that does not parse, such as a half-typed amount, leaves the model's balance at the
  // last good value.
  if (m_profile.ParseMoneyChecked(typed, &balance)) m_model.SetNewStatementBalance(balance);
  LShortString calculated, out;
  m_profile.FormatMoney(m_model.CalculatedBalance(), calculated);
  m_profile.FormatMoney(m_model.OutOfBalance(), out);
  LSetControlText(this, R::kCalculated, calculated.c_str());
  LSetControlText(this, R::kOutOfBalance, out.c_str());
}

bool LReconcileWindow::LoadStatementFile(const char* path) {
  // Tested before the file is read, so that nobody goes through the reading of a file that could
  // not be matched with any account.
  if (!m_model.IsLoaded()) {
    LShowInfoMessage(this, kNoAccountText, "Select an Account");
    return false;
  }
  LBankStatement statement;
  if (!LReadStatementFile(this, m_profile, path, kReconcileCsvImportName, statement)) return false;
  return LoadStatement(statement);
}

bool LReconcileWindow::LoadStatement(const LBankStatement& statement) {
  if (!m_model.LoadStatement(statement)) {
    LShowInfoMessage(this, kNoAccountText, "Select an Account");
    return false;
  }
  // The rows are shown first, then ShowFigures writes the model's balance into the field.
  // UpdateTotals alone would put the typed balance back over the one the model holds after the
  // load.
  FillStatementList();
  ShowFigures();
  const size_t lines = m_model.StatementRows().size();
  // The counts are those of the moment of loading; zero is shown as "None", as when no statement
  // is loaded.
  LSetControlText(this, R::kStatementCount,
                  lines ? CountText("Number of Transactions: %lu", lines).c_str() : "Number of Transactions: None");
  LSetControlText(this, R::kMatchedCount,
                  m_model.MatchedCount() ? CountText("Number of Matched Transactions: %lu", m_model.MatchedCount()).c_str()
                                         : "Number of Matched Transactions: None");
  return true;
}

// A refusal appears as a tip at the control the outcome names, or at the caller's control when it
// names none (0). Another unsaved outcome gets an error box, and a saved one shows nothing.
void LReconcileWindow::ShowOutcome(const LOperationOutcome& outcome, int control) {
  if (outcome.IsRefused())
    LShowBubbleTip(this, outcome.control ? outcome.control : control, outcome.message.c_str());
  else if (!outcome.IsSaved())
    LShowErrorMessage(this, outcome.message.c_str());
}

// Records through the installed cash dialog, with presets from the model for a payment or a
// receipt. The model gets the transaction only when the dialog reports it as recorded; SyncLists
// then adds its row at the end of the ledger list.
void LReconcileWindow::AddCashTransaction(bool payment) {
  const LCashDialogRunner& runner = LCashDialogRunnerOf();
  if (!runner || !m_model.IsLoaded()) return;
  LCashTransactionValues presets;
  m_model.AddTransactionPresets(payment, presets);
  LLedgerTransaction recorded;
  if (!runner(this, m_profile, presets, recorded)) return;
  m_model.AddRecordedTransaction(recorded);
  SyncLists();
  UpdateTotals();
}

void LReconcileWindow::RecordRemembered(size_t index) {
  const LStatementLineIdentity identity = IdentityOf(m_model, m_model.StatementRows()[index]);
  // Starts as saved because the lambda may not be called at all, for instance when the line was
  // recorded before. It carries a reason only when the posting was really tried.
  LOperationOutcome outcome = LOperationOutcome::Saved();
  const LStatementLinePosting posting = LPostStatementLineOnce(m_profile, identity, [&](LShortString& reference) {
    outcome = m_model.RecordRememberedFee(index);
    // Read after the posting, and fetched from the model again by index, because the ledgerRef
    // sought is the one the row has then.
    reference = m_model.StatementRows()[index].ledgerRef;
    return outcome.IsSaved();
  });
  switch (posting) {
    case LStatementLinePosting::kPosted: break;
    case LStatementLinePosting::kRecorded: LShowBubbleTip(this, R::kStatement, kRecordedBeforeText); break;
    case LStatementLinePosting::kRefused: ShowOutcome(outcome, R::kStatement); break;
    case LStatementLinePosting::kFailed:
      LShowErrorMessage(this, "The record of the statement line could not be saved. Nothing was recorded.");
      break;
  }
  // Done whatever the result was, so that the lists show the model's state after a refusal too.
  SyncLists();
  UpdateTotals();
}

// Records the one selected statement line: first the check for an earlier record, then the offer
// of remembered postings, and otherwise the cash dialog with the line's values as presets.
// Afterwards the line is marked as recorded and the model takes the transaction in.
void LReconcileWindow::AddFromStatementLine() {
  if (LListViewGetSelectedCount(this, R::kStatement) != 1) return;
  const int i = ModelRow(false, LListViewGetSelectedRow(this, R::kStatement));
  if (i < 0) return;
  // This refers to a row inside the model and is used again after the dialog has closed, so
  // nothing in between may load the statement anew.
  const LReconcileStatementRow& line = m_model.StatementRows()[i];
  LRecordedStatementLines lines(m_profile.DataFolder(), m_model.Account());
  // The table is read again because another place may have recorded the line since the statement
  // was loaded. Asking now spares the user from filling in a dialog for a line that is already
  // done.
  const bool recordedElsewhere = lines.Refresh() && lines.Has(line.lineKey.c_str());
  if (line.recorded || recordedElsewhere) {
    LShowBubbleTip(this, R::kStatement, kRecordedBeforeText);
    return;
  }
  if (line.remembered) {
    // Remembered postings are offered, never recorded without the user's word.
    const std::string text = std::string("Postings were remembered for \"") + line.description.c_str() +
                             "\". Record them again for this line, or enter the transaction anew?";
    // True stands for the first button, Record Remembered. The other answer goes on to the cash
    // dialog below.
    if (AskWithTwoButtons(m_view, text.c_str(), "Remembered Transaction", "Record Remembered", "Enter New")) {
      RecordRemembered(static_cast<size_t>(i));
      return;
    }
  }
  const LCashDialogRunner& runner = LCashDialogRunnerOf();
  if (!runner) return;
  LCashTransactionValues presets;
  if (!m_model.StatementTransactionPresets(static_cast<size_t>(i), presets)) return;
  LLedgerTransaction recorded;
  if (!runner(this, m_profile, presets, recorded)) return;
  // The line's record names the posting, so the import and the web page leave the line alone.
  const LStatementLinePosting claimed =
      LPostStatementLineOnce(m_profile, IdentityOf(m_model, line), [&](LShortString& reference) {
        reference = recorded.m_reference;
        return true;
      });
  // Here the dialog has already recorded the transaction, so a line claimed by someone else in the
  // meantime can only be reported. RecordRemembered differs: there the posting itself runs inside
  // LPostStatementLineOnce.
  if (claimed == LStatementLinePosting::kRecorded)
    LShowWarningMessage(this, "This statement line was also recorded elsewhere meanwhile. Check the ledger for a "
                              "second posting of it.");
  if (!m_model.AddRecordedStatementTransaction(static_cast<size_t>(i), recorded))
    LShowWarningMessage(this, "The transaction was recorded, but its postings could not be remembered for the next "
                              "statement.");
  SyncLists();
  UpdateTotals();
}

// Shows the transactions of the selected entry's reference. An entry without a reference has
// nothing to look up and is passed over.
void LReconcileWindow::OpenSelectedEntry() {
  const int i = ModelRow(true, LListViewGetSelectedRowFwd(this, R::kLedger));
  if (i < 0) return;
  const std::string reference = m_model.LedgerRows()[i].reference.c_str();
  if (reference.empty()) return;
  ShowLedgerTransactionsForReference(this, m_profile, reference.c_str());
  // The entry may have been changed or taken out there: the ledger rows are read again, the
  // statement kept.
  char account[260] = {};
  LPullDownGetSelectedText(this, R::kAccount, account);
  // The forced load reads the entries even though account and date are unchanged; the last
  // argument keeps the statement. For that reason the statement list and its counts are not
  // cleared here.
  if (!m_model.Load(account, StatementDate().c_str(), true, false)) return;
  FillLedgerList();
  ShowFigures();
}

void LReconcileWindow::Rollback() {
  const std::string before = m_model.LoadedState();
  const LOperationOutcome outcome = m_model.Rollback();
  // The state is compared because an unsaved rollback can still have changed what the model holds,
  // and the lists must follow. They are refreshed before the message, so the user reads it over
  // the current rows.
  if (outcome.IsSaved() || m_model.LoadedState() != before) ShowReloaded();
  ShowOutcome(outcome, R::kRollback);
}

// Finishes in up to two calls: the first asks, and when the model answers with a question, the
// second carries the user's choice. The result is true only after a saved outcome.
bool LReconcileWindow::OnOK() {
  // Reads the balance field once more, so that Finish works with what stands in it now.
  UpdateTotals();
  const std::string before = m_model.LoadedState();
  LOperationOutcome outcome = m_model.Finish(LReconcileFinish::kAsk, m_done);
  if (outcome.IsQuestion()) {
    const int chosen = LShowThreeButtonBox(m_view, outcome.message.c_str(), outcome.title.c_str(), "Postpone",
                                           "Continue", "Cancel");
    // Answer 1 postpones and 3 continues. With another answer Finish is not called again and the
    // method returns false.
    if (chosen != 1 && chosen != 3) return false;
    outcome = m_model.Finish(chosen == 1 ? LReconcileFinish::kPostpone : LReconcileFinish::kContinue, m_done);
  }
  if (!outcome.IsSaved()) {
    // Another reconciler got there first: the entries are listed again as they now are.
    if (m_model.LoadedState() != before) ShowReloaded();
    ShowOutcome(outcome, R::kLedger);
    return false;
  }
  // A saved outcome without an account in m_done has no reconciliation to report on, so the
  // question about the report is passed over.
  if (m_done.account.IsEmpty()) return true;
  // The report is offered only for a finished reconciliation that balances: a postponed one, or
  // one with a difference of even the smallest unit, ends without the question.
  if (!m_done.postponed && m_done.outOfBalance == 0 &&
      AskWithTwoButtons(m_view, "Your account was successfully reconciled. Would you like to view a reconciliation report?",
                        "Reconciliation Report", "View", "No")) {
    LReconciliationStatementReport report(&m_profile, m_done);
    (void)report.Show(this);
  }
  return true;
}

// Run at the end of OnCreate and after the commands handled in OnCommand, so the buttons follow
// the account, the selection and the model. The cash dialog is looked up each time; without one
// the two Add buttons stay disabled.
void LReconcileWindow::UpdateCommandStates() {
  const bool loaded = m_model.IsLoaded();
  const bool cashDialog = static_cast<bool>(LCashDialogRunnerOf());
  LEnableControl(this, R::kLoadStatement, loaded);
  LEnableControl(this, R::kAddPayment, loaded && cashDialog);
  LEnableControl(this, R::kAddReceipt, loaded && cashDialog);
  LEnableControl(this, R::kAddFromStatement, LListViewGetSelectedCount(this, R::kStatement) == 1);
  LEnableControl(this, R::kRollback, loaded && m_model.CanRollback());
}

// Handles the window's own commands and then brings the buttons up to date. Commands it does not
// know, OK and Cancel among them, go to the base class and return at once, without touching the
// buttons afterwards.
void LReconcileWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    // Not forced: choosing the account already shown need not rebuild the ledger list. A new date
    // is forced, because the account is the same and would otherwise count as shown already.
    case R::kCmdAccountChosen: Refresh(false, true); break;
    case R::kCmdDateChanged: Refresh(true, true); break;
    case R::kCmdBalanceTyped:
      if (!m_updating) UpdateTotals();
      break;
    // The amount is put into the profile's format when the field is left, not during typing, where
    // it would change the text under the cursor. The flag keeps the rewriting from counting as
    // typing, and the totals are then worked out once.
    case R::kCmdBalanceLeft: {
      char typed[260] = {};
      (void)LGetControlTextTrimmed(this, R::kNewBalance, typed);
      LShortString shown;
      m_profile.FormatMoney(m_profile.ParseMoney(typed), shown);
      m_updating = true;
      LSetControlText(this, R::kNewBalance, shown.c_str());
      m_updating = false;
      UpdateTotals();
      break;
    }
    case R::kCmdLedgerTicked: ReadTicks(true); break;
    case R::kCmdStatementTicked: ReadTicks(false); break;
    case R::kCmdStatementSelected: break;  // Add Transaction follows the selection
    case R::kAddPayment: AddCashTransaction(true); break;
    case R::kAddReceipt: AddCashTransaction(false); break;
    case R::kCmdLedgerMenu: {
      const int rows = LListViewGetRowCount(this, R::kLedger);
      int ticked = 0;
      // Counts the ticked rows by adding bools. Of 5 rows with 2 ticked both items are enabled;
      // with none ticked only Check All is, and with all 5 only Uncheck All.
      for (const LReconcileLedgerRow& r : m_model.LedgerRows()) ticked += r.ticked;
      LMenu menu;
      LMenu::Create(&menu, this, "");
      menu.AddItem(R::kCmdCheckAll, "Check All");
      menu.AddItem(R::kCmdUncheckAll, "Uncheck All");
      menu.EnableItem(R::kCmdCheckAll, rows > 0 && ticked < rows);
      menu.EnableItem(R::kCmdUncheckAll, ticked > 0);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case R::kCmdCheckAll:
    case R::kCmdUncheckAll:
      m_model.SetAllLedgerTicks(command == R::kCmdCheckAll);
      SyncLists();
      UpdateTotals();
      break;
    case R::kCmdStatementMenu: {
      // Stays -1 unless exactly one line is selected, and the test i >= 0 comes first below, so
      // the model is not indexed with -1.
      const int i = LListViewGetSelectedCount(this, R::kStatement) == 1
                        ? ModelRow(false, LListViewGetSelectedRow(this, R::kStatement))
                        : -1;
      const bool remembered = i >= 0 && m_model.StatementRows()[i].remembered && !m_model.StatementRows()[i].recorded;
      LMenu menu;
      LMenu::Create(&menu, this, "");
      // The item has the same command as the button, so both ways lead to AddFromStatementLine
      // with its checks.
      menu.AddItem(R::kAddFromStatement, "Add transaction");
      menu.EnableItem(R::kAddFromStatement, i >= 0);
      menu.AddItem(R::kCmdRecordRemembered, "Record remembered transaction");
      menu.EnableItem(R::kCmdRecordRemembered, remembered);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case R::kLoadStatement: {
      if (!m_model.IsLoaded()) {
        LShowInfoMessage(this, kNoAccountText, "Select an Account");
        break;
      }
      char path[260] = {};
      if (LLocateBankStatementFile(this, path)) (void)LoadStatementFile(path);
      break;
    }
    case R::kAddFromStatement: AddFromStatementLine(); break;
    case R::kCmdRecordRemembered: {
      const int i = ModelRow(false, LListViewGetSelectedRow(this, R::kStatement));
      // The menu's condition is tested again for the row selected now. There is no further
      // question as in AddFromStatementLine, since choosing this item is already the user's word.
      if (i >= 0 && m_model.StatementRows()[i].remembered && !m_model.StatementRows()[i].recorded)
        RecordRemembered(static_cast<size_t>(i));
      break;
    }
    case R::kCmdOpenEntry: OpenSelectedEntry(); break;
    case R::kRollback: Rollback(); break;
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LReconcileWindow::OnHelp() { LOpenHelpTopic("reconcile"); }

void LReconcileWindow::OnResize(int width, int height) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  // The client size is preferred; the size passed in serves only where the window reports none.
  LayOut(w > 0 ? w : width, h > 0 ? h : height);
}

void LReconcileWindow::RelayoutForClientSize(int widthPixels, int heightPixels) { LayOut(widthPixels, heightPixels); }

// Places all controls from top to bottom, with y as the running position. The sizes come from the
// font's character sizes, so the window keeps its proportions with another font.
void LReconcileWindow::LayOut(int width, int height) {
  // A resize can arrive before OnCreate has made the controls. The statement list is made after
  // the ledger list, so finding it means that both exist.
  if (!LFindListView(this, R::kStatement)) return;
  // Below its minimum size (while the window is being made) nothing is placed.
  if (width < LLayoutCharWidths(this, 60) || height < LLayoutCharHeights(this, 24)) return;
  const int m = LLayoutCharWidths(this, 1.75f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.4f), s = LLayoutCharWidths(this, 1);
  const int choice = LLayoutCharHeights(this, kLChoiceRowLines);
  const int inner = m, full = width - 2 * m;
  int y = m;
  LSetControlRect(this, R::kIntro, {m, y, full, line});
  y += line;
  LSetControlRect(this, R::kIntroMore, {m, y, full, line});
  y += line + g;
  const int buttonsTop = height - m - line;

  // The ledger group over the statement group, each as wide as the window, so that both lists
  // show their columns; the lists share the height that is left.
  const int fieldsHeight = 3 * (choice + g);
  // The height of all that is not a list, in order of the terms: two group titles, the fields, two
  // button rows, the row of counts, and the gap under each list. A row added to either group must
  // be added here too, or the groups run into the buttons.
  const int fixedHeight = 2 * (line + g) + fieldsHeight + 2 * (line + 2 * g) + (line + g) + 2 * g;
  const int lists = std::max(4 * line, buttonsTop - 3 * g - y - fixedHeight);
  // Three fifths go to the ledger: of 352 that is 211, and the statement takes the remaining 141,
  // so rounding loses no pixel.
  const int ledgerList = lists * 3 / 5, statementList = lists - ledgerList;

  // The figures in two columns of label and field.
  static const int kLabels[] = {R::kAccountLabel,  R::kNewBalanceLabel, R::kStatementDateLabel,
                                R::kLastDateLabel, R::kCalculatedLabel, R::kOutOfBalanceLabel};
  // The 6 is the number of labels in the table. One width for all of them lines up the fields in
  // both columns.
  const int labelWidth = LLabelColumnWidth(this, kLabels, 6);
  const int left = m + inner, innerWidth = full - 2 * inner;
  const int columnWidth = (innerWidth - 2 * s) / 2;
  // The field takes what the label leaves of its column, but at most 24 characters and at least 8.
  // With a column of 392, a label of 180 and s 8, 204 remain; if 24 characters measure 192, the
  // field is 192 wide.
  const int fieldWidth =
      std::max(LLayoutCharWidths(this, 8), std::min(columnWidth - labelWidth - s, LLayoutCharWidths(this, 24)));
  const int groupTop = y;
  const int top = y + line + g;
  auto field = [&](int label, int control, int column, int row, int h) {
    const int x = left + column * (columnWidth + 2 * s);
    const int fy = top + row * (choice + g);
    // The label is centred on its control: beside a pull-down of height 26 a line of 20 starts 3
    // lower, beside a field of one line it starts level.
    LSetControlRect(this, label, {x, fy + (h - line) / 2, labelWidth, line});
    LSetControlRect(this, control, {x + labelWidth + s, fy, fieldWidth, h});
  };
  field(R::kAccountLabel, R::kAccount, 0, 0, choice);
  field(R::kNewBalanceLabel, R::kNewBalance, 0, 1, line);
  field(R::kStatementDateLabel, R::kStatementDate, 0, 2, line);
  field(R::kLastDateLabel, R::kLastDate, 1, 0, line);
  field(R::kCalculatedLabel, R::kCalculated, 1, 1, line);
  field(R::kOutOfBalanceLabel, R::kOutOfBalance, 1, 2, line);
  y = top + fieldsHeight;
  LListViewSetRect(this, R::kLedger, kLedgerColumns, {left, y, innerWidth, ledgerList});
  y += ledgerList + g;
  // Both buttons get the width of the longer label, so they look like a pair whichever text is
  // longer.
  const int addWidth = std::max(LMeasureLabelText(this, "Add a new payment transaction"),
                                LMeasureLabelText(this, "Add a new receipt transaction")) +
                       4 * s;
  LSetControlRect(this, R::kAddPayment, {left, y, addWidth, line});
  LSetControlRect(this, R::kAddReceipt, {left + addWidth + s, y, addWidth, line});
  y += line + 2 * g;
  // The box is placed after its contents, because only now is the height known: from groupTop down
  // to the gap under the buttons.
  LSetControlRect(this, R::kLedgerGroup, {m, groupTop, full, y - groupTop});
  y += g;

  // The statement group: the two counts, the list, its two buttons.
  const int statementTop = y;
  y += line + g;
  const int countWidth = (innerWidth - s) / 2;
  LSetControlRect(this, R::kStatementCount, {left, y, countWidth, line});
  LSetControlRect(this, R::kMatchedCount, {left + countWidth + s, y, countWidth, line});
  y += line + g;
  LListViewSetRect(this, R::kStatement, kStatementColumns, {left, y, innerWidth, statementList});
  y += statementList + g;
  const int loadWidth = LMeasureLabelText(this, "Load a bank statement") + 4 * s;
  const int addFromWidth = LMeasureLabelText(this, "Add Transaction") + 4 * s;
  LSetControlRect(this, R::kLoadStatement, {left, y, loadWidth, line});
  LSetControlRect(this, R::kAddFromStatement, {left + loadWidth + s, y, addFromWidth, line});
  y += line + 2 * g;
  LSetControlRect(this, R::kStatementGroup, {m, statementTop, full, y - statementTop});

  // The window's buttons.
  const int buttonWidth =
      std::max({LMeasureLabelText(this, "Reconcile"), LMeasureLabelText(this, "Cancel"), LLayoutCharWidths(this, 8)}) +
      4 * s;
  const int rollbackWidth = LMeasureLabelText(this, "Rollback to Previous") + 4 * s;
  LSetControlRect(this, kLCmdHelp, {m, buttonsTop, line, line});
  LSetControlRect(this, R::kRollback, {m + line + s, buttonsTop, rollbackWidth, line});
  // Counted from the right edge. With width 900, m 14, s 8 and buttons 100 wide, Cancel starts at
  // 786 and Reconcile at 678, which leaves 8 between them.
  LSetControlRect(this, kLCmdCancel, {width - m - buttonWidth, buttonsTop, buttonWidth, line});
  LSetControlRect(this, kLCmdOK, {width - m - 2 * buttonWidth - s, buttonsTop, buttonWidth, line});
}

// The window lives on this function's stack for the length of the modal run. A null account
// description is allowed: the constructor makes it empty, and the first account is then opened.
bool OpenReconcileWindow(LWindow* owner, LProfile& profile, const char* accountDescription) {
  LReconcileWindow window(profile, accountDescription);
  return window.Run(owner);
}
