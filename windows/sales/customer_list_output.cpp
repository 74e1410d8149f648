// The customer list's output helpers: the Statement Period dialog and the envelope PDFs of the
// selection.
#include "windows/sales/customer_list_output.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "output/document_job.h"
#include "output/document_kinds.h"
#include "output/document_send.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

namespace {

namespace StatementPeriodIds = LStatementPeriodIds;

// Lays out the dialog in unscaled units from (x0, y0). Radio buttons and labels go through rect,
// which gives pixels; the date pickers and the buttons get the unscaled numbers, so a control
// moved from one kind to the other needs its coordinates changed too.
void LayOutStatementPeriod(LWindow* w, int x0, int y0, bool withButtons) {
  const double s = w->GetBackingScaleFactor();
  auto rect = [s](int x, int y, int width, int height) -> LPixelRect {
    // Adding 0.5 before the cast rounds to the nearest pixel: at a scale of 1.5 a height of 21
    // gives 31.5 and becomes 32, where a plain cast would give 31.
    return {static_cast<int>(x * s + 0.5), static_cast<int>(y * s + 0.5), static_cast<int>(width * s + 0.5),
            static_cast<int>(height * s + 0.5)};
  };
  LStartRadioGroup(w);
  LCreateRadioButton(w, StatementPeriodIds::kAutomatic, "Automatically use month or oldest due", rect(x0 + 18, y0 + 14, 444, 21));
  LCreateRadioButton(w, StatementPeriodIds::kEntered, "Enter statement period", rect(x0 + 18, y0 + 40, 444, 21));
  LCreateStaticText(w, StatementPeriodIds::kStartLabel, "Start date:", rect(x0 + 42, y0 + 78, 221, 21));
  LCreateDatePickerAt(w, StatementPeriodIds::kStart, 0, {double(x0 + 264), double(y0 + 76), 198, 24});
  LCreateStaticText(w, StatementPeriodIds::kEndLabel, "End date:", rect(x0 + 42, y0 + 110, 221, 21));
  LCreateDatePickerAt(w, StatementPeriodIds::kEnd, 0, {double(x0 + 264), double(y0 + 108), 198, 24});
  if (withButtons) {
    LCreateHelpButton(w, x0 + 18, y0 + 156);
    LCreateCancelButton(w, x0 + 248, y0 + 156, 100);
    LCreateOKButton(w, x0 + 362, y0 + 156, 100);
  }
}

// False as well when no composer table is registered or it has no envelope writer, so callers
// count only files really written. The job's business must be set, because it is dereferenced for
// the page type.
bool WriteEnvelope(const LEnvelopeJob& job, const char* path) {
  const LDocumentComposers* table = LGetDocumentComposers();
  return table && table->writeEnvelopePdf && table->writeEnvelopePdf(job, LPlainPaperPageType(*job.business), path);
}

}  // namespace

// On the 15th at 14:30 this gives the 1st at 00:00:00 and the 15th at 23:59:59. Both ends come
// from one broken-down time, so the end has to be computed before the day is set to 1.
void LThisMonthSoFar(LTime now, LTime* start, LTime* end) {
  const time_t t = static_cast<time_t>(now);
  struct tm day = {};
  localtime_r(&t, &day);
  day.tm_hour = 23;
  day.tm_min = 59;
  day.tm_sec = 59;
  // -1 lets mktime work out whether daylight saving applies at that moment. It is set again for
  // the start, since mktime fills the field in and the first of the month may lie on the other
  // side of a clock change.
  day.tm_isdst = -1;
  *end = mktime(&day);
  day.tm_mday = 1;
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  *start = mktime(&day);
}

LDialogTemplate LStatementPeriodDialog::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Statement Period", 480, 193, &LayOutStatementPeriod, false);
  return t;
}

// The pickers get their dates even though the automatic choice disables them, so a user who
// switches to an entered period starts from the current month.
void LStatementPeriodDialog::OnCreate() {
  SetHelpTopic("statementdialog");
  LRadioButtonSetState(this, StatementPeriodIds::kAutomatic, true);
  LTime start = 0, end = 0;
  LThisMonthSoFar(time(nullptr), &start, &end);
  LDatePickerSetTime(this, StatementPeriodIds::kStart, start);
  LDatePickerSetTime(this, StatementPeriodIds::kEnd, end);
  UpdateCommandStates();
}

void LStatementPeriodDialog::UpdateCommandStates() {
  // Only the automatic button is read; the two buttons form one group, so its being off means that
  // the period is entered.
  const bool entered = !LRadioButtonGetState(this, StatementPeriodIds::kAutomatic);
  for (int id : {StatementPeriodIds::kStart, StatementPeriodIds::kStartLabel, StatementPeriodIds::kEnd, StatementPeriodIds::kEndLabel}) LEnableControl(this, id, entered);
}

void LStatementPeriodDialog::OnCommand(int command, int extraDetail) {
  LDialogBase::OnCommand(command, extraDetail);
  if (command == StatementPeriodIds::kAutomatic || command == StatementPeriodIds::kEntered) UpdateCommandStates();
}

bool LStatementPeriodDialog::OnOK() {
  if (LRadioButtonGetState(this, StatementPeriodIds::kAutomatic)) {
    // The job's start and end stay as they were; flag 0 marks the period as automatic.
    m_job.periodFlag = 0;
    return true;
  }
  const LTime start = LDatePickerGetTime(this, StatementPeriodIds::kStart);
  const LTime end = LDatePickerGetTime(this, StatementPeriodIds::kEnd);
  // Equal times pass; only an end earlier than the start is refused, and then nothing has been
  // written to the job.
  if (end < start) {
    LShowBubbleTip(this, StatementPeriodIds::kEnd, "End date needs to be after start date.");
    return false;
  }
  m_job.periodFlag = 1;
  m_job.periodStart = start;
  m_job.periodEnd = end;
  return true;
}

bool AskStatementPeriod(LWindow* owner, LStatementJob& job) {
  // The dialog writes into a copy, which replaces the caller's job only after OK.
  LStatementJob asked = job;
  LStatementPeriodDialog dialog(asked);
  if (!dialog.DoModal(owner ? owner->m_view : nullptr, LStatementPeriodDialog::Template())) return false;
  job = asked;
  return true;
}

int SaveCustomerEnvelopePdfs(LWindow* owner, LProfile& profile, const std::vector<std::string>& customers) {
  if (customers.empty()) return 0;
  LCocoaView* view = owner ? owner->m_view : nullptr;
  LShortString folder;
  (void)LGetSetting("Envelope", "SaveFolder", "", &folder);
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  LEnvelopeJob job;
  job.business = &profile;
  int written = 0;
  if (customers.size() == 1) {
    job.customer = customers[0].c_str();
    LShortString proposed;
    // A name that cannot be turned into a file name ends the single save with 0; in the folder
    // loop below it skips just that customer.
    if (!LMakeSafeFileName(("Envelope " + customers[0]).c_str(), proposed)) return 0;
    std::string path;
    std::string chosen;
    path = proposed.c_str();
    chosen = folder.c_str();
    // Pairs of label and pattern, each ended by a zero byte, with one more zero byte to close the
    // list.
    static constexpr char kFilter[] = "PDF File\0*.pdf\0\0";
    if (!LAskSaveFilePath(view, &path, "Save As PDF", &chosen, kFilter, "pdf")) return 0;
    if (LIsFileLocked(path.c_str())) {
      LShowInfoMessage(owner, "The document is in use by another application and cannot be accessed", "Save to PDF");
      return 0;
    }
    if (WriteEnvelope(job, path.c_str())) ++written;
    // The folder is remembered once the panel was accepted, whether or not the envelope could be
    // written.
    if (chosen[0]) (void)LSetCurrentUserSetting("Envelope", "SaveFolder", chosen.c_str());
    return written;
  }
  std::string chosen = folder.c_str();
  if (!LChooseFolder(view, &chosen, "Save Envelope PDFs in Folder", true, "OK", folder.c_str())) return 0;
  int forAll = -1;  // -1 ask, 1 overwrite every conflict, 0 keep every existing file
  for (const std::string& customer : customers) {
    LShortString safe;
    if (!LMakeSafeFileName(("Envelope " + customer).c_str(), safe)) continue;
    const std::string path = std::string(chosen) + "/" + safe.c_str() + ".pdf";
    if (access(path.c_str(), F_OK) == 0) {
      // With a standing answer of 1 the file is overwritten unasked; with 0 this stays false and
      // the customer is skipped below.
      bool overwrite = forAll == 1;
      if (forAll < 0) {
        char question[600];
        snprintf(question, sizeof question, "Do you want to overwrite the file %s?", path.c_str());
        bool all = false;
        overwrite = AskWithTwoButtonsAndCheckBox(view, question, "File Exists", "Do this for all conflicts", &all,
                                                 "Overwrite", "No");
        // An answer becomes the rule for later conflicts only with the box ticked; otherwise the
        // next existing file is asked about again.
        if (all) forAll = overwrite ? 1 : 0;
      }
      if (!overwrite) continue;
    }
    job.customer = customer.c_str();
    if (WriteEnvelope(job, path.c_str())) ++written;
  }
  (void)LSetCurrentUserSetting("Envelope", "SaveFolder", chosen.c_str());
  return written;
}
