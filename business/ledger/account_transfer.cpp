// The account transfer: the cash accounts offered, the checks of Record and the posting.
#include "business/ledger/account_transfer.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/tax/business_text.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

namespace {

// A profile that is not open ends the test before its data folder is asked for.
bool TransferAccountsTable(const LProfile& profile, LShortString& out) {
  return profile.IsOpen() && LOpenTable(out, profile.DataFolder(), kAccountsTable, "ID");
}

LOperationOutcome RefuseTransfer(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// The number and balance of the first account with the description.
bool FindAccount(const char* accounts, const char* description, LShortString& number, int64_t* balance) {
  // Two steps: the description leads to the account number, then the number loads the record that
  // holds the balance. *balance is written only on success, while number may already be filled
  // when the load fails.
  if (!FindAccountInTable(accounts, description, number)) return false;
  LDataRecord account;
  if (!account.Load(accounts, number.c_str())) return false;
  *balance = account.GetInt64("TotalBalance", 0);
  return true;
}

}  // namespace

// The list is empty both when no account is marked Cash and when the accounts table cannot be
// opened, so a caller cannot tell the two apart from the result.
std::vector<std::string> LTransferAccountDescriptions(const LProfile& profile) {
  std::vector<std::string> out;
  LShortString accounts;
  if (!TransferAccountsTable(profile, accounts)) return out;
  LDataTableScan scan(accounts.c_str());
  LShortString description;
  // The scan stands on its first record once constructed, so the loop tests that record before it
  // calls Next; an empty table gives no pass.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    if (!scan.Record().GetBool("Cash", false)) continue;
    scan.Record().GetString("Description", "", description);
    out.emplace_back(description.c_str());
  }
  return out;
}

// A null or empty description returns false before any table is opened. The Cash mark is not
// tested here, so the balance of any account with the description is returned.
bool LTransferAccountBalance(const LProfile& profile, const char* description, int64_t* balance) {
  LShortString accounts, number;
  return description && *description && TransferAccountsTable(profile, accounts) &&
         FindAccount(accounts.c_str(), description, number, balance);
}

// The first check that fails decides the control and text the user sees, so the order of the
// checks is part of the behaviour. The values typed are tested before the accounts are looked up,
// and nothing is written until all have passed. reference stays empty on every outcome but Saved.
LOperationOutcome RecordAccountTransfer(LProfile& profile, const LAccountTransferValues& values,
                                        const LAnswers& answers, LShortString& reference, int64_t now) {
  reference.Clear();
  if (values.from.IsEmpty()) return RefuseTransfer(kTransferFromControl, "From", "You must select an account to transfer from.");
  if (values.to.IsEmpty()) return RefuseTransfer(kTransferToControl, "To", "You must select an account to transfer to.");
  if (values.from == values.to)
    return RefuseTransfer(kTransferFromControl, "From", "The from account and to account cannot be the same.");
  int64_t amount = 0;
  // Unreadable text, zero and negative amounts share one refusal. The posting below relies on a
  // positive amount, since a negative one would turn the direction of the transfer round.
  if (!profile.ParseMoneyChecked(values.amount.c_str(), &amount) || amount < 1)
    return RefuseTransfer(kTransferAmountControl, "Amount", "You must transfer a positive amount.");
  if (amount > kLedgerMaxAmount)
    return RefuseTransfer(kTransferAmountControl, "Amount", "The amount is larger than the ledger can hold.");
  LShortString date, today;
  if (!LCanonicalLedgerDate(values.date.c_str(), date))
    return RefuseTransfer(kTransferDateControl, "Date", "Please enter a valid date.");
  LFormatDate(now, today);
  // Comparing text works because the dates are YYYY-MM-DD: 2024-10-01 sorts after 2024-09-30 at
  // the first digit of the month. Today itself passes.
  if (strcmp(date.c_str(), today.c_str()) > 0)
    return RefuseTransfer(kTransferDateControl, "Date", "You cannot schedule a transfer with a future date");
  LOperationOutcome outcome;
  // The outcome is handed back as the check filled it, because it may be a question to the user
  // rather than a refusal.
  if (!LCheckRecordDate(profile, date.c_str(), kTransferDateControl, "Date", answers, outcome)) return outcome;

  LShortString accounts, fromNumber, toNumber;
  int64_t fromBalance = 0, toBalance = 0;
  if (!TransferAccountsTable(profile, accounts)) return LOperationOutcome::Failed("The accounts cannot be opened.");
  // An account that went since the dialog filled is named rather than passed over in silence.
  if (!FindAccount(accounts.c_str(), values.from.c_str(), fromNumber, &fromBalance))
    return RefuseTransfer(kTransferFromControl, "From", "The account to transfer from no longer exists.");
  if (!FindAccount(accounts.c_str(), values.to.c_str(), toNumber, &toBalance))
    return RefuseTransfer(kTransferToControl, "To", "The account to transfer to no longer exists.");
  // The earlier test compared descriptions; this one compares the numbers found, so two
  // descriptions that lead to one account are stopped as well.
  if (fromNumber == toNumber)
    return RefuseTransfer(kTransferFromControl, "From", "The from account and to account cannot be the same.");
  // The whole balance may leave: with 5000 in the account a transfer of 5000 passes and one of
  // 5001 is refused.
  if (fromBalance < amount)
    return RefuseTransfer(kTransferFromControl, "From", "This account does not have an adequate balance.");

  // ---- Everything is checked; the counter, the lines and the balances change in one step.
  LRecordStoreStep step;
  LShortString recorded, error;
  // The reference is taken inside the step, so the counter's move is kept or dropped together with
  // the posting.
  if (!NewLedgerReference(profile.DataFolder(), LLedgerJournal::kGeneral, recorded))
    return LOperationOutcome::Failed("The general journal's reference counter could not be stored. Nothing was "
                                     "recorded.");
  // The two lines cancel out: a transfer of 2500 adds 2500 to the to-account and -2500 to the
  // from-account.
  LLedgerTransaction transfer(date.c_str(), recorded.c_str(), LedgerJournalName(LLedgerJournal::kGeneral));
  (void)transfer.AddLine(toNumber.c_str(), "Transfer", amount, values.userName.c_str(), "", "");
  (void)transfer.AddLine(fromNumber.c_str(), "Transfer", -amount, values.userName.c_str(), "", "");
  bool taken = false;
  if (!PostNewLedgerTransaction(profile, transfer, error, &taken)) {
    // Drops the counter's move too, so the failed transfer uses up no reference.
    step.Abandon();
    return LOperationOutcome::Failed(taken ? "The general journal's next reference is already used on this date; "
                                             "change the journal's counter. Nothing was recorded."
                                           : error.c_str());
  }
  if (!step.Commit()) return LOperationOutcome::Failed("The transfer could not be made durable. Nothing was recorded.");
  // Handed out only after the commit, so the caller never shows a reference whose transfer was not
  // stored.
  reference = recorded;
  return LOperationOutcome::Saved();
}
