// The preferences store: file naming, the text form of a domain file (a header line, then one
// "key=value" line per key with '%', '=', control bytes and DEL percent-escaped), locked
// read-modify-write with atomic replacement.
#include "foundation/os/file_write.h"
#include "foundation/os/preferences.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kHeader[] = "# quillmere preferences 1";
// Counts bytes of file text, escapes included. ReadEntries tests the total after each append, so a
// file of exactly 64 MiB still loads and one byte more is a failure.
constexpr size_t kMaxFileSize = 64u << 20;
constexpr long kLockTimeoutMs = 10000;

bool IsDomainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The host name becomes one file-name part: letters are lowered and a byte outside the domain
// alphabet turns into '_', so "My Host" gives "my_host". A machine whose host name changes
// therefore looks for a different file.
std::string HostPart() {
  char host[256] = {0};
  // The size passed leaves the last byte of the zeroed array alone, so the text is terminated even
  // if the name was cut.
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string out;
  for (const char* p = host; *p; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(IsDomainChar(c) ? c : '_');
  }
  if (out.empty() || out == "." || out == "..") out = "localhost";
  return out;
}

bool MakeFolders(const std::string& path) {
  // Creates every missing folder of path with mode 0700.
  for (size_t i = 1; i <= path.size(); ++i) {
    // Cuts the path before each slash and at its end: "/a/b" makes "/a", then "/a/b". Parents must
    // come first, as mkdir creates one level only, and EEXIST is the usual result for the upper
    // levels.
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// Escaping '=' and newline is what lets ReadEntries split at the first '=' and at line ends. Key
// "a=b" with value "50%" is stored as "a%3Db=50%25".
void AppendEscapedPreferences(std::string* out, std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 text, pass through
  // unchanged instead of comparing as negative control bytes.
  for (unsigned char c : text) {
    if (c == '%' || c == '=' || c < 0x20 || c == 0x7F) {
      out->push_back('%');
      out->push_back(hex[c >> 4]);
      out->push_back(hex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

int PreferencesHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses AppendEscapedPreferences: "%3D" gives 3 * 16 + 13 = 61, which is '='. Hex digits of
// either case are accepted. On false, out may hold the part decoded so far.
bool UnescapePreferences(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside text, so a trailing "%" or "%4" is refused.
    if (i + 2 >= text.size()) return false;
    int hi = PreferencesHexValue(text[i + 1]), lo = PreferencesHexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A missing file is kept apart from a failed read because Modify may start a new file from the
// first, but must not replace a file it could not understand.
enum class ReadResult { kOk, kMissing, kFailed };

// Reads and parses a domain file. A file that is not ours (wrong header) or holds a malformed line
// is a failure: the caller neither trusts nor overwrites it.
ReadResult ReadEntries(const std::string& path, Entries* entries) {
  entries->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxFileSize) {
      close(fd);
      return ReadResult::kFailed;
    }
  }
  close(fd);
  std::string_view rest(bytes);
  size_t eol = rest.find('\n');
  // The header must match whole and end in a newline, so an empty file is a failure and not an
  // empty domain.
  if (eol == std::string_view::npos || rest.substr(0, eol) != kHeader) return ReadResult::kFailed;
  rest.remove_prefix(eol + 1);
  while (!rest.empty()) {
    eol = rest.find('\n');
    if (eol == std::string_view::npos) return ReadResult::kFailed;  // a cut last line
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol + 1);
    // A raw '=' in the value does no harm, since only the first one separates. Entries keep the
    // file's order, and repeated keys are not merged here.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return ReadResult::kFailed;
    std::string key, value;
    if (!UnescapePreferences(line.substr(0, eq), &key) || !UnescapePreferences(line.substr(eq + 1), &value)) return ReadResult::kFailed;
    entries->emplace_back(std::move(key), std::move(value));
  }
  return ReadResult::kOk;
}

bool WriteEntries(const std::string& path, const Entries& entries) {
  std::string bytes = kHeader;
  bytes.push_back('\n');
  for (const auto& [key, value] : entries) {
    AppendEscapedPreferences(&bytes, key);
    bytes.push_back('=');
    AppendEscapedPreferences(&bytes, value);
    bytes.push_back('\n');
  }
  return LReplaceFileWith(path.c_str(), bytes.data(), bytes.size());
}

// Exclusive lock on the domain's lock file with non-blocking attempts and a doubling wait.
int LockDomain(const std::string& path) {
  // The lock sits on a file of its own because replacing the data file by rename would leave a
  // lock on the old inode, where later openers would not meet it.
  int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  long waitedMs = 0;
  // The first wait is 10000 / 32 + 1 = 313 ms. Doubling gives 313, 626, 1252, 2504 and 5008, in
  // sum 9703, and the last wait is cut to 297 so the total ends at 10000. One more attempt follows
  // before giving up.
  long stepMs = kLockTimeoutMs / 32 + 1;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waitedMs >= kLockTimeoutMs) break;
    long sleepMs = std::min(stepMs, kLockTimeoutMs - waitedMs);
    timespec ts{sleepMs / 1000, (sleepMs % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so a signal does not shorten the wait that
    // waitedMs accounts for.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    waitedMs += sleepMs;
    stepMs *= 2;
  }
  close(fd);
  return -1;
}

// Runs one change under the lock: apply edits the entries in memory and returns whether they need
// writing. The read must come after the lock, or a change by another process between read and
// write would be lost. When apply returns false nothing is written and the result is still true.
bool Modify(std::string_view domain, bool (*apply)(Entries*, void*), void* context) {
  if (!LPrefsDomainIsValid(domain)) return false;
  std::string folder = LPrefsFolder();
  if (!MakeFolders(folder)) return false;
  std::string path = LPrefsFilePath(domain);
  int lock = LockDomain(path);
  if (lock < 0) return false;
  Entries entries;
  bool ok = ReadEntries(path, &entries) != ReadResult::kFailed;
  if (ok && apply(&entries, context)) ok = WriteEntries(path, entries);
  // Closing the descriptor releases the flock. The lock file itself stays in the folder for the
  // next caller.
  close(lock);
  return ok;
}

}  // namespace

bool LPrefsDomainIsValid(std::string_view domain) {
  // The alphabet has no '/', and a leading '.' is refused, so a domain cannot name another folder
  // or a hidden file.
  if (domain.empty() || domain.size() > 200 || domain[0] == '.') return false;
  for (char c : domain)
    if (!IsDomainChar(c)) return false;
  return true;
}

std::string LPrefsFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return base + "/quillmere/preferences";
}

std::string LPrefsFilePath(std::string_view domain) {
  return LPrefsFolder() + "/" + std::string(domain) + "." + HostPart() + ".prefs";
}

bool LPrefsCopyValue(std::string_view domain, std::string_view key, std::string* value) {
  if (!LPrefsDomainIsValid(domain)) return false;
  Entries entries;
  // A domain without a file counts as having no value, so it returns false here, while
  // LPrefsCopyKeyList reports it as an empty list.
  if (ReadEntries(LPrefsFilePath(domain), &entries) != ReadResult::kOk) return false;
  for (auto& [k, v] : entries) {
    if (k == key) {
      *value = std::move(v);
      return true;
    }
  }
  return false;
}

bool LPrefsCopyKeyList(std::string_view domain, std::vector<std::string>* keys) {
  keys->clear();
  if (!LPrefsDomainIsValid(domain)) return false;
  Entries entries;
  ReadResult r = ReadEntries(LPrefsFilePath(domain), &entries);
  if (r == ReadResult::kFailed) return false;
  for (auto& e : entries) keys->push_back(std::move(e.first));
  return true;
}

bool LPrefsApply(std::string_view domain, const std::vector<LPrefsChange>& changes) {
  // The file is written only when a change changes something: a window that saves its unchanged
  // place and column widths as it closes costs no write and no sync.
  auto apply = [](Entries* entries, void* ctx) -> bool {
    bool changed = false;
    // Each change sees the result of those before it, so setting and then removing one key in a
    // batch leaves it absent. A new key goes to the end and a replaced value keeps its place,
    // which preserves the order of first storing.
    for (const LPrefsChange& change : *static_cast<const std::vector<LPrefsChange>*>(ctx)) {
      auto it = entries->begin();
      while (it != entries->end() && it->first != change.key) ++it;
      if (change.remove) {
        if (it != entries->end()) {
          entries->erase(it);
          changed = true;
        }
      } else if (it != entries->end()) {
        if (it->second != change.value) {
          it->second = change.value;
          changed = true;
        }
      } else {
        entries->emplace_back(change.key, change.value);
        changed = true;
      }
    }
    return changed;
  };
  // The cast only fits the void pointer of Modify; the lambda reads the list through a const
  // pointer.
  return Modify(domain, apply, const_cast<std::vector<LPrefsChange>*>(&changes));
}

bool LPrefsSetValue(std::string_view domain, std::string_view key, std::string_view value) {
  return LPrefsApply(domain, {LPrefsChange{std::string(key), std::string(value), false}});
}

bool LPrefsRemoveValue(std::string_view domain, std::string_view key) {
  return LPrefsApply(domain, {LPrefsChange{std::string(key), std::string(), true}});
}

bool LPrefsRemoveMatchingImpl(std::string_view domain, bool (*match)(const std::string&, void*), void* context,
                              int* removed) {
  struct State {
    bool (*match)(const std::string&, void*);
    void* context;
    int removed;
  } state{match, context, 0};
  auto apply = [](Entries* entries, void* ctx) -> bool {
    State* s = static_cast<State*>(ctx);
    size_t before = entries->size();
    // match runs while the domain's lock is held. It must not change the same domain: that would
    // open the lock file again, wait out the timeout and fail.
    std::erase_if(*entries, [s](const auto& e) { return s->match(e.first, s->context); });
    s->removed = static_cast<int>(before - entries->size());
    return s->removed > 0;
  };
  bool ok = Modify(domain, apply, &state);
  // Stays 0 when Modify stops before it runs apply.
  if (removed) *removed = state.removed;
  return ok;
}
