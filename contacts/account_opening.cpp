#include "contacts/account_opening.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

class LOpeningChange : public LRecordChange {
 public:
  LOpeningChange(const char* folder, const char* key, int64_t amount) : m_folder(folder), m_key(key), m_amount(amount) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    int64_t opening = 0, total = 0;
    if (__builtin_add_overflow(record.GetInt64("OpeningBalance", 0), m_amount, &opening) ||
        __builtin_add_overflow(record.GetInt64("TotalBalance", 0), m_amount, &total))
      return false;
    record.SetInt64("OpeningBalance", opening);
    record.SetInt64("TotalBalance", total);
    record.SetString("IsAccountUsed", "1");
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  int64_t m_amount;
};

}  // namespace

bool AddToAccountOpeningBalance(const LProfile& profile, const char* accountNumber, int64_t amount) {
  LShortString accounts;
  if (amount == 0 || !accountNumber || !*accountNumber || !profile.m_dataStore ||
      !profile.m_dataStore->TablePath(accounts, kAccountsTable) || !LRecordExists(accounts, accountNumber))
    return true;
  LOpeningChange change(accounts, accountNumber, amount);
  if (!LChangeRecordLocked(accounts, accountNumber, change)) return false;
  LShortString balancing;
  if (!FindAccountInTable(accounts, "Historical Balancing", balancing) || balancing == accountNumber) return true;
  LOpeningChange opposite(accounts, balancing, -amount);
  if (LChangeRecordLocked(accounts, balancing, opposite)) return true;
  LOpeningChange back(accounts, accountNumber, -amount);
  (void)LChangeRecordLocked(accounts, accountNumber, back);
  return false;
}
