#pragma once
// The journal of a store step: before a step makes anything visible it writes, in the business
// folder beside Records.lock, the file "Records.journal" holding everything it is about to do (the
// new text of every record it replaces or creates, every deletion, every append with the offset
// it lands at), synced; then it makes the changes visible; then it empties the journal.
//
// It is a redo journal. A step's new texts exist before its commit starts (it writes them into
// temporary files anyway), so the journal costs one extra write of them and one sync, while an
// undo journal would have to keep the old texts as well and, worse, would have to undo a step the
// process may already have reported as done to its user. With redo, a step is done the moment
// its journal is on disk: whoever next takes the business's step lock finds a journal that is not
// empty and completes it. Completing is idempotent: every record entry carries a hash of the text
// it replaces, so a record that holds the new text already is left alone, one that holds the old
// text gets the new one, and one that holds neither (written by someone else after the crash)
// is kept as it is and named in the program log. An append is done when its bytes are found at
// or after its offset, completed when the file ends in a first part of them, and written at the
// end otherwise.
//
// The journal file is kept once made (its name is durable from its first use) and emptied rather
// than removed, so writing it costs one sync and no sync of the business folder. Emptying is not
// synced: after a power loss a journal of a finished step may come back, and completing it then
// finds every record holding its new text already.
//
// The file is read strictly: a version line, entries whose paths are relative inside the business
// folder (one to three parts of safe bytes; no "..", no ".", no absolute path), and a closing line
// with the entry count and a checksum of everything before it. A journal that is truncated,
// damaged or foreign is never applied: it is moved aside to "Records.journal.refused" and
// reported once in the program log. A path whose folders are symbolic links is refused too.
//
// Thread safety: the functions are reentrant; a journal is only read, written or repaired by the
// holder of the business's step lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kLStepJournalName[] = "Records.journal";
inline constexpr char kLRefusedStepJournalName[] = "Records.journal.refused";

struct LStepJournalEntry {
  enum Kind : char { kReplace = 'R', kCreate = 'C', kDelete = 'D', kAppend = 'A' };
  Kind kind = kReplace;
  std::string path;     // relative to the business folder, '/' between its parts
  uint64_t before = 0;  // LStepJournalHash of the text a replacement or deletion finds on disk
  uint64_t offset = 0;  // where an append's bytes start
  std::string bytes;    // a record's new text, or an append's bytes (empty for a deletion)
};

// FNV-1a, 64 bits: the checksum of a journal and the hash of a replaced text.
uint64_t LStepJournalHash(std::string_view bytes);

// True for a path a journal may name: relative, one to three parts separated by single '/', each
// part of the bytes A-Z a-z 0-9 ! - . _ ~ % and bytes from 0x80 on (UTF-8 record file names)
// only, and neither "." nor "..".
bool LIsSafeStepJournalPath(std::string_view path);

// The journal text of entries (whose paths must be safe).
void LFormatStepJournal(const std::vector<LStepJournalEntry>& entries, std::string& out);

// Parses a journal text. kEmpty for an empty file (no journal); otherwise kOk with entries, or the
// reason it is refused, with why in words for the log.
enum class LStepJournalParse { kOk, kEmpty, kTruncated, kDamaged, kForeign, kUnsafePath };
LStepJournalParse LParseStepJournal(std::string_view text, std::vector<LStepJournalEntry>& entries, std::string& why);

// The journal file of one business, open while a step commits.
class LStepJournalFile {
 public:
  LStepJournalFile() = default;
  LStepJournalFile(const LStepJournalFile&) = delete;
  LStepJournalFile& operator=(const LStepJournalFile&) = delete;
  ~LStepJournalFile();

  // Writes text as the journal of businessFolder and syncs it. False, with why set to a sentence
  // for the user ("The disk holding the business is full." ...), when it could not be written
  // whole; the journal is then empty again, and the step must change nothing.
  bool Write(const char* businessFolder, std::string_view text, std::string& why);
  // The same in two halves, for a caller that syncs the journal together with other files: the
  // text written but not synced, then the sync. A Sync that fails empties the journal again.
  bool WriteUnsynced(const char* businessFolder, std::string_view text, std::string& why);
  bool Sync(std::string& why);
  // Empties the journal once what it names is durable (see above: not synced).
  void Clear();

 private:
  int m_fd = -1;
};

// Makes a rename, link or unlink in folder durable (through the record store's call table). File
// systems that cannot sync a folder (EINVAL) count as done.
bool LSyncStoreFolder(const char* folder);

// The sentence that says why a write in the business folder failed with error (errno).
const char* LStoreWriteFailure(int error);

// What a repair found.
enum class LStepJournalRepair {
  kNone,       // no journal, or an empty one
  kCompleted,  // a journal left by a dead step was completed and emptied
  kRefused,    // a damaged, truncated or foreign journal was moved aside (logged)
  kFailed,     // it could not be completed now (a write failed): it stays for the next time
};

// Completes the journal of businessFolder, if any. The caller holds the business's step lock.
LStepJournalRepair LRepairStepJournalLocked(const char* businessFolder);

// True when businessFolder has no journal or an empty one: nothing a repair would complete, since
// a step writes its journal before it makes anything visible and empties it once all is durable.
// Needs no lock; a journal another process writes meanwhile belongs to a live step.
bool LStepJournalIsEmpty(const char* businessFolder);

// Takes the step lock of businessFolder (within the record lock time-out) and repairs its journal;
// kNone at once, without the lock, when the journal is empty (LStepJournalIsEmpty), so that
// opening a business never waits for the steps of others. Programs call it when they open a
// business; every store step does it too when it takes the step lock. kFailed as well when the
// lock was not granted.
LStepJournalRepair LRepairStepJournal(const char* businessFolder);
