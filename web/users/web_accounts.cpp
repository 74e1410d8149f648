// Web accounts: keys and the table, the password form (PBKDF2 through OpenSSL), the logon check
// with its lock-out under the record lock, the access check, businesses, the end of sessions, and
// saving and deleting accounts.
#include "web/users/web_accounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <ctime>
#include <semaphore>
#include <thread>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/files/shared_folder_path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/email_address.h"
#include "foundation/log/program_log.h"
#include "foundation/os/secrets.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/string_map.h"
#include "web/server/web_request.h"
#include "web/server/web_server.h"

namespace {

// Keeps the web accounts of the Shared folder: hashes and checks passwords, answers what a
// request's account may do, and saves and deletes accounts. A logon runs from
// LCheckWebAccountPassword through a locked record change to LVerifyWebAccountLogon, which counts
// failures and checks the password. Later requests ask SessionAccount, whose copy per thread
// serves the privilege and business checks. An edit is merged with the record under an edit lock
// before SaveWebAccountInput checks and commits it, and the account's sessions end where its
// access changed.
constexpr const char kScheme[] = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Stored forms name their count; counts outside this range are not ours and never verified.
constexpr long kMinIterations = 100000;
// Bounds the work that one stored value can ask of a logon. kLWebPasswordIterations must lie
// within both limits, or LVerifyWebPassword would take freshly written hashes for plain text.
constexpr long kMaxIterations = 10000000;

// Null means the system clock. The pointer is read without a lock, so it is to be set while no
// other thread asks for the time.
int64_t (*g_clock)() = nullptr;

// Key derivations at once: one per core.
std::counting_semaphore<1024>& HashSlots() {
  // hardware_concurrency may return 0 when the count is unknown, and a semaphore of 0 would block
  // every logon: 0 gives 1 slot, 8 gives 8, and 2000 is cut to the 1024 the type allows.
  static std::counting_semaphore<1024> slots(
      static_cast<std::ptrdiff_t>(std::max(1u, std::min(1024u, std::thread::hardware_concurrency()))));
  return slots;
}

// PBKDF2 with HMAC-SHA-256 for one block of output (32 bytes, all we store). The inner and outer
// HMAC states are computed once and copied by value for every iteration, so a derivation allocates
// nothing; OpenSSL's own PKCS5_PBKDF2_HMAC duplicates a MAC context on the heap per iteration, which
// costs more than the hashing under the memory checkers of the test build.
// SHA-256 states on the stack are OpenSSL 3's deprecated low-level interface, hence the pragma
// (where a macro before the include would hold only for the first source of a batch).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
bool Pbkdf2Sha256(const char* password, const unsigned char* salt, size_t saltLength, long iterations,
                  unsigned char out[kHashBytes]) {
  // HMAC wants a key of one full block. A shorter password is followed by the zeros set here, and
  // one longer than the block is replaced by its 32-byte hash.
  unsigned char key[SHA256_CBLOCK] = {};
  size_t keyLength = strlen(password);
  if (keyLength > SHA256_CBLOCK) {
    SHA256(reinterpret_cast<const unsigned char*>(password), keyLength, key);
  } else {
    memcpy(key, password, keyLength);
  }
  unsigned char pad[SHA256_CBLOCK];
  SHA256_CTX inner, outer;
  for (size_t i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x36;
  if (SHA256_Init(&inner) != 1 || SHA256_Update(&inner, pad, sizeof pad) != 1) return false;
  for (size_t i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x5c;
  if (SHA256_Init(&outer) != 1 || SHA256_Update(&outer, pad, sizeof pad) != 1) return false;
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
  // Hashes data and tail after the inner pad, then that hash after the outer pad. Data may be the
  // same buffer as result, because it is read completely before result is written; the loop below
  // relies on this.
  auto hmac = [&](const unsigned char* data, size_t length, const unsigned char* tail, size_t tailLength,
                  unsigned char result[kHashBytes]) {
    SHA256_CTX context = inner;
    SHA256_Update(&context, data, length);
    if (tailLength) SHA256_Update(&context, tail, tailLength);
    unsigned char innerHash[kHashBytes];
    SHA256_Final(innerHash, &context);
    context = outer;
    SHA256_Update(&context, innerHash, sizeof innerHash);
    SHA256_Final(result, &context);
  };
  // PBKDF2 appends the number of the output block to the salt as four bytes, highest first. Only
  // block 1 is made, since one SHA-256 output is all that is stored.
  const unsigned char blockIndex[4] = {0, 0, 0, 1};
  unsigned char u[kHashBytes];
  hmac(salt, saltLength, blockIndex, sizeof blockIndex, u);
  memcpy(out, u, kHashBytes);
  // Starts at 1 because the first round was done above. Each round hashes the previous u and folds
  // it into out, so a count of 3 runs this loop twice and out becomes u1 xor u2 xor u3.
  for (long i = 1; i < iterations; ++i) {
    hmac(u, sizeof u, nullptr, 0, u);
    for (size_t j = 0; j < kHashBytes; ++j) out[j] ^= u[j];
  }
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  return true;
}
#pragma GCC diagnostic pop

// Counts the derivations asked for, including those still waiting for a slot and those that fail.
std::atomic<uint64_t> g_derivations{0};

bool Derive(const char* password, const unsigned char* salt, size_t saltLength, long iterations,
            unsigned char out[kHashBytes]) {
  g_derivations.fetch_add(1, std::memory_order_relaxed);
  // Waits while as many derivations run as there are slots. A return added between acquire and
  // release would lose a slot for the life of the process.
  HashSlots().acquire();
  bool ok = Pbkdf2Sha256(password, salt, saltLength, iterations, out);
  HashSlots().release();
  return ok;
}

void AppendHex(LShortString& out, const unsigned char* bytes, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out.AppendChar(kHex[bytes[i] >> 4]);
    out.AppendChar(kHex[bytes[i] & 15]);
  }
}

// Takes lower case digits only, which is what AppendHex writes; anything else gives -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads 2 * length characters without looking for the end of the text, so the caller checks the
// length first. The digits a3 become 10 * 16 + 3 = 163. On false, out may be partly filled.
bool ReadHex(const char* text, size_t length, unsigned char* out) {
  for (size_t i = 0; i < length; ++i) {
    int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// The parts of a stored password. Salt and hash hold nothing usable until ParseStored has returned
// true.
struct ParsedHash {
  long iterations = 0;
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
};

// Accepts exactly the form that LHashWebPassword writes: scheme, iteration count, salt and hash,
// separated by dollar signs. Null and every deviation give false.
bool ParseStored(const char* stored, ParsedHash* parsed) {
  size_t n = strlen(kScheme);
  if (!stored || strncmp(stored, kScheme, n) != 0 || stored[n] != '$') return false;
  const char* p = stored + n + 1;
  char* end = nullptr;
  // strtol would also take leading blanks and a sign, so the first character must be a digit.
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  parsed->iterations = strtol(p, &end, 10);
  // A number too large for long comes back from strtol as the largest long, which the upper limit
  // refuses too.
  if (*end != '$' || parsed->iterations < kMinIterations || parsed->iterations > kMaxIterations) return false;
  p = end + 1;
  // Salt and hash together are 32 + 1 + 64 = 97 characters. Checking this first keeps ReadHex
  // inside the text and refuses anything appended.
  if (strlen(p) != 2 * kSaltBytes + 1 + 2 * kHashBytes || p[2 * kSaltBytes] != '$') return false;
  return ReadHex(p, kSaltBytes, parsed->salt) && ReadHex(p + 2 * kSaltBytes + 1, kHashBytes, parsed->hash);
}

// The lock-out rule applied to the record as it is on disk while its file is locked.
class LogonChange : public LRecordChange {
 public:
  explicit LogonChange(const char* typed) : m_typed(typed) {}
  bool Apply(LDataRecord& record) override {
    if (!record.FirstField()) {  // the file vanished or is empty: no account
      // Spends one derivation although there is nothing to compare, so that the answer takes as
      // long as for an existing account.
      LShortString ignored;
      (void)LHashWebPassword(m_typed, &ignored);
      result = kLLogonNoAccount;
      return false;
    }
    result = LVerifyWebAccountLogon(record, m_typed);
    // A wrong or accepted logon has changed the record and must be written. A locked account was
    // left untouched, so declining saves the write.
    return record.IsDirty() || result != kLLogonLocked;
  }
  // Keeps this value when Apply is never called, so a record that could not be opened reads as no
  // account.
  int result = kLLogonNoAccount;

 private:
  // Only borrowed: the typed password must live as long as this object.
  const char* m_typed;
};

// The stored value that an unknown account is verified against, so that its logon costs one key
// derivation like a known one.
const char* DummyStored() {
  // Made once, on first use, with a salt of its own; the language lets other threads wait until it
  // is ready.
  static const std::string stored = [] {
    LShortString out;
    (void)LHashWebPassword("not a password of anybody", &out);
    return std::string(out.c_str());
  }();
  return stored.c_str();
}

LWebAccountFields AccountFields(const LDataRecord& record) {
  LWebAccountFields fields;
  LReadWebAccount(record, fields);
  return fields;
}

bool IsAdministratorRecord(const LDataRecord& record) { return AccountFields(record).administrator; }

// An empty folder stands for SessionData under the Shared folder. An empty result means that no
// folder was found, and LEndWebUserSessions then ends nothing.
std::string SessionFolderOr(const std::string& folder) {
  if (!folder.empty()) return folder;
  LShortString shared;
  if (!LGetSharedSubfolder("SessionData", shared)) return "";
  return shared.c_str();
}

std::string RequestSessionFolder(const LWebRequest& request) {
  LWebServer* server = request.Server();
  // The running server's own session folder comes first, since that is where its sessions are
  // kept.
  if (server && server->Sessions()) return server->Sessions()->Folder();
  return SessionFolderOr("");
}

}  // namespace

// The built-in list of common passwords (web/users/common_passwords.txt), one a line.
extern const char kLCommonPasswordList[];

// Returns the reason to refuse a password, or an empty text when it may be used.
std::string LWebPasswordRefusal(std::string_view password) {
  size_t characters = 0;
  // Counts UTF-8 characters and not bytes, by leaving out continuation bytes: an accented e stored
  // as C3 A9 counts once, for C3, because A9 & C0 is 80.
  for (unsigned char c : password) characters += (c & 0xC0) != 0x80;
  if (characters < static_cast<size_t>(kLMinPasswordLength)) {
    LShortString message;
    LFormatShortText(message, "The password must have a minimum of %d characters.", kLMinPasswordLength);
    return message.c_str();
  }
  for (const char* line = kLCommonPasswordList; *line;) {
    const char* end = strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
    // Lines that begin with # are skipped as comments. The lengths are compared first because the
    // view need not end in a zero, and because a listed word inside a longer password is no match.
    // Case is ignored.
    if (*line != '#' && length == password.size() && strncasecmp(line, password.data(), length) == 0)
      return "This password is one of the most common passwords, which are tried first. Please choose another.";
    // Steps over the newline only if there was one; after a last line without it, one step more
    // would pass the end of the list.
    line += length + (end ? 1 : 0);
  }
  return "";
}

// ---- Table and keys ----

bool LOpenWebAccountsTable(LShortString& out) {
  LShortString shared;
  out.Clear();
  if (!LGetSharedFolder(shared)) return false;
  return LOpenTable(out, shared.c_str(), kLWebAccountsTable, "ID");
}

// Only builds the path, whereas LOpenWebAccountsTable goes through LOpenTable. The request checks
// use this one because they just read.
bool LNameWebAccountsTable(LShortString& out) {
  LShortString shared;
  out.Clear();
  if (!LGetSharedFolderPath(shared)) return false;
  LJoinPath(out, shared.c_str(), kLWebAccountsTable);  // the folder LOpenTable names
  return true;
}

// Makes the record key from what was typed: blanks and tabs around it go and letters become lower
// case, so that one address always finds one record. Null or blank input gives an empty key, which
// callers treat as no account. A key passed through again stays the same.
std::string LWebAccountKey(const char* typed) {
  std::string key = typed ? typed : "";
  size_t first = key.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  key = key.substr(first, key.find_last_not_of(" \t") - first + 1);
  // The cast is needed because tolower is undefined for the negative values that a plain char can
  // have.
  for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return key;
}

// ---- Passwords ----

bool LHashWebPassword(const char* password, LShortString* out) {
  out->Clear();
  unsigned char salt[kSaltBytes], hash[kHashBytes];
  if (!LRandomBytes(salt, sizeof salt)) return false;
  if (!Derive(password ? password : "", salt, sizeof salt, kLWebPasswordIterations, hash)) return false;
  char prefix[64];
  snprintf(prefix, sizeof prefix, "%s$%d$", kScheme, kLWebPasswordIterations);
  out->Append(prefix);
  AppendHex(*out, salt, sizeof salt);
  out->AppendChar('$');
  AppendHex(*out, hash, sizeof hash);
  OPENSSL_cleanse(hash, sizeof hash);
  return true;
}

uint64_t LWebPasswordDerivations() { return g_derivations.load(); }

bool LIsHashedWebPassword(const char* stored) {
  ParsedHash parsed;
  return ParseStored(stored, &parsed);
}

// Tells whether typed matches the stored value. An empty stored value matches nothing, so an
// account without a password cannot log on.
bool LVerifyWebPassword(const char* stored, const char* typed, bool* plain) {
  if (plain) *plain = false;
  if (!stored || !*stored || !typed) return false;
  ParsedHash parsed;
  if (!ParseStored(stored, &parsed)) {
    // Set before the comparison, so plain describes the stored form and not a match.
    // LVerifyWebAccountLogon replaces the value only after the typed password has matched.
    if (plain) *plain = true;
    return LSecretTextsEqual(stored, typed);
  }
  unsigned char hash[kHashBytes];
  // Uses the count and salt from the stored text, so hashes made with another count inside the
  // limits still verify after kLWebPasswordIterations changes.
  if (!Derive(typed, parsed.salt, kSaltBytes, parsed.iterations, hash)) return false;
  bool same = LSecretBytesEqual(parsed.hash, hash, kHashBytes);
  OPENSSL_cleanse(hash, sizeof hash);
  return same;
}

// Changes the record in memory only; writing it is left to the caller. If hashing fails, the old
// password stays in the record.
bool LSetWebAccountPassword(LDataRecord& account, const char* password) {
  LShortString stored;
  if (!LHashWebPassword(password, &stored)) return false;
  account.SetString("Password", stored.c_str());
  return true;
}

void LGetWebAccountPassword(const LDataRecord& account, LShortString& out) { account.GetString("Password", "", out); }

void LReadWebAccount(const LDataRecord& account, LWebAccountFields& out) {
  LShortString shortText;
  LLongString text;
  account.GetString("DisplayName", "", shortText);
  out.displayName = shortText.c_str();
  out.enabled = account.GetInt("Enabled", 0) == 1;
  out.administrator = account.GetInt("Administrator", 0) == 1;
  // GetInt gives its default for a missing or empty field: two defaults tell that apart.
  out.privilege = account.GetInt("Priviligies", 0);
  // A missing field reads as 0 and then as 1, so hasPrivilege is false. A stored 0 reads as 0 both
  // times and gives true.
  out.hasPrivilege = out.privilege != 0 || account.GetInt("Priviligies", 1) == 0;
  account.GetLongString("Profiles", "", text);
  out.profiles = text.c_str();
  account.GetString("LastUsedProfiles", "", shortText);
  out.lastUsedProfiles = shortText.c_str();
  out.logonFailTime = account.GetInt64("LogonFailTime", 0);
  out.logonFailures = account.GetInt("LogonFailures", 0);
  account.GetString("ResetTokenHash", "", shortText);
  out.resetTokenHash = shortText.c_str();
  out.resetTokenTime = account.GetInt64("ResetTokenTime", 0);
  // A missing period reads as -1, so that it can be told from a stored 0.
  out.lastJournalPeriod = account.GetInt64("LastJournalPeriod", -1);
  out.lastJournalStart = account.GetInt64("LastJournalStartDate", 0);
  out.lastJournalEnd = account.GetInt64("LastJournalEndDate", 0);
  out.lastJournalType = account.GetInt64("LastJournalType", 0);
}

void LSetWebAccountClock(int64_t (*clock)()) { g_clock = clock; }

int64_t LWebAccountNow() { return g_clock ? g_clock() : static_cast<int64_t>(time(nullptr)); }

// ---- Logon ----

int LVerifyWebAccountLogon(LDataRecord& account, const char* typed) {
  const int64_t now = LWebAccountNow();
  const LWebAccountFields fields = AccountFields(account);
  const int64_t failTime = fields.logonFailTime;
  const int failures = fields.logonFailures;
  const bool inWindow = now - failTime < kLLogonLockSeconds;
  // The count must exceed the limit: with a limit of N, N + 1 wrong passwords are answered as
  // wrong and the next attempt is locked. A locked attempt does not touch the time, so the lock
  // ends kLLogonLockSeconds after the last counted failure, even if attempts go on.
  if (inWindow && failures > kLLogonFailureLimit) {
    // The answer costs one derivation like every other, so that a locked account cannot be told
    // by its speed.
    bool plain = false;
    (void)LVerifyWebPassword(DummyStored(), typed ? typed : "", &plain);
    return kLLogonLocked;
  }
  LShortString stored;
  LGetWebAccountPassword(account, stored);
  bool plain = false;
  if (!LVerifyWebPassword(stored.c_str(), typed, &plain)) {
    account.SetInt64("LogonFailTime", now);
    // A failure after the window has passed starts again at 1 instead of adding to an old count.
    account.SetInt("LogonFailures", inWindow ? failures + 1 : 1);
    return kLLogonWrongPassword;
  }
  account.SetInt64("LogonFailTime", 0);
  account.SetInt("LogonFailures", 0);
  // Turns a password stored as plain text into a hash while the typed text is at hand. If that
  // fails, the logon still counts and the next one tries again.
  if (plain) (void)LSetWebAccountPassword(account, typed);
  return kLLogonAccepted;
}

// Checks a typed address and password and returns one of the kLLogon values. It does not look at
// whether the account is enabled; the request checks do that through EnabledAccount.
int LCheckWebAccountPassword(const char* email, const char* password) {
  LShortString table;
  std::string key = LWebAccountKey(email);
  bool dummy = false;
  if (key.empty() || !LOpenWebAccountsTable(table) || !LRecordExists(table.c_str(), key.c_str())) {
    (void)LVerifyWebPassword(DummyStored(), password ? password : "", &dummy);
    return kLLogonNoAccount;
  }
  LogonChange change(password ? password : "");
  // A declined change (a lock-out, a vanished file) writes nothing; the change holds the answer.
  (void)LChangeRecordLocked(table.c_str(), key.c_str(), change);
  return change.result;
}

// ---- Accounts of requests ----

bool LoadRequestWebAccount(const LStringMap& values, LDataRecord& record, const char* tableFolder) {
  const char* user = values.FindValue("user");
  if (!user || !*user || !record.Load(tableFolder, user)) {
    record.Reset();
    return false;
  }
  return true;
}

namespace {

// The privilege the fields grant: an unknown value grants the viewer's.
int PrivilegeOf(const LWebAccountFields& fields) {
  const int privilege = fields.PrivilegeOr(kLPrivViewer);
  return privilege == kLPrivAdministrator || privilege == kLPrivUser ? privilege : kLPrivViewer;
}

}  // namespace

int LWebAccountPrivilege(const LDataRecord& account) { return PrivilegeOf(AccountFields(account)); }

int LWebAccountPrivilege(const LWebAccountFields& fields) { return PrivilegeOf(fields); }

namespace {

// The session's account as a request found it: the first check of a request loads it, and the
// later checks of the same request (a page asks several) use that load. What was found is used
// again by the next requests of the thread while the accounts table's change stamp stands, so an
// account that another process disabled or removed is refused from the next request after that
// change on (as a read of the record's file just then would find it). Kept per connection
// thread, which a request belongs to. Only what the checks ask is kept.
struct RequestAccount {
  // The serial lets the later checks of one request skip even the reading of the change stamp.
  uint64_t request = 0;        // the request's serial, 0 for none yet
  std::string table;           // the accounts table and the session's user it was loaded for
  std::string user;
  // With an empty stamp the copy serves the current request only, because the next request has
  // nothing to compare.
  std::string epoch;           // the table's change stamp read before the load; empty: none
  unsigned long long count = 0;
  bool exists = false;         // the account's record was read
  bool enabled = false;        // the account exists and is enabled
  bool administrator = false;
  int privilege = kLPrivViewer;
  LWebAccountFields fields;    // as read, when it exists
};

// The session's account of the request as this request found it, or null when the session
// names none.
const RequestAccount* SessionAccount(const LWebRequest& request) {
  if (!request.Session().IsValid()) return nullptr;
  const char* user = request.Session().Values().FindValue("user");
  if (!user || !*user) return nullptr;
  // The returned pointer refers to this one copy per thread. The next call on the thread may
  // overwrite it, so callers use it at once and do not keep it.
  static thread_local RequestAccount kept;
  // The user is compared as well, so a session that names another user later in the same request
  // is looked up anew.
  if (kept.request == request.Serial() && kept.user == user) return &kept;
  kept.request = request.Serial();
  // Read only, so the folders' paths serve without a look at the disk.
  LShortString table;
  if (!LNameWebAccountsTable(table)) {
    // Without a table the account counts as absent, and the cleared stamp makes the next request
    // look again.
    kept.table.clear();
    kept.epoch.clear();
    kept.exists = kept.enabled = false;
    return &kept;
  }
  // The stamp comes before the reading (LReadTableChangeStamp).
  std::string epoch;
  unsigned long long count = 0;
  // If the table changes between the stamp and the load, new data is kept under the old stamp and
  // is merely read again next time. The other order could keep old data under the new stamp and go
  // on serving it. While a store step is open, no stamp is used at all.
  const bool stamped = !LIsStoreStepOpen() && LReadTableChangeStamp(table.c_str(), epoch, count) && !epoch.empty();
  // Stamp, count, user and table must all agree, since the thread may have served another session
  // in between.
  if (stamped && !kept.epoch.empty() && kept.epoch == epoch && kept.count == count && kept.user == user &&
      kept.table == table.c_str())
    return &kept;
  kept.table = table.c_str();
  kept.user = user;
  kept.epoch = stamped ? epoch : std::string();
  kept.count = count;
  // Everything is set back to no rights before the load, so a record that cannot be read leaves an
  // account that is not enabled and may do nothing.
  kept.exists = kept.enabled = kept.administrator = false;
  kept.privilege = kLPrivViewer;
  kept.fields = LWebAccountFields();
  LDataRecord account;
  if (LReadKeptRecord(table.c_str(), user, &account)) {
    LReadWebAccount(account, kept.fields);
    kept.exists = true;
    kept.enabled = kept.fields.enabled;
    kept.administrator = kept.fields.administrator;
    kept.privilege = PrivilegeOf(kept.fields);
  }
  return &kept;
}

// The enabled account of the request's session, or null.
const RequestAccount* EnabledAccount(const LWebRequest& request) {
  const RequestAccount* account = SessionAccount(request);
  return account && account->enabled ? account : nullptr;
}

}  // namespace

// Gives the fields of a disabled account too, as it asks only whether the record was read. On
// false, fields is left untouched.
bool LReadRequestWebAccount(const LWebRequest& request, LWebAccountFields* fields) {
  const RequestAccount* account = SessionAccount(request);
  if (!account || !account->exists) return false;
  *fields = account->fields;
  return true;
}

bool LIsWebUserAdministrator(const LWebRequest& request) {
  const RequestAccount* account = EnabledAccount(request);
  return account && account->administrator;
}

// No session, no record or a disabled account counts as a viewer, so a failed lookup gives the
// fewest rights.
bool LIsWebViewer(const LWebRequest& request) {
  const RequestAccount* account = EnabledAccount(request);
  return !account || account->privilege == kLPrivViewer;
}

// An administrator gets kLPrivUser here as well; the function tells only viewers from the rest.
int LWebScriptPrivilege(const LWebRequest& request) { return LIsWebViewer(request) ? kLPrivViewer : kLPrivUser; }

// Administrators may open any business. Others need its name in their stored list, and since the
// names are compared exactly, a business whose company name changes no longer matches lists saved
// before.
bool LWebAccountMayOpenBusiness(const LWebRequest& request, const char* folder) {
  const RequestAccount* account = EnabledAccount(request);
  if (!account) return false;
  if (account->administrator) return true;
  // The business is resolved by the business context's own folder check; a folder that is not a
  // business of this Shared folder reads as no business and no account but an administrator's
  // may open it.
  LShortString resolved;
  if (!LResolveBusinessFolder(folder, resolved)) return false;
  const std::string name = LWebBusinessName(resolved.c_str());
  return !account->fields.profiles.empty() && LIsProfileListed(account->fields.profiles.c_str(), name.c_str());
}

// On false the answer has been sent already, so the caller must stop without writing anything.
bool LCheckWebUserAccess(LWebRequest& request) {
  if (!request.Session().IsValid()) {
    request.RedirectToLogon();
    return false;
  }
  if (!LWebAccountMayOpenBusiness(request, request.Session().GetValue("profile"))) {
    // The session ends before the redirect, so that the logon page does not meet a session whose
    // account was just refused.
    request.EndSession();
    request.SendRedirect("logon");
    return false;
  }
  return true;
}

// ---- Businesses ----

std::string LWebBusinessName(const char* folder) {
  // Kept between requests while the business's Misc table shows no change (kept_records.h).
  LFileStoreDataStore store(folder);
  LDataRecord company;
  LShortString name, table;
  if (store.TablePath(table, kMiscTable) && LReadKeptRecord(table.c_str(), kMiscCompany, &company))
    LReadCompanyName(company, name);
  // Empty when the company record cannot be read.
  return name.c_str();
}

// The business of the Shared folder comes first, then those under MultiBus as the scan finds them.
// The account form numbers its check boxes by the position in this list.
std::vector<LWebBusiness> LListWebBusinesses() {
  std::vector<LWebBusiness> list;
  LShortString shared;
  if (!LResolveBusinessFolder("", shared)) return list;
  list.push_back({LWebBusinessName(shared.c_str()), shared.c_str()});
  LShortString multi;
  LJoinPath(multi, shared.c_str(), "MultiBus");
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(multi.c_str(), "*"); more; more = scan.FindNext()) {
    LShortString folder;
    // Entries that do not resolve to a business folder are passed over.
    if (!LGetMultiBusFolder(scan.GetName(), folder)) continue;
    list.push_back({LWebBusinessName(folder.c_str()), folder.c_str()});
  }
  return list;
}

bool LIsProfileListed(const char* profiles, const char* name) {
  for (const std::string& listed : LProfileListNames(profiles))
    if (listed == name) return true;
  return false;
}

std::vector<std::string> LProfileListNames(const char* profiles) {
  std::vector<std::string> names;
  LLongString text(profiles ? profiles : "");
  for (LCsvFieldTokenizer fields(text); !fields.AtEnd(); fields.Next()) names.push_back(fields.Field());
  return names;
}

// Puts every name in quotes, doubles quotes inside it and ends it with a comma, so that commas in
// names survive. The names A and B"C become "A","B""C", with the last comma kept.
std::string LFormatProfileList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    std::string quoted;
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += "\"" + quoted + "\",";
  }
  return text;
}

// ---- Sessions ----

int LEndWebUserSessions(const char* sessionFolder, const char* key, const char* keepPath) {
  std::string folder = SessionFolderOr(sessionFolder ? sessionFolder : "");
  if (folder.empty() || !key || !*key) return 0;
  int ended = 0;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(folder.c_str(), "*.sess"); more; more = scan.FindNext()) {
    LShortString path;
    LJoinPath(path, folder.c_str(), scan.GetName());
    // Compared as text, so keepPath must be spelled as LJoinPath builds it from this folder. Null
    // spares no session.
    if (keepPath && strcmp(path.c_str(), keepPath) == 0) continue;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A session file can vanish between the scan and the open; that one needs no ending.
    if (fd < 0) continue;
    LLongString text;
    (void)LReadLineFromDescriptor(fd, text);
    close(fd);
    LStringMap values;
    values.ParseUrlEncoded(text.c_str());
    const char* user = values.FindValue("user");
    if (user && strcmp(user, key) == 0 && unlink(path.c_str()) == 0) ++ended;
  }
  return ended;
}

// ---- Saving and deleting ----

int LCountEnabledAdministrators(const char* exceptKey) {
  LShortString table;
  if (!LOpenWebAccountsTable(table)) return 0;
  int count = 0;
  LDataTableScan scan(table.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& record = scan.Record();
    if (exceptKey && strcmp(record.Key(), exceptKey) == 0) continue;
    const LWebAccountFields fields = AccountFields(record);
    if (fields.administrator && fields.enabled) ++count;
  }
  return count;
}

const std::vector<LFormField<LWebAccountFormValues>>& LWebAccountFormFields() {
  using V = LWebAccountFormValues;
  using B = LFormBinding;
  // The OnPage numbers are the ids that UserPropPage writes in its form: 101, 200, 301 to 303 for
  // the privileges, and from 400 on for the businesses. They must change together.
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("User Name", {LFormBind(B::kText, 0, &V::displayName).OnPage(101)}),
      LFormBound<V>("Account Enabled", {LFormBind(B::kCheck, 0, &V::enabled).OnPage(200)}),
      // No button chosen reads as a viewer, the least privilege.
      LFormBound<V>("Privileges", {LFormRadioOf(0, &V::privilege, {kLPrivAdministrator, kLPrivUser, kLPrivViewer}, 2)
                                       .OnPage(301)}),
      LFormBound<V>("Organizations", {LFormBind(B::kCheckList, 0, &V::profiles).OnPage(400)}),
  };
  return fields;
}

LFormTableLayout LWebAccountFormLayout() {
  return LFormLayoutOf<LWebAccountFormValues>("LWebAccountFormValues", LWebAccountFormFields(), {});
}

// Reads an account as the form shows it. The form base and the merge in LSaveWebAccount both use
// this, so a difference between them is a real change and not another way of reading.
bool LReadWebAccountForm(const char* key, const std::vector<std::string>& businesses, LWebAccountFormValues& out) {
  out = LWebAccountFormValues();
  LShortString table;
  LDataRecord account;
  if (!key || !*key || !LOpenWebAccountsTable(table) || !account.Load(table.c_str(), key)) return false;
  const LWebAccountFields fields = AccountFields(account);
  out.displayName = fields.displayName;
  out.enabled = fields.enabled;
  // A missing privilege shows as user, while a stored value that is unknown shows as viewer.
  const int privilege = fields.PrivilegeOr(kLPrivUser);
  out.privilege = privilege == kLPrivAdministrator || privilege == kLPrivUser ? privilege : kLPrivViewer;
  // An administrator's boxes are all ticked and disabled, so the form submits none of them.
  if (out.privilege != kLPrivAdministrator) {
    // Keeps only names that are offered as check boxes; a listed business that no longer exists
    // does not appear in the form.
    for (const std::string& business : businesses)
      if (LIsProfileListed(fields.profiles.c_str(), business.c_str())) out.profiles.push_back(business);
  }
  account.Reset();
  return true;
}

static LWebAccountOutcome SaveWebAccountInput(const LWebAccountInput& input);

// Saves an account, merging the edit first if the form carries a base for this key. New accounts
// and callers without such a base go straight to SaveWebAccountInput.
LWebAccountOutcome LSaveWebAccount(const LWebAccountInput& input) {
  const std::string key = LWebAccountKey(input.key.c_str());
  LShortString shared;
  if (key.empty() || !input.formBase.IsFor(key.c_str()) || !LGetSharedFolder(shared)) return SaveWebAccountInput(input);
  LWebAccountOutcome outcome;
  // Held until the function returns, so that reading, merging and writing are one step for
  // everybody who takes this lock.
  LFormEditLock lock;
  if (!lock.Acquire(shared.c_str())) {
    outcome.error = LWebAccountError::kSaveFailed;
    outcome.message = LFormLockOutcome("account").message.c_str();
    return outcome;
  }
  std::vector<std::string> businesses;
  for (const LWebBusiness& business : LListWebBusinesses()) businesses.push_back(business.name);
  LWebAccountFormValues stored;
  // An account that has gone meanwhile is left to SaveWebAccountInput, which reports it as no
  // longer existing.
  if (!LReadWebAccountForm(key.c_str(), businesses, stored)) return SaveWebAccountInput(input);
  LWebAccountFormValues merged;
  merged.displayName = input.displayName;
  merged.enabled = input.enabled;
  // A privilege of 0 means that the caller gave none, so the stored one is kept.
  merged.privilege = input.privilege == 0 ? stored.privilege : input.privilege;
  merged.profiles = input.profiles;
  const LFormConflict conflict = LMergeFormEdits(LWebAccountFormFields(), input.formBase, stored, merged);
  if (!conflict.IsEmpty()) {
    outcome.error = LWebAccountError::kChangedMeanwhile;
    outcome.message = LFormConflictOutcome(conflict, "account").message.c_str();
    return outcome;
  }
  // The passwords are not among the form fields and the merge cannot see them, so a password alone
  // must still count as a change.
  const bool newPassword = !input.password.empty() || !input.passwordAgain.empty();
  // With nothing to change, the save succeeds without a write, and the account's sessions go on.
  if (conflict.changed == 0 && !newPassword) {
    outcome.key = key;
    return outcome;
  }
  // Copies the input to carry over what the merge does not handle: the passwords, the address and
  // the session paths.
  LWebAccountInput write = input;
  write.displayName = merged.displayName;
  write.enabled = merged.enabled;
  write.privilege = merged.privilege;
  write.profiles = merged.profiles;
  return SaveWebAccountInput(write);
}

// Checks the input, then writes the record, then ends sessions. All refusals come before the
// commit, so a failed save leaves the stored account and its sessions as they were.
static LWebAccountOutcome SaveWebAccountInput(const LWebAccountInput& input) {
  LWebAccountOutcome outcome;
  auto fail = [&outcome](LWebAccountError error, const char* message) {
    outcome.error = error;
    outcome.message = message;
    return outcome;
  };
  const bool editing = !input.key.empty();
  const size_t first = input.displayName.find_first_not_of(' ');
  if (first == std::string::npos) return fail(LWebAccountError::kNameEmpty, "Please enter the account name.");
  const std::string name = input.displayName.substr(first, input.displayName.find_last_not_of(' ') - first + 1);
  LShortString table;
  if (!LOpenWebAccountsTable(table)) return fail(LWebAccountError::kSaveFailed, "The web accounts cannot be saved.");
  // An edit keeps the key it came with and ignores the address; only a new account takes its key
  // from there.
  std::string key = editing ? LWebAccountKey(input.key.c_str()) : LWebAccountKey(input.email.c_str());
  if (!editing) {
    LShortString path;
    // The key also names the record's file, so an address for which no path can be formed is
    // refused like a malformed one.
    if (!LIsValidEmailAddress(key.c_str()) || !LGetRecordFilePath(path, table.c_str(), key.c_str()))
      return fail(LWebAccountError::kEmailInvalid, "Please enter correct email address to create a new account.");
    if (LRecordExists(table.c_str(), key.c_str()))
      return fail(LWebAccountError::kEmailTaken,
                  "This email address is currently being used by another account.\n"
                  "Please enter another email address to create a new account.");
  }
  // Both fields must be blank to keep the password. If only the second is filled, the empty first
  // one goes through the checks below and is refused.
  const bool keepPassword = editing && input.password.empty() && input.passwordAgain.empty();
  if (!keepPassword) {
    const std::string weak = LWebPasswordRefusal(input.password);
    if (!weak.empty()) return fail(LWebAccountError::kPasswordShort, weak.c_str());
    if (input.password != input.passwordAgain)
      return fail(LWebAccountError::kPasswordMismatch, "Please enter the account password twice.\nThe passwords must match.");
  }
  LDataRecord account;
  if (editing) {
    if (!account.Load(table.c_str(), key.c_str()))
      return fail(LWebAccountError::kNoSuchAccount, "This account does not exist any more.");
  } else {
    account.Bind(table.c_str(), key.c_str());
  }
  // A copy taken before any field is set; the comparisons with the old state below depend on it.
  const LWebAccountFields stored = AccountFields(account);
  const int privilege = input.privilege == 0 ? stored.PrivilegeOr(kLPrivUser) : input.privilege;
  const bool wasAdministrator = editing && stored.administrator && stored.enabled;
  const bool staysAdministrator = privilege == kLPrivAdministrator && input.enabled;
  // Asked only when this save would take away an enabled administrator. With two of them,
  // disabling the first finds a count of 1 and passes; disabling the second then finds 0 and is
  // refused.
  if (wasAdministrator && !staysAdministrator && LCountEnabledAdministrators(key.c_str()) == 0) {
    account.Reset();  // nothing changed yet: nothing is written
    return fail(LWebAccountError::kLastAdministrator,
                "This is the last administrator account. Make another account an administrator before this one "
                "is disabled or loses its administrator privileges.");
  }
  account.SetString("DisplayName", name.c_str());
  if (!keepPassword && !LSetWebAccountPassword(account, input.password.c_str())) {
    account.Reset();
    return fail(LWebAccountError::kSaveFailed, "The password cannot be stored.");
  }
  const bool wasEnabled = stored.enabled;
  const bool enabledChanged = !editing || wasEnabled != input.enabled;
  const std::string& oldProfiles = stored.profiles;
  // Must be read before Priviligies is set below, or the comparison for accessChanged would find
  // no difference.
  const int oldPrivilege = LWebAccountPrivilege(account);
  account.SetString("Enabled", input.enabled ? "1" : "0");
  // The flag and the privilege are written together because the checks read both:
  // LIsWebUserAdministrator asks the flag and LIsWebViewer the privilege.
  account.SetString("Administrator", privilege == kLPrivAdministrator ? "1" : "0");
  account.SetInt("Priviligies", privilege == kLPrivAdministrator || privilege == kLPrivUser ? privilege : kLPrivViewer);
  std::vector<std::string> profiles = input.profiles;
  if (privilege == kLPrivAdministrator) {
    // An administrator's boxes are disabled and submit nothing, so the list is filled with every
    // business that exists at this moment.
    profiles.clear();
    for (const LWebBusiness& business : LListWebBusinesses()) profiles.push_back(business.name);
  }
  // The stored text is also what accessChanged compares, so the same names in another order count
  // as a change and end the sessions.
  account.SetString("Profiles", LFormatProfileList(profiles).c_str());
  // A session holds the business and the rights of its logon: what changes either ends it.
  const bool accessChanged = oldPrivilege != LWebAccountPrivilege(account) ||
                             oldProfiles != LFormatProfileList(profiles);
  if (!account.Commit()) {
    account.Reset();
    return fail(LWebAccountError::kSaveFailed, "The account cannot be saved.");
  }
  if (editing && enabledChanged)
    LLogInfoWithSuffix(input.enabled ? "Account has been enabled for " : "Account has been disabled for ", key.c_str());
  // A new password, a disabled account or changed rights end the sessions; a new display name
  // alone does not. This follows the commit, so a user who logs on again already meets the new
  // state.
  if (editing && (!keepPassword || !input.enabled || accessChanged))
    LEndWebUserSessions(input.sessionFolder.c_str(), key.c_str(), input.keepSessionPath.c_str());
  outcome.key = key;
  return outcome;
}

// Deletes an account unless it is the last enabled administrator; a disabled administrator can
// always go. The key may be given as typed.
LWebAccountError LDeleteWebAccount(const char* key, const char* sessionFolder) {
  LShortString table;
  std::string lower = LWebAccountKey(key);
  if (lower.empty() || !LOpenWebAccountsTable(table) || !LRecordExists(table.c_str(), lower.c_str()))
    return LWebAccountError::kNoSuchAccount;
  LDataRecord account;
  if (account.Load(table.c_str(), lower.c_str()) && IsAdministratorRecord(account) && AccountFields(account).enabled &&
      LCountEnabledAdministrators(lower.c_str()) == 0)
    return LWebAccountError::kLastAdministrator;
  account.Reset();
  if (!LDeleteRecord(table.c_str(), lower.c_str())) return LWebAccountError::kSaveFailed;
  // Comes after the record is gone: if the delete fails, the account stays and so do its sessions.
  // No path is given to keep, so the user's sessions in this folder all end.
  LEndWebUserSessions(sessionFolder, lower.c_str());
  return LWebAccountError::kNone;
}

std::string LRequestSessionFolder(const LWebRequest& request) { return RequestSessionFolder(request); }
