#pragma once
// Customers brought in from outside: the people of a vCard address book and the customers of
// another business of this user. Each import first says what it would change (LCustomerImportChange,
// one per customer: a new customer, the fields of a customer on file that would change, or
// nothing) and changes only what its caller then confirmed; a customer on file is never written
// without that.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"

class LContactsReader;
class LProfile;
class LWaitHandler;

// One field a customer on file would get: its label, what it holds and what it would hold.
struct LCustomerFieldChange {
  std::string field, before, after;
};

// What an import would do to one customer. apply is the caller's answer (true: do it).
struct LCustomerImportChange {
  std::string customer;
  bool exists = false;                        // a customer of that name is on file
  std::vector<LCustomerFieldChange> changes;  // for a customer on file; empty: nothing to change
  bool apply = true;
  bool kept = false;  // a customer on file this import never writes (apply stays false)
  // "New customer", "On file: kept as it is", "No change", or "Phone: 555-0100 -> 555-0199; Email: ..." (before and after).
  std::string Summary() const;
};

// ---- vCard people ----

// One person as the address-book list shows it (the five texts of its columns).
struct LContactCustomerRow {
  std::string customer;  // the organisation, else the first name; empty: not importable
  std::string contact;   // "first last"
  std::string contactFirst;
  std::string phone;     // the work telephone
  std::string email;     // the home e-mail, else the work one
};
// The rows of every person the reader holds, in its order.
std::vector<LContactCustomerRow> ReadContactCustomerRows(const LContactsReader& reader);

// What importing the rows would do, one change per customer name (the last row of a name wins,
// as it would when written); rows without a customer name are left out.
std::vector<LCustomerImportChange> PlanContactCustomerImport(LProfile& profile,
                                                             const std::vector<LContactCustomerRow>& rows);

// Writes the rows whose change is applied (matched by name) in one store step: new customers get
// Contact, ContactFirst, Phone and Email; customers on file only the fields the change lists. Saved
// with *written (may be null) the customers written; failed when the step could not be written
// (then none was).
LOperationOutcome ImportContactCustomers(LProfile& profile, const std::vector<LContactCustomerRow>& rows,
                                         const std::vector<LCustomerImportChange>& plan, int* written = nullptr);

// ---- Another business ----

struct LOtherBusinessCustomer {
  std::string name, address, salesPerson, phone;  // the address on one line
};
// The customers of the business in folder, in table order; none when it cannot be opened.
std::vector<LOtherBusinessCustomer> ReadOtherBusinessCustomers(const char* folder);

// What copying the named customers would do: a customer whose name the current business has is
// shown as existing and is never copied over (its apply is false).
std::vector<LCustomerImportChange> PlanBusinessCustomerImport(LProfile& current, const std::vector<std::string>& names);

// Copies the named customers of the business in folder into current in one store step: every field
// of each, Balance and OpeningBalance 0, LastInvoice and OldestDue emptied; its group (not
// "Default") and salesperson are created when current lacks them. A customer whose name current has
// is skipped, never overwritten. waiter (may be null) may stop the copy between two customers,
// keeping those before. Saved with *copied the number copied; failed when the other business
// cannot be opened or the step cannot be written (then nothing was copied).
LOperationOutcome ImportCustomersFromBusiness(LWaitHandler* waiter, LProfile& current, const char* folder,
                                              const std::vector<std::string>& names, int* copied = nullptr);
