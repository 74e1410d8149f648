#pragma once
// "Choose Businesses and Report": the businesses of the installation with their currency (a
// drop-down cell) and rate (an editable cell), ticked for the statement; the three statements to
// choose from. OK stores the currencies and rates, asks for the statement's date or period and
// shows the statement summed over the ticked businesses at their rates; the dialog stays open for
// the next one and is left with Cancel.
//
// Main thread only.

#include "reports/report_support.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

class LProfile;

namespace LConsolidatedIds {
enum : int {
  kPrompt = 102,
  kBusinessGroup = 103,
  kBusinesses = 105,
  kReportGroup = 106,
  kReports = 108,
  kColName = 0,
  kColCurrency = 1,
  kColRate = 2,
  kColFolder = 3,
};
}

// How the dialog asks for the balance sheet's date and the other statements' period: the report
// option dialogs once they are registered (LSetConsolidatedReportAsks), else today's date and the
// current month. False when the user cancelled.
struct LConsolidatedReportAsks {
  bool (*askDate)(LWindow* owner, LProfile& profile, LTime* date) = nullptr;
  bool (*askPeriod)(LWindow* owner, LProfile& profile, LReportPeriod* period) = nullptr;
};
void LSetConsolidatedReportAsks(const LConsolidatedReportAsks& asks);

class LConsolidatedReportsDlg : public LDialogBase, public LListViewExtColumnHandler {
 public:
  LConsolidatedReportsDlg(LProfile& profile, int* reportIndex) : m_business(profile), m_reportIndex(reportIndex) {}
  static LDialogTemplate Template();

  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override {}

  // The cells: the currency drop-down, a currency chosen, a rate typed.
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) override;

 private:
  void AddBusinessRows();

  LProfile& m_business;
  int* m_reportIndex;
};

// Runs the dialog over parent; false (the dialog never ends with OK).
bool ShowConsolidatedReportsDialog(LWindow* parent, LProfile& profile);
