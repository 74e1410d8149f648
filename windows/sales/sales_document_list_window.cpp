// The sales order and quote lists: the kind rows, the filter bar, the rows from the tables'
// look-up tables, and the commands that open, copy, delete, find, send, import and convert.
#include "windows/sales/sales_document_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/document_conversion.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "imports/document_csv.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/figure_rows.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_choice_dialogs.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

namespace SalesListIds = LSalesListIds;


// What the order and the quote list differ in.
struct ListKind {
  const char* title;
  const char* placement;
  int width, minWidth;
  const char* columnSettings;
  const char* filterPrefix;  // Options fields prefix + "FilterPeriod" ...
  const char* typeLabel;
  const char* noun;          // "order"
  const char* plural;        // "Orders"
  int findCommand, findNextCommand;
  const char* helpTopic;
  const char* selectHelpTopic;
  const char* draftsTable;
  LDocumentOutputKind output;
  const char* previewKind;
  const char* pdfTitle;      // "%s Order"
  const char* folderSection;
  const char* existsKind;
  const char* overwrite;
  const char* overwriteTitle;
};

const ListKind kOrderList = {"Sales Orders", "OrderList", 134, 133, "OrderListColumnWidths", "OrderList",
                             "Display Orders:", "order", "Orders", 1007, 1008, "orderslist", "ordersselectlist",
                             "OrdersDrafts", LDocumentOutputKind::kSalesOrder, "Order", "%s Order", "Order",
                             " Order",
                             "One of the selected orders already exists in that folder. Do you wish to overwrite it?",
                             "Overwrite Order"};
const ListKind kQuoteList = {"Quotes", "QuoteList", 140, 140, "QuoteListColumnWidths", "QuoteList",
                             "Display Quotes:", "quote", "Quotes", 1008, 1009, "quoteslist", "quotesselectlist",
                             "QuotesDrafts", LDocumentOutputKind::kQuote, "Quote", "%s Quote", "Quote", " Quote",
                             "One of the selected quotes already exists in that folder. Do you wish to overwrite it?",
                             "Overwrite Quote"};

const LVColDynamicGlobal kOrderColumns[] = {
    {"Date", 11, 0, false},        {"Order", 8, 0, false},   {"Quote", 8, 0, false}, {"Customer", 17, 0, true},
    {"Salesperson", 14, 0, true},  {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kQuoteColumns[] = {
    {"Date", 11, 0, false},   {"Quote", 8, 0, false},   {"Customer", 17, 0, true}, {"Salesperson", 14, 0, true},
    {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kTrackedQuoteColumns[] = {
    {"Date", 11, 0, false},   {"Quote", 8, 0, false},    {"Customer", 17, 0, true}, {"Salesperson", 14, 0, true},
    {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {"Probability ", 12, 1, false}, {"Closed", 12, 0, false},
    {nullptr, 0, 0, false}};

const LToolBarItemRow kOrderTools[] = {
    {0, SalesListIds::kCmdNew, 388, "New", "New", "Add a new order"},
    {0, SalesListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected order"},
    {0, SalesListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details of the selected order"},
    {0, SalesListIds::kCmdConvert, 374, "Invoice", "Invoice", "Convert this order to an invoice"},
    {6, 0, 0, "", "", ""},
    {0, SalesListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview the selected order"},
    {0, SalesListIds::kCmdPrint, 355, "Print", "Print", "Print selected order"},
    {0, SalesListIds::kCmdEmail, 354, "Email", "Email", "Email selected order"},
    {0, SalesListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected order"},
    {0, SalesListIds::kCmdSavePdf, 334, "Save", "Save", "Save order as a PDF file"},
};
const LToolBarItemRow kQuoteTools[] = {
    {0, SalesListIds::kCmdNew, 388, "New", "New", "Add a new quote"},
    {0, SalesListIds::kCmdCopy, 394, "Copy", "Copy", "Copy selected quote"},
    {0, SalesListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected quote"},
    {0, SalesListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this quote"},
    {0, SalesListIds::kCmdConvert, 368, "Order", "Order", "Create Order"},
    {0, SalesListIds::kCmdQuoteInvoice, 374, "Invoice", "Invoice", "Create Invoice"},
    {6, 0, 0, "", "", ""},
    {0, SalesListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected quote"},
    {0, SalesListIds::kCmdPrint, 355, "Print", "Print", "Print selected quote"},
    {0, SalesListIds::kCmdEmail, 354, "Email", "Email", "Email selected quote"},
    {0, SalesListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected quote"},
    {0, SalesListIds::kCmdSavePdf, 334, "Save", "Save", "Save quote as a PDF file"},
};
const LToolBarItemRow kOrderSelectTools[] = {{0, SalesListIds::kCmdSelect, 387, "Select", "Select", "Select this order"}};
const LToolBarItemRow kQuoteSelectTools[] = {{0, SalesListIds::kCmdSelect, 387, "Select", "Select", "Select this quote"}};

const LShortcutRow kOrderKeys[] = {
    {kLKeyCommand | 'E', 0, 0, SalesListIds::kCmdEmail},       {kLKeyCommand | 'N', 0, 0, SalesListIds::kCmdNew},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, SalesListIds::kCmdPreview}, {kLKeyCommand | 'P', 0, 0, SalesListIds::kCmdPrint},
    {kLKeyOption | kLKeyReturn, 0, 0, SalesListIds::kCmdEdit},  {kLKeyCommand | kLKeyDelete, 0, 0, SalesListIds::kCmdDelete},
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect},              {kLKeyCommand | 'F', 0, 0, 1007},
    {kLKeyCommand | 'G', 0, 0, 1008},
};
const LShortcutRow kQuoteKeys[] = {
    {kLKeyCommand | 'E', 0, 0, SalesListIds::kCmdEmail},       {kLKeyCommand | 'N', 0, 0, SalesListIds::kCmdNew},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, SalesListIds::kCmdPreview}, {kLKeyCommand | 'P', 0, 0, SalesListIds::kCmdPrint},
    {kLKeyOption | kLKeyReturn, 0, 0, SalesListIds::kCmdEdit},  {kLKeyCommand | kLKeyDelete, 0, 0, SalesListIds::kCmdDelete},
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect},              {kLKeyCommand | 'F', 0, 0, 1008},
    {kLKeyCommand | 'G', 0, 0, 1009},
};
const LShortcutRow kOrderSelectKeys[] = {
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect}, {kLKeyCommand | 'F', 0, 0, 1007}, {kLKeyCommand | 'G', 0, 0, 1008}};
const LShortcutRow kQuoteSelectKeys[] = {
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect}, {kLKeyCommand | 'F', 0, 0, 1008}, {kLKeyCommand | 'G', 0, 0, 1009}};

template <class T, size_t N>
constexpr int CountOf(const T (&)[N]) {
  return static_cast<int>(N);
}

const char* const kSalesDocumentListTypes[] = {"Recorded", "Draft", "All", nullptr};

// The day of a stored date text at midnight; 0 when it names none.
LTime DayOf(const char* date) {
  LTime day = 0;
  if (date[0]) LParseDateTime(&day, date, "00:00:00");
  return day;
}

LTime PickerDay(LWindow* w, int id) {
  LShortString day;
  LFormatDate(LDatePickerGetTime(w, id), day);
  return DayOf(day.c_str());
}

// True when the quote passes the keyword: its customer holds it in any case, its number or one
// of its lines' codes or descriptions as typed (the lines read from the record).
bool QuoteTakesKeyword(const char* keyword, const char* folder, const LDataRecord& figures) {
  LShortString customer;
  figures.GetString("Customer", "", customer);
  if (strcasestr(customer.c_str(), keyword) || strstr(figures.Key(), keyword)) return true;
  LQuoteRecord stored;
  if (!LReadKeptRecord(folder, figures.Key(), &stored)) return false;
  LShortString code;
  LLongString description;
  for (int line = 0; line < stored.GetStoredItemCount(); ++line) {
    stored.GetItemCode(line, code);
    if (strstr(code.c_str(), keyword)) return true;
    stored.GetItemDescription(line, description);
    if (strstr(description.c_str(), keyword)) return true;
  }
  return false;
}

const char* StatusText(bool orders, int status) {
  if (orders) return status == 1 ? "Invoiced" : "Open";
  return status == 1 ? "Ordered" : status == 2 ? "Invoiced" : "Open";
}

}  // namespace

namespace {
const ListKind& KindOf(LSalesDocumentKind kind) {
  return kind == LSalesDocumentKind::kOrder ? kOrderList : kQuoteList;
}
}  // namespace

LSalesDocumentListWindow::LSalesDocumentListWindow(LProfile& profile, LSalesDocumentKind kind, LSalesListMode mode)
    : m_business(profile), m_kind(kind), m_mode(mode), m_sorter(&profile.m_regional, profile.m_dateOrder, 0) {
  if (IsOrders()) {
    for (int column : {1, 2, 6}) m_sorter.AddAmountColumn(column);
  } else {
    for (int column : {1, 5}) m_sorter.AddAmountColumn(column);
    LDataRecord quote;
    if (LReadMiscRecord(profile, "Quote", quote)) m_tracking = quote.GetBool("QuoteConversionTracking", false);
  }
}

LSalesDocumentListWindow::~LSalesDocumentListWindow() = default;

int LSalesDocumentListWindow::FindCommand() const { return KindOf(m_kind).findCommand; }
int LSalesDocumentListWindow::FindNextCommand() const { return KindOf(m_kind).findNextCommand; }

void LSalesDocumentListWindow::Run(LWindow* owner) {
  const ListKind& k = KindOf(m_kind);
  (void)DoModal(owner ? owner->m_view : nullptr, k.placement, k.width, 30, k.minWidth, 15);
}

void LSalesDocumentListWindow::OnCreate() {
  const ListKind& k = KindOf(m_kind);
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle(k.title);
  const bool orders = IsOrders();
  std::string toolbarName = std::string(orders ? "OrderList" : "QuoteList") + (m_mode.select ? "WithSelect" : "WithoutSelect");
  m_toolBar.SetIdentifier(toolbarName.c_str(), "");
  if (m_mode.select) {
    const LShortcutRow* keys = orders ? kOrderSelectKeys : kQuoteSelectKeys;
    SetShortcutTable(keys, 3);
    CreateToolBar(orders ? kOrderSelectTools : kQuoteSelectTools, 1, keys, 3);
  } else {
    const LShortcutRow* keys = orders ? kOrderKeys : kQuoteKeys;
    SetShortcutTable(keys, 9);
    if (orders)
      CreateToolBar(kOrderTools, CountOf(kOrderTools), keys, 9);
    else
      CreateToolBar(kQuoteTools, CountOf(kQuoteTools), keys, 9);
  }
  const LPixelRect none;
  LCreateStaticText(this, SalesListIds::kPeriodLabel, "Period:", none);
  LCreatePullDown(this, SalesListIds::kPeriod, none);
  LPullDownAddItems(this, SalesListIds::kPeriod, kLListFilterPeriods);
  LCreateStaticText(this, SalesListIds::kStartLabel, "Start:", none);
  LCreateDatePicker(this, SalesListIds::kStart, 0, 0, 10, 0);
  LCreateStaticText(this, SalesListIds::kEndLabel, "End:", none);
  LCreateDatePicker(this, SalesListIds::kEnd, 0, 0, 10, 0);
  if (orders) {
    LCreateStaticText(this, SalesListIds::kFilterLabel, "Customer:", none);
    LCreatePullDown(this, SalesListIds::kFilter, none);
  } else {
    LCreateStaticText(this, SalesListIds::kFilterLabel, "Keyword:", none);
    LCreateTextInput(this, SalesListIds::kFilter, "", none);
  }
  LCreateStaticText(this, SalesListIds::kTypeLabel, k.typeLabel, none);
  LCreatePullDown(this, SalesListIds::kType, none);
  LPullDownAddItems(this, SalesListIds::kType, kSalesDocumentListTypes);

  const LVColDynamicGlobal* columns = orders ? kOrderColumns : m_tracking ? kTrackedQuoteColumns : kQuoteColumns;
  LCreateListView(this, SalesListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, SalesListIds::kList, columns, k.columnSettings);
  LListViewSorterAttach(&m_sorter, this, SalesListIds::kList);
  LListViewSetSelectionCommand(this, SalesListIds::kList, SalesListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, SalesListIds::kList, SalesListIds::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, SalesListIds::kList)) manager->SetRightClickCommand(SalesListIds::kCmdMenu);
  if (m_mode.select) LSetButtonText(this, kLCmdOK, "Select");

  LStoredListFilter stored;
  LReadStoredListFilter(m_business, k.filterPrefix, stored);
  if (orders) FillCustomerFilter();
  int type = m_mode.displayType;
  if (!m_mode.typeFixed) {
    LDataRecord options;
    LShortString kept;
    std::string field = std::string(k.filterPrefix) + "FilterType";
    if (LReadMiscRecord(m_business, kMiscOptions, options)) options.GetString(field.c_str(), "", kept);
    for (int i = 0; kSalesDocumentListTypes[i]; ++i)
      if (kept == kSalesDocumentListTypes[i]) type = i;
  }
  LPullDownSelect(this, SalesListIds::kType, std::clamp(type, 0, 2));
  LPullDownSelect(this, SalesListIds::kPeriod, stored.period >= 0 && stored.period <= 7 ? stored.period : 0);
  LPullDownSetChangeCommand(this, SalesListIds::kPeriod, SalesListIds::kCmdPeriod);
  LPullDownSetChangeCommand(this, SalesListIds::kType, SalesListIds::kCmdType);
  if (orders)
    LPullDownSetChangeCommand(this, SalesListIds::kFilter, SalesListIds::kCmdFilter);
  else
    LSetTextChangeCommand(this, SalesListIds::kFilter, SalesListIds::kCmdFilter);
  LDatePickerSetChangeCommand(this, SalesListIds::kStart, SalesListIds::kCmdStartDate);
  LDatePickerSetChangeCommand(this, SalesListIds::kEnd, SalesListIds::kCmdEndDate);
  OnPeriodChanged();
}

void LSalesDocumentListWindow::FillCustomerFilter() {
  const ListKind& k = KindOf(m_kind);
  LStoredListFilter stored;
  LReadStoredListFilter(m_business, k.filterPrefix, stored);
  LPullDownDeleteAll(this, SalesListIds::kFilter);
  // Every customer's name as the invoice list's filter takes them: the keys alone, without
  // opening a file each.
  std::vector<std::string> names;
  if (m_business.m_customers) LListRecordKeys(m_business.m_customers->Folder(), names);
  // Handed to the pull-down at once: one by one, each addition hands it every name again.
  LPullDownAddItems(this, SalesListIds::kFilter, "All", names);
  const int customer = stored.customer.IsEmpty() ? -1 : LPullDownFindItem(this, SalesListIds::kFilter, stored.customer.c_str());
  LPullDownSelect(this, SalesListIds::kFilter, customer > 0 ? customer : 0);
}

void LSalesDocumentListWindow::OnDestroy() {
  LListViewSaveAndDetach(this, SalesListIds::kList, KindOf(m_kind).columnSettings);
  LToolbarWindow::OnDestroy();
}

void LSalesDocumentListWindow::OnHelp() {
  const ListKind& k = KindOf(m_kind);
  LOpenHelpTopic(m_mode.select ? k.selectHelpTopic : k.helpTopic);
}

void LSalesDocumentListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  if (!LFindListView(this, SalesListIds::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  // One row of filters when the window is wide enough, else the customer (keyword) and type
  // filters go to a second row.
  const int gap = 8, row = LLayoutCharHeights(this, 1.23f), pull = LLayoutCharWidths(this, 17);
  const int picker = LLayoutCharWidths(this, 24);
  struct Item {
    int label, control, width;
    bool wraps;
  } items[] = {{SalesListIds::kPeriodLabel, SalesListIds::kPeriod, pull, false}, {SalesListIds::kStartLabel, SalesListIds::kStart, picker, false},
               {SalesListIds::kEndLabel, SalesListIds::kEnd, picker, false},     {SalesListIds::kFilterLabel, SalesListIds::kFilter, pull, true},
               {SalesListIds::kTypeLabel, SalesListIds::kType, pull, false}};
  int needed = gap;
  int labels[5] = {};
  for (int i = 0; i < 5; ++i) {
    char text[260] = {};
    LGetStaticText(this, items[i].label, text);
    labels[i] = LMeasureLabelText(this, text) + 4;
    needed += labels[i] + gap + items[i].width + gap;
  }
  const bool oneRow = needed <= w;
  int cx = x + gap, cy = y + gap;
  for (int i = 0; i < 5; ++i) {
    if (items[i].wraps && !oneRow) {
      cx = x + gap;
      cy += row + gap;
    }
    LSetControlRect(this, items[i].label, {cx, cy + 2, labels[i], row});
    cx += labels[i] + gap;
    LSetControlRect(this, items[i].control, {cx, cy, items[i].width, row});
    cx += items[i].width + gap;
  }
  const int top = cy + row + gap;
  const LVColDynamicGlobal* columns = IsOrders() ? kOrderColumns : m_tracking ? kTrackedQuoteColumns : kQuoteColumns;
  LListViewSetRect(this, SalesListIds::kList, columns, {x, top, w, y + h - top});
}

int LSalesDocumentListWindow::TypeShown() {
  if (m_mode.select || m_mode.typeFixed) return m_mode.select ? 0 : m_mode.displayType;
  return std::clamp(LPullDownGetSelection(this, SalesListIds::kType), 0, 2);
}

// The columns read alone: the date, number and amount (the amount's column follows the order
// list's Quote column).
const LFigureRows::Cell kSalesOrderListCells[] = {{0, "Date"}, {1, nullptr}, {6, "Total"}, {-1, nullptr}};
const LFigureRows::Cell kQuoteListCells[] = {{0, "Date"}, {1, nullptr}, {5, "Total"}, {-1, nullptr}};

// The rows of the list as the look-up table gave them (or the records, without one): the texts of
// a row are made when the list first reads them, so a book of thousands of documents makes the
// texts of the rows on the screen.

class LSalesDocumentListRowTexts : public LFigureRows {
 public:
  LSalesDocumentListRowTexts(LProfile& business, bool orders, bool tracking, int probability, int span)
      : LFigureRows(business, orders ? kSalesOrderListCells : kQuoteListCells), m_orders(orders), m_tracking(tracking),
        m_probability(probability), m_span(span), m_now(time(nullptr)) {}

  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    LDataRecord record;
    if (row >= m_rows.size() || !LParseRecordText(m_rows[row].Text(), &record)) return;
    LShortString date, quote, who, salesPerson, amount;
    const int status = record.GetInt("Status", 0);
    record.GetString("Date", "", date);
    record.GetString("Customer", "", who);
    record.GetString("SalesPerson", "", salesPerson);
    m_business.FormatMoney(record.GetInt64("Total", 0), amount, " ");
    const std::string& key = m_rows[row].Key();
    if (m_orders) {
      record.GetString("QuoteNumber", "", quote);
      texts = {date.c_str(), key, quote.c_str(), who.c_str(), salesPerson.c_str(), StatusText(true, status),
               amount.c_str()};
    } else if (m_tracking) {
      const long long days = date.IsEmpty() ? 0 : static_cast<long long>((m_now - DayOf(date.c_str())) / 86400);
      const double p = m_probability - (m_span != 0 ? static_cast<double>(days) / m_span * m_probability : 0);
      LShortString percent;
      FormatTaxPercentage(m_business, percent, p);
      texts = {date.c_str(), key, who.c_str(), salesPerson.c_str(), StatusText(false, status), amount.c_str(),
               percent.c_str(), "Open"};
    } else {
      texts = {date.c_str(), key, who.c_str(), salesPerson.c_str(), StatusText(false, status), amount.c_str()};
    }
  }

 private:
  bool m_orders, m_tracking;
  int m_probability, m_span;
  LTime m_now;
};

void LSalesDocumentListWindow::Refill() {
  const int kept = LListViewGetSelectedRow(this, SalesListIds::kList);
  LListViewDeleteAllRows(this, SalesListIds::kList);
  m_rows = 0;
  m_total = 0;
  const int type = TypeShown();
  const LTableHandle* recorded = IsOrders() ? static_cast<const LTableHandle*>(m_business.m_orders.get())
                                            : m_business.m_quotes.get();
  LShortString drafts;
  const bool haveDrafts =
      m_business.m_dataStore && m_business.m_dataStore->OpenTable(drafts, KindOf(m_kind).draftsTable);
  int probability = 10, span = 80;
  if (m_tracking) {
    LDataRecord settings;
    if (LReadMiscRecord(m_business, "Quote", settings)) {
      probability = settings.GetInt("QuoteConversionProbability", 10);
      span = settings.GetInt("QuoteConversionTime", 80);
    }
  }
  auto rows = std::make_shared<LSalesDocumentListRowTexts>(m_business, IsOrders(), m_tracking, probability, span);
  LListViewBeginUpdates(this, SalesListIds::kList);
  if (type != 1 && recorded) FillFromTable(recorded->Folder(), false, *rows);
  if (type != 0 && haveDrafts) FillFromTable(drafts.c_str(), true, *rows);
  LListViewAddSourceRows(this, SalesListIds::kList, rows, rows->Count());
  LListViewEndUpdates(this, SalesListIds::kList);
  LListViewSorterResort(this, SalesListIds::kList);
  if (kept >= 0 && kept < LListViewGetRowCount(this, SalesListIds::kList)) {
    LListViewSelectRow(this, SalesListIds::kList, kept);
    LListViewScrollToRow(this, SalesListIds::kList, kept);
  }
  ShowTotals();
  UpdateCommandStates();
}

void LSalesDocumentListWindow::FillFromTable(const char* folder, bool drafts, LSalesDocumentListRowTexts& rows) {
  const bool orders = IsOrders();
  const bool dated = LPullDownGetSelection(this, SalesListIds::kPeriod) > 0;
  const LTime first = dated ? PickerDay(this, SalesListIds::kStart) : 0, last = dated ? PickerDay(this, SalesListIds::kEnd) : 0;
  char customer[260] = {};
  LShortString keyword;
  if (orders) {
    if (LPullDownGetSelection(this, SalesListIds::kFilter) > 0) LPullDownGetSelectedText(this, SalesListIds::kFilter, customer);
  } else {
    char typed[260] = {};
    LGetControlText(this, SalesListIds::kFilter, typed, sizeof typed);
    LTrimmedCopy(typed, keyword);
  }
  LShortString start, end;
  if (dated) {
    LFormatDate(first, start);
    LFormatDate(last, end);
  }
  // A period reads only its months of the look-up table.
  const auto figures = LReadListFigures(folder, dated ? start.c_str() : nullptr, dated ? end.c_str() : nullptr);
  rows.Hold(figures);
  LLongString value;
  LDataRecord record;
  for (const LDocumentFigures& entry : *figures) {
    // A form's working draft is no draft a user sees.
    if (drafts && LRecordTextField(entry.text, "WorkingDraftOf", value) && !value.IsEmpty()) continue;
    const int status = LRecordTextField(entry.text, "Status", value) ? static_cast<int>(LParseInt64(value.c_str())) : 0;
    if (orders && m_mode.hideInvoiced && status == 1) continue;
    if (!orders && ((m_mode.hideOrdered && status == 1) || (m_mode.hideInvoiced && status == 2))) continue;
    if (dated) {
      (void)LRecordTextField(entry.text, "Date", value);
      const LTime day = DayOf(value.c_str());
      if (day == 0 || day < first || day > last) continue;
    }
    if (customer[0]) {
      (void)LRecordTextField(entry.text, "Customer", value);
      if (strcmp(value.c_str(), customer) != 0) continue;
    }
    if (!keyword.IsEmpty()) {
      record.Reset();
      if (!LParseRecordText(entry.text, &record)) continue;
      record.SetKeys(entry.key.c_str(), entry.key.c_str());
      if (!QuoteTakesKeyword(keyword.c_str(), folder, record)) continue;
    }
    m_total += rows.Add(entry);
    ++m_rows;
  }
}

void LSalesDocumentListWindow::ShowTotals() {
  const ListKind& k = KindOf(m_kind);
  LShortString sum;
  char text[300];
  const int selected = LListViewGetSelectedCount(this, SalesListIds::kList);
  if (selected > 1) {
    int64_t total = 0;
    char cell[260];
    const int amountColumn = IsOrders() ? 6 : 5;
    for (int row : LListViewSelectedRows(this, SalesListIds::kList))
      total += m_business.ParseMoney(LListViewGetItemText(this, SalesListIds::kList, row, amountColumn, cell));
    m_business.FormatMoney(total, sum, "");
    snprintf(text, sizeof text, "Selected %d %s. Total %s", selected, k.plural, sum.c_str());
  } else {
    m_business.FormatMoney(m_total, sum, "");
    snprintf(text, sizeof text, "%d %s. Total %s", m_rows, k.plural, sum.c_str());
  }
  m_footer = text;
  m_statusBar.SetText(text, 0);
}

void LSalesDocumentListWindow::StoreFilter(bool withType) {
  const ListKind& k = KindOf(m_kind);
  const bool typeKept = withType && !m_mode.typeFixed && !m_mode.select;
  const char* type = kSalesDocumentListTypes[TypeShown()];
  const std::string field = std::string(k.filterPrefix) + "FilterType";
  // The quote list keeps no customer: its keyword is not kept.
  LStoreListFilter(this, m_business, k.filterPrefix, SalesListIds::kPeriod, SalesListIds::kStart, SalesListIds::kEnd, IsOrders() ? SalesListIds::kFilter : -1,
                   [&](LDataRecord& options) {
                     if (typeKept) options.SetString(field.c_str(), type);
                   });
}

void LSalesDocumentListWindow::OnPeriodChanged() {
  LShowListFilterPeriod(this, m_business, KindOf(m_kind).filterPrefix, SalesListIds::kPeriod, SalesListIds::kStart, SalesListIds::kEnd);
  StoreFilter(false);
  Refill();
}

void LSalesDocumentListWindow::OnDateChanged(bool start) {
  LFollowListFilterDate(this, SalesListIds::kPeriod, SalesListIds::kStart, SalesListIds::kEnd, start);
  StoreFilter(false);
  Refill();
}

std::vector<std::string> LSalesDocumentListWindow::SelectedNumbers() {
  return LListViewSelectedColumnTexts(this, SalesListIds::kList, 1);
}

bool LSalesDocumentListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, SalesListIds::kList);
  const int rows = LListViewGetRowCount(this, SalesListIds::kList);
  if (command == FindCommand()) return rows > 0;
  if (command == FindNextCommand()) return rows > 0 && m_search[0] != 0;
  switch (command) {
    case SalesListIds::kCmdNew: return !m_mode.select;
    case SalesListIds::kCmdEdit:
    case SalesListIds::kCmdPreview: return !m_mode.select && selected == 1;
    case SalesListIds::kCmdCopy: return !m_mode.select && !IsOrders() && selected == 1;
    case SalesListIds::kCmdSelect: return selected == 1;
    case SalesListIds::kCmdDelete:
    case SalesListIds::kCmdPrint:
    case SalesListIds::kCmdEmail:
    case SalesListIds::kCmdFax:
    case SalesListIds::kCmdSavePdf: return !m_mode.select && selected > 0;
    case SalesListIds::kCmdImport: return !m_mode.select;
    case SalesListIds::kCmdConvert:
    case SalesListIds::kCmdQuoteInvoice: {
      if (m_mode.select || selected == 0) return false;
      if (command == SalesListIds::kCmdQuoteInvoice && IsOrders()) return false;
      // Every selected document recorded and still open for the conversion.
      const LTableHandle* table = IsOrders() ? static_cast<const LTableHandle*>(m_business.m_orders.get())
                                             : m_business.m_quotes.get();
      if (!table) return false;
      for (const std::string& number : SelectedNumbers()) {
        LDataRecord document;
        if (!document.Load(table->Folder(), number.c_str())) return false;
        const int status = document.GetInt("Status", 0);
        if (IsOrders() ? status == 1 : command == SalesListIds::kCmdConvert ? status != 0 : status == 2) return false;
      }
      return true;
    }
    default: return true;
  }
}

void LSalesDocumentListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, SalesListIds::kList)) return;
  auto enable = [&](const LToolBarItemRow* rows, int count) {
    for (int i = 0; i < count; ++i)
      if (rows[i].commandId) m_toolBar.EnableCommand(rows[i].commandId, IsCommandEnabled(rows[i].commandId));
  };
  if (m_mode.select)
    enable(IsOrders() ? kOrderSelectTools : kQuoteSelectTools, 1);
  else if (IsOrders())
    enable(kOrderTools, CountOf(kOrderTools));
  else
    enable(kQuoteTools, CountOf(kQuoteTools));
  const bool dated = LPullDownGetSelection(this, SalesListIds::kPeriod) > 0;
  LEnableControl(this, SalesListIds::kStart, dated);
  LEnableControl(this, SalesListIds::kEnd, dated);
  LEnableControl(this, SalesListIds::kType, !m_mode.typeFixed && !m_mode.select);
}

void LSalesDocumentListWindow::PopUpMenu() {
  const bool orders = IsOrders();
  const LShortcutRow* keys = m_mode.select ? (orders ? kOrderSelectKeys : kQuoteSelectKeys)
                                           : (orders ? kOrderKeys : kQuoteKeys);
  const int keyCount = m_mode.select ? 3 : 9;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) {
    menu.AddItemWithShortcut(command, title, FindMenuShortcut(command, keys, keyCount).value);
    menu.EnableItem(command, IsCommandEnabled(command));
  };
  auto find = [&] {
    add(FindCommand(), orders ? "Find Order" : "Find Quote");
    add(FindNextCommand(), orders ? "Find Next Order" : "Find Next Quote");
  };
  if (m_mode.select) {
    add(SalesListIds::kCmdSelect, orders ? "Select Order" : "Select Quote");
    menu.AddSeparator();
    find();
  } else {
    add(SalesListIds::kCmdNew, orders ? "New Order" : "New Quote");
    if (LListViewGetSelectedCount(this, SalesListIds::kList) == 0) {
      menu.AddSeparator();
      find();
      menu.AddSeparator();
      add(SalesListIds::kCmdImport, orders ? "Import Orders from CSV" : "Import Quotes from CSV");
    } else {
      if (orders) {
        add(SalesListIds::kCmdDelete, "Delete Order(s)");
        add(SalesListIds::kCmdEdit, "Edit Order");
        add(SalesListIds::kCmdConvert, "Convert this order to an invoice");
      } else {
        add(SalesListIds::kCmdCopy, "Copy Quote");
        add(SalesListIds::kCmdDelete, "Delete Quote(s)");
        add(SalesListIds::kCmdEdit, "Edit Quote");
        add(SalesListIds::kCmdConvert, "Create Order");
        add(SalesListIds::kCmdQuoteInvoice, "Create Invoice");
      }
      menu.AddSeparator();
      find();
      menu.AddSeparator();
      add(SalesListIds::kCmdPrint, orders ? "Print Order" : "Print Quote");
      add(SalesListIds::kCmdPreview, "Print Preview");
      add(SalesListIds::kCmdEmail, orders ? "Email Order" : "Email Quote");
      add(SalesListIds::kCmdFax, orders ? "Fax Order" : "Fax Quote");
      add(SalesListIds::kCmdSavePdf, "Save as PDF");
    }
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

bool LSalesDocumentListWindow::TakeSelection() {
  if (!m_mode.select || LListViewGetSelectedCount(this, SalesListIds::kList) != 1) return false;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty() || numbers.front().empty()) return false;
  m_result = numbers.front();
  return true;
}

bool LSalesDocumentListWindow::OnOK() {
  if (!m_mode.select) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, SalesListIds::kList, IsOrders() ? "Please select an order" : "Please select a quote", 2, nullptr);
  return false;
}

void LSalesDocumentListWindow::NewDocument() {
  if (IsOrders())
    (void)OpenSalesOrderWindow(this, m_business, "", "", false, false);
  else
    (void)OpenQuoteWindow(this, m_business, "", "", false, false);
  Refill();
}

void LSalesDocumentListWindow::EditDocument() {
  if (!IsCommandEnabled(SalesListIds::kCmdEdit)) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty() || numbers.front().empty()) return;
  if (IsOrders())
    (void)OpenSalesOrderWindow(this, m_business, numbers.front().c_str(), "", false, false);
  else
    (void)OpenQuoteWindow(this, m_business, numbers.front().c_str(), "", false, false);
  Refill();
  // The order window can add customers.
  if (IsOrders()) {
    FillCustomerFilter();
    Refill();
  }
}

void LSalesDocumentListWindow::CopyQuote() {
  if (!IsCommandEnabled(SalesListIds::kCmdCopy)) return;
  const int row = LListViewGetSelectedRow(this, SalesListIds::kList);
  char number[260] = {}, customer[260] = {};
  (void)LListViewGetItemText(this, SalesListIds::kList, row, 1, number);
  (void)LListViewGetItemText(this, SalesListIds::kList, row, 2, customer);
  (void)OpenQuoteWindow(this, m_business, number, customer, true, false);
  Refill();
}

void LSalesDocumentListWindow::DeleteDocuments() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const int n = static_cast<int>(numbers.size());
  const bool orders = IsOrders();
  LShortString text;
  if (n == 1)
    text = orders ? "Are you sure you want to delete the selected order?"
                  : "Are you sure you want to delete the selected quote?";
  else
    LFormatShortText(text, orders ? "Are you sure you want to delete the selected %d orders?"
                                  : "Are you sure you want to delete the selected %d quotes?",
                     n);
  const char* caption = orders ? (n == 1 ? "Delete Order" : "Delete Orders") : (n == 1 ? "Delete Quote" : "Delete Quotes");
  if (!ConfirmWithTwoButtons(m_view, text.c_str(), caption, "Delete", "Cancel")) return;
  const uint64_t queuedBefore = LClientStockRecordsWritten();
  for (const std::string& number : numbers) {
    // The deletion gives an open order's stock back and queues it for the stock server itself.
    const LOperationOutcome outcome =
        orders ? DeleteSalesOrder(m_business, number.c_str()) : DeleteQuote(m_business, number.c_str());
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  // Stock queued for the stock server wakes the item synchronisation.
  if (orders && LClientStockRecordsWritten() != queuedBefore) PostCommand(5555);
  Refill();
}

void LSalesDocumentListWindow::Find(bool next) {
  if (LListViewGetRowCount(this, SalesListIds::kList) == 0) return;
  const bool orders = IsOrders();
  static const int kOrderFind[] = {0, 1, 2, 3, 4, -1};
  static const int kQuoteFind[] = {0, 1, 2, 3, -1};
  const int* columns = orders ? kOrderFind : kQuoteFind;
  LLongString message;
  if (!next) {
    char typed[260];
    snprintf(typed, sizeof typed, "%s", m_search);
    if (!LPromptForText(typed, orders ? "Find Order" : "Find Quotes", m_view, "Enter the search term here:",
                        "findstring", nullptr, "OK"))
      return;
    LShortString trimmed;
    LTrimmedCopy(typed, trimmed);
    snprintf(m_search, sizeof m_search, "%s", trimmed.c_str());
    if (FindListRowByText(this, SalesListIds::kList, columns, m_search, 0, &m_continueRow)) return;
    m_continueRow = 0;
    for (int row = 0; row < LListViewGetRowCount(this, SalesListIds::kList); ++row) LListViewSetRowSelected(this, SalesListIds::kList, row, false);
    message.AppendFormat("No matching '%s' could be found.", m_search);
    LShowInfoMessage(this, message.c_str(), orders ? "No Order Found" : "No Quote Found");
    return;
  }
  if (!m_search[0]) return;
  if (FindListRowByText(this, SalesListIds::kList, columns, m_search, m_continueRow, &m_continueRow)) return;
  message.AppendFormat(orders ? "No more orders matching '%s' could be found."
                              : "No more quotes matching '%s' could be found.",
                       m_search);
  m_continueRow = 0;
  LShowInfoMessage(this, message.c_str(), "Search Complete");
}

void LSalesDocumentListWindow::Convert(bool toInvoice) {
  const int command = toInvoice && !IsOrders() ? SalesListIds::kCmdQuoteInvoice : SalesListIds::kCmdConvert;
  if (!IsCommandEnabled(command)) return;
  const bool orders = IsOrders();
  const std::vector<std::string> numbers = SelectedNumbers();
  std::string list, customers, proposed;
  bool different = false;
  const int customerColumn = orders ? 3 : 2;
  char cell[260];
  for (int row = 0; row < LListViewGetRowCount(this, SalesListIds::kList); ++row) {
    if (!LListViewIsRowSelected(this, SalesListIds::kList, row)) continue;
    const std::string who = LListViewGetItemText(this, SalesListIds::kList, row, customerColumn, cell);
    if (!who.empty()) {
      if (proposed.empty()) proposed = who;
      bool known = false;
      for (LCsvFieldTokenizer t(customers.c_str()); !t.AtEnd(); t.Next()) known = known || who == t.Field();
      if (!known) {
        if (!customers.empty()) different = true;
        customers += customers.empty() ? who : "," + who;
      }
    }
    const std::string number = LListViewGetItemText(this, SalesListIds::kList, row, 1, cell);
    if (!number.empty()) list += list.empty() ? number : "," + number;
  }
  if (list.empty()) return;
  LShortString customer;
  if (numbers.size() > 1) {
    const char* question = orders ? "Do you want to create an invoice from the  selected orders?"
                           : toInvoice ? "Do you want to create an invoice from the  selected quotes?"
                                       : "Do you want to create an order from the  selected quotes?";
    const char* caption = orders ? "Convert this order to an invoice" : toInvoice ? "Create Invoice" : "Create Order";
    if (!ConfirmWithTwoButtons(m_view, question, caption, "Yes", "Cancel")) return;
    if (different && (orders || toInvoice)) {
      LMessageBox box(m_view,
                      orders ? "Orders from different customers have been chosen for invoice creation."
                             : "Quotes from different customers have been chosen for invoice creation.",
                      "Invoice");
      (void)box.Show();
    }
    customer = proposed.c_str();
    if (!ShowSelectCustomerDialog(m_view, customer, customers.c_str())) return;
  }
  // The receiving window fills itself from the sources and claims them as it records.
  if (orders || toInvoice)
    (void)ShowInvoiceWindow(this, m_business, list.c_str(), customer.c_str(),
                            orders ? kLInvoiceWindowFromOrders : kLInvoiceWindowFromQuotes);
  else
    (void)OpenSalesOrderWindow(this, m_business, list.c_str(), customer.c_str(), true, false);
  Refill();
}

void LSalesDocumentListWindow::Preview() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1 || numbers.front().empty()) return;
  const ListKind& k = KindOf(m_kind);
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers.front().c_str();
  (void)ShowDocumentPrintPreview(k.output, this, job, false, k.previewKind, false, false);
  Refill();
}

void LSalesDocumentListWindow::Print() {
  const ListKind& k = KindOf(m_kind);
  for (const std::string& number : SelectedNumbers()) {
    if (number.empty()) break;
    LDocumentJob job;
    job.business = &m_business;
    job.number = number.c_str();
    if (!PrintDocument(k.output, m_business, this, job)) break;
  }
}

void LSalesDocumentListWindow::Email() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const bool orders = IsOrders();
  auto send = [&](const char* number, const LEmailRecipient& to, LShortString& error) {
    return orders ? EmailSalesOrderToCustomer(m_business, number, to, this, error)
                  : EmailQuote(m_business, number, to, this, error);
  };
  LShortString error;
  if (numbers.size() < 2) {
    LEmailRecipient to;
    to.alwaysAsk = true;
    to.askWhenInvalid = true;
    if (!send(numbers.front().c_str(), to, error) && !error.IsEmpty() && !orders) {
      LMessageBox box(m_view, error.c_str(), "Failed to Send Email.");
      box.m_style = kLAlertCritical;
      (void)box.Show();
    }
    return;
  }
  LEmailToManyDialog many;
  if (!many.Run(m_view)) return;
  for (const std::string& number : numbers) {
    LEmailRecipient to;
    to.givenAddress = many.oneAddressForAll ? many.address.c_str() : "";
    to.useGiven = many.oneAddressForAll;
    to.alwaysAsk = false;
    to.askWhenInvalid = !many.oneAddressForAll && many.promptWhenMissing;
    // Quotes to one address for all stop at the first failure; every order is tried.
    if (!send(number.c_str(), to, error) && !orders && many.oneAddressForAll) break;
  }
}

void LSalesDocumentListWindow::Fax() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty() || numbers.front().empty()) return;
  LShortString error;
  if (IsOrders())
    (void)FaxSalesOrderToCustomer(m_business, numbers.front().c_str(), this, error);
  else
    (void)FaxQuoteToCustomer(m_business, numbers.front().c_str(), this, error);
}

void LSalesDocumentListWindow::SavePdfs() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const ListKind& k = KindOf(m_kind);
  LShortString folder;
  LGetSetting(k.folderSection, "SaveFolder", "", &folder);
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  LCompanyDetails company;
  LReadCompanyDetails(m_business, company);
  LShortString title;
  LFormatShortText(title, k.pdfTitle, company.name.c_str());
  LDocumentJob job;
  job.business = &m_business;
  if (numbers.size() == 1) {
    if (numbers.front().empty()) return;
    job.number = numbers.front().c_str();
    if (SaveDocumentAsPdf(k.output, this, job, title.c_str(), folder))
      (void)LSetCurrentUserSetting(k.folderSection, "SaveFolder", folder.c_str());
    return;
  }
  char chosen[260];
  snprintf(chosen, sizeof chosen, "%s", folder.c_str());
  if (!LChooseFolder(m_view, chosen, "Locate Save Folder", true, nullptr, folder.c_str())) return;
  bool asked = false, overwriteAll = false;
  for (const std::string& number : numbers) {
    if (number.empty()) continue;
    if (!overwriteAll && DocumentPdfExists(m_business, number.c_str(), chosen, k.existsKind)) {
      if (asked) continue;
      asked = true;
      overwriteAll = AskWithTwoButtons(m_view, k.overwrite, k.overwriteTitle, "Overwrite", "Cancel");
      if (!overwriteAll) continue;
    }
    job.number = number.c_str();
    if (!SaveDocumentPdfToFolder(k.output, this, job, title.c_str(), chosen)) break;
  }
  (void)LSetCurrentUserSetting(k.folderSection, "SaveFolder", chosen);
}

void LSalesDocumentListWindow::Import() {
  ImportSalesDocumentsFromCsv(this, m_business, m_kind);
  Refill();
}

void LSalesDocumentListWindow::OnCommand(int command, int extraDetail) {
  if (command == FindCommand() || command == FindNextCommand()) {
    if (IsCommandEnabled(command)) Find(command == FindNextCommand());
    UpdateCommandStates();
    return;
  }
  switch (command) {
    case SalesListIds::kCmdNew:
      if (IsCommandEnabled(command)) NewDocument();
      break;
    case SalesListIds::kCmdEdit: EditDocument(); break;
    case SalesListIds::kCmdCopy: CopyQuote(); break;
    case SalesListIds::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteDocuments();
      break;
    case SalesListIds::kCmdDoubleClick:
    case SalesListIds::kCmdSelect:
      if (!m_mode.select) {
        if (command == SalesListIds::kCmdDoubleClick) EditDocument();
      } else if (TakeSelection()) {
        SendCommandNow(kLCmdCancel, 0);
        return;
      }
      break;
    case SalesListIds::kCmdConvert: Convert(false); break;
    case SalesListIds::kCmdQuoteInvoice: Convert(true); break;
    case SalesListIds::kCmdPreview:
      if (IsCommandEnabled(command)) Preview();
      break;
    case SalesListIds::kCmdPrint:
      if (IsCommandEnabled(command)) Print();
      break;
    case SalesListIds::kCmdEmail:
      if (IsCommandEnabled(command)) Email();
      break;
    case SalesListIds::kCmdFax:
      if (IsCommandEnabled(command)) Fax();
      break;
    case SalesListIds::kCmdSavePdf:
      if (IsCommandEnabled(command)) SavePdfs();
      break;
    case SalesListIds::kCmdImport:
      if (IsCommandEnabled(command)) Import();
      break;
    case SalesListIds::kCmdMenu: PopUpMenu(); break;
    case SalesListIds::kCmdSelection: ShowTotals(); break;
    case SalesListIds::kCmdRefill: Refill(); break;
    case SalesListIds::kCmdFilter:
      if (IsOrders()) StoreFilter(false);
      Refill();
      break;
    case SalesListIds::kCmdType:
      StoreFilter(true);
      Refill();
      break;
    case SalesListIds::kCmdPeriod: OnPeriodChanged(); break;
    case SalesListIds::kCmdStartDate: OnDateChanged(true); break;
    case SalesListIds::kCmdEndDate: OnDateChanged(false); break;
    default:
      LToolbarWindow::OnCommand(command, extraDetail);
      return;
  }
  UpdateCommandStates();
}

void ShowSalesOrderList(LWindow* owner, LProfile& profile) {
  LSalesDocumentListWindow window(profile, LSalesDocumentKind::kOrder, LSalesListMode{});
  window.Run(owner);
}

void ShowQuoteList(LWindow* owner, LProfile& profile) {
  LSalesDocumentListWindow window(profile, LSalesDocumentKind::kQuote, LSalesListMode{});
  window.Run(owner);
}

std::string SelectSalesDocumentFromList(LWindow* owner, LProfile& profile, LSalesDocumentKind kind,
                                        const LSalesListMode& mode) {
  LSalesListMode picking = mode;
  picking.select = true;
  LSalesDocumentListWindow window(profile, kind, picking);
  window.Run(owner);
  return window.SelectedNumber();
}

void ImportSalesDocumentsFromCsv(LWindow* owner, LProfile& profile, LSalesDocumentKind kind) {
  const bool orders = kind == LSalesDocumentKind::kOrder;
  LShortString today;
  LFormatDate(time(nullptr), today);
  LDocumentCsvImportTarget target(profile, orders ? LCsvDocumentKind::kOrder : LCsvDocumentKind::kQuote, today.c_str(),
                                  LOsAccountLoginName());
  (void)RunCsvImportWizard(owner, target, orders ? kOrderCsvRequired : kQuoteCsvRequired);
  const std::string warning = target.StockWarningText();
  if (warning.empty()) return;
  target.AnswerStockWarning(
      QueryWithTwoButtons(owner ? owner->m_view : nullptr, warning.c_str(), "CSV Import Warning", "Delete", "No"));
}
