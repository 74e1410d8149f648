// Controls by window and ID in the headless backend: creation at pixel rectangles, texts, states,
// enabling and showing, the user's clicks and typing through the peers, and a modal dialog whose
// OnOK refuses until a box is checked.
#include "platform/backend/view_peer.h"
#include "ui/controls/controls.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/views/controls.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Checks that a control's model and its headless peer stay in step, whichever side starts the
// change. Calls by window and ID change the model and the tests read the peer; clicks and typing
// go in at the peer and the tests read the model back. Commands from clicks reach the window's
// log, which the fixture empties after set-up. The last test runs the same path inside a modal
// loop, where the dialog's own OnOK decides whether it closes.
enum { kName = 10, kAgree = 11, kRadioA = 12, kRadioB = 13, kLabel = 14, kControlsGo = 15 };

class ControlsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LCreateTextInput(&window, kName, "start", {10, 10, 200, 24});
    LCreateCheckBox(&window, kAgree, "Agree", {10, 40, 200, 20});
    LCreateRadioButton(&window, kRadioA, "A", {10, 70, 100, 20});
    LCreateRadioButton(&window, kRadioB, "B", {120, 70, 100, 20});
    LCreateStaticText(&window, kLabel, "Label", {10, 100, 200, 20});
    LCreateButton(&window, kControlsGo, "Go", {10, 130, 80, 24});
    // Lets the events of opening and creating run out first, so that the exact log comparison
    // below starts from nothing.
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* PeerOf(int id) {
    // The ID must belong to an existing control, since the result of LFindControl is used without
    // a check. The cast relies on the headless backend having made the peer.
    return static_cast<LHeadlessViewPeer*>(LFindControl(window.m_view, id)->Peer());
  }
  RecordingWindow window;
};

TEST_F(ControlsTest, CreatedControlsShowTheirModelOnThePeer) {
  LHeadlessViewPeer* name = PeerOf(kName);
  EXPECT_TRUE(name->IsControl());
  EXPECT_EQ(name->Kind(), kLControlTextInput);
  EXPECT_EQ(name->Text(), "start");
  EXPECT_EQ(name->Parent(), static_cast<LHeadlessViewPeer*>(window.m_view->Peer()));
  EXPECT_EQ(PeerOf(kAgree)->Kind(), kLControlCheckBox);
  // An unknown ID and a null root view both give a null pointer.
  EXPECT_EQ(LFindControl(window.m_view, 999), nullptr);
  EXPECT_EQ(LFindControl(nullptr, kName), nullptr);

  LSetControlRect(&window, kControlsGo, {20, 30, 90, 26});
  EXPECT_EQ(PeerOf(kControlsGo)->ShownFrame(), (LPointRect{20, 30, 90, 26}));
}

TEST_F(ControlsTest, TextsAndNumbersReadBackAndCutAtCharacterBoundaries) {
  // The number is stored as the control's decimal text, which is why the peer shows "-42".
  LSetControlInt(&window, kLabel, -42);
  EXPECT_EQ(LGetControlInt(&window, kLabel), -42);
  EXPECT_EQ(PeerOf(kLabel)->Text(), "-42");

  // The size includes the terminating zero. Size 5 leaves 4 bytes for the 5 of "café", and the
  // fourth would be half of the last letter, so "caf" remains; size 6 holds it all. The euro sign
  // needs 3 bytes but size 3 leaves 2, hence the empty text. Its literal is split because the 5
  // would otherwise be read as part of the hex escape.
  struct Case {
    const char* text;
    size_t size;
    const char* expected;
  } cases[] = {
      {"  17 apples", 260, "  17 apples"},
      {"caf\xC3\xA9", 5, "caf"},        // the cut would split the two-byte e acute
      {"caf\xC3\xA9", 6, "caf\xC3\xA9"},
      {"\xE2\x82\xAC" "5", 3, ""},      // half a euro sign is never returned
  };
  for (const Case& c : cases) {
    LSetControlText(&window, kName, c.text);
    char buffer[260];
    // Filling the buffer makes a missing terminating zero show up in the comparison.
    memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(LGetControlText(&window, kName, buffer, c.size), buffer) << c.text;
    EXPECT_STREQ(buffer, c.expected) << c.text;
  }
  // The returned text is cut as a 260-byte buffer would cut it, never inside a character; the long
  // form keeps the whole text.
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
  LSetControlText(&window, kName, euros.c_str());
  // A 260-byte buffer leaves 259 bytes for text. 86 euro signs take 258 and an 87th would need
  // 261, so 258 of the 300 bytes come back.
  EXPECT_EQ(LControlText(&window, kName), euros.substr(0, 258));
  EXPECT_EQ(LControlTextLong(&window, kName), euros);
  LSetControlText(&window, kName, "  17 apples ");
  EXPECT_EQ(LControlTextTrimmed(&window, kName), "17 apples");
  EXPECT_TRUE(LHasControlText(&window, kName));
  EXPECT_FALSE(LHasControlText(&window, 999));
  EXPECT_EQ(LControlText(&window, 999), "");
  LSetControlText(&window, kName, "  17 apples");
  // Leading blanks are skipped and reading stops at the first character that is no digit.
  EXPECT_EQ(LGetControlInt(&window, kName), 17);
  char buffer[8] = "x";
  // For a missing control the result is null, yet the buffer is emptied, so a caller that ignores
  // the result does not read the old "x".
  EXPECT_EQ(LGetControlText(&window, 999, buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ControlsTest, TypingMarksTheTextChangedUntilCodeSetsIt) {
  // The text given at creation does not count as a change, and neither does one set by code later;
  // typing does.
  EXPECT_FALSE(LIsControlTextChanged(&window, kName));
  ASSERT_TRUE(PeerOf(kName)->Type("typed"));
  char buffer[260];
  EXPECT_STREQ(LGetControlText(&window, kName, buffer, sizeof buffer), "typed");
  EXPECT_TRUE(LIsControlTextChanged(&window, kName));
  LSetControlText(&window, kName, "reset");
  EXPECT_FALSE(LIsControlTextChanged(&window, kName));
  // A check box has no typed text and reports no change.
  EXPECT_FALSE(LIsControlTextChanged(&window, kAgree));
}

TEST_F(ControlsTest, ClicksToggleCheckBoxesSwitchRadioGroupsAndPostTheirIds) {
  ASSERT_TRUE(PeerOf(kAgree)->Click());
  EXPECT_TRUE(LCheckBoxGetState(&window, kAgree));
  EXPECT_EQ(PeerOf(kAgree)->State(), 1);
  ASSERT_TRUE(PeerOf(kAgree)->Click());
  EXPECT_FALSE(LCheckBoxGetState(&window, kAgree));

  // Setting the state from code posts no command: ID 12 is absent from the log compared below.
  // Clicking B also turns A off, in the model and on the peer.
  LRadioButtonSetState(&window, kRadioA, true);
  ASSERT_TRUE(PeerOf(kRadioB)->Click());
  EXPECT_FALSE(LRadioButtonGetState(&window, kRadioA));
  EXPECT_TRUE(LRadioButtonGetState(&window, kRadioB));
  EXPECT_EQ(PeerOf(kRadioA)->State(), 0);
  ASSERT_TRUE(PeerOf(kControlsGo)->Click());
  LHeadlessDriver::Settle();
  // The commands arrive in click order, each followed by two updates; the check box appears twice
  // because it was clicked on and off.
  EXPECT_EQ(window.Log(), "cmd:11 update update cmd:11 update update cmd:13 update update cmd:15 update update");
  // Texts take no clicks; the driver's click by ID reaches the same path.
  EXPECT_FALSE(PeerOf(kLabel)->Click());
  EXPECT_TRUE(LHeadlessDriver::ClickControl(&window, kAgree));
  EXPECT_TRUE(LCheckBoxGetState(&window, kAgree));
}

TEST_F(ControlsTest, DisabledAndHiddenControlsTakeNoInput) {
  LEnableControl(&window, kAgree, false);
  EXPECT_FALSE(PeerOf(kAgree)->Enabled());
  // A refused click returns false, and the check box keeps its state.
  EXPECT_FALSE(PeerOf(kAgree)->Click());
  EXPECT_FALSE(LHeadlessDriver::ClickControl(&window, kAgree));
  EXPECT_FALSE(LCheckBoxGetState(&window, kAgree));
  LEnableControl(&window, kName, false);
  EXPECT_FALSE(PeerOf(kName)->Type("no"));

  // While the window itself is disabled, enabling is refused; disabling still goes through.
  window.m_platformWindow->SetEnabled(false);
  LEnableControl(&window, kAgree, true);
  EXPECT_FALSE(LIsControlEnabled(&window, kAgree));
  LEnableControl(&window, kControlsGo, false);
  EXPECT_FALSE(LIsControlEnabled(&window, kControlsGo));
  window.m_platformWindow->SetEnabled(true);
  // The same call that was refused above takes effect once the window is enabled again.
  LEnableControl(&window, kAgree, true);
  EXPECT_TRUE(LIsControlEnabled(&window, kAgree));

  LShowControl(&window, kControlsGo, false);
  EXPECT_TRUE(PeerOf(kControlsGo)->Hidden());
  // The button was disabled further up. Enabling it here leaves being hidden as the one reason for
  // the refused click, and showing it is then enough to make it clickable.
  LEnableControl(&window, kControlsGo, true);
  EXPECT_FALSE(PeerOf(kControlsGo)->Click());
  LShowControl(&window, kControlsGo, true);
  EXPECT_TRUE(PeerOf(kControlsGo)->Click());
}

// A dialog whose OK is refused until its box is checked.
class AgreeDialog : public RecordingWindow {
 public:
  bool OnOK() override {
    Record("ok");
    // The result decides whether the dialog may close: false keeps it open, true lets it end.
    return LCheckBoxGetState(this, kAgree);
  }
};

TEST_F(ControlsTest, AModalRunStaysOpenWhileOnOKRefuses) {
  AgreeDialog dialog;
  dialog.Open();
  LCreateCheckBox(&dialog, kAgree, "Agree", {10, 10, 200, 20});
  LCreateButton(&dialog, kLCmdOK, "OK", {10, 40, 80, 24});
  bool stillOpen = false;
  // The step has to be set up before RunModal, which does not return until the dialog has closed;
  // the clicks happen while it is running.
  Backend()->ScriptModalStep([&] {
    LHeadlessDriver::ClickControl(&dialog, kLCmdOK);
    // Lets the first OK click take full effect before IsOpen is read; read too early, the dialog
    // would seem open whether or not OnOK refused.
    LHeadlessDriver::Settle();
    stillOpen = dialog.IsOpen();
    LHeadlessDriver::ClickControl(&dialog, kAgree);
    LHeadlessDriver::ClickControl(&dialog, kLCmdOK);
  });
  EXPECT_TRUE(dialog.RunModal(&window, kLPlaceAsIs));
  // stillOpen starts out false, so this also fails if the scripted step never ran.
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(dialog.IsOpen());
}

}  // namespace
