#pragma once
// Money text in a business's regional settings. Amounts are signed 64-bit counts of the
// currency's minor unit (cents for two digits); typed money lies within 10,000,000,000,000 minor
// units either way. LRegionalSettings holds the six settings that money and plain numbers need;
// the business context embeds one and offers these operations as its own.
//
// A value of LRegionalSettings belongs to its holder; its const operations may run on any thread
// at once and change nothing.

#include <cstdint>

#include "foundation/text/string.h"

// 10 to the powers 0 to 18: every power of ten an int64 amount can be scaled by.
inline constexpr uint64_t kLPowersOfTen[19] = {1ull,
                                               10ull,
                                               100ull,
                                               1000ull,
                                               10000ull,
                                               100000ull,
                                               1000000ull,
                                               10000000ull,
                                               100000000ull,
                                               1000000000ull,
                                               10000000000ull,
                                               100000000000ull,
                                               1000000000000ull,
                                               10000000000000ull,
                                               100000000000000ull,
                                               1000000000000000ull,
                                               10000000000000000ull,
                                               100000000000000000ull,
                                               1000000000000000000ull};

class LRegionalSettings {
 public:
  // The symbols of a business are used cut to this many bytes.
  static constexpr size_t kSymbolMaxBytes = 10;
  // Currency digits beyond this are treated as this many (10^18 is the largest power in 64 bits).
  static constexpr int kMaxCurrencyDigits = 18;
  static constexpr int64_t kMoneyCap = 10000000000000;

  // Written whole between units and fraction; its first byte marks the fraction in typed money.
  LShortString m_decimalSymbol{"."};
  // Written whole between groups of three digits.
  LShortString m_thousandsSymbol{","};
  // Decimals of FormatNumber.
  int32_t m_numberDigits = 2;
  // Written before or after money; skipped when money is read.
  LShortString m_currencySymbol{"$"};
  // 0: symbol before the number; 1: after it; any other value: no symbol.
  int32_t m_currencyOrder = 0;
  // Digits of the minor unit (2 for cents, 0 for none).
  int32_t m_currencyDigits = 2;

  // Cuts the three symbols to kSymbolMaxBytes (never inside a UTF-8 character).
  void CutSymbols();

  // Writes amount as money: a '-' (or '(' with parentheses) for negatives, the currency symbol
  // before or after the digits as the order says, the units in groups of three digits between
  // thousands symbols,
  // the decimal symbol and the fraction zero-padded to the currency digits, ')' and the suffix.
  // With "$", two digits, '.' and ',': 123456789 gives $1,234,567.89, -5 gives -$0.05 or ($0.05).
  void FormatMoney(int64_t amount, LShortString& out, const char* suffix = "", bool parentheses = false) const;
  // The same without the currency symbol.
  void FormatAmount(int64_t amount, LShortString& out, const char* suffix = "", bool parentheses = false) const;

  // Reads typed money into minor units. The currency symbol, thousands symbols, blanks and letters
  // are skipped; the first byte of the decimal symbol starts the fraction, of which digits past
  // the currency digits are dropped; a fraction shorter than the currency digits is scaled. A '-'
  // before the first digit, or parentheses around the number, make it negative. False, with
  // *amount 0, for text that is no amount: a '-' after a digit ("12-3"), a second decimal
  // symbol, unbalanced or misplaced parentheses, digits after ')', or text without any digit.
  // Empty or blank text is the amount 0. An amount beyond kMoneyCap either way is refused too
  // (false, *amount 0), so that a field never takes a different amount than the one typed.
  [[nodiscard]] bool ParseMoneyChecked(const char* text, int64_t* amount) const;
  // ParseMoneyChecked's amount, 0 for text that is no amount; an amount beyond kMoneyCap gives the
  // cap with its sign (for callers that check no field).
  int64_t ParseMoney(const char* text) const;

  // Writes a plain number: "%.0f" when it has no fractional part, else with m_numberDigits
  // decimals (at most 9) and the decimal symbol in place of the locale's point. No grouping.
  void FormatNumber(LShortString& out, double value) const;

 private:
  // Whether the currency symbol is written (by the currency order) or left out.
  enum class Symbol { kOmitted, kWritten };
  void Format(int64_t amount, LShortString& out, const char* suffix, bool parentheses, Symbol symbol) const;
};

// Fills settings from the conventions of an installed locale ("" for the environment's):
// its money decimal point (or "."), group separator, currency symbol (all cut to
// kSymbolMaxBytes), symbol position and fraction digits (2 when the locale names none).
// False, with settings untouched, when the locale is not installed.
[[nodiscard]] bool LRegionalSettingsFromLocale(const char* locale, LRegionalSettings* settings);
