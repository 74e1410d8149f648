// Pull-down lists and combo boxes in the headless backend: item indexes around separators,
// insertion and deletion keeping the selection, the full title of the selection, and the user's
// choices and typing through the peers with the commands they send.
#include "ui/controls/choice_controls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/combo_box.h"
#include "platform/views/popup_button.h"
#include "platform/views/tab_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/headless_window_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Drives a pull-down list and a combo box from two sides: code reaches them by window and control
// ID, while the tests stand in for the user through LHeadlessChoicePeer or the combo box itself.
// What the controls send comes back as entries in the RecordingWindow's log, which the fixture
// empties after set-up so that a test sees just what it caused. A second group does the same for a
// tab view and follows a page from the window's view into its tab.
enum { kPull = 30, kChoiceControlsCombo = 31, kComboChanged = 401, kComboDropDown = 402 };

class ChoiceControlsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LCreatePullDown(&window, kPull, {10, 10, 120, 24});
    LCreateComboBox(&window, kChoiceControlsCombo, 10, 40, 160);
    // Settling comes before the clear: events still pending from opening and creating would
    // otherwise land in the emptied log and be taken for the test's own.
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    // A non-null m_view marks a window that still has to be destroyed, so a test may destroy it
    // itself. This runs before the base tear-down, the reverse of SetUp.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  std::string Item(int index) {
    // The buffer is local, so the text is returned as a std::string, copied before the buffer goes
    // away.
    char buffer[260];
    return LPullDownGetItemText(&window, kPull, index, buffer);
  }
  // The commands the window received, in order.
  std::string Commands() {
    std::string all;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. Other log
    // entries are dropped, and the rest are joined by single spaces, as in "cmd:402 cmd:401".
    for (const std::string& s : window.log)
      if (s.rfind("cmd:", 0) == 0) all += (all.empty() ? "" : " ") + s;
    return all;
  }
  LCocoaPullDownListImpl* Pull() { return LFindPullDown(&window, kPull); }
  RecordingWindow window;
};

TEST_F(ChoiceControlsTest, PullDownIndexesSkipSeparatorsAndFollowInsertsAndDeletes) {
  EXPECT_EQ(LPullDownAddItem(&window, kPull, "A"), 0);
  EXPECT_EQ(LPullDownGetCount(&window, kPull), 1);
  // The separator takes a place in the list but no index: B, added third, is still found at 1, and
  // the count stays 2.
  Pull()->AddItemSeparator();
  LPullDownAddItem(&window, kPull, "B");
  EXPECT_EQ(LPullDownFindItem(&window, kPull, "B"), 1);
  EXPECT_EQ(LPullDownGetCount(&window, kPull), 2);
  Pull()->ClearSeparators();
  LPullDownAddItem(&window, kPull, "C");
  LPullDownSelect(&window, kPull, 1);  // B
  // Inserting before the selection moves it along with its item: A, B, C with B selected at 1
  // becomes A, X, B, C with B selected at 2. The check mark has to follow too.
  EXPECT_EQ(Pull()->InsertItem("X", 1), 1);
  EXPECT_EQ(Item(1), "X");
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), 2);
  EXPECT_TRUE(Pull()->IsItemChecked(2));
  EXPECT_EQ(Pull()->InsertItem("Y", 7), 4);  // no item 7: appended

  LPullDownDeleteAll(&window, kPull);
  for (const char* t : {"A", "B", "C"}) LPullDownAddItem(&window, kPull, t);
  LPullDownSelect(&window, kPull, 2);
  // Deleting B in front of the selected C pulls the selection down from 2 to 1, so it still names
  // C.
  Pull()->DeleteItemAtIndex(1);
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), 1);
  EXPECT_EQ(Item(1), "C");
  LPullDownSelect(&window, kPull, 0);
  // Here the selected item itself goes. The index stays 0 and now names C, the item that moved up
  // into its place.
  Pull()->DeleteItemAtIndex(0);
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), 0);
  EXPECT_EQ(Item(0), "C");

  // Data words: all ones without data, 0 for no item.
  EXPECT_EQ(LPullDownGetItemData(&window, kPull, 0), ~0ull);
  // 0 is also a value that can be stored, so this answer alone does not tell a missing item from
  // one whose data is 0.
  EXPECT_EQ(LPullDownGetItemData(&window, kPull, 5), 0u);
  LPullDownSetItemData(&window, kPull, 0, 77);
  EXPECT_EQ(LPullDownFindData(&window, kPull, 77), 0);

  // A text that matches no item leaves the selection alone; clearing it takes an explicit -1,
  // which also empties the button's title.
  LPullDownSelectText(&window, kPull, "nothing like it");
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), 0);
  LPullDownSelect(&window, kPull, -1);
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), -1);
  EXPECT_EQ(Pull()->ButtonTitle(), "");

  // Each kind answers the other's count neutrally.
  EXPECT_EQ(LPullDownGetCount(&window, kChoiceControlsCombo), -1);
  // The neutral values differ, -1 from the pull-down call and 0 from the combo box call, but a
  // loop running up to either count does nothing.
  EXPECT_EQ(LComboBoxGetCount(&window, kPull), 0);
}

TEST_F(ChoiceControlsTest, TheSelectedTextIsTheWholeTitleWhileTheButtonShowsItShortened) {
  const std::string title = "A payment term far too long for a button of one hundred and twenty pixels";
  LPullDownAddItem(&window, kPull, title.c_str());
  LPullDownSelect(&window, kPull, 0);
  char buffer[260];
  EXPECT_EQ(std::string(LPullDownGetSelectedText(&window, kPull, buffer)), title);
  const std::string& shown = Pull()->ButtonTitle();
  // An assertion rather than an expectation: with fewer than three characters, size() - 3 below
  // would wrap round to a huge unsigned number.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_LT(shown.size(), title.size());
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // Without its three dots, the shown text must be the beginning of the title, so the shortening
  // cuts at the end and not in the middle.
  EXPECT_EQ(title.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
}

TEST_F(ChoiceControlsTest, ChoosingOnTheScreenSendsTheControlId) {
  for (const char* t : {"Net 30", "Net 60"}) LPullDownAddItem(&window, kPull, t);
  auto* screen = static_cast<LHeadlessChoicePeer*>(Pull()->ChoicePeer());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Entries().size(), 2u);
  screen->Choose(1);
  // The comparison covers all commands since set-up, so it also shows that adding the two items
  // sent none.
  EXPECT_EQ(Commands(), "cmd:" + std::to_string(kPull));
  EXPECT_EQ(screen->Title(), "Net 60");
  EXPECT_EQ(LPullDownGetSelection(&window, kPull), 1);
}

TEST_F(ChoiceControlsTest, ComboBoxEntriesSeparatorsAndTypedTexts) {
  LComboBoxAddItem(&window, kChoiceControlsCombo, "A");
  LComboBoxAddSeparator(&window, kChoiceControlsCombo);
  LComboBoxAddItem(&window, kChoiceControlsCombo, "B");
  // Adding a text that is already listed returns the index of the present entry, here 0 for A.
  EXPECT_EQ(LComboBoxAddItem(&window, kChoiceControlsCombo, "A"), 0);  // not added twice
  EXPECT_EQ(LComboBoxGetCount(&window, kChoiceControlsCombo), 2);
  char buffer[260];
  EXPECT_STREQ(LComboBoxGetItemText(&window, kChoiceControlsCombo, 1, buffer), "B");
  LCocoaComboBoxManager* m = LFindComboBox(&window, kChoiceControlsCombo)->Manager();
  // With false as the last argument the separator counts as an entry, so index 1 names it here,
  // while the ID-based call above gives B for the same index.
  m->GetItemText(buffer, 1, false);
  EXPECT_STREQ(buffer, kLComboBoxSeparator);
  LComboBoxSelect(&window, kChoiceControlsCombo, 1);
  EXPECT_EQ(m->GetSelectedItem(), 1);
  EXPECT_STREQ(LComboBoxGetText(&window, kChoiceControlsCombo, buffer), "B");
  EXPECT_EQ(LComboBoxAddItemEx(&window, kChoiceControlsCombo, "C", 1, 1, 0), -1);  // images need an extended box
  EXPECT_EQ(LComboBoxInsertItem(&window, kChoiceControlsCombo, -1, "D"), -1);
  // Position 3 is the end when the separator counts: A, separator, B, then D. Counted without
  // separators, D is item 2.
  EXPECT_EQ(LComboBoxInsertItem(&window, kChoiceControlsCombo, 3, "D"), 3);

  // The user's choice and typing: commands, and the typed text joins the list once.
  LComboBoxSetChangeCommand(&window, kChoiceControlsCombo, kComboChanged);
  LComboBoxSetDropDownCommand(&window, kChoiceControlsCombo, kComboDropDown);
  auto* screen = static_cast<LHeadlessChoicePeer*>(LFindComboBox(&window, kChoiceControlsCombo)->ChoicePeer());
  ASSERT_NE(screen, nullptr);
  screen->Choose(0);
  // Choosing from the list opens it first, so the drop-down command comes before the change
  // command.
  EXPECT_EQ(Commands(), "cmd:" + std::to_string(kComboDropDown) + " cmd:" + std::to_string(kComboChanged));
  EXPECT_EQ(screen->Text(), "A");
  screen->Type("smtp.example.org");
  LFindComboBox(&window, kChoiceControlsCombo)->EndEditing();
  // Ending the editing a second time must not add the text again. The items are then A, B, D and
  // the typed text, which gives index 3 and a count of 4.
  LFindComboBox(&window, kChoiceControlsCombo)->EndEditing();
  EXPECT_EQ(LComboBoxFindItem(&window, kChoiceControlsCombo, "smtp.example.org"), 3);
  EXPECT_EQ(LComboBoxGetCount(&window, kChoiceControlsCombo), 4);

  // Typing an entry's exact name picks it when editing ends, once.
  window.log.clear();
  screen->Type("B");
  LFindComboBox(&window, kChoiceControlsCombo)->EndEditing();
  LFindComboBox(&window, kChoiceControlsCombo)->EndEditing();
  EXPECT_EQ(LFindComboBox(&window, kChoiceControlsCombo)->Manager()->GetSelectedItem(), 1);
  // Editing ends twice but the change command may appear once; the log is printed on failure to
  // show what else arrived.
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "cmd:" + std::to_string(kComboChanged)), 1) << window.Log();
  EXPECT_EQ(LComboBoxGetCount(&window, kChoiceControlsCombo), 4);

  window.log.clear();
  LComboBoxSetText(&window, kChoiceControlsCombo, "smtp.example.org");  // the present text: nothing happens
  EXPECT_EQ(window.Log(), "");
  LComboBoxDeleteAll(&window, kChoiceControlsCombo);
  LComboBoxAddItem(&window, kChoiceControlsCombo, "Z");
  EXPECT_EQ(LComboBoxGetCount(&window, kChoiceControlsCombo), 1);
}

TEST_F(ChoiceControlsTest, ANumberOnlyComboBoxRefusesLettersButTakesDeletions) {
  LCocoaComboBoxImpl* combo = LFindComboBox(&window, kChoiceControlsCombo);
  combo->SetIsNumeric(true);
  // ProposeText answers whether the text may stand and, if so, takes it over. After the refused
  // "1234a", Text() still gives "1234".
  EXPECT_TRUE(combo->ProposeText("1234"));
  EXPECT_FALSE(combo->ProposeText("1234a"));
  EXPECT_NE(window.Log().find("tip-hidden"), std::string::npos);
  EXPECT_EQ(combo->Text(), "1234");
  // Shorter texts pass, the empty one included, so the user can delete digits and clear the field.
  EXPECT_TRUE(combo->ProposeText("124"));
  EXPECT_TRUE(combo->ProposeText(""));
}

}  // namespace

namespace {

enum { kTabs = 50, kTabChanged = 7000 };

using TabViewTest = HeadlessWindowTest;

TEST_F(TabViewTest, TabsSelectClampedSendTheirCommandAfterTheSwitchAndShowOnePage) {
  LCreateTabView(&window, kTabs, {0, 0, 300, 300});
  LTabViewSelectTab(&window, kTabs, 2);  // no tabs: nothing
  EXPECT_EQ(LTabViewGetCount(&window, kTabs), 0);
  // The null pointer ends the list; LTabViewAddTabs is given no count.
  const char* labels[] = {"General", "Taxes", "Printing", nullptr};
  LTabViewAddTabs(&window, kTabs, labels);
  LTabViewSetSelectCommand(&window, kTabs, kTabChanged);
  LCocoaTabViewImpl* tabs = LFindTabView(&window, kTabs);
  LCocoaView* page = new LCocoaView({0, 20, 300, 280});
  // The page starts under the window's view, so AddTab has to move it: its superview afterwards is
  // the tab view.
  window.m_view->AddSubview(page);
  tabs->AddTab("Mail", page);
  // Gives up the reference that came with new. The page is used further down, so from here it
  // lives by the references its holders keep.
  page->Release();
  EXPECT_EQ(page->Superview(), tabs);
  // The page leads back to its tab through an association under kLTabPageKey, and the tab item in
  // turn to its tab view.
  auto* item = dynamic_cast<LCocoaTabViewItemImpl*>(page->Association(&kLTabPageKey));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->TabView(), tabs);
  // Mail is the fourth tab, index 3, and adding it does not select it, so its page stays hidden.
  EXPECT_TRUE(page->IsHidden());
  EXPECT_FALSE(LIsSelectedTabPage(page));

  window.log.clear();
  // Four tabs have the indexes 0 to 3, so 9 is clamped to 3, and Mail's page is shown.
  LTabViewSelectTab(&window, kTabs, 9);  // past the last: the last
  EXPECT_EQ(LTabViewGetCurrentTab(&window, kTabs), 3);
  EXPECT_FALSE(page->IsHidden());
  EXPECT_TRUE(LIsSelectedTabPage(page));
  EXPECT_EQ(window.log.front(), "cmd:" + std::to_string(kTabChanged));
  char label[260];
  EXPECT_STREQ(LTabViewGetTabLabel(&window, kTabs, 1, label), "Taxes");
  // An index without a tab gives an empty string, not a null pointer.
  EXPECT_STREQ(LTabViewGetTabLabel(&window, kTabs, 7, label), "");
  LTabViewRemoveAllTabs(&window, kTabs);
  EXPECT_EQ(LTabViewGetCount(&window, kTabs), 0);
  // Removing from an already empty tab view has to be harmless. An unknown ID counts 0 as well,
  // just like a view without tabs.
  LTabViewRemoveAllTabs(&window, kTabs);
  EXPECT_EQ(LTabViewGetCount(&window, 999), 0);
}

}  // namespace
