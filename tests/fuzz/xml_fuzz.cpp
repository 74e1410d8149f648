// Fuzz target for the XML reader: any bytes must parse to a tree (with or without an error) that
// can be queried, written and read again without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/formats/xml.h"
#include "foundation/threads/wait_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  LBlockingWaitHandler wait;
  LXmlElement root;
  LStringShortTemplate<char> error;
  (void)root.ParseText(wait, text.c_str(), error);
  LStringShortTemplate<char> value;
  if (LXmlElement* first = root.FirstChild()) {
    first->GetChildText("a", "", value);
    (void)first->GetChildInt("n", 0);
  }
  LStringLongTemplate<char> written;
  written.AssignText("");
  root.WriteChildren(written);
  LXmlElement again;
  (void)again.ParseText(wait, written.c_str(), error);
  return 0;
}
