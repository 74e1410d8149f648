#pragma once
// Invoices and sales orders created from XML files that other programs hand over with
// --createinvoice PATH or --createorder PATH.
//
// The file: one or more top-level elements "invoice" (or "order"), each with the children
// customer, (orders: type,) date, paymentterms, paymenttermsdays, taxrate, salesperson, address,
// shippingaddress, shipby, trackingref, (invoices: customerpo,) notes and items, the last holding
// one "item" per line with itemcode, itemdescription, itemqty, itemtaxrate and itemunitvalue.
// UTF-8, or UTF-16 with a byte-order mark. Element names are exact; attributes are ignored.
//
// The whole file is checked before anything is written: it must load without a syntax error,
// have at least one document element, and every document must read without an error, name an
// existing customer and total within range; every account an invoice's posting reaches must exist. A file that fails any check changes nothing in the
// business (no drafts, no items, no counters) and its reason is shown and answered. Only then
// is each document recorded in file order: its new items are created and every item's LastUsed
// set, it is recorded under the next number, the stock of managed items is reduced, an invoice is
// posted to the ledger (an invoice the ledger refuses is deleted again), and the document is shown
// through the LImportUi.
//
// A UTF-8 file is read one top-level element at a time, twice (the checks, then the recording),
// so that the import's memory does not grow with the file; a file in another encoding is loaded
// whole. An element longer than 32 MB is refused. The first reading parses and checks the
// elements on a few threads; what it reports is what a reading in file order finds first.
//
// The documents are recorded in store steps of 128, then 256, then 512 each, so a kill or a lost
// power keeps whole steps.
// Each step also keeps, in the Misc record "XmlImportProgress", the file's identity (its length
// and a hash of its bytes) and how many of its documents are on file; the same file imported
// again after such an end records only the documents after those, and the step of the last
// document removes the record. Only the import that holds the lock file "XmlImport.lock" of the
// business keeps or reads progress: one that runs beside it records its whole file. A file
// imported to its end and imported again is recorded again.
//
// Runs on the caller's thread with the caller's open business. The record store's file locks are
// the only guard against the other process writing the same tables meanwhile.

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;
class LImportUi;

enum class LXmlImportStatus {
  kImported,  // every document of the file was recorded
  kRejected,  // the file failed a check: nothing was written
  kFailed,    // a write or a posting failed part way: the documents in numbers were recorded (the
              // last one, when the reason says so, without its ledger posting), the rest not
};

// How many recorded numbers a result lists: a long file's would grow with it.
inline constexpr uint64_t kLXmlImportNumbersListed = 1000;

struct LXmlImportResult {
  LXmlImportStatus status = LXmlImportStatus::kRejected;
  // The numbers of the recorded documents, in file order: the first kLXmlImportNumbersListed of
  // them; recorded counts them all and lastNumber is the last one's.
  LStringList numbers;
  uint64_t recorded = 0;
  LShortString lastNumber;
  // The reason shown in the import message; may be empty (a missing required element).
  LShortString reason;
};

// Imports the documents of kind of the file at path into the business: invoices (kInvoice), or
// sales orders (kOrder: elements "order", no ledger posting). The import message is shown
// through ui when the result is not kImported; each recorded document is shown through ui. Any
// other kind is rejected with nothing read or written.
LXmlImportResult ImportDocumentsFromXml(LDocumentKind kind, const char* path, LProfile& profile, LImportUi& ui);

// The answer for the program that handed the file over: "OK" when everything was imported;
// otherwise "ERROR: " followed by the message title, the reason when there is one, and for a
// failed write "; recorded:" and the numbers of the documents on file (beyond the listed ones
// " and N more, the last NUMBER"); always one line (control bytes become blanks).
void LFormatXmlImportAnswer(const LXmlImportResult& result, bool invoices, LLongString& out);

// True for exactly "YYYY-MM-DD": ten characters, '-' in the fifth and eighth places and digits
// elsewhere, month 1 to 12, day within the month (February 29 in Gregorian leap years; any year).
bool IsValidImportDate(const char* text);
