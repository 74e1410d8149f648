// The accept loop of the listener thread and its retry after failures.
#include "net/tcp_listener.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/socket_ops.h"

void LSocketListener::AcceptSocket(int* connection, int newFd) {
  int on = 1;
  // accept4 in Run passes only SOCK_CLOEXEC, and on Linux an accepted socket does not inherit the
  // listener's non-blocking mode, so it is set here.
  ioctl(newFd, FIONBIO, &on);
  if (*connection >= 0) close(*connection);
  *connection = newFd;
}

void LSocketListener::Run() {
  for (;;) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0) {
      int sendBuffer = 262144, on = 1;
      // Set before listen because accepted connections inherit the buffer size from the listening
      // socket.
      setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
      // Lets a new attempt bind the port while earlier connections on it are still in TIME_WAIT.
      setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      struct sockaddr_in sa;
      LSetIPv4SocketAddress(&sa, m_bindAddress, m_port);
      if (bind(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno == EADDRINUSE) OnBindFailed();
      } else if (listen(s, kBacklog) == 0) {
        socklen_t len = sizeof sa;
        // With m_port 0 this is where the system's choice becomes known; both it and the
        // descriptor are published before OnListening, which may read them.
        if (getsockname(s, reinterpret_cast<struct sockaddr*>(&sa), &len) == 0) m_boundPort = ntohs(sa.sin_port);
        m_listenFd = s;
        OnListening();
        if (!m_acceptOnThisThread) {
          // The derived class's threads accept; the socket stays open until the stop request.
          (void)SleepNoLimit();
          // Cleared before the close, so that ListeningDescriptor does not give out a number the
          // system may already have reused.
          m_listenFd = -1;
          m_boundPort = 0;
          close(s);
          return;
        }
        for (;;) {
          // Waits without limit for a connection or the stop request (which gives 1).
          if (WaitForDescriptor(s, -1) != 0) break;
          socklen_t peerLength = sizeof m_peerAddress;
          int fd = accept4(s, reinterpret_cast<struct sockaddr*>(&m_peerAddress), &peerLength, SOCK_CLOEXEC);
          if (fd >= 0) {
            int connection = -1;
            AcceptSocket(&connection, fd);
            OnConnection(&connection);
            memset(&m_peerAddress, 0, sizeof m_peerAddress);
            if (connection >= 0) close(connection);
          } else if (errno != ECONNABORTED && errno != EAGAIN && errno != EINTR) {
            // Other errors, such as EMFILE, give up this socket; a new one is opened after the
            // retry delay.
            break;
          }
          if (Idle()) break;
        }
        m_listenFd = -1;
        m_boundPort = 0;
      }
      close(s);
    }
    // Failed attempts and ended accept loops both arrive here with the socket closed; a nonzero
    // result ends the thread.
    if (Sleep(m_retryDelayMs) != 0) return;
  }
}

void LTCPListener::Run() {
  pthread_setname_np(pthread_self(), "LTCPListener");
  LSocketListener::Run();
}
