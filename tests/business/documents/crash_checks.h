#pragma once
// Checks of the crash tests over a business folder left by a killed writer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/ledger/ledger_fixture.h"

// Every file of each table that looks like a record is one that a table scan reads whole: no
// record was cut and no temporary file became one.
inline void LExpectWholeRecords(const std::string& business, std::initializer_list<const char*> tables) {
  for (const char* table : tables) {
    const std::string folder = business + "/" + table;  // the scan keeps the folder text
    size_t files = 0, records = 0;
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr) << table;
    while (dirent* entry = readdir(dir)) files += strstr(entry->d_name, ".dat") != nullptr && entry->d_name[0] != '.';
    closedir(dir);
    LDataTableScan scan(folder.c_str());
    for (; scan.Record().IsBound(); scan.Next()) ++records;
    EXPECT_EQ(records, files) << table;
  }
}

// The number field name of the business's Misc record key (0 when missing).
inline int64_t LTestMiscNumber(const std::string& business, const char* key, const char* name) {
  LDataRecord record;
  return record.Load((business + "/Misc").c_str(), key) ? record.GetInt64(name, 0) : 0;
}

// The ledger's recovery of the business: every ledger line's reference is behind the sales
// reference counter, and the balances rebuilt from the day files agree with them.
inline void LExpectBooksRecover(const std::string& business) {
  const int64_t nextReference = LTestMiscNumber(business, "Options", "RefNumberSales");
  LLedgerReader reader;
  for (bool more = reader.Open(business.c_str(), "", ""); more; more = reader.Next())
    EXPECT_LT(std::stoll(reader.Line().reference.c_str() + 3), nextReference) << reader.Line().reference.c_str();
  LProfile profile;
  ASSERT_TRUE(profile.Open(business.c_str()));
  LRecalculateAccountsArgs args;
  args.business = &profile;
  LBlockingWaitHandler waiter;
  EXPECT_EQ(RebuildAccountBalances(waiter, args), kAccountJobDone);
  LExpectLedgerInvariants(business.c_str());
}
