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
#include "web/pages/list_filters.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {


const char* const kRecurIntervals[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                       "Quarterly", "6 Monthly",   "Annually", "2 Years"};
const char* const kPaymentStatus[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};

const LWebTopLink kListLinks[] = {{"main", "Main", false},
                                  {"logoff", "Log Off", false},
                                  {"help/invoiceslistweb.html", "Help", true},
                                  {nullptr, nullptr, false}};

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

// The recurring run: the ticked schedules are posted with the session's form token and the answer
// shown; the list then reloads.
constexpr const char kRecurringScript[] =
    "function generateRequest() {var t = findTable(); if (!t) return; var body = 'reservedpara=0'; var n = 0;"
    "for (var i = 1; i < t.rows.length; i++) {var c = t.rows[i].cells; if (!c.length) continue;"
    "if (c[0].textContent == 'There are no items in this list') return;"
    "var box = c[0].getElementsByTagName('input')[0]; if (box && box.checked) {body += '&ref' + n + '=' + "
    "encodeURIComponent(trimAll(c[1].textContent)); n++;}}"
    "listPost('runrecurringinvoice?cust=' + n, body, function(r) {if (r.status == 200) alert(trimAll(r.responseText));"
    "window.location = 'invoicelist?type=recurring';});}\n";

struct Navigation {
  LWebNavEntry tabs[5];
};

class InvoiceListPage : public LWebListPage {
 public:
  explicit InvoiceListPage(LWebRequest& request) : LWebListPage(request, "") {
    SetTitle("Invoices List");
    AddTopLinks(kListLinks);
    m_type = m_request.Param("type", "recorded");
    if (m_type.empty()) m_type = "recorded";
    const bool mobile = LIsMobileBrowser(m_request);
    static const char* const kTypes[] = {"recorded", "draft", "all", "recurring"};
    static const char* const kAddresses[] = {"invoicelist?type=recorded", "invoicelist?type=draft",
                                             "invoicelist?type=all", "invoicelist?type=recurring"};
    static const char* const kDesktopCaptions[] = {"Display Recorded", "Display Draft", "Display Recorded and Draft",
                                                   "Display Recurring"};
    static const char* const kMobileCaptions[] = {"Recorded", "Draft", "All", "Recur"};
    for (int i = 0; i < 4; ++i)
      m_nav.tabs[i] = {kAddresses[i], mobile ? kMobileCaptions[i] : kDesktopCaptions[i], m_type == kTypes[i]};
    m_nav.tabs[4] = {nullptr, nullptr, false};
    SetTabs(m_nav.tabs);
    LAddListFilterScript(*this, "invoicelist", true);
    AddScriptText(kRecurringScript);
  }

  bool Authenticate() override { return LCheckWebUserAccess(m_request); }

  void WriteBody() override {
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    LListFilter filter = LReadListFilter(m_request, profile, "InvoiceList");
    const bool viewer = LIsWebViewer(m_request);
    const bool mobile = LIsMobileBrowser(m_request);
    const bool recurring = m_type == "recurring";

    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    if (mobile)
      table.SetColumns(recurring ? kMobileRecurringColumns : kMobileColumns);
    else
      table.SetColumns(recurring ? kDesktopRecurringColumns : kDesktopColumns);
    if (recurring && !mobile) table.SetSortColumn(1, table.Ascending());
    if (!viewer) {
      if (mobile) {
        table.AddColumn("", 2, 1, false);
      } else {
        table.AddColumn(recurring ? "Schedule" : "Apply Payment", recurring ? 6 : 2, 1, false);
        table.AddColumn("Edit", 2, 1, false);
        table.AddColumn("Delete", 2, 1, false);
      }
    }

    WriteScripts();
    m_request.Printf("<input name=%s type=hidden value=\"%H\">", "type", m_type.c_str());
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>");
    LWriteListFilterBar(*this, profile, filter, !recurring);
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    if (!viewer && !recurring) {
      LLongString address;
      address.AppendFormat("invoiceprop?onok=invoicelist&oncancel=invoicelist&type=%U&dialogtype=invoice",
                           m_type.c_str());
      m_request.Printf("&nbsp;&nbsp;&nbsp;");
      LWriteAddButtonForm(m_request, address.c_str(), "Add New Invoice");
    } else if (!viewer && recurring && !mobile) {
      m_request.Printf("&nbsp;&nbsp;&nbsp;<button type=button %s >%H</button>", "onclick=\"generateRequest();\"",
                       "Run Selected Invoice");
    }
    m_request.Printf("</td></tr></table>");

    RowContext context{profile, table, filter, viewer, mobile, {}, {}, {}};
    LoadCompany(context);
    if (m_type == "all" || m_type == "recorded") AddRows(context, profile.m_invoices->Folder());
    if (m_type == "all" || m_type == "draft") AddRows(context, profile.m_draftInvoices->Folder());
    if (recurring) AddRecurringRows(context, profile.m_recurringInvoices->Folder());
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
    LDataRecord tax;                                      // Misc Tax, for the edit links
    std::unordered_map<std::string, std::string> emails;  // customer -> e-mail, read once each
  };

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

  // The keys to look at: one period's months, or one customer's invoices, else the whole table.
  static bool CandidateKeys(const RowContext& context, const char* folder, std::vector<std::string>& keys) {
    if (context.filter.period != 0)
      return ListInvoiceKeysInMonths(folder, context.filter.start.c_str(), context.filter.end.c_str(), keys);
    if (!context.filter.customer.empty()) {
      ListCustomerDocumentKeys(folder, context.filter.customer.c_str(), keys);
      return true;
    }
    return false;
  }

  void AddRows(RowContext& context, const char* folder) {
    std::vector<std::string> keys;
    if (!CandidateKeys(context, folder, keys)) {
      LDataTableScan scan(folder);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        LShortString date, customer;
        scan.Record().GetString("Date", "", date);
        scan.Record().GetString("Customer", "", customer);
        if (!LListFilterTakesDate(context.filter, date.c_str())) continue;
        if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) continue;
        keys.emplace_back(scan.Record().Key());
      }
    }
    for (const std::string& key : keys) {
      LInvoiceRecord invoice;
      if (!invoice.ReadForLookup(folder, key.c_str())) continue;
      AddInvoiceRow(context, invoice);
    }
  }

  void AddInvoiceRow(RowContext& context, LInvoiceRecord& invoice) {
    LShortString date, customer, order, customerPO, salesPerson;
    invoice.GetString("Date", "", date);
    invoice.GetString("Customer", "", customer);
    if (!LListFilterTakesDate(context.filter, date.c_str())) return;
    if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) return;
    invoice.GetString("OrderNumber", "", order);
    invoice.GetString("CustomerPO", "", customerPO);
    invoice.GetString("SalesPerson", "", salesPerson);
    const std::string id = LEscapedKeyText(invoice.Key());
    const bool draft = invoice.IsDraft();
    LLongString edit;
    if (!context.viewer && !draft && HaveInvoiceTaxRatesChanged(context.tax, invoice))
      edit.AppendFormat("ratechanged?class=invoiceprop&type=%U&id=%s", m_type.c_str(), id.c_str());
    else
      edit.AppendFormat("invoiceprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());

    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    if (!context.mobile) {
      row->AddNumericSortColumn(2);
      row->AddNumericSortColumn(6);
    }
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    if (context.mobile) {
      row->AddLinkCell(edit.c_str(), invoice.Key());
    } else if (draft && strlen(invoice.Key()) > 3) {
      LLongString text;
      text.AppendFormat("%H", invoice.Key());
      row->AddCellWithIntSortKey(atoi(invoice.Key() + 3), text.c_str());
    } else {
      row->AddCellFormatWithSortKey(invoice.Key(), "%H", invoice.Key());
    }
    if (!context.mobile) {
      row->AddCellFormat("%H", order.c_str());
      row->AddCellFormat("%H", customerPO.c_str());
    }
    std::string lower(customer.c_str());
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    row->AddCellFormatWithSortKey(lower.c_str(), "%H", customer.c_str());
    const std::string& email = CustomerEmail(context, customer.c_str());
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
      AddDocumentLinks(context, *row, invoice.Key(), id, customer.c_str(), email);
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
    address.AppendFormat("invoicedelete?type=%U&id=%s", m_type.c_str(), id.c_str());
    row.AddImageLinkCell(address.c_str(), "trash.gif", title);
  }

  void AddDocumentLinks(RowContext& context, LWebTableRow& row, const char* number, const std::string& id,
                        const char* customer, const std::string& email) {
    const char* profileValue = m_request.Session().GetValue("profile");
    LLongString address;
    if (!email.empty())
      address.AppendFormat("recordemailfromlist?type=%d&email=%U&customer=%U&key=%U&profile=%U&typelist=%U", 1,
                           email.c_str(), customer, number, profileValue, m_type.c_str());
    else
      address.AppendFormat("recordemailfromlist?type=%d&customer=%U&key=%U&profile=%U&typelist=%U", 1, customer,
                           number, profileValue, m_type.c_str());
    row.AddImageLinkCell(address.c_str(), "email.gif", "Email");
    LLongString name;
    name.AppendFormat("%s %s %s", context.company.c_str(), "Invoice", number);
    address.Clear();
    address.AppendFormat("generatepdf?type=%d&profile=%U&key=%U&name=%U", 1, context.profile.DataFolder(), number,
                         name.c_str());
    row.AddImageLinkCell(address.c_str(), "pdf.gif", "Save as PDF");
    address.Clear();
    address.AppendFormat("invoiceprintview?type=%U&profile=%U&key=%U&cfm=0", m_type.c_str(),
                         context.profile.DataFolder(), number);
    row.AddImageLinkCell(address.c_str(), "print.gif", "Print");
    AddShippingLinks(row, id);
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
    std::vector<std::string> keys;
    if (!context.filter.customer.empty()) {
      ListCustomerDocumentKeys(folder, context.filter.customer.c_str(), keys);
    } else {
      LDataTableScan scan(folder);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.emplace_back(scan.Record().Key());
    }
    for (const std::string& key : keys) {
      LInvoiceRecord schedule;
      if (!schedule.ReadForLookup(folder, key.c_str())) continue;
      LShortString customer, first, last;
      schedule.GetString("Customer", "", customer);
      if (!context.filter.customer.empty() && context.filter.customer != customer.c_str()) continue;
      schedule.GetString("RecurStart", "", first);
      schedule.GetString("RecurLast", "", last);
      const std::string id = LEscapedKeyText(schedule.Key());
      const int interval = schedule.GetInt("RecurInterval", 2);
      const char* intervalText = interval >= 0 && interval <= 7 ? kRecurIntervals[interval] : "?";
      const int64_t total = schedule.GetInt64("Total", 0);
      auto row = std::make_unique<LWebTableRow>();
      if (!context.mobile) {
        for (int column : {1, 3, 5, 6, 7}) row->AddNumericSortColumn(column);
        row->AddCellFormat("<input type=checkbox id=%d name=\"check%s\" value=\"%H\"%s>", 0, "", "", "");
        LLongString text;
        text.AppendFormat("%H", schedule.Key());
        row->AddCellWithIntSortKey(strlen(schedule.Key()) > 3 ? atoi(schedule.Key() + 3) : 0, text.c_str());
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
        if (!first.IsEmpty() || !last.IsEmpty()) LFormatDate(schedule.GetNextRecurrenceDate(), next);
        row->AddCellFormat("%H", next.c_str());
        AddShippingLinks(*row, id);
        if (!context.viewer) {
          LLongString address;
          address.AppendFormat("invoiceschedule?type=%U&id=%s", m_type.c_str(), id.c_str());
          row->AddImageLinkCell(address.c_str(), "edit.gif", "Edit Schedule");
          address.Clear();
          address.AppendFormat("invoiceprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
          row->AddImageLinkCell(address.c_str(), "edit.gif", "Edit Invoice");
        }
      }
      if (!context.viewer) AddDeleteLink(*row, id, "Delete Recurring Invoice");
      context.table.AddRow(std::move(row));
    }
  }

  std::string m_type;
  Navigation m_nav{};
};

}  // namespace

void HandleInvoiceList(LWebRequest& request) {
  // Leaving an invoice page for the list abandons the session's working draft of it.
  LDiscardSessionDraft(request, kLDraftInvoice);
  LServeWebPage<InvoiceListPage>(request);
}

void HandleInvoiceListPeriod(LWebRequest& request) {
  static const char* const kKinds[] = {"All", "Recorded", "Draft", "Recurring", nullptr};
  static const LListPeriodForm kForm = {"Select Invoices", "View Invoices", "help/selectinvoiceperiodweb.html",
                                        "invoicelist", kKinds, true, true};
  LServeListPeriodPage(request, kForm);
}

void HandlePeriodSelectionChange(LWebRequest& request) {
  const int code = request.ParamInt("rps", 0);
  LShortString start, end;
  if (code != 1) (void)GetFilterPeriodDates(code, start, end);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.Printf(" datestart=%s&dateend=%s", start.c_str(), end.c_str());
}
