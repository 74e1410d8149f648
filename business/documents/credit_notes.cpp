// Credit notes. In this order: the checks; the record built from the values and its totals;
// recording (new credit notes, drafts, credit notes recorded again); applying credit and taking it
// off; deleting.
#include "business/documents/credit_notes.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
#include "business/documents/payment_links.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

constexpr int32_t kCreditNotesDateControl = 213;
constexpr int32_t kCreditNotesCustomerControl = 108;
constexpr int32_t kCreditNotesLinesControl = 143;
constexpr int32_t kCreditNotesNotesControl = 154;
constexpr int32_t kCreditNotesInvoicesControl = 119;
constexpr int32_t kCreditNoteControl = 105;
// Compared with the length of the notes text when a credit note is recorded: 1024 passes, 1025 is
// refused. A draft returns from Validate before this check.
constexpr size_t kCreditNotesNotesLimit = 1024;

LOperationOutcome RefuseCreditNotes(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// The values' lines without the empty ones at the end, as the window's check removes them.
std::vector<LInvoiceLine> TrimmedLines(const std::vector<LInvoiceLine>& lines) {
  // Blank lines between filled ones stay, so the line positions a user sees still match. A list of
  // blank lines alone comes back empty, which is how Validate recognises a blank credit note.
  return std::vector<LInvoiceLine>(lines.begin(), lines.begin() + LTypedLineCount(lines));
}

// Checks run in a fixed order and the first failure is returned, so the user gets one message at a
// time. A draft needs just a valid date and a customer name that is not too long; its lines, its
// notes length and a missing customer are accepted. Nothing is written here.
LOperationOutcome Validate(LProfile& profile, const LCreditNoteValues& values, const LAnswers& answers) {
  if (values.date.IsEmpty() || !LIsValidDateText(values.date.c_str())) {
    LOperationOutcome outcome = RefuseCreditNotes(kCreditNotesDateControl, "Date", "Please enter a valid Credit Note Date.");
    outcome.title = "Date Required";
    return outcome;
  }
  LOperationOutcome outcome;
  // On false the outcome has already been filled in with what the caller must see, so it is
  // returned untouched. Drafts skip this check because they do not reach the ledger.
  if (!values.saveAsDraft && !LCheckRecordDate(profile, values.date.c_str(), kCreditNotesDateControl, "Date", answers, outcome))
    return outcome;
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (customer.IsEmpty() && !values.saveAsDraft) {
    outcome = RefuseCreditNotes(kCreditNotesCustomerControl, "Customer", "Please enter the customer name.");
    outcome.title = "Customer Name Required";
    return outcome;
  }
  if (!customer.IsEmpty() && IsCustomerNameTooLong(profile, customer.c_str()))
    return RefuseCreditNotes(kCreditNotesCustomerControl, "Customer", "Customer name is too long");
  if (values.saveAsDraft) return LOperationOutcome::Saved();
  // The lines are checked without their blank tail, the same form in which BuildCreditNote stores
  // them.
  const std::vector<LInvoiceLine> lines = TrimmedLines(values.lines);
  outcome = ValidateItemLines(profile, lines, nullptr);
  if (!outcome.IsSaved()) return outcome;
  if (lines.empty()) {
    outcome = RefuseCreditNotes(kCreditNotesLinesControl, "Lines", "A blank Credit Note cannot be saved. Fill in at least one line in the list.");
    outcome.title = "Blank Credit Note";
    return outcome;
  }
  if (values.notes.Length() > kCreditNotesNotesLimit) return RefuseCreditNotes(kCreditNotesNotesControl, "Notes", "Notes text is too long.");
  return LOperationOutcome::Saved();
}

// ---- The record ----------------------------------------------------------------------------------

// The invoice-only fields that the shared builder writes and a credit note does not carry.
constexpr const char* kInvoiceOnlyFields[] = {
    "PaymentTerms", "PaymentTermsDays", "ShippingCosts", "ShippingTaxName", "ShippingTaxRate",
    "ShippingCombinedTaxName", "ShippingAddress", "ShippingAddressRequired", "ShipBy", "TrackingRef",
    "CustomerPO", "CustomFieldsTopCount", "CustomFieldsBottomCount", "CommonNotes", "CommonFootNotes",
    "QuoteNumber"};

// The unbound credit note of values: header, default tax, lines and totals, through the invoice
// builder (one set of line and tax rules for every sales document).
bool BuildCreditNote(LProfile& profile, const LCreditNoteValues& values, LCreditNoteRecord& note,
                     LOperationOutcome& outcome) {
  // The values pass through an LInvoiceValues so that BuildInvoiceRecord can apply its rules;
  // LoadCreditNoteValues takes the same detour back. The head is copied by the shared helper,
  // while the deposit account, source order and lines are set one by one. A member added to both
  // value types therefore has to be carried over in both directions.
  LInvoiceValues invoice;
  LCopySalesDocumentHead(values, invoice);
  invoice.depositAccount = values.depositAccount;
  invoice.sourceOrder = values.sourceOrder;
  invoice.lines = TrimmedLines(values.lines);
  LInvoiceRecord built;
  if (!BuildInvoiceRecord(profile, invoice, built, outcome)) return false;
  // Everything the builder wrote is copied first and the invoice-only fields are deleted
  // afterwards. A new field that the builder starts writing ends up in credit notes unless its
  // name is added to kInvoiceOnlyFields.
  note.CopyFields(built);
  for (const char* field : kInvoiceOnlyFields) note.DeleteField(field);
  note.SetString("UseOldTaxRates", "0");
  LShortString deposit = values.depositAccount;
  // With no deposit account given, the note still names one: "Checking Account" if the chart has
  // it, otherwise the main bank account. The fallback is applied after the copy so that it
  // replaces what the builder stored.
  if (deposit.IsEmpty()) LCashAccountOrMainBank(profile, "Checking Account", deposit);
  note.SetString("DepositAccount", deposit.c_str());
  int64_t total = 0;
  // Computed after the shipping fields are gone and the tax setting is written, so that Total
  // belongs to the note as it is stored. Posting, the customer balance and CreditNoteUnapplied all
  // read this Total.
  if (CalculateDocumentTaxLists(profile, note, false, &total) != kTaxOk) {
    outcome = RefuseCreditNotes(kCreditNotesLinesControl, "Lines", "The tax of a line cannot be computed.");
    return false;
  }
  note.SetInt64("Total", total);
  return true;
}

// Null when the business has no credit note store; LoadRecorded turns that into "no such note".
// The recording path has already checked the store before it uses the folder.
const char* CreditNotesFolder(const LProfile& profile) {
  return profile.m_creditNotes ? profile.m_creditNotes->Folder() : nullptr;
}

// A customer named by a credit note that has none gets a record, as the window's save makes one.
// A customer on file is kept active, with the window's changes when it asked for them; the
// record action becomes its LastMethod.
bool EnsureCustomer(LProfile& profile, const LCreditNoteValues& values, const char* name, bool* created) {
  *created = false;
  // created becomes true just for a record made by this call, because RecordNewCreditNotes deletes
  // that customer again when a later step fails. For a customer on file the result is true whether
  // or not the update could be written, so a failed update does not stop the credit note.
  LDataRecord customer;
  if (customer.Load(profile.m_customers->Folder(), name)) {
    customer.SetString(kCustomerActive, "1");
    // With changes asked for, the salesperson is overwritten even by an empty text, whereas an
    // empty address leaves the stored one alone.
    if (values.saveCustomerChanges) {
      customer.SetString("SalesPerson", values.salesPerson.c_str());
      if (!values.address.IsEmpty()) customer.SetString("FullAddress", values.address.View());
    }
    // Values outside 1 to 4 mean there is no method to remember, and the stored one is kept.
    if (values.lastMethod >= 1 && values.lastMethod <= 4) customer.SetInt("LastMethod", values.lastMethod);
    (void)customer.Commit();
    return true;
  }
  // The balance starts at 0 and is moved later by AddToCustomerBalance. A first credit note of
  // 5000 leaves the new customer at -5000.
  customer.Bind(profile.m_customers->Folder(), name);
  if (!values.address.IsEmpty()) customer.SetString("FullAddress", values.address.View());
  customer.SetString("SalesPerson", values.salesPerson.c_str());
  customer.SetString("Active", "1");
  if (values.lastMethod >= 1 && values.lastMethod <= 4) customer.SetInt("LastMethod", values.lastMethod);
  customer.SetInt64(kCustomerBalance, 0);
  *created = customer.Commit();
  return *created;
}

// A draft made from an invoice gives the goods of its own lines back to stock when it is first
// saved, and says so in this field; every later save of it moves the stock by the change of its
// lines, recording it moves nothing more, and deleting it takes the goods out again. A recorded
// credit note always holds its lines' goods in stock.
constexpr const char kStockReturnedField[] = "StockReturned";

// A draft without the field reads as 0, so it counts as holding nothing. Callers that know the
// source invoice also test for it, since older drafts lack the field.
bool HoldsStock(const LCreditNoteRecord& draft) { return draft.GetInt(kStockReturnedField, 0) != 0; }

// Takes back what the draft number gave to stock: the moves kept for it, or, when it held stock
// (held) but kept no moves (a draft saved by an earlier version), the goods of its lines as stored
// (lines; keptAs the stored draft). False when a managed item could not be changed.
bool TakeBackDraftStock(LProfile& profile, const char* drafts, const char* number, bool held,
                        const LCreditNoteRecord& lines, const LDataRecord& keptAs) {
  // moved reports whether kept moves were found and reversed. If so, the lines must not be taken
  // out a second time. For a held draft of 3 pieces, kept moves take out the 3 and the function
  // ends; without them AdjustItemStock takes out the 3 from the stored lines. A draft that is not
  // held and has no moves changes nothing.
  bool moved = false;
  if (!TakeBackDocumentStock(profile, drafts, number, &moved)) return false;
  return moved || !held || AdjustItemStock(profile, lines, -1, &keptAs);
}

// A number found among the drafts is overwritten in place. An empty number, or that of a recorded
// credit note, leads to the second half, which creates a draft under a new number. Stock is moved
// after the draft is on file, so a draft that could not be saved moves none.
LOperationOutcome SaveDraftCreditNotes(LProfile& profile, LCreditNoteValues& values, const LCreditNoteRecord& built) {
  if (!profile.m_draftCreditNotes) return LOperationOutcome::Failed("The business is not open.");
  const char* drafts = profile.m_draftCreditNotes->Folder();
  LCreditNoteRecord draft;
  if (!values.number.IsEmpty() && draft.Load(drafts, values.number.c_str())) {
    // A draft made from the invoice by an older version says nothing, but gave its lines back.
    const bool held = HoldsStock(draft) || !values.sourceInvoice.IsEmpty();
    // The copy has to be made before the new values overwrite the draft, because it is the last
    // place that knows the old lines.
    LCreditNoteRecord before;
    if (held) before.CopyFields(draft);
    draft.CopyFields(built);
    draft.SetDraft(true);
    // The new values do not carry this mark, so it is written after the copy. Without it a later
    // deletion or recording would not know that the draft's goods are in stock.
    if (held) draft.SetString(kStockReturnedField, "1");
    if (!values.workingDraftOf.IsEmpty()) draft.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
    if (!draft.Commit()) return LOperationOutcome::Failed("The draft could not be saved.");
    // Taking back the old lines and adding the new ones gives the net change: a line going from 2
    // to 5 pieces moves stock by -2 and then +5, which is +3 in all.
    if (held) {
      // What it gave back leaves stock again: the moves kept for it, or its old lines where it kept none.
      (void)TakeBackDraftStock(profile, drafts, values.number.c_str(), true, before, draft);
      (void)AdjustItemStock(profile, draft, +1);
    }
    return LOperationOutcome::Saved();
  }
  // A recorded credit note saved as a draft becomes a new draft; the recorded one stays.
  LCreditNoteRecord fresh;
  fresh.CopyFields(built);
  fresh.SetDraft(true);
  // Only a draft made from an invoice returns goods when saved. Any other draft leaves stock alone
  // until it is recorded.
  const bool holds = !values.sourceInvoice.IsEmpty();
  if (holds) fresh.SetString(kStockReturnedField, "1");
  if (!values.workingDraftOf.IsEmpty()) fresh.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
  if (!AssignDraftNumber(&profile, LDocumentKind::kCreditNote, &fresh))
    return LOperationOutcome::Failed("The draft could not be saved.");
  // The caller gets the draft's number back, so that its next save finds this draft and does not
  // make another. The stock moves follow the numbering because TakeBackDraftStock later looks them
  // up by folder and number.
  values.number = fresh.Key();
  if (holds) (void)AdjustItemStock(profile, fresh, +1);
  return LOperationOutcome::Saved();
}

// The order is customer, number, ledger, note, balance. A failure in any of these undoes the ones
// before it and reports that nothing was recorded. After that the credit note stands: replacing
// the draft, moving stock and updating the order do not change the outcome.
LOperationOutcome RecordNewCreditNotes(LProfile& profile, LCreditNoteValues& values, LCreditNoteRecord& built,
                            const char* customer) {
  const char* notes = CreditNotesFolder(profile);
  bool created = false;
  if (!EnsureCustomer(profile, values, customer, &created))
    return LOperationOutcome::Failed("The customer could not be saved. Nothing was recorded.");
  // Deletes the customer only when this call created it. One that was on file before stays.
  auto undoCustomer = [&] {
    if (created) (void)LDeleteRecord(profile.m_customers->Folder(), customer);
  };
  built.SetDraft(false);
  if (!AssignRecordedNumber(&profile, LDocumentKind::kCreditNote, &built, nullptr)) {
    undoCustomer();
    return LOperationOutcome::Failed("The credit note could not be numbered. Nothing was recorded.");
  }
  // Copied out of the record because undoNote resets built before it deletes the file by this
  // number.
  const LShortString number(built.Key());
  LShortString error;
  auto undoNote = [&](const char* what) {
    built.Reset();
    (void)LDeleteRecord(notes, number.c_str());
    undoCustomer();
    LOperationOutcome failed = LOperationOutcome::Failed(what);
    return failed;
  };
  // Posting comes before the commit and the balance, so a refusal by the ledger leaves just the
  // numbered record and a newly made customer to remove. The ledger's own text is preferred when
  // it gives one.
  if (!PostSalesDocumentTransaction(profile, LDocumentKind::kCreditNote, built, values.userName.c_str(), error))
    return undoNote(error.IsEmpty() ? "The credit note could not be posted. Nothing was recorded." : error.c_str());
  const int64_t total = built.GetInt64("Total", 0);
  // A credit note lowers what the customer owes, hence the minus: a total of 12000 moves the
  // balance by -12000. The balance is tried only after a successful commit and is the last step
  // that can fail, so the undo never has a balance move to reverse; it takes out the transaction,
  // the note and a new customer.
  if (!built.Commit() || AddToCustomerBalance(profile, customer, -total) != LBalanceMove::kMoved) {
    (void)UnpostInvoiceTransaction(profile, built);
    return undoNote("The credit note could not be saved. Nothing was recorded.");
  }
  // The draft the window held is replaced by the recorded credit note. What it gave to stock is
  // taken back first (a draft made from the invoice, saying so or, of an older version, named
  // by the window that still shows the invoice), so that the note returns its own lines' goods once.
  LCreditNoteRecord draft;
  // values.number still holds the number the window was working under, not the one just assigned.
  // It must not be replaced before this lookup, or the draft would stay behind next to the
  // recorded note.
  const bool wasDraft = !values.number.IsEmpty() && profile.m_draftCreditNotes &&
                        draft.Load(profile.m_draftCreditNotes->Folder(), values.number.c_str());
  if (wasDraft) {
    LCreditNoteRecord stored;
    stored.CopyFields(draft);
    (void)TakeBackDraftStock(profile, profile.m_draftCreditNotes->Folder(), values.number.c_str(),
                             HoldsStock(draft) || !values.sourceInvoice.IsEmpty(), stored, draft);
    draft.Reset();
    // The draft number is released only when the draft's record is really gone.
    if (LDeleteRecord(profile.m_draftCreditNotes->Folder(), values.number.c_str()))
      ReleaseDraftNumber(&profile, LDocumentKind::kCreditNote);
  }
  (void)AdjustItemStock(profile, built, +1);
  if (!values.sourceOrder.IsEmpty()) (void)SetDocumentsStatus(profile, LDocumentKind::kOrder, values.sourceOrder.c_str(), 1);
  EnsureNamedRecord(profile, "SalesPerson", values.salesPerson.c_str());
  // From here on the caller works with the recorded number. RecordCreditNoteAndApply loads the
  // note by it, and a later save with it goes to RecordAgainCreditNotes.
  values.number = number;
  return LOperationOutcome::Saved();
}

LOperationOutcome RecordAgainCreditNotes(LProfile& profile, LCreditNoteValues& values, LCreditNoteRecord& stored,
                              const LCreditNoteRecord& built, const char* customer) {
  // Old customer and old total are read now, because the stored record is about to take the new
  // values and the balances at the end need both sides.
  LShortString oldCustomer, error;
  stored.GetString("Customer", "", oldCustomer);
  const int64_t oldTotal = stored.GetInt64("Total", 0), newTotal = built.GetInt64("Total", 0);
  // The note as it was serves twice: to post the old transaction again if the new one is refused,
  // and to take the old lines' goods out of stock.
  LCreditNoteRecord before;
  before.CopyFields(stored);
  // A failed removal is accepted only if the ledger holds no line under the note's reference and
  // date, which means there is nothing to take out. Otherwise posting again would leave two
  // transactions for one credit note.
  if (!UnpostInvoiceTransaction(profile, stored)) {
    LShortString reference, date;
    stored.GetString("JournalTxnRef", "", reference);
    stored.GetString("Date", "", date);
    if (!LedgerHoldsNoLineOf(profile, date.c_str(), reference.c_str()))
      return LOperationOutcome::Failed("The credit note's transaction could not be taken out of the ledger.");
  }
  // The values replace the record's fields; its applications and reference stay.
  for (const LDataField* field = built.FirstField(); field; field = field->m_next)
    if (field->IsLive()) stored.SetString(field->m_name, field->m_value.c_str());
  if (!PostSalesDocumentTransaction(profile, LDocumentKind::kCreditNote, stored, values.userName.c_str(), error)) {
    // Cut off from its storage, the record with the new values can no longer replace the note on
    // file. The old transaction is then posted again from the copy.
    stored.AttachStorage(nullptr);
    // Receives the text of the second posting, so that the user is shown why the new values were
    // refused.
    LShortString ignored;
    (void)PostSalesDocumentTransaction(profile, LDocumentKind::kCreditNote, before, values.userName.c_str(), ignored);
    return LOperationOutcome::Failed(error.IsEmpty() ? "The credit note could not be posted." : error.c_str());
  }
  if (!stored.Commit()) return LOperationOutcome::Failed("The credit note could not be saved.");
  // The old lines' goods leave stock again and the new lines' come back.
  (void)AdjustItemStock(profile, before, -1, &stored);
  (void)AdjustItemStock(profile, built, +1, &stored);
  // Needed before the balances move, since the note may now name a customer without a record. The
  // flag is not used, because nothing after this point is undone.
  bool created = false;
  (void)EnsureCustomer(profile, values, customer, &created);
  // Names differing only in case are the same customer. With an old total of 10000 and a new one
  // of 7500, the same customer's balance moves by 10000 - 7500 = +2500. If the customer changed,
  // the old one gets +10000 and the new one -7500. An unchanged total for the same customer writes
  // nothing.
  if (strcasecmp(oldCustomer.c_str(), customer) != 0) {
    (void)AddToCustomerBalance(profile, oldCustomer.c_str(), oldTotal);
    (void)AddToCustomerBalance(profile, customer, -newTotal);
  } else if (oldTotal != newTotal) {
    (void)AddToCustomerBalance(profile, customer, oldTotal - newTotal);
  }
  return LOperationOutcome::Saved();
}

// Sets the credit note's application to the invoice to amount (0 takes it off), through the one
// application routine of the payment links. Returns what is now applied.
int64_t SetApplication(LProfile& profile, LCreditNoteRecord& note, const char* invoiceNumber, int64_t amount) {
  // amount is the whole application wanted on the invoice, not an addition to it. Callers compare
  // the result with what they asked for; an invoice that cannot be loaded gives 0, which counts as
  // a failure for any other amount.
  LInvoiceRecord invoice;
  if (!profile.m_invoices || !invoice.Load(profile.m_invoices->Folder(), invoiceNumber)) return 0;
  if (amount == 0) {
    (void)RemoveCreditNoteFromInvoice(note, invoice, profile);
    return 0;
  }
  return ApplyCreditNoteToInvoice(note, invoice, amount, profile);
}

int64_t AppliedTo(LProfile& profile, LCreditNoteRecord& note, const char* invoice) {
  // The note keeps invoice numbers and applied amounts as two lists matched by position. The
  // callers read a result of 0 as "not applied to this invoice".
  LLongString numbers, amounts;
  note.GetInvoiceNumbers(numbers);
  CreditNoteInvoiceAmounts(&profile, note, amounts);
  return AmountInLists(numbers, amounts, invoice);
}

// Spreads the credit left over the list in order. Only what is newly applied to an invoice comes
// off what is left; an invoice already holding part of this credit keeps that part on top.
int64_t SpreadOverList(LProfile& profile, LCreditNoteRecord& note, const LInvoicePaymentList& list) {
  // With 10000 left and invoices owing 6000 and 8000, the first gets 6000, the second the
  // remaining 4000, and the result is 10000. The order of the list therefore decides who is paid.
  int64_t left = CreditNoteUnapplied(profile, note);
  int64_t applied = 0;
  for (const LInvoicePaymentEntry* e = list.First(); e && left > 0; e = e->next) {
    const bool refundCase = e->refunded > 0;
    const int64_t room = refundCase ? e->refunded : e->total - e->paid;
    const int64_t part = std::min(left, room);
    // Paid-up invoices have no room and are passed over, as are list entries whose invoice record
    // no longer exists.
    if (part <= 0 || !LRecordExists(profile.m_invoices->Folder(), e->number.c_str())) continue;
    const int64_t already = AppliedTo(profile, note, e->number.c_str());
    // SetApplication wants the full amount, so the new part is added to what this note already
    // gave. An invoice of 6000 with 1000 paid by this note has room for 5000 and is set to 6000.
    // For a refunded invoice the sign turns: nothing applied before and a part of 2000 give -2000.
    const int64_t wanted = refundCase ? already - part : already + part;
    // If the invoice did not take the wanted amount, the part is not counted as used and stays
    // available for the next invoice.
    if (SetApplication(profile, note, e->number.c_str(), wanted) != wanted) continue;
    left -= part;
    applied += part;
  }
  return applied;
}

bool LoadRecorded(LProfile& profile, const char* number, LCreditNoteRecord& note) {
  const char* folder = CreditNotesFolder(profile);
  // False for an empty number and for one that exists only as a draft, as drafts live in another
  // folder. RecordCreditNoteInSteps uses this to choose between recording anew and recording
  // again.
  return folder && number && *number && note.Load(folder, number);
}

}  // namespace

int64_t CreditNoteUnapplied(LProfile& profile, LCreditNoteRecord& creditNote) {
  LLongString amounts;
  // A total of 10000 with 6000 and 1500 applied leaves 2500. The figure is derived each time from
  // the note's lists, so it is current after each application.
  CreditNoteInvoiceAmounts(&profile, creditNote, amounts);
  return creditNote.GetInt64("Total", 0) - SumAmountList(amounts.c_str());
}

// Expects to run inside a store step, which both callers open around it. All checks and the
// building of the record come before the first write of the credit note itself.
static LOperationOutcome RecordCreditNoteInSteps(LProfile& profile, LCreditNoteValues& values,
                                                 const LAnswers& answers) {
  if (!profile.IsOpen() || !profile.m_creditNotes || !profile.m_customers)
    return LOperationOutcome::Failed("The business is not open.");
  LOperationOutcome outcome = Validate(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  LCreditNoteRecord built;
  if (!BuildCreditNote(profile, values, built, outcome)) return outcome;
  // Drafts leave here, before the posting accounts are checked, because they post nothing.
  if (values.saveAsDraft) return SaveDraftCreditNotes(profile, values, built);
  LShortString error, customer;
  // The text concerns the accounts and not one input, so no control or field is named.
  if (!CheckInvoicePostingAccounts(profile, built, error, true)) return RefuseCreditNotes(0, "", error.c_str());
  LTrimmedCopy(values.customer.c_str(), customer);
  LCreditNoteRecord stored;
  if (LoadRecorded(profile, values.number.c_str(), stored))
    return RecordAgainCreditNotes(profile, values, stored, built, customer.c_str());
  return RecordNewCreditNotes(profile, values, built, customer.c_str());
}

LOperationOutcome RecordCreditNote(LProfile& profile, LCreditNoteValues& values, const LAnswers& answers) {
  auto record = [&](LCreditNoteValues& recorded) {
    return LInOneStoreStep("The credit note could not be written to disk.",
                           [&] { return RecordCreditNoteInSteps(profile, recorded, answers); });
  };
  // Without a form base for this number there is nothing to compare the values with, and they are
  // recorded as they came. This is the way of a new credit note.
  if (!values.formBase.IsFor(values.number.c_str())) return record(values);
  // The form-edit lock is taken before the store step's.
  const bool draft = profile.m_draftCreditNotes && LRecordExists(profile.m_draftCreditNotes->Folder(), values.number.c_str());
  // The stored values are loaded again and only the fields the user changed are laid over them, so
  // another save's changes to other fields survive. The label just tells the messages whether a
  // draft or a recorded note is meant.
  return LSaveFormEdits(
      profile.DataFolder(), CreditNoteFormFields(), values.formBase, draft ? "draft credit note" : "credit note", values,
      [&](LCreditNoteValues& stored) { return LoadCreditNoteValues(profile, values.number.c_str(), stored); },
      [&](LCreditNoteValues& merged) {
        merged.formBase = LFormBase();
        const LOperationOutcome outcome = record(merged);
        // merged is a separate object. Recording a draft gives it a new number, which would be
        // lost to the caller without this copy.
        values.number = merged.number;
        return outcome;
      });
}

// The table is built once, on first use, and shared. OnPage gives the page's field where it
// differs from the window's control. The item lines count as one field: they are compared as text
// and copied as a whole, so a change to one line carries the entire list.
const std::vector<LFormField<LCreditNoteValues>>& CreditNoteFormFields() {
  using V = LCreditNoteValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Customer", {LFormBind(B::kTrimmedText, kInvoiceControlCustomer, &V::customer).OnPage(109)}),
      LFormBound<V>("Date", {LFormBind(B::kDate, kInvoiceControlDate, &V::date)}),
      LFormBound<V>("Salesperson", {LFormBind(B::kTrimmedText, 120, &V::salesPerson)}),
      LFormBound<V>("Tax", {LFormChoiceOf(123, &V::taxExempt)}),
      LFormBound<V>("Customer Address", {LFormBind(B::kMultiLine, 130, &V::address)}),
      LFormBound<V>("Comments", {LFormBind(B::kMultiLine, kInvoiceControlNotes, &V::notes).OnPage(155)}),
      LFormBound<V>("Private Comments", {LFormBind(B::kMultiLine, 156, &V::internalNotes)}),
      // The page has no deposit account: the account stays as stored.
      LFormBound<V>("Deposit Account", {LFormBind(B::kChoice, kInvoiceControlDeposit, &V::depositAccount).OnPage(-1)}),
      // The item lines are shown and read by each form itself.
      {"Items", [](const V& v, std::string& out) { LAppendLinesFormText(out, v.lines, -1); },
       [](V& to, const V& from) { to.lines = from.lines; }, {LFormSpanOf(&V::lines)}},
  };
  return fields;
}

LFormTableLayout CreditNoteFormLayout() {
  using V = LCreditNoteValues;
  // Lists the members that the field table leaves out. A member added to LCreditNoteValues belongs
  // either here or in CreditNoteFormFields.
  return LFormLayoutOf<V>("LCreditNoteValues", CreditNoteFormFields(),
                          {LFormSpanOf(&V::number), LFormSpanOf(&V::sourceOrder), LFormSpanOf(&V::sourceInvoice),
                           LFormSpanOf(&V::saveAsDraft), LFormSpanOf(&V::saveCustomerChanges),
                           LFormSpanOf(&V::lastMethod), LFormSpanOf(&V::userName), LFormSpanOf(&V::workingDraftOf),
                           LFormSpanOf(&V::formBase)});
}

// On false the values are untouched, as they are cleared only after the note was found. number
// must not point into values, because it is read again after the clearing.
bool LoadCreditNoteValues(LProfile& profile, const char* number, LCreditNoteValues& values) {
  LCreditNoteRecord note;
  if (!number || !*number || !FindCreditNoteByNumber(&profile, &note, number)) return false;
  LInvoiceValues read;
  ReadDocumentIntoValues(profile, note, read);
  values = LCreditNoteValues();
  values.number = number;
  LCopySalesDocumentHead(read, values);
  values.depositAccount = read.depositAccount;
  values.lines = std::move(read.lines);
  return true;
}

LOperationOutcome RecordCreditNoteAndApply(LProfile& profile, LCreditNoteValues& values, const LAnswers& answers,
                                           const char* invoiceNumber) {
  // Recording and applying share one step. The call goes to the inner function directly, so the
  // values' form base is not consulted here.
  return LInOneStoreStep("The credit note could not be written to disk.", [&] {
    LOperationOutcome outcome = RecordCreditNoteInSteps(profile, values, answers);
    if (!outcome.IsSaved() || values.saveAsDraft || !invoiceNumber || !*invoiceNumber) return outcome;
    LCreditNoteRecord note;
    LInvoiceRecord invoice;
    // A missing or draft invoice is no error: the credit note is recorded and keeps its whole
    // credit.
    if (!FindInvoiceByNumber(&profile, &invoice, invoiceNumber) || invoice.IsDraft() ||
        !LoadRecorded(profile, values.number.c_str(), note))
      return outcome;
    // The smaller of the two figures limits the application: a credit of 5000 against 3000 due
    // applies 3000 and leaves 2000 on the note. If nothing is due, nothing is applied and the
    // outcome stays saved.
    const int64_t amount = std::min(CreditNoteUnapplied(profile, note), InvoiceAmountDue(profile, invoice));
    if (amount > 0 && ApplyCreditNoteToInvoice(note, invoice, amount, profile) != amount)
      return LOperationOutcome::Failed("The credit note was recorded, but it could not be applied to the invoice.");
    return outcome;
  });
}

namespace {

// The recorded credit note number, its customer and the customer's invoices; false when the
// business holds no such recorded note.
bool LoadNoteWithInvoices(LProfile& profile, const char* number, LCreditNoteRecord& note, LShortString& customer,
                          LInvoicePaymentList& list) {
  if (!profile.IsOpen() || !LoadRecorded(profile, number, note)) return false;
  note.GetString("Customer", "", customer);
  list.LoadForCustomer(customer.c_str());
  return true;
}

}  // namespace

// Works in two passes. The first checks every row and collects the plan, the second writes it, so
// a refused row leaves no application half done. Each typed amount is the total this note shall
// give the invoice.
static LOperationOutcome ApplyCreditNoteInSteps(LProfile& profile, const char* number,
                                                const std::vector<LCreditApplication>& applications) {
  LCreditNoteRecord note;
  LShortString customer;
  LInvoicePaymentList list(&profile);
  if (!LoadNoteWithInvoices(profile, number, note, customer, list))
    return RefuseCreditNotes(kCreditNoteControl, "CreditNote", "You must select a credit note to apply.");
  // Read once before any change; newly is measured against it while the rows are checked.
  const int64_t credit = CreditNoteUnapplied(profile, note);
  struct Planned {
    LShortString invoice;
    int64_t amount;
  };
  std::vector<Planned> plan;
  int64_t newly = 0;
  for (const LCreditApplication& a : applications) {
    int64_t amount = 0;
    if (!LParseTypedAmount(profile, a.amount.c_str(), &amount))
      return RefuseCreditNotes(kCreditNotesInvoicesControl, "Applied", "Please enter a valid amount.");
    LShortString invoice;
    LTrimmedCopy(a.invoice.c_str(), invoice);
    const LInvoicePaymentEntry* e = list.Find(invoice.c_str());
    if (!e) return RefuseCreditNotes(kCreditNotesInvoicesControl, "Invoice", "This invoice is not one of the customer's invoices.");
    // Zero or less never reaches the plan, so this function cannot take an application off.
    // TakeCreditNoteOff does that.
    if (amount <= 0) {
      if (amount < 0) return RefuseCreditNotes(kCreditNotesInvoicesControl, "Applied", "You cannot apply a negative payment to an invoice.");
      continue;  // left at 0: an earlier application stays
    }
    const int64_t already = AppliedTo(profile, note, invoice.c_str());
    if (amount > e->total)
      return RefuseCreditNotes(kCreditNotesInvoicesControl, "Applied",
                    "You cannot apply an amount to an invoice which is greater than its original amount.");
    // Only the increase has to fit into what is still open. For an invoice of 10000 with 4000
    // paid, 1000 of it by this note, typing 6000 adds 5000 and fits into the open 6000; typing
    // 8000 adds 7000 and is refused.
    if (amount - already > e->total - e->paid)
      return RefuseCreditNotes(kCreditNotesInvoicesControl, "Applied", "You cannot apply an amount to a paid invoice.");
    // Lowering an application makes this negative: from 3000 to 1000 gives -2000, which frees
    // credit. The sum is tested row by row, so the freed credit helps only the rows after it.
    newly += amount - already;
    if (newly > credit)
      return RefuseCreditNotes(kCreditNotesInvoicesControl, "Applied",
                    "You cannot apply an amount to an invoice which is greater than the total payment received.");
    plan.push_back({invoice, amount});
  }
  for (const Planned& p : plan) {
    if (SetApplication(profile, note, p.invoice.c_str(), p.amount) != p.amount)
      return LOperationOutcome::Failed("The credit note could not be applied to every invoice.");
  }
  // Run after the last application, since each of them changes what the customer's invoices still
  // owe.
  UpdateCustomerOldestDue(&profile, customer.c_str());
  return LOperationOutcome::Saved();
}

LOperationOutcome ApplyCreditNote(LProfile& profile, const char* number,
                                  const std::vector<LCreditApplication>& applications) {
  return LInOneStoreStep("The credit note could not be written to disk.",
                         [&] { return ApplyCreditNoteInSteps(profile, number, applications); });
}

static LOperationOutcome SpreadCreditNoteInSteps(LProfile& profile, const char* number, int64_t* applied) {
  // Set first, so that a refused call reports 0. The pointer may be null.
  if (applied) *applied = 0;
  LCreditNoteRecord note;
  LShortString customer;
  LInvoicePaymentList list(&profile);
  if (!LoadNoteWithInvoices(profile, number, note, customer, list))
    return RefuseCreditNotes(kCreditNoteControl, "CreditNote", "You must select a credit note to apply.");
  const int64_t done = SpreadOverList(profile, note, list);
  if (applied) *applied = done;
  UpdateCustomerOldestDue(&profile, customer.c_str());
  return LOperationOutcome::Saved();
}

LOperationOutcome SpreadCreditNote(LProfile& profile, const char* number, int64_t* applied) {
  return LInOneStoreStep("The credit note could not be written to disk.",
                         [&] { return SpreadCreditNoteInSteps(profile, number, applied); });
}

static LOperationOutcome TakeCreditNoteOffInSteps(LProfile& profile, const char* number, const char* invoice) {
  LCreditNoteRecord note;
  if (!profile.IsOpen() || !LoadRecorded(profile, number, note))
    return RefuseCreditNotes(kCreditNoteControl, "CreditNote", "You must select a credit note to apply.");
  // Refused when there is nothing to take off, so a mistyped invoice number does not look like a
  // success.
  if (!invoice || AppliedTo(profile, note, invoice) == 0)
    return RefuseCreditNotes(kCreditNotesInvoicesControl, "Invoice", "The credit note is not applied to this invoice.");
  (void)SetApplication(profile, note, invoice, 0);
  LShortString customer;
  note.GetString("Customer", "", customer);
  UpdateCustomerOldestDue(&profile, customer.c_str());
  return LOperationOutcome::Saved();
}

LOperationOutcome TakeCreditNoteOff(LProfile& profile, const char* number, const char* invoice) {
  return LInOneStoreStep("The credit note could not be written to disk.",
                         [&] { return TakeCreditNoteOffInSteps(profile, number, invoice); });
}

static LOperationOutcome UndoCreditNoteApplicationsInSteps(LProfile& profile, const char* number) {
  LCreditNoteRecord note;
  if (!profile.IsOpen() || !LoadRecorded(profile, number, note))
    return RefuseCreditNotes(kCreditNoteControl, "CreditNote", "You must select a credit note to apply.");
  // A copy of the list, because each SetApplication below changes the note's own list while the
  // loop is still walking over it.
  LLongString numbers;
  note.GetInvoiceNumbers(numbers);
  for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next()) (void)SetApplication(profile, note, t.Field(), 0);
  // SetApplication does nothing for an invoice that cannot be loaded, so its entry would remain.
  // Emptying both lists together removes such entries and keeps numbers and amounts matched.
  note.SetString("InvoiceNumbers", "");
  note.SetString("InvoiceAmounts", "");
  if (!note.Commit()) return LOperationOutcome::Failed("The credit note could not be saved.");
  LShortString customer;
  note.GetString("Customer", "", customer);
  UpdateCustomerOldestDue(&profile, customer.c_str());
  return LOperationOutcome::Saved();
}

LOperationOutcome UndoCreditNoteApplications(LProfile& profile, const char* number) {
  return LInOneStoreStep("The credit note could not be written to disk.",
                         [&] { return UndoCreditNoteApplicationsInSteps(profile, number); });
}

int64_t ApplyCustomerCreditNotes(LProfile& profile, const char* customer) {
  int64_t applied = 0;
  ForEachCustomerCreditNote(profile, customer, [&](LCreditNoteRecord& note) {
    if (CreditNoteUnapplied(profile, note) <= 0) return;
    // Loaded afresh for each note, because the note before it may have paid some of the invoices.
    // A list kept from the first round would offer the same open amounts twice.
    LInvoicePaymentList list(&profile);
    list.LoadForCustomer(customer);
    applied += SpreadOverList(profile, note, list);
  });
  // Opens no store step and writes no customer data when nothing was applied.
  if (applied != 0) UpdateCustomerOldestDue(&profile, customer);
  return applied;
}

void TakeCustomerCreditNotesOff(LProfile& profile, const char* customer, LInvoiceRecord& invoice) {
  ForEachCustomerCreditNote(profile, customer, [&](LCreditNoteRecord& note) {
    // Works on the caller's loaded invoice. Going through SetApplication would load and change a
    // second copy, and the caller's record would then be out of date. The oldest due date is left
    // to the caller.
    if (AppliedTo(profile, note, invoice.Key()) != 0) (void)RemoveCreditNoteFromInvoice(note, invoice, profile);
  });
}

// One number may stand for a draft, a recorded note and a temporary one. All three places are
// tried, and the deletion succeeds if at least one held it.
static LOperationOutcome DeleteCreditNoteInSteps(LProfile& profile, const char* number) {
  if (!profile.IsOpen() || !number || !*number) return RefuseCreditNotes(0, "Number", "The credit note does not exist.");
  bool found = false;
  LCreditNoteRecord draft;
  if (profile.m_draftCreditNotes && draft.Load(profile.m_draftCreditNotes->Folder(), number)) {
    // A draft made from an invoice gave its goods back when it was saved: they leave stock again.
    LCreditNoteRecord stored;
    stored.CopyFields(draft);
    // Done before the draft is deleted, because its lines and mark are needed for it. If the goods
    // cannot be taken back, the draft stays.
    if (!TakeBackDraftStock(profile, profile.m_draftCreditNotes->Folder(), number, HoldsStock(draft), stored, draft))
      return LOperationOutcome::Failed("The stock the credit note draft gave back could not be taken back.");
    draft.Reset();
    found = LDeleteRecord(profile.m_draftCreditNotes->Folder(), number);
  }
  LCreditNoteRecord note;
  if (LoadRecorded(profile, number, note)) {
    // Read while the note is loaded; the customer is still needed after the record is reset and
    // deleted.
    LShortString reference, date, customer;
    note.GetString("JournalTxnRef", "", reference);
    note.GetString("Date", "", date);
    note.GetString("Customer", "", customer);
    // A note without a reference has no transaction to look for. With one, a failed removal stops
    // the deletion unless the ledger holds no line of it, so no posting is left without its
    // document.
    if (!reference.IsEmpty() && !UnpostInvoiceTransaction(profile, note) &&
        !LedgerHoldsNoLineOf(profile, date.c_str(), reference.c_str()))
      return LOperationOutcome::Failed("The credit note's transaction could not be taken out of the ledger.");
    (void)AddToCustomerBalance(profile, customer.c_str(), note.GetInt64("Total", 0));
    // Copied for the same reason as when undoing applications. They come off while the note still
    // exists, so that no invoice goes on counting credit from a deleted note.
    LLongString numbers;
    note.GetInvoiceNumbers(numbers);
    for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next()) (void)SetApplication(profile, note, t.Field(), 0);
    // The goods it brought back leave stock again.
    (void)AdjustItemStock(profile, note, -1);
    note.Reset();
    // The deletion stands left of the || so that it runs even when a draft was already found.
    found = LDeleteRecordedDocument(profile, LDocumentKind::kCreditNote, number) || found;
    UpdateCustomerOldestDue(&profile, customer.c_str());
  }
  if (profile.m_tempCreditNotes && profile.m_tempCreditNotes->Remove(number)) found = true;
  return found ? LOperationOutcome::Saved() : RefuseCreditNotes(0, "Number", "The credit note does not exist.");
}

LOperationOutcome DeleteCreditNote(LProfile& profile, const char* number) {
  return LInOneStoreStep("The credit note could not be written to disk.",
                         [&] { return DeleteCreditNoteInSteps(profile, number); });
}
