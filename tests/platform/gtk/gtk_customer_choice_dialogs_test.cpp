// "Select Customer" and "Email to Many" as real GTK dialogs under Xvfb: a name and an address
// typed with keys and confirmed with Return; screenshots kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1
// and 2).
#include <gtest/gtest.h>

#include <string>

#include "platform/views/associated_data.h"
#include "platform/views/run_later.h"
#include "sales/windows/customer_choice_dialogs.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"

namespace {

class GtkCustomerChoiceDialogsTest : public GtkTest {
 protected:
  // Types text into the control of the shown modal dialog, keeps a screenshot and presses Return.
  void TypeAndConfirm(int control, const char* text, const char* shot) {
    LRunLater(nullptr, [=, this] {
      LWindow* dialog = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
        dialog = modal ? static_cast<LWindow*>(LWindowOfContentView(modal->ContentView())) : nullptr;
        return dialog && dialog->m_platformWindow->IsKeyWindow() &&
               dialog->m_platformWindow->Peer()->ShownFrame().width > 0;
      }));
      FocusForTyping(dialog, control);
      EXPECT_EQ(Run({"xdotool", "type", "--delay", "10", text}), 0);
      Settle();
      ScreenshotOf(XidOf(dialog->m_platformWindow), shot);
      EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
      EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
      if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
    });
  }
};

TEST_F(GtkCustomerChoiceDialogsTest, ACustomerNameTypedAndConfirmed) {
  LShortString customer;
  TypeAndConfirm(102, "Harbour Cafe", "gtk-select-customer");
  EXPECT_TRUE(ShowSelectCustomerDialog(nullptr, customer, "Acme,Bolt"));
  EXPECT_STREQ(customer.c_str(), "Harbour Cafe");
}

TEST_F(GtkCustomerChoiceDialogsTest, OneAddressForAllTypedAndConfirmed) {
  LEmailToManyDialog dialog;
  TypeAndConfirm(LEmailToManyDialog::kAddress, "office@example.com", "gtk-email-to-many");
  EXPECT_TRUE(dialog.Run(nullptr));
  EXPECT_STREQ(dialog.address.c_str(), "office@example.com");
}

}  // namespace
