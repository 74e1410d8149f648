#pragma once
// Test support for the report generators: a fresh business (the ledger test business, opened as a
// context) with helpers that store records field by field, a fixed "now", and the cells of a
// generated report as texts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "reports/report_table.h"
#include "tests/business/ledger/ledger_fixture.h"

using LTestFields = std::vector<std::pair<std::string, std::string>>;
using LTestRows = std::vector<std::vector<std::string>>;

class LReportsTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  // Stores a record of the table under key with the fields (merged into an existing record).
  void Put(const char* table, const std::string& key, const LTestFields& fields) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    record.Get(folder, key.c_str());
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  void PutOptions(const LTestFields& fields) { Put("Misc", "Options", fields); }

  // A time at noon of a stored date.
  static LTime Noon(const char* date) {
    LTime time = 0;
    LParseDateTime(&time, date, "12:00:00");
    return time;
  }
  static LTime At(const char* date, const char* timeText) {
    LTime time = 0;
    LParseDateTime(&time, date, timeText);
    return time;
  }

  // Every row's cells, in order.
  static LTestRows Cells(const LReportTable& table) {
    LTestRows rows;
    for (const auto& row : table.Rows()) {
      std::vector<std::string> cells;
      for (int i = 0; i < row->CellCount(); ++i) cells.push_back(row->CellText(i));
      rows.push_back(cells);
    }
    return rows;
  }
  static std::vector<int> Kinds(const LReportTable& table) {
    std::vector<int> kinds;
    for (const auto& row : table.Rows()) kinds.push_back(row->kind);
    return kinds;
  }
  static std::vector<std::string> Column(const LReportTable& table, int column) {
    std::vector<std::string> texts;
    for (const auto& row : table.Rows()) texts.push_back(row->CellText(column));
    return texts;
  }

  LProfile m_profile;
};
