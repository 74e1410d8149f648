/*
 * Drives adding, renaming and deleting salespeople and checks that the records naming a person
 * follow. The fixture stores Sam and points records in eleven tables at the name; each test then
 * calls an operation and reads the tables back. Adding and renaming share one save call: the name
 * passed by reference selects which, empty for a new person, and holds the stored name afterwards.
 */
#include "contacts/salespeople.h"

#include <string>

#include "tests/contacts/contacts_fixture.h"

namespace {

class SalesPersonTest : public LContactsTest {
 protected:
  // Two records are there to stay unchanged by a rename: POrders is outside the tables a rename
  // visits, and invoice 2 holds "sam", which is not "Sam" because salesperson names compare by
  // exact case.
  void SetUp() override {
    LContactsTest::SetUp();
    Write("SalesPerson", "Sam", "");
    for (const char* table : {"Invoices", "InvoicesDrafts", "InvoicesRecurring", "Quotes", "Orders",
                              "OrdersRecurring", "CreditNotesDrafts", "Bills", "BillsDrafts", "Customers"})
      Write(table, "1", "SalesPerson=Sam");
    Write("POrders", "1", "SalesPerson=Sam");
    Write("Invoices", "2", "SalesPerson=sam");
  }
  // Reads record 1 of ten tables, each value followed by a comma, so ten cleared fields give ten
  // commas with nothing between them.
  std::string Everywhere() {
    std::string out;
    for (const char* table : {"Invoices", "InvoicesDrafts", "InvoicesRecurring", "Quotes", "Orders",
                              "OrdersRecurring", "CreditNotesDrafts", "Bills", "BillsDrafts", "Customers"})
      out += Text(table, "1", "SalesPerson") + ",";
    return out;
  }
};

TEST_F(SalesPersonTest, NewNamesAreCheckedThenCreated) {
  struct Case {
    std::string typed;
    const char* message;
  } cases[] = {
      {"  ", "Please enter a Salesperson name."},
      {"Sam", "Sales Person already exists! Please enter a different name."},
      {"Tab\there", "A name cannot hold control characters or the characters / and \\."},
      {std::string(300, 's'), "The salesperson name is too long."},
  };
  for (const Case& c : cases) {
    LShortString name;
    LOperationOutcome outcome = SaveSalesPerson(nullptr, m_profile, c.typed.c_str(), {}, name);
    EXPECT_EQ(outcome.control, 103);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  LShortString name;
  ASSERT_TRUE(SaveSalesPerson(nullptr, m_profile, " sam ", {}, name).IsSaved());  // another case: another person
  EXPECT_STREQ(name.c_str(), "sam");
  EXPECT_TRUE(Exists("SalesPerson", "sam"));
}

TEST_F(SalesPersonTest, ARenameAsksThenChangesEveryTableThatCarriesTheName) {
  LShortString name("Sam");
  LOperationOutcome asked = SaveSalesPerson(nullptr, m_profile, "Samuel", {}, name);
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_STREQ(asked.message.c_str(),
               "You are about to change salesperson name 'Sam' to 'Samuel'.\nAll data associated with 'Sam' will be "
               "re-associated to 'Samuel'.\nDo you want to continue?");
  // The rename goes ahead only with this answer set; without it the call returns the question
  // instead.
  LAnswers yes;
  yes.Set(LQuestion::kChangeSalesPersonName, true);
  ASSERT_TRUE(SaveSalesPerson(nullptr, m_profile, "Samuel", yes, name).IsSaved());
  EXPECT_STREQ(name.c_str(), "Samuel");
  EXPECT_EQ(Everywhere(), "Samuel,Samuel,Samuel,Samuel,Samuel,Samuel,Samuel,Samuel,Samuel,Samuel,");
  EXPECT_EQ(Text("POrders", "1", "SalesPerson"), "Sam");
  EXPECT_EQ(Text("Invoices", "2", "SalesPerson"), "sam");
  EXPECT_FALSE(Exists("SalesPerson", "Sam"));
  EXPECT_TRUE(Exists("SalesPerson", "Samuel"));
  // A salesperson deleted meanwhile is not renamed.
  LShortString gone("Gone");
  EXPECT_STREQ(SaveSalesPerson(nullptr, m_profile, "Back", yes, gone).message.c_str(),
               "The salesperson 'Gone' no longer exists.");
  EXPECT_FALSE(Exists("SalesPerson", "Back"));
  // The same name asks nothing and writes nothing.
  const auto before = Snapshot("Invoices");
  // name now holds Samuel, so the typed and stored names match and the save succeeds without an
  // answer.
  EXPECT_TRUE(SaveSalesPerson(nullptr, m_profile, "Samuel", {}, name).IsSaved());
  EXPECT_EQ(Snapshot("Invoices"), before);
}

TEST_F(SalesPersonTest, DeletingClearsTheNameEverywhereThenRemovesTheRecord) {
  Write("SalesPerson", "Kim", "");
  Write("Quotes", "2", "SalesPerson=Kim");
  LStringList names;
  names.Add("Sam");
  names.Add("Kim");
  // Nobody has no record and no references, yet the call still reports success and deletes the
  // other two.
  names.Add("Nobody");
  LCancellingWaiter waiter;
  ASSERT_TRUE(DeleteSalesPeople(&waiter, m_profile, names).IsSaved());
  EXPECT_EQ(Everywhere(), ",,,,,,,,,,");
  EXPECT_EQ(Text("Quotes", "2", "SalesPerson"), "");
  EXPECT_FALSE(Exists("SalesPerson", "Sam"));
  EXPECT_FALSE(Exists("SalesPerson", "Kim"));
}

TEST_F(SalesPersonTest, TheTaskHonoursACancelBeforeItStarts) {
  LRenameSalesPersonTask task(m_profile, "Sam", "Other");
  EXPECT_STREQ(task.Title(), "Changing references to the salesperson");
  LCancellingWaiter cancel(1);
  LReferenceRewrite rewrite;
  // A cancelled run returns 1 and leaves invoice 1 as it was, while the completed task below holds
  // 0 in its result. The task was built before the cancelled call and still finds Sam to change.
  EXPECT_EQ(RenameSalesPersonInTables(&cancel, m_profile, "Sam", "Other", rewrite), 1);
  EXPECT_EQ(Text("Invoices", "1", "SalesPerson"), "Sam");
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(Text("Invoices", "1", "SalesPerson"), "Other");
}

}  // namespace
