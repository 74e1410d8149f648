// Choice of transport for one message.
#include "net/mail/send_email.h"

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/email_settings.h"
#include "net/mail/mail_app.h"
#include "net/mail/sendmail.h"
#include "net/mail/smtp_client.h"

// Picks the transport for a message from the Email settings and hands the message over.
// LSendEmailMessage tests the mail application first, then sendmail, and otherwise fills an SMTP
// job. LEmailLacksSenderAddress lets a caller ask beforehand whether the sender setting is empty;
// it tests the same mail application flag with the same default, so the two must change together.
bool LEmailLacksSenderAddress() {
  if (LGetEmailFlag("UseAppleMail", false)) return false;
  LInitEmailDefaults();
  LShortString from;
  LGetSetting("Email", "ReplyToEmail", "", &from);
  return from.IsEmpty();
}

int LSendEmailMessage(LWaitHandler* wait, const LEmailMessage& message) {
  LWaitHandler::FormatStatusText(wait, 0, "To: %s", message.to ? message.to : "");
  wait->SetStatusText("Preparing message", 1);
  // SMTP is the default: the mail application can only open an unsent message, so it is used only
  // when chosen.
  if (LGetEmailFlag("UseAppleMail", false)) {
    return LSendEmailWithMailApp(wait, message.to, message.subject, message.body, message.attachments,
                                 message.attachmentCount, true);
  }
  if (LGetEmailFlag("UseSendMail", false)) return LSendEmailWithSendmail(wait, message);
  LSmtpJob job;
  // Null texts become empty strings for the SMTP job; the other two transports get the message's
  // pointers unchanged.
  job.to = message.to ? message.to : "";
  job.from = message.from.c_str();
  job.subject = message.subject ? message.subject : "";
  job.body = message.body ? message.body : "";
  job.htmlBody = message.htmlBody ? message.htmlBody : "";
  job.attachments = message.attachments;
  job.attachmentCount = message.attachmentCount;
  LShortString host, userName, password;
  if (LGetEmailFlag("UseSMTPHost", true)) {
    LGetSetting("Email", "MailSMTPHost", "", &host);
    LGetSetting("Email", "SMTPUserName", "", &userName);
    LGetSmtpPassword(&password);
    job.host = host;
    job.userName = userName;
    job.password = password;
    job.fallBackToDirect = LGetEmailFlag("SMTPDownSend", false);
    job.useTls = LGetEmailFlag("UseSSL", false);
  } else {
    // Without an SMTP host the job gets no server or account, so direct delivery has to be
    // allowed.
    job.fallBackToDirect = true;
  }
  int rc = LSmtpSendMessage(wait, job);
  // Wiped only after the send, which needs the password. Volatile keeps the compiler from dropping
  // these writes as dead stores, and the loop covers the whole capacity, not just the text's
  // length.
  volatile char* p = password.Buffer();
  for (size_t i = 0; i < password.Capacity(); ++i) p[i] = 0;
  return rc;
}
