// The chart of accounts window: the rows and their order, the window's furniture and layout, the
// fill, the sort by a column, and the commands: new, edit, delete, restore, the standard accounts,
// find and find next.
#include "windows/ledger/account_list_window.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/color.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/linked_accounts_dialog.h"

namespace {

namespace Chart = LAccountListIds;

const LVColDynamicGlobal kAccountListColumns[] = {{"Number", 9, 0, false},  {"Name", 14, 0, true},  {"Balance", 14, 1, false},
                                       {"Type", 14, 2, false},   {"Header", 8, 2, false}, {"Bank", 6, 2, false},
                                       {nullptr, 0, 0, false}};

const LToolBarItemRow kChartTools[] = {
    {0, Chart::kCmdNew, 388, "New", "New", "Add a new account"},
    {0, Chart::kCmdEdit, 391, "Edit", "Edit", "Edit this account"},
    {0, Chart::kCmdDelete, 390, "Delete", "Delete", "Delete selected account(s)"},
    {0, Chart::kCmdRestore, 417, "Restore", "Restore", "Restore the account"},
};

const LShortcutRow kChartKeys[] = {
    {kLKeyCommand | 'N', 0, 0, Chart::kCmdNew},      {kLKeyReturn, 0, 0, Chart::kCmdEdit},
    {kLKeyCommand | kLKeyDelete, 0, 0, Chart::kCmdDelete}, {kLKeyCommand | 'R', 0, 0, Chart::kCmdRestore},
    {kLKeyCommand | 'D', 0, 0, Chart::kCmdStandard}, {kLKeyCommand | 'F', 0, 0, Chart::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, Chart::kCmdFindNext},
};
constexpr int kChartKeyCount = static_cast<int>(sizeof kChartKeys / sizeof kChartKeys[0]);

const LRGBColor kGroupText = {0, 0, 0xB900};
const LRGBColor kGroupBackground = {0xF000, 0xF000, 0xFF00};
const LRGBColor kHeaderText = {0, 0xB900, 0};
const LRGBColor kDeletedBackground = {0xFF00, 0xBE00, 0xFF00};

long long NumberValue(const std::string& number) { return strtoll(number.c_str(), nullptr, 10); }

// The default order within the rows of accounts: by type, then by number as an integer.
bool DefaultLess(const LAccountListRow& a, const LAccountListRow& b) {
  if (a.type != b.type) return a.type < b.type;
  return NumberValue(a.number) < NumberValue(b.number);
}

LAccountListRow GroupRow(int type, int64_t balance) {
  LAccountListRow group;
  group.group = true;
  group.type = type;
  group.description = GetAccountTypePluralName(type);
  group.balance = balance;
  group.header = true;
  return group;
}

bool MiscInt(const LProfile& profile, const char* record, const char* field, int fallback, int* out) {
  LDataRecord misc;
  *out = fallback;
  if (!profile.m_dataStore || !LReadMiscRecord(profile, record, misc)) return false;
  *out = misc.GetInt(field, fallback);
  return true;
}

bool SetMiscText(const LProfile& profile, const char* record, const char* field, const char* value) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  options.Get(misc.c_str(), record);
  options.SetString(field, value);
  return options.Commit();
}

const int kAccountToolCommands[] = {Chart::kCmdEdit, Chart::kCmdDelete, Chart::kCmdRestore, 0};
const LRecordListKind kAccountList = {
    "AccountList", 100, 95, "Chart of Accounts", nullptr, "accountlist", Chart::kList, Chart::kCmdSelection,
    Chart::kCmdEdit, Chart::kCmdMenu, nullptr, nullptr, nullptr, nullptr, {}, nullptr, kAccountListColumns, kAccountToolCommands, {}};

}  // namespace

std::vector<LAccountListRow> LAccountListRows(const LProfile& profile, bool showDeleted, bool* anyDeleted) {
  if (anyDeleted) *anyDeleted = false;
  std::vector<LAccountListRow> accounts;
  // One scan gives the rows and each type's total (SumAccountTypeBalances: every non-header
  // account of the type, deleted ones included).
  std::map<int, int64_t> sums;
  LShortString table;
  if (profile.IsOpen() && LOpenTable(table, profile.DataFolder(), kAccountsTable, "ID")) {
    LLedgerAccountRow shown;
    LDataTableScan scan(table.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      LReadLedgerAccountRow(scan.Record(), shown);
      if (shown.header == 0) {
        int64_t& sum = sums[shown.type];
        if (__builtin_add_overflow(sum, shown.totalBalance, &sum)) sum = shown.totalBalance < 0 ? INT64_MIN : INT64_MAX;
      }
      if (shown.deleted != 0 && anyDeleted) *anyDeleted = true;
      if (shown.deleted != 0 && !showDeleted) continue;
      LAccountListRow row;
      row.number = scan.Record().Key();
      row.description = shown.description.c_str();
      row.header = shown.header != 0;
      row.cash = shown.cash != 0;
      row.balance = row.header ? 0 : shown.totalBalance;
      row.type = shown.type;
      row.deleted = shown.deleted != 0;
      row.order = static_cast<int>(accounts.size());
      accounts.push_back(std::move(row));
    }
  }
  std::stable_sort(accounts.begin(), accounts.end(), DefaultLess);
  std::vector<LAccountListRow> rows;
  rows.reserve(accounts.size() + 5);
  for (size_t i = 0; i < accounts.size(); ++i) {
    if (i == 0 || accounts[i].type != accounts[i - 1].type) rows.push_back(GroupRow(accounts[i].type, sums[accounts[i].type]));
    rows.push_back(std::move(accounts[i]));
  }
  return rows;
}

// ---- Sorting by a column ----

int LAccountListWindow::Sorter::Compare(const char*, const char*) {
  const std::vector<LAccountListRow>& rows = m_window.m_rows;
  if (m_data1 == 0 || m_data2 == 0 || m_data1 > rows.size() || m_data2 > rows.size()) return 0;
  const size_t ia = m_data1 - 1, ib = m_data2 - 1;
  const LAccountListRow &a = rows[ia], &b = rows[ib];
  auto byPlace = [&] { return ia < ib ? -1 : ia > ib ? 1 : 0; };
  switch (m_column) {
    case Chart::kColName:
    case Chart::kColBalance: {
      // The group rows first, in type order; then every account.
      if (a.group != b.group) return a.group ? -1 : 1;
      if (a.group) return a.type < b.type ? -1 : a.type > b.type ? 1 : 0;
      int c = 0;
      if (m_column == Chart::kColName) {
        c = strcasecmp(a.description.c_str(), b.description.c_str());
      } else {
        const int64_t x = a.balance < 0 ? -a.balance : a.balance, y = b.balance < 0 ? -b.balance : b.balance;
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      if (!m_ascending) c = -c;
      return c ? c : byPlace();
    }
    case Chart::kColNumber:
    case Chart::kColType: {
      // Types in the direction asked, each under its group row, numbers always ascending.
      if (a.type != b.type) return (a.type < b.type) == m_ascending ? -1 : 1;
      if (a.group != b.group) return a.group ? -1 : 1;
      const long long x = NumberValue(a.number), y = NumberValue(b.number);
      return x < y ? -1 : x > y ? 1 : byPlace();
    }
    default: return byPlace();
  }
}

// ---- The window ----

LAccountListWindow::LAccountListWindow(LProfile& profile)
    : LRecordListWindow(profile, kAccountList, false), m_sorter(*this) {}

void LAccountListWindow::OnCreate() {
  CreateFrame(kChartTools, static_cast<int>(sizeof kChartTools / sizeof kChartTools[0]), kChartKeys, kChartKeyCount);
  LCreateCheckBox(this, Chart::kShowDeleted, "Also show recently deleted accounts", {0, 0, 1, 1});
  LCreateStaticText(this, Chart::kDigitsLabel, "Number of digits in account number:", {0, 0, 1, 1});
  LCreateTextInputWithFlags(this, Chart::kDigits, LEditFlagsOf({kLEditNumbersOnly}), {0, 0, 1, 1});
  int count = 4;
  (void)MiscInt(m_business, kMiscCompany, "NumberOfDigits", 4, &count);
  LSetControlInt(this, Chart::kDigits, count);
  CreateList();
  LListViewSetBackgroundColor(nullptr, this, Chart::kList, GetListBackgroundColor());
  FillList();
  if (m_business.IsOpen()) {
    LShortString table;
    if (LOpenTable(table, m_business.DataFolder(), kAccountsTable, "ID"))
      m_refresh.Watch(this, Chart::kList, Chart::kColNumber, {table.c_str()}, [this] { FillList(); });
  }
  UpdateCommandStates();
}

void LAccountListWindow::Closing() {
  const int digits = LGetControlInt(this, Chart::kDigits);
  if (digits > 0) (void)StoreDigits(false);
}

void LAccountListWindow::LayOut(int x, int y, int w, int h) {
  const int margin = LLayoutCharWidths(this, 1), gap = LLayoutCharWidths(this, 0.75f);
  const int line = LLayoutCharHeights(this, 1.23f), row = LLayoutCharHeights(this, 1.8f);
  const int labels[] = {Chart::kDigitsLabel, Chart::kShowDeleted};
  const int label = LLabelColumnWidth(this, labels, 1);
  // The check box as wide as its text needs (its box and a gap beside the label's measure).
  const int box = LLabelColumnWidth(this, labels + 1, 1) + LLayoutCharWidths(this, 3);
  const int top = y + (row - line) / 2;
  LSetControlRect(this, Chart::kDigitsLabel, {x + margin, top, label, line});
  LSetControlRect(this, Chart::kDigits, {x + margin + label + gap, top, LLayoutCharWidths(this, 10), line});
  LSetControlRect(this, Chart::kShowDeleted, {x + w - margin - box, top, box, line});
  LListViewSetRect(this, Chart::kList, kAccountListColumns, {x, y + row, w, h - row});
  // The name takes the width the other columns leave.
  LListViewResizeColumns(this, Chart::kList, 6, Chart::kColName, LLayoutCharWidths(this, 14));
}

void LAccountListWindow::FillList(const char* select) {
  // Box 100 is offered only while some account is marked deleted.
  std::string selected = select ? select : SelectedNumber();
  m_refresh.Filled();
  bool anyDeleted = false;
  m_rows = LAccountListRows(m_business, LCheckBoxGetState(this, Chart::kShowDeleted), &anyDeleted);
  if (!anyDeleted && LCheckBoxGetState(this, Chart::kShowDeleted)) {
    LCheckBoxSetState(this, Chart::kShowDeleted, false);
    m_rows = LAccountListRows(m_business, false);
  }
  LEnableControl(this, Chart::kShowDeleted, anyDeleted);
  LListViewBeginUpdates(this, Chart::kList);
  LListViewDeleteAllRows(this, Chart::kList);
  LShortString money;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const LAccountListRow& r = m_rows[i];
    money.Clear();
    m_business.FormatMoney(r.balance, money);
    const int at = LListViewAddRowWithData(this, Chart::kList, r.group ? "" : r.number.c_str(), -1, i + 1);
    if (at < 0) continue;
    LListViewSetItemText(this, Chart::kList, at, Chart::kColName, r.description.c_str());
    LListViewSetItemText(this, Chart::kList, at, Chart::kColBalance, money.c_str());
    LListViewSetItemText(this, Chart::kList, at, Chart::kColType, GetAccountTypeName(r.type));
    LListViewSetItemText(this, Chart::kList, at, Chart::kColHeader, r.group || r.header ? "Yes" : "No");
    LListViewSetItemText(this, Chart::kList, at, Chart::kColBank, r.group || r.header ? "" : r.cash ? "Yes" : "No");
    if (r.group) {
      LListViewSetRowTextColor(this, Chart::kList, at, kGroupText);
      LListViewSetRowBackground(this, Chart::kList, at, kGroupBackground);
    } else if (r.deleted) {
      LListViewSetRowBackground(this, Chart::kList, at, kDeletedBackground);
    } else if (r.header) {
      LListViewSetRowTextColor(this, Chart::kList, at, kHeaderText);
      LListViewSetRowBackground(this, Chart::kList, at, kGroupBackground);
    }
  }
  LListViewEndUpdates(this, Chart::kList);
  if (!selected.empty()) SelectNumber(selected);
}

std::string LAccountListWindow::SelectedNumber() {
  const std::vector<std::string> numbers = SelectedNumbers();
  return numbers.empty() ? "" : numbers.front();
}

std::vector<std::string> LAccountListWindow::SelectedNumbers() {
  std::vector<std::string> numbers;
  std::string text;
  for (int row = 0; row < LListViewGetRowCount(this, Chart::kList); ++row)
    if (LListViewIsRowSelected(this, Chart::kList, row) && !(text = LListViewItemText(this, Chart::kList, row, Chart::kColNumber)).empty())
      numbers.emplace_back(text);
  return numbers;
}

void LAccountListWindow::SelectNumber(const std::string& number) {
  for (int row = 0; row < LListViewGetRowCount(this, Chart::kList); ++row)
    if (number == LListViewItemText(this, Chart::kList, row, Chart::kColNumber)) {
      LListViewSelectRow(this, Chart::kList, row);
      LListViewScrollToRow(this, Chart::kList, row);
      break;
    }
  LFocusControl(this, Chart::kList);
}

bool LAccountListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, Chart::kList);
  switch (command) {
    case Chart::kCmdEdit: return selected == 1;
    case Chart::kCmdDelete: return selected > 0;
    case Chart::kCmdRestore: {
      if (selected != 1) return false;
      const std::string number = SelectedNumber();
      for (const LAccountListRow& row : m_rows)
        if (!row.group && row.number == number) return row.deleted;
      return false;
    }
    case Chart::kCmdFindNext: return !m_findText.IsEmpty();
    default: return true;
  }
}

void LAccountListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case Chart::kShowDeleted: FillList(); break;
    case Chart::kCmdNew: AddAccount(); break;
    case Chart::kCmdEdit:
      if (IsCommandEnabled(Chart::kCmdEdit)) EditAccount();
      break;
    case Chart::kCmdDelete: DeleteAccounts(); break;
    case Chart::kCmdRestore: RestoreAccount(); break;
    case Chart::kCmdStandard: CreateStandard(); break;
    case Chart::kCmdFind: Find(false); break;
    case Chart::kCmdFindNext: Find(true); break;
    case Chart::kCmdSelection: {
      // Group rows never stay selected. A group row reached alone (by the arrow keys) hands the
      // selection on to the account beyond it in the direction moved, so the keys pass the groups.
      const int count = LListViewGetRowCount(this, Chart::kList);
      const int selected = LListViewGetSelectedCount(this, Chart::kList);
      int alone = -1;
      for (int row = 0; row < count; ++row)
        if (LListViewIsRowSelected(this, Chart::kList, row) && LListViewItemText(this, Chart::kList, row, 0).empty()) {
          LListViewSetRowSelected(this, Chart::kList, row, false);
          if (selected == 1) alone = row;
        }
      if (alone >= 0) {
        const int next = alone < m_lastRow && alone > 0 ? alone - 1 : alone + 1;
        if (next >= 0 && next < count && !LListViewItemText(this, Chart::kList, next, 0).empty()) {
          LListViewSetRowSelected(this, Chart::kList, next, true);
          LListViewScrollToRow(this, Chart::kList, next);
        }
      }
      m_lastRow = LListViewGetSelectedRow(this, Chart::kList);
      break;
    }
    case Chart::kCmdMenu:
      PopUpMenuRows({{Chart::kCmdEdit, "Edit Account"}, {0, nullptr}, {Chart::kCmdDelete, "Delete Account"},
                     {Chart::kCmdRestore, "Restore Deleted Account"}, {0, nullptr}, {Chart::kCmdFind, "Find Account"},
                     {Chart::kCmdFindNext, "Find Next Account"}},
                    kChartKeys, kChartKeyCount);
      break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

bool LAccountListWindow::StoreDigits(bool checked) {
  char text[64] = {};
  LGetControlText(this, Chart::kDigits, text, sizeof text);
  const long digits = strtol(text, nullptr, 10);
  if (checked && (digits < 1 || digits > 25)) {
    LShowBubbleTip(this, Chart::kDigits, "Number of digits in account number should be greater than 0 but less than 26.");
    return false;
  }
  // Edit and closing keep any count a dialog can use; the dialogs refuse numbers of another length.
  if (digits < 1 || digits > 25) return false;
  return SetMiscText(m_business, kMiscCompany, "NumberOfDigits", std::to_string(digits).c_str());
}

void LAccountListWindow::Recalculate() {
  LRecalculateAccountsArgs args;
  args.business = &m_business;
  LCallbackProgressTask task("Recalculating accounts...",
                             [&args](LWaitHandler* waiter) { return RebuildAccountBalances(*waiter, args); });
  if (!LProgressTask::Run(&task, m_view)) {
    LBlockingWaitHandler waiter;
    (void)RebuildAccountBalances(waiter, args);
  }
}

void LAccountListWindow::AddAccount() {
  if (!StoreDigits(true)) return;
  const std::string remembered = SelectedNumber();
  RunAddNewAccountDialog(this, m_business, nullptr);
  FillList(remembered.c_str());
  Recalculate();
  FillList(remembered.c_str());
}

void LAccountListWindow::EditAccount() {
  (void)StoreDigits(false);
  const std::string number = SelectedNumber();
  if (number.empty()) return;
  LShortString saved;
  if (RunAccountPropertiesDialog(this, m_business, number.c_str(), &saved)) FillList(saved.c_str());
  else SelectNumber(number);
}

void LAccountListWindow::DeleteAccounts() {
  if (LListViewGetRowCount(this, Chart::kList) == 0) return;
  int confirm1 = 0, confirm2 = 0;
  (void)MiscInt(m_business, kMiscOptions, "ConfirmAccountDeletion1", 0, &confirm1);
  (void)MiscInt(m_business, kMiscOptions, "ConfirmAccountDeletion2", 0, &confirm2);
  int firstChanged = -1;
  std::string text;
  LShortString table;
  if (!m_business.IsOpen() || !LOpenTable(table, m_business.DataFolder(), kAccountsTable, "ID")) return;
  std::vector<std::pair<int, std::string>> selected;
  for (int row = 0; row < LListViewGetRowCount(this, Chart::kList); ++row)
    if (LListViewIsRowSelected(this, Chart::kList, row) && !(text = LListViewItemText(this, Chart::kList, row, 0)).empty())
      selected.emplace_back(row, text);
  for (const auto& [row, number] : selected) {
    LDataRecord account;
    const bool found = account.Load(table.c_str(), number.c_str());
    LLongString message;
    if (found && account.GetBool("IsAccountUsed", false)) {
      message.AppendFormat("Can't delete the account '%s'.\nThis account has been used in a transaction.", number.c_str());
    } else if (found && account.GetInt64("TotalBalance", 0) != 0) {
      message.AppendFormat("Can't delete the account '%s'.\nThis account still has an outstanding balance.",
                           number.c_str());
    }
    if (!message.IsEmpty()) {
      LMessageBox box(m_view, message.c_str(), "Delete");
      box.m_style = kLAlertWarning;
      box.Show();
      continue;
    }
    const bool permanently = found && account.GetBool("Deleted", false);
    account.Reset();
    int& confirmed = permanently ? confirm2 : confirm1;
    if (!confirmed) {
      LLongString question;
      if (permanently)
        question.AppendFormat("Are you sure you want to permanently delete \"%s\" account - you will not be able to "
                              "view this account again ?",
                              number.c_str());
      else
        question.AppendFormat("Are you sure you want to delete \"%s\" account ?", number.c_str());
      bool dontAsk = false;
      if (!AskWithTwoButtonsAndCheckBox(m_view, question.c_str(), "Confirm delete", "Don't show this message again",
                                        &dontAsk, "Delete", "Cancel"))
        continue;
      if (dontAsk) {
        confirmed = 1;
        (void)SetMiscText(m_business, kMiscOptions,
                          permanently ? "ConfirmAccountDeletion2" : "ConfirmAccountDeletion1", "1");
      }
    }
    if (!found) continue;  // gone since the fill: asked, nothing written
    switch (DeleteAccount(m_business, number.c_str())) {
      case LAccountDeletion::kDeleted:
      case LAccountDeletion::kRemoved:
        if (firstChanged < 0) firstChanged = row;
        break;
      case LAccountDeletion::kFailed: LShowErrorMessage(this, "The account could not be deleted."); break;
      default: break;  // used or given a balance meanwhile: kept
    }
  }
  if (firstChanged < 0) return;
  FillList("");
  const int select = LCheckBoxGetState(this, Chart::kShowDeleted) ? firstChanged : std::max(0, firstChanged - 1);
  if (select < LListViewGetRowCount(this, Chart::kList)) {
    LListViewSelectRow(this, Chart::kList, select);
    LListViewScrollToRow(this, Chart::kList, select);
  }
  OnCommand(Chart::kCmdSelection, 0);
  LFocusControl(this, Chart::kList);
}

void LAccountListWindow::RestoreAccount() {
  if (!IsCommandEnabled(Chart::kCmdRestore)) return;
  const std::string number = SelectedNumber();
  if (!::RestoreAccount(m_business, number.c_str())) {
    LShowErrorMessage(this, "The account could not be restored.");
    return;
  }
  FillList(number.c_str());
}

void LAccountListWindow::CreateStandard() {
  if (!CreateDefaultChartOfAccounts(m_business)) LShowErrorMessage(this, "The standard accounts could not all be saved.");
  FillList();
}

void LAccountListWindow::Find(bool next) {
  static const int kNumber[] = {Chart::kColNumber, -1};
  static const int kName[] = {Chart::kColName, -1};
  int start = 0;
  if (!next) {
    std::string typed = m_findText.c_str();
    if (!LPromptForText(&typed, "Find Account", m_view, "Enter the search term here:", nullptr, nullptr, "OK")) return;
    LTrimmedCopy(typed.c_str(), m_findText);
  } else {
    if (m_findText.IsEmpty()) return;
    start = m_findStart;
  }
  if (FindListRowByText(this, Chart::kList, kNumber, m_findText.c_str(), start, &m_findStart) ||
      FindListRowByText(this, Chart::kList, kName, m_findText.c_str(), start, &m_findStart))
    return;
  m_findStart = 0;
  LLongString message;
  if (next) {
    message.AppendFormat("No more accounts matching '%s' could be found.", m_findText.c_str());
    LShowInfoMessage(this, message.c_str(), "Search Complete");
    return;
  }
  for (int row = 0; row < LListViewGetRowCount(this, Chart::kList); ++row) LListViewSetRowSelected(this, Chart::kList, row, false);
  message.AppendFormat("No matching '%s' could be found.", m_findText.c_str());
  LShowInfoMessage(this, message.c_str(), "No Account Found");
}

void ShowChartOfAccounts(LWindow* owner, LProfile& profile) {
  {
    LAccountListWindow window(profile);
    window.Run(owner);
  }
  if (AreDefaultAccountsMissing(profile)) (void)ShowLinkedAccountsDialog(owner, profile);
}
