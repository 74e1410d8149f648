// Reading typed numbers, money and dates as the checks at OK read them, in locales with "," and
// "." as decimal point (locales-all), and the checks' refusals at a real field.
#include "ui/controls/field_checks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/formats/money.h"
#include "foundation/os/locale.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "tests/support/scoped_locale.h"
#include "ui/controls/controls.h"

namespace {


// The locale is switched for numbers only, its decimal point is read, and that point is handed to
// the reader with the text. Grouping is refused even where the locale would write it: "1,000.5"
// fails in en_US and "1.000,5" in de_DE. Blanks around the number and a missing digit on one side
// of the point are accepted, but a lone point is not.
TEST(FieldChecksTest, DecimalTextIsReadWithTheLocalesPointAndNothingElse) {
  struct Case {
    const char* locale;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"en_US.UTF-8", "1.5", true, 1.5},    {"en_US.UTF-8", " -0.25 ", true, -0.25},
      {"en_US.UTF-8", "1,5", false, 0},     {"en_US.UTF-8", "1,000.5", false, 0},
      {"en_US.UTF-8", ".5", true, 0.5},     {"en_US.UTF-8", "5.", true, 5},
      {"en_US.UTF-8", "1.2.3", false, 0},   {"en_US.UTF-8", ".", false, 0},
      {"de_DE.UTF-8", "1,5", true, 1.5},    {"de_DE.UTF-8", "1.5", false, 0},
      {"de_DE.UTF-8", "-12,75", true, -12.75}, {"de_DE.UTF-8", "1.000,5", false, 0},
      {"fr_FR.UTF-8", "3,25", true, 3.25},  {"fr_FR.UTF-8", "abc", false, 0},
      {"fr_FR.UTF-8", "", false, 0},
  };
  for (const Case& c : cases) {
    // Must be in place before the decimal point is read below, and lasts for one row.
    ScopedLocale scope(c.locale, LC_NUMERIC_MASK);
    ASSERT_TRUE(scope.ok()) << c.locale << " (locales-all)";
    char point[16];
    LOsGetDecimalPoint(point, sizeof point);
    double v = -99;
    EXPECT_EQ(LReadDecimalText(c.text, point, &v), c.ok) << c.locale << " '" << c.text << "'";
    // The value in a refused row is only a filler and is not compared.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.locale << " " << c.text;
    }
  }
}

// The order decides which part is the day: "12/13/2026" fails with the day first because there is
// no month 13. Two-digit years land in different centuries: 26 gives 2026, 99 gives 1999.
TEST(FieldChecksTest, DatesMustExistInTheirOrder) {
  struct Case {
    const char* text;
    int order;
    bool ok;
    int y, m, d;
  } cases[] = {
      {"31/12/2026", kDateOrderDayMonthYear, true, 2026, 12, 31},
      {"12/31/2026", kDateOrderMonthDayYear, true, 2026, 12, 31},
      {"31.12.26", kDateOrderDayMonthYear, true, 2026, 12, 31},
      {"2026-02-28", kDateOrderMonthDayYear, true, 2026, 2, 28},  // the stored form in any order
      {"29.02.2024", kDateOrderDayMonthYear, true, 2024, 2, 29},
      {"29.02.2026", kDateOrderDayMonthYear, false, 0, 0, 0},     // no leap day that year
      {"31/04/2026", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"00/01/2026", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"12/13/2026", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"1/1/99", kDateOrderDayMonthYear, true, 1999, 1, 1},
      {"2026/12/31", kDateOrderYearMonthDay, true, 2026, 12, 31},
      {"31 Dec 2026", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"1/2/3/4", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"12/", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"", kDateOrderDayMonthYear, false, 0, 0, 0},
      {"123456/1/1", kDateOrderYearMonthDay, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(LReadDateText(c.text, c.order, &y, &m, &d), c.ok) << c.text;
    if (c.ok) {
      // Packs the date into one number, such as 20261231, so a single comparison covers year,
      // month and day.
      EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.text;
    }
  }
}

// Runs the checks against one real text input, ID 10, whose text each check reads through the
// window.
class FieldCheckDialogTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LCreateTextInput(&window, 10, "", {10, 10, 200, 24});
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // The bubble after the check, or "" when it passed.
  template <class F>
  std::string Check(const char* text, F check) {
    LSetControlText(&window, 10, text);
    // A bubble left by an earlier refusal would make a passing check look refused.
    window.LWindow::HideBubbleTip();
    bool ok = check();
    // The result and the bubble must agree: a refusal without a bubble fails here, and so does a
    // pass that shows one. A target of -1 means no bubble is up.
    EXPECT_EQ(ok, window.BubbleTipTarget() == -1) << text;
    return ok ? "" : window.BubbleTipText();
  }
  RecordingWindow window;
};

// Both ends of the range are tried from outside, and the upper one, 365, is accepted itself.
TEST_F(FieldCheckDialogTest, OutOfRangeValuesAreRefusedWithTheRangeNeverClamped) {
  int days = -1;
  auto whole = [&] { return LCheckWholeNumberField(&window, 10, 1, 365, &days); };
  EXPECT_EQ(Check("365", whole), "");
  EXPECT_EQ(days, 365);
  EXPECT_EQ(Check("366", whole), "Please only enter number from 1 to 365.");
  // Too large for 64 bits, yet still answered with the range and not as a text that is no number.
  EXPECT_EQ(Check("99999999999999999999", whole), "Please only enter number from 1 to 365.");
  EXPECT_EQ(Check("0", whole), "Please only enter number from 1 to 365.");
  EXPECT_EQ(Check("3.5", whole), "You can only type a number here.");
  EXPECT_EQ(days, 365);  // refusals leave the value alone

  // Stays in force to the end of the test. The decimal check gets no locale argument, so the comma
  // it reads, and the one in "99,5" in its message, come from here.
  ScopedLocale german("de_DE.UTF-8", LC_NUMERIC_MASK);
  ASSERT_TRUE(german.ok());
  double rate = 0;
  auto decimal = [&] { return LCheckDecimalField(&window, 10, 0, 99.5, &rate); };
  EXPECT_EQ(Check("19,5", decimal), "");
  EXPECT_DOUBLE_EQ(rate, 19.5);
  EXPECT_EQ(Check("100", decimal), "Please only enter number from 0 to 99,5.");
  EXPECT_EQ(Check("19.5", decimal), "You can only type a number here.");
}

// Amounts are in hundredths: "$1,234.50" gives 123450, and the limits -100000 and 1000000 stand
// for -1,000.00 and 10,000.00. "10.000,01" is 1000001, one hundredth too much. The symbols come
// from the settings passed in, so no locale is switched here.
TEST_F(FieldCheckDialogTest, MoneyIsReadWithTheBusinessSymbolsAndRefusedOutsideItsRange) {
  struct Case {
    const char* locale;
    const char* text;
    const char* message;
    int64_t amount;
  } cases[] = {
      {"en_US.UTF-8", "$1,234.50", "", 123450},
      {"en_US.UTF-8", "-5", "", -500},
      {"en_US.UTF-8", "12a", "Enter a proper currency value.", 0},
      {"en_US.UTF-8", "1.2.3", "Enter a proper currency value.", 0},
      {"en_US.UTF-8", "", "Enter a proper currency value.", 0},
      {"en_US.UTF-8", "20000", "Value out of range. The value must be between -1,000.00 and 10,000.00", 0},
      {"de_DE.UTF-8", "1.234,50", "", 123450},
      {"de_DE.UTF-8", "1,234.50", "Enter a proper currency value.", 0},
      {"de_DE.UTF-8", "10.000,01", "Value out of range. The value must be between -1.000,00 and 10.000,00", 0},
  };
  for (const Case& c : cases) {
    LRegionalSettings settings;
    ASSERT_TRUE(LRegionalSettingsFromLocale(c.locale, &settings)) << c.locale;
    // Refused rows expect this 0 to be still there afterwards.
    int64_t amount = 0;
    EXPECT_EQ(Check(c.text, [&] {
                return LCheckMoneyField(&window, 10, settings, -100000, 1000000, &amount);
              }),
              c.message)
        << c.locale << " " << c.text;
    EXPECT_EQ(amount, c.amount) << c.locale << " " << c.text;
  }
}

// An amount field takes, key by key, only what the money check could still accept; Irish money
// with the euro sign, and German money where the comma is the decimal symbol.
TEST_F(FieldCheckDialogTest, AnAmountFieldRefusesWhileTypingWhatTheMoneyCheckWouldRefuse) {
  struct Case {
    const char* locale;
    const char* typed;  // one key at a time
    const char* shown;
  } cases[] = {
      {"en_IE.UTF-8", "12.30", "12.30"},        {"en_IE.UTF-8", "\xe2\x82\xac" "1,234.50", "\xe2\x82\xac" "1,234.50"},
      {"en_IE.UTF-8", "-5", "-5"},              {"en_IE.UTF-8", "SLS-4411", "-4411"},
      {"en_IE.UTF-8", "12.30abc", "12.30"},     {"en_IE.UTF-8", "1.2.3", "1.23"},
      {"en_IE.UTF-8", "12-3", "123"},           {"de_DE.UTF-8", "1.234,5x0", "1.234,50"},
  };
  for (const Case& c : cases) {
    LRegionalSettings settings;
    ASSERT_TRUE(LRegionalSettingsFromLocale(c.locale, &settings)) << c.locale;
    // All rows share the one field, so the previous row's text has to go before the new settings
    // apply.
    LSetControlText(&window, 10, "");
    LSetAmountInput(&window, 10, settings);
    auto* peer = static_cast<LHeadlessViewPeer*>(LFindControl(window.m_view, 10)->Peer());
    // Hidden once per row, not per key: in "1.2.3" the second point is refused, and its bubble
    // must still be up after the 3 is accepted.
    window.LWindow::HideBubbleTip();
    std::string text;
    for (const char* p = c.typed; *p;) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so the three-byte euro sign is sent
      // as one key. The closing zero byte ends the scan.
      size_t length = 1;
      while ((static_cast<unsigned char>(p[length]) & 0xc0) == 0x80) ++length;  // one character
      // The peer is given the whole new content, the text so far plus one character. This succeeds
      // for refused characters too; a refusal shows only in the text read back.
      ASSERT_TRUE(peer->Type((text + std::string(p, length)).c_str()));
      LHeadlessDriver::Settle();
      char shown[260];
      // The next key builds on what the field kept. For "12-3" the minus is dropped after "12",
      // and the 3 then makes "123".
      text = LGetControlText(&window, 10, shown, sizeof shown) ? shown : "";
      p += length;
    }
    EXPECT_EQ(text, c.shown) << c.locale << " " << c.typed;
    // A dropped character leaves the text different from what was typed, so this comparison tells
    // whether a bubble is due.
    const bool refused = text != c.typed;
    EXPECT_EQ(window.BubbleTipTarget() == 10, refused) << c.typed;
    if (refused) {
      EXPECT_EQ(window.BubbleTipText(), "Enter a proper currency value.") << c.typed;
    }
  }
}

}  // namespace
