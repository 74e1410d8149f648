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

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LInvoiceRecord;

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

  LInvoicePaymentEntry* First() const { return m_entries; }
  LInvoicePaymentEntry* Find(const char* number) const;
  size_t Count() const;
  // The entries in edit order, most recently edited first (for callers and tests).
  template <typename Visit>
  void ForEachInEditOrder(Visit visit) const {
    for (const EditNode* node = m_editOrder; node; node = node->next) visit(*node->entry);
  }

 private:
  struct EditNode {
    EditNode* next;
    LInvoicePaymentEntry* entry;
    int32_t editNumber;
  };

  // A new entry from a loaded invoice, pushed at the head.
  LInvoicePaymentEntry* Push(LInvoiceRecord& invoice, int64_t preselected);
  // Pushes every invoice of the customer with a non-zero Total for which keep(invoice) is true.
  template <typename Keep>
  void PushCustomerInvoices(const char* customer, Keep keep);
  void CutOldPaid();
  void SortEditOrder();
  void MarkEdited(LInvoicePaymentEntry* entry);

  LInvoicePaymentEntry* m_entries = nullptr;
  LProfile* m_profile;
  EditNode* m_editOrder = nullptr;
  int32_t m_highestEdit = 0;
};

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

// The bill twin: a supplier's outstanding bills in the same order, without refunds.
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

  // The supplier's bills of Bills with a non-zero Total that are not paid in full (AmountPaid
  // below Total), sorted in payment order.
  void Load(const char* supplier);
  void RemoveAll();
  void Sort();

  LBillPaymentEntry* First() const { return m_entries; }
  size_t Count() const;

 private:
  LBillPaymentEntry* m_entries = nullptr;
  LProfile* m_profile;
};
