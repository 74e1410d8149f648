#pragma once
// What the document edit pages (invoices, credit notes) share around the item table: filling the
// rows from a document's lines, the total lines below the table, and the business layer's questions
// answered on the page. A question is asked by a script box; its answer is added to the hidden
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

// The answers posted in the hidden field "answers".
LAnswers LPostedAnswers(const LWebRequest& request);
// The submission's reply line that asks the outcome's question.
void LAskOutcomeQuestion(LWebRequest& request, const LOperationOutcome& outcome);
