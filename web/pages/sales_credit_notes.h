#pragma once
// The credit note pages: the list ("creditnotelist", recorded and draft credit notes with the
// invoices each is applied to and what is left of it), its period form ("creditnotelistperiod"),
// and the edit page ("creditnoteprop"), which works on a working draft of CreditNotesDrafts that
// the session names (session_drafts.h), like the invoice page. A credit note can be started from an
// invoice (its customer, header and lines taken over); submitting saves the draft, records through
// RecordCreditNote, and with "Record and Apply" applies what is left of it to the chosen invoice, at
// most what the invoice still owes. A recorded credit note that has been applied is shown read-only.
//
// Thread safety: every handler runs on the connection thread of its request.

class LWebPageRegistry;
class LWebRequest;

void HandleCreditNoteList(LWebRequest& request);
void HandleCreditNoteProp(LWebRequest& request);
