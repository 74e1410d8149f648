// Country names, money texts in real locales, the date checks over a real business folder,
// currency rates in the shared settings file and saved document PDFs.
#include "business/tax/business_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"
#include "foundation/settings/shared_settings.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Matching ignores letter case and accepts part of a name or a known alias: "Bosnia" finds the
// full name and "Scotland" the United Kingdom. Blank text and names in other languages find
// nothing.
TEST(CountryNames, TypedNamesAndTheirCanonicalForms) {
  struct {
    const char* typed;
    const char* name;  // nullptr: no match
  } cases[] = {
      {"The UK", "United Kingdom"},
      {"U.K.", nullptr},
      {"USA", "United States (USA)"},
      {"united states", "United States (USA)"},
      {"US Minor Outlying Islands", "United States Minor Outlying Islands"},
      {"Bosnia", "Bosnia and Herzegovina"},
      {"congo", "Congo, The Democratic Republic of The"},
      {"georgia", "South Georgia and the South Sandwich Islands"},
      {"Ivory Coast", "Cote d'Ivoire"},
      {"Scotland", "United Kingdom"},
      {"GERMANY", "Germany"},
      {"Deutschland", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  for (const auto& c : cases) {
    // Starts with a marker so that a failed match is seen to leave the caller's text alone.
    LShortString out("unchanged");
    bool matched = MatchCountryName(c.typed, out);
    EXPECT_EQ(matched, c.name != nullptr) << c.typed;
    EXPECT_STREQ(out.c_str(), c.name ? c.name : "unchanged") << c.typed;
  }
  EXPECT_TRUE(IsEUCountryName("Czech Republic"));
  // Unlike the matching above, this test wants the canonical spelling, letter case included, so
  // typed text has to go through MatchCountryName first.
  EXPECT_FALSE(IsEUCountryName("czech republic"));
  EXPECT_FALSE(IsEUCountryName("United Kingdom"));
  EXPECT_FALSE(IsEUCountryName(""));
}

// A locale that can't be read fails the expectation under its name, but the calling loop goes on
// with its other cases.
LRegionalSettings BusinessTextLocale(const char* name) {
  LRegionalSettings settings;
  EXPECT_TRUE(LRegionalSettingsFromLocale(name, &settings)) << name;
  return settings;
}

// The amount is a whole number of the smallest unit shown, and decimals says where the point goes:
// 123456789 with 4 decimals reads 12345,6789 in German, and -5 with 3 decimals reads -0.005.
struct MoneyCase {
  const char* locale;
  int64_t amount;
  int decimals;
  LMoneyTextStyle style;
  const char* text;
};

// The parentheses style shows only on negative amounts; a positive one with the same style stays
// bare. The smallest int64 has its own case because its magnitude doesn't fit in an int64_t, so
// simply negating it would overflow.
TEST(MoneyText, RealLocalesWithOptions) {
  const MoneyCase cases[] = {
      {"en_US.UTF-8", -123456, 2, kLMoneyTextParentheses | kLMoneyTextSymbol | kLMoneyTextGroups, "($1,234.56) USD"},
      {"en_US.UTF-8", 123456789012, 2, kLMoneyTextSymbol | kLMoneyTextGroups, "$1,234,567,890.12 USD"},
      {"en_US.UTF-8", 123456, 0, kLMoneyTextPlain, "123456 USD"},
      {"en_US.UTF-8", -5, 3, kLMoneyTextSymbol, "-$0.005 USD"},
      {"en_GB.UTF-8", 123456789, 2, kLMoneyTextSymbol | kLMoneyTextGroups, "\u00a31,234,567.89 USD"},
      {"de_DE.UTF-8", 123456789, 2, kLMoneyTextSymbol | kLMoneyTextGroups, "1.234.567,89\u20ac USD"},
      {"de_DE.UTF-8", 123456789, 4, kLMoneyTextParentheses, "12345,6789 USD"},
      {"fr_CA.UTF-8", -123456789, 2, kLMoneyTextParentheses | kLMoneyTextSymbol | kLMoneyTextGroups,
       "(1\u202f234\u202f567,89$) USD"},
      {"en_IN.UTF-8", 1234567890, 2, kLMoneyTextSymbol | kLMoneyTextGroups, "\u20b912,345,678.90 USD"},
      // The smallest int64 has a magnitude too.
      {"en_US.UTF-8", INT64_MIN, 2, kLMoneyTextGroups, "-92,233,720,368,547,758.08 USD"},
  };
  for (const MoneyCase& c : cases) {
    LRegionalSettings settings = BusinessTextLocale(c.locale);
    LShortString out;
    // The suffix is added last and stays outside the closing parenthesis, as in "($1,234.56) USD".
    FormatMoneyText(settings, c.amount, out, " USD", c.decimals, c.style);
    EXPECT_STREQ(out.c_str(), c.text) << c.locale << " " << c.amount;
  }
}

// On success decimals is the scale of the amount: at least the two digits of the currency, more if
// more were typed, up to five. "$1,234.5" gives 123450 at scale 2 and "12.34567" gives 1234567 at
// scale 5. A sixth decimal is cut off, not rounded.
struct ParseCase {
  const char* locale;
  const char* text;
  bool ok;
  int64_t amount;
  int decimals;
};

// Empty text is a valid zero, not an error. Amounts too large are held at the cap with their sign
// kept. Parentheses mean a negative amount, but they must be closed and can't be combined with a
// minus sign.
TEST(MoneyText, ParsingScalesByTheDigitsRead) {
  const ParseCase cases[] = {
      {"en_US.UTF-8", "$1,234.5", true, 123450, 2},
      {"en_US.UTF-8", "12.34567", true, 1234567, 5},
      {"en_US.UTF-8", "12.345678", true, 1234567, 5},
      {"en_US.UTF-8", "-7", true, -700, 2},
      {"en_US.UTF-8", "", true, 0, 2},
      {"en_US.UTF-8", "99999999999999999999", true, LRegionalSettings::kMoneyCap, 2},
      {"en_US.UTF-8", "-99999999999.99999", true, -LRegionalSettings::kMoneyCap, 5},
      {"de_DE.UTF-8", "1.234,5 \u20ac", true, 123450, 2},
      {"fr_CA.UTF-8", "1\u202f234,567 $", true, 1234567, 3},
      {"en_IN.UTF-8", "\u20b912,34,567.50", true, 123456750, 2},
      // Malformed texts give a clear refusal.
      {"en_US.UTF-8", "12-3", false, 0, 2},
      {"en_US.UTF-8", "1.2.3", false, 0, 2},
      {"en_US.UTF-8", "abc", false, 0, 2},
      {"en_US.UTF-8", "7.5%/x", false, 0, 2},
      // Any character that is no part of an amount refuses the text, and so do thousands symbols
      // out of their groups: "12,5x" is never 125.00.
      {"en_US.UTF-8", "12,5x", false, 0, 2},
      {"en_US.UTF-8", "12,5", false, 0, 2},
      {"en_US.UTF-8", "1,2,345", false, 0, 2},
      {"en_US.UTF-8", "1234,567", false, 0, 2},
      {"en_US.UTF-8", "1.234,5", false, 0, 2},
      {"de_DE.UTF-8", "12.5", false, 0, 2},
      {"de_DE.UTF-8", "12,5x", false, 0, 2},
      {"de_DE.UTF-8", "12,5", true, 1250, 2},
      {"en_US.UTF-8", "$ 1,234.50 ", true, 123450, 2},
      {"en_US.UTF-8", "+3", true, 300, 2},
      {"en_US.UTF-8", "($11.17)", true, -1117, 2},
      {"en_US.UTF-8", "(11.17", false, 0, 2},
      {"en_US.UTF-8", "-(11.17)", false, 0, 2},
  };
  for (const ParseCase& c : cases) {
    LRegionalSettings settings = BusinessTextLocale(c.locale);
    // Both start at -1, a value no case expects, so the checks below prove that a refusal also
    // writes its results: amount 0 and decimals 2.
    int64_t amount = -1;
    int decimals = -1;
    EXPECT_EQ(ParseMoneyTextChecked(settings, c.text, &amount, &decimals), c.ok) << c.locale << " " << c.text;
    EXPECT_EQ(amount, c.amount) << c.locale << " " << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.locale << " " << c.text;
  }
  // Eighteen currency digits: 10^13 units times 10^18 is done without overflow and capped.
  LRegionalSettings wide;
  wide.m_currencyDigits = 18;
  int decimals = 0;
  // The value would be about 1.2 x 10^26, far above the int64 limit of about 9.2 x 10^18. The
  // scale is still reported as 18 although the amount was capped.
  EXPECT_EQ(ParseMoneyText(wide, "123456789.5", &decimals), LRegionalSettings::kMoneyCap);
  EXPECT_EQ(decimals, 18);
}

// Records a prompt's answers and the tips shown.
class RecordingUi : public LTransactionDateUi {
 public:
  // Returns the preset answer, where true means going on with the recording. Title and text are
  // joined by a bar so that one search can cover the end of one and the start of the other.
  bool AskWithTwoButtons(const char* title, const char* text, const char*, const char*) override {
    asked.push_back(std::string(title) + "|" + text);
    return answer;
  }
  // Joins control, icon, title and text with bars, so a tip without a title shows two bars in a
  // row, as in "9|2||You may".
  void ShowBubbleTip(int controlId, int iconKind, const char* title, const char* text) override {
    tips.push_back(std::to_string(controlId) + "|" + std::to_string(iconKind) + "|" + title + "|" + text);
  }
  bool answer = true;
  std::vector<std::string> asked;
  std::vector<std::string> tips;
};

// The web form's counterpart of RecordingUi: it keeps each refusal as field id and text, so a test
// can count them and see which field they belong to.
class RecordingForm : public LWebFieldErrors {
 public:
  void SetFieldError(const char* fieldId, const char* text) override { errors.push_back(std::string(fieldId) + "|" + text); }
  std::vector<std::string> errors;
};

// Runs the checks in a fixed time zone, because closed dates are compared by local day and
// midnight would otherwise depend on the machine. The current time is read once, so that the
// limits can be tested to the exact second.
class DateChecksTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    setenv("TZ", "Europe/London", 1);
    tzset();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    m_now = static_cast<int64_t>(time(nullptr));
  }
  void TearDown() override {
    m_profile.CloseTables();
    // tzset has to follow, so that the C library drops the London rules before later tests convert
    // times.
    unsetenv("TZ");
    tzset();
    LBusinessTest::TearDown();
  }
  LProfile m_profile;
  int64_t m_now = 0;
};

TEST_F(DateChecksTest, PastFutureAndClosedDates) {
  // Nothing set: a missing Misc folder reads as defaults and is not created by reading.
  EXPECT_EQ(ClassifyTransactionDate(m_profile, m_now - kLTransactionDateSpan, m_now), LTransactionDateCheck::kAccept);
  // The limit itself is still accepted and one second more asks the user. Dates ahead are accepted
  // without question as long as the future setting is off.
  EXPECT_EQ(ClassifyTransactionDate(m_profile, m_now - kLTransactionDateSpan - 1, m_now),
            LTransactionDateCheck::kAskPast);
  EXPECT_EQ(ClassifyTransactionDate(m_profile, m_now + 2 * kLTransactionDateSpan, m_now),
            LTransactionDateCheck::kAccept);
  EXPECT_FALSE(LTestExists(m_business + "/Misc"));

  RecordingUi ui;
  ui.answer = false;
  // This function isn't passed the current time, so the date is put 100 seconds beyond the limit
  // instead of right at it. Its result is the user's answer: false here, true for the same date
  // below.
  EXPECT_FALSE(CheckTransactionDate(m_profile, ui, m_now - kLTransactionDateSpan - 100, 7));
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_NE(ui.asked[0].find("Wrong Date|You have entered the date \""), std::string::npos);
  EXPECT_NE(ui.asked[0].find("\" which is more than year ago.\n\nAre you sure you want to record?"), std::string::npos);
  ui.answer = true;
  EXPECT_TRUE(CheckTransactionDate(m_profile, ui, m_now - kLTransactionDateSpan - 100, 7));

  // The profile is already open when the file changes, yet the next check follows the new setting,
  // so the option must not be held from the time of opening.
  WriteMisc(m_business, "Options", "ProhibitTransactionsInFuture=1");
  EXPECT_EQ(ClassifyTransactionDate(m_profile, m_now + kLTransactionDateSpan, m_now), LTransactionDateCheck::kAccept);
  EXPECT_EQ(ClassifyTransactionDate(m_profile, m_now + kLTransactionDateSpan + 1, m_now),
            LTransactionDateCheck::kRefuseFuture);
  // The prepared answer is still true, but a date too far ahead is refused outright with a tip, so
  // no answer can let it through.
  EXPECT_FALSE(CheckTransactionDate(m_profile, ui, m_now + 2 * kLTransactionDateSpan, 9));
  ASSERT_EQ(ui.tips.size(), 1u);
  // A result of 0 from rfind with position 0 means "starts with", which leaves the rest of the
  // tip's text open.
  EXPECT_EQ(ui.tips[0].rfind("9|2||You may not enter transactions beyond 1 year in the future.", 0), 0u);
  RecordingForm form;
  EXPECT_FALSE(CheckFutureDateForWeb(m_profile, form, m_now + 2 * kLTransactionDateSpan, "date"));
  EXPECT_TRUE(CheckFutureDateForWeb(m_profile, form, m_now, "date"));
  // Only the refused date left an error; the accepted one added nothing to the form.
  ASSERT_EQ(form.errors.size(), 1u);
  EXPECT_EQ(form.errors[0].rfind("date|You may not enter", 0), 0u);

  // The closed-to day itself is closed; the next day's first second is not.
  WriteMisc(m_business, "Company", "ClosedToDateEnabled=1&ClosedToDate=2024-03-31");
  LTime lastSecond = 0, nextDay = 0;
  LMakeTime(&lastSecond, 2024, 3, 31, 23, 59, 58);
  LMakeTime(&nextDay, 2024, 4, 1, 0, 0, 0);
  EXPECT_TRUE(IsBeforeClosedDate(m_profile, lastSecond));
  EXPECT_FALSE(IsBeforeClosedDate(m_profile, nextDay));
  // Zero stands for no date here. Taken as a moment in 1970 it would fall before the closed date.
  EXPECT_FALSE(IsBeforeClosedDate(m_profile, 0));
  // Drops the tip of the future date check, so that the count below covers the closed date alone.
  ui.tips.clear();
  EXPECT_FALSE(CheckTransactionDate(m_profile, ui, lastSecond, 3));
  ASSERT_EQ(ui.tips.size(), 1u);
  EXPECT_EQ(ui.tips[0].rfind("3|2|Invalid Date|The entered date is prior to the closed date.", 0), 0u);

  // Disabled, empty or damaged closed-to dates close nothing.
  for (const char* text : {"ClosedToDateEnabled=0&ClosedToDate=2024-03-31", "ClosedToDateEnabled=1&ClosedToDate=",
                           "ClosedToDateEnabled=1&ClosedToDate=31/03/2024", "ClosedToDateEnabled=1&ClosedToDate=2024-13-40"}) {
    WriteMisc(m_business, "Company", text);
    // This same moment was closed a few lines above, so only the changed setting can account for
    // the different result.
    EXPECT_FALSE(IsBeforeClosedDate(m_profile, lastSecond)) << text;
  }
}

class CurrencyRatesTest : public LTempFolderTest {};

TEST_F(CurrencyRatesTest, RatesFromTheSharedSettingsFile) {
  LShortString rate;
  // With no rates stored, a currency gets the neutral rate "1.0", as do the unknown codes below.
  GetCurrencyRate("EUR", rate);
  EXPECT_STREQ(rate.c_str(), "1.0");
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Count", "3"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Name 1", "EUR"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Rate 1", "0.91"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Name 2", "GBP"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Rate 2", "0.78"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Name 3", "EUR"));
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Rate 3", "0.92"));
  GetCurrencyRate("GBP", rate);
  EXPECT_STREQ(rate.c_str(), "0.78");
  GetCurrencyRate("EUR", rate);  // a later entry replaces an earlier one
  EXPECT_STREQ(rate.c_str(), "0.92");
  // Codes are compared with their letter case, so "eur" doesn't find the stored EUR and gets the
  // fallback.
  GetCurrencyRate("eur", rate);
  EXPECT_STREQ(rate.c_str(), "1.0");
  GetCurrencyRate("JPY", rate);
  EXPECT_STREQ(rate.c_str(), "1.0");
  // The count now claims far more entries than the three that were written. The lookup still has
  // to answer from those that exist.
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Count", "999999999"));
  GetCurrencyRate("GBP", rate);
  EXPECT_STREQ(rate.c_str(), "0.78");
}

TEST(Currencies, CodesOfCountriesAndLocales) {
  EXPECT_STREQ(LCurrencyCodeOfCountry("DE"), "EUR");
  EXPECT_STREQ(LCurrencyCodeOfCountry("GB"), "GBP");
  EXPECT_STREQ(LCurrencyCodeOfCountry("IN"), "INR");
  EXPECT_STREQ(LCurrencyCodeOfCountry("CA"), "CAD");
  EXPECT_STREQ(LCurrencyCodeOfCountry("US"), "USD");
  // Unknown and empty country codes fall back to US dollars.
  EXPECT_STREQ(LCurrencyCodeOfCountry("ZZ"), "USD");
  EXPECT_STREQ(LCurrencyCodeOfCountry(""), "USD");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  std::string saved = getenv("LC_ALL") ? getenv("LC_ALL") : "";
  struct {
    const char* locale;
    const char* code;
    bool gb, notUsOrHk;
  } cases[] = {{"en_US.UTF-8", "USD", false, false}, {"en_GB.UTF-8", "GBP", true, true},
               {"de_DE.UTF-8", "EUR", false, true},  {"fr_CA.UTF-8", "CAD", false, true},
               {"en_IN.UTF-8", "INR", false, true},  {"C", "USD", false, false}};
  for (const auto& c : cases) {
    // The functions below take no locale, so they have to look at the environment on each call; a
    // result kept from the first round would fail the next. The plain "C" locale is expected to
    // behave like the United States.
    setenv("LC_ALL", c.locale, 1);
    EXPECT_STREQ(GetDefaultCurrencyCode(), c.code) << c.locale;
    EXPECT_EQ(IsCountryGB(), c.gb) << c.locale;
    EXPECT_EQ(IsCountryNotUSOrHK(), c.notUsOrHk) << c.locale;
  }
  setenv("LC_ALL", saved.c_str(), 1);
}

TEST(ContactBlock, PartsAndEmptiness) {
  // The output starts with old text to show that each call replaces it, even when the result is
  // empty.
  LLongString out("stale"), empty, address("1 High Street"), contact("Phone 123");
  BuildCompanyContactBlock("", empty, empty, out);
  EXPECT_STREQ(out.c_str(), "");
  BuildCompanyContactBlock("", empty, contact, out);
  // The full block has eight line breaks: five before the name, one after it and two after the
  // address. Without name and address six remain, so missing parts take some breaks with them, and
  // a block with no parts has none.
  EXPECT_STREQ(out.c_str(), "\r\n\r\n\r\n\r\n\r\n\r\nPhone 123");
  BuildCompanyContactBlock("Acme", address, contact, out);
  EXPECT_STREQ(out.c_str(), "\r\n\r\n\r\n\r\n\r\nAcme\r\n1 High Street\r\n\r\nPhone 123");
}

class DocumentPdfTest : public LBusinessTest {};

TEST_F(DocumentPdfTest, SafeNamesInTheFolder) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  // Written after the profile was opened, so the name is looked up when the file name is built.
  // Its slash can't be part of a file name and is dropped, giving "AcmeLtd".
  WriteMisc(m_business, "Company", "Name=Acme/Ltd");
  std::string folder = PathOf("pdfs");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The folder is still empty, so the later success can only come from the file written next.
  EXPECT_FALSE(DocumentPdfExists(profile, "10001", folder.c_str(), " Credit Note"));
  // The name is made of the cleaned company name, the kind of document with its own leading space,
  // another space and the number.
  LTestWriteFile(folder + "/AcmeLtd Credit Note 10001.pdf", "%PDF");
  EXPECT_TRUE(DocumentPdfExists(profile, "10001", folder.c_str(), " Credit Note"));
  // A number that tries to leave the folder finds nothing outside it.
  LTestWriteFile(PathOf("x.pdf"), "%PDF");
  EXPECT_FALSE(DocumentPdfExists(profile, "/../../x", folder.c_str(), ""));
  profile.CloseTables();
}

}  // namespace
