#pragma once
// LTimerOwner: numbered one-shot timers that call their owner back on the main loop. Windows and
// drawn controls mix it in. Setting a number that is armed re-arms it (it fires once, at the later
// time); a timer that fired stays known under its number until it is killed or set again.
//
// Main thread only: SetTimer and KillTimer from any other thread are refused (false, nothing
// changes), so a timer can never be armed or dropped while its callback runs elsewhere.

#include <cstdint>
#include <vector>

#include "platform/backend/window_peer.h"

class LWindow;

class LTimerOwner {
 public:
  LTimerOwner() = default;
  LTimerOwner(const LTimerOwner&) = delete;
  LTimerOwner& operator=(const LTimerOwner&) = delete;

  // The owner's timer handler; runs on the main thread once per arming.
  virtual void OnTimer(int timerId) = 0;

  // Arms timer timerId to fire after ms milliseconds. False for a negative number, off the main
  // thread, or without a backend.
  bool SetTimer(int timerId, int64_t ms);
  // The same as a poll timer of the backend (LBackend::AddPollTimer): for a periodic look at
  // what another process may have changed.
  bool SetPollTimer(int timerId, int64_t ms);
  // Disarms and forgets the timer; an unknown or negative number does nothing.
  bool KillTimer(int timerId);
  void KillAllTimers();
  // Window destroy operations call this: every timer goes.
  void DetachWindow(LWindow* window) { KillAllTimers(); }
  void SetWindow(LWindow* window) {}
  // Whether the number is armed now.
  bool IsTimerArmed(int timerId) const;

 protected:
  ~LTimerOwner();

 private:
  struct Node final : LTimerCallback {
    LTimerOwner* owner = nullptr;
    int id = 0;
    uint64_t platformTimer = 0;  // 0 once fired or when never armed
    void OnTimer(uint64_t) override;
  };
  Node* Find(int timerId) const;
  bool Arm(int timerId, int64_t ms, bool poll);

  std::vector<Node*> m_timers;  // newest first
};
