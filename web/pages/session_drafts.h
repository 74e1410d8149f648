#pragma once
// The working draft of a document form, as the web session names it: "draftid" (the working draft),
// "draftprofile" (the business it was made in),
// "oldid" (the stored document the form edits, absent for a new one), the conversion values
// "fromorder", "fromquote" and "fromdraftid", "formbase" (what the form showed of the stored
// document, form_edits.h), and "draftkind", the kind of the page that set them.
// A page uses, deletes and removes only values of its own kind; values of another kind count as
// absent for it, so no page deletes a draft that a form of another kind named.
//
// Thread safety: on the connection thread of the request that owns the session.

#include <string>

#include "business/records/document_kinds.h"

class LProfile;
class LWebRequest;

// The owner name of the session's working drafts (working_drafts.h): its file name without ".sess".
std::string LSessionDraftOwner(const LWebRequest& request);

// The session value that keeps why the working draft of the form opened last could not be saved
// (LShowWorkingDraftFailure: "The disk holding the business is full."), for that form's submit to
// say, even once the disk has room; a form opened with a working draft removes it.
inline constexpr const char kLDraftFailureValue[] = "draftfailure";

// The session's working draft number when its values are of kind; empty otherwise.
const char* LSessionDraftOf(const LWebRequest& request, LDocumentKind kind);
// Replaces every working-draft value by those of a new form of kind; a working draft of this
// session that the values named before (another draft, of any kind) is deleted.
void LSetSessionDraft(LWebRequest& request, LDocumentKind kind, const char* draftId, const char* oldId);
// Removes every working-draft value.
void LClearSessionDraft(LWebRequest& request);

// When the session names a business and holds working-draft values of kind: deletes the working
// draft from the drafts table of the kind (when it is there) and removes the values. The draft
// counter is not stepped back. Values of another kind stay.
void LDiscardSessionDraft(LWebRequest& request, LDocumentKind kind);
// Deletes the draft number of kind from its drafts table when it is there; with release the draft
// counter of the kind is stepped back once it was deleted.
void LDeleteDraftOf(LProfile& profile, LDocumentKind kind, const char* number, bool release);
// A document form of kind cancelled: when the form showed the session's working draft (the
// request's "id"), the draft is deleted with its number stepped back and the values are removed.
void LCancelSessionDraft(LWebRequest& request, LProfile& profile, LDocumentKind kind);

// LDiscardSessionDraft for every kind, in the order of the kinds (at log-off).
void LDiscardSessionDrafts(LWebRequest& request);
// Makes the session store's clean-up delete the working draft of every session that expires, as
// log-off does (the draft counter is not stepped back). For the life of the process.
void LInstallSessionDraftExpiry();

// A page that ends a form was opened (the main page, choosing a business, a list): the session's
// working draft, when it carries the session's mark, is deleted. The page frames call it before
// they write a page.
void LLeaveSessionDraft(LWebRequest& request);

// Deletes the business's working drafts whose session has no file in sessionFolder any more;
// how many. Run at the service's start and when a list shows drafts.
int LSweepAbandonedWorkingDrafts(LProfile& profile, const char* sessionFolder);
// The same for the default business and every further one, with the Shared "SessionData" folder
// (the service's sessions), at the service's start.
int LSweepWorkingDraftsOfEveryBusiness();
