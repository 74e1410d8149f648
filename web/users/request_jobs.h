#pragma once
// Web requests whose work runs on a job thread of its own, which writes the answer on the
// request's connection while the connection thread waits for it: "searchinvoices" (a customer's
// invoices and invoice drafts as text lines) and "runrecurringinvoice" / "runrecurringorder" (the
// due documents of the posted recurring schedules are recorded, each due date once, however many
// requests run at once). Each needs a session and the
// access check; the recurring runs change data and are registered as such, so viewers are refused.

#include "business/records/document_kinds.h"

class LWebRequest;

void HandleSearchInvoices(LWebRequest& request);
// A recurring run request makes at most this many documents over all its schedules (a schedule
// far behind is caught up over several requests); 0 or less restores the default.
inline constexpr int kLDefaultRecurringRunsPerRequest = 400;
void LSetRecurringRunsPerRequest(int runs);

// kind: kInvoice ("runrecurringinvoice") or kOrder ("runrecurringorder").
void HandleRunRecurring(LDocumentKind kind, LWebRequest& request);
