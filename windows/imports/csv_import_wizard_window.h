#pragma once
// The CSV import wizard: three pages over LCsvImportWizardModel (imports/csv_import_wizard.h),
// which does what each page asks: the file, the matching of the file's header names to the
// kind's fields with the row the data begins on, and the results. The import runs in the
// progress window "Importing" when the match page's Next is pressed; its rows are saved in the
// target's store steps, so an import cut off keeps whole steps and loses none half-written.
//
// Main thread only.

class LCsvImportTarget;
class LProfile;
class LWindow;

// Control IDs of the pages.
namespace LCsvWizardIds {
enum : int {
  // File page: its heading, the file's label, input and browse button, the icon whose click tells
  // what a CSV file is, the text over the field list, and the list of the kind's import fields.
  kIntroHeading = 23600, kPath = 23602, kPathLabel = 23603, kBrowse = 23604, kIcon = 23609, kFieldListText = 23610,
  kIntroFields = 23612,
  // Match page.
  kMatchHeading = 24602, kFields = 24605, kClearAssigned = 24607, kFirstRow = 24611, kFirstRowLabel = 24612,
  // Results page.
  kResultsHeading = 25600, kResults = 25602,
};
// The match list's columns.
enum : int { kColField = 0, kColHeader = 1 };
}  // namespace LCsvWizardIds

// Runs the wizard for the target over the owner. When it was finished without a saved row, the
// critical message "Required Information Missing" with requiredText follows. True when it was
// finished (the import ran).
bool RunCsvImportWizard(LWindow* owner, LCsvImportTarget& target, const char* requiredText);

// The item list's Import Items from CSV.
bool RunItemCsvImport(LProfile& profile, LWindow* owner);

enum class LCsvDocumentKind;
// The document lists' import from CSV (the invoice list's Import Invoices from CSV; sales orders
// and quotes alike): the wizard over the kind's target, then, when stock ran short or low, the
// "CSV Import Warning" question whose Delete deletes the documents recorded beyond the stock. True
// when the wizard was finished.
bool RunDocumentCsvImport(LProfile& profile, LWindow* owner, LCsvDocumentKind kind);
