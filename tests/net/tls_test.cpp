// TLS client sessions against openssl s_server on 127.0.0.1 with a certificate authority made for
// the test: the good certificate is accepted; a wrong host name, an expired certificate, an
// unknown authority and a server that offers only TLS 1.1 are refused for that reason.
#include <gtest/gtest.h>

#include "foundation/text/byte_buffer.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/socket_stream.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

std::string g_tlsCerts;  // the suite's certificate folder

class TlsTest : public LTempFolderTest {
 protected:
  static void SetUpTestSuite() {
    g_tlsCerts = LTestHome() + "/tls-certs";
    mkdir(g_tlsCerts.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(g_tlsCerts));
    ASSERT_TRUE(LTlsSetExtraTrustFile((g_tlsCerts + "/ca.pem").c_str()));
  }
  static void TearDownTestSuite() { LTlsSetExtraTrustFile(nullptr); }

  // Starts s_server with a certificate (and extra options) on a free port.
  uint16_t StartServer(const std::string& cert, std::vector<std::string> extra = {}) {
    uint16_t port = LTestFreePort();
    std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                     "-cert", g_tlsCerts + "/" + cert + ".pem", "-key", g_tlsCerts + "/" + cert + ".key",
                                     "-www", "-quiet"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    EXPECT_TRUE(m_server.Start(argv, PathOf("s_server.log")));
    EXPECT_TRUE(LTestWaitForPort(port, 5000));
    return port;
  }

  // Connects to host:port and starts TLS; returns the stream's reason (kNone when accepted).
  LNetError Handshake(const char* host, uint16_t port, std::string* detail = nullptr) {
    LBlockingWaitHandler wait;
    LSocketStream stream;
    LResolvedHost resolved;
    std::string text = std::string(host) + ":" + std::to_string(port);
    LResolveHostPort(&resolved, text.c_str(), 443);
    EXPECT_EQ(stream.ConnectToHost(&wait, text.c_str(), resolved, 5000), 0);
    bool ok = stream.StartTls(&wait, 5000);
    EXPECT_EQ(ok, stream.LastError() == LNetError::kNone);
    if (detail) *detail = stream.LastErrorDetail();
    return stream.LastError();
  }

  LTestPeerProcess m_server;
};

TEST_F(TlsTest, GoodCertificateByNameAndAddress) {
  uint16_t port = StartServer("good");
  EXPECT_EQ(Handshake("localhost", port), LNetError::kNone);
  EXPECT_EQ(Handshake("127.0.0.1", port), LNetError::kNone);

  // A whole request over the session.
  LBlockingWaitHandler wait;
  char reply[4096];
  std::string url = "https://localhost:" + std::to_string(port) + "/";
  ASSERT_EQ(LHttpsGet(&wait, url.c_str(), reply, sizeof reply, 5000), 0);
  EXPECT_EQ(std::string(reply).rfind("HTTP/1.0 200", 0), 0u) << reply;
}

// Writes over TLS to a server that has gone fail without SIGPIPE ending the process.
TEST_F(TlsTest, WritingToAVanishedServer) {
  uint16_t port = StartServer("good");
  LBlockingWaitHandler wait;
  LSocketStream stream;
  ASSERT_EQ(stream.ConnectAddress(&wait, "localhost", htonl(INADDR_LOOPBACK), port, 5000), 0);
  ASSERT_TRUE(stream.StartTls(&wait, 5000));
  m_server.Stop();
  std::string data(1 << 20, 'd');
  int rc = 0;
  for (int i = 0; i < 8 && rc == 0; ++i) rc = stream.SendAll(&wait, data.data(), data.size(), 2000);
  EXPECT_EQ(rc, 2);
  stream.Close();
}

// A body without a length over TLS ends only at the server's close notification: a connection
// that simply ends is a truncated reply, not a short success.
TEST_F(TlsTest, BodyToTheEndNeedsTheCloseNotification) {
  LTestWriteFile(PathOf("tls_server.py"), R"(import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[2], sys.argv[3])
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", int(sys.argv[1])))
srv.listen(4)
while True:
    conn, _ = srv.accept()
    try:
        s = ctx.wrap_socket(conn, server_side=True)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
        s.sendall(b"HTTP/1.0 200 OK\r\n\r\npartial")
        if b"/clean" in data:
            s = s.unwrap()
        s.close()
    except Exception:
        conn.close()
)");
  uint16_t port = LTestFreePort();
  ASSERT_TRUE(m_server.Start({"/usr/bin/python3", PathOf("tls_server.py"), std::to_string(port), g_tlsCerts + "/good.pem",
                              g_tlsCerts + "/good.key"},
                             PathOf("tls_server.log")));
  ASSERT_TRUE(LTestWaitForPort(port, 10000));
  for (const char* path : {"/clean", "/cut"}) {
    LBlockingWaitHandler wait;
    LSocketStream stream;
    ASSERT_EQ(stream.ConnectAddress(&wait, "localhost", htonl(INADDR_LOOPBACK), port, 5000), 0);
    ASSERT_TRUE(stream.StartTls(&wait, 5000));
    LByteBuffer reply;
    int status = 0;
    int rc = LHttpExchange(&wait, &stream, "GET", "localhost", path, "", nullptr, 0, &status, &reply, 5000, 5000);
    if (std::string(path) == "/clean") {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.Data()), reply.Length()), "partial");
    } else {
      EXPECT_EQ(rc, 2);
      EXPECT_EQ(stream.LastError(), LNetError::kTlsTruncated) << LNetErrorText(stream.LastError());
    }
  }
}

TEST_F(TlsTest, RefusedCertificates) {
  struct Case {
    const char* cert;
    const char* why;  // the verifier's own words
  } cases[] = {{"wrong", "hostname mismatch"}, {"expired", "certificate has expired"},
               {"stranger", "unable to get local issuer certificate"}};
  for (const Case& c : cases) {
    uint16_t port = StartServer(c.cert);
    std::string detail;
    EXPECT_EQ(Handshake("localhost", port, &detail), LNetError::kTlsCertificateRejected) << c.why;
    EXPECT_EQ(detail, c.why);
    m_server.Stop();
  }
}

TEST_F(TlsTest, ServerOfferingOnlyTls11IsRefused) {
  uint16_t port = StartServer("good", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
  EXPECT_EQ(Handshake("localhost", port), LNetError::kTlsProtocolVersion);
}

TEST_F(TlsTest, NoPeerNameNoSession) {
  uint16_t port = StartServer("good");
  LBlockingWaitHandler wait;
  LSocketStream stream;
  ASSERT_EQ(stream.ConnectAddress(&wait, "", htonl(INADDR_LOOPBACK), port, 5000), 0);
  EXPECT_FALSE(stream.StartTls(&wait, 5000));
  EXPECT_EQ(stream.LastError(), LNetError::kTlsNoPeerName);
}

// A peer that accepts and never answers, one that closes in the middle of the handshake, and the
// bound on a handshake that would block.
TEST_F(TlsTest, StuckOrClosingPeers) {
  LBlockingWaitHandler wait;
  {
    LTestScriptedServer stuck([](int fd, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
    LSocketStream stream;
    ASSERT_EQ(stream.ConnectAddress(&wait, "localhost", htonl(INADDR_LOOPBACK), stuck.Port(), 5000), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.StartTls(&wait, 300));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 3000);
  }
  {
    LTestScriptedServer closing([](int fd, const std::atomic<bool>&) {
      char hello[64];
      (void)!read(fd, hello, sizeof hello);  // part of the client hello, then gone
    });
    LSocketStream stream;
    ASSERT_EQ(stream.ConnectAddress(&wait, "localhost", htonl(INADDR_LOOPBACK), closing.Port(), 5000), 0);
    EXPECT_FALSE(stream.StartTls(&wait, 5000));
    EXPECT_EQ(stream.LastError(), LNetError::kClosed);
  }
  {
    LTestScriptedServer garbage([](int fd, const std::atomic<bool>&) {
      char hello[512];
      (void)!read(fd, hello, sizeof hello);
      LTestScriptedServer::WriteAll(fd, "HTTP/1.1 400 Bad Request\r\n\r\n");
    });
    LSocketStream stream;
    ASSERT_EQ(stream.ConnectAddress(&wait, "localhost", htonl(INADDR_LOOPBACK), garbage.Port(), 5000), 0);
    EXPECT_FALSE(stream.StartTls(&wait, 5000));
    EXPECT_EQ(stream.LastError(), LNetError::kTlsHandshakeFailed);
  }
}

}  // namespace
