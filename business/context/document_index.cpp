// The terms of the document tables' look-up tables, their registration, and the two look-ups with
// their full-scan fallbacks.
#include "business/context/document_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

// The tables whose lists are filtered by period: their records carry month terms as well.
constexpr const char* kInvoiceTables[] = {"Invoices", "InvoicesDrafts", "Orders", "OrdersDrafts", "Quotes", "QuotesDrafts"};
// Month terms cannot be mistaken for a customer's: no typed name starts with a control byte.
constexpr char kMonthTermPrefix[] = "\x1fmonth ";
constexpr int kMaxIndexedMonths = 36;
// Every record of those tables has one dated term: the prefix, the month of its Date (nothing
// without one), a record separator, the stored Date, a unit separator and the stored Customer, so
// that a list in date order is read from the look-up table alone, a period's from its months.
constexpr char kDatedTermPrefix[] = "\x1f" "dated ";
constexpr char kDatedMonthMark = '\x1e';
constexpr char kDatedSeparator = '\x1f';
constexpr const char* kPayments = "Payments";
constexpr const char* kBills = "Bills";
constexpr const char* kSuppliers = "Suppliers";
// A supplier's terms: its Name lower-cased after the name prefix, for finding it by name, and its
// list summary (Balance, OldestDue and Name as stored), for the supplier list.
constexpr char kNameTermPrefix[] = "\x1fname ";
constexpr char kSummaryTermPrefix[] = "\x1fsummary ";
constexpr char kSummarySeparator = '\x1f';

constexpr const char* kBillPayments = "BillPayments";
constexpr const char* kChecks = "Checks";
constexpr const char* kCreditNotes = "CreditNotes";
constexpr const char* kItems = "Items";
constexpr const char* kCustomers = "Customers";
// The purchase orders: their figures terms, for their lists; a working draft's owner as well.
constexpr const char* kPurchaseOrders = "POrders";
constexpr const char* kPurchaseOrderDrafts = "POrdersDrafts";
// The recurring templates: their customer and figures terms, for the recurring lists.
constexpr const char* kRecurringTables[] = {"InvoicesRecurring", "OrdersRecurring"};
// A working draft's term: the prefix, then the owner its kLWorkingDraftField names.
constexpr char kWorkingTermPrefix[] = "\x1f" "working ";
// A figures term: the prefix, the record's month in the tables listed by period (else nothing), a
// record separator, then the record file text of the record's figure fields. A list of a period
// so reads the figures of its months alone.
constexpr char kFiguresTermPrefix[] = "\x1f" "figures ";
constexpr char kFiguresTextMark = '\x1e';
// The fields the figures carry, in byte order, and every field whose name starts with TaxAmount.
constexpr const char* kFigureFields[] = {
    "Amount",           "AmountPaid",       "AmountRefunded",   "BillAmounts",      "BillNumber",       "BillPaymentMethod",
    "Customer",         "CustomerPO",       "Date",             "DueDate",          "InvoiceAmounts",   "InvoiceNumber",
    "InvoiceNumbers",   "IsDraft",          "IsRefund",         "JournalTxnRef",    "LinkedPONumbers",  "OrderNumber",
    "PayRefNumber",     "PaymentMethod",    "PaymentTerms",     "PaymentTermsDays", "QuoteNumber",      "RecurInterval",
    "RecurLast",        "RecurStart",       "RecurUpdatePrices", "ReferenceText",    "SalesPerson",      "ShippingCosts",
    "Status",           "Supplier",         "TaxRate",          "Total",            "WorkingDraftOf",
};

std::string LowerAscii(const char* text) {
  std::string lower(text ? text : "");
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void CustomerTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString customer;
  record.GetString("Customer", "", customer);
  if (!customer.IsEmpty()) terms.push_back(LowerAscii(customer.c_str()));
}

// The month of a day as the list filter reads it (local midnight of the parsed date): "YYYY-MM".
std::string MonthOf(LTime time) {
  LShortString text;
  LFormatDate(time, text);
  return std::string(text.c_str()).substr(0, 7);
}

std::string MonthTerm(LTime time) { return kMonthTermPrefix + MonthOf(time); }

// The month of the record's stored Date; "" when it has no date.
std::string RecordMonth(const LDataRecord& record) {
  LShortString date;
  record.GetString("Date", "", date);
  LTime time = 0;
  if (!date.IsEmpty()) LParseDateTime(&time, date.c_str(), "00:00:00");
  return time > 0 ? MonthOf(time) : std::string();
}

// The month term of the record's Date, when it has a date.
void AddMonthTerm(const LDataRecord& record, std::vector<std::string>& terms) {
  const std::string month = RecordMonth(record);
  if (!month.empty()) terms.push_back(kMonthTermPrefix + month);
}

// Calls each with the day of the first of every month from start to end (stored date texts),
// until it returns false. False when either text is not a date, the range spans 36 months or more
// or each refused a month; an end before the start calls nothing (true).
template <typename Each>
bool ForEachMonthIn(const char* start, const char* end, const Each& each) {
  if (!start || !*start || !end || !*end) return false;
  if (!LIsValidDateText(start) || !LIsValidDateText(end)) return false;
  LTime first = 0, last = 0;
  LParseDateTime(&first, start, "00:00:00");
  LParseDateTime(&last, end, "00:00:00");
  if (first <= 0 || last <= 0) return false;
  if (last < first) return true;  // an empty range
  int year = 0, month = 0, lastYear = 0, lastMonth = 0;
  if (sscanf(start, "%d-%d", &year, &month) != 2 || sscanf(end, "%d-%d", &lastYear, &lastMonth) != 2) return false;
  if ((lastYear - year) * 12 + (lastMonth - month) >= kMaxIndexedMonths) return false;
  while (year < lastYear || (year == lastYear && month <= lastMonth)) {
    LTime day = 0;
    if (LMakeTime(&day, year, month, 1, 0, 0, 0) < 0 || !each(day)) return false;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return true;
}

void InvoiceTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  CustomerTerms(record, terms);
  AddMonthTerm(record, terms);
  LShortString date, customer;
  record.GetString("Date", "", date);
  record.GetString("Customer", "", customer);
  std::string dated(kDatedTermPrefix);
  dated += RecordMonth(record);
  dated += kDatedMonthMark;
  dated += date.c_str();
  dated += kDatedSeparator;
  dated += customer.c_str();
  terms.push_back(std::move(dated));
}

bool IsFigureField(const char* name) {
  if (strncmp(name, "TaxAmount", 9) == 0) return true;
  return std::binary_search(std::begin(kFigureFields), std::end(kFigureFields), name,
                            [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// The fields of a customer that the customer list shows, which the Customers table's figures carry
// instead.
bool IsCustomerFigureField(const char* name) {
  static const char* const kCustomerFields[] = {"Active",    "Balance", "Group",           "LastInvoice",
                                                "OldestDue", "Phone",   "PreferredMethod", "SalesPerson"};
  return std::binary_search(std::begin(kCustomerFields), std::end(kCustomerFields), name,
                            [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// The fields of an item that its list shows, which the Items table's figures carry instead.
bool IsItemFigureField(const char* name) {
  static const char* const kItemFields[] = {"Cost",     "CostDigits", "Description", "LastUsed",    "ManageInventory",
                                            "Quantity", "TaxRate",    "Value",       "ValueDigits", "WarnQuantity"};
  return std::binary_search(std::begin(kItemFields), std::end(kItemFields), name,
                            [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// The fields of a cheque that its list shows, which the Checks table's figures carry instead.
bool IsChequeFigureField(const char* name) {
  static const char* const kChequeFields[] = {"CheckNumber", "Customer", "Date", "ReferenceNumber", "Status", "Total"};
  return std::binary_search(std::begin(kChequeFields), std::end(kChequeFields), name,
                            [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// The record's figure fields (each name's first live field, as the getters read it) and the count
// of all its live fields, as one record text, after its month when byMonth is set.
template <bool byMonth, bool (*isFigureField)(const char*) = IsFigureField>
void AddFiguresTerm(const LDataRecord& record, std::vector<std::string>& terms) {
  LDataRecord figures;
  int count = 0;
  for (const LDataField* field = record.FirstField(); field; field = field->m_next) {
    if (!field->IsLive()) continue;
    ++count;
    if (field->m_binary || !isFigureField(field->m_name) || figures.HasField(field->m_name)) continue;
    figures.AppendField(field->m_name)->m_value.Assign(field->m_value);
  }
  figures.AppendField(kLFiguresFieldCount)->m_value.AssignText(std::to_string(count));
  LLongString text;
  LAppendRecordText(text, figures);
  std::string term(kFiguresTermPrefix);
  if (byMonth) term += RecordMonth(record);
  term += kFiguresTextMark;
  term.append(text.View());
  terms.push_back(std::move(term));
}

// The date orders of the tables (never destroyed: readers may run while the process exits).
LKeptByStamp<std::vector<LDatedDocument>>& DateOrders() {
  static auto* orders = new LKeptByStamp<std::vector<LDatedDocument>>;
  return *orders;
}

// A summary term: its prefix, the name that owns the record (a bill's Supplier, an invoice's
// Customer) lower-cased, a separator and the record text of the fields that a payment's spread,
// the owner's oldest due date and the payment windows read, as stored (a field the record lacks
// is left out). The owner's records are so read from the look-up table alone.
constexpr char kBillSummaryPrefix[] = "\x1f" "bill ";
constexpr const char* kBillSummaryFields[] = {"Supplier", "Date", "DueDate", "PaymentTerms", "PaymentTermsDays",
                                              "Total", "AmountPaid", "BillPaymentTermsDays"};
constexpr char kInvoiceSummaryPrefix[] = "\x1f" "invoice ";
constexpr const char* kInvoiceSummaryFields[] = {"Customer", "Date",       "PaymentTerms",   "PaymentTermsDays",
                                                 "Total",    "AmountPaid", "AmountRefunded", "IsDraft"};

std::string SummaryTermPrefix(const char* prefix, const char* owner) {
  return prefix + LowerAscii(owner) + kDatedSeparator;
}

template <size_t N>
void AddSummaryTerm(const LDataRecord& record, const char* owner, const char* prefix, const char* const (&fields)[N],
                    std::vector<std::string>& terms) {
  LDataRecord summary;
  LLongString text;
  for (const char* name : fields) {
    if (!record.HasField(name)) continue;
    record.GetLongString(name, "", text);
    summary.SetString(name, text.View());
  }
  text.Clear();
  LAppendRecordText(text, summary);
  terms.push_back(SummaryTermPrefix(prefix, owner) + text.c_str());
}

void SupplierTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString supplier;
  record.GetString("Supplier", "", supplier);
  if (supplier.IsEmpty()) return;
  terms.push_back(LowerAscii(supplier.c_str()));
  AddSummaryTerm(record, supplier.c_str(), kBillSummaryPrefix, kBillSummaryFields, terms);
}

// The terms of a recorded invoice: those of every dated document and its summary for its
// customer's payments.
void RecordedInvoiceTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  InvoiceTerms(record, terms);
  LShortString customer;
  record.GetString("Customer", "", customer);
  if (!customer.IsEmpty()) AddSummaryTerm(record, customer.c_str(), kInvoiceSummaryPrefix, kInvoiceSummaryFields, terms);
}

// Hands each the summaries of owner's records in tableFolder, in key order, as unbound records
// keyed as the records; false when the look-up table cannot be used.
bool ForEachSummaryOf(const char* tableFolder, const char* prefix, const char* owner,
                      const std::function<void(const char* key, const LDataRecord& fields)>& each) {
  if (!tableFolder || !*tableFolder || !owner || !*owner) return false;
  const std::string start = SummaryTermPrefix(prefix, owner);
  std::vector<std::pair<std::string, std::string>> entries;
  if (!LFindIndexedRange(tableFolder, start, entries)) return false;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return LRecordKeyBefore(a.second, b.second); });
  for (const auto& [term, key] : entries) {
    LDataRecord fields;
    if (!LParseRecordText(std::string_view(term).substr(start.size()), &fields)) continue;
    fields.SetKeys(key.c_str(), key.c_str());
    each(key.c_str(), fields);
  }
  return true;
}

void SupplierRecordTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString name, oldestDue;
  record.GetString("Name", "", name);
  record.GetString("OldestDue", "", oldestDue);
  if (!name.IsEmpty()) terms.push_back(kNameTermPrefix + LowerAscii(name.c_str()));
  std::string summary(kSummaryTermPrefix);
  summary += std::to_string(record.GetInt64("Balance", 0));
  summary += kSummarySeparator;
  summary += oldestDue.c_str();
  summary += kSummarySeparator;
  summary += name.c_str();
  terms.push_back(std::move(summary));
}

// The supplier summaries of the supplier tables.
LKeptByStamp<std::vector<LSupplierSummary>>& KeptSummaries() {
  static auto* kept = new LKeptByStamp<std::vector<LSupplierSummary>>;
  return *kept;
}

// A payment's customer as a term of its own kind: a comma never stands in an invoice number.
std::string PaymentCustomerTerm(const char* customer) {
  std::string term(1, ',');
  term += LowerAscii(customer);
  return term;
}

// The fields of InvoiceNumber as LCsvListContains reads them, the customer and the month.
void PaymentTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LLongString numbers;
  record.GetLongString("InvoiceNumber", "", numbers);
  for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next())
    if (*t.Field()) terms.push_back(LowerAscii(t.Field()));
  LShortString customer;
  record.GetString("Customer", "", customer);
  if (!customer.IsEmpty()) terms.push_back(PaymentCustomerTerm(customer.c_str()));
  AddMonthTerm(record, terms);
}

// The terms of Base and the record's figures term.
template <LTableIndexTerms Base, bool byMonth = false>
void WithFiguresTerm(const LDataRecord& record, std::vector<std::string>& terms) {
  Base(record, terms);
  AddFiguresTerm<byMonth>(record, terms);
}

void WorkingDraftTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString owner;
  record.GetString(kLWorkingDraftField, "", owner);
  if (!owner.IsEmpty()) terms.push_back(kWorkingTermPrefix + std::string(owner.c_str()));
}

// The terms of a drafts table of invoices, orders or quotes: a recorded one's and the owner of a
// working draft.
void DraftTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  WithFiguresTerm<InvoiceTerms, true>(record, terms);
  WorkingDraftTerms(record, terms);
}

// The keys of the records of folder that terms gives term, by a full scan, in key order.
void ScanForTerm(const char* folder, LTableIndexTerms terms, const std::string& term, std::vector<std::string>& keys) {
  keys.clear();
  if (!folder || !*folder) return;
  LDataRecord record;
  LDataRecordIterator scan(folder, &record);
  std::vector<std::string> found;
  for (; record.IsBound(); scan.Next(&record)) {
    found.clear();
    terms(record, found);
    if (std::find(found.begin(), found.end(), term) != found.end()) keys.emplace_back(record.Key());
  }
  std::stable_sort(keys.begin(), keys.end(), LRecordKeyBefore);
}

void FindTerm(const char* folder, LTableIndexTerms terms, const std::string& term, std::vector<std::string>& keys) {
  keys.clear();
  if (!folder || !*folder || term.empty()) return;
  if (!LFindIndexedKeys(folder, term, keys)) ScanForTerm(folder, terms, term, keys);
}

void FindKeys(const char* folder, LTableIndexTerms terms, const char* value, std::vector<std::string>& keys) {
  keys.clear();
  if (!folder || !*folder || !value || !*value) return;
  if (*value == kMonthTermPrefix[0]) {  // never a month's invoices for a name that looks like one
    ScanForTerm(folder, terms, LowerAscii(value), keys);
    return;
  }
  FindTerm(folder, terms, LowerAscii(value), keys);
}

}  // namespace

LTableIndexTerms LDocumentIndexTerms(const char* tableName) {
  if (!tableName) return nullptr;
  for (const char* table : kInvoiceTables)
    if (strcmp(tableName, table) == 0) {
      if (strstr(table, "Drafts")) return DraftTerms;
      return strcmp(table, "Invoices") == 0 ? WithFiguresTerm<RecordedInvoiceTerms, true> : WithFiguresTerm<InvoiceTerms, true>;
    }
  for (const char* table : kRecurringTables)
    if (strcmp(tableName, table) == 0) return WithFiguresTerm<CustomerTerms>;
  const struct {
    const char* table;
    LTableIndexTerms terms;
  } others[] = {{kCreditNotes, WithFiguresTerm<CustomerTerms>},
                {kPayments, WithFiguresTerm<PaymentTerms, true>},
                {kBills, WithFiguresTerm<SupplierTerms>},
                {kBillPayments, AddFiguresTerm<false>},
                {kChecks, AddFiguresTerm<false, IsChequeFigureField>},
                {kItems, AddFiguresTerm<false, IsItemFigureField>},
                {kCustomers, AddFiguresTerm<false, IsCustomerFigureField>},
                {kPurchaseOrders, AddFiguresTerm<false>},
                {kPurchaseOrderDrafts, WithFiguresTerm<WorkingDraftTerms>},
                {kSuppliers, SupplierRecordTerms}};
  for (const auto& other : others)
    if (strcmp(tableName, other.table) == 0) return other.terms;
  return nullptr;
}

void LRegisterDocumentIndexes() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* table : kInvoiceTables) LRegisterTableIndex(table, LDocumentIndexTerms(table));
    for (const char* table : kRecurringTables) LRegisterTableIndex(table, LDocumentIndexTerms(table));
    for (const char* table :
         {kCreditNotes, kPayments, kBills, kBillPayments, kChecks, kItems, kCustomers, kSuppliers,
          kPurchaseOrders, kPurchaseOrderDrafts})
      LRegisterTableIndex(table, LDocumentIndexTerms(table));
  });
}

void ListCustomerDocumentKeys(const char* tableFolder, const char* customer, std::vector<std::string>& keys) {
  FindKeys(tableFolder, CustomerTerms, customer, keys);
}

void ListInvoicePaymentKeys(const char* paymentsFolder, const char* number, std::vector<std::string>& keys) {
  FindKeys(paymentsFolder, PaymentTerms, number, keys);
}

void ListCustomerPaymentKeys(const char* paymentsFolder, const char* customer, std::vector<std::string>& keys) {
  keys.clear();
  if (!customer || !*customer) return;
  FindTerm(paymentsFolder, PaymentTerms, PaymentCustomerTerm(customer), keys);
}

void ListSupplierBillKeys(const char* billsFolder, const char* supplier, std::vector<std::string>& keys) {
  FindKeys(billsFolder, SupplierTerms, supplier, keys);
}

bool ListInvoiceKeysInMonths(const char* tableFolder, const char* start, const char* end,
                             std::vector<std::string>& keys) {
  keys.clear();
  if (!tableFolder || !*tableFolder) return false;
  std::vector<std::string> found;
  const bool listed = ForEachMonthIn(start, end, [&](LTime day) {
    if (!LFindIndexedKeys(tableFolder, MonthTerm(day), found)) return false;
    keys.insert(keys.end(), found.begin(), found.end());
    return true;
  });
  if (!listed) {
    keys.clear();
    return false;
  }
  std::stable_sort(keys.begin(), keys.end(), LRecordKeyBefore);
  return true;
}

namespace {

// How the reading in parts below makes room in a list and gathers its shares: a vector of items,
// or a figure list, whose texts each part keeps in blocks of its own (entries bytes of look-up
// text hold about textBytes of their texts).
template <typename Item>
void ReserveIndexedShare(std::vector<Item>& into, size_t entries, size_t) {
  into.reserve(into.size() + entries);
}
void ReserveIndexedShare(LFigureList& into, size_t entries, size_t textBytes) { into.Reserve(entries, textBytes); }
template <typename Item>
void TruncateIndexedList(std::vector<Item>& out, size_t count) {
  out.resize(count);
}
void TruncateIndexedList(LFigureList& out, size_t count) { out.Truncate(count); }
template <typename Item>
void TakeIndexedShare(std::vector<Item>& out, std::vector<Item>& share) {
  std::move(share.begin(), share.end(), std::back_inserter(out));
}
void TakeIndexedShare(LFigureList& out, LFigureList& share) { out.Append(std::move(share)); }

// Appends to out what make(part, term, key, into) makes of the entries of the terms of tableFolder
// that start with prefix, a long range read in parts at once: each part into a share of its own
// (part 0 straight into out), gathered into out in order. Each part makes room as its first entry
// shows how long the entries are, out for every part, so that nothing grows by copies and the
// shares are moved once. restart(parts) comes before the parts, whenever the reading starts over.
template <typename List, typename Restart, typename Make>
bool ReadIndexedInParts(const char* tableFolder, const std::string& prefix, List& out, const Restart& restart,
                        const Make& make, LIndexTailMark* mark = nullptr) {
  const size_t from = out.size();
  std::vector<List> shares;
  size_t parts = 1, partBytes = 0;
  const bool read = LForEachIndexedEntryInParts(
      tableFolder, prefix,
      [&](size_t count, size_t bytes) {
        TruncateIndexedList(out, from);
        shares.clear();
        shares.resize(count - 1);
        parts = count;
        partBytes = bytes;
        restart(count);
      },
      [&](size_t part, std::string_view term, std::string_view key) {
        List& into = part == 0 ? out : shares[part - 1];
        if (partBytes && into.size() == (part == 0 ? from : 0)) {
          // The look-up table holds an entry as its term and key, a few bytes more when escaped.
          const size_t room = partBytes / (term.size() + key.size() + 3) * 5 / 4 + 16;
          // A part may read a block more than the average, and the last one the later entries.
          ReserveIndexedShare(into, part == 0 ? room * parts : room, partBytes + partBytes / 8);
        }
        make(part, term, key, into);
      },
      mark);
  if (!read) return false;
  size_t total = out.size();
  for (const auto& share : shares) total += share.size();
  ReserveIndexedShare(out, total - out.size(), 0);
  for (auto& share : shares) TakeIndexedShare(out, share);
  return true;
}

// Appends the documents of the dated terms of tableFolder that start with prefix.
bool AppendDatedDocuments(const char* tableFolder, const std::string& prefix, std::vector<LDatedDocument>& documents) {
  // Many documents share a date: each part reads each date text once.
  std::vector<std::unordered_map<std::string, std::pair<int64_t, LTime>>> days;
  return ReadIndexedInParts(
      tableFolder, prefix, documents, [&](size_t parts) { days.assign(parts, {}); },
      [&](size_t part, std::string_view text, std::string_view key, std::vector<LDatedDocument>& into) {
        const size_t month = text.find(kDatedMonthMark, sizeof kDatedTermPrefix - 1);
        const size_t separator = month == std::string_view::npos ? month : text.find(kDatedSeparator, month + 1);
        if (separator == std::string_view::npos) return;
        const std::string date(text.substr(month + 1, separator - month - 1));
        auto day = days[part].find(date);
        if (day == days[part].end()) {
          LTime time = 0;
          LParseDateTime(&time, date.c_str(), "00:00:00");
          day = days[part].emplace(date, std::pair{LParseDigitsInText(date.c_str()), time}).first;
        }
        LDatedDocument& document = into.emplace_back();
        document.dateOrder = day->second.first;
        document.day = day->second.second;
        document.customer.assign(text.substr(separator + 1));
        document.key.assign(key);
      });
}

// A key's place in the key order as far as its length (up to 254) and first seven bytes tell.
uint64_t DatedKeyHead(const std::string& key) {
  uint64_t head = static_cast<uint64_t>(std::min<size_t>(key.size(), 255)) << 56;
  for (size_t i = 0; i < 7 && i < key.size(); ++i)
    head |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * (6 - i));
  return head;
}

// Orders the documents by date, those of one date by key. What is sorted is a small entry a
// document (its date, its key's head, its place), so the documents themselves move once.
void SortByDate(std::vector<LDatedDocument>& documents) {
  struct Place {
    int64_t date;
    uint64_t keyHead;
    uint32_t at;
  };
  std::vector<Place> order(documents.size());
  for (size_t i = 0; i < documents.size(); ++i)
    order[i] = {documents[i].dateOrder, DatedKeyHead(documents[i].key), static_cast<uint32_t>(i)};
  const auto before = [&documents](const Place& a, const Place& b) {
    if (a.date != b.date) return a.date < b.date;
    // Heads of keys of 255 bytes or more tell nothing of their order; others differ as their keys do.
    if (a.keyHead != b.keyHead && (a.keyHead >> 56 != 255 || b.keyHead >> 56 != 255)) return a.keyHead < b.keyHead;
    return LRecordKeyBefore(documents[a.at].key, documents[b.at].key);
  };
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::sort(order.begin(), order.end(), before);
  std::vector<LDatedDocument> sorted;
  sorted.reserve(documents.size());
  for (const Place& place : order) sorted.push_back(std::move(documents[place.at]));
  documents.swap(sorted);
}

}  // namespace

std::shared_ptr<const std::vector<LDatedDocument>> LDocumentsInDateOrder(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return nullptr;
  return DateOrders().Get(tableFolder, [tableFolder]() -> std::shared_ptr<const std::vector<LDatedDocument>> {
    auto documents = std::make_shared<std::vector<LDatedDocument>>();
    if (!AppendDatedDocuments(tableFolder, kDatedTermPrefix, *documents)) return nullptr;
    SortByDate(*documents);
    return documents;
  });
}

std::shared_ptr<const std::vector<LDatedDocument>> LDocumentsOfMonthsInDateOrder(const char* tableFolder,
                                                                                const char* start, const char* end) {
  if (!tableFolder || !*tableFolder) return nullptr;
  auto documents = std::make_shared<std::vector<LDatedDocument>>();
  const bool read = ForEachMonthIn(start, end, [&](LTime day) {
    return AppendDatedDocuments(tableFolder, kDatedTermPrefix + MonthOf(day) + kDatedMonthMark, *documents);
  });
  if (!read) return nullptr;
  SortByDate(*documents);
  return documents;
}

bool LFindNamedRecordKeys(const char* tableFolder, const char* name, std::vector<std::string>& keys) {
  keys.clear();
  if (!tableFolder || !*tableFolder || !name || !*name) return false;
  return LFindIndexedKeys(tableFolder, kNameTermPrefix + LowerAscii(name), keys);
}

std::shared_ptr<const std::vector<LSupplierSummary>> LSupplierSummariesOf(const char* suppliersFolder) {
  if (!suppliersFolder || !*suppliersFolder) return nullptr;
  return KeptSummaries().Get(suppliersFolder, [suppliersFolder]()
                                                  -> std::shared_ptr<const std::vector<LSupplierSummary>> {
    std::vector<std::pair<std::string, std::string>> entries;
    if (!LFindIndexedRange(suppliersFolder, kSummaryTermPrefix, entries)) return nullptr;
    auto suppliers = std::make_shared<std::vector<LSupplierSummary>>();
    suppliers->reserve(entries.size());
    const size_t prefix = sizeof kSummaryTermPrefix - 1;
    for (auto& [term, key] : entries) {
      const size_t first = term.find(kSummarySeparator, prefix);
      const size_t second = first == std::string::npos ? first : term.find(kSummarySeparator, first + 1);
      if (second == std::string::npos) continue;
      LSupplierSummary supplier;
      supplier.key = std::move(key);
      supplier.balance = LParseInt64(term.substr(prefix, first - prefix).c_str());
      supplier.oldestDue = term.substr(first + 1, second - first - 1);
      supplier.name = term.substr(second + 1);
      suppliers->push_back(std::move(supplier));
    }
    std::stable_sort(suppliers->begin(), suppliers->end(), [](const LSupplierSummary& a, const LSupplierSummary& b) {
      return LRecordKeyBefore(a.key, b.key);
    });
    return suppliers;
  });
}

bool LForEachSupplierBillSummary(const char* billsFolder, const char* supplier,
                                 const std::function<void(const char* key, const LDataRecord& fields)>& each) {
  return ForEachSummaryOf(billsFolder, kBillSummaryPrefix, supplier, each);
}

bool LForEachCustomerInvoiceSummary(const char* invoicesFolder, const char* customer,
                                    const std::function<void(const char* key, const LDataRecord& fields)>& each) {
  const char* table = invoicesFolder ? strrchr(invoicesFolder, '/') : nullptr;
  if (!table || strcmp(table + 1, "Invoices") != 0) return false;  // only Invoices keeps the summaries
  return ForEachSummaryOf(invoicesFolder, kInvoiceSummaryPrefix, customer, each);
}

namespace {

// The record text of a figures term, after its month's mark; false when the term has no mark.
bool FiguresTextOfTerm(std::string_view term, std::string_view& text) {
  const size_t mark = term.find(kFiguresTextMark, sizeof kFiguresTermPrefix - 1);
  if (mark == std::string_view::npos) return false;
  text = term.substr(mark + 1);
  return true;
}

// Appends the figures of the figures terms that start with prefix to figures: each figure's text
// is copied once from the term as it is read, into the blocks of its part.
bool AppendFiguresOf(const char* tableFolder, const std::string& prefix, LFigureList& figures,
                     LIndexTailMark* mark = nullptr) {
  return ReadIndexedInParts(
      tableFolder, prefix, figures, [](size_t) {},
      [](size_t, std::string_view term, std::string_view key, LFigureList& into) {
        std::string_view text;
        if (FiguresTextOfTerm(term, text)) into.Add(key, text);
      },
      mark);
}

}  // namespace

bool LForEachDocumentFiguresInParts(
    const char* tableFolder, const std::function<void(size_t parts, size_t partBytes)>& restart,
    const std::function<void(size_t part, std::string_view key, std::string_view text)>& each) {
  if (!tableFolder || !*tableFolder) return false;
  return LForEachIndexedEntryInParts(tableFolder, kFiguresTermPrefix, restart,
                                     [&each](size_t part, std::string_view term, std::string_view key) {
                                       std::string_view text;
                                       if (FiguresTextOfTerm(term, text)) each(part, key, text);
                                     });
}

void LFigureList::Append(LFigureList&& other) {
  if (&other == this) return;
  m_entries.reserve(m_entries.size() + other.m_entries.size());
  std::move(other.m_entries.begin(), other.m_entries.end(), std::back_inserter(m_entries));
  other.m_entries.clear();
  m_held.insert(m_held.end(), other.m_held.begin(), other.m_held.end());
  other.m_held.clear();
  if (other.m_texts) {
    // Texts another list holds too are held; others are taken.
    if (other.m_texts.use_count() > 1) m_held.push_back(std::move(other.m_texts));
    else Texts().Take(std::move(*other.m_texts));
    other.m_texts.reset();
  }
}

bool LReadDocumentFigures(const char* tableFolder, LFigureList& figures) {
  figures.clear();
  if (!tableFolder || !*tableFolder) return false;
  return AppendFiguresOf(tableFolder, kFiguresTermPrefix, figures);
}

bool LReadDocumentFiguresInMonths(const char* tableFolder, const char* start, const char* end,
                                  LFigureList& figures) {
  figures.clear();
  if (!tableFolder || !*tableFolder) return false;
  const bool read = ForEachMonthIn(start, end, [&](LTime day) {
    return AppendFiguresOf(tableFolder, kFiguresTermPrefix + MonthOf(day) + kFiguresTextMark, figures);
  });
  if (!read) figures.clear();
  return read;
}

namespace {

// The figures of every record of a table as the lists read them, with the change stamp and the
// place in the look-up file they stand for.
struct KeptFigures {
  std::string epoch;
  unsigned long long count = 0;
  LIndexTailMark mark;
  std::shared_ptr<const LFigureList> figures;
};

// Of every table read (never destroyed: readers may run while the process exits).
std::mutex g_keptFiguresMutex;
std::unordered_map<std::string, KeptFigures>& KeptListFigures() {
  static auto* kept = new std::unordered_map<std::string, KeptFigures>;
  return *kept;
}

// A list made of before with the figures differences changes (each: present, the figures text,
// the key) applied in order, in key order; its unchanged entries' texts are before's. Before's
// texts are held, not copied, so a list follows a run of edits at the cost of their own texts.
std::shared_ptr<const LFigureList> FiguresAfterChanges(
    const LFigureList& before, const std::vector<std::pair<bool, std::pair<std::string, std::string>>>& changes) {
  // Each changed key's last word: its text, or none once removed.
  std::unordered_map<std::string, std::pair<bool, std::string>> last;
  for (const auto& [present, change] : changes) {
    const auto& [text, key] = change;
    auto& word = last[key];
    if (present) word = {true, text};
    else if (!word.first || word.second == text) word = {false, std::string()};
  }
  std::vector<const std::string*> changed;
  changed.reserve(last.size());
  for (const auto& [key, word] : last) changed.push_back(&key);
  std::sort(changed.begin(), changed.end(), [](const std::string* a, const std::string* b) { return LRecordKeyBefore(*a, *b); });
  auto after = std::make_shared<LFigureList>();
  after->HoldTextsOf(before);
  const std::vector<const LDocumentFigures*> order = LFiguresInKeyOrder(before);
  after->Reserve(order.size() + changed.size(), 0);
  size_t next = 0;
  const auto addChanged = [&](const std::string& key) {
    const auto& word = last.at(key);
    if (word.first) after->Add(key, word.second);
  };
  for (const LDocumentFigures* entry : order) {
    while (next < changed.size() && LRecordKeyBefore(*changed[next], entry->key)) addChanged(*changed[next++]);
    if (next < changed.size() && *changed[next] == entry->key) {
      addChanged(*changed[next++]);
      continue;
    }
    after->AddHeld(entry->key, entry->text);
  }
  while (next < changed.size()) addChanged(*changed[next++]);
  return after;
}

// A list follows the edits of a table from the list first read through this many of them, then
// is read whole again, so that the texts it holds stay few.
constexpr size_t kFollowedFigureEdits = 32;

}  // namespace

std::shared_ptr<const LFigureList> LReadListFigures(const char* tableFolder, const char* start, const char* end) {
  auto figures = std::make_shared<LFigureList>();
  if (!tableFolder || !*tableFolder) return figures;
  if (start && end && LReadDocumentFiguresInMonths(tableFolder, start, end, *figures)) return figures;
  if (auto kept = LReadKeptListFigures(tableFolder)) return kept;
  figures->clear();
  LLongString text;
  for (LDataTableScan scan(tableFolder); scan.Record().IsBound(); scan.Next()) {
    text.Clear();
    LAppendRecordText(text, scan.Record());
    figures->Add(scan.Record().Key(), text.View());
  }
  return figures;
}

std::shared_ptr<const LFigureList> LReadKeptListFigures(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return nullptr;
  // What the open store step of this thread changes of the table is this thread's alone: such an
  // answer is never kept.
  std::vector<std::pair<std::string, const LLongString*>> changing;
  LListKeptRecords(tableFolder, changing);
  if (!changing.empty()) {
    auto figures = std::make_shared<LFigureList>();
    if (!LReadDocumentFigures(tableFolder, *figures)) return nullptr;
    return figures;
  }
  // The stamp comes before the reading (see LReadTableChangeStamp).
  KeptFigures read;
  if (!LReadTableChangeStamp(tableFolder, read.epoch, read.count)) return nullptr;
  KeptFigures before;
  {
    std::lock_guard<std::mutex> guard(g_keptFiguresMutex);
    auto it = KeptListFigures().find(tableFolder);
    if (it != KeptListFigures().end()) {
      if (it->second.count == read.count && it->second.epoch == read.epoch) return it->second.figures;
      before = it->second;
    }
  }
  // A table changed by saves since it was read: the kept figures take in the differences the saves
  // appended to its look-up table, and only those.
  if (before.figures && before.mark.IsSet() && before.figures->HeldTextCount() < kFollowedFigureEdits) {
    std::vector<std::pair<bool, std::pair<std::string, std::string>>> changes;
    LIndexTailMark mark = before.mark;
    if (LForEachIndexedChangeSince(tableFolder, kFiguresTermPrefix, mark,
                                   [&](bool present, std::string_view term, std::string_view key) {
                                     std::string_view text;
                                     if (FiguresTextOfTerm(term, text)) changes.push_back({present, {std::string(text), std::string(key)}});
                                   })) {
      read.figures = FiguresAfterChanges(*before.figures, changes);
      read.mark = mark;
    }
  }
  if (!read.figures) {
    auto figures = std::make_shared<LFigureList>();
    if (!AppendFiguresOf(tableFolder, kFiguresTermPrefix, *figures, &read.mark)) return nullptr;
    read.figures = std::move(figures);
  }
  // The figures stand for the table as the look-up file had it, which may be later than the stamp.
  if (read.mark.IsSet()) {
    read.epoch = read.mark.epoch;
    read.count = read.mark.count;
  }
  std::lock_guard<std::mutex> guard(g_keptFiguresMutex);
  KeptFigures& kept = KeptListFigures()[tableFolder];
  // A reader that started later may have kept newer figures meanwhile.
  if (!kept.figures || kept.epoch != read.epoch || kept.count <= read.count) kept = read;
  return read.figures;
}

std::vector<const LDocumentFigures*> LFiguresInKeyOrder(const LFigureList& figures) {
  std::vector<const LDocumentFigures*> order;
  order.reserve(figures.size());
  for (const LDocumentFigures& entry : figures) order.push_back(&entry);
  const auto before = [](const LDocumentFigures* a, const LDocumentFigures* b) { return LRecordKeyBefore(a->key, b->key); };
  // Figures read in key order already (a look-up table kept in it) are not sorted again.
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  return order;
}

bool LParseListedRecord(const LDocumentFigures& entry, LDataRecord& record) {
  record.Reset();
  if (!LParseRecordText(entry.text, &record)) return false;
  record.SetKeys(entry.key.c_str(), entry.key.c_str());
  return true;
}

void LForEachListedRecord(const char* tableFolder, const std::function<void(LDataRecord& record)>& take) {
  const auto figures = LReadListFigures(tableFolder, nullptr, nullptr);
  LDataRecord record;
  for (const LDocumentFigures* entry : LFiguresInKeyOrder(*figures))
    if (LParseListedRecord(*entry, record)) take(record);
}

bool LListWorkingDrafts(const char* draftsFolder, std::vector<std::pair<std::string, std::string>>& drafts) {
  drafts.clear();
  if (!draftsFolder || !*draftsFolder) return false;
  if (!LFindIndexedRange(draftsFolder, kWorkingTermPrefix, drafts)) return false;
  constexpr size_t prefix = sizeof kWorkingTermPrefix - 1;
  for (auto& [term, key] : drafts) {
    term.erase(0, prefix);
    std::swap(term, key);
  }
  return true;
}
