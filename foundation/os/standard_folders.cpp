// Standard folders from the XDG environment, the home folder and the executable's path.
#include "foundation/os/standard_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The one exit for results: text is stored whole with its terminator or not at all, so a path is
// never cut. Seven bytes need a size of at least 8. Empty text means "none" and gives false.
bool Store(std::string_view text, char* out, size_t size) {
  if (!out || size == 0) return false;
  if (text.empty() || text.size() >= size) {
    out[0] = 0;
    return false;
  }
  memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return true;
}

// A relative or empty HOME falls through to the password entry of the real user id; an empty
// result means neither gave an absolute path.
std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// An absolute path from the environment, or empty.
std::string AbsoluteEnv(const char* name) {
  const char* value = getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string ReadSmallFileStandardFolders(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    // A read error ends the text as the end of the file does, and the part already read is used.
    if (r <= 0 || text.size() > 65536) break;
    text.append(buffer, static_cast<size_t>(r));
  }
  close(fd);
  return text;
}

// XDG_<key>_DIR from user-dirs.dirs, as xdg-user-dir would print it; empty when not configured.
// Only the plain forms the file holds are understood: "$HOME/...", "~/..." and absolute paths.
std::string UserDir(const char* key) {
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  std::string home = HomeFolder();
  if (config.empty()) {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::string text = ReadSmallFileStandardFolders(config + "/user-dirs.dirs");
  // The '=' belongs to the search text, so a longer variable name that begins the same does not
  // match.
  std::string wanted = std::string("XDG_") + key + "_DIR=";
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Moved on before the checks below, so that a line skipped with continue cannot be read again.
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, wanted.size()) != wanted) continue;
    line.remove_prefix(wanted.size());
    if (line.size() >= 2 && line.front() == '"') {
      size_t close = line.find('"', 1);
      // A line whose quote is never closed is ignored; text after a closing quote is dropped.
      if (close == std::string_view::npos) continue;
      line = line.substr(1, close - 1);
    }
    std::string value;
    if (line == "$HOME" || line.substr(0, 6) == "$HOME/") {
      // Skips the five characters of "$HOME" and keeps the slash: with home "/home/u",
      // "$HOME/Documents" gives "/home/u/Documents", and "$HOME" alone gives the home folder.
      value = home + std::string(line.substr(5));
    } else if (line.substr(0, 2) == "~/") {
      value = home + std::string(line.substr(1));
    } else if (!line.empty() && line.front() == '/') {
      value = std::string(line);
    }
    // Other shell expansions are not carried out, so a value that still holds one is dropped. An
    // earlier valid assignment then stays in result.
    if (value.find('$') != std::string::npos || value.find('`') != std::string::npos) value.clear();
    if (!value.empty() && value.front() == '/') result = value;  // the last assignment holds
  }
  return result;
}

}  // namespace

bool LGetHomeFolderPath(char* out, size_t size) { return Store(HomeFolder(), out, size); }

bool LGetStandardFolderPath(int code, char* out, size_t size) {
  switch (code) {
    case kLApplicationSupportDirectory:
      return Store(AbsoluteEnv("XDG_DATA_HOME"), out, size);
    case kLCachesDirectory:
      return Store(AbsoluteEnv("XDG_CACHE_HOME"), out, size);
    case kLDocumentDirectory:
      return Store(UserDir("DOCUMENTS"), out, size);
    case kLDesktopDirectory:
      return Store(UserDir("DESKTOP"), out, size);
    case kLPicturesDirectory:
      return Store(UserDir("PICTURES"), out, size);
    default:
      // An unknown code takes the same path as an unset folder: Store empties out and returns
      // false.
      return Store({}, out, size);
  }
}

bool LGetExecutableFilePath(char* out, size_t size) {
  std::vector<char> buffer(4096);
  ssize_t len = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (len <= 0) return Store({}, out, size);
  // readlink writes no terminator, so the text is bounded by the length it returned.
  return Store(std::string_view(buffer.data(), static_cast<size_t>(len)), out, size);
}
