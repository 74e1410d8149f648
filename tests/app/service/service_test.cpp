// The background service as a real process: the desktop's proxy pings it, asks its version, reads
// its log lines, has it restart the web server on another port (fetched with curl) and stops it;
// termination signals, hostile raw clients, a client that never reads, another user, a second
// service, a refused port and the secure listener.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "app/service/main_queue.h"
#include "app/service/service_messages.h"
#include "foundation/files/data_folders.h"
#include "tests/app/program_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/support/web_client.h"

namespace {

constexpr const char kHello[] = "<!DOCTYPE html>\n<title>Hello</title>\n";

class ServiceTest : public LProgramTest {
 protected:
  // Web access on port, no start delay; then the service, once it says where web access answers.
  void StartService(uint16_t port) {
    Set("WebServer", "Enabled", "1");
    Set("WebServer", "Port", std::to_string(port));
    Set("Service", "Delay", "0");
    // A file of the web root, the one thing the web server serves before pages are registered.
    LShortString web;
    ASSERT_TRUE(LGetSharedSubfolder("Web", web));
    LTestWriteFile(std::string(web.c_str()) + "/hello.html", kHello);
    Start(m_service, {"-service"});
    ASSERT_TRUE(m_service.ReadUntil("Web access ")) << m_service.text;
    ASSERT_TRUE(m_service.ReadUntil("\n")) << m_service.text;
  }

  // curl's answer: status code and body, or "000" when nothing answered.
  std::string Fetch(const std::string& url, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "10", "-w", "\n%{http_code}"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(url);
    std::string out;
    LTestRun(argv, &out);
    return out;
  }

  // The python peer of service_peer.py in a mode, on the service's socket path.
  void StartPeer(LTestChild& child, const char* mode) {
    std::vector<std::string> argv = {"python3", std::string(QM_SOURCE_DIR) + "/tests/app/service_peer.py", mode,
                                     SocketPath(kLServiceChannel)};
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&child.pid, "python3", &fa, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    child.out = pipeFds[0];
  }

  std::string ServiceLogs() {
    LShortString logs;
    std::string all;
    if (!LGetSharedSubfolder("Logs", logs)) return all;
    for (const auto& entry : std::filesystem::directory_iterator(logs.c_str())) all += LTestReadFile(entry.path());
    return all;
  }

  LTestChild m_service;
};

// Collects the log lines a proxy receives.
struct LogLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  void Add(const char* timeText, const char* message, int level) {
    std::lock_guard<std::mutex> hold(mutex);
    lines.push_back(message);
  }
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex);
    int n = 0;
    for (const auto& line : lines) n += line == text;
    return n;
  }
};

TEST_F(ServiceTest, AnswersTheProxyRestartsTheWebServerOnAnotherPortAndStopsOnRequest) {
  const uint16_t first = LTestFreePort();
  StartService(first);
  EXPECT_NE(m_service.text.find("Web access answers at http://127.0.0.1:" + std::to_string(first) + "/"),
            std::string::npos)
      << m_service.text;
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(first) + "/hello.html"), std::string(kHello) + "\n200");
  // The root is the main page, which sends a browser without a session to the logon page.
  const std::string root = Fetch("http://127.0.0.1:" + std::to_string(first) + "/");
  EXPECT_EQ(root.substr(root.size() - 3), "302") << root;

  LEngineProxy proxy;
  LogLines log;
  proxy.SetLogLineReceiver([&](const char* t, const char* m, int level) { log.Add(t, m, level); });
  ASSERT_TRUE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  EXPECT_EQ(proxy.Sequence(), 1u);  // the first message of a new proxy carries sequence 1
  std::vector<unsigned char> version;
  EXPECT_EQ(proxy.SendRequestWithReply(kLServiceVersion, nullptr, 0, &version), 1u);
  EXPECT_EQ(std::string(version.begin(), version.end()), std::string("13.00EN", 8));
  EXPECT_EQ(proxy.SendRequestWithReply(0x1000099, nullptr, 0, &version), 0u);
  EXPECT_TRUE(version.empty());

  // The desktop changed the port and sends command 1; the ping after it is answered once the
  // command has been handled.
  const uint16_t second = LTestFreePort();
  Set("WebServer", "Port", std::to_string(second));
  ASSERT_TRUE(proxy.SendCommand(kLServiceRestartWebServer, nullptr, 0));
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(second) + "/hello.html?x=1").substr(0, 15), "<!DOCTYPE html>");
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(first) + "/"), "\n000");
  EXPECT_EQ(log.Count("Stopping web server (Non-secure)"), 1);
  EXPECT_EQ(log.Count("Restarting web server"), 1);
  EXPECT_EQ(log.Count("Starting web server (Non-secure)"), 1);

  EXPECT_EQ(proxy.SendRequest(kLServiceStop, nullptr, 0), 1u);
  EXPECT_EQ(m_service.Wait(), 0);
  EXPECT_NE(m_service.text.find("The Quillmere service has stopped."), std::string::npos);
  EXPECT_NE(access(SocketPath(kLServiceChannel).c_str(), F_OK), 0) << "the socket file is removed";
}

TEST_F(ServiceTest, TerminationSignalsEndTheServiceInOrder) {
  for (int number : {SIGTERM, SIGINT}) {
    StartService(LTestFreePort());
    struct stat st;
    ASSERT_EQ(stat(SocketPath(kLServiceChannel).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((m_runtime + "/quillmere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    m_service.Signal(number);
    EXPECT_EQ(m_service.Wait(), 0) << number;
    EXPECT_NE(m_service.text.find("has stopped"), std::string::npos) << m_service.text;
    m_service.text.clear();
  }
}

// A desktop killed by force leaves the service it started running; the next desktop, which did not
// start it, still stops it when its user closes the program: it finds it by its channel.
TEST_F(ServiceTest, AServiceAnotherProcessStartedIsStoppedThroughItsChannel) {
  StartService(LTestFreePort());
  ASSERT_TRUE(IsAgentRunning());
  EXPECT_TRUE(LStopServiceAgent());
  EXPECT_EQ(m_service.Wait(), 0) << m_service.text;
  EXPECT_NE(m_service.text.find("has stopped"), std::string::npos) << m_service.text;
  EXPECT_FALSE(IsAgentRunning());
  EXPECT_FALSE(LStopServiceAgent()) << "nothing answers once it is gone";
}

TEST_F(ServiceTest, HostilePeersAreDroppedWhileOtherClientsAreAnswered) {
  Set("Service", "MessageTimeout", "300");
  StartService(LTestFreePort());
  std::string out;
  EXPECT_EQ(LTestRun({"python3", std::string(QM_SOURCE_DIR) + "/tests/app/service_peer.py", "hostile",
                      SocketPath(kLServiceChannel)},
                     &out),
            0);
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
  EXPECT_NE(out.find("unknown request: ok"), std::string::npos) << out;
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
  const std::string logs = ServiceLogs();
  EXPECT_NE(logs.find("dropped a client that sent the magic number 0x4321"), std::string::npos);
  EXPECT_NE(logs.find("dropped a client that announced a payload of 4294967295 bytes"), std::string::npos);
  EXPECT_NE(logs.find("dropped a client whose message did not arrive whole"), std::string::npos);
}

// A client that never reads misses log lines once its socket is full; the service goes on
// answering and a reading client receives every line.
TEST_F(ServiceTest, AClientThatStopsReadingDoesNotStallTheService) {
  StartService(LTestFreePort());
  LTestChild stuck;
  StartPeer(stuck, "nonreader");
  ASSERT_TRUE(stuck.ReadUntil("connected"));
  LEngineProxy proxy;
  LogLines log;
  proxy.SetLogLineReceiver([&](const char* t, const char* m, int level) { log.Add(t, m, level); });
  ASSERT_TRUE(proxy.Connect());
  const int restarts = 400;  // three log lines each, more than a socket buffer holds
  for (int i = 0; i < restarts; ++i) ASSERT_TRUE(proxy.SendCommand(kLServiceRestartWebServer, nullptr, 0));
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  EXPECT_EQ(log.Count("Restarting web server"), restarts);
  stuck.Signal(SIGKILL);
  stuck.Wait();
  // The stuck client's thread ends with the count of what it missed.
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
  EXPECT_NE(ServiceLogs().find("Local socket: a client that did not read missed "), std::string::npos);
}

// Only the same user reaches the service: another user can't pass the private folder, and one
// that could (holding the capability to override file modes) is dropped at accept.
TEST_F(ServiceTest, AClientOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  StartService(LTestFreePort());
  const char* code =
      "import socket,struct,sys\n"
      "s=socket.socket(socket.AF_UNIX,socket.SOCK_STREAM)\n"
      "try:\n s.connect(sys.argv[1])\nexcept PermissionError:\n print('denied');sys.exit(0)\n"
      "s.settimeout(5)\n"
      "try:\n s.sendall(struct.pack('=HHIII',0x1234,2,0x100000F,0,1))\n d=s.recv(16)\n"
      "except (BrokenPipeError,ConnectionResetError):\n d=b''\n"
      "print('answered' if d else 'closed')\n";
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  std::vector<std::string> plain = asNobody;
  plain.insert(plain.end(), {"/usr/bin/python3", "-c", code, SocketPath(kLServiceChannel)});
  std::string out;
  EXPECT_EQ(LTestRun(plain, &out), 0);
  EXPECT_EQ(out, "denied\n");
  std::vector<std::string> privileged = asNobody;
  privileged.insert(privileged.end(), {"--inh-caps=+dac_override", "--ambient-caps=+dac_override", "/usr/bin/python3",
                                       "-c", code, SocketPath(kLServiceChannel)});
  EXPECT_EQ(LTestRun(privileged, &out), 0);
  EXPECT_EQ(out, "closed\n");
  LEngineProxy proxy;
  ASSERT_TRUE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
}

TEST_F(ServiceTest, ASecondServiceAndAnOutOfRangePortAreRefusedWithAMessage) {
  StartService(LTestFreePort());
  std::string out;
  EXPECT_EQ(Run({"-service"}, &out), 1);
  EXPECT_NE(out.find("already runs"), std::string::npos) << out;
  m_service.Signal(SIGTERM);
  ASSERT_EQ(m_service.Wait(), 0);

  Set("WebServer", "Port", "70000");
  Start(m_service, {"-service"});
  ASSERT_TRUE(m_service.ReadUntil("Web access "));
  ASSERT_TRUE(m_service.ReadUntil("\n"));
  EXPECT_NE(m_service.text.find("Web access is not started: The web access setting WebServer/Port (70000) is not a "
                                "port from 1 to 65535."),
            std::string::npos)
      << m_service.text;
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
  EXPECT_EQ(Run({"-webaccess", "on", "0"}, &out), 2);
  EXPECT_NE(out.find("the port 0 is refused"), std::string::npos) << out;
}

// A request whose path holds bytes that form no UTF-8 character is logged with those bytes escaped,
// in a line that says what was refused and why.
TEST_F(ServiceTest, ARefusedPathIsLoggedAsTextThatSaysWhy) {
  const uint16_t port = LTestFreePort();
  StartService(port);
  const std::string reply =
      LTestExchange(port, "GET /caf\xC3\xA9/../\xFF\xFE%C0%AF HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(reply.substr(0, 22), "HTTP/1.1 404 Not Found") << reply;
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
  const std::string logs = ServiceLogs();
  EXPECT_NE(logs.find("Refused a request from 127.0.0.1 for \"caf\xC3\xA9/../\\xFF\\xFE\\xC0\\xAF\": the path climbs "
                      "out of the web folder"),
            std::string::npos)
      << logs;
  EXPECT_EQ(logs.find("gsza"), std::string::npos);
  EXPECT_EQ(logs.find('\xFF'), std::string::npos);
}

// Public access is served over TLS 1.2 or later with the chain and key the settings name.
TEST_F(ServiceTest, TheSecureListenerServesTlsWithTheConfiguredCertificate) {
  ASSERT_TRUE(LTestMakeCertificates(Folder()));
  const uint16_t securePort = LTestFreePort();
  Set("WebServer", "PublicEnabled", "1");
  // The routing was set up by hand: the service asks no router on the machine's network.
  Set("WebServer", "AutoRouting", "1");
  Set("Routing", "UpdateuPNP", "0");
  Set("WebServer", "PublicPort", std::to_string(securePort));
  Set("WebServer", "CertificateFile", PathOf("good.pem"));
  Set("WebServer", "KeyFile", PathOf("good.key"));
  const uint16_t plainPort = LTestFreePort();
  StartService(plainPort);
  const std::string url = "https://localhost:" + std::to_string(securePort) + "/";
  EXPECT_EQ(Fetch(url + "hello.html", {"--cacert", PathOf("ca.pem")}), std::string(kHello) + "\n200");
  EXPECT_EQ(Fetch(url, {"--cacert", PathOf("ca.pem"), "--tlsv1.0", "--tls-max", "1.1"}).substr(0, 4), "\n000");
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(plainPort) + "/hello.html").substr(0, 15), "<!DOCTYPE html>");
  // Under TLS 1.2 only forward-secret AEAD suites are offered: a client that asks for CBC or for a
  // static RSA key exchange gets no session.
  const std::string secure = "127.0.0.1:" + std::to_string(securePort);
  struct Offer {
    const char* cipher;
    bool accepted;
  } offers[] = {
      {"ECDHE-ECDSA-AES128-GCM-SHA256", true},  {"ECDHE-ECDSA-AES256-GCM-SHA384", true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", true},  {"ECDHE-ECDSA-AES128-SHA256", false},
      {"ECDHE-ECDSA-AES256-SHA", false},        {"AES256-GCM-SHA384", false},
      {"AES128-SHA", false},                    {"DHE-RSA-AES128-GCM-SHA256", false},
  };
  for (const Offer& offer : offers) {
    std::string out;
    const int status = LTestRun({"openssl", "s_client", "-connect", secure, "-tls1_2", "-cipher", offer.cipher,
                                 "-servername", "localhost"},
                                &out, "Q\n");
    EXPECT_EQ(status == 0 && out.find(std::string("Cipher is ") + offer.cipher) != std::string::npos, offer.accepted)
        << offer.cipher << "\n" << out;
  }
  std::string tls13;
  EXPECT_EQ(LTestRun({"openssl", "s_client", "-connect", secure, "-tls1_3", "-servername", "localhost"}, &tls13, "Q\n"), 0);
  EXPECT_NE(tls13.find("TLSv1.3"), std::string::npos) << tls13;
  m_service.Signal(SIGTERM);
  ASSERT_EQ(m_service.Wait(), 0);

  Set("WebServer", "KeyFile", PathOf("wrong.key"));  // a key that is not the certificate's
  StartService(plainPort);
  EXPECT_NE(m_service.text.find("Web access could not be started"), std::string::npos) << m_service.text;
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
}

}  // namespace

namespace {

TEST_F(ServiceTest, TheProxyReconnectsWhenTheServiceListensAgain) {
  EXPECT_FALSE(IsAgentRunning());
  StartService(LTestFreePort());
  EXPECT_TRUE(IsAgentRunning());
  LEngineProxy proxy;
  ASSERT_TRUE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  m_service.Signal(SIGTERM);
  ASSERT_EQ(m_service.Wait(), 0);
  for (int i = 0; i < 400 && proxy.IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(proxy.IsConnected());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 0u);  // nothing to send to: no wait
  StartService(LTestFreePort());
  for (int i = 0; i < 400 && !proxy.IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(proxy.IsConnected());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
}

TEST_F(ServiceTest, WithoutAServiceTheProxyLogsOnceAndRequestsAnswerZero) {
  LEngineProxy proxy;
  EXPECT_FALSE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 0u);
  EXPECT_FALSE(proxy.SendCommand(kLServiceRestartWebServer, nullptr, 0));
  EXPECT_EQ(proxy.Sequence(), 0u);  // without a connection attempt that held, nothing is counted
  EXPECT_NE(ServiceLogs().find("Unable to start the background service!."), std::string::npos);
}

}  // namespace

namespace {

struct Notifications : LEngineNotifyHandler {
  void OnEngineNotification(uint32_t ident, const void* data, uint32_t length) override {
    received.push_back(std::to_string(ident) + ":" + std::string(static_cast<const char*>(data), length));
  }
  std::vector<std::string> received;
};

// The proxy's reader against a stand-in service: a log line cut at its payload's end, a reply of
// another sequence dropped, and a notification handed to the main thread.
TEST_F(ServiceTest, TheProxyTakesOnlyItsOwnReplyAndHandsNotificationsToTheMainThread) {
  LTestChild fake;
  std::filesystem::create_directories(m_runtime + "/quillmere");
  StartPeer(fake, "fakeservice");
  ASSERT_TRUE(fake.ReadUntil("listening"));
  LPipeMainQueue queue;
  LEngineProxy proxy(&queue);
  Notifications owner;
  proxy.SetOwnerHandler(&owner);
  LogLines log;
  std::string timeText;
  proxy.SetLogLineReceiver([&](const char* t, const char* m, int level) {
    timeText = t;
    log.Add(t, m, level);
  });
  ASSERT_TRUE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServicePing, nullptr, 0), 1u);  // not the 7 of the other sequence
  EXPECT_EQ(timeText, "12:00:00");
  EXPECT_EQ(log.Count(""), 1);  // the message ends at the payload's last byte
  for (int i = 0; i < 400 && owner.received.empty(); ++i) {
    struct pollfd entry = {queue.WakeDescriptor(), POLLIN, 0};
    poll(&entry, 1, 10);
    queue.RunPending();
  }
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0], "5044:abc");
  proxy.SetOwnerHandler(nullptr);
  fake.Signal(SIGTERM);
  fake.Wait();
}

// The terminal form of the web access switch tells a running service to restart its web server.
TEST_F(ServiceTest, SwitchingThePortFromTheTerminalMovesTheRunningWebServer) {
  StartService(LTestFreePort());
  const uint16_t port = LTestFreePort();
  std::string out;
  ASSERT_EQ(Run({"-webaccess", "on", std::to_string(port)}, &out), 0) << out;
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/hello.html").substr(0, 15), "<!DOCTYPE html>");
  ASSERT_EQ(Run({"-webaccess", "off"}, &out), 0) << out;
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/"), "\n000");
  m_service.Signal(SIGTERM);
  EXPECT_EQ(m_service.Wait(), 0);
}

}  // namespace

namespace {

TEST_F(ServiceTest, InstallsTheWebRootAndAnswersOnlyItsOwnHostNames) {
  const uint16_t port = LTestFreePort();
  StartService(port);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string table = LTestReadFile(std::string(QM_SOURCE_DIR) + "/web/root/table.js");
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(Fetch(base + "/table.js"), table + "\n200");
  EXPECT_EQ(Fetch(base + "/hello.html"), std::string(kHello) + "\n200");
  EXPECT_EQ(Fetch(base + "/table.js", {"-H", "Host: localhost:" + std::to_string(port)}).substr(table.size()), "\n200");
  EXPECT_EQ(Fetch(base + "/table.js", {"-H", "Host: rebound.example"}).substr(0, 4), "\n421");
  LEngineProxy proxy;
  ASSERT_TRUE(proxy.Connect());
  EXPECT_EQ(proxy.SendRequest(kLServiceStop, nullptr, 0), 1u);
  EXPECT_EQ(m_service.Wait(), 0);
}

}  // namespace
