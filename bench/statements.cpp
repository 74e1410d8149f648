// The financial statements over the generated books of the ledger benchmark (1,000,000 postings
// on 500 accounts over 2022-2024), each generated as a whole process beside two independent
// double-entry tools reading the same books as a plain-text journal that declares each
// account's type: the balance sheet at a date, the income statement and the trial balance of a
// year with part months at both ends, the general ledger of one account over all years and of
// all accounts over one month. Medians of seconds and of peak memory (maximum resident set) are
// printed with the ratios tool / ours.
//
//   bench_statements; QM_STATEMENTS_BENCH_POSTINGS=N makes smaller books, QM_STATEMENTS_BENCH_RUNS=N
//   sets the runs of each tool (3; ours runs 5 times).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "reports/balance_sheet.h"
#include "reports/general_ledger.h"
#include "reports/income_statements.h"
#include "reports/trial_balance.h"

namespace {

struct Run {
  double seconds = -1;
  double megabytes = -1;
};

Run RunMeasured(const std::vector<std::string>& argv) {
  Run run;
  run.seconds = LBenchRunSeconds(argv, &run.megabytes);
  return run;
}

LTime Noon(const char* date) {
  LTime time = 0;
  LParseDateTime(&time, date, "12:00:00");
  return time;
}

// One statement as this program's child process: generated and its cells printed as the report
// window's CSV would hold them. 0 when it had information.
int RunChild(const char* figure, const char* folder) {
  if (strcmp(figure, "rebuild") == 0) return LBenchRebuildBalances(folder);
  LProfile profile;
  if (!profile.Open(folder)) return 3;
  LReportPeriod year{Noon("2024-01-15"), Noon("2024-12-20")};
  LReportPeriod all{Noon("2022-01-01"), Noon("2024-12-31")};
  LReportPeriod march{Noon("2024-03-01"), Noon("2024-03-31")};
  LTime date = Noon("2024-06-30");
  const LBusinessRate* none = nullptr;
  std::unique_ptr<LReport> report;
  if (strcmp(figure, "bs") == 0) {
    report = std::make_unique<LBalanceSheetReport>(&profile, date, none);
  } else if (strcmp(figure, "is") == 0) {
    report = std::make_unique<LIncomeStatementReport>(&profile, year, none);
  } else if (strcmp(figure, "trial") == 0) {
    report = std::make_unique<LTrialBalanceReport>(&profile, year, false);
  } else if (strcmp(figure, "gl-account") == 0) {
    report = std::make_unique<LGeneralLedgerReport>(&profile, all, "1110");
  } else if (strcmp(figure, "gl-month") == 0) {
    report = std::make_unique<LGeneralLedgerReport>(&profile, march, "");
  } else {
    return 2;
  }
  if (!report->Regenerate(nullptr)) return 5;
  for (const auto& row : report->Rows()) {
    for (int i = 0; i < row->CellCount(); ++i) fputs(i ? "," : "", stdout), fputs(row->CellText(i), stdout);
    fputc('\n', stdout);
  }
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty() || values.front() < 0) return -1;
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_STATEMENTS_BENCH_POSTINGS")) postings = atoll(only);
  // Ours runs five times; each tool three times (QM_STATEMENTS_BENCH_RUNS sets the tools' runs).
  const int ourRuns = 5;
  int runs = 3;
  if (const char* count = getenv("QM_STATEMENTS_BENCH_RUNS")) runs = std::max(1, atoi(count));
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  self[n] = 0;

  // The books are made by a child process, so that this one stays small: a child's peak memory
  // counts the parent's pages it was forked with.
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/Books" + std::to_string(postings);
  const std::string journal = folder + "/typed.journal";
  fflush(stdout);
  pid_t maker = fork();
  if (maker == 0) {
    LBenchBooks made = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { (void)LBenchRunSeconds(a); });
    if (made.folder != folder || LBenchTypedJournal(made) != journal) _exit(1);
    _exit(0);
  }
  int status = 0;
  if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) abort();
  LBenchBooks books{folder, folder + "/books.journal"};
  if (RunMeasured({self, "--child", "rebuild", books.folder}).seconds < 0) abort();

  struct Figure {
    const char* name;
    const char* child;
    std::vector<std::string> hledgerArgs;  // after "-f JOURNAL"
    std::vector<std::string> ledgerArgs;
  } figures[] = {
      {"balance sheet at a date", "bs", {"bs", "-e", "2024-07-01"}, {"bal", "^1", "^2", "^3", "-e", "2024-07-01"}},
      {"income statement, part months", "is", {"is", "-b", "2024-01-15", "-e", "2024-12-21"},
       {"bal", "^4", "^5", "-b", "2024-01-15", "-e", "2024-12-21"}},
      {"trial balance, part months", "trial", {"bal", "-b", "2024-01-15", "-e", "2024-12-21"},
       {"bal", "-b", "2024-01-15", "-e", "2024-12-21"}},
      {"general ledger, one account", "gl-account", {"reg", "1110"}, {"reg", "1110"}},
      {"general ledger, one month", "gl-month", {"reg", "-b", "2024-03-01", "-e", "2024-04-01"},
       {"reg", "-b", "2024-03-01", "-e", "2024-04-01"}},
  };
  printf("%lld postings; medians of %d runs of ours and %d of each tool; ratio = tool / ours\n",
         static_cast<long long>(postings), ourRuns, runs);
  printf("%-32s %9s %9s %9s %7s %7s | %8s %8s %8s %7s\n", "figure", "ours s", "hledger", "ledger", "h/ours", "l/ours",
         "ours MB", "hl MB", "led MB", "l/ours");
  for (const Figure& figure : figures) {
    std::vector<double> ours, hledger, ledger, oursMb, hledgerMb, ledgerMb;
    for (int run = 0; run < ourRuns; ++run) {
      Run mine = RunMeasured({self, "--child", figure.child, books.folder});
      ours.push_back(mine.seconds);
      oursMb.push_back(mine.megabytes);
    }
    for (int run = 0; run < runs; ++run) {
      std::vector<std::string> h = {"/usr/bin/hledger", "-f", journal};
      h.insert(h.end(), figure.hledgerArgs.begin(), figure.hledgerArgs.end());
      std::vector<std::string> l = {"/usr/bin/ledger", "-f", journal};
      l.insert(l.end(), figure.ledgerArgs.begin(), figure.ledgerArgs.end());
      Run first = RunMeasured(h), second = RunMeasured(l);
      hledger.push_back(first.seconds);
      hledgerMb.push_back(first.megabytes);
      ledger.push_back(second.seconds);
      ledgerMb.push_back(second.megabytes);
    }
    const double s = Median(ours), hs = Median(hledger), ls = Median(ledger);
    const double m = Median(oursMb), hm = Median(hledgerMb), lm = Median(ledgerMb);
    printf("%-32s %9.3f %9.3f %9.3f %6.1fx %6.1fx | %8.1f %8.1f %8.1f %6.1fx\n", figure.name, s, hs, ls,
           s > 0 ? hs / s : 0.0, s > 0 ? ls / s : 0.0, m, hm, lm, m > 0 ? lm / m : 0.0);
  }
  if (getenv("QM_STATEMENTS_BENCH_KEEP")) {
    printf("\nbooks kept in %s\n", home.c_str());
  } else {
    LBenchRemoveHome(home);
  }
  return 0;
}
