// The invoice, sales order and quote lists: one page told apart by its kind, with its filter (request,
// else the remembered one), the rows of recorded and draft documents and of recurring schedules, and
// its scripts; then the period forms and their date request.
#include "web/pages/sales_invoice_list.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/ledger/period_bounds.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string_map.h"
#include "web/pages/form_page.h"
#include "web/pages/list_filters.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/web_server.h"
#include "business/documents/working_drafts.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

const char* const kRecurIntervals[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                       "Quarterly", "6 Monthly",   "Annually", "2 Years"};
const char* const kPaymentStatus[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};

const LWebColumnSpec kSalesInvoiceListDesktopColumns[] = {
    {"Date", 12, 0, true, nullptr},          {"Invoice", 8, 0, true, nullptr},
    {"Order", 8, 0, true, nullptr},          {"Customer's PO", 8, 0, true, nullptr},
    {"Customer", 14, 0, true, nullptr},      {"Salesperson", 12, 0, true, nullptr},
    {"Amount", 12, 2, true, nullptr},        {"Due", 12, 2, true, nullptr},
    {"Status", 12, 2, true, nullptr},        {"Actions", 4, 1, false, nullptr},
    {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kDesktopRecurringColumns[] = {
    {"Select", 2, 3, false, nullptr},        {"Ref", 8, 0, true, nullptr},
    {"Customer", 20, 0, true, nullptr},      {"Amount", 12, 0, true, nullptr},
    {"Interval", 8, 0, true, nullptr},       {"First", 8, 0, true, nullptr},
    {"Last Recorded", 8, 2, true, nullptr},  {"Next Scheduled Date", 8, 2, true, nullptr},
    {"Packing Slip", 2, 1, false, nullptr},  {"Ship Label", 2, 1, false, nullptr},
    {"Log", 2, 1, false, nullptr},           {nullptr, 0, 0, false, nullptr}};
// On a phone an invoice shows what it is about: who owes, how much, whether it is paid and by when.
const LWebColumnSpec kMobileColumns[] = {{"Customer", 36, 0, true, nullptr},
                                         {"Amount", 18, 2, true, nullptr},
                                         {"Status", 18, 2, true, nullptr},
                                         {"Due Date", 18, 2, true, nullptr},
                                         {nullptr, 0, 0, false, nullptr}};

// What tells the invoice, sales order and quote lists apart; everything else they share.
struct SalesListKind {
  LDocumentKind kind;
  const char* page;          // "invoicelist"; its filter requests are page + "periodchange" ...
  const char* title;
  const char* help;
  const char* filterPrefix;  // the Misc Options fields: prefix + "FilterPeriod" ...
  const char* editPage;      // "invoiceprop"
  const char* noun;          // "Invoice": the number column, the PDF name and the tool tips
  const char* allCaption;    // the desktop caption of type "all"
  const char* addCaption;
  const char* runPage;       // the recurring run request; null without a recurring view
  const char* runCaption;
  int documentType;          // 1 invoice, 2 order, 3 quote: the PDF and e-mail links
};

const SalesListKind kInvoiceList = {LDocumentKind::kInvoice,      "invoicelist",      "Invoices List",
                                    "help/invoiceslistweb.html", "InvoiceList", "invoiceprop",
                                    "Invoice",           "Display Recorded and Draft", "Add New Invoice",
                                    "runrecurringinvoice", "Run Selected Invoice", 1};
const SalesListKind kSalesInvoiceListOrderList = {LDocumentKind::kOrder,       "orderlist",         "Sales Orders List",
                                  "help/orderslistweb.html", "OrderList", "orderprop",
                                  "Order",            "Display Draft & Recorded", "Add New Order",
                                  "runrecurringorder", "Run Selected Order", 2};
const SalesListKind kQuoteList = {LDocumentKind::kQuote, "quotelist", "Quotes List", "help/quoteslistweb.html", "QuoteList",
                                  "quoteprop",  "Quote",     "Display All", "Add New Quote",
                                  nullptr,      nullptr,     3};

const LWebColumnSpec kSalesInvoiceListOrderColumns[] = {{"Date", 12, 0, true, nullptr},       {"Order", 8, 0, true, nullptr},
                                        {"Quote", 8, 0, true, nullptr},       {"Customer", 20, 0, true, nullptr},
                                        {"Salesperson", 8, 0, true, nullptr}, {"Amount", 14, 2, true, nullptr},
                                        {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kOrderRecurringColumns[] = {
    {"Select", 2, 3, false, nullptr},       {"Ref", 8, 0, true, nullptr},
    {"Customer", 20, 0, true, nullptr},     {"Amount", 12, 0, true, nullptr},
    {"Interval", 8, 0, true, nullptr},      {"First", 8, 0, true, nullptr},
    {"Last Recorded", 8, 2, true, nullptr}, {"Next Scheduled Date", 8, 2, true, nullptr},
    {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kQuoteColumns[] = {{"Date", 12, 0, true, nullptr},        {"Quote", 8, 0, true, nullptr},
                                        {"Customer", 20, 0, true, nullptr},    {"Salesperson", 12, 0, true, nullptr},
                                        {"Amount", 14, 2, true, nullptr},      {nullptr, 0, 0, false, nullptr}};

// A conversion of a list row: a small POST form with the session's form token, so that following
// a link or reloading a page never converts anything.
void AddConversionCell(LWebRequest& request, LWebTableRowBase& row, const char* address, const char* image,
                       const char* toolTip) {
  LLongString text;
  text.AppendFormat(
      "<form method=post action=\"%A\" class=inlineform><input type=hidden name=csrftoken value=\"%A\">"
      "<input type=image src=\"%A\" height=16 width=16 title=\"%A\" alt=\"%A\"></form>",
      address, request.Session().CsrfToken(), image, toolTip, toolTip);
  row.AddCell(text.c_str());
}

// A document of a list ordered by a column of figures, as SalesListPage::SortedRows keeps it: its
// key, its date at 00:00:00 and customer (what the filter compares), and its row's sort key.
struct SalesSortedEntry {
  std::string key, customer, sortKey;
  std::string_view text;  // the figures it was made from, kept by its rows' figure list
  LTime day = 0;
  int64_t number = 0;  // the digits of the sort key, for a column ordered as numbers
};

// One table's documents in key order, and their order by one column ascending and descending, with
// the figures, the table's change stamp and the day they were made at.
struct SalesSortedRows {
  std::shared_ptr<const LFigureList> figures;
  std::vector<SalesSortedEntry> entries;
  std::vector<uint32_t> up, down;
  std::string epoch, today;
  unsigned long long count = 0;
};

// How two rows of one column compare: by their sort keys' digits, or their text ignoring case.
int SalesSortedOrder(const SalesSortedEntry& a, const SalesSortedEntry& b, bool numeric) {
  if (numeric) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  return strcasecmp(a.sortKey.c_str(), b.sortKey.c_str());
}

class SalesListPage : public LWebListPage {
 public:
  SalesListPage(LWebRequest& request, const SalesListKind& kind) : LWebListPage(request, ""), m_kind(kind) {
    SetTitle(kind.title);
    AddTopLinks(LStandardTopLinks(kind.help));
    m_type = LDocumentListType(m_request);
    const bool mobile = LIsMobileBrowser(m_request);
    const char* const desktopCaptions[] = {"Display Recorded", "Display Draft", kind.allCaption, "Display Recurring"};
    static const char* const kMobileCaptions[] = {"Recorded", "Draft", "All", "Recur"};
    // Only the lists with a recurring run have the recurring view.
    m_views.Set(kind.page, m_type, std::span(mobile ? kMobileCaptions : desktopCaptions, kind.runPage ? 4 : 3));
    SetTabs(m_views.Entries());
  }


  void WriteBody() override {
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    // Only the invoice list falls back to today for a custom period without remembered dates.
    LListFilter filter = LReadListFilter(m_request, profile, m_kind.filterPrefix, m_kind.kind == LDocumentKind::kInvoice);
    LTakeSavedDocument(m_request, m_kind.page, filter);
    const bool viewer = LIsWebViewer(m_request);
    const bool mobile = LIsMobileBrowser(m_request);
    // Only the invoice and order lists have a recurring view; a quote list asked for one lists nothing.
    const bool recurring = m_type == "recurring";

    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    SetColumns(table, viewer, mobile, recurring);
    if (m_kind.kind == LDocumentKind::kInvoice && !recurring) AddInvoiceRowLinks(table, viewer, mobile);

    WriteScripts();
    m_request.Printf("<input name=%s type=hidden value=\"%A\">", "type", m_type.c_str());
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>");
    const bool datesOff = recurring && m_kind.runPage;
    LWriteListFilterBar(*this, profile, filter, !datesOff, m_kind.page, true);
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    if (m_kind.kind == LDocumentKind::kQuote) WriteFilterButton(kLListUpdateControl, "Update", "data-onclick=\"doUpdate(true);\"");
    if (!viewer && !recurring) {
      LLongString address;
      address.AppendFormat("%s?onok=%s&oncancel=%s&type=%U&dialogtype=%s", m_kind.editPage, m_kind.page, m_kind.page,
                           m_type.c_str(), m_kind.kind == LDocumentKind::kInvoice ? "invoice"
                                           : m_kind.kind == LDocumentKind::kOrder ? "order"
                                                                         : "quote");
      m_request.Printf("&nbsp;&nbsp;&nbsp;");
      LWriteAddButtonForm(m_request, address.c_str(), m_kind.addCaption);
    } else if (!viewer && recurring && !mobile && m_kind.runPage) {
      // listfilter.js posts the ticked schedules to the run page.
      m_request.Printf("&nbsp;&nbsp;&nbsp;<button type=button data-onclick=\"runRecurring('%A')\">%H</button>",
                       m_kind.runPage, m_kind.runCaption);
    }
    m_request.Printf("</td></tr></table>");

    RowContext context{profile, table, filter, viewer, mobile, {}, {}, {}, false};
    LoadCompany(context);
    const LTableHandle* recorded = m_kind.kind == LDocumentKind::kInvoice ? static_cast<const LTableHandle*>(profile.m_invoices.get())
                                   : m_kind.kind == LDocumentKind::kOrder ? static_cast<const LTableHandle*>(profile.m_orders.get())
                                                                 : profile.m_quotes.get();
    const LTableHandle* drafts = m_kind.kind == LDocumentKind::kInvoice ? static_cast<const LTableHandle*>(profile.m_draftInvoices.get())
                                 : m_kind.kind == LDocumentKind::kOrder ? static_cast<const LTableHandle*>(profile.m_draftOrders.get())
                                                               : profile.m_draftQuotes.get();
    if (m_type == "recorded" && recorded) {
      if (!AddShownPageRows(context, recorded->Folder()) && !AddFigurePageRows(context, recorded->Folder(), nullptr))
        AddRows(context, recorded->Folder(), false);
    } else if ((m_type == "all" || m_type == "draft") && drafts) {
      // Working drafts whose session is gone (expired, or lost with a crash) go first.
      if (m_request.Server() && m_request.Server()->Sessions())
        (void)LSweepAbandonedWorkingDrafts(profile, m_request.Server()->Sessions()->Folder());
      const char* recordedFolder = m_type == "all" && recorded ? recorded->Folder() : nullptr;
      if (!AddFigurePageRows(context, recordedFolder, drafts->Folder())) {
        if (recordedFolder) AddRows(context, recordedFolder, false);
        AddRows(context, drafts->Folder(), true);
      }
    } else if (m_type == "all" && recorded) {
      AddRows(context, recorded->Folder(), false);
    }
    if (recurring && m_kind.kind == LDocumentKind::kInvoice) AddRecurringRows(context, profile.m_recurringInvoices->Folder());
    if (recurring && m_kind.kind == LDocumentKind::kOrder) AddRecurringRows(context, profile.m_recurringOrders->Folder());
    LWriteListTable(*this, table);
  }

 private:
  struct RowContext {
    LProfile& profile;
    LWebTable& table;
    const LListFilter& filter;
    bool viewer;
    bool mobile;
    LShortString company;
    LTaxSettings taxes;                                   // for the edit links
    std::unordered_map<std::string, std::string> emails;  // customer -> e-mail, read once each
    bool listed = false;  // the documents given to the row builders passed the filter already
  };

  // A phone shows a recurring template's customer, amount and schedule, and a document's date,
  // number, customer and amount (its number opens it there, and the wide screen has its other
  // links), as the invoice list shows an invoice's customer, amount, status and due date.
  void SetColumns(LWebTable& table, bool viewer, bool mobile, bool recurring) {
    if (recurring) {
      table.SetColumns(m_kind.kind == LDocumentKind::kInvoice ? kDesktopRecurringColumns : kOrderRecurringColumns);
      table.SetSortColumn(1, table.Ascending());
      table.SetPhoneColumns({"Customer", "Amount", "Interval", "Last Recorded", "Delete"});
    }
    if (m_kind.kind == LDocumentKind::kInvoice) {
      if (!recurring) table.SetColumns(mobile ? kMobileColumns : kSalesInvoiceListDesktopColumns);
      if (viewer) return;
      if (mobile && !recurring) {
        table.AddColumn("", 2, 1, false);
      } else if (recurring) {
        table.AddColumn("Schedule", 6, 1, false);
        table.AddColumn("Edit", 2, 1, false);
        table.AddColumn("Delete", 2, 1, false);
      }
      return;
    }
    if (m_kind.kind == LDocumentKind::kOrder) {
      if (!recurring) {
        table.SetColumns(kSalesInvoiceListOrderColumns);
        table.SetPhoneColumns({"Date", "Order", "Customer", "Amount"});
      }
      if (!viewer) {
        table.AddColumn(recurring ? "Schedule" : "Create Invoice", recurring ? 6 : 8, 1, false);
        table.AddColumn("Edit", 2, 1, false);
      }
      table.AddColumn("PDF", 2, 1, false);
      if (!viewer) table.AddColumn("Delete", 2, 1, false);
      return;
    }
    table.SetColumns(kQuoteColumns);
    table.SetPhoneColumns({"Date", "Quote", "Customer", "Amount"});
    if (!viewer) {
      table.AddColumn("Create Order", 8, 1, false);
      table.AddColumn("Create Invoice", 8, 1, false);
    }
    table.AddColumn("Edit", 2, 1, false);
    table.AddColumn("Email", 2, 1, false);
    table.AddColumn("PDF", 2, 1, false);
    if (!viewer) table.AddColumn("Delete", 2, 1, false);
  }

  static void LoadCompany(RowContext& context) {
    LShortString misc;
    if (!LOpenMiscTable(context.profile, misc)) return;
    LReadCompanyName(context.profile, context.company);
    LReadTaxSettings(context.profile, context.taxes);
  }

  static const std::string& CustomerEmail(RowContext& context, const char* customer) {
    auto found = context.emails.find(customer);
    if (found != context.emails.end()) return found->second;
    LShortString email;
    LReadCustomerEmail(context.profile, customer, email);
    return context.emails.emplace(customer, email.c_str()).first->second;
  }

  // The keys to look at: one period's months, or one customer's documents, else the whole table.
  static bool CandidateKeys(const RowContext& context, const char* folder, std::vector<std::string>& keys) {
    if (context.filter.period != 0)
      return ListInvoiceKeysInMonths(folder, context.filter.start.c_str(), context.filter.end.c_str(), keys);
    if (!context.filter.customer.empty()) {
      ListCustomerDocumentKeys(folder, context.filter.customer.c_str(), keys);
      return true;
    }
    return false;
  }

  void AddRows(RowContext& context, const char* folder, bool drafts) {
    std::vector<std::string> keys;
    if (!CandidateKeys(context, folder, keys)) {
      LDataTableScan scan(folder);
      LDocumentListRow row;
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        LReadDocumentListFilterFields(scan.Record(), row);
        if (!LListFilterTakes(context.filter, scan.Record().Key(), row.date.c_str(), row.customer.c_str())) continue;
        keys.emplace_back(scan.Record().Key());
      }
    }
    // The document a form just saved is listed whatever the filter.
    LAddShownDocumentKey(context.filter, folder, keys);
    // Documents of one date, number or text come in key order, as the date order of the table
    // gives them (AddShownPageRows).
    std::sort(keys.begin(), keys.end(), LRecordKeyBefore);
    for (const std::string& key : keys) {
      // A form's working draft is no draft a user sees.
      if (m_kind.kind == LDocumentKind::kInvoice) {
        LInvoiceRecord invoice;
        if (invoice.ReadForLookup(folder, key.c_str()) && !(drafts && LIsWorkingDraft(invoice)))
          AddInvoiceRow(context, invoice);
        continue;
      }
      LDataRecord record;
      if (!record.Load(folder, key.c_str()) || (drafts && LIsWorkingDraft(record))) continue;
      AddOrderOrQuoteRow(context, record, drafts);
    }
  }

  // The recorded documents that the filter lists, in the order of the date or number column, from
  // the table's date order: only the records of the page shown are read. False, nothing added,
  // when the list is ordered by another column or the date order cannot be had: the caller then
  // reads every candidate.
  bool AddShownPageRows(RowContext& context, const char* folder) {
    const int64_t column = context.table.SortColumn();
    if (column != 0 && column != 1) return false;
    const LListFilter& filter = context.filter;
    LTime start = 0, end = 0;
    const bool period = LListFilterDays(filter, &start, &end);
    // A period's months are read alone, unless a document outside them is to be shown.
    std::shared_ptr<const std::vector<LDatedDocument>> documents;
    if (period && filter.shown.empty())
      documents = LDocumentsOfMonthsInDateOrder(folder, filter.start.c_str(), filter.end.c_str());
    if (!documents) documents = LDocumentsInDateOrder(folder);
    if (!documents) return false;
    std::vector<const LDatedDocument*> listed;
    listed.reserve(filter.customer.empty() && !period ? documents->size() : 1024);
    for (const LDatedDocument& document : *documents) {
      const bool taken = (!period || (document.day >= start && document.day <= end)) &&
                         (filter.customer.empty() || filter.customer == document.customer);
      if (taken || (!filter.shown.empty() && filter.shown == document.key)) listed.push_back(&document);
    }
    // As the table orders rows: by the digits of the date or of the number, equal ones in the
    // order they came (the date order's: date, then key).
    const bool ascending = context.table.Ascending();
    if (column == 1) {
      std::vector<std::pair<int64_t, const LDatedDocument*>> numbered;
      numbered.reserve(listed.size());
      for (const LDatedDocument* document : listed) numbered.emplace_back(LParseDigitsInText(document->key.c_str()), document);
      std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : LRecordKeyBefore(a.second->key, b.second->key);
      });
      if (!ascending)
        std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (size_t i = 0; i < numbered.size(); ++i) listed[i] = numbered[i].second;
    } else if (!ascending) {
      std::stable_sort(listed.begin(), listed.end(),
                       [](const LDatedDocument* a, const LDatedDocument* b) { return a->dateOrder > b->dateOrder; });
    }
    const auto [first, last] = context.table.ShownPageRows(listed.size());
    context.listed = true;
    for (size_t i = first; i < last; ++i) AddStoredRow(context, folder, listed[i]->key.c_str(), false);
    context.listed = false;
    return true;
  }

  // The documents that the filter lists, of the recorded table, the drafts table or both (a null
  // folder is left out), ordered by any column of the documents' own figures, from the figures
  // their look-up tables keep: only the records of the page shown are read. Each row's sort key is
  // the one its row would have (RowSortCell), and the order the one the table gives rows added as
  // AddRows adds them (the recorded in key order, then the drafts). Each table's rows in the
  // column's order are kept while the table is unchanged (SortedRows), so a list asked for again
  // only filters them. False, nothing added, for a column of links, or when the figures cannot be
  // had: the caller then reads every candidate.
  bool AddFigurePageRows(RowContext& context, const char* recordedFolder, const char* draftsFolder) {
    const int64_t column = context.table.SortColumn();
    bool numeric = false;
    if (!SortableColumn(context, column, &numeric)) return false;
    const bool ascending = context.table.Ascending();
    const LListFilter& filter = context.filter;
    LTime start = 0, end = 0;
    const bool period = LListFilterDays(filter, &start, &end);
    // As LListFilterTakes decides, on the day and customer the rows keep.
    const auto takes = [&](const SalesSortedEntry& entry) {
      if (!filter.shown.empty() && filter.shown == entry.key) return true;
      return (!period || (entry.day >= start && entry.day <= end)) &&
             (filter.customer.empty() || filter.customer == entry.customer);
    };
    struct Listed {
      const char* folder;
      bool drafts;
      const SalesSortedEntry* entry;
    };
    std::vector<std::shared_ptr<const SalesSortedRows>> kept;  // holds what listed points into
    std::vector<std::vector<Listed>> parts;
    for (const char* folder : {recordedFolder, draftsFolder}) {
      if (!folder) continue;
      const bool drafts = folder == draftsFolder;
      std::shared_ptr<const SalesSortedRows> rows = SortedRows(context, folder, drafts, column, numeric);
      if (!rows) return false;
      std::vector<Listed>& part = parts.emplace_back();
      for (uint32_t at : ascending ? rows->up : rows->down)
        if (takes(rows->entries[at])) part.push_back({folder, drafts, &rows->entries[at]});
      kept.push_back(std::move(rows));
    }
    // Both tables' rows merged in the column's order, the recorded first among equal ones, as
    // LWebTable orders rows added in that order.
    std::vector<Listed> listed;
    if (parts.size() == 1) {
      listed = std::move(parts.front());
    } else if (parts.size() == 2) {
      listed.reserve(parts[0].size() + parts[1].size());
      std::merge(parts[0].begin(), parts[0].end(), parts[1].begin(), parts[1].end(), std::back_inserter(listed),
                 [&](const Listed& a, const Listed& b) {
                   const int order = SalesSortedOrder(*a.entry, *b.entry, numeric);
                   return ascending ? order < 0 : order > 0;
                 });
    }
    const auto [first, last] = context.table.ShownPageRows(listed.size());
    context.listed = true;
    for (size_t i = first; i < last; ++i) AddStoredRow(context, listed[i].folder, listed[i].entry->key.c_str(), listed[i].drafts);
    context.listed = false;
    return true;
  }

  // The rows of the table folder (the drafts table when drafts) in the order of column both ways,
  // kept for the process while the table's change stamp and the day stand (the status column reads
  // the day); null when the table's figures cannot be had. Made from the figures alone, in key
  // order, each entry's sort key the one RowSortCell gives its row: a phone's number column differs
  // from a desktop's, so each keeps its own. After a change of the table only the documents whose
  // figures changed are read again, and the kept order is merged with theirs (UpdatedSortedRows).
  std::shared_ptr<const SalesSortedRows> SortedRows(RowContext& context, const char* folder, bool drafts, int64_t column,
                                                    bool numeric) const {
    static std::mutex mutex;
    static auto* kept = new std::unordered_map<std::string, std::shared_ptr<const SalesSortedRows>>;
    std::string epoch;
    unsigned long long count = 0;
    LShortString today;
    LFormatDate(time(nullptr), today);
    // The stamp comes before the reading (see LReadTableChangeStamp).
    const bool stamped = LReadTableChangeStamp(folder, epoch, count);
    const std::string name = std::string(folder) + '\n' + std::to_string(static_cast<int>(m_kind.kind)) + ' ' +
                             std::to_string(column) + (context.mobile ? " phone" : " desktop");
    std::shared_ptr<const SalesSortedRows> before;
    if (stamped) {
      std::lock_guard<std::mutex> guard(mutex);
      auto it = kept->find(name);
      if (it != kept->end()) {
        if (it->second->count == count && it->second->epoch == epoch && it->second->today == today.c_str())
          return it->second;
        // Another day's rows are all made anew: any open invoice may have fallen due.
        if (it->second->today == today.c_str()) before = it->second;
      }
    }
    std::shared_ptr<const LFigureList> figures = LReadKeptListFigures(folder);
    if (!figures) return nullptr;
    auto rows = UpdatedSortedRows(context, std::move(figures), before.get(), drafts, column, numeric);
    rows->epoch = epoch;
    rows->count = count;
    rows->today = today.c_str();
    if (stamped) {
      std::lock_guard<std::mutex> guard(mutex);
      std::shared_ptr<const SalesSortedRows>& slot = (*kept)[name];
      // A reader that started later may have kept newer rows meanwhile.
      if (!slot || slot->epoch != epoch || slot->count <= count) slot = rows;
    }
    return rows;
  }

  // The sorted rows of figures (see SortedRows), taking each entry of before (rows of the same
  // table, column and day, or null) whose document's figures are unchanged as it is, and reading
  // only the others; the order is before's of the entries taken, merged with the others' order.
  std::shared_ptr<SalesSortedRows> UpdatedSortedRows(RowContext& context, std::shared_ptr<const LFigureList> figures,
                                                     const SalesSortedRows* before, bool drafts, int64_t column,
                                                     bool numeric) const {
    auto rows = std::make_shared<SalesSortedRows>();
    rows->figures = std::move(figures);
    rows->entries.reserve(rows->figures->size());
    constexpr uint32_t kNone = UINT32_MAX;
    // Where each entry of before went among the new entries (kNone: its document changed or left).
    std::vector<uint32_t> moved(before ? before->entries.size() : 0, kNone);
    std::vector<uint32_t> fresh;  // the entries read anew
    size_t old = 0;
    LInvoiceRecord document;
    LDocumentListRow row;
    for (const LDocumentFigures* entry : LFiguresInKeyOrder(*rows->figures)) {
      // Both are in key order: the entry of before of this key, if any, is the next one not before it.
      while (before && old < before->entries.size() && LRecordKeyBefore(before->entries[old].key, entry->key)) ++old;
      // Figures that followed an edit keep the unchanged texts where they were.
      const auto sameText = [&](std::string_view kept) {
        return (kept.data() == entry->text.data() && kept.size() == entry->text.size()) || kept == entry->text;
      };
      if (before && old < before->entries.size() && before->entries[old].key == entry->key &&
          sameText(before->entries[old].text)) {
        moved[old] = static_cast<uint32_t>(rows->entries.size());
        SalesSortedEntry& listed = rows->entries.emplace_back(before->entries[old++]);
        listed.text = entry->text;
        continue;
      }
      document.Reset();
      if (!LParseRecordText(entry->text, &document)) continue;
      document.SetKeys(entry->key.c_str(), entry->key.c_str());
      // A form's working draft is no draft a user sees.
      if (drafts && LIsWorkingDraft(document)) continue;
      LReadDocumentListFilterFields(document, row);
      // The date, number and customer columns sort on what the filter reads; the others read the
      // whole row.
      if (column >= 2) LReadDocumentListRow(document, row);
      const LWebTableCell cell = RowSortCell(context, column, document, row, drafts);
      fresh.push_back(static_cast<uint32_t>(rows->entries.size()));
      SalesSortedEntry& listed = rows->entries.emplace_back();
      listed.key = entry->key;
      listed.text = entry->text;
      listed.customer = row.customer.c_str();
      LParseDateTime(&listed.day, row.date.c_str(), "00:00:00");
      listed.sortKey = cell.SortKey();
      listed.number = numeric ? LParseDigitsInText(cell.SortKey()) : 0;
    }
    // As LWebTable orders rows: by the sort keys' digits (a numeric column) or their text ignoring
    // case, in the chosen direction, equal ones in the order they were added (key order). The
    // entries taken from before keep its order, which is that order among them.
    const auto& entries = rows->entries;
    for (const bool up : {true, false}) {
      const auto precedes = [&](uint32_t a, uint32_t b) {
        const int order = SalesSortedOrder(entries[a], entries[b], numeric);
        return order != 0 ? (up ? order < 0 : order > 0) : a < b;
      };
      std::vector<uint32_t> kept;
      kept.reserve(entries.size());
      if (before)
        for (uint32_t at : up ? before->up : before->down)
          if (moved[at] != kNone) kept.push_back(moved[at]);
      std::vector<uint32_t> others = fresh;
      std::sort(others.begin(), others.end(), precedes);
      std::vector<uint32_t>& order = up ? rows->up : rows->down;
      order.reserve(entries.size());
      std::merge(kept.begin(), kept.end(), others.begin(), others.end(), std::back_inserter(order), precedes);
    }
    return rows;
  }

  // Reads the document key of folder and adds its row; nothing when it cannot be read. A page is
  // asked for again and again: its records are read from what the process kept of them while
  // their table is unchanged.
  void AddStoredRow(RowContext& context, const char* folder, const char* key, bool drafts) {
    if (m_kind.kind == LDocumentKind::kInvoice) {
      LInvoiceRecord invoice;
      if (LReadKeptRecord(folder, key, &invoice)) AddInvoiceRow(context, invoice);
      return;
    }
    LDataRecord record;
    if (LReadKeptRecord(folder, key, &record)) AddOrderOrQuoteRow(context, record, drafts);
  }

  // Whether column is one of the document rows' columns of figures (not a column of links), and
  // whether the rows order it as numbers (the columns AddInvoiceRow and AddOrderOrQuoteRow name).
  bool SortableColumn(const RowContext& context, int64_t column, bool* numeric) const {
    const bool invoices = m_kind.kind == LDocumentKind::kInvoice, orders = m_kind.kind == LDocumentKind::kOrder;
    // A phone's invoice rows (AddMobileInvoiceRow) are ordered from their own cells.
    if (context.mobile && invoices) return false;
    const int64_t columns = invoices ? 9 : orders ? 6 : 5;
    if (column < 0 || column >= columns) return false;
    *numeric = column <= 1 || (invoices ? column == 2 || column == 6 : orders ? column == 2 || column == 5 : column == 4);
    return true;
  }

  // The sort cell of the row of document (its figures will do), whose list row is shown, at
  // column, one of SortableColumn's: the key the row builders give that cell.
  LWebTableCell RowSortCell(RowContext& context, int64_t column, LInvoiceRecord& document, const LDocumentListRow& shown,
                            bool drafts) const {
    const bool invoices = m_kind.kind == LDocumentKind::kInvoice;
    const bool draft = invoices ? document.IsDraft() : drafts;
    const char* key = document.Key();
    LLongString escaped;
    const auto escapedField = [&](const LShortString& text) {
      escaped.AppendFormat("%H", text.c_str());
      return LWebTableCell(escaped.c_str());
    };
    if (column == 0) return LWebTableCell(shown.date.c_str(), "");
    if (column == 1) {
      // AddNumberCell: the key as its own sort key (a phone's link), a desktop draft's by the digits
      // after its prefix.
      if (context.mobile || !draft || strlen(key) <= 3) return LWebTableCell(key, "");
      LWebTableRow row;
      row.AddCellWithIntSortKey(atoi(key + 3), "");
      return *row.Cells().front();
    }
    // The columns after the number: an invoice's order and customer's PO, an order's quote; then
    // the customer, the salesperson and the amount; then an invoice's due and status.
    const int64_t customerColumn = invoices ? 4 : m_kind.kind == LDocumentKind::kOrder ? 3 : 2;
    if (column < customerColumn)
      return escapedField(!invoices ? shown.quoteNumber : column == 2 ? shown.orderNumber : shown.customerPO);
    switch (column - customerColumn) {
      case 0:
        return LWebTableCell(LLowerAscii(shown.customer.c_str()).c_str(), "");
      case 1:
        return escapedField(shown.salesPerson);
      case 2:
        return LWebTableCell(std::to_string(shown.total).c_str(), "");
      case 3:
        return LWebTableCell(draft ? "0" : std::to_string(InvoiceAmountDue(context.profile, document)).c_str(), "");
      default: {
        const int status = InvoicePaymentStatus(&context.profile, document);
        escaped.AppendFormat("%H", StatusText(draft, status, document).c_str());
        return LWebTableCell(escaped.c_str());
      }
    }
  }

  // The payment status an invoice row shows: an open invoice whose due date has passed says
  // "(Overdue)" after its status, so it stands apart from one that is open and not yet due.
  static std::string StatusText(bool draft, int status, const LInvoiceRecord& invoice) {
    std::string text = status >= 0 && status <= 3 ? kPaymentStatus[status] : "Unknown";
    if (draft || (status != 0 && status != 2)) return text;
    LShortString due, today;
    LFormatDate(invoice.GetDueDate(), due);
    LFormatDate(time(nullptr), today);
    if (strcmp(due.c_str(), today.c_str()) < 0) text += " (Overdue)";
    return text;
  }

  // The number cell: a link to the edit page on a mobile browser, a draft sorted by its digits.
  void AddNumberCell(const RowContext& context, LWebTableRow& row, const char* key, bool draft, const char* edit) {
    if (context.mobile) {
      row.AddLinkCell(edit, key);
    } else if (draft && strlen(key) > 3) {
      LLongString text;
      text.AppendFormat("%H", key);
      row.AddCellWithIntSortKey(atoi(key + 3), text.c_str());
    } else {
      row.AddCellFormatWithSortKey(key, "%H", key);
    }
  }

  void EditAddress(const RowContext& context, const LDocumentRecord& document, const std::string& id, bool draft,
                   LLongString& edit) {
    if (!context.viewer && !draft && HaveInvoiceTaxRatesChanged(context.taxes, document))
      edit.AppendFormat("ratechanged?class=%s&type=%U&id=%s", m_kind.editPage, m_type.c_str(), id.c_str());
    else
      edit.AppendFormat("%s?type=%U&id=%s&oldrate=false", m_kind.editPage, m_type.c_str(), id.c_str());
  }

  void AddOrderOrQuoteRow(RowContext& context, const LDataRecord& stored, bool draft) {
    LDocumentListRow shown;
    LReadDocumentListRow(stored, shown);
    const LShortString &date = shown.date, &customer = shown.customer;
    if (!context.listed && !LListFilterTakes(context.filter, stored.Key(), date.c_str(), customer.c_str())) return;
    const bool order = m_kind.kind == LDocumentKind::kOrder;
    LOrderRecord document;
    document.CopyFields(stored);
    const std::string id = LEscapedKeyText(stored.Key());
    LLongString edit;
    EditAddress(context, document, id, draft, edit);
    const int status = shown.status;

    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    if (order) row->AddNumericSortColumn(2);
    row->AddNumericSortColumn(order ? 5 : 4);
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    AddNumberCell(context, *row, stored.Key(), draft, edit.c_str());
    if (order) row->AddCellFormat("%H", shown.quoteNumber.c_str());
    row->AddCellFormatWithSortKey(LLowerAscii(customer.c_str()).c_str(), "%H", customer.c_str());
    row->AddCellFormat("%H", shown.salesPerson.c_str());
    const int64_t total = shown.total;
    LShortString amount;
    context.profile.FormatMoney(total, amount, " ");
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
    LLongString address;
    if (order) {
      if (!context.viewer) {
        if (draft || status == 1) {
          row->AddCell("");
        } else {
          address.AppendFormat("orderci?type=%U&id=%s", m_type.c_str(), id.c_str());
          AddConversionCell(m_request, *row, address.c_str(), "create_invoice.svg", "Create Invoice");
        }
        row->AddImageLinkCell(edit.c_str(), "edit.svg", "Edit Order");
      }
    } else {
      if (!context.viewer) {
        if (draft || status != 0) {
          row->AddCell("");
        } else {
          address.AppendFormat("quoteco?type=%U&id=%s", m_type.c_str(), id.c_str());
          AddConversionCell(m_request, *row, address.c_str(), "place_order.svg", "Create Order");
        }
        address.Clear();
        if (draft || status == 2) {
          row->AddCell("");
        } else {
          address.AppendFormat("quoteci?type=%U&id=%s", m_type.c_str(), id.c_str());
          AddConversionCell(m_request, *row, address.c_str(), "create_invoice.svg", "Create Invoice");
        }
      }
      // A viewer's edit link never asks about tax rates.
      LLongString viewerEdit;
      if (context.viewer) viewerEdit.AppendFormat("quoteprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
      row->AddImageLinkCell(context.viewer ? viewerEdit.c_str() : edit.c_str(), "edit.svg", "Edit Quote");
      AddEmailLink(context, *row, stored.Key(), customer.c_str());
    }
    AddPdfLink(context, *row, stored.Key());
    if (!context.viewer) AddDeleteLink(*row, id, order ? "Delete Order" : "Delete Quote");
    context.table.AddRow(std::move(row));
  }

  void AddInvoiceRow(RowContext& context, LInvoiceRecord& invoice) {
    LDocumentListRow shown;
    LReadDocumentListRow(invoice, shown);
    const LShortString &date = shown.date, &customer = shown.customer;
    if (!context.listed && !LListFilterTakes(context.filter, invoice.Key(), date.c_str(), customer.c_str())) return;
    const std::string id = LEscapedKeyText(invoice.Key());
    const bool draft = invoice.IsDraft();
    LLongString edit;
    EditAddress(context, invoice, id, draft, edit);

    if (context.mobile) return AddMobileInvoiceRow(context, invoice, shown, id, draft, edit.c_str());
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    row->AddNumericSortColumn(2);
    row->AddNumericSortColumn(6);
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    AddNumberCell(context, *row, invoice.Key(), draft, edit.c_str());
    row->AddCellFormat("%H", shown.orderNumber.c_str());
    row->AddCellFormat("%H", shown.customerPO.c_str());
    row->AddCellFormatWithSortKey(LLowerAscii(customer.c_str()).c_str(), "%H", customer.c_str());
    const int64_t total = shown.total;
    const int status = InvoicePaymentStatus(&context.profile, invoice);
    row->AddCellFormat("%H", shown.salesPerson.c_str());
    LShortString amount;
    context.profile.FormatMoney(total, amount, " ");
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
    if (draft) {
      row->AddCellWithKey("0", "");
    } else {
      const int64_t due = InvoiceAmountDue(context.profile, invoice);
      LShortString dueText;
      if (due > 0) context.profile.FormatMoney(due, dueText, " ");
      row->AddCellFormatWithSortKey(std::to_string(due).c_str(), "%H", dueText.c_str());
    }
    row->AddCellFormat("%H", StatusText(draft, status, invoice).c_str());
    row->SetRowLinkPart(id.c_str());
    // The row's actions are one menu, so that a row at its full width fits the screen.
    std::string menu = "eprslg";
    if (!context.viewer) {
      if (!draft && (status == 0 || status == 2)) menu += 'y';
      menu += strncmp(edit.c_str(), "ratechanged", 11) == 0 ? 'D' : 'd';
      menu += 'x';
    }
    row->AddRowMenuCell(menu.c_str());
    context.table.AddRow(std::move(row));
  }

  // A phone's invoice row: the customer with the invoice's number below (the link to the invoice),
  // the amount, the status and the due date (none for a draft), then the payment link.
  void AddMobileInvoiceRow(RowContext& context, LInvoiceRecord& invoice, const LDocumentListRow& shown,
                           const std::string& id, bool draft, const char* edit) {
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(1);
    row->AddCellFormatWithSortKey(LLowerAscii(shown.customer.c_str()).c_str(), "<a href=\"%A\">%H<br><small>%H</small></a>",
                                  edit, shown.customer.c_str(), invoice.Key());
    LShortString amount;
    context.profile.FormatMoney(shown.total, amount, " ");
    row->AddCellFormatWithSortKey(std::to_string(shown.total).c_str(), "%H", amount.c_str());
    const int status = InvoicePaymentStatus(&context.profile, invoice);
    row->AddCellFormat("%H", StatusText(draft, status, invoice).c_str());
    LShortString due;
    if (!draft) LFormatDate(invoice.GetDueDate(), due);
    row->AddCellFormatWithSortKey(due.c_str(), "%H", due.c_str());
    row->SetRowLinkPart(id.c_str());
    if (!context.viewer) {
      if (!draft && (status == 0 || status == 2))
        row->AddRowLinkCell('y');
      else
        row->AddCell("");
    }
    context.table.AddRow(std::move(row));
  }

  // The links of the invoice rows, once for the table ("{}" is the row's invoice number): e-mail,
  // PDF, print, packing slip, shipping label and log, then the payment, the edit page (straight,
  // or asking about changed tax rates first) and the delete.
  void AddInvoiceRowLinks(LWebTable& table, bool viewer, bool mobile) {
    const char* type = m_type.c_str();
    LLongString address;
    const auto link = [&](char letter, const char* image, const char* toolTip) {
      table.AddRowLink(letter, address.c_str(), image, toolTip);
      address.Clear();
    };
    if (!mobile) {
      address.AppendFormat("recordemailfromlist?type=%d&key={}&typelist=%U", m_kind.documentType, type);
      link('e', "email.svg", "Email");
      address.AppendFormat("generatepdf?type=%d&key={}", m_kind.documentType);
      link('p', "pdf.svg", "Save as PDF");
      address.AppendFormat("invoiceprintview?type=%U&key={}&cfm=0", type);
      link('r', "print.svg", "Print");
      address.Append("packingslipsaveaspdf?id={}");
      link('s', "packing-slip.svg", "Save Packing Slip");
      address.AppendFormat("shiplabelinstructions?id={}&type=%U", type);
      link('l', "ship-label.svg", "Save Ship Label");
      address.AppendFormat("invoicelog?type=%U&id={}", type);
      link('g', "log.svg", "Log");
    }
    if (viewer) return;
    address.AppendFormat("paymentprop?oncancel=invoicelist&onok=invoicelist&invid={}&type=%U", type);
    link('y', "sell.svg", "Apply payment to the invoice");
    if (mobile) return;
    address.AppendFormat("%s?type=%U&id={}&oldrate=false", m_kind.editPage, type);
    link('d', "edit.svg", "Edit Invoice");
    address.AppendFormat("ratechanged?class=%s&type=%U&id={}", m_kind.editPage, type);
    link('D', "edit.svg", "Edit Invoice");
    address.AppendFormat("invoicedelete?type=%U&id={}", type);
    link('x', "trash.svg", "Delete Invoice");
  }

  void AddDeleteLink(LWebTableRow& row, const std::string& id, const char* title) {
    LLongString address;
    address.AppendFormat("%sdelete?type=%U&id=%s", m_kind.kind == LDocumentKind::kInvoice ? "invoice"
                                                   : m_kind.kind == LDocumentKind::kOrder ? "order"
                                                                                 : "quote",
                         m_type.c_str(), id.c_str());
    row.AddImageLinkCell(address.c_str(), "trash.svg", title);
  }

  void AddEmailLink(RowContext& context, LWebTableRow& row, const char* number, const char* customer) {
    const std::string& email = CustomerEmail(context, customer);
    LLongString address;
    if (!email.empty())
      address.AppendFormat("recordemailfromlist?type=%d&email=%U&customer=%U&key=%U&typelist=%U", m_kind.documentType,
                           email.c_str(), customer, number, m_type.c_str());
    else
      address.AppendFormat("recordemailfromlist?type=%d&customer=%U&key=%U&typelist=%U", m_kind.documentType, customer,
                           number, m_type.c_str());
    row.AddImageLinkCell(address.c_str(), "email.svg", "Email");
  }

  void AddPdfLink(RowContext& context, LWebTableRow& row, const char* number) {
    LLongString name, address;
    name.AppendFormat("%s %s %s", context.company.c_str(), m_kind.noun, number);
    address.AppendFormat("generatepdf?type=%d&key=%U&name=%U", m_kind.documentType, number, name.c_str());
    row.AddImageLinkCell(address.c_str(), "pdf.svg", "Save as PDF");
  }

  void AddShippingLinks(LWebTableRow& row, const std::string& id) {
    LLongString address;
    address.AppendFormat("packingslipsaveaspdf?id=%s", id.c_str());
    row.AddImageLinkCell(address.c_str(), "packing-slip.svg", "Save Packing Slip");
    address.Clear();
    address.AppendFormat("shiplabelinstructions?id=%s&type=%U", id.c_str(), m_type.c_str());
    row.AddImageLinkCell(address.c_str(), "ship-label.svg", "Save Ship Label");
    address.Clear();
    address.AppendFormat("invoicelog?type=%U&id=%s", m_type.c_str(), id.c_str());
    row.AddImageLinkCell(address.c_str(), "log.svg", "Log");
  }

  // The rows of the recurring templates of folder, of the filter's customer when it names one,
  // built from the figures of the look-up table alone (a template's row shows nothing else); the
  // templates are read when the figures cannot be had. Of a list longer than a page only the rows
  // of the page shown are made: the templates are ordered by their Ref cells' sort keys (the
  // column SetColumns orders a recurring list by).
  void AddRecurringRows(RowContext& context, const char* folder) {
    const bool invoices = m_kind.kind == LDocumentKind::kInvoice;
    LInvoiceRecord invoice;
    LOrderRecord order;
    LDataRecord& schedule = invoices ? static_cast<LDataRecord&>(invoice) : order;
    if (const auto figures = LReadKeptListFigures(folder)) {
      const auto read = [&](const LDocumentFigures& entry) { return LParseListedRecord(entry, schedule); };
      const bool byRef = context.table.SortColumn() == 1;
      std::vector<const LDocumentFigures*> listed;
      std::vector<std::string> keys;
      LDocumentListRow shown;
      for (const LDocumentFigures* entry : LFiguresInKeyOrder(*figures)) {
        if (!read(*entry)) continue;
        // AddRecurringRow leaves out another customer's.
        LReadDocumentListFilterFields(schedule, shown);
        if (!context.filter.customer.empty() && context.filter.customer != shown.customer.c_str()) continue;
        listed.push_back(entry);
        const char* key = entry->key.c_str();
        LWebTableRow row;
        row.AddCellWithIntSortKey(strlen(key) > 3 ? atoi(key + 3) : 0, "");
        keys.push_back(row.Cells().front()->key);
      }
      std::vector<size_t> order(listed.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      if (byRef) order = context.table.ShownPageOrder(keys, true);
      for (size_t i : order)
        if (read(*listed[i])) AddRecurringRow(context, schedule);
      return;
    }
    std::vector<std::string> keys;
    if (!context.filter.customer.empty()) {
      ListCustomerDocumentKeys(folder, context.filter.customer.c_str(), keys);
    } else {
      LDataTableScan scan(folder);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.emplace_back(scan.Record().Key());
    }
    for (const std::string& key : keys)
      if (invoices ? invoice.ReadForLookup(folder, key.c_str()) : order.Load(folder, key.c_str()))
        AddRecurringRow(context, schedule);
  }

  // The row of a recurring template (an invoice or an order, by the list), unless the filter names
  // another customer.
  void AddRecurringRow(RowContext& context, const LDataRecord& schedule) {
    const bool invoices = m_kind.kind == LDocumentKind::kInvoice;
    LDocumentListRow shown;
    LReadDocumentListRow(schedule, shown);
    const LShortString &customer = shown.customer, &first = shown.recurStart, &last = shown.recurLast;
    if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) return;
    const std::string id = LEscapedKeyText(schedule.Key());
    const int interval = shown.recurInterval;
    const char* intervalText = interval >= 0 && interval <= 7 ? kRecurIntervals[interval] : "?";
    const int64_t total = shown.total;
    auto row = std::make_unique<LWebTableRow>();
    for (int column : {1, 3, 5, 6, 7}) row->AddNumericSortColumn(column);
    row->AddCellFormat("<input type=checkbox name=check value=\"\">");
    LLongString text;
    text.AppendFormat("%H", schedule.Key());
    row->AddCellWithIntSortKey(strlen(schedule.Key()) > 3 ? atoi(schedule.Key() + 3) : 0, text.c_str());
    row->AddCellFormat("%H", customer.c_str());
    LShortString amount;
    context.profile.FormatMoney(total, amount, " ");
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
    row->AddCellFormat("%H", intervalText);
    row->AddCellFormat("%H", first.c_str());
    row->AddCellFormat("%H", last.c_str());
    LShortString next;
    const LTime nextTime = LNextRecurrenceDate(schedule);
    if (!first.IsEmpty() || !last.IsEmpty()) LFormatDate(nextTime, next);
    row->AddCellFormat("%H", next.c_str());
    if (invoices) AddShippingLinks(*row, id);
    if (!context.viewer) {
      LLongString address;
      address.AppendFormat("%sschedule?type=%U&id=%s", invoices ? "invoice" : "order", m_type.c_str(), id.c_str());
      row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Schedule");
      address.Clear();
      address.AppendFormat("%s?type=%U&id=%s&oldrate=false", m_kind.editPage, m_type.c_str(), id.c_str());
      row->AddImageLinkCell(address.c_str(), "edit.svg", invoices ? "Edit Invoice" : "Edit Order");
    }
    if (!invoices) AddPdfLink(context, *row, schedule.Key());
    if (!context.viewer) AddDeleteLink(*row, id, invoices ? "Delete Recurring Invoice" : "Delete Order");
    context.table.AddRow(std::move(row));
  }

  const SalesListKind& m_kind;
  std::string m_type;
  LDocumentViewTabs m_views;
};

}  // namespace

void HandleInvoiceList(LWebRequest& request) {
  // Leaving an invoice page for the list abandons the session's working draft of it.
  LDiscardSessionDraft(request, LDocumentKind::kInvoice);
  SalesListPage page(request, kInvoiceList);
  page.Serve();
}

void HandleOrderList(LWebRequest& request) {
  LDiscardSessionDraft(request, LDocumentKind::kOrder);
  LDiscardSessionDraft(request, LDocumentKind::kInvoice);
  SalesListPage page(request, kSalesInvoiceListOrderList);
  page.Serve();
}

void HandleQuoteList(LWebRequest& request) {
  LDiscardSessionDraft(request, LDocumentKind::kQuote);
  LDiscardSessionDraft(request, LDocumentKind::kInvoice);
  SalesListPage page(request, kQuoteList);
  page.Serve();
}

void HandlePeriodSelectionChange(LWebRequest& request) {
  const int code = request.ParamInt("rps", 0);
  LShortString start, end;
  if (code != 1) (void)GetFilterPeriodDates(code, start, end);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.Printf(" datestart=%s&dateend=%s", start.c_str(), end.c_str());
}
