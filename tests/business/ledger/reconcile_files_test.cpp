/*
 * Follows an account's reconcile file from its escaped name through two appends to a rollback.
 * Each append first copies the file to a .bak, and rolling back puts that copy back and removes
 * it, so only the latest append can be undone.
 */
#include "business/ledger/reconcile_files.h"

#include <gtest/gtest.h>

#include "tests/business/ledger/ledger_fixture.h"

TEST_F(LLedgerTest, ReconcileFileNamesAreEscapedAccountNumbers) {
  LShortString path;
  ASSERT_TRUE(GetReconcileFilePath(Data(), path, "1110"));
  EXPECT_EQ(std::string(path.c_str()), m_business + "/Reconcile/1110.csv");
  ASSERT_TRUE(GetReconcileFilePath(Data(), path, "../../Misc/Options"));
  EXPECT_EQ(std::string(path.c_str()), m_business + "/Reconcile/..%2F..%2FMisc%2FOptions.csv");
  // Empty, containing a line break, or too long: each is refused, and the path left by the earlier
  // call is cleared.
  for (std::string bad : {std::string(), std::string("11\n10"), std::string(300, '1')}) {
    EXPECT_FALSE(GetReconcileFilePath(Data(), path, bad.c_str()));
    EXPECT_TRUE(path.IsEmpty());
  }
}

TEST_F(LLedgerTest, AppendBacksUpAndRollBackRestores) {
  EXPECT_FALSE(RollBackReconciliation(Data(), "1110"));  // no backup: nothing changes
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{"2024-03-07", "GJ10001", 125000}}));
  std::string file = m_business + "/Reconcile/1110.csv";
  EXPECT_EQ(LTestReadFile(file), "\"2024-03-07\",\"GJ10001\",\"+1250.00\"\r\n");
  // The first append had no earlier file, so its backup is empty.
  EXPECT_EQ(LTestReadFile(file + ".bak"), "");
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{"2024-03-08", "GJ10002", -5}}));
  EXPECT_EQ(LTestReadFile(file), "\"2024-03-07\",\"GJ10001\",\"+1250.00\"\r\n\"2024-03-08\",\"GJ10002\",\"-0.05\"\r\n");
  ASSERT_TRUE(RollBackReconciliation(Data(), "1110"));
  EXPECT_EQ(LTestReadFile(file), "\"2024-03-07\",\"GJ10001\",\"+1250.00\"\r\n");
  EXPECT_FALSE(LTestExists(file + ".bak"));
  // The document number matches regardless of case.
  EXPECT_TRUE(IsLedgerLineReconciled(Data(), "1110", "2024-03-07", "gj10001", 125000));
  EXPECT_FALSE(IsLedgerLineReconciled(Data(), "1110", "2024-03-08", "GJ10002", -5));
}
