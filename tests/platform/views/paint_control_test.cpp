// Owner-drawn views in the headless backend: the default cursor a view keeps for the pointer over
// it, a layer image shown instead of the control's paint, the rounded and polygon clips, and the
// control as a paint device that hears its window's scale changes.
#include "platform/backend/window_peer.h"
#include "platform/views/paint_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/bitmap.h"
#include "graphics/paint_device.h"
#include "graphics/resources.h"
#include "platform/views/cursor.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_paint_control.h"
#include "tests/support/recording_window.h"
#include "ui/controls/paint_controls.h"

namespace {

constexpr int kHand = 32649;  // the pointing hand among the program's cursors

class PaintViewLookTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    LSetBundleResourcesPath(QM_SOURCE_DIR);
    window.Open();
    view = LCreatePaintControl(&window, 20, &control, {20, 20, 100, 50});
  }
  void TearDown() override {
    window.Destroy();
    LSetBundleResourcesPath(nullptr);
    HeadlessTest::TearDown();
  }
  RecordingPaintControl control;
  RecordingWindow window;
  LCocoaPaintControlImpl* view = nullptr;
};

TEST_F(PaintViewLookTest, AViewsDefaultCursorShowsWhileThePointerIsOverIt) {
  LSetResourceCursor(kHand, -1, -1);
  view->SetDefaultCursor(true);
  EXPECT_EQ(view->DefaultCursor(), kHand);
  LSetArrowCursor();
  LHeadlessDriver::MovePointer(window.m_platformWindow, 50, 40);
  EXPECT_EQ(Backend()->CurrentCursor(), kHand);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 300, 200);
  EXPECT_EQ(Backend()->CurrentCursor(), kLArrowCursorId);
  // Without a cursor of its own the view leaves the cursor as it is.
  view->SetDefaultCursor(false);
  EXPECT_EQ(view->DefaultCursor(), -1);
  LSetResourceCursor(kHand, -1, -1);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 50, 40);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 300, 200);
  EXPECT_EQ(Backend()->CurrentCursor(), kHand);
}

TEST_F(PaintViewLookTest, ALayerImageShowsInsteadOfThePaintAtItsOpacity) {
  LBitmap b;
  b.Create(4, 4, kPixelBGRA32);
  b.Fill(0xFF00FF00);  // opaque green
  LGuiCocoaImage green;
  ASSERT_TRUE(green.SetFromBitmap(b));
  view->SetOpaque(true);
  view->UpdateLayerWithImage(&green, 4, 4, 128);
  EXPECT_TRUE(view->WantsUpdateLayer());
  EXPECT_FALSE(view->IsOpaque());
  LRenderedView shown;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  uint32_t p = shown.At(10, 25);  // where the control paints red
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_EQ((p >> 16) & 0xFF, 0u);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 128, 1);  // premultiplied green
  view->UpdateLayerWithImage(nullptr, 0, 0, 255);
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  EXPECT_EQ(shown.At(10, 25), 0xFFFF0000u);
}

TEST_F(PaintViewLookTest, ARoundedControlPaintsOnlyInsideItsCorners) {
  control.m_cornerRadius = 10;
  LRenderedView shown;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  EXPECT_EQ(shown.At(1, 1) >> 24, 0u) << "the corner stays unpainted";
  EXPECT_EQ(shown.At(0, 25) >> 24, 0u) << "so does the pixel outside the edge";
  EXPECT_EQ(shown.At(1, 25), 0xFF00A000u);  // the control's green border inside the edge
  EXPECT_EQ(shown.At(10, 25), 0xFFFF0000u);
  control.m_cornerRadius = 0;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  EXPECT_EQ(shown.At(0, 0), 0xFF00A000u);
}

TEST_F(PaintViewLookTest, AClipPolygonOfTheViewLimitsThePaint) {
  // A triangle over the left half: its inside is painted, the rest stays clear.
  LSetViewClipPolygon(view, {{0, 0}, {50, 0}, {0, 50}});
  LRenderedView shown;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  EXPECT_EQ(shown.At(10, 10), 0xFFFF0000u);
  EXPECT_EQ(shown.At(40, 40) >> 24, 0u);
  EXPECT_EQ(shown.At(90, 10) >> 24, 0u);
  LSetViewClipPolygon(view, {{0, 0}, {50, 0}});  // too few points: gone
  EXPECT_EQ(LViewClipPolygon(view), nullptr);
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  EXPECT_EQ(shown.At(90, 10), 0xFF0000FFu);
}

// Hears the scale changes of its window.
class ScaleControl : public RecordingPaintControl {
 public:
  void OnBackingScaleChanged(double scale) override { scales.push_back(scale); }
  std::vector<double> scales;
};

TEST_F(PaintViewLookTest, AControlIsAPaintDeviceAndHearsOnlyRealScaleChanges) {
  ScaleControl scaled;
  LCocoaPaintControlImpl* other = LCreatePaintControl(&window, 21, &scaled, {20, 100, 100, 40});
  // A composer takes it as any device: the same size fields, origin 0 outside a scroll view.
  LPaintDevice* device = &scaled;
  EXPECT_EQ(device->m_width, 100);
  EXPECT_EQ(device->m_height, 40);
  EXPECT_EQ(device->GetOriginX(), 0);
  // Between screens of scale 1 and 2 and back it hears each change once; from 2 to 2 nothing.
  Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1.0}, {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}, 2.0},
                         {{2000, 0, 1000, 800}, {2000, 0, 1000, 800}, 2.0}});
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {1100, 100, 400, 300});
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {2100, 100, 400, 300});
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {100, 100, 400, 300});
  EXPECT_EQ(scaled.scales, (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(scaled.m_backingScale, 1.0);
  (void)other;
}

}  // namespace

