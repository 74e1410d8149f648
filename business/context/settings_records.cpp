// Settings records: the table of defaults, reading and changing Misc records, regional settings,
// the settings the pages and windows show, paper size, tax rate slots, then the default accounts
// and the account getters and setters.

#include "business/context/settings_records.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "foundation/files/path.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"

namespace {

struct MiscDefault {
  const char* record;  // null: any record
  const char* field;
  const char* value;
};

// Defaults of the fields the business data relies on. A null record name applies to every record
// that is not listed with the field itself.
constexpr MiscDefault kMiscDefaults[] = {
    {"Options", "Init", "0"},
    {"Options", "CurrencySymbol", "$"},
    {"Options", "CurrencyOrder", "0"},
    {"Options", "CurrencyDigits", "2"},
    {"Options", "DecimalSymbol", "."},
    {"Options", "ThousandsSymbol", ","},
    {"Options", "MeasurementUnits", "1"},
    {"Options", "PaperSize", "0"},
    {"Options", "RefNumberSales", "10000"},
    {"Options", "RefPrefixSales", "SLS"},
    {"Tax", "TaxSystem", "0"},
    {"Tax", "DefaultRate", "0"},
    {"Invoice", "DraftNumber", "1"},
    {"Invoice", "RecurringNumber", "1"},
    {"Order", "DraftNumber", "1"},
    {"Order", "RecurringNumber", "1"},
    {"Quote", "DraftNumber", "1"},
    {"CreditNote", "DraftNumber", "1"},
    {"POrder", "DraftNumber", "1"},
    {"Bill", "DraftNumber", "1"},
    {nullptr, "Number", "10000"},
};

bool HasNumberCounter(const char* record) {
  static const char* const kWith[] = {"Invoice", "Order", "Quote", "CreditNote", "POrder", "Bill", "Receipt", "Budget"};
  for (const char* name : kWith) {
    if (strcmp(name, record) == 0) return true;
  }
  return false;
}

// A whole decimal number (optional sign, digits, nothing else) in range; false otherwise.
bool ParseWholeNumber(const char* text, int64_t minValue, int64_t maxValue, int64_t* value) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  long long parsed = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != 0) return false;
  if (text[0] == ' ' || text[0] == '\t') return false;
  if (parsed < minValue || parsed > maxValue) return false;
  *value = parsed;
  return true;
}

void SettingsRecordsFieldName(LShortString& out, const char* format, int n) { LFormatShortText(out, format, n); }

bool AccountExists(const LProfile& profile, const char* number) {
  if (!profile.m_dataStore || !number || !*number) return false;
  LShortString table;
  if (!profile.m_dataStore->TablePath(table, kAccountsTable)) return false;
  return LRecordExists(table.c_str(), number);
}

// The shared pattern of the five account getters.
void GetAccountWithFallback(const LDataRecord& record, const LProfile& profile, const char* field, int kind,
                            LShortString& out, const LDataRecord* options = nullptr) {
  record.GetString(field, "", out);
  LShortString number;
  if (!out.IsEmpty() && FindAccountByDescription(profile, out.c_str(), number)) return;
  LDataRecord read;
  if (!options) {
    (void)LReadMiscRecord(profile, kMiscOptions, read);
    options = &read;
  }
  GetDefaultAccount(*options, profile, kind, number);
  GetAccountDescription(profile, number.c_str(), out);
}

// Stores description in the record's field; when it names an account, that account becomes the
// default of kind and Options is saved.
bool SetAccountField(LDataRecord& record, const LProfile& profile, const char* field, const char* description,
                     int kind) {
  record.SetString(field, description ? description : "");
  LShortString number;
  if (!description || !FindAccountByDescription(profile, description, number)) return true;
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  (void)LoadOptionsRecord(options, misc.c_str());
  SetDefaultAccount(options, kind, number.c_str());
  return options.Commit();
}

bool SetSlotAccount(LDataRecord& tax, const LProfile& profile, const char* format, int slot, const char* description,
                    int kind) {
  LShortString field;
  SettingsRecordsFieldName(field, format, slot);
  return SetAccountField(tax, profile, field.c_str(), description, kind);
}

}  // namespace

// ---- Defaults and reading ------------------------------------------------------------------------

const char* LMiscFieldDefault(const char* recordName, const char* fieldName) {
  if (!recordName || !fieldName) return "";
  for (const MiscDefault& d : kMiscDefaults) {
    if (strcmp(d.field, fieldName) != 0) continue;
    if (d.record ? strcmp(d.record, recordName) == 0 : HasNumberCounter(recordName)) return d.value;
  }
  return "";
}

void LGetMiscString(const LDataRecord& record, const char* recordName, const char* fieldName, LShortString& out) {
  record.GetString(fieldName, LMiscFieldDefault(recordName, fieldName), out);
}

int64_t LGetMiscInt(const LDataRecord& record, const char* recordName, const char* fieldName, int64_t defaultValue,
                    int64_t minValue, int64_t maxValue) {
  int64_t fallback = defaultValue;
  const char* listed = LMiscFieldDefault(recordName, fieldName);
  if (*listed) (void)ParseWholeNumber(listed, INT64_MIN, INT64_MAX, &fallback);
  LShortString text;
  record.GetString(fieldName, "", text);
  int64_t value = 0;
  return ParseWholeNumber(text.c_str(), minValue, maxValue, &value) ? value : fallback;
}

bool LReadMiscRecord(const LFileStoreDataStore& store, const char* name, LDataRecord& record) {
  record.Reset();
  LShortString table;
  if (!store.TablePath(table, kMiscTable)) return false;
  if (LDataRecord::ReadFile(table.c_str(), name, &record)) return true;
  // A corrupt file may have left part of its fields: start from nothing so defaults apply.
  record.Reset();
  return false;
}

bool LReadMiscRecord(const LProfile& profile, const char* name, LDataRecord& record) {
  if (profile.m_dataStore) return LReadMiscRecord(*profile.m_dataStore, name, record);
  record.Reset();
  return false;
}

bool LOpenMiscTable(const LProfile& profile, LShortString& out) {
  out.Clear();
  return profile.m_dataStore && profile.m_dataStore->OpenTable(out, kMiscTable);
}

bool LChangeMiscRecord(const LProfile& profile, const char* name, const std::function<void(LDataRecord&)>& change) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord record;
  record.Get(misc.c_str(), name);
  change(record);
  return record.Commit();
}

void LReadStoredListFilter(const LProfile& profile, const char* prefix, LStoredListFilter& out) {
  out = LStoredListFilter();
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const std::string base = prefix ? prefix : "";
  out.period = options.GetInt((base + "FilterPeriod").c_str(), 0);
  options.GetString((base + "FilterDateStart").c_str(), "", out.start);
  options.GetString((base + "FilterDateEnd").c_str(), "", out.end);
  options.GetString((base + "FilterCustomer").c_str(), "", out.customer);
  options.GetString((base + "FilterSupplier").c_str(), "", out.supplier);
}

bool LoadOptionsRecord(LDataRecord& record, const char* miscTable) {
  record.Get(miscTable, kMiscOptions);
  return record.FileKey()[0] != 0;
}

void LReadRegionalSettings(const LDataRecord& options, LRegionalSettings* settings, int32_t* measurementUnits) {
  if (settings) {
    LGetMiscString(options, kMiscOptions, "CurrencySymbol", settings->m_currencySymbol);
    settings->m_currencyOrder = static_cast<int32_t>(LGetMiscInt(options, kMiscOptions, "CurrencyOrder", 0, 0, 1));
    settings->m_currencyDigits = static_cast<int32_t>(
        LGetMiscInt(options, kMiscOptions, "CurrencyDigits", 2, 0, LRegionalSettings::kMaxCurrencyDigits));
    LGetMiscString(options, kMiscOptions, "DecimalSymbol", settings->m_decimalSymbol);
    if (settings->m_decimalSymbol.IsEmpty()) settings->m_decimalSymbol = ".";
    LGetMiscString(options, kMiscOptions, "ThousandsSymbol", settings->m_thousandsSymbol);
    settings->m_numberDigits = 2;
    settings->CutSymbols();
  }
  if (measurementUnits) {
    *measurementUnits = static_cast<int32_t>(LGetMiscInt(options, kMiscOptions, "MeasurementUnits", 1, 0, 1));
  }
}

// ---- Settings as the pages and windows show them ----------------------------------------------

void LReadItemColumnTitles(const LDataRecord& invoice, LItemColumnTitles& out) {
  invoice.GetString("QuantityColumnTitle", "Qty", out.quantity);
  invoice.GetString("ItemcodeColumnTitle", "Item", out.itemCode);
  invoice.GetString("DescriptionColumnTitle", "Description", out.description);
  invoice.GetString("UnitPriceColumnTitle", "Unit Price", out.unitPrice);
  invoice.GetString("DiscountColumnTitle", "Discount", out.discount);
  invoice.GetString("SalesTaxNameColumnTitle", "Tax", out.taxName);
  invoice.GetString("TotalColumnTitle", "Total", out.total);
}

void LReadItemColumnTitles(const LProfile& profile, LItemColumnTitles& out) {
  LDataRecord invoice;
  (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
  LReadItemColumnTitles(invoice, out);
}

void LReadInvoiceClosingTexts(const LProfile& profile, LInvoiceClosingTexts& out) {
  LDataRecord invoice;
  (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
  invoice.GetLongString("NotesText", "", out.notes);
  invoice.GetLongString("FooterText", "", out.footer);
}

LTermsChoice LTermsChoiceOf(int64_t paymentTerms) {
  if (paymentTerms == 0) return LTermsChoice::kNone;
  return paymentTerms == 1 ? LTermsChoice::kCashOnDelivery : LTermsChoice::kPayInDays;
}

void LReadNewCustomerDefaults(const LProfile& profile, LNewCustomerDefaults& out) {
  out = LNewCustomerDefaults();
  LDataRecord invoice;
  (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
  out.taxExempt = LNewDocumentsTaxExempt(profile);
  out.paymentTerms = invoice.GetInt("PaymentTerms", 2);
  out.paymentTermsDays = invoice.GetInt("PaymentTermsDays", 30);
}

bool LNewDocumentsTaxExempt(const LProfile& profile) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  return tax.GetInt("DefaultExempt", 0) == 1;
}

void LReadSalesTaxLabel(const LDataRecord& options, LShortString& out) {
  options.GetString("SalesTaxLabel", "", out);
  if (out.IsEmpty()) out = "Tax Rates";
}

void LReadSalesTaxLabel(const LProfile& profile, LShortString& out) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LReadSalesTaxLabel(options, out);
}

bool LCsvByteOrderMarkIncluded(const LProfile& profile) {
  LDataRecord options;
  return LReadMiscRecord(profile, kMiscOptions, options) &&
         options.GetBool("CSVBOMIncluded", false);
}

// ---- Paper size and tax rate slots ---------------------------------------------------------------

int GetPaperSize(const LDataRecord& options) {
  int64_t code = LGetMiscInt(options, kMiscOptions, "PaperSize", 0, 0, 1000);
  return (code == 1 || code == 2 || code == 24 || code == 25) ? static_cast<int>(code) : 0;
}

void SetPaperSize(LDataRecord& options, int code) {
  options.SetInt("PaperSize", (code == 1 || code == 2 || code == 24 || code == 25) ? code : 0);
}

void WriteTaxRate(LDataRecord& tax, int slot, bool compound, double percent1, double percent2) {
  LShortString first;
  LShortString second;
  LFormatDouble(first, percent1);
  LFormatDouble(second, percent2);
  LShortString value;
  LFormatShortText(value, "%s/%s/%d", first.c_str(), second.c_str(), compound ? 1 : 0);
  LShortString field;
  SettingsRecordsFieldName(field, "TaxRate%d", slot);
  tax.SetString(field.c_str(), value.c_str());
}

void ClearTaxRate(LDataRecord& tax, int slot) {
  LShortString field;
  for (const char* format : {"TaxRate%d", "TaxName%d", "TaxCombined%d"}) {
    SettingsRecordsFieldName(field, format, slot);
    tax.DeleteField(field.c_str());
  }
}

void ClearAllTaxRates(LDataRecord& tax) {
  // A corrupt count is bounded: slots are small numbers, and a huge count must not spin.
  int64_t count = LGetMiscInt(tax, kMiscTax, "TaxSystem", 0, 0, 10000);
  for (int64_t slot = 1; slot <= count; ++slot) ClearTaxRate(tax, static_cast<int>(slot));
  tax.SetInt("DefaultRate", 0);
  tax.SetInt("TaxSystem", 0);
}

void SetTaxRateDates(LDataRecord& tax, int slot, const char* startDate, const char* endDate) {
  LShortString field;
  SettingsRecordsFieldName(field, "StartDate%d", slot);
  tax.SetString(field.c_str(), startDate ? startDate : "");
  SettingsRecordsFieldName(field, "EndDate%d", slot);
  tax.SetString(field.c_str(), endDate ? endDate : "");
}

// ---- Accounts ------------------------------------------------------------------------------------

const char* LBuiltInAccountNumber(int kind) {
  static const char* const kNumbers[] = {"1110", "1210", "4110", "4210", "2410", "2390", "2210", "6190", "6110"};
  return kind >= 1 && kind <= 9 ? kNumbers[kind - 1] : "";
}

void GetAccountDescription(const LProfile& profile, const char* accountNumber, LShortString& out) {
  out.Clear();
  if (!profile.m_dataStore || !accountNumber || !*accountNumber) return;
  LShortString table;
  if (!profile.m_dataStore->TablePath(table, kAccountsTable)) return;
  LDataRecord account;
  if (LDataRecord::ReadFile(table.c_str(), accountNumber, &account)) account.GetString("Description", "", out);
}

bool FindAccountByDescription(const LProfile& profile, const char* description, LShortString& outNumber) {
  outNumber.Clear();
  if (!profile.m_dataStore || !description || !*description) return false;
  LShortString table;
  if (!profile.m_dataStore->TablePath(table, kAccountsTable)) return false;
  return FindAccountInTable(table.c_str(), description, outNumber);
}

namespace {

// The accounts read by the open LAccountLookupScope of this thread: per table, each account's
// Description and key in table order.
struct LScannedAccounts {
  std::string table;
  std::vector<std::pair<std::string, std::string>> accounts;
};
thread_local int t_accountScopeDepth = 0;
thread_local std::vector<LScannedAccounts> t_scannedAccounts;

const LScannedAccounts& ScannedAccounts(const char* accountsTable) {
  for (const LScannedAccounts& scanned : t_scannedAccounts)
    if (scanned.table == accountsTable) return scanned;
  LScannedAccounts& scanned = t_scannedAccounts.emplace_back();
  scanned.table = accountsTable;
  LDataTableScan scan(accountsTable);
  LShortString text;
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Iterator().Next(&record)) {
    record.GetString("Description", "", text);
    scanned.accounts.emplace_back(text.c_str(), record.Key());
  }
  return scanned;
}

}  // namespace

LAccountLookupScope::LAccountLookupScope() { ++t_accountScopeDepth; }

LAccountLookupScope::~LAccountLookupScope() {
  if (--t_accountScopeDepth == 0) t_scannedAccounts.clear();
}

LDocumentReadScope::LDocumentReadScope(const LProfile& profile) {
  if (!profile.m_dataStore) return;
  LShortString folder;
  for (const char* table : {kMiscTable, kAccountsTable, "Items"})
    if (profile.m_dataStore->TablePath(folder, table)) m_reads.Serve(folder.c_str());
}

namespace {

// The account each description was last found as, per accounts table, for this process: a
// posting rewrites account records all the time, so no change stamp of the table stays still
// long enough to keep a whole scan; one record read shows whether a found account still carries
// its description.
class LFoundAccounts {
 public:
  bool Find(const char* table, const char* description, LShortString& out) {
    std::string key;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      auto it = m_found.find(Name(table, description));
      if (it == m_found.end()) return false;
      key = it->second;
    }
    LDataRecord account;
    LShortString text;
    if (!LDataRecord::ReadFile(table, key.c_str(), &account)) return false;
    account.GetString("Description", "", text);
    if (!(text == description)) return false;
    out = key.c_str();
    return true;
  }
  void Note(const char* table, const char* description, const char* key) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_found.size() >= kMaxKept) m_found.clear();
    m_found[Name(table, description)] = key;
  }

 private:
  static constexpr size_t kMaxKept = 4096;
  static std::string Name(const char* table, const char* description) {
    return std::string(table) + '\0' + description;
  }
  std::mutex m_mutex;
  std::unordered_map<std::string, std::string> m_found;
};

LFoundAccounts& FoundAccounts() {
  static LFoundAccounts* found = new LFoundAccounts;
  return *found;
}

bool ScanForAccount(const char* accountsTable, const char* description, LShortString& outNumber) {
  if (t_accountScopeDepth > 0) {
    for (const auto& [text, key] : ScannedAccounts(accountsTable).accounts) {
      if (text == description) {
        outNumber = key.c_str();
        return true;
      }
    }
    return false;
  }
  LDataTableScan scan(accountsTable);
  LShortString text;
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Iterator().Next(&record)) {
    record.GetString("Description", "", text);
    if (text == description) {
      outNumber = record.Key();
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindAccountInTable(const char* accountsTable, const char* description, LShortString& outNumber) {
  outNumber.Clear();
  if (!accountsTable || !description || !*description) return false;
  if (FoundAccounts().Find(accountsTable, description, outNumber)) return true;
  if (!ScanForAccount(accountsTable, description, outNumber)) return false;
  FoundAccounts().Note(accountsTable, description, outNumber.c_str());
  return true;
}

void GetDefaultAccount(const LDataRecord& options, const LProfile& profile, int kind, LShortString& out) {
  out.Clear();
  if (kind < 1 || kind > 9) return;
  LShortString field;
  SettingsRecordsFieldName(field, "DefAccount%dNumber", kind);
  options.GetString(field.c_str(), "", out);
  if (!options.HasField(field.c_str())) {
    const char* builtIn = LBuiltInAccountNumber(kind);
    if (AccountExists(profile, builtIn)) out = builtIn;
  }
}

void GetDefaultAccountDescription(const LProfile& profile, int kind, LShortString& out) {
  GetAccountWithFallback(LDataRecord(), profile, "", kind, out);
}

void SetDefaultAccount(LDataRecord& options, int kind, const char* number) {
  LShortString field;
  LShortString held;
  if (number && *number) {
    for (int k = 1; k <= 9; ++k) {
      SettingsRecordsFieldName(field, "DefAccount%dNumber", k);
      options.GetString(field.c_str(), "", held);
      if (held == number) options.SetString(field.c_str(), "");
    }
  }
  if (kind < 1 || kind > 9) return;
  SettingsRecordsFieldName(field, "DefAccount%dNumber", kind);
  options.SetString(field.c_str(), number ? number : "");
}

void GetTaxPayableAccount(const LDataRecord& tax, const LProfile& profile, int slot, LShortString& out,
                          const LDataRecord* options) {
  LShortString field;
  SettingsRecordsFieldName(field, "TaxAccountPayable%d", slot);
  GetAccountWithFallback(tax, profile, field.c_str(), kAccountSalesTaxCollected, out, options);
}

void GetTaxPaidAccount(const LDataRecord& tax, const LProfile& profile, int slot, LShortString& out) {
  LShortString field;
  SettingsRecordsFieldName(field, "TaxAccountPaid%d", slot);
  GetAccountWithFallback(tax, profile, field.c_str(), kAccountSalesTaxPaid, out);
}

void GetFreightCollectedAccount(const LDataRecord& invoice, const LProfile& profile, LShortString& out,
                                const LDataRecord* options) {
  GetAccountWithFallback(invoice, profile, "FreightCollected", kAccountFreightCollected, out, options);
}

void GetAccountsPayableAccount(const LDataRecord& bill, const LProfile& profile, LShortString& out) {
  GetAccountWithFallback(bill, profile, "AccountsPayable", kAccountPayable, out);
}

void GetFreightPaidAccount(const LDataRecord& bill, const LProfile& profile, LShortString& out) {
  GetAccountWithFallback(bill, profile, "FreightPaid", kAccountFreightPaid, out);
}

void GetCustomerReceivableAccount(const LDataRecord& record, const LProfile& profile, LShortString& out,
                                  const LDataRecord* options) {
  GetAccountWithFallback(record, profile, "AccountsReceivable", kAccountReceivable, out, options);
}

void GetItemPLAccount(const LDataRecord& item, const LProfile& profile, LShortString& out,
                      const LDataRecord* options) {
  GetAccountWithFallback(item, profile, "PLAccount", kAccountIncome, out, options);
}

void GetItemExpenseAccount(const LDataRecord& item, const LProfile& profile, LShortString& out) {
  GetAccountWithFallback(item, profile, "ExpenseAccount", kAccountExpense, out);
}

void SetItemPLAccount(LDataRecord& item, const char* description) {
  item.SetString("PLAccount", description ? description : "");
}

void SetItemExpenseAccount(LDataRecord& item, const char* description) {
  item.SetString("ExpenseAccount", description ? description : "");
}

bool SetTaxPayableAccount(LDataRecord& tax, const LProfile& profile, int slot, const char* description) {
  return SetSlotAccount(tax, profile, "TaxAccountPayable%d", slot, description, kAccountSalesTaxCollected);
}

bool SetTaxPaidAccount(LDataRecord& tax, const LProfile& profile, int slot, const char* description) {
  return SetSlotAccount(tax, profile, "TaxAccountPaid%d", slot, description, kAccountSalesTaxPaid);
}
