#pragma once
// What a report row opens: the ledger windows' journal view ("View Journal - General Ledger
// Transactions", windows/ledger/general_ledger_window.h) of every ledger line with one reference,
// or of one account's lines from one day to another. Each opener runs the view modally over the
// parent and returns when it closes.
//
// Main thread only.

class LProfile;
class LWindow;
struct LReportDrillDown;

// Every line of the business, over all dates, whose reference is the text.
void OpenJournalViewForReference(LWindow* parent, LProfile& business, const char* reference);
// The lines of the account from the from date to the to date (stored dates, both included; an
// empty from date: from the first ledger day).
void OpenJournalViewForAccount(LWindow* parent, LProfile& business, const char* account, const char* fromDate,
                               const char* toDate);
// Opens what a report's OpenRow asked for; nothing for kNone.
void OpenReportDrillDown(LWindow* parent, LProfile& business, const LReportDrillDown& drillDown);
