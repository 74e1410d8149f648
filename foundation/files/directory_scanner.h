#pragma once
// Scans over the entries of one folder with a case-insensitive wildcard pattern, and the matcher
// itself. A scanner belongs to one thread. Entries come in the order the directory stream gives
// them; nothing is sorted. "." and "..", and names starting with "__MACOSX" (folders left by
// archive tools), are never reported by a pattern scan.

#include <dirent.h>

#include "foundation/text/string.h"

// '*' matches any run of bytes, including none; '?' matches any one byte; every other byte must be
// equal (bytes are compared as they are: callers lower-case both sides when case must not count).
// When the name is used up, the pattern matches only if what is left of it is all '*'. Runs in
// time proportional to the product of the lengths at worst, whatever the pattern.
[[nodiscard]] bool LMatchWildcard(const char* pattern, const char* name);

class LDirectoryScanner {
 public:
  LDirectoryScanner() = default;
  LDirectoryScanner(const LDirectoryScanner&) = delete;
  LDirectoryScanner& operator=(const LDirectoryScanner&) = delete;
  // Closes an open scan.
  virtual ~LDirectoryScanner();

  // Whether the scan reports the entry: false for skipped names; otherwise the pattern and the
  // name, lower-cased (ASCII letters) and cut at 259 bytes, are compared with LMatchWildcard.
  virtual bool Match(const char* name);

  // When path names an existing regular file (following links), scans its folder for that file
  // name; otherwise scans path as a folder with the pattern "*" (so "/x/*.csv" names a folder
  // that does not exist, and the scan fails). Then as FindFirstIn.
  bool FindFirst(const char* path);
  // Closes any open scan; fails (false, scan closed) unless folder is an existing folder; opens
  // it, keeps folder and pattern (259 bytes each at most) and moves to the first entry that Match
  // accepts. True when there is one.
  bool FindFirstIn(const char* folder, const char* pattern);
  // Moves to the next entry that Match accepts; false when the entries run out (the scan is then
  // closed).
  bool FindNext();
  // Empties the current name and reads the next raw entry; at the end closes the scan and returns
  // false.
  bool ReadEntry();
  void Close();

  // True for ".", ".." and every name that starts with "__MACOSX".
  static bool IsSkippedName(const char* name);

  bool IsOpen() const { return m_stream != nullptr; }
  // The current entry's name; empty when there is none.
  const char* GetName() const { return m_entry ? m_entry->d_name : ""; }
  const char* GetFolder() const { return m_folder.c_str(); }
  const char* GetPattern() const { return m_pattern.c_str(); }

 private:
  DIR* m_stream = nullptr;
  struct dirent* m_entry = nullptr;
  LShortString m_folder;
  LShortString m_pattern;
};

// The scanner whose Match accepts every entry, "." and ".." included; the tree operations use it
// and skip "." and ".." themselves.
class LAllFilesScanner : public LDirectoryScanner {
 public:
  bool Match(const char*) override { return true; }
};
