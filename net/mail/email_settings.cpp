// Email settings: flags, the enciphered password and the first-use defaults.
#include "net/mail/email_settings.h"

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/smtp_client.h"

bool LGetEmailFlag(const char* key, bool defaultOn) {
  LShortString value;
  LGetSetting("Email", key, "", &value);
  if (value.IsEmpty()) return defaultOn;
  return value.c_str()[0] != '0';
}

void LGetSmtpPassword(LStringShortTemplate<char>* out) { LGetEncipheredSetting("Email", "SMTPPassword", out); }

bool LGetSystemMailAccount(LStringShortTemplate<char>* host, LStringShortTemplate<char>* address) {
  host->Clear();
  address->Clear();
  return false;
}

void LInitEmailDefaults() {
  if (LGetEmailFlag("DefaultsSet", false)) return;
  if (!LSetCurrentUserSetting("Email", "DefaultsSet", "1")) return;
  LShortString host, address;
  if (!LGetSystemMailAccount(&host, &address) || host.IsEmpty() || address.IsEmpty()) return;
  (void)LSetCurrentUserSetting("Email", "MailSMTPHost", host);
  (void)LSetCurrentUserSetting("Email", "ReplyToEmail", address);
  LBlockingWaitHandler wait;
  LSmtpTestRecord test;
  test.host = host;
  test.from = address;
  int rc = LSmtpTestSettings(&wait, test);
  (void)LSetCurrentUserSetting("Email", "UseSMTPHost", rc == 0 ? "1" : "0");
}
