// Fuzz target of the web server's request reading: the input is what a client sends. It goes
// through a real socket pair into the connection loop (head, probes, limits, session cookie, body,
// page dispatch, web-root files) of a server prepared once with tiny limits, and its lines go
// through the pure parsers of the request line, targets, probe paths and header lines.
#include <arpa/inet.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/text/string_map.h"
#include "tests/fuzz/fuzz_connection.h"
#include "web/server/page_registry.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"
#include "web/server/web_server.h"

namespace {

struct Harness {
  Harness() {
    char folder[] = "/tmp/qmwebfuzz.XXXXXX";
    if (!mkdtemp(folder)) abort();
    root = folder;
    mkdir((root + "/www").c_str(), 0700);
    FILE* f = fopen((root + "/www/s.css").c_str(), "w");
    if (f) {
      fputs("body{}\n", f);
      fclose(f);
    }
    pages.Register("echo", [](LWebRequest& r) { r.Printf("HTTP/1.1 200 OK\r\n\r\n%H", r.Param("v", "")); },
                   kLPageNoFlags);
    pages.Register("main", [](LWebRequest& r) { r.SendStatus("200 OK", "main", false); }, kLPageNeedsSession);
    pages.Register("save", [](LWebRequest& r) { r.Session().SetValue("k", r.Param("v")); },
                   kLPageNeedsSession | kLPageChangesData);
    LWebServerSettings settings;
    settings.webRoot = root + "/www";
    settings.sessionFolder = root + "/sessions";
    settings.pages = &pages;
    settings.limits.idleMs = 50;
    settings.limits.headMs = 50;
    settings.limits.bodyBaseMs = 50;
    settings.limits.sessionPenaltyMs = 0;
    settings.limits.maxBodyBytes = 1 << 16;
    server = std::make_unique<LWebServer>(settings);
    if (!server->Prepare()) abort();
  }
  ~Harness() {
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  LWebPageRegistry pages;
  std::unique_ptr<LWebServer> server;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;  // all of it must fit in the socket pair's buffers
  static Harness harness;
  std::string input(reinterpret_cast<const char*>(data), size);

  LFuzzForEachLine(input, [](const std::string& line) {
    LRequestLine requestLine;
    if (LSplitRequestLine(line, &requestLine)) {
      LParseHttpMethod(requestLine.method.View());
      LShortString path;
      LStringMap params;
      if (LSplitRequestTarget(requestLine.target.c_str(), &path, &params)) {
        LIsProbePath(path.c_str());
        LIsAcceptablePageName(path.c_str());
      }
    }
    std::string_view name, value;
    LSplitHeaderLine(line, &name, &value);
  });

  int connection = LFuzzConnectionHolding(data, size);
  if (connection < 0) return 0;
  harness.server->ServeOnThisThread(connection, htonl(INADDR_LOOPBACK));
  return 0;
}
