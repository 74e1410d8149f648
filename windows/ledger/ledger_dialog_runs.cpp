// The question loop of the ledger dialogs.
#include "windows/ledger/ledger_dialog_runs.h"

#include "ui/controls/controls.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

// Runs a ledger operation to its end and shows what came of it. LRunOperation calls the operation
// again from the start with the answers gathered so far, so an operation must change nothing
// before its questions are answered. An outcome that is neither saved nor a question goes to
// LShowOutcome, which stays silent for kinds other than refused and failed.
void LShowOutcome(LWindow* window, const LOperationOutcome& outcome, int fallbackControl) {
  switch (outcome.kind) {
    case LOutcomeKind::kRefused: {
      const int control = outcome.control ? outcome.control : fallbackControl;
      if (control) {
        LFocusControl(window, control);
        LShowBubbleTip(window, control, outcome.message.c_str());
      } else {
        LShowErrorMessage(window, outcome.message.c_str());
      }
      break;
    }
    case LOutcomeKind::kFailed: LShowErrorMessage(window, outcome.message.c_str()); break;
    default: break;
  }
}

bool LRunOperation(LWindow* window, const std::function<LOperationOutcome(const LAnswers&)>& operation,
                   int fallbackControl) {
  LAnswers answers;
  // Each round answers one more question; an operation asks each at most once.
  for (int round = 0; round <= static_cast<int>(LQuestion::kCount); ++round) {
    const LOperationOutcome outcome = operation(answers);
    if (outcome.IsSaved()) return true;
    if (!outcome.IsQuestion()) {
      LShowOutcome(window, outcome, fallbackControl);
      return false;
    }
    answers.Set(outcome.question,
                AskWithTwoButtons(window ? window->m_view : nullptr, outcome.message.c_str(), outcome.title.c_str(),
                                  outcome.yesButton.c_str(), outcome.noButton.c_str()));
  }
  // Reached when the operation still asks after the last round; the caller gets false and no
  // message is shown.
  return false;
}
