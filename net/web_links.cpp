// The maker's web addresses read from the settings.
#include "net/web_links.h"

#include <strings.h>

#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"

// Reads the maker's site addresses from the settings and builds page addresses from them.
// LGetWebLinkSetting accepts a setting only if LIsHttpAddress does, then strips its trailing
// slashes; the page and host builders start from its result and give an empty string when it
// fails. LKnowledgeBaseAddress reads its own setting and tests the address once the article number
// is in.
bool LIsHttpAddress(std::string_view text) {
  const bool web = (text.size() > 7 && strncasecmp(text.data(), "http://", 7) == 0) ||
                   (text.size() > 8 && strncasecmp(text.data(), "https://", 8) == 0);
  if (!web) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  return true;
}

bool LGetWebLinkSetting(const char* key, LLongString& out) {
  out.Clear();
  LShortString value;
  LGetSetting(kLWebLinksSection, key, "", &value);
  std::string_view text = value.c_str();
  if (!LIsHttpAddress(text)) return false;
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  out.AssignText(text);
  return true;
}

std::string LMakeMakerPageAddress(const char* settingKey, const char* path, const char* const* query, int pairs) {
  LLongString site;
  if (!LGetWebLinkSetting(settingKey, site)) return {};
  std::string address = site.c_str();
  address += path;
  // query is a flat run of name, value, name, value, so pair i sits at 2 * i and 2 * i + 1. Only
  // values are escaped; names go in as they stand.
  for (int i = 0; query && i < pairs; ++i) {
    LShortString value;
    LFormatShortText(value, "%U", query[2 * i + 1]);
    address += i == 0 ? '?' : '&';
    address += query[2 * i];
    address += '=';
    address += value.c_str();
  }
  return address;
}

bool LIsHttpsAddress(std::string_view text) {
  // The first test guarantees at least eight bytes, so this comparison stays inside the view.
  return LIsHttpAddress(text) && strncasecmp(text.data(), "https://", 8) == 0;
}

std::string LWebLinkHost(const char* key) {
  LLongString site;
  if (!LGetWebLinkSetting(key, site)) return {};
  std::string_view text = site.c_str();
  text.remove_prefix(text.find("://") + 3);
  return std::string(text.substr(0, text.find('/')));
}

std::string LKnowledgeBaseAddress(int article) {
  if (article < 1) return {};
  LShortString value;
  LGetSetting(kLWebLinksSection, kLKnowledgeBaseSetting, "", &value);
  std::string address = value.c_str();
  const size_t at = address.find("%d");
  if (at == std::string::npos || address.find("%d", at + 2) != std::string::npos) return {};
  address.replace(at, 2, std::to_string(article));
  return LIsHttpAddress(address) ? address : std::string();
}
