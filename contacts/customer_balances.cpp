/*
 * Collects two figures per customer in an LCustomerTotalsMap, then writes them back record by
 * record. RecalculateCustomerBalances seeds the map with the asked-for customers and notes the
 * Balance each one holds, adds up invoices, payments and credit notes, and last hands each result
 * to an LRecalculatedChange, which merges it with the record as it stands at that moment. The
 * order matters: the noted balances must be older than the scans, and the waiter is asked only
 * before the first write. The two tasks pass themselves in as the waiter and keep the answer in
 * result.
 */
#include "contacts/customer_balances.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

// ---- The map ---------------------------------------------------------------------------------------

void LCustomerTotalsMap::Set(const char* name, LTime oldest, int64_t amount) {
  // A name set twice gets the later figures but keeps its one place in m_order, so a customer
  // listed twice is still written once.
  auto [it, added] = m_totals.try_emplace(name, Totals{});
  it->second.oldest = oldest;
  it->second.amount = amount;
  if (added) m_order.emplace_back(name);
}

// Callers pass the address of a spare Totals and compare the returned pointer with it to recognise
// a name that is not in the map.
LCustomerTotalsMap::Totals* LCustomerTotalsMap::Find(const char* name, Totals* fallback) {
  auto it = m_totals.find(name);
  return it == m_totals.end() ? fallback : &it->second;
}

void LCustomerTotalsMap::RemoveAll() {
  m_totals.clear();
  m_order.clear();
}

// ---- The recalculation ----------------------------------------------------------------------------

namespace {

// Balance = OpeningBalance + amount (+ whatever moved since seen), OldestDue, under the lock.
class LRecalculatedChange : public LRecordChange {
 public:
  // The three texts are kept as pointers, not copied, so they must outlive the change; the caller
  // builds a new one for each customer.
  LRecalculatedChange(const char* folder, const char* key, int64_t amount, int64_t seen, const char* oldest)
      : m_folder(folder), m_key(key), m_amount(amount), m_seen(seen), m_oldest(oldest) {}
  bool Apply(LDataRecord& record) override {
    // A customer deleted since the scans is left deleted instead of being written anew.
    if (!LRecordExists(m_folder, m_key)) return false;
    // With OpeningBalance 100, documents worth 250, 300 seen before the scans and 330 in the
    // record now, since is 30 and the new balance 100 + 250 + 30 = 380. An overflow in any of the
    // three steps gives up without touching the record, and the caller counts it as a failure.
    int64_t balance = 0, since = 0;
    if (__builtin_add_overflow(record.GetInt64("OpeningBalance", 0), m_amount, &balance) ||
        __builtin_sub_overflow(record.GetInt64(kCustomerBalance, 0), m_seen, &since) ||
        __builtin_add_overflow(balance, since, &balance))
      return false;
    LShortString oldest;
    record.GetString(kCustomerOldestDue, "", oldest);
    if (record.GetInt64(kCustomerBalance, 0) == balance && oldest == m_oldest) {
      m_unchanged = true;  // nothing to write
      return false;
    }
    record.SetInt64(kCustomerBalance, balance);
    record.SetString(kCustomerOldestDue, m_oldest);
    return true;
  }
  // Tells the caller that a false from Apply meant the figures were already right, not that the
  // change failed.
  bool m_unchanged = false;

 private:
  const char* m_folder;
  const char* m_key;
  int64_t m_amount;
  int64_t m_seen;
  const char* m_oldest;
};

// Scans folder, asking the waiter before each record; false when it cancelled.
template <typename Visit>
bool ScanCancellable(LWaitHandler& waiter, const char* folder, const char* status, Visit visit) {
  LDataTableScan scan(folder);
  for (; scan.Record().IsBound(); scan.Next()) {
    if (waiter.Idle()) return false;
    LWaitHandler::FormatStatusText(&waiter, 1, status, scan.Record().Key());
    visit(scan.Record());
  }
  return true;
}

}  // namespace

int RecalculateCustomerBalances(LWaitHandler& waiter, LProfile& profile, const LStringList& customers, int* failed) {
  if (failed) *failed = 0;
  if (!profile.m_customers || !profile.m_dataStore) return 0;
  waiter.SetStatusText("Recalculating...", 0);
  LCustomerTotalsMap map;
  std::unordered_map<std::string, int64_t> seen;  // each customer's Balance before the scans
  for (uint64_t i = 0; i < customers.Count(); ++i) {
    if (waiter.Idle()) return 1;
    // Each name goes into the map even when its record cannot be loaded; such a name has no entry
    // in seen and is passed over in the writing loop.
    map.Set(customers[i], LCustomerTotalsMap::kNoDueDate, 0);
    LDataRecord customer;
    // Read before any document, so that a move saved while the scans run shows up later as a
    // difference from this figure. Taken after the scans, it would hide that move and the move
    // would be lost.
    if (customer.Load(profile.m_customers->Folder(), customers[i]))
      seen[customers[i]] = customer.GetInt64(kCustomerBalance, 0);
  }
  LShortString name, date;
  // Only the address of none matters: totalsOf returns it for documents of customers nobody asked
  // for, and each scan tests for it before adding, so it keeps its initial values.
  LCustomerTotalsMap::Totals none;
  auto totalsOf = [&](const LDataRecord& record) {
    record.GetString("Customer", "", name);
    return map.Find(name.c_str(), &none);
  };

  waiter.SetProgress(0.2);
  if (profile.m_invoices) {
    LInvoiceRecord invoice;
    LDataRecordIterator scan(profile.m_invoices->Folder(), &invoice);
    for (; invoice.IsBound(); scan.Next(&invoice)) {
      if (waiter.Idle()) return 1;
      LWaitHandler::FormatStatusText(&waiter, 1, "Inspecting invoice: %s", invoice.Key());
      LCustomerTotalsMap::Totals* totals = totalsOf(invoice);
      if (totals == &none) continue;
      // The total counts whatever the payment status; the status below decides only whether the
      // invoice can set the oldest due date.
      totals->amount += invoice.GetInt64("Total", 0);
      const int status = InvoicePaymentStatus(&profile, invoice);
      invoice.GetString("Date", "", date);
      if ((status == 0 || status == 2) && !date.IsEmpty()) {
        const LTime due = invoice.GetDueDate();
        // oldest starts at kNoDueDate, the largest value, so the first open invoice replaces it
        // and later ones only when they fall due earlier.
        if (due < totals->oldest) totals->oldest = due;
      }
    }
  }
  waiter.SetProgress(0.7);
  LShortString payments;
  // A Payments path that cannot be had skips this step; only a cancelled scan returns 1.
  if (profile.m_dataStore->TablePath(payments, "Payments") &&
      !ScanCancellable(waiter, payments.c_str(), "Inspecting payment: %s", [&](LDataRecord& payment) {
        LCustomerTotalsMap::Totals* totals = totalsOf(payment);
        if (totals == &none) return;
        const int64_t amount = payment.GetInt64("Amount", 0);
        // A payment of 40 takes 40 off what the customer owes, a refund of 15 puts 15 back on.
        totals->amount += payment.GetBool("IsRefund", false) ? amount : -amount;
      }))
    return 1;
  waiter.SetProgress(0.8);
  if (profile.m_creditNotes &&
      !ScanCancellable(waiter, profile.m_creditNotes->Folder(), "Inspecting credit note: %s", [&](LDataRecord& note) {
        LCustomerTotalsMap::Totals* totals = totalsOf(note);
        if (totals != &none) totals->amount -= note.GetInt64("Total", 0);
      }))
    return 1;

  waiter.SetProgress(0.9);
  // The waiter is not asked from here on: stopping between two customers would leave some
  // rewritten and others not, while a return of 1 promises that none changed.
  const char* folder = profile.m_customers->Folder();
  for (const std::string& customer : map.Names()) {
    auto it = seen.find(customer);
    if (it == seen.end()) continue;  // no record
    LWaitHandler::FormatStatusText(&waiter, 1, "Updating customer: %s", customer.c_str());
    const LCustomerTotalsMap::Totals* totals = map.Find(customer.c_str(), &none);
    LShortString oldest;
    // Without an open invoice the text stays empty, and that empty text replaces an OldestDue left
    // in the record.
    if (totals->oldest != LCustomerTotalsMap::kNoDueDate) LFormatDate(totals->oldest, oldest);
    LRecalculatedChange change(folder, customer.c_str(), totals->amount, it->second, oldest.c_str());
    // A false counts as a failure only when the figures did differ and the record still exists;
    // customers already up to date or deleted meanwhile are left out.
    if (!LChangeRecordLocked(folder, customer.c_str(), change) && !change.m_unchanged && failed &&
        LRecordExists(folder, customer.c_str()))
      ++*failed;
  }
  waiter.SetProgress(1.0);
  return 0;
}

bool LRecalculateBalancesTask::Work() {
  // Work returns true after a cancel as well, so whoever ran the task has to look at result.
  result = RecalculateCustomerBalances(*this, m_profile, m_customers);
  return true;
}

bool LRetotalCustomerTask::Work() {
  result = RecalculateCustomerOldestDue(*this, m_profile, m_customer) ? 1 : 0;
  return true;
}

// ---- Unapplied amounts ----------------------------------------------------------------------------

void GetCustomerUnappliedPayments(LProfile& profile, const char* customer, int64_t* total) {
  // When the test fails, *total keeps what the caller put there, so it needs a value before the
  // call.
  if (profile.m_customers && customer && LRecordExists(profile.m_customers->Folder(), customer))
    SumCustomerUnappliedPayments(profile, customer, total);
}

void GetCustomerUnappliedCredits(LProfile& profile, const char* customer, int64_t* total) {
  if (profile.m_customers && customer && LRecordExists(profile.m_customers->Folder(), customer))
    SumCustomerUnappliedCredits(profile, customer, total);
}
