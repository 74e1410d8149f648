/*
 * Checks the renaming of a tax name, first on a bare combined text and then across stored
 * documents. The fixture opens a profile on the test business, Put commits records into its
 * folders, Run starts the rename job on them, and Field reads single values back. The refusal test
 * compares snapshots of the whole business instead, so a change in an unexpected record shows up
 * too.
 */
#include "business/tax/tax_rename_job.h"

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "tests/business/context/business_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

// A component matches on its exact bytes between plus signs, with a leading star left in place:
// GST2 and GST with a trailing blank stay, while both halves of *GST+GST change. Empty text
// succeeds and gives empty text.
TEST(RenameTaxInCombinedText, ReplacesWholeComponentsOnly) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"*GST+PST", "*HST+PST"}, {"GST+PST", "HST+PST"}, {"PST+GST", "PST+HST"}, {"GST2+PST", "GST2+PST"},
      {"GST ", "GST "},         {"GST", "HST"},         {"*GST+GST", "*HST+HST"}, {"", ""},
  };
  for (const Case& c : cases) {
    LShortString out;
    ASSERT_TRUE(LRenameTaxInCombinedText(c.text, "GST", "HST", out)) << c.text;
    EXPECT_STREQ(out.c_str(), c.expected) << c.text;
  }
  LShortString out;
  // Three names of 100 bytes and two plus signs need 302 bytes, more than the result can hold, so
  // the function returns false.
  EXPECT_FALSE(LRenameTaxInCombinedText("GST+GST+GST", "GST", std::string(100, 'X').c_str(), out));
}

class TaxRenameTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  void Put(const char* folder, const char* key, std::vector<std::pair<const char*, std::string>> fields) {
    LDataRecord record;
    record.Bind(folder, key);
    for (auto& f : fields) record.SetString(f.first, f.second.c_str());
    ASSERT_TRUE(record.Commit());
  }
  // The two fallback texts keep a record that failed to load apart from a record without the
  // field.
  std::string Field(const char* folder, const char* key, const char* name) {
    LDataRecord record;
    LShortString value;
    if (!record.Load(folder, key)) return "<missing>";
    record.GetString(name, "<none>", value);
    return value.c_str();
  }
  int Run(LTestJobWaiter& waiter, const char* oldName, const char* newName) {
    LTaxRename job;
    job.m_profile = &m_profile;
    job.m_oldName = oldName;
    job.m_newName = newName;
    return RenameTaxInDocuments(waiter, job);
  }
  LProfile m_profile;
};

TEST_F(TaxRenameTest, RenamesLinesAndShippingOfEveryDocumentKind) {
  const LProfile& p = m_profile;
  Put(p.m_invoices->Folder(), "10001",
      {{"ItemCount", "3"},
       {"Item1TaxName", "GST"},
       {"Item2TaxName", "GST "},
       {"Item2CombinedTaxName", "*GST+PST"},
       {"Item3CombinedTaxName", "GST2+PST"},
       {"Item4TaxName", "GST"},  // beyond ItemCount
       {"ShippingTaxName", "GST"},
       {"ShippingCombinedTaxName", "GST+PST"}});
  Put(p.m_draftQuotes->Folder(), "DFT1", {{"ItemCount", "1"}, {"Item1TaxName", "GST"}});
  Put(p.m_draftPOrders->Folder(), "DFT1", {{"ItemCount", "1"}, {"Item1CombinedTaxName", "PST+GST"}});
  // The recurring invoice is the counterexample: its line must still read GST after the run,
  // unlike the draft quote and the draft order.
  Put(p.m_recurringInvoices->Folder(), "R1", {{"ItemCount", "1"}, {"Item1TaxName", "GST"}});
  LTestJobWaiter waiter;
  ASSERT_EQ(Run(waiter, "GST", "HST"), 0);
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item1TaxName"), "HST");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item2TaxName"), "GST ");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item2CombinedTaxName"), "*HST+PST");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item3CombinedTaxName"), "GST2+PST");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item4TaxName"), "GST");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "ShippingTaxName"), "HST");
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "ShippingCombinedTaxName"), "HST+PST");
  EXPECT_EQ(Field(p.m_draftQuotes->Folder(), "DFT1", "Item1TaxName"), "HST");
  EXPECT_EQ(Field(p.m_draftPOrders->Folder(), "DFT1", "Item1CombinedTaxName"), "PST+HST");
  EXPECT_EQ(Field(p.m_recurringInvoices->Folder(), "R1", "Item1TaxName"), "GST");
}

TEST_F(TaxRenameTest, CancelledBeforeItBeginsOrTooLongChangesNothing) {
  const LProfile& p = m_profile;
  Put(p.m_invoices->Folder(), "10001", {{"ItemCount", "1"}, {"Item1TaxName", "GST"}});
  // Eleven components make this text fail with one name and pass with another: a name of 30
  // letters needs 11 * 30 + 10 = 340 bytes, HST just 43.
  Put(p.m_orders->Folder(), "O1",
      {{"ItemCount", "1"}, {"Item1CombinedTaxName", "GST+GST+GST+GST+GST+GST+GST+GST+GST+GST+GST"}});
  const auto before = LTestSnapshotRecords(m_business);
  LTestJobWaiter cancelled(1);
  EXPECT_EQ(Run(cancelled, "GST", "HST"), 1);
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
  // The order's combined text would grow past 259 bytes: refused, and the invoice read before it
  // is not renamed either.
  LTestJobWaiter waiter;
  EXPECT_EQ(Run(waiter, "GST", std::string(30, 'N').c_str()), 2);
  EXPECT_EQ(waiter.m_errors.size(), 1u);
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);

  // The same records are now renamed through the task class with a name that fits, which shows
  // that the cancelled and refused runs did not block a later one.
  LTaxRenameTask task(&m_profile, "GST", "HST");
  EXPECT_STREQ(task.Title(), "Changing references to tax name");
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(Field(p.m_invoices->Folder(), "10001", "Item1TaxName"), "HST");
}

}  // namespace
