#pragma once
// The budget pages: "budgetlist" (every budget, in key order), "budgetnew" (a new budget from its
// fiscal start and kind: it is created with the accounts of its kind, so that showing it later
// writes nothing), "budgetprop" (every account's amount for each month of the budget year, saved
// through the budget editor, which sums the totals itself) and "budgetreports" (the budget and
// output of a budget-against-actual report).
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleBudgetList(LWebRequest& request);
void HandleBudgetNew(LWebRequest& request);
void HandleBudgetProp(LWebRequest& request);
void HandleBudgetReports(LWebRequest& request);
