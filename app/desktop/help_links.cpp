// Help pages and web links: the name checks, the escape, the help addresses and their opener, the
// web page and suggestion addresses, the Help menu's links, then the share commands and the
// enabled states of the page commands.
#include "app/desktop/help_links.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_window.h"
#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "graphics/resources.h"
#include "maker/programs.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/tool_window.h"
#include "ui/window/window_services.h"

namespace {

// Both sizes count a closing null byte, as CutTo treats them: a help address keeps at most 8192
// bytes and a web address at most 259.
constexpr size_t kHelpAddressSize = 8193;
constexpr size_t kWebAddressSize = 260;

// The ranges are spelled out in ASCII, so the locale has no say and a byte of 128 or more is
// refused. Help topics pass dash as false; page names and the escape pass true.
bool IsNameByte(char c, bool dash) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (dash && c == '-');
}

// Keeps at most size - 1 bytes, as the fixed buffers of the addresses do.
void CutTo(std::string& text, size_t size) {
  // A size of 0 must not be passed, since size - 1 would wrap round. With size 260, a text of 259
  // bytes stays whole and one of 260 loses its last byte.
  if (text.size() >= size) text.resize(size - 1);
}

// Null until LSetShareIconSwitch is called. LIsShareCommandAvailable and LHandleShareCommand both
// read it, so the two icon commands count as unavailable until then.
void (*g_shareIconSwitch)(LMainWindow*, bool) = nullptr;

}  // namespace

// A row's index fixes its command, kLCmdHelpLinkFirst + index, so row 0 is 9021. Row 0 is also the
// page that command 4043 opens, so a new row belongs after it and before the null row that ends
// the loops.
const LHelpMenuLinkRow kLMainHelpLinks[] = {
    {"Video Tutorials", "+accounting/tutorial"},
    {nullptr, nullptr},
};

// The topic becomes part of a file path and of an address. With '/', '.' and '%' refused, it can
// name only a page directly inside the help folder.
bool LIsPlainHelpTopic(const char* topic) {
  if (!topic || !*topic) return false;
  size_t n = 0;
  // The length is tested inside the loop: 64 bytes pass, while a 65th fails at n = 64 without the
  // rest of a long text being read.
  for (; topic[n]; ++n)
    if (n >= 64 || !IsNameByte(topic[n], false)) return false;
  return true;
}

bool LIsWebPageName(const char* name) {
  if (!name) return false;
  // The '+' only selects the web site and does not count towards the length, so
  // "+accounting/tutorial" is checked as 19 bytes. A lone "+" leaves n = 0 and is refused.
  if (*name == '+') ++name;
  size_t n = strlen(name);
  if (n == 0 || n > 128 || name[0] == '/' || name[n - 1] == '/') return false;
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == '/') {
      // Looking one byte ahead stays inside the text, because a name ending in '/' was refused
      // above. Together the two tests rule out empty segments such as "a//b".
      if (name[i + 1] == '/') return false;
    } else if (!IsNameByte(name[i], true)) {
      return false;
    }
  }
  return true;
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: the bytes C3 A9 give
// "%C3%A9". A null text gives an empty result.
void LEscapeForUrl(const char* text, size_t maxBytes, LLongString& out) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    if (IsNameByte(c, true) || c == '!' || c == '.' || c == '~') {
      if (escaped.size() + 1 > maxBytes) break;
      escaped += c;
    } else {
      // An escape is added whole or not at all. With maxBytes 259, 86 escapes fill 258 bytes; an
      // 87th does not fit and ends the text, even if a plain letter after it would fit.
      if (escaped.size() + 3 > maxBytes) break;
      // A plain char may be signed, and a byte above 127 would then give a negative index into
      // kHex. A space, 0x20, gives the digits 2 and 0, so "%20".
      const auto b = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[b >> 4];
      escaped += kHex[b & 15];
    }
  }
  out.AssignText(escaped);
}

// Clearing out first means that each early return leaves it empty, which callers take as "no
// address". The other address builders here follow the same rule.
void LMakeOnlineHelpAddress(LLongString& out, const char* topic, bool beta) {
  out.Clear();
  LLongString server;
  if (!LIsPlainHelpTopic(topic) || !LGetWebLinkSetting(kLHelpServerSetting, server)) return;
  std::string address = server.c_str();
  address += "/help/en/quillmere/mac";
  address += beta ? "/beta" : "";
  address += '/';
  address += topic;
  address += ".html";
  if (!beta) {
    // The result of the call below is ignored, so days needs a value of its own beforehand.
    int days = 0;
    (void)LGetDaysSinceFirstInstall(&days);
    char query[64];
    // The stored count is raised by one for the address only, so a setting that is not there yet
    // is sent as runs=1. Two numbers of at most 11 characters and 12 bytes of text fit well within
    // 64 bytes.
    snprintf(query, sizeof query, "?days=%d&runs=%d", days, LGetSettingInt("Settings", "Runs", 0) + 1);
    address += query;
  }
  CutTo(address, kHelpAddressSize);
  out.AssignText(address);
}

void LGetHelpPageAddress(LLongString& out, const char* topic) {
  out.Clear();
  if (!LIsPlainHelpTopic(topic)) return;
  LShortString folder, file, name;
  LGetHelpFolder(folder);
  name.Assign(topic);
  name.Append(".html");
  struct stat st;
  // The page must exist as a regular file; a folder of that name does not count. stat follows
  // symbolic links, so a link to a regular file does. If one of these tests fails, control goes on
  // to the online address.
  if (!folder.IsEmpty() && LJoinPathIfFits(file, folder.c_str(), name.c_str()) && stat(file.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode)) {
    out.AssignText("file://");
    out.Append(file.c_str());
    return;
  }
  LMakeOnlineHelpAddress(out, topic, false);
}

void LShowHelpTopic(LCocoaView* owner, const char* topic) {
  char count[24];
  // The request is counted before an address is looked for, so HelpOpens also grows when no page
  // can be opened.
  snprintf(count, sizeof count, "%d", LGetSettingInt("Software", "HelpOpens", 0) + 1);
  (void)LSetCurrentUserSetting("Software", "HelpOpens", count);
  LLongString address;
  LGetHelpPageAddress(address, topic);
  // The message below appears in two cases: no address could be built, or there was one and
  // LOpenURL reported failure.
  if (!address.IsEmpty() && LOpenURL(address.c_str())) return;
  LWindow* window = owner ? LWindowOfView(owner) : nullptr;
  // Without an owner, or when its view has no window, the message goes over the current main
  // window.
  if (!window) window = LMainWindow::Current();
  LShowInfoMessage(window, kLNoHelpInstalledText, "Help");
}

void LMakeWebPageAddress(LLongString& out, const char* pageName) {
  out.Clear();
  LLongString site;
  if (!LIsWebPageName(pageName)) return;
  // Reading the first byte relies on the check above, which refuses null and empty names.
  const bool main = pageName[0] == '+';
  if (!LGetWebLinkSetting(main ? "MainWebSite" : "SecondWebSite", site)) return;
  std::string address = site.c_str();
  address += '/';
  // The '+' is dropped here, so "+accounting/tutorial" ends as "/accounting/tutorial.html" after
  // the main site's address.
  address += main ? pageName + 1 : pageName;
  address += ".html";
  CutTo(address, kWebAddressSize);
  out.AssignText(address);
}

bool LOpenWebPage(const char* pageName) {
  LLongString address;
  LMakeWebPageAddress(address, pageName);
  return !address.IsEmpty() && LOpenURL(address.c_str());
}

void LMakeSuggestionPageAddress(LLongString& out, const char* suggestion) {
  out.Clear();
  LLongString site;
  if (!LGetWebLinkSetting("SecondWebSite", site)) return;
  std::string address = site.c_str();
  address += "/suggestions/index.html?software=Quillmere&version=13.00MAC";
  if (suggestion && *suggestion) {
    LLongString escaped;
    // The limit holds for the escaped text, not the typed one: 259 bytes have room for 86
    // characters that each need an escape. The finished address is not cut, unlike those of the
    // web pages.
    LEscapeForUrl(suggestion, 259, escaped);
    address += "&suggestion=";
    address += escaped.c_str();
  }
  out.AssignText(address);
}

bool LOpenSuggestionPage(const char* suggestion) {
  LLongString address;
  LMakeSuggestionPageAddress(address, suggestion);
  return !address.IsEmpty() && LOpenURL(address.c_str());
}

void LSetupHelpMenu(LHelpMenuLinks& links, LWindow* mainWindow, const LHelpMenuLinkRow* rows) {
  // Only the pointer is kept, so the rows must live as long as links does. With added at 0,
  // LHandleHelpMenuCommand refuses every command if there is no Help menu and the function returns
  // early.
  links.rows = rows;
  links.added = 0;
  LCocoaMenu* main = LMainMenu::Get().m_menu;
  LCocoaMenu* help = main ? LCocoaMenuImpl::GetSubmenu(main, "Help") : nullptr;
  if (!help) return;
  // The help item is added only to an empty menu, but the separator and the links are added on
  // each call, so one menu should be set up once.
  if (LCocoaMenuImpl::GetItemCount(help) == 0)
    (void)LCocoaMenuImpl::AddItemWithShortcut(help, kLCmdMainHelp, "Quillmere Accounting Software Help",
                                              LKey{kLKeyCommand | kLKeyShift | '/'});
  if (rows && rows[0].title) LCocoaMenuImpl::AddSeparator(help);
  int n = 0;
  for (; rows && rows[n].title; ++n)
    if (*rows[n].title) (void)LCocoaMenuImpl::AddItem(help, kLCmdHelpLinkFirst + n, rows[n].title);
  // A row with an empty title gets no item but still uses up its number. That keeps command 9021 +
  // n matched to rows[n] for the rows after it.
  links.added = n;
  if (mainWindow) LUpdateHelpMenuStates(mainWindow);
}

bool LHandleHelpMenuCommand(const LHelpMenuLinks& links, int command) {
  // With one row added, 9021 gives n = 0 and is taken, while 9020 gives -1 and 9022 gives 1, and
  // both are refused.
  const int n = command - kLCmdHelpLinkFirst;
  if (!links.rows || n < 0 || n >= links.added) return false;
  (void)LOpenWebPage(links.rows[n].pageName);
  // The command counts as handled even when its page did not open, so the caller does not offer it
  // elsewhere.
  return true;
}

void LMakeShareAddress(LLongString& out, int command) {
  out.Clear();
  LLongString product, endpoint;
  // Fails when no product page is set, and the callers then return with out still empty. The
  // escape is limited to 259 bytes after the scheme has been taken off.
  auto escapedProduct = [&product](LLongString& escaped) {
    if (!LGetWebLinkSetting(kLProductPageSetting, product)) return false;
    // The share pages take the address without its scheme: they add "http://" themselves.
    const char* bare = product.c_str();
    if (strncmp(bare, "https://", 8) == 0) bare += 8;
    else if (strncmp(bare, "http://", 7) == 0) bare += 7;
    LEscapeForUrl(bare, 259, escaped);
    return true;
  };
  std::string address;
  LLongString escaped;
  switch (command) {
    case kLCmdShareNetwork1: {
      LLongString id, home, escapedHome;
      // All three settings must be present before anything is built. The application id read below
      // is not required: its default is empty and the address is then built with an empty app_id.
      if (!LGetWebLinkSetting(kLShareNetwork1Setting, endpoint) ||
          !LGetWebLinkSetting(kLShareNetwork1HomeSetting, home) || !escapedProduct(escaped))
        return;
      LShortString appId;
      LGetSetting(kLWebLinksSection, kLShareApplicationIdSetting, "", &appId);
      LEscapeForUrl(appId.c_str(), 259, id);
      LEscapeForUrl(home.c_str(), 259, escapedHome);
      // The scheme of href is written here already escaped, because escapedProduct has removed the
      // product page's own.
      address = std::string(endpoint.c_str()) + "?app_id=" + id.c_str() + "&display=page&href=http%3A%2F%2F" +
                escaped.c_str() + "&redirect_uri=" + escapedHome.c_str();
      CutTo(address, kWebAddressSize);
      break;
    }
    case kLCmdShareNetwork2: {
      if (!LGetWebLinkSetting(kLShareNetwork2Setting, endpoint) || !escapedProduct(escaped)) return;
      LLongString status;
      LEscapeForUrl("I just downloaded Quillmere Accounting Software. Try it here: ", 259, status);
      address = std::string(endpoint.c_str()) + "?status=" + status.c_str() + escaped.c_str();
      // The larger limit leaves room for the message: its 62 characters take 82 bytes once nine
      // spaces and a colon are escaped, and the product page can add 259 more.
      CutTo(address, 2048);
      break;
    }
    case kLCmdShareNetwork3:
      if (!LGetWebLinkSetting(kLShareNetwork3Setting, endpoint) || !escapedProduct(escaped)) return;
      address = std::string(endpoint.c_str()) + "/shareArticle?url=" + escaped.c_str() +
                "&title=Varnholt+Software&mini=true";
      CutTo(address, kWebAddressSize);
      break;
    case kLCmdNetwork1MakerPage:
      // The setting is the whole address here, so nothing is appended, escaped or cut.
      if (!LGetWebLinkSetting(kLShareNetwork1MakerPageSetting, endpoint)) return;
      address = endpoint.c_str();
      break;
    default:
      return;
  }
  out.AssignText(address);
}

bool LIsShareCommandAvailable(int command) {
  if (command == kLCmdHideShareIcons || command == kLCmdShowShareIcons) return g_shareIconSwitch != nullptr;
  LLongString address;
  // The address is built anew on each call, so a changed setting shows at the next check, and the
  // answer follows the same conditions as LHandleShareCommand.
  LMakeShareAddress(address, command);
  return !address.IsEmpty();
}

bool LHandleShareCommand(LMainWindow* window, int command) {
  switch (command) {
    case kLCmdHideShareIcons:
    case kLCmdShowShareIcons:
      // Without an installed switch nothing happens, yet the command is still reported as handled.
      if (g_shareIconSwitch) g_shareIconSwitch(window, command == kLCmdShowShareIcons);
      return true;
    case kLCmdShareNetwork1:
    case kLCmdShareNetwork2:
    case kLCmdShareNetwork3:
    case kLCmdNetwork1MakerPage: {
      LLongString address;
      LMakeShareAddress(address, command);
      if (!address.IsEmpty()) LOpenURL(address.c_str());
      return true;
    }
    default:
      return false;
  }
}

// Passing null makes both icon commands unavailable again.
void LSetShareIconSwitch(void (*setShown)(LMainWindow* window, bool shown)) { g_shareIconSwitch = setShown; }

// Callers must look at known before the result, since an unknown command returns true. Each return
// inside the switch leaves known true; only a command that also matches no link row reaches the
// end.
bool LIsPageCommandAvailable(int command, bool* known) {
  *known = true;
  LLongString address;
  switch (command) {
    case kLCmdProductHomePage: case kLCmdSupportPage: case kLCmdProblemReportPage: case kLCmdHelpIndex:
      return LGetWebLinkSetting("MainWebSite", address);
    case kLCmdSuggestionsPage:
      return LGetWebLinkSetting("SecondWebSite", address);
    case kLCmdUserForum:
      return LGetWebLinkSetting("Forum", address);
    case kLCmdMainHelp:
      // Either a local index page or a help server is enough. This check may look at the disk,
      // while the ones above read only a setting.
      LGetHelpPageAddress(address, "index");
      return !address.IsEmpty();
    case kLCmdShareNetwork1: case kLCmdShareNetwork2: case kLCmdShareNetwork3: case kLCmdNetwork1MakerPage:
      return LIsShareCommandAvailable(command);
    case 4043:  // "View tutorials" opens the first link's page
      // Changing the command and leaving the switch lets the loop below answer for 4043 just as it
      // does for 9021.
      command = kLCmdHelpLinkFirst;
      break;
    default:
      // The related programs open their pages.
      for (const LRelatedProgramCommand& row : kLRelatedProgramCommands)
        if (row.command == command) return !LMakerProgramPageForKey(row.key, "ref=co").empty();
      break;
  }
  for (const LHelpMenuLinkRow* row = kLMainHelpLinks; row->title; ++row)
    if (command == kLCmdHelpLinkFirst + static_cast<int>(row - kLMainHelpLinks)) {
      LMakeWebPageAddress(address, row->pageName);
      return !address.IsEmpty();
    }
  *known = false;
  return true;
}

void LUpdateHelpMenuStates(LWindow* mainWindow) {
  if (!mainWindow) return;
  std::vector<int> commands = {kLCmdProductHomePage, kLCmdSupportPage, kLCmdProblemReportPage, kLCmdHelpIndex,
                               kLCmdSuggestionsPage, kLCmdUserForum, kLCmdMainHelp, kLCmdShareNetwork1,
                               kLCmdShareNetwork2, kLCmdShareNetwork3, kLCmdNetwork1MakerPage};
  for (const LHelpMenuLinkRow* row = kLMainHelpLinks; row->title; ++row)
    commands.push_back(kLCmdHelpLinkFirst + static_cast<int>(row - kLMainHelpLinks));
  bool known = false;
  // known is not looked at because the list holds only commands that LIsPageCommandAvailable
  // recognises. A command added to the list must be added there too, or it would be enabled
  // regardless.
  for (int command : commands) LMainMenu::EnableCommand(command, LIsPageCommandAvailable(command, &known));
}

namespace {
// The opener passes only a topic, so the owner is null and a failure message goes over the main
// window.
void OpenTopicOfWindow(const char* topic) { LShowHelpTopic(nullptr, topic); }
void ActViewTutorials(MainDialog&, int) { (void)LOpenWebPage(kLMainHelpLinks[0].pageName); }
}  // namespace

void LInstallHelpTopicOpener() { LSetHelpTopicOpener(&OpenTopicOfWindow); }

void LRegisterHelpCommands() { (void)LRegisterMainCommand(4043, &ActViewTutorials); }
