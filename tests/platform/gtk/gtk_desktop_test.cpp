// The desktop application as its user meets it: the real quillmere program on the Xvfb display
// with openbox, in the test program's HOME. Its main window maps with the menu bar and the status
// bar (screenshots kept), menus open by keyboard, a second start raises it and hands over an
// invoice import whose answer it prints, Multiple Businesses switches to another business, and
// Ctrl+Q, the close box and SIGTERM each end it with its placement saved and its run-lock gone;
// after a SIGKILL the next start asks once whether it crashed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "app/service/service_messages.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/program_fixture.h"
#include "tests/platform/gtk/atspi_child.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/platform/gtk/x_windows.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kDesktopPatienceMs = 30000;  // a sanitized program on a loaded machine; not a measurement

class GtkDesktopTest : public LProgramTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    LProgramTest::SetUp();
    for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) (void)LDeleteSettingAndShadow("MainWindow", key);
    (void)LDeleteSettingAndShadow("MultipleBusiness", "WorkingFolder");
    LProfile profile;
    ASSERT_TRUE(profile.IsOpen());
    SetName(profile.DataFolder(), "Main Street Books");
  }

  static void SetName(const char* folder, const char* name) {
    LShortString misc;
    ASSERT_TRUE(LOpenTable(misc, folder, "Misc", nullptr));
    LDataRecord company;
    company.Bind(misc, kMiscCompany);
    company.SetString("Name", name);
    ASSERT_TRUE(company.Commit());
  }

  static std::string WaitForWindow(const std::string& title, int patienceMs = kDesktopPatienceMs) {
    return LTestWaitForWindow(title, patienceMs);
  }
  static bool WaitForNoWindow(const std::string& title, int patienceMs = kDesktopPatienceMs) {
    return LTestWaitForNoWindow(title, patienceMs);
  }
  static void Keys(const std::string& window, std::vector<std::string> keys) {
    std::vector<std::string> argv = {"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    EXPECT_EQ(LTestRun(argv), 0);
  }
  // Presses Return in the Quick Start wizard until it closes, at most six times (Return is Next on
  // every page and ends the wizard on the last); before(page) runs before each Return. On a loaded
  // machine the wizard can close after a Return while the next is sent: xdotool then finds no
  // window to activate, which ends the run when the wizard is indeed gone.
  static void ReturnThroughWizard(const std::string& wizard, const std::function<void(int)>& before = {}) {
    const char* title = "Quillmere Quick Start Wizard";
    for (int page = 0; page < 6 && !WaitForNoWindow(title, 1500); ++page) {
      if (before) before(page);
      if (LTestRun({"xdotool", "windowactivate", "--sync", wizard, "key", "--clearmodifiers", "Return"}) != 0) {
        EXPECT_TRUE(WaitForNoWindow(title)) << "Return was not taken while the wizard still showed";
        return;
      }
    }
  }
  static void Screenshot(const std::string& window, const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    const char* scale = getenv("GDK_SCALE");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name +
                       (scale && std::string(scale) == "2" ? "-2x" : "") + ".png";
    EXPECT_EQ(LTestRun({"import", "-window", window, path}), 0) << path;
  }
  // The number of distinct colours in a rectangle of a screenshot, given in fractions of its size:
  // 1 where nothing but the window's background is drawn.
  static int ColoursIn(const std::string& path, double left, double top, double right, double bottom) {
    std::string size;
    EXPECT_EQ(LTestRun({"identify", "-format", "%w %h", path}, &size), 0) << path;
    int width = 0, height = 0;
    if (sscanf(size.c_str(), "%d %d", &width, &height) != 2) return 0;
    const int x = static_cast<int>(left * width), y = static_cast<int>(top * height);
    const std::string crop = std::to_string(static_cast<int>((right - left) * width)) + "x" +
                             std::to_string(static_cast<int>((bottom - top) * height)) + "+" + std::to_string(x) + "+" +
                             std::to_string(y);
    std::string count;
    EXPECT_EQ(LTestRun({"convert", path, "-crop", crop, "+repage", "-unique-colors", "-format", "%w", "info:"}, &count), 0);
    return atoi(count.c_str());
  }
  static std::string RunLockPath() {
    LShortString caches;
    EXPECT_TRUE(LGetCachesFolder(caches));
    return std::string(caches.c_str()) + "/_quillmere_rl_" + getpwuid(getuid())->pw_name;
  }
  // Starts the desktop and waits for its main window.
  std::string StartDesktop(LTestChild& desktop) {
    Start(desktop, {});
    std::string window = WaitForWindow("Quillmere");
    EXPECT_FALSE(window.empty()) << desktop.text;
    return window;
  }
  // Starts the desktop on a default business that was never set up (no Misc, no Accounts): its
  // main window and the Quick Start wizard over it.
  void StartFirstRun(LTestChild& desktop, LShortString& shared, std::string& window, std::string& wizard) {
    ASSERT_TRUE(LResolveBusinessFolder("", shared));
    for (const char* table : {"Misc", "Accounts"}) LTestRemoveTree(std::string(shared.c_str()) + "/" + table);
    window = StartDesktop(desktop);
    ASSERT_FALSE(window.empty());
    wizard = WaitForWindow("Quillmere Quick Start Wizard");
    ASSERT_FALSE(wizard.empty()) << desktop.text;
  }
  // The desktop has ended with status 0: placement written, run-lock and channel gone.
  void ExpectCleanEnd(LTestChild& desktop) {
    EXPECT_EQ(desktop.Wait(kDesktopPatienceMs), 0) << desktop.text;
    EXPECT_GT(LGetSettingInt("MainWindow", "Width", -1), 0);
    EXPECT_GT(LGetSettingInt("MainWindow", "Height", -1), 0);
    EXPECT_NE(access(RunLockPath().c_str(), F_OK), 0) << "the run-lock file is removed";
    EXPECT_NE(access(SocketPath(kLDesktopChannel).c_str(), F_OK), 0) << "the channel's socket is removed";
  }
};

TEST_F(GtkDesktopTest, TheMainWindowMapsTakesASecondStartAndQuitsByCtrlQ) {
  LTestChild desktop;
  std::string window = StartDesktop(desktop);
  ASSERT_FALSE(window.empty());
  struct stat st;
  ASSERT_EQ(stat(RunLockPath().c_str(), &st), 0) << "the run-lock file exists while the window is up";
  EXPECT_EQ(st.st_size, 16);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first frame is drawn
  Screenshot(window, "desktop-main-window");
  // The home page fills the window below the menu bar: the explorer bar down the left, the task
  // panel with its blocks to the right.
  {
    const std::string shot = PathOf("main-window.png");
    ASSERT_EQ(LTestRun({"import", "-window", window, shot}), 0);
    EXPECT_GT(ColoursIn(shot, 0.01, 0.3, 0.2, 0.7), 20) << "the explorer bar is drawn";
    EXPECT_GT(ColoursIn(shot, 0.6, 0.3, 0.9, 0.7), 20) << "the task panel is drawn";
  }

  // The menus open by keyboard: F10 opens the first menu, and its items end with Quit.
  Keys(window, {"F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screenshot("root", "desktop-accounts-menu");
  Keys(window, {"Escape"});

  // A second start hands its command over: the import's answer comes back to it.
  LTestWriteFile(PathOf("good.xml"),
                 "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>2</itemqty>"
                 "<itemunitvalue>3</itemunitvalue></item></items></invoice>");
  {
    LProfile profile;
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
    for (auto [number, description, type] : {std::tuple{"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4}}) {
      LShortString table;
      ASSERT_TRUE(LOpenTable(table, profile.DataFolder(), "Accounts", "ID"));
      LDataRecord account;
      account.Bind(table, number);
      account.SetString("Description", description);
      account.SetInt("Type", type);
      account.SetString("Header", "0");
      ASSERT_TRUE(account.Commit());
    }
  }
  std::string out;
  EXPECT_EQ(Run({"--createinvoice", "good.xml"}, &out), 0);
  EXPECT_EQ(out, "OK\n");
  // A script handed over by a second start is answered by the desktop into the answer file.
  LTestWriteFile(PathOf("script.xml"), "<?xml version=\"1.0\"?><query type=\"accounts\"/>");
  EXPECT_EQ(Run({"--xmlscript", "script.xml", "answer.xml"}, &out), 0);
  EXPECT_EQ(out, "FILE\n");
  std::string accounts;
  EXPECT_EQ(LTestRun({"xmllint", "--xpath", "concat(count(/query/account),' ',/query/account[@number='4110']/@typeName)",
                      PathOf("answer.xml")}, &accounts), 0);
  EXPECT_EQ(accounts, "2 Income\n") << LTestReadFile(PathOf("answer.xml"));
  // A plain second start raises the first and ends; the window is still the one window.
  Keys(window, {"ctrl+w"});  // Close Window hides the main window
  EXPECT_TRUE(WaitForNoWindow("Quillmere"));
  EXPECT_EQ(Run({}, &out), 0);
  EXPECT_EQ(WaitForWindow("Quillmere"), window);

  Keys(window, {"ctrl+q"});
  ExpectCleanEnd(desktop);
}

// A screen reader's library reads the menu bar: the nine menus, and in them the items with their
// enabled states. The desktop runs on a private session bus with the accessibility bus, the
// bridge on (this test binary is run again under that bus).
TEST_F(GtkDesktopTest, AnAssistiveToolReadsTheMenuBar) {
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    const std::vector<std::string> child = LAccessibilityChildArgs("GtkDesktopTest.AnAssistiveToolReadsTheMenuBar");
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(LTestRun(child), 0);
    return;
  }
  LTestChild desktop;
  ASSERT_FALSE(StartDesktop(desktop).empty());
  std::string out = PathOf("menus.txt");
  std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_menus.py";
  ASSERT_EQ(LTestRun({"/usr/bin/python3", reader, std::to_string(desktop.pid), "9", out}), 0) << LTestReadFile(out);
  std::string seen = LTestReadFile(out);
  for (const char* line : {"menu|Accounts\n", "menu|Help\n", "item|Accounts|Multiple Businesses...|enabled\n",
                           "item|Accounts|Quit Quillmere|enabled\n", "item|Accounts|Back Up Data...|enabled\n",
                           "item|Sales|New Invoice...|enabled\n", "item|Sales|New Quote...|enabled\n",
                           "item|Help|About Quillmere|enabled\n", "item|Tools|Run Recurring Invoices|enabled\n"})
    EXPECT_NE(seen.find(line), std::string::npos) << line << seen;
  desktop.Signal(SIGTERM);
  ExpectCleanEnd(desktop);
}

TEST_F(GtkDesktopTest, MultipleBusinessesOpensTheChosenBusinessAndKeepsItForTheNextStart) {
  LShortString shared;
  ASSERT_TRUE(LResolveBusinessFolder("", shared));
  std::string second = std::string(shared.c_str()) + "/MultiBus/1";
  LTestRemoveTree(std::string(shared.c_str()) + "/MultiBus");
  ASSERT_EQ(mkdir((std::string(shared.c_str()) + "/MultiBus").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
  SetName(second.c_str(), "Harbour Cafe");
  // A MultiBus entry that is a plain file is no business.
  LTestWriteFile(std::string(shared.c_str()) + "/MultiBus/2", "not a business");

  LTestChild desktop;
  std::string window = StartDesktop(desktop);
  ASSERT_FALSE(window.empty());
  // Accounts > Multiple Businesses... by the keyboard: F10 opens Accounts, Down passes over the
  // separators and the items whose windows this build lacks.
  Keys(window, {"F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Return"});
  std::string dialog = WaitForWindow("Multiple Businesses");
  ASSERT_FALSE(dialog.empty()) << desktop.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screenshot(dialog, "desktop-multiple-businesses");
  // The open business is selected; Down chooses the other, Return presses "Select".
  Keys(dialog, {"Down", "Return"});
  EXPECT_TRUE(WaitForNoWindow("Multiple Businesses"));
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDesktopPatienceMs);
  LShortString working;
  while (std::chrono::steady_clock::now() < end) {
    LGetSetting("MultipleBusiness", "WorkingFolder", "", &working);
    if (!working.IsEmpty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  LShortString resolved;
  ASSERT_TRUE(LResolveBusinessFolder(second.c_str(), resolved));
  EXPECT_STREQ(working.c_str(), resolved.c_str());
  Screenshot(window, "desktop-second-business");
  // The close box ends the program like Quit.
  EXPECT_EQ(LTestRun({"wmctrl", "-i", "-c", window}), 0);
  ExpectCleanEnd(desktop);
  LTestRemoveTree(std::string(shared.c_str()) + "/MultiBus");
}

// The window that has the focus now, once it is not the given one; "" when none came in time.
std::string WaitForOtherActiveWindow(const std::string& window);

// The Company record of a business folder, field by field ("" when missing).
std::string CompanyField(const std::string& folder, const char* field) {
  LDataRecord company;
  LShortString value;
  if (company.Load((folder + "/Misc").c_str(), kMiscCompany)) company.GetString(field, "", value);
  return value.c_str();
}

// A first run in a fresh data folder: the Quick Start wizard comes over the main window for the
// unnamed default business, and what it is given is stored (the default chart with it).
TEST_F(GtkDesktopTest, AFirstRunSetsUpTheDefaultBusinessInTheQuickStartWizard) {
  LShortString shared;
  LTestChild desktop;
  std::string window, wizard;
  ASSERT_NO_FATAL_FAILURE(StartFirstRun(desktop, shared, window, wizard));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot(wizard, "desktop-quick-start");
  // The name field has the focus; Return is Next on every page and ends the wizard on the last.
  EXPECT_EQ(LTestRun({"xdotool", "windowactivate", "--sync", wizard, "type", "--delay", "20", "Fresh Books"}), 0);
  ReturnThroughWizard(wizard, [&](int page) {
    if (page == 2) Screenshot(wizard, "desktop-quick-start-chart");
  });
  EXPECT_TRUE(WaitForNoWindow("Quillmere Quick Start Wizard"));
  EXPECT_EQ(CompanyField(shared.c_str(), "Name"), "Fresh Books");
  EXPECT_EQ(CompanyField(shared.c_str(), "AccountsUpdated"), "1");
  EXPECT_EQ(CompanyField(shared.c_str(), "ManualCreateAccounts"), "0");
  LDataRecord account;
  EXPECT_TRUE(account.Load((std::string(shared.c_str()) + "/Accounts").c_str(), "1110"));
  Keys(window, {"ctrl+q"});
  ExpectCleanEnd(desktop);
}

// The Quick Start wizard typed with keys only, as a new user types it: name, Tab, the address on
// two lines, Tab, the contact details, Tab to Next and Return on it, then Return through the
// pages; every field is stored as typed, none run into another.
TEST_F(GtkDesktopTest, AQuickStartTypedWithKeysOnlyStoresEachFieldAsTyped) {
  LShortString shared;
  LTestChild desktop;
  std::string window, wizard;
  ASSERT_NO_FATAL_FAILURE(StartFirstRun(desktop, shared, window, wizard));
  auto type = [&](const char* text) {
    EXPECT_EQ(LTestRun({"xdotool", "windowactivate", "--sync", wizard, "type", "--delay", "20", text}), 0);
  };
  type("Liffey Lamps Ltd");
  Keys(wizard, {"Tab"});
  type("12 Quay Street");
  Keys(wizard, {"Return"});  // a second line of the address, not Next
  type("Dublin");
  Keys(wizard, {"Tab"});
  type("01 555 0100");
  Keys(wizard, {"shift+Tab", "shift+Tab", "ctrl+a"});  // back to the name, selected whole
  type("Liffey Lamps Limited");
  // Forward again past the address and the contact details, the help button and Cancel to Next.
  Keys(wizard, {"Tab", "Tab", "Tab", "Tab", "Tab"});
  Screenshot(wizard, "desktop-quick-start-keys");
  Keys(wizard, {"Return"});
  ReturnThroughWizard(wizard);
  EXPECT_TRUE(WaitForNoWindow("Quillmere Quick Start Wizard"));
  EXPECT_EQ(CompanyField(shared.c_str(), "Name"), "Liffey Lamps Limited");
  const std::string address = CompanyField(shared.c_str(), "Address");
  EXPECT_EQ(address.rfind("12 Quay Street", 0), 0u) << address;
  EXPECT_NE(address.find("Dublin"), std::string::npos) << address;
  EXPECT_EQ(address.find_first_of("\n\r"), std::string("12 Quay Street").size()) << "two lines: " << address;
  EXPECT_EQ(address.find('\t'), std::string::npos) << address;
  EXPECT_EQ(CompanyField(shared.c_str(), "Contact"), "01 555 0100");
  Keys(window, {"ctrl+q"});
  ExpectCleanEnd(desktop);
}

// A click at a point of a window given in points at scale 1.
void ClickAt(const std::string& window, int x, int y) {
  const char* scale = getenv("GDK_SCALE");
  const int s = scale && std::string(scale) == "2" ? 2 : 1;
  EXPECT_EQ(LTestRun({"xdotool", "windowactivate", "--sync", window, "mousemove", "--window", window,
                      std::to_string(x * s), std::to_string(y * s), "click", "1"}),
            0);
}

// Multiple Businesses in the running desktop: "Add New Business" makes folder 1 and sets it up in
// the Quick Start wizard, a second add cancelled in the wizard leaves no folder 2, and "Delete
// Business" after "Confirm Delete" removes the business again.
TEST_F(GtkDesktopTest, MultipleBusinessesAddsABusinessThroughQuickStartAndDeletesIt) {
  LShortString shared;
  ASSERT_TRUE(LResolveBusinessFolder("", shared));
  const std::string multi = std::string(shared.c_str()) + "/MultiBus";
  LTestRemoveTree(multi);
  LTestChild desktop;
  std::string window = StartDesktop(desktop);
  ASSERT_FALSE(window.empty());
  Keys(window, {"F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Return"});
  std::string dialog = WaitForWindow("Multiple Businesses");
  ASSERT_FALSE(dialog.empty()) << desktop.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ClickAt(dialog, 127, 400);  // Add New Business
  std::string wizard = WaitForWindow("Quillmere Quick Start Wizard");
  ASSERT_FALSE(wizard.empty()) << desktop.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(LTestRun({"xdotool", "windowactivate", "--sync", wizard, "type", "--delay", "20", "Harbour Cafe"}), 0);
  ReturnThroughWizard(wizard, [&](int page) {
    if (page == 1) Screenshot(wizard, "desktop-add-business-wizard");
  });
  ASSERT_TRUE(WaitForNoWindow("Quillmere Quick Start Wizard"));
  EXPECT_EQ(CompanyField(multi + "/1", "Name"), "Harbour Cafe");
  struct stat st;
  ASSERT_EQ(stat((multi + "/1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ClickAt(dialog, 127, 400);  // Add again, then Cancel in the wizard
  wizard = WaitForWindow("Quillmere Quick Start Wizard");
  ASSERT_FALSE(wizard.empty()) << desktop.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys(wizard, {"Escape"});
  ASSERT_TRUE(WaitForNoWindow("Quillmere Quick Start Wizard"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(access((multi + "/2").c_str(), F_OK), 0) << "a cancelled Quick Start leaves no folder";
  Screenshot(dialog, "desktop-business-added");

  // The new business's row, then Delete Business and "Yes, Delete".
  Keys(dialog, {"Down"});
  ClickAt(dialog, 352, 400);
  std::string question = WaitForOtherActiveWindow(dialog);
  ASSERT_FALSE(question.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screenshot("root", "desktop-confirm-delete");
  EXPECT_EQ(LTestRun({"xdotool", "key", "--clearmodifiers", "Return"}), 0);
  for (int i = 0; i < 100 && access((multi + "/1").c_str(), F_OK) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(access((multi + "/1").c_str(), F_OK), 0) << "the deleted business's folder is gone";
  // The dialog is still open: a signal cancels it and closes the desktop.
  desktop.Signal(SIGTERM);
  ExpectCleanEnd(desktop);
  LTestRemoveTree(multi);
}

TEST_F(GtkDesktopTest, ATerminationSignalClosesTheWindowAsQuitDoes) {
  LTestChild desktop;
  ASSERT_FALSE(StartDesktop(desktop).empty());
  desktop.Signal(SIGTERM);
  ExpectCleanEnd(desktop);
}

// A desktop killed with SIGKILL leaves its run-lock file: the next start asks once whether it
// crashed (answered with Escape, "Something Else"), and the start after a clean end asks nothing.
TEST_F(GtkDesktopTest, AKilledDesktopMakesTheNextStartAskOnce) {
  auto visibleWindows = [](pid_t pid) {
    std::string out;
    (void)LTestRun({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &out);
    std::vector<std::string> windows;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      if (end > at) windows.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return windows;
  };
  {
    LTestChild desktop;
    ASSERT_FALSE(StartDesktop(desktop).empty());
    desktop.Signal(SIGKILL);
    EXPECT_EQ(desktop.Wait(kDesktopPatienceMs), -1);
  }
  ASSERT_EQ(access(RunLockPath().c_str(), F_OK), 0) << "a killed run leaves its run-lock";
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LTestChild desktop;
    const std::string window = StartDesktop(desktop);
    ASSERT_FALSE(window.empty());
    std::string question;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(start == 0 ? kDesktopPatienceMs : 1500);
    while (question.empty() && std::chrono::steady_clock::now() < end) {
      for (const std::string& w : visibleWindows(desktop.pid))
        if (w != window) question = w;
      if (question.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (start == 0) {
      ASSERT_FALSE(question.empty()) << "the start after the kill asks";
      std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the question is drawn
      Screenshot("root", "desktop-abnormal-termination");
      Keys(question, {"Escape"});
      for (int i = 0; i < 100 && visibleWindows(desktop.pid).size() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else {
      EXPECT_TRUE(question.empty()) << "a clean end leaves nothing to ask";
    }
    desktop.Signal(SIGTERM);
    ExpectCleanEnd(desktop);
  }
}

// A signal while a dialog is open cancels the dialog first, then closes.
TEST_F(GtkDesktopTest, ATerminationSignalInADialogCancelsItAndCloses) {
  LTestChild desktop;
  std::string window = StartDesktop(desktop);
  ASSERT_FALSE(window.empty());
  Keys(window, {"F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_FALSE(WaitForWindow("Multiple Businesses").empty()) << desktop.text;
  desktop.Signal(SIGTERM);
  ExpectCleanEnd(desktop);
  LShortString working;
  LGetSetting("MultipleBusiness", "WorkingFolder", "", &working);
  EXPECT_TRUE(working.IsEmpty()) << "the cancelled dialog changed nothing";
}

// The processes whose parent is parent (zombies left out).
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> found;
  DIR* dir = opendir("/proc");
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = LTestReadFile("/proc/" + std::string(entry->d_name) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent && state != 'Z') found.push_back(pid);
  }
  if (dir) closedir(dir);
  return found;
}

// The desktop with web access on and no user manager (no systemctl on PATH, no manager socket),
// so it starts the service itself.
class GtkDesktopServiceTest : public GtkDesktopTest {
 protected:
  void SetUp() override {
    GtkDesktopTest::SetUp();
    if (IsSkipped()) return;
    m_savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/usr/bin:/bin", 1);
    m_port = LTestFreePort();
    Set("Settings", "FirstRun", "1");
    Set("WebServer", "Enabled", "1");
    Set("WebServer", "Port", std::to_string(m_port));
    Set("Service", "Delay", "0");
  }
  void TearDown() override {
    if (!m_savedPath.empty()) setenv("PATH", m_savedPath.c_str(), 1);
    GtkDesktopTest::TearDown();
  }
  // Whether a page comes back within the patience: the service that the desktop starts installs
  // its web files and opens the books first, which takes a while on a busy machine. With a
  // patience of 0, whether the first try gets one.
  bool WebAnswers(int64_t patienceMs = 6 * kDesktopPatienceMs) {
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
      std::string out;
      if (LTestRun({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", url}, &out) == 0 &&
          out != "000")
        return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string m_savedPath;
  uint16_t m_port = 0;
};

TEST_F(GtkDesktopServiceTest, WithoutAManagerTheDesktopStartsTheServiceAndRestartsItAfterSigkill) {
  LTestChild desktop;
  ASSERT_FALSE(StartDesktop(desktop).empty());
  ASSERT_FALSE(LUserManagerRuns());
  ASSERT_TRUE(WebAnswers()) << desktop.text;
  std::vector<pid_t> services = ChildrenOf(desktop.pid);
  ASSERT_EQ(services.size(), 1u);
  ASSERT_EQ(kill(services[0], SIGKILL), 0);
  std::vector<pid_t> again;
  for (int i = 0; i < 400; ++i) {
    again = ChildrenOf(desktop.pid);
    if (!again.empty() && again[0] != services[0]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], services[0]);
  EXPECT_TRUE(WebAnswers());
  EXPECT_TRUE(IsAgentRunning());
  // The service is in a session of its own, so it is ended here, then the desktop.
  kill(again[0], SIGTERM);
  desktop.Signal(SIGTERM);
  EXPECT_EQ(desktop.Wait(kDesktopPatienceMs), 0) << desktop.text;
  for (int i = 0; i < 200 && kill(again[0], 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// A termination signal (a log-out) closes as "Close Program" does: web access goes off with the
// desktop, its service stops and the marker file goes.
TEST_F(GtkDesktopServiceTest, QuittingTheDesktopTurnsWebAccessOffStopsItsServiceAndDeletesTheMarker) {
  LTestChild desktop;
  ASSERT_FALSE(StartDesktop(desktop).empty());
  bool running = false;
  for (int i = 0; i < 400 && !(running = IsAgentRunning(200)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(running) << desktop.text;
  ASSERT_TRUE(SetServiceAutorun(false));
  desktop.Signal(SIGTERM);
  ExpectCleanEnd(desktop);
  EXPECT_FALSE(IsAgentRunning(500));
  EXPECT_FALSE(IsServiceAutorunDisabled());
  LShortString enabled;
  LGetSetting("WebServer", "Enabled", "", &enabled);
  EXPECT_STREQ(enabled.c_str(), "0");
  EXPECT_FALSE(WebAnswers(0)) << "curl gets no page once the desktop closed";
}

std::string WaitForOtherActiveWindow(const std::string& window) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDesktopPatienceMs);
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    if (LTestRun({"xdotool", "getactivewindow"}, &out) == 0 && !out.empty() && out.substr(0, out.find('\n')) != window)
      return out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// A step of the web user in Chromium (tests/browser/background_session.mjs): what it printed.
std::string BrowserStep(const std::string& base, const std::string& state, const char* step) {
  std::string seen;
  EXPECT_EQ(LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/background_session.mjs", base, state, step,
                      "boss@example.com", "secret1-long"},
                     &seen),
            0)
      << seen;
  return seen;
}

// While the service runs Quit asks "Confirm Exit": "Continue in Background" hides the window and
// web access keeps working for a user logged on in Chromium; a second start brings the window
// back; "Close Program" ends the desktop with web access off, so curl gets no page.
TEST_F(GtkDesktopServiceTest, ConfirmExitContinuesInTheBackgroundOrClosesTheProgramWithWebAccessOff) {
  LTestMakeAccount("boss@example.com", kLPrivAdministrator, {});
  LTestCopyWebRoot();
  LTestChild desktop;
  std::string window = StartDesktop(desktop);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WebAnswers()) << desktop.text;
  const std::string base = "http://127.0.0.1:" + std::to_string(m_port), state = PathOf("browser-state.json");
  const std::string logon = BrowserStep(base, state, "logon");
  EXPECT_EQ(logon.find("\"path\":\"/logon\""), std::string::npos) << logon;
  Keys(window, {"ctrl+q"});
  std::string question = WaitForOtherActiveWindow(window);
  ASSERT_FALSE(question.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screenshot("root", "desktop-confirm-exit");
  EXPECT_EQ(LTestRun({"xdotool", "key", "--clearmodifiers", "Return"}), 0);  // the default button
  EXPECT_TRUE(WaitForNoWindow("Quillmere"));
  EXPECT_EQ(kill(desktop.pid, 0), 0) << "the desktop keeps running";
  EXPECT_TRUE(WebAnswers());
  // The browser's session goes on: the main page comes, not the log-on form.
  const std::string again = BrowserStep(base, state, "check");
  EXPECT_EQ(again.find("\"path\":\"/logon\""), std::string::npos) << again;
  EXPECT_EQ(again.find("\"error\""), std::string::npos) << again;
  std::string out;
  EXPECT_EQ(Run({}, &out), 0);
  ASSERT_EQ(WaitForWindow("Quillmere"), window);
  Keys(window, {"ctrl+q"});
  ASSERT_FALSE(WaitForOtherActiveWindow(window).empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Tab goes from the default button to "Close Program".
  EXPECT_EQ(LTestRun({"xdotool", "key", "--clearmodifiers", "Tab", "Return"}), 0);
  ExpectCleanEnd(desktop);
  LShortString enabled;
  LGetSetting("WebServer", "Enabled", "", &enabled);
  EXPECT_STREQ(enabled.c_str(), "0");
  EXPECT_FALSE(IsAgentRunning(500));
  EXPECT_FALSE(WebAnswers(0)) << "curl gets no page once the program closed";
}

}  // namespace
