// The end-of-run counters and steps: pages, rating prompt, survey and extras offer.
#include "maker/run_counters.h"

#include <cstdio>
#include <cstring>

#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/settings/split_test.h"
#include "maker/maker_query.h"
#include "maker/programs.h"
#include "maker/survey.h"
#include "net/web_links.h"

namespace {

bool SetInt(const char* section, const char* key, int64_t value) {
  char text[24];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return LSetCurrentUserSetting(section, key, text);
}

bool AnyMakerSite() {
  for (const char* key : {kLMakerWebSite, kLMakerAltWebSite, kLMakerSecureSite, kLMakerFilesSite, kLMakerCgiSite})
    if (!LMakerSite(key).empty()) return true;
  return false;
}

// The page on site with the common query, the usage parameters, extra (identifying) and the
// referral data.
std::string MakerPage(const std::string& site, const char* path, const std::string& extra,
                      LMakerPresenter& presenter) {
  std::string address = site + path;
  const bool identify = LMayIdentifyAsking(address, presenter);
  LAppendMakerQuery(address, identify);
  LAppendUsageParameters(address, identify);
  if (identify) address += extra;
  LAppendRefData(address, identify);
  return address;
}

}  // namespace

bool LMayIdentifyAsking(const std::string& address, LMakerPresenter& presenter) {
  if (!LIsHttpsAddress(address)) return false;
  if (LGetUsageConsent() == LUsageConsent::kNotAsked) (void)LSetUsageConsent(presenter.AskUsageConsent());
  return LMayIdentify(address);
}

void EndOfRunCounters(const LRunRecord& run, int64_t now, LMakerPresenter& presenter) {
  const int64_t seconds = now > run.start ? now - run.start : 0;
  if (LGetSettingInt("Settings", "FirstRunDurationSeconds", 0) == 0) SetInt("Settings", "FirstRunDurationSeconds", seconds);
  SetInt("Settings", "MinutesRunSinceLastInstall",
         LGetSettingInt64("Settings", "MinutesRunSinceLastInstall", 0) + (seconds + 30) / 60);
  if (!run.systemQuit) EndOfRunSteps(run, now, presenter);
  (void)SaveUsageCounts();
}

void EndOfRunSteps(const LRunRecord& run, int64_t now, LMakerPresenter& presenter) {
  CountUsageDay(now);
  if (!AnyMakerSite()) {
    // Without the maker's addresses only the local counters move.
    CountRuns(presenter);
    return;
  }
  ShowLongTermThanks(now, presenter);
  ShowThanksAndScheduleSurvey(now, presenter);
  ShowThanksWeek(run, now, presenter);
  // A survey that came due is run at the end of this run instead of counting it.
  const int64_t due = LGetSettingInt64("Software", "SurveyDue", 0);
  if (due > 0 && now >= due && LIsSurveyAvailable()) {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Software", "SurveyDue");
    (void)LSetCurrentUserSetting("Software", "ShowSurvey", "1");
  }
  if (LIsSettingFlagSet("Software", "ShowSurvey")) {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Software", "ShowSurvey");
    (void)LSetCurrentUserSetting("Software", "ShowSurveyNow", "1");
    (void)presenter.RunSurvey();
  } else {
    CountRuns(presenter);
  }
  OfferRelatedPrograms(presenter);
}

void CountUsageDay(int64_t now) {
  const int64_t last = LGetSettingInt64("Settings", "DayFirstRunDate", 0);
  if (last > 0 && now - last < 86400) return;
  SetInt("Settings", "DaysUsedProgram", LGetSettingInt("Settings", "DaysUsedProgram", 0) + 1);
  SetInt("Settings", "DayFirstRunDate", now);
}

void ShowLongTermThanks(int64_t now, LMakerPresenter& presenter) {
  const int last = LGetSettingInt("Settings", "LongTermDays", 0);
  if (last > 364) return;
  int days = 0;
  if (!LGetDaysSinceFirstInstall(&days, now)) return;
  if (days <= 179 || (last >= 180 && days <= 364)) return;
  const std::string site = LMakerSite(kLMakerWebSite);
  if (site.empty()) return;
  char extra[64];
  snprintf(extra, sizeof extra, "&days=%d&runs=%d", days, LGetSettingInt("Settings", "Runs", 0) + 1);
  SetInt("Settings", "LongTermDays", days);
  (void)presenter.OpenPage(MakerPage(site, "/software/thanksforusing.html", extra, presenter));
}

void ShowThanksAndScheduleSurvey(int64_t now, LMakerPresenter& presenter) {
  if (LIsSettingFlagSet("Settings", "Thanks")) return;
  const bool referred = !LRefDataValue("ref").empty() && !LRefDataValue("refdate").empty();
  std::string site = LMakerSite(referred ? kLMakerSecureSite : kLMakerWebSite);
  if (site.empty()) return;
  (void)LSetCurrentUserSetting("Settings", "Thanks", "1");
  std::string extra;
  const int first = LGetSettingInt("Settings", "FirstRunDurationSeconds", 0);
  if (first > 0) extra += "&secsfr=" + std::to_string(first);
  extra += "&active10s=" + std::to_string(LGetSettingInt("Settings", "FirstRunActive10sec", 0));
  (void)presenter.OpenPage(MakerPage(site, "/software/thanks.html", extra, presenter));

  if (!LIsSurveyAvailable() || !LGetSplitTestFlag("FG5h")) return;
  const int64_t n = now - LGetBuildDate() < 1814400 ? 2 : 10;
  if (now % n != 0) return;
  // Nothing starts the program on a schedule here: the survey comes at the end of the first run
  // after it is due.
  SetInt("Software", "SurveyDue", (now / n) % 2 == 1 ? now + 172800 : now + 45);
}

void ShowThanksWeek(const LRunRecord& run, int64_t now, LMakerPresenter& presenter) {
  if (LIsSettingFlagSet("Settings", "ThanksWeekShown")) return;
  const int64_t installed = LGetSettingInt64("Settings", "InstallDate", 0);
  if (now < installed + 604800 || now >= installed + 1209600) return;
  for (const char* skip : {"-sevendays", "-surveysched", "-downgrade", "-systemnotifyevent"})
    if (run.firstArgument == skip) return;
  const std::string site = LMakerSite(kLMakerWebSite);
  if (site.empty()) return;
  (void)LSetCurrentUserSetting("Settings", "ThanksWeekShown", "1");
  (void)presenter.OpenPage(MakerPage(site, "/software/thanksfortheweek.html", "", presenter));
}

void CountRuns(LMakerPresenter& presenter) {
  const int runs = LGetSettingInt("Settings", "Runs", 0);
  SetInt("Settings", "Runs", runs + 1);
  SetInt("Settings", "RunsSinceLastInstall", LGetSettingInt("Settings", "RunsSinceLastInstall", 0) + 1);
  if (runs != 8 || LMakerSite(kLMakerWebSite).empty()) return;
  const int choice = presenter.RatePrompt();
  if (choice >= 5000 && choice <= 5003) (void)presenter.OpenPage(LRatePageAddress(choice, presenter));
}

std::string LRatePageAddress(int choice, LMakerPresenter& presenter) {
  const std::string site = LMakerSite(kLMakerWebSite);
  if (site.empty()) return {};
  std::string address = site + "/software/rateit.html";
  const bool identify = LMayIdentifyAsking(address, presenter);
  address += "?software=Quillmere&appname=Quillmere%20Accounting%20Software&version=13.00&rating=" +
             std::to_string(choice - 4999) + "&os=Linux&lang=en&appbits=64&base=accounting&domain=varnholtsoftware";
  LShortString value;
  if (identify && LGetSetting("Software", "Ref", "", &value) && !value.IsEmpty()) address += "&ref=" + LUrlEncode(value.c_str());
  LGetSetting("Software", "InstalledBy", "dl", &value);
  address += "&instby=" + LUrlEncode(value.IsEmpty() ? "dl" : value.c_str());
  if (identify && LGetSetting("Software", "IID", "", &value) && !value.IsEmpty()) address += "&iid=" + LUrlEncode(value.c_str());
  LLongString flags;
  if (identify && LGetSplitTestValues(&flags) && !flags.IsEmpty()) address += "&svar=" + LUrlEncode(flags.c_str());
  LAppendRefData(address, identify);
  LAppendUsageParameters(address, identify);
  return address;
}

void OfferRelatedPrograms(LMakerPresenter& presenter) {
  const int c = LGetSharedSettingInt("Settings", "RelatedRuns", 0);
  if (c < 0 || c > 3) return;
  (void)LSetSharedSetting("Settings", "RelatedRuns", std::to_string(c + 1).c_str());
  if (c != 3) return;
  // The extras are links to their pages: without the sites there is nothing to offer.
  if (LMakerSite(kLMakerWebSite).empty() && LMakerSite(kLMakerAltWebSite).empty()) return;
  if (CountInstallableRelatedPrograms() > 0 && LGetSplitTestFlag("CFRc")) presenter.OfferOptionalExtras();
}
