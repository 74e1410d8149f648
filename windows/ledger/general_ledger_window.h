#pragma once
// The general-ledger view "View Journal - General Ledger Transactions": the ledger lines behind a
// figure shown elsewhere (a report's row, a reconciled line), either every line of one reference
// on any date or every line of one account between two dates. From it an entry is edited in the
// journal entry dialog, and entries are taken out of the ledger (only their lines: a document they
// belong to stays).
//
// Main thread only.

class LProfile;
class LWindow;

// What the view shows: with a reference, that reference's lines of every day file (the dates are
// not used); otherwise the lines of account (empty: every account) from start to end, stored dates
// "YYYY-MM-DD", both days included.
struct LGeneralLedgerSelection {
  const char* reference = nullptr;
  const char* account = nullptr;
  const char* start = nullptr;
  const char* end = nullptr;
};

// Runs the view modally over owner (may be null) and returns when it closes. Its placement is kept
// under "JournalViewWindow", as the journal list keeps its own.
void ShowGeneralLedgerWindow(LWindow* owner, LProfile& profile, const LGeneralLedgerSelection& selection);

// The two drill-downs of the reports and the reconciliation.
void ShowLedgerTransactionsForReference(LWindow* owner, LProfile& profile, const char* reference);
void ShowLedgerTransactionsForAccount(LWindow* owner, LProfile& profile, const char* account, const char* start,
                                      const char* end);
