#include "foundation/store/record_read_scope.h"

#include <unordered_map>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

// The open scopes of this thread: the tables they serve (folders without a trailing separator)
// and the record files read so far, by path; changing counts the changes under way, during which
// nothing is served or kept.
struct LScopedReads {
  int depth = 0;
  int changing = 0;
  std::vector<std::string> tables;
  std::unordered_map<std::string, std::string> texts;
};
thread_local LScopedReads t_reads;

std::string_view WithoutTrailingSeparator(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

// The folder of a record file path made by LGetRecordFilePath.
std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : WithoutTrailingSeparator(path.substr(0, slash));
}

bool Serves(std::string_view folder) {
  for (const std::string& table : t_reads.tables)
    if (table == folder) return true;
  return false;
}

void ForgetRecord(const char* tableFolder, const char* key) {
  LShortString path;
  if (*key && LGetRecordFilePath(path, tableFolder, key)) t_reads.texts.erase(path.c_str());
}

void ForgetTable(const char* tableFolder) {
  if (t_reads.texts.empty()) return;
  if (!tableFolder) {
    t_reads.texts.clear();
    return;
  }
  const std::string_view folder = WithoutTrailingSeparator(tableFolder);
  for (auto it = t_reads.texts.begin(); it != t_reads.texts.end();) {
    if (FolderOf(it->first) == folder) {
      it = t_reads.texts.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

LRecordReadScope::LRecordReadScope() : m_tablesBefore(t_reads.tables.size()) { ++t_reads.depth; }

LRecordReadScope::LRecordReadScope(std::initializer_list<const char*> tableFolders) : LRecordReadScope() {
  for (const char* folder : tableFolders) Serve(folder);
}

void LRecordReadScope::Serve(const char* tableFolder) {
  if (tableFolder && *tableFolder) t_reads.tables.emplace_back(WithoutTrailingSeparator(tableFolder));
}

LRecordReadScope::~LRecordReadScope() {
  t_reads.tables.resize(m_tablesBefore);
  if (--t_reads.depth == 0) t_reads.texts.clear();
}

const std::string* LScopedRecordText(const char* path) {
  if (t_reads.texts.empty() || t_reads.changing > 0) return nullptr;
  const auto found = t_reads.texts.find(path);
  if (found == t_reads.texts.end() || !Serves(FolderOf(found->first))) return nullptr;
  return &found->second;
}

void LKeepScopedRecordText(const char* path, std::string_view text) {
  if (t_reads.depth == 0 || t_reads.changing > 0 || !Serves(FolderOf(path))) return;
  t_reads.texts.insert_or_assign(path, std::string(text));
}

LScopedRecordsChange::LScopedRecordsChange(const char* tableFolder) {
  ForgetTable(tableFolder);
  ++t_reads.changing;
}

LScopedRecordsChange::~LScopedRecordsChange() { --t_reads.changing; }

LScopedRecordSave::LScopedRecordSave(const char* tableFolder, const LDataRecord& record)
    : m_folder(tableFolder), m_record(record) {
  if (!t_reads.texts.empty()) {
    ForgetRecord(tableFolder, record.FileKey());
    ForgetRecord(tableFolder, record.Key());
  }
  ++t_reads.changing;
}

LScopedRecordSave::~LScopedRecordSave() {
  --t_reads.changing;
  LShortString path;
  if (!m_saved || t_reads.depth == 0 || t_reads.changing > 0 || !Serves(WithoutTrailingSeparator(m_folder)) ||
      !LGetRecordFilePath(path, m_folder, m_record.FileKey()))
    return;
  LLongString text;
  LAppendRecordText(text, m_record);
  t_reads.texts.insert_or_assign(path.c_str(), std::string(text.View()));
}
