// The parts the entry windows share: the question rounds, the draft question, refusals, the
// customer box, the lines and the ship-to box.
#include "ui/item_lines/document_window_parts.h"

#include <algorithm>

#include "business/context/profile.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/item_lines/document_summary_panel.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/message_box.h"

// Moves questions, names, lines and addresses between business records and the controls of an
// entry window. A recording attempt returns an outcome; while that is a question, an asking
// function shows it and stores the reply in an LAnswers for a later attempt to read.
// LRecordAnswering limits those rounds, while LRefreshShipToBox repeats its own until no question
// is left.
void LDocumentTableKeys(const LProfile& profile, const char* table, std::vector<std::string>& keys) {
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return;
  LDataRecord record;
  for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record))
    keys.emplace_back(record.Key());
}

bool LAskDocumentQuestion(LWindow* window, const LOperationOutcome& outcome, LAnswers& answers) {
  if (!outcome.choices.empty()) {
    std::vector<LChoiceRow> rows;
    // The rows only borrow the captions' text from outcome, which stays alive until the modal
    // dialog has returned.
    for (const LOutcomeChoice& choice : outcome.choices)
      rows.push_back({choice.id, choice.caption.c_str(), nullptr});
    // The dialog gets a bare pointer without a count, so this row of id 0 has to stay last to mark
    // the end.
    rows.push_back({0, nullptr, nullptr});
    LChoiceDialog dialog(window->m_view, outcome.title.c_str(), outcome.title.c_str(), outcome.message.c_str(),
                         rows.data(), rows.front().id);
    const int chosen = dialog.DoModal();
    // Choice ids must be above 0, because 0 or less counts as closing the dialog. The false
    // returned ends the rounds when LRecordAnswering is the caller.
    if (chosen <= 0) {
      answers.Set(outcome.question, false);
      return false;
    }
    answers.SetChoice(outcome.question, chosen);
    return true;
  }
  LMessageBox box(window->m_view, outcome.message.c_str(), outcome.title.c_str());
  LSetMessageBoxText(box.m_firstButton, outcome.yesButton.c_str());
  LSetMessageBoxText(box.m_secondButton, outcome.noButton.c_str());
  box.m_style = kLAlertWarning;
  // Any result but 1 is stored as no. That is still an answer, so the function returns true and a
  // further attempt can act on it.
  answers.Set(outcome.question, box.Show() == 1);
  return true;
}

LOperationOutcome LRecordAnswering(int rounds, const std::function<LOperationOutcome()>& attempt,
                                   const std::function<bool(const LOperationOutcome&)>& ask) {
  LOperationOutcome outcome;
  // With rounds at 2 and a question each time, the order is attempt, ask, attempt, ask, and the
  // second question is returned. With rounds at 0 attempt is not called and the default outcome
  // comes back.
  for (int round = 0; round < rounds; ++round) {
    outcome = attempt();
    if (!outcome.IsQuestion() || !ask(outcome)) break;
  }
  return outcome;
}

bool LAskTwoButtonQuestion(LWindow* window, const LOperationOutcome& outcome, LAnswers& answers) {
  answers.Set(outcome.question, AskWithTwoButtons(window->m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                  outcome.yesButton.c_str(), outcome.noButton.c_str()));
  return true;
}

LDraftAnswer LAskSaveAsDraft(LWindow* window, const char* question) {
  // The results do not follow the order of the captions: 2 is Cancel and 3 is Discard.
  switch (LShowThreeButtonBox(window->m_view, question, "Save as Draft", "Save", "Discard", "Cancel")) {
    case 2: return LDraftAnswer::kCancel;
    case 3: return LDraftAnswer::kDiscard;
    default: return LDraftAnswer::kSave;
  }
}

void LShowDocumentRefusal(LWindow* window, LItemLinesEditor* editor, int control, const char* message,
                          const char* title) {
  if ((control == 0 || control == 143) && editor)
    LShowBubbleTip(editor, kItemLinesList, message, 0, title);
  else
    LShowBubbleTip(window, control, message, 0, title);
}

void LFillCustomerBox(LWindow* window, LProfile& profile, int comboId) {
  // Read before the box is emptied and put back last, so a typed name that matches no customer
  // survives the refill.
  const std::string typed = LGatherBoundControl(window, profile, LFormBinding::kText, comboId, false);
  LComboBoxDeleteAll(window, comboId);
  std::vector<std::string> names;
  if (profile.m_customers) LDocumentTableKeys(profile, "Customers", names);
  // Sorting compares character codes, so "Zed" comes before "adams".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) LComboBoxAddItem(window, comboId, name.c_str());
  LFillBoundControl(window, profile, LFormBinding::kText, comboId, false, typed);
}

void LShowEditorLines(LItemLinesEditor& editor, const LProfile& profile, const std::vector<LInvoiceLine>& lines) {
  editor.DeleteAllLines();
  const char* decimal = profile.m_regional.m_decimalSymbol.c_str();
  // Quantity and discount are text in a line and become numbers here, so with a comma as decimal
  // symbol "2,5" is read as 2.5. The unit price is handed over as text.
  for (const LInvoiceLine& line : lines)
    editor.AddLine(line.code.c_str(), line.description.c_str(), line.taxName.c_str(), line.unitPrice.c_str(),
                   LParseLocaleNumber(decimal, line.quantity.c_str()), LParseLocaleNumber(decimal, line.discount.c_str()));
}

std::string LTrimmedControlText(LWindow* window, LProfile& profile, int id) {
  return LGatherBoundControl(window, profile, LFormBinding::kTrimmedText, id, false);
}

void LRefreshShipToBox(LWindow* window, LProfile& profile, LShipToState& state, int sameAsBillingId, int billToId,
                       int customerId, int shipToId) {
  LLongString billing, shipTo;
  billing.AssignText(LControlTextLong(window, billToId));
  const std::string customer = LTrimmedControlText(window, profile, customerId);
  // Declared outside the loop so that the answers gathered so far reach every further call of
  // RefreshShipTo.
  LAnswers answers;
  for (;;) {
    const LOperationOutcome outcome = RefreshShipTo(profile, state, LCheckBoxGetState(window, sameAsBillingId),
                                                    billing.c_str(), customer.c_str(), answers, shipTo);
    if (!outcome.IsQuestion()) break;
    LAskTwoButtonQuestion(window, outcome, answers);
  }
  LSetControlTextLong(window, shipToId, shipTo);
}
