// Record files: the lock time-out, tables, key escaping and paths with deletion, the text format
// both ways, and the locked read.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/store/record_file_parts.h"
#include "foundation/store/record_io.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_index.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"
#include "foundation/text/linked_list.h"
#include "foundation/text/unicode.h"

using namespace lrecord_store;

// ---- Settings, tables, paths ----------------------------------------------------------------

namespace {

std::atomic<int> g_lockTimeoutMs{10000};

}  // namespace

int LGetRecordLockTimeout() { return g_lockTimeoutMs.load(std::memory_order_relaxed); }

void LSetRecordLockTimeout(int milliseconds) { g_lockTimeoutMs.store(milliseconds, std::memory_order_relaxed); }

bool LOpenTable(LShortString& out, const char* dataFolder, const char* tableName, const char* keyField) {
  (void)keyField;
  LJoinPath(out, dataFolder, tableName, "");
  // Looked at first: a table is opened far more often than made, and a refused mkdir takes the
  // data folder's lock, which every thread opening a table of it would wait for.
  if (LDirectoryExists(out.c_str())) return true;
  if (LRecordFileCallTable().mkdir(out.c_str(), kLFolderMode) == 0) return true;
  return errno == EEXIST && LDirectoryExists(out.c_str());
}

namespace {

// The bytes of the character at key that a record file name keeps as they are: 1 for a safe byte,
// the length of a well-formed UTF-8 character from U+00A0 on, else 0 (the byte is escaped).
int KeptInFileName(const unsigned char* key) {
  if (IsSafeByte(*key)) return 1;
  if (*key < 0x80) return 0;
  char32_t codePoint = 0;
  const int length = LDecodeUtf8Char(reinterpret_cast<const char*>(key), &codePoint);
  return length > 1 && codePoint >= 0xA0 ? length : 0;
}

// Appends key's record file name in the current form (utf8) or the earlier one.
void AppendKeyName(LShortString& out, const char* key, bool utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  char* buffer = out.Buffer();
  size_t len = out.Length();
  for (const unsigned char* k = reinterpret_cast<const unsigned char*>(key); *k && len < LShortString::kMaxLength;) {
    const int kept = utf8 ? KeptInFileName(k) : IsSafeByte(*k);
    if (kept > 0) {
      if (len + static_cast<size_t>(kept) > LShortString::kMaxLength) break;
      memcpy(buffer + len, k, static_cast<size_t>(kept));
      len += static_cast<size_t>(kept);
      k += kept;
      continue;
    }
    buffer[len++] = '%';
    if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k >> 4];
    if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k & 15];
    ++k;
  }
  buffer[len] = 0;
}

size_t KeyNameLength(const char* key, size_t keyLength, bool utf8) {
  size_t length = 0;
  for (size_t i = 0; i < keyLength;) {
    const int kept = utf8 ? KeptInFileName(reinterpret_cast<const unsigned char*>(key + i)) : IsSafeByte(key[i]);
    length += kept > 0 ? static_cast<size_t>(kept) : 3;
    i += kept > 0 ? static_cast<size_t>(kept) : 1;
  }
  return length;
}

// The path of key's file in the current or the earlier form; false when it does not fit.
bool KeyPath(LShortString& out, const char* tableFolder, const char* key, size_t keyLength, bool utf8) {
  const size_t folderLength = strnlen(tableFolder, LShortString::kSize);
  const size_t separator = folderLength > 0 && tableFolder[folderLength - 1] != '/' && tableFolder[folderLength - 1] != '\\';
  // Refuse every key whose path would be cut: cut names of two keys could be the same file.
  if (folderLength > 258 || folderLength + separator + KeyNameLength(key, keyLength, utf8) + 4 > LShortString::kMaxLength)
    return false;
  LShortString name;
  AppendKeyName(name, key, utf8);
  LJoinPath(out, tableFolder, name.c_str(), ".dat");
  return true;
}

}  // namespace

void LAppendEscapedKey(LShortString& out, const char* key) { AppendKeyName(out, key, false); }

void LAppendRecordFileName(LShortString& out, const char* key) { AppendKeyName(out, key, true); }

size_t LRecordFileNameLength(const char* key) { return KeyNameLength(key ? key : "", key ? strlen(key) : 0, true); }

bool LRecordKeyFits(const char* tableFolder, const char* key) {
  if (!key || !*key || !tableFolder) return false;
  const size_t keyLength = strnlen(key, LShortString::kSize);
  LShortString path;
  return keyLength <= LShortString::kMaxLength && KeyPath(path, tableFolder, key, keyLength, true);
}

bool LGetRecordFilePath(LShortString& out, const char* tableFolder, const char* key) {
  out.Clear();
  if (!key || !*key || !tableFolder) return false;
  size_t keyLength = strnlen(key, LShortString::kSize);
  if (keyLength > LShortString::kMaxLength) return false;
  if (!KeyPath(out, tableFolder, key, keyLength, true)) {
    out.Clear();
    return false;
  }
  // A record written before names kept UTF-8 is found under its escaped name, and stays there;
  // only a key with such characters has two forms.
  const bool twoForms = std::any_of(key, key + keyLength, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!twoForms || LFileExists(out.c_str())) return true;
  LShortString earlier;
  if (KeyPath(earlier, tableFolder, key, keyLength, false) && !(earlier == out.c_str()) && LFileExists(earlier.c_str()))
    out = earlier;
  return true;
}

bool LRecordExists(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  bool kept = false;
  const LLongString* text = StagedText(path.c_str(), &kept);
  if (kept) return text != nullptr;
  if (LScopedRecordText(path.c_str())) return true;
  return LFileExists(path.c_str());
}

namespace {

// The look-up tables' keeper starts once the file is locked, from the text it held.
bool DeleteRecordFile(const char* tableFolder, const char* key, LTableIndexKeeper& keeper) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  int fd = OpenLockedRecordFile(path.c_str());
  if (fd < 0) return false;
  LLongString disk;
  const bool read = ReadAll(fd, disk);
  const std::string_view held = disk.View();
  keeper.Begin(key, read ? &held : nullptr);
  bool removed = LRecordFileCallTable().unlink(path.c_str()) == 0;
  CloseFd(fd);
  return removed;
}

// A deletion kept by the open store step: the record file is locked exclusively and its text
// kept, and the commit removes it in its place. False when the record has no file (in the step
// either) or could not be locked.
bool KeepDeletionInStep(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  if (!TakeStepLock(path.c_str())) return false;
  auto entry = std::make_unique<LStepEntry>();
  entry->kind = LStepEntry::kDelete;
  if (const LStepEntry* latest = LatestStaged(path.c_str())) {
    if (latest->kind == LStepEntry::kDelete) return false;
    entry->disk = latest->text;  // its lock is held by the entry before
  } else {
    entry->fd = OpenLockedRecordFile(path.c_str());
    if (entry->fd < 0 || !ReadAll(entry->fd, entry->disk)) return false;
  }
  entry->folderCopy = tableFolder;
  entry->key = key;
  entry->path = path;
  entry->firstSave = entry->lastSave = ++t_step.saves;
  AddStepEntry(std::move(entry));
  return true;
}

}  // namespace

// Every change of a record file is counted for the table's look-up tables after it is visible,
// whether or not the operation then reports success (see table_index.h).
bool LDeleteRecord(const char* tableFolder, const char* key) {
  if (t_step.depth > 0 && !t_step.committing) return KeepDeletionInStep(tableFolder, key);
  LScopedRecordsChange scoped(tableFolder);
  LTableIndexKeeper keeper(tableFolder);
  const bool removed = DeleteRecordFile(tableFolder, key, keeper);
  if (removed) {
    LNoteTableChange(tableFolder);
    keeper.Changed(nullptr, nullptr);
  }
  return removed;
}

// ---- The text format --------------------------------------------------------------------------

bool LParseRecordText(std::string_view text, LDataRecord* record) {
  if (!LIsWellFormedUrlEncoding(text)) return false;
  // The checked text holds no NUL byte; the decoders read a terminated copy of it.
  if (text.empty()) return true;
  LLongString copy;
  copy.AssignText(text);
  const char* data = copy.c_str();
  ForEachPair(data, text.size(), [record](const LLongString& name) { return &record->AppendField(name.c_str())->m_value; });
  return true;
}

void LDecodeRecordTextValue(std::string_view value, LLongString& out) {
  if (!LHasUrlEscapes(value)) {
    out.AssignText(value);
    return;
  }
  const std::string copy(value);
  out.Clear();
  (void)LUrlDecodeUntilChar(out, copy.c_str(), '\0');
}

std::string_view LRecordTextValue(std::string_view written, bool found, LLongString& scratch) {
  if (!found || written.empty()) return std::string_view("");  // never a null view: callers copy from it
  if (!LHasUrlEscapes(written)) return written;
  LDecodeRecordTextValue(written, scratch);
  return std::string_view(scratch.c_str());
}

namespace {

// Calls each(name, value, hasValue) for every pair of a record text in turn, the name decoded
// (one without escapes as it stands), the value as written, until each answers false.
template <typename Each>
void ForEachRecordTextPair(std::string_view text, const Each& each) {
  thread_local LLongString decoded;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('&', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(at, end - at);
    at = end + 1;
    const size_t equals = pair.find('=');
    std::string_view field = pair.substr(0, equals);
    if (LHasUrlEscapes(field)) {
      LDecodeRecordTextValue(field, decoded);
      field = decoded.View();
    }
    const bool hasValue = equals != std::string_view::npos;
    if (!each(field, hasValue ? pair.substr(equals + 1) : std::string_view(), hasValue)) return;
  }
}
}  // namespace

bool LRecordTextWrittenField(std::string_view text, const char* name, std::string_view* written) {
  *written = std::string_view();
  const std::string_view wanted(name ? name : "");
  // A name of letters and digits stands in the text as it is: its "name=" is looked for at the
  // start of a pair, without walking the pairs before it.
  bool plain = !wanted.empty() && wanted.size() < 64;
  for (char c : wanted) plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (plain) {
    char needle[72];
    std::memcpy(needle, wanted.data(), wanted.size());
    needle[wanted.size()] = '=';
    const std::string_view find(needle, wanted.size() + 1);
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + 1)) {
      if (at != 0 && text[at - 1] != '&') continue;
      const size_t start = at + find.size();
      const size_t end = std::min(text.find('&', start), text.size());
      *written = text.substr(start, end - start);
      return true;
    }
    // A pair of the name alone ("name" without "=") is the field with an empty value.
  }
  bool found = false;
  ForEachRecordTextPair(text, [&](std::string_view field, std::string_view value, bool hasValue) {
    if (field != wanted) return true;
    if (hasValue) *written = value;
    found = true;
    return false;
  });
  return found;
}

bool LRecordTextField(std::string_view text, const char* name, LLongString& out) {
  out.Clear();
  std::string_view written;
  if (!LRecordTextWrittenField(text, name, &written)) return false;
  if (!written.empty()) LDecodeRecordTextValue(written, out);
  return true;
}

bool LRecordTextWrittenFields(std::string_view text, const std::string_view* names, size_t count,
                              std::string_view* written, bool* found) {
  for (size_t i = 0; i < count; ++i) {
    found[i] = false;
    written[i] = std::string_view();
  }
  if (!LIsWellFormedUrlEncoding(text)) return false;
  ForEachRecordTextPair(text, [&](std::string_view field, std::string_view value, bool) {
    // A pair without a name is no field.
    if (field.empty()) return true;
    for (size_t i = 0; i < count; ++i) {
      if (found[i] || names[i] != field) continue;
      found[i] = true;
      written[i] = value;
      break;
    }
    return true;
  });
  return true;
}

bool LRecordTextFields(std::string_view text, const std::string_view* names, size_t count, LLongString* values,
                       bool* found) {
  constexpr size_t kOnStack = 16;
  std::string_view onStack[kOnStack];
  std::vector<std::string_view> more(count > kOnStack ? count : 0);
  std::string_view* written = count > kOnStack ? more.data() : onStack;
  for (size_t i = 0; i < count; ++i) values[i].Clear();
  if (!LRecordTextWrittenFields(text, names, count, written, found)) return false;
  for (size_t i = 0; i < count; ++i)
    if (found[i] && !written[i].empty()) LDecodeRecordTextValue(written[i], values[i]);
  return true;
}

void LAppendRecordText(LLongString& out, const LDataRecord& record) {
  bool first = true;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (f->m_deleted) continue;
    if (!first) out.AppendChar('&');
    first = false;
    AppendEncoded(out, f->m_name);
    out.AppendChar('=');
    AppendEncoded(out, f->m_binary ? std::string_view() : f->m_value.View());
  }
}

// ---- Reading ----------------------------------------------------------------------------------

namespace {

// Replaces the record's fields by those of a well-formed record text. The nodes of the fields it
// held serve the new fields (their texts keep their room), so loading record after record into
// one record, as a table scan does, allocates only for fields beyond those of the record before.
void TakeFields(LDataRecord* record, const char* text, uint64_t length) {
  LDataField* spare = LRecordFileAccess::DetachFields(*record);
  if (length > 0)
    ForEachPair(text, length, [record, &spare](const LLongString& name) {
      if (!spare) return &record->AppendField(name.c_str())->m_value;
      LDataField* field = spare;
      spare = spare->m_next;
      field->SetName(name.c_str());
      field->m_binary = false;
      delete[] field->m_blockData;
      field->m_blockData = nullptr;
      field->m_blockSize = 0;
      field->m_modified = field->m_deleted = field->m_mergeSeen = false;
      if (field->m_value.IsSet()) field->m_value.Clear();  // ForEachPair assigns only a value that is not empty
      LRecordFileAccess::AppendNode(*record, field);
      return &field->m_value;
    });
  LFreeLinked<LDataField, &LDataField::m_next>(spare);
}

// LReadRecordFileAt; with scoped, a reading that an open LRecordReadScope kept serves, and a new
// reading is kept for it. With busy, the shared lock is only tried: a file locked by a writer is
// not read, and *busy says so.
bool ReadRecordFile(const char* path, LDataRecord* record, bool scoped, bool* busy = nullptr) {
  if (busy) *busy = false;
  bool staged = false;
  if (const LLongString* kept = StagedText(path, &staged)) {
    TakeFields(record, kept->c_str(), kept->Length());
    return true;
  }
  if (staged) return false;  // a new record the step has not created yet
  if (const std::string* read = scoped ? LScopedRecordText(path) : nullptr) {
    TakeFields(record, read->c_str(), read->size());  // checked when it was read
    return true;
  }
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path, O_RDONLY, 0);
  if (fd < 0) return false;
  if (busy ? flock(fd, LOCK_SH | LOCK_NB) != 0 : LockRecordFile(fd, LOCK_SH, path) != 0) {
    if (busy) *busy = errno == EWOULDBLOCK;
    CloseFd(fd);
    return false;
  }
  // The file's bytes go into a buffer of this thread that is reused by the next read, unless it
  // grew large.
  thread_local LLongString text;
  bool read = ReadAll(fd, text);
  CloseFd(fd);
  bool parsed = read && LIsWellFormedUrlEncoding(text.View());
  if (parsed) {
    TakeFields(record, text.c_str(), text.Length());
    if (scoped) LKeepScopedRecordText(path, text.View());
  }
  if (text.Capacity() > 65536) text = LLongString();
  return parsed;
}

}  // namespace

bool LDataRecord::ReadFile(const char* tableFolder, const char* key, LDataRecord* record) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  return ReadRecordFile(path.c_str(), record, true);
}

bool LReadRecordFileAt(const char* path, LDataRecord* record) { return ReadRecordFile(path, record, false); }

bool LReadRecordFileIfFree(const char* path, LDataRecord* record, bool* busy) {
  bool locked = false;
  const bool read = ReadRecordFile(path, record, false, &locked);
  if (busy) *busy = locked;
  return read;
}
