// The general-ledger view: the lines of a reference or of an account's period, coloured by the
// account, edited in the journal entry dialog or taken out of the ledger.
#include "windows/ledger/general_ledger_window.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/tool_window.h"
#include "ui/window/window_services.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/ledger/journal_rows.h"

namespace {

namespace LedgerRow = LJournalRowIds;

// The list's control ID and the window's commands. Toolbar, shortcuts, double-click and
// right-click menu share these command numbers, so OnCommand handles an action the same way
// whichever of them sent it.
enum : int { kLedgerList = 107, kCmdLedgerDelete = 109, kCmdLedgerEdit = 110, kCmdLedgerSelection = 111,
             kCmdLedgerRefresh = 112, kCmdLedgerFocus = 115, kCmdLedgerMenu = 2001 };

const LToolBarItemRow kLedgerTools[] = {
    {0, kCmdLedgerDelete, 363, "Delete", "Delete", "Delete selected entries"},
    {0, kCmdLedgerEdit, 412, "Edit", "Edit", "Edit selected entry"},
    {0, kCmdLedgerRefresh, 362, "Refresh", "Refresh", "Show current selected period entries"},
};
// Passed both to the window, which acts on the keys, and to the toolbar, whose items carry the
// same commands. A command's number has to match in the two tables.
const LShortcutRow kLedgerKeys[] = {
    {kLKeyCommand | kLKeyDelete, 0, 0, kCmdLedgerDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, kCmdLedgerEdit},
    {kLKeyCommand | 'R', 0, 0, kCmdLedgerRefresh},
};

// The modal list behind both drill-downs. OnCreate builds the controls and fills the list; from
// then on each edit, delete or refresh changes the ledger first, if at all, and then has FillRows
// read it again, so the list holds no state of its own that could go stale. What to show is fixed
// at construction.
class LGeneralLedgerViewWindow : public LToolbarWindow {
 public:
  // Null strings become empty ones and are copied, so the selection's pointers need not outlive
  // this call; the profile is held by reference and must outlive the window. The mode depends on
  // whether reference is null, not on whether it is empty: "" still selects the reference view.
  LGeneralLedgerViewWindow(LProfile& profile, const LGeneralLedgerSelection& selection)
      : m_business(profile), m_reference(selection.reference ? selection.reference : ""),
        m_account(selection.account ? selection.account : ""), m_start(selection.start ? selection.start : ""),
        m_end(selection.end ? selection.end : ""), m_byReference(selection.reference != nullptr),
        m_sorter(profile) {}

  void Run(LWindow* owner) {
    DoModal(owner ? owner->m_view : nullptr, "JournalViewWindow", 151, 33, 151, 30);
  }

  void OnCreate() override {
    SetHelpTopic("journallistspecial");
    m_infoBar.Create();
    m_statusBar.Create(this);
    if (m_platformWindow) m_platformWindow->SetTitle("View Journal - General Ledger Transactions");
    SetShortcutTable(kLedgerKeys, static_cast<int>(std::size(kLedgerKeys)));
    CreateToolBar(kLedgerTools, static_cast<int>(std::size(kLedgerTools)), kLedgerKeys,
                  static_cast<int>(std::size(kLedgerKeys)));
    LCreateListView(this, kLedgerList, LListFlags{{true}}, {0, 0, 1, 1});
    // "JournalViewWindow" is the key the columns are set up under here and saved under in
    // OnDestroy; the two must stay the same, or saved columns would not be found again.
    LListViewSetColumns(this, kLedgerList, kLJournalRowColumns, "JournalViewWindow");
    LListViewSorterAttach(&m_sorter, this, kLedgerList);
    LListViewSetBackgroundColor(nullptr, this, kLedgerList, GetListBackgroundColor());
    LListViewSetSelectionCommand(this, kLedgerList, kCmdLedgerSelection);
    LListViewSetDoubleClickCommand(this, kLedgerList, kCmdLedgerEdit);
    LListViewSetFocusCommand(this, kLedgerList, kCmdLedgerFocus);
    if (LCocoaListViewManager* manager = LFindListManager(this, kLedgerList))
      manager->SetRightClickCommand(kCmdLedgerMenu);
    // Comes last because FillRows needs the list, the attached sorter, the status bar and the
    // toolbar's commands.
    FillRows();
  }

  void OnDestroy() override {
    // Runs before the base class's teardown, while the list still exists to have its columns read.
    LListViewSaveAndDetach(this, kLedgerList, "JournalViewWindow");
    LToolbarWindow::OnDestroy();
  }


  void OnResize(int width, int height) override {
    LToolbarWindow::OnResize(width, height);
    // A resize can arrive before OnCreate has made the list; the base class has then done all
    // there is to do.
    if (!LFindListView(this, kLedgerList)) return;
    int x = 0, y = 0, w = 0, h = 0;
    GetClientRect(&x, &y, &w, &h);
    // Leaves 5 pixels free on every side: a client area 400 wide gives a list 390 wide, starting 5
    // in.
    LListViewSetRect(this, kLedgerList, kLJournalRowColumns, {x + 5, y + 5, w - 10, h - 10});
    LListViewAdjustColumns(this, kLedgerList, kLJournalRowColumns);
  }

  // The reference's lines on any day, or the account's lines of the period.
  void FillRows() {
    // Starts from an empty list, so a refill never doubles rows; the selection goes with them,
    // which is why the command states are updated at the end.
    LListViewDeleteAllRows(this, kLedgerList);
    LJournalRows rows(m_business);
    std::vector<LJournalRowLine> lines;
    // In the reference view the dates and the account are passed empty and the filter picks the
    // lines by reference; an empty reference lets every line through. In the account view the
    // filter accepts everything, as the period and the account have already narrowed the reading.
    const bool all = m_byReference;
    (void)LReadJournalRowLines(
        m_business, all ? "" : m_start.c_str(), all ? "" : m_end.c_str(), all ? std::string() : m_account,
        [&](const LLedgerLine& line) { return !all || m_reference.empty() || m_reference == line.reference.c_str(); },
        lines);
    LListViewBeginUpdates(this, kLedgerList);
    for (const LJournalRowLine& line : lines) {
      const int row = rows.Add(this, kLedgerList, line);
      // The colour goes to the index Add has just returned. The resort comes after the loop, since
      // it may move rows and make such an index point elsewhere.
      LListViewSetRowBackground(this, kLedgerList, row, LAccountRowColor(line.account.c_str()));
    }
    const int count = static_cast<int>(lines.size());
    LListViewEndUpdates(this, kLedgerList);
    LListViewSorterResort(this, kLedgerList);
    char status[300];
    snprintf(status, sizeof status, "%s - %d lines", kLProductName, count);
    m_statusBar.SetText(status, 0);
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    // Can be called when there is no view or list yet, and then has nothing to read a selection
    // from.
    if (!m_view || !LFindListView(this, kLedgerList)) return;
    const int selected = LListViewGetSelectedCount(this, kLedgerList);
    m_toolBar.EnableCommand(kCmdLedgerDelete, selected > 0);
    m_toolBar.EnableCommand(kCmdLedgerEdit, selected == 1);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case kCmdLedgerDelete: DeleteSelected(); break;
      case kCmdLedgerEdit: Edit(); break;
      case kCmdLedgerRefresh: FillRows(); break;
      case kCmdLedgerMenu: {
        LMenu menu;
        LMenu::Create(&menu, this, "");
        menu.AddItem(kCmdLedgerEdit, "Edit");
        menu.AddSeparator();
        menu.AddItem(kCmdLedgerDelete, "Delete");
        const int selected = LListViewGetSelectedCount(this, kLedgerList);
        // The menu is made anew for each click, so its items are enabled here by the same rule as
        // the toolbar's: one row for Edit, at least one for Delete.
        menu.EnableItem(kCmdLedgerEdit, selected == 1);
        menu.EnableItem(kCmdLedgerDelete, selected > 0);
        LMenu::PopUpAtMouse(this, &menu, false);
        break;
      }
      // Nothing to do but leave the switch: the call below it brings the toolbar in line with the
      // new selection.
      case kCmdLedgerSelection: case kCmdLedgerFocus: break;
      default: LToolbarWindow::OnCommand(command, extraDetail); return;
    }
    UpdateCommandStates();
  }

 private:
  void Edit() {
    // Checked again although the toolbar button is disabled, because the shortcut and the
    // double-click send the same command.
    if (LListViewGetSelectedCount(this, kLedgerList) != 1) return;
    // The entry is identified by the texts in the row's cells, not by a position among the lines
    // read: sorting can reorder the rows, and FillRows does not keep its lines.
    const int row = LListViewGetSelectedRow(this, kLedgerList);
    std::string ref;
    std::string date;
    std::string journal;
    ref = LListViewItemText(this, kLedgerList, row, LedgerRow::kColRef);
    date = LListViewItemText(this, kLedgerList, row, LedgerRow::kColDate);
    journal = LListViewItemText(this, kLedgerList, row, LedgerRow::kColJournal);
    (void)OpenJournalEntryDialog(this, m_business, ref.c_str(), date.c_str(), journal.c_str());
    // Refills whatever the dialog returned, so the rows match the ledger even if nothing was
    // recorded.
    FillRows();
  }

  // Takes the selected rows' transactions out of the ledger, each once; a document they belong
  // to stays.
  void DeleteSelected() {
    if (LListViewGetSelectedCount(this, kLedgerList) == 0) return;
    if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete selected journal entries?", "Confirm delete",
                               "Delete", "Cancel"))
      return;
    // All keys are gathered before the first transaction is taken out, so the rows are read while
    // they still describe the ledger as shown.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int row = 0; row < LListViewGetRowCount(this, kLedgerList); ++row)
      if (LListViewIsRowSelected(this, kLedgerList, row))
        entries.emplace_back(LListViewItemText(this, kLedgerList, row, LedgerRow::kColDate),
                             LListViewItemText(this, kLedgerList, row, LedgerRow::kColRef));
    // Each transaction once, by its day and reference: a reference's view shows it on several
    // days, each a transaction of its own. A transaction another selected row already took
    // finds nothing.
    std::set<std::pair<std::string, std::string>> done;
    // Two selected rows of 2024-03-01 with reference "A1" lead to one call; a third row with "A1"
    // on 2024-03-02 is another pair and gets its own.
    for (const auto& entry : entries)
      if (done.insert(entry).second) (void)UnpostLedgerTransaction(m_business, entry.first.c_str(), entry.second.c_str());
    FillRows();
  }

  LProfile& m_business;
  std::string m_reference, m_account, m_start, m_end;
  // Kept apart from m_reference, since an empty m_reference occurs in both views.
  bool m_byReference;
  LJournalRowSorter m_sorter;
};

}  // namespace

void ShowGeneralLedgerWindow(LWindow* owner, LProfile& profile, const LGeneralLedgerSelection& selection) {
  // The window can live on the stack because Run is modal and returns after it has closed.
  LGeneralLedgerViewWindow window(profile, selection);
  window.Run(owner);
}

void ShowLedgerTransactionsForReference(LWindow* owner, LProfile& profile, const char* reference) {
  LGeneralLedgerSelection selection;
  // Null is turned into "" here; left null, it would switch the window to the account view.
  selection.reference = reference ? reference : "";
  ShowGeneralLedgerWindow(owner, profile, selection);
}

void ShowLedgerTransactionsForAccount(LWindow* owner, LProfile& profile, const char* account, const char* start,
                                      const char* end) {
  LGeneralLedgerSelection selection;
  // reference stays null, which is what selects the account view. A null account, start or end
  // becomes an empty string in the window's constructor.
  selection.account = account;
  selection.start = start;
  selection.end = end;
  ShowGeneralLedgerWindow(owner, profile, selection);
}
