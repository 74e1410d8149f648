#pragma once
// The books-wide lock of a business: the lock file "Books.lock" in its data folder. Every posting
// and removal of a ledger transaction holds it shared from its first write to the day file until
// its last balance move; the jobs that read or rewrite the whole ledger and every account's
// balances (the balance rebuild, the account renumbering) hold it exclusively for their whole
// run. So a rebuild never sees a transaction whose lines are written but whose balances are not
// yet moved, and never writes its sums over a posting made while it was reading.
//
// Two one-byte locks of the file make it fair to the jobs: a gate (byte 0) that postings pass
// shared on their way in and a job closes exclusively before it waits for the books (byte 1), so
// a steady stream of postings cannot keep a job out. Postings that arrive while a job runs wait
// for it and give up at their time-out; the first of them waits at a turnstile (the file
// "BooksTurn.lock") that every job passes before it closes the gate, so jobs that follow one
// another (a report shown over and over) cannot keep postings out either.
//
// The lock belongs to the object that took it (an open of the lock file), so two holders in one
// process exclude each other as two processes do. A thread must not take it again while it holds
// it. Any thread may use its own LBooksLock.

class LBooksLock {
 public:
  enum Mode { kPosting, kWholeBooks };

  LBooksLock() = default;
  LBooksLock(const LBooksLock&) = delete;
  LBooksLock& operator=(const LBooksLock&) = delete;
  ~LBooksLock() { Release(); }

  // Takes the lock of the business in dataFolder in mode, waiting at most timeoutMs (the process's
  // books lock time-out when negative). False when it was not granted in time or the lock file
  // cannot be opened or made (mode 0600); nothing is held then.
  [[nodiscard]] bool Acquire(const char* dataFolder, Mode mode, int timeoutMs = -1);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The refusal of a posting that could not take the books in time: a user can try again later.
inline constexpr const char* kBooksInUseText =
    "The books are in use by a balance rebuild or an account number change. Try again when it has finished.";

// The time-out of taking the books lock in milliseconds: 10000 unless changed (tests shorten it).
int LGetBooksLockTimeout();
void LSetBooksLockTimeout(int milliseconds);
