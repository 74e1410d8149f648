// Local socket paths and folder, the channel lock, connecting, whole-message receive and the
// listener thread with its peer check.
#include "app/service/local_channel.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "net/socket_ops.h"

namespace {

// Makes (or takes over) a private folder: created 0700, or when it exists as a folder of this user
// set back to 0700. A folder of another user, or something that is no folder, is refused.
bool MakePrivateFolder(const char* path) {
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(path, 0700) != 0) return false;
  return true;
}

bool FillAddress(struct sockaddr_un* address, const char* path) {
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  size_t length = strlen(path);
  if (length == 0 || length > kLMaxSocketPath || length >= sizeof address->sun_path) return false;
  memcpy(address->sun_path, path, length + 1);
  return true;
}

}  // namespace

bool LGetLocalSocketFolder(LShortString& out) {
  out.Clear();
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    LShortString folder;
    if (LJoinPathIfFits(folder, runtime, "quillmere") && MakePrivateFolder(folder.c_str())) {
      out = folder;
      return true;
    }
  }
  LShortString caches;
  if (!LGetCachesFolder(caches) || !MakePrivateFolder(caches.c_str())) return false;
  out = caches;
  return true;
}

bool BuildPipePath(LShortString& out, const char* name) {
  out.Clear();
  LShortString folder, file(".spipe.");
  file.Append(name);
  if (!name || !LIsSafePathComponent(name) || !LGetLocalSocketFolder(folder)) return false;
  LShortString path;
  if (!LJoinPathIfFits(path, folder.c_str(), file.c_str()) || path.Length() > kLMaxSocketPath) return false;
  out = path;
  return true;
}

bool ConnectPipe(int* fd, const char* name) {
  *fd = -1;
  LShortString path;
  struct sockaddr_un address;
  if (!BuildPipePath(path, name) || !FillAddress(&address, path.c_str())) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  int rc;
  do {
    rc = connect(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK) != 0) {
    close(s);
    return false;
  }
  *fd = s;
  return true;
}

bool LChannelLock::TryAcquire(const char* name) {
  if (m_fd >= 0) return true;
  LShortString path;
  if (!BuildPipePath(path, name)) return false;
  path.Append(".lock");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void LChannelLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // closing the only descriptor of the open file drops the lock
  m_fd = -1;
}

bool LIsPeerSameUser(int fd, long* peerUid) {
  struct ucred credentials;
  socklen_t length = sizeof credentials;
  *peerUid = -1;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) return false;
  *peerUid = static_cast<long>(credentials.uid);
  return credentials.uid == geteuid();
}

int LChannelReceive(LWaitHandler* wait, int fd, void* buffer, size_t n, int64_t deadlineMs) {
  char* at = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = recv(fd, at, n, MSG_DONTWAIT);
    if (got > 0) {
      at += got;
      n -= static_cast<size_t>(got);
      continue;
    }
    if (got == 0) return 2;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 2;
    int rc = LWaitReadableUntil(wait, fd, deadlineMs);
    if (rc != 0) return rc;
  }
  return 0;
}

LPipeListener::~LPipeListener() { StopAndWait(); }

bool LPipeListener::SetChannel(const char* name) { return BuildPipePath(m_path, name); }

bool LPipeListener::WaitUntilReady(int timeoutMs) {
  if (!m_ready.Wait(timeoutMs)) return false;
  return m_state.load() == 1;
}

void LPipeListener::Run() {
  pthread_setname_np(pthread_self(), "LPipeListener");
  m_state = 0;
  m_ready.Reset();
  struct sockaddr_un address;
  int s = -1;
  if (FillAddress(&address, m_path.c_str())) {
    unlink(m_path.c_str());  // the channel lock's holder owns the path
    s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  }
  if (s < 0 || bind(s, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 ||
      chmod(m_path.c_str(), 0600) != 0 || listen(s, 64) != 0) {
    if (s >= 0) {
      LLogErrorFormat("Local socket %s: cannot listen (%s)", m_path.c_str(), strerror(errno));
      close(s);
      unlink(m_path.c_str());
    }
    m_state = 2;
    m_ready.Set();
    return;
  }
  m_state = 1;
  m_ready.Set();
  for (;;) {
    if (WaitForDescriptor(s, -1) != 0) break;
    int fd = accept4(s, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: wait a moment instead of spinning or giving the channel up.
        if (Sleep(50) != 0) break;
        continue;
      }
      break;
    }
    long peer = -1;
    if (!LIsPeerSameUser(fd, &peer)) {
      LLogWarningFormat("Local socket: refused a connection from user %ld", peer);
      close(fd);
      continue;
    }
    OnAccepted(&fd);
    if (fd >= 0) close(fd);
  }
  m_state = 0;
  close(s);
  unlink(m_path.c_str());
}
