#pragma once
// The report selection ("Select Report"): every desktop report by name, the one chosen last
// (LastReport of the business) selected; "View" (or a double click, or Return) runs the chosen
// report's option dialog with its sort settings and then the report, and the window closes. The
// same road runs a report of the selection's table from elsewhere (the main window's report
// commands): the empty-table notice, the option dialog, the report built and shown.
//
// The consolidated reports and the Custom Reports window are windows of their own, handed here by
// the program at start-up (LSetSelectionWindows); until they are, their entries do nothing.
//
// Main thread only.

#include "reports/report_selection.h"

class LProfile;
class LWindow;

// Runs the selection over the parent and, when a report was chosen, the report; returns when the
// report (or the window it opened) is closed.
void RunReportSelection(LWindow* parent, LProfile& business);

// The option dialog of report number (a number of the selection's table): the sort choice starts
// at the choice's sortColumn and ascending, over sortTitles (null: the entry's own titles); the
// choice filled. False when the user cancelled, and for the reports that ask for nothing.
bool AskSelectedReportOptions(LWindow* parent, LProfile& business, int number, const LStringList* sortTitles,
                              LReportChoice& choice);
// Builds the report of number for the choice, shows it and frees it: the generators of
// CreateSelectedReport, the trial balance, the reconciliation report of the chosen account and
// period, the budget report (only when the budget record can be read), the mileage reports
// dialog and the windows of LSetSelectionWindows.
void ShowSelectedReport(LWindow* parent, LProfile& business, int number, const LReportChoice& choice);
// The whole road of one report, its sort starting at the entry's first column, descending: the
// empty-table notice ("There is no information available for
// this report.", titled "Reports") when its table is empty, else its option dialog and, unless
// cancelled, the report.
void RunSelectedReport(LWindow* parent, LProfile& business, int number);

struct LSelectionWindows {
  void (*consolidatedReports)(LWindow* parent, LProfile& business) = nullptr;  // entry 23
  void (*customReports)(LWindow* parent, LProfile& business) = nullptr;        // entry 28
};
void LSetSelectionWindows(const LSelectionWindows& windows);
