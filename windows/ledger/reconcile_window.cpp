// The reconciliation window: its controls and layout, the two lists kept in step with the
// reconciliation model, the statement loaded and matched, the transactions added from it, and
// Reconcile, Postpone and Rollback through the model.
#include "windows/ledger/reconcile_window.h"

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
#include "reports/reconciliation_reports.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/general_ledger_window.h"

namespace {

namespace ReconcileIds = LReconcileIds;

// The order is that of the cell texts SyncLists passes to LListViewAddRow, so a column moved here
// must move there too. The entry with the null title ends the table.
const LVColDynamicGlobal kLedgerColumns[] = {{"Date", 12, 0, false, true},     {"Transaction", 12, 2, false},
                                             {"Journal Memo", 28, 0, true}, {"Deposits", 10, 1, false},
                                             {"Payments", 10, 1, false}, {"Bank's Memo", 28, 0, true},
                                             {nullptr, 0, 0, false}};
// Laid out like the ledger table, but with its own order: SyncLists passes date, description,
// deposit, payment and an empty link cell for a statement row.
const LVColDynamicGlobal kStatementColumns[] = {{"Date", 12, 0, false, true},     {"Journal Memo", 54, 0, true},
                                                {"Deposits", 10, 1, false}, {"Payments", 10, 1, false},
                                                {"Ledger's Ref", 12, 2, false}, {nullptr, 0, 0, false}};
// Makes the Bank's Memo cell a pull-down, which LReconcileListHandler fills and answers; the -1
// entry ends the table.
const LVExtCol kLedgerCells[] = {{ReconcileIds::kLedgerBankMemo, kLCellPullDown}, {-1, 0}};
const LVExtCol kStatementCells[] = {{ReconcileIds::kStatementLedgerRef, kLCellPullDown}, {-1, 0}};

// Where the lists keep their column widths.
constexpr const char kLedgerSettings[] = "ReconcileLedgerList";
// OnCreate and OnDestroy must pass the same name for a list, and the two lists need different
// ones, or one would take over the other's widths.
constexpr const char kStatementSettings[] = "ReconcileStatementList";
constexpr const char kNoAccountText[] = "Please select an account for the reconciliation first.";
constexpr const char kRecordedBeforeText[] =
    "This statement line was recorded before, here or elsewhere. Nothing was recorded.";

// The channels are wider than 8 bits, as 0xBE00 shows. Black leaves the switch and shares the
// return below it with values outside the enumeration.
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

// The format must hold exactly one %lu, which the cast to unsigned long matches. Text beyond 119
// characters is cut off.
std::string CountText(const char* format, size_t count) {
  char text[120];
  snprintf(text, sizeof text, format, static_cast<unsigned long>(count));
  return text;
}

}  // namespace

// ---- The cell handlers ---------------------------------------------------------------------

void LReconcileListHandler::FillList(int, int, int) {
  // The choices are asked of the window whenever the list is filled, so they follow the rows the
  // model holds at that moment.
  for (const std::string& key : m_window.LinkChoices(m_ledger)) LListViewDropDownAddItem(this, key.c_str());
}

// The row is a list row, not a model index; LinkRow does the translation.
void LReconcileListHandler::OnItemChosen(int, int row, int, int, const char* title) {
  m_window.LinkRow(m_ledger, row, title);
}

// ---- The window ----------------------------------------------------------------------------

LReconcileWindow::LReconcileWindow(LProfile& profile, const char* accountDescription)
    : m_profile(profile), m_opening(accountDescription ? accountDescription : ""), m_model(profile),
      m_ledgerHandler(*this, true), m_statementHandler(*this, false) {
  SetHelpTopic("reconcile");
}

bool LReconcileWindow::Run(LWindow* owner) {
  return DoModal(owner ? owner->m_view : nullptr, "ReconcileWindow", 128, 40, 120, 30);
}

// The order matters here: the controls are made, then the account, date and balance are set and
// loaded, and only then are the change commands connected.
void LReconcileWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Reconcile Account");
  // The controls made with this rectangle get their real place from LayOut.
  const LPixelRect none;
  // The introduction's two sentences on two lines: a static text does not wrap.
  LCreateStaticText(this, ReconcileIds::kIntro, "Bank Accounts can be reconciled with Journal entries.", none);
  LCreateStaticText(this, ReconcileIds::kIntroMore,
                    "Journal entries not yet reconciled will be displayed allowing you to tick off those that can be "
                    "reconciled.",
                    none);
  LCreateGroupBox(this, ReconcileIds::kLedgerGroup, "Local Ledger Transactions", none);
  LCreateStaticText(this, ReconcileIds::kAccountLabel, "Account:", none);
  LCreatePullDown(this, ReconcileIds::kAccount, none);
  LCreateStaticText(this, ReconcileIds::kNewBalanceLabel, "New Statement Balance:", none);
  LCreateTextInputWithFlags(this, ReconcileIds::kNewBalance, LEditFlagsOf({}, kLEditAlignRight), none);
  LCreateStaticText(this, ReconcileIds::kStatementDateLabel, "Bank Statement Date:", none);
  LCreateDatePicker(this, ReconcileIds::kStatementDate, 0, 0, 10, 0);
  const LEditFlags readOnly = LEditFlagsOf({kLEditReadOnly});
  LCreateStaticText(this, ReconcileIds::kLastDateLabel, "Last Reconciled Date:", none);
  LCreateTextInputWithFlags(this, ReconcileIds::kLastDate, readOnly, none);
  // A copy, so that the two balance fields can differ in alignment while the last reconciled date
  // keeps the plain read-only flags.
  LEditFlags readOnlyRight = readOnly;
  readOnlyRight.alignment = 2;
  LCreateStaticText(this, ReconcileIds::kCalculatedLabel, "Calculated Statement Balance:", none);
  LCreateTextInputWithFlags(this, ReconcileIds::kCalculated, readOnlyRight, none);
  LCreateStaticText(this, ReconcileIds::kOutOfBalanceLabel, "Out of Balance:", none);
  LCreateTextInputWithFlags(this, ReconcileIds::kOutOfBalance, readOnlyRight, none);
  LCreateListView(this, ReconcileIds::kLedger, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, ReconcileIds::kLedger, kLedgerColumns, kLedgerSettings, &m_ledgerHandler, kLedgerCells);
  LListViewAddCheckboxColumn(this, ReconcileIds::kLedger);
  LListViewSetBackgroundColor(nullptr, this, ReconcileIds::kLedger, GetListBackgroundColor());
  LListViewSetEmptyText(this, ReconcileIds::kLedger, "All account entries have been reconciled");
  LListViewSetCheckChangeCommand(this, ReconcileIds::kLedger, ReconcileIds::kCmdLedgerTicked);
  LListViewSetDoubleClickCommand(this, ReconcileIds::kLedger, ReconcileIds::kCmdOpenEntry);
  if (LCocoaListViewManager* manager = LFindListManager(this, ReconcileIds::kLedger))
    manager->SetRightClickCommand(ReconcileIds::kCmdLedgerMenu);
  LCreateButton(this, ReconcileIds::kAddPayment, "Add a new payment transaction", none);
  LCreateButton(this, ReconcileIds::kAddReceipt, "Add a new receipt transaction", none);

  LCreateGroupBox(this, ReconcileIds::kStatementGroup, "Bank Statement's Transactions", none);
  LCreateStaticText(this, ReconcileIds::kStatementCount, "Number of Transactions: None", none);
  LCreateStaticText(this, ReconcileIds::kMatchedCount, "Number of Matched Transactions: None", none);
  LCreateListView(this, ReconcileIds::kStatement, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, ReconcileIds::kStatement, kStatementColumns, kStatementSettings, &m_statementHandler,
                        kStatementCells);
  LListViewAddCheckboxColumn(this, ReconcileIds::kStatement);
  LListViewSetBackgroundColor(nullptr, this, ReconcileIds::kStatement, GetListBackgroundColor());
  LListViewSetCheckChangeCommand(this, ReconcileIds::kStatement, ReconcileIds::kCmdStatementTicked);
  LListViewSetSelectionCommand(this, ReconcileIds::kStatement, ReconcileIds::kCmdStatementSelected);
  if (LCocoaListViewManager* manager = LFindListManager(this, ReconcileIds::kStatement))
    manager->SetRightClickCommand(ReconcileIds::kCmdStatementMenu);
  LCreateButton(this, ReconcileIds::kLoadStatement, "Load a bank statement", none);
  LCreateButton(this, ReconcileIds::kAddFromStatement, "Add Transaction", none);

  LCreateButton(this, ReconcileIds::kRollback, "Rollback to Previous", none);
  // Cancel before Reconcile, in the order Tab takes them and as they stand.
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateButton(this, kLCmdOK, "Reconcile", {}, 0, 0, 10, 21, true);
  LSetDefaultButton(this, kLCmdOK);
  LCreateHelpButton(this, 0, 0);
  static const LToolTipRow kTips[] = {
      {ReconcileIds::kNewBalance, "The closing balance printed on the bank's statement."},
      {ReconcileIds::kLoadStatement, "Load the bank's statement (OFX or CSV) and match its lines with the ledger entries."},
      {ReconcileIds::kAddFromStatement, "Record the selected statement line as a new transaction."}};
  LSetToolTips(this, kTips, 3, nullptr, 0);

  // The pull-down must have its accounts before LSelectCashAccount can choose among them.
  std::vector<std::string> accounts;
  LListCashAccounts(m_profile, accounts);
  for (const std::string& a : accounts) LPullDownAddItem(this, ReconcileIds::kAccount, a.c_str());
  LDatePickerSetNow(this, ReconcileIds::kStatementDate);
  // The balance field starts with a formatted zero, because UpdateTotals parses whatever text the
  // field holds.
  LShortString zero;
  m_profile.FormatMoney(0, zero);
  LSetControlText(this, ReconcileIds::kNewBalance, zero.c_str());
  // Without a cash account nothing is loaded, and UpdateCommandStates then leaves loading, adding
  // payments or receipts and rolling back disabled.
  if (!accounts.empty()) {
    LSelectCashAccount(this, ReconcileIds::kAccount, m_profile, m_opening.c_str());
    Refresh(true, true);
  }
  // Connected only after the first fill, so that choosing the account and setting the date and
  // balance above do not start a second Refresh or a recalculation.
  LPullDownSetChangeCommand(this, ReconcileIds::kAccount, ReconcileIds::kCmdAccountChosen);
  LDatePickerSetChangeCommand(this, ReconcileIds::kStatementDate, ReconcileIds::kCmdDateChanged);
  LSetTextChangeCommand(this, ReconcileIds::kNewBalance, ReconcileIds::kCmdBalanceTyped);
  LSetFocusLostCommand(this, ReconcileIds::kNewBalance, ReconcileIds::kCmdBalanceLeft);
  LFocusControl(this, ReconcileIds::kNewBalance);
  UpdateCommandStates();
}

// Uses the settings names OnCreate gave the lists, and runs before the base class takes the window
// down.
void LReconcileWindow::OnDestroy() {
  LListViewSaveAndDetach(this, ReconcileIds::kLedger, kLedgerSettings);
  LListViewSaveAndDetach(this, ReconcileIds::kStatement, kStatementSettings);
  LResizableDialog::OnDestroy();
}

// The picker's time as date text, the form in which the model's Load takes the statement date.
std::string LReconcileWindow::StatementDate() {
  LShortString date;
  LFormatDate(LDatePickerGetTime(this, ReconcileIds::kStatementDate), date);
  return date.c_str();
}

// Loads the chosen account at the chosen date into the model and shows it. force also lists the
// ledger again for an account that is already loaded; clearStatement drops the statement lines.
void LReconcileWindow::Refresh(bool force, bool clearStatement) {
  std::string account = LPullDownSelectedText(this, ReconcileIds::kAccount);
  // Reading the first character of an empty std::string is defined and gives the terminating null,
  // so this returns when no account is chosen.
  if (!account[0]) return;
  const std::string date = StatementDate();
  // Must be worked out before Load, after which the model describes the newly chosen account and
  // the comparison would hold for any account.
  const bool was = m_model.IsLoaded() && strcmp(m_model.AccountDescription(), account.c_str()) == 0;
  if (!m_model.Load(account.c_str(), date.c_str(), force, clearStatement)) {
    LShowErrorMessage(this, "The account's ledger entries or its reconciliation file cannot be read.");
    return;
  }
  // This also runs SyncLists over the ledger list, which at this point still holds the rows of the
  // previous load; ModelRow keeps indexes past the new end from being used.
  if (clearStatement) ClearStatementList();
  // Choosing the same account again stops here, so the ledger list is not emptied and filled anew.
  if (!force && was) return;
  FillLedgerList();
  ShowFigures();
}

// Removes nothing from the model: the refill lists whatever statement rows the model still holds.
// Call it after the model has dropped them, since the count texts are set to None regardless.
void LReconcileWindow::ClearStatementList() {
  FillStatementList();
  LSetControlText(this, ReconcileIds::kStatementCount, "Number of Transactions: None");
  LSetControlText(this, ReconcileIds::kMatchedCount, "Number of Matched Transactions: None");
}

// For use after the model has replaced its own rows, as Rollback and Finish can. Both lists are
// rebuilt, because SyncLists alone would only append rows and update existing ones, not remove
// any.
void LReconcileWindow::ShowReloaded() {
  FillLedgerList();
  ClearStatementList();
  ShowFigures();
}

// The figures go from the model to the controls here, while UpdateTotals reads the balance field
// back into the model. The field must therefore be written before UpdateTotals runs.
void LReconcileWindow::ShowFigures() {
  LSetControlText(this, ReconcileIds::kLastDate, m_model.LastReconciledDate());
  LShortString balance;
  m_profile.FormatMoney(m_model.NewStatementBalance(), balance);
  // Without the flag, setting the text could come back as kCmdBalanceTyped and recalculate in the
  // middle of the update.
  m_updating = true;
  LSetControlText(this, ReconcileIds::kNewBalance, balance.c_str());
  m_updating = false;
  const std::string tip = std::string("Rollback to the previous reconciliation to undo the last reconciliation ") +
                          m_model.LastReconciledDate();
  LSetControlToolTipWithShortcut(this, ReconcileIds::kRollback, tip.c_str(), nullptr, 0);
  UpdateTotals();
}

// Empties the list and lets SyncLists append all rows again, since it appends from the size of
// m_ledgerShown onwards.
void LReconcileWindow::FillLedgerList() {
  // A plain flag, not a counter: SyncLists sets it and leaves it false, so a caller cannot keep it
  // set across that call.
  m_updating = true;
  LListViewBeginUpdates(this, ReconcileIds::kLedger);
  LListViewDeleteAllRows(this, ReconcileIds::kLedger);
  // Must be cleared together with the list rows. If 20 entries stayed here, SyncLists would start
  // at index 20 and the first 20 model rows would not be listed.
  m_ledgerShown.clear();
  LListViewEndUpdates(this, ReconcileIds::kLedger);
  m_updating = false;
  SyncLists();
}

// The same steps as FillLedgerList for the statement; the closing SyncLists brings ticks, colours
// and links of both lists up to date.
void LReconcileWindow::FillStatementList() {
  m_updating = true;
  LListViewBeginUpdates(this, ReconcileIds::kStatement);
  LListViewDeleteAllRows(this, ReconcileIds::kStatement);
  m_statementShown.clear();
  LListViewEndUpdates(this, ReconcileIds::kStatement);
  m_updating = false;
  SyncLists();
}

// Carries the model's state to the lists, never the other way. The first pass appends new rows,
// the second compares each row with the model and writes only the differences, so scrolling and
// selection need no rebuild.
void LReconcileWindow::SyncLists() {
  m_updating = true;
  LShortString deposit, payment;
  // Rows the model gained since the list was filled join at its end.
  const auto& ledger = m_model.LedgerRows();
  LListViewBeginUpdates(this, ReconcileIds::kLedger);
  // With 12 rows shown and 13 in the model, only index 12 is added. This relies on the model
  // adding rows at its end; after any other change to its rows the list has to be filled again.
  for (size_t i = m_ledgerShown.size(); i < ledger.size(); ++i) {
    const LReconcileLedgerRow& r = ledger[i];
    LStatementAmountCells(m_profile, r.amount, deposit, payment);
    const int row = LListViewAddRow(this, ReconcileIds::kLedger, r.date.c_str(), r.reference.c_str(), r.description.c_str(),
                                    deposit.c_str(), payment.c_str(), "", nullptr);
    // The model index travels with the row, so ModelRow finds the right entry even where list
    // order and model order differ.
    LListViewSetRowData(this, ReconcileIds::kLedger, row, i);
    // A default entry stands for a row without colour or link written yet, so the second pass
    // writes whatever differs from that.
    m_ledgerShown.push_back(Shown());
  }
  const auto& statement = m_model.StatementRows();
  LListViewBeginUpdates(this, ReconcileIds::kStatement);
  for (size_t i = m_statementShown.size(); i < statement.size(); ++i) {
    const LReconcileStatementRow& r = statement[i];
    LStatementAmountCells(m_profile, r.amount, deposit, payment);
    const int row = LListViewAddRow(this, ReconcileIds::kStatement, r.date.c_str(), r.description.c_str(), deposit.c_str(),
                                    payment.c_str(), "", nullptr);
    LListViewSetRowData(this, ReconcileIds::kStatement, row, i);
    m_statementShown.push_back(Shown());
  }
  // Ticks, colours and links where they differ from what the list shows.
  const int ledgerRows = LListViewGetRowCount(this, ReconcileIds::kLedger);
  // Runs over list rows and translates each one, because m_ledgerShown and the model are both
  // indexed by model row.
  for (int row = 0; row < ledgerRows; ++row) {
    const int i = ModelRow(true, row);
    if (i < 0) continue;
    const LReconcileLedgerRow& r = ledger[i];
    Shown& shown = m_ledgerShown[i];
    // The tick is compared with the checkbox itself and not with m_ledgerShown, because the user
    // changes the checkbox directly. Colour and link are compared with what was last written.
    if (LListViewIsRowChecked(this, ReconcileIds::kLedger, row) != r.ticked) LListViewSetRowChecked(this, ReconcileIds::kLedger, row, r.ticked);
    if (shown.colour != r.colour)
      LListViewSetRowTextColor(this, ReconcileIds::kLedger, row, ColourOf(r.colour));
    if (shown.link != r.bankMemo.c_str())
      LListViewSetItemText(this, ReconcileIds::kLedger, row, ReconcileIds::kLedgerBankMemo, r.bankMemo.c_str());
    // Remembers what the row now shows, so an unchanged row costs no colour or text call on the
    // next sync.
    shown = {r.ticked, r.colour, r.bankMemo.c_str()};
  }
  // The update opened before the first pass ends only here, so appended rows and their ticks,
  // colours and links belong to one update.
  LListViewEndUpdates(this, ReconcileIds::kLedger);
  const int statementRows = LListViewGetRowCount(this, ReconcileIds::kStatement);
  for (int row = 0; row < statementRows; ++row) {
    const int i = ModelRow(false, row);
    if (i < 0) continue;
    const LReconcileStatementRow& r = statement[i];
    Shown& shown = m_statementShown[i];
    if (LListViewIsRowChecked(this, ReconcileIds::kStatement, row) != r.ticked)
      LListViewSetRowChecked(this, ReconcileIds::kStatement, row, r.ticked);
    if (shown.colour != r.colour) LListViewSetRowTextColor(this, ReconcileIds::kStatement, row, ColourOf(r.colour));
    if (shown.link != r.ledgerRef.c_str())
      LListViewSetItemText(this, ReconcileIds::kStatement, row, ReconcileIds::kStatementLedgerRef, r.ledgerRef.c_str());
    shown = {r.ticked, r.colour, r.ledgerRef.c_str()};
  }
  LListViewEndUpdates(this, ReconcileIds::kStatement);
  // From here on, tick commands again count as the user's.
  m_updating = false;
}

// Translates a list row into a model index, or -1 for a row outside the list or one whose index
// the model no longer has. Callers must test for -1 before indexing.
int LReconcileWindow::ModelRow(bool ledger, int listRow) {
  const int id = ledger ? ReconcileIds::kLedger : ReconcileIds::kStatement;
  if (listRow < 0 || listRow >= LListViewGetRowCount(this, id)) return -1;
  const uint64_t index = LListViewGetRowData(this, id, listRow);
  const size_t count = ledger ? m_model.LedgerRows().size() : m_model.StatementRows().size();
  // If an account with 5 entries is loaded after one with 20, the old list rows 5 to 19 give -1
  // here until the list is refilled.
  return index < count ? static_cast<int>(index) : -1;
}

// The reverse of ModelRow: searches the stored indexes, and gives -1 when no list row carries this
// one.
int LReconcileWindow::ListRow(bool ledger, size_t modelRow) {
  const int id = ledger ? ReconcileIds::kLedger : ReconcileIds::kStatement;
  const int count = LListViewGetRowCount(this, id);
  for (int row = 0; row < count; ++row)
    if (LListViewGetRowData(this, id, row) == modelRow) return row;
  return -1;
}

// A list's pull-downs offer keys from the other list: ledger rows get statement descriptions,
// statement rows get ledger references. Empty keys are left out, while equal ones appear as often
// as they occur.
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

// key is the text chosen in the pull-down: a statement description for a ledger row, a ledger
// reference for a statement row.
void LReconcileWindow::LinkRow(bool ledger, int listRow, const char* key) {
  const int i = ModelRow(ledger, listRow);
  if (i < 0) return;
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
  // Without this test an empty key would match the first row of the other list that is empty as
  // well, and two unlinked rows would pass for partners.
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

// The command does not say which row was ticked, so the whole list is compared with the model and
// each difference is passed on. SyncLists then shows what the model made of it, in both lists.
void LReconcileWindow::ReadTicks(bool ledger) {
  // Ticks set by SyncLists itself must not be read back as the user's while the lists are only
  // partly updated.
  if (m_updating) return;
  const int id = ledger ? ReconcileIds::kLedger : ReconcileIds::kStatement;
  const int count = LListViewGetRowCount(this, id);
  // When several rows changed at once, the last one read decides which partner, if any, is
  // scrolled to.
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
  // The partner is a row of the opposite list, so the list scrolled is the one that was not
  // ticked.
  if (row >= 0) LListViewScrollToRow(this, ledger ? ReconcileIds::kStatement : ReconcileIds::kLedger, row);
}

// Takes the typed balance into the model, then shows the two figures the model derives. It does
// not touch the balance field, so it can run while the user is typing.
void LReconcileWindow::UpdateTotals() {
  std::string typed = LControlTextTrimmed(this, ReconcileIds::kNewBalance);
  int64_t balance = 0;
  // Text that does not parse leaves the model's previous balance in force, and the figures below
  // are then computed with that one.
  if (m_profile.ParseMoneyChecked(typed.c_str(), &balance)) m_model.SetNewStatementBalance(balance);
  LShortString calculated, out;
  m_profile.FormatMoney(m_model.CalculatedBalance(), calculated);
  m_profile.FormatMoney(m_model.OutOfBalance(), out);
  LSetControlText(this, ReconcileIds::kCalculated, calculated.c_str());
  LSetControlText(this, ReconcileIds::kOutOfBalance, out.c_str());
}

// False when no account is loaded or the file could not be read into a statement; in both cases
// the model is left as it was.
bool LReconcileWindow::LoadStatementFile(const char* path) {
  if (!m_model.IsLoaded()) {
    LShowInfoMessage(this, kNoAccountText, "Select an Account");
    return false;
  }
  LBankStatement statement;
  if (!LReadStatementFile(this, m_profile, path, kReconcileCsvImportName, statement)) return false;
  return LoadStatement(statement);
}

// Takes a statement that has already been read, and so serves callers without a file as well.
bool LReconcileWindow::LoadStatement(const LBankStatement& statement) {
  if (!m_model.LoadStatement(statement)) {
    LShowInfoMessage(this, kNoAccountText, "Select an Account");
    return false;
  }
  // The list is emptied first, because the model's statement rows were replaced and the old list
  // rows carry indexes of the former ones.
  FillStatementList();
  // ShowFigures and not UpdateTotals alone: the latter would read the old text of the balance
  // field back over any balance the model took from the statement.
  ShowFigures();
  const size_t lines = m_model.StatementRows().size();
  // 14 lines give "Number of Transactions: 14"; zero is worded as None, the same text
  // ClearStatementList sets.
  LSetControlText(this, ReconcileIds::kStatementCount,
                  lines ? CountText("Number of Transactions: %lu", lines).c_str() : "Number of Transactions: None");
  LSetControlText(this, ReconcileIds::kMatchedCount,
                  m_model.MatchedCount() ? CountText("Number of Matched Transactions: %lu", m_model.MatchedCount()).c_str()
                                         : "Number of Matched Transactions: None");
  return true;
}

// A refusal appears as a bubble at the control the outcome names, or at the given one when it
// names none. Other unsaved outcomes get an error box, and a saved one shows nothing.
void LReconcileWindow::ShowOutcome(const LOperationOutcome& outcome, int control) {
  if (outcome.IsRefused())
    LShowBubbleTip(this, outcome.control ? outcome.control : control, outcome.message.c_str());
  else if (!outcome.IsSaved())
    LShowErrorMessage(this, outcome.message.c_str());
}

// Opens the cash dialog with the model's presets for a payment or a receipt. Nothing happens
// without a registered dialog or a loaded account, and a dialog that returns false leaves the
// model alone.
void LReconcileWindow::AddCashTransaction(bool payment) {
  const LCashDialogRunner& runner = LCashDialogRunnerOf();
  if (!runner || !m_model.IsLoaded()) return;
  LCashTransactionValues presets;
  m_model.AddTransactionPresets(payment, presets);
  LLedgerTransaction recorded;
  if (!runner(this, m_profile, presets, recorded)) return;
  // The new entry joins the rows already loaded, so existing ticks and the statement are kept and
  // SyncLists only has to append it.
  m_model.AddRecordedTransaction(recorded);
  SyncLists();
  UpdateTotals();
}

// Posts a statement line from its remembered postings. The posting runs inside
// LPostStatementLineOnce, which ties it to the line's identity so that a line recorded before is
// reported and not posted again.
void LReconcileWindow::RecordRemembered(size_t index) {
  const LStatementLineIdentity identity = m_model.LineIdentity(index);
  // Starts as saved because the function below may not be called at all; outcome is read only in
  // the kRefused case.
  LOperationOutcome outcome = LOperationOutcome::Saved();
  const LStatementLinePosting posting = LPostStatementLineOnce(m_profile, identity, [&](LShortString& reference) {
    outcome = m_model.RecordRememberedFee(index);
    // Read after the posting, so that the reference handed back is the one the row holds once the
    // fee has been recorded.
    reference = m_model.StatementRows()[index].ledgerRef;
    return outcome.IsSaved();
  });
  switch (posting) {
    case LStatementLinePosting::kPosted: break;
    case LStatementLinePosting::kRecorded: LShowBubbleTip(this, ReconcileIds::kStatement, kRecordedBeforeText); break;
    case LStatementLinePosting::kRefused: ShowOutcome(outcome, ReconcileIds::kStatement); break;
    case LStatementLinePosting::kFailed:
      LShowErrorMessage(this, "The record of the statement line could not be saved. Nothing was recorded.");
      break;
  }
  // Done for all results, so the lists follow the model whether or not something was posted.
  SyncLists();
  UpdateTotals();
}

// Records the selected line in up to three steps: check that it is not recorded yet, offer
// remembered postings, then open the cash dialog. With several lines selected, or none, it does
// nothing.
void LReconcileWindow::AddFromStatementLine() {
  if (LListViewGetSelectedCount(this, ReconcileIds::kStatement) != 1) return;
  const int i = ModelRow(false, LListViewGetSelectedRow(this, ReconcileIds::kStatement));
  if (i < 0) return;
  const LReconcileStatementRow& line = m_model.StatementRows()[i];
  // The line's own flag dates from what the model knows; this looks at the account's record of
  // lines again, so a line recorded elsewhere since the statement was loaded is also noticed.
  LRecordedStatementLines lines(m_profile.DataFolder(), m_model.Account());
  const bool recordedElsewhere = lines.Refresh() && lines.Has(line.lineKey.c_str(), line.olderKey.c_str());
  if (line.recorded || recordedElsewhere) {
    LShowBubbleTip(this, ReconcileIds::kStatement, kRecordedBeforeText);
    return;
  }
  if (line.remembered) {
    // Remembered postings are offered, never recorded without the user's word.
    const std::string text = std::string("Postings were remembered for \"") + line.description.c_str() +
                             "\". Record them again for this line, or enter the transaction anew?";
    // Record Remembered ends here whatever its result; Enter New goes on to the cash dialog below.
    if (AskWithTwoButtons(m_view, text.c_str(), "Remembered Transaction", "Record Remembered", "Enter New")) {
      RecordRemembered(static_cast<size_t>(i));
      return;
    }
  }
  const LCashDialogRunner& runner = LCashDialogRunnerOf();
  if (!runner) return;
  LCashTransactionValues presets;
  // Without presets for this line the dialog is not opened.
  if (!m_model.StatementTransactionPresets(static_cast<size_t>(i), presets)) return;
  LLedgerTransaction recorded;
  // The transaction is recorded once the runner returns true, so the steps after this only note
  // that fact and cannot take it back.
  if (!runner(this, m_profile, presets, recorded)) return;
  // The line's record names the posting, so the import and the web page leave the line alone.
  const LStatementLinePosting claimed =
      LPostStatementLineOnce(m_profile, m_model.LineIdentity(static_cast<size_t>(i)), [&](LShortString& reference) {
        // Unlike the function in RecordRemembered this one posts nothing; it only supplies the
        // reference of the transaction the dialog has already recorded.
        reference = recorded.m_reference;
        return true;
      });
  // The line was claimed by someone else while the dialog was open. Both postings may now exist,
  // which is why the user is asked to look and the row is still updated below.
  if (claimed == LStatementLinePosting::kRecorded)
    LShowWarningMessage(this, "This statement line was also recorded elsewhere meanwhile. Check the ledger for a "
                              "second posting of it.");
  if (!m_model.AddRecordedStatementTransaction(static_cast<size_t>(i), recorded))
    LShowWarningMessage(this, "The transaction was recorded, but its postings could not be remembered for the next "
                              "statement.");
  SyncLists();
  UpdateTotals();
}

// Shows the ledger transactions behind the selected entry and reads the account again afterwards,
// since that window works on the same ledger.
void LReconcileWindow::OpenSelectedEntry() {
  const int i = ModelRow(true, LListViewGetSelectedRowFwd(this, ReconcileIds::kLedger));
  if (i < 0) return;
  // A copy of its own, so the text does not depend on the model's row while the other window is
  // open.
  const std::string reference = m_model.LedgerRows()[i].reference.c_str();
  if (reference.empty()) return;
  ShowLedgerTransactionsForReference(this, m_profile, reference.c_str());
  // The entry may have been changed or taken out there: the ledger rows are read again, the
  // statement kept.
  std::string account = LPullDownSelectedText(this, ReconcileIds::kAccount);
  // Forced, because account and date are unchanged, and without clearing, so the statement
  // survives. If the load fails, the lists stay as they are.
  if (!m_model.Load(account.c_str(), StatementDate().c_str(), true, false)) return;
  // Ends in SyncLists, which also brings the kept statement rows into line with the reloaded
  // entries.
  FillLedgerList();
  ShowFigures();
}

// The lists are rebuilt after success, and also after a failure during which the model loaded a
// different state, as otherwise they would show rows the model no longer has.
void LReconcileWindow::Rollback() {
  const std::string before = m_model.LoadedState();
  const LOperationOutcome outcome = m_model.Rollback();
  if (outcome.IsSaved() || m_model.LoadedState() != before) ShowReloaded();
  ShowOutcome(outcome, ReconcileIds::kRollback);
}

// Returning false keeps the window open. Finish is first called with kAsk, and if it answers with
// a question, it is called a second time with the user's choice.
bool LReconcileWindow::OnOK() {
  // Takes in the balance as it stands in the field, so Finish does not depend on the field having
  // lost focus first.
  UpdateTotals();
  // Taken before Finish, so that a state reloaded during the call can be recognised when the
  // outcome is not saved.
  const std::string before = m_model.LoadedState();
  LOperationOutcome outcome = m_model.Finish(LReconcileFinish::kAsk, m_done);
  if (outcome.IsQuestion()) {
    const int chosen = LShowThreeButtonBox(m_view, outcome.message.c_str(), outcome.title.c_str(), "Postpone",
                                           "Continue", "Cancel");
    // Any answer other than 1 or 3 goes back to the window without a second call to Finish.
    if (chosen != 1 && chosen != 3) return false;
    outcome = m_model.Finish(chosen == 1 ? LReconcileFinish::kPostpone : LReconcileFinish::kContinue, m_done);
  }
  if (!outcome.IsSaved()) {
    // Another reconciler got there first: the entries are listed again as they now are.
    if (m_model.LoadedState() != before) ShowReloaded();
    ShowOutcome(outcome, ReconcileIds::kLedger);
    return false;
  }
  // With no account in m_done there is nothing to report on, and the window simply closes.
  if (m_done.account.IsEmpty()) return true;
  // The report is offered only for a finished reconciliation that balances exactly; a difference
  // of a single unit or a postponement closes the window without asking.
  if (!m_done.postponed && m_done.outOfBalance == 0 &&
      AskWithTwoButtons(m_view, "Your account was successfully reconciled. Would you like to view a reconciliation report?",
                        "Reconciliation Report", "View", "No")) {
    LReconciliationStatementReport report(&m_profile, m_done);
    (void)report.Show(this);
  }
  return true;
}

// Runs at the end of OnCreate and after every command handled in OnCommand, so handlers do not
// enable or disable these buttons themselves.
void LReconcileWindow::UpdateCommandStates() {
  const bool loaded = m_model.IsLoaded();
  // The runner can be empty, in which case there is no dialog to enter a payment or receipt with.
  const bool cashDialog = static_cast<bool>(LCashDialogRunnerOf());
  LEnableControl(this, ReconcileIds::kLoadStatement, loaded);
  LEnableControl(this, ReconcileIds::kAddPayment, loaded && cashDialog);
  LEnableControl(this, ReconcileIds::kAddReceipt, loaded && cashDialog);
  LEnableControl(this, ReconcileIds::kAddFromStatement, LListViewGetSelectedCount(this, ReconcileIds::kStatement) == 1);
  LEnableControl(this, ReconcileIds::kRollback, loaded && m_model.CanRollback());
}

// Handled commands break out of the switch and refresh the button states; the default case passes
// the command to the base class and returns without doing so.
void LReconcileWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    // Not forced, so choosing the account already loaded does not list its entries again.
    case ReconcileIds::kCmdAccountChosen: Refresh(false, true); break;
    // Forced, because the account stays the same and Refresh would otherwise return before showing
    // the entries for the new date.
    case ReconcileIds::kCmdDateChanged: Refresh(true, true); break;
    case ReconcileIds::kCmdBalanceTyped:
      if (!m_updating) UpdateTotals();
      break;
    // On leaving the field the text is replaced by the parsed amount in the profile's money
    // format. The flag holds back the typed command, and UpdateTotals then runs once explicitly.
    case ReconcileIds::kCmdBalanceLeft: {
      std::string typed = LControlTextTrimmed(this, ReconcileIds::kNewBalance);
      LShortString shown;
      m_profile.FormatMoney(m_profile.ParseMoney(typed.c_str()), shown);
      m_updating = true;
      LSetControlText(this, ReconcileIds::kNewBalance, shown.c_str());
      m_updating = false;
      UpdateTotals();
      break;
    }
    case ReconcileIds::kCmdLedgerTicked: ReadTicks(true); break;
    case ReconcileIds::kCmdStatementTicked: ReadTicks(false); break;
    case ReconcileIds::kCmdStatementSelected: break;  // Add Transaction follows the selection
    case ReconcileIds::kAddPayment: AddCashTransaction(true); break;
    case ReconcileIds::kAddReceipt: AddCashTransaction(false); break;
    case ReconcileIds::kCmdLedgerMenu: {
      const int rows = LListViewGetRowCount(this, ReconcileIds::kLedger);
      int ticked = 0;
      // Each ticked row adds 1, as a bool counts as 0 or 1. With 3 of 10 ticked both menu items
      // are enabled; with 10 of 10 only Uncheck All is.
      for (const LReconcileLedgerRow& r : m_model.LedgerRows()) ticked += r.ticked;
      LMenu menu;
      LMenu::Create(&menu, this, "");
      menu.AddItem(ReconcileIds::kCmdCheckAll, "Check All");
      menu.AddItem(ReconcileIds::kCmdUncheckAll, "Uncheck All");
      menu.EnableItem(ReconcileIds::kCmdCheckAll, rows > 0 && ticked < rows);
      menu.EnableItem(ReconcileIds::kCmdUncheckAll, ticked > 0);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case ReconcileIds::kCmdCheckAll:
    case ReconcileIds::kCmdUncheckAll:
      // One call changes the ticks in the model, and SyncLists then sets the checkboxes under
      // m_updating, so ReadTicks does not run through them for each row.
      m_model.SetAllLedgerTicks(command == ReconcileIds::kCmdCheckAll);
      SyncLists();
      UpdateTotals();
      break;
    case ReconcileIds::kCmdStatementMenu: {
      // Stays -1 unless exactly one line is selected, which disables both menu items below.
      const int i = LListViewGetSelectedCount(this, ReconcileIds::kStatement) == 1
                        ? ModelRow(false, LListViewGetSelectedRow(this, ReconcileIds::kStatement))
                        : -1;
      // The test for i comes first, since -1 must not be used as an index.
      const bool remembered = i >= 0 && m_model.StatementRows()[i].remembered && !m_model.StatementRows()[i].recorded;
      LMenu menu;
      LMenu::Create(&menu, this, "");
      // Uses the button's own ID, so the menu item and the button end in the same case.
      menu.AddItem(ReconcileIds::kAddFromStatement, "Add transaction");
      menu.EnableItem(ReconcileIds::kAddFromStatement, i >= 0);
      menu.AddItem(ReconcileIds::kCmdRecordRemembered, "Record remembered transaction");
      menu.EnableItem(ReconcileIds::kCmdRecordRemembered, remembered);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case ReconcileIds::kLoadStatement: {
      // Asked before the file dialog opens, so the user does not pick a file in vain;
      // LoadStatementFile repeats the test for its other callers.
      if (!m_model.IsLoaded()) {
        LShowInfoMessage(this, kNoAccountText, "Select an Account");
        break;
      }
      std::string path;
      if (LLocateBankStatementFile(this, &path)) (void)LoadStatementFile(path.c_str());
      break;
    }
    case ReconcileIds::kAddFromStatement: AddFromStatementLine(); break;
    case ReconcileIds::kCmdRecordRemembered: {
      const int i = ModelRow(false, LListViewGetSelectedRow(this, ReconcileIds::kStatement));
      // The same conditions as for the menu item, tested again when the command runs.
      if (i >= 0 && m_model.StatementRows()[i].remembered && !m_model.StatementRows()[i].recorded)
        RecordRemembered(static_cast<size_t>(i));
      break;
    }
    case ReconcileIds::kCmdOpenEntry: OpenSelectedEntry(); break;
    case ReconcileIds::kRollback: Rollback(); break;
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// The client size takes precedence over the size passed in, which serves only when the client size
// is not yet positive.
void LReconcileWindow::OnResize(int width, int height) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  LayOut(w > 0 ? w : width, h > 0 ? h : height);
}

void LReconcileWindow::RelayoutForClientSize(int widthPixels, int heightPixels) { LayOut(widthPixels, heightPixels); }

void LReconcileWindow::LayOut(int width, int height) {
  // A resize may arrive before OnCreate has made the lists, and there is nothing to place then.
  if (!LFindListView(this, ReconcileIds::kStatement)) return;
  // Below its minimum size (while the window is being made) nothing is placed.
  if (width < LLayoutCharWidths(this, 60) || height < LLayoutCharHeights(this, 24)) return;
  // The measures used throughout: m is the margin, line the height of a text row, g the vertical
  // gap and s the horizontal one. They come from character sizes, so the layout grows with the
  // font.
  const int m = LLayoutCharWidths(this, 1.75f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.4f), s = LLayoutCharWidths(this, 1);
  const int choice = LLayoutCharHeights(this, kLChoiceRowLines);
  const int inner = m, full = width - 2 * m;
  int y = m;
  LSetControlRect(this, ReconcileIds::kIntro, {m, y, full, line});
  y += line;
  LSetControlRect(this, ReconcileIds::kIntroMore, {m, y, full, line});
  y += line + g;
  const int buttonsTop = height - m - line;

  // The ledger group over the statement group, each as wide as the window, so that both lists
  // show their columns; the lists share the height that is left.
  const int fieldsHeight = 3 * (choice + g);
  // All heights except the lists: two group titles, the figures, two button rows, the row of
  // counts and a gap under each list. A row added below must be added here too, or the lists push
  // it into the bottom buttons.
  const int fixedHeight = 2 * (line + g) + fieldsHeight + 2 * (line + 2 * g) + (line + g) + 2 * g;
  // The 3 * g cover the gap between the groups and two gaps above the bottom buttons. The lists
  // share at least four text rows, even when the window is too low for that.
  const int lists = std::max(4 * line, buttonsTop - 3 * g - y - fixedHeight);
  // The statement list takes the remainder, so rounding loses no pixel: 101 is split into 60 and
  // 41.
  const int ledgerList = lists * 3 / 5, statementList = lists - ledgerList;

  // The figures in two columns of label and field.
  static const int kLabels[] = {ReconcileIds::kAccountLabel,  ReconcileIds::kNewBalanceLabel, ReconcileIds::kStatementDateLabel,
                                ReconcileIds::kLastDateLabel, ReconcileIds::kCalculatedLabel, ReconcileIds::kOutOfBalanceLabel};
  const int labelWidth = LLabelColumnWidth(this, kLabels, 6);
  const int left = m + inner, innerWidth = full - 2 * inner;
  const int columnWidth = (innerWidth - 2 * s) / 2;
  // Fields are at most 24 characters wide and never narrower than 8; the lower limit wins when the
  // column is too small for label and field.
  const int fieldWidth =
      std::max(LLayoutCharWidths(this, 8), std::min(columnWidth - labelWidth - s, LLayoutCharWidths(this, 24)));
  const int groupTop = y;
  const int top = y + line + g;
  // Places one label and field. The label is centred on the field's height: with a height of 26
  // and a text row of 20 it sits 3 pixels lower.
  auto field = [&](int label, int control, int column, int row, int h) {
    const int x = left + column * (columnWidth + 2 * s);
    const int fy = top + row * (choice + g);
    LSetControlRect(this, label, {x, fy + (h - line) / 2, labelWidth, line});
    LSetControlRect(this, control, {x + labelWidth + s, fy, fieldWidth, h});
  };
  field(ReconcileIds::kAccountLabel, ReconcileIds::kAccount, 0, 0, choice);
  field(ReconcileIds::kNewBalanceLabel, ReconcileIds::kNewBalance, 0, 1, line);
  field(ReconcileIds::kStatementDateLabel, ReconcileIds::kStatementDate, 0, 2, line);
  field(ReconcileIds::kLastDateLabel, ReconcileIds::kLastDate, 1, 0, line);
  field(ReconcileIds::kCalculatedLabel, ReconcileIds::kCalculated, 1, 1, line);
  field(ReconcileIds::kOutOfBalanceLabel, ReconcileIds::kOutOfBalance, 1, 2, line);
  y = top + fieldsHeight;
  LListViewSetRect(this, ReconcileIds::kLedger, kLedgerColumns, {left, y, innerWidth, ledgerList});
  y += ledgerList + g;
  // Both buttons take the width of the wider caption. The texts measured must match those given to
  // the buttons in OnCreate.
  const int addWidth = std::max(LMeasureLabelText(this, "Add a new payment transaction"),
                                LMeasureLabelText(this, "Add a new receipt transaction")) +
                       4 * s;
  LSetControlRect(this, ReconcileIds::kAddPayment, {left, y, addWidth, line});
  LSetControlRect(this, ReconcileIds::kAddReceipt, {left + addWidth + s, y, addWidth, line});
  y += line + 2 * g;
  // The group box is set after its contents, because its height follows from where they end.
  LSetControlRect(this, ReconcileIds::kLedgerGroup, {m, groupTop, full, y - groupTop});
  y += g;

  // The statement group: the two counts, the list, its two buttons.
  const int statementTop = y;
  y += line + g;
  const int countWidth = (innerWidth - s) / 2;
  LSetControlRect(this, ReconcileIds::kStatementCount, {left, y, countWidth, line});
  LSetControlRect(this, ReconcileIds::kMatchedCount, {left + countWidth + s, y, countWidth, line});
  y += line + g;
  LListViewSetRect(this, ReconcileIds::kStatement, kStatementColumns, {left, y, innerWidth, statementList});
  y += statementList + g;
  const int loadWidth = LMeasureLabelText(this, "Load a bank statement") + 4 * s;
  const int addFromWidth = LMeasureLabelText(this, "Add Transaction") + 4 * s;
  LSetControlRect(this, ReconcileIds::kLoadStatement, {left, y, loadWidth, line});
  LSetControlRect(this, ReconcileIds::kAddFromStatement, {left + loadWidth + s, y, addFromWidth, line});
  y += line + 2 * g;
  // Framed like the ledger group, from the remembered top to the y reached after the last row.
  LSetControlRect(this, ReconcileIds::kStatementGroup, {m, statementTop, full, y - statementTop});

  // The window's buttons.
  const int buttonWidth =
      std::max({LMeasureLabelText(this, "Reconcile"), LMeasureLabelText(this, "Cancel"), LLayoutCharWidths(this, 8)}) +
      4 * s;
  const int rollbackWidth = LMeasureLabelText(this, "Rollback to Previous") + 4 * s;
  LSetControlRect(this, kLCmdHelp, {m, buttonsTop, line, line});
  LSetControlRect(this, ReconcileIds::kRollback, {m + line + s, buttonsTop, rollbackWidth, line});
  // Placed from the right edge inwards: Reconcile outermost, Cancel one gap to its left, both of
  // the same width.
  LSetControlRect(this, kLCmdOK, {width - m - buttonWidth, buttonsTop, buttonWidth, line});
  LSetControlRect(this, kLCmdCancel, {width - m - 2 * buttonWidth - s, buttonsTop, buttonWidth, line});
}

// The window lives on the stack for the length of the modal run, so the profile must stay valid
// only until this returns.
bool OpenReconcileWindow(LWindow* owner, LProfile& profile, const char* accountDescription) {
  LReconcileWindow window(profile, accountDescription);
  return window.Run(owner);
}
