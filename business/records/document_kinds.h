#pragma once
// The document kinds of a business and one row of data per kind: where its records live, how they
// are numbered, what the kind is called, which settings record it keeps, how it is printed,
// whether it is imported from CSV, and which web pages show it. Every layer names a kind by
// LDocumentKind and reads what it needs from the kind's row, so a new kind is one row here plus
// what it truly does of its own (docs/architecture.md lists both).
//
// The enumerators' values (0 invoice ... 5 bill, then the payments and the cheque) must not change:
// a web session keeps the kind of its working draft as this number ("draftkind").
//
// Thread safety: constant data, read from any thread.

#include <cstddef>
#include <cstdint>

enum class LDocumentKind : int32_t {
  kInvoice = 0,
  kOrder = 1,  // the sales order
  kQuote = 2,
  kCreditNote = 3,
  kPurchaseOrder = 4,
  kBill = 5,
  kCustomerPayment = 6,
  kBillPayment = 7,
  kCheque = 8,
};
inline constexpr int kDocumentKindCount = 9;

// The printed forms. The document kinds print as their own forms; the packing slip, the receipt
// and the two shipping labels are further forms of an invoice or a customer payment.
enum class LDocumentOutputKind : int {
  kInvoice,
  kCreditNote,
  kSalesOrder,
  kPackingSlip,
  kReceipt,
  kPurchaseOrder,
  kQuote,
  kShippingLabel,
  kCustomerShippingLabel,
  kCount,  // also: the kind has no printed form of its own here (the bill; the cheque has its own job)
};
inline constexpr int kDocumentOutputKindCount = static_cast<int>(LDocumentOutputKind::kCount);

// Where a kind's numbers come from.
enum class LDocumentNumbering {
  kCounters,  // "Number" (with NumberPrefix), "DraftNumber", "RecurringNumber" of the Misc record
  kPayment,   // "Number" of the Misc record, handed out by its payment entry (no drafts, no templates)
  kTyped,     // the user types it (a cheque's number)
};

struct LDocumentKindRow {
  LDocumentKind kind;
  const char* noun;            // "Invoice", as titles and messages name one
  const char* plural;          // "Invoices"
  const char* table;           // the recorded documents' table folder
  const char* draftsTable;     // null: the kind keeps no drafts
  const char* recurringTable;  // null: the kind has no recurring templates
  LDocumentNumbering numbering;
  const char* miscRecord;      // the Misc record of its counters and settings; null for typed numbers
  const char* numberingField;  // its row of the numbering settings ("invoice"); null when it has none
  LDocumentOutputKind output;  // kCount: no printed form of its own
  bool csvImport;              // the CSV import makes documents of the kind
  const char* party;           // whom its documents name: "Customer" or "Supplier"
  const char* listSettings;    // its list's remembered filter, fields listSettings + "FilterPeriod" ...
                               // of Misc "Options" ("InvoiceList"); null when its list keeps none
  const char* listPage;        // the web list ("invoicelist")
  const char* editPage;        // the web edit page ("invoiceprop"); null when the web edits none
  const char* deletePage;      // the web delete action ("invoicedelete")
  const char* itemsSavePage;   // the web's question to add new item codes; null when it asks none
};

// kind, noun and plural; tables; numbering; printed form, CSV import; party, list settings; web pages.
inline constexpr LDocumentKindRow kLDocumentKinds[kDocumentKindCount] = {
    {LDocumentKind::kInvoice, "Invoice", "Invoices",
     "Invoices", "InvoicesDrafts", "InvoicesRecurring",
     LDocumentNumbering::kCounters, "Invoice", "invoice",
     LDocumentOutputKind::kInvoice, true,
     "Customer", "InvoiceList",
     "invoicelist", "invoiceprop", "invoicedelete", "invoiceitemssave"},
    {LDocumentKind::kOrder, "Sales Order", "Sales Orders",
     "Orders", "OrdersDrafts", "OrdersRecurring",
     LDocumentNumbering::kCounters, "Order", "order",
     LDocumentOutputKind::kSalesOrder, true,
     "Customer", "OrderList",
     "orderlist", "orderprop", "orderdelete", "orderitemssave"},
    {LDocumentKind::kQuote, "Quote", "Quotes",
     "Quotes", "QuotesDrafts", nullptr,
     LDocumentNumbering::kCounters, "Quote", "quote",
     LDocumentOutputKind::kQuote, true,
     "Customer", "QuoteList",
     "quotelist", "quoteprop", "quotedelete", "quoteitemssave"},
    {LDocumentKind::kCreditNote, "Credit Note", "Credit Notes",
     "CreditNotes", "CreditNotesDrafts", nullptr,
     LDocumentNumbering::kCounters, "CreditNote", "creditnote",
     LDocumentOutputKind::kCreditNote, false,
     "Customer", "CreditNoteList",
     "creditnotelist", "creditnoteprop", "creditnotedelete", "creditnoteitemssave"},
    {LDocumentKind::kPurchaseOrder, "Purchase Order", "Purchase Orders",
     "POrders", "POrdersDrafts", nullptr,
     LDocumentNumbering::kCounters, "POrder", "purchaseorder",
     LDocumentOutputKind::kPurchaseOrder, false,
     "Supplier", "POrderList",
     "porderlist", "porderprop", "porderdelete", "porderitemssave"},
    {LDocumentKind::kBill, "Bill", "Bills",
     "Bills", "BillsDrafts", nullptr,
     LDocumentNumbering::kCounters, "Bill", nullptr,
     LDocumentOutputKind::kCount, false,
     "Supplier", "BillList",
     "billlist", "billprop", "billdelete", nullptr},
    {LDocumentKind::kCustomerPayment, "Payment", "Payments",
     "Payments", nullptr, nullptr,
     LDocumentNumbering::kPayment, "Receipt", "receipt",
     LDocumentOutputKind::kReceipt, false,
     "Customer", "PaymentList",
     "paymentlist", "paymentprop", "paymentdelete", nullptr},
    {LDocumentKind::kBillPayment, "Bill Payment", "Bill Payments",
     "BillPayments", nullptr, nullptr,
     LDocumentNumbering::kPayment, "BillPayment", nullptr,
     LDocumentOutputKind::kCount, false,
     "Supplier", "BillPaymentList",
     "billpaymentlist", "billpaymentprop", "billpaymentdelete", nullptr},
    {LDocumentKind::kCheque, "Check", "Checks",
     "Checks", nullptr, nullptr,
     LDocumentNumbering::kTyped, nullptr, nullptr,
     LDocumentOutputKind::kCount, false,
     "Supplier", nullptr,
     "checklist", nullptr, "checkdelete", nullptr},
};

// The row of kind.
constexpr const LDocumentKindRow& LDocumentKindOf(LDocumentKind kind) {
  return kLDocumentKinds[static_cast<int>(kind)];
}

namespace document_kinds_detail {
constexpr bool RowsInKindOrder() {
  for (int i = 0; i < kDocumentKindCount; ++i)
    if (static_cast<int>(kLDocumentKinds[i].kind) != i) return false;
  return true;
}
}  // namespace document_kinds_detail
static_assert(document_kinds_detail::RowsInKindOrder(), "kLDocumentKinds holds one row per kind, in kind order");
