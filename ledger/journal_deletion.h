#pragma once
// Deleting a journal entry from the journal list without a window. A transaction that a document
// posted (its lines name the document as their source, and the document's JournalTxnRef names the
// transaction) is never removed alone, which would leave the document recorded without its
// posting: the caller is asked kDeleteWithDocument, and the document is deleted with everything
// that hangs on it, its transaction included.
//
// Reentrant; a business belongs to its thread.

#include "business/context/operation_outcome.h"

class LProfile;

// Deletes the transaction of reference on date. kSaved also when there is none (a second row of
// one transaction finds nothing). kQuestion kDeleteWithDocument ("Delete Journal Entry",
// "Delete" / "Cancel") before a document goes; kCancelled when that was answered no; kFailed when
// the lines could not be taken out (then nothing of the document changed either).
LOperationOutcome DeleteJournalEntry(LProfile& profile, const char* date, const char* reference,
                                     const LAnswers& answers);
