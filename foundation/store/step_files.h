#pragma once
// Files of a business that are no records, in the record store's steps: a text file rewritten
// whole as part of a store step (see LRecordStoreStep in record_file.h) and read as the step sees
// it, the closing of a file that a rename replaced, and syncing many files together (a large
// step's commit syncs whole file systems).
//
// Thread safety: as record_file.h; a step belongs to its thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text/string.h"

// A rewrite of the whole text file at path, a file of a folder beside the table folders of a
// business that is no record (a ledger day file, a reconciliation file), kept in the open store
// step of this thread: the one way such a file changes with a step's records.
//
// Open takes the file's exclusive lock, held from then to the commit, and reads its text as the
// step sees it: what is on disk, with the rewrite and the appends the step keeps for it already.
// Keep hands the new text to the step, which writes it at the commit through a temporary file,
// journalled as a replacement with the step's other changes, at the place of the file's first
// change in the step, and counts a change of the file's folder (LNoteFileChange); appends the step
// keeps for it afterwards join its text. Nothing of the step is committed early for it. A rewrite
// destroyed without Keep lets go of the lock and changes nothing. A read of the file on this
// thread that takes its lock would wait for the commit: read it through LReadStepFileText
// instead.
class LStepFileRewrite {
 public:
  enum class Missing { kCreate, kRefuse };  // a missing file made empty (with mode 0600), or refused
  enum class Opened { kOpened, kNoStep, kMissing, kFailed };

  LStepFileRewrite() = default;
  ~LStepFileRewrite();
  LStepFileRewrite(const LStepFileRewrite&) = delete;
  LStepFileRewrite& operator=(const LStepFileRewrite&) = delete;

  // kNoStep when no step is open or the file lies outside a business (the caller rewrites it
  // itself), kMissing when there is no file and missing is kRefuse, kFailed when it could not be
  // made, locked or read.
  [[nodiscard]] Opened Open(const char* path, Missing missing);
  // The file's text as Open read it.
  std::string_view Text() const { return m_text; }
  // Keeps text as the file's new content (nothing when it equals what is there). False, with
  // nothing kept and the lock let go, when Open had failed, the step closed meanwhile or the step
  // changed the file since Open.
  [[nodiscard]] bool Keep(std::string_view text);

 private:
  void Release();

  std::string m_path;
  std::string m_text;     // as the step sees the file
  LLongString m_disk;     // as it is on disk
  int m_fd = -1;          // the file's locked descriptor, when the step keeps no rewrite of it yet
  bool m_open = false;
  size_t m_changes = 0;   // the step's changes of the file when it was opened
};

// The text of the file at path as the open store step of this thread sees it, when the step keeps
// a rewrite or appends of it: what is on disk with those changes. False (text untouched) when no
// step is open or it keeps nothing of the file, and the caller reads the disk; false as well when
// what is on disk could not be read.
[[nodiscard]] bool LReadStepFileText(const char* path, std::string& text);

// Releases the lock of the descriptor of a file that a rename replaced, at once, and closes it on
// threads of their own (more of them while many closes wait): the last close of a replaced file
// frees its inode and blocks, which on a busy disk costs more than writing it did. When those
// threads have many closes still to do, the file is closed at once instead, so the process never
// runs out of descriptors.
void LCloseReplacedFile(int fd);

// Runs syncOne(0) ... syncOne(count - 1), from a few threads at once when there are many: the file
// system then makes many files durable in one go instead of one after another, which is what a
// busy disk makes slow. False when any call returned false.
bool LSyncTogether(size_t count, const std::function<bool(size_t)>& syncOne);

// A commit of a store step (LRecordStoreStep) that writes this many record and text files or more
// makes them and its journal durable with one sync of each (local) file system that holds them
// (syncfs, see LFileSystemSync) instead of one sync of each file, before any of them becomes
// visible, as a smaller commit does with its syncs. A small commit keeps the syncs of its own
// files, which never wait for what other programs wrote to the disk.
inline constexpr size_t kLStoreStepFileSystemSyncFrom = 128;
// For tests that cover both ways with small steps: the count from which commits sync whole file
// systems in this process (0 puts back kLStoreStepFileSystemSyncFrom).
void LSetStoreStepFileSystemSyncFrom(size_t files);

// The file systems that hold some folders, made durable whole: a commit of thousands of files
// syncs each file system once instead of each file, which on a busy disk costs one wait for the
// disk instead of thousands. Watch every folder before its files are written: the sync reports a
// write-back error of any file of the file system since the folder was watched. Through the
// record store's call table. A sync belongs to its thread.
class LFileSystemSync {
 public:
  LFileSystemSync() = default;
  ~LFileSystemSync();
  LFileSystemSync(const LFileSystemSync&) = delete;
  LFileSystemSync& operator=(const LFileSystemSync&) = delete;

  // Watches the file system of folder (each one once). False when the folder cannot be opened, or
  // its file system is not one whose syncfs is known to sync every file (a network or user-space
  // one), or the system's syncfs does not report write-back errors (Linux before 5.8): the files
  // are then synced one by one.
  [[nodiscard]] bool Watch(const char* folder);
  // Makes everything written to the watched file systems durable. False, with errno set, when a
  // sync failed or reported a write-back error.
  [[nodiscard]] bool Sync();

 private:
  std::vector<std::pair<unsigned long, int>> m_watched;  // device and descriptor of each file system
};
