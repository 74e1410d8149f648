/*
 * Saves customers the way the customer sheet does and checks refusals, questions, stored fields
 * and balances. Save passes the sheet's pages to SaveCustomer together with a name that works both
 * ways: on entry it holds the stored customer's name, or nothing for a new customer, and after a
 * save it holds the name in use. A sheet name that differs from it asks for a rename. Where a
 * decision is needed, the first call returns a question and writes nothing until it is repeated
 * with an answer. The last tests check the balance calculation, tax exemption and the invoice
 * search directly.
 */
#include "contacts/customers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "business/records/customer_renames.h"
#include "business/records/record_keys.h"
#include "contacts/customer_rename.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

class CustomerSaveTest : public LContactsTest {
 protected:
  // Fills in the name alone. The Other and Info pages count only once a test marks them as opened.
  LCustomerSheetValues Values(const char* name) {
    LCustomerSheetValues values;
    values.customer.name = name;
    return values;
  }
  LOperationOutcome Save(const LCustomerSheetValues& values, LShortString& name, const LAnswers& answers = {}) {
    return SaveCustomer(nullptr, m_profile, values, answers, name);
  }
};

struct RefusalCase {
  const char* label;
  const char* name;
  const char* preferred;  // Other page opened with this method when not null
  const char* fax;
  const char* email;
  // Days and group reach the sheet only in cases that set a preferred method; elsewhere they are
  // just fillers.
  int days;
  const char* group;
  // The control the refusal must point at, so that the sheet can lead the user to the field. The
  // five cases about the customer's name all expect 17601.
  int control;
  const char* message;
};

TEST_F(CustomerSaveTest, EveryRefusalNamesItsFieldAndWritesNothing) {
  Write("Customers", "Acme", "Contact=Ann");
  const std::string tooLong(300, 'x');
  // The control-byte name is split into two literals because a hex escape takes every hex digit
  // after it, and B is one. The duplicate case has blanks around Acme to show that the name is
  // trimmed before it is compared.
  const RefusalCase cases[] = {
      {"empty", "   ", nullptr, "", "", 30, "", 17601, "Please enter the customer name."},
      {"too long", tooLong.c_str(), nullptr, "", "", 30, "", 17601, "Customer name is too long"},
      {"slash", "A/B", nullptr, "", "", 30, "", 17601,
       "A name cannot hold control characters or the characters / and \\."},
      {"control byte", "A\x01" "B", nullptr, "", "", 30, "", 17601,
       "A name cannot hold control characters or the characters / and \\."},
      {"fax preferred", "Bee", "Fax", "  ", "", 30, "", 17621,
       "Preference Method in the Other Tab was set to Fax.  Please enter a valid fax no."},
      {"trailing comma", "Bee", nullptr, "", "a@b.com,", 30, "", 17623,
       "Email address is not valid. Email addresses must be in the form: name@example.com."},
      {"email preferred", "Bee", "Email", "", "", 30, "", 17623,
       "Preference Method in the Other Tab was set to Email.  Please enter a valid email address."},
      {"days 0", "Bee", "Default", "", "", 0, "", 18611, "Please only enter number from 1 to 365."},
      {"days 366", "Bee", "Default", "", "", 366, "", 18611, "Please only enter number from 1 to 365."},
      {"group key", "Bee", "Default", "", "", 30, "G/1", 18617,
       "A name cannot hold control characters or the characters / and \\."},
      {"duplicate", " Acme ", nullptr, "", "", 30, "", 17601, "A customer with the same name already exists."},
  };
  const auto before = Snapshot("Customers");
  for (const RefusalCase& c : cases) {
    LCustomerSheetValues values = Values(c.name);
    values.customer.fax = c.fax;
    values.customer.email = c.email;
    if (c.preferred) {
      values.other.opened = true;
      values.other.preferredMethod = c.preferred;
      values.other.paymentTermsDays = c.days;
      values.other.group = c.group;
    }
    // A fresh, empty name for each case makes every save a new customer, which is why Acme counts
    // as a duplicate and not as an edit of itself.
    LShortString name;
    LOperationOutcome outcome = Save(values, name);
    EXPECT_EQ(outcome.kind, LOutcomeKind::kRefused) << c.label;
    EXPECT_EQ(outcome.control, c.control) << c.label;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
  }
  EXPECT_EQ(Snapshot("Customers"), before);
  // A refusal must come before the save creates a group record, not only before it writes the
  // customer.
  EXPECT_TRUE(Snapshot("CustomerGroups").empty());
}

TEST_F(CustomerSaveTest, TheLongestNameWhoseFileFitsIsSavedOneByteMoreIsRefused) {
  const size_t folder = strlen(m_profile.m_customers->Folder());
  // The limit is on the whole file path, so it depends on where the business lies. A folder path
  // of 40 bytes, for example, leaves kMaxLength - 45 bytes for the name.
  const size_t fits = LShortString::kMaxLength - folder - 1 - 4;  // "/" and ".dat"
  const std::string longest(fits, 'n');
  EXPECT_FALSE(IsCustomerNameTooLong(m_profile, longest.c_str()));
  EXPECT_TRUE(IsCustomerNameTooLong(m_profile, (longest + "n").c_str()));
  // An escaped byte takes three.
  EXPECT_TRUE(IsCustomerNameTooLong(m_profile, (longest.substr(2) + " ").c_str()));
  // A byte no key may hold takes three as well: the length rule is the same for every name, so
  // an invoice and the customer's save refuse the same names.
  EXPECT_TRUE(IsCustomerNameTooLong(m_profile, (longest.substr(2) + "/").c_str()));
  EXPECT_FALSE(IsCustomerNameTooLong(m_profile, ""));
  LShortString name;
  // Saving confirms that the computed limit is the real one: the file of that length can be
  // created and found again.
  EXPECT_TRUE(Save(Values(longest.c_str()), name).IsSaved());
  EXPECT_TRUE(Exists("Customers", longest.c_str()));
  // A UTF-8 character takes its own bytes: as many two-byte letters as half the room fit.
  std::string arabic, cjk;
  for (size_t i = 0; i < fits / 2; ++i) arabic += "\u0639";
  for (size_t i = 0; i < fits / 3; ++i) cjk += "\u6771";
  for (const std::string& fitting : {arabic, cjk}) {
    EXPECT_FALSE(IsCustomerNameTooLong(m_profile, fitting.c_str()));
    EXPECT_TRUE(IsCustomerNameTooLong(m_profile, (fitting + "\u0639").c_str()));
    LShortString saved;
    EXPECT_TRUE(Save(Values(fitting.c_str()), saved).IsSaved());
    EXPECT_TRUE(Exists("Customers", fitting.c_str()));
  }
}

TEST_F(CustomerSaveTest, ANewCustomerStoresItsPagesAndCreatesItsSalespersonAndGroup) {
  // The business's own country, used as the fallback. The first customer's address must win over
  // it and the second customer's must not.
  WriteMisc(m_business, "Options", "CountryCode=NZ");
  LCustomerSheetValues values = Values("  Bee Ltd ");
  values.customer.address = "10 High Street\r\nLondon\r\nUnited Kingdom";
  values.customer.email = "a@b.com, c@d.org";
  values.customer.active = false;
  values.other.opened = true;
  values.other.preferredMethod = "Email";
  values.other.paymentTerms = 1;
  values.other.paymentTermsDays = 14;
  values.other.salesPerson = " Sam ";
  values.other.group = "Trade";
  values.other.notes = std::string(400, 'n').c_str();
  LShortString name;
  ASSERT_TRUE(Save(values, name).IsSaved());
  EXPECT_STREQ(name.c_str(), "Bee Ltd");
  EXPECT_EQ(Text("Customers", "Bee Ltd", "CustomerCountryCode"), "GB");
  // No shipping address was entered, so the customer's address is stored in its place.
  EXPECT_EQ(Text("Customers", "Bee Ltd", "FullShipAddress"), "10 High Street\r\nLondon\r\nUnited Kingdom");
  // The method is chosen by its name but stored as a number: Email becomes 2, and a later test
  // relies on 3 for Fax.
  EXPECT_EQ(Text("Customers", "Bee Ltd", "PreferredMethod"), "2");
  EXPECT_EQ(Text("Customers", "Bee Ltd", "PaymentTerms"), "1");
  EXPECT_EQ(Text("Customers", "Bee Ltd", "Active"), "0");
  EXPECT_EQ(Text("Customers", "Bee Ltd", "SalesPerson"), "Sam");
  // Of 400 characters 259 are kept. Long notes are cut without a refusal, whereas a name that is
  // too long is refused.
  EXPECT_EQ(Text("Customers", "Bee Ltd", "Notes").size(), 259u);
  // The salesperson was typed with blanks around the name; both the new record and the customer's
  // field hold it trimmed.
  EXPECT_TRUE(Exists("SalesPerson", "Sam"));
  EXPECT_EQ(Text("CustomerGroups", "Trade", "Type"), "0");

  // Without a recognisable country the business's own code; the group "Default" makes no record.
  LCustomerSheetValues plain = Values("Cee");
  plain.customer.address = "1 Road\r\nSomewhere";
  plain.other.opened = true;
  plain.other.preferredMethod = "Default";
  plain.other.group = "Default";
  // After the first save name holds "Bee Ltd". Left like that, the next call would be a rename of
  // that customer and not a new one.
  name.Clear();
  ASSERT_TRUE(Save(plain, name).IsSaved());
  EXPECT_EQ(Text("Customers", "Cee", "CustomerCountryCode"), "NZ");
  EXPECT_FALSE(Exists("CustomerGroups", "Default"));
}

TEST_F(CustomerSaveTest, AStoredPreferenceForFaxIsCheckedWhenTheOtherPageWasNotOpened) {
  Write("Customers", "Acme", "PreferredMethod=3&Fax=555");
  LShortString name("Acme");
  LCustomerSheetValues values = Values("Acme");
  // The stored record has a fax number but the sheet has none. The check goes by the sheet's
  // value, since that is what the save would store, and by the stored preference, since the Other
  // page is closed.
  EXPECT_EQ(Save(values, name).control, 17621);
  values.customer.fax = "555";
  EXPECT_TRUE(Save(values, name).IsSaved());
}

TEST_F(CustomerSaveTest, ARenameAsksFirstAndANoChangesNothing) {
  Write("Customers", "Acme", "Balance=500");
  Write("Invoices", "1001", "Customer=Acme&Total=500");
  // The stored name. Together with the different name on the sheet it turns the save into a
  // rename.
  LShortString name("Acme");
  LCustomerSheetValues values = Values("Acme Ltd");
  LOperationOutcome asked = Save(values, name);
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_EQ(asked.question, LQuestion::kChangeCustomerName);
  EXPECT_STREQ(asked.message.c_str(),
               "You are about to change customer name 'Acme' to 'Acme Ltd'.\nAll data associated with 'Acme' will be "
               "re-associated to 'Acme Ltd'.\nDo you want to continue?");
  EXPECT_STREQ(asked.title.c_str(), "Change Customer Name");
  // A long new name still ends the question whole (a question of four names used to be cut).
  const std::string longName(120, 'x');
  LCustomerSheetValues longValues = Values(longName.c_str());
  // No answer is given, so this only builds the question; name still holds Acme for the saves that
  // follow.
  const LOperationOutcome longAsked = Save(longValues, name);
  ASSERT_TRUE(longAsked.IsQuestion());
  const std::string longText = longAsked.message.c_str();
  EXPECT_NE(longText.find("re-associated to '" + longName + "'.\nDo you want to continue?"), std::string::npos);
  LAnswers no;
  no.Set(LQuestion::kChangeCustomerName, false);
  // An answer of no cancels the whole save, not just the change of name.
  EXPECT_EQ(Save(values, name, no).kind, LOutcomeKind::kCancelled);
  EXPECT_EQ(Text("Invoices", "1001", "Customer"), "Acme");
  EXPECT_FALSE(Exists("Customers", "Acme Ltd"));

  LAnswers yes;
  yes.Set(LQuestion::kChangeCustomerName, true);
  ASSERT_TRUE(Save(values, name, yes).IsSaved());
  EXPECT_STREQ(name.c_str(), "Acme Ltd");
  EXPECT_FALSE(Exists("Customers", "Acme"));
  // The balance is carried over with the record, and the invoice that accounts for it follows to
  // the new name.
  EXPECT_EQ(Number("Customers", "Acme Ltd", "Balance"), 500);
  EXPECT_EQ(Text("Customers", "Acme Ltd", "RenamingFrom"), "");
  EXPECT_EQ(Text("Invoices", "1001", "Customer"), "Acme Ltd");
}

TEST_F(CustomerSaveTest, ARenameOntoAnotherCustomerIsRefusedAfterTheQuestion) {
  Write("Customers", "Acme", "Contact=A");
  Write("Customers", "acme", "Contact=B");
  Write("Invoices", "1", "Customer=Acme");
  LShortString name("Acme");
  LAnswers yes;
  yes.Set(LQuestion::kChangeCustomerName, true);
  // Only the letter case differs, but on this file system "acme" is another customer's file.
  LOperationOutcome outcome = Save(Values("acme"), name, yes);
  EXPECT_TRUE(outcome.IsRefused());
  // The wording differs from the refusal a new customer gets, which says "the same name". This one
  // comes from the rename, after the question has been answered yes.
  EXPECT_STREQ(outcome.message.c_str(), "A customer with this name already exists.");
  EXPECT_EQ(Text("Customers", "acme", "Contact"), "B");
  EXPECT_EQ(Text("Invoices", "1", "Customer"), "Acme");
}

TEST_F(CustomerSaveTest, TheInfoPageSavesARecomputedBalanceAndMovesTheReceivablesOpening) {
  Write("Accounts", "1200", "Description=Accounts Receivable&Type=1&OpeningBalance=0&TotalBalance=0");
  Write("Accounts", "3999", "Description=Historical Balancing&Type=3&OpeningBalance=0&TotalBalance=0");
  // The receivables account is chosen by its description, not its number, so this text has to
  // match account 1200 above once unescaped.
  WriteMisc(m_business, "Invoice", "AccountsReceivable=Accounts%20Receivable");
  // The stored 123 disagrees with the documents, so the save finds a difference to ask about.
  Write("Customers", "Acme", "OpeningBalance=0&Balance=123");
  Write("Invoices", "1", "Customer=Acme&Total=2000&Date=2026-01-10&AmountPaid=0");
  // Written in capitals and still counted: the balance ignores letter case, unlike a rename, which
  // moves exact matches only.
  Write("Payments", "1", "Customer=ACME&Amount=500");
  Write("Payments", "2", "Customer=Acme&Amount=100&IsRefund=1");
  LShortString name("Acme");
  LCustomerSheetValues values = Values("Acme");
  values.info.opened = true;
  values.info.openingBalance = "abc";
  EXPECT_EQ(Save(values, name).control, 19600);

  values.info.openingBalance = "100.00";
  // The recomputed balance is 10000 + 2000 - 500 + 100 = 11600 against the stored 123, and that
  // difference raises the question.
  LOperationOutcome asked = Save(values, name);
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_EQ(asked.question, LQuestion::kCustomerBalanceUpdate);
  EXPECT_STREQ(asked.yesButton.c_str(), "Save (Recommended)");
  LAnswers discard;
  discard.Set(LQuestion::kCustomerBalanceUpdate, false);
  ASSERT_TRUE(Save(values, name, discard).IsSaved());
  // Answering no still saves the customer; only the recomputed balance is dropped.
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), 123);

  LAnswers save;
  save.Set(LQuestion::kCustomerBalanceUpdate, true);
  ASSERT_TRUE(Save(values, name, save).IsSaved());
  EXPECT_EQ(Number("Customers", "Acme", "OpeningBalance"), 10000);
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), 10000 + 2000 - 500 + 100);
  // The customer has no payment terms stored, and the due date falls 30 days after the invoice: 21
  // days from 10 January to the 31st, then 9 into February.
  EXPECT_EQ(Text("Customers", "Acme", "OldestDue"), "2026-02-09");
  // Two saves carried the same opening balance of 100.00, yet the account holds 10000 and not
  // 20000: an amount already posted must not be posted again.
  EXPECT_EQ(Number("Accounts", "1200", "OpeningBalance"), 10000);
  EXPECT_EQ(Number("Accounts", "1200", "TotalBalance"), 10000);
  // The balancing account takes the opposite amount, so the opening balances of the two accounts
  // still add up to zero.
  EXPECT_EQ(Number("Accounts", "3999", "OpeningBalance"), -10000);
  // Saved figures that agree ask nothing more.
  EXPECT_TRUE(Save(values, name).IsSaved());
}

TEST_F(CustomerSaveTest, CustomerBalanceFollowsTheDocumentsAndTaxExemption) {
  Write("Customers", "Acme", "Tax=1");
  Write("Invoices", "1", "Customer=Acme&Total=20000");
  Write("Invoices", "2", "Customer=Other&Total=999");
  // A draft is not yet owed, so its 777 must not appear in either sum below.
  Write("InvoicesDrafts", "DFT1", "Customer=Acme&Total=777");
  Write("Payments", "1", "Customer=acme&Amount=12000");
  Write("Payments", "2", "Customer=Acme&Amount=1000&IsRefund=1");
  Write("CreditNotes", "1", "Customer=Acme&Total=3000");
  // Gives 6000. The payment under "acme" is counted, while the invoice of the other customer is
  // not. A refund adds to what the customer owes because it gives back part of an earlier payment.
  EXPECT_EQ(CalculateCustomerBalance(m_profile, "Acme", true), 20000 - 12000 + 1000 - 3000);
  // With false the refund of 1000 is left out, which gives 5000.
  EXPECT_EQ(CalculateCustomerBalance(m_profile, "Acme", false), 20000 - 12000 - 3000);
  EXPECT_EQ(CalculateCustomerBalance(m_profile, "", true), 0);
  EXPECT_TRUE(IsCustomerTaxExempt(m_profile, "Acme"));
  EXPECT_FALSE(IsCustomerTaxExempt(m_profile, "Nobody"));
}

TEST_F(CustomerSaveTest, TheInvoiceSearchListsRecordedThenDraftInvoicesIgnoringCase) {
  Write("Invoices", "1001", "Customer=ACME&Date=2026-01-02&SalesPerson=Sam&Total=1250");
  Write("Invoices", "1002", "Customer=Other&Total=1");
  Write("InvoicesDrafts", "DFT1", "Customer=acme&Total=99");
  std::vector<LCustomerInvoiceRow> rows;
  // False means that the search ran to its end; true, as further down, means that it was
  // cancelled.
  EXPECT_FALSE(ListCustomerInvoices(nullptr, m_profile, "Acme", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].number.c_str(), "1001");
  EXPECT_STREQ(rows[0].salesPerson.c_str(), "Sam");
  EXPECT_EQ(rows[0].total, 1250);
  // Drafts come after the recorded invoices and are marked, so a caller can tell the two kinds
  // apart.
  EXPECT_TRUE(rows[1].draft);
  LCancellingWaiter cancel(1);
  EXPECT_TRUE(ListCustomerInvoices(&cancel, m_profile, "Acme", rows));
  // The rows of the earlier search were still in the vector. A cancelled search empties it, so a
  // caller never shows old or partial results.
  EXPECT_TRUE(rows.empty());
}

}  // namespace
