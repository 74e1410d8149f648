// Fuzz target of the HTTP reply reader: the input is what a server sends. It goes through a real
// socket pair into LHttpReadReplyHead and LHttpReadReplyBody (1 MB body bound), and its lines go
// through the pure parsers of status lines, header lines, chunk sizes, URLs and typed addresses.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_connection.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_parse.h"
#include "net/http_reply.h"
#include "net/local_address.h"
#include "net/socket_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;  // all of it must fit in the socket pair's buffers
  std::string input(reinterpret_cast<const char*>(data), size);

  // The pure parsers, line by line.
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    int code = 0;
    LParseHttpStatusLine(line, &code);
    LParseHttpStatus(line.c_str());
    LHttpHeaderInfo info;
    LParseHttpHeaderLine(line, &info);
    uint64_t chunk = 0;
    LParseChunkSizeLine(line, &chunk);
    LParseHex(line.c_str());
    LShortString host;
    char path[64];
    LSplitUrl(line.c_str(), &host, path, sizeof path);
    LHttpUrl url;
    LParseHttpUrl(line.c_str(), &url);
    uint32_t address = 0;
    uint16_t port = 0;
    LParseIPv4Address(line.c_str(), &address, &port);
    start = end + 1;
  }

  // The reader on a real connection that holds the input and then ends.
  int connection = LFuzzConnectionHolding(data, size);
  if (connection < 0) return 0;
  LBlockingWaitHandler wait;
  LSocketStream stream;
  stream.Attach(&connection);
  LHttpReplyTimeouts timeouts{100, 100, 100};
  LHttpReplyHead head;
  if (LHttpReadReplyHead(&wait, &stream, timeouts, &head) == 0) {
    LLongString body;
    LHttpTextSink sink(&body);
    LHttpReadReplyBody(&wait, &stream, head, timeouts, 1 << 20, &sink);
  }
  return 0;
}
