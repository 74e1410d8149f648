/*
 * Renames a customer across a small book of documents and checks, record by record, what moved and
 * what stayed. SetUp fills the same tables for each test; Book copies their raw texts before the
 * rename and ExpectRenamed compares them afterwards. Other tests cancel the rename, stop it
 * half-way by locking one record, undo it, or finish it by calling it again. The last test reaches
 * the rename through RecordInvoice, which asks a question first and needs the rename runner
 * installed beforehand.
 */
#include "contacts/customer_rename.h"

#include "business/documents/invoice_recording.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>

#include "business/documents/customer_balance.h"
#include "business/records/customer_renames.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

// The order matters: SetUp numbers the keys by position, so Orders, the sixth table, holds A6 and
// Payments, the tenth, holds A10. Tests below lock those keys by name, and the expected list of
// changed records follows this order.
const char* const kTables[] = {"Invoices", "InvoicesDrafts", "InvoicesRecurring", "Quotes", "QuotesDrafts",
                               "Orders", "OrdersDrafts", "CreditNotes", "CreditNotesDrafts", "Payments", "Mileage"};

class CustomerRenameTest : public LContactsTest {
 protected:
  void SetUp() override {
    LContactsTest::SetUp();
    Write("Customers", "Acme", "Contact=Ann&Balance=700&SalesPerson=Sam");
    Write("Customers", "Other", "Balance=5");
    int n = 0;
    for (const char* table : kTables) {
      const std::string k = std::to_string(++n);
      // The salesperson has the customer's name as well, so a rename that replaced text anywhere
      // but in Customer would show. Customer has to stay the first field, because ExpectRenamed
      // looks for it at the start of the text.
      Write(table, ("A" + k).c_str(), "Customer=Acme&Total=100&SalesPerson=Acme");
      Write(table, ("L" + k).c_str(), "Customer=ACME&Total=7");   // other letter case: not the customer
      Write(table, ("O" + k).c_str(), "Customer=Other&Total=3");
    }
  }
  std::map<std::string, std::map<std::string, std::string>> Book() {
    std::map<std::string, std::map<std::string, std::string>> book;
    for (const char* table : kTables) book[table] = Snapshot(table);
    return book;
  }
  // Every record differs from before at most in Customer, which is newName exactly where it was
  // "Acme"; the recurring table keeps the old name.
  void ExpectRenamed(const std::map<std::string, std::map<std::string, std::string>>& before, const char* from,
                     const char* to) {
    for (const char* table : kTables) {
      const bool untouched = strcmp(table, "InvoicesRecurring") == 0;
      for (const auto& [key, text] : before.at(table)) {
        std::string expected = text;
        const std::string old = std::string("Customer=") + from + "&";
        // rfind with position 0 tests for a prefix. Renaming Acme to Zed turns
        // "Customer=Acme&Total=100&SalesPerson=Acme" into
        // "Customer=Zed&Total=100&SalesPerson=Acme". The & closing the old text keeps longer names
        // that begin with Acme from matching, and ACME differs in case.
        if (!untouched && expected.rfind(old, 0) == 0) expected = std::string("Customer=") + to + "&" + expected.substr(old.size());
        EXPECT_EQ(Snapshot(table)[key], expected) << table << "/" << key;
      }
    }
  }
};

TEST_F(CustomerRenameTest, EveryDocumentPaymentAndMileageEntryFollowsAndNothingElse) {
  const auto before = Book();
  LBlockingWaitHandler waiter;
  LOperationOutcome outcome = RenameCustomer(&waiter, m_profile, "Acme", "Acme & Co");
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  // The new name is given in its stored form, since the snapshots are raw record texts: a space is
  // %20 and & is %26.
  ExpectRenamed(before, "Acme", "Acme%20%26%20Co");
  EXPECT_FALSE(Exists("Customers", "Acme"));
  EXPECT_EQ(Text("Customers", "Acme & Co", "Contact"), "Ann");
  EXPECT_EQ(Number("Customers", "Acme & Co", "Balance"), 700);
  EXPECT_EQ(Text("Customers", "Acme & Co", "RenamingFrom"), "");
  EXPECT_EQ(Number("Customers", "Other", "Balance"), 5);
  // A document recorded later under the old name finds the customer.
  LShortString renamed;
  EXPECT_TRUE(FindRenamedCustomer(m_profile, "Acme", renamed));
  EXPECT_STREQ(renamed.c_str(), "Acme & Co");
}

TEST_F(CustomerRenameTest, ACancelBeforeTheFirstTableLeavesEveryFileAsItWas) {
  const auto before = Book();
  const auto customers = Snapshot("Customers");
  LCancellingWaiter waiter(1);
  EXPECT_EQ(RenameCustomer(&waiter, m_profile, "Acme", "Zed").kind, LOutcomeKind::kCancelled);
  EXPECT_EQ(Book(), before);
  EXPECT_EQ(Snapshot("Customers"), customers);
  // A cancel this early must not leave an entry for the old name either, besides leaving documents
  // and customers alone.
  EXPECT_TRUE(Snapshot("CustomerRenames").empty());
}

TEST_F(CustomerRenameTest, ARecordThatCannotBeWrittenStopsTheRenameWithBothNamesInPlace) {
  const auto before = Book();
  // A short wait makes the rename give up on the locked record quickly; the end of the test sets a
  // long one again.
  LSetRecordLockTimeout(50);
  LShortString folder, path;
  ASSERT_TRUE(LOpenTable(folder, m_business.c_str(), "Orders", "ID"));
  ASSERT_TRUE(LGetRecordFilePath(path, folder, "A6"));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, so holding it through this descriptor also
  // shuts out code in the same process that opens the file itself.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);

  LOperationOutcome failed = RenameCustomer(nullptr, m_profile, "Acme", "Zed");
  EXPECT_EQ(failed.kind, LOutcomeKind::kFailed);
  EXPECT_NE(strstr(failed.message.c_str(), "Orders/A6"), nullptr) << failed.message.c_str();
  // Exactly the records written are named: the new customer and the tables before Orders.
  std::vector<std::string> changed;
  for (uint64_t i = 0; i < failed.changed.Count(); ++i) changed.push_back(failed.changed[i]);
  // The list follows the table order and ends before Orders/A6. InvoicesRecurring/A3 is absent
  // because recurring invoices keep the old name, and the L and O records are absent because they
  // belong to other customers.
  EXPECT_EQ(changed, (std::vector<std::string>{"Customers/Zed", "Invoices/A1", "InvoicesDrafts/A2",
                                               "Quotes/A4", "QuotesDrafts/A5"}));
  EXPECT_TRUE(Exists("Customers", "Acme"));
  EXPECT_TRUE(Exists("Customers", "Zed"));
  flock(fd, LOCK_UN);
  EXPECT_EQ(Text("Orders", "A6", "Customer"), "Acme");

  // Undone: every file as before, the copy gone.
  LOperationOutcome undone = UndoCustomerRename(nullptr, m_profile, "Acme", "Zed");
  // The undo takes the names in the order of the rename it reverses, old name first.
  ASSERT_TRUE(undone.IsSaved()) << undone.message.c_str();
  EXPECT_EQ(Book(), before);
  EXPECT_FALSE(Exists("Customers", "Zed"));
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), 700);

  // Stopped again, then finished by calling the rename once more.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(RenameCustomer(nullptr, m_profile, "Acme", "Zed").kind, LOutcomeKind::kFailed);
  flock(fd, LOCK_UN);
  close(fd);
  // Zed already exists as the copy left by the stopped attempt. The same call must carry on from
  // there and not refuse Zed as somebody else's name.
  LOperationOutcome finished = RenameCustomer(nullptr, m_profile, "Acme", "Zed");
  ASSERT_TRUE(finished.IsSaved()) << finished.message.c_str();
  ExpectRenamed(before, "Acme", "Zed");
  EXPECT_FALSE(Exists("Customers", "Acme"));
  // Still 700, not 1400: finishing a stopped rename must not add the old balance to the copy a
  // second time.
  EXPECT_EQ(Number("Customers", "Zed", "Balance"), 700);
  LSetRecordLockTimeout(10000);
}

TEST_F(CustomerRenameTest, BalanceMovesMadeDuringTheRenameArriveAtTheNewName) {
  // A rename stopped part-way; meanwhile invoices are recorded for both names.
  LShortString folder, path;
  LSetRecordLockTimeout(50);
  ASSERT_TRUE(LOpenTable(folder, m_business.c_str(), "Payments", "ID"));
  // Payments comes late in the table order, so the rename stops with both customer records present
  // and most documents already moved.
  ASSERT_TRUE(LGetRecordFilePath(path, folder, "A10"));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(RenameCustomer(nullptr, m_profile, "Acme", "Zed").kind, LOutcomeKind::kFailed);
  flock(fd, LOCK_UN);
  close(fd);
  LSetRecordLockTimeout(10000);
  EXPECT_EQ(AddToCustomerBalance(m_profile, "Acme", 40), LBalanceMove::kMoved);
  EXPECT_EQ(AddToCustomerBalance(m_profile, "Zed", 2), LBalanceMove::kMoved);
  ASSERT_TRUE(RenameCustomer(nullptr, m_profile, "Acme", "Zed").IsSaved());
  // 700 at the start, plus 40 added under the old name and 2 under the new one. Finishing must
  // bring both moves together.
  EXPECT_EQ(Number("Customers", "Zed", "Balance"), 742);
  // The old name takes no more moves.
  EXPECT_EQ(AddToCustomerBalance(m_profile, "Acme", 1), LBalanceMove::kNoCustomer);
}

TEST_F(CustomerRenameTest, TheProgressTaskReportsItsOutcome) {
  LChangeCustomerNameTask task(m_profile, "Acme", "Zed");
  EXPECT_STREQ(task.Title(), "Changing references to the customer");
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, 0);
  LChangeCustomerNameTask missing(m_profile, "Nobody", "Zed2");
  EXPECT_TRUE(missing.Work());
  // Work returned true for the refused rename as well as for the successful one, so a caller has
  // to read result: 0 for saved, 2 for this refusal.
  EXPECT_EQ(missing.result, 2);
  EXPECT_TRUE(missing.outcome.IsRefused());
}

}  // namespace

// Recording an invoice moved to a new customer name, answered "rename": the customer and every
// document follow the new name, with the Balance.
TEST_F(CustomerRenameTest, AnInvoiceGivenANewCustomerNameRenamesTheCustomerWhenAskedTo) {
  AddAccount("1210", "Accounts Receivable", 1);
  Write("Customers", "CornerShop", "Balance=0&Active=1");
  // RecordInvoice can only carry out the rename through this runner, so it is installed before the
  // first invoice is recorded.
  LInstallInvoiceCustomerRename();
  LInvoiceValues values;
  values.customer = "CornerShop";
  values.date = "2026-12-01";
  values.useNextNumber = true;
  LInvoiceLine line;
  line.quantity = "1";
  line.description.AssignText("Work");
  line.unitPrice = "40.00";
  line.taxName = "None";
  values.lines.push_back(line);
  LInvoiceResult first;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), first).IsSaved());
  // Loading the stored invoice back makes the next recording a change to that invoice, with the
  // customer name as the one edit.
  ASSERT_TRUE(LoadInvoiceValues(m_profile, first.number.c_str(), values));
  values.customer = "HighStreet";
  LAnswers answers;
  LInvoiceResult again;
  LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, again);
  ASSERT_TRUE(outcome.IsQuestion());
  ASSERT_EQ(outcome.question, LQuestion::kInvoiceCustomerName);
  // The question comes back as an outcome; the caller stores the answer and makes the same call
  // again.
  answers.Set(LQuestion::kInvoiceCustomerName, true);
  outcome = RecordInvoice(m_profile, values, answers, again);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_FALSE(Exists("Customers", "CornerShop"));
  // One unit at 40.00 without tax is 4000, as amounts are held in hundredths. Recording the
  // invoice again must not count it twice.
  EXPECT_EQ(Number("Customers", "HighStreet", "Balance"), 4000);
  EXPECT_EQ(Text("Invoices", first.number.c_str(), "Customer"), "HighStreet");
  // Takes the runner out again so that later tests do not inherit it.
  SetInvoiceCustomerRenameRunner(nullptr);
  ExpectLedgerInvariants();
}
