#pragma once
// Transaction templates: the account allocation of a cash payment (table TemplatePayments), a
// cash receipt (TemplateReceipts) or a journal entry (TemplateJournal) stored under a name, so a
// recurring transaction is loaded instead of typed. The name is the record key.
//
// A template is saved whole in one save: the fields of a template it replaces that it does not
// set (rows beyond its own count) are deleted in the same save, so a reader sees the old template
// or the new one. Names are what the user typed, trimmed; a name with a path separator, a leading
// dot or a control byte is refused, so a name can never reach outside the table's folder.
//
// Reentrant; a business belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

enum class LTemplateTable { kPayments, kReceipts, kJournal };
// "TemplatePayments", "TemplateReceipts" or "TemplateJournal".
const char* LTemplateTableName(LTemplateTable table);

struct LTemplateRow {
  LShortString account;  // account number
  LShortString tax;      // "Default", "None" or a tax name (payments only; empty otherwise)
  int64_t amount = 0;    // signed, DR positive
};

struct LTransactionTemplate {
  LShortString baseAccount;  // cash account number (payments and receipts)
  int64_t baseAmount = 0;    // the transaction's total (payments and receipts)
  LLongString description;   // the journal memo (at most 259 bytes stored)
  std::vector<LTemplateRow> rows;
};

// The OK of the Name Template dialog (control 102): name is the typed text; on kSaved it holds
// the name to save under. Refused: "Please enter a name for this template." for an empty name, and
// a name with '/', '\', a leading '.' or a control byte. A name that exists asks
// kReplaceTemplate ("Template Exists", "&Replace" / "Cancel").
LOperationOutcome LCheckTemplateName(const LProfile& profile, LTemplateTable table, const char* typed,
                                     const LAnswers& answers, LShortString& name);

// The template names of the table in table-scan order.
void ListTransactionTemplates(const LProfile& profile, LTemplateTable table, LStringList& names);
// True when the table holds no template.
bool LIsTemplateTableEmpty(const LProfile& profile, LTemplateTable table);
// Saves entry under name (checked by LCheckTemplateName), replacing a template of that name whole.
[[nodiscard]] bool SaveTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name,
                                           const LTransactionTemplate& entry);
// False when there is no template of that name.
[[nodiscard]] bool LoadTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name,
                                           LTransactionTemplate& entry);
// The Delete Template button after its question. False when there was none or it could not be removed.
bool DeleteTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name);
