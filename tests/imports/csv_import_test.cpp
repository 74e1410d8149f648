#include "imports/csv_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "imports/csv_import_wizard.h"
#include "tests/imports/csv_import_fixture.h"

namespace {

const LCsvImportField kFields[] = {{"(required) Name", 1}, {"Note", 0}, {"Amount", 0}, {nullptr, 0}};

// Keeps every call; answers what the test asks for at a given row.
class RecordingTarget : public LCsvImportTarget {
 public:
  RecordingTarget() : LCsvImportTarget("TestCSVImport", kFields) {}
  int SetField(LWaitHandler&, int field, const char* text) override {
    calls.push_back("set " + std::to_string(CurrentRow()) + " " + std::to_string(field) + " [" + text + "]");
    if (CurrentRow() == failSetAt) {
      m_rowError.AssignText("bad cell");
      return kCsvRowFailed;
    }
    return kCsvRowGoOn;
  }
  int BeginRow(LWaitHandler&) override {
    calls.push_back("begin " + std::to_string(CurrentRow()));
    return kCsvRowGoOn;
  }
  int SaveRow(LWaitHandler&) override {
    calls.push_back("save " + std::to_string(CurrentRow()));
    if (CurrentRow() == stopSaveAt) return kCsvRowStop;
    return kCsvRowGoOn;
  }
  int FinishImport(LWaitHandler&) override {
    calls.push_back("finish " + std::to_string(CurrentRow()));
    return kCsvRowGoOn;
  }
  void EndImport(LWaitHandler&) override { calls.push_back("end"); }
  std::vector<std::string> Sets() const {
    std::vector<std::string> out;
    for (const std::string& call : calls)
      if (call.rfind("set ", 0) == 0) out.push_back(call);
    return out;
  }
  int failSetAt = 0;
  int stopSaveAt = 0;
  std::vector<std::string> calls;
};

class CsvImportTest : public LCsvImportTest {};

// A file python3's csv module wrote, in each encoding a spreadsheet user meets: quoted commas,
// doubled quotes, a line break inside a cell, an empty line, a byte-order mark, Latin-1, UTF-16
// with tabs and UTF-16 without a mark. Every one arrives as the same cells, the multi-line cell as one field of one row.
TEST_F(CsvImportTest, FilesWrittenByPythonArriveCellForCell) {
  const std::vector<std::vector<std::string>> rows = {
      {"Name", "Note", "Amount"},
      {"Smith, Jo", "said \"hi\"", "12.50"},
      {"Two lines", "first\nsecond", ""},
      {},
      {"Zoë", "  padded  ", "-3"},
  };
  struct Case {
    const char* encoding;
    const char* dialect;
  } cases[] = {{"utf-8", "excel"}, {"utf-8-sig", "excel"}, {"latin-1", "excel"}, {"utf-16", "excel-tab"}, {"utf-16-le", "excel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    RecordingTarget target;
    AssignInOrder(target);
    target.SetFilePath(WriteWithPython(std::string("rows-") + c.encoding + ".csv", rows, c.encoding, c.dialect).c_str());
    LImportWaiter waiter;
    EXPECT_EQ(target.RunImport(waiter), 0);
    // Latin-1 rows are read as Windows-1252: the same letters in UTF-8.
    const std::string zoe = "Zoë";
    // Unquoted cells lose their blanks at both ends; the empty optional Amount never arrives.
    std::vector<std::string> expected = {"set 2 0 [Smith, Jo]", "set 2 1 [said \"hi\"]", "set 2 2 [12.50]",
                                         "set 3 0 [Two lines]", "set 3 1 [first\nsecond]",
                                         "set 4 0 [" + zoe + "]", "set 4 1 [padded]", "set 4 2 [-3]"};
    if (std::string(c.dialect) == "excel-tab") {
      // Tabs read as commas: the comma in "Smith, Jo" splits it (a tab-separated file does not quote it).
      expected = {"set 2 0 [Smith]", "set 2 1 [Jo]", "set 2 2 [said \"hi\"]", "set 3 0 [Two lines]",
                  "set 3 1 [first\nsecond]", "set 4 0 [" + zoe + "]", "set 4 1 [padded]", "set 4 2 [-3]"};
    }
    EXPECT_EQ(target.Sets(), expected);
    EXPECT_EQ(target.SuccessfulRows(), 3);
    EXPECT_EQ(target.FailedRows(), 0);
    EXPECT_EQ(target.calls.back(), "end");
    EXPECT_EQ(target.Windows1252Rows(), std::string(c.encoding) == "latin-1" ? 1 : 0);
    // Three data rows after the header: the status counts records, not lines.
    EXPECT_NE(std::find(waiter.status.begin(), waiter.status.end(), "1:Reading row 4 of 3."), waiter.status.end());
    EXPECT_EQ(waiter.status.back(), "0:Import Complete");
  }
}

TEST_F(CsvImportTest, RowResultsAreCountedAndLogged) {
  std::string text = "Name,Note\r\n";
  for (int i = 1; i <= 8; ++i) text += "n" + std::to_string(i) + ",x\r\n";
  const std::string path = PathOf("rows.csv");
  LTestWriteFile(path, text);

  // A failed SetField: one failed row, one log line, no SaveRow for it, the import goes on.
  RecordingTarget failing;
  failing.Assign(0, 0);
  failing.Assign(1, 1);
  failing.failSetAt = 3;
  failing.SetFilePath(path.c_str());
  LImportWaiter waiter;
  EXPECT_EQ(failing.RunImport(waiter), 0);
  EXPECT_EQ(failing.SuccessfulRows(), 7);
  EXPECT_EQ(failing.FailedRows(), 1);
  EXPECT_EQ(Log(failing), std::vector<std::string>({"Row #0003: bad cell"}));
  EXPECT_EQ(std::count(failing.calls.begin(), failing.calls.end(), "save 3"), 0);
  EXPECT_EQ(std::count(failing.calls.begin(), failing.calls.end(), "finish 3"), 1);

  // A stop from SaveRow on row 7: logged as cancelled, the run ends with 1, no EndImport.
  RecordingTarget stopping;
  stopping.Assign(0, 0);
  stopping.stopSaveAt = 7;
  stopping.SetFilePath(path.c_str());
  EXPECT_EQ(stopping.RunImport(waiter), 1);
  EXPECT_EQ(Log(stopping), std::vector<std::string>({"Row #0007: User cancelled import process"}));
  EXPECT_EQ(stopping.SuccessfulRows(), 5);
  EXPECT_EQ(std::count(stopping.calls.begin(), stopping.calls.end(), "end"), 0);

  // Cancel between rows: the rows before stay saved, nothing more is read, no log line.
  RecordingTarget cancelled;
  cancelled.Assign(0, 0);
  cancelled.SetFilePath(path.c_str());
  LImportWaiter cancelling(3);
  EXPECT_EQ(cancelled.RunImport(cancelling), 1);
  EXPECT_EQ(cancelled.SuccessfulRows(), 2);
  EXPECT_TRUE(Log(cancelled).empty());

  // Data begins on row 5: rows 2 to 4 are skipped unread.
  RecordingTarget later;
  later.Assign(0, 0);
  later.SetFirstDataRow(5);
  later.SetFilePath(path.c_str());
  EXPECT_EQ(later.RunImport(waiter), 0);
  EXPECT_EQ(later.SuccessfulRows(), 5);
  EXPECT_EQ(later.Sets().front(), "set 5 0 [n4]");
}

TEST_F(CsvImportTest, EdgeFilesEndQuietly) {
  LImportWaiter waiter;
  // A header alone: no rows, no "Import Complete".
  RecordingTarget header;
  header.Assign(0, 0);
  const std::string headerOnly = PathOf("header.csv");
  LTestWriteFile(headerOnly, "Name,Note\r\n\r\n");
  header.SetFilePath(headerOnly.c_str());
  EXPECT_EQ(header.RunImport(waiter), 0);
  EXPECT_TRUE(header.calls.empty());
  EXPECT_EQ(waiter.status, std::vector<std::string>({"0:Importing data from CSV..."}));

  // A FIFO is never opened (a reader would wait for a writer for ever); a missing file neither.
  const std::string fifo = PathOf("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, PathOf("missing.csv"), std::string("/dev/zero")}) {
    RecordingTarget target;
    target.Assign(0, 0);
    target.SetFilePath(path.c_str());
    EXPECT_EQ(target.RunImport(waiter), 0) << path;
    EXPECT_TRUE(target.calls.empty()) << path;
    EXPECT_STRNE(target.FileError(), "") << path;
  }

  // Hostile bytes: an unclosed quote, NUL bytes, broken UTF-8, a 10 MB line and a line of a million
  // columns. They are read without a crash, and the rows after them still arrive.
  std::string hostile = "Name,Note\n\"open quote,x\nnul\0byte,y\n\xff\xfe broken,z\n";
  hostile.append(10 * 1024 * 1024, 'a');
  hostile += "\n";
  for (int i = 0; i < 1000000; ++i) hostile += ",";
  hostile += "\nlast,row\n";
  const std::string bad = PathOf("hostile.csv");
  LTestWriteFile(bad, hostile);
  RecordingTarget target;
  target.Assign(0, 0);
  target.Assign(1, 1);
  target.SetFilePath(bad.c_str());
  EXPECT_EQ(target.RunImport(waiter), 0);
  EXPECT_EQ(target.Sets().back(), "set " + std::to_string(target.SuccessfulRows() + 1) + " 1 [row]");
  EXPECT_GE(target.SuccessfulRows(), 4);
}

// A file another program shortens or grows while it is imported: the run reads what is there,
// counts only the rows it read, and never reads past the end.
TEST_F(CsvImportTest, AFileChangingWhileReadEndsCleanly) {
  const std::string path = PathOf("changing.csv");
  std::string text = "Name\r\n";
  for (int i = 0; i < 5000; ++i) text += "row" + std::to_string(i) + "\r\n";
  for (int shrinkTo : {0, 20, 100000}) {
    SCOPED_TRACE(shrinkTo);
    LTestWriteFile(path, text);
    struct Changing : RecordingTarget {
      std::string path;
      int size;
      int SaveRow(LWaitHandler& waiter) override {
        if (CurrentRow() == 3) {
          // Not through our locks: as an editor that saves in place would.
          if (size < 100000) {
            EXPECT_EQ(truncate(path.c_str(), size), 0);
          } else {
            std::string more;
            for (int i = 0; i < 100; ++i) more += "extra\r\n";
            FILE* f = fopen(path.c_str(), "ab");
            fwrite(more.data(), 1, more.size(), f);
            fclose(f);
          }
        }
        return RecordingTarget::SaveRow(waiter);
      }
    } target;
    target.path = path;
    target.size = shrinkTo;
    target.Assign(0, 0);
    target.SetFilePath(path.c_str());
    LImportWaiter waiter;
    EXPECT_EQ(target.RunImport(waiter), 0);
    EXPECT_GE(target.SuccessfulRows(), 2);
    EXPECT_LE(target.SuccessfulRows(), 5000 + 100);
    EXPECT_EQ(waiter.status.back(), "0:Import Complete");
  }
}

TEST_F(CsvImportTest, GuardedFormulaCellsLoseTheirApostropheOnly) {
  const std::string path = PathOf("guarded.csv");
  LTestWriteFile(path, "Name,Note\r\n\"'=1+1\",\"'+44 1\"\r\n\"'-2+3\",\"'@SUM(A1)\"\r\n\"'plain\",\"'=\"\r\n");
  RecordingTarget target;
  AssignInOrder(target);
  target.SetFilePath(path.c_str());
  LImportWaiter waiter;
  EXPECT_EQ(target.RunImport(waiter), 0);
  EXPECT_EQ(target.Sets(), std::vector<std::string>({"set 2 0 [=1+1]", "set 2 1 [+44 1]", "set 3 0 [-2+3]",
                                                     "set 3 1 [@SUM(A1)]", "set 4 0 ['plain]", "set 4 1 [=]"}));
}

// ---- The wizard's model ----

TEST_F(CsvImportTest, WizardMatchesHeadersAndRemembersTheAssignmentPerKind) {
  const std::string path = PathOf("people.csv");
  LTestWriteFile(path, "\xEF\xBB\xBFWho,\"Notes, long\",Sum\r\nAnn,hello,1\r\nBo,,2\r\n");
  RecordingTarget target;
  LCsvImportWizardModel wizard(target);
  EXPECT_EQ(wizard.PrefilledFilePath(), "");
  ASSERT_TRUE(LSetSettingForUser(LSettingsUser::kCurrent, "Settings", "TestCSVImport", path.c_str()));
  EXPECT_EQ(wizard.PrefilledFilePath(), path);
  EXPECT_EQ(wizard.SetFile(PathOf("nothing.csv").c_str()).message,
            "The file could not be found. Please select a different file.");
  ASSERT_TRUE(wizard.SetFile(path.c_str()).ok);
  wizard.EnterMatchPage();
  EXPECT_EQ(wizard.HeaderNames(), std::vector<std::string>({"Who", "Notes, long", "Sum"}));
  EXPECT_EQ(wizard.Choices(1), std::vector<std::string>({"Click to assign", "Who", "Notes, long", "Sum"}));
  LImportWaiter waiter;

  // Nothing assigned: the required field is named first.
  EXPECT_EQ(wizard.Import(waiter).message, "Field \"(required) Name\" must be assigned a header.");
  EXPECT_TRUE(wizard.Assign(1, "Sum").ok);
  EXPECT_TRUE(wizard.Assign(0, "Who").ok);
  const LCsvWizardAnswer duplicate = wizard.Assign(2, "Who");
  EXPECT_EQ(duplicate.title, "Duplicate Assignment");
  EXPECT_EQ(duplicate.message, "Please select other field as it is already assigned.");
  EXPECT_EQ(wizard.AssignedHeader(2), "Click to assign");
  EXPECT_TRUE(wizard.Assign(1, "Notes, long").ok);  // replaces Sum
  EXPECT_TRUE(wizard.Assign(2, "Sum").ok);
  EXPECT_EQ(wizard.AssignedHeader(1), "Notes, long");

  wizard.SetFirstDataRowText("0");
  EXPECT_EQ(wizard.Import(waiter).message, "Please enter a positive number for the starting row.");
  EXPECT_FALSE(wizard.HasRun());
  wizard.SetFirstDataRowText("2");
  ASSERT_TRUE(wizard.Import(waiter).ok);
  EXPECT_EQ(wizard.ResultLines(), std::vector<std::string>({"2 successful imports", "0 failed imports"}));
  LCsvWizardAnswer missing;
  EXPECT_FALSE(wizard.RequiredInformationMissing("need a name", missing));

  // A new wizard of the same kind over a file with fewer columns: the saved assignment comes back
  // for the columns the file has.
  const std::string narrow = PathOf("narrow.csv");
  LTestWriteFile(narrow, "A,B\r\n");
  RecordingTarget again;
  LCsvImportWizardModel second(again);
  ASSERT_TRUE(second.SetFile(narrow.c_str()).ok);
  second.EnterMatchPage();
  EXPECT_EQ(second.AssignedHeader(0), "A");
  EXPECT_EQ(second.AssignedHeader(1), "B");
  EXPECT_EQ(second.AssignedHeader(2), "Click to assign");
  second.ClearAssignedHeaders();
  EXPECT_EQ(second.AssignedHeader(0), "Click to assign");
  // Only an optional field assigned, the required one not: refused before anything runs.
  ASSERT_TRUE(second.Assign(1, "A").ok);
  EXPECT_EQ(second.Import(waiter).message, "Field \"(required) Name\" must be assigned a header.");

  // A kind whose required field is absent from its table: nothing assigned is its own message.
  static const LCsvImportField optional[] = {{"Note", 0}, {nullptr, 0}};
  struct Plain : LCsvImportTarget {
    Plain() : LCsvImportTarget("PlainCSVImport", optional) {}
    int SetField(LWaitHandler&, int, const char*) override { return kCsvRowGoOn; }
    int BeginRow(LWaitHandler&) override { return kCsvRowGoOn; }
    int SaveRow(LWaitHandler&) override {
      m_rowError.AssignText("never");
      return kCsvRowFailed;
    }
  } plain;
  LCsvImportWizardModel third(plain);
  ASSERT_TRUE(third.SetFile(path.c_str()).ok);
  third.EnterMatchPage();
  const LCsvWizardAnswer none = third.Import(waiter);
  EXPECT_EQ(none.title, "No CSV Field Entries");
  ASSERT_TRUE(third.Assign(0, "Who").ok);
  ASSERT_TRUE(third.Import(waiter).ok);
  EXPECT_EQ(third.ResultLines(), std::vector<std::string>({"0 successful imports", "2 failed imports",
                                                           "Row #0002: never", "Row #0003: never"}));
  EXPECT_STREQ(LCsvFieldListTitle("SupplierCSVImport"), "Import Fields");
  EXPECT_STREQ(LCsvFieldListTitle("PlainCSVImport"), "");
  ASSERT_TRUE(third.RequiredInformationMissing("Please provide the following information:\n\n1. Note", missing));
  EXPECT_EQ(missing.title, "Required Information Missing");

  // Another table of fields under the same name (the bank statement's and the journal's imports
  // share theirs) takes nothing of the assignment saved above.
  struct SameName : LCsvImportTarget {
    SameName() : LCsvImportTarget("TestCSVImport", optional) {}
    int SetField(LWaitHandler&, int, const char*) override { return kCsvRowGoOn; }
    int BeginRow(LWaitHandler&) override { return kCsvRowGoOn; }
    int SaveRow(LWaitHandler&) override { return kCsvRowGoOn; }
  } sameName;
  LCsvImportWizardModel fourth(sameName);
  ASSERT_TRUE(fourth.SetFile(path.c_str()).ok);
  fourth.EnterMatchPage();
  EXPECT_EQ(fourth.AssignedHeader(0), "Click to assign");
}

}  // namespace
