// Uploads through the real server: curl's multipart bodies (two files, Windows paths), raw bodies
// with the boundary inside the content, bodies that break off or lack their closing delimiter,
// too-large bodies, refused requests (no session, no token, another site), the progress reply per
// session; and the progress store's expiry on a test clock.
#include "web/pages/upload_page.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "tests/support/cpu_time.h"
#include "tests/support/peak_memory.h"
#include "tests/web/pages/test_pages.h"
#include "tests/web/server/web_server_fixture.h"

namespace {

// The files in the upload folder.
std::vector<std::string> UploadFolderFiles() {
  std::vector<std::string> names;
  LShortString folder;
  if (!LGetUploadFolder(&folder)) return names;
  DIR* dir = opendir(folder.c_str());
  for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  if (dir) closedir(dir);
  return names;
}

class UploadPageTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    LRegisterTestPages(pages);
    StartServer();
    cookie = LogOn(&token);
  }
  void TearDown() override {
    EXPECT_EQ(UploadFolderFiles(), std::vector<std::string>()) << "temporary files left behind";
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", "MaxUploadBytes");
    WebServerFixture::TearDown();
  }
  std::string LogOn(std::string* csrf) {
    std::string reply = Get("/testlogon");
    *csrf = BodyOf(reply);
    size_t at = reply.find("quillmere_sess=");
    if (at == std::string::npos) return "";
    return reply.substr(at, reply.find(';', at) - at);
  }
  // curl with the session, the form token header and this site as the origin.
  std::string Curl(const std::vector<std::string>& form, const std::string& path = "/testupload?uBrowserID=7") {
    std::vector<std::string> argv = {"curl", "-s", "-S", "--max-time", "20", "-b", cookie, "-H", "X-CSRF-Token: " + token,
                                     "-H", "Origin: http://127.0.0.1:" + std::to_string(port)};
    // Plain fields go as strings: curl would trim the blanks of "  OK  " in a -F value.
    for (const std::string& f : form) {
      argv.push_back(f.find("=@") != std::string::npos ? "-F" : "--form-string");
      argv.push_back(f);
    }
    argv.push_back("-w");
    argv.push_back("\n%{http_code}");
    argv.push_back(Url(path));
    std::string out;
    EXPECT_EQ(LTestRun(argv, &out), 0);
    return out;
  }
  std::string Raw(const std::string& body, const std::string& boundary, const std::string& extraHeaders = "",
                  size_t declaredLength = std::string::npos) {
    std::string request = "POST /testupload?uBrowserID=9 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                                   cookie + "\r\nX-CSRF-Token: " + token + "\r\nSec-Fetch-Site: same-origin\r\n" +
                                   extraHeaders + "Content-Type: multipart/form-data; boundary=" + boundary +
                                   "\r\nContent-Length: " +
                                   std::to_string(declaredLength == std::string::npos ? body.size() : declaredLength) +
                                   "\r\n\r\n" + body;
    // The write side is closed once the bytes are out, so a body shorter than declared ends at once.
    int fd = LTestConnect(port);
    if (fd < 0 || !LTestSendAll(fd, request)) return "";
    shutdown(fd, SHUT_WR);
    std::string reply = LTestReadAll(fd, 5000);
    close(fd);
    return reply;
  }
  std::string Progress(const std::string& session, int id) {
    return BodyOf(Get("/uploadProgress?uBrowserID=" + std::to_string(id), "Cookie: " + session + "\r\n"));
  }
  std::string LastUpload() {
    std::lock_guard<std::mutex> hold(LTestPages().mutex);
    return LTestPages().lastUpload;
  }

  std::string cookie, token;
};

// FNV-1a of bytes, as the test upload page reports it.
std::string Digest(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[20];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

TEST_F(UploadPageTest, CurlUploadsTwoFilesInOrderWithWindowsNames) {
  std::string first(300000, '\0');
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>((i * 131) % 251);
  std::string second = "date;amount\r\n--\r\n2026-12-01;12.50\r\n";
  LTestWriteFile(PathOf("first.bin"), first);
  LTestWriteFile(PathOf("second.csv"), second);
  std::string reply = Curl({"101=Note & more", "301=@" + PathOf("first.bin") + ";filename=C:\\Users\\Ann\\bank\\May.BIN",
                            "302=@" + PathOf("second.csv") + ";filename=../../etc/statement.csv", "submit=  OK  "});
  ASSERT_TRUE(reply.ends_with("\n200")) << reply;
  EXPECT_EQ(LastUpload(), "Note & more;301:May.BIN:300000:" + Digest(first) + ";302:statement.csv:" +
                              std::to_string(second.size()) + ":" + Digest(second));
  EXPECT_NE(reply.find("[\"formerror\", \""), std::string::npos) << reply.substr(0, 3000);
  // The finished upload reads whole; another session sees nothing of it; an unknown id reads 0.
  std::string progress = Progress(cookie, 7);
  EXPECT_NE(progress.find("<Upload><bytesRead>"), std::string::npos) << progress;
  size_t total = progress.find("<totalBytes>");
  std::string read = progress.substr(progress.find("<bytesRead>") + 11, progress.find("</bytesRead>") - progress.find("<bytesRead>") - 11);
  EXPECT_EQ(progress.substr(total + 12, progress.find("</totalBytes>") - total - 12), read);
  EXPECT_GT(std::stoul(read), 300000u);
  std::string otherToken;
  std::string other = LogOn(&otherToken);
  EXPECT_NE(Progress(other, 7).find("<bytesRead>0</bytesRead><totalBytes>0</totalBytes>"), std::string::npos);
  EXPECT_NE(Progress(cookie, 8).find("<bytesRead>0</bytesRead><totalBytes>0</totalBytes>"), std::string::npos);
  // Without a session the progress page sends the browser to the logon page.
  EXPECT_EQ(StatusOf(Get("/uploadProgress?uBrowserID=7")), "HTTP/1.1 302 Found");
}

TEST_F(UploadPageTest, TheBoundaryInsideTheContentDoesNotEndThePart) {
  const std::string b = "XyZ123";
  // The boundary appears in the file after a bare LF, after CR alone, after CR LF with a tail, and at
  // the very start of a line of the plain field.
  std::string content = "one --XyZ123\n--XyZ123\r--XyZ123x\r\n--XyZ12 end\r\n";
  std::string body = "preamble\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"101\"\r\n\r\nline\r\n--" + b +
                     "ish\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"301\"; filename=\"a;b.txt\"\r\n" +
                     "Content-Type: text/plain\r\n\r\n" + content + "\r\n--" + b + "\r\nContent-Disposition: form-data; " +
                     "name=\"302\"; filename=\"\"\r\n\r\n\r\n--" + b + "\r\ncontent-disposition: form-data; name=submit\r\n\r\n" +
                     "  OK  \r\n--" + b + "--\r\nepilogue";
  std::string reply = Raw(body, b);
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << reply;
  // An empty file input gives no file.
  EXPECT_EQ(LastUpload(), "line\r\n--" + b + "ish;301:a;b.txt:" + std::to_string(content.size()) + ":" + Digest(content));
}

TEST_F(UploadPageTest, BrokenTooLargeAndRefusedBodiesLeaveNoFile) {
  const std::string b = "bnd";
  std::string head = "--" + b + "\r\nContent-Disposition: form-data; name=\"301\"; filename=\"x.txt\"\r\n\r\n";
  std::string part = head + std::string(200000, 'x');
  LTestPages().lastUpload = "";
  struct Case {
    const char* what;
    std::string body;
    size_t declared;
    std::string extra;
    std::string status;
  } cases[] = {
      // The peer closes after half its body.
      {"cut", part, part.size() * 2, "", ""},
      // The body ends without its closing delimiter.
      {"unclosed", part + "\r\n--" + b, std::string::npos, "", "HTTP/1.1 400 Bad Request"},
      {"no token", part + "\r\n--" + b + "--\r\n", std::string::npos, "X-CSRF-Token: wrong\r\n", "HTTP/1.1 403 Forbidden"},
      {"other site", part + "\r\n--" + b + "--\r\n", std::string::npos, "Origin: http://evil.example\r\nSec-Fetch-Site: cross-site\r\n",
       "HTTP/1.1 403 Forbidden"},
  };
  for (const Case& c : cases) {
    std::string reply = Raw(c.body, b, c.extra, c.declared);
    if (!c.status.empty()) {
      EXPECT_EQ(StatusOf(reply), c.status) << c.what;
    }
    EXPECT_EQ(UploadFolderFiles(), std::vector<std::string>()) << c.what;
  }
  // Over the setting: refused before any byte of the body is taken.
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "MaxUploadBytes", "100000"));
  std::string reply = Raw(part + "\r\n--" + b + "--\r\n", b);
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 413 Content Too Large");
  EXPECT_TRUE(HasHeader(reply, "Connection: close"));
  // Without a session nothing is read.
  cookie = "quillmere_sess=none";
  EXPECT_EQ(StatusOf(Raw(part + "\r\n--" + b + "--\r\n", b)), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(LastUpload(), "");
}

// An upload form answered without files posts form-urlencoded fields; a body of another type is
// read whole, so the connection stays in step, but gives no fields: no button was pressed.
TEST_F(UploadPageTest, ABodyWithoutFilesGivesFieldsOnlyWhenFormUrlEncoded) {
  const std::string fields = "101=Note+%26+more%0D%0A&submit=++OK++";
  const struct {
    const char* type;
    std::string body;
    const char* upload;
  } cases[] = {
      {"application/x-www-form-urlencoded", fields, "Note & more\r\n"},
      {"application/x-www-form-urlencoded; charset=UTF-8", fields, "Note & more\r\n"},
      {"text/plain", fields, ""},
      {"application/json", "{\"101\":\"Note\",\"submit\":\"  OK  \"}", ""},
      {nullptr, fields, ""},
  };
  for (const auto& c : cases) {
    LTestPages().lastUpload = "";
    std::string request = "POST /testupload?uBrowserID=5 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                          "\r\nX-CSRF-Token: " + token + "\r\nSec-Fetch-Site: same-origin\r\n";
    if (c.type) request += std::string("Content-Type: ") + c.type + "\r\n";
    request += "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
    // A second request on the same connection shows the body was taken whole.
    request += "GET /uploadProgress?uBrowserID=5 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie +
               "\r\n\r\n";
    const std::string reply = LTestExchange(port, request, 5000);
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << (c.type ? c.type : "none");
    EXPECT_NE(reply.find("<Upload><bytesRead>"), std::string::npos) << (c.type ? c.type : "none") << reply.substr(0, 2000);
    EXPECT_EQ(LastUpload(), c.upload) << (c.type ? c.type : "none");
  }
}

TEST_F(UploadPageTest, TheFormShowsFileFieldsAndProgressBars) {
  std::string page = BodyOf(Get("/testupload", "Cookie: " + cookie + "\r\n"));
  EXPECT_NE(page.find("enctype='multipart/form-data'"), std::string::npos) << page;
  EXPECT_NE(page.find("<input name=301 id=301 type=file accept=\".txt,.csv,.bin\""), std::string::npos);
  EXPECT_NE(page.find("<progress id='progressTag302'"), std::string::npos);
  EXPECT_NE(page.find("ProgressBar['301'] = new JScriptProgressBar('301', true);"), std::string::npos);
  EXPECT_NE(page.find("src='postfile.js'"), std::string::npos);
  size_t id = page.find("uBrowserID = ");
  ASSERT_NE(id, std::string::npos);
  // Every page takes a new id.
  std::string again = BodyOf(Get("/testupload", "Cookie: " + cookie + "\r\n"));
  EXPECT_NE(again.substr(again.find("uBrowserID = "), 20), page.substr(id, 20));
}

TEST(UploadProgressStore, EntriesAddUpAndExpire) {
  int64_t now = 0;
  LUploadProgressStore store([&] { return now; }, 1000);
  uint64_t read = 0, total = 0;
  store.Add("s1", 4, 10, 50);
  store.Add("s1", 4, 15, 50);
  ASSERT_TRUE(store.Get("s1", 4, &read, &total));
  EXPECT_EQ(read, 25u);
  EXPECT_EQ(total, 50u);
  EXPECT_FALSE(store.Get("s2", 4, &read, &total));
  EXPECT_EQ(read + total, 0u);
  now = 900;
  store.Set("s1", 5, 1, 2);
  now = 1500;
  // Entry 4 is past its time; entry 5 changed 600 ms ago.
  EXPECT_FALSE(store.Get("s1", 4, &read, &total));
  EXPECT_TRUE(store.Get("s1", 5, &read, &total));
  now = 5000;
  store.Set("s3", 1, 0, 0);
  EXPECT_EQ(store.Count(), 1u);
}

}  // namespace

namespace {

// Parses bytes as a whole body, fed in pieces of the given size.
bool ParseBytes(const std::string& bytes, const char* boundary, size_t piece, std::vector<LUploadedFile>* files,
                LStringMap* params) {
  LShortString folder;
  EXPECT_TRUE(LGetUploadFolder(&folder));
  size_t at = 0;
  LMultipartInput input;
  input.boundary = boundary;
  input.total = bytes.size();
  input.tempFolder = folder.c_str();
  input.read = [&](char* buffer, size_t capacity, size_t* got) {
    if (at >= bytes.size()) return false;
    *got = std::min({capacity, piece, bytes.size() - at});
    memcpy(buffer, bytes.data() + at, *got);
    at += *got;
    return true;
  };
  return LParseMultipartBody(input, files, params);
}

TEST(MultipartBody, PartsInAnyPieceSize) {
  std::string body = "--b\r\nContent-Disposition: form-data; name=\"1\"\r\n\r\nv\r\n--b\r\nContent-Disposition: form-data; "
                     "name=\"2\"; filename=\"C:\\\\x\\\\y.txt\"\r\n\r\nab\r\n-b\r\n--b--\r\n";
  for (size_t piece : {1, 2, 3, 7, 64, 100000}) {
    std::vector<LUploadedFile> files;
    LStringMap params;
    ASSERT_TRUE(ParseBytes(body, "b", piece, &files, &params)) << piece;
    EXPECT_STREQ(params.FindValue("1"), "v");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].fileName.c_str(), "y.txt");
    EXPECT_EQ(LTestReadFile(files[0].tempPath.c_str()), "ab\r\n-b");
    EXPECT_EQ(files[0].size, 6u);
  }
}

// Crafted bodies of about 2 MB cost the parser less than 400 times what one file part of plain
// bytes of the same size does (that part costs next to nothing: a copy of each piece; under the
// sanitizers the crafted ones take 50 to 200 times as long, the cost of each near-delimiter and
// part): a file whose content is the boundary again and again, each time followed by something
// that does not end a delimiter (all of it the file's); many small fields; many empty file inputs.
// A parser that looked again from the part's start whenever a piece ended inside such a
// near-delimiter, holding the whole part meanwhile, takes about 16 times as long again. Parsing
// holds less than three times the body's size at once (a tenth of it for a file, twice it for
// the many fields).
TEST(MultipartBody, CraftedBodiesCostAboutWhatAPlainOneOfTheSameSizeDoes) {
  const size_t size = 2u << 20;
  const std::string fileHead = "--b\r\nContent-Disposition: form-data; name=\"1\"; filename=\"a.csv\"\r\n\r\n";
  const std::string end = "\r\n--b--\r\n";
  auto fileOf = [&](const std::string& piece) {
    std::string content;
    while (content.size() + piece.size() + fileHead.size() + end.size() <= size) content += piece;
    return content;
  };
  const std::string plainContent = fileOf("x");
  const std::string nearContent = fileOf("\r\n--bX");
  std::string fields, emptyFiles;
  for (int i = 0; fields.size() < size - 64; ++i)
    fields += "--b\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) + "\"\r\n\r\nv\r\n";
  while (emptyFiles.size() < size - 64) emptyFiles += "--b\r\nContent-Disposition: form-data; name=\"2\"; filename=\"\"\r\n\r\n\r\n";
  const struct {
    const char* what;
    std::string body;
    size_t files;
  } kCases[] = {
      {"plain", fileHead + plainContent + end, 1},
      {"near-delimiters", fileHead + nearContent + end, 1},
      {"small fields", fields + "--b--\r\n", 0},
      {"empty file inputs", emptyFiles + "--b--\r\n", 0},
  };
  double plainSeconds = 0;
  for (const auto& c : kCases) {
    auto parse = [&] {
      std::vector<LUploadedFile> files;
      LStringMap params;
      EXPECT_TRUE(ParseBytes(c.body, "b", 1u << 20, &files, &params)) << c.what;
      EXPECT_EQ(files.size(), c.files) << c.what;
      if (c.files == 1) {
        EXPECT_EQ(files[0].size, (&c == &kCases[0] ? plainContent : nearContent).size()) << c.what;
      }
    };
    const double seconds = LTestLeastCpuSeconds(parse);
    EXPECT_LT(LTestPeakHeapBytes(parse), 3 * c.body.size()) << c.what;
    if (&c == &kCases[0])
      plainSeconds = seconds;
    else
      EXPECT_LT(seconds, 400 * plainSeconds) << c.what << ": " << seconds << " s against " << plainSeconds << " s";
  }
}

}  // namespace
