#pragma once
// The journal list ("View Journal"): the ledger's lines of a period, one row a line, narrowed by
// journal (the tabs), account and the beginning of the reference. The rows come from the period's
// day files alone (LLedgerReader over the two dates), never from the whole ledger, and follow
// another process's postings. From it entries are added and edited in the journal entry dialog and
// deleted with DeleteJournalEntry (ledger/journal_deletion.h, which the web view calls too: a
// document's transaction goes only with its document, after a question), rows found, journal
// transactions imported from CSV (each transaction posted whole or not at all; older lines are
// never taken out) and the rows exported to CSV or printed, previewed, saved, e-mailed or faxed as
// the "Journal View" report. The period, its dates and the account filter are kept in the
// business's Options (LastJournalPeriod, LastJournalStartDate, LastJournalEndDate,
// JournalListAccountFilterType), the fields the web view keeps.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "foundation/text/string.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"
#include "windows/ledger/journal_rows.h"

class LProfile;
class LReportTable;
class LWindow;
struct LReportColumn;

// The columns of the "Journal View" report.
extern const LReportColumn kLJournalReportColumns[];

// Control IDs and commands.
namespace LJournalListIds {
enum : int {
  kPeriodLabel = 101, kStart = 102, kStartLabel = 103, kEnd = 104, kEndLabel = 105, kPeriod = 106, kList = 107,
  kTabs = 113, kAccountLabel = 118, kAccount = 119, kRefLabel = 120, kRef = 121,
  kCmdAdd = 108, kCmdDelete = 109, kCmdEdit = 110, kCmdSelection = 111, kCmdTab = 112, kCmdPeriod = 114,
  kCmdFocus = 115, kCmdDate = 116, kCmdAccount = 130, kCmdRef = 131, kCmdFind = 132, kCmdFindNext = 133,
  kCmdPrint = 1001, kCmdExportCsv = 1002, kCmdEmail = 1003, kCmdPreview = 1004, kCmdFax = 1005, kCmdSavePdf = 1006,
  kCmdImportCsv = 1007, kCmdMenu = 2001,
};
}  // namespace LJournalListIds

class LJournalListWindow : public LToolbarWindow {
 public:
  explicit LJournalListWindow(LProfile& profile);

  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;

  // Keeps the filters and lists the period's lines they take.
  void Refresh();
  // The report of the rows as the list shows them, with the debit and credit totals.
  void BuildReport(LReportTable& report);
  // Writes the rows to path as the import reads them back; false (error set) when it could not.
  bool ExportRows(const char* path, LShortString& error);
  bool IsCommandEnabled(int command);
  // The period's first and last day as stored dates.
  std::string StartDate();
  std::string EndDate();

 private:
  void FillRows();
  void OnPeriodChanged();
  void PopUpMenu();
  void Add();
  void Edit();
  void DeleteSelected();
  void ExportCsv();
  void ImportCsv();
  void Output(int command);
  void Find(bool next);
  std::string JournalFilter();
  std::string AccountFilter();

  LProfile& m_business;
  LJournalRowSorter m_sorter;
  LListRefresh m_refresh;  // another process's postings (they move the accounts' balances)
  bool m_suppressRefresh = false;
  LListSearch m_search;
};

// The main window's View Journal.
void ShowJournalList(LWindow* owner, LProfile& profile);
