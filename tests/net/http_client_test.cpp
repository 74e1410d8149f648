// The HTTP client, downloads and uploads against real servers on 127.0.0.1: nginx (length-
// delimited and chunked replies, a redirect, 404, an upload body, a large download over HTTP and
// HTTPS) and python3's http.server (HTTP/1.0 replies without a length, multipart uploads, forms).
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <random>
#include <thread>
#include <vector>

#include "foundation/text/byte_buffer.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_reply.h"
#include "net/http_transfer.h"
#include "net/socket_stream.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// argv[1] is the port and argv[2] the folder for files. The raw literal hands the backslashes on
// unchanged, so it is Python that turns b"a\nb\r\n\x00tail" into 10 bytes. GET sends no
// Content-Length, so only the closing of the connection marks the end of the body. POST writes
// posted.tmp and renames it before it answers: posted.bin is then complete whenever it exists, and
// it exists by the time the client has its reply.
const char* kPythonServer = R"(import http.server, os, sys
root = sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        pass
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        if self.path == "/lines":
            self.wfile.write(b"a\nb\r\n\x00tail")
        else:
            with open(os.path.join(root, self.path.lstrip("/")), "rb") as f:
                self.wfile.write(f.read())
    def do_POST(self):
        data = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(root, "posted.tmp"), "wb") as f:
            f.write(data)
        os.rename(os.path.join(root, "posted.tmp"), os.path.join(root, "posted.bin"))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
)";

std::string g_folder;
std::string g_big;  // 8 MB of pseudo-random bytes served as big.bin
// Both servers are created in SetUpTestSuite and deleted in TearDownTestSuite. The URL helpers
// below dereference g_nginx, so they may be called only in between.
LTestNginx* g_nginx = nullptr;
LTestPeerProcess* g_python = nullptr;
uint16_t g_pythonPort = 0;

// The same n and seed give the same bytes on each run, since the output of std::mt19937 is fixed
// by the standard. The low byte of each number is kept, so zeros, CR and LF occur and the result
// must be handled by length, not as a C string.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, 0);
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

class HttpClientTest : public LTempFolderTest {
 protected:
  // Starts both servers once for all tests of the fixture. The certificates have to exist before
  // ca.pem is set as a trust file and before nginx starts. A failed ASSERT leaves the function at
  // once; pointers not yet set stay null, which the deletes in TearDownTestSuite accept.
  static void SetUpTestSuite() {
    g_folder = LTestHome() + "/http-peers";
    mkdir(g_folder.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(g_folder));
    ASSERT_TRUE(LTlsSetExtraTrustFile((g_folder + "/ca.pem").c_str()));
    g_nginx = new LTestNginx;
    ASSERT_TRUE(g_nginx->Start(g_folder, g_folder, "good"));
    // 8 << 20 is 8388608 bytes. The copy stays in memory so that the download tests can compare
    // against it.
    g_big = RandomBytes(8 << 20, 7);
    LTestWriteFile(g_folder + "/www/hello.txt", "hello world\n");
    LTestWriteFile(g_folder + "/www/empty.txt", "");
    LTestWriteFile(g_folder + "/www/big.bin", g_big);
    // 70003 bytes in all. The different last three letters show up a body that lost its tail,
    // which a run of equal letters would show only by its length.
    LTestWriteFile(g_folder + "/www/chunked/word.txt", std::string(70000, 'w') + "end");
    mkdir((g_folder + "/py").c_str(), 0700);
    LTestWriteFile(g_folder + "/server.py", kPythonServer);
    LTestWriteFile(g_folder + "/py/empty.bin", "");
    g_python = new LTestPeerProcess;
    g_pythonPort = LTestFreePort();
    ASSERT_TRUE(g_python->Start({"/usr/bin/python3", g_folder + "/server.py", std::to_string(g_pythonPort), g_folder + "/py"},
                                g_folder + "/python.log"));
    // The interpreter needs a moment before it listens, and a request sent earlier would be
    // refused.
    ASSERT_TRUE(LTestWaitForPort(g_pythonPort, 10000));
  }
  static void TearDownTestSuite() {
    delete g_nginx;
    delete g_python;
    g_nginx = nullptr;
    g_python = nullptr;
    LTlsSetExtraTrustFile(nullptr);
  }

  static std::string Plain(const char* path) { return "http://127.0.0.1:" + std::to_string(g_nginx->PlainPort()) + path; }
  // These URLs name localhost, so the client has to resolve a name here, while the plain ones
  // carry a numeric address.
  static std::string Tls(const char* path) { return "https://localhost:" + std::to_string(g_nginx->TlsPort()) + path; }
  static std::string Python(const char* path) { return "http://127.0.0.1:" + std::to_string(g_pythonPort) + path; }

  // GoogleTest builds a new fixture object for each test, so no wait handler is shared between
  // tests.
  LBlockingWaitHandler m_wait;
};

// The same response string is passed to one call after another and compared for equality each
// time, so a call that appended to the old text instead of replacing it would fail here.
TEST_F(HttpClientTest, LengthDelimitedAndChunkedReplies) {
  LLongString none, response;
  ASSERT_EQ(LHttpRequest(&m_wait, "GET", Plain("/hello.txt").c_str(), none, none, &response, "", 5000), 0);
  EXPECT_EQ(response.View(), "hello world\n");
  ASSERT_EQ(LHttpRequest(&m_wait, "GET", Tls("/hello.txt").c_str(), none, none, &response, "", 5000), 0);
  EXPECT_EQ(response.View(), "hello world\n");

  // The SSI location answers HTTP/1.1 requests in chunked coding: check the head, then the body.
  LSocketStream stream;
  LResolvedHost host;
  LResolveHostPort(&host, "127.0.0.1", g_nginx->PlainPort());
  ASSERT_EQ(stream.ConnectToHost(&m_wait, "127.0.0.1", host, 5000), 0);
  // The version matters: chunked coding exists only from HTTP/1.1 on, and a 1.0 request could not
  // be answered with it.
  const char* request = "GET /chunked/word.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(stream.SendAll(&m_wait, request, strlen(request), 5000), 0);
  LHttpReplyHead head;
  // Head and body are read from the same stream in this order. The body reader takes the head as
  // an argument because it is the head that says how the body ends, here by chunks.
  ASSERT_EQ(LHttpReadReplyHead(&m_wait, &stream, LHttpReplyTimeouts(), &head), 0);
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.info.chunked);
  std::string expected = std::string(70000, 'w') + "end";
  LHttpTextSink sink(&response);
  // response still holds the text of the previous request. It is emptied so that the comparison
  // below sees nothing but this body.
  response.Clear();
  ASSERT_EQ(LHttpReadReplyBody(&m_wait, &stream, head, LHttpReplyTimeouts(), kHttpMaxTextBody, &sink), 0);
  EXPECT_EQ(response.View(), expected);

  ASSERT_EQ(LHttpRequest(&m_wait, "GET", Tls("/chunked/word.txt").c_str(), none, none, &response, "", 5000), 0);
  EXPECT_EQ(response.View(), expected);

  // LHttpGet delivers status line, headers and body together as a zero-terminated text, so the
  // buffer has to hold the head as well as the 12 bytes of the file.
  char raw[1024];
  ASSERT_EQ(LHttpGet(&m_wait, Plain("/hello.txt").c_str(), raw, sizeof raw, 5000), 0);  // the raw reply
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(std::string(raw).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(std::string(raw).find("\r\n\r\nhello world\n"), std::string::npos);

  int status = 0;
  ASSERT_EQ(LHttpGetText(&m_wait, Plain("/hello.txt").c_str(), LLongString("a=1"), none, &response, &status), 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(response.View(), "hello world\n");
}

// A reply that arrives intact but has a status such as 301 or 404 gives result 2. The status
// output is filled all the same, so a caller can tell which one it was.
TEST_F(HttpClientTest, RedirectAndNotFound) {
  LLongString none, response;
  int status = 0;
  EXPECT_EQ(LHttpGetText(&m_wait, Plain("/old").c_str(), none, none, &response, &status), 2);
  EXPECT_EQ(status, 301);
  EXPECT_EQ(LHttpGetText(&m_wait, Tls("/missing").c_str(), none, none, &response, &status), 2);
  EXPECT_EQ(status, 404);
  EXPECT_NE(response.View().find("404"), std::string_view::npos);  // the error body stays available
  EXPECT_EQ(LHttpRequest(&m_wait, "GET", Plain("/missing").c_str(), none, none, &response, "", 5000), 2);

  // A failed download leaves an existing file untouched; no redirect is followed.
  std::string target = PathOf("kept.txt");
  // The file has content beforehand, so a download that emptied the target before it had seen the
  // status would be noticed.
  LTestWriteFile(target, "previous");
  EXPECT_EQ(LHttpDownloadToFile(&m_wait, Plain("/missing").c_str(), target.c_str()), 2);
  EXPECT_EQ(LHttpsDownloadToFile(&m_wait, Tls("/old").c_str(), target.c_str()), 2);
  EXPECT_EQ(LTestReadFile(target), "previous");
}

// The PUT is checked by the file that nginx stored, the POSTs by result and reply text.
TEST_F(HttpClientTest, UploadBodies) {
  std::string payload = RandomBytes(1 << 20, 3);
  LLongString none, response, body;
  // The view carries the length, because the random payload contains zero bytes.
  body.Append(std::string_view(payload));
  ASSERT_EQ(LHttpRequest(&m_wait, "PUT", Plain("/dav/up.bin").c_str(), none, body, &response, "application/octet-stream",
                         5000),
            0);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print a megabyte of binary data. The
  // other large comparisons do the same.
  EXPECT_TRUE(LTestReadFile(g_folder + "/www/dav/up.bin") == payload);

  // LHttpsPost judges the status: 200 from /post, 405 for a POST to a static file.
  LLongString form("a=1&b=2");
  ASSERT_EQ(LHttpsPost(&m_wait, Tls("/post").c_str(), form, &response, 5000, "application/x-www-form-urlencoded", ""), 0);
  EXPECT_EQ(response.View(), "posted\n");
  // The last argument is an additional header line, left empty in the call above. As with GET, the
  // server's error text remains readable after result 2.
  EXPECT_EQ(LHttpsPost(&m_wait, Tls("/hello.txt").c_str(), form, &response, 5000, "text/plain", "X-Test: 1"), 2);
  EXPECT_NE(response.View().find("405"), std::string_view::npos);
}

// All three downloads go to the same path, so each has to replace what the one before it left.
TEST_F(HttpClientTest, LargeDownloadsByteForByte) {
  std::string target = PathOf("big.bin");
  ASSERT_EQ(LHttpDownloadToFile(&m_wait, Plain("/big.bin").c_str(), target.c_str()), 0);
  EXPECT_TRUE(LTestReadFile(target) == g_big);
  ASSERT_EQ(LHttpsDownloadToFile(&m_wait, Tls("/big.bin").c_str(), target.c_str()), 0);
  EXPECT_TRUE(LTestReadFile(target) == g_big);
  // The target holds 8 MB at this point. A download that wrote into the file without shortening it
  // would leave old bytes behind, so an empty result proves that the old length is gone.
  ASSERT_EQ(LHttpsDownloadToFile(&m_wait, Tls("/empty.txt").c_str(), target.c_str()), 0);
  EXPECT_EQ(LTestReadFile(target), "");
  LLongString none, response;
  // The same 8 MB once more, this time collected in memory instead of in a file.
  ASSERT_EQ(LHttpRequest(&m_wait, "GET", Tls("/big.bin").c_str(), none, none, &response, "", 5000), 0);
  EXPECT_TRUE(response.View() == g_big);
}

TEST_F(HttpClientTest, DownloadToALockedFileFails) {
  std::string target = PathOf("locked.bin");
  LTestWriteFile(target, "mine");
  // flock belongs to the open file description, not to the process. A second open of the same file
  // within this test therefore meets the lock, and a read-only descriptor is enough to hold it.
  int fd = open(target.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(LHttpDownloadToFile(&m_wait, Plain("/hello.txt").c_str(), target.c_str()), 2);
  // Closing the only descriptor releases the lock. The content is read afterwards and must still
  // be the old one, so the download may not truncate the file before it has the lock.
  close(fd);
  EXPECT_EQ(LTestReadFile(target), "mine");
}

TEST_F(HttpClientTest, Http10RepliesWithoutLengthAreReadToTheEnd) {
  LLongString none, response;
  int status = 0;
  ASSERT_EQ(LHttpGetText(&m_wait, Python("/lines").c_str(), none, none, &response, &status), 0);
  EXPECT_EQ(status, 200);
  // The length is given because the text contains a zero: without it the view would end after the
  // 5 bytes "a\nb\r\n". The bytes after the zero show that the body is not cut there either.
  EXPECT_EQ(response.View(), std::string_view("a\nb\r\n\0tail", 10));
  ASSERT_EQ(LHttpRequest(&m_wait, "GET", Python("/lines").c_str(), none, none, &response, "", 5000), 0);
  EXPECT_EQ(response.View(), std::string_view("a\nb\r\n\0tail", 10));
  std::string target = PathOf("lines.bin");
  ASSERT_EQ(LHttpDownloadToFile(&m_wait, Python("/lines").c_str(), target.c_str()), 0);
  EXPECT_EQ(LTestReadFile(target), std::string("a\nb\r\n\0tail", 10));
}

// Returns the body of the last POST and removes the file, so that the next call cannot take an old
// upload for a new one. It must be called once after each successful POST.
std::string WaitForPosted() {
  std::string path = g_folder + "/py/posted.bin";
  // Waits at most 200 times 10 ms, about 2 seconds. Normally the file is there at the first look,
  // because the server renames it before it replies.
  for (int i = 0; i < 200 && access(path.c_str(), F_OK) != 0; ++i) usleep(10000);
  std::string bytes = LTestReadFile(path);
  unlink(path.c_str());
  return bytes;
}

TEST_F(HttpClientTest, MultipartUploadAndForm) {
  std::string content = RandomBytes(10000, 5);
  LTestWriteFile(PathOf("report.bin"), content);
  int status = 0;
  // The quote, the CR and the LF in the given name each become an underscore: re"port\r\n.bin is
  // sent as re_port__.bin. Unchanged, the quote would end the filename value and the line break
  // would start a new header line in the part.
  ASSERT_EQ(LHttpUploadFile(&m_wait, Python("/upload").c_str(), PathOf("report.bin").c_str(), "re\"port\r\n.bin",
                            "application/octet-stream", &status, 5000),
            0);
  EXPECT_EQ(status, 200);
  std::string boundary = kHttpUploadBoundary;
  std::string expected = "--" + boundary +
                         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"re_port__.bin\"\r\n"
                         "Content-Type: application/octet-stream\r\n\r\n" +
                         content + "\r\n--" + boundary + "--\r\n";
  // The server stores exactly as many bytes as Content-Length announced, so a length that is too
  // small for the multipart framing shows up here as a missing tail.
  EXPECT_TRUE(WaitForPosted() == expected);

  // An empty file: the part header and the closing line only.
  ASSERT_EQ(LHttpUploadFile(&m_wait, Python("/upload").c_str(), (g_folder + "/py/empty.bin").c_str(), "e.txt", "text/plain",
                            &status, 5000),
            0);
  // The 35 bytes are the closing line in the form expected above: CRLF, two dashes, boundary, two
  // dashes, CRLF. That is 8 bytes around a boundary of 27 characters, so a boundary of another
  // length needs another number here.
  EXPECT_EQ(WaitForPosted().size(), 35 + std::string("--" + boundary +
                                                     "\r\nContent-Disposition: form-data; name=\"file\"; "
                                                     "filename=\"e.txt\"\r\nContent-Type: text/plain\r\n\r\n")
                                             .size());
  // A local file that does not exist gives the same result 2 as a bad status.
  EXPECT_EQ(LHttpUploadFile(&m_wait, Python("/upload").c_str(), PathOf("absent").c_str(), "a", "b", &status, 5000), 2);

  // The form text is sent as given: %20 arrives as %20, so escaping is up to the caller.
  ASSERT_EQ(LHttpPostForm(&m_wait, Python("/form").c_str(), "name=a%20b&x=1", 5000), 0);
  EXPECT_EQ(WaitForPosted(), "name=a%20b&x=1");
}

// What goes on the wire, seen by a scripted server.
TEST(HttpRequestHead, WhatIsSent) {
  LBlockingWaitHandler wait;
  // Filled by the handler while a server runs. Each server below lives in its own block, and seen
  // is read only after that block has ended.
  std::string seen;
  auto capture = [&seen](int fd, const std::atomic<bool>&) {
    seen = LTestScriptedServer::ReadHead(fd);
    char body[64];
    struct pollfd p = {fd, POLLIN, 0};
    // The body may arrive after the head, so the handler waits up to 200 ms for more. The limit
    // lets it go on to the reply even when nothing further comes.
    if (poll(&p, 1, 200) > 0) {
      ssize_t n = read(fd, body, sizeof body);
      if (n > 0) seen.append(body, static_cast<size_t>(n));
    }
    LTestScriptedServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  };
  // The header text has no line break at its end; the client has to supply it, or the next header
  // would be joined to X-Two.
  LLongString headers("X-One: 1\r\nX-Two: 2"), body("data"), response;
  {
    LTestScriptedServer server(capture);
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1";
    // An empty content type leaves the Content-Type line out altogether, as the expected text
    // shows. The PUT below passes one and gets the line.
    ASSERT_EQ(LHttpRequest(&wait, "POST", url.c_str(), headers, body, &response, "", 5000), 0);
  }
  EXPECT_EQ(seen, "POST /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-One: 1\r\nX-Two: 2\r\nContent-Length: 4\r\n\r\ndata");
  EXPECT_EQ(response.View(), "ok");
  {
    LTestScriptedServer server(capture);
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/p";
    ASSERT_EQ(LHttpRequest(&wait, "PUT", url.c_str(), LLongString(), body, &response, "text/plain", 5000), 0);
  }
  EXPECT_EQ(seen, "PUT /p HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\ndata");
  // Control bytes in a URL never reach the wire.
  EXPECT_EQ(LHttpRequest(&wait, "GET", "http://127.0.0.1:1/a\r\nX-Evil: 1", LLongString(), body, &response, "", 100), 2);
  // A URL without "://" has no host: nothing to connect to.
  EXPECT_EQ(LHttpRequest(&wait, "GET", "127.0.0.1/x", LLongString(), body, &response, "", 100), 2);
}

// A server that answers the given head at once and then trickles one byte every 20 ms for as
// long as the client listens.
LTestScriptedServer::Handler Trickle(std::string head, char byte) {
  // head and byte are captured by value, because the handler is still in use after Trickle has
  // returned and its parameters are gone.
  return [head, byte](int fd, const std::atomic<bool>& stop) {
    LTestScriptedServer::ReadHead(fd);
    if (!LTestScriptedServer::WriteAll(fd, head)) return;
    // Ends when the server is told to stop or when a write fails because the client has gone.
    while (!stop && LTestScriptedServer::WriteAll(fd, std::string(1, byte))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
}

// Connects stream to the scripted server and makes one GET exchange on it; 3 when the
// connection failed.
int ExchangeWith(const LTestScriptedServer& server, LSocketStream& stream, LByteBuffer& reply, int* status,
                 int receiveTimeoutMs) {
  LBlockingWaitHandler wait;
  LResolvedHost host;
  // This call is given no port, so it is set by hand in the next line.
  LResolveHost(&host, "127.0.0.1");
  host.port = server.Port();
  // 3 keeps a failed connection apart from the 2 that the tests expect of a failed exchange.
  if (stream.ConnectToHost(&wait, "127.0.0.1", host, 2000) != 0) return 3;
  return LHttpExchange(&wait, &stream, "GET", "127.0.0.1", "/", "", nullptr, 0, status, &reply, 2000, receiveTimeoutMs);
}

// A call with a time-out ends by it however the server spreads its reply: the status line, a
// header line or the body trickled one byte at a time each fail as a time-out. Before, each byte
// started the time-out afresh, so such a server could hold a call for hours.
TEST(HttpClientDeadline, ATricklingServerCannotOutlastTheCallersTimeOut) {
  LBlockingWaitHandler wait;
  // Each head stops inside the part named beside it. With 20 ms per byte the 100000 bytes of the
  // body would take over 33 minutes, although the client never waits longer than about 20 ms for
  // the next byte. Only a limit on the whole call can end it after 300 ms.
  const std::vector<std::pair<const char*, LTestScriptedServer::Handler>> servers = {
      {"status line", Trickle("HTTP/1.1 200 ", 'O')},
      {"header line", Trickle("HTTP/1.1 200 OK\r\nX-Slow: ", 'a')},
      {"body", Trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 'b')},
  };
  for (const auto& [name, handler] : servers) {
    SCOPED_TRACE(name);
    {
      LTestScriptedServer server(handler);
      const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
      LLongString response;
      EXPECT_EQ(LHttpRequest(&wait, "GET", url.c_str(), LLongString(), LLongString(), &response, "", 300), 2);
    }
    {
      LTestScriptedServer server(handler);
      LSocketStream stream;
      LByteBuffer reply;
      int status = 0;
      // LHttpRequest shows only the result. The exchange on a stream of our own also shows the
      // reason, which tells a time-out from other failures.
      EXPECT_EQ(ExchangeWith(server, stream, reply, &status, 300), 2);
      EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
      EXPECT_EQ(stream.GetDeadline(), -1);  // the caller's stream is left as it was
    }
    {
      LTestScriptedServer server(handler);
      const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
      // 1 MB is far more than the server can trickle within 300 ms, so the call cannot end because
      // the buffer is full.
      std::vector<char> buffer(1 << 20);
      EXPECT_EQ(LHttpGet(&wait, url.c_str(), buffer.data(), buffer.size(), 300), 2);
    }
  }
}

// An announced length is not a reservation: the reply buffer holds what came, and a reply cut
// short fails.
TEST(HttpClientDeadline, AnAnnouncedLengthReservesNothing) {
  // The length must lie within the client's body limit. Otherwise the call would fail as
  // kHttpBodyTooLarge, and the missing bytes would never be noticed.
  LTestScriptedServer server(LTestScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 536870000\r\n\r\nsmall"));
  LSocketStream stream;
  LByteBuffer reply;
  int status = 0;
  EXPECT_EQ(ExchangeWith(server, stream, reply, &status, 5000), 2);
  // The head was read completely, so the status is known although the call fails later in the
  // body.
  EXPECT_EQ(status, 200);
  EXPECT_EQ(stream.LastError(), LNetError::kHttpTruncated);
  // Five bytes came, so a capacity of 1 MB or more could only stem from the announced length.
  EXPECT_LT(reply.Capacity(), uint64_t{1} << 20);
}

}  // namespace
