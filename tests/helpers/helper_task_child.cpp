// Child program for the helper-task tests: registers a few tasks and runs the one named after
// "-exe" as the program's -exe role does (exit status 0 for result 0, else 1).
//   texts     status texts of 65535, 65536 and 70000 bytes (the last of two-byte characters), an
//             error, line 3, indeterminate on and off, and data of kinds 0, 1 and 7
//   progress  100 progress reports at once and 1.0, then a 2.5 s sleep (heartbeats)
//   sleeper   "sleeping", a 60 s sleep, then "cancelled NS" (result 5) or "slept NS", NS the
//             monotonic clock in nanoseconds when the sleep ended
//   chatter   status texts until cancelled (result 3), writing on after the output failed
//   flood     100,000 status texts
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/threads/helper_task.h"
#include "tests/support/flood_helper_task.h"

namespace {

void SleepRealMs(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

class Texts : public LHelperTask {
 public:
  Texts() : LHelperTask("texts") {}
  int Run(LWaitHandler* h) override {
    auto* console = static_cast<LConsoleWaitHandler*>(h);
    h->SetStatusText(std::string(65535, 'a').c_str(), 0);
    h->SetStatusText(std::string(65536, 'b').c_str(), 1);
    std::string wide;
    while (wide.size() < 70000) wide += "\xC3\xA9";  // é
    h->SetStatusText(wide.c_str(), 2);
    h->SetStatusText("not written", 3);
    h->ReportError("The file could not be read.");
    h->StartIndeterminate();
    h->StopIndeterminate();
    console->WriteData(0, "abc", 3);
    console->WriteData(1, "zz", 2);
    console->WriteData(7, "q", 1);
    return 0;
  }
};

class Progress : public LHelperTask {
 public:
  Progress() : LHelperTask("progress") {}
  int Run(LWaitHandler* h) override {
    for (int i = 0; i < 100; ++i) h->SetProgress(i / 100.0);
    h->SetProgress(1.0);
    return h->Sleep(2500);
  }
};

class Sleeper : public LHelperTask {
 public:
  Sleeper() : LHelperTask("sleeper") {}
  int Run(LWaitHandler* h) override {
    h->SetStatusText("sleeping", 0);
    int r = h->Sleep(60000);
    // When the sleep ended, on the monotonic clock the parent reads too.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[64];
    snprintf(text, sizeof text, "%s %lld", r == 1 ? "cancelled" : "slept",
             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    h->SetStatusText(text, 0);
    return r == 1 ? 5 : 0;
  }
};

class Chatter : public LHelperTask {
 public:
  Chatter() : LHelperTask("chatter") {}
  int Run(LWaitHandler* h) override {
    for (int i = 0;; ++i) {
      h->SetStatusText("still here", 0);
      if (h->Idle()) return 3;
      if (i % 100 == 0) SleepRealMs(1);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  static Texts texts;
  static Progress progress;
  static Sleeper sleeper;
  static Chatter chatter;
  static LFloodHelperTask flood;
  for (LHelperTask* task : {static_cast<LHelperTask*>(&texts), static_cast<LHelperTask*>(&progress),
                            static_cast<LHelperTask*>(&sleeper), static_cast<LHelperTask*>(&chatter),
                            static_cast<LHelperTask*>(&flood)})
    LHelperTaskRegistry::Get().Add(task);
  if (argc < 3 || strcmp(argv[1], "-exe") != 0) return 100;
  return LRunHelperTask(argv[2]) == 0 ? 0 : 1;
}
