#pragma once
// Real peers of the mail transport tests: the aiosmtpd server of peers/smtp_server.py on
// loopback (plain, STARTTLS and implicit TLS, AUTH LOGIN, scripted refusals), the strict parse of
// a delivered message with python's email package, and a wait handler that records reports.

#include <dirent.h>

#include <string>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

// From the source tree's path given by the build (not __FILE__, which a compiler cache may make
// relative).
inline std::string LMailPeersFolder() { return std::string(QM_SOURCE_DIR) + "/tests/net/mail/peers"; }

// Records every error and status text; cancels once cancelAfterIdle calls of Idle have been made
// (never when negative).
class LRecordingWaitHandler : public LBlockingWaitHandler {
 public:
  void ReportError(const char* text) override { errors.push_back(text); }
  void SetStatusText(const char* text, int line) override { statuses.push_back(std::to_string(line) + ":" + text); }
  bool Idle() override { return cancelAfterIdle >= 0 && ++idleCalls > cancelAfterIdle; }
  std::string AllErrors() const {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
  }
  std::vector<std::string> errors;
  std::vector<std::string> statuses;
  int cancelAfterIdle = -1;
  int idleCalls = 0;
};

class LTestSmtpServer {
 public:
  // extra: further options of smtp_server.py.
  bool Start(const std::string& folder, const std::vector<std::string>& extra, const std::string& host = "127.0.0.1",
             uint16_t port = 0) {
    m_folder = folder;
    m_port = port ? port : LTestFreePort();
    std::vector<std::string> argv = {"/usr/bin/python3", LMailPeersFolder() + "/smtp_server.py", "--host", host,
                                     "--port", std::to_string(m_port), "--out", folder};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!m_process.Start(argv, folder + "/server.out")) return false;
    return WaitForPort(host, m_port, 10000);
  }
  static bool WaitForPort(const std::string& host, uint16_t port, int timeoutMs) {
    for (int i = 0; i < timeoutMs / 20; ++i) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      struct sockaddr_in sa = {};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(port);
      inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
      bool ok = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
      close(s);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  uint16_t Port() const { return m_port; }
  std::string Commands() const { return LTestReadFile(m_folder + "/commands.log"); }
  // Number of messages stored so far.
  int MessageCount() const {
    int n = 0;
    while (LTestFileExists(m_folder + "/msg-" + std::to_string(n + 1) + ".eml")) ++n;
    return n;
  }
  std::string MessagePath(int n) const { return m_folder + "/msg-" + std::to_string(n) + ".eml"; }
  std::string Envelope(int n) const { return LTestReadFile(m_folder + "/msg-" + std::to_string(n) + ".env"); }
  // Waits up to timeoutMs for count messages.
  bool WaitForMessages(int count, int timeoutMs) const {
    for (int i = 0; i < timeoutMs / 20; ++i) {
      if (MessageCount() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return MessageCount() >= count;
  }
  static bool LTestFileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

 private:
  LTestPeerProcess m_process;
  std::string m_folder;
  uint16_t m_port = 0;
};

// The strict parse of a message file (peers/parse_message.py); exit status 0 when it parsed
// without defects.
inline int LParseMessageStrict(const std::string& path, std::string* out) {
  return LTestRun({"/usr/bin/python3", LMailPeersFolder() + "/parse_message.py", path}, out);
}

// SHA-256 of a file with the openssl program, as hex.
inline std::string LTestSha256(const std::string& path) {
  std::string out;
  LTestRun({"openssl", "dgst", "-sha256", "-r", path}, &out);
  return out.substr(0, out.find(' '));
}
