// Bank statements and reconciliation at realistic sizes: a 100,000-transaction OFX statement read
// in this process, then in child processes beside ofxdump reading the same file (wall time and
// peak memory of each, medians of five runs, with their ratios); the reconciliation rows of one
// account in books of 1,000,000 postings; and matching 5,000 statement lines against 20,000 open
// ledger entries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "ledger/ofx_statement.h"
#include "ledger/reconciliation.h"

namespace {

// Times statement reading, reconciliation and matching over fixtures that main builds before any
// benchmark runs; these globals carry their paths to the benchmark functions. After the in-process
// benchmarks, main starts this same program again with --read, so that time and peak memory are
// measured per process, in turn with ofxdump. The workloads abort on a wrong result, so a broken
// read or match yields no figure.
std::string g_ofx;
std::string g_books;
std::string g_match;

std::string Ofx(int count) {
  std::string s =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
      "<TRNUID>1\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>123456789\r\n"
      "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20240101\r\n<DTEND>20241231\r\n";
  char line[512];
  for (int i = 0; i < count; ++i) {
    // Fields cycle with i, and the day stays within 1 to 28 so that it exists in any month. For i
    // = 12345 the date is 20241026, the amount -382.45, the FITID 202400012345 and the name CARD
    // PURCHASE 2345. The FITID holds i itself, so no two lines share one.
    snprintf(line, sizeof line,
             "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>2024%.2d%.2d120000.000[-5:EST]\r\n<TRNAMT>-%d.%.2d\r\n"
             "<FITID>2024%.8d\r\n<NAME>CARD PURCHASE %d &amp; CO\r\n<MEMO>Store %d\r\n</STMTTRN>\r\n",
             i % 12 + 1, i % 28 + 1, i % 997 + 1, i % 100, i, i % 5000, i % 300);
    s += line;
  }
  s += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1234.56\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
       "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return s;
}

void ReadOfx(benchmark::State& state) {
  for (auto _ : state) {
    LBankStatement statement;
    LShortString error;
    ReadOfxStatement(2, g_ofx.c_str(), statement, error);
    // The count must equal the one main passes to Ofx; ReadInChild checks the same number.
    if (!error.IsEmpty() || statement.LineCount() != 100000) abort();
  }
}

void ReconcileRows(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books.c_str())) abort();
  for (auto _ : state) {
    // A new model for each iteration keeps its construction and Load inside the timing, while the
    // profile is opened once outside it.
    LReconcileModel model(profile);
    if (!model.Load("Account 1100", "2024-12-31", true, true)) abort();
    benchmark::DoNotOptimize(model.LedgerRows().size());
  }
}

void MatchStatement(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_match.c_str())) abort();
  LReconcileModel model(profile);
  if (!model.Load("Bank", "2024-12-31", true, true)) abort();
  // 20,000 open entries over a year, and 5,000 statement lines, 4,000 of which have a partner.
  auto& rows = model.LedgerRows();
  char date[16];
  for (int i = 0; i < 20000; ++i) {
    LReconcileLedgerRow row;
    snprintf(date, sizeof date, "2024-%.2d-%.2d", i % 12 + 1, i % 28 + 1);
    row.date = date;
    row.reference = ("GJ" + std::to_string(i)).c_str();
    // Amounts run from -1 to -3000 and repeat every 3,000 rows, so an amount alone does not single
    // out an entry: rows 0 and 3000 are both -1, dated 2024-01-01 and 2024-01-05.
    row.amount = -(i % 3000 + 1);
    rows.push_back(row);
  }
  LBankStatement statement;
  for (int i = 0; i < 5000; ++i) {
    snprintf(date, sizeof date, "2024-%.2d-%.2d", i % 12 + 1, i % 28 + 1);
    // Line i below 4000 has the date and amount of ledger row i. Later lines get 7004000 to
    // 7004999, positive where the pushed rows are negative, so none of those rows can equal them.
    statement.AddLine(date, "", ("LINE " + std::to_string(i)).c_str(), i < 4000 ? -(i % 3000 + 1) : 7000000 + i);
  }
  for (auto _ : state) {
    if (!model.LoadStatement(statement)) abort();
    if (model.MatchedCount() < 4000) abort();
  }
}

// The result becomes the child's exit code: 0 only when the file was read without error and in
// full.
int ReadInChild(const char* path) {
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(2, path, statement, error);
  return error.IsEmpty() && statement.LineCount() == 100000 ? 0 : 1;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any set-up, so a child's time and memory cover the reading and not the building
  // of books.
  if (argc == 3 && strcmp(argv[1], "--read") == 0) return ReadInChild(argv[2]);
  umask(077);
  std::string home, bench;
  LBenchMakeBusiness(&home, &bench, {});
  g_ofx = bench + "/statement.ofx";
  LBenchWriteFile(g_ofx, Ofx(100000));

  int64_t postings = 1000000;
  // Allows a smaller or larger book; the benchmark's name keeps saying 1M whatever is set here.
  if (const char* only = getenv("QM_BANK_BENCH_POSTINGS")) postings = atoll(only);
  g_books = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { LBenchRunSeconds(a); }).folder;
  {
    LShortString table;
    LDataRecord account;
    if (!LOpenTable(table, g_books.c_str(), "Accounts", "ID") || !account.Load(table, "1100")) abort();
    account.SetString("Cash", "1");
    if (!account.Commit()) abort();
  }
  g_match = bench;
  {
    LShortString table;
    if (!LOpenTable(table, g_match.c_str(), "Accounts", "ID")) abort();
    LDataRecord account;
    // Account 1110 is set up here from scratch, unlike 1100 above, which is loaded and changed.
    // Its description is the name MatchStatement passes to Load.
    account.Bind(table, "1110");
    account.SetString("Description", "Bank");
    account.SetInt("Type", 1);
    account.SetString("Cash", "1");
    if (!account.Commit()) abort();
  }

  benchmark::RegisterBenchmark("ReadOfxStatementOf100000Lines", ReadOfx)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReconciliationRowsOfOneAccountIn1MPostings", ReconcileRows)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Match5000LinesWith20000Entries", MatchStatement)->Unit(benchmark::kMillisecond);
  // Takes the library's own flags out of argv. A filter given there limits the three benchmarks
  // only; the process comparison below runs regardless.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  // readlink writes no terminator; the size passed to it left one byte free for this.
  self[n] = 0;
  std::vector<double> ourTime, toolTime, ourMemory, toolMemory;
  for (int run = 0; run < 5; ++run) {
    double ours = 0, tool = 0;
    // The two programs alternate within each round, so a slow spell of the machine tends to touch
    // both.
    ourTime.push_back(LBenchRunSeconds({self, "--read", g_ofx}, &ours));
    // ofxdump reports every element it does not know on standard error, which the shell drops.
    toolTime.push_back(LBenchRunSeconds({"/bin/sh", "-c", "/usr/bin/ofxdump \"$1\" 2>/dev/null; exit 0", "sh", g_ofx}, &tool));
    ourMemory.push_back(ours);
    toolMemory.push_back(tool);
  }
  printf("100,000-line OFX statement, medians of 5 processes:\n");
  printf("  ours:    %.3f s, %.1f MB peak\n", Median(ourTime), Median(ourMemory));
  printf("  ofxdump: %.3f s, %.1f MB peak\n", Median(toolTime), Median(toolMemory));
  // The peer's figure is divided by ours, so above 1 favours this reader: 2.0 s against 0.5 s
  // prints 4.0 x.
  printf("  ofxdump / ours: time %.1f x, memory %.1f x\n", Median(toolTime) / Median(ourTime),
         Median(toolMemory) / Median(ourMemory));
  LBenchRemoveHome(home);
  return 0;
}
