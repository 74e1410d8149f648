// Recording an invoice from plain values: the customer made or updated, the writing with its undo
// (new invoices, then invoices recorded again), and the customer rename that a recording runs.
#include "business/documents/invoice_recording.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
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

// ---- Writing ------------------------------------------------------------------------------------

namespace {

std::atomic<LCustomerRenameRunner> g_renameRunner{nullptr};
constexpr const char* kNewAccountEntry = "-- Create a new account --";

// The method as customers and the business store it (the window numbers record and record with
// payment the other way round); kNone for the exits that leave it as it was.
LStoredMethod InvoiceRecordingStoredMethodOf(LInvoiceRecordMethod method) {
  switch (method) {
    case LInvoiceRecordMethod::kPrint: return LStoredMethod::kPrint;
    case LInvoiceRecordMethod::kEmail: return LStoredMethod::kEmail;
    case LInvoiceRecordMethod::kWithPayment: return LStoredMethod::kPay;
    case LInvoiceRecordMethod::kRecord: return LStoredMethod::kRecord;
    case LInvoiceRecordMethod::kPdf: return LStoredMethod::kPdf;
    default: return LStoredMethod::kNone;
  }
}


}  // namespace

void EnsureNamedRecord(const LProfile& profile, const char* table, const char* key) {
  LShortString folder, trimmed;
  LTrimmedCopy(key, trimmed);
  if (trimmed.IsEmpty() || !profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return;
  if (LRecordExists(folder.c_str(), trimmed.c_str())) return;
  LDataRecord record;
  record.Bind(folder.c_str(), trimmed.c_str());
  record.SetString("Name", trimmed.c_str());
  (void)record.Commit();
}

namespace {

// The customer details the invoice keeps on its customer.
void WriteCustomerDetails(LDataRecord& customer, const LInvoiceValues& values, const char* number) {
  if (!values.address.IsEmpty()) customer.SetString("FullAddress", values.address.c_str());
  if (!values.sameAsBilling && !values.shipToAddress.IsEmpty())
    customer.SetString("FullShipAddress", values.shipToAddress.c_str());
  customer.SetString("UseForShipping", values.sameAsBilling ? "1" : "0");
  customer.SetInt("PaymentTerms", values.paymentTerms);
  if (values.paymentTerms == kTermsPayInDays) customer.SetInt("PaymentTermsDays", values.paymentTermsDays);
  const LStoredMethod method = InvoiceRecordingStoredMethodOf(values.method);
  // A customer that wants e-mail keeps it.
  if (customer.GetInt("LastMethod", -1) != int(LStoredMethod::kEmail) && method != LStoredMethod::kNone)
    customer.SetInt("LastMethod", int(method));
  if (number && *number) customer.SetString("LastInvoice", number);
}

// Creates the customer of a new name before its first invoice; true when it made one.
bool CreateCustomer(LProfile& profile, const LInvoiceValues& values, const char* name, bool* failed) {
  *failed = false;
  if (InvoiceRecordingCustomerExists(profile, name)) return false;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), name);
  LShortString text;
  LTrimmedCopy(values.salesPerson.c_str(), text);
  customer.SetString("SalesPerson", text.c_str());
  options.GetString("CountryCode", "", text);
  customer.SetString("CustomerCountryCode", text.c_str());
  customer.SetString("Active", "1");
  WriteCustomerDetails(customer, values, "");
  if (!customer.Commit()) {
    *failed = true;
    return false;
  }
  return true;
}

// Everything that follows a recorded invoice and only keeps settings and look-ups in step: the
// customer's details, new salespeople, ship-by methods and items, the business's defaults for the
// next invoice, the source documents. Made in the recording's store step; false when one of its
// saves failed (the invoice stays recorded, and the caller says so).
bool NoteInvoiceRecorded(LProfile& profile, const LInvoiceValues& values, const char* number) {
  bool ok = true;
  LShortString customerName;
  LTrimmedCopy(values.customer.c_str(), customerName);
  if (InvoiceRecordingCustomerExists(profile, customerName.c_str())) {
    LDataRecord customer;
    if (customer.Load(profile.m_customers->Folder(), customerName.c_str())) {
      customer.SetString("Active", "1");
      WriteCustomerDetails(customer, values, number);
      ok = customer.Commit() && ok;
    }
  }
  EnsureNamedRecord(profile, "SalesPerson", values.salesPerson.c_str());
  EnsureNamedRecord(profile, "ShipBy", values.shipBy.c_str());
  (void)SaveLineItems(profile, values.lines, LLineItemsSave::kNewAndUsedItems);

  LShortString misc;
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord settings;
    settings.Get(misc.c_str(), kMiscInvoice);
    const LStoredMethod method = InvoiceRecordingStoredMethodOf(values.method);
    if (method != LStoredMethod::kNone) settings.SetInt("PreferredMethod", int(method));
    settings.SetInt("PaymentTerms", values.paymentTerms);
    settings.SetInt("PaymentTermsDays", values.paymentTermsDays);
    ok = settings.Commit() && ok;
    LShortString account;
    if (!values.depositAccount.IsEmpty() && FindAccountByDescription(profile, values.depositAccount.c_str(), account)) {
      LDataRecord options;
      options.Get(misc.c_str(), kMiscOptions);
      SetDefaultAccount(options, kAccountDeposit, account.c_str());
      ok = options.Commit() && ok;
    }
  }
  if (!values.sourceQuote.IsEmpty()) (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, values.sourceQuote.c_str(), 2);
  if (!values.sourceOrder.IsEmpty()) (void)SetDocumentsStatus(profile, LDocumentKind::kOrder, values.sourceOrder.c_str(), 1);
  return ok;
}

}  // namespace

// The recording of an invoice whose record is built and checked: the answers for the credit
// notes and payments are in answers.
LOperationOutcome RecordBuiltInvoice(LProfile& profile, const LInvoiceRecord& built, const char* typed,
                                     const LAnswers& answers, LInvoiceResult& result, const char* userName) {
  // Wholly or not at all: a failure returns before the commit, and the step drops what the
  // recording kept (the caller's step with it, when there is one).
  LRecordStoreStep step;
  LShortString number;
  if (!RecordDocumentFromFields(profile, LDocumentKind::kInvoice, built, number, typed ? typed : ""))
    return RecordingFailed("The invoice could not be recorded.");
  // The invoice as recorded, read once for its stock and its posting (stock changes no invoice).
  LInvoiceRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number.c_str()) || !AdjustItemStock(profile, invoice, -1))
    return RecordingFailed("The stock of the invoice's items could not be changed.");
  LShortString error;
  if (!PostSalesDocumentTransaction(profile, LDocumentKind::kInvoice, invoice, PostingUser(userName), error)) {
    invoice.AttachStorage(nullptr);  // dropped unsaved
    return RecordingFailed(error.IsEmpty() ? "The invoice could not be posted." : error.c_str());
  }
  // What applies credit or payments reads the invoice from its file; otherwise its reference is
  // saved with the rest below.
  const bool applies = answers.IsYes(LQuestion::kInvoiceApplyCredit) || answers.IsYes(LQuestion::kInvoiceApplyPayments);
  if (applies && !invoice.Commit()) {
    invoice.AttachStorage(nullptr);
    return RecordingFailed("The invoice's ledger reference could not be saved.");
  }
  if (answers.IsYes(LQuestion::kInvoiceApplyCredit)) {
    bool ok = true;
    result.creditApplied = ApplyCreditNotesToInvoice(profile, invoice, &ok);
    if (!ok) return RecordingFailed("A credit note could not be applied to the invoice.");
  }
  if (answers.IsYes(LQuestion::kInvoiceApplyPayments) && InvoiceAmountDue(profile, invoice) > 0) {
    bool ok = true;
    result.paymentsApplied = ApplyPaymentsToInvoice(profile, invoice, &ok);
    if (!ok) return RecordingFailed("A payment could not be applied to the invoice.");
  }
  invoice.SetDraft(false);
  if (!invoice.Commit()) {
    invoice.AttachStorage(nullptr);
    return RecordingFailed("The recorded invoice could not be saved.");
  }
  if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
  result.number = number;
  result.total = built.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

namespace {

// The questions about the customer's open credit and payments, asked before anything is written.
bool AskAboutOpenCredit(LProfile& profile, const char* customer, int64_t total, const LAnswers& answers,
                        LOperationOutcome& outcome) {
  if (!InvoiceRecordingCustomerExists(profile, customer)) return false;
  int64_t credit = 0, payments = 0;
  SumCustomerUnappliedCredits(profile, customer, &credit);
  // One of the two offers, with the amount in the business's money format.
  auto offer = [&](LQuestion question, int64_t amount, const char* format, const char* yes) {
    LShortString money;
    char text[LShortString::kSize * 2];
    profile.FormatMoney(amount, money);
    LFormatToBuffer(text, sizeof text, format, money.c_str());
    outcome = LOperationOutcome::Ask(question, text, "Payment Credit", yes, "Don't Apply");
    return true;
  };
  if (credit > 0 && answers.Get(LQuestion::kInvoiceApplyCredit) == LAnswer::kUnasked)
    return offer(LQuestion::kInvoiceApplyCredit, credit,
                 "Customer has extra credit note(s) totaling amount %s. Do you want to apply the note(s) to this "
                 "invoice?",
                 "Apply Credit");
  const int64_t covered = answers.IsYes(LQuestion::kInvoiceApplyCredit) ? credit : 0;
  SumCustomerUnappliedPayments(profile, customer, &payments);
  if (payments > 0 && covered < total && answers.Get(LQuestion::kInvoiceApplyPayments) == LAnswer::kUnasked)
    return offer(LQuestion::kInvoiceApplyPayments, payments,
                 "Customer has extra payment(s) totaling amount %s. Do you want to apply that amount to this "
                 "invoice?",
                 "Apply Payment");
  return false;
}

}  // namespace

namespace {

// The questions of an invoice already recorded: a paid invoice that changes its customer or its
// Total, and a customer name changed to one that has no customer.
bool AskAboutRecordedInvoice(LProfile& profile, LInvoiceRecord& stored, const char* customer, int64_t total,
                             const LAnswers& answers, LOperationOutcome& outcome) {
  LShortString old;
  stored.GetString("Customer", "", old);
  LInvoiceRecord look;
  if (look.ReadForLookup(profile.m_invoices->Folder(), stored.Key()) && InvoicePaymentStatus(&profile, look) != 0) {
    if (strcasecmp(old.c_str(), customer) != 0) {
      if (PendingQuestion(answers, LQuestion::kInvoicePaidCustomerChange, outcome,
                  "This invoice has a payment from the previous customer. Are you sure you want to change the "
                  "customer name?",
                  "Save invoice", "Yes", "No"))
        return true;
    } else if (look.GetInt64("Total", 0) != total &&
               PendingQuestion(answers, LQuestion::kInvoicePaidTotalChange, outcome,
                       "This invoice already has a payment.  This action will change the Total.", "Save invoice",
                       "Change", "Cancel")) {
      return true;
    }
  }
  if (old.IsEmpty() || old == customer || InvoiceRecordingCustomerExists(profile, customer)) return false;
  if (answers.Get(LQuestion::kInvoiceCustomerName) != LAnswer::kUnasked) return false;
  LShortString rename, create;
  LFormatShortText(rename, "Change the name of the customer '%s' to '%s'", old.c_str(), customer);
  LFormatShortText(create, "Create a new customer '%s', leave '%s' as it is", customer, old.c_str());
  outcome = LOperationOutcome::Ask(LQuestion::kInvoiceCustomerName, "The Customer name has been changed, do you want to?",
                                   "Save Customer", rename.c_str(), create.c_str());
  return true;
}

// Copies every live field of from into to, Total excepted.
void OverlayFields(LDataRecord& to, const LDataRecord& from) {
  for (const LDataField* field = from.FirstField(); field; field = field->m_next) {
    if (field->IsLive() && strcmp(field->m_name, "Total") != 0) to.SetString(field->m_name, field->m_value.c_str());
  }
}

}  // namespace

// Records an invoice that is already recorded again with new values: its stock effect and ledger
// transaction are taken back, the values written over it (the customer's Balance moved by the
// change of Total), then stock and posting are made again under its number and an overpayment is
// trimmed. Runs in the recording's store step: a failure returns before its commit, and the step
// drops everything, leaving the old invoice, its stock and its posting as they were.
LOperationOutcome RerecordInvoice(LProfile& profile, LInvoiceRecord& stored, const LInvoiceRecord& built,
                                  const LInvoiceValues& values, const LAnswers& answers, LInvoiceResult& result) {
  const LShortString number(stored.Key());
  LShortString oldCustomer, customer;
  stored.GetString("Customer", "", oldCustomer);
  built.GetString("Customer", "", customer);
  if (!(oldCustomer == customer.c_str()) && !oldCustomer.IsEmpty() && !InvoiceRecordingCustomerExists(profile, customer.c_str())) {
    if (answers.IsYes(LQuestion::kInvoiceCustomerName)) {
      const LCustomerRenameRunner runner = g_renameRunner.load();
      if (!runner) return LOperationOutcome::Failed("Customers cannot be renamed here. Nothing was recorded.");
      if (!runner(profile, oldCustomer.c_str(), customer.c_str()))
        return LOperationOutcome::Failed("The customer could not be renamed. Nothing was recorded.");
      if (!stored.Load(profile.m_invoices->Folder(), number.c_str()))
        return LOperationOutcome::Failed("The invoice could not be read after the rename.");
      stored.GetString("Customer", "", oldCustomer);
    } else {
      bool failed = false;
      (void)CreateCustomer(profile, values, customer.c_str(), &failed);
      if (failed) return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
    }
  }
  if (!AdjustItemStock(profile, stored, 1))
    return LOperationOutcome::Failed("The stock of the invoice's items could not be changed. Nothing was recorded.");
  (void)UnpostInvoiceTransaction(profile, stored);
  // A failure from here on returns before the commit: the recording's store step drops what it
  // kept, and the invoice, its stock and its posting stay as they were.
  auto restore = [&](const char* what) {
    stored.AttachStorage(nullptr);  // what was written over it is dropped unsaved
    char text[LShortString::kSize * 2];
    LFormatToBuffer(text, sizeof text, "%s The invoice was left as it was.", what);
    return LOperationOutcome::Failed(text);
  };
  // An invoice that moves to another customer leaves the old one's Balance and payments.
  if (strcasecmp(oldCustomer.c_str(), customer.c_str()) != 0) {
    (void)AddToCustomerBalance(profile, oldCustomer.c_str(), -stored.GetInt64("Total", 0));
    (void)DetachInvoiceFromPayments(profile, stored);
    stored.SetInt64("Total", 0);
    stored.SetInt64("AmountPaid", 0);
  }
  OverlayFields(stored, built);
  bool saved = true;
  if (CalculateInvoiceTotals(profile, stored, &saved) != kTaxOk || !saved || !stored.Commit())
    return restore("The invoice could not be saved.");
  if (!AdjustItemStock(profile, stored, -1)) return restore("The stock of the invoice's items could not be changed.");
  LShortString error;
  if (!PostInvoiceByNumber(profile, number.c_str(), PostingUser(values.userName.c_str()), error))
    return restore(error.IsEmpty() ? "The invoice could not be posted." : error.c_str());
  LInvoiceRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number.c_str()))
    return LOperationOutcome::Failed("The recorded invoice could not be read.");
  if (InvoiceAmountDue(profile, invoice) < 0) {
    (void)TrimInvoiceOverpayment(&profile, invoice);
    (void)invoice.Load(profile.m_invoices->Folder(), number.c_str());
  }
  bool ok = true;
  if (answers.IsYes(LQuestion::kInvoiceApplyCredit)) result.creditApplied = ApplyCreditNotesToInvoice(profile, invoice, &ok);
  if (ok && answers.IsYes(LQuestion::kInvoiceApplyPayments) &&
      InvoiceAmountDue(profile, invoice) > 0)
    result.paymentsApplied = ApplyPaymentsToInvoice(profile, invoice, &ok);
  invoice.SetDraft(false);
  if (!invoice.Commit()) return LOperationOutcome::Failed("The recorded invoice could not be saved.");
  result.number = number;
  result.total = invoice.GetInt64("Total", 0);
  invoice.Reset();
  // Its Total, date, terms or customer may have changed: the oldest due dates follow.
  UpdateCustomerOldestDue(&profile, customer.c_str());
  if (strcasecmp(oldCustomer.c_str(), customer.c_str()) != 0) UpdateCustomerOldestDue(&profile, oldCustomer.c_str());
  if (!ok) return LOperationOutcome::Failed("The invoice is recorded, but a credit note or payment could not be applied.");
  return LOperationOutcome::Saved();
}

namespace {

void AppendCustomTexts(std::string& out, const std::vector<LInvoiceCustomField>& fields) {
  out.clear();
  for (const LInvoiceCustomField& field : fields) {
    out += field.name.c_str();
    out += '\x1f';
    out += field.value.c_str();
    out += '\x1e';
  }
}

}  // namespace

void LAppendLinesFormText(std::string& out, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine) {
  out.clear();
  for (const LInvoiceLine& line : lines) {
    for (const char* text : {line.quantity.c_str(), line.code.c_str(), line.description.c_str(), line.unitPrice.c_str(),
                             line.discount.c_str(), line.taxName.c_str()}) {
      out += text;
      out += '\x1f';
    }
    out += '\x1e';
  }
  out += std::to_string(fixedPercentageLine);
}

const std::vector<LFormField<LInvoiceValues>>& DocumentFormFields() {
  using V = LInvoiceValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    // The shipping tax shows "None" for none.
    LFormControl<V> shippingTax = LFormBind(B::kChoice, kInvoiceControlShippingTax, &V::shippingTaxName).OnPage(215);
    shippingTax.show = [](const V& v, std::string& out) {
      out = v.shippingTaxName.IsEmpty() ? "None" : v.shippingTaxName.c_str();
    };
    shippingTax.read = [](V& v, std::string_view text) {
      v.shippingTaxName = text.empty() ? std::string_view("None") : text;
    };
    return std::vector<LFormField<V>>{
        LFormBound<V>("Customer", {LFormBind(B::kTrimmedText, kInvoiceControlCustomer, &V::customer).OnPage(109)}),
        LFormBound<V>("Date", {LFormBind(B::kDate, kInvoiceControlDate, &V::date)}),
        LFormBound<V>("Terms", {LFormChoiceOf(115, &V::paymentTerms, {1, 2}, 1),
                                LFormBind(B::kQuantity, 117, &V::paymentTermsDays)}),
        LFormBound<V>("Salesperson", {LFormBind(B::kTrimmedText, 120, &V::salesPerson)}),
        LFormBound<V>("Tax", {LFormChoiceOf(123, &V::taxExempt)}),
        LFormBound<V>("Bill To", {LFormBind(B::kMultiLine, 130, &V::address)}),
        // The page has no check box: an empty Ship To, or the Bill To, is the same as billing.
        LFormBound<V>("Ship To", {LFormBind(B::kCheck, 134, &V::sameAsBilling).OnPage(-1),
                                  LFormBind(B::kMultiLine, kInvoiceControlShipTo, &V::shipToAddress)}),
        LFormBound<V>("Shipping Costs", {LFormBind(B::kMoney, kInvoiceControlShipping, &V::shippingCost)}),
        LFormBound<V>("Shipping Tax", {shippingTax}),
        LFormBound<V>("Ship By", {LFormBind(B::kTrimmedText, 137, &V::shipBy)}),
        LFormBound<V>("Tracking Ref No.", {LFormBind(B::kTrimmedText, 140, &V::trackingRef)}),
        LFormBound<V>("Customer PO No.", {LFormBind(B::kTrimmedText, 131, &V::customerPO).OnPage(150)}),
        LFormBound<V>("Comments", {LFormBind(B::kMultiLine, kInvoiceControlNotes, &V::notes).OnPage(155)}),
        LFormBound<V>("Private Comments", {LFormBind(B::kMultiLine, 156, &V::internalNotes)}),
        LFormBound<V>("Deposit Account",
                      {LFormBind(B::kChoice, kInvoiceControlDeposit, &V::depositAccount).OnPage(1007)}),
        // The custom fields and the item lines are shown and read by each form itself.
        {"Custom Fields", [](const V& v, std::string& out) { AppendCustomTexts(out, v.customTop); },
         [](V& to, const V& from) { to.customTop = from.customTop; }, {LFormSpanOf(&V::customTop)}},
        {"Footer Custom Fields", [](const V& v, std::string& out) { AppendCustomTexts(out, v.customBottom); },
         [](V& to, const V& from) { to.customBottom = from.customBottom; }, {LFormSpanOf(&V::customBottom)}},
        {"Items", [](const V& v, std::string& out) { LAppendLinesFormText(out, v.lines, v.fixedPercentageLine); },
         [](V& to, const V& from) {
           to.lines = from.lines;
           to.fixedPercentageLine = from.fixedPercentageLine;
         },
         {LFormSpanOf(&V::lines), LFormSpanOf(&V::fixedPercentageLine)}},
    };
  }();
  return fields;
}

LFormTableLayout InvoiceFormLayout() {
  using V = LInvoiceValues;
  return LFormLayoutOf<V>(
      "LInvoiceValues", DocumentFormFields(),
      {LFormSpanOf(&V::number), LFormSpanOf(&V::newDocument), LFormSpanOf(&V::typedNumber),
       LFormSpanOf(&V::useNextNumber), LFormSpanOf(&V::typedIsKey), LFormSpanOf(&V::method), LFormSpanOf(&V::userName),
       LFormSpanOf(&V::commonNotes), LFormSpanOf(&V::commonFootNotes), LFormSpanOf(&V::sourceQuote),
       LFormSpanOf(&V::sourceOrder), LFormSpanOf(&V::skipWarnings), LFormSpanOf(&V::formBase),
       LFormSpanOf(&V::workingDraftOf)});
}

static LOperationOutcome RecordInvoiceValues(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                             LInvoiceResult& result);

LOperationOutcome RecordInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                LInvoiceResult& result) {
  result = LInvoiceResult();
  return SaveFormEdits(profile, values, values.newDocument || !profile.m_invoices ? nullptr : profile.m_invoices->Folder(), "invoice",
                       [&](const LInvoiceValues& merged) { return RecordInvoiceValues(profile, merged, answers, result); });
}

static LOperationOutcome RecordInvoiceValues(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                             LInvoiceResult& result) {
  if (!profile.IsOpen() || !profile.m_invoices || !profile.m_customers)
    return LOperationOutcome::Failed("The business is not open.");
  // Every line looks up its item, its accounts and the tax settings, in the checks, the stock step
  // and again in the posting: one reading of each serves them all.
  LDocumentReadScope reads(profile);
  if (values.depositAccount == kNewAccountEntry)
    return RefuseInvoiceRecording(kInvoiceControlDeposit, "DepositAccount", "Please select the account for the payment");
  LOperationOutcome outcome = ValidateInvoice(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, values, built, outcome)) return outcome;
  LShortString error;
  if (!CheckInvoicePostingAccounts(profile, built, error)) return RefuseInvoiceRecording(0, "", error.c_str());
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (AskAboutOpenCredit(profile, customer.c_str(), built.GetInt64("Total", 0), answers, outcome)) return outcome;

  LInvoiceRecord stored;
  if (!values.newDocument && !values.number.IsEmpty() &&
      stored.Load(profile.m_invoices->Folder(), values.number.c_str())) {
    if (AskAboutRecordedInvoice(profile, stored, customer.c_str(), built.GetInt64("Total", 0), answers, outcome))
      return outcome;
    // Recorded again in one store step, with its follow-up bookkeeping: wholly or not at all.
    LRecordStoreStep step;
    outcome = RerecordInvoice(profile, stored, built, values, answers, result);
    if (!outcome.IsSaved()) return outcome;
    outcome.stockQueued = LClientStockChangesPending(profile);
    const bool noted = NoteInvoiceRecorded(profile, values, result.number.c_str());
    if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
    if (!noted && outcome.IsSaved()) return LOperationOutcome::Failed(kFollowUpNotSaved);
    return outcome;
  }

  LShortString typed;
  if (values.newDocument && !values.useNextNumber) TypedInvoiceNumber(profile, values, typed);
  // Everything the recording writes is made durable together in one store step: each record it
  // changes (an item's stock and LastUsed, the customer's Balance and details) is written once,
  // and the whole costs one sync of each file and folder instead of one per save. The step holds
  // the number's counter and the records it changes until its commit; another process that wants
  // them meanwhile waits in turn for them.
  LRecordStoreStep step;
  bool failed = false;
  (void)CreateCustomer(profile, values, customer.c_str(), &failed);
  if (failed) return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
  outcome = RecordBuiltInvoice(profile, built, typed.c_str(), answers, result, values.userName.c_str());
  if (!outcome.IsSaved()) return outcome;
  // The sales order took its stock when it was recorded; the invoice has taken it now.
  LOrderRecord order;
  if (!values.sourceOrder.IsEmpty() && FindOrderByNumber(&profile, &order, values.sourceOrder.c_str()))
    (void)AdjustOrderStock(profile, order, 1);
  // A draft the window held is replaced by the recorded invoice.
  if (profile.m_draftInvoices && !values.number.IsEmpty() &&
      LRecordExists(profile.m_draftInvoices->Folder(), values.number.c_str()) &&
      LDeleteRecord(profile.m_draftInvoices->Folder(), values.number.c_str()))
    ReleaseDraftNumber(&profile, LDocumentKind::kInvoice);
  outcome.stockQueued = LClientStockChangesPending(profile);
  const bool noted = NoteInvoiceRecorded(profile, values, result.number.c_str());
  if (!step.Commit()) return LOperationOutcome::NotDurable(kRecordingNotDurable);
  if (!noted && outcome.IsSaved()) return LOperationOutcome::Failed(kFollowUpNotSaved);
  return outcome;
}

void SetInvoiceCustomerRenameRunner(LCustomerRenameRunner runner) { g_renameRunner = runner; }
LCustomerRenameRunner GetInvoiceCustomerRenameRunner() { return g_renameRunner.load(); }
