// Look-up tables of record tables: saves keep them without a rebuild, every change they did not
// take in is found by the next reader, the file text carries any bytes, a look-up of a large table
// (in this process and in a fresh one, whole or read in parts at once) agrees with a scan, a
// grown tail is merged into the base, a damaged file is rebuilt, and look-ups made by several
// threads while another process saves see the table as it stood at some moment of each look-up.
#include "foundation/store/table_index.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/parallel_parts.h"
#include "tests/foundation/store/record_store_fixture.h"
#include "tests/helpers/tag_changes.h"

namespace {

constexpr LTableIndexTerms TagTerms = LTestTagTerms;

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
  // Every (term, key) of the terms starting with prefix: the look-up's range (the same whether
  // taken whole or handed out entry by entry), and a full scan's in the range's order.
  std::vector<std::pair<std::string, std::string>> FindRange(const char* prefix) {
    std::vector<std::pair<std::string, std::string>> entries, handed;
    EXPECT_TRUE(LFindIndexedRange(m_things, prefix, entries));
    EXPECT_TRUE(LForEachIndexedEntry(
        m_things, prefix, [&] { handed.clear(); },
        [&](std::string_view term, std::string_view key) { handed.emplace_back(term, key); }));
    EXPECT_EQ(InRangeOrder(handed), entries) << prefix;
    // In parts, each into its own share, the shares gathered in order.
    std::vector<std::vector<std::pair<std::string, std::string>>> parts;
    EXPECT_TRUE(LForEachIndexedEntryInParts(
        m_things, prefix, [&](size_t count, size_t) { parts.assign(count, {}); },
        [&](size_t part, std::string_view term, std::string_view key) { parts[part].emplace_back(term, key); }));
    handed.clear();
    for (const auto& part : parts) handed.insert(handed.end(), part.begin(), part.end());
    EXPECT_EQ(InRangeOrder(handed), entries) << prefix;
    m_lastParts = parts.size();
    return entries;
  }
  static std::vector<std::pair<std::string, std::string>> InRangeOrder(std::vector<std::pair<std::string, std::string>> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return a.second.size() != b.second.size() ? a.second.size() < b.second.size() : a.second < b.second;
    });
    return entries;
  }
  std::vector<std::pair<std::string, std::string>> ScanRange(const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> terms;
    LDataTableScan scan(m_things);
    for (; scan.Record().IsBound(); scan.Next()) {
      terms.clear();
      TagTerms(scan.Record(), terms);
      std::sort(terms.begin(), terms.end());
      terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
      for (const std::string& term : terms)
        if (term.compare(0, prefix.size(), prefix) == 0) entries.emplace_back(term, scan.Record().Key());
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return a.second.size() != b.second.size() ? a.second.size() < b.second.size() : a.second < b.second;
    });
    return entries;
  }
  // The look-up file's identity: a rebuild replaces the file, a kept table only grows.
  ino_t LookupInode() {
    struct stat status {};
    return stat((std::string(m_things.c_str()) + "/.lookup").c_str(), &status) == 0 ? status.st_ino : 0;
  }
  void ExpectLikeAScan(std::initializer_list<const char*> terms) {
    for (const char* term : terms) EXPECT_EQ(Find(term), Scan(term)) << term;
  }
  // The look-ups of a fresh process (the record store's peer), one line per term as Scan would
  // give them ("TERM: KEY KEY ...").
  std::string FindInAnotherProcess(const std::vector<std::string>& terms) {
    std::vector<std::string> argv{LRecordPeerPath(), "find", m_things.c_str()};
    argv.insert(argv.end(), terms.begin(), terms.end());
    std::string out;
    EXPECT_EQ(LTestRun(argv, &out), 0);
    return out;
  }
  std::string ScanLines(const std::vector<std::string>& terms) {
    std::string lines;
    for (const std::string& term : terms) {
      lines += term + ":";
      for (const std::string& key : Scan(term.c_str())) lines += " " + key;
      lines += "\n";
    }
    return lines;
  }
  // Writes count records "p1" ... by hand, before the table's first look-up builds it from them:
  // a base of many blocks. Record i has two colours, a term "t<i mod 300>" shared by about ten
  // records, and every 97th the term "rare".
  void WriteLargeTable(int count) {
    for (int i = 1; i <= count; ++i) {
      std::string tags = std::string(kLTestTags[i % 5]) + "," + kLTestTags[(i / 5) % 5] + ",t" + std::to_string(i % 300);
      if (i % 97 == 0) tags += ",rare";
      LTestWriteFile(std::string(m_things.c_str()) + "/p" + std::to_string(i) + ".dat", "Tags=" + tags);
    }
  }
  std::string LookupPath() const { return std::string(m_things.c_str()) + "/.lookup"; }
  // Makes the changes of the tag sequence one by one, at most limit, while more(n), asked after
  // change n, answers true; the number made, with the look-up file's greatest size meanwhile in
  // *longest.
  int MakeTagChanges(int limit, off_t* longest, const std::function<bool(int)>& more) {
    LTestTagTable model;
    for (int n = 0; n < limit; ++n) {
      const LTestTagChange change = LTestTagChangeAt(n, model);
      if (!LTestMakeTagChange(m_things, change)) {
        ADD_FAILURE() << "change " << n << " was not made";
        return n;
      }
      LTestApplyTagChange(change, model);
      struct stat status {};
      EXPECT_EQ(stat(LookupPath().c_str(), &status), 0);
      *longest = std::max(*longest, status.st_size);
      if (!more(n)) return n + 1;
    }
    return limit;
  }

  LShortString m_things;
  size_t m_lastParts = 0;  // of the last FindRange read in parts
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

// A store step's commit tells the look-up table every change of its records from the texts it
// holds: records saved twice, created and then changed, deleted and made again within the step,
// with a record of another table between them.
TEST_F(TableIndexTest, AStoreStepKeepsTheTableThroughEveryChangeOfItsCommit) {
  LShortString others;
  ASSERT_TRUE(LOpenTable(others, Folder().c_str(), "Others", "ID"));
  Save("1", "red");
  Save("2", "red");
  Save("3", "blue");
  ASSERT_EQ(Find("red"), (Keys{"1", "2"}));
  const ino_t built = LookupInode();
  {
    LRecordStoreStep step;
    Save("1", "blue");
    Save("2", "green");
    Save("4", "red");        // created in the step ...
    Save("4", "red,green");  // ... and changed again
    LDataRecord other;
    other.Get(others, "x");
    other.SetString("Tags", "red");
    ASSERT_TRUE(other.Commit());
    Save("2", "red,green");  // a second save of one record
    ASSERT_TRUE(LDeleteRecord(m_things, "3"));
    Save("3", "green");  // deleted, then made again
    // The step's own look-ups see what it keeps, before the commit.
    EXPECT_EQ(FindRange(""), ScanRange(""));
    ASSERT_TRUE(step.Commit());
  }
  ExpectLikeAScan({"red", "blue", "green"});
  EXPECT_EQ(Find("red"), (Keys{"2", "4"}));
  EXPECT_EQ(Find("green"), (Keys{"2", "3", "4"}));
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
  Save("2", "kept");  // differences not written by the store fail their checks: rebuilt, not kept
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

// Terms before, between and after those of the table, terms whose entries fill many blocks, and a
// term that is the start of another.
const std::vector<std::string> kLargeTableTerms = {"red", "green", "blue", "amber", "plum", "rare", "t0", "t150",
                                                   "t299", "t3", "a", "absent", "zzz", "", "t"};

TEST_F(TableIndexTest, ALookUpInALargeTableAgreesWithAScanInThisAndAFreshProcess) {
  WriteLargeTable(3000);
  ASSERT_EQ(Find("rare"), Scan("rare"));  // the first look-up builds the table
  struct stat built {};
  ASSERT_EQ(stat(LookupPath().c_str(), &built), 0);
  ASSERT_GT(built.st_size, 20 * 4096) << "a base of many blocks";
  EXPECT_EQ(FindInAnotherProcess(kLargeTableTerms), ScanLines(kLargeTableTerms));

  // Saves, deletions and key changes land in the tail, over records of the base and new ones.
  LTestTagTable model;
  for (int n = 0; n < 80; ++n) {
    const LTestTagChange change = LTestTagChangeAt(n, model);
    ASSERT_TRUE(LTestMakeTagChange(m_things, change)) << n;
    LTestApplyTagChange(change, model);
  }
  Save("p97", "plum,t0");           // leaves rare, red and t97
  Save("p1000", "rare");            // every other term goes
  ASSERT_TRUE(LDeleteRecord(m_things, "p194"));
  {
    LDataRecord record;
    ASSERT_TRUE(record.Load(m_things, "p291"));
    record.SetKey("moved");
    ASSERT_TRUE(record.Commit());
  }
  for (const std::string& term : kLargeTableTerms) EXPECT_EQ(Find(term.c_str()), Scan(term.c_str())) << term;
  EXPECT_EQ(FindInAnotherProcess(kLargeTableTerms), ScanLines(kLargeTableTerms));
  // Ranges of terms over many blocks, base and tail together: a prefix shared by a term and its
  // longer neighbours, one that is a whole term, one before and one past every term.
  for (const char* prefix : {"t1", "t", "plum", "r", "", "0", "zzzz"}) EXPECT_EQ(FindRange(prefix), ScanRange(prefix)) << prefix;
  EXPECT_EQ(LookupInode(), built.st_ino);  // all of it kept by the saves, nothing rebuilt
}

// A long range is read in parts at once (given two processors or more); a damaged block in a
// part after the first fails the whole look-up, which rebuilds the table rather than answer
// without that part's entries.
TEST_F(TableIndexTest, ARangeReadInPartsHasEveryEntryOnceAndADamagedPartRebuildsTheTable) {
  WriteLargeTable(6000);
  EXPECT_EQ(FindRange(""), ScanRange(""));
  if (LParallelPartCount(2, 1) > 1) {
    EXPECT_GT(m_lastParts, 1u);
  }
  Save("q1", "t7,zzz");
  EXPECT_EQ(FindRange("t"), ScanRange("t"));
  EXPECT_EQ(FindRange(""), ScanRange(""));

  // The first term of the block after the middle one changed: a block of a later part that the
  // binary searches for the range's ends do not read, so only that part finds the damage.
  std::string damaged = LTestReadFile(LookupPath());
  const size_t header = damaged.find('\n', damaged.find('\n') + 1) + 1;
  const size_t blocks = (damaged.find("\n=") + 1 - header + 4095) / 4096;
  ASSERT_GE(blocks, 16u);
  const size_t at = header + (blocks / 2 + 1) * 4096 + 1;
  ASSERT_EQ(damaged[at - 1], '+');
  damaged[at] = damaged[at] == 'a' ? 'b' : 'a';
  LTestWriteFile(LookupPath(), damaged);
  EXPECT_EQ(FindRange(""), ScanRange(""));
  EXPECT_NE(LTestReadFile(LookupPath()), damaged);
}

TEST_F(TableIndexTest, ATailPastAShareOfTheBaseIsMergedIntoANewBase) {
  WriteLargeTable(200);
  ASSERT_EQ(Find("red"), Scan("red"));
  const ino_t built = LookupInode();
  // A record written by hand is not seen before the next rebuild: a merge leaves it unseen.
  LTestWriteFile(std::string(m_things.c_str()) + "/hidden.dat", "Tags=hidden");
  off_t longest = 0;
  const int n = MakeTagChanges(2000, &longest, [&](int made) {
    EXPECT_EQ(Find(kLTestTags[made % 5]), Scan(kLTestTags[made % 5])) << made;
    return LookupInode() == built;
  });
  ASSERT_NE(LookupInode(), built) << "never merged";
  EXPECT_GT(n, 100) << "merged before the tail grew";
  EXPECT_LT(static_cast<off_t>(LTestReadFile(LookupPath()).size()), longest);
  EXPECT_EQ(Find("hidden"), Keys{});
  const std::vector<std::string> terms = {"red", "green", "blue", "amber", "plum", "t7"};
  EXPECT_EQ(FindInAnotherProcess(terms), ScanLines(terms));
  Save("1", "hidden");  // the merged table is kept as before
  EXPECT_EQ(Find("hidden"), Keys{"1"});
}

// A reader that keeps a range follows the saves from where its reading stood: the differences
// since then, applied in order, give what a scan gives; once the file is merged into a new base, or
// took a change it did not take in, the reader is told to read the range whole.
TEST_F(TableIndexTest, AKeptRangeFollowsTheSavesSinceItsReadingUntilTheFileIsReplaced) {
  WriteLargeTable(200);
  std::set<std::pair<std::string, std::string>> kept;
  LIndexTailMark mark;
  const auto readWhole = [&] {
    std::vector<std::vector<std::pair<std::string, std::string>>> parts;
    ASSERT_TRUE(LForEachIndexedEntryInParts(
        m_things, "", [&](size_t count, size_t) { parts.assign(count, {}); },
        [&](size_t part, std::string_view term, std::string_view key) { parts[part].emplace_back(term, key); }, &mark));
    ASSERT_TRUE(mark.IsSet());
    kept.clear();
    for (const auto& part : parts) kept.insert(part.begin(), part.end());
  };
  const auto follow = [&] {
    return LForEachIndexedChangeSince(m_things, "", mark, [&](bool present, std::string_view term, std::string_view key) {
      if (present) kept.emplace(term, key);
      else kept.erase({std::string(term), std::string(key)});
    });
  };
  const auto scanned = [&] {
    const auto entries = ScanRange("");
    return std::set<std::pair<std::string, std::string>>(entries.begin(), entries.end());
  };
  readWhole();
  ASSERT_EQ(kept, scanned());
  const ino_t built = LookupInode();
  int followed = 0;
  off_t longest = 0;
  MakeTagChanges(2000, &longest, [&](int made) {
    if (follow()) {
      ++followed;
      std::string epoch;
      unsigned long long count = 0;
      EXPECT_TRUE(LReadTableChangeStamp(m_things, epoch, count));
      EXPECT_EQ(mark.count, count) << made;
    } else {
      EXPECT_NE(LookupInode(), built) << "refused before a merge, at change " << made;
      readWhole();
    }
    EXPECT_EQ(kept, scanned()) << made;
    return LookupInode() == built;
  });
  ASSERT_NE(LookupInode(), built) << "never merged";
  EXPECT_GT(followed, 50);
  // The reading after the merge is followed again; a save the look-up table did not take in is not.
  readWhole();
  Save("p1", "fresh");
  ASSERT_TRUE(follow());
  EXPECT_EQ(kept, scanned());
  LRegisterTableIndex("Things", nullptr);
  Save("p2", "unseen");
  LRegisterTableIndex("Things", TagTerms);
  const LIndexTailMark before = mark;
  EXPECT_FALSE(follow());
  EXPECT_EQ(mark.offset, before.offset) << "a refused mark stays where it was";
  readWhole();
  EXPECT_EQ(kept, scanned());
}

// A table that was never looked up gets its look-up table from its first save, which the later
// saves keep: its first reader, in this process or another, reads no record file, yet finds a
// record file placed or removed by hand before it read, whose count the look-up table's stamps do
// not have.
TEST_F(TableIndexTest, ATableNeverLookedUpGetsItsLookUpTableFromItsFirstSave) {
  ASSERT_EQ(LookupInode(), 0u);
  Save("1", "red");
  const ino_t built = LookupInode();
  ASSERT_NE(built, 0u);
  for (int i = 2; i <= 40; ++i) Save(std::to_string(i).c_str(), i % 3 ? "red" : "blue,red");
  ASSERT_TRUE(LDeleteRecord(m_things, "40"));
  const std::vector<std::string> terms = {"red", "blue"};
  EXPECT_EQ(FindInAnotherProcess(terms), ScanLines(terms));
  EXPECT_EQ(LookupInode(), built) << "the saves' count of records agrees: the table is kept";

  const std::string hidden = std::string(m_things.c_str()) + "/hidden.dat";
  LTestWriteFile(hidden, "Tags=red");
  EXPECT_EQ(FindInAnotherProcess(terms), ScanLines(terms));
  EXPECT_EQ(Find("red"), Scan("red")) << "the first reader of this process counts the records too";
  ASSERT_NE(LookupInode(), built);

  // A table built so afresh, its record removed by hand before this process's next first reading.
  LShortString others;
  ASSERT_TRUE(LOpenTable(others, Folder().c_str(), "Others", "ID"));
  LRegisterTableIndex("Others", TagTerms);
  for (const char* key : {"1", "2", "3"}) {
    LDataRecord record;
    record.Get(others, key);
    record.SetString("Tags", "red");
    ASSERT_TRUE(record.Commit());
  }
  ASSERT_EQ(unlink((std::string(others.c_str()) + "/2.dat").c_str()), 0);
  std::vector<std::string> keys;
  EXPECT_TRUE(LFindIndexedKeys(others, "red", keys));
  EXPECT_EQ(keys, (Keys{"1", "3"}));
  LRegisterTableIndex("Others", nullptr);
}

// Saves with no look-up between them merge their differences themselves, so the table's next
// reader, in this process or another, finds a short tail and answers as a scan does.
TEST_F(TableIndexTest, SavesWithNoLookUpBetweenThemMergeTheirOwnDifferences) {
  WriteLargeTable(200);
  ASSERT_EQ(Find("red"), Scan("red"));
  const ino_t built = LookupInode();
  LTestWriteFile(std::string(m_things.c_str()) + "/hidden.dat", "Tags=hidden");  // unseen until a rebuild
  off_t longest = 0;
  MakeTagChanges(2000, &longest, [](int) { return true; });
  // 2,000 differences unmerged would be over 60 KB of tail.
  EXPECT_NE(LookupInode(), built) << "never merged";
  EXPECT_LT(longest, 48 << 10);
  const std::vector<std::string> terms = {"red", "green", "blue", "amber", "plum", "t7", "hidden"};
  EXPECT_EQ(FindInAnotherProcess(terms), ScanLines({"red", "green", "blue", "amber", "plum", "t7"}) + "hidden:\n");
  for (const char* term : {"red", "plum", "t7"}) EXPECT_EQ(Find(term), Scan(term)) << term;
}

TEST_F(TableIndexTest, ADamagedCutOrEarlierLookUpFileIsRebuiltNeverTrusted) {
  WriteLargeTable(3000);
  ASSERT_EQ(Find("rare"), Scan("rare"));
  const std::string counterPath = std::string(m_things.c_str()) + "/.changes";
  struct Case {
    const char* what;
    std::function<std::string(const std::string& text)> damage;  // of the file after two saves
  };
  const Case cases[] = {
      {"a key changed in a block of the base",
       [](const std::string& text) {
         std::string damaged = text;
         size_t at = damaged.find("+rare\tp");
         damaged[at + 7] = damaged[at + 7] == '1' ? '2' : '1';
         return damaged;
       }},
      {"a base cut short", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
      {"a base that lost a block",
       [](const std::string& text) { return text.substr(0, 1000) + text.substr(1000 + 4096); }},
      {"a key changed in the tail",
       [](const std::string& text) {
         std::string damaged = text;
         damaged[damaged.rfind("\tq1\n") + 2] = '2';
         return damaged;
       }},
      {"a group of the tail left out",
       [](const std::string& text) {
         size_t last = text.rfind('=', text.size() - 2);
         size_t before = text.rfind('=', last - 1);
         size_t start = text.find('\n', text.rfind('=', before - 1)) + 1;
         return text.substr(0, start) + text.substr(text.find('\n', before) + 1);
       }},
      {"a header that names another block size",
       [](const std::string& text) {
         std::string damaged = text;
         damaged[10 + 4] = '2';
         return damaged;
       }},
      {"an earlier version stamped current",
       [&](const std::string& text) {
         const std::string counter = LTestReadFile(counterPath);
         uint64_t count = 0;
         memcpy(&count, counter.data() + 24, sizeof count);
         (void)text;
         return "QMLOOKUP9\n+rare\tp1\n=" + counter.substr(8, 16) + ":" + std::to_string(count) + "\n";
       }},
  };
  const std::vector<std::string> terms = {"rare", "red", "t0"};
  for (const Case& c : cases) {
    Save("q2", "t0");    // a first group in the tail
    Save("q1", "rare");  // and the last one
    const std::string damaged = c.damage(LTestReadFile(LookupPath()));
    LTestWriteFile(LookupPath(), damaged);
    EXPECT_EQ(FindInAnotherProcess(terms), ScanLines(terms)) << c.what;
    const std::string rebuilt = LTestReadFile(LookupPath());
    EXPECT_NE(rebuilt, damaged) << c.what;
    EXPECT_TRUE(rebuilt.starts_with("QMLOOKUP17\n")) << c.what;
    for (const std::string& term : terms) EXPECT_EQ(Find(term.c_str()), Scan(term.c_str())) << c.what << " " << term;
    ASSERT_TRUE(LDeleteRecord(m_things, "q1"));
    ASSERT_TRUE(LDeleteRecord(m_things, "q2"));
  }
}

// One process makes a fixed sequence of changes while this one looks up: every answer is the
// table as it stood after some change made between the look-up's start and end, also while
// this process merges the tail the other one appends.
TEST_F(TableIndexTest, LookUpsFromSeveralThreadsWhileAnotherProcessSavesSeeTheTableAsItStoodThen) {
  constexpr int kChanges = 400;
  WriteLargeTable(2000);
  ASSERT_EQ(Find("red"), Scan("red"));
  const ino_t built = LookupInode();
  // What the hand-written records ("p...") give each term, and the table after each change (its
  // keys are numbers): an answer is right when its keys of each kind are.
  const std::vector<std::string> terms = {"red", "green", "blue", "amber", "plum"};
  std::map<std::string, Keys> written;
  for (const std::string& term : terms) written[term] = Scan(term.c_str());
  std::vector<LTestTagTable> states(1);
  for (int n = 0; n < kChanges; ++n) {
    states.push_back(states.back());
    LTestApplyTagChange(LTestTagChangeAt(n, states.back()), states.back());
  }
  const auto changed = [&](size_t state, const std::string& term) {
    Keys keys;
    for (const auto& [key, tags] : states[state])
      if (("," + tags + ",").find("," + term + ",") != std::string::npos) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return keys;
  };
  const auto isState = [&](const Keys& keys, size_t state, const std::string& term) {
    Keys handWritten, others;
    for (const std::string& key : keys) (key[0] == 'p' ? handWritten : others).push_back(key);
    return handWritten == written[term] && others == changed(state, term);
  };
  // This process waits for the index lock as long as the program does: the other one saves
  // without a pause.
  LSetRecordLockTimeout(10000);

  const std::string progressPath = Folder() + "/progress";
  LTestWriteFile(progressPath, std::string(8, '\0'));
  int fd = open(progressPath.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto* progress = static_cast<const uint64_t*>(mapped);
  const auto made = [&] { return static_cast<size_t>(__atomic_load_n(progress, __ATOMIC_SEQ_CST)); };

  std::atomic<bool> done{false};
  int status = -1;
  std::thread writer([&] {
    status = LTestRun({LRecordPeerPath(), "tagchanges", m_things.c_str(), std::to_string(kChanges), progressPath});
    done = true;
  });
  LTestWriteFile(Folder() + "/go", "");
  // Several threads of this process look up at once, as the server's requests do.
  std::atomic<int> lookUps{0}, wrong{0}, amidChanges{0};
  std::vector<std::thread> readers;
  for (size_t reader = 0; reader < 3; ++reader)
    readers.emplace_back([&, reader] {
      for (size_t i = reader; !done; ++i) {
        const std::string& term = terms[i % terms.size()];
        const size_t before = made();
        const Keys keys = Find(term.c_str());
        const size_t after = std::min<size_t>(made() + 1, kChanges);
        bool seen = false;
        for (size_t state = before; state <= after && !seen; ++state) seen = isState(keys, state, term);
        if (!seen) ++wrong;
        ++lookUps;
        if (before > 0 && before < kChanges) ++amidChanges;
      }
    });
  for (std::thread& reader : readers) reader.join();
  writer.join();
  munmap(mapped, sizeof(uint64_t));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(wrong.load(), 0) << "of " << lookUps.load();
  EXPECT_GT(amidChanges.load(), 0) << "no look-up between two changes";
  for (const std::string& term : terms) EXPECT_TRUE(isState(Find(term.c_str()), kChanges, term)) << term;
  for (const std::string& term : terms) EXPECT_EQ(Find(term.c_str()), Scan(term.c_str())) << term;
  EXPECT_NE(LookupInode(), built) << "the tail was never merged";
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
