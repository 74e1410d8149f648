// The purchase order list window: the filter row, the rows from the order tables, the commands
// that open, delete, print, send, save, find and convert orders, and its check-box mode.
#include "purchases/windows/purchase_order_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/documents/working_drafts.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "output/document_print.h"
#include "output/windows/document_sending.h"
#include "output/windows/email_to_many_dialog.h"
#include "output/windows/list_pdfs.h"
#include "preview/windows/preview_launchers.h"
#include "purchases/windows/bill_entry_window.h"
#include "purchases/windows/purchase_order_window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

namespace {

namespace L = LPurchaseOrderListIds;

// Names this list's stored filter. POrderListFilterType and POrderListFilterSupplier are also
// written out in full below and begin with the same text, so a new prefix means changing them as
// well.
constexpr const char* kPrefix = "POrderList";

// Both column tables keep the same titles in the same order, because FillList adds every row's
// texts in that order: date, number, supplier, status, amount. A null title ends each table.
const LVColDynamicGlobal kColumns[] = {{"Date", 11, 0, false},   {"Order", 8, 0, false},    {"Supplier", 17, 0, true},
                                       {"Status", 14, 0, false}, {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kCheckColumns[] = {{"Date", 14, 0, false},   {"Order", 8, 0, false},
                                            {"Supplier", 17, 0, true}, {"Status", 14, 0, false},
                                            {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
// Select must stay the first row: OnCreate passes kTools + 1 with a count one lower, which drops
// exactly that row from the browse list's tool bar.
const LToolBarItemRow kTools[] = {
    {0, L::kCmdSelect, 387, "Select", "Select", "Select this purchase order"},
    {0, L::kCmdNew, 388, "New", "New", "Add a new purchase order"},
    {0, L::kCmdDelete, 390, "Delete", "Delete", "Delete selected purchase order"},
    {0, L::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected purchase order"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, L::kCmdPreview, 356, "Preview", "Preview", "Print preview selected purchase order"},
    {0, L::kCmdPrint, 355, "Print", "Print", "Print selected purchase order"},
    {0, L::kCmdEmail, 354, "Email", "Email", "Email selected purchase order"},
    {0, L::kCmdFax, 357, "Fax", "Fax", "Fax select order"},
    {0, L::kCmdPdf, 334, "Save", "Save", "Save order as a PDF file"},
    {0, L::kCmdConvert, 376, "Bill", "Bill", "Apply payment to this order"},
};
// New, Delete and Print are left out here, in line with IsCommandEnabled, which refuses them in
// check-box mode.
const LToolBarItemRow kCheckTools[] = {
    {0, L::kCmdSelect, 387, "Select", "Select", "Select this purchase order"},
    {0, L::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected purchase order"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, L::kCmdPreview, 356, "Preview", "Preview", "Print preview selected purchase order"},
    {0, L::kCmdEmail, 354, "Email", "Email", "Email selected purchase order"},
    {0, L::kCmdFax, 357, "Fax", "Fax", "Fax select order"},
    {0, L::kCmdPdf, 334, "Save", "Save", "Save order as a PDF file"},
    {0, L::kCmdConvert, 376, "Bill", "Bill", "Apply payment to this order"},
};

// Keys without a character carry their key code in the top byte; 36u << 24, for example, is
// 0x24000000. Modifiers are then combined with | as for the letters.
constexpr uint32_t kDeleteKey = 117u << 24;  // Forward Delete
constexpr uint32_t kReturnKey = 36u << 24;
// Installed in both modes, so a shortcut can send a command that the current tool bar doesn't
// offer. OnCommand or the command's own method has to check it again.
const LShortcutRow kKeys[] = {
    {kLKeyCommand | 'E', 0, 0, L::kCmdEmail},
    {kLKeyCommand | 'N', 0, 0, L::kCmdNew},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, L::kCmdPreview},
    {kLKeyCommand | 'P', 0, 0, L::kCmdPrint},
    {kLKeyCommand | 'Y', 0, 0, L::kCmdConvert},
    {kLKeyOption | kReturnKey, 0, 0, L::kCmdEdit},
    {kDeleteKey, 0, 0, L::kCmdDelete},
    {kReturnKey, 0, 0, L::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, L::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, L::kCmdFindNext},
};

// The order is read by position in FillList: 0 shows the order table, 1 the drafts, 2 both. The
// text itself is what gets stored under POrderListFilterType, so a renamed entry no longer matches
// a stored choice and falls back to the first.
const char* const kKinds[] = {"Recorded", "Draft", "All", nullptr};
// Position is the record's Status plus one: Open at 1 matches Status 0, Received at 2 matches
// Status 1, and 0 filters nothing.
const char* const kStatuses[] = {"All", "Open", "Received", nullptr};

const int kSearchColumns[] = {L::kColDate, L::kColOrder, L::kColSupplier, -1};
const LListSearchTexts kSearchTexts = {"Find Purchase Order", "No Purchase Order Found",
                                       "No more purchase order matching '%s' could be found."};

}  // namespace

// Returns true with a number for the amount and order columns, and false with key untouched for
// the others. An amount that doesn't parse sorts as 0.
bool LPurchaseOrderListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == L::kColAmount) {
    if (!m_profile.ParseMoneyChecked(text, key)) *key = 0;
    return true;
  }
  if (column != L::kColOrder) return false;
  int64_t value = 0;
  // Digits are gathered and everything else is skipped: "PO-1024" gives 1024, and a text without
  // digits gives 0. The limit keeps the value within 64 bits: the largest value let through is
  // 922337203685477579, and times ten plus 9 it still fits. Digits after that point are ignored.
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  *key = value;
  return true;
}

LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile) : m_business(profile), m_sorter(profile) {}

// Used for choosing a supplier's orders. A null supplier becomes an empty name, and FillList then
// keeps only orders whose Supplier is empty too.
LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile, const char* supplier)
    : m_business(profile), m_checkBoxMode(true), m_presetSupplier(supplier ? supplier : ""), m_sorter(profile) {}

void LPurchaseOrderListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "OrderList", 165, 30, 161, 15);
}

// Builds the controls, restores the stored filter into them and only then fills the list, since
// FillList takes its whole filter from the controls.
void LPurchaseOrderListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Purchase Orders");
  m_toolBar.SetIdentifier("PurchaseOrderListWithoutSelect", "");
  SetShortcutTable(kKeys, static_cast<int>(std::size(kKeys)));
  if (m_checkBoxMode)
    CreateToolBar(kCheckTools, static_cast<int>(std::size(kCheckTools)), kKeys, static_cast<int>(std::size(kKeys)));
  else
    CreateToolBar(kTools + 1, static_cast<int>(std::size(kTools)) - 1, kKeys, static_cast<int>(std::size(kKeys)));
  // The filter controls start without a size; OnResize gives them and the list their places.
  const LPixelRect none;
  LCreateStaticText(this, L::kPeriodLabel, "Period:", none);
  LCreatePullDown(this, L::kPeriod, none);
  LPullDownAddItems(this, L::kPeriod, kLListFilterPeriods);
  LCreateStaticText(this, L::kStartLabel, "Start:", none);
  LCreateDatePicker(this, L::kStart, 0, 0, 10, 0);
  LCreateStaticText(this, L::kEndLabel, "End:", none);
  LCreateDatePicker(this, L::kEnd, 0, 0, 10, 0);
  LCreateStaticText(this, L::kSupplierLabel, "Supplier:", none);
  LCreatePullDown(this, L::kSupplier, none);
  LCreateStaticText(this, L::kKindLabel, "Display Orders:", none);
  LCreatePullDown(this, L::kKind, none);
  LPullDownAddItems(this, L::kKind, kKinds);
  LCreateStaticText(this, L::kStatusLabel, "Status:", none);
  LCreatePullDown(this, L::kStatus, none);
  LPullDownAddItems(this, L::kStatus, kStatuses);

  LCreateListView(this, L::kList, LListFlags{{true}}, {0, 0, 1, 1});
  // Column widths and the sort are not kept between runs.
  LListViewSetColumns(this, L::kList, m_checkBoxMode ? kCheckColumns : kColumns, nullptr);
  // Ticking a box selects nothing by itself: it sends kCmdChecked, and CheckedToSelection then
  // copies the ticks to the selection that the commands read.
  if (m_checkBoxMode) {
    LListViewAddCheckboxColumn(this, L::kList);
    LListViewSetCheckChangeCommand(this, L::kList, L::kCmdChecked);
  }
  LListViewSorterAttach(&m_sorter, this, L::kList);
  LListViewSetSelectionCommand(this, L::kList, L::kCmdSelection);
  LListViewSetDoubleClickCommand(this, L::kList, L::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, L::kList)) manager->SetRightClickCommand(L::kCmdMenu);

  LStoredListFilter stored;
  LReadStoredListFilter(m_business, kPrefix, stored);
  // A stored period outside 0 to 7 falls back to 0, which FillList treats as all dates.
  LPullDownSelect(this, L::kPeriod, stored.period >= 0 && stored.period <= 7 ? stored.period : 0);
  LShowListFilterPeriod(this, m_business, kPrefix, L::kPeriod, L::kStart, L::kEnd);
  LPullDownSelect(this, L::kStatus, 0);
  // Check-box mode fixes the filter to the given supplier's recorded, open orders and disables
  // those three pull-downs. Only the period and its dates can still be changed.
  if (m_checkBoxMode) {
    (void)LPullDownAddItem(this, L::kSupplier, m_presetSupplier.c_str());
    LPullDownSelect(this, L::kSupplier, 0);
    LEnableControl(this, L::kSupplier, false);
    LPullDownSelect(this, L::kStatus, 1);
    LEnableControl(this, L::kStatus, false);
    LPullDownSelect(this, L::kKind, 0);
    LEnableControl(this, L::kKind, false);
  } else {
    std::vector<std::string> names;
    for (const LSupplierSummary& s : *ListSupplierSummaries(m_business)) names.push_back(s.name);
    LPullDownAddItems(this, L::kSupplier, "All", names);
    // "All" is item 0, so only a position above 0 is a supplier. A stored name that is no longer
    // in the list, for which the search finds nothing, shows all suppliers.
    const int found = stored.supplier.IsEmpty() ? -1 : LPullDownFindItem(this, L::kSupplier, stored.supplier.c_str());
    LPullDownSelect(this, L::kSupplier, found > 0 ? found : 0);
    LDataRecord options;
    (void)LReadMiscRecord(m_business, kMiscOptions, options);
    LShortString kind;
    options.GetString("POrderListFilterType", "", kind);
    const int kindFound = kind.IsEmpty() ? -1 : LPullDownFindItem(this, L::kKind, kind.c_str());
    LPullDownSelect(this, L::kKind, kindFound >= 0 ? kindFound : 0);
  }
  // Change commands are attached after the initial selections, so restoring the filter cannot come
  // back as a user's change and be stored or fill the list again.
  LPullDownSetChangeCommand(this, L::kPeriod, L::kCmdPeriod);
  LDatePickerSetChangeCommand(this, L::kStart, L::kCmdStartDate);
  LDatePickerSetChangeCommand(this, L::kEnd, L::kCmdEndDate);
  LPullDownSetChangeCommand(this, L::kSupplier, L::kCmdSupplierFilter);
  LPullDownSetChangeCommand(this, L::kKind, L::kCmdKind);
  LPullDownSetChangeCommand(this, L::kStatus, L::kCmdStatusFilter);
  FillList();
  std::vector<std::string> watched;
  // Either table can be null, and only those present are watched. The casts give both pointers the
  // common type that the list needs.
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(m_business.m_pOrders.get()),
                                    static_cast<const LTableHandle*>(m_business.m_draftPOrders.get())})
    if (table) watched.push_back(table->Folder());
  // The callback captures this window, so the watch must end before the window goes; OnDestroy
  // does that first.
  m_refresh.Watch(this, L::kList, L::kColOrder, watched, [this] { FillList(); });
  UpdateCommandStates();
}

// The refresh stops before the list is detached, so no late table change can call FillList on a
// list being taken down. The null means no layout is saved.
void LPurchaseOrderListWindow::OnDestroy() {
  m_refresh.Stop();
  LListViewSaveAndDetach(this, L::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LPurchaseOrderListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  // A resize can arrive before OnCreate has made the list; there is nothing to lay out then.
  if (!LFindListView(this, L::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  LLayOutListFilterRow(this, x, y, w, h,
                       {{L::kPeriodLabel, L::kPeriod},
                        {L::kStartLabel, L::kStart},
                        {L::kEndLabel, L::kEnd},
                        {L::kSupplierLabel, L::kSupplier, true},
                        {L::kKindLabel, L::kKind},
                        {L::kStatusLabel, L::kStatus}},
                       L::kList, m_checkBoxMode ? kCheckColumns : kColumns);
}

void LPurchaseOrderListWindow::OnHelp() { LOpenHelpTopic("porderslist"); }

// Rebuilds every row from the tables using the filter controls as they stand now. The commands
// that change orders or the filter end here, and so does the table watch.
void LPurchaseOrderListWindow::FillList() {
  // Remembers a position, not an order: after the refill the same position can hold another order,
  // and a selection of several rows shrinks to one.
  const int selectedRow = LListViewGetSelectedRow(this, L::kList);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, L::kList);
  m_rows = 0;
  m_total = 0;
  const int kind = LPullDownGetSelection(this, L::kKind);
  const int status = LPullDownGetSelection(this, L::kStatus);
  // An empty name means no supplier filter. It stays empty in check-box mode, where the preset
  // supplier is compared separately in the loop.
  char supplier[260] = {};
  if (!m_checkBoxMode && LPullDownGetSelection(this, L::kSupplier) > 0)
    LPullDownGetSelectedText(this, L::kSupplier, supplier);
  const bool allDates = LPullDownGetSelection(this, L::kPeriod) <= 0;
  const int64_t first = LListFilterPickerDay(this, L::kStart), last = LListFilterPickerDay(this, L::kEnd);
  std::vector<const char*> folders;
  // Tests for "not the other kind", so "All" passes both lines and collects both folders, while a
  // missing table is simply left out.
  if (kind != 1 && m_business.m_pOrders) folders.push_back(m_business.m_pOrders->Folder());
  if (kind != 0 && m_business.m_draftPOrders) folders.push_back(m_business.m_draftPOrders->Folder());
  LShortString date, name, amount;
  // Skipped records use continue, and nothing leaves the loops early, so the matching
  // LListViewEndUpdates is always reached.
  LListViewBeginUpdates(this, L::kList);
  for (const char* folder : folders) {
    for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
      const LDataRecord& order = scan.Record();
      // A web form's working draft is its own until it is saved as a draft.
      if (LIsWorkingDraft(order)) continue;
      // These strings are reused for each order, so they are emptied first to keep the previous
      // order's text out of the row.
      date.Clear();
      name.Clear();
      order.GetString("Date", "", date);
      order.GetString("Supplier", "", name);
      const int orderStatus = order.GetInt("Status", 0);
      if (!allDates) {
        const int64_t day = LListFilterDayOf(date.c_str());
        // Both end days are included: with first 100 and last 130, days 100 and 130 stay and 131
        // is dropped.
        if (day < first || day > last) continue;
      }
      // The pull-down runs one ahead of the record: choosing Received gives 2, which keeps an
      // order with Status 1 (1 + 1). A record without a Status reads as 0 and counts as Open.
      if (status > 0 && status != orderStatus + 1) continue;
      if (supplier[0] && strcmp(name.c_str(), supplier) != 0) continue;
      if (m_checkBoxMode && strcmp(name.c_str(), m_presetSupplier.c_str()) != 0) continue;
      amount.Clear();
      const int64_t total = order.GetInt64("Total", 0);
      m_business.FormatMoney(total, amount, " ");
      (void)LListViewAddRow(this, L::kList, date.c_str(), order.Key(), name.c_str(),
                            orderStatus == 1 ? "Received" : "Open", amount.c_str(), nullptr);
      ++m_rows;
      // Adds the stored amounts, not the formatted texts, so the total doesn't depend on how money
      // is displayed.
      m_total += total;
    }
  }
  LListViewEndUpdates(this, L::kList);
  // Rows were added in table order, so the sort is applied again before a row is selected;
  // otherwise the remembered position would point into the unsorted list.
  LListViewSorterResort(this, L::kList);
  // If the list became shorter, the position may be gone: row 7 of a list that now has 5 rows
  // selects nothing.
  if (selectedRow >= 0 && selectedRow < m_rows) {
    LListViewSelectRow(this, L::kList, selectedRow);
    LListViewScrollToRow(this, L::kList, selectedRow);
  }
  LFocusControl(this, L::kList);
  ShowStatus();
}

// With two or more rows selected the line covers the selection; with none or one it covers the
// whole list, from the m_rows and m_total that FillList counted. For selected orders of 100, 50
// and 25 with the 50 received, the total is 175 and the unpaid part 125.
void LPurchaseOrderListWindow::ShowStatus() {
  LShortString total;
  char text[300];
  const std::vector<std::string> amounts = LListViewSelectedColumnTexts(this, L::kList, L::kColAmount);
  if (amounts.size() > 1) {
    int64_t sum = 0;
    for (const std::string& a : amounts) {
      int64_t value = 0;
      // An amount text that doesn't parse adds nothing to the sum, though its row is still counted
      // in the number of orders.
      if (m_business.ParseMoneyChecked(a.c_str(), &value)) sum += value;
    }
    // What is still open of the selection: the amounts of the rows not yet received.
    int64_t open = 0;
    const int rows = LListViewGetRowCount(this, L::kList);
    // One buffer serves both cell reads, so the status has to be compared before the amount
    // overwrites it.
    char cell[260];
    for (int row = 0; row < rows; ++row) {
      if (!LListViewIsRowSelected(this, L::kList, row)) continue;
      if (strcmp(LListViewGetItemText(this, L::kList, row, L::kColStatus, cell), "Received") == 0) continue;
      int64_t value = 0;
      if (m_business.ParseMoneyChecked(LListViewGetItemText(this, L::kList, row, L::kColAmount, cell), &value))
        open += value;
    }
    LShortString unpaid;
    m_business.FormatMoney(sum, total);
    m_business.FormatMoney(open, unpaid);
    snprintf(text, sizeof text, "Selected %d Orders. Total %s (%s unpaid)", static_cast<int>(amounts.size()),
             total.c_str(), unpaid.c_str());
  } else {
    m_business.FormatMoney(m_total, total);
    snprintf(text, sizeof text, "%d Orders. Total %s", m_rows, total.c_str());
  }
  m_status = text;
  m_statusBar.SetText(text, 0);
}

void LPurchaseOrderListWindow::StoreFilter() {
  if (m_checkBoxMode) {
    // The one supplier shown is the bill's: the browse list's supplier filter stays as kept.
    LStoredListFilter stored;
    // Read before storing, so the callback can write the same supplier back. Passing 0 instead of
    // the supplier pull-down keeps the disabled preset out of the stored filter; the period and
    // dates are still stored from this window.
    LReadStoredListFilter(m_business, kPrefix, stored);
    LStoreListFilter(this, m_business, kPrefix, L::kPeriod, L::kStart, L::kEnd, 0,
                     [&](LDataRecord& options) { options.SetString("POrderListFilterSupplier", stored.supplier.c_str()); },
                     "Supplier");
    return;
  }
  LStoreListFilter(this, m_business, kPrefix, L::kPeriod, L::kStart, L::kEnd, L::kSupplier, {}, "Supplier");
}

// The one rule for the tool bar, the pop-up menu and the shortcuts that OnCommand checks. Commands
// not named here, such as the filter changes, are enabled.
bool LPurchaseOrderListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, L::kList);
  const int rows = LListViewGetRowCount(this, L::kList);
  switch (command) {
    case L::kCmdNew: return !m_checkBoxMode;
    case L::kCmdDelete: return !m_checkBoxMode && selected > 0;
    case L::kCmdPrint: return !m_checkBoxMode && selected > 0;
    case L::kCmdSelect: return m_checkBoxMode && selected > 0;
    case L::kCmdEdit:
    case L::kCmdConvert:
    // These three work on exactly one order, while e-mail, fax and PDF below accept any selection.
    case L::kCmdPreview: return selected == 1;
    case L::kCmdEmail:
    case L::kCmdFax:
    case L::kCmdPdf: return selected > 0;
    case L::kCmdFind: return rows > 0;
    // Find next needs a text from an earlier search as well as rows to look through.
    case L::kCmdFindNext: return rows > 0 && m_search.text[0] != 0;
    default: return true;
  }
}

void LPurchaseOrderListWindow::UpdateCommandStates() {
  // A command may have closed the window by the time this runs, so it stops when the view or the
  // list is gone.
  if (!m_view || !LFindListView(this, L::kList)) return;
  for (int command : {L::kCmdSelect, L::kCmdNew, L::kCmdDelete, L::kCmdEdit, L::kCmdPreview, L::kCmdPrint,
                      L::kCmdEmail, L::kCmdFax, L::kCmdPdf, L::kCmdConvert})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  // The date pickers can be used only with a period chosen; at 0 FillList ignores their days.
  const bool dates = LPullDownGetSelection(this, L::kPeriod) > 0;
  LEnableControl(this, L::kStart, dates);
  LEnableControl(this, L::kEnd, dates);
  ShowStatus();
}

void LPurchaseOrderListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  // Command 0 marks a separator.
  struct Row {
    int command;
    const char* title;
  };
  std::vector<Row> rows;
  if (!m_checkBoxMode) rows.push_back({L::kCmdNew, "New Order"});
  // Without a selection only New and the searches are offered. In check-box mode New is missing
  // too, so the rows would begin with a separator; leading separators are removed before the menu
  // is built.
  if (LListViewGetSelectedCount(this, L::kList) == 0) {
    rows.insert(rows.end(),
                {{0, nullptr}, {L::kCmdFind, "Find Purchase Order"}, {L::kCmdFindNext, "Find Next Purchase Order"}});
  } else {
    if (!m_checkBoxMode) rows.push_back({L::kCmdDelete, "Delete Order(s)"});
    rows.insert(rows.end(), {{L::kCmdEdit, "Edit Order"},
                             {L::kCmdConvert, "Convert to Bill.."},
                             {0, nullptr},
                             {L::kCmdFind, "Find Purchase Order"},
                             {L::kCmdFindNext, "Find Next Purchase Order"},
                             {0, nullptr}});
    if (!m_checkBoxMode) rows.push_back({L::kCmdPrint, "Print Order"});
    rows.insert(rows.end(), {{L::kCmdPreview, "Print Preview"},
                             {L::kCmdEmail, "Email Order"},
                             {L::kCmdFax, "Fax Order"},
                             {L::kCmdPdf, "Save as PDF"}});
  }
  while (!rows.empty() && rows.front().command == 0) rows.erase(rows.begin());
  for (const Row& row : rows) {
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItem(row.command, row.title);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Commands that break are followed by a refresh of the buttons and the status line. Select returns
// instead, because it may have ended the dialog, and so does the base class's handling, which may
// do the same.
void LPurchaseOrderListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case L::kCmdNew:
      // Checked here because New itself has no test, and Command-N also reaches check-box mode,
      // where new orders are not offered.
      if (IsCommandEnabled(command)) New();
      break;
    case L::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteSelected();
      break;
    case L::kCmdEdit:
    case L::kCmdDoubleClick: Edit(); break;
    case L::kCmdSelect: Select(); return;
    case L::kCmdPrint:
      if (IsCommandEnabled(command)) Print();
      break;
    case L::kCmdEmail: Email(); break;
    case L::kCmdFax: Fax(); break;
    case L::kCmdPreview: Preview(); break;
    case L::kCmdPdf: SavePdf(); break;
    case L::kCmdFind:
    case L::kCmdFindNext:
      LFindInList(this, L::kList, kSearchColumns, command == L::kCmdFindNext, m_search, kSearchTexts);
      break;
    case L::kCmdMenu: PopUpMenu(); break;
    // Nothing to do for the selection itself: the refresh after the switch updates the buttons and
    // the totals.
    case L::kCmdSelection: break;
    case L::kCmdChecked: CheckedToSelection(); break;
    case L::kCmdKind: {
      // Stored as the shown text, which OnCreate looks up again; a position would change meaning
      // if the entries were reordered.
      char kind[260] = {};
      LPullDownGetSelectedText(this, L::kKind, kind);
      (void)LChangeMiscRecord(m_business, kMiscOptions,
                              [&](LDataRecord& options) { options.SetString("POrderListFilterType", kind); });
      FillList();
      break;
    }
    case L::kCmdConvert: ConvertToBill(); break;
    case L::kCmdPeriod:
      LShowListFilterPeriod(this, m_business, kPrefix, L::kPeriod, L::kStart, L::kEnd);
      StoreFilter();
      FillList();
      break;
    case L::kCmdStartDate:
    case L::kCmdEndDate:
      // The last argument tells which of the two dates moved. The pull-down and pickers are
      // adjusted first, since StoreFilter and FillList both read them.
      LFollowListFilterDate(this, L::kPeriod, L::kStart, L::kEnd, command == L::kCmdStartDate);
      StoreFilter();
      FillList();
      break;
    case L::kCmdSupplierFilter:
      StoreFilter();
      FillList();
      break;
    // The status choice is not stored: the browse list opens with all statuses each time.
    case L::kCmdStatusFilter: FillList(); break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// Replaces the whole selection with the ticked rows, so a row that was highlighted but not ticked
// is deselected. From then on Select, Email and the others act on the ticks.
void LPurchaseOrderListWindow::CheckedToSelection() {
  const int rows = LListViewGetRowCount(this, L::kList);
  for (int row = 0; row < rows; ++row)
    LListViewSetRowSelected(this, L::kList, row, LListViewIsRowChecked(this, L::kList, row));
}

void LPurchaseOrderListWindow::New() {
  (void)OpenPurchaseOrderWindow(this, m_business, "", "");
  FillList();
}

void LPurchaseOrderListWindow::Edit() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (LListViewGetSelectedCount(this, L::kList) != 1 || numbers.size() != 1) return;
  // Refills only when the order window reports true, whereas New refills in any case.
  if (OpenPurchaseOrderWindow(this, m_business, numbers[0].c_str(), "")) FillList();
}

// Leaves the result in the members and closes the dialog. It ends with the cancel command, so
// callers must judge by the chosen numbers and not by the dialog's result.
void LPurchaseOrderListWindow::Select() {
  if (!m_checkBoxMode) return;
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (numbers.empty()) return;
  m_chosenNumber = numbers[0];
  m_chosenNumbers.clear();
  // Joins the numbers with commas and no spaces: 1001, 1002 and 1005 become "1001,1002,1005". The
  // comma is added only when something is already there.
  for (const std::string& number : numbers) m_chosenNumbers += (m_chosenNumbers.empty() ? "" : ",") + number;
  EndDialog(kLCmdCancel);
}

void LPurchaseOrderListWindow::DeleteSelected() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (numbers.empty()) return;
  LLongString question;
  if (numbers.size() == 1)
    question.Append("Are you sure you want to delete the selected order?");
  else
    question.AppendFormat("Are you sure you want to delete the selected %d orders?", static_cast<int>(numbers.size()));
  if (!ConfirmWithTwoButtons(m_view, question.c_str(), numbers.size() == 1 ? "Delete Order" : "Delete Orders", "Delete",
                             "Cancel"))
    return;
  // Stops at the first order that cannot be deleted and shows its message. Orders deleted before
  // it stay deleted, which is why the list is filled again either way.
  for (const std::string& number : numbers) {
    const LOperationOutcome outcome = DeletePurchaseOrder(m_business, number.c_str());
    if (!outcome.IsSaved()) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  FillList();
}

void LPurchaseOrderListWindow::Print() {
  LDocumentJob job;
  job.business = &m_business;
  // The loop keeps the returned list alive until it ends, so job.number can point straight into
  // each text. The first document that reports false ends the run.
  for (const std::string& number : LListViewSelectedColumnTexts(this, L::kList, L::kColOrder)) {
    job.number = number.c_str();
    if (!PrintDocument(LDocumentOutputKind::kPurchaseOrder, m_business, this, job)) break;
  }
}

void LPurchaseOrderListWindow::Preview() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (LListViewGetSelectedCount(this, L::kList) != 1 || numbers.size() != 1) return;
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers[0].c_str();
  (void)ShowPurchaseOrderPrintPreview(this, job, false, "Purchase Order", false, false);
}

void LPurchaseOrderListWindow::Email() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (numbers.empty()) return;
  LShortString error;
  // A single order always asks for the address. Several orders ask once, in the dialog, and then
  // run through the whole selection with those answers.
  if (numbers.size() < 2) {
    LEmailRecipient to;
    to.alwaysAsk = true;
    to.askWhenInvalid = true;
    (void)EmailPurchaseOrder(m_business, numbers[0].c_str(), to, this, error);
    return;
  }
  LEmailToManyDialog dialog;
  dialog.documents = "purchase orders";
  dialog.party = "supplier";
  if (!dialog.Run(m_view)) return;
  for (const std::string& number : numbers) {
    LEmailRecipient to;
    // An empty given address together with useGiven false leaves each order to its own supplier's
    // address; the dialog's choice decides whether a missing one is asked for.
    to.givenAddress = dialog.oneAddressForAll ? dialog.address.c_str() : "";
    to.useGiven = dialog.oneAddressForAll;
    to.alwaysAsk = false;
    to.askWhenInvalid = dialog.promptWhenMissing;
    error.Clear();
    if (EmailPurchaseOrder(m_business, number.c_str(), to, this, error)) continue;
    // With one address for all, a failure would repeat for the remaining orders, so the run ends,
    // with a message if there is one. With separate addresses the next order is still tried.
    if (dialog.oneAddressForAll) {
      if (!error.IsEmpty()) {
        LMessageBox box(m_view, error.c_str(), "Failed to Send Email.");
        box.m_style = kLAlertCritical;
        (void)box.Show();
      }
      return;
    }
  }
}

void LPurchaseOrderListWindow::Fax() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (numbers.empty()) return;
  LShortString error;
  (void)FaxPurchaseOrder(m_business, numbers[0].c_str(), this, error);
}

void LPurchaseOrderListWindow::SavePdf() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, L::kList, L::kColOrder);
  if (numbers.empty()) return;
  static const LListPdfKind kKind = {
      LDocumentOutputKind::kPurchaseOrder, "%s Purchase Order", "Order", "Purchase Order",
      "One of the selected purchase orders already exists in that folder. Do you wish to overwrite it?",
      "Overwrite Purchase Order"};
  LSaveListedPdfs(this, m_business, kKind, numbers);
}

// Works from the texts of the selected row, not from the record. The supplier and the status are
// both checked before the bill opens.
void LPurchaseOrderListWindow::ConvertToBill() {
  const int row = LListViewGetSelectedRow(this, L::kList);
  if (LListViewGetSelectedCount(this, L::kList) != 1 || row < 0) return;
  char number[260] = {}, supplier[260] = {}, status[260] = {}, amount[260] = {};
  LListViewGetItemText(this, L::kList, row, L::kColOrder, number);
  LListViewGetItemText(this, L::kList, row, L::kColSupplier, supplier);
  LListViewGetItemText(this, L::kList, row, L::kColStatus, status);
  LListViewGetItemText(this, L::kList, row, L::kColAmount, amount);
  if (!number[0]) return;
  LShortString key;
  // An order without a supplier passes this test. The key that is found is not used further; only
  // its existence matters.
  if (supplier[0] && !FindSupplierKey(m_business, supplier, key)) {
    LMessageBox box(m_view, "Supplier not found. Please create the supplier entry before proceeding with payments.",
                    "Cannot Apply Payment");
    box.m_style = kLAlertCritical;
    (void)box.Show();
    return;
  }
  if (strcmp(status, "Received") == 0) {
    LMessageBox box(m_view, "Payment for this purchase order is already done.", "Purchase Order Already Paid");
    box.m_style = kLAlertCritical;
    (void)box.Show();
    return;
  }
  // An amount that doesn't parse opens the bill with 0. The CalledFromPurchaseOrder setting is "1"
  // only while the bill window call runs, so no return may be placed between the two writes, or
  // the "1" would stay stored.
  int64_t total = 0;
  if (!m_business.ParseMoneyChecked(amount, &total)) total = 0;
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "1");
  (void)OpenBillFromPurchaseOrder(this, m_business, supplier, number, total);
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "0");
  // The bill may have changed the order's status, so the rows are read again.
  FillList();
}

void ShowPurchaseOrderList(LWindow* owner, LProfile& profile) {
  LPurchaseOrderListWindow window(profile);
  window.Run(owner);
}

// Runs modally in check-box mode and returns the comma-joined numbers. The result is empty when
// the window was closed without Select.
std::string ChooseOpenPurchaseOrders(LWindow* owner, LProfile& profile, const char* supplier) {
  LPurchaseOrderListWindow window(profile, supplier);
  window.Run(owner);
  return window.ChosenNumbers();
}
