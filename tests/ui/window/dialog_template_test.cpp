// Dialogs declared by templates and run modally in the headless backend: the window the template
// makes, the standard button row, a run scripted by the driver through typing, Return and
// Escape, an OnOK that refuses with its bubble tip, the owner during the run, and the modal
// menu lock over nested runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/views/balloon_tip.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/payment_dialog.h"
#include "tests/support/recording_window.h"
#include "ui/controls/button_row.h"

namespace {

std::vector<bool> g_menuStates;
void RecordMenu(bool enabled) { g_menuStates.push_back(enabled); }

class DialogTemplateTest : public HeadlessTest {
 protected:
  void TearDown() override {
    LSetMainMenuEnabler(nullptr);
    HeadlessTest::TearDown();
  }
  static LHeadlessViewPeer* PeerOf(LWindow& w, int id) {
    return static_cast<LHeadlessViewPeer*>(LFindControl(w.m_view, id)->Peer());
  }
  static LPixelRect PixelsOf(LWindow& w, int id) {
    const LPointRect& f = LFindControl(w.m_view, id)->Frame();
    double s = w.GetBackingScaleFactor();
    return {int(f.x * s + 0.5), int(f.y * s + 0.5), int(f.width * s + 0.5), int(f.height * s + 0.5)};
  }
  static void Type(LWindow& w, int id, const char* text) { ASSERT_TRUE(PeerOf(w, id)->Type(text)); }
};

TEST_F(DialogTemplateTest, ATemplateMakesATitledWindowWithItsControlsAndTheButtonRow) {
  for (double scale : {1.0, 2.0}) {
    LScreenInfo screen;
    screen.frame = {0, 0, 1440, 900};
    screen.visibleFrame = {0, 25, 1440, 875};
    screen.scale = scale;
    Backend()->SetScreens({screen});
    PaymentDialog dialog;
    LDialogTemplate t = PaymentDialog::Template();
    bool checked = false;
    Backend()->ScriptModalStep([&] {
      LCocoaWindow* w = dialog.m_platformWindow;
      auto* peer = static_cast<LHeadlessWindowPeer*>(w->Peer());
      EXPECT_EQ(peer->Title(), "Receive Payment");
      EXPECT_EQ(w->StyleMask() & kLStyleClosable, 0u);  // no close box unless asked
      EXPECT_EQ(w->Level(), kLModalPanelWindowLevel);
      EXPECT_TRUE(peer->Visible());
      EXPECT_TRUE(peer->Modal());
      // Content size in points as the template says, centred on the visible frame.
      EXPECT_EQ(w->Frame().width, 420);
      EXPECT_EQ(w->Frame().height, 260);
      EXPECT_EQ(w->Frame().x, (1440 - 420) / 2);

      // The button row: OK at the right margin, Cancel 1.25 cells to its left, Help at the left.
      int cw = int(dialog.m_charWidthPixels), ch = int(dialog.m_charHeightPixels);
      int width = int(420 * scale), height = int(260 * scale);
      int margin = int(2 * cw + 0.5), row = int(1.23 * ch + 0.5);
      int top = height - row - int(0.94 * ch + 0.5);
      LPixelRect ok = PixelsOf(dialog, kLCmdOK), cancel = PixelsOf(dialog, kLCmdCancel);
      EXPECT_EQ(ok.x + ok.width, width - margin);
      EXPECT_EQ(ok.y, top);
      EXPECT_EQ(ok.height, row);
      EXPECT_EQ(ok.width, int(96 * scale));  // "OK" is narrower than the 96-point minimum
      EXPECT_EQ(cancel.x + cancel.width, ok.x - int(1.25 * cw + 0.5));
      EXPECT_EQ(PixelsOf(dialog, kLCmdHelp).x, margin);
      EXPECT_EQ(PixelsOf(dialog, kLSeparatorId).y, top - ch);
      EXPECT_TRUE(PeerOf(dialog, kLCmdOK)->IsDefaultButton());
      // The layout gave every control its place inside the window, none is left waiting above it.
      for (int id = PaymentDialog::kNameLabel; id <= PaymentDialog::kProgress; ++id) {
        LPixelRect r = PixelsOf(dialog, id);
        EXPECT_GE(r.y, 0) << id;
        EXPECT_LE(r.y + r.height, top) << id;
        EXPECT_GT(r.width, 0) << id;
      }
      EXPECT_EQ(PeerOf(dialog, PaymentDialog::kName)->Placeholder(), "Customer name");
      // The label column holds its widest text whole, at either scale.
      EXPECT_GE(PixelsOf(dialog, PaymentDialog::kNameLabel).width,
                LMeasureLabelText(&dialog, "Received from:"));
      checked = true;
      LHeadlessDriver::PressKey(w, kLKeysymEscape);
    });
    EXPECT_FALSE(dialog.DoModal(nullptr, t)) << scale;
    EXPECT_TRUE(checked) << scale;
    EXPECT_EQ(dialog.okCalls, 0);
    EXPECT_FALSE(dialog.IsOpen());
  }
}

// A click on OK that refuses leaves its tip up after the click; the next press elsewhere hides it.
// Every button, check box, radio button and field label of a dialog gets a mnemonic of its own:
// OK and Cancel their first letters, the others a free first letter of a word, else any free
// letter; a new text keeps the letter where it has it.
TEST_F(DialogTemplateTest, EachLabelAndButtonGetsAMnemonicNoOtherControlOfTheDialogHolds) {
  PaymentDialog dialog;
  Backend()->ScriptModalStep([&] {
    auto letter = [&](int id) -> char {
      auto* c = static_cast<LCocoaControl*>(LFindControl(dialog.m_view, id));
      return c && c->Mnemonic() >= 0 ? static_cast<char>(tolower(c->Text()[c->Mnemonic()])) : 0;
    };
    const struct {
      int id;
      char letter;
    } expected[] = {{kLCmdOK, 'o'},
                    {kLCmdCancel, 'c'},
                    {PaymentDialog::kNameLabel, 'r'},
                    {PaymentDialog::kAmountLabel, 'a'},
                    {PaymentDialog::kDateLabel, 'd'},
                    {PaymentDialog::kDaysLabel, 't'},  // "Days to clear:": D is taken
                    {PaymentDialog::kEmail, 'e'},
                    {PaymentDialog::kCash, 's'},  // C and a are taken
                    {PaymentDialog::kCheque, 'h'},
                    {PaymentDialog::kGroup, 0},  // a group box takes none
                    {PaymentDialog::kName, 0}};
    for (const auto& e : expected) EXPECT_EQ(letter(e.id), e.letter) << e.id;
    // A new text keeps the letter at its word start where it has it, else loses it.
    LSetControlText(&dialog, PaymentDialog::kCheque, "Bank Cheque");
    EXPECT_EQ(letter(PaymentDialog::kCheque), 'h');
    LSetControlText(&dialog, PaymentDialog::kEmail, "Post it");
    EXPECT_EQ(letter(PaymentDialog::kEmail), 0);
    LHeadlessDriver::ClickControl(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, PaymentDialog::Template()));
}

TEST_F(DialogTemplateTest, TheTipOfAClickedOKStaysUpUntilTheNextPress) {
  PaymentDialog dialog;
  bool checked = false;
  Backend()->ScriptModalStep([&] {
    Type(dialog, PaymentDialog::kAmount, "12a");
    LHeadlessDriver::ClickControl(&dialog, kLCmdOK);
    LHeadlessDriver::Settle();
    EXPECT_EQ(dialog.BubbleTipTarget(), PaymentDialog::kAmount);
    EXPECT_TRUE(dialog.BubbleTipPanel() && dialog.BubbleTipPanel()->IsShown()) << "hidden by the click that showed it";
    LHeadlessDriver::ClickControl(&dialog, PaymentDialog::kEmail);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(dialog.BubbleTipPanel()->IsShown()) << "a later press hides it";
    checked = true;
    LHeadlessDriver::ClickControl(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, PaymentDialog::Template()));
  EXPECT_TRUE(checked);
}

TEST_F(DialogTemplateTest, OKIsRefusedWithTheMessageOfTheFirstWrongFieldUntilAllAreRight) {
  PaymentDialog dialog;
  ASSERT_TRUE(LRegionalSettingsFromLocale("de_DE.UTF-8", &dialog.settings)) << "locales-all";
  struct Step {
    int field;
    const char* text;
    const char* message;  // the bubble after pressing Return; null: the dialog ends
    int target;
  } steps[] = {
      {PaymentDialog::kAmount, "12a", "Enter a proper currency value.", PaymentDialog::kAmount},
      {PaymentDialog::kAmount, "1.234,50", "Please enter a valid date.", PaymentDialog::kDate},
      {PaymentDialog::kDate, "31.02.2026", "Please enter a valid date.", PaymentDialog::kDate},
      {PaymentDialog::kDate, "28.02.2026", "You can only type a number here.", PaymentDialog::kDays},
      {PaymentDialog::kDays, "366", "Please only enter number from 1 to 365.", PaymentDialog::kDays},
      {PaymentDialog::kDays, "30", nullptr, 0},
  };
  std::vector<std::string> seen;
  Backend()->ScriptModalStep([&] {
    for (const Step& s : steps) {
      Type(dialog, s.field, s.text);
      LHeadlessDriver::PressKey(dialog.m_platformWindow, 0xff0d);  // Return: the default button
      LHeadlessDriver::Settle();
      if (!s.message) break;
      EXPECT_TRUE(dialog.IsOpen()) << s.text;
      EXPECT_EQ(dialog.BubbleTipTarget(), s.target) << s.text;
      seen.push_back(dialog.BubbleTipText());
      EXPECT_EQ(dialog.m_platformWindow->FirstResponder(), LFindControl(dialog.m_view, s.target));
    }
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, PaymentDialog::Template()));
  ASSERT_EQ(seen.size(), 5u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].message) << i;
  EXPECT_EQ(dialog.amount, 123450);
  EXPECT_EQ(dialog.days, 30);
  char stored[16];
  time_t t = dialog.date;
  struct tm local;
  localtime_r(&t, &local);
  strftime(stored, sizeof stored, "%Y-%m-%d", &local);
  EXPECT_STREQ(stored, "2026-02-28");
  EXPECT_EQ(dialog.okCalls, 6);
}

TEST_F(DialogTemplateTest, ARunOverAnOwnerMakesItsChildAndTheMenuLockHoldsOverNestedRuns) {
  g_menuStates.clear();
  LSetMainMenuEnabler(&RecordMenu);
  RecordingWindow owner;
  owner.Open();
  PaymentDialog outer;
  unsigned levelsInner = 0, levelsOuter = 0;
  Backend()->ScriptModalStep([&] {
    levelsOuter = LModalLevelCount();
    EXPECT_EQ(outer.m_platformWindow->ParentWindow(), owner.m_platformWindow);
    EXPECT_FALSE(owner.m_platformWindow->Enabled());
    // A dialog opened from this one, over it.
    PaymentDialog inner;
    Backend()->ScriptModalStep([&] {
      levelsInner = LModalLevelCount();
      LHeadlessDriver::ChooseCommand(&inner, kLCmdCancel);
    });
    EXPECT_FALSE(inner.DoModal(LFindControl(outer.m_view, PaymentDialog::kName), PaymentDialog::Template()));
    EXPECT_EQ(g_menuStates, std::vector<bool>{false});  // still locked by the outer run
    LHeadlessDriver::ClickControl(&outer, kLCmdCancel);
  });
  EXPECT_FALSE(outer.DoModal(owner.m_view, PaymentDialog::Template()));
  EXPECT_EQ(levelsOuter, 1u);
  EXPECT_EQ(levelsInner, 2u);
  EXPECT_EQ(LModalLevelCount(), 0u);
  EXPECT_EQ(g_menuStates, (std::vector<bool>{false, true}));
  EXPECT_TRUE(owner.m_platformWindow->ChildWindows().empty());
  EXPECT_TRUE(owner.m_platformWindow->Enabled());
  owner.Destroy();
}

// A dialog that places itself in OnCreate and is not moved afterwards.
class SelfPlacingDialog : public RecordingWindow {
 public:
  void OnCreate() override {
    m_platformWindow->SetFrame({15, 40, m_platformWindow->Frame().width, m_platformWindow->Frame().height});
    m_placementState = 2;
  }
};

TEST_F(DialogTemplateTest, OnCreateThatPlacesTheWindowIsNotRecentredAndAFixedSizeDialogDoubles) {
  SelfPlacingDialog placed;
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Placed", 200, 100, nullptr, true);
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(placed.m_platformWindow->Frame().x, 15);
    EXPECT_NE(placed.m_platformWindow->StyleMask() & kLStyleClosable, 0u);
    LHeadlessDriver::ClickCloseBox(placed.m_platformWindow);
  });
  EXPECT_FALSE(placed.DoModal(nullptr, t));

  RecordingWindow fixed;
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(fixed.m_platformWindow->Frame().width, 400);
    EXPECT_EQ(fixed.m_platformWindow->Frame().height, 200);
    LHeadlessDriver::ChooseCommand(&fixed, kLCmdOK);
  });
  EXPECT_TRUE(fixed.DoModalFixedSize(nullptr, 200, 100));
}

TEST_F(DialogTemplateTest, TemplateTitlesAreCutAtACharacterBoundary) {
  std::string longTitle(258, 'x');
  longTitle += "\xE2\x82\xAC";  // a euro sign across the 259-byte limit
  LDialogTemplate t;
  LDialogTemplate::Set(&t, longTitle.c_str(), 100, 100, nullptr, false);
  EXPECT_EQ(strlen(t.title), 258u);
}

}  // namespace
