// Consolidated statements: the businesses of the installation with their currencies and rates,
// the rates remembered in the shared settings, and the statements summed at exact rates.
#include "reports/consolidation.h"

#include <unistd.h>

#include "business/tax/business_text.h"
#include "reports/balance_sheet.h"
#include "reports/cash_flow.h"
#include "reports/drill_down.h"
#include "reports/income_statements.h"
#include "tests/reports/reports_fixture.h"

namespace {

class ConsolidationTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_second = m_business + "_two";
    LTestRemoveTree(m_second);
    ASSERT_EQ(mkdir(m_second.c_str(), 0700), 0);
    LTestAddAccount(m_second.c_str(), "1110", "Bank", 1);
    LTestAddAccount(m_second.c_str(), "4110", "Sales", 4);
  }
  void TearDown() override {
    LTestRemoveTree(m_second);
    LReportsTest::TearDown();
  }
  static void Post(const std::string& folder, const char* date, const char* debit, const char* credit, int64_t amount) {
    LLedgerTransaction txn(date, "C1", "General");
    txn.AddLine(debit, "", amount, "", "", "");
    txn.AddLine(credit, "", -amount, "", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(folder.c_str(), txn, error)) << error.c_str();
    txn.FreeLines();
  }
  // The amount cell of the balance sheet's row with that label.
  static std::string AmountOf(const LReportTable& table, const char* label) {
    for (const auto& row : table.Rows())
      if (std::string(row->CellText(0)) == label) return row->CellText(1);
    return "(none)";
  }

  std::string m_second;
};

}  // namespace

TEST(CurrencyRateTest, RatesAreReadAsTypedAndAppliedExactly) {
  struct Case {
    const char* text;
    bool parses;
    int64_t amount;
    int64_t product;
  } cases[] = {
      {"1.15", true, 100, 115},         // a binary fraction would give 114
      {"1.00", true, 115, 115},         {"1.1", true, 20000, 22000},
      {"0.5", true, 5, 2},              // 2.5 minor units cut toward zero
      {"0,5", true, -5, -2},            // the business's decimal symbol, and toward zero below it
      {" 2 ", true, 7, 14},             {"0.000000000000000001", true, 1000000000000000000, 1},
      {"", false, 0, 0},                {"-1.0", false, 0, 0},
      {"abc", false, 0, 0},             {"1.2.3", false, 0, 0},
      {"1e3", false, 0, 0},             {"1234567890123456789", false, 0, 0},
  };
  for (const Case& c : cases) {
    LCurrencyRate rate;
    ASSERT_EQ(LParseCurrencyRate(c.text, ",", rate), c.parses) << c.text;
    if (!c.parses) continue;
    int64_t out = 0;
    ASSERT_TRUE(LApplyCurrencyRate(c.amount, rate, out)) << c.text;
    EXPECT_EQ(out, c.product) << c.text;
  }
  // A product beyond 64 bits is refused, not wrapped.
  LCurrencyRate ten{10, 0};
  int64_t out = 7;
  EXPECT_FALSE(LApplyCurrencyRate(INT64_MAX / 5, ten, out));
  EXPECT_EQ(out, 7);
}

TEST_F(ConsolidationTest, BusinessesOfTheInstallationWithTheirCurrencies) {
  Put("Misc", "Company", {{"Name", "First Ltd"}});
  WriteMisc(m_second, "Company", "Name=Second GmbH&DefaultCurrency=EUR");
  ASSERT_TRUE(LStoreCurrencyRate("EUR", "1.1"));
  ASSERT_TRUE(LStoreCurrencyRate("CHF", "1.2"));
  ASSERT_TRUE(LStoreCurrencyRate("EUR", "1.12"));  // the same index again
  LShortString rate;
  GetCurrencyRate("EUR", rate);
  EXPECT_STREQ(rate.c_str(), "1.12");
  GetCurrencyRate("NOK", rate);
  EXPECT_STREQ(rate.c_str(), "1.0");
  std::vector<std::string> codes = LConsolidationCurrencies();
  EXPECT_EQ(codes, (std::vector<std::string>{"AUD", "CDN", "CHF", "EUR", "GBP", "MXN", "RUB", "USD", "YEN"}));

  // A plain file and a link leading out of MultiBus are left out and named.
  std::string file = m_business + "_file", link = m_business + "_link";
  LTestWriteFile(file, "not a business");
  ASSERT_EQ(symlink(PathOf("").c_str(), link.c_str()), 0);
  std::vector<LConsolidationBusiness> businesses;
  std::vector<std::string> leftOut;
  LListConsolidationBusinesses(m_profile, businesses, &leftOut);
  unlink(file.c_str());
  unlink(link.c_str());
  ASSERT_GE(businesses.size(), 3u);
  EXPECT_EQ(businesses[0].folder, LTestRealPath(m_shared));
  const LConsolidationBusiness* first = nullptr;
  const LConsolidationBusiness* second = nullptr;
  for (const LConsolidationBusiness& b : businesses) {
    if (b.folder == LTestRealPath(m_business)) first = &b;
    if (b.folder == LTestRealPath(m_second)) second = &b;
  }
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->current);
  EXPECT_FALSE(second->current);
  EXPECT_EQ(first->name, "First Ltd");
  EXPECT_EQ(first->currency, "USD");
  EXPECT_EQ(first->rate, "1.0");
  EXPECT_EQ(second->currency, "EUR");
  EXPECT_EQ(second->rate, "1.12");
  std::string fileName = file.substr(file.rfind('/') + 1), linkName = link.substr(link.rfind('/') + 1);
  EXPECT_NE(std::find(leftOut.begin(), leftOut.end(), fileName), leftOut.end());
  EXPECT_NE(std::find(leftOut.begin(), leftOut.end(), linkName), leftOut.end());
}

TEST_F(ConsolidationTest, StatementsSumTheBusinessesAtTheirRates) {
  // Cash of 100.00 in USD at 1.0 and 200.00 in EUR at 1.1: 320.00 together.
  Post(m_business, "2024-03-10", "1110", "4110", 10000);
  Post(m_second, "2024-03-12", "1110", "4110", 20000);
  Post(m_second, "2024-03-13", "1110", "4110", 5);  // 0.05 at 1.1 is 5.5 minor units: 5
  std::vector<LConsolidationChoice> ticked = {{m_business, "USD", "1.0"}, {m_second, "EUR", "1.1"}};
  LBusinessRate* list = nullptr;
  std::string problem;
  ASSERT_TRUE(LBuildConsolidation(m_profile, ticked, list, problem)) << problem;
  const LBusinessRate* businesses = list;
  LTime date = At("2024-03-31", "12:00:00");
  LBalanceSheetReport sheet(&m_profile, date, businesses);
  ASSERT_TRUE(sheet.Regenerate(nullptr));
  EXPECT_EQ(AmountOf(sheet, "1110 Bank"), "$320.05");
  EXPECT_EQ(AmountOf(sheet, "Total Assets:"), "$320.05");
  EXPECT_EQ(AmountOf(sheet, "Retained Earnings"), "$320.05");
  LIncomeStatementReport income(&m_profile, m_period, businesses);
  ASSERT_TRUE(income.Regenerate(nullptr));
  EXPECT_EQ(AmountOf(income, "Net Profit"), "$320.05");
  LCashFlowReport cash(&m_profile, m_period, businesses);
  ASSERT_TRUE(cash.Regenerate(nullptr));
  EXPECT_EQ(AmountOf(cash, "Cash at end of the Period"), "$320.05");
  // Over a list no row opens.
  LStringList cells;
  cells.Add("1110 Bank");
  LReportDrillDown drill;
  EXPECT_FALSE(sheet.OpenRow(nullptr, cells, &drill));
  EXPECT_FALSE(income.OpenRow(nullptr, cells, &drill));
  EXPECT_FALSE(cash.OpenRow(nullptr, cells, &drill));
  LFreeBusinessRateList(list);

  // The choice was remembered: the second business's currency and the rates.
  std::vector<LConsolidationBusiness> listed;
  LListConsolidationBusinesses(m_profile, listed);
  for (const LConsolidationBusiness& b : listed) {
    if (b.folder == LTestRealPath(m_second)) {
      EXPECT_EQ(b.rate, "1.1");
    }
  }

  // Rates that do not parse and folders outside the installation refuse the list, naming it.
  for (const char* bad : {"", "-1.1", "one", "99999999999999999999"}) {
    std::vector<LConsolidationChoice> wrong = {{m_business, "USD", "1.0"}, {m_second, "EUR", bad}};
    EXPECT_FALSE(LBuildConsolidation(m_profile, wrong, list, problem)) << bad;
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(problem.find(m_second), std::string::npos) << problem;
  }
  std::vector<LConsolidationChoice> outside = {{PathOf(""), "USD", "1.0"}};
  EXPECT_FALSE(LBuildConsolidation(m_profile, outside, list, problem));
  EXPECT_NE(problem.find("not a business"), std::string::npos);

  // Figures beyond 64 bits at a rate are refused with a message rather than wrapped.
  LTestAddAccount(m_second.c_str(), "1120", "Vault", 1, INT64_MAX / 4);
  std::vector<LConsolidationChoice> huge = {{m_business, "USD", "1.0"}, {m_second, "EUR", "8"}};
  ASSERT_TRUE(LBuildConsolidation(m_profile, huge, list, problem)) << problem;
  businesses = list;
  LBalanceSheetReport overflow(&m_profile, date, businesses);
  ASSERT_TRUE(overflow.Regenerate(nullptr));
  EXPECT_EQ(Cells(overflow), (LTestRows{{"The amounts are too large to add up; no figures are shown.", ""}}));
  LFreeBusinessRateList(list);
}
