#pragma once
// Temporary: the formatter and integer reader of foundation/text until they are merged here.
#include <cstdio>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>
namespace pending_detail {
template <class T> auto Fix(const T& v) {
  if constexpr (std::is_convertible_v<const T&, const char*>) return static_cast<const char*>(v);
  else return v;
}
}
template <typename... Args>
size_t LFormatToBuffer(char* buffer, size_t size, const char* format, const Args&... args) {
  if (!buffer || size == 0) return 0;
  int n = snprintf(buffer, size, format, pending_detail::Fix(args)...);
  if (n < 0) { buffer[0] = 0; return 0; }
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}
inline int64_t LParseInt64(const char* text) {
  if (!text) return 0;
  while (*text >= 1 && *text <= 32) ++text;
  bool neg = false;
  if (*text == '+' || *text == '-') neg = *text++ == '-';
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    int d = *text - '0';
    if (v > INT64_MAX / 10 || (v == INT64_MAX / 10 && d > 7)) return neg ? -INT64_MAX : INT64_MAX;
    v = v * 10 + d;
  }
  return neg ? -v : v;
}
