#pragma once
// The journal entry page ("journalentry"): a manual journal transaction entered, or a stored one
// edited ("txnref" and "txndate", as the journal view opens it), as a date, a journal, a reference
// ("GJ[AUTO]" and the like are numbered from the journal's counter when recorded), a memo and
// account rows with CR or DR that must balance. Recording goes through the journal entry
// operation, which sums the rows itself, refuses a reconciled transaction and numbers the
// reference race free; an edit that changes nothing writes nothing.
//
// Thread safety: on the connection thread of the request.

class LWebRequest;

void HandleJournalEntry(LWebRequest& request);
