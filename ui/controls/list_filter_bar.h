#pragma once
// The period filter of the document list windows: a period pull-down (the web lists' codes, 0
// "All" to 7 "Last Month") and two date pickers, kept per business in Options under the list's
// field prefix (prefix + "FilterPeriod", "FilterDateStart", "FilterDateEnd").
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

class LDataRecord;
class LProfile;
class LWindow;

// The pull-down's items, ended by null.
extern const char* const kLListFilterPeriods[];

// Sets the pickers startId and endId for the period selected in periodId: the kept dates of a
// custom period (today when none are kept), the period's first and last day, or today for "All".
void LShowListFilterPeriod(LWindow* w, const LProfile& profile, const char* prefix, int periodId, int startId,
                           int endId);

// After the user moved one picker (start true: startId): the custom period is selected, and when
// the dates crossed, the other picker takes the moved one's date.
void LFollowListFilterDate(LWindow* w, int periodId, int startId, int endId, bool start);

// Keeps the period, both pickers' dates and the customer pull-down's text ("All" for every
// customer, as the web lists keep it) in Options; more sets further fields in the same save. The
// purchase lists keep their supplier pull-down under party "Supplier".
void LStoreListFilter(LWindow* w, const LProfile& profile, const char* prefix, int periodId, int startId, int endId,
                      int customerId, const std::function<void(LDataRecord&)>& more = {},
                      const char* party = "Customer");

struct LVColDynamicGlobal;

// One filter of a list's filter row: its label and control; wraps: the filter begins the second
// row when the window is too narrow for the whole row on one.
struct LListFilterItem {
  int label;
  int control;
  bool wraps = false;
};
// Lays the filter row out above the list (filters as wide as 17 average characters, labels as
// their text), on one row when the client area is wide enough, else from the first wrapping
// filter on a second row; the list listId with its columns takes the rest of the client area
// (x, y, width and height in pixels).
void LLayOutListFilterRow(LWindow* w, int x, int y, int width, int height, const std::vector<LListFilterItem>& items,
                          int listId, const LVColDynamicGlobal* columns);

// The day of a stored date text at midnight; 0 when it names none. The day a date picker shows,
// at midnight.
int64_t LListFilterDayOf(const char* date);
int64_t LListFilterPickerDay(LWindow* w, int pickerId);

// Find and Find Next of a document list: the search text and the row the next search starts at.
struct LListSearch {
  char text[260] = {};
  int continueRow = 0;
};
// The texts of one list's search: the prompt's title, the not-found message's title, and the
// "No more ... matching '%s' could be found." format of Find Next.
struct LListSearchTexts {
  const char* promptTitle;
  const char* notFoundTitle;
  const char* noMoreFormat;
};
// Find (next false): asks for the text in the prompt "Enter the search term here:", trims it and
// selects the first row whose columns (ended by -1) hold it without regard to case, or says that
// none does. Find Next: goes on after the last match, and says when there are no more, starting
// again at the top. Nothing happens in a list without rows, or for Find Next without a text.
// notFoundFormat: the message when Find finds nothing, "%s" for the text.
void LFindInList(LWindow* w, int listId, const int* columns, bool next, LListSearch& search,
                 const LListSearchTexts& texts, const char* notFoundFormat = "No matching '%s' could be found.");
