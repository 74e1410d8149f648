// Report forms over the generated books of the ledger benchmark (1,000,000 postings on 500
// accounts over 2022-2024), on two processors: the sample form, and a form of 100 account fields
// and 200 chained expressions, each evaluated whole (every balance read afresh), beside the
// independent journal tool's `bal` computing the same balances for the same periods; then saving
// and loading a form of 1,000 fields. Medians are printed; the type totals of both forms are
// checked against the tool's.
//
//   bench_report_forms; QM_FORMS_BENCH_POSTINGS=N makes smaller books, QM_FORMS_BENCH_RUNS=N sets
//   the tool's runs (1; 0 leaves it out), QM_FORMS_BENCH_EVALUATIONS=N our evaluations (5); saves and
//   loads run 25 times.
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "foundation/files/csv.h"
#include "reports/forms/template_report.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

LTime Noon(const char* date) {
  LTime time = 0;
  LParseDateTime(&time, date, "12:00:00");
  return time;
}

// Keeps this process (and the threads it starts) on the first two processors it may use.
void UseTwoProcessors() {
  cpu_set_t allowed, two;
  CPU_ZERO(&two);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  (void)sched_setaffinity(0, sizeof two, &two);
}

// Medians of the evaluations of the form, in milliseconds.
double EvaluateMedian(LTemplateReport& form, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    if (form.Evaluate(nullptr) != 0) abort();
    times.push_back(MillisSince(start));
  }
  return LBenchMedian(times);
}

// The tool's balance per type (the first digit of the account number) for a period, in cents,
// debit positive; and the seconds it took.
std::map<int, int64_t> ToolBalances(const std::string& journal, const std::string& from, const std::string& to,
                                    double* seconds) {
  std::vector<std::string> argv = {"/usr/bin/hledger", "-f", journal, "bal", "--flat", "-O", "csv"};
  if (!from.empty()) argv.insert(argv.end(), {"-b", from});
  argv.insert(argv.end(), {"-e", to});
  std::string out = LBenchKey("/tmp/qm-forms-bench-", getpid());
  out += ".csv";
  std::string command;
  for (const std::string& a : argv) {
    command += '\'';
    command += a;
    command += "' ";
  }
  command += "> '";
  command += out;
  command += '\'';
  const Clock::time_point start = Clock::now();
  if (system(command.c_str()) != 0) abort();
  *seconds = MillisSince(start) / 1000;
  std::map<int, int64_t> totals;
  FILE* in = fopen(out.c_str(), "rb");
  if (!in) abort();
  char line[4096];
  while (fgets(line, sizeof line, in)) {
    LCsvFieldTokenizer fields(line);
    LShortString account, amount;
    fields.TakeFields(&account, &amount);
    if (account.IsEmpty() || account.c_str()[0] < '1' || account.c_str()[0] > '5') continue;
    std::string digits;
    bool negative = false;
    for (const char* p = amount.c_str(); *p; ++p) {
      if (*p == '-') negative = true;
      if (*p >= '0' && *p <= '9') digits += *p;
    }
    if (!strchr(amount.c_str(), '.')) digits += "00";
    totals[account.c_str()[0] - '0'] += (negative ? -1 : 1) * atoll(digits.c_str());
  }
  fclose(in);
  unlink(out.c_str());
  return totals;
}

// The day after a stored date (the tool's end dates are exclusive).
std::string DayAfter(const char* date) {
  LShortString out;
  LFormatDate(Noon(date) + 86400, out);
  return out.c_str();
}

int64_t Amount(const LTemplateReport& form, const char* field) {
  int64_t amount = 0;
  if (!form.GetFieldAmount(field, amount)) abort();
  return amount;
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_FORMS_BENCH_POSTINGS")) postings = atoll(only);
  int toolRuns = 1, evaluations = 5;
  if (const char* count = getenv("QM_FORMS_BENCH_EVALUATIONS")) evaluations = std::max(1, atoi(count));
  // 0 runs of the tool leave it out, and its checks.
  if (const char* count = getenv("QM_FORMS_BENCH_RUNS")) toolRuns = std::max(0, atoi(count));
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/Books" + std::to_string(postings);
  fflush(stdout);
  const pid_t maker = fork();
  if (maker == 0) {
    LBenchBooks made = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { (void)LBenchRunSeconds(a); });
    _exit(made.folder == folder && LBenchRebuildBalances(made.folder.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) abort();
  const std::string journal = folder + "/books.journal";
  UseTwoProcessors();
  LProfile profile;
  if (!profile.Open(folder.c_str())) abort();
  printf("%lld postings, 2 processors; medians of %d evaluations of ours and %d run(s) of the tool per period\n",
         static_cast<long long>(postings), evaluations, toolRuns);
  printf("%-44s %10s %10s %8s\n", "figure", "ours ms", "tool ms", "tool/ours");

  // The sample form, and the same balances from the tool: the period and the balance at its end.
  LTemplateReport sample(profile);
  LShortString name;
  if (!sample.CreateDefaultForm(name, Noon("2025-03-10"))) abort();
  const double sampleMs = EvaluateMedian(sample, evaluations);
  const std::string first = sample.FindField("PERIODSTART")->value.c_str();
  const std::string last = sample.FindField("PERIODEND")->value.c_str();
  double toolSample = 0;
  std::map<int, int64_t> period, closing;
  for (int run = 0; run < toolRuns; ++run) {
    double a = 0, b = 0;
    period = ToolBalances(journal, first, DayAfter(last.c_str()), &a);
    closing = ToolBalances(journal, "", DayAfter(last.c_str()), &b);
    toolSample += (a + b) * 1000 / std::max(toolRuns, 1);
  }
  if (toolRuns && (Amount(sample, "Field5") != closing[1] || Amount(sample, "Income") != -period[4] ||
      Amount(sample, "Field1") != period[1] || Amount(sample, "Expense") != period[5])) {
    fprintf(stderr, "the sample form's totals differ from the tool's\n");
    return 1;
  }
  printf("%-44s %10.1f %10.1f %7.0fx\n", "sample form (2 periods)", sampleMs, toolSample, toolSample / sampleMs);

  // 100 account fields over three periods (the types and single accounts), and 200 expressions
  // that each name the one before, listed last first.
  LTemplateReport big(profile);
  big.Reset("Big");
  (void)big.AddField("PERIODSTART", "2024-01-15", "", kFieldBuiltIn);
  (void)big.AddField("PERIODEND", "2024-12-20", "", kFieldBuiltIn);
  const char* const types[] = {"ASSET", "LIABILITY", "EQUITY", "INCOME", "EXPENSE"};
  const char* const periods[] = {":PERIODSTART:PERIODEND", "::PERIODEND", ":PERIODSTART:"};
  for (int i = 0; i < 100; ++i) {
    const std::string account = i < 15 ? types[i % 5] : LBenchAccountNumber(i * 5);
    (void)big.AddField(LBenchKey("A", i).c_str(), (account + periods[i % 3]).c_str(), "", kFieldAccount);
  }
  for (int k = 199; k >= 0; --k) {
    std::string value = "A0 + A1";
    if (k > 0) {
      value = LBenchKey("E", k - 1);
      value += LBenchKey(" + A", k % 100);
      value += LBenchKey(" / 3 - A", (k * 7) % 100);
      value += " * 0.5";
    }
    (void)big.AddField(LBenchKey("E", k).c_str(), value.c_str(), "", kFieldExpression);
  }
  const double bigMs = EvaluateMedian(big, evaluations);
  for (const LTemplateReportField& field : big.Fields()) {
    if (!field.error.IsEmpty()) {
      fprintf(stderr, "%s: %s\n", field.name.c_str(), field.error.c_str());
      return 1;
    }
  }
  double toolBig = 0;
  std::map<int, int64_t> inPeriod, atEnd, before;
  for (int run = 0; run < toolRuns; ++run) {
    double a = 0, b = 0, c = 0;
    inPeriod = ToolBalances(journal, "2024-01-15", "2024-12-21", &a);
    atEnd = ToolBalances(journal, "", "2024-12-21", &b);
    before = ToolBalances(journal, "", "2024-01-15", &c);
    toolBig += (a + b + c) * 1000 / std::max(toolRuns, 1);
  }
  // A0 ASSET in the period, A1 LIABILITY at the end, A2 EQUITY before the period (credit shown
  // positive), A3 INCOME in the period.
  if (toolRuns && (Amount(big, "A0") != inPeriod[1] || Amount(big, "A1") != -atEnd[2] || Amount(big, "A2") != -before[3] ||
      Amount(big, "A3") != -inPeriod[4])) {
    fprintf(stderr, "the large form's totals differ from the tool's\n");
    return 1;
  }
  printf("%-44s %10.1f %10.1f %7.0fx\n", "100 account fields, 200 expressions (3 periods)", bigMs, toolBig,
         toolBig / bigMs);

  // Saving and loading a form of 1,000 fields.
  LTemplateReport thousand(profile);
  thousand.Reset("Thousand");
  for (int i = 0; i < 1000; ++i)
    (void)thousand.AddField(LBenchKey("F", i).c_str(), (LBenchKey("F", i + 1) + " * 2 + 17.5").c_str(),
                            "A field of the benchmark form", kFieldExpression);
  thousand.SetText(std::string(20000, 'x').c_str());
  std::vector<double> saves, loads;
  for (int run = 0; run < 25; ++run) {
    Clock::time_point start = Clock::now();
    if (!thousand.Save()) abort();
    saves.push_back(MillisSince(start));
    LTemplateReport loaded(profile);
    start = Clock::now();
    if (!loaded.Load("Thousand") || loaded.Fields().size() != 1000) abort();
    loads.push_back(MillisSince(start));
  }
  printf("%-44s %10.2f\n", "save a form of 1,000 fields", LBenchMedian(saves));
  printf("%-44s %10.2f\n", "load a form of 1,000 fields", LBenchMedian(loads));
  LBenchRemoveHome(home);
  (void)argc;
  (void)argv;
  return 0;
}
