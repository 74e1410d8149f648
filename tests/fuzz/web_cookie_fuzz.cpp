// Fuzz target of the Cookie header and the session look-up by cookie value: every cookie value
// goes through the id check and the digest file name, which must stay inside the session folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/string_map.h"
#include "web/server/request_text.h"
#include "web/server/web_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string header(reinterpret_cast<const char*>(data), size);
  LStringMap cookies;
  LParseCookieHeader(&cookies, header.c_str());
  // The store makes its folder; it is removed again at once (file names need no folder).
  static LWebSessionStore store("/tmp/qmwebfuzz-cookie-sessions");
  static bool removed = rmdir(store.Folder()) == 0 || true;
  (void)removed;
  for (LStringMap::Node* node = cookies.First(); node; node = LStringMap::Next(node)) {
    if (node->key.Length() > LShortString::kMaxLength) abort();
    const char* value = node->value ? node->value->c_str() : "";
    LShortString path;
    if (store.FilePathOf(value, &path)) {
      // A well-formed id names a file directly in the folder, by its digest only.
      if (!LWebSessionStore::IsWellFormedId(value)) abort();
      if (strncmp(path.c_str(), store.Folder(), strlen(store.Folder())) != 0) abort();
      if (strchr(path.c_str() + strlen(store.Folder()) + 1, '/')) abort();
    }
  }
  return 0;
}
