#pragma once
// The printed lists' outputs: a report table that a list window filled from its rows, previewed,
// printed after the print panel, saved as PDF or CSV, e-mailed or faxed as a PDF (the address or
// number remembered per user under "Settings"/ReportEmail and ReportFax when the user keeps the
// box ticked). A failed e-mail offers the e-mail settings.
//
// Main thread only.

class LProfile;
class LReportTable;
class LWindow;

enum class LReportOutput { kPreview, kPrint, kSavePdf, kSaveCsv, kEmail, kFax };

// name: the preview's kind and the e-mail's subject and file name ("Customer Report", "Journal").
void LRunReportOutput(LWindow* owner, LProfile& profile, const LReportTable& report, LReportOutput output,
                      const char* name);
