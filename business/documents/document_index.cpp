// The terms of the document tables' look-up tables, their registration, and the two look-ups with
// their full-scan fallbacks.
#include "business/documents/document_index.h"

#include <algorithm>
#include <mutex>

#include "foundation/files/csv.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"

namespace {

constexpr const char* kCustomerTables[] = {"Invoices", "Orders", "Quotes", "CreditNotes"};
constexpr const char* kPayments = "Payments";
constexpr const char* kBills = "Bills";

std::string LowerAscii(const char* text) {
  std::string lower(text ? text : "");
  // Only A to Z are folded; other bytes, such as those of accented letters, stay as they are.
  // Terms and searched values both pass through here, so they meet regardless of ASCII case. Null
  // becomes an empty string.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void CustomerTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString customer;
  record.GetString("Customer", "", customer);
  if (!customer.IsEmpty()) terms.push_back(LowerAscii(customer.c_str()));
}

void SupplierTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LShortString supplier;
  record.GetString("Supplier", "", supplier);
  if (!supplier.IsEmpty()) terms.push_back(LowerAscii(supplier.c_str()));
}

// A payment's customer as a term of its own kind: a comma never stands in an invoice number.
std::string PaymentCustomerTerm(const char* customer) { return "," + LowerAscii(customer); }

// The fields of InvoiceNumber as LCsvListContains reads them, and the customer.
void PaymentTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  // One payment can yield several terms: InvoiceNumber "A1,B2" with customer "Acme" gives "a1",
  // "b2" and ",acme". The leading comma keeps a customer called "105" apart from invoice 105.
  // Empty fields give no term.
  LLongString numbers;
  record.GetLongString("InvoiceNumber", "", numbers);
  for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next())
    if (*t.Field()) terms.push_back(LowerAscii(t.Field()));
  LShortString customer;
  record.GetString("Customer", "", customer);
  if (!customer.IsEmpty()) terms.push_back(PaymentCustomerTerm(customer.c_str()));
}

// The keys of the records of folder that terms gives term, by a full scan, in key order.
void ScanForTerm(const char* folder, LTableIndexTerms terms, const std::string& term, std::vector<std::string>& keys) {
  keys.clear();
  if (!folder || !*folder) return;
  LDataRecord record;
  LDataRecordIterator scan(folder, &record);
  std::vector<std::string> found;
  // The terms are produced by the same function the index is registered with, so the scan matches
  // records by the same rule as the index.
  for (; record.IsBound(); scan.Next(&record)) {
    found.clear();
    terms(record, found);
    if (std::find(found.begin(), found.end(), term) != found.end()) keys.emplace_back(record.Key());
  }
  // Shorter keys come first and equal lengths are compared by bytes, which puts plain numbers in
  // numeric order: "9", "10", "11".
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
}

void FindTerm(const char* folder, LTableIndexTerms terms, const std::string& term, std::vector<std::string>& keys) {
  keys.clear();
  if (!folder || !*folder || term.empty()) return;
  // The full scan runs only when the index can't answer. It is slower, but callers needn't know
  // which way was taken.
  if (!LFindIndexedKeys(folder, term, keys)) ScanForTerm(folder, terms, term, keys);
}

void FindKeys(const char* folder, LTableIndexTerms terms, const char* value, std::vector<std::string>& keys) {
  keys.clear();
  if (!value || !*value) return;
  FindTerm(folder, terms, LowerAscii(value), keys);
}

}  // namespace

void LRegisterDocumentIndexes() {
  static std::once_flag once;
  // Further calls do nothing, so it may be called from several places or threads. The term
  // functions given here must stay the same as those passed by the look-ups below, or index and
  // scan would disagree.
  std::call_once(once, [] {
    for (const char* table : kCustomerTables) LRegisterTableIndex(table, CustomerTerms);
    LRegisterTableIndex(kPayments, PaymentTerms);
    LRegisterTableIndex(kBills, SupplierTerms);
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
  // Goes past FindKeys because that would search for the bare name, which in this table stands for
  // an invoice number. The empty check above is needed since the comma alone would already make a
  // non-empty term.
  FindTerm(paymentsFolder, PaymentTerms, PaymentCustomerTerm(customer), keys);
}

void ListSupplierBillKeys(const char* billsFolder, const char* supplier, std::vector<std::string>& keys) {
  FindKeys(billsFolder, SupplierTerms, supplier, keys);
}
