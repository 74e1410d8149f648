#pragma once
// A small modal dialog of the document lists: "Select Customer", which asks for one customer name
// offering a list of candidates. The lists' "Email to Many" is windows/output/email_to_many_dialog.h.
//
// Main thread only.

#include "foundation/text/string.h"
#include "ui/window/window.h"
#include "windows/output/email_to_many_dialog.h"

// Runs "Select Customer" over the owner view: customer (in: shown first; out: chosen) and the
// candidates as comma-separated fields (quoted as in CSV). True after OK; customer then holds a
// non-empty name, typed or chosen, not checked against the customers.
bool ShowSelectCustomerDialog(LCocoaView* ownerView, LShortString& customer, const char* candidates);
