// The amount expression evaluator: the worked cases of its grammar, hostile texts that must end
// in a defined error at once, and generated expressions against an independent evaluation with
// exact fractions.
#include "reports/forms/amount_expression.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// The value as "units.places" without trailing zeros, or "error: TEXT".
std::string Show(const std::string& text, char separator = '.') {
  // The separator applies only to reading the expression. The value is always written back with
  // '.', so a text such as "1,5*2" read with ',' can still be compared with plain "3".
  const LExpressionResult result = EvaluateExpression(text, separator);
  if (!result.error.IsEmpty()) return std::string("error: ") + result.error.c_str();
  // Trimming relies on the formatted value holding a decimal point. The loop eats zeros back to
  // the last nonzero decimal or the point, and the next line drops a bare point: "20.000000000000"
  // becomes "20." and then "20". Without a point, the zero of "20" itself would go.
  std::string value = LFormatDecimal(result.value, '.');
  while (value.back() == '0') value.pop_back();
  if (value.back() == '.') value.pop_back();
  return value;
}

// Several rows pin readings that differ from ordinary algebra. Blanks vanish before numbers are
// read, so "2 3" is 23. Values standing side by side are added: "(1)(2)" is 3 and "1.2.3" is 1.2 +
// .3. In "2*-(3)" the lone sign counts as 0, giving 2 * 0 + 3 = 3, not -6. A trailing operator is
// dropped, while a leading '*' is an error.
TEST(AmountExpressionTest, GrammarCases) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"8 / 2 / 2", "2"},
      {"10 - 4 - 3", "3"},
      {"2 * -3", "-6"},
      {"-(3)", "-3"},
      {"2--3", "5"},
      {"1 000", "1000"},
      {"2 3", "23"},
      {"5 /", "5"},
      {"* 5", "error: Invalid expression!"},
      {"1/0", "error: Invalid expression! Division by 0."},
      {"1/(2-2)", "error: Invalid expression! Division by 0."},
      {"(1)(2)", "3"},
      {"1.2.3", "1.5"},
      {"2*-(3)", "3"},
      {"4+()", "4"},
      {"", "error: Invalid or blank expression."},
      {"2 % 3", "error: Unsupported symbols or letters present in the expression."},
      {")1+2(", "error: Parentheses are not balanced, or they are used incorrectly."},
      {"F1 + 2", "error: Unsupported symbols or letters present in the expression."},
      // Exact decimals: what a binary double gets wrong.
      {"1.15 * 100", "115"},
      {"0.1 + 0.2", "0.3"},
      {"10 / 3", "3.333333333333"},
      {"2 / 3", "0.666666666667"},
      {"-2 / 3", "-0.666666666667"},
      {"0.0000000000004", "0"},
      {"0.0000000000005", "0.000000000001"},
      {"-", "error: Invalid expression!"},
      {"2*-", "0"},  // a sign at the end reads as the number 0
  };
  for (const auto& c : cases) EXPECT_EQ(Show(c.text), c.expected) << c.text;
}

TEST(AmountExpressionTest, TheSeparatorIsTheBusinesses) {
  EXPECT_EQ(Show("1,5*2", ','), "3");
  EXPECT_EQ(Show("1.5*2", ','), "error: Unsupported symbols or letters present in the expression.");
  // With the last argument true, letters pass, so field names can stand in the text before they
  // are substituted. The separator is still checked: with ',' in force, "2.5" is refused even
  // here.
  EXPECT_TRUE(HasOnlyExpressionCharacters("F1 + 2,5", ',', true));
  EXPECT_FALSE(HasOnlyExpressionCharacters("F1 + 2.5", ',', true));
}

// Converting to minor units drops further decimals towards zero, so -10.999 gives -1099 and 2 / 3
// gives 66, although 67 is nearer. The guard rounding comes first and repairs the loss of a
// division: 1 / 3 is held as 0.333333333333, and three times that must still give 100.
TEST(AmountExpressionTest, MinorUnitsAreCutAfterAGuardRounding) {
  const struct {
    const char* text;
    int digits;
    int64_t amount;
  } cases[] = {
      {"10.999", 2, 1099},  // cut, not rounded
      {"-10.999", 2, -1099},
      {"1.15", 2, 115},
      {"1 / 3 * 3", 2, 100},  // 0.999999999999: within the guard of one
      {"2 / 3", 2, 66},
      {"2 / 3", 0, 0},
      {"123.456", 3, 123456},
      {"92233720368547758.07", 2, INT64_MAX},
  };
  for (const auto& c : cases) {
    const LExpressionResult result = EvaluateExpression(c.text, '.');
    ASSERT_TRUE(result.error.IsEmpty()) << c.text;
    int64_t amount = 0;
    ASSERT_TRUE(LDecimalToMinorUnits(result.value, c.digits, amount)) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
  }
  int64_t amount = 0;
  // One cent more than the largest int64_t amount. The expression itself is valid, and it is the
  // conversion that has to refuse it instead of wrapping round.
  const LExpressionResult beyond = EvaluateExpression("92233720368547758.08", '.');
  EXPECT_FALSE(LDecimalToMinorUnits(beyond.value, 2, amount));
}

// Texts built to overflow, recurse or run long: each gives its error (or value) at once.
TEST(AmountExpressionTest, HostileTextsEndInADefinedResult) {
  const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
  // Nesting of exactly kLMaxExpressionDepth is still accepted. This row and the one before it hold
  // the limit from both sides.
  const std::string justDeepEnough =
      std::string(kLMaxExpressionDepth, '(') + "7" + std::string(kLMaxExpressionDepth, ')');
  std::string manyTerms;
  for (int i = 0; i < 10000; ++i) manyTerms += i ? "+1" : "1";
  // Values must stay below 10^24. Powers of 1.5 pass that after about 137 factors, so the error
  // has to come long before the text ends.
  std::string manyFactors = "1";
  for (int i = 0; i < 10000; ++i) manyFactors += "*1.5";
  // Quotients are rounded to twelve decimals, so dividing by 7 over and over reaches exactly 0
  // after about fifteen steps and stays there, without an error.
  std::string manyQuotients = "1";
  for (int i = 0; i < 10000; ++i) manyQuotients += "/7";
  std::string groups;
  for (int i = 0; i < 10000; ++i) groups += "(1)";
  // The rows around the limit come in pairs: 99999999999 squared times 99 is about 9.9 * 10^23 and
  // passes, times 999 it does not. In "1/0*(999...)" the oversized number is reported, not the
  // division by 0 that stands before it.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {deep, "error: Invalid expression! The parentheses are nested too deeply."},
      {justDeepEnough, "7"},
      {manyTerms, "10000"},
      {manyFactors, "error: Invalid expression! The numbers are too large."},
      {manyQuotients, "0"},
      {groups, "10000"},
      {std::string(400, '9'), "error: Invalid expression! The numbers are too large."},
      {"1000000000000000000000000", "error: Invalid expression! The numbers are too large."},
      {"999999999999999999999999.9", "999999999999999999999999.9"},
      {"999999999999999999999999 + 1", "error: Invalid expression! The numbers are too large."},
      {"99999999999 * 99999999999 * 99", "989999999980200000000099"},
      {"99999999999 * 99999999999 * 999", "error: Invalid expression! The numbers are too large."},
      {"1 / 0.000000000001", "1000000000000"},
      {"1000000000000 / 0.000000000001", "error: Invalid expression! The numbers are too large."},
      {"0." + std::string(5000, '0') + "1", "0"},
      {std::string(5000, '0') + "12", "12"},
      {"1/0*(" + std::string(400, '9') + ")", "error: Invalid expression! The numbers are too large."},
      {std::string(20000, '-'), "0"},
      {std::string(20000, ' '), "error: Invalid expression!"},
  };
  // The message is cut to 60 characters because some of these texts are 20,000 characters long.
  for (const auto& c : cases) EXPECT_EQ(Show(c.text), c.expected) << c.text.substr(0, 60);
}

// Generated well-formed expressions, worked out again by the fraction oracle: the same value in
// 10^-12 units, or the same error.
class ExpressionOracleTest : public LTempFolderTest {
 protected:
  // The fixed seed brings a failing expression back on the next run of the same build.
  std::mt19937 m_random{20261216};

  // Gives 0 to n - 1, so n must be above 0. The unsigned cast keeps the remainder from turning
  // negative.
  int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

  // One number in twelve is 0, which makes divisions by 0 turn up, and one in twelve is 10^12, two
  // of which multiplied give 10^24, the first value refused. The rest are below 100 or below
  // 1,000,000, half of them with one to four decimals.
  std::string Number() {
    const int kind = Pick(12);
    if (kind == 0) return "0";
    if (kind == 1) return "1000000000000";  // products of these reach the limit
    std::string text = std::to_string(Pick(kind < 6 ? 100 : 1000000));
    if (Pick(2)) {
      text += ".";
      for (int i = Pick(4) + 1; i > 0; --i) text += static_cast<char>('0' + Pick(10));
    }
    return text;
  }
  std::string Blank() { return Pick(3) == 0 ? " " : ""; }
  // Recursion ends because groups open only at depths 0 to 3; at depth 4 the terms are plain
  // numbers. One group in twenty is left empty, as "()" is accepted.
  std::string Expression(int depth) {
    std::string text;
    const int terms = Pick(5) + 1;
    for (int i = 0; i < terms; ++i) {
      if (i) text += Blank() + "+-*/"[Pick(4)] + Blank();
      if (depth < 4 && Pick(4) == 0) {
        // A minus goes before a group only at the start of an expression. After an operator,
        // "2*-(3)" would have its special reading as 3, which the generated texts keep out of.
        if (i == 0 && Pick(3) == 0) text += "-";
        text += "(" + (Pick(20) ? Expression(depth + 1) : "") + ")";
      } else {
        const int sign = Pick(6);
        text += (sign == 0 ? "-" : sign == 1 ? "+" : "") + Number();
      }
    }
    return text;
  }
};

TEST_F(ExpressionOracleTest, GeneratedExpressionsAgreeWithExactFractions) {
  std::vector<std::string> expressions;
  for (int i = 0; i < 2000; ++i) expressions.push_back(Expression(0));
  std::string input;
  for (const std::string& e : expressions) input += e + "\n";
  std::string output;
  // One run of the script answers the whole batch. Expressions hold no line breaks, so answers and
  // expressions pair up by position.
  ASSERT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/reports/forms/expression_oracle.py"},
                     &output, input),
            0);
  std::istringstream lines(output);
  size_t errors = 0;
  for (const std::string& e : expressions) {
    std::string expected;
    ASSERT_TRUE(std::getline(lines, expected)) << e;
    const LExpressionResult result = EvaluateExpression(e, '.');
    std::string ours;
    if (!result.error.IsEmpty()) {
      ours = std::string("ERROR ") + result.error.c_str();
      ++errors;
    } else {
      std::string text = LFormatDecimal(result.value, '.');
      // Removing the point from a value with twelve decimals leaves its count of 10^-12 units:
      // "0.300000000000" becomes "0300000000000", then "300000000000". The sign is taken off
      // first, since the zeros behind it could not be stripped otherwise. For zero, no other digit
      // is found and the limit of size() - 1 keeps one "0", which never gets a minus.
      text.erase(text.find('.'), 1);
      const bool negative = text[0] == '-';
      if (negative) text.erase(0, 1);
      text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
      ours = (negative && text != "0" ? "-" : "") + text;
    }
    EXPECT_EQ(ours, expected) << e;
  }
  // Both kinds of result were met.
  EXPECT_GT(errors, 10u);
  // If half the texts or more ended in errors, the run would compare too few real values to mean
  // much.
  EXPECT_LT(errors, expressions.size() / 2);
}

}  // namespace
