// The folder watch over inotify: the watch, its thread's wait for changes or the stop, and the stop.
#include "foundation/os/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

bool LFolderWatch::Start(const std::string& folder, std::function<void()> changed) {
  Stop();
  m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ATTRIB;
  if (m_notify < 0 || m_stop < 0 || inotify_add_watch(m_notify, folder.c_str(), mask | IN_ONLYDIR) < 0) {
    Stop();
    return false;
  }
  m_changed = std::move(changed);
  m_thread = std::thread([this] { Run(); });
  return true;
}

void LFolderWatch::Run() {
  alignas(struct inotify_event) char buffer[8192];
  for (;;) {
    struct pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_stop, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    // Every notification waiting now is one burst: read them all, then tell once.
    bool any = false;
    for (;;) {
      const ssize_t got = read(m_notify, buffer, sizeof buffer);
      if (got <= 0) break;
      any = true;
    }
    if (any && m_changed) m_changed();
  }
}

void LFolderWatch::Stop() {
  if (m_thread.joinable()) {
    const uint64_t one = 1;
    (void)!write(m_stop, &one, sizeof one);
    m_thread.join();
  }
  if (m_notify >= 0) close(m_notify);
  if (m_stop >= 0) close(m_stop);
  m_notify = m_stop = -1;
  m_changed = nullptr;
}
