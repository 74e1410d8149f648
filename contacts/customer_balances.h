#pragma once
// Customer figures recomputed from the documents: Balance and OldestDue of chosen customers in one
// pass over the document tables, the progress tasks that run it, and the unapplied amounts of a
// customer's payments and credit notes.
//
// Every Balance and OldestDue written here changes under the customer record's lock from read to
// write; a move that another process made after the customer's figure was taken is kept on top.
//
// Main thread inside a progress task, or any thread with its own context.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/documents/payment_links.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LDataRecord;
class LProfile;
class LWaitHandler;

// Customer name (compared exactly) to the two running figures of a recalculation.
class LCustomerTotalsMap {
 public:
  static constexpr LTime kNoDueDate = INT64_MAX;
  struct Totals {
    LTime oldest = kNoDueDate;
    int64_t amount = 0;
  };
  // Updates the figures of name, adding it when it is new.
  void Set(const char* name, LTime oldest, int64_t amount);
  // The figures of name, or fallback when the name is not in the map.
  Totals* Find(const char* name, Totals* fallback);
  // Names in the order they were added.
  const std::vector<std::string>& Names() const { return m_order; }
  void RemoveAll();

 private:
  std::unordered_map<std::string, Totals> m_totals;
  std::vector<std::string> m_order;
};

// Rebuilds Balance (OpeningBalance + invoices - payments + refunds - credit notes, Customer
// compared exactly) and OldestDue (earliest due date of an unpaid or partly paid invoice with a
// Date) of the named customers from one pass over Invoices, Payments and CreditNotes. Returns 1
// when the waiter cancelled (no customer changed), 0 when done. Customers without a record are
// passed over. *failed (may be null) counts the customers whose record could not be saved.
int RecalculateCustomerBalances(LWaitHandler& waiter, LProfile& profile, const LStringList& customers,
                                int* failed = nullptr);

// "Calculating Balance and Due Date" over RecalculateCustomerBalances; result 0 done, 1 cancelled.
class LRecalculateBalancesTask : public LProgressTask {
 public:
  LRecalculateBalancesTask(LProfile& profile, const LStringList& customers)
      : LProgressTask("Calculating Balance and Due Date"), m_profile(profile), m_customers(customers) {}
  bool Work() override;

 private:
  LProfile& m_profile;
  const LStringList& m_customers;
};

// "Calculating Totals": RecalculateCustomerOldestDue of one customer; result 0 done, 1 cancelled.
class LRetotalCustomerTask : public LProgressTask {
 public:
  LRetotalCustomerTask(LProfile& profile, const char* customer)
      : LProgressTask("Calculating Totals"), m_profile(profile), m_customer(customer) {}
  bool Work() override;

 private:
  LProfile& m_profile;
  const char* m_customer;
};

// The unapplied sums of a customer's payments and credit notes (business/documents/payment_links.h);
// the Get forms do nothing when the customer has no record.
void GetCustomerUnappliedPayments(LProfile& profile, const char* customer, int64_t* total);
void GetCustomerUnappliedCredits(LProfile& profile, const char* customer, int64_t* total);
