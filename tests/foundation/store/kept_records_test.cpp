// Records kept for the process: a record read again is parsed from its kept text without opening
// its file, and every change of its table that the record store makes, in this process or
// another, or inside a store step, is seen by the next read (in a stamp scope too); a figure
// kept over a table and a folder of text files is taken again after any writer of either.
#include "foundation/store/kept_records.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_rewriter.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/store/table_index.h"
#include "tests/foundation/store/record_store_fixture.h"

extern char** environ;

namespace {

int& g_keptRecordsRecordReads = LTestRecordReads();

class KeptRecordsTest : public LRecordStoreTest {
 protected:
  void SetUp() override {
    LRecordStoreTest::SetUp();
    Write("A.dat", "Name=a&Qty=1");
    LRecordFileCallTable().open = LTestCountingOpen;
    g_keptRecordsRecordReads = 0;
  }

  // Qty of the record as a kept read gives it; "<none>" when it cannot be read.
  std::string Kept(const char* key = "A") const {
    LDataRecord record;
    if (!LReadKeptRecord(Table(), key, &record)) return "<none>";
    EXPECT_STREQ(record.Key(), key);
    LShortString value;
    record.GetString("Qty", "<unset>", value);
    return value.c_str();
  }

  // Runs the record store's peer process on the table and waits for it.
  bool RunPeer(std::vector<std::string> args) {
    LTestWriteFile(Folder() + "/go", "");
    args.insert(args.begin(), LRecordPeerPath());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(KeptRecordsTest, ARecordIsReadOnceUntilItsTableChanges) {
  EXPECT_EQ(Kept(), "1");
  EXPECT_EQ(Kept(), "1");
  EXPECT_EQ(g_keptRecordsRecordReads, 1);
  // A file written by hand, outside the record store, is not seen until the table's next change.
  Write("A.dat", "Name=a&Qty=9");
  EXPECT_EQ(Kept(), "1");
  // A change of another record of the table is one: every kept text of the table goes.
  Write("B.dat", "Qty=3");
  LDataRecord other;
  ASSERT_TRUE(other.Load(Table(), "B"));
  other.SetString("Qty", "4");
  ASSERT_TRUE(other.Commit());
  EXPECT_EQ(Kept(), "9");
  EXPECT_EQ(Kept("B"), "4");
  EXPECT_EQ(Kept("missing"), "<none>");
  const int reads = g_keptRecordsRecordReads;
  EXPECT_EQ(Kept(), "9");
  EXPECT_EQ(g_keptRecordsRecordReads, reads);
}

TEST_F(KeptRecordsTest, EveryChangeOfTheRecordStoreIsSeenByTheNextRead) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* qty;  // of A afterwards
  };
  const std::vector<Case> cases = {
      {"a save",
       [&] {
         LDataRecord record;
         record.Get(Table(), "A");
         record.SetString("Qty", "2");
         ASSERT_TRUE(record.Commit());
       },
       "2"},
      {"a locked change",
       [&] {
         int64_t sum = 0;
         ASSERT_TRUE(LAddToRecordInt64(Table(), "A", "Qty", 1, 0, &sum));
       },
       "2"},
      {"a store step, read inside it too",
       [&] {
         LRecordStoreStep step;
         LDataRecord record;
         record.Get(Table(), "A");
         record.SetString("Qty", "2");
         ASSERT_TRUE(record.Commit());
         EXPECT_EQ(Kept(), "2");  // the step's own change, before its commit
         ASSERT_TRUE(step.Commit());
       },
       "2"},
      {"a deletion", [&] { ASSERT_TRUE(LDeleteRecord(Table(), "A")); }, "<none>"},
      {"another process's saves", [&] { ASSERT_TRUE(RunPeer({"set", Table(), "A", "Qty", "3"})); }, "2"},
  };
  // And so inside a stamp scope, which found the table's counter before the change.
  for (const bool scoped : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(scoped ? "in a stamp scope" : "");
      Write("A.dat", "Name=a&Qty=1");
      // The table's next counted change makes the hand-written file the one read and kept.
      Write("Z.dat", "Qty=0");
      ASSERT_TRUE(LDeleteRecord(Table(), "Z"));
      std::optional<LTableStampScope> scope;
      if (scoped) scope.emplace();
      EXPECT_EQ(Kept(), "1") << c.name;
      c.change();
      EXPECT_EQ(Kept(), c.qty) << c.name;
      EXPECT_EQ(Kept(), c.qty) << c.name;
    }
  }
}

TEST_F(KeptRecordsTest, AFigureOfTheTableIsTakenAgainOnlyAfterAChangeInAnyProcess) {
  Write("B.dat", "Qty=5");
  int computed = 0;
  auto sum = [&] {
    std::string text;
    LKeptTableFigure({Table()}, "qty sum", [&](std::string& out) {
      ++computed;
      int total = 0;
      for (const char* key : {"A", "B"}) {
        LDataRecord record;
        if (LDataRecord::ReadFile(Table(), key, &record)) total += static_cast<int>(record.GetInt64("Qty", 0));
      }
      out = std::to_string(total);
    }, text);
    return text;
  };
  EXPECT_EQ(sum(), "6");
  EXPECT_EQ(sum(), "6");
  EXPECT_EQ(computed, 1);
  LDataRecord record;
  record.Get(Table(), "A");
  record.SetString("Qty", "2");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(sum(), "7");
  EXPECT_EQ(computed, 2);
  // The peer saves B three times, its Qty ending at 2.
  ASSERT_TRUE(RunPeer({"set", Table(), "B", "Qty", "3"}));
  EXPECT_EQ(sum(), "4");
  EXPECT_EQ(computed, 3);
  EXPECT_EQ(sum(), "4");
  EXPECT_EQ(computed, 3);
  // Inside a store step the figure is taken each time.
  LRecordStoreStep step;
  (void)sum();
  EXPECT_EQ(computed, 4);
}

TEST_F(KeptRecordsTest, AFigureOverATableAndAFolderOfTextFilesSeesEveryWriterOfEither) {
  const std::string texts = Folder() + "/Texts";
  ASSERT_EQ(mkdir(texts.c_str(), 0700), 0);
  const std::string day = texts + "/day.csv";
  int computed = 0;
  auto figure = [&] {
    std::string text;
    LKeptTableFigure({Table(), texts.c_str()}, "qty and lines", [&](std::string& out) {
      ++computed;
      LDataRecord record;
      out = LDataRecord::ReadFile(Table(), "A", &record) ? std::to_string(record.GetInt64("Qty", 0)) : "-";
      out += " " + LTestReadFile(day);
    }, text);
    return text;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"an append", [&] { ASSERT_TRUE(LAppendToFile(day.c_str(), "2\n", 2, 1000)); }, "1 1\n2\n"},
      {"a rewrite",
       [&] {
         LTextFileRewriter rewriter;
         ASSERT_TRUE(rewriter.Open(day.c_str(), 1000));
         rewriter.WriteText("3\n", 2);
         ASSERT_TRUE(rewriter.Commit());
       },
       "1 3\n"},
      {"an append in a store step",
       [&] {
         LRecordStoreStep step;
         ASSERT_TRUE(LKeepAppendInStoreStep(day.c_str(), "4\n"));
         ASSERT_TRUE(step.Commit());
       },
       "1 1\n4\n"},
      {"a rewrite in a store step",
       [&] {
         LRecordStoreStep step;
         LStepFileRewrite rewrite;
         ASSERT_EQ(rewrite.Open(day.c_str(), LStepFileRewrite::Missing::kRefuse), LStepFileRewrite::Opened::kOpened);
         ASSERT_TRUE(rewrite.Keep("5\n"));
         ASSERT_TRUE(step.Commit());
       },
       "1 5\n"},
      {"a save of the table's record",
       [&] {
         LDataRecord record;
         record.Get(Table(), "A");
         record.SetString("Qty", "6");
         ASSERT_TRUE(record.Commit());
       },
       "6 1\n"},
  };
  for (const Case& c : cases) {
    // Written by hand, then counted as the writers count.
    Write("A.dat", "Name=a&Qty=1");
    LTestWriteFile(day, "1\n");
    LNoteTableChange(Table());
    LNoteFileChange(day.c_str());
    EXPECT_EQ(figure(), "1 1\n") << c.name;
    const int before = computed;
    EXPECT_EQ(figure(), "1 1\n") << c.name;
    EXPECT_EQ(computed, before) << c.name;
    c.change();
    EXPECT_EQ(figure(), c.after) << c.name;
    EXPECT_EQ(figure(), c.after) << c.name;
    EXPECT_EQ(computed, before + 1) << c.name;
  }
}

}  // namespace
