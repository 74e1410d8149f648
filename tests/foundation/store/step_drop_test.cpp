// A store step that ends without Commit, or is abandoned, drops what it keeps: records, deletions,
// appends and rewrites stay as they were, its locks go at once, no journal is left, and only the
// counters of an early scope and what a forced commit already wrote stay. A nested step that is
// dropped after keeping something drops the outer step whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_scan.h"
#include "tests/foundation/store/record_store_fixture.h"

namespace {

class StepDrop : public LRecordStoreTest {
 protected:
  void SetUp() override {
    LRecordStoreTest::SetUp();
    ASSERT_TRUE(LOpenTable(m_misc, Folder().c_str(), "Misc", "ID"));
    Write("a.dat", "Balance=1");
    Write("gone.dat", "Keep=1");
    LTestWriteFile(std::string(m_misc.c_str()) + "/Counter.dat", "Number=7");
    // A text file of a folder beside the tables, as the ledger's day files are.
    ASSERT_EQ(mkdir((Folder() + "/Ledger").c_str(), 0700), 0);
    m_log = Folder() + "/Ledger/Log.txt";
    LTestWriteFile(m_log, "first\n");
  }

  // A save of each kind the step keeps: a replacement, a creation, a deletion, an append, a
  // rewrite of a text file, and a counter taken in an early scope.
  void KeepOneOfEach() {
    int64_t result = 0;
    {
      LStoreStepEarlyScope early;
      ASSERT_TRUE(LAddToRecordInt64(m_misc.c_str(), "Counter", "Number", 1, 0, &result));
    }
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    LDataRecord fresh;
    fresh.Bind(Table(), "new");
    fresh.SetString("Made", "1");
    ASSERT_TRUE(fresh.Commit());
    ASSERT_TRUE(LDeleteRecord(Table(), "gone"));
    ASSERT_TRUE(LKeepAppendInStoreStep(m_log.c_str(), "second\n"));
  }

  void ExpectAsBefore() {
    EXPECT_EQ(Read("a.dat"), "Balance=1");
    EXPECT_EQ(Read("gone.dat"), "Keep=1");
    EXPECT_FALSE(LRecordExists(Table(), "new"));
    EXPECT_EQ(LTestReadFile(m_log), "first\n");
    EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
    // Only the step's files remain; no temporary file is left behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dat", "gone.dat"}));
  }

  std::string Counter() const { return LTestReadFile(std::string(m_misc.c_str()) + "/Counter.dat"); }

  LShortString m_misc;
  std::string m_log;
};

TEST_F(StepDrop, AStepEndedWithoutCommitOrAbandonedKeepsOnlyItsEarlyCounters) {
  for (const bool abandon : {false, true}) {
    SCOPED_TRACE(abandon ? "abandoned" : "ended");
    {
      LRecordStoreStep step;
      KeepOneOfEach();
      if (abandon) {
        step.Abandon();
        EXPECT_TRUE(LIsStoreStepOpen());
        // Seen from this thread too: the step keeps nothing more.
        LDataRecord seen;
        ASSERT_TRUE(seen.Load(Table(), "a"));
        EXPECT_EQ(seen.GetInt64("Balance", 0), 1);
      }
    }
    ExpectAsBefore();
  }
  // Each step's number is used up: a process may have handed it out already.
  EXPECT_EQ(Counter(), "Number=9");
}

// A record the dropped step held is another thread's at once, and that thread's save is what the
// file holds afterwards: nothing of the dropped step comes after it.
TEST_F(StepDrop, AnotherThreadWaitingForADroppedRecordGetsItWithItsOwnChange) {
  LSetRecordLockTimeout(10000);
  std::atomic<bool> kept{false};
  bool saved = false;
  std::thread other;
  {
    LRecordStoreStep step;
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    other = std::thread([&] {
      kept = true;
      int64_t sum = 0;
      saved = LAddToRecordInt64(Table(), "a", "Balance", 100, 0, &sum);
    });
    while (!kept) std::this_thread::yield();
    step.Abandon();
    other.join();
    EXPECT_TRUE(step.Commit());  // nothing kept since: a commit of nothing
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(Read("a.dat"), "Balance=101");
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}

// What a forced commit wrote stays (it is on disk, and may be read by others); what the step kept
// after it is dropped. Nothing of the step is written twice.
TEST_F(StepDrop, ADropAfterAForcedCommitLeavesTheCommittedPartOnce) {
  {
    LRecordStoreStep step;
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    ASSERT_TRUE(LFlushRecordStoreStep());
    EXPECT_EQ(Read("a.dat"), "Balance=6");
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    ASSERT_TRUE(LDeleteRecord(Table(), "gone"));
  }
  EXPECT_EQ(Read("a.dat"), "Balance=6");
  EXPECT_EQ(Read("gone.dat"), "Keep=1");
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}

TEST_F(StepDrop, ANestedStepDroppedAfterKeepingSomethingDropsTheOuterStep) {
  {
    LRecordStoreStep outer;
    KeepOneOfEach();
    {
      LRecordStoreStep inner;
      int64_t result = 0;
      ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 1, 0, &result));
    }  // ends without Commit
    // No commit is forced on the way of a step that drops.
    EXPECT_FALSE(LFlushRecordStoreStep());
    EXPECT_FALSE(outer.Commit());
    EXPECT_STRNE(LStoreStepFailure(), "");
    // The outer step goes on afresh after its failed Commit.
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 2, 0, &result));
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(Read("a.dat"), "Balance=3");
  EXPECT_EQ(Read("gone.dat"), "Keep=1");
  EXPECT_FALSE(LRecordExists(Table(), "new"));
  EXPECT_EQ(Counter(), "Number=8");
}

// A nested operation that refused before it wrote anything leaves the batch around it to commit.
TEST_F(StepDrop, ANestedStepThatKeptNothingLeavesTheOuterStepAsItIs) {
  {
    LRecordStoreStep outer;
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    { LRecordStoreStep refused; }
    {
      LRecordStoreStep committed;
      ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 1, 0, &result));
      EXPECT_TRUE(committed.Commit());
    }
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(Read("a.dat"), "Balance=7");
}

// Saves after a Commit are kept again, and a step that ends after them drops them.
TEST_F(StepDrop, SavesAfterACommitAreDroppedUnlessCommittedAgain) {
  {
    LRecordStoreStep step;
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    ASSERT_TRUE(step.Commit());
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
  }
  EXPECT_EQ(Read("a.dat"), "Balance=6");
}

// Work registered for the commit is not run by a drop; its dropped function is, so that what it
// gathered is forgotten, and a rewrite of a text file goes with the step.
TEST_F(StepDrop, ADropRunsTheDroppedWorkInsteadOfTheWorkBeforeCommit) {
  struct Work {
    int runs = 0, drops = 0;
  } work;
  {
    LRecordStoreStep step;
    ASSERT_TRUE(LRunBeforeStoreStepCommit([](void* w) { ++static_cast<Work*>(w)->runs; }, &work,
                                          [](void* w) { ++static_cast<Work*>(w)->drops; }));
    LStepFileRewrite rewrite;
    ASSERT_EQ(rewrite.Open(m_log.c_str(), LStepFileRewrite::Missing::kRefuse), LStepFileRewrite::Opened::kOpened);
    ASSERT_TRUE(rewrite.Keep("rewritten\n"));
  }
  EXPECT_EQ(work.runs, 0);
  EXPECT_EQ(work.drops, 1);
  EXPECT_EQ(LTestReadFile(m_log), "first\n");
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}

// A step of a business whose step lock another thread's step holds waits for it within the record
// lock time-out, then fails its saves (a new record as well as a change of the held one) and is
// dropped: nothing of it is written, and the other step's change is what the files hold afterwards.
TEST_F(StepDrop, AStepRefusedARecordAnotherThreadsStepHoldsIsDroppedWhole) {
  LSetRecordLockTimeout(200);
  std::atomic<bool> holding{false}, done{false};
  bool committed = false;
  std::thread other([&] {
    LRecordStoreStep step;
    int64_t sum = 0;
    if (!LAddToRecordInt64(Table(), "a", "Balance", 100, 0, &sum)) return;
    holding = true;
    while (!done) std::this_thread::yield();
    committed = step.Commit();
  });
  while (!holding) std::this_thread::yield();
  {
    LRecordStoreStep step;
    LDataRecord fresh;
    fresh.Bind(Table(), "new");
    fresh.SetString("Made", "1");
    EXPECT_FALSE(fresh.Commit());
    int64_t result = 0;
    EXPECT_FALSE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    step.Abandon();
  }
  done = true;
  other.join();
  LSetRecordLockTimeout(10000);
  EXPECT_TRUE(committed);
  EXPECT_EQ(Read("a.dat"), "Balance=101");
  EXPECT_FALSE(LRecordExists(Table(), "new"));
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}

// A commit forced inside a nested step writes what the whole step kept up to it, once; a drop of
// the nested step after it drops only what was kept since, and the outer step's failed Commit
// writes nothing again.
TEST_F(StepDrop, ADropAfterACommitForcedInANestedStepWritesNothingTwice) {
  {
    LRecordStoreStep outer;
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
    {
      LRecordStoreStep inner;
      ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 10, 0, &result));
      ASSERT_TRUE(LFlushRecordStoreStep());
      EXPECT_EQ(Read("a.dat"), "Balance=16");
      ASSERT_TRUE(LDeleteRecord(Table(), "gone"));
    }  // ends without Commit after keeping the deletion
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(Read("a.dat"), "Balance=16");
  EXPECT_EQ(Read("gone.dat"), "Keep=1");
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}

}  // namespace

// A new numbered record is kept like any other: it takes the lowest free number at its save, is
// seen by this thread's scan, and is on file only once the step commits. A file another writer
// made under its number meanwhile fails the commit, and that writer's file keeps its own text.
TEST_F(StepDrop, ANumberedRecordIsKeptUntilTheCommitAndNeverTakesAnotherWritersFile) {
  auto keepTwo = [&](LDataRecord& first, LDataRecord& second) {
    first.CreateIn(Table());
    first.SetString("Name", "One");
    ASSERT_TRUE(first.Commit());
    second.CreateIn(Table());
    second.SetString("Name", "Two");
    ASSERT_TRUE(second.Commit());
    EXPECT_STREQ(first.Key(), "1");
    EXPECT_STREQ(second.Key(), "2");
    EXPECT_NE(access(FileOf("1.dat").c_str(), F_OK), 0);
    std::vector<std::string> seen;
    LDataRecord scanned;
    for (LDataRecordIterator scan(Table(), &scanned); scanned.IsBound(); scan.Next(&scanned)) seen.push_back(scanned.Key());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "a", "gone"}));
  };
  {
    LRecordStoreStep step;
    LDataRecord first, second;
    keepTwo(first, second);
  }
  ExpectAsBefore();
  {
    LRecordStoreStep step;
    LDataRecord first, second;
    keepTwo(first, second);
    ASSERT_TRUE(step.Commit());
  }
  EXPECT_EQ(Read("1.dat"), "Name=One");
  EXPECT_EQ(Read("2.dat"), "Name=Two");
  {
    LRecordStoreStep step;
    LDataRecord third;
    third.CreateIn(Table());
    third.SetString("Name", "Three");
    ASSERT_TRUE(third.Commit());
    EXPECT_STREQ(third.Key(), "3");
    Write("3.dat", "Name=Elsewhere");
    EXPECT_FALSE(step.Commit());
  }
  EXPECT_EQ(Read("3.dat"), "Name=Elsewhere");
  EXPECT_TRUE(LStepJournalIsEmpty(Folder().c_str()));
}
