// Text inputs and the simple controls in the headless backend: what a typed or pasted text goes
// through (guard, formatter, bubble tip), the commands an input sends, undo, read-only and
// password inputs, radio groups, progress bars and the mouse capture.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/view_peer.h"
#include "platform/views/controls.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kAmount = 10, kName = 11, kSecret = 12, kShown = 13 };

// Records the bubble tip as the window layer keeps it.
class TipWindow : public RecordingWindow {
 public:
  void HideBubbleTip() override { LWindow::HideBubbleTip(); }
};

class TextInputTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LEditFlags numbers;
    numbers.flags[kLEditNumbersOnly] = true;
    LCreateTextInputWithFlags(&window, kAmount, numbers, {10, 10, 200, 24});
    LCreateTextInputWithFlags(&window, kName, LEditFlags(), {10, 40, 200, 24});
    LEditFlags password;
    password.flags[kLEditPassword] = true;
    LCreateTextInputWithFlags(&window, kSecret, password, {10, 70, 200, 24});
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* PeerOf(int id) {
    return static_cast<LHeadlessViewPeer*>(LFindControl(window.m_view, id)->Peer());
  }
  LCocoaTextInputImpl* Input(int id) {
    return static_cast<LCocoaTextInputImpl*>(LFindControlOf(&window, id));
  }
  std::string Text(int id) {
    char text[260];
    return LGetControlText(&window, id, text, sizeof text) ? text : "(none)";
  }
  TipWindow window;
};

TEST_F(TextInputTest, ARefusedKeystrokePutsTheTextBackAndShowsTheMessageAtTheInput) {
  ASSERT_TRUE(PeerOf(kAmount)->Type("12"));
  EXPECT_EQ(Text(kAmount), "12");
  EXPECT_EQ(window.Log(), "cmd:10 update update");  // the control ID, at once

  PeerOf(kAmount)->Type("12x");
  EXPECT_EQ(Text(kAmount), "12");
  EXPECT_EQ(PeerOf(kAmount)->Text(), "12");  // the screen shows the model's text again
  EXPECT_EQ(window.BubbleTipTarget(), -1);   // shown in a later turn
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.BubbleTipTarget(), kAmount);
  EXPECT_EQ(window.BubbleTipText(), "You can only type a number here.");

  // Typing on in the same input keeps the tip; a change of another input hides it.
  PeerOf(kAmount)->Type("123");
  EXPECT_EQ(window.BubbleTipTarget(), kAmount);
  PeerOf(kName)->Type("Acme");
  EXPECT_EQ(window.BubbleTipTarget(), -1);
}

TEST_F(TextInputTest, ChangesSendTheRegisteredCommandOrTheControlIdAndCodeChangesCountToo) {
  LSetTextChangeCommand(&window, kName, 700);
  PeerOf(kName)->Type("A");
  LSetControlText(&window, kAmount, "5");  // set by code: reported like typing
  EXPECT_EQ(window.Log(), "cmd:700 update update cmd:10 update update");
  EXPECT_TRUE(LIsControlTextChanged(&window, kName));
  EXPECT_FALSE(LIsControlTextChanged(&window, kAmount));

  window.log.clear();
  Input(kName)->EndEditing();
  Input(kAmount)->EndEditing();
  EXPECT_EQ(window.Log(), "cmd:11 update update cmd:10 update update");

  // A password input sends only what is registered: otherwise the window only refreshes.
  window.log.clear();
  PeerOf(kSecret)->Type("hunter2");
  PeerOf(kSecret)->Type("hunter3");
  EXPECT_FALSE(Input(kSecret)->CanUndo());  // no earlier password is kept
  EXPECT_EQ(window.Log(), "update update");  // each change only refreshes the window
  window.log.clear();
  Input(kSecret)->EndEditing();
  EXPECT_EQ(window.Log(), "update");
  LSetFocusLostCommand(&window, kSecret, 701);
  Input(kSecret)->EndEditing();
  EXPECT_EQ(window.Log(), "update cmd:701 update update");
  EXPECT_EQ(PeerOf(kSecret)->Kind(), kLControlPasswordInput);
}

TEST_F(TextInputTest, TheGuardCleansEveryProposalAndTheLimitRefusesLongPastes) {
  struct Case {
    const char* pasted;
    const char* kept;
  } cases[] = {
      {"Acme\tLtd", "Acme Ltd"},
      {"line1\r\nline2", "line1  line2"},
      {"bell\x07 and del\x7F", "bell and del"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"broken \xC3 utf8 \xFF\xFE", "broken  utf8 "},
      {"half a euro \xE2\x82", "half a euro "},
      {"c1 \xC2\x85 next line", "c1  next line"},
  };
  for (const Case& c : cases) {
    LSetControlText(&window, kName, "");
    EXPECT_TRUE(LPasteIntoControl(&window, kName, c.pasted)) << c.pasted;
    EXPECT_EQ(Text(kName), c.kept) << c.pasted;
    EXPECT_EQ(PeerOf(kName)->Text(), c.kept) << c.pasted;
  }

  LTextInputSetMaximumLength(&window, kName, 10);
  LSetControlText(&window, kName, "1234");
  EXPECT_FALSE(LPasteIntoControl(&window, kName, std::string(100000, 'x').c_str()));
  EXPECT_EQ(Text(kName), "1234");
  EXPECT_TRUE(LPasteIntoControl(&window, kName, "567890"));
  EXPECT_EQ(Text(kName), "1234567890");
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.BubbleTipTarget(), -1);  // a length refusal shows nothing

  // Numbers only keeps the limit; the decimal form starts without one.
  LTextInputSetNumberOnly(&window, kName);
  EXPECT_EQ(Input(kName)->Formatter()->MaximumTextLength(), 10u);
  LTextInputSetDecimalFormat(&window, kName, true);
  EXPECT_EQ(Input(kName)->Formatter()->MaximumTextLength(), 0u);
}

TEST_F(TextInputTest, UndoAndRedoWalkTheAcceptedChangesAndReportEachStep) {
  LWindow* w = &window;
  w->m_platformWindow->MakeFirstResponder(LFindControl(window.m_view, kName));
  PeerOf(kName)->Type("A");
  PeerOf(kName)->Type("AB");
  PeerOf(kName)->Type("AB!");
  window.log.clear();
  // Ctrl+Z in the focused input undoes through the key-equivalent path.
  LHeadlessDriver::PressKey(w->m_platformWindow, 'z', kKeyModCtrl);
  LHeadlessDriver::Settle();
  EXPECT_EQ(Text(kName), "AB");
  EXPECT_EQ(window.Log(), "cmd:11 update update");
  Input(kName)->Undo();
  Input(kName)->Undo();
  EXPECT_EQ(Text(kName), "");
  EXPECT_FALSE(Input(kName)->CanUndo());
  Input(kName)->Undo();  // nothing left: no change
  Input(kName)->Redo();
  EXPECT_EQ(Text(kName), "A");
  EXPECT_EQ(PeerOf(kName)->Text(), "A");
  // A new edit forgets what could be redone.
  PeerOf(kName)->Type("Z");
  EXPECT_FALSE(Input(kName)->CanRedo());
}

TEST_F(TextInputTest, AReadOnlyInputTakesNoTypingAndEnablingKeepsItReadOnly) {
  LEditFlags flags;
  flags.flags[kLEditReadOnly] = true;
  LCreateTextInputWithFlags(&window, kShown, flags, {10, 100, 200, 24});
  LSetControlText(&window, kShown, "fixed");
  EXPECT_FALSE(PeerOf(kShown)->Editable());
  EXPECT_FALSE(PeerOf(kShown)->Type("changed"));
  EXPECT_FALSE(Input(kShown)->ProposeText("changed"));
  LEnableControl(&window, kShown, false);
  LEnableControl(&window, kShown, true);
  EXPECT_FALSE(PeerOf(kShown)->Editable());
  EXPECT_EQ(Text(kShown), "fixed");

  LSetControlPrompt(&window, kName, "Company name");
  EXPECT_EQ(PeerOf(kName)->Placeholder(), "Company name");
}

TEST_F(TextInputTest, ALabelInTheThemeColourTurnsGreyWhileDisabledAndAnOwnersColourStays) {
  auto* plain = static_cast<LCocoaTextStaticImpl*>(LCreateStaticText(&window, 20, "Plain", {10, 100, 100, 20}));
  auto* red = static_cast<LCocoaTextStaticImpl*>(LCreateStaticText(&window, 21, "Red", {10, 130, 100, 20}));
  const double kRed[3] = {1, 0, 0};
  red->SetTextColor(kRed);
  auto shown = [this](int id) {
    LHeadlessViewPeer* peer = PeerOf(id);
    return peer->HasTextColor() ? std::to_string(static_cast<int>(peer->TextColor()[0] * 255 + 0.5)) : "theme";
  };
  for (int round = 0; round < 2; ++round) {
    LEnableControl(&window, 20, false);
    LEnableControl(&window, 21, false);
    EXPECT_EQ(shown(20), "160");
    EXPECT_EQ(shown(21), "255");
    LEnableControl(&window, 20, true);
    LEnableControl(&window, 21, true);
    EXPECT_EQ(shown(20), "theme");
    EXPECT_FALSE(plain->HasTextColor());
    EXPECT_EQ(shown(21), "255");
  }
  // Grey set by the owner counts as the disabled grey.
  plain->SetTextColor(LCocoaTextStaticImpl::kDisabledGrey);
  LEnableControl(&window, 20, true);
  EXPECT_EQ(shown(20), "theme");
}

TEST_F(TextInputTest, ARadioGroupReenabledKeepsTheButtonDisabledBeforeIt) {
  LCreateRadioButton(&window, 20, "A", {10, 130, 60, 20});
  LCreateRadioButton(&window, 21, "B", {80, 130, 60, 20});
  LCreateRadioButton(&window, 22, "C", {150, 130, 60, 20});
  // A group box starts a new group: its radio button is not switched off by the first group.
  LCreateGroupBox(&window, 30, "Other", {10, 160, 300, 60});
  LCreateRadioButton(&window, 23, "D", {20, 180, 60, 20});
  LRadioButtonSetState(&window, 23, true);
  LRadioButtonSetState(&window, 20, true);
  LRadioButtonSetState(&window, 21, true);
  EXPECT_FALSE(LRadioButtonGetState(&window, 20));
  EXPECT_TRUE(LRadioButtonGetState(&window, 23));

  LEnableControl(&window, 20, false);
  auto* group = static_cast<LCocoaRadioButtonGroupImpl*>(LFindControl(window.m_view, 21)->Superview());
  ASSERT_TRUE(group->IsRadioGroup());
  group->SetEnabled(false);
  EXPECT_FALSE(LIsControlEnabled(&window, 21));
  group->SetEnabled(true);
  EXPECT_FALSE(LIsControlEnabled(&window, 20));
  EXPECT_TRUE(LIsControlEnabled(&window, 21));
  EXPECT_TRUE(LIsControlEnabled(&window, 22));
  // The group box stands behind every other control.
  EXPECT_EQ(window.m_view->Subviews().front()->Tag(), 30);
  EXPECT_EQ(PeerOf(30)->Kind(), kLControlGroupBox);
  EXPECT_EQ(PeerOf(30)->Text(), "Other");
}

TEST_F(TextInputTest, AProgressBarKeepsItsValueInRangeAndSwitchesToIndeterminateAndBack) {
  LCreateProgressBar(&window, 40, {10, 200, 300, 16});
  LProgressBarSetFraction(&window, 40, 0.25);
  EXPECT_EQ(PeerOf(40)->Progress(), 25);
  LProgressBarSetFraction(&window, 40, 7);
  EXPECT_EQ(PeerOf(40)->Progress(), 100);
  LProgressBarSetFraction(&window, 40, -1);
  EXPECT_EQ(PeerOf(40)->Progress(), 0);
  LProgressBarStartIndeterminate(&window, 40);
  EXPECT_TRUE(PeerOf(40)->Indeterminate());
  LProgressBarStopIndeterminate(&window, 40);
  EXPECT_FALSE(PeerOf(40)->Indeterminate());
  // Other kinds ignore the calls; a bar takes no click.
  LProgressBarSetFraction(&window, kName, 0.5);
  EXPECT_FALSE(PeerOf(40)->Click());
}

TEST_F(TextInputTest, TheMouseCaptureGoesWhenItsWindowResignsKeyOrIsDestroyed) {
  LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::SharedMouseCapture();
  auto* handler = reinterpret_cast<LMouseHandler*>(&window);
  window.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  capture.SetCapture(handler, LFindControl(window.m_view, kName));
  EXPECT_EQ(capture.GetCapture(), handler);
  // A second capture replaces the first.
  capture.SetCapture(handler, LFindControl(window.m_view, kAmount));
  EXPECT_EQ(capture.CaptureView(), LFindControl(window.m_view, kAmount));

  RecordingWindow other;
  other.Open();
  other.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  EXPECT_EQ(capture.GetCapture(), nullptr);

  capture.SetCapture(handler, other.m_view);
  other.Destroy();
  EXPECT_EQ(capture.GetCapture(), nullptr);
}

}  // namespace
