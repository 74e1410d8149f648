// The stock server's location list against a scripted server on loopback: the request the server
// sees (the key sent as the protocol asks, never stored plain), a quoted name with a comma as one
// location, "Connection rejected", "Locations Not Supported", and a server that is not there; and
// the currency symbol and name kept together.
#include "options/stock_locations.h"

#include <string>
#include <vector>

#include "contacts/item_sync.h"
#include "foundation/threads/wait_handler.h"
#include "options/settings_pages.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/support/net_peers.h"

namespace {

class StockLocationsTest : public LDocumentsTest {
 protected:
  void Connect(uint16_t port) {
    Write("Misc", "Options", "ClientEnabled=1&ServerAddress=127.0.0.1&ServerPort=" + std::to_string(port));
    ASSERT_TRUE(LSetClientAuthKey(m_profile, "k3y&x"));
  }
  int Request(std::vector<std::string>* locations, std::string* error) {
    LBlockingWaitHandler wait;
    return RequestLocationList(&wait, m_profile, locations, error, 5000);
  }
};

TEST_F(StockLocationsTest, TheServersAnswersBecomeLocationsOrTheirRefusal) {
  struct Case {
    const char* answer;
    int result;
    std::vector<std::string> locations;
    const char* error;
  } cases[] = {
      {"\"North, Main\",South , \"Dock \"\"B\"\"\"\r\n", 0, {"North, Main", "South", "Dock \"B\""}, ""},
      {"Connection rejected: wrong access code", 2, {}, "Connection rejected: wrong access code"},
      {"Locations Not Supported", 0, {}, ""},
  };
  for (const Case& c : cases) {
    std::string head;
    LTestScriptedServer server([&](int fd, const std::atomic<bool>&) {
      head = LTestScriptedServer::ReadHead(fd);
      LTestScriptedServer::WriteAll(fd, c.answer);
    });
    Connect(server.Port());
    std::vector<std::string> locations;
    std::string error;
    EXPECT_EQ(Request(&locations, &error), c.result) << c.answer;
    EXPECT_EQ(locations, c.locations) << c.answer;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(head.rfind("GET /link-locreq?auth=k3y%26x HTTP/1.0\r\n", 0), 0u) << head;
  }
  EXPECT_EQ(Text("Misc", "Options", "ClientAuthKey").find("k3y"), std::string::npos);
}

TEST_F(StockLocationsTest, AServerThatIsNotThereIsNamedWithItsPort) {
  const uint16_t port = LTestFreePort();
  Connect(port);
  std::vector<std::string> locations;
  std::string error;
  EXPECT_EQ(Request(&locations, &error), 2);
  EXPECT_EQ(error, "Unable to connect to 127.0.0.1 through port " + std::to_string(port) + ".");
}

TEST(CurrencyPairsTest, SymbolAndNameFollowEachOther) {
  EXPECT_STREQ(LCurrencyNameForSymbol("£", "Dollars"), "Pound");
  EXPECT_EQ(LCurrencySymbolForName("Dollar", "$"), nullptr);  // the pair exists
  EXPECT_EQ(LCurrencySymbolForName("Krona", "kr"), nullptr);
  EXPECT_STREQ(LCurrencySymbolForName("Svenska kronor", "kr"), " kr");
  EXPECT_EQ(LCurrencyNameForSymbol("XYZ", "Dollars"), nullptr);
  EXPECT_EQ(LCurrencyNameForSymbol("", "Dollars"), nullptr);
}

}  // namespace
