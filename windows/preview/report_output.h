#pragma once
// The outputs of a report shown in a window: its print preview, the print, the PDF and CSV files
// chosen in the save panel, the e-mail with the report as a PDF attachment and the fax, each made
// of the report as it stands (its rows in their present order), with the questions and refusals
// every report window shares. The report view window and the customer list's printed list use them.
//
// Main thread only.

#include "foundation/text/string.h"

class LProfile;
class LWindow;
struct LReportPrintJob;

enum class LReportOutput { kPreview, kPrint, kSavePdf, kSaveCsv, kEmail, kFax };

struct LReportOutputTexts {
  const char* kind = "Report";     // the preview's kind name
  const char* title = "";          // what the e-mail's subject and body name
  const char* subtitle = "";       // and which one
  const char* attachment = "";     // the e-mail attachment's name without ".pdf" (empty: the send's own)
  bool proposeFileName = false;    // the save panels propose LReportFileName of the title
};

// Makes one output of the job's report over owner. True when it was made (shown, printed, written,
// handed over); false when the user cancelled or it failed, a failure told in a message first: a
// file another program holds locked, a file that could not be written, an e-mail not sent (with the
// offer to open the e-mail settings).
bool LRunReportOutput(LWindow* owner, const LReportPrintJob& job, LReportOutput output,
                      const LReportOutputTexts& texts);

// The name the save panels propose for a report: "<company> <title>" (the company's Name of Misc
// "Company"), ".csv" added for a CSV file, cut to 49 bytes at a character boundary (so a long name
// may lose its extension, which the panel adds again), every "/" turned into "-" and every control
// byte (a line break of the title) into a blank.
void LReportFileName(const LProfile& profile, const char* title, bool csv, LShortString& out);
