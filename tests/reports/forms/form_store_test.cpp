// The form files: their bytes, reading back, damaged and hostile files, the folder operations,
// saves cut off at every write and a second process holding the file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include "foundation/files/file_ops.h"
#include "reports/forms/chunk_file.h"
#include "tests/reports/forms/forms_fixture.h"

namespace {

class FormStoreTest : public LFormsTest {
 protected:
  // A form of two fields and a text, saved as "Sample".
  void SaveSample(const char* name = "Sample") {
    m_form->Reset(name);
    ASSERT_TRUE(m_form->AddField("PERIODSTART", "2024-01-01", "", kFieldBuiltIn));
    ASSERT_TRUE(m_form->AddField("Sales", "INCOME:PERIODSTART:PERIODEND", "All income", kFieldAccount));
    ASSERT_TRUE(m_form->AddField("Half", "Sales / 2", "", kFieldExpression));
    m_form->SetText("Half of sales: [Half]\r");
    ASSERT_TRUE(m_form->Save());
  }
};

TEST_F(FormStoreTest, AnEmptyFormIsWrittenByteForByte) {
  m_form->Reset("Empty");
  ASSERT_TRUE(m_form->Save());
  const std::string expected = LFormFile(LFormChunk(16, 0, LFormText(17, "Empty") + LFormText(19, "")));
  EXPECT_EQ(LTestReadFile(FormPath("Empty")), expected);
  struct stat info;
  ASSERT_EQ(stat(FormPath("Empty").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the form is left in the folder.
  LStringList names;
  m_form->ListForms(names);
  ASSERT_EQ(names.Count(), 1u);
  EXPECT_STREQ(names[0], "Empty");
}

TEST_F(FormStoreTest, SavingAndLoadingKeepsFieldsInOrder) {
  SaveSample();
  const std::string expected = LFormFile(LFormChunk(
      16, 0,
      LFormText(17, "Sample") + LFormText(19, "Half of sales: [Half]\r") +
          LFormField("PERIODSTART", "2024-01-01", "", 11) +
          LFormField("Sales", "INCOME:PERIODSTART:PERIODEND", "All income", 2) + LFormField("Half", "Sales / 2", "", 3)));
  EXPECT_EQ(LTestReadFile(FormPath("Sample")), expected);
  EXPECT_FALSE(m_form->IsModified());
  const std::string before = Describe(*m_form);
  LTemplateReport again(m_profile);
  ASSERT_TRUE(again.Load("Sample"));
  EXPECT_EQ(Describe(again), before);
  EXPECT_EQ(again.Text(), "Half of sales: [Half]\r");
  EXPECT_TRUE(again.OutputText().empty());
  EXPECT_TRUE(again.LoadProblem().empty());
}

TEST_F(FormStoreTest, ReadingTakesTheFileNameSkipsUnknownChunksAndDropsEmptyFields) {
  const std::string unknownDeep = LFormChunk(900, 0, LFormChunk(901, 0, LFormText(902, "deep")));
  WriteForm("Budget", LFormFile(unknownDeep + LFormChunk(16, 0,
                                                         LFormText(17, "Another name") + LFormInt(18, 5) +
                                                             LFormText(19, "text") + unknownDeep +
                                                             LFormField("", "1", "", 1) +      // no name
                                                             LFormField("Zero", "1", "", 0) +  // type 0
                                                             LFormChunk(256, 0,
                                                                        LFormText(257, "Kept") + unknownDeep +
                                                                            LFormInt(260, 1) + LFormText(258, "12.50")))));
  ASSERT_TRUE(m_form->Load("Budget"));
  EXPECT_STREQ(m_form->Name(), "Budget");
  EXPECT_EQ(Describe(*m_form), "Kept|12.50||1\n");
  EXPECT_EQ(m_form->Text(), "text");
  // What is not read is said, and kept: a save writes every unknown chunk back at its level.
  EXPECT_NE(m_form->LoadProblem().find("holds parts that this version does not know"), std::string::npos)
      << m_form->LoadProblem();
  ASSERT_TRUE(m_form->AddField("Added", "1", "", 1));
  ASSERT_TRUE(m_form->Save());
  EXPECT_EQ(LTestReadFile(FormPath("Budget")),
            LFormFile(LFormChunk(16, 0,
                                 LFormText(17, "Budget") + LFormText(19, "text") +
                                     LFormChunk(256, 0,
                                                LFormText(257, "Kept") + LFormText(258, "12.50") + LFormText(259, "") +
                                                    LFormInt(260, 1) + unknownDeep) +
                                     LFormField("Added", "1", "", 1) + LFormInt(18, 5) + unknownDeep) +
                      unknownDeep));
}

// A form whose file holds its own kind of chunks inside unknown ones, however deep: nothing of them
// is walked or shown, the user is told, and changing the form here loses none of them. A file with
// more of them than a form keeps is read but never saved over.
TEST_F(FormStoreTest, ChunksNestedInUnknownOnesAreToldAndKeptByASave) {
  std::string nested = LFormField("Hidden", "7", "inside", 1);
  for (int i = 0; i < 40; ++i) nested = LFormChunk(900, 0, nested);
  WriteForm("Deep", LFormFile(LFormChunk(16, 0, LFormText(17, "Deep") + LFormText(19, "") +
                                                    LFormField("Shown", "1", "", 1) + nested)));
  ASSERT_TRUE(m_form->Load("Deep"));
  EXPECT_EQ(Describe(*m_form), "Shown|1||1\n");
  EXPECT_NE(m_form->LoadProblem().find("holds parts that this version does not know"), std::string::npos)
      << m_form->LoadProblem();
  ASSERT_TRUE(m_form->AddField("Added", "2", "", 1));
  ASSERT_TRUE(m_form->Save());
  const std::string saved = LTestReadFile(FormPath("Deep"));
  EXPECT_NE(saved.find(nested), std::string::npos);
  ASSERT_TRUE(m_form->Load("Deep"));
  EXPECT_EQ(Describe(*m_form), "Shown|1||1\nAdded|2||1\n");
  ASSERT_TRUE(m_form->Save());
  EXPECT_EQ(LTestReadFile(FormPath("Deep")), saved);

  const std::string big = LFormChunk(901, 6, std::string(kLMaxUnknownChunkBytes, 'x'));
  const std::string file = LFormFile(LFormChunk(16, 0, LFormText(17, "Big") + LFormField("Shown", "1", "", 1)) + big);
  WriteForm("Big", file);
  ASSERT_TRUE(m_form->Load("Big"));
  EXPECT_EQ(Describe(*m_form), "Shown|1||1\n");
  EXPECT_NE(m_form->LoadProblem().find("cannot be saved"), std::string::npos) << m_form->LoadProblem();
  ASSERT_TRUE(m_form->AddField("Added", "2", "", 1));
  EXPECT_FALSE(m_form->Save());
  EXPECT_EQ(LTestReadFile(FormPath("Big")), file);
}

// Every damaged file loads what is whole before the damage, says so, and never crashes.
TEST_F(FormStoreTest, DamagedFilesLoadWhatIsWhole) {
  const std::string first = LFormField("A", "1", "", 1), second = LFormField("B", "2", "", 1);
  const std::string form = LFormChunk(16, 0, LFormText(17, "F") + LFormText(19, "t") + first + second);
  const std::string whole = LFormFile(form);
  // A length of 2^64 - 1 in the second field's header, and one just past the form's end.
  std::string huge = whole, past = whole;
  const size_t secondAt = whole.find(second);
  huge.replace(secondAt + 4, 8, LFormBytes64(~0ull));
  past.replace(secondAt + 4, 8, LFormBytes64(second.size()));  // 12 bytes too long
  std::string textPast = whole;
  textPast.replace(secondAt + 12 + 4, 8, LFormBytes64(1000));  // B's name chunk
  std::string noNul = LFormFile(LFormChunk(16, 0, LFormChunk(256, 0, LFormChunk(257, 6, "Name") + LFormInt(260, 1))));
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
    std::string fields;
    bool damaged;
  } cases[] = {
      {"whole", whole, true, "A|1||1\nB|2||1\n", false},
      // A field that claims too much is read as far as its container goes.
      {"field length 2^64", huge, true, "A|1||1\nB|2||1\n", true},
      {"field length past the form", past, true, "A|1||1\nB|2||1\n", true},
      {"text length past its field", textPast, true, "A|1||1\n", true},
      {"cut inside the second field", whole.substr(0, secondAt + 20), true, "A|1||1\n", true},
      {"cut after the header", whole.substr(0, 24), true, "", true},
      {"cut inside the header", whole.substr(0, 11), false, "", false},
      {"text without its NUL", noNul, true, "Nam|||1\n", false},
      {"wrong kind", LFormFile(form, 233), false, "", false},
      {"wrong revision", LFormFile(form, 234, 2), false, "", false},
      {"first chunk not a container", "lsdf" + LFormBytes16(1) + LFormBytes32(234) + LFormBytes16(1) + LFormText(0, "x"),
       false, "", false},
      {"not a form file", "hello, world", false, "", false},
      {"empty", "", false, "", false},
  };
  for (const auto& c : cases) {
    WriteForm("Damaged", c.bytes);
    EXPECT_EQ(m_form->Load("Damaged"), c.loads) << c.what;
    EXPECT_EQ(Describe(*m_form), c.fields) << c.what;
    EXPECT_EQ(!m_form->LoadProblem().empty(), c.damaged) << c.what;
    EXPECT_STREQ(m_form->Name(), "Damaged") << c.what;
  }
  // Every cut of the whole file loads without reading past it.
  for (size_t n = 0; n <= whole.size(); ++n) {
    WriteForm("Damaged", whole.substr(0, n));
    (void)m_form->Load("Damaged");
    EXPECT_LE(m_form->Fields().size(), 2u);
  }
}

// The reader's walk refuses containers nested deeper than its cap, whoever walks them.
TEST_F(FormStoreTest, NestingIsCapped) {
  std::string nested = LFormText(5, "x");
  for (int i = 0; i < 40; ++i) nested = LFormChunk(900, 0, nested);
  WriteForm("Deep", LFormFile(nested));
  const int fd = open(FormPath("Deep").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  LChunkFileReader reader;
  ASSERT_TRUE(reader.Open(fd, kLReportFormKind));
  int depth = 0;
  std::function<void(const LChunkHeader&)> walk = [&](const LChunkHeader& container) {
    ++depth;
    for (LChunkIterator child(reader, container); child.HasChild(); child.Next())
      if (child.Child().type == 0) walk(child.Child());
  };
  walk(reader.Root());
  close(fd);
  EXPECT_TRUE(reader.IsDamaged());
  EXPECT_EQ(depth, kLMaxChunkDepth + 1);
}

TEST_F(FormStoreTest, AFileOfTooManyFieldsStopsAtTheLimit) {
  std::string fields;
  for (int i = 0; i < 100000; ++i) fields += LFormField("F" + std::to_string(i), "1", "", 1);
  WriteForm("Many", LFormFile(LFormChunk(16, 0, fields)));
  ASSERT_TRUE(m_form->Load("Many"));
  EXPECT_EQ(m_form->Fields().size(), kLMaxFormFields);
  EXPECT_FALSE(m_form->LoadProblem().empty());
}

TEST_F(FormStoreTest, FormNamesNeverLeaveTheFolder) {
  LShortString path;
  for (const char* bad : {"", "../Escape", "a/b", "a\\b", ".hidden", "tab\there", "abcdefghijklmnopqrstuvwxyz"}) {
    EXPECT_FALSE(m_form->GetFilePath(bad, path)) << bad;
    EXPECT_TRUE(path.IsEmpty());
    m_form->Reset(bad);
    EXPECT_FALSE(m_form->Save()) << bad;
  }
  EXPECT_TRUE(m_form->GetFilePath("abcdefghijklmnopqrstuvwxy", path));
  EXPECT_EQ(std::string(path.c_str()), FormPath("abcdefghijklmnopqrstuvwxy"));
  EXPECT_TRUE(m_form->GetFilePath("Übersicht 2024", path));
}

TEST_F(FormStoreTest, ListingDeletingRenamingExportingAndImporting) {
  SaveSample("Budget");
  SaveSample("Budget1");
  WriteForm("Broken", "not a form");
  LTestWriteFile(FormsFolder() + "/Other.dat", LTestReadFile(FormPath("Budget")));
  mkdir((FormsFolder() + "/Folder.qmf").c_str(), 0700);
  LStringList names;
  m_form->ListForms(names);
  std::vector<std::string> listed;
  for (uint64_t i = 0; i < names.Count(); ++i) listed.push_back(names[i]);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Budget", "Budget1", "Other"}));
  // Listed under its name, but there is no "Other.qmf" to load.
  EXPECT_FALSE(m_form->Load("Other"));

  // Importing a file named Budget when Budget and Budget1 exist gives Budget2.
  const std::string source = PathOf("Budget.qmf");
  LTestWriteFile(source, LTestReadFile(FormPath("Budget")));
  LShortString name;
  ASSERT_TRUE(m_form->Import(source.c_str(), name));
  EXPECT_STREQ(name.c_str(), "Budget2");
  EXPECT_EQ(LTestReadFile(FormPath("Budget2")), LTestReadFile(source));
  LTestWriteFile(PathOf("Junk.qmf"), "junk");
  EXPECT_FALSE(m_form->Import(PathOf("Junk.qmf").c_str(), name));
  LTestWriteFile(PathOf(".Hidden.qmf"), LTestReadFile(source));
  EXPECT_FALSE(m_form->Import(PathOf(".Hidden.qmf").c_str(), name));
  EXPECT_FALSE(m_form->Import(PathOf("Missing.qmf").c_str(), name));

  // Renaming never replaces another form.
  ASSERT_TRUE(m_form->Load("Budget2"));
  EXPECT_FALSE(m_form->Rename("Budget"));
  EXPECT_FALSE(m_form->Rename("../Out"));
  ASSERT_TRUE(m_form->Rename("Plan"));
  EXPECT_STREQ(m_form->Name(), "Plan");
  EXPECT_TRUE(LFileExists(FormPath("Plan").c_str()));
  EXPECT_FALSE(LFileExists(FormPath("Budget2").c_str()));

  const std::string out = PathOf("out");
  mkdir(out.c_str(), 0700);
  ASSERT_TRUE(m_form->ExportTo(out.c_str(), "Plan"));
  EXPECT_EQ(LTestReadFile(out + "/Plan.qmf"), LTestReadFile(FormPath("Plan")));
  EXPECT_FALSE(m_form->ExportTo("", "Plan"));

  ASSERT_TRUE(m_form->Delete("Plan"));
  EXPECT_STREQ(m_form->Name(), "");
  EXPECT_TRUE(m_form->Fields().empty());
  EXPECT_FALSE(m_form->Delete("Plan"));
  EXPECT_FALSE(m_form->Delete(""));
}

// The write calls of a save, counted; the save's process ends at the chosen one.
std::atomic<int> g_writes{0};
int g_stopAt = 0;
ssize_t StoppingWrite(int fd, const void* data, size_t size) {
  if (++g_writes == g_stopAt) _exit(0);
  return write(fd, data, size);
}
ssize_t FailingWrite(int fd, const void* data, size_t size) {
  if (++g_writes == g_stopAt) {
    errno = ENOSPC;
    return -1;
  }
  return write(fd, data, size);
}

TEST_F(FormStoreTest, ASaveCutOffAtAnyWriteLeavesTheOldOrTheNewForm) {
  SaveSample("Cut");
  const std::string oldBytes = LTestReadFile(FormPath("Cut"));
  // The new form, saved once elsewhere to count its writes and know its bytes.
  auto change = [](LTemplateReport& form) {
    ASSERT_TRUE(form.Load("Cut"));
    ASSERT_TRUE(form.UpdateField("Half", "Third", "Sales / 3", "a third", kFieldExpression));
    // Long enough to be written in several blocks, with lengths patched in blocks already out.
    form.SetText(("A third: [Third]\r" + std::string(40000, '.')).c_str());
  };
  g_writes = 0;
  g_stopAt = -1;
  {
    LTemplateReport counted(m_profile);
    change(counted);
    counted.SetWriteFunctionForTesting(StoppingWrite);
    ASSERT_TRUE(counted.Save());
  }
  const int writes = g_writes;
  const std::string newBytes = LTestReadFile(FormPath("Cut"));
  LTestWriteFile(FormPath("Cut"), oldBytes);
  ASSERT_GE(writes, 5);
  for (int stop = 1; stop <= writes + 1; ++stop) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LTemplateReport form(m_profile);
      change(form);
      g_writes = 0;
      g_stopAt = stop;
      form.SetWriteFunctionForTesting(StoppingWrite);
      _exit(form.Save() ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = LTestReadFile(FormPath("Cut"));
    if (stop <= writes) {
      EXPECT_EQ(now, oldBytes) << "stopped at write " << stop;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 3);
      EXPECT_EQ(now, newBytes);
    }
  }
  // A failed write is reported and keeps the old form; no temporary file stays behind.
  LTestWriteFile(FormPath("Cut"), oldBytes);
  LTemplateReport form(m_profile);
  change(form);
  g_writes = 0;
  g_stopAt = 2;
  form.SetWriteFunctionForTesting(FailingWrite);
  EXPECT_FALSE(form.Save());
  EXPECT_TRUE(form.IsModified());
  EXPECT_EQ(LTestReadFile(FormPath("Cut")), oldBytes);
  LStringList names;
  form.ListForms(names);
  EXPECT_EQ(names.Count(), 1u);
}

// Another process holding the form file: an exclusive lock stops loads and saves at once, a
// shared one only saves.
TEST_F(FormStoreTest, AnotherProcessHoldingTheFile) {
  SaveSample("Held");
  for (int operation : {LOCK_EX, LOCK_SH}) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = open(FormPath("Held").c_str(), O_RDONLY);
      if (fd < 0 || flock(fd, operation) != 0) _exit(1);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(1);
      if (read(release[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    LTemplateReport form(m_profile);
    EXPECT_EQ(form.Load("Held"), operation == LOCK_SH);
    form.Reset("Held");
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  }
  // Released, the form is whole and can be saved again.
  ASSERT_TRUE(m_form->Load("Held"));
  EXPECT_EQ(m_form->Fields().size(), 3u);
  EXPECT_TRUE(m_form->Save());
}

// Two processes saving the same form over and over while a third loads it: every load that is
// granted reads one whole form, and every save either replaces the form whole or is refused.
TEST_F(FormStoreTest, ProcessesSavingTheSameFormNeverMixThem) {
  SaveSample("Shared");
  std::vector<pid_t> children;
  for (const char* version : {"first", "second"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LTemplateReport form(m_profile);
      form.Reset("Shared");
      for (int i = 0; i < 40; ++i) {
        (void)form.AddField((std::string(version) + std::to_string(i)).c_str(), version, version, kFieldText);
        form.SetText((std::string(version) + std::string(20000, '.')).c_str());
        (void)form.Save();
      }
      _exit(0);
    }
    children.push_back(child);
  }
  int loads = 0;
  for (int i = 0; i < 300; ++i) {
    LTemplateReport form(m_profile);
    if (!form.Load("Shared")) continue;
    ++loads;
    EXPECT_TRUE(form.LoadProblem().empty());
    const std::string text = form.Text().substr(0, 6);
    for (const LTemplateReportField& field : form.Fields()) {
      if (text == "Half o") break;  // the sample form
      EXPECT_EQ(text.rfind(field.value.c_str(), 0), 0u) << "a field of another version: " << field.name.c_str();
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_GT(loads, 0);
  ASSERT_TRUE(m_form->Load("Shared"));
  EXPECT_TRUE(m_form->LoadProblem().empty());
}

}  // namespace
