// Fuzz target for both JSON readers: any bytes must parse or fail cleanly, and a parsed tree must
// be walkable and destroyable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/formats/json.h"
#include "foundation/threads/wait_handler.h"

namespace {

class QuietWaitHandler : public LBlockingWaitHandler {
 public:
  void ReportError(const char*) override {}
};

size_t Walk(const LJsonValue& v) {
  size_t n = 1 + v.Text().Length();
  for (size_t i = 0; i < v.ElementCount(); ++i) n += Walk(v.Element(i));
  for (const LJsonMember* m = v.FirstMember(); m; m = m->next) n += Walk(m->value);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  {
    LJsonValue root;
    LJsonParseState state;
    QuietWaitHandler wait;
    if (LJsonValue::Parse(state, wait, root, text.c_str()) == 0) (void)Walk(root);
  }
  {
    LJsonTextObject object;
    const char* p = text.c_str();
    object.Parse(p);
    LStringLongTemplate<char> out;
    (void)object.GetPath("a/b", out);
    (void)object.GetPath("value[0]/id", out);
    (void)object.GetPath("access_token", out);
  }
  return 0;
}
