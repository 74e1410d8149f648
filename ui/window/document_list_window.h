#pragma once
// LDocumentListWindow: the one list window of the document kinds (invoices, credit notes, orders,
// quotes, purchase orders, bills, payments, cheques). A kind row (LDocumentListKind) says what a
// kind's list has: its title and placement, its controls and the commands they post, the filters
// it shows (period with start and end pickers, a customer or supplier pull-down, a keyword, the
// Recorded/Draft/All type), where its filters and column widths are kept, its find texts and its
// footer. The window builds the filter row and the list from the row, keeps the filters in
// Options, refills, finds, shows the footer and runs select mode; each kind adds its tool bar, its
// rows and its own commands through the virtual operations below.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/text/string.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"

class LDocumentRecord;
class LListViewSorter;
class LMenu;
class LProfile;
class LWindow;
struct LVColDynamicGlobal;

// The controls of a list window; 0 where the kind has none (a list without a period has no
// pickers either).
struct LDocumentListControls {
  int list;
  int periodLabel, period, startLabel, start, endLabel, end;
  int partyLabel, party;      // the customer or supplier pull-down
  int keywordLabel, keyword;  // a text input
  int typeLabel, type;        // Recorded, Draft, All
};

// The commands the list and its filters post; 0 where the kind has none.
struct LDocumentListCommands {
  int select, doubleClick, find, findNext, menu, selection, refill;
  int period, startDate, endDate, party, keyword, type;
};

struct LDocumentListKind {
  const char* title;
  const char* placement;  // the window name of DoModal, its width and minimum width (30 and 15 high)
  int width, minWidth;
  const char* helpTopic;
  const char* selectHelpTopic;  // in select mode
  const char* columnSettings;   // where the column widths are kept; null: not kept
  const char* filterPrefix;     // the Options fields: prefix + "FilterPeriod", "FilterType" ...
  const char* party;            // "Customer" or "Supplier": the kept pull-down's field
  const char* partyLabel;       // "Customer:"; null: the list has no such pull-down
  const char* keywordLabel;     // "Keyword:"; null: no keyword
  const char* typeLabel;        // "Display Invoices:"; null: no type filter
  LDocumentListControls ids;
  LDocumentListCommands commands;
  int numberColumn;  // what SelectedNumbers reads
  int amountColumn;  // what the footer sums of a selection
  const int* findColumns;  // ended by -1
  LListSearchTexts search;
  const char* footer;          // "%d Invoices. Total %s": the rows' count and total; null: none
  const char* selectedFooter;  // "Selected %d Invoices. Total %s": a selection of more than one
  const char* selectPrompt;    // OK in select mode without a selection: "Please select an invoice"
  bool focusAfterFill;         // the list takes the keyboard focus after each fill
  bool storesFilterAtOpening;  // the opening keeps the period's dates at once
  bool keepsSelectedKey;       // a fill selects again the row of the number selected, not the index
};

// The type filter's items, indexes 0 to 2, ended by null.
extern const char* const kLDocumentListTypes[];

class LDocumentListWindow : public LToolbarWindow {
 public:
  // select: the window picks one document (SelectedNumber). type: the type shown when none is kept
  // or when it is fixed.
  LDocumentListWindow(LProfile& profile, const LDocumentListKind& kind, bool select, int type, bool typeFixed);
  ~LDocumentListWindow() override;

  // Runs the list modally over owner (may be null) until it is closed.
  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;

  // Lists what the filters take, the row at the first selected index kept selected; the footer
  // then counts and sums them.
  void Refill();
  // The same, then the row of number selected (none when it is not listed).
  void RefillSelecting(const char* number);
  virtual bool IsCommandEnabled(int command);
  // The numbers of the selected rows, in row order.
  std::vector<std::string> SelectedNumbers();
  // The footer's text: the rows' count and total, or the selection's.
  const std::string& Footer() const { return m_footer; }
  // In select mode, the document chosen; empty when none.
  const std::string& SelectedNumber() const { return m_result; }

 protected:
  // The window's title: by default the kind's.
  virtual std::string Title() const { return m_kind.title; }
  // The tool bar, shortcuts and window menu of the kind.
  virtual void CreateTools() = 0;
  // What the kind shows beyond the row's filters, made after them (before the first fill).
  virtual void CreateMoreControls() {}
  // Called once the list is made, before the first fill.
  virtual void ListCreated() {}
  // Called once the window is filled for the first time.
  virtual void Opened() {}
  // Adds the rows the filters take between the list's begin and end of updates, counting them in
  // m_rows and m_total.
  virtual void FillRows() = 0;
  // Orders the rows after a fill: by default as the user last sorted them.
  virtual void SortRows();
  virtual const LVColDynamicGlobal* Columns() const = 0;
  virtual LListViewSorter& ListSorter() = 0;
  // The filter row's items from left to right.
  virtual std::vector<LListFilterItem> FilterItems() const;
  // The party pull-down's names after "All": by default every customer's.
  virtual std::vector<std::string> PartyNames();
  // The name the party pull-down selects at the opening (empty: "All"): by default the kept one.
  virtual std::string OpeningParty();
  // A command of the kind's own; false when it is none of them (the tool window's then).
  virtual bool RunCommand(int command) = 0;
  // The context menu (command menu).
  virtual void PopUpMenu() = 0;
  // The double click (returnKey false) or Return (the select command) outside select mode.
  virtual void OnDoubleClick(bool /*returnKey*/) {}
  // Keeps the filters in Options; withType: the type too, when the user chose it.
  virtual void StoreFilter(bool withType);
  // The footer's text for the current rows and selection.
  virtual std::string FooterText();
  // True while the window picks a document.
  virtual bool Selecting() const { return m_select; }

  // The period and party filters as the controls stand, read once for a fill.
  struct Filters {
    bool dated = false;
    int64_t first = 0, last = 0;  // the period's days at midnight
    std::string party;            // empty: every customer or supplier
  };
  Filters CurrentFilters();
  // True when a row of a table's figures passes them: its Date within the period, its Customer
  // (Supplier) the one chosen, compared exactly; in a drafts table a form's working draft never
  // passes. value is the caller's buffer for the fields read.
  bool TakesFigures(const Filters& filters, const LDocumentFigures& entry, bool drafts, LLongString& value) const;
  // True when the document of a figures row passes the keyword: its Customer holds it in any case,
  // its number or one of fields (ended by null) as typed, or one of its lines' codes or
  // descriptions as typed; the lines are read into stored, a blank record of the kind, from the
  // record in folder only when the figures did not match.
  bool TakesKeyword(const std::string& keyword, const char* folder, const LDocumentFigures& entry,
                    const char* const* fields, LDocumentRecord& stored) const;
  // The figures of a table over the period shown (a period reads only its months of the look-up
  // table).
  std::shared_ptr<const LFigureList> ReadFigures(const char* folder);
  // The type shown: 0 recorded, 1 drafts, 2 both.
  int TypeShown();
  bool Dated();
  // The selected party's name, empty for "All".
  std::string SelectedParty();
  // The keyword without its leading and trailing blanks.
  std::string Keyword();
  // The period's first and last day at midnight (0 when the period is "All").
  int64_t FirstDay();
  int64_t LastDay();
  // Adds one menu item with its shortcut from keys, enabled as the command is.
  void AddMenuItem(LMenu& menu, int command, const char* title, const LShortcutRow* keys, int keyCount);
  // A context menu item; command 0: a separator.
  struct MenuRow {
    int command;
    const char* title;
  };
  // Pops the items up at the mouse, each enabled as its command is (separators at the top left out).
  void PopUpMenuRows(const std::vector<MenuRow>& rows);
  // Enables the commands of rows on the tool bar.
  void EnableTools(const LToolBarItemRow* rows, int count);
  // Selects the row whose number column holds number; false when there is none.
  bool SelectNumber(const char* number);
  // Watches the tables for another process's changes (after the first fill).
  void WatchTables(const std::vector<const char*>& folders);
  // The text of the selected row's column; empty without one.
  std::string SelectedCell(int column);
  void ShowFooter();

  LProfile& m_business;
  const LDocumentListKind& m_kind;
  bool m_select;
  int m_type;
  bool m_typeFixed;
  std::string m_result;
  std::string m_footer;
  int m_rows = 0;
  int64_t m_total = 0;
  LListSearch m_search;
  LListRefresh m_refresh;  // the rows when another process changes the tables

 private:
  void OnPeriodChanged();
  void OnDateChanged(bool start);
  bool TakeSelection();
  void CreateFilters();
};

template <class T, size_t N>
constexpr int LCountOf(const T (&)[N]) {
  return static_cast<int>(N);
}
