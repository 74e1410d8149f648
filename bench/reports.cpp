// Report generation over generated books: a year's invoices report, the A/R aging and the cash
// basis sales tax over 50,000 invoices and 20,000 payments; the accounts payable report over
// 5,000 bills and 20,000 bill payments; sorting 100,000 rows; and the account enquiry over
// 1,000,000 ledger postings, timed as a whole process beside an independent journal tool's
// register of the same account and period. Medians and ratios are printed at the end, and each
// report beside the bare system calls that read the record files it reads (the store's floor).
//
//   bench_reports [benchmark flags]; QM_REPORTS_BENCH_POSTINGS=N makes a smaller ledger.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/threads/wait_handler.h"
#include "reports/account_enquiry.h"
#include "reports/customer_reports.h"
#include "reports/payables_reports.h"
#include "reports/report_support.h"
#include "reports/sales_reports.h"
#include "reports/sales_tax_reports.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kPayments = 20000;
constexpr int kBills = 5000;
constexpr int kBillPayments = 20000;
constexpr int kCustomers = 200;
constexpr int kAccounts = 500;

// Set by MakeSalesBooks. The benchmarks are registered with the address of this string and of
// g_ledger, so the folder is read when a benchmark runs.
std::string g_sales;   // the business of the sales and purchase books
std::string g_ledger;  // the business of the ledger
std::string g_journal;
// The keys C0 to C199, filled by MakeSalesBooks. The report makers read this list as a global
// because they are plain function pointers and can capture nothing.
LStringList g_customers;

// Joins the pieces by appending (GCC 12 misreads chains of + on strings as overlapping copies).
std::string Cat(std::initializer_list<std::string_view> pieces) {
  // The bytes are copied here, so a piece may view a temporary string that lives only until the
  // call returns.
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

LTime At(const char* date, const char* timeText) {
  LTime time = 0;
  LParseDateTime(&time, date, timeText);
  return time;
}

// 2024 is a leap year, hence 366: n = 365 gives 2024-12-31 and n = 366 starts again at 2024-01-01.
// Counting from noon keeps the date right where a clock change moves the time by an hour.
std::string DayOfYear(int n) {
  LTime time = At("2024-01-01", "12:00:00") + static_cast<LTime>(n % 366) * 86400;
  LShortString date;
  LFormatDate(time, date);
  return date.c_str();
}

// Writes the record files directly, not through the record store, with values already
// percent-encoded. TimeFirstGenerations relies on this: the look-up tables are still to be built
// when it runs.
void MakeSalesBooks() {
  g_sales = Cat({LGetSharedFolderCached(), "/MultiBus/Sales"});
  mkdir(g_sales.c_str(), 0700);
  for (const char* table : {"Misc", "Accounts", "Invoices", "Payments", "Bills", "BillPayments", "CreditNotes",
                            "Customers"}) {
    mkdir(Cat({g_sales, "/", table}).c_str(), 0700);
  }
  // The two tax accounts are given by the descriptions that accounts 2200 and 1300 carry below, so
  // a text changed here has to change there too.
  LBenchWriteFile(Cat({g_sales, "/Misc/Tax.dat"}), "TaxSystem=1&TaxAccountPayable1=Tax%20collected&TaxAccountPaid1=Tax%20paid");
  LBenchWriteFile(Cat({g_sales, "/Misc/Options.dat"}), "TrackTaxPaid=1");
  LBenchWriteFile(Cat({g_sales, "/Accounts/2200.dat"}), "Description=Tax%20collected&Type=2");
  LBenchWriteFile(Cat({g_sales, "/Accounts/1300.dat"}), "Description=Tax%20paid&Type=1");
  // The fixed seed makes the same books on every run. One generator serves invoices, payments and
  // bills in that order, so an added draw changes all the data after it.
  std::mt19937 random(7);
  for (int c = 0; c < kCustomers; ++c) g_customers.Add(Cat({"C", std::to_string(c)}).c_str());
  for (int n = 0; n < kInvoices; ++n) {
    int64_t total = 1000 + static_cast<int64_t>(random() % 500000);
    // A third of the invoices are paid in full, a third not at all and a third by half, rounded
    // down: n = 5 with a total of 3001 has 1500 paid. The tax below is the eleventh part of the
    // total, as for 10% included: 1100 holds 100.
    int64_t paid = n % 3 == 0 ? total : (n % 3 == 1 ? 0 : total / 2);
    LBenchWriteFile(Cat({g_sales, "/Invoices/", std::to_string(10000 + n), ".dat"}),
                    Cat({"Customer=C", std::to_string(n % kCustomers), "&Date=", DayOfYear(n), "&Total=",
                         std::to_string(total), "&AmountPaid=", std::to_string(paid),
                         "&TaxAmountCount=1&TaxAmountName1=GST&TaxAmount1=", std::to_string(total / 11), "&SalesPerson=S",
                         std::to_string(n % 7), "&ShippingCosts=500"}));
  }
  for (int n = 0; n < kPayments; ++n) {
    // The draw covers 10000 to 59999, exactly the numbers written above, so each payment names an
    // invoice that exists.
    int invoice = 10000 + static_cast<int>(random() % kInvoices);
    LBenchWriteFile(Cat({g_sales, "/Payments/", std::to_string(n + 1), ".dat"}),
                    Cat({"Customer=C", std::to_string(n % kCustomers), "&Date=", DayOfYear(n * 7),
                         "&Amount=2500&PaymentMethod=", n % 2 ? "Cheque" : "cash", "&InvoiceNumber=",
                         std::to_string(invoice), "&InvoiceAmounts=2500"}));
  }
  for (int n = 0; n < kBills; ++n) {
    int64_t total = 5000 + static_cast<int64_t>(random() % 100000);
    LBenchWriteFile(Cat({g_sales, "/Bills/", std::to_string(n + 1), ".dat"}),
                    Cat({"Supplier=S", std::to_string(n % 50), "&Date=", DayOfYear(n), "&Total=", std::to_string(total),
                         "&AmountPaid=", std::to_string(n % 4 == 0 ? total : 1000),
                         "&TaxAmountCount=1&TaxAmountName1=GST&TaxAmount1=", std::to_string(total / 11)}));
  }
  // Each bill gets four payments: numbers 1, 5001, 10001 and 15001 all name bill 1. The supplier
  // agrees with the bill's because kBills is a multiple of the 50 suppliers; with 5,010 bills,
  // payment 5011 would name bill 1 of S0 but carry S10.
  for (int n = 0; n < kBillPayments; ++n) {
    LBenchWriteFile(Cat({g_sales, "/BillPayments/", std::to_string(n + 1), ".dat"}),
                    Cat({"Supplier=S", std::to_string(n % 50), "&Date=", DayOfYear(n), "&Amount=1000&BillPaymentMethod=",
                         n % 2 ? "Cheque" : "EFT", "&BillNumber=", std::to_string(1 + n % kBills), "&BillAmounts=1000"}));
  }
}

// The first digit is the account type and the rest keeps the numbers distinct: i = 0 gives 1100, i
// = 10 gives 1110 (the account of the enquiry), i = 100 gives 2200 and i = 499 gives 5599.
// MakeLedgerBooks repeats the same type limits for the Type field, so both have to change
// together.
std::string AccountNumber(int i) {
  int type = i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5;
  return std::to_string(type * 1000 + 100 + i);
}


// 1,000,000 postings (two per transaction) over 2022-2024 on 500 accounts: the day files, the
// same books as a plain-text journal, and the accounts, whose month balances the rebuild makes.
void MakeLedgerBooks(int64_t postings) {
  g_ledger = Cat({LGetSharedFolderCached(), "/MultiBus/Ledger"});
  mkdir(g_ledger.c_str(), 0700);
  g_journal = Cat({g_ledger, "/books.journal"});
  LShortString ledger;
  if (!GetLedgerFolder(g_ledger.c_str(), ledger)) abort();
  std::vector<std::string> days = LBenchDaysOfYears(2022, 2024);
  // Gathers the lines of each day in memory, so that every day file is written once and whole.
  std::map<std::string, std::string> dayText;
  std::string journal;
  std::mt19937_64 random(12345);
  for (int64_t t = 0; t < postings / 2; ++t) {
    // Spreads the transactions evenly and in date order. With 500,000 of them over 1,096 days, t =
    // 0 to 456 fall on the first day and t = 250,000 on day index 548. The product is taken before
    // the division, in 64 bits, to keep the fraction. With fewer than two postings the loop is not
    // entered, so the divisor is never zero.
    const std::string& day = days[static_cast<size_t>(t * static_cast<int64_t>(days.size()) / (postings / 2))];
    int a = static_cast<int>(random() % kAccounts), b = static_cast<int>(random() % kAccounts);
    // The two sides always go to different accounts; if both draws are 499, the credit goes to
    // account 0.
    if (a == b) b = (b + 1) % kAccounts;
    int64_t amount = static_cast<int64_t>(random() % 1000000) + 1;
    std::string reference = Cat({"GJ", std::to_string(10000 + t)});
    LLedgerTransaction txn(day.c_str(), reference.c_str(), "General");
    txn.AddLine(AccountNumber(a).c_str(), "debit", amount, "bench", "", "");
    txn.AddLine(AccountNumber(b).c_str(), "credit", -amount, "bench", "", "");
    LStringLongTemplate<char> text;
    // Both lines are formatted before FreeLines, since the loop follows their next links.
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
    txn.FreeLines();
    dayText[day] += text.c_str();
    LShortString amountText;
    FormatLedgerAmount(amount, amountText);
    // The first character of the formatted amount is left out on both sides and the credit line
    // puts its own minus in front, so the two figures match and the transaction balances. The run
    // of spaces matters as well: hledger needs at least two between account and amount.
    journal.append(Cat({"\n", day, " ", reference, "\n    ", AccountNumber(a), "    ", amountText.c_str() + 1, "\n    ",
                        AccountNumber(b), "    -", amountText.c_str() + 1, "\n"}));
  }
  for (const auto& [day, text] : dayText) LBenchWriteFile(Cat({ledger.c_str(), "/", day, ".csv"}), text);
  LBenchWriteFile(g_journal, journal);
  LShortString table;
  if (!LOpenTable(table, g_ledger.c_str(), "Accounts", "ID")) abort();
  // Unlike the sales books, the accounts go through the record store, one commit each.
  for (int i = 0; i < kAccounts; ++i) {
    LDataRecord record;
    record.Bind(table, AccountNumber(i).c_str());
    record.SetString("Description", Cat({"Account ", AccountNumber(i)}).c_str());
    record.SetInt("Type", i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5);
    record.SetString("Header", "0");
    if (!record.Commit()) abort();
  }
  // The rebuild comes last because it needs both the day files and the account records in place.
  LProfile profile;
  if (!profile.Open(g_ledger.c_str())) abort();
  LRecalculateAccountsArgs args;
  args.business = &profile;
  LBlockingWaitHandler never;
  if (RebuildAccountBalances(never, args) != kAccountJobDone) abort();
}

// The child process, the in-process benchmark and the hledger command share these three values.
// PrintEnquiryBesideTool writes the day after kEnquiryTo as a literal, so a new end date has to be
// changed there too.
const char kEnquiryAccount[] = "1110";
const char kEnquiryFrom[] = "2024-03-10";
const char kEnquiryTo[] = "2024-09-20";

// The enquiry as a child process: generates it and prints its rows, as the report would be shown.
int RunEnquiryChild(const char* folder) {
  // The child opens its own profile, so its time covers process start, opening, generating and
  // printing, as the tool's does. The exit codes tell a folder that did not open (3) from a report
  // that was not generated (4).
  LProfile profile;
  if (!profile.Open(folder)) return 3;
  LReportPeriod period{At(kEnquiryFrom, "00:00:00"), At(kEnquiryTo, "23:59:59")};
  LShortString account(kEnquiryAccount);
  LAccountEnquiryReport report(&profile, period, account);
  if (!report.Regenerate(nullptr)) return 4;
  for (const auto& row : report.Rows()) {
    for (int i = 0; i < row->CellCount(); ++i) printf("%s%s", i ? "  " : "", row->CellText(i));
    printf("\n");
  }
  return 0;
}

// The profile is opened outside the timed loop. Each iteration makes a new report, and its
// construction and destruction are timed along with the generation.
template <typename Make>
void Generate(benchmark::State& state, const std::string* folder, Make make) {
  LProfile profile;
  if (!profile.Open(folder->c_str())) abort();
  LReportPeriod period{At("2024-01-01", "00:00:00"), At("2024-12-31", "23:59:59")};
  for (auto _ : state) {
    std::unique_ptr<LReport> report = make(&profile, period);
    // A fixed present keeps results that depend on today, such as ages of debts, the same whenever
    // the benchmark is run.
    report->SetNow(At("2025-01-15", "12:00:00"));
    benchmark::DoNotOptimize(report->Regenerate(nullptr));
    // Set anew in each iteration, so the figure shown comes from the last report.
    state.counters["rows"] = static_cast<double>(report->ListedRowCount());
  }
}

// Argument 1 sorts by the amount column, 0 by the name column. Names are drawn from 20,000 for
// 100,000 rows, about five rows to a name, so the text sort meets many equal keys.
void SortRows(benchmark::State& state) {
  static const LReportColumn columns[] = {{"Name", 10, 0, 0, 0}, {"Amount", 10, 0, 1, 0}, kReportColumnsEnd};
  const bool amounts = state.range(0) == 1;
  // Seeded once per call and not per iteration, so successive iterations sort different rows.
  std::mt19937 random(3);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<LReportTable>(nullptr, columns, true, true);
    table->KeyColumn = amounts ? 1 : 0;
    LShortString money;
    LRegionalSettings settings;
    for (int i = 0; i < 100000; ++i) {
      settings.FormatMoney(static_cast<int64_t>(random() % 100000000) - 50000000, money);
      table->AddRow(kReportRowData, 0, 0, false, {Cat({"Customer ", std::to_string(random() % 20000)}).c_str(), money.c_str()});
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(table->SortRowsBy(ReportRowComesAfter));
    // Freeing the rows is no part of the sort.
    state.PauseTiming();
    // Without this reset the table would be destroyed at the end of the loop body, after the clock
    // is running again.
    table.reset();
    state.ResumeTiming();
  }
}

// A negative time marks a run that failed or was left out, and one is enough to make the result
// -1: 0.2, -1 and 0.3 give -1, not 0.2. An even count takes the upper of the two middle values.
// The vector is a copy, so the caller's order stays as it was.
double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty() || seconds.front() < 0) return -1;
  return seconds[seconds.size() / 2];
}

// The bare system calls of reading every record file of the tables, in as many threads as the
// report scans use: readdir, then open, shared lock, fstat, read, close of each file; seconds.
double BareReadTables(const std::vector<std::string>& tables) {
  // The clock starts before the folders are listed, so listing them counts as part of the floor.
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> paths;
  for (const std::string& table : tables) {
    DIR* dir = opendir(table.c_str());
    if (!dir) abort();
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') paths.push_back(Cat({table, "/", e->d_name}));
    closedir(dir);
  }
  // The count is also the step by which each reader moves through the paths, so it has to be at
  // least 1 for the loop below to advance.
  const size_t threads = static_cast<size_t>(LReportScanThreads());
  std::atomic<size_t> bytes{0};
  // Reader number first takes every threads-th path: with 4 threads, reader 1 takes paths 1, 5, 9
  // and so on. The shares never overlap and the list no longer changes, so it needs no lock.
  auto readEvery = [&](size_t first) {
    std::vector<char> buffer(1 << 16);
    size_t mine = 0;
    for (size_t i = first; i < paths.size(); i += threads) {
      int fd = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
      // A file that does not open is passed over and adds no bytes.
      if (fd < 0) continue;
      (void)flock(fd, LOCK_SH | LOCK_NB);
      struct stat st {};
      fstat(fd, &st);
      if (buffer.size() < static_cast<size_t>(st.st_size)) buffer.resize(st.st_size);
      const ssize_t n = read(fd, buffer.data(), static_cast<size_t>(st.st_size));
      close(fd);
      if (n > 0) mine += static_cast<size_t>(n);
    }
    // Each reader adds its sum once at the end, which keeps the threads from contending for the
    // counter on every file.
    bytes += mine;
  };
  std::vector<std::thread> workers;
  // Starts one thread fewer than the count, since the calling thread reads share 0 itself. The
  // joins have to come before the return because the workers use local variables by reference.
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(readEvery, t);
  readEvery(0);
  for (std::thread& worker : workers) worker.join();
  benchmark::DoNotOptimize(bytes.load());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using LReportMaker = std::unique_ptr<LReport> (*)(LProfile*, const LReportPeriod&);

// One row of the comparison table. The target is text for printing; nothing compares the times
// with it.
struct LTimedReport {
  const char* name;
  LReportMaker make;
  std::vector<std::string> tables;  // the record tables it reads
  const char* target;
  // Stays -1 until TimeFirstGenerations has run.
  double firstSeconds = -1;  // the first generation after the books were written
};

// The report is still alive when the clock is read for the return value, so freeing it is not
// counted, unlike in Generate.
double GenerateOnce(LProfile& profile, LReportMaker make) {
  LReportPeriod period{At("2024-01-01", "00:00:00"), At("2024-12-31", "23:59:59")};
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<LReport> report = make(&profile, period);
  report->SetNow(At("2025-01-15", "12:00:00"));
  benchmark::DoNotOptimize(report->Regenerate(nullptr));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first generation of each report, in turn, on books whose files were written by hand: it
// builds the look-up tables of the tables it reads that no report read before.
void TimeFirstGenerations(std::vector<LTimedReport>& reports) {
  LProfile profile;
  if (!profile.Open(g_sales.c_str())) abort();
  // The order of the list shapes these figures. The A/R aging comes after the invoices report, so
  // of its two tables only CreditNotes is new to it, and the accounts payable report finds both of
  // its tables already read by the sales tax report.
  for (LTimedReport& report : reports) report.firstSeconds = GenerateOnce(profile, report.make);
}

// Each report beside the bare reading of the record files it reads, taken in turn five times:
// medians, their ratio, and the target.
void PrintReportsBesideBareReads(const std::vector<LTimedReport>& reports) {
  LProfile profile;
  if (!profile.Open(g_sales.c_str())) abort();
  printf("\nReports beside the bare system calls reading the same record files (%d threads each), median of 5 in turn;\n"
         "\"first\" is each report's first generation after the books were written, building the look-up tables:\n",
         LReportScanThreads());
  printf("  %-30s %10s %10s %7s %10s   %s\n", "", "ours ms", "bare ms", "ratio", "first ms", "target");
  for (const LTimedReport& report : reports) {
    std::vector<double> ours, bare;
    // Run -1 warms the caches for both sides and is dropped, which leaves five kept runs whose
    // median is the third smallest.
    for (int run = -1; run < 5; ++run) {
      const double took = GenerateOnce(profile, report.make);
      const double floor = BareReadTables(report.tables);
      if (run < 0) continue;  // warm-up
      ours.push_back(took);
      bare.push_back(floor);
    }
    // Here the ratio is ours over bare: 120 ms against 100 ms prints 1.20x, and lower is better.
    // The enquiry below prints the tool's time over ours, where higher is better.
    const double mine = Median(ours), theirs = Median(bare);
    printf("  %-30s %10.1f %10.1f %6.2fx %10.1f   %s\n", report.name, mine * 1e3, theirs * 1e3,
           theirs > 0 ? mine / theirs : 0.0, report.firstSeconds * 1e3, report.target);
  }
}

void PrintEnquiryBesideTool(const char* self, int64_t postings) {
  std::vector<double> ours, tool;
  // The tool's end date is exclusive.
  std::vector<std::string> toolArgs = {"/usr/bin/hledger", "-f", g_journal, "reg", kEnquiryAccount, "-b", kEnquiryFrom,
                                       "-e", "2024-09-21"};
  for (int run = 0; run < 3; ++run) {
    // Runs this same program again with --enquiry, which main answers before it makes any books.
    ours.push_back(LBenchRunSeconds({self, "--enquiry", g_ledger}));
    // If hledger is not installed, each entry is -1, Median passes that on, and the line prints
    // -1.000 s with a ratio of 0.0.
    tool.push_back(access(toolArgs[0].c_str(), X_OK) == 0 ? LBenchRunSeconds(toolArgs) : -1);
  }
  double mine = Median(ours), theirs = Median(tool);
  printf("\nAccount enquiry of %s from %s to %s over %lld postings, whole processes, median of 3:\n", kEnquiryAccount,
         kEnquiryFrom, kEnquiryTo, static_cast<long long>(postings));
  printf("  quillmere %.3f s   hledger reg %.3f s   ratio %.1fx\n", mine, theirs, mine > 0 && theirs > 0 ? theirs / mine : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to stay ahead of everything else: the child would otherwise build its own books, and its
  // time would include that work.
  if (argc == 3 && strcmp(argv[1], "--enquiry") == 0) return RunEnquiryChild(argv[2]);
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  // Text that is no number gives 0, and the ledger then has accounts but no transactions.
  if (const char* only = getenv("QM_REPORTS_BENCH_POSTINGS")) postings = atoll(only);
  MakeSalesBooks();
  MakeLedgerBooks(postings);

  // Reads g_sales at the time of the call, so the list below can only be made after
  // MakeSalesBooks.
  const auto table = [](const char* name) { return Cat({g_sales, "/", name}); };
  std::vector<LTimedReport> reports = {
      {"invoices report, a year", [](LProfile* b, const LReportPeriod& p) -> std::unique_ptr<LReport> {
         return std::make_unique<LInvoicesReport>(b, p, 7, false, g_customers);
       }, {table("Invoices")}, "1 s"},
      {"A/R aging", [](LProfile* b, const LReportPeriod&) -> std::unique_ptr<LReport> {
         return std::make_unique<LARAgingReport>(b, 6, false, g_customers);
       }, {table("Invoices"), table("CreditNotes")}, "1 s"},
      {"sales tax, cash basis, a year", [](LProfile* b, const LReportPeriod& p) -> std::unique_ptr<LReport> {
         return std::make_unique<LSalesTaxCashReport>(b, p, 0);
       }, {table("Payments"), table("Invoices"), table("Bills"), table("BillPayments")}, "1 s"},
      {"accounts payable, a year", [](LProfile* b, const LReportPeriod& p) -> std::unique_ptr<LReport> {
         return std::make_unique<LAccountsPayableReport>(b, p, 0, false);
       }, {table("Bills"), table("BillPayments")}, "200 ms"},
  };
  // Has to run before any other generation on the sales books, or the look-up tables would already
  // exist and the first times would show nothing of building them.
  TimeFirstGenerations(reports);

  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(2.0); };
  // Paired with the reports by index, so a report added to the list needs its name at the same
  // place here; otherwise the loop reads past the end of this array.
  const char* const benchmarkNames[] = {"InvoicesReportYear/50000", "ARAging/50000", "SalesTaxCashYear/50000",
                                        "AccountsPayableYear/5000"};
  for (size_t i = 0; i < reports.size(); ++i) {
    // Copied out so that the registered function holds the pointer itself and not a reference into
    // the list.
    const LReportMaker make = reports[i].make;
    ms(benchmark::RegisterBenchmark(benchmarkNames[i], [make](benchmark::State& state) { Generate(state, &g_sales, make); }));
  }
  ms(benchmark::RegisterBenchmark("SortRows100000/text", SortRows)->Arg(0));
  ms(benchmark::RegisterBenchmark("SortRows100000/amounts", SortRows)->Arg(1));
  // The maker ignores the year that Generate passes and uses the enquiry's own dates, kept static
  // so that they are parsed once and not in each iteration. The template argument is spelled out
  // so that the lambda converts to a function pointer. The 1000000 in the name is fixed text and
  // stays the same for a smaller ledger.
  ms(benchmark::RegisterBenchmark("AccountEnquiry/1000000", Generate<LReportMaker>, &g_ledger,
                                  [](LProfile* b, const LReportPeriod&) -> std::unique_ptr<LReport> {
                                    static LReportPeriod period{At(kEnquiryFrom, "00:00:00"), At(kEnquiryTo, "23:59:59")};
                                    static LShortString account(kEnquiryAccount);
                                    return std::make_unique<LAccountEnquiryReport>(b, period, account);
                                  }));
  // Takes the benchmark flags out of argv. A filter narrows only the registered benchmarks; the
  // two comparisons after them run regardless.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintReportsBesideBareReads(reports);
  char self[4096];
  // The link gives the program's full path, whereas argv[0] may be relative or a bare name.
  // readlink adds no terminator, so one byte is kept free for the zero set below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  self[n] = 0;
  PrintEnquiryBesideTool(self, postings);
  LBenchRunSeconds({"/bin/rm", "-rf", home});
  benchmark::Shutdown();
  return 0;
}
