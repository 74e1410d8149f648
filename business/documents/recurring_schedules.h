#pragma once
// Changing the schedule of a stored recurring template (a recurring invoice or sales order), as
// the schedule forms of the windows and pages ask for it.
//
// Thread safety: the caller's thread, with the caller's business context.

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_kinds.h"

class LDataRecord;
class LProfile;


// The failure text of an edit that met a run of the template.
inline constexpr const char* kScheduleBeingRun = "The schedule is being run at the moment. Please try again.";
inline constexpr const char* kScheduleNotSaved = "The schedule could not be saved.";

// The schedule a stored template or draft holds, as a schedule form shows it: the start (a draft,
// which has none yet, starts at its Date), the interval (monthly when unset) and the two flags.
void ReadRecurringSchedule(const LDataRecord& stored, LRecurringScheduleValues& out);

// Writes schedule (interval, "%period%" replacement, price refresh and start) into the template
// number of the business's recurring invoices or orders, under the template's run lock (waiting
// at most lockTimeoutMs), so an edit never crosses a run that is making a document of it. A new
// start date starts an invoice's schedule again from that date: its last run is cleared and its
// line prices are refreshed from the items when its price refresh says so. An order's schedule
// keeps its last run, so a new start date moves only an order schedule not yet run; its prices
// are refreshed at every edit when its price refresh says so.
// kSaved, writing nothing, when number names no template; kFailed with kScheduleBeingRun when the
// lock was not had in time and with kScheduleNotSaved when the template could not be saved.
LOperationOutcome EditRecurringSchedule(LProfile& profile, LDocumentKind kind, const char* number,
                                        const LRecurringScheduleValues& schedule, int lockTimeoutMs);
