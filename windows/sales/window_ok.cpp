// The OK of the document windows: the first-use choice and its rows, then the three windows in
// turn (invoice, sales order, quote), each mapping its method to the operation and follow-up.
#include "windows/sales/window_ok.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/ship_to.h"
#include "foundation/store/data_record.h"

namespace {

// Turns the OK of an invoice, order or quote window into one call that may ask, refuse, record or
// save. AskRecordOption first settles which method applies, offering a choice while the document
// kind is in its first use; the matching operation then runs on a copy of the values, and FinishOk
// ends the first use and attaches the output to make. No state is kept between calls except the
// FirstTimeUse setting: after a question the caller comes back with the same values and a fuller
// LAnswers, and the whole path runs again.
constexpr int32_t kChoiceBase = 2000;

const char* MiscName(LRecordOptionDocument document) {
  switch (document) {
    case LRecordOptionDocument::kInvoice: return kMiscInvoice;
    case LRecordOptionDocument::kOrder: return kMiscOrder;
    case LRecordOptionDocument::kQuote: return kMiscQuote;
  }
  // Reached only by a value outside the enum, which then uses the invoice record.
  return kMiscInvoice;
}

// Does its work quietly: if the Misc table cannot be opened or the commit fails, FirstTimeUse
// stays as it was and the choice is offered again at a later OK. The document's own outcome is not
// affected.
void EndFirstUse(LProfile& profile, LRecordOptionDocument document) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return;
  LDataRecord settings;
  settings.Get(misc.c_str(), MiscName(document));
  settings.SetString("FirstTimeUse", "0");
  (void)settings.Commit();
}

// The first-use step of an OK whose button is on plain Record (or Record and Preview). False when
// the OK goes on, *method then the chosen row's method (or the one it had, when no choice was
// offered); true with the question or kCancelled in outcome otherwise.
bool AskRecordOption(LRecordOptionDocument document, bool firstUse, const LAnswers& answers,
                     int32_t* method, LOperationOutcome& outcome) {
  const LAnswer answer = answers.Get(LQuestion::kRecordOption);
  // An answer already given is honoured even if the first use has ended in the meantime; only an
  // unasked choice is skipped.
  if (!firstUse && answer == LAnswer::kUnasked) return false;
  const std::vector<LOutcomeChoice> rows = RecordOptionChoices(document);
  if (answer == LAnswer::kNo) {
    // Returns true with kCancelled, which the callers tell apart from a pending question by
    // IsQuestion.
    outcome = LOperationOutcome::Cancelled();
    return true;
  }
  const int32_t chosen = answers.Choice(LQuestion::kRecordOption);
  for (const LOutcomeChoice& row : rows) {
    // The chosen ID must be among this kind's rows before it becomes a method. For an order, 2007
    // gives 7, the value of "Record and Save PDF"; 2010 is an invoice row, so for an order it
    // matches nothing and the choice is asked again.
    if (answer == LAnswer::kYes && row.id == chosen) {
      *method = chosen - kChoiceBase;
      return false;
    }
  }
  // Unasked, or a row this choice does not offer: the choice is (still) to be made.
  outcome = LOperationOutcome::Ask(LQuestion::kRecordOption, "What would you like to do:", "Record Option", "", "");
  outcome.choices = rows;
  return true;
}

// What the OK of any window does after its method ran: the first use ends (unless a question is
// pending), a saved document keeps "Same as billing" and hands on its output.
void FinishOk(LProfile& profile, LRecordOptionDocument document, bool firstUse, bool sameAsBilling,
              LOutputFollowUp followUp, LOperationOutcome& outcome) {
  // The operation is still waiting for an answer, so the first use stays on in case the user gives
  // up here.
  if (outcome.IsQuestion()) return;
  // A refused or failed operation ends the first use too; only the steps below need a save.
  if (firstUse) EndFirstUse(profile, document);
  if (!outcome.IsSaved()) return;
  (void)RememberSameAsBilling(sameAsBilling);
  outcome.followUp = followUp;
}

// Plain record, draft and recurring fall to the default: they have no output to make.
LOutputFollowUp InvoiceFollowUp(LInvoiceRecordMethod method) {
  switch (method) {
    case LInvoiceRecordMethod::kPrint: return LOutputFollowUp::kPrint;
    case LInvoiceRecordMethod::kEmail: return LOutputFollowUp::kEmail;
    case LInvoiceRecordMethod::kWithPayment: return LOutputFollowUp::kTakePayment;
    case LInvoiceRecordMethod::kPreview: return LOutputFollowUp::kPreview;
    case LInvoiceRecordMethod::kPdf: return LOutputFollowUp::kSavePdf;
    default: return LOutputFollowUp::kNone;
  }
}

// Counterpart of InvoiceFollowUp for orders and quotes, which have no payment step.
LOutputFollowUp SalesFollowUp(LSalesExitAction action) {
  switch (action) {
    case LSalesExitAction::kRecordAndPrint: return LOutputFollowUp::kPrint;
    case LSalesExitAction::kRecordAndEmail: return LOutputFollowUp::kEmail;
    case LSalesExitAction::kRecordAndPdf: return LOutputFollowUp::kSavePdf;
    case LSalesExitAction::kRecordAndPreview: return LOutputFollowUp::kPreview;
    default: return LOutputFollowUp::kNone;
  }
}

using LSalesOperation = LOperationOutcome (*)(LProfile&, const LSalesDocumentValues&, const LAnswers&,
                                             LSalesDocumentResult&);

// The OK shared by the sales order and quote windows; record is RecordSalesOrder or RecordQuote,
// which carry out every exit action themselves.
LOperationOutcome SalesWindowOk(LProfile& profile, LRecordOptionDocument document, const LSalesDocumentValues& values,
                                const LAnswers& answers, LSalesDocumentResult& result, LSalesOperation record) {
  // Cleared first, so a question or a cancelled choice cannot leave the result of an earlier call
  // behind.
  result = LSalesDocumentResult();
  // A window kept on its old tax rates closes without a choice: nothing is written.
  if (values.useOldTaxRates) return record(profile, values, answers, result);
  // Read once, before anything is recorded, and passed on to FinishOk, so the whole OK works from
  // the same answer.
  const bool firstUse = IsRecordOptionFirstUse(profile, document);
  // Held as a plain integer because AskRecordOption serves both the invoice method and the exit
  // action.
  int32_t action = int32_t(values.exitAction);
  LOperationOutcome outcome;
  // Any other exit action is already a definite choice; AskRecordOption is then not called and
  // action keeps its value.
  if ((values.exitAction == LSalesExitAction::kRecord || values.exitAction == LSalesExitAction::kRecordAndPreview) &&
      AskRecordOption(document, firstUse, answers, &action, outcome)) {
    // Closing the choice without picking a row also ends the first use, so the next plain Record
    // goes straight to recording.
    if (!outcome.IsQuestion()) EndFirstUse(profile, document);
    return outcome;
  }
  // The chosen action goes into a copy, so the caller's values stay fit for the next call.
  LSalesDocumentValues chosen(values);
  chosen.exitAction = LSalesExitAction(action);
  outcome = record(profile, chosen, answers, result);
  // The output follows the chosen action, not the button's. With the button on Record and row 2001
  // picked, action becomes 1 and the document is handed on for printing.
  FinishOk(profile, document, firstUse, values.sameAsBilling, SalesFollowUp(chosen.exitAction), outcome);
  return outcome;
}

}  // namespace

// The IDs belong to one kind of document only: 2005 is "Record" for an invoice but "Save as Draft"
// for an order or quote. A row's ID must be 2000 plus the value of that kind's method or exit
// action. Quotes have no recurring row, so 2006 is not accepted for them.
std::vector<LOutcomeChoice> RecordOptionChoices(LRecordOptionDocument document) {
  struct Row {
    int32_t id;
    const char* caption;
  };
  static constexpr Row kInvoiceRows[] = {{2005, "Record"},
                                         {2002, "Email Invoice to Email Address"},
                                         {2001, "Print to Printer"},
                                         {2010, "Record and Save PDF"},
                                         {2004, "Apply payment"},
                                         {2007, "Save as Recurring"},
                                         {2006, "Save as Draft"},
                                         {2008, "Record and Preview"}};
  static constexpr Row kOrderRows[] = {{2004, "Record"},           {2002, "Email Order to Email Address"},
                                       {2001, "Print to Printer"}, {2007, "Record and Save PDF"},
                                       {2006, "Save as Recurring"}, {2005, "Save as Draft"},
                                       {2008, "Record and Preview"}};
  static constexpr Row kQuoteRows[] = {{2004, "Record"},           {2002, "Email Quote to Email Address"},
                                       {2001, "Print to Printer"}, {2007, "Record and Save PDF"},
                                       {2005, "Save as Draft"},    {2008, "Record and Preview"}};
  std::vector<LOutcomeChoice> choices;
  // Generic because the three tables differ in length (8, 7 and 6 rows); taking the array by
  // reference keeps its size for the loop.
  auto add = [&](const auto& rows) {
    for (const Row& row : rows) {
      LOutcomeChoice choice;
      choice.id = row.id;
      choice.caption = row.caption;
      choices.push_back(choice);
    }
  };
  switch (document) {
    case LRecordOptionDocument::kInvoice: add(kInvoiceRows); break;
    case LRecordOptionDocument::kOrder: add(kOrderRows); break;
    case LRecordOptionDocument::kQuote: add(kQuoteRows); break;
  }
  return choices;
}

bool IsRecordOptionFirstUse(LProfile& profile, LRecordOptionDocument document) {
  LDataRecord settings;
  // An unreadable or missing record counts as first use, as does a record without the field, so a
  // new business is offered the choice with nothing set up beforehand.
  if (!LReadMiscRecord(profile, MiscName(document), settings)) return true;
  return settings.GetBool("FirstTimeUse", true);
}

// ---- Invoices -----------------------------------------------------------------------------------

LOperationOutcome InvoiceWindowOK(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                  LInvoiceResult& result) {
  result = LInvoiceResult();
  using Method = LInvoiceRecordMethod;
  // Tests the button's method before any choice is offered. A refusal here returns ahead of
  // FinishOk and so leaves FirstTimeUse as it was.
  if (values.method != Method::kDraft && values.depositAccount == "-- Create a new account --")
    return LOperationOutcome::Refused(kInvoiceControlDeposit, "DepositAccount", "Please select the account for the payment");
  const LRecordOptionDocument document = LRecordOptionDocument::kInvoice;
  const bool firstUse = IsRecordOptionFirstUse(profile, document);
  int32_t method = int32_t(values.method);
  LOperationOutcome outcome;
  // Unlike orders and quotes, invoices have a third method that brings up the choice: applying a
  // payment.
  if ((values.method == Method::kWithPayment || values.method == Method::kRecord || values.method == Method::kPreview) &&
      AskRecordOption(document, firstUse, answers, &method, outcome)) {
    if (!outcome.IsQuestion()) EndFirstUse(profile, document);
    return outcome;
  }
  LInvoiceValues chosen(values);
  chosen.method = Method(method);
  // Switches on the chosen method, which may differ from the button's. SaveInvoiceAsDraft is not
  // given the answers, while the other two operations are, since their questions come back through
  // them.
  switch (chosen.method) {
    case Method::kDraft: outcome = SaveInvoiceAsDraft(profile, chosen, result); break;
    case Method::kRecurring: outcome = SaveInvoiceAsRecurring(profile, chosen, answers, result); break;
    case Method::kPrint:
    case Method::kEmail:
    case Method::kWithPayment:
    case Method::kRecord:
    case Method::kPreview:
    case Method::kPdf: outcome = RecordInvoice(profile, chosen, answers, result); break;
    // A value outside the known methods is refused with no control and no text, and nothing is
    // recorded.
    default: outcome = LOperationOutcome::Refused(0, "RecordMethod", ""); break;
  }
  // Worked out before the result is looked at; FinishOk passes it on only when the outcome is
  // saved.
  const LOutputFollowUp followUp = InvoiceFollowUp(chosen.method);
  FinishOk(profile, document, firstUse, values.sameAsBilling, followUp, outcome);
  return outcome;
}

// ---- Sales orders and quotes --------------------------------------------------------------------

LOperationOutcome SalesOrderWindowOK(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                     LSalesDocumentResult& result) {
  // The document kind selects the settings record and the choice rows, the function does the
  // recording; the two must be of the same kind.
  return SalesWindowOk(profile, LRecordOptionDocument::kOrder, values, answers, result, RecordSalesOrder);
}

LOperationOutcome QuoteWindowOK(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                LSalesDocumentResult& result) {
  return SalesWindowOk(profile, LRecordOptionDocument::kQuote, values, answers, result, RecordQuote);
}
