// The print panel of the window layer, scripted in the headless backend: what the panel is shown,
// a print that reaches a real IPP printer, a cancel that says nothing, and a refusal told in an
// error box.

#include "ui/window/print_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "graphics/print.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/ipp_printer.h"
#include "tests/support/recording_window.h"
#include "tests/support/temp_folder.h"
#include "ui/window/window.h"

namespace {

// Prints a fixed two-page document and compares what was asked of the panel with what came out. A
// test queues the user's answer first, then starts the print, which shows the panel, draws the
// source and either sends a job or reports a failure. The panel hook is installed for each test
// and cleared afterwards, since it is shared by the whole process.
class TwoPages : public LPrintPageSource {
 public:
  // Draws both pages whatever range was chosen. Leaving out unwanted pages is the job of the code
  // that calls it, as the printed text shows.
  void Draw(LCanvasPageDevice* device) override {
    for (int i = 0; i < 2; ++i) {
      device->BeginPage();
      device->m_context.DrawText(i == 0 ? "First page" : "Second page", 0, 0, 300, 40, 0, 0, 0, 0);
      device->EndPage();
    }
  }
};

class PrintPanelTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    LInstallPrintPanel();
  }
  void TearDown() override {
    LSetPrintPanel(nullptr);
    HeadlessTest::TearDown();
  }
};

TEST_F(PrintPanelTest, TheScriptedPanelPrintsToARealPrinter) {
  // A machine that lacks the printer tools skips the test instead of failing it.
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  std::string folder = LTestHome() + "/panel-printer";
  mkdir(folder.c_str(), 0700);
  LTestIppPrinter printer;
  ASSERT_TRUE(printer.Start(folder));

  // The answer differs from the settings on purpose: the settings ask for pages 1 to 2, the user
  // narrows this to page 2.
  LPrintPanelAnswer answer;
  answer.destination = printer.Uri();
  answer.paperName = "na_letter_8.5x11in";
  answer.firstPage = 2;
  answer.lastPage = 2;
  Backend()->ScriptPrintPanel(true, answer);
  LPrintSettings settings;
  // The panel receives this index as a paper name, na_legal_8.5x14in, and orientation 1 as
  // landscape.
  settings.m_paperIndex = 19;
  settings.m_orientation = 1;
  settings.m_lastPage = 2;
  TwoPages source;
  ASSERT_TRUE(LPrintDocumentPages(nullptr, &settings, &source)) << settings.m_failure;

  ASSERT_EQ(Backend()->ShownPrintPanels().size(), 1u);
  const auto& shown = Backend()->ShownPrintPanels()[0];
  EXPECT_EQ(shown.paperName, "na_legal_8.5x14in");
  EXPECT_TRUE(shown.request.landscape);
  EXPECT_EQ(shown.request.firstPage, 1);
  EXPECT_EQ(shown.request.lastPage, 2);
  auto jobs = printer.KeptDocuments();
  ASSERT_EQ(jobs.size(), 1u);
  std::string text;
  // The dash makes pdftotext write to standard output, which is collected in text.
  ASSERT_EQ(LTestRun({"pdftotext", jobs[0], "-"}, &text), 0);
  EXPECT_NE(text.find("Second page"), std::string::npos);
  // Both pages were drawn, so the absence of this one shows that the panel's range was applied.
  EXPECT_EQ(text.find("First page"), std::string::npos);
  EXPECT_EQ(LModalLevelCount(), 0u);
}

TEST_F(PrintPanelTest, ACancelSaysNothingAndARefusalIsToldInAnErrorBox) {
  TwoPages source;
  LPrintSettings settings;
  // False stands for a cancelled panel. No alert answer is queued, as a cancel must not open a
  // box.
  Backend()->ScriptPrintPanel(false);
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  EXPECT_TRUE(Backend()->ShownAlerts().empty());

  LPrintPanelAnswer answer;
  answer.destination = "no-such-queue";
  answer.paperName = "iso_a4_210x297mm";
  // The queue name is bad as well, but the message speaks of the copies, so that limit is reported
  // first.
  answer.copies = 100000;
  Backend()->ScriptPrintPanel(true, answer);
  // The refusal opens a modal box, which needs its own answer besides the panel's.
  Backend()->ScriptAlertAnswer(0);
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  EXPECT_EQ(Backend()->ShownAlerts()[0].messageText + Backend()->ShownAlerts()[0].informativeText,
            std::string("Quillmere") + "The number of copies must be from 1 to 999.");
}

TEST_F(PrintPanelTest, TheShortcutsHandTheDefaultRecordToThePrintSession) {
  RecordingWindow window;
  window.Open();
  TwoPages source;
  // One cancel for each of the two calls below.
  Backend()->ScriptPrintPanel(false);
  Backend()->ScriptPrintPanel(false);
  // The last argument asks for landscape; the call without a view below gives portrait and a panel
  // with no parent.
  EXPECT_FALSE(LPrintWithPanelForView(window.m_view, &source, 1));
  EXPECT_FALSE(LPrintWithPanel(&source));
  ASSERT_EQ(Backend()->ShownPrintPanels().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& shown = Backend()->ShownPrintPanels()[static_cast<size_t>(i)];
    EXPECT_EQ(shown.request.landscape, i == 0);
    EXPECT_EQ(shown.paperName, LPaperIndexPwgName(5));
    EXPECT_EQ(shown.request.firstPage, 1);
    // The default range is not fitted to the document: it ends at 65535 although the source has
    // two pages.
    EXPECT_EQ(shown.request.lastPage, 65535);
    EXPECT_EQ(shown.parent, i == 0 ? window.m_platformWindow->Peer() : nullptr);
  }
  // A null source gives false, and no third panel answer is queued for it.
  EXPECT_FALSE(LPrintWithPanel(nullptr));
  window.Destroy();
}

}  // namespace
