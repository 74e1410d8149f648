#pragma once
// The requests of the reconciliation pages (web/pages/reconciliation_pages.h) and their page
// table:
//
//   changeaccount     "account" (a cash account's Description), "date": the plain-text reply
//                     last&calculated&ledger&out of the start page (money texts); empty figures
//                     for an account or date that is refused. Reads only.
//   recordTxn         a payment or receipt entered on the reconciliation page: "count" rows of
//                     "Account<d>" (a number), "Amount<d>", "CRDR<d>", and "Account" (the cash
//                     account's Description), "Date", "Amount", "Ref", "Description",
//                     "payment". Summed here and recorded in the journal "Payments" or
//                     "Receipts" through the journal entry operation, which sums the rows again
//                     and refuses a transaction that does not balance; the posted balance line
//                     decides nothing. The reply: the reference, then deposit and
//                     payment of each line on the cash account, then their count, each part
//                     URL-encoded and joined by '&'; or "errormessage=" and the reason.
//   recordTxnFromBST  the same for the statement line "BSTxnSelection" of the session's
//                     statement (with the page's date, DM, MM, AM, StartRow): the line is marked
//                     recorded for the session, and a fee's postings are remembered.
//   reconrecordfee    "row", a statement line of the session's statement that a remembered fee
//                     posting is offered for: records it, once per line.
//   reconrollback     "Account": rolls back the last reconciliation of the account; an empty
//                     reply, or "errormessage=" when there is nothing to roll back.
//   generatereconcilereport  the report of the reconciliation this session just finished, kept
//                     in its session value reconcileReport, as the PDF "Reconcile.pdf"; the value
//                     is removed once the file is sent. Without one, the message page. Reads only.
//
// All but changeaccount and generatereconcilereport are data changes: POST with the form token from this site, and a viewer
// gets 403.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebPageRegistry;
class LWebRequest;

void HandleChangeAccount(LWebRequest& request);
void HandleRecordReconcileTransaction(LWebRequest& request);
void HandleRecordStatementTransaction(LWebRequest& request);
void HandleRecordRememberedFee(LWebRequest& request);
void HandleReconcileRollback(LWebRequest& request);
void HandleGenerateReconcileReport(LWebRequest& request);

// The reconciliation pages and requests into the page table, with the journal view's filter
// requests (journal_view.h); loadbankstatement also into the POST map, where its upload is read by
// the page itself.
void LRegisterReconciliationWebPages(LWebPageRegistry& registry);
