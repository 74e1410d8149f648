#pragma once
// The Email settings the transports read, and their first-use defaults. Any thread.

#include "foundation/text/string.h"

// The first-use defaults: once Email/DefaultsSet is on nothing happens; otherwise it is stored,
// and when the system names a mail account its host and address become Email/MailSMTPHost and
// Email/ReplyToEmail and the host is tried (Email/UseSMTPHost "1" when the test worked, else "0").
void LInitEmailDefaults();

// The system's SMTP host and the user's address. This system has no desktop-wide mail account
// store to read, so there is never one: false, both texts empty.
bool LGetSystemMailAccount(LStringShortTemplate<char>* host, LStringShortTemplate<char>* address);

// The account password Email/SMTPPassword, stored enciphered; empty when there is none.
void LGetSmtpPassword(LStringShortTemplate<char>* out);

// A flag of section Email: "on when not empty and not '0'" (defaultOn false), or "on unless it
// begins with '0'" (defaultOn true, so a missing value is on).
bool LGetEmailFlag(const char* key, bool defaultOn);
