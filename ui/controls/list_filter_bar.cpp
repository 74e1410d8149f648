// The period filter shared by the document list windows.
#include "ui/controls/list_filter_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/date_picker.h"

const char* const kLListFilterPeriods[] = {"All",       "Custom period", "Today",      "Yesterday", "This Week",
                                           "Last Week", "This Month",    "Last Month", nullptr};

void LShowListFilterPeriod(LWindow* w, const LProfile& profile, const char* prefix, int periodId, int startId,
                           int endId) {
  const int period = std::max(0, LPullDownGetSelection(w, periodId));
  LTime start = LCurrentTime(), end = start;
  if (period == 1) {
    LStoredListFilter stored;
    LReadStoredListFilter(profile, prefix, stored);
    if (LIsValidDateText(stored.start.c_str()) && LIsValidDateText(stored.end.c_str())) {
      LParseDateTime(&start, stored.start.c_str(), "12:00:00");
      LParseDateTime(&end, stored.end.c_str(), "12:00:00");
    }
  } else if (period >= 2) {
    (void)GetFilterPeriodRange(period, &start, &end);
  }
  LDatePickerSetTime(w, startId, start);
  LDatePickerSetTime(w, endId, end);
}

void LFollowListFilterDate(LWindow* w, int periodId, int startId, int endId, bool start) {
  LPullDownSelect(w, periodId, 1);
  const LTime a = LDatePickerGetTime(w, startId), b = LDatePickerGetTime(w, endId);
  LShortString dayA, dayB;
  LFormatDate(a, dayA);
  LFormatDate(b, dayB);
  if (strcmp(dayB.c_str(), dayA.c_str()) < 0) {
    // The date moved keeps its place; the other follows it.
    if (start) LDatePickerSetTime(w, endId, a);
    else LDatePickerSetTime(w, startId, b);
  }
}

void LStoreListFilter(LWindow* w, const LProfile& profile, const char* prefix, int periodId, int startId, int endId,
                      int customerId, const std::function<void(LDataRecord&)>& more, const char* party) {
  LShortString start, end;
  LFormatDate(LDatePickerGetTime(w, startId), start);
  LFormatDate(LDatePickerGetTime(w, endId), end);
  char customer[260] = {};
  LPullDownGetSelectedText(w, customerId, customer);
  char period[16];
  snprintf(period, sizeof period, "%d", std::max(0, LPullDownGetSelection(w, periodId)));
  const std::string field = prefix;
  (void)LChangeMiscRecord(profile, kMiscOptions, [&](LDataRecord& options) {
    options.SetString((field + "FilterPeriod").c_str(), period);
    options.SetString((field + "FilterDateStart").c_str(), start.c_str());
    options.SetString((field + "FilterDateEnd").c_str(), end.c_str());
    options.SetString((field + "Filter" + party).c_str(), customer);
    if (more) more(options);
  });
}
