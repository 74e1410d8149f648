#pragma once
// The report option dialogs: the small modal dialogs in which a report's options are chosen
// before it is generated (a period, two periods, a date, an account, a budget, a sort column and
// direction, customers, the kind of sales tax report), each run by its launcher. Every launcher
// takes the parent window (may be null) and the business first, answers true when the user
// pressed "View" and writes its outputs only then; Cancel answers false and leaves them alone.
//
// A period comes back as its first day at 00:00:00 and its last day at 23:59:59, local time; a
// date at 12:00:00. A period whose end lies before its start, or that is longer than
// kLMaxReportPeriodYears, is refused at the end-date picker and the dialog stays open. The
// period and date choices are remembered per dialog for the life of the process; the account
// dialog remembers its account in the business (LastAccountReportSelected).
//
// Main thread only.

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "reports/report_support.h"

class LProfile;
class LWindow;

// The longest period a report is asked for: a longer one is a slip of the year field.
inline constexpr int kLMaxReportPeriodYears = 100;

bool AskReportPeriod(LWindow* parent, LProfile& business, LReportPeriod* period);
// This period and the previous period, each with its own choice.
bool AskReportPeriods(LWindow* parent, LProfile& business, LReportPeriod* period, LReportPeriod* previous);
bool AskReportDate(LWindow* parent, LProfile& business, LTime* date);
// The account number is the chosen entry up to its first blank; empty when none was chosen.
bool AskReportAccountAndPeriod(LWindow* parent, LProfile& business, LReportPeriod* period, LShortString* account);
// The key of a Budgets record, as the list shows it.
bool AskReportBudget(LWindow* parent, LProfile& business, LShortString* budget);

// The sort dialogs take the report's column titles and the current column and direction
// (ascending false: "Descending"), and hand back the column's position and the direction.
// AskReportSortColumn always opens on "Descending".
bool AskReportSortColumn(LWindow* parent, LProfile& business, const LStringList& titles, int* column,
                         bool* ascending);
bool AskReportPeriodAndSort(LWindow* parent, LProfile& business, const LStringList& titles, LReportPeriod* period,
                            int* column, bool* ascending);
// The customers are the names of the rows left checked (every active customer at first).
bool AskReportPeriodSortAndCustomers(LWindow* parent, LProfile& business, const LStringList& titles,
                                     LReportPeriod* period, LStringList* customers, int* column, bool* ascending);
bool AskAgingReportOptions(LWindow* parent, LProfile& business, const LStringList& titles, LStringList* customers,
                           int* column, bool* ascending);
bool AskItemsPerCustomerOptions(LWindow* parent, LProfile& business, const LStringList& titles,
                                LReportPeriod* period, LShortString* customer, int* column, bool* ascending);
// types: the report type names; type and format are positions in the type list and in the four
// formats ("Sales Tax Report (General)", "(Canada)", "(VAT UK, Europe)", "(GST Australia)").
bool AskSalesTaxReportOptions(LWindow* parent, LProfile& business, const LStringList& types, LReportPeriod* period,
                              int* type, int* format);

// The "now" the dialogs compute their choices at: the clock's time unless a time was set (tests
// set one; 0 goes back to the clock).
void LSetReportOptionsTime(LTime now);
LTime LReportOptionsNow();
// Forgets every remembered choice, as a new process starts without them (tests).
void LForgetReportOptionChoices();

// The refusal of a period, or null when it is accepted.
const char* LReportPeriodRefusal(const LReportPeriod& period);
