// The checks of the books: recorded invoices, a payment over two of them and a credit note
// applied to a third leave books in which every invariant holds; each kind of break is named (and
// only the rebuildable ones are rebuilt by the repair); the -checkbooks command reports the same
// with its exit status.
#include "contacts/book_checks.h"

#include <functional>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/document_deletion.h"
#include "business/ledger/journal_entries.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/contacts/receipts_fixture.h"

namespace {

// The fixture leaves m_first (100.00) paid in full, m_second (50.00) with 20.00 paid and m_third
// (30.00) with 10.00 credited. The expected texts of the cases below rest on these figures and on
// this order of recording, so a change to SetUp has to be carried into them.
class BookChecksTest : public LReceiptsTest {
 protected:
  void SetUp() override {
    LReceiptsTest::SetUp();
    m_first = RecordInvoiceOf("Acme", "100.00");
    m_second = RecordInvoiceOf("Acme", "50.00");
    m_third = RecordInvoiceOf("Acme", "30.00");
    // The payment is shared out completely, 100.00 + 20.00 = 120.00, so no part of it stays
    // unapplied.
    LCustomerPaymentValues payment = Pay("Acme", "120.00");
    payment.shares = {{LShortString(m_first.c_str()), LShortString("100.00")},
                      {LShortString(m_second.c_str()), LShortString("20.00")}};
    Record(payment);
    const std::string note = RecordCreditNoteOf("Acme", "10.00");
    ASSERT_TRUE(
        ApplyCreditNote(m_profile, note.c_str(), {{LShortString(m_third.c_str()), LShortString("10.00")}}).IsSaved());
  }

  // Each call also checks that the result of LCheckBooks agrees with its list: true exactly when
  // no problem was added.
  std::vector<LBookProblem> Problems() {
    std::vector<LBookProblem> problems;
    const bool whole = LCheckBooks(m_profile, problems);
    EXPECT_EQ(whole, problems.empty());
    return problems;
  }

  // Writes one field straight into the stored record, past the operations that keep balances and
  // postings in step, which is how a test breaks an invariant. The record must exist already, and
  // a null value removes the field. A failed ASSERT leaves only this helper, so the calling test
  // runs on with the failure recorded.
  void SetField(const char* table, const char* key, const char* field, const char* value) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    ASSERT_TRUE(record.Load(folder, key));
    if (value) {
      record.SetString(field, value);
    } else {
      record.DeleteField(field);
    }
    ASSERT_TRUE(record.Commit());
  }

  std::string m_first, m_second, m_third;
};

TEST_F(BookChecksTest, EachBrokenInvariantIsNamedAndTheRebuildableOnesAreRebuilt) {
  {
    // The books must be whole before any break; otherwise a problem found later could not be put
    // down to its case.
    const auto problems = Problems();
    for (const LBookProblem& p : problems) ADD_FAILURE() << p.text;
  }
  const std::string pristine = PathOf("pristine");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  // Read before the cases run, because one of them deletes this field and another the whole
  // invoice. The expected texts are built from it when the array is initialised, while the breaks
  // run only in the loop.
  const std::string reference = Text("Invoices", m_first.c_str(), "JournalTxnRef");
  // breakIt damages a fresh copy of the books, named is a part of the problem text it must bring
  // up, and rebuildable says both how that problem must be marked and whether the repair is
  // expected to clear it.
  struct Case {
    const char* label;
    std::function<void()> breakIt;
    std::string named;
    bool rebuildable;
  } cases[] = {
      {"an account balance", [&] { SetField("Accounts", "1210", "TotalBalance", "1"); },
       "The stored balance of account 1210", true},
      {"a customer balance", [&] { SetField("Customers", "Acme", "Balance", "7"); }, "The balance of customer Acme",
       true},
      {"a supplier balance without bills",
       [&] { Write("Suppliers", "Parts", "Supplier=Parts&OpeningBalance=1000&Balance=1500"); },
       "The balance of supplier Parts is 15.00, its bills and bill payments give 10.00.", true},
      {"an invoice without its posting", [&] { SetField("Invoices", m_first.c_str(), "JournalTxnRef", nullptr); },
       "The invoice " + m_first + " has no posting.", false},
      {"a posting naming no document",
       [&] { ASSERT_EQ(unlink((m_business + "/Invoices/" + m_first + ".dat").c_str()), 0); },
       "The Sales transaction " + reference, false},
      {"a posting that differs", [&] { SetField("Invoices", m_second.c_str(), "Total", "6000"); },
       "has no line of its Total 60.00", false},
      {"two documents on one posting",
       [&] { SetField("Invoices", m_second.c_str(), "JournalTxnRef", reference.c_str()); },
       "share the posting " + reference, false},
      {"an AmountPaid beside its payments", [&] { SetField("Invoices", m_second.c_str(), "AmountPaid", "3000"); },
       "The AmountPaid of invoice " + m_second + " is 30.00, its payments and credit notes give 20.00.", false},
      {"a number past its counter", [&] { SetField("Misc", "Invoice", "Number", m_third.c_str()); },
       "Invoice " + m_third + " is at or past its counter", false},
      {"a statement line posted twice",
       [&] {
         // Each entry balances by itself (-450 + 450 = 0) and the references differ, so what the
         // two have in common beyond an ordinary monthly fee is the statement line.
         for (const char* reference : {"FEE1", "FEE2"}) {
           LJournalEntryValues entry;
           entry.date = m_today.c_str();
           entry.journal = "Payments";
           entry.reference = reference;
           entry.memo.AssignText("Monthly fee");
           entry.lines = {{"1120", -450}, {"1210", 450}};
           entry.statementLine = "4f1c";  // both name one line of the bank's statement
           LJournalEntryResult result;
           ASSERT_TRUE(RecordJournalEntry(m_profile, entry, {}, result).IsSaved());
         }
       },
       "A bank statement line of account 1120 is posted 2 times: FEE1 of " + m_today + ", FEE2 of " + m_today + ".",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The folder has to be gone before the copy: cp -a into an existing folder would put the copy
    // inside it, as m_business/pristine, and leave the last case's damage in place.
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
    c.breakIt();
    const auto problems = Problems();
    bool named = false;
    // One break may bring up several problems, and those whose text does not match are passed
    // over. A match with the wrong rebuildable flag leaves named false, so the flag is checked
    // along with the text.
    for (const LBookProblem& p : problems)
      if (p.text.find(c.named) != std::string::npos) named = p.rebuildable == c.rebuildable;
    std::string all;
    for (const LBookProblem& p : problems) all += p.text + "\n";
    EXPECT_TRUE(named) << c.named << "\n" << all;
    std::vector<std::string> done, failed;
    // The repair must return true for the other breaks as well, so its result does not say that
    // the books are whole. Only the second check tells: no problem may be left after a rebuildable
    // break, and at least one must remain after any other.
    EXPECT_TRUE(LRepairBooks(m_profile, done, failed));
    EXPECT_EQ(Problems().empty(), c.rebuildable);
  }
}

// From the counters the check first saw, every number handed out is carried by a document or
// listed as gone: a deleted invoice's number and one a dropped recording used up are, an invoice
// whose file went missing is named.
TEST_F(BookChecksTest, ANumberNoDocumentCarriesIsNamedUnlessADeletionOrADroppedStepUsedItUp) {
  // Comes before the recordings below, so that their numbers lie past the counters kept here and a
  // gap among them can be noticed.
  LKeepBookCheckOpenings(m_profile);
  const std::string deleted = RecordInvoiceOf("Acme", "5.00");
  ASSERT_TRUE(DeleteInvoice(&m_profile, deleted.c_str()));
  std::string dropped;
  {
    // The invoice is recorded inside the step and abandoned with it, while its number stays in
    // dropped for the checks that follow. The inner block ends the step before the next invoice is
    // recorded.
    LRecordStoreStep step;
    dropped = RecordInvoiceOf("Acme", "6.00");
    step.Abandon();
  }
  EXPECT_FALSE(LRecordExists((m_business + "/Invoices").c_str(), dropped.c_str()));
  // Recorded after the two gaps, so both lie below a number in use when the next check expects no
  // problem at all.
  const std::string kept = RecordInvoiceOf("Acme", "7.00");
  for (const LBookProblem& p : Problems()) ADD_FAILURE() << p.text;

  const std::string lost = RecordInvoiceOf("Acme", "8.00");
  // Removing the file directly goes round DeleteInvoice, so nothing notes that this number is
  // gone.
  ASSERT_EQ(unlink((m_business + "/Invoices/" + lost + ".dat").c_str()), 0);
  std::string all;
  for (const LBookProblem& p : Problems()) all += p.text + "\n";
  EXPECT_NE(all.find("Invoice numbers " + lost + " are missing: no invoice carries them"), std::string::npos) << all;
  // The space after the number keeps a short number from matching the start of a longer one:
  // "numbers 12 " is not found in "numbers 123 are missing".
  for (const std::string& used : {deleted, dropped, kept})
    EXPECT_EQ(all.find("numbers " + used + " "), std::string::npos) << all;
}

// The command prints what it finds and exits 0 only when every invariant holds; -repair rebuilds
// a balance and checks again.
TEST_F(BookChecksTest, TheCommandReportsWithItsExitStatus) {
  // The program runs as a process of its own, so it sees the books only as they are stored on
  // disk.
  const std::string program = LTestHelperPath("../app/quillmere");
  std::string out;
  EXPECT_EQ(LTestRun({program, "-checkbooks", m_business}, &out), 0) << out;
  EXPECT_NE(out.find("are whole"), std::string::npos) << out;
  SetField("Accounts", "1210", "TotalBalance", "1");
  // Exit status 1 stands for books with a problem; the last two calls show 2 for a business that
  // does not exist and for an unknown option.
  EXPECT_EQ(LTestRun({program, "-checkbooks", m_business}, &out), 1);
  // Stored amounts count hundredths, so the 1 written above is printed as 0.01.
  EXPECT_NE(out.find("The stored balance of account 1210 is 0.01"), std::string::npos) << out;
  EXPECT_NE(out.find("(-checkbooks -repair rebuilds it)"), std::string::npos) << out;
  EXPECT_EQ(Number("Accounts", "1210", "TotalBalance"), 1) << "checking changes nothing";
  EXPECT_EQ(LTestRun({program, "-checkbooks", m_business, "-repair"}, &out), 0) << out;
  EXPECT_NE(out.find("The account balances were rebuilt from the ledger."), std::string::npos) << out;
  EXPECT_EQ(LTestRun({program, "-checkbooks", "no-such-business"}, &out), 2);
  EXPECT_EQ(LTestRun({program, "-checkbooks", m_business, "-what"}, &out), 2);
}

}  // namespace
