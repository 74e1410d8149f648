// The PDF and bitmap devices, checked with the readers other programs use: pdfinfo (page sizes,
// document information), pdffonts (embedded subsets), pdftotext (texts, order and widths), qpdf
// (structure), and pdftoppm (its raster of a page against our bitmap of the same page).

#include "graphics/paint_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "graphics/image.h"
#include "tests/graphics/pictures.h"
#include "tests/graphics/report_page.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr time_t kFixedClock = 1765800000;  // 2025-12-15 12:00:00 UTC

// A failing tool is recorded but does not stop the test, since an ASSERT cannot be used in a
// function that returns a value. The output collected so far is still returned, so callers must
// cope with text that lacks what they look for.
std::string RunToolPaintDevice(const std::vector<std::string>& argv) {
  std::string out;
  int rc = LTestRun(argv, &out);
  EXPECT_EQ(rc, 0) << argv[0];
  return out;
}

// "Page size:      595 x 842 pts (A4)" → 595, 842.
bool PageSizePoints(const std::string& info, double* width, double* height) {
  size_t at = info.find("Page size:");
  if (at == std::string::npos) return false;
  // A space in the format matches any run of blanks, so the padding after the label does not
  // matter. Both numbers must be read for the result to be true.
  return sscanf(info.c_str() + at, "Page size: %lf x %lf pts", width, height) == 2;
}

std::string InfoField(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    // The name must stand at the start of the line and be followed by its colon, so "Pages" does
    // not match "Page size:". The value starts at the first character after the padding; a missing
    // field and an empty one both give "".
    if (line.rfind(name + ":", 0) == 0) {
      size_t start = line.find_first_not_of(' ', name.size() + 1);
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "";
}

// Writes a report of pages pages of the page type; returns whether Close succeeded.
bool WriteReport(const std::string& path, int pageType, int pages) {
  LPdfPaintDevice device(path.c_str(), pageType);
  if (!device.IsOpen()) return false;
  // The creation time goes into the file, so without a fixed clock two runs could differ in their
  // bytes.
  device.SetCreationTime(kFixedClock);
  device.SetTitle("Statement for Café Ærø");
  for (int page = 1; page <= pages; ++page) {
    device.StartPage();
    // The resolution over 72 is the number of dots per point, 1 at 72 dpi and about 2.08 at 150,
    // which lets the same page be drawn at any resolution.
    LDrawReportPage(device.m_context, device.m_pageWidth, device.m_pageHeight, device.m_resolution / 72.0f, page);
    device.EndPage();
  }
  return device.Close();
}

class PdfDeviceTest : public LTempFolderTest {};

}  // namespace

TEST_F(PdfDeviceTest, MediaBoxIsThePaperInPointsAtEveryResolution) {
  // The dots are the paper's millimetres at the resolution, rounded to the nearest: A4 at 72 dpi
  // is 297 / 25.4 * 72 = 841.89, so 842. The millimetres are listed separately because the page
  // size in the file is checked against them and not against the dots.
  struct Case {
    int pageType;
    float resolution;
    float widthDots, heightDots;
    double widthMm, heightMm;
  } cases[] = {
      {0, 72, 595, 842, 210, 297},          // A4
      {9, 96, 794, 1123, 210, 297},         // A4 at 96 dpi
      {12, 72, 842, 595, 297, 210},         // A4 landscape
      {1, 72, 612, 791, 216, 279},          // Letter
      {3, 150, 1276, 1648, 216, 279},       // Letter at 150 dpi
      {5, 600, 5102, 6591, 216, 279},       // Letter at 600 dpi
      {6, 600, 6591, 5102, 279, 216},       // Letter landscape at 600 dpi
      {2, 72, 612, 1009, 216, 356},         // Legal
      {24, 72, 420, 595, 148, 210},         // A5
      {7, 72, 354, 499, 125, 176},          // envelope
      {8, 72, 362, 506, 127.54, 178.54},    // envelope
  };
  for (const Case& c : cases) {
    std::string path = PathOf("page" + std::to_string(c.pageType) + ".pdf");
    {
      LPdfPaintDevice device(path.c_str(), c.pageType);
      ASSERT_TRUE(device.IsOpen()) << c.pageType;
      EXPECT_EQ(device.m_resolution, c.resolution) << c.pageType;
      EXPECT_EQ(device.m_pageWidth, c.widthDots) << c.pageType;
      EXPECT_EQ(device.m_pageHeight, c.heightDots) << c.pageType;
      device.StartPage();
      device.m_context.DrawText("Page", 10, 10, 200, 40, 0, 0, 0, 0);
      device.EndPage();
      // Close must succeed before the tool runs, since the finished file is what pdfinfo reads.
      ASSERT_TRUE(device.Close()) << c.pageType;
    }
    double w = 0, h = 0;
    ASSERT_TRUE(PageSizePoints(RunToolPaintDevice({"pdfinfo", path}), &w, &h)) << c.pageType;
    // The page in points, whatever the resolution the page was drawn at.
    EXPECT_NEAR(w, c.widthMm / 25.4 * 72, 0.5) << c.pageType;
    // Rounding to whole dots shifts the size slightly, hence the half point: 1276 dots at 150 dpi
    // are 612.48 points, while 216 mm are 612.28.
    EXPECT_NEAR(h, c.heightMm / 25.4 * 72, 0.5) << c.pageType;
  }
}

TEST_F(PdfDeviceTest, DocumentInformationAndAFixedClockGiveIdenticalFiles) {
  std::string first = PathOf("first.pdf");
  std::string second = PathOf("second.pdf");
  ASSERT_TRUE(WriteReport(first, 0, 3));
  ASSERT_TRUE(WriteReport(second, 0, 3));
  std::string bytes = LTestReadFile(first);
  // Two files that could not be read would also compare equal, so the first must have content.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, LTestReadFile(second));

  // With -isodates the tool prints dates in ISO form, which can be compared as plain text whatever
  // the locale.
  std::string info = RunToolPaintDevice({"pdfinfo", "-isodates", first});
  // The file's own title, which viewers and mail programs show, in its own letters.
  EXPECT_EQ(InfoField(info, "Title"), "Statement for Café Ærø");
  EXPECT_EQ(InfoField(info, "Creator"), "Varnholt Software");
  EXPECT_EQ(InfoField(info, "CreationDate"), "2025-12-15T12:00:00Z");
  EXPECT_EQ(InfoField(info, "Pages"), "3");

  std::string check;
  EXPECT_EQ(LTestRun({"qpdf", "--check", first}, &check), 0) << check;
}

TEST_F(PdfDeviceTest, EveryFontIsAnEmbeddedSubset) {
  std::string path = PathOf("fonts.pdf");
  {
    LPdfPaintDevice device(path.c_str(), 0);
    device.SetCreationTime(kFixedClock);
    device.StartPage();
    int y = 20;
    for (const char* face : {"Helvetica", "Arial", "Times", "Times New Roman", "Courier", ""}) {
      for (bool bold : {false, true}) {
        // The second flag is the opposite of the first, so each of the six names is drawn in two
        // different styles, twelve lines in all.
        device.m_context.m_font.CreateFont(face, bold, !bold, 0, 12);
        device.m_context.DrawText("Invoice total 1,234.56", 20, y, 400, 20, 0, 0, 0, 0);
        y += 22;
      }
    }
    device.EndPage();
    ASSERT_TRUE(device.Close());
  }
  std::string fonts = RunToolPaintDevice({"pdffonts", path});
  std::istringstream lines(fonts);
  std::string line;
  int rows = 0;
  std::getline(lines, line);  // header
  std::getline(lines, line);  // rule
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    ++rows;
    // "name type encoding emb sub uni object ID": the subset prefix and emb and sub both "yes".
    EXPECT_EQ(line[6], '+') << line;
    // Reading starts after the font's name. The type can be one word or several, so the columns
    // are counted from the end: emb, sub, uni, then the object's number and generation make the
    // last five words.
    std::istringstream fields(line.substr(line.find(' ')));
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    // This must stop the test on a short line, because size() - 5 is unsigned and would wrap round
    // to a huge index.
    ASSERT_GE(words.size(), 5u) << line;
    EXPECT_EQ(words[words.size() - 5], "yes") << line;  // emb
    EXPECT_EQ(words[words.size() - 4], "yes") << line;  // sub
  }
  // Regular and bold of Nimbus Sans, Liberation Sans, Nimbus Roman, Liberation Serif, Nimbus Mono.
  EXPECT_GE(rows, 10) << fonts;
  EXPECT_NE(fonts.find("NimbusSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
}

// Emoji and symbols that the text fonts lack come from the fallback face, drawn as glyphs a
// reader finds again, not as boxes.
TEST_F(PdfDeviceTest, EmojiComeFromTheSymbolFace) {
  std::string path = PathOf("emoji.pdf");
  {
    LPdfPaintDevice device(path.c_str(), 0);
    device.StartPage();
    device.m_context.m_font.CreateFont("Helvetica", false, false, 0, 14);
    device.m_context.DrawText("Thanks \xF0\x9F\x98\x80 \xE2\x98\x85 \xF0\x9F\x8E\x89", 20, 20, 400, 24, 0, 0, 0, 0);
    device.EndPage();
    ASSERT_TRUE(device.Close());
  }
  const std::string fonts = RunToolPaintDevice({"pdffonts", path});
  EXPECT_NE(fonts.find("Symbola"), std::string::npos) << fonts;
  // The "-" sends the text to standard output, where it is captured. Finding the characters again
  // shows that the file maps the drawn glyphs back to Unicode.
  const std::string text = RunToolPaintDevice({"pdftotext", path, "-"});
  for (const char* glyph : {"\xF0\x9F\x98\x80", "\xE2\x98\x85", "\xF0\x9F\x8E\x89"})
    EXPECT_NE(text.find(glyph), std::string::npos) << glyph << " in " << text;
}

TEST_F(PdfDeviceTest, TextReadersFindOurWordsInOrderAtTheWidthsWeMeasured) {
  const char* words[] = {"Invoice", "INV-10042", "Amount", "1,234.56", "Widget", "Wällchen", "Total"};
  for (int pageType : {0, 3}) {
    std::string path = PathOf("words" + std::to_string(pageType) + ".pdf");
    std::vector<double> measured;
    {
      LPdfPaintDevice device(path.c_str(), pageType);
      // Dots per point. Sizes and positions below are given in points and multiplied by this, so
      // both page types carry the same layout.
      float unit = device.m_resolution / 72.0f;
      device.StartPage();
      device.m_context.m_font.CreateFont("Helvetica", false, false, 0, 11 * unit);
      float x = 40 * unit;
      for (const char* word : words) {
        float width = LMeasureTextWidth(device.m_context.m_font, word);
        // The reader reports its boxes in points, so the measured dots are converted before they
        // are stored.
        measured.push_back(width / unit);  // points
        // The box is 10 points wider than the word so the text has room, and the next word starts
        // 12 points after this one ends, a gap wide enough for the reader to see separate words. x
        // stays a float, so the cut to whole dots does not add up along the line.
        device.m_context.DrawText(word, static_cast<int>(x), static_cast<int>(60 * unit),
                                  static_cast<int>(width + 10 * unit), static_cast<int>(20 * unit), 0, 0, 0, 0);
        x += width + 12 * unit;
      }
      device.EndPage();
      ASSERT_TRUE(device.Close());
    }
    std::string html = PathOf("words.html");
    RunToolPaintDevice({"pdftotext", "-bbox", path, html});
    std::string boxes = LTestReadFile(html);
    size_t at = 0;
    for (size_t i = 0; i < measured.size(); ++i) {
      // Each search goes on from where the last word's text began, so the words must appear in the
      // order they were drawn.
      at = boxes.find("<word ", at);
      ASSERT_NE(at, std::string::npos) << boxes;
      double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
      // All four coordinates must be read; a changed attribute layout would otherwise leave zeros
      // that look like a width error.
      ASSERT_EQ(sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                       &xMax, &yMax),
                4);
      size_t textStart = boxes.find('>', at) + 1;
      std::string text = boxes.substr(textStart, boxes.find('<', textStart) - textStart);
      EXPECT_EQ(text, words[i]) << pageType;
      EXPECT_NEAR(xMax - xMin, measured[i], 0.5) << words[i] << " at page type " << pageType;
      at = textStart;
    }
  }
}

TEST_F(PdfDeviceTest, OurBitmapOfAPageMatchesTheReadersRaster) {
  std::string path = PathOf("raster.pdf");
  ASSERT_TRUE(WriteReport(path, 0, 1));
  // At 72 dpi one pixel is one point, so the raster of the A4 page has the same 595 x 842 pixels
  // as our bitmap. The -singlefile option writes raster.png without a page number in its name.
  RunToolPaintDevice({"pdftoppm", "-r", "72", "-png", "-singlefile", path, PathOf("raster")});
  LGuiCocoaImage theirs;
  ASSERT_TRUE(theirs.LoadPng(PathOf("raster.png").c_str()));

  LGuiCocoaImage ours;
  {
    LImagePaintDevice device(&ours, 595, 842);
    ASSERT_TRUE(device.IsValid());
    // The scale 1 and page 1 repeat what WriteReport passes for a 72-dpi page, so both sides draw
    // the same content.
    LDrawReportPage(device.m_context, 595, 842, 1, 1);
  }
  ASSERT_TRUE(ours.WritePng(PathOf("ours.png").c_str()));
  ASSERT_EQ(theirs.Width(), ours.Width());
  ASSERT_EQ(theirs.Height(), ours.Height());
  // Compared in blocks of 4 x 4 pixels: the reader hints glyphs and we do not, so single pixels at
  // glyph edges differ, while a text or rule out of place changes whole blocks.
  std::vector<double> a = LBlockGray(ours, 4);
  std::vector<double> b = LBlockGray(theirs, 4);
  ASSERT_EQ(a.size(), b.size());
  double total = 0;
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    double diff = std::fabs(a[i] - b[i]);
    total += diff;
    worst = std::max(worst, diff);
  }
  // The mean catches a small difference spread over the page, such as a wrong weight or shade; the
  // limit on the worst block catches one item out of place, which the mean would hide.
  EXPECT_LT(total / static_cast<double>(a.size()), 8.0);
  EXPECT_LT(worst, 64.0);
  LKeepPicture(PathOf("ours.png"), "page-ours.png");
  LKeepPicture(PathOf("raster.png"), "page-reader.png");
}

TEST_F(PdfDeviceTest, RefusedPagesAndPathsLeaveNoFile) {
  struct Case {
    const char* what;
    std::string path;
    int pageType;
  } cases[] = {
      {"page type without a size", PathOf("none.pdf"), 30},
      {"negative page type", PathOf("negative.pdf"), -1},
      {"page type 24 at no resolution", PathOf("huge.pdf"), 1000},
      {"missing folder", PathOf("missing/out.pdf"), 0},
      {"empty path", "", 0},
  };
  for (const Case& c : cases) {
    LPdfPaintDevice device(c.path.c_str(), c.pageType);
    EXPECT_FALSE(device.IsOpen()) << c.what;
    // Drawing on a refused device must do nothing and must not crash, so callers may run their
    // page loop without asking IsOpen first. Close still has to report the failure.
    device.StartPage();
    device.m_context.DrawText("nothing", 0, 0, 100, 100, 0, 0, 0, 0);
    device.EndPage();
    EXPECT_FALSE(device.Close()) << c.what;
    EXPECT_FALSE(LTestReadFile(c.path).size()) << c.what;
  }
  // The paper number is one that works in the paper-form test; only the resolution of zero makes
  // the device refuse.
  LPdfPaintDevice noResolution(PathOf("paper.pdf").c_str(), 5, 0, 0.0f);
  EXPECT_FALSE(noResolution.IsOpen());
  // A document that is never closed leaves nothing behind, not even its temporary file.
  {
    LPdfPaintDevice abandoned(PathOf("abandoned.pdf").c_str(), 0);
    ASSERT_TRUE(abandoned.IsOpen());
    abandoned.StartPage();
    abandoned.EndPage();
  }
  std::string listing;
  // The -A option lists hidden names too, so a leftover temporary file would show. The folder is
  // shared by the refused cases above, which are thereby checked as well.
  LTestRun({"ls", "-A", Folder()}, &listing);
  EXPECT_EQ(listing, "");
}

TEST_F(PdfDeviceTest, PaperFormUsesTheTableAndFallsBackToA4) {
  // Here dots are cut off and not rounded as they are for the page types: 841.89 gives 841 instead
  // of 842. Orientation 1 swaps width and height, and a paper number without a size gives A4.
  struct Case {
    int paper, orientation;
    float resolution;
    float width, height;
  } cases[] = {
      {5, 0, 72, 595, 841},     // A4, truncated dots
      {18, 1, 72, 790, 612},    // Letter turned
      {6, 0, 300, 1748, 2480},  // A5 at 300 dpi
      {0, 0, 72, 595, 841},     // no size: A4
      {99, 0, 72, 595, 841},
  };
  for (const Case& c : cases) {
    LPdfPaintDevice device(PathOf("paper.pdf").c_str(), c.paper, c.orientation, c.resolution);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.m_pageWidth, c.width) << c.paper;
    EXPECT_EQ(device.m_pageHeight, c.height) << c.paper;
    // No page was started, and closing still succeeds.
    EXPECT_TRUE(device.Close());
  }
}

// A file that cannot be written whole (here: a file-size limit that stops the writes midway) is
// reported as a failure and the older file at the path stays as it was.
TEST_F(PdfDeviceTest, AFailedWriteIsReportedAndKeepsTheOlderFile) {
  std::string path = PathOf("report.pdf");
  LTestWriteFile(path, "older report");
  // The limit applies to the whole process and, with its hard value lowered too, may not be
  // raisable again, so only a child process takes it on.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process at the first write past the limit. Ignored, it lets
    // the write fail with an error that the device can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The exit code is 0 when the failure was reported. _exit skips the exit handlers and buffered
    // output the child inherited from the test program.
    _exit(WriteReport(path, 0, 20) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no valid exit code, so a crash is told apart from a reported
  // failure first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as saved";
  EXPECT_EQ(LTestReadFile(path), "older report");
  std::string listing;
  LTestRun({"ls", "-A", Folder()}, &listing);
  // Only the older file remains, so the temporary file of the failed write is gone.
  EXPECT_EQ(listing, "report.pdf\n");
}

TEST(ImageDeviceTest, BitmapsStartZeroedAndRefusedSizesGiveNoImage) {
  LGuiCocoaImage image;
  {
    LImagePaintDevice device(&image, 64, 32);
    ASSERT_TRUE(device.IsValid());
  }
  ASSERT_EQ(image.Width(), 64);
  ASSERT_EQ(image.Height(), 32);
  for (uint8_t byte : image.GetRGBA()) ASSERT_EQ(byte, 0);

  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {100000, 100000}}) {
    LGuiCocoaImage refused;
    EXPECT_FALSE(refused.LoadPng("/nonexistent"));  // leaves it empty
    {
      LImagePaintDevice device(&refused, w, h);
      EXPECT_FALSE(device.IsValid());
      // The context of a refused bitmap must accept drawing calls and ignore them.
      device.m_context.DrawText("x", 0, 0, 10, 10, 0, 0, 0, 0);
      LGuiSolidBrush brush;
      device.m_context.FillRect(brush, 0, 0, 10, 10);
    }
    EXPECT_TRUE(refused.IsEmpty()) << w << " x " << h;
  }
}

namespace {

// The coordinate mappings, read back through GetScale on a 100 x 50 device.
TEST(PaintDeviceMappingTest, MappingsScaleTheTransformationAsTheModeSays) {
  struct Case {
    const char* what;
    bool logicalToDevice;
    int mode;
    float a, b;  // units x and y, or logical width and height
    float scaleX, scaleY;
  } cases[] = {
      {"logical 10 x 10 stretched", true, 1, 10, 10, 0.1f, 0.2f},
      {"logical 10 x 20 kept square", true, 3, 10, 20, 0.4f, 0.4f},
      {"logical 10 x 20 kept square, flipped", true, 2, 10, 20, 0.4f, -0.4f},
      {"units 4 x 2", false, 1, 4, 2, 4, 2},
      {"units 4 x 2 square", false, 3, 4, 2, 2, 2},
      {"units 4 x 2 square, flipped", false, 2, 4, 2, 2, -2},
      {"a zero unit does nothing", false, 1, 0, 2, 1, 1},
      {"a zero size does nothing", true, 1, 10, 0, 1, 1},
  };
  for (const Case& c : cases) {
    LGuiCocoaImage image;
    LImagePaintDevice bitmap(&image, 100, 50);
    // A bare device without a surface of its own: it supplies the 100 x 50 size and the mapping
    // code, while the bitmap lends the context whose transformation is changed.
    struct Device : LPaintDevice {
    } device;
    device.m_width = 100;
    device.m_height = 50;
    // The value -7 is no scale the calls would give, so finding it afterwards proves that a
    // refused mapping left the outputs untouched.
    float previousX = -7, previousY = -7;
    if (c.logicalToDevice) {
      device.LogicalToDevice(&bitmap.m_context, static_cast<int>(c.a), static_cast<int>(c.b), &previousX, &previousY,
                             c.mode);
    } else {
      device.DeviceToLogical(&bitmap.m_context, &previousX, &previousY, c.mode, c.a, c.b);
    }
    float x = 0, y = 0;
    // A logical size gives logical over device: 10 x 20 on 100 x 50 is 0.1 and 0.4, and the square
    // modes take the larger, 0.4. Units are used as scales directly, and the square modes take the
    // smaller, so 4 x 2 gives 2. Mode 2 also negates y.
    device.GetScale(&bitmap.m_context, &x, &y);
    EXPECT_NEAR(x, c.scaleX, 1e-5) << c.what;
    EXPECT_NEAR(y, c.scaleY, 1e-5) << c.what;
    bool mapped = c.a != 0 && c.b != 0;
    // A successful mapping hands back the scale from before it, 1 on a fresh bitmap.
    EXPECT_EQ(previousX, mapped ? 1.0f : -7.0f) << c.what;
    EXPECT_EQ(previousY, mapped ? 1.0f : -7.0f) << c.what;
  }
}

}  // namespace
