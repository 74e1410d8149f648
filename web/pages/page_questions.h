#pragma once
// The business layer's questions asked on a page. A document form keeps the answers given so far in
// its hidden field "answers" ("question=1" or "=0" pairs joined by ','); the question box, written
// by the script below, adds the answer and submits the form again. A plain action asks on a page
// of its own whose two buttons post the action again with the answer added.
//
// Thread safety: all run on the connection thread of their request.

#include "business/context/operation_outcome.h"

class LWebRequest;

// The answers of a text of the "answers" field; pairs that do not read are ignored.
LAnswers LReadPageAnswers(const char* text);

// The question box's script: LAskDocumentQuestion(question, title, text, yes, no).
extern const char kLQuestionScript[];
// The reply script of a form submission that asks the outcome's question.
void LAskPageQuestion(LWebRequest& request, const LOperationOutcome& outcome);
// The outcomes a form submission answers without a message of its own: a question (asked through
// LAskPageQuestion) and a cancel. True for those two; the form then stays as it is.
[[nodiscard]] bool LAskedOrCancelled(LWebRequest& request, const LOperationOutcome& outcome);

// A page asking the outcome's question for the action "page": each answer button posts the
// request's "type" and "id", the answers so far with this one added, and the form token; Cancel
// goes to back.
void LWriteActionQuestionPage(LWebRequest& request, const char* page, const char* back,
                              const LOperationOutcome& outcome);
