// The budget windows: the editor with its Adjust Row Value and Edit Row Values dialogs, the
// creation wizard, and the budget list.
#include "windows/ledger/budget_windows.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "ui/window/wizard.h"
#include "windows/ledger/dialog_rows.h"
#include "windows/ledger/ledger_dialog_runs.h"

namespace {

namespace BudgetWindowIds = LBudgetWindowIds;
namespace W = LBudgetWizardIds;
namespace BudgetList = LBudgetListIds;

// ---- Adjust Row Value ----

class LBudgetAdjustRowDlg : public LDialogBase {
 public:
  // The dialog works on the caller's editor by reference, so the editor must outlive it.
  // LBudgetWindow runs it modally over its own m_editor, which does. offersCurrent is settled
  // before the dialog opens and decides whether the start list has a second item.
  LBudgetAdjustRowDlg(LBudgetEditor& editor, bool offersCurrent) : m_editor(editor), m_offersCurrent(offersCurrent) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Adjust Row Value", 480, 221, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, kLPlaceOverOwner);
  }

  // A static function because the template stores a plain callback: it gets the window but no
  // dialog object, so it can use control IDs and static data only. What depends on the instance is
  // filled in OnCreate.
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, BudgetWindowIds::kAdjustStartLabel, "Start:");
    LCreateLayoutPullDown(w, BudgetWindowIds::kAdjustStart);
    LCreateLayoutStaticText(w, BudgetWindowIds::kAdjustGroup, "Adjust each monthly amount in this row");
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, BudgetWindowIds::kIncrease, "Increase");
    LCreateLayoutRadioButton(w, BudgetWindowIds::kDecrease, "Decrease");
    LCreateLayoutStaticText(w, BudgetWindowIds::kPercentLabel, "Enter percentage:");
    LCreateLayoutTextInput(w, BudgetWindowIds::kPercent, LEditFlags());
    LLayOutDialogRows(w, {{BudgetWindowIds::kAdjustStartLabel, {{BudgetWindowIds::kAdjustStart, 24, true}}},
                          {0, {{BudgetWindowIds::kAdjustGroup, 40, true}}},
                          {-1, {{BudgetWindowIds::kIncrease, 24, true}}},
                          {-1, {{BudgetWindowIds::kDecrease, 24, true}}},
                          {BudgetWindowIds::kPercentLabel, {{BudgetWindowIds::kPercent, 24, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("budgetadjustrowvalue");
    LPullDownAddItem(this, BudgetWindowIds::kAdjustStart, "First month");
    // This item must stay second, because OnOK reads selection index 1 as the current month. When
    // it is left out, index 0 is the sole choice and the adjustment starts at the first month.
    if (m_offersCurrent) LPullDownAddItem(this, BudgetWindowIds::kAdjustStart, "Currently selected month");
    LPullDownSelect(this, BudgetWindowIds::kAdjustStart, 0);
    LRadioButtonSetState(this, BudgetWindowIds::kIncrease, true);
    LSetControlPrompt(this, BudgetWindowIds::kPercent, "%");
  }


  // Applies the change to the editor from inside the dialog; the caller only redraws the row after
  // true. The percentage goes over as trimmed text and the editor judges it. An outcome that is
  // not saved shows its message and returns false, which keeps the dialog open with the typed
  // value.
  bool OnOK() override {
    std::string text = LControlText(this, BudgetWindowIds::kPercent);
    LShortString percent;
    LTrimmedCopy(text.c_str(), percent);
    const LBudgetAdjustStart start =
        LPullDownGetSelection(this, BudgetWindowIds::kAdjustStart) == 1 ? LBudgetAdjustStart::kCurrentMonth : LBudgetAdjustStart::kFirstMonth;
    const LBudgetAdjustWay way =
        LRadioButtonGetState(this, BudgetWindowIds::kDecrease) ? LBudgetAdjustWay::kDecrease : LBudgetAdjustWay::kIncrease;
    const LOperationOutcome outcome = m_editor.AdjustRow(start, way, percent.c_str());
    if (outcome.IsSaved()) return true;
    LShowOutcome(this, outcome, BudgetWindowIds::kPercent);
    return false;
  }

 private:
  LBudgetEditor& m_editor;
  bool m_offersCurrent;
};

// ---- Edit Row Values ----

class LBudgetRowValuesDlg : public LDialogBase {
 public:
  // Title and months are copied, but texts stays a reference to the caller's vector: it supplies
  // the starting values and receives the typed ones on OK.
  LBudgetRowValuesDlg(const std::string& title, const std::vector<std::string>& months, std::vector<std::string>& texts)
      : m_title(title), m_months(months), m_texts(texts) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    // Has to be set before CreateFromTemplate, since the static Layout reads s_count to know how
    // many labels and inputs to create.
    s_count = static_cast<int>(m_months.size());
    // More than 12 months get the full width of 1136; 12 or fewer get 1136 - 96 = 1040, so a
    // thirteenth month has 96 more to stand in.
    LDialogTemplate::Set(&t, m_title.c_str(), s_count > 12 ? 1136 : 1136 - 96, 109, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, kLPlaceOverOwner);
  }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LDialogRow labels{0, {}}, inputs{0, {}};
    // Control IDs are a base plus the month index. Thirteen months use labels 103 to 115 and
    // inputs 117 to 129; a fifteenth would give its label 103 + 14 = 117, the ID of the first
    // input, so the bases must move apart before longer years are allowed.
    for (int k = 0; k < s_count; ++k) {
      LCreateLayoutStaticText(w, BudgetWindowIds::kMonthLabel + k, "");
      LCreateLayoutTextInput(w, BudgetWindowIds::kMonthInput + k, LEditFlagsOf({}, kLEditAlignRight));
      labels.cells.push_back({BudgetWindowIds::kMonthLabel + k, 8, true});
      inputs.cells.push_back({BudgetWindowIds::kMonthInput + k, 8, true});
    }
    LLayOutDialogRows(w, {labels, inputs});
    if (withStandardButtons) LCreateStandardButtons(w, false);
  }

  void OnCreate() override {
    // Runs over the months, not the texts: a month beyond the end of m_texts starts with an empty
    // input.
    for (int k = 0; k < static_cast<int>(m_months.size()); ++k) {
      LSetControlText(this, BudgetWindowIds::kMonthLabel + k, m_months[k].c_str());
      LSetControlText(this, BudgetWindowIds::kMonthInput + k, k < static_cast<int>(m_texts.size()) ? m_texts[k].c_str() : "");
    }
  }

  // Writes the inputs back into the caller's vector, one entry per month in month order. Nothing
  // is checked here, so the dialog closes on OK whatever was typed and SetRowMonthTexts gets the
  // raw texts. Cancel does not come through here and leaves the vector as it was.
  bool OnOK() override {
    m_texts.assign(m_months.size(), "");
    std::string text;
    for (int k = 0; k < static_cast<int>(m_months.size()); ++k) {
      text[0] = 0;
      text = LControlText(this, BudgetWindowIds::kMonthInput + k);
      m_texts[k] = text;
    }
    return true;
  }

 private:
  static inline int s_count = 12;  // the layout callback's month count (main thread only)
  std::string m_title;
  std::vector<std::string> m_months;
  std::vector<std::string>& m_texts;
};

// ---- The editor ----

class LBudgetWindow : public LDialogBase, public LListViewExtColumnHandler {
 public:
  explicit LBudgetWindow(LProfile& profile) : m_profile(profile) {}

  // Opens the budget before any window is built, because the title, columns and rows come from the
  // opened editor. If opening fails, the outcome is shown over the owner and no window appears. A
  // null key is treated as an empty one.
  bool Run(LWindow* owner, const char* key) {
    m_key = key ? key : "";
    m_opened = m_editor.Open(m_profile, m_key.c_str());
    if (!m_opened.IsSaved()) {
      LShowOutcome(owner, m_opened);
      return false;
    }
    s_months = m_editor.MonthCount();
    LDialogTemplate t;
    LDialogTemplate::Set(&t, m_editor.Title(), 620, 400, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutListView(w, BudgetWindowIds::kList, LListFlags{{true}});
    LCreateLayoutButton(w, BudgetWindowIds::kCopyAcross, "Copy Across");
    LCreateLayoutButton(w, BudgetWindowIds::kAdjust, "Adjust Row Value ...");
    LCreateLayoutButton(w, BudgetWindowIds::kClear, "Clear");
    LCreateLayoutButton(w, BudgetWindowIds::kEditValues, "Edit Values...");
    // The list scrolls sideways through the months: its least width fits a small screen.
    LLayOutDialogRows(w, {{0, {{BudgetWindowIds::kList, 50, true, 14}}, 100},
                          {0, {{BudgetWindowIds::kCopyAcross, 12}, {BudgetWindowIds::kAdjust, 18}, {BudgetWindowIds::kClear, 8}, {BudgetWindowIds::kEditValues, 14},
                               {-1, 1, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("budgetmain");
    std::vector<LVColDynamicGlobal> columns;
    const std::vector<std::string>& titles = m_editor.ColumnTitles();
    // Builds one list column per editor title: the account column is 24 wide, the second 12 and
    // the months 10 each. The entries hold bare pointers into the editor's title strings, so those
    // must not change while the columns are being set.
    for (size_t i = 0; i < titles.size(); ++i)
      columns.push_back({titles[i].c_str(), i == 0 ? 24 : i == 1 ? 12 : 10, static_cast<uint64_t>(i == 0 ? 0 : 1), i == 0});
    columns.push_back({nullptr, 0, 0, false});
    std::vector<LVExtCol> kinds;
    // Columns 0 and 1 get no cell kind and so cannot be typed into; the months start at column 2.
    // The entry with -1 ends the array.
    for (size_t i = 2; i < titles.size(); ++i) kinds.push_back({static_cast<int32_t>(i), kLCellEditable});
    kinds.push_back({-1, 0});
    // Kept in a member because the list is given a pointer to the array. The local vector would be
    // gone when OnCreate returns.
    m_kinds = kinds;
    LListViewSetColumnsEx(this, BudgetWindowIds::kList, columns.data(), nullptr, this, m_kinds.data());
    LListViewSetBackgroundColor(nullptr, this, BudgetWindowIds::kList, GetListBackgroundColor());
    LListViewSetDoubleClickCommand(this, BudgetWindowIds::kList, BudgetWindowIds::kEditValues);
    LListViewSetSelectionCommand(this, BudgetWindowIds::kList, BudgetWindowIds::kCmdSelection);
    LSetControlToolTipWithShortcut(this, kLCmdOK, "Save budget.", nullptr, 0);
    FillRows();
    UpdateCommandStates();
  }


  // Returns at once while the list does not exist yet. Copy Across needs a current column, which
  // gives the month to copy from, and exactly one selected row. Adjust needs only the current
  // column, where a negative value means none.
  void UpdateCommandStates() override {
    if (!LFindListView(this, BudgetWindowIds::kList)) return;
    const int selected = LListViewGetSelectedCount(this, BudgetWindowIds::kList);
    const bool current = m_editor.CurrentColumn() >= 0;
    LEnableControl(this, BudgetWindowIds::kCopyAcross, current && selected == 1);
    LEnableControl(this, BudgetWindowIds::kAdjust, current);
    LEnableControl(this, BudgetWindowIds::kEditValues, LBudgetEditor::CanEditValues(selected));
    LEnableControl(this, BudgetWindowIds::kClear, m_editor.CanClear());
  }

  void OnCommand(int command, int extraDetail) override {
    // Read once before the switch, and may be -1 when no row is selected, so the cases that index
    // rows with it have to check first.
    const int row = LListViewGetSelectedRow(this, BudgetWindowIds::kList);
    switch (command) {
      case BudgetWindowIds::kCopyAcross:
        if (LListViewGetSelectedCount(this, BudgetWindowIds::kList) != 1) break;
        m_editor.CopyAcross(row);
        ShowRow(row);
        break;
      case BudgetWindowIds::kAdjust: {
        LBudgetAdjustRowDlg dialog(m_editor, m_editor.OffersCurrentMonth(row));
        // Redraws the editor's current row, which is the editor's own notion and need not be the
        // list's selected row. ShowRow ignores a negative row, so no check is needed here.
        if (dialog.Run(this)) ShowRow(m_editor.CurrentRow());
        break;
      }
      case BudgetWindowIds::kClear:
        // Clear can touch more than one row, so the whole list is refilled instead of one line
        // being redrawn.
        m_editor.Clear();
        FillRows();
        break;
      case BudgetWindowIds::kEditValues: {
        // Repeats the button's condition because a double click sends this command directly,
        // without regard to the button's state. Without it a row of -1 would index the editor's
        // rows.
        if (row < 0 || LListViewGetSelectedCount(this, BudgetWindowIds::kList) != 1) break;
        std::vector<std::string> texts;
        m_editor.RowMonthTexts(row, texts);
        const std::vector<std::string>& titles = m_editor.ColumnTitles();
        // Drops the account column and the one after it, leaving the month titles: 14 titles give
        // 12 months. The order matches the texts from RowMonthTexts, which is what pairs each
        // label with its input.
        std::vector<std::string> months(titles.begin() + 2, titles.end());
        LBudgetRowValuesDlg dialog(m_editor.Rows()[row].account, months, texts);
        if (dialog.Run(this)) {
          m_editor.SetRowMonthTexts(row, texts);
          ShowRow(row);
        }
        break;
      }
      case BudgetWindowIds::kCmdSelection: break;
      default: LDialogBase::OnCommand(command, extraDetail); return;
    }
    // Reached by every handled command, since copying, clearing or editing can change which
    // buttons apply. Commands passed to the base class return before it.
    UpdateCommandStates();
  }

  // A month cell's text committed: read as money, the total recomputed.
  void OnEndEdit(int, int row, int column, const char* text, LCocoaView*) override {
    // The list's columns are the editor's cells after the account column.
    m_editor.CommitCell(row, column - 1, text ? text : "");
    // The whole row is redrawn, not just the edited cell: the typed text gives way to the editor's
    // own text for the amount, and the total in the same row may have changed.
    ShowRow(row);
    UpdateCommandStates();
  }

  // The one place where this window calls the editor's Save. A refusal returns false, so the
  // window stays open with the edits still in m_editor and the user can correct them and try
  // again.
  bool OnOK() override {
    const LOperationOutcome outcome = m_editor.Save();
    if (outcome.IsSaved()) return true;
    LShowOutcome(this, outcome);
    return false;
  }

 private:
  void FillRows() {
    LListViewDeleteAllRows(this, BudgetWindowIds::kList);
    for (size_t i = 0; i < m_editor.Rows().size(); ++i) {
      const LBudgetEditorRow& row = m_editor.Rows()[i];
      // The pointers borrow the row's strings for the length of the add call. The account comes
      // first, so cell n of the editor lands in list column n + 1, the shift that ShowRow and
      // OnEndEdit rely on too.
      std::vector<const char*> texts = {row.account.c_str()};
      for (const std::string& cell : row.cells) texts.push_back(cell.c_str());
      LListViewAddRowTexts(this, BudgetWindowIds::kList, texts.data(), static_cast<int>(texts.size()));
    }
  }
  // Rewrites only the amount cells of one line and leaves the account text alone, so the list
  // keeps its selection and scroll position. Rows out of range, -1 included, are ignored.
  void ShowRow(int row) {
    if (row < 0 || row >= static_cast<int>(m_editor.Rows().size())) return;
    const LBudgetEditorRow& r = m_editor.Rows()[row];
    for (size_t c = 0; c < r.cells.size(); ++c)
      LListViewSetItemText(this, BudgetWindowIds::kList, row, static_cast<int>(c) + 1, r.cells[c].c_str());
  }

  static inline int s_months = 12;
  LProfile& m_profile;
  std::string m_key;
  LBudgetEditor m_editor;
  LOperationOutcome m_opened;
  std::vector<LVExtCol> m_kinds;
};

// ---- The wizard ----

class LBudgetCreatePage : public LWizardPage {
 public:
  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Create New Budget", 608, 180, &Layout, false);
    return t;
  }
  // Ignores the last argument, the request for standard buttons, so the page never creates OK and
  // Cancel of its own.
  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutStaticText(w, W::kIntro, "Specify the start of the fiscal year and type for the new budget.");
    LCreateLayoutStaticText(w, W::kDateLabel, "Date:");
    LCreateLayoutDatePicker(w, W::kDate, 0);
    LCreateLayoutStaticText(w, W::kTypeGroup, "Choose Budget Type");
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, W::kBalanceSheet, "Balance Sheet (ending balance)");
    LCreateLayoutRadioButton(w, W::kProfitAndLoss, "Profit and Loss (all activity for the year)");
    LLayOutDialogRows(w, {{0, {{W::kIntro, 50, true}}},
                          {W::kDateLabel, {{W::kDate, 14}, {-1, 1, true}}},
                          {0, {{W::kTypeGroup, 50, true}}},
                          {0, {{W::kBalanceSheet, 50, true}}},
                          {0, {{W::kProfitAndLoss, 50, true}}}});
  }
  void OnCreate() override {
    SetHelpTopic("budgetcreate");
    LRadioButtonSetState(this, W::kProfitAndLoss, true);
    LDatePickerSetTime(this, W::kDate, time(nullptr));
    LDatePickerRestrictToDate(this, W::kDate);
  }
  // Copies the choices into values, which outlives the page's controls. Nothing is refused here;
  // CreateBudget judges the date and type after the wizard has closed. Only one radio button needs
  // reading, because the two form a group.
  bool OnOK() override {
    values.profitAndLoss = LRadioButtonGetState(this, W::kProfitAndLoss);
    LFormatDate(LDatePickerGetTime(this, W::kDate), values.startDate);
    return true;
  }

  LBudgetCreateValues values;
};

class LBudgetCreateWizard : public LWizard {
 public:
  // The page is a member, so it is already constructed when the body passes its address, and it
  // lives as long as the wizard. RunCreateBudgetWizard reads the answers from it after DoModal.
  LBudgetCreateWizard() { AddPage(&m_page, LBudgetCreatePage::Template(), "Create New Budget", "Choose Budget Type", true); }
  LBudgetCreatePage m_page;
};

// ---- The list ----

const LVColDynamicGlobal kListColumns[] = {{"Budget", 30, 0, false}, {"Description", 14, 0, true},
                                           {"Last Used", 14, 0, false}, {nullptr, 0, 0, false}};
// Kept apart from the other tools because OnCreate puts it in front of them only when the list was
// opened in select mode.
const LToolBarItemRow kSelectTool = {0, BudgetList::kCmdSelect, 387, "Select", "Select", "Select this Budget"};
const LToolBarItemRow kBudgetTools[] = {
    {0, BudgetList::kCmdAdd, 388, "Add", "Add", "Add a new Budget"},
    {0, BudgetList::kCmdDelete, 390, "Delete", "Delete", "Delete selected Budget"},
    {0, BudgetList::kCmdEdit, 391, "Edit", "Edit", "Edit details of the selected Budget"},
};
const LShortcutRow kBudgetKeys[] = {
    {kLKeyCommand | 'N', 0, 0, BudgetList::kCmdAdd},          {kLKeyCommand | kLKeyDelete, 0, 0, BudgetList::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, BudgetList::kCmdEdit},    {kLKeyReturn, 0, 0, BudgetList::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, BudgetList::kCmdFind},         {kLKeyCommand | 'G', 0, 0, BudgetList::kCmdFindNext},
};
constexpr int kBudgetKeyCount = static_cast<int>(sizeof kBudgetKeys / sizeof kBudgetKeys[0]);
const char kSortSettings[] = "BudgetListSortSettings";
// Find looks in column 0 only, the budget key; -1 ends the array.
const int kBudgetFindColumns[] = {0, -1};

const int kBudgetToolCommands[] = {BudgetList::kCmdDelete, BudgetList::kCmdEdit, BudgetList::kCmdSelect, 0};
const LRecordListKind kBudgetList = {
    "BudgetList", 120, 119, "Budgets", "BudgetList", "budgetlist", BudgetList::kList, BudgetList::kCmdSelection,
    BudgetList::kCmdDoubleClick, BudgetList::kCmdMenu, nullptr, kSortSettings, nullptr, kBudgetFindColumns,
    {"Find Budget", "No budget found", "No more budgets matching '%s' could be found."}, nullptr, kListColumns, kBudgetToolCommands, {}};

}  // namespace

// Returns true whatever happened, even when the budget could not be opened or the editor was
// cancelled, so the result says nothing about success. Both callers here discard it.
bool OpenBudgetWindow(LWindow* owner, LProfile& profile, const char* key) {
  LBudgetWindow window(profile);
  (void)window.Run(owner, key);
  return true;
}

// Nothing is stored until the wizard has finished, so cancelling it leaves no trace. CreateBudget
// returns the new key, which the editor is then opened on. The result is true even if that editor
// is cancelled, because the budget already exists by then.
bool RunCreateBudgetWizard(LProfile& profile, LWindow* owner) {
  LBudgetCreateWizard wizard;
  if (!wizard.DoModal(owner ? owner->m_view : nullptr, "Create New Budget Wizard")) return false;
  LShortString key;
  const LOperationOutcome outcome = CreateBudget(profile, wizard.m_page.values, key);
  if (!outcome.IsSaved()) {
    LShowOutcome(owner, outcome);
    return false;
  }
  (void)OpenBudgetWindow(owner, profile, key.c_str());
  return true;
}

LBudgetListWindow::LBudgetListWindow(LProfile& profile, bool withSelect)
    : LRecordListWindow(profile, kBudgetList, withSelect) {}

LBudgetListWindow::~LBudgetListWindow() = default;

// The order matters: the frame and list must exist before Fill can add rows, and the command
// states come last because they depend on the row and selection counts.
void LBudgetListWindow::OnCreate() {
  std::vector<LToolBarItemRow> tools;
  if (m_selectMode) tools.push_back(kSelectTool);
  tools.insert(tools.end(), std::begin(kBudgetTools), std::end(kBudgetTools));
  CreateFrame(tools.data(), static_cast<int>(tools.size()), kBudgetKeys, kBudgetKeyCount);
  CreateList();
  Fill();
  LShortString table;
  // Watching the table needs an open business and a table that opens. Otherwise the window still
  // works, but the list is refilled only by its own commands.
  if (m_business.IsOpen() && LOpenTable(table, m_business.DataFolder(), "Budgets", "ID"))
    m_refresh.Watch(this, BudgetList::kList, 0, {table.c_str()}, [this] { Fill(); });
  UpdateCommandStates();
}

void LBudgetListWindow::Fill(const char* select) {
  // Must be read before the rows are deleted, as the selection goes with them. Resort gets it at
  // the end to put the selection back after sorting. A null select stands for the present
  // selection; EditSelected passes the edited key instead.
  const std::string selected = SelectionToKeep(select, 0);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, BudgetList::kList);
  m_rows.clear();
  ListBudgets(m_business, m_rows);
  for (const LBudgetListRow& row : m_rows) {
    const char* texts[] = {row.key.c_str(), row.description.c_str(), row.lastUsed.c_str()};
    LListViewAddRowTexts(this, BudgetList::kList, texts, 3);
  }
  Resort(selected);
}

// Edit and Select need exactly one row, while Delete takes several. Find Next also needs an
// earlier search to continue. A command not named here, such as Add, is always enabled.
bool LBudgetListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, BudgetList::kList);
  const int rows = LListViewGetRowCount(this, BudgetList::kList);
  switch (command) {
    case BudgetList::kCmdDelete: return selected > 0;
    case BudgetList::kCmdEdit:
    case BudgetList::kCmdSelect: return selected == 1;
    case BudgetList::kCmdFind: return rows > 0;
    case BudgetList::kCmdFindNext: return rows > 0 && Searched();
    default: return true;
  }
}

void LBudgetListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case BudgetList::kCmdAdd:
      (void)RunCreateBudgetWizard(m_business, this);
      Fill();
      break;
    case BudgetList::kCmdDelete: DeleteSelected(); break;
    case BudgetList::kCmdEdit: EditSelected(); break;
    case BudgetList::kCmdDoubleClick:
      // In select mode a double click does not open the editor. EditSelected itself does nothing
      // unless exactly one row is selected.
      if (!m_selectMode && LListViewGetSelectedCount(this, BudgetList::kList) > 0) EditSelected();
      break;
    case BudgetList::kCmdMenu:
      PopUpMenuRows({{BudgetList::kCmdSelect, "Select this Item"}, {BudgetList::kCmdAdd, "Add New Budget"},
                     {BudgetList::kCmdDelete, "Delete Budget(s)"}, {BudgetList::kCmdEdit, "Edit this Budget"},
                     {0, nullptr}, {BudgetList::kCmdFind, "Find Budget"},
                     {BudgetList::kCmdFindNext, "Find Next Budget"}},
                    kBudgetKeys, kBudgetKeyCount, BudgetList::kCmdSelect);
      break;
    case BudgetList::kCmdFind: RunFind(false); break;
    case BudgetList::kCmdFindNext: RunFind(true); break;
    case BudgetList::kCmdSelection: break;
    case BudgetList::kCmdSelect: break;  // no caller takes a budget from the list
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LBudgetListWindow::DeleteSelected() {
  std::vector<std::string> keys = LListViewSelectedColumnTexts(this, BudgetList::kList, 0);
  // The texts of column 0 are the budget keys. An empty first key counts as no selection, so the
  // operation is not started.
  if (keys.empty() || keys.front().empty()) return;
  (void)LRunOperation(this, [&](const LAnswers& answers) { return DeleteBudgets(m_business, keys, answers); });
  // Runs whatever the outcome was, so the list shows what is stored after a refusal as well as
  // after a deletion.
  Fill();
}

void LBudgetListWindow::EditSelected() {
  const std::vector<std::string> keys = LListViewSelectedColumnTexts(this, BudgetList::kList, 0);
  if (keys.size() != 1 || keys.front().empty()) return;
  (void)OpenBudgetWindow(this, m_business, keys.front().c_str());
  // The key is passed along so the edited budget is selected again, wherever sorting has put its
  // row.
  Fill(keys.front().c_str());
}

void ShowBudgetList(LWindow* owner, LProfile& profile) {
  LBudgetListWindow window(profile, false);
  window.Run(owner);
}
