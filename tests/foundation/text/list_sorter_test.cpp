// The natural comparison of cell texts: a table of pairs with the expected sign, each also
// checked reversed, and the default sorter's direction.
#include "foundation/text/list_sorter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NaturalCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(CompareNaturalTest, OrdersDigitRunsByValueAndLettersWithoutCase) {
  const std::string longRun(40, '9');  // far past 32 and 64 bits
  const std::string longerRun = "1" + std::string(40, '0');
  const std::string longRunA = longRun + "a", longRunB = longRun + "b";
  const NaturalCase cases[] = {
      {"Invoice 9", "Invoice 10", -1},
      {"abc", "ABC", 0},
      {"007", "7", 1},           // same value at the end: more leading zeros is greater
      {"007a", "7b", -1},        // same value, the texts go on: 'a' before 'b'
      {"ab", "abc", -1},         // a text is less than a longer one that begins with it
      {"", "", 0},
      {"", "a", -1},
      {"x2y", "x2y", 0},
      {"2024-01-09", "2024-01-10", -1},
      // Texts of one shape that differ only in digits, and near misses of that shape.
      {"2026-03-01", "2026-02-28", 1},
      {"0999", "1000", -1},
      {"Inv 0042", "Inv 0041", 1},
      {"2026-03-1", "2026-03-01", -1},  // same value, one zero fewer
      {"2026-3-10", "2026-03-1", 1},
      {"A-07", "a-10", -1},              // the letters differ in case only
      {"1a", "a1", -1},
      {"x12-5", "x13-50", -1},
      {"10-5", "09-6", 1},
      {longRun.c_str(), longerRun.c_str(), -1},
      {longRunA.c_str(), longRunB.c_str(), -1},
      {"4294967296", "4294967295", 1},  // would wrap in 32 bits
      {"a10b2", "a10b10", -1},
      {"Zeta", "alpha", 1},
  };
  for (const NaturalCase& c : cases) {
    EXPECT_EQ(LCompareNatural(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(LCompareNatural(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(LCompareNatural(nullptr, ""), 0);
}

class ListSorterFixedSort : public LListSortState {
 public:
  int GetSortColumn() const override { return 0; }
  bool IsSortAscending() const override { return ascending; }
  bool ascending = true;
};

TEST(CompareNaturalTest, TheDefaultSorterTurnsForADescendingSort) {
  ListSorterFixedSort state;
  LListViewSorter sorter;
  sorter.SetList(&state);
  EXPECT_LT(sorter.Compare("9", "10"), 0);
  state.ascending = false;
  EXPECT_GT(sorter.Compare("9", "10"), 0);
  EXPECT_EQ(sorter.Compare("a", "A"), 0);
}

}  // namespace
