/*
 * Walks day files and hands out their lines one at a time. Each way of opening resets the position
 * and then calls Next, which delivers the current line or asks OpenNextFile for another file when
 * the open one is used up. File names come either from a live folder scan, filtered by date, or
 * from a caller's list; m_names decides which. A file that fails to open is counted and the walk
 * goes on.
 */
#include "business/ledger/ledger_reader.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/path.h"

namespace {

// Whether the day file name (with its ".csv") lies between the bounds, as the reader takes files.
bool InDateRange(const char* name, const LShortString& fromDate, const LShortString& toDate) {
  LShortString title;
  LGetFileTitle(title, name);
  // Year-month-day with fixed widths sorts by bytes as by date: from 2024-03-01 to 2024-03-31
  // takes 2024-03-07, and both bounds are included.
  return (fromDate.IsEmpty() || strcmp(title, fromDate) >= 0) && (toDate.IsEmpty() || strcmp(title, toDate) <= 0);
}

}  // namespace

void LListLedgerDayFiles(const char* dataFolder, const char* fromDate, const char* toDate,
                         std::vector<std::string>& names) {
  names.clear();
  const LShortString from(fromDate ? fromDate : ""), to(toDate ? toDate : "");
  LShortString folder;
  LDirectoryScanner scan;
  if (!GetLedgerFolder(dataFolder, folder) || !scan.FindFirstIn(folder, "*.csv")) return;
  do {
    if (InDateRange(scan.GetName(), from, to)) names.emplace_back(scan.GetName());
  } while (scan.FindNext());
}

bool LLedgerReader::Open(const char* dataFolder, const char* fromDate, const char* toDate) {
  m_fromDate = fromDate ? fromDate : "";
  m_toDate = toDate ? toDate : "";
  m_current = false;
  // Next must find no line left from an earlier reading, or it would deliver that one first.
  m_reader.Close();
  m_lineTaken = false;
  m_scanStarted = false;
  m_names = nullptr;
  if (GetLedgerFolder(dataFolder, m_folder)) m_scanStarted = m_scan.FindFirstIn(m_folder, "*.csv");
  return Next();
}

bool LLedgerReader::OpenFiles(const char* dataFolder, const std::vector<std::string>* names, size_t first,
                              size_t last) {
  m_fromDate.Clear();
  m_toDate.Clear();
  m_current = false;
  m_reader.Close();
  m_lineTaken = false;
  m_scanStarted = false;
  m_names = names;
  m_nextName = first;
  // A range reaching past the list is not cut short but read as empty: first 64 and last 130 of
  // 128 names gives no files.
  m_endName = names && last <= names->size() ? last : first;
  if (!GetLedgerFolder(dataFolder, m_folder)) m_endName = first;
  return Next();
}

bool LLedgerReader::Open(const LProfile& profile, const char* fromDate, const char* toDate) {
  if (!profile.IsOpen()) {
    m_current = false;
    return false;
  }
  return Open(profile.DataFolder(), fromDate, toDate);
}

bool LLedgerReader::OpenDayFile(const char* name) {
  LShortString path;
  if (LJoinPathIfFits(path, m_folder, name) && m_reader.Open(path, kLedgerReadTimeoutMs)) {
    m_fileName = name;
    return true;
  }
  ++m_skippedFiles;
  return false;
}

bool LLedgerReader::OpenNextFile() {
  if (m_names) {
    while (m_nextName < m_endName)
      if (OpenDayFile((*m_names)[m_nextName++].c_str())) return true;
    return false;
  }
  while (m_scanStarted && m_scan.IsOpen()) {
    // Copied before FindNext moves the scan on, so a return with this file open leaves the scan
    // ready for the following call.
    LShortString name = m_scan.GetName();
    bool more = m_scan.FindNext();
    if (InDateRange(name, m_fromDate, m_toDate) && OpenDayFile(name)) return true;
    if (!more) break;
  }
  m_scanStarted = false;
  return false;
}

bool LLedgerReader::Next() {
  // The line before was left where it lies, for the views into it.
  if (m_lineTaken) {
    m_lineTaken = false;
    m_reader.NextLine();
  }
  // A loop, since a day file may open without holding a line.
  while (!m_reader.HasLine()) {
    m_reader.Close();
    if (!OpenNextFile()) {
      m_current = false;
      return false;
    }
  }
  bool wellFormed = false;
  switch (m_parts) {
    case LLedgerLineParts::kWhole:
      wellFormed = ParseLedgerLine(m_line, m_reader);
      break;
    case LLedgerLineParts::kDateAccountAmount:
      wellFormed = ParseLedgerLineAmount(m_line, m_reader.GetLine());
      break;
    case LLedgerLineParts::kAmountWithDateAccountInPlace:
      wellFormed = ParseLedgerLineInPlace(m_line, m_reader.GetLine(), m_dateInPlace, m_accountInPlace);
      break;
  }
  if (!wellFormed) ++m_malformed;
  if (m_keepText) m_text.assign(m_reader.GetLine());
  m_lineTaken = true;
  m_current = true;
  return true;
}
