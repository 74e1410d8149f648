/*
 * Decides whether a proposed text may stand in a field while the user types, by its length in
 * UTF-16 units and, for number fields, by a scan for a whole number.
 */
#include "platform/views/text_formatters.h"

#include <cstdint>

#include "foundation/text/scanning.h"

uint64_t LUtf16LengthOfUtf8(const char* utf8) {
  uint64_t units = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); p && *p; ++p) {
    if ((*p & 0xC0) == 0x80) continue;  // continuation bytes belong to the character before
    units += (*p >= 0xF0) ? 2 : 1;      // four-byte characters need a surrogate pair
  }
  return units;
}

bool LCocoaTextFieldFormatter::IsPartialStringValid(const char* utf8, std::string* error) {
  if (error) error->clear();
  return m_maximum == 0 || LUtf16LengthOfUtf8(utf8) <= m_maximum;
}

bool LScanWholeNumber(const char* text, int64_t* value) {
  const char* p = text ? text : "";
  while (LIsBlank(*p, LBlanks::kWhiteSpace)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  // Saturates far beyond the int range, so that a range check refuses a long number.
  constexpr int64_t kSaturation = INT64_C(1000000000000000000);
  int64_t v = 0;
  // From 10^17 on, one more digit jumps to 10^18 before the multiplication could overflow, so any
  // number of 19 or more significant digits reads as 10^18.
  for (; *p >= '0' && *p <= '9'; ++p)
    v = v >= kSaturation / 10 ? kSaturation : v * 10 + (*p - '0');
  while (LIsBlank(*p, LBlanks::kWhiteSpace)) ++p;
  if (*p) return false;
  if (value) *value = negative ? -v : v;
  return true;
}

bool LNumberValueFormatter::IsPartialStringValid(const char* utf8, std::string* error) {
  if (error) error->clear();
  const char* text = utf8 ? utf8 : "";
  // An emptied field is accepted, but the last kept partial text stays.
  if (!*text) return true;
  if (m_maximum != 0 && LUtf16LengthOfUtf8(text) > m_maximum) return false;
  // A lone '-' passes so that a negative number can be begun; a lone '+' is refused.
  if (!m_decimal && !(text[0] == '-' && text[1] == 0) && !LScanWholeNumber(text, nullptr)) {
    if (error) *error = kLNumberOnlyMessage;
    return false;
  }
  m_partial = text;
  m_hasPartial = true;
  return true;
}
