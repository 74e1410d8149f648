// The rewrite of a text file through a synced temporary file renamed over it.
#include "foundation/files/text_file_rewriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "foundation/files/csv.h"
#include "foundation/store/table_index.h"

LTextFileRewriter::~LTextFileRewriter() { Release(); }

bool LTextFileRewriter::Open(const char* path, int timeoutMs) {
  Release();
  m_reader.m_line[0] = 0;
  if (!path || strlen(path) > LShortString::kMaxLength) return false;
  // The rewrite reads the file as it is (only a UTF-8 mark is skipped): these files are ours.
  if (!m_reader.OpenWith(path, timeoutMs, O_RDWR | O_CREAT, LOCK_EX, false)) return false;
  if (!LCreateReplacementFile(path, m_temp)) {
    Release();
    return false;
  }
  m_path = path;
  m_writeFailed = false;
  return true;
}

void LTextFileRewriter::KeepLine() {
  if (m_temp.fd < 0) return;
  const char* line = m_reader.GetLine();
  if (!LWriteText(m_temp.fd, line, strlen(line)) || !LWriteText(m_temp.fd, "\n", 1)) m_writeFailed = true;
}

void LTextFileRewriter::WriteRow(LCsvRowWriter& row) {
  if (m_temp.fd < 0) return;
  if (!row.EndRow(m_temp.fd)) m_writeFailed = true;
}

void LTextFileRewriter::WriteText(const char* text, size_t length) {
  if (m_temp.fd < 0) return;
  if (length && !LWriteText(m_temp.fd, text, length)) m_writeFailed = true;
}

bool LTextFileRewriter::Commit() {
  bool ok = false;
  if (m_reader.IsOpen() && m_temp.fd >= 0 && !m_writeFailed) {
    // The new file takes the target's place while both locks are still held: the replacement's
    // lock keeps newcomers waiting until we close it, and whoever waited on the old file finds it
    // replaced once we close that one.
    ok = LCommitReplacementFile(m_temp, m_path.c_str());
    // Counted also after a failure: the new file may be in place with only its sync failed.
    LNoteFileChange(m_path.c_str());
  }
  Release();
  return ok;
}

void LTextFileRewriter::Release() {
  LDiscardReplacementFile(m_temp);
  m_reader.Close();
  m_path.Clear();
  m_writeFailed = false;
}
