// The "Receipts" posting of a customer payment.
#include "business/recurring/receipt_posting.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "business/records/document_record.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"

namespace {

// The number of the account the receivables are kept in (empty when there is none).
void ReceivableAccountNumber(const LProfile& profile, LShortString& number) {
  number.Clear();
  LDataRecord invoiceSettings;
  // Without a data store the number stays empty, which PostReceiptToLedger reports as a missing
  // receivable account.
  if (!profile.m_dataStore) return;
  (void)LReadMiscRecord(profile, kMiscInvoice, invoiceSettings);
  LShortString description;
  GetCustomerReceivableAccount(invoiceSettings, profile, description);
  if (!description.IsEmpty()) (void)FindAccountByDescription(profile, description.c_str(), number);
}

}  // namespace

void GetPaymentDepositAccount(const LProfile& profile, const LInvoiceRecord& invoice, LShortString& description) {
  LShortString number;
  invoice.GetString("DepositAccount", "", description);
  // The invoice's own description is kept only when it leads to an account. A missing or unknown
  // one falls through to the default, where number is reused for the default account and
  // description is overwritten.
  if (!description.IsEmpty() && FindAccountByDescription(profile, description.c_str(), number)) return;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  GetDefaultAccount(options, profile, kAccountDeposit, number);
  GetAccountDescription(profile, number.c_str(), description);
}

bool PostReceiptToLedger(const LProfile& profile, LDataRecord& payment, const char* userName, LShortString& error) {
  error.Clear();
  LShortString receivable, deposit, depositName, customer, date, reference, description;
  ReceivableAccountNumber(profile, receivable);
  LRecordDepositAccount(profile, payment, depositName);
  // Tested before the receivable, so a payment that lacks both accounts gets the message about the
  // deposit account. Both tests come before a new reference is requested, so neither failure asks
  // for one.
  if (!FindAccountByDescription(profile, depositName.c_str(), deposit)) {
    LFormatShortText(error, "No account \"%s\" for the payment %s", depositName.c_str(), payment.Key());
    return false;
  }
  if (receivable.IsEmpty()) {
    LFormatShortText(error, "No receivable account for the payment %s", payment.Key());
    return false;
  }
  payment.GetString("JournalTxnRef", "", reference);
  // A reference the payment already holds is used again; only an empty one asks the receipts
  // journal for a new one.
  if (reference.IsEmpty() && !NewLedgerReference(profile.DataFolder(), LLedgerJournal::kReceipts, reference)) {
    LFormatShortText(error, "No ledger reference for the payment %s", payment.Key());
    return false;
  }
  payment.GetString("Customer", "", customer);
  payment.GetString("Date", "", date);
  LFormatShortText(description, "Receipt; %s", customer.c_str());
  // A refund pays money back: the same two lines with their signs reversed.
  const int64_t stored = payment.GetInt64("Amount", 0);
  const int64_t amount = payment.GetBool("IsRefund", false) ? -stored : stored;
  LLedgerTransaction transaction(date.c_str(), reference.c_str(), LedgerJournalName(LLedgerJournal::kReceipts));
  // The two lines cancel out: an Amount of 5000 puts -5000 on the receivable and 5000 on the
  // deposit account, a refund of 5000 puts 5000 and -5000.
  transaction.AddLine(receivable.c_str(), description.c_str(), -amount, userName, "", payment.Key());
  transaction.AddLine(deposit.c_str(), description.c_str(), amount, userName, "", payment.Key());
  if (!PostLedgerTransaction(profile, transaction, error)) return false;
  // Set only once the posting is accepted, so a refused one leaves no new reference in the
  // payment.
  payment.SetString("JournalTxnRef", reference.c_str());
  return true;
}
