#pragma once
// The customer box of the sales document windows with its two buttons: Edit opens the customer
// window for the customer the box names, "..." the customer list to choose one. Either shows the
// customer's final name in the box and has the box's list filled again on the window's timer.
//
// Main thread only.

#include "foundation/text/string.h"

class LDocumentWindow;
class LProfile;

// Edit: true after the customer window closed with OK, name then holding the customer's name as
// saved (a renamed customer is shown in the box, the list refilled on timerId).
bool LEditBoxCustomer(LDocumentWindow& window, LProfile& profile, int boxId, int timerId, LShortString& name);
// "...": true when a customer was chosen in the list, name then holding it (shown in the box, the
// list refilled on timerId).
bool LPickBoxCustomer(LDocumentWindow& window, LProfile& profile, int boxId, int timerId, LShortString& name);
