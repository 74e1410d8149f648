#pragma once
// The TCP listener: a thread that owns one listening IPv4 socket and hands every accepted
// connection to its derived class. When the port cannot be bound or the socket fails it waits
// (30 seconds by default) and starts again, until it is asked to stop (RequestStop, or the
// destructor). OnConnection runs on the listener thread: a class that does slow work per
// connection hands the descriptor to another thread. A class whose own threads accept instead
// (m_acceptOnThisThread false) gets the listening socket from ListeningDescriptor once
// OnListening is called; the listener thread then only holds it open until it is asked to stop.
//
// The owner sets the port (and, if it wants, the bind address) before Start; they are not
// changed while the thread runs.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>

#include "foundation/threads/thread.h"

class LSocketListener : public LThread {
 public:
  // The accept loop: socket, bind, listen, then accept until stopped.
  void Run() override;

  // Stores newFd (made non-blocking) in *connection, closing what it held before.
  virtual void AcceptSocket(int* connection, int newFd);
  // Receives each accepted connection; takes it by setting *connection to -1. A descriptor left
  // in *connection is closed by the loop.
  virtual void OnConnection(int* connection) = 0;
  // The port is in use (once per attempt).
  virtual void OnBindFailed() {}
  // Listening has begun (once per attempt).
  virtual void OnListening() {}

  uint16_t m_port = 0;                        // host order; 0 lets the system choose (tests)
  uint32_t m_bindAddress = htonl(INADDR_ANY);  // network order
  unsigned m_retryDelayMs = 30000;
  bool m_acceptOnThisThread = true;
  // Connections the system queues for accepting (capped by its own limit).
  static constexpr int kBacklog = 4096;
  // The address of the connection being handed over; valid only during OnConnection.
  struct sockaddr_in m_peerAddress = {};

  // The port actually bound by the current attempt, 0 while not listening.
  uint16_t BoundPort() const { return m_boundPort.load(); }
  // The listening socket (non-blocking) of the current attempt, -1 while not listening.
  int ListeningDescriptor() const { return m_listenFd.load(); }

 private:
  std::atomic<uint16_t> m_boundPort{0};
  std::atomic<int> m_listenFd{-1};
};

// The listener class that the servers derive from.
class LTCPListener : public LSocketListener {
 public:
  void Run() override;
};
