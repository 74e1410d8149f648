// Journal entries recorded and replaced without a window, whole transactions read back and
// compared, the closed-to-date setting and the journal templates; the independent journal tool
// checks the books after each kind of change.
#include "business/ledger/journal_entries.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/ledger/closed_to_date.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/reconcile_files.h"
#include "business/ledger/transaction_templates.h"
#include "foundation/formats/date_time.h"
#include "tests/business/ledger/journal_entries_fixture.h"

namespace {

// Shows when the journal's counter is consulted: a reference holding an opening bracket gets a
// number, one without it is kept. The entries are recorded in a row on one business, so each
// expected number depends on the saves before it.
TEST_F(JournalEntryTest, AutomaticReferencesTakeTheJournalsNumbersAndTypedOnesStayAsTyped) {
  LJournalEntryResult result;
  // The text before the bracket stays as the prefix and the bracket part gives way to the number,
  // so GJ[AUTO] becomes GJ10000.
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}}), result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "GJ10000");
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 1500}, {"1110", -1500}}), result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "GJ10001");
  // The option holds the next number to hand out, not the last one used: after 10000 and 10001 it
  // reads 10002.
  EXPECT_EQ(Options("RefNumberGenJournal"), 10002);

  // The opening bracket alone asks for a number: without AUTO or a closing bracket, ABC[XYZ still
  // becomes ABC10000. Payments counts on its own, so it starts at 10000 although General has
  // already reached 10002.
  LJournalEntryValues payment = Entry("ABC[XYZ", {{"2100", 700}, {"1110", -700}});
  payment.journal = "Payments";
  ASSERT_TRUE(Record(payment, result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "ABC10000");
  EXPECT_EQ(Options("RefNumberPayment"), 10001);

  ASSERT_TRUE(Record(Entry("ADJ-7", {{"1200", 300}, {"4110", -300}}), result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "ADJ-7");
  // A typed reference uses up no number, so the counter stands where the second automatic entry
  // left it.
  EXPECT_EQ(Options("RefNumberGenJournal"), 10002);

  // A reference of 300 bytes is recorded cut to 243.
  const std::string longReference(300, 'R');
  ASSERT_TRUE(Record(Entry(longReference.c_str(), {{"1200", 100}, {"4110", -100}}), result).IsSaved());
  EXPECT_EQ(std::string(result.reference.c_str()), std::string(243, 'R'));

  LLedgerTransaction back;
  // The lower case reference finds GJ10001, so the lookup by date and reference ignores case.
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, back, "2026-03-02", "gj10001"));
  EXPECT_STREQ(back.m_journal.c_str(), "General");
  EXPECT_EQ(back.LineCount(), 2);
  // The ledger keeps text per line: the entry's memo comes back as the line's description, and the
  // user name as an extra of the line.
  EXPECT_STREQ(back.m_lines.First()->description.c_str(), "Monthly rent");
  EXPECT_STREQ(back.m_lines.First()->extras.FindValue("UserName"), "ann");
  LShortString last;
  OptionsText("LastAccountJournalApplied", last);
  // The entry saved last ends on 4110, while the automatic entries and the payment ended on 1110,
  // so the option follows the later saves.
  EXPECT_STREQ(last.c_str(), "4110");
  ExpectBooksAgree();
}

// Every refusal of Record in its order: each case breaks one more rule than the checks before it
// let through, so the first broken rule decides. Nothing is written by any of them.
TEST_F(JournalEntryTest, RefusalsComeInTheirOrderAndWriteNothing) {
  AddAccount("1000", "Assets", 1);
  SetAccountField("1000", "Header", "1");
  AddAccount("6900", "Old", 5);
  SetAccountField("6900", "Deleted", "1");
  // Occupies the date and reference that the last case asks for. That case types the reference in
  // lower case, so the check for a duplicate has to ignore case too.
  Post("2026-03-02", "TAKEN", "6110", "1110", 100);
  // Taken after the setup posting, so that any difference at the end can only come from the
  // refused entries.
  const std::string before = LedgerText();
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so a case may change only
    // the values it is handed.
    void (*change)(LJournalEntryValues&);
    int32_t control;
    const char* message;
  } cases[] = {
      {"unbalanced", [](LJournalEntryValues& v) { v.lines[1].amount = -6000; v.memo.Clear(); }, 116,
       "You can only record a balanced transaction. Please add an account to apply the amount to."},
      {"invalid date", [](LJournalEntryValues& v) { v.date = "2026-02-30"; v.memo.Clear(); }, 106,
       "Please enter a valid date."},
      {"unknown journal", [](LJournalEntryValues& v) { v.journal = "Misc"; v.reference.Clear(); }, 108,
       "Please select a journal."},
      {"empty reference", [](LJournalEntryValues& v) { v.reference = "   "; v.memo.Clear(); }, 110,
       "You must enter a transaction reference number."},
      {"control byte", [](LJournalEntryValues& v) { v.reference = "GJ\x01" "7"; v.memo.Clear(); }, 110,
       "The reference may not contain control characters."},
      {"empty memo", [](LJournalEntryValues& v) { v.memo.Clear(); v.lines.clear(); }, 112,
       "Please enter a transaction description."},
      {"no lines", [](LJournalEntryValues& v) { v.lines.clear(); }, 114,
       "No accounts have been applied. Please click here to add an account."},
      {"unknown account", [](LJournalEntryValues& v) { v.lines[0].account = "9999"; }, 114,
       "The account 9999 does not exist."},
      {"deleted account", [](LJournalEntryValues& v) { v.lines[0].account = "6900"; }, 114,
       "The account 6900 is deleted. Please choose another account."},
      {"header account", [](LJournalEntryValues& v) { v.lines[0].account = "1000"; }, 114,
       "The account 1000 is a header account, which takes no postings."},
      {"beyond the limit", [](LJournalEntryValues& v) {
         // Both sides go one past the limit with opposite signs. The entry still sums to zero and
         // passes the balance check, which leaves the amount limit to refuse it.
         v.lines[0].amount = kLedgerMaxAmount + 1;
         v.lines[1].amount = -kLedgerMaxAmount - 1;
       }, 114, "The amount is too large for the ledger."},
      // The accounts of these lines were checked at their first lines: their amounts still are.
      {"beyond the limit on accounts met before", [](LJournalEntryValues& v) {
         // The first two lines keep 4000 and -4000, and their copies carry the excessive amounts.
         // The four lines still sum to zero, and the accounts of the copies have already been met,
         // so a check made only at an account's first line would miss them.
         v.lines.push_back(v.lines[0]);
         v.lines.back().amount = kLedgerMaxAmount + 1;
         v.lines.push_back(v.lines[1]);
         v.lines.back().amount = -kLedgerMaxAmount - 1;
       }, 114, "The amount is too large for the ledger."},
      {"reference on its date", [](LJournalEntryValues& v) { v.reference = "taken"; }, 110,
       "A transaction with this reference is already recorded on this date. Please enter a different reference."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh entry that would be saved as it stands, so the refusal comes
    // from the change alone and nothing carries over between cases.
    LJournalEntryValues values = Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}});
    c.change(values);
    LJournalEntryResult result;
    const LOperationOutcome outcome = Record(values, result);
    ASSERT_TRUE(outcome.IsRefused());
    // The control tells which rule decided. The unbalanced case sums to -2000 and has no memo
    // either, yet 116 is expected and not the memo's 112.
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  // The text holds the names as well as the contents of the day files, so a new or emptied file
  // would show up too.
  EXPECT_EQ(LedgerText(), before);
  // Zero is what Options returns for a value that is not stored: the refused automatic references
  // did not even start the counter.
  EXPECT_EQ(Options("RefNumberGenJournal"), 0);
  ExpectBooksAgree();
}

TEST_F(JournalEntryTest, AnEditedEntryIsReplacedOnlyWhenSomethingChanged) {
  LJournalEntryResult result;
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}}), result).IsSaved());
  LJournalEntryValues edit;
  // The loaded values also identify the transaction they came from. That is why recording them
  // below replaces GJ10000, even under another date or reference, and is not refused as a
  // duplicate.
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "GJ10000", edit));
  EXPECT_STREQ(edit.memo.c_str(), "Monthly rent");
  ASSERT_EQ(edit.lines.size(), 2u);
  EXPECT_EQ(edit.lines[1].amount, -4000);

  // Unchanged but for the user recording it: nothing is written.
  const std::string before = LedgerText();
  // The user name is kept in the extras of the lines, which the comparison of old and new
  // transaction leaves out.
  edit.userName = "bob";
  ASSERT_TRUE(Record(edit, result).IsSaved());
  // An unchanged entry still counts as saved, so a caller has to look at this flag to learn
  // whether the ledger was touched.
  EXPECT_FALSE(result.written);
  EXPECT_EQ(LedgerText(), before);

  // A changed amount replaces the lines on their day.
  edit.lines = {{"6110", 4200}, {"1110", -4200}};
  ASSERT_TRUE(Record(edit, result).IsSaved());
  EXPECT_TRUE(result.written);
  // The old lines are taken out as the new ones go in: the total is 4200, where adding without
  // removing would give 8200.
  EXPECT_EQ(Field("6110", "TotalBalance"), 4200);
  ExpectBooksAgree();

  // A new date moves the transaction to its new day.
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "GJ10000", edit));
  // The entry was loaded again first because the values recorded above still describe the 4000
  // lines as the original, and a stale original is refused.
  edit.date = "2026-03-09";
  ASSERT_TRUE(Record(edit, result).IsSaved());
  LLedgerTransaction gone, moved;
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, "2026-03-02", "GJ10000"));
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, moved, "2026-03-09", "GJ10000"));
  EXPECT_EQ(moved.LineCount(), 2);
  ExpectBooksAgree();

  // Another journal gives the entry that journal's next reference.
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-09", "GJ10000", edit));
  edit.journal = "Payments";
  // The bracket asks for a number again, now from the counter of Payments. This business has given
  // out no payment number yet, so the result is PMT10000.
  edit.reference = "PMT[AUTO]";
  ASSERT_TRUE(Record(edit, result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "PMT10000");
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, "2026-03-09", "GJ10000"));
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, moved, "2026-03-09", "PMT10000"));
  EXPECT_STREQ(moved.m_journal.c_str(), "Payments");
  // The journal is held by the transaction and by its lines, so a change of journal has to reach
  // both.
  EXPECT_STREQ(moved.m_lines.First()->journal.c_str(), "Payments");
  ExpectBooksAgree();
}

TEST_F(JournalEntryTest, AReconciledTransactionIsRecordedAgainOnlyAfterTheQuestion) {
  SetAccountField("1110", "Cash", "1");
  LJournalEntryResult result;
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}}), result).IsSaved());
  // A reconciled line is identified by account, date, reference and signed amount, so this has to
  // repeat the cash line exactly, with -4000.
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{"2026-03-02", "GJ10000", -4000}}));
  LJournalEntryValues edit;
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "GJ10000", edit));
  edit.lines = {{"6110", 4500}, {"1110", -4500}};
  LAnswers answers;
  // Called directly so that one set of answers serves the successive calls: no answer brings the
  // question, a stored no cancels, and a stored yes records. The Record helper answers only the
  // old-date question.
  LOperationOutcome outcome = RecordJournalEntry(m_profile, edit, answers, result);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kRecordReconciled);
  EXPECT_STREQ(outcome.message.c_str(), "This transaction record was reconciled. Are you sure you want to record it ?");
  EXPECT_STREQ(outcome.yesButton.c_str(), "Record");
  EXPECT_STREQ(outcome.noButton.c_str(), "No");
  answers.Set(LQuestion::kRecordReconciled, false);
  EXPECT_EQ(RecordJournalEntry(m_profile, edit, answers, result).kind, LOutcomeKind::kCancelled);
  // The cancelled call must leave the books alone, so the total is still the 4000 of the first
  // recording.
  EXPECT_EQ(Field("6110", "TotalBalance"), 4000);
  answers.Set(LQuestion::kRecordReconciled, true);
  ASSERT_TRUE(RecordJournalEntry(m_profile, edit, answers, result).IsSaved());
  EXPECT_EQ(Field("6110", "TotalBalance"), 4500);
  // The old lines left the reconciliation file with the ledger.
  EXPECT_FALSE(IsLedgerLineReconciled(Data(), "1110", "2026-03-02", "GJ10000", -4000));
  ExpectBooksAgree();
}

// A document's transaction keeps its source document when edited, and cannot be moved away from
// the reference and date its document finds it by.
TEST_F(JournalEntryTest, AnEditKeepsTheSourceDocumentAndCannotMoveADocumentsTransaction) {
  LLedgerTransaction invoice("2026-03-02", "SLS10000", "Sales");
  // The last argument is the source document, here 7 on both lines; the checks after the edit look
  // for it.
  invoice.AddLine("1200", "Invoice 7", 1100, "ann", "", "7");
  invoice.AddLine("4110", "Invoice 7", -1100, "ann", "", "7");
  LShortString error;
  ASSERT_TRUE(PostLedgerTransaction(m_profile, invoice, error)) << error.c_str();
  LJournalEntryValues edit;
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "SLS10000", edit));
  // The new lines give only account and amount. The source 7 found on them afterwards must
  // therefore have been carried over from the recorded transaction.
  edit.lines = {{"1200", 1000}, {"4110", -1000}};
  LJournalEntryResult result;
  ASSERT_TRUE(Record(edit, result).IsSaved());
  LLedgerTransaction back;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, back, "2026-03-02", "SLS10000"));
  for (const LLedgerLine* line = back.m_lines.First(); line; line = line->next) EXPECT_STREQ(line->source.c_str(), "7");

  edit.reference = "SLS9";
  EXPECT_EQ(Record(edit, result).control, kJournalReferenceControl);
  // The reference is put back so that the date is the only difference. The refusal still points at
  // the reference control, because date and reference together are what the document is found by.
  edit.reference = "SLS10000";
  edit.date = "2026-03-03";
  EXPECT_EQ(Record(edit, result).control, kJournalReferenceControl);
  ExpectBooksAgree();
}

TEST_F(JournalEntryTest, AnEntryAnotherProcessChangedMeanwhileIsNotOverwritten) {
  LJournalEntryResult result;
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}}), result).IsSaved());
  // Both copies are loaded before either is recorded, so they share the same original with 4000.
  LJournalEntryValues mine, theirs;
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "GJ10000", mine));
  ASSERT_TRUE(LoadJournalEntry(m_profile, "2026-03-02", "GJ10000", theirs));
  theirs.lines = {{"6110", 4100}, {"1110", -4100}};
  ASSERT_TRUE(Record(theirs, result).IsSaved());
  mine.lines = {{"6110", 3900}, {"1110", -3900}};
  // The original held by this copy says 4000 while the ledger now says 4100. The mismatch refuses
  // the recording, and the total below stays at 4100 instead of turning into 3900.
  const LOperationOutcome outcome = Record(mine, result);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_STREQ(outcome.message.c_str(), "The transaction was changed or removed meanwhile by someone else. Open it again.");
  EXPECT_EQ(Field("6110", "TotalBalance"), 4100);
  ExpectBooksAgree();
}

TEST_F(JournalEntryTest, LedgerTransactionsEqualComparesEverythingButTheExtras) {
  // Builds a balanced pair of lines from one amount. Each variant below changes a single argument
  // or the journal against the first, so a wrong result points to one field.
  auto make = [](LLedgerTransaction& t, const char* user, int64_t amount, const char* source) {
    t.m_date = "2026-03-02";
    t.m_reference = "GJ1";
    t.m_journal = "General";
    t.AddLine("6110", "Rent", amount, user, "", source);
    t.AddLine("1110", "Rent", -amount, user, "GST", source);
  };
  LLedgerTransaction a, b, c, d, e;
  make(a, "ann", 100, "");
  make(b, "bob", 100, "");
  make(c, "ann", 101, "");
  make(d, "ann", 100, "7");
  make(e, "ann", 100, "");
  e.m_journal = "Payments";
  EXPECT_TRUE(LedgerTransactionsEqual(a, b));
  EXPECT_FALSE(LedgerTransactionsEqual(a, c));
  EXPECT_FALSE(LedgerTransactionsEqual(a, d));
  EXPECT_FALSE(LedgerTransactionsEqual(a, e));
  // Lines match one to one, in any order.
  LLedgerTransaction swapped;
  swapped.m_date = "2026-03-02";
  swapped.m_reference = "GJ1";
  swapped.m_journal = "General";
  // Besides the order, these lines lack the user name and the GST of the first transaction.
  // Equality here shows that neither of them counts.
  swapped.AddLine("1110", "Rent", -100, "", "", "");
  swapped.AddLine("6110", "Rent", 100, "", "", "");
  EXPECT_TRUE(LedgerTransactionsEqual(a, swapped));
  // A zero line leaves every account's sum as it was, but now three lines face two and one has no
  // partner.
  swapped.AddLine("6110", "Rent", 0, "", "", "");
  EXPECT_FALSE(LedgerTransactionsEqual(a, swapped));
}

TEST_F(JournalEntryTest, TheClosedToDateIsStoredOnlyWithAValidPastDate) {
  // The current time is passed in rather than read from the clock, so the results do not depend on
  // the day the test runs.
  const int64_t now = Noon("2026-03-10");
  LOperationOutcome outcome = SetClosedToDate(m_profile, true, "2026-03-10", now);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_EQ(outcome.control, kClosedToDateDateControl);
  EXPECT_STREQ(outcome.message.c_str(), "Current or future date not allowed. You must enter a past date.");
  EXPECT_STREQ(outcome.title.c_str(), "Invalid Date");
  outcome = SetClosedToDate(m_profile, true, "2026-13-01", now);
  EXPECT_STREQ(outcome.message.c_str(), "Please enter a valid date.");
  // Starts as true so that the false expected below must have been set by the read.
  bool enabled = true;
  LShortString date;
  ReadClosedToDate(m_profile, &enabled, date);
  EXPECT_FALSE(enabled);  // the switch waited for a valid date
  EXPECT_TRUE(date.IsEmpty());

  // Yesterday is the latest date accepted when today is 10 March.
  ASSERT_TRUE(SetClosedToDate(m_profile, true, "2026-03-09", now).IsSaved());
  ReadClosedToDate(m_profile, &enabled, date);
  EXPECT_TRUE(enabled);
  EXPECT_STREQ(date.c_str(), "2026-03-09");
  LJournalEntryValues early = Entry("GJ[AUTO]", {{"6110", 100}, {"1110", -100}});
  // Dated on the closed date itself: the closed period includes that day, so the entry is refused.
  early.date = "2026-03-09";
  LJournalEntryResult result;
  outcome = Record(early, result);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_EQ(outcome.control, kJournalDateControl);

  // Switching off needs no date. The empty text does not replace the stored one, which still reads
  // 2026-03-09 afterwards.
  ASSERT_TRUE(SetClosedToDate(m_profile, false, "", now).IsSaved());
  ReadClosedToDate(m_profile, &enabled, date);
  EXPECT_FALSE(enabled);
  EXPECT_STREQ(date.c_str(), "2026-03-09");
  // The same values that were refused above are now saved, so the switch decides and not the
  // stored date alone.
  EXPECT_TRUE(Record(early, result).IsSaved());
}

TEST_F(JournalEntryTest, TemplatesAreSavedWholeListedLoadedAndDeleted) {
  LTransactionTemplate five;
  five.description.AssignText("Month end");
  // The amounts alternate from 100 to -100 and sum to 100: a template is saved without having to
  // balance.
  for (int n = 1; n <= 5; ++n) five.rows.push_back({"6110", "", n % 2 ? 100 : -100});
  LShortString name;
  LAnswers answers;
  // The check trims the name and hands it back, but stores nothing; the table is still empty until
  // the separate save.
  ASSERT_TRUE(LCheckTemplateName(m_profile, LTemplateTable::kJournal, "  Month end ", answers, name).IsSaved());
  EXPECT_STREQ(name.c_str(), "Month end");
  EXPECT_TRUE(LIsTemplateTableEmpty(m_profile, LTemplateTable::kJournal));
  ASSERT_TRUE(SaveTransactionTemplate(m_profile, LTemplateTable::kJournal, name, five));
  EXPECT_FALSE(LIsTemplateTableEmpty(m_profile, LTemplateTable::kJournal));
  EXPECT_TRUE(LIsTemplateTableEmpty(m_profile, LTemplateTable::kPayments));

  const LOperationOutcome ask = LCheckTemplateName(m_profile, LTemplateTable::kJournal, "Month end", answers, name);
  ASSERT_TRUE(ask.IsQuestion());
  EXPECT_EQ(ask.question, LQuestion::kReplaceTemplate);
  EXPECT_STREQ(ask.message.c_str(), "The template \"Month end\" already exists. Do you want to replace it?");
  EXPECT_STREQ(ask.title.c_str(), "Template Exists");
  EXPECT_STREQ(ask.yesButton.c_str(), "&Replace");
  answers.Set(LQuestion::kReplaceTemplate, true);
  // The yes only lets the name pass. The old template stays in place until the save below
  // overwrites it.
  ASSERT_TRUE(LCheckTemplateName(m_profile, LTemplateTable::kJournal, "Month end", answers, name).IsSaved());
  LTransactionTemplate two;
  two.description.AssignText("Short");
  two.rows = {{"6110", "", 250}, {"1110", "", -250}};
  ASSERT_TRUE(SaveTransactionTemplate(m_profile, LTemplateTable::kJournal, name, two));
  // Saving two rows over five must drop the fields of the surplus rows, or they would come back on
  // loading. The space in the name is written as %20 in the file name.
  EXPECT_EQ(LTestReadFile(m_business + "/TemplateJournal/Month%20end.dat").find("AppAccount3"), std::string::npos);
  LTransactionTemplate back;
  ASSERT_TRUE(LoadTransactionTemplate(m_profile, LTemplateTable::kJournal, "Month end", back));
  EXPECT_STREQ(back.description.c_str(), "Short");
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.rows[1].amount, -250);

  // The template's name becomes a file name, so separators, a leading dot and control characters
  // are refused. The yes to replacing is still set and does not help them.
  for (const char* bad : {"../Accounts/1110", "a/b", ".hidden", "tab\there"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(LCheckTemplateName(m_profile, LTemplateTable::kJournal, bad, answers, name).control, 102);
  }
  // A name of blanks is empty once trimmed.
  EXPECT_STREQ(LCheckTemplateName(m_profile, LTemplateTable::kJournal, " ", answers, name).message.c_str(),
               "Please enter a name for this template.");
  LStringList names;
  ListTransactionTemplates(m_profile, LTemplateTable::kJournal, names);
  // The two saves under one name left a single template.
  ASSERT_EQ(names.Count(), 1u);
  EXPECT_STREQ(names[0], "Month end");
  EXPECT_TRUE(DeleteTransactionTemplate(m_profile, LTemplateTable::kJournal, "Month end"));
  EXPECT_TRUE(LIsTemplateTableEmpty(m_profile, LTemplateTable::kJournal));
}

}  // namespace
