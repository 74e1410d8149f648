// The view spine's speed: notifications from worker threads to the main thread (one million of
// 520 bytes from 4 threads, each thread's order checked), the wake-up latency of an idle main
// loop (headless eventfd loop, and the GLib loop of the GTK backend when a display is there), and
// arranging a 150-cell layout.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/threads/thread.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/event_performer.h"
#include "platform/views/notify_dispatcher.h"
#include "ui/layout/layout_engine.h"
#include "ui/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Checks order per sender: the id picks a slot in next, which holds the number expected from that
// sender. Senders may interleave freely, so 0 from id 0, 0 from id 1, 1 from id 0 passes, while 0
// then 2 from id 0 sets broken. The flag is never cleared, so one slip marks the whole iteration.
struct OrderedReceiver : LQueuedNotifyDataHandler {
  void OnNotifyData(uint32_t id, const void* data, uint64_t length) override {
    uint64_t seq;
    memcpy(&seq, data, sizeof seq);
    if (length != 520 || id >= 4 || seq != next[id]) broken = true;
    next[id] = seq + 1;
    ++received;
  }
  uint64_t next[4] = {0, 0, 0, 0};
  uint64_t received = 0;
  bool broken = false;
};

class Poster : public LThread {
 public:
  // Keeps the address of the caller's handler pointer, not the handler, so that pointer variable
  // must outlive the thread.
  Poster(LQueuedNotifyDataHandler** field, uint32_t id, uint64_t count)
      : m_field(field), m_id(id), m_count(count) {}
  // The thread is stopped here and not left to the base class, because Run uses members of this
  // class that are gone by the time a base destructor runs.
  ~Poster() override { StopAndWait(); }
  void Run() override {
    unsigned char text[520];
    memset(text, 'n', sizeof text);
    for (uint64_t i = 0; i < m_count; ++i) {
      // Only the first 8 bytes change between posts; they carry the sequence number that
      // OrderedReceiver reads back.
      memcpy(text, &i, sizeof i);
      LPostNotifyData(m_field, m_id, text, sizeof text);
    }
  }

 private:
  LQueuedNotifyDataHandler** m_field;
  uint32_t m_id;
  uint64_t m_count;
};

void BM_Notifications4Threads(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  // The total divides evenly into 250,000 per thread. The wait below tests for equality, so a
  // remainder would leave it waiting forever.
  constexpr uint64_t kTotal = 1000000, kEach = kTotal / 4;
  for (auto _ : state) {
    OrderedReceiver receiver;
    LQueuedNotifyDataHandler* field = &receiver;
    {
      // The inner block ends the four threads before broken is read, and before field and
      // receiver, which they post to, go out of scope.
      Poster a(&field, 0, kEach), b(&field, 1, kEach), c(&field, 2, kEach), d(&field, 3, kEach);
      for (Poster* p : {&a, &b, &c, &d}) p->Start(0);
      LRunLoopWaitUntil([&] { return receiver.received == kTotal; }, false, 0);
    }
    if (receiver.broken) state.SkipWithError("a thread's notifications arrived out of order");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTotal));
  LInstallBackend(nullptr);
}
// Real time, because the work is spread over several threads and the main thread's CPU time alone
// would misstate the rate.
BENCHMARK(BM_Notifications4Threads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker posts one notification at a time to an idle main loop and waits for it to arrive.
void MeasureWake(benchmark::State& state, LBackend* backend) {
  // The backend belongs to the caller, so it is uninstalled at the end, before the caller's local
  // object is destroyed.
  LInstallBackend(backend);
  struct Stamp : LQueuedNotifyDataHandler {
    void OnNotifyData(uint32_t, const void* data, uint64_t) override {
      Clock::time_point sent;
      memcpy(&sent, data, sizeof sent);
      // The latency is stored before arrived goes up, so a count of n means n latencies are
      // already in the vector. The counter is atomic because the worker polls it from its own
      // thread.
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      arrived.fetch_add(1);
    }
    std::vector<double> latencies;
    std::atomic<int> arrived{0};
  };
  constexpr int kWakes = 2000;
  for (auto _ : state) {
    Stamp stamp;
    LQueuedNotifyDataHandler* field = &stamp;
    std::thread worker([&] {
      for (int i = 0; i < kWakes; ++i) {
        // Give the main thread time to fall idle in its loop before the next post.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // Stamped after the sleep and right before the post, so the pause is not part of the
        // latency.
        Clock::time_point now = Clock::now();
        // After this the worker waits until arrived exceeds i, so one notification is under way at
        // a time and no latency includes queueing behind another.
        LPostNotifyData(&field, 1, &now, sizeof now);
        while (stamp.arrived.load() <= i) std::this_thread::yield();
      }
    });
    // The loop has to run before the join: it delivers the notifications the worker is waiting
    // for, so joining first would block both threads.
    LRunLoopWaitUntil([&] { return stamp.arrived.load() == kWakes; }, false, 0);
    worker.join();
    std::sort(stamp.latencies.begin(), stamp.latencies.end());
    // Indexes into 2,000 sorted values: 1000 for the median and 1980 for the 99th percentile.
    state.counters["p50_us"] = stamp.latencies[kWakes / 2];
    state.counters["p99_us"] = stamp.latencies[kWakes * 99 / 100];
    state.counters["max_us"] = stamp.latencies.back();
  }
  LInstallBackend(nullptr);
}

void BM_IdleWakeHeadless(benchmark::State& state) {
  LHeadlessBackend backend;
  MeasureWake(state, &backend);
}
BENCHMARK(BM_IdleWakeHeadless)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleWakeGtk(benchmark::State& state) {
  LGtkBackend backend;
  if (!backend.Usable()) {
    state.SkipWithError("no display for the GTK loop");
    // After SkipWithError the loop body is not entered; MeasureWake is never reached without a
    // usable display.
    for (auto _ : state) {
    }
    return;
  }
  MeasureWake(state, &backend);
}
BENCHMARK(BM_IdleWakeGtk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cell with fixed minimum sizes and no widget behind it, so the benchmark times the layout
// arithmetic. Arrange keeps the sum of its box, which gives each computed position a use.
class BenchCell : public LGUILayoutElement {
 public:
  BenchCell(int id, int w, int h, int stretch) : m_id(id) {
    m_geometry.minWidth = w;
    m_geometry.minHeight = h;
    m_geometry.hStretch = stretch;
  }
  int ControlId() override { return m_id; }
  void Arrange(LWindow*, int x, int y, int w, int h) override { m_sum = x + y + w + h; }
  int m_id;
  int m_sum = 0;
};

struct BenchDialog : LResizableDialog {};

void BM_Layout150Cells(benchmark::State& state) {
  BenchDialog dialog;
  // Set by hand, since no window is created here that could supply it.
  dialog.m_charWidthPixels = 7;
  auto& root = dialog.m_layout;
  root.BeginForWindow(&dialog);
  for (int r = 0; r < 50; ++r) {
    // Label, field that stretches, and a collapsible pair of buttons: 150 control cells in all.
    root.BeginRow();
    root.Add(new BenchCell(r * 10 + 1, 90, 21, 0));
    root.Add(new BenchCell(r * 10 + 2, 160, 21, 100));
    // The nested table is begun, filled and finished before it joins the row, and the root is
    // finished only after all 50 rows. Each row gives 2 direct cells and 1 nested one, 150 in all,
    // with ids such as 41, 42 and 43 in row 4.
    auto* pair = new LGUILayoutTableTemplate<LWindow>;
    pair->m_collapsible = true;
    pair->m_collapseThreshold = 0.6;
    pair->BeginForWindow(&dialog);
    pair->Add(new BenchCell(r * 10 + 3, 80, 24, 0));
    pair->Finish(&dialog);
    root.Add(pair);
  }
  root.Finish(&dialog);
  // Cycling through four widths means no two calls in a row get the same one, so each pass has to
  // place the cells anew; the fifth call is back at 900.
  int widths[] = {900, 640, 380, 1200};
  int i = 0;
  for (auto _ : state) {
    root.Arrange(&dialog, 0, 0, widths[i++ % 4], 1400);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Layout150Cells)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
