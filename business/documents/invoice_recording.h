#pragma once
// Recording an invoice without a window. The invoice window, the web pages, the XML import and
// the tests gather what they show into an LInvoiceValues and call one operation:
//
//   RecordInvoice          checks, then writes the invoice with its number, stock, ledger posting,
//                          customer and the credit notes and payments it was asked to take;
//   SaveInvoiceAsDraft     writes the values into a draft of InvoicesDrafts;
//   SaveInvoiceAsRecurring makes a recurring template of InvoicesRecurring from the values;
//   SaveInvoiceDraftAsRecurring  the same from a saved draft and a schedule form's answers;
//   RecordInvoicePayment   the pay-now step: one payment for the invoice, posted as a receipt.
//
// Each answers with an LOperationOutcome: kSaved (the number in LInvoiceResult), kRefused (the
// control and field of the first wrong value, the message and its heading in title), or
// kQuestion (nothing written yet: the caller asks, sets the answer and calls again with the same
// values). Every check and question comes before the first write.
//
// All or nothing: once writing starts, a step that fails (a number, a balance, stock, the
// posting, an applied payment) takes back the steps before it, so the business is left as it
// was; only a counter step stays used, and the outcome (kFailed) says so. Numbers, balances,
// stock quantities and AmountPaid change by locked read-modify-writes, so another process
// recording at the same moment never shares a number or loses an update.
//
// Thread safety: reentrant; a context and its records belong to the calling thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/records/document_kinds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LInvoiceRecord;
class LDocumentRecord;
struct LTaxSettings;

// The record methods of the invoice window's record button.
enum class LInvoiceRecordMethod : int32_t {
  kPrint = 1,
  kEmail = 2,
  kWithPayment = 4,
  kRecord = 5,
  kDraft = 6,
  kRecurring = 7,
  kPreview = 8,
  kPdf = 10,
};

// One item line as the line editor holds it: texts as typed.
struct LInvoiceLine {
  LShortString quantity;     // a number in the business's symbols; empty is 0
  LShortString code;         // trimmed by the operation; "Discount" marks the discount line
  LLongString description;
  LShortString unitPrice;    // a money text; empty is 0
  LShortString discount;     // a percentage; empty is 0
  LShortString taxName;      // "Default", "None", a tax name, or empty (the default tax)
  // A quantity of 0 stays 0 on a line with a price (an imported line the stock could not cover);
  // otherwise such a line is one of the item.
  bool keepZeroQuantity = false;
};

struct LInvoiceCustomField {
  LShortString name;   // with its trailing colon
  LShortString value;
};

struct LInvoiceValues {
  // The document: empty or a draft number for a new invoice; the key of a draft or of a recorded
  // invoice opened for editing otherwise.
  LShortString number;
  bool newDocument = true;
  // The number field of a new invoice. With useNextNumber the business's next number is taken
  // instead (the import and the web pages, where no number was offered).
  LShortString typedNumber;
  bool useNextNumber = false;
  // typedNumber is the whole number, used as it is (the code of an imported invoice), instead of
  // the value the business's NumberPrefix goes in front of.
  bool typedIsKey = false;
  LInvoiceRecordMethod method = LInvoiceRecordMethod::kRecord;

  // The person recording, carried by the postings: the web user on the web; empty for the desktop
  // user's login name.
  LShortString userName;

  LShortString customer;
  LShortString date;             // "YYYY-MM-DD"
  int32_t paymentTerms = 2;      // 1 COD, 2 pay in days
  int32_t paymentTermsDays = 30;
  LShortString salesPerson;
  bool taxExempt = false;        // the customer tax choice "Exempt"
  LLongString address;
  bool sameAsBilling = true;
  LLongString shipToAddress;
  LShortString shippingCost;     // a money text; empty is 0
  LShortString shippingTaxName;  // "None" or a tax name
  LShortString shipBy;
  LShortString trackingRef;
  LShortString customerPO;
  LLongString notes;
  LLongString internalNotes;
  LLongString commonNotes;
  LLongString commonFootNotes;
  LShortString depositAccount;   // an account description
  std::vector<LInvoiceCustomField> customTop;
  std::vector<LInvoiceCustomField> customBottom;
  LShortString sourceQuote;      // the quote and sales order the invoice is made from
  LShortString sourceOrder;
  std::vector<LInvoiceLine> lines;
  // The index in lines of the fixed percentage discount line (code "Discount", its percentage as
  // discount, taken off every other line), -1 for none.
  int fixedPercentageLine = -1;
  // The date check's question on an old date and the stock warning are not asked (the import).
  bool skipWarnings = false;
  // What the form showed of the stored document it edits (LRememberForm over DocumentFormFields),
  // for the save of the record its key names: the save then writes only the fields the form
  // changed and refuses when another save changed those too (form_edits.h). Empty: the values
  // are written as they are.
  LFormBase formBase;
  // Saved as a draft: the owner of a working draft (working_drafts.h), which the draft is marked
  // with; empty for a draft users see (an existing draft loses its mark).
  LShortString workingDraftOf;
};

// Copies the header fields that the values of every sales document kind have (LInvoiceValues,
// LSalesDocumentValues, LCreditNoteValues) from one kind's values to another's: the customer,
// date, salesperson, tax choice, address, notes and private notes. What only some kinds have, and
// the lines, are the caller's to take as it needs them.
template <class From, class To>
void LCopySalesDocumentHead(const From& from, To& to) {
  to.customer = from.customer;
  to.date = from.date;
  to.salesPerson = from.salesPerson;
  to.taxExempt = from.taxExempt;
  to.address = from.address;
  to.notes = from.notes;
  to.internalNotes = from.internalNotes;
}

// The fields of a document form as its saves compare them: the header fields by their labels, the
// custom fields and the item lines each as one field.
// Each field names the invoice window's control and the invoice page's field that show it
// (LFormControl), so that the page, the window and the merge go by one table.
const std::vector<LFormField<LInvoiceValues>>& DocumentFormFields();
// The table's layout against LInvoiceValues: what the forms do not show are the document's keys,
// the record method, the user, the texts the window keeps apart (the common notes), the source
// documents and what the save itself sets.
LFormTableLayout InvoiceFormLayout();
// The text item lines are compared by as one form field (with the index of the percentage discount
// line, -1 for none), for every document's field table.
void LAppendLinesFormText(std::string& out, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine);

struct LInvoiceResult {
  LShortString number;            // the recorded (draft, template) number on kSaved
  int64_t total = 0;              // the invoice's Total
  int64_t creditApplied = 0;      // what the customer's credit notes and payments paid of it
  int64_t paymentsApplied = 0;
};

// The control IDs of the invoice window that refusals name.
inline constexpr int32_t kInvoiceControlDate = 213;
inline constexpr int32_t kInvoiceControlCustomer = 108;
inline constexpr int32_t kInvoiceControlNumber = 121;
inline constexpr int32_t kInvoiceControlLines = 143;
inline constexpr int32_t kInvoiceControlShipping = 138;
inline constexpr int32_t kInvoiceControlNotes = 154;
inline constexpr int32_t kInvoiceControlShipTo = 136;
inline constexpr int32_t kInvoiceControlDeposit = 171;
inline constexpr int32_t kInvoiceControlShippingTax = 139;

// The schedule of a recurring template as a schedule form gives it.
struct LRecurringScheduleValues {
  LShortString start;          // "YYYY-MM-DD", the first run
  int32_t interval = 2;        // 0 weekly ... 7 every two years
  bool replaceText = false;    // "%period%" replaced at each run
  bool updatePrices = false;   // line prices refreshed from the items
};

// The failure of a recording whose store step could not be made durable (given to
// LOperationOutcome::NotDurable, which adds the store's reason): a step whose journal was not
// written changed nothing; one stopped after it is completed the next time the business is opened.
inline constexpr const char* kRecordingNotDurable = "The invoice could not be written to disk.";
// A recording whose follow-up bookkeeping (the customer's details, the defaults for the next
// invoice) could not be saved, the invoice itself being recorded.
inline constexpr const char* kFollowUpNotSaved =
    "The invoice is recorded, but the customer's details or the defaults for the next invoice could not be saved.";

// Records the invoice of values. Questions, in their order: a paid invoice that changes its
// customer (kInvoicePaidCustomerChange) or its Total (kInvoicePaidTotalChange); a date more than a
// year ago (kRecordOldDate); the stock warning (kInvoiceStockWarning); a recorded invoice moved to
// a name that has no customer (kInvoiceCustomerName: yes renames the customer, no creates a new
// one; not calling again is "Do nothing"); the customer's open credit notes (kInvoiceApplyCredit)
// and payments (kInvoiceApplyPayments), where no keeps them open.
LOperationOutcome RecordInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                LInvoiceResult& result);

// The writing half of RecordInvoice for an invoice already built and checked (the XML import
// builds its own): number (typed when not empty, else the next), customer Balance, stock,
// posting, then the credit notes and payments when answers says yes to them; all or nothing: in
// a store step of its own, nested in the caller's when there is one, which a failure drops whole
// (a customer the caller made for the invoice in that step goes with it). userName is carried by
// the posting ("" for the desktop login name).
LOperationOutcome RecordBuiltInvoice(LProfile& profile, const LInvoiceRecord& built, const char* typed,
                                     const LAnswers& answers, LInvoiceResult& result, const char* userName = "");

// The checks of recording over the values (date, customer, number, lines, notes, shipping), with
// the stock warning and the date question. kSaved when they all pass; nothing is written.
LOperationOutcome ValidateInvoice(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers);

// How many of lines stand before the empty lines at their end. For LTrimmedLineCount a line is
// empty with neither a code (blanks around it do not count) nor a description, as the invoice,
// order and quote checks and recordings take them; for LTypedLineCount when nothing is typed in
// its code, description, quantity or unit price, as the credit note and cash sale windows drop them.
size_t LTrimmedLineCount(const std::vector<LInvoiceLine>& lines);
size_t LTypedLineCount(const std::vector<LInvoiceLine>& lines);

// The checks of the lines alone, in line order: code length, quantity, description, discount and,
// with WarnAboutQty and stockAware (documents that take stock), stock. stored (may be null) is
// the invoice as it is on file: what it already holds of an item counts as available.
LOperationOutcome ValidateItemLines(LProfile& profile, const std::vector<LInvoiceLine>& lines,
                                    const LDocumentRecord* stored, bool stockAware = true);

// The stock warning of documents that take stock, with WarnAboutQty set: true, with the
// kInvoiceStockWarning question (or kCancelled when it was answered no) in outcome, when a line's
// managed item would fall below its WarnQuantity; what stored (may be null) holds at the same
// line counts as already taken.
bool AskLowStockWarning(LProfile& profile, const std::vector<LInvoiceLine>& lines, const LDocumentRecord* stored,
                        const LAnswers& answers, LOperationOutcome& outcome);

// A record of table under key (trimmed), made with only its Name when missing: salespeople and
// ship-by methods typed into a document.
void EnsureNamedRecord(const LProfile& profile, const char* table, const char* key);

// The document's DefaultTaxName, DefaultCombinedTaxName and DefaultTaxRate from tax rate rate of
// the Misc Tax record tax ("None" and no rates for 0).
void StoreDocumentDefaultTax(const LDataRecord& tax, LDocumentRecord& document, int rate);

// The tax of line (0-based) as its row names it (taxName: a rate's name, "None", or empty or
// "Default" for the default choice defaultRate): its rates as they stand now, Item%dTaxName and
// Item%dCombinedTaxName.
void StoreLineTax(const LDataRecord& tax, LDocumentRecord& document, int line, const char* taxName, int defaultRate);
// Item%dVATPercentage and Item%dVATAmount of every line, from the lines as they stand.
void StoreLineTaxFigures(const LProfile& profile, const LDataRecord& tax, LDocumentRecord& document);

// Writes the lines into the invoice (Item%d fields, ItemCount, IsTaxInclusive) with the default
// tax choice d (the business's DefaultRate, 0 for an exempt invoice). False, with *line the
// 0-based index, when a line's quantity, price or discount does not read as a number.
[[nodiscard]] bool StoreItemLines(LProfile& profile, const std::vector<LInvoiceLine>& lines, LDocumentRecord& invoice,
                                  int defaultRate, int* line);

// Builds the whole unbound invoice of values: header, custom fields, shipping tax, default tax,
// lines, the %period% placeholders replaced by the invoice date (ReplacePeriodText; not for a
// recurring template, whose runs replace them) and totals (CalculateInvoiceTotals). Nothing of the invoice is
// written; lines with a discount switch the business's DontShowDiscountColumn off, as loading
// them into the line editor does, so that their discounts count. False with
// the refusal in outcome when a value cannot be stored or the totals cannot be computed.
[[nodiscard]] bool BuildInvoiceRecord(LProfile& profile, const LInvoiceValues& values, LInvoiceRecord& invoice,
                                      LOperationOutcome& outcome);

// What the invoice window's totals panel shows for values: the tax rows (by name, ascending,
// those with an amount), the subtotal (Total less shipping and the shown taxes), the shipping
// cost and the Total; computed by BuildInvoiceRecord, so they are the recorded figures. With a
// fixed-percentage discount line, fixedDiscount is what it takes off the other lines
// (ComputeFixedPercentageDiscount), the amount its line total shows; 0 without one.
struct LInvoiceTaxRow {
  LShortString name;
  int64_t amount = 0;
};
struct LInvoiceTotals {
  std::vector<LInvoiceTaxRow> taxes;
  int64_t subtotal = 0;
  int64_t shipping = 0;
  int64_t total = 0;
  int64_t fixedDiscount = 0;
};
[[nodiscard]] bool CalculateInvoiceValuesTotals(LProfile& profile, const LInvoiceValues& values, LInvoiceTotals& totals,
                                                LOperationOutcome& outcome);
// The same figures as the invoice stores them (its TaxAmount%d, ShippingCosts and Total): a
// recorded invoice's totals at the rates it was recorded with; its fixed-percentage discount
// computed from its lines and the rates they store. A stored order or quote reads the same way.
void ReadInvoiceTotals(LProfile& profile, const LDocumentRecord& invoice, LInvoiceTotals& totals);

// The amount column of one line: quantity x unit price less the discount, in minor units of the
// currency, rounded as the totals round it. False when the line's numbers do not read or the
// amount does not fit.
[[nodiscard]] bool InvoiceLineAmount(LProfile& profile, const LInvoiceLine& line, int64_t* amount);

// The lines of a stored document of any kind as the line editor shows them (each tax by name).
void ReadDocumentLines(LProfile& profile, const LDocumentRecord& document, std::vector<LInvoiceLine>& lines);

// Reads a stored invoice (recorded, draft or template) back into values, as the window fills
// itself from a draft, with the custom fields merged as AddInvoiceCustomFieldNames merges them.
// False when the number names none.
[[nodiscard]] bool LoadInvoiceValues(LProfile& profile, const char* number, LInvoiceValues& values);

// Adds the custom fields the business's settings name (Misc Invoice CustomFieldsTop and
// CustomFieldsNotes, comma lists; each name with a trailing colon) that values does not have yet,
// with empty values, and sorts both lists by name. A field of the invoice's own stays even when
// the settings no longer name it. A new invoice's values start from this.
void AddInvoiceCustomFieldNames(LProfile& profile, LInvoiceValues& values);

// The values a new invoice (kInvoice) or credit note (kCreditNote) opens with: the date of now
// (local) and tax exemption as the tax settings' DefaultExempt says; an invoice the payment terms
// of the business's invoice settings (at most 2; 2 and 30 days when unset) and the description of
// the deposit account, a credit note the business's main bank account as the deposit account.
void FillNewDocumentDefaults(LProfile& profile, LDocumentKind kind, LTime now, LInvoiceValues& values);
// Gives whichever of the note and foot comments of values is empty the business's invoice texts
// (NotesText and FooterText of the Misc record Invoice, whole). A new invoice shows them, and a
// form that does not show the comments stores them.
void FillInvoiceCommentDefaults(LProfile& profile, LInvoiceValues& values);

// Appends the header and lines of any stored document (invoice, sales order, quote) to values as
// the windows read them; fields its kind lacks read empty.
void ReadDocumentIntoValues(LProfile& profile, const LDocumentRecord& document, LInvoiceValues& values);

// Fills values from the recorded sales orders (quotes with fromQuotes) of the comma list, as the
// window does when an invoice is made from them: the header follows each existing document in
// turn (with a preset customer, up to the first document of that customer), the orders' customer
// POs are joined with ", ", and the lines of every existing listed document are appended in list
// order. The source order (quote) becomes the one the header came from. The values' own number,
// date and record method stay. False, values untouched, when none of the numbers exists.
[[nodiscard]] bool FillInvoiceValuesFromOrders(LProfile& profile, const char* numbers, const char* presetCustomer,
                                               bool fromQuotes, LInvoiceValues& values);

// True when the rates stored on a recorded document (invoice, sales order, quote) differ from the
// business's current rates; false for drafts and exempt documents.
bool HaveInvoiceTaxRatesChanged(LProfile& profile, const LDocumentRecord& invoice);
// The same against the business's tax settings read once by the caller (a list of many invoices).
bool HaveInvoiceTaxRatesChanged(const LTaxSettings& taxes, const LDocumentRecord& invoice);

// Saves values as a draft (a new draft number when values.number names none). kSaved with the
// draft number.
LOperationOutcome SaveInvoiceAsDraft(LProfile& profile, const LInvoiceValues& values, LInvoiceResult& result);

// Makes a recurring template of the checked values: a new RCR number, AmountPaid 0, the source's
// ledger reference or a new sales reference, RecurLast = the Date of a recorded source. A draft
// source is deleted. The schedule fields are the caller's (the schedule dialog).
LOperationOutcome SaveInvoiceAsRecurring(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                         LInvoiceResult& result);
// Turns the draft invoice draftNumber (saved for this with its "%period%" texts kept) into a
// recurring template with schedule: every field of the draft goes into the template
// scheduleNumber when InvoicesRecurring holds it (under the template's run lock; its last run is
// kept unless the start date changed), else into a new "RCR" template. Then the schedule's fields,
// IsDraft "0", AmountPaid 0 and, when asked, the current item prices. sourceNumber (may be empty)
// is the recorded invoice the draft was copied from: dated on the start date it counts as the
// first run (RecurLast). The draft is deleted. When the template is due now, one invoice is
// recorded at once through the locked run (which makes each run date once), with its card charge;
// *made (may be null) gets its number, empty when none was made. result.number is the template.
LOperationOutcome SaveInvoiceDraftAsRecurring(LProfile& profile, const char* draftNumber, const char* scheduleNumber,
                                              const char* sourceNumber, const LRecurringScheduleValues& schedule,
                                              LInvoiceResult& result, LShortString* made);

// The customer's open credit notes and payments applied to the recorded invoice, in table
// order, until it is paid. Each returns the amount applied; false in *ok when a record could
// not be saved.
int64_t ApplyCreditNotesToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok);
int64_t ApplyPaymentsToInvoice(LProfile& profile, LInvoiceRecord& invoice, bool* ok);

// The pay-now dialog's answer.
struct LPayNowValues {
  LShortString amount;        // money text, prefilled with the amount due
  bool cheque = false;        // "Check" chosen (else "Cash")
  LShortString chequeNumber;
  LShortString userName;  // carried by the receipt's posting; empty for the desktop login name
};
// Its field table: the amount (102; the page's 1000), the radio group Cash, Check (103, 104; the
// page's 2001, 2002) and the cheque number (106; the page's 2101).
const std::vector<LFormField<LPayNowValues>>& PayNowFormFields();
LFormTableLayout PayNowFormLayout();

// Takes the payment for a recorded invoice: a new Payments record dated with the invoice, applied
// to it, posted as a receipt and taken off the customer's Balance, all in one store step (a crash
// leaves the payment whole or absent). Refused for a draft ("Payments cannot be applied toward
// draft invoices.") and for a negative amount; kCancelled when nothing is due. result.number
// receives the receipt number.
LOperationOutcome RecordInvoicePayment(LProfile& profile, const char* invoiceNumber, const LPayNowValues& values,
                                       LInvoiceResult& result);

// The output hooks of the record methods. The document output layer installs them; each returns
// true when the output was made. Without a hook the output is not made (false).
struct LInvoiceOutputHooks {
  bool (*print)(LProfile& profile, const char* number) = nullptr;
  bool (*email)(LProfile& profile, const char* number, LShortString& error) = nullptr;
  bool (*savePdf)(LProfile& profile, const char* number) = nullptr;
};
void SetInvoiceOutputHooks(const LInvoiceOutputHooks& hooks);

// Runs the output of a record method for a recorded invoice and writes its log line; the printed
// and e-mailed marks are set only when the output was made. True when it was made (or the method
// has no output).
bool RunInvoiceOutput(LProfile& profile, const char* number, LInvoiceRecordMethod method, LShortString& error);

// The rename of a customer across the document tables (the customers layer installs it); without
// it the rename answer is refused.
using LCustomerRenameRunner = bool (*)(LProfile& profile, const char* from, const char* to);
void SetInvoiceCustomerRenameRunner(LCustomerRenameRunner runner);
// The installed runner, or null.
LCustomerRenameRunner GetInvoiceCustomerRenameRunner();
