#pragma once
// Web user accounts: the WebAccounts table of the Shared data folder (one record per account, keyed
// by the lower-cased e-mail address), the stored form of passwords, the logon check with its
// lock-out, the access check of the application pages, the businesses an account may open, the
// end of a user's sessions, and the one display-free operation that saves an account (the user
// pages, the set-up steps and the terminal form all call it).
//
// Passwords are stored as "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt 16 random bytes, hash 32
// bytes, both lower-case hexadecimal). Any other stored value is a plain password of an earlier
// version: it is compared byte for byte and rewritten in the hashed form at its next good logon.
//
// Thread safety: every function may be called from any connection thread. Logon failures and
// lock-outs change under the record file's exclusive lock, so parallel guesses all count. Key
// derivations run at most as many at once as the machine has cores.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/form_edits.h"
#include "foundation/text/string.h"

class LDataRecord;
class LStringMap;
class LWebRequest;

inline constexpr const char kLWebAccountsTable[] = "WebAccounts";
inline constexpr int kLWebPasswordIterations = 150000;
inline constexpr int kLMinPasswordLength = 10;
// A failure run longer than this many failures locks the account.
inline constexpr int kLLogonFailureLimit = 5;
inline constexpr int64_t kLLogonLockSeconds = 1200;

// Privilege levels of the field Priviligies.
enum LWebPrivilege : int { kLPrivAdministrator = 1, kLPrivUser = 2, kLPrivViewer = 3 };

// Results of a logon check.
enum LWebLogonResult : int { kLLogonAccepted = 0, kLLogonWrongPassword = 1, kLLogonNoAccount = 2, kLLogonLocked = 3 };

// ---- Table and keys ----

// The WebAccounts folder of the Shared data folder, created when missing. False when it cannot be.
bool LOpenWebAccountsTable(LShortString& out);
// The same folder for a reader, named without a look at the disk (a missing folder holds no
// account, so a reading finds none). False when the Shared folder cannot be named.
bool LNameWebAccountsTable(LShortString& out);
// The account key of a typed address: blanks at both ends removed, ASCII letters lower-cased.
std::string LWebAccountKey(const char* typed);

// ---- Passwords ----

// The stored form of password with a fresh salt; false when the random source or the derivation
// fails (out is then empty).
[[nodiscard]] bool LHashWebPassword(const char* password, LShortString* out);
// True when stored is a well-formed hashed value (not a plain password of an earlier version).
bool LIsHashedWebPassword(const char* stored);
// Verifies typed against a stored value in time independent of where they differ. A plain stored
// value sets *plain. An empty stored value never matches.
bool LVerifyWebPassword(const char* stored, const char* typed, bool* plain);
// How many key derivations the process has run (every logon answer costs one; for tests).
uint64_t LWebPasswordDerivations();
// Stores the hashed form of password in the account's Password field; false (nothing changed) when
// hashing fails.
[[nodiscard]] bool LSetWebAccountPassword(LDataRecord& account, const char* password);
// The stored form of the account's password (never shown to anybody; for comparisons). The one
// reader of the Password field; LReadWebAccount reads the others.
void LGetWebAccountPassword(const LDataRecord& account, LShortString& out);

// A WebAccounts record as the pages, the checks and the saves of web accounts read it: the one
// reader of the record's fields but its password.
struct LWebAccountFields {
  std::string displayName;         // DisplayName, "" when missing
  bool enabled = false;            // Enabled is 1
  bool administrator = false;      // Administrator is 1
  bool hasPrivilege = false;       // Priviligies holds a value
  int32_t privilege = 0;           // Priviligies as stored (strtol), 0 without a value
  std::string profiles;            // Profiles: the list of the businesses it may open
  std::string lastUsedProfiles;    // LastUsedProfiles: the business it opened last
  int64_t logonFailTime = 0;       // LogonFailTime, 0 when missing
  int32_t logonFailures = 0;       // LogonFailures, 0 when missing
  std::string resetTokenHash;      // ResetTokenHash, "" when missing
  int64_t resetTokenTime = 0;      // ResetTokenTime, 0 when missing
  // The journal view's filter as the account's user last left it: LastJournalPeriod (-1 when
  // missing), LastJournalStartDate and LastJournalEndDate (times, 0 when missing) and
  // LastJournalType (0 when missing).
  int64_t lastJournalPeriod = -1;
  int64_t lastJournalStart = 0;
  int64_t lastJournalEnd = 0;
  int64_t lastJournalType = 0;
  // Priviligies, or fallback when it holds no value.
  int32_t PrivilegeOr(int32_t fallback) const { return hasPrivilege ? privilege : fallback; }
};
void LReadWebAccount(const LDataRecord& account, LWebAccountFields& out);

// The clock of the lock-out, seconds since 1970; null restores the system clock. For tests.
void LSetWebAccountClock(int64_t (*clock)());
int64_t LWebAccountNow();

// The lock-out rule on an account in memory: a locked account answers kLLogonLocked without
// looking at the password; a wrong one counts a failure, a right one clears the count and upgrades
// a plain stored password.
int LVerifyWebAccountLogon(LDataRecord& account, const char* typed);
// Loads the account of email and runs LVerifyWebAccountLogon under the record's exclusive lock.
// An unknown address costs one key derivation all the same and answers kLLogonNoAccount.
int LCheckWebAccountPassword(const char* email, const char* password);

// ---- Accounts of requests ----

// Loads the account named by the session value "user"; false (record unbound) when there is none.
bool LoadRequestWebAccount(const LStringMap& values, LDataRecord& record, const char* tableFolder);
// The privilege the pages read: Priviligies 1 or 2 as stored, anything else a viewer.
int LWebAccountPrivilege(const LWebAccountFields& fields);
int LWebAccountPrivilege(const LDataRecord& account);
// True when the session's account exists, is enabled and has Administrator set.
bool LIsWebUserAdministrator(const LWebRequest& request);
// True when the request's session belongs to a viewer (or to no usable account).
bool LIsWebViewer(const LWebRequest& request);
// The fields of the account of the request's session, read once for the request (and again only
// after the accounts table changed); false when the session names no account that can be read.
bool LReadRequestWebAccount(const LWebRequest& request, LWebAccountFields* fields);
// The privilege a page's script is given (its nPrivileges): kLPrivViewer for a viewer, as
// LIsWebViewer says, else kLPrivUser.
int LWebScriptPrivilege(const LWebRequest& request);
// True when the session's account is enabled and may open the business of folder (an
// administrator may open every business of the installation). Writes nothing.
bool LWebAccountMayOpenBusiness(const LWebRequest& request, const char* folder);
// The access check of the application pages: a loaded session, an enabled account, and a business
// (session value "profile") that the account may open. Otherwise the session is ended, the browser
// is sent to "logon" and the result is false.
bool LCheckWebUserAccess(LWebRequest& request);

// ---- Businesses ----

struct LWebBusiness {
  std::string name;    // Misc/Company Name; empty when it cannot be read
  std::string folder;  // the data folder
};
// The default business, then every further business under MultiBus in directory order.
std::vector<LWebBusiness> LListWebBusinesses();
// The Company Name of a business folder; empty when it cannot be read.
std::string LWebBusinessName(const char* folder);
// True when the Profiles text (quoted names each followed by a comma) holds name exactly.
bool LIsProfileListed(const char* profiles, const char* name);
// The Profiles text of names.
std::string LFormatProfileList(const std::vector<std::string>& names);
// The names a Profiles text holds, in order.
std::vector<std::string> LProfileListNames(const char* profiles);

// ---- Sessions ----

// Deletes every session file of sessionFolder (empty: the Shared SessionData folder) whose "user"
// value is key, except the file keepPath. Returns how many were ended.
int LEndWebUserSessions(const char* sessionFolder, const char* key, const char* keepPath = "");
// The session folder of the server that serves the request (the Shared SessionData outside one).
std::string LRequestSessionFolder(const LWebRequest& request);

// ---- Saving and deleting accounts ----

enum class LWebAccountError {
  kNone,
  kNameEmpty,
  kEmailInvalid,
  kEmailTaken,
  kPasswordShort,
  kPasswordMismatch,
  kLastAdministrator,
  kNoSuchAccount,
  kSaveFailed,
  kChangedMeanwhile,  // another save changed the fields the form changed
};

struct LWebAccountInput {
  std::string key;            // the account edited; empty for a new account
  std::string displayName;
  std::string email;          // for a new account
  std::string password;       // both empty on an existing account keep the stored password
  std::string passwordAgain;
  bool enabled = true;
  int privilege = kLPrivUser;  // 1, 2 or 3; 0 keeps the stored value
  std::vector<std::string> profiles;  // business names; an administrator gets every business
  std::string sessionFolder;  // where the user's sessions live (empty: the Shared SessionData)
  std::string keepSessionPath;  // a session not to end (the one making the change)
  // What the edit form showed of the account (LReadWebAccountForm): with it, the save writes only
  // what the form's user changed and is refused, naming the fields, when another save changed the
  // same ones since; a form saved as shown, without a new password, writes nothing.
  LFormBase formBase;
};

// An account as its edit form shows it; the password is never shown and so never merged.
struct LWebAccountFormValues {
  std::string displayName;
  bool enabled = true;
  int32_t privilege = 2;
  std::vector<std::string> profiles;  // as the form submits them (none for an administrator)
};
// Its field table: the page's fields 101 (name), 200 (enabled), the radio group 301-303
// (administrator, user, viewer) and the check boxes from 400 up, one per business the page lists.
const std::vector<LFormField<LWebAccountFormValues>>& LWebAccountFormFields();
LFormTableLayout LWebAccountFormLayout();
// The stored account key as its form shows it, with the businesses of businesses (the form's
// check boxes, in their order); false when there is no such account.
bool LReadWebAccountForm(const char* key, const std::vector<std::string>& businesses, LWebAccountFormValues& out);

// Why password cannot become a web account's password: fewer than kLMinPasswordLength characters,
// or one of the built-in list of common passwords (compared without letter case). Empty when it
// can. Every place that sets a password (the account save, the set-up, the terminal command, the
// password pages) asks this one check.
std::string LWebPasswordRefusal(std::string_view password);

struct LWebAccountOutcome {
  LWebAccountError error = LWebAccountError::kNone;
  std::string message;  // the account dialog's text for the error
  std::string key;      // the saved account's key
  bool ok() const { return error == LWebAccountError::kNone; }
};

// Checks and saves an account: the name must not be empty; a new account's address must be valid
// and not yet in use (its key is the lower-cased address); a password of at least six characters
// typed twice alike (both empty keep an existing account's password); the last enabled
// administrator can be neither disabled nor demoted. Changing the password or disabling the account
// ends the user's other sessions. An enabled change is logged.
LWebAccountOutcome LSaveWebAccount(const LWebAccountInput& input);
// Deletes the account of key and ends its sessions. Refused (kLastAdministrator) for the last
// enabled administrator; kNoSuchAccount for an empty key or a key without a record.
LWebAccountError LDeleteWebAccount(const char* key, const char* sessionFolder = "");
// Number of enabled administrators, leaving out the account exceptKey.
int LCountEnabledAdministrators(const char* exceptKey);
