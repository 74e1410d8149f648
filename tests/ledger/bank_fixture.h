#pragma once
// Test support for the bank statement tests: the ledger tests' chart with 1110 Bank and 1120
// Savings as cash accounts, default expense 6110 and income 4910, OFX statements read from files
// of this test, and the checks of the books (the invariants and the independent journal tool).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/ledger/bank_statement.h"
#include "ledger/bank_import.h"
#include "ledger/ofx_statement.h"
#include "tests/business/ledger/journal_entries_fixture.h"
#include "tests/ledger/ofx_files.h"

class LBankTest : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    SetAccountField("1110", "Cash", "1");
    AddAccount("1120", "Savings", 1, 0, true);
    AddAccount("6200", "Bank fees", 5);
    WriteMisc(m_business, "Options", "DefAccount9Number=6110&DefAccount3Number=4910");
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  // Reads an OFX statement written to a file of this test into import rows.
  std::vector<LStatementImportRow> RowsOf(const std::string& ofx, const char* name = "statement.ofx") {
    const std::string path = PathOf(name);
    LTestWriteFile(path, ofx);
    LBankStatement statement;
    LShortString error;
    ReadOfxStatement(m_profile.CurrencyDigits(), path.c_str(), statement, error);
    EXPECT_STREQ(error.c_str(), "");
    std::vector<LStatementImportRow> rows;
    LStatementImportRows(statement, rows);
    return rows;
  }

  LOperationOutcome Import(const std::vector<LStatementImportRow>& rows, LStatementImportResult& result,
                           const char* account = "Bank") {
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    return ImportStatementRows(m_profile, account, rows, "ann", answers, result);
  }
};
