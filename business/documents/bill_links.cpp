#include "business/documents/bill_links.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/account_jobs.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

namespace {

constexpr const char* kBillPaymentsTable = "BillPayments";

const char* BillsFolder(const LProfile& profile) { return profile.m_bills ? profile.m_bills->Folder() : nullptr; }

bool OpenBillPayments(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, kBillPaymentsTable);
}

struct LBillShare {
  std::string number;
  int64_t amount;
};

// The payment's bills with their amounts, in list order.
std::vector<LBillShare> ReadShares(const LProfile& profile, const LDataRecord& payment) {
  std::vector<LBillShare> shares;
  LLongString numbers;
  payment.GetLongString("BillNumber", "", numbers);
  if (payment.HasField("BillAmounts")) {
    LLongString amounts;
    payment.GetLongString("BillAmounts", "", amounts);
    LCsvFieldTokenizer n(numbers), a(amounts);
    for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) shares.push_back({n.Field(), LParseInt64(a.Field())});
    return shares;
  }
  // The older layout: Amount over the listed bills in order, each taking at most its Total.
  int64_t left = payment.GetInt64("Amount", 0);
  const char* bills = BillsFolder(profile);
  for (LCsvFieldTokenizer n(numbers); !n.AtEnd(); n.Next()) {
    int64_t share = 0;
    LBillRecord bill;
    if (bills && bill.Load(bills, n.Field())) share = std::max<int64_t>(0, std::min(bill.GetInt64("Total", 0), left));
    left -= share;
    shares.push_back({n.Field(), share});
  }
  return shares;
}

void FormatShares(const std::vector<LBillShare>& shares, LLongString& numbers, LLongString& amounts) {
  numbers.Clear();
  amounts.Clear();
  LShortString amount;
  for (const LBillShare& share : shares) {
    LAppendCommaListItem(numbers, share.number.c_str());
    LFormatShortText(amount, "%lld", static_cast<long long>(share.amount));
    LAppendCommaListItem(amounts, amount);
  }
}

void WriteShares(LDataRecord& payment, const std::vector<LBillShare>& shares) {
  LLongString numbers, amounts;
  FormatShares(shares, numbers, amounts);
  payment.SetString("BillNumber", numbers.View());
  payment.SetString("BillAmounts", amounts.View());
}

// Takes a bill out of a bill payment's lists, or applies an amount to it in place of what the
// payment applied to it before (kSet) or on top of that (kAdd); made while the payment's file is
// locked, from the lists as they are on disk.
class LBillShareChange : public LRecordChange {
 public:
  enum Mode { kRemove, kSet, kAdd };
  LBillShareChange(const LProfile& profile, const char* folder, const char* key, const char* bill, Mode mode,
                   int64_t amount)
      : m_business(profile), m_folder(folder), m_key(key), m_bill(bill), m_mode(mode), m_amount(amount) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;  // deleted meanwhile: nothing to change
    int64_t paymentAmount = 0;
    if (!record.ReadInt64ForChange("Amount", 0, &paymentAmount)) return false;
    std::vector<LBillShare> kept;
    int64_t others = 0;
    m_removed = 0;
    for (LBillShare& share : ReadShares(m_business, record)) {
      if (strcasecmp(share.number.c_str(), m_bill) == 0) {
        m_removed += share.amount;
        continue;
      }
      others += share.amount;
      kept.push_back(std::move(share));
    }
    if (m_mode != kRemove) {
      int64_t wanted = m_mode == kAdd ? m_removed + m_amount : m_amount;
      // Never more than the payment has left once its other bills are paid.
      m_applied = std::min(wanted, std::max<int64_t>(0, paymentAmount - others));
      if (m_applied > 0) kept.push_back({m_bill, m_applied});
    }
    WriteShares(record, kept);
    return true;
  }
  int64_t m_removed = 0;  // what the payment applied to the bill before
  int64_t m_applied = 0;  // what it applies now

 private:
  const LProfile& m_business;
  const char* m_folder;
  const char* m_key;
  const char* m_bill;
  Mode m_mode;
  int64_t m_amount;
};

// Raises a bill's AmountPaid by up to the wanted amount, never past its Total: what two payments
// give one bill at once is granted in turn under the bill's lock, so a bill is never over-paid.
class LBillPaidRaise : public LRecordChange {
 public:
  LBillPaidRaise(const char* folder, const char* key, int64_t wanted) : m_folder(folder), m_key(key), m_wanted(wanted) {}
  bool Apply(LDataRecord& record) override {
    int64_t paid = 0, total = 0;
    if (!LRecordExists(m_folder, m_key) || !record.ReadInt64ForChange("AmountPaid", 0, &paid) ||
        !record.ReadInt64ForChange("Total", 0, &total))
      return false;
    int64_t owed = 0;
    if (__builtin_sub_overflow(total, paid, &owed)) owed = 0;
    m_granted = std::min(m_wanted, std::max<int64_t>(0, owed));
    if (m_granted == 0) return false;  // nothing to write
    record.SetInt64("AmountPaid", paid + m_granted);
    return true;
  }
  int64_t m_granted = 0;

 private:
  const char* m_folder;
  const char* m_key;
  int64_t m_wanted;
};

// Applies the change to the payment and moves the bill's AmountPaid by what changed (stored in
// *moved when given). A share that grows is first granted by the bill (LBillPaidRaise), so it
// never takes the bill past its Total. Returns the amount the payment now applies to the bill (0
// when nothing could be saved).
int64_t ChangeBillShare(const LProfile& profile, const char* paymentKey, const char* billNumber,
                        LBillShareChange::Mode mode, int64_t amount, int64_t* moved = nullptr) {
  if (moved) *moved = 0;
  LShortString payments;
  const char* bills = BillsFolder(profile);
  if ((mode != LBillShareChange::kRemove && amount <= 0) || !bills || !paymentKey || !*paymentKey || !billNumber || !*billNumber ||
      !OpenBillPayments(profile, payments) || !LRecordExists(bills, billNumber))
    return 0;
  int64_t target = 0;
  {
    // What the payment would apply, from its lists as they are now.
    // An unbound copy: the plan is never saved.
    LDataRecord current, lists;
    if (!current.Load(payments, paymentKey)) return 0;
    lists.CopyFields(current);
    current.Reset();
    LBillShareChange plan(profile, payments, paymentKey, billNumber, mode, amount);
    if (!plan.Apply(lists)) return 0;
    target = plan.m_applied;
    if (target > plan.m_removed) {
      LBillPaidRaise raise(bills, billNumber, target - plan.m_removed);
      if (!LChangeRecordLocked(bills, billNumber, raise)) raise.m_granted = 0;
      target = plan.m_removed + raise.m_granted;
      LBillShareChange change(profile, payments, paymentKey, billNumber, LBillShareChange::kSet, target);
      // A share of 0 (nothing granted) takes the bill out of the payment's lists.
      const bool saved = LChangeRecordLocked(payments, paymentKey, change);
      // The bill gave raise.m_granted; the payment now differs from before by m_applied - m_removed.
      const int64_t needed = saved ? change.m_applied - change.m_removed : 0;
      if (needed != raise.m_granted)
        (void)AddToExistingRecordInt64(bills, billNumber, "AmountPaid", needed - raise.m_granted);
      if (moved) *moved = needed;
      return saved ? change.m_applied : 0;
    }
  }
  LBillShareChange change(profile, payments, paymentKey, billNumber, mode, amount);
  if (!LChangeRecordLocked(payments, paymentKey, change)) return 0;
  if (change.m_applied != change.m_removed)
    (void)AddToExistingRecordInt64(bills, billNumber, "AmountPaid", change.m_applied - change.m_removed);
  if (moved) *moved = change.m_applied - change.m_removed;
  return change.m_applied;
}

}  // namespace

void GetBillPaymentLists(const LProfile& profile, const LDataRecord& payment, LLongString& numbers,
                         LLongString& amounts) {
  FormatShares(ReadShares(profile, payment), numbers, amounts);
}

int64_t GetBillPaymentAmountForBill(const LProfile& profile, const LDataRecord& payment, const char* billNumber) {
  for (const LBillShare& share : ReadShares(profile, payment))
    if (share.number == billNumber && share.amount != 0) return share.amount;
  return 0;
}

int64_t GetBillAmountPaid(const LProfile& profile, const LDataRecord& bill) {
  if (bill.HasField("AmountPaid")) return bill.GetInt64("AmountPaid", 0);
  LShortString folder, supplier, name;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(folder, "BillPayments")) return 0;
  bill.GetString("Supplier", "", supplier);
  int64_t paid = 0;
  for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetString("Supplier", "", name);
    if (strcasecmp(name.c_str(), supplier.c_str()) == 0)
      paid += GetBillPaymentAmountForBill(profile, scan.Record(), bill.Key());
  }
  return paid;
}

int64_t LBillAmountDueOf(int64_t total, int64_t paid) {
  int64_t due = 0;
  if (__builtin_sub_overflow(total, paid, &due)) return paid > 0 ? INT64_MIN : INT64_MAX;
  return due;
}

int64_t BillAmountDue(const LProfile& profile, const LDataRecord& bill) {
  return LBillAmountDueOf(bill.GetInt64("Total", 0), GetBillAmountPaid(profile, bill));
}

namespace {

// A supplier's name as payments and bills are matched by it: ASCII letters without regard to case.
std::string SupplierMatchName(const char* name) {
  std::string folded(name ? name : "");
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace

int64_t LBillPaymentsApplied::PaidTo(const char* supplier, const char* billKey) {
  if (!m_read) {
    m_read = true;
    LShortString folder, name;
    if (!m_business.m_dataStore || !m_business.m_dataStore->TablePath(folder, "BillPayments")) return 0;
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Supplier", "", name);
      std::unordered_map<std::string, int64_t>& applied = m_bySupplier[SupplierMatchName(name.c_str())];
      // A payment counts the first entry of a number that applies something, as
      // GetBillPaymentAmountForBill reads it.
      std::vector<std::string> counted;
      for (LBillShare& share : ReadShares(m_business, scan.Record())) {
        if (share.amount == 0 || std::find(counted.begin(), counted.end(), share.number) != counted.end()) continue;
        applied[share.number] += share.amount;
        counted.push_back(std::move(share.number));
      }
    }
  }
  const auto bySupplier = m_bySupplier.find(SupplierMatchName(supplier));
  if (bySupplier == m_bySupplier.end()) return 0;
  const auto found = bySupplier->second.find(billKey ? billKey : "");
  return found == bySupplier->second.end() ? 0 : found->second;
}

int64_t GetBillPaymentUnapplied(const LProfile& profile, const LDataRecord& payment) {
  int64_t applied = 0;
  for (const LBillShare& share : ReadShares(profile, payment)) applied += share.amount;
  return payment.GetInt64("Amount", 0) - applied;
}

int64_t ApplyBillPaymentToBill(const LProfile& profile, const char* paymentKey, const char* billNumber,
                               int64_t amount) {
  return ChangeBillShare(profile, paymentKey, billNumber, LBillShareChange::kSet, amount);
}

int64_t RemoveBillPaymentFromBill(const LProfile& profile, const char* paymentKey, const char* billNumber) {
  int64_t moved = 0;
  (void)ChangeBillShare(profile, paymentKey, billNumber, LBillShareChange::kRemove, 0, &moved);
  return -moved;
}

int64_t DetachBillFromBillPayments(LProfile* profile, LBillRecord* bill) {
  LShortString payments;
  const char* bills = profile ? BillsFolder(*profile) : nullptr;
  if (!bills || !bill || !*bill->Key() || !OpenBillPayments(*profile, payments)) return 0;
  const LShortString number(bill->Key());
  const int64_t total = bill->GetInt64("Total", 0);
  std::vector<std::string> keys;
  {
    LDataTableScan scan(payments);
    LLongString numbers;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetLongString("BillNumber", "", numbers);
      if (LCsvListContains(numbers, number)) keys.push_back(scan.Record().Key());
    }
  }
  int64_t takenBack = 0;
  for (const std::string& key : keys) {
    if (takenBack >= total) break;
    LBillShareChange change(*profile, payments, key.c_str(), number, LBillShareChange::kRemove, 0);
    if (LChangeRecordLocked(payments, key.c_str(), change)) takenBack += change.m_removed;
  }
  if (takenBack != 0) (void)AddToExistingRecordInt64(bills, number, "AmountPaid", -takenBack);
  return takenBack;
}

int64_t ApplyBillPaymentToBillList(LDataRecord* payment, LProfile* profile, LBillPaymentList& list) {
  LShortString payments;
  if (!payment || !profile || !*payment->Key() || !OpenBillPayments(*profile, payments)) return 0;
  const LShortString key(payment->Key());
  LDataRecord current;
  if (!current.Load(payments, key)) return 0;
  int64_t left = GetBillPaymentUnapplied(*profile, current);
  current.Reset();
  int64_t applied = 0;
  for (LBillPaymentEntry* entry = list.First(); entry && left > 0; entry = entry->next) {
    int64_t take = std::min(left, std::max<int64_t>(0, entry->total - entry->paid));
    if (take <= 0) continue;
    // The payment may already pay part of this bill: the share grows by what it takes.
    int64_t added = 0;
    (void)ChangeBillShare(*profile, key, entry->number, LBillShareChange::kAdd, take, &added);
    entry->applied = added;
    entry->paid += added;
    left -= added;
    applied += added;
  }
  // The caller's copy shows the lists as they now are.
  (void)payment->Load(payments, key);
  return applied;
}

int32_t DeleteSelectedBills(LWaitHandler& waiter, LProfile* profile, const LStringList& billNumbers) {
  for (uint64_t i = 0; i < billNumbers.Count(); ++i) {
    if (waiter.Idle()) return kAccountJobCancelled;
    LWaitHandler::FormatStatusText(&waiter, 0, "Deleting bill %s", billNumbers[i]);
    waiter.SetProgress(static_cast<double>(i) / static_cast<double>(billNumbers.Count()));
    DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, billNumbers[i], profile);
  }
  waiter.SetProgress(1.0);
  return kAccountJobDone;
}

LDeleteBillsTask::LDeleteBillsTask(const LDeleteBillsArgs* args) : LProgressTask("Deleting bills"), m_args(args) {}

bool LDeleteBillsTask::Work() {
  result = m_args ? DeleteSelectedBills(*this, m_args->business, m_args->billNumbers) : kAccountJobFailed;
  return true;
}
