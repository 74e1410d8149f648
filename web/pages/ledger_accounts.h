#pragma once
// The chart of accounts pages: "acclist" (every account that is not deleted, in the order of the
// table), "accedit" (an account's properties, its number among them: a new number moves every
// ledger line and the reconciliation file of the account with it) and "newacc" (a new account).
// The forms save through the chart of accounts operations (SaveAccountProperties, AddNewAccount),
// which check in the desktop dialogs' order; the edit form merges with what another save changed
// since it was opened.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleAccountList(LWebRequest& request);
void HandleAccountEdit(LWebRequest& request);
void HandleNewAccount(LWebRequest& request);
