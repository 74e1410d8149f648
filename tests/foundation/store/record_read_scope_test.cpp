// Records read again within a read scope: each record file of the scope's tables opened once, every
// change this thread makes seen by the reads that follow it, and another process's change seen by
// the locked changes at once and by plain reads from the next scope on.
#include "foundation/store/record_read_scope.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/store/record_file.h"
#include "tests/foundation/store/record_store_fixture.h"

namespace {

int& g_recordReadScopeRecordReads = LTestRecordReads();

class RecordReadScopeTest : public LRecordStoreTest {
 protected:
  void SetUp() override {
    LRecordStoreTest::SetUp();
    ASSERT_TRUE(LOpenTable(m_other, Folder().c_str(), "Items", "ID"));
    Write("A.dat", "Name=a&Qty=1");
    LTestWriteFile(std::string(m_other.c_str()) + "/B.dat", "Qty=7");
    LRecordFileCallTable().open = LTestCountingOpen;
    g_recordReadScopeRecordReads = 0;
  }

  // The field as a plain read gives it; "<none>" when the record cannot be read.
  static std::string Field(const char* table, const char* key, const char* field = "Qty") {
    LDataRecord record;
    if (!record.Load(table, key)) return "<none>";
    LShortString value;
    record.GetString(field, "<unset>", value);
    return value.c_str();
  }

  LShortString m_other;
};

TEST_F(RecordReadScopeTest, AScopeOpensEachRecordOfItsTablesOnce) {
  {
    LRecordReadScope scope({Table()});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Field(Table(), "A"), "1");
    EXPECT_TRUE(LRecordExists(Table(), "A"));
    EXPECT_EQ(g_recordReadScopeRecordReads, 1);
    // A table the scope does not serve is read each time.
    EXPECT_EQ(Field(m_other.c_str(), "B"), "7");
    EXPECT_EQ(Field(m_other.c_str(), "B"), "7");
    EXPECT_EQ(g_recordReadScopeRecordReads, 3);
    // What this thread saves is what the next read gets, without opening the file again.
    LDataRecord record;
    record.Get(Table(), "A");
    record.SetString("Qty", "2");
    ASSERT_TRUE(record.Commit());
    const int afterSave = g_recordReadScopeRecordReads;
    EXPECT_EQ(Field(Table(), "A"), "2");
    EXPECT_EQ(g_recordReadScopeRecordReads, afterSave);
    // A record that has no file is looked for again each time.
    EXPECT_EQ(Field(Table(), "missing"), "<none>");
    Write("missing.dat", "Qty=5");
    EXPECT_EQ(Field(Table(), "missing"), "5");
  }
  // Outside a scope every read opens the file.
  const int before = g_recordReadScopeRecordReads;
  EXPECT_EQ(Field(Table(), "A"), "2");
  EXPECT_EQ(Field(Table(), "A"), "2");
  EXPECT_EQ(g_recordReadScopeRecordReads, before + 2);
}

struct LSetQty : LRecordChange {
  bool Apply(LDataRecord& record) override {
    record.SetString("Qty", "2");
    return true;
  }
};

TEST_F(RecordReadScopeTest, EveryChangeThisThreadMakesIsSeenByTheReadsThatFollow) {
  struct Case {
    const char* name;
    std::function<void(const char* table)> change;
    const char* qty;  // of A afterwards, "<none>" when it has gone
  };
  const std::vector<Case> cases = {
      {"a save",
       [](const char* table) {
         LDataRecord record;
         record.Get(table, "A");
         record.SetString("Qty", "2");
         ASSERT_TRUE(record.Commit());
       },
       "2"},
      {"a locked change",
       [](const char* table) {
         int64_t sum = 0;
         ASSERT_TRUE(LAddToRecordInt64(table, "A", "Qty", 1, 0, &sum));
       },
       "2"},
      {"a save in a store step",
       [](const char* table) {
         LRecordStoreStep step;
         LDataRecord record;
         record.Get(table, "A");
         record.SetString("Qty", "2");
         ASSERT_TRUE(record.Commit());
         EXPECT_EQ(Field(table, "A"), "2");  // the step's kept text, before its commit
         ASSERT_TRUE(step.Commit());
       },
       "2"},
      {"a batch",
       [](const char* table) {
         LSetQty two;
         LRecordBatch batch(table);
         ASSERT_EQ(batch.Stage("A", two), LRecordBatch::kStaged);
         ASSERT_TRUE(batch.Commit());
       },
       "2"},
      {"a key change",
       [](const char* table) {
         LDataRecord record;
         ASSERT_TRUE(record.Load(table, "A"));
         record.SetKey("C");
         ASSERT_TRUE(record.Commit());
         EXPECT_EQ(Field(table, "C"), "1");
       },
       "<none>"},
      {"a deletion", [](const char* table) { ASSERT_TRUE(LDeleteRecord(table, "A")); }, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)LDeleteRecord(Table(), "C");
    Write("A.dat", "Name=a&Qty=1");
    LRecordReadScope scope({Table()});
    ASSERT_EQ(Field(Table(), "A"), "1");
    ASSERT_TRUE(LRecordExists(Table(), "A"));
    c.change(Table());
    EXPECT_EQ(Field(Table(), "A"), c.qty);
    EXPECT_EQ(LRecordExists(Table(), "A"), strcmp(c.qty, "<none>") != 0);
    EXPECT_EQ(Field(Table(), "A", "Name"), strcmp(c.qty, "<none>") != 0 ? "a" : "<none>");
  }
}

TEST_F(RecordReadScopeTest, AnotherProcessesChangeIsSeenByLockedChangesAtOnceAndByTheNextScope) {
  LTestWriteFile(Folder() + "/go", "");
  auto peerSetsQtyToZero = [&] {
    ASSERT_EQ(LTestRun({LRecordPeerPath(), "set", Table(), "A", "Qty", "1"}), 0);
  };
  {
    LRecordReadScope scope({Table()});
    ASSERT_EQ(Field(Table(), "A"), "1");
    peerSetsQtyToZero();
    // A read-modify-write reads the file under its lock, whatever the scope read before.
    int64_t sum = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "A", "Qty", 5, 0, &sum));
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(Field(Table(), "A"), "5");
    peerSetsQtyToZero();
  }
  LRecordReadScope next({Table()});
  EXPECT_EQ(Field(Table(), "A"), "0");
}

}  // namespace
