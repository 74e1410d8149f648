// Printing a page source to a real IPP printer (ippeveprinter on loopback): the kept job read with
// pdfinfo and pdftotext, the settings read back, and every refusal reported as false with words.

#include "graphics/print.h"

#include <cups/cups.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "foundation/formats/paper_size.h"
#include "tests/graphics/report_page.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/ipp_printer.h"
#include "tests/support/temp_folder.h"

namespace {

// A panel that answers as a user would who chose the scripted destination and values.
class ScriptedPanel : public LPrintPanel {
 public:
  // The request is recorded before the cancel is looked at, so a cancelled run still shows what
  // was asked. On a cancel, the caller's answer is left untouched.
  bool Run(LWindow*, const LPrintPanelRequest& request, LPrintPanelAnswer* answer) override {
    m_shown = true;
    m_request = request;
    // The paper name gets a string of its own, so a test can compare it by content after the print
    // call is over.
    m_requestPaper = request.paperName;
    if (m_cancel) return false;
    *answer = m_answer;
    return true;
  }
  // Tests compare this list with LPrintSettings::m_failure; an empty list means the user was told
  // nothing.
  void ShowFailure(LWindow*, const char* text) override { m_failures.push_back(text); }

  // Copied whole over the caller's answer, so a field that no test sets goes in with the value
  // LPrintPanelAnswer starts with.
  LPrintPanelAnswer m_answer;
  bool m_cancel = false;
  bool m_shown = false;
  LPrintPanelRequest m_request;
  std::string m_requestPaper;
  std::vector<std::string> m_failures;
};

// A report of n pages; whileDrawing runs once, after the first page.
class ReportSource : public LPrintPageSource {
 public:
  explicit ReportSource(int pages) : m_pages(pages) {}
  // Every page is drawn whatever range was chosen; leaving pages out is up to the code under test.
  // With 5 pages and the range 2 to 3, BeginPage and EndPage still run five times.
  void Draw(LCanvasPageDevice* device) override {
    for (int page = 1; page <= m_pages; ++page) {
      device->BeginPage();
      // A unit of 1 means the page is measured in points, so the report's margin of 36 units is
      // half an inch.
      LDrawReportPage(device->m_context, static_cast<float>(device->m_pageWidth),
                      static_cast<float>(device->m_pageHeight), 1.0f, page);
      device->EndPage();
      // The hook runs between EndPage and the next BeginPage, inside LPrintDocumentPages, so a
      // test can look at the print file or switch the printer off halfway.
      if (page == 1 && whileDrawing) whileDrawing();
    }
  }
  // A false here ends the print without a page, a failure text or a message on the panel.
  bool CheckPrintSettings() override { return m_allow; }

  // May be 0: Draw then begins no page at all, which is how the "no pages" case is made.
  int m_pages;
  bool m_allow = true;
  std::function<void()> whileDrawing;
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed tool is
// reported, and whatever it wrote is still returned for the caller's own checks.
std::string RunToolPrint(const std::vector<std::string>& argv) {
  std::string out;
  EXPECT_EQ(LTestRun(argv, &out), 0) << argv[0];
  return out;
}

// The field must include its colon, since atoi reads from right behind it and skips only blanks:
// "Pages:   2" gives 2. A missing field gives -1, which no page count can be.
int InfoInt(const std::string& info, const char* field) {
  size_t at = info.find(field);
  return at == std::string::npos ? -1 : atoi(info.c_str() + at + strlen(field));
}

std::vector<std::string> PrintFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      // 16 is the length of the prefix with both hyphens, so the rest of the name may be anything.
      if (strncmp(entry->d_name, "quillmere-print-", 16) == 0) names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

TEST(PrintRulesTest, PageRangesAreClampedToTheAllowedOnes) {
  // Each end is moved into the allowed range, then a last page before the first is raised to it:
  // within 1-5, 4-2 becomes 4-4 and 9-12 becomes 5-5; within 3-8, 1-4 becomes 3-4.
  struct Case {
    int allowedFirst, allowedLast, first, last, wantFirst, wantLast;
  } cases[] = {
      {1, 5, 0, 999, 1, 5}, {1, 5, 4, 2, 4, 4}, {1, 5, 2, 3, 2, 3},   {1, 5, 9, 12, 5, 5},
      {1, 5, -3, -1, 1, 1}, {3, 8, 1, 4, 3, 4}, {1, 65535, 2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    // Copies, because the ends are changed through pointers and the messages below quote the
    // values that went in.
    int first = c.first;
    int last = c.last;
    LClampPageRange(c.allowedFirst, c.allowedLast, &first, &last);
    EXPECT_EQ(first, c.wantFirst) << c.first << "-" << c.last;
    EXPECT_EQ(last, c.wantLast) << c.first << "-" << c.last;
  }
}

TEST(PrintRulesTest, PapersAreMatchedByPwgNameThenBySize) {
  // The round trip also shows that no two of these indices share a name.
  for (int i = 1; i <= 19; ++i) EXPECT_EQ(LPaperIndexOfPwgName(LPaperIndexPwgName(i)), i) << i;
  EXPECT_EQ(LPaperIndexOfPwgName("na_letter_8.5x11in"), 18);
  EXPECT_EQ(LPaperIndexOfPwgName("om_some-a4_210x297mm"), 5);  // another name of the A4 size
  // A well-formed name whose size belongs to none of the indexed papers gives 0, the index for no
  // paper.
  EXPECT_EQ(LPaperIndexOfPwgName("na_number-10_4.125x9.5in"), 0);
  EXPECT_EQ(LPaperIndexOfPwgName("Letter"), 0);  // a localised name is not a PWG name
  EXPECT_EQ(LPaperIndexOfPwgName(""), 0);
  // An index outside the table gives an empty string and not null; EXPECT_STREQ tells the two
  // apart.
  EXPECT_STREQ(LPaperIndexPwgName(0), "");
  EXPECT_STREQ(LPaperIndexPwgName(99), "");
}

class PrintTest : public LTempFolderTest {
 protected:
  // One printer serves the whole suite. The pointer stays null both when the tools are missing and
  // when the start fails; SetUp turns the first into a skip and the second into a failure.
  static void SetUpTestSuite() {
    if (!LTestIppPrinter::Available()) return;
    s_folder = LTestHome() + "/ipp-printer";
    mkdir(s_folder.c_str(), 0700);
    s_printer = new LTestIppPrinter;
    if (!s_printer->Start(s_folder)) {
      delete s_printer;
      s_printer = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete s_printer;
    s_printer = nullptr;
  }
  void SetUp() override {
    LTempFolderTest::SetUp();
    // This must come before the null check, or a machine without the tools would fail instead of
    // skipping. After a skip gtest leaves out the test body but still calls TearDown.
    if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
    ASSERT_NE(s_printer, nullptr) << "the IPP printer did not start; see " << s_folder;
    // Sends the temporary print file into the test's own folder, where PrintFiles(Folder()) looks
    // for it.
    setenv("TMPDIR", Folder().c_str(), 1);
    LSetPrintPanel(&m_panel);
    m_panel.m_answer.destination = s_printer->Uri();
    m_panel.m_answer.paperName = "iso_a4_210x297mm";
    // Wider than any document here, so a test that sets no range prints all its pages.
    m_panel.m_answer.firstPage = 1;
    m_panel.m_answer.lastPage = 65535;
    // The printer is shared, so documents of earlier tests are still listed. NewJobs skips this
    // many: with 3 kept before and 4 now, it returns only the one at index 3.
    m_kept = s_printer->KeptDocuments().size();
  }
  void TearDown() override {
    // The panel is a member of the fixture, so it is unregistered before the fixture is destroyed.
    LSetPrintPanel(nullptr);
    unsetenv("TMPDIR");
    LTempFolderTest::TearDown();
  }
  // The documents the printer kept since the test began.
  std::vector<std::string> NewJobs() {
    auto all = s_printer->KeptDocuments();
    // The min keeps the start from passing the end should the list be shorter than it was in
    // SetUp.
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(m_kept, all.size())), all.end());
  }

  static LTestIppPrinter* s_printer;
  static std::string s_folder;
  ScriptedPanel m_panel;
  size_t m_kept = 0;
};
LTestIppPrinter* PrintTest::s_printer = nullptr;
std::string PrintTest::s_folder;

TEST_F(PrintTest, TheChosenPagesReachThePrinterAsOneJobOnThePaperChosen) {
  ReportSource source(5);
  LPrintSettings settings;
  settings.m_paperIndex = 18;  // the document asks for Letter
  // The answer keeps the fixture's A4 while the document asks for Letter, so the request and the
  // result cannot be mistaken for each other.
  m_panel.m_answer.firstPage = 2;
  m_panel.m_answer.lastPage = 3;
  m_panel.m_answer.copies = 2;
  mode_t seenMode = 0;
  source.whileDrawing = [&] {
    auto files = PrintFiles(Folder());
    // A failing ASSERT leaves only this lambda, not the test; seenMode then stays 0 and the check
    // for 0600 below fails too.
    ASSERT_EQ(files.size(), 1u);
    struct stat st;
    ASSERT_EQ(stat((Folder() + "/" + files[0]).c_str(), &st), 0);
    seenMode = st.st_mode & 0777;
  };
  ASSERT_TRUE(LPrintDocumentPages(nullptr, &settings, &source)) << settings.m_failure;

  EXPECT_EQ(m_panel.m_requestPaper, "na_letter_8.5x11in");
  // In points: 8.5 x 72 = 612 and 11 x 72 = 792.
  EXPECT_EQ(m_panel.m_request.paperWidthPt, 612);
  EXPECT_EQ(m_panel.m_request.paperHeightPt, 792);
  EXPECT_EQ(seenMode, 0600u);
  EXPECT_TRUE(PrintFiles(Folder()).empty()) << "the print file stays behind";

  auto jobs = NewJobs();
  ASSERT_EQ(jobs.size(), 1u);
  std::string info = RunToolPrint({"pdfinfo", jobs[0]});
  // Two pages, not four: the 2 copies are not written into the document as repeated pages.
  EXPECT_EQ(InfoInt(info, "Pages:"), 2);
  // 210 / 25.4 x 72 = 595.276 and 297 / 25.4 x 72 = 841.89.
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  std::string text = RunToolPrint({"pdftotext", jobs[0], "-"});
  // The titles carry the source's own page numbers, so they show which pages were kept and not
  // just how many.
  EXPECT_NE(text.find("Sales by customer, page 2"), std::string::npos);
  EXPECT_NE(text.find("Sales by customer, page 3"), std::string::npos);
  EXPECT_EQ(text.find("page 1"), std::string::npos);
  EXPECT_EQ(text.find("page 4"), std::string::npos);

  // Read back: A4 with ippeveprinter's quarter-inch margins.
  EXPECT_EQ(settings.m_paperIndex, 5);
  EXPECT_NEAR(settings.m_paperWidth, 210, 0.1);
  // The printable area is the paper less the printer's margins (whole points for the origin).
  EXPECT_GT(settings.m_printableOriginX, 0);
  EXPECT_GT(settings.m_printableOriginY, 0);
  // The origin is taken twice, so being one point (0.353 mm) off shifts the result by 0.706 mm,
  // which the tolerance of 0.8 still admits.
  EXPECT_NEAR(settings.m_printableWidth, 210 - 2 * settings.m_printableOriginX, 0.8);
  EXPECT_NEAR(settings.m_printableHeight, 297 - 2 * settings.m_printableOriginY, 0.8);
  // The settings passed in are updated in place with what the panel answered.
  EXPECT_EQ(settings.m_copies, 2);
  EXPECT_EQ(settings.m_firstPage, 2);
  EXPECT_EQ(settings.m_lastPage, 3);
  EXPECT_TRUE(settings.m_failure.empty());
}

// Through a scheduler's queue, as a desktop prints: a queue made for the printer with lpadmin (its
// driverless set-up asks the printer itself), seen with lpstat, takes the job by its queue name,
// and the printer gets the chosen pages.
TEST_F(PrintTest, AQueueOfAPrivateSchedulerPassesTheChosenPagesOnToThePrinter) {
  if (!LTestCupsScheduler::Available()) GTEST_SKIP() << "needs root and cups (cupsd, lpadmin, lpstat)";
  LTestCupsScheduler scheduler;
  ASSERT_TRUE(scheduler.Start()) << "see " << scheduler.Folder() << "/log";
  const std::string server = scheduler.Server();
  std::string out;
  // The -E has to follow -p: there it enables the queue and lets it accept jobs, while in front it
  // would ask for encryption.
  ASSERT_EQ(LTestRun({"lpadmin", "-h", server, "-p", "QuillmereQueue", "-E", "-v", s_printer->Uri(), "-m", "everywhere"},
                     &out),
            0)
      << out;
  std::string seen = RunToolPrint({"lpstat", "-h", server, "-p", "QuillmereQueue"});
  EXPECT_NE(seen.find("QuillmereQueue"), std::string::npos) << seen;
  EXPECT_NE(seen.find("enabled"), std::string::npos) << seen;

  // Sets the default server for this thread, so the bare queue name below is looked up at the
  // private scheduler.
  cupsSetServer(server.c_str());
  // The driverless set-up asks the printer for its papers after lpadmin returns: a loaded machine
  // can see the queue enabled before it knows its papers.
  double margins[4];
  bool known = false;
  // At most 100 waits of 100 ms, about ten seconds besides the time of the calls.
  for (int i = 0; i < 100 && !known; ++i) {
    known = LGetDestinationMargins("QuillmereQueue", "iso_a4_210x297mm", 595.28, 841.89, margins);
    if (!known) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Not an ASSERT, which would leave the test before the server is set back.
  EXPECT_TRUE(known) << "the queue never answered with its papers";
  ReportSource source(4);
  LPrintSettings settings;
  m_panel.m_answer.destination = "QuillmereQueue";
  m_panel.m_answer.firstPage = 2;
  m_panel.m_answer.lastPage = 3;
  const bool printed = LPrintDocumentPages(nullptr, &settings, &source);
  // Set back before the result is asserted: a failing ASSERT returns at once, and later tests on
  // this thread would go on talking to the private scheduler.
  cupsSetServer(nullptr);
  ASSERT_TRUE(printed) << settings.m_failure;
  EXPECT_TRUE(m_panel.m_failures.empty());
  // No waiting here: the job must be listed as completed by the time LPrintDocumentPages has
  // returned. lpstat names a job by queue and number, hence the hyphen.
  EXPECT_NE(RunToolPrint({"lpstat", "-h", server, "-W", "completed", "-o", "QuillmereQueue"}).find("QuillmereQueue-"),
            std::string::npos);
  // The scheduler passed the job on; the printer kept it.
  std::vector<std::string> jobs;
  for (int i = 0; i < 500 && jobs.empty(); ++i) {
    jobs = NewJobs();
    if (jobs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(InfoInt(RunToolPrint({"pdfinfo", jobs[0]}), "Pages:"), 2);
  std::string text = RunToolPrint({"pdftotext", jobs[0], "-"});
  EXPECT_NE(text.find("Sales by customer, page 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Sales by customer, page 3"), std::string::npos);
  EXPECT_EQ(text.find("page 4"), std::string::npos);
}

TEST_F(PrintTest, ALandscapePageLiesOnTurnedPaper) {
  ReportSource source(1);
  LPrintSettings settings;
  m_panel.m_answer.paperName = "na_letter_8.5x11in";
  m_panel.m_answer.landscape = true;
  ASSERT_TRUE(LPrintDocumentPages(nullptr, &settings, &source)) << settings.m_failure;
  auto jobs = NewJobs();
  ASSERT_EQ(jobs.size(), 1u);
  // Letter's 612 x 792 with its sides exchanged; the paper index read back is still that of
  // Letter.
  EXPECT_NE(RunToolPrint({"pdfinfo", jobs[0]}).find("792 x 612 pts"), std::string::npos);
  EXPECT_EQ(settings.m_orientation, 1);
  EXPECT_EQ(settings.m_paperIndex, 18);
}

// Outside the fixture because a file needs no printer, so this runs where the PrintTest cases are
// skipped. It therefore registers and clears a panel of its own.
TEST(PrintToFileTest, APathAsDestinationGetsTheWholePdfOnTheWholePaper) {
  ScriptedPanel panel;
  std::string folder = LTestHome() + "/to-file";
  mkdir(folder.c_str(), 0700);
  panel.m_answer.destination = folder + "/printed.pdf";
  panel.m_answer.paperName = "iso_a5_148x210mm";
  panel.m_answer.firstPage = 1;
  panel.m_answer.lastPage = 2;
  LSetPrintPanel(&panel);
  ReportSource source(3);
  LPrintSettings settings;
  EXPECT_TRUE(LPrintDocumentPages(nullptr, &settings, &source)) << settings.m_failure;
  std::string info = RunToolPrint({"pdfinfo", folder + "/printed.pdf"});
  EXPECT_EQ(InfoInt(info, "Pages:"), 2);
  // A5 in points: 148 mm is 419.528 and 210 mm is 595.276.
  EXPECT_NE(info.find("419.528 x 595.276 pts"), std::string::npos) << info;
  // A file has no printer margins, so the printable area starts at the paper's corner.
  EXPECT_EQ(settings.m_printableOriginX, 0);
  EXPECT_EQ(settings.m_paperIndex, 6);

  // The folder "missing" is never created, so the file cannot be opened for writing.
  panel.m_answer.destination = folder + "/missing/printed.pdf";
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  EXPECT_EQ(settings.m_failure, "The PDF file could not be written; the folder may be missing or full.");
  LSetPrintPanel(nullptr);
}

TEST_F(PrintTest, RefusalsReportFalseWithTheirCause) {
  // Each case starts from settings and an answer that would print, and set spoils one thing in
  // them, so the text expected can have only one cause.
  struct Case {
    const char* what;
    std::function<void(LPrintSettings&, LPrintPanelAnswer&)> set;
    // The pages the source draws. "range past the end" asks for 4 to 6 of a document that draws
    // only 2.
    int pages;
    const char* failure;
  } cases[] = {
      {"no copies", [](auto&, auto& a) { a.copies = 0; }, 2, "The number of copies must be from 1 to 999."},
      {"too many copies", [](auto&, auto& a) { a.copies = 100000; }, 2, "The number of copies must be from 1 to 999."},
      {"range past the end", [](auto&, auto& a) { a.firstPage = 4; a.lastPage = 6; }, 2,
       "The pages chosen are not in the document."},
      {"no pages", [](auto&, auto&) {}, 0, "The document has no pages to print."},
      {"unknown paper", [](auto&, auto& a) { a.paperName = "iso_a0_841x1189mm"; }, 1,
       "The printer cannot be reached or does not take the paper chosen."},
      {"paper without size", [](auto&, auto& a) { a.paperName = "roll_max"; }, 1,
       "The paper chosen has no usable size."},
      {"no such printer", [](auto&, auto& a) { a.destination = "ipp://127.0.0.1:1/ipp/print"; }, 1,
       "The printer cannot be reached or does not take the paper chosen."},
      {"no paper index", [](auto& s, auto&) { s.m_paperIndex = 0; }, 1, "The document has no paper size."},
      {"empty allowed range", [](auto& s, auto&) { s.m_firstPage = 4; s.m_lastPage = 2; }, 1,
       "The document has no pages to print."},
  };
  for (const Case& c : cases) {
    // A new panel for each case, so its list holds this case's messages alone and no change made
    // by set reaches the next one.
    ScriptedPanel panel;
    panel.m_answer = m_panel.m_answer;
    LSetPrintPanel(&panel);
    LPrintSettings settings;
    ReportSource source(c.pages);
    c.set(settings, panel.m_answer);
    EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source)) << c.what;
    EXPECT_EQ(settings.m_failure, c.failure) << c.what;
    // Comparing with a list of one also catches a message shown twice.
    EXPECT_EQ(panel.m_failures, std::vector<std::string>{c.failure}) << c.what;
    EXPECT_TRUE(PrintFiles(Folder()).empty()) << c.what;
  }
  // Checked once after the loop: none of the cases may have left a document at the shared printer.
  EXPECT_TRUE(NewJobs().empty());
}

TEST_F(PrintTest, ACancelOrARefusingSourcePrintsNothingAndSaysNothing) {
  ReportSource source(2);
  LPrintSettings settings;
  m_panel.m_cancel = true;
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  // The panel accepts again, so the second false can only come from the source.
  m_panel.m_cancel = false;
  source.m_allow = false;
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  EXPECT_TRUE(settings.m_failure.empty());
  EXPECT_TRUE(m_panel.m_failures.empty());
  EXPECT_TRUE(NewJobs().empty());

  // A missing panel, unlike a cancel, does leave a failure text; with nowhere to show it, the
  // settings are the only place to find it.
  LSetPrintPanel(nullptr);
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  EXPECT_EQ(settings.m_failure, "No print panel is available.");
}

// Printers of their own: one that takes no PDF, one switched off while the pages are drawn.
TEST_F(PrintTest, APrinterThatRefusesPdfOrVanishesGivesFalse) {
  LTestIppPrinter rasterOnly;
  mkdir(PathOf("raster").c_str(), 0700);
  ASSERT_TRUE(rasterOnly.Start(PathOf("raster"), "image/pwg-raster"));
  ReportSource source(1);
  LPrintSettings settings;
  m_panel.m_answer.destination = rasterOnly.Uri();
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  EXPECT_EQ(settings.m_failure, "The printer does not take PDF documents.");

  LTestIppPrinter vanishing;
  mkdir(PathOf("gone").c_str(), 0700);
  ASSERT_TRUE(vanishing.Start(PathOf("gone")));
  ReportSource drawn(3);
  // The printer is there when the print begins and gone after the first of three pages, so the
  // failure arises with the print file already begun.
  drawn.whileDrawing = [&] { vanishing.Kill(); };
  m_panel.m_answer.destination = vanishing.Uri();
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &drawn));
  // The same settings served the print before, so this also shows that the new cause replaces the
  // old one.
  EXPECT_EQ(settings.m_failure, "The printer cannot be reached.");
  EXPECT_TRUE(PrintFiles(Folder()).empty());
}

// The printer takes the job and is switched off while it prints it: the job never completes.
TEST_F(PrintTest, APrinterKilledMidJobGivesFalse) {
  LTestIppPrinter printer;
  mkdir(PathOf("mid").c_str(), 0700);
  std::string marker = PathOf("printing");
  // The script creates the marker as soon as the printer runs it for a job and then loops for
  // good, so the job cannot finish by itself.
  LTestWriteFile(PathOf("hold.sh"), "#!/bin/sh\n: > '" + marker + "'\nwhile :; do sleep 1; done\n");
  chmod(PathOf("hold.sh").c_str(), 0700);
  ASSERT_TRUE(printer.Start(PathOf("mid"), "application/pdf", PathOf("hold.sh")));
  std::thread killer([&] {
    // Waits for the marker for 30000 steps of a millisecond, then kills the printer in any case,
    // so the print call is not left waiting on a job that never ends.
    for (int i = 0; i < 30000 && access(marker.c_str(), F_OK) != 0; ++i) usleep(1000);
    printer.Kill();
  });
  ReportSource source(2);
  LPrintSettings settings;
  m_panel.m_answer.destination = printer.Uri();
  EXPECT_FALSE(LPrintDocumentPages(nullptr, &settings, &source));
  // Joined before anything can leave the test: destroying a std::thread that is still joinable
  // ends the whole program.
  killer.join();
  // Tells a kill in mid-job from one after the wait ran out, when the printer never started on the
  // job.
  EXPECT_EQ(access(marker.c_str(), F_OK), 0) << "the job never reached the printer";
  EXPECT_EQ(settings.m_failure, "The printer stopped answering.");
  EXPECT_TRUE(PrintFiles(Folder()).empty());
}

}  // namespace
