// The quick cash sale: its checks, the invoice built from the lines, then the invoice and its
// payment recorded as one unit.
#include "business/documents/cash_sale.h"

#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/customer_payments.h"
#include "business/documents/item_lines.h"
#include "business/documents/purchase_entry.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/tax/business_text.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"

namespace {

constexpr int32_t kCashSaleNotesControl = 155;
constexpr int32_t kInternalNotesControl = 157;
constexpr int32_t kCashSaleLinesControl = 143;
constexpr int32_t kCashSaleAccountControl = 160;
constexpr int32_t kCashControl = 106;
constexpr int32_t kCheckControl = 102;
// Both notes fields share this limit, and a text of exactly 1024 still passes, since the checks
// refuse only a greater Length().
constexpr size_t kCashSaleNotesLimit = 1024;

LOperationOutcome RefuseCashSale(int32_t control, const char* field, const char* text, const char* title = "") {
  LOperationOutcome outcome = LOperationOutcome::Refused(control, field, text);
  if (*title) outcome.title = title;  // a fresh outcome has no title
  return outcome;
}

// The invoice values of a sale: today, the cash-sale customer, cash on delivery.
LInvoiceValues InvoiceValuesOf(const LCashSaleValues& values) {
  LInvoiceValues invoice;
  LShortString today;
  // The date is read from the clock on each call. RecordCashSale calls this once and gives the
  // payment the same date, so a sale made around midnight does not get an invoice and a payment on
  // different days.
  LFormatDate(time(nullptr), today);
  invoice.customer = kCashSaleCustomer;
  invoice.date = today;
  invoice.paymentTerms = 0;
  LTrimmedCopy(values.salesPerson.c_str(), invoice.salesPerson);
  invoice.notes = values.notes;
  invoice.internalNotes = values.internalNotes;
  invoice.depositAccount = values.depositAccount;
  // Only the leading lines counted by LTypedLineCount are copied, so a grid with nothing typed
  // gives an empty list, which RecordCashSale tests to refuse a blank invoice.
  invoice.lines.assign(values.lines.begin(), values.lines.begin() + LTypedLineCount(values.lines));
  invoice.useNextNumber = true;
  return invoice;
}

const char* MethodText(LCashSaleMethod method) {
  switch (method) {
    case LCashSaleMethod::kCreditCard: return "Credit Card";
    case LCashSaleMethod::kCheck: return "Check";
    case LCashSaleMethod::kCash: break;
  }
  return "Cash";
}

}  // namespace

// Builds the invoice record and reads its Total just as RecordCashSale does, so the amount a
// dialog shows and the amount recorded come from one calculation. On false, total stays 0.
bool CashSaleTotal(LProfile& profile, const LCashSaleValues& values, int64_t* total, LOperationOutcome& outcome) {
  *total = 0;
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, InvoiceValuesOf(values), built, outcome)) return false;
  *total = built.GetInt64("Total", 0);
  return true;
}

// The result may be read only with kSaved, since change is filled in while later checks can still
// refuse the sale.
LOperationOutcome RecordCashSale(LProfile& profile, const LCashSaleValues& values, const LAnswers& answers,
                                 LCashSaleResult& result) {
  result = LCashSaleResult();
  if (!profile.IsOpen() || !profile.m_customers || !profile.m_invoices)
    return LOperationOutcome::Failed("The business is not open.");
  if (values.notes.Length() > kCashSaleNotesLimit) return RefuseCashSale(kCashSaleNotesControl, "Notes", "Notes text is too long.");
  if (values.internalNotes.Length() > kCashSaleNotesLimit)
    return RefuseCashSale(kInternalNotesControl, "NotesIternal", "Notes text is too long.");
  const LInvoiceValues invoiceValues = InvoiceValuesOf(values);
  LOperationOutcome outcome = ValidateItemLines(profile, invoiceValues.lines, nullptr);
  if (!outcome.IsSaved()) return outcome;
  if (invoiceValues.lines.empty())
    return RefuseCashSale(kCashSaleLinesControl, "Lines", "A blank invoice cannot be saved. Fill in at least one line in the list.",
                  "Blank Invoice");
  LShortString account;
  // The list's entry for creating an account can be chosen but is no account, so it is refused
  // like an empty one. The number found is not used further: invoice and payment both take the
  // description.
  if (values.depositAccount.IsEmpty() || values.depositAccount == kCreateAccountItem ||
      !FindAccountByDescription(profile, values.depositAccount.c_str(), account))
    return RefuseCashSale(kCashSaleAccountControl, "DepositAccount", "Please select the account to receive the payment");
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, invoiceValues, built, outcome)) return outcome;
  const int64_t total = built.GetInt64("Total", 0);
  // Cash given must cover the whole total: 5000 against a total of 4250 gives change 750, while
  // 4000 is refused. A credit card sale has no branch here because the values carry no detail of
  // it to check.
  if (values.method == LCashSaleMethod::kCash) {
    int64_t cash = 0;
    if (!IsValidAmountText(profile, values.cashGiven.c_str()) ||
        !LParseTypedAmount(profile, values.cashGiven.c_str(), &cash))
      return RefuseCashSale(kCashControl, "Cash", "Enter a proper currency value.");
    if (cash < total) return RefuseCashSale(kCashControl, "Cash", "The invoice should be paid in full.");
    result.change = cash - total;
  } else if (values.method == LCashSaleMethod::kCheck) {
    LShortString check;
    LTrimmedCopy(values.checkNumber.c_str(), check);
    if (check.IsEmpty())
      return RefuseCashSale(kCheckControl, "CheckNumber", "Please enter a check number.", "Check number required");
  }
  LShortString error;
  if (!CheckInvoicePostingAccounts(profile, built, error)) return RefuseCashSale(0, "", error.c_str());

  // ---- Everything is checked: the invoice, then its payment, in one store step; a payment that
  // cannot be recorded drops it, with the invoice and a customer made for it.
  LRecordStoreStep step;
  if (!LRecordExists(profile.m_customers->Folder(), kCashSaleCustomer)) {
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), kCashSaleCustomer);
    customer.SetString("Active", "1");
    customer.SetInt64(kCustomerBalance, 0);
    if (!customer.Commit()) return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
  }
  LAnswers invoiceAnswers = answers;
  // The caller's answers are copied and these two set to false because the payment below covers
  // the whole total; credit or earlier payments applied first would leave the invoice owing less
  // than that payment.
  invoiceAnswers.Set(LQuestion::kInvoiceApplyCredit, false);
  invoiceAnswers.Set(LQuestion::kInvoiceApplyPayments, false);
  LInvoiceResult recorded;
  outcome = RecordBuiltInvoice(profile, built, "", invoiceAnswers, recorded, values.userName.c_str());
  if (!outcome.IsSaved()) return outcome;

  LCustomerPaymentValues payment;
  payment.customer = kCashSaleCustomer;
  payment.date = invoiceValues.date;
  // The payment takes its amount as text, so the computed total is formatted back. It does not
  // come from cashGiven: the payment is for 4250 even when 5000 was handed over.
  FormatMoneyText(profile, total, payment.amount, "", profile.CurrencyDigits(), kLMoneyTextPlain);
  payment.method = MethodText(values.method);
  if (values.method == LCashSaleMethod::kCheck) LTrimmedCopy(values.checkNumber.c_str(), payment.reference);
  payment.depositAccount = values.depositAccount;
  // Ties the payment to the invoice just recorded, so this has to follow RecordBuiltInvoice, which
  // fills in recorded.number.
  payment.presetInvoices = recorded.number;
  payment.userName = values.userName;
  // A sale totalling zero has nothing to pay: no payment is recorded, and result.payment stays
  // empty.
  const LOperationOutcome paid = total > 0 ? RecordPayment(profile, payment, answers) : LOperationOutcome::Saved();
  if (!paid.IsSaved()) {
    step.Abandon();
    // A refusal here points at a control of the customer payment form, not of this window, so it
    // is passed on as a failure with the same message.
    if (paid.IsRefused()) return LOperationOutcome::Failed(paid.message.c_str());
    return paid;
  }
  EnsureNamedRecord(profile, "SalesPerson", invoiceValues.salesPerson.c_str());
  if (!step.Commit()) return LOperationOutcome::NotDurable("The sale could not be written to disk.");
  result.invoice = recorded.number;
  result.payment = payment.number;
  result.total = total;
  return LOperationOutcome::Saved();
}
