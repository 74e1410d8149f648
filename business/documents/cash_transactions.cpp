// The cash transaction's grid figures, its checks in their order, then its recording in one
// store step: reference, cheque, posting, settings and payee; or the replacement of an edited
// cheque's transaction.
#include "business/documents/cash_transactions.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

LOperationOutcome RefuseCashTransactions(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// Options fields saved at once, whatever the recording decides later.
void SaveOptions(const LProfile& profile, std::initializer_list<std::pair<const char*, const char*>> fields) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return;
  LDataRecord options;
  options.Get(misc, kMiscOptions);
  // Only the named fields are set; the record was read first, so its other fields are kept. A
  // failed write is not reported to the caller and does not stop the recording.
  for (const auto& [name, value] : fields) options.SetString(name, value);
  (void)options.Commit();
}

const char* ChequeWord() { return LUsesChequeWord() ? "cheque" : "check"; }

LOperationOutcome RecordCash(LProfile& profile, const LCashTransactionValues& values, const LAnswers& answers,
                             LCashTransactionResult& result);

}  // namespace

bool LTracksTaxPaid(const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return options.GetBool("TrackTaxPaid", IsCountryNotUSOrHK());
}

// Two kinds of value come back. The payment and receipt accounts are stored as descriptions and go
// through LCashAccountOrMainBank, while the two applied fields are account numbers, returned just
// as RecordCash stored them from the last row. 6110 and 4110 apply until something is stored.
void LReadLastCashAccounts(const LProfile& profile, LLastCashAccounts& out) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString stored;
  options.GetString("LastAccountPayment", "Checking Account", stored);
  LCashAccountOrMainBank(profile, stored.c_str(), out.payment);
  options.GetString("LastAccountReceipt", "Checking Account", stored);
  LCashAccountOrMainBank(profile, stored.c_str(), out.receipt);
  options.GetString("LastAccountPaymentApplied", "6110", out.paymentApplied);
  options.GetString("LastAccountReceiptApplied", "4110", out.receiptApplied);
}

// Turns a row's tax choice into a rate number from 1 to the count of rates, with 0 for no tax. A
// named choice's index runs one ahead of the rate, so index 3 means rate 2 and index 1 gives 0.
// Anything out of range also becomes 0, so the result can be used directly as a subscript of
// taxes.
int LCashRowTaxRate(const LDataRecord& tax, const char* choice) {
  if (!choice || !*choice) return 0;
  const int count = ReadTaxSystem(tax);
  const int k = strcmp(choice, "Default") == 0 ? tax.GetInt("DefaultRate", 0) : GetTaxChoiceIndex(tax, choice) - 1;
  return k >= 1 && k <= count ? k : 0;
}

// Adds up the transaction the way it will be posted and reports what is still unallocated. A
// payment of 110 with a row of 100 and tax of 10 runs -110 + 100 + 10 = 0. Receipt rows carry
// negative amounts, so a receipt of 110 needs rows adding to -110. False means an overflow or a
// failed tax calculation, and out is then only partly filled.
bool ComputeCashTotals(const LProfile& profile, bool payment, int64_t total, const std::vector<LCashRow>& rows,
                       LCashTotals& out) {
  out = LCashTotals();
  LDataRecord tax;
  const bool tracking = payment && LTracksTaxPaid(profile);
  if (tracking) {
    (void)LReadMiscRecord(profile, kMiscTax, tax);
    out.rateCount = ReadTaxSystem(tax);
  }
  // Sized one beyond the rate count so that rate numbers index it directly; element 0 stays
  // unused. Without tax tracking the count is 0 and the tax steps below are skipped.
  out.taxes.assign(out.rateCount + 1, 0);
  std::vector<int64_t> taxable(out.rateCount + 1, 0);
  int64_t balance = payment ? -total : total;
  for (const LCashRow& row : rows) {
    if (__builtin_add_overflow(balance, row.amount, &balance)) return false;
    const int k = tracking ? LCashRowTaxRate(tax, row.tax.c_str()) : 0;
    if (k == 0) continue;
    int64_t gross = 0;
    // Rows hold net amounts, but the tax is calculated once per rate from a sum, so a taxed row is
    // grossed up and added to its rate's total. CalculateTaxAmounts then takes the tax back out of
    // these inclusive sums.
    if (CalculateGrossFromNet(tax, k, row.amount, &gross) != kTaxOk ||
        __builtin_add_overflow(taxable[k], gross, &taxable[k]))
      return false;
  }
  if (out.rateCount > 0) {
    LDataRecord invoice;
    (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
    int64_t unused = 0;
    const LTaxBooking booking =
        invoice.GetBool("DisplayCombinedTaxSeparately", true) ? LTaxBooking::kByComponent : LTaxBooking::kCombined;
    if (CalculateTaxAmounts(tax, &unused, out.rateCount, out.taxes.data(), taxable.data(), LTaxPricing::kInclusive,
                            booking) != kTaxOk)
      return false;
    for (int k = 1; k <= out.rateCount; ++k)
      if (__builtin_add_overflow(balance, out.taxes[k], &balance)) return false;
  }
  // The sign is turned for payments so that both kinds read alike: a payment or a receipt of 110
  // with 60 allocated and no tax leaves 50 remaining.
  out.remaining = payment ? -balance : balance;
  return true;
}

const std::vector<LFormField<LCashTransactionValues>>& CashTransactionFormFields() {
  using V = LCashTransactionValues;
  using B = LFormBinding;
  // Built on the first call and never freed, so the returned reference stays valid until the
  // program ends, even while other statics are being destroyed.
  static const auto* fields = new std::vector<LFormField<V>>{
      LFormBound<V>("Date", {LFormBind(B::kDate, kCashDateControl, &V::date).OnPage(1001)}),
      LFormBound<V>("Account", {LFormBind(B::kChoice, kCashAccountControl, &V::account).OnPage(1002)}),
      // The amount as typed (or as the stored cheque's money text).
      LFormBound<V>("Amount", {LFormBind(B::kTrimmedText, kCashAmountControl, &V::amount).OnPage(1003)}),
      LFormBound<V>("Reference", {LFormBind(B::kTrimmedText, kCashReferenceControl, &V::reference).OnPage(1004)}),
      // The cheque's own reference number, which the forms do not show.
      LFormBound<V>("Reference Number", {LFormBind(B::kTrimmedText, 0, &V::referenceNumber)}),
      LFormBound<V>("Payee", {LFormBind(B::kChoice, kCashPayeeControl, &V::payee).OnPage(1012)}),
      LFormBound<V>("Memo", {LFormBind(B::kMultiLine, kCashMemoControl, &V::memo).OnPage(1005)}),
      // The allocation grid is shown and read by each form itself.
      LFormListField<V, LCashRow>("Allocations", &V::rows, [](const LCashRow& row, std::string& out) {
        // The rows are compared as this one text. The 0x1f separator keeps neighbouring values
        // apart, so account 61 with amount 10500 does not read the same as account 6110 with
        // amount 500.
        out += std::string(row.account.c_str()) + '\x1f' + std::to_string(row.amount) + '\x1f' + row.tax.c_str();
      }),
  };
  return *fields;
}

LFormTableLayout CashTransactionFormLayout() {
  using V = LCashTransactionValues;
  return LFormLayoutOf<V>("LCashTransactionValues", CashTransactionFormFields(),
                          {LFormSpanOf(&V::payment), LFormSpanOf(&V::editedCheque), LFormSpanOf(&V::method),
                           LFormSpanOf(&V::chequeNumber), LFormSpanOf(&V::userName), LFormSpanOf(&V::opened)});
}

// Fills the form values from a stored cheque and remembers them in opened as the base of a later
// merge. RecordCashTransaction loads the cheque again through here, so the stored and the opened
// values are built the same way and can be compared. When no cheque is found, values is left as it
// was.
bool LoadChequeForEdit(const LProfile& profile, const char* checkNumber, LCashTransactionValues& values) {
  LDataRecord cheque;
  if (!FindCheckByNumber(profile, checkNumber, cheque)) return false;
  values = LCashTransactionValues();
  values.payment = true;
  cheque.GetString("CheckNumber", "", values.editedCheque);
  values.reference = values.editedCheque;
  // Two numbers are in play: the CheckNumber field holds the transaction's reference, as
  // RecordCash writes it, and the record's key is the cheque number.
  values.chequeNumber = cheque.Key();
  cheque.GetString("Date", "", values.date);
  cheque.GetString("Customer", "", values.payee);
  cheque.GetLongString("Notes", "", values.memo);
  LShortString number;
  cheque.GetString("Account", "1110", number);
  GetAccountDescription(profile, number, values.account);
  if (values.account.IsEmpty()) values.account = number;
  profile.FormatMoney(cheque.GetInt64("Total", 0), values.amount);
  cheque.GetString("ReferenceNumber", "", values.referenceNumber);
  values.method = LUsesChequeWord() ? "Cheque" : "Check";
  const int count = cheque.GetInt("AccountAllocCount", 0);
  LShortString field;
  for (int n = 1; n <= count && n <= 10000; ++n) {
    LCashRow row;
    LFormatShortText(field, "AccountAlloc%dCode", n);
    cheque.GetString(field, "", row.account);
    LFormatShortText(field, "AccountAlloc%dUnitValue", n);
    row.amount = cheque.GetInt64(field, 0);
    LFormatShortText(field, "AccountAlloc%dTax", n);
    cheque.GetString(field, "", row.tax);
    if (row.tax.IsEmpty()) row.tax = "None";
    values.rows.push_back(row);
  }
  LRememberForm(CashTransactionFormFields(), values.chequeNumber.c_str(), values, values, values.opened);
  return true;
}

LOperationOutcome RecordCashTransaction(LProfile& profile, const LCashTransactionValues& values,
                                        const LAnswers& answers, LCashTransactionResult& result) {
  result = LCashTransactionResult();
  // The merge needs an edited cheque and the values remembered at its opening; without either, the
  // values go straight to RecordCash, which also gives the outcome for a business that is not
  // open.
  if (values.editedCheque.IsEmpty() || values.opened.IsEmpty() || !profile.IsOpen())
    return RecordCash(profile, values, answers, result);
  // An edited cheque: merged with the cheque as it is now, under the form-edit lock from this read
  // to the last write.
  LFormEditLock lock;
  if (!lock.Acquire(profile.DataFolder())) return LFormLockOutcome(ChequeWord());
  LCashTransactionValues stored;
  if (!LoadChequeForEdit(profile, values.editedCheque.c_str(), stored)) {
    const std::string text = std::string("The ") + ChequeWord() +
                             " was removed meanwhile by someone else. Nothing was saved.";
    return LOperationOutcome::Refused(kCashChequeControl, "CheckNumber", text.c_str());
  }
  // The lookup goes by reference, so it may now find a different cheque from the one opened;
  // comparing the record key catches that before any field is merged.
  if (!values.opened.IsFor(stored.chequeNumber.c_str())) return LFormBaseOutcome(ChequeWord());
  LCashTransactionValues merged = values;
  const LFormConflict conflict = LMergeFormEdits(CashTransactionFormFields(), values.opened, stored, merged);
  if (!conflict.IsEmpty()) return LFormConflictOutcome(conflict, ChequeWord());
  return RecordCash(profile, merged, answers, result);
}

namespace {

// Runs the checks, then writes in a fixed order: reference number, replacement of an edited
// cheque's transaction, cheque record, posting, new payee, commit. An edit whose old transaction
// was read is replaced or, when equal, left alone; everything else is posted as new.
LOperationOutcome RecordCash(LProfile& profile, const LCashTransactionValues& values, const LAnswers& answers,
                             LCashTransactionResult& result) {
  if (!profile.IsOpen() || !profile.m_suppliers || !profile.m_checks)
    return LOperationOutcome::Failed("The business is not open.");
  (void)FinishLedgerReplacements(profile.DataFolder());
  // The settings, accounts and tax records the checks and the posting look up, each read once.
  LDocumentReadScope reads(profile);
  const bool payment = values.payment;
  LShortString amountText;
  LTrimmedCopy(values.amount.c_str(), amountText);
  int64_t amount = 0;
  // An empty amount counts as 0 so that it can reach its own message further down. It gets there
  // only when the rows add to zero too, because the balance is tested first.
  const bool amountRead = amountText.IsEmpty() || profile.ParseMoneyChecked(amountText.c_str(), &amount);
  // The operation computes the tax and the balance itself: no caller's figure decides.
  LCashTotals totals;
  if (!amountRead || !ComputeCashTotals(profile, payment, amount, values.rows, totals) || totals.remaining != 0)
    return RefuseCashTransactions(kCashGridControl, "Rows",
                  "You can only record a balanced transaction. Please add an account to apply the amount to.");
  LShortString date;
  if (!LCanonicalLedgerDate(values.date.c_str(), date)) return RefuseCashTransactions(kCashDateControl, "Date", "Please enter a valid date.");
  LOperationOutcome outcome;
  if (!LCheckRecordDate(profile, date.c_str(), kCashDateControl, "Date", answers, outcome)) return outcome;
  LShortString reference;
  LTrimmedCopy(values.reference.c_str(), reference);
  reference.Truncate(kLedgerReferenceMaxBytes);
  if (reference.IsEmpty())
    return RefuseCashTransactions(kCashReferenceControl, "Reference", "You must enter a transaction reference number.");
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be -61, fall
  // below 0x20 and get an accented letter refused.
  for (const char* p = reference.c_str(); *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f)
      return RefuseCashTransactions(kCashReferenceControl, "Reference", "The reference may not contain control characters.");
  if (values.account.IsEmpty() || values.account == "-- Create a new account --")
    return RefuseCashTransactions(kCashAccountControl, "Account", "Select account.");
  // Remembered before the remaining checks, so the next form can start with these choices even
  // when this attempt is refused below.
  const char* lastRow = values.rows.empty() ? "" : values.rows.back().account.c_str();
  if (payment) SaveOptions(profile, {{"LastAccountPayment", values.account.c_str()}, {"LastAccountPaymentApplied", lastRow}});
  else SaveOptions(profile, {{"LastAccountReceipt", values.account.c_str()}, {"LastAccountReceiptApplied", lastRow}});
  LShortString cashAccount;
  LShortString accounts;
  if (!profile.m_dataStore->OpenTable(accounts, kAccountsTable) ||
      !FindAccountInTable(accounts, values.account.c_str(), cashAccount))
    return RefuseCashTransactions(kCashAccountControl, "Account", "Select account.");
  if (amount == 0) return RefuseCashTransactions(kCashAmountControl, "Amount", "Please enter an amount.");
  if (amount < 0) return RefuseCashTransactions(kCashAmountControl, "Amount", "Please enter a non-negative amount.");
  if (values.memo.IsEmpty()) return RefuseCashTransactions(kCashMemoControl, "Memo", "Please enter a transaction description.");
  if (values.rows.empty()) return RefuseCashTransactions(kCashGridControl, "Rows", "Please allocate an amount to account(s).");
  for (const LCashRow& row : values.rows)
    if (row.account.IsEmpty()) return RefuseCashTransactions(kCashGridControl, "Rows", "Select account.");
  LShortString cheque, payee;
  LTrimmedCopy(values.chequeNumber.c_str(), cheque);
  LTrimmedCopy(values.payee.c_str(), payee);
  const bool byCheque = payment && LIsChequeMethod(values.method.c_str());
  const bool editing = !values.editedCheque.IsEmpty();
  LDataRecord edited;
  // What follows depends mostly on haveEdited: only a cheque found on file keeps its number, is
  // updated in place and can have a stored transaction to replace. Otherwise the number of a
  // payment by cheque must be filled in, numeric and unused.
  const bool haveEdited = editing && FindCheckByNumber(profile, values.editedCheque.c_str(), edited);
  if (payment) {
    if (payee.IsEmpty()) return RefuseCashTransactions(kCashPayeeControl, "Payee", "Select a supplier.");
    if (byCheque && !haveEdited) {
      const bool word = LUsesChequeWord();
      if (cheque.IsEmpty())
        return RefuseCashTransactions(kCashChequeControl, "CheckNumber",
                      word ? "The cheque number cannot be blank." : "The check number cannot be blank.");
      if (!LIsChequeNumberText(cheque.c_str()))
        return RefuseCashTransactions(kCashChequeControl, "CheckNumber",
                      word ? "The cheque number must be a number." : "The check number must be a number.");
      if (LRecordExists(profile.m_checks->Folder(), cheque.c_str()))
        return RefuseCashTransactions(kCashChequeControl, "CheckNumber",
                      word ? "A cheque with this number already exists. Please enter a different number."
                           : "A check with this number already exists. Please enter a different number.");
    }
    SaveOptions(profile, {{"PaymentEntered", "1"}});
  }
  if (haveEdited) {
    LShortString billPayment;
    edited.GetString("BillPaymentRef", "", billPayment);
    // Such a cheque belongs to a bill payment, and the AmountPaid of its bills would not follow a
    // change made here.
    if (!billPayment.IsEmpty())
      return RefuseCashTransactions(kCashChequeControl, "CheckNumber",
                    "This cheque pays bills: change its bill payment instead.");
    cheque = edited.Key();
  }

  // The transaction, checked whole before anything is numbered or written.
  const char* journal = payment ? "Payments" : "Receipts";
  // A bracket marks a pattern that ExpandLedgerReference later turns into the journal's next
  // reference.
  const bool automatic = strchr(reference.c_str(), '[') != nullptr;
  LShortString storedDate, storedReference;
  LShortString memo;
  memo = values.memo.View();
  LLedgerTransaction stored;
  if (haveEdited) {
    edited.GetString("Date", "", storedDate);
    edited.GetString("JournalTxnRef", "", storedReference);
    // When the old transaction cannot be read, clearing the reference turns the recording into a
    // first posting: an empty storedReference skips the replacement and selects
    // PostLedgerTransaction.
    if (!ReadLedgerTransaction(profile, stored, storedDate.c_str(), storedReference.c_str())) storedReference.Clear();
  }
  const char* source = "";
  for (const LLedgerLine* line = stored.m_lines.First(); line && !*source; line = line->next) source = line->source.c_str();
  // An automatic reference gets the provisional text N, so the transaction can be checked whole
  // without using up a number of the journal's counter.
  LLedgerTransaction entry(date.c_str(), automatic ? "N" : reference.c_str(), journal);
  // The signs make the lines add to zero: a payment of 110 posts -110 to the cash account, then
  // 100 to the row's account and 10 to the tax account. A receipt of 110 posts 110 here against
  // rows adding to -110.
  entry.AddLine(cashAccount.c_str(), memo.c_str(), payment ? -amount : amount, values.userName.c_str(), "", source);
  for (const LCashRow& row : values.rows)
    entry.AddLine(row.account.c_str(), memo.c_str(), row.amount, values.userName.c_str(),
                  payment ? row.tax.c_str() : "", source);
  if (totals.rateCount > 0) {
    LDataRecord tax;
    (void)LReadMiscRecord(profile, kMiscTax, tax);
    for (int k = 1; k <= totals.rateCount; ++k) {
      if (totals.taxes[k] == 0) continue;
      LShortString description, number;
      GetTaxPaidAccount(tax, profile, k, description);
      if (!FindAccountByDescription(profile, description.c_str(), number)) {
        LShortString name;
        ReadTaxName(tax, k, name);
        std::string text = std::string("The sales tax paid account of ") + name.c_str() + " is not set up.";
        return RefuseCashTransactions(kCashGridControl, "Rows", text.c_str());
      }
      entry.AddLine(number.c_str(), memo.c_str(), totals.taxes[k], values.userName.c_str(), "", source);
    }
  }
  LShortString error;
  if (!LCheckLedgerTransaction(profile.DataFolder(), entry, error))
    return RefuseCashTransactions(kCashGridControl, "Rows", error.c_str());
  // An edit that keeps its date and reference would find its own old transaction in the duplicate
  // test, so it is exempt. Case is ignored: ab1 and AB1 are the same reference.
  const bool sameAsStored = !storedReference.IsEmpty() && date == stored.m_date &&
                            strcasecmp(reference.c_str(), storedReference.c_str()) == 0;
  LLedgerTransaction onDate;
  if (!automatic && !sameAsStored && ReadLedgerTransaction(profile, onDate, date.c_str(), reference.c_str()))
    return RefuseCashTransactions(kCashReferenceControl, "Reference",
                  "A transaction with this reference is already recorded on this date. Please enter a different "
                  "reference.");

  // ---- Everything is checked; from here on the books change, in one store step. The books are
  // held for posting from here, so the posting that follows the cheque is not refused for them.
  LBooksLock books;
  if (!books.Acquire(profile.DataFolder(), LBooksLock::kPosting))
    return LOperationOutcome::Failed(kBooksInUseText);
  // Declared after the books lock and so destroyed before it: the books stay held until the step
  // has ended, whether by commit or by an early return.
  LRecordStoreStep step;
  LShortString recorded;
  if (!ExpandLedgerReference(profile, journal, reference.c_str(), recorded))
    return LOperationOutcome::Failed("The journal's reference counter could not be stored. Nothing was recorded.");
  // The step now holds the business's step lock: a cheque another process recorded meanwhile is
  // on file.
  if (byCheque && !haveEdited && LRecordExists(profile.m_checks->Folder(), cheque.c_str()))
    return LOperationOutcome::Failed(LUsesChequeWord() ? "A cheque with this number was just recorded elsewhere. Nothing was recorded."
                                                      : "A check with this number was just recorded elsewhere. Nothing was recorded.");
  // The lines carry their own copies of the reference, so header and lines must change together.
  // This has to come before the comparison with the stored transaction, which needs the final
  // reference.
  entry.m_reference = recorded;
  for (LLedgerLine* line = entry.m_lines.First(); line; line = line->next) line->reference = recorded;
  LDataRecord supplier;
  // Receipts count as known so that no supplier is created for them. For a payment the lookup also
  // loads the supplier whose address goes on the cheque.
  const bool payeeKnown = !payment || FindRecordByName(profile.m_suppliers->Folder(), &supplier, payee.c_str());
  // An edited cheque's transaction is replaced first (the replacement makes what the step holds
  // durable before it rewrites the ledger), then its record follows.
  // An edited cheque recorded again as it stands leaves its transaction, its reconciliation marks
  // and the balances untouched: the ledger is rewritten only for a change.
  const bool unchanged = !storedReference.IsEmpty() && LedgerTransactionsEqual(entry, stored);
  if (!storedReference.IsEmpty() && !unchanged &&
      !ReplaceLedgerTransaction(profile.DataFolder(), storedDate.c_str(), storedReference.c_str(), entry, &stored,
                                error))
    return LOperationOutcome::Failed(error.c_str());
  if (byCheque && (!editing || haveEdited)) {
    LChequeRecordValues record;
    record.number = cheque;
    // The ledger reference goes into the cheque twice: a later edit finds the cheque by
    // CheckNumber and its transaction by JournalTxnRef.
    record.checkNumber = recorded;
    record.journalTxnRef = recorded;
    record.date = date;
    record.payee = payee;
    if (payment && payeeKnown) supplier.GetLongString("FullAddress", "", record.address);
    record.notes.AssignText(memo.c_str());
    record.total = amount;
    record.account = cashAccount;
    record.referenceNumber = values.referenceNumber;
    // Net amounts and tax choices are kept, not the tax amounts; an edit calculates those again
    // from the rows.
    for (const LCashRow& row : values.rows) {
      LChequeAllocation allocation;
      allocation.code = row.account;
      allocation.description.AssignText(memo.c_str());
      allocation.unitValue = row.amount;
      allocation.tax = row.tax;
      record.allocations.push_back(allocation);
    }
    // A new cheque's number is claimed here, exclusively at the commit and before the posting.
    if (!WriteChequeRecord(profile, record, haveEdited ? LChequeWrite::kUpdate : LChequeWrite::kCreate))
      return LOperationOutcome::Failed("The cheque could not be saved. Nothing was recorded.");
    result.cheque = cheque;
  }
  // Empty for a new entry, or for an edit whose old transaction could not be read. Otherwise the
  // ledger already holds the entry, replaced above or unchanged.
  if (storedReference.IsEmpty()) {
    // The number drawn from the counter may already have been typed by hand on this date, so it is
    // tested before posting.
    if (automatic && ReadLedgerTransaction(profile, onDate, date.c_str(), recorded.c_str()))
      return LOperationOutcome::Failed(
          "The journal's next reference is already used on this date; change the journal's counter. Nothing was "
          "recorded.");
    if (!PostLedgerTransaction(profile, entry, error)) return LOperationOutcome::Failed(error.c_str());
  }
  // A new payee is kept in the step with the transaction: a failed cheque, posting or commit leaves
  // no supplier behind, and a transaction is never on file without its payee.
  if (payment && !payeeKnown) {
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", payee.c_str());
    if (!supplier.Commit()) return LOperationOutcome::Failed("The payee could not be saved. Nothing was recorded.");
    result.payeeCreated = true;
  }
  if (!step.Commit()) return LOperationOutcome::Failed("The transaction could not be made durable.");
  result.reference = recorded;
  return LOperationOutcome::Saved();
}

}  // namespace
