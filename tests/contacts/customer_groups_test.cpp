/*
 * Adds, renames, deletes and lists customer groups in the fixture's business, checking both the
 * outcome a call returns and the records it leaves behind. The tests write CustomerGroups and
 * Customers records directly, call an operation, then read the tables back. A customer belongs to
 * a group through the text of its Group field, so renaming and deleting must look at Customers
 * too. A question comes back as an outcome, and the call is repeated with the answer filled in.
 */
#include "contacts/customer_groups.h"

#include <string>

#include "tests/contacts/contacts_fixture.h"

namespace {

class CustomerGroupTest : public LContactsTest {};

TEST_F(CustomerGroupTest, AddingTrimsAndRefusesBlankDuplicateAndHostileNames) {
  ASSERT_TRUE(AddCustomerGroup(m_profile, "  Trade  ").IsSaved());
  EXPECT_EQ(Text("CustomerGroups", "Trade", "Type"), "0");
  struct Case {
    std::string typed;
    const char* message;
  } cases[] = {
      {"   ", "Customer group name cannot be blank. Please re-enter a name."},
      {"Trade", "There is another group with the same name already exists. Do you want to try again with a different "
                "name?"},
      {"a/b", "A name cannot hold control characters or the characters / and \\."},
      {std::string(300, 'g'), "The customer group name is too long."},
  };
  // Taken after Trade is stored, so the comparison after the loop also shows that the duplicate
  // attempt left the existing record untouched.
  const auto before = Snapshot("CustomerGroups");
  for (const Case& c : cases) {
    LOperationOutcome outcome = AddCustomerGroup(m_profile, c.typed.c_str());
    EXPECT_TRUE(outcome.IsRefused()) << c.typed;
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_EQ(Snapshot("CustomerGroups"), before);
}

TEST_F(CustomerGroupTest, RenamingAGroupInUseAsksAndMovesItsCustomersExactly) {
  Write("CustomerGroups", "Trade", "Type=0");
  Write("CustomerGroups", "Retail", "Type=0");
  Write("Customers", "A", "Group=Trade");
  // Differs from the group only in letter case. Group names are matched byte for byte here, so
  // this customer must still hold its old text after the rename.
  Write("Customers", "B", "Group=trade");
  Write("Customers", "C", "Contact=x");  // in Default
  LAnswers none;
  // The clash with Retail is reported although Trade is in use and no answer was given: a taken
  // name is refused before the question is put.
  EXPECT_STREQ(RenameCustomerGroup(nullptr, m_profile, "Trade", "Retail", none).message.c_str(),
               "Another group with the same name already exists. Do you want to try again with a different name?");
  LOperationOutcome asked = RenameCustomerGroup(nullptr, m_profile, "Trade", " Wholesale ", none);
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_STREQ(asked.title.c_str(), "Confirm replace");
  LAnswers no;
  no.Set(LQuestion::kReplaceCustomerGroup, false);
  EXPECT_EQ(RenameCustomerGroup(nullptr, m_profile, "Trade", "Wholesale", no).kind, LOutcomeKind::kCancelled);
  EXPECT_TRUE(Exists("CustomerGroups", "Trade"));
  EXPECT_FALSE(Exists("CustomerGroups", "Wholesale"));

  LAnswers yes;
  yes.Set(LQuestion::kReplaceCustomerGroup, true);
  ASSERT_TRUE(RenameCustomerGroup(nullptr, m_profile, "Trade", "Wholesale", yes).IsSaved());
  EXPECT_FALSE(Exists("CustomerGroups", "Trade"));
  EXPECT_EQ(Text("CustomerGroups", "Wholesale", "Type"), "0");
  EXPECT_EQ(Text("Customers", "A", "Group"), "Wholesale");
  EXPECT_EQ(Text("Customers", "B", "Group"), "trade");

  // The implicit group: customers without a Group field move with a "Default" record's rename.
  Write("CustomerGroups", "Default", "Type=0");
  ASSERT_TRUE(RenameCustomerGroup(nullptr, m_profile, "Default", "Standard", yes).IsSaved());
  EXPECT_EQ(Text("Customers", "C", "Group"), "Standard");
  // A group deleted meanwhile.
  EXPECT_STREQ(RenameCustomerGroup(nullptr, m_profile, "Gone", "New", yes).message.c_str(),
               "The customer group 'Gone' no longer exists.");
}

TEST_F(CustomerGroupTest, DeletionRefusesDefaultAndGroupsInUseRowByRow) {
  Write("CustomerGroups", "Trade", "Type=0");
  Write("CustomerGroups", "Retail", "Type=0");
  Write("CustomerGroups", "Spare", "Type=0");
  Write("Customers", "A", "Group=Trade");
  Write("Customers", "B", "Group=retail");  // other case: Retail is not in use
  LStringList names;
  // The reserved name is caught in capitals too, unlike Retail, which customer B's "retail" does
  // not keep from being deleted.
  names.Add("DEFAULT");
  names.Add("Trade");
  names.Add("Retail");
  names.Add("Spare");
  const auto outcomes = DeleteCustomerGroups(m_profile, names);
  // One outcome per name, in the order given; a refused row does not stop the rows after it.
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_STREQ(outcomes[0].message.c_str(), "The Default group should not be removed.");
  EXPECT_STREQ(outcomes[1].message.c_str(),
               "The customer group 'Trade' has been assigned to a customer.\nPlease make sure 'Trade' is no longer "
               "assigned to any customers before deleting this group.");
  EXPECT_TRUE(outcomes[2].IsSaved());
  EXPECT_TRUE(outcomes[3].IsSaved());
  EXPECT_TRUE(Exists("CustomerGroups", "Trade"));
  EXPECT_FALSE(Exists("CustomerGroups", "Retail"));
  // A and B both carry a Group text, so nobody is in Default yet. Customer C, written next without
  // the field, puts it in use.
  EXPECT_TRUE(IsCustomerGroupInUse(m_profile, "Default") == false);
  Write("Customers", "C", "Contact=x");
  EXPECT_TRUE(IsCustomerGroupInUse(m_profile, "Default"));
  EXPECT_FALSE(IsCustomerGroupInUse(m_profile, ""));

  LStringList choices;
  ListCustomerGroupChoices(m_profile, choices);
  // This test never writes a Default record, yet that choice is offered first; Trade is the one
  // stored group left after the deletions.
  ASSERT_EQ(choices.Count(), 2u);
  EXPECT_STREQ(choices[0], "Default");
  EXPECT_STREQ(choices[1], "Trade");
}

}  // namespace
