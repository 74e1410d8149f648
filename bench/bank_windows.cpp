// The bank windows run headless over a business with a bank account: a 10,000-line OFX statement
// imported through the import window, from its opening to its closing after Import (the statement
// read and listed, every line posted as a balanced transaction; target 1 s), beside hledger reading
// the same 10,000 lines as a bank CSV file through its rules and printing the transactions; and
// the reconciliation window of an account with 5,000 unreconciled entries, from its opening until
// its modal loop runs with the rows listed (target 200 ms), beside `hledger reg` of that account
// over the same postings. Prints the medians, ratios and the machine's load at the end. Runs in a
// temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/text/format.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/reconcile_window.h"

namespace {

constexpr int kStatementLines = 10000;
constexpr int kOpenEntries = 5000;
constexpr const char* kHledger = "/usr/bin/hledger";
std::string g_home, g_business, g_reconcile, g_files;
std::map<std::string, std::vector<double>> g_seconds;
int g_round = 0;

std::string Header() {
  return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
         "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
         "<TRNUID>1\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>123456789\r\n"
         "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20240101\r\n<DTEND>20241231\r\n";
}

// A statement of 10,000 lines over 2024 whose identifiers carry the round, so every round posts
// all of them; and the same lines as a bank CSV file with the rules that read it.
std::string WriteStatement(int round) {
  std::string ofx = Header(), csv = "Date,Memo,Amount\n";
  char line[512];
  for (int i = 0; i < kStatementLines; ++i) {
    const int month = i % 12 + 1, day = i % 28 + 1, units = i % 997 + 1, cents = i % 100;
    const bool deposit = i % 5 == 0;
    snprintf(line, sizeof line,
             "<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>2024%.2d%.2d\r\n<TRNAMT>%s%d.%.2d\r\n<FITID>R%dL%d\r\n"
             "<NAME>CARD PURCHASE %d\r\n</STMTTRN>\r\n",
             month, day, deposit ? "" : "-", units, cents, round, i, i % 5000);
    ofx += line;
    snprintf(line, sizeof line, "2024-%.2d-%.2d,CARD PURCHASE %d,%s%d.%.2d\n", month, day, i % 5000, deposit ? "" : "-",
             units, cents);
    csv += line;
  }
  ofx += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>0.00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
         "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  const std::string path = g_files + "/statement" + std::to_string(round) + ".ofx";
  LBenchWriteFile(path, ofx);
  LBenchWriteFile(g_files + "/statement.csv", csv);
  LBenchWriteFile(g_files + "/statement.csv.rules",
                  "skip 1\nfields date, description, amount\ndate-format %Y-%m-%d\ncurrency $\n"
                  "account1 assets:bank\naccount2 expenses:unknown\n");
  return path;
}

void Business(const std::string& folder) {
  mkdir(folder.c_str(), 0700);
  for (const char* table : {"Misc", "Accounts"}) mkdir((folder + "/" + table).c_str(), 0700);
  LBenchWriteFile(folder + "/Misc/Options.dat", "Init=1&DefAccount9Number=6110&DefAccount3Number=4910");
  LBenchWriteFile(folder + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(folder + "/Accounts/3999.dat", "Description=Equity&Type=3");
  LBenchWriteFile(folder + "/Accounts/4910.dat", "Description=Other%20income&Type=4");
  LBenchWriteFile(folder + "/Accounts/6110.dat", "Description=Expenses&Type=5");
}

// The reconciliation books: 5,000 entries on the bank account over 2024, written as day files,
// and the same postings as a plain-text journal for hledger.
void WriteReconcileBooks() {
  Business(g_reconcile);
  LShortString ledger;
  if (!GetLedgerFolder(g_reconcile.c_str(), ledger)) abort();
  const std::vector<std::string> days = LBenchDaysOfYears(2024, 2024);
  std::map<std::string, std::string> dayText;
  std::string journal;
  char text[256];
  for (int i = 0; i < kOpenEntries; ++i) {
    const std::string& day = days[static_cast<size_t>(i) * days.size() / kOpenEntries];
    const int64_t amount = (i % 2 ? -1 : 1) * (100 + i);
    LShortString reference;
    LFormatShortText(reference, "GJ%d", 10000 + i);
    LLedgerTransaction txn(day.c_str(), reference, "General");
    txn.AddLine("1110", "entry", amount, "bench", "", "");
    txn.AddLine("3999", "entry", -amount, "bench", "", "");
    LStringLongTemplate<char> lines;
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, lines);
    dayText[day] += lines.c_str();
    const long long magnitude = amount < 0 ? -amount : amount;
    snprintf(text, sizeof text, "%s (%s) entry\n    1110  $%s%lld.%02lld\n    3999\n\n", day.c_str(), reference.c_str(),
             amount < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    journal += text;
  }
  for (const auto& [day, lines] : dayText) LBenchWriteFile(std::string(ledger.c_str()) + "/" + day + ".csv", lines);
  LBenchWriteFile(g_files + "/books.journal", journal);
}

void MakeBooks() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts"});
  Business(g_business);
  g_reconcile = g_business + "-reconcile";
  g_files = g_home + "/files";
  mkdir(g_files.c_str(), 0700);
  WriteReconcileBooks();
  LBenchSettleOnDisk(g_business);
  LBenchSettleOnDisk(g_reconcile);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

void BM_ImportWindowOf10000Lines(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  size_t posted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = WriteStatement(++g_round);
    LBenchSettleOnDisk(g_files);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    b.backend.ScriptModalStep([&] {
      auto* w = dynamic_cast<LImportTransactionWindow*>(LBenchModal());
      if (!w) abort();
      LHeadlessDriver::Settle();
      b.backend.ScriptAlertAnswer(0);  // the dates over a year ago are recorded
      w->SendCommandNow(kLCmdOK, 0);
      posted = w->Result().posted.size();
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    (void)OpenImportTransactionWindow(nullptr, profile, path.c_str());
    Keep(state, "import window", LBenchSecondsSince(start));
  }
  if (posted != kStatementLines) state.SkipWithError("the statement was not posted whole");
  state.counters["posted"] = static_cast<double>(posted);
}
BENCHMARK(BM_ImportWindowOf10000Lines)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_HledgerReadsTheStatementCsv(benchmark::State& state) {
  (void)WriteStatement(0);
  for (auto _ : state) {
    const double seconds = LBenchRunSeconds(
        {kHledger, "-f", g_files + "/statement.csv", "--rules-file", g_files + "/statement.csv.rules", "print"});
    if (seconds < 0) state.SkipWithError("hledger failed");
    Keep(state, "hledger csv", seconds);
  }
}
BENCHMARK(BM_HledgerReadsTheStatementCsv)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ReconcileWindowOf5000Rows(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_reconcile.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    b.backend.ScriptModalStep([&] {
      seconds = LBenchSecondsSince(start);
      LWindow* w = LBenchModal();
      rows = w ? LListViewGetRowCount(w, LReconcileIds::kLedger) : 0;
      if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    (void)OpenReconcileWindow(nullptr, profile, "Bank");
    Keep(state, "reconcile window", seconds);
  }
  if (rows != kOpenEntries) state.SkipWithError("the rows were not listed");
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ReconcileWindowOf5000Rows)->UseManualTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_HledgerRegisterOfTheAccount(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = LBenchRunSeconds({kHledger, "-f", g_files + "/books.journal", "reg", "1110"});
    if (seconds < 0) state.SkipWithError("hledger failed");
    Keep(state, "hledger reg", seconds);
  }
}
BENCHMARK(BM_HledgerRegisterOfTheAccount)->UseManualTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  const auto line = [&](const char* what, const char* ours, const char* peer, const char* peerName,
                        const char* target) {
    if (g_seconds[ours].empty() || g_seconds[peer].empty()) return;
    printf("%-44s window %9.2f ms  %s %9.2f ms  ratio %6.2f  %s\n", what, ms(ours), peerName, ms(peer),
           ms(ours) / ms(peer), target);
  };
  line("statement of 10,000 lines imported", "import window", "hledger csv", "hledger csv print",
       "target <= 1000 ms");
  line("reconciliation of 5,000 rows, first rows", "reconcile window", "hledger reg", "hledger reg",
       "target <= 200 ms");
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBooks, g_home);
  PrintRatios();
  return result;
}
