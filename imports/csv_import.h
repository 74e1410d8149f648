#pragma once
// The one way every CSV import runs: a record kind supplies an import target (a subclass of
// LCsvImportTarget) that knows its fields and turns one row into records; the base owns the rest,
// the file, which column feeds which field, the first data row, the row-by-row run with its
// counts and the "Row #%04d: %s" result lines.
//
// Rows are CSV records: a quoted field may hold line breaks and stays one field of one row (rows
// are counted and numbered as records, empty lines not at all). A row that is not UTF-8 is read as
// Windows-1252 text. A cell that begins with an
// apostrophe followed by '=', '+', '-' or '@' is handed on without the apostrophe: that is how our
// own exports keep such texts from being run as formulas.
//
// Thread safety: a target belongs to the thread that runs it; the run blocks that thread and asks
// its wait handler between rows whether to stop.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

// One import field: its label on the matching page and whether it must be assigned a column.
// A table of them ends with an entry whose label is null.
struct LCsvImportField {
  const char* label;
  int required;
};

// Result codes of the row operations.
inline constexpr int kCsvRowGoOn = 0;
inline constexpr int kCsvRowStop = 1;
inline constexpr int kCsvRowFailed = 2;

class LCsvImportTarget {
 public:
  // Lock wait of both passes over the file.
  static constexpr int kFileTimeoutMs = 5000;

  // name is the kind's settings section ("CustomerCSVImport" ...); fields is the caller's table.
  // Neither is copied: both must outlive the target.
  LCsvImportTarget(const char* name, const LCsvImportField* fields);
  virtual ~LCsvImportTarget();
  LCsvImportTarget(const LCsvImportTarget&) = delete;
  LCsvImportTarget& operator=(const LCsvImportTarget&) = delete;

  // Runs the import over the file at FilePath() with the current assignment: counts the data rows,
  // then for each row from the first data row on asks waiter whether to stop, shows "Reading row
  // %d of %d." on status line 1, and calls BeginRow, SetField for every assigned column that has
  // text (or feeds a required field), and SaveRow. After the last row it calls EndImport, which
  // may still fail rows it accepted (FailRow). Answers 0 when every row was read (or there were
  // none), 1 when the user stopped it (nothing after the current row is read and EndImport is not
  // called), else the stopping code of a row. A file that is not a regular file, is larger than
  // MaxFileBytes() or cannot be read gives no rows; FileError() then says why.
  int RunImport(LWaitHandler& waiter);

  // The kind's row operations; each answers a result code (kCsvRow...).
  virtual int SetField(LWaitHandler& waiter, int field, const char* text) = 0;
  virtual int BeginRow(LWaitHandler& waiter) = 0;
  virtual int SaveRow(LWaitHandler& waiter) = 0;
  // Called after a row failed or asked to stop: for a failed row 0 goes on, 1 or 2 stop the run.
  virtual int FinishImport(LWaitHandler& waiter) { (void)waiter; return kCsvRowGoOn; }
  // Called once after the last row of a run that was not stopped: targets that gather rows into
  // documents or transactions write them here. Default: nothing.
  virtual void EndImport(LWaitHandler& waiter) { (void)waiter; }
  // The largest file the kind reads, in bytes (0: no limit). A larger file gives no rows and
  // FileError() says so, before any row is read.
  virtual int64_t MaxFileBytes() const { return 0; }
  // How many rows the run saves in one store step (record_file.h): their records are made durable
  // together, one sync for them all, and a crash keeps all of them or none. A step keeps what its
  // rows wrote from other writers until it commits, so a kind that saves many small records asks
  // for a few dozen; a kind whose rows write through operations that scan tables (which do not see
  // what an open step keeps) stays at 1. When a step cannot be committed, its rows fail with
  // kRowNotDurable.
  virtual int RowsPerStoreStep() const { return 1; }
  static constexpr const char* kRowNotDurable = "The row could not be written to disk.";

  const char* Name() const { return m_name; }
  const LCsvImportField* Fields() const { return m_fields; }
  int FieldCount() const { return m_fieldCount; }

  void SetFilePath(const char* path) { m_filePath.Assign(path ? path : ""); }
  const char* FilePath() const { return m_filePath.c_str(); }
  void SetFirstDataRow(int row) { m_firstDataRow = row; }
  int FirstDataRow() const { return m_firstDataRow; }

  // The assignment: column (0-based) of a field, -1 when none. Assign keeps both directions in
  // step: a field gets one column, a column feeds one field; assigning replaces the field's old
  // column. Unassign(field) frees it.
  int ColumnOfField(int field) const;
  int FieldOfColumn(int column) const;
  bool IsFieldAssigned(int field) const { return ColumnOfField(field) >= 0; }
  void Assign(int field, int column);
  void Unassign(int field);
  void ClearAssignment();

  int SuccessfulRows() const { return m_successfulRows; }
  int FailedRows() const { return m_failedRows; }
  const LStringList& ResultLog() const { return m_resultLog; }
  const char* FileError() const { return m_fileError.c_str(); }
  // Rows that were not UTF-8 and were read as Windows-1252 text.
  int Windows1252Rows() const { return m_windows1252Rows; }

 protected:
  // The row being handled (its number among the file's rows, from 1).
  int CurrentRow() const { return m_currentRow; }
  // The reason of the row that fails next; a target writes it before it answers kCsvRowFailed.
  LLongString m_rowError;
  // Makes reason the row's reason and answers kCsvRowFailed, for `return RefuseRow(...)`.
  int RefuseRow(const char* reason) {
    m_rowError.AssignText(reason);
    return kCsvRowFailed;
  }
  // For EndImport: a row that SaveRow had accepted failed after all (its document or transaction
  // could not be written). Moves it from the successful to the failed rows with its log line.
  void FailRow(int row, const char* reason);

 private:
  int HandleResult(LWaitHandler& waiter, int code);
  void AddLogLine(int row, const char* text);

  const char* m_name;
  const LCsvImportField* m_fields;
  int m_fieldCount = 0;
  bool m_rowLog = true;
  int m_firstDataRow = 2;
  int m_successfulRows = 0;
  int m_failedRows = 0;
  int m_currentRow = 0;
  int m_windows1252Rows = 0;
  LShortString m_filePath;
  LShortString m_fileError;
  LStringList m_resultLog;
  std::map<int, int> m_fieldToColumn;
  std::map<int, int> m_columnToField;
};

// The text of a record as the import reads it: the record itself when it is valid UTF-8, else
// its bytes read as Windows-1252 (what spreadsheets on older systems save), converted into
// converted, so every text an import stores is UTF-8. *latin (may be null) tells which.
const LLongString& LCsvRecordText(const LLongString& record, LLongString& converted, bool* latin = nullptr);

// A whole-number field's text as the imports read counts and terms: optional blanks and sign, then
// digits up to the first other byte; anything else gives 0. Saturates at the int range.
int LCsvWholeNumber(const char* text);

// A money cell of a ledger import read into *amount: an amount of the business's format within
// the ledger's limit either way. False, reason saying "The amount ... is not an amount the ledger
// can hold.", when it is not.
[[nodiscard]] bool LCsvLedgerAmount(const LProfile& profile, const char* cell, int64_t* amount, LLongString& reason);
