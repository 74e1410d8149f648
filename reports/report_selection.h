#pragma once
// The report selection: the table of the 29 desktop reports in their order, the name remembered
// in the business (LastReport), the option dialog and sort choice each one starts with, and the
// dispatch that builds a report's generator from the plain values its option dialog returned.
// The dialog itself comes with the report windows; this is what it and the web pages share.
//
// Everything runs on the caller's thread (the main thread for the dialog).

#include <memory>

#include "reports/report_support.h"

struct LBusinessRate;

inline constexpr int kReportSelectionCount = 29;
inline constexpr int kSalesTaxReportNumber = 18;

// The option dialog a report asks for first.
enum LReportOptionDialog {
  kReportNoOptions,
  kAskReportDate,
  kAskReportPeriod,
  kAskReportPeriods,
  kAskReportAccountAndPeriod,
  kAskReportSortColumn,
  kAskReportPeriodSortAndCustomers,
  kAskReportPeriodAndSort,
  kAskSalesTaxReportOptions,
  kAskItemsPerCustomerOptions,
  kAskAgingReportOptions,
  kAskReportBudget,
};

// What must be true before the option dialog: the Invoices table (Budgets for the budget report)
// holds a record, else the report has no information and no dialog opens.
enum LReportEmptyTest { kNoEmptyTest, kInvoicesNotEmpty, kBudgetsNotEmpty };

struct LReportSelectionEntry {
  const char* name;  // as stored in the table; entry 18 is replaced at display
  LReportOptionDialog dialog;
  const char* const* sortTitles;  // null-ended, or null when the report offers no sort choice
  int firstSortColumn;            // the sort column chosen at first (the direction starts descending)
  LReportEmptyTest emptyTest;
};

// The entry of a report number; null outside 0 to 28.
const LReportSelectionEntry* GetReportSelectionEntry(int number);

// The 29 names in table order, entry 18 as "%s Report" of the business's SalesTaxLabel (default
// "Tax Rates").
void GetReportSelectionNames(const LProfile& profile, LStringList& names);
// The number of the first entry whose name is text; -1 when none is (never past the 29 entries).
int FindReportSelection(const LStringList& names, const char* text);
// The row the dialog selects at first: LastReport's row; the first row when LastReport is empty;
// -1 (nothing selected, and "View" chooses nothing) when it names no listed report.
int InitialReportSelection(const LStringList& names, const char* lastReport);

// LastReport of the Misc record Options ("" at first).
void GetLastReport(const LProfile& profile, LShortString& out);
// Stores the name as LastReport. False when the record could not be saved.
[[nodiscard]] bool SetLastReport(const LProfile& profile, const char* name);

// True when a scan of the table folder finds no record (also for a missing folder).
bool HasNoRecords(const char* tableFolder);
// True when the report's empty test fails: the caller then answers kNoReportInformation instead
// of asking for options.
bool ReportSelectionHasNoInformation(const LProfile& profile, int number);

// The plain values the option dialogs return.
struct LReportChoice {
  LReportPeriod period;
  LReportPeriod previousPeriod;  // the income statement analysis's previous period
  LTime date = 0;                // the balance sheet's date
  const LBusinessRate* businesses = nullptr;  // the statements' own business
  int sortColumn = 0;
  bool ascending = false;
  LStringList customers;   // the chosen customers (invoices, orders, quotes, payments, sales, aging)
  LShortString customer;   // the one customer of the items per customer report
  LShortString account;    // the account of the account enquiry, reconciliation and general ledger
  LShortString budget;     // the Budgets record of the budget report
  int taxReportType = 0;   // 0 accrual, else cash
  int taxReportFormat = 0; // the wording: 0 general, 1 Canada, 2 VAT, 3 GST
};

// The generator of a report number built from the choice, which must outlive it. Null for the
// entries whose generators or windows live elsewhere (reconciliation, mileage, consolidated,
// budget and custom reports) and for numbers outside the table.
std::unique_ptr<LReport> CreateSelectedReport(LProfile* profile, int number, const LReportChoice& choice);
