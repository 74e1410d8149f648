#pragma once
// The import from the sibling invoicing product, which keeps its data in the same record-store
// layout: its tables replace those of the default business, a few fields are adapted, and on
// request a chart of accounts with the imported documents' opening balances follows.
//
// What is replaced and what stays: every table folder of the default business (a sub-folder of
// the Shared data folder) is moved whole into a dated folder beside Shared ("Tessivane Import
// Backup DATE TIME" in the program folder) and the sibling's tables take its place. The folders
// that are not the default business stay as they are: the further businesses (MultiBus), the web
// root (Web), the web user accounts (WebAccounts), the logs, the sessions and the document
// styles (Templates, TemplateReports); so do the files at the top of Shared. The sibling's own
// top-level files are not taken.
//
// A folder that holds none of the tables of a business (Misc, Customers, Items, Invoices) is
// refused. The copy is checked before anything changes: it is made into a staging folder inside
// Shared, every record file read and parsed, links, devices and other special files passed over (they are
// counted), and the staging folder synced; a damaged record, a failed read or write, or a cancel
// removes the staging folder and leaves the business as it was. Only then are the folders
// swapped by renames, which are taken back when one fails.
//
// The sibling's web user accounts (its "Accounts" folder, or "WebAccounts" when it has one) are
// added to WebAccounts where no account of the same address exists; an account whose stored
// password is not in this system's hashed form is added disabled, so a value of unknown form is
// never taken as a password.
//
// Opening balances are gathered per account in memory and moved once per account against the
// balancing account (AddToAccountOpeningBalance), so the opening balances sum to zero whatever
// the documents hold.
//
// Main thread of the desktop (or a terminal command); the service is kept off the data while the
// tables are swapped by the caller (web access off).

#include <cstdint>
#include <map>
#include <string>

#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

// The sibling's data folder: "Tessivane/Shared" in the user's data folder, else
// "Varnholt Software/Tessivane/Shared" there. False (and the first path) when neither exists.
bool LFindSiblingDataFolder(LShortString& out);

struct LSiblingImportResult {
  int status = 0;             // 0 done, 1 cancelled, 2 failed (nothing changed)
  std::string error;          // for 2: what failed, in words
  std::string backupFolder;   // for 0: where the replaced tables are kept
  int tablesImported = 0;
  int recordsImported = 0;
  int entriesPassedOver = 0;  // links, devices, sockets and pipes of the sibling's folder
  int webAccountsAdded = 0;
  int webAccountsDisabled = 0;
  int webAccountsKept = 0;    // sibling accounts whose address already had an account here
};

// Copies the data folder source into the new folder target (which must not exist): folders and
// regular files, every ".dat" record read and parsed first; links and special files passed over
// and counted in *passedOver. Asks wait's Idle every 256 entries. 0 done, 1 cancelled, 2 failed
// with error saying what failed; target may then hold part of the copy.
int LCopyDataFolderChecked(LWaitHandler* wait, const char* source, const char* target, std::string& error,
                           int* passedOver, int* records);

// The copy of the import ("Copy Data" progress task): replaces the tables of the business whose
// data folder is sharedFolder by the sibling's tables of source, as described above.
LSiblingImportResult CopyFolderExceptWeb(LWaitHandler* wait, const char* source, const char* sharedFolder);

// The adaptations after the copy: every item's income account "General Sales"; every salesperson
// keyed by its Name field (the field dropped); the customers' one-text addresses. The saves go to
// disk in store steps of a few hundred records. False when a record could not be saved (the
// others are still adapted).
bool LAdaptSiblingRecords(LProfile& profile);

// Opening-balance entries gathered per account description, debit positive.
struct LOpeningTotals {
  std::map<std::string, int64_t> byAccount;
  void Add(const char* description, int64_t amount) {
    if (amount != 0) byAccount[description ? description : ""] += amount;
  }
};

// Opening balances of one imported document, added per account description into the caller's
// totals. False for a document that could not be read.
bool PostImportedInvoiceBalance(LProfile& profile, const class LInvoiceRecord& invoice, LOpeningTotals& totals);
bool PostImportedCreditNoteBalance(LProfile& profile, const class LCreditNoteRecord& note, LOpeningTotals& totals);
bool PostImportedPaymentBalance(LProfile& profile, const class LDataRecord& payment, LOpeningTotals& totals);

// The chart and balances step: the default chart of accounts; with setBalances, the opening
// balances of every invoice, credit note and payment, then TotalBalance = OpeningBalance on every
// account that is not deleted. unknownAccounts: amounts whose account description names no
// account (they stay with the balancing account). The chart is one store step, the balances
// another. False when a save failed.
bool LCreateSiblingChart(LProfile& profile, bool setBalances, int* unknownAccounts);

// True when the business holds an invoice or a payment (the opening-balance question is asked).
bool LSiblingHasInvoicesOrPayments(LProfile& profile);
