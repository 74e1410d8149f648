// The journal of store steps: a step stopped at any call of its commit (a kill, or a power loss
// that drops every write since the last sync) is wholly there or wholly absent once the next
// process repaired its business; repair is idempotent and survives a crash of its own; journals
// that are damaged, cut or foreign, or name paths outside the business, are refused and never
// applied; two processes finding one journal complete it once; a step whose journal cannot be
// written changes nothing and says why.
#include "foundation/store/step_journal.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "tests/foundation/store/record_store_fixture.h"
#include "tests/helpers/crash_at_call.h"

namespace {

class StepJournalTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_business = PathOf("Biz");
    m_pristine = PathOf("pristine");
    for (const char* folder : {"", "/Docs", "/Totals", "/Ledger"}) ASSERT_EQ(mkdir((m_pristine + folder).c_str(), 0700), 0);
    LTestWriteFile(m_pristine + "/Docs/old.dat", "Old=1");
    LTestWriteFile(m_pristine + "/Totals/Counter.dat", "Number=1");
    LTestWriteFile(m_pristine + "/Totals/Sum.dat", "Total=0");
    LTestWriteFile(m_pristine + "/Ledger/day.csv", "start\n");
    Reset();
  }
  void TearDown() override {
    LResetRecordFileCalls();
    LTempFolderTest::TearDown();
  }

  void Reset() {
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", m_pristine, m_business}), 0);
  }

  // What the books of the step's files say: before the step, after it, or something else.
  std::string State() const {
    auto file = [this](const char* name) {
      const std::string path = m_business + name;
      return access(path.c_str(), F_OK) == 0 ? LTestReadFile(path) : std::string("-");
    };
    return file("/Totals/Counter.dat") + " " + file("/Totals/Sum.dat") + " " + file("/Docs/old.dat") + " " +
           file("/Docs/1.dat") + " " + file("/Ledger/day.csv");
  }
  static std::string Before() { return "Number=1 Total=0 Old=1 - start\n"; }
  static std::string After() { return "Number=2 Total=5 - Amount=5 start\ndoc,5\nsum,-5\n"; }

  std::string Journal() const { return LTestReadFile(m_business + "/Records.journal"); }

  // The temporary files of saves left in the folder Docs, where the step only creates and deletes.
  std::vector<std::string> TemporaryDocs() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir((m_business + "/Docs").c_str())) {
      while (const dirent* entry = readdir(dir))
        if (strncmp(entry->d_name, kLTempRecordPrefix, strlen(kLTempRecordPrefix)) == 0) names.push_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }

  // sync is "perfile" for the syncs of a small step, "wholefs" for those of a large one.
  int RunStep(long crashAt, const char* mode, std::string* out = nullptr, const char* sync = "perfile") {
    return LTestRun({LRecordPeerPath(), "crashstep", m_business, std::to_string(crashAt), mode, sync}, out);
  }

  std::string m_business, m_pristine;
};

// Every crash point of the step, killed or with its unsynced writes lost, with the syncs of a
// small step and with the file system syncs of a large one: after the next repair the step is
// wholly there or wholly absent, the journal is empty, and a second repair finds nothing to do. A
// journal put back and completed again gives the same books. The new record's file has no name
// until it is created, so no crash leaves a temporary file beside it.
TEST_F(StepJournalTest, AStepStoppedAtAnyCallIsWhollyThereOrWhollyAbsentAfterRepair) {
  for (const char* sync : {"perfile", "wholefs"}) {
    for (const char* mode : {"kill", "powerloss"}) {
      SCOPED_TRACE(std::string(sync) + " " + mode);
      Reset();
      std::string out;
      ASSERT_EQ(RunStep(LONG_MAX, mode, &out, sync), 0);
      EXPECT_EQ(State(), After());
      const long points = std::atol(out.c_str());
      ASSERT_GT(points, 10) << out;
      int absent = 0, there = 0;
      for (long at = 1; at <= points; ++at) {
        SCOPED_TRACE("at call " + std::to_string(at));
        Reset();
        ASSERT_EQ(RunStep(at, mode, nullptr, sync), kLCrashExitStatus);
        const std::string left = Journal();
        const LStepJournalRepair repaired = LRepairStepJournal(m_business.c_str());
        EXPECT_NE(repaired, LStepJournalRepair::kFailed);
        const std::string state = State();
        EXPECT_TRUE(state == Before() || state == After()) << state;
        // A journal whose own write was lost reads as cut or foreign: refused, as nothing of it
        // was made visible.
        if (repaired == LStepJournalRepair::kRefused) {
          EXPECT_EQ(state, Before());
        }
        (state == Before() ? absent : there) += 1;
        EXPECT_EQ(Journal(), "");
        EXPECT_EQ(TemporaryDocs(), std::vector<std::string>{});
        EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kNone);
        if (!left.empty() && repaired == LStepJournalRepair::kCompleted) {
          LTestWriteFile(m_business + "/Records.journal", left);
          EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kCompleted);
          EXPECT_EQ(State(), state) << "completed twice";
        }
      }
      EXPECT_GT(absent, 0);
      EXPECT_GT(there, 0);
    }
  }
}

// A step of more files than kLStoreStepFileSystemSyncFrom, made durable by syncing the file
// system rather than each file: stopped at calls spread over its commit and at every call around
// that sync, killed or with its unsynced writes lost, it is wholly there or wholly absent after
// the repair.
TEST_F(StepJournalTest, ALargeStepStoppedAnywhereIsWhollyThereOrWhollyAbsentAfterRepair) {
  constexpr int records = static_cast<int>(kLStoreStepFileSystemSyncFrom) + 8;
  for (int i = 0; i < records; ++i) LTestWriteFile(m_pristine + "/Docs/r" + std::to_string(i) + ".dat", "V=0");
  // "before", "after", or what is mixed.
  auto state = [this] {
    std::string seen;
    for (int i = 0; i < records; ++i) {
      const std::string text = LTestReadFile(m_business + "/Docs/r" + std::to_string(i) + ".dat");
      if (seen.find(text + ";") == std::string::npos) seen += text + ";";
    }
    const bool created = access((m_business + "/Docs/new.dat").c_str(), F_OK) == 0;
    const bool deleted = access((m_business + "/Docs/old.dat").c_str(), F_OK) != 0;
    if (seen == "V=0;" && !created && !deleted) return std::string("before");
    if (seen == "V=1;" && created && LTestReadFile(m_business + "/Docs/new.dat") == "V=1" && deleted)
      return std::string("after");
    return seen + (created ? " created" : "") + (deleted ? " deleted" : "");
  };
  auto run = [this](long at, const char* mode, std::string* out) {
    return LTestRun({LRecordPeerPath(), "crashbigstep", m_business, std::to_string(at), mode, std::to_string(records)},
                    out);
  };
  for (const char* mode : {"kill", "powerloss"}) {
    SCOPED_TRACE(mode);
    Reset();
    std::string out;
    ASSERT_EQ(run(LONG_MAX, mode, &out), 0);
    ASSERT_EQ(state(), "after");
    const long points = std::atol(out.c_str());
    ASSERT_GT(points, 2 * records) << out;
    // A write of each new text, then the journal, the sync and the renames: calls spread over
    // them all, every call from the last texts' writes to the first renames, and the last calls.
    std::vector<long> at;
    for (long n = 1; n <= points; ++n)
      if (n % 61 == 0 || (n >= records + 1 && n < records + 7) || n > points - 3) at.push_back(n);
    int absent = 0, there = 0;
    for (long n : at) {
      SCOPED_TRACE("at call " + std::to_string(n));
      Reset();
      ASSERT_EQ(run(n, mode, nullptr), kLCrashExitStatus);
      EXPECT_NE(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kFailed);
      const std::string found = state();
      ASSERT_TRUE(found == "before" || found == "after") << found;
      (found == "before" ? absent : there) += 1;
      EXPECT_EQ(Journal(), "");
    }
    EXPECT_GT(absent, 0);
    EXPECT_GT(there, 0);
  }
}

// A repair that is itself stopped at any of its calls is completed by the next one.
TEST_F(StepJournalTest, ARepairStoppedAtAnyCallIsCompletedByTheNext) {
  // Stopped at its first rename: the journal is on disk and nothing visible yet.
  long firstRename = 0;
  for (long at = 1; at < 200 && firstRename == 0; ++at) {
    Reset();
    ASSERT_EQ(RunStep(at, "kill"), kLCrashExitStatus);
    if (!Journal().empty()) firstRename = at + 1;
  }
  ASSERT_GT(firstRename, 0);
  Reset();
  ASSERT_EQ(RunStep(firstRename, "kill"), kLCrashExitStatus);
  const std::string left = Journal();
  const std::string saved = PathOf("left");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, saved}), 0);
  std::string out;
  ASSERT_EQ(LTestRun({LRecordPeerPath(), "crashrepair", m_business, std::to_string(LONG_MAX)}, &out), 0);
  const long points = std::atol(out.c_str());
  ASSERT_GT(points, 3);
  for (long at = 1; at <= points; ++at) {
    SCOPED_TRACE("repair stopped at call " + std::to_string(at));
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", saved, m_business}), 0);
    ASSERT_EQ(LTestRun({LRecordPeerPath(), "crashrepair", m_business, std::to_string(at)}), kLCrashExitStatus);
    EXPECT_EQ(LRepairStepJournal(m_business.c_str()), Journal().empty() ? LStepJournalRepair::kNone
                                                                        : LStepJournalRepair::kCompleted);
    EXPECT_EQ(State(), After());
  }
}

// Two processes that find one journal at once: one completes it, the other finds it empty.
TEST_F(StepJournalTest, TwoProcessesFindingOneJournalCompleteItOnce) {
  long at = 1;
  for (; at < 200; ++at) {
    Reset();
    ASSERT_EQ(RunStep(at, "kill"), kLCrashExitStatus);
    if (!Journal().empty()) break;
  }
  ASSERT_FALSE(Journal().empty());
  const std::string go = PathOf("go");
  auto peer = [&](const std::string& out) {
    return std::vector<std::string>{LRecordPeerPath(), "repair", m_business, out, go};
  };
  ASSERT_EQ(LTestRunAtOnce({peer(PathOf("a")), peer(PathOf("b"))}, go), (std::vector<int>{0, 0}));
  std::vector<std::string> answers = {LTestReadFile(PathOf("a")), LTestReadFile(PathOf("b"))};
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::string>{"completed\n", "none\n"}));
  EXPECT_EQ(State(), After());
}

// Every opening of a business asks for a repair (each page of the web server does): with no
// journal, or an empty one, it answers at once even while a step holds the step lock; a journal
// left behind is still looked at only under that lock.
TEST_F(StepJournalTest, AnOpeningWaitsForTheStepLockOnlyWhenAJournalWasLeft) {
  const int held = open((m_business + "/Records.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const int timeout = LGetRecordLockTimeout();
  LSetRecordLockTimeout(300);
  EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kNone);
  LTestWriteFile(m_business + "/Records.journal", "");
  EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kNone);
  LTestWriteFile(m_business + "/Records.journal", "quillmere step journal 1\n");
  EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kFailed);
  LSetRecordLockTimeout(timeout);
  close(held);
  EXPECT_NE(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kFailed);
}

// Journals that are cut, damaged, foreign, of another version, or that name paths outside the
// business folder (absolute, "..", through a symbolic link, too deep) are refused: nothing is
// written anywhere, the journal is moved aside and the refusal logged once.
TEST_F(StepJournalTest, BadJournalsAreRefusedAndNeverApplied) {
  const std::string outside = PathOf("Outside");
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  LTestWriteFile(outside + "/x.dat", "Mine=1");
  auto journal = [](std::vector<LStepJournalEntry> entries) {
    std::string text;
    LFormatStepJournal(entries, text);
    return text;
  };
  auto replace = [](const std::string& path) {
    LStepJournalEntry e;
    e.kind = LStepJournalEntry::kReplace;
    e.path = path;
    e.before = LStepJournalHash("Mine=1");
    e.bytes = "Stolen=1";
    return e;
  };
  const std::string good = journal({replace("Totals/Sum.dat")});
  std::string flipped = good;
  flipped[flipped.find("Stolen")] = 's';
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut", good.substr(0, good.size() / 2)},
      {"cut in its first line", good.substr(0, 10)},
      {"damaged", flipped},
      {"foreign", "hello\nworld\n"},
      {"another version", "quillmere step journal 2\n" + good.substr(good.find('\n') + 1)},
      {"absolute path", journal({replace(outside + "/x.dat")})},
      {"dot dot", journal({replace("../Outside/x.dat")})},
      {"dot", journal({replace("./Totals/Sum.dat")})},
      {"empty part", journal({replace("Totals//Sum.dat")})},
      {"too deep", journal({replace("a/b/c/d.dat")})},
      {"through a link", journal({replace("Link/x.dat")})},
      {"a record that is a link", journal({replace("Totals/Link.dat")})},
  };
  LShortString logPath;
  ASSERT_TRUE(LProgramLog().CurrentFilePath(logPath));
  auto refusals = [&logPath] {
    const std::string log = LTestReadFile(logPath.c_str());
    size_t count = 0;
    for (size_t at = log.find("was refused and not applied"); at != std::string::npos;
         at = log.find("was refused and not applied", at + 1))
      ++count;
    return count;
  };
  const size_t refusedBefore = refusals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ASSERT_EQ(symlink(outside.c_str(), (m_business + "/Link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/x.dat").c_str(), (m_business + "/Totals/Link.dat").c_str()), 0);
    LTestWriteFile(m_business + "/Records.journal", c.text);
    const std::string before = State();
    EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kRefused);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(LTestReadFile(outside + "/x.dat"), "Mine=1");
    EXPECT_EQ(access((m_business + "/Records.journal").c_str(), F_OK), -1);
    EXPECT_EQ(LTestReadFile(m_business + "/Records.journal.refused"), c.text);
    // Refused once: the next step lock finds no journal.
    EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kNone);
  }
  EXPECT_EQ(refusals() - refusedBefore, std::size(cases));
  // The good journal applies (its record holds the hashed text).
  Reset();
  LTestWriteFile(m_business + "/Totals/Sum.dat", "Mine=1");
  LTestWriteFile(m_business + "/Records.journal", good);
  EXPECT_EQ(LRepairStepJournal(m_business.c_str()), LStepJournalRepair::kCompleted);
  EXPECT_EQ(LTestReadFile(m_business + "/Totals/Sum.dat"), "Stolen=1");
}

namespace {

int g_journalFailure = 0;
LRecordFileCalls g_realCalls;

bool IsJournal(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = 0;
  return strstr(target, "/Records.journal") != nullptr;
}
ssize_t FailingJournalWrite(int fd, const void* buffer, size_t size) {
  if (IsJournal(fd)) {
    errno = g_journalFailure;
    return -1;
  }
  return g_realCalls.write(fd, buffer, size);
}
int FailingJournalOpen(const char* path, int flags, mode_t mode) {
  if (strstr(path, "/Records.journal")) {
    errno = g_journalFailure;
    return -1;
  }
  return g_realCalls.open(path, flags, mode);
}

}  // namespace

// A step whose journal cannot be written changes nothing and says why in words.
TEST_F(StepJournalTest, AStepWhoseJournalCannotBeWrittenChangesNothingAndSaysWhy) {
  struct Case {
    int error;
    bool atOpen;
    const char* said;
  } cases[] = {
      {ENOSPC, false, "The disk holding the business is full."},
      {EDQUOT, false, "The disk holding the business is full."},
      {EROFS, true, "The business folder cannot be written."},
      {EACCES, true, "The business folder cannot be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Reset();
    LShortString totals;
    ASSERT_TRUE(LOpenTable(totals, m_business.c_str(), "Totals", "ID"));
    g_realCalls = LRecordFileCallTable();
    g_journalFailure = c.error;
    if (c.atOpen) LRecordFileCallTable().open = FailingJournalOpen;
    else LRecordFileCallTable().write = FailingJournalWrite;
    {
      LRecordStoreStep step;
      int64_t sum = 0;
      ASSERT_TRUE(LAddToRecordInt64(totals.c_str(), "Sum", "Total", 5, 0, &sum));
      const std::string docs = m_business + "/Docs";
      LDataRecord doc;
      doc.Bind(docs.c_str(), "1");
      doc.SetString("Amount", "5");
      ASSERT_TRUE(doc.Commit());
      EXPECT_FALSE(step.Commit());
      EXPECT_STREQ(LStoreStepFailure(), c.said);
    }
    LResetRecordFileCalls();
    EXPECT_EQ(State(), Before());
    EXPECT_EQ(Journal(), "");
  }
}

}  // namespace
