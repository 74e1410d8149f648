// The choice dialog in the headless backend: Return takes the default choice, a click ends the
// dialog with that row's ID, Cancel and Escape give -1 unless cancelling is forbidden, and the
// size follows the widest choice.
#include "ui/window/choice_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "ui/controls/controls.h"

namespace {

// The row with ID 0 ends the list, so 0 cannot be a choice of its own. The buttons are numbered by
// position from 200, whatever the rows' IDs: 2002 is on button 200, 2003 on 201 and 2004 on 202.
const LChoiceRow kRecordOptions[] = {
    {2002, "Email Credit Note to Email Address", "Sends the credit note as a PDF"},
    {2003, "Print to Printer", nullptr},
    {2004, "Record", "Records the credit note without printing"},
    {0, nullptr, nullptr},
};

class ChoiceDialogTest : public HeadlessTest {};

TEST_F(ChoiceDialogTest, ReturnTakesTheDefaultChoiceAndAClickTakesAnother) {
  // A defaultId of 0 makes the first row the default. With 2004, the third row's button 202 is the
  // default and Return (keysym 0xff0d) gives 2004. A click on 201 gives 2003 although 200 stays
  // the default.
  struct Case {
    int defaultId;
    std::function<void(LChoiceDialog&)> step;
    int expected;
    int defaultButton;
  } cases[] = {
      {0, [](LChoiceDialog& d) { LHeadlessDriver::PressKey(d.m_platformWindow, 0xff0d); }, 2002, 200},
      {2004, [](LChoiceDialog& d) { LHeadlessDriver::PressKey(d.m_platformWindow, 0xff0d); }, 2004, 202},
      {0, [](LChoiceDialog& d) { LHeadlessDriver::ClickControl(&d, 201); }, 2003, 200},
      {0, [](LChoiceDialog& d) { LHeadlessDriver::ClickControl(&d, kLCmdCancel); }, -1, 200},
      {0, [](LChoiceDialog& d) { LHeadlessDriver::PressKey(d.m_platformWindow, kLKeysymEscape); }, -1, 200},
  };
  for (const Case& c : cases) {
    LChoiceDialog dialog(nullptr, "Record Option", "How do you want to record this credit note?", "",
                         kRecordOptions, c.defaultId);
    // Starts false, so a step that never ran fails the check after DoModal too.
    bool defaultShown = false;
    Backend()->ScriptModalStep([&] {
      // Read before the case's step, because that step ends the dialog.
      auto* peer = static_cast<LHeadlessViewPeer*>(LFindControl(dialog.m_view, c.defaultButton)->Peer());
      defaultShown = peer->IsDefaultButton();
      EXPECT_EQ(dialog.m_platformWindow->StyleMask() & kLStyleClosable, 0u);
      c.step(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.expected;
    EXPECT_TRUE(defaultShown) << c.expected;
  }
  EXPECT_EQ(kRecordOptions[0].id, 2002);  // the caller's rows are left as they were
}

TEST_F(ChoiceDialogTest, WithoutCancelOnlyAChoiceEndsTheDialog) {
  LChoiceDialog dialog(nullptr, "Save Customer", "This customer has changed.", "Choose what to do.",
                       kRecordOptions, 0);
  // Called before DoModal, so the dialog comes up without a Cancel button at all.
  dialog.DisallowCancel();
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(LFindControl(dialog.m_view, kLCmdCancel), nullptr);
    LHeadlessDriver::PressKey(dialog.m_platformWindow, kLKeysymEscape);
    LHeadlessDriver::ClickCloseBox(dialog.m_platformWindow);
    // Sent directly, as there is no button to click: the command itself has to be ignored, just
    // like Escape and the close box before it.
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
    // Lets pending events finish, so that a close merely delayed would be noticed by the check
    // that follows.
    LHeadlessDriver::Settle();
    EXPECT_TRUE(dialog.IsOpen());
    LHeadlessDriver::ClickControl(&dialog, 202);
  });
  EXPECT_EQ(dialog.DoModal(), 2004);
}

TEST_F(ChoiceDialogTest, TheTextTakesItsRowOnlyWhenThereIsOneAndAWideCaptionWidensTheDialog) {
  // Runs a whole dialog only to measure it. The frames are read inside the modal step, while the
  // window and its controls exist, and handed out through the pointers.
  auto layout = [&](const char* text, const LChoiceRow* rows, double* width, int* firstButtonY) {
    LChoiceDialog dialog(nullptr, "Enter payments", "Heading", text, rows, 0);
    Backend()->ScriptModalStep([&] {
      *width = dialog.m_platformWindow->Frame().width;
      *firstButtonY = int(LFindControl(dialog.m_view, 200)->Frame().y);
      EXPECT_EQ(LFindControl(dialog.m_view, LChoiceDialog::kTextId) != nullptr, *text != 0);
      LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), -1);
  };
  double narrow = 0, wide = 0, withText = 0;
  int yPlain = 0, yText = 0, unused = 0;
  layout("", kRecordOptions, &narrow, &yPlain);
  layout("Some explanation", kRecordOptions, &withText, &yText);
  // Y grows downwards, so the larger value means the text row pushed the first button down. A
  // short text leaves the width alone.
  EXPECT_GT(yText, yPlain);
  EXPECT_EQ(withText, narrow);
  // Must outlive wideRows, which holds only a pointer to its characters.
  std::string longCaption(200, 'W');
  const LChoiceRow wideRows[] = {{1, longCaption.c_str(), nullptr}, {0, nullptr, nullptr}};
  layout("", wideRows, &wide, &unused);
  EXPECT_GT(wide, narrow);
  // 200 letters at 7 points each need at least 1400 points.
  EXPECT_GE(wide, 200 * 7);  // the caption's width in the headless font
}

}  // namespace
