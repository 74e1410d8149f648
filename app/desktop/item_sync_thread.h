#pragma once
// The stock synchronisation thread of a business in client mode: a cycle (RunItemSyncCycle of
// contacts/item_sync.h) every 15 minutes and whenever it is woken, until it is stopped. Failures
// never end it: each cycle's error texts go to the owner's notice function (notification 400 of
// the main window) and the next cycle tries again.
//
// Thread safety: Wake and the LThread controls may be called from any thread; the notice function
// is called on the synchronisation thread and must hand the text over (LMainThreadQueue).

#include <functional>
#include <string>

#include "contacts/item_sync.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"

class ItemSyncThread : public LThread {
 public:
  using Notice = std::function<void(const char* text)>;
  // businessFolder: the business to keep in step (empty: the default business).
  ItemSyncThread(std::string businessFolder, Notice notice);
  ~ItemSyncThread() override;

  // Starts the next cycle now.
  void Wake() { m_wake.Set(); }
  void Run() override;

  // For tests: the wait between cycles and the clock of the download schedule.
  void SetCycleWait(int ms) { m_cycleWaitMs = ms; }
  void SetClock(int64_t (*now)()) { m_now = now; }
  // Cycles completed so far (any thread may read).
  int Cycles() const { return m_cycles.load(); }

 private:
  std::string m_businessFolder;
  Notice m_notice;
  LSignalObject m_wake;
  int m_cycleWaitMs = 900000;
  int64_t (*m_now)() = nullptr;
  std::atomic<int> m_cycles{0};
};

// The main window's part: stops a running thread and, when the business's Options has
// ClientEnabled, starts it again (priority 4). Called at start-up and whenever the client
// settings were applied.
void LRestartItemSyncThread(ItemSyncThread& thread, const char* businessFolder);
