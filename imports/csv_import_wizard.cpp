// The import wizard's pages as operations: the file check, the header row and the saved
// assignment, the checks of Import, the results.
#include "imports/csv_import_wizard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/files/csv.h"
#include "foundation/files/import_file_reader.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "imports/csv_import.h"

namespace {

// The section of the kind's settings: its name without a trailing '/'.
std::string Section(const LCsvImportTarget& target) {
  // The name is copied, so the target's own text stays as it is. One trailing '/' goes:
  // "CustomerCSVImport/" becomes "CustomerCSVImport". The empty test comes first because back() on
  // an empty string is undefined.
  std::string name = target.Name();
  if (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

}  // namespace

const char* LCsvFieldListTitle(const char* importName) {
  static const char* const kTitles[][2] = {
      {"CustomerCSVImport", "Customer Fields"},   {"SupplierCSVImport", "Import Fields"},
      {"ItemsCSVImport", "Item Fields"},          {"InvoicesCSVImport", "Invoice Fields"},
      {"OrdersCSVImport", "Order Fields"},        {"QuotesCSVImport", "Quote Fields"},
      {"TransactionCSVImport", "Transaction Fields"}, {"ReconcileCSVImport", "Transaction Fields"}};
  // Names are compared exactly, case included. A null name matches no entry and falls through to
  // "". The answers are string literals, so callers may keep the pointer.
  for (const auto& entry : kTitles) {
    if (importName && strcmp(importName, entry[0]) == 0) return entry[1];
  }
  return "";
}

LCsvImportWizardModel::LCsvImportWizardModel(LCsvImportTarget& target) : m_target(target) {
  // The input opens with the target's own first data row, "2" unless it was set otherwise, which
  // leaves row 1 to the headers.
  m_firstRowText = std::to_string(target.FirstDataRow());
}

std::string LCsvImportWizardModel::PrefilledFilePath() const {
  // Here the kind's name is a key inside the section "Settings" and is used unstripped; the
  // assignment lives in a section of its own, named by Section().
  LShortString path;
  (void)LGetSettingForUser(LSettingsUser::kCurrent, "Settings", m_target.Name(), "", &path);
  return path.c_str();
}

LCsvWizardAnswer LCsvImportWizardModel::SetFile(const char* path) {
  struct stat st;
  // A refused path leaves the target's earlier path in place, since SetFilePath comes after this
  // test.
  if (!path || !*path || stat(path, &st) != 0) {
    return LCsvWizardAnswer::Error("The file could not be found. Please select a different file.");
  }
  m_target.SetFilePath(path);
  return LCsvWizardAnswer::Ok();
}

void LCsvImportWizardModel::EnterMatchPage() {
  // Old assignments must go before RestoreAssignment, which skips every column that already feeds
  // a field. The headers go too: if the file cannot be read, the list stays empty and nothing is
  // restored.
  m_target.ClearAssignment();
  m_headers.clear();
  struct stat st;
  if (stat(m_target.FilePath(), &st) == 0 && S_ISREG(st.st_mode)) {
    LImportFileReader reader;
    if (reader.Open(m_target.FilePath(), LCsvImportTarget::kFileTimeoutMs) && reader.NextRecord()) {
      // Declared outside the loop because LCsvRecordText may answer a reference to it, and the
      // tokenizer works on that text until the last field.
      LLongString converted;
      for (LCsvFieldTokenizer fields(LCsvRecordText(reader.GetRecord(), converted)); !fields.AtEnd(); fields.Next()) {
        // An empty name is added as well: a header's index in m_headers is its column number, so
        // leaving one out would shift all columns after it.
        LShortString name(fields.Field());
        m_headers.emplace_back(name.c_str());
      }
    }
  }
  // Has to follow the reading of the headers, because saved columns are checked against their
  // number.
  RestoreAssignment();
}

void LCsvImportWizardModel::RestoreAssignment() {
  const std::string section = Section(m_target);
  LShortString text;
  if (!LGetSettingForUser(LSettingsUser::kCurrent, section.c_str(), "Count", "", &text)) return;
  const int count = atoi(text.c_str());
  // Two kinds of import may share a name and so a section (the bank statement's and the journal's
  // transactions): an assignment saved for another table of fields is not this one's.
  if (count != m_target.FieldCount()) return;
  // With four headers and 0=2, 1=-1, 2=2 saved, field 0 gets column 2, field 1 stays free and
  // field 2 is skipped because column 2 is taken.
  for (int field = 0; field < count; ++field) {
    const std::string key = std::to_string(field);
    if (!LGetSettingForUser(LSettingsUser::kCurrent, section.c_str(), key.c_str(), "", &text)) continue;
    const int column = atoi(text.c_str());
    // Drops the -1 of an unassigned field and any column this file lacks, such as a saved 5 when
    // the header row has four names.
    if (column < 0 || column >= static_cast<int>(m_headers.size())) continue;
    // A column that a field before it already took (the settings were edited) stays with that one.
    if (m_target.FieldOfColumn(column) >= 0) continue;
    m_target.Assign(field, column);
  }
}

void LCsvImportWizardModel::SaveAssignment() const {
  // The old section is deleted first. Otherwise keys of a longer table would stay behind: after a
  // change from 8 fields to 5, keys 5 to 7 would remain. The results are ignored, so settings that
  // cannot be written do not stop the import.
  const std::string section = Section(m_target);
  (void)LDeleteSettingsTree(LSettingsUser::kCurrent, section.c_str());
  (void)LCreateSettingParents(LSettingsUser::kCurrent, (section + "/Count").c_str());
  (void)LSetSettingForUser(LSettingsUser::kCurrent, section.c_str(), "Count",
                           std::to_string(m_target.FieldCount()).c_str());
  for (int field = 0; field < m_target.FieldCount(); ++field) {
    (void)LSetSettingForUser(LSettingsUser::kCurrent, section.c_str(), std::to_string(field).c_str(),
                             std::to_string(m_target.ColumnOfField(field)).c_str());
  }
}

std::vector<std::string> LCsvImportWizardModel::Choices(int field) const {
  std::vector<std::string> out;
  // An index outside the table gives an empty list, without even the placeholder. For a valid one,
  // headers that already feed a field are still offered; Assign is what refuses them.
  if (field < 0 || field >= m_target.FieldCount()) return out;
  out.emplace_back(kCsvClickToAssign);
  out.insert(out.end(), m_headers.begin(), m_headers.end());
  return out;
}

std::string LCsvImportWizardModel::AssignedHeader(int field) const {
  const int column = m_target.ColumnOfField(field);
  if (column < 0 || column >= static_cast<int>(m_headers.size())) return kCsvClickToAssign;
  return m_headers[column];
}

LCsvWizardAnswer LCsvImportWizardModel::Assign(int field, const char* header) {
  if (!header || !*header || std::string(header) == kCsvClickToAssign) return LCsvWizardAnswer::Ok();
  if (field < 0 || field >= m_target.FieldCount()) return LCsvWizardAnswer::Ok();
  int column = -1;
  // The choice arrives as text, so it is turned back into a column here: the first header with
  // exactly this text.
  for (size_t i = 0; i < m_headers.size(); ++i) {
    if (m_headers[i] == header) {
      column = static_cast<int>(i);
      break;
    }
  }
  if (column < 0) return LCsvWizardAnswer::Ok();
  if (m_target.FieldOfColumn(column) >= 0) {
    return LCsvWizardAnswer::Error("Please select other field as it is already assigned.", "Duplicate Assignment");
  }
  // Moves the field if it had a column: with field 0 on column 2, choosing column 3 leaves column
  // 2 free for others.
  m_target.Assign(field, column);
  return LCsvWizardAnswer::Ok();
}

void LCsvImportWizardModel::ClearAssignedHeaders() { m_target.ClearAssignment(); }

LCsvWizardAnswer LCsvImportWizardModel::Import(LWaitHandler& waiter) {
  const LCsvImportField* fields = m_target.Fields();
  const int count = m_target.FieldCount();
  bool anyAssigned = false;
  // Stops at the first required field without a column. When the table has a required field,
  // passing this loop means something is assigned, so the later "No selection" answer concerns
  // only tables without one.
  for (int field = 0; field < count; ++field) {
    if (m_target.IsFieldAssigned(field)) {
      anyAssigned = true;
    } else if (fields[field].required) {
      LShortString text;
      LFormatShortText(text, "Field \"%s\" must be assigned a header.", fields[field].label);
      return LCsvWizardAnswer::Error(text.c_str());
    }
  }
  for (int j = 0; j < count; ++j) {
    for (int k = j + 1; k < count; ++k) {
      const int column = m_target.ColumnOfField(j);
      // The test for column >= 0 keeps two unassigned fields, both -1, from counting as sharing an
      // input.
      if (column >= 0 && column == m_target.ColumnOfField(k)) {
        LLongString text;
        text.AssignText("Fields \"");
        text.Append(fields[j].label);
        text.Append("\" and \"");
        text.Append(fields[k].label);
        text.Append("\" have been assigned the same input. Please change one of these selections.");
        return LCsvWizardAnswer::Error(text.c_str());
      }
    }
  }
  if (!anyAssigned) {
    return LCsvWizardAnswer::Error(
        "No selection has been made. Please assign at least one file header to an input field.",
        "No CSV Field Entries");
  }
  // Comes before the starting row is checked, so the user's matching is remembered even when that
  // text is refused.
  SaveAssignment();
  // Reads leading digits only: "3rd" gives 3, while "abc" and an empty text give 0 and are refused
  // below, as is "-3".
  const int firstRow = LCsvWholeNumber(m_firstRowText.c_str());
  if (firstRow < 1) return LCsvWizardAnswer::Error("Please enter a positive number for the starting row.");
  m_target.SetFirstDataRow(firstRow);
  (void)m_target.RunImport(waiter);
  // Set however the run ended, also after a stop by the user or an unreadable file. The run's code
  // is dropped; the results page works from the target's counts, file error and log.
  m_ran = true;
  return LCsvWizardAnswer::Ok();
}

std::vector<std::string> LCsvImportWizardModel::ResultLines() const {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(m_target.SuccessfulRows()) + " successful imports");
  lines.push_back(std::to_string(m_target.FailedRows()) + " failed imports");
  // An empty FileError() means the file was read, and then no line is added.
  if (*m_target.FileError()) lines.emplace_back(m_target.FileError());
  if (m_target.Windows1252Rows() > 0) {
    lines.push_back(std::to_string(m_target.Windows1252Rows()) +
                    " rows were not UTF-8 text and were read as Windows-1252 text.");
  }
  const LStringList& log = m_target.ResultLog();
  for (uint64_t i = 0; i < log.Count(); ++i) lines.emplace_back(log[i]);
  return lines;
}

bool LCsvImportWizardModel::RequiredInformationMissing(const char* requiredText, LCsvWizardAnswer& message) const {
  // m_ran is needed because the count of successful rows is also 0 before any run. When the answer
  // is false, message is left untouched.
  if (!m_ran || m_target.SuccessfulRows() > 0) return false;
  message = LCsvWizardAnswer::Error(requiredText, "Required Information Missing");
  return true;
}
