#pragma once
// The bytes that count as blank where a text is trimmed or scanned, and the one trim over them.
// This header stands below every other folder, the operating-system stand-ins included, so that
// all of them trim alike; it includes nothing of the program. Pure functions: any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class LBlanks : uint8_t {
  kSpaces,             // ' ' alone
  kSpacesAndTabs,      // ' ' and '\t': what a typed one-line field or a header line pads with
  kWhiteSpace,         // ' ', '\t', '\n', '\r', '\v', '\f'
  kControlsAndSpaces,  // bytes 1 to 32
};

inline bool LIsBlank(unsigned char c, LBlanks blanks) {
  switch (blanks) {
    case LBlanks::kSpaces: return c == ' ';
    case LBlanks::kSpacesAndTabs: return c == ' ' || c == '\t';
    case LBlanks::kWhiteSpace: return c == ' ' || (c >= '\t' && c <= '\r');
    case LBlanks::kControlsAndSpaces: return c >= 1 && c <= 32;
  }
  return false;
}

// The part of text without the blanks of that kind at both ends.
inline std::string_view LTrimmedView(std::string_view text, LBlanks blanks) {
  size_t end = text.size();
  while (end > 0 && LIsBlank(static_cast<unsigned char>(text[end - 1]), blanks)) --end;
  size_t begin = 0;
  while (begin < end && LIsBlank(static_cast<unsigned char>(text[begin]), blanks)) ++begin;
  return text.substr(begin, end - begin);
}
