// The report downloads, the download page and the report forms' date requests.
#include "web/actions/report_actions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string_map.h"
#include "layout/report_pages.h"
#include "output/document_job.h"
#include "reports/account_enquiry.h"
#include "reports/balance_sheet.h"
#include "reports/budget_vs_actual.h"
#include "reports/cash_flow.h"
#include "reports/chart_of_accounts_report.h"
#include "reports/customer_reports.h"
#include "reports/income_statements.h"
#include "reports/mileage_reports.h"
#include "reports/payables_reports.h"
#include "reports/reconciliation_reports.h"
#include "reports/sales_reports.h"
#include "reports/sales_tax_reports.h"
#include "reports/trial_balance.h"
#include "web/actions/generated_file.h"
#include "web/actions/page_table.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

// A choice's position is its meaning: "rps" arrives as this index and goes on to
// LReportPeriodDates. kItems in HandleReportPeriodChangeForCustomers also points into this order,
// so moving an entry means changing that table too.
const char* const kReportPeriodChoices[kReportPeriodChoiceCount] = {
    "Select Period", "Today",     "This Month", "Last Month",       "This Quarter",
    "Last Quarter",  "This Year", "Last Year",  "This Fiscal Year", "Last Fiscal Year"};
// The order matches the switch in LAsAtDateText: 1 is today, 2 yesterday, 3 the end of last month
// and 4 the end of last year. Position 0 is the prompt and gives an empty date.
const char* const kAsAtDateChoices[kAsAtDateChoiceCount] = {"Select", "Today", "Yesterday", "End of last month",
                                                            "End of last year"};
// Runs parallel to kReportPeriodChoices, because LPeriodEndDateText passes its index unchanged to
// LReportPeriodDates and keeps the end date. Position 5, "End of Last Quarter", is therefore the
// end of "Last Quarter". The two lists must stay in step.
const char* const kPeriodEndDateChoices[kPeriodEndDateChoiceCount] = {
    "Select",           "Today",          "End of This Month", "End of Last Month",       "End of This Quarter",
    "End of Last Quarter", "End of This Year", "End of Last Year", "End of This Fiscal Year", "End of Last Fiscal Year"};

namespace {

constexpr const char kNoInformation[] = "There are currently no information available for this report.";
// Shown when writing the PDF or CSV file fails. A report that generates nothing gets
// kNoInformation instead.
constexpr const char kReportActionsNotMade[] = "The report could not be made.";
// More customers than this in one request are not read: the list pages never send so many.
constexpr int kMostListedCustomers = 100000;

std::string DateText(LTime time) {
  LShortString text;
  LFormatDate(time, text);
  return text.c_str();
}

// The plain-text reply of the date requests: one blank, then the pairs.
void SendPlainReply(LWebRequest& request, const std::string& text) {
  request.SetKeepAlive(false);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.Printf(" %s", text.c_str());
}


// A typed date at a time of day; false for a text that is not empty and not a real date.
bool ReadDate(const char* text, const char* timeOfDay, LTime* time) {
  *time = 0;
  // A refused text leaves *time at the 0 set above, so the caller must go by the return value and
  // not by the time.
  if (!LIsValidDateText(text)) return false;
  LParseDateTime(time, text, timeOfDay);
  return true;
}

// What a report keeps by reference lives here beside it, for as long as it.
struct ReportInputs {
  // The handlers declare their ReportInputs before the BuiltReport. Locals are destroyed in
  // reverse order, so the report goes first and never outlives what it refers to.
  LReportPeriod period;
  // The comparison period, handed to report 22 alone; it stays unread unless the form has
  // bShowSecondPeriodGroup set.
  LReportPeriod previous;
  LTime date = 0;
  LStringList customers;
  LShortString customer;
  LShortString account;
  LDataRecord budget;
  // Null for a report on the session's business alone. HandleGenerateConsolidatedReport points it
  // at a list that the handler itself owns and frees; nothing here deletes it.
  const LBusinessRate* businesses = nullptr;
  int sortColumn = 0;
  bool ascending = true;
};

// A null report means that the number was not known. The callers test for that before they use the
// stem, the file name without its extension.
struct BuiltReport {
  std::unique_ptr<LReport> report;
  const char* stem = "";
};

// The report of a periodReport number (nothing for the numbers of no such report).
BuiltReport BuildPeriodReport(LProfile* profile, int number, ReportInputs& in) {
  // The report numbers form one series shared by three handlers: 1, 8, 11 and 19 are built in
  // BuildMenuReport, 9 in HandleGenerateReportDate, and the others here. A new report needs a
  // number that none of them uses.
  const int sort = in.sortColumn;
  const bool up = in.ascending;
  BuiltReport built;
  // Sets report and stem together, so that no case can leave one without the other. Landscape is
  // switched on where asked and otherwise left as the report's constructor set it.
  auto make = [&](std::unique_ptr<LReport> report, const char* stem, bool landscape) {
    built.report = std::move(report);
    built.stem = stem;
    if (landscape) built.report->Landscape = true;
  };
  switch (number) {
    case 2: make(std::make_unique<LOrdersReport>(profile, in.period, sort, up, in.customers), "orders", false); break;
    case 3: make(std::make_unique<LInvoicesReport>(profile, in.period, sort, up, in.customers), "invoices", true); break;
    case 4: make(std::make_unique<LQuotesReport>(profile, in.period, sort, up, in.customers), "quotes", true); break;
    case 5:
      make(std::make_unique<LSalesInvoicePaymentReport>(profile, in.period, sort, up, in.customers), "payments", false);
      break;
    case 6: make(std::make_unique<LSalespersonReport>(profile, in.period, sort, up), "salesperson", false); break;
    case 7: make(std::make_unique<LItemSalesReport>(profile, in.period, sort, up), "itemsales", false); break;
    case 10:
      make(std::make_unique<LIncomeStatementReport>(profile, in.period, in.businesses), "income_statement", false);
      break;
    case 12: make(std::make_unique<LAccountEnquiryReport>(profile, in.period, in.account), "account", false); break;
    case 13: make(std::make_unique<LCashFlowReport>(profile, in.period, in.businesses), "cashflow", false); break;
    case 14: make(std::make_unique<LTrialBalanceReport>(profile, in.period, false), "trial-balance", false); break;
    case 15:
      make(std::make_unique<LReconciliationPeriodReport>(profile, in.period, in.account.c_str()),
           "reconciliation_report", false);
      break;
    case 16: make(std::make_unique<LSalesTaxAccrualReport>(profile, in.period, 0), "sales_tax", false); break;
    case 17:
      make(std::make_unique<LItemsPerCustomerReport>(profile, in.period, in.customer, sort, up), "items_per_customer",
           false);
      break;
    case 18:
      make(std::make_unique<LAccountsPayableReport>(profile, in.period, sort, up), "account_payables", true);
      break;
    case 20:
      make(std::make_unique<LCustomerSalesReport>(profile, in.period, sort, up, in.customers), "customer_sales", false);
      break;
    case 21:
      make(std::make_unique<LBillPaymentsReport>(profile, in.period, sort, up), "account_payable_payments", false);
      break;
    case 22:
      make(std::make_unique<LIncomeStatementAnalysisReport>(profile, in.period, in.previous),
           "income_statement_analysis", false);
      break;
    case 24: make(std::make_unique<LVehicleMileageSummaryReport>(profile, in.period), "vehicle_summary", false); break;
    case 25: make(std::make_unique<LDetailedMileageReport>(profile, in.period), "trip_detail", false); break;
    case 26: make(std::make_unique<LMileageCustomerReport>(profile, in.period), "customer_mileage", false); break;
    // The aging report takes no period, yet HandleGenerateReportPeriod has still checked the
    // form's dates before it gets here. The same holds for the budget report below.
    case 27: make(std::make_unique<LARAgingReport>(profile, sort, up, in.customers), "aging_report", true); break;
    case 28: make(std::make_unique<LBudgetVsActualReport>(profile, in.budget), "budget_report", true); break;
    default: break;
  }
  // A sort column past the report's columns (a forged parameter) sorts on the first.
  if (built.report && built.report->KeyColumn >= built.report->ColumnCount()) built.report->KeyColumn = 0;
  return built;
}

// The four reports of the menu that take no parameters (nothing for other numbers).
BuiltReport BuildMenuReport(LProfile* profile, int number) {
  // Sorting is fixed in the constructor arguments here, so no request value reaches a sort column
  // and the column check of BuildPeriodReport is not needed.
  BuiltReport built;
  switch (number) {
    case 1: built = {std::make_unique<LUnpaidAccountsReport>(profile, 2, false), "unpaid"}; break;
    case 8: built = {std::make_unique<LInventoryReport>(profile, 0, false, true), "inventory"}; break;
    case 11: built = {std::make_unique<LChartOfAccountsReport>(profile), "chart"}; break;
    case 19: built = {std::make_unique<LCustomersReport>(profile, 2, false), "customers"}; break;
    default: break;
  }
  return built;
}

// Generates the report and answers it as PDF or CSV, or with the message page when it is empty.
void AnswerReport(LWebRequest& request, LProfile& profile, BuiltReport& built, bool pdf) {
  // Expects a built report and does not test for null. Regenerate has to run before the file is
  // written, and its false result is answered with a page, so an empty report never becomes a
  // download.
  if (!built.report->Regenerate(nullptr)) return LWriteMessagePage(request, "reports", kNoInformation);
  // The job borrows both pointers. The profile and the report belong to the caller and must live
  // until the send function returns.
  LReportPrintJob job;
  job.business = &profile;
  job.report = built.report.get();
  if (pdf) {
    LSendReportPdf(request, job, built.stem);
  } else {
    LSendReportCsv(request, job, built.stem);
  }
}

// ---- generatereportperiod ----

void HandleGenerateReportPeriod(LWebRequest& request) {
  LStringMap values;
  // The choices come from the form kept in the session under "periodReport", not from this
  // request's own parameters.
  LReadSessionForm(request.Session(), "periodReport", &values);
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "reports", "The business cannot be opened.");
  ReportInputs in;
  const int number = LGetMapInt(values, "reportType", 0);
  // The first of two limits: the value is held to 0 to 64 here, and BuildPeriodReport then turns a
  // column the report does not have into 0. For example, 500 becomes 64, and on a report of seven
  // columns 64 becomes 0.
  in.sortColumn = std::clamp(LGetMapInt(values, "sortColumn", 0), 0, 64);
  in.ascending = LGetMapFlag(values, "sortAscending", true);
  in.customer.Assign(LGetMapValue(values, "customer", ""));
  in.account.Assign(LGetMapValue(values, "account", ""));
  // The customers are numbered from 0: with iCustomers at 3, multiCus0, multiCus1 and multiCus2
  // are read, and a missing one is passed on as an empty text. Without the flag the list stays
  // empty, whatever iCustomers says.
  if (LGetMapFlag(values, "bShowWithCustomerList", false)) {
    const int count = std::clamp(LGetMapInt(values, "iCustomers", 0), 0, kMostListedCustomers);
    char name[32];
    for (int i = 0; i < count; ++i) {
      snprintf(name, sizeof name, "multiCus%d", i);
      in.customers.Add(LGetMapValue(values, name, ""));
    }
  }
  // The start is taken at the first second of its day and the end at the last, so that entries
  // made during the final day fall inside the period. A period of one day thus runs from 0:0:0 to
  // 23:59:59 of the same date.
  bool valid = ReadDate(LGetMapValue(values, "periodStart", ""), "0:0:0", &in.period.start) &&
               ReadDate(LGetMapValue(values, "periodEnd", ""), "23:59:59", &in.period.end);
  if (LGetMapFlag(values, "bShowSecondPeriodGroup", false))
    valid = valid && ReadDate(LGetMapValue(values, "periodStart2", ""), "0:0:0", &in.previous.start) &&
            ReadDate(LGetMapValue(values, "periodEnd2", ""), "23:59:59", &in.previous.end);
  if (!valid) return LWriteMessagePage(request, "reports", "Invalid dates for the selected period.");
  // The order of the tests matters: the key must not be empty and m_budgets must exist before
  // Folder() is called on it. The record is read into in.budget, which lives as long as the report
  // built from it.
  if (number == 28) {
    const char* key = LGetMapValue(values, "budgetKey", "");
    if (!*key || !profile.m_budgets || !LReadReportRecord(profile.m_budgets->Folder(), key, in.budget))
      return LWriteMessagePage(request, "budgetreports", "The budget of this report does not exist.");
  }
  BuiltReport built = BuildPeriodReport(&profile, number, in);
  if (!built.report) return LWriteMessagePage(request, "reports", "This report is not known.");
  // Just the exact text "pdf" gives a PDF. Any other value, a missing one or "PDF" in capitals
  // included, gives the CSV file.
  AnswerReport(request, profile, built, strcmp(LGetMapValue(values, "outputType", ""), "pdf") == 0);
}

// ---- generatereportdate ----

void HandleGenerateReportDate(LWebRequest& request) {
  LStringMap values;
  LReadSessionForm(request.Session(), "dateReport", &values);
  // Report 9, the balance sheet, is the one report made for a single date. The type is checked
  // first, so a wrong one is refused without opening the business.
  if (LGetMapInt(values, "type", 0) != 9) return LWriteMessagePage(request, "reports", "This report is not known.");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "reports", "The business cannot be opened.");
  ReportInputs in;
  if (!ReadDate(LGetMapValue(values, "periodDate", ""), "12:00:00", &in.date))
    return LWriteMessagePage(request, "reports", "Please enter a valid date.");
  // in.businesses is still null here, which makes this the balance sheet of the session's business
  // alone. The consolidated handler uses the same class with a list.
  BuiltReport built{std::make_unique<LBalanceSheetReport>(&profile, in.date, in.businesses), "balance"};
  AnswerReport(request, profile, built, strcmp(LGetMapValue(values, "outputType", ""), "pdf") == 0);
}

// ---- generatereport and its row count ----

void HandleGenerateReport(LWebRequest& request) {
  LProfile profile;
  // This request is a plain link with its choices in the address, so each failure, an unknown
  // number or an empty report included, leads back to the reports page instead of to a message.
  if (!LOpenSessionBusiness(request, profile)) return request.SendRedirect("reports");
  BuiltReport built = BuildMenuReport(&profile, request.ParamInt("report", -1));
  if (!built.report || !built.report->Regenerate(nullptr)) return request.SendRedirect("reports");
  LReportPrintJob job;
  job.business = &profile;
  job.report = built.report.get();
  // PDF is the default here: a missing or zero "csv" gives the PDF and any other number the CSV
  // file. The report is already generated at this point, so the send functions are called directly
  // and not through AnswerReport, which would generate it again.
  if (request.ParamInt("csv", 0) != 0) {
    LSendReportCsv(request, job, built.stem);
  } else {
    LSendReportPdf(request, job, built.stem);
  }
}

void HandleGetReportItemCount(LWebRequest& request) {
  const int number = request.ParamInt("rep", -1);
  // Report 8 with 12 rows and csv=1 is answered "id=8&count=12&csv=1". When the business does not
  // open or the number is not a menu report, the reply ends after "count=", with no number and no
  // csv part, which differs from a count of 0.
  std::string reply = "id=" + std::to_string(number) + "&count=";
  LProfile profile;
  if (LOpenSessionBusiness(request, profile)) {
    BuiltReport built = BuildMenuReport(&profile, number);
    if (built.report) {
      (void)built.report->Regenerate(nullptr);
      // The menu only needs to know whether there is anything; the count is the generator's.
      reply += std::to_string(built.report->RowCount);
      // The flag goes back as a number: it becomes part of the next address.
      reply += "&csv=" + std::to_string(request.ParamInt64("csv", 0) != 0 ? 1 : 0);
    }
  }
  SendPlainReply(request, reply);
}

// ---- The date requests ----

void HandleReportPeriodChange(LWebRequest& request) {
  LProfile profile;
  std::string start, end;
  if (LOpenSessionBusiness(request, profile))
    LReportPeriodDates(profile, request.ParamInt("rps", 0), LCurrentTime(), start, end);
  // The index names the period group that asked; only a number goes back into the page.
  const int group = request.ParamInt("index", 0);
  // When the business cannot be opened or the index has no period, both dates go back empty, as in
  // "index=1&start=&end=", so the page still gets a reply with the same parts.
  SendPlainReply(request, "index=" + std::to_string(group) + "&start=" + start + "&end=" + end);
}

void HandleReportPeriodChangeForCustomers(LWebRequest& request) {
  // The customer pages offer a shorter list, and this table turns its positions into those of
  // kReportPeriodChoices: 4 becomes 6, "This Year", and 5 becomes 7, "Last Year". The test of rps
  // against 1 and 5 below guards the array index, so it has to change together with the table.
  static const int kItems[] = {0, 1, 2, 3, 6, 7};
  const int rps = request.ParamInt("rps", 0);
  LProfile profile;
  std::string start, end;
  if (rps >= 1 && rps <= 5 && LOpenSessionBusiness(request, profile))
    LReportPeriodDates(profile, kItems[rps], LCurrentTime(), start, end);
  SendPlainReply(request, "start=" + start + "&end=" + end);
}

void HandleAsAtDateChange(LWebRequest& request) {
  // No business is opened, because these dates depend on the current time alone and not on a
  // fiscal year.
  SendPlainReply(request, "date=" + LAsAtDateText(request.ParamInt("rps", 0), LCurrentTime()));
}

void HandlePeriodEndDateChange(LWebRequest& request) {
  LProfile profile;
  std::string date;
  if (LOpenSessionBusiness(request, profile))
    date = LPeriodEndDateText(profile, request.ParamInt("rps", 0), LCurrentTime());
  SendPlainReply(request, "date=" + date);
}

// ---- generateconsreport ----

void HandleGenerateConsolidatedReport(LWebRequest& request) {
  LStringMap values;
  LReadSessionForm(request.Session(), "consReport", &values);
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "reports", "The business cannot be opened.");
  const int type = LGetMapInt(values, "type", 0);
  // The types have a numbering of their own, apart from the report numbers: 0 is the balance
  // sheet, 1 the income statement and 2 the cash flow.
  if (type < 0 || type > 2) return LWriteMessagePage(request, "consolreport", "This report is not known.");
  // Only businesses of this installation that the web account may open are counted; a rate is
  // read exactly, and a rate that is not a positive number refuses the report.
  LBusinessRate* list = nullptr;
  // A missing prCount reads as 0, leaves the list empty and ends in the message page below. The
  // businesses are read as pairs, path0 with rate0, path1 with rate1 and so on.
  const int count = std::clamp(LGetMapInt(values, "prCount", 0), 0, 1000);
  char pathName[32], rateName[32];
  for (int d = 0; d < count; ++d) {
    snprintf(pathName, sizeof pathName, "path%d", d);
    snprintf(rateName, sizeof rateName, "rate%d", d);
    LShortString folder;
    // A business that is not found or not allowed is passed over without a message, and its rate
    // is not looked at, so a bad rate refuses the report only for a business that would be
    // counted.
    if (!LResolveBusinessFolder(LGetMapValue(values, pathName, ""), folder) ||
        !LWebAccountMayOpenBusiness(request, folder.c_str()))
      continue;
    LCurrencyRate rate;
    if (!LParseCurrencyRate(LGetMapValue(values, rateName, ""), profile.DecimalSymbol(), rate)) {
      // The nodes added so far belong to this function, and this return leaves before the common
      // release at the end, so they are freed here. Another early return inside or after the loop
      // would need the same.
      LFreeBusinessRateList(list);
      return LWriteMessagePage(request, "consolreport", "A rate of the report is not a positive number.");
    }
    // Each new node goes in front of the list, so the businesses end up in reverse order: path0,
    // path1, path2 become 2, 1, 0.
    list = new LBusinessRate{list, folder, rate};
  }
  ReportInputs in;
  in.businesses = list;
  bool valid = true;
  BuiltReport built;
  // The report is constructed before the list and the dates are judged, but it is not generated
  // until AnswerReport, so a refused form costs no report run.
  if (type == 0) {
    valid = ReadDate(LGetMapValue(values, "periodDate", ""), "12:00:00", &in.date);
    built = {std::make_unique<LBalanceSheetReport>(&profile, in.date, in.businesses), "balance"};
  } else {
    valid = ReadDate(LGetMapValue(values, "periodStart", ""), "0:0:0", &in.period.start) &&
            ReadDate(LGetMapValue(values, "periodEnd", ""), "23:59:59", &in.period.end);
    if (type == 1) {
      built = {std::make_unique<LIncomeStatementReport>(&profile, in.period, in.businesses), "income_statement"};
    } else {
      built = {std::make_unique<LCashFlowReport>(&profile, in.period, in.businesses), "cashflow"};
    }
  }
  // An empty list is a null pointer, which is also what the single-business handlers pass. Without
  // this test, a form with no usable business would give the report of the session's business
  // instead of a consolidated one.
  if (!list) {
    LWriteMessagePage(request, "consolreport", kNoInformation);
  } else if (!valid) {
    LWriteMessagePage(request, "consolreport", "Invalid dates for the selected period.");
  } else {
    AnswerReport(request, profile, built, strcmp(LGetMapValue(values, "outputType", ""), "pdf") == 0);
  }
  // The report was given the pointer to the list, so it is destroyed first and the list is freed
  // after it. The local variable would otherwise keep the report alive beyond the list.
  built.report.reset();
  LFreeBusinessRateList(list);
}

// ---- reportredirect ----

// The download page: a progress bar, the download fetched by the page's script after downloadTime
// seconds (the file leaves the page in place) and a link that fetches it at once, then the way
// back to redirect redirectTime milliseconds after the file was handed over, which "Stay on This
// Page" stops. No refresh the user cannot stop.
class ReportRedirectPage : public LWebPage {
 public:
  explicit ReportRedirectPage(LWebRequest& request) : LWebPage(request, "") {
    // Both addresses are pages of this site or nothing: no scheme, host or script can get in.
    m_download = LSafeReturnTarget(request, request.Param("download"), "");
    m_redirect = LSafeReturnTarget(request, request.Param("redirect"), "reports");
    // Held to 0 to 60 seconds; a missing value gives 1.
    m_downloadTime = std::clamp(request.ParamInt("downloadTime", 1), 0, 60);
    // Milliseconds, unlike downloadTime. Missing, zero and negative values become 8000, and the
    // upper limit is 600000, ten minutes. The lower test keeps the division in WriteBody away from
    // zero.
    m_redirectTime = request.ParamInt("redirectTime", 0);
    if (m_redirectTime <= 0) m_redirectTime = 8000;
    m_redirectTime = std::min(m_redirectTime, 600000);
  }

  void Serve() override {
    if (!Authenticate()) return;
    // The head built below states no Content-Length. With keep-alive off, the close of the
    // connection can mark the end of the page.
    m_request.SetKeepAlive(false);
    LLongString head(512);
    head.Append("HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n");
    m_request.TakeReplyHeaders(head);
    head.Append("Content-Type: text/html; charset=utf-8\r\n");
    m_request.SendOpenHead(head, 20000);
    LLongString page;
    page.Append("<!DOCTYPE html><html lang=en><head><meta charset='utf-8'>");
    page.Append("<meta name=viewport content='width=device-width, initial-scale=1'><title>Quillmere</title>"
                "<link href=s.css type='text/css' rel=stylesheet><link rel=icon href=favicon.svg type='image/svg+xml'>"
                "</head><body>");
    m_request.Send(page.c_str(), page.Length(), 20000);
    // WriteBody also adds the page's script through AddScriptFormat, so WriteScriptBlock has to
    // come after it.
    WriteBody();
    WriteScriptBlock(false);
    m_request.Printf("</body></html>");
  }

  // The script finds its elements by the ids redirProgressBar, redirectnote and staybutton, so the
  // markup must keep them. "Stay on This Page" sets a flag besides clearing the timer, because the
  // file may still be loading and the timer not yet started; StartRedirect then does nothing.
  // Without a download address the link is left out and the time before the way back starts when
  // the page has loaded.
  void WriteBody() override {
    m_request.Printf("<main class=question><h1>Your File</h1><p class=questiontext>Your file is being prepared. The "
                     "download starts by itself.</p><p><progress id=redirProgressBar value=0 max=100 "
                     "aria-label=\"Progress of the download\"></progress></p>");
    if (!m_download.empty())
      m_request.Printf("<p><a id=downloadnow href=\"%A\">Download the file now</a></p>", m_download.c_str());
    m_request.Printf("<p id=redirectnote>Then this page goes back by itself.</p><p><a href=\"%A\" class=okbutton>Back</a> "
                     "<button type=button id=staybutton>Stay on This Page</button></p></main>",
                     m_redirect.c_str());
    // Percent added each second so that the bar fills in about the redirect time. 8000 ms gives
    // 12, and the ninth step reaches 100; 600000 ms would give 0, so at least 1 is taken and the
    // bar is full after 100 seconds. The bar runs from the loading of the page and does not
    // measure the download.
    const int step = std::max(1, 100000 / m_redirectTime);
    // The file is fetched by the script and handed to the browser as a download, and only then
    // does the time before the way back begin: a navigation to the file would be cancelled by the
    // way back when the file takes longer to make than that time. A reply that is a page (a
    // refusal, a notice) is shown by going to it.
    AddScriptFormat("var nProgressPercent = 0, redirectTimer = null, stayed = false;\n"
                    "function UpdateProgressBar() {nProgressPercent = Math.min(100, nProgressPercent + %d);\n"
                    " document.getElementById('redirProgressBar').value = nProgressPercent;\n"
                    " if (nProgressPercent < 100) setTimeout(UpdateProgressBar, 1000);}\n"
                    "function Redirect() {window.location = '%J';}\n"
                    "function StartRedirect() {if (!stayed) redirectTimer = setTimeout(Redirect, %d);}\n"
                    "function FileNameOf(disposition, address) {\n"
                    " var m = /filename\\*=UTF-8''([^;]+)/i.exec(disposition);\n"
                    " if (m) {try {return decodeURIComponent(m[1]);} catch (e) {}}\n"
                    " m = /filename=\"([^\"]*)\"/i.exec(disposition); if (m) return m[1];\n"
                    " return address.split('?')[0].split('/').pop() || 'download';}\n"
                    "function FetchDownload(address) {\n"
                    " fetch(address, {credentials: 'same-origin'}).then(function(reply) {\n"
                    "  var type = reply.headers.get('Content-Type') || '';\n"
                    "  if (!reply.ok || type.indexOf('text/html') == 0) {window.location = address; return null;}\n"
                    "  var name = FileNameOf(reply.headers.get('Content-Disposition') || '', address);\n"
                    "  return reply.blob().then(function(file) {\n"
                    "   var link = document.createElement('a'); link.href = URL.createObjectURL(file);\n"
                    "   link.download = name; link.hidden = true; document.body.appendChild(link); link.click();\n"
                    "   StartRedirect();});\n"
                    " }).catch(function() {window.location = address;});}\n"
                    "window.addEventListener('load', function() {setTimeout(UpdateProgressBar, 1000);\n"
                    " var download = '%J'; if (download) setTimeout(function() {FetchDownload(download);}, %d);\n"
                    " else StartRedirect();\n"
                    " document.getElementById('staybutton').addEventListener('click', function() {\n"
                    "  stayed = true; clearTimeout(redirectTimer); this.disabled = true;\n"
                    "  document.getElementById('redirectnote').textContent = 'This page stays until you press Back.';});\n"
                    "}, false);\n",
                    step, m_redirect.c_str(), m_redirectTime, m_download.c_str(), m_downloadTime * 1000);
  }

 private:
  std::string m_download, m_redirect;
  int m_downloadTime = 1;
  int m_redirectTime = 8000;
};

// The names are the addresses that pages and scripts ask for. "reportredirect" is also written out
// in LReportRedirectAddress and must be the same in both places.
constexpr LSalesPageEntry kReportActions[] = {
    {"reportredirect", LServeWebPage<ReportRedirectPage>, kLSalesPage},
    {"generatereportperiod", HandleGenerateReportPeriod, kLSalesPage},
    {"generatereportdate", HandleGenerateReportDate, kLSalesPage},
    {"generatereport", HandleGenerateReport, kLSalesPage},
    {"generateconsreport", HandleGenerateConsolidatedReport, kLSalesPage},
    {"getreportitemcount", HandleGetReportItemCount, kLSalesPage},
    {"cbrpselchange", HandleReportPeriodChange, kLSalesPage},
    {"cbrpselchangeforcustomers", HandleReportPeriodChangeForCustomers, kLSalesPage},
    {"cbdtselchange", HandleAsAtDateChange, kLSalesPage},
    {"cbdtfselchange", HandlePeriodEndDateChange, kLSalesPage},
};

}  // namespace

// ---- The shared answers ----

void LSendReportPdf(LWebRequest& request, const LReportPrintJob& job, const char* stem) {
  const std::string name = std::string(stem) + ".pdf";
  // The lambda writes the file to the path it is handed and holds the job by reference, so it is
  // good for the length of this call. A false result is answered with the message page.
  if (!LSendGeneratedFile(request, "application/pdf", name.c_str(),
                          [&](const char* path) { return WriteReportPdfFile(job, path); }))
    LWriteMessagePage(request, "reports", kReportActionsNotMade);
}

void LSendReportCsv(LWebRequest& request, const LReportPrintJob& job, const char* stem) {
  const std::string name = std::string(stem) + ".csv";
  // The report is tested first because the lambda calls WriteCsvFile through the pointer.
  if (!job.report || !LSendGeneratedFile(request, "application/csv", name.c_str(),
                                         [&](const char* path) { return job.report->WriteCsvFile(path); }))
    LWriteMessagePage(request, "reports", kReportActionsNotMade);
}

// ---- Dates ----

void LReportPeriodDates(const LProfile& profile, int index, LTime now, std::string& start, std::string& end) {
  // Both texts are cleared first, so an index without a period leaves them empty and not with the
  // caller's old values.
  start.clear();
  end.clear();
  LReportPeriod period;
  if (!LMileagePeriodOfItem(profile, index, now, &period)) return;
  start = DateText(period.start);
  end = DateText(period.end);
}

// Each choice is worked out as a whole range, of which the end is used: on 15 March, index 3 takes
// the range of February and returns its last day. Index 0, an unknown index or a range that cannot
// be made returns an empty text.
std::string LAsAtDateText(int index, LTime now) {
  LPeriod period;
  bool ok = false;
  switch (index) {
    case 1: ok = GetDayRange(&period, now); break;
    case 2: ok = GetPreviousDayRange(&period, now); break;
    case 3: ok = GetPreviousMonthRange(&period, now); break;
    case 4: ok = GetPreviousYearRange(&period, now); break;
    default: break;
  }
  return ok ? DateText(period.m_end) : std::string();
}

std::string LPeriodEndDateText(const LProfile& profile, int index, LTime now) {
  // Refuses the prompt at 0 and anything past the last choice, so 1 to 9 go on to
  // LReportPeriodDates.
  if (index < 1 || index >= kPeriodEndDateChoiceCount) return "";
  std::string start, end;
  LReportPeriodDates(profile, index, now, start, end);
  return end;
}

std::string LReportRedirectAddress(const char* download, const char* redirect, int redirectMs) {
  LLongString address;
  // Both addresses go through %U because they become values inside another address: a download
  // such as "generatereport?report=8&csv=1" has its own '?' and '&', which would otherwise split
  // the outer query. A redirectMs of 0 makes the page use its default of 8000.
  address.AppendFormat("reportredirect?download=%U&redirect=%U&downloadTime=1&redirectTime=%d", download, redirect,
                       redirectMs);
  return address.c_str();
}

void LRegisterReportActions(LWebPageRegistry& registry) {
  // The count comes from the table itself, so a new row in kReportActions is registered without a
  // change here.
  LRegisterSalesPageTable(registry, kReportActions, sizeof kReportActions / sizeof kReportActions[0]);
}
