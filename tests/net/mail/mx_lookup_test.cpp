// Direct delivery through MX records served by dnsmasq on a loopback port, with the resolver
// pointed at it: preference order, one session per recipient, every failure reported.
#include "net/mail/mx_lookup.h"

#include <gtest/gtest.h>

#include "net/mail/smtp_client.h"
#include "tests/net/mail/mail_peers.h"

namespace {

class MxLookupTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_smtpPort = LTestFreePort();
    m_dnsPort = LTestFreePort();
    // The options keep the machine's own resolver, hosts file and dnsmasq configuration out, so
    // only the records given here are answered.
    ASSERT_TRUE(m_dns.Start({"/usr/sbin/dnsmasq", "--no-daemon", "--port=" + std::to_string(m_dnsPort), "--listen-address=127.0.0.1",
                             "--bind-interfaces", "--no-resolv", "--no-hosts", "--conf-file=/dev/null", "--pid-file=",
                             "--user=root",
                             // Listed first but less preferred.
                             "--mx-host=pref.test,far.pref.test,20", "--mx-host=pref.test,near.pref.test,10",
                             "--host-record=far.pref.test,127.0.0.1", "--host-record=near.pref.test,127.0.0.2",
                             "--mx-host=down.test,mx.down.test,10", "--host-record=mx.down.test,127.0.0.3"},
                            PathOf("dnsmasq.log")));
    // dnsmasq answers once it is bound; wait for a first answer.
    uint32_t address = htonl(INADDR_LOOPBACK);
    // This setting lives outside the fixture, and TearDown has to put it back. The address is in
    // network byte order.
    LSetMailResolver(address, m_dnsPort, m_smtpPort);
    std::vector<LMxRecord> records;
    // Tries up to 100 times with 20 ms between tries. Running out is not reported here; the
    // assertions of the tests then fail instead.
    for (int i = 0; i < 100 && !LQueryMxRecords("pref.test", &records); ++i) usleep(20000);
  }
  void TearDown() override {
    // Goes back to no fixed resolver address, the standard DNS port 53 and no SMTP port override,
    // so that later tests in the same process do not ask a stopped server.
    LSetMailResolver(0, 53, 0);
    m_dns.Stop();
    LTempFolderTest::TearDown();
  }
  std::string Folder(const char* name) {
    std::string f = PathOf(name);
    mkdir(f.c_str(), 0700);
    return f;
  }
  // The host is left unset on purpose: without an account server the client looks up the
  // exchangers of each recipient's domain. The short times keep the case with a dead exchanger
  // quick.
  LSmtpJob Job(const char* to) {
    LSmtpJob job;
    job.to = to;
    job.from = "sender@example.org";
    job.subject = "Direct";
    job.body = "Hi\r\n";
    job.timeouts.connectMs = 1000;
    job.timeouts.replyMs = 5000;
    job.timeouts.directRetryPauseMs = 10;
    return job;
  }

  LTestPeerProcess m_dns;
  uint16_t m_smtpPort = 0;
  uint16_t m_dnsPort = 0;
};

TEST_F(MxLookupTest, RecordsComeInPreferenceOrder) {
  std::vector<LMxRecord> records;
  ASSERT_TRUE(LQueryMxRecords("pref.test", &records));
  ASSERT_EQ(records.size(), 2u);
  // The lower number is preferred, so 10 comes before 20 although dnsmasq was given them the other
  // way round.
  EXPECT_STREQ(records[0].host, "near.pref.test");
  EXPECT_EQ(records[0].preference, 10);
  EXPECT_STREQ(records[1].host, "far.pref.test");
  uint32_t address = 0;
  ASSERT_TRUE(LResolveMailHost("near.pref.test", &address));
  EXPECT_EQ(address, inet_addr("127.0.0.2"));
  EXPECT_FALSE(LQueryMxRecords("nothing.test", &records));
}

TEST_F(MxLookupTest, DirectDeliveryUsesThePreferredExchanger) {
  LTestSmtpServer near, far;
  ASSERT_TRUE(near.Start(Folder("near"), {}, "127.0.0.2", m_smtpPort));
  ASSERT_TRUE(far.Start(Folder("far"), {}, "127.0.0.1", m_smtpPort));
  LRecordingWaitHandler wait;
  ASSERT_EQ(LSmtpSendMessage(&wait, Job("bob@pref.test")), 0) << wait.AllErrors();
  EXPECT_TRUE(near.WaitForMessages(1, 5000));
  // Both servers would have accepted the message, so an empty far server shows that the order was
  // followed and that no second copy went out.
  EXPECT_EQ(far.MessageCount(), 0);
  // An exchanger is spoken to without signing in, as the job has no user name.
  EXPECT_EQ(near.Commands().find("AUTH"), std::string::npos);
}

TEST_F(MxLookupTest, EveryFailedRecipientIsReported) {
  LTestSmtpServer near;
  ASSERT_TRUE(near.Start(Folder("near"), {}, "127.0.0.2", m_smtpPort));
  LRecordingWaitHandler wait;
  // The failing domain is first: the later success must not hide it.
  EXPECT_EQ(LSmtpSendMessage(&wait, Job("ann@down.test, bob@pref.test")), 2);
  // The text names the domain of the recipient, not the exchanger mx.down.test that could not be
  // reached.
  EXPECT_NE(wait.AllErrors().find("Unable to connect to mail server \"down.test\"."), std::string::npos)
      << wait.AllErrors();
  EXPECT_TRUE(near.WaitForMessages(1, 5000));
  // The envelope lists the sender and then the recipients of this session, so ann must not appear
  // in it.
  EXPECT_EQ(near.Envelope(1), "sender@example.org\nbob@pref.test\n");
}

}  // namespace
