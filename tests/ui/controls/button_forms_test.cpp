// Button forms and the point-taking creators in the headless backend: rectangle conventions,
// the forms and their tests, down and up commands, the drop-down button's arrow part, tooltips
// with shortcuts, and the integer reading that saturates.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>

#include "graphics/resources.h"
#include "tests/support/temp_folder.h"

#include "platform/views/controls.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/button_row.h"
#include "ui/controls/controls.h"

namespace {

// Checks the button creators, their forms and the commands they send, together with the helpers
// that read, move and measure controls by ID. Each test creates controls in a freshly opened
// recording window, finds them again by ID and compares the view's state, and often that of its
// headless peer as well. Input goes in through the peer or straight into the view; the test then
// usually lets the driver settle before TakeCommands returns what the window received as text such
// as "cmd:1234".
class ButtonFormsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LHeadlessDriver::Settle();
    // Opening the window may log entries of its own; clearing after the settle lets each test
    // start from an empty record.
    window.log.clear();
  }
  void TearDown() override {
    // The window goes before the base class takes down the backend it was opened on; a test that
    // has already destroyed it leaves no view, and the call is skipped.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // The cast is unchecked, so the ID must belong to a button. Peer also calls through the result,
  // so there the control must exist.
  LCocoaButtonImpl* Button(int id) { return static_cast<LCocoaButtonImpl*>(LFindControlOf(&window, id)); }
  LHeadlessViewPeer* Peer(int id) { return static_cast<LHeadlessViewPeer*>(Button(id)->Peer()); }
  RecordingWindow window;
};

TEST_F(ButtonFormsTest, CreatorsFrameTheirControlsByTheirConventions) {
  struct Case {
    LCocoaView* view;
    LPointRect frame;
  };
  LButtonOptions options;
  // The check box keeps the rectangle it is given. The push button grows by 2 points on the left
  // and right and by 4 in height: x 10 - 2 = 8, width 100 + 4 = 104, height 16 + 4 = 20. The third
  // case also rounds its origin, 10.4 to 10 and 20.6 to 21, before the same widening. Help and OK
  // buttons have a fixed height of 25, and their x moves left by 2 too.
  const Case cases[] = {
      {LCreateCheckBoxAt(&window, 1, "Paid", 10, 20, 100, 16), {10, 20, 100, 16}},
      {LCreatePushButton(&window, 2, "Print", 10, 20, 100, 16), {8, 20, 104, 20}},
      {LCreateButton(&window, 3, "Save", options, 10.4, 20.6, 100, 16, true), {8, 21, 104, 20}},
      {LCreateHelpButton(&window, 300, 200), {298, 200, 25, 25}},
      {LCreateOKButton(&window, 200, 250, 80), {198, 250, 84, 25}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.view, nullptr);
    EXPECT_EQ(c.view->Frame(), c.frame) << c.view->Tag();
  }
  EXPECT_TRUE(Button(2)->IsTypePushButton());
  EXPECT_TRUE(Button(3)->IsTypeCoolButton());
  // LCreateHelpButton takes no ID; its button is found under this fixed one.
  EXPECT_TRUE(Button(0x61686C70)->IsTypeHelpButton());
  EXPECT_TRUE(Button(1)->IsTypeCheckBox());
  EXPECT_TRUE(Button(kLCmdOK)->IsDefaultButton());
  // The help form counts only on the Help ID; options give the check-button form when asked.
  Button(2)->SetTypeHelpButton();
  EXPECT_FALSE(Button(2)->IsTypeHelpButton());
  options.flags[3] = 1;
  LCocoaView* toggle = LCreateButton(&window, 4, "Bold", options, 0, 0, 40, 20, false);
  EXPECT_TRUE(Button(4)->IsTypeCheckButton());
  EXPECT_EQ(static_cast<LHeadlessViewPeer*>(toggle->Peer())->ButtonLook(), 4);
  // This window is never opened, so the creator has nowhere to put a control and must return null.
  RecordingWindow none;
  EXPECT_EQ(LCreatePushButton(&none, 5, "x", 0, 0, 1, 1), nullptr);
}

TEST_F(ButtonFormsTest, ButtonOptionsPlaceThePictureAndTheText) {
  using B = LCocoaButtonImpl;
  // Without a picture (imageMode 0) the placement only sets the alignment. With one, placement 2
  // puts the picture above centred text, while 0 and 1 keep it on the left and pass through as the
  // alignment. The empty title overrides the placement: mode 1 with placement 1 gives kImageOnly,
  // not kImageLeft.
  struct Case {
    const char* text;
    int imageMode, placement;
    int position, alignment;
  } cases[] = {
      {"Print", 0, 0, B::kImageNone, 0},   // no image: placement 0 aligns left
      {"Print", 0, 1, B::kImageNone, 1},
      {"", 1, 1, B::kImageOnly, 1},        // an empty title shows the picture alone
      {"Print", 2, 2, B::kImageAbove, 1},  // the text below the picture
      {"Print", 1, 0, B::kImageLeft, 0},
      {"Print", 2, 1, B::kImageLeft, 1},
  };
  int id = 100;
  for (const Case& c : cases) {
    LButtonOptions options;
    options.imageMode = c.imageMode;
    options.textPlacement = c.placement;
    LCocoaView* v = LCreateLayoutButton(&window, ++id, c.text, options);
    ASSERT_NE(v, nullptr);
    // Every layout button starts with this same frame, whatever its text or options.
    EXPECT_EQ(v->Frame(), (LPointRect{0, -300, 500, 30}));
    EXPECT_TRUE(Button(id)->IsTypeCoolButton());
    EXPECT_EQ(Button(id)->ImagePosition(), c.position) << c.imageMode << " " << c.placement;
    EXPECT_EQ(Button(id)->TextAlignment(), c.alignment) << c.imageMode << " " << c.placement;
    // The peer is asked as well, since a position kept only in the view would never reach the
    // screen.
    EXPECT_EQ(Peer(id)->ImagePosition(), c.position);
  }

  // The layout pass's other buttons.
  LCreateLayoutCentredButton(&window, 1, "Centred");
  LCreateBlankButton(&window, 2);
  LCreateCoolImageButton(&window, 3);
  LCreateOKDropDownButton(&window);
  EXPECT_EQ(Button(1)->TextAlignment(), 1);
  EXPECT_EQ(Button(2)->Text(), "");
  EXPECT_TRUE(Button(3)->IsTypeCoolButton());
  EXPECT_EQ(Button(3)->ImagePosition(), B::kImageOnly);
  EXPECT_EQ(Button(3)->Frame(), LPointRect());
  // The dynamic_cast proves that the OK button really is the drop-down class; the static casts
  // elsewhere would not notice a wrong type.
  auto* ok = dynamic_cast<LCocoaButtonDropDownImpl*>(Button(kLCmdOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Text(), "OK");
  EXPECT_EQ(ok->ImagePosition(), B::kImageLeft);
  EXPECT_EQ(Peer(kLCmdOK)->ButtonLook(), 5);

  // A picture by resource number reaches the screen as its file; a number without one shows none.
  std::string folder = LTestHome() + "/button-bundle";
  // mkdir makes one level at a time, so parents come first; the empty entry makes the bundle
  // folder itself.
  for (const char* sub : {"", "/resources", "/resources/png"}) mkdir((folder + sub).c_str(), 0700);
  LTestWriteFile(folder + "/resources/png/345.png", "not looked at here");
  LSetBundleResourcesPath(folder.c_str());
  LSetButtonImage(&window, 3, 345);
  EXPECT_EQ(Peer(3)->ImagePath(), folder + "/resources/png/345.png");
  // Button 3 still shows picture 345 here, so this also proves that a number without a file clears
  // the earlier path.
  LSetButtonImage(&window, 3, 346);
  EXPECT_EQ(Peer(3)->ImagePath(), "");
  // The path is set without a window and so is not tied to this one; resetting it keeps later
  // tests from looking in this folder.
  LSetBundleResourcesPath(nullptr);
  EXPECT_EQ(LCreateCoolImageButton(nullptr, 9), nullptr);
}

TEST_F(ButtonFormsTest, DownAndUpCommandsAndTheCheckButtonsToggle) {
  LCreatePushButton(&window, 1234, "Go", 10, 10, 80, 20);
  Peer(1234)->Click();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:1234");
  // With a down command the press sends it at once, the release the ID.
  LSetButtonDownCommand(&window, 1234, 55);
  Button(1234)->PeerButtonPressed(5, 5);
  // There is no settle before this check: the down command must already have arrived when the
  // press returns.
  EXPECT_EQ(window.TakeCommands(), "cmd:55");
  // PerformClick stands for the release half of the click and posts the up command, which by
  // default is the button's ID.
  Button(1234)->PerformClick();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:1234");
  // -1 as up command is ignored without a down command.
  LSetButtonDownCommand(&window, 1234, -1);
  Button(1234)->SetCommandUp(-1);
  EXPECT_EQ(Button(1234)->CommandUp(), 1234);
  // A disabled button sends nothing.
  LEnableControl(&window, 1234, false);
  Peer(1234)->Click();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
  // A check button and a disclosure triangle keep their state between clicks.
  LButtonOptions toggle;
  toggle.flags[3] = 1;
  LCreateButton(&window, 7, "Bold", toggle, 0, 40, 40, 20, false);
  Peer(7)->Click();
  EXPECT_EQ(Button(7)->State(), 1);
  // The form changes while the state is 1, and the next click brings it to 0, so the state
  // survives the change of form.
  Button(7)->SetTypeDisclosureTriangle();
  EXPECT_TRUE(Button(7)->IsTypeDisclosureTriangle());
  Peer(7)->Click();
  EXPECT_EQ(Button(7)->State(), 0);
}

TEST_F(ButtonFormsTest, TheDropDownButtonsArrowPartSendsItsCommandAtOnce) {
  LButtonOptions options;
  LCreateButton(&window, 60, "Print", options, 2, 0, 96, 20, true);  // frame 100 points wide
  // The click positions below are measured against this width (96 + 4), so the test stops here if
  // it differs.
  ASSERT_EQ(Button(60)->Frame().width, 100);
  LSetButtonDownCommand(&window, 60, 61);  // a drop-down button's down command is its arrow's
  auto* drop = static_cast<LCocoaButtonDropDownImpl*>(Button(60));
  EXPECT_EQ(drop->DropDownCommand(), 61);
  // The command went to the arrow alone; as an ordinary down command it would also be sent by a
  // press on the main part.
  EXPECT_EQ(drop->CommandDown(), -1);
  struct Case {
    double x;
    const char* commands;
  };
  // The arrow part is the last 20 of the 100 points: x 80 is its first point and sends 61, while
  // 79 still belongs to the main part and sends the ID 60.
  for (Case c : {Case{80, "cmd:61"}, Case{79, "cmd:60"}, Case{99, "cmd:61"}}) {
    Peer(60)->ClickAt(c.x, 10);
    LHeadlessDriver::Settle();
    EXPECT_EQ(window.TakeCommands(), c.commands) << c.x;
    // A click on either part must not leave the button switched on.
    EXPECT_EQ(drop->State(), 0);
  }
  LEnableControl(&window, 60, false);
  // These calls go straight to the view, past the peer, so the view itself has to refuse both the
  // arrow press and the click while disabled.
  drop->PeerButtonPressed(90, 10);
  drop->PerformClick();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(ButtonFormsTest, TooltipsCarryTheShortcutOfTheControlsCommand) {
  LCreatePushButton(&window, 1001, "New", 0, 0, 60, 20);
  LCreatePushButton(&window, 1002, "Delete", 70, 0, 60, 20);
  const LShortcutRow shortcuts[] = {{0x1004E, 0, 0, 1001}};  // Ctrl+N
  // The shortcut row is matched by command 1001, so only that tip gains "(Ctrl+N)". Row 999 has no
  // control in the window and must be passed over.
  const LToolTipRow rows[] = {{1001, "Add a new credit note"}, {1002, "Delete the credit note"}, {999, "none"}};
  // The 3 and the 1 are the row counts of the two arrays and must change along with them.
  LSetToolTips(&window, rows, 3, shortcuts, 1);
  EXPECT_EQ(Button(1001)->ToolTip(), "Add a new credit note (Ctrl+N)");
  EXPECT_EQ(Button(1002)->ToolTip(), "Delete the credit note");
  EXPECT_EQ(Peer(1001)->ToolTip(), "Add a new credit note (Ctrl+N)");
}

TEST_F(ButtonFormsTest, IntegersSaturateAtTheIntegerRange) {
  LCreateStaticText(&window, 20, "", {0, 0, 100, 20});
  struct Case {
    const char* text;
    int value;
  };
  // Reading skips the leading space and stops at the first character that is not a digit, so "
  // 42abc" gives 42. Eleven nines do not fit an int and stop at INT_MAX, or at INT_MIN with the
  // minus sign, instead of wrapping round.
  for (Case c : {Case{" 42abc", 42}, Case{"", 0}, Case{"99999999999", INT_MAX}, Case{"-99999999999", INT_MIN},
                 Case{"-17", -17}}) {
    LSetControlText(&window, 20, c.text);
    EXPECT_EQ(LGetControlInt(&window, 20), c.value) << c.text;
  }
  // A missing control reads as 0, just like an empty text, so a caller cannot tell the two apart.
  EXPECT_EQ(LGetControlInt(&window, 404), 0);
}

TEST_F(ButtonFormsTest, ViewStateTextsAndMovesByControlId) {
  LCreatePushButton(&window, 1, "Print", 10, 20, 100, 16);
  LCreateCheckBoxAt(&window, 2, "Paid", 10, 50, 100, 16);
  LCreateStaticText(&window, 3, "Total", {0, 80, 100, 20});
  LCreateTextInput(&window, 4, "42", {0, 110, 100, 20});
  char text[260];
  struct Case {
    int id;
    const char* staticText;
    const char* buttonText;
  };
  // The static text reader also answers for a push button, but the button reader does not answer
  // for a static text. The text input holds "42", yet both give an empty string for it, as they do
  // for the missing ID 404.
  for (Case c : {Case{1, "Print", "Print"}, Case{3, "Total", ""}, Case{4, "", ""}, Case{404, "", ""}}) {
    EXPECT_STREQ(LGetStaticText(&window, c.id, text), c.staticText) << c.id;
    EXPECT_STREQ(LGetButtonText(&window, c.id, text), c.buttonText) << c.id;
  }
  // The expected width is the measured label plus three average character widths, rounded to the
  // nearest pixel.
  EXPECT_EQ(LGetCheckBoxWidth(&window, 2),
            LMeasureLabelText(&window, "Paid") + int(3 * window.m_charWidthPixels + 0.5f));
  EXPECT_EQ(LGetCheckBoxWidth(&window, 3), 0);
  // Hidden 2,000 pixels to the left and back.
  LMoveControlBy(&window, 2, -2000, 0);
  // The move is relative: 10 - 2000 = -1990. The second move adds 2000 and 5, which gives x 10
  // again and y 55.
  EXPECT_EQ(Button(2)->Frame().x, -1990);
  LMoveControlBy(&window, 2, 2000, 5);
  EXPECT_EQ(Button(2)->Frame(), (LPointRect{10, 55, 100, 16}));
  // No control has this ID; the call only has to return without touching anything.
  LSetControlOrigin(&window, 404, 1, 1);
  LCocoaView* v = Button(1);
  EXPECT_TRUE(LIsViewShown(v));
  LShowControl(&window, 1, false);
  EXPECT_FALSE(LIsViewShown(v));
  // Hiding and disabling are separate states: a hidden control still counts as enabled.
  EXPECT_TRUE(LIsViewEnabled(v));
  LEnableView(v, false);
  EXPECT_FALSE(LIsViewEnabled(v));
  // The two answers for null differ: a missing view counts as enabled but not as shown.
  EXPECT_TRUE(LIsViewEnabled(nullptr));
  EXPECT_FALSE(LIsViewShown(nullptr));
}

}  // namespace

namespace {

TEST_F(ButtonFormsTest, ControlTextHeightsMeasureTheControlsText) {
  LCreateStaticText(&window, 1, "Total", {0, 0, 200, 20});
  LCreateStaticText(&window, 2, "", {0, 30, 200, 20});
  LCreatePushButton(&window, 3, "Print", 0, 60, 100, 20);
  // One 13-point line: 13 + 2 x floor(13 / 3) points at scale 1.
  EXPECT_EQ(LGetControlTextHeight(&window, 1, 400), 21);
  // The button gives the same 21 as the static text, so only the text is measured and not the
  // button's 20-point frame.
  EXPECT_EQ(LGetControlTextHeight(&window, 3, 400), 21);
  // An empty text measures 0 rather than the height of one blank line.
  EXPECT_EQ(LGetControlTextHeight(&window, 2, 400), 0);
  EXPECT_EQ(LGetControlTextHeight(&window, 404, 400), 0);
  EXPECT_EQ(LGetControlTextHeight(nullptr, 1, 400), 0);
}

TEST_F(ButtonFormsTest, CoolButtonContainerActsOnlyWithAWindowAndOnFittingButtons) {
  LButtonOptions options;
  LCreateButton(&window, 1, "Save", options, 0, 0, 80, 20, true);
  LCreateButton(&window, 2, "Open", options, 90, 0, 80, 20, false);
  LCreateStaticText(&window, 3, "Total", {0, 40, 100, 20});
  LCoolButtonContainer container;
  container.SetBorderOnHover(1, true);
  container.SetDropDownButton(1, 77, true);
  // Without a window the two calls above change nothing: the border stays as it was and the
  // drop-down command keeps its default of -1.
  EXPECT_FALSE(Button(1)->ShowsBorderOnlyWhileMouseInside());
  EXPECT_EQ(static_cast<LCocoaButtonDropDownImpl*>(Button(1))->DropDownCommand(), -1);
  container.SetWindow(&window);
  container.SetBorderOnHover(2, true);
  container.SetDropDownButton(1, 77, true);
  container.SetDropDownButton(2, 78, false);  // not a drop-down button: untouched
  container.SetBorderOnHover(3, true);        // not a button
  container.SetBorderOnHover(404, true);
  // No SetBorderOnHover call names button 1 after SetWindow, so its border setting has to come
  // from SetWindow itself or from the SetDropDownButton call.
  EXPECT_TRUE(Button(1)->ShowsBorderOnlyWhileMouseInside());
  EXPECT_EQ(static_cast<LCocoaButtonDropDownImpl*>(Button(1))->DropDownCommand(), 77);
  EXPECT_TRUE(Button(2)->ShowsBorderOnlyWhileMouseInside());
  // The refused command 78 must not end up as an ordinary down command either.
  EXPECT_EQ(Button(2)->CommandDown(), -1);
}

TEST_F(ButtonFormsTest, BottomRowWithExtraPlacesTheExtraButtonLeftOfCancelOrOk) {
  LCreateStandardButtons(&window, false);
  LCreatePushButton(&window, 5, "Preview", 0, 0, 10, 10);
  LCreateCheckBoxAt(&window, 6, "Always", 0, 0, 10, 10);
  LCreateStaticText(&window, 7, "Total", {1, 2, 30, 10});
  const double cw = window.m_charWidthPixels, ch = window.m_charHeightPixels;
  auto round = [](double v) { return static_cast<int>(v + 0.5); };
  // The result is used unchecked, so it may only be asked for controls still in the window; once
  // Cancel is removed, its ID is no longer valid here.
  auto rect = [&](int id) { return LFindControlOf(&window, id)->Frame(); };
  struct Case {
    int extra;
    bool withCancel;
    int width;
  };
  // The widths are measured when this list is built, before any placing, so they do not depend on
  // the 10-pixel sizes the controls were created with. Each kind needs its own function, since
  // LGetButtonControlWidth gives 0 for a check box.
  for (Case c : {Case{5, true, LGetButtonControlWidth(&window, 5)}, Case{6, true, LGetCheckBoxWidth(&window, 6)},
                 Case{5, false, LGetButtonControlWidth(&window, 5)}}) {
    // Cancel is never put back, so the case without it has to stay last. OK then becomes the left
    // end of the row.
    if (!c.withCancel) LFindControlOf(&window, kLCmdCancel)->RemoveFromSuperview();
    LPlaceBottomButtonRowWithExtra(&window, c.extra, 0, 0, 600, 400);
    LPointRect left = rect(c.withCancel ? kLCmdCancel : kLCmdOK);
    LPointRect extra = rect(c.extra);
    EXPECT_EQ(extra.width, c.width) << c.extra;
    // The right edge of the extra button plus a gap of 1.25 character widths must meet the left
    // edge of its neighbour exactly.
    EXPECT_EQ(extra.x + extra.width + round(1.25 * cw), left.x) << c.extra;
    EXPECT_EQ(extra.y, left.y) << c.extra;
    LPointRect separator = rect(kLSeparatorId);
    EXPECT_EQ(separator.height, round(ch));
    // The separator is one character height tall and starts that far above the buttons, so its
    // lower edge touches their top.
    EXPECT_EQ(separator.y + round(ch), left.y);
  }
  EXPECT_GT(LGetButtonControlWidth(&window, 5), 0);
  EXPECT_EQ(LGetButtonControlWidth(&window, 6), 0);
  // A static text is no extra button: it stays where it was.
  LPlaceBottomButtonRowWithExtra(&window, 7, 0, 0, 600, 400);
  EXPECT_EQ(rect(7), (LPointRect{1, 2, 30, 10}));
}

}  // namespace

namespace {

TEST_F(ButtonFormsTest, AWindowIsOnScreenWhileVisibleAndNotMiniaturised) {
  LCocoaView* content = window.m_view;
  EXPECT_TRUE(LIsWindowOnScreen(content));
  LHeadlessDriver::Miniaturize(content->Window());
  // The window's state is read only after the pending work of miniaturising has run.
  LHeadlessDriver::Settle();
  EXPECT_FALSE(LIsWindowOnScreen(content));
  // A null view counts as off screen, so callers may ask without checking first.
  EXPECT_FALSE(LIsWindowOnScreen(nullptr));
}

}  // namespace
