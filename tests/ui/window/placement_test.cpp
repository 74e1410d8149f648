// Window placement on virtual screens of mixed scale: the global pixel coordinates, restoring
// saved placements (missing, too large, maximised, on the second screen, on a screen that is gone,
// damaged), saving and restoring again at scale 2, and the sizing edge codes.
#include "ui/window/placement.h"

#include <gtest/gtest.h>

#include "foundation/settings/settings_store.h"
#include "platform/views/event_performer.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// A 1x primary of 1440 x 900 points with a menu strip of 25 at the top, and a 2x screen of
// 1280 x 800 points to its right.
const LScreenInfo kPrimary{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1.0};
// Its visible area equals its full frame, so no strip is kept free here. In pixels it measures
// 2560 x 1600.
const LScreenInfo kRight2x{{1440, 0, 1280, 800}, {1440, 0, 1280, 800}, 2.0};

class PlacementTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The screens are in place before a test opens its window, so the window's scale and position
    // are worked out against them.
    Backend()->SetScreens({kPrimary, kRight2x});
    NewSection();
  }
  // The counter is static and runs on across tests, giving PlacementTest1, PlacementTest2 and so
  // on. Settings written under one name are therefore not found under the next.
  void NewSection() {
    static int n = 0;
    section = "PlacementTest" + std::to_string(++n);
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // A failed ASSERT leaves just this helper, not the calling test, which goes on with the value
  // unsaved.
  void Save(const char* key, const char* value) {
    ASSERT_TRUE(LSetCurrentUserSetting(section.c_str(), key, value));
  }
  // Turns position and size into edges: 600 x 400 at 200, 200 reads {200, 200, 800, 600}.
  LGlobalPixelRect Placed() {
    int x, y, w, h;
    window.GetWindowPosition(&x, &y);
    window.GetWindowSize(&w, &h);
    return {x, y, x + w, y + h};
  }

  std::string section;
  RecordingWindow window;
};

TEST_F(PlacementTest, GlobalPixelsContinueAfterThePrimaryInEachScreensOwnScale) {
  // 10 points into the 2x screen on the right of a 1440-point 1x primary: pixel 1460.
  EXPECT_EQ(LScreenRectToGlobalPixels(-1, {1450, 5, 1, 1}), (LGlobalPixelRect{1460, 10, 1462, 12}));
  EXPECT_EQ(LScreenRectToGlobalPixels(-1, {100, 50, 10, 10}), (LGlobalPixelRect{100, 50, 110, 60}));
  int screen = -1;
  // The way back halves both offset and size: pixel 1460 is 20 past 1440, hence 10 points, and the
  // 2-pixel width becomes 1 point.
  LPointRect back = LScreenRectFromPixels({1460, 10, 1462, 12}, &screen);
  EXPECT_EQ(screen, 1);
  EXPECT_EQ(back, (LPointRect{1450, 5, 1, 1}));
  EXPECT_EQ(LScreenPixelFrame(1), (LGlobalPixelRect{1440, 0, 1440 + 2560, 1600}));
  LGlobalPixelRect all;
  // Index 0 spans all screens: 1440 + 2560 = 4000 pixels wide, and as high as the taller one,
  // 1600.
  LGetScreenRect(0, &all);
  EXPECT_EQ(all, (LGlobalPixelRect{0, 0, 4000, 1600}));
  // With two screens, index 3 names none and gives an empty rectangle.
  LGetScreenRect(3, &all);
  EXPECT_TRUE(all.IsEmpty());
  // With no screens the call still answers: an empty rectangle, and -1 written over the index 1
  // left by the earlier call.
  Backend()->SetScreens({});
  EXPECT_EQ(LScreenRectFromPixels({1, 1, 2, 2}, &screen), LPointRect{});
  EXPECT_EQ(screen, -1);
}

TEST_F(PlacementTest, SavedPlacementsAreRestoredInsideTheVisibleAreaOfTheirScreen) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> saved;
    // In global pixels, as left, top, right and bottom.
    LGlobalPixelRect expected;
    double scale;
  };
  // Missing sizes fall back to 600 x 400 and small ones rise to 300 x 200, so a saved 20 x 20 at
  // 10, 30 ends at 310, 230. X 1300 with width 600 would reach 1900 and is pulled back to 840. Y
  // 1000 is below the primary, so the top becomes 900 - 400 = 500. A position above every screen
  // lands at Y 25, beneath the menu strip. X 90000 ends at 4000 - 800 = 3200.
  const Case cases[] = {
      {"nothing saved: the default size at 200, 200", {}, {200, 200, 800, 600}, 1},
      {"wider than the screen, X past the right edge",
       {{"X", "1000"}, {"Y", "100"}, {"Width", "5000"}, {"Height", "500"}}, {0, 100, 1440, 600}, 1},
      {"past the right edge: right - width", {{"X", "1300"}, {"Y", "300"}}, {1440 - 600, 300, 1440, 700}, 1},
      {"on the 2x screen", {{"X", "1640"}, {"Y", "100"}, {"Width", "800"}, {"Height", "600"}},
       {1640, 100, 2440, 700}, 2},
      {"off every screen: moved onto the nearest",
       {{"X", "-5000"}, {"Y", "-5000"}, {"Width", "600"}, {"Height", "400"}}, {0, 25, 600, 425}, 1},
      {"below the primary", {{"X", "100"}, {"Y", "1000"}}, {100, 900 - 400, 700, 900}, 1},
      {"far beyond the right screen", {{"X", "90000"}, {"Y", "10"}, {"Width", "800"}, {"Height", "600"}},
       {4000 - 800, 10, 4000, 610}, 2},
      {"damaged values count as missing", {{"X", "12abc"}, {"Y", ""}, {"Width", "-"}}, {200, 200, 800, 600}, 1},
      {"below the minimum width", {{"X", "10"}, {"Y", "30"}, {"Width", "20"}, {"Height", "20"}},
       {10, 30, 310, 230}, 1},
  };
  for (const Case& c : cases) {
    // A fresh section for each case; otherwise a key this case leaves out would be found from an
    // earlier one.
    NewSection();
    window.Open();
    for (auto& [key, value] : c.saved) Save(key, value);
    // The arguments after the section are the default size, then the minimum size.
    window.RestorePlacement(section.c_str(), 600, 400, 300, 200, false);
    EXPECT_EQ(Placed(), c.expected) << c.what;
    EXPECT_EQ(window.GetBackingScaleFactor(), c.scale) << c.what;
    EXPECT_EQ(window.m_placementState, 3) << c.what;
    window.Destroy();
  }
}

TEST_F(PlacementTest, AMaximisedPlacementZoomsAndIgnoresTheSavedFrame) {
  window.Open();
  // This value outweighs the X and Width saved next to it: the window fills the primary's visible
  // area instead of opening 10 pixels wide at 700.
  Save("Maximized", "1");
  Save("X", "700");
  Save("Width", "10");
  window.RestorePlacement(section.c_str(), 600, 400, 0, 0, false);
  EXPECT_TRUE(window.IsZoomed());
  EXPECT_EQ(window.m_platformWindow->Frame(), kPrimary.visibleFrame);
  window.SavePlacement(section.c_str());
  LStringShortTemplate<char> v;
  ASSERT_TRUE(LGetSetting(section.c_str(), "Maximized", "", &v));
  EXPECT_STREQ(v.c_str(), "1");
}

TEST_F(PlacementTest, APlacementSavedAtScale2ComesBackTheSame) {
  window.Open();
  // Takes left, top, width and height in global pixels. 2000 is 560 pixels into the 2x screen, so
  // 280 points, giving x = 1440 + 280 = 1720; the size halves to 500 x 350 points.
  window.SetWindowRect(2000, 300, 1000, 700, false);
  ASSERT_EQ(window.GetBackingScaleFactor(), 2);
  EXPECT_EQ(window.m_platformWindow->Frame(), (LPointRect{1720, 150, 500, 350}));
  LGlobalPixelRect before = Placed();
  window.SavePlacement(section.c_str());
  // Sizes are stored in pixels: 1000, not the 500 points of the frame.
  EXPECT_EQ(LGetSettingInt(section.c_str(), "Width", 0), 1000);
  // Moves the window to the 1x primary, so restoring has to bring it back across a change of
  // scale.
  window.SetWindowRect(10, 40, 300, 200, false);
  window.RestorePlacement(section.c_str(), 600, 400, 0, 0, false);
  EXPECT_EQ(Placed(), before);
  // Keeping on screen shrinks a frame larger than its screen and moves it inside.
  window.SetWindowRect(3000, 100, 4000, 400, true);
  // 4000 pixels of width are cut to the screen's 2560, which is 1280 points, and x moves back to
  // 1440. The height of 400 pixels fits and becomes 200 points.
  EXPECT_EQ(window.m_platformWindow->Frame(), (LPointRect{1440, 50, 1280, 200}));
}

// Keeps the window's width a multiple of 100 pixels, growing from the edge the user dragged.
class SnappingHandler : public LInterWinMessageHandler {
 public:
  // The data argument carries the address of the proposed rectangle, in pixels. The handler edits
  // it in place, and the window takes the edited frame.
  void OnMessage(int event, int64_t edge, int64_t data) override {
    auto* r = reinterpret_cast<LGlobalPixelRect*>(data);
    log += std::to_string(event) + ":" + std::to_string(edge) + " ";
    // Rounds up: 430 gives 529 / 100 * 100 = 500, while 600 gives 699 / 100 * 100 and stays 600.
    int width = (r->Width() + 99) / 100 * 100;
    // Code 1 means the left edge is being dragged, so the right one has to stay put; otherwise the
    // left edge is kept.
    if (edge == 1)
      r->left = r->right - width;
    else
      r->right = r->left + width;
  }
  std::string log;
};

TEST_F(PlacementTest, ASizingEventLetsTheWindowChangeEachResizeStep) {
  window.Open();
  // On the 1x primary points and pixels are equal, so the handler's numbers can be compared with
  // the frame directly.
  window.m_platformWindow->SetFrame({100, 100, 400, 300});
  window.m_manager->SetResizableHandler(&window);
  SnappingHandler handler;
  handler.Register(&window, 0);
  // This number reaches the handler as its event argument and so begins each entry of the log.
  window.m_sizingEvent = 42;
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {100, 100, 430, 300});  // the right edge
  EXPECT_EQ(window.m_platformWindow->Frame(), (LPointRect{100, 100, 500, 300}));
  // The right edge stays at 90 + 510 = 600. The width rounds up to 600, which puts the left edge
  // at 0.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {90, 100, 510, 300});  // the left edge
  EXPECT_EQ(window.m_platformWindow->Frame(), (LPointRect{0, 100, 600, 300}));
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {0, 100, 600, 350});  // already a multiple
  EXPECT_EQ(window.m_platformWindow->Frame(), (LPointRect{0, 100, 600, 350}));
  EXPECT_EQ(handler.log, "42:2 42:1 42:6 ");
  // Without a sizing event the handler hears nothing.
  window.m_sizingEvent = -1;
  // A width of 650 is no multiple of 100, but with the event at -1 there is no call to round it.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {0, 100, 650, 350});
  EXPECT_EQ(handler.log, "42:2 42:1 42:6 ");
  // Destroyed here while the registered handler still exists; TearDown runs after this local is
  // gone.
  window.Destroy();
}

TEST_F(PlacementTest, SizingEdgeCodes) {
  // Its right and bottom edges are both at 300; a case is told by which edges of the new rectangle
  // differ from these.
  const LPointRect o{100, 100, 200, 200};
  struct Case {
    LPointRect n;
    int code;
  };
  // Codes 1, 2, 3 and 6 are left, right, top and bottom; 4, 5, 7 and 8 are the corners top left,
  // top right, bottom left and bottom right. The last case shifts the rectangle without changing
  // its size, which is a move and gives 0.
  const Case cases[] = {{{90, 100, 210, 200}, 1},  {{100, 100, 220, 200}, 2}, {{100, 90, 200, 210}, 3},
                        {{90, 90, 210, 210}, 4},   {{100, 90, 220, 210}, 5},  {{100, 100, 200, 230}, 6},
                        {{90, 100, 210, 230}, 7},  {{100, 100, 230, 230}, 8}, {{120, 120, 200, 200}, 0}};
  for (const Case& c : cases) EXPECT_EQ(LSizingEdgeCode(o, c.n), c.code) << c.code;
}

}  // namespace
