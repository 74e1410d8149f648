#pragma once
// The period filter of the document list windows: a period pull-down (the web lists' codes, 0
// "All" to 7 "Last Month") and two date pickers, kept per business in Options under the list's
// field prefix (prefix + "FilterPeriod", "FilterDateStart", "FilterDateEnd").
//
// Main thread only.

#include <functional>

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
