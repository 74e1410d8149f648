// Owner-drawn views in the headless backend: the default cursor a view keeps for the pointer over
// it, and a layer image shown instead of the control's paint.
#include "platform/backend/window_peer.h"
#include "platform/cocoa/paint_control.h"

#include <gtest/gtest.h>

#include "graphics/bitmap.h"
#include "graphics/resources.h"
#include "platform/cocoa/cursor.h"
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

}  // namespace
