// The sendmail transport with a real program at the configured sendmail path: its argument vector,
// the message it reads (parsed strictly), its exit status, and refusals before it is started.
// (A system mail server cannot be configured from inside a test without changing the machine's
// own mail set-up, so the program here is a test helper that records what it is given.)
#include "net/mail/sendmail.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/settings/settings_store.h"
#include "net/mail/send_email.h"
#include "tests/net/mail/mail_peers.h"

namespace {

// Puts the helper program in place of sendmail and steers it through environment variables. Its
// output goes to files that start with "peer" in the test's folder: "peer.args" for the arguments
// and "peer.input" for the message.
class SendmailTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    ASSERT_TRUE(LSetCurrentUserSetting("Email", "SendmailPath", LTestHelperPath("mail_program_peer").c_str()));
    setenv("QM_MAIL_PEER_OUT", PathOf("peer").c_str(), 1);
    // One test sets these two and does not remove them, so they are cleared before each test to
    // keep it from inheriting a failing exit status.
    unsetenv("QM_MAIL_PEER_EXIT");
    unsetenv("QM_MAIL_PEER_MESSAGE");
  }
  void TearDown() override {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", "SendmailPath");
    unsetenv("QM_MAIL_PEER_OUT");
    LTempFolderTest::TearDown();
  }
};

TEST_F(SendmailTest, ArgumentVectorAndMessage) {
  std::string file = PathOf("statement.pdf");
  // The explicit length is needed because the data holds a zero byte. Without it the string would
  // end after the first 9 bytes and the binary part would go untested.
  LTestWriteFile(file, std::string("%PDF-1.4\n\x00\x01\xff binary", 20));
  const char* attachments[] = {file.c_str()};
  LEmailMessage message;
  message.to = "alice@example.com";
  message.from = "o'brien+shop@example.org";  // a quote reaches the program as one argument
  message.subject = "Relevé de compte";
  message.body = "Line\nsecond\n.\n";
  message.htmlBody = "<p>not sent</p>";
  message.attachments = attachments;
  message.attachmentCount = 1;
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSendEmailWithSendmail(&wait, message), 0) << wait.AllErrors();
  // No recipient is among the arguments: -t makes the program take them from the headers. With -oi
  // a line holding a single dot does not end the message.
  EXPECT_EQ(LTestReadFile(PathOf("peer.args")), "-f\no'brien+shop@example.org\n-oi\n-t\n");
  std::string input = LTestReadFile(PathOf("peer.input"));
  EXPECT_EQ(input.find("\r\n"), std::string::npos);  // local mail programs take LF lines
  // This transport sends the plain body only and leaves the HTML body out.
  EXPECT_EQ(input.find("not sent"), std::string::npos);
  EXPECT_NE(input.find("\n.\n"), std::string::npos);  // no dot-stuffing with -oi
  // The strict parser wants CR LF; convert and parse.
  std::string crlf;
  // No CR LF pair is in the input, as checked above, so putting a CR before each LF cannot double
  // one.
  for (char c : input) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  LTestWriteFile(PathOf("message.eml"), crlf);
  std::string parsed;
  ASSERT_EQ(LParseMessageStrict(PathOf("message.eml"), &parsed), 0) << parsed;
  EXPECT_NE(parsed.find("subject: Relevé de compte"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("attachment: statement.pdf " + LTestSha256(file)), std::string::npos) << parsed;
}

TEST_F(SendmailTest, ExitStatusIsReportedWithTheProgramsText) {
  // SetUp of the next test clears both variables again.
  setenv("QM_MAIL_PEER_EXIT", "75", 1);
  setenv("QM_MAIL_PEER_MESSAGE", "relay host unreachable", 1);
  LEmailMessage message;
  message.to = "alice@example.com";
  message.from = "s@example.org";
  message.subject = "x";
  message.body = "y";
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSendEmailWithSendmail(&wait, message), 2);
  EXPECT_NE(wait.AllErrors().find("failed (exit status 75)"), std::string::npos) << wait.AllErrors();
  // The user gets the program's own words besides the number, since the status alone does not tell
  // the cause.
  EXPECT_NE(wait.AllErrors().find("relay host unreachable"), std::string::npos) << wait.AllErrors();
}

TEST_F(SendmailTest, ProgramThatStopsReadingFailsTheSend) {
  setenv("QM_MAIL_PEER_READ", "0", 1);
  std::string big = PathOf("big.bin");
  // 4 << 20 is 4,194,304 bytes, far more than a pipe buffers. The data cannot simply be left in
  // the pipe, so the writing side has to notice that nobody reads.
  LTestWriteFile(big, std::string(4 << 20, 'x'));
  const char* attachments[] = {big.c_str()};
  LEmailMessage message;
  message.to = "alice@example.com";
  message.from = "s@example.org";
  message.subject = "x";
  message.attachments = attachments;
  message.attachmentCount = 1;
  LRecordingWaitHandler wait;
  // The call has to come back with a failure. It must neither wait forever nor let a broken pipe
  // signal end the process.
  EXPECT_EQ(LSendEmailWithSendmail(&wait, message), 2);
  unsetenv("QM_MAIL_PEER_READ");
}

TEST_F(SendmailTest, RefusalsBeforeTheProgramStarts) {
  std::string missing = PathOf("gone.pdf");
  const char* attachments[] = {missing.c_str()};
  // Each case spoils one field and leaves the others valid, so the expected text belongs to that
  // field. A sender such as "-bs" could be taken for an option, and a line break in the recipients
  // would add a header that -t obeys.
  struct Case {
    const char* name;
    const char* to;
    const char* from;
    const char* const* attachments;
    const char* expected;
  } cases[] = {
      {"no sender", "a@example.com", "", nullptr, "No sender address"},
      {"option as sender", "a@example.com", "-bs", nullptr, "not a valid email address"},
      {"bad recipient", "a@example.com\nBcc: b@example.com", "s@example.org", nullptr, "Invalid email address"},
      {"missing attachment", "a@example.com", "s@example.org", attachments, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LEmailMessage message;
    message.to = c.to;
    message.from = c.from;
    message.subject = "x";
    message.attachments = c.attachments;
    // The count must be 0 when there is no list, as the pointer is null then.
    message.attachmentCount = c.attachments ? 1 : 0;
    LRecordingWaitHandler wait;
    EXPECT_EQ(LSendEmailWithSendmail(&wait, message), 2);
    EXPECT_NE(wait.AllErrors().find(c.expected), std::string::npos) << wait.AllErrors();
    // The first test shows that the helper writes this file when it runs, so its absence shows
    // that it was not started.
    EXPECT_FALSE(LTestSmtpServer::LTestFileExists(PathOf("peer.args")));
  }
}

TEST_F(SendmailTest, ProgramThatCannotStart) {
  // Replaces the path from SetUp with one in the fresh test folder where no file exists. TearDown
  // deletes the key whatever its value is.
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "SendmailPath", PathOf("no-such-program").c_str()));
  LEmailMessage message;
  message.to = "alice@example.com";
  message.from = "s@example.org";
  message.subject = "x";
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSendEmailWithSendmail(&wait, message), 2);
  EXPECT_NE(wait.AllErrors().find("Unable to run the unix \"sendmail\" tool"), std::string::npos) << wait.AllErrors();
}

}  // namespace
