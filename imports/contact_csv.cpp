// Customer, supplier and item CSV imports through their sheets' saves; the customer and supplier
// exports through the guarded CSV writer.
#include "imports/contact_csv.h"

#include <memory>

#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/supplier_balance.h"
#include "business/records/record_keys.h"
#include "contacts/customers.h"
#include "contacts/items.h"
#include "contacts/suppliers.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"

// Turns CSV rows into customers, suppliers and items, and writes customers and suppliers out as
// CSV. In an import BeginRow empties the target's buffers, SetField fills them by field number,
// and SaveRow lays the assigned cells over the values on file, or over fresh ones, for the sheet's
// own save. The customer target can instead hold its rows back as a plan and write them in
// EndImport, once confirm has answered. Both exports share one routine that loads each listed
// record and lets a lambda write its row.
const LCsvImportField kLCustomerCsvFields[] = {
    {"(required) Customer Name", 1}, {"Contact", 0}, {"First Name", 0}, {"Address", 0},
    {"Shipping Address", 0},         {"Phone", 0},   {"Phone2", 0},     {"Fax", 0},
    {"EMail", 0},                    {"Notes", 0},   {"Salesperson", 0}, {"Additional Info", 0},
    {nullptr, 0}};

// The null label ends the table: the base constructor counts fields up to it, so a new field goes
// before it and needs a slot in m_short.
const LCsvImportField kLSupplierCsvFields[] = {
    {"(required) Supplier Name", 1}, {"Contact", 0}, {"First Name", 0}, {"Address", 0}, {"Phone", 0},
    {"Phone2", 0},                   {"Fax", 0},     {"EMail", 0},      {"Additional Info", 0}, {nullptr, 0}};

const LCsvImportField kLItemCsvFields[] = {
    {"(required) Code", 1}, {"Description", 0},    {"Selling price", 0},    {"Purchase price", 0},
    {"Quantity", 0},        {"Ideal Quantity", 0}, {"Warning Quantity", 0}, {"Tax", 0},
    {"Income Account", 0},  {"Expense Account", 0}, {nullptr, 0}};

namespace {

// A one-line cell: at most 259 bytes, blanks around it removed.
void TakeTrimmed(const char* text, LShortString& out) {
  out.Assign(text);
  LTrimSpaces(out.Buffer());
}

// A cell that several columns feed: appended, then blanks around the whole removed.
void AppendTrimmed(const char* text, LLongString& out) {
  out.Append(text);
  LTrimSpaces(out);
}

// The refusal of a sheet's save as the row's reason.
int RowRefused(const LOperationOutcome& outcome, LLongString& reason, const char* fallback) {
  reason.AssignText(outcome.message.IsEmpty() ? fallback : outcome.message.c_str());
  return kCsvRowFailed;
}

// The columns of the one-line fields after the address, which customers and suppliers share under
// other numbers; contact, first name and address are columns 1 to 3 of both.
struct ContactColumns {
  // Customers pass 5, 6, 7, 8 and 11, suppliers 4 to 8, since the customer table has the shipping
  // address at 4 and notes and salesperson at 9 and 10.
  int phone, phone2, fax, email, additionalInfo;
};

// The row's cells written over a customer's or supplier's page, each where its column is assigned.
template <class Page, class Assigned>
void TakeContactCells(Page& page, const LShortString* cells, const LLongString& address, const ContactColumns& columns,
                      Assigned assigned) {
  // The test is on the column, not on the cell: an assigned column with an empty cell empties the
  // field, while an unassigned one leaves what the page already holds.
  if (assigned(1)) page.contact = cells[1];
  if (assigned(2)) page.contactFirst = cells[2];
  // The address comes from its own long buffer; slot 3 of cells is never filled, because both
  // contact targets' SetField send field 3 there.
  if (assigned(3)) page.address.Assign(address);
  if (assigned(columns.phone)) page.phone = cells[columns.phone];
  if (assigned(columns.phone2)) page.phone2 = cells[columns.phone2];
  if (assigned(columns.fax)) page.fax = cells[columns.fax];
  if (assigned(columns.email)) page.email = cells[columns.email];
  if (assigned(columns.additionalInfo)) page.additionalInfo = cells[columns.additionalInfo];
}

// A form field's text as a person reads it: its members (apart by unit separators) joined by ", ",
// empty ones left out.
std::string ShownFieldText(const std::string& text) {
  std::string shown, part;
  // The loop runs one step past the last character so that the final member is flushed like the
  // others: "a", separator, separator, "b" adds "a", nothing for the empty member, then ", b" at i
  // = 4, which gives "a, b".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\x1f') {
      part += text[i];
      continue;
    }
    if (!part.empty()) shown += (shown.empty() ? "" : ", ") + part;
    part.clear();
  }
  return shown;
}

}  // namespace

// ---- Customers ---------------------------------------------------------------------------------

LCustomerCsvImportTarget::LCustomerCsvImportTarget(LProfile& profile)
    : LCsvImportTarget("CustomerCSVImport", kLCustomerCsvFields), m_profile(profile) {}

int LCustomerCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  // The case numbers are positions in kLCustomerCsvFields: 3, 4 and 9 have long buffers, the rest
  // go to the slot of m_short with the same number. Reordering the table means changing these
  // numbers and those in BuildRow.
  switch (field) {
    case 3: AppendTrimmed(text, m_address); break;
    case 4: AppendTrimmed(text, m_shipAddress); break;
    case 9: AppendTrimmed(text, m_notes); break;
    default:
      if (field >= 0 && field < 12) TakeTrimmed(text, m_short[field]);
  }
  return kCsvRowGoOn;
}

int LCustomerCsvImportTarget::BeginRow(LWaitHandler&) {
  // RunImport does not pass on empty cells of optional fields, and a short row has no cells for
  // its last columns, so without this clearing the previous row's text would be saved into this
  // row.
  for (LShortString& text : m_short) text.Clear();
  m_address.Clear();
  m_shipAddress.Clear();
  m_notes.Clear();
  return kCsvRowGoOn;
}

void LCustomerCsvImportTarget::BuildRow(LCustomerSheetValues& values, LShortString& key,
                                        std::vector<LCustomerFieldChange>* changes) {
  const LShortString& name = m_short[0];
  LCustomerSheetValues before;
  // Both the record and a successful read are needed for the row to count as a change; otherwise
  // key stays empty, which the rest of the import takes as a new customer.
  if (m_profile.m_customers && LRecordExists(m_profile.m_customers->Folder(), name.c_str()) &&
      ReadCustomerSheetValues(m_profile, name.c_str(), values)) {
    // The sheet as it would open on the customer: only what the row changes is written.
    values.info.opened = false;
    // Must come before any cell is laid over values: the form base has to hold the record's own
    // texts, or the row's changes would not show as changes.
    LRememberForm(CustomerFormFields(), name.c_str(), values, values, values.formBase);
    key = name;
    before = values;
  } else {
    values = LCustomerSheetValues();
    values.customer.name = name;
    values.other.group = "Default";
    values.other.opened = IsFieldAssigned(4) || IsFieldAssigned(9) || IsFieldAssigned(10);
  }
  LCustomerPageValues& page = values.customer;
  LCustomerOtherPageValues& other = values.other;
  TakeContactCells(page, m_short, m_address, {5, 6, 7, 8, 11}, [this](int field) { return IsFieldAssigned(field); });
  if (IsFieldAssigned(4)) {
    other.shipAddress.Assign(m_shipAddress);
    // An empty shipping cell sets the flag and a filled one clears it, so an assigned column keeps
    // the flag and the shipping address in agreement.
    page.useForShipping = m_shipAddress.IsEmpty();
  }
  if (IsFieldAssigned(9)) other.notes.Assign(m_notes);
  if (IsFieldAssigned(10)) other.salesPerson = m_short[10];
  if (!changes || key.IsEmpty()) return;
  // The fields of the sheet whose text the row changes, by their labels.
  for (const LFormField<LCustomerSheetValues>& field : CustomerFormFields()) {
    // The raw texts are compared, separators included, and joined only for showing: a text that
    // moves from one member of a field to the next is still a change, even if both read alike.
    std::string was, will;
    field.text(before, was);
    field.text(values, will);
    if (was != will) changes->push_back({field.name, ShownFieldText(was), ShownFieldText(will)});
  }
}

int LCustomerCsvImportTarget::SaveRow(LWaitHandler& waiter) {
  const LShortString& name = m_short[0];
  if (name.IsEmpty()) return RefuseRow("The row has no customer name.");
  LCustomerSheetValues values;
  LShortString key;
  // With confirm set the row is only planned: kCsvRowGoOn makes RunImport count it as successful
  // for now, and EndImport takes that back through FailRow for a row turned down or refused.
  if (confirm) {
    LCustomerImportChange change;
    BuildRow(values, key, &change.changes);
    change.customer = name.c_str();
    change.exists = !key.IsEmpty();
    m_plan.push_back(std::move(change));
    Pending pending;
    // By the time EndImport runs, the current row is the last one read, so the number is kept here
    // for the log.
    pending.row = CurrentRow();
    pending.values = values;
    pending.key = key;
    m_pending.push_back(std::move(pending));
    return kCsvRowGoOn;
  }
  BuildRow(values, key, nullptr);
  const LOperationOutcome outcome = SaveCustomer(&waiter, m_profile, values, LAnswers(), key);
  if (!outcome.IsSaved()) return RowRefused(outcome, m_rowError, "The customer could not be saved.");
  return kCsvRowGoOn;
}

void LCustomerCsvImportTarget::EndImport(LWaitHandler& waiter) {
  if (!confirm) return;
  std::vector<LCustomerImportChange> plan = std::move(m_plan);
  std::vector<Pending> pending = std::move(m_pending);
  m_plan.clear();
  m_pending.clear();
  if (plan.empty()) return;
  // confirm gets the list by reference and answers in place. It must keep the number and order of
  // the entries, since plan[i] is matched with pending[i] below.
  confirm(plan);
  std::unique_ptr<LRecordStoreStep> step;
  std::vector<int> stepRows;
  auto commit = [&] {
    // The rows of a step stand or fall together, so when the commit fails each row saved in it is
    // turned from successful to failed.
    if (step && !step->Commit())
      for (int row : stepRows) FailRow(row, kRowNotDurable);
    step.reset();
    stepRows.clear();
  };
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& row = pending[i];
    if (!plan[i].apply) {
      FailRow(row.row, kCustomerCsvLeftAsItWas);
      continue;
    }
    if (plan[i].exists && plan[i].changes.empty()) continue;
    if (!step) step = std::make_unique<LRecordStoreStep>();
    waiter.SetProgress(static_cast<double>(i) / static_cast<double>(pending.size()));
    const LOperationOutcome outcome = SaveCustomer(&waiter, m_profile, row.values, LAnswers(), row.key);
    // A refused row does not enter stepRows, so a later failed commit cannot count it as failed a
    // second time.
    if (!outcome.IsSaved()) {
      FailRow(row.row, outcome.message.IsEmpty() ? "The customer could not be saved." : outcome.message.c_str());
      continue;
    }
    stepRows.push_back(row.row);
    if (static_cast<int>(stepRows.size()) >= kContactRowsPerStep) commit();
  }
  // Commits the last, partly filled step: 600 saved rows go out as 256, 256 and, here, 88.
  commit();
}

// ---- Suppliers ---------------------------------------------------------------------------------

LSupplierCsvImportTarget::LSupplierCsvImportTarget(LProfile& profile)
    : LCsvImportTarget("SupplierCSVImport", kLSupplierCsvFields), m_profile(profile) {}

int LSupplierCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  if (field == 3) {
    AppendTrimmed(text, m_address);
  } else if (field >= 0 && field < 9) {
    TakeTrimmed(text, m_short[field]);
  }
  return kCsvRowGoOn;
}

int LSupplierCsvImportTarget::BeginRow(LWaitHandler&) {
  for (LShortString& text : m_short) text.Clear();
  m_address.Clear();
  return kCsvRowGoOn;
}

int LSupplierCsvImportTarget::SaveRow(LWaitHandler&) {
  const LShortString& name = m_short[0];
  if (name.IsEmpty()) return RefuseRow("The row has no supplier name.");
  LSupplierSheetValues values;
  LShortString key;
  // A supplier's record key is not its name, so the key is looked up first and the sheet is read
  // by it, whereas customers are read by name directly.
  if (FindSupplierKey(m_profile, name.c_str(), key) && ReadSupplierSheetValues(m_profile, key.c_str(), values)) {
    values.info.opened = false;
    LRememberForm(SupplierFormFields(), key.c_str(), values, values, values.formBase);
  } else {
    // When the key was found but the read failed, key is still filled; clearing it lets the row go
    // on as a new supplier.
    key.Clear();
    values = LSupplierSheetValues();
  }
  LSupplierPageValues& page = values.page;
  page.name = name;
  TakeContactCells(page, m_short, m_address, {4, 5, 6, 7, 8}, [this](int field) { return IsFieldAssigned(field); });
  const LOperationOutcome outcome = SaveSupplierSheet(m_profile, values, LAnswers(), key);
  if (!outcome.IsSaved()) return RowRefused(outcome, m_rowError, "The supplier could not be saved.");
  return kCsvRowGoOn;
}

// ---- Items -------------------------------------------------------------------------------------

LItemCsvImportTarget::LItemCsvImportTarget(LProfile& profile)
    : LCsvImportTarget("ItemsCSVImport", kLItemCsvFields), m_profile(profile) {
  LDataRecord tax;
  // A TaxSystem of 2 gives 4 choices, 0 to 3. When the Tax record cannot be read, the default of 2
  // choices stays, 0 and 1.
  if (LReadMiscRecord(m_profile, "Tax", tax)) {
    m_taxChoices = tax.GetInt("TaxSystem", 0) + 2;
  }
}

int LItemCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  if (field >= 0 && field < 10) TakeTrimmed(text, m_cells[field]);
  // Cut after trimming, so leading blanks do not use up the 99 bytes, and before the lookup in
  // SaveRow, so a longer code finds the item stored under its first 99 bytes.
  if (field == 0) m_cells[0].Truncate(99);
  return kCsvRowGoOn;
}

int LItemCsvImportTarget::BeginRow(LWaitHandler&) {
  for (LShortString& text : m_cells) text.Clear();
  return kCsvRowGoOn;
}

int LItemCsvImportTarget::SaveRow(LWaitHandler&) {
  const LShortString& code = m_cells[0];
  if (code.IsEmpty()) return RefuseRow("The row has no item code.");
  LItemSheetValues values;
  LShortString key;
  LShortString items;
  if (m_profile.m_dataStore && m_profile.m_dataStore->OpenTable(items, "Items") && LRecordExists(items.c_str(), code.c_str()) &&
      ReadItemSheetValues(m_profile, code.c_str(), values)) {
    LRememberForm(ItemFormFields(), code.c_str(), values, values, values.formBase);
    key = code;
  } else {
    values = LItemSheetValues();
    values.item.code = code;
    values.item.price = "0";
    values.item.cost = "0";
    const LDataRecord none;
    GetItemPLAccount(none, m_profile, values.item.incomeAccount);
    GetItemExpenseAccount(none, m_profile, values.item.expenseAccount);
    values.inventory.opened = IsFieldAssigned(4) || IsFieldAssigned(5) || IsFieldAssigned(6);
  }
  LItemPageValues& item = values.item;
  LItemInventoryValues& inventory = values.inventory;
  if (IsFieldAssigned(1)) item.description.AssignText(m_cells[1].c_str());
  // An empty price cell is a price of 0.
  if (IsFieldAssigned(2)) item.price = m_cells[2].IsEmpty() ? "0" : m_cells[2].c_str();
  if (IsFieldAssigned(3)) item.cost = m_cells[3].IsEmpty() ? "0" : m_cells[3].c_str();
  LShortString* quantities[3] = {&inventory.quantity, &inventory.ideal, &inventory.warning};
  // An empty quantity cell counts nothing: the stock on hand stays as it is.
  for (int i = 0; i < 3; ++i) {
    if (!IsFieldAssigned(4 + i) || m_cells[4 + i].IsEmpty()) continue;
    *quantities[i] = m_cells[4 + i];
    // Each of the three can switch management on: a quantity of 0 with an ideal quantity of 5
    // does. Nothing here sets manage to false.
    if (!m_cells[4 + i].IsEmpty() && m_profile.ParseMoney(m_cells[4 + i].c_str()) != 0) inventory.manage = true;
  }
  if (IsFieldAssigned(7)) {
    // With 4 choices "3.5" reads as 3 and is kept, while "4" and "-1" lie outside the range and
    // become 0, as does a text without a number.
    const int choice = LCsvWholeNumber(m_cells[7].c_str());
    item.taxChoice = choice >= 0 && choice < m_taxChoices ? choice : 0;
  }
  const LDataRecord none;
  if (IsFieldAssigned(8)) {
    // In an assigned column an empty cell replaces even the account that an item on file already
    // has.
    if (m_cells[8].IsEmpty()) {
      GetItemPLAccount(none, m_profile, item.incomeAccount);
    } else {
      item.incomeAccount = m_cells[8];
    }
  }
  if (IsFieldAssigned(9)) {
    if (m_cells[9].IsEmpty()) {
      GetItemExpenseAccount(none, m_profile, item.expenseAccount);
    } else {
      item.expenseAccount = m_cells[9];
    }
  }
  const LOperationOutcome outcome = SaveItemSheet(m_profile, values, key);
  if (!outcome.IsSaved()) return RowRefused(outcome, m_rowError, "The item could not be saved.");
  return kCsvRowGoOn;
}

// ---- Exports -----------------------------------------------------------------------------------

namespace {

// The contact columns both exports share: FirstName falls back to Contact.
void ContactNames(const LDataRecord& record, LShortString& contact, LShortString& first) {
  record.GetString("Contact", "", contact);
  record.GetString("ContactFirst", "", first);
  if (first.IsEmpty()) first = contact;
}

// Writes path through the guarded CSV writer: the header, then what writeRecord writes of each
// key's record of folder (a key with no record is left out). Any failure, a missing folder
// included, leaves no file and says kCsvExportOpenError in error.
template <class WriteRecord>
bool ExportRecords(const LProfile& profile, const char* folder, std::initializer_list<const char*> header,
                   const std::vector<std::string>& keys, const char* path, LShortString& error,
                   WriteRecord writeRecord) {
  error.Clear();
  LCsvFileWriter writer;
  if (!folder || !writer.Open(path, LCsvByteOrderMarkIncluded(profile))) {
    error.Assign(kCsvExportOpenError);
    return false;
  }
  bool written = writer.WriteRow(header);
  for (const std::string& key : keys) {
    LDataRecord record;
    if (!record.Load(folder, key.c_str())) continue;
    // writeRecord stands left of && so that it runs for each loaded record even after a failure,
    // and one failed row keeps written false to the end.
    written = writeRecord(writer, record) && written;
  }
  if (!written || !writer.Commit()) {
    error.Assign(kCsvExportOpenError);
    return false;
  }
  return true;
}

}  // namespace

bool ExportCustomersToCsv(const LProfile& profile, const std::vector<std::string>& names, const char* path,
                          LShortString& error) {
  // The lambda must write its 12 cells in the header's order. That is also the order of
  // kLCustomerCsvFields, so column n of an exported file is field n of the import.
  return ExportRecords(
      profile, profile.m_customers ? profile.m_customers->Folder() : nullptr,
      {"Customer", "Contact", "FirstName", "Address", "Shipping Address", "Phone", "Phone2", "Fax", "EMail", "Notes",
       "Salesperson", "Additional Info"},
      names, path, error, [](LCsvFileWriter& writer, LDataRecord& record) {
    LShortString contact, first, phone, phone2, fax, email, salesPerson, info;
    LLongString address, shipping, notes;
    ContactNames(record, contact, first);
    LBuildAddressBlock(record, kLBillingAddressFields, address);
    LBuildAddressBlock(record, kLShippingAddressFields, shipping);
    record.GetString("Phone", "", phone);
    record.GetString("Phone2", "", phone2);
    record.GetString("Fax", "", fax);
    record.GetString("Email", "", email);
    record.GetLongString("Notes", "", notes);
    record.GetString("SalesPerson", "", salesPerson);
    record.GetString("AdditionalInfo", "", info);
    return writer.WriteRow({record.Key(), contact.c_str(), first.c_str(), address.c_str(), shipping.c_str(),
                            phone.c_str(), phone2.c_str(), fax.c_str(), email.c_str(), notes.c_str(),
                            salesPerson.c_str(), info.c_str()});
  });
}

bool ExportSuppliersToCsv(const LProfile& profile, const std::vector<std::string>& keys, const char* path,
                          LShortString& error) {
  return ExportRecords(
      profile, profile.m_suppliers ? profile.m_suppliers->Folder() : nullptr,
      {"Supplier", "Contact", "FirstName", "Address", "Phone", "Phone2", "Fax", "EMail"}, keys, path, error,
      [](LCsvFileWriter& writer, LDataRecord& record) {
    LShortString name, contact, first, phone, phone2, fax, email;
    LLongString address;
    // The name is read from the record because a supplier's key is not the name; the customer
    // export writes the key itself.
    record.GetString("Name", "", name);
    ContactNames(record, contact, first);
    LBuildAddressBlock(record, kLBillingAddressFields, address);
    record.GetString("Phone", "", phone);
    record.GetString("Phone2", "", phone2);
    record.GetString("Fax", "", fax);
    record.GetString("Email", "", email);
    return writer.WriteRow({name.c_str(), contact.c_str(), first.c_str(), address.c_str(), phone.c_str(),
                            phone2.c_str(), fax.c_str(), email.c_str()});
  });
}
