#pragma once
// The answer of a display-free operation (saving a customer, recording a document, applying a
// payment): what the window, the web page, the import or the test that called it must do next.
//
//   kSaved      the operation did what was asked;
//   kRefused    a field is wrong: `control` (the window's control ID) and `field` (the record
//               field or form name the web pages use) name it and `message` holds the text to
//               show there; nothing was written;
//   kQuestion   the operation needs the user's answer to `question` (text, title, two buttons,
//               or a list of `choices` for a question that offers more than two) before it goes
//               on; nothing was written. The caller asks, records the answer in the LAnswers it
//               passes and calls the operation again with the same values;
//   kCancelled  the user answered no to a question, or cancelled a running task before it
//               changed anything; nothing was written;
//   kFailed     a write failed part-way: `message` says what failed and `changed` lists every
//               record ("Table/key") that was written before it, so nothing is left unreported.
//
// A saved outcome may hand on a `followUp`: the output its record choice asks for (print, e-mail,
// PDF, preview, a payment), which the operation does not make itself; and `stockQueued` says stock
// changes were queued for the stock server, so the caller wakes the item synchronisation.
//
// Thread safety: a plain value; it belongs to the thread that holds it.

#include <cstdint>
#include <vector>

#include "foundation/store/record_file.h"
#include "foundation/text/string.h"

// The questions that operations ask. Each has its own number so that one LAnswers can carry the
// answers of several questions of one save.
enum class LQuestion : int32_t {
  kNone = 0,
  kChangeCustomerName,       // "Change Customer Name": Continue / Cancel
  kCustomerBalanceUpdate,    // "Customer Balance Update": Save (Recommended) / Discard
  kChangeSalesPersonName,    // "Change salesperson name": Continue / Cancel
  kReplaceCustomerGroup,     // "Confirm replace": Confirm replace / Cancel
  kSupplierBalanceUpdate,    // "Supplier Balance Update": Save (Recommended) / Discard
  kInvoicePaidCustomerChange,  // "Save invoice": Yes / No
  kInvoicePaidTotalChange,     // "Save invoice": Change / Cancel
  kInvoiceStockWarning,        // "Manage Items Inventory": Continue / Cancel
  kInvoiceCustomerName,        // "Save Customer": rename the customer / create a new one
  kInvoiceApplyCredit,         // "Payment Credit": Apply Credit / Don't Apply
  kInvoiceApplyPayments,       // "Payment Credit": Apply Payment / Don't Apply
  kRecordOldDate,            // "Wrong Date": Record / Cancel (a date more than a year ago)
  kOrderAlreadyInvoiced,     // "Record order": Record / Cancel (an invoiced sales order recorded again)
  kRecordOption,             // "Record Option": a choice of what recording does (the first use)
  kReplaceShipTo,            // "Warning: Customer Shipping Address Changed": Replace / No
  kRecordReconciled,         // "": Record / No (a reconciled transaction recorded again)
  kReplaceTemplate,          // "Template Exists": &Replace / Cancel
  kDeleteWithDocument,       // "Delete Journal Entry": Delete / Cancel (the document goes with it)
  kDeleteBudgets,            // "Delete Budget": Delete / Cancel
  kDeleteVehicles,           // "Delete Vehicle": Delete / Cancel
  kDeleteVehicleMileage,     // "Delete Associated Mileage": Delete / Cancel (the vehicle's trips go too)
  kDeleteTrips,              // "Delete Trip": Delete / Cancel
  kReconcileUnbalanced,      // "Unbalanced": Postpone / Continue (closed: Cancel)
  kCount
};

enum class LAnswer : int8_t { kUnasked = 0, kYes, kNo };

// The answers the caller has collected so far; every question starts unasked.
class LAnswers {
 public:
  LAnswer Get(LQuestion question) const {
    const auto i = static_cast<int32_t>(question);
    return i > 0 && i < kSlots ? m_answers[i] : LAnswer::kUnasked;
  }
  void Set(LQuestion question, bool yes) {
    const auto i = static_cast<int32_t>(question);
    if (i > 0 && i < kSlots) m_answers[i] = yes ? LAnswer::kYes : LAnswer::kNo;
  }
  bool IsYes(LQuestion question) const { return Get(question) == LAnswer::kYes; }
  // A question of choices: the ID of the row chosen (answered yes); Set(question, false) is the
  // question closed without a choice.
  void SetChoice(LQuestion question, int32_t choice) {
    Set(question, true);
    const auto i = static_cast<int32_t>(question);
    if (i > 0 && i < kSlots) m_choices[i] = choice;
  }
  // The row chosen, 0 while unasked or closed without a choice.
  int32_t Choice(LQuestion question) const {
    const auto i = static_cast<int32_t>(question);
    return IsYes(question) ? m_choices[i] : 0;
  }

 private:
  static constexpr int32_t kSlots = static_cast<int32_t>(LQuestion::kCount);
  LAnswer m_answers[kSlots] = {};
  int32_t m_choices[kSlots] = {};
};

// One row of a question of choices: its ID (the answer) and caption.
struct LOutcomeChoice {
  int32_t id = 0;
  LShortString caption;
};

// The output that a saved record choice leaves to its caller.
enum class LOutputFollowUp : int32_t { kNone, kPrint, kEmail, kSavePdf, kPreview, kTakePayment };

enum class LOutcomeKind : int32_t { kSaved, kRefused, kQuestion, kCancelled, kFailed };

struct LOperationOutcome {
  LOutcomeKind kind = LOutcomeKind::kSaved;
  int32_t control = 0;          // control ID of the field refused (0: none)
  const char* field = "";       // record field or form name of that field (a constant)
  LLongString message;          // refusal text, question text or failure text
  LQuestion question = LQuestion::kNone;
  LShortString title;           // title of a question
  LShortString yesButton;       // its two buttons
  LShortString noButton;
  LStringList changed;          // kFailed: the records written before the failure ("Table/key")
  std::vector<LOutcomeChoice> choices;  // kQuestion of choices: the rows in their order
  LOutputFollowUp followUp = LOutputFollowUp::kNone;  // kSaved: the output still to be made
  bool stockQueued = false;     // kSaved: stock changes were queued for the stock server

  bool IsSaved() const { return kind == LOutcomeKind::kSaved; }
  bool IsRefused() const { return kind == LOutcomeKind::kRefused; }
  bool IsQuestion() const { return kind == LOutcomeKind::kQuestion; }

  static LOperationOutcome Saved() { return LOperationOutcome(); }
  // heading: the title of the refusal's bubble ("" for none).
  static LOperationOutcome Refused(int32_t control, const char* field, const char* message, const char* heading = "") {
    LOperationOutcome outcome;
    outcome.kind = LOutcomeKind::kRefused;
    outcome.control = control;
    outcome.field = field;
    outcome.message.AssignText(message);
    outcome.title = heading;
    return outcome;
  }
  static LOperationOutcome Ask(LQuestion question, const char* text, const char* title, const char* yes,
                               const char* no) {
    LOperationOutcome outcome;
    outcome.kind = LOutcomeKind::kQuestion;
    outcome.question = question;
    outcome.message.AssignText(text);
    outcome.title = title;
    outcome.yesButton = yes;
    outcome.noButton = no;
    return outcome;
  }
  static LOperationOutcome Cancelled() {
    LOperationOutcome outcome;
    outcome.kind = LOutcomeKind::kCancelled;
    return outcome;
  }
  static LOperationOutcome Failed(const char* message) {
    LOperationOutcome outcome;
    outcome.kind = LOutcomeKind::kFailed;
    outcome.message.AssignText(message);
    return outcome;
  }
  // The failure of an operation whose store step could not be committed: message, then why the
  // store failed (LStoreStepFailure: a full disk, a folder that cannot be written ...), then where
  // the books are checked.
  static LOperationOutcome NotDurable(const char* message);
};

// Runs operation (a callable returning an LOperationOutcome) in one store step: everything it
// writes is journalled and made visible together at its end (see LRecordStoreStep), so a crash
// leaves all of it or none. Only a saved outcome commits; any other drops what the operation kept.
// A saved outcome whose step could not be made durable becomes
// LOperationOutcome::NotDurable(notDurable).
template <typename Operation>
LOperationOutcome LInOneStoreStep(const char* notDurable, Operation operation) {
  LRecordStoreStep step;
  LOperationOutcome outcome = operation();
  if (!outcome.IsSaved()) return outcome;
  if (!step.Commit()) return LOperationOutcome::NotDurable(notDurable);
  return outcome;
}

// The step of an operation that needs the answer to question: false when it was answered yes (go
// on); true with outcome kCancelled when it was answered no, or with the question (text, title,
// two buttons) while it is unasked.
inline bool LAskUnlessAnswered(const LAnswers& answers, LQuestion question, LOperationOutcome& outcome,
                               const char* text, const char* title, const char* yes, const char* no) {
  switch (answers.Get(question)) {
    case LAnswer::kYes: return false;
    case LAnswer::kNo: outcome = LOperationOutcome::Cancelled(); return true;
    case LAnswer::kUnasked: outcome = LOperationOutcome::Ask(question, text, title, yes, no); return true;
  }
  return false;
}
