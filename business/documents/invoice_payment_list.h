#pragma once
// The outstanding-invoice list of a customer payment or refund: the customer's recorded invoices
// with what is owed on each, in payment order (invoices the payment already applies to first, then
// unpaid ones oldest due first, then paid ones latest due first), spread automatically or by hand,
// with the order in which the user edited the rows so that a smaller payment is taken from the
// rows edited longest ago first. Also the reading of a payment's per-invoice lists, and the bill
// twin of the list used by bill payments.
//
// Amounts are int64 minor units. A list belongs to the thread that made it, with its business.

#include <cstdint>

#include <algorithm>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/list.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LInvoiceRecord;

// The order in which the user edited a list's rows, most recently edited first: a payment that
// is too small for what was applied keeps the latest edits whole and takes from the older ones.
template <typename Entry>
class LPaymentEditOrder {
 public:
  // Every entry of the list from head, ranked in list order (the first ranks highest).
  void Build(Entry* head) {
    m_nodes.clear();
    for (Entry* e = head; e; e = e->next) m_nodes.push_back({e, 0});
    m_highest = static_cast<int32_t>(m_nodes.size());
    int32_t rank = m_highest;
    for (Node& node : m_nodes) node.rank = rank--;
  }
  void Clear() {
    m_nodes.clear();
    m_highest = 0;
  }
  // Makes entry the most recently edited one; an entry not in the order changes nothing.
  void MarkEdited(const Entry* entry) {
    auto it = std::find_if(m_nodes.begin(), m_nodes.end(), [entry](const Node& n) { return n.entry == entry; });
    if (it == m_nodes.end() || it->rank == m_highest) return;
    it->rank = ++m_highest;
    std::stable_sort(m_nodes.begin(), m_nodes.end(), [](const Node& a, const Node& b) { return a.rank > b.rank; });
  }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Node& node : m_nodes) visit(*node.entry);
  }

 private:
  struct Node {
    Entry* entry;
    int32_t rank;
  };
  std::vector<Node> m_nodes;
  int32_t m_highest = 0;
};

struct LInvoicePaymentEntry {
  LInvoicePaymentEntry* next = nullptr;
  LShortString number;   // the invoice number (record key)
  LTime date = 0;        // Date at 00:00:00 local time
  LTime dueDate = 0;     // LDocumentRecord::GetDueDate
  int64_t total = 0;
  int64_t paid = 0;
  int64_t applied = 0;   // of the current payment; starts as the preselected amount
  int64_t refunded = 0;
  int64_t refundApplied = 0;  // of the current refund; starts equal to refunded
  int64_t preselected = 0;    // what the payment being edited already applies to this invoice

  bool IsPaid() const { return paid >= total; }
  // Payment order; a strict weak ordering (equal only for equal numbers and due dates).
  static bool ComesBefore(const LInvoicePaymentEntry& a, const LInvoicePaymentEntry& b);
};

class LInvoicePaymentList {
 public:
  explicit LInvoicePaymentList(LProfile* profile) : m_profile(profile) {}
  LInvoicePaymentList(const LInvoicePaymentList&) = delete;
  LInvoicePaymentList& operator=(const LInvoicePaymentList&) = delete;
  ~LInvoicePaymentList();

  // All invoices of the customer (old paid ones cut), with a fresh edit order.
  void LoadForCustomer(const char* customer);
  // The payment's own invoices first, preselected with its amounts, then the customer's others.
  void LoadForPayment(LDataRecord* payment);
  // The customer's invoices that are not paid in full, sorted; no cut, no edit order.
  void Load(const char* customer);
  // The invoices of a comma list of numbers that exist, sorted.
  void LoadNumbers(const char* numbers);

  // Spreads amount over the entries in list order, each taking at most what is owed (refund flag:
  // what is not yet refunded); once it is used up every further entry gets 0 applied and 0
  // refund applied.
  void Distribute(int64_t amount, bool refund);
  // Sets the applied (refund applied) amount of the first entry of number and makes it the most
  // recently edited one. A number that is not listed changes nothing.
  void SetAppliedAmount(const char* number, int64_t amount);
  void SetRefundAmount(const char* number, int64_t amount);
  // Takes amount through the entries in edit order, most recently edited first: each keeps at most
  // what remains; once nothing remains every further entry gets 0 applied and 0 refund applied.
  void ClampInEditOrder(int64_t amount, bool refund);

  void RemoveAll();
  void ClearEditOrder();
  void Sort();
  // Every customer invoice with a non-zero Total whose number is not in exclude becomes an entry;
  // then sorts and cuts old paid invoices.
  void AddCustomerInvoices(const char* customer, const char* exclude);
  void BuildEditOrder();

  LInvoicePaymentEntry* First() const { return m_entries.First(); }
  LInvoicePaymentEntry* Find(const char* number) const;
  size_t Count() const;
  // The entries in edit order, most recently edited first (for callers and tests).
  template <typename Visit>
  void ForEachInEditOrder(Visit visit) const {
    m_editOrder.ForEach(visit);
  }

 private:

  // A new entry from a loaded invoice, pushed at the head.
  LInvoicePaymentEntry* Push(LInvoiceRecord& invoice, int64_t preselected);
  // Pushes every invoice of the customer with a non-zero Total for which keep(invoice) is true.
  template <typename Keep>
  void PushCustomerInvoices(const char* customer, Keep keep);
  void CutOldPaid();

  LList<LInvoicePaymentEntry> m_entries;
  LProfile* m_profile;
  LPaymentEditOrder<LInvoicePaymentEntry> m_editOrder;
};

// The keys of the customer payments (table Payments) whose invoice list holds the invoice's
// number, as a comma list in key order. Reads only the payments that name the invoice.
void ListPaymentsForInvoice(LProfile* profile, LInvoiceRecord* invoice, LLongString& out);
// The invoice numbers a payment applies to (InvoiceNumber). An older payment without
// InvoiceAmounts is first converted (SplitPaymentOverInvoices) and committed.
void GetPaymentInvoiceNumbers(LDataRecord* payment, LLongString& out, LProfile* profile);
// The amounts per invoice (InvoiceAmounts), converting an older payment first.
void GetPaymentInvoiceAmounts(LDataRecord* payment, LLongString& out, LProfile* profile);
// Converts an older payment without InvoiceAmounts: Amount is spread over the invoices of its
// InvoiceNumber list in order, each taking at most its Total (an invoice that no longer exists
// takes 0); both lists are stored and the payment committed, and both are output. False when the
// commit failed (the lists are still output).
bool SplitPaymentOverInvoices(LDataRecord* payment, LLongString& numbers, LLongString& amounts, LProfile* profile);

// The bill twin: a supplier's bills in the same order, without refunds; preselected is what the
// payment being changed applied to the bill when the list was loaded.
struct LBillPaymentEntry {
  LBillPaymentEntry* next = nullptr;
  LShortString number;
  LTime date = 0;
  LTime dueDate = 0;
  int64_t total = 0;
  int64_t paid = 0;
  int64_t applied = 0;
  int64_t preselected = 0;

  bool IsPaid() const { return paid >= total; }
  static bool ComesBefore(const LBillPaymentEntry& a, const LBillPaymentEntry& b);
};

class LBillPaymentList {
 public:
  explicit LBillPaymentList(LProfile* profile) : m_profile(profile) {}
  LBillPaymentList(const LBillPaymentList&) = delete;
  LBillPaymentList& operator=(const LBillPaymentList&) = delete;
  ~LBillPaymentList() { RemoveAll(); }

  // The supplier's bills of Bills with a non-zero Total that are not paid in full (what
  // GetBillAmountPaid says they received is below Total), sorted in payment order.
  void Load(const char* supplier);
  // Every bill of the supplier (Supplier equal exactly), sorted, old paid bills cut (the eight
  // latest paid stay, older ones only while due within 180 days), with a fresh edit order.
  void LoadSupplier(const char* supplier);
  // The bills the stored payment applies to (that still exist), preselected and applied with its
  // amounts, then the supplier's other bills as LoadSupplier takes them; with a fresh edit order.
  void LoadPayment(const LDataRecord& payment);
  // The bills of a comma list that exist, in payment order; no cut, no edit order.
  void LoadNumbers(const char* numbers);
  // Bills of the comma list that are not yet entries (exact numbers) and exist become entries.
  void AddNumbers(const char* numbers);

  // Spreads amount over the entries in list order, each taking at most what it still owes (an
  // overpaid bill takes 0, never a negative share); once it is used up every further entry gets 0.
  void AllocateInOrder(int64_t amount);
  // Sets the applied amount of the entry of number (exact) and makes it the most recently edited.
  void SetApplied(const char* number, int64_t amount);
  // Cuts the applied amounts down to amount in edit order: the latest edits keep theirs first.
  void LimitToAmount(int64_t amount);

  void RemoveAll();
  void Sort();
  void BuildEditOrder() { m_editOrder.Build(m_entries.First()); }
  void ClearEditOrder() { m_editOrder.Clear(); }

  LBillPaymentEntry* First() const { return m_entries.First(); }
  LBillPaymentEntry* Find(const char* number) const;
  size_t Count() const;
  template <typename Visit>
  void ForEachInEditOrder(Visit visit) const {
    m_editOrder.ForEach(visit);
  }

 private:
  // A new entry from a bill record, pushed at the head.
  void Push(const LDataRecord& bill, int64_t preselected);
  // Every bill of the supplier for which keep(bill) holds, pushed.
  template <typename Keep>
  void PushSupplierBills(const char* supplier, Keep keep);

  LList<LBillPaymentEntry> m_entries;
  LProfile* m_profile;
  LPaymentEditOrder<LBillPaymentEntry> m_editOrder;
};
