// The recurring invoice and order list windows.

#include "windows/preview/recurring_lists.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/document_recording.h"
#include "business/documents/recurring_tasks.h"
#include "business/records/document_record.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/tax/document_totals.h"
#include "foundation/store/record_file.h"
#include "ui/controls/list_view.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "windows/preview/invoice_records_log.h"
#include "windows/preview/preview_launchers.h"
#include "windows/preview/recurring_schedule_dialog.h"

namespace {

// Lists the recurring templates, invoices or orders according to m_orders, and carries out the
// commands sent by toolbar, shortcuts, double click and pop-up menu. OnCreate builds the window
// and FillList reads the table into rows; OnCommand then hands each command to a method that works
// on the selected row's number and, where data may have changed, fills the list again.
// IsCommandEnabled holds the enabling rules for the buttons, the menu and some commands. New and
// Edit go through function pointers in g_documentWindows, which LSetRecurringDocumentWindows must
// have set first.
const char* const kIntervalTexts[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                      "Quarterly", "6 Monthly",   "Annually", "2 Years"};

// The order is a contract: FillList's texts, the sorter's column numbers and the find tables all
// count from it. The row with a null title ends the table.
const LVColDynamicGlobal kInvoiceColumns[] = {
    {"Ref", 10, 0, false},  {"Customer", 20, 0, true}, {"Amount ", 12, 1, false},
    {"Interval", 11, 2, false}, {"First", 12, 0, false, true}, {"Last Recorded", 12, 0, false, true},
    {"Next Scheduled Date", 17, 0, false, true}, {nullptr, 0, 0, false}};
// Same columns in the same order as the invoice list, so the column numbers hold for both; only
// the last width differs.
const LVColDynamicGlobal kOrderColumns[] = {
    {"Ref", 10, 0, false},  {"Customer", 20, 0, true}, {"Amount ", 12, 1, false},
    {"Interval", 11, 2, false}, {"First", 12, 0, false, true}, {"Last Recorded", 12, 0, false, true},
    {"Next Scheduled Date", 19, 0, false, true}, {nullptr, 0, 0, false}};

// Shared by all list windows. A null entry disables its New or Edit command.
LRecurringDocumentWindows g_documentWindows;

const LToolBarItemRow kInvoiceTools[] = {
    {0, kLCmdRecurringNew, 388, "New", "New", "Add a new recurring invoice"},
    {0, kLCmdRecurringDelete, 390, "Delete", "Delete", "Delete the selected recurring invoice(s)"},
    {0, kLCmdRecurringEdit, 391, "Edit", "Edit", "Edit details of selected invoice"},
    {0, kLCmdRecurringSchedule, 358, "Schedule", "Schedule", "Edit the recurring schedule of selected invoice"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdRecurringPreview, 356, "Preview", "Preview", "Print preview selected invoice"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdRecurringRun, 392, "Run", "Run", "Run the selected invoice now"},
};
const LToolBarItemRow kOrderTools[] = {
    {0, kLCmdRecurringNew, 388, "New", "New", "Add a new recurring order"},
    {0, kLCmdRecurringDelete, 390, "Delete", "Delete", "Delete recurring order"},
    {0, kLCmdRecurringEdit, 391, "Edit", "Edit", "Edit details of selected order"},
    {0, kLCmdRecurringSchedule, 358, "Schedule", "Schedule", "Edit the recurring schedule of selected order"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdRecurringPreview, 356, "Preview", "Preview", "Print preview selected order"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdRecurringRun, 392, "Run", "Run", "Run the selected recurring order transaction now"},
};


// Plain Delete reaches Ctrl+Delete's command through the window layer; plain Return does nothing.
const LShortcutRow kInvoiceKeys[] = {
    {kLKeyCommand | 'N', 0, 0, kLCmdRecurringNew},   {kLKeyCommand | 'R', 0, 0, kLCmdRecurringRun},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, kLCmdRecurringPreview},
    {kLKeyCommand | kLKeyDelete, 0, 0, kLCmdRecurringDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, kLCmdRecurringEdit}, {kLKeyReturn, 0, 0, kLCmdRecurringNothing},
    {kLKeyCommand | 'F', 0, 0, kLCmdRecurringFind}, {kLKeyCommand | 'G', 0, 0, kLCmdRecurringFindNext},
    {kLKeyCommand | 'L', 0, 0, kLCmdRecurringShowLog},
};
// Must match the rows of kInvoiceKeys.
constexpr int kInvoiceKeyCount = 9;
// The order list takes the first 8 rows of the same table, so the Show Log row has to stay last; a
// new shared shortcut goes before it and raises both counts.
constexpr int kOrderKeyCount = 8;  // no Show Log

// The pop-up menu of a right click on the list: 0 is a separator.
struct MenuRow {
  int command;
  const char* title;
};
const MenuRow kInvoiceMenu[] = {
    {kLCmdRecurringNew, "New Recurring Invoice"},     {kLCmdRecurringDelete, "Delete Recurring Invoice(s)"},
    {kLCmdRecurringSchedule, "Edit Recurring Schedule"}, {kLCmdRecurringEdit, "Edit Recurring Invoice"},
    {kLCmdRecurringShowLog, "Show Log"},               {0, nullptr},
    {kLCmdRecurringFind, "Find Recurring Invoice"},   {kLCmdRecurringFindNext, "Find Next Recurring Invoice"},
    {0, nullptr},                                      {kLCmdRecurringRun, "Run Invoice Now"},
};
// Has no Show Log row, since the log exists for recurring invoices only.
const MenuRow kOrderMenu[] = {
    {kLCmdRecurringNew, "New Recurring Order"},   {kLCmdRecurringDelete, "Delete Recurring Order(s)"},
    {kLCmdRecurringSchedule, "Edit Recurring Order Schedule"}, {kLCmdRecurringEdit, "Edit Recurring Order"},
    {0, nullptr},                                  {kLCmdRecurringFind, "Find Recurring Order"},
    {kLCmdRecurringFindNext, "Find Next Recurring Order"}, {0, nullptr},
    {kLCmdRecurringRun, "Run Order Now"},
};

// Columns to search, ended by -1. Column 2, the amount, is left out.
const int kFindColumns[] = {0, 1, 3, 4, 5, 6, -1};
const int kFindNextColumns[] = {0, 1, 3, 4, 5, -1};

// Takes the size from the array's type, so a row added to a toolbar table is counted without
// further change; a plain pointer would not compile.
template <size_t N>
constexpr int RecurringListsCount(const LToolBarItemRow (&)[N]) {
  return static_cast<int>(N);
}

// Takes the base record type, so it serves both the listed figures and a fully loaded document.
void FormatNext(const LDataRecord& schedule, LShortString& out) { LFormatRecurrenceDate(LNextRecurrenceDate(schedule), out); }

}  // namespace

// The sorter keeps a pointer into profile and m_business refers to it, so the profile must outlive
// the window.
LRecurringListWindow::LRecurringListWindow(LProfile& profile, bool orders)
    : m_business(profile), m_orders(orders), m_sorter(&profile.m_regional, profile.m_dateOrder, 0) {
  // Columns without an entry here or below (customer and interval) are left to the sorter's
  // default order.
  for (int column : {0, 2}) m_sorter.AddAmountColumn(column);
  for (int column : {4, 5, 6}) m_sorter.AddDateColumn(column);
}

LRecurringListWindow::~LRecurringListWindow() = default;

void LRecurringListWindow::Run(LWindow* owner) {
  // The two lists use different names, so that each is kept apart from the other.
  DoModal(owner ? owner->m_view : nullptr, m_orders ? "RecurringOrderList" : "RecurringList", 120, 30, 119, 15);
}

// The list control has to exist before the sorter, the commands and the rows can be attached to
// it, so the order of these steps matters.
void LRecurringListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle(m_orders ? "Recurring Orders" : "Recurring Invoices");
  m_toolBar.SetIdentifier(m_orders ? "RecurringOrderList" : "RecurringList", "");
  if (m_orders) {
    // Order windows use the invoice key table too, cut to its first 8 rows.
    SetShortcutTable(kInvoiceKeys, kOrderKeyCount);
    CreateToolBar(kOrderTools, RecurringListsCount(kOrderTools), kInvoiceKeys, kOrderKeyCount);
  } else {
    SetShortcutTable(kInvoiceKeys, kInvoiceKeyCount);
    CreateToolBar(kInvoiceTools, RecurringListsCount(kInvoiceTools), kInvoiceKeys, kInvoiceKeyCount);
  }
  // The 1 by 1 size is only a start; OnResize gives the list the whole client area.
  LCreateListView(this, kLRecurringListControl, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, kLRecurringListControl, m_orders ? kOrderColumns : kInvoiceColumns,
                      m_orders ? "RecurringOrderListColumnWidths" : "RecurringInvoiceListColumnWidths");
  LListViewSorterAttach(&m_sorter, this, kLRecurringListControl);
  LListViewSetSelectionCommand(this, kLRecurringListControl, kLCmdRecurringSelection);
  if (LCocoaListViewManager* manager = LFindListManager(this, kLRecurringListControl)) {
    manager->SetRightClickCommand(kLCmdRecurringMenu);
  }
  // A double click opens the schedule, not the document.
  LListViewSetDoubleClickCommand(this, kLRecurringListControl, kLCmdRecurringSchedule);
  FillList();
  UpdateCommandStates();
}

// The width names must be the same as in OnCreate, or saved column widths would not be found
// again. The list is saved and detached before the base class tears the window down.
void LRecurringListWindow::OnDestroy() {
  LListViewSaveAndDetach(this, kLRecurringListControl,
                         m_orders ? "RecurringOrderListColumnWidths" : "RecurringInvoiceListColumnWidths");
  LToolbarWindow::OnDestroy();
}

void LRecurringListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  // A resize can arrive before OnCreate has made the list; then there is nothing to place.
  if (LFindListView(this, kLRecurringListControl)) {
    LListViewSetRect(this, kLRecurringListControl, m_orders ? kOrderColumns : kInvoiceColumns, {x, y, w, h});
  }
}

// Rebuilds every row from the table, so the selection is lost: callers that still need the
// selected number read it before calling this.
void LRecurringListWindow::FillList() {
  LListViewDeleteAllRows(this, kLRecurringListControl);
  const LTableHandle* table = m_orders ? static_cast<const LTableHandle*>(m_business.m_recurringOrders.get())
                                       : m_business.m_recurringInvoices.get();
  // Without a table the list stays empty, with the old rows already gone.
  if (!table) return;
  // A template whose prices are not refreshed (RecurUpdatePrices unset) is shown from its figures;
  // one whose are is read and, when its prices were refreshed, saved on its own.
  LForEachListedRecord(table->Folder(), [&](LDataRecord& figures) {
    const std::string number = figures.Key();
    LInvoiceRecord invoice;
    LOrderRecord order;
    // Both record types are declared, but only the one matching the window is loaded; this base
    // reference lets the shared code below ignore which.
    LDocumentRecord& loaded = m_orders ? static_cast<LDocumentRecord&>(order) : invoice;
    const bool refreshed = figures.GetBool(kRecurUpdatePrices, false);
    if (refreshed) {
      // Leaves only this record out: the return ends the callback, not the whole fill.
      if (!loaded.Load(table->Folder(), number.c_str())) return;
      // The overload differs by record type, so the concrete record is passed here and not the
      // base reference.
      if (m_orders ? UpdateRecurringPrices(m_business, order) : UpdateRecurringPrices(m_business, invoice)) {
        bool saved = true;
        if (m_orders) {
          (void)CalculateOrderTotals(m_business, order);
          saved = order.Commit();
        } else {
          (void)CalculateInvoiceTotals(m_business, invoice, &saved);
          saved = invoice.Commit() && saved;
        }
        if (!saved) loaded.AttachStorage(nullptr);
      }
    }
    // A refreshed template is shown from the loaded document, which has the new prices; the listed
    // figures would still carry the old total.
    const LDataRecord& record = refreshed ? static_cast<const LDataRecord&>(loaded) : figures;
    LShortString customer, amount, start, last, next;
    record.GetString("Customer", "", customer);
    m_business.FormatMoney(record.GetInt64("Total", 0), amount, " ");
    // A template without an interval counts as monthly. The value indexes kIntervalTexts, so 3
    // shows "Bimonthly", and anything outside 0 to 7 shows "?" instead of reading past the table.
    const int interval = record.GetInt(kRecurInterval, kRecurMonthly);
    record.GetString(kRecurStart, "", start);
    record.GetString(kRecurLast, "", last);
    FormatNext(record, next);
    const char* texts[] = {number.c_str(), customer.c_str(), amount.c_str(),
                           interval >= 0 && interval <= 7 ? kIntervalTexts[interval] : "?",
                           start.c_str(), last.c_str(), next.c_str()};
    // One text for each of the seven columns, in their order.
    LListViewAddRowTexts(this, kLRecurringListControl, texts, 7);
  });
  // Rows were added in table order, so the chosen sort is applied again at the end.
  LListViewSorterResort(this, kLRecurringListControl);
}

bool LRecurringListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, kLRecurringListControl);
  const int rows = LListViewGetRowCount(this, kLRecurringListControl);
  switch (command) {
    case kLCmdRecurringNew:
      // New needs no selection, only an installed window function for this list's kind.
      return m_orders ? g_documentWindows.newOrder != nullptr : g_documentWindows.newInvoice != nullptr;
    case kLCmdRecurringEdit:
      return selected == 1 && (m_orders ? g_documentWindows.editOrder != nullptr : g_documentWindows.editInvoice != nullptr);
    case kLCmdRecurringDelete:
      return selected > 0;
    case kLCmdRecurringShowLog:
      // Order templates have no log, whatever is selected.
      return !m_orders && selected == 1;
    case kLCmdRecurringSchedule:
    case kLCmdRecurringPreview:
    case kLCmdRecurringRun:
      return selected == 1;
    case kLCmdRecurringFind:
      return rows > 0;
    case kLCmdRecurringFindNext:
      // Needs an earlier search term as well as rows to search.
      return rows > 0 && m_search[0] != 0;
    default:
      return true;
  }
}

void LRecurringListWindow::UpdateCommandStates() {
  // May be called before the view or the list exists, when there are no counts to ask for.
  if (!m_view || !LFindListView(this, kLRecurringListControl)) return;
  // Just the commands that have a toolbar button; Find and Show Log are checked when the menu
  // opens.
  for (int command : {kLCmdRecurringNew, kLCmdRecurringEdit, kLCmdRecurringDelete, kLCmdRecurringSchedule,
                      kLCmdRecurringPreview, kLCmdRecurringRun}) {
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  }
}

void LRecurringListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  // Command 0 adds a separator. Each item is enabled from the selection at this moment, as the
  // menu is built afresh for every right click.
  auto add = [&](const MenuRow& row) {
    if (!row.command) {
      menu.AddSeparator();
      return;
    }
    // Edit shows its shortcut, and so does the order list's Run.
    const bool shortcut = row.command == kLCmdRecurringEdit || (m_orders && row.command == kLCmdRecurringRun);
    const uint32_t key = shortcut ? FindMenuShortcut(row.command, kInvoiceKeys, kInvoiceKeyCount).value : 0;
    menu.AddItemWithShortcut(row.command, row.title, key);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  };
  if (m_orders) {
    for (const MenuRow& row : kOrderMenu) add(row);
  } else {
    for (const MenuRow& row : kInvoiceMenu) add(row);
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Leaves number empty unless exactly one row is selected; callers treat empty as nothing to do.
void LRecurringListWindow::SelectedNumber(LShortString& number) {
  number.Clear();
  if (LListViewGetSelectedCount(this, kLRecurringListControl) != 1) return;
  number = LListViewSelectedText(this, kLRecurringListControl).c_str();
}

void LRecurringListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdRecurringDelete:
      DeleteSelected();
      break;
    case kLCmdRecurringSchedule:
      EditSchedule();
      break;
    case kLCmdRecurringPreview:
      PreviewSelected();
      break;
    case kLCmdRecurringFind:
      Find(false);
      break;
    case kLCmdRecurringFindNext:
      Find(true);
      break;
    case kLCmdRecurringRun:
      RunSelected();
      break;
    case kLCmdRecurringShowLog:
      // The guard matters for shortcuts and menu alike: ShowLog itself does not ask which kind of
      // list this is and goes to the invoice folder.
      if (IsCommandEnabled(command)) ShowLog();
      break;
    case kLCmdRecurringMenu:
      PopUpMenu();
      break;
    case kLCmdRecurringNew:
      // NewDocument calls the function pointer without a test, so this check keeps a null one from
      // being called; Edit below is the same.
      if (IsCommandEnabled(command)) NewDocument();
      break;
    case kLCmdRecurringEdit:
      if (IsCommandEnabled(command)) EditDocument();
      break;
    // Nothing to do for either, but a selection change still reaches the refresh of the buttons
    // below. Plain Return is caught here so that it goes no further.
    case kLCmdRecurringSelection:
    case kLCmdRecurringNothing:
      break;
    default:
      LToolbarWindow::OnCommand(command, extraDetail);
      // Commands handled by the base class skip the button refresh.
      return;
  }
  UpdateCommandStates();
}

void LRecurringListWindow::DeleteSelected() {
  // Copies the numbers of column 0 first, so the loop does not depend on the list while records
  // go.
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, kLRecurringListControl, 0);
  if (numbers.empty()) return;
  if (!ConfirmWithTwoButtons(m_view,
                             m_orders ? "Are you sure you want to delete the selected orders(s)?"
                                      : "Are you sure you want to delete the selected invoice(s)?",
                             "Delete Items", "Delete", "Cancel")) {
    return;
  }
  // A selected row means that FillList found the table open, which is why it is used without a
  // null check.
  const char* folder = m_orders ? m_business.m_recurringOrders->Folder() : m_business.m_recurringInvoices->Folder();
  // Only the templates go; the documents they made stay.
  for (const std::string& number : numbers) {
    // A template already removed elsewhere is passed over silently.
    if (LRecordExists(folder, number.c_str())) (void)LDeleteRecord(folder, number.c_str());
  }
  FillList();
}

// Replaces the whole set at once, so a caller that leaves an entry null switches that command off.
void LSetRecurringDocumentWindows(const LRecurringDocumentWindows& windows) { g_documentWindows = windows; }

void LRecurringListWindow::NewDocument() {
  if (m_orders)
    g_documentWindows.newOrder(this, m_business);
  else
    g_documentWindows.newInvoice(this, m_business);
  // Refilled whether or not a template was saved, as the window function reports nothing back.
  FillList();
}

void LRecurringListWindow::EditDocument() {
  LShortString number;
  SelectedNumber(number);
  if (number.IsEmpty()) return;
  if (m_orders)
    g_documentWindows.editOrder(this, m_business, number.c_str());
  else
    g_documentWindows.editInvoice(this, m_business, number.c_str());
  // The number was copied above because this drops the selection.
  FillList();
  // The schedule's next run, as it stands after the edit.
  LInvoiceRecord invoice;
  LOrderRecord order;
  LDocumentRecord& record = m_orders ? static_cast<LDocumentRecord&>(order) : invoice;
  const LTableHandle* table = m_orders ? static_cast<const LTableHandle*>(m_business.m_recurringOrders.get())
                                       : m_business.m_recurringInvoices.get();
  // If the template was deleted or can't be read after the edit, no next date is announced.
  if (!table || !record.Load(table->Folder(), number.c_str())) return;
  LShortString next;
  FormatNext(record, next);
  char text[600];
  snprintf(text, sizeof text,
           m_orders ? "Next run date for Recurring Order %s is on %s" : "Next run date for Recurring Invoice %s is on %s",
           number.c_str(), next.c_str());
  m_infoBar.Show(text);
}

void LRecurringListWindow::EditSchedule() {
  LShortString number;
  SelectedNumber(number);
  if (number.IsEmpty()) return;
  const bool saved = EditRecurringSchedule(m_business, m_orders ? LDocumentKind::kOrder : LDocumentKind::kInvoice,
                                           number.c_str(), this, nullptr);
  // A cancelled dialog changed nothing, so the rows and the selection are kept.
  if (saved) FillList();
}

void LRecurringListWindow::PreviewSelected() {
  LShortString number;
  SelectedNumber(number);
  if (number.IsEmpty()) return;
  LDocumentJob job;
  job.business = &m_business;
  job.number = number.c_str();
  // Orders are drawn as sales orders and get no print log entry, so the printed answer is ignored
  // for them.
  if (m_orders) {
    (void)ShowDocumentPrintPreview(LDocumentOutputKind::kSalesOrder, this, job, false, "Recurring Order", false, false);
  } else if (ShowDocumentPrintPreview(LDocumentOutputKind::kInvoice, this, job, false, "Recurring Invoice", false, false)) {
    // Loaded only after the preview has closed, so the log entry is added to the template as it
    // now stands, including changes made from the preview.
    LInvoiceRecord invoice;
    if (invoice.Load(m_business.m_recurringInvoices->Folder(), number.c_str())) (void)AppendInvoicePrintLog(invoice, true);
  }
  // Needed even if nothing was printed: the preview can change the schedule through Set as
  // Recurring.
  FillList();
}

void LRecurringListWindow::Find(bool next) {
  if (LListViewGetRowCount(this, kLRecurringListControl) == 0) return;
  const char* noun = m_orders ? "Order" : "Invoice";
  LLongString message;
  // Find Next without an earlier term turns into a first search with the prompt.
  if (!next || !m_search[0]) {
    std::string typed = m_search;
    LLongString title;
    title.AppendFormat("Find Recurring %s", noun);
    // Cancel returns before m_search is set, so the earlier term remains available to Find Next.
    if (!LPromptForText(&typed, title.c_str(), m_view, "Enter the search term here:", nullptr, nullptr, "OK")) return;
    const size_t first = typed.find_first_not_of(" \t");
    // Trims blanks and tabs from both ends: in "  Smith " the first letter is at 2 and the last at
    // 6, so 6 - 2 + 1 = 5 characters are kept. Text of blanks only becomes empty.
    m_search = first == std::string::npos ? "" : typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    // A new search begins at row 0; m_continueRow receives the place where Find Next carries on.
    if (FindListRowByText(this, kLRecurringListControl, kFindColumns, m_search.c_str(), 0, &m_continueRow)) return;
    message.AppendFormat("No matching '%s' could be found.", m_search.c_str());
    LLongString caption;
    caption.AppendFormat("No Recurring %s Found", noun);
    LShowInfoMessage(this, message.c_str(), caption.c_str());
    return;
  }
  if (FindListRowByText(this, kLRecurringListControl, kFindNextColumns, m_search.c_str(), m_continueRow, &m_continueRow)) return;
  message.AppendFormat(m_orders ? "No more recurring orders matching '%s' could be found."
                                : "No more recurring invoices matching '%s' could be found.",
                       m_search);
  // Starts over, so the next Find Next searches from the top again.
  m_continueRow = 0;
  LShowInfoMessage(this, message.c_str(), "Search Complete");
}

// Catches up on every date that is due, one document per pass. With weekly dates of the 1st, 8th
// and 15th outstanding on the 20th, it makes three and stops at the 22nd, which is later than now.
void LRecurringListWindow::RunSelected() {
  LShortString number;
  SelectedNumber(number);
  if (number.IsEmpty()) return;
  const char* folder = m_orders ? m_business.m_recurringOrders->Folder() : m_business.m_recurringInvoices->Folder();
  // Taken once, so a date that falls due while the runs are going on is left for another time.
  const LTime now = static_cast<LTime>(time(nullptr));
  int made = 0;
  LInvoiceRecord invoice;
  LOrderRecord order;
  LDocumentRecord& record = m_orders ? static_cast<LDocumentRecord&>(order) : invoice;
  if (record.Load(folder, number.c_str())) {
    RecurringJob job;
    job.profile = &m_business;
    // The job points at the same record that the loop condition reads, so the date advanced by a
    // task is seen by the next pass.
    if (m_orders) job.order = &order; else job.invoice = &invoice;
    // Each run advances the template; one that does not (made elsewhere meanwhile, or failed)
    // ends the loop, so it cannot run away.
    LTime previous = 0;
    for (LTime next = LNextRecurrenceDate(record); next != kRecurNever && next <= now && next != previous;
         next = LNextRecurrenceDate(record)) {
      previous = next;
      int result = 0;
      if (m_orders) {
        LRecurringOrderRunTask task("Running Recurring Order", &job);
        // Starts as a failure code, so a task that ends without setting its result is not counted
        // as a success.
        task.result = 2;
        (void)LProgressTask::Run(&task, m_view);
        result = task.result;
      } else {
        LRecurringInvoiceRunTask task("Running Recurring", &job);
        task.result = 2;
        (void)LProgressTask::Run(&task, m_view);
        // For invoices the new number decides, not the task's result: no number means no invoice
        // was made.
        result = job.newNumber.IsEmpty() ? 2 : 0;
      }
      if (result != 0) {
        if (m_orders) {
          const int action = order.GetInt(kRecurAction, 0);
          // Only print, e-mail and fax have a message of their own; with another action the loop
          // ends without a box.
          const char* format = action == kRecurPrint   ? "Printing of recurring order '%s' failed."
                               : action == kRecurEmail ? "Email sending of recurring order '%s' failed."
                               : action == kRecurFax   ? "Fax sending of recurring order '%s' failed."
                                                       : nullptr;
          if (format) {
            LLongString text;
            text.AppendFormat(format, number.c_str());
            LShowInfoMessage(this, text.c_str(), "Result");
          }
        }
        break;
      }
      ++made;
      // Cleared so that a later pass that makes no invoice is not taken for a success because of
      // the previous number.
      job.newNumber.Clear();
    }
  }
  FillList();
  LLongString info;
  if (made > 0) {
    info.AppendFormat(m_orders ? "Generated %d recurring order(s) successfully."
                               : "Generated %d recurring invoice(s) successfully.",
                      made);
  } else {
    info.AppendFormat("%s", m_orders ? "Recurring order(s) for the selected period have already been generated."
                                     : "Recurring invoice(s) for the selected period have already been generated.");
  }
  m_infoBar.Show(info.c_str());
}

void LRecurringListWindow::ShowLog() {
  LShortString number;
  SelectedNumber(number);
  if (number.IsEmpty()) return;
  (void)ShowInvoiceRecordsLog(this, m_business, m_business.m_recurringInvoices->Folder(), number.c_str());
}

// Any kind other than kOrder opens the invoice list.
void ShowRecurringList(LProfile& profile, LDocumentKind kind, LWindow* owner) {
  // The window lives on this frame, as Run returns only when the modal window has closed.
  LRecurringListWindow window(profile, kind == LDocumentKind::kOrder);
  window.Run(owner);
}
