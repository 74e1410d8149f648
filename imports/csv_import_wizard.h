#pragma once
// The CSV import wizard without its window: what its three pages do, as operations a window or a
// page calls in order.
//
//   1. SetFile           the file page's Next: the file must exist.
//   2. EnterMatchPage    reads the header row and puts back the assignment saved for the kind.
//      Assign / ClearAssignedHeaders, SetFirstDataRowText while the user matches.
//   3. Import            the checks of the Import button, saves the assignment, runs the import.
//   4. ResultLines       the results page; RequiredInformationMissing the message after it.
//
// The assignment is remembered per user in the settings section named after the kind (the
// target's name): "Count" and one key per field index with its column, -1 for none.
//
// Thread safety: belongs to the thread that shows the wizard.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/string.h"

class LCsvImportTarget;
class LWaitHandler;

// The text a field's header cell shows while it has no column.
inline constexpr const char* kCsvClickToAssign = "Click to assign";

// The wizard's window and page titles.
inline constexpr const char* kCsvWizardTitle = "CSV Import Wizard";
inline constexpr const char* kCsvFilePageTitle = "Select CSV for Import";
inline constexpr const char* kCsvMatchPageTitle = "Match Data Fields";
inline constexpr const char* kCsvResultsPageTitle = "CSV Import Results";
// The title of the match page's field list for an import kind's name ("CustomerCSVImport" gives
// "Customer Fields"); "" for a name no kind has.
const char* LCsvFieldListTitle(const char* importName);

// What a wizard step answers: ok, or a message for a bubble tip or message box with its title
// (empty for a bubble tip).
struct LCsvWizardAnswer {
  bool ok = true;
  std::string title;
  std::string message;
  static LCsvWizardAnswer Ok() { return {}; }
  static LCsvWizardAnswer Error(const char* message, const char* title = "") { return {false, title, message}; }
};

class LCsvImportWizardModel {
 public:
  // target must outlive the model.
  explicit LCsvImportWizardModel(LCsvImportTarget& target);

  // The text the file input opens with: the setting "Settings"/kind's name, empty when there is
  // none. The wizard only reads it.
  std::string PrefilledFilePath() const;

  // The file page: "The file could not be found. Please select a different file." unless the path
  // names an existing file (the target then takes the path).
  LCsvWizardAnswer SetFile(const char* path);

  // The match page becoming current: the assignment is cleared, the header names are read from
  // the file's first row (each cut to 259 bytes; none when the file cannot be read) and the saved
  // assignment of the kind is put back for every field whose column the header row has.
  void EnterMatchPage();
  const std::vector<std::string>& HeaderNames() const { return m_headers; }
  // The drop-down of a field's row: "Click to assign", then every header name.
  std::vector<std::string> Choices(int field) const;
  // The header cell of a field's row: its assigned header name or "Click to assign".
  std::string AssignedHeader(int field) const;

  // The user chose header for field. "Click to assign" and empty change nothing; a header that
  // already feeds a field (this one too) is refused with "Duplicate Assignment"; otherwise the
  // field takes it in place of its old one.
  LCsvWizardAnswer Assign(int field, const char* header);
  void ClearAssignedHeaders();

  // The "Data begins on row:" input as typed.
  void SetFirstDataRowText(const char* text) { m_firstRowText = text ? text : ""; }
  const std::string& FirstDataRowText() const { return m_firstRowText; }

  // The Import button: a required field without a column, two fields on one column, nothing
  // assigned or a first row below 1 is refused with the wizard's text and nothing runs; otherwise
  // the assignment is saved for the kind and the import runs with waiter (its result is in the
  // target's counts and log). The model then stands on the results page.
  LCsvWizardAnswer Import(LWaitHandler& waiter);
  bool HasRun() const { return m_ran; }

  // The results page's lines: "%d successful imports", "%d failed imports", then the target's
  // log; a file that could not be read adds its reason.
  std::vector<std::string> ResultLines() const;

  // After a finished wizard: true with the kind's message when no row was saved ("Required
  // Information Missing" and requiredText, such as "Please provide the following
  // information:\n\n1. Customer Name").
  bool RequiredInformationMissing(const char* requiredText, LCsvWizardAnswer& message) const;

 private:
  void SaveAssignment() const;
  void RestoreAssignment();

  LCsvImportTarget& m_target;
  std::vector<std::string> m_headers;
  std::string m_firstRowText;
  bool m_ran = false;
};
