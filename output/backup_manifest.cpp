// The manifest of a backup (see backup_manifest.h): the walk that lists the entries, the writer
// and the comparison.
#include "output/backup_manifest.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/os/file_write.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "net/file_digest.h"
#include "output/backup_copy.h"

namespace {

// Records what a backup folder holds and later tells whether it still holds exactly that. Writer
// and checker both list the folder through Walk, so they leave out the same entries and describe
// the rest in the same form. The text is this first line, then one line for each entry: kind, tab,
// detail and tab (not for folders), escaped path. The checker reads the lines into one map, walks
// the folder into another and compares them in both directions. Results are 0 for done, 1 for
// cancelled and 2 for failed or different.
constexpr char kFirstLine[] = "Quillmere backup manifest 1";

// Tabs part the fields and newlines the entries, so neither may stand raw in a name. The percent
// sign is escaped too, to keep names distinct: a name with a real tab gives "a%09", while one
// spelled "a%09" gives "a%2509". Nothing turns this back; the checker escapes the names it finds
// instead.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\t': out += "%09"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// One entry of a backup: its kind and, for a file, "size<tab>digest", for a link its target.
struct Entry {
  // 'D' for a folder, 'F' for a file, 'L' for a link; these letters also begin the manifest's
  // lines.
  char kind = 0;
  std::string detail;
};

// Lists every entry below folder into entries by relative path. 0, 1 or 2 (with *error).
int Walk(LWaitHandler* wait, const std::string& root, const std::string& relative,
         std::map<std::string, Entry>& entries, std::string* error) {
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    if (error) *error = "the folder \"" + (relative.empty() ? std::string(".") : relative) + "\" cannot be read";
    return 2;
  }
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    // The manifest cannot list itself, but a file of the same name deeper down is ordinary data
    // and is listed.
    if (relative.empty() && strcmp(entry->d_name, kBackupManifestName) == 0) continue;
    names.emplace_back(entry->d_name);
  }
  // Closed before the recursion below, so a deep tree does not hold one open folder for each
  // level.
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (wait && wait->Idle()) return 1;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const std::string full = root + "/" + path;
    struct stat st;
    // lstat does not follow links, so a link to a folder is listed as a link and the walk cannot
    // leave the backup or circle through it.
    if (lstat(full.c_str(), &st) != 0) {
      if (error) *error = "\"" + path + "\" cannot be read";
      return 2;
    }
    if (S_ISDIR(st.st_mode)) {
      // The folder gets an entry of its own, so even an empty one is missed when it is gone.
      entries[path] = {'D', ""};
      if (int rc = Walk(wait, root, path, entries, error); rc != 0) return rc;
    } else if (S_ISREG(st.st_mode)) {
      // Only regular files are left out by name; a folder whose name ends in ".lock" is still
      // walked.
      if (LIsLockFileName(name.c_str())) continue;
      std::string digest;
      uint64_t size = 0;
      if (!LSha256OfFile(full.c_str(), digest, &size)) {
        if (error) *error = "the file \"" + path + "\" cannot be read: " + LFileFailureCause(errno);
        return 2;
      }
      entries[path] = {'F', std::to_string(size) + "\t" + digest};
    } else if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
      if (n < 0) {
        if (error) *error = "the link \"" + path + "\" cannot be read";
        return 2;
      }
      // readlink adds no terminator, so the length comes from n. Sockets and other special files
      // reach no branch and get no entry.
      entries[path] = {'L', Escaped(std::string(target, static_cast<size_t>(n)))};
    }
  }
  return 0;
}

const char* KindName(char kind) { return kind == 'D' ? "folder" : kind == 'F' ? "file" : "link"; }

}  // namespace

int LWriteBackupManifest(LWaitHandler* waitHandler, const char* folder, std::string* error) {
  std::map<std::string, Entry> entries;
  std::string why;
  if (int rc = Walk(waitHandler, folder, "", entries, &why); rc != 0) {
    // A cancelled walk returns 1 and leaves *error as it was.
    if (error && rc == 2) *error = "The backup's manifest could not be made: " + why + ".";
    return rc;
  }
  std::string text = std::string(kFirstLine) + "\n";
  for (const auto& [path, entry] : entries) {
    text.push_back(entry.kind);
    text.push_back('\t');
    if (entry.kind != 'D') text += entry.detail + "\t";
    text += Escaped(path) + "\n";
  }
  const std::string path = std::string(folder) + "/" + kBackupManifestName;
  if (!LReplaceFileWith(path.c_str(), text.data(), text.size())) {
    if (error) *error = "The backup's manifest could not be written: " + std::string(LFileFailureCause(errno)) + ".";
    return 2;
  }
  return 0;
}

int LCheckBackupManifest(LWaitHandler* waitHandler, const char* folder, bool* present, std::string* error) {
  *present = false;
  const std::string path = std::string(folder) + "/" + kBackupManifestName;
  struct stat st;
  // No manifest is no failure: the result is 0 with *present false, so a caller must look at both
  // to know that the backup was compared.
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return 0;
  *present = true;
  LStringLongTemplate<char> bytes;
  if (!S_ISREG(st.st_mode) || !LReadWholeFile(path.c_str(), bytes, 1u << 30) ||
      bytes.View().compare(0, sizeof kFirstLine - 1, kFirstLine) != 0) {
    if (error) *error = "its manifest cannot be read";
    return 2;
  }
  const std::string text(bytes.View());
  std::map<std::string, Entry> listed;
  // Here and in the loop, at is the newline before the next line, so the search starts by passing
  // over the first line.
  size_t at = text.find('\n');
  while (at != std::string::npos && at + 1 < text.size()) {
    const size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
    // Escaped paths hold no tab, so the last tab is the one before the path, however many the
    // detail has.
    const size_t last = line.rfind('\t');
    // The shortest good line has three characters, such as a folder "D<tab>x".
    if (line.size() < 3 || line[1] != '\t' || last == std::string::npos || !strchr("DFL", line[0])) {
      if (error) *error = "its manifest is damaged";
      return 2;
    }
    // In "F<tab>12<tab>abc<tab>x" the last tab is at 8, so the detail is the 6 characters from 2,
    // "12<tab>abc". For a folder the last tab is at 1 and the detail is empty.
    Entry entry{line[0], last > 2 ? line.substr(2, last - 2) : ""};
    listed[line.substr(last + 1)] = entry;
  }
  std::map<std::string, Entry> found;
  std::string why;
  if (int rc = Walk(waitHandler, folder, "", found, &why); rc != 0) {
    if (error && rc == 2) *error = why;
    return rc;
  }
  std::map<std::string, Entry> escaped;
  // The listed paths are still escaped, so the found ones are brought to the same form before the
  // lookup.
  for (auto& [name, entry] : found) escaped[Escaped(name)] = entry;
  for (const auto& [name, entry] : listed) {
    auto it = escaped.find(name);
    if (it == escaped.end()) {
      if (error) *error = std::string("the ") + KindName(entry.kind) + " \"" + name + "\" is missing";
      return 2;
    }
    if (it->second.kind != entry.kind) {
      if (error) *error = "\"" + name + "\" is a " + KindName(it->second.kind) + " where the backup had a " + KindName(entry.kind);
      return 2;
    }
    // For a file this covers size and digest at once, for a link its target; folders have equal,
    // empty details.
    if (it->second.detail != entry.detail) {
      if (error) *error = std::string("the ") + KindName(entry.kind) + " \"" + name + "\" is not as it was backed up";
      return 2;
    }
  }
  // The loop above cannot see entries added since the backup, so this one looks the other way.
  for (const auto& [name, entry] : escaped) {
    if (!listed.count(name)) {
      if (error) *error = std::string("the ") + KindName(entry.kind) + " \"" + name + "\" was not in the backup when it was made";
      return 2;
    }
  }
  return 0;
}
