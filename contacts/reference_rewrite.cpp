#include "contacts/reference_rewrite.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "business/context/profile.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/store/url_codec.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Compare-and-set of one field while the record's file is locked.
class LReplaceFieldChange : public LRecordChange {
 public:
  LReplaceFieldChange(const char* folder, const char* key, const char* field, const char* from, const char* to,
                      const char* missingAs)
      : m_folder(folder), m_key(key), m_field(field), m_from(from), m_to(to), m_missingAs(missingAs) {}
  bool Apply(LDataRecord& record) override {
    LShortString value;
    record.GetString(m_field, m_missingAs, value);
    if (!LRecordExists(m_folder, m_key) || !(value == m_from)) {
      m_skipped = true;  // deleted or changed by someone else since the scan
      return false;
    }
    record.SetString(m_field, m_to);
    return true;
  }
  bool m_skipped = false;

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_field;
  const char* m_from;
  const char* m_to;
  const char* m_missingAs;
};

}  // namespace

bool RewriteReferences(LWaitHandler* waiter, const LProfile& profile, const char* const* tables, size_t tableCount,
                       const char* field, const char* from, const char* to, LReferenceRewrite& result,
                       const char* missingAs, int64_t changedSince) {
  if (!profile.m_dataStore || !from || !to) return false;
  for (size_t t = 0; t < tableCount; ++t) {
    if (waiter && waiter->Idle()) {
      result.cancelled = true;
      return false;
    }
    if (waiter) waiter->SetProgress(static_cast<double>(t) / static_cast<double>(tableCount));
    LShortString folder;
    if (!profile.m_dataStore->TablePath(folder, tables[t]) || !LDirectoryExists(folder.c_str())) continue;
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;  // paths of the records the scan could read
    if (changedSince == 0) {
      LDataTableScan scan(folder.c_str());
      LShortString value, file;
      for (; scan.Record().IsBound(); scan.Next()) {
        scan.Record().GetString(field, missingAs, value);
        if (value == from) keys.emplace_back(scan.Record().Key());
        if (LGetRecordFilePath(file, folder.c_str(), scan.Record().Key())) seen.emplace(file.c_str());
      }
    }
    // A record the scan passed over (held by another writer at that moment, or written since)
    // is read once more, waiting for its lock; one that still cannot be read while its file is
    // locked may name the old name, so the rewrite cannot be complete and stops there.
    LDirectoryScanner files;
    for (bool more = files.FindFirstIn(folder.c_str(), "*.dat"); more; more = files.FindNext()) {
      LShortString title, path, value;
      LGetFileTitle(title, files.GetName());
      LLongString key;
      LUrlDecodeAppend(key, title.c_str());
      LDataRecord record;
      if (!LGetRecordFilePath(path, folder.c_str(), key.c_str()) || seen.count(path.c_str())) continue;
      struct stat st;
      if (changedSince > 0 && (stat(path.c_str(), &st) != 0 || (st.st_mtime < changedSince && st.st_ctime < changedSince)))
        continue;  // not written since: the earlier pass saw it
      if (LReadRecordFileAt(path.c_str(), &record)) {
        record.GetString(field, missingAs, value);
        if (value == from) keys.emplace_back(key.c_str());
      } else if (LIsFileLocked(path.c_str())) {
        result.failed = tables[t];
        result.failed.Append("/");
        result.failed.Append(key.c_str());
        return false;
      }
    }
    for (const std::string& key : keys) {
      LReplaceFieldChange change(folder.c_str(), key.c_str(), field, from, to, missingAs);
      LShortString name(tables[t]);
      name.Append("/");
      name.Append(key.c_str());
      if (LChangeRecordLocked(folder.c_str(), key.c_str(), change)) {
        result.changed.Add(name.c_str());
      } else if (!change.m_skipped) {
        result.failed = name;
        return false;
      }
    }
  }
  if (waiter) waiter->SetProgress(1.0);
  return true;
}
