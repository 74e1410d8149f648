#include "foundation/formats/email_address.h"

#include <gtest/gtest.h>

#include <string>

TEST(EmailAddress, AcceptsAndRejects) {
  std::string local64(64, 'a');
  std::string label63(63, 'b');
  std::string domain255 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'c') + ".d";
  ASSERT_EQ(domain255.size(), 255u);
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"ann@example.com", true},
      {"a.b-c+tag@mail.example.co.uk", true},
      {"!#$%&'*+-/=?^_`{|}~@x.io", true},
      {local64 + "@example.com", true},
      {local64 + "a@example.com", false},
      {"a@" + domain255, true},
      {"a@b" + domain255, false},
      {"", false},
      {"ann.example.com", false},
      {"@example.com", false},
      {"ann@", false},
      {".ann@example.com", false},
      {"ann.@example.com", false},
      {"an..n@example.com", false},
      {"ann@localhost", false},
      {"ann@-example.com", false},
      {"ann@example.com-", false},
      {"ann@example..com", false},
      {"ann@exa_mple.com", false},
      {"ann@b@example.com", false},
      {"an n@example.com", false},
      {"ann@example.com\n", false},
      {"ann\"@example.com", false},
      {"j\xc3\xb6rg@example.com", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LIsValidEmailAddress(c.text.c_str()), c.valid) << c.text;
  }
  EXPECT_FALSE(LIsValidEmailAddress(nullptr));
  // 321 bytes in all is too long even when both parts are within their limits.
  std::string longAddress = local64 + "@" + std::string(200, 'e') + "." + std::string(55, 'f');
  ASSERT_EQ(longAddress.size(), 321u);
  EXPECT_FALSE(LIsValidEmailAddress(longAddress.c_str()));
}
