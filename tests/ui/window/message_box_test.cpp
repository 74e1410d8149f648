// Message and question boxes in the headless backend, answered by scripted alerts: the results of
// every wrapper, the texts and buttons each shows, the check box written back, the owner window
// shown first, and the menu lock over a box opened while another is up.
#include "ui/window/message_box.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Drives the box functions with answers queued beforehand and then reads the backend's record of
// the alerts it was asked to show. Since a box is modal, its answer has to be scripted before the
// call that opens it; that call takes the answer and returns its result. The fixture keeps one
// open window to act as owner, and the menu enabler it clears afterwards is shared state that
// would outlive a test.
class MessageBoxTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
  }
  void TearDown() override {
    LSetMainMenuEnabler(nullptr);
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // Needs at least one alert already shown, because it takes back() of the list.
  const LHeadlessBackend::ShownAlert& Last() { return Backend()->ShownAlerts().back(); }
  RecordingWindow window;
};

// An answer is an index into the buttons as shown, which can differ from the order they are passed
// in. LAskSecondOfTwo is given No, Yes and shows Yes, No, so answer 1 presses No and yields 1. The
// three-button box is given Save, Discard, Cancel and shows Save, Cancel, Discard; its result is
// the shown index plus one, so Discard at index 2 gives 3.
TEST_F(MessageBoxTest, EachWrapperShowsItsButtonsAndMapsTheAnswer) {
  LCocoaView* v = nullptr;
  struct Case {
    const char* name;
    std::function<int(LCocoaView*)> call;  // the wrapper's result as a number
    // Closing the three-button box gives 2, the same result as pressing Cancel.
    int answer;                            // the button the user presses, -1 for closing
    int expected;
    // The ask and three-button boxes use 1, the query box 0.
    int style;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"ask, first", [](LCocoaView* v) { return int(AskWithTwoButtons(v, "Are you sure you want to delete selected items?", "Confirm delete", "Delete", "Cancel")); },
       0, 1, 1, {"Delete", "Cancel"}},
      {"ask, second", [](LCocoaView* v) { return int(AskWithTwoButtons(v, "t", "c", "Delete", "Cancel")); },
       1, 0, 1, {"Delete", "Cancel"}},
      {"ask second of two, second", [](LCocoaView* v) { return int(LAskSecondOfTwo(v, "t", "c", "No", "Yes")); },
       1, 1, 1, {"Yes", "No"}},
      {"ask second of two, first", [](LCocoaView* v) { return int(LAskSecondOfTwo(v, "t", "c", "No", "Yes")); },
       0, 0, 1, {"Yes", "No"}},
      {"query is a warning", [](LCocoaView* v) { return int(QueryWithTwoButtons(v, "Replace shipping address with current customer address?", "Warning: Customer Shipping Address Changed", "Replace", "No")); },
       0, 1, 0, {"Replace", "No"}},
      {"three buttons, leftmost", [](LCocoaView* v) { return LShowThreeButtonBox(v, "Do you want to save this invoice as a draft?", "Save as Draft", "Save", "Discard", "Cancel"); },
       2, 3, 1, {"Save", "Cancel", "Discard"}},
      {"three buttons, beside the default", [](LCocoaView* v) { return LShowThreeButtonBox(v, "t", "c", "Save", "Discard", "Cancel"); },
       1, 2, 1, {"Save", "Cancel", "Discard"}},
      {"three buttons, closed", [](LCocoaView* v) { return LShowThreeButtonBox(v, "t", "c", "Save", "Discard", "Cancel"); },
       -1, 2, 1, {"Save", "Cancel", "Discard"}},
  };
  for (const Case& c : cases) {
    v = window.m_view;
    Backend()->ScriptAlertAnswer(c.answer);
    EXPECT_EQ(c.call(v), c.expected) << c.name;
    EXPECT_EQ(Last().buttons, c.buttons) << c.name;
    EXPECT_EQ(Last().style, c.style) << c.name;
    EXPECT_EQ(Last().parent, window.m_platformWindow->Peer()) << c.name;
  }
  // Entry 0 belongs to the first case. The wrappers take the text before the caption, while the
  // alert carries the caption as its message and the text as its informative part.
  EXPECT_EQ(Backend()->ShownAlerts()[0].messageText, "Confirm delete");
  EXPECT_EQ(Backend()->ShownAlerts()[0].informativeText,
            "Are you sure you want to delete selected items?");
}

TEST_F(MessageBoxTest, PlainBoxesCarryTheProductNameOrTheirCaptionAndReturnOneOnReturn) {
  Backend()->ScriptAlertAnswer(0);
  LShowErrorMessage(&window, "The file could not be saved.");
  EXPECT_EQ(Last().messageText, "Quillmere");
  EXPECT_EQ(Last().style, kLAlertCritical);
  EXPECT_EQ(Last().buttons, std::vector<std::string>{"OK"});
  Backend()->ScriptAlertAnswer(0);
  LShowWarningMessage(&window, "Low disk space.");
  EXPECT_EQ(Last().style, kLAlertWarning);
  Backend()->ScriptAlertAnswer(0);
  // Takes no window, hence the null parent checked below.
  LShowErrorMessageUnowned("No business is open.", "Open Business");
  EXPECT_EQ(Last().messageText, "Open Business");
  EXPECT_EQ(Last().title, "Open Business") << "the caption titles the box's window";
  EXPECT_EQ(Last().parent, nullptr);
  Backend()->ScriptAlertAnswer(0);
  LShowInfoMessage(&window, "Done.", "");
  EXPECT_EQ(Last().title, "Quillmere") << "a box without a caption carries the program's name";

  LMessageBox box(window.m_view, "", "Saved");
  Backend()->ScriptAlertAnswer(0);
  // Show() counts buttons from one: answer 0 is reported as 1.
  EXPECT_EQ(box.Show(), 1);
  EXPECT_FALSE(box.m_checkBoxState);  // no check box shown
  // Five answers were queued for five boxes, so a leftover would mean that a box never asked.
  EXPECT_EQ(Backend()->ScriptedAlertsLeft(), 0u);
}

TEST_F(MessageBoxTest, TheCheckBoxStateComesBackAndIsFalseWithoutACheckBox) {
  // Works in both directions: its value sets the box's initial tick, and the user's final tick is
  // written back. It goes in as false and comes out true, then goes in as true and comes out
  // false.
  bool all = false;
  Backend()->ScriptAlertAnswer(0, true);
  EXPECT_TRUE(AskWithTwoButtonsAndCheckBox(window.m_view, "A file of that name exists.", "File Exists",
                                           "Do this for all conflicts", &all, "Overwrite", "No"));
  EXPECT_TRUE(all);
  EXPECT_TRUE(Last().showCheckBox);
  EXPECT_EQ(Last().checkBoxCaption, "Do this for all conflicts");
  EXPECT_FALSE(Last().checkBoxStateShown);

  Backend()->ScriptAlertAnswer(1, false);
  EXPECT_FALSE(AskWithTwoButtonsAndCheckBox(window.m_view, "t", "c", "all", &all, "Overwrite", "No"));
  EXPECT_TRUE(Last().checkBoxStateShown);
  EXPECT_FALSE(all);

  // A user's tick on a box that showed no check box counts for nothing.
  LMessageBox box(window.m_view, "t", "c");
  // Preset to true, so the false expected afterwards has to come from Show() itself.
  box.m_checkBoxState = true;
  Backend()->ScriptAlertAnswer(0, true);
  box.Show();
  EXPECT_FALSE(box.m_checkBoxState);
}

// Global because the enabler is a plain function pointer, and a lambda with captures cannot become
// one.
std::vector<bool> g_menu;

TEST_F(MessageBoxTest, ABoxInsideABoxKeepsTheMenuLockedAndAHiddenOwnerIsShownFirst) {
  LSetMainMenuEnabler(+[](bool enabled) { g_menu.push_back(enabled); });
  // Emptied after the enabler is installed, so the lists compared below hold later calls alone.
  g_menu.clear();
  window.m_platformWindow->OrderOut();
  unsigned innerLevels = 0;
  // The callback runs while the outer box is up. It queues an answer for a second box and opens
  // it, and that box's own callback reads the level count at its deepest point, 2.
  Backend()->ScriptAlertAnswer(0, false, [&] {
    EXPECT_TRUE(window.m_platformWindow->IsVisible());
    Backend()->ScriptAlertAnswer(0, false, [&] { innerLevels = LModalLevelCount(); });
    LShowInfoMessage(&window, "inner", "Inner");
    // The inner box has closed by now, yet no true has been added: the menu is released when the
    // outer box ends.
    EXPECT_EQ(g_menu, std::vector<bool>{false});
  });
  LShowInfoMessage(&window, "outer", "Outer");
  EXPECT_EQ(innerLevels, 2u);
  EXPECT_EQ(g_menu, (std::vector<bool>{false, true}));
  EXPECT_EQ(LModalLevelCount(), 0u);
}

TEST_F(MessageBoxTest, AnUnexpectedBoxFailsTheTestInsteadOfHanging) {
  int result = 0;
  // Passes when the statement raises one non-fatal failure containing the given text. This form of
  // the macro may assign to a local variable, which the fatal form cannot.
  EXPECT_NONFATAL_FAILURE(result = LShowThreeButtonBox(window.m_view, "t", "c", "A", "B", "C"),
                          "no scripted step");
  // Without a scripted answer the call still returns, with the same 2 that closing the box gives.
  EXPECT_EQ(result, 2);
}

}  // namespace
