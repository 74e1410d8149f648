#pragma once
// Help pages and the maker's web links: the help topic of a window opened as a local page from
// the program's help folder or as the online help page, the addresses of the maker's web pages
// built from settings, the Help menu's link rows, the suggestion page and the share commands of
// the command bar.
//
// Every address starts from a setting of the section "WebLinks" (LGetWebLinkSetting): a value
// that is not an http or https address counts as unset, and nothing opens without it. Help topics
// and page names are checked before they become part of a path or an address.
//
// Main thread only, except LMakeOnlineHelpAddress and the address builders, which only read
// settings and may run on any thread.

#include <cstdint>

#include "foundation/text/string.h"
#include "maker/maker_query.h"

class LCocoaView;
class LWindow;
class LMainWindow;

// The settings of the section "WebLinks" this file reads besides the main and second web sites.
inline constexpr const char kLHelpServerSetting[] = "HelpServer";
inline constexpr const char kLProductPageSetting[] = "ProductPage";
inline constexpr const char kLShareNetwork1Setting[] = "ShareNetwork1";      // share endpoint
inline constexpr const char kLShareNetwork1HomeSetting[] = "ShareNetwork1Home";
inline constexpr const char kLShareNetwork1MakerPageSetting[] = "ShareNetwork1MakerPage";
inline constexpr const char kLShareApplicationIdSetting[] = "ShareApplicationId";
inline constexpr const char kLShareNetwork2Setting[] = "ShareNetwork2";
inline constexpr const char kLShareNetwork3Setting[] = "ShareNetwork3";

// Commands of the Help menu's links and of the share icons.
inline constexpr int kLCmdHelpLinkFirst = 9021;
inline constexpr int kLCmdHideShareIcons = 9301;
inline constexpr int kLCmdShowShareIcons = 9302;
inline constexpr int kLCmdShareNetwork1 = 9310;
inline constexpr int kLCmdShareNetwork2 = 9311;
inline constexpr int kLCmdShareNetwork3 = 9316;
inline constexpr int kLCmdNetwork1MakerPage = 9320;

// The text shown when a topic has neither a local page nor an online help address.
inline constexpr const char kLNoHelpInstalledText[] =
    "No help is installed for this window: the program's help pages are missing and no online help "
    "address is set.";

// True for a help topic that may become a file name: 1 to 64 ASCII letters, digits and '_'.
bool LIsPlainHelpTopic(const char* topic);
// True for a web page name: an optional '+', then 1 to 128 bytes of segments of letters, digits,
// '_' and '-' separated by single '/'.
bool LIsWebPageName(const char* name);

// URL escape of the suggestion text and the product page: letters, digits and "!-._~" stay,
// every other byte becomes '%' and two upper-case hexadecimal digits; at most maxBytes bytes, and
// an escape that does not fit whole ends the text.
void LEscapeForUrl(const char* text, size_t maxBytes, LLongString& out);

// LGetDaysSinceFirstInstall (whole days since the first installation) is maker/maker_query.h's.

// The online help page of a plain topic (see LIsPlainHelpTopic): the help server's
// "/help/en/quillmere/mac%s/%s.html" with "" or "/beta", the normal one followed by
// "?days=%d&runs=%d". Empty when the topic is not plain or no help server is set.
void LMakeOnlineHelpAddress(LLongString& out, const char* topic, bool beta);
// The local page "file://FOLDER/TOPIC.html" when the help folder holds it as a regular file, else
// the online help page. Empty when the topic is not plain or neither exists.
void LGetHelpPageAddress(LLongString& out, const char* topic);
// Counts the request in "HelpOpens" (section "Software") and opens the topic's page; without one
// it says that no help is installed, in a message over the owner's window.
void LShowHelpTopic(LCocoaView* owner, const char* topic);

// A web page name as an address: "+name" on the main web site, "name" on the second, each as
// "%s.html" after the site. Empty for a name that is not a page name or a site that is not set.
void LMakeWebPageAddress(LLongString& out, const char* pageName);
// Builds the page's address and opens it; false when there is none or it did not open.
bool LOpenWebPage(const char* pageName);

// The suggestion page on the second web site, with the escaped text when it is not empty.
void LMakeSuggestionPageAddress(LLongString& out, const char* suggestion);
bool LOpenSuggestionPage(const char* suggestion);

// The Help menu's links: rows {title, page name} ended by a row without title.
struct LHelpMenuLinkRow {
  const char* title;
  const char* pageName;
};
struct LHelpMenuLinks {
  const LHelpMenuLinkRow* rows = nullptr;
  int added = 0;
};
// The main window's one link row: "Video Tutorials".
extern const LHelpMenuLinkRow kLMainHelpLinks[];

// Fills the main menu's "Help" menu: item 9020 when it is empty, a separator before the links when
// it has items, then one item 9021 + n for each row with a title. Nothing without a Help menu.
void LSetupHelpMenu(LHelpMenuLinks& links, LWindow* mainWindow, const LHelpMenuLinkRow* rows);
// Opens the page of a command 9021 + n for a row that was added; false for any other command.
bool LHandleHelpMenuCommand(const LHelpMenuLinks& links, int command);

// The address a share command opens (9310, 9311, 9316, 9320); empty when a setting it needs is
// not set or for any other command.
void LMakeShareAddress(LLongString& out, int command);
// Whether the command has its address now (menu items without one are disabled).
bool LIsShareCommandAvailable(int command);
// The share commands: 9301 and 9302 call the window's share-icon switch (the command bar's), the
// others open their page. True when the command was one of them.
bool LHandleShareCommand(LMainWindow* window, int command);
// The share-icon switch of the command bar (shown true for 9302); the command bar installs it.
void LSetShareIconSwitch(void (*setShown)(LMainWindow* window, bool shown));

// The Help menu's and the tool window's page commands (9005 to 9009, 9014, 9020 and the links,
// the share commands) enabled only while their address exists.
void LUpdateHelpMenuStates(LWindow* mainWindow);
// Whether a page command of those (and 4043, "View tutorials", the first link's page) has its
// address now; *known false for any other command.
bool LIsPageCommandAvailable(int command, bool* known);

// Makes LShowHelpTopic the window layer's help-topic opener (once at start-up).
void LInstallHelpTopicOpener();
// Gives the dispatcher "View tutorials" (4043, also the Help menu's first link): the tutorial page.
void LRegisterHelpCommands();
