#include "business/documents/customer_balance.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/records/customer_renames.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Adds an amount to an int64 field while the record's file is locked. Declines (so nothing is
// written) when the record's file does not exist: LChangeRecordLocked would otherwise create it. The
// existence test is stable while the file is held: deleting a record takes its exclusive lock.
class LAddBalanceChange : public LRecordChange {
 public:
  LAddBalanceChange(const char* folder, const char* key, const char* field, int64_t amount)
      : m_folder(folder), m_key(key), m_field(field), m_amount(amount) {}
  bool Apply(LDataRecord& record) override {
    // A customer being renamed away takes no more moves: the rename has read its Balance.
    if (!LRecordExists(m_folder, m_key) || record.HasField(kCustomerRenamedTo)) {
      m_missing = true;
      return false;
    }
    int64_t current = 0, sum = 0;
    if (!record.ReadInt64ForChange(m_field, 0, &current)) return false;  // a damaged Balance: a failed save
    if (__builtin_add_overflow(current, m_amount, &sum)) {
      m_overflow = true;
      return false;
    }
    record.SetInt64(m_field, sum);
    return true;
  }
  bool m_missing = false;
  bool m_overflow = false;

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_field;
  int64_t m_amount;
};

// -(amount x sign), or false when it does not fit 64 bits.
bool NegatedProduct(int64_t amount, int sign, int64_t* out) {
  int64_t product = 0;
  if (__builtin_mul_overflow(amount, static_cast<int64_t>(sign), &product)) return false;
  return !__builtin_sub_overflow(int64_t{0}, product, out);
}

LBalanceMove PostNegated(const LProfile& profile, const LDataRecord& record, const char* field, int sign) {
  int64_t amount = 0;
  if (!NegatedProduct(record.GetInt64(field, 0), sign, &amount)) return LBalanceMove::kOverflow;
  LShortString customer;
  record.GetString("Customer", "", customer);
  return AddToCustomerBalance(profile, customer.c_str(), amount);
}

// Sets a text field of an existing record under its lock.
class LSetFieldChange : public LRecordChange {
 public:
  LSetFieldChange(const char* folder, const char* key, const char* field, const char* value)
      : m_folder(folder), m_key(key), m_field(field), m_value(value) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    record.SetString(m_field, m_value);
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_field;
  const char* m_value;
};

}  // namespace

LBalanceMove AddToExistingRecordInt64(const char* tableFolder, const char* key, const char* field, int64_t amount) {
  if (!tableFolder || !*tableFolder || !key || !*key) return LBalanceMove::kNoCustomer;
  if (!LRecordExists(tableFolder, key)) return LBalanceMove::kNoCustomer;
  LAddBalanceChange change(tableFolder, key, field, amount);
  if (LChangeRecordLocked(tableFolder, key, change)) return LBalanceMove::kMoved;
  if (change.m_missing) return LBalanceMove::kNoCustomer;
  if (change.m_overflow) return LBalanceMove::kOverflow;
  return LBalanceMove::kSaveFailed;
}

bool SetExistingRecordText(const char* tableFolder, const char* key, const char* field, const char* value) {
  if (!tableFolder || !*tableFolder || !key || !*key || !LRecordExists(tableFolder, key)) return false;
  LSetFieldChange change(tableFolder, key, field, value ? value : "");
  return LChangeRecordLocked(tableFolder, key, change);
}

LBalanceMove AddToCustomerBalance(const LProfile& profile, const char* customerName, int64_t amount) {
  if (!profile.m_customers) return LBalanceMove::kNoCustomer;
  return AddToExistingRecordInt64(profile.m_customers->Folder(), customerName, kCustomerBalance, amount);
}

LBalanceMove PostPaymentToCustomerBalance(const LProfile& profile, const LDataRecord& payment, int sign) {
  return PostNegated(profile, payment, "Amount", sign);
}

bool ApplyPaymentToCustomerBalance(const LProfile& profile, LDataRecord& payment, bool apply) {
  const int sign = apply ? 1 : -1;
  LBalanceMove moved = PostPaymentToCustomerBalance(profile, payment, sign);
  if (moved == LBalanceMove::kOverflow || moved == LBalanceMove::kSaveFailed) return false;
  if (payment.Commit()) return true;
  if (moved == LBalanceMove::kMoved) {
    // The payment was not saved: its Balance move is taken back.
    (void)PostPaymentToCustomerBalance(profile, payment, -sign);
  }
  return false;
}

LBalanceMove PostDocumentToCustomerBalance(const LProfile& profile, const LDataRecord& document, int sign) {
  return PostNegated(profile, document, "Total", sign);
}

LBalanceMove AddInvoiceToCustomerBalance(const LProfile& profile, const LDataRecord& invoice) {
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  return AddToCustomerBalance(profile, customer.c_str(), invoice.GetInt64("Total", 0));
}

void ListCustomerNames(const LProfile& profile, LStringListTemplate<char>& names, bool activeOnly) {
  if (!profile.m_customers) return;
  if (!activeOnly) {
    // Every customer: the keys alone, without opening a file each.
    std::vector<std::string> keys;
    LListRecordKeys(profile.m_customers->Folder(), keys);
    for (const std::string& key : keys) names.Add(key.c_str());
    return;
  }
  LDataTableScan scan(profile.m_customers->Folder());
  for (; scan.Record().IsBound(); scan.Next()) {
    if (activeOnly && !scan.Record().GetBool(kCustomerActive, true)) continue;
    names.Add(scan.Record().Key());
  }
}

namespace {

// Any document, read only for its Total, party and due date.
class LDueDateRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
};

}  // namespace

bool RecalculateOldestDue(LWaitHandler& task, const char* partyFolder, const char* documentFolder,
                          const char* partyField, const char* name, const char* key) {
  task.SetStatusText("Please wait...", 1);
  if (!partyFolder || !*partyFolder || !documentFolder || !*documentFolder || !name || !*name) return false;
  if (!key || !*key) key = name;
  LDataRecord party;
  if (!party.Load(partyFolder, key)) return false;  // no such party: nothing to keep
  const int64_t balance = party.GetInt64(kCustomerBalance, 0);
  party.Reset();
  LShortString oldestDue;
  if (balance >= 1) {
    // The party's documents by due date; documents due on one day keep the order they were read in.
    struct Due {
      LTime date;
      int64_t total;
    };
    std::vector<Due> dues;
    __int128 sum = 0;
    LDueDateRecord document;
    bool stopped = false;
    auto take = [&](const LDataRecord& fields) {
      const int64_t total = fields.GetInt64("Total", 0);
      LShortString documentParty;
      fields.GetString(partyField, "", documentParty);
      if (total == 0 || stopped) return;
      if (task.Idle()) {
        stopped = true;
        return;
      }
      if (strcasecmp(documentParty.c_str(), name) != 0) return;
      LDueDateRecord dated;
      dated.CopyFields(fields);
      dues.push_back({dated.GetDueDate(), total});
      sum += total;
    };
    // Only the party's documents are read: the look-up tables name them, and hold what is read of
    // a supplier's bills.
    const bool bills = strcmp(partyField, "Supplier") == 0;
    if (!bills || !LForEachSupplierBillSummary(documentFolder, name,
                                               [&](const char*, const LDataRecord& fields) { take(fields); })) {
      std::vector<std::string> keys;
      if (bills)
        ListSupplierBillKeys(documentFolder, name, keys);
      else
        ListCustomerDocumentKeys(documentFolder, name, keys);
      for (const std::string& documentKey : keys) {
        if (stopped) break;
        if (!LDataRecord::ReadFile(documentFolder, documentKey.c_str(), &document)) continue;
        take(document);
        document.FreeFields();
      }
    }
    if (stopped) return true;
    if (!dues.empty() && sum >= balance) {
      std::stable_sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) { return a.date < b.date; });
      LTime due = 0;
      for (const Due& d : dues) {
        due = d.date;  // when no document brings the sum below the balance, the newest one
        sum -= d.total;
        if (sum < balance) break;
      }
      LFormatDate(due, oldestDue);
    }
  }
  (void)SetExistingRecordText(partyFolder, key, kCustomerOldestDue, oldestDue.c_str());
  return false;
}

bool RecalculateCustomerOldestDue(LWaitHandler& task, const LProfile& profile, const char* customerName) {
  if (!profile.m_customers || !profile.m_invoices) {
    task.SetStatusText("Please wait...", 1);
    return false;
  }
  return RecalculateOldestDue(task, profile.m_customers->Folder(), profile.m_invoices->Folder(), "Customer",
                              customerName);
}

namespace {

int64_t SumPartyBalances(const LProfile& profile, const char* table) {
  LShortString folder;
  if (!LFileStoreDataStore(profile.DataFolder()).TablePath(folder, table)) return 0;
  // The sum is taken again only after a change of the table.
  std::string kept;
  LKeptTableFigure({folder.c_str()}, "balance sum", [&](std::string& text) {
    int64_t total = 0;
    LDataTableScan scan(folder.c_str());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      const int64_t balance = record.GetInt64(kCustomerBalance, 0);
      if (__builtin_add_overflow(total, balance, &total)) total = balance < 0 ? INT64_MIN : INT64_MAX;
    }
    text = std::to_string(total);
  }, kept);
  return std::strtoll(kept.c_str(), nullptr, 10);
}

}  // namespace

int64_t SumCustomerBalances(const LProfile& profile) { return SumPartyBalances(profile, "Customers"); }
int64_t SumSupplierBalances(const LProfile& profile) { return SumPartyBalances(profile, "Suppliers"); }
