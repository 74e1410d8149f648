#pragma once
// The checking half of the XML document import: every document element of a loaded file read
// into an unbound document record (all fields set, totals computed) and the list of item records
// its lines need, without writing anything to the business. The import writes only what this
// accepted (xml_import.cpp).
//
// Runs on the caller's thread with the caller's open business; reads records under the record
// store's shared locks and creates no file or folder.

#include <memory>
#include <vector>

#include "business/records/document_kinds.h"
#include "business/records/document_record.h"
#include "foundation/text/string.h"

class LProfile;
class LXmlElement;

// What differs between the invoice and the sales order import.
struct LImportKind {
  const char* element;             // the top-level element: "invoice" or "order"
  const char* miscRecord;          // the Misc record of the kind: "Invoice" or "Order"
  LDocumentKind documentKind;      // kInvoice or kOrder
  bool readsType;                  // orders: the required element "type"
  bool readsCustomerPO;            // invoices: the element "customerpo"
  bool postsToLedger;              // invoices: the date must be one the ledger takes
  bool newItemsManageInventory;    // orders: a new item record gets ManageInventory 1
  const char* messageTitle;        // "Invoice Import Error"
  const char* messageFormat;       // the informative text, with %s for the reason
};
extern const LImportKind kLInvoiceImport;
extern const LImportKind kLOrderImport;

// An item record a document line needs: made when missing, LastUsed set either way.
struct LImportItem {
  LLongString code;
  bool hasDescription = false;
  LLongString description;
};

struct LImportDocument {
  // Unbound: an LInvoiceRecord or LOrderRecord holding every field of the document.
  std::unique_ptr<LDocumentRecord> record;
  // The item records of the lines with a non-empty code, in line order.
  std::vector<LImportItem> items;
  // The customer record's key.
  LShortString customer;
  // The address (shipping address) was taken from the customer's address fields.
  bool billingFromCustomer = false;
  bool shippingFromCustomer = false;
};

// Reads and checks every top-level kind.element child of root, in file order. today is the
// stored form of today's date (the default Date). True with one document per element. False with
// documents emptied and the reason for the person in reason, which is empty only when a required
// element is missing. A root without a kind.element child names the element it expected and the
// one it found. An invoice is refused when an account its posting would reach does not exist,
// unless posting is kLeftToPosting: for documents that the same import checked so before and
// records at once, whose posting refuses such an account itself, dropping what its step wrote.
enum class LImportPostingCheck { kChecked, kLeftToPosting };
[[nodiscard]] bool LCheckImportDocuments(const LXmlElement& root, const LImportKind& kind, LProfile& profile,
                                         const char* today, std::vector<LImportDocument>& documents,
                                         LShortString& reason,
                                         LImportPostingCheck posting = LImportPostingCheck::kChecked);

enum class LImportAmount { kOk, kNotANumber, kOutOfRange };

// Reads an amount in currency units ("19.99", "-5", " 0.5 "): blanks around it, one optional sign,
// digits with at most one '.', at least one digit, nothing else. kOk with the value in minor units
// of digits decimals (further decimals dropped, never rounded) in *amount; kOutOfRange when the
// value lies beyond 10^13 minor units either way.
[[nodiscard]] LImportAmount LParseImportAmount(const char* text, int digits, int64_t* amount);
