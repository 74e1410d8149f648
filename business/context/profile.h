#pragma once
// The business context: LProfile opens one business (a data folder of the record store), holds
// the folders of its most used tables, four in-memory document stores and the business's regional
// settings. Also here: the checked way from a folder text to a business folder, the test for
// further businesses and two checks of typed amounts.
//
// Where businesses live: the default business is the Shared data folder; every further business
// is a direct sub-folder of "MultiBus" inside it. A folder text handed to LProfile::Open (from a
// web request, an import, a saved setting) is accepted only when its resolved path (symbolic links
// followed) is one of these, so no such text can point a context elsewhere or make it create
// folders elsewhere.
//
// Thread safety: a context belongs to the thread that built it (each web request builds its own);
// it has no locks. Record files are guarded by the record store's file locks.
//
// Lifetime: a table handle's folder text is what records of that table are bound to; records
// bound through a context's handles must be released before the context is destroyed or reopened.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/context/temp_record_storage.h"
#include "foundation/formats/money.h"
#include "foundation/text/string.h"

// The folder of one table of a business, as LOpenTable makes it. Every record operation takes
// Folder() as its table argument.
class LTableHandle {
 public:
  LTableHandle() = default;
  LTableHandle(const LTableHandle&) = delete;
  LTableHandle& operator=(const LTableHandle&) = delete;
  virtual ~LTableHandle() = default;

  // Joins the data folder and table name and creates the folder when missing; false (Folder()
  // empty) when it neither exists nor could be made.
  [[nodiscard]] bool Open(const char* dataFolder, const char* tableName);
  const char* Folder() const { return m_folder.c_str(); }
  operator const char*() const { return m_folder.c_str(); }

 private:
  LShortString m_folder;
};

// One class per table that the context keeps open; each names its table.
#define QM_TABLE_HANDLE(ClassName, Table)            \
  class ClassName : public LTableHandle {            \
   public:                                           \
    static constexpr const char* kTableName = Table; \
  };
QM_TABLE_HANDLE(LRecordedInvoiceList, "Invoices")
QM_TABLE_HANDLE(LRecurringInvoiceList, "InvoicesRecurring")
QM_TABLE_HANDLE(LDraftInvoiceList, "InvoicesDrafts")
QM_TABLE_HANDLE(LRecordedOrderList, "Orders")
QM_TABLE_HANDLE(LRecurringOrderList, "OrdersRecurring")
QM_TABLE_HANDLE(LDraftOrderList, "OrdersDrafts")
QM_TABLE_HANDLE(LRecordedQuoteList, "Quotes")
QM_TABLE_HANDLE(LDraftQuoteList, "QuotesDrafts")
QM_TABLE_HANDLE(LCreditNoteList, "CreditNotes")
QM_TABLE_HANDLE(LDraftCreditNoteList, "CreditNotesDrafts")
QM_TABLE_HANDLE(LSalesPersonList, "SalesPerson")
QM_TABLE_HANDLE(LRecordedBillList, "Bills")
QM_TABLE_HANDLE(LDraftBillList, "BillsDrafts")
QM_TABLE_HANDLE(LRecordedPOrderList, "POrders")
QM_TABLE_HANDLE(LDraftPOrderList, "POrdersDrafts")
QM_TABLE_HANDLE(LCheckList, "Checks")
QM_TABLE_HANDLE(LBudgetList, "Budgets")
QM_TABLE_HANDLE(LCustomerList, "Customers")
QM_TABLE_HANDLE(LSupplierList, "Suppliers")
#undef QM_TABLE_HANDLE

// The data folder from which a context's tables were opened; every other table of the business
// (Misc, Accounts, Items, Payments, ...) is opened relative to it.
class LFileStoreDataStore {
 public:
  explicit LFileStoreDataStore(const char* dataFolder) : m_folder(dataFolder) {}
  const char* Folder() const { return m_folder.c_str(); }
  // LOpenTable of the table in this data folder (created when missing). tableName must be one of
  // the program's table names, never outside input.
  [[nodiscard]] bool OpenTable(LShortString& out, const char* tableName) const;
  // The table's folder path without creating anything; false when it does not fit.
  [[nodiscard]] bool TablePath(LShortString& out, const char* tableName) const;

 private:
  LShortString m_folder;
};

// Measurement units of a business (settings key MeasurementUnits).
enum LMeasurementUnits : int32_t { kUnitsMetric = 0, kUnitsNotMetric = 1 };

class LProfile {
 public:
  // A context on the default business: number digits 2, the system date order, four empty
  // in-memory stores, the Shared data folder's tables (created when missing) and its regional
  // settings. When the Shared folder cannot be made the context is left closed (IsOpen false).
  LProfile();
  LProfile(const LProfile&) = delete;
  LProfile& operator=(const LProfile&) = delete;
  // Closes the tables, then destroys the in-memory stores with all their records.
  ~LProfile();

  // Switches the context to the business in folder (null or empty: the default business). The
  // folder must resolve to the Shared data folder or to an existing direct sub-folder of its
  // "MultiBus" folder (LResolveBusinessFolder). On success the tables are opened from the resolved
  // path and the regional settings are read. On refusal, or when a table folder cannot be made,
  // the context is left closed (every handle null, data folder empty) and false is returned: it
  // never stays on the business it was on, so a refused request cannot act on another business.
  // The in-memory stores stay as they are either way.
  [[nodiscard]] bool Open(const char* folder);
  // Opens the books of a copy at folder, which need not be a business of the Shared data folder
  // (a restore's copy before it is put in place), for reading them through: what a dead process
  // left half done is completed there (the store step, the open repair) and the tables are
  // opened, but the regional settings and the business open hook are not. Only for a copy that
  // no other process uses.
  [[nodiscard]] bool OpenCopyForChecking(const char* folder);
  // Opens the nineteen tables (creating missing folders) in the data folder. False, with the
  // context closed, when one cannot be opened.
  [[nodiscard]] bool OpenTables();
  // Frees every table handle and the data store, leaving them null; the in-memory stores stay.
  void CloseTables();
  // Reads the regional fields from the business's Misc record "Options" (defaults for a missing
  // or unreadable record or field), then runs the business open hook when one is installed (the
  // program installs the business set-up there) and, after it, reads the fields again when the
  // business was not yet initialised. Writes nothing itself.
  void LoadRegionalSettings();

  // What runs at the end of every load of the regional settings. Null (the default, and what the
  // tests keep unless they install one) runs nothing. Install it before any thread opens a business.
  using OpenHook = void (*)(LProfile& profile);
  static void SetOpenHook(OpenHook hook);

  // A repair of the books that every Open runs after the store's own (LRepairStepJournal), set by
  // the layer that owns those books (the ledger completes a move of a transaction to another day
  // that a dead process left). Null runs nothing.
  using OpenRepair = void (*)(const char* dataFolder);
  static void SetOpenRepair(OpenRepair repair);

  bool IsOpen() const { return m_dataStore != nullptr; }
  const char* DataFolder() const { return m_dataFolder.c_str(); }
  // True when this context is on the default business (the Shared data folder).
  bool IsDefaultBusiness() const;

  // Money and numbers in this business's regional settings (see LRegionalSettings).
  void FormatNumber(LShortString& out, double value) const { m_regional.FormatNumber(out, value); }
  void FormatMoney(int64_t amount, LShortString& out, const char* suffix = "", bool parentheses = false) const {
    m_regional.FormatMoney(amount, out, suffix, parentheses);
  }
  void FormatAmount(int64_t amount, LShortString& out, const char* suffix = "", bool parentheses = false) const {
    m_regional.FormatAmount(amount, out, suffix, parentheses);
  }
  int64_t ParseMoney(const char* text) const { return m_regional.ParseMoney(text); }
  [[nodiscard]] bool ParseMoneyChecked(const char* text, int64_t* amount) const {
    return m_regional.ParseMoneyChecked(text, amount);
  }

  const char* DecimalSymbol() const { return m_regional.m_decimalSymbol.c_str(); }
  const char* ThousandsSymbol() const { return m_regional.m_thousandsSymbol.c_str(); }
  const char* CurrencySymbol() const { return m_regional.m_currencySymbol.c_str(); }
  int32_t CurrencyOrder() const { return m_regional.m_currencyOrder; }
  int32_t CurrencyDigits() const { return m_regional.m_currencyDigits; }
  int32_t NumberDigits() const { return m_regional.m_numberDigits; }

  // Regional settings: decimal and thousands symbols, number digits (always 2), currency symbol,
  // order and digits. Symbols are used cut to 10 bytes.
  LRegionalSettings m_regional;
  // The system date order (LDateOrder of foundation/formats/date_time.h).
  int32_t m_dateOrder = 0;
  // kUnitsMetric or kUnitsNotMetric.
  int32_t m_measurementUnits = kUnitsNotMetric;

  // Table handles, null while the tables are closed.
  std::unique_ptr<LRecordedInvoiceList> m_invoices;
  std::unique_ptr<LRecurringInvoiceList> m_recurringInvoices;
  std::unique_ptr<LDraftInvoiceList> m_draftInvoices;
  std::unique_ptr<LQZTempRecordStorage> m_tempInvoices;
  std::unique_ptr<LRecordedOrderList> m_orders;
  std::unique_ptr<LRecurringOrderList> m_recurringOrders;
  std::unique_ptr<LDraftOrderList> m_draftOrders;
  std::unique_ptr<LQZTempRecordStorage> m_tempOrders;
  std::unique_ptr<LRecordedQuoteList> m_quotes;
  std::unique_ptr<LDraftQuoteList> m_draftQuotes;
  std::unique_ptr<LQZTempRecordStorage> m_tempQuotes;
  std::unique_ptr<LCreditNoteList> m_creditNotes;
  std::unique_ptr<LDraftCreditNoteList> m_draftCreditNotes;
  std::unique_ptr<LQZTempRecordStorage> m_tempCreditNotes;
  // Records of further tables that exist only in this context's memory (the samples the options
  // sheet previews: a customer, a payment, a purchase order, a cheque with its bill), one store per
  // table name. The readers of those tables look there after the table's own files
  // (LReadBusinessRecord); nothing in them is ever written to disk.
  LQZTempRecordStorage& SampleTable(const char* tableName);
  // The store of the table, or null when no sample of it was made.
  LQZTempRecordStorage* FindSampleTable(const char* tableName) const;
  std::unique_ptr<LSalesPersonList> m_salesPeople;
  std::unique_ptr<LRecordedBillList> m_bills;
  std::unique_ptr<LDraftBillList> m_draftBills;
  std::unique_ptr<LRecordedPOrderList> m_pOrders;
  std::unique_ptr<LDraftPOrderList> m_draftPOrders;
  std::unique_ptr<LCheckList> m_checks;
  std::unique_ptr<LBudgetList> m_budgets;
  std::unique_ptr<LCustomerList> m_customers;
  std::unique_ptr<LSupplierList> m_suppliers;
  // The data folder the handles were opened from; null while the tables are closed.
  std::unique_ptr<LFileStoreDataStore> m_dataStore;
  // The business's folder (resolved path); empty while closed.
  LShortString m_dataFolder;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<LQZTempRecordStorage>>> m_sampleTables;
  // Open and OpenCopyForChecking up to the regional settings: folder as a business of the Shared
  // data folder (business) or as any folder.
  bool OpenAt(const char* folder, bool business);
};

// Resolves folder (null or empty: the default business) to a business folder: true, with the
// resolved path (symbolic links followed) in out, when that path is the Shared data folder or an
// existing direct sub-folder of the Shared folder's "MultiBus" whose name does not begin with "."
// or "__MACOSX". Anything else (a parent step that leaves MultiBus, another absolute path, a link
// that points out, a missing folder, a file) gives false with out empty. Creates nothing but the
// Shared folder itself.
[[nodiscard]] bool LResolveBusinessFolder(const char* folder, LShortString& out);

// The folder of the further business called name (one plain folder name under MultiBus, as
// LIsSafePathComponent checks it). True when that folder exists and resolves inside MultiBus;
// false, out empty, otherwise. Creates nothing.
[[nodiscard]] bool LGetMultiBusFolder(const char* name, LShortString& out);

// The folders of the further businesses under MultiBus (hidden entries skipped), in the order the
// folder lists them, as LGetMultiBusFolder resolves them.
void LListMultiBusFolders(std::vector<std::string>& folders);

// True when at least one further business under MultiBus has a non-empty Company Name. Reads
// only: no table folder is created in a business that is only looked at.
bool HasOtherBusinesses();

// Checks and normalises a typed amount in place (see the .cpp); true when it is acceptable. The
// text is unchanged on false.
bool NormalizeAmountText(const LProfile* profile, LShortString& text);

// True when text starts like a number: blanks, one sign, any periods, then a digit.
bool LooksLikeNumber(const char* text);
