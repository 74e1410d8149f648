// Session ids and file names, the store's clean-up, and the load, create, change and save steps of
// one request's session.
#include "web/server/web_session.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/text/scanning.h"

namespace {

// An id is one kind letter plus these 32, so 33 characters; the buffers add one more for the
// ending zero. IsWellFormedId checks the exact length, so with another number here the ids already
// in browsers would no longer be accepted.
constexpr size_t kIdLetters = 32;

// Atomic because the handler is set on one thread and read by the clean-up on whichever request
// thread runs it.
std::atomic<LWebSessionExpiryHandler> g_expiryHandler{nullptr};

// The text of the session file open at fd and its status; false when it cannot be read.
bool ReadSessionText(int fd, std::string& text, struct stat& st) {
  text.clear();
  if (fstat(fd, &st) != 0) return false;
  // An empty file is a valid session without values, not a failure; text stays empty.
  if (st.st_size <= 0) return true;
  // A session holds a few short values; a file far beyond that was not written by us.
  if (st.st_size > (1 << 20)) return false;
  text.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  while (have < text.size()) {
    ssize_t n = pread(fd, text.data() + have, text.size() - have, static_cast<off_t>(have));
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  text.resize(have);
  return true;
}

// The values of the session file open at fd; false when it cannot be read.
bool ReadSessionValues(int fd, LStringMap& values) {
  values.RemoveAll();
  std::string text;
  struct stat st;
  if (!ReadSessionText(fd, text, st)) return false;
  values.ParseUrlEncoded(text.c_str());
  return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Hands the values of an expired session to the expiry handler before its file goes. A file that a
// request holds locked is in use and is left for a later clean-up.
bool ExpireSessionFile(const char* path) {
  const LWebSessionExpiryHandler handler = g_expiryHandler.load();
  if (!handler) return unlink(path) == 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool gone = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    LStringMap values;
    if (ReadSessionValues(fd, values)) handler(values);
    // Deleted while the lock is still held, so a request cannot lock this file between the
    // handler's work and the deletion.
    gone = unlink(path) == 0;
  }
  close(fd);
  return gone;
}

}  // namespace

void LSetWebSessionExpiryHandler(LWebSessionExpiryHandler handler) { g_expiryHandler.store(handler); }

bool LMakeSessionId(bool rememberMe, LShortString* out) {
  char letters[kIdLetters + 1];
  out->Clear();
  if (!LRandomLowercase(letters, kIdLetters)) return false;
  out->AppendChar(rememberMe ? 'l' : 's');
  out->Append(letters);
  return true;
}

// ---- Store --------------------------------------------------------------------------------------

LWebSessionStore::LWebSessionStore(const char* folder, LWebClock clock) : m_folder(folder), m_clock(std::move(clock)) {
  LCreateFolderPath(m_folder.c_str());
  chmod(m_folder.c_str(), kLFolderMode);
}

bool LWebSessionStore::IsWellFormedId(const char* id) {
  if (!id || (id[0] != 'l' && id[0] != 's')) return false;
  // Counting starts after the kind letter, so i ends at the index of the closing zero: 33 for a
  // well-formed id.
  size_t i = 1;
  for (; id[i]; ++i) {
    if (id[i] < 'a' || id[i] > 'z') return false;
  }
  return i == kIdLetters + 1;
}

bool LWebSessionStore::FilePathOf(const char* id, LShortString* out) const {
  out->Clear();
  if (!IsWellFormedId(id)) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(id, strlen(id), digest, &length, EVP_sha256(), nullptr) != 1) return false;
  char name[1 + 2 * EVP_MAX_MD_SIZE + 1];
  // The kind letter stays readable because CleanUp picks the lifetime from the file name.
  name[0] = id[0];
  static const char kHex[] = "0123456789abcdef";
  // Two hexadecimal digits per byte: a first byte 0x3f puts '3' in name[1] and 'f' in name[2]. The
  // 32 bytes of SHA-256 fill name[1] to name[64], and the zero goes to name[65].
  for (unsigned int i = 0; i < length; ++i) {
    name[1 + 2 * i] = kHex[digest[i] >> 4];
    name[2 + 2 * i] = kHex[digest[i] & 15];
  }
  name[1 + 2 * length] = 0;
  LJoinPath(*out, m_folder.c_str(), name, ".sess");
  return !out->IsEmpty();
}

bool LWebSessionStore::FindKept(const char* id, LShortString* path, std::string* text) {
  KeptSession kept;
  {
    // The mutex covers the maps only. The entry is copied out, so the stat below does not make
    // other threads wait for the disk.
    std::lock_guard<std::mutex> hold(m_keptMutex);
    auto writing = m_writing.find(id);
    if (writing != m_writing.end() && writing->second > 0) return false;
    auto it = m_kept.find(id);
    if (it == m_kept.end()) return false;
    kept = it->second;
  }
  struct stat st;
  // A save renames a new file into place, which shows in the inode; size and both times catch a
  // file that was changed in place. On a difference the caller reads the file.
  if (stat(kept.path.c_str(), &st) != 0 || st.st_dev != kept.dev || st.st_ino != kept.ino || st.st_size != kept.size ||
      !SameTime(st.st_mtim, kept.modified) || !SameTime(st.st_ctim, kept.changed))
    return false;
  path->Assign(kept.path);
  *text = std::move(kept.text);
  return true;
}

void LWebSessionStore::Keep(const char* id, const char* path, const struct stat& st, const std::string& text) {
  std::lock_guard<std::mutex> hold(m_keptMutex);
  // A full store is emptied as a whole; sessions dropped this way are read from their files again
  // at the next look-up.
  if (m_kept.size() >= kMaxKept) m_kept.clear();
  KeptSession& kept = m_kept[id];
  kept.path = path;
  kept.dev = st.st_dev;
  kept.ino = st.st_ino;
  kept.size = st.st_size;
  kept.modified = st.st_mtim;
  kept.changed = st.st_ctim;
  kept.text = text;
}

void LWebSessionStore::NoteWriting(const char* id, int change) {
  std::lock_guard<std::mutex> hold(m_keptMutex);
  // operator[] starts a new id at 0, so the first writer makes it 1 and FindKept refuses the kept
  // text. The matching -1 brings it back to 0 and the entry goes, which limits m_writing to the
  // sessions now held.
  int& count = m_writing[id];
  count += change;
  if (count <= 0) m_writing.erase(id);
  // Whatever it writes makes the kept text old.
  m_kept.erase(id);
}

void LWebSessionStore::MaybeCleanUp() {
  int64_t now = m_clock ? m_clock() : LMonotonicMs();
  {
    // The time is claimed under the mutex before the scan starts, so a second thread arriving now
    // returns at once. The scan itself runs outside the mutex.
    std::lock_guard<std::mutex> hold(m_cleanUpMutex);
    if (m_cleanedOnce && now - m_lastCleanUp < kCleanUpIntervalMs) return;
    m_cleanedOnce = true;
    m_lastCleanUp = now;
  }
  CleanUp();
}

void LWebSessionStore::CleanUp() {
  ++m_cleanUps;
  time_t now = time(nullptr);
  LDirectoryScanner scan;
  if (!scan.FindFirstIn(m_folder.c_str(), "*.sess")) return;
  do {
    const char* name = scan.GetName();
    LShortString path;
    LJoinPath(path, m_folder.c_str(), name);
    struct stat st;
    // lstat looks at a symbolic link itself, so a link is skipped as not being a regular file.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    int64_t lifetime = name[0] == 'l' ? kLongLifetimeSeconds : kShortLifetimeSeconds;
    // The age must be greater than the lifetime: an 's' file written 604800 seconds ago stays, at
    // 604801 it goes.
    if (static_cast<int64_t>(now) - static_cast<int64_t>(st.st_mtime) > lifetime) (void)ExpireSessionFile(path.c_str());
  } while (scan.FindNext());
}

// ---- Session ------------------------------------------------------------------------------------

LWebSession::~LWebSession() {
  Save();
  CloseFile();
}

void LWebSession::CloseFile() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
  // Balances the +1 of HoldFile under the same id, so callers run CloseFile before they clear or
  // replace m_id.
  if (m_store && !m_id.IsEmpty()) m_store->NoteWriting(m_id.c_str(), -1);
}

void LWebSession::HoldFile(int fd) {
  m_fd = fd;
  if (m_store && !m_id.IsEmpty()) m_store->NoteWriting(m_id.c_str(), +1);
}

bool LWebSession::ReadValues(int fd) { return ReadSessionValues(fd, m_values); }

bool LWebSession::Load(const char* id) {
  if (m_store) m_store->MaybeCleanUp();
  CloseFile();
  m_values.RemoveAll();
  m_id.Clear();
  m_path.Clear();
  m_writeFailed = false;
  LShortString path;
  if (!m_store || !id || !*id || !LWebSessionStore::IsWellFormedId(id)) return false;
  std::string text;
  if (!m_store->FindKept(id, &path, &text)) {
    if (!m_store->FilePathOf(id, &path)) return false;
    int fd = LOpenLockedFile(path.c_str(), O_RDONLY, 0, LOCK_SH, m_store->lockTimeoutMs);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ReadSessionText(fd, text, st);
    close(fd);
    if (!ok) return false;
    m_store->Keep(id, path.c_str(), st, text);
  }
  m_values.ParseUrlEncoded(text.c_str());
  m_id = id;
  m_path = path;
  return true;
}

bool LWebSession::Create(bool rememberMe) {
  CloseFile();
  m_values.RemoveAll();
  m_id.Clear();
  m_path.Clear();
  m_writeFailed = false;
  if (!m_store) return false;
  LShortString id, path, token;
  if (!LMakeSessionId(rememberMe, &id) || !m_store->FilePathOf(id.c_str(), &path)) return false;
  char letters[kIdLetters + 1];
  // Drawn before the file is created, so that a failing random source leaves no empty session file
  // behind.
  if (!LRandomLowercase(letters, kIdLetters)) return false;
  // O_EXCL makes open fail when the name exists, so a new session never takes over another one's
  // file.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kLFileMode);
  if (fd < 0) return false;
  if (LLockFile(fd, LOCK_EX | LOCK_NB, m_store->lockTimeoutMs) != 0) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  m_id = id;
  m_path = path;
  HoldFile(fd);
  m_values.Set(kCsrfValue, letters);
  return true;
}

bool LWebSession::OpenForWrite() {
  // Reading again here would replace the changes this request has already made in memory.
  if (m_fd >= 0) return true;
  if (m_path.IsEmpty() || m_writeFailed) return false;
  int fd = LOpenLockedFile(m_path.c_str(), O_RDWR, 0, LOCK_EX, m_store->lockTimeoutMs);
  if (fd < 0 || !ReadValues(fd)) {
    if (fd >= 0) close(fd);
    // Changes of this request stay in memory; the file keeps what it had.
    m_writeFailed = true;
    return false;
  }
  HoldFile(fd);
  return true;
}

void LWebSession::SetValue(const char* name, const char* text) {
  // Must come before Set, because opening replaces m_values with the file's content. The result is
  // not needed, as the change goes into memory either way.
  OpenForWrite();
  if (!name) return;
  m_values.Set(name, text ? text : "");
}

void LWebSession::RemoveValue(const char* name) {
  OpenForWrite();
  if (!name) return;
  while (LStringMap::Node* node = m_values.Find(name)) m_values.RemoveNode(node);
}

const char* LWebSession::GetValue(const char* name, const char* defaultText) const {
  const char* value = name ? m_values.FindValue(name) : nullptr;
  return value ? value : defaultText;
}

bool LWebSession::Save() {
  if (m_fd < 0) return true;
  LLongString text;
  m_values.ToUrlEncoded(text);
  const bool ok = LReplaceFileWith(m_path.c_str(), text.c_str(), text.Length());
  // Closing the old descriptor releases the lock; a request that waited for it finds the new file
  // at the path (LOpenLockedFile checks) and reads the values just written.
  CloseFile();
  return ok;
}

void LWebSession::End() {
  // With no descriptor left, the Save in the destructor does nothing and cannot bring the deleted
  // file back. m_id is still set here for the writer count.
  CloseFile();
  if (!m_path.IsEmpty()) unlink(m_path.c_str());
  m_values.RemoveAll();
  m_id.Clear();
  m_path.Clear();
}
