// Printing from the document preview to a real IPP printer on loopback (ippeveprinter): a
// landscape Letter and a landscape Legal invoice go on their own paper, the kept job read by
// pdfinfo and pdftotext, and the launcher answers that the document was printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "graphics/print.h"
#include "layout/document_composers.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/key_values.h"
#include "platform/views/window.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/accepting_print_panel.h"
#include "tests/support/ipp_printer.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/preview_launchers.h"

namespace {

// One printer serves the whole suite, so the documents it keeps pile up from case to case; a test
// has to count them before and after its own job.
class PreviewPrintTest : public LLayoutTest {
 protected:
  static void SetUpTestSuite() {
    s_folder = LTestHome() + "/preview-ipp";
    s_printer = LTestIppPrinter::StartForSuite(s_folder);
  }
  static void TearDownTestSuite() {
    delete s_printer;
    s_printer = nullptr;
  }
  void SetUp() override {
    LLayoutTest::SetUp();
    // A skip or failed assertion ends SetUp here, yet gtest still calls TearDown, which is why
    // that tests m_backend for null before it settles and deletes it.
    if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
    ASSERT_NE(s_printer, nullptr) << "the IPP printer did not start; see " << s_folder;
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LRegisterDocumentComposers();
    LSetPrintPanel(&m_panel);
    m_panel.m_destination = s_printer->Uri();
    WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "5000"}},
                 {{"Oak board", 2, 2500, "OAK-2"}});
  }
  void TearDown() override {
    LSetPrintPanel(nullptr);
    LSetDocumentComposers(nullptr);
    // The backend is uninstalled before it is deleted, so the installed pointer never refers to
    // freed memory.
    if (m_backend) {
      LHeadlessDriver::Settle();
      LInstallBackend(nullptr);
      delete m_backend;
    }
    LLayoutTest::TearDown();
  }

  static LTestIppPrinter* s_printer;
  static std::string s_folder;
  LHeadlessBackend* m_backend = nullptr;
  LTestAcceptingPrintPanel m_panel;
};
LTestIppPrinter* PreviewPrintTest::s_printer = nullptr;
std::string PreviewPrintTest::s_folder;

TEST_F(PreviewPrintTest, LandscapeLetterAndLegalPrintOnTheirOwnPaper) {
  struct Case {
    const char* paperSize;
    const char* size;  // pdfinfo's page size
  };
  // pdfinfo gives points, 72 to the inch, width first: landscape Letter is 11 x 8.5 inches, so 792
  // x 612, and landscape Legal is 14 x 8.5, so 1008 x 612.
  for (const Case& c : {Case{"1", "792 x 612"}, Case{"2", "1008 x 612"}}) {
    SCOPED_TRACE(c.paperSize);
    SetMisc("Options", {{"PaperSize", c.paperSize}});
    LDocumentJob job;
    job.business = &m_profile;
    job.number = "1001";
    job.landscape = true;
    const size_t kept = s_printer->KeptDocuments().size();
    // The step is queued before the launcher is called because the preview runs modally inside
    // that call. Ctrl+P prints to the accepting panel, then Escape closes the preview so that the
    // call can return.
    m_backend->ScriptModalStep([&] {
      LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
      ASSERT_TRUE(window);
      LHeadlessDriver::PressKey(window, 'p', kKeyModCtrl);
      LHeadlessDriver::PressKey(window, kLKeysymEscape);
    });
    EXPECT_TRUE(ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false))
        << testing::PrintToString(m_panel.m_failures);
    EXPECT_TRUE(m_panel.m_request.landscape);
    const auto all = s_printer->KeptDocuments();
    // Exactly one more document means that all.back() belongs to this pass and not to the paper
    // size before it; the assertion also stops the test before back() could be called on an empty
    // list.
    ASSERT_EQ(all.size(), kept + 1);
    std::string info;
    LTestRun({"/usr/bin/pdfinfo", all.back()}, &info);
    EXPECT_NE(info.find(c.size), std::string::npos) << info;
    EXPECT_NE(LTestPdfText(all.back()).find("Oak board"), std::string::npos);
  }
}

}  // namespace
