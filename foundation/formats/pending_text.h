#pragma once
// Temporary: the integer reader of foundation/text until it is merged here.
#include <cstdint>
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
