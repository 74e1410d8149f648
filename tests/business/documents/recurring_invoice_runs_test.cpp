/*
 * Runs recurring invoice templates and reads the store back to check the invoices, ledger
 * postings, payments, balances and template fields they leave. The fixture's helpers commit each
 * template change at once and take snapshots of invoices by number and of postings by reference,
 * so a test can follow an invoice's JournalTxnRef to its posting. A recording output takes the
 * place of printing and mail where the follow-up actions are tested. The last test starts two
 * helper processes on one business folder and checks that together they make each invoice once.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "business/documents/document_recording.h"
#include "business/documents/recurring_runs.h"
#include "business/ledger/ledger_reader.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_output.h"
#include "foundation/store/table_scan.h"
#include "tests/business/recurring/recurring_fixture.h"
#include "tests/business/tax/job_test_support.h"

// POSIX leaves declaring environ to the program. StartProcess hands it on, so a child runs in the
// same environment as the test.
extern char** environ;

namespace {

// A real second process with its output in a file.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outPath) {
  // The child carries out these actions in the order they were added: descriptor 1 is opened on
  // the file, then 2 becomes a copy of it. In the other order, error text would go to the test's
  // own standard output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The pointers borrow the strings of argv, which outlive the spawn call. The list has to end
  // with a null pointer, and the cast is there because posix_spawn takes non-const char pointers.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // args[0] is taken as a path, without a search through PATH. A failed start gives -1, which
  // WaitProcess answers with -1 as well.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Gives the exit code, or -1 when the child was not started, could not be waited for or was ended
// by a signal, so a check for 0 fails in each of these cases. The pid test matters because waitpid
// takes 0 and -1 as "some child" and could reap a different process.
int WaitProcess(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One posted transaction as the ledger holds it.
struct Posting {
  std::string date;
  std::string journal;
  std::string source;
  int64_t debit = 0;
};

class RecurringInvoiceTest : public LRecurringTest {
 protected:
  // The base fixture goes first because the account and the customer are added to the business it
  // builds.
  void SetUp() override {
    LRecurringTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddCustomer("Acme");
  }
  // The template sells two of W1, so the default unit price of 1000 gives invoices of 2000. A
  // failed ASSERT here ends just this helper and not the test that called it.
  void AddTemplate(const char* key, const std::string& start, int interval, int64_t unit = 1000) {
    LInvoiceRecord recurring;
    recurring.Bind(m_profile.m_recurringInvoices->Folder(), key);
    FillTemplate(recurring, "Acme", start.c_str(), interval, "W1", 2, unit);
    ASSERT_TRUE(recurring.Commit());
  }
  // The change goes to the stored template. A record loaded before this call still holds the old
  // value, so tests load, or load again, after setting fields.
  void SetTemplateField(const char* key, const char* field, const char* value) {
    LInvoiceRecord recurring;
    ASSERT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), key));
    recurring.SetString(field, value);
    ASSERT_TRUE(recurring.Commit());
  }
  std::string TemplateField(const char* key, const char* field) {
    LInvoiceRecord recurring;
    // ASSERT needs a function that returns void, so a failed load is reported with EXPECT and the
    // helper still returns a text.
    EXPECT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), key));
    return Text(recurring, field);
  }
  // Every recorded invoice by number.
  std::map<std::string, std::map<std::string, std::string>> Invoices() {
    std::map<std::string, std::map<std::string, std::string>> all;
    LDataTableScan scan(m_profile.m_invoices->Folder());
    // The scan moves one record along the table and unbinds it at the end, so the fields are
    // copied out as text before each Next.
    for (LDataRecord& r = scan.Record(); r.IsBound(); scan.Next()) {
      for (const char* f : {"Date", "Total", "JournalTxnRef", "AmountPaid", "IsDraft", "Customer"}) {
        all[r.Key()][f] = Text(r, f);
      }
    }
    return all;
  }
  // The ledger's transactions by reference.
  std::map<std::string, Posting> Postings() {
    std::map<std::string, Posting> all;
    LLedgerReader reader;
    // A successful Open already stands on the first line, so the body reads before Next is called.
    // Lines with the same reference fold into one entry, whose date, journal and source come from
    // the last line read.
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) {
      const LLedgerLine& line = reader.Line();
      Posting& p = all[line.reference.c_str()];
      p.date = line.date.c_str();
      p.journal = line.journal.c_str();
      p.source = line.source.c_str();
      // Debits are the positive lines. A sale of 2000 has lines of +2000 and -2000, which would
      // add up to 0 if the credits were counted too.
      if (line.amount > 0) p.debit += line.amount;
    }
    return all;
  }
};

// A weekly template that started 21 days ago and has not run yet is due on days -21, -14, -7 and
// 0. One batch has to make all four invoices, not just the newest.
TEST_F(RecurringInvoiceTest, EachMissedDateGivesAnInvoicePostedUnderItsOwnReference) {
  AddItem("W1", 1000, true, 20);
  AddTemplate("RCR1", DaysFromToday(-21), kRecurWeekly);
  LTestJobWaiter waiter;
  EXPECT_EQ(RunRecurringInvoices(waiter, m_profile), 0);
  EXPECT_EQ(waiter.m_errors.back(), "Generated 4 recurring invoice(s) successfully.");

  const auto invoices = Invoices();
  ASSERT_EQ(invoices.size(), 4u);
  const auto postings = Postings();
  std::set<std::string> dates, references;
  for (const auto& [number, fields] : invoices) {
    dates.insert(fields.at("Date"));
    const std::string& reference = fields.at("JournalTxnRef");
    // This has to be an ASSERT because at() below throws for a reference the ledger does not have.
    ASSERT_EQ(postings.count(reference), 1u) << number;
    references.insert(reference);
    // The posting is the invoice's own: its date, its number, its total.
    const Posting& p = postings.at(reference);
    EXPECT_EQ(p.journal, "Sales");
    EXPECT_EQ(p.source, number);
    EXPECT_EQ(p.date, fields.at("Date"));
    EXPECT_EQ(std::to_string(p.debit), fields.at("Total"));
    EXPECT_EQ(fields.at("Total"), "2000");
    EXPECT_EQ(fields.at("AmountPaid"), "0");
    EXPECT_EQ(fields.at("IsDraft"), "0");
  }
  EXPECT_EQ(dates,
            (std::set<std::string>{DaysFromToday(-21), DaysFromToday(-14), DaysFromToday(-7), DaysFromToday(0)}));
  // Two invoices sharing a reference would make this set smaller than four. Together with four
  // postings in the ledger, it shows that nothing else was posted.
  EXPECT_EQ(references.size(), 4u);
  EXPECT_EQ(postings.size(), 4u);
  // The posting reference belongs to the invoice and must not be written back to the template,
  // whose next copies would carry it along.
  EXPECT_EQ(TemplateField("RCR1", "JournalTxnRef"), "<none>");
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), DaysFromToday(0));
  EXPECT_EQ(Balance("Acme"), 4 * 2000);
  EXPECT_DOUBLE_EQ(ItemQuantity("W1"), 20 - 4 * 2);
  ExpectLedgerInvariants();

  // Just record: the customer's LastInvoice is the latest invoice.
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
  EXPECT_NE(invoices.count(Text(customer, "LastInvoice")), 0u);

  // Nothing is due any more.
  LTestJobWaiter again;
  // A batch that makes nothing returns 2, while one that makes documents returns 0. RecurLast is
  // now today, so the next weekly date lies ahead.
  EXPECT_EQ(RunRecurringInvoices(again, m_profile), 2);
  EXPECT_EQ(again.m_errors.back(), "Generated 0 recurring invoice(s) successfully.");
  EXPECT_EQ(Invoices().size(), 4u);
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kInvoice));
}

TEST_F(RecurringInvoiceTest, CurrentPricesRaiseTheBalanceByTheNewInvoicesTotal) {
  // The item costs 1200 now while the template says 1000. Two pieces at the current price make
  // 2400, where the template's own price would give 2000.
  AddItem("W1", 1200);
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  SetTemplateField("RCR1", kRecurUpdatePrices, "1");
  LInvoiceRecord recurring;
  ASSERT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
  LShortString number;
  ASSERT_TRUE(CreateInvoiceFromRecurring(m_profile, recurring, number));
  const auto invoices = Invoices();
  ASSERT_EQ(invoices.count(number.c_str()), 1u);
  EXPECT_EQ(invoices.at(number.c_str()).at("Total"), "2400");
  EXPECT_EQ(Balance("Acme"), 2400);
  EXPECT_EQ(Text(recurring, "Item1UnitValue"), "1000");  // the template keeps its price
  ExpectLedgerInvariants();
}

// The charge adds a second posting to the sale: the payment has its own reference in the Receipts
// journal, with the payment's key as its source.
TEST_F(RecurringInvoiceTest, ACardChargeIsRecordedAsACustomerPaymentWithItsPosting) {
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  SetTemplateField("RCR1", kRecurCharge, "1");
  LShortString made;
  ASSERT_EQ(RunRecurringByNumber(LDocumentKind::kInvoice, m_profile, "RCR1", "", made), LRecurringRun::kCreated);
  const auto invoices = Invoices();
  ASSERT_EQ(invoices.count(made.c_str()), 1u);
  EXPECT_EQ(invoices.at(made.c_str()).at("AmountPaid"), "2000");

  LShortString paymentsTable;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(paymentsTable, "Payments"));
  std::vector<std::string> payments;
  LDataTableScan scan(paymentsTable.c_str());
  for (LDataRecord& payment = scan.Record(); payment.IsBound(); scan.Next()) {
    payments.push_back(payment.Key());
    EXPECT_EQ(Text(payment, "PaymentMethod"), "Credit Card");
    EXPECT_EQ(Text(payment, "Amount"), "2000");
    EXPECT_EQ(Text(payment, "Customer"), "Acme");
    EXPECT_EQ(Text(payment, "Date"), DaysFromToday(0));
    EXPECT_EQ(Text(payment, "InvoiceNumber"), made.c_str());
    EXPECT_EQ(Text(payment, "DepositAccount"), "Bank");
    const auto postings = Postings();
    // The payment's reference is looked up in a fresh reading of the ledger, and the ASSERT keeps
    // at() below from throwing.
    ASSERT_EQ(postings.count(Text(payment, "JournalTxnRef")), 1u);
    const Posting& receipt = postings.at(Text(payment, "JournalTxnRef"));
    EXPECT_EQ(receipt.journal, "Receipts");
    EXPECT_EQ(receipt.source, payment.Key());
    EXPECT_EQ(receipt.debit, 2000);
  }
  EXPECT_EQ(payments.size(), 1u);
  EXPECT_EQ(Balance("Acme"), 0);  // invoiced and paid
  // The sale raises 1210 by 2000 and the receipt takes the same 2000 out again, so the money ends
  // up in 1110 and the receivable is back at 0.
  EXPECT_EQ(Field("1110", "TotalBalance"), 2000);
  EXPECT_EQ(Field("1210", "TotalBalance"), 0);
  ExpectLedgerInvariants();
}

TEST_F(RecurringInvoiceTest, ACardChargeThatCannotBePostedKeepsNothingOfThePayment) {
  // The option has to be in place before the run, which looks for the deposit account when it
  // charges the card.
  WriteMisc(m_business, "Options", "DefAccount1Number=9999");  // a deposit account that does not exist
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  SetTemplateField("RCR1", kRecurCharge, "1");
  LShortString made;
  // The failed charge does not undo the invoice: the run still counts as created, and the customer
  // simply owes the full 2000.
  ASSERT_EQ(RunRecurringByNumber(LDocumentKind::kInvoice, m_profile, "RCR1", "", made), LRecurringRun::kCreated);
  EXPECT_EQ(Invoices().at(made.c_str()).at("AmountPaid"), "0");
  LShortString paymentsTable;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(paymentsTable, "Payments"));
  EXPECT_TRUE(IsTableEmpty(paymentsTable.c_str()));
  EXPECT_EQ(Balance("Acme"), 2000);
  EXPECT_EQ(Postings().size(), 1u);  // the sale only
  ExpectLedgerInvariants();
}

TEST_F(RecurringInvoiceTest, RecordingARecurringNumberMakesTheDocumentOfItsNextRun) {
  // Recording a draft reaches the recurring runs through recorders that have to be installed
  // first. They outlive the test body, so they are cleared at the end.
  LInstallRecurringRunRecorders();
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  LShortString number("RCR1");
  // The number goes in as the template's and comes back as the new invoice's. Although kDelete is
  // passed, the template stays on file, as the read of its RecurLast below shows.
  ASSERT_TRUE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_STRNE(number.c_str(), "RCR1");
  EXPECT_EQ(Invoices().at(number.c_str()).at("Date"), DaysFromToday(0));
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), DaysFromToday(0));

  LOrderRecord recurringOrder;
  recurringOrder.Bind(m_profile.m_recurringOrders->Folder(), "RCR1");
  FillTemplate(recurringOrder, "Acme", DaysFromToday(0).c_str(), kRecurMonthly, "W1", 1, 500);
  ASSERT_TRUE(recurringOrder.Commit());
  LShortString order("RCR1");
  ASSERT_TRUE(RecordOrderFromDraft(m_profile, order, LDraftAfterRecording::kDelete));
  EXPECT_TRUE(LRecordExists(m_profile.m_orders->Folder(), order.c_str()));
  LShortString missing("RCR9");
  // A number without a template fails and leaves the caller's number as it was.
  EXPECT_FALSE(RecordOrderFromDraft(m_profile, missing, LDraftAfterRecording::kDelete));
  EXPECT_STREQ(missing.c_str(), "RCR9");
  SetRecurringRunRecorders(nullptr, nullptr);
  ExpectLedgerInvariants();
}

// Records which output operations a run asked for and answers as told.
class LRecordingOutput : public LRecurringOutput {
 public:
  bool Print(LDocumentKind, LWaitHandler&, const LRecurringDocumentJob& job) override {
    calls.push_back("print " + std::string(job.number.c_str()));
    return printed;
  }
  // Recipient and attachment name go into the entry, so a test can check how the run built them as
  // well as that it asked for a mail.
  int Email(LDocumentKind, LWaitHandler&, const LRecurringDocumentJob& job) override {
    calls.push_back("email " + std::string(job.number.c_str()) + " " + job.recipient.c_str() + " " +
                    job.attachmentName.c_str());
    return sendResult;
  }
  void ShowCriticalMessage(const char* text, const char* title) override {
    calls.push_back(std::string(title) + ": " + text);
  }
  std::vector<std::string> calls;
  bool printed = true;
  // The test sets this before the run. The run below treats 2 as a failed sending.
  int sendResult = 0;
};

TEST_F(RecurringInvoiceTest, PostRecordActionsGoToTheOutputAndTheirOutcomeToTheTemplatesLog) {
  LRecordingOutput output;
  // The output is registered by pointer and lives on this test's stack, so it has to be taken out
  // before the test ends; the printing part below does that.
  LSetRecurringOutput(&output);
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  SetTemplateField("RCR1", kRecurAction, "2");
  WriteMisc(m_business, "Company", "Name=Acme%20Supplies");
  output.sendResult = 2;
  LInvoiceRecord recurring;
  ASSERT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
  RecurringJob job;
  job.profile = &m_profile;
  job.invoice = &recurring;
  LTestJobWaiter waiter;
  EXPECT_EQ(RunRecurringInvoiceOnce(waiter, job), 0);  // the invoice stays recorded
  // The number is copied because the second run uses the same job and puts its own number there.
  const std::string number = job.newNumber.c_str();
  ASSERT_FALSE(number.empty());
  ASSERT_EQ(output.calls.size(), 2u);
  EXPECT_EQ(output.calls[0], "email " + number + " buyer@example.com Acme Supplies-Invoice-" + number);
  EXPECT_EQ(output.calls[1], "Email Sending Failed: A copy of the recurring invoice has been recorded: Invoice " +
                                 number + ".\nPlease see (Recorded) Invoices List.");
  EXPECT_NE(TemplateField("RCR1", "InvLog").find("Invoice RCR1 email sending failed to buyer@example.com."),
            std::string::npos);
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(Text(customer, "LastInvoice"), "<none>");  // only "Just record" sets it

  // Without an output layer printing is not available: the failure is logged on the template.
  LSetRecurringOutput(nullptr);
  SetTemplateField("RCR1", kRecurAction, "1");
  ASSERT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
  EXPECT_EQ(RunRecurringInvoiceOnce(waiter, job), 0);
  EXPECT_NE(TemplateField("RCR1", "InvLog").find("printing failed."), std::string::npos);
  EXPECT_EQ(TemplateField("RCR1", "InvoiceWasPrinted"), "<none>");  // nothing reached paper
  EXPECT_EQ(Invoices().size(), 2u);
  ExpectLedgerInvariants();
}

TEST_F(RecurringInvoiceTest, TheDesktopAndTheServiceRunningTheSameDueTemplatesMakeEachInvoiceOnce) {
  const std::string today = DaysFromToday(0);
  // The service gets the business folder, the date and then the template keys, while the desktop
  // gets just the folder and finds the due templates itself.
  std::vector<std::string> args = {LTestHelperPath("recurring_service_run"), m_business, today};
  const int kTemplates = 6;
  for (int i = 1; i <= kTemplates; ++i) {
    const std::string key = "RCR" + std::to_string(i);
    // Each template has its own price: 1001 to 1006 for two pieces give totals of 2002 to 2012, or
    // 12042 together.
    AddTemplate(key.c_str(), today, kRecurMonthly, 1000 + i);
    args.push_back(key);
  }
  const pid_t desktop = StartProcess({LTestHelperPath("recurring_desktop_run"), m_business}, PathOf("desktop.out"));
  const pid_t service = StartProcess(args, PathOf("service.out"));
  ASSERT_GT(desktop, 0);
  ASSERT_GT(service, 0);
  // The file is written after both processes have been started, so that their runs overlap.
  LTestWriteFile(m_business + "/go", "");
  EXPECT_EQ(WaitProcess(desktop), 0) << LTestReadFile(PathOf("desktop.out"));
  EXPECT_EQ(WaitProcess(service), 0) << LTestReadFile(PathOf("service.out"));

  // One invoice and one posting per template, whoever made it.
  const auto invoices = Invoices();
  // A template run by both processes would show up here as a seventh invoice, and one missed by
  // both as a fifth at most.
  EXPECT_EQ(invoices.size(), static_cast<size_t>(kTemplates));
  const auto postings = Postings();
  EXPECT_EQ(postings.size(), static_cast<size_t>(kTemplates));
  int64_t total = 0;
  for (const auto& [number, fields] : invoices) {
    EXPECT_EQ(fields.at("Date"), today);
    EXPECT_EQ(postings.count(fields.at("JournalTxnRef")), 1u) << number;
    total += std::stoll(fields.at("Total"));
  }
  for (int i = 1; i <= kTemplates; ++i) {
    EXPECT_EQ(TemplateField(("RCR" + std::to_string(i)).c_str(), kRecurLast), today);
  }
  // The balance has to match the sum of all invoices, which fails if one process overwrote the
  // balance change of the other.
  EXPECT_EQ(Balance("Acme"), total);
  ExpectLedgerInvariants();
}

}  // namespace
