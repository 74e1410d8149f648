// The CSV import run: the counting pass, the row loop with its result handling, and the
// assignment of columns to fields.
#include "imports/csv_import.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/import_file_reader.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Runs a CSV import: one pass counts the records, a second feeds each data row to the target
// through BeginRow, SetField for the assigned columns, and SaveRow. Their results go through
// HandleResult, which counts and logs failures and lets FinishImport decide whether the run goes
// on. Saved rows can gather in a store step, committed when full, at the end and on early exits;
// rows of a step that fails to commit are moved to the failed ones. Columns and fields are tied by
// two maps that mirror each other.
constexpr const char* kCancelledText = "User cancelled import process";

// The cell as the target gets it: our exports put an apostrophe before a text a spreadsheet would
// run as a formula; it goes again here.
const char* CellText(const char* text) {
  // One apostrophe goes, and only before one of these four characters: "'=A1" becomes "=A1", while
  // "'tis" stays as it is.
  if (text[0] == '\'' && (text[1] == '=' || text[1] == '+' || text[1] == '-' || text[1] == '@')) return text + 1;
  return text;
}

// Opens the file for a pass: only a regular file (a FIFO or device would block or never end).
bool OpenImportFile(LImportFileReader& reader, const char* path, int64_t maxBytes, LShortString& error) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) {
    error.Assign("The file could not be found.");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error.Assign("The file is not a regular file.");
    return false;
  }
  if (maxBytes > 0 && st.st_size > maxBytes) {
    LFormatShortText(error, "The file is larger than %lld MB. Split it into smaller files and import each of them.",
                     static_cast<long long>(maxBytes >> 20));
    return false;
  }
  if (!reader.Open(path, LCsvImportTarget::kFileTimeoutMs)) {
    error.Assign("The file could not be read.");
    return false;
  }
  return true;
}

}  // namespace

LCsvImportTarget::LCsvImportTarget(const char* name, const LCsvImportField* fields)
    : m_name(name ? name : ""), m_fields(fields) {
  while (m_fields && m_fields[m_fieldCount].label) ++m_fieldCount;
}

LCsvImportTarget::~LCsvImportTarget() = default;

int LCsvImportTarget::ColumnOfField(int field) const {
  auto it = m_fieldToColumn.find(field);
  return it == m_fieldToColumn.end() ? -1 : it->second;
}

int LCsvImportTarget::FieldOfColumn(int column) const {
  auto it = m_columnToField.find(column);
  return it == m_columnToField.end() ? -1 : it->second;
}

void LCsvImportTarget::Unassign(int field) {
  const int column = ColumnOfField(field);
  if (column < 0) return;
  m_fieldToColumn.erase(field);
  m_columnToField.erase(column);
}

void LCsvImportTarget::Assign(int field, int column) {
  if (field < 0 || field >= m_fieldCount || column < 0) return;
  // Both sides are freed first so the maps stay one to one: with field 1 on column 0 and field 2
  // on column 3, Assign(2, 0) leaves field 2 on column 0, field 1 without a column and column 3
  // free.
  Unassign(field);
  const int previous = FieldOfColumn(column);
  if (previous >= 0) Unassign(previous);
  m_fieldToColumn[field] = column;
  m_columnToField[column] = field;
}

void LCsvImportTarget::ClearAssignment() {
  m_fieldToColumn.clear();
  m_columnToField.clear();
}

void LCsvImportTarget::AddLogLine(int row, const char* text) {
  if (!m_rowLog) return;
  LShortString line;
  LFormatShortText(line, "Row #%04d: %s", row, text);
  // One line each, whatever the reason quotes from the file.
  for (size_t i = 0; i < line.Length(); ++i) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and UTF-8
    // letters would turn into blanks.
    if (static_cast<unsigned char>(line.Buffer()[i]) < 32) line.Buffer()[i] = ' ';
  }
  m_resultLog.Add(line.c_str());
}

void LCsvImportTarget::FailRow(int row, const char* reason) {
  if (m_successfulRows > 0) --m_successfulRows;
  ++m_failedRows;
  AddLogLine(row, reason ? reason : "");
}

// Callers end the run on a nonzero answer, so kCsvRowGoOn has to be 0. After that answer they
// still test for kCsvRowFailed themselves to skip the row.
int LCsvImportTarget::HandleResult(LWaitHandler& waiter, int code) {
  if (code == kCsvRowFailed) {
    ++m_failedRows;
    AddLogLine(m_currentRow, m_rowError.c_str());
    const int answer = FinishImport(waiter);
    if (answer == kCsvRowFailed) {
      AddLogLine(m_currentRow, m_rowError.c_str());
    } else if (answer == kCsvRowStop) {
      AddLogLine(m_currentRow, kCancelledText);
    }
    return answer;
  }
  if (code == kCsvRowStop) {
    AddLogLine(m_currentRow, kCancelledText);
    (void)FinishImport(waiter);
    return kCsvRowStop;
  }
  return kCsvRowGoOn;
}

int LCsvImportTarget::RunImport(LWaitHandler& waiter) {
  waiter.SetStatusText("Importing data from CSV...", 0);
  m_fileError.Clear();

  // Counting pass: the same reader as the import pass, so both count rows as records.
  int64_t records = 0;
  {
    LImportFileReader reader;
    if (OpenImportFile(reader, m_filePath.c_str(), MaxFileBytes(), m_fileError)) {
      while (reader.NextRecord()) ++records;
    }
  }
  const int64_t total = records + 1 - m_firstDataRow;
  // With 10 records and data from row 2, total is 9. A file that could not be opened counts 0
  // records and ends here with m_fileError set. The second test is needed because a first row of 0
  // would give even an empty file a total of 1.
  if (total <= 0 || m_firstDataRow < 1) return 0;

  LImportFileReader reader;
  if (!OpenImportFile(reader, m_filePath.c_str(), MaxFileBytes(), m_fileError)) {
    waiter.SetStatusText("Import Complete", 0);
    return 0;
  }
  const double step = 1.0 / static_cast<double>(total);
  double progress = 0;
  waiter.SetProgress(0);
  // The store step of the rows saved since the last commit, when the kind saves rows in steps.
  const int rowsPerStep = RowsPerStoreStep();
  std::unique_ptr<LRecordStoreStep> storeStep;
  std::vector<int> stepRows;
  auto commitStep = [&] {
    if (!storeStep) return;
    if (!storeStep->Commit()) {
      for (int saved : stepRows) FailRow(saved, kRowNotDurable);
    }
    storeStep.reset();
    stepRows.clear();
  };
  // Returns from inside the loop skip the commit after it, so this destructor commits the rows
  // saved so far. It must be declared after storeStep and stepRows, which have to outlive it.
  // After a normal end storeStep is null and it does nothing.
  struct CommitAtExit {
    decltype(commitStep)& commit;
    ~CommitAtExit() { commit(); }
  } commitAtExit{commitStep};
  int row = 0, stepCount = 0;
  while (reader.NextRecord()) {
    if (row == INT_MAX) break;
    m_currentRow = ++row;
    if (row < m_firstDataRow) continue;
    if (waiter.Idle()) return kCsvRowStop;
    if (rowsPerStep > 1 && !storeStep) storeStep = std::make_unique<LRecordStoreStep>();
    progress += step;
    waiter.SetProgress(progress > 1 ? 1 : progress);
    LWaitHandler::FormatStatusText(&waiter, 1, "Reading row %d of %d.", row, static_cast<int>(total));

    m_rowError.Clear();
    const int begun = BeginRow(waiter);
    if (int answer = HandleResult(waiter, begun)) return answer;
    if (begun == kCsvRowFailed) continue;

    bool abandoned = false;
    int column = 0;
    bool latin = false;
    LLongString converted;
    const LLongString& record = LCsvRecordText(reader.GetRecord(), converted, &latin);
    if (latin) ++m_windows1252Rows;
    for (LCsvFieldTokenizer fields(record); !fields.AtEnd(); fields.Next(), ++column) {
      const int field = FieldOfColumn(column);
      if (field < 0 || field >= m_fieldCount) continue;
      const char* text = CellText(fields.Field());
      // An empty optional cell stays as BeginRow left it, while a required field is passed on even
      // when empty. Skipped cells still advance column in the loop header, so later cells keep
      // their numbers.
      if (!m_fields[field].required && !*text) continue;
      const int set = SetField(waiter, field, text);
      if (int answer = HandleResult(waiter, set)) return answer;
      if (set == kCsvRowFailed) {
        abandoned = true;
        break;
      }
    }
    if (abandoned) continue;
    const int saved = SaveRow(waiter);
    if (int answer = HandleResult(waiter, saved)) return answer;
    if (saved != kCsvRowFailed) {
      ++m_successfulRows;
      if (storeStep) stepRows.push_back(row);
    }
    // stepCount also counts rows that SaveRow refused: 256 rows with 6 refused commit 250.
    if (storeStep && ++stepCount >= rowsPerStep) {
      commitStep();
      stepCount = 0;
    }
  }
  commitStep();
  reader.Close();
  // A stop returns before this point, so a target that does its writing in EndImport has then
  // written nothing.
  EndImport(waiter);
  waiter.SetStatusText("Import Complete", 0);
  return 0;
}

const LLongString& LCsvRecordText(const LLongString& record, LLongString& converted, bool* latin) {
  // One invalid byte makes the whole record be converted. The result refers to either record or
  // converted, so both must outlive its use.
  const bool valid = LIsValidUtf8(record.c_str(), record.Length());
  if (latin) *latin = !valid;
  if (valid) return record;
  LAssignLatin1(converted, std::string_view(record.c_str(), record.Length()), true);
  return converted;
}

int LCsvWholeNumber(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Capping after each digit keeps the next multiplication within 64 bits. " -12.9" gives -12, a
    // text without digits 0, and a very long negative number -INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

bool LCsvLedgerAmount(const LProfile& profile, const char* cell, int64_t* amount, LLongString& reason) {
  // The range is tested only after the parse succeeded, and both limits are themselves allowed. An
  // amount out of range is already in *amount, so callers may use it only on true.
  if (profile.ParseMoneyChecked(cell, amount) && *amount <= kLedgerMaxAmount && *amount >= -kLedgerMaxAmount)
    return true;
  reason.AssignText("The amount ");
  reason.Append(cell);
  reason.Append(" is not an amount the ledger can hold.");
  return false;
}
