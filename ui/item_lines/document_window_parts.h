#pragma once
// What the entry windows (invoice, credit note, sales order, quote, purchase order, bill, and the
// journal and cash entries) do alike: the questions of a recording asked one at a time until it
// asks no more (a message box, or the choice dialog for a question with rows), the question
// whether to keep a new document as a draft, a refusal's tip at its control (the item list's
// inside the line editor), the customer box filled with the customers' names, the lines shown in
// the line editor, and the ship-to box refreshed when "Same as billing" changes.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/ship_to.h"

class LDocumentSummaryPanel;
class LItemLinesEditor;
class LProfile;
class LWindow;

// The keys of the records of a table, in store order (none when the business has no such table).
void LDocumentTableKeys(const LProfile& profile, const char* table, std::vector<std::string>& keys);

// Shows the outcome's question over window and stores the answer in answers. False when the user
// closed a choice without choosing (answered no).
bool LAskDocumentQuestion(LWindow* window, const LOperationOutcome& outcome, LAnswers& answers);

// Calls attempt until its outcome is no question, each question handed to ask, which stores the
// answer; ask returning false ends the rounds. The last outcome: a question when ask ended the
// rounds or rounds ran out.
LOperationOutcome LRecordAnswering(int rounds, const std::function<LOperationOutcome()>& attempt,
                                   const std::function<bool(const LOperationOutcome&)>& ask);

// Asks the outcome's question with its two buttons over window and stores the answer; always true.
bool LAskTwoButtonQuestion(LWindow* window, const LOperationOutcome& outcome, LAnswers& answers);

// What the user said to question (for example "Do you want to save this invoice as a draft?"),
// asked with "Save", "Discard" and "Cancel" under the title "Save as Draft".
enum class LDraftAnswer : int { kSave, kDiscard, kCancel };
LDraftAnswer LAskSaveAsDraft(LWindow* window, const char* question);

// A refusal's tip at control; 0 and the item list (143) show it in the line editor's list.
void LShowDocumentRefusal(LWindow* window, LItemLinesEditor* editor, int control, const char* message,
                          const char* title);

// Fills the customer combo box with every customer's name, sorted, keeping what it shows.
void LFillCustomerBox(LWindow* window, LProfile& profile, int comboId);

// Replaces the editor's lines with lines (the business's decimal symbol read).
void LShowEditorLines(LItemLinesEditor& editor, const LProfile& profile, const std::vector<LInvoiceLine>& lines);

// The ship-to box after "Same as billing" changed (RefreshShipTo with its question asked in a
// message box).
void LRefreshShipToBox(LWindow* window, LProfile& profile, LShipToState& state, int sameAsBillingId, int billToId,
                       int customerId, int shipToId);

// The customer box's text, trimmed.
std::string LTrimmedControlText(LWindow* window, LProfile& profile, int id);
