/*
 * Sends the state text as a single datagram to the Unix socket named in the environment, opening
 * and closing a socket for each call.
 */
#include "foundation/os/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

bool LNotifyServiceManager(const char* state) {
  const char* path = getenv("NOTIFY_SOCKET");
  if (!path || (path[0] != '/' && path[0] != '@') || !state) return false;
  const size_t length = strlen(path);
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (length >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path, length);
  // A leading '@' names an abstract socket, whose address begins with a zero byte.
  if (path[0] == '@') address.sun_path[0] = '\0';
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The length covers just the bytes of the name: in an abstract address trailing zeros would
  // count as part of it, and the manager's socket would not be found.
  const socklen_t addressLength = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + length);
  const ssize_t sent = sendto(fd, state, strlen(state), MSG_NOSIGNAL, reinterpret_cast<struct sockaddr*>(&address), addressLength);
  close(fd);
  return sent == static_cast<ssize_t>(strlen(state));
}
