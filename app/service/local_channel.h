#pragma once
// The local sockets of the program: the service's socket (channel "quillmered") that desktop
// applications connect to, and the desktop's single-instance socket (channel "Quillmere").
//
// Both are AF_UNIX stream sockets in one private folder: $XDG_RUNTIME_DIR/quillmere when the
// environment names an absolute runtime folder, else the program's caches folder. The folder is
// 0700 and the sockets 0600, and the listener checks the peer's user (SO_PEERCRED) on every
// accept, so only the same user can drive the service or the first instance. Which process owns a
// channel is decided by an exclusive flock on "<socket>.lock": only the lock holder removes a stale
// socket file and binds.
//
// Contents: paths, the channel lock, ConnectPipe, whole-message receive, LPipeListener.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"

class LWaitHandler;

// Longest socket path an address can hold (sun_path less its terminating zero).
inline constexpr size_t kLMaxSocketPath = 107;

// The private folder of the local sockets, created 0700 when missing. False (empty text) when it
// can't be had.
bool LGetLocalSocketFolder(LShortString& out);

// The socket path of a channel: ".spipe.<name>" in the local socket folder. A path too long for a
// socket address is refused (false, empty text), never cut into another name.
bool BuildPipePath(LShortString& out, const char* name);

// Connects to the channel's socket: a non-blocking, close-on-exec stream socket in *fd. False with
// *fd = -1 when there is no socket file or nobody accepts (a created socket is closed).
bool ConnectPipe(int* fd, const char* name);

// The exclusive lock that makes one process the owner of a channel. Not thread-safe; one owner.
class LChannelLock {
 public:
  LChannelLock() = default;
  ~LChannelLock() { Release(); }
  LChannelLock(const LChannelLock&) = delete;
  LChannelLock& operator=(const LChannelLock&) = delete;

  // Takes the lock of the channel without waiting; true when this process now owns it (also when
  // it held it already). False when another process holds it or the lock file can't be opened.
  [[nodiscard]] bool TryAcquire(const char* name);
  // Gives the lock up (nothing when not held).
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// True when the connected peer of fd runs as this process's effective user; *peerUid receives its
// uid (-1 when it can't be read, which counts as another user).
bool LIsPeerSameUser(int fd, long* peerUid);

// Receives exactly n bytes on a non-blocking socket before deadlineMs (LMonotonicMs time, negative:
// no limit): 0 done, 1 cancelled by the wait handler, 2 closed, failed or too late.
int LChannelReceive(LWaitHandler* wait, int fd, void* buffer, size_t n, int64_t deadlineMs);

// The listener thread of a channel. The owner takes the channel lock, sets the channel and starts
// the thread; WaitUntilReady tells whether it listens. Each accepted connection of the same user
// goes to OnAccepted on the listener thread; connections of other users are logged and closed.
class LPipeListener : public LThread {
 public:
  ~LPipeListener() override;

  // The socket path for name (BuildPipePath); false when it can't be built.
  [[nodiscard]] bool SetChannel(const char* name);
  const char* SocketPath() const { return m_path.c_str(); }

  // Waits until the thread listens or has given up; true when it listens.
  [[nodiscard]] bool WaitUntilReady(int timeoutMs);
  bool IsListening() const { return m_state.load() == 1; }

  // Removes a stale socket file, binds, sets mode 0600, listens, then accepts until stopped.
  // The socket file is removed when the loop ends.
  void Run() override;

  // Takes an accepted descriptor (set *fd to -1 to keep it; a descriptor left there is closed).
  virtual void OnAccepted(int* fd) = 0;

 protected:
  // Requests stop and waits for the thread; derived destructors call it before their fields go.
  void StopListener() { StopAndWait(); }

 private:
  LShortString m_path;
  std::atomic<int> m_state{0};  // 0 not yet, 1 listening, 2 gave up
  LSignalObject m_ready;
};
