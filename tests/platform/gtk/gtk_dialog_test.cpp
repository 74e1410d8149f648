// Template dialogs and alerts as real GTK windows: the dialog the headless tests run, opened
// modally on the X display; real typing (XTest, through xdotool) into its real entries reaches
// the model, a refused keystroke is put back on the screen, every control is allocated its model
// frame, Return presses the default button, and alerts are GtkMessageDialogs answered by real
// keys. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/views/controls.h"
#include "platform/gtk/gtk_text_views.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/payment_dialog.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/message_box.h"

namespace {

class GtkDialogTest : public GtkTest {
 protected:
  // Clicks into the control (XTest pointer) of the dialog, 8 points inside its left edge.
  void ClickInto(LWindow& dialog, int id) {
    const LPointRect& f = LFindControl(dialog.m_view, id)->Frame();
    double s = dialog.GetBackingScaleFactor();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", XidOf(dialog.m_platformWindow),
                   std::to_string(int((f.x + 8) * s)), std::to_string(int((f.y + f.height / 2) * s)),
                   "click", "1"}),
              0);
  }
  // The model gives the entry the focus; the keys are real.
  void TypeInto(LWindow& dialog, int id, const char* text) {
    FocusForTyping(&dialog, id);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "30", text}), 0);
  }
  void SecondStep(PaymentDialog& dialog, bool* scripted);
  // The shown message box is a GTK message dialog: titled with its caption, which is not repeated
  // as its heading; its message and secondary text; its buttons in GTK's order (the affirmative
  // one last) at the end of the action area, not stretched over it.
  void ExpectGtkMessageDialog(const char* title, const char* message, const char* secondary,
                              const std::vector<std::string>& buttons) {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown)), title);
    gchar *text = nullptr, *secondaryText = nullptr;
    g_object_get(shown, "text", &text, "secondary-text", &secondaryText, nullptr);
    EXPECT_STREQ(text, message);
    EXPECT_STREQ(secondaryText, secondary);
    g_free(text);
    g_free(secondaryText);
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(shown), 1000);
    ASSERT_NE(ok, nullptr);
    GtkWidget* area = gtk_widget_get_parent(ok);
    ASSERT_TRUE(GTK_IS_BUTTON_BOX(area));
    EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(area)), GTK_BUTTONBOX_END);
    std::vector<std::string> order;
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* l = children; l; l = l->next)
      if (GTK_IS_BUTTON(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        order.push_back(gtk_button_get_label(GTK_BUTTON(l->data)));
    g_list_free(children);
    for (std::string& label : order) label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
    EXPECT_EQ(order, buttons);
  }
  std::string TextOf(LWindow& dialog, int id) {
    char text[260];
    return LGetControlText(&dialog, id, text, sizeof text) ? text : "";
  }
  // Screenshot of the window that has the focus (an alert, which has no model window).
  void ScreenshotOfActive(const std::string& name) {
    LPumpPendingEvents();
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    std::string scale = backend->Screen(0).scale > 1 ? "-2x" : "";
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name + scale + ".png";
    EXPECT_EQ(Run({"sh", "-c", "import -window \"$(xdotool getactivewindow)\" \"$1\"", "sh", path}), 0);
  }
};

TEST_F(GtkDialogTest, ATemplateDialogIsARealModalWindowThatTakesRealTyping) {
  PaymentDialog dialog;
  bool scripted = false;
  LRunLater(nullptr, [&] {
    LCocoaWindow* w = dialog.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    // Every control is where the model put it.
    for (int id = PaymentDialog::kNameLabel; id <= PaymentDialog::kProgress; ++id) {
      LCocoaView* v = LFindControl(dialog.m_view, id);
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); }))
          << id << ": " << v->Peer()->ShownFrame().x << "," << v->Peer()->ShownFrame().y << " "
          << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height << " model "
          << v->Frame().x << "," << v->Frame().y << " " << v->Frame().width << "x" << v->Frame().height;
    }
    for (int id : {int(kLCmdOK), int(kLCmdCancel), int(kLCmdHelp), kLSeparatorId}) {
      LCocoaView* v = LFindControl(dialog.m_view, id);
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); }))
          << id << ": " << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height
          << " model " << v->Frame().width << "x" << v->Frame().height;
    }
    LProgressBarSetFraction(&dialog, PaymentDialog::kProgress, 0.4);
    ScreenshotOf(XidOf(w), "gtk-dialog-empty");

    TypeInto(dialog, PaymentDialog::kName, "Acme Ltd");
    TypeInto(dialog, PaymentDialog::kAmount, "$1,234.50");
    TypeInto(dialog, PaymentDialog::kDate, "31/12/2026");
    // The x is refused by the numbers-only field; the screen keeps what the model kept.
    TypeInto(dialog, PaymentDialog::kDays, "3x0");
    EXPECT_TRUE(WaitFor([&] { return TextOf(dialog, PaymentDialog::kDays) == "30"; }))
        << TextOf(dialog, PaymentDialog::kDays);
    EXPECT_EQ(TextOf(dialog, PaymentDialog::kName), "Acme Ltd");
    // The bubble comes in a later turn of the queue than this step: go on in the next step.
    LRunLater(nullptr, [&] { SecondStep(dialog, &scripted); });
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, PaymentDialog::Template()));
  EXPECT_TRUE(scripted);
  EXPECT_EQ(dialog.amount, 123450);
  EXPECT_EQ(dialog.days, 30);
  EXPECT_FALSE(dialog.IsOpen());
}

void GtkDialogTest::SecondStep(PaymentDialog& dialog, bool* scripted) {
  LCocoaWindow* w = dialog.m_platformWindow;
  EXPECT_TRUE(WaitFor([&] { return dialog.BubbleTipTarget() == PaymentDialog::kDays; }));
  EXPECT_EQ(dialog.BubbleTipText(), "You can only type a number here.");
  ClickInto(dialog, PaymentDialog::kEmail);
  EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(&dialog, PaymentDialog::kEmail); }));
  ClickInto(dialog, PaymentDialog::kCheque);
  EXPECT_TRUE(WaitFor([&] { return LRadioButtonGetState(&dialog, PaymentDialog::kCheque); }));
  EXPECT_FALSE(LRadioButtonGetState(&dialog, PaymentDialog::kCash));
  ScreenshotOf(XidOf(w), "gtk-dialog-filled");
  *scripted = true;
  // Return in an entry presses the default button: OK, which now accepts.
  LFocusControl(&dialog, PaymentDialog::kName);
  EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
}

// A button's click reaches its window through the main queue. A dialog opened by queued work (a
// click on another window's button, say) runs its loop inside that work and still hears the clicks
// on its own buttons.
TEST_F(GtkDialogTest, ADialogOpenedByQueuedWorkHearsItsOwnButtons) {
  PaymentDialog dialog;
  bool ended = false, cancelled = false;
  LRunLater(nullptr, [&] {
    LRunLater(nullptr, [&] {
      ASSERT_TRUE(WaitFor([&] { return dialog.m_platformWindow && dialog.m_platformWindow->IsKeyWindow(); }));
      ClickInto(dialog, kLCmdCancel);
    });
    cancelled = !dialog.DoModal(nullptr, PaymentDialog::Template());
    ended = true;
  });
  EXPECT_TRUE(WaitFor([&] { return ended; }));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(GtkDialogTest, AlertsAreMessageDialogsAnsweredByRealKeys) {
  OpenAndWaitForFocus();
  struct Case {
    const char* key;
    int result;
  } cases[] = {{"Return", 1}, {"Escape", 2}};
  for (const Case& c : cases) {
    LRunLater(nullptr, [&] {
      // The alert takes the focus from the window it stands above.
      EXPECT_TRUE(WaitFor([&] { return !window.m_platformWindow->IsKeyWindow(); }));
      LRunLoopWaitUntil([] { return false; }, true, 300);  // let it draw before the picture
      if (c.result == 1) {
        ScreenshotOfActive("gtk-alert");
        ExpectGtkMessageDialog("Save as Draft", "Do you want to save this invoice as a draft?",
                               "The draft keeps its lines.", {"Discard", "Cancel", "Save"});
      }
      EXPECT_EQ(Run({"xdotool", "key", c.key}), 0);
    });
    EXPECT_EQ(LShowThreeButtonBox(window.m_view, "Do you want to save this invoice as a draft?\n\nThe draft keeps its lines.",
                                  "Save as Draft", "Save", "Discard", "Cancel"),
              c.result)
        << c.key;
  }
}

TEST_F(GtkDialogTest, TheChoiceDialogEndsWithTheChoiceClicked) {
  const LChoiceRow rows[] = {{2002, "Email Credit Note to Email Address", "Sends a PDF"},
                             {2003, "Print to Printer", nullptr},
                             {0, nullptr, nullptr}};
  LChoiceDialog dialog(nullptr, "Record Option", "How do you want to record this credit note?", "",
                       rows, 0);
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] {
      return dialog.m_platformWindow && dialog.m_platformWindow->Peer()->ShownFrame().width > 0;
    }));
    LCocoaView* second = LFindControl(dialog.m_view, 201);
    EXPECT_TRUE(WaitFor([&] { return second->Peer()->ShownFrame() == second->Frame(); }));
    ScreenshotOf(XidOf(dialog.m_platformWindow), "gtk-choice");
    ClickInto(dialog, 201);
  });
  EXPECT_EQ(dialog.DoModal(), 2003);
}

// A dialog without a text opens with the focus on its default button, so that the button Space
// and Return press is the one drawn as the default; a button the focus moves to takes them itself.
TEST_F(GtkDialogTest, TheDefaultChoiceHoldsTheFocusAtTheStartAndTheFocusedButtonTakesTheKeys) {
  const LChoiceRow rows[] = {{2002, "Email Credit Note to Email Address", nullptr},
                             {2001, "Record", nullptr},
                             {0, nullptr, nullptr}};
  struct Case {
    std::vector<const char*> keys;
    int chosen;
  } cases[] = {{{"space"}, 2001}, {{"Return"}, 2001}, {{"shift+Tab", "Return"}, 2002}, {{"shift+Tab", "space"}, 2002}};
  for (const Case& c : cases) {
    LChoiceDialog dialog(nullptr, "Record Option", "How do you want to record this credit note?", "", rows, 2001);
    bool focusedDefault = false;
    LRunLater(nullptr, [&] {
      ASSERT_TRUE(WaitFor([&] { return dialog.m_platformWindow && dialog.m_platformWindow->IsKeyWindow(); }));
      GtkWindow* shown = GTK_WINDOW(gtk_widget_get_toplevel(LGtkWidgetOfPeer(dialog.m_view->Peer())));
      GtkWidget* record = LGtkWidgetOfPeer(LFindControl(dialog.m_view, dialog.DefaultButtonId())->Peer());
      focusedDefault = gtk_window_get_focus(shown) == record && gtk_window_get_default_widget(shown) == record;
      for (const char* key : c.keys) KeyTo(&dialog, key);
    });
    EXPECT_EQ(dialog.DoModal(), c.chosen) << c.keys.back();
    EXPECT_TRUE(focusedDefault) << "the focus starts on the default button";
  }
}

}  // namespace
