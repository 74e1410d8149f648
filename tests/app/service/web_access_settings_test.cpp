// The web access settings: port texts, the refusal of ports out of range, and the address texts.
#include "app/service/web_access_settings.h"

#include <gtest/gtest.h>

#include "foundation/settings/settings_store.h"

namespace {

TEST(WebPortTest, EmptyAndZeroMeanTheDefaultAndNumbersOutOfRangeAreRefused) {
  struct Case {
    // The text is repeated in the failure message, so a failing row can be told from the others.
    const char* text;
    bool ok;
    uint16_t port;
  };
  // 65535 is the largest value a uint16_t holds. 65536 cut to 16 bits would be 0, so the range has
  // to be checked before narrowing. The twenty nines do not fit in 64 bits either. The port 0 in
  // the refused rows is never compared.
  const Case cases[] = {{"", true, 1098},      {"0", true, 1098},     {" 8080", true, 8080}, {"65535", true, 65535},
                        {"65536", false, 0},   {"-1", false, 0},      {"99999999999999999999", false, 0},
                        {"80", true, 80}};
  for (const Case& c : cases) {
    uint16_t port = 0;
    EXPECT_EQ(LParseWebPort(c.text, 1098, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

class WebAccessSettingsTest : public ::testing::Test {
 protected:
  // Stored settings outlast a single test, so the keys these tests write are deleted first. The
  // expected default port 1098 and the check that StaticIPAddress is absent both depend on this.
  void SetUp() override {
    for (const char* key : {"Enabled", "Port", "PublicEnabled", "PublicPort"}) LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
    for (const char* key : {"LocalAddressMode", "PublicAddressMode", "StaticIPAddress", "DomainName"}) {
      LDeleteSettingForUser(LSettingsUser::kCurrent, "Routing", key);
    }
  }
  static std::string Text(void (*get)(LShortString&)) {
    LShortString out;
    get(out);
    return out.c_str();
  }
};

TEST_F(WebAccessSettingsTest, ReadingRefusesAPortOutOfRangeWithAMessage) {
  LWebAccessSettings settings;
  LShortString error;
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "Enabled", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "Port", "2000"));
  ASSERT_TRUE(LReadWebAccessSettings(&settings, &error));
  EXPECT_TRUE(settings.enabled);
  EXPECT_EQ(settings.port, 2000);
  EXPECT_EQ(settings.publicPort, 2000);  // the public port falls back to the port
  // Port still holds the valid 2000, so the refusal can only come from PublicPort.
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "PublicPort", "70000"));
  EXPECT_FALSE(LReadWebAccessSettings(&settings, &error));
  EXPECT_STREQ(error.c_str(), "The web access setting WebServer/PublicPort (70000) is not a port from 1 to 65535.");
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "Enabled", "0"));
  EXPECT_FALSE(IsWebServerEnabled());
}

TEST_F(WebAccessSettingsTest, AddressTextsCarryThePortUnlessItIs80) {
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "PublicAddressMode", "2"));
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "DomainName", "books.example.com"));
  EXPECT_EQ(Text(LGetPublicServerAddress), "books.example.com:1098");
  // PublicPort is not stored yet, so the public address takes its port from this 80 and shows no
  // suffix.
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "Port", "80"));
  EXPECT_EQ(Text(LGetPublicServerAddress), "books.example.com");
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "PublicPort", "8443"));
  EXPECT_EQ(Text(LGetPublicServerAddress), "books.example.com:8443");
  // The local address of mode 4 is the public address text; an unknown mode is mode 0.
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "LocalAddressMode", "4"));
  // The host is the public one but the port is the local one: Port is still 80, so ":8443" does
  // not appear.
  EXPECT_EQ(Text(LGetLocalServerAddress), "books.example.com");
  LShortString seven, zero;
  LFormatLocalAddressChoice(7, seven);
  LFormatLocalAddressChoice(0, zero);
  EXPECT_EQ(std::string(seven.c_str()), std::string(zero.c_str()));
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // check; the text after the bracket is left open.
  EXPECT_EQ(std::string(zero.c_str()).rfind("Automatic [", 0), 0u);
  // A typed address is stored by mode; mode 3 stores nothing.
  ASSERT_TRUE(LStorePublicAddress(3, "1.2.3.4"));
  EXPECT_FALSE(LSettingExists("Routing", "StaticIPAddress"));
  ASSERT_TRUE(LStorePublicAddress(1, "203.0.113.9"));
  // Mode 2 was set above and would select the domain name; the 8443 below is still the stored
  // PublicPort.
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "PublicAddressMode", "1"));
  EXPECT_EQ(Text(LGetPublicServerAddress), "203.0.113.9:8443");
}

}  // namespace
