// Fax through an e-mail gateway.
#include "net/mail/fax_gateway.h"

#include <cstring>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/email_settings.h"
#include "net/mail/send_email.h"

void LCleanFaxNumber(const char* number, char* out, unsigned long size) {
  size_t n = 0;
  for (const char* p = number ? number : ""; *p && n + 1 < size; ++p) {
    if (!strchr(" (),.", *p)) out[n++] = *p;
  }
  if (size > 0) out[n] = 0;
}

int LSendFaxByEmail(LWaitHandler* wait, const LFaxJob& job) {
  wait->SetStatusText("Sending Fax...", 0);
  wait->SetStatusText(job.number ? job.number : "", 1);
  LShortString gateway;
  LGetSetting("Fax", "Gateway", "", &gateway);
  if (gateway.IsEmpty()) {
    wait->ReportError("Fax gateway server has not been set.");
    return 2;
  }
  char number[260];
  LCleanFaxNumber(job.number, number, sizeof number);
  LShortString to = number;
  to.Append("@");
  to.Append(gateway);
  LEmailMessage message;
  message.to = to;
  message.subject = "Quillmere Accounting Software AutoFax";
  message.body = "Automated fax by: Quillmere Accounting Software";
  const char* attachments[1] = {job.pdfPath};
  if (job.pdfPath) {
    message.attachments = attachments;
    message.attachmentCount = 1;
  }
  LInitEmailDefaults();
  LGetSetting("Email", "ReplyToEmail", "", &message.from);
  return LSendEmailMessage(wait, message);
}
