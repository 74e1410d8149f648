#pragma once
// The maker's web addresses: settings of the section "WebLinks", each an http or https address
// (empty by default). Nothing is opened or fetched from a site whose setting is empty or holds
// anything else. The sites and what each is for:
//   MainWebSite    product, newsletter, thank-you, rating and like-it pages
//   SecondWebSite  the other programs' pages and the suggestion page
//   SecureWebSite  the thank-you page of an installation that came through a referral
//   FilesSite      the versions file and the notices file (fetched over https only)
//   CgiSite        the site search and the comment report (posted over https only)
//   FacebookPage, TwitterPage  the maker's pages on the two networks
//   KnowledgeBase  the support site's article address, with "%d" where the article's number goes
//
// Any thread: these only read settings.

#include <string>
#include <string_view>

#include "foundation/text/string.h"

inline constexpr const char* kLWebLinksSection = "WebLinks";

inline constexpr const char kLMakerWebSite[] = "MainWebSite";
inline constexpr const char kLMakerAltWebSite[] = "SecondWebSite";
inline constexpr const char kLMakerSecureSite[] = "SecureWebSite";
inline constexpr const char kLMakerFilesSite[] = "FilesSite";
inline constexpr const char kLMakerCgiSite[] = "CgiSite";
inline constexpr const char kLMakerFacebookPage[] = "FacebookPage";
inline constexpr const char kLMakerTwitterPage[] = "TwitterPage";
inline constexpr const char kLKnowledgeBaseSetting[] = "KnowledgeBase";

// Why a control that opens a page of a site is off while the site is not set: its tool tip.
inline constexpr const char kLNoWebSiteReason[] =
    "Its page cannot be opened: no web site address is set for this installation.";

// True for an http or https address with a host part and no spaces, quotes, angle brackets,
// backslashes or control bytes.
bool LIsHttpAddress(std::string_view text);
// The same, and the scheme is https.
bool LIsHttpsAddress(std::string_view text);

// The value of the setting of section "WebLinks" when it is an http or https address without
// spaces, quotes, angle brackets or control bytes (trailing '/' taken off); false and empty
// otherwise, so an address of another scheme never opens.
bool LGetWebLinkSetting(const char* key, LLongString& out);

// The site's address without its scheme and path ("www.example.org:8443"); empty when unset.
std::string LWebLinkHost(const char* key);

// The address of a maker page: the web-link setting's value (LGetWebLinkSetting), the path and the
// escaped query pairs (values percent-escaped); empty when the setting is empty.
std::string LMakeMakerPageAddress(const char* settingKey, const char* path, const char* const* query, int pairs);

// The address of a knowledge-base article: the "KnowledgeBase" setting with the article's number
// put in place of its one "%d" (the number is put in as text; the setting is never a format).
// Empty for an article below 1, or when the setting is unset, holds no "%d" or two, or is no http
// or https address.
std::string LKnowledgeBaseAddress(int article);
