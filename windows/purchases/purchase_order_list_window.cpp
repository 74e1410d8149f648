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
#include "windows/output/list_outputs.h"
#include "windows/output/list_pdfs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/purchase_order_window.h"

namespace {

namespace PurchaseOrderListIds = LPurchaseOrderListIds;

// Shows purchase orders in a filtered list and runs commands on the selected ones, either for
// browsing or, in check-box mode, for choosing one supplier's open orders to bill. FillRows reads
// the order tables through the filters and writes each order as a row of text; the footer, the
// sorter and ConvertToBill later read figures back from that text, so its wording and format
// matter to them. Commands arrive in RunCommand and work on the list's selection, which in
// check-box mode follows the ticks. m_checkBoxMode is set by the constructor and decides the
// columns, tools, menu rows and enabled commands. A choice is left in m_chosenNumbers, to be read
// once Run has returned.
const LVColDynamicGlobal kPurchaseOrderListColumns[] = {{"Date", 11, 0, false, true},   {"Order", 8, 0, false},    {"Supplier", 17, 0, true},
                                       {"Status", 14, 0, false}, {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
// Holds the same columns in the same order as the browse table, so the kCol positions serve both
// modes; only the date is wider.
const LVColDynamicGlobal kCheckColumns[] = {{"Date", 14, 0, false, true},   {"Order", 8, 0, false},
                                            {"Supplier", 17, 0, true}, {"Status", 14, 0, false},
                                            {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
// Select has to stay the first row: CreateTools leaves it out of the browse list by starting at
// the second.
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

// The key code sits in the top byte of the value, clear of the character codes used by the other
// rows below.
constexpr uint32_t kPurchaseOrderListDeleteKey = 117u << 24;  // Forward Delete
// Both modes install this whole table, so a shortcut can send a command that the mode has no tool
// for. RunCommand therefore tests New, Delete and Print before running them.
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

// The position matters: 0 filters nothing, and each later position is the stored order status plus
// one, so Open (1) stands for status 0 and Received (2) for status 1. FillRows relies on this.
const char* const kStatuses[] = {"All", "Open", "Received", nullptr};

// The columns that Find looks through, ended by -1.
const int kSearchColumns[] = {PurchaseOrderListIds::kColDate, PurchaseOrderListIds::kColOrder, PurchaseOrderListIds::kColSupplier, -1};

// Describes this list to the shared LDocumentListWindow: titles, control ids, command ids and
// search texts. The status filter has no place in it, which is why this class creates that
// pull-down, adds it to FilterItems and handles its command itself.
const LDocumentListKind kPurchaseOrderList = {
    "Purchase Orders", "OrderList", 165, 161, "porderslist", nullptr, nullptr, "POrderList", "Supplier", "Supplier:",
    nullptr, "Display Orders:",
    {PurchaseOrderListIds::kList, PurchaseOrderListIds::kPeriodLabel, PurchaseOrderListIds::kPeriod,
     PurchaseOrderListIds::kStartLabel, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEndLabel,
     PurchaseOrderListIds::kEnd, PurchaseOrderListIds::kSupplierLabel, PurchaseOrderListIds::kSupplier, 0, 0,
     PurchaseOrderListIds::kKindLabel, PurchaseOrderListIds::kKind},
    {PurchaseOrderListIds::kCmdSelect, PurchaseOrderListIds::kCmdDoubleClick, PurchaseOrderListIds::kCmdFind,
     PurchaseOrderListIds::kCmdFindNext, PurchaseOrderListIds::kCmdMenu, PurchaseOrderListIds::kCmdSelection, 0,
     PurchaseOrderListIds::kCmdPeriod, PurchaseOrderListIds::kCmdStartDate, PurchaseOrderListIds::kCmdEndDate,
     PurchaseOrderListIds::kCmdSupplierFilter, 0, PurchaseOrderListIds::kCmdKind},
    PurchaseOrderListIds::kColOrder, PurchaseOrderListIds::kColAmount, kSearchColumns,
    {"Find Purchase Order", "No Purchase Order Found", "No more purchase order matching '%s' could be found."},
    "%d Orders. Total %s", nullptr, nullptr, true, false, false};

}  // namespace

// Gives the list a number to sort by where text order would mislead, as with 9 and 10. True means
// that key was set; false declines the column.
bool LPurchaseOrderListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == PurchaseOrderListIds::kColAmount) {
    // An amount that does not parse sorts as zero instead of leaving the key unset.
    if (!m_profile.ParseMoneyChecked(text, key)) *key = 0;
    return true;
  }
  if (column != PurchaseOrderListIds::kColOrder) return false;
  int64_t value = 0;
  // Joins all digits of the order number and skips everything else, so "PO-0012" gives 12 and
  // "A10-2" gives 102; a number without digits gives 0. The test against INT64_MAX / 10 prevents
  // overflow: a value that passes it still fits after being multiplied by ten and given a 9, and
  // once it fails, further digits are dropped.
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  *key = value;
  return true;
}

LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile)
    : LDocumentListWindow(profile, kPurchaseOrderList, false, 0, false), m_sorter(profile) {}

// Check-box mode for one supplier. A null supplier becomes an empty name, and the name is copied,
// so the caller's text need not outlive the call.
LPurchaseOrderListWindow::LPurchaseOrderListWindow(LProfile& profile, const char* supplier)
    : LDocumentListWindow(profile, kPurchaseOrderList, false, 0, true),
      m_checkBoxMode(true),
      m_presetSupplier(supplier ? supplier : ""),
      m_sorter(profile) {}

const LVColDynamicGlobal* LPurchaseOrderListWindow::Columns() const {
  return m_checkBoxMode ? kCheckColumns : kPurchaseOrderListColumns;
}

void LPurchaseOrderListWindow::CreateTools() {
  m_toolBar.SetIdentifier("PurchaseOrderListWithoutSelect", "");
  SetShortcutTable(kPurchaseOrderListKeys, LCountOf(kPurchaseOrderListKeys));
  if (m_checkBoxMode) {
    // Choosing orders to bill: the list's tools but New, Delete and Print.
    std::vector<LToolBarItemRow> tools;
    // Filters the table by command instead of by position, so rows can be added or moved without
    // touching this loop. The commands left out are the ones IsCommandEnabled refuses in this
    // mode.
    for (const LToolBarItemRow& row : kPurchaseOrderListTools)
      if (row.commandId != PurchaseOrderListIds::kCmdNew && row.commandId != PurchaseOrderListIds::kCmdDelete &&
          row.commandId != PurchaseOrderListIds::kCmdPrint)
        tools.push_back(row);
    CreateToolBar(tools.data(), static_cast<int>(tools.size()), kPurchaseOrderListKeys,
                  LCountOf(kPurchaseOrderListKeys));
  } else {
    // Starts one row in, and counts one row fewer, to pass over Select, which has a use only in
    // check-box mode.
    CreateToolBar(kPurchaseOrderListTools + 1, LCountOf(kPurchaseOrderListTools) - 1, kPurchaseOrderListKeys, LCountOf(kPurchaseOrderListKeys));
  }
}

std::vector<std::string> LPurchaseOrderListWindow::PartyNames() {
  std::vector<std::string> names;
  // The result is held in kept for the whole loop; looping over a dereferenced temporary could
  // release the list before its first name is read.
  for (const auto kept = ListSupplierSummaries(m_business); const LSupplierSummary& s : *kept) names.push_back(s.name);
  return names;
}

void LPurchaseOrderListWindow::CreateMoreControls() {
  LCreateStaticText(this, PurchaseOrderListIds::kStatusLabel, "Status:", LPixelRect());
  LCreatePullDown(this, PurchaseOrderListIds::kStatus, LPixelRect());
  LPullDownAddItems(this, PurchaseOrderListIds::kStatus, kStatuses);
  LPullDownSelect(this, PurchaseOrderListIds::kStatus, 0);
  if (m_checkBoxMode) {
    // The bill's supplier alone, its open recorded orders.
    LPullDownDeleteAll(this, PurchaseOrderListIds::kSupplier);
    LPullDownAddItem(this, PurchaseOrderListIds::kSupplier, m_presetSupplier.c_str());
    LPullDownSelect(this, PurchaseOrderListIds::kSupplier, 0);
    LEnableControl(this, PurchaseOrderListIds::kSupplier, false);
    // Position 1 is Open. The pull-down is then disabled, so the user cannot bring received orders
    // into the choice.
    LPullDownSelect(this, PurchaseOrderListIds::kStatus, 1);
    LEnableControl(this, PurchaseOrderListIds::kStatus, false);
  }
  // Attached only after the selections above, so that presetting the status cannot send a command
  // that refills the list during set-up.
  LPullDownSetChangeCommand(this, PurchaseOrderListIds::kStatus, PurchaseOrderListIds::kCmdStatusFilter);
}

// The check-box column is added once the list exists. Each change of a tick sends kCmdChecked,
// which CheckedToSelection turns into a selection.
void LPurchaseOrderListWindow::ListCreated() {
  if (!m_checkBoxMode) return;
  LListViewAddCheckboxColumn(this, PurchaseOrderListIds::kList);
  LListViewSetCheckChangeCommand(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kCmdChecked);
}

void LPurchaseOrderListWindow::Opened() {
  // Watches both the recorded and the draft table; a table that the profile does not have is
  // passed as null.
  WatchTables({m_business.m_pOrders ? m_business.m_pOrders->Folder() : nullptr,
               m_business.m_draftPOrders ? m_business.m_draftPOrders->Folder() : nullptr});
  UpdateCommandStates();
}

// Adds the status label and pull-down to the shared filter row, since the base class knows only
// the controls named in kPurchaseOrderList.
std::vector<LListFilterItem> LPurchaseOrderListWindow::FilterItems() const {
  std::vector<LListFilterItem> items = LDocumentListWindow::FilterItems();
  items.push_back({PurchaseOrderListIds::kStatusLabel, PurchaseOrderListIds::kStatus});
  return items;
}

// Adds a row for each order that passes the filters. It also adds to m_rows and m_total without
// resetting them, so both have to be zero when a fill begins.
void LPurchaseOrderListWindow::FillRows() {
  const int kind = TypeShown();
  const int status = LPullDownGetSelection(this, PurchaseOrderListIds::kStatus);
  Filters filters = CurrentFilters();
  // The check-box mode's one supplier is its pull-down's one item.
  if (m_checkBoxMode) filters.party = m_presetSupplier.c_str();
  std::vector<const char*> folders;
  // Kind 0 takes the recorded orders alone, 1 the drafts alone, and another value both, recorded
  // orders first.
  if (kind != 1 && m_business.m_pOrders) folders.push_back(m_business.m_pOrders->Folder());
  if (kind != 0 && m_business.m_draftPOrders) folders.push_back(m_business.m_draftPOrders->Folder());
  LLongString date, name, value;
  LShortString amount;
  for (const char* folder : folders) {
    // The orders' figures from the table's look-up table (the records themselves without one).
    const auto figures = LReadListFigures(folder, nullptr, nullptr);
    for (const LDocumentFigures& order : *figures) {
      // A web form's working draft is its own until it is saved as a draft.
      if (!TakesFigures(filters, order, true, value)) continue;
      // An order without a status text counts as status 0, which is open.
      const int orderStatus =
          LRecordTextField(order.text, "Status", value) ? static_cast<int>(LParseInt64(value.c_str())) : 0;
      // Position 0 lets every status through. With Received chosen, status is 2: an order with
      // status 1 matches as 1 + 1, and an open one gives 0 + 1 and is skipped.
      if (status > 0 && status != orderStatus + 1) continue;
      (void)LRecordTextField(order.text, "Date", date);
      (void)LRecordTextField(order.text, "Supplier", name);
      // The buffer is shared by all rows, so it is emptied before each amount is written.
      amount.Clear();
      const int64_t total = LRecordTextField(order.text, "Total", value) ? LParseInt64(value.c_str()) : 0;
      m_business.FormatMoney(total, amount, " ");
      // The status words are more than display: FooterText and ConvertToBill compare this column
      // with "Received", so a change of wording has to be made in all three places.
      LListViewAddRow(this, PurchaseOrderListIds::kList, date.c_str(), order.key.c_str(), name.c_str(),
                            orderStatus == 1 ? "Received" : "Open", amount.c_str(), nullptr);
      // Counted only after the filters, so the totals describe the rows shown and not the whole
      // table.
      ++m_rows;
      m_total += total;
    }
  }
}

// With two or more rows selected, the footer sums the selection; otherwise the base class supplies
// its usual text. Selecting an open order of 100.00 and a received one of 40.00 gives a total of
// 140.00 with 100.00 unpaid.
std::string LPurchaseOrderListWindow::FooterText() {
  const std::vector<std::string> amounts = LListViewSelectedColumnTexts(this, PurchaseOrderListIds::kList, PurchaseOrderListIds::kColAmount);
  if (amounts.size() <= 1) return LDocumentListWindow::FooterText();
  int64_t sum = 0;
  for (const std::string& a : amounts) {
    int64_t value = 0;
    // An amount that cannot be read back adds nothing to the sum, though its row still counts as
    // selected.
    if (m_business.ParseMoneyChecked(a.c_str(), &value)) sum += value;
  }
  // What is still open of the selection: the amounts of the rows not yet received.
  int64_t open = 0;
  const int rows = LListViewGetRowCount(this, PurchaseOrderListIds::kList);
  // A second pass over the rows is needed because the amounts gathered above do not tell which
  // row, and so which status, each came from.
  for (int row = 0; row < rows; ++row) {
    if (!LListViewIsRowSelected(this, PurchaseOrderListIds::kList, row)) continue;
    if (LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColStatus) == "Received") continue;
    int64_t value = 0;
    if (m_business.ParseMoneyChecked(LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColAmount).c_str(), &value))
      open += value;
  }
  LShortString total, unpaid;
  m_business.FormatMoney(sum, total);
  m_business.FormatMoney(open, unpaid);
  // snprintf cuts the text to this size and always ends it with a null, so long amounts cannot run
  // past the buffer.
  char text[300];
  snprintf(text, sizeof text, "Selected %d Orders. Total %s (%s unpaid)", static_cast<int>(amounts.size()),
           total.c_str(), unpaid.c_str());
  return text;
}

void LPurchaseOrderListWindow::StoreFilter(bool withType) {
  if (m_checkBoxMode) {
    // The one supplier shown is the bill's: the browse list's supplier filter stays as kept.
    LStoredListFilter stored;
    // The kept supplier is read first so that the callback below can write the same name back.
    // Without this, opening the list for one bill would replace the supplier the user had chosen
    // for browsing.
    LReadStoredListFilter(m_business, m_kind.filterPrefix, stored);
    LStoreListFilter(this, m_business, m_kind.filterPrefix, PurchaseOrderListIds::kPeriod, PurchaseOrderListIds::kStart, PurchaseOrderListIds::kEnd, 0,
                     [&](LDataRecord& options) { options.SetString("POrderListFilterSupplier", stored.supplier.c_str()); },
                     "Supplier");
    return;
  }
  LDocumentListWindow::StoreFilter(withType);
}

// The one place that ties commands to mode and selection; the tools use it through the base class,
// and RunCommand asks it directly. Editing, converting and previewing need exactly one row, while
// sending and saving accept several.
bool LPurchaseOrderListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, PurchaseOrderListIds::kList);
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
    default: return LDocumentListWindow::IsCommandEnabled(command);
  }
}

void LPurchaseOrderListWindow::UpdateCommandStates() {
  // Command states can be asked for before the list is created, and both the selection count and
  // the footer need it.
  if (!m_view || !LFindListView(this, PurchaseOrderListIds::kList)) return;
  EnableTools(kPurchaseOrderListTools, LCountOf(kPurchaseOrderListTools));
  LDocumentListWindow::UpdateCommandStates();
  // The footer depends on the selection, so it is refreshed along with the commands.
  ShowFooter();
}

// Builds the menu for the present selection and mode. Rows that need an order appear only when
// something is selected, and New, Delete and Print are left out in check-box mode, as they are on
// the tool bar.
void LPurchaseOrderListWindow::PopUpMenu() {
  std::vector<MenuRow> rows;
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
  PopUpMenuRows(rows);
}

// The Return key chooses and a real double click edits. Outside check-box mode Select returns at
// once, so Return has no effect there.
void LPurchaseOrderListWindow::OnDoubleClick(bool returnKey) {
  if (returnKey)
    Select();
  else
    Edit();
}

// True means the command was dealt with here, even if it was disabled and did nothing; false hands
// it back as unknown. New, Delete and Print are tested first because their methods do not check
// the mode themselves.
bool LPurchaseOrderListWindow::RunCommand(int command) {
  switch (command) {
    case PurchaseOrderListIds::kCmdNew:
      if (IsCommandEnabled(command)) New();
      return true;
    case PurchaseOrderListIds::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteSelected();
      return true;
    case PurchaseOrderListIds::kCmdEdit: Edit(); return true;
    case PurchaseOrderListIds::kCmdPrint:
      if (IsCommandEnabled(command)) Print();
      return true;
    case PurchaseOrderListIds::kCmdEmail: Email(); return true;
    case PurchaseOrderListIds::kCmdFax: Fax(); return true;
    case PurchaseOrderListIds::kCmdPreview: Preview(); return true;
    case PurchaseOrderListIds::kCmdPdf: SavePdf(); return true;
    case PurchaseOrderListIds::kCmdChecked: CheckedToSelection(); return true;
    case PurchaseOrderListIds::kCmdConvert: ConvertToBill(); return true;
    case PurchaseOrderListIds::kCmdStatusFilter: Refill(); return true;
    default: return false;
  }
}

// Makes the selection equal to the ticks: ticked rows are selected and all others deselected. The
// commands can then work from the selection alone in both modes.
void LPurchaseOrderListWindow::CheckedToSelection() {
  const int rows = LListViewGetRowCount(this, PurchaseOrderListIds::kList);
  for (int row = 0; row < rows; ++row)
    LListViewSetRowSelected(this, PurchaseOrderListIds::kList, row, LListViewIsRowChecked(this, PurchaseOrderListIds::kList, row));
}

void LPurchaseOrderListWindow::New() {
  (void)OpenPurchaseOrderWindow(this, m_business, "", "");
  // Refills whatever the order window returned, whereas Edit refills only when its window reports
  // success.
  Refill();
}

void LPurchaseOrderListWindow::Edit() {
  const std::vector<std::string> numbers = SelectedNumbers();
  // Both the selected rows and the order numbers read from them must come to exactly one, so
  // numbers[0] below is sure to exist.
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || numbers.size() != 1) return;
  if (OpenPurchaseOrderWindow(this, m_business, numbers[0].c_str(), "")) Refill();
}

void LPurchaseOrderListWindow::Select() {
  if (!m_checkBoxMode) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  // m_chosenNumber keeps the first order alone, and m_chosenNumbers all of them joined by commas:
  // 12 and 15 become "12,15".
  m_chosenNumber = numbers[0];
  m_chosenNumbers.clear();
  for (const std::string& number : numbers) m_chosenNumbers += (m_chosenNumbers.empty() ? "" : ",") + number;
  // The window ends with the Cancel code even after a choice, so the caller has to look at the
  // chosen numbers and not at how the dialog ended.
  EndDialog(kLCmdCancel);
}

void LPurchaseOrderListWindow::DeleteSelected() {
  // The numbers are collected before the question is asked, so the orders deleted are the ones
  // that were selected when the command began.
  const std::vector<std::string> numbers = SelectedNumbers();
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
    // The first failure stops the loop. Orders deleted before it stay deleted, and the refill
    // below shows what is left.
    if (!outcome.IsSaved()) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  Refill();
}

void LPurchaseOrderListWindow::Print() {
  LPrintListed(LDocumentOutputKind::kPurchaseOrder, m_business, this, SelectedNumbers());
}

void LPurchaseOrderListWindow::Preview() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || numbers.size() != 1) return;
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers[0].c_str();
  (void)ShowDocumentPrintPreview(LDocumentOutputKind::kPurchaseOrder, this, job, false, "Purchase Order", false, false);
}

void LPurchaseOrderListWindow::Email() {
  LListEmail email;
  // Supplies the step that is particular to purchase orders; the shared list mailer does the rest.
  // The lambda captures by reference, so it may be used only while this window exists.
  email.send = [&](const char* number, const LEmailRecipient& to, LShortString& error) {
    return EmailPurchaseOrder(m_business, number, to, this, error);
  };
  email.documents = "purchase orders";
  email.party = "supplier";
  email.showsSingleFailure = false;
  email.showsStopFailure = true;
  email.asksWhenOneForAll = true;
  LEmailListed(this, SelectedNumbers(), email);
}

void LPurchaseOrderListWindow::Fax() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  // One order is faxed per command: with several selected, it is the first.
  LShortString error;
  (void)FaxPurchaseOrder(m_business, numbers[0].c_str(), this, error);
}

void LPurchaseOrderListWindow::SavePdf() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  static const LListPdfKind kKind = {
      LDocumentOutputKind::kPurchaseOrder, "%s Purchase Order", "Order", "Purchase Order",
      "One of the selected purchase orders already exists in that folder. Do you wish to overwrite it?",
      "Overwrite Purchase Order"};
  LSaveListedPdfs(this, m_business, kKind, numbers);
}

// Opens a bill for the one selected order. The checks run in order, each ending the command: one
// row selected, a number present, a known supplier, and an order not yet received.
void LPurchaseOrderListWindow::ConvertToBill() {
  const int row = LListViewGetSelectedRow(this, PurchaseOrderListIds::kList);
  if (LListViewGetSelectedCount(this, PurchaseOrderListIds::kList) != 1 || row < 0) return;
  std::string number;
  std::string supplier;
  std::string status;
  std::string amount;
  number = LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColOrder);
  supplier = LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColSupplier);
  status = LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColStatus);
  amount = LListViewItemText(this, PurchaseOrderListIds::kList, row, PurchaseOrderListIds::kColAmount);
  // Indexing an empty std::string at 0 yields the null character, so this also catches an empty
  // number without a length test.
  if (!number[0]) return;
  LShortString key;
  // Only a supplier that is named but not found stops the command; an order with a blank supplier
  // goes on to the bill.
  if (supplier[0] && !FindSupplierKey(m_business, supplier.c_str(), key)) {
    LMessageBox box(m_view, "Supplier not found. Please create the supplier entry before proceeding with payments.",
                    "Cannot Apply Payment");
    box.m_style = kLAlertCritical;
    box.Show();
    return;
  }
  // Compares with the status text that FillRows wrote into the row, not with the stored record.
  if (strcmp(status.c_str(), "Received") == 0) {
    LMessageBox box(m_view, "Payment for this purchase order is already done.", "Purchase Order Already Paid");
    box.m_style = kLAlertCritical;
    box.Show();
    return;
  }
  // An amount that does not parse opens the bill with a total of zero. The CalledFromPurchaseOrder
  // setting is "1" only around the call that opens the bill, so no early return may be placed
  // between the two writes.
  int64_t total = 0;
  if (!m_business.ParseMoneyChecked(amount.c_str(), &total)) total = 0;
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "1");
  (void)OpenBillFromPurchaseOrder(this, m_business, supplier.c_str(), number.c_str(), total);
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "0");
  // The bill may have changed the order's status, so the rows are read again.
  Refill();
}

void ShowPurchaseOrderList(LWindow* owner, LProfile& profile) {
  LPurchaseOrderListWindow window(profile);
  window.Run(owner);
}

// Returns the chosen order numbers joined by commas, or an empty string if the window was closed
// without a choice. The window is a local object, so the numbers are handed over as a string of
// the caller's own.
std::string ChooseOpenPurchaseOrders(LWindow* owner, LProfile& profile, const char* supplier) {
  LPurchaseOrderListWindow window(profile, supplier);
  window.Run(owner);
  return window.ChosenNumbers();
}
