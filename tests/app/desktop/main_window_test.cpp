// The main window headless: the dispatch table with its aliases, registered actions and follow-up
// steps, the menu items of commands without a window disabled, the main shortcut table; the
// Multiple Businesses dialog and its operations acting on the row's folder (two businesses of one
// name, the primary refused, a cancelled Quick Start leaving no folder, the first free number);
// the loose Misc records moved; a "WorkingFolder" that names no business.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop/businesses.h"
#include "app/desktop/command_bar.h"
#include "app/desktop/command_dispatcher.h"
#include "app/desktop/explorer_bar.h"
#include "app/desktop/main_dialog.h"
#include "app/install/sibling_import.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/closed_to_date.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/standard_folders.h"
#include "business/ledger/cheque_records.h"
#include "platform/views/controls.h"
#include "platform/views/menu.h"
#include "ui/window/choice_dialog.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/threads/wait_handler.h"
#include "platform/backend/file_panel_peer.h"
#include "platform/backend/mnemonics.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/output/backup_restore.h"

namespace {

std::string MainWindowSharedFolder() {
  LShortString shared;
  EXPECT_TRUE(LResolveBusinessFolder("", shared));
  return shared.c_str();
}

void SetNameMainWindow(const std::string& folder, const char* name) {
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, folder.c_str(), "Misc", nullptr));
  LDataRecord company;
  company.Bind(misc, kMiscCompany);
  company.SetString("Name", name);
  ASSERT_TRUE(company.Commit());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class MainWindowTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    m_multi = MainWindowSharedFolder() + "/MultiBus";
    LTestRemoveTree(m_multi);
    SetNameMainWindow(MainWindowSharedFolder(), "Main Street Books");
    (void)LDeleteSettingAndShadow("MultipleBusiness", "WorkingFolder");
  }
  void TearDown() override {
    LTestRemoveTree(m_multi);
    LSetQuickStartRunner(nullptr);
    HeadlessTest::TearDown();
  }
  std::string Business(int n, const char* name) {
    mkdir(m_multi.c_str(), 0700);
    std::string folder = m_multi + "/" + std::to_string(n);
    mkdir(folder.c_str(), 0700);
    SetNameMainWindow(folder, name);
    return folder;
  }
  // Chooses every enabled command of the main window in turn but Quit, which ends the walk's
  // window, 5555, which the stock synchronisation thread posts, and 3206, whose progress window
  // shows only while its work lasts. Each window a command opens is handed to look (a modal one
  // before it ends as if cancelled, without the questions its Cancel may ask); after each command
  // done hears how many windows, alerts, panels and opened addresses there were before and after
  // it. A command that opens an address hands it to an xdg-open of the test's own, which notes it.
  // Returns the number of commands chosen.
  int WalkEnabledCommands(MainDialog& window, const std::function<void(LWindow*)>& look,
                          const std::function<void(int command, size_t before, size_t after)>& done) {
    std::vector<std::string> shown;
    Backend()->SetUnscriptedModalHandler([&](LWindowPeer* peer) {
      shown.push_back(peer ? static_cast<LHeadlessWindowPeer*>(peer)->Title() : "(alert or panel)");
      LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
      if (auto* w = modal ? static_cast<LWindow*>(LWindowOfContentView(modal->ContentView())) : nullptr)
        if (w != &window) {
          if (look) look(w);
          w->EndDialog(kLCmdCancel);
        }
    });
    const std::string bin = LTestHome() + "/bin", opened = LTestHome() + "/opened.txt";
    mkdir(bin.c_str(), 0700);
    LTestWriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0700);
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    auto addresses = [&] {
      const std::string text = LTestReadFile(opened);
      return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    int walked = 0;
    for (int command : LMainTableCommands()) {
      if (command == kLCmdQuit || command == 5555 || command == 3206 || !LIsMainCommandEnabled(command)) continue;
      ++walked;
      // The to-do list's daily refresh would be the only thing a modal loop ever waits for.
      (void)window.KillTimer(1);
      if (command == 1305) LHeadlessDriver::ChooseCommand(&window, 1300);
      const size_t windowsBefore = Backend()->Windows().size();
      const size_t before = shown.size() + Backend()->ShownAlerts().size() + windowsBefore + addresses();
      LHeadlessDriver::ChooseCommand(&window, command);
      LHeadlessDriver::Settle();
      const bool ownPage = (command >= 1300 && command <= 1305) || command == 6001;
      // xdg-open runs detached: the address it notes may come a little later.
      size_t after = 0;
      for (int i = 0; i < (ownPage ? 1 : 2000) && after <= before; ++i) {
        if (i > 0) usleep(10000);
        after = shown.size() + Backend()->ShownAlerts().size() + Backend()->Windows().size() + addresses();
      }
      if (look)
        for (size_t i = windowsBefore; i < Backend()->Windows().size(); ++i) {
          auto* client = static_cast<LCocoaWindow*>(Backend()->Windows()[i]->Client());
          if (auto* w = static_cast<LWindow*>(LWindowOfContentView(client->ContentView())); w && w != &window) look(w);
        }
      if (done) done(command, before, after);
    }
    setenv("PATH", path.c_str(), 1);
    Backend()->SetUnscriptedModalHandler(nullptr);
    return walked;
  }
  std::string m_multi;
};

// A main dialog that counts its follow-up steps.
class CountingMainDialog : public MainDialog {
 public:
  void UpdateTaskVisibility() override { ++tasks; }
  void RefreshToDoList() override { ++toDo; }
  int tasks = 0, toDo = 0;
};

int g_actions = 0;
void CountAction(MainDialog&, int) { ++g_actions; }

TEST_F(MainWindowTest, TheDispatchTableRunsRegisteredActionsWithTheirStepsAndLeavesTheRestToTheBase) {
  CountingMainDialog window;
  // Aliases stand for one command.
  for (auto [alias, command] : {std::pair{1041, 1001}, {3215, 3202}, {3216, 3205}, {9021, 4043}, {kLCmdPreferences, 1042}})
    EXPECT_EQ(LCanonicalMainCommand(alias), command);
  // IDs the table does not know go on to the base; those it knows without a window do nothing.
  for (int unknown : {4006, 4020, 3008, 3304, 4204, 9022}) EXPECT_FALSE(LDispatchMainCommand(window, unknown)) << unknown;
  ASSERT_FALSE(LIsMainCommandAvailable(3002));
  EXPECT_TRUE(LDispatchMainCommand(window, 3002));
  EXPECT_EQ(window.tasks + window.toDo, 0);
  // A registered opener runs with its steps: 3002 refreshes the task panels and the To-Do list.
  g_actions = 0;
  ASSERT_TRUE(LRegisterMainCommand(3002, &CountAction));
  EXPECT_TRUE(LDispatchMainCommand(window, 3002));
  EXPECT_EQ(g_actions, 1);
  EXPECT_EQ(window.tasks, 1);
  EXPECT_EQ(window.toDo, 1);
  // 1041 runs what 1001 has; 3007 refreshes the panels only.
  ASSERT_TRUE(LRegisterMainCommand(1041, &CountAction));
  ASSERT_TRUE(LRegisterMainCommand(3007, &CountAction));
  EXPECT_TRUE(LIsMainCommandAvailable(1001));
  EXPECT_TRUE(LDispatchMainCommand(window, 3007));
  EXPECT_EQ(window.tasks, 2);
  EXPECT_EQ(window.toDo, 1);
  // Import Transactions posts to the bank: the home page's balances are read again after it.
  ASSERT_TRUE(LRegisterMainCommand(1040, &CountAction));
  EXPECT_TRUE(LDispatchMainCommand(window, 1040));
  EXPECT_EQ(window.tasks, 3);
  EXPECT_EQ(window.toDo, 2);
  EXPECT_FALSE(LRegisterMainCommand(4006, &CountAction));
  for (int command : {3002, 1001, 3007, 1040}) ASSERT_TRUE(LRegisterMainCommand(command, nullptr));
}

TEST_F(MainWindowTest, TheMenuBarHoldsTheTableWithItsShortcutsAndOnlyCommandsWithAWindowAreEnabled) {
  LRegisterMainDialogCommands();
  g_actions = 0;
  ASSERT_TRUE(LRegisterMainCommand(3002, &CountAction));
  {
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(true));
    LHeadlessDriver::Settle();
    LCocoaMenu* menu = LMainMenu::Get().m_menu;
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    for (int i = 0; i < LCocoaMenuImpl::GetItemCount(menu); ++i) {
      char title[260];
      ASSERT_TRUE(LCocoaMenuImpl::GetItemTitle(menu, i, title));
      titles.push_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Accounts", "Sales", "Purchases", "Transactions", "Reports", "View",
                                                 "Tools", "Window", "Help"}));
    // The first menu ends with Settings... and Quit; About heads Help's own items.
    LCocoaMenu* accounts = LCocoaMenuImpl::GetSubmenuAtIndex(menu, 0);
    EXPECT_EQ(accounts->Items().back()->Tag(), kLCmdQuit);
    EXPECT_NE(LCocoaMenuImpl::FindFirstItem(LCocoaMenuImpl::GetSubmenu(menu, "Help"), kLCmdMainAbout), nullptr);
    // Settings... opens the options sheet.
    for (int command : {1001, 3001, 1031, 2002, 4021, 4036, 3206, 4037, 4031, 4032, 3002, 4000, 3202, 3203, 3208,
                        kLCmdPreferences, kLCmdQuit})
      EXPECT_TRUE(LMainMenu::IsCommandEnabled(command)) << command;
    EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(menu, 1001)->Shortcut().value, kLKeyCommand | 'N');
    // Ctrl+C in the main window opens the customer list; it copies nothing there.
    LHeadlessDriver::PressKey(window.m_platformWindow, 'c', kKeyModCtrl);
    LHeadlessDriver::Settle();
    EXPECT_EQ(g_actions, 1);
    // The status bar names the version and the open business.
    EXPECT_EQ(window.m_statusBar.Part(0).text, "Quillmere v 13.00");
    EXPECT_EQ(window.m_statusBar.Part(1).text, "Company Profile: Main Street Books");
    ASSERT_TRUE(window.CloseForQuit());  // no service runs: nothing is asked
    EXPECT_TRUE(window.HasShutDown());
  }
  EXPECT_GT(LGetSettingInt("MainWindow", "Width", -1), 0);
  ASSERT_TRUE(LRegisterMainCommand(3002, nullptr));
}

// Alt with a letter reaches one menu of the bar, and one item of an open menu: every title of the
// bar and every item of each menu underlines a letter of its own.
TEST_F(MainWindowTest, EveryMenuOfTheBarAndEachOfItsItemsUnderlinesALetterOfItsOwn) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(true));
  LHeadlessDriver::Settle();
  int menus = 0;
  std::function<void(LCocoaMenu*, const std::string&)> check = [&](LCocoaMenu* menu, const std::string& path) {
    ++menus;
    std::string used;
    std::vector<std::string> without;
    for (LCocoaMenuItem* item : menu->Items()) {
      if (item->IsSeparator() || item->Title().empty()) continue;
      if (item->Submenu()) check(item->Submenu(), path + " > " + item->Title());
      const int at = item->Mnemonic();
      if (at < 0) {
        without.push_back(item->Title());
        continue;
      }
      const char letter = LFoldedMnemonic(item->Title()[at]);
      EXPECT_EQ(used.find(letter), std::string::npos) << path << " > " << item->Title() << " takes '" << letter << "' again";
      used += letter;
    }
    // Only a title whose every letter another item of a long menu holds goes without.
    for (const std::string& title : without) EXPECT_LT(LFreeMnemonic(title, used), 0) << path << " > " << title;
  };
  check(LMainMenu::Get().m_menu, "bar");
  EXPECT_GT(menus, 9);
  // A letter the table marks stays where it is free: Sales keeps S, so Transactions takes another.
  LCocoaMenu* bar = LMainMenu::Get().m_menu;
  EXPECT_EQ(bar->Items()[1]->Title(), "Sales");
  EXPECT_EQ(bar->Items()[1]->Mnemonic(), 0);
  EXPECT_NE(LFoldedMnemonic(bar->Items()[3]->Title()[bar->Items()[3]->Mnemonic()]), 's');
  window.ShutDown();
}

// Every place a command appears (menu, command bar, explorer bar, home tile, share icon) shows the
// one state of that command: disabled while its window is not built, enabled from the moment it
// is, without a restart.
TEST_F(MainWindowTest, ACommandWithoutAWindowIsDisabledInEveryPlaceItAppears) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  LHomePage& home = window.HomePage();
  // Each place's state, by command; false when a place disagrees with the command's state.
  auto checkEveryPlace = [&](int* checked, int* disabled) {
    auto expect = [&](const char* place, int command, bool enabled) {
      if (command <= 0) return;
      ++*checked;
      if (!LIsMainCommandEnabled(command)) ++*disabled;
      EXPECT_EQ(enabled, LIsMainCommandEnabled(command)) << place << " " << command;
    };
    for (LTabbedToolBarTab& tab : home.Bar().Tabs())
      for (auto& button : tab.buttons)
        if (!(button->style & (kLBarSeparator | kLBarGap | kLBarDropDown)) && button->command != 0)
          expect("command bar", button->command, button->enabled);
    for (const LTabbedToolBarShareIcon& icon : home.Bar().ShareIcons()) expect("share icon", icon.command, icon.enabled);
    for (int tab = 0; tab < 6; ++tab) {
      for (const LExplorerBarTopic& topic : home.Explorer(tab).Topics())
        for (const LExplorerBarLink& link : topic.links) expect("explorer bar", link.command, link.enabled);
      for (const auto& block : home.Panel(tab).Blocks()) expect("tile", block->command, !block->unavailable);
    }
    for (int command : LMainTableCommands())
      if (LCocoaMenuImpl::FindFirstItem(LMainMenu::Get().m_menu, command))
        expect("menu", command, LMainMenu::IsCommandEnabled(command));
  };
  int checked = 0, disabled = 0;
  checkEveryPlace(&checked, &disabled);
  EXPECT_GT(checked, 60);
  EXPECT_GT(disabled, 10) << "the windows not built yet are disabled";
  for (int command : {3001, 3021, 3022, 3004, 3006, 1002, 3003, 3037, 1039, 3201, 3204})
    EXPECT_TRUE(LIsMainCommandEnabled(command)) << command << " has its window";
  // A command whose window is not built yet enables everywhere once its window exists.
  int unbuilt = 0;
  for (int command : LMainTableCommands())
    if (!LIsMainCommandAvailable(command) && command == LCanonicalMainCommand(command)) {
      unbuilt = command;
      break;
    }
  if (unbuilt) {
    ASSERT_FALSE(LIsMainCommandEnabled(unbuilt));
    ASSERT_TRUE(LRegisterMainCommand(unbuilt, &CountAction));
    window.UpdateCommandStates();
    EXPECT_TRUE(LIsMainCommandEnabled(unbuilt));
    checked = disabled = 0;
    checkEveryPlace(&checked, &disabled);
    ASSERT_TRUE(LRegisterMainCommand(unbuilt, nullptr));
  }
  window.ShutDown();
}

// The command walk: every enabled command of the main window opens a window, a panel or a message
// when it is chosen; none of them does nothing the user can see.
TEST_F(MainWindowTest, EachEnabledCommandOpensAWindowOrShowsAMessage) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  const int walked = WalkEnabledCommands(window, nullptr, [&](int command, size_t before, size_t after) {
    if (command >= 1300 && command <= 1305)
      EXPECT_EQ(window.HomePage().Tab(), command - 1300) << "the command bar's tab " << command;
    else if (command == 6001)
      EXPECT_TRUE(window.m_platformWindow->IsKeyWindow() && window.m_platformWindow->IsVisible());
    else
      EXPECT_GT(after, before) << "command " << command << " showed nothing";
  });
  EXPECT_GT(walked, 10);
  window.ShutDown();
}

// Every window a command of the main window opens, walked as above: at most one default button,
// so that Return from a field presses one button, a letter of its own on every button, check
// box and radio button (but one whose every letter another control holds), so that Alt with it
// reaches one control, and Cancel standing before the affirmative button, as in every GTK dialog.
TEST_F(MainWindowTest, EveryWindowOfACommandHasOneDefaultButtonAndLettersOfItsOwn) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  std::vector<std::string> faults, seen;
  auto look = [&](LWindow* w) {
    const std::string title = w->m_platformWindow->Title();
    seen.push_back(title);
    int defaults = 0;
    std::string used;
    std::vector<std::string> without;
    const LCocoaControl* cancel = nullptr;
    const LCocoaControl* ok = nullptr;
    std::function<void(LCocoaView*)> walk = [&](LCocoaView* view) {
      for (LCocoaView* child : view->Subviews()) {
        LCocoaControl* c = child->AsControl();
        if (!c) {
          walk(child);
          continue;
        }
        if (c->IsHiddenOrHasHiddenAncestor()) continue;
        if (c->Kind() == kLControlPushButton && child->Tag() == kLCmdCancel) cancel = c;
        if (c->Kind() == kLControlPushButton && child->Tag() == kLCmdOK) ok = c;
        const LControlKind kind = c->Kind();
        if (kind == kLControlPushButton && static_cast<LCocoaButtonImpl*>(c)->IsDefaultButton()) ++defaults;
        const bool button = kind == kLControlPushButton || kind == kLControlCheckBox || kind == kLControlRadioButton;
        const bool hasLetter = std::any_of(c->Text().begin(), c->Text().end(), LIsMnemonicCharacter);
        if (button && hasLetter && c->Mnemonic() < 0) without.push_back(c->Text());
        if (c->Mnemonic() < 0) continue;
        const char letter = LFoldedMnemonic(c->Text()[c->Mnemonic()]);
        if (used.find(letter) != std::string::npos)
          faults.push_back(title + ": \"" + c->Text() + "\" takes '" + letter + "' again");
        used += letter;
      }
    };
    walk(w->m_view);
    for (const std::string& text : without)
      if (LFreeMnemonic(text, used) >= 0) faults.push_back(title + ": \"" + text + "\" has no letter");
    if (defaults > 1) faults.push_back(title + ": " + std::to_string(defaults) + " default buttons");
    // Cancel and the affirmative button of one row: Cancel stands first.
    if (cancel && ok && cancel->Frame().y == ok->Frame().y && cancel->Frame().x > ok->Frame().x)
      faults.push_back(title + ": \"" + ok->Text() + "\" before Cancel");
  };
  (void)WalkEnabledCommands(window, look, nullptr);
  EXPECT_GT(seen.size(), 20u);
  EXPECT_EQ(faults, std::vector<std::string>{});
  window.ShutDown();
}

// Recalculate Customers' Balances says how it ended, once its work is done.
TEST_F(MainWindowTest, RecalculatingTheBalancesSaysWhenItIsDone) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  (void)window.KillTimer(1);
  const size_t before = Backend()->ShownAlerts().size();
  Backend()->ScriptAlertAnswer(0);
  LHeadlessDriver::ChooseCommand(&window, 3206);
  LHeadlessDriver::Settle();
  ASSERT_EQ(Backend()->ShownAlerts().size(), before + 1);
  EXPECT_EQ(Backend()->ShownAlerts().back().messageText, "Recalculate Customers' Balances");
  EXPECT_EQ(Backend()->ShownAlerts().back().informativeText,
            "The balances of the accounts have been recalculated from the ledger.");
  window.ShutDown();
}

// A record of the default business's table with one field set.
void WriteFieldMainWindow(const char* table, const char* key, const char* field, int64_t value) {
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, MainWindowSharedFolder().c_str(), table, nullptr));
  LDataRecord record;
  record.Bind(folder, key);
  record.SetInt64(field, value);
  ASSERT_TRUE(record.Commit());
}

// The payment and receipt choosers ask which entry to open only while money is owed on the
// accounts, and open the cash window at once otherwise; Pay Bills offers the cheques not printed
// yet, and only while there is one.
TEST_F(MainWindowTest, TheEntryChoosersAskOnlyWhileMoneyIsOwedAndPayBillsOffersUnprintedCheques) {
  LRegisterMainDialogCommands();
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  (void)window.KillTimer(1);
  std::vector<std::string> titles;
  // Every modal window is noted and ends as if cancelled.
  Backend()->SetUnscriptedModalHandler([&](LWindowPeer* peer) {
    titles.push_back(peer ? static_cast<LHeadlessWindowPeer*>(peer)->Title() : "(alert or panel)");
  });
  const std::string checks = LUsesChequeWord() ? "View Cheque List" : "View Check List";
  struct Case {
    const char* table;  // the table whose record owes money first (null: none)
    const char* field;
    int command;
    int pick;
    std::vector<std::string> shown;
  } cases[] = {
      {nullptr, nullptr, 3209, 0, {"Payments and Purchases"}},
      {nullptr, nullptr, 3211, 0, {"Receipts and Deposits"}},
      {"Suppliers", "Balance", 3209, 0, {"Enter payments", "Enter Payments of Accounts Payable"}},
      {"Suppliers", "Balance", 3209, 1, {"Enter payments", "Payments and Purchases"}},
      {"Customers", "Balance", 3211, 0, {"Enter payments", "Payment"}},
      {"Customers", "Balance", 3211, 1, {"Enter payments", "Receipts and Deposits"}},
      {nullptr, nullptr, 1038, 0, {"Enter Payments of Accounts Payable"}},
      {"Checks", "Status", 1038, 0, {"Enter Payments of Accounts Payable", checks}},
  };
  for (const Case& c : cases) {
    LTestRemoveTree(MainWindowSharedFolder() + "/Suppliers");
    LTestRemoveTree(MainWindowSharedFolder() + "/Customers");
    LTestRemoveTree(MainWindowSharedFolder() + "/Checks");
    // An owed balance, or a cheque whose Status 0 says it was not printed.
    if (c.table) WriteFieldMainWindow(c.table, "1001", c.field, strcmp(c.table, "Checks") == 0 ? 0 : 12500);
    titles.clear();
    // The chooser, where it comes, takes the case's choice.
    if (c.shown.front() == "Enter payments")
      Backend()->ScriptModalStep([&] {
        LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
        auto* chooser = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()));
        titles.push_back(chooser->m_platformWindow->Title());
        LHeadlessDriver::ClickControl(chooser, LChoiceDialog::kFirstChoiceId + c.pick);
      });
    LHeadlessDriver::ChooseCommand(&window, c.command);
    LHeadlessDriver::Settle();
    EXPECT_EQ(titles, c.shown) << c.command << " " << (c.table ? c.table : "-") << " choice " << c.pick;
  }
  Backend()->SetUnscriptedModalHandler(nullptr);
  window.ShutDown();
}

TEST_F(MainWindowTest, AWorkingFolderThatIsNoBusinessLeavesTheDefaultBusinessOpen) {
  std::string file = MainWindowSharedFolder() + "/not-a-folder";
  LTestWriteFile(file, "x");
  std::string outside = LTestHome() + "/outside";
  mkdir(outside.c_str(), 0700);
  mkdir(m_multi.c_str(), 0700);
  ASSERT_EQ(symlink(outside.c_str(), (m_multi + "/9").c_str()), 0);
  std::string second = Business(1, "Harbour Cafe");
  LShortString resolved;
  ASSERT_TRUE(LResolveBusinessFolder(second.c_str(), resolved));
  struct Case {
    std::string working;
    std::string opened;
  } cases[] = {{file, MainWindowSharedFolder()}, {m_multi + "/9", MainWindowSharedFolder()}, {m_multi + "/7", MainWindowSharedFolder()},
               {"../../etc", MainWindowSharedFolder()}, {second, resolved.c_str()}};
  for (const Case& c : cases) {
    ASSERT_TRUE(LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", c.working.c_str()));
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(false));
    EXPECT_STREQ(window.Business().DataFolder(), c.opened.c_str()) << c.working;
    window.ShutDown();
  }
}

// The home page fills the client area whatever the window's size, and the window opens again at
// the size it was closed at (the status bar is inside that size, so none of it is lost).
TEST_F(MainWindowTest, TheHomePageFillsTheWindowAndTheWindowReopensAtTheSizeItClosedAt) {
  int width = 0, height = 0;
  {
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(false));
    window.m_platformWindow->SetFrame({30, 40, 900, 600});
    window.GetClientSize(&width, &height);
    ASSERT_GT(width, 0);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(window.GetControlRect(300, &x, &y, &w, &h));
    EXPECT_EQ(x, 0);
    EXPECT_GT(w, 100);
    EXPECT_GT(h, height / 2) << "the explorer bar runs down to the status bar";
    int px = 0, py = 0, pw = 0, ph = 0;
    ASSERT_TRUE(window.GetControlRect(400, &px, &py, &pw, &ph));
    EXPECT_EQ(px, w);
    EXPECT_EQ(px + pw, width) << "the task panel takes the rest of the width";
    EXPECT_EQ(py, y);
    EXPECT_EQ(ph, h);
    window.ShutDown();
  }
  for (int run = 0; run < 2; ++run) {
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(false));
    int w = 0, h = 0;
    window.GetClientSize(&w, &h);
    EXPECT_EQ(w, width) << "run " << run;
    EXPECT_EQ(h, height) << "run " << run;
    window.ShutDown();
  }
}

TEST_F(MainWindowTest, TheBusinessListSkipsFilesAndLinksAndANewBusinessTakesTheFirstFreeNumber) {
  Business(1, "Harbour Cafe");
  Business(3, "Hill Farm");
  LTestWriteFile(m_multi + "/2", "a file");
  std::string outside = LTestHome() + "/elsewhere";
  mkdir(outside.c_str(), 0700);
  SetNameMainWindow(outside, "Elsewhere");
  ASSERT_EQ(symlink(outside.c_str(), (m_multi + "/4").c_str()), 0);
  std::vector<std::string> names;
  for (const LBusinessEntry& b : LListBusinesses()) names.push_back(b.name);
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Main Street Books", "Harbour Cafe", "Hill Farm"}));
  unlink((m_multi + "/2").c_str());
  LShortString folder;
  ASSERT_TRUE(LCreateBusinessFolder(folder));
  EXPECT_EQ(std::string(folder.c_str()).substr(std::string(folder.c_str()).rfind('/')), "/2");
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Deleting refuses the primary and anything outside MultiBus.
  EXPECT_FALSE(LDeleteBusinessFolder(MainWindowSharedFolder().c_str()));
  EXPECT_FALSE(LDeleteBusinessFolder(""));
  EXPECT_FALSE(LDeleteBusinessFolder((m_multi + "/4").c_str()));
  EXPECT_TRUE(Exists(outside + "/Misc"));
  EXPECT_TRUE(LDeleteBusinessFolder(folder.c_str()));
  EXPECT_FALSE(Exists(folder.c_str()));
}

TEST_F(MainWindowTest, DeletingActsOnTheSelectedRowsFolderAndThePrimaryIsNeverDeleted) {
  std::string first = Business(1, "Twin Books"), second = Business(2, "Twin Books");
  LProfile profile;
  ASSERT_TRUE(profile.Open(second.c_str()));
  MultipleBusinessDlg dialog(profile);
  Backend()->ScriptModalStep([&] {
    ASSERT_EQ(dialog.Rows().size(), 3u);
    // The open business's row is selected; it is the second twin, not the first of that name.
    int row = LListViewGetSelectedRow(&dialog, MultipleBusinessDlg::kList);
    ASSERT_GE(row, 0);
    LShortString resolved;
    ASSERT_TRUE(LResolveBusinessFolder(second.c_str(), resolved));
    EXPECT_EQ(dialog.Rows()[LListViewGetRowData(&dialog, MultipleBusinessDlg::kList, row)].folder, resolved.c_str());
    Backend()->ScriptAlertAnswer(0);  // "Yes, Delete"
    dialog.OnCommand(MultipleBusinessDlg::kDelete, 0);
    // The primary's row: the button is disabled, and asked directly it refuses with its message.
    LListViewSelectRow(&dialog, MultipleBusinessDlg::kList, 0);
    dialog.UpdateCommandStates();
    EXPECT_FALSE(LIsControlEnabled(&dialog, MultipleBusinessDlg::kDelete));
    Backend()->ScriptAlertAnswer(0);
    dialog.OnCommand(MultipleBusinessDlg::kDelete, 0);
    LHeadlessDriver::ClickControl(&dialog, kLCmdCancel);
  });
  (void)dialog.DoModal(nullptr, MultipleBusinessDlg::Template());
  EXPECT_TRUE(Exists(first + "/Misc"));
  EXPECT_FALSE(Exists(second));
  EXPECT_TRUE(Exists(MainWindowSharedFolder() + "/Misc"));
  EXPECT_STREQ(profile.DataFolder(), MainWindowSharedFolder().c_str()) << "the deleted business was open";
  ASSERT_EQ(Backend()->ShownAlerts().size(), 2u);
  EXPECT_EQ(Backend()->ShownAlerts()[1].informativeText, "You cannot delete the primary business.");
}

// A business that another process deleted while the dialog was up: Select says so, the list shows
// what is there now and the dialog stays open.
TEST_F(MainWindowTest, SelectingABusinessAnotherProcessDeletedSaysSoAndKeepsTheDialogOpen) {
  std::string gone = Business(1, "Gone Books");
  LProfile profile;
  MultipleBusinessDlg dialog(profile);
  Backend()->ScriptModalStep([&] {
    ASSERT_EQ(dialog.Rows().size(), 2u);
    for (int row = 0; row < 2; ++row)
      if (dialog.Rows()[LListViewGetRowData(&dialog, MultipleBusinessDlg::kList, row)].name == "Gone Books")
        LListViewSelectRow(&dialog, MultipleBusinessDlg::kList, row);
    LTestRemoveTree(gone);
    Backend()->ScriptAlertAnswer(0);
    LHeadlessDriver::ClickControl(&dialog, kLCmdOK);
    LHeadlessDriver::Settle();
    EXPECT_EQ(dialog.Rows().size(), 1u);
    EXPECT_TRUE(dialog.IsOpen());
    LHeadlessDriver::ClickControl(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, MultipleBusinessDlg::Template()));
  EXPECT_STREQ(profile.DataFolder(), MainWindowSharedFolder().c_str());
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  EXPECT_NE(Backend()->ShownAlerts()[0].informativeText.find("its folder is gone"), std::string::npos);
}

int g_quickStartAnswer = 0;
bool QuickStart(LProfile& profile, LCocoaView*) {
  SetNameMainWindow(profile.DataFolder(), "New Venture");
  return g_quickStartAnswer != 0;
}

TEST_F(MainWindowTest, ACancelledQuickStartLeavesNoFolderAndAddingDoesNotSwitch) {
  Business(1, "Harbour Cafe");
  LSetQuickStartRunner(&QuickStart);
  LProfile profile;
  MultipleBusinessDlg dialog(profile);
  Backend()->ScriptModalStep([&] {
    g_quickStartAnswer = 0;
    dialog.OnCommand(MultipleBusinessDlg::kAdd, 0);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(Exists(m_multi + "/2"));
    EXPECT_EQ(dialog.Rows().size(), 2u);
    g_quickStartAnswer = 1;
    dialog.OnCommand(MultipleBusinessDlg::kAdd, 0);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(Exists(m_multi + "/2/Misc"));
    EXPECT_EQ(dialog.Rows().size(), 3u);
    EXPECT_STREQ(profile.DataFolder(), MainWindowSharedFolder().c_str());
    // Select opens the chosen row's business.
    for (int row = 0; row < 3; ++row)
      if (dialog.Rows()[LListViewGetRowData(&dialog, MultipleBusinessDlg::kList, row)].name == "New Venture")
        LListViewSelectRow(&dialog, MultipleBusinessDlg::kList, row);
    LHeadlessDriver::ClickControl(&dialog, kLCmdOK);
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, MultipleBusinessDlg::Template()));
  LShortString resolved;
  ASSERT_TRUE(LResolveBusinessFolder((m_multi + "/2").c_str(), resolved));
  EXPECT_STREQ(profile.DataFolder(), resolved.c_str());
}

TEST_F(MainWindowTest, LooseMiscRecordsMoveAsRegularFilesOnly) {
  std::string folder = Business(1, "Harbour Cafe");
  LTestWriteFile(folder + "/Invoice.dat", "Name=loose");
  LTestWriteFile(folder + "/Company.dat", "Name=stale");
  std::string target = LTestHome() + "/target.dat";
  LTestWriteFile(target, "secret");
  ASSERT_EQ(symlink(target.c_str(), (folder + "/Link.dat").c_str()), 0);
  MainDialog::MoveMiscRecords(folder.c_str());
  EXPECT_EQ(LTestReadFile(folder + "/Misc/Invoice.dat"), "Name=loose");
  EXPECT_FALSE(Exists(folder + "/Invoice.dat"));
  // A record already in Misc stays; the loose copy is left where it is.
  EXPECT_NE(LTestReadFile(folder + "/Misc/Company.dat").find("Harbour"), std::string::npos);
  EXPECT_TRUE(Exists(folder + "/Company.dat"));
  EXPECT_FALSE(Exists(folder + "/Misc/Link.dat"));
  EXPECT_EQ(LTestReadFile(target), "secret");
}

// Timer 11 after a change of business: the balances are recalculated as a progress task (here,
// with no progress window in the test process, on the spot) and the update is marked done.
TEST_F(MainWindowTest, TheChartOfAccountsUpdateRunsOnceAndIsMarkedDone) {
  std::string folder = Business(1, "Harbour Cafe");
  MainDialog window;
  ASSERT_TRUE(window.Business().Open(folder.c_str()));
  window.OnTimer(11);
  LDataRecord company;
  LFileStoreDataStore store(folder.c_str());
  ASSERT_TRUE(LReadMiscRecord(store, kMiscCompany, company));
  EXPECT_EQ(company.GetInt("AccountsUpdated", 0), 1);
  LShortString name;
  company.GetString("Name", "", name);
  EXPECT_STREQ(name.c_str(), "Harbour Cafe");
}

TEST_F(MainWindowTest, TheClosedToDateDialogRefusesTodayAndStoresAPastDate) {
  MainDialog window;
  Backend()->ScriptModalStep([&] {
    LWindow* dialog = LWindowOfView(LCocoaApplication::Shared().ModalWindow()->ContentView());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(LIsControlEnabled(dialog, kClosedToDateDateControl));
    LHeadlessDriver::ClickControl(dialog, kClosedToDateSwitchControl);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LIsControlEnabled(dialog, kClosedToDateDateControl));
    LDatePickerSetTime(dialog, kClosedToDateDateControl, time(nullptr));
    LHeadlessDriver::ClickControl(dialog, kLCmdOK);
    LHeadlessDriver::Settle();
    EXPECT_EQ(dialog->BubbleTipTarget(), kClosedToDateDateControl);
    EXPECT_EQ(dialog->BubbleTipText(), "Current or future date not allowed. You must enter a past date.");
    LDatePickerSetTime(dialog, kClosedToDateDateControl, time(nullptr) - 40 * 86400);
    LHeadlessDriver::ClickControl(dialog, kLCmdOK);
  });
  window.EditClosedToDate();
  bool enabled = false;
  LShortString date;
  ReadClosedToDate(window.Business(), &enabled, date);
  EXPECT_TRUE(enabled);
  LShortString expected;
  LFormatDate(time(nullptr) - 40 * 86400, expected);
  EXPECT_STREQ(date.c_str(), expected.c_str());
}

LWindow* MainWindowModalDialog() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? LWindowOfView(modal->ContentView()) : nullptr;
}

std::string LastBackup() {
  LShortString text;
  LGetSetting("Setting", "LastBackup", "", &text);
  return text.c_str();
}

// Backup (4031) through the dispatcher: a cancelled and a failed backup leave "LastBackup" as it
// was; a backup that was made notes the time and says so.
TEST_F(MainWindowTest, OnlyABackupThatWasMadeMovesLastBackup) {
  LRegisterMainDialogCommands();
  const std::string backups = LTestHome() + "/backups";
  LTestRemoveTree(backups);
  mkdir(backups.c_str(), 0700);
  const std::string inside = MainWindowSharedFolder() + "/backups-inside";
  mkdir(inside.c_str(), 0700);
  ASSERT_TRUE(LSetCurrentUserSetting("Setting", "LastBackup", "12345"));
  MainDialog window;
  struct Case {
    const char* what;
    std::string folder;  // empty: Cancel
    bool made;
  } cases[] = {{"cancelled", "", false}, {"a destination inside the data", inside, false}, {"made", backups, true}};
  for (const Case& c : cases) {
    const size_t alerts = Backend()->ShownAlerts().size();
    Backend()->ScriptModalStep([&] {
      LWindow* dialog = MainWindowModalDialog();
      ASSERT_NE(dialog, nullptr) << c.what;
      if (!c.folder.empty()) {
        LRadioButtonSetState(dialog, 103, true);
        LSetControlText(dialog, 105, c.folder.c_str());
        if (!c.made) Backend()->ScriptAlertAnswer(0);  // the failure's message
        dialog->OnCommand(kLCmdOK, 0);
        LHeadlessDriver::Settle();
      }
      if (dialog == MainWindowModalDialog()) LHeadlessDriver::ClickControl(dialog, kLCmdCancel);
    });
    if (c.made) Backend()->ScriptAlertAnswer(0);
    const time_t before = time(nullptr);
    EXPECT_TRUE(LDispatchMainCommand(window, 4031));
    if (!c.made) {
      EXPECT_EQ(LastBackup(), "12345") << c.what;
      continue;
    }
    EXPECT_GE(std::stoll(LastBackup()), static_cast<long long>(before));
    ASSERT_EQ(Backend()->ShownAlerts().size(), alerts + 1);
    EXPECT_EQ(Backend()->ShownAlerts().back().informativeText, "Backup finished successfully");
    EXPECT_EQ(Backend()->ShownAlerts().back().messageText, "Backup");
  }
  // The failed backup said why, and left nothing in the data.
  EXPECT_NE(Backend()->ShownAlerts().front().informativeText.find("The backup failed."), std::string::npos);
  LTestRemoveTree(inside);
  LTestRemoveTree(backups);
}

// Restore (4032): the data of the backup replaces the Shared folder; the business that was open
// is not in the backup, so the default business is opened again and reads as the backup has it.
TEST_F(MainWindowTest, ARestoreReopensTheBusinessFromTheRestoredData) {
  LRegisterMainDialogCommands();
  Business(1, "Harbour Cafe");
  const std::string backups = LTestHome() + "/backups";
  LTestRemoveTree(backups);
  mkdir(backups.c_str(), 0700);
  // The default business's tables, as every Shared folder has them: the restore takes only a
  // folder that holds business data.
  for (const char* table : {"Accounts", "Bills", "Checks", "CreditNotes", "Customers", "Invoices", "Items", "Ledger",
                            "Orders", "POrders", "Quotes", "Suppliers"})
    mkdir((MainWindowSharedFolder() + "/" + table).c_str(), 0700);
  LBlockingWaitHandler wait;
  std::string made, error;
  ASSERT_EQ(LRunBackup(&wait, MainWindowSharedFolder().c_str(), backups.c_str(), &made, &error), LBackupOutcome::kDone) << error;
  const std::string later = Business(2, "Later Books");
  SetNameMainWindow(MainWindowSharedFolder(), "Renamed Since");
  MainDialog window;
  ASSERT_TRUE(window.Business().Open(later.c_str()));
  Backend()->ScriptAlertAnswer(1);  // "Restore from backup"
  Backend()->ScriptFilePanel(true, made);
  Backend()->ScriptAlertAnswer(0);  // the success message
  EXPECT_TRUE(LDispatchMainCommand(window, 4032));
  EXPECT_EQ(Backend()->ShownAlerts().back().messageText, "Data Restore Success");
  EXPECT_FALSE(Exists(later));
  EXPECT_TRUE(Exists(m_multi + "/1/Misc"));
  EXPECT_STREQ(window.Business().DataFolder(), MainWindowSharedFolder().c_str());
  LDataRecord company;
  ASSERT_TRUE(LReadMiscRecord(*window.Business().m_dataStore, kMiscCompany, company));
  LShortString name;
  company.GetString("Name", "", name);
  EXPECT_STREQ(name.c_str(), "Main Street Books");
  LTestRemoveTree(backups);
}

// The sibling import (1036) without the sibling's data in its usual place: the folder panel asks
// where it is. A cancel does nothing, a folder that holds no books is refused with nothing
// changed, the sibling's folder is imported.
TEST_F(MainWindowTest, TheSiblingImportTakesAChosenFolderWhenItsOwnIsMissing) {
  LRegisterMainDialogCommands();
  LShortString dataHome, found;
  ASSERT_TRUE(LGetUserFolder(dataHome, kLApplicationSupportDirectory, ".local/share"));
  ASSERT_FALSE(LFindSiblingDataFolder(found));
  const std::string sibling = LTestHome() + "/old disk/Tessivane/Shared", notBooks = LTestHome() + "/Pictures";
  LTestRemoveTree(LTestHome() + "/old disk");
  mkdir(notBooks.c_str(), 0700);
  mkdir((notBooks + "/Holiday").c_str(), 0700);
  std::filesystem::create_directories(sibling);
  SetNameMainWindow(sibling, "Sibling Ltd");
  auto companyName = [](const LProfile& profile) {
    LDataRecord company;
    LShortString name;
    if (LReadMiscRecord(profile, kMiscCompany, company)) company.GetString("Name", "", name);
    return std::string(name.c_str());
  };
  MainDialog window;
  struct Case {
    const char* what;
    std::string chosen;  // empty: the panel is cancelled
    std::vector<int> answers;
    std::string company, message;
  } cases[] = {
      {"cancelled", "", {}, "Main Street Books", ""},
      {"no books", notBooks, {0, 0}, "Main Street Books", "The folder " + notBooks + " is not a data folder of Tessivane."},
      // Import; copied; no chart; the advice that follows.
      {"the sibling's folder", sibling, {0, 0, 1, 0}, "Sibling Ltd", "You need to use Preferences to configure accounts."},
  };
  for (const Case& c : cases) {
    const size_t alerts = Backend()->ShownAlerts().size(), panels = Backend()->ShownFilePanels().size();
    Backend()->ScriptFilePanel(!c.chosen.empty(), c.chosen);
    for (int answer : c.answers) Backend()->ScriptAlertAnswer(answer);
    EXPECT_TRUE(LDispatchMainCommand(window, 1036)) << c.what;
    ASSERT_EQ(Backend()->ShownFilePanels().size(), panels + 1) << c.what;
    EXPECT_EQ(Backend()->ShownFilePanels().back().kind, LFilePanelRequest::kChooseFolder);
    EXPECT_EQ(Backend()->ShownFilePanels().back().startFolder, dataHome.c_str());
    ASSERT_EQ(Backend()->ShownAlerts().size(), alerts + c.answers.size()) << c.what;
    if (!c.message.empty()) {
      EXPECT_NE(Backend()->ShownAlerts().back().informativeText.find(c.message), std::string::npos)
          << c.what << ": " << Backend()->ShownAlerts().back().informativeText;
    }
    EXPECT_EQ(companyName(window.Business()), c.company) << c.what;
  }
  EXPECT_EQ(Backend()->ScriptedAlertsLeft(), 0u);
  LTestRemoveTree(LTestHome() + "/old disk");
  LTestRemoveTree(notBooks);
}

TEST_F(MainWindowTest, AFolderHoldsBusinessDataWithElevenOfTheTableFolders) {
  const char* tables[] = {"accounts", "Bills", "Checks", "Customers", "INVOICES", "Items", "Ledger",
                          "Misc", "Orders", "Quotes", "Suppliers"};
  std::string folder = LTestHome() + "/restore-source";
  LTestRemoveTree(folder);
  mkdir(folder.c_str(), 0700);
  for (int i = 0; i < 10; ++i) mkdir((folder + "/" + tables[i]).c_str(), 0700);
  LTestWriteFile(folder + "/Suppliers", "a file is no table");
  EXPECT_FALSE(IsBusinessFolder(folder.c_str()));
  unlink((folder + "/Suppliers").c_str());
  mkdir((folder + "/Suppliers").c_str(), 0700);
  EXPECT_TRUE(IsBusinessFolder(folder.c_str()));
  EXPECT_FALSE(IsBusinessFolder((folder + "/missing").c_str()));
  LTestRemoveTree(folder);
}

TEST_F(MainWindowTest, CombinedTaxRatesTakeTheFirstPercentagesOfTheRatesTheyName) {
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, MainWindowSharedFolder().c_str(), "Misc", nullptr));
  LDataRecord tax;
  tax.Bind(misc, kMiscTax);
  tax.SetString("TaxSystem", "4");
  tax.SetString("TaxName1", "GST");
  tax.SetString("TaxRate1", "5.000000/0.000000/0");
  tax.SetString("TaxName2", "PST");
  tax.SetString("TaxRate2", "7.000000/1.000000/0");
  tax.SetString("TaxName3", "GST+PST");
  tax.SetString("TaxCombined3", "*GST+PST");
  tax.SetString("TaxName4", "GST only");
  tax.SetString("TaxCombined4", "GST+Nothing");
  ASSERT_TRUE(tax.Commit());
  LProfile profile;
  ASSERT_TRUE(LRefreshCombinedTaxRates(profile));
  LDataRecord read;
  LFileStoreDataStore store(MainWindowSharedFolder().c_str());
  ASSERT_TRUE(LReadMiscRecord(store, kMiscTax, read));
  LShortString rate;
  read.GetString("TaxRate3", "", rate);
  EXPECT_STREQ(rate.c_str(), "5.000000/7.000000/1");
  read.GetString("TaxRate4", "", rate);
  EXPECT_STREQ(rate.c_str(), "5.000000/0.000000/0");
  read.GetString("TaxRate1", "", rate);
  EXPECT_STREQ(rate.c_str(), "5.000000/0.000000/0");
  (void)unlink((MainWindowSharedFolder() + "/Misc/Tax.dat").c_str());
}

}  // namespace
