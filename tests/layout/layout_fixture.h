#pragma once
// Test support for the page layout tests: a business on disk with its settings records and
// invoices written field by field, and the real PDF readers the tests ask about what a PDF shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "graphics/bitmap.h"
#include "graphics/paint_device.h"
#include "layout/invoice_page.h"
#include "tests/business/context/business_fixture.h"

using LTestFields = std::vector<std::pair<std::string, std::string>>;

class LLayoutTest : public LBusinessTest {
 public:
  // An item line: description, quantity, unit value (minor units) and item code.
  struct Line {
    std::string description;
    double qty;
    int64_t unit;
    std::string code = "W";
  };

 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
    SetRecord(m_misc, "Company", {{"Name", "Harbour Lane Supplies"}, {"Number", "VAT GB 123 4567 89"},
                                  {"Address", "12 Harbour Lane\r\nPortsmouth PO1 2AB"},
                                  {"Contact", "Tel. 023 9200 0000"}});
  }
  // Writes the fields into the record of a table folder (other fields kept).
  void SetRecord(const char* table, const char* key, const LTestFields& fields) {
    LDataRecord record;
    record.Get(table, key);
    for (const auto& field : fields) record.SetString(field.first.c_str(), field.second.c_str());
    ASSERT_TRUE(record.Commit());
  }
  void SetMisc(const char* key, const LTestFields& fields) { SetRecord(m_misc, key, fields); }
  // Writes an invoice into the recorded table (or into table) with its lines.
  void WriteInvoice(const char* number, const LTestFields& fields, const std::vector<Line>& lines,
                    const char* table = nullptr) {
    LTestFields all = fields;
    all.push_back({"ItemCount", std::to_string(lines.size())});
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string n = std::to_string(i + 1);
      all.push_back({"Item" + n + "Description", lines[i].description});
      char qty[64];
      snprintf(qty, sizeof qty, "%f", lines[i].qty);
      all.push_back({"Item" + n + "Qty", qty});
      all.push_back({"Item" + n + "UnitValue", std::to_string(lines[i].unit)});
      all.push_back({"Item" + n + "Code", lines[i].code});
    }
    SetRecord(table ? table : m_profile.m_invoices->Folder(), number, all);
  }
  // Draws the invoice into a PDF at dpi and returns its path.
  std::string DrawPdf(const char* number, float dpi = 72, const char* name = "invoice.pdf",
                      bool* found = nullptr) {
    std::string path = PathOf(name);
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    LPdfPaintDevice device(path.c_str(), 18, 0, dpi);
    EXPECT_TRUE(device.IsOpen());
    bool was = DrawInvoicePages(&device, job);
    if (found) *found = was;
    EXPECT_EQ(0, device.m_openPages);
    EXPECT_TRUE(device.Close());
    return path;
  }

  LProfile m_profile;
  LShortString m_misc;
};

// Keeps a copy of a file the test made in QM_SCREENSHOT_DIR (when set), under name.
inline void LTestKeepFile(const std::string& path, const std::string& name) {
  const char* dir = getenv("QM_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  LTestRun({"/bin/cp", path, std::string(dir) + "/" + name});
}

// The text of a PDF as pdftotext lays it out.
inline std::string LTestPdfText(const std::string& path) {
  std::string out;
  LTestRun({"/usr/bin/pdftotext", "-layout", path, "-"}, &out);
  return out;
}

// The page count pdfinfo reports (0 when it cannot read the file).
inline int LTestPdfPages(const std::string& path) {
  std::string out;
  if (LTestRun({"/usr/bin/pdfinfo", path}, &out) != 0) return 0;
  size_t at = out.find("Pages:");
  return at == std::string::npos ? 0 : atoi(out.c_str() + at + 6);
}

// True when qpdf finds the file sound and mutool renders every page of it without complaint.
inline bool LTestPdfIsSound(const std::string& path, std::string* why = nullptr) {
  std::string out;
  if (LTestRun({"/usr/bin/qpdf", "--check", path}, &out) != 0) {
    if (why) *why = "qpdf: " + out;
    return false;
  }
  if (LTestRun({"/usr/bin/mutool", "draw", "-q", "-o", "/dev/null", "-F", "png", path}, &out) != 0) {
    if (why) *why = "mutool: " + out;
    return false;
  }
  return true;
}

// Each word pdftotext -bbox finds, with its box, in reading order.
struct LTestWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
  int page;
};
inline std::vector<LTestWord> LTestPdfWords(const std::string& path) {
  std::string out;
  LTestRun({"/usr/bin/pdftotext", "-bbox", path, "-"}, &out);
  std::vector<LTestWord> words;
  int page = 0;
  size_t at = 0;
  while ((at = out.find('<', at)) != std::string::npos) {
    if (out.compare(at, 5, "<page") == 0) ++page;
    if (out.compare(at, 6, "<word ") == 0) {
      LTestWord w{};
      w.page = page;
      sscanf(out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.xMin, &w.yMin, &w.xMax,
             &w.yMax);
      size_t open = out.find('>', at);
      size_t close = out.find("</word>", open);
      w.text = out.substr(open + 1, close - open - 1);
      words.push_back(w);
    }
    ++at;
  }
  return words;
}

// The first word of the text, or (a failure) an empty one at the origin.
inline LTestWord LTestFindWord(const std::vector<LTestWord>& words, const std::string& text) {
  for (const LTestWord& w : words) {
    if (w.text == text) return w;
  }
  ADD_FAILURE() << "no word " << text;
  return LTestWord{};
}

// Grey pictures of pages: a canvas page and pdftoppm's raster of a PDF page, compared in blocks.
struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

inline Gray GrayOf(const LBitmap& page) {
  Gray g{page.width, page.height, {}};
  g.pixels.resize(static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.GetPixels() + static_cast<size_t>(y) * page.rowBytes;
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* p = row + x * 4;
      g.pixels[static_cast<size_t>(y) * page.width + x] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    }
  }
  return g;
}

// pdftoppm's grey raster of one page of a PDF at dpi.
inline Gray Rasterise(const std::string& pdf, int page, int dpi, const std::string& stem) {
  LTestRun({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
            std::to_string(page), "-singlefile", pdf, stem});
  std::string bytes = LTestReadFile(stem + ".pgm");
  Gray g;
  int maxValue = 0;
  int consumed = 0;
  if (sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &consumed) != 3) return Gray();
  size_t start = static_cast<size_t>(consumed) + 1;
  g.pixels.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  if (g.pixels.size() != static_cast<size_t>(g.width) * g.height) return Gray();
  return g;
}

inline void WritePgm(const Gray& g, const std::string& path) {
  std::string bytes = "P5 " + std::to_string(g.width) + " " + std::to_string(g.height) + " 255\n";
  bytes.append(g.pixels.begin(), g.pixels.end());
  LTestWriteFile(path, bytes);
}

// Compares the two pictures in blocks of block x block pixels (so that antialiasing averages out),
// b moved by (dx, dy): the share of blocks whose mean grey differs by more than 24 levels.
inline double BlockDifference(const Gray& a, const Gray& b, int block, double* inkA, int dx = 0, int dy = 0) {
  int w = (std::min(a.width, b.width) - 1) / block;
  int h = (std::min(a.height, b.height) - 1) / block;
  int differing = 0;
  int inked = 0;
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      double sa = 0, sb = 0;
      for (int y = by * block; y < (by + 1) * block; ++y) {
        for (int x = bx * block; x < (bx + 1) * block; ++x) {
          sa += a.pixels[static_cast<size_t>(y) * a.width + x];
          sb += b.pixels[static_cast<size_t>(y + dy) * b.width + x + dx];
        }
      }
      sa /= block * block;
      sb /= block * block;
      if (std::fabs(sa - sb) > 24) ++differing;
      if (sa < 250) ++inked;
    }
  }
  *inkA = static_cast<double>(inked) / (w * h);
  return static_cast<double>(differing) / (w * h);
}


// How far a canvas page drawn at scale parts from pdftoppm's raster of the same page of a PDF
// drawn at 72 x scale dots per inch: BlockDifference at the best shift of up to a pixel (the PDF's
// pages begin translated by half a unit). *ink is the canvas page's inked share.
inline double CanvasRasterDifference(const LBitmap& canvasPage, const std::string& pdf, int page, int scale,
                                     const std::string& stem, double* ink) {
  Gray drawn = GrayOf(canvasPage);
  Gray raster = Rasterise(pdf, page, 72 * scale, stem);
  if (raster.width == 0) return 1;
  double differing = 1;
  for (int d = 0; d < 4; ++d) {
    differing = std::min(differing, BlockDifference(drawn, raster, 4 * scale, ink, d % 2, d / 2));
  }
  return differing;
}
