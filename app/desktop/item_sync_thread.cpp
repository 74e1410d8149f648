/*
 * Keeps one business's stock list in step on a thread of its own: each turn of the loop runs one
 * cycle and then waits for the interval to pass, a wake or a stop. The thread opens its own
 * profile of the folder, and a restart ends the old run before a new one uses the same object.
 */
#include "app/desktop/item_sync_thread.h"

#include <poll.h>

#include "business/context/profile.h"
#include "business/recurring/recurring_step.h"
#include "foundation/log/program_log.h"

ItemSyncThread::ItemSyncThread(std::string businessFolder, Notice notice)
    : m_businessFolder(std::move(businessFolder)), m_notice(std::move(notice)) {}

ItemSyncThread::~ItemSyncThread() { StopAndWait(); }

void ItemSyncThread::Run() {
  LProfile profile;
  if (!profile.Open(m_businessFolder.empty() ? nullptr : m_businessFolder.c_str())) {
    LLogErrorFormat("Stock synchronisation: the business could not be opened");
    return;
  }
  // The sync times live only here, so the first cycle after a start downloads the whole list.
  LItemSyncState state;
  state.business = &profile;
  state.now = m_now;
  for (;;) {
    // Read and cleared before the cycle, so a wake during it cuts the next wait short.
    const bool woken = m_wake.IsSet();
    m_wake.Reset();
    LLongString notice;
    if (RunItemSyncCycle(this, state, woken, notice) && !notice.IsEmpty() && m_notice) m_notice(notice.c_str());
    m_cycles.fetch_add(1);
    if (Idle()) return;
    LDescriptorSet set;
    set.Add(m_wake.ReadDescriptor());
    if (WaitForDescriptors(set, m_cycleWaitMs) == 1) return;
  }
}

void LRestartItemSyncThread(ItemSyncThread& thread, const char* businessFolder) {
  thread.StopAndWait();
  LProfile profile;
  if (!profile.Open(businessFolder) || !LIsStockClientEnabled(profile)) return;
  thread.StopSignal().Reset();
  thread.Start(4);
}
