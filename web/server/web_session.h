#pragma once
// Web sessions: the name/value pairs that carry a browser's logon from request to request, kept
// in one small file per session in the session folder ("SessionData" in the Shared data folder).
//
// Session id: 'l' (the user asked to be remembered) or 's', then 32 letters a-z from the system's
// secure random source (about 150 random bits). The id lives only in the browser's cookie: the
// file is named by the id's first letter and the SHA-256 digest of the whole id in hexadecimal,
// with ".sess", so neither a listing of the folder nor a stolen file name gives a usable cookie.
//
// File: the values as one line of form-urlencoded text in ascending byte order of the names (an
// empty session is an empty file). Folder 0700, files 0600. A request reads its session under a
// shared lock; its first change takes an exclusive lock, reads the file again (so it builds on
// what a parallel request of the same browser saved meanwhile) and holds the lock to the end of
// the request, when the values are written to a temporary file that is synced and renamed over
// the session file. A reader therefore sees either the old values or the new ones, never half.
//
// Clean-up: files not written for 7 days ('s') or 182.5 days ('l') are deleted, after their values
// went to the expiry handler (LSetWebSessionExpiryHandler); the store runs the scan at most once
// per interval (a minute), not on every look-up.
//
// Kept sessions: the store keeps the text of each session file it read, with the file's identity
// and times, and a later look-up of the session uses it after one stat of the file shows the file
// unchanged (every save renames a new file into place). A session that a request of this process
// holds for writing is read from its file, under the lock, as before; so is every session while
// another process may be writing it, since its save changes the file.
//
// Thread safety: an LWebSessionStore is shared by all connection threads (its clean-up and kept
// sessions are guarded); an LWebSession belongs to one request on one thread.

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/text/string.h"
#include "foundation/text/string_map.h"
#include "web/server/rate_limit.h"

class LWebSessionStore {
 public:
  static constexpr int64_t kShortLifetimeSeconds = 604800;    // 7 days
  static constexpr int64_t kLongLifetimeSeconds = 15768000;   // 182.5 days
  static constexpr int64_t kCleanUpIntervalMs = 60000;
  static constexpr int kLockTimeoutMs = 10000;

  // Sessions in folder, which is created (0700) when missing. A null clock uses LMonotonicMs.
  explicit LWebSessionStore(const char* folder, LWebClock clock = nullptr);
  LWebSessionStore(const LWebSessionStore&) = delete;
  LWebSessionStore& operator=(const LWebSessionStore&) = delete;

  const char* Folder() const { return m_folder.c_str(); }
  // Runs the clean-up when it has not run within the interval (or never).
  void MaybeCleanUp();
  // Deletes every expired session file now; files that cannot be deleted are skipped.
  void CleanUp();
  // How many clean-up scans have run (tests).
  int CleanUpCount() const { return m_cleanUps.load(); }

  // True for an id of the form this store makes: 'l' or 's' and 32 letters a-z.
  static bool IsWellFormedId(const char* id);
  // The session file of a well-formed id; false (empty out) for any other id.
  bool FilePathOf(const char* id, LShortString* out) const;

  int lockTimeoutMs = kLockTimeoutMs;

  // Kept sessions (see the file comment); for LWebSession.
  // The kept text of id and its file, when no request of this process holds it for writing and the
  // file is the one the text was read from.
  bool FindKept(const char* id, LShortString* path, std::string* text);
  // Keeps the text read from the file at path whose status is st.
  void Keep(const char* id, const char* path, const struct stat& st, const std::string& text);
  // A request of this process takes (+1) or releases (-1) the session for writing.
  void NoteWriting(const char* id, int change);

 private:
  struct KeptSession {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec modified {}, changed {};
    std::string text;
  };
  static constexpr size_t kMaxKept = 20000;

  std::mutex m_keptMutex;
  std::unordered_map<std::string, KeptSession> m_kept;
  std::unordered_map<std::string, int> m_writing;
  LShortString m_folder;
  LWebClock m_clock;
  std::mutex m_cleanUpMutex;
  bool m_cleanedOnce = false;
  int64_t m_lastCleanUp = 0;
  std::atomic<int> m_cleanUps{0};
};

class LWebSession {
 public:
  // The session value that holds the session's token for forms that change data.
  static constexpr const char* kCsrfValue = "csrftoken";

  explicit LWebSession(LWebSessionStore* store) : m_store(store) {}
  // Writes back the values when they were changed (Save).
  ~LWebSession();
  LWebSession(const LWebSession&) = delete;
  LWebSession& operator=(const LWebSession&) = delete;

  // Looks up the session of a cookie value: runs the store's clean-up when due, then reads the
  // file of the id under a shared lock. True when found; false (no session, values empty) for an
  // empty or malformed id, a missing file, or a file that stays locked past the store's time-out.
  bool Load(const char* id);
  // Drops the current values and any open file and makes a new session: a new id, its file
  // created (0600) and held for writing, and a fresh form token. False when the random source or
  // the file fails; the request then has no session.
  bool Create(bool rememberMe);
  // Once per request, before the first change: takes the file's exclusive lock (the store's
  // time-out), reads the file again into the values. False when there is no session or the lock
  // cannot be had; changes are then kept in memory only and not written.
  bool OpenForWrite();
  // Opens for writing first, then stores a copy of text under name (replacing). A null name
  // changes nothing.
  void SetValue(const char* name, const char* text);
  // Opens for writing first, then removes name.
  void RemoveValue(const char* name);
  // When the file is held for writing: writes the values through a synced temporary file renamed
  // over the session file and releases the lock. True when written (or nothing was to be written).
  bool Save();
  // Ends the session: deletes its file and clears the values, the id and the path.
  void End();

  // The value of name, or defaultText when it is absent.
  const char* GetValue(const char* name, const char* defaultText = "") const;
  // The form token of the session; empty without a session.
  const char* CsrfToken() const { return GetValue(kCsrfValue, ""); }

  bool IsValid() const { return !m_path.IsEmpty(); }
  bool IsRemembered() const { return m_id.c_str()[0] == 'l'; }
  const char* Id() const { return m_id.c_str(); }
  const char* FilePath() const { return m_path.c_str(); }
  const LStringMap& Values() const { return m_values; }
  bool IsOpenForWrite() const { return m_fd >= 0; }

 private:
  void CloseFile();
  bool ReadValues(int fd);
  // The file is held for writing from now on.
  void HoldFile(int fd);

  LWebSessionStore* m_store;
  LStringMap m_values;
  LShortString m_id;
  LShortString m_path;
  int m_fd = -1;
  bool m_writeFailed = false;
};

// Called by the clean-up with the values of each expired session, just before its file is
// deleted, so that what the session kept open elsewhere (the working draft of a document form)
// goes with it. One handler for the process; null for none. It runs on the thread that ran the
// clean-up (a request's), while that session's file is locked, and must not touch sessions.
using LWebSessionExpiryHandler = void (*)(const LStringMap& values);
void LSetWebSessionExpiryHandler(LWebSessionExpiryHandler handler);

// "s" or "l" and 32 random letters; false when the random source fails.
bool LMakeSessionId(bool rememberMe, LShortString* out);
