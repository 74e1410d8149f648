#pragma once
// Start-up registration of the mail transport with the layers below it: the error e-mail of the
// program log sends through LSendEmailMessage, and the log's error lines reach the error e-mail.
// The program calls LInstallMailServices once at start-up, before it logs.

void LInstallMailServices();

// The error e-mail's sending function: first-use defaults, the reply address Email/ReplyToEmail
// as sender, then LSendEmailMessage. Any thread.
int LSendErrorEmail(class LWaitHandler* wait, const char* to, const char* subject, const char* body);
