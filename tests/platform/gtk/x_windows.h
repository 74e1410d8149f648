#pragma once
// Top-level windows of another program on the test's X display, found by their titles through
// xdotool.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

// The X window of a visible top-level window with exactly this title; "" when none came in time.
inline std::string LTestWaitForWindow(const std::string& title, int patienceMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    if (LTestRun({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out) == 0 && !out.empty())
      return out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// True once no visible top-level window has this title, seen by two searches in a row (a search
// fails too when a window it meets goes away meanwhile); false when one is still there in time.
inline bool LTestWaitForNoWindow(const std::string& title, int patienceMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  int none = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    const bool found =
        LTestRun({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out) == 0 && !out.empty();
    none = found ? 0 : none + 1;
    if (none == 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A part of a window as the X server shows it now, as raw RGB bytes ("root" for the screen, where
// a pop-up lies over the windows); "" when it could not be read.
inline std::string LTestWindowPixels(const std::string& window, int x, int y, int width, int height) {
  std::string out;
  const std::string crop =
      std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
  if (LTestRun({"import", "-silent", "-window", window, "-crop", crop, "+repage", "-depth", "8", "rgb:-"}, &out) != 0)
    return "";
  return out.size() == size_t(width) * size_t(height) * 3 ? out : "";
}

// Waits until that part of the window shows something other than `before` (a page switched to, a
// pop-up drawn over it: the other program has laid out and drawn what a click or key asked), or,
// with `again`, until it shows `before` once more (the pop-up gone). False when it did not in time.
inline bool LTestWaitForPixels(const std::string& window, int x, int y, int width, int height,
                               const std::string& before, bool again, int patienceMs) {
  if (before.empty()) return false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string now = LTestWindowPixels(window, x, y, width, height);
    if (!now.empty() && (now == before) == again) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// xdotool's commands (key, type, ...) sent to the window once it is active.
inline void LTestXdoIn(const std::string& window, const std::vector<std::string>& commands) {
  std::vector<std::string> argv = {"xdotool", "windowactivate", "--sync", window};
  argv.insert(argv.end(), commands.begin(), commands.end());
  EXPECT_EQ(LTestRun(argv), 0);
}
// The keys pressed in the window, one after another.
inline void LTestXdoKeys(const std::string& window, std::vector<std::string> keys) {
  keys.insert(keys.begin(), {"key", "--clearmodifiers", "--delay", "60"});
  LTestXdoIn(window, keys);
}
inline void LTestXdoType(const std::string& window, const std::string& text) {
  LTestXdoIn(window, {"type", "--delay", "20", text});
}

// A PNG of the window, in $QM_SCREENSHOT_DIR when set, else in `folder`; "-2x" is added to the
// name at GDK_SCALE=2 so that both scales' pictures stand side by side.
inline void LTestScreenshotWindow(const std::string& window, const std::string& folder, const std::string& name) {
  const char* dir = getenv("QM_SCREENSHOT_DIR");
  const char* scale = getenv("GDK_SCALE");
  const std::string path = (dir && *dir ? std::string(dir) : folder) + "/" + name +
                           (scale && std::string(scale) == "2" ? "-2x" : "") + ".png";
  EXPECT_EQ(LTestRun({"import", "-window", window, path}), 0) << path;
}
