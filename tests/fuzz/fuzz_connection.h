#pragma once
// Fuzz support: a real connection (a socket pair) whose far end has sent the input and closed,
// so readers meet the bytes and then the end of the stream.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The near end's descriptor, or -1 when no socket pair could be made.
inline int LFuzzConnectionHolding(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  int buffer = 1 << 20;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  size_t off = 0;
  while (off < size) {
    ssize_t n = send(pair[1], data + off, size - off, MSG_NOSIGNAL);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  close(pair[1]);
  return pair[0];
}

// Calls each(line) for every line of the input split at '\n' (the last one may be empty).
template <typename Each>
void LFuzzForEachLine(const std::string& input, Each&& each) {
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    each(input.substr(start, end - start));
    start = end + 1;
  }
}
