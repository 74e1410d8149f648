// The outputs of a shown report: the file names, then the one operation with its six outputs.
#include "windows/preview/report_output.h"

#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "graphics/print.h"
#include "layout/report_pages.h"
#include "output/document_job.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "reports/report_table.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"

namespace {

// Bundles what the e-mail and fax tasks need behind the single untyped pointer a send job carries.
// number and job are borrowed, so their owners must outlive the send.
struct ReportSend {
  LDocumentEmailRequest email;
  const char* number = "";
  const LReportPrintJob* job = nullptr;
  int pageType = 0;
};

// Adapts WriteReportPdfFile to the callback the senders expect. The pointer must be an
// LReportPrintJob, as the cast cannot check it; the last argument is not needed here.
bool WriteReportOutput(const void* job, const char* path, int) {
  return WriteReportPdfFile(*static_cast<const LReportPrintJob*>(job), path);
}
// Runs as the send task: record is the ReportSend built in Send, and the result goes back through
// LRunSendJob, where 0 means success.
int EmailReportOf(LWaitHandler* wait, void* record) {
  const auto* send = static_cast<const ReportSend*>(record);
  return LEmailDocumentPdf(wait, send->email, WriteReportOutput, send->job);
}
int FaxReportOf(LWaitHandler* wait, void* record) {
  const auto* send = static_cast<const ReportSend*>(record);
  return LFaxDocumentPdf(wait, send->number, send->pageType, WriteReportOutput, send->job);
}

// The page type of the report picks the print settings, and the page source draws from job, which
// has to stay alive until printing returns.
bool Print(LWindow* owner, const LReportPrintJob& job) {
  LPrintSettings settings;
  LDocumentPrintSettings(GetReportPageType(job), &settings);
  ReportPageSource source(job);
  return LPrintDocumentPages(owner, &settings, &source);
}

// The e-mail or the fax: the address or number asked for (the last one proposed, kept when the
// user leaves "Remember" on), the texts, and the send as a progress task.
bool Send(LWindow* owner, const LReportPrintJob& job, bool email, const LReportOutputTexts& texts) {
  // E-mail and fax remember their last recipient under separate settings.
  const char* key = email ? "ReportEmail" : "ReportFax";
  LShortString to;
  (void)LGetSetting("Settings", key, "", &to);
  bool remember = true;
  LLongString comment;
  if (email ? !LAskEmailAddress(owner, &to, &remember, &comment, nullptr) : !LAskFaxNumber(owner, &to, &remember, nullptr))
    return false;
  // Stored before the send starts, so the recipient is proposed again even when sending fails.
  if (remember) (void)LSetCurrentUserSetting("Settings", key, to.c_str());
  LShortString subject;
  LLongString body;
  // The message is built for a fax too, although FaxReportOf uses just the number, page type and
  // job. A fax has no comment, so that text is empty.
  BuildDocumentEmailMessage(*job.business, texts.title, texts.subtitle, comment.c_str(), subject, body);
  ReportSend send;
  // These pointers lead into the local strings above, which must not change or go out of scope
  // before LRunSendJob returns.
  send.email.to = to.c_str();
  send.email.subject = subject.c_str();
  send.email.body = body.c_str();
  send.email.fileName = texts.attachment;
  send.email.pageType = GetReportPageType(job);
  send.number = to.c_str();
  send.job = &job;
  send.pageType = send.email.pageType;
  if (LRunSendJob(owner, email ? "Sending" : "Faxing", email ? EmailReportOf : FaxReportOf, &send) == 0) return true;
  // Offered after a failed e-mail, not a fax. Opening the settings does not retry, so the result
  // is false either way.
  if (email && AskWithTwoButtons(owner ? owner->m_view : nullptr, "Open email settings now?", "Email Sending Failed",
                                 "Open", "Cancel"))
    LRunEmailSettingsDlg(owner);
  return false;
}

// A PDF starts in the folder PDFs were last saved in (which it then becomes), a CSV file in the
// Documents folder.
bool SaveFile(LWindow* owner, const LReportPrintJob& job, bool pdf, const LReportOutputTexts& texts) {
  LShortString folder;
  if (pdf) (void)LGetSetting("Settings", "SavePDFFolder", "", &folder);
  // Reached for every CSV file, and for a PDF while no folder has been remembered.
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  std::string path;
  std::string chosen;
  if (texts.proposeFileName) {
    LShortString name;
    LReportFileName(*job.business, texts.title, !pdf, name);
    path = name.c_str();
  }
  chosen = folder.c_str();
  // Each filter is a label and a pattern separated by a null, with an extra null to end the list;
  // a plain C string copy would stop after the label.
  static constexpr char kPdfFilter[] = "PDF File\0*.pdf\0\0";
  static constexpr char kCsvFilter[] = "CSV File\0*.csv\0\0";
  if (!LAskSaveFilePath(owner ? owner->m_view : nullptr, &path, pdf ? "Save As PDF" : "Save to CSV", &chosen,
                        pdf ? kPdfFilter : kCsvFilter, pdf ? "pdf" : "csv"))
    return false;
  // Remembered as soon as the user confirms, so the folder is kept even if the file then proves
  // locked or cannot be written.
  if (pdf && chosen[0]) (void)LSetCurrentUserSetting("Settings", "SavePDFFolder", chosen.c_str());
  // Checked before writing, so that a file open elsewhere gets its own message instead of the
  // general one about the folder.
  if (LIsFileLocked(path.c_str())) {
    LShowInfoMessage(owner, "The document is in use by another application and cannot be accessed",
                     pdf ? "Save to PDF" : "Save to CSV");
    return false;
  }
  const bool written = pdf ? WriteReportPdfFile(job, path.c_str()) : job.report->WriteCsvFile(path.c_str());
  if (!written) LShowErrorMessage(owner, "The file could not be written. Check that its folder can be written.");
  return written;
}

}  // namespace

// Joins company name and title, with a null title counting as empty. For a PDF no extension is
// added; SaveFile hands "pdf" to the save panel instead. A company "A/B Ltd" with the title
// "Sales" gives "A-B Ltd Sales".
void LReportFileName(const LProfile& profile, const char* title, bool csv, LShortString& out) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LShortString name;
  company.GetString("Name", "", name);
  LFormatToBuffer(out.Buffer(), LShortString::kSize, csv ? "%s %s.csv" : "%s %s", name.c_str(), title ? title : "");
  out.Truncate(49);
  // A line break or other control byte of a title becomes a blank: no file name holds one.
  for (char* p = out.Buffer(); *p; ++p) {
    if (*p == '/') *p = '-';
    // The cast matters where char is signed: bytes of 128 and above, as in UTF-8 letters, would
    // otherwise be negative and turn into blanks.
    if (static_cast<unsigned char>(*p) < 32) *p = ' ';
  }
}

bool LRunReportOutput(LWindow* owner, const LReportPrintJob& job, LReportOutput output,
                      const LReportOutputTexts& texts) {
  // The outputs below dereference both pointers without checking them again.
  if (!job.business || !job.report) return false;
  switch (output) {
    // A preview reports true whatever the preview call returns; the other outputs pass on their
    // own result, which is false when the user cancels a send or a save.
    case LReportOutput::kPreview:
      (void)ShowReportPrintPreview(owner, job, false, texts.kind, false, false);
      return true;
    case LReportOutput::kPrint: return Print(owner, job);
    case LReportOutput::kEmail: return Send(owner, job, true, texts);
    case LReportOutput::kFax: return Send(owner, job, false, texts);
    case LReportOutput::kSavePdf: return SaveFile(owner, job, true, texts);
    case LReportOutput::kSaveCsv: return SaveFile(owner, job, false, texts);
  }
  return false;
}
