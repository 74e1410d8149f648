// The bill payment's checks, the spreading of its amount over the supplier's bills, then its
// recording: the record, the bills, the Balance, the posting and the cheque.
#include "business/documents/bill_payment_entry.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/supplier_balance.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/purchase_posting.h"
#include "business/tax/business_text.h"
#include "business/documents/purchase_entry.h"
#include "business/records/document_numbers.h"
#include "business/records/record_keys.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// The control numbers a refusal points to. 103, 106, 111, 115 and 120 are also the numbers that
// BillPaymentFormFields binds its fields to, so a changed number must be changed in both places.
constexpr int32_t kSupplierControl = 106;
constexpr int32_t kBillPaymentEntryDateControl = 103;
constexpr int32_t kBillPaymentEntryAccountControl = 111;
constexpr int32_t kBillPaymentEntryAmountControl = 115;
constexpr int32_t kChequeControl = 120;
constexpr int32_t kBillsControl = 128;

LOperationOutcome RefuseBillPaymentEntry(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// The checks of the dialog's OK that need no bill list, in their order.
LOperationOutcome CheckValuesBillPaymentEntry(LProfile& profile, const LBillPaymentValues& values, const LAnswers& answers,
                              int64_t* amount) {
  // Nothing is written here, and the first failing check decides the refusal. The amount is stored
  // through the pointer before the later checks run, so it counts only when the outcome is saved.
  LShortString supplier, key;
  LTrimmedCopy(values.supplier.c_str(), supplier);
  if (supplier.IsEmpty()) return RefuseBillPaymentEntry(kSupplierControl, "Supplier", "Please enter the supplier.");
  if (!FindSupplierKey(profile, supplier.c_str(), key))
    return RefuseBillPaymentEntry(kSupplierControl, "Supplier",
                  "The supplier was not found. Use the select button next to the supplier to find one.");
  LShortString amountText;
  LTrimmedCopy(values.amount.c_str(), amountText);
  // Zero is refused but a negative amount goes on, which is why the ledger limit below is tested
  // on both sides.
  if (!LParseTypedAmount(profile, amountText.c_str(), amount) || *amount == 0)
    return RefuseBillPaymentEntry(kBillPaymentEntryAmountControl, "Amount", "Please enter the amount being paid.");
  // Refused before anything is written: the posting, which comes last, would refuse it.
  if (*amount > kLedgerMaxAmount || *amount < -kLedgerMaxAmount)
    return RefuseBillPaymentEntry(kBillPaymentEntryAmountControl, "Amount", "The amount is too large for the ledger.");
  if (!LIsValidDateText(values.date.c_str())) return RefuseBillPaymentEntry(kBillPaymentEntryDateControl, "Date", "Please enter a valid date.");
  LOperationOutcome outcome;
  if (!LCheckRecordDate(profile, values.date.c_str(), kBillPaymentEntryDateControl, "Date", answers, outcome)) return outcome;
  if (LIsChequeMethod(values.method.c_str())) {
    LShortString cheque;
    LTrimmedCopy(values.chequeNumber.c_str(), cheque);
    const bool word = LUsesChequeWord();
    if (cheque.IsEmpty())
      return RefuseBillPaymentEntry(kChequeControl, "CheckNumber",
                    word ? "The cheque number cannot be blank." : "The check number cannot be blank.");
    // Only a new payment is held to an unused number: an edited one may name the cheque it already
    // has. The key check comes first, so a text that cannot be a record key is not looked up at
    // all.
    if (values.number.IsEmpty() && profile.m_checks && LCheckRecordKey(profile.m_checks->Folder(), cheque.c_str()) ==
                                                            LKeyCheck::kOk &&
        LRecordExists(profile.m_checks->Folder(), cheque.c_str()))
      return RefuseBillPaymentEntry(kChequeControl, "CheckNumber",
                    word ? "A cheque with this number already exists. Please enter a different number."
                         : "A check with this number already exists. Please enter a different number.");
  }
  LShortString accountNumber;
  // An empty choice and the list's create item name no account. The number found serves only as
  // proof that the account exists; the payment keeps the description.
  if (values.account.IsEmpty() || values.account == kCreateAccountItem ||
      !FindAccountByDescription(profile, values.account.c_str(), accountNumber))
    return RefuseBillPaymentEntry(kBillPaymentEntryAccountControl, "DepositAccount", "Please select the account for the payment");
  return LOperationOutcome::Saved();
}

// Builds the list of the supplier's bills with what the payment applies to each: a stored payment
// keeps its amounts unless its supplier or amount changed; typed shares take priority.
LOperationOutcome SpreadPayment(LProfile& profile, const LBillPaymentValues& values, const LDataRecord* stored,
                                int64_t amount, LBillPaymentList& list) {
  LShortString supplier;
  LTrimmedCopy(values.supplier.c_str(), supplier);
  LShortString storedSupplier;
  if (stored) stored->GetString("Supplier", "", storedSupplier);
  const bool sameSupplier = stored && strcasecmp(storedSupplier.c_str(), supplier.c_str()) == 0;
  // There are three starting points: the stored payment's own amounts, the preset bills of a new
  // payment, or the amount allocated over the supplier's bills in order. Preset bills are ignored
  // once there is a stored payment. The typed shares are then laid over whichever was chosen.
  if (sameSupplier) {
    list.LoadPayment(*stored);
    if (stored->GetInt64("Amount", 0) != amount) {
      list.AllocateInOrder(amount);
      list.BuildEditOrder();
    }
  } else if (!stored && !values.presetBills.IsEmpty()) {
    list.LoadSupplier(supplier.c_str());
    list.AddNumbers(values.presetBills.c_str());
    list.BuildEditOrder();
    // Each preset bill is first given all that is open on it: total 500 with 200 paid gives 300,
    // and an overpaid bill gives 0 rather than a negative share. The sum may then exceed the
    // payment, so LimitToAmount follows.
    for (LBillPaymentEntry* e = list.First(); e; e = e->next)
      if (LCsvListContains(values.presetBills.c_str(), e->number.c_str()))
        list.SetApplied(e->number.c_str(), std::max<int64_t>(0, e->total - e->paid));
    list.LimitToAmount(amount);
  } else {
    list.LoadSupplier(supplier.c_str());
    list.AllocateInOrder(amount);
    list.BuildEditOrder();
  }
  for (const LBillPaymentShare& share : values.shares) {
    int64_t b = 0;
    if (!LParseTypedAmount(profile, share.amount.c_str(), &b))
      return RefuseBillPaymentEntry(kBillsControl, "BillAmounts", "Please enter a valid amount.");
    if (b < 0) return RefuseBillPaymentEntry(kBillsControl, "BillAmounts", "You cannot apply a negative bill payment to a bill.");
    LBillPaymentEntry* entry = list.Find(share.bill.c_str());
    if (!entry) return RefuseBillPaymentEntry(kBillsControl, "BillNumber", "The bill is not one of the supplier's bills.");
    // A share must pass three ceilings: the bill's Total, the payment's amount, and what is open
    // to this payment. preselected is added back because paid already includes it. With total
    // 1000, paid 700 and preselected 200, other payments hold 500, so at most 500 may be typed.
    if (entry->total < b)
      return RefuseBillPaymentEntry(kBillsControl, "BillAmounts",
                    "You cannot apply an amount to a bill which is greater than its original amount.");
    if (amount < b)
      return RefuseBillPaymentEntry(kBillsControl, "BillAmounts",
                    "You cannot apply an amount to a bill which is greater than the total billpayment received.");
    // What other payments already paid on the bill stays theirs.
    if (b > entry->total - entry->paid + entry->preselected)
      return RefuseBillPaymentEntry(kBillsControl, "BillAmounts",
                    "You cannot apply an amount to a bill which is greater than what is due on it.");
    list.SetApplied(share.bill.c_str(), b);
    // A typed share comes on top of what the other rows already hold, so the sum is limited again
    // after each one.
    list.LimitToAmount(amount);
  }
  return LOperationOutcome::Saved();
}

// The cheque of a payment by cheque, and the void of a cheque a payment no longer pays by. False
// when either could not be saved.
bool KeepCheque(LProfile& profile, const LDataRecord& payment, const char* oldMethod, const char* chequeNumber,
                const LBillPaymentValues& values) {
  // Without a cheque table there is nothing to keep, which counts as success.
  if (!profile.m_checks) return true;
  const char* checks = profile.m_checks->Folder();
  LShortString reference;
  payment.GetString("JournalTxnRef", "", reference);
  const bool wasCheque = *oldMethod && LIsChequeMethod(oldMethod);
  const bool isCheque = LIsChequeMethod(values.method.c_str());
  // The payment has moved away from cheques. Its cheque is found by CheckNumber, which is compared
  // with the payment's JournalTxnRef and not with the record key. Cheques already at status 2 are
  // passed over, and the search ends at the first match. Finding none is no failure; only a status
  // that cannot be written is.
  if (wasCheque && !isCheque) {
    LDataTableScan scan(checks);
    LShortString number, status;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("CheckNumber", "", number);
      if (scan.Record().GetInt("Status", 0) != 2 && strcasecmp(number.c_str(), reference.c_str()) == 0) {
        if (!SetExistingRecordText(checks, scan.Record().Key(), "Status", "2")) return false;
        break;
      }
    }
  }
  if (!isCheque) return true;
  LShortString chequeText;
  LTrimmedCopy(chequeNumber, chequeText);
  // The typed number is the cheque's record key. A text that cannot be a key leaves the payment
  // without a cheque record, and the save still succeeds.
  if (LCheckRecordKey(checks, chequeText.c_str()) != LKeyCheck::kOk) return true;
  // The save has filled values.number by now, for a new payment too, so every payment that was not
  // by cheque before counts as fresh. One that was by cheque is fresh only when no record has the
  // typed number.
  const bool fresh = (!wasCheque && !values.number.IsEmpty()) || !LRecordExists(checks, chequeText.c_str());
  // A fresh cheque's CheckNumber is the payment's reference, made distinct from every other cheque's.
  LShortString checkNumber(reference.c_str());
  if (fresh) {
    // Tries the plain reference first, then numbered forms of it, with a scan of the whole table
    // for each. If 12 and 12-1 are taken, the first two rounds move on to 12-1 and 12-2, and the
    // third finds 12-2 free. The suffix is always put on the reference itself, so suffixes do not
    // pile up.
    for (int n = 1; n < 10000; ++n) {
      bool taken = false;
      LDataTableScan scan(checks);
      LShortString other;
      for (; scan.Record().IsBound() && !taken; scan.Next()) {
        scan.Record().GetString("CheckNumber", "", other);
        taken = strcasecmp(other.c_str(), checkNumber.c_str()) == 0;
      }
      if (!taken) break;
      LFormatShortText(checkNumber, "%s-%d", reference.c_str(), n);
    }
  } else {
    LDataRecord existing;
    // An existing cheque keeps its CheckNumber; the reference stands in when the field is missing
    // or the record cannot be loaded.
    if (existing.Load(checks, chequeText.c_str())) existing.GetString("CheckNumber", reference.c_str(), checkNumber);
  }
  LShortString supplier, amount, payable, description, key;
  payment.GetString("Supplier", "", supplier);
  LDataRecord billSettings;
  (void)LReadMiscRecord(profile, kMiscBill, billSettings);
  GetAccountsPayableAccount(billSettings, profile, description);
  (void)FindAccountByDescription(profile, description.c_str(), payable);
  // Date, payee and total come from the payment record, while account, memo and reference number
  // come from the typed values.
  LChequeRecordValues cheque;
  cheque.number = chequeText;
  cheque.billPaymentRef = payment.Key();
  cheque.checkNumber = checkNumber;
  cheque.journalTxnRef = reference;
  payment.GetString("Date", "", cheque.date);
  cheque.payee = supplier;
  LDataRecord supplierRecord;
  if (FindSupplierKey(profile, supplier.c_str(), key) && supplierRecord.Load(profile.m_suppliers->Folder(), key.c_str()))
    supplierRecord.GetLongString("FullAddress", "", cheque.address);
  supplierRecord.Reset();
  cheque.referenceNumber = values.reference;
  cheque.notes.Assign(values.memo);
  cheque.total = payment.GetInt64("Amount", 0);
  cheque.account = values.account;
  // One allocation carries the whole total to the accounts payable account, so the allocations add
  // up to the cheque. Its code is the account number looked up above from the description.
  LChequeAllocation allocation;
  allocation.code = payable;
  allocation.description.Assign(values.memo);
  allocation.unitValue = cheque.total;
  cheque.allocations.push_back(allocation);
  return WriteChequeRecord(profile, cheque, fresh && !LRecordExists(checks, chequeText.c_str()) ? LChequeWrite::kCreate
                                                                                                  : LChequeWrite::kUpdate);
}

}  // namespace

// Spreads the amount with the same SpreadPayment as the save but writes no record, so the rows
// show what a save would apply while the records stay as they are. The full checks of the save are
// not run: an amount that parses, even zero, is enough. A number that cannot be loaded is
// previewed as a new payment, where the save refuses it.
LOperationOutcome PreviewBillPayment(LProfile& profile, const LBillPaymentValues& values, LBillPaymentPreview& out) {
  out = LBillPaymentPreview();
  LShortString payments;
  if (!profile.IsOpen() || !profile.m_dataStore->OpenTable(payments, "BillPayments"))
    return LOperationOutcome::Failed("The business is not open.");
  int64_t amount = 0;
  if (!LParseTypedAmount(profile, values.amount.c_str(), &amount))
    return RefuseBillPaymentEntry(kBillPaymentEntryAmountControl, "Amount", "Please enter the amount being paid.");
  LDataRecord stored;
  const bool haveStored = !values.number.IsEmpty() && stored.Load(payments.c_str(), values.number.c_str());
  LDataRecord lists;
  if (haveStored) lists.CopyFields(stored);
  stored.Reset();
  LBillPaymentList list(&profile);
  LOperationOutcome outcome = SpreadPayment(profile, values, haveStored ? &lists : nullptr, amount, list);
  if (!outcome.IsSaved()) return outcome;
  out.unapplied = amount;
  for (const LBillPaymentEntry* e = list.First(); e; e = e->next) {
    // The third figure is what is open to this payment, its own earlier share included; it is the
    // same ceiling that SpreadPayment holds typed shares to.
    out.rows.push_back({e->number, e->total, e->total - e->paid + e->preselected, e->applied});
    if (e->applied > 0) out.unapplied -= e->applied;
  }
  // A negative amount would otherwise show as a negative remainder.
  if (out.unapplied < 0) out.unapplied = 0;
  return outcome;
}

// Checks and spreads first, then writes in a fixed order: the old effects are undone, then come
// the payment record, its bills, the Balance, the ledger posting and the cheque. Call it through
// SaveBillPayment, since a failure in a later step returns after earlier steps have already
// written.
static LOperationOutcome SaveBillPaymentInSteps(LProfile& profile, LBillPaymentValues& values,
                                                const LAnswers& answers) {
  LShortString payments;
  if (!profile.IsOpen() || !profile.m_suppliers || !profile.m_dataStore->OpenTable(payments, "BillPayments"))
    return LOperationOutcome::Failed("The business is not open.");
  int64_t amount = 0;
  LOperationOutcome outcome = CheckValuesBillPaymentEntry(profile, values, answers, &amount);
  if (!outcome.IsSaved()) return outcome;
  LDataRecord stored;
  if (!values.number.IsEmpty() && !stored.Load(payments.c_str(), values.number.c_str()))
    return RefuseBillPaymentEntry(0, "Number", "The bill payment does not exist.");
  // This copy keeps the old supplier, amount, method and transaction reference readable after the
  // record itself has been overwritten, and the undoing below works from it.
  LDataRecord storedLists;
  if (!values.number.IsEmpty()) storedLists.CopyFields(stored);
  stored.Reset();
  LBillPaymentList list(&profile);
  outcome = SpreadPayment(profile, values, values.number.IsEmpty() ? nullptr : &storedLists, amount, list);
  if (!outcome.IsSaved()) return outcome;

  LShortString supplier;
  LTrimmedCopy(values.supplier.c_str(), supplier);
  // ---- Everything is checked; from here on the records change.
  bool charge = true;
  LShortString oldMethod;
  if (!values.number.IsEmpty()) {
    LShortString oldSupplier;
    storedLists.GetString("Supplier", "", oldSupplier);
    storedLists.GetString("BillPaymentMethod", "", oldMethod);
    const int64_t oldAmount = storedLists.GetInt64("Amount", 0);
    // The Balance moves only when the supplier or the amount changed. The old transaction is taken
    // out either way, because the payment is posted anew below.
    charge = strcasecmp(oldSupplier.c_str(), supplier.c_str()) != 0 || oldAmount != amount;
    if (strcasecmp(oldSupplier.c_str(), supplier.c_str()) != 0) {
      // The old supplier's bills give back what this payment paid on them before anything moves
      // to the new supplier.
      ReleaseBillPaymentApplications(profile, values.number.c_str());
      UpdateSupplierOldestDue(profile, oldSupplier.c_str());
    }
    // The old amount goes back to the old supplier here and the new amount is taken from the
    // current one further down. An edit from 300 to 500 for the same supplier adds 300 and then
    // takes 500, a net change of -200.
    if (charge) (void)AddToSupplierBalance(profile, oldSupplier.c_str(), oldAmount);
    (void)RemoveBillPaymentTransaction(profile, storedLists);
  }
  LDataRecord payment;
  if (values.number.IsEmpty()) {
    // Numbered from its counter and kept in the step: a payment whose applications, balance or
    // posting fail is never on file.
    LShortString number;
    if (!GetNextPaymentNumber(&profile, LDocumentKind::kBillPayment, number))
      return LOperationOutcome::Failed("The bill payment could not be numbered.");
    payment.Bind(payments.c_str(), number.c_str());
  } else if (!payment.Load(payments.c_str(), values.number.c_str())) {
    return LOperationOutcome::Failed("The bill payment could not be read.");
  }
  LShortString reference;
  LTrimmedCopy(values.reference.c_str(), reference);
  payment.SetString("Date", values.date.c_str());
  payment.SetInt64("Amount", amount);
  payment.SetString("BillPaymentMethod", values.method.c_str());
  payment.SetString("Supplier", supplier.c_str());
  payment.SetString("PayRefNumber", reference.c_str());
  // An empty memo leaves the stored Notes as they are; it does not clear them.
  if (!values.memo.IsEmpty()) payment.SetString("Notes", values.memo.View());
  payment.SetString("DepositAccount", values.account.c_str());
  if (!payment.HasField("BillAmounts")) {
    payment.SetString("BillNumber", "");
    payment.SetString("BillAmounts", "");
  }
  if (!payment.Commit()) return LOperationOutcome::Failed("The bill payment could not be saved.");
  // The caller learns a new payment's number through values, and the steps below use it as the key
  // for new and edited payments alike.
  values.number = payment.Key();
  // Let go here because applying and removing bills change this same record by its key. It is
  // loaded again afterwards, so that the posting and the last commit work on the lists those calls
  // wrote.
  payment.Reset();

  // Made ready once: each failure from here on names the payment among the changed records and
  // only fills in its own message.
  LOperationOutcome failed = LOperationOutcome::Failed("");
  failed.changed.Add((std::string("BillPayments/") + values.number.c_str()).c_str());
  bool shortfall = false;
  for (const LBillPaymentEntry* e = list.First(); e; e = e->next) {
    // A share equal to what the payment already applied needs no write. Otherwise the new share is
    // passed whole, not as a difference: going from 200 to 300 passes 300, and the bill's
    // AmountPaid rises by 100.
    if (e->applied == e->preselected) continue;
    if (e->applied > 0) {
      // The call stands left of the ||, so it runs for every such bill; with shortfall first, one
      // short bill would keep the later ones from being applied.
      shortfall = ApplyBillPaymentToBill(profile, values.number.c_str(), e->number.c_str(), e->applied) < e->applied ||
                  shortfall;
    } else {
      (void)RemoveBillPaymentFromBill(profile, values.number.c_str(), e->number.c_str());
    }
  }
  // The amount is negated because a payment lowers what is owed to the supplier; DeleteBillPayment
  // adds it back.
  if (charge && AddToSupplierBalance(profile, supplier.c_str(), -amount) != LBalanceMove::kMoved) {
    failed.message.AssignText("The supplier's balance could not be changed.");
    return failed;
  }
  if (!payment.Load(payments.c_str(), values.number.c_str())) {
    failed.message.AssignText("The bill payment could not be read back.");
    return failed;
  }
  // A bill that another payment settled meanwhile took less: the rest goes to the other open bills.
  if (shortfall) {
    ReapplyBillPaymentToOpenBills(&payment, &profile);
    (void)payment.Load(payments.c_str(), values.number.c_str());
  }
  // Follows the bill and Balance changes, since OldestDue is driven by them.
  UpdateSupplierOldestDue(profile, supplier.c_str());
  LShortString misc;
  // Remembers the account just used. This is a convenience only: if it cannot be stored, the
  // payment is still saved.
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    options.SetString("LastAccountReceipt", values.account.c_str());
    (void)options.Commit();
  }
  LShortString error;
  // The posting works on the loaded record and the commit after it keeps what it set there.
  // KeepCheque reads JournalTxnRef from the same record, so it has to come after both.
  if (!PostBillPaymentTransaction(profile, payment, values.userName.c_str(), error) || !payment.Commit()) {
    failed.message.AssignText(error.IsEmpty() ? "The bill payment could not be saved." : error.c_str());
    return failed;
  }
  if (!KeepCheque(profile, payment, oldMethod.c_str(), values.chequeNumber.c_str(), values)) {
    failed.message.AssignText("The cheque of the bill payment could not be saved.");
    return failed;
  }
  return LOperationOutcome::Saved();
}

// Undoes a payment in the order ledger, bills, Balance, record, OldestDue. Only the ledger step
// can stop it before anything else has been changed.
LOperationOutcome DeleteBillPayment(LProfile& profile, const char* number) {
  LShortString payments;
  if (!profile.IsOpen() || !profile.m_dataStore->OpenTable(payments, "BillPayments"))
    return LOperationOutcome::Failed("The business is not open.");
  LDataRecord payment;
  if (!number || !*number || !payment.Load(payments.c_str(), number))
    return RefuseBillPaymentEntry(0, "Number", "The bill payment does not exist.");
  // Read while the record is at hand: the reference and date serve the ledger check, and the
  // supplier is still needed after the record is gone. A payment without a reference skips the
  // ledger step, and a failed removal is accepted only when the ledger holds no line of that
  // reference.
  LShortString supplier, reference, date;
  payment.GetString("Supplier", "", supplier);
  payment.GetString("JournalTxnRef", "", reference);
  payment.GetString("Date", "", date);
  // The transaction leaves the ledger first; a payment whose lines cannot be taken out stays whole.
  if (!reference.IsEmpty() && !RemoveBillPaymentTransaction(profile, payment) &&
      !LedgerHoldsNoLineOf(profile, date.c_str(), reference.c_str()))
    return LOperationOutcome::Failed("The bill payment's transaction could not be taken out of the ledger.");
  // The release is given only the payment's number, so the record with its lists must still exist
  // at this point. Amount is then read from the copy loaded above.
  ReleaseBillPaymentApplications(profile, number);
  (void)AddToSupplierBalance(profile, supplier.c_str(), payment.GetInt64("Amount", 0));
  payment.Reset();
  if (!LDeleteRecord(payments.c_str(), number)) return LOperationOutcome::Failed("The bill payment could not be deleted.");
  UpdateSupplierOldestDue(profile, supplier.c_str());
  return LOperationOutcome::Saved();
}

// Runs the whole save as one store step, so that a payment whose later steps fail is not left on
// file. The text given here is the message for a step that cannot be written to disk.
LOperationOutcome SaveBillPayment(LProfile& profile, LBillPaymentValues& values, const LAnswers& answers) {
  return LInOneStoreStep("The bill payment could not be written to disk.",
                         [&] { return SaveBillPaymentInSteps(profile, values, answers); });
}

// Ties each form field to the member it fills, with its control number in the window and its
// number on the page; -1 marks a field the page lacks. The table is built at the first call and
// lives as long as the process, so the reference may be kept.
const std::vector<LFormField<LBillPaymentValues>>& BillPaymentFormFields() {
  using V = LBillPaymentValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Date", {LFormBind(B::kDate, 103, &V::date).OnPage(1001)}),
      LFormBound<V>("Supplier", {LFormBind(B::kChoice, 106, &V::supplier).OnPage(1005)}),
      // The page names bills to pay by their numbers; the window picks them in its list.
      LFormBound<V>("Bills", {LFormBind(B::kTrimmedText, 0, &V::presetBills).OnPage(1004)}),
      LFormBound<V>("Account Paid From", {LFormBind(B::kChoice, 111, &V::account).OnPage(1007)}),
      LFormBound<V>("Method", {LFormBind(B::kChoice, 113, &V::method).OnPage(1003)}),
      LFormBound<V>("Amount", {LFormBind(B::kTrimmedText, 115, &V::amount).OnPage(1002)}),
      LFormBound<V>("Reference Number", {LFormBind(B::kTrimmedText, 117, &V::reference).OnPage(1008)}),
      // The page has no cheque number and no memo of their own.
      LFormBound<V>("Check No.", {LFormBind(B::kTrimmedText, 120, &V::chequeNumber).OnPage(-1)}),
      LFormBound<V>("Journal Memo", {LFormBind(B::kMultiLine, 121, &V::memo).OnPage(-1)}),
      // The amounts typed in the window's bill list, which it shows and reads itself.
      LFormListField<V, LBillPaymentShare>("Applied", &V::shares, [](const LBillPaymentShare& share, std::string& out) {
        // The separator keeps bill and amount apart: without it, bill 1 with amount 25 and bill 12
        // with amount 5 would both read 125.
        out += std::string(share.bill.c_str()) + '\x1f' + share.amount.c_str();
      }),
  };
  return fields;
}

LFormTableLayout BillPaymentFormLayout() {
  using V = LBillPaymentValues;
  // number and userName are filled by the program and have no field in the form, so they are named
  // here beside the bound members.
  return LFormLayoutOf<V>("LBillPaymentValues", BillPaymentFormFields(),
                          {LFormSpanOf(&V::number), LFormSpanOf(&V::userName)});
}
