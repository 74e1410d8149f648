#pragma once
// The business's look-up tables over its documents (see foundation/store/table_index.h for how
// they stay current): the documents of a customer in the recorded tables Invoices, Orders, Quotes
// and CreditNotes (term: Customer, ASCII letters lower-cased), the bills of a supplier in Bills
// (term: Supplier, lower-cased) with a summary of each, a summary of each invoice of Invoices under
// its customer, the suppliers by Name (lower-cased) with their list figures, and
// the payments that name an
// invoice in Payments (terms: the numbers of InvoiceNumber, lower-cased), and the records of a
// month in Invoices, Orders and Quotes and their drafts tables and in Payments (besides their
// customer), and the date and customer of every record of those six tables, for lists in date
// order, and the figures the reports and lists read of every record of Invoices, Orders, Quotes,
// their drafts and recurring tables, CreditNotes, Payments, Bills, BillPayments, POrders,
// POrdersDrafts, Checks, Items and Customers, and the working drafts of the drafts tables of invoices, orders, quotes and
// purchase orders. Every look-up here falls back to a full scan, with the
// same result, when its look-up table cannot be used.
//
// Thread safety: any thread; records read here belong to the calling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/os/fresh_memory.h"
#include "foundation/store/table_index.h"
#include "foundation/text/text_blocks.h"

class LDataRecord;

// Names the terms of the document tables for this process; every business opening calls it
// (LProfile::Open), so every save made by this program keeps the tables current. Idempotent.
void LRegisterDocumentIndexes();

// The terms LRegisterDocumentIndexes names for the tables called tableName; null for a table it
// leaves alone. For a caller that takes a table's terms back for a while (LRegisterTableIndex)
// and names them again.
LTableIndexTerms LDocumentIndexTerms(const char* tableName);

// The keys of the records of tableFolder (one of the tables above, or any other, which is then
// scanned) whose Customer equals customer ignoring ASCII case, in key order.
void ListCustomerDocumentKeys(const char* tableFolder, const char* customer, std::vector<std::string>& keys);

// The keys of the payments of paymentsFolder whose InvoiceNumber list holds number (ignoring
// ASCII case), in key order.
void ListInvoicePaymentKeys(const char* paymentsFolder, const char* number, std::vector<std::string>& keys);

// The keys of the payments and refunds of paymentsFolder whose Customer equals customer ignoring
// ASCII case, in key order.
void ListCustomerPaymentKeys(const char* paymentsFolder, const char* customer, std::vector<std::string>& keys);

// The keys of the bills of billsFolder whose Supplier equals supplier ignoring ASCII case, in key
// order.
void ListSupplierBillKeys(const char* billsFolder, const char* supplier, std::vector<std::string>& keys);

// The keys of the records of tableFolder (Invoices, Orders, Quotes, their drafts, or Payments) whose Date falls in one of
// the months from start to end (stored date texts), in key order. The months are whole: the caller
// still compares each record's date with the range. False, keys empty, when either text is not a
// date, the range spans 36 months or more, or the look-up table cannot be used: the caller then
// scans the table. An end before the start finds nothing (true).
bool ListInvoiceKeysInMonths(const char* tableFolder, const char* start, const char* end,
                             std::vector<std::string>& keys);

// A record of Invoices, Orders, Quotes or their drafts tables as the lists order it by date.
struct LDatedDocument {
  std::string key;
  int64_t dateOrder = 0;  // the digits of Date as one number: the lists' order of the date column
  LTime day = 0;          // Date at local midnight, as the list filter reads it; 0 without one
  std::string customer;   // as stored
};

// Every record of tableFolder (one of the tables above) in date order (dateOrder), records of one
// date in key order, from its look-up table: nothing but the look-up table is read. The answer is
// kept for the process and shared by its callers until the table's next change (its change
// stamp). Null when the look-up table cannot be used: the caller then reads the records.
std::shared_ptr<const std::vector<LDatedDocument>> LDocumentsInDateOrder(const char* tableFolder);

// The records of tableFolder (one of the tables above) whose Date falls in one of the months from
// start to end (stored date texts), in the order of LDocumentsInDateOrder, from those months' part
// of the look-up table alone (read at each call, nothing kept). The months are whole: the caller
// still compares each day with its range. Null as ListInvoiceKeysInMonths is false: the caller
// then takes LDocumentsInDateOrder.
std::shared_ptr<const std::vector<LDatedDocument>> LDocumentsOfMonthsInDateOrder(const char* tableFolder,
                                                                                const char* start, const char* end);

// The keys of the records of tableFolder whose Name equals name ignoring ASCII case, in key order,
// from its look-up table (the Suppliers table names them). False, keys empty, when the table has
// no such look-up table or it cannot be used: the caller then scans the table.
[[nodiscard]] bool LFindNamedRecordKeys(const char* tableFolder, const char* name, std::vector<std::string>& keys);

// A record of Suppliers as the supplier list shows it.
struct LSupplierSummary {
  std::string key;
  std::string name;       // as stored
  int64_t balance = 0;    // Balance
  std::string oldestDue;  // OldestDue as stored
};

// Every record of suppliersFolder, in key order, from its look-up table: nothing but the look-up
// table is read. The answer is kept for the process and shared by its callers until the table's
// next change. Null when the look-up table cannot be used: the caller then reads the records.
std::shared_ptr<const std::vector<LSupplierSummary>> LSupplierSummariesOf(const char* suppliersFolder);

// Calls each, in key order, for every bill of billsFolder whose Supplier equals supplier ignoring
// ASCII case, with an unbound record keyed as the bill holding its Supplier, Date, DueDate, PaymentTerms,
// PaymentTermsDays, Total, AmountPaid and BillPaymentTermsDays as stored (a field the bill lacks
// is missing), from the look-up table alone. False, each never called, when the look-up table
// cannot be used: the caller then reads the bills (ListSupplierBillKeys).
[[nodiscard]] bool LForEachSupplierBillSummary(const char* billsFolder, const char* supplier,
                                               const std::function<void(const char* key, const LDataRecord& fields)>& each);

// Calls each, in key order, for every invoice of invoicesFolder (the Invoices table) whose
// Customer equals customer ignoring ASCII case, with an unbound record keyed as the invoice holding
// its Customer, Date, PaymentTerms, PaymentTermsDays, Total, AmountPaid, AmountRefunded and IsDraft
// as stored (a field the invoice lacks is missing), from the look-up table alone. False, each
// never called, for another table or when the look-up table cannot be used: the caller then reads
// the invoices (ListCustomerDocumentKeys).
[[nodiscard]] bool LForEachCustomerInvoiceSummary(const char* invoicesFolder, const char* customer,
                                                  const std::function<void(const char* key, const LDataRecord& fields)>& each);

// The field that marks a working draft (business/documents/working_drafts.h), naming its owner.
inline constexpr char kLWorkingDraftField[] = "WorkingDraftOf";

// The working drafts of draftsFolder (InvoicesDrafts, OrdersDrafts, QuotesDrafts or POrdersDrafts) as (key,
// owner), in the owners' byte order, from its look-up table alone. False, drafts empty, for
// another table or when the look-up table cannot be used: the caller then scans the table.
[[nodiscard]] bool LListWorkingDrafts(const char* draftsFolder, std::vector<std::pair<std::string, std::string>>& drafts);

// The figures of a record as its table's look-up table keeps them: the record file text of the
// record's fields that reports read (below), each name's first live field as the getters read it,
// and kLFiguresFieldCount, the number of live fields of the whole record.
struct LDocumentFigures {
  std::string key;
  std::string_view text;  // kept by the LFigureList that holds the entry
};
inline constexpr char kLFiguresFieldCount[] = "\x1f" "fields";

// The figures of a table's records as a reading gave them: the entries, and their texts, which the
// list keeps in a few blocks (LTextBlocks) rather than a string apiece. An entry's text stays
// valid as long as the list, or the list it is moved or appended into. Not copied.
class LFigureList {
 public:
  using value_type = LDocumentFigures;
  using Entries = std::vector<LDocumentFigures, LLargeBlockAllocator<LDocumentFigures>>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  LFigureList() = default;
  LFigureList(LFigureList&&) noexcept = default;
  LFigureList& operator=(LFigureList&&) noexcept = default;
  LFigureList(const LFigureList&) = delete;
  LFigureList& operator=(const LFigureList&) = delete;

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  LDocumentFigures& operator[](size_t i) { return m_entries[i]; }
  const LDocumentFigures& operator[](size_t i) const { return m_entries[i]; }

  // Appends an entry of key holding a copy of text.
  LDocumentFigures& Add(std::string_view key, std::string_view text) {
    LDocumentFigures& entry = m_entries.emplace_back();
    entry.key.assign(key);
    entry.text = Texts().Keep(text);
    return entry;
  }
  // Appends an entry of key whose text is one of a list whose texts this list holds (HoldTextsOf).
  LDocumentFigures& AddHeld(std::string_view key, std::string_view text) {
    LDocumentFigures& entry = m_entries.emplace_back();
    entry.key.assign(key);
    entry.text = text;
    return entry;
  }
  // Keeps the texts of other (a list no longer added to) for as long as this list, so that its
  // entries' texts may be taken over with AddHeld; other's entries are not kept.
  void HoldTextsOf(const LFigureList& other) {
    m_held.insert(m_held.end(), other.m_held.begin(), other.m_held.end());
    if (other.m_texts) m_held.push_back(other.m_texts);
  }
  // The lists whose texts this list holds.
  size_t HeldTextCount() const { return m_held.size(); }
  // Makes room for count more entries and textBytes more bytes of their texts.
  void Reserve(size_t count, size_t textBytes) {
    m_entries.reserve(m_entries.size() + count);
    Texts().Reserve(textBytes);
  }
  // Drops the entries from the count-th on (their texts stay kept until the list is cleared).
  void Truncate(size_t count) {
    if (count < m_entries.size()) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(count), m_entries.end());
  }
  // Moves other's entries after this list's, with their texts where they lie; other is left empty.
  void Append(LFigureList&& other);
  void clear() {
    m_entries.clear();
    // Texts another list holds stay with it.
    m_texts.reset();
    m_held.clear();
  }

 private:
  LTextBlocks& Texts() {
    if (!m_texts) m_texts = std::make_shared<LTextBlocks>();
    return *m_texts;
  }

  Entries m_entries;  // many entries: a large block of their own
  std::shared_ptr<LTextBlocks> m_texts;  // the texts added here (null until the first)
  std::vector<std::shared_ptr<const LTextBlocks>> m_held;  // HoldTextsOf
};

// The figures of every record of tableFolder (Invoices, Orders, Quotes and their drafts tables,
// InvoicesRecurring, OrdersRecurring, CreditNotes, Payments, Bills, BillPayments, POrders,
// POrdersDrafts, Checks, Items or Customers), in no set
// order, from its look-up table alone. The fields carried are Amount, AmountPaid, AmountRefunded,
// BillAmounts, BillNumber, BillPaymentMethod, Customer, CustomerPO, Date, DueDate,
// InvoiceAmounts, InvoiceNumber, InvoiceNumbers, IsDraft, IsRefund, JournalTxnRef, OrderNumber,
// PaymentMethod, PaymentTerms, PaymentTermsDays, QuoteNumber, RecurInterval, RecurLast,
// RecurStart, RecurUpdatePrices, ReferenceText, SalesPerson, ShippingCosts, Status, Supplier, TaxRate, Total,
// WorkingDraftOf and every field whose name starts with TaxAmount (of Checks: CheckNumber,
// Customer, Date, ReferenceNumber, Status and Total, what its list shows; of Items: Cost, CostDigits,
// Description, LastUsed, ManageInventory, Quantity, TaxRate, Value, ValueDigits and WarnQuantity,
// what its list shows; of Customers: Active, Balance, Group, LastInvoice, OldestDue, Phone,
// PreferredMethod and SalesPerson, what the customer list shows): a reader that needs any
// other field reads the records. False, figures empty, when the look-up table
// cannot be used: the caller then reads the records.
bool LReadDocumentFigures(const char* tableFolder, LFigureList& figures);

// Hands each(part, key, text) the figures of every record of tableFolder as LReadDocumentFigures
// reads them, straight from the look-up table, for a reader that keeps only what it makes of them:
// the key and text are valid during the call alone. The table is read in parts at once as
// LForEachIndexedEntryInParts reads it (restart(parts, partBytes) first and whenever the reading
// starts over; each part on a thread of its own, so each must only touch what its part owns).
// False as LReadDocumentFigures.
[[nodiscard]] bool LForEachDocumentFiguresInParts(
    const char* tableFolder, const std::function<void(size_t parts, size_t partBytes)>& restart,
    const std::function<void(size_t part, std::string_view key, std::string_view text)>& each);

// The figures of the records of tableFolder (Invoices, Orders, Quotes, their drafts, or Payments)
// whose Date falls in one of the months from start to end (stored date texts), in no set order:
// only those months' part of the look-up table is read. The months are whole: the caller still
// compares each record's date with the range. False, figures empty, as ListInvoiceKeysInMonths
// (a date that is none, 36 months or more, the look-up table not usable): the caller then reads
// the figures of every record or the records.
bool LReadDocumentFiguresInMonths(const char* tableFolder, const char* start, const char* end,
                                  LFigureList& figures);

// What a list of tableFolder reads: the figures of the months from start to end when both are
// given and that part of the look-up table can be read, else of every record (kept for the
// process and shared by its callers until the table's next change, as LDocumentsInDateOrder keeps
// its order, so a list opened again on an unchanged table reads nothing), else (no usable look-up
// table) every record's text from the records themselves. Never null.
std::shared_ptr<const LFigureList> LReadListFigures(const char* tableFolder, const char* start, const char* end);

// The figures of every record of tableFolder as LReadListFigures reads them from the look-up table
// (kept as it keeps them); null when the look-up table cannot be used: the caller then reads the
// records.
std::shared_ptr<const LFigureList> LReadKeptListFigures(const char* tableFolder);

// The figures in the key order of a table scan (LRecordKeyBefore), as pointers into figures.
std::vector<const LDocumentFigures*> LFiguresInKeyOrder(const LFigureList& figures);

// Parses the figures of entry into record (emptied first) and keys it by the entry's key; false
// when the text does not parse.
bool LParseListedRecord(const LDocumentFigures& entry, LDataRecord& record);

// Hands take each record of tableFolder's list figures (LReadListFigures of every record) in the key
// order of a table scan, parsed into one record keyed by its key; a text that does not parse is
// passed over.
void LForEachListedRecord(const char* tableFolder, const std::function<void(LDataRecord& record)>& take);

// What a reader derives from tables (a list's summaries of every record), each as last derived
// with the change stamp it was read at, kept for the process. Any thread may call Get.
template <typename Value>
class LKeptByStamp {
 public:
  // The value of tableFolder: the kept one while the table's stamp stands, else what read returns
  // (a shared pointer, null when the table cannot be read), kept unless a reader that started later
  // kept a newer one meanwhile. Null when the stamp cannot be read or read fails.
  template <typename Read>
  std::shared_ptr<const Value> Get(const char* tableFolder, Read read) {
    return GetAs(tableFolder, tableFolder, read);
  }
  // The same for one of several values derived from tableFolder, kept under name (a range of its
  // records). Past a few dozen names what was kept is dropped, so that the names a process meets
  // over its life keep no memory.
  template <typename Read>
  std::shared_ptr<const Value> GetAs(const char* tableFolder, const std::string& name, Read read) {
    // The stamp comes before the reading (see LReadTableChangeStamp).
    std::string epoch;
    unsigned long long count = 0;
    if (!LReadTableChangeStamp(tableFolder, epoch, count)) return nullptr;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      auto it = m_kept.find(name);
      if (it != m_kept.end() && it->second.count == count && it->second.epoch == epoch) return it->second.value;
    }
    std::shared_ptr<const Value> value = read();
    if (!value) return nullptr;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_kept.size() >= 64 && m_kept.find(name) == m_kept.end()) m_kept.clear();
    Entry& kept = m_kept[name];
    if (kept.value && kept.epoch == epoch && kept.count > count) return value;
    kept = {epoch, count, value};
    return value;
  }

 private:
  struct Entry {
    std::string epoch;
    unsigned long long count = 0;
    std::shared_ptr<const Value> value;
  };
  std::mutex m_mutex;
  std::unordered_map<std::string, Entry> m_kept;
};
