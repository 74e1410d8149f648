#include "ui/window/window_services.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "foundation/threads/run_command.h"

namespace {

constexpr size_t kMaxURLBytes = 8193;

bool StartsWith(const char* s, const char* prefix) { return strncasecmp(s, prefix, strlen(prefix)) == 0; }

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// A local file the desktop may open: a regular file with no execute bit and not a desktop entry
// (which the opener would run).
std::string SafeLocalFile(const char* path) {
  struct stat st;
  if (!path || path[0] != '/' || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return {};
  std::string p(path);
  if (EndsWith(p, ".desktop")) return {};
  return p;
}

}  // namespace

std::string LURLToOpen(const char* text) {
  if (!text || !*text) return {};
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (*c < 0x20 || *c == 0x7F) return {};
  if (StartsWith(text, "file://")) return SafeLocalFile(text + 7);
  if (text[0] == '/') return SafeLocalFile(text);
  std::string url;
  if (StartsWith(text, "http://") || StartsWith(text, "https://") || StartsWith(text, "mailto:")) {
    url = text;
  } else {
    // Any other scheme ("ftp://", "smb://", "javascript:" ...) is refused; a colon followed by a
    // digit is a host name's port.
    const char* colon = strchr(text, ':');
    if (colon && !(colon[1] >= '0' && colon[1] <= '9')) return {};
    url = std::string("http://") + text;
  }
  if (url.size() > kMaxURLBytes) url.resize(kMaxURLBytes);
  return url;
}

bool LOpenURL(const char* text) {
  std::string url = LURLToOpen(text);
  if (url.empty()) return false;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  int status = 0;
  return LRunCommandDetached(nullptr, argv, 0, &status) == 0;
}

namespace {
void (*g_helpOpener)(const char*) = nullptr;
}  // namespace

void LSetHelpTopicOpener(void (*opener)(const char* topic)) { g_helpOpener = opener; }

void LOpenHelpTopic(const char* topic) {
  if (g_helpOpener && topic) g_helpOpener(topic);
}
