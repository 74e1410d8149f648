// The background e-mail sender thread.
#include "net/mail/background_sender.h"

#include <pthread.h>
#include <unistd.h>

#include "foundation/files/csv.h"
#include "foundation/log/program_log.h"
#include "net/mail/email_settings.h"
#include "net/mail/send_email.h"
#include "net/socket_ops.h"

namespace {

uint32_t NowMs32() { return static_cast<uint32_t>(LMonotonicMs()); }

void FreeMessage(LQueuedEmail* message) {
  if (message->deleteFiles) {
    for (const auto& path : message->attachments) {
      if (!path.IsEmpty()) unlink(path);
    }
  }
  delete message;
}

}  // namespace

void LFreeQueuedEmailList(LQueuedEmail* first) {
  while (first) {
    LQueuedEmail* next = first->next;
    FreeMessage(first);
    first = next;
  }
}

LBackgroundEmailSender::LBackgroundEmailSender() { m_queueEmpty.Set(); }

LBackgroundEmailSender::~LBackgroundEmailSender() {
  StopAndWait();
  LFreeQueuedEmailList(m_pending);
  LFreeQueuedEmailList(m_retry);
}

void LBackgroundEmailSender::Append(LQueuedEmail** head, LQueuedEmail* message) {
  message->next = nullptr;
  while (*head) head = &(*head)->next;
  *head = message;
}

void LBackgroundEmailSender::Queue(const char* to, const char* subject, const char* from, const char* body,
                                   const char* const* attachments, uint64_t attachmentCount, bool deleteFiles) {
  auto* message = new LQueuedEmail;
  message->to = to ? to : "";
  message->subject.AssignText(subject ? subject : "");
  message->body.AssignText(body ? body : "");
  // The sender is the first comma-separated field of the given text, quotes removed.
  LCsvFieldTokenizer field(from ? from : "");
  message->from = *field.Field() ? field.Field() : (from ? from : "");
  if (attachments) {
    for (uint64_t i = 0; i < attachmentCount; ++i) message->attachments.emplace_back(attachments[i] ? attachments[i] : "");
  }
  message->attachmentCount = message->attachments.size();
  message->deleteFiles = deleteFiles;
  {
    LLockHolder hold(m_listLock);
    Append(&m_pending, message);
    m_queueEmpty.Reset();
  }
  m_wakeUp.Set();
  if (!IsRunning()) Start(4);
}

void LBackgroundEmailSender::Boost() {
  if (!m_queueEmpty.IsSet()) SetPriority(20);
}

void LBackgroundEmailSender::Stop() {
  if (!m_queueEmpty.IsSet()) {
    SetPriority(20);
    (void)m_queueEmpty.Wait(m_stopWaitMs);
  }
  StopAndWait();
}

void LBackgroundEmailSender::ReportError(const char* text) { LLogErrorFormat("Sending Email: %s", text); }

void LBackgroundEmailSender::SetStatusText(const char* text, int) { LLogFormat("Sending Email: %s", text); }

void LBackgroundEmailSender::Run() {
  pthread_setname_np(pthread_self(), "BGEmail");
  while (!Idle()) {
    m_wakeUp.Reset();
    LQueuedEmail* message = nullptr;
    bool retriesWaiting = false;
    {
      LLockHolder hold(m_listLock);
      message = m_pending;
      if (message) {
        m_pending = message->next;
      } else {
        m_queueEmpty.Set();
        uint32_t now = NowMs32();
        for (LQueuedEmail** link = &m_retry; *link; link = &(*link)->next) {
          LQueuedEmail* candidate = *link;
          uint64_t due = static_cast<uint64_t>(candidate->failures) * m_retryUnitMs;
          if (due < static_cast<uint32_t>(now - candidate->lastAttempt) || due == 0) {
            *link = candidate->next;
            message = candidate;
            break;
          }
        }
        retriesWaiting = m_retry != nullptr || message != nullptr;
        if (message) m_queueEmpty.Reset();
      }
    }
    if (!message) {
      LDescriptorSet set;
      set.Add(m_wakeUp.ReadDescriptor());
      unsigned waitMs = retriesWaiting ? (m_retryUnitMs < 600000 ? m_retryUnitMs + 1 : 600000) : 86400000;
      (void)WaitForDescriptors(set, static_cast<int>(waitMs));
      continue;
    }
    message->next = nullptr;
    std::vector<const char*> paths;
    for (const auto& path : message->attachments) paths.push_back(path.c_str());
    LEmailMessage email;
    email.to = message->to;
    email.subject = message->subject.c_str();
    email.body = message->body.c_str();
    email.htmlBody = message->htmlBody.c_str();
    email.attachments = paths.empty() ? nullptr : paths.data();
    email.attachmentCount = paths.size();
    LInitEmailDefaults();
    email.from = message->from;
    if (message->failures > 0 && m_retryPauseMs > 0) {
      LDescriptorSet set;
      set.Add(m_wakeUp.ReadDescriptor());
      (void)WaitForDescriptors(set, static_cast<int>(m_retryPauseMs));
    }
    int rc = LSendEmailMessage(this, email);
    if (rc == 2 && message->failures < 15) {
      ++message->failures;
      message->lastAttempt = NowMs32();
      LLockHolder hold(m_listLock);
      Append(&m_retry, message);
    } else {
      FreeMessage(message);
    }
  }
  m_queueEmpty.Set();
}

LBackgroundEmailSender& LGetBackgroundEmailSender() {
  static LBackgroundEmailSender sender;
  return sender;
}

void LQueueBackgroundEmail(const char* to, const char* subject, const char* from, const char* body,
                           const char* const* attachments, uint64_t attachmentCount, bool deleteFiles) {
  LGetBackgroundEmailSender().Queue(to, subject, from, body, attachments, attachmentCount, deleteFiles);
}

void LBoostBackgroundEmailSender() { LGetBackgroundEmailSender().Boost(); }

void LStopBackgroundEmailSender() { LGetBackgroundEmailSender().Stop(); }
