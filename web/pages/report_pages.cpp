// The report menu, the report parameter forms and the consolidated report page.
#include "web/pages/report_pages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/period_bounds.h"
#include "business/tax/business_text.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/string_map.h"
#include "reports/consolidation.h"
#include "web/actions/page_table.h"
#include "web/actions/report_actions.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/sales_common.h"
#include "web/server/form_fields.h"
#include "web/server/page_registry.h"
#include "web/users/web_accounts.h"

namespace {

// Both names are request addresses handed to HandOver: ReportPeriodPage::OnSubmit sends the
// browser to the first and ReportDatePage::OnSubmit to the second, after the parameters have been
// put in the session.
constexpr const char kDownloadPeriod[] = "generatereportperiod";
constexpr const char kDownloadDate[] = "generatereportdate";

// The requests of the date choices and the filling of the date fields from their answers.
constexpr const char kReportFormScript[] =
    "function trimAll(sString) {return String(sString).replace(/^\\s+|\\s+$/g, '');}\n"
    "function replyPairs(text) {var pairs = {}, parts = String(text).split('&');\n"
    " for (var i = 0; i < parts.length; i++) {var eq = parts[i].indexOf('=');\n"
    "  if (eq > 0) pairs[trimAll(parts[i].substr(0, eq))] = parts[i].substr(eq + 1);}\n"
    " return pairs;}\n"
    "function askReport(url, handler) {var r = new XMLHttpRequest(); r.open('GET', url, true);\n"
    " r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) handler(r.responseText);};\n"
    " r.send();}\n"
    "function setField(id, value) {var f = document.getElementById(id); if (f) f.value = value;}\n";

// reportperiod: the period groups, the customer list and its Select All.
constexpr const char kReportPagesPeriodScript[] =
    "function UpdateCustInfo(text) {var p = replyPairs(text), second = (p.index || '1') == '2';\n"
    " setField(second ? '1007' : '1002', p.start || ''); setField(second ? '1008' : '1003', p.end || '');}\n"
    "function generateRequest(index) {var s = document.getElementById(index == 2 ? '1006' : '1001');\n"
    " askReport('cbrpselchange?index=' + index + '&rps=' + s.selectedIndex, UpdateCustInfo);}\n"
    "function generateRequestForCustomers() {var s = document.getElementById('1001');\n"
    " askReport('cbrpselchangeforcustomers?rps=' + s.selectedIndex, UpdateCustInfo);}\n"
    "function CheckAll() {var all = document.getElementById('1009'), rows = document.getElementById('rowscount');\n"
    " if (!all || !rows) return; var n = parseInt(rows.value, 10) || 0;\n"
    " for (var i = 0; i < n; i++) {var c = document.getElementById(String(2000 + 2 * i)); if (c) c.checked = all.checked;}}\n"
    "function doOnChangeCustomer(box) {if (!box.checked) document.getElementById('1009').checked = false;}\n"
    "window.addEventListener('load', CheckAll, false);\n";

// reportdate, reportperiod1 and reportdatef: one date from the choice's request.
constexpr const char kDateScriptFormat[] =
    "function UpdateCustInfo(text) {var p = replyPairs(text); if (p.date) setField('1002', p.date);}\n"
    "function generateRequest() {var s = document.getElementById('1001');\n"
    " askReport('%s?rps=' + s.selectedIndex, UpdateCustInfo);}\n";

// LFormatDate fills a buffer that lives in this function, so the text is returned as a
// std::string, which holds its own copy.
std::string ReportPagesTodayText() {
  LShortString text;
  LFormatDate(LCurrentTime(), text);
  return text.c_str();
}

// The sort captions of the reports that offer a sort column.
struct SortColumns {
  // The same number that kMenu carries in its last column and that the forms pass on as the
  // parameter report.
  int report;
  // The place of a caption in the list is what matters to the report: OnSubmit passes the choice
  // on as the number sortColumn, counted from 0. For report 18, "Due Date" is column 1 and
  // "Payment Ref" is column 4, so inserting or reordering captions changes which column a choice
  // stands for.
  std::vector<const char*> captions;
};
const SortColumns kSortColumns[] = {
    {1, {"Customer", "Balance", "Due Date", "Days Overdue", "Last Invoice"}},
    {2, {"Date", "Order", "Customer", "Salesperson", "Status", "Amount"}},
    {3, {"Date", "Invoice", "Customer", "Salesperson", "Status", "Shipping", "Tax", "Amount"}},
    {4, {"Date", "Quote", "Customer", "Salesperson", "Status", "Amount"}},
    {5, {"Date", "Customer", "Invoice", "Method", "Amount"}},
    {6, {"Salesperson", "Percent", "Sales"}},
    {7, {"Item", "Description", "Qty", "Value", "Sold Value"}},
    {8, {"Item", "Description", "Qty", "Selling price", "Purchase price"}},
    {17, {"Item", "Description", "Qty"}},
    {18, {"Date", "Due Date", "Ref", "Supplier", "Payment Ref"}},
    {19, {"Name", "Address", "Balance", "Due Date", "Last Invoice", "Phone"}},
    {20, {"Customer", "Total Invoice Amount", "Total Payment Amount"}},
    {21, {"Date", "Supplier", "Ref", "Method", "Amount"}},
};
// Null means the report offers no sort column, and ReportPeriodPage::WriteBody then leaves the
// list out. Reports 10 and 22, for example, have no entry.
const SortColumns* SortColumnsOf(int report) {
  for (const SortColumns& entry : kSortColumns)
    if (entry.report == report) return &entry;
  return nullptr;
}

// The common settings of the four parameter forms.
class ReportFormPage : public LWebFormPage {
 public:
  // dateScript is the request that answers a date choice, put into kDateScriptFormat.
  // ReportPeriodPage passes null because its own script defines functions of the same names,
  // UpdateCustInfo and generateRequest, and only one definition of each could take effect. A
  // business that does not open does not stop the page: m_opened stays false and the derived pages
  // then draw empty lists.
  ReportFormPage(LWebRequest& request, const char* help, const char* dateScript) : LWebFormPage(request, 0) {
    SetReportForm("Reports", "reports", help);
    AddScriptText(kReportFormScript);
    if (dateScript) AddScriptFormat(kDateScriptFormat, dateScript);
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    // Taken from the address when the form is first opened and from the hidden row when it is
    // posted; -1 when neither names a report.
    m_report = m_request.ParamInt("report", -1);
  }

 protected:
  // The form is laid out as table rows, so a hidden field needs a row and cell of its own to be
  // valid HTML there; the zero padding keeps that row from taking up visible space.
  void WriteHiddenRow(const char* name, const char* value) {
    m_request.Printf("<tr><td style='padding:0px'>");
    WriteHiddenField(name, value);
    m_request.Printf("</td></tr>");
  }
  void WriteCommonHidden() {
    WriteHiddenRow("report", std::to_string(m_report).c_str());
  }
  // The row is drawn from the field's current text, so a form shown again after a refused answer
  // keeps the date the user typed.
  void WriteDateRow(int id, const char* label) {
    m_request.Printf("<tr><td>");
    WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
    m_request.Printf("</td></tr>");
  }
  // onChange is script text placed in a data-onchange attribute, not in an inline handler:
  // "generateRequest(1);" becomes data-onchange="generateRequest(1);". The scripts send only the
  // selected place in the list, so the order of texts must agree with what the answering request
  // expects.
  void WriteChoices(int id, const char* label, const char* const* texts, int count, const char* onChange) {
    std::vector<std::string> choices(texts, texts + count);
    LLongString attributes;
    attributes.AppendFormat("data-onchange=\"%A\"", onChange);
    WriteChoiceList(id, label, choices, attributes.c_str());
  }
  // A date typed into a field; false, with the form's error, for one that is empty or no date.
  bool ReadPeriod(int startId, int endId) {
    const std::string start = GetFieldTextTrimmed(startId), end = GetFieldTextTrimmed(endId);
    if (start.empty() || end.empty() || !LIsValidDateText(start.c_str()) || !LIsValidDateText(end.c_str())) {
      ShowFormError("Invalid dates for the selected period.");
      return false;
    }
    // The two texts are compared as strings once both have passed as dates. Equal dates are
    // accepted, so a period may be a single day.
    if (end < start) {
      ShowFormError("End date needs to be after start date.");
      return false;
    }
    return true;
  }
  // Keeps the parameters as the session's form sessionValue and moves the browser to the
  // download page of download.
  bool HandOver(const char* sessionValue, const LStringMap& parameters, const char* download) {
    // The parameters travel in the session and not in the address, so they have to be written
    // before the browser is sent to the download. Each kind of report uses its own session value
    // (periodReport, dateReport, consReport), so the parameters of one kind do not overwrite those
    // of another.
    LWriteSessionForm(m_request.Session(), sessionValue, parameters);
    Redirect(LReportRedirectAddress(download, "reports").c_str());
    // Constant, so that an OnSubmit can end with "return HandOver(...)" as its success result.
    return true;
  }
  const char* ProfileValue() { return m_request.Session().GetValue("profile"); }

  LProfile m_profile;
  bool m_opened = false;
  int m_report = -1;
};

// ---- reportperiod ----

class ReportPeriodPage : public ReportFormPage {
 public:
  // The flags come from the address kMenu builds and decide which parts of the form exist. All
  // default to off except sorted, which a menu entry has to switch off. For example
  // "sorted=0&secondperiod=1&" with report 22 gives two period groups and no Descending or
  // Ascending buttons, and also no sort list, because kSortColumns has no entry 22.
  explicit ReportPeriodPage(LWebRequest& request)
      : ReportFormPage(request, HelpOf(request), nullptr),
        m_withAccounts(request.ParamFlag("withaccounts", false)),
        m_withCustomers(request.ParamFlag("withcustomers", false)),
        m_withCustomerList(request.ParamFlag("withcustomerlist", false)),
        m_customerOnly(request.ParamFlag("withcustomeronly", false)),
        m_secondPeriod(request.ParamFlag("secondperiod", false)),
        m_sorted(request.ParamFlag("sorted", true)) {
    topButtonRow = false;
    AddScriptText(kReportPagesPeriodScript);
  }

  // The first group starts with the dates of period choice 2 and the second with those of choice
  // 3, reusing the same two strings. When the business is not open both groups start empty. Select
  // All (1009) starts ticked, but the customer boxes get no text here: the page's script copies
  // the state of Select All to them when the page loads.
  void BuildForm() override {
    std::string start, end;
    if (m_opened) LReportPeriodDates(m_profile, 2, LCurrentTime(), start, end);
    SetFieldText(1002, start.c_str());
    SetFieldText(1003, end.c_str());
    if (m_opened) LReportPeriodDates(m_profile, 3, LCurrentTime(), start, end);
    SetFieldText(1007, start.c_str());
    SetFieldText(1008, end.c_str());
    SetFieldText(1009, "1");
    SetRadioChecked(4000, true);
  }

  void WriteBody() override {
    WriteCommonHidden();
    // The constructor reads these flags from the request, so the posted form must bring them back.
    // Without these rows an answer would be read as one from a plain period form, and OnSubmit
    // would skip the customer list and the second period. A new flag needs a row here as well as a
    // line in the constructor.
    for (const auto& [name, on] : {std::pair<const char*, bool>{"withaccounts", m_withAccounts},
                                   {"withcustomers", m_withCustomers},
                                   {"withcustomerlist", m_withCustomerList},
                                   {"withcustomeronly", m_customerOnly},
                                   {"secondperiod", m_secondPeriod},
                                   {"sorted", m_sorted}})
      WriteHiddenRow(name, on ? "1" : "0");
    // At most one chooser is drawn, in this order of precedence. No entry of kMenu sets two of
    // these flags together.
    if (m_withAccounts) {
      std::vector<std::string> accounts;
      if (m_opened)
        for (const LAllocationAccount& account : LAllocationAccounts(m_profile))
          accounts.push_back(account.number + " " + account.description);
      WriteChoiceList(1004, "Select Account:", accounts, "");
    } else if (m_withCustomers) {
      WriteChoiceList(1005, "Select Customer:", Customers(), "");
    } else if (m_withCustomerList || m_customerOnly) {
      WriteCustomerList();
    }
    // A report by customer alone has no period: the dates are not drawn here, not checked in
    // OnSubmit, and handed over as empty texts.
    if (!m_customerOnly) {
      if (m_secondPeriod) m_request.Printf("<tr><td colspan=2><fieldset><legend>This period</legend><table>");
      WriteChoices(1001, "Select Period:", kReportPeriodChoices, kReportPeriodChoiceCount, "generateRequest(1);");
      WriteDateRow(1002, "Start Date:");
      WriteDateRow(1003, "End Date:");
      if (m_secondPeriod) {
        m_request.Printf("</table></fieldset></td></tr>"
                         "<tr><td colspan=2><fieldset><legend>Previous period</legend><table>");
        // The 2 makes the script read list 1006 and send index=2. When the reply carries that
        // index back, the script fills 1007 and 1008; otherwise it fills 1002 and 1003.
        WriteChoices(1006, "Select Period:", kReportPeriodChoices, kReportPeriodChoiceCount, "generateRequest(2);");
        WriteDateRow(1007, "Start Date:");
        WriteDateRow(1008, "End Date:");
        m_request.Printf("</table></fieldset></td></tr>");
      }
    }
    WriteCheckBox(3000, "Save Report as CSV");
    // The body shows the sort columns of the invoices report when no report is named.
    if (const SortColumns* sort = SortColumnsOf(m_request.ParamInt("report", 3))) {
      std::vector<std::string> captions(sort->captions.begin(), sort->captions.end());
      WriteChoiceList(1011, "Sort by Column:", captions, "");
    }
    // The buttons share the name rbg40, which makes them exclude each other. BuildForm selects
    // 4000, so the order is descending unless the user picks 4001.
    if (m_sorted && !m_customerOnly) {
      for (const auto& [id, label] : {std::pair<int, const char*>{4000, "Descending"}, {4001, "Ascending"}})
        m_request.Printf("<tr><td></td><td><label class=check><input type=radio name=rbg40 id=%d value=%d%s>%H</label>"
                         "</td></tr>",
                         id, id, IsRadioChecked(id) ? " checked" : "", label);
    }
  }

  // Every check comes before HandOver, so a refused answer stores nothing in the session.
  // Returning false leaves the error set for the form: on field 1009 for a missing customer, or
  // through ShowFormError for dates.
  bool OnSubmit() override {
    const bool customerList = m_withCustomerList || m_customerOnly;
    LStringMap parameters;
    int ticked = 0;
    if (customerList) {
      const std::vector<std::string> customers = Customers();
      // rowscount is posted by the browser, so it is held between 0 and the length of the server's
      // own list. A posted 5000 with 12 customers looks at 12 boxes, and customers[i] cannot be
      // read past its end.
      const int rows = std::clamp(m_request.ParamInt("rowscount", 0), 0, static_cast<int>(customers.size()));
      for (int i = 0; i < rows; ++i) {
        // The name is the server's own, by the box's place: a posted name is never trusted.
        if (!*GetFieldText(2000 + 2 * i)) continue;
        // The numbering counts ticked customers, not rows, so the keys have no gaps. Ticks on the
        // first and third customer give multiCus0 and multiCus1, and iCustomers is then 2.
        parameters.Set(("multiCus" + std::to_string(ticked++)).c_str(), customers[static_cast<size_t>(i)].c_str());
      }
      if (ticked == 0) {
        SetFieldError(1009, "Please select a customer.");
        return false;
      }
    }
    if (!m_customerOnly && !ReadPeriod(1002, 1003)) return false;
    // The second period is checked in itself only; it is not compared with the first, so the two
    // may overlap or come in either order.
    if (m_secondPeriod && !ReadPeriod(1007, 1008)) return false;
    // The list entries were written as number, space, description, and only the part before the
    // first space is handed over: "1200 Main account" becomes "1200". This relies on account
    // numbers having no space. A text without a space is kept whole, since substr then takes
    // everything.
    std::string account = GetFieldSelectedText(1004);
    account = account.substr(0, account.find(' '));
    parameters.Set("outputType", *GetFieldText(3000) ? "csv" : "pdf");
    parameters.Set("bShowSecondPeriodGroup", m_secondPeriod ? "1" : "0");
    parameters.Set("bShowWithCustomerList", customerList ? "1" : "0");
    parameters.Set("periodStart", m_customerOnly ? "" : GetFieldTextTrimmed(1002).c_str());
    parameters.Set("periodEnd", m_customerOnly ? "" : GetFieldTextTrimmed(1003).c_str());
    // A negative value becomes 0, so the report receives the first column rather than a column
    // below the range.
    parameters.Set("sortColumn", std::to_string(std::max(0, GetFieldInt(1011))).c_str());
    parameters.Set("sortAscending", IsRadioChecked(4001) ? "1" : "0");
    if (m_secondPeriod) {
      parameters.Set("periodStart2", GetFieldTextTrimmed(1007).c_str());
      parameters.Set("periodEnd2", GetFieldTextTrimmed(1008).c_str());
    }
    if (customerList) parameters.Set("iCustomers", std::to_string(ticked).c_str());
    parameters.Set("customer", GetFieldSelectedText(1005));
    parameters.Set("account", account.c_str());
    parameters.Set("reportType", std::to_string(m_report).c_str());
    parameters.Set("profile", ProfileValue());
    return HandOver("periodReport", parameters, kDownloadPeriod);
  }

 private:
  // Static and working from the request because it runs while the base class is being constructed,
  // when the flag members of this class have no values yet. withaccounts is tested first and wins
  // if both flags are set.
  static const char* HelpOf(LWebRequest& request) {
    if (request.ParamFlag("withaccounts", false)) return "help/selectaccountsperiodweb.html";
    if (request.ParamFlag("withcustomeronly", false)) return "help/selectcustomersweb.html";
    return "help/selectcustomersperiodweb.html";
  }
  // The list is kept for the life of the page object, so that OnSubmit and a redraw after an error
  // number the customers from the same list. A table without customers leaves the list empty and
  // is read again on each call.
  std::vector<std::string> Customers() {
    if (!m_opened) return {};
    if (m_customers.empty()) m_customers = LTableKeys(m_profile, "Customers");
    return m_customers;
  }
  // The customer at place i gets the box 2000 + 2 * i, so the third one is 2004. OnSubmit and the
  // script function CheckAll compute the same ids, and all three places must change together. The
  // hidden rowscount tells the script how many boxes there are and is what OnSubmit reads back.
  void WriteCustomerList() {
    m_request.Printf("<tr><td colspan=2>Select Customers:</td></tr>"
                     "<tr><td></td><td><label class=check><input type=checkbox name=1009 id=1009 value=1%s "
                     "data-onclick='CheckAll()'>Select All</label>",
                     *GetFieldText(1009) ? " checked" : "");
    // OnSubmit sets the error on 1009 when no box is ticked. The page writes this check box by
    // hand, so it also has to write the message beside it.
    if (InvalidField() == 1009) m_request.Printf(" <span class=fielderror>Please select a customer.</span>");
    m_request.Printf("</td></tr><tr><td colspan=2><div class=scrolltable style='max-height:300px;overflow:auto'>");
    const std::vector<std::string> customers = Customers();
    LWebTable table;
    table.AddColumn("", 2, 0, false);
    table.AddColumn("Customers", 60, 0, false);
    for (size_t i = 0; i < customers.size(); ++i) {
      const int id = 2000 + 2 * static_cast<int>(i);
      auto row = std::make_unique<LWebTableRow>();
      row->AddCellFormat("<input data-onchange='doOnChangeCustomer(this);' type=checkbox id=%d name=\"%d\" value=1%s>", id,
                         id, *GetFieldText(id) ? " checked" : "");
      row->AddCellFormat("<label for=%d>%H</label>", id, customers[i].c_str());
      table.AddRow(std::move(row));
    }
    table.Write(m_request, 100, false);
    m_request.Printf("</div></td></tr>");
    WriteHiddenRow("rowscount", std::to_string(customers.size()).c_str());
  }

  bool m_withAccounts, m_withCustomers, m_withCustomerList, m_customerOnly, m_secondPeriod, m_sorted;
  std::vector<std::string> m_customers;
};

// ---- reportdate, reportdatef and reportperiod1 ----

class ReportDatePage : public ReportFormPage {
 public:
  // periodEnd switches three things that belong together: the request that answers a choice, the
  // list of choices, and the report made. The script sends only the place of the choice, so
  // pairing one list with the other request would fill in the date of a different choice.
  ReportDatePage(LWebRequest& request, bool periodEnd)
      : ReportFormPage(request, "help/selectdate.html", periodEnd ? "cbdtfselchange" : "cbdtselchange"),
        m_periodEnd(periodEnd) {
    topButtonRow = periodEnd;
  }
  // The page table names a page by its type and serves it from the request alone, so the as-at
  // form needs a constructor with just that argument.
  explicit ReportDatePage(LWebRequest& request) : ReportDatePage(request, false) {}

  void BuildForm() override { SetFieldText(1002, ReportPagesTodayText().c_str()); }

  void WriteBody() override {
    WriteCommonHidden();
    if (m_periodEnd) {
      WriteChoices(1001, "Select Date:", kPeriodEndDateChoices, kPeriodEndDateChoiceCount, "generateRequest();");
    } else {
      WriteChoices(1001, "Select Date:", kAsAtDateChoices, kAsAtDateChoiceCount, "generateRequest();");
    }
    WriteDateRow(1002, "Date:");
    WriteCheckBox(3000, "Save Report as CSV");
  }

  bool OnSubmit() override {
    std::string date;
    // On success date holds the text that is handed over; on failure the message is attached to
    // field 1002 and nothing is stored.
    if (!ReadDateField(1002, "Please enter a valid date.", date)) return false;
    // The period-end page makes the balance sheet alone, as the as-at page does.
    const int report = m_periodEnd ? 9 : m_report;
    LStringMap parameters;
    parameters.Set("outputType", *GetFieldText(3000) ? "csv" : "pdf");
    parameters.Set("periodDate", date.c_str());
    // The date form calls the report number type, while the period form calls it reportType. The
    // keys belong to separate session forms and are not interchangeable.
    parameters.Set("type", std::to_string(report).c_str());
    parameters.Set("profile", ProfileValue());
    return HandOver("dateReport", parameters, kDownloadDate);
  }

 private:
  bool m_periodEnd;
};

// A type of its own only so that the page table can serve the period-end form under its own
// address; it passes true and inherits everything else.
class ReportDateFPage : public ReportDatePage {
 public:
  explicit ReportDateFPage(LWebRequest& request) : ReportDatePage(request, true) {}
};

// An account and a date; no report reads them, so Generate returns to the report menu.
class ReportPeriod1Page : public ReportFormPage {
 public:
  explicit ReportPeriod1Page(LWebRequest& request)
      : ReportFormPage(request, "help/selectdate.html", "cbdtselchange"),
        m_withAccounts(request.ParamFlag("withaccounts", false)) {}

  void BuildForm() override { SetFieldText(1002, ReportPagesTodayText().c_str()); }

  void WriteBody() override {
    WriteCommonHidden();
    WriteHiddenRow("withaccounts", m_withAccounts ? "1" : "0");
    if (m_withAccounts) {
      std::vector<std::string> accounts;
      if (m_opened)
        for (const LAllocationAccount& account : LAllocationAccounts(m_profile))
          accounts.push_back(account.number + " " + account.description);
      // Field numbers have meaning within one page only: 1003 is the account list here and the end
      // date on the period form.
      WriteChoiceList(1003, "Select Account:", accounts, "");
    }
    WriteChoices(1001, "Select Date:", kAsAtDateChoices, kAsAtDateChoiceCount, "generateRequest();");
    WriteDateRow(1002, "Date:");
  }

 private:
  bool m_withAccounts;
};

// ---- reports ----

struct MenuEntry {
  const char* caption;  // null: the sales tax report, named from the business's label
  const char* kind;     // "period", "date", "direct" or a page name
  const char* flags;    // the reportperiod parameters before report
  // Passed as the report number by the period, date and direct links. It is 0 for the entries that
  // lead to a page of their own, whose links carry no number.
  int report;
};
// The rows appear on the page in this order. WriteBody puts report= directly after the flags, so
// every non-empty flags text must end with "&": "sorted=0&withaccounts=1&" and 12 give
// reportperiod?sorted=0&withaccounts=1&report=12.
const MenuEntry kMenu[] = {
    {"Balance Sheet", "date", "", 9},
    {"Chart Of Accounts", "direct", "", 11},
    {"Income Statement", "period", "sorted=0&", 10},
    {"Income Statement Analysis", "period", "sorted=0&secondperiod=1&", 22},
    {"Account Enquiry", "period", "sorted=0&withaccounts=1&", 12},
    {"Cash Flow Statement", "period", "sorted=0&", 13},
    {"Trial Balance", "period", "sorted=0&", 14},
    {"Unpaid Accounts Report", "direct", "", 1},
    {"Invoices Report", "period", "withcustomerlist=1&", 3},
    {"Quotes Report", "period", "withcustomerlist=1&", 4},
    {"Orders Report", "period", "withcustomerlist=1&", 2},
    {"Sales Invoice Payment Report", "period", "withcustomerlist=1&", 5},
    {"Salesperson Report", "period", "", 6},
    {"Item Sales Report", "period", "", 7},
    {"Items Per Customer Report", "period", "withcustomers=1&", 17},
    {"Customers Report", "direct", "", 19},
    {"Customer Sales Report", "period", "withcustomerlist=1&", 20},
    {"Inventory Report", "direct", "", 8},
    {"Reconciliation Report", "period", "withaccounts=1&", 15},
    {nullptr, "period", "sorted=0&", 16},
    {"Accounts Payable Report", "period", "", 18},
    {"Payments of Accounts Payable", "period", "", 21},
    {"Consolidated Reports", "consolreport", "", 0},
    {"Mileage Reports", "mileagereports", "", 0},
    {"Aging Report", "period", "withcustomeronly=1&", 27},
    {"Budget Reports", "budgetreports", "", 0},
};

// A direct report is first asked for its number of items, and the browser moves to generatereport
// only if there are some. generateReport(11, 1) requests getreportitemcount?rep=11&csv=1; a reply
// of "id=11&csv=1&count=40" opens generatereport?report=11&csv=1, while a count that is missing,
// empty or 0 shows the alert and leaves the menu in place.
constexpr const char kMenuScript[] =
    "function trimAll(sString) {return String(sString).replace(/^\\s+|\\s+$/g, '');}\n"
    "function DisplayReport(text) {var parts = String(text).split('&'), id = null, csv = null, count = null;\n"
    " for (var i = 0; i < parts.length; i++) {var eq = parts[i].indexOf('='); if (eq < 0) continue;\n"
    "  var name = trimAll(parts[i].substr(0, eq)), value = parts[i].substr(eq + 1);\n"
    "  if (name == 'id') id = value; else if (name == 'csv') csv = value; else if (name == 'count') count = value;}\n"
    " if (count === null || count == '' || count == '0') {\n"
    "  alert('There are currently no information available for this report.'); return;}\n"
    " if (id !== null) window.location = 'generatereport?report=' + encodeURIComponent(id) +\n"
    "  (csv !== null ? '&csv=' + encodeURIComponent(csv) : '');}\n"
    "function generateReport(repid, bCsv) {var r = new XMLHttpRequest();\n"
    " r.open('GET', 'getreportitemcount?rep=' + repid + '&csv=' + bCsv, true);\n"
    " r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) DisplayReport(r.responseText);};\n"
    " r.send(); return false;}\n";

class ReportsPage : public LWebPage {
 public:
  explicit ReportsPage(LWebRequest& request) : LWebPage(request, "Reports") {
    AddTopLinks(LStandardTopLinks("help/tasks_reports.html"));
  }
  // The session is changed only after the base class has accepted the request, and id is written
  // only when it holds something, so opening the menu repeatedly does not set it again.
  bool Authenticate() override {
    if (!LWebPage::Authenticate()) return false;
    // No document is current any more.
    if (*m_request.Session().GetValue("id")) m_request.Session().SetValue("id", "");
    return true;
  }

  void WriteBody() override {
    AddScriptText(kMenuScript);
    LWebTable table;
    table.AddColumn("", 100, 0, false);
    for (const MenuEntry& entry : kMenu) {
      std::string caption = entry.caption ? entry.caption : SalesTaxCaption();
      auto row = std::make_unique<LWebTableRow>();
      // Copied into a std::string so that == compares the text; on the const char pointers it
      // would compare addresses.
      const std::string kind = entry.kind;
      if (kind == "period") {
        row->AddCellFormat("<a href=\"reportperiod?%sreport=%d\">%H</a>", entry.flags, entry.report, caption.c_str());
      } else if (kind == "date") {
        row->AddCellFormat("<a href=\"reportdate?report=%d\">%H</a>", entry.report, caption.c_str());
      } else if (kind == "direct") {
        row->AddCellFormat("<a href=\"#\" data-onclick=\"generateReport(%d, 0)\">%H</a>&nbsp;&nbsp;"
                           "<a href=\"#\" data-onclick=\"generateReport(%d, 1)\">(CSV)</a>",
                           entry.report, caption.c_str(), entry.report);
      } else if (LWebPageIsServed(m_request, entry.kind)) {
        // For the remaining kinds the kind itself is the address of the page. When the server does
        // not serve that page for this request, the caption is written without a link, so the menu
        // keeps its row but leads nowhere.
        row->AddCellFormat("<a href=\"%s\">%H</a>", entry.kind, caption.c_str());
      } else {
        row->AddCellFormat("%H", caption.c_str());
      }
      table.AddRow(std::move(row));
    }
    IncludeScriptFile("table.js");
    table.Write(m_request, 100, false);
    m_request.Printf("<p>");
  }

 private:
  // Gives the caption of the one kMenu entry without a text: a label "GST" becomes "GST Report".
  // If the business cannot be opened, the label is read from a blank record, so the menu can still
  // be drawn.
  std::string SalesTaxCaption() {
    LProfile profile;
    LShortString label;
    if (LOpenSessionBusiness(m_request, profile))
      LReadSalesTaxLabel(profile, label);
    else
      LReadSalesTaxLabel(LDataRecord(), label);
    return std::string(label.c_str()) + " Report";
  }
};

// ---- consolreport ----

constexpr const char kConsolidatedScript[] =
    "function UpdateCustInfo(text) {var p = replyPairs(text); setField('1002', p.start || ''); setField('1003', p.end || '');}\n"
    "function generateRequest(index) {var s = document.getElementById('1001');\n"
    " askReport('cbrpselchange?index=' + index + '&rps=' + s.selectedIndex, UpdateCustInfo);}\n"
    "function generateDateRequest() {var s = document.getElementById('1011');\n"
    " askReport('cbdtselchange?rps=' + s.selectedIndex, function(text) {var p = replyPairs(text);\n"
    "  if (p.date) setField('1012', p.date);});}\n"
    "function onChangeCurrency(obj) {var row = obj; while (row && row.tagName != 'TR') row = row.parentNode;\n"
    " if (!row) return; var rate = row.querySelector('input.rate');\n"
    " if (rate && aCurrencyName[obj.value] !== undefined) rate.value = aCurrencyName[obj.value];}\n"
    "function reportTypeChanged() {var period = document.getElementById('1021'), date = document.getElementById('1022');\n"
    " var balance = document.getElementById('1005').selectedIndex == 0;\n"
    " period.style.display = balance ? 'none' : 'table'; date.style.display = balance ? 'table' : 'none';}\n";

// The order is fixed by other code: the place is handed over as type 0, 1 or 2, and both the
// script and OnSubmit take place 0 as the one report that needs a single date and no period.
const char* const kConsolidatedReports[] = {"Balance Sheet", "Income Statement", "Cash Flow Statement"};

// Derived from LWebFormPage directly, not from ReportFormPage, so it opens the business, writes
// its date rows and hands over its parameters itself. The business at place k owns the fields from
// 2000 + 4 * k: the tick, then the currency, then the rate. The third business has 2008, 2009 and
// 2010. The constructor, BuildForm, WriteBody and OnSubmit all compute these numbers.
class ConsolidatedReportPage : public LWebFormPage {
 public:
  explicit ConsolidatedReportPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetReportForm("Consolidated Reports", "reports", "help/consreports.html");
    topButtonRow = false;
    // If this fails the list of businesses stays empty; the form is still drawn, and OnSubmit
    // refuses it before reading a field.
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    if (m_opened) {
      std::vector<LConsolidationBusiness> all;
      LListConsolidationBusinesses(m_profile, all);
      // Only the businesses this account may open are offered.
      for (LConsolidationBusiness& business : all)
        if (LWebAccountMayOpenBusiness(m_request, business.folder.c_str())) m_businesses.push_back(std::move(business));
    }
    LLongString script;
    // The stored rates are written into the page as a table by currency, so that choosing another
    // currency fills in the rate of its row without a request. A currency missing from the table
    // leaves the rate as it is.
    script.Append("var aCurrencyName = {};\n");
    for (const std::string& currency : LConsolidationCurrencies())
      script.AppendFormat("aCurrencyName[\"%J\"] = \"%J\";\n", currency.c_str(),
                          StoredRate(currency).c_str());
    script.Append(kReportFormScript);
    script.Append(kConsolidatedScript);
    script.Append("window.addEventListener('load', function() {\n");
    // The currency fields are turned into editable lists only on load, when the fields exist and
    // combobox.js, which WriteBody includes, has been read.
    for (size_t k = 0; k < m_businesses.size(); ++k)
      script.AppendFormat(" createEditableSelect(document.getElementById('%d'));\n", 2001 + 4 * static_cast<int>(k));
    script.Append(" reportTypeChanged();}, false);\n");
    AddScriptText(script.c_str());
  }

  void BuildForm() override {
    LTime start = 0, end = 0;
    // When no range is returned, both period dates are left unset and the user has to type them.
    if (GetThisMonthRange(&start, &end)) {
      LShortString text;
      LFormatDate(start, text);
      SetFieldText(1002, text.c_str());
      LFormatDate(end, text);
      SetFieldText(1003, text.c_str());
    }
    SetFieldText(1012, ReportPagesTodayText().c_str());
    for (size_t k = 0; k < m_businesses.size(); ++k) {
      const int b = 2000 + 4 * static_cast<int>(k);
      // Only the business marked as current starts ticked; the others are offered with their
      // currency and rate but take no part until the user ticks them.
      if (m_businesses[k].current) SetFieldText(b, "1");
      SetFieldText(b + 1, m_businesses[k].currency.c_str());
      SetFieldText(b + 2, m_businesses[k].rate.c_str());
    }
  }

  void WriteBody() override {
    IncludeScriptFile("combobox.js");
    m_request.Printf("<tr><td colspan=2>");
    // No field 1004 is drawn. The number only marks the error OnSubmit sets when nothing is
    // ticked, and the message stands above the table because it concerns all its rows.
    if (InvalidField() == 1004)
      m_request.Printf("<p class=fielderror>Please select one or more businesses to view a report.</p>");
    std::string options;
    // The choices for data-choices are joined with semicolons and none at the ends, such as
    // "EUR;USD".
    for (const std::string& currency : LConsolidationCurrencies()) options += (options.empty() ? "" : ";") + currency;
    LWebTable table;
    table.AddColumn("", 2, 0, false);
    table.AddColumn("Company name", 60, 0, false);
    table.AddColumn("Currency", 20, 0, false);
    table.AddColumn("Rate", 10, 0, false);
    for (size_t k = 0; k < m_businesses.size(); ++k) {
      const int b = 2000 + 4 * static_cast<int>(k);
      auto row = std::make_unique<LWebTableRow>();
      row->AddCellFormat("<input type=checkbox id=%d name=%d value=1%s>", b, b, *GetFieldText(b) ? " checked" : "");
      row->AddCellFormat("<label for=%d>%H</label>", b, m_businesses[k].name.c_str());
      row->AddCellFormat("<input name=%d id=%d value='%A' size=6 data-onchange=\"onChangeCurrency(this);\" "
                         "data-choices='%A'>",
                         b + 1, b + 1, GetFieldText(b + 1), options.c_str());
      row->AddCellFormat("<input class=rate name=%d id=%d value='%A' size=8>", b + 2, b + 2, GetFieldText(b + 2));
      table.AddRow(std::move(row));
    }
    table.Write(m_request, 100, false);
    m_request.Printf("</td></tr><tr><td colspan=2>&nbsp;</td></tr>");
    // One report choice; the rows of a period or of a date follow it, as the report asks.
    std::vector<std::string> reports(kConsolidatedReports, kConsolidatedReports + 3);
    WriteChoiceList(1005, "Reports:", reports, "data-onchange=\"reportTypeChanged();\"");
    // The server chooses the visible table by the same rule as reportTypeChanged in the script, so
    // a form shown again after an error opens with the fields of the report that was picked. The
    // clamp treats a posted number out of range as the nearest report.
    const bool balance = std::clamp(GetFieldInt(1005), 0, 2) == 0;
    m_request.Printf("<tr><td colspan=2><table border=0 width=\"100%%\" id=1021 style='display:%s'>",
                     balance ? "none" : "table");
    std::vector<std::string> periods(kReportPeriodChoices, kReportPeriodChoices + kReportPeriodChoiceCount);
    WriteChoiceList(1001, "Select Period:", periods, "data-onchange=\"generateRequest(1);\"");
    WriteDateRow(1002, "Start Date:");
    WriteDateRow(1003, "End Date:");
    m_request.Printf("</table><table border=0 width=\"100%%\" id=1022 style='display:%s'>", balance ? "table" : "none");
    std::vector<std::string> dates(kAsAtDateChoices, kAsAtDateChoices + kAsAtDateChoiceCount);
    WriteChoiceList(1011, "Select Date:", dates, "data-onchange=\"generateDateRequest();\"");
    WriteDateRow(1012, "Date:");
    m_request.Printf("</table></td></tr>");
    WriteCheckBox(3000, "Save Report as CSV");
    m_request.Printf("<tr><td style='padding:0px'>");
    WriteHiddenField("rowscount", std::to_string(m_businesses.size()).c_str());
    m_request.Printf("</td></tr>");
  }

  bool OnSubmit() override {
    if (!m_opened) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    std::vector<LConsolidationChoice> ticked;
    for (size_t k = 0; k < m_businesses.size(); ++k) {
      const int b = 2000 + 4 * static_cast<int>(k);
      // Rows without a tick are passed over before their currency and rate are read, so an
      // unusable rate there does not block the report.
      if (!*GetFieldText(b)) continue;
      // The folder is the server's own, by the row's place; a currency code is a short word.
      std::string currency = GetFieldTextTrimmed(b + 1).substr(0, 16);
      ticked.push_back({m_businesses[k].folder, currency, GetFieldTextTrimmed(b + 2)});
    }
    if (ticked.empty()) {
      SetFieldError(1004, "Please select one or more businesses to view a report.");
      return false;
    }
    const int type = std::clamp(GetFieldInt(1005), 0, 2);
    const std::string start = GetFieldTextTrimmed(1002), end = GetFieldTextTrimmed(1003),
                      date = GetFieldTextTrimmed(1012);
    // Only the dates the chosen report uses are checked: the single date for type 0, both period
    // dates for the others. The hidden table may therefore hold an empty or unfinished date
    // without refusing the form.
    if (type == 0 ? (date.empty() || !LIsValidDateText(date.c_str()))
                  : (start.empty() || end.empty() || !LIsValidDateText(start.c_str()) ||
                     !LIsValidDateText(end.c_str()))) {
      ShowFormError("Invalid dates for the selected period.");
      return false;
    }
    if (type != 0 && end < start) {
      ShowFormError("End date needs to be after start date.");
      return false;
    }
    // Rates are parsed with the decimal symbol of the session's business, and one bad row refuses
    // the whole form. This runs before anything is stored, so no rate is kept from an answer that
    // is refused here.
    for (const LConsolidationChoice& choice : ticked) {
      LCurrencyRate rate;
      if (choice.currency.empty() || !LParseCurrencyRate(choice.rate.c_str(), m_profile.DecimalSymbol(), rate)) {
        ShowFormError("Please type each rate as a positive number, for example 1.25, and name each currency.");
        return false;
      }
    }
    // The currencies and rates are remembered when the registry admitted the answer as a data
    // change; a viewer's report uses them without storing them.
    if (m_request.MayChangeData()) {
      LBusinessRate* list = nullptr;
      std::string problem;
      if (!LBuildConsolidation(m_profile, ticked, list, problem)) {
        ShowFormError(problem.c_str());
        return false;
      }
      // The list built above is not used for the report, which gets its choices from the session
      // form, so it is released at once.
      LFreeBusinessRateList(list);
    }
    LStringMap parameters;
    parameters.Set("outputType", *GetFieldText(3000) ? "csv" : "pdf");
    parameters.Set("type", std::to_string(type).c_str());
    parameters.Set("periodDate", date.c_str());
    parameters.Set("periodStart", start.c_str());
    parameters.Set("periodEnd", end.c_str());
    parameters.Set("profile", m_request.Session().GetValue("profile"));
    parameters.Set("prCount", std::to_string(ticked.size()).c_str());
    // The businesses are numbered by their place among the ticked ones. Two ticks give prCount 2
    // with path0, rate0, path1 and rate1, whichever rows they came from. The rate goes along as
    // the text typed, already found readable above.
    for (size_t j = 0; j < ticked.size(); ++j) {
      parameters.Set(("path" + std::to_string(j)).c_str(), ticked[j].folder.c_str());
      parameters.Set(("rate" + std::to_string(j)).c_str(), ticked[j].rate.c_str());
    }
    LWriteSessionForm(m_request.Session(), "consReport", parameters);
    Redirect(LReportRedirectAddress("generateconsreport", "reports").c_str());
    return true;
  }

 private:
  void WriteDateRow(int id, const char* label) {
    m_request.Printf("<tr><td>");
    WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
    m_request.Printf("</td></tr>");
  }
  // The stored rate of a currency ("1.0" when none is stored).
  static std::string StoredRate(const std::string& currency) {
    LShortString rate;
    GetCurrencyRate(currency.c_str(), rate);
    return rate.c_str();
  }

  LProfile m_profile;
  bool m_opened = false;
  std::vector<LConsolidationBusiness> m_businesses;
};

// Reports only read the books: the forms store nothing but session values, so they are pages of a
// logged-on session, open to viewers. The consolidated page checks the form token itself before
// it stores a rate.
constexpr LSalesPageEntry kReportPages[] = {
    {"reports", LServeWebPage<ReportsPage>, kLSalesPage},
    {"reportperiod", LServeWebPage<ReportPeriodPage>, kLSalesPage},
    {"reportdate", LServeWebPage<ReportDatePage>, kLSalesPage},
    {"reportdatef", LServeWebPage<ReportDateFPage>, kLSalesPage},
    {"reportperiod1", LServeWebPage<ReportPeriod1Page>, kLSalesPage},
    {"consolreport", LServeWebPage<ConsolidatedReportPage>, kLSalesPage | kLPageChangesIfAdmitted},
};

}  // namespace

// The length is computed from the array itself, so a page added to kReportPages is registered
// without changing a count here.
void LRegisterReportPages(LWebPageRegistry& registry) {
  LRegisterSalesPageTable(registry, kReportPages, sizeof kReportPages / sizeof kReportPages[0]);
  LRegisterReportActions(registry);
}
