// Control fonts and colours in the headless backend, at scale 1 and 2: window fonts made from
// the system font and from a view, a font with underline and strike-out reaching the peer,
// measures in a control's own font, and the static-text colours.
#include "ui/controls/control_fonts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/font.h"
#include "platform/views/controls.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kControlFontsTitle = 10, kControlFontsGo = 11, kBar = 12, kControlFontsLink = 13 };

class ControlFontsTest : public HeadlessTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, GetParam()}});
    window.Open();
    LCreateStaticText(&window, kControlFontsTitle, "Balance due", {0, 0, 400, 40});
    LCreateButton(&window, kControlFontsGo, "Go", {0, 50, 100, 40});
    LCreateProgressBar(&window, kBar, {0, 100, 200, 20});
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* PeerOf(int id) { return static_cast<LHeadlessViewPeer*>(LFindControl(window.m_view, id)->Peer()); }
  double Scale() const { return GetParam(); }
  RecordingWindow window;
};

TEST_P(ControlFontsTest, AFontWithUnderlineAndStrikeOutReachesTheControlInPoints) {
  // A window font holds points: the control takes them as they are, not divided by the scale
  // a second time.
  LGuiFont font(26, 700, 0, true, true, "Liberation Serif", true);
  ASSERT_TRUE(font.HasFont());
  EXPECT_FALSE(font.m_systemFont);
  LSetControlFont(&window, kControlFontsTitle, font);
  const LHeadlessViewPeer::ShownFont& shown = PeerOf(kControlFontsTitle)->Font();
  EXPECT_EQ(shown.family, "Liberation Serif");
  EXPECT_DOUBLE_EQ(shown.points, 26);
  EXPECT_TRUE(shown.bold);  // weight 700
  EXPECT_TRUE(shown.italic);
  EXPECT_TRUE(shown.underline);
  EXPECT_TRUE(shown.strikeOut);

  // A view that shows no text, an unknown ID and a font without a face change nothing.
  LSetControlFont(&window, kBar, font);
  LSetControlFont(&window, 999, font);
  LSetControlFont(&window, kControlFontsGo, LGuiFont());
  EXPECT_DOUBLE_EQ(PeerOf(kControlFontsGo)->Font().points, 0);
}

TEST_P(ControlFontsTest, WindowFontsComeFromTheSystemFontOrTheView) {
  LGuiFont system;
  LGuiFontSetSystemFont(&system, window.m_view, static_cast<int>(2 * Scale()),
                        static_cast<LGuiFontStyle>(kLGuiFontBold | kLGuiFontUnderline));
  EXPECT_FLOAT_EQ(system.GetPointSize(), 15);  // (13 s + 2 s) / s
  EXPECT_TRUE(system.IsBold());
  EXPECT_TRUE(system.m_underline);
  EXPECT_TRUE(system.m_systemFont);

  LGuiFont base(16, 0, 0, false, true, "Liberation Sans", false);
  EXPECT_TRUE(base.m_underline);
  LSetControlFont(&window, kControlFontsTitle, base);
  LCocoaView* title = LFindControl(window.m_view, kControlFontsTitle);
  struct Case {
    int bold, italic, underline, strike;
    bool wantBold, wantItalic, wantUnderline, wantStrike;
  } cases[] = {
      {0, 0, 0, 0, false, false, true, false},  // every trait kept from the view
      {2, 2, 1, 2, true, true, false, true},    // 2 turns on, other values off
  };
  for (const Case& c : cases) {
    LGuiFont made;
    LGuiFontInitFromView(&made, title, nullptr, c.bold, c.italic, c.underline, 1.5, c.strike);
    EXPECT_EQ(made.IsBold(), c.wantBold);
    EXPECT_EQ(made.IsItalic(), c.wantItalic);
    EXPECT_EQ(made.m_underline, c.wantUnderline);
    EXPECT_EQ(made.m_strikeOut, c.wantStrike);
    EXPECT_EQ(made.GetFamily(), "Liberation Sans");
    EXPECT_FLOAT_EQ(made.GetPointSize(), 24);
  }
  // A view with no font of its own starts from the label font at 13 points.
  LGuiFont fromButton;
  LGuiFontInitFromView(&fromButton, LFindControl(window.m_view, kControlFontsGo), "Liberation Mono", 0, 0, 0, 1.0, 0);
  EXPECT_FLOAT_EQ(fromButton.GetPointSize(), 13);
  EXPECT_EQ(fromButton.GetFamily(), "Liberation Mono");
}

TEST_P(ControlFontsTest, TextsMeasureInTheControlsOwnFont) {
  // The headless measure: 7 points a character at 13 points, scaled by the size.
  int s = static_cast<int>(Scale());
  EXPECT_EQ(LMeasureControlText(&window, kControlFontsGo, "abcd"), 28 * s);
  EXPECT_EQ(LMeasureControlText(&window, 0, "abcd"), 28 * s);  // an ID below 1: the label font
  EXPECT_EQ(LMeasureControlText(&window, kBar, "abcd"), 0);
  EXPECT_EQ(LMeasureControlText(&window, 999, "abcd"), 0);

  LGuiFont big(26, 0, 0, false, false, nullptr, false);
  LSetControlFont(&window, kControlFontsGo, big);
  EXPECT_EQ(LMeasureControlText(&window, kControlFontsGo, "abcd"), 56 * s);
  EXPECT_EQ(LGetControlTextWidth(&window, kControlFontsGo), 28 * s);  // "Go"

  int ascender = -1, descender = -1;
  LGetControlFontMetrics(&window, kControlFontsGo, &ascender, &descender);
  EXPECT_EQ(ascender, static_cast<int>(std::ceil(0.8 * 26 * Scale())));
  EXPECT_EQ(descender, static_cast<int>(std::ceil(0.2 * 26 * Scale())));
  LGetControlFontMetrics(&window, kBar, &ascender, &descender);
  EXPECT_EQ(ascender, 0);
  EXPECT_EQ(descender, 0);

  // One line at 13 points is 13 + 2 x 4 = 21 points high; at 26 points 26 + 2 x 8 = 42.
  EXPECT_EQ(LGetStaticTextHeight(&window, kControlFontsTitle, static_cast<int>(400 * Scale())), 21 * s);
  LSetControlFont(&window, kControlFontsTitle, big);
  EXPECT_EQ(LGetStaticTextHeight(&window, kControlFontsTitle, static_cast<int>(400 * Scale())), 42 * s);
  // Wrapped at 80 points, "Balance due" in 26 points (14 points a character) takes two lines.
  EXPECT_EQ(LGetStaticTextHeight(&window, kControlFontsTitle, static_cast<int>(80 * Scale())), (2 * 26 + 3 * 8) * s);
  EXPECT_EQ(LGetControlTextHeight(&window, kControlFontsTitle, static_cast<int>(80 * Scale())), (2 * 26 + 3 * 8) * s);
  EXPECT_EQ(LGetStaticTextHeight(&window, kControlFontsGo, 400), 0);  // a button is no static text
  EXPECT_EQ(LGetStaticTextHeight(&window, 0, 400), 0);
}

TEST_P(ControlFontsTest, StaticTextColoursUseTheHighByteAndAnAlphaAboveZero) {
  LStaticTextSetColor(&window, kControlFontsTitle, {0xFF00, 0x80FF, 0x00FF});
  LHeadlessViewPeer* peer = PeerOf(kControlFontsTitle);
  ASSERT_TRUE(peer->HasTextColor());
  EXPECT_FLOAT_EQ(static_cast<float>(peer->TextColor()[0]), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(peer->TextColor()[1]), 128 / 255.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(peer->TextColor()[2]), 0.0f);

  LStaticTextSetBackground(&window, kControlFontsTitle, {{0xFFFF, 0xFFFF, 0}, 1});
  EXPECT_TRUE(peer->HasBackground());
  EXPECT_DOUBLE_EQ(peer->Background()[2], 0);
  LStaticTextSetBackground(&window, kControlFontsTitle, {{0, 0, 0}, 0});
  EXPECT_FALSE(peer->HasBackground());

  // Only static texts take colours.
  LStaticTextSetColor(&window, kControlFontsGo, {0xFF00, 0, 0});
  EXPECT_FALSE(PeerOf(kControlFontsGo)->HasTextColor());
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlFontsTest, ::testing::Values(1.0, 2.0));

}  // namespace
