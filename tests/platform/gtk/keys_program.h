#pragma once
// The fixture of the keys-only tests: the real quillmere program on the test's X display, driven
// by xdotool keys sent to a window once it is active (no pointer event at all), its windows found
// by their titles, screenshots kept in QM_SCREENSHOT_DIR (with -2x at scale 2).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "tests/app/program_fixture.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/platform/gtk/x_windows.h"

constexpr int kLKeysPatienceMs = 60000;  // a sanitized program on a loaded machine; not a measurement

class LKeysProgramTest : public LProgramTest {
 protected:
  // The placements of the main window and of the windows named are forgotten, so each opens at
  // its own size on this display.
  void ForgetPlacements(std::initializer_list<const char*> windows) {
    for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) {
      (void)LDeleteSettingAndShadow("MainWindow", key);
      for (const char* window : windows) (void)LDeleteSettingAndShadow(window, key);
    }
  }

  // Starts the desktop in a regional format (LC_ALL) and waits for its main window.
  std::string StartDesktop(const char* locale) {
    const char* saved = getenv("LC_ALL");
    const std::string savedLocale = saved ? saved : "";
    setenv("LC_ALL", locale, 1);
    Start(m_desktop, {});
    if (saved)
      setenv("LC_ALL", savedLocale.c_str(), 1);
    else
      unsetenv("LC_ALL");
    const std::string main = LTestWaitForWindow("Quillmere", kLKeysPatienceMs);
    EXPECT_FALSE(main.empty()) << m_desktop.text;
    return main;
  }

  // The window of this title once it is shown; a failure with the program's output when it is not.
  std::string Window(const std::string& title) {
    const std::string window = LTestWaitForWindow(title, kLKeysPatienceMs);
    EXPECT_FALSE(window.empty()) << "no window \"" << title << "\"\n" << m_desktop.text;
    return window;
  }
  // True once the window of this title is gone.
  bool Gone(const std::string& title) { return LTestWaitForNoWindow(title, kLKeysPatienceMs); }

  // The xdotool commands (key, type, ...) sent to the window once it is active.
  static void In(const std::string& window, std::vector<std::string> commands) { LTestXdoIn(window, commands); }
  static void Keys(const std::string& window, std::vector<std::string> keys) { LTestXdoKeys(window, std::move(keys)); }
  static void Tabs(const std::string& window, int count) { Keys(window, std::vector<std::string>(count, "Tab")); }
  static void Type(const std::string& window, const std::string& text) { LTestXdoType(window, text); }
  void Screenshot(const std::string& window, const std::string& name) { LTestScreenshotWindow(window, Folder(), name); }

  // One line through the item dialog, opened by Space on the focused Add Item button: the
  // quantity typed over the one it offers, Tab, the code, Tab; then the description, the tax
  // moved by arrows and the price when given (each after a Tab), else Tab on past the
  // description the item filled in; Return saves.
  void AddLine(const std::string& window, const char* quantity, const char* code, const char* description = nullptr,
               int taxSteps = 0, const char* price = nullptr, const char* screenshot = nullptr) {
    Keys(window, {"space"});
    const std::string dialog = Window("Add Item");
    ASSERT_FALSE(dialog.empty());
    Type(dialog, quantity);
    Keys(dialog, {"Tab"});
    Type(dialog, code);
    Keys(dialog, {"Tab"});
    if (description) {
      Type(dialog, description);
      Keys(dialog, {"Tab"});
      for (int i = 0; i < taxSteps; ++i) Keys(dialog, {"Down"});
      Keys(dialog, {"Tab", "ctrl+a"});
      Type(dialog, price);
    } else {
      Keys(dialog, {"Tab"});  // out of the description, whose Return is a new line
    }
    if (screenshot) Screenshot(dialog, screenshot);
    Keys(dialog, {"Return"});
    ASSERT_TRUE(Gone("Add Item")) << "the dialog refused the line";
  }

  LTestChild m_desktop;
};
