// The desktop application on a real X display, on a book of 50,000 invoices, 5,000 customers and
// 1,000,000 postings opened as the business chosen last: from exec to its main window mapped
// (target 1 s; floor: a plain GTK dialog, "zenity --info", from exec to mapped), from SIGTERM to
// the process gone (target 300 ms), GnuCash's first window from exec beside it in the same run
// (target: ours no slower), and a switch among 20 businesses in the main window (open,
// remembered, title and stock synchronisation again; target 200 ms). Needs DISPLAY; the start
// figures are skipped without one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/main_dialog.h"
#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "bench/target_reporter.h"
#include "foundation/settings/settings_store.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
// Xlib last: its macros (ScreenCount, ...) would rename the backend's operations.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

std::string g_home;
std::vector<std::string> g_businesses;

// A viewable window named title (a name holding it, with part) anywhere below root (window
// managers put frames between).
bool Mapped(Display* display, Window window, const char* title, int depth, bool part = false) {
  XWindowAttributes attributes;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    bool same = part ? strstr(name, title) != nullptr : strcmp(name, title) == 0;
    XFree(name);
    if (same && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return true;
  }
  if (depth == 0) return false;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = Mapped(display, children[i], title, depth - 1, part);
    if (children) XFree(children);
  }
  return found;
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Starts the program and answers the seconds until its window is mapped; -1 on failure. The
// process is left running in *pid.
double StartToMapped(const std::vector<std::string>& args, const char* title, pid_t* pid, bool part = false) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  const auto start = std::chrono::steady_clock::now();
  *pid = Spawn(args);
  double seconds = -1;
  while (*pid > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    if (Mapped(display, DefaultRootWindow(display), title, 3, part)) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XCloseDisplay(display);
  return seconds;
}

double TermToGone(pid_t pid) {
  const auto start = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DesktopExecToMainWindow(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  for (auto _ : state) {
    pid_t pid = -1;
    double seconds = StartToMapped({QM_PROGRAM}, "Quillmere", &pid);
    if (seconds < 0) return state.SkipWithError("the main window did not map");
    state.SetIterationTime(seconds);
    (void)TermToGone(pid);
  }
}
BENCHMARK(BM_DesktopExecToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ZenityExecToMapped(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  for (auto _ : state) {
    pid_t pid = -1;
    double seconds = StartToMapped({"zenity", "--info", "--title=Floor", "--text=Floor"}, "Floor", &pid);
    if (seconds < 0) return state.SkipWithError("zenity did not map");
    state.SetIterationTime(seconds);
    (void)TermToGone(pid);
  }
}
BENCHMARK(BM_ZenityExecToMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The peer the desktop is measured beside: GnuCash (Debian's package) from exec to its first
// window mapped, with no file (its own start without a book), in a HOME of its own and settings kept
// in memory, each start as a first start. Skipped where it is not installed: the test machines do
// not carry it, and "apt-get install gnucash" brings it for a run of this benchmark.
void BM_GnuCashExecToFirstWindow(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  if (access("/usr/bin/gnucash", X_OK) != 0) return state.SkipWithError("gnucash is not installed");
  const std::string home = g_home + "/gnucash-home";
  for (auto _ : state) {
    state.PauseTiming();
    (void)system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str());
    state.ResumeTiming();
    pid_t pid = -1;
    double seconds = StartToMapped({"env", "HOME=" + home, "GSETTINGS_BACKEND=memory", "gnucash", "--nofile"}, "GnuCash",
                                   &pid, true);
    if (seconds < 0) return state.SkipWithError("gnucash's window did not map");
    state.SetIterationTime(seconds);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}
BENCHMARK(BM_GnuCashExecToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DesktopQuitOnSignal(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  for (auto _ : state) {
    pid_t pid = -1;
    if (StartToMapped({QM_PROGRAM}, "Quillmere", &pid) < 0) return state.SkipWithError("the main window did not map");
    state.SetIterationTime(TermToGone(pid));
  }
}
BENCHMARK(BM_DesktopQuitOnSignal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The switch itself, as ChangeBusiness does it after the dialog, in the headless backend.
void BM_SwitchAmongTwentyBusinesses(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  {
    MainDialog window;
    if (!window.CreateMainWindow(false)) {
      LInstallBackend(nullptr);
      return state.SkipWithError("no main window");
    }
    size_t next = 0;
    for (auto _ : state) {
      const std::string& folder = g_businesses[next++ % g_businesses.size()];
      if (!window.Business().Open(folder.c_str())) return state.SkipWithError("a business did not open");
      (void)LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", window.Business().DataFolder());
      window.UpdateTitle();
      window.RestartItemSync();
    }
    window.ShutDown();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_SwitchAmongTwentyBusinesses)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void MakeBooks() {
  std::string unused;
  LBenchMakeBusiness(&g_home, &unused, {});
  LBenchBooks books = LBenchMakeBooks(1000000, [](const std::vector<std::string>& a) { LBenchRunSeconds(a); });
  for (const char* table : {"Misc", "Customers", "Items", "Invoices"}) mkdir((books.folder + "/" + table).c_str(), 0700);
  LBenchWriteSalesBusiness(books.folder, 50000, 5000, 100);
  LBenchWriteFile(books.folder + "/Misc/Company.dat", "Name=Big%20Book");
  LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", books.folder.c_str());
  LSetCurrentUserSetting("UpdateFunctions", "TemplateUpdate", "1");
  g_businesses.push_back(books.folder);
  for (int n = 1; n < 20; ++n) {
    std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/" + std::to_string(n);
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/Misc").c_str(), 0700);
    LBenchWriteFile(folder + "/Misc/Company.dat", "Name=Business%20" + std::to_string(n));
    g_businesses.push_back(folder);
  }
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  MakeBooks();
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("exec to the main window mapped, ms", "BM_DesktopExecToMainWindow", 1000, "zenity --info",
           "BM_ZenityExecToMapped");
    r.Line("exec to the first window, ms", "BM_DesktopExecToMainWindow", 1000, "the peer",
           "BM_GnuCashExecToFirstWindow");
    r.Line("SIGTERM to the process gone, ms", "BM_DesktopQuitOnSignal", 300);
    r.Line("a switch among 20 businesses, ms", "BM_SwitchAmongTwentyBusinesses", 200);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  LBenchRemoveHome(g_home);
  return 0;
}
