// Fuzz target of the amount expression evaluator: the input is an expression (the first byte
// chooses the decimal separator, ',' when odd, else '.'). For any text:
//  - the result is an error with the value 0, or a value below the limit;
//  - blanks never change a result: the same text with every blank doubled gives the same one;
//  - the character and parenthesis checks agree with the errors they lead to.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/forms/amount_expression.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = (data[0] & 1) ? ',' : '.';
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const LExpressionResult result = EvaluateExpression(text, separator);
  if (!result.error.IsEmpty()) {
    Check(result.value.scaled == 0);
  } else {
    Check(result.value.scaled < kLExpressionLimit && result.value.scaled > -kLExpressionLimit);
  }
  std::string spaced;
  for (char c : text) spaced += c == ' ' ? std::string("  ") : std::string(1, c);
  const LExpressionResult again = EvaluateExpression(spaced, separator);
  Check(again.error == result.error && again.value.scaled == result.value.scaled);

  const bool characters = HasOnlyExpressionCharacters(text, separator, false);
  if (!text.empty() && !characters) Check(result.error == kLExpressionSymbols);
  if (!text.empty() && characters && !HasBalancedParentheses(text)) Check(result.error == kLExpressionParentheses);
  int64_t amount = 0;
  if (result.error.IsEmpty()) (void)LDecimalToMinorUnits(result.value, 2, amount);
  return 0;
}
