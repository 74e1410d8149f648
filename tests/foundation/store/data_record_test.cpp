// Records in memory: the lifecycle of binding, loading and committing, and the typed field
// operations with their defaults and limits.
#include "foundation/store/data_record.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/foundation/store/record_store_fixture.h"

namespace {

using DataRecord = LRecordStoreTest;

TEST_F(DataRecord, SettingTheSameValueLeavesTheRecordClean) {
  Write("k.dat", "A=1");
  {
    LDataRecord record;
    ASSERT_TRUE(record.Load(Table(), "k"));
    record.SetString("A", "1");
    record.SetInt("A", 1);
    EXPECT_FALSE(record.IsDirty());
    Write("k.dat", "A=changed elsewhere");
  }  // destruction writes nothing
  EXPECT_EQ(Read("k.dat"), "A=changed elsewhere");
}

TEST_F(DataRecord, SetIntOrDeleteKeepsDefaultsOutOfTheFile) {
  Write("k.dat", "A=3&B=1");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  record.SetIntOrDelete("A", 0, 0);
  record.SetIntOrDelete("B", 7, 0);
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "B=7");
}

TEST_F(DataRecord, TypedGettersAndTheirDefaults) {
  Write("k.dat", "Kg=12kg&Abc=abc&Empty=&Neg=-42&Big=99999999999999999999&Small=-99999999999999999999"
                 "&Wide=4294967297&Rate=17.500000&Comma=1,5&Gone=5");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  record.DeleteField("Gone");
  EXPECT_EQ(record.GetInt("Kg", -1), 12);
  EXPECT_EQ(record.GetInt("Abc", -1), 0);
  EXPECT_EQ(record.GetInt("Empty", -1), -1);
  EXPECT_EQ(record.GetInt("Gone", -1), -1);
  EXPECT_EQ(record.GetInt("Missing", -1), -1);
  EXPECT_EQ(record.GetInt("Neg", 0), -42);
  EXPECT_EQ(record.GetInt("Wide", 0), 1);  // cut to 32 bits
  EXPECT_TRUE(record.GetBool("Kg", false));
  EXPECT_FALSE(record.GetBool("Abc", true));
  EXPECT_TRUE(record.GetBool("Missing", true));
  EXPECT_EQ(record.GetInt64("Big", 0), INT64_MAX);
  EXPECT_EQ(record.GetInt64("Small", 0), -INT64_MAX);
  EXPECT_EQ(record.GetInt64("Empty", 5), 5);
  EXPECT_EQ(record.GetInt64Or("Gone", 6), 6);
  EXPECT_DOUBLE_EQ(record.GetDouble("Rate"), 17.5);
  EXPECT_DOUBLE_EQ(record.GetDouble("Comma"), 15.0);
  EXPECT_DOUBLE_EQ(record.GetDouble("Missing"), 0.0);
  EXPECT_DOUBLE_EQ(record.GetDoubleOr("Empty", 2.5), 2.5);
  LShortString text;
  record.GetString("Gone", "dflt", text);
  EXPECT_STREQ(text.c_str(), "dflt");
  EXPECT_FALSE(record.HasField("Gone"));
  EXPECT_TRUE(record.HasField("Empty"));
}

TEST_F(DataRecord, NumbersAreStoredInTheirFixedFormsWhateverTheLocale) {
  LDataRecord record;
  record.Bind(Table(), "k");
  const char* saved = setlocale(LC_NUMERIC, "de_DE.UTF-8");
  record.SetDouble("Rate", 0.1);
  record.SetInt("Int", -7);
  record.SetInt64("Amount", -9000000000123LL);
  setlocale(LC_NUMERIC, "C");
  (void)saved;
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "Rate=0.100000&Int=-7&Amount=-9000000000123");
}

TEST_F(DataRecord, TextLimitsNeverSplitACharacter) {
  std::string value = std::string(258, 'v') + "\xC3\xA9" + "rest";  // é straddles byte 259
  LDataRecord record;
  record.SetString("V", value.c_str());
  LShortString out;
  record.GetString("V", "", out);
  EXPECT_EQ(std::string(out.c_str()), std::string(258, 'v'));
  LLongString full;
  record.GetLongString("V", "", full);
  EXPECT_EQ(std::string(full.View()), value);

  std::string name = std::string(62, 'n') + "\xE2\x82\xAC";  // € straddles byte 63
  record.SetString(name.c_str(), "x");
  EXPECT_FALSE(record.HasField(name.c_str()));  // stored cut, so the full name does not find it
  EXPECT_TRUE(record.HasField(std::string(62, 'n').c_str()));

  std::string key = std::string(258, 'k') + "\xC3\xA9";
  record.SetKey(key.c_str());
  EXPECT_EQ(std::string(record.Key()), std::string(258, 'k'));
}

TEST_F(DataRecord, BinaryFieldsLiveInMemoryOnly) {
  LDataRecord record;
  record.Bind(Table(), "k");
  const uint8_t bytes[] = {0, 1, 2, 255};
  record.SetBinary("Blob", bytes, sizeof bytes);
  record.SetString("Blob", "text is refused");
  EXPECT_TRUE(record.HasField("Blob"));
  LShortString out;
  record.GetString("Blob", "dflt", out);
  EXPECT_STREQ(out.c_str(), "");
  EXPECT_EQ(record.GetInt("Blob", 3), 3);
  LDataRecord copy;
  copy.CopyFields(record);
  ASSERT_NE(copy.FirstField(), nullptr);
  EXPECT_TRUE(copy.FirstField()->m_binary);
  ASSERT_EQ(copy.FirstField()->m_blockSize, 4);
  EXPECT_EQ(copy.FirstField()->m_blockData[3], 255);
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("k.dat"), "Blob=");
}

TEST_F(DataRecord, CopyFieldsTakesLiveFieldsAsModifiedCopies) {
  Write("src.dat", "A=1&B=2&C=3");
  LDataRecord source;
  ASSERT_TRUE(source.Load(Table(), "src"));
  source.DeleteField("B");
  LDataRecord target;
  target.Bind(Table(), "dst");
  target.SetString("Old", "x");
  target.CopyFields(source);
  EXPECT_STREQ(target.Key(), "dst");
  EXPECT_TRUE(target.IsDirty());
  ASSERT_TRUE(target.Commit());
  EXPECT_EQ(Read("dst.dat"), "A=1&C=3");
  source.Reset();
  EXPECT_EQ(Read("src.dat"), "A=1&C=3");  // the reset saved the deletion
}

TEST_F(DataRecord, LifecycleOfBindingLoadingAndGetting) {
  LDataRecord record;
  EXPECT_FALSE(record.Load(Table(), "missing"));
  EXPECT_FALSE(record.IsBound());
  record.Bind(Table(), "");
  EXPECT_FALSE(record.IsBound());
  EXPECT_TRUE(record.Commit());  // unbound: nothing to do

  record.Get(Table(), "new");
  EXPECT_TRUE(record.IsBound());
  EXPECT_STREQ(record.FileKey(), "");
  record.SetString("A", "1");
  ASSERT_TRUE(record.Commit());
  EXPECT_EQ(Read("new.dat"), "A=1");
  EXPECT_STREQ(record.FileKey(), "new");

  record.Get(Table(), "");
  EXPECT_TRUE(record.IsBound());
  record.SetString("B", "2");
  ASSERT_TRUE(record.Commit());
  EXPECT_STREQ(record.Key(), "1");
  EXPECT_EQ(Read("1.dat"), "B=2");

  // Loading another record into a dirty one saves it first.
  record.SetString("B", "3");
  ASSERT_TRUE(record.Load(Table(), "new"));
  EXPECT_EQ(Read("1.dat"), "B=3");
  record.SetKey("");
  EXPECT_FALSE(record.IsDirty());
}

// A record of many fields, including names that occur twice, read, changed, merged with another
// writer's save and saved again: every look-up sees the first field of its name, and the file
// keeps its field order exactly.
TEST_F(DataRecord, ManyFieldsKeepFirstOfANameAndTheirOrderThroughSavesAndMerges) {
  auto fields = [](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += "&F" + std::to_string(i) + "=v" + std::to_string(i);
    return text;
  };
  Write("k.dat", "F0=v0" + fields(1, 60) + "&F5=second&F59=last");
  LDataRecord record;
  ASSERT_TRUE(record.Load(Table(), "k"));
  LShortString value;
  record.GetString("F58", "", value);  // far down the list
  EXPECT_STREQ(value.c_str(), "v58");
  record.GetString("F5", "", value);
  EXPECT_STREQ(value.c_str(), "v5");
  record.GetString("F59", "", value);
  EXPECT_STREQ(value.c_str(), "v59");
  EXPECT_FALSE(record.HasField("F60"));
  EXPECT_FALSE(record.HasField("F"));

  // Deleted, set again, appended: the deleted field is gone after the save; a later field of the
  // same name takes its place as the first; a new field goes at the end.
  record.DeleteField("F5");
  EXPECT_FALSE(record.HasField("F5"));
  record.SetString("F7", "seven");
  record.SetString("New", "n");
  ASSERT_TRUE(record.Commit());
  const std::string saved = "F0=v0" + fields(1, 5) + "&F6=v6&F7=seven" + fields(8, 60) + "&F5=second&F59=last&New=n";
  EXPECT_EQ(Read("k.dat"), saved);
  record.GetString("F5", "", value);
  EXPECT_STREQ(value.c_str(), "second");

  // Another writer changes one field, deletes another and adds a third; this record's own change
  // wins where it has one and takes the rest from disk.
  {
    LDataRecord other;
    ASSERT_TRUE(other.Load(Table(), "k"));
    other.SetString("F30", "theirs");
    other.DeleteField("F40");
    other.SetString("Z", "z");
    ASSERT_TRUE(other.Commit());
  }
  record.SetString("F50", "mine");
  ASSERT_TRUE(record.Commit());
  record.GetString("F30", "", value);
  EXPECT_STREQ(value.c_str(), "theirs");
  EXPECT_FALSE(record.HasField("F40"));
  record.GetString("Z", "", value);
  EXPECT_STREQ(value.c_str(), "z");
  EXPECT_EQ(Read("k.dat"), "F0=v0" + fields(1, 5) + "&F6=v6&F7=seven" + fields(8, 30) + "&F30=theirs" +
                               fields(31, 40) + fields(41, 50) + "&F50=mine" + fields(51, 60) +
                               "&F5=second&F59=last&New=n&Z=z");
  ASSERT_TRUE(record.Load(Table(), "k"));
  record.GetString("F59", "", value);
  EXPECT_STREQ(value.c_str(), "v59");
}

}  // namespace
