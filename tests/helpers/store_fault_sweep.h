#pragma once
// The sweep of one operation over kinds of store fault (store_faults.h), as the fault sweep tests
// run it: before every run the business folder is put back as it was kept, and after every run a
// new process opens the business and its -checkbooks must find the books whole, the step journal
// must be empty, and the operation's change wholly there or wholly absent (the test's whole()
// checks that and says whether it is there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/helpers/store_faults.h"
#include "tests/support/temp_folder.h"

inline const std::vector<LStoreFault>& LEveryStoreFault() {
  static const std::vector<LStoreFault> kinds = {LStoreFault::kError,    LStoreFault::kShortWrite,
                                                 LStoreFault::kNoSpace,  LStoreFault::kReadOnly,
                                                 LStoreFault::kKill,     LStoreFault::kPowerLoss};
  return kinds;
}

// True when QM_STORE_SWEEPS is "every": the long sweeps that fail every call in turn run then (CI
// runs them once, under the CTest label store_sweeps).
inline bool LStoreSweepsAtEveryCall() {
  const char* sweeps = getenv("QM_STORE_SWEEPS");
  return sweeps && strcmp(sweeps, "every") == 0;
}

class LStoreFaultSweeper {
 public:
  // business: the data folder the operation works on; kept: where its pristine copy is kept.
  LStoreFaultSweeper(std::string business, std::string kept)
      : m_business(std::move(business)), m_kept(std::move(kept)), m_program(LTestHelperPath("../app/quillmere")) {}

  // Keeps a copy of the business as it is now, which Restore puts back. The books check runs on
  // it first (the books must be whole to begin with), so that the copy holds the counters the
  // check saw and the checks after each run look for gaps in the numbers handed out since.
  void Keep() {
    std::string said;
    EXPECT_TRUE(BooksWhole(&said)) << said;
    std::filesystem::remove_all(m_kept);
    std::filesystem::copy(m_business, m_kept, std::filesystem::copy_options::recursive);
  }
  void Restore() {
    std::filesystem::remove_all(m_business);
    std::filesystem::copy(m_kept, m_business, std::filesystem::copy_options::recursive);
  }

  // Runs the books check of the business in a new process; true when it found the books whole.
  bool BooksWhole(std::string* said) const { return LTestRun({m_program, "-checkbooks", m_business}, said) == 0; }

  // Sweeps operation over each kind; whole() checks what a run left and says whether the change is
  // there. A run that meets no fault must leave it there; at every call some faulted run must leave
  // it absent. With most above 0 only every so many calls are failed that a kind takes about that
  // many runs (the quick sweeps of the headless suite); 0 fails every call in turn.
  void Sweep(const char* what, const std::vector<LStoreFault>& kinds, const std::function<void()>& operation,
             const std::function<bool()>& whole, long most = 3) {
    for (const LStoreFault fault : kinds) {
      long stride = 1;
      if (most > 0) {
        Restore();
        stride = std::max(1L, LCountStoreCalls(fault, operation) / most);
      }
      int absent = 0;
      const long runs = LSweepStoreFaults(
          fault, [&] { Restore(); }, operation,
          [&](long n, bool hit) {
            SCOPED_TRACE(std::string(what) + " with " + LStoreFaultName(fault) + " at call " + std::to_string(n));
            std::string said;
            EXPECT_TRUE(BooksWhole(&said)) << said;
            EXPECT_EQ(LTestReadFile(m_business + "/Records.journal"), "");
            const bool there = whole();
            if (!hit) {
              EXPECT_TRUE(there) << "the run that met no fault";
            }
            if (!there) ++absent;
          },
          stride);
      EXPECT_GT(runs, 1) << what << ": " << LStoreFaultName(fault) << " was never met";
      if (most == 0) {
        EXPECT_GT(absent, 0) << what << ": no run with " << LStoreFaultName(fault) << " left it absent";
      }
    }
  }

 private:
  std::string m_business, m_kept, m_program;
};
