// The amount expression evaluator: the character checks, the number reader, the exact decimal
// operations, then the parser (a list of terms per parenthesised level) and the fold of its
// terms.
#include "reports/forms/amount_expression.h"

#include <string>
#include <vector>

namespace {

using u128 = unsigned __int128;

constexpr u128 kUnit = static_cast<u128>(kLExpressionUnit);
constexpr u128 kLimit = static_cast<u128>(kLExpressionLimit);
// 10^24: the largest whole part a value may come near.
constexpr u128 kWholeLimit = kLimit / kUnit;

u128 Magnitude(__int128 v) { return v < 0 ? static_cast<u128>(0) - static_cast<u128>(v) : static_cast<u128>(v); }

// A magnitude below kLimit with a sign, as a value.
LDecimal Signed(u128 magnitude, bool negative) {
  const __int128 v = static_cast<__int128>(magnitude);
  return LDecimal{negative ? -v : v};
}

char Separator(char decimalSeparator) { return decimalSeparator ? decimalSeparator : '.'; }

bool IsOperator(char c) { return c == '*' || c == '+' || c == '-' || c == '/'; }

struct Term {
  char op;
  LDecimal operand;
};

// One level of the parser: the terms of a text without blanks, folded into a value. depth is the
// number of parentheses around the text.
class LExpressionParser {
 public:
  explicit LExpressionParser(char separator) : m_separator(separator) {}

  // Returns the error text or null, with the value in out.
  const char* Evaluate(std::string_view text, int depth, LDecimal& out) {
    if (depth > kLMaxExpressionDepth) return kLExpressionTooDeep;
    std::vector<Term> terms;
    char pending = 0;
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '(') {
        const size_t close = MatchingParenthesis(text, i);
        LDecimal inner;
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        // An empty pair of parentheses counts as 0.
        if (!inside.empty()) {
          if (const char* error = Evaluate(inside, depth + 1, inner)) return error;
        }
        terms.push_back({pending ? pending : '+', inner});
        pending = 0;
        i = close + 1;
        continue;
      }
      if (IsOperator(c) && !pending) {
        pending = c;
        ++i;
        if (i >= text.size()) break;  // a trailing operator is ignored
        LDecimal number;
        bool tooLarge = false;
        const size_t n = ReadNumber(text.substr(i), m_separator, number, &tooLarge);
        if (tooLarge) return kLExpressionTooLarge;
        if (n) {
          terms.push_back({pending, number});
          pending = 0;
          i += n;
        }
        continue;
      }
      LDecimal number;
      bool tooLarge = false;
      const size_t n = ReadNumber(text.substr(i), m_separator, number, &tooLarge);
      if (tooLarge) return kLExpressionTooLarge;
      if (n) {
        terms.push_back({pending ? pending : '+', number});
        pending = 0;
        i += n;
      } else {
        ++i;
      }
    }
    return Fold(terms, out);
  }

 private:
  // The position of the ")" that closes the "(" at open; the text's end when there is none (the
  // caller checked the balance of the whole text, so every level is balanced).
  static size_t MatchingParenthesis(std::string_view text, size_t open) {
    int nesting = 0;
    for (size_t i = open; i < text.size(); ++i) {
      if (text[i] == '(') ++nesting;
      if (text[i] == ')' && --nesting == 0) return i;
    }
    return text.size();
  }

  // Products and quotients first, each into the additive term before it, then the sum in order.
  static const char* Fold(std::vector<Term>& terms, LDecimal& out) {
    out = LDecimal{};
    if (terms.empty() || (terms[0].op != '+' && terms[0].op != '-')) return kLExpressionInvalid;
    size_t current = 0;
    for (size_t i = 1; i < terms.size(); ++i) {
      Term& term = terms[i];
      if (term.op == '*') {
        if (!LMultiplyDecimal(terms[current].operand, term.operand, terms[current].operand))
          return kLExpressionTooLarge;
        term.op = 0;
      } else if (term.op == '/') {
        if (term.operand.scaled == 0) return kLExpressionDivisionByZero;
        if (!LDivideDecimal(terms[current].operand, term.operand, terms[current].operand))
          return kLExpressionTooLarge;
        term.op = 0;
      } else {
        current = i;
      }
    }
    LDecimal sum;
    for (const Term& term : terms) {
      if (!term.op) continue;
      const LDecimal operand = term.op == '-' ? LDecimal{-term.operand.scaled} : term.operand;
      if (!LAddDecimal(sum, operand, sum)) return kLExpressionTooLarge;
    }
    out = sum;
    return nullptr;
  }

  char m_separator;
};

}  // namespace

bool HasOnlyExpressionCharacters(std::string_view text, char decimalSeparator, bool lettersAllowed) {
  const char separator = Separator(decimalSeparator);
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || IsOperator(c) || c == separator) continue;
    if (lettersAllowed && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
    return false;
  }
  return true;
}

bool HasBalancedParentheses(std::string_view text) {
  int64_t count = 0;
  for (char c : text) {
    if (c == '(') ++count;
    if (c == ')' && --count < 0) return false;
  }
  return count == 0;
}

size_t ReadNumber(std::string_view text, char decimalSeparator, LDecimal& value, bool* tooLarge) {
  const char separator = Separator(decimalSeparator);
  value = LDecimal{};
  if (tooLarge) *tooLarge = false;
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
    if (i == text.size()) return 1;
  } else if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == separator)) {
    return 0;
  }
  u128 whole = 0, fraction = 0;
  int places = 0;
  bool seenSeparator = false, roundUp = false, large = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == separator) {
      if (seenSeparator) break;
      seenSeparator = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (!seenSeparator) {
      whole = whole * 10 + digit;
      if (whole >= kWholeLimit) {
        large = true;
        whole = 0;  // the digits go on being taken, the value no longer counts
      }
    } else if (places < kLExpressionPlaces) {
      fraction = fraction * 10 + digit;
      ++places;
    } else if (places == kLExpressionPlaces) {
      roundUp = digit >= 5;  // the 13th place decides; later ones cannot reach half
      ++places;
    }
  }
  if (large) {
    if (tooLarge) *tooLarge = true;
    return i;
  }
  for (int p = places; p < kLExpressionPlaces; ++p) fraction *= 10;
  u128 magnitude = whole * kUnit + fraction + (roundUp ? 1 : 0);
  if (magnitude >= kLimit) {
    if (tooLarge) *tooLarge = true;
    return i;
  }
  value = Signed(magnitude, negative);
  return i;
}

bool LAddDecimal(LDecimal a, LDecimal b, LDecimal& out) {
  // Both lie below 10^36 in size, so the sum cannot overflow 128 bits.
  const __int128 sum = a.scaled + b.scaled;
  if (Magnitude(sum) >= kLimit) return false;
  out.scaled = sum;
  return true;
}

bool LMultiplyDecimal(LDecimal a, LDecimal b, LDecimal& out) {
  // With A = a1·U + a0 and B = b1·U + b0 (U = 10^12), A·B / U = a1·b1·U + a1·b0 + a0·b1 + a0·b0 / U;
  // every partial product stays below 2^128 while the result is below the limit.
  const u128 A = Magnitude(a.scaled), B = Magnitude(b.scaled);
  const u128 a1 = A / kUnit, a0 = A % kUnit, b1 = B / kUnit, b0 = B % kUnit;
  u128 high = 0;
  if (__builtin_mul_overflow(a1, b1, &high) || high >= kWholeLimit) return false;
  u128 magnitude = high * kUnit + a1 * b0 + a0 * b1;
  magnitude += (a0 * b0 + kUnit / 2) / kUnit;
  if (magnitude >= kLimit) return false;
  out = Signed(magnitude, (a.scaled < 0) != (b.scaled < 0));
  return true;
}

bool LDivideDecimal(LDecimal a, LDecimal b, LDecimal& out) {
  if (b.scaled == 0) return false;
  // A·U / B by long division: the whole quotient, then 12 decimal digits and a rounding digit.
  const u128 A = Magnitude(a.scaled), B = Magnitude(b.scaled);
  const u128 whole = A / B;
  if (whole >= kWholeLimit) return false;
  u128 rest = A % B, fraction = 0;
  for (int p = 0; p < kLExpressionPlaces; ++p) {
    rest *= 10;  // rest < B < 10^36, so ten times it fits
    fraction = fraction * 10 + rest / B;
    rest %= B;
  }
  u128 magnitude = whole * kUnit + fraction + (rest * 2 >= B ? 1 : 0);
  if (magnitude >= kLimit) return false;
  out = Signed(magnitude, (a.scaled < 0) != (b.scaled < 0));
  return true;
}

bool LDecimalToMinorUnits(LDecimal value, int digits, int64_t& amount) {
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  const bool negative = value.scaled < 0;
  // Rounded to 10 places, half away from zero.
  const u128 tenPlaces = (Magnitude(value.scaled) + 50) / 100;
  u128 minor = 0;
  if (digits <= 10) {
    u128 divisor = 1;
    for (int i = digits; i < 10; ++i) divisor *= 10;
    minor = tenPlaces / divisor;
  } else {
    minor = tenPlaces;
    for (int i = 10; i < digits && minor <= static_cast<u128>(INT64_MAX); ++i) minor *= 10;
  }
  if (minor > static_cast<u128>(INT64_MAX)) return false;
  amount = negative ? -static_cast<int64_t>(minor) : static_cast<int64_t>(minor);
  return true;
}

std::string LFormatDecimal(LDecimal value, char decimalSeparator) {
  const u128 m = Magnitude(value.scaled);
  std::string whole;
  u128 units = m / kUnit;
  do {
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(units % 10)));
    units /= 10;
  } while (units);
  std::string fraction(kLExpressionPlaces, '0');
  u128 rest = m % kUnit;
  for (int p = kLExpressionPlaces - 1; p >= 0; --p) {
    fraction[static_cast<size_t>(p)] = static_cast<char>('0' + static_cast<int>(rest % 10));
    rest /= 10;
  }
  return std::string(value.scaled < 0 ? "-" : "") + whole + Separator(decimalSeparator) + fraction;
}

LExpressionResult EvaluateExpression(std::string_view text, char decimalSeparator) {
  LExpressionResult result;
  if (text.empty()) {
    result.error = kLExpressionBlank;
    return result;
  }
  if (!HasOnlyExpressionCharacters(text, decimalSeparator, false)) {
    result.error = kLExpressionSymbols;
    return result;
  }
  if (!HasBalancedParentheses(text)) {
    result.error = kLExpressionParentheses;
    return result;
  }
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (c != ' ') compact += c;
  LExpressionParser parser(Separator(decimalSeparator));
  LDecimal value;
  if (const char* error = parser.Evaluate(compact, 0, value)) {
    result.error = error;
    return result;
  }
  result.value = value;
  return result;
}
