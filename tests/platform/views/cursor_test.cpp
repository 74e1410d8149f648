// Resource cursors on the headless backend, which records what a screen would show: the hot
// spot comes from the cursor file or from the picture's centre, a cursor is read from disk once,
// and its picture is the one python3-pil decodes from the same file.
#include "platform/backend/window_peer.h"
#include "platform/views/cursor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "graphics/resources.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/temp_folder.h"

namespace {

class CursorTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    std::string templ = LTestHome() + "/cursors.XXXXXX";
    ASSERT_TRUE(mkdtemp(templ.data()));
    m_folder = templ;
    ASSERT_EQ(mkdir((m_folder + "/resources").c_str(), 0700), 0);
    for (const char* sub : {"cur", "png"}) ASSERT_EQ(mkdir((m_folder + "/resources/" + sub).c_str(), 0700), 0);
    LSetBundleResourcesPath(m_folder.c_str());
  }
  void TearDown() override {
    if (LIsCursorHidden()) LUnhideCursor();
    LSetBundleResourcesPath(nullptr);
    LTestRemoveTree(m_folder);
    HeadlessTest::TearDown();
  }
  std::string Cur(int id) { return m_folder + "/resources/cur/" + std::to_string(id) + ".cur"; }
  std::string Png(int id) { return m_folder + "/resources/png/" + std::to_string(id) + ".png"; }
  // A w x h half-transparent red square on transparency, as a cursor file with that hot spot.
  void AddCursor(int id, int w, int h, int hotX, int hotY) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    ASSERT_TRUE(LTestMakeCursor(Cur(id), {"-size", size, "xc:none", "-fill", "rgba(255,0,0,0.5)", "-draw",
                                          "rectangle 2,2 9,9"},
                                hotX, hotY));
  }
  void AddPng(int id, int w, int h) {
    ASSERT_TRUE(LTestMagick({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:blue", "png32:" + Png(id)}));
  }
  const LHeadlessBackend::RecordedCursor* Shown() { return Backend()->Cursor(Backend()->CurrentCursor()); }

  std::string m_folder;
};

TEST_F(CursorTest, WaitCursorTakesItsHotSpotAndPictureFromTheCursorFile) {
  AddCursor(kLWaitCursorId, 16, 16, 5, 7);
  LSetWaitCursor();
  ASSERT_EQ(Backend()->CurrentCursor(), kLWaitCursorId);
  const LHeadlessBackend::RecordedCursor* cursor = Shown();
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->width, 16);
  EXPECT_EQ(cursor->height, 16);
  EXPECT_EQ(cursor->hotX, 5);
  EXPECT_EQ(cursor->hotY, 7);
  // The picture, premultiplied, against python3-pil's straight decoding of the same file.
  LTestPicture byPil = LTestPictureByPil(Cur(kLWaitCursorId));
  ASSERT_EQ(byPil.width, 16);
  int worst = 0;
  for (int i = 0; i < 16 * 16; ++i) {
    const uint8_t* p = &byPil.rgba[i * 4];
    const uint32_t word = cursor->pixels[i];
    const int a = p[3];
    const int expected[4] = {(p[0] * a + 127) / 255, (p[1] * a + 127) / 255, (p[2] * a + 127) / 255, a};
    const int actual[4] = {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF), int(word >> 24)};
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(expected[c] - actual[c]));
  }
  EXPECT_LE(worst, 1);
  LSetArrowCursor();
  EXPECT_EQ(Backend()->CurrentCursor(), kLArrowCursorId);
}

TEST_F(CursorTest, ACursorIsReadOnceAndThenServedFromTheBackend) {
  AddCursor(400, 16, 16, 3, 3);
  LSetResourceCursor(400, -1, -1);
  LSetArrowCursor();
  // Changed and then removed on disk: the cursor made first stays.
  AddCursor(400, 16, 16, 9, 9);
  unlink(Cur(400).c_str());
  LSetResourceCursor(400, -1, -1);
  ASSERT_EQ(Backend()->CurrentCursor(), 400);
  EXPECT_EQ(Shown()->hotX, 3);
}

TEST_F(CursorTest, HotSpotFromFileCallerOrCentre) {
  AddCursor(501, 16, 16, 5, 7);
  AddCursor(502, 16, 16, 5, 7);
  AddCursor(503, 16, 16, 40, 2);  // a hot spot outside the picture
  AddPng(504, 20, 20);           // no cursor file: the centre less one
  AddPng(505, 1, 1);
  struct Case {
    int id, x, y, hotX, hotY;
  } cases[] = {
      {501, -1, 0, 5, 7},   // one negative value reads the file
      {502, 0, 0, 0, 0},    // given values are used without reading it
      {503, -1, -1, 15, 2}, // kept on the picture's edge
      {504, -1, -1, 9, 9},
      {505, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LSetResourceCursor(c.id, c.x, c.y);
    ASSERT_EQ(Backend()->CurrentCursor(), c.id);
    EXPECT_EQ(Shown()->hotX, c.hotX);
    EXPECT_EQ(Shown()->hotY, c.hotY);
  }
}

TEST_F(CursorTest, AnIdWithoutAPictureKeepsTheCursorButShowsAHiddenOne) {
  AddCursor(600, 16, 16, 1, 1);
  LSetResourceCursor(600, -1, -1);
  LHideCursor();
  EXPECT_TRUE(Backend()->CursorHidden());
  LSetResourceCursor(601, -1, -1);
  EXPECT_EQ(Backend()->CurrentCursor(), 600);
  EXPECT_FALSE(Backend()->CursorHidden());
  EXPECT_FALSE(LIsCursorHidden());
}

}  // namespace
