#pragma once
// The customer pages: "customerlist" (every customer with its balance and links) and
// "customerprop" (a new customer or an existing one, on three tabs: Customer, Other and, for an
// existing customer, Info with the opening balance). The form saves through the customers layer's
// SaveCustomer: a rename goes through the documents too, and a changed opening balance moves the
// receivable account as the desktop customer window does.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleCustomerList(LWebRequest& request);
void HandleCustomerProp(LWebRequest& request);
