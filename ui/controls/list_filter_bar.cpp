// The period filter shared by the document list windows.
#include "ui/controls/list_filter_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "foundation/store/data_record.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string.h"

// Fills, follows and stores the period filter of a list window, lays out its filter row, and
// searches the list's rows. The controls hold the live state: the functions read the pull-down and
// pickers by ID, and only the stored options and the caller's search record outlast a call. What
// is stored under a prefix is read back for the custom period alone, since the other periods are
// worked out afresh. The order of these names matters, because their positions are stored as
// period codes and tested as numbers below.
const char* const kLListFilterPeriods[] = {"All",       "Custom period", "Today",      "Yesterday", "This Week",
                                           "Last Week", "This Month",    "Last Month", nullptr};

void LShowListFilterPeriod(LWindow* w, const LProfile& profile, const char* prefix, int periodId, int startId,
                           int endId) {
  // A negative selection counts as 0, "All", which leaves both dates at the current time.
  const int period = std::max(0, LPullDownGetSelection(w, periodId));
  LTime start = LCurrentTime(), end = start;
  if (period == 1) {
    LStoredListFilter stored;
    LReadStoredListFilter(profile, prefix, stored);
    // Both kept dates must be valid; with only one valid, neither is used and both pickers show
    // today.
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
  // Comparing day texts leaves the time of day out, so two pickers on the same day don't count as
  // crossed. With the end on the 5th, moving the start to the 10th puts the end on the 10th too.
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
  std::string customer = LPullDownSelectedText(w, customerId);
  char period[16];
  snprintf(period, sizeof period, "%d", std::max(0, LPullDownGetSelection(w, periodId)));
  const std::string field = prefix;
  (void)LChangeMiscRecord(profile, kMiscOptions, [&](LDataRecord& options) {
    options.SetString((field + "FilterPeriod").c_str(), period);
    options.SetString((field + "FilterDateStart").c_str(), start.c_str());
    options.SetString((field + "FilterDateEnd").c_str(), end.c_str());
    options.SetString((field + "Filter" + party).c_str(), customer);
    // Runs last, so it can also replace a field set above.
    if (more) more(options);
  });
}

void LLayOutListFilterRow(LWindow* w, int x, int y, int width, int height, const std::vector<LListFilterItem>& items,
                          int listId, const LVColDynamicGlobal* columns) {
  if (!LFindListView(w, listId)) return;
  const int gap = 8, row = LLayoutCharHeights(w, 1.23f), pull = LLayoutCharWidths(w, 17);
  std::vector<int> labels;
  // Adds up the width of a single row. Labels of 44 and 64 with pull-downs of 100 need 8 + 154 +
  // 174 = 336 pixels, so a width of 336 still fits and 335 wraps.
  int needed = gap;
  for (const LListFilterItem& item : items) {
    std::string text = LStaticText(w, item.label);
    labels.push_back(LMeasureLabelText(w, text.c_str()) + 4);
    needed += labels.back() + 2 + pull + gap;
  }
  const bool oneRow = needed <= width;
  int cx = x + gap, cy = y + gap;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].wraps && !oneRow) {
      cx = x + gap;
      cy += row + gap;
    }
    LSetControlRect(w, items[i].label, {cx, cy + 2, labels[i], row});
    cx += labels[i] + 2;
    LSetControlRect(w, items[i].control, {cx, cy, pull, row});
    cx += pull + gap;
  }
  // The list starts one gap below the last filter row. With y 0, height 600 and one row of 20, top
  // is 36 and the list gets 564.
  const int top = cy + row + gap;
  LListViewSetRect(w, listId, columns, {x, top, width, y + height - top});
}

int64_t LListFilterDayOf(const char* date) {
  LTime day = 0;
  if (date && date[0]) LParseDateTime(&day, date, "00:00:00");
  return day;
}

// Going through the day text drops the picker's time of day, so the result can be compared with
// LListFilterDayOf.
int64_t LListFilterPickerDay(LWindow* w, int pickerId) {
  LShortString day;
  LFormatDate(LDatePickerGetTime(w, pickerId), day);
  return LListFilterDayOf(day.c_str());
}

void LFindInList(LWindow* w, int listId, const int* columns, bool next, LListSearch& search,
                 const LListSearchTexts& texts, const char* notFoundFormat) {
  if (LListViewGetRowCount(w, listId) == 0) return;
  LLongString message;
  if (!next) {
    char typed[260];
    snprintf(typed, sizeof typed, "%s", search.text);
    // A cancelled prompt returns before the search record is touched, so Find Next still goes on
    // with the earlier text and row.
    if (!LPromptForText(typed, texts.promptTitle, w->m_view, "Enter the search term here:", "findstring", nullptr, "OK"))
      return;
    LShortString trimmed;
    LTrimmedCopy(typed, trimmed);
    snprintf(search.text, sizeof search.text, "%s", trimmed.c_str());
    if (FindListRowByText(w, listId, columns, search.text, 0, &search.continueRow)) return;
    message.AppendFormat(notFoundFormat, search.text);
    LShowInfoMessage(w, message.c_str(), texts.notFoundTitle);
    return;
  }
  if (!search.text[0]) return;
  // The same field gives the starting row and receives the next one, which carries the search from
  // call to call.
  if (FindListRowByText(w, listId, columns, search.text, search.continueRow, &search.continueRow)) return;
  message.AppendFormat(texts.noMoreFormat, search.text);
  search.continueRow = 0;
  LShowInfoMessage(w, message.c_str(), "Search Complete");
}
