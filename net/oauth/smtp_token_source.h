#pragma once
// The token source of the SMTP client's XOAUTH2 step, backed by the mail-account tokens of
// oauth_tokens.h. LInstallSmtpOAuthTokenSource registers it once at start-up (main thread, before
// any mail is sent); it holds no state of its own, so any sending thread may use it.

void LInstallSmtpOAuthTokenSource();
