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

}  // namespace

LQueuedEmail::~LQueuedEmail() {
  if (!deleteFiles) return;
  for (const auto& path : attachments) {
    if (!path.IsEmpty()) unlink(path);
  }
}

LBackgroundEmailSender::LBackgroundEmailSender() { m_queueEmpty.Set(); }

LBackgroundEmailSender::~LBackgroundEmailSender() {
  StopAndWait();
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
    m_pending.PushBack(message);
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
      auto first = m_pending.begin();
      message = m_pending.RemoveAt(first);
      if (!message) {
        m_queueEmpty.Set();
        uint32_t now = NowMs32();
        for (auto it = m_retry.begin(); !it.AtEnd(); ++it) {
          uint64_t due = static_cast<uint64_t>(it->failures) * m_retryUnitMs;
          if (due < static_cast<uint32_t>(now - it->lastAttempt) || due == 0) {
            message = m_retry.RemoveAt(it);
            break;
          }
        }
        retriesWaiting = !m_retry.IsEmpty() || message != nullptr;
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
      m_retry.PushBack(message);
    } else {
      delete message;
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
