#pragma once
// The closed-to-date of a business (Misc record Company: ClosedToDateEnabled, ClosedToDate as
// YYYY-MM-DD). While it is on, the date checks refuse transaction dates up to the end of that day.
//
// The switch is stored only together with a valid past date, in one save: a refused date leaves
// both fields as they were. Reentrant; a business belongs to its thread.

#include <cstdint>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

inline constexpr int32_t kClosedToDateSwitchControl = 102;
inline constexpr int32_t kClosedToDateDateControl = 104;

// The stored setting: *enabled and the date (empty when never set).
void ReadClosedToDate(const LProfile& profile, bool* enabled, LShortString& date);

// The OK of the Closed-To-Date dialog. Switched off: ClosedToDateEnabled "0", the date kept.
// Switched on: date must be a valid date ("Please enter a valid date.") before today at now's
// local midnight ("Current or future date not allowed. You must enter a past date."), both
// refused at control 104 with the title "Invalid Date".
LOperationOutcome SetClosedToDate(const LProfile& profile, bool enabled, const char* date, int64_t now);
