// The text prompt and the entry dialog in the headless backend, played by scripted steps: the
// texts they show, what OK and Cancel leave in the caller's buffer, the Help button, the
// pull-down and combo-box forms with fixed, owned and remembered choices.
#include "ui/window/text_prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/history.h"

namespace {

// Plays each prompt from start to end: a test queues a step, makes the blocking call that opens
// the dialog, and the step then checks the controls, edits them and presses a button. The step has
// to be queued before the call, because the call returns only once the dialog has ended. What the
// caller gets is checked afterwards: the returned bool, the text buffer, which carries the
// starting text in and the answer out, and for combo boxes the stored history.
class TextPromptsTest : public HeadlessWindowTest {
 protected:
  // The dialog that runs modally now.
  static LWindow* Dialog() {
    // Null when nothing runs modally; WhileShown turns that into a failed assertion before check
    // can use it.
    LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
    return modal ? LWindowOfView(modal->ContentView()) : nullptr;
  }
  static std::string Text(LWindow* w, int id) {
    char buffer[260];
    // "(none)" tells a failed read apart from a control whose text is empty.
    return LGetControlText(w, id, buffer, sizeof buffer) ? buffer : "(none)";
  }
  static LHeadlessViewPeer* PeerOf(LWindow* w, int id) {
    // The control must exist, since the lookup's result is used directly.
    return static_cast<LHeadlessViewPeer*>(LFindControl(w->m_view, id)->Peer());
  }
  // Runs check while the dialog is up, then presses the button.
  void WhileShown(std::function<void(LWindow*)> check, int button) {
    // Both captures are copies because the step runs after WhileShown has returned. A failed
    // ASSERT inside check leaves only check, so the button is still pressed and the dialog can
    // end.
    Backend()->ScriptModalStep([check, button] {
      LWindow* d = Dialog();
      ASSERT_NE(d, nullptr);
      check(d);
      EXPECT_TRUE(LHeadlessDriver::ClickControl(d, button));
    });
  }
};

TEST_F(TextPromptsTest, ThePromptShowsItsTextsAndOKTakesTheTypedText) {
  char text[260] = "Amount";
  WhileShown([this](LWindow* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Enter New Column Name");
    EXPECT_EQ(Text(d, LTextPromptDialog::kLabelId), "Enter new column name:");
    EXPECT_EQ(Text(d, LTextPromptDialog::kInputId), "Amount");
    EXPECT_EQ(PeerOf(d, LTextPromptDialog::kInputId)->Placeholder(), "Column name");
    EXPECT_EQ(Text(d, kLCmdOK), "Rename");
    EXPECT_FALSE(PeerOf(d, kLCmdHelp)->Hidden());
    EXPECT_EQ(d->m_platformWindow->ParentWindow(), window.m_platformWindow);
    EXPECT_EQ(LModalLevelCount(), 0u);  // no main menu in this test: the lock keeps no count
    // Type replaces the whole text: "Amount" ends up as "Net amount", with nothing of the old text
    // kept.
    ASSERT_TRUE(PeerOf(d, LTextPromptDialog::kInputId)->Type("Net amount"));
  }, kLCmdOK);
  EXPECT_TRUE(LPromptForText(text, "Enter New Column Name", window.m_view, "Enter new column name:",
                             "editcolumngroupname", "Column name", "Rename"));
  EXPECT_STREQ(text, "Net amount");
}

TEST_F(TextPromptsTest, WithoutALabelOrHelpTheTitleIsTheLabelAndCancelKeepsTheBuffer) {
  char text[260] = "INV-1";
  WhileShown([](LWindow* d) {
    // Without a label the prompt shows its title with a colon added; the entry dialog further down
    // shows its title unchanged.
    EXPECT_EQ(Text(d, LTextPromptDialog::kLabelId), "Find Credit Note:");
    EXPECT_TRUE(PeerOf(d, kLCmdHelp)->Hidden());
    ASSERT_TRUE(PeerOf(d, LTextPromptDialog::kInputId)->Type("something else"));
  }, kLCmdCancel);
  EXPECT_FALSE(LPromptForText(text, "Find Credit Note", window.m_view, nullptr, nullptr, nullptr, "OK"));
  EXPECT_STREQ(text, "INV-1");

  // A typed text longer than the buffer ends at a character boundary within 259 bytes.
  std::string longText;
  while (longText.size() < 300) longText += "\xE2\x82\xAC";  // €
  // Capturing longText by reference works because the step runs during the call below, while the
  // string is still alive.
  WhileShown([&](LWindow* d) { ASSERT_TRUE(PeerOf(d, LTextPromptDialog::kInputId)->Type(longText.c_str())); },
             kLCmdOK);
  EXPECT_TRUE(LPromptForText(text, "Find Credit Note", window.m_view, nullptr, nullptr, nullptr, "OK"));
  // Each € takes 3 bytes, so 86 of them make 258; an 87th would need 261, more than the 259 that
  // fit before the terminator.
  EXPECT_EQ(strlen(text), 258u);
  EXPECT_EQ(std::string(text), longText.substr(0, 258));
}

TEST_F(TextPromptsTest, TheEntryDialogOffersAPullDownOfFixedOrOwnedChoices) {
  // The null ends the list. The empty first entry counts as a choice, which gives 3 entries and
  // puts "MK" at index 2, selected because the buffer holds it.
  static const char* const kIds[] = {"", "JS", "MK", nullptr};
  char text[260] = "MK";
  LEntryDialog dialog;
  dialog.Set(text, nullptr, kIds, "Change Salesperson", "Select New Salesperson", false, "changesalesperson");
  WhileShown([](LWindow* d) {
    EXPECT_EQ(Text(d, LEntryDialog::kLabelId), "Select New Salesperson");
    EXPECT_EQ(LFindComboBox(d, LEntryDialog::kComboBoxId), nullptr) << "only the control in use";
    EXPECT_EQ(LPullDownGetCount(d, LEntryDialog::kPullDownId), 3);
    EXPECT_EQ(LPullDownGetSelection(d, LEntryDialog::kPullDownId), 2);
    LPullDownSelect(d, LEntryDialog::kPullDownId, 1);
  }, kLCmdOK);
  EXPECT_TRUE(dialog.DoModal(window.m_view));
  EXPECT_STREQ(text, "JS");

  LEntryDialog owned;
  owned.m_ownedList = {"", "North", "South"};
  // Both list arguments are null, so the choices come from m_ownedList.
  owned.Set(text, nullptr, nullptr, "Change Region", nullptr, false, nullptr);
  WhileShown([](LWindow* d) {
    EXPECT_EQ(Text(d, LEntryDialog::kLabelId), "Change Region");
    EXPECT_EQ(LPullDownGetCount(d, LEntryDialog::kPullDownId), 3);
    // Choosing the empty entry is still an accepted answer: DoModal returns true and "JS" is
    // overwritten with "".
    LPullDownSelect(d, LEntryDialog::kPullDownId, 0);
  }, kLCmdOK);
  EXPECT_TRUE(owned.DoModal(window.m_view));
  EXPECT_STREQ(text, "") << "the empty choice";
}

TEST_F(TextPromptsTest, AComboBoxWithAHistoryRemembersWhatOKTook) {
  // Stored items are numbered from 1, and Count says how many there are.
  LSetCurrentUserSetting("SearchHistory", "Count", "2");
  LSetCurrentUserSetting("SearchHistory", "Item 1", "Smith");
  LSetCurrentUserSetting("SearchHistory", "Item 2", "Jones");
  char text[260] = "";
  LEntryDialog dialog;
  dialog.Set(text, "SearchHistory", nullptr, "Find Customer", "Name:", true, nullptr);
  WhileShown([](LWindow* d) {
    EXPECT_EQ(LComboBoxGetCount(d, LEntryDialog::kComboBoxId), 2);
    LComboBoxSetText(d, LEntryDialog::kComboBoxId, "Brown");
  }, kLCmdOK);
  EXPECT_TRUE(dialog.DoModal(window.m_view));
  EXPECT_STREQ(text, "Brown");
  // The accepted text goes in front and the older entries keep their order behind it.
  EXPECT_EQ(LReadHistoryEntries("SearchHistory"), (std::vector<std::string>{"Brown", "Smith", "Jones"}));

  // Cancel remembers nothing and leaves the buffer.
  LEntryDialog again;
  again.Set(text, "SearchHistory", nullptr, "Find Customer", "Name:", true, nullptr);
  WhileShown([](LWindow* d) { LComboBoxSetText(d, LEntryDialog::kComboBoxId, "Green"); }, kLCmdCancel);
  EXPECT_FALSE(again.DoModal(window.m_view));
  EXPECT_STREQ(text, "Brown");
  // Storing "Green" would have made this 4.
  EXPECT_EQ(LReadHistoryEntries("SearchHistory").size(), 3u);
}

}  // namespace
