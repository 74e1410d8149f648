#pragma once
// The CSV imports of customers, suppliers and items, and the mail-merge exports of customers and
// suppliers.
//
// Each import row goes through the save of the record's own sheet (SaveCustomer, SaveSupplierSheet,
// SaveItemSheet), so a row is checked as the sheet checks it and a refused row fails with the
// sheet's text. A row that names a record on file changes only the fields whose columns are
// assigned (an assigned column's empty cell empties its field; an empty quantity cell leaves the
// stock alone), as a sheet opened on it and changed in those fields would; the others keep what
// the record holds.
//
// Thread safety: a target belongs to the thread that runs it; the business is the caller's.

#include <functional>
#include <string>
#include <vector>

#include "contacts/customers.h"
#include "imports/csv_import.h"
#include "imports/customer_imports.h"

class LProfile;

// The field tables, in their field order.
extern const LCsvImportField kLCustomerCsvFields[];
extern const LCsvImportField kLSupplierCsvFields[];
extern const LCsvImportField kLItemCsvFields[];

// Customer and item rows are saved 256 to a store step: each is keyed by its record key, which
// the operations look up in the step as well. A commit costs a few rounds of disk syncs whatever
// it holds, so a step of a few hundred rows spends most of its time on the rows (about 2.5 times
// the rows a second of 32), and keeps the business's other writers waiting well under a second.
// Suppliers are found by a scan of their table and are saved one by one.
inline constexpr int kContactRowsPerStep = 256;

// The message texts after a finished wizard that saved no row.
inline constexpr const char* kCustomerCsvRequired = "Please provide the following information:\n\n1. Customer Name";
inline constexpr const char* kSupplierCsvRequired = "Please provide the following information:\n\n1. Supplier Name";
inline constexpr const char* kItemCsvRequired = "Please provide the following information:\n\n1. Code";

// Customers ("CustomerCSVImport"): keyed by the customer name; a salesperson that does not exist
// is created.
//
// With confirm set, nothing is written while the file is read: after the last row confirm gets
// what every row would do (a new customer, or the fields of a customer on file that would change)
// and answers by apply; the rows applied are then saved kContactRowsPerStep to a store step, and
// the others fail as kCustomerCsvLeftAsItWas. A row that changes nothing writes nothing.
inline constexpr const char* kCustomerCsvLeftAsItWas = "The customer was left as it was.";
class LCustomerCsvImportTarget : public LCsvImportTarget {
 public:
  explicit LCustomerCsvImportTarget(LProfile& profile);
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;
  void EndImport(LWaitHandler& waiter) override;
  int RowsPerStoreStep() const override { return confirm ? 1 : kContactRowsPerStep; }

  std::function<void(std::vector<LCustomerImportChange>& plan)> confirm;

 private:
  struct Pending {
    int row = 0;
    LCustomerSheetValues values;
    LShortString key;
  };
  // The row's values as the sheet would save them; key the customer on file, else empty.
  void BuildRow(LCustomerSheetValues& values, LShortString& key, std::vector<LCustomerFieldChange>* changes);

  LProfile& m_profile;
  std::vector<Pending> m_pending;
  std::vector<LCustomerImportChange> m_plan;
  LShortString m_short[12];  // the one-line fields by index
  LLongString m_address, m_shipAddress, m_notes;
};

// Suppliers ("SupplierCSVImport"): the supplier whose Name equals the row's ignoring case, else a
// new one; Name takes the file's letter case.
class LSupplierCsvImportTarget : public LCsvImportTarget {
 public:
  explicit LSupplierCsvImportTarget(LProfile& profile);
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;

 private:
  LProfile& m_profile;
  LShortString m_short[9];
  LLongString m_address;
};

// Items ("ItemsCSVImport"): keyed by the code (cut to 99 bytes). A quantity other than 0 makes the
// item's stock managed; a row never stops managing it. The tax number's whole part is the tax
// choice when it lies from 0 to the number of rates + 1, else 0. An empty account takes the
// business's default account of its kind.
class LItemCsvImportTarget : public LCsvImportTarget {
 public:
  explicit LItemCsvImportTarget(LProfile& profile);
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;
  int RowsPerStoreStep() const override { return kContactRowsPerStep; }

 private:
  LProfile& m_profile;
  int m_taxChoices = 2;
  LShortString m_cells[10];
};

// The exports. Each writes the header row and one row per listed record (a name or key with no
// record is left out) through the guarded CSV writer: every field quoted, bytes 1-32 as blanks,
// a text a spreadsheet would run as a formula behind an apostrophe, rows ended by CR LF, the UTF-8
// byte-order mark first when the business's CSVBOMIncluded is set; the file is written beside the
// target and renamed over it whole. False with error set when the file could not be written: the
// target is then as it was.
inline constexpr const char* kCsvExportOpenError =
    "Cannot open the file you selected for writing. Check you have write access.";
inline constexpr const char* kCustomerCsvExported =
    "The CSV data file has been exported.  You can now run Mail Merge on your wordprocessor to import the data";
inline constexpr const char* kSupplierCsvExported =
    "The csv data file has been exported, please run Mail Merge on your wordprocessor now to import the data";
inline constexpr const char* kCsvExportTitle = "Export Complete";

[[nodiscard]] bool ExportCustomersToCsv(const LProfile& profile, const std::vector<std::string>& names,
                                        const char* path, LShortString& error);
// keys are Suppliers record keys.
[[nodiscard]] bool ExportSuppliersToCsv(const LProfile& profile, const std::vector<std::string>& keys,
                                        const char* path, LShortString& error);
