// Runs of recurring invoices: recording one invoice, the card charge, one desktop run with its
// post-record action and outcome log, the batch over InvoicesRecurring and the service's run of
// one template.
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_recording.h"
#include "business/documents/item_stock.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/receipt_posting.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_output.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/os/login_name.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Builds the recorded invoice for one due date of a template; LRunDueStep is handed it by
// CreateInvoiceFromRecurring and RunRecurringInvoiceStep. It keeps references only, so the
// profile, the template and the number string must outlive it. The number string is how the new
// invoice's number gets back to the caller.
class LInvoiceMaker : public LRecurringMaker {
 public:
  LInvoiceMaker(LProfile& profile, LInvoiceRecord& recurring, LShortString& newNumber)
      : m_profile(profile), m_recurring(recurring), m_newNumber(newNumber) {}

  // The parts run in a fixed order: fields, totals, number, customer balance, stock, ledger
  // posting, final save. The document argument is ignored, as the typed template given to the
  // constructor is used instead.
  LRecurringMade Make(LDocumentRecord&, const char* runDate) override {
    // Cleared first, so that a run that fails before numbering leaves no number of an earlier run
    // behind.
    m_newNumber.Clear();
    LInvoiceRecord invoice;
    LStartRecurringDocument(invoice, m_recurring, runDate);
    // Whatever the template holds in these fields, the new invoice starts unpaid and tied to no
    // order.
    invoice.SetInt64("AmountPaid", 0);
    invoice.SetString("OrderNumber", "");
    // The invoice is posted under a reference of its own, never the template's.
    invoice.DeleteField("JournalTxnRef");
    // Applied before the totals are computed, so that anything the options change on the invoice
    // is counted in its Total.
    ApplyRecurringOptions(m_profile, invoice);
    // Totalled before it is numbered: a template whose totals cannot be computed records nothing.
    if (LTaxError e = CalculateInvoiceTotals(m_profile, invoice); e != kTaxOk) {
      LLogErrorFormat("Recurring invoice %s: the totals could not be computed (%d)", m_recurring.Key(),
                      static_cast<int>(e));
      return LRecurringMade::kFailed;
    }
    if (!AssignRecordedInvoiceNumber(&m_profile, &invoice, "")) {
      LLogErrorFormat("Recurring invoice %s: no invoice number could be had", m_recurring.Key());
      return LRecurringMade::kFailed;
    }
    // From here on the caller's number is filled even when a later part fails. Callers must
    // therefore judge a run by its result and not by whether the number is empty.
    m_newNumber = invoice.Key();
    // Any part that cannot be saved fails the run whole: the step is dropped and the date is run again later.
    if (AddInvoiceToCustomerBalance(m_profile, invoice) == LBalanceMove::kSaveFailed) {
      LLogErrorFormat("Recurring invoice %s: the balance of invoice %s could not be moved", m_recurring.Key(),
                      m_newNumber.c_str());
      return LRecurringMade::kFailed;
    }
    // The sign -1 takes the invoiced quantities out of stock.
    if (!AdjustItemStock(m_profile, invoice, -1)) {
      LLogErrorFormat("Recurring invoice %s: the stock of invoice %s could not be moved", m_recurring.Key(),
                      m_newNumber.c_str());
      return LRecurringMade::kFailed;
    }
    LShortString error;
    if (!PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, LOsLoginName(), error)) {
      LLogErrorFormat("Recurring invoice %s: invoice %s could not be posted: %s", m_recurring.Key(),
                      m_newNumber.c_str(), error.c_str());
      return LRecurringMade::kFailed;
    }
    // Posting leaves its reference on the invoice in memory, after the record was created by the
    // numbering. Without this second save the invoice on file would not name its ledger
    // transaction.
    if (!invoice.Commit()) {
      LLogErrorFormat("Recurring invoice %s: the posting reference of invoice %s could not be saved",
                      m_recurring.Key(), m_newNumber.c_str());
      return LRecurringMade::kFailed;
    }
    return LRecurringMade::kMade;
  }

 private:
  LProfile& m_profile;
  LInvoiceRecord& m_recurring;
  LShortString& m_newNumber;
};

// The text of the box shown when the e-mail or fax of a new invoice failed.
void ShowSendFailed(const char* number) {
  LShortString text;
  LFormatShortText(
      text, "A copy of the recurring invoice has been recorded: Invoice %s.\nPlease see (Recorded) Invoices List.",
      number);
  LGetRecurringOutput().ShowCriticalMessage(text.c_str(), "Email Sending Failed");
}

// The customer's LastInvoice after a run that only records (nothing for a missing customer).
void SetCustomerLastInvoice(const LProfile& profile, const LInvoiceRecord& recurring, const char* number) {
  LShortString name;
  recurring.GetString("Customer", "", name);
  LDataRecord customer;
  if (name.IsEmpty() || !profile.m_customers || !customer.Load(profile.m_customers->Folder(), name.c_str())) return;
  customer.SetString(kCustomerLastInvoice, number);
  // A failed save is only logged, because the invoice is already recorded and the run stands.
  if (!customer.Commit()) LLogErrorFormat("Customer %s: LastInvoice %s could not be saved", name.c_str(), number);
}

// The post-record action of a new invoice, logged on the template.
void RunInvoiceAction(LWaitHandler& task, LProfile& profile, LInvoiceRecord& recurring, const char* number) {
  // A result of 0 is logged on the template as success, anything else as failure. Only 2 also
  // brings up the message box, and only for e-mail and fax: an e-mail that answers 1 is logged as
  // failed without a box.
  const LRecurringActionDone done = LRunRecurringAction(LDocumentKind::kInvoice, task, profile, recurring, number);
  switch (done.action) {
    case kRecurPrint:
      (void)AppendInvoicePrintLog(recurring, done.result == 0);
      break;
    case kRecurEmail:
      (void)LogInvoiceEmail(recurring, done.result == 0, done.recipient.c_str());
      if (done.result == 2) ShowSendFailed(number);
      break;
    case kRecurFax:
      (void)LogInvoiceFax(recurring, done.result == 0, done.recipient.c_str());
      if (done.result == 2) ShowSendFailed(number);
      break;
    default:
      // Reached when the action was no print, e-mail or fax; only this branch sets LastInvoice
      // here.
      SetCustomerLastInvoice(profile, recurring, number);
      break;
  }
}

class LInvoiceBatch final : public LRecurringBatchOf<LInvoiceRecord> {
 public:
  using LRecurringBatchOf::LRecurringBatchOf;
  // The stop flag is left unnamed because an invoice run never asks the batch to end early,
  // whereas an order run can. A fresh job for each run keeps numbers from carrying over.
  LRecurringRun RunOnce(LWaitHandler& task, LTime runDate, bool*) override {
    RecurringJob job;
    job.profile = &m_profile;
    job.invoice = &m_recurring;
    return RunRecurringInvoiceStep(task, job, runDate, true);
  }
};

}  // namespace

// Records the invoice only: no card charge and no post-record action. True is returned for
// kCreated alone, so false does not prove that nothing was recorded, and newNumber may be filled
// then.
bool CreateInvoiceFromRecurring(LProfile& profile, LInvoiceRecord& recurringInvoice, LShortString& newNumber) {
  if (!profile.m_recurringInvoices) return false;
  LInvoiceMaker maker(profile, recurringInvoice, newNumber);
  return LRunDueStep(profile.m_recurringInvoices->Folder(), recurringInvoice, 0, maker) == LRecurringRun::kCreated;
}

// Makes the invoice, then charges the card, then runs the action. The last two cannot change the
// returned result: once the invoice is made, a failed charge or e-mail still leaves the run
// counted as made.
LRecurringRun RunRecurringInvoiceStep(LWaitHandler& task, RecurringJob& job, LTime expectedRunDate, bool withActions) {
  job.newNumber.Clear();
  if (!job.profile || !job.invoice || !job.profile->m_recurringInvoices) return LRecurringRun::kFailed;
  LInvoiceMaker maker(*job.profile, *job.invoice, job.newNumber);
  const LRecurringRun run =
      LRunDueStep(job.profile->m_recurringInvoices->Folder(), *job.invoice, expectedRunDate, maker);
  if (!LRecurringRunMadeDocument(run)) return run;
  LInvoiceRecord invoice;
  // The maker's invoice was local to Make, so the record is loaded again by its number for the
  // charge. When it cannot be read, both the charge and the action are left out.
  if (!FindInvoiceByNumber(job.profile, &invoice, job.newNumber.c_str())) {
    LLogErrorFormat("Recurring invoice %s: the new invoice %s could not be read", job.invoice->Key(),
                    job.newNumber.c_str());
    return run;
  }
  // A failed charge neither takes the invoice back nor holds up the action below.
  if (!ChargeRecurringInvoice(*job.profile, invoice)) {
    LLogErrorFormat("Recurring invoice %s: the card payment of %s could not be recorded", job.invoice->Key(),
                    job.newNumber.c_str());
  }
  if (withActions) RunInvoiceAction(task, *job.profile, *job.invoice, job.newNumber.c_str());
  return run;
}

// Answers 0 whatever the run did, unlike RunRecurringOrderOnce, so the return value says nothing
// about success.
int RunRecurringInvoiceOnce(LWaitHandler& task, RecurringJob& job) {
  (void)RunRecurringInvoiceStep(task, job, 0, true);
  return 0;
}

int RunRecurringInvoices(LWaitHandler& task, LProfile& profile) {
  if (!profile.m_recurringInvoices) return 2;
  LInvoiceBatch batch(profile);
  return LRunRecurringBatch(task, profile.m_recurringInvoices->Folder(), batch, "Run Recurring Invoice(s)",
                            "Generated %d recurring invoice(s) successfully.");
}

// Records a customer payment for the whole invoice in four steps: ledger posting, payment file,
// customer balance, application to the invoice. A failure in the second or third step undoes the
// steps before it; a failure in the last leaves the payment on file. True also covers an invoice
// that needed no charge.
bool ChargeRecurringInvoice(LProfile& profile, LInvoiceRecord& invoice) {
  // A missing field reads as 0, so an invoice is charged only when the setting is present and not
  // zero.
  if (invoice.GetInt(kRecurCharge, 0) == 0) return true;
  const int64_t total = invoice.GetInt64("Total", 0);
  if (total <= 0) return true;  // nothing to pay
  LShortString payments, number, error;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(payments, "Payments") ||
      !GetNextPaymentNumber(&profile, LDocumentKind::kCustomerPayment, number)) {
    LLogErrorFormat("Card payment of invoice %s not recorded: no receipt number", invoice.Key());
    return false;
  }
  // Built unbound, so that a payment that cannot be posted leaves nothing on file.
  LDataRecord payment;
  payment.SetKey(number.c_str());
  LShortString text;
  invoice.GetString("Date", "", text);
  payment.SetString("Date", text.c_str());
  payment.SetInt64("Amount", total);
  payment.SetString("PaymentMethod", "Credit Card");
  invoice.GetString("Customer", "", text);
  payment.SetString("Customer", text.c_str());
  GetPaymentDepositAccount(profile, invoice, text);
  payment.SetString("DepositAccount", text.c_str());
  // Posted before the file is created, so that the payment is written once, with its JournalTxnRef
  // already in it.
  if (!PostReceiptToLedger(profile, payment, LOsLoginName(), error)) {
    LLogErrorFormat("Card payment of invoice %s not recorded: %s", invoice.Key(), error.c_str());
    return false;
  }
  // Date and reference together identify the ledger transaction for the two undo paths below. They
  // are read after posting, since the reference does not exist earlier.
  LShortString date, reference;
  payment.GetString("Date", "", date);
  payment.GetString("JournalTxnRef", "", reference);
  // If the file cannot be created the posting is taken back, so the ledger keeps no receipt
  // without a payment record.
  if (!LCreateDocumentFile(payments.c_str(), number.c_str(), &payment)) {
    LLogErrorFormat("Card payment of invoice %s not recorded: payment %s could not be saved", invoice.Key(),
                    number.c_str());
    (void)UnpostLedgerTransaction(profile, date.c_str(), reference.c_str());
    return false;
  }
  const LBalanceMove move = PostPaymentToCustomerBalance(profile, payment, 1);
  // Only these two results count as failure; with any other the payment stands. By now both the
  // posting and the file exist, so both are removed.
  if (move == LBalanceMove::kSaveFailed || move == LBalanceMove::kOverflow) {
    LLogErrorFormat("Card payment of invoice %s not recorded: the customer's balance could not be moved",
                    invoice.Key());
    (void)UnpostLedgerTransaction(profile, date.c_str(), reference.c_str());
    (void)LDeleteRecord(payments.c_str(), number.c_str());
    return false;
  }
  // Anything short of the full total is a failure: with a Total of 5000 and 3000 applied the
  // answer is false, yet the payment, its posting and the balance change all stay.
  if (ApplyPaymentToInvoice(payment, invoice, total, profile, false) != total) {
    LLogErrorFormat("Card payment %s of invoice %s was recorded but could not be applied to it", number.c_str(),
                    invoice.Key());
    return false;
  }
  return true;
}
