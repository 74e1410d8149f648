#pragma once
// Sales orders and quotes without a window. The sales order and quote windows, the web pages and
// the tests gather what they show into an LSalesDocumentValues and call one operation:
//
//   RecordSalesOrder / RecordQuote     the OK of the window: by its exit action, record (checks,
//                                      the document under its next number, for orders the stock)
//                                      or save as a draft;
//   SaveSalesDocumentAsDraft           the draft save alone;
//   SaveSalesOrderAsRecurring / SaveSalesOrderDraftAsRecurring  an order's recurring schedule,
//                                      from the window's values or the schedule form's draft;
//   DeleteSalesOrder / DeleteQuote     removal with the document's effects undone.
//
// Each answers with an LOperationOutcome: kSaved (the number in LSalesDocumentResult), kRefused
// (the window's control and the field of the first wrong value), kQuestion (nothing written: the
// caller asks, sets the answer and calls again) or kFailed. Every check and question comes before
// the first write, and the document is written before anything that hangs on it: an order
// recorded again is saved first and only then gives back the stock of its old version and takes
// the new one, so a failed save leaves order and stock as they were; a failed stock move puts the
// old order and its stock back. The customer, salespeople, ship-by methods, items, the quotes an
// order names and the business's defaults follow the saved document.
//
// Numbers come from the race-free numbering (document_numbers.h): two processes recording at once
// never share a number.
//
// Thread safety: reentrant; a context and its records belong to the calling thread.

#include <cstdint>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;
class LDocumentRecord;
class LOrderRecord;
class LQuoteRecord;


// The exit actions of the sales order and quote windows.
enum class LSalesExitAction : int32_t {
  kRecordAndPrint = 1,
  kRecordAndEmail = 2,
  kRecordAndFax = 3,  // never offered: OnOK refuses it
  kRecord = 4,
  kDraft = 5,
  kRecurring = 6,     // orders only
  kRecordAndPdf = 7,
  kRecordAndPreview = 8,
};

// What the window holds. Quotes leave the terms, ship-by, tracking, customer PO and quote link
// unused.
struct LSalesDocumentValues {
  // The window's number: empty for a new document, else a draft, recorded or recurring number.
  LShortString number;
  // A new document (number empty or a draft) recorded under a number of its own, such as the code
  // of an imported one, instead of the next number; trimmed. The record refuses a number that a
  // recorded document of its kind has, also when another process records it in between, and one
  // that begins with "DFT" or "RCR" (any case).
  LShortString typedNumber;
  LSalesExitAction exitAction = LSalesExitAction::kRecord;
  LShortString customer;         // the customer box, trimmed by the operations
  // The customer the window was filled from: a stored document's Customer, a preset or picked
  // customer; empty when none was chosen. A customer box that names another, unknown customer asks
  // the rename question.
  LShortString chosenCustomer;
  bool saveCustomerChanges = false;  // "Save changes to this customer"
  LShortString quoteLink;        // orders: the selected quote ("" for "[Select Quote]")
  LShortString loadedQuotes;     // orders: the comma list of quotes the window was filled from
  LShortString date;             // "YYYY-MM-DD"
  int32_t paymentTerms = 2;      // 1 COD, 2 pay in days
  int32_t paymentTermsDays = 30;
  LShortString salesPerson;
  bool taxExempt = false;
  LLongString address;
  bool sameAsBilling = true;
  LLongString shipToAddress;
  LShortString shipBy;
  LShortString trackingRef;
  LShortString customerPO;
  LLongString notes;
  LLongString internalNotes;
  std::vector<LInvoiceLine> lines;
  // Codes of the lines that name no item become items when the document is saved (the window's
  // way); the web pages clear it and leave them to the question that follows the save.
  bool saveNewItems = true;
  // The window answered "Use Old" to the changed-rates question: it is read-only and OK writes
  // nothing.
  bool useOldTaxRates = false;
  // Orders saved as recurring: the answers of the schedule dialog, and whether the window holds a
  // new order (its new schedule then makes the first order at once).
  LShortString recurStart;       // "YYYY-MM-DD"
  int32_t recurInterval = 2;     // 0 weekly ... 7 every two years
  int32_t recurAction = 0;       // 0 just record, 1 print, 2 e-mail, 3 fax
  bool recurReplaceText = false;
  bool recurUpdatePrices = false;
  bool newOrder = false;
  // The recorded order that values.number (a working draft) was opened from, when there is one:
  // a new schedule names it as its RecurParentOrder too, so no run makes that order's date again.
  LShortString recurParentOrder;
  // Saved as a draft: the owner of a form's working draft, which the draft is marked with
  // (working_drafts.h); empty for every other save, which takes the mark off.
  LShortString workingDraftOf;
  // What the form showed of the stored document values.number names (LRememberForm over
  // SalesDocumentFormFields): the save then writes only the fields the form changed and refuses,
  // naming them, when another save changed those too (form_edits.h). Empty: the values are
  // written as they are.
  LFormBase formBase;
};

// The fields of the sales order and quote forms as their saves compare them: the header fields by
// their labels, the item lines as one field. Quotes leave the order-only fields as they are.
// Each field names the control that shows it (LFormControl); the order-only fields are of the
// order form alone (kLSalesOrderForm).
const std::vector<LFormField<LSalesDocumentValues>>& SalesDocumentFormFields();
inline constexpr unsigned kLSalesOrderForm = 1u << 0, kLSalesQuoteForm = 1u << 1;
// The table's layout against LSalesDocumentValues: what the forms do not show are the keys, the
// exit action, the customer's and the schedule's answers and what the save itself sets.
LFormTableLayout SalesDocumentFormLayout();

struct LSalesDocumentResult {
  LShortString number;  // the recorded or draft number on kSaved
  int64_t total = 0;
};

// The control IDs the refusals name (the same in both windows).
inline constexpr int32_t kSalesControlDate = 213;
inline constexpr int32_t kSalesControlCustomer = 108;
inline constexpr int32_t kSalesControlLines = 143;
inline constexpr int32_t kSalesControlNotes = 154;
inline constexpr int32_t kSalesControlShipTo = 136;
inline constexpr int32_t kSalesControlNumber = 121;

// The failures of a recording whose writes could not all be made durable at its end: those before
// the failed one may be on file.
inline constexpr const char* kOrderNotDurable = "The order could not be written to disk.";
inline constexpr const char* kQuoteNotDurable = "The quote could not be written to disk.";

// The values a new sales order or quote opens with: the date of now (local), the payment terms
// of the business's order settings (1 for the settings' 0 or 1, else 2; 30 days when unset) and
// tax exemption as the tax settings' DefaultExempt says.
void FillNewSalesDocumentDefaults(LProfile& profile, LTime now, LSalesDocumentValues& values);

// The checks before a record (date, closed period, customer, typed number, lines, notes, new items
// aside, the stock checks and warning for orders, the shipping address), in the window's order
// with its texts; quotes take no stock and are not checked against it. stored (may be null) is
// the document on file. kSaved when all pass; nothing is written.
LOperationOutcome ValidateSalesDocument(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                                        const LDocumentRecord* stored, const LAnswers& answers);

// Creates or updates the customer named in the window: a new one gets the terms (orders), the
// salesperson and the business's country code; an existing one gets them only with
// saveCustomerChanges, else Active = "1"; both get the addresses, UseForShipping and LastMethod
// from the exit action (not over a LastMethod of 2). False when the record could not be saved.
bool SaveCustomerFromWindow(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values);

// The OK of the sales order window for its exit action: record (1, 2, 4, 7, 8; the output is the
// caller's), save as draft (5), save as recurring (6). Fax (3) is never offered: it is refused
// without a message. Questions: the rename of the chosen customer to an
// unknown name (kInvoiceCustomerName: yes renames, no creates a new customer), an invoiced order
// recorded again (kOrderAlreadyInvoiced), the stock warning (kInvoiceStockWarning).
LOperationOutcome RecordSalesOrder(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                   LSalesDocumentResult& result);
// Saves values as a recurring schedule (after the checks of recording): into the schedule
// values.number names, else a new "RCR" schedule that takes every field of the stored order
// (a draft is deleted; a recorded order stays and becomes the schedule's RecurParentOrder, its
// Date the RecurLast; so does values.recurParentOrder, without the RecurLast). With newOrder the new schedule makes its first order at once, and the save
// succeeds only when it did; result then names that order.
LOperationOutcome SaveSalesOrderAsRecurring(LProfile& profile, const LSalesDocumentValues& values,
                                            const LAnswers& answers, LSalesDocumentResult& result);
// The order schedule form's save: turns the draft order draftNumber (saved for this by the order
// form, its new item codes already offered to the Items list) into a recurring schedule with
// schedule's start, interval and flags through SaveSalesOrderAsRecurring: into the schedule
// scheduleNumber when the recurring orders hold it, else a new "RCR" schedule. sourceNumber (may
// be empty) is the order, draft or schedule the form was opened with: a new schedule names a
// recorded one as its parent, and only a schedule without a source makes its first order at once,
// when its start is due by now. Once saved, the draft and a draft sourceNumber are deleted.
// kRefused (field "RecurStart") when the draft cannot be read; otherwise SaveSalesOrderAsRecurring's
// outcome (result names the schedule).
LOperationOutcome SaveSalesOrderDraftAsRecurring(LProfile& profile, const char* draftNumber, const char* scheduleNumber,
                                                 const char* sourceNumber, const LRecurringScheduleValues& schedule,
                                                 LTime now, LSalesDocumentResult& result);
// Saves values as a draft of kind (kOrder or kQuote): into the draft of values.number, or a new
// draft when the number names a recorded document or an order's schedule (which stays as it was)
// or nothing.
LOperationOutcome SaveSalesDocumentAsDraft(LProfile& profile, LDocumentKind kind, const LSalesDocumentValues& values,
                                           const LAnswers& answers, LSalesDocumentResult& result);

// The OK of the quote window: record (1, 2, 4, 7, 8) or save as draft (5); nothing moves stock.
LOperationOutcome RecordQuote(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                              LSalesDocumentResult& result);

// Reads a stored order (recorded, draft or schedule) or quote back into values, as its window
// fills itself. False when the number names none.
[[nodiscard]] bool LoadSalesDocumentValues(LProfile& profile, LDocumentKind kind, const char* number,
                                           LSalesDocumentValues& values);

// Fills a new order's values from the recorded quotes of the comma list, as the order window's
// quote fill: the header follows each quote in turn (with a preset customer, up to the first
// quote of that customer; terms from a quote's customer when none is preset), then the lines of
// every listed quote in list order. The walk ends at the first number that is not a recorded
// quote; when that is the first, nothing is filled and the result is false. The quote link
// becomes the last quote the header came from, loadedQuotes the list.
[[nodiscard]] bool FillOrderValuesFromQuotes(LProfile& profile, const char* numbers, const char* presetCustomer,
                                             LSalesDocumentValues& values);

bool QuoteTaxRatesChanged(LProfile& profile, const LQuoteRecord& quote);

// Deletes the order number in every table: recorded invoices that name it lose their OrderNumber,
// an open recorded order gives its stock back, and its quote is reopened when no other order
// names it; all of it in one store step, so a crash leaves the order with its stock or neither.
// Failed, naming the order, when a table still holds it afterwards (its file could not be
// deleted) or when its stock could not be given back (then nothing changed); a number found
// nowhere is no error.
LOperationOutcome DeleteSalesOrder(LProfile& profile, const char* number);

// Empties QuoteNumber in the recorded invoices and orders that name the quote exactly (drafts
// keep it); nothing for an empty number.
void ClearQuoteNumberReferences(LProfile& profile, const char* number);
// Deletes the quote wherever it is after ClearQuoteNumberReferences, in one store step with it; a
// number that exists nowhere changes nothing and is no error. Failed, naming the quote, when a
// table still holds it afterwards.
LOperationOutcome DeleteQuote(LProfile& profile, const char* number);
