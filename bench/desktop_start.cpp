// The desktop application on a real X display over the 50k book of the benchmark cases (made once
// a day by LBenchDay50kBookHome), its business the default one: from exec to its main window mapped
// (target 1 s, and no slower than the peer), the peer's first window from exec (GnuCash, Debian's
// package, with no file, in a HOME of its own and settings kept in memory, each start a first
// start) and the floor (a plain GTK dialog, "zenity --info", from exec to mapped), each in fresh
// processes taken in turn, round after round (QM_DESKTOP_START_ROUNDS, 7 by default; the round
// before them is not counted, so that every start finds the same files cached), ours and the
// peer's first in alternate rounds; from SIGTERM to our process gone in each round (target 300
// ms). Prints each start with the load at its round, the medians, the ratio to the peer, and each
// start that failed with the reason (a failed start is left out of the medians, never taken as a
// figure). Then a switch among 20 businesses in the main window (open, remembered, title and stock
// synchronisation again; target 200 ms), headless. Needs DISPLAY; the start figures are skipped
// without one, the peer's where it is not installed ("apt-get install gnucash" brings it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/main_dialog.h"
#include "bench/bench_books.h"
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

// Starts argv with the environment env (standard output and error thrown away); -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// This process's environment with the given variables ("NAME=value") in place of its own.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replaced) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool kept = true;
    for (const std::string& r : replaced) kept = kept && strncmp(*e, r.c_str(), r.find('=') + 1) != 0;
    if (kept) env.push_back(*e);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  return env;
}

std::vector<std::string> HomeEnvironment(const std::string& home) {
  return EnvironmentWith({"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
                          "XDG_CONFIG_HOME=" + home + "/.config"});
}

// One start: the program, the title of its window (a part of it, with part), how it is ended
// once mapped, and its figures.
struct Starter {
  const char* name;
  std::vector<std::string> args;
  std::function<std::vector<std::string>()> environment;  // made before each start, untimed
  const char* title;
  bool part;
  bool terminate;  // SIGTERM and its time to the process gone; else SIGKILL
  std::vector<double> ms, quitMs, loads;
  std::vector<std::string> failures;
};

// Waits for pid for up to seconds; true when it was reaped (its status in *status).
bool ReapWithin(pid_t pid, double seconds, int* status) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

double LoadNow() { return atof(LBenchLoadAverage().c_str()); }

// Runs one start of starter, adding its figures, or its failure with the reason; answers its
// milliseconds, -1 when it failed.
double RunStart(Starter& starter, bool counted) {
  const std::vector<std::string> env = starter.environment();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (counted) starter.failures.push_back("the display cannot be opened");
    return -1;
  }
  const double load = LoadNow();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = Spawn(starter.args, env);
  double seconds = -1;
  std::string failure = pid < 0 ? "it cannot be started" : "";
  int status = 0;
  while (failure.empty() && seconds < 0) {
    if (Mapped(display, DefaultRootWindow(display), starter.title, 3, starter.part)) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else if (waitpid(pid, &status, WNOHANG) == pid) {
      failure = "it ended before its window mapped (status " + std::to_string(status) + ")";
    } else if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      failure = "its window did not map within 60 s";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  XCloseDisplay(display);
  if (pid > 0 && !failure.starts_with("it ended")) {
    const auto quit = std::chrono::steady_clock::now();
    kill(pid, starter.terminate ? SIGTERM : SIGKILL);
    if (!ReapWithin(pid, 30, &status)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (failure.empty() && starter.terminate) failure = "it did not end within 30 s of SIGTERM";
    } else if (starter.terminate && failure.empty()) {
      if (counted) starter.quitMs.push_back(LBenchSecondsSince(quit) * 1000);
    }
  }
  if (!failure.empty()) {
    if (counted) starter.failures.push_back(failure);
    return -1;
  }
  if (counted) {
    starter.ms.push_back(seconds * 1000);
    starter.loads.push_back(load);
  }
  return seconds * 1000;
}

std::string Figures(const std::vector<double>& v) {
  std::string text;
  char one[32];
  for (double x : v) {
    snprintf(one, sizeof one, "%s%.0f", text.empty() ? "" : " ", x);
    text += one;
  }
  return text;
}

// The start rounds, with the report of their figures.
void RunStarts(const std::string& bookHome, const std::string& peerHome) {
  const char* asked = getenv("QM_DESKTOP_START_ROUNDS");
  const int rounds = asked && atoi(asked) > 0 ? atoi(asked) : 7;
  Starter ours{"ours", {QM_PROGRAM}, [&] { return HomeEnvironment(bookHome); }, "Quillmere", false, true, {}, {}, {}, {}};
  Starter peer{"the peer",
               {"gnucash", "--nofile"},
               [&] {
                 (void)system(("rm -rf '" + peerHome + "' && mkdir -p '" + peerHome + "'").c_str());
                 return EnvironmentWith({"HOME=" + peerHome, "XDG_DATA_HOME=" + peerHome + "/.local/share",
                                         "XDG_CACHE_HOME=" + peerHome + "/.cache",
                                         "XDG_CONFIG_HOME=" + peerHome + "/.config", "GSETTINGS_BACKEND=memory"});
               },
               "GnuCash",
               true,
               false,
               {}, {}, {}, {}};
  Starter floor{"zenity --info", {"zenity", "--info", "--title=Floor", "--text=Floor"}, [] { return EnvironmentWith({}); },
                "Floor", false, false, {}, {}, {}, {}};
  const bool withPeer = access("/usr/bin/gnucash", X_OK) == 0;
  if (!withPeer) printf("the peer is not installed (apt-get install gnucash): its figures are skipped\n");
  printf("first window from exec, ms, over the 50k book; %d rounds after one not counted\n", rounds);
  for (int round = 0; round <= rounds; ++round) {
    const bool counted = round > 0;
    std::vector<Starter*> order = {&ours};
    if (withPeer) order.insert(round % 2 ? order.begin() : order.end(), &peer);
    order.push_back(&floor);
    std::string line;
    for (Starter* s : order) {
      const double ms = RunStart(*s, counted);
      line += std::string(line.empty() ? "" : ", ") + s->name + " " + (ms < 0 ? "failed" : std::to_string(lround(ms)));
    }
    if (counted) printf("  round %d (load %.1f): %s\n", round, LoadNow(), line.c_str());
    fflush(stdout);
  }
  for (Starter* s : {&ours, &peer, &floor}) {
    if (s == &peer && !withPeer) continue;
    printf("  %-14s median %.0f ms of %zu starts (%s; load %.0f to %.0f)", s->name, LBenchMedian(s->ms), s->ms.size(),
           Figures(s->ms).c_str(), s->loads.empty() ? 0 : *std::min_element(s->loads.begin(), s->loads.end()),
           s->loads.empty() ? 0 : *std::max_element(s->loads.begin(), s->loads.end()));
    if (!s->failures.empty()) printf("; %zu failed", s->failures.size());
    printf("\n");
    for (const std::string& f : s->failures) printf("    a start failed: %s\n", f.c_str());
  }
  if (!ours.ms.empty()) printf("  ours: %s the target of 1000 ms\n", LBenchMedian(ours.ms) <= 1000 ? "within" : "OVER");
  if (withPeer && !ours.ms.empty() && !peer.ms.empty())
    printf("  ours / the peer: %.2f (target <= 1.00)\n", LBenchMedian(ours.ms) / LBenchMedian(peer.ms));
  if (!ours.ms.empty() && !floor.ms.empty())
    printf("  ours / the floor: %.2f\n", LBenchMedian(ours.ms) / LBenchMedian(floor.ms));
  if (!ours.quitMs.empty())
    printf("  SIGTERM to the process gone: median %.0f ms of %zu (%s; target 300)\n", LBenchMedian(ours.quitMs),
           ours.quitMs.size(), Figures(ours.quitMs).c_str());
  fflush(stdout);
}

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
// One run of many iterations: the statistics of repetitions would not hold a repetition that
// stopped early.
BENCHMARK(BM_SwitchAmongTwentyBusinesses)->Unit(benchmark::kMillisecond)->Iterations(120);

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
  // The 50k book's HOME first: it points this process there, and the switch's books then point it
  // at their own. The program started is given the book's HOME alone.
  const std::string bookHome = LBenchDay50kBookHome(QM_PROGRAM);
  if (bookHome.empty()) {
    fprintf(stderr, "the 50k book could not be made\n");
    return 1;
  }
  MakeBooks();
  benchmark::Initialize(&argc, argv);
  if (getenv("DISPLAY"))
    RunStarts(bookHome, g_home + "/gnucash-home");
  else
    printf("no display: the start figures are skipped\n");
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("a switch among 20 businesses, ms", "BM_SwitchAmongTwentyBusinesses", 200);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  LBenchRemoveHome(g_home);
  printf("load at the end: %s", LBenchLoadAverage().c_str());
  return 0;
}
