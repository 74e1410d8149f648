// "Select Customer" and "Email to Many" driven headless: the candidates as CSV fields, a typed name
// returned as it is, an empty one refused; the address choice switching the controls, and the
// address list checked only when one address is used for all.
#include "windows/sales/customer_choice_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/helpers/window_test_fixture.h"
#include "tests/support/headless_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"

namespace {

// Each test queues its step before the call that opens the dialog, because that call returns only
// once the dialog has closed. The step works the controls from inside, reads refusals from the
// bubble text, and closes the dialog with its own OK. What the dialog hands back is checked after
// the call returns.
class CustomerChoiceDialogsTest : public HeadlessTest {
 protected:
  void While(const std::function<void(LWindow*)>& step) {
    Backend()->ScriptModalStep([step] {
      LWindow* w = LTestModal();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      // A failed ASSERT inside step returns from step alone, so a dialog left open is still
      // cancelled below and the opening call can return.
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }
  static void OK(LWindow* w) {
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
  }
};

TEST_F(CustomerChoiceDialogsTest, SelectCustomerOffersTheCandidatesAndReturnsWhatWasTyped) {
  LShortString customer("Bolt");
  While([](LWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Select Customer");
    std::vector<std::string> items;
    char text[260];
    for (int i = 0; i < LComboBoxGetCount(w, 102); ++i) items.push_back(LComboBoxGetItemText(w, 102, i, text));
    // The list passed below is split as CSV: the blank before Bolt is dropped, and the quotes keep
    // Cobalt, Ltd together, so two plain names and one quoted name make three items.
    EXPECT_EQ(items, (std::vector<std::string>{"Acme", "Bolt", "Cobalt, Ltd"}));
    EXPECT_STREQ(LComboBoxGetText(w, 102, text), "Bolt");
    LComboBoxSetText(w, 102, "");
    OK(w);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText(), "Please enter a customer.");
    LComboBoxSetText(w, 102, "Dune Traders");
    OK(w);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_TRUE(ShowSelectCustomerDialog(nullptr, customer, "Acme, Bolt,\"Cobalt, Ltd\""));
  EXPECT_STREQ(customer.c_str(), "Dune Traders");
}

TEST_F(CustomerChoiceDialogsTest, EmailToManyChecksTheAddressOnlyWhenOneIsUsedForAll) {
  using D = LEmailToManyDialog;
  LEmailToManyDialog dialog;
  While([](LWindow* w) {
    EXPECT_TRUE(LIsControlEnabled(w, D::kAddress));
    EXPECT_FALSE(LIsControlEnabled(w, D::kPrompt));
    // The comma at the end promises a second address that is missing, which is enough for a
    // refusal.
    LSetControlText(w, D::kAddress, "a@example.com,");
    OK(w);
    EXPECT_EQ(w->BubbleTipText(), "Please enter a valid email address.");
    // The customer's own address: the field goes unchecked, the missing-address choice opens.
    LRadioButtonSetState(w, D::kCustomerAddress, true);
    w->SendCommandNow(D::kCustomerAddress, 0);
    EXPECT_FALSE(LIsControlEnabled(w, D::kAddress));
    EXPECT_TRUE(LIsControlEnabled(w, D::kSkip));
    LRadioButtonSetState(w, D::kSkip, true);
    // The address refused above is still in the field, so closing now shows that it went
    // unchecked.
    OK(w);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  });
  ASSERT_TRUE(dialog.Run(nullptr));
  EXPECT_FALSE(dialog.oneAddressForAll);
  EXPECT_TRUE(dialog.customerAddress);
  EXPECT_TRUE(dialog.skipWhenMissing);
  EXPECT_FALSE(dialog.promptWhenMissing);

  LEmailToManyDialog two;
  While([](LWindow* w) {
    // Two full addresses pass where the trailing comma failed, and both come back as one string.
    LSetControlText(w, D::kAddress, "a@example.com, b@example.com");
    OK(w);
  });
  ASSERT_TRUE(two.Run(nullptr));
  EXPECT_TRUE(two.oneAddressForAll);
  EXPECT_STREQ(two.address.c_str(), "a@example.com, b@example.com");
}

}  // namespace
