#pragma once
// Business text helpers shared by windows, web pages and reports: recognising a typed country
// name, money texts with explicit options, the date checks made before a transaction is
// recorded, currency rates and codes, the sender block of e-mail bodies and the saved PDF of a
// document.
//
// Thread safety: free functions; those over a business read its records through the record
// store's locks and never write to it. Any thread may call them with its own LProfile.

#include <cstdint>

#include "business/context/operation_outcome.h"
#include "foundation/text/flag_enum.h"
#include "foundation/text/string.h"

class LProfile;
class LRegionalSettings;

// Dates further than this many seconds away (364 days) are "more than a year" in the past or
// the future.
inline constexpr int64_t kLTransactionDateSpan = 31449600;

// True, with the canonical name of the built-in country table in out, when text names a
// country (spelling variants such as "UK", "USA" or "Ivory Coast" included); false with out
// unchanged otherwise.
bool MatchCountryName(const char* text, LShortString& out);
// Lower-cases text in place by the current locale's character rules (UTF-8 characters that the
// locale knows; other bytes stay), keeping at most 259 bytes.
void LowercaseText(LShortString& text);
// True when name is exactly one of the 27 EU member names.
bool IsEUCountryName(const char* name);

// How FormatMoneyText writes an amount, or-ed together: negatives in parentheses instead of after
// a '-', the currency symbol (by the currency order), digits in groups of three separated by the
// thousands symbol.
enum LMoneyTextStyle : uint32_t {
  kLMoneyTextPlain = 0,
  kLMoneyTextParentheses = 1u << 0,
  kLMoneyTextSymbol = 1u << 1,
  kLMoneyTextGroups = 1u << 2,
};
template <>
inline constexpr bool kLFlagEnum<LMoneyTextStyle> = true;

// Writes amount (minor units of `decimals` digits) in the business's symbols as style asks: '-'
// or '(' ... ')' for negatives, the currency symbol or none, groups of three (at most two
// separators) or none, no decimal symbol when decimals is 0, and the suffix. Decimals are used
// within 0 to 18.
void FormatMoneyText(const LRegionalSettings& settings, int64_t amount, LShortString& out, const char* suffix,
                     int decimals, LMoneyTextStyle style);
void FormatMoneyText(const LProfile& profile, int64_t amount, LShortString& out, const char* suffix, int decimals,
                     LMoneyTextStyle style);

// Reads a typed money or unit-value text: blanks, the currency symbol and the thousands symbols
// (which must stand in the whole part between groups of digits: one to three before the first,
// two or three between two, three after the last) are skipped; a '-' or '+'
// before the first digit gives the sign, and so does a '(' before it closed by a ')' after it; up
// to five fraction digits are read. The result is scaled by 10^decimalsUsed, decimalsUsed being
// the larger of the fraction digits read and the currency digits, and capped at 10^13 either way.
// False, with *amount 0 and *decimalsUsed the currency digits, for text that is no amount: any
// other character ("12,5x"), thousands symbols out of their groups ("12,5" where ',' groups
// thousands), a sign after a digit, a second decimal symbol, or non-blank text without digits.
[[nodiscard]] bool ParseMoneyTextChecked(const LRegionalSettings& settings, const char* text, int64_t* amount,
                                         int* decimalsUsed);
// The lenient read of a text shown back as it is read (a desktop cell formatted as the user types):
// ParseMoneyTextChecked's rules, but characters that are no part of an amount are skipped and the
// thousands symbols are not checked ("EUR 3" is 3.00). 0 for text that is no amount even so.
// Whatever is stored or recorded is checked with ParseMoneyTextChecked.
int64_t ParseMoneyText(const LRegionalSettings& settings, const char* text, int* decimalsUsed);
int64_t ParseMoneyText(const LProfile& profile, const char* text, int* decimalsUsed);

// What the checks before recording make of a date.
enum class LTransactionDateCheck {
  kAccept,
  kAskPast,         // more than a year in the past: the user must confirm
  kRefuseFuture,    // more than a year ahead while ProhibitTransactionsInFuture is set
  kRefuseClosed,    // before the end of the closed-to date
};

// The ways the date checks speak to a person; the window layer registers its own. Called on the
// thread that called the check.
class LTransactionDateUi {
 public:
  virtual ~LTransactionDateUi() = default;
  // Asks a question with two buttons; true when the first one was chosen.
  virtual bool AskWithTwoButtons(const char* title, const char* text, const char* firstButton,
                                 const char* secondButton) = 0;
  // Shows a bubble tip at a control (title may be empty).
  virtual void ShowBubbleTip(int controlId, int iconKind, const char* title, const char* text) = 0;
};

// The field errors of a web form; the web layer registers its own.
class LWebFieldErrors {
 public:
  virtual ~LWebFieldErrors() = default;
  virtual void SetFieldError(const char* fieldId, const char* text) = 0;
};

// The refusal of a date more than a year ahead.
inline constexpr const char* kFutureRefusal =
    "You may not enter transactions beyond 1 year in the future. You can disable this behavior on the Accounting "
    "tab in Options.";

// The check of a date at now, without speaking to anyone.
LTransactionDateCheck ClassifyTransactionDate(const LProfile& profile, int64_t time, int64_t now);
// True when the date may be recorded: asks "Wrong Date" for a date more than a year past (false
// on "Cancel"), and shows a bubble tip at the date control and gives false for a date refused as
// too far ahead or before the closed date.
bool CheckTransactionDate(const LProfile& profile, LTransactionDateUi& ui, int64_t time, int controlId);
// The refusal of a date on or before the closed-to-date.
inline constexpr const char* kClosedDateRefusal =
    "Entered date is prior to the closed date. Please disable the closed-to-date feature to enter for the specified "
    "date.";

// The date checks before a document is recorded, as an outcome: true when the date may be
// recorded; otherwise outcome holds the refusal at control (field), the kRecordOldDate question
// for a date more than a year ago, or the cancellation when that was answered no.
bool LCheckRecordDate(const LProfile& profile, const char* date, int32_t control, const char* field,
                      const LAnswers& answers, LOperationOutcome& outcome);

// True when time is after 0 and before 23:59:59 local time of the business's closed-to date
// while the closed-to date is enabled and set.
bool IsBeforeClosedDate(const LProfile& profile, int64_t time);
// True unless the date is refused as more than a year ahead; the refusal becomes the field's error.
bool CheckFutureDateForWeb(const LProfile& profile, LWebFieldErrors& form, int64_t time, const char* fieldId);

// The rate text of a currency in the shared settings ("CurrencyRates"), "1.0" when not listed.
void GetCurrencyRate(const char* currencyName, LShortString& out);
// The three-letter currency of a two-letter country code: "EUR" in the euro area, else the first
// listed ISO code that starts with the country code, else "USD".
const char* LCurrencyCodeOfCountry(const char* countryCode);
// The same for the country of the system locale ("US" when it names none).
const char* GetDefaultCurrencyCode();
// The country code of the system locale (LC_ALL, LC_MONETARY or LANG, as "ll_CC..."): "US" when
// the locale names no country.
void LGetLocaleCountryCode(LShortString& out);
bool IsCountryGB();
bool IsCountryNotUSOrHK();

// The sender block appended to e-mail bodies (empty when all three texts are empty).
void BuildCompanyContactBlock(const char* companyName, const LLongString& address, const LLongString& contact,
                              LLongString& out);

// The saved PDF of a document in folder: "<company Name><kind text> <number>.pdf", made a safe
// file name. kindText starts with a blank (" Credit Note"). True when that file exists.
bool DocumentPdfExists(const LProfile& profile, const char* documentNumber, const char* folder, const char* kindText);
