// The pay-now step that records a payment for an invoice just recorded, and the output (print,
// e-mail, PDF) that a recording runs.
#include "business/documents/invoice_recording.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/invoice_recording_parts.h"
#include "business/documents/item_lines.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/receipt_posting.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

using namespace linvoice_recording;

// ---- Pay now ------------------------------------------------------------------------------------

namespace {

// Shared by the whole process and replaced as a set by SetInvoiceOutputHooks. RunInvoiceOutput
// reports an output whose hook is unset as not made.
LInvoiceOutputHooks g_outputHooks;

// The writes of RecordInvoicePayment, in its store step.
LOperationOutcome RecordInvoicePaymentWrites(LProfile& profile, const char* invoiceNumber, const LPayNowValues& values,
                                             LInvoiceResult& result) {
  // The checks come first and write nothing. The steps after them run inside the store step opened
  // by RecordInvoicePayment, so a failure on the way must return a failed outcome.
  LInvoiceRecord invoice;
  if (!profile.IsOpen() || !invoiceNumber || !FindInvoiceByNumber(&profile, &invoice, invoiceNumber))
    return LOperationOutcome::Failed("The invoice could not be found.");
  // The draft flag alone is not enough: the number must also exist in the invoices table.
  if (invoice.IsDraft() || !profile.m_invoices || !LRecordExists(profile.m_invoices->Folder(), invoiceNumber))
    return RefuseInvoiceRecording(0, "", "Payments cannot be applied toward draft invoices.", "Cannot Apply Payment");
  // With nothing due the step ends as cancelled, not as an error, and no payment number is asked
  // for.
  if (InvoiceAmountDue(profile, invoice) == 0) return LOperationOutcome::Cancelled();
  int64_t amount = 0;
  int digits = 0;
  // Zero is accepted and recorded as a payment of 0; just negative, unreadable or too large
  // amounts are refused.
  if (ReadTypedMoney(profile, values.amount.c_str(), &amount, &digits) != LMoneyRead::kOk || amount < 0)
    return RefuseInvoiceRecording(102, "Amount", "Please check your invoice and enter a non-negative amount.");
  LShortString payments, number, customer, date, account, error;
  if (!profile.m_dataStore->OpenTable(payments, "Payments") || !GetNextPaymentNumber(&profile, LDocumentKind::kCustomerPayment, number))
    return LOperationOutcome::Failed("The payment could not be numbered.");
  // The payment takes its customer and date from the invoice, so it carries the invoice's date and
  // not the current day.
  invoice.GetString("Customer", "", customer);
  invoice.GetString("Date", "", date);
  GetPaymentDepositAccount(profile, invoice, account);
  LDataRecord payment;
  payment.Bind(payments.c_str(), number.c_str());
  payment.SetString("Date", date.c_str());
  payment.SetInt64("Amount", amount);
  payment.SetString("PaymentMethod", values.cheque ? "Check" : "Cash");
  LShortString cheque;
  // The number is kept only for a cheque; for cash PayRefNumber is stored empty even if something
  // was typed.
  if (values.cheque) LTrimmedCopy(values.chequeNumber.c_str(), cheque);
  payment.SetString("PayRefNumber", cheque.c_str());
  payment.SetString("Customer", customer.c_str());
  payment.SetString("DepositAccount", account.c_str());
  // The receipt is posted first: a payment the ledger refused is never saved.
  if (!PostReceiptToLedger(profile, payment, PostingUser(values.userName.c_str()), error)) {
    payment.AttachStorage(nullptr);  // dropped unsaved
    // The ledger's own message is preferred, with the general one used when it gave none.
    return LOperationOutcome::Failed(error.IsEmpty() ? "The payment could not be posted." : error.c_str());
  }
  // The three steps run in this order and the first failure skips the rest. The invoice must take
  // the full amount: if 6000 was paid and ApplyPaymentToInvoice reports 5000, the whole payment is
  // refused. An amount of 0 skips the invoice but still goes through the customer's balance.
  if (!payment.Commit() || (amount > 0 && ApplyPaymentToInvoice(payment, invoice, amount, profile, false) != amount) ||
      !ApplyPaymentToCustomerBalance(profile, payment, true)) {
    // The store step drops what the payment kept.
    payment.AttachStorage(nullptr);
    return LOperationOutcome::Failed("The payment could not be saved. Nothing was recorded.");
  }
  LShortString misc;
  // Remembers the deposit account in the options. A failure here is ignored, since the payment is
  // already complete without it.
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    options.SetString("LastAccountReceipt", account.c_str());
    (void)options.Commit();
  }
  UpdateCustomerOldestDue(&profile, customer.c_str());
  // The result is filled only at the end, so a refused or failed payment leaves it as the caller
  // reset it.
  result.number = number;
  result.total = amount;
  return LOperationOutcome::Saved();
}

}  // namespace

// The table is built on the first call and kept, so the returned reference stays valid. Control
// 102 is also the one that the refusal of a bad amount names, so the two must stay the same.
const std::vector<LFormField<LPayNowValues>>& PayNowFormFields() {
  using V = LPayNowValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Amount", {LFormBind(B::kTrimmedText, 102, &V::amount).OnPage(1000)}),
      LFormBound<V>("Payment Method", {LFormRadioOf(103, &V::cheque).OnPage(2001)}),
      LFormBound<V>("Check Number", {LFormBind(B::kTrimmedText, 106, &V::chequeNumber).OnPage(2101)}),
  };
  return fields;
}

// userName has no form field; it is declared as a span of its own, and the posting reads it as the
// posting user.
LFormTableLayout PayNowFormLayout() {
  return LFormLayoutOf<LPayNowValues>("LPayNowValues", PayNowFormFields(), {LFormSpanOf(&LPayNowValues::userName)});
}

LOperationOutcome RecordInvoicePayment(LProfile& profile, const char* invoiceNumber, const LPayNowValues& values,
                                       LInvoiceResult& result) {
  // Clears what an earlier attempt left, so that after a failure the caller does not read an old
  // payment number or total.
  result = LInvoiceResult();
  // The receipt's posting, the payment, the invoice's AmountPaid and the customer's Balance
  // become visible together: a crash leaves the payment whole or absent.
  return LInOneStoreStep("The payment could not be written to disk.",
                         [&] { return RecordInvoicePaymentWrites(profile, invoiceNumber, values, result); });
}

// ---- Output -------------------------------------------------------------------------------------

void SetInvoiceOutputHooks(const LInvoiceOutputHooks& hooks) { g_outputHooks = hooks; }

// Runs the hook for the chosen method and returns whether the output was made. A method without an
// output returns true at once, with nothing run or logged.
bool RunInvoiceOutput(LProfile& profile, const char* number, LInvoiceRecordMethod method, LShortString& error) {
  // Only the e-mail hook is given the error text, so a failed print or PDF returns false with the
  // text empty.
  error.Clear();
  bool made = true;
  switch (method) {
    case LInvoiceRecordMethod::kPrint:
      made = g_outputHooks.print && g_outputHooks.print(profile, number);
      break;
    case LInvoiceRecordMethod::kEmail:
      made = g_outputHooks.email && g_outputHooks.email(profile, number, error);
      break;
    case LInvoiceRecordMethod::kPdf:
      made = g_outputHooks.savePdf && g_outputHooks.savePdf(profile, number);
      break;
    default:
      return true;
  }
  // The e-mail hook logs its own attempt with the recipients it sent to; a print is logged here.
  LInvoiceRecord invoice;
  // The method is tested first, so the invoice is loaded only for a print. If it can't be loaded
  // the print goes unlogged, but the result of the output is still returned.
  if (method != LInvoiceRecordMethod::kPrint || !profile.m_invoices ||
      !invoice.Load(profile.m_invoices->Folder(), number)) {
    return made;
  }
  (void)AppendInvoicePrintLog(invoice, made);
  return made;
}
