#pragma once
// LSignalObject: a one-bit signal between threads made of a pipe, so that it can be waited for
// together with sockets and other descriptors in one poll. Set writes one byte, a signal is set
// while its read end is readable, Reset drains it. Set, IsSet, Wait and Reset may be called from
// any thread at the same time. A flag beside the pipe says the same as the pipe (Set and Reset
// change both under a lock), so IsSet, which threads ask between every step of their work, reads
// the flag and makes no system call.

#include <atomic>
#include <mutex>

class LSignalObject {
 public:
  // Creates the pipe with both ends non-blocking and close-on-exec. When the pipe can't be made
  // both descriptors stay -1: waits then report failure and Set does nothing.
  LSignalObject();
  // Closes both ends.
  ~LSignalObject();
  LSignalObject(const LSignalObject&) = delete;
  LSignalObject& operator=(const LSignalObject&) = delete;

  // Sets the signal (one byte written; a full pipe means it is set already).
  void Set();
  // True when the signal is set; never waits.
  [[nodiscard]] bool IsSet() const;
  // Waits until the signal is set or the time-out (ms, -1 = no limit) passes; true when set.
  [[nodiscard]] bool Wait(int timeoutMs) const;
  // Clears the signal by reading the pipe empty.
  void Reset();
  // Closes both ends (also done by the destructor); the signal can't be used afterwards.
  void Close();

  // The read end, to be polled for input; -1 when the pipe could not be made.
  int ReadDescriptor() const { return filedes[0]; }
  bool IsValid() const { return filedes[0] >= 0; }

  // Read end, then write end.
  int filedes[2];

 private:
  std::atomic<bool> m_set{false};
  std::mutex m_change;  // Set and Reset: the flag and the pipe change together
};
