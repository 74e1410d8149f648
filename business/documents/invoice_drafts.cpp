// An invoice saved as a draft or a recurring template, its values read back from the record, and
// new invoices filled from orders.
#include "business/documents/invoice_recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
#include "business/ledger/chart_of_accounts.h"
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

// ---- Drafts, templates and values read back -----------------------------------------------------

static LOperationOutcome SaveInvoiceValuesAsDraft(LProfile& profile, const LInvoiceValues& values,
                                                  LInvoiceResult& result);

// The saving itself happens in the callback, which gets the values as SaveFormEdits merged them,
// not the ones passed in here. The folder is null when the profile has no drafts table;
// SaveInvoiceValuesAsDraft checks for that table again before it writes.
LOperationOutcome SaveInvoiceAsDraft(LProfile& profile, const LInvoiceValues& values, LInvoiceResult& result) {
  result = LInvoiceResult();
  return SaveFormEdits(profile, values, profile.m_draftInvoices ? profile.m_draftInvoices->Folder() : nullptr, "draft invoice",
                       [&](const LInvoiceValues& merged) { return SaveInvoiceValuesAsDraft(profile, merged, result); });
}

static LOperationOutcome SaveInvoiceValuesAsDraft(LProfile& profile, const LInvoiceValues& values,
                                                  LInvoiceResult& result) {
  if (!profile.IsOpen() || !profile.m_draftInvoices) return LOperationOutcome::Failed("The business is not open.");
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  // An empty customer is accepted for a draft; just the length of a name that was given is
  // checked, after trimming.
  if (!customer.IsEmpty() && IsCustomerNameTooLong(profile, customer.c_str()))
    return RefuseInvoiceRecording(kInvoiceControlCustomer, "Customer", "Customer name is too long");
  LInvoiceRecord built;
  LOperationOutcome outcome;
  if (!BuildInvoiceRecord(profile, values, built, outcome)) return outcome;
  built.SetDraft(true);
  if (!values.workingDraftOf.IsEmpty()) built.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
  const char* drafts = profile.m_draftInvoices->Folder();
  // A number that is empty or names no record in the drafts table goes to the else branch and gets
  // a fresh draft number. Saving a recorded invoice's values as a draft therefore adds a draft
  // beside it, and callers must take the number from result.
  if (!values.number.IsEmpty() && LRecordExists(drafts, values.number.c_str())) {
    LInvoiceRecord draft;
    if (!draft.Load(drafts, values.number.c_str())) return LOperationOutcome::Failed("The draft could not be read.");
    // The values replace the draft's fields; fields the values do not carry stay.
    for (const LDataField* field = built.FirstField(); field; field = field->m_next) {
      if (field->IsLive()) draft.SetString(field->m_name, field->m_value.c_str());
    }
    // Saved as a draft, a working draft becomes one users see.
    if (values.workingDraftOf.IsEmpty()) draft.DeleteField(kLWorkingDraftField);
    if (!draft.Commit()) return LOperationOutcome::Failed("The draft could not be saved.");
    result.number = values.number;
  } else {
    if (!AssignDraftNumber(&profile, LDocumentKind::kInvoice, &built)) return LOperationOutcome::Failed("The draft could not be saved.");
    result.number = built.Key();
  }
  // Both branches report the total of built, the record made from the values, even when its fields
  // were copied into an existing draft.
  result.total = built.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

// Makes a new template each time: values.number names the invoice the template comes from, not a
// template to update. That source gives the journal reference and the last run date, and is
// deleted at the end if it is a draft.
LOperationOutcome SaveInvoiceAsRecurring(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                         LInvoiceResult& result) {
  result = LInvoiceResult();
  if (!profile.IsOpen() || !profile.m_recurringInvoices) return LOperationOutcome::Failed("The business is not open.");
  // Validation sees the caller's values with their own record method; the switch to kRecurring is
  // made on a copy afterwards and affects the build alone.
  LOperationOutcome outcome = ValidateInvoice(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  LInvoiceValues recurring = values;
  recurring.method = LInvoiceRecordMethod::kRecurring;  // the placeholders stay for the runs
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, recurring, built, outcome)) return outcome;
  LInvoiceRecord source;
  const bool haveSource = !values.number.IsEmpty() && FindInvoiceByNumber(&profile, &source, values.number.c_str());
  LShortString reference;
  if (haveSource) source.GetString("JournalTxnRef", "", reference);
  // A template carries no payments, whatever the source invoice has received.
  built.SetInt64("AmountPaid", 0);
  if (!reference.IsEmpty()) built.SetString("JournalTxnRef", reference.c_str());
  // A recorded source counts as a run already made, so its date becomes RecurLast. For a source
  // found elsewhere, such as a draft, RecurLast stays as the build left it.
  const bool recordedSource = haveSource && LRecordExists(profile.m_invoices->Folder(), values.number.c_str());
  if (recordedSource) {
    LShortString date;
    source.GetString("Date", "", date);
    built.SetString("RecurLast", date.c_str());
  }
  source.Reset();
  if (!AssignRecurringNumber(&profile, LDocumentKind::kInvoice, &built))
    return LOperationOutcome::Failed("The recurring invoice could not be saved.");
  result.number = built.Key();
  result.total = built.GetInt64("Total", 0);
  // The draft goes last, once the template has its number, so a failure before this point leaves
  // the user's draft in place. A deletion that fails is ignored because the template is already
  // saved. The draft counter is not stepped back here, unlike when a draft is recorded.
  if (haveSource && profile.m_draftInvoices && LRecordExists(profile.m_draftInvoices->Folder(), values.number.c_str()))
    (void)LDeleteRecord(profile.m_draftInvoices->Folder(), values.number.c_str());
  return LOperationOutcome::Saved();
}

namespace {

// The schedule form's answers written over a template.
void WriteSchedule(const LProfile& profile, LInvoiceRecord& schedule, const LRecurringScheduleValues& values) {
  // Changes the record in memory only; the caller saves it, by Commit for an existing template or
  // by AssignRecurringNumber for a new one. RecurLast, the action and the card charge are left to
  // the caller, because their handling differs between the two cases.
  schedule.SetString(kRecurStart, values.start.c_str());
  schedule.SetInt(kRecurInterval, values.interval);
  schedule.SetString(kRecurReplaceText, values.replaceText ? "1" : "0");
  schedule.SetString(kRecurUpdatePrices, values.updatePrices ? "1" : "0");
  // The fields were copied from a draft, so its draft mark and any paid amount have to be cleared
  // before the record is stored as a template.
  schedule.SetDraft(false);
  schedule.SetInt64("AmountPaid", 0);
  (void)UpdateRecurringPrices(profile, schedule);
}

}  // namespace

// Turns a draft into a schedule: it updates the template scheduleNumber or creates one, deletes
// the draft, then makes the first document if it is already due. Failures up to the saving of the
// schedule keep the draft. made, which may be null, receives a number only when that run produced
// a document.
LOperationOutcome SaveInvoiceDraftAsRecurring(LProfile& profile, const char* draftNumber, const char* scheduleNumber,
                                              const char* sourceNumber, const LRecurringScheduleValues& values,
                                              LInvoiceResult& result, LShortString* made) {
  result = LInvoiceResult();
  if (made) made->Clear();
  if (!profile.IsOpen() || !profile.m_recurringInvoices || !profile.m_draftInvoices)
    return LOperationOutcome::Failed("The business is not open.");
  const char* recurring = profile.m_recurringInvoices->Folder();
  const char* drafts = profile.m_draftInvoices->Folder();
  LInvoiceRecord draft;
  if (!draftNumber || !*draftNumber || !draft.Load(drafts, draftNumber))
    return RefuseInvoiceRecording(0, "RecurStart", "The invoice of this schedule cannot be found.");
  LInvoiceRecord schedule;
  // A schedule number that is no longer in the recurring table is treated like none: a new
  // template is created under a new number.
  if (scheduleNumber && *scheduleNumber && LRecordExists(recurring, scheduleNumber)) {
    // An edit never crosses a run that is making a document of the template.
    LRecurringTemplateLock lock;
    // The template is loaded only after the lock is held, so RecurLast includes a run that has
    // just finished. The lock lasts to the end of this block, covering the commit, and is gone
    // before the run started further down.
    if (!lock.Acquire(recurring, scheduleNumber, LGetRecordLockTimeout()))
      return LOperationOutcome::Failed("The schedule is being run at the moment. Please try again.");
    if (!schedule.Load(recurring, scheduleNumber)) return LOperationOutcome::Failed("The schedule could not be read.");
    LShortString start, last, action, charge;
    // These four values are read before CopyFields brings in the draft's fields. The old start is
    // later compared with the form's start as text: equal text keeps RecurLast, different text
    // clears it, so the same day written in another form counts as a new start.
    schedule.GetString(kRecurStart, "", start);
    schedule.GetString(kRecurLast, "", last);
    schedule.GetString(kRecurAction, "", action);
    schedule.GetString(kRecurCharge, "", charge);
    schedule.CopyFields(draft);
    schedule.DeleteField(kLWorkingDraftField);  // a template is no working draft
    // The runs made so far stay made unless the schedule starts again from a new date; what the
    // form does not show (the action after a run, the card charge) stays as it was.
    schedule.SetString(kRecurLast, start == values.start.c_str() ? last.c_str() : "");
    // Put back only when the template had a value; otherwise whatever the draft's fields brought
    // along stands.
    if (!action.IsEmpty()) schedule.SetString(kRecurAction, action.c_str());
    if (!charge.IsEmpty()) schedule.SetString(kRecurCharge, charge.c_str());
    WriteSchedule(profile, schedule, values);
    if (!schedule.Commit()) {
      // After a failed save the record is cut off from its file, so the edited fields still in
      // memory cannot reach the template later.
      schedule.AttachStorage(nullptr);
      return LOperationOutcome::Failed("The schedule could not be saved.");
    }
  } else {
    schedule.CopyFields(draft);
    schedule.DeleteField(kLWorkingDraftField);  // a template is no working draft
    // A run date copied from the draft would make the new schedule look as if it had already run.
    // Only the source check below may set one.
    schedule.DeleteField(kRecurLast);
    // A recorded invoice dated on the start date is the schedule's first run.
    LInvoiceRecord source;
    if (sourceNumber && *sourceNumber && source.ReadForLookup(profile.m_invoices->Folder(), sourceNumber)) {
      LShortString date;
      source.GetString("Date", "", date);
      // Compared as text. With equal dates the first run counts as done and the next date follows
      // from it; with different dates RecurLast stays absent and the schedule still has its first
      // run to make.
      if (date == values.start.c_str()) schedule.SetString(kRecurLast, date.c_str());
    }
    WriteSchedule(profile, schedule, values);
    if (!AssignRecurringNumber(&profile, LDocumentKind::kInvoice, &schedule))
      return LOperationOutcome::Failed("The recurring invoice could not be saved.");
  }
  result.number = schedule.Key();
  result.total = schedule.GetInt64("Total", 0);
  // Number, total and next date are taken while the record still holds its fields; the Reset calls
  // then release both records before the draft file is deleted and the run opens the template.
  const LTime next = LNextRecurrenceDate(schedule);
  schedule.Reset();
  draft.Reset();
  (void)LDeleteRecord(drafts, draftNumber);
  if (next <= time(nullptr)) {
    LShortString number;
    const LRecurringRun run = RunRecurringByNumber(LDocumentKind::kInvoice, profile, result.number.c_str(), "", number);
    // The schedule stays saved and the draft is gone even though the outcome is a failure.
    // result.number is already filled, and a retry with the same draft number would be refused
    // because that draft no longer exists.
    if (run == LRecurringRun::kFailed)
      return LOperationOutcome::Failed("The schedule was saved, but its first invoice could not be recorded.");
    if (made && LRecurringRunMadeDocument(run)) *made = number;
  }
  return LOperationOutcome::Saved();
}

namespace {

// The lines of a document appended to values, each tax shown by name as the line editor shows it.
void AppendLinesFromRecord(LProfile& profile, const LDocumentRecord& invoice, LInvoiceValues& values) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  for (int line = 0; line < invoice.GetItemCount(); ++line) {
    LInvoiceLine out;
    invoice.GetItemCode(line, out.code);
    invoice.GetItemDescription(line, out.description);
    FormatPlainDecimal(profile.m_regional, out.quantity, invoice.GetItemQty(line));
    // A negative count means the line keeps no precision of its own, so the price is shown with
    // the currency's digits.
    int digits = invoice.GetItemUnitValueDigits(line);
    if (digits < 0) digits = profile.CurrencyDigits();
    FormatMoneyText(profile, invoice.GetItemUnitValue(line), out.unitPrice, "", digits, kLMoneyTextPlain);
    FormatPlainDecimal(profile.m_regional, out.discount, invoice.GetItemDiscount(line));
    LShortString rate;
    // Index 1 stands for no tax and higher ones are one above the number ReadTaxName takes: index
    // 3 reads tax 2. Anything below 1 falls back to the name stored with the line.
    const int index = invoice.GetItemTaxRate(line, rate);
    if (index == 1) {
      out.taxName = "None";
    } else if (index > 1) {
      ReadTaxName(tax, index - 1, out.taxName);
    } else {
      invoice.GetItemTaxName(line, out.taxName);
      // A line stored without a tax of its own (an imported one) is taxed at the default rate.
      if (out.taxName.IsEmpty()) out.taxName = "Default";
    }
    values.lines.push_back(out);
  }
}

}  // namespace

// Replaces the contents of lines, where AppendLinesFromRecord adds to what is there; the scratch
// values keep the two apart.
void ReadDocumentLines(LProfile& profile, const LDocumentRecord& document, std::vector<LInvoiceLine>& lines) {
  LInvoiceValues values;
  AppendLinesFromRecord(profile, document, values);
  lines = std::move(values.lines);
}

namespace {

// The header of a document into values (the fields a sales order or quote lacks read empty).
void ReadHeaderFromRecord(LProfile& profile, const LDocumentRecord& invoice, LInvoiceValues& values) {
  // Single fields are overwritten, but custom fields are appended to the lists at the end. Values
  // that already hold custom fields would get them twice, so callers pass fresh ones.
  invoice.GetString("Customer", "", values.customer);
  invoice.GetString("Date", "", values.date);
  // Folds the stored number into the two choices of the form: 2 and above give 2, anything lower
  // gives 1, and a missing field gives 2.
  values.paymentTerms = invoice.GetInt("PaymentTerms", 2) >= 2 ? 2 : 1;
  values.paymentTermsDays = invoice.GetInt("PaymentTermsDays", 30);
  invoice.GetString("SalesPerson", "", values.salesPerson);
  values.taxExempt = invoice.GetInt("TaxRate", 0) == 1;
  invoice.GetLongString("Address", "", values.address);
  invoice.GetLongString("ShippingAddress", "", values.shipToAddress);
  // An empty shipping address means the billing address is used, so it counts as the same.
  values.sameAsBilling = values.shipToAddress.IsEmpty() || values.shipToAddress.View() == values.address.View();
  LShortString text;
  profile.FormatMoney(invoice.GetInt64("ShippingCosts", 0), values.shippingCost);
  invoice.GetString("ShippingTaxName", "None", values.shippingTaxName);
  invoice.GetString("ShipBy", "", values.shipBy);
  invoice.GetString("TrackingRef", "", values.trackingRef);
  invoice.GetString("CustomerPO", "", values.customerPO);
  invoice.GetLongString("Notes", "", values.notes);
  invoice.GetLongString("NotesIternal", "", values.internalNotes);
  invoice.GetLongString("CommonNotes", "", values.commonNotes);
  invoice.GetLongString("CommonFootNotes", "", values.commonFootNotes);
  invoice.GetString("DepositAccount", "", values.depositAccount);
  invoice.GetString("QuoteNumber", "", values.sourceQuote);
  invoice.GetString("OrderNumber", "", values.sourceOrder);
  // Field names are built per side and numbered from 1, for example CustomFieldsTopName1 and
  // CustomFieldsTopValue1. A missing count reads as 0 and adds nothing.
  for (const char* side : {"Top", "Bottom"}) {
    auto& list = strcmp(side, "Top") == 0 ? values.customTop : values.customBottom;
    LFormatShortText(text, "CustomFields%sCount", side);
    const int count = invoice.GetInt(text.c_str(), 0);
    for (int n = 1; n <= count; ++n) {
      LInvoiceCustomField field;
      LFormatShortText(text, "CustomFields%sName%d", side, n);
      invoice.GetString(text.c_str(), "", field.name);
      LFormatShortText(text, "CustomFields%sValue%d", side, n);
      invoice.GetString(text.c_str(), "", field.value);
      list.push_back(field);
    }
  }
}

}  // namespace

void ReadDocumentIntoValues(LProfile& profile, const LDocumentRecord& document, LInvoiceValues& values) {
  ReadHeaderFromRecord(profile, document, values);
  AppendLinesFromRecord(profile, document, values);
}

bool LoadInvoiceValues(LProfile& profile, const char* number, LInvoiceValues& values) {
  LInvoiceRecord invoice;
  // The lookup comes before values is cleared, so a number that is not found leaves the caller's
  // values as they were.
  if (!number || !FindInvoiceByNumber(&profile, &invoice, number)) return false;
  values = LInvoiceValues();
  values.number = number;
  values.newDocument = false;
  ReadHeaderFromRecord(profile, invoice, values);
  AppendLinesFromRecord(profile, invoice, values);
  const int fixed = invoice.GetFixedPercentageDiscountItem();
  // The index is taken over only if it points at a line that was read; otherwise the default of
  // fresh values stays.
  if (fixed >= 0 && size_t(fixed) < values.lines.size()) values.fixedPercentageLine = fixed;
  // Runs after the header, so the invoice's own custom fields keep their values and the settings
  // add just the names it lacks.
  AddInvoiceCustomFieldNames(profile, values);
  return true;
}

void FillNewDocumentDefaults(LProfile& profile, LDocumentKind kind, LTime now, LInvoiceValues& values) {
  LFormatDate(now, values.date);
  values.taxExempt = LNewDocumentsTaxExempt(profile);
  LCashAccountOrMainBank(profile, "Checking Account", values.depositAccount);
  if (kind != LDocumentKind::kInvoice) return;
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  // Only the upper end is limited: 3 becomes 2, while 1 and 0 pass unchanged.
  values.paymentTerms = std::min(2, settings.GetInt("PaymentTerms", 2));
  values.paymentTermsDays = settings.GetInt("PaymentTermsDays", 30);
  // Runs last on the same field that LCashAccountOrMainBank filled above, so for an invoice the
  // default deposit account is applied over that first choice.
  GetDefaultAccountDescription(profile, kAccountDeposit, values.depositAccount);
}

void FillInvoiceCommentDefaults(LProfile& profile, LInvoiceValues& values) {
  // Saves reading the closing texts when neither is needed. Each text is filled on its own, so one
  // the user entered is not replaced.
  if (!values.commonNotes.IsEmpty() && !values.commonFootNotes.IsEmpty()) return;
  LInvoiceClosingTexts texts;
  LReadInvoiceClosingTexts(profile, texts);
  if (values.commonNotes.IsEmpty()) values.commonNotes = texts.notes;
  if (values.commonFootNotes.IsEmpty()) values.commonFootNotes = texts.footer;
}

void AddInvoiceCustomFieldNames(LProfile& profile, LInvoiceValues& values) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  auto merge = [&](const char* settingName, std::vector<LInvoiceCustomField>& fields) {
    LLongString names;
    settings.GetLongString(settingName, "", names);
    for (LCsvFieldTokenizer t(names.c_str()); !t.AtEnd(); t.Next()) {
      LInvoiceCustomField field;
      // Names are kept with a colon: the setting Color becomes "Color:" and matches an own field
      // of that name. The search also covers names added earlier in this loop, so a name listed
      // twice in the settings is added once.
      LFormatShortText(field.name, "%s:", t.Field());
      bool present = false;
      for (const LInvoiceCustomField& own : fields) present = present || own.name == field.name.c_str();
      if (!present) fields.push_back(field);
    }
    // Sorts own and added fields together in byte order, capitals before small letters; fields
    // with equal names keep their order.
    std::stable_sort(fields.begin(), fields.end(), [](const LInvoiceCustomField& a, const LInvoiceCustomField& b) {
      return strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
  };
  merge("CustomFieldsTop", values.customTop);
  merge("CustomFieldsNotes", values.customBottom);
}

// Collects the lines of all listed documents that can be read, while the header comes from one of
// them: the first whose customer is presetCustomer, else the last one read. Numbers that cannot be
// read are skipped. If none can be read, the result is false and values is unchanged.
bool FillInvoiceValuesFromOrders(LProfile& profile, const char* numbers, const char* presetCustomer,
                                 bool fromQuotes, LInvoiceValues& values) {
  bool found = false, stopped = false;
  LShortString joinedPO;
  std::vector<LInvoiceLine> lines;
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
    LShortString number;
    LTrimmedCopy(t.Field(), number);
    LInvoiceRecord source;
    if (!FillInvoiceFromSource(source, profile, fromQuotes ? LDocumentKind::kQuote : LDocumentKind::kOrder,
                               number.c_str()))
      continue;
    LInvoiceValues one;
    AppendLinesFromRecord(profile, source, one);
    lines.insert(lines.end(), one.lines.begin(), one.lines.end());
    if (stopped) continue;  // later documents still give their lines
    found = true;
    ReadHeaderFromRecord(profile, source, one);
    LShortString po;
    source.GetString("CustomerPO", "", po);
    // Customer order numbers are joined in list order, skipping empty ones: A1, an empty one and
    // B2 give "A1, B2". The joined text is used for orders only; with quotes the last header's own
    // text stays.
    if (!po.IsEmpty()) {
      if (joinedPO.IsEmpty()) {
        joinedPO = po;
      } else {
        LShortString both;
        LFormatShortText(both, "%s, %s", joinedPO.c_str(), po.c_str());
        joinedPO = both;
      }
    }
    // Kept before the preset name overwrites it, because the test at the end of the loop needs the
    // customer the document really had.
    const LShortString orderCustomer = one.customer;
    if (presetCustomer && *presetCustomer) one.customer = presetCustomer;
    // The header follows each document in turn; the invoice keeps its own state and lines.
    one.number = values.number;
    // values is replaced by one as a whole below, so any state of the invoice that must outlast
    // the loop has to be copied back here.
    one.newDocument = values.newDocument;
    one.typedNumber = values.typedNumber;
    one.useNextNumber = values.useNextNumber;
    one.method = values.method;
    // An order names no deposit account: the invoice keeps the one a new invoice is offered.
    if (one.depositAccount.IsEmpty()) one.depositAccount = values.depositAccount;
    // An invoice from quotes keeps its own date; one from orders takes the order's date unless
    // that is empty.
    one.date = fromQuotes || one.date.IsEmpty() ? values.date : one.date;
    if (fromQuotes) {
      one.sourceOrder.Clear();
      one.sourceQuote = number;
    } else {
      one.sourceOrder = number;
    }
    values = one;
    // With preset B and documents of customers A, B and A, the second header replaces the first
    // and the third document adds only its lines.
    if (presetCustomer && *presetCustomer && orderCustomer == presetCustomer) stopped = true;
  }
  if (!found) return false;
  if (!fromQuotes) values.customerPO = joinedPO;
  // Each pass left just its own document's lines in values; the full collection replaces them
  // here.
  values.lines = std::move(lines);
  return true;
}

bool HaveInvoiceTaxRatesChanged(LProfile& profile, const LDocumentRecord& invoice) {
  // The same test as in the overload below, made first so that drafts and exempt invoices cost no
  // reading of the tax settings. To check many invoices, read the settings once and call the
  // overload.
  if (invoice.IsDraft() || invoice.GetInt("TaxRate", 0) == 1) return false;
  LTaxSettings taxes;
  LReadTaxSettings(profile, taxes);
  return HaveInvoiceTaxRatesChanged(taxes, invoice);
}

bool HaveInvoiceTaxRatesChanged(const LTaxSettings& taxes, const LDocumentRecord& invoice) {
  if (invoice.IsDraft() || invoice.GetInt("TaxRate", 0) == 1) return false;
  auto differs = [&](const char* name, double first, double second, bool compound, bool* flagsDiffer) {
    LTaxRate current;
    // The index counts from 1, hence the k - 1. A name not found in the settings is compared with
    // a default-constructed LTaxRate.
    const int k = FindTaxIndexByName(taxes, name);
    if (k > 0) current = taxes.rates[static_cast<size_t>(k - 1)].rate;
    // The spacing of doubles just above 1. From 2 upwards neighbouring doubles lie further apart
    // than this, so a rate such as 7.5 must match exactly.
    constexpr double kEpsilon = 2.220446049250313e-16;
    if (std::fabs(first - current.first) > kEpsilon || std::fabs(second - current.second) > kEpsilon) return true;
    // A differing compound flag is only noted for the final return, while a differing rate ends
    // the check at once.
    if (compound != current.compound) *flagsDiffer = true;
    return false;
  };
  bool flagsDiffer = false;
  LShortString name, defaultName;
  invoice.GetDefaultTaxName(defaultName);
  for (int line = 0; line < invoice.GetItemCount(); ++line) {
    // A line recorded without its rate (an imported invoice's) has none that could have changed.
    LShortString rateField;
    LFormatShortText(rateField, "Item%dTaxRate", line + 1);
    if (!invoice.HasField(rateField.c_str())) continue;
    double first = 0, second = 0;
    bool compound = false;
    // Any answer other than -1 ends the check for the whole invoice with false, not just for this
    // line.
    if (invoice.ParseItemTaxRate(line, &first, &second, &compound) != -1) return false;
    invoice.GetItemTaxName(line, name);
    if (name.IsEmpty() || name == "Default") {
      if (!invoice.HasField("DefaultTaxName")) continue;
      name = defaultName;
      // A line on the default tax also depends on which tax is the default now: recorded with tax
      // 2 while the settings point to tax 3, it counts as changed. If the default is still the
      // same tax, its rates are compared below.
      if (FindTaxIndexByName(taxes, name.c_str()) != taxes.defaultRate) return true;
    }
    if (name == "None") continue;
    // Placed after the test for None, so a switch between prices with and without tax matters only
    // if some line is taxed.
    if (invoice.IsTaxInclusive() != (taxes.taxInclusive != 0)) return true;
    if (differs(name.c_str(), first, second, compound, &flagsDiffer)) return true;
  }
  invoice.GetShippingTaxName(name);
  if (name.IsEmpty() || name == "None") return false;
  double first = 0, second = 0;
  bool compound = false;
  if (invoice.GetShippingTaxRate(&first, &second, &compound) != -1) return false;
  if (differs(name.c_str(), first, second, compound, &flagsDiffer)) return true;
  return flagsDiffer;
}
