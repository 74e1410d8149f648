// The server on 127.0.0.1 with real clients (curl, python3 http.client, raw sockets): static files
// with ranges and conditional requests, keep-alive, the refusals of bad requests, bounded heads and
// bodies, slow senders, per-address limits, and pages with their sessions and admission rules.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/socket_stream.h"
#include "tests/web/server/web_server_fixture.h"
#include "web/server/request_text.h"
#include "web/server/static_files.h"

namespace {

class WebServerTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    thousand.resize(1000);
    for (size_t i = 0; i < thousand.size(); ++i) thousand[i] = static_cast<char>('a' + i % 26);
    LTestWriteFile(PathOf("www/data.bin"), thousand);
    LTestWriteFile(PathOf("www/s.css"), "body { color: #222; }\n");
    LTestWriteFile(PathOf("www/doc.pdf"), "%PDF-1.4 tiny\n");
    pages.Register("echo", [](LWebRequest& r) {
      r.PrintfShortTimeout("HTTP/1.1 200 OK\r\nContent-Length: %zu\r\n\r\n%s", strlen(r.Param("v", "-")), r.Param("v", "-"));
    }, kLPageNoFlags);
  }
  // Runs curl with the arguments; returns its standard output.
  std::string Curl(std::vector<std::string> args) {
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "10"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    EXPECT_EQ(LTestRun(argv, &out), 0);
    return out;
  }
  std::string Python(const std::string& script) {
    std::string out;
    EXPECT_EQ(LTestRun({"/usr/bin/python3", "-c", script, std::to_string(port)}, &out), 0) << script;
    return out;
  }

  // "logon" makes a session and answers its id; "main" answers "in" to a logged-on request.
  void RegisterLogonAndMain() {
    pages.Register("logon", [](LWebRequest& r) {
      r.CreateSession(false);
      r.SendStatus("200 OK", r.Session().Id(), false);
    }, kLPageNoFlags);
    pages.Register("main", [](LWebRequest& r) { r.SendStatus("200 OK", "in", false); }, kLPageNeedsSession);
  }

  std::string thousand;
};

TEST_F(WebServerTest, FilesRangesAndConditionalRequestsWithCurl) {
  StartServer();
  std::string whole = Curl({"-i", Url("/s.css")});
  EXPECT_EQ(StatusOf(whole), "HTTP/1.1 200 OK");
  for (const char* line : {"Content-Type: text/css", "Cache-Control: max-age=3600", "Accept-Ranges: bytes",
                           "X-Frame-Options: DENY", "X-Content-Type-Options: nosniff",
                           "Referrer-Policy: same-origin"})
    EXPECT_TRUE(HasHeader(whole, line)) << line << "\n" << whole;
  EXPECT_EQ(BodyOf(whole), "body { color: #222; }\n");

  struct stat st;
  stat(PathOf("www/s.css").c_str(), &st);
  char etag[48], modified[40];
  LMakeFileETag(etag, st.st_mtime, static_cast<uint64_t>(st.st_size));
  LMakeHttpDate(modified, st.st_mtime);
  EXPECT_TRUE(HasHeader(whole, std::string("ETag: \"") + etag + "\""));
  std::string lowerDate = modified;
  for (char& c : lowerDate) c = static_cast<char>(tolower(c));

  struct Case {
    std::string header;
    std::string status;
  };
  const Case conditional[] = {
      {std::string("If-None-Match: W/\"x\", \"") + etag + "\"", "HTTP/1.1 304 Not Modified"},
      {"If-Modified-Since: " + lowerDate, "HTTP/1.1 304 Not Modified"},
      {"If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT", "HTTP/1.1 200 OK"},
      {"If-None-Match: \"other\"", "HTTP/1.1 200 OK"},
  };
  for (const auto& c : conditional) {
    std::string reply = Curl({"-i", "-H", c.header, Url("/s.css")});
    EXPECT_EQ(StatusOf(reply), c.status) << c.header;
    if (c.status.find("304") != std::string::npos) {
      EXPECT_TRUE(HasHeader(reply, "Cache-Control: max-age=3600"));
    }
  }

  const std::pair<const char*, const char*> ranges[] = {
      {"0-99", "bytes 0-99/1000"}, {"-100", "bytes 900-999/1000"}, {"950-2000", "bytes 950-999/1000"}};
  for (const auto& [range, contentRange] : ranges) {
    std::string reply = Curl({"-i", "-r", range, Url("/data.bin")});
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 206 Partial Content") << range;
    EXPECT_TRUE(HasHeader(reply, std::string("Content-Range: ") + contentRange)) << reply;
    uint64_t first = 0, last = 0;
    LParseByteRange((std::string("bytes=") + range).c_str(), 1000, &first, &last);
    EXPECT_EQ(BodyOf(reply), thousand.substr(first, last - first + 1));
  }
  std::string unsatisfiable = Curl({"-i", "-r", "1000-", Url("/data.bin")});
  EXPECT_EQ(StatusOf(unsatisfiable), "HTTP/1.1 416 Requested Range Not Satisfiable");
  EXPECT_TRUE(HasHeader(unsatisfiable, "Content-Range: bytes */1000"));

  std::string pdf = Curl({"-i", Url("/doc.pdf")});
  EXPECT_TRUE(HasHeader(pdf, "Content-Disposition: attachment; filename=\"doc.pdf\"; filename*=UTF-8''doc.pdf")) << pdf;
  EXPECT_TRUE(HasHeader(pdf, "Cache-Control: max-age=0"));
  EXPECT_TRUE(HasHeader(pdf, "Content-Type: application/pdf"));
}

TEST_F(WebServerTest, AFileOfManyPiecesIsServedWholeAndInRangesOnAKeptConnection) {
  std::string large(300001, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 11);
  LTestWriteFile(PathOf("www/large.bin"), large);
  StartServer();
  std::string whole = Curl({"-i", Url("/large.bin")});
  EXPECT_EQ(StatusOf(whole), "HTTP/1.1 200 OK");
  EXPECT_TRUE(HasHeader(whole, "Content-Length: 300001"));
  EXPECT_TRUE(BodyOf(whole) == large) << BodyOf(whole).size();
  const std::pair<const char*, size_t> ranges[] = {{"70000-250000", 70000}, {"-100000", 200001}, {"1-", 1}};
  for (const auto& [range, first] : ranges) {
    std::string part = Curl({"-i", "-r", range, Url("/large.bin")});
    EXPECT_EQ(StatusOf(part), "HTTP/1.1 206 Partial Content") << range;
    const std::string body = BodyOf(part);
    EXPECT_TRUE(body == large.substr(first, body.size())) << range;
    EXPECT_EQ(body.size(), std::string(range) == "70000-250000" ? 180001u : large.size() - first) << range;
  }
  // The connection goes on after it: one connection for the file and the next request.
  EXPECT_EQ(Curl({"-o", "/dev/null", "-o", "/dev/null", "-w", "%{num_connects} ", Url("/large.bin"), Url("/s.css")}),
            "1 0 ");
}

// A small file is served from its copy in memory only while it is the file it was read from: a
// change of size, a file renamed over it with the same size and times, a link or nothing in its
// place, and a link on the way to it are each seen at the next request; ranges and conditional
// requests are answered from the copy. A file that has only just changed is not kept at all, so a
// change within the same step of the file system's clock cannot be missed.
TEST_F(WebServerTest, AFileServedFromMemoryIsAlwaysTheFileAsItIsNow) {
  settings.limits.fileSettledMs = 0;
  settings.limits.keptFileBytes = 262144;  // the large file too
  mkdir(PathOf("www/img").c_str(), 0700);
  LTestWriteFile(PathOf("www/kept.css"), "first version\n");
  LTestWriteFile(PathOf("www/img/nested.css"), "nested\n");
  LTestWriteFile(PathOf("outside.css"), "not for the web\n");
  std::string large(100001, 0);  // kept in a memory file, sent from it as from the file
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 9);
  LTestWriteFile(PathOf("www/large.bin"), large);
  StartServer();
  EXPECT_EQ(BodyOf(Get("/kept.css")), "first version\n");
  EXPECT_EQ(BodyOf(Get("/img/nested.css")), "nested\n");
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_TRUE(BodyOf(Get("/large.bin")) == large);
    EXPECT_TRUE(BodyOf(Get("/large.bin", "Range: bytes=70000-70099\r\n")) == large.substr(70000, 100));
  }
  EXPECT_EQ(server->FileCache().Count(), 3u);
  large[5] ^= 1;
  large += "longer";
  LTestWriteFile(PathOf("www/large.bin"), large);
  EXPECT_TRUE(BodyOf(Get("/large.bin")) == large);
  const std::string part = Get("/kept.css", "Range: bytes=6-12\r\n");
  EXPECT_EQ(StatusOf(part), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(BodyOf(part), "version");
  const std::string whole = Get("/kept.css");
  const size_t tagAt = whole.find("ETag: ");
  ASSERT_NE(tagAt, std::string::npos);
  const std::string tag = whole.substr(tagAt + 6, whole.find("\r\n", tagAt) - tagAt - 6);
  EXPECT_EQ(StatusOf(Get("/kept.css", "If-None-Match: " + tag + "\r\n")), "HTTP/1.1 304 Not Modified");

  LTestWriteFile(PathOf("www/kept.css"), "second, longer version\n");
  // The head too is the new file's, not the one made when the copy was read.
  const std::string second = Get("/kept.css");
  EXPECT_EQ(BodyOf(second), "second, longer version\n");
  EXPECT_TRUE(HasHeader(second, "Content-Length: 23")) << second;
  EXPECT_FALSE(HasHeader(second, "ETag: " + tag)) << second;

  // The same size and times, but another file.
  struct stat before;
  ASSERT_EQ(stat(PathOf("www/kept.css").c_str(), &before), 0);
  LTestWriteFile(PathOf("www/new.tmp"), "third!, longer version\n");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, PathOf("www/new.tmp").c_str(), times, 0), 0);
  ASSERT_EQ(rename(PathOf("www/new.tmp").c_str(), PathOf("www/kept.css").c_str()), 0);
  EXPECT_EQ(BodyOf(Get("/kept.css")), "third!, longer version\n");

  ASSERT_EQ(unlink(PathOf("www/kept.css").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("outside.css").c_str(), PathOf("www/kept.css").c_str()), 0);
  EXPECT_EQ(StatusOf(Get("/kept.css")), "HTTP/1.1 404 Not Found");
  ASSERT_EQ(unlink(PathOf("www/kept.css").c_str()), 0);
  EXPECT_EQ(StatusOf(Get("/kept.css")), "HTTP/1.1 404 Not Found");

  // The folder moved away and a link put in its place: the same file, now reached through a link.
  ASSERT_EQ(rename(PathOf("www/img").c_str(), PathOf("img").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("img").c_str(), PathOf("www/img").c_str()), 0);
  EXPECT_EQ(StatusOf(Get("/img/nested.css")), "HTTP/1.1 404 Not Found");
  server->Stop();

  // With the settling time the service has, files written a moment ago are served but not kept:
  // rewritten in place with the same size at once, the new bytes are served.
  settings.limits.fileSettledMs = LWebServerLimits().fileSettledMs;
  LTestWriteFile(PathOf("www/fresh.css"), "AAAA\n");
  StartServer();
  EXPECT_EQ(BodyOf(Get("/fresh.css")), "AAAA\n");
  LTestWriteFile(PathOf("www/fresh.css"), "BBBB\n");
  EXPECT_EQ(BodyOf(Get("/fresh.css")), "BBBB\n");
  EXPECT_EQ(server->FileCache().Count(), 0u);
}

// Descriptors of this process that are open on path.
int WebServerTestOpenOn(const std::string& path) {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  while (struct dirent* entry = readdir(folder)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) ++count;
  }
  closedir(folder);
  return count;
}

// A large file is sent from itself, and its descriptor stays open on its connection for the next
// requests, but every request gets the file as it is now: rewritten in place, another file
// renamed over it with the same size and times, a link, nothing or a folder in its place; a
// writer's lock is still waited for; the descriptor goes when the connection ends.
TEST_F(WebServerTest, AFileHeldOpenOnItsConnectionIsAlwaysTheFileAsItIsNow) {
  std::string large(100001, 0);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 9);
  const std::string path = PathOf("www/large.bin");
  LTestWriteFile(path, large);
  LTestWriteFile(PathOf("www/other.bin"), std::string(50000, 'o'));
  LTestWriteFile(PathOf("outside.bin"), std::string(100001, 'x'));
  StartServer();
  const int kept = LTestConnect(port);
  ASSERT_GE(kept, 0);
  const auto get = [&](const std::string& name, const std::string& headers = "") {
    EXPECT_TRUE(LTestSendAll(kept, "GET /" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n"));
    return LTestReadReply(kept, 5000);
  };
  EXPECT_TRUE(BodyOf(get("large.bin")) == large);
  EXPECT_EQ(WebServerTestOpenOn(path), 1);  // held between requests
  EXPECT_TRUE(BodyOf(get("large.bin")) == large);

  large[7] ^= 1;
  large += "longer";
  LTestWriteFile(path, large);  // in place
  EXPECT_TRUE(BodyOf(get("large.bin")) == large);
  EXPECT_TRUE(BodyOf(get("large.bin", "Range: bytes=99990-100006\r\n")) == large.substr(99990));

  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string renamed = large;
  renamed[0] ^= 1;
  LTestWriteFile(PathOf("www/new.tmp"), renamed);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, PathOf("www/new.tmp").c_str(), times, 0), 0);
  ASSERT_EQ(rename(PathOf("www/new.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(BodyOf(get("large.bin")) == renamed);

  // A writer's lock: the held file is locked for each request like any other, and counts as
  // missing when it cannot be locked within a second.
  const int writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(StatusOf(get("large.bin")), "HTTP/1.1 404 Not Found");
  // A file renamed over it while the writer still holds the old one is the file now.
  renamed[1] ^= 1;
  LTestWriteFile(PathOf("www/new.tmp"), renamed);
  ASSERT_EQ(rename(PathOf("www/new.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(BodyOf(get("large.bin")) == renamed);
  close(writer);
  EXPECT_TRUE(BodyOf(get("large.bin")) == renamed);

  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(symlink(PathOf("outside.bin").c_str(), path.c_str()), 0);
  EXPECT_EQ(StatusOf(get("large.bin")), "HTTP/1.1 404 Not Found");
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(StatusOf(get("large.bin")), "HTTP/1.1 404 Not Found");
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(StatusOf(get("large.bin")), "HTTP/1.1 404 Not Found");
  ASSERT_EQ(rmdir(path.c_str()), 0);
  LTestWriteFile(path, large);
  EXPECT_TRUE(BodyOf(get("large.bin")) == large);
  EXPECT_EQ(BodyOf(get("other.bin")), std::string(50000, 'o'));
  EXPECT_EQ(WebServerTestOpenOn(path), 0);  // one file held at a time
  EXPECT_TRUE(BodyOf(get("large.bin")) == large);

  close(kept);
  for (int i = 0; i < 500 && server->ActiveConnections() > 0; ++i) usleep(10000);
  EXPECT_EQ(server->ActiveConnections(), 0);
  EXPECT_EQ(WebServerTestOpenOn(path), 0);
}

TEST_F(WebServerTest, KeepAliveForHttp11AndCloseForHttp10) {
  StartServer();
  // curl reuses its connection for the second file: 0 new connections for it. A 404 keeps it too.
  std::string counts = Curl({"-o", "/dev/null", "-o", "/dev/null", "-o", "/dev/null", "-w", "%{num_connects} ",
                             Url("/s.css"), Url("/missing.gif"), Url("/data.bin")});
  EXPECT_EQ(counts, "1 0 0 ");

  bool closed = false;
  std::string reply = LTestExchange(port, "GET /s.css HTTP/1.0\r\n\r\n", 3000, "127.0.0.1", &closed);
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK");
  EXPECT_TRUE(closed);

  int fd = LTestConnect(port);
  ASSERT_TRUE(LTestSendAll(fd, "GET /s.css HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(StatusOf(LTestReadReply(fd, 3000)), "HTTP/1.1 200 OK");
  ASSERT_TRUE(LTestSendAll(fd, "GET /echo?v=again HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(BodyOf(LTestReadReply(fd, 3000)), "again");
  close(fd);

  // Requests sent together are answered one after another, each with its own query.
  reply = LTestExchange(port,
                        "GET /echo?v=first HTTP/1.1\r\nHost: x\r\n\r\n\r\nGET /echo?v=second HTTP/1.1\r\nHost: x\r\n"
                        "Connection: close\r\n\r\n",
                        3000, "127.0.0.1", &closed);
  EXPECT_NE(reply.find("\r\n\r\nfirst"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\r\n\r\nsecond"), std::string::npos) << reply;
  EXPECT_LT(reply.find("first"), reply.find("second"));
  EXPECT_TRUE(closed);
}

// Every reply says how it ends: a body has its Content-Length whether or not the connection then
// closes, and a connection that closes says "Connection: close" in the reply before it, so a client
// tells a whole reply from a cut one. A kept connection carries the next request.
TEST_F(WebServerTest, EveryReplyHasItsLengthAndSaysWhenTheConnectionCloses) {
  pages.Register("page", [](LWebRequest& r) {
    r.WritePageHeader("", "A Page", "", "");
    r.Printf("<p>%s</p>", std::string(3000, 'x').c_str());
    r.EndHtmlPage();
  }, kLPageNoFlags);
  StartServer();
  struct stat st;
  stat(PathOf("www/s.css").c_str(), &st);
  char etag[48];
  LMakeFileETag(etag, st.st_mtime, static_cast<uint64_t>(st.st_size));
  const std::string match = std::string("If-None-Match: \"") + etag + "\"\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
    bool closes;
  };
  const Case cases[] = {
      {"dynamic, kept", "GET /page HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", false},
      {"dynamic, close", "GET /page HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", true},
      {"dynamic, HTTP/1.0", "GET /page HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true},
      {"static, kept", "GET /s.css HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", false},
      {"static, close", "GET /s.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", true},
      {"missing file, close", "GET /none.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 404 Not Found", true},
      {"304, kept", "GET /s.css HTTP/1.1\r\nHost: x\r\n" + match + "\r\n", "HTTP/1.1 304 Not Modified", false},
      {"304, close", "GET /s.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + match + "\r\n",
       "HTTP/1.1 304 Not Modified", true},
      {"HEAD", "HEAD /s.css HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 501 Not Implemented", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = LTestConnect(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(LTestSendAll(fd, c.request));
    const std::string reply = LTestReadReply(fd, 5000);
    EXPECT_EQ(StatusOf(reply), c.status) << reply.substr(0, 600);
    const bool notModified = strstr(c.status, " 304 ") != nullptr;
    const size_t at = reply.find("\r\nContent-Length: ");
    if (!notModified) {
      ASSERT_NE(at, std::string::npos) << reply.substr(0, 600);
      EXPECT_EQ(BodyOf(reply).size(), strtoul(reply.c_str() + at + 18, nullptr, 10));
    }
    EXPECT_EQ(HasHeader(reply, "Connection: close"), c.closes) << reply.substr(0, 600);
    EXPECT_EQ(reply.find("\r\nConnection: close\r\n"), reply.rfind("\r\nConnection: close\r\n"));
    if (c.closes) {
      bool closed = false;
      EXPECT_EQ(LTestReadAll(fd, 5000, &closed), "");
      EXPECT_TRUE(closed);
    } else {
      ASSERT_TRUE(LTestSendAll(fd, "GET /echo?v=next HTTP/1.1\r\nHost: x\r\n\r\n"));
      EXPECT_EQ(BodyOf(LTestReadReply(fd, 5000)), "next");
    }
    close(fd);
  }
}

// The bounds of a head line hold alike for a head that has arrived whole when the request begins
// and for one that arrives in pieces.
TEST_F(WebServerTest, HeadLineBoundsHoldForWholeAndPiecemealHeads) {
  settings.limits.maxLineBytes = 64;
  StartServer();
  const std::string fits = "GET /echo?v=" + std::string(64 - 21, 'f') + " HTTP/1.1";  // 64 bytes
  const std::string header = "X-Pad: " + std::string(64 - 7, 'p');                   // 64 bytes
  ASSERT_EQ(fits.size(), 64u);
  struct Case {
    std::string first, rest;  // the rest follows after a pause
    std::string status;
  };
  const Case cases[] = {
      {fits + "\r\n" + header + "\r\nConnection: close\r\n\r\n", "", "HTTP/1.1 200 OK"},
      {fits + "\r\n" + header, "\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK"},
      {fits + "x\r\nConnection: close\r\n\r\n", "", "HTTP/1.1 414 URI Too Long"},
      {fits + "x", "\r\nConnection: close\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
      {fits + "\r\n" + header + "x\r\n\r\n", "", "HTTP/1.1 431 Request Header Fields Too Large"},
      {fits + "\r\n" + header + "x", "\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {fits + "\n" + header + "\nConnection: close\n\n", "", "HTTP/1.1 200 OK"},  // bare line feeds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + "|" + c.rest);
    int fd = LTestConnect(port);
    ASSERT_TRUE(LTestSendAll(fd, c.first));
    if (!c.rest.empty()) {
      usleep(100000);
      (void)LTestSendAll(fd, c.rest);  // a refusal may have closed the connection already
    }
    bool closed = false;
    const std::string reply = LTestReadAll(fd, 3000, &closed);
    close(fd);
    EXPECT_EQ(StatusOf(reply), c.status);
    EXPECT_TRUE(closed);
  }
}

TEST_F(WebServerTest, BadRequestsGetTheirStatusAndAClosedConnection) {
  settings.limits.maxBodyBytes = 1000;
  settings.limits.rates.connectionShort = 1000;  // the probes below would block the address otherwise
  StartServer();
  std::atomic<int> calls{0};
  pages.Register("form", [&](LWebRequest& r) {
    ++calls;
    r.SendStatus("200 OK", "ok", false);
  }, kLPageNoFlags);
  static const char kNulInHost[] = "GET /form HTTP/1.1\r\nHost: 127.0.0.1\0evil.example\r\n\r\n";
  static const char kNulInHeader[] = "GET /form HTTP/1.1\r\nX-A: a\0b\r\n\r\n";
  std::string manyHeaders;
  for (int i = 0; i < 101; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  struct Case {
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      {"HEAD / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      {"OPTIONS * HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      {"GET /wp-admin HTTP/1.1\r\n", "HTTP/1.1 404 Not Found"},  // answered before any header
      {"GET /shell.PHP HTTP/1.1\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /a/../data.bin HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /a/%2e%2e/data.bin HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET data.bin HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
      {"GET /x?" + std::string(300, 'a') + "=1 HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /%2f" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
      {"GET /s.css HTTP/1.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"GET /s.css HTTP/1.1\r\n" + manyHeaders + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"GET /s.css HTTP/1.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /s.css HTTP/1.1\r\nX-A: 1\r\n folded\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /form HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 6\r\n\r\nabcdef", "HTTP/1.1 400 Bad Request"},
      {"POST /form HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /form HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nv=1\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      {"POST /form HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
      {"GET /form HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /form HTTP/1.1\r\nHost: 127.0.0.1\r\nhost: 127.0.0.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {std::string(kNulInHost, sizeof kNulInHost - 1), "HTTP/1.1 400 Bad Request"},
      {std::string(kNulInHeader, sizeof kNulInHeader - 1), "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& c : cases) {
    bool closed = false;
    std::string reply = LTestExchange(port, c.request, 3000, "127.0.0.1", &closed);
    EXPECT_EQ(StatusOf(reply), c.status) << c.request.substr(0, 60);
    EXPECT_TRUE(closed) << c.request.substr(0, 60);
  }
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(BodyOf(Get("/form")), "ok");
  // The probes raised the address's connection counts.
  uint32_t shortCount = 0, longCount = 0;
  ASSERT_TRUE(server->ConnectionTable().GetCounts(htonl(INADDR_LOOPBACK), &shortCount, &longCount));
  EXPECT_GE(shortCount, 64u);
}

TEST_F(WebServerTest, AMegabyteRequestLineIsCutOffAtTheBound) {
  StartServer();
  int fd = LTestConnect(port);
  std::string line = "GET /" + std::string(1 << 20, 'x');
  // The server stops reading at the bound and answers; the rest of the send may fail.
  send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  bool closed = false;
  std::string reply = LTestReadAll(fd, 3000, &closed);
  close(fd);
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 414 URI Too Long");
}

TEST_F(WebServerTest, PythonClientHeadersInAnyCaseAndChunkedBodies) {
  StartServer();
  std::string out = Python(
      "import http.client, sys\n"
      "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=5)\n"
      "c.putrequest('POST', '/echo', skip_accept_encoding=True)\n"
      "c.putheader('content-length', '3')\n"
      "c.putheader('content-type', 'application/x-www-form-urlencoded')\n"
      "c.endheaders(b'v=7')\n"
      "r = c.getresponse()\n"
      "print(r.status, r.read().decode())\n"
      "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=5)\n"
      "c.request('POST', '/echo', body=iter([b'v=', b'8']), encode_chunked=True)\n"
      "r = c.getresponse()\n"
      "print(r.status, r.getheader('Connection'))\n");
  EXPECT_EQ(out, "200 7\n501 close\n");
}

TEST_F(WebServerTest, ByteAtATimeSendersAreServedWithinTheHeadBoundAndCutOffAfterIt) {
  // The bound is wide beside the first head's dribble (30 bytes, 1 ms apart) so that a loaded
  // machine's late wake-ups cannot push it past the bound; the second dribble needs 13 s.
  settings.limits.headMs = 2500;
  StartServer();
  auto dribble = [&](const std::string& request, int gapMs, bool* closed) {
    int fd = LTestConnect(port);
    for (char c : request) {
      if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
      usleep(static_cast<useconds_t>(gapMs * 1000));
    }
    std::string reply = LTestReadAll(fd, 3000, closed);
    close(fd);
    return reply;
  };
  bool closed = false;
  EXPECT_EQ(BodyOf(dribble("GET /echo?v=slow HTTP/1.0\r\n\r\n", 1, &closed)), "slow");
  // One byte every 100 ms never finishes the head: the connection ends at the head's deadline.
  auto start = std::chrono::steady_clock::now();
  std::string reply = dribble("GET /echo?v=slower HTTP/1.1\r\nX-Pad: " + std::string(100, 'p') + "\r\n\r\n", 100, &closed);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply, "");
  EXPECT_TRUE(closed);
  EXPECT_LT(seconds, 10.0);  // far short of the whole dribble (13 s): it was cut off
}

TEST_F(WebServerTest, AnIdleConnectionIsClosed) {
  settings.limits.idleMs = 300;
  StartServer();
  int fd = LTestConnect(port);
  bool closed = false;
  EXPECT_EQ(LTestReadAll(fd, 3000, &closed), "");
  EXPECT_TRUE(closed);
  close(fd);
}

TEST_F(WebServerTest, ConnectionsPerAddressAreCappedAndOtherAddressesStillServed) {
  settings.limits.maxPerAddress = 4;
  StartServer();
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(LTestConnect(port, "127.0.0.3"));
  ASSERT_TRUE(LTestSendAll(held[0], "GET /echo?v=held HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(BodyOf(LTestReadReply(held[0], 3000)), "held");  // all four are being served
  bool closed = false;
  std::string refused = LTestExchange(port, "GET /s.css HTTP/1.0\r\n\r\n", 3000, "127.0.0.3", &closed);
  EXPECT_EQ(StatusOf(refused), "HTTP/1.1 429 Too Many Requests");
  EXPECT_TRUE(HasHeader(refused, "Retry-After: 30")) << refused;
  EXPECT_TRUE(closed);
  EXPECT_EQ(StatusOf(Get("/s.css", "", "127.0.0.4")), "HTTP/1.1 200 OK");
  for (int fd : held) close(fd);
}

TEST_F(WebServerTest, ConnectionThreadsServeOneConnectionAfterAnotherAndEndWhenLongSpare) {
  settings.limits.maxConnections = 2;
  StartServer();
  auto waitForNoConnection = [&] {
    for (int i = 0; i < 500 && server->ActiveConnections() > 0; ++i) usleep(10000);
    ASSERT_EQ(server->ActiveConnections(), 0);
  };
  // More connections than places, one after another: each place comes back while its thread
  // waits as a spare; the thread that serves and the one spare it started serve them all.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(StatusOf(Get("/s.css")), "HTTP/1.1 200 OK") << i;
    waitForNoConnection();
  }
  EXPECT_EQ(server->ConnectionThreads(), 2);
  // Stop ends the waiting spares at once.
  auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  EXPECT_EQ(server->ConnectionThreads(), 0);

  // A spare that waits longer than its time ends by itself, but for the last one, which accepts
  // the next connection.
  settings.limits.spareThreadMs = 100;
  StartServer();
  ASSERT_EQ(StatusOf(Get("/s.css")), "HTTP/1.1 200 OK");
  for (int i = 0; i < 500 && server->ConnectionThreads() > 1; ++i) usleep(10000);
  EXPECT_EQ(server->ConnectionThreads(), 1);
  EXPECT_EQ(StatusOf(Get("/s.css")), "HTTP/1.1 200 OK");
}

TEST_F(WebServerTest, TheConnectionRateLimitRefusesAndForgives) {
  settings.limits.rates.connectionShort = 10;
  StartServer();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(StatusOf(Get("/s.css", "", "127.0.0.5")), "HTTP/1.1 200 OK") << i;
  bool closed = false;
  std::string refused = LTestExchange(port, "GET /s.css HTTP/1.0\r\n\r\n", 3000, "127.0.0.5", &closed);
  EXPECT_EQ(StatusOf(refused), "HTTP/1.1 429 Too Many Requests");
  EXPECT_TRUE(HasHeader(refused, "Retry-After: 30")) << refused;
  EXPECT_TRUE(closed);
  now += 90000;
  EXPECT_EQ(StatusOf(Get("/s.css", "", "127.0.0.5")), "HTTP/1.1 200 OK");
}

TEST_F(WebServerTest, ABodySentToAFileEndsTheConnectionAndNeverRunsAsARequest) {
  std::atomic<int> echoed{0};
  pages.Register("smuggled", [&](LWebRequest& r) {
    ++echoed;
    r.SendStatus("200 OK", "smuggled", false);
  }, kLPageNoFlags);
  StartServer();
  const std::string inner = "GET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (const char* method : {"GET", "POST"}) {
    bool closed = false;
    std::string reply = LTestExchange(port,
                                      std::string(method) + " /s.css HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                          std::to_string(inner.size()) + "\r\n\r\n" + inner,
                                      3000, "127.0.0.1", &closed);
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << method;
    EXPECT_EQ(reply.find("smuggled"), std::string::npos) << method << "\n" << reply;
    EXPECT_TRUE(closed) << method;
  }
  EXPECT_EQ(echoed.load(), 0);
  EXPECT_EQ(StatusOf(Get("/s.css")), "HTTP/1.1 200 OK");
}

// A client still sending the body of a refused request can send it on and then read the refusal:
// the server reads and drops the rest instead of resetting the connection.
TEST_F(WebServerTest, ARefusedRequestsBodyIsDrainedSoItsClientReadsTheRefusal) {
  settings.limits.maxBodyBytes = 1000;
  StartServer();
  int fd = LTestConnect(port);
  ASSERT_TRUE(LTestSendAll(fd, "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3000\r\n\r\n"));
  for (int piece = 0; piece < 3; ++piece) {
    usleep(60000);
    EXPECT_TRUE(LTestSendAll(fd, std::string(1000, 'v'))) << piece;
  }
  bool closed = false;
  const std::string reply = LTestReadAll(fd, 3000, &closed);
  close(fd);
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 413 Content Too Large");
  EXPECT_TRUE(closed);
}

TEST_F(WebServerTest, LinksOutOfTheWebRootAreNotFollowed) {
  LTestWriteFile(PathOf("secret.txt"), "secret");
  mkdir(PathOf("outside").c_str(), 0700);
  LTestWriteFile(PathOf("outside/in.txt"), "outside");
  mkdir(PathOf("www/sub").c_str(), 0700);
  LTestWriteFile(PathOf("www/sub/ok.txt"), "fine");
  ASSERT_EQ(symlink(PathOf("secret.txt").c_str(), PathOf("www/abs.txt").c_str()), 0);
  ASSERT_EQ(symlink("../secret.txt", PathOf("www/rel.txt").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("outside").c_str(), PathOf("www/linkdir").c_str()), 0);
  ASSERT_EQ(symlink("sub/ok.txt", PathOf("www/inside.txt").c_str()), 0);
  mkfifo(PathOf("www/pipe").c_str(), 0600);
  StartServer();
  EXPECT_EQ(BodyOf(Get("/sub/ok.txt")), "fine");
  for (const char* path : {"/abs.txt", "/rel.txt", "/linkdir/in.txt", "/inside.txt", "/sub", "/pipe", "/sub//ok.txt",
                           "/sub/./ok.txt", "/.hidden", "/"}) {
    std::string reply = Get(path);
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 404 Not Found") << path;
    EXPECT_EQ(reply.find("secret"), std::string::npos);
  }
}

TEST_F(WebServerTest, PagesGetQueryAndBodyAndThePostMapReadsItsOwnBody) {
  std::string seen;
  pages.Register("", [&](LWebRequest& r) { r.SendStatus("200 OK", "root", false); }, kLPageNoFlags);
  pages.Register("invoiceprop", [&](LWebRequest& r) {
    seen = std::string(r.Param("a")) + "|" + r.Param("b") + "|" + std::to_string(r.Params().Count());
    r.SendStatus("200 OK", "ok", false);
  }, kLPageNoFlags);
  pages.RegisterPost("loadbankstatement", [&](LWebRequest& r) {
    char body[6] = {};
    EXPECT_EQ(r.Stream()->ReceiveExact(r.Connection(), body, 5, 2000), 0);
    seen = body;
    r.SendStatus("200 OK", "uploaded", true);
  }, kLPageNoFlags);
  StartServer();
  EXPECT_EQ(BodyOf(Get("/")), "root");
  std::string reply = LTestExchange(
      port, "POST /invoiceprop?a=1 HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n"
            "Connection: close\r\n\r\nb=x+y&a=2");
  EXPECT_EQ(BodyOf(reply), "ok");
  // Both values of a are kept; which one a look-up finds is not promised.
  EXPECT_TRUE(seen == "1|x y|3" || seen == "2|x y|3") << seen;
  reply = LTestExchange(port, "POST /loadbankstatement HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(BodyOf(reply), "uploaded");
  EXPECT_EQ(seen, "hello");
}

// A body gives form fields only when its Content-Type says it holds them; the browser's own
// posts (forms and the scripts' requests) are form-urlencoded, and an upload's multipart body is
// read by its upload page. A body that claims more bytes than come is cut off unread, and bytes
// past the claimed length are a new request, never form fields.
TEST_F(WebServerTest, RequestBodiesAreReadByTheirContentType) {
  settings.limits.bodyBaseMs = 300;
  std::atomic<int> calls{0};
  std::string seen;
  pages.Register("fields", [&](LWebRequest& r) {
    ++calls;
    seen = std::string(r.Param("a")) + "|" + r.Param("b") + "|" + std::to_string(r.Params().Count());
    r.SendStatus("200 OK", seen.c_str(), false);
  }, kLPageNoFlags);
  StartServer();
  const std::string multipart =
      "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ\r\nContent-Disposition: form-data; "
      "name=\"b\"\r\n\r\nx y\r\n--XyZ--\r\n";
  struct Case {
    const char* type;  // null: no Content-Type header
    std::string body;
    const char* fields;
  };
  const Case cases[] = {
      {"application/x-www-form-urlencoded", "a=1&b=x+y", "1|x y|2"},
      {"Application/X-WWW-Form-Urlencoded; charset=UTF-8", "a=%C3%A9&b=%0D%0A", "\xC3\xA9|\r\n|2"},
      {"multipart/form-data; boundary=XyZ", multipart, "||0"},
      {"application/json", "{\"a\":\"1\",\"b\":\"2\"}", "||0"},
      {"text/plain", "a=1&b=2", "||0"},
      {"application/x-www-form-urlencodedx", "a=1&b=2", "||0"},
      {"", "a=1&b=2", "||0"},
      {nullptr, "a=1&b=2", "||0"},
  };
  for (const auto& c : cases) {
    std::string request = "POST /fields HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (c.type) request += std::string("Content-Type: ") + c.type + "\r\n";
    request += "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
    const std::string reply = LTestExchange(port, request);
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << (c.type ? c.type : "none");
    EXPECT_EQ(BodyOf(reply), c.fields) << (c.type ? c.type : "none");
  }

  // Fewer bytes than the length claims: the page never runs and the connection ends.
  const int before = calls.load();
  bool closed = false;
  std::string reply = LTestExchange(port,
                                    "POST /fields HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: 50\r\n\r\na=1&b=2",
                                    3000, "127.0.0.1", &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(reply.find("1|2"), std::string::npos) << reply;
  EXPECT_EQ(calls.load(), before);
  // More bytes than it claims: the page gets the claimed bytes only, and the rest is no request.
  closed = false;
  reply = LTestExchange(port,
                        "POST /fields HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=1&b=2\r\n\r\n",
                        3000, "127.0.0.1", &closed);
  EXPECT_EQ(BodyOf(reply).substr(0, 4), "1||1") << reply;
  EXPECT_EQ(reply.find("|2|"), std::string::npos) << reply;
  EXPECT_TRUE(closed);
  EXPECT_EQ(calls.load(), before + 1);
}

TEST_F(WebServerTest, SessionsAndTheAdmissionRulesOfThePageFlags) {
  pages.Register("logon", [](LWebRequest& r) {
    ASSERT_TRUE(r.CreateSession(false));
    r.Session().SetValue("user", "ann@example.com");
    r.SendStatus("200 OK", r.Session().CsrfToken(), false);
  }, kLPageNoFlags);
  pages.Register("main", [](LWebRequest& r) { r.SendStatus("200 OK", r.Session().GetValue("user"), false); },
                 kLPageNeedsSession);
  std::atomic<int> changes{0};
  pages.Register("itemdelete", [&](LWebRequest& r) {
    ++changes;
    r.SendStatus("200 OK", "deleted", false);
  }, kLPageNeedsSession | kLPageChangesData);
  // A page that serves every session and changes data only for an admitted data change.
  pages.Register("report", [](LWebRequest& r) { r.SendStatus("200 OK", r.MayChangeData() ? "store" : "view", false); },
                 kLPageNeedsSession | kLPageChangesIfAdmitted);
  StartServer();

  // Without a session: the logon page, with the way back.
  std::string reply = Get("/main?x=1");
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 302 Found");
  EXPECT_TRUE(HasHeader(reply, "Location: logon?onok=main%3Fx%3D1")) << reply;

  reply = Get("/logon");
  std::string token = BodyOf(reply);
  size_t at = reply.find("Set-Cookie: quillmere_sess=");
  ASSERT_NE(at, std::string::npos) << reply;
  std::string cookieLine = reply.substr(at, reply.find("\r\n", at) - at);
  EXPECT_NE(cookieLine.find("; HttpOnly; SameSite=Lax; Path=/"), std::string::npos) << cookieLine;
  EXPECT_EQ(cookieLine.find("Secure"), std::string::npos);
  std::string id = cookieLine.substr(27, cookieLine.find(';') - 27);
  ASSERT_TRUE(LWebSessionStore::IsWellFormedId(id.c_str()));
  std::string cookie = "Cookie: quillmere_sess=" + id + "\r\n";

  // curl with the cookie: logged on; the address is trusted from now on.
  EXPECT_EQ(Curl({"-H", "Cookie: other=1; quillmere_sess=" + id, Url("/main")}), "ann@example.com");
  EXPECT_TRUE(server->ConnectionTable().IsTrusted(htonl(INADDR_LOOPBACK)));

  auto post = [&](const std::string& headers, const std::string& body) {
    return StatusOf(LTestExchange(port, "POST /itemdelete HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                            headers + "Content-Type: application/x-www-form-urlencoded\r\n" +
                                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
  };
  const std::string good = "csrftoken=" + token;
  const std::string origin = "Origin: http://127.0.0.1\r\n";
  EXPECT_EQ(StatusOf(Get("/itemdelete?" + good, cookie + origin)), "HTTP/1.1 403 Forbidden");  // GET
  EXPECT_EQ(post(origin, good), "HTTP/1.1 403 Forbidden");                                    // no session
  EXPECT_EQ(post(cookie + origin, "csrftoken=wrong"), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(post(cookie, good), "HTTP/1.1 403 Forbidden");  // neither Origin nor Sec-Fetch-Site
  EXPECT_EQ(post(cookie + "Origin: http://evil.example\r\n", good), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(post(cookie + "Sec-Fetch-Site: cross-site\r\n" + origin, good), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(changes.load(), 0);
  EXPECT_EQ(post(cookie + origin, good), "HTTP/1.1 200 OK");
  EXPECT_EQ(post(cookie + "Sec-Fetch-Site: same-origin\r\n", good), "HTTP/1.1 200 OK");
  EXPECT_EQ(changes.load(), 2);

  // The page's answer, by what the request is: only a trusted change from a user who is no viewer
  // may store.
  auto report = [&](const std::string& headers, const std::string& body) {
    return BodyOf(LTestExchange(port, "POST /report HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                          headers + "Content-Type: application/x-www-form-urlencoded\r\n" +
                                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
  };
  EXPECT_EQ(StatusOf(Get("/report")), "HTTP/1.1 302 Found");
  EXPECT_EQ(BodyOf(Get("/report?" + good, cookie + origin)), "view");
  EXPECT_EQ(report(cookie + origin, "csrftoken=wrong"), "view");
  EXPECT_EQ(report(cookie + "Sec-Fetch-Site: cross-site\r\n", good), "view");
  EXPECT_EQ(report(cookie + origin, good), "store");
  // A keep-alive connection's next request starts without the last one's admission.
  const std::string twice = LTestExchange(
      port, "POST /report HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + origin +
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(good.size()) +
                "\r\n\r\n" + good + "GET /report HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + cookie +
                "\r\n");
  EXPECT_NE(twice.find("store"), std::string::npos) << twice;
  EXPECT_NE(twice.find("view"), std::string::npos) << twice;

  pages.SetViewerCheck([](const LWebRequest& r) { return strcmp(r.Session().GetValue("user"), "ann@example.com") == 0; });
  EXPECT_EQ(post(cookie + origin, good), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(changes.load(), 2);
  EXPECT_EQ(report(cookie + origin, good), "view");

  // A page of administrators: until the check is set nobody is one, and anybody else goes to
  // "main" without the handler running.
  std::atomic<int> served{0};
  pages.Register("users", [&](LWebRequest& r) {
    ++served;
    r.SendStatus("200 OK", "users", false);
  }, kLPageNeedsSession | kLPageAdministratorsOnly | kLPageChangesOnAnswer);
  EXPECT_TRUE(HasHeader(Get("/users", cookie), "Location: main"));
  pages.SetAdministratorCheck([](const LWebRequest& r) { return strcmp(r.Session().GetValue("user"), "bob@example.com") == 0; });
  EXPECT_TRUE(HasHeader(Get("/users", cookie), "Location: main"));
  EXPECT_EQ(served.load(), 0);
  pages.SetAdministratorCheck([](const LWebRequest& r) { return strcmp(r.Session().GetValue("user"), "ann@example.com") == 0; });
  EXPECT_NE(Get("/users").find("\r\nLocation: logon?onok=users"), std::string::npos);  // no session
  EXPECT_EQ(BodyOf(Get("/users", cookie)), "users");
  EXPECT_EQ(served.load(), 1);
}

// Requests without a valid session count against their address, those of a logged-on session
// against that session: an address over its limit is answered 429 with Retry-After while its
// logged-on users go on, and a session over its own limit holds up no other session.
TEST_F(WebServerTest, RequestLimitsArePerSessionWhenLoggedOnAndPerAddressOtherwise) {
  settings.limits.rates.sessionShort = 3;
  settings.limits.rates.loggedOnShort = 20;
  RegisterLogonAndMain();
  StartServer();
  const auto cookieOf = [&](const char* address) {
    const std::string id = BodyOf(Get("/logon", "", address));  // an anonymous request: counts one
    EXPECT_EQ(id.size(), 33u);
    return "Cookie: quillmere_sess=" + id + "\r\n";
  };
  const std::string ann = cookieOf("127.0.0.6"), bob = cookieOf("127.0.0.6");
  EXPECT_EQ(BodyOf(Get("/main", ann, "127.0.0.6")), "in");
  // A valid session trusted the address: five times the limit of 3, so 13 more anonymous
  // look-ups (two logons counted already) pass and the next is refused.
  const std::string wrong = "Cookie: quillmere_sess=s" + std::string(32, 'z') + "\r\n";
  for (int i = 0; i < 13; ++i) ASSERT_EQ(StatusOf(Get("/main", wrong, "127.0.0.6")), "HTTP/1.1 302 Found") << i;
  const std::string refused = Get("/main", wrong, "127.0.0.6");
  EXPECT_EQ(StatusOf(refused), "HTTP/1.1 429 Too Many Requests");
  EXPECT_TRUE(HasHeader(refused, "Retry-After: 90")) << refused;
  EXPECT_EQ(StatusOf(Get("/logon", "", "127.0.0.6")), "HTTP/1.1 429 Too Many Requests");
  // The logged-on users of that address are served all the same; another address is not affected.
  EXPECT_EQ(BodyOf(Get("/main", ann, "127.0.0.6")), "in");
  EXPECT_EQ(BodyOf(Get("/main", bob, "127.0.0.6")), "in");
  EXPECT_EQ(StatusOf(Get("/logon", "", "127.0.0.7")), "HTTP/1.1 200 OK");
  // Ann over her own limit (20, with the two above) is refused; Bob is not.
  for (int i = 0; i < 18; ++i) ASSERT_EQ(BodyOf(Get("/main", ann, "127.0.0.6")), "in") << i;
  EXPECT_EQ(StatusOf(Get("/main", ann, "127.0.0.6")), "HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(BodyOf(Get("/main", bob, "127.0.0.6")), "in");
  // Quiet for three short windows, both come back.
  now += 90000;
  EXPECT_EQ(BodyOf(Get("/main", ann, "127.0.0.6")), "in");
  EXPECT_EQ(StatusOf(Get("/logon", "", "127.0.0.6")), "HTTP/1.1 200 OK");
}

// An office of twenty behind one address, on the server's own limits: all log on within a
// minute, then each opens a page with one look-up every three seconds for ten minutes (on the
// clock the test moves), each request on a connection of its own. Nobody is ever refused.
TEST_F(WebServerTest, TwentyUsersBehindOneAddressWorkingBrisklyForTenMinutesAreNeverRefused) {
  RegisterLogonAndMain();
  StartServer();
  constexpr int kUsers = 20;
  std::vector<std::string> cookies;
  for (int user = 0; user < kUsers; ++user) {
    ASSERT_EQ(StatusOf(Get("/logon", "", "127.0.0.8")), "HTTP/1.1 200 OK");  // the form, then its submit
    const std::string id = BodyOf(Get("/logon", "", "127.0.0.8"));
    ASSERT_EQ(id.size(), 33u) << user;
    cookies.push_back("Cookie: quillmere_sess=" + id + "\r\n");
    now += 2500;
  }
  int served = 0;
  for (int64_t step = 0; step < 10 * 60 / 3; ++step) {
    for (int user = 0; user < kUsers; ++user) {
      for (const char* page : {"/main?page", "/main?lookup"}) {
        const std::string reply = Get(page, cookies[user], "127.0.0.8");
        ASSERT_EQ(BodyOf(reply), "in") << "user " << user << " at " << step * 3 << " s: " << StatusOf(reply);
        ++served;
      }
      now += 3000 / kUsers;
    }
  }
  EXPECT_EQ(served, 8000);
}

class CountingTlsHook : public LWebTlsAcceptor {
 public:
  explicit CountingTlsHook(bool accept) : m_accept(accept) {}
  bool Accept(LWaitHandler*, LSocketStream*, int) override {
    ++calls;
    return m_accept;
  }
  std::atomic<int> calls{0};

 private:
  bool m_accept;
};

TEST_F(WebServerTest, TheTlsHookRunsBeforeTheFirstRequest) {
  CountingTlsHook refusing(false);
  settings.tls = &refusing;
  StartServer();
  bool closed = false;
  EXPECT_EQ(LTestExchange(port, "GET /s.css HTTP/1.0\r\n\r\n", 3000, "127.0.0.1", &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(refusing.calls.load(), 1);
  server->Stop();
  CountingTlsHook accepting(true);
  settings.tls = &accepting;
  StartServer();
  EXPECT_EQ(StatusOf(Get("/s.css")), "HTTP/1.1 200 OK");
  EXPECT_EQ(accepting.calls.load(), 1);
}

// Every kind of connection ends at once: those waiting for their first request and one kept alive
// after a reply (their threads asleep in the receive), and one whose client reads nothing of a
// large file (its thread in the send).
TEST_F(WebServerTest, StopEndsEveryConnectionThread) {
  LTestWriteFile(PathOf("www/large.bin"), std::string(16 << 20, 'l'));
  StartServer();
  std::vector<int> held;
  for (int i = 0; i < 8; ++i) held.push_back(LTestConnect(port));
  held.push_back(LTestConnect(port));
  ASSERT_TRUE(LTestSendAll(held.back(), "GET /s.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(StatusOf(LTestReadReply(held.back(), 3000)), "HTTP/1.1 200 OK");
  held.push_back(LTestConnect(port));
  ASSERT_TRUE(LTestSendAll(held.back(), "GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  for (int i = 0; i < 100 && server->ActiveConnections() < 10; ++i) usleep(10000);
  EXPECT_EQ(server->ActiveConnections(), 10);
  auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  EXPECT_EQ(server->ActiveConnections(), 0);
  for (int fd : held) {
    bool closed = false;
    LTestReadAll(fd, 1000, &closed);
    EXPECT_TRUE(closed);
    close(fd);
  }
}

TEST_F(WebServerTest, AHundredThousandConnectionsDroppedAtOnceLeaveTheServerServingOthers) {
  StartServer();
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  struct sockaddr_in from = {};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.6", &from.sin_addr);
  // A thousand at a time: each opened without waiting and reset at once, queued or taken.
  const struct linger reset = {1, 0};
  for (int round = 0; round < 100; ++round) {
    std::vector<int> opened;
    for (int i = 0; i < 1000; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(bind(fd, reinterpret_cast<const struct sockaddr*>(&from), sizeof from), 0);
      (void)connect(fd, reinterpret_cast<const struct sockaddr*>(&to), sizeof to);
      opened.push_back(fd);
    }
    for (int fd : opened) {
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(fd);
    }
  }
  // Another address is served at once, and the dropped ones give their places back.
  EXPECT_EQ(StatusOf(Get("/s.css", "", "127.0.0.7")), "HTTP/1.1 200 OK");
  for (int i = 0; i < 1000 && server->ActiveConnections() > 0; ++i) usleep(10000);
  EXPECT_EQ(server->ActiveConnections(), 0);
  EXPECT_LE(server->ConnectionThreads(), settings.limits.maxConnections + 1);
  EXPECT_EQ(StatusOf(Get("/s.css", "", "127.0.0.6")).substr(0, 9), "HTTP/1.1 ") << "the dropping address is answered";
}

TEST_F(WebServerTest, APortInUseIsReported) {
  StartServer();
  LWebServerSettings second = settings;
  second.port = port;
  LWebServer other(second);
  EXPECT_FALSE(other.Start(2000));
  other.Stop();
}

}  // namespace
