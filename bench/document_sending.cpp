// Sending documents: 1,000 invoices e-mailed with their PDFs (drawn per message) to aiosmtpd on
// loopback, beside python3's smtplib sending 1,000 finished messages of the same size to the same
// server (target: within 2x of it, drawing included); AutoStatementsDue over 10,000 customers from
// its kept scan (target: 10 ms) beside the full scan it replaces; an automatic statements run that
// e-mails 500 statements out of a book of 50,000 invoices (target: 60 s).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/process_setup.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "layout/document_composers.h"
#include "output/document_send.h"
#include "windows/output/auto_statements.h"

namespace {

// The benchmarks share one business, one profile and one mail server, all made by the first call
// of Setup. A non-empty g_home is what marks that as done, and g_smtp stays -1 until the server is
// forked, which main relies on when it stops it.
std::string g_home, g_business, g_server;
LProfile* g_profile = nullptr;
pid_t g_smtp = -1;
int g_port = 0;
constexpr int kMessages = 1000;
constexpr int kCustomers = 10000;
constexpr int kStatementCustomers = 500;
constexpr int kBookInvoices = 50000;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void StartServer() {
  g_server = g_home + "/smtp";
  mkdir(g_server.c_str(), 0700);
  // The port comes from the process id, so that two runs at once are unlikely to meet on the same
  // one: process 45678 gets 20000 + 5678 = 25678. The result lies between 20000 and 39999.
  g_port = 20000 + getpid() % 20000;
  g_smtp = fork();
  if (g_smtp == 0) {
    const std::string script = std::string(QM_BENCH_SOURCE_DIR) + "/tests/net/mail/peers/smtp_server.py";
    const std::string port = std::to_string(g_port);
    execl("/usr/bin/python3", "python3", script.c_str(), "--port", port.c_str(), "--out", g_server.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child at once, without running the exit
    // handlers or flushing the stdio buffers it copied from the parent.
    _exit(127);
  }
  // The parent waits here to give python3 time to start and listen before the first message is
  // sent.
  std::this_thread::sleep_for(std::chrono::seconds(2));
}

// Each benchmark calls this first, so any of them can be run alone by a filter; later calls return
// at once. The order matters: the server's folder lies under g_home, and the mail host setting
// needs the port that StartServer picks.
void Setup() {
  if (!g_home.empty()) return;
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Invoices", "Customers"});
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies&LastAutoStatement=2000-01-01");
  // The invoice numbers run from 1 to kMessages because BM_EmailInvoices builds its document
  // numbers from the same range.
  for (int i = 1; i <= kMessages; ++i) {
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(i) + ".dat",
                    "Customer=Ann%20Baker&Date=2026-03-02&Total=5000&ItemCount=3&Item1Description=Oak%20board&"
                    "Item1Qty=2&Item1UnitValue=2500&Item2Description=Pine&Item2Qty=1&Item2UnitValue=10&"
                    "Item3Description=Ash&Item3Qty=4&Item3UnitValue=99");
  }
  // Customers: none overdue, so the due check reads them all.
  for (int i = 0; i < kCustomers; ++i) {
    // Values are percent-encoded, so %40 stands for the @ of the address. OldestDue is left empty
    // in every file, which keeps the loop in BM_AutoStatementsFullScan from stopping early.
    LBenchWriteFile(g_business + "/Customers/C" + std::to_string(i) + ".dat",
                    "Email=c" + std::to_string(i) + "%40example.com&Balance=0&OldestDue=");
  }
  // The folder was written before this session: its time is not within the kept scan's margin.
  struct timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  (void)utimensat(AT_FDCWD, (g_business + "/Customers").c_str(), old, 0);
  LRegisterDocumentComposers();
  g_profile = new LProfile;
  if (!g_profile->Open(g_business.c_str())) abort();
  StartServer();
  const std::string host = "127.0.0.1:" + std::to_string(g_port);
  for (auto [k, v] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                      {"MailSMTPHost", host.c_str()}, {"ReplyToEmail", "office@harbour.example"}}) {
    (void)LSetCurrentUserSetting("Email", k, v);
  }
}

void BM_EmailInvoices(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    LBlockingWaitHandler wait;
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 1; i <= kMessages; ++i) {
      // Both job and email are made anew for each message. The email holds only a pointer to job,
      // so job has to outlive the EmailInvoiceAsPdf call, as it does in this scope.
      LDocumentJob job;
      job.business = g_profile;
      job.number = std::to_string(i).c_str();
      LDocumentEmailJob email;
      email.to = "ann@example.com";
      email.subject = "Invoice";
      email.body = "This message contains an invoice.";
      email.job = &job;
      email.pageType = GetDocumentPageType(job);
      // The comparison adds one for each message with a non-zero result, whatever its value, so
      // the counter is a number of messages and not a sum of codes.
      failed += EmailInvoiceAsPdf(&wait, email) != 0;
    }
    // Taken before the peer starts. The library's own time for the iteration also includes the
    // smtplib run, so ours_ms is the figure to compare.
    const double ours = Ms(std::chrono::steady_clock::now() - start);
    // The peer: smtplib sends the same number of finished messages of the last one's size.
    const std::string last = g_server + "/msg-" + std::to_string(kMessages) + ".eml";
    // The script takes the message file, the port and the count as arguments. It reads the file
    // before starting its clock, opens a new connection for each message and prints the elapsed
    // milliseconds as its only output.
    const std::string script =
        "import smtplib,sys,time\n"
        "raw=open(sys.argv[1],'rb').read()\n"
        "t=time.monotonic()\n"
        "for i in range(int(sys.argv[3])):\n"
        "  s2=smtplib.SMTP('127.0.0.1',int(sys.argv[2])); s2.sendmail('office@harbour.example',['ann@example.com'],raw); s2.quit()\n"
        "print((time.monotonic()-t)*1000)\n";
    LBenchWriteFile(g_home + "/peer.py", script);
    const std::string command = "/usr/bin/python3 " + g_home + "/peer.py " + last + " " + std::to_string(g_port) +
                                " " + std::to_string(kMessages);
    FILE* pipe = popen(command.c_str(), "r");
    double peer = 0;
    // If the script fails, for instance because the last message's file is absent, it prints no
    // number; peer then stays 0 and the ratio is reported as 0 instead of dividing by zero.
    if (pipe && fscanf(pipe, "%lf", &peer) != 1) peer = 0;
    if (pipe) pclose(pipe);
    state.counters["ours_ms"] = ours;
    state.counters["smtplib_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["failed"] = failed;
  }
}
BENCHMARK(BM_EmailInvoices)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AutoStatementsDueKept(benchmark::State& state) {
  Setup();
  (void)AutoStatementsDue(*g_profile);  // the scan that is kept
  for (auto _ : state) benchmark::DoNotOptimize(AutoStatementsDue(*g_profile));
}
BENCHMARK(BM_AutoStatementsDueKept)->Unit(benchmark::kMillisecond);

// The full scan the Part makes at every check, for the ratio.
void BM_AutoStatementsFullScan(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    bool due = false;
    LDataRecord customer;
    // The iterator binds customer to one record after another, and the loop ends when no record is
    // left bound or one has an OldestDue. With the customers Setup writes, that means all 10,000
    // are read.
    for (LDataRecordIterator scan(g_profile->m_customers->Folder(), &customer); customer.IsBound() && !due;
         scan.Next(&customer)) {
      LShortString oldest;
      customer.GetString("OldestDue", "", oldest);
      due = !oldest.IsEmpty();
    }
    benchmark::DoNotOptimize(due);
  }
}
BENCHMARK(BM_AutoStatementsFullScan)->Unit(benchmark::kMillisecond);

// A run's surroundings that print nothing and say nothing.
class QuietActions : public LAutoStatementActions {
 public:
  // Print reports success without printing, and AskAddress returns false with its arguments
  // untouched, so the run never waits for a person.
  bool Print(LProfile&, const LStatementJob&) override { return true; }
  bool AskAddress(LWindow*, LShortString&, bool&, const char*) override { return false; }
  void ShowMessage(LWaitHandler*, const char*, const char*, const char*) override {}
};

// The statements run: 500 overdue customers with addresses, 100 invoices each, e-mailed.
void BM_StatementRun(benchmark::State& state) {
  Setup();
  // A separate book beside the shared one, so the overdue customers do not reach the business
  // whose due check must find none. Setup is still needed for the mail server, the settings and
  // the composers.
  const std::string book = g_business + "/../Book";
  mkdir(book.c_str(), 0700);
  for (const char* table : {"Misc", "Invoices", "Customers", "Payments", "CreditNotes"}) {
    mkdir((book + "/" + table).c_str(), 0700);
  }
  LBenchWriteFile(book + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies&LastAutoStatement=2026-01-31");
  for (int c = 0; c < kStatementCustomers; ++c) {
    // The balance matches the invoices written below: 100 for each customer at 5000 makes 500000.
    LBenchWriteFile(book + "/Customers/C" + std::to_string(c) + ".dat",
                    "Email=c" + std::to_string(c) + "%40example.com&Balance=500000&OldestDue=2026-01-15");
  }
  for (int i = 1; i <= kBookInvoices; ++i) {
    // Invoices go round the customers in turn: C1 gets 1, 501, 1001 and so on, and C0 gets 500,
    // 1000, up to 50000.
    const int c = i % kStatementCustomers;
    LBenchWriteFile(book + "/Invoices/" + std::to_string(i) + ".dat",
                    "Customer=C" + std::to_string(c) + "&Date=2026-01-" + std::to_string(1 + i % 28) +
                        "&DueDate=2026-01-15&Total=5000&Balance=5000&ItemCount=1&Item1Description=Oak%20board&"
                        "Item1Qty=2&Item1UnitValue=2500");
  }
  LProfile profile;
  if (!profile.Open(book.c_str())) abort();
  LTime now = 0;
  // A fixed noon on 15 March 2026, after both the last statement date and the due dates in the
  // book, so the run does not depend on the day it is made.
  LMakeTime(&now, 2026, 3, 15, 12, 0, 0);
  for (auto _ : state) {
    QuietActions actions;
    LAutoStatementCounts counts;
    LBlockingWaitHandler wait;
    const auto start = std::chrono::steady_clock::now();
    const bool cancelled = RunAutomaticStatementsWork(&wait, profile, nullptr, true, false, &counts, &actions, now);
    state.counters["run_s"] = Ms(std::chrono::steady_clock::now() - start) / 1000;
    state.counters["emailed"] = counts.emailed;
    state.counters["found"] = counts.found;
    state.counters["cancelled"] = cancelled;
  }
}
// The book is built once, before the loop, so a second iteration would work on whatever the first
// had left in it.
BENCHMARK(BM_StatementRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The program's own process set-up, as its entry makes it.
  (void)LOsSetUpProcess("bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The guard covers a run in which no benchmark called Setup, and a failed fork: g_smtp is then
  // -1, and kill with -1 would signal every process this user may signal. waitpid then collects
  // the stopped child.
  if (g_smtp > 0) {
    kill(g_smtp, SIGTERM);
    waitpid(g_smtp, nullptr, 0);
  }
  return 0;
}
