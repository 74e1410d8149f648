#pragma once
// Test support for budgets: the documents test business with a chart that has header accounts,
// an equity account and every income and expense sub-class, and budgets created through the
// operation.

#include <gtest/gtest.h>

#include <string>

#include "ledger/budgets.h"
#include "tests/business/documents/documents_fixture.h"

class LBudgetTest : public LDocumentsTest {
 protected:
  void SetUp() override {
    LDocumentsTest::SetUp();
    // 6000 is a header over the ordinary expenses; 6110 is cost of sales (61..), 6900 other
    // expense (69..), 4910 other income (49..).
    Write("Accounts", "6000", "Description=Expenses&Type=5&Header=1");
    AddAccount("6200", "Wages", 5);
    AddAccount("6300", "Phone", 5);
    AddAccount("6900", "Interest", 5);
    AddAccount("3000", "Capital", 3);
  }

  std::string Create(const char* start, bool profitAndLoss = true) {
    LBudgetCreateValues values;
    values.startDate = start;
    values.profitAndLoss = profitAndLoss;
    LShortString key;
    LOperationOutcome outcome = CreateBudget(m_profile, values, key);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return key.c_str();
  }

  // Opens an editor on key; the editor saves with the date 2024-06-30.
  void Open(LBudgetEditor& editor, const std::string& key) {
    LOperationOutcome outcome = editor.Open(m_profile, key.c_str());
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    LTime today = 0;
    LParseDateTime(&today, "2024-06-30", "12:00:00");
    editor.SetToday(today);
  }

  // The row of the editor whose account text, without its leading spaces, starts with number.
  static int RowOf(const LBudgetEditor& editor, const char* number) {
    for (size_t i = 0; i < editor.Rows().size(); ++i) {
      const std::string& account = editor.Rows()[i].account;
      if (account.compare(account.find_first_not_of(' '), strlen(number), number) == 0) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row " << number;
    return -1;
  }
};
