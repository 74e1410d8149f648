#pragma once
// The journal view: the ledger lines of one period, narrowed to one journal, one account and one
// reference, as a list page with edit and delete links, as a CSV download, and the delete of one
// ledger transaction that its links lead to.
//
// Thread safety: each handler runs on the connection thread of its request.

class LWebRequest;

// viewjournal: the list page.
void HandleJournalView(LWebRequest& request);
// The filter bar's requests, data changes answered with a plain-text reply: vjdatechange ("date",
// "id" 102 the start or 104 the end) stores a typed date; cbvjselchange ("rps" a period code,
// "start", "end" for code 0) stores the period and answers "start=...&end=..." with its dates;
// both store into the business's Options (the desktop journal window's fields) and the user's
// WebAccounts record, the view's remembered filter. cbjvpselchange does the same for the journal
// period form, into WebAccounts only. Dates are kept as 64-bit times at noon.
void HandleJournalDateChange(LWebRequest& request);
void HandleJournalPeriodChange(LWebRequest& request);
void HandleJournalPeriodFormChange(LWebRequest& request);
// journalperiod: the form that chooses the journal and period, remembered for the web user.
void HandleJournalPeriod(LWebRequest& request);
// jvexprt: the lines of the selection as "journal.csv".
void HandleJournalExport(LWebRequest& request);
// jvrprt: the lines of the selection as the report "Journal.pdf", with its totals.
void HandleJournalReport(LWebRequest& request);
// journaldelete: asks first; then deletes the transaction of date and ref, through its document's
// own delete when a document posted it.
void HandleJournalDelete(LWebRequest& request);
