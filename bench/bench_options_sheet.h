#pragma once
// Benchmark support for the options sheet in GTK: the sheet run once at a page until that page is
// laid out on screen, and the GTK backend installed for a benchmark's iterations.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>

#include <chrono>
#include <functional>

#include "business/context/profile.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "windows/options/options_sheet.h"

using LBenchClock = std::chrono::steady_clock;

inline double LBenchSeconds(LBenchClock::time_point since) {
  return std::chrono::duration<double>(LBenchClock::now() - since).count();
}

inline bool LBenchShown(LCocoaView* v) { return v && v->Peer() && v->Peer()->ShownFrame().width > 0; }

// A step run from the main loop once its timer fires.
struct LBenchSoon : LTimerCallback {
  std::function<void()> step;
  void OnTimer(uint64_t) override { step(); }
};

// The window the modal loop runs now; null when none does.
inline LWindow* LBenchModalWindow() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? static_cast<LWindow*>(LWindowOfContentView(modal->ContentView())) : nullptr;
}

// Runs the business's sheet at index once; inside gets it once that page is on screen, with the
// moment the sheet was asked for, and returns the seconds the iteration took.
inline double LBenchRunOptionsSheet(LGtkBackend& backend, LProfile& business, unsigned index,
                                    const std::function<double(LOptionsSheet&, LBenchClock::time_point)>& inside) {
  double took = 0;
  LBenchClock::time_point opened;
  LBenchSoon soon;
  soon.step = [&] {
    LOptionsSheet* sheet = nullptr;
    LRunLoopWaitUntil(
        [&] {
          sheet = dynamic_cast<LOptionsSheet*>(LBenchModalWindow());
          LOptionsPage* page = sheet ? sheet->PageOfIndex(index) : nullptr;
          return page && LBenchShown(page->m_scrollView);
        },
        true, 10000);
    gdk_display_sync(gdk_display_get_default());
    took = inside(*sheet, opened);
    sheet->EndDialog(kLCmdCancel);
  };
  backend.AddTimer(0, &soon);
  opened = LBenchClock::now();
  (void)ShowOptionsSheet(business, nullptr, index);
  LPumpPendingEvents();
  return took;
}

// Every iteration of the benchmark runs the sheet at index in a GTK backend of its own.
inline void LBenchEachOptionsSheetRun(benchmark::State& state, LProfile& business, unsigned index,
                                      const std::function<double(LOptionsSheet&, LBenchClock::time_point)>& inside) {
  LGtkBackend backend;
  if (!backend.Usable()) {
    state.SkipWithError("no display");
    return;
  }
  LInstallBackend(&backend);
  for (auto _ : state) state.SetIterationTime(LBenchRunOptionsSheet(backend, business, index, inside));
  LInstallBackend(nullptr);
}
