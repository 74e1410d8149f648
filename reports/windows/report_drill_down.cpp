// The journal view openers of the report rows.
#include "reports/windows/report_drill_down.h"

#include "reports/drill_down.h"

namespace {
// An opener left empty here makes its function below return without doing anything, so the openers
// must be set before a report row can open a journal view.
LJournalViewOpeners g_openers;
}  // namespace

void LSetJournalViewOpeners(const LJournalViewOpeners& openers) { g_openers = openers; }

void OpenJournalViewForReference(LWindow* parent, LProfile& business, const char* reference) {
  // Null text is passed on as an empty string, so an opener needs no null check of its own for the
  // reference.
  if (g_openers.byReference) g_openers.byReference(parent, business, reference ? reference : "");
}

void OpenJournalViewForAccount(LWindow* parent, LProfile& business, const char* account, const char* fromDate,
                               const char* toDate) {
  if (g_openers.byAccount)
    g_openers.byAccount(parent, business, account ? account : "", fromDate ? fromDate : "", toDate ? toDate : "");
}

void OpenReportDrillDown(LWindow* parent, LProfile& business, const LReportDrillDown& drillDown) {
  // The kind decides which fields are read: a reference drill-down ignores the account and dates,
  // and kNone opens nothing.
  switch (drillDown.kind) {
    case LReportDrillDown::kReference: OpenJournalViewForReference(parent, business, drillDown.reference.c_str()); break;
    case LReportDrillDown::kAccount:
      OpenJournalViewForAccount(parent, business, drillDown.account.c_str(), drillDown.fromDate.c_str(),
                                drillDown.toDate.c_str());
      break;
    case LReportDrillDown::kNone: break;
  }
}
