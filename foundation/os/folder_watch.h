#pragma once
// LFolderWatch: tells when the entries of one folder change (a file made, written, renamed in or
// out, or removed), so that a list can look again without polling. A thread of its own waits on
// the kernel's notifications and calls the callback on that thread, once for each burst of
// changes that it read together; the callback must only hand the news on (post it to the main
// loop). Changes inside sub-folders are not reported.
//
// Thread safety: Start and Stop from one thread; the callback runs on the watch's thread and never
// after Stop returned.

#include <functional>
#include <string>
#include <thread>

class LFolderWatch {
 public:
  LFolderWatch() = default;
  LFolderWatch(const LFolderWatch&) = delete;
  LFolderWatch& operator=(const LFolderWatch&) = delete;
  ~LFolderWatch() { Stop(); }

  // Watches folder (stopping an earlier watch first). False when the folder cannot be watched
  // (then nothing is called).
  [[nodiscard]] bool Start(const std::string& folder, std::function<void()> changed);
  // Ends the watch and waits for its thread.
  void Stop();
  bool IsWatching() const { return m_thread.joinable(); }

 private:
  void Run();

  int m_notify = -1;
  int m_stop = -1;  // eventfd that wakes the thread to end it
  std::function<void()> m_changed;
  std::thread m_thread;
};
