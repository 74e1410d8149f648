#pragma once
// The screen-reader tests run their own test binary again on a private session bus
// (dbus-run-session) with the accessibility bridge on; QM_ATSPI_CHILD marks that second run, which
// does the reading. Header-only and free of the test framework.

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// True in the run on the private bus.
inline bool LIsAccessibilityChild() { return getenv("QM_ATSPI_CHILD") != nullptr; }

// True when the machine has the accessibility bus, python3 for the reader and dbus-run-session.
inline bool LHasAccessibilityBus() {
  return access("/usr/libexec/at-spi-bus-launcher", X_OK) == 0 && access("/usr/bin/python3", X_OK) == 0 &&
         LTestRun({"which", "dbus-run-session"}) == 0;
}

// The argument vector that runs this binary again on its own bus, the bridge on, for the tests the
// filter names; empty when the binary's path or a runtime folder cannot be had. Each run has a
// runtime folder of its own (in the HOME, removed with it): the accessibility bus's socket is named
// after the display, in the runtime folder, and the bus of the run before, on the same display,
// removes its socket when it ends, which on a loaded machine can be after the next run made its own.
inline std::vector<std::string> LAccessibilityChildArgs(const std::string& filter) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  std::string runtime = LTestHome() + "/a11y-run.XXXXXX";
  if (!mkdtemp(runtime.data())) return {};
  return {"env", "XDG_RUNTIME_DIR=" + runtime, "dbus-run-session", "--", "env", "-u", "NO_AT_BRIDGE",
          "QM_ATSPI_CHILD=1", self, "--gtest_filter=" + filter};
}
