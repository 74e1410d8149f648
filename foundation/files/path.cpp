// Path texts: join, split, safe and unique names. Each output is built in a local buffer with
// explicit bounds and then stored, so an output may share its buffer with an input.
#include "foundation/files/path.h"

#include <charconv>
#include <string>
#include <string_view>

#include "foundation/files/file_ops.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The first n bytes of text (n = strnlen bound), as a view.
std::string_view Bounded(const char* text, size_t max) {
  if (!text) return {};
  return std::string_view(text, strnlen(text, max));
}

// The first 259 bytes of path, short of a character they would cut.
std::string_view BoundedPath(const char* path) {
  const std::string_view p = Bounded(path, LShortString::kSize);
  return p.substr(0, LUtf8CutLength(p.data(), p.size(), LShortString::kMaxLength));
}

// Position of the last separator in the first 259 bytes of path, or npos.
size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

std::string_view PathFileNameOf(const char* path) {
  std::string_view p = BoundedPath(path);
  size_t sep = LastSeparator(p);
  return sep == std::string_view::npos ? p : p.substr(sep + 1);
}

}  // namespace

void LJoinPath(LShortString& out, const char* folder, const char* name, const char* suffix) {
  LShortString joined;
  std::string_view f = Bounded(folder, LShortString::kSize);
  joined.Assign(f.substr(0, LUtf8CutLength(f.data(), f.size(), 258)));
  if (!joined.IsEmpty() && !IsSeparator(joined.View().back())) joined.AppendChar('/');
  joined.Append(name ? name : "");
  joined.Append(suffix ? suffix : "");
  out = joined;
}

bool LJoinPathIfFits(LShortString& out, const char* folder, const char* name) {
  std::string_view f = Bounded(folder, LShortString::kSize);
  std::string_view n = Bounded(name, LShortString::kSize);
  bool separator = !f.empty() && !IsSeparator(f.back());
  // LJoinPath keeps at most 258 bytes of the folder.
  if (f.size() > 258 || f.size() + (separator ? 1 : 0) + n.size() > LShortString::kMaxLength) {
    out.Clear();
    return false;
  }
  LJoinPath(out, folder, name);
  return true;
}

void LGetFolderPath(LShortString& out, const char* path) {
  std::string_view p = BoundedPath(path);
  size_t sep = LastSeparator(p);
  if (sep == std::string_view::npos) {
    out.Clear();
  } else if (sep == 0) {
    out = "/";
  } else {
    out.Assign(p.substr(0, sep));
  }
}

void LGetFileName(LShortString& out, const char* path) { out.Assign(PathFileNameOf(path)); }

void LGetFileExtension(LShortString& out, const char* path) {
  std::string_view name = PathFileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    out.Clear();
  } else {
    out.Assign(name.substr(dot));
  }
}

size_t LGetFileTitle(LShortString& out, const char* path) {
  std::string_view name = PathFileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    out.Assign(name);
    return 0;
  }
  out.Assign(name.substr(0, dot));
  return dot;
}

void LGetFirstPathComponent(LShortString& out, const char* path) {
  std::string_view p = BoundedPath(path);
  size_t end = p.size();
  for (size_t i = 2; i < p.size(); ++i) {
    if (IsSeparator(p[i])) {
      end = i;
      break;
    }
  }
  p = p.substr(0, end);
  out.Assign(p.substr(0, LUtf8CutLength(p.data(), p.size(), 258)));
}

bool LMakeSafeFileName(const char* text, LShortString& out) {
  LShortString safe;
  std::string_view t = Bounded(text, 1u << 20);
  std::string kept;
  for (char c : t) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == ':' || c == '\\' || c == '/') continue;
    if (c == '.' && kept.empty()) continue;
    kept.push_back(c);
    if (kept.size() > LShortString::kMaxLength + 4) break;  // enough to cut at a boundary
  }
  safe.Assign(kept);
  out = safe;
  return !out.IsEmpty();
}

bool LIsSafePathComponent(const char* name) {
  if (!name || !*name) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  size_t n = strnlen(name, LShortString::kSize);
  if (n > LShortString::kMaxLength) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char u = static_cast<unsigned char>(name[i]);
    if (u < 32 || u == 127 || IsSeparator(name[i])) return false;
  }
  return true;
}

bool LMakeUniquePath(LShortString& out, const char* folder, const char* name, const char* suffix) {
  // The folder with its separator, then the room that is left for the name and its counter.
  LShortString base;
  if (!LJoinPathIfFits(base, folder, "")) {
    out.Clear();
    return false;
  }
  std::string_view nameView = Bounded(name, LShortString::kSize);
  std::string suffixText(Bounded(suffix, LShortString::kSize));
  if (base.Length() + suffixText.size() >= LShortString::kMaxLength) {
    out.Clear();
    return false;
  }
  const size_t room = LShortString::kMaxLength - base.Length() - suffixText.size();
  LShortString candidate;
  std::string tryName(nameView.substr(0, LUtf8CutLength(nameView.data(), nameView.size(), room)));
  LJoinPath(candidate, base, tryName.c_str(), suffixText.c_str());
  if (!LFileExists(candidate)) {
    out = candidate;
    return true;
  }
  for (unsigned counter = 0; counter < 0xFFFFFFFFu; ++counter) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, counter);
    std::string_view tail(digits, static_cast<size_t>(result.ptr - digits));
    if (tail.size() + 1 > room) break;
    size_t keep = LUtf8CutLength(nameView.data(), nameView.size(), room - tail.size() - 1);
    tryName.assign(nameView.substr(0, keep));
    tryName += '_';
    tryName += tail;
    LJoinPath(candidate, base, tryName.c_str(), suffixText.c_str());
    if (!LFileExists(candidate)) {
      out = candidate;
      return true;
    }
  }
  out.Clear();
  return false;
}
