// The purchase order list window: the kind pull-down, the rows from the order tables, the deletion
// and the conversion of one open order into a bill.
#include "purchases/windows/purchase_order_list_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "purchases/windows/bill_entry_window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

namespace {

namespace L = LPurchaseOrderListIds;

const LVColDynamicGlobal kColumns[] = {{"Date", 11, 0, false},   {"Order", 8, 0, false},    {"Supplier", 17, 0, true},
                                       {"Status", 14, 0, false}, {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LToolBarItemRow kTools[] = {
    {0, L::kCmdNew, 388, "New", "New", "Add a new purchase order"},
    {0, L::kCmdDelete, 390, "Delete", "Delete", "Delete selected purchase order"},
    {0, L::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected purchase order"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, L::kCmdConvert, 375, "Bill", "Bill", "Convert the selected purchase order to a bill"},
};
const char* const kKinds[] = {"Recorded", "Draft", "All", nullptr};

}  // namespace

bool LPurchaseOrderListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == L::kColAmount) {
    if (!m_profile.ParseMoneyChecked(text, key)) *key = 0;
    return true;
  }
  if (column != L::kColOrder) return false;
  int64_t value = 0;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  *key = value;
  return true;
}

LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile) : m_business(profile), m_sorter(profile) {}

void LPurchaseOrderListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "OrderList", 165, 30, 161, 15);
}

void LPurchaseOrderListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Purchase Orders");
  CreateToolBar(kTools, static_cast<int>(std::size(kTools)), nullptr, 0);
  const LPixelRect none;
  LCreateStaticText(this, L::kKindLabel, "Display Orders:", none);
  LCreatePullDown(this, L::kKind, none);
  LPullDownAddItems(this, L::kKind, kKinds);
  LDataRecord options;
  (void)LReadMiscRecord(m_business, kMiscOptions, options);
  LShortString kind;
  options.GetString("POrderListFilterType", "Recorded", kind);
  const int found = LPullDownFindItem(this, L::kKind, kind.c_str());
  LPullDownSelect(this, L::kKind, found >= 0 ? found : 0);
  LPullDownSetChangeCommand(this, L::kKind, L::kCmdKind);
  LCreateListView(this, L::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, L::kList, kColumns, nullptr);
  LListViewSorterAttach(&m_sorter, this, L::kList);
  LListViewSetSelectionCommand(this, L::kList, L::kCmdSelection);
  FillList();
  std::vector<std::string> watched;
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(m_business.m_pOrders.get()),
                                    static_cast<const LTableHandle*>(m_business.m_draftPOrders.get())})
    if (table) watched.push_back(table->Folder());
  m_refresh.Watch(this, L::kList, L::kColOrder, watched, [this] { FillList(); });
  UpdateCommandStates();
}

void LPurchaseOrderListWindow::OnDestroy() {
  m_refresh.Stop();
  LListViewSaveAndDetach(this, L::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LPurchaseOrderListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  if (!LFindListView(this, L::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  const int gap = 8, row = LLayoutCharHeights(this, 1.23f);
  const int label = LMeasureLabelText(this, "Display Orders:") + 4;
  LSetControlRect(this, L::kKindLabel, {x + gap, y + gap + 2, label, row});
  LSetControlRect(this, L::kKind, {x + gap + label, y + gap, LLayoutCharWidths(this, 16), row});
  const int top = y + row + 2 * gap;
  LListViewSetRect(this, L::kList, kColumns, {x, top, w, y + h - top});
}

void LPurchaseOrderListWindow::OnHelp() { LOpenHelpTopic("porderlist"); }

void LPurchaseOrderListWindow::FillList() {
  m_refresh.Filled();
  LListViewDeleteAllRows(this, L::kList);
  const int kind = LPullDownGetSelection(this, L::kKind);
  std::vector<const char*> folders;
  if (kind != 1 && m_business.m_pOrders) folders.push_back(m_business.m_pOrders->Folder());
  if (kind != 0 && m_business.m_draftPOrders) folders.push_back(m_business.m_draftPOrders->Folder());
  LShortString date, supplier, amount;
  int rows = 0;
  for (const char* folder : folders) {
    for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
      const LDataRecord& order = scan.Record();
      order.GetString("Date", "", date);
      order.GetString("Supplier", "", supplier);
      amount.Clear();
      m_business.FormatMoney(order.GetInt64("Total", 0), amount, " ");
      (void)LListViewAddRow(this, L::kList, date.c_str(), order.Key(), supplier.c_str(),
                            order.GetInt("Status", 0) == 1 ? "Received" : "Open", amount.c_str(), nullptr);
      ++rows;
    }
  }
  LListViewSorterResort(this, L::kList);
  char text[64];
  snprintf(text, sizeof text, "%d Orders", rows);
  m_statusBar.SetText(text, 0);
}

bool LPurchaseOrderListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, L::kList);
  switch (command) {
    case L::kCmdNew:
    case L::kCmdEdit: return false;  // no purchase order window in this build
    case L::kCmdDelete: return selected > 0;
    case L::kCmdConvert: return selected == 1;
    default: return true;
  }
}

void LPurchaseOrderListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, L::kList)) return;
  for (int command : {L::kCmdNew, L::kCmdDelete, L::kCmdEdit, L::kCmdConvert})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
}

void LPurchaseOrderListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case L::kCmdDelete: DeleteSelected(); break;
    case L::kCmdConvert: ConvertToBill(); break;
    case L::kCmdSelection: break;
    case L::kCmdKind: {
      char kind[260] = {};
      LPullDownGetSelectedText(this, L::kKind, kind);
      (void)LChangeMiscRecord(m_business, kMiscOptions,
                              [&](LDataRecord& options) { options.SetString("POrderListFilterType", kind); });
      FillList();
      break;
    }
    case L::kCmdNew:
    case L::kCmdEdit: break;  // disabled: no purchase order window in this build
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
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
  for (const std::string& number : numbers) {
    const LOperationOutcome outcome = DeletePurchaseOrder(m_business, number.c_str());
    if (!outcome.IsSaved()) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  FillList();
}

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
