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
#include "windows/output/list_outputs.h"
#include "windows/output/list_pdfs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_choice_dialogs.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

namespace SalesListIds = LSalesListIds;


// What the order and the quote list differ in beyond the list's own row.
struct ListKind {
  // Held by reference, so the row bound here has to outlive this one; the two rows below have
  // static storage.
  const LDocumentListKind& list;
  // The table of the business's data store that FillRows opens for the unrecorded documents.
  const char* draftsTable;
  const char* previewKind;
  // Serves more than the PDF command: its output member also tells Preview and Print what to
  // produce.
  LListPdfKind pdf;
};

// Column indexes ended by -1. They count in kOrderColumns, where 0 to 4 run from the date to the
// salesperson, so a column inserted there shifts them; the quote row counts in the quote columns
// in the same way.
const int kOrderFindColumns[] = {0, 1, 2, 3, 4, -1};
const int kQuoteFindColumns[] = {0, 1, 2, 3, -1};

// The initialisers are positional and must keep the member order of LDocumentListKind. The literal
// commands 1007 and 1008 come back in the order key tables under Command-F and Command-G, so a
// change has to be made in both places. Here kFilter stands for the customer pull-down, and the
// keyword entries are null or 0.
const LDocumentListKind kOrderListRow = {
    "Sales Orders", "OrderList", 134, 133, "orderslist", "ordersselectlist", "OrderListColumnWidths", "OrderList",
    "Customer", "Customer:", nullptr, "Display Orders:",
    {SalesListIds::kList, SalesListIds::kPeriodLabel, SalesListIds::kPeriod, SalesListIds::kStartLabel,
     SalesListIds::kStart, SalesListIds::kEndLabel, SalesListIds::kEnd, SalesListIds::kFilterLabel, SalesListIds::kFilter,
     0, 0, SalesListIds::kTypeLabel, SalesListIds::kType},
    {SalesListIds::kCmdSelect, SalesListIds::kCmdDoubleClick, 1007, 1008, SalesListIds::kCmdMenu,
     SalesListIds::kCmdSelection, SalesListIds::kCmdRefill, SalesListIds::kCmdPeriod, SalesListIds::kCmdStartDate,
     SalesListIds::kCmdEndDate, SalesListIds::kCmdFilter, 0, SalesListIds::kCmdType},
    1, 6, kOrderFindColumns,
    {"Find Order", "No Order Found", "No more orders matching '%s' could be found."},
    "%d Orders. Total %s", "Selected %d Orders. Total %s", "Please select an order", false, true, false};
// The same kFilter control is the keyword field in this list, and the customer entries are null or
// 0. That is why the customer pull-down is refilled for orders alone after an edit.
const LDocumentListKind kQuoteListRow = {
    "Quotes", "QuoteList", 140, 140, "quoteslist", "quotesselectlist", "QuoteListColumnWidths", "QuoteList",
    "Customer", nullptr, "Keyword:", "Display Quotes:",
    {SalesListIds::kList, SalesListIds::kPeriodLabel, SalesListIds::kPeriod, SalesListIds::kStartLabel,
     SalesListIds::kStart, SalesListIds::kEndLabel, SalesListIds::kEnd, 0, 0, SalesListIds::kFilterLabel,
     SalesListIds::kFilter, SalesListIds::kTypeLabel, SalesListIds::kType},
    {SalesListIds::kCmdSelect, SalesListIds::kCmdDoubleClick, 1008, 1009, SalesListIds::kCmdMenu,
     SalesListIds::kCmdSelection, SalesListIds::kCmdRefill, SalesListIds::kCmdPeriod, SalesListIds::kCmdStartDate,
     SalesListIds::kCmdEndDate, 0, SalesListIds::kCmdFilter, SalesListIds::kCmdType},
    1, 5, kQuoteFindColumns,
    {"Find Quotes", "No Quote Found", "No more quotes matching '%s' could be found."},
    "%d Quotes. Total %s", "Selected %d Quotes. Total %s", "Please select a quote", false, true, false};

// Joins the order row with what the shared row has no place for; KindOf hands out this or
// kQuoteList, so the methods need no texts or table names of their own.
const ListKind kOrderList = {kOrderListRow, "OrdersDrafts", "Order",
                             {LDocumentOutputKind::kSalesOrder, "%s Order", "Order", " Order",
                              "One of the selected orders already exists in that folder. Do you wish to overwrite it?",
                              "Overwrite Order"}};
const ListKind kQuoteList = {kQuoteListRow, "QuotesDrafts", "Quote",
                             {LDocumentOutputKind::kQuote, "%s Quote", "Quote", " Quote",
                              "One of the selected quotes already exists in that folder. Do you wish to overwrite it?",
                              "Overwrite Quote"}};

// The column positions are used by index elsewhere: RowTexts builds its texts in this order, the
// constructor sorts 1, 2 and 6 as amounts, kSalesOrderListCells names 0, 1 and 6, and Convert
// reads 1 and 3 back. Moving a column means changing all of them. The row with a null title ends
// the table.
const LVColDynamicGlobal kOrderColumns[] = {
    {"Date", 11, 0, false, true},        {"Order", 8, 0, false},   {"Quote", 8, 0, false}, {"Customer", 17, 0, true},
    {"Salesperson", 14, 0, true},  {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
// Without the Quote column everything after the number sits one place further left than in the
// order list: the customer is column 2 and the amount column 5.
const LVColDynamicGlobal kQuoteColumns[] = {
    {"Date", 11, 0, false, true},   {"Quote", 8, 0, false},   {"Customer", 17, 0, true}, {"Salesperson", 14, 0, true},
    {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {nullptr, 0, 0, false}};
// The two tracking columns stand at the end, so the indexes of the shared columns hold and the
// quote sorter, figure cells and column reads serve both quote tables.
const LVColDynamicGlobal kTrackedQuoteColumns[] = {
    {"Date", 11, 0, false, true},   {"Quote", 8, 0, false},    {"Customer", 17, 0, true}, {"Salesperson", 14, 0, true},
    {"Status", 14, 0, true},  {"Amount ", 12, 1, false}, {"Probability ", 12, 1, false}, {"Closed", 12, 0, false},
    {nullptr, 0, 0, false}};

// CreateTools builds the buttons from this table and UpdateCommandStates passes the same table to
// enable them. Both take its length with LCountOf, so a row can be added here alone.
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
// kCmdConvert is the Order button in this list, while the order list uses the same command for its
// Invoice button. Invoicing a quote therefore has a command of its own, kCmdQuoteInvoice.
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
// The one-button bars of a list opened to pick a document. Their length is written as 1 where they
// are created and enabled.
const LToolBarItemRow kOrderSelectTools[] = {{0, SalesListIds::kCmdSelect, 387, "Select", "Select", "Select this order"}};
const LToolBarItemRow kQuoteSelectTools[] = {{0, SalesListIds::kCmdSelect, 387, "Select", "Select", "Select this quote"}};

// Nine rows, and the 9 is written out in CreateTools and PopUpMenu; a row added here is left out
// until both counts follow. The quote table is used with the same count and must stay equally
// long.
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
// Three rows, matching the literal 3 used for both pick lists in CreateTools and PopUpMenu.
const LShortcutRow kOrderSelectKeys[] = {
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect}, {kLKeyCommand | 'F', 0, 0, 1007}, {kLKeyCommand | 'G', 0, 0, 1008}};
const LShortcutRow kQuoteSelectKeys[] = {
    {kLKeyReturn, 0, 0, SalesListIds::kCmdSelect}, {kLKeyCommand | 'F', 0, 0, 1008}, {kLKeyCommand | 'G', 0, 0, 1009}};


// Status 1 means invoiced for an order but ordered for a quote, whose invoiced state is 2. Any
// other value reads as Open, so an order with status 2 would show as Open.
const char* StatusText(bool orders, int status) {
  if (orders) return status == 1 ? "Invoiced" : "Open";
  return status == 1 ? "Ordered" : status == 2 ? "Invoiced" : "Open";
}

}  // namespace

namespace {
// Every kind other than kOrder gets the quote row.
const ListKind& KindOf(LDocumentKind kind) {
  return kind == LDocumentKind::kOrder ? kOrderList : kQuoteList;
}
}  // namespace

// The base is built before the members, so the row is looked up from the parameter kind;
// m_documentKind has no value yet at that point. A pick list passes type 0, marked as fixed,
// whatever mode.displayType says, and FillRows adds no drafts for type 0.
LSalesDocumentListWindow::LSalesDocumentListWindow(LProfile& profile, LDocumentKind kind, LSalesListMode mode)
    : LDocumentListWindow(profile, KindOf(kind).list, mode.select, mode.select ? 0 : mode.displayType,
                          mode.typeFixed || mode.select),
      m_documentKind(kind), m_mode(mode), m_sorter(&profile.m_regional, profile.m_dateOrder, 0) {
  if (IsOrders()) {
    // The order number, the quote number and the total compare as figures; compared as text, 10
    // would come before 9.
    for (int column : {1, 2, 6}) m_sorter.AddAmountColumn(column);
  } else {
    // The number and the total, at the same places with and without the tracking columns.
    for (int column : {1, 5}) m_sorter.AddAmountColumn(column);
    LDataRecord quote;
    // Read before the window opens because Columns chooses the table by it and RowTexts must then
    // deliver as many texts as that table has columns. When the record cannot be read, m_tracking
    // keeps its initial value.
    if (LReadMiscRecord(profile, "Quote", quote)) m_tracking = quote.GetBool("QuoteConversionTracking", false);
  }
}

LSalesDocumentListWindow::~LSalesDocumentListWindow() = default;

// The number depends on the list: 1008 is Find among the quotes but Find Next among the orders.
// Code that handles these commands has to ask here and not compare with a constant.
int LSalesDocumentListWindow::FindCommand() const { return KindOf(m_documentKind).list.commands.find; }
int LSalesDocumentListWindow::FindNextCommand() const { return KindOf(m_documentKind).list.commands.findNext; }

const LVColDynamicGlobal* LSalesDocumentListWindow::Columns() const {
  return IsOrders() ? kOrderColumns : m_tracking ? kTrackedQuoteColumns : kQuoteColumns;
}

void LSalesDocumentListWindow::CreateTools() {
  const bool orders = IsOrders();
  // Gives each of the four toolbars its own identifier, for example OrderListWithSelect for the
  // order list opened to pick from.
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
      CreateToolBar(kOrderTools, LCountOf(kOrderTools), keys, 9);
    else
      CreateToolBar(kQuoteTools, LCountOf(kQuoteTools), keys, 9);
  }
}

// Empties and rebuilds the pull-down, then selects the opening customer again. The rows are not
// read here; a caller that needs them under the new selection calls Refill afterwards.
void LSalesDocumentListWindow::FillCustomerFilter() {
  LPullDownDeleteAll(this, SalesListIds::kFilter);
  // Handed to the pull-down at once: one by one, each addition hands it every name again.
  LPullDownAddItems(this, SalesListIds::kFilter, "All", PartyNames());
  // Entry 0 is All. With no opening customer, or one that is not among the names, the index found
  // is not above 0 and All is selected, so the list is never left filtered by a name it does not
  // offer.
  const std::string customer = OpeningParty();
  const int found = customer.empty() ? -1 : LPullDownFindItem(this, SalesListIds::kFilter, customer.c_str());
  LPullDownSelect(this, SalesListIds::kFilter, found > 0 ? found : 0);
}

// The columns read alone: the date, number and amount (the amount's column follows the order
// list's Quote column).
const LFigureRows::Cell kSalesOrderListCells[] = {{0, "Date"}, {1, nullptr}, {6, "Total"}, {-1, nullptr}};
// Column 1 has no field name because the document number is the record's key, not one of its
// fields; -1 ends the cells.
const LFigureRows::Cell kQuoteListCells[] = {{0, "Date"}, {1, nullptr}, {5, "Total"}, {-1, nullptr}};

// The rows of the list as the look-up table gave them (or the records, without one): the texts of
// a row are made when the list first reads them, so a book of thousands of documents makes the
// texts of the rows on the screen.

class LSalesDocumentListRowTexts : public LFigureRows {
 public:
  // The time is taken once, so all rows of one filling measure their age from the same moment,
  // however late their texts are made.
  LSalesDocumentListRowTexts(LProfile& business, bool orders, bool tracking, int probability, int span)
      : LFigureRows(business, orders ? kSalesOrderListCells : kQuoteListCells), m_orders(orders), m_tracking(tracking),
        m_probability(probability), m_span(span), m_now(time(nullptr)) {}

  // Parses the stored record of one row and lays its texts out in the order of the column table in
  // use: seven for orders, eight for tracked quotes, six for plain quotes.
  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    LDataRecord record;
    // A row out of range or a record that does not parse leaves texts as the caller passed it.
    if (row >= m_rows.size() || !LParseRecordText(m_rows[row].Text(), &record)) return;
    LShortString date, quote, who, salesPerson, amount;
    // A record without a status counts as 0, which StatusText shows as Open.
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
      // Whole days since the document's date, at 86400 seconds a day with the fraction dropped. A
      // quote without a date counts as made today and keeps the full probability.
      const long long days = date.IsEmpty() ? 0 : static_cast<long long>((m_now - LListFilterDayOf(date.c_str())) / 86400);
      // The probability falls in a straight line with age. With 10 percent and a span of 80 days,
      // a quote 20 days old gives 10 - 20/80 * 10 = 7.5, and at 80 days it reaches 0. The cast
      // keeps 20/80 from becoming 0 in whole numbers, and a span of 0 skips the division and
      // leaves the probability unchanged.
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
  // The percentage a new quote starts with and the number of days in which it runs down to 0.
  int m_probability, m_span;
  LTime m_now;
};

// Collects the rows of the recorded documents and of the drafts in one source and gives that to
// the list. Type 0 shows the recorded documents only, type 1 the drafts only, any other type both.
void LSalesDocumentListWindow::FillRows() {
  const int type = TypeShown();
  // The two tables are reached through different members; the cast gives both branches one pointer
  // type. The pointer may be null, and the recorded documents are then left out.
  const LTableHandle* recorded = IsOrders() ? static_cast<const LTableHandle*>(m_business.m_orders.get())
                                            : m_business.m_quotes.get();
  // Receives the folder of the drafts table from OpenTable, and is read only when haveDrafts is
  // true.
  LShortString drafts;
  const bool haveDrafts =
      m_business.m_dataStore && m_business.m_dataStore->OpenTable(drafts, KindOf(m_documentKind).draftsTable);
  // The same values as the field defaults below, so an unreadable settings record and one without
  // these fields give the same result.
  int probability = 10, span = 80;
  if (m_tracking) {
    LDataRecord settings;
    if (LReadMiscRecord(m_business, "Quote", settings)) {
      probability = settings.GetInt("QuoteConversionProbability", 10);
      span = settings.GetInt("QuoteConversionTime", 80);
    }
  }
  // Shared ownership, because the texts are made when the list asks for them, which can be after
  // this method has returned.
  auto rows = std::make_shared<LSalesDocumentListRowTexts>(m_business, IsOrders(), m_tracking, probability, span);
  if (type != 1 && recorded) FillFromTable(recorded->Folder(), false, *rows);
  if (type != 0 && haveDrafts) FillFromTable(drafts.c_str(), true, *rows);
  // Comes after both fillings, since the number of rows is passed along with the source.
  LListViewAddSourceRows(this, SalesListIds::kList, rows, rows->Count());
}

// Runs each entry of one table through the tests, the cheap ones on the figures first and the
// keyword last, and adds those that pass to the rows, the total and the count.
void LSalesDocumentListWindow::FillFromTable(const char* folder, bool drafts, LSalesDocumentListRowTexts& rows) {
  const bool orders = IsOrders();
  const Filters filters = CurrentFilters();
  const std::string keyword = Keyword();
  const auto figures = ReadFigures(folder);
  // The entries live in the figures, and this method's own pointer to them ends with it, while
  // RowTexts reads the rows later. The rows therefore take hold of the figures before an entry is
  // added.
  rows.Hold(figures);
  LLongString value;
  LQuoteRecord stored;
  static const char* const kNoMoreFields[] = {nullptr};
  for (const LDocumentFigures& entry : *figures) {
    if (!TakesFigures(filters, entry, drafts, value)) continue;
    // Picks the one field out of the stored text without parsing the whole record; a missing
    // status counts as 0, still open. The buffer is shared with the test above, so its content
    // does not last from one step to the next.
    const int status = LRecordTextField(entry.text, "Status", value) ? static_cast<int>(LParseInt64(value.c_str())) : 0;
    // hideInvoiced has to test a different number in each list: 1 for orders, 2 for quotes, where
    // 1 means ordered and belongs to hideOrdered. An order list takes no notice of hideOrdered.
    if (orders && m_mode.hideInvoiced && status == 1) continue;
    if (!orders && ((m_mode.hideOrdered && status == 1) || (m_mode.hideInvoiced && status == 2))) continue;
    // The quotes' keyword: the customer, the number and the lines.
    if (!keyword.empty()) {
      // One record object serves the whole loop; it is emptied so that nothing of the previous
      // quote can take part in the match.
      stored.Reset();
      if (!TakesKeyword(keyword, folder, entry, kNoMoreFields, stored)) continue;
    }
    // Added to, not set: with both tables shown, the total and the count run on from the recorded
    // documents into the drafts. Neither this method nor FillRows sets them back to zero.
    m_total += rows.Add(entry);
    ++m_rows;
  }
}

// Answers from the mode and the number of selected rows, and for the conversions also from the
// stored documents. In a pick list, of the commands named in the switch, only Select can be
// enabled.
bool LSalesDocumentListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, SalesListIds::kList);
  // Handled ahead of the switch because their numbers come from the list's row and differ between
  // the two lists.
  if (command == FindCommand() || command == FindNextCommand()) return LDocumentListWindow::IsCommandEnabled(command);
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
      // Without this check an empty selection would pass the loop below untested and enable the
      // conversion.
      if (m_mode.select || selected == 0) return false;
      if (command == SalesListIds::kCmdQuoteInvoice && IsOrders()) return false;
      // Every selected document recorded and still open for the conversion.
      const LTableHandle* table = IsOrders() ? static_cast<const LTableHandle*>(m_business.m_orders.get())
                                             : m_business.m_quotes.get();
      if (!table) return false;
      for (const std::string& number : SelectedNumbers()) {
        LDataRecord document;
        // The recorded table is the only one searched, so a selected number that has no recorded
        // document there disables the conversion for the whole selection.
        if (!document.Load(table->Folder(), number.c_str())) return false;
        const int status = document.GetInt("Status", 0);
        // An order can be invoiced until its status is 1. A quote becomes an order only from
        // status 0, but an invoice from anything except 2: a quote with status 1 refuses Create
        // Order and still allows Create Invoice.
        if (IsOrders() ? status == 1 : command == SalesListIds::kCmdConvert ? status != 0 : status == 2) return false;
      }
      return true;
    }
    default: return true;
  }
}

void LSalesDocumentListWindow::UpdateCommandStates() {
  // The states can be asked for before the view or the list control exists; there is nothing to
  // enable then.
  if (!m_view || !LFindListView(this, SalesListIds::kList)) return;
  // The same choice of table as in CreateTools; the two must agree, or states are set for buttons
  // the bar does not have.
  if (m_mode.select)
    EnableTools(IsOrders() ? kOrderSelectTools : kQuoteSelectTools, 1);
  else if (IsOrders())
    EnableTools(kOrderTools, LCountOf(kOrderTools));
  else
    EnableTools(kQuoteTools, LCountOf(kQuoteTools));
  LDocumentListWindow::UpdateCommandStates();
}

void LSalesDocumentListWindow::PopUpMenu() {
  const bool orders = IsOrders();
  // The key table goes along with each item, so the menu works from the same shortcuts as the
  // window.
  const LShortcutRow* keys = m_mode.select ? (orders ? kOrderSelectKeys : kQuoteSelectKeys)
                                           : (orders ? kOrderKeys : kQuoteKeys);
  const int keyCount = m_mode.select ? 3 : 9;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) { AddMenuItem(menu, command, title, keys, keyCount); };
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
    // Import is offered only with nothing selected; it is on neither toolbar, and the menu for
    // selected rows gives its place to the document commands.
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

void LSalesDocumentListWindow::NewDocument() {
  if (IsOrders())
    (void)OpenSalesOrderWindow(this, m_business, "", "", false, false);
  else
    (void)OpenQuoteWindow(this, m_business, "", "", false, false);
  // Done whatever the window returned, so the list also shows a document whose window reported
  // nothing useful.
  Refill();
}

void LSalesDocumentListWindow::EditDocument() {
  // Checks for itself because a double-click arrives here without passing RunCommand. It also
  // makes a double-click in a pick list, or with several rows selected, do nothing.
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
    // Rebuilding the pull-down sets its selection anew from the opening customer, so the rows are
    // read a second time under the filter that then applies.
    FillCustomerFilter();
    Refill();
  }
}

void LSalesDocumentListWindow::CopyQuote() {
  // Refuses orders and any selection but a single row, which makes the fixed quote columns below
  // valid: 1 for the number, 2 for the customer.
  if (!IsCommandEnabled(SalesListIds::kCmdCopy)) return;
  const int row = LListViewGetSelectedRow(this, SalesListIds::kList);
  std::string number;
  std::string customer;
  number = LListViewItemText(this, SalesListIds::kList, row, 1);
  customer = LListViewItemText(this, SalesListIds::kList, row, 2);
  (void)OpenQuoteWindow(this, m_business, number.c_str(), customer.c_str(), true, false);
  Refill();
}

// Asks once for the whole selection and then deletes one document after the other. There is no way
// back over the group: when one fails, those before it stay deleted.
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
  // Taken before the first deletion; a different count afterwards shows that stock was queued
  // meanwhile.
  const uint64_t queuedBefore = LClientStockRecordsWritten();
  for (const std::string& number : numbers) {
    // The deletion gives an open order's stock back and queues it for the stock server itself.
    const LOperationOutcome outcome =
        orders ? DeleteSalesOrder(m_business, number.c_str()) : DeleteQuote(m_business, number.c_str());
    // Leaves the loop, not the method: the stock queued by the earlier deletions still has to be
    // announced and the list read again.
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  // Stock queued for the stock server wakes the item synchronisation.
  if (orders && LClientStockRecordsWritten() != queuedBefore) PostCommand(5555);
  Refill();
}

// Turns the selected documents into one new document. For orders the result is an invoice whatever
// toInvoice says, since their command calls this with false; toInvoice decides only between
// invoice and order for quotes.
void LSalesDocumentListWindow::Convert(bool toInvoice) {
  const int command = toInvoice && !IsOrders() ? SalesListIds::kCmdQuoteInvoice : SalesListIds::kCmdConvert;
  if (!IsCommandEnabled(command)) return;
  const bool orders = IsOrders();
  const std::vector<std::string> numbers = SelectedNumbers();
  std::string list, customers, proposed;
  bool different = false;
  // The order list has the Quote column before the customer, the quote list does not.
  const int customerColumn = orders ? 3 : 2;
  // Goes through the rows, not the numbers, because each row gives both the customer and the
  // number.
  for (int row = 0; row < LListViewGetRowCount(this, SalesListIds::kList); ++row) {
    if (!LListViewIsRowSelected(this, SalesListIds::kList, row)) continue;
    const std::string who = LListViewItemText(this, SalesListIds::kList, row, customerColumn);
    if (!who.empty()) {
      // The first customer found is the one the dialog proposes.
      if (proposed.empty()) proposed = who;
      bool known = false;
      // Looks the name up in the comma-separated list built so far, so each customer is listed
      // once. For rows of A, B and A the list becomes A,B, and different turns true at B.
      for (LCsvFieldTokenizer t(customers.c_str()); !t.AtEnd(); t.Next()) known = known || who == t.Field();
      if (!known) {
        if (!customers.empty()) different = true;
        customers += customers.empty() ? who : "," + who;
      }
    }
    const std::string number = LListViewItemText(this, SalesListIds::kList, row, 1);
    if (!number.empty()) list += list.empty() ? number : "," + number;
  }
  if (list.empty()) return;
  LShortString customer;
  // A single document needs no question, and customer stays empty when the receiving window opens.
  if (numbers.size() > 1) {
    const char* question = orders ? "Do you want to create an invoice from the  selected orders?"
                           : toInvoice ? "Do you want to create an invoice from the  selected quotes?"
                                       : "Do you want to create an order from the  selected quotes?";
    const char* caption = orders ? "Convert this order to an invoice" : toInvoice ? "Create Invoice" : "Create Order";
    if (!ConfirmWithTwoButtons(m_view, question, caption, "Yes", "Cancel")) return;
    // A notice with no choice in it; the work goes on to the customer dialog. It is shown for
    // invoices only, not when quotes become an order.
    if (different && (orders || toInvoice)) {
      LMessageBox box(m_view,
                      orders ? "Orders from different customers have been chosen for invoice creation."
                             : "Quotes from different customers have been chosen for invoice creation.",
                      "Invoice");
      box.Show();
    }
    // Goes into the dialog as the proposal and comes back as the choice. A refusal ends the
    // conversion before any window has opened.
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
  // Checks the selection again by the numbers, since a row can be selected without yielding one.
  if (numbers.size() != 1 || numbers.front().empty()) return;
  const ListKind& k = KindOf(m_documentKind);
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers.front().c_str();
  (void)ShowDocumentPrintPreview(k.pdf.output, this, job, false, k.previewKind, false, false);
  Refill();
}

void LSalesDocumentListWindow::Print() {
  // Takes the whole selection; the output kind from the list's row decides between orders and
  // quotes.
  LPrintListed(KindOf(m_documentKind).pdf.output, m_business, this, SelectedNumbers());
}

void LSalesDocumentListWindow::Email() {
  const bool orders = IsOrders();
  LListEmail email;
  // Sends one document and is called for each number. It refers to this method's locals, so it
  // must not be kept after the method returns.
  email.send = [&](const char* number, const LEmailRecipient& to, LShortString& error) {
    return orders ? EmailSalesOrderToCustomer(m_business, number, to, this, error)
                  : EmailQuote(m_business, number, to, this, error);
  };
  // Quotes to one address for all stop at the first failure; every order is tried.
  email.showsSingleFailure = !orders;
  email.stopsAtFailure = !orders;
  LEmailListed(this, SelectedNumbers(), email);
}

// Sends one document, the first of the selected numbers.
void LSalesDocumentListWindow::Fax() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty() || numbers.front().empty()) return;
  LShortString error;
  if (IsOrders())
    (void)FaxSalesOrderToCustomer(m_business, numbers.front().c_str(), this, error);
  else
    (void)FaxQuoteToCustomer(m_business, numbers.front().c_str(), this, error);
}

// The list's row supplies the file name pattern and the overwrite question along with the output
// kind.
void LSalesDocumentListWindow::SavePdfs() { LSaveListedPdfs(this, m_business, KindOf(m_documentKind).pdf, SelectedNumbers()); }

void LSalesDocumentListWindow::Import() {
  ImportSalesDocumentsFromCsv(this, m_business, m_documentKind);
  Refill();
}

void LSalesDocumentListWindow::OnDoubleClick(bool returnKey) {
  // The Return key is left to the shortcut tables, which map it to kCmdSelect; only the mouse
  // opens the document.
  if (!returnKey) EditDocument();
}

// Returns true for each command named here even when it is disabled and nothing was done, and
// false for the rest, among them Select and the two find commands.
bool LSalesDocumentListWindow::RunCommand(int command) {
  const bool enabled = IsCommandEnabled(command);
  switch (command) {
    case SalesListIds::kCmdNew:
      if (enabled) NewDocument();
      return true;
    // Edit, Copy and the conversions test whether they are enabled themselves; the other methods
    // rely on the test made here.
    case SalesListIds::kCmdEdit: EditDocument(); return true;
    case SalesListIds::kCmdCopy: CopyQuote(); return true;
    case SalesListIds::kCmdDelete:
      if (enabled) DeleteDocuments();
      return true;
    case SalesListIds::kCmdConvert: Convert(false); return true;
    case SalesListIds::kCmdQuoteInvoice: Convert(true); return true;
    case SalesListIds::kCmdPreview:
      if (enabled) Preview();
      return true;
    case SalesListIds::kCmdPrint:
      if (enabled) Print();
      return true;
    case SalesListIds::kCmdEmail:
      if (enabled) Email();
      return true;
    case SalesListIds::kCmdFax:
      if (enabled) Fax();
      return true;
    case SalesListIds::kCmdSavePdf:
      if (enabled) SavePdfs();
      return true;
    case SalesListIds::kCmdImport:
      if (enabled) Import();
      return true;
    default: return false;
  }
}

void ShowSalesOrderList(LWindow* owner, LProfile& profile) {
  LSalesDocumentListWindow window(profile, LDocumentKind::kOrder, LSalesListMode{});
  window.Run(owner);
}

void ShowQuoteList(LWindow* owner, LProfile& profile) {
  LSalesDocumentListWindow window(profile, LDocumentKind::kQuote, LSalesListMode{});
  window.Run(owner);
}

std::string SelectSalesDocumentFromList(LWindow* owner, LProfile& profile, LDocumentKind kind,
                                        const LSalesListMode& mode) {
  // The caller's mode is constant, so a copy is changed. Its hide settings still apply, which lets
  // a caller leave out documents already ordered or invoiced.
  LSalesListMode picking = mode;
  picking.select = true;
  LSalesDocumentListWindow window(profile, kind, picking);
  window.Run(owner);
  // Read after Run has returned, while the window object still exists.
  return window.SelectedNumber();
}

// Needs no list window, so it can be called from elsewhere; a caller with a list open reads it
// again itself, as Import does.
void ImportSalesDocumentsFromCsv(LWindow* owner, LProfile& profile, LDocumentKind kind) {
  const bool orders = kind == LDocumentKind::kOrder;
  LShortString today;
  // Today's date as text, handed to the import target together with the login name.
  LFormatDate(time(nullptr), today);
  LDocumentCsvImportTarget target(profile, orders ? LDocumentKind::kOrder : LDocumentKind::kQuote, today.c_str(),
                                  LOsAccountLoginName());
  (void)RunCsvImportWizard(owner, target, orders ? kOrderCsvRequired : kQuoteCsvRequired);
  // Asked for only after the wizard has run, as it concerns what the import did. An empty text
  // means there is nothing to ask.
  const std::string warning = target.StockWarningText();
  if (warning.empty()) return;
  // The answer goes back to the target, which acts on it. The owner may be null, and the question
  // is then shown without a parent view.
  target.AnswerStockWarning(
      QueryWithTwoButtons(owner ? owner->m_view : nullptr, warning.c_str(), "CSV Import Warning", "Delete", "No"));
}
