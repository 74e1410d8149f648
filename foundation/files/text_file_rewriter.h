#pragma once
// The line-by-line rewrite of a text file (ledger and reconciliation files): the caller walks the
// file's lines and keeps, drops or replaces each one, then commits. The rewriter belongs to one
// thread.
//
// Open takes an exclusive lock on the file and holds it to Commit, so readers, appenders and other
// rewriters wait on their own locks. The new content goes to a temporary file in the same folder;
// Commit syncs it, renames it over the file and syncs the folder, so a crash or a full disk leaves
// either the old file whole or the new one whole, never a mix. Processes that were waiting for the
// old file's lock notice that it was replaced and take the new file's lock instead
// (LOpenLockedFile), so no append or rewrite is lost on the replaced file.

#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/text/string.h"

class LCsvRowWriter;

class LTextFileRewriter {
 public:
  LTextFileRewriter() = default;
  // A rewriter destroyed without Commit drops its changes and leaves the file as it was.
  ~LTextFileRewriter();
  LTextFileRewriter(const LTextFileRewriter&) = delete;
  LTextFileRewriter& operator=(const LTextFileRewriter&) = delete;

  // Opens the file read-write, creating it (0600) when missing, takes an exclusive lock within
  // timeoutMs, reads its first non-empty line and makes the temporary file beside it. False when
  // any step fails (also in a read-only folder); the rewriter then holds nothing.
  bool Open(const char* path, int timeoutMs);

  bool HasLine() const { return m_reader.HasLine(); }
  const char* GetLine() const { return m_reader.GetLine(); }
  const LTextFileReader& Reader() const { return m_reader; }
  // Reads the file's next non-empty line.
  bool NextLine() { return m_reader.NextLine(); }

  // Writes the current line and a line feed to the new content.
  void KeepLine();
  // Drops the current line.
  void SkipLine() {}
  // Ends the writer's row (CR LF) onto the new content.
  void WriteRow(LCsvRowWriter& row);
  // Writes text, already made of whole lines, to the new content.
  void WriteText(const char* text, size_t length);

  // Replaces the file by the new content and releases the lock. True only when the new content
  // is in place and synced. When Open failed, or any write of the new content failed, nothing is
  // changed and the result is false. A commit that got as far as the replacement counts a change
  // of the file's folder (LNoteFileChange).
  [[nodiscard]] bool Commit();

 private:
  void Release();

  LTextFileReader m_reader;
  LReplacementFile m_temp;
  LShortString m_path;
  bool m_writeFailed = false;
};
