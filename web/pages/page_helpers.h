#pragma once
// Helpers that pages and handlers share: the session guard of handlers without a page object,
// default return targets, the confirmation pages that ask before deleting or voiding, the plain
// message page and the line-end conversion of text-area input.
//
// The confirmation pages answer with a POST form: the "Yes" button posts the action with the id,
// the answer ("confirmed" or "confirmeddelpaid") and the session's form token, so that following a
// link can never delete anything. The extra query text is split into hidden fields. Each returns
// true when it wrote the question and false when the request already carries the answer, so that
// the caller goes on with the action.
//
// Thread safety: all run on the connection thread of their request.

#include <string>

#include "foundation/text/string.h"

class LProfile;
class LWebRequest;

void LSetDefaultReturnTargets(LWebRequest& request, const char* onOk, const char* onCancel);
// The view of a document list that a list or form request names in its "type" field: "recorded"
// when it names none.
const char* LDocumentListType(const LWebRequest& request);
void LWriteSessionExpiredPage(LWebRequest& request);

void LWriteConfirmPageHeader(LWebRequest& request, const char* title);
bool LConfirmDelete(LWebRequest& request, const char* actionPage, const char* noAddress, const char* extraQuery);
bool LConfirmAction(LWebRequest& request, const char* actionPage, const char* noAddress, const char* question,
                    const char* extraQuery);
// LConfirmDelete's question page with question in place of the plain delete question.
bool LConfirmDeleteWith(LWebRequest& request, const char* actionPage, const char* noAddress, const char* question,
                        const char* extraQuery);
bool LConfirmDeletePaidInvoice(LWebRequest& request, const char* actionPage, const char* noAddress,
                               const char* extraQuery);
void LWriteMessagePage(LWebRequest& request, const char* okAddress, const char* message);

// Every line feed not preceded by a carriage return becomes CR LF.
void LConvertLineEndsToCrLf(LLongString& text);
void LCopyWithCrLf(const LLongString& source, LLongString& destination);

// Why the business's data folder cannot be written now, in the store's words ("The disk holding
// the business is full.", "The business folder cannot be written."): a probe file is made,
// written, synced and removed there through the record store's calls. Empty when all of that
// worked, or without an open business.
std::string LBusinessWriteFailure(const LProfile& profile);
// The text a page shows for a save that failed with message: the message, then the cause
// LBusinessWriteFailure finds when the message does not hold it already. A cause found is written
// to the service log, once per cause within five minutes.
std::string LSaveFailureText(const LProfile& profile, const char* message);

// The attribute an option of the text needs besides its value: HTML gives every option a text or a
// label, so one without text (the "none chosen" choice) carries a blank label; empty otherwise.
inline const char* LBlankOptionLabel(const char* text) { return *text ? "" : " label=' '"; }
