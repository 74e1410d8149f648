#pragma once
// Sending one e-mail: the message record every sender fills, the operation that picks the
// transport from the user's Email settings (SMTP account or direct delivery by default, sendmail,
// or the desktop's mail application), and the progress task that runs a mail job in a progress
// window.
//
// Results: 0 sent, 1 cancelled through the wait handler, 2 failed (the reason has been reported
// through the wait handler). Any thread; settings are read anew at each call.

#include <cstdint>

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LWaitHandler;

// One message, filled on the caller's stack; it owns nothing. A caller that attaches a temporary
// file removes it itself after the call.
struct LEmailMessage {
  const char* to = "";        // one address or several separated by commas
  const char* subject = "";   // UTF-8
  const char* body = "";      // UTF-8; lines end in CR LF or LF
  const char* htmlBody = "";  // UTF-8 or empty; only SMTP sends it
  const char* const* attachments = nullptr;  // full paths (may be null)
  uint64_t attachmentCount = 0;
  LStringShortTemplate<char> from;  // the sender; callers fill it from Email/ReplyToEmail
};

// The refusal of a message without a sender, which every transport that sends needs.
inline constexpr const char kLNoSenderAddressText[] =
    "No sender address is set for this email. Enter your email address as the default reply email in Email Settings.";
// True when the chosen transport sends the message itself and Email/ReplyToEmail is empty (after
// the first use's defaults): a send would only fail, so a window can say so before it starts one.
[[nodiscard]] bool LEmailLacksSenderAddress();

// Chooses the transport and sends. The mail application can only open an unsent message, so that
// transport never reports success for a send.
[[nodiscard]] int LSendEmailMessage(LWaitHandler* wait, const LEmailMessage& message);

// A progress task for one mail job: runs job(task, record) with the task as its wait handler and
// keeps the job's result (2 until it has run). Main thread only, like every progress task.
class LEmailJobTask : public LProgressTask {
 public:
  using Job = int (*)(LWaitHandler* wait, void* record);
  LEmailJobTask(const char* title, Job job, void* record) : LProgressTask(title), m_job(job), m_record(record) {}

  bool Work() override {
    result = m_job(this, m_record);
    return true;
  }

 private:
  Job m_job;
  void* m_record;
};
