#pragma once
// Top-level windows of another program on the test's X display, found by their titles through
// xdotool.

#include <chrono>
#include <string>
#include <thread>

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
