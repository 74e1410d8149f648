// Sales orders and quotes from plain values. In this order: small readers; the checks; the
// window written into a record; the customer and what follows a saved document; recording and
// drafts of orders, then of quotes; values read back and filled from quotes; deletion.
#include "business/documents/order_recording.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <initializer_list>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/customer_balance.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/documents/document_recording.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
#include "business/documents/working_drafts.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

bool OrderRecordingCustomerExists(const LProfile& profile, const char* name) {
  return *name && profile.m_customers && LRecordExists(profile.m_customers->Folder(), name);
}

const char* KindWord(LDocumentKind kind) { return kind == LDocumentKind::kOrder ? "order" : "quote"; }

// The rename question: the chosen customer is not empty, the box names another customer that does
// not exist. Not calling again is "Do nothing".
bool AskCustomerRename(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                       LOperationOutcome& outcome) {
  LShortString name;
  LTrimmedCopy(values.customer.c_str(), name);
  const LShortString& chosen = values.chosenCustomer;
  if (chosen.IsEmpty() || chosen == name.c_str() || OrderRecordingCustomerExists(profile, name.c_str())) return false;
  if (answers.IsYes(LQuestion::kInvoiceCustomerName) && !GetInvoiceCustomerRenameRunner()) {
    outcome = LOperationOutcome::Failed("Customers cannot be renamed here. Nothing was recorded.");
    return true;
  }
  if (answers.Get(LQuestion::kInvoiceCustomerName) != LAnswer::kUnasked) return false;
  LShortString rename, create;
  LFormatShortText(rename, "Change the name of the customer '%s' to '%s'", chosen.c_str(), name.c_str());
  LFormatShortText(create, "Create a new customer '%s', leave '%s' as it is", name.c_str(), chosen.c_str());
  outcome = LOperationOutcome::Ask(LQuestion::kInvoiceCustomerName, "The Customer name has been changed, do you want to?",
                                   "Save Customer", rename.c_str(), create.c_str());
  return true;
}

// The shipping text the document stores: with HideBillLabelSameAsShip (the default) an address
// equal to the billing one is stored empty.
void ShippingText(const LProfile& profile, const LSalesDocumentValues& values, LLongString& out) {
  LDataRecord invoiceSettings;
  (void)LReadMiscRecord(profile, kMiscInvoice, invoiceSettings);
  out.Clear();
  if (invoiceSettings.GetInt("HideBillLabelSameAsShip", 1) == 0) {
    out.Assign(values.sameAsBilling ? values.address : values.shipToAddress);
  } else if (!values.sameAsBilling && !(values.shipToAddress.View() == values.address.View())) {
    out.Assign(values.shipToAddress);
  }
}

// The refusal of a typed number that a recorded document of the kind has.
LOperationOutcome TypedNumberTaken(LDocumentKind kind) {
  char text[LShortString::kSize];
  LFormatToBuffer(text, sizeof text,
                  "The number you have entered conflicts with an existing %s. Please enter a different number.",
                  KindWord(kind));
  return LOperationOutcome::Refused(kSalesControlNumber, "Number", text);
}

}  // namespace

// ---- Checks -------------------------------------------------------------------------------------

void FillNewSalesDocumentDefaults(LProfile& profile, LTime now, LSalesDocumentValues& values) {
  LFormatDate(now, values.date);
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscOrder, settings);
  const int terms = settings.GetInt("PaymentTerms", 2);
  values.paymentTerms = terms == 0 || terms == 1 ? 1 : 2;
  values.paymentTermsDays = settings.GetInt("PaymentTermsDays", 30);
  values.taxExempt = LNewDocumentsTaxExempt(profile);
}

LOperationOutcome ValidateSalesDocument(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                                        const LDocumentRecord* stored, const LAnswers& answers) {
  const bool order = kind == LDocumentKind::kOrder;
  char text[LShortString::kSize];
  if (values.date.IsEmpty() || !LIsValidDateText(values.date.c_str())) {
    LFormatToBuffer(text, sizeof text, "Please enter a valid %s date.", KindWord(kind));
    return LOperationOutcome::Refused(kSalesControlDate, "Date", text, "Date Required");
  }
  LTime when = 0;
  LParseDate(&when, values.date.c_str());
  if (IsBeforeClosedDate(profile, when))
    return LOperationOutcome::Refused(kSalesControlDate, "Date",
                  "Entered date is prior to the closed date. Please disable the closed-to-date feature to enter for "
                  "the specified date.",
                  "Invalid Date");
  LShortString customer, path;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (customer.IsEmpty())
    return LOperationOutcome::Refused(kSalesControlCustomer, "Customer", "Please enter the customer name.", "Customer Name Required");
  if (!profile.m_customers || !LGetRecordFilePath(path, profile.m_customers->Folder(), customer.c_str()))
    return LOperationOutcome::Refused(kSalesControlCustomer, "Customer", "Customer name is too long");
  LShortString typed;
  LTrimmedCopy(values.typedNumber.c_str(), typed);
  if (!typed.IsEmpty()) {
    const LTableHandle* recorded = order ? static_cast<const LTableHandle*>(profile.m_orders.get())
                                         : profile.m_quotes.get();
    if (strncasecmp(typed.c_str(), "DFT", 3) == 0 || strncasecmp(typed.c_str(), "RCR", 3) == 0)
      return LOperationOutcome::Refused(
          kSalesControlNumber, "Number",
          "The number you have entered is kept for drafts and recurring documents. Please enter a different number.");
    if (recorded && LRecordExists(recorded->Folder(), typed.c_str())) return TypedNumberTaken(kind);
  }
  // Quotes take no stock: their lines are not held against it.
  LOperationOutcome outcome = ValidateItemLines(profile, values.lines, stored, order);
  if (!outcome.IsSaved()) return outcome;
  if (LTrimmedLineCount(values.lines) == 0)
    return LOperationOutcome::Refused(kSalesControlLines, "ItemLines",
                  order ? "A blank invoice cannot be saved. Fill in at least one line in the list."
                        : "A blank quote cannot be saved. Fill in at least one line in the list.",
                  order ? "Blank Order" : "Blank Quote");
  if (values.notes.Length() > 1024) return LOperationOutcome::Refused(kSalesControlNotes, "Notes", "Notes text is too long.");
  if (order && AskLowStockWarning(profile, values.lines, stored, answers, outcome)) return outcome;
  if (!values.sameAsBilling) {
    LLongString shipTo(values.shipToAddress);
    LTrim(shipTo);
    if (shipTo.IsEmpty())
      return LOperationOutcome::Refused(kSalesControlShipTo, "ShippingAddress", "Please enter a valid shipping address.");
  }
  return LOperationOutcome::Saved();
}

// ---- The window into a record -------------------------------------------------------------------

namespace {

// The fields both windows write; the order's own follow in WriteWindowToOrder.
bool WriteWindowToDocument(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                           LDocumentRecord& document, const char* recordedFolder, LOperationOutcome& outcome) {
  LShortString name, stored, text;
  LTrimmedCopy(values.customer.c_str(), name);
  document.GetString("Customer", "", stored);
  if (!stored.IsEmpty() && strcasecmp(stored.c_str(), name.c_str()) != 0 && *document.Key() && recordedFolder &&
      LRecordExists(recordedFolder, document.Key()))
    document.SetInt64("Total", 0);
  document.SetString("Customer", name.c_str());
  document.SetString("Date", values.date.c_str());
  if (kind == LDocumentKind::kOrder) {
    document.SetInt("PaymentTerms", values.paymentTerms);
    document.SetInt("PaymentTermsDays", values.paymentTermsDays);
  }
  LWriteSalesPartyFields(document, values.salesPerson.c_str(), values.taxExempt, values.address.c_str());
  LLongString shipTo;
  ShippingText(profile, values, shipTo);
  document.SetString("ShippingAddress", shipTo.c_str());
  document.SetString("ShippingAddressRequired", values.sameAsBilling ? "0" : "1");
  if (kind == LDocumentKind::kOrder) {
    document.SetString("ShipBy", values.shipBy.c_str());
    LTrimmedCopy(values.trackingRef.c_str(), text);
    document.SetString("TrackingRef", text.c_str());
    LTrimmedCopy(values.customerPO.c_str(), text);
    document.SetString("CustomerPO", text.c_str());
  }
  document.SetString("UseOldTaxRates", "0");
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const int defaultRate = values.taxExempt ? 0 : tax.GetInt("DefaultRate", 0);
  int badLine = 0;
  if (!StoreItemLines(profile, values.lines, document, defaultRate, &badLine)) {
    outcome = ValidateItemLines(profile, values.lines, nullptr, kind == LDocumentKind::kOrder);
    if (outcome.IsSaved()) outcome = LOperationOutcome::Refused(kSalesControlLines, "ItemLines", "Please check the item lines.");
    return false;
  }
  StoreDocumentDefaultTax(tax, document, defaultRate);
  int64_t total = 0;
  const LTaxError error = CalculateDocumentTaxLists(profile, document, false, &total);
  if (error != kTaxOk) {
    char message[LShortString::kSize];
    LFormatToBuffer(message, sizeof message, "The taxes of the %s cannot be computed: %s.", KindWord(kind),
                    LTaxErrorText(error));
    outcome = LOperationOutcome::Refused(kSalesControlLines, "Total", message);
    return false;
  }
  if (total != document.GetInt64("Total", 0)) document.SetInt64("Total", total);
  document.SetString("Notes", values.notes.c_str());
  document.SetString("NotesIternal", values.internalNotes.c_str());
  // Only a form's working draft carries the mark; whatever is built from one does not.
  if (values.workingDraftOf.IsEmpty())
    document.DeleteField(kLWorkingDraftField);
  else
    document.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
  return true;
}

// Writes the window's fields into order (a record the caller loaded, bound or holds unbound):
// customer, dates and terms, salesperson, tax option, addresses, shipping details, the quote
// link, the lines with the default tax, the taxes and Total, the notes. A customer that changes on
// a recorded order sets Total to 0 first. Nothing is written with useOldTaxRates. Only the record
// changes: the customer, the linked quotes and the other records follow through
// NoteSalesDocumentSaved once the caller saved it. False, with the refusal in outcome, when a
// line does not read or the taxes cannot be computed.
bool WriteWindowToOrder(LProfile& profile, const LSalesDocumentValues& values, LOrderRecord& order,
                        LOperationOutcome& outcome) {
  outcome = LOperationOutcome::Saved();
  if (values.useOldTaxRates) return true;
  if (!WriteWindowToDocument(profile, LDocumentKind::kOrder, values, order,
                             profile.m_orders ? profile.m_orders->Folder() : nullptr, outcome))
    return false;
  order.SetString("QuoteNumber", values.quoteLink.c_str());
  return true;
}

// The same for a quote.
bool WriteWindowToQuote(LProfile& profile, const LSalesDocumentValues& values, LQuoteRecord& quote,
                        LOperationOutcome& outcome) {
  outcome = LOperationOutcome::Saved();
  if (values.useOldTaxRates) return true;
  return WriteWindowToDocument(profile, LDocumentKind::kQuote, values, quote,
                               profile.m_quotes ? profile.m_quotes->Folder() : nullptr, outcome);
}

}  // namespace

// ---- The customer and what follows a saved document ---------------------------------------------

namespace {

// The exit action as customers and the business keep it; kNone for preview, which keeps nothing.
LStoredMethod OrderRecordingStoredMethodOf(LSalesExitAction action) {
  switch (action) {
    case LSalesExitAction::kRecordAndPrint: return LStoredMethod::kPrint;
    case LSalesExitAction::kRecordAndEmail: return LStoredMethod::kEmail;
    case LSalesExitAction::kRecordAndFax: return LStoredMethod::kFax;
    case LSalesExitAction::kRecord: return LStoredMethod::kRecord;
    case LSalesExitAction::kDraft: return LStoredMethod::kDraft;
    case LSalesExitAction::kRecurring: return LStoredMethod::kRecurring;
    case LSalesExitAction::kRecordAndPdf: return LStoredMethod::kPdf;
    default: return LStoredMethod::kNone;
  }
}

}  // namespace

bool SaveCustomerFromWindow(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values) {
  LShortString name, text;
  LTrimmedCopy(values.customer.c_str(), name);
  if (name.IsEmpty() || !profile.m_customers) return true;
  LDataRecord customer;
  const bool exists = customer.Load(profile.m_customers->Folder(), name.c_str());
  if (!exists) customer.Bind(profile.m_customers->Folder(), name.c_str());
  if (!exists || values.saveCustomerChanges) {
    if (kind == LDocumentKind::kOrder) {
      customer.SetInt("PaymentTerms", values.paymentTerms);
      customer.SetInt("PaymentTermsDays", values.paymentTermsDays);
    }
    LTrimmedCopy(values.salesPerson.c_str(), text);
    customer.SetString("SalesPerson", text.c_str());
  } else {
    customer.SetString("Active", "1");
  }
  if (!exists) {
    LDataRecord options;
    (void)LReadMiscRecord(profile, kMiscOptions, options);
    options.GetString("CountryCode", "", text);
    customer.SetString("CustomerCountryCode", text.c_str());
  }
  if (!values.address.IsEmpty()) customer.SetString("FullAddress", values.address.c_str());
  if (!values.shipToAddress.IsEmpty()) customer.SetString("FullShipAddress", values.shipToAddress.c_str());
  customer.SetString("UseForShipping", values.sameAsBilling ? "1" : "0");
  // The exit action as the customer's LastMethod (a quote's draft and the never-saving fax leave
  // it); a customer that wants e-mail keeps it.
  LStoredMethod method = OrderRecordingStoredMethodOf(values.exitAction);
  if (method == LStoredMethod::kFax || (method == LStoredMethod::kDraft && kind != LDocumentKind::kOrder))
    method = LStoredMethod::kNone;
  if (method != LStoredMethod::kNone && customer.GetInt("LastMethod", -1) != int(LStoredMethod::kEmail))
    customer.SetInt("LastMethod", int(method));
  return customer.Commit();
}

namespace {

// After the document was saved: the customer (renamed on a yes to the rename question, else saved
// from the window, then its shipping choice), new salespeople, ship-by methods and items, the
// quotes an order's link moved between, and the business's defaults for the next document. A
// failure here leaves the document saved.
void NoteSalesDocumentSaved(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                            const LAnswers& answers, const char* oldQuoteLink) {
  LShortString name;
  LTrimmedCopy(values.customer.c_str(), name);
  const LShortString& chosen = values.chosenCustomer;
  const bool renamed = !chosen.IsEmpty() && !(chosen == name.c_str()) && !OrderRecordingCustomerExists(profile, name.c_str()) &&
                       answers.IsYes(LQuestion::kInvoiceCustomerName);
  if (renamed) {
    const LCustomerRenameRunner runner = GetInvoiceCustomerRenameRunner();
    if (runner) (void)runner(profile, chosen.c_str(), name.c_str());
  } else {
    (void)SaveCustomerFromWindow(profile, kind, values);
  }
  if (OrderRecordingCustomerExists(profile, name.c_str())) {
    LDataRecord customer;
    if (customer.Load(profile.m_customers->Folder(), name.c_str())) {
      LLongString shipTo;
      ShippingText(profile, values, shipTo);
      customer.SetString("UseForShipping", values.sameAsBilling ? "1" : "0");
      customer.SetString("FullShipAddress", shipTo.c_str());
      (void)customer.Commit();
    }
  }
  EnsureNamedRecord(profile, "SalesPerson", values.salesPerson.c_str());
  if (kind == LDocumentKind::kOrder) EnsureNamedRecord(profile, "ShipBy", values.shipBy.c_str());
  (void)SaveLineItems(profile, values.lines,
                      values.saveNewItems ? LLineItemsSave::kNewAndUsedItems : LLineItemsSave::kUsedItems);

  // The link's old quotes are reopened before the loaded ones are marked, so a quote in both stays
  // ordered.
  if (kind == LDocumentKind::kOrder && !(values.quoteLink == oldQuoteLink)) {
    if (*oldQuoteLink) (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, oldQuoteLink, 0);
    if (!values.loadedQuotes.IsEmpty()) (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, values.loadedQuotes.c_str(), 1);
  }
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return;
  LDataRecord settings;
  settings.Get(misc.c_str(), kind == LDocumentKind::kOrder ? kMiscOrder : kMiscQuote);
  // An order keeps the exits that print, e-mail, fax or only record as the business's choice; a
  // quote those that print, e-mail, only record or save a PDF.
  using M = LStoredMethod;
  const M method = OrderRecordingStoredMethodOf(values.exitAction);
  const bool sent = method == M::kPrint || method == M::kEmail || method == M::kRecord;
  if (kind == LDocumentKind::kOrder) {
    if (sent || method == M::kFax) settings.SetInt("PreferredMethod", int(method));
    settings.SetInt("PaymentTerms", values.paymentTerms);
    settings.SetInt("PaymentTermsDays", values.paymentTermsDays);
  } else if (sent || method == M::kPdf) {
    settings.SetInt("PreferredMethod", int(method));
  }
  (void)settings.Commit();
}

bool InTable(const LTableHandle* table, const char* number) {
  return table && *number && LRecordExists(table->Folder(), number);
}

LOperationOutcome FailedWith(const char* what) {
  char text[LShortString::kSize * 2];
  LFormatToBuffer(text, sizeof text, "%s Nothing was recorded.", what);
  return LOperationOutcome::Failed(text);
}

// Puts back fields as they were in a recorded document of folder (a copy taken before a change).
void RestoreFields(const char* folder, const char* number, const LDataRecord& before) {
  LDataRecord again;
  if (!again.Load(folder, number)) return;
  again.CopyFields(before);
  (void)again.Commit();
}

// The order of values built over what is on file (stored, may be null): every stored field the
// window does not show (schedule fields, OrderType, Status) is kept.
bool BuildOrder(LProfile& profile, const LSalesDocumentValues& values, const LOrderRecord* stored, LOrderRecord& built,
                LOperationOutcome& outcome) {
  if (stored) built.CopyFields(*stored);
  return WriteWindowToOrder(profile, values, built, outcome);
}

// Records an order already on file in Orders again: the new version is saved first, then the old
// version's stock is given back and the new one's taken; a failure puts the old order and its stock
// back.
LOperationOutcome RerecordOrder(LProfile& profile, LOrderRecord& stored, const LSalesDocumentValues& values,
                                LSalesDocumentResult& result) {
  const char* folder = profile.m_orders->Folder();
  const LShortString number(stored.Key());
  LOrderRecord before;
  before.CopyFields(stored);
  LOperationOutcome outcome;
  if (!WriteWindowToOrder(profile, values, stored, outcome)) {
    stored.AttachStorage(nullptr);  // dropped unsaved
    return outcome;
  }
  stored.SetDraft(false);
  if (!stored.Commit()) {
    stored.AttachStorage(nullptr);
    return FailedWith("The order could not be saved.");
  }
  if (!AdjustOrderStock(profile, before, 1, &stored)) {
    RestoreFields(folder, number.c_str(), before);
    return LOperationOutcome::Failed("The stock of the order's items could not be changed. The order was left as it was.");
  }
  if (!AdjustOrderStock(profile, stored, -1)) {
    (void)AdjustOrderStock(profile, before, -1, &stored);
    RestoreFields(folder, number.c_str(), before);
    return LOperationOutcome::Failed("The stock of the order's items could not be changed. The order was left as it was.");
  }
  result.number = number;
  result.total = stored.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

// Records a new order, or the draft values.number names: the whole order is created under the
// next number, then takes its stock; only then is the draft deleted. A failure deletes the new
// order again and leaves the draft.
LOperationOutcome RecordNewOrder(LProfile& profile, const LOrderRecord* draft, const LSalesDocumentValues& values,
                                 LSalesDocumentResult& result) {
  LOrderRecord built;
  LOperationOutcome outcome;
  if (!BuildOrder(profile, values, draft, built, outcome)) return outcome;
  built.SetDraft(false);
  LShortString number, typed;
  LTrimmedCopy(values.typedNumber.c_str(), typed);
  if (!RecordDocumentFromFields(profile, LDocumentKind::kOrder, built, number, typed.c_str())) {
    // A typed number that another process recorded since the checks.
    if (!typed.IsEmpty() && LRecordExists(profile.m_orders->Folder(), typed.c_str()))
      return TypedNumberTaken(LDocumentKind::kOrder);
    return FailedWith("The order could not be recorded.");
  }
  LOrderRecord recorded;
  if (!recorded.Load(profile.m_orders->Folder(), number.c_str()) || !AdjustOrderStock(profile, recorded, -1)) {
    recorded.Reset();
    (void)LDeleteRecordedDocument(profile, LDocumentKind::kOrder, number.c_str());
    return FailedWith("The stock of the order's items could not be changed.");
  }
  if (draft && LDeleteRecord(profile.m_draftOrders->Folder(), draft->Key())) ReleaseDraftNumber(&profile, LDocumentKind::kOrder);
  result.number = number;
  result.total = recorded.GetInt64("Total", 0);
  return LOperationOutcome::Saved();
}

bool OpenContext(const LProfile& profile, LDocumentKind kind) {
  if (!profile.IsOpen() || !profile.m_customers) return false;
  return kind == LDocumentKind::kOrder ? profile.m_orders && profile.m_draftOrders && profile.m_recurringOrders
                                            : profile.m_quotes && profile.m_draftQuotes;
}

// Saves values as a draft of drafts: into the draft values.number names, else into a new draft
// numbered from the kind's draft series (a recorded document or schedule saved as a draft stays as
// it is). write puts the window into a record.
template <typename Record>
LOperationOutcome SaveDraftOrderRecording(LProfile& profile, LDocumentKind kind, const LTableHandle* drafts,
                            const LSalesDocumentValues& values, const LAnswers& answers, LSalesDocumentResult& result,
                            bool (*write)(LProfile&, const LSalesDocumentValues&, Record&, LOperationOutcome&)) {
  result = LSalesDocumentResult();
  if (!OpenContext(profile, kind)) return LOperationOutcome::Failed("The business is not open.");
  LShortString customer, path;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (!customer.IsEmpty() && !LGetRecordFilePath(path, profile.m_customers->Folder(), customer.c_str()))
    return LOperationOutcome::Refused(kSalesControlCustomer, "Customer", "Customer name is too long");
  LOperationOutcome outcome;
  if (AskCustomerRename(profile, values, answers, outcome)) return outcome;
  Record draft;
  LShortString oldLink;
  if (draft.Load(drafts->Folder(), values.number.c_str())) {
    draft.GetString("QuoteNumber", "", oldLink);
    if (!write(profile, values, draft, outcome)) {
      draft.AttachStorage(nullptr);  // dropped unsaved
      return outcome;
    }
    draft.SetDraft(true);
    if (!draft.Commit()) {
      draft.AttachStorage(nullptr);
      return LOperationOutcome::Failed("The draft could not be saved.");
    }
  } else {
    if (!write(profile, values, draft, outcome)) return outcome;
    draft.SetDraft(true);
    if (!AssignDraftNumber(&profile, kind, &draft)) return LOperationOutcome::Failed("The draft could not be saved.");
  }
  result.number = draft.Key();
  result.total = draft.GetInt64("Total", 0);
  NoteSalesDocumentSaved(profile, kind, values, answers, kind == LDocumentKind::kOrder ? oldLink.c_str() : "");
  return LOperationOutcome::Saved();
}

// The schedule dialog's "Update the prices" taken at once, after the window was written into the
// schedule (so the window's own prices do not undo it): the lines take their items' current
// prices and the taxes and Total follow. False, with the refusal in outcome, when the taxes
// cannot be computed.
bool UpdateSchedulePrices(LProfile& profile, LOrderRecord& schedule, LOperationOutcome& outcome) {
  if (!UpdateRecurringPrices(profile, schedule) || CalculateOrderTotals(profile, schedule) == kTaxOk) return true;
  outcome = LOperationOutcome::Refused(kSalesControlLines, "Total", "The taxes of the order cannot be computed.");
  return false;
}

using LDraftSave = LOperationOutcome (*)(LProfile&, const LSalesDocumentValues&, const LAnswers&,
                                         LSalesDocumentResult&);

// The start of both windows' OK: false with the answer in outcome when nothing is recorded (a
// read-only window, a draft save, an exit action that is not offered).
bool BeginOk(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values, const LAnswers& answers,
             LSalesDocumentResult& result, LDraftSave saveDraft, LOperationOutcome& outcome) {
  result = LSalesDocumentResult();
  if (!OpenContext(profile, kind)) {
    outcome = LOperationOutcome::Failed("The business is not open.");
    return false;
  }
  if (values.useOldTaxRates) {
    result.number = values.number;
    outcome = LOperationOutcome::Saved();
    return false;
  }
  switch (values.exitAction) {
    case LSalesExitAction::kDraft: outcome = saveDraft(profile, values, answers, result); return false;
    case LSalesExitAction::kRecurring:
      if (kind != LDocumentKind::kOrder) break;
      outcome = SaveSalesOrderAsRecurring(profile, values, answers, result);
      return false;
    case LSalesExitAction::kRecordAndPrint:
    case LSalesExitAction::kRecordAndEmail:
    case LSalesExitAction::kRecord:
    case LSalesExitAction::kRecordAndPdf:
    case LSalesExitAction::kRecordAndPreview: return true;
    default: break;
  }
  outcome = LOperationOutcome::Refused(0, "ExitAction", "");
  return false;
}

// Runs save over values merged with the stored document values.number names when values carry a
// form base for it (LSaveFormEdits); the merged values go on without the base, so the saves they
// reach do not merge again. Otherwise save runs over values as they are.
using SalesSave = LOperationOutcome (*)(LProfile&, const LSalesDocumentValues&, const LAnswers&, LSalesDocumentResult&);
LOperationOutcome SaveSalesFormEdits(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                                     const LAnswers& answers, LSalesDocumentResult& result, SalesSave save) {
  if (!values.formBase.IsFor(values.number.c_str())) return save(profile, values, answers, result);
  const LTableHandle* drafts = kind == LDocumentKind::kOrder
                                   ? static_cast<const LTableHandle*>(profile.m_draftOrders.get())
                                   : profile.m_draftQuotes.get();
  const std::string what = std::string(InTable(drafts, values.number.c_str()) ? "draft " : "") + KindWord(kind);
  return LSaveFormEdits(
      profile.DataFolder(), SalesDocumentFormFields(), values.formBase, what.c_str(), values,
      [&](LSalesDocumentValues& stored) { return LoadSalesDocumentValues(profile, kind, values.number.c_str(), stored); },
      [&](LSalesDocumentValues& merged) {
        merged.formBase = LFormBase();
        return save(profile, merged, answers, result);
      });
}

// The draft save of an order's or a quote's window (Kind): values merged with the form base they
// carry, then saved into the kind's drafts through its window's writer.
template <LDocumentKind Kind>
LOperationOutcome SaveSalesDraftValues(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                       LSalesDocumentResult& result) {
  if constexpr (Kind == LDocumentKind::kOrder)
    return SaveDraftOrderRecording<LOrderRecord>(profile, Kind, profile.m_draftOrders.get(), values, answers, result,
                                                 WriteWindowToOrder);
  else
    return SaveDraftOrderRecording<LQuoteRecord>(profile, Kind, profile.m_draftQuotes.get(), values, answers, result,
                                                 WriteWindowToQuote);
}
template <LDocumentKind Kind>
LOperationOutcome SaveSalesDraft(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                 LSalesDocumentResult& result) {
  return SaveSalesFormEdits(profile, Kind, values, answers, result, SaveSalesDraftValues<Kind>);
}

}  // namespace

const std::vector<LFormField<LSalesDocumentValues>>& SalesDocumentFormFields() {
  using V = LSalesDocumentValues;
  using B = LFormBinding;
  constexpr unsigned kOrder = kLSalesOrderForm;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Customer", {LFormBind(B::kTrimmedText, kSalesControlCustomer, &V::customer).OnPage(109)}),
      LFormBound<V>("Date", {LFormBind(B::kDate, kSalesControlDate, &V::date)}),
      LFormBound<V>("Quote Number", {LFormBind(B::kChoice, 110, &V::quoteLink)}).OnlyOn(kOrder),
      LFormBound<V>("Terms", {LFormChoiceOf(115, &V::paymentTerms, {1, 2}, 1),
                              LFormBind(B::kQuantity, 117, &V::paymentTermsDays)})
          .OnlyOn(kOrder),
      LFormBound<V>("Salesperson", {LFormBind(B::kTrimmedText, 120, &V::salesPerson)}),
      LFormBound<V>("Tax", {LFormChoiceOf(123, &V::taxExempt)}),
      LFormBound<V>("Bill To", {LFormBind(B::kMultiLine, 130, &V::address)}),
      // The page has no check box: an empty Ship To, or the Bill To, is the same as billing.
      LFormBound<V>("Ship To", {LFormBind(B::kCheck, 134, &V::sameAsBilling).OnPage(-1),
                                LFormBind(B::kMultiLine, kSalesControlShipTo, &V::shipToAddress)}),
      LFormBound<V>("Ship By", {LFormBind(B::kTrimmedText, 137, &V::shipBy)}).OnlyOn(kOrder),
      LFormBound<V>("Tracking Ref No.", {LFormBind(B::kTrimmedText, 140, &V::trackingRef)}).OnlyOn(kOrder),
      LFormBound<V>("Customer PO No.", {LFormBind(B::kTrimmedText, 131, &V::customerPO).OnPage(150)}).OnlyOn(kOrder),
      LFormBound<V>("Comments", {LFormBind(B::kMultiLine, kSalesControlNotes, &V::notes).OnPage(155)}),
      LFormBound<V>("Private Comments", {LFormBind(B::kMultiLine, 156, &V::internalNotes)}),
      // The item lines are shown and read by each form itself.
      {"Items", [](const V& v, std::string& out) { LAppendLinesFormText(out, v.lines, -1); },
       [](V& to, const V& from) { to.lines = from.lines; }, {LFormSpanOf(&V::lines)}},
  };
  return fields;
}

LFormTableLayout SalesDocumentFormLayout() {
  using V = LSalesDocumentValues;
  return LFormLayoutOf<V>(
      "LSalesDocumentValues", SalesDocumentFormFields(),
      {LFormSpanOf(&V::number), LFormSpanOf(&V::typedNumber), LFormSpanOf(&V::exitAction),
       LFormSpanOf(&V::chosenCustomer), LFormSpanOf(&V::saveCustomerChanges), LFormSpanOf(&V::loadedQuotes),
       LFormSpanOf(&V::saveNewItems), LFormSpanOf(&V::useOldTaxRates), LFormSpanOf(&V::recurStart),
       LFormSpanOf(&V::recurInterval), LFormSpanOf(&V::recurAction), LFormSpanOf(&V::recurReplaceText),
       LFormSpanOf(&V::recurUpdatePrices), LFormSpanOf(&V::newOrder), LFormSpanOf(&V::recurParentOrder),
       LFormSpanOf(&V::workingDraftOf), LFormSpanOf(&V::formBase)});
}

// ---- Orders -------------------------------------------------------------------------------------

LOperationOutcome SaveSalesOrderDraftAsRecurring(LProfile& profile, const char* draftNumber, const char* scheduleNumber,
                                                 const char* sourceNumber, const LRecurringScheduleValues& schedule,
                                                 LTime now, LSalesDocumentResult& result) {
  result = LSalesDocumentResult();
  LSalesDocumentValues values;
  if (!LoadSalesDocumentValues(profile, LDocumentKind::kOrder, draftNumber, values))
    return LOperationOutcome::Refused(0, "RecurStart", "The order of this schedule cannot be found.");
  values.recurStart = schedule.start;
  values.recurInterval = schedule.interval;
  values.recurReplaceText = schedule.replaceText;
  values.recurUpdatePrices = schedule.updatePrices;
  values.exitAction = LSalesExitAction::kRecurring;
  values.saveNewItems = false;
  const bool existing = scheduleNumber && *scheduleNumber;
  values.number = existing ? scheduleNumber : draftNumber;
  const bool hasSource = sourceNumber && *sourceNumber;
  // A new order's schedule makes its first order at once when that is due, and not before.
  LTime first = 0;
  LParseDateTime(&first, schedule.start.c_str(), "00:00:00");
  values.newOrder = !hasSource && first <= now;
  // A new schedule of a recorded order names it as its parent.
  if (!existing && hasSource) values.recurParentOrder = sourceNumber;
  const LOperationOutcome outcome = SaveSalesOrderAsRecurring(profile, values, LAnswers(), result);
  if (!outcome.IsSaved()) return outcome;
  // The draft, and a saved draft the form was opened with, became the schedule.
  for (const char* draft : {draftNumber, sourceNumber})
    if (draft && *draft && InTable(profile.m_draftOrders.get(), draft))
      (void)LDeleteRecord(profile.m_draftOrders->Folder(), draft);
  return outcome;
}

LOperationOutcome SaveSalesOrderAsRecurring(LProfile& profile, const LSalesDocumentValues& values,
                                            const LAnswers& answers, LSalesDocumentResult& result) {
  result = LSalesDocumentResult();
  if (!OpenContext(profile, LDocumentKind::kOrder)) return LOperationOutcome::Failed("The business is not open.");
  LOrderRecord stored;
  const bool haveStored = !values.number.IsEmpty() && FindOrderByNumber(&profile, &stored, values.number.c_str());
  LOperationOutcome outcome = ValidateSalesDocument(profile, LDocumentKind::kOrder, values,
                                                    haveStored && !stored.IsDraft() ? &stored : nullptr, answers);
  if (!outcome.IsSaved()) return outcome;
  if (AskCustomerRename(profile, values, answers, outcome)) return outcome;
  LShortString oldLink;
  if (haveStored) stored.GetString("QuoteNumber", "", oldLink);
  // The schedule dialog's answers and the window, written over what is kept of the order.
  auto write = [&](LOrderRecord& schedule) {
    if (!values.recurStart.IsEmpty()) schedule.SetString("RecurStart", values.recurStart.c_str());
    schedule.SetInt("RecurInterval", values.recurInterval);
    schedule.SetInt("RecurAction", values.recurAction);
    schedule.SetString("RecurReplaceText", values.recurReplaceText ? "1" : "0");
    schedule.SetString("RecurUpdatePrices", values.recurUpdatePrices ? "1" : "0");
    return WriteWindowToOrder(profile, values, schedule, outcome) && UpdateSchedulePrices(profile, schedule, outcome);
  };
  const char* number = values.number.c_str();
  LShortString scheduleNumber;
  if (InTable(profile.m_recurringOrders.get(), number)) {
    LOrderRecord schedule;
    if (!schedule.Load(profile.m_recurringOrders->Folder(), number)) return FailedWith("The schedule could not be read.");
    if (!write(schedule)) {
      schedule.AttachStorage(nullptr);
      return outcome;
    }
    if (!schedule.Commit()) {
      schedule.AttachStorage(nullptr);
      return FailedWith("The schedule could not be saved.");
    }
    scheduleNumber = number;
  } else {
    const bool draft = InTable(profile.m_draftOrders.get(), number);
    LOrderRecord schedule;
    if (haveStored) schedule.CopyFields(stored);
    if (haveStored && !draft) {
      LShortString date;
      stored.GetString("Date", "", date);
      schedule.SetString("RecurParentOrder", number);
      schedule.SetString("RecurLast", date.c_str());
    } else if (!values.recurParentOrder.IsEmpty() && InTable(profile.m_orders.get(), values.recurParentOrder.c_str())) {
      schedule.SetString("RecurParentOrder", values.recurParentOrder.c_str());
    }
    schedule.DeleteField("IsDraft");
    schedule.DeleteField("Status");
    if (!write(schedule)) return outcome;
    if (!AssignRecurringNumber(&profile, LDocumentKind::kOrder, &schedule)) return FailedWith("The schedule could not be saved.");
    scheduleNumber = schedule.Key();
    stored.Reset();
    if (draft) (void)LDeleteRecord(profile.m_draftOrders->Folder(), number);
  }
  NoteSalesDocumentSaved(profile, LDocumentKind::kOrder, values, answers, oldLink.c_str());
  result.number = scheduleNumber;
  if (values.newOrder) {
    LShortString made(scheduleNumber);
    if (!RecordRecurringTemplateRun(LDocumentKind::kOrder, profile, made))
      return LOperationOutcome::Failed("The schedule was saved, but its first order could not be made.");
    result.number = made;
  }
  return LOperationOutcome::Saved();
}

static LOperationOutcome RecordSalesOrderValues(LProfile& profile, const LSalesDocumentValues& values,
                                                const LAnswers& answers, LSalesDocumentResult& result);

LOperationOutcome RecordSalesOrder(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                   LSalesDocumentResult& result) {
  return SaveSalesFormEdits(profile, LDocumentKind::kOrder, values, answers, result, RecordSalesOrderValues);
}

static LOperationOutcome RecordSalesOrderValues(LProfile& profile, const LSalesDocumentValues& values,
                                                const LAnswers& answers, LSalesDocumentResult& result) {
  LOperationOutcome outcome;
  if (!BeginOk(profile, LDocumentKind::kOrder, values, answers, result, SaveSalesDraft<LDocumentKind::kOrder>, outcome))
    return outcome;
  LOrderRecord stored;
  const bool haveStored = !values.number.IsEmpty() && FindOrderByNumber(&profile, &stored, values.number.c_str());
  outcome = ValidateSalesDocument(profile, LDocumentKind::kOrder, values,
                                  haveStored && !stored.IsDraft() ? &stored : nullptr, answers);
  if (!outcome.IsSaved()) return outcome;
  if (haveStored && !stored.IsDraft() && stored.GetInt("Status", 0) == 1 &&
      LAskUnlessAnswered(answers, LQuestion::kOrderAlreadyInvoiced, outcome,
              "This order was already invoiced. Recording it may cause some problems in inventory. Do you want to "
              "save the changes anyway?",
              "Record order", "Record", "Cancel"))
    return outcome;
  if (AskCustomerRename(profile, values, answers, outcome)) return outcome;

  LShortString oldLink;
  if (haveStored) stored.GetString("QuoteNumber", "", oldLink);
  const char* number = values.number.c_str();
  // What the recording writes is made durable together in one store step (see RecordInvoice).
  LRecordStoreStep step;
  if (InTable(profile.m_orders.get(), number)) {
    LOrderRecord recorded;
    if (!recorded.Load(profile.m_orders->Folder(), number)) return FailedWith("The order could not be read.");
    outcome = RerecordOrder(profile, recorded, values, result);
  } else if (InTable(profile.m_recurringOrders.get(), number)) {
    // The schedule takes the window and makes one order, which took the schedule's stock.
    LOrderRecord schedule;
    if (!schedule.Load(profile.m_recurringOrders->Folder(), number)) return FailedWith("The schedule could not be read.");
    if (!WriteWindowToOrder(profile, values, schedule, outcome)) {
      schedule.AttachStorage(nullptr);
      return outcome;
    }
    if (!schedule.Commit()) {
      schedule.AttachStorage(nullptr);
      return FailedWith("The schedule could not be saved.");
    }
    schedule.Reset();
    LShortString made(number);
    if (!RecordOrderFromDraft(profile, made, LDraftAfterRecording::kDelete)) return FailedWith("No order could be made from the schedule.");
    result.number = made;
  } else {
    const bool draft = InTable(profile.m_draftOrders.get(), number);
    outcome = RecordNewOrder(profile, draft ? &stored : nullptr, values, result);
  }
  if (!outcome.IsSaved()) return outcome;
  outcome.stockQueued = LClientStockChangesPending(profile);
  NoteSalesDocumentSaved(profile, LDocumentKind::kOrder, values, answers, oldLink.c_str());
  if (!step.Commit()) return LOperationOutcome::NotDurable(kOrderNotDurable);
  return outcome;
}

// ---- Quotes -------------------------------------------------------------------------------------

static LOperationOutcome RecordQuoteValues(LProfile& profile, const LSalesDocumentValues& values,
                                           const LAnswers& answers, LSalesDocumentResult& result);

LOperationOutcome RecordQuote(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                              LSalesDocumentResult& result) {
  return SaveSalesFormEdits(profile, LDocumentKind::kQuote, values, answers, result, RecordQuoteValues);
}

static LOperationOutcome RecordQuoteValues(LProfile& profile, const LSalesDocumentValues& values,
                                           const LAnswers& answers, LSalesDocumentResult& result) {
  LOperationOutcome outcome;
  if (!BeginOk(profile, LDocumentKind::kQuote, values, answers, result, SaveSalesDraft<LDocumentKind::kQuote>, outcome))
    return outcome;
  outcome = ValidateSalesDocument(profile, LDocumentKind::kQuote, values, nullptr, answers);
  if (!outcome.IsSaved()) return outcome;
  if (AskCustomerRename(profile, values, answers, outcome)) return outcome;
  const char* number = values.number.c_str();
  // What the recording writes is made durable together in one store step (see RecordInvoice).
  LRecordStoreStep step;
  LQuoteRecord stored;
  if (InTable(profile.m_quotes.get(), number)) {
    if (!stored.Load(profile.m_quotes->Folder(), number)) return FailedWith("The quote could not be read.");
    if (!WriteWindowToQuote(profile, values, stored, outcome)) {
      stored.AttachStorage(nullptr);
      return outcome;
    }
    stored.SetDraft(false);
    if (!stored.Commit()) {
      stored.AttachStorage(nullptr);
      return FailedWith("The quote could not be saved.");
    }
    result.number = number;
    result.total = stored.GetInt64("Total", 0);
  } else {
    // A new quote or a draft: the whole quote is created under the next recorded number, and only
    // then is the draft deleted.
    const bool draft = InTable(profile.m_draftQuotes.get(), number) && stored.Load(profile.m_draftQuotes->Folder(), number);
    LQuoteRecord built;
    if (draft) built.CopyFields(stored);
    stored.Reset();
    if (!WriteWindowToQuote(profile, values, built, outcome)) return outcome;
    built.SetDraft(false);
    LShortString typed;
    LTrimmedCopy(values.typedNumber.c_str(), typed);
    if (!AssignRecordedNumber(&profile, LDocumentKind::kQuote, &built, typed.c_str())) {
      if (!typed.IsEmpty() && LRecordExists(profile.m_quotes->Folder(), typed.c_str()))
        return TypedNumberTaken(LDocumentKind::kQuote);
      return FailedWith("The quote could not be recorded.");
    }
    result.number = built.Key();
    result.total = built.GetInt64("Total", 0);
    if (draft && LDeleteRecord(profile.m_draftQuotes->Folder(), number)) ReleaseDraftNumber(&profile, LDocumentKind::kQuote);
  }
  NoteSalesDocumentSaved(profile, LDocumentKind::kQuote, values, answers, "");
  if (!step.Commit()) return LOperationOutcome::NotDurable(kQuoteNotDurable);
  return LOperationOutcome::Saved();
}

// ---- Values read back and filled from quotes ----------------------------------------------------

namespace {

void FromInvoiceValues(const LInvoiceValues& from, LSalesDocumentValues& to) {
  LCopySalesDocumentHead(from, to);
  to.paymentTerms = from.paymentTerms;
  to.paymentTermsDays = from.paymentTermsDays;
  to.sameAsBilling = from.sameAsBilling;
  to.shipToAddress = from.shipToAddress;
  to.shipBy = from.shipBy;
  to.trackingRef = from.trackingRef;
  to.customerPO = from.customerPO;
}

}  // namespace

bool LoadSalesDocumentValues(LProfile& profile, LDocumentKind kind, const char* number,
                             LSalesDocumentValues& values) {
  LOrderRecord order;
  LQuoteRecord quote;
  const bool found = number && (kind == LDocumentKind::kOrder ? FindOrderByNumber(&profile, &order, number)
                                                                   : FindQuoteByNumber(&profile, &quote, number));
  if (!found) return false;
  const LDocumentRecord& document = kind == LDocumentKind::kOrder ? static_cast<const LDocumentRecord&>(order)
                                                                       : static_cast<const LDocumentRecord&>(quote);
  LInvoiceValues read;
  ReadDocumentIntoValues(profile, document, read);
  values = LSalesDocumentValues();
  values.number = number;
  FromInvoiceValues(read, values);
  values.lines = std::move(read.lines);
  values.chosenCustomer = values.customer;
  if (kind == LDocumentKind::kOrder) {
    order.GetString("QuoteNumber", "", values.quoteLink);
    values.loadedQuotes = values.quoteLink;
  }
  return true;
}

bool FillOrderValuesFromQuotes(LProfile& profile, const char* numbers, const char* presetCustomer,
                               LSalesDocumentValues& values) {
  if (!numbers || !*numbers || !profile.m_quotes) return false;
  const bool preset = presetCustomer && *presetCustomer;
  bool found = false;
  bool stopped = false;
  std::vector<LInvoiceLine> lines;
  for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next()) {
    LShortString number;
    LTrimmedCopy(t.Field(), number);
    LQuoteRecord quote;
    if (!quote.Load(profile.m_quotes->Folder(), number.c_str())) break;
    LInvoiceValues read;
    ReadDocumentIntoValues(profile, quote, read);
    lines.insert(lines.end(), read.lines.begin(), read.lines.end());
    if (stopped) continue;
    found = true;
    const LShortString date = values.date;
    FromInvoiceValues(read, values);
    values.date = date;  // the order keeps its own date
    values.quoteLink = number;
    if (preset) {
      values.customer = presetCustomer;
    } else {
      values.paymentTerms = 2;
      values.paymentTermsDays = 30;
      LDataRecord customer;
      if (OrderRecordingCustomerExists(profile, read.customer.c_str()) &&
          customer.Load(profile.m_customers->Folder(), read.customer.c_str())) {
        values.paymentTerms = customer.GetInt("PaymentTerms", 2) == 1 ? 1 : 2;
        values.paymentTermsDays = customer.GetInt("PaymentTermsDays", 30);
      }
    }
    values.chosenCustomer = values.customer;
    if (preset && read.customer == presetCustomer) stopped = true;
  }
  if (!found) return false;
  values.loadedQuotes = numbers;
  values.lines = std::move(lines);
  return true;
}

bool QuoteTaxRatesChanged(LProfile& profile, const LQuoteRecord& quote) {
  return HaveInvoiceTaxRatesChanged(profile, quote);
}

// ---- Deletion -----------------------------------------------------------------------------------

namespace {

// Empties field in the records of folder whose field equals number exactly.
void ClearReferences(const char* folder, const char* field, const char* number) {
  std::vector<LShortString> keys;
  LDataRecord record;
  LShortString value;
  for (LDataRecordIterator scan(folder, &record); record.IsBound(); scan.Next(&record)) {
    record.GetString(field, "", value);
    if (value == number) keys.emplace_back(record.Key());
  }
  for (const LShortString& key : keys) (void)SetExistingRecordText(folder, key.c_str(), field, "");
}

// The orders of folder whose QuoteNumber equals quotes exactly.
int CountOrdersOfQuotes(const char* folder, const char* quotes) {
  int count = 0;
  LDataRecord record;
  LShortString value;
  for (LDataRecordIterator scan(folder, &record); record.IsBound(); scan.Next(&record)) {
    record.GetString("QuoteNumber", "", value);
    if (value == quotes) ++count;
  }
  return count;
}

// After the orders of number go (the draft and the recorded one given): each quote they name is
// reopened when no other order, draft or recorded, names it.
void ReopenQuotesOfDeletedOrders(LProfile& profile, const LOrderRecord* draft, const LOrderRecord* recorded) {
  LShortString links[2];
  if (draft) draft->GetString("QuoteNumber", "", links[0]);
  if (recorded) recorded->GetString("QuoteNumber", "", links[1]);
  for (int i = 0; i < 2; ++i) {
    const LShortString& quotes = links[i];
    if (quotes.IsEmpty() || (i == 1 && quotes == links[0])) continue;
    const int deleted = (links[0] == quotes ? 1 : 0) + (links[1] == quotes ? 1 : 0);
    const int count = CountOrdersOfQuotes(profile.m_draftOrders->Folder(), quotes.c_str()) +
                      CountOrdersOfQuotes(profile.m_orders->Folder(), quotes.c_str());
    LQuoteRecord quote;
    if (count == deleted && FindQuoteByNumber(&profile, &quote, quotes.c_str())) {
      quote.Reset();
      (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, quotes.c_str(), 0);
    }
  }
}

// "The order 10001 could not be deleted.": the failure of a delete of the document kind number.
LShortString NotDeletedText(const char* kind, const char* number) {
  LShortString message;
  LFormatShortText(message, "The %s %s could not be deleted.", kind, number);
  return message;
}

// Failed with notDeleted when one of tables still holds number after its delete.
LOperationOutcome DeleteOutcome(std::initializer_list<const LTableHandle*> tables, const char* number,
                                const LShortString& notDeleted) {
  for (const LTableHandle* table : tables)
    if (table && LRecordExists(table->Folder(), number)) return LOperationOutcome::Failed(notDeleted.c_str());
  return LOperationOutcome::Saved();
}

}  // namespace

LOperationOutcome DeleteSalesOrder(LProfile& profile, const char* number) {
  if (!number || !*number) return LOperationOutcome::Saved();
  if (!OpenContext(profile, LDocumentKind::kOrder)) return LOperationOutcome::Failed("The business is not open.");
  const LShortString notDeleted = NotDeletedText("order", number);
  // The stock the order gives back, its quote, the invoices that name it and its files change in
  // one store step: a crash leaves the order with its stock taken, or neither.
  LOperationOutcome outcome = LInOneStoreStep(notDeleted.c_str(), [&] {
    LOrderRecord draft, recorded;
    const bool haveDraft = draft.Load(profile.m_draftOrders->Folder(), number);
    const bool haveRecorded = recorded.Load(profile.m_orders->Folder(), number);
    // The stock comes first, so that an order whose stock cannot be given back is kept unchanged.
    if (haveRecorded && recorded.GetInt("Status", 0) != 1 && !AdjustOrderStock(profile, recorded, 1)) {
      LShortString message;
      LFormatShortText(message, "The stock of the order %s could not be given back. The order was kept.", number);
      return LOperationOutcome::Failed(message.c_str());
    }
    ReopenQuotesOfDeletedOrders(profile, haveDraft ? &draft : nullptr, haveRecorded ? &recorded : nullptr);
    draft.Reset();
    recorded.Reset();
    if (profile.m_invoices) ClearReferences(profile.m_invoices->Folder(), "OrderNumber", number);
    (void)LDeleteRecord(profile.m_draftOrders->Folder(), number);
    (void)LDeleteRecord(profile.m_recurringOrders->Folder(), number);
    (void)LDeleteRecordedDocument(profile, LDocumentKind::kOrder, number);
    return DeleteOutcome({profile.m_draftOrders.get(), profile.m_recurringOrders.get(), profile.m_orders.get()},
                         number, notDeleted);
  });
  if (profile.m_tempOrders) (void)profile.m_tempOrders->Remove(number);
  return outcome;
}

void ClearQuoteNumberReferences(LProfile& profile, const char* number) {
  if (!number || !*number) return;
  if (profile.m_invoices) ClearReferences(profile.m_invoices->Folder(), "QuoteNumber", number);
  if (profile.m_orders) ClearReferences(profile.m_orders->Folder(), "QuoteNumber", number);
}

LOperationOutcome DeleteQuote(LProfile& profile, const char* number) {
  if (!number || !*number) return LOperationOutcome::Saved();
  if (!OpenContext(profile, LDocumentKind::kQuote)) return LOperationOutcome::Failed("The business is not open.");
  const LShortString notDeleted = NotDeletedText("quote", number);
  // The documents that name the quote and its files change in one store step.
  LOperationOutcome outcome = LInOneStoreStep(notDeleted.c_str(), [&] {
    ClearQuoteNumberReferences(profile, number);
    (void)LDeleteRecord(profile.m_draftQuotes->Folder(), number);
    (void)LDeleteRecordedDocument(profile, LDocumentKind::kQuote, number);
    return DeleteOutcome({profile.m_draftQuotes.get(), profile.m_quotes.get()}, number, notDeleted);
  });
  if (profile.m_tempQuotes) (void)profile.m_tempQuotes->Remove(number);
  return outcome;
}

LOperationOutcome SaveSalesDocumentAsDraft(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                                           const LAnswers& answers, LSalesDocumentResult& result) {
  return kind == LDocumentKind::kOrder ? SaveSalesDraft<LDocumentKind::kOrder>(profile, values, answers, result)
                                       : SaveSalesDraft<LDocumentKind::kQuote>(profile, values, answers, result);
}
