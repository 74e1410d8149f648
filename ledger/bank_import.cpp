// Bank statement import: the rows, the cash accounts and the default allocation, the checks of
// every row, the posting in store steps with the record of each imported line, then the XML
// transactions file.
#include "ledger/bank_import.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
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

namespace {

// Hands the rows of an import to each in order until each answers false; false, with why in
// error, when the rows' source failed. Called once for the checks and once for the posting, so a
// source that reads a file reads it twice and holds none of it.
using ImportRowWalk = std::function<bool(const std::function<bool(const LStatementImportRow&)>& each, std::string& error)>;

// A row checked for posting: what its transaction and its record need, in plain strings.
struct PlannedImportRow {
  std::string listedDate;  // as the row gives it
  std::string date;        // canonical
  std::string id;
  std::string description;
  int64_t amount = 0;
  std::string allocation;
  std::string key;
  std::string olderKey;
};

// What a row's ordinal counts: the rows of equal date, amount and description, as a digest.
struct ImportRowLikeness {
  uint64_t high = 0, low = 0;
  bool operator==(const ImportRowLikeness& other) const { return high == other.high && low == other.low; }
};
struct ImportRowLikenessHash {
  size_t operator()(const ImportRowLikeness& likeness) const { return static_cast<size_t>(likeness.low); }
};

ImportRowLikeness LikenessOfImportRow(const LStatementImportRow& row) {
  LMd5Context context;
  const std::string amount = std::to_string(row.amount);
  LMd5Update(&context, row.date.c_str(), static_cast<uint32_t>(row.date.Length() + 1));
  LMd5Update(&context, amount.c_str(), static_cast<uint32_t>(amount.size() + 1));
  LMd5Update(&context, row.description.c_str(), static_cast<uint32_t>(row.description.Length()));
  char hex[33];
  LMd5FinalHex(&context, hex);
  ImportRowLikeness likeness;
  likeness.high = strtoull(std::string(hex, 16).c_str(), nullptr, 16);
  likeness.low = strtoull(hex + 16, nullptr, 16);
  return likeness;
}

// Feeds what a step posts of a row into the digest that tells the checked rows from the posted.
void FeedImportRowDigest(LMd5Context& context, const LStatementImportRow& row, const std::string& allocation) {
  const std::string amount = std::to_string(row.amount);
  for (const std::string_view part : {std::string_view(row.date.c_str()), std::string_view(row.id.c_str()),
                                      std::string_view(row.description.c_str()), std::string_view(amount),
                                      std::string_view(allocation)}) {
    LMd5Update(&context, part.data(), static_cast<uint32_t>(part.size()));
    LMd5Update(&context, "", 1);
  }
}

constexpr size_t kImportTransactionsPerPost = 256;

// Posts the rows of one store step (see ImportStatementRows); result gains the references posted
// and the rows skipped as imported before.
LOperationOutcome PostImportStep(LProfile& profile, const LShortString& account, LRecordedStatementLines& recorded,
                                 const std::vector<PlannedImportRow>& planned, const char* userName,
                                 LStatementImportResult& result, LShortString& lastAllocation) {
  LBooksLock books;
  if (!books.Acquire(profile.DataFolder(), LBooksLock::kPosting)) return LOperationOutcome::Failed(kBooksInUseText);
  // The step lock is held from the look-up of the lines imported before to the commit, so a
  // line another process imports meanwhile is either on file already or waits for this step.
  LStoreQuietScope quiet(profile.DataFolder());
  LRecordStoreStep step;
  if (!recorded.Refresh())
    return LOperationOutcome::Failed("The record of the statement lines imported before cannot be read.");
  std::vector<const PlannedImportRow*> fresh;
  std::unordered_set<std::string> keys;  // a line twice in the statement posts once
  size_t payments = 0;
  for (const PlannedImportRow& plan : planned) {
    if (recorded.Has(plan.key.c_str(), plan.olderKey.c_str()) || !keys.insert(plan.key).second) {
      LShortString amount;
      profile.FormatMoney(plan.amount, amount);
      result.skipped.push_back(plan.listedDate + " " + plan.description + " " + amount.c_str());
      continue;
    }
    fresh.push_back(&plan);
    if (plan.amount < 0) ++payments;
  }
  std::vector<LShortString> references[2];  // receipts, payments
  if (!NewLedgerReferences(profile.DataFolder(), LLedgerJournal::kReceipts, fresh.size() - payments, references[0]) ||
      !NewLedgerReferences(profile.DataFolder(), LLedgerJournal::kPayments, payments, references[1]))
    return LOperationOutcome::Failed("The journal's reference counter could not be stored.");
  // The references go in the rows' order; the transactions are built and handed to the step a
  // few hundred at a time (a transaction in memory costs a few kilobytes) in the order of their
  // days, so that each day file gets about one append. The step still commits them all at once.
  std::vector<const LShortString*> referenceOf(fresh.size());
  size_t taken[2] = {0, 0};
  for (size_t i = 0; i < fresh.size(); ++i) {
    const int payment = fresh[i]->amount < 0 ? 1 : 0;
    referenceOf[i] = &references[payment][taken[payment]++];
  }
  std::vector<size_t> byDay(fresh.size());
  for (size_t i = 0; i < byDay.size(); ++i) byDay[i] = i;
  std::stable_sort(byDay.begin(), byDay.end(), [&](size_t a, size_t b) { return fresh[a]->date < fresh[b]->date; });
  std::vector<std::unique_ptr<LLedgerTransaction>> transactions;
  std::vector<const LLedgerTransaction*> posting;
  LShortString error;
  const auto postBuilt = [&]() {
    const bool done = PostLedgerTransactionsInStep(profile.DataFolder(), posting, error);
    posting.clear();
    transactions.clear();
    return done;
  };
  for (const size_t i : byDay) {
    if (posting.size() == kImportTransactionsPerPost && !postBuilt()) return LOperationOutcome::Failed(error.c_str());
    const PlannedImportRow* plan = fresh[i];
    const LShortString& reference = *referenceOf[i];
    const LShortString date(plan->date.c_str());
    transactions.push_back(
        std::make_unique<LLedgerTransaction>(date, reference, plan->amount < 0 ? "Payments" : "Receipts"));
    LLedgerTransaction& txn = *transactions.back();
    LLedgerLine* cash = txn.AddLine(account, plan->description.c_str(), plan->amount, userName, "", "");
    if (!plan->id.empty()) cash->extras.Set("FITID", plan->id.c_str());
    cash->extras.Set(kLedgerStatementLineExtra, plan->key.c_str());
    txn.AddLine(plan->allocation.c_str(), plan->description.c_str(), -plan->amount, userName, "", "");
    posting.push_back(&txn);
  }
  if (!postBuilt()) return LOperationOutcome::Failed(error.c_str());
  for (size_t i = 0; i < fresh.size(); ++i) {
    LRecordedStatementLine line;
    line.key = fresh[i]->key.c_str();
    line.account = account;
    line.date = fresh[i]->date.c_str();
    line.amount = fresh[i]->amount;
    line.id = fresh[i]->id.c_str();
    line.description.AssignText(fresh[i]->description.c_str());
    line.reference = *referenceOf[i];
    recorded.Add(line);
  }
  if (!fresh.empty()) lastAllocation = fresh.back()->allocation.c_str();
  if (!recorded.KeepInStep())
    return LOperationOutcome::Failed("The record of the imported statement lines could not be kept.");
  if (!step.Commit()) return LOperationOutcome::NotDurable("The statement lines could not be posted.");
  for (const LShortString* reference : referenceOf) result.posted.emplace_back(reference->c_str());
  return LOperationOutcome::Saved();
}

// The import of ImportStatementRows over the rows of walk. reversed: walk hands the rows over in
// the reverse of their list order (an ordinal counts equal rows in list order).
LOperationOutcome ImportWalkedRows(LProfile& profile, const char* accountDescription, const ImportRowWalk& walk,
                                   bool reversed, const char* userName, const LAnswers& answers,
                                   LStatementImportResult& result) {
  result = LStatementImportResult();
  if (!accountDescription || !*accountDescription)
    return LOperationOutcome::Refused(kImportAccountControl, "Account", "Please select an account.", "Select an Account");
  LShortString account;
  if (!LFindCashAccount(profile, accountDescription, account))
    return LOperationOutcome::Refused(kImportAccountControl, "Account", "Please select an account.", "Select an Account");
  const size_t perStep = g_bankImportRowsPerStep;

  // ---- Every ticked row is checked before anything is posted.
  // Only a row without an identifier has an ordinal, but it counts every equal row: the likeness
  // of each row is kept for the count, 16 bytes a row until the checks are done.
  std::vector<ImportRowLikeness> likenesses;
  std::unordered_set<ImportRowLikeness, ImportRowLikenessHash> unidentified;
  // The default allocations, and the allocation accounts found fit for a month, are looked up once.
  LShortString defaults[2];
  bool defaultRead[2] = {false, false};
  std::set<std::pair<std::string, int32_t>> fit;
  std::unordered_set<std::string> acceptedDates;
  // The digest of the rows of each step, which the posting's rows must match.
  std::vector<std::string> stepDigests;
  LMd5Context digest;
  size_t inStep = 0;
  char hex[33];
  std::string allocation;
  LOperationOutcome refusal;
  const auto allocationOf = [&](const LStatementImportRow& row, std::string& out) {
    if (!row.allocation.IsEmpty()) {
      out = row.allocation.c_str();
      return;
    }
    const int payment = row.amount < 0 ? 1 : 0;
    if (!defaultRead[payment]) LDefaultImportAllocation(profile, payment == 1, defaults[payment]);
    defaultRead[payment] = true;
    out = defaults[payment].c_str();
  };
  const auto check = [&](const LStatementImportRow& row) {
    likenesses.push_back(LikenessOfImportRow(row));
    if (row.id.IsEmpty()) unidentified.insert(likenesses.back());
    if (!row.ticked) return true;
    LShortString date;
    int year = 0, month = 0;
    if (!LCanonicalLedgerDate(row.date, date, &year, &month)) {
      refusal = LOperationOutcome::Refused(kImportListControl, "Date", "Invalid date in one or more entries.");
      return false;
    }
    // Each date is checked once: the check reads the closing date of the books.
    if (!acceptedDates.count(date.c_str())) {
      if (!LCheckRecordDate(profile, date, kImportListControl, "Date", answers, refusal)) return false;
      acceptedDates.insert(date.c_str());
    }
    if (row.amount == 0) {
      refusal = LOperationOutcome::Refused(kImportListControl, "Amount", "Invalid amount in one or more entries.");
      return false;
    }
    if (row.description.IsEmpty()) {
      refusal = LOperationOutcome::Refused(kImportListControl, "Memo", "Invalid description in one or more entries.");
      return false;
    }
    allocationOf(row, allocation);
    // The check depends on the accounts and the month only, but for an amount beyond the ledger's.
    const auto checked = std::make_pair(allocation, LAccountMonthIndex(year, month));
    const bool bounded = row.amount <= kLedgerMaxAmount && row.amount >= -kLedgerMaxAmount;
    if (allocation.empty() || !bounded || !fit.count(checked)) {
      LLedgerTransaction txn(date, "N", row.amount < 0 ? "Payments" : "Receipts");
      txn.AddLine(account, row.description.c_str(), row.amount, userName, "", "");
      txn.AddLine(allocation.c_str(), row.description.c_str(), -row.amount, userName, "", "");
      LShortString error;
      if (allocation.empty() || !LCheckLedgerTransaction(profile.DataFolder(), txn, error)) {
        std::string text = "The line \"";
        text.append(row.description.c_str()).append("\" cannot be posted: ");
        text.append(allocation.empty() ? "it has no allocation account." : error.c_str());
        refusal = LOperationOutcome::Refused(kImportListControl, "Allocation", text.c_str());
        return false;
      }
      if (bounded) fit.insert(checked);
    }
    FeedImportRowDigest(digest, row, allocation);
    if (++inStep == perStep) {
      LMd5FinalHex(&digest, hex);
      stepDigests.emplace_back(hex);
      inStep = 0;
    }
    return true;
  };
  std::string walkError;
  if (!walk(check, walkError)) return LOperationOutcome::Refused(kImportListControl, "Statement", walkError.c_str());
  if (refusal.kind != LOutcomeKind::kSaved) return refusal;
  if (inStep > 0) {
    LMd5FinalHex(&digest, hex);
    stepDigests.emplace_back(hex);
    inStep = 0;
  }

  // ---- Posting, a few rows per store step: the rows not recorded before take their references
  // in one go for each journal, and post together, each account's balances moved once. A row
  // that differs from the one checked (a file changed meanwhile) stops the import before its step.
  struct Alike {
    int total = 0;
    int before = 0;  // of them handed to the posting so far
  };
  std::unordered_map<ImportRowLikeness, Alike, ImportRowLikenessHash> alike;
  if (!unidentified.empty()) {
    const auto before = [](const ImportRowLikeness& a, const ImportRowLikeness& b) {
      return a.high != b.high ? a.high < b.high : a.low < b.low;
    };
    std::sort(likenesses.begin(), likenesses.end(), before);
    for (const ImportRowLikeness& likeness : unidentified) {
      const auto range = std::equal_range(likenesses.begin(), likenesses.end(), likeness, before);
      alike[likeness].total = static_cast<int>(range.second - range.first);
    }
  }
  std::vector<ImportRowLikeness>().swap(likenesses);
  LRecordedStatementLines recorded(profile.DataFolder(), account.c_str());
  std::vector<PlannedImportRow> planned;
  planned.reserve(std::min<size_t>(perStep, 4096));
  LShortString lastAllocation;
  size_t step = 0;
  LOperationOutcome failure;
  const auto postPlanned = [&]() {
    LMd5FinalHex(&digest, hex);
    if (step >= stepDigests.size() || stepDigests[step] != hex) {
      failure = LOperationOutcome::Failed("The bank statement changed while it was imported.");
      return false;
    }
    ++step;
    failure = PostImportStep(profile, account, recorded, planned, userName, result, lastAllocation);
    planned.clear();
    return failure.IsSaved();
  };
  const auto post = [&](const LStatementImportRow& row) {
    // Equal lines without an identifier are told apart by their ordinal in the list.
    int ordinal = 1;
    if (!alike.empty()) {
      const auto found = alike.find(LikenessOfImportRow(row));
      if (found != alike.end()) {
        const int before = found->second.before++;
        ordinal = reversed ? found->second.total - before : before + 1;
      }
    }
    if (!row.ticked) return true;
    PlannedImportRow plan;
    LShortString date;
    if (!LCanonicalLedgerDate(row.date, date)) {
      failure = LOperationOutcome::Failed("The bank statement changed while it was imported.");
      return false;
    }
    plan.listedDate = row.date.c_str();
    plan.date = date.c_str();
    plan.id = row.id.c_str();
    plan.description = row.description.c_str();
    plan.amount = row.amount;
    allocationOf(row, plan.allocation);
    LShortString key, olderKey;
    LineKeys(account, row, ordinal, key, olderKey);
    plan.key = key.c_str();
    plan.olderKey = olderKey.c_str();
    FeedImportRowDigest(digest, row, plan.allocation);
    planned.push_back(std::move(plan));
    return planned.size() < perStep || postPlanned();
  };
  if (!walk(post, walkError)) return LOperationOutcome::Failed(walkError.c_str());
  if (failure.kind != LOutcomeKind::kSaved) return failure;
  if ((!planned.empty() && !postPlanned()) || step != stepDigests.size()) {
    return failure.kind != LOutcomeKind::kSaved
               ? failure
               : LOperationOutcome::Failed("The bank statement changed while it was imported.");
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

}  // namespace

LOperationOutcome ImportStatementRows(LProfile& profile, const char* accountDescription,
                                      const std::vector<LStatementImportRow>& rows, const char* userName,
                                      const LAnswers& answers, LStatementImportResult& result) {
  const ImportRowWalk walk = [&](const std::function<bool(const LStatementImportRow&)>& each, std::string&) {
    for (const LStatementImportRow& row : rows)
      if (!each(row)) break;
    return true;
  };
  return ImportWalkedRows(profile, accountDescription, walk, false, userName, answers, result);
}

LOperationOutcome ImportOfxStatementFile(LProfile& profile, const char* accountDescription, const char* path,
                                         const char* userName, const LAnswers& answers,
                                         LStatementImportResult& result) {
  LShortString statementAccount;
  const ImportRowWalk walk = [&](const std::function<bool(const LStatementImportRow&)>& each, std::string& error) {
    LBankStatement statement;
    LShortString message;
    bool going = true;
    LStatementImportRow row;
    ReadOfxStatementLines(profile.CurrencyDigits(), path, statement, [&](const LBankStatementLine& line) {
      if (!going) return;
      row.date = line.date.c_str();
      row.id = line.id.c_str();
      row.description.AssignText(line.description.View());
      row.amount = line.amount;
      row.statementAccount = statementAccount;
      going = each(row);
    }, message);
    if (!message.IsEmpty()) {
      error = std::string("The bank statement cannot be read: ") + message.c_str();
      return false;
    }
    LStatementAccountOf(statement, statementAccount);
    return true;
  };
  return ImportWalkedRows(profile, accountDescription, walk, true, userName, answers, result);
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
