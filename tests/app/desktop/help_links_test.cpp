// Help pages and web links: topic and page-name checks, addresses only from http and https
// settings, the local page before the online one (opened through a recording stand-in for
// xdg-open with exactly one argument), the day count, the suggestion escape, the share addresses,
// and the Help menu's link rows and enabled states in the real main window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "app/desktop/help_links.h"
#include "net/web_links.h"
#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "graphics/resources.h"
#include "platform/views/menu.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/url_opener_peer.h"
#include "ui/window/menus.h"
#include "ui/window/tool_window.h"

namespace {

// Each test starts without the link settings, install date, run count and help-open count named in
// SetUp, and with the bundle path on a folder of its own test home, so a test sees only the links
// and pages it sets up.
class HelpLinksTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // A test that writes a link setting not named in this list has to remove it itself, as the
    // tests below do with kLMakerFilesSite and kLKnowledgeBaseSetting.
    for (const char* key : {"MainWebSite", "SecondWebSite", "Forum", kLHelpServerSetting, kLProductPageSetting,
                            kLShareNetwork1Setting, kLShareNetwork1HomeSetting, kLShareNetwork1MakerPageSetting,
                            kLShareApplicationIdSetting, kLShareNetwork2Setting, kLShareNetwork3Setting})
      (void)LDeleteSettingAndShadow(kLWebLinksSection, key);
    (void)LDeleteSettingAndShadow("Settings", "InstallDateFirst");
    (void)LDeleteSettingAndShadow("Settings", "Runs");
    (void)LDeleteSettingAndShadow("Software", "HelpOpens");
    m_bundle = LTestHome() + "/bundle";
    // The parent comes first because mkdir makes one level at a time. A folder that already exists
    // does no harm, as the results are not checked.
    mkdir(m_bundle.c_str(), 0700);
    mkdir((m_bundle + "/help").c_str(), 0700);
    LSetBundleResourcesPath(m_bundle.c_str());
  }
  void TearDown() override {
    LSetBundleResourcesPath(nullptr);
    HeadlessTest::TearDown();
  }
  // ASSERT_TRUE leaves only this function, so after a failed write the calling test is marked
  // failed but runs on.
  static void Link(const char* key, const char* value) { ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, key, value)); }
  std::string m_bundle;
};

// Gives std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string Text(const LLongString& s) { return s.c_str(); }

TEST_F(HelpLinksTest, OnlyPlainTopicsAndPageNamesBecomePathsOrAddresses) {
  // Only the first entry names std::pair; the bare braces after it take their type from that one,
  // so it has to stay first.
  for (auto [topic, plain] : {std::pair{"creditnote", true}, {"customers_list2", true}, {"../x", false},
                              {"a/b", false}, {"x.html", false}, {"", false}, {"has space", false},
                              {"caf\xC3\xA9", false}})
    EXPECT_EQ(LIsPlainHelpTopic(topic), plain) << topic;
  // The letters alone would pass, so it is the length of 65 that gets this topic refused.
  EXPECT_FALSE(LIsPlainHelpTopic(std::string(65, 'a').c_str()));
  // A page name may begin with one "+" and may hold slashes, but each part between slashes needs
  // text: "a//b", "/a" and "a/" all have an empty part. A dot is refused too, since the address
  // maker adds ".html" itself.
  for (auto [page, ok] : {std::pair{"+index", true}, {"+accounting/tutorial", true}, {"index", true},
                          {"+", false}, {"../x", false}, {"a//b", false}, {"/a", false}, {"a/", false},
                          {"a b", false}, {"a.b", false}})
    EXPECT_EQ(LIsWebPageName(page), ok) << page;
}

TEST_F(HelpLinksTest, WebLinkSettingsCountOnlyAsHttpOrHttpsAddresses) {
  LLongString out;
  // The entries cover other schemes, a missing scheme, a missing host, and a space, quote or
  // control character inside an otherwise good address.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "www.example.org", "http://", "https://a b",
                          "http://a\"b", "http://a\x01", "ftp://x"}) {
    Link("MainWebSite", bad);
    EXPECT_FALSE(LGetWebLinkSetting("MainWebSite", out)) << bad;
    EXPECT_TRUE(out.IsEmpty());
    // The address maker has to refuse the same values, giving an empty string and not
    // "/index.html" behind a bad start.
    EXPECT_EQ(LMakeMakerPageAddress("MainWebSite", "/index.html", nullptr, 0), "") << bad;
  }
  // The scheme is matched in any case but kept as written, and both trailing slashes go, so that a
  // path beginning with "/" can be added without doubling it.
  Link("MainWebSite", "HTTPS://www.example.org//");
  ASSERT_TRUE(LGetWebLinkSetting("MainWebSite", out));
  EXPECT_EQ(Text(out), "HTTPS://www.example.org");
}

TEST_F(HelpLinksTest, ALocalPageOpensBeforeTheOnlineHelpAndEveryRequestCounts) {
  LTestUrlOpener opener("opener-local");
  Link(kLHelpServerSetting, "https://help.example.org/");
  LTestWriteFile(m_bundle + "/help/creditnote.html", "<html></html>");
  LLongString address;
  LGetHelpPageAddress(address, "creditnote");
  EXPECT_EQ(Text(address), "file://" + m_bundle + "/help/creditnote.html");
  LShowHelpTopic(nullptr, "creditnote");
  EXPECT_EQ(opener.Recorded(), "1\n" + m_bundle + "/help/creditnote.html\n");
  // The count is 1 after one address lookup and one LShowHelpTopic, so asking for an address alone
  // is not counted.
  EXPECT_EQ(LGetSettingInt("Software", "HelpOpens", 0), 1);

  // Without a local page: the online page with the days since installation and the runs.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Runs", "4"));
  // 36 hours are 1.5 days, which round up to days=2 in the address below; the stored run count of
  // 4 appears there as runs=5.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDateFirst", std::to_string(time(nullptr) - 36 * 3600).c_str()));
  LGetHelpPageAddress(address, "customerslist");
  EXPECT_EQ(Text(address), "https://help.example.org/help/en/quillmere/mac/customerslist.html?days=2&runs=5");
  // With true as the last argument the page comes from the "beta" folder and the address carries
  // no day or run count.
  LMakeOnlineHelpAddress(address, "customerslist", true);
  EXPECT_EQ(Text(address), "https://help.example.org/help/en/quillmere/mac/beta/customerslist.html");

  // A folder, or a name that is no plain topic, is never opened.
  mkdir((m_bundle + "/help/folder.html").c_str(), 0700);
  // The path exists but is a directory, so the lookup goes on to the online address. The rfind
  // from position 0 below tests only how that address begins.
  LGetHelpPageAddress(address, "folder");
  EXPECT_EQ(Text(address).rfind("https://help.example.org/", 0), 0u);
  for (const char* topic : {"../x", "a/../../etc/passwd", "x\ny"}) {
    // The help server is still set here, so an empty result shows that a bad topic is refused
    // outright and not passed on to the online help.
    LGetHelpPageAddress(address, topic);
    EXPECT_TRUE(address.IsEmpty()) << topic;
  }
}

TEST_F(HelpLinksTest, WithoutAPageOrAnAddressAMessageSaysNoHelpIsInstalled) {
  // The answer is scripted first because the alert comes up inside the LShowHelpTopic call.
  Backend()->ScriptAlertAnswer(0);
  LShowHelpTopic(nullptr, "../x");
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  const auto& alert = Backend()->ShownAlerts()[0];
  // The two texts are joined so that the wording may stand in either part of the alert.
  EXPECT_NE((alert.messageText + alert.informativeText).find("No help is installed"), std::string::npos);
  // The request counts even though no page could be opened.
  EXPECT_EQ(LGetSettingInt("Software", "HelpOpens", 0), 1);
}

TEST_F(HelpLinksTest, DaysSinceTheFirstInstallationRoundHalfDaysUp) {
  // Starting from -1 shows that the failing call itself writes 0 when no date is stored.
  int days = -1;
  EXPECT_FALSE(LGetDaysSinceFirstInstall(&days));
  EXPECT_EQ(days, 0);
  // 36 hours are exactly 1.5 days and give 2, while 35 hours are about 1.46 and give 1. Time
  // passing between the two clock readings only lengthens the span, so the exact half cannot slip
  // below. A date 48 hours ahead counts as 0 days, and the call still succeeds.
  for (auto [hoursAgo, expected] : {std::pair{36, 2}, {35, 1}, {11, 0}, {240, 10}, {-48, 0}}) {
    ASSERT_TRUE(
        LSetCurrentUserSetting("Settings", "InstallDateFirst", std::to_string(time(nullptr) - hoursAgo * 3600).c_str()));
    EXPECT_TRUE(LGetDaysSinceFirstInstall(&days));
    EXPECT_EQ(days, expected) << hoursAgo;
  }
}

TEST_F(HelpLinksTest, PageNamesChooseTheSiteAndTheSuggestionTextIsEscapedAndCut) {
  Link("MainWebSite", "https://www.example.org");
  Link("SecondWebSite", "https://second.example.org/");
  LLongString address;
  // A leading "+" picks MainWebSite and is dropped from the path; a name without it goes to
  // SecondWebSite.
  LMakeWebPageAddress(address, "+index");
  EXPECT_EQ(Text(address), "https://www.example.org/index.html");
  LMakeWebPageAddress(address, "index");
  EXPECT_EQ(Text(address), "https://second.example.org/index.html");
  // The address still holds the last page, so this also shows that a refused name empties it.
  LMakeWebPageAddress(address, "+../../x");
  EXPECT_TRUE(address.IsEmpty());

  LMakeSuggestionPageAddress(address, "");
  EXPECT_EQ(Text(address), "https://second.example.org/suggestions/index.html?software=Quillmere&version=13.00MAC");
  // Escaping works byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9, while
  // "~" stays as it is.
  LMakeSuggestionPageAddress(address, "Add <b>&\"x\"~ caf\xC3\xA9");
  EXPECT_EQ(Text(address), "https://second.example.org/suggestions/index.html?software=Quillmere&version=13.00MAC"
                           "&suggestion=Add%20%3Cb%3E%26%22x%22~%20caf%C3%A9");
  // 259 bytes at most; an escape that does not fit whole ends the text.
  LLongString escaped;
  // After 257 letters the space needs three bytes as %20, which would make 260. It is dropped, and
  // the "b" after it is not added either, although one more byte would fit.
  LEscapeForUrl((std::string(257, 'a') + " b").c_str(), 259, escaped);
  EXPECT_EQ(Text(escaped), std::string(257, 'a'));
  LEscapeForUrl(std::string(5000, 'z').c_str(), 259, escaped);
  EXPECT_EQ(escaped.Length(), 259u);

  LTestUrlOpener opener("opener-pages");
  EXPECT_TRUE(LOpenWebPage("+accounting/tutorial"));
  EXPECT_EQ(opener.Recorded(), "1\nhttps://www.example.org/accounting/tutorial.html\n");
}

TEST_F(HelpLinksTest, ShareAddressesComeFromTheirSettingsAndNeedEveryOne) {
  for (int command : {kLCmdShareNetwork1, kLCmdShareNetwork2, kLCmdShareNetwork3, kLCmdNetwork1MakerPage})
    EXPECT_FALSE(LIsShareCommandAvailable(command)) << command;
  Link(kLProductPageSetting, "https://www.example.org/accounting/index.html");
  // From here the settings are filled in for the three networks; the maker page stays unset, so
  // that its command can be checked as still unavailable further down.
  Link(kLShareNetwork1Setting, "https://social-one.example/dialog/feed");
  Link(kLShareNetwork1HomeSetting, "https://social-one.example/");
  Link(kLShareApplicationIdSetting, "12345");
  Link(kLShareNetwork2Setting, "https://social-two.example/home");
  Link(kLShareNetwork3Setting, "https://social-three.example");
  LLongString address;
  LMakeShareAddress(address, kLCmdShareNetwork1);
  EXPECT_EQ(Text(address),
            "https://social-one.example/dialog/feed?app_id=12345&display=page&href=http%3A%2F%2F"
            "www.example.org%2Faccounting%2Findex.html&redirect_uri=https%3A%2F%2Fsocial-one.example");
  LMakeShareAddress(address, kLCmdShareNetwork2);
  EXPECT_EQ(Text(address),
            "https://social-two.example/home?status=I%20just%20downloaded%20Quillmere%20Accounting%20Software."
            "%20Try%20it%20here%3A%20www.example.org%2Faccounting%2Findex.html");
  LMakeShareAddress(address, kLCmdShareNetwork3);
  EXPECT_EQ(Text(address), "https://social-three.example/shareArticle?url=www.example.org%2Faccounting%2Findex.html"
                           "&title=Varnholt+Software&mini=true");
  EXPECT_FALSE(LIsShareCommandAvailable(kLCmdNetwork1MakerPage));
  // A setting that is present but not an http or https address leaves the command as unavailable
  // as a missing one.
  Link(kLShareNetwork1MakerPageSetting, "javascript:alert(1)");
  EXPECT_FALSE(LIsShareCommandAvailable(kLCmdNetwork1MakerPage));

  LTestUrlOpener opener("opener-share");
  EXPECT_TRUE(LHandleShareCommand(nullptr, kLCmdShareNetwork3));
  // The variable still holds the third network's address made above, so the page opened must be
  // exactly the one LMakeShareAddress gives.
  EXPECT_EQ(opener.Recorded(), "1\n" + Text(address) + "\n");
  EXPECT_FALSE(LHandleShareCommand(nullptr, 9312));
}

TEST_F(HelpLinksTest, TheHelpMenuKeepsItsItemsGetsTheLinkAfterASeparatorAndDisablesPagesWithoutAddress) {
  LRegisterMainDialogCommands();
  LTestUrlOpener opener("opener-menu");
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  LCocoaMenu* help = LCocoaMenuImpl::GetSubmenu(LMainMenu::Get().m_menu, "Help");
  ASSERT_NE(help, nullptr);
  const auto& items = help->Items();
  // Checked before the lines below index from the end, where size() - 2 would wrap round on a
  // shorter list.
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front()->Tag(), kLCmdMainHelp);
  EXPECT_EQ(items.back()->Tag(), kLCmdHelpLinkFirst);
  EXPECT_EQ(items.back()->Title(), "Video Tutorials");
  EXPECT_TRUE(items[items.size() - 2]->IsSeparator());
  // No web site is set yet, so each of these commands has to start disabled.
  for (int command : {kLCmdProductHomePage, kLCmdSuggestionsPage, kLCmdHelpIndex, kLCmdHelpLinkFirst, kLCmdMainHelp})
    EXPECT_FALSE(LMainMenu::IsCommandEnabled(command)) << command;
  // The maker's own commands: the version check, the newsletter, the suite and the extras.
  (void)LDeleteSettingAndShadow(kLWebLinksSection, kLMakerFilesSite);
  for (int command : {kLCmdCheckVersion, 9010, kLCmdRelatedPrograms, kLCmdOptionalPrograms})
    EXPECT_FALSE(LMainMenu::IsCommandEnabled(command)) << command;

  Link("MainWebSite", "https://www.example.org");
  Link("SecondWebSite", "https://second.example.org");
  window.UpdateCommandStates();
  // kLCmdMainHelp is in the earlier list but not in this one, because this test sets no help
  // server for it.
  for (int command : {kLCmdProductHomePage, kLCmdSuggestionsPage, kLCmdHelpIndex, kLCmdHelpLinkFirst, 9010,
                      kLCmdRelatedPrograms, kLCmdOptionalPrograms})
    EXPECT_TRUE(LMainMenu::IsCommandEnabled(command)) << command;
  EXPECT_FALSE(LMainMenu::IsCommandEnabled(kLCmdCheckVersion)) << "the versions file lies on the files site";
  Link(kLMakerFilesSite, "https://files.example.org");
  // The states are worked out again after each change of the settings, before the menu is asked
  // about them.
  window.UpdateCommandStates();
  EXPECT_TRUE(LMainMenu::IsCommandEnabled(kLCmdCheckVersion));
  (void)LDeleteSettingAndShadow(kLWebLinksSection, kLMakerFilesSite);
  EXPECT_TRUE(LHeadlessDriver::ChooseCommand(&window, kLCmdHelpLinkFirst));
  LHeadlessDriver::Settle();
  EXPECT_EQ(opener.Recorded(), "1\nhttps://www.example.org/accounting/tutorial.html\n");
  ASSERT_TRUE(window.CloseForQuit());
}

}  // namespace

namespace {

// The number is put in as plain text, never through a format call: "%s%n" in the setting comes out
// unchanged. The result is empty for article 0, for a setting without exactly one "%d", and for
// one that is no valid web address.
TEST_F(HelpLinksTest, AKnowledgeBaseArticleIsTheSettingWithItsNumberInPlaceOfItsOneMark) {
  struct Case {
    const char* setting;
    int article;
    const char* address;
  } cases[] = {
      {"https://support.example.org/kb/%d", 10234, "https://support.example.org/kb/10234"},
      {"https://support.example.org/a?id=%d&lang=en", 7, "https://support.example.org/a?id=7&lang=en"},
      {"https://support.example.org/kb/%d", 0, ""},
      {"https://support.example.org/kb/", 10234, ""},        // no mark
      {"https://support.example.org/%d/%d", 10234, ""},      // two marks
      {"https://support.example.org/%s%n/%d", 10234, "https://support.example.org/%s%n/10234"},  // never a format
      {"javascript:alert(%d)", 10234, ""},
      {"https://support.example.org/kb/%d x", 10234, ""},
      {"", 10234, ""},
  };
  for (const Case& c : cases) {
    // Each round overwrites the setting of the one before, so the rows do not depend on their
    // order.
    Link(kLKnowledgeBaseSetting, c.setting);
    EXPECT_EQ(LKnowledgeBaseAddress(c.article), c.address) << c.setting << " " << c.article;
  }
  (void)LDeleteSettingAndShadow(kLWebLinksSection, kLKnowledgeBaseSetting);
}

}  // namespace
