// Public access: what the answers of a public-address test service mean (an unreachable or lying
// service never counts as success), the refusal of public access without a usable certificate,
// and the routing test against miniupnpd in network namespaces: the secure port mapped with its
// lease and the outcome in the Routing settings, the public-port thread renewing and removing
// the mapping, a router that never answers, and a computer with a public address of its own.
#include "app/service/public_access.h"

#include <gtest/gtest.h>

#include <mutex>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "tests/app/program_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/support/router_network.h"
#include "tests/support/temp_folder.h"

namespace {

// A missing setting reads back as an empty string, so a check against "" passes both for a key
// that was never written and for one written empty.
std::string PublicAccessSetting(const char* section, const char* key) {
  LShortString value;
  LGetSetting(section, key, "", &value);
  return value.c_str();
}

// ASSERT_TRUE returns from this helper only: a failed write is reported as a fatal failure, but
// the calling test runs on to its next line.
void SetValue(const char* section, const char* key, const std::string& value) {
  ASSERT_TRUE(LSetCurrentUserSetting(section, key, value.c_str()));
}

// A test service that answers every request with the same bytes and keeps the request lines.
class TestService {
 public:
  // The handler keeps its own copy of reply, because it runs for later connections, long after the
  // constructor's argument is gone.
  explicit TestService(std::string reply, int connections = 8)
      : m_server(
            [this, reply](int fd, const std::atomic<bool>&) {
              const std::string head = LTestScriptedServer::ReadHead(fd);
              {
                // The handler and Requests() share m_requests, so both take the lock; the test may
                // read the list while a connection is still being handled.
                std::lock_guard<std::mutex> hold(m_mutex);
                // Keeps the text up to the first line break, without the headers. When the head
                // holds no line break, find gives npos and substr keeps all of it.
                m_requests += head.substr(0, head.find("\r\n")) + "\n";
              }
              LTestScriptedServer::WriteAll(fd, reply);
            },
            connections) {}
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/cgi-bin/pingme.exe"; }
  std::string Requests() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
  }

 private:
  std::mutex m_mutex;
  std::string m_requests;
  // Declared last on purpose of order: members are built in this order and destroyed in reverse,
  // so the mutex and the list exist before the handler can run and are still there while the
  // server shuts down.
  LTestScriptedServer m_server;
};

class PublicAccessTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    // The tests check for settings that were never written, so whatever an earlier test stored
    // under these keys has to go first.
    for (const char* key : {"Enabled", "Port", "PublicEnabled", "PublicPort", "AutoRouting", "CertificateFile", "KeyFile"}) {
      LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
    }
    for (const char* key : {"LocalAddressMode", "PublicAddressMode", "StaticIPAddress", "DomainName", "Tested", "Error",
                            "ErrorKB", "UpdateuPNP", "TestService"}) {
      LDeleteSettingForUser(LSettingsUser::kCurrent, "Routing", key);
    }
    m_options.testServiceTimeoutMs = 3000;
    m_options.upnp.searchTries = 3;
    m_options.upnp.searchWaitMs = 300;
    m_options.upnp.soapTimeoutMs = 5000;
  }

  // Web access on with a certificate, plain port 18080 and the secure port 18443.
  void ReadyForPublicAccess() {
    // PublicEnabled is left unset here, so a test can tell whether the code under test switched it
    // on. A failure here ends this helper, not the test that called it.
    ASSERT_TRUE(LTestMakeCertificates(Folder()));
    SetValue("WebServer", "Enabled", "1");
    SetValue("WebServer", "Port", "18080");
    SetValue("WebServer", "PublicPort", "18443");
    SetValue("WebServer", "CertificateFile", Folder() + "/good.pem");
    SetValue("WebServer", "KeyFile", Folder() + "/good.key");
  }

  LPublicAccessOptions m_options;
};

TEST_F(PublicAccessTest, TestServiceAnswersAndTheirMeaning) {
  const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
  // One reply serves both calls of a case, so each row also shows that an IP line is no verdict on
  // the port and a CONNECT line yields no address. detect is the expected return value: 0 with an
  // address found, 2 with none.
  struct Case {
    std::string reply;
    int detect;
    const char* address;
    LPortTestResult port;
  } cases[] = {
      {ok + "hello\nIP 5.6.7.8\r\n", 0, "5.6.7.8", LPortTestResult::kNotTested},
      {ok + "\nIP 192.168.1.4\r\n", 2, "", LPortTestResult::kNotTested},  // a private address is no public one
      {ok + "\nIP 5.6.7.300\r\n", 2, "", LPortTestResult::kNotTested},
      {"HTTP/1.0 500 Oops\r\n\r\n\nIP 5.6.7.8\r\n\nCONNECT 5.6.7.8\r\n", 2, "", LPortTestResult::kNotTested},
      {ok + "\nCONNECT 5.6.7.8\r\n", 2, "", LPortTestResult::kReachable},
      {ok + "\nNOCONNECT 5.6.7.8\r\n", 2, "", LPortTestResult::kNotReachable},
      {ok + "\x01\x02 CONNECT everything\r\n", 2, "", LPortTestResult::kNotTested},
  };
  LBlockingWaitHandler wait;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new service for each case starts with an empty request list, which lets the check below
    // compare the whole list instead of searching it.
    TestService service(c.reply);
    SetValue("Routing", "TestService", service.Url());
    LShortString address;
    EXPECT_EQ(LDetectPublicAddress(&wait, &address, m_options), c.detect);
    EXPECT_STREQ(address.c_str(), c.address);
    EXPECT_EQ(LTestPublicPort(&wait, 8443, &address, m_options), c.port);
    // The port is asked about even when the detection before it found nothing, and each call sends
    // one request: a failed answer such as the 500 is not tried again.
    EXPECT_EQ(service.Requests(), "GET /cgi-bin/pingme.exe HTTP/1.0\nGET /cgi-bin/pingme.exe?port=8443 HTTP/1.0\n");
  }
  // Without a test service, or with one that cannot be reached, nothing is found or passed.
  for (const std::string& url : {std::string(), "http://127.0.0.1:" + std::to_string(LTestFreePort()) + "/x"}) {
    // The empty address stands for no service set; the other names a free port on which nothing
    // was started, so the connection itself fails.
    SetValue("Routing", "TestService", url);
    LShortString address;
    EXPECT_EQ(LDetectPublicAddress(&wait, &address, m_options), 2) << url;
    EXPECT_EQ(LTestPublicPort(&wait, 8443, &address, m_options), LPortTestResult::kNotTested) << url;
  }
}

TEST_F(PublicAccessTest, PublicAccessNeedsAUsableCertificateAndASecurePortOfItsOwn) {
  LShortString message;
  // SetUp removed both certificate settings, so this first refusal has to name the keys to fill
  // in.
  EXPECT_FALSE(SetWebServerPublicEnabled(true, &message));
  EXPECT_NE(std::string(message.c_str()).find("set WebServer/CertificateFile and WebServer/KeyFile"), std::string::npos)
      << message.c_str();
  // Empty rather than "0": a refused switch writes nothing at all.
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "");

  ReadyForPublicAccess();
  SetValue("WebServer", "KeyFile", Folder() + "/wrong.key");  // not the certificate's key
  EXPECT_FALSE(SetWebServerPublicEnabled(true, &message));
  EXPECT_NE(std::string(message.c_str()).find("cannot be used"), std::string::npos) << message.c_str();

  SetValue("WebServer", "KeyFile", Folder() + "/good.key");
  // The certificate and key now match, so the one thing left to refuse is the secure port being
  // the plain port, 18080.
  SetValue("WebServer", "PublicPort", "18080");
  EXPECT_FALSE(SetWebServerPublicEnabled(true, &message));
  EXPECT_NE(std::string(message.c_str()).find("WebServer/PublicPort"), std::string::npos) << message.c_str();
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "");

  SetValue("WebServer", "PublicPort", "18443");
  EXPECT_TRUE(SetWebServerPublicEnabled(true, &message)) << message.c_str();
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "1");
  EXPECT_TRUE(SetWebServerPublicEnabled(false, &message));
  // Switching off stores "0", which differs from the empty value of a switch that was never
  // touched.
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "0");

  // The wizard refuses to map anything without a certificate and says why.
  SetValue("WebServer", "CertificateFile", "");
  LBlockingWaitHandler wait;
  // The certificate check has to come before any router work: this test has no router network, and
  // AutoRouting must stay unwritten.
  EXPECT_EQ(LRunRoutingWizard(&wait, m_options, nullptr), 2);
  EXPECT_NE(PublicAccessSetting("Routing", "Error").find("served over TLS only"), std::string::npos);
  EXPECT_EQ(PublicAccessSetting("WebServer", "AutoRouting"), "");
}

class PublicAccessProgramTest : public LProgramTest {};

TEST_F(PublicAccessProgramTest, TheTerminalFormSaysWhatToConfigureFirst) {
  for (const char* key : {"Enabled", "PublicEnabled", "CertificateFile", "KeyFile", "PublicPort"}) {
    LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
  }
  std::string out;
  // Exit code 1 is a valid command that was refused; the unknown word "maybe" below gives 2.
  EXPECT_EQ(Run({"-webaccess", "public", "on"}, &out), 1);
  EXPECT_NE(out.find("served over TLS only: set WebServer/CertificateFile and WebServer/KeyFile"), std::string::npos) << out;
  EXPECT_EQ(Run({"-webaccess", "routing"}, &out), 1);
  EXPECT_NE(out.find("access from the internet is off"), std::string::npos) << out;
  EXPECT_EQ(Run({"-webaccess", "public", "maybe"}, &out), 2);

  ASSERT_TRUE(LTestMakeCertificates(Folder()));
  Set("WebServer", "CertificateFile", Folder() + "/good.pem");
  Set("WebServer", "KeyFile", Folder() + "/good.key");
  Set("WebServer", "PublicPort", "18443");
  // WebServer/Enabled was deleted above and not set again, so public access can be switched on
  // while it is unset.
  EXPECT_EQ(Run({"-webaccess", "public", "on"}, &out), 0) << out;
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "1");
  EXPECT_EQ(Run({"-webaccess", "public", "off"}, &out), 0) << out;
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicEnabled"), "0");
}

class RoutingNetworkTest : public PublicAccessTest {
 protected:
  void SetUp() override {
    PublicAccessTest::SetUp();
    std::string whyNot;
    // GTEST_SKIP returns from SetUp and the test body is then not run, so a machine that cannot
    // build the network reports a skip with the reason instead of a failure.
    if (!m_network.Make(Folder(), &whyNot)) GTEST_SKIP() << whyNot;
  }
  LTestRouterNetwork m_network;
};

TEST_F(RoutingNetworkTest, TheWizardMapsTheSecurePortAndThePublicPortThreadRenewsAndRemovesIt) {
  ASSERT_TRUE(m_network.StartDaemon()) << m_network.DaemonLog();
  ReadyForPublicAccess();
  // Starts at a value the wizard is not expected to return, so a lambda that never ran cannot pass
  // for a success.
  int rc = -1;
  std::string requests;
  LUpnpGateway mapped;
  ASSERT_TRUE(m_network.InClient([&] {
    TestService service("HTTP/1.0 200 OK\r\n\r\n\nCONNECT 5.6.7.8\r\n");
    SetValue("Routing", "TestService", service.Url());
    LBlockingWaitHandler wait;
    rc = LRunRoutingWizard(&wait, m_options, &mapped);
    requests = service.Requests();
  }));
  ASSERT_EQ(rc, 0) << m_network.DaemonLog();
  // Only the port test reached the service; the wizard did not ask it for the public address.
  EXPECT_EQ(requests, "GET /cgi-bin/pingme.exe?port=18443 HTTP/1.0\n");
  EXPECT_EQ(PublicAccessSetting("WebServer", "AutoRouting"), "1");
  EXPECT_EQ(PublicAccessSetting("WebServer", "PublicPort"), "18443");
  EXPECT_EQ(PublicAccessSetting("Routing", "UpdateuPNP"), "1");
  EXPECT_EQ(PublicAccessSetting("Routing", "StaticIPAddress"), "5.6.7.8");
  EXPECT_EQ(PublicAccessSetting("Routing", "LocalAddressMode"), "0");
  EXPECT_EQ(PublicAccessSetting("Routing", "Tested"), "1");
  EXPECT_EQ(PublicAccessSetting("Routing", "Error"), "");
  std::string listed = m_network.ListMappings();
  EXPECT_NE(listed.find("TCP 18443->192.168.77.2:18443"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("18080"), std::string::npos) << listed;  // the plain port is never mapped

  // The refresh renews the mapping and notices a changed public address.
  SetValue("Routing", "StaticIPAddress", "9.9.9.9");
  // mapped still holds the gateway the wizard filled in and is handed to the refresh, which must
  // leave it with an address.
  ASSERT_TRUE(m_network.InClient([&] {
    LBlockingWaitHandler wait;
    rc = LRefreshRouterMapping(&wait, 18443, 18443, m_options, &mapped);
  }));
  EXPECT_EQ(rc, 0);
  EXPECT_NE(mapped.address, 0u);
  EXPECT_EQ(PublicAccessSetting("Routing", "StaticIPAddress"), "5.6.7.8");
  // A changed address is recorded as an error entry although the refresh itself returned 0 and
  // stored the new address.
  EXPECT_EQ(PublicAccessSetting("Routing", "ErrorKB"), "10220");

  // The service's thread renews on its own (the address now stays the same, so the error goes)
  // and removes the mapping from the router when it is stopped.
  LPublicAccessOptions options = m_options;
  options.renewMs = 100;
  int passes = 0;
  ASSERT_TRUE(m_network.InClient([&] {
    LPublicPortThread thread(options);
    thread.Start(20);
    // Waits for two passes, at most 1000 times 10 ms, about ten seconds; a thread that never
    // renews then fails the count below instead of hanging the test.
    for (int i = 0; i < 1000 && thread.Passes() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    passes = thread.Passes();
    // Shows that a mapping was held just before the stop; without this the empty listing
    // afterwards would prove nothing.
    EXPECT_NE(thread.Mapped().address, 0u);
    // Stopped while still in the client's namespace, from which the router can be reached, and
    // waited for, so that the listing below is taken after the removal.
    thread.StopAndWait();
  }));
  EXPECT_GE(passes, 2);
  EXPECT_EQ(PublicAccessSetting("Routing", "Error"), "");
  listed = m_network.ListMappings();
  EXPECT_EQ(listed.find("18443->"), std::string::npos) << listed;
}

TEST_F(RoutingNetworkTest, ARouterThatNeverAnswersLeavesTheManualConfigurationMessage) {
  ReadyForPublicAccess();
  // StartDaemon is not called here, so the search runs through all its tries; fewer and shorter
  // ones than in SetUp keep the test quick.
  m_options.upnp.searchTries = 2;
  m_options.upnp.searchWaitMs = 100;
  int rc = -1;
  ASSERT_TRUE(m_network.InClient([&] {
    LBlockingWaitHandler wait;
    uint16_t publicPort = 18443;
    rc = LRunRoutingTest(&wait, 18443, &publicPort, m_options, nullptr);
  }));
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(PublicAccessSetting("Routing", "Error"),
            "Router configuration required. Please log into your router and add TCP/IP port forwarding from public "
            "port 18443 to 192.168.77.2 port 18443.");
  EXPECT_EQ(PublicAccessSetting("Routing", "ErrorKB"), "10046");
  EXPECT_EQ(PublicAccessSetting("Routing", "UpdateuPNP"), "");  // no test service: no address was found to store
}

TEST_F(RoutingNetworkTest, AComputerWithItsOwnPublicAddressTriesNoRouter) {
  // The rows run in order on the same settings: the second expects an empty Error and ErrorKB
  // after the first stored both, so a passed test must clear an earlier failure.
  struct Case {
    const char* reply;  // of the test service; null: none is set
    const char* error;
    const char* article;
    const char* tested;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\n\nNOCONNECT 5.6.7.8\r\n",
       "Connection test failed. Please check your firewall settings that it is not blocking TCP/IP port 18443.", "10221", "1"},
      {"HTTP/1.0 200 OK\r\n\r\n\nCONNECT 5.6.7.8\r\n", "", "", "1"},
      {nullptr,
       "The connection to port 18443 was not tested: no public-address test service is set (Routing/TestService) or it "
       "could not be reached.",
       "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    int rc = -1;
    // The router's own namespace has the public address 5.6.7.8 on an interface.
    ASSERT_TRUE(m_network.InRouter([&] {
      // Declared outside the if so that the service lives until the routing test has returned.
      std::unique_ptr<TestService> service;
      if (c.reply) service = std::make_unique<TestService>(c.reply);
      // Written in every case, also as an empty value: SetUp ran once for the whole test, and the
      // last case would otherwise find the address of the service before it.
      SetValue("Routing", "TestService", service ? service->Url() : "");
      LBlockingWaitHandler wait;
      uint16_t publicPort = 18443;
      rc = LRunRoutingTest(&wait, 18443, &publicPort, m_options, nullptr);
    }));
    // An empty expected error means success: its first character is the terminating zero, which
    // gives 0, while any message text gives 2.
    EXPECT_EQ(rc, c.error[0] ? 2 : 0);
    EXPECT_EQ(PublicAccessSetting("Routing", "Error"), c.error);
    EXPECT_EQ(PublicAccessSetting("Routing", "ErrorKB"), c.article);
    EXPECT_EQ(PublicAccessSetting("Routing", "Tested"), c.tested);
    // "0" because no router mapping was made that would need renewing; the wizard test, which maps
    // a port, expects "1".
    EXPECT_EQ(PublicAccessSetting("Routing", "UpdateuPNP"), "0");
    // Holds in the last case too, where no service is set, so the address comes from the
    // computer's own interface and not from a reply.
    EXPECT_EQ(PublicAccessSetting("Routing", "StaticIPAddress"), "5.6.7.8");
  }
}

}  // namespace
