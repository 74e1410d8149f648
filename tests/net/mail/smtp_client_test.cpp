// The SMTP client against real servers on loopback: aiosmtpd with STARTTLS, implicit TLS and
// AUTH LOGIN, scripted refusals, a server without STARTTLS, a server with a certificate we do not
// trust, and scripted servers that answer garbage or nothing.
#include "net/mail/smtp_client.h"

#include <gtest/gtest.h>

#include <random>

#include "net/tls_session.h"
#include "tests/net/mail/mail_peers.h"

namespace {

// Supplies certificates, server options and a ready job to the tests. The certificates are made
// once for the suite, while servers and folders belong to the single test. Tests that get as far
// as a TLS handshake name the host as localhost; the others use 127.0.0.1.
class SmtpClientTest : public LTempFolderTest {
 protected:
  // Runs before any test has a folder of its own, so the certificates go below the common test
  // home. A failure here matters to all TLS tests, hence ASSERT.
  static void SetUpTestSuite() {
    s_certs = LTestHome() + "/smtp-certs";
    mkdir(s_certs.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(s_certs));
    // Adds the test authority to those the client trusts, which makes the "good" certificate pass.
    // Trust is set for the whole process and taken back after the last test.
    ASSERT_TRUE(LTlsSetExtraTrustFile((s_certs + "/ca.pem").c_str()));
  }
  static void TearDownTestSuite() { (void)LTlsSetExtraTrustFile(nullptr); }

  // Options for a server that offers STARTTLS. The name selects a certificate and key pair: "good"
  // comes from the trusted authority, "stranger" does not.
  std::vector<std::string> StartTls(const char* cert = "good") {
    return {"--starttls", s_certs + "/" + cert + ".pem", s_certs + "/" + cert + ".key"};
  }
  // The job is given a pointer to the host text, so the text is kept in m_host, which outlives
  // this call. Another call replaces it; do not go on using an earlier job after that.
  LSmtpJob Job(const std::string& host) {
    m_host = host;
    LSmtpJob job;
    job.to = "alice@example.com";
    job.from = "sender@example.org";
    job.subject = "Invoice";
    job.body = "Hello\r\n";
    job.host = m_host.c_str();
    job.timeouts.connectMs = 2000;
    job.timeouts.replyMs = 5000;
    job.timeouts.ehloReplyMs = 5000;
    job.timeouts.directRetryPauseMs = 10;
    return job;
  }
  std::string ServerFolder(const char* name) {
    std::string folder = PathOf(name);
    mkdir(folder.c_str(), 0700);
    return folder;
  }

  static std::string s_certs;
  std::string m_host;
};
// A static data member that is not inline needs this one definition outside its class.
std::string SmtpClientTest::s_certs;

TEST_F(SmtpClientTest, StartTlsLoginDeliversStrictMimeWithAttachments) {
  LTestSmtpServer server;
  std::vector<std::string> extra = StartTls();
  extra.insert(extra.end(), {"--auth", "bob:s3cret pass"});
  ASSERT_TRUE(server.Start(ServerFolder("srv"), extra));
  // A binary attachment with every byte value and a non-ASCII file name with a blank.
  std::string bytes;
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
  std::string binary = PathOf("données 1.pdf");
  LTestWriteFile(binary, bytes);
  // An attachment of zero bytes must still become a part with a name and a type.
  std::string empty = PathOf("empty.wav");
  LTestWriteFile(empty, "");
  const char* attachments[] = {binary.c_str(), empty.c_str()};
  LSmtpJob job = Job("localhost:" + std::to_string(server.Port()));
  job.to = "alice@example.com, carol@example.net";
  job.subject = "Facture n° 12 – réglée, merci beaucoup pour votre confiance et à bientôt chez nous";
  // Mixes all three line ends, a lone dot, which would end the message if sent as it is, and a
  // line that already begins with two dots.
  job.body = "Line one\n.\nUnix line\rOld Mac line\r\n..two dots\r\nLast";
  job.htmlBody = "<p>Hé</p>\n";
  job.attachments = attachments;
  job.attachmentCount = 2;
  job.userName = "bob";
  job.password = "s3cret pass";
  job.useTls = true;
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSmtpSendMessage(&wait, job), 0) << wait.AllErrors();
  ASSERT_TRUE(server.WaitForMessages(1, 5000));
  // Both recipients belong to one message in one session, in the order of the list.
  EXPECT_EQ(server.Envelope(1), "sender@example.org\nalice@example.com\ncarol@example.net\n");
  std::string commands = server.Commands();
  // If AUTH LOGIN were missing, find would return the largest value and this check would pass. The
  // next check closes that gap by asking for the attempt itself, made under TLS.
  EXPECT_LT(commands.find("STARTTLS"), commands.find("AUTH LOGIN")) << commands;
  EXPECT_NE(commands.find("AUTH-ATTEMPT LOGIN tls=True"), std::string::npos) << commands;

  std::string parsed;
  ASSERT_EQ(LParseMessageStrict(server.MessagePath(1), &parsed), 0) << parsed;
  EXPECT_NE(parsed.find("subject: Facture n° 12 – réglée, merci beaucoup pour votre confiance et à bientôt chez nous\n"),
            std::string::npos)
      << parsed;
  // Name, hash and length together show that the non-ASCII name was decoded and that no byte of
  // the 100,000 was changed.
  EXPECT_NE(parsed.find("attachment: données 1.pdf " + LTestSha256(binary) + " 100000"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("attachment: empty.wav"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("part: audio/wav"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("part: application/pdf"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("part: text/html"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("message-id: <"), std::string::npos) << parsed;
  // The identity ends in the domain of the sender's address.
  EXPECT_NE(parsed.find("@example.org>\n"), std::string::npos) << parsed;
  // The server offered 8BITMIME: the 8-bit text goes as such, declared in the envelope.
  EXPECT_NE(commands.find("EHLO "), std::string::npos) << commands;
  EXPECT_NE(commands.find("MAIL FROM:<sender@example.org> BODY=8BITMIME"), std::string::npos) << commands;
  EXPECT_NE(parsed.find("encoding: text/html 8bit"), std::string::npos) << parsed;
  // Every line end became CR LF, the lone "." and the leading dots survived transparency.
  EXPECT_NE(parsed.find("text: 'Line one\\r\\n.\\r\\nUnix line\\r\\nOld Mac line\\r\\n..two dots\\r\\nLast"), std::string::npos)
      << parsed;
}

// A server without 8BITMIME gets 7-bit text only: the 8-bit parts go quoted-printable, and the
// mail parser reads the same text back; every message has an identity of its own.
TEST_F(SmtpClientTest, WithoutEightBitMimeTheTextIsSevenBit) {
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(ServerFolder("srv"), {"--no-8bitmime"}));
  std::string pdf = PathOf("Invoice 7.pdf");
  LTestWriteFile(pdf, "%PDF-1.4\n\xe2\xe3\xcf\xd3\n");
  const char* attachments[] = {pdf.c_str()};
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  // Holds what quoted-printable has to treat specially: 8-bit characters, an equals sign and a
  // blank directly before a line end, which could be lost in transport if it were not encoded.
  job.body = "Grüße aus Köln = 100 € \r\nmerci";
  job.htmlBody = "<p>Grüße</p>";
  job.attachments = attachments;
  job.attachmentCount = 1;
  for (int n = 1; n <= 2; ++n) {
    LRecordingWaitHandler wait;
    // The same job is sent twice without a change, so a difference between the two identities can
    // only come from the sending itself.
    ASSERT_EQ(LSmtpSendMessage(&wait, job), 0) << wait.AllErrors();
  }
  ASSERT_TRUE(server.WaitForMessages(2, 5000));
  const std::string commands = server.Commands();
  EXPECT_EQ(commands.find("BODY=8BITMIME"), std::string::npos) << commands;
  // The server logs this word when 8-bit data reaches it although it never offered to take it.
  EXPECT_EQ(commands.find("8BIT-REFUSED"), std::string::npos) << commands;
  std::string ids[2];
  for (int n = 1; n <= 2; ++n) {
    std::string parsed;
    ASSERT_EQ(LParseMessageStrict(server.MessagePath(n), &parsed), 0) << parsed;
    EXPECT_NE(parsed.find("text: 'Grüße aus Köln = 100 € \\r\\nmerci"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("html: '<p>Grüße</p>"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("encoding: text/plain quoted-printable"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("part: application/pdf"), std::string::npos) << parsed;
    const size_t at = parsed.find("message-id: <");
    ASSERT_NE(at, std::string::npos) << parsed;
    // Takes the whole header line up to its line feed. Array positions start at 0, message numbers
    // at 1.
    ids[n - 1] = parsed.substr(at, parsed.find('\n', at) - at);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(SmtpClientTest, ImplicitTlsOnPort465) {
  LTestSmtpServer server;
  std::string folder = ServerFolder("srv");
  // The server also opens an ordinary port, and Start waits for that one. Port 465 is only an
  // additional listener.
  uint16_t plain = LTestFreePort();
  // Implicit TLS is recognised by port 465; skip where that port is taken or cannot be bound.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(465);
  inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  int one = 1;
  // Lets the trial succeed when old connections on the port are still winding down, which would
  // otherwise skip the test without need.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool free465 = bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  // The trial socket has to be closed before the server starts, or it would hold the port itself.
  close(s);
  if (!free465) GTEST_SKIP() << "port 465 cannot be bound here";
  ASSERT_TRUE(server.Start(folder,
                           {"--implicit", "465", s_certs + "/good.pem", s_certs + "/good.key", "--auth", "bob:pw"},
                           "127.0.0.1", plain));
  // Start has waited for the plain port only, so the TLS port needs a wait of its own.
  ASSERT_TRUE(LTestSmtpServer::WaitForPort("127.0.0.1", 465, 5000));
  // useTls is not set: the port alone must lead to TLS from the first byte.
  LSmtpJob job = Job("localhost:465");
  job.userName = "bob";
  job.password = "pw";
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSmtpSendMessage(&wait, job), 0) << wait.AllErrors();
  ASSERT_TRUE(server.WaitForMessages(1, 5000));
  std::string commands = server.Commands();
  // The second port speaks TLS only, so the sign-in it saw came over TLS.
  EXPECT_EQ(commands.find("STARTTLS"), std::string::npos) << commands;
  EXPECT_NE(commands.find("AUTH-ATTEMPT LOGIN"), std::string::npos) << commands;
}

// The session has to stop at the handshake. The user name and password must not go to a server
// whose identity could not be confirmed.
TEST_F(SmtpClientTest, UntrustedCertificateEndsBeforeAuth) {
  LTestSmtpServer server;
  std::vector<std::string> extra = StartTls("stranger");
  extra.insert(extra.end(), {"--auth", "bob:pw"});
  ASSERT_TRUE(server.Start(ServerFolder("srv"), extra));
  LSmtpJob job = Job("localhost:" + std::to_string(server.Port()));
  job.userName = "bob";
  job.password = "pw";
  job.useTls = true;
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  EXPECT_NE(wait.AllErrors().find("secure connection"), std::string::npos) << wait.AllErrors();
  std::string commands = server.Commands();
  // Matches both the command and the server's note of an attempt, so not even the start of a
  // sign-in took place.
  EXPECT_EQ(commands.find("AUTH"), std::string::npos) << commands;
  EXPECT_EQ(server.MessageCount(), 0);
}

// A server that does not offer STARTTLS (or strips it): with a user name nothing secret is sent,
// whether or not the user asked for TLS.
TEST_F(SmtpClientTest, NoStartTlsOfferedSendsNoPassword) {
  for (bool useTls : {true, false}) {
    // Declared before the server so that it is destroyed after it; the server's handler writes
    // into it.
    std::string received;
    LTestScriptedServer server([&received](int fd, const std::atomic<bool>& stop) {
      LTestScriptedServer::WriteAll(fd, "220 mail.test ESMTP\r\n");
      char buffer[512];
      while (!stop) {
        struct pollfd p = {fd, POLLIN, 0};
        // Waits at most 2 seconds for input and then gives up, so a client that falls silent
        // cannot hold the handler.
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
        // Answers EHLO once only. The marker added below contains "250", which makes the third
        // condition false from then on.
        if (received.find("EHLO") != std::string::npos && received.find("\r\n") != std::string::npos &&
            received.find("250") == std::string::npos) {
          // Offers sign-in but not STARTTLS, the situation in which a careless client would send
          // the password in the clear.
          LTestScriptedServer::WriteAll(fd, "250-mail.test\r\n250 AUTH LOGIN PLAIN\r\n");
          received += "[250]";
        }
        if (received.find("QUIT") != std::string::npos) break;
      }
    });
    LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
    job.userName = "bob";
    job.password = "topsecret";
    job.useTls = useTls;
    LRecordingWaitHandler wait;
    EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
    EXPECT_NE(wait.AllErrors().find("does not offer an encrypted connection"), std::string::npos) << wait.AllErrors();
    // The server's own offer is not stored in received, only the marker is, so "AUTH" could come
    // from nowhere but the client.
    EXPECT_EQ(received.find("AUTH"), std::string::npos) << received;
    EXPECT_EQ(received.find("dG9wc2VjcmV0"), std::string::npos) << received;  // the password in Base64
  }
}

// "Use TLS" without a user name, against aiosmtpd that offers no STARTTLS: the message is not sent
// in clear, and the reason names the server and the setting. Without "Use TLS" it goes.
TEST_F(SmtpClientTest, UseTlsWithoutStartTlsOfferedSendsNothing) {
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(ServerFolder("srv"), {}));
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  job.useTls = true;
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  EXPECT_NE(wait.AllErrors().find("does not offer an encrypted connection (STARTTLS), and the Email Settings ask for TLS"),
            std::string::npos)
      << wait.AllErrors();
  // Has to be checked before the second send, which does write MAIL FROM to the same log.
  EXPECT_EQ(server.Commands().find("MAIL FROM"), std::string::npos) << server.Commands();
  EXPECT_EQ(server.MessageCount(), 0);
  // Same server and same job, with only the setting changed, so the setting is what stopped the
  // first attempt.
  job.useTls = false;
  LRecordingWaitHandler plain;
  EXPECT_EQ(LSmtpSendMessage(&plain, job), 0) << plain.AllErrors();
  EXPECT_TRUE(server.WaitForMessages(1, 10000));
}

TEST_F(SmtpClientTest, RefusedRecipientStopsTheMessage) {
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(ServerFolder("srv"), {"--refuse", "bad@example.com"}));
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  // The good address comes first and is accepted. The refusal of the second must still stop
  // everything, or the message would reach some of the recipients while being reported as failed.
  job.to = "good@example.com,bad@example.com";
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  EXPECT_NE(wait.AllErrors().find("bad@example.com (550"), std::string::npos) << wait.AllErrors();
  EXPECT_NE(wait.AllErrors().find("Recipient address rejected"), std::string::npos) << wait.AllErrors();
  // Without DATA there is no message, so the accepted recipient gets nothing either.
  EXPECT_EQ(server.Commands().find("DATA"), std::string::npos);
  EXPECT_EQ(server.MessageCount(), 0);
}

TEST_F(SmtpClientTest, DataRefusalReportsTheServerText) {
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(ServerFolder("srv"), {"--data-reply", "552 5.3.4 Message size exceeds fixed limit"}));
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  // Code 552 is turned into a sentence for the user that includes the subject. The server's own
  // text is reported besides it.
  EXPECT_NE(wait.AllErrors().find("The email exceeds the size limits set for this account. (Subject Invoice)"),
            std::string::npos)
      << wait.AllErrors();
  EXPECT_NE(wait.AllErrors().find("Message size exceeds fixed limit"), std::string::npos);
}

// Scripted servers: each answers the client's lines in turn with the given replies.
struct ScriptCase {
  // Shown in the trace, so that a failure in the loop names its case.
  const char* name;
  std::vector<std::string> replies;  // the greeting first, then one per command
  const char* expected;              // part of the reported text
  // With a user name the client must sign in, which it may do only over an encrypted connection.
  bool withUser;
};

TEST_F(SmtpClientTest, ScriptedReplies) {
  const ScriptCase cases[] = {
      {"greeting 421", {"421 4.3.2 Service shutting down\r\n"}, "Mail server not responding: alice@example.com (421)", false},
      {"garbage greeting", {"hello there, this is not SMTP\r\n"}, "this is not SMTP", false},
      {"HELO 504", {"220 x\r\n", "504 bad name\r\n"}, "error code 504", false},
      {"MAIL FROM 530", {"220 x\r\n", "250 x\r\n", "530 5.7.0 Authentication required\r\n"},
       "(MAIL FROM not accepted). Please check your Email Settings. sender@example.org - (530 - 5.7.0 Authentication required)",
       false},
      {"EHLO unknown, HELO taken", {"220 x\r\n", "502 5.5.2 EHLO not implemented\r\n", "250 x\r\n", "530 5.7.0 no\r\n"},
       "(MAIL FROM not accepted). Please check your Email Settings. sender@example.org - (530 - 5.7.0 no)", false},
      {"DATA 503", {"220 x\r\n", "250 x\r\n", "250 ok\r\n", "250 ok\r\n", "503 5.5.1 Bad sequence\r\n"},
       "(DATA not accepted) (503): 5.5.1 Bad sequence", false},
      {"AUTH 530 over TLS-less", {"220 x\r\n", "250-x\r\n250 AUTH LOGIN\r\n"}, "does not offer an encrypted", true},
      {"closed after greeting", {"220 x\r\n"}, "failed while greeting it", false},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler below captures this by value, so it works on a copy of its own and shares
    // nothing with the test.
    std::vector<std::string> replies = c.replies;
    LTestScriptedServer server([replies](int fd, const std::atomic<bool>& stop) {
      size_t next = 0;
      // The greeting goes out without waiting for the client. In the case "closed after greeting"
      // it is the only reply, so the loop never runs and the handler returns at once.
      LTestScriptedServer::WriteAll(fd, replies[next++]);
      std::string line;
      char ch;
      while (!stop && next < replies.size()) {
        struct pollfd p = {fd, POLLIN, 0};
        // Reads single bytes, so each line feed is seen separately and brings exactly one reply.
        // For "MAIL FROM 530" the 250 answers EHLO and the 530 answers MAIL FROM.
        if (poll(&p, 1, 3000) <= 0 || read(fd, &ch, 1) != 1) break;
        line.push_back(ch);
        if (ch == '\n') {
          LTestScriptedServer::WriteAll(fd, replies[next++]);
          line.clear();
        }
      }
    });
    LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
    if (c.withUser) {
      job.userName = "bob";
      job.password = "pw";
    }
    LRecordingWaitHandler wait;
    EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
    EXPECT_NE(wait.AllErrors().find(c.expected), std::string::npos) << wait.AllErrors();
  }
}

TEST_F(SmtpClientTest, SilentServerTimesOutWithAText) {
  // Accepts the connection and sends nothing until the test ends, so only the client's own time
  // limit can finish the call.
  LTestScriptedServer server([](int, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  // Replaces the 5 seconds from Job to keep the test short.
  job.timeouts.replyMs = 300;
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  EXPECT_NE(wait.AllErrors().find("failed while waiting for its greeting"), std::string::npos) << wait.AllErrors();
}

TEST_F(SmtpClientTest, CancelDuringTheGreetingGivesOne) {
  LTestScriptedServer server([](int, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  LRecordingWaitHandler wait;
  // The recorder counts first and then compares, so three calls of Idle go on and the fourth
  // cancels, while the client is still waiting for the greeting.
  wait.cancelAfterIdle = 3;
  // 1 means cancelled by the user. It is kept apart from 2 so that callers show no error, and none
  // may be recorded.
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 1);
  EXPECT_TRUE(wait.errors.empty()) << wait.AllErrors();
}

// A cancel while the attachment goes out leaves the terminator unsent: nothing is delivered.
TEST_F(SmtpClientTest, CancelDuringTheAttachmentDeliversNothing) {
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(ServerFolder("srv"), {}));
  std::string big = PathOf("big.bin");
  // 8 << 20 is 8,388,608 bytes, enough for the transfer to be still going when the cancel comes.
  LTestWriteFile(big, std::string(8 << 20, 'z'));
  const char* attachments[] = {big.c_str()};
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
  job.attachments = attachments;
  job.attachmentCount = 1;
  LRecordingWaitHandler wait;
  // The 101st call of Idle cancels. It has to fall after DATA and before the end of the
  // attachment; the check for DATA below shows that it did not come too early.
  wait.cancelAfterIdle = 100;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 1);
  EXPECT_NE(server.Commands().find("DATA"), std::string::npos);
  // A message that is not delivered gives nothing to wait for, so the server gets 200 ms in which
  // a wrongly completed one would show up.
  usleep(200000);
  EXPECT_EQ(server.MessageCount(), 0);
}

// Bad input is refused before any connection is made.
TEST_F(SmtpClientTest, BadInputIsRefusedBeforeConnecting) {
  // Atomic because the server's handler counts while the test reads.
  std::atomic<int> connections{0};
  LTestScriptedServer server(
      [&connections](int, const std::atomic<bool>&) { ++connections; }, 20);
  std::string missing = PathOf("missing.pdf");
  const char* missingList[] = {missing.c_str()};
  // Only one field is bad in each case. The entries with line breaks try to add a header or an
  // SMTP command through an address or the subject.
  struct Case {
    const char* name;
    const char* to;
    const char* from;
    const char* subject;
    const char* const* attachments;
    const char* expected;
  } cases[] = {
      {"no at", "alice.example.com", "s@example.org", "x", nullptr, "Invalid email address to send to"},
      {"two at", "a@b@example.com", "s@example.org", "x", nullptr, "Invalid email address"},
      {"blank separated", "a@example.com b@example.com", "s@example.org", "x", nullptr, "Invalid email address"},
      {"CR LF in recipients", "a@example.com\r\nBcc: c@example.com", "s@example.org", "x", nullptr, "Invalid email"},
      {"injected RCPT", "a@example.com>\r\nRCPT TO:<c@example.com", "s@example.org", "x", nullptr, "Invalid email"},
      {"no sender", "a@example.com", "", "x", nullptr, "No sender address is set"},
      {"sender with CR LF", "a@example.com", "s@example.org\r\nRCPT TO:<x@y.com>", "x", nullptr, "not a valid email"},
      {"hostile subject", "a@example.com", "s@example.org", "Hi\r\nBcc: victim@example.com", nullptr,
       "subject of the email holds a line break"},
      {"NUL-free control in subject", "a@example.com", "s@example.org", "Hi\x1b[2J", nullptr, "control character"},
      {"missing attachment", "a@example.com", "s@example.org", "x", missingList, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The port belongs to a listening server, so a connection made too early would succeed and be
    // counted.
    LSmtpJob job = Job("127.0.0.1:" + std::to_string(server.Port()));
    job.to = c.to;
    job.from = c.from;
    job.subject = c.subject;
    job.attachments = c.attachments;
    job.attachmentCount = c.attachments ? 1 : 0;
    LRecordingWaitHandler wait;
    EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
    EXPECT_NE(wait.AllErrors().find(c.expected), std::string::npos) << wait.AllErrors();
  }
  // Checked once after all cases, since not one of them may have connected.
  EXPECT_EQ(connections.load(), 0);
}

TEST_F(SmtpClientTest, UnreachableAccountWithoutFallBack) {
  // A port that was free a moment ago and has no listener, so the connection is refused at once.
  uint16_t port = LTestFreePort();
  LSmtpJob job = Job("127.0.0.1:" + std::to_string(port));
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpSendMessage(&wait, job), 2);
  // The account server is named as it was entered, with its port, so the user can find the wrong
  // setting. The text also names the recipient.
  EXPECT_NE(wait.AllErrors().find("Unable to connect to mail server \"127.0.0.1:" + std::to_string(port) +
                                  "\" when sending an email to \"alice@example.com\"."),
            std::string::npos)
      << wait.AllErrors();
}

TEST_F(SmtpClientTest, ConnectionTestOfTheSettings) {
  LTestSmtpServer server;
  std::vector<std::string> extra = StartTls();
  extra.insert(extra.end(), {"--auth", "bob:pw"});
  ASSERT_TRUE(server.Start(ServerFolder("srv"), extra));
  std::string host = "localhost:" + std::to_string(server.Port());
  // The settings test takes a record of its own without recipient or text, as it only connects,
  // starts TLS and signs in.
  LSmtpTestRecord test;
  test.host = host.c_str();
  test.userName = "bob";
  test.password = "pw";
  test.from = "sender@example.org";
  test.useTls = true;
  test.timeouts.replyMs = 5000;
  LRecordingWaitHandler wait;
  EXPECT_EQ(LSmtpTestSettings(&wait, test), 0) << wait.AllErrors();
  // Only the password differs from the run that passed, so the refusal must come from the sign-in.
  test.password = "wrong";
  LRecordingWaitHandler refused;
  EXPECT_EQ(LSmtpTestSettings(&refused, test), 2);
  EXPECT_NE(refused.AllErrors().find("Email authentication username or password not accepted (535)"), std::string::npos)
      << refused.AllErrors();
  // Neither the good nor the refused test may leave a message behind.
  EXPECT_EQ(server.MessageCount(), 0);
}

}  // namespace
