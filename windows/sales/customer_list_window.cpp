// The customer list window: the tables of its tool bar, keys and columns; the fill from the kept
// rows and its refresh; the commands on the selection (edit, delete, salesperson and group,
// documents, find); then the statements, envelopes, labels, the printed list, the CSV export and
// the imports.
#include "windows/sales/customer_list_window.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "contacts/customer_balances.h"
#include "contacts/customer_groups.h"
#include "contacts/customers.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/print.h"
#include "imports/contact_csv.h"
#include "layout/report_pages.h"
#include "net/mail/mail_app.h"
#include "output/document_job.h"
#include "output/document_kinds.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "reports/report_table.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/preview/report_output.h"
#include "windows/sales/customer_choice_dialogs.h"
#include "windows/sales/customer_group_list_window.h"
#include "windows/sales/customer_imports_window.h"
#include "windows/sales/customer_list_output.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

namespace CustomerListIds = LCustomerListIds;

// The order here is the column order that RowTexts, ShowRow and FillReport count on by index:
// customer is 0, group 5 and phone 6. A column added or moved must be changed in those places too.
// The row with a null title ends the table.
const LVColDynamicGlobal kCustomerListColumns[] = {{"Customer", 16, 0, true},     {"Balance ", 10, 1, false},
                                       {"Due Date", 12, 2, false, true},    {"Last Invoice", 14, 2, false},
                                       {"Salesperson", 14, 0, false}, {"Group", 12, 0, false},
                                       {"Phone", 12, 0, false},       {nullptr, 0, 0, false}};
// Salesperson and group are edited in the list itself: FillList supplies the choices of such a
// cell and OnItemChosen stores the one picked. The row with -1 ends the table.
const LVExtCol kCustomerListCellKinds[] = {{CustomerListIds::kColSalesPerson, kLCellPullDown}, {CustomerListIds::kColGroup, kLCellPullDown}, {-1, 0}};

// Add, Delete and Edit, which both tool bars begin with (after Select in select mode).
const LToolBarItemRow kCustomerRecordTools[] = {
    {0, CustomerListIds::kCmdAdd, 388, "Add", "Add", "Add a new customer"},
    {0, CustomerListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected customer(s)"},
    {0, CustomerListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details for the selected customer"},
};
// These follow the record tools in the plain list only. The leading separator sets them apart, and
// Statement and Save get their drop-down menus in OnCreate.
const LToolBarItemRow kCustomerDocumentTools[] = {
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, CustomerListIds::kCmdQuote, 369, "Quote", "Quote", "Create a new quote for the selected customer"},
    {0, CustomerListIds::kCmdOrder, 368, "Order", "Order", "Create a new order for the selected customer"},
    {0, CustomerListIds::kCmdInvoice, 374, "Invoice", "Invoice", "Create a new invoice for the selected customer"},
    {0, CustomerListIds::kCmdPayment, 375, "Payment", "Payment", "Apply a payment from the selected customer"},
    {0, CustomerListIds::kCmdStatement, 371, "Statement", "Statement", "Create a statement for the selected customer"},
    {0, CustomerListIds::kCmdSaveMenu, 334, "Save", "Save", "Save the records of all customers"},
};
// Comes first in select mode, where the list is opened to pick a customer for a caller.
const LToolBarItemRow kCustomerSelectTool[] = {
    {0, CustomerListIds::kCmdSelect, 387, "Select", "Select", "Select this customer"}};
// The bars are joined at compile time from the shared parts, so a change to the record tools
// reaches both modes.
constexpr auto kCustomerListTools = LJoinedRows(kCustomerRecordTools, kCustomerDocumentTools);
constexpr auto kCustomerListSelectTools = LJoinedRows(kCustomerSelectTool, kCustomerRecordTools);

// Used twice: CreateFrame takes it for the window's keys, and PopUpMenu passes it along with the
// menu rows. Both take the count from kCustomerListKeyCount, so rows can be added here without
// other changes.
const LShortcutRow kCustomerListKeys[] = {
    {kLKeyCommand | 'E', 0, 0, CustomerListIds::kCmdEmailCustomer}, {kLKeyCommand | 'I', 0, 0, CustomerListIds::kCmdInvoice},
    {kLKeyCommand | 'N', 0, 0, CustomerListIds::kCmdAdd},           {kLKeyCommand | 'Y', 0, 0, CustomerListIds::kCmdPayment},
    {kLKeyCommand | 'S', 0, 0, CustomerListIds::kCmdStatement},     {kLKeyCommand | 'Q', 0, 0, CustomerListIds::kCmdQuote},
    {kLKeyCommand | 'O', 0, 0, CustomerListIds::kCmdOrder},         {kLKeyCommand | 'F', 0, 0, CustomerListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CustomerListIds::kCmdFindNext},      {kLKeyCommand | kLKeyDelete, 0, 0, CustomerListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, CustomerListIds::kCmdEdit},    {kLKeyReturn, 0, 0, CustomerListIds::kCmdSelect},
};
// The keys for emailing, invoices, payments, statements, quotes and orders are absent, as select
// mode offers none of those commands in its tool bar or menu.
const LShortcutRow kCustomerListSelectKeys[] = {
    {kLKeyCommand | 'N', 0, 0, CustomerListIds::kCmdAdd},        {kLKeyCommand | 'F', 0, 0, CustomerListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CustomerListIds::kCmdFindNext},   {kLKeyCommand | kLKeyDelete, 0, 0, CustomerListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, CustomerListIds::kCmdEdit}, {kLKeyReturn, 0, 0, CustomerListIds::kCmdSelect},
};
constexpr int kCustomerListKeyCount = static_cast<int>(sizeof kCustomerListKeys / sizeof kCustomerListKeys[0]);
constexpr int kCustomerListSelectKeyCount = static_cast<int>(sizeof kCustomerListSelectKeys / sizeof kCustomerListSelectKeys[0]);

// The printed list's columns: the list's but the group.
const LReportColumn kReportColumns[] = {{"Customer", 16, 0, kReportAlignLeft, 1},
                                        {"Balance ", 10, 0, kReportAlignRight, 0},
                                        {"Due Date", 10, 0, kReportAlignCentre, 0},
                                        {"Last Invoice", 10, 0, kReportAlignCentre, 0},
                                        {"Salesperson", 12, 0, kReportAlignLeft, 0},
                                        {"Phone", 15, 0, kReportAlignLeft, 0},
                                        kReportColumnsEnd};

// Named both in kCustomerList and in LayOut; the two must use the same setting, or the column
// widths would be kept in one place and read from another.
const char kCustomerListColumnSettings[] = "CustomerListColumnWidths";
const char kCustomerListSortSettings[] = "CustomerListSortSettings";
// The columns a search looks in, ended by -1. A text found only in the group, balance or date
// cells is not a match.
const int kCustomerFindColumns[] = {CustomerListIds::kColCustomer, CustomerListIds::kColSalesPerson,
                                    CustomerListIds::kColPhone, -1};

// What the shared record list window needs to know about this list: its control and command ids,
// settings, texts and columns. The values are positional, so their order must follow
// LRecordListKind. The texts with %s take the searched text.
const LRecordListKind kCustomerList = {
    "CustomerList", 160, 160, "Customers", "CustomerList", "customerslist", CustomerListIds::kList,
    CustomerListIds::kCmdSelection, CustomerListIds::kCmdDoubleClick, CustomerListIds::kCmdMenu,
    kCustomerListColumnSettings, kCustomerListSortSettings, "Please select a customer", kCustomerFindColumns,
    {"Find Customer", "No Customer Found", "No more customer matching '%s' could be found."},
    "No customer matching '%s' could be found.", kCustomerListColumns, nullptr,
    {CustomerListIds::kCmdAdd, CustomerListIds::kCmdEdit, CustomerListIds::kCmdDelete, CustomerListIds::kCmdFind,
     CustomerListIds::kCmdFindNext, CustomerListIds::kCmdSelect}};
// Row background of customers that are not active; ShowRow gives the others the normal list
// background.
const LRGBColor kInactiveRow = {0xFF00, 0xDD00, 0xEE00};

// The texts of a row as the list shows them.
std::vector<std::string> RowTexts(const LProfile& profile, const LCustomerListRow& row) {
  // Gives exactly seven texts in column order. ShowRow copies seven by index when it adds a row,
  // so fewer here would make it read past the end.
  LShortString balance;
  profile.FormatMoney(row.balance, balance, " ");
  return {row.name, balance.c_str(), row.oldestDue, row.lastInvoice, row.salesPerson, row.group, row.phone};
}

// Every key of a business table, in table order.
std::vector<std::string> CustomerListTableKeys(const LProfile& profile, const char* table) {
  // A business without a data store, or a table that cannot be opened, gives an empty list; the
  // pull-downs then show just their fixed entry.
  std::vector<std::string> keys;
  LShortString folder;
  if (profile.m_dataStore && profile.m_dataStore->OpenTable(folder, table)) LListRecordKeys(folder.c_str(), keys);
  return keys;
}

// The choices of the salesperson cell and command (an empty text first) or of the group ones
// ("Default" first).
std::vector<std::string> FieldChoices(const LProfile& profile, bool group) {
  // The fixed first entry makes a stored group of the same name redundant, so that one is left out
  // whatever its case: stored groups "default" and "Trade" give "Default", "Trade". Salespeople
  // are added without this test.
  std::vector<std::string> choices{group ? kDefaultCustomerGroup : ""};
  for (std::string& key : CustomerListTableKeys(profile, group ? "CustomerGroups" : "SalesPerson"))
    if (!group || strcasecmp(key.c_str(), kDefaultCustomerGroup) != 0) choices.push_back(std::move(key));
  return choices;
}

// Sets SalesPerson or Group of one customer; false when it could not be saved.
bool StoreCustomerField(LProfile& profile, const std::string& name, bool group, const std::string& value) {
  // The record is loaded afresh and committed whole, so the customer's other fields keep their
  // stored values. The list's own rows are not touched here; callers start kTimerFill to read the
  // change back.
  LDataRecord customer;
  if (!profile.m_customers || !customer.Load(profile.m_customers->Folder(), name.c_str())) return false;
  customer.SetString(group ? "Group" : "SalesPerson", value.c_str());
  return customer.Commit();
}

// The fax of one customer's shipping label, run as LRunSendJob runs it.
int FaxLabelOf(LWaitHandler* wait, void* record) {
  // The void pointer must be the LDocumentFaxJob that LabelCommand hands to LRunSendJob; the cast
  // has no check of its own.
  return FaxDocument(LDocumentOutputKind::kCustomerShippingLabel, wait, *static_cast<const LDocumentFaxJob*>(record));
}

}  // namespace

// The base sorter handles text and amounts; balance is registered as an amount, so that it orders
// by value and not by its formatted characters. Due date and last invoice are handled in SortKey
// instead.
LCustomerListWindow::Sorter::Sorter(LProfile& profile)
    : LAmountListViewSorter(&profile.m_regional, profile.m_dateOrder, CustomerListIds::kColCustomer) {
  AddAmountColumn(CustomerListIds::kColBalance);
}

bool LCustomerListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == CustomerListIds::kColDue || column == CustomerListIds::kColLastInvoice) {
    // Dates as stored (YYYY-MM-DD) and invoice numbers both order by their digits read as one
    // number; an empty cell sorts first.
    int64_t value = 0;
    // Characters other than digits are skipped, so "INV-0042" gives 42. Digits are taken only
    // while the value is below INT64_MAX / 10, which leaves room for one more digit without
    // overflow; from there on further digits are dropped, and very long numbers can share a key.
    for (const char* p = text ? text : ""; *p; ++p)
      if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
    *key = value;
    // True tells the caller that key holds the order for this cell. The columns not treated here
    // get their answer from the base class.
    return true;
  }
  return LAmountListViewSorter::SortKey(column, text, key);
}

LCustomerListWindow::LCustomerListWindow(LProfile& profile, bool selectMode)
    : LRecordListWindow(profile, kCustomerList, selectMode), m_sorter(profile) {}

// Repeats what Closing does for the watch, so a window destroyed without having been closed also
// leaves no callback that would use it. Both steps can be done twice.
LCustomerListWindow::~LCustomerListWindow() {
  m_watch.Stop();
  *m_alive = false;
}

// Builds the controls, fills the list and then starts the watch. The order matters: Shows reads
// the group pull-down and the check box, so both must exist, and the filter must be filled, before
// the first Refill.
void LCustomerListWindow::OnCreate() {
  if (m_selectMode) {
    // The select tool bar has no Statement or Save button, so the drop-downs are set up in the
    // other branch only.
    CreateFrame(kCustomerListSelectTools.data(), static_cast<int>(kCustomerListSelectTools.size()), kCustomerListSelectKeys,
                kCustomerListSelectKeyCount);
  } else {
    CreateFrame(kCustomerListTools.data(), static_cast<int>(kCustomerListTools.size()), kCustomerListKeys,
                kCustomerListKeyCount);
    // Statement has two commands: the button itself sends the statement by the customer's
    // preferred method, its arrow opens the menu. Save has just the menu, so both parts carry the
    // same command.
    m_toolBar.SetDropDownCommand(CustomerListIds::kCmdStatement, CustomerListIds::kCmdStatementMenu);
    m_toolBar.SetDropDownCommand(CustomerListIds::kCmdSaveMenu, CustomerListIds::kCmdSaveMenu);
  }
  // A placeholder size; LayOut gives the controls their real rectangles.
  const LPixelRect none = {0, 0, 1, 1};
  CreateList(this, kCustomerListCellKinds);
  LCreateStaticText(this, CustomerListIds::kGroupLabel, "Display Customers Group:", none);
  LCreatePullDown(this, CustomerListIds::kGroup, none);
  LPullDownSetChangeCommand(this, CustomerListIds::kGroup, CustomerListIds::kCmdGroupChanged);
  FillGroupFilter();
  LCreateCheckBox(this, CustomerListIds::kInactive, "Display inactive customers", none);
  // The first rows are filled at once, so that they show with the window; the watch then tells of
  // changes made elsewhere, on the main loop.
  Refill();
  // Until now UpdateCommandStates returned at once, including the call at the end of Refill. That
  // is why it is called again on its own after the flag is set.
  m_setUp = true;
  UpdateCommandStates();
  if (m_business.m_customers) {
    // The callbacks hold their own reference to the flag, so it can still be read when the window
    // is gone.
    std::shared_ptr<bool> alive = m_alive;
    (void)m_watch.Start(m_business.m_customers->Folder(), [this, alive] {
      // The watch's callback only queues the work and touches nothing of the window. A queued call
      // can outlive the window, so the flag is tested when the call runs, before any member is
      // used.
      LRunLater(nullptr, [this, alive] {
        if (*alive) OnCustomersChanged();
      });
    });
  }
}

// Takes the window out of service in order: m_setUp turns late calls away, the watch and the
// timers stop, and the cleared flag disarms calls already queued. The pull-down is read last,
// while its control still exists.
void LCustomerListWindow::Closing() {
  m_setUp = false;
  m_watch.Stop();
  *m_alive = false;
  KillAllTimers();
  std::string group;
  // Without a selection the group stays empty and "All" is stored, so the next window opens
  // unfiltered.
  if (LPullDownGetSelection(this, CustomerListIds::kGroup) >= 0) group = LPullDownSelectedText(this, CustomerListIds::kGroup);
  (void)LSetCurrentUserSetting("CustomerGroup", "LastSelect", !group.empty() ? group.c_str() : "All");
}

// Sizes are in character widths and heights, so the filter row follows the font. The list takes
// the height that is left below that row.
void LCustomerListWindow::LayOut(int x, int y, int w, int h) {
  // The filter row across the top: label, group pull-down, the inactive check box in the rest.
  const int margin = LLayoutCharWidths(this, 1), row = LLayoutCharHeights(this, 1.45f);
  const int label = LLayoutCharWidths(this, 24);
  const int pullDown = LLayoutCharWidths(this, 30);
  const int top = y + margin / 2;
  LSetControlRect(this, CustomerListIds::kGroupLabel, {x + margin, top + row / 6, label, row});
  LSetControlRect(this, CustomerListIds::kGroup, {x + margin + label, top, pullDown, row});
  // The check box starts after both margins, the label and the pull-down, and runs to the right
  // margin. In a very narrow window that width would be zero or negative, so it is held at 1 or
  // more.
  const int check = x + 2 * margin + label + pullDown;
  LSetControlRect(this, CustomerListIds::kInactive, {check, top, std::max(1, x + w - margin - check), row});
  const int listTop = top + row + margin / 2;
  LListViewSetRectSaved(this, CustomerListIds::kList, kCustomerListColumns, {x, listTop, w, y + h - listTop}, kCustomerListColumnSettings);
}

// Work put off by SetTimer. A new group filter concerns every row and needs a whole Refill; an
// edited salesperson or group concerns a few customers, so only the names Refresh reports are
// applied.
void LCustomerListWindow::OnTimer(int timerId) {
  if (timerId == CustomerListIds::kTimerFilter) {
    Refill();
  } else if (timerId == CustomerListIds::kTimerFill) {
    std::vector<std::string> changed;
    if (m_rows.Refresh(m_business, nullptr, &changed)) ApplyChanges(changed);
  }
}

void LCustomerListWindow::OnCustomersChanged() {
  // A call can arrive after Closing has begun; the controls must not be used then.
  if (!m_setUp) return;
  // Only what changed is read, and only its rows are touched.
  std::vector<std::string> changed;
  if (!m_rows.Refresh(m_business, nullptr, &changed)) return;
  // Counts the refreshes that came from the watch and found something; those from timers and
  // commands are left out.
  ++m_watchRefreshes;
  ApplyChanges(changed);
}

// Rebuilds the pull-down from the group table and keeps the choice by name, since indexes shift
// when groups come or go. The current selection wins; the stored last choice is used only when
// nothing is selected, as on opening.
void LCustomerListWindow::FillGroupFilter() {
  std::string current;
  if (LPullDownGetSelection(this, CustomerListIds::kGroup) >= 0) current = LPullDownSelectedText(this, CustomerListIds::kGroup);
  LShortString kept;
  if (current.empty()) (void)LGetSetting("CustomerGroup", "LastSelect", "All", &kept);
  const char* wanted = !current.empty() ? current.c_str() : kept.c_str();
  LPullDownDeleteAll(this, CustomerListIds::kGroup);
  LPullDownAddItem(this, CustomerListIds::kGroup, "All");
  // Item 0 is "All". A wanted group that is no longer in the table matches nothing, so the filter
  // falls back to showing every group; callers that may have changed groups refill the list
  // afterwards.
  int selected = 0;
  for (const std::string& key : CustomerListTableKeys(m_business, "CustomerGroups")) {
    const int index = LPullDownAddItem(this, CustomerListIds::kGroup, key.c_str());
    if (strcasecmp(key.c_str(), wanted) == 0) selected = index;
  }
  LPullDownSelect(this, CustomerListIds::kGroup, selected);
}

// The one test of whether a customer belongs in the list; Refill and ApplyChanges both use it. A
// row must pass the group filter and be active, or have inactive customers switched on.
bool LCustomerListWindow::Shows(const LCustomerListRow& row) {
  std::string filter;
  // Index 0 is "All" and a negative index means no selection; both leave the filter empty, which
  // lets every group through. Going by index also keeps a group that is itself named "All" usable
  // as a filter.
  if (LPullDownGetSelection(this, CustomerListIds::kGroup) > 0) filter = LPullDownSelectedText(this, CustomerListIds::kGroup);
  if (filter[0] && strcasecmp(row.group.c_str(), filter.c_str()) != 0) return false;
  return row.active || LCheckBoxGetState(this, CustomerListIds::kInactive);
}

// Writes the row's texts into list row index (a new row when index is -1).
void LCustomerListWindow::ShowRow(int index, const LCustomerListRow& row,
                                  std::vector<std::pair<int, LRGBColor>>* backgrounds) {
  const std::vector<std::string> texts = RowTexts(m_business, row);
  if (index < 0) {
    // The cells point into texts, which stays alive until the row has been added.
    const char* cells[7];
    for (size_t i = 0; i < 7; ++i) cells[i] = texts[i].c_str();
    index = LListViewAddRowTexts(this, CustomerListIds::kList, cells, 7);
  } else {
    // Starts at 1 because column 0 holds the name by which the row was found. Only cells whose
    // text differs are written, so a change of phone number alone sets one cell.
    for (int column = 1; column < static_cast<int>(texts.size()); ++column)
      if (texts[static_cast<size_t>(column)] != LListViewItemText(this, CustomerListIds::kList, index, column))
        LListViewSetItemText(this, CustomerListIds::kList, index, column, texts[static_cast<size_t>(column)].c_str());
  }
  // Still negative when the row could not be added; there is then no row to colour.
  if (index < 0) return;
  const LRGBColor background = row.active ? GetListBackgroundColor() : kInactiveRow;
  // Refill passes a collection and sets all backgrounds in one go; ApplyChanges passes none, and
  // the row is coloured right here.
  if (backgrounds)
    backgrounds->emplace_back(index, background);
  else
    LListViewSetRowBackground(this, CustomerListIds::kList, index, background);
}

// Rebuilds the whole list from the kept rows under the current filter. Used where the filter or
// many customers may have changed; ApplyChanges is the cheaper way for a few known names.
void LCustomerListWindow::Refill() {
  if (!LFindListView(this, CustomerListIds::kList)) return;
  (void)m_rows.Refresh(m_business);
  // The selection is remembered by name, because row indexes mean nothing after the list is
  // emptied and sorted. It must be read before the rows are deleted.
  const std::vector<std::string> selected = SelectedNames();
  LListViewDeleteAllRows(this, CustomerListIds::kList);
  // The rows' backgrounds are set together: one reload of the list, not one a row.
  std::vector<std::pair<int, LRGBColor>> backgrounds;
  // Rows are added in the order of the kept rows and sorted once at the end.
  for (const LCustomerListRow* row : m_rows.Rows())
    if (Shows(*row)) ShowRow(-1, *row, &backgrounds);
  // Must come before the sort: the collected indexes are those the rows got when they were added.
  LListViewSetRowBackgrounds(this, CustomerListIds::kList, backgrounds);
  LListViewSorterResort(this, CustomerListIds::kList);
  // Customers that are no longer shown are simply not found, so they drop out of the selection.
  SelectNames(selected);
  UpdateCommandStates();
}

// Brings the list in line with the named customers, who may be new, changed or gone. For each name
// there are four cases: listed or not, and to be shown or not. Rows of other customers are left as
// they are.
void LCustomerListWindow::ApplyChanges(const std::vector<std::string>& names) {
  if (!LFindListView(this, CustomerListIds::kList)) return;
  // Many changes at once (a recalculation, an import): one whole fill costs less than a search each.
  if (names.size() > 64 && names.size() * 4 > static_cast<size_t>(LListViewGetRowCount(this, CustomerListIds::kList))) {
    // Taken for more than 64 names that are also more than a quarter of the rows: with 1000 rows,
    // 251 names come here and 250 do not; with 100 rows, 65 names are enough.
    Refill();
    return;
  }
  const std::vector<std::string> selected = SelectedNames();
  bool resort = false;
  for (const std::string& name : names) {
    // Looked up anew for each name, since a row deleted or added for an earlier name can move the
    // others.
    const int index = LListViewFindRow(this, CustomerListIds::kList, CustomerListIds::kColCustomer, name.c_str(), 0);
    const LCustomerListRow* row = m_rows.Find(name);
    // No kept row means that the customer was deleted or renamed; a row that Shows refuses has
    // changed group or become inactive. Either way a listed row goes, and an unlisted one needs
    // nothing.
    if (!row || !Shows(*row)) {
      if (index >= 0) LListViewDeleteRow(this, CustomerListIds::kList, index);
      continue;
    }
    // The text in the sorted column is compared before and after the update, to find out whether
    // the row may now stand in the wrong place.
    std::string before;
    if (index >= 0) before = LListViewItemText(this, CustomerListIds::kList, index, m_sorter.GetSortColumn());
    ShowRow(index, *row);
    std::string after;
    // A new row is appended, so it is the last one until the list is sorted.
    const int shown = index >= 0 ? index : LListViewGetRowCount(this, CustomerListIds::kList) - 1;
    after = LListViewItemText(this, CustomerListIds::kList, shown, m_sorter.GetSortColumn());
    // With the list sorted by customer, a new phone number leaves the order alone and no sort is
    // needed; a new row, or a new balance while sorting by balance, does need one. Once set, the
    // flag stays set for the remaining names.
    resort = resort || index < 0 || strcmp(before.c_str(), after.c_str()) != 0;
  }
  if (resort) {
    LListViewSorterResort(this, CustomerListIds::kList);
    // The selection is put back by name because sorting has moved the rows.
    SelectNames(selected);
  }
  UpdateCommandStates();
}

// Makes the selection exactly the given names: others are deselected, and names not in the list
// are ignored. The set keeps the lookup quick when many rows are compared with many names.
void LCustomerListWindow::SelectNames(const std::vector<std::string>& names) {
  const std::set<std::string> wanted(names.begin(), names.end());
  for (int row = 0; row < LListViewGetRowCount(this, CustomerListIds::kList); ++row) {
    const bool on = wanted.count(LListViewItemText(this, CustomerListIds::kList, row, 0)) != 0;
    // Rows already in the right state are left alone, so selecting again does not touch every row.
    if (on != LListViewIsRowSelected(this, CustomerListIds::kList, row)) LListViewSetRowSelected(this, CustomerListIds::kList, row, on);
  }
}

std::vector<std::string> LCustomerListWindow::SelectedNames() {
  return LListViewSelectedColumnTexts(this, CustomerListIds::kList, CustomerListIds::kColCustomer);
}

std::string LCustomerListWindow::OneSelected() {
  const std::vector<std::string> names = SelectedNames();
  // Empty both for no selection and for several, so callers that need exactly one customer have a
  // single test to make.
  return names.size() == 1 ? names[0] : "";
}

// The rule shared by the tool bar, the menus and OnCommand, so a button, a menu item and a key
// agree. Commands fall into three kinds: those that act on the selection, those that need exactly
// one customer, and those that need any rows at all.
bool LCustomerListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CustomerListIds::kList);
  const int rows = LListViewGetRowCount(this, CustomerListIds::kList);
  switch (command) {
    case CustomerListIds::kCmdDelete: case CustomerListIds::kCmdChangeSalesperson: case CustomerListIds::kCmdChangeGroup: case CustomerListIds::kCmdExportCsv:
    case CustomerListIds::kCmdRecalculate: case CustomerListIds::kCmdPrintEnvelope: case CustomerListIds::kCmdSaveEnvelopePdf: case CustomerListIds::kCmdLabelPrint: case CustomerListIds::kCmdLabelSavePdf:
    case CustomerListIds::kCmdLabelEmail:
      return selected > 0;
    // Faxing a label asks for one number, so unlike the other label outputs it is limited to one
    // customer.
    case CustomerListIds::kCmdLabelFax: return selected == 1;
    case CustomerListIds::kCmdEdit: case CustomerListIds::kCmdSelect: case CustomerListIds::kCmdInvoice: case CustomerListIds::kCmdPayment: case CustomerListIds::kCmdStatement:
    case CustomerListIds::kCmdQuote: case CustomerListIds::kCmdOrder:
    case CustomerListIds::kCmdStatementMenu: case CustomerListIds::kCmdEmailCustomer: case CustomerListIds::kCmdPrintStatement: case CustomerListIds::kCmdPreviewStatement:
    case CustomerListIds::kCmdEmailStatement: case CustomerListIds::kCmdFaxStatement: case CustomerListIds::kCmdSaveStatementPdf:
    case CustomerListIds::kCmdPreviewEnvelope: case CustomerListIds::kCmdLabelPreview:
      return selected == 1;
    // Reports are made from the rows shown, so they depend on the list having rows and not on the
    // selection.
    case CustomerListIds::kCmdSaveMenu: case CustomerListIds::kCmdFind: case CustomerListIds::kCmdPreviewReport: case CustomerListIds::kCmdPrintReport:
    case CustomerListIds::kCmdSaveReportPdf: case CustomerListIds::kCmdSaveReportCsv:
      return rows > 0;
    case CustomerListIds::kCmdEmailReport: case CustomerListIds::kCmdFaxReport: return rows > 0;
    // Needs an earlier search to continue.
    case CustomerListIds::kCmdFindNext: return rows > 0 && Searched();
    case CustomerListIds::kCmdImportBusiness: return HasOtherBusinesses();
    // Adding, managing groups and the CSV and contacts imports come here; they must also work on
    // an empty list.
    default: return true;
  }
}

void LCustomerListWindow::UpdateCommandStates() {
  if (!m_setUp || !m_view) return;
  // Just the tool bar buttons are set here; the menus ask IsCommandEnabled when they are opened.
  // Buttons absent from the select mode's bar are in the list as well.
  for (int command : {CustomerListIds::kCmdDelete, CustomerListIds::kCmdEdit, CustomerListIds::kCmdSelect, CustomerListIds::kCmdQuote, CustomerListIds::kCmdOrder, CustomerListIds::kCmdInvoice,
                      CustomerListIds::kCmdPayment, CustomerListIds::kCmdStatement, CustomerListIds::kCmdSaveMenu})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
}

void LCustomerListWindow::PopUpMenu() {
  static const LMenuTableRow kSelectRows[] = {
      {CustomerListIds::kCmdSelect, "&Select Customer", 0}, {0, nullptr, 0}, {CustomerListIds::kCmdAdd, "&Add New Customer", 0},
      {CustomerListIds::kCmdDelete, "&Delete this Customer", 0}, {CustomerListIds::kCmdEdit, "&Edit this Customer", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdFind, "&Find Customer", 0}, {CustomerListIds::kCmdFindNext, "Find &Next Customer", 0}};
  // A row with command 0 is a separator. A row with -1 and a title opens a submenu, and the next
  // one with -1 and no title closes it, so these rows must stay in pairs.
  static const LMenuTableRow kRows[] = {
      {CustomerListIds::kCmdAdd, "&Add New Customer", 0}, {CustomerListIds::kCmdDelete, "&Delete this Customer", 0},
      {CustomerListIds::kCmdEdit, "&Edit this Customer", 0}, {CustomerListIds::kCmdChangeSalesperson, "Change Sa&les Person", 0},
      {CustomerListIds::kCmdChangeGroup, "Change &Group", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdQuote, "Create &Quote", 0}, {CustomerListIds::kCmdOrder, "Create &Order", 0},
      {CustomerListIds::kCmdInvoice, "&Invoice this Customer", 0}, {CustomerListIds::kCmdPayment, "Apply &Payment", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdEmailCustomer, "E&mail Customer", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdFind, "&Find Customer", 0}, {CustomerListIds::kCmdFindNext, "Find &Next Customer", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdManageGroups, "Manage Customer &Groups", 0}, {CustomerListIds::kCmdImportCsv, "&Import Customers from CSV", 0},
      {CustomerListIds::kCmdImportContacts, "Import Customers from Contacts", 0},
      {CustomerListIds::kCmdImportBusiness, "Import Customers from other Business", 0},
      {CustomerListIds::kCmdExportCsv, "Export to CSV (for Mail Merge)", 0}, {0, nullptr, 0},
      {CustomerListIds::kCmdRecalculate, "Recalculate Customer Balance", 0}, {0, nullptr, 0},
      {-1, "Statement", 0}, {CustomerListIds::kCmdPrintStatement, "Print St&atement", 0},
      {CustomerListIds::kCmdPreviewStatement, "Previe&w Statement", 0}, {CustomerListIds::kCmdEmailStatement, "Email Stateme&nt", 0},
      {CustomerListIds::kCmdFaxStatement, "Fa&x Statement", 0}, {CustomerListIds::kCmdSaveStatementPdf, "Save Statement as PD&F", 0},
      {-1, nullptr, 0},
      {-1, "Envelope", 0}, {CustomerListIds::kCmdPrintEnvelope, "Print Envelope", 0},
      {CustomerListIds::kCmdPreviewEnvelope, "Preview Envelope", 0}, {CustomerListIds::kCmdSaveEnvelopePdf, "Save Envelope as PDF", 0},
      {-1, nullptr, 0},
      {-1, "Shipping Label", 0}, {CustomerListIds::kCmdLabelPreview, "Preview Shipping Label", 0},
      {CustomerListIds::kCmdLabelPrint, "&Print Shipping Label", 0}, {CustomerListIds::kCmdLabelEmail, "&Email Shipping Label", 0},
      {CustomerListIds::kCmdLabelFax, "&Fax Shipping Label", 0}, {CustomerListIds::kCmdLabelSavePdf, "Save As PDF", 0}, {-1, nullptr, 0}};
  const LMenuTableRow* rows = m_selectMode ? kSelectRows : kRows;
  // The count must belong to the table chosen just above, as the tables differ in length.
  const int count = m_selectMode ? static_cast<int>(sizeof kSelectRows / sizeof kSelectRows[0])
                                 : static_cast<int>(sizeof kRows / sizeof kRows[0]);
  LMenu menu;
  LMenu::Create(&menu, this, "");
  int index = 0;
  menu.AddTableItems(rows, &index, count, m_selectMode ? kCustomerListSelectKeys : kCustomerListKeys, m_selectMode ? kCustomerListSelectKeyCount : kCustomerListKeyCount);
  // Rows with 0 or -1 are separators and submenu marks, not commands, so they are passed over. The
  // items inside submenus stand in the same table and are covered too.
  for (int i = 0; i < count; ++i)
    if (rows[i].command > 0) menu.EnableItem(rows[i].command, IsCommandEnabled(rows[i].command));
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Its items go through StatementCommand with a stated output, whereas the button itself picks one
// from the customer's preferred method.
void LCustomerListWindow::PopUpStatementMenu() {
  if (!IsCommandEnabled(CustomerListIds::kCmdStatementMenu)) return;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(CustomerListIds::kCmdPrintStatement, "Print");
  menu.AddItem(CustomerListIds::kCmdPreviewStatement, "Print Preview");
  menu.AddItem(CustomerListIds::kCmdEmailStatement, "Email");
  menu.AddItem(CustomerListIds::kCmdFaxStatement, "Fax");
  menu.AddItem(CustomerListIds::kCmdSaveStatementPdf, "Save as PDF");
  LMenu::PopUpAtMouse(this, &menu, false);
}

// These items output the list as a report of the rows shown; the export for mail merge in the
// context menu takes the selected customers instead.
void LCustomerListWindow::PopUpSaveMenu() {
  if (!IsCommandEnabled(CustomerListIds::kCmdSaveMenu)) return;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(CustomerListIds::kCmdSaveReportPdf, "&Save as PDF");
  menu.AddItem(CustomerListIds::kCmdSaveReportCsv, "Save as CSV");
  menu.AddSeparator();
  menu.AddItem(CustomerListIds::kCmdPreviewReport, "Print Preview");
  menu.AddItem(CustomerListIds::kCmdPrintReport, "Print");
  menu.AddItem(CustomerListIds::kCmdEmailReport, "Email");
  menu.AddItem(CustomerListIds::kCmdFaxReport, "Fax");
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LCustomerListWindow::OnCommand(int command, int extraDetail) {
  // A key can send a command while its button is disabled, so the state is tested again here. The
  // test covers ids from 1000 up to but not including 6000; the commands listed by name pass
  // without it, and so do ids outside that range.
  if (command != CustomerListIds::kCmdAdd && command != CustomerListIds::kCmdMenu && command != CustomerListIds::kCmdSelection &&
      command != CustomerListIds::kCmdGroupChanged && command != CustomerListIds::kInactive && command != CustomerListIds::kCmdDoubleClick &&
      command != CustomerListIds::kCmdManageGroups && command != CustomerListIds::kCmdImportCsv && command != CustomerListIds::kCmdImportContacts &&
      command >= 1000 && command < 6000 && !IsCommandEnabled(command))
    return;
  switch (command) {
    case CustomerListIds::kInactive: Refill(); break;
    // Done from OnTimer, while the check box above refills at once.
    case CustomerListIds::kCmdGroupChanged: SetTimer(CustomerListIds::kTimerFilter, 0); break;
    case CustomerListIds::kCmdChangeSalesperson: ChangeField(false); break;
    case CustomerListIds::kCmdChangeGroup: ChangeField(true); break;
    case CustomerListIds::kCmdInvoice: case CustomerListIds::kCmdPayment: case CustomerListIds::kCmdQuote: case CustomerListIds::kCmdOrder: StartDocument(command); break;
    case CustomerListIds::kCmdStatement: {
      // Find gives no row when not exactly one customer is selected; the method is then 0, which
      // picks printing, and StatementCommand returns because it has no name.
      const LCustomerListRow* row = m_rows.Find(OneSelected());
      const int method = row ? row->preferredMethod : 0;
      // Method 2 means email and 3 fax; any other value prints.
      StatementCommand(method == 2 ? CustomerListIds::kCmdEmailStatement : method == 3 ? CustomerListIds::kCmdFaxStatement : CustomerListIds::kCmdPrintStatement);
      break;
    }
    case CustomerListIds::kCmdStatementMenu: PopUpStatementMenu(); break;
    case CustomerListIds::kCmdSaveMenu: PopUpSaveMenu(); break;
    case CustomerListIds::kCmdPrintStatement: case CustomerListIds::kCmdPreviewStatement: case CustomerListIds::kCmdEmailStatement:
    case CustomerListIds::kCmdFaxStatement: case CustomerListIds::kCmdSaveStatementPdf:
      StatementCommand(command);
      break;
    case CustomerListIds::kCmdPrintEnvelope: case CustomerListIds::kCmdPreviewEnvelope: case CustomerListIds::kCmdSaveEnvelopePdf: EnvelopeCommand(command); break;
    case CustomerListIds::kCmdPreviewReport: case CustomerListIds::kCmdPrintReport: case CustomerListIds::kCmdSaveReportPdf: case CustomerListIds::kCmdSaveReportCsv:
    case CustomerListIds::kCmdEmailReport: case CustomerListIds::kCmdFaxReport:
      ReportCommand(command);
      break;
    case CustomerListIds::kCmdLabelPreview: case CustomerListIds::kCmdLabelPrint: case CustomerListIds::kCmdLabelSavePdf: case CustomerListIds::kCmdLabelEmail:
    case CustomerListIds::kCmdLabelFax:
      LabelCommand(command);
      break;
    case CustomerListIds::kCmdEmailCustomer: EmailCustomer(); break;
    case CustomerListIds::kCmdManageGroups: ManageGroups(); break;
    case CustomerListIds::kCmdExportCsv: ExportCsv(); break;
    case CustomerListIds::kCmdImportCsv: ImportCsv(); break;
    case CustomerListIds::kCmdImportContacts: ImportContacts(); break;
    case CustomerListIds::kCmdImportBusiness: ImportBusiness(); break;
    case CustomerListIds::kCmdRecalculate: Recalculate(); break;
    // The base class handles the commands common to all record lists, such as add, edit, delete,
    // find and the selection. This path returns without the update below.
    default: LRecordListWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// Accepts the selection in select mode only, and only when it is one customer. The name is kept in
// the window, where SelectCustomerFromList asks for it after Run has returned.
bool LCustomerListWindow::TakeSelection() {
  if (!m_selectMode) return false;
  const std::string name = OneSelected();
  if (name.empty()) return false;
  m_chosen = name.c_str();
  return true;
}

// For a new customer the dialog starts with an empty name. The name is used again after the
// dialog, as the dialog left it, to select the customer in the refilled list.
void LCustomerListWindow::Edit(bool adding) {
  LShortString name;
  if (!adding) name = OneSelected().c_str();
  if (!adding && name.IsEmpty()) return;
  if (!ShowCustomerDialog(this, m_business, name)) return;
  Refill();
  SelectNames({name.c_str()});
  // The groups are read again as well, so that the filter offers any added in the meantime.
  FillGroupFilter();
}

// Asks once for the whole selection, then once more for each customer with an outstanding balance.
// Customers are deleted one at a time, so whatever stops the loop, those already deleted stay
// deleted.
void LCustomerListWindow::DeleteSelected() {
  const std::vector<std::string> names = SelectedNames();
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected customer(s)?", "Delete Customers",
                             "Delete", "Cancel"))
    return;
  for (const std::string& name : names) {
    if (HasOutstandingBalance(m_business, name.c_str())) {
      LLongString question;
      question.AppendFormat("%s has an outstanding balance.  Are you sure you want to delete this customer?",
                            name.c_str());
      // Cancel here ends the whole run and does not merely spare this customer: with A, B and C
      // selected and Cancel given for B, A is gone while B and C stay.
      if (!QueryWithTwoButtons(m_view, question.c_str(), "Delete Customers", "Delete", "Cancel")) break;
    }
    const LOperationOutcome outcome = DeleteCustomer(m_business, name.c_str());
    if (!outcome.IsSaved()) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  // Reached after a break too, since some customers may have been deleted by then.
  Refill();
}

// Sets one salesperson or one group for all selected customers; group chooses which field, its
// choices and its texts.
void LCustomerListWindow::ChangeField(bool group) {
  const std::vector<std::string> names = SelectedNames();
  if (names.empty() || names[0].empty()) return;
  std::string current;
  const int first = LListViewGetSelectedRowFwd(this, CustomerListIds::kList);
  // The dialog opens on the value of the first selected row, even when the other rows hold
  // different ones.
  if (first >= 0) current = LListViewItemText(this, CustomerListIds::kList, first, group ? CustomerListIds::kColGroup : CustomerListIds::kColSalesPerson);
  LEntryDialog dialog;
  // The same choices as the pull-down in the cells, so both ways of editing can store the same
  // values.
  dialog.m_ownedList = FieldChoices(m_business, group);
  dialog.Set(&current, nullptr, nullptr, group ? "Change Customer Group" : "Change Salesperson",
             group ? "Select New Customer Group" : "Select New Salesperson", false,
             group ? "changecustomergroup" : "changesalesperson");
  // Cancel leaves every customer alone; on OK, current holds the new value.
  if (!dialog.DoModal(m_view)) return;
  int failed = 0;
  // A failure does not stop the others. Failures are counted and reported in one message, not one
  // for each customer.
  for (const std::string& name : names)
    if (!StoreCustomerField(m_business, name, group, current)) ++failed;
  if (failed) LShowErrorMessage(this, "A customer could not be saved. Check that the business folder can be written.");
  SetTimer(CustomerListIds::kTimerFill, 0);
}

// Quotes, orders, invoices and payments all start from one customer; with none or several selected
// nothing opens.
void LCustomerListWindow::StartDocument(int command) {
  const std::string name = OneSelected();
  if (name.empty()) return;
  bool saved = false;
  switch (command) {
    case CustomerListIds::kCmdInvoice: saved = ShowInvoiceWindow(this, m_business, "", name.c_str(), kLInvoiceWindowPlain); break;
    case CustomerListIds::kCmdQuote: saved = OpenQuoteWindow(this, m_business, "", name.c_str(), false, false); break;
    case CustomerListIds::kCmdOrder: saved = OpenSalesOrderWindow(this, m_business, "", name.c_str(), false, false); break;
    case CustomerListIds::kCmdPayment: {
      // Starts empty, and is a variable because the payment dialog takes the key as an argument of
      // its own.
      LShortString key;
      saved = RunCustomerPaymentDlg(this, m_business, key, name.c_str(), "", false);
      break;
    }
    default: break;
  }
  (void)saved;
  // Whatever the window did, the changed customers are read again (and only those).
  Refill();
}

// Changes stored balances, so it asks first. The names are copied into the list the task works
// from, and the list is refilled afterwards even if the task was stopped part way.
void LCustomerListWindow::Recalculate() {
  const std::vector<std::string> names = SelectedNames();
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to recalculate the balance for the selected customer(s)?",
                             "Recalculate Balance for Customers", "Recalculate", "Cancel"))
    return;
  LStringList customers;
  for (const std::string& name : names) customers.Add(name.c_str());
  LRecalculateBalancesTask task(m_business, customers);
  (void)LProgressTask::Run(&task, m_view);
  Refill();
}

void LCustomerListWindow::ManageGroups() {
  (void)RunCustomerGroupList(this, m_business, false);
  // Before Refill, because the rows are filtered by this pull-down. If the chosen group was
  // deleted, the filter has just gone back to "All" and the list must follow it.
  FillGroupFilter();
  Refill();
}

// Every way of output asks for the period first, and Cancel there means no statement at all. Only
// then do the commands part.
void LCustomerListWindow::StatementCommand(int command) {
  const std::string name = OneSelected();
  if (name.empty()) return;
  LStatementJob job;
  job.business = &m_business;
  job.customer = name.c_str();
  if (!AskStatementPeriod(this, job)) return;
  switch (command) {
    case CustomerListIds::kCmdPreviewStatement:
      (void)ShowCustomerStatementPrintPreview(this, job, false, "Customer Statement", false, false);
      break;
    // The number passed on names the output: 0 prints, 2 emails, 3 faxes and 4 saves a PDF. 2 and
    // 3 are the same values as in the customer's preferred method.
    case CustomerListIds::kCmdPrintStatement: (void)SendCustomerStatement(m_business, this, 0, job); break;
    case CustomerListIds::kCmdEmailStatement: (void)SendCustomerStatement(m_business, this, 2, job); break;
    case CustomerListIds::kCmdFaxStatement: (void)SendCustomerStatement(m_business, this, 3, job); break;
    case CustomerListIds::kCmdSaveStatementPdf: (void)SendCustomerStatement(m_business, this, 4, job); break;
    default: break;
  }
  // An address or number stored on the way reaches the list through the watch.
}

// Preview is handled before the selection is read. Saving hands over the whole selection, because
// that helper asks for a folder and about existing files once for all; printing goes customer by
// customer.
void LCustomerListWindow::EnvelopeCommand(int command) {
  if (command == CustomerListIds::kCmdPreviewEnvelope) {
    ShowCustomerEnvelopePrintPreview(this, m_business);
    return;
  }
  const std::vector<std::string> names = SelectedNames();
  if (command == CustomerListIds::kCmdSaveEnvelopePdf) {
    (void)SaveCustomerEnvelopePdfs(this, m_business, names);
    return;
  }
  // Each envelope through its own print panel.
  LEnvelopeJob job;
  // One job serves all envelopes; only the customer changes from one to the next.
  job.business = &m_business;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    job.customer = name.c_str();
    (void)PrintCustomerEnvelope(m_business, this, job);
  }
}

// Asks once for the shipping instructions, which then go on every label of the run. Preview,
// email, fax and print each return from their own block, so what remains at the end is saving as
// PDF.
void LCustomerListWindow::LabelCommand(int command) {
  const std::vector<std::string> names = SelectedNames();
  // IsCommandEnabled gives the same limits; they are repeated because the code below uses
  // names[0].
  if (names.empty() || (command == CustomerListIds::kCmdLabelPreview && names.size() != 1)) return;
  std::string instructions;
  if (!LPromptForText(&instructions, "Shipping Label", m_view, "Please enter shipping instructions:", "shiplabel",
                      nullptr, "OK"))
    return;
  LDocumentJob job;
  job.business = &m_business;
  job.labelInstructions = instructions.c_str();
  if (command == CustomerListIds::kCmdLabelPreview) {
    job.number = names[0].c_str();
    (void)ShowDocumentPrintPreview(LDocumentOutputKind::kCustomerShippingLabel, this, job, false, "Customer Shipping Label", false, false);
    return;
  }
  if (command == CustomerListIds::kCmdLabelEmail) {
    LShortString error;  // the list shows no failure text of its own
    // One customer: the address is always asked for. Several: the choices made once in
    // LEmailToManyDialog decide how each label finds its address.
    if (names.size() == 1) {
      LEmailRecipient to;
      to.alwaysAsk = true;
      (void)EmailCustomerShippingLabel(m_business, names[0].c_str(), instructions.c_str(), to, this, error);
      return;
    }
    LEmailToManyDialog many;
    if (!many.Run(m_view)) return;
    for (const std::string& name : names) {
      LEmailRecipient to;
      // Either the one address goes to all labels, or it is left empty and each customer's own is
      // used. Prompting for a missing address makes sense only in the second case, and only if the
      // user asked for it.
      to.givenAddress = many.oneAddressForAll ? many.address.c_str() : "";
      to.useGiven = many.oneAddressForAll;
      to.askWhenInvalid = !many.oneAddressForAll && many.promptWhenMissing;
      // One address for all stops at its first failure; each customer's own address goes on.
      if (!EmailCustomerShippingLabel(m_business, name.c_str(), instructions.c_str(), to, this, error) &&
          many.oneAddressForAll)
        break;
    }
    return;
  }
  if (command == CustomerListIds::kCmdLabelFax) {
    job.number = names[0].c_str();
    LDataRecord customer;
    // The customer record is needed for its fax number and for storing a new one, so without it no
    // fax is sent.
    if (!m_business.m_customers || !customer.Load(m_business.m_customers->Folder(), names[0].c_str())) return;
    LShortString to;
    customer.GetString("Fax", "", to);
    bool remember = true;
    if (!LAskFaxNumber(this, &to, &remember, "Save as customer fax number")) return;
    // The number is stored before the fax goes out, so it is kept even if faxing fails. A failure
    // to store it is reported but does not hold back the fax.
    if (remember) {
      customer.SetString("Fax", to.c_str());
      if (!customer.Commit()) LShowErrorMessage(this, "The customer could not be saved.");
    }
    // Gathers what FaxLabelOf needs. It points at the local job and number, so these must live
    // until LRunSendJob has returned.
    LDocumentFaxJob fax;
    fax.number = to.c_str();
    fax.job = &job;
    fax.pageType = GetDocumentPageType(job);
    (void)LRunSendJob(this, "Faxing", FaxLabelOf, &fax);
    return;
  }
  if (command == CustomerListIds::kCmdLabelPrint) {
    // Each label through its own print panel.
    for (const std::string& name : names) {
      if (name.empty()) break;
      job.number = name.c_str();
      (void)PrintDocument(LDocumentOutputKind::kCustomerShippingLabel, m_business, this, job);
    }
    return;
  }
  LCompanyDetails company;
  LReadCompanyDetails(m_business, company);
  // Part of each file name: the folder branch combines this title with the customer's name when it
  // looks for an existing label.
  const std::string title = std::string(company.name.c_str()) + " Shipping Label";
  LShortString folder;
  (void)LGetSetting("CustomerShipLabel", "SaveFolder", "", &folder);
  // Used until a folder has been remembered for shipping labels; the setting is separate from that
  // of the envelopes.
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  if (names.size() == 1) {
    job.number = names[0].c_str();
    // The folder is remembered only after a successful save, as the call left it.
    if (SaveDocumentAsPdf(LDocumentOutputKind::kCustomerShippingLabel, this, job, title.c_str(), folder))
      (void)LSetCurrentUserSetting("CustomerShipLabel", "SaveFolder", folder.c_str());
    return;
  }
  std::string chosen = folder.c_str();
  // Cancel ends here, before any file is written or the setting is changed.
  if (!LChooseFolder(m_view, &chosen, "Locate Save Folder", true, nullptr, folder.c_str())) return;
  int answer = -1;  // -1 not asked, 1 overwrite every existing label, 0 keep them
  for (const std::string& name : names) {
    if (name.empty()) continue;
    LShortString path;
    // Once the answer is to overwrite, files are no longer looked for. A path that cannot be made
    // raises no question either; the save call then decides the outcome.
    if (answer != 1 && LMakeDocumentPdfPath(path, chosen.c_str(), title.c_str(), name.c_str()) &&
        access(path.c_str(), F_OK) == 0) {
      // Asked at the first existing label only, and the answer holds for the rest. With Cancel,
      // existing files are kept while customers without one still get their label.
      if (answer < 0)
        answer = ConfirmWithTwoButtons(m_view,
                                       "A shipping label for one of the selected customers already exists in that "
                                       "folder. Do you wish to overwrite it?",
                                       "Overwrite Shipping Label", "Overwrite", "Cancel")
                     ? 1
                     : 0;
      if (answer == 0) continue;
    }
    job.number = name.c_str();
    // The first failure ends the run. Labels already written stay, and the folder is remembered
    // all the same.
    if (!SaveDocumentPdfToFolder(LDocumentOutputKind::kCustomerShippingLabel, this, job, title.c_str(), chosen.c_str())) break;
  }
  (void)LSetCurrentUserSetting("CustomerShipLabel", "SaveFolder", chosen.c_str());
}

// Copies the rows from the list control and not from the kept rows, so the report has the same
// filter, order and formatted texts as the window.
void LCustomerListWindow::FillReport(LReportTable& report) {
  report.Title = "Customers";
  report.RemoveAllRows();
  for (int row = 0; row < LListViewGetRowCount(this, CustomerListIds::kList); ++row) {
    std::vector<std::string> cells;
    // Column 5, the group, is left out; the six texts match the six columns of kReportColumns, so
    // both must change together.
    for (int column : {0, 1, 2, 3, 4, 6}) cells.push_back(LListViewItemText(this, CustomerListIds::kList, row, column));
    const char* texts[6];
    // The pointers are taken after all six texts are in place, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (size_t i = 0; i < 6; ++i) texts[i] = cells[i].c_str();
    (void)report.AddRow(6, 0, 0, false, std::span<const char* const>(texts, 6));
  }
  report.RowCount = LListViewGetRowCount(this, CustomerListIds::kList);
}

void LCustomerListWindow::ReportCommand(int command) {
  // An empty list gives no report; this also covers calls that did not pass the menu's own test.
  if (LListViewGetRowCount(this, CustomerListIds::kList) == 0) return;
  // The report holds the rows as the list shows them now, in its order.
  LReportTable report(&m_business, kReportColumns, true, true);
  FillReport(report);
  LReportPrintJob job;
  job.business = &m_business;
  // The job points at the local report, which therefore has to outlive the output call below.
  job.report = &report;
  LReportOutputTexts texts;
  texts.kind = texts.title = texts.attachment = "Customer Report";
  // Saving as CSV is the last case and takes whatever command is not named before it; a new report
  // command needs its own line here.
  const LReportOutput output = command == CustomerListIds::kCmdPreviewReport ? LReportOutput::kPreview
                               : command == CustomerListIds::kCmdPrintReport ? LReportOutput::kPrint
                               : command == CustomerListIds::kCmdEmailReport ? LReportOutput::kEmail
                               : command == CustomerListIds::kCmdFaxReport   ? LReportOutput::kFax
                               : command == CustomerListIds::kCmdSaveReportPdf ? LReportOutput::kSavePdf
                                                                 : LReportOutput::kSaveCsv;
  (void)LRunReportOutput(this, job, output, texts);
}

// Writes the selected customers from their records, by name. Saving the report as CSV is
// different: it writes the cells of all rows shown.
void LCustomerListWindow::ExportCsv() {
  const std::vector<std::string> names = SelectedNames();
  if (names.empty()) return;
  std::string path = "Customers.csv";
  if (!LAskExportFilePath(m_view, &path, "Export to CSV (for Mail Merge)", "csv")) return;
  LShortString error;
  // The export fills in the error text, which is shown as it is; the closing message appears only
  // after success.
  if (!ExportCustomersToCsv(m_business, names, path.c_str(), error)) {
    LShowErrorMessage(this, error.c_str());
    return;
  }
  LShowInfoMessage(this, kCustomerCsvExported, kCsvExportTitle);
}

void LCustomerListWindow::ImportCsv() {
  (void)RunCustomerCsvImport(this, m_business);
  // Done whatever the wizard returned. The filter is rebuilt first, since Refill reads it to
  // decide which rows to show.
  FillGroupFilter();
  Refill();
}

void LCustomerListWindow::ImportContacts() {
  (void)RunCustomerContactsImport(this, m_business);
  // The list is refilled even after Cancel; the group filter is left as it is, unlike after the
  // other imports.
  Refill();
}

void LCustomerListWindow::ImportBusiness() {
  // The menu disables the command without another business, and the test is repeated before the
  // dialog is run. Here the list is refreshed only if the import reports that it was carried out.
  if (!HasOtherBusinesses()) return;
  if (RunImportCustomersFromBusiness(this, m_business)) {
    FillGroupFilter();
    Refill();
  }
}

void LCustomerListWindow::EmailCustomer() {
  const std::string name = OneSelected();
  if (name.empty()) return;
  LDataRecord customer;
  LShortString address;
  if (m_business.m_customers && customer.Load(m_business.m_customers->Folder(), name.c_str()))
    customer.GetString("Email", "", address);
  // Also the case when the record could not be loaded, so both end in the same message and no mail
  // program is started.
  if (address.IsEmpty()) {
    LShowErrorBox(this,
                  "This customer has not had an email address set. Please click Edit and enter the email address for "
                  "this customer.",
                  "No Email Address");
    return;
  }
  LBlockingWaitHandler waiter;
  // Any result but 0 counts as a failure to start the mail program.
  if (LSendEmailWithMailApp(&waiter, address.c_str(), "<title>", "<message>", nullptr, 0, false) != 0)
    LShowWarningMessage(this, "Unable to launch email program.  Please install and configure a default email program.");
}

// Called for the pull-down of a cell; other columns have no choices. The choices are read from the
// business each time, so a group just added is offered at once.
void LCustomerListWindow::FillList(int, int column, int) {
  if (column != CustomerListIds::kColSalesPerson && column != CustomerListIds::kColGroup) return;
  // A cell's pull-down takes no empty item: the empty salesperson shows as a blank.
  for (const std::string& choice : FieldChoices(m_business, column == CustomerListIds::kColGroup))
    LListViewDropDownAddItem(this, choice.empty() ? " " : choice.c_str());
}

// Stores the choice made in a cell's pull-down. The text is used and not the index, so the order
// of the choices does not matter here.
void LCustomerListWindow::OnItemChosen(int, int row, int column, int index, const char* title) {
  if ((column != CustomerListIds::kColSalesPerson && column != CustomerListIds::kColGroup) || row < 0) return;
  const std::string name = LListViewItemText(this, CustomerListIds::kList, row, 0);
  if (name.empty()) return;
  LShortString value;
  // Undoes the blank that FillList shows for the empty salesperson: " " is trimmed to an empty
  // text, which clears the field. A null title is treated the same way.
  LTrimmedCopy(title ? title : "", value);
  if (!StoreCustomerField(m_business, name, column == CustomerListIds::kColGroup, value.c_str()))
    LShowErrorMessage(this, "The customer could not be saved. Check that the business folder can be written.");
  // The cell is brought up to date from the stored record in OnTimer, not while the list is still
  // reporting the choice. After a failed save this reads the record as it stands.
  SetTimer(CustomerListIds::kTimerFill, 0);
}

void ShowCustomerList(LWindow* owner, LProfile& profile) {
  LCustomerListWindow window(profile, false);
  window.Run(owner);
}

// The caller's customer is written only when one was chosen; on closing without a choice it keeps
// its value. The name is copied out before the window, a local object, is destroyed.
bool SelectCustomerFromList(LWindow* owner, LProfile& profile, LShortString& customer) {
  LCustomerListWindow window(profile, true);
  window.Run(owner);
  if (window.ChosenName().IsEmpty()) return false;
  customer = window.ChosenName();
  return true;
}
