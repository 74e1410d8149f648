// "quillmere -settings" of the real program: the pages listed, fields set and shown (the tax number
// and the e-mail settings among them), bad input refused with nothing stored, and the e-mail
// password read from standard input twice, stored enciphered and never shown.
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "tests/app/program_fixture.h"

namespace {

// Adds to the shared program fixture a way to feed standard input, which the password questions
// need. The other tests use the fixture's own Run.
class SettingsCommandTest : public LProgramTest {
 protected:
  int RunWithInput(const std::vector<std::string>& arguments, const std::string& input, std::string* output) {
    // The second "sh" fills $0, so "$@" begins at the program and keeps each argument whole,
    // blanks included. Because of exec the status returned is the program's own, and 2>&1 puts
    // error text into output, so a check that a password is absent covers both streams.
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", m_program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return LTestRun(shell, output, input);
  }
};

TEST_F(SettingsCommandTest, PagesAreListedShownAndSet) {
  std::string out;
  ASSERT_EQ(Run({"-settings", "list"}, &out), 0) << out;
  for (const char* page : {"business", "accounting", "regional", "tax", "inventory", "statements", "webaccess", "other",
                           "email"})
    EXPECT_NE(out.find(page), std::string::npos) << page;
  // The C++ literal \\n passes a backslash and an n, not a line break. The address is typed on one
  // line this way, and show must print the same two characters back.
  ASSERT_EQ(Run({"-settings", "set", "business", "number", "IE6388047V", "address", "1 Quay St\\nGalway"}, &out), 0)
      << out;
  ASSERT_EQ(Run({"-settings", "set", "email", "method", "smtp", "host", "smtp.example.com", "replyto",
                 "office@example.com"},
                &out),
            0)
      << out;
  ASSERT_EQ(Run({"-settings", "show", "business"}, &out), 0) << out;
  EXPECT_NE(out.find("IE6388047V"), std::string::npos) << out;
  EXPECT_NE(out.find("1 Quay St\\nGalway"), std::string::npos) << out;
  ASSERT_EQ(Run({"-settings", "show", "email"}, &out), 0) << out;
  // The method is set by the word smtp but shown as its number with the name beside it.
  EXPECT_NE(out.find("3 (SMTP)"), std::string::npos) << out;
  EXPECT_NE(out.find("smtp.example.com"), std::string::npos) << out;
}

TEST_F(SettingsCommandTest, TheChequePagesOffsetsAreSetAndAnOffsetThatDoesNotFitTheVoucherIsRefused) {
  std::string out;
  ASSERT_EQ(Run({"-settings", "list"}, &out), 0) << out;
  EXPECT_NE(out.find("checks"), std::string::npos) << out;
  // The voucher choice is set before the refusal below, which depends on it: 4 inches is more than
  // the 3.9 that one cheque has.
  ASSERT_EQ(Run({"-settings", "set", "checks", "date.top", "2.25", "amount.left", "5", "voucher", "yes"}, &out), 0)
      << out;
  // Two vouchers on A4: the cheque is a third of the sheet, 3.9 inches.
  EXPECT_NE(Run({"-settings", "set", "checks", "notes.top", "4"}, &out), 0) << out;
  EXPECT_NE(out.find("too large to fit with the selected voucher configuration"), std::string::npos) << out;
  ASSERT_EQ(Run({"-settings", "show", "checks"}, &out), 0) << out;
  EXPECT_NE(out.find("2.25"), std::string::npos) << out;
  EXPECT_NE(out.find("5.00"), std::string::npos) << out;
  // Offsets are shown with two decimals (5 as 5.00), so a stored notes.top of 4 would appear as
  // 4.00.
  EXPECT_EQ(out.find("4.00"), std::string::npos) << out;
}

TEST_F(SettingsCommandTest, BadInputIsRefusedAndNothingIsStored) {
  std::string out;
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"-settings", "set", "business", "number", "IE1", "name", "   "}, "Please enter your business name."},
      {{"-settings", "set", "statements", "minimum", "-5"}, "Amount couldn't be negative."},
      {{"-settings", "set", "webaccess", "port", "70000"}, "Please enter a number from 1 to 65535."},
      {{"-settings", "set", "accounting", "negative", "sideways"}, "Please choose one of"},
      {{"-settings", "set", "email", "password", "hunter22"}, "never taken from the command line"},
  };
  // The first case joins an acceptable number to a blank name. One bad field must refuse the whole
  // command, so IE1 may not turn up on the business page afterwards.
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.arguments, &out), 0) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  ASSERT_EQ(Run({"-settings", "show", "business"}, &out), 0);
  EXPECT_EQ(out.find("IE1"), std::string::npos) << out;
  // A page that does not exist has its own exit status, 2; for refused values any status but 0
  // will do.
  EXPECT_EQ(Run({"-settings", "show", "nowhere"}, &out), 2);
}

TEST_F(SettingsCommandTest, ThePasswordComesFromStandardInputAndIsNeverShown) {
  std::string out;
  // The two lines are the password and its repetition. The blank inside it shows that a whole line
  // is taken, without its line break.
  ASSERT_EQ(RunWithInput({"-settings", "set", "email", "password"}, "s3cret pass\ns3cret pass\n", &out), 0) << out;
  EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
  LShortString stored;
  LGetEncipheredSetting("Email", "SMTPPassword", &stored);
  EXPECT_STREQ(stored.c_str(), "s3cret pass");
  LShortString plain;
  // The same section and name read as an ordinary setting must find nothing, so no readable copy
  // lies beside the enciphered one.
  EXPECT_FALSE(LGetSetting("Email", "SMTPPassword", "", &plain));
  ASSERT_EQ(Run({"-settings", "show", "email"}, &out), 0);
  EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
  EXPECT_NE(out.find("(set)"), std::string::npos) << out;
  // Two different answers store nothing.
  ASSERT_NE(RunWithInput({"-settings", "set", "email", "password"}, "one pass\nother pass\n", &out), 0) << out;
  // The earlier password must survive the failed change, neither cleared nor replaced by either
  // answer.
  LGetEncipheredSetting("Email", "SMTPPassword", &stored);
  EXPECT_STREQ(stored.c_str(), "s3cret pass");
}

}  // namespace
