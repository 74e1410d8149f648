// Owner-drawn controls and text inputs, headless: one formatter check per keystroke (a money
// amount typed key by key into a decimal input), one paint pass of an owner-drawn control at
// scale 2 into a picture, and one pointer click through the driver to the control's handler.
#include <benchmark/benchmark.h>

#include "graphics/paint_context.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/controls.h"
#include "platform/views/paint_control.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {

class Window : public LResizableDialog {
 public:
  void Open() {
    CreateCocoaWindow(400, 300, 15, false, nullptr);
    m_created = true;
    m_platformWindow->OrderFront();
  }
};

class Canvas : public LPaintControl {
 public:
  void OnPaint(LPaintContext& context) override {
    for (int i = 0; i < 20; ++i)
      context.FillRect(LGuiSolidBrush(LMakeColorAlpha(10 * i, 0, 255 - 10 * i)), 10 * i, 0, 10, m_pixelHeight);
  }
  void OnLButtonDown(int, int) override { ++presses; }
  int presses = 0;
};

// Each keystroke proposes the whole text so far, as typing does.
void BM_FormatterCheckPerKeystroke(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  {
    Window window;
    window.Open();
    LCreateTextInput(&window, 10, "", {10, 10, 200, 24});
    LTextInputSetDecimalFormat(&window, 10, true);
    auto* input = static_cast<LCocoaTextInputImpl*>(LFindControlOf(&window, 10));
    const char* typed[] = {"1", "12", "123", "1234", "12345", "123456", "1234567", "1234567.", "1234567.8", "1234567.89"};
    for (auto _ : state) {
      input->SetText("");
      for (const char* text : typed) benchmark::DoNotOptimize(input->ProposeText(text));
    }
    state.SetItemsProcessed(state.iterations() * 10);
    window.Destroy();
    LHeadlessDriver::Settle();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_FormatterCheckPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OwnerDrawnPaintAtScale2(benchmark::State& state) {
  LHeadlessBackend backend;
  backend.SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 2.0}});
  LInstallBackend(&backend);
  {
    Window window;
    window.Open();
    Canvas canvas;
    LCocoaPaintControlImpl* view = LCreatePaintControl(&window, 20, &canvas, {20, 20, 400, 200});
    LRenderedView shot;
    for (auto _ : state) benchmark::DoNotOptimize(LHeadlessDriver::RenderView(view, &shot));
    window.Destroy();
    LHeadlessDriver::Settle();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_OwnerDrawnPaintAtScale2)->Unit(benchmark::kMicrosecond);

void BM_PointerClickToHandler(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  {
    Window window;
    window.Open();
    Canvas canvas;
    LCreatePaintControl(&window, 20, &canvas, {20, 20, 200, 100});
    for (auto _ : state) {
      LHeadlessDriver::Click(window.m_platformWindow, 50, 50);
      backend.AdvanceMs(1000);  // each click a single one
    }
    benchmark::DoNotOptimize(canvas.presses);
    LHeadlessDriver::ResetPointer();
    window.Destroy();
    LHeadlessDriver::Settle();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_PointerClickToHandler)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
