// The shared settings file: the path, the writers' lock, name encoding, reads and the locked
// read-modify-write with atomic replacement.
#include "foundation/settings/shared_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/xml.h"
#include "foundation/threads/poll_wait.h"
#include "foundation/threads/wait_handler.h"

namespace {

constexpr const char kLockFileName[] = ".SharedSettings.xml.lock";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// True for a byte that cannot stand in an element name as given.
bool NeedsEscape(const char* name, size_t i) {
  unsigned char c = static_cast<unsigned char>(name[i]);
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case ' ': case '/': case '=': case '<': case '>': case '&': case '"': case '\'':
      return true;
    case '!': case '?':
      return i == 0;
    case '_':
      // A '_' that begins something that reads like an escape is escaped itself.
      return name[i + 1] == 'x' && IsHex(name[i + 2]) && IsHex(name[i + 3]) && IsHex(name[i + 4]) &&
             IsHex(name[i + 5]) && name[i + 6] == '_';
    default:
      return false;
  }
}

// The element name that stands for a section or key name.
void EncodeName(const char* name, LLongString& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out.Clear();
  for (size_t i = 0; name[i]; ++i) {
    if (!NeedsEscape(name, i)) {
      out.AppendChar(name[i]);
      continue;
    }
    unsigned char c = static_cast<unsigned char>(name[i]);
    const char escaped[] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 15], '_', 0};
    out.Append(escaped);
  }
}

// Holds the writers' lock for a scope. It is tried every few milliseconds until the time-out: a
// writer that changes setting after setting holds it nearly all the time, and a wait with widening
// pauses (a try at 157 ms, 314 ms, ... of five seconds) could miss every short moment between its
// changes and fail.
class WriterLock {
 public:
  explicit WriterLock(const char* folder) {
    LShortString path;
    if (!LJoinPathIfFits(path, folder, kLockFileName)) return;
    const int64_t deadline = LMonotonicMs() + kLSharedSettingsLockTimeoutMs;
    for (;;) {
      m_fd = LOpenLockedFile(path.c_str(), O_RDWR | O_CREAT, kLFileMode, LOCK_EX | LOCK_NB, 0);
      if (m_fd >= 0 || LMonotonicMs() >= deadline) return;
      usleep(2000);
    }
  }
  ~WriterLock() {
    if (m_fd >= 0) close(m_fd);
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Writes the tree as the whole file; the caller holds the writers' lock.
bool WriteLocked(const LXmlElement& root, const char* path) {
  LLongString text;
  root.WriteChildren(text);
  return LReplaceFileWith(path, text.c_str(), text.Length());
}

LXmlElement* FindSetting(const LXmlElement& root, const char* section, const char* key) {
  LLongString name;
  EncodeName(section, name);
  LXmlElement* sectionElement = root.FindChild(name.c_str());
  if (!sectionElement || sectionElement->IsText()) return nullptr;
  EncodeName(key, name);
  LXmlElement* keyElement = sectionElement->FindChild(name.c_str());
  return keyElement && !keyElement->IsText() ? keyElement : nullptr;
}

}  // namespace

bool LGetSharedSettingsPath(LShortString& out) {
  LShortString folder;
  out.Clear();
  if (!LGetSharedFolder(folder)) return false;
  return LJoinPathIfFits(out, folder.c_str(), kLSharedSettingsFileName);
}

bool LLoadSharedSettings(LXmlElement& root) {
  root.preserve = true;
  root.RemoveChildren();
  LShortString path;
  if (!LGetSharedSettingsPath(path)) return false;
  LBlockingWaitHandler wait;
  LShortString error;
  int result = LLoadXmlFile(root, wait, path.c_str(), error);
  // A syntax error leaves what was understood (result 0); a file that is there but can't be read
  // is a failure, so no change is ever written over it from an empty tree.
  return result == 0 || !LFileExists(path.c_str());
}

bool LGetSharedSetting(const char* section, const char* key, const char* defaultText, LShortString* out) {
  LXmlElement root;
  LLoadSharedSettings(root);
  const LXmlElement* element = (section && key) ? FindSetting(root, section, key) : nullptr;
  const char* value = element ? element->FindAttribute("value") : nullptr;
  if (!value) {
    out->Assign(defaultText ? defaultText : "");
    return false;
  }
  out->Assign(value);
  return true;
}

int LGetSharedSettingInt(const char* section, const char* key, int defaultValue) {
  LShortString text;
  LGetSharedSetting(section, key, "", &text);
  if (text.IsEmpty()) return defaultValue;
  return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

bool LSetSharedSetting(const char* section, const char* key, const char* value) {
  if (!section || !*section || !key || !*key) return false;
  LShortString path, folder;
  if (!LGetSharedSettingsPath(path)) return false;
  LGetFolderPath(folder, path.c_str());
  WriterLock lock(folder.c_str());
  if (!lock.IsHeld()) return false;
  LXmlElement root;
  if (!LLoadSharedSettings(root)) return false;

  LLongString name;
  EncodeName(section, name);
  LXmlElement* sectionElement = root.FindChild(name.c_str());
  if (!sectionElement || sectionElement->IsText()) sectionElement = root.AppendChild(name.c_str());
  EncodeName(key, name);
  LXmlElement* keyElement = sectionElement->FindChild(name.c_str());
  if (!keyElement || keyElement->IsText()) keyElement = sectionElement->AppendChild(name.c_str());
  keyElement->SetAttribute("value", value ? value : "");
  return WriteLocked(root, path.c_str());
}

bool LWriteSharedSettings(const LXmlElement& root) {
  LShortString path, folder;
  if (!LGetSharedSettingsPath(path)) return false;
  LGetFolderPath(folder, path.c_str());
  WriterLock lock(folder.c_str());
  return lock.IsHeld() && WriteLocked(root, path.c_str());
}
