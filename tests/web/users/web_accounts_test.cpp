// Web accounts without a server: the stored password form and its upgrade, the lock-out rule on
// the clock, the save operation's checks and the administrator rules, and the end of a user's
// sessions.
#include "web/users/web_accounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <thread>

#include "business/context/form_edits.h"
#include "foundation/store/record_io.h"

#include "tests/web/users/users_fixture.h"

namespace {

// The tests' time, in seconds. A test moves it by plain assignment, so twenty minutes pass without
// any waiting.
int64_t g_webAccountsNow = 1800000000;
int64_t WebAccountsTestClock() { return g_webAccountsNow; }

class WebAccountsTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    // Set back before each test, because the lock-out test leaves the clock more than twenty
    // minutes ahead.
    g_webAccountsNow = 1800000000;
    LSetWebAccountClock(WebAccountsTestClock);
  }
};

TEST(WebPasswords, StoredFormIsSaltedAndOnlyWellFormedHashesCountAsHashed) {
  LShortString a, b;
  ASSERT_TRUE(LHashWebPassword("correct horse", &a));
  ASSERT_TRUE(LHashWebPassword("correct horse", &b));
  EXPECT_STRNE(a.c_str(), b.c_str());  // a new salt each time
  // The prefix is 21 characters long: 13 for the name, 6 for the iteration count and two dollar
  // signs. The offsets that cut up the stored text, here and in the next test, rest on that
  // length, so a count with more or fewer digits would shift them.
  EXPECT_TRUE(std::string(a.c_str()).starts_with("pbkdf2-sha256$150000$"));
  EXPECT_EQ(std::string(a.c_str()).find("correct"), std::string::npos);
  bool plain = true;
  EXPECT_TRUE(LVerifyWebPassword(a.c_str(), "correct horse", &plain));
  EXPECT_FALSE(plain);
  EXPECT_FALSE(LVerifyWebPassword(a.c_str(), "correct horsE", &plain));

  // Values that only look like the form are plain passwords of an earlier version.
  std::string hash = a.c_str();
  // The salt and the hash stay as they were and only the count drops from 150000 to 1, so this row
  // shows that the count is checked as well as the layout.
  const std::string lowCount = "pbkdf2-sha256$1$" + hash.substr(21);
  // After the low count come a hash one character short, one a character too long, the bare prefix
  // and an ordinary password. A test of the prefix alone would take the first four for hashes.
  for (const std::string& stored : {lowCount, hash.substr(0, hash.size() - 1), hash + "0", std::string("pbkdf2-sha256$"),
                                    std::string("secret1-long")}) {
    EXPECT_FALSE(LIsHashedWebPassword(stored.c_str())) << stored;
    // Each value is offered as its own password. It matches as plain text, and the flag comes back
    // true to tell the caller that the stored value is not hashed.
    EXPECT_TRUE(LVerifyWebPassword(stored.c_str(), stored.c_str(), &plain)) << stored;
    EXPECT_TRUE(plain);
  }
  EXPECT_FALSE(LVerifyWebPassword("", "", &plain));
}

// The derivation agrees with python's (OpenSSL's) PBKDF2 for short and long passwords.
TEST(WebPasswords, DerivationMatchesPythonsPbkdf2) {
  // HMAC-SHA-256 pads a key of up to 64 bytes and hashes a longer one first. The 12-byte password
  // takes the first path and the 102-byte one (100 letters and a two-byte character) the second.
  for (std::string password : {std::string("secret1-long"), std::string(100, 'k') + "\xc3\xa9"}) {
    LShortString stored;
    ASSERT_TRUE(LHashWebPassword(password.c_str(), &stored));
    std::string text = stored.c_str();
    // After the 21-character prefix come 32 hex digits of salt, which end at offset 52, then one
    // separator, so the hash starts at 54.
    std::string salt = text.substr(21, 32), hash = text.substr(54);
    std::string out;
    // Bytes that Python cannot decode in its arguments come back unchanged through
    // surrogateescape, so the accented character also survives a plain ASCII locale. The 150000 in
    // the script has to equal the count in the stored prefix, or the two results differ.
    ASSERT_EQ(LTestRun({"/usr/bin/python3", "-c",
                        "import hashlib,sys\n"
                        "print(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode('utf-8', 'surrogateescape'), "
                        "bytes.fromhex(sys.argv[2]), 150000).hex())",
                        password, salt},
                       &out),
              0);
    EXPECT_EQ(out, hash + "\n");
  }
}

TEST_F(WebAccountsTest, SixFailuresLockTheAccountUntilTwentyMinutesAfterTheLast) {
  MakeAccount("ann@example.com", kLPrivUser);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "wrong"), kLLogonWrongPassword) << i;
    EXPECT_EQ(Field("ann@example.com", "LogonFailures"), std::to_string(i));
    g_webAccountsNow += 10;
  }
  // Locked: the right password is refused, and the refusal neither counts nor moves the time.
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonLocked);
  EXPECT_EQ(Field("ann@example.com", "LogonFailures"), "6");
  // The failures fall 0, 10, 20, 30, 40 and 50 seconds after the start, and the loop leaves the
  // clock at 60. The refused logon at 60 did not move the stored time, so the lock still runs from
  // 50.
  const int64_t last = g_webAccountsNow - 10;
  EXPECT_EQ(Field("ann@example.com", "LogonFailTime"), std::to_string(last));
  // The two sides of the limit: 1199 seconds after the last failure the account is still locked,
  // and at exactly 1200 it opens.
  g_webAccountsNow = last + 1199;
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonLocked);
  g_webAccountsNow = last + 1200;
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonAccepted);
  // The accepted logon clears the count and the time together, so no part of the old run is left
  // for the next failure.
  EXPECT_EQ(Field("ann@example.com", "LogonFailures"), "0");
  EXPECT_EQ(Field("ann@example.com", "LogonFailTime"), "0");

  // A failure long after the previous one starts a new run; a good logon ends a run of four.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "x"), kLLogonWrongPassword);
  // Capitals and a trailing space still lead to the same account, and the four failures counted
  // under the lower-cased key are cleared.
  EXPECT_EQ(LCheckWebAccountPassword("ANN@Example.com ", "secret1-long"), kLLogonAccepted);
  EXPECT_EQ(Field("ann@example.com", "LogonFailures"), "0");
  EXPECT_EQ(LCheckWebAccountPassword("nobody@example.com", "secret1-long"), kLLogonNoAccount);
  // A guess at an unknown address leaves no counter behind: there is still nothing to read under
  // that key.
  EXPECT_EQ(Field("nobody@example.com", "LogonFailures"), "<none>");
}

TEST_F(WebAccountsTest, EveryLogonAnswerCostsOneKeyDerivation) {
  MakeAccount("ann@example.com", kLPrivUser);
  MakeAccount("lock@example.com", kLPrivUser);
  // Six failures lock the account and the seventh is already refused as locked. Only the state
  // they leave matters here, so the results are dropped.
  for (int i = 0; i < 7; ++i) (void)LCheckWebAccountPassword("lock@example.com", "wrong");
  struct Case {
    const char* email;
    const char* password;
    int result;
  } cases[] = {
      {"ann@example.com", "secret1-long", kLLogonAccepted},
      {"ann@example.com", "wrong", kLLogonWrongPassword},
      {"nobody@example.com", "secret1-long", kLLogonNoAccount},
      {"lock@example.com", "secret1-long", kLLogonLocked},
      {"lock@example.com", "wrong", kLLogonLocked},
  };
  for (const Case& c : cases) {
    // The counter is read right before the call, so the derivations spent on making the accounts
    // stay out of the difference. If an unknown or locked account were answered without a
    // derivation, the shorter wait would tell the caller which case it was.
    const uint64_t before = LWebPasswordDerivations();
    EXPECT_EQ(LCheckWebAccountPassword(c.email, c.password), c.result) << c.email;
    EXPECT_EQ(LWebPasswordDerivations() - before, 1u) << c.email << " " << c.password;
  }
}

TEST_F(WebAccountsTest, ParallelGuessesAllCount) {
  MakeAccount("ann@example.com", kLPrivUser);
  std::vector<std::thread> guesses;
  // Five stays below the six that lock an account, so each thread must be told the password is
  // wrong, whatever order they run in. Two threads that read the same count and both wrote back
  // count plus one would leave less than 5.
  for (int i = 0; i < 5; ++i)
    guesses.emplace_back([] { EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "wrong"), kLLogonWrongPassword); });
  // The count is final only once all the threads have ended, so they are joined before it is read.
  for (auto& t : guesses) t.join();
  EXPECT_EQ(Field("ann@example.com", "LogonFailures"), "5");
}

TEST_F(WebAccountsTest, APlainStoredPasswordLogsOnOnceAndIsStoredHashed) {
  MakeAccount("old@example.com", kLPrivUser);
  // Overwrites the hash that the account was made with, so the logon below meets a plain value.
  SetField("old@example.com", "Password", "from-an-old-version");
  // One letter short of the stored text: a plain value has to match whole, not just at its start.
  EXPECT_EQ(LCheckWebAccountPassword("old@example.com", "from-an-old-versio"), kLLogonWrongPassword);
  EXPECT_EQ(LCheckWebAccountPassword("old@example.com", "from-an-old-version"), kLLogonAccepted);
  EXPECT_TRUE(LIsHashedWebPassword(Field("old@example.com", "Password").c_str()));
  // This logon is checked against the new hash, which shows that the hash was made from the same
  // password.
  EXPECT_EQ(LCheckWebAccountPassword("old@example.com", "from-an-old-version"), kLLogonAccepted);
}

TEST_F(WebAccountsTest, SaveChecksInOrderAndStoresTheLowerCasedKey) {
  MakeAccount("taken@example.com", kLPrivUser);
  // Each refused row has one bad value and is otherwise good, so the error names that value's
  // check. "nine char" is one character under the minimum of ten, while "Garden1234" has exactly
  // ten and is refused only as a common password.
  struct Case {
    const char* name;
    const char* email;
    const char* password;
    const char* again;
    LWebAccountError error;
  } cases[] = {
      {"  ", "new@example.com", "secret1-long", "secret1-long", LWebAccountError::kNameEmpty},
      {"Bob", "not an address", "secret1-long", "secret1-long", LWebAccountError::kEmailInvalid},
      {"Bob", "TAKEN@example.com", "secret1-long", "secret1-long", LWebAccountError::kEmailTaken},
      {"Bob", "bob@example.com", "12345", "12345", LWebAccountError::kPasswordShort},
      {"Bob", "bob@example.com", "", "", LWebAccountError::kPasswordShort},
      {"Bob", "bob@example.com", "garden", "garden", LWebAccountError::kPasswordShort},
      {"Bob", "bob@example.com", "nine char", "nine char", LWebAccountError::kPasswordShort},
      {"Bob", "bob@example.com", "Garden1234", "Garden1234", LWebAccountError::kPasswordShort},  // a common one
      {"Bob", "bob@example.com", "QWERTYUIOP", "QWERTYUIOP", LWebAccountError::kPasswordShort},
      {"Bob", "bob@example.com", "secret1-long", "secret2-long", LWebAccountError::kPasswordMismatch},
      {" Bob ", " Bob@Example.COM ", "secret1-long", "secret1-long", LWebAccountError::kNone},
  };
  for (const Case& c : cases) {
    LWebAccountInput input;
    input.displayName = c.name;
    input.email = c.email;
    input.password = c.password;
    input.passwordAgain = c.again;
    input.profiles = {"Main Books"};
    LWebAccountOutcome outcome = LSaveWebAccount(input);
    EXPECT_EQ(outcome.error, c.error) << c.email << " " << outcome.message;
    EXPECT_EQ(outcome.ok(), outcome.message.empty());
  }
  EXPECT_EQ(Field("bob@example.com", "DisplayName"), "Bob");
  // The input never sets a privilege, so the 2 (a user) is the default for a new account.
  EXPECT_EQ(Field("bob@example.com", "Priviligies"), "2");
  EXPECT_EQ(Field("bob@example.com", "Administrator"), "0");
  EXPECT_EQ(Field("bob@example.com", "Profiles"), "\"Main Books\",");
  EXPECT_EQ(LCheckWebAccountPassword("BOB@example.com", "secret1-long"), kLLogonAccepted);

  // Editing with both passwords empty keeps the password; a new one replaces it.
  LWebAccountInput edit;
  // A key makes the save an edit of that account instead of a new one. The e-mail stays empty from
  // here on, and the edits are still accepted.
  edit.key = "bob@example.com";
  edit.displayName = "Robert";
  edit.privilege = kLPrivViewer;
  ASSERT_TRUE(LSaveWebAccount(edit).ok());
  EXPECT_EQ(Field("bob@example.com", "DisplayName"), "Robert");
  EXPECT_EQ(Field("bob@example.com", "Priviligies"), "3");
  EXPECT_EQ(LCheckWebAccountPassword("bob@example.com", "secret1-long"), kLLogonAccepted);
  edit.password = edit.passwordAgain = "another1-long";
  ASSERT_TRUE(LSaveWebAccount(edit).ok());
  EXPECT_EQ(LCheckWebAccountPassword("bob@example.com", "secret1-long"), kLLogonWrongPassword);
  EXPECT_EQ(LCheckWebAccountPassword("bob@example.com", "another1-long"), kLLogonAccepted);
  // An edit whose account is gone is refused and must not create the account anew.
  edit.key = "gone@example.com";
  EXPECT_EQ(LSaveWebAccount(edit).error, LWebAccountError::kNoSuchAccount);
  EXPECT_EQ(Field("gone@example.com", "DisplayName"), "<none>");
}

// The account's own password change lands between an administrator's read of the account and
// the write of the form's save: the save writes what the form changed and keeps the new password.
std::string g_changeKey, g_changeTable, g_changePath;
// True while the change itself runs. Its Commit opens the same file through the same hook, and
// without this flag the hook would call itself without end, since the key is cleared only
// afterwards.
bool g_changing = false;
int ChangePasswordAtWrite(const char* path, int flags, mode_t mode) {
  // Acts only on an open for writing of the one watched file. The change is committed before the
  // real open below, so the form's save goes on to write over a record that is newer than the one
  // it read.
  if (!g_changing && !g_changeKey.empty() && (flags & O_ACCMODE) != O_RDONLY &&
      g_changePath == path) {
    g_changing = true;
    LDataRecord account;
    if (account.Load(g_changeTable.c_str(), g_changeKey.c_str()) && LSetWebAccountPassword(account, "changed1-long"))
      (void)account.Commit();
    // Makes the change happen once. The test also reads the empty key as proof that the hook was
    // reached.
    g_changeKey.clear();
    g_changing = false;
  }
  return open(path, flags, mode);
}

TEST_F(WebAccountsTest, AFormSavedWhileTheUserChangesTheirPasswordKeepsTheNewPassword) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"});
  LWebAccountFormValues shown;
  ASSERT_TRUE(LReadWebAccountForm("ann@example.com", {"Main Books"}, shown));
  LWebAccountInput edit;
  edit.key = "ann@example.com";
  edit.displayName = "Ann Smith";
  edit.enabled = shown.enabled;
  edit.privilege = shown.privilege;
  edit.profiles = shown.profiles;
  // Keeps what the form showed as the base of the edit. Against it only the display name differs,
  // so the save can tell the user's change from values that were merely shown.
  LRememberForm(LWebAccountFormFields(), "ann@example.com", shown, shown, edit.formBase);
  g_changeKey = "ann@example.com";
  g_changeTable = table.c_str();
  LShortString path;
  ASSERT_TRUE(LGetRecordFilePath(path, table.c_str(), "ann@example.com"));
  g_changePath = path.c_str();
  LRecordFileCallTable().open = ChangePasswordAtWrite;
  const LWebAccountOutcome outcome = LSaveWebAccount(edit);
  // The real file calls come back before the first ASSERT, which would leave the test at once and
  // keep the hook installed for the tests that follow.
  LResetRecordFileCalls();
  ASSERT_TRUE(outcome.ok()) << outcome.message;
  EXPECT_TRUE(g_changeKey.empty());  // the change ran
  EXPECT_EQ(Field("ann@example.com", "DisplayName"), "Ann Smith");
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "changed1-long"), kLLogonAccepted);
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonWrongPassword);
}

TEST_F(WebAccountsTest, TheLastAdministratorStaysAnAdministrator) {
  AddBusiness("second", "Second Books");
  MakeAccount("boss@example.com", kLPrivAdministrator);
  // An administrator is given every business.
  EXPECT_EQ(Field("boss@example.com", "Profiles"), "\"Main Books\",\"Second Books\",");
  LWebAccountInput edit;
  edit.key = "boss@example.com";
  edit.displayName = "Boss";
  edit.privilege = kLPrivUser;
  // Demoting, disabling and deleting are tried in turn, as each would leave no working
  // administrator. The stored fields are read afterwards to show that no refused call wrote
  // anything.
  EXPECT_EQ(LSaveWebAccount(edit).error, LWebAccountError::kLastAdministrator);
  // The privilege is put back first, so that the disabling alone is the reason for the next
  // refusal.
  edit.privilege = kLPrivAdministrator;
  edit.enabled = false;
  EXPECT_EQ(LSaveWebAccount(edit).error, LWebAccountError::kLastAdministrator);
  EXPECT_EQ(LDeleteWebAccount("boss@example.com"), LWebAccountError::kLastAdministrator);
  EXPECT_EQ(Field("boss@example.com", "Enabled"), "1");
  EXPECT_EQ(Field("boss@example.com", "Administrator"), "1");

  // With a second administrator the first may go.
  MakeAccount("deputy@example.com", kLPrivAdministrator);
  edit.enabled = true;
  edit.privilege = kLPrivUser;
  EXPECT_TRUE(LSaveWebAccount(edit).ok());
  // The demotion above made the deputy the last administrator, so the rule now protects that
  // account, and the first one can be deleted as a plain user.
  EXPECT_EQ(LDeleteWebAccount("deputy@example.com"), LWebAccountError::kLastAdministrator);
  EXPECT_EQ(LDeleteWebAccount("boss@example.com"), LWebAccountError::kNone);
  EXPECT_EQ(LDeleteWebAccount("boss@example.com"), LWebAccountError::kNoSuchAccount);
  EXPECT_EQ(LDeleteWebAccount(""), LWebAccountError::kNoSuchAccount);
}

TEST(WebProfiles, ListedNamesCompareExactly) {
  struct Case {
    const char* profiles;
    const char* name;
    bool listed;
  } cases[] = {
      {"\"Main Books\",\"Second\",", "Second", true},  {"\"Main Books\",\"Second\",", "second", false},
      {"\"Main Books\",", "Main", false},              {"", "", false},
      {"\"A, B\",", "A, B", true},                    {"\"Say \"\"hi\"\"\",", "Say \"hi\"", true},
  };
  // The rows cover a difference in case, a name that is only the start of another, a comma inside
  // the quotes and a doubled quote. Splitting at commas or searching for a substring would get
  // some of them wrong.
  for (const Case& c : cases) EXPECT_EQ(LIsProfileListed(c.profiles, c.name), c.listed) << c.profiles << " " << c.name;
  EXPECT_EQ(LFormatProfileList({"A, B", "Say \"hi\""}), "\"A, B\",\"Say \"\"hi\"\"\",");
  // The names come back as they were given: no quotes, no trailing comma, no empty last name.
  const std::vector<std::string> names = {"Liffey Lamps Ltd", "A, B", "Say \"hi\""};
  EXPECT_EQ(LProfileListNames(LFormatProfileList(names).c_str()), names);
  EXPECT_TRUE(LProfileListNames("").empty());
}

// A missing or empty privilege takes the reader's fallback (a viewer for the access checks, a user
// for the edit form); any stored value, even one that reads as 0, is the account's own.
TEST(WebAccountFieldsTest, PrivilegeFallsBackOnlyWithoutAValue) {
  struct Case {
    const char* stored;  // null: no Priviligies field
    bool hasPrivilege;
    int32_t asViewer;    // PrivilegeOr(kLPrivViewer)
  } cases[] = {
      {nullptr, false, kLPrivViewer}, {"", false, kLPrivViewer}, {"0", true, 0},
      {"1", true, kLPrivAdministrator}, {"2", true, kLPrivUser}, {"abc", true, 0},
  };
  for (const Case& c : cases) {
    LDataRecord account;
    // A null row leaves the field out, which keeps a missing value apart from one that is stored
    // empty.
    if (c.stored) account.SetString("Priviligies", c.stored);
    LWebAccountFields fields;
    LReadWebAccount(account, fields);
    EXPECT_EQ(fields.hasPrivilege, c.hasPrivilege) << (c.stored ? c.stored : "(missing)");
    EXPECT_EQ(fields.PrivilegeOr(kLPrivViewer), c.asViewer) << (c.stored ? c.stored : "(missing)");
    // The same account is asked with the other fallback: a stored value gives the same answer as
    // before, and only the rows without one change from viewer to user.
    EXPECT_EQ(fields.PrivilegeOr(kLPrivUser), c.hasPrivilege ? c.asViewer : kLPrivUser);
  }
}

// The one password check: the length counts characters, not bytes, and the common list is
// compared without letter case but only whole.
TEST(WebPasswordRefusalTest, ShortAndCommonPasswordsAreRefusedWithTheirReason) {
  EXPECT_EQ(LWebPasswordRefusal("garden"), "The password must have a minimum of 10 characters.");
  // Five accented letters take ten bytes, so a check that counted bytes would let this through.
  EXPECT_EQ(LWebPasswordRefusal("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), "The password must have a minimum of 10 characters.");
  // Eleven characters pass the length check, so the refusal comes from the common list, in spite
  // of the capitals.
  EXPECT_NE(LWebPasswordRefusal("PassWord123").find("most common passwords"), std::string::npos);
  // Begins with a very common password but is not on the list as a whole, so it is accepted.
  EXPECT_EQ(LWebPasswordRefusal("password1234"), "");
  EXPECT_EQ(LWebPasswordRefusal("tall ships at dawn"), "");
}

}  // namespace
