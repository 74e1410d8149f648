// Controls: a dialog of 40 controls (texts, inputs, check boxes, radio buttons, buttons) from
// creation to its first state refresh, headless; its real GTK window from creation to its first
// frame when a display is there.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/event_performer.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

// Lays out eight rows of five controls and ties the button of each row to its check box. Both
// benchmarks install a backend, then in each iteration build the dialog, show it, refresh its
// states once and destroy it, so teardown is timed too. The backend has to be installed before the
// dialog is built.
class FortyControls : public LResizableDialog {
 public:
  void Build() {
    CreateCocoaWindow(600, 500, 15, false, nullptr);
    m_created = true;
    for (int i = 0; i < 8; ++i) {
      // Rows are 50 apart; the last starts at y = 360 and ends at 394, inside the 500 high window.
      int y = 10 + i * 50;
      LCreateStaticText(this, 100 + i, "Label", {10, y, 80, 20});
      LCreateTextInput(this, 200 + i, "text", {100, y, 150, 34});
      LCreateCheckBox(this, 300 + i, "Check", {260, y, 100, 22});
      LCreateRadioButton(this, 400 + i, "Radio", {370, y, 100, 22});
      LCreateButton(this, 500 + i, "Button", {480, y, 100, 34});
    }
  }
  void UpdateCommandStates() override {
    // Ids pair up by row: button 503 is enabled only while check box 303 is on.
    for (int i = 0; i < 8; ++i) LEnableControl(this, 500 + i, LCheckBoxGetState(this, 300 + i));
    ++refreshes;
  }
  int refreshes = 0;
};

void BM_FortyControlDialogHeadless(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  for (auto _ : state) {
    FortyControls dialog;
    dialog.Build();
    dialog.m_platformWindow->OrderFront();
    dialog.UpdateCommandStates();
    benchmark::DoNotOptimize(dialog.refreshes);
    dialog.Destroy();
    LHeadlessDriver::Settle();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_FortyControlDialogHeadless)->Unit(benchmark::kMicrosecond);

void BM_FortyControlDialogGtkFirstFrame(benchmark::State& state) {
  // Checked before the GTK backend is constructed, so a run without a display skips this case
  // alone.
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  for (auto _ : state) {
    FortyControls dialog;
    dialog.Build();
    dialog.m_platformWindow->MakeKeyAndOrderFront();
    dialog.UpdateCommandStates();
    LCocoaView* last = dialog.m_view->Subviews().back();
    // Waits for the last subview's shown frame to match the frame set on it.
    LRunLoopWaitUntil([&] { return last->Peer()->ShownFrame() == last->Frame(); }, true, 10000);
    dialog.Destroy();
    LPumpPendingEvents();
  }
  // The backend is a local, so its pointer is withdrawn before it goes out of scope.
  LInstallBackend(nullptr);
}
BENCHMARK(BM_FortyControlDialogGtkFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
