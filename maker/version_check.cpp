// The version check's download and its progress task.

#include "maker/version_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"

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

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

int DownloadVersionInfo(LWaitHandler* wait, LVersionInfo* info) {
  wait->SetStatusText("Checking for updated version...", 0);
  wait->SetStatusText("This should be quick. Please wait a moment...", 1);
  wait->SetProgress(0);
  if (wait->Idle()) return 1;
  LShortString address;
  LGetSetting("Maker", "VersionsAddress", "", &address);
  if (!StartsWith(address.c_str(), "https://")) return 2;

  char reply[kReplyBytes] = {};
  const int rc = LHttpsGet(wait, address.c_str(), reply, sizeof reply, kTimeoutMs);
  if (rc != 0) return rc;
  // "HTTP/1.x 2nn ...", then the head up to its empty line; the keys are looked for in the body.
  const std::string_view text(reply);
  int status = 0;
  if (sscanf(reply, "HTTP/%*d.%*d %d", &status) != 1 || status < 200 || status > 299) return 2;
  size_t from = text.find("\r\n\r\n");
  if (from == std::string_view::npos) return 2;
  from += 4;

  LShortString version, infoAddress, download;
  if (!TakeValue(text, &from, "version=", version) || !TakeValue(text, &from, "info=", infoAddress) ||
      !TakeValue(text, &from, "download=", download)) {
    return 2;
  }
  // The info address is opened in the user's browser later: only web addresses are taken.
  if (!StartsWith(infoAddress.c_str(), "https://") && !StartsWith(infoAddress.c_str(), "http://")) return 2;
  info->newestVersion = atof(version.c_str());
  info->infoAddress.Assign(infoAddress.c_str());
  wait->SetProgress(1.0);
  return 0;
}

bool LVersionCheckTask::Work() {
  result = DownloadVersionInfo(this, m_info);
  return true;
}
