// Fuzz target of form-urlencoded bodies: parsing any text, writing the pairs back and parsing that
// again must give the same pairs in the same order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/string_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  LStringMap first;
  first.ParseUrlEncoded(body.c_str());
  LLongString text;
  first.ToUrlEncoded(text);
  LStringMap second;
  second.ParseUrlEncoded(text.c_str());
  LLongString again;
  second.ToUrlEncoded(again);
  if (strcmp(text.c_str(), again.c_str()) != 0 || first.Count() != second.Count()) abort();
  return 0;
}
