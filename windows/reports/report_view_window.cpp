// The report view window: its tables, creation and layout, filling and sorting the list, the
// outputs, the drill-down, and the presenter of LReport::Show.
#include "windows/reports/report_view_window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "graphics/font.h"
#include "output/document_job.h"
#include "reports/drill_down.h"
#include "reports/report_column_sort.h"
#include "reports/report_table.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/controls/views.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/preview/report_output.h"
#include "windows/reports/report_drill_down.h"

namespace {

namespace ReportViewIds = LReportViewIds;

// The PDF and CSV commands have no button of their own here. The Save button sends kCmdSave, which
// only opens the menu that offers the two.
const LToolBarItemRow kReportViewTools[] = {
    {0, ReportViewIds::kCmdPreview, 356, "Preview", "Preview", "View the print preview of this report"},
    {0, ReportViewIds::kCmdPrint, 355, "Print", "Print", "Print this report"},
    {0, ReportViewIds::kCmdSave, 334, "Save", "Save", "Save this report as a CSV or PDF file"},
    {0, ReportViewIds::kCmdEmail, 354, "Email", "Email", "Send this report by email"},
    {0, ReportViewIds::kCmdFax, 357, "Fax", "Fax", "Send this report by fax"},
};
// Return opens the selected row, as a double click does.
const LShortcutRow kReportViewKeys[] = {{0x24000000u, 0, 0, ReportViewIds::kCmdOpenRow}};

// Both tables run parallel to the report's three summary labels and values. The control numbers
// are not evenly spaced (116, 118, 122), so they are looked up by index and not computed.
const int kSummaryLabels[] = {ReportViewIds::kSummaryLabel1, ReportViewIds::kSummaryLabel2, ReportViewIds::kSummaryLabel3};
const int kSummaryValues[] = {ReportViewIds::kSummaryValue1, ReportViewIds::kSummaryValue2, ReportViewIds::kSummaryValue3};

// The title without its line breaks, as the window shows it on one line.
std::string OneLine(const char* text) {
  std::string line;
  for (const char* p = text; *p; ++p)
    if (*p != '\n' && *p != '\r') line += *p;
  return line;
}

// The list's column table, made from the report's: the widths the report gives are kept as the
// proportions of the columns (LayOut), so the table asks only for a small minimum.
std::vector<LVColDynamicGlobal> ListColumns(const LReport& report) {
  // The titles are the report's own pointers, not copies, so the result must not be used after the
  // report is gone.
  std::vector<LVColDynamicGlobal> columns;
  for (int i = 0; i < report.ColumnCount(); ++i) {
    const LReportColumn& column = report.Columns[i];
    // A report width of 16 asks for 4 here, and a width of 2 stays 2. The width the user sees is
    // set later, in LayOut.
    columns.push_back({column.title, std::min(column.width, 4), static_cast<uint64_t>(column.alignment), false});
  }
  // The entry with a null title ends the table: the list functions receive a bare pointer without
  // a count.
  columns.push_back({nullptr, 0, 0, false});
  return columns;
}

// Leads LReport::Show to this window. It holds no state, so one shared instance serves all
// reports.
class LReportViewPresenter : public LReportPresenter {
 public:
  void ShowReport(LWindow* parent, LReport& report) override { ShowReportViewWindow(parent, report); }
  void ShowNoInformation(LWindow* parent) override { LShowInfoMessage(parent, kNoReportInformation, "Reports"); }
};

}  // namespace

// ---- The sort ----

void LReportViewWindow::Sorter::BeforeSort(int column, bool ascending) {
  // A negative column stands for no sort, and the last real choice of column is kept.
  if (column < 0) return;
  m_column = column;
  m_ascending = ascending;
  LReport& report = m_window.m_report;
  (void)LSortReportRowsByColumn(report, column, ascending);
  // Rows are recognised by address, so this relies on the sort reordering the report's row objects
  // and not making new ones.
  std::unordered_map<const LReportRow*, size_t> place;
  place.reserve(report.ListedRowCount());
  for (size_t i = 0; i < report.ListedRowCount(); ++i) place.emplace(report.RowAt(i), i);
  m_window.m_rank.assign(m_window.m_listRows.size(), 0);
  // Turns the report's new order into a place for each data word. If the list was filled with A,
  // B, C (data words 0, 1, 2) and the report now runs C, A, B, the ranks become 1, 2, 0. A row
  // that is not found among the listed ones falls back to its own data word.
  for (size_t i = 0; i < m_window.m_listRows.size(); ++i) {
    auto found = place.find(m_window.m_listRows[i]);
    m_window.m_rank[i] = found == place.end() ? i : found->second;
  }
}

// A cell's text cannot tell where its row stands in the report, so this key is the same for every
// row. The real order comes from RowSortKey, which also receives the data word.
bool LReportViewWindow::Sorter::SortKey(int, const char*, int64_t* key) const {
  *key = 0;
  return true;
}

// The report's rows are already sorted in the wanted direction, and a descending list puts the
// largest key first. Negating the place cancels that second reversal: places 0, 1, 2 become 0, -1,
// -2, which in descending order is again 0, 1, 2.
bool LReportViewWindow::Sorter::RowSortKey(int, const char*, uint64_t data, int64_t* key) const {
  const std::vector<size_t>& rank = m_window.m_rank;
  // A data word beyond the ranks counts as place 0, so the table is never read past its end.
  const int64_t place = data < rank.size() ? static_cast<int64_t>(rank[data]) : 0;
  *key = m_ascending ? place : -place;
  return true;
}

// ---- The window ----

LReportViewWindow::LReportViewWindow(LReport& report) : m_report(report), m_sorter(*this) {
  SetHelpTopic("reportview");
}

LReportViewWindow::~LReportViewWindow() = default;

// Blocks until the window is closed, which lets ShowReportViewWindow keep the window on its stack.
void LReportViewWindow::Run(LWindow* parent) {
  DoModal(parent ? parent->m_view : nullptr, "ReportView", 130, 32, 117, 17);
}

// Creates the controls without positions, since LayOut computes all rectangles from the client
// area and the text sizes. The list stays empty until timer 1 fires and OnTimer fills it.
void LReportViewWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  const std::string title = "Report: " + std::string(m_report.Title.c_str());
  if (m_platformWindow) m_platformWindow->SetTitle(title.c_str());
  CreateToolBar(kReportViewTools, static_cast<int>(std::size(kReportViewTools)), kReportViewKeys, static_cast<int>(std::size(kReportViewKeys)));
  // The arrow part of the Save button sends the same command as the button itself, so both open
  // the save menu.
  m_toolBar.SetDropDownCommand(ReportViewIds::kCmdSave, ReportViewIds::kCmdSave);
  SetShortcutTable(kReportViewKeys, static_cast<int>(std::size(kReportViewKeys)));

  const LPixelRect none;
  if (auto* icon = static_cast<LCocoaImageControlImpl*>(LCreateImageControl(this, ReportViewIds::kIcon, none)))
    icon->SetImage("381", 48, 48);
  LCreateStaticText(this, ReportViewIds::kTitle, OneLine(m_report.Title.c_str()).c_str(), none);
  LGuiFont font;
  // The font is derived from the title control, so the control has to exist before this step.
  LGuiFontInitFromView(&font, LFindControl(m_view, ReportViewIds::kTitle), nullptr, 0, 0, 0, 1.2, 0);
  LSetControlFont(this, ReportViewIds::kTitle, font);
  LCreateStaticText(this, ReportViewIds::kSubtitle, m_report.Subtitle.c_str(), none);
  const LStringShortTemplate<char>* labels[] = {&m_report.SummaryLabel1, &m_report.SummaryLabel2,
                                                &m_report.SummaryLabel3};
  const LStringShortTemplate<char>* values[] = {&m_report.SummaryValue1, &m_report.SummaryValue2,
                                                &m_report.SummaryValue3};
  // Only texts that are present get a control, and a value may stand without its label. LayOut
  // therefore looks up each control before it measures or places it.
  for (int i = 0; i < 3; ++i) {
    if (!labels[i]->IsEmpty()) LCreateStaticText(this, kSummaryLabels[i], labels[i]->c_str(), none);
    if (!values[i]->IsEmpty()) {
      LCreateStaticText(this, kSummaryValues[i], values[i]->c_str(), none);
      if (auto* value = static_cast<LCocoaTextStaticImpl*>(LFindControl(m_view, kSummaryValues[i])))
        value->SetAlignment(1);
    }
  }

  // The one-pixel rectangle is a placeholder that LayOut replaces.
  LCreateListView(this, ReportViewIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  const std::vector<LVColDynamicGlobal> columns = ListColumns(m_report);
  LListViewSetColumns(this, ReportViewIds::kList, columns.data(), nullptr);
  LListViewSetBackgroundColor(nullptr, this, ReportViewIds::kList, LRGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  LListViewSetDoubleClickCommand(this, ReportViewIds::kList, ReportViewIds::kCmdOpenRow);
  // The list now refers to m_sorter, a member of this window, so OnDestroy has to detach it while
  // the window still exists.
  LListViewSorterAttach(&m_sorter, this, ReportViewIds::kList);
  // The rows come once the window shows.
  SetTimer(1, 0);
}

void LReportViewWindow::OnTimer(int timerId) {
  if (timerId != 1) return;
  FillList();
  // With the first row selected, Return has a row to open at once. An empty list gets no
  // selection.
  if (LListViewGetRowCount(this, ReportViewIds::kList) > 0) LListViewSelectRow(this, ReportViewIds::kList, 0);
  LayOut();
}

// The timers stop first, so that a pending OnTimer cannot fill a list that is being taken down.
// Then the sorter is detached, and the base class cleans up last.
void LReportViewWindow::OnDestroy() {
  KillAllTimers();
  LListViewSaveAndDetach(this, ReportViewIds::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LReportViewWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  LayOut();
}

// Places the title block at the left, the summary at the right and the list in the space below. It
// works from the current client area alone, so it can be called again at any time.
void LReportViewWindow::LayOut() {
  // A resize may arrive before OnCreate has made the list; there is nothing to place then.
  if (!LFindListView(this, ReportViewIds::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  const int m = LLayoutCharWidths(this, 1.25f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.59f), titleHeight = line * 10 / 8;
  const int side = std::max(LRoundHalfUp(48 * GetBackingScaleFactor()), g + line + titleHeight);

  LSetControlRect(this, ReportViewIds::kIcon, {x + m, y + g, side, side});
  // The title and subtitle get about the left half of the window, leaving the rest to the summary.
  // The minimum of 1 keeps the width positive in a very narrow window.
  const int textLeft = x + m + side + m, textWidth = std::max(1, w / 2 - m - side);
  const int titleTop = y + g + g / 2;
  LSetControlRect(this, ReportViewIds::kTitle, {textLeft, titleTop, textWidth, titleHeight});
  LSetControlRect(this, ReportViewIds::kSubtitle, {textLeft, titleTop + titleHeight + g / 2, textWidth, line});

  // The summary block at the right: labels, then their values, level with the title.
  int labelWidth = 0, valueWidth = 0;
  for (int i = 0; i < 3; ++i) {
    if (LFindControlOf(this, kSummaryLabels[i])) labelWidth = std::max(labelWidth, LGetControlTextWidth(this, kSummaryLabels[i]));
    if (LFindControlOf(this, kSummaryValues[i])) valueWidth = std::max(valueWidth, LGetControlTextWidth(this, kSummaryValues[i]));
  }
  // The block is measured from the right edge inwards. With x 0, width 1000, margin 16, values 80
  // wide and labels 100 wide, the values start at 904 and the labels at 788.
  const int valueLeft = x + w - m - valueWidth, labelLeft = valueLeft - m - labelWidth;
  int lineTop = titleTop, summaryBottom = y;
  for (int i = 0; i < 3; ++i) {
    if (i == 1) lineTop += line;
    if (i == 2) lineTop += line + g;
    const bool shown = LFindControlOf(this, kSummaryLabels[i]) || LFindControlOf(this, kSummaryValues[i]);
    if (LFindControlOf(this, kSummaryLabels[i])) LSetControlRect(this, kSummaryLabels[i], {labelLeft, lineTop, labelWidth, line});
    if (LFindControlOf(this, kSummaryValues[i])) LSetControlRect(this, kSummaryValues[i], {valueLeft, lineTop, valueWidth, line});
    if (shown) summaryBottom = lineTop + line;
  }

  // The list starts below whichever reaches lower, the icon with its text or the last summary line
  // shown.
  const int top = std::max(titleTop + side, summaryBottom) + g;
  const int listWidth = std::max(1, w - 2 * m);
  const std::vector<LVColDynamicGlobal> columns = ListColumns(m_report);
  LListViewSetRect(this, ReportViewIds::kList, columns.data(), {x + m, top, listWidth, std::max(1, y + h - top)});
  // The columns share the list's width in the proportions of the report's column table.
  int total = 0;
  // A column of width 0 or less counts as 1, here and in the division below, so it still gets a
  // share.
  for (int i = 0; i < m_report.ColumnCount(); ++i) total += std::max(1, m_report.Columns[i].width);
  // The shares come from the list's width less 24 points, and each column then gives up 12 points.
  // For a 1000 pixel list at scale 1 and report widths 70 and 30, usable is 976 and the columns
  // become 683 - 12 = 671 and 292 - 12 = 280.
  const int usable = listWidth - LRoundHalfUp(24 * GetBackingScaleFactor());
  for (int i = 0; i < m_report.ColumnCount() && total > 0; ++i)
    LListViewSetColumnWidth(this, ReportViewIds::kList, i,
                            std::max(1, usable * std::max(1, m_report.Columns[i].width) / total -
                                            LRoundHalfUp(12 * GetBackingScaleFactor())));
}

// Rebuilds the list together with m_listRows and m_rank. The three must change together, because
// each list row's data word is an index into both vectors.
void LReportViewWindow::FillList() {
  LListViewDeleteAllRows(this, ReportViewIds::kList);
  m_listRows.clear();
  m_rank.clear();
  const int columns = m_report.ColumnCount();
  if (columns < 1) return;
  std::vector<std::string> texts(static_cast<size_t>(columns));
  std::vector<const char*> pointers(static_cast<size_t>(columns));
  static const LRGBColor kRed{0xBE00, 0, 0}, kGreen{0, 0x9600, 0};
  LListViewBeginUpdates(this, ReportViewIds::kList);
  for (const auto& row : m_report.Rows()) {
    const int cells = row->CellCount();
    if (cells == 0) continue;  // a row without cells takes no place in the list
    for (int i = 0; i < columns; ++i) {
      std::string& text = texts[static_cast<size_t>(i)];
      text.clear();
      // Each level of indent is three spaces before the first cell, so indent 2 gives six. A
      // negative indent counts as none.
      if (i == 0) text.append(static_cast<size_t>(std::max(0, row->indent)) * 3, ' ');
      text += row->CellText(i);
      // The trailing indent follows the row's own last cell, which may stand before the report's
      // last column.
      if (i == cells - 1) text.append(static_cast<size_t>(std::max(0, row->trailingIndent)) * 3, ' ');
      // The pointer is taken after the last append, since appending can move the string's buffer.
      pointers[static_cast<size_t>(i)] = text.c_str();
    }
    // The data word is the size before the row is stored, and so the index the row is about to
    // get. Skipped rows use up no number.
    const int added = LListViewAddRowTextsWithData(this, ReportViewIds::kList, pointers.data(), columns, m_listRows.size());
    m_listRows.push_back(row.get());
    // Until a sort, each row's place is its own data word.
    m_rank.push_back(m_rank.size());
    if (row->colour == kReportColourRed) LListViewSetRowTextColor(this, ReportViewIds::kList, added, kRed);
    if (row->colour == kReportColourGreen) LListViewSetRowTextColor(this, ReportViewIds::kList, added, kGreen);
  }
  LListViewEndUpdates(this, ReportViewIds::kList);
}

// After a sort the list's order differs from m_listRows, so the row is found through its data word
// and not its position. A negative row or an unknown data word gives null.
const LReportRow* LReportViewWindow::RowOfListRow(int listRow) const {
  if (listRow < 0) return nullptr;
  const uint64_t data = LListViewGetRowData(const_cast<LReportViewWindow*>(this), ReportViewIds::kList, listRow);
  return data < m_listRows.size() ? m_listRows[data] : nullptr;
}

void LReportViewWindow::OpenSelectedRow() {
  const int selected = LListViewGetSelectedRow(this, ReportViewIds::kList);
  if (selected < 0) return;
  LStringList cells;
  std::string text;
  for (int i = 0; i < m_report.ColumnCount(); ++i) {
    LListViewGetItemLongText(this, ReportViewIds::kList, selected, i, &text);
    cells.Add(text.c_str());
  }
  LReportDrillDown drillDown;
  // The report fills in what is to be opened and answers whether its rows have to be generated
  // again afterwards.
  const bool again = m_report.OpenRow(this, cells, &drillDown);
  // This comes before the rows are made again. A report without a business opens nothing.
  if (m_report.Business) OpenReportDrillDown(this, *m_report.Business, drillDown);
  if (!again) return;
  (void)m_report.Regenerate(this);
  // m_listRows still points at the rows from before the regeneration, so the list is rebuilt
  // before anything else looks at them.
  FillList();
  // The rows made again come in the generator's order: the user's sort is applied to them again.
  if (m_sorter.Column() >= 0) LListViewSorterResort(this, ReportViewIds::kList);
  const int rows = LListViewGetRowCount(this, ReportViewIds::kList);
  // The first row is the fallback. The old selection is restored by position, not by content: if
  // row 7 was selected and only 5 rows remain, the first row stays selected.
  if (rows > 0) LListViewSelectRow(this, ReportViewIds::kList, 0);
  if (selected < rows) {
    LListViewSelectRow(this, ReportViewIds::kList, selected);
    LListViewScrollToRow(this, ReportViewIds::kList, selected);
  }
}

void LReportViewWindow::PopUpSaveMenu() {
  LMenu menu;
  // The chosen entry comes back through OnCommand, which passes it to RunOutput.
  LMenu::Create(&menu, this, "");
  menu.AddItem(ReportViewIds::kCmdSavePdf, "&Save as PDF");
  menu.AddItem(ReportViewIds::kCmdSaveCsv, "Save as CSV");
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LReportViewWindow::RunOutput(int command) {
  LReportPrintJob job;
  job.business = m_report.Business;
  // The job only points at the report, so the output works on the rows in their present order,
  // including the user's sort.
  job.report = &m_report;
  LReportOutputTexts texts;
  texts.title = m_report.Title.c_str();
  texts.subtitle = m_report.Subtitle.c_str();
  texts.proposeFileName = true;
  // Any command not named in this chain ends as a CSV file, so a new output command needs its own
  // branch here as well as a case in OnCommand.
  const LReportOutput output = command == ReportViewIds::kCmdPreview ? LReportOutput::kPreview
                               : command == ReportViewIds::kCmdPrint ? LReportOutput::kPrint
                               : command == ReportViewIds::kCmdEmail ? LReportOutput::kEmail
                               : command == ReportViewIds::kCmdFax   ? LReportOutput::kFax
                               : command == ReportViewIds::kCmdSavePdf ? LReportOutput::kSavePdf
                                                           : LReportOutput::kSaveCsv;
  (void)LRunReportOutput(this, job, output, texts);
}

void LReportViewWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case ReportViewIds::kCmdSave: PopUpSaveMenu(); return;
    case ReportViewIds::kCmdPrint:
    case ReportViewIds::kCmdSaveCsv:
    case ReportViewIds::kCmdEmail:
    case ReportViewIds::kCmdPreview:
    case ReportViewIds::kCmdFax:
    case ReportViewIds::kCmdSavePdf: RunOutput(command); return;
    case ReportViewIds::kCmdOpenRow: OpenSelectedRow(); return;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
}

void ShowReportViewWindow(LWindow* parent, LReport& report) {
  LReportViewWindow window(report);
  window.Run(parent);
}

void LInstallReportViewPresenter() {
  // The presenter is registered by address, so it is static and outlives this call. Installing it
  // again registers the same object.
  static LReportViewPresenter presenter;
  (void)LSetReportPresenter(&presenter);
}
