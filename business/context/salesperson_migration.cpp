// Moving the older per-user salesperson list into the SalesPerson table of each business.
#include "business/context/salesperson_migration.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

constexpr const char kSalespersonMigrationSection[] = "SalesPersonList";

// Adds the names the open business lacks; false when one could not be stored.
bool AddMissingNames(LProfile& profile, const std::vector<std::string>& names) {
  if (!profile.m_salesPeople) return false;
  const char* table = profile.m_salesPeople->Folder();
  bool ok = true;
  for (const std::string& name : names) {
    if (LRecordExists(table, name.c_str())) continue;
    LDataRecord record;
    record.CreateIn(table);
    record.SetKey(name.c_str());
    ok = record.Commit() && ok;
  }
  return ok;
}

}  // namespace

bool MigrateSalesPersonList(LProfile& profile) {
  if (!LSettingExists(kSalespersonMigrationSection, "Count")) return true;
  const int count = LGetSettingInt(kSalespersonMigrationSection, "Count", 0);
  std::vector<std::string> names;
  for (int i = 1; i <= count && i <= 100000; ++i) {
    std::string key = "Item " + std::to_string(i);
    LShortString name;
    LGetSetting(kSalespersonMigrationSection, key.c_str(), "", &name);
    if (!name.IsEmpty()) names.emplace_back(name.c_str());
  }

  bool ok = true;
  std::vector<std::string> businesses;
  LListMultiBusFolders(businesses);
  for (const std::string& business : businesses) {
    ok = (profile.Open(business.c_str()) && AddMissingNames(profile, names)) && ok;
  }
  ok = (profile.Open("") && AddMissingNames(profile, names)) && ok;
  if (!ok) return false;

  for (int i = 1; i <= count && i <= 100000; ++i) {
    std::string key = "Item " + std::to_string(i);
    LDeleteSettingAndShadow(kSalespersonMigrationSection, key.c_str());
  }
  return LDeleteSettingAndShadow(kSalespersonMigrationSection, "Count");
}
