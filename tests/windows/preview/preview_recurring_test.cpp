// Set Recurring and Apply Payment from the document preview, driven headless through the invoice
// and order launchers over a business whose invoices are really recorded: the schedule dialogs
// saved and cancelled, due and not due, a draft source, an edited schedule, and the pay-now dialog;
// hledger reads the ledger afterwards, and after a cancel the business folder compares equal to a
// copy taken before (diff -r) but for its look-up tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/progress_task.h"
#include "layout/document_composers.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/window.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/journal_oracle.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/invoice_records_log.h"
#include "windows/preview/preview_launchers.h"
#include "windows/preview/recurring_lists.h"

namespace {

// Answers for whichever window is modal at the moment of the call, so the same helper yields the
// preview, a dialog over it or a list window, depending on how deep the running step is nested.
// Null when nothing is modal.
LWindow* PreviewRecurringModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}
// The dynamic cast gives null for another kind of window too, so one ASSERT_TRUE on the result
// catches both a missing preview and a wrong window on top.
LDocumentPreviewWindow* PreviewRecurringPreview() { return dynamic_cast<LDocumentPreviewWindow*>(PreviewRecurringModal()); }

// Does the work at once on the calling thread, so a run is finished when the command that started
// it returns. The titles kept here let a test count the runs, and an empty list proves that none
// was started.
class DirectRunner : public LProgressTaskRunner {
 public:
  bool RunTask(LProgressTask* task, void*) override {
    titles.push_back(task->Title());
    return task->Work();
  }
  std::vector<std::string> titles;
};

std::string DaysAgo(int days) {
  LShortString date;
  LFormatDate(time(nullptr) - static_cast<time_t>(days) * 86400, date);
  return date.c_str();
}

// The date a month after a stored date.
std::string MonthAfter(const std::string& date) {
  int y = 0, m = 0, d = 0;
  sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d);
  // December wraps into January of the next year: 2025-12-15 gives 2026-01-15.
  if (++m > 12) {
    m = 1;
    ++y;
  }
  char out[40];
  snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  return out;
}

// Gives each test a business with one customer, a headless backend and a runner that records its
// tasks. Tests queue steps with During and SetRecurring, then call ShowInvoice or ShowOrder, which
// plays them while the preview is modal; the stored records, and in some tests the ledger, are
// read after that call returns.
class PreviewRecurringTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("1010", "Checking Account", 1);
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    // A modal window that no step was queued for becomes a test failure naming its title. Tests
    // rely on this to show that a command opened no dialog.
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    LSetProgressTaskRunner(&m_runner);
    LRegisterDocumentComposers();
  }
  void TearDown() override {
    // The runner is a member of this fixture and the global setting points at it, so it is
    // unhooked before the fixture goes. Pending work is settled while the backend is still
    // installed, and the backend is deleted only after it is uninstalled.
    LSetProgressTaskRunner(nullptr);
    LSetDocumentComposers(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLedgerTest::TearDown();
  }

  // Runs step while the preview is up, then closes it with Escape.
  void During(std::function<void(LDocumentPreviewWindow*)> step) {
    // This only queues the step; it runs later, inside the Show call. Hence step is captured by
    // value, and whatever a test's own lambda captures by reference must live until that Show call
    // has returned.
    m_backend->ScriptModalStep([this, step] {
      LDocumentPreviewWindow* w = PreviewRecurringPreview();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      m_backend->AdvanceMs(200);
      step(w);
      // Escape ends the modal preview and lets the Show call return; it is sent only while the
      // preview still has its platform window.
      if (w->m_platformWindow) LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
    });
  }
  // Chooses Set Recurring in the preview; the schedule dialog gets step, then answer (OK/Cancel).
  void SetRecurring(LDocumentPreviewWindow* w, int answer, std::function<void(LWindow*)> step = {}) {
    // Queued before the command is chosen, because the dialog runs modally inside ChooseCommand
    // below and takes the step from there.
    m_backend->ScriptModalStep([this, answer, step] {
      LWindow* dialog = PreviewRecurringModal();
      ASSERT_TRUE(dialog);
      m_titles.push_back(dialog->m_platformWindow->Title());
      char text[260] = {};
      m_okTexts.push_back(LGetControlText(dialog, kLCmdOK, text, sizeof text));
      if (step) step(dialog);
      LHeadlessDriver::ChooseCommand(dialog, answer);
    });
    // Returns only when the dialog has been answered, so a caller can read the tool bar's state on
    // its next line.
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewSetRecurring);
  }
  // Blocks until the preview is closed. The tests here leave it with Escape and print nothing, so
  // they expect false.
  bool ShowInvoice(const std::string& number, const char* kind = "Invoice") {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number.c_str();
    return ShowDocumentPrintPreview(LDocumentOutputKind::kInvoice, nullptr, job, false, kind, false, false);
  }
  bool ShowOrder(const std::string& number, const char* kind = "Order") {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number.c_str();
    return ShowDocumentPrintPreview(LDocumentOutputKind::kSalesOrder, nullptr, job, false, kind, false, false);
  }
  std::vector<std::string> Keys(const char* folder) {
    std::vector<std::string> keys;
    LDataTableScan scan(folder);
    // A folder without records leaves the scan's first record unbound, so the loop body is never
    // entered and the result is empty.
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.push_back(scan.Record().Key());
    // Sorted, so that comparisons do not hang on the order in which the scan meets the records.
    // The order is that of text, not of age.
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  std::string Field(const char* folder, const std::string& key, const char* name) {
    LDataRecord record;
    if (!record.Load(folder, key.c_str())) return "<none>";
    LShortString value;
    record.GetString(name, "", value);
    return value.c_str();
  }
  // Balances by account number as hledger works them out from the journal, in hundredths: 100.00
  // reads as 10000. Debits are positive and credits negative.
  std::map<std::string, int64_t> Oracle() {
    std::map<std::string, int64_t> balances;
    EXPECT_TRUE(LTestJournalBalances(m_business, PathOf("books.journal"), balances));
    return balances;
  }
  // The business folder and a copy of it compare equal but for the look-up tables (.lookup and
  // their change counters) and the templates' run lock files.
  std::string Differences(const std::string& copy) {
    // diff prints nothing for equal trees, so an empty string is the passing answer; otherwise the
    // text itself shows in the failed assertion which files differ.
    std::string out;
    LTestRun({"/usr/bin/diff", "-r", "-x", ".lookup", "-x", ".changes", "-x", "*.lock", copy, m_business}, &out);
    return out;
  }

  LProfile m_profile;
  LHeadlessBackend* m_backend = nullptr;
  DirectRunner m_runner;
  // Filled by SetRecurring's step with one entry per schedule dialog, in the order in which the
  // dialogs opened.
  std::vector<std::string> m_titles, m_okTexts;
};

TEST_F(PreviewRecurringTest, ADueInvoiceSavedAsRecurringRecordsExactlyOneInvoiceThatTheLedgerAgreesWith) {
  // 45 days is chosen so that just one monthly date has passed: one month on lies 14 to 17 days
  // back, two months on lies 14 to 17 days ahead. A longer span would leave a second date due.
  const std::string date = DaysAgo(45);  // a month on is past: due
  const std::string source = LTestRecordInvoice(m_profile, "Acme", "100.00", date.c_str());
  ASSERT_FALSE(source.empty());
  const std::string sourceReference = Field(m_profile.m_invoices->Folder(), source, "JournalTxnRef");
  bool greyed = false;
  During([&](LDocumentPreviewWindow* w) {
    EXPECT_TRUE(w->m_toolBar.IsCommandEnabled(kLCmdPreviewSetRecurring));
    SetRecurring(w, kLCmdOK, [&](LWindow* dialog) {
      // Controls are found by their numbers: 104 is the interval pull-down, where index 2 is
      // monthly, and 102 is the start date.
      EXPECT_EQ(LPullDownGetSelection(dialog, 104), 2) << "monthly by default";
      LShortString start;
      LFormatDate(LDatePickerGetTime(dialog, 102), start);
      EXPECT_EQ(start.c_str(), date) << "the source's date is offered";
    });
    // Read here because the tool bar is only looked at while the preview is up; the value is
    // asserted after the preview has closed.
    greyed = !w->m_toolBar.IsCommandEnabled(kLCmdPreviewSetRecurring);
  });
  EXPECT_FALSE(ShowInvoice(source));
  EXPECT_NE(m_titles.at(0).find("Recurring Invoice Schedule"), std::string::npos) << m_titles[0];
  EXPECT_EQ(m_okTexts.at(0), "Save");
  EXPECT_TRUE(greyed) << "Set Recurring stays greyed after a saved schedule";

  const std::vector<std::string> templates = Keys(m_profile.m_recurringInvoices->Folder());
  ASSERT_EQ(templates, std::vector<std::string>{"RCR1"});
  const char* recurring = m_profile.m_recurringInvoices->Folder();
  EXPECT_EQ(Field(recurring, "RCR1", "JournalTxnRef"), sourceReference) << "the source's reference is kept";
  // The template must not carry a payment or a draft mark into the invoices made from it.
  EXPECT_EQ(Field(recurring, "RCR1", "AmountPaid"), "0");
  EXPECT_EQ(Field(recurring, "RCR1", "IsDraft"), "0");
  EXPECT_EQ(Field(recurring, "RCR1", kRecurLast), MonthAfter(date)) << "the run advanced the schedule";
  EXPECT_EQ(m_runner.titles, std::vector<std::string>{"Running Invoice"});

  // Exactly one invoice more, dated at the run date, and the books say so.
  const std::vector<std::string> invoices = Keys(m_profile.m_invoices->Folder());
  ASSERT_EQ(invoices.size(), 2u);
  // The keys are sorted by name, so the new invoice may stand on either side; it is the one that
  // is not the source.
  const std::string made = invoices[0] == source ? invoices[1] : invoices[0];
  EXPECT_EQ(Field(m_profile.m_invoices->Folder(), made, "Date"), MonthAfter(date));
  EXPECT_EQ(Field(m_profile.m_invoices->Folder(), made, "Total"), "10000");
  // The checks on the records come first, so they have run even where hledger is missing and the
  // ledger part is skipped.
  if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  const std::map<std::string, int64_t> books = Oracle();
  // Asserted before at(), which would throw for an account that the journal never posts to.
  ASSERT_TRUE(books.count("1210")) << "no receivable posting";
  EXPECT_EQ(books.at("1210"), 20000) << "two invoices of 100.00 on the receivable account";
  // The income side mirrors the receivable: two credits of 10000 against two debits of 10000.
  EXPECT_EQ(books.at("4110"), -20000);
}

TEST_F(PreviewRecurringTest, ANotDueScheduleRecordsNothingAndAnOrderScheduleNeverRuns) {
  // An invoice dated today has its next monthly date a month ahead, so saving the schedule stores
  // a template and starts no run.
  const std::string source = LTestRecordInvoice(m_profile, "Acme", "40.00", DaysAgo(0).c_str());
  During([&](LDocumentPreviewWindow* w) { SetRecurring(w, kLCmdOK); });
  EXPECT_FALSE(ShowInvoice(source));
  EXPECT_EQ(Keys(m_profile.m_recurringInvoices->Folder()).size(), 1u);
  EXPECT_EQ(Keys(m_profile.m_invoices->Folder()).size(), 1u) << "not due: nothing recorded";
  EXPECT_TRUE(m_runner.titles.empty());

  // An order dated long ago: the schedule is saved, with the order as its parent, and nothing made.
  LDataRecord order;
  order.Bind(m_profile.m_orders->Folder(), "SO-9");
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"Customer", "Acme"}, {"Date", "2024-03-15"}, {"Total", "2500"}, {"ItemCount", "1"},
           {"Item1Description", "Oak board"}, {"Item1Qty", "1"}, {"Item1UnitValue", "2500"}}) {
    order.SetString(name, value);
  }
  ASSERT_TRUE(order.Commit());
  During([&](LDocumentPreviewWindow* w) {
    SetRecurring(w, kLCmdOK, [](LWindow* dialog) { LPullDownSelect(dialog, 106, 2); });  // Send by e-mail
  });
  EXPECT_FALSE(ShowOrder("SO-9"));
  EXPECT_NE(m_titles.back().find("Recurring Order Schedule"), std::string::npos);
  const char* recurring = m_profile.m_recurringOrders->Folder();
  ASSERT_EQ(Keys(recurring), std::vector<std::string>{"RCR1"});
  EXPECT_EQ(Field(recurring, "RCR1", kRecurParentOrder), "SO-9");
  // Many monthly dates have passed since 2024-03-15, yet the last run still equals the order's own
  // date: saving an order schedule did not advance it.
  EXPECT_EQ(Field(recurring, "RCR1", kRecurLast), "2024-03-15");
  // The index chosen in pull-down 106 is what gets stored as the action.
  EXPECT_EQ(Field(recurring, "RCR1", kRecurAction), "2");
  EXPECT_EQ(Keys(m_profile.m_orders->Folder()), std::vector<std::string>{"SO-9"}) << "an order schedule made an order";
}

TEST_F(PreviewRecurringTest, ACancelledScheduleLeavesTheBusinessFolderAsItWas) {
  // Dated 60 days back so that a saved schedule would be due at once; a cancel that saved anyway
  // would therefore also show up as a run and a new invoice.
  const std::string source = LTestRecordInvoice(m_profile, "Acme", "70.00", DaysAgo(60).c_str());
  // A draft invoice from two open sales orders, without a journal reference of its own.
  for (const char* number : {"SO-1", "SO-2"}) {
    LDataRecord order;
    order.Bind(m_profile.m_orders->Folder(), number);
    order.SetString("Customer", "Acme");
    // The orders start with status 1 so that the 0 read at the end of the test can only come from
    // the save.
    order.SetString("Status", "1");
    ASSERT_TRUE(order.Commit());
  }
  LDataRecord draft;
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT1");
  draft.SetString("Customer", "Acme");
  draft.SetString("Date", DaysAgo(60).c_str());
  // One field names both orders, separated by a comma; saving the schedule has to reopen each of
  // them.
  draft.SetString("OrderNumber", "SO-1,SO-2");
  draft.SetString("IsDraft", "0");  // a draft that the preview offers Set Recurring for
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  // Opening a preview reads the payments, which makes their table's folder once.
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  // The copy is taken after all the setup, so any difference found later was made by the previews
  // and their cancelled dialogs.
  const std::string copy = PathOf("before");
  ASSERT_EQ(0, LTestRun({"/bin/cp", "-a", m_business, copy}));

  // Cancels are tried on both kinds of source, the recorded invoice here and the draft below,
  // before the folders are compared once for the two.
  During([&](LDocumentPreviewWindow* w) { SetRecurring(w, kLCmdCancel); });
  EXPECT_FALSE(ShowInvoice(source));
  During([&](LDocumentPreviewWindow* w) {
    SetRecurring(w, kLCmdCancel);
    EXPECT_TRUE(w->m_toolBar.IsCommandEnabled(kLCmdPreviewSetRecurring)) << "a cancel leaves the command offered";
  });
  EXPECT_FALSE(ShowInvoice("DFT1"));
  EXPECT_EQ(Differences(copy), "");
  EXPECT_TRUE(m_runner.titles.empty());

  // Saved: the template takes the draft's place in one step and the orders are open again; the
  // template's number is the first, since the cancels took none.
  During([&](LDocumentPreviewWindow* w) { SetRecurring(w, kLCmdOK); });
  EXPECT_FALSE(ShowInvoice("DFT1"));
  EXPECT_EQ(Keys(m_profile.m_recurringInvoices->Folder()), std::vector<std::string>{"RCR1"});
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  const char* recurring = m_profile.m_recurringInvoices->Folder();
  // The template no longer names the orders, so later runs have no tie to orders that are open
  // again.
  EXPECT_EQ(Field(recurring, "RCR1", "OrderNumber"), "");
  // Unlike a schedule made from a recorded invoice, whose first run falls a month later, a draft
  // has not been recorded yet and so runs at its own date. Only that run is made, although the
  // date a month on, 29 to 32 days ago, has passed as well.
  EXPECT_EQ(Field(recurring, "RCR1", kRecurLast), DaysAgo(60)) << "the first run is the start, the draft's date";
  // rfind with position 0 can match only at the very start, so this asks whether the reference
  // begins with SLS. The draft had no reference, so the save has to supply one.
  EXPECT_EQ(Field(recurring, "RCR1", "JournalTxnRef").rfind("SLS", 0), 0u);
  for (const char* number : {"SO-1", "SO-2"}) EXPECT_EQ(Field(m_profile.m_orders->Folder(), number, "Status"), "0");
  EXPECT_EQ(m_runner.titles, std::vector<std::string>{"Running Invoice"}) << "its start 60 days ago is due";
}

TEST_F(PreviewRecurringTest, MovingTheStartOfAStoredScheduleAsksAndContinueStartsItAgain) {
  LDataRecord schedule;
  schedule.Bind(m_profile.m_recurringInvoices->Folder(), "RCR5");
  // The schedule has a last run, 2030-02-10, so moving its start would discard progress; that is
  // what brings up the question this test answers both ways.
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"Customer", "Acme"}, {"Date", "2030-01-10"}, {"RecurStart", "2030-01-10"}, {"RecurLast", "2030-02-10"},
           {"RecurInterval", "2"}}) {
    schedule.SetString(name, value);
  }
  ASSERT_TRUE(schedule.Commit());
  schedule.Reset();
  const char* folder = m_profile.m_recurringInvoices->Folder();
  // Drives one whole preview: moves the start to 2030-06-01, presses OK and answers the question
  // that follows. It scripts the dialog itself instead of using SetRecurring, because the dialog
  // may still be open after OK.
  auto moveStart = [&](int answer) {
    During([&](LDocumentPreviewWindow* w) {
      m_backend->ScriptModalStep([&, answer] {
        LWindow* dialog = PreviewRecurringModal();
        ASSERT_TRUE(dialog);
        LTime later = 0;
        LParseDateTime(&later, "2030-06-01", "00:00:00");
        LDatePickerSetTime(dialog, 102, later);
        // The answer is queued before OK, since the question comes up while that command is being
        // handled.
        m_backend->ScriptAlertAnswer(answer);  // 0 Continue, 1 Cancel
        LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
        // Cancel in the question leaves the schedule dialog up, and it must be closed before
        // During's Escape can reach the preview. After Continue the dialog is already gone and
        // this is passed over.
        if (PreviewRecurringModal() == dialog) LHeadlessDriver::ChooseCommand(dialog, kLCmdCancel);
      });
      LHeadlessDriver::ChooseCommand(w, kLCmdPreviewSetRecurring);
    });
    EXPECT_FALSE(ShowInvoice("RCR5", "Recurring Invoice"));
  };
  // Cancel goes first because it must leave the record untouched, which gives the Continue pass
  // the same starting point.
  moveStart(1);
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Recurring");
  EXPECT_EQ(Field(folder, "RCR5", kRecurStart), "2030-01-10") << "Cancel in the question stored something";
  EXPECT_EQ(Field(folder, "RCR5", kRecurLast), "2030-02-10");
  moveStart(0);
  EXPECT_EQ(Field(folder, "RCR5", kRecurStart), "2030-06-01");
  // An empty last run means that the schedule counts as never run, so the old 2030-02-10 no longer
  // decides the next date.
  EXPECT_EQ(Field(folder, "RCR5", kRecurLast), "") << "Continue starts the schedule again";
  EXPECT_EQ(Keys(folder), std::vector<std::string>{"RCR5"}) << "a recurring invoice gets no copy";
}

TEST_F(PreviewRecurringTest, ApplyPaymentPaysWhatIsStillDueByChequeAndGreysTheCommand) {
  const std::string date = DaysAgo(20);
  const std::string invoice = LTestRecordInvoice(m_profile, "Acme", "80.00", date.c_str());
  LPayNowValues part;
  // Paying 30.00 of 80.00 beforehand leaves 50.00, so the dialog's amount shows whether it offers
  // the balance or the invoice's total.
  part.amount = "30.00";
  LInvoiceResult first;
  ASSERT_TRUE(RecordInvoicePayment(m_profile, invoice.c_str(), part, first).IsSaved());
  std::string shown;
  // Both flags start as the opposite of what is expected below, so the test fails if the step
  // never runs.
  bool enabledBefore = false, enabledAfter = true;
  During([&](LDocumentPreviewWindow* w) {
    enabledBefore = w->m_toolBar.IsCommandEnabled(kLCmdPreviewApplyPayment);
    // Cancel first: nothing is recorded.
    m_backend->ScriptModalStep([&] { LHeadlessDriver::ChooseCommand(PreviewRecurringModal(), kLCmdCancel); });
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewApplyPayment);
    m_backend->ScriptModalStep([&] {
      LWindow* dialog = PreviewRecurringModal();
      ASSERT_TRUE(dialog);
      EXPECT_NE(dialog->m_platformWindow->Title().find("Choose Payment Method"), std::string::npos);
      char text[260] = {};
      shown = LGetControlText(dialog, 102, text, sizeof text);
      // The choice moves from button 103 to 104, cheque, which is stored below as the method
      // "Check". Field 106 then takes the cheque number.
      LRadioButtonSetState(dialog, 103, false);
      LRadioButtonSetState(dialog, 104, true);
      LHeadlessDriver::Settle();
      // The spaces around the number are deliberate: the stored PayRefNumber must be 4471 without
      // them.
      LSetControlText(dialog, 106, "  4471 ");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewApplyPayment);
    enabledAfter = w->m_toolBar.IsCommandEnabled(kLCmdPreviewApplyPayment);
  });
  EXPECT_FALSE(ShowInvoice(invoice));
  EXPECT_TRUE(enabledBefore);
  EXPECT_FALSE(enabledAfter) << "a paid invoice offers no payment";
  EXPECT_NE(shown.find("50.00"), std::string::npos) << shown;
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  const std::vector<std::string> keys = Keys(payments.c_str());
  ASSERT_EQ(keys.size(), 2u) << "the cancel recorded a payment";
  // The setup's payment is known by its number, so the other key is the one that the dialog
  // recorded.
  const std::string mine = keys[0] == first.number.c_str() ? keys[1] : keys[0];
  EXPECT_EQ(Field(payments.c_str(), mine, "Amount"), "5000");
  EXPECT_EQ(Field(payments.c_str(), mine, "PaymentMethod"), "Check");
  EXPECT_EQ(Field(payments.c_str(), mine, "PayRefNumber"), "4471");
  EXPECT_EQ(Field(payments.c_str(), mine, "Date"), date) << "dated with the invoice";
  // The earlier 3000 and the dialog's 5000 add up to the whole 8000.
  EXPECT_EQ(Field(m_profile.m_invoices->Folder(), invoice, "AmountPaid"), "8000");
  if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  const std::map<std::string, int64_t> books = Oracle();
  // An account that balances to zero may be absent from the map, so count guards at(). Here 8000
  // is invoiced and 3000 and 5000 are paid, which leaves 0.
  EXPECT_EQ(books.count("1210") ? books.at("1210") : 0, 0) << "the receivable is settled";
  EXPECT_EQ(books.count("4110") ? books.at("4110") : 0, -8000);
}

TEST_F(PreviewRecurringTest, ADraftInvoiceRefusesPaymentAndAQuoteDoesNothingOnSetRecurring) {
  LDataRecord draft;
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT3");
  draft.SetString("Customer", "Acme");
  draft.SetString("Total", "900");
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  LDataRecord quote;
  quote.Bind(m_profile.m_quotes->Folder(), "Q-4");
  quote.SetString("Customer", "Acme");
  ASSERT_TRUE(quote.Commit());
  quote.Reset();
  During([&](LDocumentPreviewWindow* w) {
    m_backend->ScriptAlertAnswer(0);
    w->ApplyPayment();  // hidden for a draft; the operation itself refuses too
  });
  EXPECT_FALSE(ShowInvoice("DFT3"));
  // Exactly one alert: the refusal, with no payment dialog before it, since an unscripted dialog
  // would have failed the test.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].messageText, "Cannot Apply Payment");
  EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText, "Payments cannot be applied toward draft invoices.");
  // The job is built by hand because the fixture's helpers cover only invoices and sales orders.
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "Q-4";
  // No dialog is scripted here, so if the command opened the schedule dialog for a quote, the
  // unscripted handler would report it.
  During([&](LDocumentPreviewWindow* w) { w->SetAsRecurring(); });
  EXPECT_FALSE(ShowDocumentPrintPreview(LDocumentOutputKind::kQuote, nullptr, job, false, "Quote", false, false));
  EXPECT_TRUE(Keys(m_profile.m_recurringInvoices->Folder()).empty());
  EXPECT_TRUE(Keys(m_profile.m_recurringOrders->Folder()).empty());
}

}  // namespace

namespace {

// Adds to the preview fixture what the list windows need. Templates are written straight into
// their folders, without going through a preview, so each test sets the dates and prices it wants
// before the list opens.
class RecurringListTest : public PreviewRecurringTest {
 protected:
  void Template(const char* folder, const char* number, const std::vector<std::pair<const char*, std::string>>& fields) {
    LDataRecord record;
    record.Bind(folder, number);
    for (const auto& [name, value] : fields) record.SetString(name, value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  LRecurringListWindow* List() { return dynamic_cast<LRecurringListWindow*>(PreviewRecurringModal()); }
  static std::vector<std::string> Row(LWindow* w, int row) {
    std::vector<std::string> cells;
    char text[260];
    // The seven columns are number, customer, amount, interval, start, last run and next date.
    for (int c = 0; c < 7; ++c) cells.push_back(LListViewGetItemText(w, kLRecurringListControl, row, c, text));
    return cells;
  }
  // Looks the row up by the number in column 0 and gives -1 when it is not listed. Tests ask again
  // before each selection instead of keeping an index, as a run or a deletion can change the rows.
  static int RowOf(LWindow* w, const char* number) {
    char text[260];
    for (int r = 0; r < LListViewGetRowCount(w, kLRecurringListControl); ++r) {
      if (strcmp(LListViewGetItemText(w, kLRecurringListControl, r, 0, text), number) == 0) return r;
    }
    return -1;
  }
};

TEST_F(RecurringListTest, TheInvoiceListShowsRefreshedPricesAndRunsADueTemplateOnceAndANotDueOneNever) {
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord item;
  item.Bind(items.c_str(), "OAK");
  item.SetString("Description", "Oak board");
  // The item now costs 1500 while the template below still holds 1000. With RecurUpdatePrices set,
  // the list must show 2 x 15.00 = 30.00 and not the stored total of 2000.
  item.SetString("Value", "1500");
  ASSERT_TRUE(item.Commit());
  item.Reset();
  const char* folder = m_profile.m_recurringInvoices->Folder();
  const std::string start = DaysAgo(3);
  // There is no last run, so the first one is due at the start, 3 days ago. Once it is made, the
  // next date is a month after the start, 25 to 28 days ahead, and the template is no longer due.
  Template(folder, "RCR1", {{"Customer", "Acme"}, {"Date", start}, {"RecurStart", start}, {"RecurInterval", "2"},
                            {"RecurUpdatePrices", "1"}, {"ItemCount", "1"}, {"Item1Code", "OAK"},
                            {"Item1Description", "Oak board"}, {"Item1Qty", "2"}, {"Item1UnitValue", "1000"},
                            {"Item1TaxName", "None"}, {"Total", "2000"}});
  Template(folder, "RCR2", {{"Customer", "Bay Stores"}, {"Date", "2030-01-10"}, {"RecurStart", "2030-01-10"},
                            {"RecurInterval", "0"}, {"Total", "900"}});
  Template(folder, "RCR3", {{"Customer", "Cole & Co"}, {"Total", "100"}});  // no schedule at all
  std::vector<std::string> first, never, infos;
  m_backend->ScriptModalStep([&] {
    LRecurringListWindow* w = List();
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->m_platformWindow->Title(), "Recurring Invoices");
    ASSERT_EQ(LListViewGetRowCount(w, kLRecurringListControl), 3);
    // The rows are read before any run, so the last run is still empty and the next date is the
    // start itself.
    first = Row(w, RowOf(w, "RCR1"));
    never = Row(w, RowOf(w, "RCR3"));
    // Run now: the not-due template first, then the due one.
    for (const char* number : {"RCR2", "RCR1", "RCR1"}) {
      // RCR1 comes twice in this loop: its first run uses up the due date, so the second must make
      // nothing. The information bar is shown each time, also when no run was made.
      LListViewSelectRow(w, kLRecurringListControl, RowOf(w, number));
      LHeadlessDriver::ChooseCommand(w, kLCmdRecurringRun);
      infos.push_back(w->m_infoBar.IsShown() ? "shown" : "hidden");
    }
    // Delete asks, and takes only the template.
    LListViewSelectRow(w, kLRecurringListControl, RowOf(w, "RCR3"));
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, kLCmdRecurringDelete);
    EXPECT_EQ(LListViewGetRowCount(w, kLRecurringListControl), 2);
    LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
  });
  // Blocks until the step's Escape closes the list; the step above does its work inside this call.
  ShowRecurringList(m_profile, LDocumentKind::kInvoice, nullptr);
  EXPECT_EQ(first, (std::vector<std::string>{"RCR1", "Acme", "$30.00 ", "Monthly", start, "", start}))
      << "the Amount is the total at the item's new price";
  EXPECT_EQ(Field(folder, "RCR1", "Item1UnitValue"), "1500") << "the template keeps the refreshed price";
  EXPECT_EQ(never[6], "") << "no schedule: no next date";
  // Run was chosen three times and only one task was started.
  EXPECT_EQ(m_runner.titles, std::vector<std::string>{"Running Recurring"}) << "exactly one run, of the due template";
  const std::vector<std::string> invoices = Keys(m_profile.m_invoices->Folder());
  ASSERT_EQ(invoices.size(), 1u);
  // The invoice carries the scheduled date, 3 days back, and not the day on which the run was
  // made.
  EXPECT_EQ(Field(m_profile.m_invoices->Folder(), invoices[0], "Date"), start);
  EXPECT_EQ(Field(folder, "RCR1", kRecurLast), start);
  EXPECT_FALSE(LRecordExists(folder, "RCR3"));
  EXPECT_EQ(infos, (std::vector<std::string>{"shown", "shown", "shown"}));
  if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  // 2 x 1500 = 3000, the refreshed price, posted once.
  EXPECT_EQ(Oracle().at("1210"), 3000) << "the run's invoice is on the receivable account";
}

// The right-click menu lists the Part's items in order with the tool bar's states; Backspace
// deletes like Ctrl+Backspace, and Alt+Return asks for Edit, which stays greyed.
TEST_F(RecurringListTest, ARightClickPopsUpTheListMenuAndTheDeleteKeyDeletes) {
  for (const char* number : {"RCR1", "RCR2"}) {
    // The same two numbers go into both folders, so the final check also depends on the deletion
    // reaching the folder of the list that was open.
    Template(m_profile.m_recurringInvoices->Folder(), number, {{"Customer", "Acme"}, {"Total", "100"}});
    Template(m_profile.m_recurringOrders->Folder(), number, {{"Customer", "Acme"}, {"Total", "100"}});
  }
  struct Case {
    bool orders;
    std::vector<std::string> items;  // title, "-" off, or "" for a separator
  };
  // The two menus follow the same order, except that Show Log is offered only for invoices.
  const Case cases[] = {
      {false,
       {"New Recurring Invoice -", "Delete Recurring Invoice(s)", "Edit Recurring Schedule",
        "Edit Recurring Invoice -", "Show Log", "", "Find Recurring Invoice", "Find Next Recurring Invoice -", "",
        "Run Invoice Now"}},
      {true,
       {"New Recurring Order -", "Delete Recurring Order(s)", "Edit Recurring Order Schedule",
        "Edit Recurring Order -", "", "Find Recurring Order", "Find Next Recurring Order -", "", "Run Order Now"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orders ? "orders" : "invoices");
    std::vector<std::string> items;
    std::vector<uint32_t> shortcuts;
    int rowsAfterDelete = -1;
    m_backend->ScriptModalStep([&] {
      LRecurringListWindow* w = List();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      // Clicks go through the list's headless peer, so they take the path of a user's click, not
      // that of a selection set by the program.
      auto* peer = static_cast<LHeadlessListPeer*>(LFindListView(w, kLRecurringListControl)->ListPeer());
      const size_t before = m_backend->PoppedUpMenus().size();
      LHeadlessDriver::MovePointer(w->m_platformWindow, 60, 90);
      // The menu lives while it is up: its items are read then.
      m_backend->ScriptModalStep([&] {
        for (LHeadlessMenuItemPeer* item :
             static_cast<LHeadlessMenuPeer*>(m_backend->PoppedUpMenus().back().menu)->Items()) {
          items.push_back(item->Separator() ? "" : item->Title() + (item->Enabled() ? "" : " -"));
          // Separators are left out of the shortcuts, so the indexes count real items: 0 is New
          // and 3 is Edit in both menus.
          if (!item->Separator()) shortcuts.push_back(item->Keysym());
        }
      });
      peer->ClickRow(RowOf(w, "RCR1"));
      // The menu opens during this click, which is why the step that reads it had to be queued
      // first.
      peer->ClickRow(RowOf(w, "RCR1"), 1, LHeadlessListPeer::kPressRightButton);
      LHeadlessDriver::Settle();
      EXPECT_EQ(m_backend->PoppedUpMenus().size(), before + 1);
      LHeadlessDriver::PressKey(w->m_platformWindow, 0xff0d, kKeyModAlt);  // Edit: greyed, nothing opens
      EXPECT_EQ(PreviewRecurringModal(), w);
      // Deleting asks first, so the answer must be waiting before the key is pressed.
      m_backend->ScriptAlertAnswer(0);
      LHeadlessDriver::PressKey(w->m_platformWindow, 0xff08);
      rowsAfterDelete = LListViewGetRowCount(w, kLRecurringListControl);
      LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
    });
    ShowRecurringList(m_profile, c.orders ? LDocumentKind::kOrder : LDocumentKind::kInvoice, nullptr);
    EXPECT_EQ(items, c.items);
    // Guards the fixed indexes below; with fewer items they would read past the end of the vector.
    ASSERT_GE(shortcuts.size(), 4u);
    EXPECT_NE(shortcuts[3], 0u) << "Edit shows its shortcut";
    EXPECT_EQ(shortcuts[0], 0u);
    EXPECT_EQ(shortcuts.back() != 0u, c.orders) << "only the order list's Run shows its shortcut";
    EXPECT_EQ(rowsAfterDelete, 1);
    EXPECT_FALSE(LRecordExists(c.orders ? m_profile.m_recurringOrders->Folder() : m_profile.m_recurringInvoices->Folder(), "RCR1"));
  }
}

// Show Log opens the recurring invoice's own log: Print leaves it open, Saves As writes the
// ".log" file, and an empty log greys both.
TEST_F(RecurringListTest, ShowLogOpensTheRecordsLogThatPrintsAndSavesItsText) {
  const char* folder = m_profile.m_recurringInvoices->Folder();
  const std::string log = "2026-01-02 10:00:00 Invoice RCR1 was printed.\r\n2026-02-02 10:00:00 Invoice RCR1 was printed.\r\n";
  Template(folder, "RCR1", {{"Customer", "Acme"}, {"Total", "100"}, {"InvLog", log}});
  Template(folder, "RCR2", {{"Customer", "Acme"}, {"Total", "100"}});
  const std::string saved = PathOf("records.log");
  // What the log dialog showed, copied out while it was open, because the assertions run after
  // both the dialog and the list have closed.
  struct Seen {
    std::string title, text, ok, cancel;
    bool print = false, saveAs = false, openAfterPrint = false;
  };
  std::vector<Seen> seen;
  auto look = [&](bool act) {
    // The step runs after look has returned, so the parameter act is captured by value; a
    // reference to it would dangle by then. What is captured by reference belongs to the test
    // body, which outlives the list.
    m_backend->ScriptModalStep([&, act] {
      LWindow* d = PreviewRecurringModal();
      ASSERT_TRUE(d);
      Seen s;
      s.title = d->m_platformWindow->Title();
      LLongString text;
      (void)LGetControlTextLong(d, kLRecordsLogText, &text);
      s.text = text.c_str();
      char buffer[260] = {};
      s.ok = LGetControlText(d, kLCmdOK, buffer, sizeof buffer);
      s.cancel = LGetControlText(d, kLCmdCancel, buffer, sizeof buffer);
      s.print = LIsControlEnabled(d, kLCmdOK);
      s.saveAs = LIsControlEnabled(d, kLRecordsLogSaveAs);
      if (act) {
        // The file panel is scripted to accept the path in saved, so the dialog writes its file
        // there.
        m_backend->ScriptFilePanel(true, saved);
        EXPECT_TRUE(LHeadlessDriver::ClickControl(d, kLRecordsLogSaveAs));
        LHeadlessDriver::Settle();
        m_backend->ScriptPrintPanel(false);
        // OK is the Print button in this dialog. Being still modal afterwards shows that printing
        // did not end it.
        LHeadlessDriver::ChooseCommand(d, kLCmdOK);
        s.openAfterPrint = PreviewRecurringModal() == d;
      }
      seen.push_back(s);
      // The Close button carries the cancel command, and it ends the dialog in both passes.
      LHeadlessDriver::ChooseCommand(d, kLCmdCancel);
    });
  };
  m_backend->ScriptModalStep([&] {
    LRecurringListWindow* w = List();
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    LListViewSelectRow(w, kLRecurringListControl, RowOf(w, "RCR1"));
    look(true);
    // The first log is opened by Ctrl+L and the second by the command itself, so both ways in are
    // covered.
    LHeadlessDriver::PressKey(w->m_platformWindow, 'l', kKeyModCtrl);
    LListViewSelectRow(w, kLRecurringListControl, RowOf(w, "RCR2"));
    look(false);
    LHeadlessDriver::ChooseCommand(w, kLCmdRecurringShowLog);
    LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
  });
  ShowRecurringList(m_profile, LDocumentKind::kInvoice, nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Invoice Records Log");
  std::string shown = log;  // the text view keeps its lines with plain line feeds
  for (size_t at; (at = shown.find('\r')) != std::string::npos;) shown.erase(at, 1);
  EXPECT_EQ(seen[0].text, shown);
  EXPECT_EQ(seen[0].ok, "Print");
  EXPECT_EQ(seen[0].cancel, "Close");
  EXPECT_TRUE(seen[0].print && seen[0].saveAs);
  EXPECT_TRUE(seen[0].openAfterPrint) << "Print leaves the log open";
  ASSERT_FALSE(m_backend->ShownFilePanels().empty());
  EXPECT_EQ(m_backend->ShownFilePanels().back().title, "Save to Log file");
  std::string written;
  // Opened in binary mode, so the bytes are compared as they were written. If the file is missing,
  // written stays empty and the comparison below fails.
  if (FILE* f = fopen(saved.c_str(), "rb")) {
    char chunk[512];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) written.append(chunk, n);
    fclose(f);
  }
  EXPECT_EQ(written, shown);
  EXPECT_EQ(seen[1].text, "");
  EXPECT_FALSE(seen[1].print || seen[1].saveAs) << "an empty log can be neither printed nor saved";
}

TEST_F(RecurringListTest, TheOrderListRunsADueOrderAndFindsByDate) {
  const char* folder = m_profile.m_recurringOrders->Folder();
  // Interval 0 is weekly. With the last run 8 days ago the next date was yesterday and the one
  // after is 6 days ahead, so exactly one run is due despite the start in 2024.
  Template(folder, "RCR1", {{"Customer", "Acme"}, {"Date", "2024-05-02"}, {"RecurStart", "2024-05-02"},
                            {"RecurLast", DaysAgo(8)}, {"RecurInterval", "0"}, {"Total", "500"}});
  Template(folder, "RCR2", {{"Customer", "Bay Stores"}, {"Date", "2031-02-03"}, {"RecurStart", "2031-02-03"},
                            {"RecurInterval", "2"}, {"Total", "800"}});
  std::string found, notFound;
  m_backend->ScriptModalStep([&] {
    LRecurringListWindow* w = List();
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->m_platformWindow->Title(), "Recurring Orders");
    m_backend->ScriptModalStep([&] {
      // The year stands only in RCR2's dates, so a hit shows that dates are searched. The spaces
      // must be trimmed: the alert checked below quotes '2031' without them.
      LSetControlText(PreviewRecurringModal(), 102, " 2031 ");
      LHeadlessDriver::ChooseCommand(PreviewRecurringModal(), kLCmdOK);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdRecurringFind);
    char text[260] = {};
    // Without a selection the result is "", so a failed search shows as a plain mismatch with
    // RCR2.
    found = LListViewGetSelectedText(w, kLRecurringListControl, text) ? text : "";
    m_backend->ScriptAlertAnswer(0);
    // RCR2 is the only match, so searching on from it finds nothing and brings up the alert
    // answered by the line above.
    LHeadlessDriver::ChooseCommand(w, kLCmdRecurringFindNext);
    LListViewSelectRow(w, kLRecurringListControl, RowOf(w, "RCR1"));
    LHeadlessDriver::ChooseCommand(w, kLCmdRecurringRun);
    LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
  });
  ShowRecurringList(m_profile, LDocumentKind::kOrder, nullptr);
  EXPECT_EQ(found, "RCR2");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "No more recurring orders matching '2031' could be found.");
  EXPECT_EQ(m_runner.titles, std::vector<std::string>{"Running Recurring Order"}) << "weekly, last run 8 days ago: one run";
  // The folder held no orders before, so this one was made by the run.
  EXPECT_EQ(Keys(m_profile.m_orders->Folder()).size(), 1u);
}

}  // namespace

namespace {

TEST_F(PreviewRecurringTest, AnInvoiceDeletedOrPaidByAnotherProcessWhilePreviewedIsToldAndNothingIsWritten) {
  // Two invoices, one for each half: the first disappears under its preview, the second is paid
  // while its payment dialog is open.
  const std::string deleted = LTestRecordInvoice(m_profile, "Acme", "20.00", DaysAgo(40).c_str());
  const std::string paid = LTestRecordInvoice(m_profile, "Acme", "30.00", DaysAgo(40).c_str());
  During([&](LDocumentPreviewWindow* w) {
    // Another process deletes the invoice under the open preview.
    LShortString path;
    ASSERT_TRUE(LGetRecordFilePath(path, m_profile.m_invoices->Folder(), deleted.c_str()));
    // The file is removed behind the open preview, which goes on showing the invoice; each command
    // therefore has to look for the record again before it acts.
    ASSERT_EQ(0, unlink(path.c_str()));
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewSetRecurring);
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewApplyPayment);
  });
  EXPECT_FALSE(ShowInvoice(deleted));
  // One alert for each command and no dialog, since none was scripted.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_NE(m_backend->ShownAlerts()[0].informativeText.find("no longer exists"), std::string::npos);
  EXPECT_NE(m_backend->ShownAlerts()[1].informativeText.find("no longer exists"), std::string::npos);
  EXPECT_TRUE(Keys(m_profile.m_recurringInvoices->Folder()).empty());

  // Paid in full by another process between the dialog's opening and its OK.
  During([&](LDocumentPreviewWindow* w) {
    m_backend->ScriptModalStep([&] {
      LPayNowValues other;
      other.amount = "30.00";
      LInvoiceResult result;
      // Recorded inside the dialog's own step, so the dialog had opened with 30.00 still due and
      // its OK meets an invoice that has since been paid.
      EXPECT_TRUE(RecordInvoicePayment(m_profile, paid.c_str(), other, result).IsSaved());
      m_backend->ScriptAlertAnswer(0);
      LHeadlessDriver::ChooseCommand(PreviewRecurringModal(), kLCmdOK);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewApplyPayment);
  });
  EXPECT_FALSE(ShowInvoice(paid));
  // The alerts of the first half are still in the list, so the newest one is taken from the back.
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "This invoice is paid in full: there is nothing left to pay.");
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  // The one payment is the one recorded inside the step; the dialog's OK added none.
  EXPECT_EQ(Keys(payments.c_str()).size(), 1u) << "a second payment was recorded";
}

}  // namespace
