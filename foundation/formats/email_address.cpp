#include "foundation/formats/email_address.h"

#include <cstring>
#include <string_view>

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLocalChar(char c) { return IsAsciiAlnum(c) || c == '.' || (c && strchr("!#$%&'*+-/=?^_`{|}~", c)); }

}  // namespace

bool LIsHostNameByte(char c) { return IsAsciiAlnum(c) || c == '-' || c == '.'; }

bool LIsHostNameText(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (!LIsHostNameByte(*p)) return false;
  return true;
}

bool LIsValidEmailAddress(const char* text) {
  if (!text) return false;
  size_t length = strnlen(text, 321);
  if (length > 320) return false;
  std::string_view all(text, length);
  size_t at = all.find('@');
  if (at == std::string_view::npos) return false;
  std::string_view local = all.substr(0, at);
  std::string_view domain = all.substr(at + 1);

  if (local.empty() || local.size() > 64) return false;
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
  for (char c : local) {
    if (!IsLocalChar(c)) return false;
  }

  if (domain.empty() || domain.size() > 255) return false;
  if (!IsAsciiAlnum(domain.front()) || !IsAsciiAlnum(domain.back())) return false;
  if (domain.find('.') == std::string_view::npos || domain.find("..") != std::string_view::npos) return false;
  for (char c : domain) {
    if (!LIsHostNameByte(c)) return false;
  }
  return true;
}
