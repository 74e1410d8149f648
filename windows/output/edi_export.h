#pragma once
// EDI X12 invoice export: the EDI invoice record and its writer (one interchange of version 004010
// holding one 810 transaction), the "Details for Exporting to EDI" dialog, the export of one
// invoice into a file and the invoice list's command that exports the selected invoices.
//
// What the writer guarantees, whatever the record holds: a fixed-width ISA of 106 characters,
// nine-digit interchange control numbers with matching IEA, GE and SE trailers, SE01 counting the
// segments from ST to SE, no value that holds a separator ('*', '~', '>') or a line break (such
// bytes become blanks), and no segment without any value. Amounts are written from their integer
// minor units, never through a double.
//
// Main thread only for the dialog and the list command; the writer and LExportInvoiceEdiFile run on
// any thread with the caller's business context.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/list.h"
#include "foundation/text/string.h"

class LCocoaView;
class LProfile;

// One party of the invoice (vendor, bill-to, ship-to): N1, N3, N4 and PER.
struct LEdiParty {
  LShortString name;
  LShortString identifier;  // the vendor's only (N104 with qualifier 01)
  LShortString address;
  LShortString city;
  LShortString state;
  LShortString postalCode;
  LShortString country;
  LShortString contactName;
  LShortString contactEmail;
  LShortString contactTelephone;
};

// One invoice line: IT1 and PID. unitValue is in units of 10^-unitDigits.
struct LEdiInvoiceItem {
  LEdiInvoiceItem* next = nullptr;
  LShortString code;
  LLongString description;
  int64_t unitValue = 0;
  int unitDigits = 2;
  double quantity = 0;
};

// The EDI invoice record. Control numbers run from 1 to 999,999,999; the writer uses one for the
// interchange (ISA13 and IEA02), the group (GS06 and GE02) and the transaction (ST02 and SE02).
struct LEdiInvoice {
  LEdiInvoice() = default;
  LEdiInvoice(const LEdiInvoice&) = delete;
  LEdiInvoice& operator=(const LEdiInvoice&) = delete;

  LLongString* output = nullptr;
  LShortString senderQualifier;    // ISA05, two characters
  LShortString senderId;           // ISA06, up to 15
  LShortString receiverQualifier;  // ISA07
  LShortString receiverId;         // ISA08
  LTime interchangeTime = 0;       // ISA09, ISA10
  int64_t interchangeControlNumber = 1;
  LShortString applicationSenderCode;    // GS02
  LShortString applicationReceiverCode;  // GS03
  LTime groupTime = 0;                   // GS04, GS05
  int64_t groupControlNumber = 1;
  int transactionType = 0;  // BIG07: 1 "CR", 2 "DI", 3 "DR", else empty
  int64_t transactionControlNumber = 1;
  int segmentCount = 0;  // set by the writer: the segments from ST to SE
  LTime invoiceDate = 0;
  LShortString invoiceNumber;
  LTime orderDate = 0;  // BIG03 when above 0
  LShortString orderNumber;
  bool revised = false;        // BIG08 "03", else "00"
  bool buyerCurrency = false;  // CUR01 "BY", else "SE"
  LShortString currency;       // CUR is written only with a currency
  LEdiParty vendor;
  LEdiParty billTo;
  LEdiParty shipTo;
  bool hasTerms = false;
  LTime dueDate = 0;
  int termsDays = 0;
  LList<LEdiInvoiceItem> items;  // in line order
  int64_t itemCount = 0;
  int64_t total = 0;       // minor units
  int totalDigits = 2;     // of total; TDS01 is written in hundredths
};

// The widths of the dialog's fields: the elements they fill.
inline constexpr unsigned kLEdiQualifierLength = 2;
inline constexpr unsigned kLEdiIdentifierLength = 15;
inline constexpr unsigned kLEdiApplicationCodeLength = 15;

// Appends the whole interchange (ISA to IEA), each segment followed by "\r\n", to *invoice.output
// and sets segmentCount. Nothing when output is null.
void WriteEdiInvoice(LEdiInvoice& invoice);

// The six identifiers typed in the details dialog.
struct LEdiPartners {
  LShortString senderQualifier;
  LShortString senderId;
  LShortString receiverQualifier;
  LShortString receiverId;
  LShortString applicationSenderCode;
  LShortString applicationReceiverCode;
};

// "Details for Exporting to EDI": asks for the partners of one invoice; every field starts empty.
// True when it ended with OK (then *partners holds the six texts, each within its element's
// width: a longer text is refused at its field with a bubble tip).
bool RunEdiDetailsDialog(LCocoaView* owner, LEdiPartners* partners);

// path = the folder joined with "<company Name>_edi_<number>" made a safe file name, and ".txt".
// False (path empty) when no safe name remains or it does not fit.
bool MakeEdiExportPath(LShortString& path, LProfile& profile, const char* number, const char* folder);

// Exports one invoice to path without asking: LExportInvoiceEdiFiles with one file. False with a
// sentence in *error when the invoice is missing or the file cannot be written; nothing is left
// half-written.
bool LExportInvoiceEdiFile(LProfile& profile, const char* number, const LEdiPartners& partners,
                           const char* path, std::string* error);

// One file of an export run: the invoice's number, the path of its file and the partners of its
// interchange; the run sets written, or error with a sentence saying why the file was not written.
struct LEdiExportFile {
  std::string number;
  std::string path;
  LEdiPartners partners;
  bool written = false;
  std::string error;
};

// Exports the invoices of files, each into its file, as one run: the control numbers of the
// invoices that exist are taken in one locked change of the business's counter (so two exports
// never share a number, in one process or two), every file is written whole to a temporary file
// of its folder (0600), all are made durable together (their syncs side by side), and only then
// does each take its name (replacing a file there) and each folder get one sync. A file that
// could not be written or synced whole is not there under its name. Returns how many files were
// written.
size_t LExportInvoiceEdiFiles(LProfile& profile, std::vector<LEdiExportFile>& files);

// Runs the details dialog for the invoice, then LExportInvoiceEdiFile; a failure is shown in an
// error box. False when the dialog was cancelled or the export failed; true after the file was
// written.
bool ExportInvoiceToEdi(LProfile& profile, const char* number, LCocoaView* owner, const char* path);

// The invoice list's command "Export Invoice(s) to EDI" (1047) over the selected invoice numbers
// in selection order (the list stops them at the first empty one). One number: the save panel
// proposes the export path in "Invoice"/ExportEDIFolder (default Documents). Several: the folder
// panel, then one file per invoice, with one overwrite question for the run. The folder is
// remembered unless the one export was cancelled.
void LExportInvoicesToEdi(LCocoaView* owner, LProfile& profile, const std::vector<std::string>& numbers);
