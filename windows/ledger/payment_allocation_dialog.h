#pragma once
// The Edit payment allocation dialog: one document of a payment's allocation list (its number,
// date, due date, total and amount due, read-only) and the amount of the payment applied to it,
// over LPaymentAllocationAmount (ledger/amount_field.h). The bill form titles it "Edit Bill"; the
// caller checks the amount it returns.
//
// Main thread only.

#include <cstdint>

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs.
namespace LPaymentAllocationIds {
enum : int { kNumberLabel = 103, kNumber = 102, kDateLabel = 105, kDate = 104, kDueDateLabel = 107, kDueDate = 106,
             kTotalLabel = 109, kTotal = 108, kDueLabel = 111, kDue = 110, kAppliedLabel = 113, kApplied = 112,
             kCmdAppliedLeft = 121, kCmdAppliedEntered = 122 };
}  // namespace LPaymentAllocationIds

// What the dialog shows of the document.
struct LPaymentAllocationDocument {
  bool bill = false;  // the bill form
  LShortString number, date, dueDate, total, due;
};

// Runs the dialog (template title as the caller's, "Edit Accounts" for bills). applied: in, the
// current allocation; out, the amount typed when the dialog ended with Save. True after Save.
bool RunEditPaymentAllocationDialog(LWindow* owner, const LProfile& profile, const LPaymentAllocationDocument& document,
                                    int64_t& applied, const char* title = "Edit Accounts");
