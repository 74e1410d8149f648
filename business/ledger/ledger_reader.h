#pragma once
// LLedgerReader: walks the ledger lines of one business between two dates, day file by day file
// (in the order the folder scan yields them) and line by line. A day file is read when its name
// without ".csv" lies between the two dates by byte-wise comparison (an empty bound is open).
//
// Nothing read is passed over in silence: a line that does not have the written form (nine
// fields, a well-formed amount) is still delivered, with its amount read as far as it can be, and
// counted in MalformedLineCount(); a day file that cannot be opened or share-locked within 5000 ms
// is skipped and counted in SkippedFileCount(), so callers can warn that a figure is incomplete.
// A reader belongs to one thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/text/string.h"
#include "foundation/threads/parallel_parts.h"

class LProfile;

// The names of the day files of the business in dataFolder that LLedgerReader::Open would read
// from fromDate to toDate, in its order (the folder is created when missing).
void LListLedgerDayFiles(const char* dataFolder, const char* fromDate, const char* toDate,
                         std::vector<std::string>& names);

// The day files are independent: the readers that sum them share them among a few threads (a
// bounded pool, LRunParallelParts), one part for every kLLedgerFilesPerReader files or fewer and at
// most kLLedgerReaders parts, each with a reader of its own (LLedgerReader::OpenFiles).
inline constexpr size_t kLLedgerFilesPerReader = 64;
inline constexpr size_t kLLedgerReaders = 8;

// What a reader fills of each line: every field, or (for readers that sum amounts) only the
// date, the account and the amount, the other fields then staying empty; or, for the readers of
// every line of the ledger, only the amount, the date and account given in place (DateInPlace,
// AccountInPlace) without being copied into the line.
enum class LLedgerLineParts { kWhole, kDateAccountAmount, kAmountWithDateAccountInPlace };

class LLedgerReader;

// Reads the ledger of the business in dataFolder from fromDate to toDate as LLedgerReader::Open
// would, with its day files shared among the bounded pool of readers above: parts is made one
// entry per part, and readPart(parts[i], reader) runs for each part at once (part 0 on this
// thread), reader being the part's own, open on its first line (readPart goes on with Next while
// IsCurrent). The parts' files follow each other in the order Open reads them, so what the parts
// found, gathered in their order, is what one reader would have found in its order. readPart
// must only change its own part, or guard the rest.
template <typename Part, typename ReadPart>
void LReadLedgerInParts(const char* dataFolder, const char* fromDate, const char* toDate, LLedgerLineParts lines,
                        std::vector<Part>& parts, ReadPart readPart);

class LLedgerReader {
 public:
  // The lines are read where they lie in the file reader's buffer (LTextFileReader::ReadLinesInPlace).
  LLedgerReader() { m_reader.ReadLinesInPlace(); }
  explicit LLedgerReader(LLedgerLineParts parts) : m_parts(parts) { m_reader.ReadLinesInPlace(); }
  LLedgerReader(const LLedgerReader&) = delete;
  LLedgerReader& operator=(const LLedgerReader&) = delete;
  ~LLedgerReader() = default;

  // Starts reading the ledger of the business in dataFolder (the folder is created when missing)
  // from fromDate to toDate (stored date texts; empty for an open bound). True when a first line
  // is current.
  bool Open(const char* dataFolder, const char* fromDate, const char* toDate);
  bool Open(const LProfile& profile, const char* fromDate, const char* toDate);
  // Starts reading the day files (*names)[first, last) of the business in dataFolder, in that
  // order: a part of what LListLedgerDayFiles listed, for readers that share the files among
  // threads. names must outlive the reading. True when a first line is current.
  bool OpenFiles(const char* dataFolder, const std::vector<std::string>* names, size_t first, size_t last);
  // Moves to the next line; true while a line is current.
  bool Next();

  bool IsCurrent() const { return m_current; }
  const LLedgerLine& Line() const { return m_line; }
  // With kAmountWithDateAccountInPlace: the current line's date and account, as Line() would hold
  // them with kDateAccountAmount, until Next.
  std::string_view DateInPlace() const { return m_dateInPlace; }
  std::string_view AccountInPlace() const { return m_accountInPlace; }
  // From now on the reader keeps each current line's text as the day file holds it (LineText), so
  // that a reader of the date, account and amount parses the whole line (ParseLedgerLine) only for
  // the lines it keeps. Call before Open.
  void KeepLineText() { m_keepText = true; }
  const char* LineText() const { return m_text.c_str(); }
  // The day file of the current line (its name only).
  const char* FileName() const { return m_fileName.c_str(); }
  uint64_t MalformedLineCount() const { return m_malformed; }
  uint64_t SkippedFileCount() const { return m_skippedFiles; }

 private:
  bool OpenNextFile();
  // Opens the day file name of the folder; false (counted as skipped) when it cannot be read.
  bool OpenDayFile(const char* name);

  LLedgerLineParts m_parts = LLedgerLineParts::kWhole;
  LShortString m_folder;
  LShortString m_fromDate;
  LShortString m_toDate;
  LDirectoryScanner m_scan;
  bool m_scanStarted = false;
  const std::vector<std::string>* m_names = nullptr;  // with OpenFiles: the files, instead of the scan
  size_t m_nextName = 0;
  size_t m_endName = 0;
  LTextFileReader m_reader;
  // The file reader's line is the current line, left where it lies until the next Next.
  bool m_lineTaken = false;
  bool m_current = false;
  LLedgerLine m_line;
  std::string_view m_dateInPlace;
  std::string_view m_accountInPlace;
  bool m_keepText = false;
  std::string m_text;
  LShortString m_fileName;
  uint64_t m_malformed = 0;
  uint64_t m_skippedFiles = 0;
};

template <typename Part, typename ReadPart>
void LReadLedgerInParts(const char* dataFolder, const char* fromDate, const char* toDate, LLedgerLineParts lines,
                        std::vector<Part>& parts, ReadPart readPart) {
  std::vector<std::string> names;
  if (dataFolder && *dataFolder) LListLedgerDayFiles(dataFolder, fromDate, toDate, names);
  parts.clear();
  parts.resize(LParallelPartCount(names.size(), kLLedgerFilesPerReader, kLLedgerReaders));
  LRunParallelRanges(names.size(), parts.size(), [&](size_t i, size_t first, size_t last) {
    LLedgerReader reader(lines);
    (void)reader.OpenFiles(dataFolder, &names, first, last);
    readPart(parts[i], reader);
  });
}
