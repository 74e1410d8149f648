// The outputs of a list's report table through the preview, the print panel, the save panel and
// the send jobs.
#include "preview/windows/report_output.h"

#include <cstdio>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "graphics/print.h"
#include "layout/report_pages.h"
#include "output/document_job.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "output/windows/document_sending.h"
#include "preview/windows/preview_launchers.h"
#include "reports/report_table.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// A report's send, run as LRunSendJob runs it.
struct ReportSend {
  // number and job point into locals of LRunReportOutput, which stay alive until LRunSendJob has
  // returned its result.
  LDocumentEmailRequest email;
  const char* number = "";
  const LReportPrintJob* job = nullptr;
  int pageType = 0;
};
// Matches the callback shape that the e-mail and fax senders take: job comes back as the
// LReportPrintJob stored in ReportSend. The last argument is ignored because the PDF is written
// from the job alone.
bool WriteReportOfSend(const void* job, const char* path, int) {
  return WriteReportPdfFile(*static_cast<const LReportPrintJob*>(job), path);
}
int EmailReportOf(LWaitHandler* wait, void* record) {
  const auto* send = static_cast<const ReportSend*>(record);
  return LEmailDocumentPdf(wait, send->email, WriteReportOfSend, send->job);
}
int FaxReportOf(LWaitHandler* wait, void* record) {
  const auto* send = static_cast<const ReportSend*>(record);
  return LFaxDocumentPdf(wait, send->number, send->pageType, WriteReportOfSend, send->job);
}

}  // namespace

void LRunReportOutput(LWindow* owner, LProfile& profile, const LReportTable& report, LReportOutput output,
                      const char* name) {
  LReportPrintJob job;
  job.business = &profile;
  job.report = &report;
  switch (output) {
    case LReportOutput::kPreview: (void)ShowReportPrintPreview(owner, job, false, name, false, false); return;
    case LReportOutput::kPrint: {
      LPrintSettings settings;
      LDocumentPrintSettings(GetReportPageType(job), &settings);
      ReportPageSource source(job);
      (void)LPrintDocumentPages(owner, &settings, &source);
      return;
    }
    case LReportOutput::kEmail:
    case LReportOutput::kFax: {
      // E-mail and fax share this branch; the flag picks the setting name, the dialog, the title
      // and the job function.
      const bool email = output == LReportOutput::kEmail;
      LShortString to;
      (void)LGetSetting("Settings", email ? "ReportEmail" : "ReportFax", "", &to);
      bool remember = true;
      LLongString comment;
      // Cancelling either dialog leaves before anything is stored or sent. The fax dialog takes no
      // comment, so comment stays empty for a fax.
      if (email ? !LAskEmailAddress(owner, &to, &remember, &comment, nullptr)
                : !LAskFaxNumber(owner, &to, &remember, nullptr))
        return;
      // Stored before the send, so the address or number is remembered even when sending fails.
      if (remember) (void)LSetCurrentUserSetting("Settings", email ? "ReportEmail" : "ReportFax", to.c_str());
      LShortString subject;
      LLongString body;
      BuildDocumentEmailMessage(profile, name, "", comment.c_str(), subject, body);
      ReportSend send;
      send.email.to = to.c_str();
      send.email.subject = subject.c_str();
      send.email.body = body.c_str();
      send.email.fileName = name;
      send.email.pageType = GetReportPageType(job);
      // to fills both the e-mail address and the fax number; only the job function chosen below
      // decides which of them is read.
      send.number = to.c_str();
      send.job = &job;
      send.pageType = send.email.pageType;
      // A result other than 0 is a failure. The && order matters: the question appears only after
      // a failed e-mail, and the settings open only when it is accepted.
      if (LRunSendJob(owner, email ? "Sending" : "Faxing", email ? EmailReportOf : FaxReportOf, &send) != 0 && email &&
          AskWithTwoButtons(owner ? owner->m_view : nullptr, "Open email settings now?", "Email Sending Failed", "Open",
                            "Cancel"))
        (void)LRunEmailSettingsDlg(owner);
      return;
    }
    case LReportOutput::kSavePdf:
    case LReportOutput::kSaveCsv: break;
  }
  // Both save kinds leave the switch with break and share the rest of the function.
  const bool pdf = output == LReportOutput::kSavePdf;
  LShortString folder;
  (void)LGetSetting("Settings", "SavePDFFolder", "", &folder);
  // A PDF starts in the folder remembered from the last one; a CSV, or a PDF with nothing
  // remembered, starts in Documents.
  if (!pdf || folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  char path[260] = {}, chosen[260];
  snprintf(chosen, sizeof chosen, "%s", folder.c_str());
  // Pairs of title and pattern, each ended by a zero character, with an empty string closing the
  // list. The embedded zeros are why these are arrays and not built with string functions.
  static constexpr char kPdfFilter[] = "PDF File\0*.pdf\0\0";
  static constexpr char kCsvFilter[] = "CSV File\0*.csv\0\0";
  if (!LAskSaveFilePath(owner ? owner->m_view : nullptr, path, pdf ? "Save As PDF" : "Save to CSV", chosen,
                        pdf ? kPdfFilter : kCsvFilter, pdf ? "pdf" : "csv"))
    return;
  // chosen goes in as the starting folder and is read back after the panel. It is kept for PDFs
  // only, and before the lock check, so a failed write still remembers it.
  if (pdf && chosen[0]) (void)LSetCurrentUserSetting("Settings", "SavePDFFolder", chosen);
  if (LIsFileLocked(path)) {
    LShowInfoMessage(owner, "The document is in use by another application and cannot be accessed",
                     pdf ? "Save to PDF" : "Save to CSV");
    return;
  }
  const bool written = pdf ? WriteReportPdfFile(job, path) : report.WriteCsvFile(path);
  if (!written) LShowErrorMessage(owner, "The file could not be written. Check that its folder can be written.");
}
