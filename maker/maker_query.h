#pragma once
// What the program tells the maker's web services about itself, and only with the user's leave:
// the consent to share usage (asked once, kept in Software/ShareUsage), the query parameters of
// the maker's pages (the product block always; the installation id, referral, split-test and
// usage parameters only with consent and only to an https address), the usage counts file, and
// the one bounded https fetch every download from the maker goes through.
//
// Any thread for the texts and the fetch; the usage counts belong to the main thread.

#include <cstddef>
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LWaitHandler;

// A flag setting: set when its text is neither empty nor "0".
bool LIsSettingFlagSet(const char* section, const char* key);
// The maker's address of that WebLinks key (see net/web_links.h); empty when it is not set.
std::string LMakerSite(const char* key);

// Whole days since "InstallDateFirst" (section "Settings", seconds since 1970) at now, to the
// nearest day with a half day counting up; false and 0 when it is unset or 0.
bool LGetDaysSinceFirstInstall(int* days, int64_t now);
inline bool LGetDaysSinceFirstInstall(int* days) { return LGetDaysSinceFirstInstall(days, time(nullptr)); }

// The program's version as the maker's pages name it.
inline constexpr const char kLMakerVersion[] = "13.00";
// The build revision the notices compare with.
inline constexpr int kLBuildRevision = 835499;

enum class LUsageConsent { kNotAsked, kGiven, kRefused };

// The stored answer; a value other than "1" or "0" counts as not asked.
LUsageConsent LGetUsageConsent();
// Stores the answer ("1" or "0"); false when the settings could not be written.
[[nodiscard]] bool LSetUsageConsent(bool given);
// True when identifying parameters may go to address: the user agreed and it is an https address.
bool LMayIdentify(std::string_view address);

// Every byte but A-Z a-z 0-9 ! - . _ ~ as '%' and two upper-case hexadecimal digits.
std::string LUrlEncode(std::string_view text);

// "?software=Quillmere&appname=Quillmere&version=13.00MAC&appbits=64&base=accounting&domain=
// varnholtsoftware&instby=..." and the running system's version; with identify also "&ref=",
// "&iid=", "&help=" and "&svar=" where they are set.
void LAppendMakerQuery(std::string& out, bool identify);
// With identify: "&usage=%04X%02X" of one entry of the usage counts picked at random,
// "&daysusedprogram=" and "&usedkeys=" where they are set. Nothing without identify.
void LAppendUsageParameters(std::string& out, bool identify);
// With identify and a RefData setting: "&refdata=" and its bytes encoded.
void LAppendRefData(std::string& out, bool identify);
// The value of key ("ref", "refdate") in the RefData setting: after "key=" at its start or after
// "&key=", up to '&', at most 259 bytes; empty when not there.
std::string LRefDataValue(const char* key);

// ---- Usage counts: "QuillmereCounts.txt" in the caches folder ----
// Binary in native byte order: a 32-bit count, then that many {32-bit id, 32-bit count}; at most
// 256 entries are read, and the valid ones end at the first entry whose id is 0.
struct LUsageCountEntry {
  int32_t id = 0;
  int32_t count = 0;
};
// The process's counts as last loaded (main thread).
std::vector<LUsageCountEntry>& LUsageCounts();
// Loads them under a shared lock (waiting up to 1000 ms); nothing is loaded when the lock or the
// open fails, or the file is short.
void LoadUsageCounts();
// Saves them under an exclusive lock taken without waiting; false when nothing was written.
bool SaveUsageCounts();

// ---- The one download from the maker ----
// GET of an https address whose whole reply (head and body) must stay below limit bytes, within
// timeoutMs. 0 with the body of a 2xx reply in *body; 1 when cancelled; 2 for an address that is
// not https, a reply that is not 2xx, has no head, or reached the limit (refused whole: nothing of
// a reply that might go on is used); any other value is the transfer's failure.
// A reply that names its Content-Length must bring that many body bytes.
[[nodiscard]] int LMakerFetch(LWaitHandler* wait, const char* url, size_t limit, int timeoutMs, std::string* body);
// Caps the time-out of every fetch and post to the maker (0: each request's own). For tests.
void LSetMakerFetchTimeoutLimit(int ms);
// The time-out a request to the maker uses: ms, or the cap when it is lower.
int LMakerTimeoutMs(int ms);
