// The journal of a store step: its text both ways, its file, and the repair of a journal that a
// dead process left behind.
#include "foundation/store/step_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/files/file_lock.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/store/table_index.h"

namespace {

constexpr char kVersionLine[] = "quillmere step journal 1\n";
constexpr char kVersionPrefix[] = "quillmere step journal ";
// A journal larger than this is not one a step wrote; it is refused unread.
constexpr uint64_t kMaxJournalSize = uint64_t{1} << 31;

// The bytes of record file names (UTF-8 characters among them), table and business folder names.
bool IsPathByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '%' || c >= 0x80;
}

void AppendHexStepJournal(std::string& out, uint64_t value) {
  char text[17];
  snprintf(text, sizeof text, "%016" PRIx64, value);
  out.append(text, 16);
}

void AppendDecimal(std::string& out, uint64_t value) {
  char text[24];
  int n = snprintf(text, sizeof text, "%" PRIu64, value);
  out.append(text, static_cast<size_t>(n));
}

// Reads exactly 16 lower-case hexadecimal digits.
bool ReadHex(std::string_view text, uint64_t* value) {
  if (text.size() != 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

// Reads a decimal number without sign or leading zeros that fits in 63 bits.
bool ReadDecimal(std::string_view text, uint64_t* value) {
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = v;
  return true;
}

// Splits a line into fields at single spaces.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    out.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return out;
    start = space + 1;
  }
}

}  // namespace

uint64_t LStepJournalHash(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

bool LIsSafeStepJournalPath(std::string_view path) {
  if (path.empty() || path.size() > 1024) return false;
  int parts = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == ".." || part.size() > 255) return false;
    for (char c : part)
      if (!IsPathByte(static_cast<unsigned char>(c))) return false;
    if (++parts > 3) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

void LFormatStepJournal(const std::vector<LStepJournalEntry>& entries, std::string& out) {
  out.clear();
  size_t size = sizeof kVersionLine + 64;
  for (const LStepJournalEntry& entry : entries) size += entry.path.size() + entry.bytes.size() + 64;
  out.reserve(size);
  out.append(kVersionLine);
  for (const LStepJournalEntry& entry : entries) {
    out.push_back(static_cast<char>(entry.kind));
    out.push_back(' ');
    out.append(entry.path);
    out.push_back(' ');
    AppendHexStepJournal(out, entry.before);
    out.push_back(' ');
    AppendDecimal(out, entry.offset);
    out.push_back(' ');
    AppendDecimal(out, entry.bytes.size());
    out.push_back('\n');
    out.append(entry.bytes);
    out.push_back('\n');
  }
  const uint64_t checksum = LStepJournalHash(out);
  out.append("end ");
  AppendDecimal(out, entries.size());
  out.push_back(' ');
  AppendHexStepJournal(out, checksum);
  out.push_back('\n');
}

LStepJournalParse LParseStepJournal(std::string_view text, std::vector<LStepJournalEntry>& entries, std::string& why) {
  entries.clear();
  why.clear();
  if (text.empty()) return LStepJournalParse::kEmpty;
  const std::string_view version(kVersionLine, sizeof kVersionLine - 1);
  if (text.substr(0, version.size()) != version) {
    const std::string_view prefix(kVersionPrefix, sizeof kVersionPrefix - 1);
    if (text.size() < version.size() && version.substr(0, text.size()) == text) {
      why = "it ends within its first line";
      return LStepJournalParse::kTruncated;
    }
    why = text.substr(0, prefix.size()) == prefix ? "it is of another version" : "it is not a step journal";
    return LStepJournalParse::kForeign;
  }
  // The closing line: "end COUNT CHECKSUM\n", the last line of the file.
  if (text.back() != '\n') {
    why = "it has no closing line";
    return LStepJournalParse::kTruncated;
  }
  const size_t lineStart = text.rfind('\n', text.size() - 2) + 1;  // the version line ends in '\n'
  const std::string_view closing = text.substr(lineStart, text.size() - 1 - lineStart);
  const std::vector<std::string_view> end = Fields(closing);
  uint64_t count = 0, checksum = 0;
  if (end.size() != 3 || end[0] != "end" || !ReadDecimal(end[1], &count) || !ReadHex(end[2], &checksum)) {
    why = "it has no closing line";
    return LStepJournalParse::kTruncated;
  }
  const std::string_view body = text.substr(0, lineStart);
  if (LStepJournalHash(body) != checksum) {
    why = "its checksum does not match";
    return LStepJournalParse::kDamaged;
  }
  size_t at = version.size();
  while (at < body.size()) {
    const size_t newline = body.find('\n', at);
    if (newline == std::string_view::npos) break;
    const std::vector<std::string_view> f = Fields(body.substr(at, newline - at));
    LStepJournalEntry entry;
    uint64_t length = 0;
    if (f.size() != 5 || f[0].size() != 1 || !ReadHex(f[2], &entry.before) || !ReadDecimal(f[3], &entry.offset) ||
        !ReadDecimal(f[4], &length)) {
      why = "an entry line is not well formed";
      return LStepJournalParse::kDamaged;
    }
    const char kind = f[0][0];
    if (kind != LStepJournalEntry::kReplace && kind != LStepJournalEntry::kCreate &&
        kind != LStepJournalEntry::kDelete && kind != LStepJournalEntry::kAppend) {
      why = "an entry is of an unknown kind";
      return LStepJournalParse::kDamaged;
    }
    entry.kind = static_cast<LStepJournalEntry::Kind>(kind);
    if (!LIsSafeStepJournalPath(f[1])) {
      why = "an entry names a path outside the business folder";
      return LStepJournalParse::kUnsafePath;
    }
    entry.path.assign(f[1]);
    const size_t bytesAt = newline + 1;
    if (length > body.size() - bytesAt || bytesAt + length >= body.size() || body[bytesAt + length] != '\n' ||
        (entry.kind == LStepJournalEntry::kDelete && length != 0) ||
        (entry.kind != LStepJournalEntry::kAppend && entry.offset != 0)) {
      why = "an entry's bytes do not fit its line";
      return LStepJournalParse::kDamaged;
    }
    entry.bytes.assign(body.substr(bytesAt, length));
    entries.push_back(std::move(entry));
    at = bytesAt + length + 1;
  }
  if (at != body.size() || entries.size() != count) {
    entries.clear();
    why = "its entries do not match its count";
    return LStepJournalParse::kDamaged;
  }
  return LStepJournalParse::kOk;
}

const char* LStoreWriteFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "The disk holding the business is full.";
    case EROFS:
    case EACCES:
    case EPERM:
      return "The business folder cannot be written.";
    default:
      return "The business folder could not be written to.";
  }
}

// ---- The journal file -------------------------------------------------------------------------

namespace {

bool JournalPath(const char* businessFolder, const char* name, std::string& out) {
  if (!businessFolder || !*businessFolder) return false;
  out = businessFolder;
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return true;
}

}  // namespace

bool LSyncStoreFolder(const char* folder) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  bool ok = calls.fsync(fd) == 0 || errno == EINVAL;
  calls.close(fd);
  return ok;
}

namespace {

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (lseek(fd, offset, SEEK_SET) != offset) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadWhole(int fd, std::string& out, uint64_t limit) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  struct stat st {};
  if (calls.fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > limit) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  while (got < out.size()) {
    ssize_t n = calls.read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace

LStepJournalFile::~LStepJournalFile() {
  if (m_fd >= 0) LRecordFileCallTable().close(m_fd);
}

bool LStepJournalFile::Write(const char* businessFolder, std::string_view text, std::string& why) {
  return WriteUnsynced(businessFolder, text, why) && Sync(why);
}

bool LStepJournalFile::Sync(std::string& why) {
  if (m_fd >= 0 && LRecordFileCallTable().fdatasync(m_fd) == 0) return true;
  const int error = m_fd >= 0 ? errno : EBADF;
  // A journal that is not whole on disk must not be completed by anyone.
  if (m_fd >= 0) (void)LRecordFileCallTable().ftruncate(m_fd, 0);
  why = LStoreWriteFailure(error);
  return false;
}

bool LStepJournalFile::WriteUnsynced(const char* businessFolder, std::string_view text, std::string& why) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::string path;
  if (!JournalPath(businessFolder, kLStepJournalName, path)) {
    why = LStoreWriteFailure(EINVAL);
    return false;
  }
  if (m_fd < 0) {
    m_fd = calls.open(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
    if (m_fd < 0 && errno == ENOENT) {
      // Its first use: the name is made durable once, and the file is kept from then on.
      m_fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      if (m_fd >= 0 && !LSyncStoreFolder(businessFolder)) {
        why = LStoreWriteFailure(errno);
        return false;
      }
    }
    if (m_fd < 0) {
      why = LStoreWriteFailure(errno);
      return false;
    }
  }
  bool ok = WriteAllAt(m_fd, text, 0);
  int error = errno;
  if (ok && calls.ftruncate(m_fd, static_cast<off_t>(text.size())) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    // A journal that is not whole on disk must not be completed by anyone.
    (void)LRecordFileCallTable().ftruncate(m_fd, 0);
    why = LStoreWriteFailure(error);
  }
  return ok;
}

void LStepJournalFile::Clear() {
  if (m_fd >= 0) (void)LRecordFileCallTable().ftruncate(m_fd, 0);
}

// ---- Repair -----------------------------------------------------------------------------------

namespace {

// The business folder joined with a safe relative path, after checking that each folder on the
// way is a real folder (not a symbolic link) and that the file, when it exists, is a regular file.
bool ResolveInside(const char* businessFolder, const std::string& relative, std::string& out, std::string& folder) {
  if (!LIsSafeStepJournalPath(relative)) return false;
  out = businessFolder;
  if (out.back() != '/') out.push_back('/');
  size_t start = 0;
  for (;;) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    out.append(relative, start, slash - start);
    struct stat st {};
    if (lstat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    out.push_back('/');
    start = slash + 1;
  }
  folder = out.substr(0, out.size() - 1);
  out.append(relative, start, std::string::npos);
  struct stat st {};
  if (lstat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  return true;
}

// One file that a journal names, as the repair goes through the journal's entries in order: locked
// for the whole repair, read once, and changed in memory only; what it is to hold at the end is
// written once.
struct RepairedFile {
  std::string path;
  std::string folder;
  std::string relative;
  bool opened = false;
  int fd = -1;  // holds the file's lock (-1 for a file that does not exist)
  bool existed = false;
  std::string disk;     // as found
  bool exists = false;  // as the entries so far leave it
  std::string text;
  bool replaced = false;  // a record entry changed it: it is written whole, not appended to
  // The new text's temporary file, written and its write-back started, until it is renamed.
  std::string temp;
  int tempFd = -1;

  ~RepairedFile() {
    const LRecordFileCalls& calls = LRecordFileCallTable();
    if (tempFd >= 0) calls.close(tempFd);
    if (!temp.empty()) calls.unlink(temp.c_str());
    if (fd >= 0 && replaced && temp.empty()) LCloseReplacedFile(fd);
    else if (fd >= 0) calls.close(fd);
  }
};

// Opens (for an append, creating) and locks the file, and reads it. False when it could not be.
bool OpenRepairedFile(RepairedFile& file, bool forAppend) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  // The file's own lock keeps a save or append outside any step from coming between.
  file.fd = calls.open(file.path.c_str(), forAppend ? O_RDWR | O_CREAT | O_NOFOLLOW : O_RDONLY | O_NOFOLLOW, 0600);
  if (file.fd < 0) return errno == ENOENT && !forAppend;
  file.existed = true;
  if (flock(file.fd, LOCK_EX) != 0 || !ReadWhole(file.fd, file.disk, kMaxJournalSize)) return false;
  file.exists = true;
  file.text = file.disk;
  return true;
}

enum class Applied { kDone, kAlready, kConflict };

Applied ApplyRecordEntry(const LStepJournalEntry& entry, RepairedFile& file) {
  if (entry.kind == LStepJournalEntry::kDelete) {
    if (!file.exists) return Applied::kAlready;
    if (LStepJournalHash(file.text) != entry.before) return Applied::kConflict;
    file.exists = false;
    file.text.clear();
  } else if (file.exists && file.text == entry.bytes) {
    return Applied::kAlready;
  } else if (entry.kind == LStepJournalEntry::kCreate ? file.exists
                                                       : !file.exists || LStepJournalHash(file.text) != entry.before) {
    return Applied::kConflict;
  } else {
    file.exists = true;
    file.text = entry.bytes;
  }
  file.replaced = true;
  return Applied::kDone;
}

Applied ApplyAppendEntry(const LStepJournalEntry& entry, RepairedFile& file) {
  const std::string_view bytes(entry.bytes);
  const std::string_view view(file.text);
  const uint64_t offset = entry.offset;
  if (offset <= view.size() && view.find(bytes, offset) != std::string_view::npos) return Applied::kAlready;
  if (offset < view.size() && view.size() < offset + bytes.size() &&
      bytes.substr(0, view.size() - offset) == view.substr(offset)) {
    // The dead step's append was cut short: its rest follows.
    file.text.append(bytes.substr(view.size() - offset));
  } else {
    // Never written, or lines of others came after its place: the bytes go at the end.
    file.text.append(bytes);
  }
  file.exists = true;
  return Applied::kDone;
}

// Writes what the repair changed of file, not yet durable: a whole new text into a temporary file
// of its folder (its write-back started), or an append's bytes at the file's end.
bool WriteRepairedFile(RepairedFile& file) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (!file.replaced) {
    if (file.text.size() == file.disk.size()) return true;
    return WriteAllAt(file.fd, std::string_view(file.text).substr(file.disk.size()), static_cast<off_t>(file.disk.size()));
  }
  if (!file.exists) return true;
  std::string temp = file.folder + "/" + kLTempRecordPrefix + "XXXXXX";
  file.tempFd = calls.mkstemp(temp.data());
  if (file.tempFd < 0) return false;
  file.temp = std::move(temp);
  if (!WriteAllAt(file.tempFd, file.text, 0)) return false;
  (void)sync_file_range(file.tempFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

// Makes what WriteRepairedFile wrote durable.
bool SyncRepairedFile(const RepairedFile& file) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (file.replaced) return !file.exists || calls.fdatasync(file.tempFd) == 0;
  return file.text.size() == file.disk.size() || calls.fdatasync(file.fd) == 0;
}

// Puts a replaced file's new text in place (or removes it). The lock on the file it replaces is
// held until the repair ends, so a writer that waited for it sees the new file.
bool PlaceRepairedFile(RepairedFile& file) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (!file.replaced) return true;
  if (!file.exists) return !file.existed || calls.unlink(file.path.c_str()) == 0 || errno == ENOENT;
  if (calls.rename(file.temp.c_str(), file.path.c_str()) != 0) return false;
  file.temp.clear();
  return true;
}

}  // namespace

bool LStepJournalIsEmpty(const char* businessFolder) {
  std::string path;
  if (!JournalPath(businessFolder, kLStepJournalName, path)) return true;
  struct stat st {};
  return lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode) && st.st_size == 0;
}

LStepJournalRepair LRepairStepJournalLocked(const char* businessFolder) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::string path;
  if (!JournalPath(businessFolder, kLStepJournalName, path)) return LStepJournalRepair::kNone;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return LStepJournalRepair::kNone;
  std::string text, why;
  std::vector<LStepJournalEntry> entries;
  LStepJournalParse parsed = LStepJournalParse::kForeign;
  int fd = -1;
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
  } else if (st.st_size == 0) {
    return LStepJournalRepair::kNone;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxJournalSize) {
    why = "it is too large";
  } else {
    fd = calls.open(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
    if (fd < 0 || !ReadWhole(fd, text, kMaxJournalSize)) {
      if (fd >= 0) calls.close(fd);
      LLogErrorFormat("The step journal of %s could not be read; it is kept for the next opening", businessFolder);
      return LStepJournalRepair::kFailed;
    }
    parsed = LParseStepJournal(text, entries, why);
    if (parsed == LStepJournalParse::kEmpty) {
      calls.close(fd);
      return LStepJournalRepair::kNone;
    }
  }
  // Each file the journal names once, in the order of its first entry.
  std::vector<std::unique_ptr<RepairedFile>> files;
  std::vector<RepairedFile*> fileOf;
  if (parsed == LStepJournalParse::kOk) {
    for (const LStepJournalEntry& entry : entries) {
      std::string full, folder;
      if (!ResolveInside(businessFolder, entry.path, full, folder)) {
        parsed = LStepJournalParse::kUnsafePath;
        why = "an entry names a path that leaves the business folder or is not a regular file";
        break;
      }
      RepairedFile* file = nullptr;
      for (const auto& f : files)
        if (f->path == full) file = f.get();
      if (!file) {
        files.push_back(std::make_unique<RepairedFile>());
        file = files.back().get();
        file->path = std::move(full);
        file->folder = std::move(folder);
        file->relative = entry.path;
      }
      fileOf.push_back(file);
    }
  }
  if (parsed != LStepJournalParse::kOk) {
    if (fd >= 0) calls.close(fd);
    // Moved aside, so it is reported once and never applied.
    std::string refused;
    (void)JournalPath(businessFolder, kLRefusedStepJournalName, refused);
    const bool moved = calls.rename(path.c_str(), refused.c_str()) == 0;
    LLogErrorFormat("The step journal of %s was refused and not applied (%s); %s", businessFolder, why.c_str(),
                    moved ? "it was moved to Records.journal.refused" : "it could not be moved aside");
    return LStepJournalRepair::kRefused;
  }
  // The journal is on disk and stays until the end: a repair that is stopped anywhere is done
  // again from the start next time. So the entries are worked out in memory first, then every
  // changed file is written, all of them are synced together, put in place, and each folder is
  // synced once, instead of a sync after each entry.
  int conflicts = 0;
  bool failed = false;
  for (size_t i = 0; i < entries.size() && !failed; ++i) {
    RepairedFile& file = *fileOf[i];
    const bool append = entries[i].kind == LStepJournalEntry::kAppend;
    // A file first named by a creation and appended to afterwards is written whole: its text is
    // the creation's, with the append after it.
    if (!file.opened) {
      file.opened = true;
      if (!OpenRepairedFile(file, append)) {
        failed = true;
        break;
      }
    }
    const Applied applied = append ? ApplyAppendEntry(entries[i], file) : ApplyRecordEntry(entries[i], file);
    if (applied == Applied::kConflict) {
      ++conflicts;
      LLogErrorFormat("Completing the step journal of %s: %s was changed by someone else since; its newer text is kept",
                      businessFolder, entries[i].path.c_str());
    }
  }
  for (size_t i = 0; i < files.size() && !failed; ++i) failed = !WriteRepairedFile(*files[i]);
  if (!failed) failed = !LSyncTogether(files.size(), [&files](size_t i) { return SyncRepairedFile(*files[i]); });
  std::vector<std::string> changedFolders;
  for (size_t i = 0; i < files.size() && !failed; ++i) {
    RepairedFile& file = *files[i];
    failed = !PlaceRepairedFile(file);
    const bool changed = file.replaced || file.text.size() != file.disk.size();
    if (!failed && changed) {
      LNoteTableChange(file.folder.c_str());  // the look-up tables are made again
      if ((file.replaced || !file.existed) &&
          std::find(changedFolders.begin(), changedFolders.end(), file.folder) == changedFolders.end())
        changedFolders.push_back(file.folder);
    }
  }
  for (size_t i = 0; i < changedFolders.size() && !failed; ++i) failed = !LSyncStoreFolder(changedFolders[i].c_str());
  files.clear();  // the locks go
  if (failed) {
    calls.close(fd);
    LLogErrorFormat("The step journal of %s could not be completed now; it is kept for the next opening",
                    businessFolder);
    return LStepJournalRepair::kFailed;
  }
  // Everything it names is durable: the journal may go. As after a commit, emptying it is not
  // synced: should it come back after a power loss, completing it again finds every file as it
  // leaves it, and the next step's journal is written over it durably anyway.
  const bool cleared = calls.ftruncate(fd, 0) == 0;
  calls.close(fd);
  LLogFormat("A store step that was cut off in %s was completed (%d entries%s)", businessFolder,
             static_cast<int>(entries.size()), conflicts ? ", some kept newer texts" : "");
  return cleared ? LStepJournalRepair::kCompleted : LStepJournalRepair::kFailed;
}
