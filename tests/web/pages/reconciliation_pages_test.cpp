// The reconciliation pages through the real server: a statement uploaded with curl (OFX and CSV
// through the column page), the reconciliation page's rows and matches, a transaction recorded
// from the page and from a statement line, remembered fee postings offered and posted only by
// their posted answer, Reconcile against another reconciliation made meanwhile, rollback, and
// the bound of the report a session keeps; with the hostile input of each.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/reconcile_files.h"
#include "contacts/book_checks.h"
#include "foundation/settings/settings_store.h"
#include "ledger/reconciliation.h"
#include "tests/ledger/ofx_files.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "web/pages/reconciliation_pages.h"
#include "web/pages/upload_page.h"
#include "web/server/web_session.h"

namespace {

constexpr char kState[] = "name='reconstate' id='reconstate' value='";

std::vector<std::string> StatementFiles() {
  std::vector<std::string> names;
  LShortString folder;
  if (!LGetUploadFolder(&folder)) return names;
  DIR* dir = opendir(folder.c_str());
  for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir))
    if (strncmp(e->d_name, "statement-", 10) == 0) names.push_back(std::string(folder.c_str()) + "/" + e->d_name);
  if (dir) closedir(dir);
  return names;
}

class ReconciliationPagesTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
    PurchasePagesTest::SetUp();
    Record("2024-03-01", "OPEN", 500000);   // a deposit the statement shows
    Record("2024-03-02", "CHQ1", -1229);    // a payment it shows a day later
    Record("2024-03-20", "LATE", -700);     // after the statement date
    StartServer();
    user = LogOn("user@example.com");
    token = TokenOf(user);
  }
  void TearDown() override {
    for (const std::string& path : StatementFiles()) unlink(path.c_str());
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", "MaxUploadBytes");
    PurchasePagesTest::TearDown();
  }
  // A journal entry between the bank and the equity account; amount is the bank's side.
  void Record(const char* date, const char* reference, int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = reference;
    values.memo.AssignText(reference);
    values.userName = "clerk";
    values.lines = {{"1110", amount}, {"3999", -amount}};
    LJournalEntryResult result;
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    const LOperationOutcome outcome = RecordJournalEntry(profile, values, answers, result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }
  size_t LedgerLines() {
    size_t n = 0;
    LLedgerReader reader;
    for (bool more = reader.Open(profile, "", ""); more; more = reader.Next()) ++n;
    return n;
  }
  // The start page's upload with curl: the form fields and the file under its browser name.
  std::string Upload(const std::string& content, const std::string& name, const std::string& date = "2024-03-15",
                     const std::string& balance = "") {
    const std::string path = PathOf("upload.bin");
    LTestWriteFile(path, content);
    const std::string session = user.substr(8, user.size() - 10);
    std::vector<std::string> argv = {"curl", "-s", "-S", "--max-time", "20", "-b", session, "-H", "X-CSRF-Token: " + token,
                                     "-H", "Origin: http://127.0.0.1:" + std::to_string(port), "--form-string",
                                     "1001=0$Bank", "--form-string", "1003=" + date, "--form-string", "1004=" + balance,
                                     "-F", "1007=@" + path + ";filename=" + name, "--form-string", "submit=Next",
                                     "-w", "\n%{http_code}", Url("/loadbankstatement?uBrowserID=3")};
    std::string out;
    EXPECT_EQ(LTestRun(argv, &out), 0);
    return out;
  }
  std::string Ofx() {
    return Sgml({{"20240301", "5000.00", "F1", "OPENING", ""},
                 {"20240303", "-12.29", "F2", "SHOP", ""},
                 {"20240305", "-4.50", "F3", "Monthly fee", ""}},
                "123", "4983.21");
  }
  std::string Recon(const std::string& query = "date=2024-03-15") { return BodyOf(Get("/recon?" + query, user)); }
  std::string Change(const std::string& page, const std::string& body, const std::string& cookie = "") {
    return BodyOf(PostAs(cookie.empty() ? user : cookie, page, body));
  }

  std::string user, token;
};

TEST_F(ReconciliationPagesTest, AnOfxStatementIsKeptForTheSessionAndMatchedOnThePage) {
  const std::string start = BodyOf(Get("/loadbankstatement", user));
  EXPECT_TRUE(Has(start, "Select Account and BankStatement") && Has(start, ">Petty Cash<")) << start;
  const std::string figures = BodyOf(Get("/changeaccount?account=Bank&date=2024-03-15", user));
  EXPECT_TRUE(Has(figures, "&$0.00&$4,987.71&-$4,987.71")) << figures;
  EXPECT_TRUE(Has(BodyOf(Get("/changeaccount?account=..%2F..&date=2024-03-15", user)), " &$0.00&$0.00&$0.00"));

  const std::string reply = Upload(Ofx(), "March.OFX");
  ASSERT_TRUE(Has(reply, "[\"go\", \"recon?date=2024-03-15&account=Bank")) << reply;
  const auto files = StatementFiles();
  ASSERT_EQ(files.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat(files[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string page = Recon();
  // The ledger rows up to the statement date; the statement's matches ticked; its balance stated.
  EXPECT_TRUE(Has(page, ">OPEN<") && Has(page, ">CHQ1<")) << page;
  EXPECT_FALSE(Has(page, ">LATE<"));
  EXPECT_TRUE(Has(page, "id=2000 name=2000 type=checkbox data-onclick='doRowChecked();' aria-label='Reconciled' checked"));
  EXPECT_TRUE(Has(page, "id=2011 name=2011 type=checkbox data-onclick='doRowChecked();' aria-label='Reconciled' checked"));
  EXPECT_TRUE(Has(page, ">Monthly fee<") && Has(page, "value='$4,983.21'")) << page;
  EXPECT_FALSE(Has(page, files[0])) << "no server path in the page";

  // Another session sees nothing of this statement; drawing the start page again deletes it.
  const std::string other = LogOn("user@example.com");
  EXPECT_FALSE(Has(BodyOf(Get("/recon?date=2024-03-15", other)), "Monthly fee"));
  (void)Get("/loadbankstatement", user);
  EXPECT_TRUE(StatementFiles().empty());
}

TEST_F(ReconciliationPagesTest, UploadsThatAreNoStatementAreRefusedAndNothingIsKept) {
  EXPECT_TRUE(Has(Upload("a,b\n", "notes.txt"), "Bank statement must be a file of type CSV or OFX."));
  EXPECT_TRUE(Has(Upload(std::string("PK\x03\x04\0\0binary", 12), "March.csv"), "must be a file of type CSV or OFX"));
  std::string broken = Ofx();
  broken.replace(broken.find("-12.29"), 6, "twelve");
  const std::string damaged = Upload(broken, "March.ofx");
  EXPECT_TRUE(Has(damaged, "The bank statement cannot be read: ")) << damaged;
  EXPECT_TRUE(Has(Upload(Ofx(), "March.ofx", "2024-02-30"), "Date is wrong"));
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "MaxUploadBytes", "1000"));
  EXPECT_TRUE(Upload(std::string(5000, 'x'), "big.csv").ends_with("\n413"));
  EXPECT_TRUE(StatementFiles().empty());
  // The viewer may not start a reconciliation at all; a post without the token changes nothing.
  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Get("/loadbankstatement", viewer)), "403");
  EXPECT_EQ(Status(Get("/recon?date=2024-03-15", viewer)), "403");
  EXPECT_EQ(Status(Post("/recordTxn", "count=0", user)), "403");
}

TEST_F(ReconciliationPagesTest, ACsvStatementGoesThroughTheColumnPage) {
  const std::string csv = "Posted,Text,Value\r\n2024-03-01,OPENING,5000.00\r\n2024-03-03,SHOP,-12.29\r\n\r\n";
  ASSERT_TRUE(Has(Upload(csv, "MARCH.CSV"), "[\"go\", \"matchCSV?date=2024-03-15&account=Bank"));
  const std::string match = BodyOf(Get("/matchCSV?date=2024-03-15", user));
  EXPECT_TRUE(Has(match, "<option value=\"2\">Value</option>") && Has(match, ">Posted<")) << match;
  EXPECT_TRUE(Has(BodyOf(Get("/matchCSV?date=2024-03-15&StartFromTheRow=9", user)), "The file has no row there."));
  const std::string next = Submit(user, "/matchCSV", "date=2024-03-15&StartFromTheRow=2&2000=0&2001=1&2002=2", "Next");
  EXPECT_TRUE(Has(next, "recon?date=2024-03-15&account=Bank&DM=0&MM=1&AM=2&StartRow=2")) << next;

  const std::string page = Recon("date=2024-03-15&DM=0&MM=1&AM=2&StartRow=2");
  EXPECT_TRUE(Has(page, ">SHOP<") && !Has(page, ">Text<")) << page;
  EXPECT_TRUE(Has(page, "id=2011 name=2011 type=checkbox data-onclick='doRowChecked();' aria-label='Reconciled' checked"));
  // Columns that are negative or huge, and a start row past the file, show no statement lines.
  for (const char* query : {"DM=-5&MM=1&AM=2", "DM=0&MM=1&AM=99999999999", "DM=0&MM=1&AM=2&StartRow=50"}) {
    const std::string shown = Recon(std::string("date=2024-03-15&") + query);
    EXPECT_FALSE(Has(shown, ">SHOP<")) << query;
    EXPECT_TRUE(Has(shown, ">CHQ1<")) << query;
  }
}

TEST_F(ReconciliationPagesTest, TransactionsRecordedFromThePageSumTheirRowsAndAFeeIsRememberedNotReplayed) {
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx"), "recon?"));
  const std::string query = "&date=2024-03-15&DM=-1&MM=-1&AM=-1&StartRow=1";
  const std::string base = "Account=Bank&Date=2024-03-05&Amount=4.50&Ref=PMT%5BAUTO%5D&Description=Monthly+fee&payment=1";
  // The balance line says nothing; the rows decide. Then the page's checks in their order.
  EXPECT_TRUE(Has(Change("/recordTxn", base + "&CashTxnOutBalance=&count=1&Account0=6110&Amount0=4.00&CRDR0=DR"),
                  "errormessage=You%20can%20only%20record%20a%20balanced%20transaction."));
  EXPECT_TRUE(Has(Change("/recordTxn", base + "&count=1000001"), "errormessage=The%20transaction%20has%20more"));
  EXPECT_TRUE(Has(Change("/recordTxn", "Account=Bank&Date=2024-13-45&Amount=4.50&Ref=R&Description=D&payment=1&count=1&"
                                       "Account0=6110&Amount0=4.50&CRDR0=DR"),
                  "errormessage=Date%20is%20wrong"));
  EXPECT_TRUE(Has(Change("/recordTxn", "Account=Other+Books+Bank&Date=2024-03-05&Amount=4.50&Ref=R&Description=D&payment=1&"
                                       "count=1&Account0=6110&Amount0=4.50&CRDR0=DR"),
                  "errormessage=This%20account%20no%20longer%20exists"));
  const size_t before = LedgerLines();

  // The fee from its statement line (row 0 is the last line of the file): recorded once.
  const std::string rows = "&count=1&Account0=6110&Amount0=4.50&CRDR0=DR&BSTxnSelection=0" + query;
  const std::string recorded = Change("/recordTxnFromBST", base + "&CashTxnOutBalance=x" + rows);
  EXPECT_TRUE(Has(recorded, " PMT10000&&%244.50&1")) << recorded;
  EXPECT_EQ(LedgerLines(), before + 2);
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", base + rows), "errormessage=A%20transaction%20was%20recorded"));
  EXPECT_EQ(LedgerLines(), before + 2);

  // The next statement, in a new visit, offers the remembered fee; drawing the page posts nothing.
  (void)Get("/loadbankstatement", user);
  ASSERT_TRUE(Has(Upload(Sgml({{"20240405", "-4.50", "G1", "Monthly fee", ""}}, "123", "0"), "April.ofx", "2024-04-10"),
                  "recon?"));
  const std::string april = Recon("date=2024-04-10");
  EXPECT_TRUE(Has(april, "Record remembered transaction")) << april;
  (void)Recon("date=2024-04-10");
  EXPECT_EQ(LedgerLines(), before + 2);
  EXPECT_EQ(Status(Post("/reconrecordfee", "row=0&date=2024-04-10", user)), "403") << "no token";
  EXPECT_EQ(Status(Get("/reconrecordfee?row=0&date=2024-04-10&csrftoken=" + token, user)), "403") << "a GET";
  EXPECT_EQ(Change("/reconrecordfee", "row=0&date=2024-04-10"), " ");
  EXPECT_EQ(LedgerLines(), before + 4);
  EXPECT_TRUE(Has(Change("/reconrecordfee", "row=0&date=2024-04-10"), "errormessage="));
  EXPECT_EQ(LedgerLines(), before + 4);
  EXPECT_FALSE(Has(Recon("date=2024-04-10"), "Record remembered transaction"));
}

// However often the statement is uploaded, in this session or another, a line is posted once:
// the server refuses a line a ledger entry matches and one recorded before, whatever the page
// sends; the books check finds no line posted twice.
TEST_F(ReconciliationPagesTest, AStatementLineIsPostedOnceWhateverThePageSends) {
  const std::string query = "&date=2024-03-15&DM=-1&MM=-1&AM=-1&StartRow=1";
  const std::string fee = "Account=Bank&Date=2024-03-05&Amount=4.50&Ref=PMT%5BAUTO%5D&Description=Monthly+fee&payment=1"
                          "&count=1&Account0=6110&Amount0=4.50&CRDR0=DR&BSTxnSelection=0" + query;
  // Row 2 is the opening deposit, which the ledger entry OPEN matches.
  const std::string opening = "Account=Bank&Date=2024-03-01&Amount=5000.00&Ref=RCT%5BAUTO%5D&Description=OPENING"
                              "&payment=0&count=1&Account0=3999&Amount0=5000.00&CRDR0=CR&BSTxnSelection=2" + query;
  const char kRefused[] = "errormessage=A%20transaction%20was%20recorded%20for%20this%20statement%20line%20already.";
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx"), "recon?"));
  const size_t before = LedgerLines();
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", opening), kRefused));
  EXPECT_EQ(LedgerLines(), before);
  EXPECT_FALSE(Has(Change("/recordTxnFromBST", fee), "errormessage="));
  EXPECT_EQ(LedgerLines(), before + 2);

  // The same file again, in a new visit of this session and in another session.
  (void)Get("/loadbankstatement", user);
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx"), "recon?"));
  EXPECT_TRUE(Has(Recon(), "data-index=0 data-recorded=1"));
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", fee), kRefused));
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", opening), kRefused));
  user = LogOn("user@example.com");
  token = TokenOf(user);
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx"), "recon?"));
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", fee), kRefused));
  EXPECT_EQ(LedgerLines(), before + 2);

  // The line's posting carries its key, and nothing names a line twice.
  std::vector<LBookProblem> problems;
  EXPECT_TRUE(LCheckBooks(profile, problems)) << (problems.empty() ? "" : problems[0].text);
}

TEST_F(ReconciliationPagesTest, ReconcileStoresThePostedRowsUnlessTheAccountWasReconciledMeanwhile) {
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx", "2024-03-15", "4987.71"), "recon?"));
  const std::string page = Recon();
  const size_t at = page.find(kState);
  ASSERT_NE(at, std::string::npos) << page;
  const std::string state = page.substr(at + strlen(kState), 32);
  const std::string ticks =
      "1003=2024-03-15&1004=%244%2C987.71&rowscount=2&2000=on&2002=2024-03-01&2004=OPEN&2008=%245%2C000.00&2010=&"
      "2011=on&2013=2024-03-02&2015=CHQ1&2019=&2021=%2412.29&date=2024-03-15";
  // Hostile: the account of another page, a million rows, a path as the account.
  EXPECT_TRUE(Has(Submit(user, "/recon", ticks + "&currentBankAccount=..%2F1110&reconstate=" + state, "Reconcile"),
                  "no longer the one being reconciled"));
  EXPECT_TRUE(Has(Submit(user, "/recon",
                         "1003=2024-03-15&1004=0&rowscount=1000000&currentBankAccount=1110&reconstate=" + state,
                         "Reconcile"),
                  "more entries than can be recorded"));
  // The desktop reconciles the account meanwhile: the page's submission is refused.
  {
    LReconcileModel desktop(profile);
    ASSERT_TRUE(desktop.Load("Bank", "2024-03-01", true, true));
    desktop.SetAllLedgerTicks(true);
    LReconciliation done;
    ASSERT_TRUE(desktop.Finish(LReconcileFinish::kContinue, done).IsSaved());
  }
  EXPECT_TRUE(Has(Submit(user, "/recon", ticks + "&currentBankAccount=1110&reconstate=" + state, "Reconcile"),
                  "reconciled elsewhere"));
  EXPECT_EQ(Account("1110", "LastReconciledDate"), "2024-03-01");
  ASSERT_TRUE(Has(Change("/reconrollback", "Account=Bank"), " "));
  EXPECT_EQ(Account("1110", "LastReconciledDate"), "");

  const std::string fresh = Recon();
  const std::string now = fresh.substr(fresh.find(kState) + strlen(kState), 32);
  const std::string done = Submit(user, "/recon", ticks + "&currentBankAccount=1110&reconstate=" + now, "Reconcile");
  EXPECT_TRUE(Has(done, "[\"go\", \"main\"]")) << done;
  EXPECT_EQ(Account("1110", "LastReconciledDate"), "2024-03-15");
  EXPECT_TRUE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-02", "CHQ1", -1229));
  EXPECT_TRUE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-01", "OPEN", 500000));
  EXPECT_TRUE(StatementFiles().empty()) << "the statement goes once the reconciliation is made";
  EXPECT_FALSE(Has(Recon(), ">CHQ1<"));

  // Rollback puts the dates and rows back; a second one finds nothing to roll back.
  EXPECT_EQ(Change("/reconrollback", "Account=Bank"), " ");
  EXPECT_EQ(Account("1110", "LastReconciledDate"), "");
  EXPECT_FALSE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-02", "CHQ1", -1229));
  EXPECT_TRUE(Has(Change("/reconrollback", "Account=Bank"), "errormessage=Cannot%20rollback%20further."));
  EXPECT_EQ(Status(Post("/reconrollback", "Account=Bank&csrftoken=" + token, LogOn("viewer@example.com"))), "403");
}

TEST_F(ReconciliationPagesTest, ReconcileWithTheReportSendsThePdfOfItsOwnEntriesOnce) {
  // The desktop reconciles the deposit on the same statement date first: the report of the
  // browser's reconciliation must not list it.
  {
    LReconcileModel desktop(profile);
    ASSERT_TRUE(desktop.Load("Bank", "2024-03-15", true, true));
    for (size_t i = 0; i < desktop.LedgerRows().size(); ++i)
      if (desktop.LedgerRows()[i].reference == "OPEN") desktop.SetLedgerTick(i, true);
    LReconciliation done;
    ASSERT_TRUE(desktop.Finish(LReconcileFinish::kContinue, done).IsSaved());
  }
  ASSERT_TRUE(Has(Upload(Ofx(), "March.ofx", "2024-03-15", "4987.71"), "recon?"));
  const std::string page = Recon();
  EXPECT_TRUE(Has(page, "<input type=checkbox name=1028 id=1028 value=1>View report after reconcile")) << page;
  const std::string state = page.substr(page.find(kState) + strlen(kState), 32);
  const std::string ticks = "1003=2024-03-15&1004=%244%2C987.71&rowscount=1&2000=on&2002=2024-03-02&2004=CHQ1&2008=&"
                            "2010=%2412.29&date=2024-03-15&currentBankAccount=1110&reconstate=" + state;
  const std::string done = Submit(user, "/recon", ticks + "&1028=1", "Reconcile");
  EXPECT_TRUE(Has(done, "[\"go\", \"reportredirect?download=generatereconcilereport&redirect=main&"))
      << done;
  EXPECT_TRUE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-02", "CHQ1", -1229));

  const std::string reply = Get("/generatereconcilereport", user, "127.0.0.1", 60000);
  ASSERT_TRUE(HasHeader(reply, "Content-Type: application/pdf")) << reply.substr(0, 600);
  EXPECT_TRUE(Has(reply.substr(0, reply.find("\r\n\r\n")), "filename=\"Reconcile.pdf\""));
  const std::string pdf = PathOf("Reconcile.pdf");
  LTestWriteFile(pdf, BodyOf(reply));
  std::string check, text;
  EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", pdf}, &check), 0) << check;
  LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text);
  EXPECT_TRUE(Has(text, "Reconciliation Report")) << text;
  EXPECT_TRUE(Has(text, "CHQ1")) << text;
  EXPECT_TRUE(Has(text, "12.29")) << text;
  EXPECT_TRUE(Has(text, "4,987.71")) << text;
  EXPECT_FALSE(Has(text, "OPEN")) << "an entry of the earlier reconciliation\n" << text;
  // The report is the session's once: fetched again, or by another session, it is refused.
  EXPECT_TRUE(Has(BodyOf(Get("/generatereconcilereport", user)), "There is no report of a reconciliation just made."));
  EXPECT_FALSE(HasHeader(Get("/generatereconcilereport", LogOn("viewer@example.com")), "Content-Type: application/pdf"));
}

// The report a session keeps holds the entries that fit its bound, in their order and whole, and
// says how many; the first entries of a reconciliation too large for it still make its report.
TEST_F(ReconciliationPagesTest, TheKeptReportHoldsTheEntriesThatFitItsBound) {
  LWebSessionStore store(PathOf("KeptReports").c_str(), nullptr);
  LWebSession session(&store);
  ASSERT_TRUE(session.Create(false));
  LReconciliation done;
  done.statementDate = "2024-03-31";
  done.account = "1110";
  done.newStatementBalance = 123456;
  const std::string memo(100, '\xC3');  // each byte kept as three: the bound counts the kept text
  for (int i = 0; i < 3000; ++i) {
    LReconciledEntry entry;
    entry.date = "2024-03-01";
    entry.reference = std::to_string(i).c_str();
    entry.memo = memo.c_str();
    entry.amount = -i;
    done.entries.push_back(entry);
  }
  LKeepReconcileReport(session, profile, done);
  EXPECT_LE(strlen(session.GetValue("reconcileReport", "")), kReconcileReportMaxBytes + strlen("&entries=3000"));
  LReconciliation read;
  ASSERT_TRUE(LReadReconcileReport(session, profile, read));
  EXPECT_STREQ(read.account.c_str(), "1110");
  EXPECT_EQ(read.newStatementBalance, 123456);
  ASSERT_GT(read.entries.size(), 100u);
  ASSERT_LT(read.entries.size(), 3000u);
  for (size_t i = 0; i < read.entries.size(); ++i) {
    EXPECT_STREQ(read.entries[i].reference.c_str(), std::to_string(i).c_str());
    EXPECT_STREQ(read.entries[i].memo.c_str(), memo.c_str());
    EXPECT_EQ(read.entries[i].amount, -static_cast<int64_t>(i));
  }
  session.RemoveValue("reconcileReport");
  EXPECT_FALSE(LReadReconcileReport(session, profile, read));
}

}  // namespace
