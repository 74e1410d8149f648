#pragma once
// "Choose Payment Method": the pay-now dialog of the document preview's Apply Payment. It shows
// the amount still due on the invoice and asks for cash or cheque and, for a cheque, its number.
//
// Main thread only.

#include <cstdint>

#include "business/documents/invoice_recording.h"

class LProfile;
class LWindow;

// Runs the dialog over owner (may be null) for the amount due; true on OK with the answer in
// values (amount: the due amount as money text; cheque and its trimmed number). A negative
// amount due is refused with "Please check your invoice and enter a non-negative amount.": only
// Cancel leaves the dialog then.
bool LAskPayNow(LWindow* owner, const LProfile& profile, int64_t due, LPayNowValues& values);
