// Router port mapping: the readers of what routers send; a scripted python gateway on loopback for
// the fault answers (a SOAP fault, NAT off, a LOCATION on another address, noise, silence); and
// miniupnpd as a real router in network namespaces made by the test, with upnpc reading the
// mapping back.
#include "net/upnp_gateway.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/threads/wait_handler.h"
#include "net/local_address.h"
#include "tests/support/net_peers.h"
#include "tests/support/router_network.h"
#include "tests/support/temp_folder.h"

namespace {

// A text that does not parse is recorded as a failure, but the test goes on with whatever value is
// left in the variable.
uint32_t Address(const char* dotted) {
  uint32_t a = 0;
  EXPECT_TRUE(LParseDottedIPv4(dotted, &a)) << dotted;
  return a;
}

// A file that does not exist yet reads as an empty string, which lets tests poll a log before its
// writer has created it.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search moves on by one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(UpnpReaders, LocationMustNameTheAnsweringRouter) {
  const uint32_t router = Address("192.168.1.1");
  // The port is compared only for accepted rows. A location without a port gets 80, while 99999 is
  // beyond 16 bits, a space may not stand in the path, and 192.168.1.1.5 must not pass because it
  // begins with the router's address.
  struct Case {
    const char* location;
    bool accepted;
    uint16_t port;
  } cases[] = {
      {"http://192.168.1.1:5000/rootDesc.xml", true, 5000},
      {"HTTP://192.168.1.1/desc", true, 80},
      {"http://192.168.1.2:5000/rootDesc.xml", false, 0},  // another device's address
      {"http://router.local:5000/rootDesc.xml", false, 0},  // a name could resolve anywhere
      {"https://192.168.1.1/desc", false, 0},
      {"http://192.168.1.1:99999/desc", false, 0},
      {"http://192.168.1.1:80/de sc", false, 0},
      {"http://192.168.1.1.5/desc", false, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a port left from an earlier accepted location cannot satisfy the
    // check.
    uint16_t port = 0;
    LShortString path;
    EXPECT_EQ(LCheckGatewayLocation(c.location, router, &port, &path), c.accepted) << c.location;
    if (c.accepted) {
      EXPECT_EQ(port, c.port) << c.location;
    }
  }
  // The spaces on both sides of the value are dropped, and a reply without the header returns
  // false.
  LShortString location;
  ASSERT_TRUE(LReadSsdpLocation("HTTP/1.1 200 OK\r\nST: x\r\nLocation:  http://1.2.3.4/d.xml \r\n\r\n", &location));
  EXPECT_STREQ(location.c_str(), "http://1.2.3.4/d.xml");
  EXPECT_FALSE(LReadSsdpLocation("HTTP/1.1 200 OK\r\nST: x\r\n\r\n", &location));
}

TEST(UpnpReaders, ControlPathsAndSoapElements) {
  const uint32_t router = Address("10.0.0.1");
  // Two services, each with its own control URL: the first is on the router itself, the second on
  // another address, so a search that took the wrong service's URL would show.
  const std::string description =
      "<service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
      "<controlURL>http://10.0.0.1:49000/upnp/control/WANIPConn1</controlURL></service>"
      "<service><serviceType>urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType>"
      "<controlURL>http://10.0.0.9/ctl</controlURL></service>";
  LShortString path;
  // Only the path comes back; the host must match the router, and port 49000 is not part of the
  // result.
  ASSERT_TRUE(LFindControlPath(description, "WANIPConnection:1", router, &path));
  EXPECT_STREQ(path.c_str(), "/upnp/control/WANIPConn1");
  EXPECT_FALSE(LFindControlPath(description, "WANPPPConnection:1", router, &path));  // points elsewhere
  // The version belongs to the match: the description offers only WANIPConnection:1.
  EXPECT_FALSE(LFindControlPath(description, "WANIPConnection:2", router, &path));

  // Elements are found by local name: the prefix may be there or not, and a space before the
  // closing bracket is allowed. An empty element is found with an empty text, which differs from
  // not found, and a longer name with the same beginning does not match.
  LShortString text;
  ASSERT_TRUE(LSoapElementText("<m:R><NewExternalIPAddress>5.6.7.8</NewExternalIPAddress></m:R>", "NewExternalIPAddress", &text));
  EXPECT_STREQ(text.c_str(), "5.6.7.8");
  ASSERT_TRUE(LSoapElementText("<u:X><u:NewNATEnabled >1</u:NewNATEnabled></u:X>", "NewNATEnabled", &text));
  EXPECT_STREQ(text.c_str(), "1");
  ASSERT_TRUE(LSoapElementText("<NewExternalIPAddress/>", "NewExternalIPAddress", &text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(LSoapElementText("<NewExternalIPAddressX>1</NewExternalIPAddressX>", "NewExternalIPAddress", &text));
}

// Cancels from the n-th question on.
class CancelAfter : public LBlockingWaitHandler {
 public:
  explicit CancelAfter(int n) : m_left(n) {}
  // With n = 1 the first call brings the count to 0 and returns false; the second brings it to -1
  // and returns true, as do those after it.
  bool Idle() override { return --m_left < 0; }
  // A wait counts as a question as well, and once the count is used up it returns 1, the cancelled
  // result, without sleeping.
  int WaitForDescriptor(int fd, int timeoutMs) override {
    return Idle() ? 1 : LBlockingWaitHandler::WaitForDescriptor(fd, timeoutMs);
  }

 private:
  int m_left;
};

class ScriptedRouterTest : public LTempFolderTest {
 protected:
  // Runs the python router in the given mode and points the options at it. The script announces
  // itself through the ready file, which holds its UDP and HTTP port numbers; the HTTP port is
  // only checked to be there, since the code under test has to learn it from the router's answer.
  void Start(const char* mode) {
    m_ready = Folder() + "/ready";
    m_log = Folder() + "/router.log";
    ASSERT_TRUE(m_router.Start({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/net/upnp_router.py", mode,
                                m_ready, m_log},
                               Folder() + "/python.log"));
    // Waits about five seconds at most; if the file never comes, the sscanf below fails and shows
    // python's own output.
    for (int i = 0; i < 500 && access(m_ready.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int udp = 0, http = 0;
    ASSERT_EQ(sscanf(ReadText(m_ready).c_str(), "%d %d", &udp, &http), 2) << ReadText(Folder() + "/python.log");
    m_options.searchAddress = "127.0.0.1";
    m_options.searchPort = static_cast<uint16_t>(udp);
    // Three searches of 150 ms keep the cases in which no usable answer comes to about half a
    // second.
    m_options.searchTries = 3;
    m_options.searchWaitMs = 150;
    m_options.soapTimeoutMs = 5000;
    m_mapping.internalClient = Address("127.0.0.1");
    // The two ports differ so that swapping them would show in the logged request.
    m_mapping.internalPort = 8443;
    m_mapping.externalPort = 443;
  }
  // Reads the file anew on each call, because the router goes on writing to it.
  std::string Log() { return ReadText(m_log); }

  LTestPeerProcess m_router;
  std::string m_ready, m_log;
  LUpnpOptions m_options;
  LPortMapping m_mapping;
};

TEST_F(ScriptedRouterTest, MapsTheSecurePortWithALeaseAndRemovesIt) {
  Start("ok");
  LBlockingWaitHandler wait;
  LPortMappingOutcome outcome;
  ASSERT_EQ(LMapPortOnRouter(&wait, m_mapping, m_options, &outcome), 0) << Log();
  EXPECT_STREQ(outcome.externalAddress.c_str(), "5.6.7.8");
  EXPECT_FALSE(outcome.refused);
  EXPECT_STREQ(outcome.gateway.controlPath.c_str(), "/ctl/IPConn");
  const std::string log = Log();
  // One unbroken text is looked for, so the order of the elements is checked along with their
  // values.
  EXPECT_NE(log.find("<NewExternalPort>443</NewExternalPort><NewProtocol>TCP</NewProtocol><NewInternalPort>8443"
                     "</NewInternalPort><NewInternalClient>127.0.0.1</NewInternalClient>"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("<NewLeaseDuration>86400</NewLeaseDuration>"), std::string::npos) << log;
  // NAT must be asked about before the mapping is added. A missing status request gives npos, the
  // largest value, and so fails here too.
  EXPECT_LT(log.find("SOAP GetNATRSIPStatus"), log.find("SOAP AddPortMapping"));
  // Deletion goes to the gateway that the mapping call found and names the external port, not the
  // internal one.
  ASSERT_EQ(LDeleteRouterPortMapping(&wait, outcome.gateway, 443, false, m_options), 0);
  EXPECT_NE(Log().find("SOAP DeletePortMapping <u:DeletePortMapping"), std::string::npos);
}

TEST_F(ScriptedRouterTest, FaultAnswersMapNothing) {
  // Result 0 is a mapping made and 2 a failure; refused is set only when the router itself answers
  // AddPortMapping with a fault. With NAT off the description is read but no mapping is requested,
  // and the last three modes give no location that may be fetched. The v1 row is the one that
  // succeeds.
  struct Case {
    const char* mode;
    int result;
    bool refused;
    bool fetched;  // the description was asked for
    bool added;    // AddPortMapping was called
  } cases[] = {
      {"v1", 0, false, true, true},  // the PPP service of a DSL router
      {"fault", 2, true, true, true},
      {"natoff", 2, false, true, false},
      {"elsewhere", 2, false, false, false},
      {"nolocation", 2, false, false, false},
      {"garbage", 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The old router's files must go before the next start: a ready file left behind would end the
    // wait at once and hand over the old ports, and an old log would show requests from the row
    // before.
    m_router.Stop();
    unlink((Folder() + "/ready").c_str());
    unlink((Folder() + "/router.log").c_str());
    Start(c.mode);
    LBlockingWaitHandler wait;
    LPortMappingOutcome outcome;
    EXPECT_EQ(LMapPortOnRouter(&wait, m_mapping, m_options, &outcome), c.result);
    EXPECT_EQ(outcome.refused, c.refused);
    const std::string log = Log();
    EXPECT_EQ(log.find("GET /rootDesc.xml") != std::string::npos, c.fetched) << log;
    EXPECT_EQ(log.find("SOAP AddPortMapping") != std::string::npos, c.added) << log;
    // A router that failed once is not asked again for the later searches.
    EXPECT_LE(Count(log, "GET /rootDesc.xml"), 1u) << log;
  }
}

TEST_F(ScriptedRouterTest, ARouterThatNeverAnswersGetsEverySearchThenGivesUpAndACancelStopsAtOnce) {
  Start("silent");
  LBlockingWaitHandler wait;
  LPortMappingOutcome outcome;
  EXPECT_EQ(LMapPortOnRouter(&wait, m_mapping, m_options, &outcome), 2);
  // The router writes its log in its own process and may lag behind the call, so the third search
  // gets up to a second to appear.
  for (int i = 0; i < 100 && Count(Log(), "SEARCH") < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Count(Log(), "SEARCH"), 3u);

  // A thousand searches of 60 seconds would take more than 16 hours, so only the cancel can end
  // this call in time; its result is 1, not the 2 of giving up.
  m_options.searchTries = 1000;
  m_options.searchWaitMs = 60000;
  CancelAfter cancel(1);
  EXPECT_EQ(LMapPortOnRouter(&cancel, m_mapping, m_options, &outcome), 1);
}

// ---- miniupnpd in network namespaces ----

class MiniupnpdTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    // The base comes first because the network is built in the folder it provides.
    LTempFolderTest::SetUp();
    std::string whyNot;
    // A machine where the namespaces cannot be made skips the test, but a daemon that will not
    // start in a finished network is a failure.
    if (!m_network.Make(Folder(), &whyNot)) GTEST_SKIP() << whyNot;
    ASSERT_TRUE(m_network.StartDaemon()) << m_network.DaemonLog();
  }
  LTestRouterNetwork m_network;
};

TEST_F(MiniupnpdTest, TheRouterHoldsTheMappingWithItsLeaseUntilItIsRemoved) {
  LUpnpOptions options;
  options.searchTries = 3;
  LPortMapping mapping;  // the client's own address is found from the route to the router
  mapping.internalPort = 8443;
  mapping.externalPort = 8443;
  LPortMappingOutcome outcome;
  // Starts as neither success nor a known failure, so a call that never ran cannot pass for one
  // that did.
  int rc = -1;
  // The call has to run inside the client's namespace to reach the router. It hands back rc and
  // outcome through captured references, so it must run in this process's memory.
  ASSERT_TRUE(m_network.InClient([&] {
    LBlockingWaitHandler wait;
    rc = LMapPortOnRouter(&wait, mapping, options, &outcome);
  }));
  ASSERT_EQ(rc, 0) << m_network.DaemonLog();
  EXPECT_STREQ(outcome.externalAddress.c_str(), "5.6.7.8");
  std::string listed = m_network.ListMappings();
  EXPECT_NE(listed.find("TCP  8443->192.168.77.2:8443  'Quillmere Accounting Software TCP Redirection'"), std::string::npos) << listed;
  // The lease runs: what is left of one day, never a permanent 0.
  const size_t at = listed.find("Redirection' '' ");
  ASSERT_NE(at, std::string::npos) << listed;
  // The text searched for is 16 characters long, so the number right behind it is the remaining
  // lease. If no number stood there, atoi would give 0 and the next check would fail.
  const int left = atoi(listed.c_str() + at + 16);
  // Leaves almost 400 seconds for the time between making the mapping and listing it.
  EXPECT_GT(left, 86000);
  EXPECT_LE(left, 86400);

  ASSERT_TRUE(m_network.InClient([&] {
    LBlockingWaitHandler wait;
    rc = LDeleteRouterPortMapping(&wait, outcome.gateway, 8443, false, options);
  }));
  EXPECT_EQ(rc, 0);
  // The router is asked again, so the removal is confirmed by its own table and not only by the
  // result code.
  listed = m_network.ListMappings();
  EXPECT_EQ(listed.find("8443->"), std::string::npos) << listed;
}

}  // namespace
