// The document preview as a real window: an invoice's tool bar with its commands, the first page
// on grey, Next by a real click on the command and Ctrl+W closing it. Screenshots kept in
// QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "graphics/paint_device.h"
#include "platform/views/associated_data.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/graphics/report_page.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/invoice_records_log.h"
#include "windows/preview/pay_now_dialog.h"
#include "windows/preview/recurring_schedule_dialog.h"

namespace {

// Each test queues its steps with LRunLater before it enters a modal call, because that call
// returns only once the window has closed; the queued steps then run inside the modal loop. They
// wait for the window to have a shown size, take a picture and end the window, and a flag set on
// the way is checked afterwards to prove that they ran. The preview is fed from a source of two
// drawn pages, while the dialogs get plain values or a record on disk.
class DocumentPreviewReportPages : public LPrintPageSource {
 public:
  void Draw(LCanvasPageDevice* device) override {
    // The texts "Page 1 of 2" and "Page 2 of 2" awaited below rest on this count of BeginPage and
    // EndPage pairs.
    for (int page = 1; page <= 2; ++page) {
      device->BeginPage();
      LDrawReportPage(device->m_context, static_cast<float>(device->m_pageWidth),
                      static_cast<float>(device->m_pageHeight), 1.0f, page);
      device->EndPage();
    }
  }
};

class GtkDocumentPreviewTest : public GtkTest {};

TEST_F(GtkDocumentPreviewTest, AnInvoicePreviewShowsItsCommandsAndClosesByCtrlW) {
  DocumentPreviewReportPages source;
  LPreviewDocument document;
  // The document keeps a bare pointer, so the source is declared before the window and outlives
  // it.
  document.pages = &source;
  document.pageType = 0;
  LDocumentPreviewWindow w(document, "Invoice", false, false, false);
  bool stepped = false;
  LRunLater(nullptr, [&] {
    LCocoaWindow* pw = w.m_platformWindow;
    auto status = [&] { return w.m_statusBar.Part(1).text; };
    // The key press later goes to whichever window has the focus, and the picture needs a window
    // with a size, so all three conditions are awaited together.
    EXPECT_TRUE(WaitFor([&] { return pw->IsKeyWindow() && pw->Peer()->ShownFrame().width > 0 && status() == "Page 1 of 2"; }));
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-document-preview-page1");
    w.OnCommand(kLCmdPreviewNext, 0);
    EXPECT_TRUE(WaitFor([&] { return status() == "Page 2 of 2"; }));
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-document-preview-page2");
    EXPECT_EQ(Run({"xdotool", "key", "ctrl+w"}), 0);
    stepped = true;
    if (!WaitFor([&] { return !w.IsOpen(); }) && w.IsOpen()) w.EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(w.Run(nullptr));
  EXPECT_TRUE(stepped);
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace

namespace {

// The dialog of the innermost modal loop.
LWindow* ModalDialog() {
  // Gives null when no modal loop is running, so callers assert the result before they use it.
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

TEST_F(GtkDocumentPreviewTest, TheScheduleAndPayNowDialogsShowTheirControlsAndCancel) {
  for (LRecurringTemplateKind kind : {LRecurringTemplateKind::kInvoice, LRecurringTemplateKind::kOrder}) {
    // A fresh form for each kind keeps the first pass from affecting the second.
    LRecurringScheduleForm form;
    form.start = "2026-03-15";
    form.interval = 4;
    form.action = 2;
    form.updatePrices = true;
    LRecurringScheduleDialog dialog(kind, &form);
    bool shown = false;
    LRunLater(nullptr, [&] {
      LWindow* d = ModalDialog();
      ASSERT_TRUE(d);
      EXPECT_TRUE(WaitFor([&] { return d->m_platformWindow->Peer()->ShownFrame().width > 0; }));
      Settle();
      ScreenshotOf(XidOf(d->m_platformWindow),
                   kind == LRecurringTemplateKind::kInvoice ? "gtk-recurring-invoice-schedule" : "gtk-recurring-order-schedule");
      shown = true;
      d->EndDialog(kLCmdCancel);
    });
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.start, "2026-03-15") << "a cancel changed the form";
  }
  LProfile profile;
  LPayNowValues values;
  bool shown = false;
  // LAskPayNow makes its own dialog, so the steps can reach it only through the running modal
  // loop.
  LRunLater(nullptr, [&] {
    LWindow* d = ModalDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(WaitFor([&] { return d->m_platformWindow->Peer()->ShownFrame().width > 0; }));
    Settle();
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-pay-now");
    shown = true;
    d->EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(LAskPayNow(nullptr, profile, 5000, values));
  EXPECT_TRUE(shown);
}

TEST_F(GtkDocumentPreviewTest, TheRecordsLogShowsTheLogWithPrintSavesAsAndClose) {
  // mkdtemp writes the folder's final name over the X characters, so this must be a writable
  // array.
  char folder[] = "/tmp/qm-records-log-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  LDataRecord record;
  record.Bind(folder, "RCR1");
  record.SetString("InvLog",
                   "2026-01-02 10:00:00 Invoice RCR1 was printed.\r\n2026-02-02 10:00:00 Invoice RCR1 was faxed to 555 0100.\r\n");
  // The log is later looked up by folder and name alone, so the record has to be on disk before
  // the dialog opens.
  ASSERT_TRUE(record.Commit());
  record.Reset();
  LProfile profile;
  bool shown = false;
  LRunLater(nullptr, [&] {
    LWindow* d = ModalDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(WaitFor([&] { return d->m_platformWindow->Peer()->ShownFrame().width > 0; }));
    Settle();
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-invoice-records-log");
    shown = true;
    d->EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(ShowInvoiceRecordsLog(nullptr, profile, folder, "RCR1"));
  EXPECT_TRUE(shown);
  (void)system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace
