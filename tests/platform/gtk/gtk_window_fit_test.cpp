// Every window a command of the main window opens, on the real display: the window, with the
// title bar the window manager gives it, fits the smallest screen the program is made for (1366 x
// 768 points: the whole screen at scale 1, 2732 x 1536 pixels at scale 2). Each window is measured
// as it opens, from the size the program asks for (the window manager may shrink a window to the
// test's own screen, which would hide the fault), then cancelled.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/gtk/window_walk.h"

namespace {

constexpr double kFitScreenWidth = 1366, kFitScreenHeight = 768;

class GtkWindowFitTest : public GtkTest {};

TEST_F(GtkWindowFitTest, EveryWindowOfACommandFitsTheSmallestScreen) {
  // Each window measured with the title bar the window manager gives it: a window of the program
  // from the size its model asks for, a GTK dialog from GTK's.
  size_t seen = 0;
  std::vector<std::string> faults;
  LWindowWalk::WalkEveryCommand(*this, [&](const LWalkedWindow& walked) {
    ++seen;
    double width = 0, height = 0;
    const double bar = LWalkTitleBarOf(GTK_WIDGET(walked.gtk));
    if (walked.window) {
      const LPointRect frame = walked.window->Frame();
      width = frame.width;
      height = frame.height + std::max(walked.window->Peer()->TitleBarHeight(), bar);
    } else {
      int w = 0, h = 0;
      gtk_window_get_size(walked.gtk, &w, &h);
      width = w;
      height = h + bar;
    }
    if (width > kFitScreenWidth || height > kFitScreenHeight)
      faults.push_back(std::to_string(walked.command) + " \"" + walked.title + "\": " + std::to_string(static_cast<int>(width)) +
                       " x " + std::to_string(static_cast<int>(height)));
  });
  EXPECT_GT(seen, 30u);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
