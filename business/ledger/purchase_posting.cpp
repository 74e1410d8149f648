// The Purchases transaction of a bill, then the Payments transaction of a bill payment.
#include "business/ledger/purchase_posting.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// The number of the accounts payable account the bill is credited to: its DepositAccount, else
// the default account of kind 7.
void GetBillPayableAccount(const LBillRecord& bill, const LProfile& profile, LShortString& out) {
  // An account named on the bill wins, so the Options record is read only when DepositAccount is
  // empty.
  bill.GetString("DepositAccount", "", out);
  if (!out.IsEmpty()) return;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  // The result of reading Options is ignored, and the default is looked up in whatever the record
  // then holds. An account that is still empty here is caught by BuildBillTransaction, which
  // refuses the bill.
  GetDefaultAccount(options, profile, kAccountPayable, out);
}

// Removes the transaction a bill or bill payment names (JournalTxnRef on its Date).
bool UnpostRecordTransaction(const LProfile& profile, const LDataRecord& record) {
  // Date and reference together name the transaction, so the record passed in must still carry the
  // Date it was posted under. A caller that changes the date has to unpost with the stored record
  // first.
  LShortString reference, date;
  record.GetString("JournalTxnRef", "", reference);
  record.GetString("Date", "", date);
  // An empty reference ends the test before the ledger is touched, so a document that was not
  // posted gives false.
  return !reference.IsEmpty() && UnpostLedgerTransaction(profile, date.c_str(), reference.c_str());
}

// The bill's transaction under reference, as PostBill posts it; false with error set when an
// account it needs is missing.
bool BuildBillTransaction(const LProfile& profile, const LBillRecord& bill, const char* userName,
                          const char* reference, LLedgerTransaction& transaction, LShortString& error) {
  // PostBill and CheckBillPosting both build through here, so what is checked is what would be
  // posted. Only the payable account and the tax accounts are tested at this stage. A line without
  // an account is still added, and is refused later by whoever uses the transaction.
  LShortString date, payable;
  LLongString notes;
  bill.GetString("Date", "", date);
  bill.GetLongString("Notes", "", notes);
  GetBillPayableAccount(bill, profile, payable);
  if (payable.IsEmpty()) {
    error = "There is no accounts payable account.";
    return false;
  }
  transaction.m_date = date;
  transaction.m_reference = reference;
  transaction.m_journal = LedgerJournalName(LLedgerJournal::kPurchases);
  const char* description = notes.c_str();
  // Credits are negative and debits positive, and the whole transaction must sum to zero. A bill
  // with Total 10700, one line of 10000 and tax of 700 gives -10700 + 10000 + 700 = 0.
  transaction.AddLine(payable.c_str(), description, -bill.GetInt64("Total", 0), userName, "", reference);
  const int count = bill.GetItemCount();
  LShortString field, account, taxName;
  for (int line = 0; line < count; ++line) {
    LFormatShortText(field, "Item%dAccount", line + 1);
    bill.GetString(field.c_str(), "", account);
    bill.GetItemTaxName(line, taxName);
    transaction.AddLine(account.c_str(), description, bill.GetItemUnitValue(line), userName, taxName.c_str(), reference);
  }
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const int rates = ReadTaxSystem(tax);
  for (int d = 1; d <= rates; ++d) {
    LFormatShortText(field, "TaxAmount%d", d);
    const int64_t amount = bill.GetInt64(field.c_str(), 0);
    // A rate without tax is skipped before its account is looked up, so a business needs a tax
    // paid account only for rates the bill really uses. Without this test a zero amount could
    // refuse the bill for a missing account.
    if (amount == 0) continue;
    LShortString paidDescription;
    // The settings name the tax account by its description, while ledger lines carry account
    // numbers, hence the second lookup. It overwrites account, which the item loop no longer
    // needs.
    GetTaxPaidAccount(tax, profile, d, paidDescription);
    if (!FindAccountByDescription(profile, paidDescription.c_str(), account)) {
      LFormatShortText(error, "There is no tax paid account for tax rate %d.", d);
      return false;
    }
    transaction.AddLine(account.c_str(), description, amount, userName, "", reference);
  }
  return true;
}

// The stored reference comes first, so a bill posted again keeps the reference it had. The bill's
// key serves only when none is stored.
void BillReference(const LBillRecord& bill, LShortString& reference) {
  bill.GetString("JournalTxnRef", "", reference);
  if (reference.IsEmpty()) reference = bill.Key();
}

}  // namespace

bool PostBill(const LProfile& profile, LBillRecord& bill, const char* userName, LShortString& error) {
  error.Clear();
  LShortString reference;
  BillReference(bill, reference);
  LLedgerTransaction transaction;
  // The ledger is written only after the build succeeded. In both failures error already holds the
  // reason and the bill has not been changed.
  if (!BuildBillTransaction(profile, bill, userName, reference.c_str(), transaction, error) ||
      !PostLedgerTransaction(profile, transaction, error))
    return false;
  // Set only once the ledger has accepted the transaction, because UnpostBill takes a filled
  // JournalTxnRef as the sign that there is something to remove.
  bill.SetString("JournalTxnRef", reference.c_str());
  return true;
}

bool CheckBillPosting(const LProfile& profile, const LBillRecord& bill, LShortString& error) {
  error.Clear();
  LLedgerTransaction transaction;
  // "PRC" and the empty user name only fill the places PostBill fills with real values. This
  // transaction is examined in memory and then dropped, so neither reaches the ledger.
  if (!BuildBillTransaction(profile, bill, "", "PRC", transaction, error)) return false;
  LShortString accounts;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(accounts, kAccountsTable)) return false;
  int64_t sum = 0;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    // The empty account is tested first, so no record lookup is made without a key. The first bad
    // line ends the check, and its account is the one named in the message.
    if (line->account.IsEmpty() || !LRecordExists(accounts.c_str(), line->account.c_str())) {
      LFormatShortText(error, "The account \"%s\" does not exist.", line->account.c_str());
      return false;
    }
  }
  // A Sum that fails counts as unbalanced, just like one that is not zero. With Total 10700, a
  // line of 10000 and tax of 600 the sum is -100, and the bill is refused.
  if (!transaction.Sum(&sum) || sum != 0) {
    error = "The bill's lines do not add up to its amount.";
    return false;
  }
  return true;
}

bool UnpostBill(const LProfile& profile, const LBillRecord& bill) { return UnpostRecordTransaction(profile, bill); }

bool PostBillPaymentTransaction(const LProfile& profile, LDataRecord& payment, const char* userName,
                                LShortString& error) {
  error.Clear();
  LShortString reference, date, supplier, deposit, payableDescription, payable, paidFrom;
  LLongString notes;
  payment.GetString("JournalTxnRef", "", reference);
  payment.GetString("Date", "", date);
  payment.GetString("Supplier", "", supplier);
  LRecordDepositAccount(profile, payment, deposit);
  payment.GetLongString("Notes", "", notes);
  LDataRecord billSettings;
  (void)LReadMiscRecord(profile, kMiscBill, billSettings);
  GetAccountsPayableAccount(billSettings, profile, payableDescription);
  // Both accounts are resolved from description to number before a reference is taken, so a
  // payment with a missing account does not use up a payment reference.
  if (!FindAccountByDescription(profile, payableDescription.c_str(), payable)) {
    error = "There is no accounts payable account.";
    return false;
  }
  if (!FindAccountByDescription(profile, deposit.c_str(), paidFrom)) {
    LFormatShortText(error, "The account \"%s\" does not exist.", deposit.c_str());
    return false;
  }
  // The text is built in the local notes only. The payment itself gets it after posting, so a
  // refused payment keeps its empty Notes.
  if (notes.IsEmpty()) {
    LShortString text;
    LFormatShortText(text, "Payments; %s", supplier.c_str());
    notes.AssignText(text.c_str());
  }
  const bool newReference = reference.IsEmpty();
  // A payment that already has a reference is posted under it again; a new one is drawn only when
  // the field is empty.
  if (newReference && !NewLedgerReference(profile.DataFolder(), LLedgerJournal::kPayments, reference)) {
    error = "A payment reference could not be taken.";
    return false;
  }
  const int64_t amount = payment.GetInt64("Amount", 0);
  LLedgerTransaction transaction(date.c_str(), reference.c_str(), LedgerJournalName(LLedgerJournal::kPayments));
  // The two lines are the same amount with opposite signs, so they balance for any Amount: 5000
  // gives +5000 on accounts payable and -5000 on the account paid from.
  transaction.AddLine(payable.c_str(), notes.c_str(), amount, userName, "", payment.Key());
  transaction.AddLine(paidFrom.c_str(), notes.c_str(), -amount, userName, "", payment.Key());
  if (!PostLedgerTransaction(profile, transaction, error)) return false;
  // Both fields change in memory only, after the ledger holds the transaction. The caller must
  // save the payment, or its later removal will not find the reference.
  payment.SetString("Notes", notes.View());
  payment.SetString("JournalTxnRef", reference.c_str());
  return true;
}

bool RemoveBillPaymentTransaction(const LProfile& profile, const LDataRecord& payment) {
  return UnpostRecordTransaction(profile, payment);
}
