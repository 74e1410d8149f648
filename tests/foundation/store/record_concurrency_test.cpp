// Several real processes on one table: merged saves of one record, numbering of new records,
// locked counters, and readers that must only ever see whole records.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/store/table_scan.h"
#include "tests/foundation/store/record_store_fixture.h"

extern char** environ;

namespace {

class RecordConcurrency : public LRecordStoreTest {
 protected:
  // Starts a peer; the peers wait for the go file, so that all of them start together.
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), LRecordPeerPath());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    m_peers.push_back(pid);
    return pid;
  }
  void Go() { LTestWriteFile(Folder() + "/go", ""); }
  // Waits for every peer; true when all of them exited with 0.
  bool WaitAll() {
    bool ok = true;
    for (pid_t pid : m_peers) {
      int status = 0;
      if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    m_peers.clear();
    return ok;
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(LTestReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<pid_t> m_peers;
};

TEST_F(RecordConcurrency, TwoProcessesSavingOneRecordKeepEachOnesChanges) {
  LSetRecordLockTimeout(10000);
  Write("k.dat", "Name=Shared");
  Start({"set", Table(), "k", "A", "150"});
  Start({"set", Table(), "k", "B", "150"});
  Go();
  ASSERT_TRUE(WaitAll());
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  EXPECT_EQ(record.GetInt("A", -1), 149);
  EXPECT_EQ(record.GetInt("B", -1), 149);
  LShortString name;
  record.GetString("Name", "", name);
  EXPECT_STREQ(name.c_str(), "Shared");
  EXPECT_EQ(Entries(), std::vector<std::string>{"k.dat"});
}

TEST_F(RecordConcurrency, ManyProcessesNumberingNewRecordsNeverShareOrSkipANumber) {
  LSetRecordLockTimeout(10000);
  constexpr int kPeers = 6, kEach = 25;
  for (int p = 0; p < kPeers; ++p) Start({"create", Table(), std::to_string(kEach), Folder() + "/out" + std::to_string(p)});
  Go();
  ASSERT_TRUE(WaitAll());
  std::map<std::string, int> owner;  // key -> peer
  for (int p = 0; p < kPeers; ++p) {
    std::vector<std::string> keys = Lines(Folder() + "/out" + std::to_string(p));
    EXPECT_EQ(keys.size(), static_cast<size_t>(kEach));
    for (const std::string& key : keys) EXPECT_TRUE(owner.emplace(key, p).second) << "number " << key << " twice";
  }
  for (int n = 1; n <= kPeers * kEach; ++n) EXPECT_EQ(owner.count(std::to_string(n)), 1u) << "gap at " << n;
  // Each file holds the record its peer wrote, whole.
  int records = 0;
  std::set<std::string> seen;
  for (LDataTableScan scan(Table()); scan.Record().IsBound(); scan.Next()) {
    ++records;
    EXPECT_TRUE(scan.Record().HasField("Pid"));
    std::string tag = std::to_string(scan.Record().GetInt("Pid", 0)) + "/" + std::to_string(scan.Record().GetInt("Seq", -1));
    EXPECT_TRUE(seen.insert(tag).second);
  }
  EXPECT_EQ(records, kPeers * kEach);
  EXPECT_EQ(Entries().size(), static_cast<size_t>(kPeers * kEach));  // no temporary file left
}

TEST_F(RecordConcurrency, LockedIncrementsNeverHandOutANumberTwiceOrLoseOne) {
  LSetRecordLockTimeout(10000);
  Write("Invoice.dat", "Prefix=INV&Number=1");
  constexpr int kPeers = 6, kEach = 30;
  for (int p = 0; p < kPeers; ++p)
    Start({"add", Table(), "Invoice", "Number", std::to_string(kEach), Folder() + "/out" + std::to_string(p)});
  Go();
  ASSERT_TRUE(WaitAll());
  std::set<int> numbers;
  for (int p = 0; p < kPeers; ++p) {
    for (const std::string& n : Lines(Folder() + "/out" + std::to_string(p))) {
      EXPECT_TRUE(numbers.insert(std::stoi(n)).second) << "number " << n << " handed out twice";
    }
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kPeers * kEach));
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kPeers * kEach);
  EXPECT_EQ(Read("Invoice.dat"), "Prefix=INV&Number=" + std::to_string(kPeers * kEach + 1));
}

// Two processes that each make one store step after another, every step holding the counter
// and a balance from its first save to its commit and taking them again at once for the next, a
// deletion in the middle committing what the step holds so far (its locks go, and it takes them
// again): the steps exclude each other and wait in turn, so neither holds what the other waits
// for (a deadlock would outlast the lock time-out), the steps alternate (a process that won every
// lock it took again would keep the numbers to itself), and no number or update is lost. The
// time-out leaves room for a sync that a busy disk holds up: the turns show the fairness.
TEST_F(RecordConcurrency, TwoProcessesSteppingAgainAtOnceAreNeitherStarvedNorLoseAnUpdate) {
  Write("Invoice.dat", "Number=1");
  Write("Balance.dat", "Total=0");
  constexpr int kPeers = 2, kEach = 60;
  for (int p = 0; p < kPeers; ++p)
    Start({"stepped", Table(), "Invoice", "Number", std::to_string(kEach), Folder() + "/out" + std::to_string(p),
           "5000"});
  Go();
  ASSERT_TRUE(WaitAll());
  std::map<int, int> owner;  // number -> peer
  for (int p = 0; p < kPeers; ++p)
    for (const std::string& n : Lines(Folder() + "/out" + std::to_string(p)))
      EXPECT_TRUE(owner.emplace(std::stoi(n), p).second) << "number " << n << " handed out twice";
  EXPECT_EQ(owner.size(), size_t(kPeers * kEach));
  int turns = 0;
  for (auto it = owner.begin(); it != owner.end() && std::next(it) != owner.end(); ++it)
    turns += it->second != std::next(it)->second;
  EXPECT_GE(turns, kPeers * kEach / 10) << "one process kept the steps to itself";
  EXPECT_EQ(Read("Invoice.dat"),
            "Number=" + std::to_string(kPeers * kEach + 1) + "&Again=" + std::to_string(kPeers * kEach));
  EXPECT_EQ(Read("Balance.dat"), "Total=" + std::to_string(2 * kPeers * kEach));
}

TEST_F(RecordConcurrency, ReadersSeeOnlyWholeRecordsWhileAnotherProcessRewrites) {
  LSetRecordLockTimeout(10000);
  Write("k.dat", "");
  pid_t writer = Start({"rewrite", Table(), "k", "300"});
  Go();
  int reads = 0;
  for (;;) {
    int status = 0;
    bool done = waitpid(writer, &status, WNOHANG) == writer;
    LDataRecord record;
    ASSERT_TRUE(record.Load(Table(), "k"));
    // A whole version has all its fields, each ending in the number of fields of that version.
    int fields = 0;
    std::string suffix;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next, ++fields) {
      std::string v(f->m_value.View());
      std::string tail = v.substr(200);
      if (suffix.empty()) suffix = tail;
      ASSERT_EQ(tail, suffix) << "a record mixed from two versions";
    }
    if (fields > 0) {
      ASSERT_EQ(std::to_string(fields), suffix) << "a record cut short";
    }
    ++reads;
    if (done) {
      m_peers.clear();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
  }
  EXPECT_GT(reads, 1);
}

// A step large enough to be made durable by syncing the file system (see
// kLStoreStepFileSystemSyncFrom), committed again and again by another process: every record read
// is whole, and with the steps held off (LStoreQuietScope) every record shows the same step.
TEST_F(RecordConcurrency, ReadersSeeOnlyWholeRecordsAndWholeStepsWhileAnotherProcessCommitsLargeSteps) {
  LSetRecordLockTimeout(10000);
  const int records = static_cast<int>(kLStoreStepFileSystemSyncFrom) + 22;
  for (int k = 0; k < records; ++k) Write(std::to_string(k) + ".dat", "");
  pid_t writer = Start({"rewritesteps", Table(), std::to_string(records), "8"});
  Go();
  // The version a whole record shows: its number of fields (0 before the first step).
  auto version = [this](int k) {
    LDataRecord record;
    EXPECT_TRUE(record.Load(Table(), std::to_string(k).c_str())) << k;
    int fields = 0;
    std::string suffix;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next, ++fields) {
      const std::string tail(f->m_value.View().substr(200));
      if (suffix.empty()) suffix = tail;
      EXPECT_EQ(tail, suffix) << "record " << k << " mixed from two versions";
    }
    if (fields > 0) {
      EXPECT_EQ(std::to_string(fields), suffix) << "record " << k << " cut short";
    }
    return fields;
  };
  int reads = 0, steps = 0;
  std::set<int> seen;
  for (bool done = false; !done && !HasFailure();) {
    int status = 0;
    done = waitpid(writer, &status, WNOHANG) == writer;
    if (done) {
      m_peers.clear();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int k = 0; k < records && !HasFailure(); ++k, ++reads) seen.insert(version(k));
    LStoreQuietScope quiet(Folder().c_str());
    ASSERT_TRUE(quiet.Held());
    const int first = version(0);
    for (int k = 1; k < records && !HasFailure(); ++k) ASSERT_EQ(version(k), first) << "record " << k << " of another step";
    ++steps;
  }
  EXPECT_GT(reads, records);
  EXPECT_GT(steps, 1);
  EXPECT_GT(seen.size(), 1u) << "no step was seen while it was committed";
}

}  // namespace
