#pragma once
// The end of a run: the run and time counters, and at their points in the life of an installation
// the maker's pages (the thank-you page after the first run, another in the second week, others
// after 180 and 365 days), the rating prompt at the ninth run, the survey and the offer of the
// optional extras. Everything that is shown goes through a presenter, so the steps run the same in
// the desktop and in tests.
//
// Nothing opens while its site is not set (a page's "shown" flag is then not stored either, so it
// comes once the site is set), and the installation id, counts and referral data go only to an
// https site after the user agreed: the question is asked once, when a page first could carry them.
//
// Main thread only.

#include <cstdint>
#include <string>

class LMakerPresenter {
 public:
  virtual ~LMakerPresenter() = default;
  // Opens an address in the user's browser; false when it could not be opened.
  virtual bool OpenPage(const std::string& address) = 0;
  // Asks whether usage may be shared with the maker; true when the user agreed.
  virtual bool AskUsageConsent() = 0;
  // The rating prompt: 5000 to 5003, or -1 when it was closed.
  virtual int RatePrompt() = 0;
  // The survey; true when the user asked to run the program again now.
  virtual bool RunSurvey() = 0;
  // The optional extras dialog.
  virtual void OfferOptionalExtras() = 0;
};

// The run record the main window keeps: when the run started, whether it ends because the system
// logs out or shuts down, the program's first argument.
struct LRunRecord {
  int64_t start = 0;
  bool systemQuit = false;
  std::string firstArgument;
};

// True when identifying parameters may go to address; asks the user the first time an https
// address could carry them (the answer is kept).
bool LMayIdentifyAsking(const std::string& address, LMakerPresenter& presenter);

// Seconds of the run (FirstRunDurationSeconds once, MinutesRunSinceLastInstall rounded), then the
// steps unless the system is logging out, then the usage counts are saved.
void EndOfRunCounters(const LRunRecord& run, int64_t now, LMakerPresenter& presenter);
// The day count, the long-term, first-run and second-week pages, the survey or the run count with
// the rating prompt, and the optional extras offer.
void EndOfRunSteps(const LRunRecord& run, int64_t now, LMakerPresenter& presenter);

// The steps one by one (each keeps its own flags).
void ShowLongTermThanks(int64_t now, LMakerPresenter& presenter);
void ShowThanksAndScheduleSurvey(int64_t now, LMakerPresenter& presenter);
void ShowThanksWeek(const LRunRecord& run, int64_t now, LMakerPresenter& presenter);
void CountRuns(LMakerPresenter& presenter);
void OfferRelatedPrograms(LMakerPresenter& presenter);
// Counts a new day of use in DaysUsedProgram (one a day, after DayFirstRunDate).
void CountUsageDay(int64_t now);
// The rating page of a choice 5000 to 5003; empty without the main web site.
std::string LRatePageAddress(int choice, LMakerPresenter& presenter);
