// The purchase order list window: the filter row, the rows from the order tables, the commands
// that open, delete, print, send, save, find and convert orders, and its check-box mode.
#include "windows/purchases/purchase_order_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/output/document_sending.h"
#include "windows/output/email_to_many_dialog.h"
#include "windows/output/list_pdfs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/purchase_order_window.h"

namespace {

namespace PurchaseOrderListIds = LPurchaseOrderListIds;

constexpr const char* kPrefix = "POrderList";

const LVColDynamicGlobal kPurchaseOrderListColumns[] = {{"Date", 11, 0, false},   {"Order", 8, 0, false},    {"Supplier", 17, 0, true},
                                       {"Status", 14, 0, false}, {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kCheckColumns[] = {{"Date", 14, 0, false},   {"Order", 8, 0, false},
                                            {"Supplier", 17, 0, true}, {"Status", 14, 0, false},
                                            {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LToolBarItemRow kPurchaseOrderListTools[] = {
    {0, PurchaseOrderListIds::kCmdSelect, 387, "Select", "Select", "Select this purchase order"},
    {0, PurchaseOrderListIds::kCmdNew, 388, "New", "New", "Add a new purchase order"},
    {0, PurchaseOrderListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected purchase order"},
    {0, PurchaseOrderListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected purchase order"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, PurchaseOrderListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected purchase order"},
    {0, PurchaseOrderListIds::kCmdPrint, 355, "Print", "Print", "Print selected purchase order"},
    {0, PurchaseOrderListIds::kCmdEmail, 354, "Email", "Email", "Email selected purchase order"},
    {0, PurchaseOrderListIds::kCmdFax, 357, "Fax", "Fax", "Fax select order"},
    {0, PurchaseOrderListIds::kCmdPdf, 334, "Save", "Save", "Save order as a PDF file"},
    {0, PurchaseOrderListIds::kCmdConvert, 376, "Bill", "Bill", "Apply payment to this order"},
};
const LToolBarItemRow kCheckTools[] = {
    {0, PurchaseOrderListIds::kCmdSelect, 387, "Select", "Select", "Select this purchase order"},
    {0, PurchaseOrderListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected purchase order"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, PurchaseOrderListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected purchase order"},
    {0, PurchaseOrderListIds::kCmdEmail, 354, "Email", "Email", "Email selected purchase order"},
    {0, PurchaseOrderListIds::kCmdFax, 357, "Fax", "Fax", "Fax select order"},
    {0, PurchaseOrderListIds::kCmdPdf, 334, "Save", "Save", "Save order as a PDF file"},
    {0, PurchaseOrderListIds::kCmdConvert, 376, "Bill", "Bill", "Apply payment to this order"},
};

constexpr uint32_t kPurchaseOrderListDeleteKey = 117u << 24;  // Forward Delete
const LShortcutRow kPurchaseOrderListKeys[] = {
    {kLKeyCommand | 'E', 0, 0, PurchaseOrderListIds::kCmdEmail},
    {kLKeyCommand | 'N', 0, 0, PurchaseOrderListIds::kCmdNew},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, PurchaseOrderListIds::kCmdPreview},
    {kLKeyCommand | 'P', 0, 0, PurchaseOrderListIds::kCmdPrint},
    {kLKeyCommand | 'Y', 0, 0, PurchaseOrderListIds::kCmdConvert},
    {kLKeyOption | kLKeyReturn, 0, 0, PurchaseOrderListIds::kCmdEdit},
    {kPurchaseOrderListDeleteKey, 0, 0, PurchaseOrderListIds::kCmdDelete},
    {kLKeyReturn, 0, 0, PurchaseOrderListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, PurchaseOrderListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, PurchaseOrderListIds::kCmdFindNext},
};

const char* const kKinds[] = {"Recorded", "Draft", "All", nullptr};
const char* const kStatuses[] = {"All", "Open", "Received", nullptr};

const int kSearchColumns[] = {PurchaseOrderListIds::kColDate, PurchaseOrderListIds::kColOrder, PurchaseOrderListIds::kColSupplier, -1};
const LListSearchTexts kSearchTexts = {"Find Purchase Order", "No Purchase Order Found",
                                       "No more purchase order matching '%s' could be found."};

}  // namespace

bool LPurchaseOrderListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == PurchaseOrderListIds::kColAmount) {
    if (!m_profile.ParseMoneyChecked(text, key)) *key = 0;
    return true;
  }
  if (column != PurchaseOrderListIds::kColOrder) return false;
  int64_t value = 0;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  *key = value;
  return true;
}

LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile) : m_business(profile), m_sorter(profile) {}

LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile, const char* supplier)
    : m_business(profile), m_checkBoxMode(true), m_presetSupplier(supplier ? supplier : ""), m_sorter(profile) {}

void LPurchaseOrderListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "OrderList", 165, 30, 161, 15);
}

void LPurchaseOrderListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Purchase Orders");
  m_toolBar.SetIdentifier("PurchaseOrderListWithoutSelect", "");
  SetShortcutTable(kPurchaseOrderListKeys, static_cast<int>(std::size(kPurchaseOrderListKeys)));
  if (m_checkBoxMode)
    CreateToolBar(kCheckTools, static_cast<int>(std::size(kCheckTools)), kPurchaseOrderListKeys, static_cast<int>(std::size(kPurchaseOrderListKeys)));
  else
    CreateToolBar(kPurchaseOrderListTools + 1, static_cast<int>(std::size(kPurchaseOrderListTools)) - 1, kPurchaseOrderListKeys, static_cast<int>(std::size(kPurchaseOrderListKeys)));
  const LPixelRect none;
  LCreateStaticText(this, PurchaseOrderListIds::kPeriodLabel, "Period:", none);
  LCreatePullDown(this, PurchaseOrderListIds::kPeriod, none);
  LPullDownAddItems(this, PurchaseOrderListIds::kPeriod, kLListFilterPeriods);
  LCreateStaticText(this, PurchaseOrderListIds::kStartLabel, "Start:", none);
  LCreateDatePicker(this, PurchaseOrderListIds::kStart, 0, 0, 10, 0);
  LCreateStaticText(this, PurchaseOrderListIds::kEndLabel, "End:", none);
  LCreateDatePicker(this, PurchaseOrderListIds::kEnd, 0, 0, 10, 0);
  LCreateStaticText(this, PurchaseOrderListIds::kSupplierLabel, "Supplier:", none);
  LCreatePullDown(this, PurchaseOrderListIds::kSupplier, none);
  LCreateStaticText(this, PurchaseOrderListIds::kKindLabel, "Display Orders:", none);
  LCreatePullDown(this, PurchaseOrderListIds::kKind, none);
  LPullDownAddItems(this, PurchaseOrderListIds::kKind, kKinds);
  LCreateStaticText(this, PurchaseOrderListIds::kStatusLabel, "Status:", none);
  LCreatePullDown(this, PurchaseOrderListIds::kStatus, none);
  LPullDownAddItems(this, PurchaseOrderListIds::kStatus, kStatuses);

  LCreateListView(this, PurchaseOrderListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  // Column widths and the sort are not kept between runs.
  LListViewSetColumns(this, PurchaseOrderListIds::kList, m_checkBoxMode ? kCheckColumns : kPurchaseOrderListColumns, nullptr);
  if (m_checkBoxMode) {
    LListViewAddCheckboxColumn(this, PurchaseOrderListIds::kList);
    LListViewSetCheckChangeCommand(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kCmdChecked);
  }
  LListViewSorterAttach(&m_sorter, this, PurchaseOrderListIds::kList);
  LListViewSetSelectionCommand(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, PurchaseOrderListIds::kList)) manager->SetRightClickCommand(PurchaseOrderListIds::kCmdMenu);

  LStoredListFilter stored;
  LReadStoredListFilter(m_business, kPrefix, stored);
  LPullDownSelect(this, PurchaseOrderListIds::kPeriod, stored.period >= 0 && stored.period <= 7 ? stored.period : 0);
  LShowListFilterPeriod(this, m_business, kPrefix, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd);
  LPullDownSelect(this, PurchaseOrderListIds::kStatus, 0);
  if (m_checkBoxMode) {
    (void)LPullDownAddItem(this, PurchaseOrderListIds::kSupplier, m_presetSupplier.c_str());
    LPullDownSelect(this, PurchaseOrderListIds::kSupplier, 0);
    LEnableControl(this, PurchaseOrderListIds::kSupplier, false);
    LPullDownSelect(this, PurchaseOrderListIds::kStatus, 1);
    LEnableControl(this, PurchaseOrderListIds::kStatus, false);
    LPullDownSelect(this, PurchaseOrderListIds::kKind, 0);
    LEnableControl(this, PurchaseOrderListIds::kKind, false);
  } else {
    std::vector<std::string> names;
    for (const auto kept = ListSupplierSummaries(m_business); const LSupplierSummary& s : *kept) names.push_back(s.name);
    LPullDownAddItems(this, PurchaseOrderListIds::kSupplier, "All", names);
    const int found = stored.supplier.IsEmpty() ? -1 : LPullDownFindItem(this, PurchaseOrderListIds::kSupplier, stored.supplier.c_str());
    LPullDownSelect(this, PurchaseOrderListIds::kSupplier, found > 0 ? found : 0);
    LDataRecord options;
    (void)LReadMiscRecord(m_business, kMiscOptions, options);
    LShortString kind;
    options.GetString("POrderListFilterType", "", kind);
    const int kindFound = kind.IsEmpty() ? -1 : LPullDownFindItem(this, PurchaseOrderListIds::kKind, kind.c_str());
    LPullDownSelect(this, PurchaseOrderListIds::kKind, kindFound >= 0 ? kindFound : 0);
  }
  LPullDownSetChangeCommand(this, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kCmdPeriod);
  LDatePickerSetChangeCommand(this, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kCmdStartDate);
  LDatePickerSetChangeCommand(this, PurchaseOrderListIds::kEnd, PurchaseOrderListIds::kCmdEndDate);
  LPullDownSetChangeCommand(this, PurchaseOrderListIds::kSupplier, PurchaseOrderListIds::kCmdSupplierFilter);
  LPullDownSetChangeCommand(this, PurchaseOrderListIds::kKind, PurchaseOrderListIds::kCmdKind);
  LPullDownSetChangeCommand(this, PurchaseOrderListIds::kStatus, PurchaseOrderListIds::kCmdStatusFilter);
  FillList();
  std::vector<std::string> watched;
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(m_business.m_pOrders.get()),
                                    static_cast<const LTableHandle*>(m_business.m_draftPOrders.get())})
    if (table) watched.push_back(table->Folder());
  m_refresh.Watch(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder, watched, [this] { FillList(); });
  UpdateCommandStates();
}

void LPurchaseOrderListWindow::OnDestroy() {
  m_refresh.Stop();
  LListViewSaveAndDetach(this, PurchaseOrderListIds::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LPurchaseOrderListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  if (!LFindListView(this, PurchaseOrderListIds::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  LLayOutListFilterRow(this, x, y, w, h,
                       {{PurchaseOrderListIds::kPeriodLabel, PurchaseOrderListIds::kPeriod},
                        {PurchaseOrderListIds::kStartLabel, PurchaseOrderListIds::kStart},
                        {PurchaseOrderListIds::kEndLabel, PurchaseOrderListIds::kEnd},
                        {PurchaseOrderListIds::kSupplierLabel, PurchaseOrderListIds::kSupplier, true},
                        {PurchaseOrderListIds::kKindLabel, PurchaseOrderListIds::kKind},
                        {PurchaseOrderListIds::kStatusLabel, PurchaseOrderListIds::kStatus}},
                       PurchaseOrderListIds::kList, m_checkBoxMode ? kCheckColumns : kPurchaseOrderListColumns);
}

void LPurchaseOrderListWindow::OnHelp() { LOpenHelpTopic("porderslist"); }

void LPurchaseOrderListWindow::FillList() {
  const int selectedRow = LListViewGetSelectedRow(this, PurchaseOrderListIds::kList);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, PurchaseOrderListIds::kList);
  m_rows = 0;
  m_total = 0;
  const int kind = LPullDownGetSelection(this, PurchaseOrderListIds::kKind);
  const int status = LPullDownGetSelection(this, PurchaseOrderListIds::kStatus);
  char supplier[260] = {};
  if (!m_checkBoxMode && LPullDownGetSelection(this, PurchaseOrderListIds::kSupplier) > 0)
    LPullDownGetSelectedText(this, PurchaseOrderListIds::kSupplier, supplier);
  const bool allDates = LPullDownGetSelection(this, PurchaseOrderListIds::kPeriod) <= 0;
  const int64_t first = LListFilterPickerDay(this, PurchaseOrderListIds::kStart), last = LListFilterPickerDay(this, PurchaseOrderListIds::kEnd);
  std::vector<const char*> folders;
  if (kind != 1 && m_business.m_pOrders) folders.push_back(m_business.m_pOrders->Folder());
  if (kind != 0 && m_business.m_draftPOrders) folders.push_back(m_business.m_draftPOrders->Folder());
  LLongString date, name, value;
  LShortString amount;
  LListViewBeginUpdates(this, PurchaseOrderListIds::kList);
  for (const char* folder : folders) {
    // The orders' figures from the table's look-up table (the records themselves without one).
    const auto figures = LReadListFigures(folder, nullptr, nullptr);
    for (const LDocumentFigures& order : *figures) {
      // A web form's working draft is its own until it is saved as a draft.
      if (LRecordTextField(order.text, kLWorkingDraftField, value) && !value.IsEmpty()) continue;
      (void)LRecordTextField(order.text, "Date", date);
      (void)LRecordTextField(order.text, "Supplier", name);
      const int orderStatus =
          LRecordTextField(order.text, "Status", value) ? static_cast<int>(LParseInt64(value.c_str())) : 0;
      if (!allDates) {
        const int64_t day = LListFilterDayOf(date.c_str());
        if (day < first || day > last) continue;
      }
      if (status > 0 && status != orderStatus + 1) continue;
      if (supplier[0] && strcmp(name.c_str(), supplier) != 0) continue;
      if (m_checkBoxMode && strcmp(name.c_str(), m_presetSupplier.c_str()) != 0) continue;
      amount.Clear();
      const int64_t total = LRecordTextField(order.text, "Total", value) ? LParseInt64(value.c_str()) : 0;
      m_business.FormatMoney(total, amount, " ");
      (void)LListViewAddRow(this, PurchaseOrderListIds::kList, date.c_str(), order.key.c_str(), name.c_str(),
                            orderStatus == 1 ? "Received" : "Open", amount.c_str(), nullptr);
      ++m_rows;
      m_total += total;
    }
  }
  LListViewEndUpdates(this, PurchaseOrderListIds::kList);
  LListViewSorterResort(this, PurchaseOrderListIds::kList);
  if (selectedRow >= 0 && selectedRow < m_rows) {
    LListViewSelectRow(this, PurchaseOrderListIds::kList, selectedRow);
    LListViewScrollToRow(this, PurchaseOrderListIds::kList, selectedRow);
  }
  LFocusControl(this, PurchaseOrderListIds::kList);
  ShowStatus();
}

void LPurchaseOrderListWindow::ShowStatus() {
  LShortString total;
  char text[300];
  const std::vector<std::string> amounts = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColAmount);
  if (amounts.size() > 1) {
    int64_t sum = 0;
    for (const std::string& a : amounts) {
      int64_t value = 0;
      if (m_business.ParseMoneyChecked(a.c_str(), &value)) sum += value;
    }
    // What is still open of the selection: the amounts of the rows not yet received.
    int64_t open = 0;
    const int rows = LListViewGetRowCount(this, PurchaseOrderListIds::kList);
    char cell[260];
    for (int row = 0; row < rows; ++row) {
      if (!LListViewIsRowSelected(this, PurchaseOrderListIds::kList, row)) continue;
      if (strcmp(LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColStatus, cell), "Received") == 0) continue;
      int64_t value = 0;
      if (m_business.ParseMoneyChecked(LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColAmount, cell), &value))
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
    LReadStoredListFilter(m_business, kPrefix, stored);
    LStoreListFilter(this, m_business, kPrefix, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd, 0,
                     [&](LDataRecord& options) { options.SetString("POrderListFilterSupplier", stored.supplier.c_str()); },
                     "Supplier");
    return;
  }
  LStoreListFilter(this, m_business, kPrefix, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd, PurchaseOrderListIds::kSupplier, {}, "Supplier");
}

bool LPurchaseOrderListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, PurchaseOrderListIds::kList);
  const int rows = LListViewGetRowCount(this, PurchaseOrderListIds::kList);
  switch (command) {
    case PurchaseOrderListIds::kCmdNew: return !m_checkBoxMode;
    case PurchaseOrderListIds::kCmdDelete: return !m_checkBoxMode && selected > 0;
    case PurchaseOrderListIds::kCmdPrint: return !m_checkBoxMode && selected > 0;
    case PurchaseOrderListIds::kCmdSelect: return m_checkBoxMode && selected > 0;
    case PurchaseOrderListIds::kCmdEdit:
    case PurchaseOrderListIds::kCmdConvert:
    case PurchaseOrderListIds::kCmdPreview: return selected == 1;
    case PurchaseOrderListIds::kCmdEmail:
    case PurchaseOrderListIds::kCmdFax:
    case PurchaseOrderListIds::kCmdPdf: return selected > 0;
    case PurchaseOrderListIds::kCmdFind: return rows > 0;
    case PurchaseOrderListIds::kCmdFindNext: return rows > 0 && m_search.text[0] != 0;
    default: return true;
  }
}

void LPurchaseOrderListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, PurchaseOrderListIds::kList)) return;
  for (int command : {PurchaseOrderListIds::kCmdSelect, PurchaseOrderListIds::kCmdNew, PurchaseOrderListIds::kCmdDelete, PurchaseOrderListIds::kCmdEdit, PurchaseOrderListIds::kCmdPreview, PurchaseOrderListIds::kCmdPrint,
                      PurchaseOrderListIds::kCmdEmail, PurchaseOrderListIds::kCmdFax, PurchaseOrderListIds::kCmdPdf, PurchaseOrderListIds::kCmdConvert})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  const bool dates = LPullDownGetSelection(this, PurchaseOrderListIds::kPeriod) > 0;
  LEnableControl(this, PurchaseOrderListIds::kStart, dates);
  LEnableControl(this, PurchaseOrderListIds::kEnd, dates);
  ShowStatus();
}

void LPurchaseOrderListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  struct Row {
    int command;
    const char* title;
  };
  std::vector<Row> rows;
  if (!m_checkBoxMode) rows.push_back({PurchaseOrderListIds::kCmdNew, "New Order"});
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) == 0) {
    rows.insert(rows.end(),
                {{0, nullptr}, {PurchaseOrderListIds::kCmdFind, "Find Purchase Order"}, {PurchaseOrderListIds::kCmdFindNext, "Find Next Purchase Order"}});
  } else {
    if (!m_checkBoxMode) rows.push_back({PurchaseOrderListIds::kCmdDelete, "Delete Order(s)"});
    rows.insert(rows.end(), {{PurchaseOrderListIds::kCmdEdit, "Edit Order"},
                             {PurchaseOrderListIds::kCmdConvert, "Convert to Bill.."},
                             {0, nullptr},
                             {PurchaseOrderListIds::kCmdFind, "Find Purchase Order"},
                             {PurchaseOrderListIds::kCmdFindNext, "Find Next Purchase Order"},
                             {0, nullptr}});
    if (!m_checkBoxMode) rows.push_back({PurchaseOrderListIds::kCmdPrint, "Print Order"});
    rows.insert(rows.end(), {{PurchaseOrderListIds::kCmdPreview, "Print Preview"},
                             {PurchaseOrderListIds::kCmdEmail, "Email Order"},
                             {PurchaseOrderListIds::kCmdFax, "Fax Order"},
                             {PurchaseOrderListIds::kCmdPdf, "Save as PDF"}});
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

void LPurchaseOrderListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case PurchaseOrderListIds::kCmdNew:
      if (IsCommandEnabled(command)) New();
      break;
    case PurchaseOrderListIds::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteSelected();
      break;
    case PurchaseOrderListIds::kCmdEdit:
    case PurchaseOrderListIds::kCmdDoubleClick: Edit(); break;
    case PurchaseOrderListIds::kCmdSelect: Select(); return;
    case PurchaseOrderListIds::kCmdPrint:
      if (IsCommandEnabled(command)) Print();
      break;
    case PurchaseOrderListIds::kCmdEmail: Email(); break;
    case PurchaseOrderListIds::kCmdFax: Fax(); break;
    case PurchaseOrderListIds::kCmdPreview: Preview(); break;
    case PurchaseOrderListIds::kCmdPdf: SavePdf(); break;
    case PurchaseOrderListIds::kCmdFind:
    case PurchaseOrderListIds::kCmdFindNext:
      LFindInList(this, PurchaseOrderListIds::kList, kSearchColumns, command == PurchaseOrderListIds::kCmdFindNext, m_search, kSearchTexts);
      break;
    case PurchaseOrderListIds::kCmdMenu: PopUpMenu(); break;
    case PurchaseOrderListIds::kCmdSelection: break;
    case PurchaseOrderListIds::kCmdChecked: CheckedToSelection(); break;
    case PurchaseOrderListIds::kCmdKind: {
      char kind[260] = {};
      LPullDownGetSelectedText(this, PurchaseOrderListIds::kKind, kind);
      (void)LChangeMiscRecord(m_business, kMiscOptions,
                              [&](LDataRecord& options) { options.SetString("POrderListFilterType", kind); });
      FillList();
      break;
    }
    case PurchaseOrderListIds::kCmdConvert: ConvertToBill(); break;
    case PurchaseOrderListIds::kCmdPeriod:
      LShowListFilterPeriod(this, m_business, kPrefix, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd);
      StoreFilter();
      FillList();
      break;
    case PurchaseOrderListIds::kCmdStartDate:
    case PurchaseOrderListIds::kCmdEndDate:
      LFollowListFilterDate(this, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd, command == PurchaseOrderListIds::kCmdStartDate);
      StoreFilter();
      FillList();
      break;
    case PurchaseOrderListIds::kCmdSupplierFilter:
      StoreFilter();
      FillList();
      break;
    case PurchaseOrderListIds::kCmdStatusFilter: FillList(); break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LPurchaseOrderListWindow::CheckedToSelection() {
  const int rows = LListViewGetRowCount(this, PurchaseOrderListIds::kList);
  for (int row = 0; row < rows; ++row)
    LListViewSetRowSelected(this, PurchaseOrderListIds::kList, row, LListViewIsRowChecked(this, PurchaseOrderListIds::kList, row));
}

void LPurchaseOrderListWindow::New() {
  (void)OpenPurchaseOrderWindow(this, m_business, "", "");
  FillList();
}

void LPurchaseOrderListWindow::Edit() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || numbers.size() != 1) return;
  if (OpenPurchaseOrderWindow(this, m_business, numbers[0].c_str(), "")) FillList();
}

void LPurchaseOrderListWindow::Select() {
  if (!m_checkBoxMode) return;
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (numbers.empty()) return;
  m_chosenNumber = numbers[0];
  m_chosenNumbers.clear();
  for (const std::string& number : numbers) m_chosenNumbers += (m_chosenNumbers.empty() ? "" : ",") + number;
  EndDialog(kLCmdCancel);
}

void LPurchaseOrderListWindow::DeleteSelected() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (numbers.empty()) return;
  LLongString question;
  if (numbers.size() == 1)
    question.Append("Are you sure you want to delete the selected order?");
  else
    question.AppendFormat("Are you sure you want to delete the selected %d orders?", static_cast<int>(numbers.size()));
  if (!ConfirmWithTwoButtons(m_view, question.c_str(), numbers.size() == 1 ? "Delete Order" : "Delete Orders", "Delete",
                             "Cancel"))
    return;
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
  for (const std::string& number : LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder)) {
    job.number = number.c_str();
    if (!PrintDocument(LDocumentOutputKind::kPurchaseOrder, m_business, this, job)) break;
  }
}

void LPurchaseOrderListWindow::Preview() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || numbers.size() != 1) return;
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers[0].c_str();
  (void)ShowPurchaseOrderPrintPreview(this, job, false, "Purchase Order", false, false);
}

void LPurchaseOrderListWindow::Email() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (numbers.empty()) return;
  LShortString error;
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
    to.givenAddress = dialog.oneAddressForAll ? dialog.address.c_str() : "";
    to.useGiven = dialog.oneAddressForAll;
    to.alwaysAsk = false;
    to.askWhenInvalid = dialog.promptWhenMissing;
    error.Clear();
    if (EmailPurchaseOrder(m_business, number.c_str(), to, this, error)) continue;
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
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (numbers.empty()) return;
  LShortString error;
  (void)FaxPurchaseOrder(m_business, numbers[0].c_str(), this, error);
}

void LPurchaseOrderListWindow::SavePdf() {
  const std::vector<std::string> numbers = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColOrder);
  if (numbers.empty()) return;
  static const LListPdfKind kKind = {
      LDocumentOutputKind::kPurchaseOrder, "%s Purchase Order", "Order", "Purchase Order",
      "One of the selected purchase orders already exists in that folder. Do you wish to overwrite it?",
      "Overwrite Purchase Order"};
  LSaveListedPdfs(this, m_business, kKind, numbers);
}

void LPurchaseOrderListWindow::ConvertToBill() {
  const int row = LListViewGetSelectedRow(this, PurchaseOrderListIds::kList);
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || row < 0) return;
  char number[260] = {}, supplier[260] = {}, status[260] = {}, amount[260] = {};
  LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColOrder, number);
  LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColSupplier, supplier);
  LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColStatus, status);
  LListViewGetItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColAmount, amount);
  if (!number[0]) return;
  LShortString key;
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
  int64_t total = 0;
  if (!m_business.ParseMoneyChecked(amount, &total)) total = 0;
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "1");
  (void)OpenBillFromPurchaseOrder(this, m_business, supplier, number, total);
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "0");
  FillList();
}

void ShowPurchaseOrderList(LWindow* owner, LProfile& profile) {
  LPurchaseOrderListWindow window(profile);
  window.Run(owner);
}

std::string ChooseOpenPurchaseOrders(LWindow* owner, LProfile& profile, const char* supplier) {
  LPurchaseOrderListWindow window(profile, supplier);
  window.Run(owner);
  return window.ChosenNumbers();
}
