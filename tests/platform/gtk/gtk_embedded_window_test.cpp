// An embedded page on a real X display: its scroll view and controls stand at their model
// frames inside the enclosing window, and a real wheel over the page scrolls it in the model.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/window/embedded_window.h"

namespace {

// Twelve check boxes, one a row, each 24 points high.
class CheckPage : public LEmbeddedWindow {
 public:
  CheckPage() : LEmbeddedWindow(kLVerticalScroller) {}
  void OnCreate() override {
    m_layout.BeginForWindow(this);
    double s = GetBackingScaleFactor();
    for (int i = 0; i < 12; ++i) {
      LCreateLayoutCheckBox(this, 300 + i, ("Option " + std::to_string(i + 1)).c_str());
      m_layout.BeginRow();
      m_layout.Add(new LGUILayoutControlElement(300 + i, int(100 * s), int(24 * s), 100, 0));
    }
    m_layout.Finish(this);
  }
  void OnVScroll(int) override { ++vScrolls; }
  int vScrolls = 0;
};

class GtkEmbeddedWindowTest : public GtkTest {};

TEST_F(GtkEmbeddedWindowTest, APageScrollsInsideItsWindowUnderARealWheel) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  CheckPage page;
  page.CreateAt(&window, int(200 * s), int(120 * s));
  page.SetRect(int(20 * s), int(20 * s), int(200 * s), int(120 * s));
  LCustomCocoaScrollView* scroll = page.ScrollObject().m_scrollView;
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->VerticalScrollerShown());
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(scroll->Peer()->ShownFrame(), scroll->Frame()); }));
  LCocoaView* first = LFindControl(page.m_view, 300);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(first->Peer()->ShownFrame(), first->Frame()); }));
  Screenshot("gtk-embedded-page");
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(80 * s)), std::to_string(int(60 * s)),
                 "click", "5", "click", "5"}), 0);
  ASSERT_TRUE(WaitFor([&] { return scroll->ScrollY() > 0; })) << scroll->ScrollY();
  EXPECT_GT(page.vScrolls, 0);
  Screenshot("gtk-embedded-page-scrolled");
  page.Destroy();
  EXPECT_TRUE(WaitFor([&] { return window.m_view->Subviews().empty(); }));
  // The pointer leaves the place where the next test's window opens.
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

}  // namespace
