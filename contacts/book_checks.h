#pragma once
// The checks of a business's books: what must hold between the documents, the ledger and the
// stored balances, read without changing anything, and the repair of what can be rebuilt from
// them. `quillmere -checkbooks` runs them; tests call them after a crash.
//
// Checked:
//  - every ledger line is well formed and in a day file that could be read, and every
//    transaction (day file and reference) sums to zero;
//  - every account's stored TotalBalance is its OpeningBalance plus its ledger lines, and every
//    stored month balance the sum of its lines of that month (rebuildable);
//  - every recorded invoice and credit note with a Total has its posting: its JournalTxnRef names
//    a transaction of its Date's day file, with a line of its Total; no two documents share one;
//  - every transaction of the Sales journal is named by an invoice or credit note;
//  - every customer's Balance is OpeningBalance + invoices - payments + refunds - credit notes
//    (rebuildable);
//  - every invoice's AmountPaid is the sum of the payments' shares and the credit notes' positive
//    applications, its AmountRefunded that of the refunds' shares and the negative applications;
//    once the business is marked as keeping them (Options InvoiceAmountsKept), every recorded
//    invoice holds both fields;
//  - every supplier's Balance is OpeningBalance + bills - bill payments (rebuildable);
//  - no document number of a kind (invoice, sales order, quote, credit note, purchase order, bill)
//    is at or past the kind's counter (a number handed out twice);
//  - no gaps in each kind's numbers since the check first ran (LKeepBookCheckOpenings keeps the
//    counter it first saw): every number from there up to the counter is carried by a document of
//    the kind or listed as gone by a deletion or a dropped store step (NumbersGone of the counter);
//  - no bank statement line is posted by two transactions (the cash lines that post one carry
//    its key in their extras);
//  - stock (see business/documents/item_stock.h): every item's StockMoved, what it took from
//    documents, is the moves the documents kept for its code in StockMoves, less the opening the
//    check kept when it first saw the item (LKeepBookCheckOpenings); Quantity beyond StockMoved is
//    what direct sets gave it. A document that is gone keeps no move, for the recorded documents
//    of a kind numbered from the counter the check first saw and for every draft.
//
// Thread safety: runs on the caller's thread with the caller's open business; other processes may
// write meanwhile (a figure changed between two reads is reported as it was read).

#include <string>
#include <vector>

class LProfile;

struct LBookProblem {
  std::string text;          // one sentence naming the record, transaction or account
  bool rebuildable = false;  // LRepairBooks puts it right
};

// Reads the books of the open business and appends every broken invariant to problems. True when
// all hold.
bool LCheckBooks(LProfile& profile, std::vector<LBookProblem>& problems);

// The check of a restore's copy of the Shared data folder before it is put in place: the books of
// the default business (folder itself) and of each business under its MultiBus folder, as
// LCheckBooks reads them. False with *problem naming the business and its first problem that no
// rebuild puts right (what -checkbooks -repair rebuilds does not stop a restore). Folders that
// opening the tables had to make, and that stayed empty, are removed again, so the copy is
// restored as it was backed up. Fits LSetRestoreBooksCheck.
bool LCheckBooksOfCopy(const char* folder, std::string* problem);

// The record of the business's Misc table where the check keeps what it first saw.
inline constexpr const char* kBooksCheckedRecord = "BooksChecked";
// Keeps, for each document kind whose counter the check has not seen before, the counter as it is
// now: the numbers handed out from there on are checked for gaps, and their documents for the
// stock they moved once gone; and, for each item it has not seen, the opening of its stock moves. -checkbooks calls it after its
// check; a restore's check of a copy does not (the copy is not written).
void LKeepBookCheckOpenings(LProfile& profile);

// Rebuilds what can be rebuilt: the account balances from the ledger, the customer and supplier
// balances from the documents, the look-up tables of the document tables (made again at their next use). done
// lists what was rebuilt, failed what could not be. True when every rebuild ran.
bool LRepairBooks(LProfile& profile, std::vector<std::string>& done, std::vector<std::string>& failed);
