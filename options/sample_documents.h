#pragma once
// The sample documents that the options sheet previews: each document kind filled with sample
// content ("[Customer Name]", seven "Test Item" lines of 10.00 under the default tax rate) and
// drawn with the business's settings as they stand, so that a page's layout, styles and texts can
// be seen before any real document uses them.
//
// A sample lives only in the business context's memory: the four document kinds that have an
// in-memory store keep it there (m_tempInvoices and the others), every other record a sample needs
// (a purchase order, a customer, a payment, a cheque with its bill and bill payment) goes to the
// context's sample tables (LProfile::SampleTable), which the composers read after the table's
// files. Nothing of a sample is written to disk, no draft counter moves, and no record on file is
// read for writing: the books are byte for byte as they were, whatever the preview does.
//
// Thread safety: the context belongs to the calling thread; a sample must go before its context.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LProfile;
class LQZTempRecordStorage;

enum class LSampleKind : uint8_t {
  kInvoice,
  kCreditNote,
  kPackingSlip,   // an invoice, drawn as its packing slip
  kSalesOrder,
  kQuote,
  kReceipt,       // a customer payment of a sample invoice
  kStatement,     // the sample customer's statement
  kPurchaseOrder,
  kCheck,         // a cheque that pays a bill of a purchase order
};

// The placeholder names the samples carry.
inline constexpr const char* kLSampleCustomer = "[Customer Name]";
inline constexpr const char* kLSampleCheckNumber = "NULL";

class LSampleDocument {
 public:
  // Builds the sample of kind in profile's memory. When it cannot be built (no business open, a
  // tax rate that cannot be computed) IsReady is false and nothing is kept.
  LSampleDocument(LProfile& profile, LSampleKind kind);
  // Removes every sample record it made.
  ~LSampleDocument();
  LSampleDocument(const LSampleDocument&) = delete;
  LSampleDocument& operator=(const LSampleDocument&) = delete;

  bool IsReady() const { return !m_number.empty(); }
  LSampleKind Kind() const { return m_kind; }
  // What the kind's preview is handed: the document's number ("DFT" and the next free draft
  // number of its kind), the payment's key for a receipt, the customer's key for a statement, the
  // cheque's CheckNumber for a cheque.
  const char* Number() const { return m_number.c_str(); }
  // The sample invoice of a receipt (its number), or the cheque's key; empty for the other kinds.
  const char* Related() const { return m_related.c_str(); }

 private:
  bool BuildDocument(LSampleKind kind, std::string* number);
  bool BuildCustomer();
  bool BuildReceipt();
  bool BuildCheck();
  // Keeps key of store to be removed with the sample.
  void Made(LQZTempRecordStorage& store, const std::string& key) { m_made.emplace_back(&store, key); }

  LProfile& m_business;
  LSampleKind m_kind;
  std::string m_number;
  std::string m_related;
  std::vector<std::pair<LQZTempRecordStorage*, std::string>> m_made;
};

// The confirmation before a preview ("the settings must be saved first"): asked unless the
// business's Options field PromptSaveOnPreview is "0" (a missing field asks).
bool LAsksBeforePreview(const LProfile& profile);
// Stores the answer of the question's check box: ask stays "1", "Do not show this message again."
// stores "0". False when the record could not be written.
bool LSetAsksBeforePreview(const LProfile& profile, bool ask);
