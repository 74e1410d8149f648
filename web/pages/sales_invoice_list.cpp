// The invoice list page: its filter (request, else the remembered one), the rows of recorded and
// draft invoices and of recurring schedules, and its scripts; then the period form and its date
// request.
#include "web/pages/sales_invoice_list.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_index.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_recording.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/string_map.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kPeriodControl = 102;
constexpr int kStartControl = 103;
constexpr int kEndControl = 104;
constexpr int kCustomerControl = 105;

const char* const kRecurIntervals[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                       "Quarterly", "6 Monthly",   "Annually", "2 Years"};
const char* const kPaymentStatus[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};

const LWebColumnSpec kDesktopColumns[] = {
    {"Date", 12, 0, true, nullptr},          {"Invoice", 8, 0, true, nullptr},
    {"Order", 8, 0, true, nullptr},          {"Customer's PO", 8, 0, true, nullptr},
    {"Customer", 14, 0, true, nullptr},      {"Salesperson", 12, 0, true, nullptr},
    {"Amount", 12, 2, true, nullptr},        {"Due", 12, 2, true, nullptr},
    {"Status", 12, 2, true, nullptr},        {"Email", 2, 1, false, nullptr},
    {"PDF", 2, 1, false, nullptr},           {"Print", 2, 1, false, nullptr},
    {"Packing Slip", 2, 1, false, nullptr},  {"Ship Label", 2, 1, false, nullptr},
    {"Log", 2, 1, false, nullptr},           {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kDesktopRecurringColumns[] = {
    {"Select", 2, 3, false, nullptr},        {"Ref", 8, 0, true, nullptr},
    {"Customer", 20, 0, true, nullptr},      {"Amount", 12, 0, true, nullptr},
    {"Interval", 8, 0, true, nullptr},       {"First", 8, 0, true, nullptr},
    {"Last Recorded", 8, 2, true, nullptr},  {"Next Scheduled Date", 8, 2, true, nullptr},
    {"Packing Slip", 2, 1, false, nullptr},  {"Ship Label", 2, 1, false, nullptr},
    {"Log", 2, 1, false, nullptr},           {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kMobileColumns[] = {{"Date", 25, 0, true, nullptr},
                                         {"Invoice", 12, 0, true, nullptr},
                                         {"Customer", 45, 0, true, nullptr},
                                         {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kMobileRecurringColumns[] = {{"Customer", 45, 0, true, nullptr},
                                                  {"Interval", 12, 0, true, nullptr},
                                                  {"Last", 25, 2, true, nullptr},
                                                  {nullptr, 0, 0, false, nullptr}};

// The scripts of the filter bar and the recurring run. Changes are posted with the session's
// form token; the list is reloaded with the filter in its address whether or not the business
// took the change (a viewer's is refused), so the list always shows what was chosen.
constexpr const char kListScript[] =
    "function listPost(url, body, done) {var r = new XMLHttpRequest(); r.open('POST', url, true);"
    "r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');"
    "r.setRequestHeader('X-CSRF-Token', csrfToken);"
    "r.onreadystatechange = function() {if (r.readyState == 4) done(r);}; r.send(body);}\n"
    "function trimAll(sString) {return sString.replace(/^\\s+|\\s+$/g, '');}\n"
    "function findTable() {var t = document.getElementsByTagName('table'); for (var i = 0; i < t.length; i++) "
    "{if (t[i].className.indexOf('hltbl') >= 0 || t[i].className.indexOf('webtable') >= 0) return t[i];} "
    "return null;}\n"
    "function generateRequest() {var t = findTable(); if (!t) return; var body = 'reservedpara=0'; var n = 0;"
    "for (var i = 1; i < t.rows.length; i++) {var c = t.rows[i].cells; if (!c.length) continue;"
    "if (c[0].textContent == 'There are no items in this list') return;"
    "var box = c[0].getElementsByTagName('input')[0]; if (box && box.checked) {body += '&ref' + n + '=' + "
    "encodeURIComponent(trimAll(c[1].textContent)); n++;}}"
    "listPost(runPage + '?cust=' + n, body, function(r) {if (r.status == 200) alert(trimAll(r.responseText));"
    "window.location = listPage + '?type=recurring';});}\n"
    "function UpdateDateInfo(string) {var parts = string.split('&'); for (var i = 0; i < parts.length; i++) "
    "{var at = parts[i].indexOf('='); if (at < 0) continue; var name = trimAll(parts[i].substring(0, at));"
    "var value = parts[i].substring(at + 1); if (name == 'filterdatestart' && value) "
    "document.getElementById('%d').value = value; if (name == 'filterdateend' && value) "
    "document.getElementById('%d').value = value;}}\n"
    "function selectedCustomer() {var s = document.getElementById('%d'); var v = s.options[s.selectedIndex].value;"
    "return v.substring(v.lastIndexOf('$') + 1);}\n"
    "function doUpdate(withDates) {var url = listPage + '?type=' + encodeURIComponent(document.getElementsByName("
    "'type')[0].value) + '&filterperiod=' + document.getElementById('%d').selectedIndex;"
    "if (withDates) url += '&filterdatestart=' + encodeURIComponent(document.getElementById('%d').value) + "
    "'&filterdateend=' + encodeURIComponent(document.getElementById('%d').value);"
    "window.location = url + '&filtercustomer=' + selectedCustomer();}\n"
    "function enableDates(on) {var ids = ['%d', '%d']; for (var i = 0; i < 2; i++) {var f = "
    "document.getElementById(ids[i]); if (!on) f.value = ''; f.disabled = !on; var b = "
    "document.getElementsByName(ids[i] + '_datepick'); for (var j = 0; j < b.length; j++) b[j].disabled = !on;}}\n"
    "function doOnChangePeriod() {var p = document.getElementById('%d').selectedIndex; var body = 'rps=' + p + "
    "'&start=' + encodeURIComponent(document.getElementById('%d').value) + '&end=' + "
    "encodeURIComponent(document.getElementById('%d').value); enableDates(p != 0);"
    "listPost(listPage + 'periodchange', body, function(r) {if (r.status == 200) {UpdateDateInfo(r.responseText); "
    "doUpdate(true);} else doUpdate(p == 0);});}\n"
    "function checkDates(startChanged) {document.getElementById('%d').selectedIndex = 1;"
    "var s = document.getElementById('%d'), e = document.getElementById('%d');"
    "if (!s.value) {alert('Blank start date!'); return;} if (!e.value) {alert('Blank end date!'); return;}"
    "if (s.value > e.value) {if (startChanged) {s.value = ''; alert('Invalid start date!');} else {e.value = ''; "
    "alert('Invalid end date!');} return;}"
    "listPost(listPage + 'datechange', 'start=' + encodeURIComponent(s.value) + '&end=' + "
    "encodeURIComponent(e.value), function(r) {doUpdate(true);});}\n"
    "function doOnChangeDateStart(ctrl) {checkDates(true);}\n"
    "function doOnChangeDateEnd(ctrl) {checkDates(false);}\n"
    "function doOnChangeCustomer(ctrl) {listPost(listPage + 'customerchange', 'customer=' + selectedCustomer(), "
    "function(r) {doUpdate(true);});}\n";

// The filter the list shows: from the address, else as the business remembers it.
struct ListFilter {
  int period = 0;
  LShortString start;
  LShortString end;
  std::string customer;  // empty: every customer
};

// What tells the invoice, sales order and quote lists apart; everything else they share.
struct SalesListKind {
  int kind;                  // the session draft kind (session_drafts.h)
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

const SalesListKind kInvoiceList = {kLDraftInvoice,      "invoicelist",      "Invoices List",
                                    "help/invoiceslistweb.html", "InvoiceList", "invoiceprop",
                                    "Invoice",           "Display Recorded and Draft", "Add New Invoice",
                                    "runrecurringinvoice", "Run Selected Invoice", 1};
const SalesListKind kOrderList = {kLDraftOrder,       "orderlist",         "Sales Orders List",
                                  "help/orderslistweb.html", "OrderList", "orderprop",
                                  "Order",            "Display Draft & Recorded", "Add New Order",
                                  "runrecurringorder", "Run Selected Order", 2};
const SalesListKind kQuoteList = {kLDraftQuote, "quotelist", "Quotes List", "help/quoteslistweb.html", "QuoteList",
                                  "quoteprop",  "Quote",     "Display All", "Add New Quote",
                                  nullptr,      nullptr,     3};

const LWebColumnSpec kOrderColumns[] = {{"Date", 12, 0, true, nullptr},       {"Order", 8, 0, true, nullptr},
                                        {"Quote", 8, 0, true, nullptr},       {"Customer", 20, 0, true, nullptr},
                                        {"Salesperson", 8, 0, true, nullptr}, {"Amount", 14, 2, true, nullptr},
                                        {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kOrderMobileColumns[] = {{"Date", 25, 0, true, nullptr},
                                              {"Order", 12, 0, true, nullptr},
                                              {"Customer", 45, 0, true, nullptr},
                                              {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kOrderRecurringColumns[] = {
    {"Select", 2, 3, false, nullptr},       {"Ref", 8, 0, true, nullptr},
    {"Customer", 20, 0, true, nullptr},     {"Amount", 12, 0, true, nullptr},
    {"Interval", 8, 0, true, nullptr},      {"First", 8, 0, true, nullptr},
    {"Last Recorded", 8, 2, true, nullptr}, {"Next Scheduled Date", 8, 2, true, nullptr},
    {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kOrderMobileRecurringColumns[] = {{"Customer", 50, 0, true, nullptr},
                                                       {"Interval", 15, 0, true, nullptr},
                                                       {"Last", 25, 2, true, nullptr},
                                                       {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kQuoteColumns[] = {{"Date", 12, 0, true, nullptr},        {"Quote", 8, 0, true, nullptr},
                                        {"Customer", 20, 0, true, nullptr},    {"Salesperson", 12, 0, true, nullptr},
                                        {"Amount", 14, 2, true, nullptr},      {nullptr, 0, 0, false, nullptr}};
const LWebColumnSpec kQuoteMobileColumns[] = {{"Date", 25, 0, true, nullptr},
                                              {"Quote", 12, 0, true, nullptr},
                                              {"Customer", 45, 0, true, nullptr},
                                              {nullptr, 0, 0, false, nullptr}};

// A conversion of a list row: a small POST form with the session's form token, so that following
// a link or reloading a page never converts anything.
void AddConversionCell(LWebRequest& request, LWebTableRowBase& row, const char* address, const char* image,
                       const char* toolTip) {
  LLongString text;
  text.AppendFormat(
      "<form method=post action=\"%H\" style=\"margin:0\"><input type=hidden name=csrftoken value=\"%H\">"
      "<input type=image src=\"%H\" height=16 width=16 title=\"%H\" alt=\"%H\"></form>",
      address, request.Session().CsrfToken(), image, toolTip, toolTip);
  row.AddCell(text.c_str());
}

std::string LowerAscii(const char* text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

class SalesListPage : public LWebListPage {
 public:
  SalesListPage(LWebRequest& request, const SalesListKind& kind) : LWebListPage(request, ""), m_kind(kind) {
    SetTitle(kind.title);
    m_links[0] = {"main", "Main", false};
    m_links[1] = {"logoff", "Log Off", false};
    m_links[2] = {kind.help, "Help", true};
    m_links[3] = {nullptr, nullptr, false};
    AddTopLinks(m_links);
    m_type = m_request.Param("type", "recorded");
    if (m_type.empty()) m_type = "recorded";
    const bool mobile = LIsMobileBrowser(m_request);
    static const char* const kTypes[] = {"recorded", "draft", "all", "recurring"};
    const char* const desktopCaptions[] = {"Display Recorded", "Display Draft", kind.allCaption, "Display Recurring"};
    static const char* const kMobileCaptions[] = {"Recorded", "Draft", "All", "Recur"};
    const int tabs = kind.runPage ? 4 : 3;
    for (int i = 0; i < tabs; ++i) {
      m_addresses[i] = std::string(kind.page) + "?type=" + kTypes[i];
      m_nav[i] = {m_addresses[i].c_str(), mobile ? kMobileCaptions[i] : desktopCaptions[i], m_type == kTypes[i]};
    }
    m_nav[tabs] = {nullptr, nullptr, false};
    SetTabs(m_nav);
    AddScriptFormat("var csrfToken = '%V';\nvar listPage = '%V';\nvar runPage = '%V';\n",
                    m_request.Session().CsrfToken(), kind.page, kind.runPage ? kind.runPage : "");
    AddScriptFormat(kListScript, kStartControl, kEndControl, kCustomerControl, kPeriodControl, kStartControl,
                    kEndControl, kStartControl, kEndControl, kPeriodControl, kStartControl, kEndControl,
                    kPeriodControl, kStartControl, kEndControl);
  }

  bool Authenticate() override { return LCheckWebUserAccess(m_request); }

  void WriteBody() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      m_request.Printf("<center>The business cannot be opened.</center>");
      return;
    }
    ListFilter filter = ReadFilter(profile);
    const bool viewer = LIsWebViewer(m_request);
    const bool mobile = LIsMobileBrowser(m_request);
    // Only the invoice and order lists have a recurring view; a quote list asked for one lists nothing.
    const bool recurring = m_type == "recurring";

    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    SetColumns(table, viewer, mobile, recurring);

    WriteScripts();
    m_request.Printf("<input name=%s type=hidden value=\"%H\">", "type", m_type.c_str());
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>");
    const bool datesOff = recurring && m_kind.runPage;
    if (!datesOff) {
      SetFilterValue(kStartControl, filter.start.c_str());
      SetFilterValue(kEndControl, filter.end.c_str());
    }
    WriteFilterSelect(kPeriodControl, "Period:", kLListPeriodCaptions, "onchange=\"doOnChangePeriod();\"",
                      datesOff ? 0 : filter.period);
    if (datesOff) WriteEnableScript(kPeriodControl, false);
    m_request.Printf("&nbsp;&nbsp;");
    WriteDateFilter(kStartControl, "Start:", "onchange='doOnChangeDateStart(this);'", !datesOff, 15);
    m_request.Printf("&nbsp;&nbsp;");
    WriteDateFilter(kEndControl, "End:", "onchange='doOnChangeDateEnd(this);'", !datesOff, 15);
    if (filter.period == 0 && !datesOff) {
      WriteEnableScript(kStartControl, false);
      WriteEnableScript(kEndControl, false);
      WriteDateButtonsEnableScript("103_datepick", false);
      WriteDateButtonsEnableScript("104_datepick", false);
    }

    // The customer captions: "All", then every customer in table order.
    std::vector<std::string> names{"All"};
    if (profile.m_customers) {
      LDataTableScan scan(profile.m_customers->Folder());
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) names.emplace_back(scan.Record().Key());
    }
    int selected = 0;
    for (size_t i = 1; i < names.size() && !filter.customer.empty(); ++i) {
      if (names[i] == filter.customer) {
        selected = static_cast<int>(i);
        break;
      }
    }
    if (selected == 0) filter.customer.clear();
    std::vector<const char*> captions;
    for (const std::string& name : names) captions.push_back(name.c_str());
    captions.push_back(nullptr);
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    WriteFilterSelect(kCustomerControl, "Customer:", captions.data(), "onchange='doOnChangeCustomer(this);'", selected);
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    if (m_kind.kind == kLDraftQuote) WriteFilterButton(kUpdateControl, "Update", "onclick=\"doUpdate(true);\"");
    if (!viewer && !recurring) {
      LLongString address;
      address.AppendFormat("%s?onok=%s&oncancel=%s&type=%U&dialogtype=%s", m_kind.editPage, m_kind.page, m_kind.page,
                           m_type.c_str(), m_kind.kind == kLDraftInvoice ? "invoice"
                                           : m_kind.kind == kLDraftOrder ? "order"
                                                                         : "quote");
      m_request.Printf("&nbsp;&nbsp;&nbsp;");
      LWriteAddButtonForm(m_request, address.c_str(), m_kind.addCaption);
    } else if (!viewer && recurring && !mobile && m_kind.runPage) {
      m_request.Printf("&nbsp;&nbsp;&nbsp;<button type=button %s >%H</button>", "onclick=\"generateRequest();\"",
                       m_kind.runCaption);
    }
    m_request.Printf("</td></tr></table>");

    RowContext context{profile, table, filter, viewer, mobile, {}, {}, {}};
    LoadCompany(context);
    const LTableHandle* recorded = m_kind.kind == kLDraftInvoice ? static_cast<const LTableHandle*>(profile.m_invoices.get())
                                   : m_kind.kind == kLDraftOrder ? static_cast<const LTableHandle*>(profile.m_orders.get())
                                                                 : profile.m_quotes.get();
    const LTableHandle* drafts = m_kind.kind == kLDraftInvoice ? static_cast<const LTableHandle*>(profile.m_draftInvoices.get())
                                 : m_kind.kind == kLDraftOrder ? static_cast<const LTableHandle*>(profile.m_draftOrders.get())
                                                               : profile.m_draftQuotes.get();
    if ((m_type == "all" || m_type == "recorded") && recorded) AddRows(context, recorded->Folder(), false);
    if ((m_type == "all" || m_type == "draft") && drafts) AddRows(context, drafts->Folder(), true);
    if (recurring && m_kind.kind == kLDraftInvoice) AddRecurringRows(context, profile.m_recurringInvoices->Folder());
    if (recurring && m_kind.kind == kLDraftOrder) AddRecurringRows(context, profile.m_recurringOrders->Folder());
    LWriteListTable(*this, table);
  }

 private:
  static constexpr int kUpdateControl = 106;

  struct RowContext {
    LProfile& profile;
    LWebTable& table;
    const ListFilter& filter;
    bool viewer;
    bool mobile;
    LShortString company;
    LDataRecord tax;                                      // Misc Tax, for the edit links
    std::unordered_map<std::string, std::string> emails;  // customer -> e-mail, read once each
  };

  void SetColumns(LWebTable& table, bool viewer, bool mobile, bool recurring) {
    if (m_kind.kind == kLDraftInvoice) {
      if (mobile)
        table.SetColumns(recurring ? kMobileRecurringColumns : kMobileColumns);
      else
        table.SetColumns(recurring ? kDesktopRecurringColumns : kDesktopColumns);
      if (recurring && !mobile) table.SetSortColumn(1, table.Ascending());
      if (viewer) return;
      if (mobile) {
        table.AddColumn("", 2, 1, false);
      } else {
        table.AddColumn(recurring ? "Schedule" : "Apply Payment", recurring ? 6 : 2, 1, false);
        table.AddColumn("Edit", 2, 1, false);
        table.AddColumn("Delete", 2, 1, false);
      }
      return;
    }
    if (m_kind.kind == kLDraftOrder) {
      if (mobile)
        table.SetColumns(recurring ? kOrderMobileRecurringColumns : kOrderMobileColumns);
      else
        table.SetColumns(recurring ? kOrderRecurringColumns : kOrderColumns);
      if (recurring && !mobile) table.SetSortColumn(1, table.Ascending());
      if (mobile) {
        if (!viewer) table.AddColumn("", 2, 1, false);
        return;
      }
      if (!viewer) {
        table.AddColumn(recurring ? "Schedule" : "Create Invoice", recurring ? 6 : 8, 1, false);
        table.AddColumn("Edit", 2, 1, false);
      }
      table.AddColumn("PDF", 2, 1, false);
      if (!viewer) table.AddColumn("Delete", 2, 1, false);
      return;
    }
    table.SetColumns(mobile ? kQuoteMobileColumns : kQuoteColumns);
    if (mobile) {
      if (!viewer) table.AddColumn("", 2, 1, false);
      return;
    }
    if (!viewer) {
      table.AddColumn("Create Order", 8, 1, false);
      table.AddColumn("Create Invoice", 8, 1, false);
    }
    table.AddColumn("Edit", 2, 1, false);
    table.AddColumn("Email", 2, 1, false);
    table.AddColumn("PDF", 2, 1, false);
    if (!viewer) table.AddColumn("Delete", 2, 1, false);
  }

  ListFilter ReadFilter(LProfile& profile) {
    ListFilter filter;
    LShortString misc;
    LDataRecord options;
    if (LOpenMiscTable(profile, misc)) (void)options.Load(misc.c_str(), kMiscOptions);
    const std::string prefix = m_kind.filterPrefix;
    const char* period = m_request.Param("filterperiod");
    filter.period = *period ? atoi(period) : options.GetInt((prefix + "FilterPeriod").c_str(), 0);
    const bool datesGiven =
        m_request.Params().FindValue("filterdatestart") && m_request.Params().FindValue("filterdateend");
    if (datesGiven) {
      filter.start = m_request.Param("filterdatestart");
      filter.end = m_request.Param("filterdateend");
    } else if (filter.period == 1) {
      options.GetString((prefix + "FilterDateStart").c_str(), "", filter.start);
      options.GetString((prefix + "FilterDateEnd").c_str(), "", filter.end);
      // Only the invoice list falls back to today; the others keep the remembered dates as they are.
      if (m_kind.kind == kLDraftInvoice && (filter.start.IsEmpty() || filter.end.IsEmpty()))
        (void)GetFilterPeriodDates(1, filter.start, filter.end);
    } else if (filter.period != 0) {
      (void)GetFilterPeriodDates(filter.period, filter.start, filter.end);
    }
    if (m_request.Params().FindValue("filtercustomer")) {
      filter.customer = m_request.Param("filtercustomer");
    } else {
      LShortString stored;
      options.GetString((prefix + "FilterCustomer").c_str(), "", stored);
      filter.customer = stored.c_str();
    }
    if (filter.customer == "All") filter.customer.clear();
    options.Reset();
    return filter;
  }

  static void LoadCompany(RowContext& context) {
    LShortString misc;
    LDataRecord company;
    if (!LOpenMiscTable(context.profile, misc)) return;
    if (company.Load(misc.c_str(), kMiscCompany)) company.GetString("Name", "", context.company);
    (void)context.tax.Load(misc.c_str(), "Tax");
  }

  static const std::string& CustomerEmail(RowContext& context, const char* customer) {
    auto found = context.emails.find(customer);
    if (found != context.emails.end()) return found->second;
    LDataRecord record;
    LShortString email;
    if (*customer && record.Load(context.profile.m_customers->Folder(), customer)) record.GetString("Email", "", email);
    return context.emails.emplace(customer, email.c_str()).first->second;
  }

  // Whether the stored date passes the period's range (whole days, at local midnight). Period 1
  // with no dates passes only documents without a date.
  static bool InRange(const ListFilter& filter, const char* date) {
    if (filter.period == 0) return true;
    LTime day = 0, start = 0, end = 0;
    LParseDateTime(&day, date, "00:00:00");
    LParseDateTime(&start, filter.start.c_str(), "00:00:00");
    LParseDateTime(&end, filter.end.c_str(), "00:00:00");
    return day >= start && day <= end;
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
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        LShortString date, customer;
        scan.Record().GetString("Date", "", date);
        scan.Record().GetString("Customer", "", customer);
        if (!InRange(context.filter, date.c_str())) continue;
        if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) continue;
        keys.emplace_back(scan.Record().Key());
      }
    }
    for (const std::string& key : keys) {
      if (m_kind.kind == kLDraftInvoice) {
        LInvoiceRecord invoice;
        if (invoice.ReadForLookup(folder, key.c_str())) AddInvoiceRow(context, invoice);
        continue;
      }
      LDataRecord record;
      if (!record.Load(folder, key.c_str())) continue;
      AddOrderOrQuoteRow(context, record, drafts);
    }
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
    if (!context.viewer && !draft && HaveInvoiceTaxRatesChanged(context.tax, document))
      edit.AppendFormat("ratechanged?class=%s&type=%U&id=%s", m_kind.editPage, m_type.c_str(), id.c_str());
    else
      edit.AppendFormat("%s?type=%U&id=%s&oldrate=false", m_kind.editPage, m_type.c_str(), id.c_str());
  }

  void AddOrderOrQuoteRow(RowContext& context, const LDataRecord& stored, bool draft) {
    LShortString date, customer, quote, salesPerson;
    stored.GetString("Date", "", date);
    stored.GetString("Customer", "", customer);
    if (!InRange(context.filter, date.c_str())) return;
    if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) return;
    stored.GetString("QuoteNumber", "", quote);
    stored.GetString("SalesPerson", "", salesPerson);
    const bool order = m_kind.kind == kLDraftOrder;
    LOrderRecord document;
    document.CopyFields(stored);
    const std::string id = LEscapedKeyText(stored.Key());
    LLongString edit;
    EditAddress(context, document, id, draft, edit);
    const int status = stored.GetInt("Status", 0);

    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    if (!context.mobile) {
      if (order) row->AddNumericSortColumn(2);
      row->AddNumericSortColumn(order ? 5 : 4);
    }
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    AddNumberCell(context, *row, stored.Key(), draft, edit.c_str());
    if (!context.mobile && order) row->AddCellFormat("%H", quote.c_str());
    row->AddCellFormatWithSortKey(LowerAscii(customer.c_str()).c_str(), "%H", customer.c_str());
    if (!context.mobile) {
      row->AddCellFormat("%H", salesPerson.c_str());
      const int64_t total = stored.GetInt64("Total", 0);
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
            AddConversionCell(m_request, *row, address.c_str(), "create_invoice.gif", "Create Invoice");
          }
          row->AddImageLinkCell(edit.c_str(), "edit.gif", "Edit Order");
        }
      } else {
        if (!context.viewer) {
          if (draft || status != 0) {
            row->AddCell("");
          } else {
            address.AppendFormat("quoteco?type=%U&id=%s", m_type.c_str(), id.c_str());
            AddConversionCell(m_request, *row, address.c_str(), "place_order.gif", "Create Order");
          }
          address.Clear();
          if (draft || status == 2) {
            row->AddCell("");
          } else {
            address.AppendFormat("quoteci?type=%U&id=%s", m_type.c_str(), id.c_str());
            AddConversionCell(m_request, *row, address.c_str(), "create_invoice.gif", "Create Invoice");
          }
        }
        // A viewer's edit link never asks about tax rates.
        LLongString viewerEdit;
        if (context.viewer) viewerEdit.AppendFormat("quoteprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
        row->AddImageLinkCell(context.viewer ? viewerEdit.c_str() : edit.c_str(), "edit.gif", "Edit Quote");
        AddEmailLink(context, *row, stored.Key(), customer.c_str());
      }
      AddPdfLink(context, *row, stored.Key());
    }
    if (!context.viewer) AddDeleteLink(*row, id, order ? "Delete Order" : "Delete Quote");
    context.table.AddRow(std::move(row));
  }

  void AddInvoiceRow(RowContext& context, LInvoiceRecord& invoice) {
    LShortString date, customer, order, customerPO, salesPerson;
    invoice.GetString("Date", "", date);
    invoice.GetString("Customer", "", customer);
    if (!InRange(context.filter, date.c_str())) return;
    if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) return;
    invoice.GetString("OrderNumber", "", order);
    invoice.GetString("CustomerPO", "", customerPO);
    invoice.GetString("SalesPerson", "", salesPerson);
    const std::string id = LEscapedKeyText(invoice.Key());
    const bool draft = invoice.IsDraft();
    LLongString edit;
    EditAddress(context, invoice, id, draft, edit);

    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    if (!context.mobile) {
      row->AddNumericSortColumn(2);
      row->AddNumericSortColumn(6);
    }
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    AddNumberCell(context, *row, invoice.Key(), draft, edit.c_str());
    if (!context.mobile) {
      row->AddCellFormat("%H", order.c_str());
      row->AddCellFormat("%H", customerPO.c_str());
    }
    row->AddCellFormatWithSortKey(LowerAscii(customer.c_str()).c_str(), "%H", customer.c_str());
    const int64_t total = invoice.GetInt64("Total", 0);
    const int status = invoice.GetPaymentStatus(&context.profile);
    if (!context.mobile) {
      row->AddCellFormat("%H", salesPerson.c_str());
      LShortString amount;
      context.profile.FormatMoney(total, amount, " ");
      row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
      if (draft) {
        row->AddCellWithKey("0", "");
      } else {
        const int64_t due = total - invoice.GetAmountPaid(&context.profile);
        LShortString dueText;
        if (due > 0) context.profile.FormatMoney(due, dueText, " ");
        row->AddCellFormatWithSortKey(std::to_string(due).c_str(), "%H", dueText.c_str());
      }
      row->AddCellFormat("%H", status >= 0 && status <= 3 ? kPaymentStatus[status] : "Unknown");
      AddEmailLink(context, *row, invoice.Key(), customer.c_str());
      AddPdfLink(context, *row, invoice.Key());
      LLongString address;
      address.AppendFormat("invoiceprintview?type=%U&profile=%U&key=%U&cfm=0", m_type.c_str(),
                           context.profile.DataFolder(), invoice.Key());
      row->AddImageLinkCell(address.c_str(), "print.gif", "Print");
      AddShippingLinks(*row, id);
    }
    if (!context.viewer) {
      if (!draft && (status == 0 || status == 2)) {
        LLongString pay;
        pay.AppendFormat("paymentprop?oncancel=invoicelist&onok=invoicelist&invid=%s&type=%U", id.c_str(),
                         m_type.c_str());
        row->AddImageLinkCell(pay.c_str(), "sell.gif", "Apply payment to the invoice");
      } else {
        row->AddCell("");
      }
      if (!context.mobile) {
        row->AddImageLinkCell(edit.c_str(), "edit.gif", "Edit Invoice");
        AddDeleteLink(*row, id, "Delete Invoice");
      }
    }
    context.table.AddRow(std::move(row));
  }

  void AddDeleteLink(LWebTableRow& row, const std::string& id, const char* title) {
    LLongString address;
    address.AppendFormat("%sdelete?type=%U&id=%s", m_kind.kind == kLDraftInvoice ? "invoice"
                                                   : m_kind.kind == kLDraftOrder ? "order"
                                                                                 : "quote",
                         m_type.c_str(), id.c_str());
    row.AddImageLinkCell(address.c_str(), "trash.gif", title);
  }

  void AddEmailLink(RowContext& context, LWebTableRow& row, const char* number, const char* customer) {
    const std::string& email = CustomerEmail(context, customer);
    const char* profileValue = m_request.Session().GetValue("profile");
    LLongString address;
    if (!email.empty())
      address.AppendFormat("recordemailfromlist?type=%d&email=%U&customer=%U&key=%U&profile=%U&typelist=%U",
                           m_kind.documentType, email.c_str(), customer, number, profileValue, m_type.c_str());
    else
      address.AppendFormat("recordemailfromlist?type=%d&customer=%U&key=%U&profile=%U&typelist=%U",
                           m_kind.documentType, customer, number, profileValue, m_type.c_str());
    row.AddImageLinkCell(address.c_str(), "email.gif", "Email");
  }

  void AddPdfLink(RowContext& context, LWebTableRow& row, const char* number) {
    LLongString name, address;
    name.AppendFormat("%s %s %s", context.company.c_str(), m_kind.noun, number);
    address.AppendFormat("generatepdf?type=%d&profile=%U&key=%U&name=%U", m_kind.documentType,
                         context.profile.DataFolder(), number, name.c_str());
    row.AddImageLinkCell(address.c_str(), "pdf.gif", "Save as PDF");
  }

  void AddShippingLinks(LWebTableRow& row, const std::string& id) {
    LLongString address;
    address.AppendFormat("packingslipsaveaspdf?id=%s", id.c_str());
    row.AddImageLinkCell(address.c_str(), "packing-slip.gif", "Save Packing Slip");
    address.Clear();
    address.AppendFormat("shiplabelinstructions?id=%s&type=%U", id.c_str(), m_type.c_str());
    row.AddImageLinkCell(address.c_str(), "ship-label.gif", "Save Ship Label");
    address.Clear();
    address.AppendFormat("invoicelog?type=%U&id=%s", m_type.c_str(), id.c_str());
    row.AddImageLinkCell(address.c_str(), "log.gif", "Log");
  }

  void AddRecurringRows(RowContext& context, const char* folder) {
    const bool invoices = m_kind.kind == kLDraftInvoice;
    std::vector<std::string> keys;
    if (!context.filter.customer.empty()) {
      ListCustomerDocumentKeys(folder, context.filter.customer.c_str(), keys);
    } else {
      LDataTableScan scan(folder);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.emplace_back(scan.Record().Key());
    }
    for (const std::string& key : keys) {
      LInvoiceRecord invoice;
      LOrderRecord order;
      LDataRecord* schedule = invoices ? static_cast<LDataRecord*>(&invoice) : &order;
      if (invoices ? !invoice.ReadForLookup(folder, key.c_str()) : !order.Load(folder, key.c_str())) continue;
      LShortString customer, first, last;
      schedule->GetString("Customer", "", customer);
      if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) continue;
      schedule->GetString("RecurStart", "", first);
      schedule->GetString("RecurLast", "", last);
      const std::string id = LEscapedKeyText(schedule->Key());
      const int interval = schedule->GetInt("RecurInterval", 2);
      const char* intervalText = interval >= 0 && interval <= 7 ? kRecurIntervals[interval] : "?";
      const int64_t total = schedule->GetInt64("Total", 0);
      auto row = std::make_unique<LWebTableRow>();
      if (!context.mobile) {
        for (int column : {1, 3, 5, 6, 7}) row->AddNumericSortColumn(column);
        row->AddCellFormat("<input type=checkbox id=%d name=\"check%s\" value=\"%H\"%s>", 0, "", "", "");
        LLongString text;
        text.AppendFormat("%H", schedule->Key());
        row->AddCellWithIntSortKey(strlen(schedule->Key()) > 3 ? atoi(schedule->Key() + 3) : 0, text.c_str());
      } else {
        row->AddNumericSortColumn(2);
      }
      row->AddCellFormat("%H", customer.c_str());
      if (!context.mobile) {
        LShortString amount;
        context.profile.FormatMoney(total, amount, " ");
        row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
      }
      row->AddCellFormat("%H", intervalText);
      if (!context.mobile) row->AddCellFormat("%H", first.c_str());
      row->AddCellFormat("%H", last.c_str());
      if (!context.mobile) {
        LShortString next;
        const LTime nextTime = invoices ? invoice.GetNextRecurrenceDate() : order.GetNextRecurrenceDate();
        if (!first.IsEmpty() || !last.IsEmpty()) LFormatDate(nextTime, next);
        row->AddCellFormat("%H", next.c_str());
        if (invoices) AddShippingLinks(*row, id);
        if (!context.viewer) {
          LLongString address;
          address.AppendFormat("%sschedule?type=%U&id=%s", invoices ? "invoice" : "order", m_type.c_str(), id.c_str());
          row->AddImageLinkCell(address.c_str(), "edit.gif", "Edit Schedule");
          address.Clear();
          address.AppendFormat("%s?type=%U&id=%s&oldrate=false", m_kind.editPage, m_type.c_str(), id.c_str());
          row->AddImageLinkCell(address.c_str(), "edit.gif", invoices ? "Edit Invoice" : "Edit Order");
        }
        if (!invoices) AddPdfLink(context, *row, schedule->Key());
      }
      if (!context.viewer) AddDeleteLink(*row, id, invoices ? "Delete Recurring Invoice" : "Delete Order");
      context.table.AddRow(std::move(row));
    }
  }

  const SalesListKind& m_kind;
  std::string m_type;
  LWebTopLink m_links[4]{};
  std::string m_addresses[4];
  LWebNavEntry m_nav[5]{};
};

// ---- The period form ----

constexpr int kFormPeriod = 1001;
constexpr int kFormStart = 1002;
constexpr int kFormEnd = 1003;
constexpr int kFormKind = 1004;
constexpr int kFormCustomer = 1005;

const LWebTopLink kPeriodLinks[] = {{"main", "Main", false},
                                    {"logoff", "Log Off", false},
                                    {"help/selectinvoiceperiodweb.html", "Help", true},
                                    {nullptr, nullptr, false}};

constexpr const char kPeriodScript[] =
    "function generateRequest() {var s = document.getElementsByName('%d')[0]; enablectls();"
    "var r = new XMLHttpRequest(); r.open('GET', 'prdselchange?rps=' + s.selectedIndex, true);"
    "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) UpdateCustInfo(r.responseText);};"
    "r.send(null);}\n"
    "function trimAll(sString) {return sString.replace(/^\\s+|\\s+$/g, '');}\n"
    "function UpdateCustInfo(string) {var parts = string.split('&'); for (var i = 0; i < parts.length; i++) "
    "{var at = parts[i].indexOf('='); if (at < 0) continue; var name = trimAll(parts[i].substring(0, at));"
    "var value = parts[i].substring(at + 1); if (name == 'datestart' && value) "
    "document.getElementsByName('%d')[0].value = value; if (name == 'dateend' && value) "
    "document.getElementsByName('%d')[0].value = value;}}\n";

class InvoiceListPeriodPage : public LWebFormPage {
 public:
  InvoiceListPeriodPage(LWebRequest& request, const SalesListKind& kind) : LWebFormPage(request, 0), m_kind(kind) {
    const bool invoices = kind.kind == kLDraftInvoice;
    SetTitle(invoices ? "Select Invoices" : kind.kind == kLDraftOrder ? "Select Sales Orders" : "Select Quotes");
    SetDefaultOnCancel("main");
    okCaption = invoices ? "View Invoices" : kind.kind == kLDraftOrder ? "View Orders" : "View Quotes";
    AddScriptFormat(kPeriodScript, kFormPeriod, kFormStart, kFormEnd);
    AddTopLinks(kPeriodLinks);
    topButtonRow = false;
  }

  bool Authenticate() override { return LCheckWebUserAccess(m_request); }

  void BuildForm() override {
    (void)GetFilterPeriodDates(6, m_start, m_end);
    SetFieldInt(kFormPeriod, 0);
    SetFieldInt(kFormKind, 0);
    SetFieldText(kFormStart, m_start.c_str());
    SetFieldText(kFormEnd, m_end.c_str());
  }

  void WriteBody() override {
    WriteHiddenField("profile", m_request.Session().GetValue("profile"));
    LProfile profile;
    std::vector<std::string> names{"All"};
    if (LOpenSessionBusiness(m_request, profile) && profile.m_customers) {
      LDataTableScan scan(profile.m_customers->Folder());
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) names.emplace_back(scan.Record().Key());
    }
    std::vector<const char*> captions;
    for (const std::string& name : names) captions.push_back(name.c_str());
    WriteSelect(kFormCustomer, "Select Customer:", captions.data(), static_cast<int>(captions.size()));
    static const char* const kKinds[] = {"All", "Recorded", "Draft", "Recurring"};
    WriteSelect(kFormKind,
                m_kind.kind == kLDraftInvoice ? "Select Invoices:"
                : m_kind.kind == kLDraftOrder ? "Select Orders:"
                                              : "Select Quotes:",
                kKinds, m_kind.runPage ? 4 : 3);
    WriteSelectRow(kFormPeriod, "Select Period:", kLListPeriodCaptions, "onchange=\"generateRequest();\"");
    WriteScripts();
    WriteDateFieldRow(kFormStart, "Start Date:");
    WriteDateFieldRow(kFormEnd, "End Date:");
  }

  void WriteFormExtras() override {
    enablingScript.AppendFormat(
        "var p = document.getElementsByName('%d')[0]; var on = !p.disabled && p.selectedIndex > 0;"
        "document.getElementsByName('%d')[0].disabled = !on; document.getElementsByName('%d')[0].disabled = !on;"
        "var b = document.getElementsByName('%d_datepick'); for (var i = 0; i < b.length; i++) b[i].disabled = "
        "p.selectedIndex == 0; b = document.getElementsByName('%d_datepick'); for (var i = 0; i < b.length; i++) "
        "b[i].disabled = p.selectedIndex == 0;\r\n",
        kFormPeriod, kFormStart, kFormEnd, kFormStart, kFormEnd);
  }

  bool OnSubmit() override {
    LShortString start(GetFieldText(kFormStart)), end(GetFieldText(kFormEnd));
    const int period = GetFieldInt(kFormPeriod);
    LTime startTime = 0, endTime = 0;
    LParseDateTime(&startTime, start.c_str(), "00:00:00");
    LParseDateTime(&endTime, end.c_str(), "23:59:59");
    if ((period > 0 && (start.IsEmpty() || end.IsEmpty())) || !LIsValidDateText(start.c_str()) ||
        !LIsValidDateText(end.c_str())) {
      ShowFormError("Invalid dates for the selected period.");
      return false;
    }
    if (startTime > endTime) {
      ShowFormError("End date needs to be after start date.");
      return false;
    }
    const std::string kind = GetFieldSelectedText(kFormKind);
    const char* type = kind == "All" ? "all" : kind == "Recorded" ? "recorded" : kind == "Draft" ? "draft" : "recurring";
    LLongString customer;
    customer.AppendFormat("%U", GetFieldSelectedText(kFormCustomer));
    LLongString target;
    target.AppendFormat("%s?type=%s&filterperiod=%d&filterdatestart=%U&filterdateend=%U&filtercustomer=%s",
                        m_kind.page, type, period, start.c_str(), end.c_str(), customer.c_str());
    Redirect(target.c_str());
    return true;
  }

 private:
  // A drop-down whose value is the chosen index ("$" and a caption select by caption).
  void WriteSelectRow(int id, const char* label, const char* const* captions, const char* attributes) {
    const char* value = GetFieldText(id);
    int chosen = -1;
    std::string caption;
    if (*value == '$')
      caption = value + 1;
    else
      chosen = atoi(value);
    m_request.Printf("<tr><td>%H</td><td><select name=%d id=%d title=\"%H\" %s>", label, id, id, GetFieldTitle(id),
                     attributes);
    for (int i = 0; captions[i]; ++i) {
      const bool selected = chosen >= 0 ? i == chosen : caption == captions[i];
      m_request.Printf("<option value=\"%d$%H\"%s>%H</option>", i, captions[i], selected ? " selected" : "",
                       captions[i]);
    }
    m_request.Printf("</select></td></tr>");
  }

  void WriteDateFieldRow(int id, const char* label) {
    m_request.Printf("<tr><td>");
    WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
    m_request.Printf("</td></tr>");
  }

  const SalesListKind& m_kind;
  LShortString m_start;
  LShortString m_end;
};

}  // namespace

void HandleInvoiceList(LWebRequest& request) {
  // Leaving an invoice page for the list abandons the session's working draft of it.
  LDiscardSessionDraft(request, kLDraftInvoice);
  SalesListPage page(request, kInvoiceList);
  page.Serve();
}

void HandleOrderList(LWebRequest& request) {
  LDiscardSessionDraft(request, kLDraftOrder);
  LDiscardSessionDraft(request, kLDraftInvoice);
  SalesListPage page(request, kOrderList);
  page.Serve();
}

void HandleQuoteList(LWebRequest& request) {
  LDiscardSessionDraft(request, kLDraftQuote);
  LDiscardSessionDraft(request, kLDraftInvoice);
  SalesListPage page(request, kQuoteList);
  page.Serve();
}

void HandleInvoiceListPeriod(LWebRequest& request) {
  InvoiceListPeriodPage page(request, kInvoiceList);
  page.Serve();
}

void HandleOrderListPeriod(LWebRequest& request) {
  InvoiceListPeriodPage page(request, kOrderList);
  page.Serve();
}

void HandleQuoteListPeriod(LWebRequest& request) {
  InvoiceListPeriodPage page(request, kQuoteList);
  page.Serve();
}

void HandlePeriodSelectionChange(LWebRequest& request) {
  const int code = request.ParamInt("rps", 0);
  LShortString start, end;
  if (code != 1) (void)GetFilterPeriodDates(code, start, end);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.Printf(" datestart=%s&dateend=%s", start.c_str(), end.c_str());
}
