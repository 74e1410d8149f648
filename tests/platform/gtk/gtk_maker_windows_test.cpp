// The maker's dialogs as real GTK windows under Xvfb, screenshots kept in QM_SCREENSHOT_DIR: the
// rating prompt answered by a key, the survey's like page and its comment page typed into, the
// product launcher on two tabs, the optional extras offer, and a notice with markup and script in
// the main window's info bar, shown as the text it is.
#include <cstring>
#include <memory>
#include <string>

#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "maker/notices.h"
#include "net/web_links.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "windows/maker/maker_windows.h"

namespace {

// Modal calls in these tests block until their dialog ends, so each test queues its steps with
// LRunLater first and the dialog's own loop runs them. The value the call returns, or a setting
// read afterwards, shows what the steps did.
class GtkMakerWindowsTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // checked again before going on here.
    if (HasFatalFailure() || IsSkipped()) return;
    // Addresses that are set, but never reached: these tests open no page.
    for (const char* key : {kLMakerWebSite, kLMakerAltWebSite})
      ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, key, "https://maker.example"));
  }
  // gtest runs this even when SetUp stopped early, so the settings may not exist and the results
  // of the deletes are ignored.
  void TearDown() override {
    for (const char* key : {kLMakerWebSite, kLMakerAltWebSite})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, kLWebLinksSection, key);
    GtkTest::TearDown();
  }
  // The window object of the modal dialog, once it is shown and laid out as its model says.
  LWindow* ShownModal(int controlId) {
    LWindow* found = nullptr;
    // An ASSERT needs a function returning void. This helper therefore records a failure and
    // returns null, which callers must check before using the window.
    EXPECT_TRUE(WaitFor([&] {
      LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
      found = modal ? LWindowOfView(modal->ContentView()) : nullptr;
      return found && modal->Peer()->ShownFrame().width > 0;
    }));
    if (!found) return nullptr;
    LCocoaView* control = LFindControl(found->m_view, controlId);
    EXPECT_NE(control, nullptr) << controlId;
    // A missing control is recorded as a failure, yet the window is still returned so that the
    // caller can go on to end the dialog.
    if (control) {
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(control->Peer()->ShownFrame(), control->Frame()); }));
    }
    return found;
  }
  // No window is named, so the key goes to whichever one has the keyboard focus.
  void Key(const char* key) { EXPECT_EQ(Run({"xdotool", "key", key}), 0); }
};

TEST_F(GtkMakerWindowsTest, TheRatingPromptTakesItsDefaultChoiceByReturn) {
  LRunLater(nullptr, [&] {
    LWindow* d = ShownModal(203);
    ASSERT_NE(d, nullptr);
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-maker-rate-prompt");
    Key("Return");
  });
  EXPECT_EQ(LShowRatePrompt(nullptr), 5000);
}

TEST_F(GtkMakerWindowsTest, TheSurveyLeadsFromItsLikePageToTheCommentPage) {
  // Filled by the inner callback through a reference, which stays valid because RunSurvey returns
  // only after the pages have ended.
  std::string typed;
  LRunLater(nullptr, [&] {
    LWindow* like = ShownModal(203);
    ASSERT_NE(like, nullptr);
    ScreenshotOf(XidOf(like->m_platformWindow), "gtk-maker-survey-like");
    like->m_view->SendCommand(201, like);
    // Queued rather than run straight on, so that the like page's command can be worked off and
    // the comment page become the modal window.
    LRunLater(nullptr, [&] {
      LWindow* page = ShownModal(kLSurveyComment);
      ASSERT_NE(page, nullptr);
      FocusForTyping(page, kLSurveyComment);
      EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "The report layout is too small."}), 0);
      // xdotool can finish before the program has handled the keys, so the whole sentence is
      // awaited before the screenshot and the copy.
      EXPECT_TRUE(WaitFor([&] {
        LLongString text;
        return LGetControlTextLong(page, kLSurveyComment, &text) && strcmp(text.c_str(), "The report layout is too small.") == 0;
      }));
      ScreenshotOf(XidOf(page->m_platformWindow), "gtk-maker-survey-comment");
      LLongString text;
      (void)LGetControlTextLong(page, kLSurveyComment, &text);
      typed = text.c_str();
      // The text is copied out before this, since the page's controls can't be relied on once it
      // ends. Cancelling here is what makes RunSurvey return false.
      page->m_view->SendCommand(kLCmdCancel, page);
    });
  });
  EXPECT_FALSE(RunSurvey());
  EXPECT_EQ(typed, "The report layout is too small.");
}

TEST_F(GtkMakerWindowsTest, TheLauncherShowsTheProgramsOfEachTab) {
  LRunLater(nullptr, [&] {
    LWindow* d = ShownModal(kLLauncherProductFirst);
    ASSERT_NE(d, nullptr);
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-maker-launcher");
    LTabViewSelectTab(d, kLLauncherTabs, 1);
    d->m_view->SendCommand(kLLauncherTabChanged, d);
    // Looked up again after the tab change, since both tabs use the same id for their first
    // program.
    LCocoaView* link = LFindControl(d->m_view, kLLauncherProductFirst);
    EXPECT_TRUE(WaitFor([&] { return LShownAsModel(link->Peer()->ShownFrame(), link->Frame()); }));
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-maker-launcher-office");
    KeyTo(d, "Escape");
  });
  OpenLauncherDialog(nullptr, "Business");
  LShortString tab;
  LGetSetting("Settings", "SelectedTab", "", &tab);
  // The launcher was opened on "Business", so "Office" here shows that the switch to tab 1 was
  // stored.
  EXPECT_STREQ(tab.c_str(), "Office");
}

TEST_F(GtkMakerWindowsTest, TheExtrasOfferListsItsLinks) {
  ASSERT_TRUE(LSetSharedSetting("Settings", "RelatedRuns", "3"));
  LRunLater(nullptr, [&] {
    LWindow* d = ShownModal(kLExtrasNameFirst);
    ASSERT_NE(d, nullptr);
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-maker-extras");
    d->m_view->SendCommand(kLExtrasAskLater, d);
  });
  ShowOptionalExtras(nullptr, true);
  // The count starts at 3 and asking later sets it to 0. The default of 9 keeps a missing setting
  // from passing as that 0.
  EXPECT_EQ(LGetSharedSettingInt("Settings", "RelatedRuns", 9), 0);
}

TEST_F(GtkMakerWindowsTest, ANoticeWithMarkupAndScriptIsShownAsText) {
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  LCocoaWindow* w = main.m_platformWindow;
  ASSERT_TRUE(WaitFor([&] { return w->IsVisible() && w->Peer()->ShownFrame().width > 0; }));
  ASSERT_NE(main.Notices(), nullptr);
  // The fields are form-encoded: "%3Cb%3ENew%3C%2Fb%3E+reports" decodes to "<b>New</b> reports",
  // so the markup reaches the notice intact.
  const char* line =
      "id=gtk1&body=%3Cb%3ENew%3C%2Fb%3E+reports+%3Cscript%3Ealert(1)%3C%2Fscript%3E+%3Ca+href%3D%22file%3A%2F%2F%2F"
      "etc%2Fpasswd%22%3Ehere%3C%2Fa%3E&btn1act=webpage&btn1label=Read+More&btn1data=https%3A%2F%2Fmaker.example%2Fn"
      "&btn2act=later&btn2label=Remind+Me+Later";
  // The line is read straight into the notice the window holds, so the show command below has
  // something to display without any download.
  ASSERT_TRUE(ReadNoticeLine(line, &main.Notices()->Held()));
  ASSERT_TRUE(main.HandleMakerCommand(kLCmdShowNotice));
  ASSERT_TRUE(main.m_infoBar.IsShown());
  EXPECT_EQ(main.m_infoBar.Message(),
            "<b>New</b> reports <script>alert(1)</script> <a href=\"file:///etc/passwd\">here</a>");
  EXPECT_EQ(main.m_infoBar.ButtonAt(0).caption, "Read More");
  EXPECT_EQ(main.m_infoBar.ButtonAt(1).caption, "Remind Me Later");
  (void)WaitFor([] { return false; }, 300);  // the bar is drawn
  ScreenshotOf(XidOf(w), "gtk-maker-notice");
  ASSERT_TRUE(main.HandleMakerCommand(kLCmdNoticeClose));
  LShortString viewed;
  // The key is built from the notice's id, "gtk1". Only the presence of a value is checked, not
  // what it says.
  LGetSetting(NoticeSettingsKey("gtk1").c_str(), "Viewed", "", &viewed);
  EXPECT_FALSE(viewed.IsEmpty());
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
