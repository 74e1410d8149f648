// Table scans: the iterator over a table's record files and the scan that owns its record.
#include "foundation/store/table_scan.h"

#include <cstring>

#include "foundation/files/path.h"
#include "foundation/store/record_file.h"
#include "foundation/store/url_codec.h"

LDataRecordIterator::LDataRecordIterator(const char* tableFolder, LDataRecord* record) : m_tableFolder(tableFolder) {
  LSweepStaleTempRecordFiles(tableFolder);
  m_scanner.FindFirstIn(tableFolder, "*.dat");
  LListKeptNewRecords(tableFolder, m_kept);
  record->CreateIn(tableFolder);
  Next(record);
}

LDataRecordIterator::~LDataRecordIterator() { m_scanner.Close(); }

LDataRecordIterator* LDataRecordIterator::Create(const char* tableFolder, LDataRecord* record) {
  return new LDataRecordIterator(tableFolder, record);
}

bool LRecordKeyOfFileName(const char* name, LShortString& key) {
  LShortString title;
  LGetFileTitle(title, name);
  uint64_t length = 0;
  LUrlDecodeToBuffer(key.Buffer(), &length, LShortString::kMaxLength, title.c_str());
  key.Buffer()[length] = 0;
  // Only a file named exactly by its key's name, in the current or the earlier form, is that key's
  // record.
  LShortString expected, earlier;
  LAppendRecordFileName(expected, key.c_str());
  expected.Append(".dat");
  LAppendEscapedKey(earlier, key.c_str());
  earlier.Append(".dat");
  return !key.IsEmpty() && (expected == name || earlier == name);
}

void LDataRecordIterator::Next(LDataRecord* record) {
  for (;;) {
    if (record->IsBound() && record->IsDirty() && !record->Commit()) {
      // The scan moves on all the same; HadSaveFailure reports that changes were not written.
      m_saveFailed = true;
      record->m_dirty = false;
    }
    if (!m_scanner.IsOpen()) {
      while (m_nextKept < m_kept.size()) {
        const std::string& key = m_kept[m_nextKept++];
        record->FreeFields();
        if (LDataRecord::ReadFile(m_tableFolder, key.c_str(), record)) {
          record->SetKeys(key.c_str(), key.c_str());
          return;
        }
      }
      record->Reset();
      return;
    }
    LShortString name(m_scanner.GetName());
    m_scanner.FindNext();  // the scan stays one entry ahead

    // The fields of the record before are replaced by the read (which uses their nodes again),
    // or freed when there is no record to read.
    LShortString key;
    if (LRecordKeyOfFileName(name.c_str(), key)) {
      LShortString path;
      if (LGetRecordFilePath(path, m_tableFolder, key.c_str()) && LReadRecordFileAt(path.c_str(), record)) {
        record->SetKeys(key.c_str(), key.c_str());
        return;
      }
    }
    record->FreeFields();
    if (!m_scanner.IsOpen()) {
      record->Reset();
      return;
    }
  }
}

LDataTableScan::LDataTableScan(const char* tableFolder) {
  m_iterator = new LDataRecordIterator(tableFolder, &m_record);
}

LDataTableScan::~LDataTableScan() { delete m_iterator; }

void LListRecordKeys(const char* tableFolder, std::vector<std::string>& keys) {
  keys.clear();
  // A sweep that is due takes the temporary files' names from the same reading of the folder.
  const bool sweep = LStaleTempSweepDue(tableFolder);
  std::vector<std::string> temporary;
  LDirectoryScanner scanner;
  LShortString key;
  for (bool more = scanner.FindFirstIn(tableFolder, sweep ? "*" : "*.dat"); more; more = scanner.FindNext()) {
    if (LRecordKeyOfFileName(scanner.GetName(), key))
      keys.emplace_back(key.c_str());
    else if (sweep && strncmp(scanner.GetName(), kLTempRecordPrefix, sizeof kLTempRecordPrefix - 1) == 0)
      temporary.emplace_back(scanner.GetName());
  }
  if (sweep) (void)LRemoveStaleTempRecordFilesNamed(tableFolder, temporary);
  std::vector<std::string> kept;
  LListKeptNewRecords(tableFolder, kept);
  keys.insert(keys.end(), kept.begin(), kept.end());
}

bool IsTableEmpty(const char* tableFolder) {
  LDataRecord record;
  LDataRecordIterator iterator(tableFolder, &record);
  return !record.IsBound();
}
