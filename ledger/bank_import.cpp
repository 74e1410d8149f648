// Bank statement import: the rows, the cash accounts and the default allocation, the checks of
// every row, the posting in store steps with the record of each imported line, then the XML
// transactions file.
#include "ledger/bank_import.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/tax/business_text.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/md5.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "ledger/ofx_statement.h"
#include "ledger/reconciliation.h"

namespace {

constexpr const char* kAllocationSetting = "BankImportAllocation";
constexpr int32_t kImportAccountControl = 101;
constexpr int32_t kImportListControl = 103;

bool AccountUsable(const LProfile& profile, const char* number) {
  LShortString table;
  LDataRecord record;
  return *number && LOpenTable(table, profile.DataFolder(), kAccountsTable, "ID") && record.Load(table, number) &&
         !record.GetBool("Deleted", false) && !record.GetBool("Header", false);
}

size_t g_bankImportRowsPerStep = kBankImportRowsPerStep;

void LineKeys(const char* account, const LStatementImportRow& row, int ordinal, LShortString& key,
              LShortString& older) {
  LStatementLineKey(row.statementAccount.c_str(), row.date.c_str(), row.id.c_str(), row.description.c_str(),
                    row.amount, ordinal, key);
  LOlderStatementLineKey(account, row.date.c_str(), row.id.c_str(), row.description.c_str(), row.amount, ordinal,
                         older);
}

void RowName(const LProfile& profile, const LStatementImportRow& row, std::string& out) {
  LShortString amount;
  profile.FormatMoney(row.amount, amount);
  out.assign(row.date.c_str()).append(" ").append(row.description.c_str()).append(" ").append(amount.c_str());
}

}  // namespace

void LSetBankImportRowsPerStep(size_t rows) { g_bankImportRowsPerStep = rows ? rows : kBankImportRowsPerStep; }


LStatementLinePosting LPostStatementLineOnce(const LProfile& profile, const LStatementLineIdentity& line,
                                             const std::function<bool(LShortString& reference)>& post) {
  LRecordedStatementLines recorded(profile.DataFolder(), line.account);
  LRecordStoreStep step;
  if (!recorded.Refresh()) return LStatementLinePosting::kFailed;
  if (recorded.Has(line.key, line.olderKey)) return LStatementLinePosting::kRecorded;
  LRecordedStatementLine record;
  record.key = line.key;
  record.account = line.account;
  record.date = line.date;
  record.amount = line.amount;
  record.id = line.id;
  record.description.AssignText(line.description);
  if (!post(record.reference)) return LStatementLinePosting::kRefused;
  recorded.Add(record);
  if (!recorded.KeepInStep()) return LStatementLinePosting::kFailed;
  return step.Commit() ? LStatementLinePosting::kPosted : LStatementLinePosting::kFailed;
}

void LStatementImportRows(const LBankStatement& statement, std::vector<LStatementImportRow>& rows) {
  rows.clear();
  LShortString statementAccount;
  LStatementAccountOf(statement, statementAccount);
  for (const LBankStatementLine* line = statement.lines.First(); line; line = line->next) {
    LStatementImportRow row;
    row.date = line->date;
    row.id = line->id;
    row.description.AssignText(line->description.View());
    row.amount = line->amount;
    row.statementAccount = statementAccount;
    rows.push_back(row);
  }
}

void LMarkRowsOnTheBooks(LProfile& profile, const char* accountDescription, std::vector<LStatementImportRow>& rows) {
  // The statement the rows came from, in their order (a line added goes to the head of the list),
  // up to the later of today and its last line.
  LBankStatement statement;
  LShortString until;
  LFormatDate(time(nullptr), until);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    statement.AddLine(row->date.c_str(), row->id.c_str(), row->description.c_str(), row->amount);
    if (strcmp(row->date.c_str(), until.c_str()) > 0) until = row->date;
  }
  LReconcileModel model(profile);
  if (!model.Load(accountDescription, until.c_str(), true, true) || !model.LoadStatement(statement)) return;
  const std::vector<LReconcileStatementRow>& matched = model.StatementRows();
  if (matched.size() != rows.size()) return;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].ticked = !matched[i].ticked;
    rows[i].ledgerRef = matched[i].ticked ? matched[i].ledgerRef : LShortString();
  }
}

void LDefaultImportAllocation(const LProfile& profile, bool payment, LShortString& account) {
  account.Clear();
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  options.GetString(kAllocationSetting, "", account);
  if (!account.IsEmpty() && AccountUsable(profile, account.c_str())) return;
  GetDefaultAccount(options, profile, payment ? 9 : 3, account);
}

void LFillDefaultImportAllocations(const LProfile& profile, std::vector<LStatementImportRow>& rows) {
  LShortString defaults[2];
  bool read[2] = {false, false};
  for (LStatementImportRow& row : rows) {
    if (!row.allocation.IsEmpty()) continue;
    const int payment = row.amount < 0 ? 1 : 0;
    if (!read[payment]) LDefaultImportAllocation(profile, payment == 1, defaults[payment]);
    read[payment] = true;
    row.allocation = defaults[payment];
  }
}

bool LFindCashAccount(const LProfile& profile, const char* description, LShortString& number) {
  number.Clear();
  LShortString table;
  if (!description || !*description || !LOpenTable(table, profile.DataFolder(), kAccountsTable, "ID")) return false;
  LShortString text;
  for (LDataTableScan scan(table); scan.Record().IsBound(); scan.Next()) {
    const LDataRecord& record = scan.Record();
    if (!record.GetBool("Cash", false) || record.GetBool("Deleted", false)) continue;
    record.GetString("Description", "", text);
    if (strcmp(text.c_str(), description) == 0) {
      number.Assign(record.Key());
      return true;
    }
  }
  return false;
}

void LListCashAccounts(const LProfile& profile, std::vector<std::string>& descriptions) {
  descriptions = LCashAccountDescriptions(profile);
}

LOperationOutcome ImportStatementRows(LProfile& profile, const char* accountDescription,
                                      const std::vector<LStatementImportRow>& rows, const char* userName,
                                      const LAnswers& answers, LStatementImportResult& result) {
  result = LStatementImportResult();
  if (!accountDescription || !*accountDescription)
    return LOperationOutcome::Refused(kImportAccountControl, "Account", "Please select an account.", "Select an Account");
  LShortString account;
  if (!LFindCashAccount(profile, accountDescription, account))
    return LOperationOutcome::Refused(kImportAccountControl, "Account", "Please select an account.", "Select an Account");
  LRecordedStatementLines recorded(profile.DataFolder(), account.c_str());

  // ---- Every ticked row is checked before anything is posted.
  struct Planned {
    const LStatementImportRow* row;
    LShortString date;
    LShortString allocation;
    LShortString key;
    LShortString olderKey;
  };
  std::vector<Planned> planned;
  std::map<std::tuple<std::string, int64_t, std::string>, int> seen;
  // The default allocations, and the allocation accounts found fit for a month, are looked up once.
  LShortString defaults[2];
  bool defaultRead[2] = {false, false};
  std::set<std::pair<std::string, int32_t>> fit;
  std::unordered_set<std::string> acceptedDates;
  for (const LStatementImportRow& row : rows) {
    // Equal lines without an identifier are told apart by their ordinal in the file.
    const int ordinal = ++seen[{row.date.c_str(), row.amount, row.description.c_str()}];
    if (!row.ticked) continue;
    Planned plan;
    plan.row = &row;
    LOperationOutcome outcome;
    int year = 0, month = 0;
    if (!LCanonicalLedgerDate(row.date, plan.date, &year, &month))
      return LOperationOutcome::Refused(kImportListControl, "Date", "Invalid date in one or more entries.");
    // Each date is checked once: the check reads the closing date of the books.
    if (!acceptedDates.count(plan.date.c_str())) {
      if (!LCheckRecordDate(profile, plan.date, kImportListControl, "Date", answers, outcome)) return outcome;
      acceptedDates.insert(plan.date.c_str());
    }
    if (row.amount == 0)
      return LOperationOutcome::Refused(kImportListControl, "Amount", "Invalid amount in one or more entries.");
    if (row.description.IsEmpty())
      return LOperationOutcome::Refused(kImportListControl, "Memo", "Invalid description in one or more entries.");
    plan.allocation = row.allocation;
    if (plan.allocation.IsEmpty()) {
      const int payment = row.amount < 0 ? 1 : 0;
      if (!defaultRead[payment]) LDefaultImportAllocation(profile, payment == 1, defaults[payment]);
      defaultRead[payment] = true;
      plan.allocation = defaults[payment];
    }
    // The check depends on the accounts and the month only, but for an amount beyond the ledger's.
    const auto checked = std::make_pair(std::string(plan.allocation.c_str()), LAccountMonthIndex(year, month));
    const bool bounded = row.amount <= kLedgerMaxAmount && row.amount >= -kLedgerMaxAmount;
    if (plan.allocation.IsEmpty() || !bounded || !fit.count(checked)) {
      LLedgerTransaction check(plan.date, "N", row.amount < 0 ? "Payments" : "Receipts");
      check.AddLine(account, row.description.c_str(), row.amount, userName, "", "");
      check.AddLine(plan.allocation, row.description.c_str(), -row.amount, userName, "", "");
      LShortString error;
      if (plan.allocation.IsEmpty() || !LCheckLedgerTransaction(profile.DataFolder(), check, error)) {
        std::string text = "The line \"";
        text.append(row.description.c_str()).append("\" cannot be posted: ");
        text.append(plan.allocation.IsEmpty() ? "it has no allocation account." : error.c_str());
        return LOperationOutcome::Refused(kImportListControl, "Allocation", text.c_str());
      }
      if (bounded) fit.insert(checked);
    }
    LineKeys(account, row, ordinal, plan.key, plan.olderKey);
    planned.push_back(plan);
  }

  // ---- Posting, a few rows per store step: the rows not recorded before take their references
  // in one go for each journal, and post together, each account's balances moved once.
  LShortString lastAllocation;
  const size_t perStep = g_bankImportRowsPerStep;
  for (size_t first = 0; first < planned.size(); first += perStep) {
    LBooksLock books;
    if (!books.Acquire(profile.DataFolder(), LBooksLock::kPosting))
      return LOperationOutcome::Failed(kBooksInUseText);
    // The step lock is held from the look-up of the lines imported before to the commit, so a
    // line another process imports meanwhile is either on file already or waits for this step.
    LStoreQuietScope quiet(profile.DataFolder());
    LRecordStoreStep step;
    if (!recorded.Refresh())
      return LOperationOutcome::Failed("The record of the statement lines imported before cannot be read.");
    std::vector<const Planned*> fresh;
    std::unordered_set<std::string> keys;  // a line twice in the statement posts once
    size_t payments = 0;
    for (size_t i = first; i < planned.size() && i < first + perStep; ++i) {
      const Planned& plan = planned[i];
      if (recorded.Has(plan.key, plan.olderKey) || !keys.insert(plan.key.c_str()).second) {
        result.skipped.emplace_back();
        RowName(profile, *plan.row, result.skipped.back());
        continue;
      }
      fresh.push_back(&plan);
      if (plan.row->amount < 0) ++payments;
    }
    std::vector<LShortString> references[2];  // receipts, payments
    if (!NewLedgerReferences(profile.DataFolder(), LLedgerJournal::kReceipts, fresh.size() - payments, references[0]) ||
        !NewLedgerReferences(profile.DataFolder(), LLedgerJournal::kPayments, payments, references[1]))
      return LOperationOutcome::Failed("The journal's reference counter could not be stored.");
    size_t taken[2] = {0, 0};
    std::vector<std::unique_ptr<LLedgerTransaction>> transactions;
    std::vector<const LLedgerTransaction*> posting;
    std::vector<std::string> posted;
    for (const Planned* plan : fresh) {
      const LStatementImportRow& row = *plan->row;
      const int payment = row.amount < 0 ? 1 : 0;
      const LShortString& reference = references[payment][taken[payment]++];
      transactions.push_back(
          std::make_unique<LLedgerTransaction>(plan->date, reference, payment ? "Payments" : "Receipts"));
      LLedgerTransaction& txn = *transactions.back();
      LLedgerLine* cash = txn.AddLine(account, row.description.c_str(), row.amount, userName, "", "");
      if (!row.id.IsEmpty()) cash->extras.Set("FITID", row.id.c_str());
      cash->extras.Set(kLedgerStatementLineExtra, plan->key.c_str());
      txn.AddLine(plan->allocation, row.description.c_str(), -row.amount, userName, "", "");
      posting.push_back(&txn);
      LRecordedStatementLine line;
      line.key = plan->key;
      line.account = account;
      line.date = plan->date;
      line.amount = row.amount;
      line.id = row.id;
      line.description = row.description;
      line.reference = reference;
      recorded.Add(line);
      posted.emplace_back(reference.c_str());
      lastAllocation = plan->allocation;
    }
    LShortString error;
    if (!PostLedgerTransactionsInStep(profile.DataFolder(), posting, error)) return LOperationOutcome::Failed(error.c_str());
    if (!recorded.KeepInStep())
      return LOperationOutcome::Failed("The record of the imported statement lines could not be kept.");
    if (!step.Commit()) {
      LOperationOutcome outcome = LOperationOutcome::NotDurable("The statement lines could not be posted.");
      return outcome;
    }
    result.posted.insert(result.posted.end(), posted.begin(), posted.end());
  }
  if (!lastAllocation.IsEmpty()) {
    LShortString misc;
    LDataRecord options;
    if (LOpenMiscTable(profile, misc)) {
      options.Get(misc, kMiscOptions);
      options.SetString(kAllocationSetting, lastAllocation.c_str());
      (void)options.Commit();  // only the next import's default rides on it
    }
  }
  return LOperationOutcome::Saved();
}

// ---- The XML transactions file ----------------------------------------------------------------

namespace {

// "%d-%d-%d", optionally followed by a blank and "%d:%d:%d", as a date after 1 January 1970.
bool ReadTransactionDate(const char* text, LShortString& date) {
  int year = 0, month = 0, day = 0, consumed = 0;
  if (sscanf(text, "%d-%d-%d%n", &year, &month, &day, &consumed) != 3) return false;
  LShortString typed;
  LFormatShortText(typed, "%.4d-%.2d-%.2d", year, month, day);
  if (!LCanonicalLedgerDate(typed, date)) return false;
  const char* rest = text + consumed;
  while (*rest == ' ' || *rest == 'T') ++rest;
  if (*rest) {
    int hour = 0, minute = 0, second = 0, used = 0;
    if (sscanf(rest, "%d:%d:%d%n", &hour, &minute, &second, &used) != 3 || rest[used] || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
      return false;
  }
  return true;
}

}  // namespace

bool ReadTransactionsXmlFile(const LProfile& profile, const char* path, const char* today,
                             std::vector<LCashTransactionValues>& presets, LLongString& error) {
  presets.clear();
  error.Clear();
  LXmlElement root;
  LBlockingWaitHandler wait;
  LShortString message;
  const int loaded = LLoadXmlFile(root, wait, path, message);
  const char* cause = nullptr;  // why the file is refused; "" for a file without transactions
  if (loaded != 0 || !message.IsEmpty()) {
    // The reader's own message says what is wrong with the file.
    error.AssignText(message.IsEmpty() ? "The file cannot be read." : message.c_str());
    return false;
  }
  // The document's element holds "transactions" (or is it).
  LXmlElement* top = root.FirstChild();
  while (top && (top->IsText() || top->Name()[0] == '?' || top->Name()[0] == '!')) top = top->Next();
  LXmlElement* transactions =
      !top ? nullptr : strcmp(top->Name(), "transactions") == 0 ? top : top->FindChild("transactions");
  if (transactions) {
    for (LXmlElement* node = transactions->FirstChild(); node && !cause; node = node->Next()) {
      if (node->IsText() || strcmp(node->Name(), "transaction") != 0) continue;
      LCashTransactionValues values;
      LShortString text;
      node->GetChildText("date", "", text);
      if (node->FindChild("date")) {
        if (!ReadTransactionDate(text.c_str(), values.date)) {
          cause = "wrong 'date' value";
          break;
        }
      } else {
        values.date = today;
      }
      node->GetChildText("type", "0", text);
      values.payment = atoi(text.c_str()) != 1;
      node->GetChildText("reference", "", values.reference);
      node->GetChildText("accountname", "", values.account);
      node->GetChildText("memo", "", text);
      values.memo.AssignText(text.c_str());
      node->GetChildText("amount", "", text);
      int64_t amount = 0;
      if (!LParseOfxAmount(text.c_str(), profile.CurrencyDigits(), &amount)) {
        cause = "'amount' should be numeric";
        break;
      }
      profile.FormatMoney(amount, values.amount);
      presets.push_back(values);
    }
  } else {
    cause = "";
  }
  if (!cause) return true;
  presets.clear();
  error.AssignText("You tried to import transactions, but there are errors in the file:\n\r");
  error.Append(cause);
  return false;
}
