// The suppliers' and bills' summaries in their look-up tables against the records: they follow
// saves, balance moves and deletions without a rebuild, and a supplier written by hand, outside
// the record store, is still found by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/supplier_balance.h"
#include "business/records/document_lookup.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Writes suppliers and bills through the record store and turns their summaries into plain
// strings, so a test can compare a whole list, its order included, in one expectation.
class SupplierIndexTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    WriteMisc(m_business, "Options", "Init=1");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_bills, "Bills"));
  }
  // Get loads the record if it exists, so fields not passed keep their values: saving PRC10 again
  // with only AmountPaid leaves its date and total alone.
  void Save(const char* folder, const char* key, std::map<std::string, std::string> fields) {
    LDataRecord record;
    record.Get(folder, key);
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  // The summaries as "key name balance due" each.
  std::vector<std::string> Summaries() {
    std::vector<std::string> out;
    auto summaries = LSupplierSummariesOf(m_profile.m_suppliers->Folder());
    // Keeps "no summaries available" apart from an empty list of suppliers.
    if (!summaries) return {"<none>"};
    for (const LSupplierSummary& s : *summaries)
      out.push_back(s.key + " " + s.name + " " + std::to_string(s.balance) + " " + s.oldestDue);
    return out;
  }
  std::vector<std::string> BillsOf(const char* supplier) {
    std::vector<std::string> out;
    const bool used = LForEachSupplierBillSummary(m_bills.c_str(), supplier, [&](const char* key, const LDataRecord& bill) {
      LShortString date;
      bill.GetString("Date", "", date);
      out.push_back(std::string(key) + " " + date.c_str() + " " + std::to_string(bill.GetInt64("Total", 0)) + " " +
                    (bill.HasField("AmountPaid") ? std::to_string(bill.GetInt64("AmountPaid", 0)) : "-"));
    });
    if (!used) return {"<none>"};
    return out;
  }
  // Identifies the file itself, not its contents: a look-up table replaced by a new file would
  // show another number. A missing file gives 0.
  static ino_t Inode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
  }

  LProfile m_profile;
  LShortString m_bills;
};

TEST_F(SupplierIndexTest, SummariesFollowSavesBalanceMovesAndDeletionsWithoutARebuild) {
  const char* suppliers = m_profile.m_suppliers->Folder();
  // The name holds an ampersand, which also separates fields in the record text, so it must
  // survive being stored and read.
  Save(suppliers, "1", {{"Name", "Acme & Sons"}, {"Balance", "100"}});
  Save(suppliers, "2", {{"Name", "Brook"}, {"OldestDue", "2026-03-01"}});
  Save(m_bills.c_str(), "PRC10", {{"Supplier", "Acme & Sons"}, {"Date", "2026-02-01"}, {"Total", "100"}});
  Save(m_bills.c_str(), "PRC9", {{"Supplier", "ACME & SONS"}, {"Date", "2026-01-05"}, {"Total", "50"}, {"AmountPaid", "50"}});
  Save(m_bills.c_str(), "PRC11", {{"Supplier", "Brook"}, {"Date", "2026-02-03"}, {"Total", "7"}});
  EXPECT_EQ(Summaries(), (std::vector<std::string>{"1 Acme & Sons 100 ", "2 Brook 0 2026-03-01"}));
  // PRC9 comes first although it was saved later and sorts after PRC10 as text. Its supplier is in
  // capitals, so matching ignores case.
  EXPECT_EQ(BillsOf("acme & sons"), (std::vector<std::string>{"PRC9 2026-01-05 50 50", "PRC10 2026-02-01 100 -"}));
  const std::string suppliersLookup = std::string(suppliers) + "/.lookup", billsLookup = std::string(m_bills.c_str()) + "/.lookup";
  const ino_t suppliersBefore = Inode(suppliersLookup), billsBefore = Inode(billsLookup);
  // Without this, a missing suppliers' table would compare as 0 with 0 below and pass.
  ASSERT_NE(suppliersBefore, 0u);

  // A balance moved under the record's lock, a rename, a bill paid and one deleted.
  EXPECT_EQ(AddToSupplierBalance(m_profile, "acme & sons", 25), LBalanceMove::kMoved);
  Save(suppliers, "2", {{"Name", "Brook Ltd"}});
  Save(m_bills.c_str(), "PRC10", {{"AmountPaid", "40"}});
  ASSERT_TRUE(LDeleteRecord(m_bills.c_str(), "PRC9"));
  // The balance is 100 + 25 = 125, and the renamed supplier keeps its due date.
  EXPECT_EQ(Summaries(), (std::vector<std::string>{"1 Acme & Sons 125 ", "2 Brook Ltd 0 2026-03-01"}));
  EXPECT_EQ(BillsOf("Acme & Sons"), (std::vector<std::string>{"PRC10 2026-02-01 100 40"}));
  // The contents changed but the files are the same ones, so the changes were made in place.
  EXPECT_EQ(Inode(suppliersLookup), suppliersBefore);
  EXPECT_EQ(Inode(billsLookup), billsBefore);

  // Found by name ignoring case; a supplier written by hand is found by a scan.
  LDataRecord found;
  ASSERT_TRUE(FindRecordByName(suppliers, &found, "brook ltd"));
  EXPECT_STREQ(found.Key(), "2");
  // Cleared before the next search, so the key of the last match cannot pass for a new one.
  found.Reset();
  LTestWriteFile(std::string(suppliers) + "/3.dat", "Name=Cole");
  ASSERT_TRUE(FindRecordByName(suppliers, &found, "COLE"));
  EXPECT_STREQ(found.Key(), "3");
  found.Reset();
  // The old name is gone after the rename, and the start of "Brook Ltd" does not count as a match.
  EXPECT_FALSE(FindRecordByName(suppliers, &found, "Brook"));
}

}  // namespace
