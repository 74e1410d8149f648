// Registration of the mail transport into the log's error e-mail.
#include "net/mail/mail_services.h"

#include "foundation/log/error_email.h"
#include "foundation/settings/settings_store.h"
#include "net/mail/email_settings.h"
#include "net/mail/send_email.h"

int LSendErrorEmail(LWaitHandler* wait, const char* to, const char* subject, const char* body) {
  LInitEmailDefaults();
  LEmailMessage message;
  message.to = to;
  message.subject = subject;
  message.body = body;
  LGetSetting("Email", "ReplyToEmail", "", &message.from);
  return LSendEmailMessage(wait, message);
}

void LInstallMailServices() {
  LSetErrorEmailSender(LSendErrorEmail);
  LInstallErrorEmail();
}
