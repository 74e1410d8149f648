#include "ui/window/timer_owner.h"

#include <algorithm>

#include "platform/backend/backend.h"

LTimerOwner::~LTimerOwner() { KillAllTimers(); }

LTimerOwner::Node* LTimerOwner::Find(int timerId) const {
  for (Node* n : m_timers)
    if (n->id == timerId) return n;
  return nullptr;
}

bool LTimerOwner::SetTimer(int timerId, int64_t ms) { return Arm(timerId, ms, false); }

bool LTimerOwner::SetPollTimer(int timerId, int64_t ms) { return Arm(timerId, ms, true); }

bool LTimerOwner::Arm(int timerId, int64_t ms, bool poll) {
  LBackend* b = LGetBackend();
  if (timerId < 0 || !b || !LIsMainThread()) return false;
  Node* n = Find(timerId);
  if (!n) {
    n = new Node;
    n->owner = this;
    n->id = timerId;
    m_timers.insert(m_timers.begin(), n);
  }
  if (n->platformTimer) b->CancelTimer(n->platformTimer);
  n->platformTimer = poll ? b->AddPollTimer(std::max<int64_t>(ms, 0), n) : b->AddTimer(std::max<int64_t>(ms, 0), n);
  return true;
}

bool LTimerOwner::KillTimer(int timerId) {
  if (timerId < 0 || !LIsMainThread()) return false;
  auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](Node* n) { return n->id == timerId; });
  if (it == m_timers.end()) return true;
  Node* n = *it;
  m_timers.erase(it);
  if (n->platformTimer)
    if (LBackend* b = LGetBackend()) b->CancelTimer(n->platformTimer);
  delete n;
  return true;
}

void LTimerOwner::KillAllTimers() {
  LBackend* b = LGetBackend();
  std::vector<Node*> all;
  all.swap(m_timers);
  for (Node* n : all) {
    if (n->platformTimer && b) b->CancelTimer(n->platformTimer);
    delete n;
  }
}

bool LTimerOwner::IsTimerArmed(int timerId) const {
  Node* n = Find(timerId);
  return n && n->platformTimer;
}

void LTimerOwner::Node::OnTimer(uint64_t) {
  // The handler may kill or re-arm this timer, or destroy the owner: nothing of the node is
  // touched after the call.
  platformTimer = 0;
  LTimerOwner* o = owner;
  int number = id;
  if (number != -1) o->OnTimer(number);
}
