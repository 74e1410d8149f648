// Every window a command of the main window opens, on the real display: the window, with the
// title bar the window manager gives it, fits the smallest screen the program is made for (1366 x
// 768 points: the whole screen at scale 1, 2732 x 1536 pixels at scale 2). Each window is measured
// as it opens, then cancelled.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/platform/gtk/registered_windows.h"

namespace {

constexpr double kFitScreenWidth = 1366, kFitScreenHeight = 768;

struct LFitSeen {
  int command;
  std::string title;
  double width, height;  // points, the title bar included
};

class GtkWindowFitTest : public GtkTest {};

TEST_F(GtkWindowFitTest, EveryWindowOfACommandFitsTheSmallestScreen) {
  LRegisteredWindowWalk walk;
  ASSERT_TRUE(walk.Open());
  Settle();
  std::vector<LFitSeen> seen;
  for (int command : LRegisteredWindowWalk::Commands()) {
    std::vector<std::string> measured;
    walk.Press(command, [&](const LRegisteredWindowShown& shown) {
      if (shown.menu) return;
      if (std::find(measured.begin(), measured.end(), shown.title) != measured.end()) return;
      measured.push_back(shown.title);
      // A window of the program from the size its model asks for (the window manager may shrink a
      // window to the test's own screen, which would hide the fault), a GTK dialog from GTK's.
      if (shown.modal) {
        const LPointRect frame = shown.modal->Frame();
        const double bar = std::max(shown.modal->Peer()->TitleBarHeight(),
                                    LRegisteredWindowWalk::TitleBarOf(LGtkWindowWidget(shown.modal->Peer())));
        seen.push_back({command, shown.title, frame.width, frame.height + bar});
      } else {
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(shown.dialog), &width, &height);
        seen.push_back({command, shown.title, static_cast<double>(width),
                        height + LRegisteredWindowWalk::TitleBarOf(shown.dialog)});
      }
    });
  }
  EXPECT_GT(seen.size(), 30u);
  std::vector<std::string> faults;
  for (const LFitSeen& s : seen)
    if (s.width > kFitScreenWidth || s.height > kFitScreenHeight)
      faults.push_back(std::to_string(s.command) + " \"" + s.title + "\": " + std::to_string(static_cast<int>(s.width)) +
                       " x " + std::to_string(static_cast<int>(s.height)));
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
