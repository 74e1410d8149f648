// The three template tables: names checked, listed, saved whole, loaded and deleted.
#include "business/ledger/transaction_templates.h"

#include <string.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

bool OpenTemplateTable(const LProfile& profile, LTemplateTable table, LShortString& folder) {
  // IsOpen is tested before the data store is used, so a closed profile gives false instead of
  // reaching through m_dataStore.
  return profile.IsOpen() && profile.m_dataStore->OpenTable(folder, LTemplateTableName(table));
}

void RowField(LShortString& name, const char* format, int n) { LFormatShortText(name, format, n); }

}  // namespace

const char* LTemplateTableName(LTemplateTable table) {
  switch (table) {
    case LTemplateTable::kPayments: return "TemplatePayments";
    case LTemplateTable::kReceipts: return "TemplateReceipts";
    case LTemplateTable::kJournal: return "TemplateJournal";
  }
  // Reached only by a value outside the enumeration, which is treated as the journal table.
  return "TemplateJournal";
}

LOperationOutcome LCheckTemplateName(const LProfile& profile, LTemplateTable table, const char* typed,
                                     const LAnswers& answers, LShortString& name) {
  // The typed text is trimmed in a long string, because copying it straight into the short name
  // could hide that it was too long.
  LLongString trimmed(typed ? typed : "");
  LTrim(trimmed);
  name = trimmed.View();
  if (name.IsEmpty()) return LOperationOutcome::Refused(102, "Name", "Please enter a name for this template.");
  // The length is taken from the long text; name may already be cut and would look acceptable. The
  // first character can be read because an empty name was refused above.
  bool unsafe = name.c_str()[0] == '.' || trimmed.Length() > LShortString::kMaxLength;
  for (const char* p = name.c_str(); *p; ++p)
    unsafe = unsafe || *p == '/' || *p == '\\' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f;
  LShortString folder, path;
  // The path is tried only for a name that passed the character tests. If no record path can be
  // formed from it, the name is refused with the same message.
  if (!unsafe && OpenTemplateTable(profile, table, folder)) unsafe = !LGetRecordFilePath(path, folder, name);
  if (unsafe)
    return LOperationOutcome::Refused(102, "Name",
                                      "A template name cannot begin with a dot or contain slashes or control "
                                      "characters, and must be short.");
  // Saved here means only that the name may be used. Nothing is written, and the caller still has
  // to call SaveTransactionTemplate.
  if (!LRecordExists(folder, name)) return LOperationOutcome::Saved();
  std::string text = std::string("The template \"") + name.c_str() + "\" already exists. Do you want to replace it?";
  LOperationOutcome outcome;
  // While the question is open, its outcome goes back to the caller, who calls again with the
  // answer. Once replacing has been answered, control falls through to Saved.
  if (LAskUnlessAnswered(answers, LQuestion::kReplaceTemplate, outcome, text.c_str(), "Template Exists", "&Replace",
                         "Cancel"))
    return outcome;
  return LOperationOutcome::Saved();
}

void ListTransactionTemplates(const LProfile& profile, LTemplateTable table, LStringList& names) {
  // Emptied first, so a table that cannot be opened gives an empty list and not the names of an
  // earlier call.
  names.RemoveAll();
  LShortString folder;
  if (!OpenTemplateTable(profile, table, folder)) return;
  LDataTableScan scan(folder);
  for (; scan.Record().IsBound(); scan.Next()) names.Add(scan.Record().Key());
}

bool LIsTemplateTableEmpty(const LProfile& profile, LTemplateTable table) {
  LShortString folder;
  if (!OpenTemplateTable(profile, table, folder)) return true;
  // Looking at the first record is enough, so the table is not read to its end. A table that
  // cannot be opened counts as empty.
  LDataTableScan scan(folder);
  return !scan.Record().IsBound();
}

bool SaveTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name,
                             const LTransactionTemplate& entry) {
  LShortString folder;
  if (!OpenTemplateTable(profile, table, folder) || !name || !*name) return false;
  LDataRecord record;
  // Loading the old record first lets its fields be deleted. Otherwise a template shrunk from five
  // rows to two would keep AppAccount3 to AppAccount5. The loop reads m_next after DeleteField, so
  // it relies on a deleted field staying in the list, no longer live.
  record.Get(folder, name);
  // Every field the record had goes, in the same save that writes the new ones.
  for (const LDataField* field = record.FirstField(); field; field = field->m_next)
    if (field->IsLive()) record.DeleteField(field->m_name);
  // Payments and receipts have a base account and amount; a journal template consists of its rows
  // alone, without tax fields.
  const bool cash = table != LTemplateTable::kJournal;
  if (cash) {
    record.SetString("BaseAccount", entry.baseAccount.c_str());
    record.SetInt64("BaseAmount", entry.baseAmount);
  }
  LShortString description;
  description = entry.description.View();
  record.SetString("Description", description.c_str());
  LShortString field;
  int n = 0;
  for (const LTemplateRow& row : entry.rows) {
    ++n;
    RowField(field, "AppAccount%d", n);
    record.SetString(field, row.account.c_str());
    if (cash) {
      RowField(field, "AppTax%d", n);
      // Only payments keep a tax name. A receipt row gets an empty AppTax field even if the caller
      // filled row.tax.
      record.SetString(field, table == LTemplateTable::kPayments ? row.tax.c_str() : "");
    }
    RowField(field, "AppAmount%d", n);
    record.SetInt64(field, row.amount);
  }
  // Loading depends on this count, not on which fields exist. Rows are numbered from 1, so three
  // rows give AppAccount1 to AppAccount3 and a count of 3, and no rows give 0.
  record.SetInt("ApplicationCount", n);
  return record.Commit();
}

bool LoadTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name,
                             LTransactionTemplate& entry) {
  // Reset before anything can fail, so after a false result the caller holds a blank template and
  // no rows of an earlier one.
  entry = LTransactionTemplate();
  LShortString folder;
  LDataRecord record;
  if (!OpenTemplateTable(profile, table, folder) || !name || !*name || !record.Load(folder, name)) return false;
  record.GetString("BaseAccount", "", entry.baseAccount);
  entry.baseAmount = record.GetInt64("BaseAmount", 0);
  record.GetLongString("Description", "", entry.description);
  const int count = record.GetInt("ApplicationCount", 0);
  LShortString field;
  // The count comes from a stored record, so the loop is capped at 10000 rows, and a zero or
  // negative count gives none. A row whose fields are missing still becomes a row, with empty
  // texts and amount 0.
  for (int n = 1; n <= count && n <= 10000; ++n) {
    LTemplateRow row;
    RowField(field, "AppAccount%d", n);
    record.GetString(field, "", row.account);
    // Read for every table: journal templates store no AppTax fields, so their rows come back with
    // an empty tax.
    RowField(field, "AppTax%d", n);
    record.GetString(field, "", row.tax);
    RowField(field, "AppAmount%d", n);
    row.amount = record.GetInt64(field, 0);
    entry.rows.push_back(row);
  }
  return true;
}

bool DeleteTransactionTemplate(const LProfile& profile, LTemplateTable table, const char* name) {
  LShortString folder;
  // The tests run from left to right, so LDeleteRecord is reached only with an open table and a
  // name that is not empty.
  return OpenTemplateTable(profile, table, folder) && name && *name && LDeleteRecord(folder, name);
}
