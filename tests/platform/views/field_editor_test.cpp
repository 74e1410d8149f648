// The editors of text inputs in the headless backend: Tab moving the focus through a window's
// inputs (never typing a tab), the focus command when editing starts, a paste replaced by a
// command, the prompt's place, and the digits-only text-view delegate.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/controls.h"
#include "platform/views/field_editor.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kFirst = 10, kSecond = 11, kThird = 12, kButton = 13 };

class FieldEditorTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LCreateTextInput(&window, kFirst, "", {10, 10, 200, 24});
    LCreateButton(&window, kButton, "Go", {220, 10, 80, 24});
    LCreateTextInput(&window, kSecond, "", {10, 40, 200, 24});
    LCreateTextInput(&window, kThird, "", {10, 70, 200, 24});
    for (int id : {kFirst, kSecond, kThird}) LSetFocusCommand(&window, id, 100 + id);
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaView* Responder() { return window.m_platformWindow->FirstResponder(); }
  LCocoaView* Input(int id) { return LFindControl(window.m_view, id); }
  RecordingWindow window;
};

TEST_F(FieldEditorTest, TabMovesTheFocusThroughTheInputsAndTypesNoTab) {
  LFocusControl(&window, kFirst);
  EXPECT_EQ(window.Log(), "cmd:110 update update");  // editing starts: the focus command
  window.log.clear();
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff09);
  EXPECT_EQ(Responder(), Input(kSecond));     // the button is passed over
  EXPECT_EQ(window.Log(), "cmd:10 update update cmd:111 update update");  // the first input ends its edit
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff09);
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff09);
  EXPECT_EQ(Responder(), Input(kFirst));      // round again
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xfe20, kKeyModShift);
  EXPECT_EQ(Responder(), Input(kThird));
  char text[260];
  for (int id : {kFirst, kSecond, kThird}) EXPECT_STREQ(LGetControlText(&window, id, text, sizeof text), "");
  // A hidden or disabled input is passed over as well.
  LShowControl(&window, kFirst, false);
  LEnableControl(&window, kSecond, false);
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff09);
  EXPECT_EQ(Responder(), Input(kThird));
}

TEST_F(FieldEditorTest, APasteReplacedByACommandLeavesTheTextAlone) {
  EXPECT_TRUE(LPasteIntoControl(&window, kFirst, "12"));
  LSetPasteCommand(&window, kFirst, 500);
  window.log.clear();
  EXPECT_FALSE(LPasteIntoControl(&window, kFirst, "34"));
  char text[260];
  EXPECT_STREQ(LGetControlText(&window, kFirst, text, sizeof text), "12");
  EXPECT_EQ(window.Log(), "cmd:500 update update");
  LSetPasteCommand(&window, kFirst, -1);
  EXPECT_TRUE(LPasteIntoControl(&window, kFirst, "34"));
  EXPECT_STREQ(LGetControlText(&window, kFirst, text, sizeof text), "1234");
}

TEST_F(FieldEditorTest, AClickSendsTheClickCommandAndLeavingCollapsesTheSelection) {
  LSetClickCommand(&window, kSecond, 600);
  auto* input = static_cast<LCocoaTextInputImpl*>(LFindControlOf(&window, kSecond));
  LCocoaTextInputFieldEditor* editor = LCocoaTextInputFieldEditor::EditorOf(input);
  EXPECT_EQ(LCocoaTextInputFieldEditor::EditorOf(input), editor);  // one editor per input
  editor->MouseDown();
  EXPECT_EQ(Responder(), input);
  EXPECT_EQ(window.Log(), "cmd:111 update update cmd:600 update update");
  editor->SetSelection(2, 3);
  LFocusControl(&window, kThird);
  EXPECT_EQ(editor->SelectionStart(), 0u);
  EXPECT_EQ(editor->SelectionLength(), 0u);
}

TEST(FieldEditorPrompt, ThePromptIsCentredOnOneLineOfTheFont) {
  // 13 points at the ratio 17/13 is a line of 17: 2 points above it in a 21-point input.
  EXPECT_EQ(LCocoaTextInputFieldEditor::PromptRect({0, 0, 200, 21}, 13, 17.0 / 13.0), (LPointRect{7, 2, 200, 21}));
  EXPECT_EQ(LCocoaTextInputFieldEditor::PromptRect({5, 10, 100, 24}, 13, 0), (LPointRect{12, 13.5, 100, 24}));
}

TEST(TextViewDelegate, OnlyDigitsGoInWhenAskedAndDeletingAlwaysDoes) {
  struct Case {
    const char* replacement;
    bool digitsOnly;
    bool allowed;
  };
  const Case cases[] = {
      {"12", true, true},   {"1.5", true, false}, {"-3", true, false}, {"", true, true},
      {"\xd9\xa3", true, false},  // an Arabic-Indic digit is no 0-9
      {"1.5", false, true}, {"abc", false, true},
  };
  for (const Case& c : cases) {
    LCocoaTextViewDelegate delegate;
    delegate.SetAllowsPositiveIntegersOnly(c.digitsOnly);
    EXPECT_EQ(delegate.ShouldChangeText(0, 1, c.replacement), c.allowed) << c.replacement << c.digitsOnly;
  }
}

}  // namespace
