// Menus and balloon tips as real GTK widgets on the X display: the main menu is a GtkMenuBar in
// the window, reached by a real shortcut (XTest keys) and by a real click followed by the keys of
// menu navigation; a context menu pops up and its choice reaches the window that popped it up;
// the error balloon of a field is a real popup shown and hidden. Screenshots are kept.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/views/balloon_tip.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/menus.h"

namespace {

constexpr int kMenusNew = 101, kOpen = 102, kPrint = 103, kAbout = 301, kCopy = 501, kPaste = 502;

const LMenuTableRow kTable[] = {
    {-1, "&File", 0}, {kMenusNew, "&New Invoice", 0}, {kOpen, "&Open...", 0}, {0, nullptr, 0},
    {kPrint, "&Print", 0}, {-1, nullptr, 0}, {-1, "&Help", 0}, {kAbout, "&About Quillmere", 0},
    {-1, nullptr, 0},
};
const LShortcutRow kKeys[] = {{kLKeyCommand | 'N', 0, 0, kMenusNew}, {kLKeyCommand | 'P', 0, 0, kPrint}};

// A mapped popup window of the program holding a menu, or showing a tip.
bool MenusPopupShown(bool menu) {
  GList* all = gtk_window_list_toplevels();
  bool found = false;
  for (GList* l = all; l && !found; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!gtk_widget_get_mapped(w) || gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_POPUP) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    found = menu ? (child && GTK_IS_MENU(child))
                 : gtk_window_get_type_hint(GTK_WINDOW(w)) == GDK_WINDOW_TYPE_HINT_TOOLTIP;
  }
  g_list_free(all);
  return found;
}

class GtkMenusTest : public GtkTest {
 protected:
  int Commands(int command) {
    return static_cast<int>(std::count(window.log.begin(), window.log.end(), "cmd:" + std::to_string(command)));
  }
  void ScreenshotOfRoot(const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    std::string scale = backend->Screen(0).scale > 1 ? "-2x" : "";
    LPumpPendingEvents();
    EXPECT_EQ(Run({"import", "-window", "root", std::string(dir && *dir ? dir : "/tmp") + "/" + name + scale + ".png"}), 0);
  }
};

TEST_F(GtkMenusTest, TheMenuBarAnswersARealShortcutAndARealClick) {
  OpenAndWaitForFocus();
  LMainMenu::SetOwner(&window);
  LMainMenu::BuildFromTable(kTable, std::size(kTable), kKeys, std::size(kKeys));
  LMainMenu::BuildFromTable(kTable, std::size(kTable), kKeys, std::size(kKeys));  // no second copy
  LMainMenu::EnableCommand(kOpen, false);
  LPumpPendingEvents();
  EXPECT_EQ(Run({"xdotool", "key", "ctrl+n"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Commands(kMenusNew) == 1; }));
  // A click on "File" opens the menu; Down, Down (past the disabled Open) and Return choose Print.
  double s = window.GetBackingScaleFactor();
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(16 * s)), std::to_string(int(10 * s)),
                 "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([] { return MenusPopupShown(true); }));
  Screenshot("menu-bar");
  ScreenshotOfRoot("menu-bar-open");
  EXPECT_EQ(Run({"xdotool", "key", "Down", "Down", "Return"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Commands(kPrint) == 1; }));
  EXPECT_EQ(Commands(kOpen), 0);
  LMainMenu::SetOwner(nullptr);
}

TEST_F(GtkMenusTest, AContextMenuChoiceReachesTheWindowThatPoppedItUp) {
  OpenAndWaitForFocus();
  LMenu menu;
  LMenu::Create(&menu, &window, "Context");
  menu.AddItem(kCopy, "Copy");
  menu.AddItem(kPaste, "Paste");
  bool keysSent = false;
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([] { return MenusPopupShown(true); }));
    ScreenshotOfRoot("context-menu");
    keysSent = Run({"xdotool", "key", "Down", "Down", "Return"}) == 0;
  });
  int x, y;
  window.GetWindowPosition(&x, &y);
  LMenu::PopUpAt(&menu, &window, nullptr, true, x + 40, y + 40);
  EXPECT_TRUE(keysSent);
  EXPECT_TRUE(WaitFor([&] { return Commands(kPaste) == 1; }));
  EXPECT_EQ(Commands(kCopy), 0);
  EXPECT_EQ(LCocoaMenuImpl::CurrentPopupMenuWindow(), nullptr);
}

TEST_F(GtkMenusTest, TheErrorBalloonIsARealPopupShownAndHidden) {
  OpenAndWaitForFocus();
  LCreateTextInput(&window, 10, "12a", {40, 40, 200, 24});
  LPumpPendingEvents();
  LShowBubbleTip(&window, 10, "Enter a proper currency value.");
  ASSERT_TRUE(window.BubbleTipPanel() && window.BubbleTipPanel()->IsShown());
  ASSERT_TRUE(WaitFor([] { return MenusPopupShown(false); }));
  ScreenshotOfRoot("bubble-tip");
  window.LWindow::HideBubbleTip();  // the recording window only records the manager's calls
  EXPECT_TRUE(WaitFor([] { return !MenusPopupShown(false); }));
}

}  // namespace
