#pragma once
// The user administration pages: "userlist" (every web account), "userprop" (add or edit one) and
// "userdelete" (remove one after a confirmation). They are registered for administrators only (the
// registry sends anybody else to "main"). Saving goes through LSaveWebAccount, so the pages keep the same rules as every
// other place that edits accounts.

class LWebRequest;

void HandleUserList(LWebRequest& request);
void HandleUserProp(LWebRequest& request);
void HandleUserDelete(LWebRequest& request);
