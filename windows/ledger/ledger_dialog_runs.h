#pragma once
// How a ledger dialog runs a display-free operation: its questions asked one at a time in message
// boxes and the operation called again with the answers, a refusal shown as a bubble tip at the
// control it names, a failure in an error box.
//
// Main thread only.

#include <functional>

#include "business/context/operation_outcome.h"

class LWindow;

// Runs operation until it is saved (true) or refused, cancelled or failed (false). A refusal
// without a control is shown at fallbackControl, or in an error box when that is 0.
bool LRunOperation(LWindow* window, const std::function<LOperationOutcome(const LAnswers&)>& operation,
                   int fallbackControl = 0);
// Shows an outcome that did not save as LRunOperation does.
void LShowOutcome(LWindow* window, const LOperationOutcome& outcome, int fallbackControl = 0);
