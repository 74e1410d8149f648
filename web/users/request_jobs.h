#pragma once
// Web requests whose work runs on a job thread of its own, which writes the answer on the
// request's connection while the connection thread waits for it: "searchinvoices" (a customer's
// invoices and invoice drafts as text lines) and "runrecurringinvoice" / "runrecurringorder" (the
// due documents of the posted recurring schedules are recorded). Each needs a session and the
// access check; the recurring runs change data and are registered as such, so viewers are refused.

class LWebRequest;

void HandleSearchInvoices(LWebRequest& request);
void HandleRunRecurringInvoice(LWebRequest& request);
void HandleRunRecurringOrder(LWebRequest& request);
