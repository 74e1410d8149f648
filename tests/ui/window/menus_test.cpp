// Menus on the headless backend: titles, items by command through the index, the table builder
// and main-menu rebuilds, shortcuts as a menu shows them and as keys typed into a window, context
// menus and the built-in keys of every window.
#include "ui/window/menus.h"

#include <gtest/gtest.h>

#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Builds menus from tables and checks them from two sides: the menu objects the program holds and
// the headless peers that stand for what the user sees. Choosing a peer or pressing a key sends a
// command to a window, whose log then shows it as "cmd:" and the number. The main menu is shared,
// so a test builds the menus it needs and the fixture sets and clears the owner around it. Pop-up
// menus run a modal loop, so what happens while one is open is scripted before it is opened.
constexpr int kMenusNew = 101, kOpen = 102, kMenusSave = 103, kZoomIn = 201, kZoomOut = 202, kAbout = 301;

// A row with command -1 and a title opens a menu, and -1 without a title closes the innermost open
// one, so the two in a row after Zoom Out end Zoom and then File. A row with 0 and no title is a
// separator. The last column is the item's image.
const LMenuTableRow kTable[] = {
    {-1, "&File", 0},  {kMenusNew, "&New\tCtrl+N", 0}, {kOpen, "&Open...", 5}, {0, nullptr, 0},
    {kMenusSave, "&Save", 0}, {-1, "&Zoom", 0},      {kZoomIn, "Zoom &In", 0}, {kZoomOut, "Zoom &Out", 0},
    {-1, nullptr, 0},  {-1, nullptr, 0},        {-1, "&Help", 0},        {kAbout, "&About Quillmere", 0},
    {-1, nullptr, 0},
};
// Each row ends with the command its key sends. Save has a shortcut here although its title in the
// menu table names none.
const LShortcutRow kKeys[] = {
    {kLKeyCommand | 'N', 0, 0, kMenusNew},
    {kLKeyCommand | kLKeyShift | 'S', 0, 0, kMenusSave},
    {kLKeyCommand | kLKeyShift | '/', 0, 0, kAbout},
};

// Makes an open window the owner of the main menu, so that chosen commands land in its log.
class MenusTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LMainMenu::SetOwner(&window);
  }
  void TearDown() override {
    // The owner is cleared before the window is destroyed, so the shared menu is not left pointing
    // at it.
    LMainMenu::SetOwner(nullptr);
    window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaMenu* Main() { return LMainMenu::Get().m_menu; }
  // The cast holds because these tests run on the headless backend, which makes the peers.
  static LHeadlessMenuItemPeer* PeerOf(LCocoaMenuItem* item) {
    return static_cast<LHeadlessMenuItemPeer*>(item->Peer());
  }
  // Compares whole log entries, so counting command 10 would not pick up "cmd:101".
  int Commands(int command) {
    return static_cast<int>(std::count(window.log.begin(), window.log.end(), "cmd:" + std::to_string(command)));
  }

  RecordingWindow window;
};

TEST_F(MenusTest, TitlesLoseTheirMnemonicsAndWhatFollowsATab) {
  // A doubled ampersand stands for one real one, a single one is dropped even at the end, and a
  // tab cuts off the shortcut text after it.
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"}, {"Save && Close", "Save & Close"}, {"&New\tCtrl+N", "New"}, {"", ""}, {"A&", "A"}};
  for (auto& [in, out] : cases) EXPECT_EQ(LStripMnemonics(in), out) << in;
  // Long titles are cut to 259 characters, which with a terminator makes 260.
  EXPECT_EQ(LStripMnemonics(std::string(300, 'x').c_str()).size(), 259u);
}

TEST_F(MenusTest, NegativeCommandsHaveNoActionAndCommandZeroIsAnItem) {
  // A negative command is stored as tag -1 whatever its value, so the item works as a plain
  // header. Zero is a real command and must not be taken for a missing one.
  LMenu menu;
  LMenu::Create(&menu, &window, "Context");
  LCocoaMenuItem* none = menu.AddItem(-5, "Header");
  LCocoaMenuItem* zero = menu.AddItem(0, "Zero");
  EXPECT_EQ(none->Tag(), -1);
  EXPECT_FALSE(none->HasAction());
  EXPECT_EQ(zero->Tag(), 0);
  EXPECT_TRUE(zero->HasAction());
  PeerOf(none)->Choose();
  PeerOf(zero)->Choose();
  // Looks for both the number passed in and the tag it became, as either would show that the
  // header had sent something.
  EXPECT_EQ(Commands(-1) + Commands(-5), 0);
  EXPECT_EQ(Commands(0), 1);
}

TEST_F(MenusTest, TheTableBuildsMenusWithShortcutsAndARebuildLeavesOneCopy) {
  // The second round would count 4 menus if building appended File and Help again instead of
  // replacing them.
  for (int round = 0; round < 2; ++round) {
    LMainMenu::BuildFromTable(kTable, std::size(kTable), kKeys, std::size(kKeys));
    ASSERT_EQ(LCocoaMenuImpl::GetItemCount(Main()), 2) << round;
  }
  auto* bar = static_cast<LHeadlessMenuPeer*>(Backend()->MenuBarOf(window.m_platformWindow->Peer()));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Items().size(), 2u);
  EXPECT_EQ(bar->Items()[0]->Title(), "File");
  LHeadlessMenuPeer* file = bar->Items()[0]->Submenu();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Items().size(), 5u);  // New, Open, separator, Save, Zoom
  EXPECT_TRUE(file->Items()[2]->Separator());
  EXPECT_EQ(file->Items()[4]->Submenu()->Items().size(), 2u);
  EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(Main(), kOpen)->Image(), 5);

  // Shortcuts as the menu shows them: Ctrl+N as n; Ctrl+Shift+S keeps Shift; Ctrl+Shift+/ shows
  // '?' with Ctrl only, since the character holds the Shift.
  struct Case {
    int command;
    uint32_t keysym, modifiers;
  };
  const Case cases[] = {{kMenusNew, 'n', kKeyModCtrl}, {kMenusSave, 's', kKeyModCtrl | kKeyModShift}, {kAbout, '?', kKeyModCtrl}};
  for (const Case& c : cases) {
    LHeadlessMenuItemPeer* p = PeerOf(LCocoaMenuImpl::FindFirstItem(Main(), c.command));
    EXPECT_EQ(p->Keysym(), c.keysym) << c.command;
    EXPECT_EQ(p->Modifiers(), c.modifiers) << c.command;
  }
  // A submenu start without its end row stops at the row count.
  const LMenuTableRow open[] = {{-1, "Window", 0}, {401, "Minimise", 0}};
  LMainMenu::BuildFromTable(open, 2, nullptr, 0);
  // File and Help stay, since this table names neither, and Window joins them: 2 + 1 = 3.
  EXPECT_EQ(LCocoaMenuImpl::GetItemCount(Main()), 3);
  EXPECT_EQ(LCocoaMenuImpl::GetItemCount(LCocoaMenuImpl::GetSubmenu(Main(), "Window")), 1);
}

TEST_F(MenusTest, ACommandOnTwoItemsIsEnabledOnBothAndCheckedOnTheFirst) {
  LMainMenu::BuildFromTable(kTable, std::size(kTable), kKeys, std::size(kKeys));
  LCocoaMenu* zoom = LCocoaMenuImpl::GetSubmenu(LCocoaMenuImpl::GetSubmenu(Main(), "File"), "Zoom");
  LCocoaMenuItem* inZoom = LCocoaMenuImpl::AddItem(zoom, kMenusSave, "Save here too");
  // Save in File comes before the Zoom submenu in the table, so the search meets it before the
  // added copy.
  LCocoaMenuItem* first = LCocoaMenuImpl::FindFirstItem(Main(), kMenusSave);
  ASSERT_NE(first, inZoom);
  LMainMenu::EnableCommand(kMenusSave, false);
  EXPECT_FALSE(PeerOf(first)->Enabled());
  EXPECT_FALSE(PeerOf(inZoom)->Enabled());
  EXPECT_FALSE(LMainMenu::IsCommandEnabled(kMenusSave));
  // Works on the commands 101 to 103 and marks 103. The mark goes to the first item of that
  // command, while enabling above reached both.
  LMainMenu::CheckCommandInRange(kMenusNew, kMenusSave, kMenusSave);
  EXPECT_TRUE(PeerOf(first)->Checked());
  EXPECT_FALSE(PeerOf(inZoom)->Checked());
  // A disabled item is not chosen; removing a command takes every item.
  EXPECT_FALSE(PeerOf(first)->Choose());
  EXPECT_TRUE(LMainMenu::RemoveCommand(kMenusSave));
  EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(Main(), kMenusSave), nullptr);
  // The first call took both items, so the second finds nothing and says so.
  EXPECT_FALSE(LMainMenu::RemoveCommand(kMenusSave));
  // Inserting after an item that sits directly in the bar inserts nothing.
  LCocoaMenuImpl::AddItem(Main(), 999, "Bar item");
  EXPECT_EQ(LMainMenu::InsertCommandAfter(998, 999, "After"), nullptr);
  // Command 103 is the value of kMenusSave, free again after the removal. New is at 0 and Open at
  // 1, so the inserted item lands at 2 and pushes the separator down.
  EXPECT_NE(LMainMenu::InsertCommandAfter(103, kOpen, "Save again"), nullptr);
  EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(Main(), 103)->Menu()->IndexOf(LCocoaMenuImpl::FindFirstItem(Main(), 103)), 2);
}

TEST_F(MenusTest, ShortcutsAndClicksReachTheOwnerAndTheModalLockStopsThem) {
  LMainMenu::BuildFromTable(kTable, std::size(kTable), kKeys, std::size(kKeys));
  LHeadlessDriver::Activate(window.m_platformWindow);
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n', kKeyModCtrl);
  EXPECT_EQ(Commands(kMenusNew), 1);
  EXPECT_TRUE(PeerOf(LCocoaMenuImpl::FindFirstItem(Main(), kZoomIn))->Choose());
  EXPECT_EQ(Commands(kZoomIn), 1);
  LMainMenu::EnableCommand(kMenusNew, false);
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n', kKeyModCtrl);
  EXPECT_EQ(Commands(kMenusNew), 1);
  // Enabled again first, so that the lock alone can stop the next key press.
  LMainMenu::EnableCommand(kMenusNew, true);
  // A modal level disables the top level: neither keys nor clicks get through.
  LEnterModalMenuLock();
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n', kKeyModCtrl);
  EXPECT_FALSE(PeerOf(Main()->Items()[0])->Enabled());
  LLeaveModalMenuLock();
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n', kKeyModCtrl);
  // One press before the lock and one after it make 2; a press that got through during the lock
  // would make 3.
  EXPECT_EQ(Commands(kMenusNew), 2);
}

TEST_F(MenusTest, AContextMenuSendsItsChoiceToTheWindowThatPoppedItUpAndStaysOnScreen) {
  Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1.0}});
  RecordingWindow other;
  other.Open();
  LMenu menu;
  // The menu is made for one window and popped up over another, to show that the choice goes to
  // the window it was popped up over.
  LMenu::Create(&menu, &other, "Context");
  LCocoaMenuItem* copy = menu.AddItem(501, "Copy");
  // Runs while the menu is open, which is the time when the pop-up window is set; after the call
  // it is null again.
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(LCocoaMenuImpl::CurrentPopupMenuWindow(), &window);
    PeerOf(copy)->Choose();
  });
  LMenu::PopUpAt(&menu, &window, nullptr, true, 1439, 300);  // at the right edge of the screen
  EXPECT_EQ(LCocoaMenuImpl::CurrentPopupMenuWindow(), nullptr);
  EXPECT_EQ(Commands(501), 1);
  EXPECT_TRUE(other.log.empty() || std::find(other.log.begin(), other.log.end(), "cmd:501") == other.log.end());
  ASSERT_EQ(Backend()->PoppedUpMenus().size(), 1u);
  double x = Backend()->PoppedUpMenus()[0].x;
  EXPECT_LT(x, 1439);
  // The bound is 1440 - 10 - 200 = 1230, which leaves room for a menu up to 200 points wide and
  // the margin.
  EXPECT_GE(x, 1440 - 10 - 200);  // a short menu keeps 10 points from the edge
  other.Destroy();
}

TEST_F(MenusTest, AMenuPopsUpAtThePointerOrWithItsRightEdgeThere) {
  Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 2.0}});
  window.m_platformWindow->SetFrame({100, 100, 400, 300});
  LMenu menu;
  LMenu::Create(&menu, &window, "Context");
  menu.AddItem(501, "Copy");
  LHeadlessDriver::MovePointer(window.m_platformWindow, 300, 50);
  // Each pop-up gets one step of its own; an empty one lets the menu open and close without a
  // choice.
  Backend()->ScriptModalStep([] {});
  LMenu::PopUpAtMouse(&window, &menu, false);
  Backend()->ScriptModalStep([] {});
  LMenu::PopUpAtMouse(&window, &menu, true);
  ASSERT_EQ(Backend()->PoppedUpMenus().size(), 2u);
  // The window's origin plus the pointer's place in it: 100 + 300 = 400 across and 100 + 50 = 150
  // down. These are points, so the 2x scale does not double them.
  EXPECT_EQ(Backend()->PoppedUpMenus()[0].x, 400);
  EXPECT_EQ(Backend()->PoppedUpMenus()[0].y, 150);
  double shifted = Backend()->PoppedUpMenus()[1].x;
  EXPECT_LT(shifted, 400);
  // The menu moves left by its own width, taken here to be under 300 points, so its left edge lies
  // between 100 and 400.
  EXPECT_GT(shifted, 400 - 300);
  EXPECT_EQ(Backend()->PoppedUpMenus()[1].y, 150);
}

TEST_F(MenusTest, BuiltInKeysAndTheTableThatOverridesThem) {
  // The first row replaces a built-in key. The second has the 0x10000 bit set, yet key 0x33000000
  // without that bit still finds it.
  const LShortcutRow rows[] = {{0x10057, 0, 0, 700}, {0x33010000, 0, 0, 701}};
  struct Case {
    uint32_t key;
    const LShortcutRow* table;
    int count;
    int command;
  };
  const Case cases[] = {
      {0x10057, nullptr, 0, kLCmdCancel}, {0x10057, rows, 2, 700},     {0x10051, nullptr, 0, 0x71756974},
      {0x33000000, rows, 2, 701},         {0x33000000, nullptr, 0, 0}, {0x3002F, nullptr, 0, kLShortcutHelp},
      {0x35000000, nullptr, 0, 0},        {0x10041, nullptr, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LShortcutCommand(c.key, c.table, c.count), c.command) << std::hex << c.key;
  // The window's own table has no row for Ctrl+Shift+/, so the key must fall through to the
  // built-in help.
  window.SetShortcutTable(rows, 2);
  LHeadlessDriver::Activate(window.m_platformWindow);
  LHeadlessDriver::PressKey(window.m_platformWindow, '/', kKeyModCtrl | kKeyModShift);
  EXPECT_EQ(window.Log().find("help") != std::string::npos, true);
}

}  // namespace
