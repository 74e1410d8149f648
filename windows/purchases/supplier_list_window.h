#pragma once
// The supplier list: every supplier with what is owed to it, the due date of its oldest open bill
// and its telephone number. From it suppliers are added and edited (the supplier window), deleted
// (DeleteSupplier, after one question; a supplier with transactions is named and kept), found,
// e-mailed, sent a statement (printed, previewed, e-mailed, faxed or saved as a PDF, each for a
// period asked first), exported for mail merge and imported from a CSV file. In select mode another window
// picks one supplier name. Rows come from the Suppliers look-up table, as the web list reads them.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/business_list_sorter.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;
struct LSupplierStatementJob;

// Control IDs and commands.
namespace LSupplierListIds {
enum : int {
  kList = 101,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdFind = 1008,
  kCmdFindNext = 1009, kCmdMenu = 1021, kCmdSelection = 1022, kCmdRefill = 1031, kCmdStatement = 2001,
  kCmdStatementMenu = 2002, kCmdPrintStatement = 2003, kCmdPreviewStatement = 2004, kCmdEmailStatement = 2005,
  kCmdFaxStatement = 2006, kCmdSaveStatementPdf = 2007,
  kCmdEmail = 3001, kCmdExport = 4021, kCmdImport = 4022,
};
// The list's columns.
enum : int { kColName = 0, kColBalance, kColDueDate, kColPhone };
}  // namespace LSupplierListIds

class LSupplierListWindow : public LRecordListWindow {
 public:
  LSupplierListWindow(LProfile& profile, bool selectMode);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  // Every supplier in the list's sort, the selected supplier (or the one named select) kept
  // selected.
  void Fill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;

 private:
  // The balance sorts as an amount, the due date as a date.
  class Sorter : public LBusinessListSorter {
   public:
    using LBusinessListSorter::LBusinessListSorter;
    bool SortKey(int column, const char* text, int64_t* key) const override;
  };

  LListViewSorter& ListSorter() override { return m_sorter; }
  void PopUpMenu() override;
  void Edit(bool adding) override;
  void DeleteSelected() override;
  void EmailSupplier();
  void PopUpStatementMenu();
  // The statement commands 2003 to 2007 for the one selected supplier.
  void Statement(int command);
  void Export();
  // The Suppliers key of the row's supplier; empty when it is gone.
  std::string KeyOfName(const std::string& name) const;

  Sorter m_sorter;
  std::vector<LSupplierSummary> m_rows;  // as last filled
};

// The "Statement Period" dialog the statement commands ask first (the desktop sets it: the dialog
// lives with the customer statements): fills the job's period; false when cancelled. Without one
// the statement takes the automatic period.
void LSetSupplierStatementPeriodAsk(std::function<bool(LWindow* owner, LSupplierStatementJob& job)> ask);

// Runs the list in select mode over owner: true with name set when a supplier was chosen.
bool ChooseSupplier(LWindow* owner, LProfile& profile, LShortString& name);

// The main window's Suppliers command: the list in normal mode.
void ShowSupplierList(LWindow* owner, LProfile& profile);
