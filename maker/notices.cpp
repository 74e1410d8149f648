// Notices: the line reader and its pairs, the rules, the per-notice settings, the weekly fetch and
// the client thread.
#include "maker/notices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/system_info.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/url_codec.h"
#include "maker/maker_query.h"
#include "maker/programs.h"
#include "net/web_links.h"

namespace {

constexpr int kNoLimit = 2147483647;
constexpr int64_t kWeek = 604800;
constexpr int64_t kRemindSeconds = 43200;
// The notices file is a few lines; anything near this is not one.
constexpr size_t kNoticesReplyLimit = 256 * 1024;
constexpr int kNoticesTimeoutMs = 60000;

std::string Cut(std::string text, size_t bytes = 259) {
  if (text.size() > bytes) text.resize(bytes);
  return text;
}

// name=value pairs joined by '&', both decoded ('+' a space, %XX a byte, a decoded zero dropped);
// a pair without a name is skipped and a later value wins.
std::map<std::string, std::string> ParsePairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  const char* p = text.c_str();
  while (*p) {
    LLongString name, value;
    p += LUrlDecodeUntilAnyOf(name, p, "=&");
    if (*p == '=') {
      ++p;
      p += LUrlDecodeUntilChar(value, p, '&');
    }
    if (*p == '&') ++p;
    if (!name.IsEmpty()) pairs[name.c_str()] = value.c_str();
  }
  return pairs;
}

int ActionOf(const std::string& text) {
  if (text.empty()) return kLNoticeNone;
  if (text == "webpage") return kLNoticeWebPage;
  if (text == "install") return kLNoticeInstall;
  if (text == "later") return kLNoticeLater;
  return kLNoticeUnknown;
}

int OsOf(const std::string& text) {
  if (text.empty()) return 0;
  if (text == "linux") return 1;
  if (text == "mac" || text == "win") return 2;
  return -1;
}

int Number(const std::string& text) { return static_cast<int>(strtol(text.c_str(), nullptr, 10)); }

void ParseButtonData(LNoticeButton& b) {
  if (b.action == kLNoticeWebPage) {
    // Only a web address is ever opened; a button that names anything else does nothing.
    if (!LIsHttpAddress(b.data)) b.action = kLNoticeNone;
  } else if (b.action == kLNoticeInstall) {
    std::map<std::string, std::string> pairs = ParsePairs(b.data);
    b.comp = Cut(pairs["comp"]);
    b.key = Cut(pairs["key"]);
    b.swift = pairs["swift"] == "1";
  }
}

int64_t SettingSeconds(const std::string& section, const char* key) {
  return LGetSettingInt64(section.c_str(), key, 0);
}

}  // namespace

bool ReadNoticeLine(const std::string& line, LPushNotificationData* notice) {
  *notice = LPushNotificationData();
  std::vector<std::string> unknown;
  std::string vital;
  for (const auto& [name, value] : ParsePairs(line)) {
    if (name == "id") notice->id = Cut(value);
    else if (name == "os") notice->os = OsOf(value);
    else if (name == "osmin") notice->osmin = Number(value);
    else if (name == "osmax") notice->osmax = Number(value);
    else if (name == "appmin") notice->appmin = Number(value);
    else if (name == "appmax") notice->appmax = Number(value);
    else if (name == "svnmin") notice->svnmin = Number(value);
    else if (name == "svnmax") notice->svnmax = Number(value);
    else if (name == "datemin") notice->datemin = Cut(value);
    else if (name == "datemax") notice->datemax = Cut(value);
    else if (name == "vital") vital = value;
    else if (name == "body") notice->body = Cut(value);
    else if (name == "btn1act") notice->button[0].action = ActionOf(value);
    else if (name == "btn2act") notice->button[1].action = ActionOf(value);
    else if (name == "btn1label") notice->button[0].label = Cut(value);
    else if (name == "btn2label") notice->button[1].label = Cut(value);
    else if (name == "btn1data") notice->button[0].data = value;
    else if (name == "btn2data") notice->button[1].data = value;
    else unknown.push_back(name);
  }
  for (LNoticeButton& b : notice->button) ParseButtonData(b);
  if (unknown.empty()) return true;
  size_t from = 0;
  while (from <= vital.size()) {
    size_t comma = vital.find(',', from);
    if (comma == std::string::npos) comma = vital.size();
    const std::string item = Cut(vital.substr(from, comma - from));
    if (item.empty()) break;
    for (const std::string& name : unknown)
      if (name == item) return false;
    from = comma + 1;
  }
  return true;
}

std::vector<LPushNotificationData> ReadNotices(const std::string& text) {
  std::vector<LPushNotificationData> notices;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end == at) break;  // the first empty line ends the file
    LPushNotificationData notice;
    if (ReadNoticeLine(text.substr(at, end - at), &notice)) notices.push_back(std::move(notice));
    // CR, LF, CR LF and LF CR each end one line.
    if (end < text.size()) {
      const char first = text[end];
      ++end;
      if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != first) ++end;
    }
    at = end;
  }
  return notices;
}

LNoticeFacts LCurrentNoticeFacts() {
  LNoticeFacts facts;
  facts.now = time(nullptr);
  uint8_t major = 0, minor = 0, patch = 0;
  (void)LGetOSVersion(&major, &minor, &patch);
  facts.osVersion = major * 100 + minor;
  int vmajor = 0, vminor = 0;
  if (sscanf(kLMakerVersion, "%d.%d", &vmajor, &vminor) == 2) facts.appVersion = vmajor * 100 + vminor;
  facts.revision = kLBuildRevision;
  return facts;
}

std::string NoticeSettingsKey(const std::string& id) { return "PushNotifications/" + LUrlEncode(id); }

bool IsNoticeApplicable(const LPushNotificationData& n, const LNoticeFacts& facts) {
  const std::string section = NoticeSettingsKey(n.id);
  if (SettingSeconds(section, "Viewed") > 0) return false;
  const int64_t later = SettingSeconds(section, "RemindLater");
  if (later > 0 && facts.now < later + kRemindSeconds) return false;
  if (n.os != 0 && n.os != 1) return false;
  if (n.osmin > 0 && facts.osVersion < n.osmin) return false;
  if (n.osmax != kNoLimit && facts.osVersion > n.osmax) return false;
  if (n.appmin > 0 && facts.appVersion < n.appmin) return false;
  if (n.appmax != kNoLimit && facts.appVersion > n.appmax) return false;
  if (n.svnmin > 0 && facts.revision < n.svnmin) return false;
  if (n.svnmax != kNoLimit && facts.revision > n.svnmax) return false;
  if (!n.datemin.empty()) {
    LTime from = 0;
    LParseDateTime(&from, n.datemin.c_str(), "00:00:00");
    if (facts.now < from) return false;
  }
  if (!n.datemax.empty()) {
    LTime to = 0;
    LParseDateTime(&to, n.datemax.c_str(), "23:59:59");
    if (facts.now > to) return false;
  }
  return true;
}

bool IsNoticeCoherent(const LPushNotificationData& n) {
  return !n.id.empty() && n.os <= 2 && n.osmin <= n.osmax && n.appmin <= n.appmax && n.svnmin <= n.svnmax &&
         !n.body.empty() && !(n.button[1].action != kLNoticeNone && n.button[0].action == kLNoticeNone);
}

bool SetNoticeViewed(const std::string& id, int64_t now) {
  const std::string section = NoticeSettingsKey(id);
  const std::string value = std::to_string(now);
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, section.c_str(), "RemindLater");
  return LSetCurrentUserSetting(section.c_str(), "Viewed", value.c_str());
}

bool SetNoticeRemindLater(const std::string& id, int64_t now) {
  const std::string section = NoticeSettingsKey(id);
  const std::string value = std::to_string(now);
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, section.c_str(), "Viewed");
  return LSetCurrentUserSetting(section.c_str(), "RemindLater", value.c_str());
}

bool LNoticesFilePath(std::string* path) {
  LShortString folder, file;
  if (!LGetAppSupportFolder(folder) || !LJoinPathIfFits(file, folder.c_str(), "notifications-en.txt")) return false;
  *path = file.c_str();
  return true;
}

namespace {

// The local copy's text under a shared lock taken without waiting; false when it cannot be read.
bool ReadLocalCopy(const std::string& path, std::string* text) {
  text->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = LLockFile(fd, LOCK_SH | LOCK_NB, 0) == 0;
  char buffer[8192];
  ssize_t n = 0;
  while (ok && (n = read(fd, buffer, sizeof buffer)) > 0 && text->size() < kNoticesReplyLimit) text->append(buffer, n);
  close(fd);
  return ok && n >= 0;
}

}  // namespace

bool FetchNoticesFile(LWaitHandler* wait, std::string* text) {
  text->clear();
  std::string path;
  if (!LNoticesFilePath(&path)) return false;
  LLongString site;
  // Notices come only over https: a site of plain http is not asked and no poll is counted.
  if (!LGetWebLinkSetting(kLMakerFilesSite, site) || !LIsHttpsAddress(site.c_str())) return false;
  const int64_t now = time(nullptr);
  const int64_t polled = LGetSettingInt64("PushNotifications", "Polled", 0);
  if (polled > 0 && polled + kWeek >= now) return ReadLocalCopy(path, text);

  const std::string url = std::string(site.c_str()) + "/components/notifications/quillmere.txt";
  std::string body;
  const int rc = LMakerFetch(wait, url.c_str(), kNoticesReplyLimit, kNoticesTimeoutMs, &body);
  if (rc == 1) return false;
  (void)LSetCurrentUserSetting("PushNotifications", "Polled", std::to_string(now).c_str());
  if (rc != 0) return false;
  LReplacementFile copy;
  if (!LCreateReplacementFile(path.c_str(), copy)) return false;
  if (!LWriteText(copy.fd, body.data(), body.size()) || !LCommitReplacementFile(copy, path.c_str())) {
    LDiscardReplacementFile(copy);
    return false;
  }
  close(copy.fd);
  *text = body;
  return true;
}

LPushNotificationClient::LPushNotificationClient(std::function<bool()> canShow, std::function<void()> post,
                                                 Timing timing)
    : m_canShow(std::move(canShow)), m_post(std::move(post)), m_timing(timing) {}

LPushNotificationClient::~LPushNotificationClient() { StopAndWait(); }

void LPushNotificationClient::StartIfDue() {
  LLongString site;
  if (LGetSettingInt("Settings", "Runs", 0) > 1 && LGetWebLinkSetting(kLMakerFilesSite, site)) Start(4);
}

void LPushNotificationClient::Run() {
  if (Sleep(m_timing.firstWaitMs) != 0) return;
  std::string text;
  if (!FetchNoticesFile(this, &text) || Idle()) return;
  const std::vector<LPushNotificationData> notices = ReadNotices(text);
  while (!Idle()) {
    const LPushNotificationData* found = nullptr;
    const LNoticeFacts facts = LCurrentNoticeFacts();
    for (const LPushNotificationData& n : notices) {
      if (IsNoticeApplicable(n, facts)) {
        found = &n;
        break;
      }
    }
    if (found && m_canShow()) {
      m_held = *found;
      m_post();
      return;
    }
    if (Sleep(m_timing.retryMs) != 0) return;
  }
}

bool LPushNotificationClient::OnCommand(int command, const std::function<void(const LPushNotificationData&)>& show,
                                        const std::function<void(const std::string&)>& open) {
  if (command == kLCmdShowNotice) {
    if (!m_held.id.empty()) show(m_held);
    return true;
  }
  if (command == kLCmdNoticeClose) {
    if (!m_held.id.empty()) (void)SetNoticeViewed(m_held.id, time(nullptr));
    m_held = LPushNotificationData();
    return true;
  }
  if (command != kLCmdNoticeButton1 && command != kLCmdNoticeButton2) return false;
  if (!IsNoticeCoherent(m_held)) return true;
  const LNoticeButton& b = m_held.button[command == kLCmdNoticeButton1 ? 0 : 1];
  const int64_t now = time(nullptr);
  switch (b.action) {
    case kLNoticeLater:
      (void)SetNoticeRemindLater(m_held.id, now);
      break;
    case kLNoticeWebPage:
      open(b.data);
      (void)SetNoticeViewed(m_held.id, now);
      break;
    case kLNoticeInstall: {
      // The program is not installed from here: its page says how to get it.
      const std::string page = LMakerProgramPageForKey(b.key.c_str(), "");
      if (!page.empty()) {
        open(page);
        (void)SetNoticeViewed(m_held.id, now);
      }
      break;
    }
    default:
      break;
  }
  m_held = LPushNotificationData();
  return true;
}
