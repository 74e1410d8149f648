#pragma once
// Working drafts: the draft a document form works on while it is open (a copy of the document it
// edits, or a new one). A working draft carries the field kLWorkingDraftField, naming its owner
// (the form's session, as the session store names its file), from the save that makes it; only
// "Save as Draft" takes the mark off, and only then does the draft become one that users see and
// open. Lists leave marked drafts out, and a sweep removes those whose owner is gone (a session
// that expired, ended or was lost in a crash), so none is left behind.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <functional>

#include "business/context/document_index.h"  // kLWorkingDraftField

class LDataRecord;
class LProfile;


// True when the record is a working draft (of any owner).
bool LIsWorkingDraft(const LDataRecord& record);

// Removes, from every drafts table of the business (invoices, sales orders, quotes, credit notes,
// purchase orders, bills),
// the working drafts whose owner ownerAlive says is gone. Returns how many were removed; drafts
// that cannot be deleted now (held by a save) are left for a later sweep.
int LSweepWorkingDrafts(LProfile& profile, const std::function<bool(const char* owner)>& ownerAlive);
