// The transport choice from the Email settings, the fax gateway, the mail application, the
// background sender and the error e-mail, each ending at a real SMTP server on loopback (or at a
// recording program for the mail application).
#include "net/mail/send_email.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/log/error_email.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "net/mail/background_sender.h"
#include "net/mail/fax_gateway.h"
#include "net/mail/mail_app.h"
#include "net/mail/mail_services.h"
#include "tests/net/mail/mail_peers.h"

namespace {

// Keys that TearDown removes from the Email section. The settings outlive a test, so a key newly
// set by a test belongs in this list or has to be deleted by the test itself, as is done for
// SMTPPassword.
const char* const kEmailKeys[] = {"UseAppleMail", "UseSendMail", "UseSMTPHost", "MailSMTPHost", "SMTPUserName",
                                  "ReplyToEmail", "UseSSL",      "SMTPDownSend", "DefaultsSet", "MailAppProgram"};

// Gives each test an SMTP server of its own and settings that lead to it. The tests change only
// what they are about, so a message that reaches m_server proves which transport was chosen.
class SendEmailTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    std::string folder = PathOf("srv");
    mkdir(folder.c_str(), 0700);
    ASSERT_TRUE(m_server.Start(folder, {}));
    // The port is known only after Start has picked it, so the settings are written after the
    // server is up.
    m_host = "127.0.0.1:" + std::to_string(m_server.Port());
    Set("MailSMTPHost", m_host.c_str());
    Set("ReplyToEmail", "office@example.org");
  }
  void TearDown() override {
    // Results are ignored because most tests set only some of the keys, and deleting a missing one
    // must not fail the test.
    for (const char* key : kEmailKeys) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
    for (const char* key : {"On", "Email", "DelayAfterError"}) {
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "EmailErrors", key);
    }
    LTempFolderTest::TearDown();
  }
  // Being a void function it may use ASSERT, but a failure leaves only this function and the test
  // goes on.
  static void Set(const char* key, const char* value) { ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value)); }
  LEmailMessage Message() {
    LEmailMessage message;
    message.to = "alice@example.com";
    message.subject = "Quote";
    message.body = "Body\r\n";
    message.from = "office@example.org";
    return message;
  }

  LTestSmtpServer m_server;
  std::string m_host;
};

TEST_F(SendEmailTest, SmtpIsTheDefaultTransport) {
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSendEmailMessage(&wait, Message()), 0) << wait.AllErrors();
  ASSERT_TRUE(m_server.WaitForMessages(1, 5000));
  EXPECT_EQ(m_server.Envelope(1), "office@example.org\nalice@example.com\n");
  EXPECT_EQ(wait.statuses.front(), "0:To: alice@example.com");
}

TEST_F(SendEmailTest, AccountPasswordIsReadEnciphered) {
  // A user name makes the session sign in, which this plain server cannot offer encrypted: the
  // send fails without the password leaving, and the stored value is never in the clear.
  Set("SMTPUserName", "bob");
  // Only the enciphered form is stored, so the plain read below has to report that nothing is
  // there.
  ASSERT_TRUE(LSetEncipheredSetting("Email", "SMTPPassword", "pw-secret"));
  LShortString stored;
  EXPECT_FALSE(LGetSetting("Email", "SMTPPassword", "", &stored));
  LRecordingWaitHandler wait;
  // 2 stands for a send that failed, with the reason given to the wait handler; 0 is success.
  EXPECT_EQ(LSendEmailMessage(&wait, Message()), 2);
  EXPECT_NE(wait.AllErrors().find("does not offer an encrypted connection"), std::string::npos) << wait.AllErrors();
  EXPECT_EQ(m_server.Commands().find("AUTH"), std::string::npos);
  (void)LDeleteSettingAndShadow("Email", "SMTPPassword");
}

TEST_F(SendEmailTest, MailApplicationCannotConfirmSending) {
  Set("UseAppleMail", "1");
  Set("MailAppProgram", LTestHelperPath("mail_program_peer").c_str());
  // The helper takes this as a path prefix and writes its arguments to "app.args". Environment
  // variables are passed on to the started program, which is why they are set here and removed at
  // the end of the test.
  setenv("QM_MAIL_PEER_OUT", PathOf("app").c_str(), 1);
  setenv("QM_MAIL_PEER_READ", "0", 1);
  std::string file = PathOf("a.pdf");
  LTestWriteFile(file, "pdf");
  const char* attachments[] = {file.c_str()};
  LEmailMessage message = Message();
  message.attachments = attachments;
  message.attachmentCount = 1;
  LRecordingWaitHandler wait;
  // The program was started and given everything, yet the result is a failure: handing a message
  // to a mail application does not show that it was sent, and a caller must not record it as such.
  EXPECT_EQ(LSendEmailMessage(&wait, message), 2);
  EXPECT_NE(wait.AllErrors().find("cannot confirm that it was sent"), std::string::npos) << wait.AllErrors();
  // The helper writes one argument per line. The body ends in CR LF itself, so the line feed after
  // it is the separator. The attachment is passed by path and the recipient comes last.
  EXPECT_EQ(LTestReadFile(PathOf("app.args")),
            "--utf8\n--subject\nQuote\n--body\nBody\r\n\n--attach\n" + file + "\nalice@example.com\n");
  // Opening an unsent message for the user is what it can do.
  LRecordingWaitHandler open;
  EXPECT_EQ(LSendEmailWithMailApp(&open, "", "Hello", "", nullptr, 0, false), 0) << open.AllErrors();
  // Neither call may fall back to SMTP, although a working server is configured.
  EXPECT_EQ(m_server.MessageCount(), 0);
  unsetenv("QM_MAIL_PEER_READ");
  unsetenv("QM_MAIL_PEER_OUT");
}

TEST_F(SendEmailTest, FaxGoesToTheGatewayAddress) {
  LRecordingWaitHandler noGateway;
  LFaxJob job;
  job.number = "(030) 123-45.67";
  // The gateway is checked before anything is sent. The same job is used again below, once the
  // setting exists.
  EXPECT_EQ(LSendFaxByEmail(&noGateway, job), 2);
  EXPECT_NE(noGateway.AllErrors().find("Fax gateway server has not been set."), std::string::npos);
  ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example.net"));
  std::string pdf = PathOf("fax.pdf");
  LTestWriteFile(pdf, "%PDF-1.4 fax");
  job.pdfPath = pdf.c_str();
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSendFaxByEmail(&wait, job), 0) << wait.AllErrors();
  ASSERT_TRUE(m_server.WaitForMessages(1, 5000));
  // The digits and the hyphen of the number are kept; parentheses, blank and dot are dropped, so
  // "(030) 123-45.67" becomes "030123-4567". The sender is the ReplyToEmail value from SetUp.
  EXPECT_EQ(m_server.Envelope(1), "office@example.org\n030123-4567@fax.example.net\n");
  std::string parsed;
  ASSERT_EQ(LParseMessageStrict(m_server.MessagePath(1), &parsed), 0) << parsed;
  EXPECT_NE(parsed.find("subject: Quillmere Accounting Software AutoFax"), std::string::npos) << parsed;
  // Comparing the hash shows that the file arrived byte for byte, not only that a part with this
  // name exists.
  EXPECT_NE(parsed.find("attachment: fax.pdf " + LTestSha256(pdf)), std::string::npos) << parsed;
}

TEST_F(SendEmailTest, BackgroundSenderKeepsOrderAndRetries) {
  {
    // The inner block ends the first sender before the settings are changed to a dead server.
    LBackgroundEmailSender sender;
    sender.SetSchedule(0, 0, 7000);
    for (const char* subject : {"first", "second", "third"}) {
      // The sender is given in a quoted form with a name after it; the envelope check below shows
      // that only the bare address is used.
      sender.Queue("alice@example.com", subject, "\"office@example.org\",Office", "Body", nullptr, 0, false);
    }
    // All three must have arrived before Stop is called, so that the test does not depend on what
    // Stop does with messages still queued.
    ASSERT_TRUE(m_server.WaitForMessages(3, 10000));
    sender.Stop();
  }
  for (int i = 1; i <= 3; ++i) {
    std::string parsed;
    ASSERT_EQ(LParseMessageStrict(m_server.MessagePath(i), &parsed), 0) << parsed;
    // Stored messages are numbered from 1, so the entry at index 0 is only a filler. Message 2
    // must carry "second", which proves the order.
    const char* expected[] = {"", "first", "second", "third"};
    EXPECT_NE(parsed.find(std::string("subject: ") + expected[i] + "\n"), std::string::npos) << parsed;
    EXPECT_EQ(m_server.Envelope(i), "office@example.org\nalice@example.com\n");
  }
  // A message that keeps failing is tried 16 times, one error line each, then dropped with its
  // attachment file.
  Set("MailSMTPHost", ("127.0.0.1:" + std::to_string(LTestFreePort())).c_str());
  std::string attachment = PathOf("temp.pdf");
  LTestWriteFile(attachment, "x");
  const char* attachments[] = {attachment.c_str()};
  LShortString logPath;
  ASSERT_TRUE(LProgramLog().CurrentFilePath(logPath));
  // The log may already hold lines of earlier tests. Its size is noted so that only text added
  // from here on is counted.
  size_t before = LTestReadFile(logPath.c_str()).size();
  {
    LBackgroundEmailSender sender;
    sender.SetSchedule(0, 0, 7000);
    sender.Queue("alice@example.com", "never", "office@example.org", "Body", attachments, 1, true);
    // The removal of the attachment is the sign that the message was given up. The wait is bounded
    // at 500 steps of 20 ms, about 10 seconds, and the check after the block reports it if that
    // was not enough.
    for (int i = 0; i < 500 && LTestSmtpServer::LTestFileExists(attachment); ++i) usleep(20000);
    sender.Stop();
  }
  EXPECT_FALSE(LTestSmtpServer::LTestFileExists(attachment));
  std::string log = LTestReadFile(logPath.c_str()).substr(before);
  size_t failures = 0;
  // Each search starts one character after the last hit, so each occurrence is counted once.
  for (size_t at = log.find("Sending Email: Unable to connect"); at != std::string::npos;
       at = log.find("Sending Email: Unable to connect", at + 1)) {
    ++failures;
  }
  EXPECT_EQ(failures, 16u);
}

TEST_F(SendEmailTest, ErrorLinesAreMailedTogether) {
  // Connects the error log with the mail transport. The hook is global to the process and is taken
  // off again at the end; otherwise error lines of later tests would be mailed too.
  LInstallMailServices();
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "On", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "Email", "admin@example.com"));
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "DelayAfterError", "2"));
  LErrorEmailThread& thread = LGetErrorEmailThread();
  thread.SetSecondMs(100);  // the two-second gathering wait takes 200 ms here
  LLogErrorFormat("first failure %d", 1);
  // Logged directly after the first line, well inside the 200 ms, so both have to end up in the
  // same message.
  LLogErrorFormat("second failure %d", 2);
  ASSERT_TRUE(m_server.WaitForMessages(1, 5000));
  std::string parsed;
  ASSERT_EQ(LParseMessageStrict(m_server.MessagePath(1), &parsed), 0) << parsed;
  EXPECT_NE(parsed.find("subject: Quillmere Accounting Software Error"), std::string::npos) << parsed;
  // The parser prints the text in escaped form, so the line ends are looked for as backslash
  // sequences. Finding both lines in one string proves that they share one mail and kept their
  // order.
  EXPECT_NE(parsed.find("first failure 1\\r\\nsecond failure 2\\r\\n"), std::string::npos) << parsed;
  EXPECT_EQ(m_server.Envelope(1), "office@example.org\nadmin@example.com\n");
  LSetLogErrorHook(nullptr);
  // Back to a real second, as the thread object is shared by the whole process.
  thread.SetSecondMs(1000);
}

}  // namespace
