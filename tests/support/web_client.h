#pragma once
// A raw HTTP client for the web server's tests and benchmark: plain sockets on 127.0.0.x, the
// request bytes exactly as the caller writes them, and replies read as they come (whole, or one
// reply by its Content-Length on a kept connection). Header-only and free of the test framework.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/net_peers.h"

// Connects to 127.0.0.1:port from the given loopback source address ("127.0.0.2" ...); -1 when
// the connection fails.
inline int LTestConnect(uint16_t port, const char* source = "127.0.0.1") {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // The port is chosen at connect time by the whole address pair, so the many closed connections of
  // a load run (in TIME_WAIT) do not use up the ports a bind would pick from.
  int on = 1;
  setsockopt(s, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  struct sockaddr_in from = {};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = inet_addr(source);
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    close(s);
    return -1;
  }
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(s);
    return -1;
  }
  return s;
}

inline bool LTestSendAll(int fd, const std::string& bytes) { return LTestScriptedServer::WriteAll(fd, bytes); }

// Reads until the peer closes or nothing arrives for timeoutMs; *closed tells which.
inline std::string LTestReadAll(int fd, int timeoutMs, bool* closed = nullptr) {
  std::string got;
  char buffer[16384];
  if (closed) *closed = false;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return got;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      return got;
    }
    got.append(buffer, static_cast<size_t>(n));
  }
}

// Reads one reply: the head up to the empty line and then Content-Length bytes. Empty on time-out.
inline std::string LTestReadReply(int fd, int timeoutMs) {
  std::string got;
  char c;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto left = [&] {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
  };
  while (got.find("\r\n\r\n") == std::string::npos) {
    struct pollfd p = {fd, POLLIN, 0};
    if (left() <= 0 || poll(&p, 1, left()) <= 0 || recv(fd, &c, 1, 0) != 1) return "";
    got.push_back(c);
  }
  size_t at = got.find("Content-Length: ");
  size_t length = at == std::string::npos ? 0 : strtoul(got.c_str() + at + 16, nullptr, 10);
  std::string body(length, '\0');
  size_t have = 0;
  while (have < length) {
    struct pollfd p = {fd, POLLIN, 0};
    if (left() <= 0 || poll(&p, 1, left()) <= 0) return "";
    ssize_t n = recv(fd, &body[have], length - have, 0);
    if (n <= 0) return "";
    have += static_cast<size_t>(n);
  }
  return got + body;
}

// One exchange on a new connection: sends the bytes, reads until close (or timeoutMs of silence).
// text form-encoded: letters, digits and - . _ kept, every other byte as %XX.
inline std::string LTestUrlEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

inline std::string LTestExchange(uint16_t port, const std::string& bytes, int timeoutMs = 20000,
                                 const char* source = "127.0.0.1", bool* closed = nullptr) {
  int fd = LTestConnect(port, source);
  if (fd < 0) return "";
  LTestSendAll(fd, bytes);
  std::string got = LTestReadAll(fd, timeoutMs, closed);
  close(fd);
  return got;
}

// The cookie "name=value" that a reply sets under name, empty when it sets none.
inline std::string LTestSetCookie(const std::string& reply, const std::string& name) {
  size_t at = reply.find("Set-Cookie: " + name + "=");
  if (at == std::string::npos) return "";
  at += 12;
  return reply.substr(at, reply.find(';', at) - at);
}

// What a browser gets from the logon page before it posts the form: the pre-session cookie
// ("quillmere_pre=...", empty when none was set) and the form's token.
inline std::string LTestPreSession(uint16_t port, std::string* token, const char* source = "127.0.0.1") {
  std::string reply =
      LTestExchange(port, "GET /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 20000, source);
  size_t at = reply.find("name=csrftoken value='");
  *token = at == std::string::npos ? "" : reply.substr(at + 22, reply.find('\'', at + 22) - at - 22);
  return LTestSetCookie(reply, "quillmere_pre");
}

// The logon form's submission as a browser makes it: fields ("101=...&102=...") with the
// pre-session token and cookie, from this site; cookies ("a=b; c=d") go along when given. The
// reply.
inline std::string LTestSubmitLogon(uint16_t port, const std::string& fields, const char* source = "127.0.0.1",
                                    const std::string& cookies = "") {
  std::string token;
  std::string jar = LTestPreSession(port, &token, source);
  if (!cookies.empty()) jar = jar.empty() ? cookies : jar + "; " + cookies;
  const std::string body = fields + "&submit=++Login++&csrftoken=" + token;
  return LTestExchange(port,
                       "POST /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nOrigin: http://127.0.0.1\r\n" +
                           (jar.empty() ? std::string() : "Cookie: " + jar + "\r\n") +
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body,
                       5000, source);
}
