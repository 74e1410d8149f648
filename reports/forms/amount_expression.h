#pragma once
// The amount expressions of report forms: numbers, the four operators, parentheses and blanks,
// after the form has written every field name as its amount. Values are exact decimals: signed
// 128-bit integers counting 10^-12 units. Sums are exact; products and quotients are rounded to
// 12 places, half away from zero. No value reaches 10^24 units in size: a number, sum, product or
// quotient that would is an error, so no operation overflows. Parentheses nest at most
// kLMaxExpressionDepth deep. Every call is bounded by the length of its text, whatever it holds.
//
// Everything here is a pure function of its arguments and may run on any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/string.h"

// Places of an expression value, and 10 to that power.
inline constexpr int kLExpressionPlaces = 12;
inline constexpr __int128 kLExpressionUnit = 1000000000000;
// Values stay below this many scaled units in size (10^24 units).
inline constexpr __int128 kLExpressionLimit = kLExpressionUnit * kLExpressionUnit * kLExpressionUnit;
// Pairs of parentheses may nest this deep.
inline constexpr int kLMaxExpressionDepth = 64;

// The errors of an evaluation, exactly as a form field shows them.
inline constexpr const char* kLExpressionBlank = "Invalid or blank expression.";
inline constexpr const char* kLExpressionSymbols = "Unsupported symbols or letters present in the expression.";
inline constexpr const char* kLExpressionParentheses = "Parentheses are not balanced, or they are used incorrectly.";
inline constexpr const char* kLExpressionInvalid = "Invalid expression!";
inline constexpr const char* kLExpressionDivisionByZero = "Invalid expression! Division by 0.";
inline constexpr const char* kLExpressionTooLarge = "Invalid expression! The numbers are too large.";
inline constexpr const char* kLExpressionTooDeep = "Invalid expression! The parentheses are nested too deeply.";

// An exact decimal: value = scaled / 10^12.
struct LDecimal {
  __int128 scaled = 0;
};

// The result of an evaluation: an empty error and the value, or an error and the value 0.
struct LExpressionResult {
  LShortString error;
  LDecimal value;
};

// Evaluates text with decimalSeparator (the first byte of the business's decimal symbol; '.'
// when 0) as the only separator. Multiplication and division bind before addition and
// subtraction, each left to right; a sign after an operator belongs to the number that follows;
// a trailing operator is ignored; an empty pair of parentheses is 0.
LExpressionResult EvaluateExpression(std::string_view text, char decimalSeparator);

// True when every character is a digit, a blank, "(", ")", "*", "+", "-", "/" or the separator,
// or, with lettersAllowed, a letter A-Z or a-z. An empty text passes.
bool HasOnlyExpressionCharacters(std::string_view text, char decimalSeparator, bool lettersAllowed);
// True when the count of "(" less ")" never falls below zero and ends at zero.
bool HasBalancedParentheses(std::string_view text);

// Reads one number at the start of text: an optional sign ("+" dropped), then digits and at most
// one separator in any order. A sign with nothing after it reads as 0. Returns the characters
// taken (0 when text does not start with a sign, a digit or the separator); *tooLarge is set when
// the number is 10^24 or more in size (value is then 0).
size_t ReadNumber(std::string_view text, char decimalSeparator, LDecimal& value, bool* tooLarge);

// a + b, a × b and a ÷ b (b not 0), rounded as said above. False, out unchanged, when the result
// would be 10^24 or more in size.
[[nodiscard]] bool LAddDecimal(LDecimal a, LDecimal b, LDecimal& out);
[[nodiscard]] bool LMultiplyDecimal(LDecimal a, LDecimal b, LDecimal& out);
[[nodiscard]] bool LDivideDecimal(LDecimal a, LDecimal b, LDecimal& out);

// The value in minor units of a currency with `digits` decimals (0 to 18): first rounded to 10
// places, half away from zero, so that a third times three is one, then cut toward zero. False
// when the amount does not fit in 64 bits.
[[nodiscard]] bool LDecimalToMinorUnits(LDecimal value, int digits, int64_t& amount);

// The value written with the separator: "-" when negative, the units, the separator and the
// 12 places ("-1.500000000000"); for tests and logs.
std::string LFormatDecimal(LDecimal value, char decimalSeparator);
