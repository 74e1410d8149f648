/*
 * Checks the paper table and the lookups built on it: by index, by name, and by page type, with
 * sizes in millimetres or in dots. Index 0 is the invalid entry and also the answer for an unknown
 * name, so the result of a name lookup can be used as an index without a test. The size functions
 * fail differently: the millimetre ones write zeros, and the dot one leaves its outputs as they
 * were.
 */
#include "foundation/formats/paper_size.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PaperSize, TableEntriesSitAtTheirIndex) {
  for (int i = 0; i < kPaperSizeCount; ++i) {
    const LPaperSize* entry = LGetPaperSize(i);
    ASSERT_NE(entry, nullptr);
    // Lookups go by position, so a row inserted or moved without renumbering the others fails
    // here.
    EXPECT_EQ(entry->m_index, i);
  }
  EXPECT_EQ(LGetPaperSize(-1), nullptr);
  EXPECT_EQ(LGetPaperSize(kPaperSizeCount), nullptr);
  EXPECT_STREQ(LGetPaperSize(0)->m_name, "Invalid");
  EXPECT_STREQ(LGetPaperSize(27)->m_key, "max");
  EXPECT_STREQ(LGetPaperSize(22)->m_key, "varnholtmanual");
  EXPECT_STREQ(LGetPaperSize(23)->m_name, "Thermal paper - 56mm");
  EXPECT_EQ(LGetPaperSize(8)->m_widthMm, 75);  // A7 is 75 mm wide
}

TEST(PaperSize, NamesGiveTheirIndexAndUnknownNamesStayInsideTheTable) {
  // Names must match exactly, including case and blanks. The "US " prefix is accepted for the
  // American papers, but "US A4" gives 0.
  struct Case {
    const char* name;
    int index;
  } cases[] = {
      {"A0", 1},         {"A4", 5},          {"A7", 8},       {"B0", 9},        {"B7", 16},
      {"Statement", 17}, {"US Statement", 17}, {"Letter", 18},  {"US Letter", 18}, {"Legal", 19},
      {"US Legal", 19},  {"Ledger", 20},     {"US Ledger", 20}, {"Tabloid", 21},  {"US Tabloid", 21},
      {"A8", 0},         {"a4", 0},          {"A4 ", 0},      {"letter", 0},    {"US A4", 0},
      {"Manual", 0},     {"", 0},            {"Max", 0},      {"Invalid", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LGetPaperSizeIndex(c.name), c.index) << c.name;
  }
  EXPECT_EQ(LGetPaperSizeIndex(nullptr), 0);
}

TEST(PaperSize, MillimetresOnlyForSizedEntries) {
  double w = -1, h = -1;
  LGetPaperSizeMm(18, &w, &h);
  EXPECT_EQ(w, 216);
  EXPECT_EQ(h, 279);
  LGetPaperSizeMm(22, &w, &h);
  EXPECT_DOUBLE_EQ(w, 127.54);
  EXPECT_DOUBLE_EQ(h, 178.54);
  // 0 and 27 are the "Invalid" and "max" entries, which give no size although they are in the
  // table.
  for (int index : {0, 27, 28, -1, 1000}) {
    w = h = -1;
    LGetPaperSizeMm(index, &w, &h);
    EXPECT_EQ(w, 0) << index;
    EXPECT_EQ(h, 0) << index;
  }
}

TEST(PaperSize, DotsTruncateAndLeaveOutputsAloneOutsideTheTable) {
  // Dots are millimetres divided by 25.4 and multiplied by the units per inch; 216 / 25.4 * 300 is
  // 2551.18, and the fraction is dropped.
  uint64_t w = 1, h = 1;
  LGetPaperSizeDots(5, 72, &w, &h);  // A4 in points: 595.27 x 841.88
  EXPECT_EQ(w, 595u);
  EXPECT_EQ(h, 841u);
  LGetPaperSizeDots(18, 300, &w, &h);  // Letter at 300 units per inch: 2551.18 x 3295.27
  EXPECT_EQ(w, 2551u);
  EXPECT_EQ(h, 3295u);
  // The caller has to set its own starting values, as a failed call can be seen just by the
  // outputs staying the same.
  for (int index : {0, 27, 28, -5}) {
    w = h = 7;
    LGetPaperSizeDots(index, 72, &w, &h);
    EXPECT_EQ(w, 7u) << index;
    EXPECT_EQ(h, 7u) << index;
  }
  // A size that does not fit in 64 bits is not written.
  w = h = 7;
  // 56 mm is about 2.2 inches, so the width alone exceeds UINT64_MAX. Converting such a double to
  // uint64_t is undefined in C++, so the range has to be tested before the conversion.
  LGetPaperSizeDots(23, UINT64_MAX, &w, &h);
  EXPECT_EQ(w, 7u);
  EXPECT_EQ(h, 7u);
}

TEST(PaperSize, PageTypesMapToPapersWithTheirOrientation) {
  // Several types share a paper, such as 0 and 9 for 210 x 297. Landscape types swap the sides, so
  // 12 gives 297 x 210. The roll papers of types 26 and 29 have a height of 5000.
  struct Case {
    int type;
    double width, height;
  } cases[] = {
      {0, 210, 297},   {9, 210, 297},   {12, 297, 210},  {1, 216, 279},    {5, 216, 279},
      {4, 279, 216},   {13, 279, 216},  {2, 216, 356},   {14, 356, 216},   {7, 125, 176},
      {8, 127.54, 178.54}, {15, 75, 105}, {16, 841, 1189}, {17, 1189, 841}, {23, 420, 297},
      {26, 56, 5000},  {29, 80, 5000},
  };
  for (const Case& c : cases) {
    double w = -1, h = -1;
    EXPECT_TRUE(LGetPageTypePaperSizeMm(c.type, &w, &h)) << c.type;
    EXPECT_EQ(w, c.width) << c.type;
    EXPECT_EQ(h, c.height) << c.type;
  }
  // 24 and 25 lie between types that have a paper, so a range test on the number would not be
  // enough. A failure also clears both outputs.
  for (int type : {24, 25, 30, -1, 1000}) {
    double w = -1, h = -1;
    EXPECT_FALSE(LGetPageTypePaperSizeMm(type, &w, &h)) << type;
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
}
