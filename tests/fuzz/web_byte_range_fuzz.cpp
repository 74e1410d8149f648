// Fuzz target of the Range header: the first eight bytes give the file size, the rest is the
// header. A part must lie inside the file, first before last.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "web/server/request_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t fileSize = 0;
  if (size >= 8) {
    memcpy(&fileSize, data, 8);
    fileSize %= 1ull << 40;
    data += 8;
    size -= 8;
  }
  std::string header(reinterpret_cast<const char*>(data), size);
  uint64_t first = 0, last = 0;
  if (LParseByteRange(header.c_str(), fileSize, &first, &last) == LByteRange::kPart) {
    if (first > last || last >= fileSize) abort();
  }
  return 0;
}
