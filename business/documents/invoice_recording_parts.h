#pragma once
// The parts that the sources of an invoice's recording (invoice_recording.cpp, invoice_lines.cpp,
// invoice_record_building.cpp, invoice_recording_checks.cpp, invoice_drafts.cpp, invoice_pay_now.cpp)
// share. Nothing outside business/documents includes it.
//
// Those sources use its names unqualified (using namespace linvoice_recording), so a name added here
// must not be one that another source of business keeps to itself.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/text/string.h"

class LDocumentRecord;

namespace linvoice_recording {

constexpr double kMostQuantity = 1e12;  // beyond this a line amount cannot be formed exactly

// The name a posting carries: the one the caller gave, else the desktop user's login name.
const char* PostingUser(const char* userName);

LOperationOutcome RefuseInvoiceRecording(int32_t control, const char* field, const char* message, const char* heading = "");

// A number typed with the business's symbols: the thousands symbols, which must stand between
// groups of three digits of the whole part, are taken out, the decimal symbol read as '.', and the
// whole text must be one finite number. Empty (or blank) text is 0.
bool ReadTypedNumber(const LProfile& profile, const char* text, double* value);

enum class LMoneyRead { kOk, kNotAmount, kTooLarge };

// A money text in minor units; digits receives the decimals it was written with (at least the
// currency digits). Empty text is 0.
LMoneyRead ReadTypedMoney(const LProfile& profile, const char* text, int64_t* amount, int* digits);

// The tax choice of a line's tax name: "Default" and empty are 0, an unknown name is "None" (1).
int LineTaxChoice(const LDataRecord& tax, const char* name);

// The stock a line may still take: the item's Quantity plus what the stored invoice held of it.
struct LManagedItem {
  bool managed = false;
  bool hasQuantity = false;
  double quantity = 0;
  double warnQuantity = 0;
  LShortString description;
};

bool ReadManagedItem(const LProfile& profile, const char* code, LManagedItem& out);

double StoredQuantityOf(const LDocumentRecord* stored, const char* code);

double QuantityInLines(const LProfile& profile, const std::vector<LInvoiceLine>& lines, const char* code);

// The question of an answer still unasked; a no ends with kCancelled.
bool PendingQuestion(const LAnswers& answers, LQuestion question, LOperationOutcome& outcome, const char* text,
                     const char* title, const char* yes, const char* no);

// The recorded number a typed text gives: the stored NumberPrefix followed by its decimal value;
// with typedIsKey the text itself.
void TypedInvoiceNumber(const LProfile& profile, const LInvoiceValues& values, LShortString& out);

bool InvoiceRecordingCustomerExists(const LProfile& profile, const char* name);

// The refusal of a recording that failed part-way: its store step drops what it kept.
LOperationOutcome RecordingFailed(const char* what);

// Runs save over values merged with the stored document of the table folder (may be null) when
// values carry a form base for it (LSaveFormEdits). Without a base, or when the document is not
// on file, save runs over values as they are.
template <class Save>
LOperationOutcome SaveFormEdits(LProfile& profile, const LInvoiceValues& values, const char* table, const char* what,
                                Save save) {
  if (!table || !values.formBase.IsFor(values.number.c_str()) || !LRecordExists(table, values.number.c_str()))
    return save(values);
  return LSaveFormEdits(
      profile.DataFolder(), DocumentFormFields(), values.formBase, what, values,
      [&](LInvoiceValues& stored) { return LoadInvoiceValues(profile, values.number.c_str(), stored); }, save);
}

}  // namespace linvoice_recording
