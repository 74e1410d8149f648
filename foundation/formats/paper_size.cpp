/*
 * Answers questions about paper dimensions from one constant table, in millimetres or in device
 * units at a given resolution. A name or a page type is first turned into an index of that table;
 * page types go through a second table that also says whether the sheet is turned. Indexes 1 to 26
 * have dimensions, while the rows at both ends hold zeros and count as unsized. Nothing here
 * changes after start-up, so calls need no order.
 */
#include "foundation/formats/paper_size.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Rows are found by subscript, so each must stand at the position its first number gives. The name
// lookup also relies on A sizes starting at 1, B sizes at 9 and the North American ones filling 17
// to 21. Sized rows put the shorter side first.
constexpr LPaperSize kPaperSizes[kPaperSizeCount] = {
    {0, 0, 0, 0, "invalid", "Invalid"},
    {1, 841, 1189, 1, "a0", "A0"},
    {2, 594, 841, 1, "a1", "A1"},
    {3, 420, 594, 1, "a2", "A2"},
    {4, 297, 420, 1, "a3", "A3"},
    {5, 210, 297, 1, "a4", "A4"},
    {6, 148, 210, 1, "a5", "A5"},
    {7, 105, 148, 1, "a6", "A6"},
    {8, 75, 105, 1, "a7", "A7"},
    {9, 1000, 1414, 2, "b0", "B0"},
    {10, 707, 1000, 2, "b1", "B1"},
    {11, 500, 707, 2, "b2", "B2"},
    {12, 353, 500, 2, "b3", "B3"},
    {13, 250, 353, 2, "b4", "B4"},
    {14, 176, 250, 2, "b5", "B5"},
    {15, 125, 176, 2, "b6", "B6"},
    {16, 88, 125, 2, "b7", "B7"},
    {17, 140, 216, 3, "usstatement", "Statement"},
    {18, 216, 279, 3, "usletter", "Letter"},
    {19, 216, 356, 3, "uslegal", "Legal"},
    {20, 279, 432, 3, "usledger", "Ledger"},
    {21, 279, 432, 3, "ustabloid", "Tabloid"},
    {22, 127.54, 178.54, 4, "varnholtmanual", "Manual"},
    {23, 56, 5000, 5, "thermal56", "Thermal paper - 56mm"},
    {24, 57, 5000, 5, "thermal57", "Thermal paper - 57mm"},
    {25, 58, 5000, 5, "thermal58", "Thermal paper - 58mm"},
    {26, 80, 5000, 5, "thermal80", "Thermal paper - 80mm"},
    {27, 0, 0, 0, "max", "Max"},
};

// A row added or dropped further up shifts this one off its index and stops the build; two swapped
// rows would pass.
static_assert(kPaperSizes[kPaperSizeMax].m_index == kPaperSizeMax);

bool IsSizedIndex(int index) { return index >= 1 && index <= 26; }

// Truncates a non-negative size in units; false when it does not fit in 64 bits.
bool ToUnits(double value, uint64_t* out) {
  // Written as a negated comparison so that NaN is refused too. The upper bound is 2^64, and
  // converting a double that large to uint64_t would be undefined.
  if (!(value >= 0) || value >= 18446744073709551616.0) return false;
  *out = static_cast<uint64_t>(value);
  return true;
}

}  // namespace

// Also accepts the unsized rows 0 and 27. The pointer leads into the static table and must not be
// freed.
const LPaperSize* LGetPaperSize(int index) {
  if (index < 0 || index >= kPaperSizeCount) return nullptr;
  return &kPaperSizes[index];
}

int LGetPaperSizeIndex(const char* name) {
  if (!name) return kPaperSizeInvalid;
  // The North American sizes are known by their display name, with or without "US ".
  const char* plain = strncmp(name, "US ", 3) == 0 ? name + 3 : name;
  for (int i = 17; i <= 21; ++i) {
    if (strcmp(plain, kPaperSizes[i].m_name) == 0) return i;
  }
  // "A0" to "A7" and "B0" to "B7".
  if ((name[0] == 'A' || name[0] == 'B') && name[1] >= '0' && name[1] <= '7' && name[2] == 0) {
    // "A4" gives 1 + 4 = 5 and "B5" gives 9 + 5 = 14. This test reads the full name, so "US A4" is
    // not found.
    return (name[0] == 'A' ? 1 : 9) + (name[1] - '0');
  }
  return kPaperSizeInvalid;
}

void LGetPaperSizeMm(int index, double* width, double* height) {
  if (!IsSizedIndex(index)) {
    *width = 0;
    *height = 0;
    return;
  }
  *width = kPaperSizes[index].m_widthMm;
  *height = kPaperSizes[index].m_heightMm;
}

// Unlike LGetPaperSizeMm, a failure leaves both outputs as they were, so callers should set them
// beforehand.
void LGetPaperSizeDots(int index, uint64_t unitsPerInch, uint64_t* width, uint64_t* height) {
  if (!IsSizedIndex(index)) return;
  double inchesWide = kPaperSizes[index].m_widthMm / 25.4;
  double inchesHigh = kPaperSizes[index].m_heightMm / 25.4;
  if (inchesWide == 0 || inchesHigh == 0) return;
  double units = static_cast<double>(unitsPerInch);
  // Both sides are converted before either is stored, so the outputs never mix old and new. Index
  // 5 at 300 units per inch: 210 / 25.4 * 300 = 2480.3, cut to 2480.
  uint64_t w = 0;
  uint64_t h = 0;
  if (!ToUnits(inchesWide * units, &w) || !ToUnits(inchesHigh * units, &h)) return;
  *width = w;
  *height = h;
}

bool LGetPageTypePaperSizeMm(int pageType, double* width, double* height) {
  // Paper index of each page type (0 none) and whether the type is landscape.
  struct PageType {
    int paper;
    bool landscape;
  };
  static constexpr PageType kPageTypes[30] = {
      {5, false},  {18, false}, {19, false}, {18, false}, {18, true},  {18, false}, {18, true},
      {15, false}, {22, false}, {5, false},  {18, false}, {19, false}, {5, true},   {18, true},
      {19, true},  {8, false},  {1, false},  {1, true},   {2, false},  {2, true},   {3, false},
      {3, true},   {4, false},  {4, true},   {0, false},  {0, false},  {23, false}, {24, false},
      {25, false}, {26, false},
  };
  *width = 0;
  *height = 0;
  // The range test must come before the subscript. Types 24 and 25 have no paper and return false
  // with both sizes 0.
  if (pageType < 0 || pageType >= 30 || kPageTypes[pageType].paper == 0) return false;
  LGetPaperSizeMm(kPageTypes[pageType].paper, width, height);
  // Type 4 is paper 18 turned: 216 by 279 becomes 279 by 216.
  if (kPageTypes[pageType].landscape) std::swap(*width, *height);
  return true;
}
