// The maker's boxes and dialogs in the headless backend against nginx over TLS, with a recording
// stand-in for the browser opener: the start-up check (which never ends the program, whatever it
// meets), the Help menu's check, the survey with its comment posted, the product launcher and the
// optional extras as links to the programs' pages.
#include "windows/maker/maker_windows.h"

#include "foundation/settings/split_test.h"
#include "maker/maker_query.h"
#include "maker/programs.h"
#include "maker/version_check.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/window.h"
#include "tests/maker/maker_peer.h"
#include "tests/support/url_opener_peer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

// ServeVersion publishes its answer here, so the tests that expect a version depend on the check
// asking for exactly this path. If the two differ, those tests find no version.
constexpr const char kMakerVersionsPath[] = "/versions/quillmere_mac.txt";

// Looks up whichever window is modal at the moment of the call and maps its content view back to
// the LWindow. With nothing modal it returns null, so call it from inside a scripted step, while
// the dialog is running.
LWindow* ModalDialog() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? LWindowOfView(modal->ContentView()) : nullptr;
}

// Answers and steps are queued on m_backend before the call that shows the alert or dialog,
// because that call does not return until the dialog has closed. Each test gets a fresh fixture,
// so changes to m_runner need no undoing.
class MakerWindowsTest : public LMakerPeerTest {
 protected:
  void SetUp() override {
    LMakerPeerTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    // A dialog that no step was queued for becomes a test failure naming its title. The title
    // comes from the application's modal window, which may be null, hence the check.
    m_backend->SetUnscriptedModalHandler(
        [](LWindowPeer*) {
          LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
          ADD_FAILURE() << "a modal window ran with no scripted step: " << (modal ? modal->Title() : "");
        });
  }
  void TearDown() override {
    // Settling comes first, while the backend is still installed. The backend is then uninstalled
    // before it is deleted, so the installed pointer does not refer to a freed object.
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LMakerPeerTest::TearDown();
  }
  // The alerts shown so far, "title: buttons".
  std::vector<std::string> Alerts() const {
    // The list grows through a test, so later checks compare its size as well as its text. Buttons
    // are joined by spaces alone: "Get New Version" and "Maybe later" read as "Get New Version
    // Maybe later".
    std::vector<std::string> out;
    for (const auto& a : m_backend->ShownAlerts()) {
      std::string line = a.messageText + ":";
      for (const std::string& b : a.buttons) line += " " + b;
      out.push_back(line);
    }
    return out;
  }
  void ServeVersion(const char* version) {
    // The info address is what the Help menu's check opens. The start-up check opens the product
    // page under Site() instead, so the two can be told apart in the opener's record.
    Serve(kMakerVersionsPath, std::string("version=") + version + "&info=https://maker.example/new.html&download=x");
  }
  LHeadlessBackend* m_backend = nullptr;
  LTestTaskRunner m_runner;
};

TEST_F(MakerWindowsTest, TheStartUpCheckNeverEndsTheProgram) {
  LTestUrlOpener opener("opener-startup");
  ServeVersion("14.00");
  // After a crash the check runs (this build is young: nothing else calls for it).
  auto crashed = [] {
    // Both settings are needed: the first reports a crash, the second puts the last such check far
    // enough back that the 28-day limit does not apply. A failed ASSERT here leaves the lambda,
    // not the test.
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "VersionCheckAfterCrash", "1"));
    ASSERT_TRUE(LSetCurrentUserSetting("Settings", "LastCrashCheck", "0"));
  };
  // No files site: nothing is asked, nothing shown.
  crashed();
  StartupVersionCheck("");
  EXPECT_TRUE(Requests().empty());
  SetAllSites();
  // Set again so that, with the sites now known, the log-on argument is the one thing left to stop
  // the check.
  crashed();
  StartupVersionCheck("-logon");
  EXPECT_TRUE(Requests().empty()) << "a start at log-on skips the check";
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "VersionCheckAfterCrash", "0"));
  StartupVersionCheck("");
  EXPECT_TRUE(Requests().empty()) << "a young build checks only after a crash";

  // A newer version: "Get New Version" opens the product page, and start-up goes on.
  crashed();
  // Answer 0 presses the first button, "Get New Version".
  m_backend->ScriptAlertAnswer(0);
  StartupVersionCheck("");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "Updated Version Available: Get New Version Maybe later");
  EXPECT_EQ(opener.Recorded(), "1\n" + Site() + "/accounting/index.html\n");
  // The version is kept as a whole number without its point: 14.00 becomes 1400.
  EXPECT_EQ(Setting("Settings", "NewerVersion"), "1400");
  // The check uses up the crash mark and records when it ran. The next step relies on that
  // recorded time.
  EXPECT_EQ(Setting("Settings", "VersionCheckAfterCrash"), "");
  EXPECT_NE(Setting("Settings", "LastCrashCheck"), "0");

  // A second crash within 28 days does not check again; with the prompts off nothing shows.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "VersionCheckAfterCrash", "1"));
  StartupVersionCheck("");
  EXPECT_EQ(Requests(1).size(), 1u);
  crashed();
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "PromptUpdateDisabled", "1"));
  StartupVersionCheck("");
  EXPECT_EQ(Alerts().size(), 1u);

  // A server that never answers, and a cancelled check: nothing shown, start-up goes on.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "NewerVersion", "0"));
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "PromptUpdateDisabled", "0"));
  LTestScriptedServer silent([](int, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
  SetSite(kLMakerFilesSite, "https://localhost:" + std::to_string(silent.Port()));
  // Short limits here and on the runner keep the test from sitting out a full timeout against a
  // server that never replies.
  LSetMakerFetchTimeoutLimit(300);
  m_runner.host.waitLimitMs = 200;
  crashed();
  StartupVersionCheck("");
  // This limit is set by a free function, outside the fixture, so it has to be put back by hand or
  // it would carry over into later tests.
  LSetMakerFetchTimeoutLimit(0);
  m_runner.host.cancel = true;
  crashed();
  StartupVersionCheck("");
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(MakerWindowsTest, AScheduledSurveyLaunch) {
  // Starts as true so that the check below proves the call writes false to it.
  bool handled = true;
  EXPECT_FALSE(HandleSurveyLaunch("-surveysched", &handled)) << "without the main web site it is an ordinary start";
  EXPECT_FALSE(handled);
  SetAllSites();
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "ShowSurveyNow", "1"));
  // The two results are separate: the return value tells whether the launch ends here without
  // starting the program, and handled tells whether the survey was shown. Here the launch ends
  // with no survey shown.
  EXPECT_TRUE(HandleSurveyLaunch("-surveysched", &handled));
  EXPECT_FALSE(handled) << "a survey pending for the end of a run waits for it";
  EXPECT_EQ(Setting("Software", "ShowSurvey"), "1");
  ASSERT_TRUE(LSetCurrentUserSetting("Software", "ShowSurveyNow", "0"));
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 202); });
  EXPECT_FALSE(HandleSurveyLaunch("-surveysched", &handled)) << "\"run it for me again now\" starts the program";
  EXPECT_TRUE(handled);
  // Steps are taken in the order queued: the first answers "No" on the survey, the second cancels
  // the comment page that this opens. ShowSurvey then drops from 1 to 0.
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 201); });
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), kLCmdCancel); });
  EXPECT_TRUE(HandleSurveyLaunch("-surveysched", &handled));
  EXPECT_EQ(Setting("Software", "ShowSurvey"), "0");
}

TEST_F(MakerWindowsTest, TheHelpMenusCheckSaysWhatItLearnt) {
  LTestUrlOpener opener("opener-check");
  LMacWindow owner;
  m_backend->ScriptAlertAnswer(0);
  CheckForUpdatesCommand(&owner);
  ASSERT_EQ(Alerts().size(), 1u) << "no files site: no version information";
  EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText,
            "Online version information for Quillmere is not currently available.");
  EXPECT_TRUE(Requests().empty());

  SetAllSites();
  // 13.50 has to count as newer than the running program and 13.00, served below, as current. Both
  // numbers need changing when the program's own version moves.
  ServeVersion("13.50");
  m_backend->ScriptAlertAnswer(0);
  CheckForUpdatesCommand(&owner);
  ASSERT_EQ(Alerts().size(), 2u);
  EXPECT_EQ(Alerts()[1], "Updated Version Available: View Cancel");
  EXPECT_EQ(opener.Recorded(), "1\nhttps://maker.example/new.html\n");
  EXPECT_EQ(Setting("Settings", "NewerVersion"), "") << "the menu's check keeps nothing";

  // The current version: the newsletter offer, then the follow choices.
  LTestUrlOpener follow("opener-follow");
  ServeVersion("13.00");
  m_backend->ScriptAlertAnswer(1);
  int rows = 0;
  m_backend->ScriptModalStep([&] {
    LWindow* follow = ModalDialog();
    ASSERT_NE(follow, nullptr);
    // Stays 0 if the step never runs, so the later check for 2 proves both that the follow dialog
    // appeared and that it has the second choice.
    rows = LFindControl(follow->m_view, 201) != nullptr ? 2 : 1;
    LHeadlessDriver::ChooseCommand(follow, 201);
  });
  CheckForUpdatesCommand(&owner);
  ASSERT_EQ(Alerts().size(), 3u);
  EXPECT_EQ(Alerts()[2], "Version Current: Sign Up Maybe Later");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(follow.Recorded(), "1\n" + Site() + "\n") << "the second network's page";
}

TEST_F(MakerWindowsTest, TheSurveysAnswers) {
  LTestUrlOpener opener("opener-survey");
  SetAllSites();
  // "No": the comment page, whose text is posted to the report script.
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 201); });
  m_backend->ScriptModalStep([] {
    LWindow* page = ModalDialog();
    ASSERT_NE(page, nullptr);
    char text[64] = {};
    LGetControlText(page, kLCmdOK, text, sizeof text);
    EXPECT_STREQ(text, "Submit");
    LSetControlText(page, kLSurveyComment, "The cheque layout does not fit my forms.");
    LHeadlessDriver::ChooseCommand(page, kLCmdOK);
  });
  // Declining to share does not hold back the comment: one POST is still expected below.
  m_backend->ScriptAlertAnswer(1);  // the consent question: not shared
  EXPECT_FALSE(RunSurvey());
  const std::vector<std::string> requests = Requests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("POST /cgi-bin/report.exe"), std::string::npos) << requests[0];

  // "Ask Me Later" brings the survey back at the end of the next run; "run it again now" says so.
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 203); });
  EXPECT_FALSE(RunSurvey());
  EXPECT_EQ(Setting("Software", "ShowSurvey"), "1");
  // Of the answers tried here, this is the one that makes RunSurvey return true, which asks the
  // caller to start the program again.
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 202); });
  EXPECT_TRUE(RunSurvey());
  // "Yes" opens the like-it page.
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalDialog(), 200); });
  EXPECT_FALSE(RunSurvey());
  EXPECT_NE(opener.Recorded().find(Site() + "/software/likeit.html?software=Quillmere"), std::string::npos);
}

TEST_F(MakerWindowsTest, TheLauncherListsTheProgramsOfATabAsLinks) {
  LTestUrlOpener opener("opener-launcher");
  SetAllSites();
  LMacWindow owner;
  owner.CreateCocoaWindow(400, 300, 0, false, nullptr);
  std::vector<std::string> names;
  m_backend->ScriptModalStep([&] {
    LWindow* d = ModalDialog();
    ASSERT_NE(d, nullptr);
    char label[260] = {};
    LTabViewGetTabLabel(d, kLLauncherTabs, LTabViewGetCurrentTab(d, kLLauncherTabs), label);
    EXPECT_STREQ(label, "Business");
    // The rows are a fixed set of controls, and a tab may leave some hidden or blank, so just the
    // visible ones with text are collected.
    for (int i = 0; i < kLLauncherRows; ++i) {
      LCocoaView* link = LFindControl(d->m_view, kLLauncherProductFirst + i);
      char text[260] = {};
      LGetControlText(d, kLLauncherProductFirst + i, text, sizeof text);
      if (link && !link->IsHidden() && *text) names.push_back(text);
    }
    LHeadlessDriver::ChooseCommand(d, kLLauncherProductFirst);
    // The search box is still empty, so this shows the tip and opens nothing. The opener's record
    // below holds the first product's page alone.
    LHeadlessDriver::ChooseCommand(d, kLLauncherSearch);
    EXPECT_EQ(d->BubbleTipText(), "Please enter keywords to search for");
    LTabViewSelectTab(d, kLLauncherTabs, 2);
    // Selecting the tab from code is followed by the command that reports the change. The choice
    // is stored by label, so tab 2 is expected as "Audio".
    LHeadlessDriver::ChooseCommand(d, kLLauncherTabChanged);
    LHeadlessDriver::ChooseCommand(d, kLCmdCancel);
  });
  OpenLauncherDialog(owner.m_view, "Business");
  EXPECT_EQ(std::find(names.begin(), names.end(), "Quillmere Accounting Software"), names.end())
      << "this program is not offered from its own window";
  // Stops the test before names[0] is read from a list that might be empty.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "Tessivane Invoicing") << "the most popular program that is not installed comes first";
  EXPECT_EQ(opener.Recorded(), "1\n" + Site() + "/invoice/index.html?ref=varnholtsuite\n");
  EXPECT_EQ(Setting("SuiteUsage", "oi"), "1");
  EXPECT_EQ(Setting("SuiteUsage", "ai"), "1");
  EXPECT_EQ(Setting("SuiteUsage/Links/1", "lk"), "Tessivane");
  EXPECT_EQ(Setting("SuiteUsage/Links/1", "lt"), "Business");
  EXPECT_EQ(Setting("SuiteUsage/Links/1", "lc"), "1");
  EXPECT_EQ(Setting("Settings", "SelectedTab"), "Audio") << "the tab chosen last is kept";
  owner.Destroy();
}

TEST_F(MakerWindowsTest, TheExtrasAreLinksAndTheOfferRemembersItsAnswer) {
  LTestUrlOpener opener("opener-extras");
  SetAllSites();
  struct Case {
    int command;
    const char* relatedRuns;
  };
  for (const Case c : {Case{kLExtrasAskLater, "0"}, Case{kLExtrasNoThanks, "-1"}, Case{kLCmdOK, "-1"}}) {
    // Put back to 3 for each case, since the answer before it left 0 or -1. "Ask later" gives 0,
    // while refusing and accepting both give -1.
    ASSERT_TRUE(LSetSharedSetting("Settings", "RelatedRuns", "3"));
    m_backend->ScriptModalStep([&] {
      LWindow* d = ModalDialog();
      ASSERT_NE(d, nullptr);
      EXPECT_NE(LFindControl(d->m_view, kLExtrasNameFirst + 3), nullptr) << "the offer shows every extra";
      // A link is pressed in the OK case alone, so over the three rounds the opener records a
      // single page, that of the second extra.
      if (c.command == kLCmdOK) LHeadlessDriver::ChooseCommand(d, kLExtrasNameFirst + 1);
      LHeadlessDriver::ChooseCommand(d, c.command);
    });
    ShowOptionalExtras(nullptr, true);
    LShortString runs;
    LGetSharedSetting("Settings", "RelatedRuns", "", &runs);
    EXPECT_STREQ(runs.c_str(), c.relatedRuns) << c.command;
  }
  EXPECT_EQ(opener.Recorded(), "1\n" + Site() + "/inventory/index.html\n");
}

}  // namespace
