#pragma once
// Benchmark support: a private temporary HOME with its XDG folders, and an empty business
// "MultiBus/Bench" in its Shared data folder, for the benchmarks of the business layer.

#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "business/context/operation_outcome.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"

// Runs body in a child process of its own and answers the plain value it wrote back, a
// value-initialised one when the child failed. For figures that must come from a fresh process.
template <class Figures, class Body>
Figures LBenchInChild(const Body& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) abort();
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const Figures figures = body();
    _exit(write(pipeFds[1], &figures, sizeof figures) == sizeof figures ? 0 : 1);
  }
  close(pipeFds[1]);
  Figures figures{};
  if (read(pipeFds[0], &figures, sizeof figures) != sizeof figures) figures = Figures{};
  close(pipeFds[0]);
  int status = 0;
  (void)waitpid(pid, &status, 0);
  return figures;
}

// The seconds since a moment of the steady clock.
inline double LBenchSecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The resident memory of this process in megabytes (VmRSS of /proc/self/status); -1 unreadable.
inline int LBenchResidentMb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int kb = -1;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "VmRSS:", 6) == 0) kb = atoi(line + 6);
  }
  fclose(f);
  return kb / 1024;
}

// Sets the item lines 1 to lines of the invoice benchmarks: "Pine board <i>, planed all round,
// 2400 x 150 x 22 mm", quantity 3, unit value 1000 + i, code PB22, and ItemCount; answers their total.
inline int64_t LBenchSetPineBoardLines(LDataRecord& invoice, int lines) {
  int64_t total = 0;
  char field[64];
  char text[160];
  for (int i = 1; i <= lines; ++i) {
    snprintf(field, sizeof field, "Item%dDescription", i);
    snprintf(text, sizeof text, "Pine board %d, planed all round, 2400 x 150 x 22 mm", i);
    invoice.SetString(field, text);
    snprintf(field, sizeof field, "Item%dQty", i);
    invoice.SetString(field, "3");
    snprintf(field, sizeof field, "Item%dUnitValue", i);
    invoice.SetInt(field, 1000 + i);
    snprintf(field, sizeof field, "Item%dCode", i);
    invoice.SetString(field, "PB22");
    total += 3 * (1000 + i);
  }
  invoice.SetInt("ItemCount", lines);
  return total;
}

// Writes text to path (created 0600 or replaced); ends the benchmark when the file cannot be made.
inline void LBenchWriteFile(const std::string& path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) abort();
  ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

// Month m (0 = this month) back from today, as "YYYY-MM".
inline std::string LBenchMonthBack(int m) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  int year = atoi(today.c_str()), month = atoi(today.c_str() + 5) - m;
  while (month < 1) {
    month += 12;
    --year;
  }
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d", year, month);
  return text;
}

// Writes the i-th cheque of the cheque benchmarks (Checks/<i + 1>.dat): reference PMT<10000 + i>, paid
// on date to one of suppliers suppliers, total 1000 + i on account 1110, its status i % 3.
inline void LBenchWriteCheque(const std::string& business, int i, const std::string& date, int suppliers) {
  const std::string reference = "PMT" + std::to_string(10000 + i);
  LBenchWriteFile(business + "/Checks/" + std::to_string(1 + i) + ".dat",
                  "CheckNumber=" + reference + "&JournalTxnRef=" + reference + "&Date=" + date +
                      "&Customer=Supplier%20" + std::to_string(1 + i % suppliers) + "&Notes=Supplies&Total=" +
                      std::to_string(1000 + i) + "&Account=1110&Status=" + std::to_string(i % 3) +
                      "&AccountAllocCount=1&AccountAlloc1Code=6110&AccountAlloc1UnitValue=" + std::to_string(1000 + i));
}

// Points HOME and the XDG folders at a new temporary folder (stored in *home) and makes the
// business folder (stored in *business) with the given tables.
inline void LBenchMakeBusiness(std::string* home, std::string* business, std::initializer_list<const char*> tables) {
  char folder[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(folder)) abort();
  *home = folder;
  setenv("HOME", folder, 1);
  setenv("XDG_DATA_HOME", (*home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (*home + "/.cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (*home + "/.config").c_str(), 1);
  std::string shared = LGetSharedFolderCached();
  if (shared.empty()) abort();
  mkdir((shared + "/MultiBus").c_str(), 0700);
  *business = shared + "/MultiBus/Bench";
  mkdir(business->c_str(), 0700);
  for (const char* table : tables) mkdir((*business + "/" + table).c_str(), 0700);
}

// In a forked child: runs the argument vector in place of the process; exit 127 when it cannot.
[[noreturn]] inline void LBenchExecChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Runs the argument vector as a child process with its standard output thrown away and answers
// the seconds it took, or -1 when it did not exit with status 0; *megabytes (when given) gets the
// child's peak resident memory, which counts the pages of this process it was forked with.
inline double LBenchRunSeconds(const std::vector<std::string>& argv, double* megabytes = nullptr) {
  fflush(stdout);  // the child must not write the parent's buffered output again
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    LBenchExecChild(argv);
  }
  int status = 0;
  struct rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (megabytes) *megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time (user and system) of the children waited for so far, in seconds.
inline double LBenchChildrenCpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every day of the years firstYear to lastYear as stored dates ("YYYY-MM-DD"), in order.
inline std::vector<std::string> LBenchDaysOfYears(int firstYear, int lastYear) {
  std::vector<std::string> days;
  for (int y = firstYear; y <= lastYear; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= LGetDaysInMonth(y, m); ++d) {
        char text[48];
        snprintf(text, sizeof text, "%.4d-%.2d-%.2d", y, m, d);
        days.push_back(text);
      }
  return days;
}

// Removes the temporary HOME again, deepest entries first.
inline void LBenchRemoveHome(const std::string& home) {
  nftw(
      home.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path) == 0 ? 0 : 0; },
      32, FTW_DEPTH | FTW_PHYS);
}

// The main of a benchmark over books made before its runs in a temporary HOME: make (which sets
// home) runs once, then the benchmarks asked for, then home is removed.
inline int LBenchMainOverBooks(int argc, char** argv, void (*make)(), const std::string& home) {
  umask(077);
  make();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  LBenchRemoveHome(home);
  return 0;
}

// A sales business for the recording benchmarks: one sales tax (8.25 %, the default), the
// accounts that an invoice posts to, customers C0.. (Balance 0), managed items I0.. with ample
// stock, and invoices 10000.. of one line dated 2025-06-01 spread over the customers; the
// invoice counter stands after them.
inline void LBenchWriteSalesBusiness(const std::string& business, int invoices, int customers, int items) {
  LBenchWriteFile(business + "/Misc/Tax.dat",
                  "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0");
  LBenchWriteFile(business + "/Misc/Invoice.dat", "Number=" + std::to_string(10000 + invoices));
  const char* accounts[][3] = {{"1110", "Bank", "1"},
                               {"1210", "Accounts Receivable", "1"},
                               {"2410", "Sales Tax Collected", "2"},
                               {"4110", "Sales", "4"},
                               {"4210", "Freight Collected", "4"}};
  for (auto& a : accounts)
    LBenchWriteFile(business + "/Accounts/" + a[0] + ".dat",
                    std::string("Description=") + a[1] + "&Type=" + a[2] + "&Header=0&Cash=0");
  for (int c = 0; c < customers; ++c)
    LBenchWriteFile(business + "/Customers/C" + std::to_string(c) + ".dat", "Balance=0&Active=1");
  for (int i = 0; i < items; ++i)
    LBenchWriteFile(business + "/Items/I" + std::to_string(i) + ".dat",
                    "Description=Item&Value=1000&ManageInventory=1&Quantity=1000000");
  for (int n = 0; n < invoices; ++n)
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + n) + ".dat",
                    "Customer=C" + std::to_string(n % customers) +
                        "&Date=2025-06-01&ItemCount=1&Item1Code=I1&Item1Qty=1&Item1UnitValue=1000&Total=1083");
}

// The book of the payment benchmarks in business (folders Accounts, Customers, Invoices and
// Payments present): the receivables and bank accounts, "Acme" with its Balance and customers 2 to
// customers, invoices open invoices of which every fifth is Acme's, and payments of the other
// customers that name no invoice.
inline void LBenchWriteOpenInvoiceBook(const std::string& business, int customers, int invoices, int payments) {
  LBenchWriteFile(business + "/Accounts/1200.dat", "Description=Receivables&Type=1");
  LBenchWriteFile(business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(business + "/Customers/Acme.dat", "Active=1&Balance=500000000");
  for (int c = 2; c <= customers; ++c)
    LBenchWriteFile(business + "/Customers/Customer%20" + std::to_string(c) + ".dat", "Active=1");
  char text[256];
  for (int i = 0; i < invoices; ++i) {
    const bool acme = i % 5 == 0;
    snprintf(text, sizeof text, "Customer=%s&Date=2026-%02d-%02d&Total=%d&AmountPaid=0&AmountRefunded=0",
             acme ? "Acme" : "Customer%202", 1 + i % 11, 1 + i % 28, 10000 + i % 997);
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  for (int i = 0; i < payments; ++i) {
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=2026-03-01&Amount=100&IsRefund=0&InvoiceNumber=&InvoiceAmounts=",
             2 + i % (customers - 1));
    LBenchWriteFile(business + "/Payments/" + std::to_string(i + 1) + ".dat", text);
  }
}

// Writes what the set-up wrote to the disk before anything is timed, as the files of a business
// in use are: a record replaced while its first version has not reached the disk yet costs less
// to free, which would make the first writes of a benchmark cheaper than the later ones.
inline void LBenchSettleOnDisk(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || syncfs(fd) != 0) abort();
  close(fd);
}

// The bare floor of a store step that writes files files of bytes each into folder (made when
// missing): the least the file system takes to make that many files' new contents durable, with
// no atomicity at all. With replace the files 0.dat ... are written over in place (they are
// made first, untimed, when missing); without, new files are made. One syncfs at the end. Seconds.
inline double LBenchBareFilesSeconds(const std::string& folder, int files, size_t bytes, bool replace) {
  mkdir(folder.c_str(), 0700);
  const std::string text(bytes, 'x');
  auto path = [&folder, replace](int i) { return folder + (replace ? "/" : "/new") + std::to_string(i) + ".dat"; };
  if (replace)
    for (int i = 0; i < files; ++i)
      if (access(path(i).c_str(), F_OK) != 0) LBenchWriteFile(path(i), "first");
  LBenchSettleOnDisk(folder);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < files; ++i) {
    const int fd = open(path(i).c_str(), O_WRONLY | O_CLOEXEC | (replace ? 0 : O_CREAT | O_EXCL), 0600);
    if (fd < 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ftruncate(fd, static_cast<off_t>(text.size())) != 0)
      abort();
    close(fd);
  }
  LBenchSettleOnDisk(folder);
  return LBenchSecondsSince(start);
}

// The floor of rewriting files whole as a store step must: for each of paths, a temporary file
// made beside it (mkstemp), bytes[i] bytes written to it, closed and renamed over it; then one
// syncfs makes them durable together. With closers, each replaced file is opened before its rename
// and handed to that many threads that close it, as a commit leaves the replaced files to closing
// threads: the last close frees the inode, which a disk that discards freed blocks makes slow. The
// threads close while the files go on (keeping all open to the end would pass the limit of open
// files; past 1,024 waiting the caller closes one itself, as a commit does) and are waited for
// after the sync. No sync between a write and its rename, so the store's pattern cannot take less.
// Untimed (the caller times it); ends the benchmark on a failure.
inline void LBenchReplaceFiles(const std::vector<std::string>& paths, const std::vector<size_t>& bytes, int closers) {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<int> replaced;
  bool last = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < closers; ++t)
    threads.emplace_back([&] {
      for (;;) {
        std::unique_lock<std::mutex> hold(mutex);
        ready.wait(hold, [&] { return last || !replaced.empty(); });
        if (replaced.empty()) return;
        const int fd = replaced.back();
        replaced.pop_back();
        hold.unlock();
        close(fd);
      }
    });
  std::string text;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string temp = paths[i].substr(0, paths[i].rfind('/') + 1) + "floor.XXXXXX";
    const int fd = mkstemp(temp.data());
    text.assign(bytes[i], 'x');
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || close(fd) != 0) abort();
    const int old = closers > 0 ? open(paths[i].c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if ((closers > 0 && old < 0) || rename(temp.c_str(), paths[i].c_str()) != 0) abort();
    if (old >= 0) {
      std::unique_lock<std::mutex> hold(mutex);
      if (replaced.size() < 1024) {
        replaced.push_back(old);
        ready.notify_one();
      } else {
        hold.unlock();
        close(old);  // the threads lag this far behind: as a commit, close it here
      }
    }
  }
  if (!paths.empty()) LBenchSettleOnDisk(paths.front().substr(0, paths.front().rfind('/')));
  {
    std::lock_guard<std::mutex> hold(mutex);
    last = true;
  }
  ready.notify_all();
  for (std::thread& thread : threads) thread.join();
}

// The same replacement in the order the store makes it durable: every temporary file written
// (mkstemp beside its file, kept open), then each made durable by itself (fdatasync) on
// syncThreads threads, and only then each renamed over its file; last one fsync of the folder.
// This is the least a batch of the store can take, which syncs file by file so as never to wait
// for what other programs wrote to the file system. Untimed; ends the benchmark on a failure.
inline void LBenchReplaceFilesSyncingEach(const std::vector<std::string>& paths, const std::vector<size_t>& bytes,
                                          size_t syncThreads) {
  std::vector<std::string> temps;
  std::vector<int> fds;
  std::string text;
  for (size_t i = 0; i < paths.size(); ++i) {
    temps.push_back(paths[i].substr(0, paths[i].rfind('/') + 1) + "floor.XXXXXX");
    const int fd = mkstemp(temps.back().data());
    text.assign(bytes[i], 'x');
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) abort();
    fds.push_back(fd);
  }
  std::vector<std::thread> threads;
  for (size_t t = 0; t < syncThreads; ++t)
    threads.emplace_back([&fds, t, syncThreads] {
      for (size_t i = t; i < fds.size(); i += syncThreads)
        if (fdatasync(fds[i]) != 0) abort();
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < paths.size(); ++i)
    if (close(fds[i]) != 0 || rename(temps[i].c_str(), paths[i].c_str()) != 0) abort();
  if (paths.empty()) return;
  const int folder = open(paths.front().substr(0, paths.front().rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0) abort();
  close(folder);
}

// The CPU time this process has used so far, in milliseconds, its threads included and the waits
// for the disk not: user and system time together, and the user time alone in *user (the system
// time is mostly the file system's work for the syncs).
inline double LBenchProcessCpuMillis(double* user = nullptr) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  if (user) *user = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A key made of prefix and the decimal digits of n ("C12"). Built by appending: GCC 12 warns
// falsely about a literal put in front of a temporary string at -O3.
inline std::string LBenchKey(const char* prefix, int n) {
  std::string key(prefix);
  key += std::to_string(n);
  return key;
}

// The median of values (the upper one of an even count).
inline double LBenchMedian(std::vector<double> values) {
  std::stable_sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The first line of /proc/loadavg ("" when it cannot be read), for the figures' context on a
// shared machine.
inline std::string LBenchLoadAverage() {
  char line[128] = {};
  if (FILE* f = fopen("/proc/loadavg", "r")) {
    if (!fgets(line, sizeof line, f)) line[0] = 0;
    fclose(f);
  }
  return line;
}

// An import file of count invoices for the customers "Customer 0" to "Customer 9", two lines each
// over the items ITEM0 to ITEM19.
inline std::string LBenchInvoiceXml(int count) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int i = 0; i < count; ++i) {
    xml += "<invoice><customer>Customer " + std::to_string(i % 10) + "</customer><date>2026-03-" +
           std::to_string(10 + i % 18) + "</date><items>";
    for (int line = 0; line < 2; ++line) {
      xml += "<item><itemcode>ITEM" + std::to_string((i + line * 7) % 20) + "</itemcode><itemqty>" +
             std::to_string(1 + line) + "</itemqty><itemunitvalue>12.50</itemunitvalue></item>";
    }
    xml += "</items></invoice>\n";
  }
  return xml;
}

// One line of a benchmark's table: the figure, the peer's, their ratio and the target.
inline void LBenchPrintRow(const char* what, double ours, double theirs, const char* target, int width = 48) {
  printf("%-*s %10.2f %10.2f %9.2f   %s\n", width, what, ours, theirs, theirs > 0 ? ours / theirs : 0.0, target);
}

// Writes the record key of table (a table folder) with the fields; ends the benchmark when it
// cannot be saved.
inline void LBenchAddRecord(const std::string& table, const char* key,
                            std::initializer_list<std::pair<const char*, const char*>> fields) {
  LShortString folder(table.c_str());
  LDataRecord record;
  record.Bind(folder, key);
  for (const auto& [name, value] : fields) record.SetString(name, value);
  if (!record.Commit()) abort();
}

// The answers of an invoice recorded with the customer's open credit notes and payments left
// open, as the imports and the benchmarks record them.
inline LAnswers LBenchNoCreditOffers() {
  LAnswers answers;
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  return answers;
}
