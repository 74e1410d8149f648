// The requests of the reconciliation pages and their page table.
#include "web/actions/reconciliation_actions.h"

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "ledger/bank_import.h"
#include "ledger/reconciliation.h"
#include "output/document_job.h"
#include "reports/reconciliation_reports.h"
#include "web/actions/page_table.h"
#include "web/actions/report_actions.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/journal_view.h"
#include "web/pages/page_helpers.h"
#include "web/pages/reconciliation_pages.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

namespace {

constexpr char kRecordedAlreadyText[] = "A transaction was recorded for this statement line already.";

constexpr char kUnbalancedText[] =
    "You can only record a balanced transaction.\nPlease click Add to add the account\nto apply an amount to.";

// The plain-text reply of the reconciliation requests; the connection is not kept.
void Reply(LWebRequest& request, const std::string& text) {
  request.SetKeepAlive(false);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.PrintfShortTimeout(" %s", text.c_str());
}

void ReplyError(LWebRequest& request, const char* message) {
  LLongString text;
  text.AppendFormat("errormessage=%U", message);
  Reply(request, text.c_str());
}

// The reason an operation did not save, with the cause of a failed write.
void ReplyRefusal(LWebRequest& request, const LProfile& profile, const LOperationOutcome& outcome) {
  ReplyError(request, outcome.kind == LOutcomeKind::kFailed ? LSaveFailureText(profile, outcome.message.c_str()).c_str()
                                                             : outcome.message.c_str());
}

std::string ReconciliationActionsMoney(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text);
  return text.c_str();
}

std::string ReconciliationActionsToday() {
  LShortString text;
  LFormatDate(time(nullptr), text);
  return text.c_str();
}

// The common part of recordTxn and recordTxnFromBST: the checks and the recording, with the
// canonical date and the reference it posted. False after the error reply.
bool PostFromPage(LWebRequest& request, LProfile& profile, const char* statementLine, LShortString& canonical,
                  LShortString& reference) {
  const int64_t count = request.ParamInt64("count", 0);
  if (count < 0 || count > kLAllocationMaxRows) {
    ReplyError(request, "The transaction has more lines than can be recorded.");
    return false;
  }
  const bool payment = request.ParamFlag("payment", true);
  int64_t amount = 0;
  const bool amountRead = profile.ParseMoneyChecked(request.Param("Amount", "0"), &amount);
  // The rows are summed here: the browser's balance line only guides the user.
  std::vector<LCashRow> rows;
  int64_t left = amountRead ? (payment ? -amount : amount) : 0;
  bool rowsRead = true;
  for (int64_t d = 0; d < count; ++d) {
    const std::string n = std::to_string(d);
    LCashRow row;
    row.account = request.Param(("Account" + n).c_str());
    int64_t value = 0;
    if (!profile.ParseMoneyChecked(request.Param(("Amount" + n).c_str(), "0"), &value) || value < 0) {
      rowsRead = false;
      break;
    }
    row.amount = strcmp(request.Param(("CRDR" + n).c_str()), "CR") == 0 ? -value : value;
    if (__builtin_add_overflow(left, row.amount, &left)) rowsRead = false;
    rows.push_back(row);
  }
  const std::string date = request.Param("Date");
  const char* checks[][2] = {
      {!rowsRead || !amountRead || left != 0 || rows.empty() ? "x" : "", kUnbalancedText},
      {amount == 0 ? "x" : "", "Enter the amount."},
      {!*request.Param("Ref") ? "x" : "", kLNoReferenceText},
      {!*request.Param("Account") ? "x" : "", "Select account."},
      {!*request.Param("Description") ? "x" : "", kLNoDescriptionText},
      {!LIsValidDateText(date.c_str()) ? "x" : "", kLWrongDateText},
  };
  for (const auto& check : checks)
    if (*check[0]) {
      ReplyError(request, check[1]);
      return false;
    }
  LShortString bank;
  if (!LFindCashAccount(profile, request.Param("Account"), bank)) {
    ReplyError(request, kLAccountGoneText);
    return false;
  }
  // A plain payment or receipt in its journal, no cheque: through the journal entry operation,
  // which numbers the reference race-free and refuses what does not balance.
  LJournalEntryValues values;
  values.date = date.c_str();
  values.journal = payment ? "Payments" : "Receipts";
  values.reference = request.Param("Ref");
  values.reference.Truncate(243);
  values.memo.AssignText(request.Param("Description"));
  values.userName = request.Session().GetValue("user");
  values.lines.push_back({bank, payment ? -amount : amount});
  values.statementLine = statementLine;
  for (const LCashRow& row : rows) values.lines.push_back({row.account, row.amount});
  // A statement line may be older than a year: the date's only check here is that it is one.
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  LJournalEntryResult result;
  const LOperationOutcome outcome = RecordJournalEntry(profile, values, answers, result);
  if (!outcome.IsSaved()) {
    ReplyRefusal(request, profile, outcome);
    return false;
  }
  (void)LCanonicalLedgerDate(date.c_str(), canonical);
  reference = result.reference;
  return true;
}

// The transaction just posted, read back. False after the error reply.
bool ReadBackPosted(LWebRequest& request, LProfile& profile, const LShortString& date, const LShortString& reference,
                    LLedgerTransaction& posted) {
  if (ReadLedgerTransaction(profile, posted, date.c_str(), reference.c_str())) return true;
  ReplyError(request, "The transaction was recorded but cannot be read back; open the reconciliation again.");
  return false;
}

// The reference, each line on the cash account as deposit and payment, and their count.
std::string RowsReply(const LProfile& profile, const LLedgerTransaction& posted, const char* bank) {
  LLongString text;
  text.AppendFormat("%U", posted.m_reference.c_str());
  int lines = 0;
  for (const LLedgerLine* line = posted.m_lines.First(); line; line = line->next) {
    if (strcmp(line->account.c_str(), bank) != 0) continue;
    const std::string money = ReconciliationActionsMoney(profile, line->amount < 0 ? -line->amount : line->amount);
    text.AppendFormat("&%U&%U", line->amount < 0 ? "" : money.c_str(), line->amount < 0 ? money.c_str() : "");
    ++lines;
  }
  text.AppendFormat("&%d", lines);
  return text.c_str();
}

// The session's reconciliation with its statement, for the requests of one statement line. False
// after the error reply.
bool LoadStatementLine(LWebRequest& request, LProfile& profile, LReconcileModel& model, const char* parameter,
                       size_t* index) {
  std::string error, statementError;
  if (!LLoadSessionReconciliation(request, profile, LReadStatementChoice(request), model, error, statementError)) {
    ReplyError(request, error.c_str());
    return false;
  }
  const int64_t row = request.ParamInt64(parameter, -1);
  if (!statementError.empty() || row < 0 || row >= static_cast<int64_t>(model.StatementRows().size())) {
    ReplyError(request, statementError.empty() ? "The statement line is not on the bank statement." : statementError.c_str());
    return false;
  }
  *index = static_cast<size_t>(row);
  return true;
}

// A statement line is posted once, whatever the page sends: refused when a ledger entry matches
// it or it was recorded before (in this session or any other, or imported); otherwise post()
// records it, and the line's record is kept in the same store step as the posting
// (LPostStatementLineOnce). True when it was posted; false after the reply.
bool PostStatementLine(LWebRequest& request, const LProfile& profile, const LReconcileModel& model, size_t index,
                       const std::string& sessionKey, const std::function<bool(LShortString& reference)>& post) {
  const LReconcileStatementRow& line = model.StatementRows()[index];
  if (LIsStatementRowRecorded(request, sessionKey) || line.ticked || line.recorded) {
    ReplyError(request, kRecordedAlreadyText);
    return false;
  }
  switch (LPostStatementLineOnce(profile, model.LineIdentity(index), post)) {
    case LStatementLinePosting::kPosted: LMarkStatementRowRecorded(request, sessionKey); return true;
    case LStatementLinePosting::kRecorded: ReplyError(request, kRecordedAlreadyText); return false;
    case LStatementLinePosting::kRefused: return false;
    case LStatementLinePosting::kFailed: break;
  }
  ReplyError(request, "The record of the statement line could not be saved. Nothing was recorded.");
  return false;
}

}  // namespace

void HandleChangeAccount(LWebRequest& request) {
  LProfile profile;
  std::string last;
  int64_t calculated = 0, ledger = 0;
  if (LOpenSessionBusiness(request, profile)) {
    LReconcileModel model(profile);
    if (model.Load(request.Param("account"), request.Param("date"), true, true)) {
      last = model.LastReconciledDate();
      calculated = model.ReconciledBase();
      ledger = model.LedgerBalance();
    }
  }
  Reply(request, last + "&" + ReconciliationActionsMoney(profile, calculated) + "&" + ReconciliationActionsMoney(profile, ledger) + "&" +
                     ReconciliationActionsMoney(profile, calculated - ledger));
}

void HandleRecordReconcileTransaction(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return ReplyError(request, "The business cannot be opened.");
  LShortString date, reference;
  LLedgerTransaction posted;
  if (!PostFromPage(request, profile, "", date, reference) || !ReadBackPosted(request, profile, date, reference, posted))
    return;
  LShortString bank;
  (void)LFindCashAccount(profile, request.Param("Account"), bank);
  Reply(request, RowsReply(profile, posted, bank.c_str()));
}

void HandleRecordStatementTransaction(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return ReplyError(request, "The business cannot be opened.");
  LReconcileModel model(profile);
  size_t index = 0;
  if (!LoadStatementLine(request, profile, model, "BSTxnSelection", &index)) return;
  if (strcmp(request.Param("Account"), model.AccountDescription()) != 0)
    return ReplyError(request, "The account of this page is no longer the one being reconciled.");
  const std::string key = LStatementRowKey(model, index);
  const LShortString lineKey = model.StatementRows()[index].lineKey;
  LShortString date, reference;
  if (!PostStatementLine(request, profile, model, index, key, [&](LShortString& posted) {
        if (!PostFromPage(request, profile, lineKey.c_str(), date, posted)) return false;
        reference = posted;
        return true;
      }))
    return;
  LLedgerTransaction posted;
  if (!ReadBackPosted(request, profile, date, reference, posted)) return;
  // A fee's postings are remembered for the statements to come; the recording stands either way.
  (void)model.AddRecordedStatementTransaction(index, posted);
  Reply(request, RowsReply(profile, posted, model.Account()));
}

void HandleRecordRememberedFee(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return ReplyError(request, "The business cannot be opened.");
  LReconcileModel model(profile);
  size_t index = 0;
  if (!LoadStatementLine(request, profile, model, "row", &index)) return;
  const std::string key = LStatementRowKey(model, index);
  // The fee's refusal is told after the step that would have kept the line's record is dropped.
  LOperationOutcome outcome = LOperationOutcome::Saved();
  const bool posted = PostStatementLine(request, profile, model, index, key, [&](LShortString& reference) {
    outcome = model.RecordRememberedFee(index, request.Session().GetValue("user"));
    reference = model.StatementRows()[index].ledgerRef;
    return outcome.IsSaved();
  });
  if (posted) return Reply(request, "");
  if (!outcome.IsSaved()) ReplyRefusal(request, profile, outcome);
}

void HandleReconcileRollback(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return ReplyError(request, "The business cannot be opened.");
  LReconcileModel model(profile);
  if (!model.Load(request.Param("Account"), ReconciliationActionsToday().c_str(), true, true))
    return ReplyError(request, "Please select an account for the reconciliation first.");
  const LOperationOutcome outcome = model.Rollback();
  if (!outcome.IsSaved())
    return ReplyRefusal(request, profile, outcome);
  Reply(request, "");
}

void HandleGenerateReconcileReport(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return LWriteMessagePage(request, "main", "The business cannot be opened.");
  // The value is the server's own, written by the reconciliation page of this session; the
  // business is the session's, whatever the value says.
  LReconciliation done;
  if (!LReadReconcileReport(request.Session(), profile, done))
    return LWriteMessagePage(request, "main", "There is no report of a reconciliation just made.");
  LReconciliationStatementReport report(&profile, done);
  // A reconciliation that ticked nothing still has its balances to show.
  static_cast<void>(report.Regenerate(nullptr));
  LReportPrintJob job;
  job.business = &profile;
  job.report = &report;
  LSendReportPdf(request, job, "Reconcile");
  request.Session().RemoveValue("reconcileReport");
}

namespace {

constexpr unsigned kStartFlags = kLSalesForm | kLPageRefusesViewers;

// In the order of registration.
constexpr LSalesPageEntry kReconciliationPages[] = {
    {"loadbankstatement", HandleLoadBankStatement, kStartFlags},
    {"matchCSV", HandleMatchCsv, kStartFlags},
    {"changeaccount", HandleChangeAccount, kLSalesPage},
    {"recon", HandleReconcile, kStartFlags},
    {"recordTxn", HandleRecordReconcileTransaction, kLSalesChange},
    {"recordTxnFromBST", HandleRecordStatementTransaction, kLSalesChange},
    {"reconrecordfee", HandleRecordRememberedFee, kLSalesChange},
    {"reconrollback", HandleReconcileRollback, kLSalesChange},
    {"generatereconcilereport", HandleGenerateReconcileReport, kLSalesPage},
};

// The journal view's filter requests, which store the filter.
constexpr LSalesPageEntry kJournalViewRequests[] = {
    {"cbvjselchange", HandleJournalPeriodChange, kLSalesChange},
    {"vjdatechange", HandleJournalDateChange, kLSalesChange},
    {"cbjvpselchange", HandleJournalPeriodFormChange, kLSalesChange},
};

}  // namespace

void LRegisterReconciliationWebPages(LWebPageRegistry& registry) {
  LRegisterSalesPageTable(registry, kReconciliationPages, sizeof kReconciliationPages / sizeof kReconciliationPages[0]);
  LRegisterSalesPageTable(registry, kJournalViewRequests, sizeof kJournalViewRequests / sizeof kJournalViewRequests[0]);
  // The upload is posted with its token in the X-CSRF-Token header, before the body is read.
  registry.RegisterPost("loadbankstatement", HandleLoadBankStatement, kLPageNeedsSession | kLPageChangesData);
}
