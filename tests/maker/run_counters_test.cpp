// The end of a run through a recording presenter: with no maker address nothing is shown, asked or
// sent (the server's log stays empty); the thank-you pages, the rating prompt, the survey and the
// extras offer at their runs; what a page may carry with and without the user's consent; the run
// time rounding; and the comment report posted to the server.
#include "maker/run_counters.h"

#include <time.h>

#include "foundation/settings/split_test.h"
#include "maker/maker_query.h"
#include "maker/notices.h"
#include "maker/survey.h"
#include "maker/version_check.h"
#include "tests/maker/maker_peer.h"

namespace {

// Ends made-up runs against a presenter that records calls instead of showing windows, then checks
// those records and the settings left behind. EndRun builds a run that finished at m_now and
// passes it to EndOfRunCounters, so no time has to pass. Settings last from one EndRun to the next
// within a test, and the tests lean on that: they preset a counter or a shown mark to reach one
// prompt and keep others away.
class RecordingPresenter : public LMakerPresenter {
 public:
  bool OpenPage(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  bool AskUsageConsent() override {
    ++asked;
    return consent;
  }
  int RatePrompt() override {
    ++prompts;
    return rating;
  }
  bool RunSurvey() override {
    ++surveys;
    return false;
  }
  void OfferOptionalExtras() override { ++offers; }
  std::vector<std::string> opened;
  bool consent = false;
  int asked = 0, prompts = 0, rating = -1, surveys = 0, offers = 0;
};

class RunCountersTest : public LMakerPeerTest {
 protected:
  void EndRun(int64_t seconds = 60, bool systemQuit = false) {
    LRunRecord run;
    run.start = m_now - seconds;
    run.systemQuit = systemQuit;
    EndOfRunCounters(run, m_now, m_presenter);
  }
  static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
  // Taken once, so ages written as m_now minus whole days meet their limits exactly, however long
  // the test takes.
  int64_t m_now = time(nullptr);
  RecordingPresenter m_presenter;
};

TEST_F(RunCountersTest, WithoutTheMakersAddressesNothingRunsAndNothingIsSent) {
  LTestTaskRunner runner;
  // Much is made due on purpose: old install dates, the survey flag, and ten run ends, enough to
  // pass the fourth and the ninth, where the extras offer and the rating prompt come. The missing
  // addresses alone have to keep the presenter quiet.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDate", std::to_string(m_now - 8 * 86400).c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDateFirst", std::to_string(m_now - 400 * 86400).c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "ShowSurvey", "1"));
  for (int i = 0; i < 10; ++i) EndRun();
  EXPECT_EQ(Setting("Settings", "Runs"), "10") << "the local counters still count";
  EXPECT_TRUE(m_presenter.opened.empty());
  EXPECT_EQ(m_presenter.asked + m_presenter.prompts + m_presenter.surveys + m_presenter.offers, 0);
  LVersionInfo info;
  EXPECT_EQ(DownloadVersionInfo(&runner.host, &info), 2);
  std::string text;
  EXPECT_FALSE(FetchNoticesFile(&runner.host, &text));
  EXPECT_EQ(SubmitComment(&runner.host, "It did not print my invoices.", m_presenter), 2);
  EXPECT_EQ(LLikeItPageAddress(m_presenter), "");
  EXPECT_TRUE(Requests().empty()) << "the server heard nothing";
}

TEST_F(RunCountersTest, TheThankYouPageCarriesTheInstallationOnlyWithConsentOverHttps) {
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "IID", "install-1234"));
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "RefData", "ref=abc"));
  // Key 0x12 with a count of 300 becomes usage=0012FF: four hex digits for the key and two for the
  // count, which is capped at 255. The counts outlive the test object, hence the clear() at the
  // end.
  LUsageCounts() = {{0x12, 300}};
  SetSite(kLMakerWebSite, PlainSite());
  EndRun(75);
  ASSERT_EQ(m_presenter.opened.size(), 1u);
  EXPECT_EQ(m_presenter.asked, 0) << "plain http never carries them, so nothing is asked";
  EXPECT_FALSE(Has(m_presenter.opened[0], "iid=")) << m_presenter.opened[0];
  EXPECT_TRUE(Has(m_presenter.opened[0], "/software/thanks.html?software=Quillmere")) << m_presenter.opened[0];

  struct Case {
    const char* name;
    bool consent;
  };
  for (const Case c : {Case{"refused", false}, Case{"given", true}}) {
    SCOPED_TRACE(c.name);
    // Removing the settings forgets the kept consent and the page already shown, so both cases
    // start as a new installation. The IID and the site go with them and have to be set again.
    LTestRemoveTree(LTestHome() + "/.config");
    ASSERT_TRUE(LSetCurrentUserSetting("Software", "IID", "install-1234"));
    SetSite(kLMakerWebSite, Site());
    m_presenter = RecordingPresenter();
    m_presenter.consent = c.consent;
    EndRun(75);
    EndRun(75);
    EXPECT_EQ(m_presenter.asked, 1) << "asked once, kept";
    ASSERT_EQ(m_presenter.opened.size(), 1u) << "once per installation";
    const std::string& page = m_presenter.opened[0];
    EXPECT_TRUE(Has(page, "https://localhost:")) << page;
    EXPECT_EQ(Has(page, "&iid=install-1234"), c.consent) << page;
    EXPECT_EQ(Has(page, "&usage=0012FF"), c.consent) << page;
    EXPECT_EQ(Has(page, "&secsfr=75"), c.consent) << page;
    // A refusal is stored as 0, not left empty, so the second run end has an answer to go by and
    // asks nothing.
    EXPECT_EQ(Setting("Software", "ShareUsage"), c.consent ? "1" : "0");
  }
  LUsageCounts().clear();
}

TEST_F(RunCountersTest, RunTimeIsRoundedAndALogOutShowsNothing) {
  SetSite(kLMakerWebSite, Site());
  // Half a minute rounds up: 29 seconds give 0, 89 give 1 and 90 give 2. The setting is put back
  // to 0 each time, so no case sees the minutes of the one before.
  for (auto [seconds, minutes] : {std::pair{29, 0}, {89, 1}, {90, 2}}) {
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "MinutesRunSinceLastInstall", "0"));
    EndRun(seconds, true);
    EXPECT_EQ(Setting("Settings", "MinutesRunSinceLastInstall"), std::to_string(minutes)) << seconds;
  }
  // The first of the three runs lasted 29 seconds, and the later ones must not overwrite it. A run
  // ended by the system has its time recorded but is not counted in Runs.
  EXPECT_EQ(Setting("Settings", "FirstRunDurationSeconds"), "29");
  EXPECT_TRUE(m_presenter.opened.empty());
  EXPECT_EQ(Setting("Settings", "Runs"), "");
}

TEST_F(RunCountersTest, TheRatingPromptComesAtTheNinthRunAndReportsItsChoice) {
  SetSite(kLMakerWebSite, Site());
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Thanks", "1"));
  for (auto [choice, rating] : {std::pair{5000, "rating=1&"}, {5003, "rating=4&"}, {-1, ""}}) {
    // From 7 the first end makes 8 and stays silent, the second makes 9 and prompts. The choice is
    // reported less 4999: 5000 gives rating=1 and 5003 gives rating=4.
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Runs", "7"));
    m_presenter.opened.clear();
    m_presenter.prompts = 0;
    m_presenter.rating = choice;
    EndRun();
    EXPECT_EQ(m_presenter.prompts, 0);
    EndRun();
    EXPECT_EQ(m_presenter.prompts, 1);
    EXPECT_EQ(Setting("Settings", "Runs"), "9");
    if (choice < 0) {
      EXPECT_TRUE(m_presenter.opened.empty()) << "closing the prompt opens nothing";
    } else {
      ASSERT_EQ(m_presenter.opened.size(), 1u);
      EXPECT_TRUE(Has(m_presenter.opened[0], "/software/rateit.html?software=Quillmere")) << m_presenter.opened[0];
      EXPECT_TRUE(Has(m_presenter.opened[0], rating)) << m_presenter.opened[0];
    }
  }
}

TEST_F(RunCountersTest, TheLongTermAndSecondWeekPages) {
  SetSite(kLMakerWebSite, Site());
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Thanks", "1"));
  struct Case {
    int last, days;
    bool opens;
  };
  // The page opens when the days since the first installation reach a mark, 180 or 365, that the
  // stored LongTermDays had not reached: going from 200 to 300 crosses none, from 200 to 365
  // crosses one. From 365 to 800 nothing opens, as both marks are already behind.
  for (const Case c : {Case{200, 300, false}, Case{200, 365, true}, Case{0, 179, false}, Case{0, 180, true},
                       Case{365, 800, false}}) {
    SCOPED_TRACE(c.days);
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "LongTermDays", std::to_string(c.last).c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDateFirst", std::to_string(m_now - c.days * 86400LL).c_str()));
    m_presenter.opened.clear();
    EndRun();
    EXPECT_EQ(m_presenter.opened.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(Setting("Settings", "LongTermDays"), std::to_string(c.days));
    }
  }
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDateFirst", "0"));
  // The three ages share their settings, so day 8 is tried after the page was opened on day 7.
  // With the five ends above this makes eight runs; one more would reach the ninth and its rating
  // prompt.
  for (auto [age, opens] : {std::pair{6, false}, {7, true}, {8, false}}) {
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "InstallDate", std::to_string(m_now - age * 86400LL).c_str()));
    m_presenter.opened.clear();
    EndRun();
    EXPECT_EQ(m_presenter.opened.size(), opens ? 1u : 0u) << age;
  }
  EXPECT_TRUE(Has(Setting("Settings", "ThanksWeekShown"), "1"));
}

TEST_F(RunCountersTest, TheSurveyReplacesTheRunCountAndItsCommentIsPosted) {
  LTestTaskRunner runner;
  SetAllSites();
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Thanks", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "ShowSurvey", "1"));
  EndRun();
  EXPECT_EQ(m_presenter.surveys, 1);
  EXPECT_EQ(Setting("Settings", "Runs"), "") << "a run that ends with the survey is not counted";
  EXPECT_EQ(Setting("Software", "ShowSurveyNow"), "1");
  EndRun();
  EXPECT_EQ(m_presenter.surveys, 1);
  EXPECT_EQ(Setting("Settings", "Runs"), "1");

  EXPECT_EQ(SubmitComment(&runner.host, "too short", m_presenter), 2);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(SubmitComment(&runner.host, "It did not print <my> invoices & bills.", m_presenter), 0);
  const std::vector<std::string> requests = Requests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(Has(requests[0], "\"POST /cgi-bin/report.exe HTTP/1.0\"")) << requests[0];
  SetSite(kLMakerCgiSite, PlainSite());
  EXPECT_EQ(SubmitComment(&runner.host, "It did not print my invoices.", m_presenter), 2) << "https only";
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(RunCountersTest, TheExtrasOfferAtTheFourthRunEnd) {
  SetSite(kLMakerWebSite, Site());
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Thanks", "1"));
  // A fixed draw keeps chance out of the split test; the flag it leads to is read back below, so
  // the expected number of offers follows it.
  LSetSplitTestRandomSource([]() -> int32_t { return 1; });
  for (int i = 0; i < 4; ++i) EndRun();
  LSetSplitTestRandomSource(nullptr);
  EXPECT_EQ(LGetSharedSettingInt("Settings", "RelatedRuns", 0), 4);
  EXPECT_EQ(m_presenter.offers, LGetSplitTestFlag("CFRc") ? 1 : 0);
  // A stored -1 switches the count off: five more run ends leave it at -1 instead of raising it to
  // 4.
  ASSERT_TRUE(LSetSharedSetting("Settings", "RelatedRuns", "-1"));
  for (int i = 0; i < 5; ++i) EndRun();
  EXPECT_EQ(LGetSharedSettingInt("Settings", "RelatedRuns", 0), -1);
}

}  // namespace
