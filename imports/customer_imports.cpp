// Customer imports from vCard people and from another business: the summaries of the planned
// changes, the plans, and the writes of what was confirmed.
#include "imports/customer_imports.h"

#include <strings.h>

#include <map>

#include "business/context/profile.h"
#include "business/documents/address_block.h"
#include "contacts/contacts_reader.h"
#include "contacts/customer_groups.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"

namespace {

// The customer fields a contact row writes, with their labels.
struct ContactField {
  // The name under which the value is stored in the customer record. label is what the user sees
  // and also what a planned change is recognized by, so labels must stay distinct. The member
  // pointer lets the plan and the write walk the same table.
  const char* field;
  const char* label;
  std::string LContactCustomerRow::*member;
};
const ContactField kContactFields[] = {{"Contact", "Contact", &LContactCustomerRow::contact},
                                       {"ContactFirst", "Contact First Name", &LContactCustomerRow::contactFirst},
                                       {"Phone", "Phone", &LContactCustomerRow::phone},
                                       {"Email", "Email", &LContactCustomerRow::email}};

// Null when the customers table is not open. The plans then treat every name as new, while the
// imports refuse to run.
const char* CustomersFolder(const LProfile& profile) {
  return profile.m_customers ? profile.m_customers->Folder() : nullptr;
}

// The last row of each customer name, by name.
std::map<std::string, const LContactCustomerRow*> LastRowOfEachName(const std::vector<LContactCustomerRow>& rows) {
  // Holds pointers into rows, so rows must outlive the map and must not grow or be reordered
  // meanwhile. Rows without a name are left out, a later row replaces an earlier one of the same
  // name, and the map's order makes the plan sorted by name.
  std::map<std::string, const LContactCustomerRow*> last;
  for (const LContactCustomerRow& row : rows)
    if (!row.customer.empty()) last[row.customer] = &row;
  return last;
}

}  // namespace

std::string LCustomerImportChange::Summary() const {
  // The order of the tests matters: new and kept customers also have an empty change list and
  // would otherwise read "No change".
  if (!exists) return "New customer";
  if (kept) return "On file: kept as it is";
  if (changes.empty()) return "No change";
  std::string text;
  // Changes of Phone from 12 to 34 and of Email from 56 to nothing give "Phone: 12 -> 34; Email:
  // 56 -> (empty)".
  for (const LCustomerFieldChange& change : changes) {
    if (!text.empty()) text += "; ";
    text += change.field + ": " + (change.before.empty() ? "(empty)" : change.before) + " -> " +
            (change.after.empty() ? "(empty)" : change.after);
  }
  return text;
}

std::vector<LContactCustomerRow> ReadContactCustomerRows(const LContactsReader& reader) {
  std::vector<LContactCustomerRow> rows;
  for (int64_t i = 0; i < reader.Count(); ++i) {
    LShortString organization, first, last, phone, email;
    reader.GetOrganization(i, organization);
    reader.GetFirstName(i, first);
    reader.GetLastName(i, last);
    reader.GetPhone(i, kLContactLabelWork, phone);
    reader.GetEmail(i, email);
    LContactCustomerRow row;
    // A contact without an organization is filed under the first name alone. If that is empty too,
    // the row keeps an empty customer name and LastRowOfEachName drops it.
    row.customer = !organization.IsEmpty() ? organization.c_str() : first.c_str();
    // The space is always put in, so an empty last name leaves it at the end. The plan compares
    // the text with that space included.
    row.contact = std::string(first.c_str()) + " " + last.c_str();
    row.contactFirst = first.c_str();
    row.phone = phone.c_str();
    row.email = email.c_str();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<LCustomerImportChange> PlanContactCustomerImport(LProfile& profile,
                                                             const std::vector<LContactCustomerRow>& rows) {
  std::vector<LCustomerImportChange> plan;
  const char* folder = CustomersFolder(profile);
  for (const auto& [name, row] : LastRowOfEachName(rows)) {
    LCustomerImportChange change;
    change.customer = name;
    LDataRecord customer;
    // Must stay the same test as in ImportContactCustomers, which compares its own answer with
    // this one to notice customers made or removed in between.
    change.exists = folder && LRecordExists(folder, name.c_str()) && customer.Load(folder, name.c_str());
    if (change.exists) {
      for (const ContactField& f : kContactFields) {
        // A field the record lacks reads as "", so it equals an empty contact value and gives no
        // change.
        LLongString before;
        customer.GetLongString(f.field, "", before);
        // Compared byte for byte. An empty contact value counts as well: a stored phone of 12
        // against an empty one is planned as a change to empty, and the import then blanks it.
        if (row->*f.member != before.c_str()) change.changes.push_back({f.label, before.c_str(), row->*f.member});
      }
    }
    plan.push_back(std::move(change));
  }
  return plan;
}

LOperationOutcome ImportContactCustomers(LProfile& profile, const std::vector<LContactCustomerRow>& rows,
                                         const std::vector<LCustomerImportChange>& plan, int* written) {
  // Zeroed before the first return, and set again only after the step is committed, so a failed
  // import reports 0.
  if (written) *written = 0;
  const char* folder = CustomersFolder(profile);
  if (!folder) return LOperationOutcome::Failed("The business is not open.");
  const auto last = LastRowOfEachName(rows);
  // Gathers the commits of the loop into one store step; its own Commit below decides whether they
  // reached the disk.
  LRecordStoreStep step;
  int done = 0;
  for (const LCustomerImportChange& change : plan) {
    if (!change.apply) continue;
    // The plan carries only names and changes, the values come from rows. A planned name that has
    // no row is passed over.
    const auto found = last.find(change.customer);
    if (found == last.end()) continue;
    LDataRecord customer;
    const bool exists = LRecordExists(folder, change.customer.c_str()) && customer.Load(folder, change.customer.c_str());
    if (exists != change.exists) continue;  // made or removed since the plan: asked about again next time
    // An existing customer was loaded by the test above and so keeps its other fields; a new one
    // starts empty under its name.
    if (!exists) customer.Bind(folder, change.customer.c_str());
    for (const ContactField& f : kContactFields) {
      // A new customer gets all four fields. An existing one gets only those the plan listed: if
      // only Phone was shown, Contact and Email stay as they are on file now.
      bool listed = !exists;
      for (const LCustomerFieldChange& c : change.changes) listed = listed || c.field == f.label;
      if (listed) customer.SetString(f.field, (found->second->*f.member).c_str());
    }
    // Nothing was set in this case, so the customer is neither written nor counted. The exists
    // test is needed because a new customer's change list is empty too.
    if (exists && change.changes.empty()) continue;
    if (!customer.Commit()) return LOperationOutcome::Failed("The customer could not be saved.");
    ++done;
  }
  if (!step.Commit()) return LOperationOutcome::Failed("The customers could not be written to disk.");
  if (written) *written = done;
  return LOperationOutcome::Saved();
}

std::vector<LOtherBusinessCustomer> ReadOtherBusinessCustomers(const char* folder) {
  std::vector<LOtherBusinessCustomer> customers;
  LProfile other;
  // A business that cannot be opened gives an empty list, the same answer as one without
  // customers.
  if (!folder || !*folder || !other.Open(folder) || !other.m_customers) return customers;
  LDataRecord record;
  // The iterator fills record with the first customer; after the last one record is no longer
  // bound, which ends the loop.
  for (LDataRecordIterator scan(other.m_customers->Folder(), &record); record.IsBound(); scan.Next(&record)) {
    LOtherBusinessCustomer row;
    row.name = record.Key();
    // The address as the other business shows it, read without storing anything there.
    LLongString address;
    LBuildAddressBlock(record, kLBillingAddressFields, address);
    // Turns the block into one line: carriage returns are dropped and line feeds become spaces, so
    // "A\r\nB" gives "A B".
    for (const char* p = address.c_str(); *p; ++p) {
      if (*p == '\r') continue;
      row.address += *p == '\n' ? ' ' : *p;
    }
    LShortString text;
    record.GetString("SalesPerson", "", text);
    row.salesPerson = text.c_str();
    record.GetString("Phone", "", text);
    row.phone = text.c_str();
    customers.push_back(std::move(row));
  }
  other.CloseTables();
  return customers;
}

std::vector<LCustomerImportChange> PlanBusinessCustomerImport(LProfile& current, const std::vector<std::string>& names) {
  std::vector<LCustomerImportChange> plan;
  const char* folder = CustomersFolder(current);
  for (const std::string& name : names) {
    LCustomerImportChange change;
    change.customer = name;
    // No fields are compared here: a customer already on file is kept whole, and only new names
    // are marked to apply. ImportCustomersFromBusiness takes names rather than this plan and tests
    // for existing customers itself.
    change.exists = folder && LRecordExists(folder, name.c_str());
    change.kept = change.exists;
    change.apply = !change.exists;
    plan.push_back(std::move(change));
  }
  return plan;
}

LOperationOutcome ImportCustomersFromBusiness(LWaitHandler* waiter, LProfile& current, const char* folder,
                                              const std::vector<std::string>& names, int* copied) {
  if (copied) *copied = 0;
  LProfile other;
  if (!folder || !*folder || !other.Open(folder) || !other.m_customers)
    return LOperationOutcome::Failed("The other business cannot be opened.");
  const char* ours = CustomersFolder(current);
  // Both tables are opened before the step begins, so a business without them is refused before
  // anything is written.
  LShortString groups, salesPeople;
  if (!ours || !current.m_dataStore || !current.m_dataStore->OpenTable(groups, "CustomerGroups") ||
      !current.m_dataStore->OpenTable(salesPeople, "SalesPerson"))
    return LOperationOutcome::Failed("The business is not open.");
  LRecordStoreStep step;
  int done = 0;
  const size_t total = names.size();
  for (size_t i = 0; i < total; ++i) {
    // A stop ends only the loop: customers copied so far are still committed below, and the answer
    // is Saved with their number in copied.
    if (waiter && waiter->Idle()) break;
    const std::string& name = names[i];
    LDataRecord source;
    // Customers we already have are not overwritten, and names the other business cannot load are
    // skipped; neither counts in copied.
    if (LRecordExists(ours, name.c_str()) || !source.Load(other.m_customers->Folder(), name.c_str())) continue;
    if (waiter) {
      waiter->SetStatusText(name.c_str(), 1);
      // Shows the share of names already passed: with four names 0, 0.25, 0.5 and 0.75.
      waiter->SetProgress(static_cast<double>(i) / static_cast<double>(total));
    }
    LDataRecord customer;
    customer.Bind(ours, name.c_str());
    // Copies every live field as text, including ones this code does not know by name.
    for (const LDataField* f = source.FirstField(); f; f = f->m_next)
      if (f->IsLive()) customer.SetString(f->m_name, f->m_value.c_str());
    // These four have to be reset after the copy, which would otherwise bring them back. They
    // describe dealings with the other business, whose documents are not copied here.
    customer.SetInt64("OpeningBalance", 0);
    customer.SetInt64("Balance", 0);
    customer.SetString("LastInvoice", "");
    customer.SetString("OldestDue", "");
    LShortString group, salesPerson;
    source.GetString("Group", "", group);
    source.GetString("SalesPerson", "", salesPerson);
    // The default group is recognized regardless of case and gets no record. Another group missing
    // here is created with Type 0 only; nothing else of it is taken from the other business.
    if (!group.IsEmpty() && strcasecmp(group.c_str(), kDefaultCustomerGroup) != 0 &&
        !LRecordExists(groups.c_str(), group.c_str())) {
      LDataRecord made;
      made.Bind(groups.c_str(), group.c_str());
      made.SetInt("Type", 0);
      if (!made.Commit()) return LOperationOutcome::Failed("The customer group could not be saved.");
    }
    if (!salesPerson.IsEmpty() && !LRecordExists(salesPeople.c_str(), salesPerson.c_str())) {
      LDataRecord made;
      made.CreateIn(salesPeople.c_str());
      made.SetKey(salesPerson.c_str());  // a salesperson is its key alone
      if (!made.Commit()) return LOperationOutcome::Failed("The salesperson could not be saved.");
    }
    // Written after its group and salesperson, so the record does not name one that has yet to be
    // made. A failure here ends the whole import, not just this customer.
    if (!customer.Commit()) return LOperationOutcome::Failed("The customer could not be saved.");
    ++done;
  }
  if (!step.Commit()) return LOperationOutcome::Failed("The customers could not be written to disk.");
  other.CloseTables();
  // Counts customers only, not the groups and salespeople made along the way.
  if (copied) *copied = done;
  return LOperationOutcome::Saved();
}
