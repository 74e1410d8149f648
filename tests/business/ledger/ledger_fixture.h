#pragma once
// Test support for ledger tests: a fresh business with a small chart of accounts, and the ledger
// invariants checked after every scenario: every transaction of every day file balances, the
// trial balance is zero, and every stored month balance and total equals a recomputation from the
// day files.

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/ledger/account_balances.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "tests/business/context/business_fixture.h"
#include "tests/support/journal_oracle.h"

// An account of the chart of the business in data.
inline void LTestAddAccount(const char* data, const char* number, const char* description, int type,
                            int64_t opening = 0, bool cash = false) {
  LShortString table;
  ASSERT_TRUE(LOpenTable(table, data, "Accounts", "ID"));
  LDataRecord record;
  record.Bind(table, number);
  record.SetString("Description", description);
  record.SetInt("Type", type);
  record.SetString("Header", "0");
  record.SetString("Cash", cash ? "1" : "0");
  if (opening) {
    record.SetInt64("OpeningBalance", opening);
    record.SetInt64("TotalBalance", opening);
  }
  ASSERT_TRUE(record.Commit());
}

// The ledger invariants of the business in data: every transaction of every day file balances, the
// trial balance is zero, and every stored month balance and total equals a recomputation from the
// day files. The number of ledger lines read.
inline size_t LExpectLedgerInvariants(const char* data) {
  std::map<std::pair<std::string, std::string>, int64_t> byTransaction;  // (day file, reference)
  std::map<std::pair<std::string, int32_t>, int64_t> byMonth;            // (account, month index)
  std::map<std::string, int64_t> byAccount;
  size_t lines = 0;
  LLedgerReader reader;
  for (bool more = reader.Open(data, "", ""); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    ++lines;
    std::string ref = line.reference.c_str();
    for (char& c : ref) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    byTransaction[{reader.FileName(), ref}] += line.amount;
    int year = 0, month = 0;
    LShortString date;
    EXPECT_TRUE(LCanonicalLedgerDate(line.date, date, &year, &month)) << line.date.c_str();
    EXPECT_EQ(std::string(reader.FileName()), std::string(date.c_str()) + ".csv");
    byMonth[{line.account.c_str(), LAccountMonthIndex(year, month)}] += line.amount;
    byAccount[line.account.c_str()] += line.amount;
  }
  EXPECT_EQ(reader.MalformedLineCount(), 0u);
  EXPECT_EQ(reader.SkippedFileCount(), 0u);
  for (const auto& [key, sum] : byTransaction) EXPECT_EQ(sum, 0) << key.first << " " << key.second;

  LShortString table;
  EXPECT_TRUE(LOpenTable(table, data, "Accounts", "ID"));
  int64_t trial = 0;
  LDataTableScan scan(table);
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
    std::string account = record.Key();
    int64_t opening = record.GetInt64("OpeningBalance", 0);
    trial += record.GetInt64("TotalBalance", 0) - opening;
    EXPECT_EQ(record.GetInt64("TotalBalance", 0), opening + byAccount[account]) << account;
    // Every stored month field equals the day files' sum, and every month with lines is stored.
    for (const LDataField* field = record.FirstField(); field; field = field->m_next) {
      if (!field->IsLive() || strncmp(field->m_name, "Balance", 7) != 0 || !isdigit(field->m_name[7])) continue;
      int32_t index = atoi(field->m_name + 7);
      int64_t recomputed = byMonth[{account, index}];
      EXPECT_EQ(atoll(field->m_value.c_str()), recomputed) << account << " " << field->m_name;
      EXPECT_LE(record.GetInt64("BalanceFirst", INT64_MAX), index) << account;
    }
    for (const auto& [key, sum] : byMonth) {
      if (key.first != account || sum == 0) continue;
      LShortString name;
      LFormatShortText(name, "Balance%d", key.second);
      EXPECT_EQ(record.GetInt64(name, 0), sum) << account << " " << name.c_str();
    }
  }
  EXPECT_EQ(trial, 0);
  return lines;
}

class LLedgerTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    AddAccount("1110", "Bank", 1);
    AddAccount("1200", "Receivables", 1);
    AddAccount("2100", "Payables", 2);
    AddAccount("4110", "Sales", 4);
    AddAccount("4910", "Other income", 4);
    AddAccount("6110", "Rent", 5);
  }

  const char* Data() const { return m_business.c_str(); }

  void AddAccount(const char* number, const char* description, int type, int64_t opening = 0, bool cash = false) {
    LTestAddAccount(Data(), number, description, type, opening, cash);
  }

  int64_t Field(const char* account, const char* name) {
    LShortString table;
    EXPECT_TRUE(LOpenTable(table, Data(), "Accounts", "ID"));
    LDataRecord record;
    if (!record.Load(table, account)) return 0;
    return record.GetInt64(name, 0);
  }

  // Posts a two-line transaction: debit to one account, credit to another.
  void Post(const char* date, const char* reference, const char* debit, const char* credit, int64_t amount,
            const char* journal = "General") {
    LLedgerTransaction txn(date, reference, journal);
    txn.AddLine(debit, "debit", amount, "clerk", "", "");
    txn.AddLine(credit, "credit", -amount, "clerk", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(Data(), txn, error)) << error.c_str();
    txn.FreeLines();
  }

  // Checks the three ledger invariants; returns the number of lines read.
  size_t ExpectLedgerInvariants() { return LExpectLedgerInvariants(Data()); }

  // The independent journal tool's balance per account of the business's ledger (the plain-text
  // journal the helper writes), over [begin, end) when they are given. False when the tool failed.
  bool OracleBalances(std::map<std::string, int64_t>& out, const char* begin = nullptr, const char* end = nullptr) {
    return LTestJournalBalances(m_business, PathOf("books.journal"), out, begin, end);
  }
};
