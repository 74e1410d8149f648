// The colour chooser on a real X display: GTK's colour chooser dialog opens above the owner's
// window on the colour the drawing layer asks for, and the colour chosen in it comes back in 16
// bits. The dialog is answered from the main loop while it runs, as the user's choice of a
// swatch and Select would.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "graphics/font.h"
#include "platform/views/color_chooser.h"
#include "tests/platform/gtk/gtk_fixture.h"

namespace {

class GtkColorChooserTest : public GtkTest {};

// Polls the main loop for the chooser dialog; once it is shown, checks the colour it started
// from, picks another and answers Select.
struct DialogAnswer : LTimerCallback {
  void OnTimer(uint64_t) override {
    GtkWidget* dialog = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_COLOR_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
    g_list_free(tops);
    if (!dialog) {
      LGetBackend()->AddTimer(50, this);
      return;
    }
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    aboveOwner = parent && gtk_widget_get_mapped(GTK_WIDGET(parent));
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &started);
    GdkRGBA pick{0.5, 0.25, 1, 1};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &pick);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  bool aboveOwner = false;
  GdkRGBA started{};
};

TEST_F(GtkColorChooserTest, TheDialogStartsOnTheColourAskedForAndGivesTheChoiceBack) {
  OpenAndWaitForFocus();
  LInstallCocoaViewMetrics(true);
  DialogAnswer answer;
  backend->AddTimer(50, &answer);
  LRGBColor color{0x1234, 0xFF00, 0x00FF};
  EXPECT_TRUE(LChooseColorWithPanel(window.m_view, &color));
  LInstallCocoaViewMetrics(false);
  EXPECT_TRUE(answer.aboveOwner);
  EXPECT_NEAR(answer.started.red, 0x12 / 255.0, 1e-6);
  EXPECT_NEAR(answer.started.green, 1.0, 1e-6);
  EXPECT_NEAR(answer.started.blue, 0.0, 1e-6);
  EXPECT_EQ(color.red, 32767);
  EXPECT_EQ(color.green, 16383);
  EXPECT_EQ(color.blue, 65535);
}

}  // namespace
