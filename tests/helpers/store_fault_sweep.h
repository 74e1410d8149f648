#pragma once
// The sweep of one operation over kinds of store fault (store_faults.h), as the fault sweep tests
// run it: before every run the business folder is put back as it was kept, and after every run a
// new process opens the business and its -checkbooks must find the books whole, the step journal
// must be empty, and the operation's change wholly there or wholly absent (the test's whole()
// checks that and says whether it is there).
//
// Most runs of a sweep leave one of a few states of the folder (a fault before the first durable
// write leaves it as kept; one after the operation's last durable write leaves it done), and the
// books check, a new process each time, is most of a run's cost: a state already found whole, by
// its names and bytes, is not checked again.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

// The sweeps at every call fail every call in turn up to this many calls of a kind; above it they
// fail every so many calls that a kind takes about this many runs, starting at a call that moves
// on with the round (LStoreSweepRound), so that successive rounds fail every call in some run.
inline constexpr long kLStoreSweepEveryCallBound = 150;

// The round of the sampled sweeps at every call: QM_STORE_SWEEP_ROUND when set (to repeat a
// failure's round), otherwise the day's number since 1970, so that each day's run fails other
// calls than the day before.
inline long LStoreSweepRound() {
  if (const char* round = getenv("QM_STORE_SWEEP_ROUND"); round && *round) return std::max(0L, atol(round));
  return static_cast<long>(time(nullptr) / 86400);
}

class LStoreFaultSweeper {
 public:
  // business: the data folder the operation works on; kept: where its pristine copy is kept; tree:
  // the folder that is kept and put back, when the operation changes more than the business (a
  // restore replaces the whole Shared folder).
  LStoreFaultSweeper(std::string business, std::string kept, std::string tree = {})
      : m_business(std::move(business)),
        m_kept(std::move(kept)),
        m_tree(tree.empty() ? m_business : std::move(tree)),
        m_program(LTestHelperPath("../app/quillmere")) {}

  // Keeps a copy of the business as it is now, which Restore puts back. The books check runs on
  // it first (the books must be whole to begin with), so that the copy holds the counters the
  // check saw and the checks after each run look for gaps in the numbers handed out since.
  void Keep() {
    std::string said;
    EXPECT_TRUE(BooksWhole(&said)) << said;
    CopyTree(m_tree, m_kept);
  }
  void Restore() { CopyTree(m_kept, m_tree); }

  // Runs the books check of the business in a new process; true when it found the books whole.
  bool BooksWhole(std::string* said) const { return LTestRun({m_program, "-checkbooks", m_business}, said) == 0; }

  // BooksWhole, unless the business holds the names and bytes of a state already found whole. A
  // state with a step journal, which opening the business completes, is then put back as that
  // check left it, so that what the run's checks read after it are the completed records.
  bool BooksWholeOnce(std::string* said) {
    const std::pair<uint64_t, uint64_t> state = Fingerprint(m_tree);
    const bool journal = !LTestReadFile(m_business + "/Records.journal").empty();
    if (const auto found = m_whole.find(state); found != m_whole.end()) {
      if (!found->second.empty()) CopyTree(found->second, m_tree);
      return true;
    }
    ++m_checks;
    if (!BooksWhole(said)) return false;
    std::string completed;
    if (journal) {
      completed = m_kept + ".checked" + std::to_string(m_checks);
      CopyTree(m_tree, completed);
    }
    m_whole.emplace(state, completed);
    return true;
  }

  // Sweeps operation over each kind; whole() checks what a run left and says whether the change is
  // there. A run that meets no fault must leave it there; at every call some faulted run must leave
  // it absent. With most above 0 only every so many calls are failed that a kind takes about that
  // many runs (the quick sweeps of the headless suite); 0 fails every call in turn, or, for a kind
  // of more than kLStoreSweepEveryCallBound calls, every so many from a call the round chooses
  // (each kind of the sweep from another one).
  void Sweep(const char* what, const std::vector<LStoreFault>& kinds, const std::function<void()>& operation,
             const std::function<bool()>& whole, long most = 3) {
    const long round = LStoreSweepRound();
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
      const LStoreFault fault = kinds[kind];
      long stride = 1, first = 1;
      Restore();
      const long calls = LCountStoreCalls(fault, operation);
      if (most > 0) {
        stride = std::max(1L, calls / most);
      } else if (calls > kLStoreSweepEveryCallBound) {
        stride = (calls + kLStoreSweepEveryCallBound - 1) / kLStoreSweepEveryCallBound;
        first = 1 + static_cast<long>((round + static_cast<long>(kind)) % stride);
      }
      const std::string sampled =
          stride > 1 && most == 0 ? " (every " + std::to_string(stride) + "th call of round " + std::to_string(round) +
                                        ", which QM_STORE_SWEEP_ROUND=" + std::to_string(round) + " repeats)"
                                  : std::string();
      int absent = 0;
      const long runs = LSweepStoreFaults(
          fault, [&] { Restore(); }, operation,
          [&](long n, bool hit) {
            SCOPED_TRACE(std::string(what) + " with " + LStoreFaultName(fault) + " at call " + std::to_string(n) +
                         sampled);
            std::string said;
            EXPECT_TRUE(BooksWholeOnce(&said)) << said;
            EXPECT_EQ(LTestReadFile(m_business + "/Records.journal"), "");
            const bool there = whole();
            if (!hit) {
              EXPECT_TRUE(there) << "the run that met no fault";
            }
            if (!there) ++absent;
          },
          stride, first);
      EXPECT_GT(runs, 1) << what << ": " << LStoreFaultName(fault) << " was never met";
      if (most == 0) {
        EXPECT_GT(absent, 0) << what << ": no run with " << LStoreFaultName(fault) << " left it absent";
      }
    }
  }

 private:
  static void CopyTree(const std::string& from, const std::string& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  }

  // Two 64-bit FNV-1a hashes (of different offsets) of every entry under folder in name order:
  // its path, its kind and a file's bytes.
  static void Mix(std::pair<uint64_t, uint64_t>& hash, const std::string& bytes) {
    for (const char c : bytes) {
      hash.first = (hash.first ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
      hash.second = (hash.second ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    Mix1(hash);
  }
  static void Mix1(std::pair<uint64_t, uint64_t>& hash) {
    hash.first = (hash.first ^ 0xffu) * 1099511628211ULL;
    hash.second = (hash.second ^ 0xfeu) * 1099511628211ULL;
  }
  static std::pair<uint64_t, uint64_t> Fingerprint(const std::string& folder) {
    std::pair<uint64_t, uint64_t> hash{14695981039346656037ULL, 0x84222325cbf29ce4ULL};
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
      const std::string relative = pending.back();
      pending.pop_back();
      std::vector<std::string> names;
      if (DIR* dir = opendir((folder + relative).c_str())) {
        while (const dirent* entry = readdir(dir))
          if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        closedir(dir);
      }
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        const std::string path = relative + "/" + name;
        struct stat st;
        if (lstat((folder + path).c_str(), &st) != 0) continue;
        Mix(hash, path);
        if (S_ISDIR(st.st_mode)) {
          Mix(hash, "/");
          pending.push_back(path);
        } else {
          Mix(hash, LTestReadFile(folder + path));
        }
      }
    }
    return hash;
  }

  std::string m_business, m_kept, m_tree, m_program;
  // The states found whole, each with the copy of what its check left when it held a journal.
  std::map<std::pair<uint64_t, uint64_t>, std::string> m_whole;
  long m_checks = 0;  // books checks run, which names the copies of completed states
};
