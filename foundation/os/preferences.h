#pragma once
// The per-user, per-host preferences store: one key-value file per domain under
// $XDG_CONFIG_HOME/quillmere/preferences/ (HOME/.config when unset), named from the domain and the
// host name. Every read opens the file under a shared lock; every change takes an exclusive lock on
// the domain's lock file, re-reads the file, applies the change, writes a temporary file in the same
// folder, syncs it and renames it over the old one, so the desktop application and the background
// service can write at once without losing each other's keys, and a crash leaves the old file whole.
// Safe to call from any thread: nothing is cached between calls.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Domains are made of lower-case letters, digits, '.', '-' and '_' only; any other domain is refused.
[[nodiscard]] bool LPrefsDomainIsValid(std::string_view domain);

// The value stored under key in domain; false (value untouched) when there is none or the store
// cannot be read.
[[nodiscard]] bool LPrefsCopyValue(std::string_view domain, std::string_view key, std::string* value);

// Every key of the domain in the store's order (the order keys were first stored). False when the
// store cannot be read; a domain with no file yet gives an empty list and true.
[[nodiscard]] bool LPrefsCopyKeyList(std::string_view domain, std::vector<std::string>* keys);

// One change of a batch: a value to store, or (with remove set) a key to delete.
struct LPrefsChange {
  std::string key;
  std::string value;
  bool remove = false;
};

// Applies the changes in order under one exclusive lock and writes the file through to disk.
// True when the file on disk holds the result; false (file unchanged) on any failure.
[[nodiscard]] bool LPrefsApply(std::string_view domain, const std::vector<LPrefsChange>& changes);

// Convenience forms of LPrefsApply for one key.
[[nodiscard]] bool LPrefsSetValue(std::string_view domain, std::string_view key, std::string_view value);
[[nodiscard]] bool LPrefsRemoveValue(std::string_view domain, std::string_view key);

// Removes every key for which match(key) is true, under one lock; *removed counts them. The file is
// rewritten only when at least one key went.
template <typename Match>
[[nodiscard]] bool LPrefsRemoveMatching(std::string_view domain, Match match, int* removed);

// The folder and file that hold a domain (for tests and diagnostics).
std::string LPrefsFolder();
std::string LPrefsFilePath(std::string_view domain);

// ---- implementation of the template ----
[[nodiscard]] bool LPrefsRemoveMatchingImpl(std::string_view domain, bool (*match)(const std::string&, void*),
                                            void* context, int* removed);

template <typename Match>
bool LPrefsRemoveMatching(std::string_view domain, Match match, int* removed) {
  return LPrefsRemoveMatchingImpl(
      domain, [](const std::string& key, void* ctx) -> bool { return (*static_cast<Match*>(ctx))(key); }, &match,
      removed);
}
