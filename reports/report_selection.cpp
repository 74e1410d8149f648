// The report selection table, LastReport and the dispatch to the generators.
#include "reports/report_selection.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "reports/account_enquiry.h"
#include "reports/balance_sheet.h"
#include "reports/cash_flow.h"
#include "reports/chart_of_accounts_report.h"
#include "reports/general_ledger.h"
#include "reports/income_statements.h"
#include "reports/customer_reports.h"
#include "reports/payables_reports.h"
#include "reports/sales_reports.h"
#include "reports/sales_tax_reports.h"
#include "reports/trial_balance.h"

namespace {

// Each sort list ends in nullptr, which tells a reader where the choices stop, as the entries
// below hold only a pointer to the list.
const char* const kUnpaidSort[] = {"Customer", "Balance", "Due Date", "Days Overdue", "Last Invoice", "Salesperson", nullptr};
const char* const kInvoiceSort[] = {"Date", "Invoice", "Customer", "Salesperson", "Status", "Shipping", "Tax", "Amount",
                                    nullptr};
const char* const kQuoteSort[] = {"Date", "Quote", "Customer", "Salesperson", "Status", "Amount", nullptr};
const char* const kOrderSort[] = {"Date", "Order", "Customer", "Salesperson", "Status", "Amount", nullptr};
const char* const kPaymentSort[] = {"Date", "Customer", "Invoice", "Method", "Amount", nullptr};
const char* const kSalespersonSort[] = {"Salesperson", "Percent", "Sales", nullptr};
const char* const kItemSalesSort[] = {"Item", "Description", "Qty", "Value", "Sold Value", nullptr};
const char* const kCustomersSort[] = {"Name", "Address", "Balance", "Due Date", "Last Invoice", "Phone", nullptr};
const char* const kCustomerSalesSort[] = {"Customer", "Total Invoice Amount", "Total Payment Amount", nullptr};
const char* const kInventorySort[] = {"Item", "Description", "Qty", "Selling price", "Purchase price", nullptr};
const char* const kPayablesSort[] = {"Date", "Due Date", "Ref", "Supplier", "Payment Ref", "Amount", nullptr};
const char* const kBillPaymentSort[] = {"Date", "Supplier", "Ref", "Method", "Amount", nullptr};
const char* const kItemsPerCustomerSort[] = {"Item", "Description", "Qty", nullptr};
const char* const kAgingSort[] = {"Customer", "Current", "1 - 31", "32 - 60", "61 - 90", "90+", "Total", nullptr};

// An entry's position is its report number. CreateSelectedReport switches on the same numbers
// (Trial Balance is entry 6 and case 6) and GetReportSelectionNames lists names in this order, so
// an entry inserted or moved here shifts the meaning of those after it. Keep table, cases and
// kSalesTaxReportNumber in step. The fixed array size refuses a surplus entry at compile time, but
// a shortfall would leave zeroed entries at the end.
const LReportSelectionEntry kEntries[kReportSelectionCount] = {
    {"Balance Sheet", kAskReportDate, nullptr, 0, kNoEmptyTest},
    {"Chart Of Accounts", kReportNoOptions, nullptr, 0, kNoEmptyTest},
    {"Income Statement", kAskReportPeriod, nullptr, 0, kNoEmptyTest},
    {"Income Statement Analysis", kAskReportPeriods, nullptr, 0, kNoEmptyTest},
    {"Account Enquiry", kAskReportAccountAndPeriod, nullptr, 0, kNoEmptyTest},
    {"Cash Flow Statement", kAskReportPeriod, nullptr, 0, kNoEmptyTest},
    {"Trial Balance", kAskReportPeriod, nullptr, 0, kNoEmptyTest},
    {"Unpaid Accounts Report", kAskReportSortColumn, kUnpaidSort, 0, kNoEmptyTest},
    {"Invoices Report", kAskReportPeriodSortAndCustomers, kInvoiceSort, 7, kNoEmptyTest},
    {"Quotes Report", kAskReportPeriodSortAndCustomers, kQuoteSort, 5, kNoEmptyTest},
    {"Orders Report", kAskReportPeriodSortAndCustomers, kOrderSort, 5, kNoEmptyTest},
    {"Sales Invoice Payment Report", kAskReportPeriodSortAndCustomers, kPaymentSort, 4, kNoEmptyTest},
    {"Salesperson Report", kAskReportPeriodAndSort, kSalespersonSort, 2, kNoEmptyTest},
    {"Item Sales Report", kAskReportPeriodAndSort, kItemSalesSort, 2, kNoEmptyTest},
    {"Customers Report", kAskReportSortColumn, kCustomersSort, 2, kNoEmptyTest},
    {"Customer Sales Report", kAskReportPeriodSortAndCustomers, kCustomerSalesSort, 1, kInvoicesNotEmpty},
    {"Inventory Report", kAskReportSortColumn, kInventorySort, 2, kNoEmptyTest},
    {"Reconciliation Report", kAskReportAccountAndPeriod, nullptr, 0, kNoEmptyTest},
    {"VAT Report", kAskSalesTaxReportOptions, nullptr, 0, kNoEmptyTest},
    {"Accounts Payable Report", kAskReportPeriodAndSort, kPayablesSort, 0, kNoEmptyTest},
    {"Payments of Accounts Payable", kAskReportPeriodAndSort, kBillPaymentSort, 4, kNoEmptyTest},
    {"Items Per Customer Report", kAskItemsPerCustomerOptions, kItemsPerCustomerSort, 2, kNoEmptyTest},
    {"Mileage Reports", kReportNoOptions, nullptr, 0, kNoEmptyTest},
    {"Consolidated Reports", kReportNoOptions, nullptr, 0, kNoEmptyTest},
    {"Accounts Receivable Aging Report", kAskAgingReportOptions, kAgingSort, 6, kInvoicesNotEmpty},
    {"Budget Report", kAskReportBudget, nullptr, 0, kBudgetsNotEmpty},
    {"General Ledger Summary Report", kAskReportPeriod, nullptr, 0, kNoEmptyTest},
    {"General Ledger Report", kAskReportAccountAndPeriod, nullptr, 0, kNoEmptyTest},
    {"Custom Reports", kReportNoOptions, nullptr, 0, kNoEmptyTest},
};

}  // namespace

// Returns null for a number outside the table. The entry is static, so the caller may keep the
// pointer and must not free it.
const LReportSelectionEntry* GetReportSelectionEntry(int number) {
  if (number < 0 || number >= kReportSelectionCount) return nullptr;
  return &kEntries[number];
}

// Refills the list so that an index in it equals the report number. Anything the list held before
// is removed.
void GetReportSelectionNames(const LProfile& profile, LStringList& names) {
  names.RemoveAll();
  LDataRecord options;
  LReadReportOptions(profile, options);
  LShortString label, taxEntry;
  LReadSalesTaxLabel(options, label);
  // The tax report is named after the business's own label: "GST" gives "GST Report". The
  // formatting is bounded by the short string's size.
  LFormatToBuffer(taxEntry.Buffer(), LShortString::kSize, "%s Report", label.c_str());
  // The made-up name takes the tax report's own position, so the names after it keep their
  // numbers.
  for (int i = 0; i < kReportSelectionCount; ++i) names.Add(i == kSalesTaxReportNumber ? taxEntry.c_str() : kEntries[i].name);
}

// Matches the whole name, letter case included, and returns its report number, or -1 for no match
// or a null text.
int FindReportSelection(const LStringList& names, const char* text) {
  // Looks no further than the table's length, so an index returned is always a valid report number
  // even if the list has extra names.
  uint64_t count = names.Count() < kReportSelectionCount ? names.Count() : kReportSelectionCount;
  for (uint64_t i = 0; i < count; ++i) {
    if (text && strcmp(names[i], text) == 0) return static_cast<int>(i);
  }
  return -1;
}

// With no last report the first name is selected, or -1 if the list is empty. A last report that
// is no longer listed also gives -1, not the first name: a stored "VAT Report" isn't found once
// the label has become "GST".
int InitialReportSelection(const LStringList& names, const char* lastReport) {
  if (!lastReport || !*lastReport) return names.Count() > 0 ? 0 : -1;
  return FindReportSelection(names, lastReport);
}

// Gives an empty text when no last report is stored, which InitialReportSelection takes as "select
// the first".
void GetLastReport(const LProfile& profile, LShortString& out) {
  LDataRecord options;
  LReadReportOptions(profile, options);
  options.GetString("LastReport", "", out);
}

// Stores the name as text, not as a number, so it has to match a name from GetReportSelectionNames
// to be found again. Returns false when the table can't be opened or the commit fails.
bool SetLastReport(const LProfile& profile, const char* name) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  // The record is loaded before the one field is set, so that the commit writes it along with the
  // other options already there.
  options.Get(misc.c_str(), "Options");
  // A null name is stored as an empty text, which clears the last report.
  options.SetString("LastReport", name ? name : "");
  return options.Commit();
}

bool HasNoRecords(const char* tableFolder) { return IsTableEmpty(tableFolder); }

// Tells whether a report would have nothing to work on. An unknown number counts as having no
// information.
bool ReportSelectionHasNoInformation(const LProfile& profile, int number) {
  const LReportSelectionEntry* entry = GetReportSelectionEntry(number);
  if (!entry) return true;
  switch (entry->emptyTest) {
    // A table the profile doesn't have counts as empty. The pointer test has to stay first, as the
    // folder is read through it.
    case kInvoicesNotEmpty: return !profile.m_invoices || HasNoRecords(profile.m_invoices->Folder());
    case kBudgetsNotEmpty: return !profile.m_budgets || HasNoRecords(profile.m_budgets->Folder());
    // Reports without an empty test answer false, even when the business holds no records for
    // them.
    default: return false;
  }
}

// Makes the report for a number and hands it to the caller, who owns it; Generate isn't called
// here, so it has no generated rows yet. The result is null for a null profile, for a number
// outside the table and for those without a case: 17, 22, 23, 25 and 28. Callers must test it
// before use.
std::unique_ptr<LReport> CreateSelectedReport(LProfile* profile, int number, const LReportChoice& choice) {
  if (!profile) return nullptr;
  const LReportPeriod& period = choice.period;
  int sort = choice.sortColumn;
  bool up = choice.ascending;
  // Each case passes only the parts of the choice its report uses; the rest, such as an account
  // left over from another report, is ignored.
  switch (number) {
    case 0: return std::make_unique<LBalanceSheetReport>(profile, choice.date, choice.businesses);
    case 1: return std::make_unique<LChartOfAccountsReport>(profile);
    case 2: return std::make_unique<LIncomeStatementReport>(profile, period, choice.businesses);
    case 3: return std::make_unique<LIncomeStatementAnalysisReport>(profile, period, choice.previousPeriod);
    case 4: return std::make_unique<LAccountEnquiryReport>(profile, period, choice.account);
    case 5: return std::make_unique<LCashFlowReport>(profile, period, choice.businesses);
    case 6: return std::make_unique<LTrialBalanceReport>(profile, period, false);
    case 7: return std::make_unique<LUnpaidAccountsReport>(profile, sort, up);
    case 8: return std::make_unique<LInvoicesReport>(profile, period, sort, up, choice.customers);
    case 9: return std::make_unique<LQuotesReport>(profile, period, sort, up, choice.customers);
    case 10: return std::make_unique<LOrdersReport>(profile, period, sort, up, choice.customers);
    case 11: return std::make_unique<LSalesInvoicePaymentReport>(profile, period, sort, up, choice.customers);
    case 12: return std::make_unique<LSalespersonReport>(profile, period, sort, up);
    case 13: return std::make_unique<LItemSalesReport>(profile, period, sort, up);
    case 14: return std::make_unique<LCustomersReport>(profile, sort, up);
    case 15: return std::make_unique<LCustomerSalesReport>(profile, period, sort, up, choice.customers);
    case 16: return std::make_unique<LInventoryReport>(profile, sort, up, true);
    // One report number covers two classes: tax report type 0 gives the accrual report and any
    // other value the cash report.
    case 18:
      if (choice.taxReportType == 0) return std::make_unique<LSalesTaxAccrualReport>(profile, period, choice.taxReportFormat);
      return std::make_unique<LSalesTaxCashReport>(profile, period, choice.taxReportFormat);
    case 19: return std::make_unique<LAccountsPayableReport>(profile, period, sort, up);
    case 20: return std::make_unique<LBillPaymentsReport>(profile, period, sort, up);
    case 21: return std::make_unique<LItemsPerCustomerReport>(profile, period, choice.customer, sort, up);
    case 24: return std::make_unique<LARAgingReport>(profile, sort, up, choice.customers);
    // The summary and the full ledger share one class, and the account argument is the only
    // difference: 27 passes the chosen account, while 26 ignores it.
    case 26: return std::make_unique<LGeneralLedgerReport>(profile, period, "");
    case 27: return std::make_unique<LGeneralLedgerReport>(profile, period, choice.account.c_str());
    default: return nullptr;
  }
}
