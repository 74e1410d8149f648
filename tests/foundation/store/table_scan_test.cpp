// Table scans: which files are records, saving changes on the way, and the end of a scan.
#include "foundation/store/table_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/foundation/store/record_store_fixture.h"

namespace {

using TableScan = LRecordStoreTest;

std::set<std::string> TableScanKeysOf(const char* table) {
  std::set<std::string> keys;
  LDataRecord record;
  LDataRecordIterator* it = LDataRecordIterator::Create(table, &record);
  while (record.IsBound()) {
    EXPECT_STREQ(record.Key(), record.FileKey());
    keys.insert(record.Key());
    it->Next(&record);
  }
  delete it;
  return keys;
}

TEST_F(TableScan, YieldsOnlyReadableRecordFilesNamedByTheirKeys) {
  Write("1.dat", "A=1");
  Write("notes.txt", "A=1");
  Write("2.dat", "A=%4");          // not a whole record file
  Write("a%20b.dat", "A=1");       // the key "a b"
  Write("a+b.dat", "A=1");         // decodes to "a b" too, but is not its file
  Write("c%2f.dat", "A=1");        // lower-case escape: not the file of "c/"
  Write("Upper.DAT", "A=1");       // not the file of "Upper"
  Write(".record-x1Y2z3", "A=1");  // a temporary file of a save
  Write("__MACOSX.dat", "A=1");
  ASSERT_EQ(mkdir(FileOf("sub.dat").c_str(), 0700), 0);
  EXPECT_EQ(TableScanKeysOf(Table()), (std::set<std::string>{"1", "a b"}));
}

// One record serves the whole scan: each record read into it must hold its own fields alone,
// whether the one before had more fields, fewer, empty values, duplicate names or changes.
TEST_F(TableScan, EachRecordHoldsExactlyItsOwnFields) {
  const std::map<std::string, std::string> texts = {
      {"1", "A=1&B=two%20words&C=3&D=&E=5"}, {"2", "Z=9"},   {"3", "A=&A=second&B=%26"},
      {"4", ""},                              {"5", "Long=" + std::string(5000, 'x') + "&S=s"}, {"6", "B=b"}};
  for (const auto& [key, text] : texts) Write(key + ".dat", text);
  auto fieldsOf = [](const LDataRecord& record) {
    std::string out;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next)
      out += std::string(f->m_name) + "=" + f->m_value.c_str() + (f->m_modified || f->m_deleted ? "*" : "") + ";";
    return out;
  };
  std::set<std::string> seen;
  for (LDataTableScan scan(Table()); scan.Record().IsBound(); scan.Next()) {
    LDataRecord& record = scan.Record();
    LDataRecord loaded;
    ASSERT_TRUE(loaded.Load(Table(), record.Key()));
    EXPECT_EQ(fieldsOf(record), fieldsOf(loaded)) << record.Key();
    EXPECT_FALSE(record.IsDirty());
    seen.insert(record.Key());
    if (std::string(record.Key()) == "1") {
      record.SetString("B", "changed");
      record.DeleteField("C");
    }
  }
  EXPECT_EQ(seen.size(), texts.size());
  EXPECT_EQ(Read("1.dat"), "A=1&B=changed&D=&E=5");
  EXPECT_EQ(Read("6.dat"), "B=b");
}

TEST_F(TableScan, ALockedFileIsSkipped) {
  Write("1.dat", "A=1");
  Write("2.dat", "A=2");
  LHeldLock held(FileOf("2.dat"), LOCK_EX);
  ASSERT_GE(held.fd, 0);
  EXPECT_EQ(TableScanKeysOf(Table()), std::set<std::string>{"1"});
}

TEST_F(TableScan, ChangesAreSavedWhenTheScanMovesOn) {
  Write("1.dat", "A=1");
  Write("2.dat", "A=2");
  {
    LDataTableScan scan(Table());
    while (scan.Record().IsBound()) {
      scan.Record().SetInt("Seen", 1);
      if (!scan.Next()) break;
    }
    EXPECT_FALSE(scan.Iterator().HadSaveFailure());
  }
  EXPECT_EQ(Read("1.dat"), "A=1&Seen=1");
  EXPECT_EQ(Read("2.dat"), "A=2&Seen=1");
}

TEST_F(TableScan, TheLastRecordIsSavedByTheScansEnd) {
  Write("1.dat", "A=1");
  {
    LDataTableScan scan(Table());
    ASSERT_TRUE(scan.Record().IsBound());
    scan.Record().SetInt("A", 5);
  }
  EXPECT_EQ(Read("1.dat"), "A=5");
}

TEST_F(TableScan, AFailedSaveDuringAScanIsReported) {
  Write("1.dat", "A=1");
  Write("2.dat", "A=2");
  LDataTableScan scan(Table());
  ASSERT_TRUE(scan.Record().IsBound());
  std::string first = scan.Record().Key();
  scan.Record().SetInt("A", 9);
  LHeldLock held(FileOf(first + ".dat"), LOCK_SH);
  scan.Next();
  EXPECT_TRUE(scan.Iterator().HadSaveFailure());
  EXPECT_EQ(Read(first + ".dat"), "A=" + first);
}

TEST_F(TableScan, EmptyAndMissingTables) {
  EXPECT_TRUE(IsTableEmpty(Table()));
  Write("x.txt", "A=1");
  EXPECT_TRUE(IsTableEmpty(Table()));
  std::string missing = Folder() + "/Missing";
  EXPECT_TRUE(IsTableEmpty(missing.c_str()));
  LDataTableScan scan(missing.c_str());
  EXPECT_FALSE(scan.Record().IsBound());
  Write("1.dat", "");
  EXPECT_FALSE(IsTableEmpty(Table()));
}

}  // namespace
