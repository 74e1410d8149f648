#pragma once
// Test support for the journal entry and cash transaction tests: the small chart of the ledger
// tests in an open business, entries built from a few lines, and the checks of the books after
// each change (the ledger invariants, and the independent journal tool's balance of every
// account equal to the account's stored total).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/journal_entries.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/formats/date_time.h"
#include "tests/business/ledger/ledger_fixture.h"

class JournalEntryTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  LJournalEntryValues Entry(const char* reference, std::initializer_list<LJournalEntryLine> lines) {
    LJournalEntryValues values;
    values.date = "2026-03-02";
    values.journal = "General";
    values.reference = reference;
    values.memo.AssignText("Monthly rent");
    values.lines.assign(lines.begin(), lines.end());
    values.userName = "ann";
    return values;
  }

  // Records with the old-date question answered yes.
  LOperationOutcome Record(const LJournalEntryValues& values, LJournalEntryResult& result) {
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    return RecordJournalEntry(m_profile, values, answers, result);
  }

  int64_t Options(const char* name) {
    const std::string misc = m_business + "/Misc";
    LDataRecord options;
    return options.Load(misc.c_str(), "Options") ? options.GetInt64(name, 0) : 0;
  }
  void OptionsText(const char* name, LShortString& out) {
    const std::string misc = m_business + "/Misc";
    LDataRecord options;
    out.Clear();
    if (options.Load(misc.c_str(), "Options")) options.GetString(name, "", out);
  }
  void SetAccountField(const char* account, const char* name, const char* value) {
    const std::string accounts = m_business + "/Accounts";
    LDataRecord record;
    ASSERT_TRUE(record.Load(accounts.c_str(), account));
    record.SetString(name, value);
    ASSERT_TRUE(record.Commit());
  }

  // Every day file's name and text, in name order.
  std::string LedgerText() {
    std::vector<std::string> names;
    LDirectoryScanner scan;
    const std::string folder = m_business + "/Ledger";
    for (bool more = scan.FindFirstIn(folder.c_str(), "*.csv"); more; more = scan.FindNext())
      names.push_back(scan.GetName());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n" + LTestReadFile(folder + "/" + name);
    return text;
  }

  // The ledger invariants, and the journal tool's balance of every account equal to its total.
  void ExpectBooksAgree() {
    ExpectLedgerInvariants();
    std::map<std::string, int64_t> oracle;
    ASSERT_TRUE(OracleBalances(oracle));
    const std::string accounts = m_business + "/Accounts";  // the scan keeps the folder text
    LDataTableScan scan(accounts.c_str());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      const int64_t moved = record.GetInt64("TotalBalance", 0) - record.GetInt64("OpeningBalance", 0);
      EXPECT_EQ(moved, oracle.count(record.Key()) ? oracle[record.Key()] : 0) << record.Key();
    }
  }

  static int64_t Noon(const char* date) {
    LTime time = 0;
    LParseDateTime(&time, date, "12:00:00");
    return time;
  }

  LProfile m_profile;
};
