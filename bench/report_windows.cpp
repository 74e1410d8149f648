// The report view window over the generated books of the ledger benchmark (1,000,000 postings on
// 500 accounts over 2022-2024), in the headless backend: the time from LReport::Show of the
// balance sheet and of the income statement to the window's first rows on screen, beside
// `hledger bs` and `hledger is` reading the same postings as a plain-text journal; then the sort
// of a 50,000-row report by a clicked column (amounts, dates, texts), the report's rows and the
// list's together. Medians; ratio = hledger / ours.
//
//   bench_report_windows; QM_REPORT_WINDOWS_BENCH_POSTINGS=N makes smaller books.
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "reports/balance_sheet.h"
#include "reports/income_statements.h"
#include "reports/report_support.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"
#include "windows/reports/report_view_window.h"

namespace {

using Clock = std::chrono::steady_clock;

LTime Noon(const char* date) {
  LTime time = 0;
  LParseDateTime(&time, date, "12:00:00");
  return time;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

LWindow* Modal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

// Seconds from Show to the first rows of the report's window; the window is closed then.
double SecondsToFirstRows(LHeadlessBackend& backend, LReport& report) {
  Clock::time_point start;
  double seconds = -1;
  backend.ScriptModalStep([&] {
    LWindow* w = Modal();
    LHeadlessDriver::Settle();
    if (w && LListViewGetRowCount(w, LReportViewIds::kList) > 0)
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (w) w->SendCommandNow(kLCmdCancel, 0);
  });
  start = Clock::now();
  if (!report.Show(nullptr)) return -1;
  return seconds;
}

// A report of rows with a date, a customer and an amount each, and a total row.
class LGeneratedReport : public LReport {
 public:
  LGeneratedReport(LProfile* profile, int rows) : LReport(profile, kColumns, true, true), m_rows(rows) {
    Title = "Generated";
  }
  void Generate(LWindow*) override {
    RowCount = 0;
    LShortString date, amount;
    char name[32];
    for (int i = 0; i < m_rows; ++i) {
      LFormatReportDate(*Business, Noon("2024-01-01") + static_cast<LTime>((i * 7919) % 1000) * 86400, date);
      snprintf(name, sizeof name, "Customer %d", (i * 104729) % 5000);
      LFormatReportMoney(*Business, static_cast<int64_t>((i * 7919) % 1000003) - 500000, amount);
      AddRow(kReportRowData, 0, 0, false, {date.c_str(), name, amount.c_str()});
      ++RowCount;
    }
    AddTotalRow({"Total", "", "0.00"});
  }
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return false; }

 private:
  static constexpr LReportColumn kColumns[] = {{"Date", 12, 0, kReportAlignLeft, 0},
                                               {"Customer", 20, 0, kReportAlignLeft, 1},
                                               {"Amount", 12, 0, kReportAlignRight, 0},
                                               kReportColumnsEnd};
  int m_rows;
};

}  // namespace

int main() {
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_REPORT_WINDOWS_BENCH_POSTINGS")) postings = atoll(only);
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/Books" + std::to_string(postings);
  // The books and their journal are made by a child, so that this process stays small.
  fflush(stdout);
  pid_t maker = fork();
  if (maker == 0) {
    LBenchBooks made = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { (void)LBenchRunSeconds(a); });
    if (made.folder != folder || LBenchTypedJournal(made) != folder + "/typed.journal" ||
        LBenchRebuildBalances(made.folder.c_str()) != 0)
      _exit(1);
    _exit(0);
  }
  int status = 0;
  if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) abort();
  const std::string journal = folder + "/typed.journal";

  auto* backend = new LHeadlessBackend;
  LInstallBackend(backend);
  LInstallReportViewPresenter();
  LProfile profile;
  if (!profile.Open(folder.c_str())) abort();

  const LTime date = Noon("2024-06-30");
  const LReportPeriod year{Noon("2024-01-15"), Noon("2024-12-20")};
  const LBusinessRate* none = nullptr;
  struct Figure {
    const char* name;
    std::vector<std::string> hledgerArgs;
  } figures[] = {{"balance sheet at a date", {"bs", "-e", "2024-07-01"}},
                 {"income statement, part months", {"is", "-b", "2024-01-15", "-e", "2024-12-21"}}};
  printf("%lld postings; medians of 5 runs of ours (Show to first rows) and 3 of hledger; ratio = hledger / ours\n",
         static_cast<long long>(postings));
  printf("%-32s %10s %10s %8s\n", "window", "ours s", "hledger s", "ratio");
  for (int f = 0; f < 2; ++f) {
    std::vector<double> ours, tool;
    for (int run = 0; run < 5; ++run) {
      if (f == 0) {
        LBalanceSheetReport report(&profile, date, none);
        ours.push_back(SecondsToFirstRows(*backend, report));
      } else {
        LIncomeStatementReport report(&profile, year, none);
        ours.push_back(SecondsToFirstRows(*backend, report));
      }
    }
    for (int run = 0; run < 3; ++run) {
      std::vector<std::string> argv = {"/usr/bin/hledger", "-f", journal};
      argv.insert(argv.end(), figures[f].hledgerArgs.begin(), figures[f].hledgerArgs.end());
      tool.push_back(LBenchRunSeconds(argv));
    }
    const double s = Median(ours), h = Median(tool);
    printf("%-32s %10.3f %10.3f %7.1fx\n", figures[f].name, s, h, s > 0 ? h / s : 0.0);
  }

  // The sort of a 50,000-row report by each column, as a click on its heading sorts it.
  LGeneratedReport big(&profile, 50000);
  std::vector<double> sorts[3];
  backend->ScriptModalStep([&] {
    LWindow* w = Modal();
    LHeadlessDriver::Settle();
    for (int run = 0; run < 5; ++run) {
      for (int column = 0; column < 3; ++column) {
        const Clock::time_point start = Clock::now();
        LListViewSortByColumn(w, LReportViewIds::kList, column, run % 2 == 0);
        sorts[column].push_back(std::chrono::duration<double>(Clock::now() - start).count());
      }
    }
    w->SendCommandNow(kLCmdCancel, 0);
  });
  (void)big.Show(nullptr);
  printf("\nsorting a report of %d rows by a clicked column (median of 5, ms)\n", 50000);
  const char* names[] = {"dates", "texts", "amounts"};
  for (int column = 0; column < 3; ++column) printf("  %-8s %8.1f\n", names[column], Median(sorts[column]) * 1000);

  LInstallBackend(nullptr);
  delete backend;
  LBenchRemoveHome(home);
  return 0;
}
