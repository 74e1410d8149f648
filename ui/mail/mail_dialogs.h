#pragma once
// The dialogs of sending: the e-mail address and fax-number prompts, the e-mail details of an
// invoice or receipt, the E-mail Settings and the Fax Settings. Each runs modally over the owner's
// window (none: centred on the main screen), in the GTK and the headless backend alike; none
// sends anything.
//
// Main thread only.

#include "foundation/text/string.h"

class LWindow;

// Asks for one or more recipients and an optional comment. address may be null (then it is
// neither shown nor read). caption: null keeps the check box's own label, empty hides it, any other
// text is its label. True after "Send" with a valid address list (trimmed into address); remember
// and comment are written only then.
bool LAskEmailAddress(LWindow* owner, LShortString* address, bool* remember, LLongString* comment,
                      const char* caption);
// Asks for a fax number (digits only, trimmed). Confirming while no fax gateway is set runs the
// Fax Settings and answers its result, so that a fax never starts without a gateway.
bool LAskFaxNumber(LWindow* owner, LShortString* number, bool* remember, const char* caption);

// The e-mail details of mode 0 invoice, 1 payment, 2 refund: recipients, remember, the PDF or
// HTML-body choice and the comment. remember and attachAsPdf are copied back whatever ended the
// dialog; address and comment only after "Send".
bool AskEmailDetails(LWindow* owner, LShortString* address, bool* remember, bool* attachAsPdf, LLongString* comment,
                     const char* rememberText, int mode);

// The E-mail Settings dialog; true when it was saved.
bool LRunEmailSettingsDlg(LWindow* owner);
// The Fax Settings dialog; true when a gateway domain was saved.
bool LRunFaxSettingsDlg(LWindow* owner);

// The check before the SMTP settings are saved: an OAuth host needs a valid token; unchanged
// settings are not tried again; otherwise the account is tried in the "Email Send Test" progress
// task over dialog. True when saving may go on.
bool LTestEmailSettingsBeforeSave(LWindow* dialog, const char* host, const char* userName, const char* password,
                                  const char* replyTo, bool useTls);
// Makes sure an access token for the OAuth host exists, signing in through the browser when it
// must: 0 when a valid token exists afterwards.
int LAuthenticateOAuthSmtpHost(LWindow* owner, const char* host);

// A combo box's text without blanks at either end.
void LComboBoxGetTextTrimmed(LWindow* dialog, int id, LShortString& out);
// The index of the chosen entry of a combo box; -1 when none is chosen or the control is none.
int LComboBoxGetSelection(LWindow* dialog, int id);
