#pragma once
// What the document edit pages (invoices, credit notes) share around the item table: filling the
// rows from a document's lines, the discount column's visibility, the row buttons, the total lines
// below the table, the check that a submission is the session's current form, and the business
// layer's questions answered on the page (the payment form asks them too). A question is asked by a script box; its answer is added to the hidden
// field "answers" ("question=1" or "=0" pairs joined by ',') and the form is submitted again.
//
// Thread safety: on the connection thread of the page's request.

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"

class LWebSessionFormPage;
class LWebRequest;

// The script function LAskDocumentQuestion(question, title, text, yes, no) that the page's
// questions call; add it once to a page that may ask.
extern const char kLDocumentQuestionScript[];

// Sets the item rows, "iRowLength" and "iDiscountFixed" from the lines (at most kLMaxItemRows);
// fixedPercentageLine is the index of the percentage discount line, -1 for none.
void LSetItemRowsFromLines(LWebSessionFormPage& page, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine);

// The total lines below the item table ("textst", "textsc", "text1".., "textt") for the document
// of values; with no shipping the shipping line stays hidden.
void LWriteDocumentTotalLines(LWebSessionFormPage& page, const LInvoiceValues& values);

// Whether the discount column stays hidden: the business's DontShowDiscountColumn (default set)
// unless a row of the form has a discount. Adds the script values bDontShowDiscountColumn and
// iDiscountFixed.
bool LHideDiscountColumn(LWebSessionFormPage& page);
// The row of buttons 148, 235, 236 and 237 below the item table.
void LWriteItemButtons(LWebRequest& request);
// True when the submission is a trusted data change for the session's working draft of kind
// (the request's "id"); otherwise shows the form error (outOfDate for a form the session no
// longer holds) and returns false.
bool LIsCurrentDraftSubmit(LWebSessionFormPage& page, int kind, const char* outOfDate);

// The answers posted in the hidden field "answers".
LAnswers LPostedAnswers(const LWebRequest& request);
// The submission's reply line that asks the outcome's question.
void LAskOutcomeQuestion(LWebRequest& request, const LOperationOutcome& outcome);
