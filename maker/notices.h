#pragma once
// Notices from the maker: the notices file (one form-encoded record a line, fetched at most once a
// week from "/components/notifications/quillmere.txt" on the files site over https and kept as
// "notifications-en.txt" in the program folder), the rules that pick the notice for this
// installation, what is remembered per notice (viewed, remind later) and the thread that finds the
// one notice of a run and hands it to the main thread.
//
// A notice is data, never code: its body is shown as plain text, a "webpage" button only ever
// opens an http or https address the user clicks, and an "install" button opens the program's
// page (nothing is downloaded or installed). Without the files site nothing is fetched.
//
// The parsing and rule functions may run on any thread; LPushNotificationClient's thread does
// file and network work only and reaches the main thread through the post function it is given.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/threads/thread.h"

enum LNoticeAction : int {
  kLNoticeNone = 0,
  kLNoticeWebPage = 1,
  kLNoticeInstall = 2,
  kLNoticeLater = 3,
  kLNoticeUnknown = -1,
};

struct LNoticeButton {
  int action = kLNoticeNone;
  std::string label;  // at most 259 bytes
  std::string data;   // "webpage": the address; "install": comp=, key=, swift=
  std::string comp, key;
  bool swift = false;
};

struct LPushNotificationData {
  std::string id;    // at most 259 bytes
  int os = 0;        // 0 any, 1 this system ("linux"), 2 another ("mac", "win"), -1 unknown
  int osmin = 0, osmax = 2147483647;
  int appmin = 0, appmax = 2147483647;
  int svnmin = 0, svnmax = 2147483647;
  std::string datemin, datemax;  // "YYYY-MM-DD"; empty: no limit
  std::string body;              // at most 259 bytes, shown as text
  LNoticeButton button[2];
};

// Command ids of the main window for a notice: show the held notice, its buttons, its close box.
inline constexpr int kLCmdShowNotice = 810;
inline constexpr int kLCmdNoticeButton1 = 811;
inline constexpr int kLCmdNoticeButton2 = 812;
inline constexpr int kLCmdNoticeClose = 813;

// Reads one line of the notices file into *notice (defaults first). False when the notice is not
// usable: it names in "vital" a key this client does not know. A "webpage" button whose address is
// not an http or https address has no action.
bool ReadNoticeLine(const std::string& line, LPushNotificationData* notice);
// The notices of a file's text, in order, up to the first empty line; unusable ones left out.
std::vector<LPushNotificationData> ReadNotices(const std::string& text);

// The facts a notice is matched against.
struct LNoticeFacts {
  int64_t now = 0;       // seconds since 1970
  int osVersion = 0;     // major x 100 + minor of the running system
  int appVersion = 1300;
  int revision = 0;
};
LNoticeFacts LCurrentNoticeFacts();
// Whether the notice applies: not viewed, not postponed within 12 hours, and its system, version,
// revision and date rules hold.
bool IsNoticeApplicable(const LPushNotificationData& notice, const LNoticeFacts& facts);
// Whether the notice is coherent enough for its buttons to act.
bool IsNoticeCoherent(const LPushNotificationData& notice);

// The notice's settings section: "PushNotifications/" and the id encoded, so no id reaches another
// section.
std::string NoticeSettingsKey(const std::string& id);
// Viewed removes RemindLater and the other way round.
bool SetNoticeViewed(const std::string& id, int64_t now);
bool SetNoticeRemindLater(const std::string& id, int64_t now);

// The local copy's path; false when the program folder cannot be made.
bool LNoticesFilePath(std::string* path);
// The notices file as LPushNotificationClient gets it: the local copy while the last poll is less
// than a week old; otherwise downloaded (bounded, https only), Polled stored unless cancelled, and
// the local copy replaced whole. True with the text of the local copy; false for no file.
bool FetchNoticesFile(LWaitHandler* wait, std::string* text);

// The thread that finds the run's notice. canShow (any thread) says whether the main window can
// show one now (its info bar is free and it is the key window); post hands the held notice to the
// main thread, once.
class LPushNotificationClient : public LThread {
 public:
  struct Timing {
    unsigned firstWaitMs = 300000;
    unsigned retryMs = 60000;
  };
  LPushNotificationClient(std::function<bool()> canShow, std::function<void()> post, Timing timing);
  LPushNotificationClient(std::function<bool()> canShow, std::function<void()> post)
      : LPushNotificationClient(std::move(canShow), std::move(post), Timing()) {}
  ~LPushNotificationClient() override;

  // Starts the thread when the run counter Runs is above 1 and the files site is set.
  void StartIfDue();
  // The notice handed over by post (main thread, after post).
  LPushNotificationData& Held() { return m_held; }
  // The main window's commands 810 to 813; false for any other. show shows the body and buttons
  // (label and command, label and command) in the info bar; open opens a web address.
  bool OnCommand(int command, const std::function<void(const LPushNotificationData&)>& show,
                 const std::function<void(const std::string&)>& open);

 protected:
  void Run() override;

 private:
  std::function<bool()> m_canShow;
  std::function<void()> m_post;
  Timing m_timing;
  LPushNotificationData m_held;
};
