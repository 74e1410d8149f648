// The report option dialogs driven headless: the period choices and what they give on a fixed day,
// the refusals (an end before the start, a period of thousands of years, no customer), the memory
// between runs, the customer filters, the account, budget and sort choices.
#include <string>
#include <vector>

#include "tests/windows/reports/report_windows_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "windows/reports/report_option_dialogs.h"

namespace {

class ReportOptionDialogsTest : public LReportWindowsTest {
 protected:
  // Chooses a position of the period list 102 (of AskReportPeriod) and answers the pickers' days.
  std::pair<std::string, std::string> Choose(int position) {
    std::pair<std::string, std::string> days;
    Script([&](LWindow* w) {
      LPullDownSelect(w, 102, position);
      w->SendCommandNow(1001, 0);
      days = {Day(w, 105), Day(w, 107)};
    });
    LReportPeriod period;
    EXPECT_FALSE(AskReportPeriod(nullptr, m_profile, &period));
    return days;
  }
  // Runs AskReportPeriod with the two days typed; the refusal shown (empty when accepted).
  std::string Enter(const char* start, const char* end, LReportPeriod* period) {
    std::string tip;
    Script([&](LWindow* w) {
      EXPECT_EQ(Title(w), "Select Period for the Report");
      SetDay(w, 105, start);
      SetDay(w, 107, end);
      View(w);
      if (w->IsOpen()) {
        tip = w->BubbleTipText();
        EXPECT_EQ(w->BubbleTipTarget(), 107);
      }
    });
    (void)AskReportPeriod(nullptr, m_profile, period);
    return tip;
  }
};

}  // namespace

TEST_F(ReportOptionDialogsTest, ThePeriodChoicesGiveTheirDaysOnTheDialogsDay) {
  PutOptions({});
  Put("Misc", "Company", {{"FiscalYearEnd", "6"}, {"FiscalYearEndDay", "30"}});
  struct Case {
    const char* now;
    int position;
    const char* start;
    const char* end;
  } cases[] = {
      {"2024-03-15", 1, "2024-03-15", "2024-03-15"},  // Today
      {"2024-03-15", 2, "2024-03-01", "2024-03-31"},  // This Month
      {"2024-03-15", 3, "2024-02-01", "2024-02-29"},  // Last Month, a leap year
      {"2024-03-15", 4, "2024-01-01", "2024-03-31"},  // This Quarter
      {"2024-02-10", 5, "2023-10-01", "2023-12-31"},  // Last Quarter across the year
      {"2024-03-15", 6, "2024-01-01", "2024-12-31"},  // This Year
      {"2024-03-15", 7, "2023-01-01", "2023-12-31"},  // Last Year
      {"2024-08-10", 8, "2024-07-01", "2025-06-30"},  // This Fiscal Year, after the end month
      {"2024-08-10", 9, "2023-07-01", "2024-06-30"},  // Last Fiscal Year
  };
  for (const Case& c : cases) {
    LSetReportOptionsTime(At(c.now, "10:00:00"));
    const auto days = Choose(c.position);
    EXPECT_EQ(days.first, c.start) << c.now << " " << c.position;
    EXPECT_EQ(days.second, c.end) << c.now << " " << c.position;
  }
  // The month decides: on 20 June with the year ending on 15 June, the year still ends this June.
  Put("Misc", "Company", {{"FiscalYearEndDay", "15"}});
  LSetReportOptionsTime(At("2024-06-20", "10:00:00"));
  const auto june = Choose(8);
  EXPECT_EQ(june.first, "2023-06-16");
  EXPECT_EQ(june.second, "2024-06-15");
}

TEST_F(ReportOptionDialogsTest, APeriodIsRefusedInWordsWhenUpsideDownOrThousandsOfYearsLong) {
  LReportPeriod period{1, 2};
  EXPECT_EQ(Enter("2024-03-10", "2024-03-09", &period), "End date needs to be after start date.");
  EXPECT_EQ(Enter("0001-01-01", "9999-12-31", &period),
            "The period is longer than 100 years. Choose a start and end date at most 100 years apart.");
  EXPECT_EQ(period.start, 1) << "a refused period leaves the output alone";
  // One day is a period: its first and last second.
  EXPECT_EQ(Enter("2024-03-09", "2024-03-09", &period), "");
  EXPECT_EQ(period.start, At("2024-03-09", "00:00:00"));
  EXPECT_EQ(period.end, At("2024-03-09", "23:59:59"));
  // So is a century.
  EXPECT_EQ(Enter("1950-01-01", "2049-12-31", &period), "");
  EXPECT_EQ(LReportPeriodRefusal({At("2024-01-01", "00:00:00"), At("12024-01-01", "00:00:00")}) != nullptr, true);
}

TEST_F(ReportOptionDialogsTest, TheDialogOpensOnItsLastPeriodOrOnThisMonth) {
  LReportPeriod period;
  Script([&](LWindow* w) {
    EXPECT_EQ(LPullDownGetSelection(w, 102), 2);
    EXPECT_EQ(Day(w, 105), "2024-03-01");
    EXPECT_EQ(Day(w, 107), "2024-03-31");
    LPullDownSelect(w, 102, 7);
    w->SendCommandNow(1001, 0);
    View(w);
  });
  ASSERT_TRUE(AskReportPeriod(nullptr, m_profile, &period));
  EXPECT_EQ(period.start, At("2023-01-01", "00:00:00"));
  Script([&](LWindow* w) {
    EXPECT_EQ(LPullDownGetSelection(w, 102), 7);
    EXPECT_EQ(Day(w, 105), "2023-01-01");
    EXPECT_EQ(Day(w, 107), "2023-12-31");
  });
  EXPECT_FALSE(AskReportPeriod(nullptr, m_profile, &period));
  // Each dialog kind keeps its own: the two-period dialog starts on this month in both.
  LReportPeriod previous;
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Select Periods for the Report");
    EXPECT_EQ(Day(w, 106), "2024-03-01");
    LPullDownSelect(w, 111, 3);
    w->SendCommandNow(1002, 0);
    EXPECT_EQ(Day(w, 106), "2024-03-01") << "the second list sets only its own days";
    EXPECT_EQ(Day(w, 114), "2024-02-01");
    View(w);
  });
  ASSERT_TRUE(AskReportPeriods(nullptr, m_profile, &period, &previous));
  EXPECT_EQ(period.end, At("2024-03-31", "23:59:59"));
  EXPECT_EQ(previous.end, At("2024-02-29", "23:59:59"));
}

TEST_F(ReportOptionDialogsTest, TheDateChoicesAndTheDateAtNoon) {
  struct Case {
    const char* now;
    int position;
    const char* day;
  } cases[] = {{"2024-03-15", 1, "2024-03-15"}, {"2024-03-01", 2, "2024-02-29"},
               {"2024-03-15", 3, "2024-02-29"}, {"2023-03-15", 3, "2023-02-28"}, {"2024-03-15", 4, "2023-12-31"}};
  for (const Case& c : cases) {
    LSetReportOptionsTime(At(c.now, "10:00:00"));
    LTime date = 0;
    Script([&](LWindow* w) {
      EXPECT_EQ(Title(w), "Select Date");
      LPullDownSelect(w, 102, c.position);
      w->SendCommandNow(1001, 0);
      View(w);
    });
    ASSERT_TRUE(AskReportDate(nullptr, m_profile, &date));
    EXPECT_EQ(date, At(c.day, "12:00:00")) << c.now << " " << c.position;
  }
}

TEST_F(ReportOptionDialogsTest, TheCustomerFilterChecksAllAndRefusesNoCustomer) {
  for (const char* name : {"Acme", "Bolt"}) Put("Customers", name, {{"Active", "1"}});
  Put("Customers", "Gone", {{"Active", "0"}});
  LStringList titles;
  for (const char* t : {"Date", "Invoice", "Customer", "Amount"}) titles.Add(t);
  LReportPeriod period;
  LStringList customers;
  int column = 3;
  bool ascending = false;
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Select Period and Customers for the Report");
    EXPECT_EQ(LTestListColumn(w, 119, 0), (std::vector<std::string>{"Acme", "Bolt"})) << "active customers only";
    EXPECT_TRUE(LCheckBoxGetState(w, 118));
    EXPECT_EQ(LPullDownGetSelection(w, 110), 3);
    EXPECT_TRUE(LRadioButtonGetState(w, 115)) << "descending";
    LListViewSetRowChecked(w, 119, 0, false);
    w->SendCommandNow(1003, 0);
    EXPECT_FALSE(LCheckBoxGetState(w, 118));
    LListViewSetRowChecked(w, 119, 1, false);
    w->SendCommandNow(1003, 0);
    View(w);
    EXPECT_EQ(w->BubbleTipText(), "Please select a customer");
    EXPECT_EQ(w->BubbleTipTarget(), 119);
    LListViewSetRowChecked(w, 119, 1, true);
    w->SendCommandNow(1003, 0);
    LPullDownSelect(w, 110, 1);
    LRadioButtonSetState(w, 116, true);
    LRadioButtonSetState(w, 115, false);
    View(w);
  });
  ASSERT_TRUE(AskReportPeriodSortAndCustomers(nullptr, m_profile, titles, &period, &customers, &column, &ascending));
  ASSERT_EQ(customers.Count(), 1u);
  EXPECT_STREQ(customers[0], "Bolt");
  EXPECT_EQ(column, 1);
  EXPECT_TRUE(ascending);
  // Turning "Check All" on again checks every row; the aging dialog has the same filter.
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Accounts Receivable Aging Report");
    LListViewSetRowChecked(w, 110, 0, false);
    w->SendCommandNow(1003, 0);
    LCheckBoxSetState(w, 109, true);
    w->SendCommandNow(109, 0);
    EXPECT_TRUE(LListViewIsRowChecked(w, 110, 0));
    View(w);
  });
  ASSERT_TRUE(AskAgingReportOptions(nullptr, m_profile, titles, &customers, &column, &ascending));
  EXPECT_EQ(customers.Count(), 2u);
}

TEST_F(ReportOptionDialogsTest, TheAccountBudgetCustomerAndSortChoices) {
  Put("Accounts", "6110", {{"Deleted", "1"}});
  LReportPeriod period;
  LShortString account;
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Select Account and Period");
    std::vector<std::string> items;
    char text[260];
    for (int i = 0; i < LPullDownGetCount(w, 103); ++i) items.push_back(LPullDownGetItemText(w, 103, i, text));
    EXPECT_EQ(items, (std::vector<std::string>{"1110 Bank", "1200 Receivables", "2100 Payables", "4110 Sales",
                                               "4910 Other income"}));
    LPullDownSelectText(w, 103, "4110 Sales");
    View(w);
  });
  ASSERT_TRUE(AskReportAccountAndPeriod(nullptr, m_profile, &period, &account));
  EXPECT_STREQ(account.c_str(), "4110");
  // The choice is kept in the business and selected next time.
  Script([&](LWindow* w) {
    char text[260];
    EXPECT_STREQ(LPullDownGetSelectedText(w, 103, text), "4110 Sales");
  });
  EXPECT_FALSE(AskReportAccountAndPeriod(nullptr, m_profile, &period, &account));

  Put("Budgets", "2024 Plan", {{"Year", "2024"}});
  LShortString budget;
  Script([&](LWindow* w) { View(w); });
  ASSERT_TRUE(AskReportBudget(nullptr, m_profile, &budget));
  EXPECT_STREQ(budget.c_str(), "2024 Plan");

  // Items per customer: "Select" is no customer.
  Put("Customers", "Acme", {{"Active", "1"}});
  LStringList titles;
  titles.Add("Item");
  titles.Add("Qty");
  LShortString customer;
  int column = 1;
  bool ascending = true;
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Report Items per Customer");
    View(w);
    EXPECT_EQ(w->BubbleTipText(), "Please select a customer");
    LPullDownSelectText(w, 103, "Acme");
    View(w);
  });
  ASSERT_TRUE(AskItemsPerCustomerOptions(nullptr, m_profile, titles, &period, &customer, &column, &ascending));
  EXPECT_STREQ(customer.c_str(), "Acme");

  // The plain sort dialog always opens on "Descending"; Cancel leaves the outputs alone.
  Script([&](LWindow* w) {
    EXPECT_EQ(Title(w), "Select Report Value to Sort By");
    EXPECT_TRUE(LRadioButtonGetState(w, 107));
    LPullDownSelect(w, 102, 0);
  });
  EXPECT_FALSE(AskReportSortColumn(nullptr, m_profile, titles, &column, &ascending));
  EXPECT_EQ(column, 1);
  EXPECT_TRUE(ascending);

  // The sales tax dialog keeps its type and format for the next run.
  LStringList types;
  types.Add("Accrual (Paid & Unpaid)");
  types.Add("Cash (Paid)");
  int type = 0, format = 0;
  Script([&](LWindow* w) {
    LPullDownSelect(w, 109, 1);
    LPullDownSelect(w, 111, 2);
    View(w);
  });
  ASSERT_TRUE(AskSalesTaxReportOptions(nullptr, m_profile, types, &period, &type, &format));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(format, 2);
  Script([&](LWindow* w) {
    EXPECT_EQ(LPullDownGetSelection(w, 109), 1);
    EXPECT_EQ(LPullDownGetSelection(w, 111), 2);
  });
  EXPECT_FALSE(AskSalesTaxReportOptions(nullptr, m_profile, types, &period, &type, &format));
}
