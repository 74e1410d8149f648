#pragma once
// The report view window ("Report: <title>"): one generated report as a list under its title
// block (icon, title, subtitle, up to three summary lines), with its outputs on the tool bar
// (preview, print, save as PDF or CSV, e-mail, fax: windows/preview/report_output.h). A click on
// a column's heading sorts the report's rows by that column (LSortReportRowsByColumn), so the
// outputs show them in that order too. A double click (or Return) on a row hands the row's texts
// to the report's OpenRow: what the report asks to open, the journal view of a reference or of
// an account, is opened over the window (report_drill_down.h), and when the report asks for it
// the rows are generated again and the same row is selected.
//
// LReport::Show opens it through the presenter that LInstallReportViewPresenter installs.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "ui/window/timer_owner.h"
#include "ui/window/tool_window.h"

class LReport;
class LReportRow;

namespace LReportViewIds {
enum : int {
  kList = 101,
  kTitle = 111,
  kSubtitle = 112,
  kIcon = 113,
  kSummaryLabel1 = 116, kSummaryValue1 = 117,
  kSummaryLabel2 = 118, kSummaryValue2 = 119,
  kSummaryLabel3 = 122, kSummaryValue3 = 123,
  kCmdSave = 1000, kCmdPrint = 1001, kCmdSaveCsv = 1002, kCmdEmail = 1003, kCmdPreview = 1004, kCmdFax = 1005,
  kCmdSavePdf = 1006, kCmdOpenRow = 1007,
};
}  // namespace LReportViewIds

class LReportViewWindow : public LToolbarWindow, public LTimerOwner {
 public:
  // The report is the caller's and outlives the window; it holds its generated rows.
  explicit LReportViewWindow(LReport& report);
  ~LReportViewWindow() override;

  // Runs the window modally over the parent (may be null) until it is closed.
  void Run(LWindow* parent);

  void OnCreate() override;
  void OnDestroy() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnTimer(int timerId) override;

  // Fills the list from the report's rows (rows without cells are left out).
  void FillList();
  // The double click: the selected row to the report's OpenRow (nothing without a selection).
  void OpenSelectedRow();
  // The report row a list row shows.
  const LReportRow* RowOfListRow(int listRow) const;
  LReport& Report() { return m_report; }

 private:
  // The list's sort: the report's rows are sorted by the column, and the list takes their order.
  class Sorter : public LListViewSorter {
   public:
    explicit Sorter(LReportViewWindow& window) : LListViewSorter(-1), m_window(window) {}
    void BeforeSort(int column, bool ascending) override;
    // Each list row's key is its report row's place, turned for the list's direction.
    bool SortKey(int column, const char* text, int64_t* key) const override;
    bool RowSortKey(int column, const char* text, uint64_t data, int64_t* key) const override;
    // The column the user sorted by last; -1 before any sort.
    int Column() const { return m_column; }

   private:
    LReportViewWindow& m_window;
    bool m_ascending = true;
    int m_column = -1;
  };

  void PopUpSaveMenu();
  void RunOutput(int command);
  void LayOut();

  LReport& m_report;
  Sorter m_sorter;
  std::vector<const LReportRow*> m_listRows;  // by list row data word: the report row it shows
  std::vector<size_t> m_rank;                 // by data word: its place in the report's order
};

// Shows the report (generated, with at least one data row) in the window.
void ShowReportViewWindow(LWindow* parent, LReport& report);

// Installs the presenter through which LReport::Show opens the window, or shows "There is no
// information available for this report." titled "Reports". Start-up, on the main thread.
void LInstallReportViewPresenter();
