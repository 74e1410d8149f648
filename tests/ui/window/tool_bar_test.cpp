// The tool bar of a tool window in the headless backend: items made from a description table
// (separators give none, tool tips carry their shortcuts, captions widen items), the saved item
// names, items by command ID (enabling, hiding and showing in place, drop-down commands), clicks
// through the peer sending commands, and the button-bar form.
#include "ui/window/tool_bar.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "foundation/settings/settings_store.h"
#include "graphics/resources.h"
#include "platform/views/menu.h"
#include "tests/support/temp_folder.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kToolBarNew = 601, kEdit = 602, kDelete = 603, kPrint = 604, kPrintMenu = 605, kToolBarSave = 606, kSaveMenu = 607 };

const LToolBar::ToolBarItem kRows[] = {
    {0, kToolBarNew, 101, "New", "New", "Create a new invoice"},
    {0, kEdit, 102, "Edit", "Edit", "Edit the selected invoice"},
    {6, 0, 0, "", "", ""},
    {2, kDelete, 103, "Delete", "Delete", ""},
    {3, kPrint, 104, "Print", "Print", "Print the selected invoice"},
    {16, kToolBarSave, 105, "Save", "Save as PDF document", "Save the invoice"},
};
const LShortcutRow kShortcuts[] = {{0x1004E, 0, 0, kToolBarNew}};  // Ctrl+N

class ToolBarTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    bar.SetIdentifier("InvoiceList", "InvoiceListToolbar");
    bar.CreateWithHelp(&window, kRows, 6, kShortcuts, 1);
    // Wide enough for every item; the overflow test narrows it.
    bar.Delegate()->BarView()->SetFrame({0, 0, 600, 56});
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessToolbarPeer* Peer() { return static_cast<LHeadlessToolbarPeer*>(bar.Delegate()->Peer()); }
  std::string Labels() {
    std::string all;
    for (const auto& item : Peer()->Items()) all += (all.empty() ? "" : "|") + (item.flexibleSpace ? "~" : item.label);
    return all;
  }
  int IndexOf(const char* label) {
    for (size_t i = 0; i < Peer()->Items().size(); ++i)
      if (Peer()->Items()[i].label == label) return static_cast<int>(i);
    return -1;
  }
  std::string Commands() { return window.TakeCommands(); }
  RecordingWindow window;
  LToolBar bar;
};

TEST_F(ToolBarTest, ItemsFollowTheTableWithoutSeparatorsAndWithTheHelpItem) {
  ASSERT_NE(Peer(), nullptr);
  EXPECT_EQ(Labels(), "New|Edit|Delete|Print|Save as PDF document|~|Help");
  const auto& items = Peer()->Items();
  // Tool tips of commands with a shortcut carry its text; the others stay as they were.
  EXPECT_EQ(items[0].toolTip, "Create a new invoice (Ctrl+N)");
  EXPECT_TRUE(bar.ItemList()[0].row.toolTipOwned);
  EXPECT_EQ(items[1].toolTip, "Edit the selected invoice");
  EXPECT_EQ(items[6].toolTip, "Display the manual (Ctrl+?)");
  // Widths: the button's own, or a wider caption and 8 points (11-point captions).
  EXPECT_EQ(items[0].width, 48);
  EXPECT_EQ(items[3].width, 65);
  EXPECT_EQ(items[3].dropDown, 1);
  EXPECT_EQ(items[4].dropDown, 2);
  EXPECT_NEAR(items[4].width, 7.0 * 20 * 11 / 13 + 8, 1e-9);
  EXPECT_EQ(items[0].iconId, 101);
  // The bar stands at the top of the content view.
  EXPECT_EQ(bar.Delegate()->BarView()->Superview(), window.m_view);
  EXPECT_EQ(bar.Delegate()->BarView()->Frame().y, 0);
  EXPECT_EQ(bar.Delegate()->GetItemIdentifier(1), "InvoiceListToolbar_Edit_602");
}

TEST_F(ToolBarTest, ItemsThatDoNotFitWaitInTheOverflowMenuAndSendTheirOwnCommand) {
  // Ends of the items, two points apart: New 48, Edit 98, Delete 148, Print 231 (its arrow part
  // 14 more), Save 359.5, Help 411.5; the overflow button takes 24 points and a gap.
  LCocoaView* view = bar.Delegate()->BarView();
  struct Case {
    double width;
    int from;
    const char* entries;
  } cases[] = {{500, 7, ""}, {411.5, 7, ""}, {300, 4, "Save as PDF document|Help"}, {100, 1, "Edit|Delete|Print|Save as PDF document|Help"}};
  for (const Case& c : cases) {
    view->SetFrame({0, 0, c.width, 56});
    EXPECT_EQ(bar.Delegate()->OverflowFrom(), c.from) << c.width;
    EXPECT_EQ(Peer()->OverflowFrom(), c.from) << c.width;
    std::string entries;
    if (LCocoaMenu* menu = bar.Delegate()->OverflowMenu())
      for (LCocoaMenuItem* item : menu->Items()) entries += (entries.empty() ? "" : "|") + item->Title();
    EXPECT_EQ(entries, c.entries) << c.width;
  }

  // A hidden item takes no click on the bar; its entry sends its command, a drop-down item's
  // entry the item's own command, not the drop-down one.
  EXPECT_FALSE(Peer()->Click(IndexOf("Print")));
  bar.Delegate()->SetDropDownCommand(kToolBarSave, kSaveMenu);
  bar.Delegate()->EnableItem(kDelete, false);
  LCocoaMenu* menu = bar.Delegate()->OverflowMenu();
  EXPECT_FALSE(LCocoaMenuImpl::IsItemEnabled(menu, kDelete));
  for (int command : {kPrint, kToolBarSave}) {
    Backend()->ScriptModalStep([&] {
      auto* shown = static_cast<LHeadlessMenuPeer*>(menu->Peer());
      for (LHeadlessMenuItemPeer* item : shown->Items())
        if (item->Title() == LCocoaMenuImpl::FindFirstItem(menu, command)->Title()) item->Choose();
    });
    ASSERT_TRUE(Peer()->ClickOverflow());
    LHeadlessDriver::Settle();
    EXPECT_EQ(Commands(), "cmd:" + std::to_string(command));
  }
  // The menu opens below the overflow button at the bar's right end, on the screen.
  const auto& popped = Backend()->PoppedUpMenus().back();
  EXPECT_DOUBLE_EQ(popped.x, window.m_platformWindow->Frame().x + 100 - 24);
  EXPECT_DOUBLE_EQ(popped.y, window.m_platformWindow->Frame().y + 56);

  // Wide again: every item shows and no menu is left.
  view->SetFrame({0, 0, 600, 56});
  EXPECT_EQ(bar.Delegate()->OverflowMenu(), nullptr);
  EXPECT_FALSE(Peer()->ClickOverflow());
  EXPECT_TRUE(Peer()->Click(IndexOf("Print")));
}

TEST_F(ToolBarTest, AnIconNumberShowsThePictureOfThatNumberWhenTheProgramHasOne) {
  std::string folder = LTestHome() + "/toolbar-bundle";
  for (const char* sub : {"", "/resources", "/resources/png"}) mkdir((folder + sub).c_str(), 0700);
  LTestWriteFile(folder + "/resources/png/101.png", "not looked at here");
  LSetBundleResourcesPath(folder.c_str());
  bar.ApplyItems();
  LSetBundleResourcesPath(nullptr);
  EXPECT_EQ(Peer()->Items()[0].iconPath, folder + "/resources/png/101.png");
  EXPECT_EQ(Peer()->Items()[1].iconPath, "");  // 102 has none
}

TEST_F(ToolBarTest, TheItemNamesAreSavedUnderToolBarAndAChangeEmptiesTheBarFirst) {
  LStringLongTemplate<char> saved;
  ASSERT_TRUE(LGetSettingLongForUser(LSettingsUser::kCurrent, "ToolBar", "InvoiceList", "", &saved));
  EXPECT_STREQ(saved.c_str(), "New Edit Print Save Help");  // kind 2 and unnamed rows left out
  LToolBar other;
  other.SetIdentifier("InvoiceList", "InvoiceListToolbar");
  other.Create(&window, kRows, 2, nullptr, 0);
  LGetSettingLongForUser(LSettingsUser::kCurrent, "ToolBar", "InvoiceList", "", &saved);
  EXPECT_STREQ(saved.c_str(), "New Edit");
  // No rows: nothing is built.
  LToolBar empty;
  empty.Create(&window, kRows, 0, nullptr, 0);
  EXPECT_EQ(empty.Delegate(), nullptr);
}

TEST_F(ToolBarTest, ItemsByCommandEnableHideAndShowInPlace) {
  EXPECT_TRUE(bar.IsCommandEnabled(kEdit));
  bar.EnableCommand(kEdit, false);
  EXPECT_FALSE(bar.IsCommandEnabled(kEdit));
  EXPECT_FALSE(Peer()->Items()[IndexOf("Edit")].enabled);
  // Command 0 and commands no item carries change nothing and answer false.
  bar.EnableCommand(0, false);
  EXPECT_FALSE(bar.IsCommandEnabled(0));
  EXPECT_FALSE(bar.IsCommandEnabled(9999));
  bar.EnableCommand(9999, true);
  EXPECT_EQ(Labels(), "New|Edit|Delete|Print|Save as PDF document|~|Help");

  bar.HideItem(kToolBarNew, true);
  bar.HideItem(kPrint, true);
  EXPECT_EQ(Labels(), "Edit|Delete|Save as PDF document|~|Help");
  bar.HideItem(kPrint, false);
  bar.HideItem(kPrint, false);  // shown already: nothing
  EXPECT_EQ(Labels(), "Edit|Delete|Print|Save as PDF document|~|Help");
  bar.HideItem(kToolBarNew, false);
  EXPECT_EQ(Labels(), "New|Edit|Delete|Print|Save as PDF document|~|Help");
  bar.Delegate()->SetItemLabel(kEdit, "Change the invoice");
  EXPECT_EQ(Peer()->Items()[IndexOf("Change the invoice")].width, 7.0 * 18 * 11 / 13 + 8);
}

TEST_F(ToolBarTest, AClickSendsTheItemsCommandAndDropDownsTheirOwn) {
  bar.SetDropDownCommand(kPrint, kPrintMenu);
  bar.SetDropDownCommand(kToolBarSave, kSaveMenu);
  bar.SetDropDownCommand(kToolBarNew, 777);  // not a drop-down: ignored
  struct Case {
    const char* label;
    bool arrow;
    const char* expected;
  };
  const Case cases[] = {
      {"New", false, "cmd:601"},
      {"New", true, "cmd:601"},
      {"Print", false, "cmd:604"},  // left of the divider
      {"Print", true, "cmd:605"},   // the arrow part
      {"Save as PDF document", false, "cmd:607"},  // a whole drop-down
      {"Help", false, "cmd:1634233456"},  // kLToolBarHelpCommand
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Peer()->Click(IndexOf(c.label), c.arrow)) << c.label;
    EXPECT_EQ(Commands(), c.expected) << c.label;
  }
  // A disabled item, a closing window: nothing.
  bar.EnableCommand(kToolBarNew, false);
  bar.Delegate()->HandleItemClick(IndexOf("New"), false);
  EXPECT_EQ(Commands(), "");
  window.m_closing = true;
  bar.Delegate()->HandleItemClick(IndexOf("Edit"), false);
  window.m_closing = false;
  EXPECT_EQ(Commands(), "");
}

TEST_F(ToolBarTest, TheButtonBarFormGoesThroughTheWindowsControls) {
  LToolBar buttons;
  buttons.m_buttonBar = true;
  buttons.m_buttonBarWindow = &window;
  LCreateButton(&window, kToolBarSave, "Save", {10, 100, 80, 24});
  EXPECT_TRUE(buttons.IsCommandEnabled(kToolBarSave));
  buttons.EnableCommand(kToolBarSave, false);
  EXPECT_FALSE(LIsControlEnabled(&window, kToolBarSave));
  EXPECT_FALSE(buttons.IsCommandEnabled(kToolBarSave));
  EXPECT_FALSE(buttons.IsCommandEnabled(kPrint));  // no such control
}

}  // namespace
