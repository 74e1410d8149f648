#include "foundation/store/record_read_scope.h"

#include <cstring>
#include <unordered_map>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

// A table served by the open scopes of this thread: its folder (without a trailing separator), how
// many open scopes serve it, and the texts read of its record files, by file name.
struct LScopedTable {
  std::string folder;
  int servedBy = 0;
  std::unordered_map<std::string, std::string> texts;
};

// The served tables of this thread; changing counts the changes of record files under way, during
// which nothing is served or kept.
struct LScopedReads {
  std::vector<LScopedTable> tables;
  int changing = 0;
};
thread_local LScopedReads t_reads;

std::string_view WithoutTrailingSeparator(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

LScopedTable* FindTable(std::string_view folder) {
  folder = WithoutTrailingSeparator(folder);
  for (LScopedTable& table : t_reads.tables)
    if (table.folder == folder) return &table;
  return nullptr;
}

// The served table of a record file path made by LGetRecordFilePath, and the file's name in it.
LScopedTable* TableOf(std::string_view path, std::string_view* name) {
  if (t_reads.tables.empty() || t_reads.changing > 0) return nullptr;
  const size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return nullptr;
  *name = path.substr(slash + 1);
  return FindTable(path.substr(0, slash));
}

// The file name of key's record in tableFolder; empty for a key no record can have.
std::string RecordReadScopeFileNameOf(const char* tableFolder, const char* key) {
  LShortString path;
  if (!*key || !LGetRecordFilePath(path, tableFolder, key)) return std::string();
  const char* slash = strrchr(path.c_str(), '/');
  return slash ? slash + 1 : path.c_str();
}

}  // namespace

LRecordReadScope::LRecordReadScope() = default;

LRecordReadScope::LRecordReadScope(std::initializer_list<const char*> tableFolders) {
  for (const char* folder : tableFolders) Serve(folder);
}

void LRecordReadScope::Serve(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return;
  const std::string_view folder = WithoutTrailingSeparator(tableFolder);
  LScopedTable* table = FindTable(folder);
  if (!table) {
    table = &t_reads.tables.emplace_back();
    table->folder = folder;
  }
  ++table->servedBy;
  m_served.emplace_back(folder);
}

LRecordReadScope::~LRecordReadScope() {
  for (const std::string& folder : m_served) {
    LScopedTable* table = FindTable(folder);
    if (table && --table->servedBy == 0) t_reads.tables.erase(t_reads.tables.begin() + (table - t_reads.tables.data()));
  }
}

const std::string* LScopedRecordText(const char* path) {
  std::string_view name;
  LScopedTable* table = TableOf(path, &name);
  if (!table) return nullptr;
  const auto found = table->texts.find(std::string(name));
  return found == table->texts.end() ? nullptr : &found->second;
}

void LKeepScopedRecordText(const char* path, std::string_view text) {
  std::string_view name;
  if (LScopedTable* table = TableOf(path, &name)) table->texts.insert_or_assign(std::string(name), std::string(text));
}

LScopedRecordsChange::LScopedRecordsChange(const char* tableFolder) {
  for (LScopedTable& table : t_reads.tables)
    if (!tableFolder || table.folder == WithoutTrailingSeparator(tableFolder)) table.texts.clear();
  ++t_reads.changing;
}

LScopedRecordsChange::~LScopedRecordsChange() { --t_reads.changing; }

LScopedRecordSave::LScopedRecordSave(const char* tableFolder, const LDataRecord& record)
    : m_folder(tableFolder), m_record(record) {
  ++t_reads.changing;
  LScopedTable* table = t_reads.tables.empty() ? nullptr : FindTable(tableFolder);
  if (!table) return;
  m_served = true;
  if (table->texts.empty()) return;
  table->texts.erase(RecordReadScopeFileNameOf(tableFolder, record.FileKey()));
  if (strcmp(record.FileKey(), record.Key()) != 0) table->texts.erase(RecordReadScopeFileNameOf(tableFolder, record.Key()));
}

LScopedRecordSave::~LScopedRecordSave() {
  --t_reads.changing;
  if (!m_served || !m_saved || t_reads.changing > 0) return;
  LScopedTable* table = FindTable(m_folder);
  std::string name = RecordReadScopeFileNameOf(m_folder, m_record.FileKey());
  if (!table || name.empty()) return;
  LLongString text;
  LAppendRecordText(text, m_record);
  table->texts.insert_or_assign(std::move(name), std::string(text.View()));
}
