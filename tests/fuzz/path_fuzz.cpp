// Fuzz target for the path texts and the wildcard matcher. The input is split at its first zero
// byte into two texts (folder or pattern, then name). Every output must stay within 259 bytes,
// keep valid UTF-8 valid, and a safe file name must be one plain path component; the matcher
// must agree with fnmatch(3) on patterns without brackets.
#include <fnmatch.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"

namespace {

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckOutput(const LShortString& out, bool inputValid) {
  Check(out.Length() <= LShortString::kMaxLength);
  if (inputValid) Check(IsValidUtf8(out.View()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::string first = input.substr(0, zero);
  std::string second = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  second = second.substr(0, second.find('\0'));
  const bool valid = IsValidUtf8(first) && IsValidUtf8(second);

  LShortString out;
  LJoinPath(out, first.c_str(), second.c_str(), ".dat");
  CheckOutput(out, valid);
  LShortString aliased(first.c_str());
  LJoinPath(aliased, aliased, second.c_str());
  CheckOutput(aliased, valid);
  LGetFolderPath(out, first.c_str());
  CheckOutput(out, valid);
  LGetFileName(out, first.c_str());
  CheckOutput(out, valid);
  LGetFileExtension(out, first.c_str());
  CheckOutput(out, valid);
  size_t dot = LGetFileTitle(out, first.c_str());
  CheckOutput(out, valid);
  Check(dot <= LShortString::kMaxLength);
  LGetFirstPathComponent(out, first.c_str());
  CheckOutput(out, valid);
  if (LMakeSafeFileName(first.c_str(), out)) {
    CheckOutput(out, valid);
    Check(LIsSafePathComponent(out));
    Check(out.View()[0] != '.');
  } else {
    Check(out.IsEmpty());
  }
  if (first.find('[') == std::string::npos && first.size() < 64 && second.size() < 64) {
    Check(LMatchWildcard(first.c_str(), second.c_str()) == (fnmatch(first.c_str(), second.c_str(), FNM_NOESCAPE) == 0));
  }
  return 0;
}
