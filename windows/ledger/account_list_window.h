#pragma once
// The chart of accounts window: every account grouped by type under a row with the type's total,
// with its balance (the kept TotalBalance), type, header and bank flags. From it accounts are
// added (the new account dialog), edited (the account properties dialog, which also renumbers an
// account throughout the ledger under the books lock), deleted (marked, or removed for good when
// already marked), restored and found; the standard accounts are created and the required length
// of account numbers is set. Recently deleted accounts show on request.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LAccountListIds {
enum : int {
  kShowDeleted = 100, kDigitsLabel = 101, kDigits = 102, kList = 103,
  kCmdNew = 1001, kCmdEdit = 1002, kCmdDelete = 1003, kCmdRestore = 1004, kCmdStandard = 1005, kCmdFind = 1006,
  kCmdFindNext = 1007, kCmdSelection = 2002, kCmdMenu = 2003,
};
enum : int { kColNumber = 0, kColName, kColBalance, kColType, kColHeader, kColBank };
}  // namespace LAccountListIds

// One row of the list: a group row (empty number) or an account.
struct LAccountListRow {
  std::string number;
  std::string description;
  int64_t balance = 0;
  int type = 0;
  bool header = false;
  bool cash = false;
  bool deleted = false;
  bool group = false;
  int order = 0;  // place in the table scan
};

// The rows of the list in its default order: each type's group row, then its accounts by number
// (numbers compared as integers); deleted accounts only with showDeleted. The group row's balance
// is the sum of TotalBalance over every non-header account of its type, deleted ones included.
// *anyDeleted (may be null) tells whether any account is marked deleted.
std::vector<LAccountListRow> LAccountListRows(const LProfile& profile, bool showDeleted, bool* anyDeleted = nullptr);

class LAccountListWindow : public LRecordListWindow {
 public:
  explicit LAccountListWindow(LProfile& profile);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  // Refills the list, selecting the account number select when given.
  void FillList(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;
  const std::vector<LAccountListRow>& Rows() const { return m_rows; }

 private:
  // Orders the rows as the column clicked asks: name and balance put the five group rows first,
  // number and type keep the groups; the header and bank columns change nothing.
  class Sorter : public LListViewSorter {
   public:
    explicit Sorter(LAccountListWindow& window) : LListViewSorter(-1), m_window(window) {}
    void BeforeSort(int column, bool ascending) override {
      m_column = column;
      m_ascending = ascending;
    }
    int Compare(const char* a, const char* b) override;

   private:
    LAccountListWindow& m_window;
    int m_column = 0;
    bool m_ascending = true;
  };

  LListViewSorter& ListSorter() override { return m_sorter; }
  void LayOut(int x, int y, int width, int height) override;
  void Closing() override;
  bool StoreDigits(bool checked);
  void AddAccount();
  void EditAccount();
  void DeleteAccounts();
  void RestoreAccount();
  void CreateStandard();
  // Find and Find Next look in the numbers first, then in the names.
  void Find(bool next);
  void SelectNumber(const std::string& number);
  std::string SelectedNumber();
  std::vector<std::string> SelectedNumbers();
  void Recalculate();

  Sorter m_sorter;
  std::vector<LAccountListRow> m_rows;  // as last filled, by the row data (index + 1)
  LShortString m_findText;
  int m_findStart = 0;
  int m_lastRow = -1;  // the account row selected last
};

// The main window's chart of accounts command: the window, then the Linked Accounts dialog when
// default accounts are missing.
void ShowChartOfAccounts(LWindow* owner, LProfile& profile);
