// Look-up tables of record tables: saves keep them without a rebuild, every change they did not
// take in is found by the next reader, and the file text carries any bytes.
#include "foundation/store/table_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "foundation/store/table_scan.h"
#include "tests/foundation/store/record_store_fixture.h"

namespace {

// The terms of a record of the test table: the comma-separated parts of its Tags field.
void TagTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LLongString tags;
  record.GetLongString("Tags", "", tags);
  std::string_view rest = tags.View();
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    if (!part.empty()) terms.emplace_back(part);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

class TableIndexTest : public LRecordStoreTest {
 protected:
  void SetUp() override {
    LRecordStoreTest::SetUp();
    ASSERT_TRUE(LOpenTable(m_things, Folder().c_str(), "Things", "ID"));
    LRegisterTableIndex("Things", TagTerms);
  }
  void TearDown() override {
    LRegisterTableIndex("Things", nullptr);
    LRecordStoreTest::TearDown();
  }

  void Save(const char* key, const char* tags) {
    LDataRecord record;
    record.Get(m_things, key);
    record.SetString("Tags", tags);
    ASSERT_TRUE(record.Commit());
  }
  std::vector<std::string> Find(const char* term) {
    std::vector<std::string> keys;
    EXPECT_TRUE(LFindIndexedKeys(m_things, term, keys));
    return keys;
  }
  // What a full scan finds for the term, in the look-up's key order.
  std::vector<std::string> Scan(const char* term) {
    std::vector<std::string> keys, terms;
    LDataTableScan scan(m_things);
    for (; scan.Record().IsBound(); scan.Next()) {
      terms.clear();
      TagTerms(scan.Record(), terms);
      if (std::find(terms.begin(), terms.end(), term) != terms.end()) keys.emplace_back(scan.Record().Key());
    }
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return keys;
  }
  // The look-up file's identity: a rebuild replaces the file, a kept table only grows.
  ino_t LookupInode() {
    struct stat status {};
    return stat((std::string(m_things.c_str()) + "/.lookup").c_str(), &status) == 0 ? status.st_ino : 0;
  }
  void ExpectLikeAScan(std::initializer_list<const char*> terms) {
    for (const char* term : terms) EXPECT_EQ(Find(term), Scan(term)) << term;
  }

  LShortString m_things;
};

using Keys = std::vector<std::string>;

TEST_F(TableIndexTest, SavesKeepTheTableSoReadersNeverRebuildIt) {
  Save("10", "red");
  Save("9", "red,blue");
  EXPECT_EQ(Find("red"), (Keys{"9", "10"}));  // built by this first look-up; shorter keys first
  const ino_t built = LookupInode();
  ASSERT_NE(built, 0u);

  const std::function<void()> steps[] = {
      [&] { Save("11", "blue"); },                          // a new record under a key
      [&] {                                                 // a numbered record
        LDataRecord record;
        record.CreateIn(m_things);
        record.SetString("Tags", "red");
        ASSERT_TRUE(record.Commit());
      },
      [&] { Save("9", "blue,green"); },                     // terms change: red goes, green comes
      [&] {                                                 // a key change moves the entries
        LDataRecord record;
        ASSERT_TRUE(record.Load(m_things, "10"));
        record.SetKey("12");
        ASSERT_TRUE(record.Commit());
      },
      [&] { ASSERT_TRUE(LDeleteRecord(m_things, "11")); },  // a deletion
      [&] {                                                 // a locked change of a field that is no term
        LDataRecord record;
        record.Bind(m_things, "9");
        struct LNote : LRecordChange {
          bool Apply(LDataRecord& r) override {
            r.SetString("Note", "x");
            return true;
          }
        } note;
        ASSERT_TRUE(record.CommitWithChange(note));
      },
  };
  for (const auto& step : steps) {
    step();
    ExpectLikeAScan({"red", "blue", "green"});
  }
  EXPECT_EQ(Find("red"), (Keys{"1", "12"}));
  EXPECT_EQ(Find("blue"), (Keys{"9"}));
  EXPECT_EQ(LookupInode(), built);
}

TEST_F(TableIndexTest, AChangeTheTableDidNotTakeInIsFoundByTheNextReader) {
  const std::string lookup = std::string(m_things.c_str()) + "/.lookup";
  struct Case {
    const char* what;
    std::function<void(const char* key)> change;  // records key with the tag "new"
  };
  const Case cases[] = {
      {"a process that never named the terms",
       [&](const char* key) {
         LRegisterTableIndex("Things", nullptr);
         Save(key, "new");
         LRegisterTableIndex("Things", TagTerms);
       }},
      {"a line that is not the file's",
       [&](const char* key) {
         Save(key, "new");
         LTestWriteFile(lookup, LTestReadFile(lookup) + "junk\n");
       }},
      {"a last stamp cut off",
       [&](const char* key) {
         Save(key, "new");
         std::string text = LTestReadFile(lookup);
         LTestWriteFile(lookup, text.substr(0, text.size() - 3));
       }},
      {"a removed look-up file",
       [&](const char* key) {
         Save(key, "new");
         unlink(lookup.c_str());
       }},
      {"a removed change counter",
       [&](const char* key) {
         unlink((std::string(m_things.c_str()) + "/.changes").c_str());
         Save(key, "new");
       }},
      {"a save while another holds the index lock",
       [&](const char* key) {
         LHeldLock held(std::string(m_things.c_str()) + "/.changes", LOCK_SH);
         Save(key, "new");
       }},
  };
  Save("1", "old");
  int n = 100;
  for (const Case& c : cases) {
    ASSERT_EQ(Find("old"), (Keys{"1"})) << c.what;
    const std::string key = std::to_string(n++);
    c.change(key.c_str());
    const Keys found = Find("new");
    EXPECT_EQ(found, Scan("new")) << c.what;
    EXPECT_NE(std::find(found.begin(), found.end(), key), found.end()) << c.what;
  }
}

TEST_F(TableIndexTest, ASaveInsideALockedChangeOfTheSameTableIsNotLost) {
  Save("1", "a");
  ASSERT_EQ(Find("a"), (Keys{"1"}));
  struct LSaveAnother : LRecordChange {
    const char* folder;
    bool Apply(LDataRecord& record) override {
      LDataRecord other;
      other.Get(folder, "2");
      other.SetString("Tags", "a");
      record.SetString("Tags", "a,b");
      return other.Commit();
    }
  } change;
  change.folder = m_things.c_str();
  LDataRecord record;
  record.Bind(m_things, "1");
  ASSERT_TRUE(record.CommitWithChange(change));
  EXPECT_EQ(Find("a"), (Keys{"1", "2"}));
  EXPECT_EQ(Find("b"), (Keys{"1"}));
}

TEST_F(TableIndexTest, ATableThatIsMostlyDifferencesIsWrittenAgain) {
  Save("1", "kept");
  ASSERT_EQ(Find("kept"), (Keys{"1"}));
  // Two megabytes of a record that came and went, then the stamp of the counter as it stands.
  const std::string lookup = std::string(m_things.c_str()) + "/.lookup";
  const std::string counter = LTestReadFile(std::string(m_things.c_str()) + "/.changes");
  ASSERT_EQ(counter.size(), 64u);
  uint64_t count = 0;
  memcpy(&count, counter.data() + 24, sizeof count);
  std::string text = LTestReadFile(lookup);
  text.resize(text.rfind('=', text.size() - 2));
  for (int i = 0; i < 100000; ++i) text += "+gone\t2\n-gone\t2\n";
  text += "=" + counter.substr(8, 16) + ":" + std::to_string(count) + "\n";
  LTestWriteFile(lookup + ".new", text);  // replaced whole, as the store replaces it
  ASSERT_EQ(rename((lookup + ".new").c_str(), lookup.c_str()), 0);
  Save("2", "kept");  // kept by appending; this process reads the file again
  EXPECT_EQ(Find("kept"), (Keys{"1", "2"}));
  EXPECT_EQ(Find("gone"), Keys{});
  EXPECT_LT(LTestReadFile(lookup).size(), 1000u);
  Save("3", "kept");  // the written table is kept as before
  EXPECT_EQ(Find("kept"), (Keys{"1", "2", "3"}));
}

TEST_F(TableIndexTest, ATableCopiedWithItsLookUpFilesIsLookedAtAfresh) {
  Save("1", "old");
  ASSERT_EQ(Find("old"), (Keys{"1"}));
  // A copy of the folder, as a backup or a copied business makes it, whose records then differ
  // from what the copied look-up file says (a copy taken while a record was being saved).
  const std::string copy = Folder() + "/copy/Things";
  ASSERT_EQ(LTestRun({"/bin/mkdir", "-p", Folder() + "/copy"}), 0);
  ASSERT_EQ(LTestRun({"/bin/cp", "-a", m_things.c_str(), copy}), 0);
  LTestWriteFile(copy + "/1.dat", "Tags=new");
  std::vector<std::string> keys;
  ASSERT_TRUE(LFindIndexedKeys(copy.c_str(), "new", keys));
  EXPECT_EQ(keys, (Keys{"1"}));
  EXPECT_EQ(Find("old"), (Keys{"1"}));  // the original is its own
}

TEST_F(TableIndexTest, TermsAndKeysHoldAnyBytes) {
  const char* term = "tab\tline\nper%cent \x7f\xc3\xa9";
  Save("key with/slash%", term);
  ASSERT_EQ(Find(term), (Keys{"key with/slash%"}));
  Save("2", term);  // appended by the keeper, read back by this process's copy
  EXPECT_EQ(Find(term), (Keys{"2", "key with/slash%"}));
}

TEST_F(TableIndexTest, TablesWithoutTermsAreNotLookedUp) {
  std::vector<std::string> keys{"stale"};
  EXPECT_FALSE(LFindIndexedKeys(Table(), "x", keys));
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(Entries(), std::vector<std::string>{});  // nothing was made in the folder
}

// The change stamp that readers keep derived copies by: every change of another process counts,
// once, and a table gets its counter at the first reading of the stamp.
TEST_F(TableIndexTest, TheChangeStampCountsEveryChangeOfAnotherProcess) {
  std::string epoch, later;
  unsigned long long before = 0, after = 0;
  ASSERT_TRUE(LReadTableChangeStamp(Table(), epoch, before));
  EXPECT_EQ(epoch.size(), 16u);
  LTestWriteFile(Folder() + "/go", "");
  std::string out;
  ASSERT_EQ(LTestRun({LRecordPeerPath(), "set", Table(), "Acme", "Balance", "3"}, &out), 0) << out;
  ASSERT_TRUE(LReadTableChangeStamp(Table(), later, after));
  EXPECT_EQ(later, epoch);
  EXPECT_EQ(after, before + 3);
  ASSERT_TRUE(LDeleteRecord(Table(), "Acme"));
  ASSERT_TRUE(LReadTableChangeStamp(Table(), later, after));
  EXPECT_EQ(after, before + 4);
}

}  // namespace
