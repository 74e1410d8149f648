// The journal view openers of the report rows.
#include "windows/reports/report_drill_down.h"

#include "reports/drill_down.h"
#include "windows/ledger/general_ledger_window.h"

// Turns a report row's request into a call of the ledger window. OpenReportDrillDown picks the
// opener by the request's kind, and the openers replace null texts with empty ones before passing
// them on.
void OpenJournalViewForReference(LWindow* parent, LProfile& business, const char* reference) {
  ShowLedgerTransactionsForReference(parent, business, reference ? reference : "");
}

// Each text is checked for null on its own, so a caller may leave out just one date.
void OpenJournalViewForAccount(LWindow* parent, LProfile& business, const char* account, const char* fromDate,
                               const char* toDate) {
  ShowLedgerTransactionsForAccount(parent, business, account ? account : "", fromDate ? fromDate : "",
                                   toDate ? toDate : "");
}

void OpenReportDrillDown(LWindow* parent, LProfile& business, const LReportDrillDown& drillDown) {
  // Without a default branch, an unlisted kind opens nothing.
  switch (drillDown.kind) {
    case LReportDrillDown::kReference: OpenJournalViewForReference(parent, business, drillDown.reference.c_str()); break;
    case LReportDrillDown::kAccount:
      OpenJournalViewForAccount(parent, business, drillDown.account.c_str(), drillDown.fromDate.c_str(),
                                drillDown.toDate.c_str());
      break;
    case LReportDrillDown::kNone: break;
  }
}
