#pragma once
// A business's settings records: the records of its table "Misc", one per settings group, their
// fields' defaults, the regional settings read from "Options", the settings that the pages and the
// windows show (item column titles, what new documents start with, the sales tax label, the lists'
// remembered filters), the paper size, the tax rate slots of "Tax", and the ledger accounts for
// sales tax, freight and accounts payable with the nine default account kinds they fall back to.
//
// Every field is stored as text; a missing record, a missing field, an unreadable or corrupt
// record file and a value that is out of range all read as the field's default. Readers here never
// write: a table folder is created only by operations that save.
//
// Thread safety: functions are reentrant; records belong to their thread. Record files are guarded
// by the record store's file locks.

#include <cstdint>
#include <functional>

#include "foundation/formats/money.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/text/string.h"

class LProfile;
class LFileStoreDataStore;

// The settings table and its record names.
inline constexpr const char* kMiscTable = "Misc";
inline constexpr const char* kAccountsTable = "Accounts";
inline constexpr const char* kMiscOptions = "Options";
inline constexpr const char* kMiscCompany = "Company";
inline constexpr const char* kMiscTax = "Tax";
inline constexpr const char* kMiscInvoice = "Invoice";
inline constexpr const char* kMiscOrder = "Order";
inline constexpr const char* kMiscQuote = "Quote";
inline constexpr const char* kMiscCreditNote = "CreditNote";
inline constexpr const char* kMiscPOrder = "POrder";
inline constexpr const char* kMiscBill = "Bill";
inline constexpr const char* kMiscReceipt = "Receipt";
inline constexpr const char* kMiscPackingSlip = "PackingSlip";
inline constexpr const char* kMiscBudget = "Budget";

// The default text of a field of a Misc record ("Invoice"/"Number" gives "10000",
// "Options"/"CurrencySymbol" gives "$"); "" for fields without a listed default.
const char* LMiscFieldDefault(const char* recordName, const char* fieldName);
// A field of a Misc record read as text with its listed default.
void LGetMiscString(const LDataRecord& record, const char* recordName, const char* fieldName, LShortString& out);
// A field read as an integer: its listed default (defaultValue when none is listed) unless the
// stored text is a whole decimal number within [minValue, maxValue].
int64_t LGetMiscInt(const LDataRecord& record, const char* recordName, const char* fieldName, int64_t defaultValue,
                    int64_t minValue, int64_t maxValue);

// Reads the business's Misc record name into record without binding it and without creating the
// table folder: true when the file was read. On false the record is empty, so every field reads
// as its default.
bool LReadMiscRecord(const LFileStoreDataStore& store, const char* name, LDataRecord& record);
// The same from the business's data store; false (the record empty) when the business is closed.
bool LReadMiscRecord(const LProfile& profile, const char* name, LDataRecord& record);
// Opens the business's Misc table into out (created when missing), for records that will be
// saved. False when the context is closed or the folder could not be made.
[[nodiscard]] bool LOpenMiscTable(const LProfile& profile, LShortString& out);

// Reads the business's Misc record name (bound even when its file does not exist yet), lets change
// set fields of it and saves it: only the fields change set are written, merged into the file as it
// stands, so what others saved meanwhile stays. False when the business is closed or the save
// failed.
[[nodiscard]] bool LChangeMiscRecord(const LProfile& profile, const char* name,
                                     const std::function<void(LDataRecord&)>& change);

// A list's filter as the business remembers it in Options under the list's field prefix: prefix +
// "FilterPeriod" (default 0), "FilterDateStart", "FilterDateEnd", "FilterCustomer" and
// "FilterSupplier" ("" when missing).
struct LStoredListFilter {
  int32_t period = 0;
  LShortString start;
  LShortString end;
  LShortString customer;
  LShortString supplier;
};
void LReadStoredListFilter(const LProfile& profile, const char* prefix, LStoredListFilter& out);

// Constructs record and reads Options into it (LDataRecord::Get: bound to "Options" even when the
// file does not exist yet). miscTable is the caller's text and must outlive the binding. True when
// the file was read.
bool LoadOptionsRecord(LDataRecord& record, const char* miscTable);

// The regional fields of an Options record (defaults for anything missing or out of range): the
// currency symbol, order and digits, the decimal and thousands symbols (cut to 10 bytes; an empty
// decimal symbol reads as "."), and the measurement units.
void LReadRegionalSettings(const LDataRecord& options, LRegionalSettings* settings, int32_t* measurementUnits);

// The column titles of item lines, the same for every document kind: the fields ...ColumnTitle of
// the Misc record Invoice, each as stored, or its default when missing.
struct LItemColumnTitles {
  LShortString quantity;     // QuantityColumnTitle, "Qty"
  LShortString itemCode;     // ItemcodeColumnTitle, "Item"
  LShortString description;  // DescriptionColumnTitle, "Description"
  LShortString unitPrice;    // UnitPriceColumnTitle, "Unit Price"
  LShortString discount;     // DiscountColumnTitle, "Discount"
  LShortString taxName;      // SalesTaxNameColumnTitle, "Tax"
  LShortString total;        // TotalColumnTitle, "Total"
};
void LReadItemColumnTitles(const LDataRecord& invoice, LItemColumnTitles& out);
// The same read from the business's Invoice record, without creating anything.
void LReadItemColumnTitles(const LProfile& profile, LItemColumnTitles& out);

// The texts a new invoice starts with, whole: NotesText and FooterText of the Misc record Invoice,
// "" when missing.
struct LInvoiceClosingTexts {
  LLongString notes;
  LLongString footer;
};
void LReadInvoiceClosingTexts(const LProfile& profile, LInvoiceClosingTexts& out);

// How a terms choice ("COD", "Pay in Days") shows a stored PaymentTerms: 0 chooses nothing, 1 cash
// on delivery, any other value paying in days.
enum class LTermsChoice { kNone, kCashOnDelivery, kPayInDays };
LTermsChoice LTermsChoiceOf(int64_t paymentTerms);

// A stored PaymentTerms of a document, a contact or a document kind's defaults: the values a terms
// choice writes (0, "no terms", is only ever read).
enum LPaymentTerms : int32_t { kTermsNone = 0, kTermsCashOnDelivery = 1, kTermsPayInDays = 2 };

// How a document went out, as customers and suppliers keep it (LastMethod, PreferredMethod) and
// as a document kind's defaults keep the business's choice (PreferredMethod). Customers prefer
// kPrint to kPay only; LastMethod also keeps the document windows' other exits.
enum class LStoredMethod : int32_t {
  kNone = 0,
  kPrint = 1,
  kEmail = 2,
  kFax = 3,
  kRecord = 4,
  kPay = 5,  // a customer's preference; an invoice recorded with its payment
  kDraft = 6,
  kRecurring = 7,
  kPreview = 8,
  kPdf = 10,
};

// What a new customer starts with: exempt from tax when DefaultExempt of Tax is 1, and the terms
// of the Misc record Invoice (PaymentTerms, default 2; PaymentTermsDays, default 30), which the
// last invoice recorded leaves there.
struct LNewCustomerDefaults {
  bool taxExempt = false;
  int32_t paymentTerms = 2;
  int32_t paymentTermsDays = 30;
};
void LReadNewCustomerDefaults(const LProfile& profile, LNewCustomerDefaults& out);

// DefaultExempt of the Misc record Tax is 1: a new document starts exempt from tax.
bool LNewDocumentsTaxExempt(const LProfile& profile);

// The business's name for its sales tax (SalesTaxLabel of Options), "Tax Rates" when missing or
// empty. The second reads it from an Options record the caller read.
void LReadSalesTaxLabel(const LProfile& profile, LShortString& out);
void LReadSalesTaxLabel(const LDataRecord& options, LShortString& out);

// CSVBOMIncluded of Options is set (not 0): exported CSV files start with the UTF-8 byte-order mark.
bool LCsvByteOrderMarkIncluded(const LProfile& profile);

// The paper size code stored in Options (0 when missing or unknown).
int GetPaperSize(const LDataRecord& options);
// PaperSize = code when it is 1, 2, 24 or 25, otherwise 0.
void SetPaperSize(LDataRecord& options, int code);

// Tax rate slots of the Tax record, numbered from 1.
void WriteTaxRate(LDataRecord& tax, int slot, bool compound, double percent1, double percent2);
void ClearTaxRate(LDataRecord& tax, int slot);
// ClearTaxRate of slots 1 to TaxSystem, then DefaultRate and TaxSystem = 0.
void ClearAllTaxRates(LDataRecord& tax);
void SetTaxRateDates(LDataRecord& tax, int slot, const char* startDate, const char* endDate);

// The default account kinds.
enum LDefaultAccountKind : int {
  kAccountDeposit = 1,
  kAccountReceivable = 2,
  kAccountIncome = 3,
  kAccountFreightCollected = 4,
  kAccountSalesTaxCollected = 5,
  kAccountSalesTaxPaid = 6,
  kAccountPayable = 7,
  kAccountFreightPaid = 8,
  kAccountExpense = 9,
};
// The built-in account number of a kind ("1110" for 1 ... "6110" for 9); "" for another kind.
const char* LBuiltInAccountNumber(int kind);

// The account's Description; empty for an empty number or a missing account.
void GetAccountDescription(const LProfile& profile, const char* accountNumber, LShortString& out);
// The number (key) of an account whose Description equals description exactly (see
// FindAccountInTable); false, out empty, when there is none or description is empty.
bool FindAccountByDescription(const LProfile& profile, const char* description, LShortString& outNumber);
// The same over the Accounts table folder accountsTable, deleted accounts included: the account
// this process found for the description before while it still carries it (one record read),
// else the first in table order.
bool FindAccountInTable(const char* accountsTable, const char* description, LShortString& outNumber);

// While a scope is open on this thread, FindAccountInTable scans each table once and answers from
// that reading: for one operation that looks up the same few accounts for each of its lines (a
// recorded document). Keep a scope to one such operation, during which this thread changes no
// account's Description. Scopes nest.
class LAccountLookupScope {
 public:
  LAccountLookupScope();
  ~LAccountLookupScope();
  LAccountLookupScope(const LAccountLookupScope&) = delete;
  LAccountLookupScope& operator=(const LAccountLookupScope&) = delete;
};

// The reads of one recorded document, whose lines look up the same settings, accounts and items
// in its checks, its stock step and its posting: while open, accounts are found by description
// from one reading of the table (LAccountLookupScope), and each record of the tables Misc,
// Accounts and Items read by key is read from its file once, until this thread changes it
// (LRecordReadScope). Open one at the start of one document's recording, so that it sees what
// other processes changed before.
class LDocumentReadScope {
 public:
  explicit LDocumentReadScope(const LProfile& profile);
  LDocumentReadScope(const LDocumentReadScope&) = delete;
  LDocumentReadScope& operator=(const LDocumentReadScope&) = delete;

 private:
  LAccountLookupScope m_accountLookups;
  LRecordReadScope m_reads;
};

// The default account number of kind: DefAccount<kind>Number of Options, else the kind's
// built-in number when that account exists, else "".
void GetDefaultAccount(const LDataRecord& options, const LProfile& profile, int kind, LShortString& out);
// The Description of the business's default account of kind (GetDefaultAccount over the stored
// Options); "" when the kind has no existing account.
void GetDefaultAccountDescription(const LProfile& profile, int kind, LShortString& out);
// Stores number as the default of kind (1 to 9); a non-empty number is first removed from every
// kind that held it. The caller saves the record.
void SetDefaultAccount(LDataRecord& options, int kind, const char* number);

// The account descriptions (not numbers) used for a tax slot, freight and accounts payable. Each
// gives the stored description when it names an existing account, else the description of the
// kind's default account, else "". Where options is given it is the business's Options record,
// read by the caller, which the fallback then takes instead of reading it again.
void GetTaxPayableAccount(const LDataRecord& tax, const LProfile& profile, int slot, LShortString& out,
                          const LDataRecord* options = nullptr);
void GetTaxPaidAccount(const LDataRecord& tax, const LProfile& profile, int slot, LShortString& out);
void GetFreightCollectedAccount(const LDataRecord& invoice, const LProfile& profile, LShortString& out,
                                const LDataRecord* options = nullptr);
void GetAccountsPayableAccount(const LDataRecord& bill, const LProfile& profile, LShortString& out);
void GetFreightPaidAccount(const LDataRecord& bill, const LProfile& profile, LShortString& out);
// The receivable account of a record carrying AccountsReceivable (the Misc record Invoice) and the
// income account of an item (its PLAccount), with the default kinds 2 and 3 as fallbacks.
void GetCustomerReceivableAccount(const LDataRecord& record, const LProfile& profile, LShortString& out,
                                  const LDataRecord* options = nullptr);
void GetItemPLAccount(const LDataRecord& item, const LProfile& profile, LShortString& out,
                      const LDataRecord* options = nullptr);
// The same for an item's ExpenseAccount, with the default kind 9.
void GetItemExpenseAccount(const LDataRecord& item, const LProfile& profile, LShortString& out);
// Store description as the item's PLAccount / ExpenseAccount. The business's linked (default)
// accounts are left alone: giving one item an account never moves the default income or expense
// account, nor empties another kind that held that account.
void SetItemPLAccount(LDataRecord& item, const char* description);
void SetItemExpenseAccount(LDataRecord& item, const char* description);

// Store description in the slot's TaxAccountPayable / TaxAccountPaid field. When an account of
// that description exists it also becomes the default of kind 5 / 6 and Options is saved; false
// only when that save failed (nothing of Options was then written).
[[nodiscard]] bool SetTaxPayableAccount(LDataRecord& tax, const LProfile& profile, int slot, const char* description);
[[nodiscard]] bool SetTaxPaidAccount(LDataRecord& tax, const LProfile& profile, int slot, const char* description);
