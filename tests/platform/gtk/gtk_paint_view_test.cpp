// Owner-drawn controls and scroll views on a real X display (Xvfb with openbox in the test
// command): real pointer events (XTest, through xdotool) over the drawing area reach the control
// in window pixels, its paint is read back from a screenshot of the window, and a real wheel
// scrolls the scroll view in the model and on the screen; a window background painter shows
// under the window's controls. Screenshots are kept in
// QM_SCREENSHOT_DIR, at scale 1 and, in the second run, at scale 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "graphics/paint_context.h"
#include "platform/views/background_painter.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/recording_paint_control.h"
#include "ui/controls/paint_controls.h"

namespace {

class GtkPaintViewTest : public GtkTest {
 protected:
  int Px(double points) { return static_cast<int>(points * window.GetBackingScaleFactor()); }
  // xdotool takes device pixels relative to the window.
  void PointerTo(double x, double y) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(Px(x)), std::to_string(Px(y))}), 0);
  }
  bool WaitForLog(RecordingPaintControl& control, const std::string& part) {
    return WaitFor([&] { return control.Log().find(part) != std::string::npos; });
  }
};

TEST_F(GtkPaintViewTest, AnOwnerDrawnControlTakesRealPointerEventsAndShowsItsPaint) {
  OpenAndWaitForFocus();
  RecordingPaintControl control;
  LCocoaPaintControlImpl* view = LCreatePaintControl(&window, 20, &control, {Px(20), Px(20), Px(100), Px(50)});
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(view->Peer()->ShownFrame(), view->Frame()); }));
  ASSERT_TRUE(WaitFor([&] { return control.paints > 0; }));
  const std::string at = "@" + std::to_string(Px(10)) + "," + std::to_string(Px(4));

  // A click at the view point (10, 5): window pixels, y one point up.
  control.Clear();
  PointerTo(30, 25);
  ASSERT_TRUE(WaitForLog(control, "enter"));
  EXPECT_EQ(Run({"xdotool", "click", "1"}), 0);
  ASSERT_TRUE(WaitForLog(control, "up@"));
  EXPECT_EQ(control.Log(), "enter down" + at + " up" + at);
  EXPECT_EQ(window.m_platformWindow->FirstResponder(), view);

  // A double click further along: press, release, double click, release.
  PointerTo(60, 25);
  control.Clear();
  EXPECT_EQ(Run({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return control.Log().find("dbl") != std::string::npos &&
                                   control.Log().rfind("up@") > control.Log().find("dbl"); }));
  std::string at2 = "@" + std::to_string(Px(40)) + "," + std::to_string(Px(4));
  EXPECT_EQ(control.Log(), "down" + at2 + " up" + at2 + " dbl" + at2 + " up" + at2);

  // A drag out of the view: moves all the way, the leave after the release.
  control.Clear();
  control.recordMoves = true;
  EXPECT_EQ(Run({"xdotool", "mousedown", "1"}), 0);
  ASSERT_TRUE(WaitForLog(control, "down@"));
  PointerTo(80, 30);
  ASSERT_TRUE(WaitForLog(control, "move@")) << control.Log();
  // GTK hands over the latest of a burst of moves, so the last position is the one to wait for.
  PointerTo(200, 30);
  PointerTo(201, 30);
  std::string far = "move@" + std::to_string(Px(181)) + "," + std::to_string(Px(9));
  ASSERT_TRUE(WaitForLog(control, far)) << control.Log();
  EXPECT_EQ(control.Log().find("leave"), std::string::npos);
  EXPECT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitForLog(control, "leave"));
  std::string log = control.Log();
  std::string tail = far + " up" + far.substr(4) + " leave";
  EXPECT_TRUE(log.size() > tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0) << log;

  // The paint as the screen shows it: the green frame, red left half, blue right half.
  LTestPicture shot = Shot("gtk-paint-control");
  EXPECT_EQ(Rgb(shot.At(Px(20), Px(20))), "0,160,0");
  EXPECT_EQ(Rgb(shot.At(Px(40), Px(45))), "255,0,0");
  EXPECT_EQ(Rgb(shot.At(Px(100), Px(45))), "0,0,255");
  EXPECT_EQ(Rgb(shot.At(Px(120) - 1, Px(70) - 1)), "0,160,0");

  // Disabled: dimmed on the screen, and real clicks reach nothing.
  LEnableControl(&window, 20, false);
  control.Clear();
  PointerTo(40, 45);
  EXPECT_EQ(Run({"xdotool", "click", "1"}), 0);
  LPumpPendingEvents();
  shot = Shot("gtk-paint-control-disabled");
  const uint8_t* dim = shot.At(Px(40), Px(45));
  // Half red over the window background (246, 245, 244).
  EXPECT_NEAR(dim[0], 250, 3) << Rgb(dim);
  EXPECT_NEAR(dim[1], 122, 3) << Rgb(dim);
  EXPECT_EQ(control.Log().find("down"), std::string::npos) << control.Log();
}

TEST_F(GtkPaintViewTest, ARealWheelScrollsTheScrollViewInTheModelAndOnTheScreen) {
  OpenAndWaitForFocus();
  RecordingPaintControl control;
  LCustomCocoaScrollView* scroll =
      LCreateScrollingPaintControl(&window, 30, &control, {Px(20), Px(20), Px(150), Px(80)}, Px(130), Px(300));
  LCocoaView* document = scroll->DocumentView();
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(scroll->Peer()->ShownFrame(), scroll->Frame()); }));
  ASSERT_TRUE(WaitFor([&] { return control.paints > 0; }));
  EXPECT_TRUE(scroll->VerticalScrollerShown());
  EXPECT_FALSE(scroll->HorizontalScrollerShown());
  LTestPicture before = Shot("gtk-scroll-view");
  EXPECT_EQ(Rgb(before.At(Px(30), Px(20))), "0,160,0");  // the document's top frame

  PointerTo(60, 50);
  EXPECT_EQ(Run({"xdotool", "click", "5"}), 0);
  EXPECT_EQ(Run({"xdotool", "click", "5"}), 0);
  ASSERT_TRUE(WaitFor([&] { return scroll->ScrollY() == 20; })) << scroll->ScrollY();
  EXPECT_NE(control.Log().find("wheel:-8 wheel:-8"), std::string::npos) << control.Log();
  LTestPicture after = Shot("gtk-scroll-view-scrolled");
  // The document's 20th point row is at the top of the clip now: red, no frame.
  EXPECT_EQ(Rgb(after.At(Px(30), Px(20))), "255,0,0");

  // The model scrolls, the screen follows. The control paints in document coordinates the
  // size of what shows (the scroll view's frame), so below its 80 points the document is bare.
  scroll->ScrollTo(0, 60);
  LTestPicture moved = Shot("gtk-scroll-view-moved");
  EXPECT_EQ(Rgb(moved.At(Px(30), Px(20))), "255,0,0");
  EXPECT_NE(Rgb(moved.At(Px(30), Px(20 + 25))), "255,0,0");
  // The wheel over GTK's own scroller scrolls natively and reports back.
  PointerTo(20 + 150 - 5, 50);
  EXPECT_EQ(Run({"xdotool", "click", "4"}), 0);
  ASSERT_TRUE(WaitFor([&] { return scroll->ScrollY() < 60; })) << scroll->ScrollY();
  (void)document;
}

// Red above the middle pixel row of the window, blue below.
class TwoBandPainter : public LWindowBackgroundPainter {
 public:
  void OnPaint(LPaintContext& context) override {
    int w = context.m_clipWidth, half = context.m_clipHeight / 2;
    context.FillRectAlpha({{0xFFFF, 0, 0}}, 255, 0, 0, float(w), float(half));
    context.FillRectAlpha({{0, 0, 0xFFFF}}, 255, 0, float(half), float(w), float(context.m_clipHeight - half));
  }
};

TEST_F(GtkPaintViewTest, ABackgroundPainterPaintsTheWindowUnderItsControls) {
  OpenAndWaitForFocus();
  LCocoaView* button = LCreateButton(&window, 30, "Over the paint", {Px(20), Px(20), Px(140), Px(30)});
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(button->Peer()->ShownFrame(), button->Frame()); }));
  TwoBandPainter painter;
  LWindowBackgroundPainter::Attach(&painter, &window);
  const double w = window.m_view->Frame().width, h = window.m_view->Frame().height;
  EXPECT_EQ(painter.m_pixelWidth, Px(w));
  // The painter shows once the window has drawn again.
  LTestPicture shot = Shot("gtk-background-painter");
  for (int i = 0; i < 20 && Rgb(shot.At(Px(w - 20), Px(5))) != "255,0,0"; ++i) {
    (void)LRunLoopWaitUntil([] { return false; }, true, 100);
    shot = Shot("gtk-background-painter");
  }
  EXPECT_EQ(Rgb(shot.At(Px(w - 20), Px(5))), "255,0,0");
  EXPECT_EQ(Rgb(shot.At(Px(w - 20), Px(h - 5))), "0,0,255");
  // The button draws over the painted background: its middle is not the painter's red.
  EXPECT_NE(Rgb(shot.At(Px(90), Px(35))), "255,0,0");
  // Gone, the window shows the theme's background again.
  painter.Detach();
  shot = Shot("gtk-background-painter-gone");
  EXPECT_NE(Rgb(shot.At(Px(w - 20), Px(5))), "255,0,0");
}

}  // namespace
