// The amount sorter's keys and comparisons: money in every sign style the regional settings read,
// dates in each date order, and text columns without regard to case.
#include "foundation/formats/amount_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/formats/date_time.h"

namespace {

// Stands in for the list that Compare asks for its sort column and direction. Both fields are
// public, so a test can change them after SetList and the next Compare follows the new values.
class AmountSorterFixedSort : public LListSortState {
 public:
  int GetSortColumn() const override { return column; }
  bool IsSortAscending() const override { return ascending; }
  int column = 0;
  bool ascending = true;
};

// Sorts texts as a list does with the sorter's keys.
std::vector<std::string> SortByKey(const LAmountListViewSorter& sorter, int column, std::vector<std::string> texts) {
  // Texts with equal keys stay in their input order. The expectations inside the comparison do not
  // stop the sort: a refused key is reported as a failure.
  std::stable_sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
    int64_t ka = 0, kb = 0;
    EXPECT_TRUE(sorter.SortKey(column, a.c_str(), &ka));
    EXPECT_TRUE(sorter.SortKey(column, b.c_str(), &kb));
    return ka < kb;
  });
  return texts;
}

TEST(AmountSorterTest, AmountsInEverySignStyleSortByValue) {
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear);
  sorter.AddAmountColumn(5);
  // The empty text has a key too and sorts as zero, between -$5.00 and 0.99.
  EXPECT_EQ(SortByKey(sorter, 5, {"$10.00", "$9.00", "-$5.00", "($7.50)", "$-6.00", "$1,000.00", "", "0.99"}),
            (std::vector<std::string>{"($7.50)", "$-6.00", "-$5.00", "", "0.99", "$9.00", "$10.00", "$1,000.00"}));

  LRegionalSettings euros;
  euros.m_decimalSymbol = ",";
  euros.m_thousandsSymbol = ".";
  euros.m_currencySymbol = "€";
  euros.m_currencyOrder = 1;
  LAmountListViewSorter euroSorter(&euros, kDateOrderDayMonthYear);
  euroSorter.AddAmountColumn(1);
  // With the comma as decimal symbol 1.234,50 is 1234.50 and so comes after 12,00; read with the
  // dollar symbols it would be about 1.23.
  EXPECT_EQ(SortByKey(euroSorter, 1, {"1.234,50 €", "-2,00 €", "(3,00 €)", "12,00 €"}),
            (std::vector<std::string>{"(3,00 €)", "-2,00 €", "12,00 €", "1.234,50 €"}));
}

TEST(AmountSorterTest, EqualAmountsCompareEqualInBothDirections) {
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear);
  sorter.AddAmountColumn(2);
  AmountSorterFixedSort state;
  state.column = 2;
  sorter.SetList(&state);
  // The texts differ but the amounts do not. In the next check a plain text order would put $10.00
  // before $9.00, as '1' is below '9'.
  EXPECT_EQ(sorter.Compare("$5.00", "5"), 0);
  EXPECT_LT(sorter.Compare("$9.00", "$10.00"), 0);
  state.ascending = false;
  // Descending order turns the sign of a difference round, but a tie stays 0.
  EXPECT_EQ(sorter.Compare("$5.00", "5"), 0);
  EXPECT_GT(sorter.Compare("$9.00", "$10.00"), 0);
  // Text columns: case ignored, no keys.
  state.column = 0;
  // Left unset because only the refusal is checked, not the key.
  int64_t key;
  EXPECT_FALSE(sorter.SortKey(0, "abc", &key));
  EXPECT_EQ(sorter.Compare("abc", "ABC"), 0);
}

TEST(AmountSorterTest, DatesSortAsDatesInEachDateOrder) {
  struct DateCase {
    int order;
    std::vector<std::string> texts;
    std::vector<std::string> sorted;
  };
  // 12/01/24 is 1 December in the first row and 12 January in the second, so the same text takes a
  // different place among its neighbours.
  const DateCase cases[] = {
      {kDateOrderMonthDayYear, {"12/01/24", "01/12/25", "02/03/24"}, {"02/03/24", "12/01/24", "01/12/25"}},
      {kDateOrderDayMonthYear, {"12/01/24", "01/12/23", "02/03/24"}, {"01/12/23", "12/01/24", "02/03/24"}},
      {kDateOrderYearMonthDay, {"24/12/01", "23/01/12", "24/02/03"}, {"23/01/12", "24/02/03", "24/12/01"}},
  };
  LRegionalSettings dollars;
  for (const DateCase& c : cases) {
    LAmountListViewSorter sorter(&dollars, c.order);
    sorter.AddDateColumn(3);
    sorter.AddAmountColumn(4);
    EXPECT_EQ(SortByKey(sorter, 3, c.texts), c.sorted) << "order " << c.order;
  }
  // A date column never reads its cells as money: 12/01/24 is no amount of 12.
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear);
  sorter.AddDateColumn(0);
  int64_t a = 0, b = 0;
  ASSERT_TRUE(sorter.SortKey(0, "01/02/2025", &a));
  ASSERT_TRUE(sorter.SortKey(0, "12/31/2024", &b));
  // By the leading numbers 1 would sort below 12; only the year makes the first date the later
  // one.
  EXPECT_GT(a, b);
}

}  // namespace
