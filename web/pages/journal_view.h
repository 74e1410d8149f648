#pragma once
// The journal view: the ledger lines of one period, narrowed to one journal, one account and one
// reference, as a list page with edit and delete links, as a CSV download, and the delete of one
// ledger transaction that its links lead to.
//
// Thread safety: each handler runs on the connection thread of its request.

class LWebRequest;

// viewjournal: the list page.
void HandleJournalView(LWebRequest& request);
// journalperiod: the form that chooses the journal and period, remembered for the web user.
void HandleJournalPeriod(LWebRequest& request);
// jvexprt: the lines of the selection as "journal.csv".
void HandleJournalExport(LWebRequest& request);
// journaldelete: asks first; then deletes the transaction of date and ref, through its document's
// own delete when a document posted it.
void HandleJournalDelete(LWebRequest& request);
