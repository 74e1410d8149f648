#include "business/context/salesperson_migration.h"

#include <gtest/gtest.h>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

class SalesPersonMigrationTest : public LBusinessTest {};

TEST_F(SalesPersonMigrationTest, NamesReachEveryBusinessAndTheSettingsGo) {
  ASSERT_TRUE(LSetCurrentUserSetting("SalesPersonList", "Count", "3"));
  ASSERT_TRUE(LSetCurrentUserSetting("SalesPersonList", "Item 1", "Ann"));
  ASSERT_TRUE(LSetCurrentUserSetting("SalesPersonList", "Item 2", ""));
  ASSERT_TRUE(LSetCurrentUserSetting("SalesPersonList", "Item 3", "Bob"));
  // A hidden entry of MultiBus is no business and gets nothing.
  std::string hidden = m_multiBus + "/.trash";
  mkdir(hidden.c_str(), 0700);

  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  // Bob is already known to this business; the record stays as it is.
  LTestWriteFile(std::string(profile.m_salesPeople->Folder()) + "/Bob.dat", "ID=Bob&Note=kept");

  ASSERT_TRUE(MigrateSalesPersonList(profile));
  EXPECT_TRUE(profile.IsDefaultBusiness());
  for (const std::string& business : {m_business, m_shared}) {
    EXPECT_TRUE(LTestExists(business + "/SalesPerson/Ann.dat")) << business;
    EXPECT_TRUE(LTestExists(business + "/SalesPerson/Bob.dat")) << business;
    EXPECT_FALSE(LTestExists(business + "/SalesPerson/.dat")) << business;
  }
  EXPECT_EQ(LTestReadFile(m_business + "/SalesPerson/Bob.dat"), "ID=Bob&Note=kept");
  EXPECT_FALSE(LTestExists(hidden + "/SalesPerson"));
  EXPECT_FALSE(LSettingExists("SalesPersonList", "Count"));
  EXPECT_FALSE(LSettingExists("SalesPersonList", "Item 1"));

  // Nothing left to convert: a second run changes nothing.
  EXPECT_TRUE(MigrateSalesPersonList(profile));
  LTestRemoveTree(hidden);
}

}  // namespace
