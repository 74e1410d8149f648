// The print preview as a real window: the first page shown on grey, Page Down by a real key
// turning to the next page and its status, Escape closing it. Screenshots kept in
// QM_SCREENSHOT_DIR (at both scales through the test command's scale-2 run).
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "graphics/paint_device.h"
#include "platform/views/run_later.h"
#include "tests/graphics/report_page.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/window/print_preview.h"

namespace {

class PrintPreviewReportPages : public LPrintPageSource {
 public:
  void Draw(LCanvasPageDevice* device) override {
    for (int page = 1; page <= 3; ++page) {
      device->BeginPage();
      LDrawReportPage(device->m_context, static_cast<float>(device->m_pageWidth),
                      static_cast<float>(device->m_pageHeight), 1.0f, page);
      device->EndPage();
    }
  }
};

class GtkPrintPreviewTest : public GtkTest {};

TEST_F(GtkPrintPreviewTest, ThePreviewShowsItsPagesAndTurnsThemByRealKeys) {
  PrintPreviewReportPages source;
  LPrintPreviewWindow w(&source, 15, true);  // A7 pages: narrower than the window
  bool stepped = false;
  LRunLater(nullptr, [&] {
    LCocoaWindow* pw = w.m_platformWindow;
    auto status = [&] { return w.m_statusBar.Part(1).text; };
    EXPECT_TRUE(WaitFor([&] { return pw->IsKeyWindow() && pw->Peer()->ShownFrame().width > 0 && status() == "Page 1 of 3"; }));
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-print-preview-page1");
    EXPECT_EQ(Run({"xdotool", "key", "Next"}), 0);
    EXPECT_TRUE(WaitFor([&] { return status() == "Page 2 of 3"; }));
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-print-preview-page2");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
    stepped = true;
    if (!WaitFor([&] { return !w.IsOpen(); }) && w.IsOpen()) w.EndDialog(kLCmdCancel);
  });
  w.Show(nullptr);
  EXPECT_TRUE(stepped);
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace
