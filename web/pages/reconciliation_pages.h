#pragma once
// Bank reconciliation in the browser: the start page that takes the account, the statement date
// and balance and an uploaded statement (loadbankstatement), the CSV column page (matchCSV) and the
// reconciliation page (recon), with the requests its script sends (reconciliation_actions.h).
//
// The pages work through the reconciliation model (ledger/reconciliation.h): every request loads
// the account's rows again from the ledger, its reconciliation file and the session's statement,
// so nothing is kept between requests but these session values:
//
//   BankAccount   the Description of the chosen cash account, resolved to an account of the
//                 session's business on every request (no request text names a file)
//   RecBalance    the statement balance as typed on the start page
//   BSFilePath    the stored statement: a 0600 file the server made in the upload folder, known to
//                 this session only; deleted when the start page is drawn again, after Reconcile,
//                 and when the session expires
//   BSFileName    the browser's name of the file, used only for its extension
//   BSRecorded    the statement lines a transaction was recorded for, so none is recorded twice
//
// Drawing a page records nothing: a remembered fee posting is offered on its statement line and
// recorded only by the line's posted answer (reconrecordfee).
//
// Thread safety: each handler runs on the connection thread of its request.

#include <cstdint>
#include <string>

#include "foundation/text/string.h"

class LProfile;
class LReconcileModel;
struct LReconciliation;
class LStringMap;
class LWebRequest;
class LWebSession;

void HandleLoadBankStatement(LWebRequest& request);
void HandleMatchCsv(LWebRequest& request);
void HandleReconcile(LWebRequest& request);

// What names the statement of a reconciliation request: the statement date and, for a CSV file,
// the columns of date, memo and amount (from 0, -1 none) and the first row (from 1).
struct LReconcileStatementChoice {
  std::string date;
  int dateColumn = -1;
  int memoColumn = -1;
  int amountColumn = -1;
  int startRow = 1;
};
// The choice of the request's parameters date, DM, MM, AM and StartRow; a column outside 0..999
// counts as none, a start row outside 1..10,000,000 as 1.
LReconcileStatementChoice LReadStatementChoice(const LWebRequest& request);

// Loads the model for the session's account as of the choice's date and, when the session holds
// a statement, the statement with its matches. False with a message for the page when the
// account or the date is refused or the rows cannot be read; statementError is set (and the rows
// still loaded) when only the statement cannot be read.
// *statesBalance (may be null) tells whether the statement stated its balance (an OFX file), which
// the model then took as the new statement balance.
bool LLoadSessionReconciliation(LWebRequest& request, LProfile& profile, const LReconcileStatementChoice& choice,
                                LReconcileModel& model, std::string& error, std::string& statementError,
                                bool* statesBalance = nullptr);

// The key of statement row index of the model, as BSRecorded keeps it.
std::string LStatementRowKey(const LReconcileModel& model, size_t index);
// Whether the session has recorded a transaction for the row; marks it.
bool LIsStatementRowRecorded(const LWebRequest& request, const std::string& key);
void LMarkStatementRowRecorded(LWebRequest& request, const std::string& key);

// The session's form reconcileReport of a reconciliation just finished: the statement date, the
// account, the dates and balances (money texts) and its own entries, the entries kept up to
// kReconcileReportMaxBytes of the form's text ("entries" says how many). The report download
// reads it back with LReadReconcileReport: false when the session holds none, or a form that is
// not one.
inline constexpr size_t kReconcileReportMaxBytes = 256 * 1024;
void LKeepReconcileReport(LWebSession& session, const LProfile& profile, const LReconciliation& done);
bool LReadReconcileReport(const LWebSession& session, const LProfile& profile, LReconciliation& done);

// Deletes the statement file named by the values of a session (the expiry handler's way) and
// statement files of the upload folder older than a day that no session removed.
void LDeleteSessionStatement(const LStringMap& values);
