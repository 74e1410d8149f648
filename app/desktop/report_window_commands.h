#pragma once
// The main window's report commands that open the report windows: the balance sheet (3301) and
// income statement (3302) through their date and period dialogs, the chart of accounts (3303),
// the report selection (4009) and the mileage reports (4019); the report launchers' dialog and
// report (LSetReportWindows) for the rows of the Reports task panel; and the presenter through
// which every report shows in the report view window.
//
// Main thread only.

// The report selection's number of a report launcher's command; -1 for any other command.
int LReportNumberOfCommand(int command);

// Installs all of the above (before LRegisterReportLauncherCommands, at start-up).
void LRegisterReportWindowCommands();
