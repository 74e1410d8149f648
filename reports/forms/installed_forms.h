#pragma once
// The report forms that installations carry: the ".qmf" files of the program's TemplateReports
// resource folder, copied into a business's TemplateReports folder. Runs on the caller's thread.

// The forms that an installation replaces at the first run of each program version, even where
// the business has a form of that name: "US_Form1120" and "US_Form1125_A".
extern const char* const kLReplacedInstalledForms[];
extern const unsigned kLReplacedInstalledFormCount;

// Copies every valid form file of installedFolder that dataFolder's TemplateReports folder lacks;
// when the folder's marker (".installed-version") does not hold version, the forms of the
// replaced list are copied over existing ones as well and the marker is written. Files are copied
// whole (a temporary file renamed into place). Returns the number of forms copied.
int LCopyInstalledForms(const char* installedFolder, const char* dataFolder, const char* version);
