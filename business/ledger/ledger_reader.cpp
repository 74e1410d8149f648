#include "business/ledger/ledger_reader.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/path.h"

bool LLedgerReader::Open(const char* dataFolder, const char* fromDate, const char* toDate) {
  m_fromDate = fromDate ? fromDate : "";
  m_toDate = toDate ? toDate : "";
  m_current = false;
  m_reader.Close();
  m_scanStarted = false;
  if (GetLedgerFolder(dataFolder, m_folder)) m_scanStarted = m_scan.FindFirstIn(m_folder, "*.csv");
  return Next();
}

bool LLedgerReader::Open(const LProfile& business, const char* fromDate, const char* toDate) {
  if (!business.IsOpen()) {
    m_current = false;
    return false;
  }
  return Open(business.DataFolder(), fromDate, toDate);
}

bool LLedgerReader::OpenNextFile() {
  while (m_scanStarted && m_scan.IsOpen()) {
    LShortString name = m_scan.GetName();
    bool more = m_scan.FindNext();
    LShortString title;
    LGetFileTitle(title, name);
    bool inRange = (m_fromDate.IsEmpty() || strcmp(title, m_fromDate) >= 0) &&
                   (m_toDate.IsEmpty() || strcmp(title, m_toDate) <= 0);
    if (inRange) {
      LShortString path;
      if (LJoinPathIfFits(path, m_folder, name) && m_reader.Open(path, kLedgerReadTimeoutMs)) {
        m_fileName = name;
        return true;
      }
      ++m_skippedFiles;
    }
    if (!more) break;
  }
  m_scanStarted = false;
  return false;
}

bool LLedgerReader::Next() {
  while (!m_reader.HasLine()) {
    m_reader.Close();
    if (!OpenNextFile()) {
      m_current = false;
      return false;
    }
  }
  const bool wellFormed = m_parts == LLedgerLineParts::kWhole ? ParseLedgerLine(m_line, m_reader)
                                                               : ParseLedgerLineAmount(m_line, m_reader.GetLine());
  if (!wellFormed) ++m_malformed;
  m_reader.NextLine();
  m_current = true;
  return true;
}
