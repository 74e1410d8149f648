// The invoice records log dialog, placed from its table of controls (points from the content's top
// left).

#include "windows/preview/invoice_records_log.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "foundation/text/string.h"
#include "output/document_print.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/file_panels.h"
#include "ui/window/window.h"
#include "windows/output/document_sending.h"

namespace {

// Shows the log text kept in one invoice record and lets the user print it or save it to a file.
// ShowInvoiceRecordsLog runs the dialog modally; Layout makes the controls, and OnCreate fills
// them from the record. Saving takes the text back from the control, while printing passes on only
// the business and the invoice number.
LPixelRect InvoiceRecordsLogPx(LWindow* w, int x, int y, int width, int height) {
  // Adding 0.5 before the cut to int rounds to the nearest pixel: at scale 1.5 a height of 21
  // points is 31.5 and becomes 32.
  const double s = w->GetBackingScaleFactor();
  return {int(x * s + 0.5), int(y * s + 0.5), int(width * s + 0.5), int(height * s + 0.5)};
}

// Keeps a reference and two borrowed pointers, so the caller's strings must stay valid while the
// dialog runs.
class RecordsLogDlg : public LDialogBase {
 public:
  RecordsLogDlg(LProfile& profile, const char* folder, const char* number)
      : m_business(profile), m_folder(folder), m_number(number) {}

  static void Layout(LWindow* w, int, int, bool) {
    // The text ends at 18 + 444 = 462 points, as does the Close button at 362 + 100, leaving 18 of
    // the 480 as the right margin.
    LCreateEditView(w, kLRecordsLogText, LEditFlagsOf({kLEditViewReadOnly, kLEditViewBorder, kLEditViewVScroller}), InvoiceRecordsLogPx(w, 18, 16, 444, 206));
    LCreateSeparator(w, kLSeparatorId, InvoiceRecordsLogPx(w, 18, 232, 444, 2));
    LCreateHelpButton(w, 18, 242);
    LCreatePushButton(w, kLRecordsLogSaveAs, "Saves As", 52, 242, 100, 21);
    LCreateOKButton(w, 248, 242, 100);
    LCreateCancelButton(w, 362, 242, 100);
  }
  void OnCreate() override {
    LInvoiceRecord invoice;
    LLongString log;
    // An invoice that cannot be loaded looks like one with an empty log: no text, and Print and
    // Saves As greyed.
    if (invoice.Load(m_folder, m_number)) invoice.GetLongString("InvLog", "", log);
    LSetControlTextLong(this, kLRecordsLogText, log);
    // Only the captions change. The buttons keep their OK and Cancel IDs, so Print arrives in
    // OnOK.
    LSetButtonText(this, kLCmdOK, "Print");
    LSetButtonText(this, kLCmdCancel, "Close");
    LEnableControl(this, kLCmdOK, !log.IsEmpty());
    LEnableControl(this, kLRecordsLogSaveAs, !log.IsEmpty());
    LFocusControl(this, kLCmdCancel);
  }
  // Print leaves the dialog open; only Close ends it.
  bool OnOK() override {
    LDocumentJob job;
    job.business = &m_business;
    job.number = m_number;
    (void)PrintInvoiceRecordsLog(m_business, this, job);
    return false;
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kLRecordsLogSaveAs) {
      SaveAs();
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

 private:
  void SaveAs() {
    LLongString text;
    LGetControlTextLong(this, kLRecordsLogText, &text);
    if (text.IsEmpty()) return;
    // Goes in as the file pattern and comes back as the chosen path.
    std::string path = "*.log";
    std::string folder;
    LShortString documents;
    // Without a Documents folder the panel is given an empty starting folder.
    if (LGetUserFolder(documents, kLDocumentDirectory, "Documents")) folder = documents.c_str();
    if (!LAskSaveFilePath(m_view, &path, "Save to Log file", &folder, "Log File\0*.log\0\0", "log")) return;
    (void)WriteTextFileLocked(path.c_str(), text.c_str(), text.Length(), 500);
  }

  LProfile& m_business;
  const char* m_folder;
  const char* m_number;
};

}  // namespace

bool ShowInvoiceRecordsLog(LWindow* owner, LProfile& profile, const char* folder, const char* number) {
  RecordsLogDlg dialog(profile, folder, number);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Invoice Records Log", 480, 279, &RecordsLogDlg::Layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t);
}
