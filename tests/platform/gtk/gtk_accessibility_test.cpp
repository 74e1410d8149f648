// The controls as an assistive tool reads them: a screen reader's library, on a private session
// bus with the accessibility bus it starts, reads the names, tooltips and enabled states of a
// window's buttons. The program is this test binary run again under that bus with the
// accessibility bridge on (the test command turns it off for every other test).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/platform/gtk/atspi_child.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "platform/views/date_picker.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/window.h"

namespace {

constexpr const char* kReaderPython = "/usr/bin/python3";

class GtkAccessibilityTest : public GtkTest {};

TEST_F(GtkAccessibilityTest, AnAssistiveToolReadsButtonNamesTooltipsAndEnabledStates) {
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    const std::vector<std::string> child = LAccessibilityChildArgs("GtkAccessibilityTest.*");
    ASSERT_FALSE(child.empty());
    // The bus, the reader and a sanitizer build of the program take their time to start.
    EXPECT_EQ(Run(child, 6 * kPatienceMs), 0);
    return;
  }
  OpenAndWaitForFocus();
  enum { kNew = 1001, kDelete = 1002, kPosted = 1003 };
  LCreatePushButton(&window, kNew, "New", 10, 10, 80, 24);
  LCreatePushButton(&window, kDelete, "Delete", 100, 10, 80, 24);
  LCreateCheckBoxAt(&window, kPosted, "Posted only", 10, 50, 160, 20);
  const LShortcutRow shortcuts[] = {{0x1004E, 0, 0, kNew}};  // Ctrl+N
  const LToolTipRow rows[] = {{kNew, "Add a new credit note"}, {kDelete, "Delete the credit note"}};
  LSetToolTips(&window, rows, 2, shortcuts, 1);
  LEnableControl(&window, kDelete, false);
  enum { kDue = 1004 };
  ASSERT_NE(LCreateDatePicker(&window, kDue, 10, 80, 160, 0), nullptr);
  LDatePickerSetTime(&window, kDue, 1772841600);  // 2026-03-07
  std::string due = LFindDatePicker(&window, kDue)->Model().Text();
  std::string out = LTestHome() + "/atspi.txt";
  std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_reader.py";
  ASSERT_EQ(Run({kReaderPython, reader, std::to_string(getpid()), "4", out}, 3 * kPatienceMs), 0) << LTestReadFile(out);
  std::string seen = LTestReadFile(out);
  EXPECT_NE(seen.find("push button|New|Add a new credit note (Ctrl+N)|enabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("push button|Delete|Delete the credit note|disabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("check box|Posted only||enabled\n"), std::string::npos) << seen;
  // The date field says what it is and the date it shows.
  EXPECT_NE(seen.find("date editor|" + due + "||enabled\n"), std::string::npos) << seen;
}

}  // namespace
