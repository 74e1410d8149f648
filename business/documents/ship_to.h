#pragma once
// The ship-to address of the invoice, sales order and quote windows without a window: what the
// ship-to box shows when "Same as billing" is switched, with the question whether the customer's
// current shipping address replaces the one stored on the document, and the per-user setting
// Settings/SameAsBillingAddress that the windows start from and their saves keep.
//
// Thread safety: reentrant; a state belongs to the window (or page) that holds it.

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;

// What the window remembers between two refreshes.
struct LShipToState {
  bool previousSameAsBilling = true;  // the state of "Same as billing" at the last refresh
  bool replaceAsked = false;          // the replace question was asked, or is not to be asked
  bool useCustomerShipTo = false;     // its answer "Replace" (or set at opening)
  LLongString storedShipTo;           // the document's ShippingAddress as loaded
};

// The state of a window opened on document (null: a new document, whose fields are empty): the
// previous "Same as billing" from the user setting, the stored ship-to, and the question settled
// as "Replace" when the stored ShippingAddress equals the Address, or the Address is not empty
// and the ShippingAddress is.
void StartShipToState(const LDataRecord* document, LShipToState& state);

// The refresh that follows a click on "Same as billing", the window's first showing and a switch
// of the billing/shipping tabs. On: shipTo takes billing. Switched off: the stored ship-to, or the
// customer's shipping block when nothing is stored (empty without such a customer); when the
// customer's block differs from the stored one the kReplaceShipTo question is asked once per
// state (kQuestion: state and shipTo unchanged; call again with the answer), and with "Replace"
// the customer's block is shown. kSaved otherwise; nothing is written.
LOperationOutcome RefreshShipTo(LProfile& profile, LShipToState& state, bool sameAsBilling, const char* billing,
                                const char* customer, const LAnswers& answers, LLongString& shipTo);

// Settings/SameAsBillingAddress: on unless it is missing, empty or begins with '0'.
bool ReadSameAsBillingSetting();
// After a save with "Same as billing" on, the setting becomes "1"; it is never set back to "0"
// here. False when the setting could not be written.
bool RememberSameAsBilling(bool sameAsBilling);
