// "Select Customer" and "Email to Many" as real GTK dialogs under Xvfb: a name and an address
// typed with keys and confirmed with Return; screenshots kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1
// and 2).
#include <gtest/gtest.h>

#include <string>

#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "windows/sales/customer_choice_dialogs.h"

namespace {

class GtkCustomerChoiceDialogsTest : public GtkWindowTest {
 protected:
  // Types text into the control of the shown modal dialog, keeps a screenshot and presses Return.
  void TypeAndConfirm(int control, const char* text, const char* shot) {
    LRunLater(nullptr, [=, this] {
      LWindow* dialog = ShownModal();
      ASSERT_TRUE(dialog);
      FocusForTyping(dialog, control);
      Type(text);
      ScreenshotOf(XidOf(dialog->m_platformWindow), shot);
      Key("Return");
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
