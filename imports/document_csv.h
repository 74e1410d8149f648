#pragma once
// The CSV imports of invoices, sales orders and quotes. Each row is one item line; rows with the
// same code make one document, and every row without a code is a document of its own.
//
// Rows are checked as they are read (customer and description given, the date readable, the
// amounts and the quantity numbers, a tax rate the business has) and gathered; after the last row
// each document is recorded once, whole, through the recording operation a window uses
// (RecordInvoice, RecordSalesOrder, RecordQuote): its number, totals and taxes, stock, the
// customer's balance, new items and customers and, for invoices, the ledger posting, all or
// nothing. A document the operation refuses fails with every one of its rows and leaves nothing
// behind. A document without a code is saved as a draft (which takes no stock and posts nothing).
//
// Codes: an invoice with a code is recorded under that number. A code already on file, or one that
// begins with "DFT" or "RCR" (the draft and recurring numbers), is refused with its rows, so a
// second import of the same file records nothing again. Orders and quotes take the business's next
// number; their code only gathers their rows, and a code that is the number of an order (quote) on
// file is refused.
//
// The file's "Total" and the document "Tax Rate" columns are read and not used: the recording
// computes the totals and taxes from the lines.
//
// Thread safety: a target belongs to the thread that runs it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "imports/csv_import.h"

class LProfile;

extern const LCsvImportField kLInvoiceCsvFields[];
extern const LCsvImportField kLOrderCsvFields[];
extern const LCsvImportField kLQuoteCsvFields[];

inline constexpr const char* kInvoiceCsvRequired =
    "Please provide the following information:\n\n1. Invoice Customer\n2. Item Description";
inline constexpr const char* kOrderCsvRequired =
    "Please provide the following information:\n\n1. Order Customer\n2. Item Description";
inline constexpr const char* kQuoteCsvRequired =
    "Please provide the following information:\n\n1. Quote Customer\n2. Item Description";

enum class LCsvDocumentKind { kInvoice, kOrder, kQuote };

class LDocumentCsvImportTarget : public LCsvImportTarget {
 public:
  // Documents recorded in one store step.
  static constexpr size_t kDocumentsPerStep = 16;

  // today (stored form) dates rows without a date; user is carried by the postings ("" for the
  // login name).
  LDocumentCsvImportTarget(LProfile& profile, LCsvDocumentKind kind, const char* today, const char* user = "");
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;
  void EndImport(LWaitHandler& waiter) override;

  // The documents the run wrote: (the file's code, empty for none; the recorded or draft number).
  const std::vector<std::pair<std::string, std::string>>& Recorded() const { return m_recorded; }

  // With the business's WarnAboutQty set: the managed items of recorded invoices and orders whose
  // stock is now at or below their warning quantity, each once in the order met, and the warning
  // shown after the import ("Quantity for the following managed items is running low:", the
  // codes joined by ", " with a line break before the 1st, 11th, 21st ...); empty without such
  // items. Drafts and quotes take no stock and are not looked at.
  const std::vector<std::string>& LowStockItems() const { return m_lowStock; }
  std::string StockWarningText() const;

  // The logical fields the three tables share.
  enum Field {
    kCode, kLink, kCustomer, kDate, kTerms, kTermsDays, kSalesPerson, kBilling, kShipping, kCustomerPO, kShipBy,
    kShippingCost, kShippingTax, kTaxRate, kTracking, kQuantity, kItem, kDescription, kUnitValue, kDiscount,
    kItemTax, kComments, kPrivateComments, kTotal, kFieldCount
  };

 private:
  struct Document {
    std::string code;
    std::vector<int> rows;
    // The header of the last row stands, as in the file read top to bottom.
    std::string header[kFieldCount];
    std::vector<LInvoiceLine> lines;
  };
  bool TaxName(const std::string& rate, LShortString& name);
  void NoteLowStock(const Document& document);
  void Record(Document& document);
  void FailDocument(const Document& document, const char* reason);

  LProfile& m_profile;
  LCsvDocumentKind m_kind;
  const Field* m_map;
  LShortString m_today;
  LShortString m_user;
  std::string m_cells[kFieldCount];
  bool m_given[kFieldCount] = {};
  std::vector<Document> m_documents;
  std::map<std::string, size_t> m_byCode;
  std::vector<std::pair<std::string, std::string>> m_recorded;
  std::vector<std::string> m_lowStock;
};
