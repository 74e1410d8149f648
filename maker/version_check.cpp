// The version check's download, its progress task and the newest version kept between starts.

#include "maker/version_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "maker/maker_query.h"
#include "net/web_links.h"

namespace {

constexpr size_t kReplyBytes = 2048;
constexpr int kTimeoutMs = 17048;

// The value after key in text from *from on, to the next '&' or the end, at most 259 bytes; moves
// *from past it. False when the key is not there.
bool TakeValue(std::string_view text, size_t* from, const char* key, LShortString& value) {
  const size_t at = text.find(key, *from);
  if (at == std::string_view::npos) return false;
  const size_t start = at + strlen(key);
  size_t end = text.find('&', start);
  if (end == std::string_view::npos) end = text.size();
  // The value ends at the line's end too: the file may end with a line break.
  const size_t line = text.find_first_of("\r\n", start);
  if (line != std::string_view::npos && line < end) end = line;
  value.Assign(text.substr(start, std::min<size_t>(end - start, 259)));
  *from = end;
  return true;
}

}  // namespace

std::string LVersionsFileAddress() {
  LLongString site;
  if (!LGetWebLinkSetting(kLMakerFilesSite, site)) return {};
  return std::string(site.c_str()) + "/versions/quillmere_mac.txt";
}

int DownloadVersionInfo(LWaitHandler* wait, LVersionInfo* info) {
  wait->SetStatusText("Checking for updated version...", 0);
  wait->SetStatusText("This should be quick. Please wait a moment...", 1);
  wait->SetProgress(0);
  if (wait->Idle()) return 1;
  const std::string address = LVersionsFileAddress();
  if (address.empty()) return 2;
  std::string text;
  const int rc = LMakerFetch(wait, address.c_str(), kReplyBytes, kTimeoutMs, &text);
  if (rc != 0) return rc;

  size_t from = 0;
  LShortString version, infoAddress, download;
  if (!TakeValue(text, &from, "version=", version) || !TakeValue(text, &from, "info=", infoAddress) ||
      !TakeValue(text, &from, "download=", download)) {
    return 2;
  }
  // The info address is opened in the user's browser later: only web addresses are taken.
  if (!LIsHttpAddress(infoAddress.c_str())) return 2;
  info->newestVersion = atof(version.c_str());
  info->infoAddress.Assign(infoAddress.c_str());
  wait->SetProgress(1.0);
  return 0;
}

bool LVersionCheckTask::Work() {
  result = DownloadVersionInfo(this, m_info);
  return true;
}

int GetNewestVersion(double* newest, LVersionInfo* info) {
  *newest = 0;
  const int known = LGetSettingInt("Settings", "NewerVersion", 0);
  if (known != 0 && known / 100.0 > atof(kLProgramVersion)) {
    *newest = known / 100.0;
    return 0;
  }
  LVersionInfo local;
  if (!info) info = &local;
  LVersionCheckTask task(info);
  (void)LProgressTask::Run(&task, nullptr);
  if (task.result != 0) return task.result;
  *newest = info->newestVersion;
  char text[24];
  snprintf(text, sizeof text, "%d", static_cast<int>(info->newestVersion * 100));
  (void)LSetCurrentUserSetting("Settings", "NewerVersion", text);
  return 0;
}
