#pragma once
// A recorded invoice in the general ledger: its "Sales" transaction (receivable debited with the
// Total; income per item line, freight and each sales tax credited), posted and removed; and the
// ways a new invoice is filled: from a draft, a recorded sales order or a recorded quote, and the
// draft number of an invoice held only in memory.
//
// Posting goes through PostLedgerTransaction, which refuses a transaction that has a line without
// an account or with an account that has no record, and reports a day file that cannot be
// written. An invoice keeps its JournalTxnRef only when its transaction is in the ledger, so a
// failed posting never leaves a reference that names nothing.
//
// Thread safety: every function runs on the caller's thread with the caller's business context and
// records. The ledger files, counters and records are guarded by their file locks.

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;
class LInvoiceRecord;
class LCreditNoteRecord;
class LDocumentRecord;

// Posts the "Sales" transaction of a recorded invoice or credit note (kInvoice, kCreditNote; any
// other kind posts nothing and gives false with error set).
//
// The invoice's transaction is dated at its Date, or at runDate (a stored date text)
// when the posting is made for a run of a recurring schedule. The reference is the invoice's
// JournalTxnRef when it has one (a re-posting keeps it and takes no counter value), else a new
// reference of the journal "Sales". Every line is described "Sale; <Customer>", carries userName
// and the invoice number as its source.
//
// True when the transaction is in the ledger with its balances moved; the invoice then holds the
// reference in JournalTxnRef (in memory: the caller saves the invoice). False with error set to a
// message for the user, and JournalTxnRef left as it was, when the transaction could not be built
// (a line amount or tax that cannot be computed), a needed account is missing (the message names
// the kind of account: income, accounts receivable, freight collected or sales tax collected), or
// PostLedgerTransaction refused or failed. When the lines reached the day file but a balance could
// not be moved (the ledger then needs a balance rebuild), the result is false as well, yet the new
// reference is kept in JournalTxnRef, because the ledger holds the transaction under it.
//
// A credit note's transaction is the mirror image of an invoice's, every line
// described "CreditNote; <Customer>" (income per item line and each sales tax of the credit note
// debited, each tax to the collected-tax account of the tax its entry names; the receivable of Misc
// CreditNote AccountsReceivable, default the business's receivable account, credited with the
// Total), dated at its Date; reference, results and JournalTxnRef as for an invoice.
[[nodiscard]] bool PostSalesDocumentTransaction(const LProfile& profile, LDocumentKind kind, LDocumentRecord& document,
                                                const char* userName, LShortString& error,
                                                const char* runDate = nullptr);

// While a batch is open on this thread, PostSalesDocumentTransaction builds each transaction and
// takes its reference as always, but leaves its checks, lines and balance moves to the batch's
// Post, which posts every transaction it gathered at once in the open store step
// (PostLedgerTransactionsInStep: each account read and moved once, each day's lines in one
// append). For an import that records many documents in one store step and reads no balance
// before the step ends: the caller posts before the step's commit, and drops the step when Post
// fails, so that no document of it stays without its transaction. What is not posted when the
// batch closes is dropped. Batches nest; the innermost gathers.
class LSalesPostingBatch {
 public:
  explicit LSalesPostingBatch(const LProfile& profile);
  ~LSalesPostingBatch();
  LSalesPostingBatch(const LSalesPostingBatch&) = delete;
  LSalesPostingBatch& operator=(const LSalesPostingBatch&) = delete;

  // Posts what was gathered since the last Post. False with error set to a message for the user
  // when a check refused or a write failed: the caller then drops its store step.
  [[nodiscard]] bool Post(LShortString& error);

  struct Gathered;

 private:
  const LProfile& m_profile;
  Gathered* m_outer;
  Gathered* m_gathered;
};

// Builds the invoice's transaction as PostSalesDocumentTransaction would, without taking a
// reference or writing anything, and checks every account it reaches. True when each line has an
// account with a record in Accounts; false with error set to a message for the user naming the
// first missing kind of account (or account number), or why the transaction could not be built.
// An importer calls it before writing anything, so that a business not set up for posting refuses
// the import instead of failing after the invoice was recorded.
// With creditNote the credit note's transaction is built and checked.
[[nodiscard]] bool CheckInvoicePostingAccounts(const LProfile& profile, LDocumentRecord& invoice, LShortString& error,
                                               bool creditNote = false);

// Removes the invoice's transaction (JournalTxnRef under its Date) from the ledger with its
// reconciliation lines and balance moves. JournalTxnRef stays, so a later posting carries the same
// reference. True when lines were removed; false when the invoice has no reference or nothing of
// it was found on that day.
// A credit note's transaction is removed the same way.
bool UnpostInvoiceTransaction(const LProfile& profile, LDocumentRecord& invoice);

// Loads the invoice of number (FindInvoiceByNumber), posts it and saves its JournalTxnRef. False,
// with error set, when there is no such invoice, the posting failed, or the invoice could not be
// saved after it was posted (the message then says so: the ledger holds a transaction the invoice
// does not name).
[[nodiscard]] bool PostInvoiceByNumber(LProfile& profile, const char* number, const char* userName,
                                       LShortString& error);

// Copies every field of the draft draftNumber (InvoicesDrafts) into invoice. False, invoice
// untouched, when there is no such draft.
[[nodiscard]] bool CopyDraftInvoiceInto(LInvoiceRecord& invoice, LProfile& profile, const char* draftNumber);

// Fills invoice from the recorded document number of sourceKind. A sales order (kOrder; Orders
// only): customer, dates, terms, addresses, notes and the lines, each line's tax rate as an
// explicit rate pair; OrderNumber and the order's QuoteNumber. A quote (kQuote; Quotes only): as
// from an order, without its Date, with PaymentTerms 2 and PaymentTermsDays 30 whatever the quote
// says, and QuoteNumber. False, invoice untouched, when there is no such document, and for any
// other kind.
[[nodiscard]] bool FillInvoiceFromSource(LInvoiceRecord& invoice, LProfile& profile, LDocumentKind sourceKind,
                                         const char* number);

// Gives an invoice held only in memory a draft number "DFT%d" from DraftNumber of the Misc record
// Invoice (advanced under its lock), the first one that names no invoice of the business's
// in-memory store, and creates it there (invoice is then loaded from the store). False when the
// counter could not be advanced or the business has no in-memory store.
[[nodiscard]] bool AssignTempDraftInvoiceNumber(LProfile& profile, LInvoiceRecord& invoice);
