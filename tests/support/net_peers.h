#pragma once
// Real peers for the network tests and the download benchmark, all on 127.0.0.1 only: a free-port
// finder, a child process (openssl s_server, nginx, python3) started by argument vector and
// stopped at the end, a test certificate authority made with the openssl command, nginx with a
// configuration written into a given folder, and an in-process scripted server that answers
// connections with given bytes (or holds them without answering). Header-only and free of the
// test framework, so that the benchmark can use it too.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <cstdio>

extern char** environ;

// Runs an argument vector (no shell) with its output thrown away; true when it exits with 0.
inline bool LPeerRun(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool LPeerWriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A port of 127.0.0.1 that nothing holds now, for a server the test starts afterwards (perhaps
// again and again, as a service killed and started anew). It lies below the kernel's range of
// ephemeral ports, so that no outgoing connection of any process takes it as its own local port
// while the server is down, and above the ports browsers refuse to reach. A process walks these
// ports from a place of its own, chosen at random, so tests running at once rarely try the same
// one and one test never gets one port twice; each is tried by binding it.
inline uint16_t LTestFreePort() {
  static const int high = [] {
    int ephemeralLow = 32768;
    if (FILE* range = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
      if (fscanf(range, "%d", &ephemeralLow) != 1) ephemeralLow = 32768;
      fclose(range);
    }
    return ephemeralLow > 12000 ? ephemeralLow : 32768;
  }();
  constexpr int kLow = 11000;  // browsers refuse 10080, the highest port they refuse
  static std::atomic<uint32_t> next{static_cast<uint32_t>(
      (static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       (static_cast<uint64_t>(getpid()) * 2654435761u)) % 1000003u)};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto port = static_cast<uint16_t>(kLow + static_cast<int>(next++ % uint32_t(high - kLow)));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(s);
    if (free) return port;
  }
  return 0;
}

// True once something accepts connections on 127.0.0.1:port (the probe connection is closed).
inline bool LTestWaitForPort(uint16_t port, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(s);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A child process whose output goes to a log file; stopped (SIGTERM, then SIGKILL) by Stop or
// the destructor.
class LTestPeerProcess {
 public:
  ~LTestPeerProcess() { Stop(); }
  bool Start(const std::vector<std::string>& argv, const std::string& logPath) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&m_pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) m_pid = -1;
    return rc == 0;
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

// A test certificate authority and the certificates the TLS tests need, made in folder:
// ca.pem (trusted by the tests), good.pem/good.key (localhost and 127.0.0.1), wrong.pem (another
// host name), expired.pem (expired in 2020), stranger.pem (signed by another authority).
inline bool LTestMakeCertificates(const std::string& folder) {
  auto run = [](const std::vector<std::string>& argv) { return LPeerRun(argv); };
  auto f = [&](const char* name) { return folder + "/" + name; };
  LPeerWriteFile(f("ca.cnf"),
                 "[ca]\ndefault_ca = test\n[test]\ndatabase = " + f("index.txt") + "\nnew_certs_dir = " + folder +
                     "\nserial = " + f("serial") + "\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n");
  LPeerWriteFile(f("index.txt"), "");
  LPeerWriteFile(f("serial"), "1000\n");
  auto ext = [&](const char* name, const char* san) {
    LPeerWriteFile(f(name), std::string("basicConstraints = CA:FALSE\nsubjectAltName = ") + san + "\n");
  };
  ext("good.ext", "DNS:localhost,IP:127.0.0.1");
  ext("wrong.ext", "DNS:wrong.example");
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto req = [&](const char* key, const char* out, const char* subject, bool selfSigned) {
    std::vector<std::string> argv = {"openssl", "req"};
    if (selfSigned) argv.insert(argv.end(), {"-x509", "-days", "2"});
    argv.insert(argv.end(), ec.begin(), ec.end());
    argv.insert(argv.end(), {"-keyout", f(key), "-out", f(out), "-subj", subject});
    return run(argv);
  };
  auto sign = [&](const char* csr, const char* ca, const char* caKey, const char* extFile, const char* out) {
    return run({"openssl", "x509", "-req", "-in", f(csr), "-CA", f(ca), "-CAkey", f(caKey), "-set_serial", "7", "-days",
                "2", "-sha256", "-extfile", f(extFile), "-out", f(out)});
  };
  return req("ca.key", "ca.pem", "/CN=Quillmere Test CA", true) &&
         req("other.key", "other.pem", "/CN=Other Test CA", true) &&
         req("good.key", "good.csr", "/CN=localhost", false) && sign("good.csr", "ca.pem", "ca.key", "good.ext", "good.pem") &&
         req("wrong.key", "wrong.csr", "/CN=wrong.example", false) &&
         sign("wrong.csr", "ca.pem", "ca.key", "wrong.ext", "wrong.pem") &&
         req("stranger.key", "stranger.csr", "/CN=localhost", false) &&
         sign("stranger.csr", "other.pem", "other.key", "good.ext", "stranger.pem") &&
         req("expired.key", "expired.csr", "/CN=localhost", false) &&
         run({"openssl", "ca", "-batch", "-notext", "-config", f("ca.cnf"), "-cert", f("ca.pem"), "-keyfile", f("ca.key"),
              "-in", f("expired.csr"), "-out", f("expired.pem"), "-startdate", "20200101000000Z", "-enddate",
              "20200102000000Z", "-extfile", f("good.ext")});
}

// nginx in the foreground as a child, with its configuration, logs and temporary folders in
// folder and its files served from folder/www; plain HTTP on PlainPort() and HTTPS (certificate
// cert.pem/cert.key of certs) on TlsPort(), both on 127.0.0.1. Locations: /chunked/ (replies in
// chunked coding to HTTP/1.1), /old (301 to /hello.txt), /dav/ (PUT stores the body),
// /post and /cgi-bin/ (answer 200 "posted" to any method). Every request is logged, one line
// each, in folder/access.log (AccessLog()).
class LTestNginx {
 public:
  // Tries three times, with fresh ports, in case another process took a port meanwhile.
  bool Start(const std::string& folder, const std::string& certs, const std::string& cert) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (StartOnce(folder, certs, cert)) return true;
      m_process.Stop();
    }
    return false;
  }
  void Stop() { m_process.Stop(); }
  uint16_t PlainPort() const { return m_plain; }
  uint16_t TlsPort() const { return m_tls; }
  const std::string& AccessLog() const { return m_log; }

 private:
  bool StartOnce(const std::string& folder, const std::string& certs, const std::string& cert) {
    m_plain = LTestFreePort();
    m_tls = LTestFreePort();
    m_log = folder + "/access.log";
    for (const char* sub : {"/www", "/www/chunked", "/www/dav", "/tmp"}) mkdir((folder + sub).c_str(), 0700);
    std::string conf =
        "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " + folder + "/error.log;\npid " + folder +
        "/nginx.pid;\nevents { worker_connections 64; }\nhttp {\n  access_log " + folder + "/access.log;\n"
        "  client_body_temp_path " + folder + "/tmp/body;\n  proxy_temp_path " + folder + "/tmp/proxy;\n"
        "  fastcgi_temp_path " + folder + "/tmp/fastcgi;\n  uwsgi_temp_path " + folder + "/tmp/uwsgi;\n"
        "  scgi_temp_path " + folder + "/tmp/scgi;\n  default_type application/octet-stream;\n  sendfile on;\n"
        "  server {\n    listen 127.0.0.1:" + std::to_string(m_plain) + ";\n    listen 127.0.0.1:" +
        std::to_string(m_tls) + " ssl;\n    ssl_certificate " + certs + "/" + cert + ".pem;\n    ssl_certificate_key " +
        certs + "/" + cert + ".key;\n    root " + folder + "/www;\n"
        "    location /chunked/ { ssi on; ssi_types *; }\n"
        "    location = /old { return 301 /hello.txt; }\n"
        "    location /dav/ { dav_methods PUT; client_max_body_size 200m; }\n"
        "    location = /post { return 200 \"posted\\n\"; }\n"
        "    location /cgi-bin/ { return 200 \"posted\\n\"; }\n  }\n}\n";
    if (!LPeerWriteFile(folder + "/nginx.conf", conf)) return false;
    if (!m_process.Start({"nginx", "-p", folder, "-c", folder + "/nginx.conf"}, folder + "/nginx.out")) return false;
    return LTestWaitForPort(m_plain, 5000) && LTestWaitForPort(m_tls, 5000);
  }

  LTestPeerProcess m_process;
  uint16_t m_plain = 0, m_tls = 0;
  std::string m_log;
};

// Serves connections on 127.0.0.1 from a thread: each accepted connection is handed to the
// handler with a stop flag (set when the server is destroyed). Serves at most maxConnections.
class LTestScriptedServer {
 public:
  using Handler = std::function<void(int fd, const std::atomic<bool>& stop)>;
  explicit LTestScriptedServer(Handler handler, int maxConnections = 1) : m_handler(std::move(handler)) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(m_listen, 8);
    socklen_t len = sizeof sa;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this, maxConnections] {
      for (int i = 0; i < maxConnections && !m_stop; ++i) {
        struct pollfd p = {m_listen, POLLIN, 0};
        while (!m_stop && poll(&p, 1, 20) == 0) {
        }
        if (m_stop) break;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0) break;
        m_handler(fd, m_stop);
        close(fd);
      }
    });
  }
  ~LTestScriptedServer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  uint16_t Port() const { return m_port; }

  // Reads the request head (up to the empty line, at most 64 KB, 2 s); returns it.
  static std::string ReadHead(int fd) {
    std::string head;
    char c;
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0 || read(fd, &c, 1) != 1) break;
      head.push_back(c);
    }
    return head;
  }
  // Writes all bytes; false when the peer went away.
  static bool WriteAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }
  // Holds the connection open without answering until the server is destroyed.
  static void Hold(const std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A handler that reads the head and answers with fixed bytes, then closes.
  static Handler Reply(std::string bytes) {
    return [bytes](int fd, const std::atomic<bool>&) {
      ReadHead(fd);
      WriteAll(fd, bytes);
    };
  }

 private:
  Handler m_handler;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
