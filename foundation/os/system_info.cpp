/*
 * Answers questions about the machine from small text files: os-release for the system's name and
 * version, the DMI entries for model and maker, and /proc for running programs. The version and
 * name fall back to uname when os-release gives none. Only the version is cached, in one atomic
 * word; the other answers are read afresh at each call. A separate helper turns menu titles into
 * plain text.
 */
#include "foundation/os/system_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Makes a single read, so at most the first 8192 bytes are returned. An empty file is a success
// with empty text.
bool ReadSmallFileSystemInfo(const char* path, std::string* out) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[8192];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  if (n < 0) return false;
  out->assign(buffer, static_cast<size_t>(n));
  return true;
}

// The value of KEY= on a line of its own, without quotes.
bool FindOsReleaseValue(const std::string& text, const char* key, std::string* value) {
  const std::string prefix = std::string(key) + "=";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Compared at the start of a line only, so "VERSION_ID" is not found inside a longer key. The
    // first matching line decides.
    if (text.compare(start, prefix.size(), prefix) == 0) {
      *value = text.substr(start + prefix.size(), end - start - prefix.size());
      if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front()) {
        *value = value->substr(1, value->size() - 2);
      }
      return true;
    }
    start = end + 1;
  }
  return false;
}

void CopyOut(char* out, size_t size, const std::string& text) {
  if (size == 0) return;
  // Keeps one byte for the terminator; longer text is cut, so size 8 holds 7 bytes.
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Reads up to three dotted numbers and leaves the absent ones 0: "22.04" gives 22, 4, 0 and
// "6.8.0-45-generic" gives 6, 8, 0. Values above 255 become 255. Text that does not begin with a
// digit is refused.
bool ParseNumbers(const char* text, uint8_t* major, uint8_t* minor, uint8_t* patch) {
  *major = *minor = *patch = 0;
  if (!text || *text < '0' || *text > '9') return false;
  uint8_t* parts[] = {major, minor, patch};
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    unsigned long value = strtoul(p, const_cast<char**>(&p), 10);
    *parts[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
    // A digit must follow the dot, because strtoul would otherwise accept blanks or a sign.
    if (*p != '.' || p[1] < '0' || p[1] > '9') break;
    ++p;
  }
  return true;
}

bool ReadOsRelease(std::string* text) {
  return ReadSmallFileSystemInfo("/etc/os-release", text) || ReadSmallFileSystemInfo("/usr/lib/os-release", text);
}

std::atomic<uint32_t> g_version{0};  // major, minor, patch and a filled flag

}  // namespace

bool LParseOsReleaseVersion(const char* text, uint8_t* major, uint8_t* minor, uint8_t* patch) {
  std::string value;
  *major = *minor = *patch = 0;
  return text && FindOsReleaseValue(text, "VERSION_ID", &value) && ParseNumbers(value.c_str(), major, minor, patch);
}

bool LGetOSVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
  uint32_t cached = g_version.load();
  // Bit 24 lies above the three version bytes and marks the word as filled, so a version of 0.0.0
  // is still told from an empty cache.
  if (!(cached & 0x1000000u)) {
    std::string text;
    bool ok = ReadOsRelease(&text) && LParseOsReleaseVersion(text.c_str(), major, minor, patch);
    struct utsname names;
    if (!ok && uname(&names) == 0) ok = ParseNumbers(names.release, major, minor, patch);
    // A failure is not cached, so the next call tries again.
    if (!ok) {
      *major = *minor = *patch = 0;
      return false;
    }
    // Version 22.4.0 is packed as 0x01160400. Storing it as one word keeps other threads from
    // seeing a mix of old and new parts.
    cached = 0x1000000u | (static_cast<uint32_t>(*major) << 16) | (static_cast<uint32_t>(*minor) << 8) | *patch;
    g_version.store(cached);
  }
  *major = static_cast<uint8_t>(cached >> 16);
  *minor = static_cast<uint8_t>(cached >> 8);
  *patch = static_cast<uint8_t>(cached);
  return true;
}

void LGetOSName(char* out, size_t size) {
  std::string text, value;
  if (ReadOsRelease(&text) && FindOsReleaseValue(text, "PRETTY_NAME", &value) && !value.empty()) {
    CopyOut(out, size, value);
    return;
  }
  struct utsname names;
  CopyOut(out, size, uname(&names) == 0 ? names.sysname : "Linux");
}

namespace {
void ReadDmi(const char* path, char* out, size_t size) {
  std::string text;
  if (!ReadSmallFileSystemInfo(path, &text)) text.clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  CopyOut(out, size, text);
}
}  // namespace

void LGetHardwareModel(char* out, size_t size) { ReadDmi("/sys/class/dmi/id/product_name", out, size); }
void LGetHardwareMaker(char* out, size_t size) { ReadDmi("/sys/class/dmi/id/sys_vendor", out, size); }

bool LIsProcessRunning(const char* name) {
  if (!name || !*name) return false;
  DIR* dir = opendir("/proc");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    // Process folders in /proc are named by number; the other entries are passed over.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string comm;
    // A process may end between the listing and this read, so a failed read only skips it.
    if (!ReadSmallFileSystemInfo((std::string("/proc/") + entry->d_name + "/comm").c_str(), &comm)) continue;
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    // The kernel keeps at most 15 bytes of a program's name in comm, so a longer name must be
    // passed in that cut form to match.
    if (comm == name) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Drops mnemonic marks and the shortcut after a tab: "&Save && Exit", tab, "Ctrl+S" gives "Save &
// Exit". A lone '&' at the end vanishes, a null title gives empty text, and a long title is cut to
// fit.
void LStripMenuAmpersands(char* out, size_t size, const char* title) {
  if (size == 0) return;
  size_t n = 0;
  for (const char* p = title ? title : ""; *p && *p != '\t' && n + 1 < size; ++p) {
    if (*p == '&') {
      if (p[1] != '&') continue;
      ++p;
    }
    out[n++] = *p;
  }
  out[n] = '\0';
}
