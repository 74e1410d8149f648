// The "Mileage Reports" dialog: its controls, the period choice and View.
#include "windows/reports/mileage_reports_dialog.h"

#include "business/context/operation_outcome.h"
#include "reports/mileage_reports.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/reports/report_option_dialogs.h"

namespace {

namespace M = LMileageReportsIds;

// Lets the user pick a period and a report, and opens that report on View. OnCreate fills the
// controls and hooks the pull-down's change command last; from then on a new choice goes through
// OnCommand to ShowChoice, which writes the two ends of the preset into the date pickers. OnOK
// reads the pickers and not the pull-down, so a preset counts only through the days it put there.
// OnOK returns false on every path, whether a report was shown or refused.
constexpr int kPeriodChanged = 1001;

// The rect helper scales to pixels, so at a factor of 2 the group box's left edge of 18 becomes
// 36. The date pickers and the buttons are given plain, unscaled coordinates instead.
void LayOutMileageReports(LWindow* w, int x0, int y0, bool withButtons) {
  const double s = w->GetBackingScaleFactor();
  auto rect = [s](int x, int y, int width, int height) -> LPixelRect {
    return {LRoundHalfUp(x * s), LRoundHalfUp(y * s), LRoundHalfUp(width * s), LRoundHalfUp(height * s)};
  };
  LCreateGroupBox(w, M::kGroup, "Select Period", rect(x0 + 18, y0 + 14, 564, 124));
  LCreateStaticText(w, M::kPeriodLabel, "Period:", rect(x0 + 30, y0 + 42, 269, 21));
  LCreatePullDown(w, M::kPeriod, rect(x0 + 300, y0 + 40, 268, 26));
  LCreateStaticText(w, M::kStartLabel, "Period Start:", rect(x0 + 30, y0 + 72, 269, 21));
  LCreateDatePickerAt(w, M::kStart, 0, {double(x0 + 300), double(y0 + 70), 268, 24});
  LCreateStaticText(w, M::kEndLabel, "Period End:", rect(x0 + 30, y0 + 104, 269, 21));
  LCreateDatePickerAt(w, M::kEnd, 0, {double(x0 + 300), double(y0 + 102), 268, 24});
  LStartRadioGroup(w);
  LCreateRadioButton(w, M::kSummary, "Vehicle Mileage Summary", rect(x0 + 18, y0 + 148, 564, 21));
  LCreateRadioButton(w, M::kDetailed, "Detailed Mileage Report", rect(x0 + 18, y0 + 174, 564, 21));
  LCreateRadioButton(w, M::kCustomer, "Vehicle Mileage Customer Report", rect(x0 + 18, y0 + 200, 564, 21));
  if (withButtons) {
    LCreateHelpButton(w, x0 + 18, y0 + 236);
    LCreateCancelButton(w, x0 + 368, y0 + 236, 100);
    LCreateOKButton(w, x0 + 482, y0 + 236, 100);
  }
}

class LMileageReportsDlg : public LDialogBase {
 public:
  explicit LMileageReportsDlg(LProfile& business) : m_business(business) {}

  void OnCreate() override {
    SetHelpTopic("mileagereport");
    LSetButtonText(this, kLCmdOK, "View");
    LRadioButtonSetState(this, M::kSummary, true);
    LDatePickerRestrictToDate(this, M::kStart);
    LDatePickerRestrictToDate(this, M::kEnd);
    LDatePickerSetNow(this, M::kStart);
    LDatePickerSetNow(this, M::kEnd);
    // An item is known by its position: ShowChoice hands the selected index to
    // LMileagePeriodOfItem, so the order of this list matters.
    for (const char* item : kMileagePeriodItems) LPullDownAddItem(this, M::kPeriod, item);
    LPullDownSelect(this, M::kPeriod, kMileagePeriodInitialItem);
    // Called directly because the change command is hooked only afterwards. If the initial item
    // has no period of its own, the pickers keep the current day set above.
    ShowChoice();
    LPullDownSetChangeCommand(this, M::kPeriod, kPeriodChanged);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kPeriodChanged) {
      ShowChoice();
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  // The report of the chosen button; the dialog stays open for the next one.
  bool OnOK() override {
    // The first second of the start day and the last of the end day, whatever the pickers hold.
    LShortString start, end;
    // Going through the date text drops the time of day. A picker at 14:30 gives 00:00:00 as a
    // start and 23:59:59 as an end, so the same day in both covers that whole day.
    LFormatDate(LDatePickerGetTime(this, M::kStart), start);
    LFormatDate(LDatePickerGetTime(this, M::kEnd), end);
    LReportPeriod period;
    LParseDateTime(&period.start, start.c_str(), "00:00:00");
    LParseDateTime(&period.end, end.c_str(), "23:59:59");
    if (const char* refusal = LReportPeriodRefusal(period)) {
      // The tip points at the start only when the two days are reversed; other refusals point at
      // the end.
      LShowBubbleTip(this, period.end < period.start ? M::kStart : M::kEnd, refusal);
      return false;
    }
    LMileageReportKind kind;
    if (LRadioButtonGetState(this, M::kSummary))
      kind = LMileageReportKind::kSummary;
    else if (LRadioButtonGetState(this, M::kDetailed))
      kind = LMileageReportKind::kDetailed;
    else if (LRadioButtonGetState(this, M::kCustomer))
      kind = LMileageReportKind::kCustomer;
    else
      return false;
    const LOperationOutcome outcome = ViewMileageReport(this, m_business, kind, period);
    // The outcome names the control for the tip, so its id has to be one of this dialog's.
    if (outcome.IsRefused()) LShowBubbleTip(this, outcome.control, outcome.message.c_str());
    return false;
  }


 private:
  // The pickers show the first and last second of the chosen preset; "Select Period" leaves them.
  void ShowChoice() {
    LReportPeriod period;
    if (!LMileagePeriodOfItem(m_business, LPullDownGetSelection(this, M::kPeriod), LReportOptionsNow(), &period)) return;
    LDatePickerSetTime(this, M::kStart, period.start);
    LDatePickerSetTime(this, M::kEnd, period.end);
  }

  LProfile& m_business;
};

}  // namespace

// A null parent is allowed; the dialog then runs without a parent view.
void RunMileageReports(LWindow* parent, LProfile& business) {
  LMileageReportsDlg dialog(business);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Mileage Reports", 600, 273, &LayOutMileageReports, false);
  dialog.DoModal(parent ? parent->m_view : nullptr, t);
}
