// The maker's services on the desktop, in this order: the version check's boxes and pages, the
// consent question and the rating prompt, the survey, the product launcher, the optional extras,
// and the desktop presenter.
#include "windows/maker/maker_windows.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/os/system_info.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "maker/maker_query.h"
#include "maker/programs.h"
#include "maker/survey.h"
#include "maker/version_check.h"
#include "net/web_links.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

bool OpenAddress(const std::string& address) { return !address.empty() && LOpenURL(address.c_str()); }

bool OpenProductPage() {
  const std::string site = LMakerSite(kLMakerWebSite);
  return !site.empty() && OpenAddress(site + "/accounting/index.html");
}

LCocoaView* ViewOf(LWindow* window) { return window ? window->m_view : nullptr; }

// The rectangle in pixels of a rectangle in points.
LPixelRect Px(LWindow* w, double x, double y, double width, double height) {
  const double s = w->GetBackingScaleFactor();
  return {static_cast<int>(x * s + 0.5), static_cast<int>(y * s + 0.5), static_cast<int>(width * s + 0.5),
          static_cast<int>(height * s + 0.5)};
}

}  // namespace

// ---- The version check ----

void StartupVersionCheck(const char* firstArgument) {
  if (firstArgument && strcmp(firstArgument, "-logon") == 0) return;
  if (LVersionsFileAddress().empty()) return;
  uint8_t major = 0, minor = 0, patch = 0;
  (void)LGetOSVersion(&major, &minor, &patch);
  const int os = major * 100 + minor;
  const LTime now = time(nullptr);
  const LTime build = LGetBuildDate();
  const bool crashed = LIsSettingFlagSet("Settings", "VersionCheckAfterCrash");
  (void)LDeleteSettingAndShadow("Settings", "VersionCheckAfterCrash");
  const LTime lastCrashCheck = LGetSettingInt64("Settings", "LastCrashCheck", 0);
  if (crashed && (now > LAddMonths(&build, 6) || lastCrashCheck < now - 2419200)) {
    (void)LSetCurrentUserSetting("Settings", "LastCrashCheck", std::to_string(now).c_str());
  } else {
    if (now < LAddMonths(&build, 18)) return;
    if (LGetSettingInt("Settings", "OSCheck", 0) == os) return;
  }
  double newest = 0;
  const int rc = GetNewestVersion(&newest, nullptr);
  // A cancelled check or one without version information is tried again at the next start.
  if (rc == 1 || rc == 2) return;
  (void)LSetCurrentUserSetting("Settings", "OSCheck", std::to_string(os).c_str());
  if (atof(kLProgramVersion) >= newest || LIsSettingFlagSet("Settings", "PromptUpdateDisabled")) return;
  const std::string text = "New features and bug fixes have been added to Quillmere.\n\nDownload the new version from " +
                           LWebLinkHost(kLMakerWebSite) + ".";
  if (AskWithTwoButtons(nullptr, text.c_str(), "Updated Version Available", "Get New Version", "Maybe later"))
    (void)OpenProductPage();
}

namespace {

const LChoiceRow kFollowRows[] = {
    {5001, "Follow version updates on Facebook", "Select if you have a Facebook account"},
    {5002, "Follow version updates on Twitter", "Select if you have a Twitter account"},
    {0, nullptr, nullptr},
};

}  // namespace

void CheckForUpdatesCommand(LWindow* mainWindow) {
  LVersionInfo info;
  LVersionCheckTask task(&info);
  (void)LProgressTask::Run(&task, ViewOf(mainWindow));
  if (task.result != 0) {
    LShowInfoMessage(mainWindow, "Online version information for Quillmere is not currently available.",
                     "No Version Information");
    return;
  }
  if (atof(kLProgramVersion) >= info.newestVersion) {
    if (AskWithTwoButtons(ViewOf(mainWindow),
                          "You are using the current version.\r\n\r\nSign up to the Varnholt Version Update Newsletter "
                          "today to be notified of future releases.",
                          "Version Current", "Sign Up", "Maybe Later"))
      (void)OpenNewsletterPage();
    if (LMakerSite(kLMakerFacebookPage).empty() && LMakerSite(kLMakerTwitterPage).empty()) return;
    LChoiceDialog follow(ViewOf(mainWindow), "Follow Varnholt Software Releases",
                         "Sign up to follow Varnholt Software for automatic, instant program release\nnotifications of "
                         "new versions.",
                         nullptr, kFollowRows, 5001, true);
    const int choice = follow.DoModal();
    if (choice == 5001) (void)OpenFollowPage(kLCmdFacebookPage);
    if (choice == 5002) (void)OpenFollowPage(kLCmdTwitterPage);
    return;
  }
  if (LIsSettingFlagSet("Settings", "PromptUpdateDisabled")) return;
  if (AskWithTwoButtons(ViewOf(mainWindow),
                        "An updated version of Quillmere is now available for download online. Do you want to see more "
                        "information about the new version?",
                        "Updated Version Available", "View", "Cancel"))
    LOpenURL(info.infoAddress.c_str());
}

bool OpenNewsletterPage() {
  const std::string site = LMakerSite(kLMakerWebSite);
  if (site.empty()) return false;
  LDesktopMakerPresenter presenter;
  std::string address = site + "/software/newsletter.html";
  const bool identify = LMayIdentifyAsking(address, presenter);
  address += "?software=Quillmere&appname=Quillmere&version=13.00MAC";
  LAppendRefData(address, identify);
  return OpenAddress(address);
}

bool OpenFollowPage(int command) {
  return OpenAddress(LMakerSite(command == kLCmdFacebookPage ? kLMakerFacebookPage : kLMakerTwitterPage));
}

// ---- Consent and the rating prompt ----

bool LAskUsageConsent(LCocoaView* owner) {
  return AskWithTwoButtons(owner,
                           "Quillmere can tell the maker's web site how it is used when it opens the maker's pages: an "
                           "installation number, how often and how long it ran, and how it was installed. Nothing else "
                           "is sent, and only over a secure connection.\n\nDo you want to share this?",
                           "Share Usage with the Maker", "Share", "Don't Share");
}

int LShowRatePrompt(LCocoaView* owner) {
  static const LChoiceRow rows[] = {
      {5000, "I Love It", "This is a really good program"},
      {5001, "It's OK", "This is an acceptable program"},
      {5002, "It Needs Work", "It is usable but could be improved"},
      {5003, "I Hate It", "If you don't like Quillmere"},
      {0, nullptr, nullptr},
  };
  LChoiceDialog dialog(owner, "Rate Quillmere", "Enjoying Quillmere?", nullptr, rows, 5000, true);
  return dialog.DoModal();
}

// ---- The survey ----

namespace {

// The comment page: the editor, the note, "Submit" and "I don't want to tell you".
class LSurveyCommentDialog : public LDialogBase {
 public:
  static void Layout(LWindow* w, int, int, bool) {
    LCreateStaticText(w, 201, "Please let us know what problems you found or why you didn't like it:",
                      Px(w, 20, 16, 520, 20));
    LCreateEditView(w, kLSurveyComment, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), Px(w, 20, 42, 520, 160));
    LCreateStaticText(w, kLSurveyNote,
                      "This is entirely optional but we appreciate all information that helps us to\nimprove our "
                      "products.",
                      Px(w, 20, 210, 520, 36));
    LCreateCancelButton(w, 220, 256, 190);
    LCreateOKButton(w, 420, 256, 120);
  }
  void OnCreate() override {
    LSetButtonText(this, kLCmdOK, "Submit");
    LSetButtonText(this, kLCmdCancel, "I don't want to tell you");
    LFocusControl(this, kLSurveyComment);
  }
  bool OnOK() override {
    LLongString text;
    LGetControlTextLong(this, kLSurveyComment, &text);
    comment = text.c_str();
    return true;
  }
  std::string comment;
};

// The comment's post, in a progress window; its result is not reported.
class LCommentTask : public LProgressTask {
 public:
  explicit LCommentTask(std::string comment) : LProgressTask("Sending Comment"), m_comment(std::move(comment)) {}
  bool Work() override {
    LDesktopMakerPresenter presenter;
    (void)SubmitComment(this, m_comment, presenter);
    return true;
  }

 private:
  std::string m_comment;
};

void OpenLikeItPage() {
  LDesktopMakerPresenter presenter;
  (void)OpenAddress(LLikeItPageAddress(presenter));
}

}  // namespace

bool RunSurvey() {
  const bool nextTime = LIsSettingFlagSet("Software", "ShowSurveyNow");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Software", "ShowSurveyNow");
  const LChoiceRow rows[] = {
      {kLSurveyLiked, "Yes, I liked Quillmere.", nullptr},
      {kLSurveyNotLiked, "No, I did not like it or had problems.", nullptr},
      nextTime ? LChoiceRow{kLSurveyNextTime, "Ask me next time.", nullptr}
               : LChoiceRow{kLSurveyRunNow, "I don't remember (run it for me again now).", nullptr},
      {kLSurveyAskLater, "Ask Me Later", nullptr},
      {0, nullptr, nullptr},
  };
  // The labels draw one line each: the breaks are placed by hand.
  LChoiceDialog like(nullptr, "Rate Quillmere", "You recently downloaded the program\nQuillmere Accounting Software",
                     "We'd love to hear about your experience. Help us to improve\nour products by selecting one of the "
                     "answers below.",
                     rows, kLSurveyLiked, true);
  like.DisallowCancel();
  const int choice = like.DoModal();
  switch (choice) {
    case kLSurveyLiked:
      OpenLikeItPage();
      return false;
    case kLSurveyNotLiked: {
      LSurveyCommentDialog comment;
      LDialogTemplate t;
      LDialogTemplate::Set(&t, "Rate Quillmere", 560, 292, &LSurveyCommentDialog::Layout, true);
      if (comment.DoModal(nullptr, t) && comment.comment.size() > 10) {
        LCommentTask task(comment.comment);
        (void)LProgressTask::Run(&task, nullptr);
      }
      return false;
    }
    case kLSurveyRunNow:
      return true;
    case kLSurveyNextTime:
      return false;
    default:
      // "Ask Me Later" or closing: the survey comes again at the end of the next run.
      (void)LSetCurrentUserSetting("Software", "ShowSurvey", "1");
      return false;
  }
}

bool HandleSurveyLaunch(const char* firstArgument, bool* handled) {
  *handled = false;
  if (!firstArgument || strcmp(firstArgument, "-surveysched") != 0 || !LIsSurveyAvailable()) return false;
  if (LIsSettingFlagSet("Software", "ShowSurveyNow")) {
    (void)LSetCurrentUserSetting("Software", "ShowSurvey", "1");
    return true;
  }
  *handled = true;
  if (RunSurvey()) return false;
  (void)LSetCurrentUserSetting("Software", "ShowSurvey", "0");
  return true;
}

// ---- The product launcher ----

namespace {

bool SameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

const LCatalogueProduct* FindCatalogueRow(const char* key) {
  for (int i = 0; i < kLMakerCatalogueCount; ++i)
    if (SameText(kLMakerCatalogue[i].key, key)) return &kLMakerCatalogue[i];
  return nullptr;
}

std::string CatalogueRowPage(const LCatalogueProduct& row) {
  return LMakerProgramPageAddress(row.webFolder, "ref=varnholtsuite");
}

void AddToCount(const char* section, const char* key, int64_t add) {
  (void)LSetCurrentUserSetting(section, key, std::to_string(LGetSettingInt64(section, key, 0) + add).c_str());
}

class LLauncherDialog : public LDialogBase {
 public:
  LLauncherDialog(bool owned, std::string preset) : m_owned(owned), m_preset(std::move(preset)) {}

  static void Layout(LWindow* w, int, int, bool) {
    LCreateTabView(w, kLLauncherTabs, Px(w, 16, 12, 648, 30));
    for (int i = 0; i < kLLauncherRows; ++i) {
      LCreateHyperlink(w, kLLauncherProductFirst + i, "", nullptr, Px(w, 28, 52 + i * 40, 620, 18));
      LCreateStaticText(w, kLLauncherDescriptionFirst + i, "", Px(w, 28, 70 + i * 40, 620, 18));
    }
    const double featured = 52 + kLLauncherRows * 40 + 6;
    LCreateStaticText(w, 103, "Featured Tasks", Px(w, 16, featured, 648, 18));
    for (int i = 0; i < kLLauncherFeatured; ++i)
      LCreateHyperlink(w, kLLauncherFeaturedFirst + i, "", nullptr, Px(w, 28, featured + 22 + i * 22, 620, 18));
    const double search = featured + 22 + kLLauncherFeatured * 22 + 10;
    LCreateTextInput(w, kLLauncherSearchField, "", Px(w, 16, search, 520, 24));
    LCreatePushButton(w, kLLauncherSearch, "Search", 546, search, 118, 24);
    LCreateHyperlink(w, kLLauncherMoreSoftware, "See more of our software", nullptr, Px(w, 16, search + 36, 280, 18));
    LCreateHyperlink(w, kLLauncherNewsletter, "Subscribe to our newsletter", nullptr, Px(w, 340, search + 36, 324, 18));
    LCreateCancelButton(w, 564, search + 66, 100);
  }
  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Varnholt Software Suite", 680, 52 + kLLauncherRows * 40 + 6 + 22 + kLLauncherFeatured * 22 + 10 + 66 + 36,
                         &Layout, true);
    return t;
  }

  void OnCreate() override {
    m_opened = time(nullptr);
    LSetButtonText(this, kLCmdCancel, "Close");
    LSetControlPrompt(this, kLLauncherSearchField, "Search for more software");
    LTabViewSetSelectCommand(this, kLLauncherTabs, kLLauncherTabChanged);
    FillTabs();
    LFocusControl(this, kLLauncherSearchField);
  }
  void OnDestroy() override {
    std::string label = LTabViewTabLabel(this, kLLauncherTabs, LTabViewGetCurrentTab(this, kLLauncherTabs));
    if (!label.empty()) (void)LSetCurrentUserSetting("Settings", "SelectedTab", label.c_str());
    AddToCount("SuiteUsage", "os", static_cast<int64_t>(time(nullptr) - m_opened));
    LDialogBase::OnDestroy();
  }
  // Return in the search field searches and keeps the dialog open.
  bool OnOK() override {
    Search();
    return false;
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kLLauncherTabChanged) {
      FillLists();
      return;
    }
    if (command == kLLauncherSearch) {
      Search();
      return;
    }
    if (command == kLLauncherMoreSoftware) {
      const std::string site = LMakerSite(kLMakerWebSite);
      if (!site.empty()) (void)OpenAddress(site + "/software/index.html");
      return;
    }
    if (command == kLLauncherNewsletter) {
      (void)OpenNewsletterPage();
      return;
    }
    const int product = command - kLLauncherProductFirst, featured = command - kLLauncherFeaturedFirst;
    if (product >= 0 && product < static_cast<int>(m_products.size())) {
      OpenProduct(*m_products[product], "");
      return;
    }
    if (featured >= 0 && featured < static_cast<int>(m_featured.size())) {
      const LLauncherTask& task = *m_featured[featured];
      if (const LCatalogueProduct* row = FindCatalogueRow(task.key)) OpenProduct(*row, task.task);
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  const std::vector<const LCatalogueProduct*>& Products() const { return m_products; }

 private:
  std::string CurrentTab() {
    std::string label = LTabViewTabLabel(this, kLLauncherTabs, LTabViewGetCurrentTab(this, kLLauncherTabs));
    return label;
  }

  void FillTabs() {
    LTabViewRemoveAllTabs(this, kLLauncherTabs);
    std::string wanted = m_preset;
    if (wanted.empty()) {
      LShortString stored;
      LGetSetting("Settings", "SelectedTab", "Business", &stored);
      wanted = stored.c_str();
    }
    std::vector<std::string> tabs;
    int selected = 0;
    for (int i = 0; i < kLLauncherTaskCount; ++i) {
      const char* category = kLLauncherTaskTable[i].category;
      if (std::any_of(tabs.begin(), tabs.end(), [&](const std::string& t) { return SameText(t.c_str(), category); }))
        continue;
      if (SameText(category, wanted.c_str())) selected = static_cast<int>(tabs.size());
      tabs.push_back(category);
    }
    for (size_t i = 0; i < tabs.size(); ++i) LTabViewInsertTab(this, kLLauncherTabs, tabs[i].c_str(), static_cast<int>(i));
    LTabViewSelectTab(this, kLLauncherTabs, selected);
    FillLists();
  }

  // The programs with tasks in the tab: those not installed first, then by popularity (none last),
  // then by name; and up to three of its tasks picked at random as featured.
  void FillLists() {
    const std::string tab = CurrentTab();
    m_products.clear();
    m_featured.clear();
    std::vector<const LLauncherTask*> tasks;
    for (int i = 0; i < kLLauncherTaskCount; ++i) {
      const LLauncherTask& task = kLLauncherTaskTable[i];
      if (!SameText(task.category, tab.c_str())) continue;
      const LCatalogueProduct* row = FindCatalogueRow(task.key);
      if (!row || (m_owned && SameText(row->key, "Quillmere"))) continue;
      // This program's own tasks are never featured.
      if (!SameText(row->key, "Quillmere")) tasks.push_back(&task);
      if (std::find(m_products.begin(), m_products.end(), row) == m_products.end()) m_products.push_back(row);
    }
    auto rank = [](const LCatalogueProduct* p) { return p->popularity > 0 ? p->popularity : 1 << 30; };
    std::stable_sort(m_products.begin(), m_products.end(), [&](const LCatalogueProduct* a, const LCatalogueProduct* b) {
      const bool ai = IsMakerProgramInstalled(a->key), bi = IsMakerProgramInstalled(b->key);
      if (ai != bi) return !ai;
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return strcasecmp(a->fullName, b->fullName) < 0;
    });
    if (m_products.size() > static_cast<size_t>(kLLauncherRows)) m_products.resize(kLLauncherRows);
    while (!tasks.empty() && m_featured.size() < static_cast<size_t>(kLLauncherFeatured)) {
      const size_t pick = static_cast<size_t>(LRandomNumber()) % tasks.size();
      m_featured.push_back(tasks[pick]);
      tasks.erase(tasks.begin() + static_cast<long>(pick));
    }
    for (int i = 0; i < kLLauncherRows; ++i) {
      const bool shown = i < static_cast<int>(m_products.size());
      LSetControlText(this, kLLauncherProductFirst + i, shown ? m_products[i]->fullName : "");
      LSetControlText(this, kLLauncherDescriptionFirst + i, shown ? m_products[i]->description : "");
      LShowControl(this, kLLauncherProductFirst + i, shown);
      LShowControl(this, kLLauncherDescriptionFirst + i, shown);
    }
    for (int i = 0; i < kLLauncherFeatured; ++i) {
      const bool shown = i < static_cast<int>(m_featured.size());
      std::string text;
      if (shown) {
        const LCatalogueProduct* row = FindCatalogueRow(m_featured[i]->key);
        text = std::string(m_featured[i]->task) + " with " + (row ? row->fullName : m_featured[i]->key);
      }
      LSetControlText(this, kLLauncherFeaturedFirst + i, text.c_str());
      LShowControl(this, kLLauncherFeaturedFirst + i, shown);
    }
    UpdateLinkStates();
  }

  // A link or button whose page's site is not set for this installation is drawn off, its tool
  // tip saying why.
  void UpdateLinkStates() {
    auto offer = [this](int id, bool opens) {
      LEnableControl(this, id, opens);
      if (LCocoaView* view = LFindControl(m_view, id)) view->SetToolTip(opens ? "" : kLNoWebSiteReason);
    };
    for (int i = 0; i < static_cast<int>(m_products.size()); ++i)
      offer(kLLauncherProductFirst + i, !CatalogueRowPage(*m_products[i]).empty());
    for (int i = 0; i < static_cast<int>(m_featured.size()); ++i) {
      const LCatalogueProduct* row = FindCatalogueRow(m_featured[i]->key);
      offer(kLLauncherFeaturedFirst + i, row && !CatalogueRowPage(*row).empty());
    }
    const bool site = !LMakerSite(kLMakerWebSite).empty();
    offer(kLLauncherMoreSoftware, site);
    offer(kLLauncherNewsletter, site);
    offer(kLLauncherSearch, !LMakerSite(kLMakerCgiSite).empty());
  }

  // Counts the click (ar or ai, and the link's own entry) and opens the program's page.
  void OpenProduct(const LCatalogueProduct& row, const char* task) {
    AddToCount("SuiteUsage", IsMakerProgramInstalled(row.key) ? "ar" : "ai", 1);
    const std::string tab = CurrentTab();
    for (int n = 1;; ++n) {
      const std::string section = "SuiteUsage/Links/" + std::to_string(n);
      LShortString key, label, text;
      if (!LGetSetting(section.c_str(), "lk", "", &key)) {
        (void)LSetCurrentUserSetting(section.c_str(), "lk", row.key);
        (void)LSetCurrentUserSetting(section.c_str(), "lt", tab.c_str());
        (void)LSetCurrentUserSetting(section.c_str(), "lf", task);
        (void)LSetCurrentUserSetting(section.c_str(), "lc", "1");
        break;
      }
      LGetSetting(section.c_str(), "lt", "", &label);
      LGetSetting(section.c_str(), "lf", "", &text);
      if (strcmp(key.c_str(), row.key) == 0 && tab == label.c_str() && strcmp(text.c_str(), task) == 0) {
        AddToCount(section.c_str(), "lc", 1);
        break;
      }
    }
    (void)OpenAddress(CatalogueRowPage(row));
  }

  void Search() {
    std::string keywords = LControlTextTrimmed(this, kLLauncherSearchField);
    if (keywords.empty()) {
      LShowBubbleTip(this, kLLauncherSearch, "Please enter keywords to search for");
      return;
    }
    const std::string site = LMakerSite(kLMakerCgiSite);
    if (site.empty()) return;
    std::string query = LUrlEncode(keywords);
    if (query.size() > 259) query.resize(259);
    (void)OpenAddress(site + "/cgi-bin/search.exe?q=" + query + "&site=" + LWebLinkHost(kLMakerAltWebSite));
  }

  bool m_owned;
  std::string m_preset;
  LTime m_opened = 0;
  std::vector<const LCatalogueProduct*> m_products;
  std::vector<const LLauncherTask*> m_featured;
};

}  // namespace

void OpenLauncherDialog(LCocoaView* owner, const char* presetTab) {
  AddToCount("SuiteUsage", owner ? "oi" : "oe", 1);
  LLauncherDialog dialog(owner != nullptr, presetTab ? presetTab : "");
  dialog.DoModal(owner, LLauncherDialog::Template());
}

// ---- The optional extras ----

namespace {

class LExtrasDialog : public LDialogBase {
 public:
  explicit LExtrasDialog(bool offer) : m_offer(offer) {}
  static std::vector<int>& Rows() {
    static std::vector<int> rows;
    return rows;
  }
  static void Layout(LWindow* w, int, int, bool) {
    LCreateStaticText(w, kLExtrasText,
                      "These options are not required for Quillmere to function. They are optional extras\nthat may "
                      "complement Quillmere and provide additional functionality.\n\nSee the page of each to get it:",
                      Px(w, 20, 16, 600, 72));
    const std::vector<int>& rows = Rows();
    for (size_t n = 0; n < rows.size(); ++n) {
      const LRelatedProgram& row = kLRelatedProgramTable[rows[n]];
      const double y = 96 + static_cast<double>(n) * 56;
      const int i = static_cast<int>(n);
      LCreateHyperlink(w, kLExtrasNameFirst + i, row.displayName, nullptr, Px(w, 20, y, 300, 18));
      LCreateStaticText(w, kLExtrasByFirst + i, "by Varnholt Software", Px(w, 330, y, 290, 18));
      LCreateStaticText(w, kLExtrasDescriptionFirst + i, row.description, Px(w, 20, y + 20, 600, 32));
    }
    const double y = 96 + static_cast<double>(rows.size()) * 56 + 10;
    if (w && static_cast<LExtrasDialog*>(w)->m_offer) {
      LCreatePushButton(w, kLExtrasAskLater, "Ask Me Later", 20, y, 130, 24);
      LCreatePushButton(w, kLExtrasNoThanks, "No Thanks", 400, y, 110, 24);
    }
    LCreateOKButton(w, 520, y, 100);
  }
  static int Height() { return 96 + static_cast<int>(Rows().size()) * 56 + 46; }

  void OnCreate() override {
    if (!m_offer) LSetButtonText(this, kLCmdOK, "Close");
  }
  bool OnOK() override {
    if (m_offer) (void)LSetSharedSetting("Settings", "RelatedRuns", "-1");
    return true;
  }
  void OnCommand(int command, int extraDetail) override {
    const int n = command - kLExtrasNameFirst;
    if (n >= 0 && n < static_cast<int>(Rows().size())) {
      const LRelatedProgram& row = kLRelatedProgramTable[Rows()[n]];
      (void)OpenAddress(LMakerProgramPageAddress(row.webFolder, ""));
      return;
    }
    if (command == kLExtrasNoThanks) {
      (void)LSetSharedSetting("Settings", "RelatedRuns", "-1");
      EndDialog(kLCmdCancel);
      return;
    }
    if (command == kLExtrasAskLater || command == kLCmdCancel) {
      if (m_offer) (void)LSetSharedSetting("Settings", "RelatedRuns", "0");
      EndDialog(kLCmdCancel);
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }
  void OnClose() override {
    if (m_offer) (void)LSetSharedSetting("Settings", "RelatedRuns", "0");
    LDialogBase::OnClose();
  }

  bool m_offer;
};

}  // namespace

void ShowOptionalExtras(LCocoaView* owner, bool offer) {
  // The end-of-run offer shows every extra not installed; the Help menu's list hides those only an
  // administrator may have from other users.
  const bool admin = IsUserAdmin();
  std::vector<int>& rows = LExtrasDialog::Rows();
  rows.clear();
  for (int i = 0; kLRelatedProgramTable[i].displayName && rows.size() < 4; ++i) {
    const LRelatedProgram& row = kLRelatedProgramTable[i];
    if (IsMakerProgramInstalled(row.key) || (!offer && row.administratorOnly && !admin)) continue;
    rows.push_back(i);
  }
  if (rows.empty()) return;
  LExtrasDialog dialog(offer);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Optional Extras for Quillmere", 640, LExtrasDialog::Height(), &LExtrasDialog::Layout, true);
  dialog.DoModal(owner, t);
}

// ---- The desktop presenter ----

bool LDesktopMakerPresenter::OpenPage(const std::string& address) { return OpenAddress(address); }
