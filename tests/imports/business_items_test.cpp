/*
 * Builds a second business in a sibling folder with its own currency digits and tax rates, then
 * checks how its items are listed and copied into the current one. The fixture fills that business
 * through a profile of its own; the tests afterwards name it by its folder path alone. Each test
 * then reads the current business's Items table and Tax record to see what the import left there.
 */
#include "imports/business_items.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"
#include "tests/business/documents/sales_documents_fixture.h"

namespace {

// The current business is the sales documents one (Sales Tax 8.25 % default, Reduced 5 %, items
// WIDGET and GADGET, two currency digits). The other, "Harbour Cafe", keeps three currency
// digits and the rates Sales Tax 8.25 % and Hot Food 10 %, Hot Food its default.
class BusinessItemsTest : public LSalesDocumentsTest {
 protected:
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    // WIDGET gets a description unlike the other business's, so a test can tell which of the two
    // survived an import.
    AddItem("WIDGET", "Our widget", "3");
    m_other = m_business + "_other";
    // Clears what a run that ended before TearDown may have left, so the item counts start from an
    // empty folder.
    LTestRemoveTree(m_other);
    WriteMisc(m_other, "Company", "Name=Harbour%20Cafe");
    WriteMisc(m_other, "Options", "CurrencyDigits=3");
    // DefaultRate counts from 1, so 2 is Hot Food. The slashes inside a rate are escaped as %2F:
    // TaxRate1 reads 8.250000/0.000000/0.
    WriteMisc(m_other, "Tax",
              "TaxSystem=2&DefaultRate=2&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
              "&TaxName2=Hot%20Food&TaxRate2=10.000000%2F0.000000%2F0");
    LProfile other;
    ASSERT_TRUE(other.Open(m_other.c_str()));
    LShortString items;
    ASSERT_TRUE(other.m_dataStore->OpenTable(items, "Items"));
    struct Row {
      // Value is in the smallest currency unit: with three digits, 4500 is 4.500. An item's tax is
      // a choice one above its rate's number: SOUP's 3 is rate 2 (Hot Food), BREAD's 2 is rate 1,
      // and TEA's 1 is untaxed.
      const char *code, *description, *value, *tax;
    };
    for (const Row& row : {Row{"WIDGET", "Their widget", "99000", "2"}, Row{"SOUP", "Soup of the day", "4500", "3"},
                           Row{"BREAD", "Bread roll", "1250", "2"}, Row{"TEA", "Pot of tea", "2000", "1"}}) {
      LDataRecord item;
      item.Bind(items.c_str(), row.code);
      item.SetString("Description", row.description);
      item.SetString("Value", row.value);
      item.SetString("TaxRate", row.tax);
      item.SetString("Quantity", "7");
      item.SetString("LastUsed", "2026-01-05");
      ASSERT_TRUE(item.Commit());
    }
    other.CloseTables();
  }
  void TearDown() override {
    LTestRemoveTree(m_other);
    LSalesDocumentsTest::TearDown();
  }
  // EXPECT is used because ASSERT can't be used in a function that returns a value.
  bool LoadItem(const char* code, LDataRecord& item) {
    LShortString items;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    return item.Load(items.c_str(), code);
  }
  // -1 means the item isn't on file, which keeps it apart from 0, a record without a TaxRate.
  int ItemTax(const char* code) {
    LDataRecord item;
    return LoadItem(code, item) ? item.GetInt("TaxRate", 0) : -1;
  }
  std::string m_other;
};

TEST_F(BusinessItemsTest, TheOtherBusinessIsListedWithItsItemsInTheCurrentMoneyFormat) {
  bool found = false;
  for (const LOtherBusiness& business : ListOtherBusinesses(m_profile)) {
    EXPECT_NE(business.folder, m_business) << "the current business is never offered";
    if (business.folder == m_other) found = business.name == "Harbour Cafe";
  }
  EXPECT_TRUE(found);
  const std::vector<LOtherBusinessItem> items = ReadOtherBusinessItems(m_profile, m_other.c_str());
  // All four are listed, WIDGET too, although the current business already has that code.
  ASSERT_EQ(items.size(), 4u);
  for (const LOtherBusinessItem& item : items)
    if (item.code == "SOUP") {
      EXPECT_EQ(item.description, "Soup of the day");
      EXPECT_NE(item.value.find("4.50"), std::string::npos) << item.value;
      EXPECT_EQ(item.quantity, "7");
    }
  EXPECT_TRUE(ReadOtherBusinessItems(m_profile, (m_other + "_missing").c_str()).empty());
}

TEST_F(BusinessItemsTest, DefaultTaxesAgreeOnlyWhenRateNameAndPercentagesMatch) {
  std::string company;
  EXPECT_FALSE(SameDefaultTax(m_profile, m_other.c_str(), company));
  // The company name is filled in even when the answer is false.
  EXPECT_EQ(company, "Harbour Cafe");
  WriteMisc(m_other, "Tax", "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0");
  EXPECT_TRUE(SameDefaultTax(m_profile, m_other.c_str(), company));
  // Name and rate number still match here; only the percentage differs, 8.5 against 8.25.
  WriteMisc(m_other, "Tax", "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.500000%2F0.000000%2F0");
  EXPECT_FALSE(SameDefaultTax(m_profile, m_other.c_str(), company));
}

TEST_F(BusinessItemsTest, WithoutTaxDataTheCopiesAreUntaxedAndExistingCodesKept) {
  int copied = -1;
  // WIDGET already exists and GONE is in neither business. Both are passed over without failing
  // the import, so only SOUP counts.
  ASSERT_TRUE(ImportItemsFromBusiness(nullptr, m_profile, m_other.c_str(), {"WIDGET", "SOUP", "GONE"}, false, false,
                                      &copied)
                  .IsSaved());
  EXPECT_EQ(copied, 1);
  LShortString text;
  LDataRecord widget, soup, gone, tax;
  ASSERT_TRUE(LoadItem("WIDGET", widget));
  widget.GetString("Description", "", text);
  EXPECT_EQ(text, "Our widget");
  ASSERT_TRUE(LoadItem("SOUP", soup));
  // SOUP's choice was 3 in its own business; without tax data it becomes 1, untaxed.
  EXPECT_EQ(soup.GetInt("TaxRate", 0), 1);
  EXPECT_EQ(soup.GetInt64("Value", 0), 450) << "three currency digits brought to two";
  soup.GetString("LastUsed", "", text);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(soup.GetDouble("Quantity"), 7);
  EXPECT_FALSE(LoadItem("GONE", gone));
  ASSERT_TRUE(LReadMiscRecord(m_profile, "Tax", tax));
  EXPECT_EQ(ReadTaxSystem(tax), 2) << "no rate was added";
}

TEST_F(BusinessItemsTest, WithTaxDataMissingRatesAreAppendedByNameAndTheDefaultFollowsOnRequest) {
  // Both passes work on the same business, since SetUp runs once per test. The second therefore
  // copies nothing and changes only the default rate.
  for (bool defaultRate : {false, true}) {
    SCOPED_TRACE(defaultRate);
    int copied = 0;
    ASSERT_TRUE(ImportItemsFromBusiness(nullptr, m_profile, m_other.c_str(), {"SOUP", "BREAD", "TEA"}, true,
                                        defaultRate, &copied)
                    .IsSaved());
    EXPECT_EQ(copied, defaultRate ? 0 : 3) << "the second run finds every code already here";
    // Hot Food is new here: rate 3, so SOUP's choice is 4; BREAD's Sales Tax is rate 1 here too.
    EXPECT_EQ(ItemTax("SOUP"), 4);
    EXPECT_EQ(ItemTax("BREAD"), 2);
    EXPECT_EQ(ItemTax("TEA"), 1);
    LDataRecord tax;
    ASSERT_TRUE(LReadMiscRecord(m_profile, "Tax", tax));
    // Still 3 after the second pass: Hot Food is found by name and not appended again.
    EXPECT_EQ(ReadTaxSystem(tax), 3);
    EXPECT_EQ(FindTaxIndexByName(tax, "Hot Food"), 3);
    // DefaultRate holds the rate's own number, 3, not the item choice 4.
    EXPECT_EQ(tax.GetInt("DefaultRate", 0), defaultRate ? 3 : 1);
  }
}

}  // namespace
