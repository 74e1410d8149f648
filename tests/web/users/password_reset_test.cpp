// The lost-password reset end to end: the request page, the mail received by a real SMTP server
// (aiosmtpd) on loopback, the mailed link used once through the reset page, and the answers that
// tell nobody whether an address has an account.
#include "web/users/password_reset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "foundation/settings/settings_store.h"
#include "net/mail/background_sender.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/web/users/users_fixture.h"

namespace {

int64_t g_passwordResetNow = 1800000000;
int64_t PasswordResetTestClock() { return g_passwordResetNow; }

class PasswordResetTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    g_passwordResetNow = 1800000000;
    LSetWebAccountClock(PasswordResetTestClock);
    std::string folder = PathOf("smtp");
    mkdir(folder.c_str(), 0700);
    ASSERT_TRUE(m_smtp.Start(folder, {}));
    ASSERT_TRUE(LSetCurrentUserSetting("Email", "MailSMTPHost", ("127.0.0.1:" + std::to_string(m_smtp.Port())).c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting("Email", "ReplyToEmail", "office@example.org"));
    MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    StartServer();
    LSetWebLinkBase(("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
  }
  void TearDown() override {
    LStopBackgroundEmailSender();
    for (const char* key : {"MailSMTPHost", "ReplyToEmail"}) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    LSetWebLinkBase("");
    UsersFixture::TearDown();
  }
  // A form answered before logon, with the browser's pre-session token.
  std::string PostBeforeSession(const std::string& path, const std::string& body, const char* source = "127.0.0.1") {
    std::string token;
    const std::string cookie = PreSession(&token, source);
    return BodyOf(Post(path, body + "&csrftoken=" + token, cookie, source));
  }
  std::string AskForReset(const std::string& email, const char* source = "127.0.0.1") {
    return PostBeforeSession("/lostpassword", "101=" + Encode(email) + "&submit=++OK++", source);
  }
  // The path and query of the link in message n.
  std::string LinkOf(int n) {
    std::string mail = LTestReadFile(m_smtp.MessagePath(n));
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    size_t at = mail.find(base);
    if (at == std::string::npos) return "";
    size_t end = mail.find_first_of("\r\n", at);
    return "/" + mail.substr(at + base.size(), end - at - base.size());
  }
  std::string Reset(const std::string& link, const std::string& password) {
    std::string query = link.substr(link.find('?') + 1);
    return PostBeforeSession("/resetpassword", query + "&102=" + password + "&103=" + password + "&submit=++OK++");
  }

  LTestSmtpServer m_smtp;
};

TEST_F(PasswordResetTest, ARequestOverTlsMailsThePublicHttpsAddressOrNothing) {
  const std::string plain = LWebLinkBase();
  // Without a public https address a request over TLS mails no plain-HTTP link.
  LSetWebLinkBase(plain.c_str(), "");
  EXPECT_EQ(LRequestWebPasswordReset("ann@example.com", true), LResetRequestResult::kFailed);
  EXPECT_EQ(Field("ann@example.com", "ResetTokenHash"), "");
  LSetWebLinkBase(plain.c_str(), "https://books.example/");
  EXPECT_EQ(LRequestWebPasswordReset("ann@example.com", true), LResetRequestResult::kMailed);
  ASSERT_TRUE(m_smtp.WaitForMessages(1, 15000));
  const std::string mail = LTestReadFile(m_smtp.MessagePath(1));
  EXPECT_NE(mail.find("https://books.example/resetpassword?u=ann%40example.com&t="), std::string::npos) << mail;
  EXPECT_EQ(mail.find("http://"), std::string::npos) << mail;
}

TEST_F(PasswordResetTest, TheMailedLinkSetsANewPasswordOnce) {
  std::string session = LogOn("ann@example.com");
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(AskForReset("  ANN@example.com "), "[\"go\", \"lostpasswordsent\"]\n");
  EXPECT_NE(Field("ann@example.com", "ResetTokenHash"), "");
  ASSERT_TRUE(m_smtp.WaitForMessages(1, 15000));
  EXPECT_EQ(m_smtp.Envelope(1), "office@example.org\nann@example.com\n");
  std::string parsed;
  ASSERT_EQ(LParseMessageStrict(m_smtp.MessagePath(1), &parsed), 0) << parsed;
  EXPECT_NE(parsed.find("subject: Quillmere Accounting Software: Logon Details"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("message-id: <"), std::string::npos) << parsed;
  std::string link = LinkOf(1);
  ASSERT_TRUE(link.starts_with("/resetpassword?u=ann%40example.com&t=")) << link;
  // Only the token's digest is stored; the password is unchanged until the link is used.
  std::string token = link.substr(link.find("&t=") + 3);
  EXPECT_EQ(LTestReadFile(table + "/ann%40example.com.dat").find(token), std::string::npos);
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonAccepted);

  EXPECT_NE(BodyOf(Get(link)).find("name='t' id='t' value='" + token + "'"), std::string::npos);
  EXPECT_NE(Reset(link, "short").find("minimum of 10 characters"), std::string::npos);
  EXPECT_EQ(Reset(link, "chosen1-long"), "[\"go\", \"logon\"]\n");
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "chosen1-long"), kLLogonAccepted);
  EXPECT_NE(Get("/main", session).find("\r\nLocation: logon"), std::string::npos);  // sessions ended
  // The second use, and a guessed token, change nothing.
  EXPECT_NE(Reset(link, "another1-long").find("not valid any more"), std::string::npos);
  std::string guessed = link.substr(0, link.size() - 1) + (link.back() == 'a' ? "b" : "a");
  EXPECT_NE(Reset(guessed, "another1-long").find("not valid any more"), std::string::npos);
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "chosen1-long"), kLLogonAccepted);
}

TEST_F(PasswordResetTest, UnknownAddressesGetTheSameAnswerAndRequestsAreLimited) {
  const std::string sent = "[\"go\", \"lostpasswordsent\"]\n";
  EXPECT_EQ(AskForReset("nobody@example.com"), sent);
  EXPECT_NE(AskForReset("not an address").find("This email address is invalid."), std::string::npos);
  EXPECT_EQ(AskForReset("ann@example.com", "127.0.0.2"), sent);
  // A second request within the pause mails nothing; after it a new link replaces the old one.
  EXPECT_EQ(AskForReset("ann@example.com", "127.0.0.3"), sent);
  ASSERT_TRUE(m_smtp.WaitForMessages(1, 15000));
  std::string first = LinkOf(1);
  g_passwordResetNow += kLResetRequestPauseSeconds;
  EXPECT_EQ(AskForReset("ann@example.com", "127.0.0.4"), sent);
  ASSERT_TRUE(m_smtp.WaitForMessages(2, 15000));
  EXPECT_EQ(m_smtp.MessageCount(), 2);
  EXPECT_NE(Reset(first, "chosen1-long").find("not valid any more"), std::string::npos);
  // A link older than 30 minutes is refused.
  g_passwordResetNow += kLResetTokenLifetimeSeconds;
  EXPECT_NE(Reset(LinkOf(2), "chosen1-long").find("not valid any more"), std::string::npos);
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonAccepted);
}

}  // namespace
