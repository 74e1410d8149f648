// LDataRecord in memory: the field list, the lifecycle of binding, loading and committing, and the
// typed field operations. Reading and saving files is in record_file.cpp and record_save.cpp.
#include "foundation/store/data_record.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/formats/numbers.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/linked_list.h"
#include "foundation/text/scanning.h"

// ---- LDataField and the field list ----------------------------------------------------------

void LDataField::SetName(const char* name) {
  size_t len = strlen(name);
  size_t keep = LUtf8CutLength(name, len, kMaxNameLength);
  // A name of bytes that are no UTF-8 has no character boundary to cut at: it is cut at the
  // length, never to nothing (a field without a name could not be written back).
  if (keep == 0 && len > 0) keep = len < kMaxNameLength ? len : kMaxNameLength;
  memcpy(m_name, name, keep);
  m_name[keep] = 0;
}

bool LRecordStorage::SaveRecordWithChange(LDataRecord* record, LRecordChange& change) {
  if (!change.Apply(*record)) return false;
  return SaveRecord(record);
}

// The first field of each name, keyed by views of the names stored in the fields (a field's name
// lives as long as the field).
struct LDataFieldIndex {
  std::unordered_map<std::string_view, LDataField*> m_first;
};

namespace {

// A look-up that walks past this many fields builds the index: below it, walking the list costs
// less than hashing, and small records (most of them) carry no index.
constexpr int kIndexAfterFields = 24;

}  // namespace

LDataField* LDataRecord::FindField(const char* name) const {
  if (m_fieldIndex) {
    auto it = m_fieldIndex->m_first.find(std::string_view(name));
    return it == m_fieldIndex->m_first.end() ? nullptr : it->second;
  }
  int walked = 0;
  LDataField* found = nullptr;
  for (LDataField* f = m_fields; f; f = f->m_next, ++walked) {
    if (strcmp(f->m_name, name) == 0) {
      found = f;
      break;
    }
  }
  if (walked > kIndexAfterFields) {
    m_fieldIndex = new LDataFieldIndex;
    for (LDataField* f = m_fields; f; f = f->m_next) m_fieldIndex->m_first.emplace(f->m_name, f);  // first wins
  }
  return found;
}

LDataField* LDataRecord::AppendField(const char* name) {
  LDataField* field = new LDataField;
  field->SetName(name);
  if (m_lastField) {
    m_lastField->m_next = field;
  } else {
    m_fields = field;
  }
  m_lastField = field;
  if (m_fieldIndex) m_fieldIndex->m_first.emplace(field->m_name, field);
  return field;
}

void LDataRecord::DropFieldIndex() {
  delete m_fieldIndex;
  m_fieldIndex = nullptr;
}

void LDataRecord::FreeFields() {
  DropFieldIndex();
  LFreeLinked<LDataField, &LDataField::m_next>(m_fields);
  m_lastField = nullptr;
}

void LDataRecord::RemoveDeletedFields() {
  DropFieldIndex();
  LDataField* prev = nullptr;
  LDataField* f = m_fields;
  while (f) {
    LDataField* next = f->m_next;
    if (f->m_deleted) {
      if (prev) {
        prev->m_next = next;
      } else {
        m_fields = next;
      }
      delete f;
    } else {
      prev = f;
    }
    f = next;
  }
  m_lastField = prev;
}

// ---- Lifecycle -----------------------------------------------------------------------------

LDataRecord::~LDataRecord() {
  if (m_storage && m_dirty) (void)m_storage->SaveRecord(this);
  delete m_storage;
  FreeFields();
}

void LDataRecord::DropStorage() {
  if (!m_storage) return;
  if (m_dirty) (void)m_storage->SaveRecord(this);
  delete m_storage;
  m_storage = nullptr;
}

void LDataRecord::Reset() {
  DropStorage();
  m_key.Clear();
  m_fileKey.Clear();
  FreeFields();
  m_dirty = false;
}

LRecordStorage* LDataRecord::CreateIn(const char* tableFolder) {
  Reset();
  m_storage = new LFileRecordStorage(tableFolder);
  return m_storage;
}

void LDataRecord::Bind(const char* tableFolder, const char* key) {
  Reset();
  if (!key || !*key) return;
  m_storage = new LFileRecordStorage(tableFolder);
  m_key = key;
}

bool LDataRecord::Load(const char* tableFolder, const char* key) {
  Reset();
  if (!ReadFile(tableFolder, key, this)) return false;
  m_storage = new LFileRecordStorage(tableFolder);
  m_key = key;
  m_fileKey = key;
  return true;
}

void LDataRecord::Get(const char* tableFolder, const char* key) {
  Reset();
  bool read = ReadFile(tableFolder, key, this);
  m_storage = new LFileRecordStorage(tableFolder);
  m_key = key ? key : "";
  if (read) m_fileKey = key;
}

bool LDataRecord::Commit() {
  if (!m_storage || !m_dirty) return true;
  if (!m_storage->SaveRecord(this)) return false;
  m_dirty = false;
  return true;
}

bool LDataRecord::CommitWithChange(LRecordChange& change) {
  if (!m_storage) return false;
  if (!m_storage->SaveRecordWithChange(this, change)) return false;
  m_dirty = false;
  return true;
}

void LDataRecord::SetKey(const char* key) {
  if (!key || !*key) return;
  LShortString next(key);
  if (next == m_key) return;
  m_key = next;
  m_dirty = true;
}

void LDataRecord::AttachStorage(LRecordStorage* storage) {
  if (storage == m_storage) return;
  delete m_storage;
  m_storage = storage;
}

void LDataRecord::SetKeys(const char* key, const char* fileKey) {
  m_key = key ? key : "";
  m_fileKey = fileKey ? fileKey : "";
}

// ---- Setters -------------------------------------------------------------------------------

void LDataRecord::SetString(const char* name, std::string_view value) {
  LDataField* field = FindField(name);
  if (field) {
    if (field->m_binary) return;
    if (!field->m_deleted && field->m_value.View() == value) return;
    field->m_value.AssignText(value);
    field->m_deleted = false;
  } else {
    field = AppendField(name);
    field->m_value.AssignText(value);
  }
  field->m_modified = true;
  m_dirty = true;
}

void LDataRecord::SetString(const char* name, const char* value) {
  SetString(name, std::string_view(value ? value : ""));
}

void LDataRecord::SetInt(const char* name, int value) {
  char text[16];
  size_t n = LFormatToBuffer(text, sizeof text, "%d", value);
  SetString(name, std::string_view(text, n));
}

void LDataRecord::SetInt64(const char* name, int64_t value) {
  // Decimal digits with a leading '-' for negatives, as "%lld" writes them; a rebuild of the
  // balances sets thousands of these.
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  SetString(name, std::string_view(text, static_cast<size_t>(end - text)));
}

void LDataRecord::SetDouble(const char* name, double value) {
  LShortString text;
  LFormatDouble(text, value);
  SetString(name, text.View());
}

void LDataRecord::SetIntOrDelete(const char* name, int value, int defaultValue) {
  if (value == defaultValue) {
    DeleteField(name);
  } else {
    SetInt(name, value);
  }
}

void LDataRecord::SetBinary(const char* name, const void* data, int64_t size) {
  LDataField* field = FindField(name);
  if (!field) field = AppendField(name);
  delete[] field->m_blockData;
  field->m_blockData = nullptr;
  field->m_blockSize = 0;
  if (size > 0) {
    field->m_blockData = new uint8_t[static_cast<size_t>(size)];
    memcpy(field->m_blockData, data, static_cast<size_t>(size));
    field->m_blockSize = size;
  }
  field->m_binary = true;
  field->m_value.Clear();
  field->m_deleted = false;
  field->m_modified = true;
  m_dirty = true;
}

void LDataRecord::DeleteField(const char* name) {
  LDataField* field = FindField(name);
  if (!field) return;
  field->m_deleted = true;
  field->m_modified = true;
  m_dirty = true;
}

bool LDataRecord::HasField(const char* name) const {
  const LDataField* field = FindField(name);
  return field && !field->m_deleted;
}

// ---- Getters -------------------------------------------------------------------------------

void LDataRecord::GetString(const char* name, const char* defaultValue, LShortString& out) const {
  const LDataField* field = FindField(name);
  if (!field || field->m_deleted) {
    out = defaultValue ? defaultValue : "";
  } else if (field->m_binary) {
    out.Clear();
  } else {
    out = field->m_value.View();
  }
}

void LDataRecord::GetLongString(const char* name, const char* defaultValue, LLongString& out) const {
  const LDataField* field = FindField(name);
  if (!field || field->m_deleted) {
    out.AssignText(defaultValue ? defaultValue : "");
  } else if (field->m_binary) {
    out.AssignText("");
  } else {
    out.AssignText(field->m_value.View());
  }
}

int LRecordValueInt(std::string_view value, int defaultValue) {
  if (value.empty()) return defaultValue;
  // strtol reads up to the value's end or a zero byte in it.
  char small[32];
  if (value.size() < sizeof small) {
    memcpy(small, value.data(), value.size());
    small[value.size()] = 0;
    return static_cast<int>(strtol(small, nullptr, 10));
  }
  return static_cast<int>(strtol(std::string(value).c_str(), nullptr, 10));
}

int64_t LRecordValueInt64(std::string_view value, int64_t defaultValue) {
  const LShortString text(value);  // read as a short text, as GetString gives it
  return text.IsEmpty() ? defaultValue : LParseInt64(text.c_str());
}

double LRecordValueDouble(std::string_view value, double defaultValue) {
  const LShortString text(value);
  return text.IsEmpty() ? defaultValue : LParseStoredDouble(text.c_str());
}

int LDataRecord::GetInt(const char* name, int defaultValue) const {
  const LDataField* field = FindField(name);
  if (!field || field->m_deleted || field->m_binary) return defaultValue;
  return LRecordValueInt(field->m_value.View(), defaultValue);
}

double LDataRecord::GetDoubleOr(const char* name, double defaultValue) const {
  LShortString text;
  GetString(name, "", text);
  return LRecordValueDouble(text.View(), defaultValue);
}

int64_t LDataRecord::GetInt64(const char* name, int64_t defaultValue) const {
  LShortString text;
  GetString(name, "", text);
  return LRecordValueInt64(text.View(), defaultValue);
}

namespace {

// True for the stored text of a number: an optional sign, at least one digit and, when fraction
// is allowed, an optional '.' with digits after it. Nothing else, not even a blank.
bool IsStoredNumberText(std::string_view text, bool fraction) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (fraction && i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  return digits > 0 && i == text.size();
}

// The live, non-empty text of a field, or null when it counts as absent.
const LLongString* NumberText(const LDataRecord& record, const char* name) {
  const LDataField* field = record.FindField(name);
  if (!field || field->m_deleted || field->m_binary || field->m_value.IsEmpty()) return nullptr;
  return &field->m_value;
}

void LogDamagedNumber(const LDataRecord& record, const char* name, const LLongString& text) {
  const char* where = record.Storage() ? record.Storage()->Location() : "";
  LShortString shown(text.View().substr(0, 40));
  LLogErrorFormat("Record %s%s%s: the field %s holds \"%s\", which is not a number; the change was refused", where,
                  *where ? "/" : "", record.Key(), name, shown.c_str());
}

}  // namespace

bool LDataRecord::ReadInt64ForChange(const char* name, int64_t defaultValue, int64_t* value) const {
  const LLongString* text = NumberText(*this, name);
  if (!text) {
    *value = defaultValue;
    return true;
  }
  // Checked digit by digit: the saturating reader would turn a number beyond 64 bits into the
  // largest one.
  std::string_view view = text->View();
  bool ok = IsStoredNumberText(view, false);
  int64_t result = 0;
  if (ok) {
    size_t i = view[0] == '-' || view[0] == '+' ? 1 : 0;
    const bool negative = view[0] == '-';
    for (; i < view.size() && ok; ++i) {
      const int digit = view[i] - '0';
      ok = !__builtin_mul_overflow(result, int64_t{10}, &result) &&
           !(negative ? __builtin_sub_overflow(result, int64_t{digit}, &result)
                      : __builtin_add_overflow(result, int64_t{digit}, &result));
    }
  }
  if (!ok) {
    LogDamagedNumber(*this, name, *text);
    return false;
  }
  *value = result;
  return true;
}

bool LDataRecord::ReadDoubleForChange(const char* name, double defaultValue, double* value) const {
  const LLongString* text = NumberText(*this, name);
  if (!text) {
    *value = defaultValue;
    return true;
  }
  if (!IsStoredNumberText(text->View(), true)) {
    LogDamagedNumber(*this, name, *text);
    return false;
  }
  *value = LParseStoredDouble(text->c_str());
  return true;
}

void LDataRecord::CopyFields(const LDataRecord& source) {
  if (&source == this) {
    // Copying onto itself: every live field becomes modified, deleted ones go.
    RemoveDeletedFields();
    for (LDataField* f = m_fields; f; f = f->m_next) f->m_modified = true;
    m_dirty = true;
    return;
  }
  FreeFields();
  for (const LDataField* f = source.m_fields; f; f = f->m_next) {
    if (f->m_deleted) continue;
    LDataField* copy = AppendField(f->m_name);
    copy->m_binary = f->m_binary;
    copy->m_value.AssignText(f->m_value.View());
    if (f->m_binary && f->m_blockSize > 0) {
      copy->m_blockData = new uint8_t[static_cast<size_t>(f->m_blockSize)];
      memcpy(copy->m_blockData, f->m_blockData, static_cast<size_t>(f->m_blockSize));
      copy->m_blockSize = f->m_blockSize;
    }
    copy->m_modified = true;
  }
  m_dirty = true;
}

int LDataRecord::LastNumberedField(const char* prefix) const {
  size_t length = strlen(prefix);
  long highest = 0;
  for (const LDataField* field = FirstField(); field; field = field->m_next) {
    if (!field->IsLive()) continue;
    const char* name = field->m_name;
    if (!name || strncmp(name, prefix, length) != 0) continue;
    const char* digits = name + length;
    if (*digits < '0' || *digits > '9') continue;
    char* end = nullptr;
    long n = strtol(digits, &end, 10);
    if (n > highest && n <= 0x7FFFFFFF) highest = n;
  }
  return static_cast<int>(highest);
}

