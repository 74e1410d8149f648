// Record files: escaping of keys, the text format both ways, reading, saving with merge, key
// changes, numbering, deletion, and the failures a save must report instead of losing changes.
#include "foundation/store/record_file.h"

#include <gtest/gtest.h>

#include <thread>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/program_log.h"
#include "foundation/files/file_ops.h"
#include "foundation/store/step_files.h"
#include "foundation/store/table_scan.h"

#include "foundation/store/url_codec.h"
#include "tests/foundation/store/record_store_fixture.h"
#include "tests/helpers/store_faults.h"

namespace {

using RecordFile = LRecordStoreTest;

std::string FieldsOf(const LDataRecord& record) {
  std::string out;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (f->m_deleted) continue;
    if (!out.empty()) out += "|";
    out += std::string(f->m_name) + ":" + std::string(f->m_value.View());
  }
  return out;
}

TEST_F(RecordFile, KeysAreEscapedIntoFileNames) {
  struct Case {
    const char* key;
    const char* file;
  } cases[] = {
      {"Smith & Sons/Ltd", "Smith%20%26%20Sons%2FLtd.dat"},
      {"A-z0.9_!~", "A-z0.9_!~.dat"},
      {"..", "...dat"},
      {"a+b=c%", "a%2Bb%3Dc%25.dat"},
      {"\xC3\xA9\t", "\xC3\xA9%09.dat"},
      // Well-formed UTF-8 from U+00A0 on stays: Arabic, CJK, an emoji, a no-break space.
      {"\xD8\xB3\xD9\x85\xD9\x8A\xD8\xB1", "\xD8\xB3\xD9\x85\xD9\x8A\xD8\xB1.dat"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC/1", "\xE6\x9D\xB1\xE4\xBA\xAC%2F1.dat"},
      {"\xF0\x9F\x9A\x90 van", "\xF0\x9F\x9A\x90%20van.dat"},
      {"a\xC2\xA0" "b", "a\xC2\xA0" "b.dat"},
      // C1 controls, broken, overlong and surrogate sequences are escaped byte by byte.
      {"\xC2\x85", "%C2%85.dat"},
      {"\xC3(", "%C3%28.dat"},
      {"\xC0\xAF", "%C0%AF.dat"},
      {"\xED\xA0\x80", "%ED%A0%80.dat"},
      {"\xF4\x90\x80\x80", "%F4%90%80%80.dat"},
  };
  for (const Case& c : cases) {
    LShortString path;
    ASSERT_TRUE(LGetRecordFilePath(path, Table(), c.key)) << c.key;
    EXPECT_EQ(std::string(path.c_str()), FileOf(c.file));
  }
  LShortString path;
  EXPECT_FALSE(LGetRecordFilePath(path, Table(), ""));
}

// Books written while every non-ASCII byte of a key was escaped keep their files: the record is
// read, changed, scanned and deleted under that name, and a second file is never made for it.
TEST_F(RecordFile, ARecordUnderItsEarlierEscapedNameIsFoundAndKeptThere) {
  const std::string key = "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xE6\x9D\xB1";  // Arabic, a blank, CJK
  const std::string earlier = "%D8%B4%D8%B1%D9%83%D8%A9%20%E6%9D%B1.dat";
  Write(earlier, "Who=old");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), key.c_str()));
  EXPECT_EQ(FieldsOf(record), "Who:old");
  EXPECT_TRUE(LRecordExists(Table(), key.c_str()));
  record.SetString("Who", "new");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Entries(), std::vector<std::string>{earlier});
  EXPECT_EQ(Read(earlier), "Who=new");
  {
    LRecordStoreStep step;
    LDataRecord again;
    ASSERT_TRUE(again.Load(Table(), key.c_str()));
    again.SetString("Step", "1");
    ASSERT_TRUE(again.Commit());
    ASSERT_TRUE(step.Commit());
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{earlier});
  LDataTableScan scan(Table());
  ASSERT_TRUE(scan.Record().IsBound());
  EXPECT_EQ(std::string(scan.Record().Key()), key);
  EXPECT_EQ(FieldsOf(scan.Record()), "Who:new|Step:1");
  ASSERT_TRUE(LDeleteRecord(Table(), key.c_str()));
  EXPECT_TRUE(Entries().empty());

  // Made anew, it takes the current name.
  LDataRecord made;
  made.Bind(Table(), key.c_str());
  made.SetString("Who", "made");
  ASSERT_TRUE(made.Commit());
  EXPECT_EQ(Entries(), std::vector<std::string>{"\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9%20\xE6\x9D\xB1.dat"});
}

// A name of 38 Arabic letters took 228 bytes escaped and did not fit a record path; kept as UTF-8
// it takes 76.
TEST_F(RecordFile, ANameOfThirtyEightArabicLettersFitsARecordPath) {
  std::string name;
  for (int i = 0; i < 38; ++i) name += "\xD8\xB9";
  ASSERT_GT(strlen(Table()) + 1 + 228 + 4, 259u);  // escaped, the path would not fit
  LDataRecord record;
  record.Bind(Table(), name.c_str());
  record.SetString("Who", "x");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Entries(), std::vector<std::string>{name + ".dat"});
}

TEST_F(RecordFile, KeysWhosePathWouldBeCutAreRefusedSoTheyCannotShareAFile) {
  // Two keys that differ only after the point where the path is cut at 259 bytes.
  size_t room = 259 - strlen(Table()) - 1 - 4;
  std::string longA = std::string(room, 'k') + "A";
  std::string longB = std::string(room, 'k') + "B";
  std::string fits(room, 'k');
  LShortString path;
  EXPECT_TRUE(LGetRecordFilePath(path, Table(), fits.c_str()));
  EXPECT_FALSE(LGetRecordFilePath(path, Table(), longA.c_str()));
  // An escape that would be cut in the middle is refused as well.
  std::string escaped = std::string(room - 2, 'k') + "/";
  EXPECT_FALSE(LGetRecordFilePath(path, Table(), escaped.c_str()));

  LDataRecord a;
  a.Bind(Table(), longA.c_str());
  a.SetString("Who", "A");
  EXPECT_FALSE(a.Commit());
  LDataRecord b;
  b.Bind(Table(), longB.c_str());
  b.SetString("Who", "B");
  EXPECT_FALSE(b.Commit());
  EXPECT_TRUE(Entries().empty());
  LDataRecord c;
  EXPECT_FALSE(c.Load(Table(), longA.c_str()));
  EXPECT_FALSE(LRecordExists(Table(), longA.c_str()));
  EXPECT_FALSE(LDeleteRecord(Table(), longA.c_str()));
}

TEST_F(RecordFile, WritesPairsEscapedByteByByte) {
  LDataRecord record;
  record.Bind(Table(), "w");
  record.SetString("Name", "A+B");
  record.SetString("Note", "x=y");
  record.SetString("Empty", "");
  record.SetString("Odd name&", "50% a b\xC3\xA9");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("w.dat"), "Name=A%2BB&Note=x%3Dy&Empty=&Odd%20name%26=50%25%20a%20b%C3%A9");
}

TEST_F(RecordFile, EveryByteButNulRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  LDataRecord record;
  record.Bind(Table(), "bytes");
  record.SetString(all.substr(0, 63).c_str(), all.c_str());
  ASSERT_TRUE(record.Commit());
  LLongString text(LTestReadFile(FileOf("bytes.dat")).c_str());
  EXPECT_TRUE(LIsWellFormedUrlEncoding(text.View()));
  LDataRecord back;
  ASSERT_TRUE(back.Load(Table(), "bytes"));
  LLongString value;
  back.GetLongString(all.substr(0, 63).c_str(), "", value);
  EXPECT_EQ(std::string(value.View()), all);
}

TEST_F(RecordFile, ReadsTheFormatsOtherWritersMayLeave) {
  struct Case {
    const char* file;
    const char* fields;
  } cases[] = {
      {"a=1+2&b=%41%4a&c", "a:1 2|b:AJ|c:"},
      {"=x&&b=2", "b:2"},
      {"a&b=1", "a:|b:1"},
      {"a=%00b", "a:b"},
      {"a=x=y", "a:x=y"},
      {"a=1&a=2", "a:1|a:2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Write("r.dat", c.file);
    LDataRecord record;
    ASSERT_TRUE(record.Load(Table(), "r")) << c.file;
    EXPECT_EQ(FieldsOf(record), c.fields) << c.file;
    EXPECT_FALSE(record.IsDirty());
  }
}

TEST_F(RecordFile, LongFieldNamesAreCutAtACharacterBoundary) {
  std::string name = std::string(62, 'n') + "\xC3\xA9" + "tail";  // the é would straddle byte 63
  Write("r.dat", name + "=v");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "r"));
  EXPECT_EQ(std::string(record.FirstField()->m_name), std::string(62, 'n'));
}

TEST_F(RecordFile, FilesThatAreNotWholeRecordFilesAreRefused) {
  const std::string bad[] = {
      "a=%41%",                          // an escape cut at the end
      "a=%4",                            // the same, one digit left
      "a=%zz&b=1",                       // not hexadecimal
      std::string("a=1\0&b=2", 8),       // a NUL byte
      std::string(16, '\0'),             // a block of zeros left by a crash
  };
  for (const std::string& content : bad) {
    Write("bad.dat", content);
    LDataRecord record;  // unbound: never saved
    record.SetString("Keep", "me");
    EXPECT_FALSE(LDataRecord::ReadFile(Table(), "bad", &record));
    EXPECT_EQ(FieldsOf(record), "Keep:me");  // fields left as they were
    LDataRecord loaded;
    EXPECT_FALSE(loaded.Load(Table(), "bad"));
    EXPECT_FALSE(loaded.IsBound());
    // A save onto such a file refuses too, and writes nothing.
    LDataRecord writer;
    writer.Bind(Table(), "bad");
    writer.SetString("New", "1");
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.IsDirty());
    EXPECT_EQ(Read("bad.dat"), content);
    EXPECT_EQ(Entries(), std::vector<std::string>{"bad.dat"});
    writer.Reset();  // the implicit save fails as well; the file stays
    EXPECT_EQ(Read("bad.dat"), content);
  }
}

TEST_F(RecordFile, MissingFilesAndFoldersGiveAClearFalse) {
  LDataRecord record;
  EXPECT_FALSE(LDataRecord::ReadFile(Table(), "none", &record));
  EXPECT_FALSE(LDataRecord::ReadFile(Table(), "", &record));
  EXPECT_FALSE(LDeleteRecord(Table(), "none"));
  std::string missing = Folder() + "/NoSuchTable";
  LDataRecord orphan;
  orphan.Bind(missing.c_str(), "k");
  orphan.SetString("A", "1");
  EXPECT_FALSE(orphan.Commit());
  EXPECT_TRUE(orphan.IsDirty());
  LDataRecord numbered;
  numbered.CreateIn(missing.c_str());
  numbered.SetString("A", "1");
  EXPECT_FALSE(numbered.Commit());
  EXPECT_STREQ(numbered.Key(), "");
  orphan.Reset();
  numbered.Reset();
  struct stat st;
  EXPECT_NE(stat(missing.c_str(), &st), 0);
}

TEST_F(RecordFile, NewRecordsTakeTheFirstFreeNumber) {
  for (const char* expected : {"1", "2"}) {
    LDataRecord record;
    record.CreateIn(Table());
    record.SetString("A", expected);
    ASSERT_TRUE(record.Commit());
    EXPECT_STREQ(record.Key(), expected);
    EXPECT_STREQ(record.FileKey(), expected);
  }
  ASSERT_TRUE(LDeleteRecord(Table(), "1"));
  LDataRecord again;
  again.CreateIn(Table());
  again.SetString("A", "again");
  ASSERT_TRUE(again.Commit());
  EXPECT_STREQ(again.Key(), "1");
  EXPECT_EQ(Read("1.dat"), "A=again");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1.dat", "2.dat"}));  // no temporary file left
}

TEST_F(RecordFile, FilesArePrivateToTheUser) {
  struct stat st;
  ASSERT_EQ(stat(Table(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  umask(0);  // whatever the process umask says
  LDataRecord keyed;
  keyed.Bind(Table(), "k");
  keyed.SetString("A", "1");
  ASSERT_TRUE(keyed.Commit());
  keyed.SetString("A", "2");
  ASSERT_TRUE(keyed.Commit());  // a rewrite
  LDataRecord numbered;
  numbered.CreateIn(Table());
  numbered.SetString("A", "1");
  ASSERT_TRUE(numbered.Commit());
  umask(077);
  for (const char* name : {"k.dat", "1.dat"}) {
    ASSERT_EQ(stat(FileOf(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST_F(RecordFile, ABoundRecordMergesIntoTheExistingFile) {
  Write("k.dat", "A=1&B=2");
  LDataRecord record;
  record.Bind(Table(), "k");
  record.SetString("B", "new");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "B=new&A=1");
  EXPECT_EQ(FieldsOf(record), "B:new|A:1");
}

TEST_F(RecordFile, ChangesOfAnotherWriterSurviveASave) {
  Write("k.dat", "X=1&Y=1&Z=1");
  LDataRecord mine;
  ASSERT_TRUE(mine.Load(Table(), "k"));
  // Another writer changes X, deletes Z and adds W after this record was read.
  Write("k.dat", "X=2&Y=1&W=9");
  mine.SetString("Y", "mine");
  ASSERT_TRUE(mine.Commit());
  EXPECT_EQ(Read("k.dat"), "X=2&Y=mine&W=9");
  EXPECT_EQ(FieldsOf(mine), "X:2|Y:mine|W:9");
}

TEST_F(RecordFile, AFieldDeletedInMemoryStaysDeleted) {
  Write("k.dat", "A=1&B=2");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  record.DeleteField("A");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "B=2");
  record.SetString("B", "3");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "B=3");
  EXPECT_FALSE(record.HasField("A"));
}

TEST_F(RecordFile, AKeyChangeRenamesTheFile) {
  Write("old.dat", "A=1");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "old"));
  record.SetKey("new");
  EXPECT_TRUE(record.IsDirty());
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Entries(), std::vector<std::string>{"new.dat"});
  EXPECT_EQ(Read("new.dat"), "A=1");
  EXPECT_STREQ(record.FileKey(), "new");
}

TEST_F(RecordFile, AKeyChangeOntoAnExistingFileWritesUnderTheOldKey) {
  Write("old.dat", "A=1");
  Write("taken.dat", "T=1");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "old"));
  record.SetKey("taken");
  record.SetString("A", "2");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("old.dat"), "A=2");
  EXPECT_EQ(Read("taken.dat"), "T=1");
  EXPECT_STREQ(record.Key(), "taken");
  EXPECT_STREQ(record.FileKey(), "old");
  // Once the other file is gone, the next save moves the record.
  ASSERT_TRUE(LDeleteRecord(Table(), "taken"));
  record.SetString("A", "3");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken.dat"});
  EXPECT_EQ(Read("taken.dat"), "A=3");
}

int NoRenameNoReplace(const char*, const char*) {
  errno = EINVAL;  // a file system that cannot rename without replacing
  return -1;
}

TEST_F(RecordFile, KeyChangesNeverReplaceAnotherRecordEvenWithoutNoReplaceRenames) {
  LRecordFileCallTable().renameNoReplace = NoRenameNoReplace;
  Write("a.dat", "A=1");
  Write("b.dat", "B=1");
  LDataRecord first;
  ASSERT_TRUE(first.Load(Table(), "a"));
  LDataRecord second;
  ASSERT_TRUE(second.Load(Table(), "b"));
  first.SetKey("new");
  second.SetKey("new");
  ASSERT_TRUE(first.Commit());
  ASSERT_TRUE(second.Commit());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.dat", "new.dat"}));
  EXPECT_EQ(Read("new.dat"), "A=1");
  EXPECT_EQ(Read("b.dat"), "B=1");
}

// ---- Failures that must be reported, with the record's changes kept ------------------------

TEST_F(RecordFile, ALockThatIsNeverGrantedFailsTheSaveAndKeepsTheChanges) {
  Write("k.dat", "A=1");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  record.SetString("A", "2");
  {
    LHeldLock other(FileOf("k.dat"), LOCK_SH);
    ASSERT_GE(other.fd, 0);
    EXPECT_FALSE(record.Commit());
    EXPECT_TRUE(record.IsDirty());
    EXPECT_TRUE(record.FirstField()->m_modified);
    EXPECT_EQ(Read("k.dat"), "A=1");
  }
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "A=2");
}

TEST_F(RecordFile, AReadUnderAnExclusiveLockFails) {
  Write("k.dat", "A=1");
  LHeldLock other(FileOf("k.dat"), LOCK_EX);
  ASSERT_GE(other.fd, 0);
  LDataRecord record;
  EXPECT_FALSE(record.Load(Table(), "k"));
  EXPECT_FALSE(LDeleteRecord(Table(), "k"));
  EXPECT_EQ(Read("k.dat"), "A=1");
}

// The calls a fault may be aimed at.
bool IsSync(const char* call) { return strcmp(call, "fdatasync") == 0; }
bool IsTemp(const char* call) { return strcmp(call, "mkstemp") == 0; }
bool IsLink(const char* call) { return strcmp(call, "link") == 0; }

TEST_F(RecordFile, AFailedWriteSyncOrRenameLeavesTheOldFileAndTheChanges) {
  struct Case {
    const char* what;
    LStoreFault fault;
    long n;
    bool (*call)(const char*);
  } cases[] = {
      {"write", LStoreFault::kShortWrite, 1, store_faults::IsWrite},  // cut short, then a full disk
      {"sync", LStoreFault::kError, store_faults::kEveryCall, IsSync},
      {"temporary file", LStoreFault::kReadOnly, store_faults::kEveryCall, IsTemp},
      {"rename", LStoreFault::kError, store_faults::kEveryCall, store_faults::IsRename},
  };
  for (const Case& c : cases) {
    Write("k.dat", "A=1&B=1");
    LDataRecord record;
    ASSERT_TRUE(record.Load(Table(), "k"));
    record.SetString("A", std::string(100, 'z').c_str());
    {
      LStoreFaultScope fail(c.fault, c.n, {"", c.call});
      EXPECT_FALSE(record.Commit()) << c.what;
      EXPECT_TRUE(fail.Hit()) << c.what;
    }
    EXPECT_TRUE(record.IsDirty()) << c.what;
    EXPECT_EQ(Read("k.dat"), "A=1&B=1") << c.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"k.dat"}) << c.what;
    ASSERT_TRUE(record.Commit()) << c.what;
    EXPECT_EQ(Read("k.dat"), "A=" + std::string(100, 'z') + "&B=1");
  }
}

TEST_F(RecordFile, AFailedCreateLeavesNoFileAndNoNumberTaken) {
  LDataRecord numbered;
  numbered.CreateIn(Table());
  numbered.SetString("A", "1");
  {
    LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, {"", IsLink});
    EXPECT_FALSE(numbered.Commit());
  }
  EXPECT_TRUE(Entries().empty());
  LDataRecord keyed;
  keyed.Bind(Table(), "k");
  keyed.SetString("A", "1");
  {
    LStoreFaultScope fail(LStoreFault::kNoSpace, store_faults::kEveryCall, {"", store_faults::IsWrite});
    EXPECT_FALSE(keyed.Commit());
  }
  EXPECT_TRUE(Entries().empty());
  ASSERT_TRUE(numbered.Commit());
  ASSERT_TRUE(keyed.Commit());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1.dat", "k.dat"}));
}

TEST_F(RecordFile, AWriteCutShortByTheFileSizeLimitLeavesTheOldFileWhole) {
  // A real fault in a real second process: the file size limit stops the write part-way.
  Write("k.dat", "A=1");
  LTestWriteFile(Folder() + "/go", "");
  std::string out;
  ASSERT_EQ(LTestRun({LRecordPeerPath(), "limited", Table(), "k", "1000"}, &out), 0);
  EXPECT_EQ(out, "refused dirty\n");
  EXPECT_EQ(Read("k.dat"), "A=1");
  EXPECT_EQ(Entries(), std::vector<std::string>{"k.dat"});
}

// ---- The locked change ------------------------------------------------------------------------

TEST_F(RecordFile, LockedAdditionCreatesUpdatesAndRefusesOverflow) {
  int64_t value = 0;
  ASSERT_TRUE(LAddToRecordInt64(Table(), "Invoice", "Number", 1, 1, &value));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(LAddToRecordInt64(Table(), "Invoice", "Number", 5, 1, &value));
  EXPECT_EQ(value, 7);
  Write("Invoice.dat", "Number=9223372036854775806&Other=x");
  ASSERT_TRUE(LAddToRecordInt64(Table(), "Invoice", "Number", 1, 1, &value));
  EXPECT_EQ(Read("Invoice.dat"), "Number=9223372036854775807&Other=x");
  EXPECT_FALSE(LAddToRecordInt64(Table(), "Invoice", "Number", 1, 1, &value));
  EXPECT_EQ(Read("Invoice.dat"), "Number=9223372036854775807&Other=x");
}

TEST_F(RecordFile, ALockedChangeSeesTheDiskAndADeclinedOneWritesNothing) {
  Write("k.dat", "Balance=100");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  Write("k.dat", "Balance=150");  // another process moved the balance meanwhile
  record.SetString("Note", "n");
  struct AddTen : LRecordChange {
    bool Apply(LDataRecord& r) override {
      r.SetInt64("Balance", r.GetInt64("Balance", 0) + 10);
      return true;
    }
  } addTen;
  ASSERT_TRUE(record.CommitWithChange(addTen));
  EXPECT_EQ(Read("k.dat"), "Balance=160&Note=n");
  EXPECT_FALSE(record.IsDirty());

  struct Decline : LRecordChange {
    bool Apply(LDataRecord& r) override {
      r.SetInt64("Balance", 0);
      return false;
    }
  } decline;
  record.SetString("Note", "m");
  EXPECT_FALSE(record.CommitWithChange(decline));
  EXPECT_EQ(Read("k.dat"), "Balance=160&Note=n");
  // The declined change is undone; the record's own change is still pending.
  EXPECT_EQ(record.GetInt64("Balance", 0), 160);
  EXPECT_TRUE(record.IsDirty());
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "Balance=160&Note=m");
}

TEST_F(RecordFile, AFailedLockedChangeIsNotLeftInTheRecord) {
  Write("k.dat", "Balance=100");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  struct AddTen : LRecordChange {
    bool Apply(LDataRecord& r) override {
      r.SetInt64("Balance", r.GetInt64("Balance", 0) + 10);
      return true;
    }
  } addTen;
  {
    LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, {"", store_faults::IsRename});
    EXPECT_FALSE(record.CommitWithChange(addTen));
  }
  // A later plain save must not write the increment that failed.
  record.SetString("Note", "n");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "Balance=100&Note=n");
}

// ---- Damaged numbers ----------------------------------------------------------------------------

std::vector<std::string>* g_errorLines = nullptr;
void KeepErrorLine(const char* text) {
  if (g_errorLines) g_errorLines->push_back(text);
}

TEST_F(RecordFile, LockedChangesRefuseAStoredNumberThatIsNotOne) {
  std::vector<std::string> lines;
  g_errorLines = &lines;
  LSetLogErrorHook(KeepErrorLine);
  for (const char* damaged : {"abc", "12abc", " 12", "12 ", "1.5", "--1", "-", "99999999999999999999"}) {
    SCOPED_TRACE(damaged);
    const std::string text = std::string("Other=x&Total=") + damaged;
    LTestWriteFile(FileOf("Acme.dat"), text);
    lines.clear();
    int64_t result = -1;
    EXPECT_FALSE(LAddToRecordInt64(Table(), "Acme", "Total", 5, 0, &result));
    EXPECT_EQ(result, -1);
    // The file is as it was (the stored text is escaped, so compare what reads back).
    LDataRecord record;
    ASSERT_TRUE(record.Load(Table(), "Acme"));
    LShortString total;
    record.GetString("Total", "", total);
    EXPECT_STREQ(total.c_str(), damaged);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Total"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string(Table()) + "/Acme"), std::string::npos) << lines[0];
  }
  LSetLogErrorHook(nullptr);
  g_errorLines = nullptr;
  // An absent or empty field takes the default; stored forms of numbers are read.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int64_t>>{
           {"Other=x", 105}, {"Total=", 105}, {"Total=-7", -2}, {"Total=%2B7", 12}, {"Total=007", 12}}) {
    SCOPED_TRACE(text);
    Write("Acme.dat", text);
    int64_t result = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "Acme", "Total", 5, 100, &result));
    EXPECT_EQ(result, expected);
  }
  // The real-number reader takes the stored form and refuses what the lenient getter would guess.
  Write("Item.dat", "A=1.500000&B=-2&C=1%2C5&D=.5.&E=");
  LDataRecord item;
  ASSERT_TRUE(item.Load(Table(), "Item"));
  double value = 0;
  EXPECT_TRUE(item.ReadDoubleForChange("A", 0, &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_TRUE(item.ReadDoubleForChange("B", 0, &value));
  EXPECT_EQ(value, -2.0);
  EXPECT_FALSE(item.ReadDoubleForChange("C", 0, &value));
  EXPECT_FALSE(item.ReadDoubleForChange("D", 0, &value));
  EXPECT_TRUE(item.ReadDoubleForChange("E", 3, &value));
  EXPECT_EQ(value, 3.0);
}

// ---- Temporary files left behind -------------------------------------------------------------------

TEST_F(RecordFile, StaleTemporaryFilesGoWhenOldAndNoWriterHoldsThem) {
  LSetStaleTempSweepInterval(0);
  const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  auto make = [&](const char* name, bool old) {
    Write(name, "A=1");
    if (old) {
      ASSERT_EQ(utimensat(AT_FDCWD, FileOf(name).c_str(), twoHoursAgo, 0), 0);
    }
  };
  make(".record-old1", true);
  make(".record-fresh", false);
  make(".record-held", true);
  make("notes.record-x", true);
  ASSERT_EQ(mkdir(FileOf(".record-dir").c_str(), 0700), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, FileOf(".record-dir").c_str(), twoHoursAgo, 0), 0);
  {
    // A writer that is still at work holds its temporary file locked.
    LHeldLock writer(FileOf(".record-held"), LOCK_EX);
    ASSERT_GE(writer.fd, 0);
    LDataRecord record;
    record.Bind(Table(), "k");
    record.SetString("A", "1");
    ASSERT_TRUE(record.Commit());
    EXPECT_EQ(Entries(), (std::vector<std::string>{".record-dir", ".record-fresh", ".record-held", "k.dat",
                                                   "notes.record-x"}));
  }
  // A table scan sweeps too; now the writer is gone.
  make(".record-old2", true);
  EXPECT_FALSE(IsTableEmpty(Table()));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".record-dir", ".record-fresh", "k.dat", "notes.record-x"}));
  // So does a listing of the keys, from the one reading of the folder; it lists the keys alone.
  make(".record-old3", true);
  make(".RECORD-old4", true);
  std::vector<std::string> keys;
  LListRecordKeys(Table(), keys);
  EXPECT_EQ(keys, std::vector<std::string>{"k"});
  EXPECT_EQ(Entries(), (std::vector<std::string>{".RECORD-old4", ".record-dir", ".record-fresh", "k.dat",
                                                 "notes.record-x"}));
  LSetStaleTempSweepInterval(600);
}

// ---- Batches ----------------------------------------------------------------------------------------

size_t OpenDescriptorCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

std::atomic<int> g_syncs{0}, g_folderSyncs{0}, g_failSyncAt{0};  // syncs may come from several threads
int CountingFdatasync(int fd) {
  if (++g_syncs == g_failSyncAt) {
    errno = EIO;
    return -1;
  }
  return ::fdatasync(fd);
}
int CountingFsync(int fd) {
  ++g_folderSyncs;
  return ::fsync(fd);
}

struct LSetField : LRecordChange {
  const char* name;
  const char* value;
  LSetField(const char* n, const char* v) : name(n), value(v) {}
  bool Apply(LDataRecord& r) override {
    r.SetString(name, value);
    return true;
  }
};

TEST_F(RecordFile, ABatchReplacesNothingUntilEveryFileIsSyncedThenSyncsTheFolderOnce) {
  for (const char* key : {"a", "b", "c", "d"}) Write(std::string(key) + ".dat", "Total=1");
  LSetField two("Total", "2"), one("Total", "1");
  // A failed sync of the third file: no record is replaced and no temporary file stays.
  {
    LRecordBatch batch(Table());
    LRecordFileCallTable().fdatasync = CountingFdatasync;
    g_syncs = 0;
    g_failSyncAt = 3;
    for (const char* key : {"a", "b", "c"}) ASSERT_EQ(batch.Stage(key, two), LRecordBatch::kStaged);
    EXPECT_FALSE(batch.Commit());
    LResetRecordFileCalls();
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "d.dat"}));
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(Read(std::string(key) + ".dat"), "Total=1");

  // The whole batch: one sync per file written, one of the folder; a record changed by another
  // writer after it was staged keeps that change, a deleted one stays deleted, an unchanged one
  // is not written.
  LRecordBatch batch(Table());
  LRecordFileCallTable().fdatasync = CountingFdatasync;
  LRecordFileCallTable().fsync = CountingFsync;
  g_syncs = g_folderSyncs = g_failSyncAt = 0;
  for (const char* key : {"a", "b", "c"}) ASSERT_EQ(batch.Stage(key, two), LRecordBatch::kStaged);
  EXPECT_EQ(batch.Stage("d", one), LRecordBatch::kUnchanged);
  EXPECT_EQ(batch.Stage("e", one), LRecordBatch::kMissing);
  Write("b.dat", "Total=1&Note=other");
  ASSERT_EQ(unlink(FileOf("c.dat").c_str()), 0);
  uint64_t failed = 9;
  EXPECT_TRUE(batch.Commit(&failed));
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(g_folderSyncs, 1);
  EXPECT_EQ(g_syncs, 4);  // a, b and c staged; b written again on top of the other writer's change
  LResetRecordFileCalls();
  EXPECT_EQ(Read("a.dat"), "Total=2");
  EXPECT_EQ(Read("b.dat"), "Total=2&Note=other");
  EXPECT_EQ(Read("d.dat"), "Total=1");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dat", "b.dat", "d.dat"}));
}


std::atomic<int> g_fileSystemSyncs{0};
int CountingSyncfs(int fd) {
  if (++g_fileSystemSyncs == g_failSyncAt) {
    errno = EIO;
    return -1;
  }
  return ::syncfs(fd);
}

// Past the files a batch keeps open, and with its closes spread over threads, the same promises
// hold, and a batch leaves no descriptor open. A batch of this many files syncs its file system
// once instead of each file; one of fewer files (the same table, the count lowered) each file.
TEST_F(RecordFile, ALargeBatchKeepsItsPromises) {
  constexpr int kRecords = 300;
  for (int i = 0; i < kRecords; ++i) Write(std::to_string(i) + ".dat", "Total=1");
  const struct {
    const char* name;
    int failAt;  // the sync that fails (0: none)
    bool wholeFileSystem;
  } cases[] = {{"its file system's sync fails", 1, true},
               {"each file synced, one fails", kRecords - 10, false},
               {"its file system synced", 0, true},
               {"each file synced", 0, false}};
  std::string onFile = "Total=1";
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.name);
    if (!c.wholeFileSystem) LSetStoreStepFileSystemSyncFrom(kRecords + 1);
    const size_t descriptors = OpenDescriptorCount();
    const std::string value = std::to_string(n + 2);
    LSetField change("Total", value.c_str());
    {
      LRecordBatch batch(Table());
      for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(batch.Stage(std::to_string(i).c_str(), change), LRecordBatch::kStaged);
      LRecordFileCallTable().fdatasync = CountingFdatasync;
      LRecordFileCallTable().fsync = CountingFsync;
      LRecordFileCallTable().syncfs = CountingSyncfs;
      g_syncs = g_folderSyncs = g_fileSystemSyncs = 0;
      g_failSyncAt = c.failAt;
      EXPECT_EQ(batch.Commit(), c.failAt == 0);
      LResetRecordFileCalls();
    }
    LSetStoreStepFileSystemSyncFrom(0);
    EXPECT_LE(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(g_fileSystemSyncs, c.wholeFileSystem ? 1 : 0);
    if (c.failAt) {
      EXPECT_EQ(Entries().size(), static_cast<size_t>(kRecords));  // no temporary file left
    } else {
      EXPECT_EQ(g_syncs, c.wholeFileSystem ? 0 : kRecords);
      EXPECT_EQ(g_folderSyncs, 1);
      onFile = "Total=" + value;
    }
    for (int i = 0; i < kRecords; ++i) ASSERT_EQ(Read(std::to_string(i) + ".dat"), onFile) << i;
  }
}

// A batch holds the records it staged under their locks until its commit: a writer of one of them
// waits for the commit, and both changes are kept. A batch that meets a lock another writer holds
// lets go of its own before it waits, so that a writer waiting in turn for one of them can finish:
// neither waits for the other until a time-out, and no change is lost.
TEST_F(RecordFile, ABatchHoldsItsStagedRecordsAndNeverWaitsWhileHoldingThem) {
  LSetField two("Total", "2");
  auto save = [this](const char* key, const char* name) {
    LDataRecord record;
    if (!record.Load(Table(), key)) return false;
    record.SetString(name, "x");
    return record.Commit();
  };
  Write("a.dat", "Total=1");
  Write("bad.dat", "Total=%Z");
  {
    LRecordBatch batch(Table());
    ASSERT_EQ(batch.Stage("a", two), LRecordBatch::kStaged);
    EXPECT_EQ(batch.Stage("bad", two), LRecordBatch::kNotARecord);
    bool saved = true;
    std::thread([&] { saved = save("a", "Early"); }).join();
    EXPECT_FALSE(saved);  // held: a writer that waits only the short time-out gives up
    LSetRecordLockTimeout(10000);
    std::thread writer([&] { saved = save("a", "Note"); });
    EXPECT_TRUE(batch.Commit());
    writer.join();
    EXPECT_TRUE(saved);
  }
  EXPECT_EQ(Read("a.dat"), "Total=2&Note=x");
  EXPECT_EQ(Read("bad.dat"), "Total=%Z");
  ASSERT_EQ(unlink(FileOf("bad.dat").c_str()), 0);

  // A step of another thread holds b and then wants a, which the batch holds; the batch stages b.
  Write("a.dat", "Total=1");
  Write("b.dat", "Total=1");
  LRecordBatch batch(Table());
  ASSERT_EQ(batch.Stage("a", two), LRecordBatch::kStaged);
  std::atomic<bool> holdsB{false};
  bool stepped = false;
  std::thread other([&] {
    LRecordStoreStep step;
    bool ok = save("b", "Other");
    holdsB = true;
    ok = save("a", "Other") && ok;
    stepped = step.Commit() && ok;
  });
  while (!holdsB) std::this_thread::yield();
  EXPECT_EQ(batch.Stage("b", two), LRecordBatch::kStaged);
  EXPECT_TRUE(batch.Commit());
  other.join();
  EXPECT_TRUE(stepped);
  EXPECT_EQ(Read("a.dat"), "Total=2&Other=x");
  EXPECT_EQ(Read("b.dat"), "Total=2&Other=x");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

}  // namespace

// ---- Store steps ----------------------------------------------------------------------------------

// A step keeps its saves under their locks until Commit: the disk and every other reader see the
// old records meanwhile, this thread sees its own saves, and Commit makes them durable with one
// sync of each file and of each folder.
TEST_F(RecordFile, AStepReplacesItsRecordsTogetherAtItsCommit) {
  LShortString other;
  ASSERT_TRUE(LOpenTable(other, Folder().c_str(), "Misc", "ID"));
  Write("a.dat", "Balance=1");
  LTestWriteFile(std::string(other.c_str()) + "/Counter.dat", "Number=7");
  LRecordFileCallTable().fdatasync = CountingFdatasync;
  LRecordFileCallTable().fsync = CountingFsync;
  g_syncs = g_folderSyncs = g_failSyncAt = 0;
  LRecordStoreStep step;
  int64_t result = 0;
  ASSERT_TRUE(LAddToRecordInt64(other.c_str(), "Counter", "Number", 1, 0, &result));
  ASSERT_TRUE(LAddToRecordInt64(other.c_str(), "Counter", "Number", 1, 0, &result));
  EXPECT_EQ(result, 9);  // the second change read the first
  ASSERT_TRUE(LAddToRecordInt64(Table(), "a", "Balance", 5, 0, &result));
  LDataRecord seen;
  ASSERT_TRUE(seen.Load(Table(), "a"));
  EXPECT_EQ(seen.GetInt64("Balance", 0), 6);
  EXPECT_EQ(Read("a.dat"), "Balance=1");
  EXPECT_EQ(LTestReadFile(std::string(other.c_str()) + "/Counter.dat"), "Number=7");
  // A reader on another thread waits for the step's lock and, past its time-out, reads nothing.
  bool otherRead = true;
  std::thread reader([&] {
    LDataRecord record;
    otherRead = LDataRecord::ReadFile(Table(), "a", &record);
  });
  reader.join();
  EXPECT_FALSE(otherRead);
  EXPECT_EQ(g_syncs + g_folderSyncs, 0);

  EXPECT_TRUE(step.Commit());
  // One sync more for the step's journal, and the business folder once more at the journal's
  // first use (the file is kept from then on).
  EXPECT_EQ(g_syncs, 3);
  EXPECT_EQ(g_folderSyncs, 3);
  LResetRecordFileCalls();
  EXPECT_EQ(Read("a.dat"), "Balance=6");
  EXPECT_EQ(LTestReadFile(std::string(other.c_str()) + "/Counter.dat"), "Number=9");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dat"}));
}

// A deletion is kept by the step like a save and done at its commit; a sync that fails at the
// commit replaces nothing, and the step says so.
TEST_F(RecordFile, AStepKeepsItsDeletionsAndReportsAFailedSync) {
  Write("counter.dat", "Number=1");
  Write("old.dat", "Gone=1");
  {
    LRecordStoreStep step;
    int64_t next = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "counter", "Number", 1, 0, &next));
    ASSERT_TRUE(LDeleteRecord(Table(), "old"));
    EXPECT_FALSE(LRecordExists(Table(), "old"));  // this thread sees it gone
    EXPECT_FALSE(LDeleteRecord(Table(), "old"));
    EXPECT_EQ(Read("counter.dat"), "Number=1");
    EXPECT_EQ(Read("old.dat"), "Gone=1");
    EXPECT_TRUE(step.Commit());
    EXPECT_EQ(Read("counter.dat"), "Number=2");
  }
  {
    LRecordStoreStep step;
    int64_t next = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "counter", "Number", 1, 0, &next));
    LDataRecord document;
    document.Bind(Table(), "doc");
    document.SetString("Number", "2");
    ASSERT_TRUE(document.Commit());
    LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, {"", IsSync});
    EXPECT_FALSE(step.Commit());
  }
  EXPECT_EQ(Read("counter.dat"), "Number=2");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"counter.dat"}));
}

namespace {

std::vector<std::string>* g_visible = nullptr;
int RecordingRename(const char* from, const char* to) {
  g_visible->push_back(std::string("rename ") + strrchr(to, '/'));
  return rename(from, to);
}
int RecordingLink(const char* from, const char* to) {
  g_visible->push_back(std::string("link ") + strrchr(to, '/'));
  return LSystemFileCalls().link(from, to);
}

}  // namespace

// Several documents in one step: a new record is kept, seen on this thread only, and created at
// its first save's place with its last save's text (one file made, none replaced); a record saved
// again takes its last save's place; a counter saved in an early scope its first save's place with
// its last value; appends keep their place. So a kill at any point leaves every number on file
// behind its counter and every balance behind the documents on file.
TEST_F(RecordFile, AStepOfSeveralDocumentsMakesThemVisibleInAnOrderACrashCanStopAnywhere) {
  Write("counter.dat", "Number=1");
  Write("balance.dat", "Total=0");
  const std::string log = Folder() + "/log.txt";
  std::vector<std::string> visible;
  g_visible = &visible;
  LRecordFileCallTable().rename = RecordingRename;
  LRecordFileCallTable().link = RecordingLink;
  {
    LRecordStoreStep step;
    for (int doc = 1; doc <= 2; ++doc) {
      int64_t next = 0;
      {
        LStoreStepEarlyScope early;
        ASSERT_TRUE(LAddToRecordInt64(Table(), "counter", "Number", 1, 0, &next));
      }
      const std::string key = "doc" + std::to_string(next - 1);
      LDataRecord document;
      document.Bind(Table(), key.c_str());
      document.SetString("Total", "5");
      ASSERT_TRUE(document.Commit());
      EXPECT_TRUE(LRecordExists(Table(), key.c_str()));
      EXPECT_FALSE(LFileExists(FileOf(key + ".dat").c_str()));
      ASSERT_TRUE(LAddToRecordInt64(Table(), "balance", "Total", 5, 0, &next));
      ASSERT_TRUE(LKeepAppendInStoreStep(log.c_str(), "line " + std::to_string(doc) + "\n"));
      document.SetString("Posted", "1");
      ASSERT_TRUE(document.Commit());
      LDataRecord seen;
      ASSERT_TRUE(seen.Load(Table(), key.c_str()));
      EXPECT_EQ(seen.GetInt64("Posted", 0), 1);
    }
    EXPECT_TRUE(visible.empty());
    EXPECT_FALSE(LFileExists(log.c_str()));
    // Another thread sees none of it.
    bool otherSees = true;
    std::thread other([&] { otherSees = LRecordExists(Table(), "doc1"); });
    other.join();
    EXPECT_FALSE(otherSees);
    EXPECT_TRUE(step.Commit());
  }
  LResetRecordFileCalls();
  EXPECT_EQ(visible, (std::vector<std::string>{"rename /counter.dat", "link /doc1.dat", "link /doc2.dat",
                                               "rename /balance.dat"}));
  EXPECT_EQ(Read("counter.dat"), "Number=3");
  EXPECT_EQ(Read("doc1.dat"), "Total=5&Posted=1");
  EXPECT_EQ(Read("doc2.dat"), "Total=5&Posted=1");
  EXPECT_EQ(Read("balance.dat"), "Total=10");
  EXPECT_EQ(LTestReadFile(log), "line 1\nline 2\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"balance.dat", "counter.dat", "doc1.dat", "doc2.dat"}));
}

namespace {

// The renames onto the balance record.
store_faults::Target RenamesOfBalance() { return {"/balance.dat", store_faults::IsRename}; }

}  // namespace

// A commit whose rename fails after it made part of the step visible takes that part back, newest
// first, while it still holds the locks: the counter and the record as before, the new record
// gone, the append cut off again.
TEST_F(RecordFile, AStepWhoseCommitFailsOnItsWayLeavesTheRecordsAsTheyWere) {
  Write("counter.dat", "Number=1");
  Write("balance.dat", "Total=0");
  const std::string log = Folder() + "/log.txt";
  LTestWriteFile(log, "before\n");
  {
    LRecordStoreStep step;
    int64_t next = 0;
    {
      LStoreStepEarlyScope early;
      ASSERT_TRUE(LAddToRecordInt64(Table(), "counter", "Number", 1, 0, &next));
    }
    LDataRecord document;
    document.Bind(Table(), "doc1");
    document.SetString("Total", "5");
    ASSERT_TRUE(document.Commit());
    ASSERT_TRUE(LKeepAppendInStoreStep(log.c_str(), "line 1\n"));
    ASSERT_TRUE(LAddToRecordInt64(Table(), "balance", "Total", 5, 0, &next));
    {
      LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, RenamesOfBalance());
      EXPECT_FALSE(step.Commit());
    }
  }
  EXPECT_EQ(Read("counter.dat"), "Number=1");
  EXPECT_EQ(Read("balance.dat"), "Total=0");
  EXPECT_EQ(LTestReadFile(log), "before\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"balance.dat", "counter.dat"}));
  // The records it put back are locked and changed as any other.
  int64_t next = 0;
  ASSERT_TRUE(LAddToRecordInt64(Table(), "counter", "Number", 1, 0, &next));
  EXPECT_EQ(next, 2);
}

// A whole new text of a file that is no record waits for the step's commit: it folds in the
// appends the step kept for the file before it (nothing of the step is made visible early for it)
// and takes those kept after, is read on the step's thread as the step sees it, is made visible
// in its place, and is taken back with the rest when the commit fails on its way. Without a step
// nothing is kept; a missing file is refused or made; a file the step changed after Open is not
// kept.
TEST_F(RecordFile, AKeptRewriteOfAPlainFileBecomesVisibleWithItsStepOrNotAtAll) {
  using Opened = LStepFileRewrite::Opened;
  using Missing = LStepFileRewrite::Missing;
  Write("balance.dat", "Total=0");
  ASSERT_EQ(mkdir((Folder() + "/Ledger").c_str(), 0700), 0);
  const std::string log = Folder() + "/Ledger/log.txt", absent = Folder() + "/Ledger/absent.txt";
  LTestWriteFile(log, "a\r\nb\r\n");
  LStepFileRewrite outside;
  EXPECT_EQ(outside.Open(log.c_str(), Missing::kRefuse), Opened::kNoStep);
  std::vector<std::string> visible;
  g_visible = &visible;
  LRecordFileCallTable().rename = RecordingRename;
  {
    LRecordStoreStep step;
    ASSERT_TRUE(LKeepAppendInStoreStep(log.c_str(), "x\r\n"));
    LStepFileRewrite rewrite, missing;
    EXPECT_EQ(missing.Open(absent.c_str(), Missing::kRefuse), Opened::kMissing);
    EXPECT_FALSE(LFileExists(absent.c_str()));
    ASSERT_EQ(rewrite.Open(log.c_str(), Missing::kRefuse), Opened::kOpened);
    EXPECT_EQ(rewrite.Text(), "a\r\nb\r\nx\r\n");
    EXPECT_EQ(LTestReadFile(log), "a\r\nb\r\n");
    ASSERT_TRUE(rewrite.Keep("b\r\nx\r\n"));
    ASSERT_TRUE(LKeepAppendInStoreStep(log.c_str(), "c\r\n"));
    std::string seen;
    ASSERT_TRUE(LReadStepFileText(log.c_str(), seen));
    EXPECT_EQ(seen, "b\r\nx\r\nc\r\n");
    int64_t total = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "balance", "Total", 5, 0, &total));
    EXPECT_EQ(LTestReadFile(log), "a\r\nb\r\n");
    EXPECT_TRUE(step.Commit());
  }
  LResetRecordFileCalls();
  EXPECT_EQ(visible, (std::vector<std::string>{"rename /log.txt", "rename /balance.dat"}));
  EXPECT_EQ(LTestReadFile(log), "b\r\nx\r\nc\r\n");
  EXPECT_EQ(Read("balance.dat"), "Total=5");
  {
    LRecordStoreStep step;
    LStepFileRewrite rewrite, made, stale;
    ASSERT_EQ(made.Open(absent.c_str(), Missing::kCreate), Opened::kOpened);
    EXPECT_EQ(made.Text(), "");
    ASSERT_TRUE(made.Keep("new\r\n"));
    ASSERT_EQ(stale.Open(log.c_str(), Missing::kRefuse), Opened::kOpened);
    ASSERT_TRUE(LKeepAppendInStoreStep(log.c_str(), "late\r\n"));
    EXPECT_FALSE(stale.Keep("lost\r\n"));
    ASSERT_EQ(rewrite.Open(log.c_str(), Missing::kRefuse), Opened::kOpened);
    ASSERT_TRUE(rewrite.Keep("y\r\n"));
    int64_t total = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "balance", "Total", 5, 0, &total));
    {
      LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, RenamesOfBalance());
      EXPECT_FALSE(step.Commit());
    }
  }
  EXPECT_EQ(LTestReadFile(log), "b\r\nx\r\nc\r\n");
  EXPECT_EQ(LTestReadFile(absent), "");
  EXPECT_EQ(Read("balance.dat"), "Total=5");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"balance.dat"}));
}

namespace {

class CreateOnly : public LRecordChange {
 public:
  bool Apply(LDataRecord&) override { return true; }
  bool OnlyCreates() const override { return true; }
};

}  // namespace

// A counter's first use inside a step is made at once by exclusive creation, so another writer's
// change of it reads it; a creation that only creates fails at the commit when the file appeared.
TEST_F(RecordFile, AStepNeverKeepsAReadModifyWriteOfAMissingRecordAndRefusesACreationTakenMeanwhile) {
  {
    LRecordStoreStep step;
    int64_t mine = 0, theirs = 0;
    ASSERT_TRUE(LAddToRecordInt64(Table(), "fresh", "Number", 1, 0, &mine));
    std::thread other([&] { EXPECT_TRUE(LAddToRecordInt64(Table(), "fresh", "Number", 1, 0, &theirs)); });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(step.Commit());
  }
  EXPECT_EQ(Read("fresh.dat"), "Number=2");

  LRecordStoreStep step;
  LDataRecord document;
  document.Bind(Table(), "doc");
  document.SetString("Mine", "1");
  CreateOnly createOnly;
  ASSERT_TRUE(document.CommitWithChange(createOnly));
  std::thread other([&] {
    LDataRecord theirs;
    theirs.Bind(Table(), "doc");
    theirs.SetString("Theirs", "1");
    EXPECT_TRUE(theirs.Commit());
  });
  other.join();
  EXPECT_FALSE(step.Commit());
  EXPECT_EQ(Read("doc.dat"), "Theirs=1");
}

// A new record that another writer created between the step's save and its commit gets the step's
// fields merged in; the other writer's own fields stay.
TEST_F(RecordFile, AStepMergesANewRecordIntoOneCreatedMeanwhile) {
  LRecordStoreStep step;
  LDataRecord mine;
  mine.Bind(Table(), "shared");
  mine.SetString("Mine", "1");
  mine.SetString("Both", "step");
  ASSERT_TRUE(mine.Commit());
  std::thread other([&] {
    LDataRecord theirs;
    theirs.Bind(Table(), "shared");
    theirs.SetString("Theirs", "1");
    theirs.SetString("Both", "other");
    EXPECT_TRUE(theirs.Commit());
  });
  other.join();
  EXPECT_TRUE(step.Commit());
  LDataRecord read;
  ASSERT_TRUE(read.Load(Table(), "shared"));
  EXPECT_EQ(read.GetInt64("Mine", 0), 1);
  EXPECT_EQ(read.GetInt64("Theirs", 0), 1);
  LShortString both;
  read.GetString("Both", "", both);
  EXPECT_STREQ(both.c_str(), "step");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"shared.dat"}));
}

namespace {

// A loopback connection whose sender holds unsent bytes its peer never reads, so that closing the
// sender waits for its one-second linger.
struct StalledConnection {
  int listener = -1, sender = -1, peer = -1;
  bool Open() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return false;
    sender = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    if (connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    peer = accept(listener, nullptr, nullptr);
    fcntl(sender, F_SETFL, O_NONBLOCK);
    const std::string bytes(65536, 'x');
    while (send(sender, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) {
    }
    fcntl(sender, F_SETFL, 0);
    const linger wait{1, 1};
    return peer >= 0 && setsockopt(sender, SOL_SOCKET, SO_LINGER, &wait, sizeof wait) == 0;
  }
  ~StalledConnection() {
    if (peer >= 0) close(peer);
    if (listener >= 0) close(listener);
  }
};

}  // namespace

// The thread that closes replaced record files can fall far behind a run of big store steps; the
// descriptors it has not closed yet must never exhaust the process's limit.
TEST(ReplacedFileClosing, DescriptorsWaitingForTheClosingThreadStayBounded) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  constexpr size_t kHanded = 3000;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kHanded + 200) GTEST_SKIP() << "descriptor limit too low";
  const rlimit raised{limit.rlim_max, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  StalledConnection stalled;
  ASSERT_TRUE(stalled.Open());
  const int nullFile = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(nullFile, 0);
  // The closing thread spends a second on the sender first, then on what was handed after it.
  LCloseReplacedFile(stalled.sender);
  const size_t before = OpenDescriptorCount();
  for (size_t i = 0; i < kHanded; ++i) LCloseReplacedFile(dup(nullFile));
  EXPECT_LT(OpenDescriptorCount(), before + 1100);
  close(nullFile);
  (void)setrlimit(RLIMIT_NOFILE, &limit);
}

// One field read from a record text gives what parsing the whole text gives: escaped values, a
// name that ends another name, the first of two pairs of one name, an escaped name, a field
// without a value, and none at all.
TEST(RecordTextField, GivesTheValueParsingTheWholeTextGives) {
  const std::string text = "XDate=1999-01-01&Date=2024-03-05&Customer=Acme%20%26%20Sons&Total=12500&Total=99"
                           "&Memo%20Line=a%3Db&Empty=&Flag";
  struct Case {
    const char* name;
    bool found;
    const char* value;
  } cases[] = {{"Date", true, "2024-03-05"},     {"Customer", true, "Acme & Sons"}, {"Total", true, "12500"},
               {"Memo Line", true, "a=b"},       {"Empty", true, ""},             {"Flag", true, ""},
               {"Missing", false, ""},           {"Dat", false, ""}};
  LDataRecord parsed;
  ASSERT_TRUE(LParseRecordText(text, &parsed));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LLongString value;
    EXPECT_EQ(LRecordTextField(text, c.name, value), c.found);
    EXPECT_STREQ(value.c_str(), c.value);
    LShortString whole;
    parsed.GetString(c.name, "", whole);
    if (c.found) {
      EXPECT_STREQ(whole.c_str(), c.value);
    }
  }
}
