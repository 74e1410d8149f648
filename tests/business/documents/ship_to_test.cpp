/*
 * Tests how the ship-to text follows the same-as-billing switch. StartShipToState fills an
 * LShipToState, RefreshShipTo is then called with the switch's new position, and the text changes
 * when that differs from state.previousSameAsBilling. The state therefore has to be kept from one
 * refresh to the next. A refresh may come back as a question instead of saved; it is then called
 * again with the answer. The last test covers the user setting that a new document starts from.
 */
#include "business/documents/ship_to.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/settings_store.h"
#include "tests/business/documents/sales_documents_fixture.h"

namespace {

// Acme ships to "9 Dock Street"; Bolt has no shipping address.
class ShipToTest : public LSalesDocumentsTest {
 protected:
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    LDataRecord acme;
    // Acme is loaded here, not made, so the base SetUp has to run first.
    ASSERT_TRUE(acme.Load(m_profile.m_customers->Folder(), "Acme"));
    acme.SetString("FullShipAddress", "9 Dock Street");
    ASSERT_TRUE(acme.Commit());
    // With the setting on, each state starts as same-as-billing, so passing false to RefreshShipTo
    // counts as a switch.
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "SameAsBillingAddress", "1"));
  }
};

TEST_F(ShipToTest, SwitchingSameAsBillingOffShowsTheStoredOrTheCustomersAddress) {
  const struct {
    const char* name;
    const char* address;   // the document's Address; null: a new document
    const char* shipping;  // its ShippingAddress
    // The row with " Acme " shows that blanks around the name do not hide the customer's address.
    const char* customer;
    LAnswer answer;        // the answer to the replace question, when it is asked
    bool asks;
    const char* shipTo;
  } cases[] = {
      {"new document, known customer", nullptr, nullptr, "Acme", LAnswer::kUnasked, false, "9 Dock Street"},
      {"new document, unknown customer", nullptr, nullptr, "Nobody", LAnswer::kUnasked, false, ""},
      {"new document, customer without shipping", nullptr, nullptr, "Bolt", LAnswer::kUnasked, false, ""},
      {"stored differs, replaced", "1 Road", "7 Old Lane", "Acme", LAnswer::kYes, true, "9 Dock Street"},
      {"stored differs, kept", "1 Road", "7 Old Lane", " Acme ", LAnswer::kNo, true, "7 Old Lane"},
      {"stored differs, unknown customer", "1 Road", "7 Old Lane", "Nobody", LAnswer::kUnasked, false, "7 Old Lane"},
      {"stored equals the customer's", "1 Road", "9 Dock Street", "Acme", LAnswer::kUnasked, false, "9 Dock Street"},
      {"stored equals the billing", "1 Road", "1 Road", "Acme", LAnswer::kUnasked, false, "9 Dock Street"},
      {"nothing stored on a billed document", "1 Road", "", "Acme", LAnswer::kUnasked, false, "9 Dock Street"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LDataRecord document;
    if (c.address) {
      document.SetString("Address", c.address);
      document.SetString("ShippingAddress", c.shipping);
    }
    LShipToState state;
    StartShipToState(c.address ? &document : nullptr, state);
    // A precondition of the row: were this false, the refresh below would be no change and would
    // leave the text alone.
    ASSERT_TRUE(state.previousSameAsBilling);
    // A text that no address matches, so a refresh that wrote nothing cannot pass for one that
    // did.
    LLongString shipTo("as typed");
    // The billing address passed equals the stored Address. In the row where ShippingAddress is
    // also "1 Road", the stored text thus counts as no shipping address of its own, and Acme's "9
    // Dock Street" is taken without a question.
    LOperationOutcome outcome = RefreshShipTo(m_profile, state, false, "1 Road", c.customer, LAnswers(), shipTo);
    if (c.asks) {
      ASSERT_TRUE(outcome.IsQuestion());
      EXPECT_EQ(outcome.question, LQuestion::kReplaceShipTo);
      EXPECT_STREQ(outcome.message.c_str(), "Replace shipping address with current customer address?");
      EXPECT_STREQ(outcome.title.c_str(), "Warning: Customer Shipping Address Changed");
      EXPECT_STREQ(outcome.yesButton.c_str(), "Replace");
      EXPECT_STREQ(outcome.noButton.c_str(), "No");
      EXPECT_STREQ(shipTo.c_str(), "as typed");
      EXPECT_TRUE(state.previousSameAsBilling);  // nothing moved: the refresh runs again with the answer
      LAnswers answers;
      answers.Set(LQuestion::kReplaceShipTo, c.answer == LAnswer::kYes);
      // The second call gets the same state and text; only the answers differ.
      outcome = RefreshShipTo(m_profile, state, false, "1 Road", c.customer, answers, shipTo);
    }
    ASSERT_TRUE(outcome.IsSaved());
    EXPECT_STREQ(shipTo.c_str(), c.shipTo);
    EXPECT_FALSE(state.previousSameAsBilling);
  }
}

TEST_F(ShipToTest, TheReplaceQuestionIsAskedOncePerWindow) {
  LDataRecord document;
  document.SetString("Address", "1 Road");
  document.SetString("ShippingAddress", "7 Old Lane");
  LShipToState state;
  StartShipToState(&document, state);
  LLongString shipTo;
  LAnswers no;
  // The answer is given in advance, so the first refresh goes through without returning the
  // question.
  no.Set(LQuestion::kReplaceShipTo, false);
  ASSERT_TRUE(RefreshShipTo(m_profile, state, false, "1 Road", "Acme", no, shipTo).IsSaved());
  EXPECT_STREQ(shipTo.c_str(), "7 Old Lane");
  // On again shows the billing address; off again keeps the answer without asking.
  ASSERT_TRUE(RefreshShipTo(m_profile, state, true, "1 Road", "Acme", LAnswers(), shipTo).IsSaved());
  EXPECT_STREQ(shipTo.c_str(), "1 Road");
  // The answers are empty here, so a second question would make IsSaved fail. The kept "7 Old
  // Lane" also shows that the earlier no was remembered in state.
  ASSERT_TRUE(RefreshShipTo(m_profile, state, false, "1 Road", "Acme", LAnswers(), shipTo).IsSaved());
  EXPECT_STREQ(shipTo.c_str(), "7 Old Lane");
  // Staying off (a tab switch) leaves what was typed.
  shipTo.AssignText("typed by hand");
  ASSERT_TRUE(RefreshShipTo(m_profile, state, false, "1 Road", "Acme", LAnswers(), shipTo).IsSaved());
  EXPECT_STREQ(shipTo.c_str(), "typed by hand");
}

// The value is not compared with "1" or read as a plain number: "yes" is on, while "0 but" is off
// although it is more than a zero.
TEST_F(ShipToTest, TheSettingIsOnUnlessMissingEmptyOrZero) {
  const struct {
    const char* value;  // null: missing
    bool on;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"0 but", false}, {"1", true}, {"yes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    if (c.value)
      ASSERT_TRUE(LSetCurrentUserSetting("Settings", "SameAsBillingAddress", c.value));
    else
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
    EXPECT_EQ(ReadSameAsBillingSetting(), c.on);
    LShipToState state;
    StartShipToState(nullptr, state);
    // Without a document the state starts from the setting, so both readings must agree.
    EXPECT_EQ(state.previousSameAsBilling, c.on);
  }
}

}  // namespace
