#pragma once
// The customer list's imports: from a CSV file (the CSV import wizard), from the user's vCard
// address book ("Import Customers from Contacts") and from another business of this user. Each
// shows what it will change before it changes it ("Confirm Customer Import": a row per customer,
// ticked, with "New customer" or the fields of a customer on file that would change); unticked
// rows and Cancel leave those customers as they were. A customer copied from another business is
// never written over one on file.
//
// Main thread only.

#include <vector>

class LProfile;
class LWindow;
struct LCustomerImportChange;

namespace LCustomerImportIds {
enum : int {
  // Confirm Customer Import.
  kChanges = 101,
  // Import Customers from Contacts.
  kPeople = 101, kSelectAll = 103, kSelectNone = 104, kOpenFile = 105,
  // Import Customers from Other Business.
  kBusinessesGroup = 102, kBusinesses = 104, kCustomersGroup = 105, kCustomers = 107, kCmdBusinessChosen = 1001,
};
}  // namespace LCustomerImportIds

// Shows the plan; the rows the user leaves ticked keep apply, the others (and all of them on
// Cancel) lose it. A plan of new customers only is not shown. False when cancelled.
bool ConfirmCustomerImport(LWindow* owner, std::vector<LCustomerImportChange>& plan);

// "&Import Customers from CSV": the wizard over the customer target, confirmed before writing.
bool RunCustomerCsvImport(LWindow* owner, LProfile& profile);
// "Import Customers from Contacts": the people of the address book (Contacts/AddressBook, or a .vcf
// file opened from the dialog), ticked ones imported. True when the dialog ended with OK.
bool RunCustomerContactsImport(LWindow* owner, LProfile& profile);
// "Import Customers from other Business" (only while another business exists). True after Import.
bool RunImportCustomersFromBusiness(LWindow* owner, LProfile& profile);
