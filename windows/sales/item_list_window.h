#pragma once
// The item list: every item of the business in a sortable list under a find row. From it items are
// added and edited (the item window), deleted (DeleteItem, after one question; a recurring invoice
// that uses an item stops the deletion there), their tax changed in place, found, and imported
// from a CSV file or from another business. In select mode another window picks one item code.
//
// Main thread only.

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/business_list_sorter.h"
#include "ui/controls/list_view.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LItemListIds {
enum : int {
  kList = 101, kFindLabel = 102, kFind = 103, kClear = 104,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005,
  kCmdMenu = 1021, kCmdSelection = 1022, kCmdFindChanged = 1023, kCmdFind = 2005, kCmdFindNext = 2006,
  kCmdImportCsv = 4022, kCmdImportBusiness = 4023, kCmdReport = 4024,
};
// The list's columns.
enum : int { kColCode = 0, kColDescription, kColTax, kColPrice, kColCost, kColQuantity, kColLastUsed };
}  // namespace LItemListIds

class LItemListWindow : public LRecordListWindow, public LListViewExtColumnHandler {
 public:
  LItemListWindow(LProfile& profile, bool selectMode);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  // The tax cell's choices, and a choice taken: the item's TaxRate becomes the choice's number.
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;

  // Every item whose code or description holds the find text, sorted as the list sorts, the
  // selected code (or select) kept selected.
  void Refill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;
  void UpdateCommandStates() override;

 private:
  // The amount and quantity columns sort by their numbers.
  class Sorter : public LBusinessListSorter {
   public:
    using LBusinessListSorter::LBusinessListSorter;
    bool SortKey(int column, const char* text, int64_t* key) const override;
  };

  const LVColDynamicGlobal* Columns() const override;
  LListViewSorter& ListSorter() override { return m_sorter; }
  bool TakeSelection() override;
  void LayOut(int x, int y, int width, int height) override;
  void PopUpMenu() override;
  void Edit(bool adding) override;
  void DeleteSelected() override;

  Sorter m_sorter;
  LVColDynamicGlobal m_columns[8];  // the first titled by the business's item code title
  LShortString m_codeTitle;
};

// The main window's Items command: the list in normal mode.
void ShowItemList(LWindow* owner, LProfile& profile);

// The list's inventory report (command 4024), registered by the program: it asks for the sort and
// shows the report over the list (null: the Report button stays disabled).
void LSetInventoryReportCommand(void (*command)(LWindow* owner, LProfile& business));
