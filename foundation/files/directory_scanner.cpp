// The folder scanner and the wildcard matcher.
#include "foundation/files/directory_scanner.h"

#include <sys/stat.h>

#include <cstring>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"

namespace {

void LowerAscii(LShortString& text) {
  char* p = text.Buffer();
  for (; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

}  // namespace

bool LMatchWildcard(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  // Left to right; at a '*' the rest of the pattern is tried against ever longer skips of the
  // name. Only the last '*' needs remembering: a later failure retries from it with one more
  // byte skipped, which finds a match whenever any way of sharing the name out among the stars does.
  const char* p = pattern;
  const char* n = name;
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*n) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;  // a pattern ending in '*' takes any rest at once
      starPattern = p;
      starName = n;
    } else if (*p && (*p == '?' || *p == *n)) {
      ++p;
      ++n;
    } else if (starPattern) {
      p = starPattern;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

LDirectoryScanner::~LDirectoryScanner() { Close(); }

void LDirectoryScanner::Close() {
  if (m_stream) closedir(m_stream);
  m_stream = nullptr;
  m_entry = nullptr;
}

bool LDirectoryScanner::IsSkippedName(const char* name) {
  if (!name) return true;
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strncmp(name, "__MACOSX", 8) == 0;
}

bool LDirectoryScanner::Match(const char* name) {
  if (IsSkippedName(name)) return false;
  LShortString pattern(m_pattern);
  LShortString lowered(name);
  LowerAscii(pattern);
  LowerAscii(lowered);
  return LMatchWildcard(pattern, lowered);
}

bool LDirectoryScanner::FindFirst(const char* path) {
  struct stat st;
  if (path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    LShortString folder;
    LShortString name;
    LGetFolderPath(folder, path);
    LGetFileName(name, path);
    return FindFirstIn(folder, name);
  }
  return FindFirstIn(path, "*");
}

bool LDirectoryScanner::FindFirstIn(const char* folder, const char* pattern) {
  Close();
  if (!LDirectoryExists(folder)) return false;
  m_stream = opendir(folder);  // opened close-on-exec by the C library
  if (!m_stream) return false;
  m_folder = folder;
  m_pattern = pattern ? pattern : "";
  return FindNext();
}

bool LDirectoryScanner::FindNext() {
  while (ReadEntry()) {
    if (Match(m_entry->d_name)) return true;
  }
  return false;
}

bool LDirectoryScanner::ReadEntry() {
  m_entry = nullptr;
  if (!m_stream) return false;
  m_entry = readdir(m_stream);
  if (!m_entry) {
    Close();
    return false;
  }
  return true;
}
