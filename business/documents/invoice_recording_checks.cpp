// The checks and questions of recording an invoice (low stock, the number, the customer), and the
// credit notes and payments on file that it applies.
#include "business/documents/invoice_recording.h"

#include <cstdlib>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/invoice_recording_parts.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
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

// ---- Checks and questions -----------------------------------------------------------------------

bool AskLowStockWarning(LProfile& profile, const std::vector<LInvoiceLine>& lines, const LDocumentRecord* stored,
                        const LAnswers& answers, LOperationOutcome& outcome) {
  // The first line, in line order, whose item would fall below its warning quantity.
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  // The whole check is off unless the option is set. A missing option reads as 0, so the warning
  // has to be switched on.
  if (options.GetInt("WarnAboutQty", 0) == 0) return false;
  // The index i runs over the lines in the order entered, and the same index picks the matching
  // line of the stored invoice, so lines must not be reordered before this call.
  const size_t count = LTrimmedLineCount(lines);
  for (size_t i = 0; i < count; ++i) {
    LShortString code;
    LTrimmedCopy(lines[i].code.c_str(), code);
    LManagedItem item;
    // Lines whose item can't be read, isn't managed or has no positive warning quantity are passed
    // over. A warning quantity of 0 therefore means that the item never raises the question.
    if (!ReadManagedItem(profile, code.c_str(), item) || !item.managed || !(item.warnQuantity > 0)) continue;
    const double before = stored ? stored->GetItemQty(int(i)) : 0.0;
    // QuantityInLines adds up the item's whole quantity on this invoice, so an item split over
    // lines of 2 and 3 is weighed as 5 at its first line already.
    const double remaining = item.quantity - (QuantityInLines(profile, lines, code.c_str()) - before);
    // The comparison is strict: with a warning quantity of 5, a remaining 5 passes and a remaining
    // 4 asks. The first such line settles the result, and later lines are not looked at, so at
    // most one question comes out of a call.
    if (item.warnQuantity > remaining)
      return PendingQuestion(answers, LQuestion::kInvoiceStockWarning, outcome,
                     "Some Items in your invoice have stock levels below warning quantity.  Do you want to continue?",
                     "Manage Items Inventory", "Continue", "Cancel");
  }
  return false;
}

// Runs the checks in a fixed order and returns at the first refusal or open question, so the user
// sees one problem at a time. A call repeated with an answer goes through all the earlier checks
// again. Nothing is recorded here; a Saved outcome means that the values may be recorded.
LOperationOutcome ValidateInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers) {
  LOperationOutcome outcome;
  if (values.date.IsEmpty() || !LIsValidDateText(values.date.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlDate, "Date", "Please enter a valid invoice date.", "Date Required");
  // The result of LParseDate can be ignored because the text has already passed LIsValidDateText.
  LTime when = 0;
  LParseDate(&when, values.date.c_str());
  switch (ClassifyTransactionDate(profile, when, int64_t(time(nullptr)))) {
    case LTransactionDateCheck::kAccept: break;
    case LTransactionDateCheck::kAskPast: {
      // skipWarnings silences this question and the low stock one. The refusals, including those
      // for future and closed dates, still apply.
      if (values.skipWarnings) break;
      char text[LShortString::kSize * 2];
      LFormatToBuffer(text, sizeof text,
                      "You have entered the date \"%s\" which is more than year ago.\n\nAre you sure you want to record?",
                      values.date.c_str());
      // When the question is no longer pending, control leaves the switch and the remaining checks
      // still run.
      if (PendingQuestion(answers, LQuestion::kRecordOldDate, outcome, text, "Wrong Date", "Record", "Cancel")) return outcome;
      break;
    }
    case LTransactionDateCheck::kRefuseFuture:
      return RefuseInvoiceRecording(kInvoiceControlDate, "Date", kFutureRefusal);
    case LTransactionDateCheck::kRefuseClosed:
      return RefuseInvoiceRecording(kInvoiceControlDate, "Date",
                    "The entered date is prior to the closed date. Please disable the closed-to-date feature from the "
                    "Accounts tab on the Main Window to enter for the specified date.",
                    "Invalid Date");
  }
  // The name is trimmed into a copy first, so a name of blanks counts as missing and the length
  // check sees the trimmed text.
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (customer.IsEmpty())
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Please enter the customer name.", "Customer Name Required");
  if (IsCustomerNameTooLong(profile, customer.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Customer name is too long");
  // The number is checked just for a new invoice whose number the user typed. An existing invoice
  // keeps its number, and the next number in sequence isn't typed text.
  if (values.newDocument && !values.useNextNumber) {
    LShortString typed;
    LTrimmedCopy(values.typedNumber.c_str(), typed);
    if (typed.IsEmpty()) return RefuseInvoiceRecording(kInvoiceControlNumber, "Number", "The invoice number cannot be blank.");
    const uint32_t value = uint32_t(strtoll(typed.c_str(), nullptr, 10));
    // A text that is already a whole key is exempt from the numeric limit, since
    // TypedInvoiceNumber takes it as it stands. For the others 2000000000 still passes and
    // 2000000001 is refused.
    if (!values.typedIsKey && value > 2000000000u)
      return RefuseInvoiceRecording(kInvoiceControlNumber, "Number",
                    "The number you have entered is too large. Please enter a different number.");
    LShortString number;
    // The conflict has to be looked for under the finished key, not the typed text: with the
    // prefix "INV-", a typed 7 is looked up as "INV-7".
    TypedInvoiceNumber(profile, values, number);
    if (profile.m_invoices && LRecordExists(profile.m_invoices->Folder(), number.c_str()))
      return RefuseInvoiceRecording(kInvoiceControlNumber, "Number",
                    "The number you have entered conflicts with an existing invoice. Please enter a different number.");
  }
  LInvoiceRecord stored;
  // For a new invoice, or when the lookup finds nothing, haveStored stays false and the checks
  // below get a null pointer instead of an empty record.
  const bool haveStored = !values.newDocument && FindInvoiceByNumber(&profile, &stored, values.number.c_str());
  outcome = ValidateItemLines(profile, values.lines, haveStored ? &stored : nullptr);
  if (!outcome.IsSaved()) return outcome;
  // This comes after ValidateItemLines, so a fault in a line is reported before the complaint
  // about a blank invoice.
  if (LTrimmedLineCount(values.lines) == 0)
    return RefuseInvoiceRecording(kInvoiceControlLines, "ItemLines", "A blank invoice cannot be saved. Fill in at least one line in the list.",
                  "Blank Invoice");
  int64_t shipping = 0;
  int digits = 0;
  // A blank shipping cost reads as kOk with 0, so the field may be left empty. Text that is no
  // amount and an amount beyond the cap get the same refusal.
  const LMoneyRead shippingRead = ReadTypedMoney(profile, values.shippingCost.c_str(), &shipping, &digits);
  if (shippingRead != LMoneyRead::kOk)
    return RefuseInvoiceRecording(kInvoiceControlShipping, "ShippingCosts", "Please enter a valid shipping cost.", "Wrong Shipping Costs");
  // ReadTypedMoney accepts negative amounts, so the sign needs its own check here.
  if (shipping < 0)
    return RefuseInvoiceRecording(kInvoiceControlShipping, "ShippingCosts", "Shipping Costs can't be negative.", "Wrong Shipping Costs");
  if (values.notes.Length() >= 1025) return RefuseInvoiceRecording(kInvoiceControlNotes, "Notes", "Notes text is too long.");

  // The stock question waits until the lines, shipping cost and notes have passed, so the user
  // isn't asked to continue with an invoice that those checks would refuse anyway.
  if (!values.skipWarnings && AskLowStockWarning(profile, values.lines, haveStored ? &stored : nullptr, answers, outcome))
    return outcome;
  if (!values.sameAsBilling) {
    // values is const, so the address is trimmed in a copy; one made of blanks alone is refused
    // like an empty one.
    LLongString shipTo(values.shipToAddress);
    LTrim(shipTo);
    if (shipTo.IsEmpty()) return RefuseInvoiceRecording(kInvoiceControlShipTo, "ShippingAddress", "Please enter a valid shipping address.");
  }
  return LOperationOutcome::Saved();
}

// ---- Credit notes and payments on file ----------------------------------------------------------

int64_t ApplyCreditNotesToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok) {
  if (ok) *ok = true;
  const int64_t refunded = InvoiceAmountRefunded(&profile, invoice);
  // A refunded amount above zero takes the place of the amount due as the sum to cover. Otherwise
  // the open balance is used, and a balance of zero or less applies nothing.
  int64_t due = refunded > 0 ? refunded : InvoiceAmountDue(profile, invoice);
  const int64_t first = due;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  bool failed = false;
  LLongString numbers, amounts;
  ForEachCustomerCreditNote(profile, customer.c_str(), [&](LCreditNoteRecord& note) {
    // The callback returns nothing and so can't end the walk; once the invoice is covered or a
    // note has failed, the remaining notes fall through here untouched.
    if (due <= 0 || failed) return;
    CreditNoteInvoiceAmounts(&profile, note, amounts);
    note.GetInvoiceNumbers(numbers);
    // What is left of the note is its total less what it already gives to invoices: 10000 with
    // 7000 applied leaves 3000.
    const int64_t remaining = note.GetInt64("Total", 0) - SumAmountList(amounts.c_str());
    if (remaining <= 0) return;
    const int64_t already = AmountInLists(numbers, amounts, invoice.Key());
    const int64_t share = remaining < due ? remaining : due;
    // The call takes the note's new total for this invoice, not the increase. With 1000 already
    // applied, 3000 left and 2500 due, the share is 2500 and 3500 is passed. Passing the share
    // alone would drop the earlier 1000. Any other returned amount counts as a failure.
    if (ApplyCreditNoteToInvoice(note, invoice, already + share, profile) != already + share) {
      failed = true;
      return;
    }
    due -= share;
  });
  if (ok) *ok = !failed;
  // This is the sum newly applied by this call. After a failure it still counts the notes applied
  // before it, which are not taken back here, so callers need to look at ok as well.
  return first - due;
}

// Works like ApplyCreditNotesToInvoice but always starts from the amount due, with no regard to a
// refunded amount. It uses up the customer's payments in the order they are visited until the
// invoice is covered.
int64_t ApplyPaymentsToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok) {
  if (ok) *ok = true;
  int64_t due = InvoiceAmountDue(profile, invoice);
  const int64_t first = due;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  bool failed = false;
  ForEachCustomerPayment(profile, customer.c_str(), [&](LDataRecord& payment) {
    // Refunds are kept among the payments but must not pay an invoice, so they are skipped along
    // with everything after full cover or a failure.
    if (due <= 0 || failed || payment.GetBool("IsRefund", false)) return;
    const int64_t unapplied = GetPaymentUnappliedAmount(payment, profile);
    if (unapplied <= 0) return;
    const int64_t already = GetPaymentAmountForInvoice(payment, invoice.Key(), profile);
    const int64_t share = unapplied < due ? unapplied : due;
    // As with credit notes, the new total for the invoice is passed: 500 already there plus a
    // share of 200 gives 700, and any other result stops further applying.
    if (ApplyPaymentToInvoice(payment, invoice, already + share, profile, false) != already + share) {
      failed = true;
      return;
    }
    // due falls only after the payment was applied in full, so the returned difference never
    // includes a failed share.
    due -= share;
  });
  if (ok) *ok = !failed;
  return first - due;
}
