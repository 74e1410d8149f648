#pragma once
// The maker's services on the desktop: the version check's boxes (at start-up and from the Help
// menu), the newsletter and follow pages, the consent question, the rating prompt, the survey,
// the product launcher and the optional extras, and the presenter that shows the end-of-run steps
// with them. The maker's programs are offered as links to their pages; nothing is installed.
//
// Main thread only.

#include <string>

#include "maker/run_counters.h"

class LCocoaView;
class LWindow;

// Commands of the main window.
inline constexpr int kLCmdNewsletterPage = 9010;
inline constexpr int kLCmdFacebookPage = 9030;
inline constexpr int kLCmdTwitterPage = 9031;

// The start-up check (skipped for a start at log-on and without the files site): after a crash
// (at most once in 28 days while the build is younger than six months), and once per system
// version when the build is older than 18 months. It never ends the program: every answer, a
// cancelled check included, lets start-up go on.
void StartupVersionCheck(const char* firstArgument);
// Help > "Check for New Version": the download in a progress window over the main window, then
// what was learnt.
void CheckForUpdatesCommand(LWindow* mainWindow);
// The newsletter sign-up page on the main web site; false without it.
bool OpenNewsletterPage();
// 9030 and 9031: the maker's page on either network; false without its setting.
bool OpenFollowPage(int command);

// "Share Usage with the Maker": true when the user agreed.
bool LAskUsageConsent(LCocoaView* owner);
// The rating prompt: 5000 to 5003, or -1.
int LShowRatePrompt(LCocoaView* owner);

// The survey's controls.
inline constexpr int kLSurveyLiked = 112, kLSurveyNotLiked = 113, kLSurveyRunNow = 114, kLSurveyNextTime = 115,
                     kLSurveyAskLater = 116;
inline constexpr int kLSurveyComment = 202, kLSurveyNote = 203;
// The survey: the like page, then, for "No", the comment page. True when the user asked to run the
// program again now.
bool RunSurvey();

// A start with "-surveysched" (while the main web site is set): with a survey asked for at the end
// of a run pending, it is kept for the end of the next run and the program ends; otherwise the
// survey runs (*handled set) and the program goes on only when the user asked to run it now (else
// ShowSurvey = "0"). True when the program must end now.
bool HandleSurveyLaunch(const char* firstArgument, bool* handled);

// The product launcher's controls.
inline constexpr int kLLauncherTabs = 101, kLLauncherSearchField = 105, kLLauncherSearch = 106,
                     kLLauncherMoreSoftware = 108, kLLauncherNewsletter = 110, kLLauncherTabChanged = 5012;
inline constexpr int kLLauncherProductFirst = 120, kLLauncherDescriptionFirst = 140, kLLauncherFeaturedFirst = 180;
inline constexpr int kLLauncherRows = 8, kLLauncherFeatured = 3;
// Counts the opening in SuiteUsage (oi with an owner, oe without) and runs the launcher on the
// preset tab (empty: the tab chosen last).
void OpenLauncherDialog(LCocoaView* owner, const char* presetTab);

// The optional extras' controls.
inline constexpr int kLExtrasText = 101, kLExtrasNameFirst = 330, kLExtrasByFirst = 390, kLExtrasDescriptionFirst = 340,
                     kLExtrasAskLater = 123, kLExtrasNoThanks = 124;
// The extras as links to their pages. offer: the end-of-run offer, whose answer sets RelatedRuns
// ("Ask Me Later" or closing 0, "No Thanks" and OK -1); otherwise the Help menu's list (nothing
// when every extra is installed).
void ShowOptionalExtras(LCocoaView* owner, bool offer);

// The end-of-run steps on the desktop: pages in the browser, the boxes and dialogs above.
class LDesktopMakerPresenter : public LMakerPresenter {
 public:
  bool OpenPage(const std::string& address) override;
  bool AskUsageConsent() override { return LAskUsageConsent(nullptr); }
  int RatePrompt() override { return LShowRatePrompt(nullptr); }
  bool RunSurvey() override { return ::RunSurvey(); }
  void OfferOptionalExtras() override { ShowOptionalExtras(nullptr, true); }
};
