// Notices: the line format (pairs, repeated keys, vital keys, buttons and the addresses they may
// open), the rules of a notice, the weekly fetch from nginx over TLS into the local copy, the
// client thread handing its one notice over, and the commands of the shown notice. A notice's
// markup and script stay text; only http and https addresses are ever opened.
#include "maker/notices.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/formats/date_time.h"
#include "maker/maker_query.h"
#include "tests/maker/maker_peer.h"

namespace {

// Takes notices from text line to button press: lines are parsed into records, tested against
// fixed facts, fetched from the fixture's nginx and handed over by the client's thread. The steps
// share the user settings, which keep the poll time, the run count and what was done with a
// notice, so a test sets the site and the counters before the call that reads them. Callbacks
// record what would be shown or opened.
constexpr const char kNoticesPath[] = "/components/notifications/quillmere.txt";

class NoticesTest : public LMakerPeerTest {};

TEST_F(NoticesTest, ALineIsReadIntoItsNotice) {
  LPushNotificationData n;
  // A button's data is a query inside the query: the outer decoding turns btn2data into
  // comp=x&key=Pellmorrow&swift=1, which is then split again into the button's fields. A repeated
  // body keeps its last value, and a pair with an empty key is passed over without spoiling the
  // line.
  ASSERT_TRUE(ReadNoticeLine("id=n1&body=New+%3Cb%3Ereport%3C%2Fb%3E%00%21&body=Later+wins&os=linux&osmin=1100&appmax="
                             "1300&datemin=2024-03-31&btn1act=webpage&btn1label=Read&btn1data=https%3A%2F%2Fmaker."
                             "example%2Fnews&btn2act=install&btn2label=Get&btn2data=comp%3Dx%26key%3DPellmorrow%26swift%3D1"
                             "&=skipped",
                             &n));
  EXPECT_EQ(n.id, "n1");
  EXPECT_EQ(n.body, "Later wins");
  EXPECT_EQ(n.os, 1);
  EXPECT_EQ(n.osmin, 1100);
  EXPECT_EQ(n.osmax, 2147483647);
  EXPECT_EQ(n.appmax, 1300);
  EXPECT_EQ(n.datemin, "2024-03-31");
  EXPECT_EQ(n.button[0].action, kLNoticeWebPage);
  EXPECT_EQ(n.button[0].data, "https://maker.example/news");
  EXPECT_EQ(n.button[1].action, kLNoticeInstall);
  EXPECT_EQ(n.button[1].key, "Pellmorrow");
  EXPECT_EQ(n.button[1].comp, "x");
  EXPECT_TRUE(n.button[1].swift);

  struct Case {
    const char* line;
    bool usable;
    int firstAction;
  };
  // A refused address takes away just the button: the line stays usable and the action reads as
  // none. An action word that is not known gives a value of its own instead, so the two can be
  // told apart.
  const Case cases[] = {
      {"id=a&body=x&extra=1", true, kLNoticeNone},                      // an unknown key is allowed
      {"id=a&body=x&extra=1&vital=os,extra", false, kLNoticeNone},      // unless it is vital
      {"id=a&body=x&vital=os,,extra&extra=1", true, kLNoticeNone},      // an empty item ends the list
      {"id=a&body=x&btn1act=bogus", true, kLNoticeUnknown},
      {"id=a&body=x&btn1act=webpage&btn1data=javascript%3Aalert(1)", true, kLNoticeNone},
      {"id=a&body=x&btn1act=webpage&btn1data=file%3A%2F%2F%2Fetc%2Fpasswd", true, kLNoticeNone},
      {"id=a&body=x&btn1act=webpage&btn1data=data%3Atext%2Fhtml%2C%3Cscript%3E", true, kLNoticeNone},
      {"id=a&body=x&btn1act=webpage&btn1data=http%3A%2F%2Fmaker.example%2F", true, kLNoticeWebPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The same record is filled again for each line, so the parser has to clear it first;
    // otherwise the web page action read above would still be there in the first case.
    EXPECT_EQ(ReadNoticeLine(c.line, &n), c.usable);
    EXPECT_EQ(n.button[0].action, c.firstAction);
  }
}

TEST_F(NoticesTest, LinesEndEachWayAndTheFirstEmptyLineEndsTheFile) {
  EXPECT_TRUE(ReadNotices("\nid=a&body=x\n").empty());
  // The endings are \r after a, \r\n after b, \n\r after c and \n after d. A pair must count as
  // one ending, or the empty line between its halves would stop the reading at b. Notice e is
  // dropped because its vital key z is unknown, and f stands behind the empty line.
  const std::vector<LPushNotificationData> notices =
      ReadNotices("id=a&body=1\rid=b&body=2\r\nid=c&body=3\n\rid=d&body=4\nid=e&body=5&vital=z&z=1\n\nid=f&body=6\n");
  std::string ids;
  for (const LPushNotificationData& n : notices) ids += n.id;
  EXPECT_EQ(ids, "abcd");
}

TEST_F(NoticesTest, TheRulesOfANotice) {
  LNoticeFacts facts;
  LParseDateTime(&facts.now, "2025-06-15", "12:00:00");
  facts.osVersion = 1204;
  facts.appVersion = 1300;
  facts.revision = 835499;
  struct Case {
    const char* line;
    bool applies;
  };
  // Limits include their own value: against osVersion 1204, osmin=1204 and osmax=1204 pass while
  // 1205 and 1203 fail. An unknown os name such as beos rules the notice out rather than being
  // ignored.
  const Case cases[] = {
      {"id=a&body=x", true},
      {"id=a&body=x&os=linux", true},
      {"id=a&body=x&os=win", false},
      {"id=a&body=x&os=mac", false},
      {"id=a&body=x&os=beos", false},
      {"id=a&body=x&osmin=1204", true},
      {"id=a&body=x&osmin=1205", false},
      {"id=a&body=x&osmax=1204", true},
      {"id=a&body=x&osmax=1203", false},
      {"id=a&body=x&appmin=1300&appmax=1300", true},
      {"id=a&body=x&appmin=1301", false},
      {"id=a&body=x&appmax=1299", false},
      {"id=a&body=x&svnmin=835500", false},
      {"id=a&body=x&svnmax=835499", true},
      {"id=a&body=x&datemin=2025-06-15&datemax=2025-06-15", true},
      {"id=a&body=x&datemin=2025-06-16", false},
      {"id=a&body=x&datemax=2025-06-14", false},
  };
  LPushNotificationData n;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(ReadNoticeLine(c.line, &n));
    EXPECT_EQ(IsNoticeApplicable(n, facts), c.applies);
  }
  // Viewed hides it for good; later for twelve hours; an id with a slash stays in its own section.
  ASSERT_TRUE(ReadNoticeLine("id=..%2Fx%2FViewed&body=x", &n));
  // Twelve hours are 43200 seconds: put off 43199 seconds ago the notice is still hidden, one
  // second more and it is back. Viewed has to be set after these two checks, since it would hide
  // the notice in both.
  ASSERT_TRUE(SetNoticeRemindLater(n.id, facts.now - 43199));
  EXPECT_FALSE(IsNoticeApplicable(n, facts));
  ASSERT_TRUE(SetNoticeRemindLater(n.id, facts.now - 43200));
  EXPECT_TRUE(IsNoticeApplicable(n, facts));
  ASSERT_TRUE(SetNoticeViewed(n.id, facts.now));
  EXPECT_FALSE(IsNoticeApplicable(n, facts));
  // The decoded id is ../x/Viewed, which used raw in a key path could land outside its own
  // section. Nothing may appear under the common Viewed key, and marking a notice viewed leaves no
  // RemindLater behind.
  EXPECT_EQ(Setting("PushNotifications", "Viewed"), "");
  EXPECT_EQ(Setting(NoticeSettingsKey(n.id).c_str(), "RemindLater"), "");
}

TEST_F(NoticesTest, TheFileIsFetchedOnceAWeekOverHttpsIntoTheLocalCopy) {
  LTestTaskRunner runner;
  const std::string file = "id=w1&body=%3Cscript%3Ealert(1)%3C%2Fscript%3E\n";
  Serve(kNoticesPath, file);
  std::string text;
  EXPECT_FALSE(FetchNoticesFile(&runner.host, &text)) << "no files site: nothing is fetched";
  EXPECT_TRUE(Requests().empty());
  SetSite(kLMakerFilesSite, PlainSite());
  EXPECT_FALSE(FetchNoticesFile(&runner.host, &text)) << "plain http is not asked";
  EXPECT_TRUE(Requests().empty());

  SetSite(kLMakerFilesSite, Site());
  ASSERT_TRUE(FetchNoticesFile(&runner.host, &text));
  EXPECT_EQ(text, file);
  std::string local;
  ASSERT_TRUE(LNoticesFilePath(&local));
  EXPECT_EQ(LTestReadFile(local), file);
  // Waiting for the first log line here matters for the count further down, which must stay at one
  // and reads the log without waiting.
  EXPECT_EQ(Requests(1).size(), 1u);
  Serve(kNoticesPath, "id=w2&body=y\n");
  ASSERT_TRUE(FetchNoticesFile(&runner.host, &text));
  EXPECT_EQ(text, file) << "within the week the local copy serves";
  EXPECT_EQ(Requests().size(), 1u);

  // A week later: a failed download keeps the old copy unused and still counts as the poll.
  ASSERT_TRUE(LSetCurrentUserSetting("PushNotifications", "Polled", std::to_string(time(nullptr) - 604801).c_str()));
  unlink(PathOf(std::string("www") + kNoticesPath).c_str());
  EXPECT_FALSE(FetchNoticesFile(&runner.host, &text));
  EXPECT_EQ(Requests(2).size(), 2u);
  EXPECT_GE(LGetSettingInt64("PushNotifications", "Polled", 0), time(nullptr) - 5);
  // A file past the bound is refused whole.
  ASSERT_TRUE(LSetCurrentUserSetting("PushNotifications", "Polled", "0"));
  Serve(kNoticesPath, "id=big&body=x\n" + std::string(300 * 1024, 'x'));
  EXPECT_FALSE(FetchNoticesFile(&runner.host, &text));
  EXPECT_EQ(LTestReadFile(local), file);
}

TEST_F(NoticesTest, TheClientHandsOverTheFirstNoticeThatAppliesAndItsButtonsAct) {
  SetSite(kLMakerFilesSite, Site());
  SetSite(kLMakerWebSite, Site());
  Serve(kNoticesPath,
        "id=old&body=Gone&os=win\n"
        "id=n2&body=%3Cb%3EBold%3C%2Fb%3E+%3Cscript%3Ealert(1)%3C%2Fscript%3E+%3Ca+href%3D%22javascript%3Ax%22%3E"
        "&btn1act=webpage&btn1label=Open&btn1data=https%3A%2F%2Fmaker.example%2Fa&btn2act=later&btn2label=Later\n");
  std::atomic<int> posted{0};
  {
    LPushNotificationClient client([] { return true; }, [&] { ++posted; }, {0, 10});
    client.StartIfDue();
  }
  EXPECT_EQ(posted, 0) << "not before the third run";
  EXPECT_TRUE(Requests().empty());
  // Two finished runs are stored, which makes the current one the third.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Runs", "2"));
  LPushNotificationClient client([] { return true; }, [&] { ++posted; }, {0, 10});
  client.StartIfDue();
  // Patience for the thread, not a measurement.
  for (int i = 0; i < 1000 && posted == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Once the thread has ended, the held notice can be read and replaced below without the two
  // threads meeting on it.
  client.StopAndWait();
  ASSERT_EQ(posted, 1);
  EXPECT_EQ(client.Held().id, "n2");

  std::vector<std::string> shown, opened;
  auto show = [&](const LPushNotificationData& n) { shown.push_back(n.body); };
  auto open = [&](const std::string& address) { opened.push_back(address); };
  EXPECT_TRUE(client.OnCommand(kLCmdShowNotice, show, open));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "<b>Bold</b> <script>alert(1)</script> <a href=\"javascript:x\">") << "shown as it is, as text";
  // The answer tells whether the command belongs to notices, not whether something happened: 999
  // is left to others, while a button press on a cleared notice still answers true.
  EXPECT_FALSE(client.OnCommand(999, show, open));
  // Button 2 carries the later action: it stores RemindLater and clears the held notice, which is
  // why the press of button 1 after it opens nothing.
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeButton2, show, open));
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(Setting(NoticeSettingsKey("n2").c_str(), "RemindLater"), "");
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeButton1, show, open)) << "a cleared notice does nothing";
  EXPECT_TRUE(opened.empty());

  // The web page button opens its address and marks the notice viewed; install opens the page.
  ASSERT_TRUE(ReadNoticeLine("id=n3&body=b&btn1act=webpage&btn1data=https%3A%2F%2Fmaker.example%2Fa", &client.Held()));
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeButton1, show, open));
  ASSERT_TRUE(ReadNoticeLine("id=n4&body=b&btn1act=install&btn1data=key%3DPellmorrow", &client.Held()));
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeButton1, show, open));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://maker.example/a");
  EXPECT_EQ(opened[1], Site() + "/inventory/index.html");
  EXPECT_NE(Setting(NoticeSettingsKey("n3").c_str(), "Viewed"), "");
  EXPECT_NE(Setting(NoticeSettingsKey("n4").c_str(), "Viewed"), "");
  // A second action without a first: the buttons never act; the close box still marks it viewed.
  ASSERT_TRUE(ReadNoticeLine("id=n5&body=b&btn2act=webpage&btn2data=https%3A%2F%2Fmaker.example%2Fb", &client.Held()));
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeButton2, show, open));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(client.Held().id, "n5");
  EXPECT_TRUE(client.OnCommand(kLCmdNoticeClose, show, open));
  EXPECT_NE(Setting(NoticeSettingsKey("n5").c_str(), "Viewed"), "");
  EXPECT_TRUE(client.Held().id.empty());
}

}  // namespace
