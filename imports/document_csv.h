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
// Codes: a document with a code is recorded under that number, created exclusively. A code already
// on file (also one another process records meanwhile), or one that begins with "DFT" or "RCR" (the
// draft and recurring numbers), is refused with its rows, so a second import of the same file
// records nothing again.
//
// Stock, with the business's WarnAboutQty set: a line of a recorded invoice or order whose managed
// item has less on hand than the line asks (after the document's earlier lines) is recorded with
// quantity 0, and the document joins the insufficient-stock list that the warning after the import
// offers to delete.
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
#include "business/records/document_kinds.h"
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


class LDocumentCsvImportTarget : public LCsvImportTarget {
 public:
  // today (stored form) dates rows without a date; user is carried by the postings ("" for the
  // login name).
  LDocumentCsvImportTarget(LProfile& profile, LDocumentKind kind, const char* today, const char* user = "");
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;
  void EndImport(LWaitHandler& waiter) override;

  // The documents the run wrote: (the file's code, empty for none; the recorded or draft number).
  const std::vector<std::pair<std::string, std::string>>& Recorded() const { return m_recorded; }

  // With the business's WarnAboutQty set: the managed items of recorded invoices and orders whose
  // stock is now at or below their warning quantity, each once in the order met, and the numbers
  // of the recorded invoices or orders that had lines beyond the stock (recorded with quantity 0),
  // each once. Drafts and quotes take no stock and are not looked at.
  const std::vector<std::string>& LowStockItems() const { return m_lowStock; }
  const std::vector<std::string>& InsufficientStockDocuments() const { return m_insufficient; }
  // The "CSV Import Warning" question after the import, with the buttons "Delete" and "No"; empty
  // when both lists are. "Quantity for the following managed items is running low:" and the codes,
  // then (after a blank line when the first part is there) "The following invoices (orders) were
  // found to have item(s) with insufficient stock quantity. ... Do you want to delete these
  // invoices (orders)?" and the numbers; each list joined by ", " with a line break before its
  // 1st, 11th, 21st ... entry.
  std::string StockWarningText() const;
  // The answer to that question: with deleteDocuments ("Delete") every document of the
  // insufficient-stock list is deleted with everything that hangs on it (the invoice's payments
  // applied again, the order's stock given back); "No" keeps them. The list is empty afterwards.
  void AnswerStockWarning(bool deleteDocuments);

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
  bool ZeroShortLines(Document& document);
  bool WarnAboutQty() const;
  void Record(Document& document);
  void FailDocument(const Document& document, const char* reason);

  LProfile& m_profile;
  LDocumentKind m_kind;
  const Field* m_map;
  LShortString m_today;
  LShortString m_user;
  std::string m_cells[kFieldCount];
  bool m_given[kFieldCount] = {};
  std::vector<Document> m_documents;
  std::map<std::string, size_t> m_byCode;
  std::vector<std::pair<std::string, std::string>> m_recorded;
  std::vector<std::string> m_lowStock;
  std::vector<std::string> m_insufficient;
};
