// The consent, the query texts of the maker's pages, the usage counts file and the bounded fetch.
#include "maker/maker_query.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/os/system_info.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/split_test.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "net/http_client.h"
#include "net/web_links.h"

namespace {

constexpr size_t kMaxCountEntries = 256;

bool SettingText(const char* section, const char* key, std::string* out) {
  LLongString value;
  LGetSettingLongForUser(LSettingsUser::kCurrent, section, key, "", &value);
  *out = value.c_str();
  return !out->empty();
}

bool CountsPath(LShortString& out) {
  LShortString caches;
  return LGetCachesFolder(caches) && LJoinPathIfFits(out, caches.c_str(), "QuillmereCounts.txt");
}

}  // namespace

bool LIsSettingFlagSet(const char* section, const char* key) {
  LShortString value;
  LGetSetting(section, key, "", &value);
  return !value.IsEmpty() && strcmp(value.c_str(), "0") != 0;
}

std::string LMakerSite(const char* key) {
  LLongString site;
  return LGetWebLinkSetting(key, site) ? std::string(site.c_str()) : std::string();
}

bool LGetDaysSinceFirstInstall(int* days, int64_t now) {
  *days = 0;
  const int64_t first = LGetSettingInt64("Settings", "InstallDateFirst", 0);
  if (first == 0) return false;
  const int64_t seconds = now - first;
  if (seconds > 0) *days = static_cast<int>((seconds + 43200) / 86400);
  return true;
}

LUsageConsent LGetUsageConsent() {
  LShortString value;
  LGetSetting("Software", "ShareUsage", "", &value);
  if (strcmp(value.c_str(), "1") == 0) return LUsageConsent::kGiven;
  if (strcmp(value.c_str(), "0") == 0) return LUsageConsent::kRefused;
  return LUsageConsent::kNotAsked;
}

bool LSetUsageConsent(bool given) { return LSetCurrentUserSetting("Software", "ShareUsage", given ? "1" : "0"); }

bool LMayIdentify(std::string_view address) {
  return LGetUsageConsent() == LUsageConsent::kGiven && LIsHttpsAddress(address);
}

std::string LUrlEncode(std::string_view text) {
  LLongString out;
  for (char c : text) LAppendUrlEncodedChar(out, static_cast<unsigned char>(c));
  return out.c_str();
}

void LAppendMakerQuery(std::string& out, bool identify) {
  out += "?software=Quillmere&appname=Quillmere&version=13.00MAC&appbits=64&base=accounting&domain=varnholtsoftware";
  std::string value;
  if (identify && SettingText("Software", "Ref", &value)) out += "&ref=" + LUrlEncode(value);
  if (!SettingText("Software", "InstalledBy", &value)) value = "dl";
  out += "&instby=" + LUrlEncode(value);
  if (identify && SettingText("Software", "IID", &value)) out += "&iid=" + LUrlEncode(value);
  if (identify) out += "&help=" + std::to_string(LGetSettingInt("Software", "HelpOpens", 0));
  uint8_t major = 0, minor = 0, patch = 0;
  (void)LGetOSVersion(&major, &minor, &patch);
  char os[32];
  snprintf(os, sizeof os, "&osver=%u.%u.%u", major, minor, patch);
  out += os;
  LLongString flags;
  if (identify && LGetSplitTestValues(&flags) && !flags.IsEmpty()) out += "&svar=" + LUrlEncode(flags.c_str());
}

void LAppendUsageParameters(std::string& out, bool identify) {
  if (!identify) return;
  const std::vector<LUsageCountEntry>& counts = LUsageCounts();
  size_t valid = 0;
  while (valid < counts.size() && counts[valid].id != 0) ++valid;
  if (valid > 0) {
    const LUsageCountEntry& e = counts[static_cast<size_t>(LRandomNumber()) % valid];
    char usage[32];
    snprintf(usage, sizeof usage, "&usage=%04X%02X", static_cast<unsigned>(e.id),
             static_cast<unsigned>(e.count > 255 ? 255 : e.count < 0 ? 0 : e.count));
    out += usage;
  }
  const int days = LGetSettingInt("Settings", "DaysUsedProgram", 0);
  if (days > 0) out += "&daysusedprogram=" + std::to_string(days);
  std::string keys;
  if (SettingText("Settings", "UsedKeys", &keys)) out += "&usedkeys=" + LUrlEncode(keys);
}

void LAppendRefData(std::string& out, bool identify) {
  std::string data;
  if (identify && SettingText("Software", "RefData", &data)) out += "&refdata=" + LUrlEncode(data);
}

std::string LRefDataValue(const char* key) {
  std::string data;
  if (!SettingText("Software", "RefData", &data)) return {};
  const std::string name = std::string(key) + "=";
  size_t at = data.compare(0, name.size(), name) == 0 ? 0 : data.find("&" + name);
  if (at == std::string::npos) return {};
  if (data[at] == '&') ++at;
  at += name.size();
  const size_t end = data.find('&', at);
  std::string value = data.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (value.size() > 259) value.resize(259);
  return value;
}

std::vector<LUsageCountEntry>& LUsageCounts() {
  static auto* counts = new std::vector<LUsageCountEntry>;
  return *counts;
}

void LoadUsageCounts() {
  LUsageCounts().clear();
  LShortString path;
  if (!CountsPath(path)) return;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (LLockFile(fd, LOCK_SH | LOCK_NB, 1000) == 0) {
    int32_t count = 0;
    if (read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0) {
      std::vector<LUsageCountEntry> entries(std::min<size_t>(static_cast<size_t>(count), kMaxCountEntries));
      const auto bytes = static_cast<ssize_t>(entries.size() * sizeof(LUsageCountEntry));
      if (read(fd, entries.data(), static_cast<size_t>(bytes)) == bytes) LUsageCounts() = std::move(entries);
    }
  }
  close(fd);
}

bool SaveUsageCounts() {
  LShortString path;
  if (!CountsPath(path)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = LLockFile(fd, LOCK_EX | LOCK_NB, 0) == 0 && ftruncate(fd, 0) == 0;
  if (ok) {
    const std::vector<LUsageCountEntry>& counts = LUsageCounts();
    const auto count = static_cast<int32_t>(std::min(counts.size(), kMaxCountEntries));
    ok = write(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    const auto bytes = static_cast<ssize_t>(static_cast<size_t>(count) * sizeof(LUsageCountEntry));
    if (ok && count > 0) ok = write(fd, counts.data(), static_cast<size_t>(bytes)) == bytes;
  }
  close(fd);
  return ok;
}

namespace {
int g_timeoutLimitMs = 0;
}  // namespace

void LSetMakerFetchTimeoutLimit(int ms) { g_timeoutLimitMs = ms; }

int LMakerTimeoutMs(int ms) { return g_timeoutLimitMs > 0 ? std::min(ms, g_timeoutLimitMs) : ms; }

int LMakerFetch(LWaitHandler* wait, const char* url, size_t limit, int timeoutMs, std::string* body) {
  body->clear();
  if (!url || !LIsHttpsAddress(url) || limit < 16) return 2;
  timeoutMs = LMakerTimeoutMs(timeoutMs);
  std::vector<char> reply(limit);
  const int rc = LHttpsGet(wait, url, reply.data(), reply.size(), timeoutMs);
  if (rc != 0) return rc;
  const std::string_view text(reply.data(), strnlen(reply.data(), reply.size()));
  // A reply that filled the buffer may go on: it is refused rather than read in part.
  if (text.size() >= limit - 1) return 2;
  int status = 0;
  if (sscanf(reply.data(), "HTTP/%*d.%*d %d", &status) != 1 || status < 200 || status > 299) return 2;
  const size_t head = text.find("\r\n\r\n");
  if (head == std::string_view::npos) return 2;
  // A reply that announces its length must bring all of it: a transfer cut short is no file.
  const std::string_view bodyText = text.substr(head + 4);
  std::string lowerHead(text.substr(0, head));
  for (char& c : lowerHead) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const size_t length = lowerHead.find("\r\ncontent-length:");
  if (length != std::string::npos &&
      strtoull(lowerHead.c_str() + length + strlen("\r\ncontent-length:"), nullptr, 10) != bodyText.size()) {
    return 2;
  }
  body->assign(bodyText);
  return 0;
}
