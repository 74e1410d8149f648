// The bank statement import: the browse dialog, the import window's list of statement lines and
// its Import through the statement import operation, and the statement files read for both bank
// windows.
#include "windows/ledger/bank_import_window.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "foundation/files/file_ops.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "imports/bank_csv.h"
#include "ledger/ofx_statement.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"

namespace {

namespace BankImportIds = LBankImportIds;

// Turns a CSV or OFX bank statement into ledger postings for the lines the user ticks. The path
// from the browse dialog goes to the import window, whose timer loads the statement into m_rows,
// fills in default allocations and marks the lines already on the books. A list row carries its
// index into m_rows as row data, while ticks changed by the user stay in the list until GatherRows
// merges them into a copy. OnOK gives that copy to ImportStatementRows and repeats the call while
// it asks questions. The statement reading functions do not depend on the import window and take
// any owner.
const LVColDynamicGlobal kImportColumns[] = {{"Date", 12, 0, false, true},      {"Journal Memo", 54, 0, true},
                                             {"Deposits", 10, 1, false},  {"Payments", 10, 1, false},
                                             {"Ledger's Ref", 13, 2, false}, {"Allocation", 10, 0, false},
                                             {nullptr, 0, 0, false}};

// Where the list keeps its column widths.
constexpr const char kImportListSettings[] = "ImportTransactionList";
constexpr const char kNoFileText[] =
    "The bank statement's transaction file does not exist. Please click on the Browse button and locate the file.";
constexpr const char kCsvRequiredText[] =
    "Please provide the following information:\n\n1. Date\n2. Amount, or Deposit and Payment";

// Holds the one runner shared by the setter and the getter below. As a function-local static it is
// constructed on first use, so it exists even when the setter is called during static
// initialisation elsewhere.
LCashDialogRunner& CashDialogRunner() {
  static LCashDialogRunner runner;
  return runner;
}

}  // namespace

// Replaces the shared runner. A reference obtained earlier from LCashDialogRunnerOf refers to the
// same object and so sees the new runner.
void LSetCashDialogRunner(LCashDialogRunner runner) { CashDialogRunner() = std::move(runner); }
const LCashDialogRunner& LCashDialogRunnerOf() { return CashDialogRunner(); }

// ---- Statement files ---------------------------------------------------------------------------

void LStatementAmountCells(const LProfile& profile, int64_t amount, LShortString& deposit, LShortString& payment) {
  // Both cells are cleared first because callers reuse the strings from row to row. One is then
  // filled, without a sign: -1250 leaves the deposit empty and formats 1250 as the payment, while
  // zero counts as a deposit.
  deposit.Clear();
  payment.Clear();
  if (amount >= 0)
    profile.FormatMoney(amount, deposit);
  else
    profile.FormatMoney(-amount, payment);
}

// Looks at the last path component alone, split at either kind of slash, so a dot in a folder name
// does not count: "jan.csv/export" gives the name "export" and false. The last dot decides and
// case is ignored, so "MARCH.CSV" is true and "march.csv.ofx" is false.
bool LIsCsvStatementPath(const char* path) {
  if (!path) return false;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const char* dot = strrchr(name, '.');
  return dot && strcasecmp(dot, ".csv") == 0;
}

void ReadBankCsvFile(LWindow* owner, LProfile& profile, const char* path, const char* name, LBankStatement& statement) {
  // The wizard's file page starts at the file it was last given under the target's name.
  (void)LSetSettingForUser(LSettingsUser::kCurrent, "Settings", name, path);
  LBankCsvImportTarget target(profile, name, statement);
  // A wizard that does not finish may have filled some lines already; they are dropped so that the
  // caller never gets part of a file.
  if (!RunCsvImportWizard(owner, target, kCsvRequiredText)) statement.lines.RemoveAll();
}

// True means that no read error was reported, not that there are lines: a cancelled CSV wizard
// also returns true, with the lines emptied. False comes from the OFX branch, after the user has
// seen the error.
bool LReadStatementFile(LWindow* owner, LProfile& profile, const char* path, const char* csvName,
                        LBankStatement& statement) {
  if (LIsCsvStatementPath(path)) {
    ReadBankCsvFile(owner, profile, path, csvName, statement);
    return true;
  }
  LShortString error;
  // The reader's result is judged by the error text alone, and an empty text means success.
  ReadOfxStatement(profile.CurrencyDigits(), path, statement, error);
  if (error.IsEmpty()) return true;
  statement.lines.RemoveAll();
  LShowErrorBox(owner, error.c_str(), "Transaction Import Error");
  return false;
}

bool LLocateBankStatementFile(LWindow* owner, std::string* path) {
  LShortString kept;
  (void)LGetSettingForUser(LSettingsUser::kCurrent, "Settings", "ImportFolder", "", &kept);
  // A working copy that the file dialog may change through its address. It is written back to the
  // settings after a file was chosen, so cancelling keeps the remembered folder.
  std::string folder = kept.c_str();
  // The filter pairs a label with its patterns, separated by a NUL. The written \0 at the end and
  // the literal's own terminator together close the list with two NULs, so the last \0 must stay.
  if (!LShowOpenFileDialog(owner ? owner->m_view : nullptr, path, "Locate bank statement file", &folder,
                           "OFX or CSV files\0*.ofx;*.csv\0", "ofx", nullptr, nullptr))
    return false;
  (void)LSetSettingForUser(LSettingsUser::kCurrent, "Settings", "ImportFolder", folder.c_str());
  return true;
}

// ---- Browse transaction file -------------------------------------------------------------------

bool LBrowseTransactionFileDlg::Run(LWindow* owner) {
  LDialogTemplate t;
  // The layout lambda captures nothing and works through w alone, in the same way as a plain
  // function. It creates the controls before the row layout, which finds them by ID; the intro row
  // has -1 in place of a label.
  LDialogTemplate::Set(&t, "Browse transaction file", 680, 141,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         LCreateLayoutStaticText(w, BankImportIds::kBrowseIntro,
                                                 "Browse for the bank statement's transaction file (CSV/OFX) to import.");
                         LCreateLayoutStaticText(w, BankImportIds::kBrowseLabel, "Bank file:");
                         LCreateLayoutTextInput(w, BankImportIds::kBrowsePath, LEditFlags());
                         LCreateLayoutButton(w, BankImportIds::kBrowseButton, "...");
                         LLayOutFieldRows(w, {{-1, BankImportIds::kBrowseIntro},
                                              {BankImportIds::kBrowseLabel, BankImportIds::kBrowsePath, 1.23f, 0, BankImportIds::kBrowseButton}});
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       true);
  CreateFromTemplate(t);
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

void LBrowseTransactionFileDlg::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Browse transaction file");
  static const LToolTipRow kTips[] = {{BankImportIds::kBrowseButton, "Locate the bank statement file"}};
  LSetToolTips(this, kTips, 1, nullptr, 0);
  LFocusControl(this, BankImportIds::kBrowsePath);
}

void LBrowseTransactionFileDlg::OnCommand(int command, int extraDetail) {
  if (command != BankImportIds::kBrowseButton) {
    LDialogBase::OnCommand(command, extraDetail);
    return;
  }
  std::string path = LControlTextTrimmed(this, BankImportIds::kBrowsePath);
  // The typed path is handed to the file dialog as its starting value, and the field is rewritten
  // when a file is picked. Cancelling leaves the user's text alone.
  if (LLocateBankStatementFile(this, &path)) LSetControlText(this, BankImportIds::kBrowsePath, path.c_str());
}

bool LBrowseTransactionFileDlg::OnOK() {
  std::string path = LControlTextTrimmed(this, BankImportIds::kBrowsePath);
  // path[0] may be read on an empty std::string, where it is the terminator, so the existence test
  // applies to a non-empty path. Returning false keeps this dialog open with the tip at the field.
  if (path[0] && !LFileExists(path.c_str())) {
    LShowBubbleTip(this, BankImportIds::kBrowsePath, kNoFileText);
    return false;
  }
  // The import window opens over the owner once this dialog has closed (RunBrowseTransactionFile).
  m_path = path;
  return true;
}

void LBrowseTransactionFileDlg::OnHelp() { LOpenHelpTopic("browsetransactionfiledialog"); }

void RunBrowseTransactionFile(LWindow* owner, LProfile& profile) {
  // The dialog object stays alive until the import window has closed, so the path taken from it
  // holds for the whole import.
  LBrowseTransactionFileDlg dialog(profile);
  if (!dialog.Run(owner)) return;
  (void)OpenImportTransactionWindow(owner, profile, dialog.Path());
}

// ---- Import Transactions -----------------------------------------------------------------------

LImportTransactionWindow::LImportTransactionWindow(LProfile& profile, const char* path)
    : m_profile(profile), m_path(path ? path : "") {}

bool LImportTransactionWindow::Run(LWindow* owner) {
  return DoModal(owner ? owner->m_view : nullptr, "ImportTransactionWindow", 116, 40, 80, 30);
}

void LImportTransactionWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Import Transactions");
  // A placeholder rectangle: LayOut gives the controls their real places.
  const LPixelRect none;
  LCreateStaticText(this, BankImportIds::kIntro,
                    "Bank statement's transactions can be imported to Quillmere via OFX or CSV files.", none);
  LCreateGroupBox(this, BankImportIds::kGroup, "Bank Statement's Transactions", none);
  LCreateStaticText(this, BankImportIds::kAccountLabel, "Account:", none);
  LCreatePullDown(this, BankImportIds::kAccount, none);
  LCreateListView(this, BankImportIds::kList, LListFlags{{true}}, {0, 0, 300, 100});
  // The table ends at the entry with a null title. The settings name has to match the one
  // OnDestroy saves under, or the user's column widths would not come back.
  LListViewSetColumns(this, BankImportIds::kList, kImportColumns, kImportListSettings);
  LListViewAddCheckboxColumn(this, BankImportIds::kList);
  LListViewSetBackgroundColor(nullptr, this, BankImportIds::kList, GetListBackgroundColor());
  LListViewSetCheckChangeCommand(this, BankImportIds::kList, BankImportIds::kCmdTicked);
  LListViewSetDoubleClickCommand(this, BankImportIds::kList, BankImportIds::kCmdEditAllocation);
  LCreateButton(this, kLCmdOK, "Import", {}, 0, 0, 10, 21, true);
  LSetDefaultButton(this, kLCmdOK);
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateHelpButton(this, 0, 0);
  static const LToolTipRow kTips[] = {
      {BankImportIds::kAccount, "The bank account the statement's lines are posted to."},
      {BankImportIds::kList, "Tick the lines to post; double-click a line to change the account it is posted against."}};
  LSetToolTips(this, kTips, 2, nullptr, 0);
  std::vector<std::string> accounts;
  LListCashAccounts(m_profile, accounts);
  for (const std::string& a : accounts) LPullDownAddItem(this, BankImportIds::kAccount, a.c_str());
  // The account is selected before the change command is attached below, so this first choice does
  // not run MarkRowsOnTheBooks; LoadStatement calls it once there are rows.
  if (!accounts.empty()) LSelectCashAccount(this, BankImportIds::kAccount, m_profile, nullptr);
  LPullDownSetChangeCommand(this, BankImportIds::kAccount, BankImportIds::kCmdAccountChosen);
  LFocusControl(this, BankImportIds::kAccount);
  // Loading is put off to a timer because it can open the CSV wizard or an error box over this
  // window and can end the dialog, which should wait until creation is complete.
  SetTimer(BankImportIds::kLoadTimer, 3);
  // The list is still empty here, so this disables Import until a ticked row arrives.
  UpdateCommandStates();
}

// Timers stop first so that no load starts while the window goes away, and the column widths are
// saved while the list still exists, before the base class takes over.
void LImportTransactionWindow::OnDestroy() {
  KillAllTimers();
  LListViewSaveAndDetach(this, BankImportIds::kList, kImportListSettings);
  LResizableDialog::OnDestroy();
}

void LImportTransactionWindow::OnTimer(int timerId) {
  if (timerId != BankImportIds::kLoadTimer) return;
  // Stopped before loading, not after: the load may run a modal wizard or message box, and another
  // tick during that time would start a second load.
  KillTimer(BankImportIds::kLoadTimer);
  if (!LoadStatement()) EndDialog(kLCmdCancel);
}

// The order matters: rows are built from the statement, then given default allocations, and then
// marked against the chosen account, which also fills the list. On a failed read m_rows is not
// touched and OnTimer closes the window as cancelled.
bool LImportTransactionWindow::LoadStatement() {
  LBankStatement statement;
  if (!LReadStatementFile(this, m_profile, m_path.c_str(), kTransactionCsvImportName, statement)) return false;
  LStatementImportRows(statement, m_rows);
  LFillDefaultImportAllocations(m_profile, m_rows);
  MarkRowsOnTheBooks();
  return true;
}

// The lines the chosen account's books hold already are shown with their entry, unticked.
void LImportTransactionWindow::MarkRowsOnTheBooks() {
  // Runs after loading and again when another account is chosen, since the lines already on the
  // books depend on the account. The refill takes ticks and allocations from m_rows, not from what
  // the list showed before.
  std::string account = LPullDownSelectedText(this, BankImportIds::kAccount);
  LMarkRowsOnTheBooks(m_profile, account.c_str(), m_rows);
  FillList();
}

void LImportTransactionWindow::FillList() {
  LListViewBeginUpdates(this, BankImportIds::kList);
  LListViewDeleteAllRows(this, BankImportIds::kList);
  LShortString deposit, payment;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const LStatementImportRow& r = m_rows[i];
    LStatementAmountCells(m_profile, r.amount, deposit, payment);
    // The texts follow the order of kImportColumns, and the closing nullptr ends the variable
    // argument list. A column added to the table needs its text at the same position here.
    const int row = LListViewAddRow(this, BankImportIds::kList, r.date.c_str(), r.description.c_str(), deposit.c_str(),
                                    payment.c_str(), r.ledgerRef.c_str(), r.allocation.c_str(), nullptr);
    // Stores the index into m_rows, so that a row finds its entry through RowIndex whatever its
    // position in the list.
    LListViewSetRowData(this, BankImportIds::kList, row, i);
    LListViewSetRowChecked(this, BankImportIds::kList, row, r.ticked);
  }
  LListViewEndUpdates(this, BankImportIds::kList);
  UpdateCommandStates();
}

// Maps a list row to its entry in m_rows, or -1. The comparison is unsigned, so any stored value
// from the size upwards is rejected: with 5 rows, 4 gives 4 and 5 gives -1.
int LImportTransactionWindow::RowIndex(int listRow) {
  const uint64_t index = LListViewGetRowData(this, BankImportIds::kList, listRow);
  return index < m_rows.size() ? static_cast<int>(index) : -1;
}

// Merges the list's current ticks into a copy, leaving m_rows as it was if the import does not go
// through. An entry that no list row refers to keeps its own tick.
std::vector<LStatementImportRow> LImportTransactionWindow::GatherRows() {
  std::vector<LStatementImportRow> rows = m_rows;
  const int count = LListViewGetRowCount(this, BankImportIds::kList);
  for (int row = 0; row < count; ++row) {
    const int i = RowIndex(row);
    if (i >= 0) rows[i].ticked = LListViewIsRowChecked(this, BankImportIds::kList, row);
  }
  return rows;
}

// Takes a list row, not an index into m_rows. The entry and the cell are changed together: the
// import and later refills read the entry, while the allocation prompt starts from the cell.
void LImportTransactionWindow::SetRowAllocation(int row, const char* account) {
  const int i = RowIndex(row);
  if (i < 0) return;
  m_rows[i].allocation = account;
  LListViewSetItemText(this, BankImportIds::kList, row, BankImportIds::kColAllocation, account);
}

void LImportTransactionWindow::UpdateCommandStates() {
  bool any = false;
  const int count = LListViewGetRowCount(this, BankImportIds::kList);
  // Stops at the first ticked row, as one is enough to enable Import.
  for (int row = 0; row < count && !any; ++row) any = LListViewIsRowChecked(this, BankImportIds::kList, row);
  LEnableControl(this, kLCmdOK, any);
}

void LImportTransactionWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case BankImportIds::kCmdTicked: break;
    // Returns directly because the refill has already updated the Import button; a tick instead
    // breaks out to the update below the switch.
    case BankImportIds::kCmdAccountChosen: MarkRowsOnTheBooks(); return;
    case BankImportIds::kCmdEditAllocation: {
      const int row = LListViewGetSelectedRow(this, BankImportIds::kList);
      // A double click can arrive with no row selected, and then there is nothing to edit.
      if (row < 0) break;
      std::string typed = LListViewItemText(this, BankImportIds::kList, row, BankImportIds::kColAllocation);
      if (LPromptForText(&typed, "Allocation", m_view, "Account number this line is posted against:",
                         "importtransaction", nullptr, "OK"))
        SetRowAllocation(row, typed.c_str());
      break;
    }
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

bool LImportTransactionWindow::OnOK() {
  std::string account = LPullDownSelectedText(this, BankImportIds::kAccount);
  const std::vector<LStatementImportRow> rows = GatherRows();
  LAnswers answers;
  // Each pass calls the import again with the same rows and the answers collected so far. If the
  // first pass asks something, the answer goes into answers and the second pass can get beyond
  // that point. Declining a question returns false and leaves the window open.
  for (;;) {
    const LOperationOutcome outcome = ImportStatementRows(m_profile, account.c_str(), rows, LOsAccountLoginName(), answers, m_result);
    if (outcome.IsQuestion()) {
      if (!LAskDocumentQuestion(this, outcome, answers)) return false;
      continue;
    }
    if (outcome.IsRefused()) {
      // A refusal about the account gets a message box; others show as a tip at the control the
      // outcome names, or at the list when it names none (0).
      if (outcome.control == BankImportIds::kAccount)
        LShowInfoMessage(this, outcome.message.c_str(), outcome.title.c_str());
      else
        LShowBubbleTip(this, outcome.control ? outcome.control : BankImportIds::kList, outcome.message.c_str());
      return false;
    }
    // What is neither a question nor a refusal and still was not saved is a failure, shown as an
    // error with the window left open for another try.
    if (!outcome.IsSaved()) {
      LShowErrorMessage(this, outcome.message.c_str());
      return false;
    }
    break;
  }
  (void)LFindCashAccount(m_profile, account.c_str(), m_account);
  // The user is told what reached the books: how many lines were posted to which account, and
  // which were on the books already.
  const size_t posted = m_result.posted.size();
  // Just the count 1 takes the singular; zero, possible when all lines were skipped, reads "0
  // transactions were posted".
  std::string text = posted == 1 ? std::string("1 transaction was posted to ") + account + "."
                                 : std::to_string(posted) + " transactions were posted to " + account + ".";
  if (!m_result.skipped.empty()) {
    text += "\n\nThese lines were imported into this account before and were not posted again:\n";
    // Lists at most 10 skipped lines to keep the message box short. With 13 skipped, 10 are listed
    // and "... and 3 more" follows; with exactly 10 there is no such ending. The explicit size_t
    // is needed because the literal 10 is an int.
    const size_t shown = std::min<size_t>(m_result.skipped.size(), 10);
    for (size_t i = 0; i < shown; ++i) text += "\n" + m_result.skipped[i];
    if (shown < m_result.skipped.size())
      text += "\n... and " + std::to_string(m_result.skipped.size() - shown) + " more";
  }
  LShowInfoMessage(this, text.c_str(), "Import Transactions");
  return true;
}

void LImportTransactionWindow::OnHelp() { LOpenHelpTopic("importtransaction"); }

void LImportTransactionWindow::OnResize(int width, int height) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  // Prefers the measured client size and falls back on the passed size in a direction where the
  // measurement gave nothing.
  LayOut(w > 0 ? w : width, h > 0 ? h : height);
}

void LImportTransactionWindow::RelayoutForClientSize(int widthPixels, int heightPixels) {
  LayOut(widthPixels, heightPixels);
}

void LImportTransactionWindow::LayOut(int width, int height) {
  // A resize can come before OnCreate has made the controls; without the list there is nothing to
  // place.
  if (!LFindListView(this, BankImportIds::kList)) return;
  // Below this size the previous layout stays, which keeps the subtractions below from producing
  // negative widths and heights.
  if (width < LLayoutCharWidths(this, 40) || height < LLayoutCharHeights(this, 20)) return;
  const int m = LLayoutCharWidths(this, 1.75f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.4f), s = LLayoutCharWidths(this, 1);
  const int choice = LLayoutCharHeights(this, kLChoiceRowLines);
  int y = m;
  LSetControlRect(this, BankImportIds::kIntro, {m, y, width - 2 * m, line});
  y += line + g;
  // The buttons are fixed to the bottom edge and the group box takes what is left between them and
  // the intro, so extra height goes to the list.
  const int buttonsTop = height - m - line;
  const int groupBottom = buttonsTop - g;
  LSetControlRect(this, BankImportIds::kGroup, {m, y, width - 2 * m, groupBottom - y});
  const int inner = m + s, top = y + line + g;
  const int labelWidth = LMeasureLabelText(this, "Account:") + s;
  // Centres the label beside the taller pull-down: with a choice height of 30 and a line of 20 it
  // sits 5 pixels lower.
  LSetControlRect(this, BankImportIds::kAccountLabel, {inner, top + (choice - line) / 2, labelWidth, line});
  const int pullDownWidth = std::min(width - 2 * inner - labelWidth - s, LLayoutCharWidths(this, 40));
  LSetControlRect(this, BankImportIds::kAccount, {inner + labelWidth + s, top, pullDownWidth, choice});
  const int listTop = top + choice + g;
  // The list keeps a height of at least two lines even when the group box has less room than that.
  LListViewSetRect(this, BankImportIds::kList, kImportColumns,
                   {inner, listTop, width - 2 * inner, std::max(2 * line, groupBottom - g - listTop)});
  // Both buttons get one width, fitted to the longer caption plus padding and never under 12
  // character widths, so translated or larger text still fits.
  const int buttonWidth = std::max({LMeasureLabelText(this, "Cancel"), LMeasureLabelText(this, "Import")}) + 4 * s;
  const int w = std::max(buttonWidth, LLayoutCharWidths(this, 12));
  LSetControlRect(this, kLCmdHelp, {m, buttonsTop, line, line});
  LSetControlRect(this, kLCmdCancel, {width - m - w, buttonsTop, w, line});
  // Placed from the right edge, left of Cancel with a gap of s. With width 600, m 10, w 80 and s
  // 6, Cancel starts at 510 and Import at 424, ending at 504.
  LSetControlRect(this, kLCmdOK, {width - m - 2 * w - s, buttonsTop, w, line});
  // Every layout selects the first account when none is chosen.
  if (LPullDownGetSelection(this, BankImportIds::kAccount) < 0 && LPullDownGetCount(this, BankImportIds::kAccount) > 0)
    LPullDownSelect(this, BankImportIds::kAccount, 0);
}

// Blocks until the window closes, so profile and owner have to last that long; the path is copied
// into the window. The result is that of the modal run.
bool OpenImportTransactionWindow(LWindow* owner, LProfile& profile, const char* path) {
  LImportTransactionWindow window(profile, path);
  return window.Run(owner);
}
