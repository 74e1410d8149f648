// The text prompt and the entry dialog as real GTK windows: real typing into the prompt and
// Return, the entry dialog's pull-down, and Escape. Screenshots kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/text_prompts.h"

namespace {

class GtkTextPromptsTest : public GtkTest {
 protected:
  // The dialog that runs modally now, once it is shown and has the focus.
  LWindow* ShownDialog() {
    LWindow* found = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
      found = modal ? LWindowOfView(modal->ContentView()) : nullptr;
      return found && modal->IsKeyWindow() && modal->Peer()->ShownFrame().width > 0;
    }));
    return found;
  }
};

TEST_F(GtkTextPromptsTest, ThePromptTakesRealTypingAndReturn) {
  OpenAndWaitForFocus();
  char text[260] = "";
  LRunLater(nullptr, [&] {
    LWindow* d = ShownDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "Net amount"}), 0);
    EXPECT_TRUE(WaitFor([&] {
      char typed[260];
      return std::string(LGetControlText(d, LTextPromptDialog::kInputId, typed, sizeof typed)) == "Net amount";
    }));
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-text-prompt");
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
  });
  EXPECT_TRUE(LPromptForText(text, "Enter New Column Name", window.m_view, "Enter new column name:", nullptr,
                             "Column name", "OK"));
  EXPECT_STREQ(text, "Net amount");
}

TEST_F(GtkTextPromptsTest, TheEntryDialogShowsItsPullDownAndEscapeCancels) {
  OpenAndWaitForFocus();
  static const char* const kIds[] = {"", "JS", "MK", nullptr};
  char text[260] = "MK";
  LEntryDialog dialog;
  dialog.Set(text, nullptr, kIds, "Change Salesperson", "Select New Salesperson", false, "changesalesperson");
  LRunLater(nullptr, [&] {
    LWindow* d = ShownDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(LPullDownGetSelection(d, LEntryDialog::kPullDownId), 2);
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-entry-dialog");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  EXPECT_FALSE(dialog.DoModal(window.m_view));
  EXPECT_STREQ(text, "MK");
}

}  // namespace
