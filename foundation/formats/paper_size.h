#pragma once
// The paper table: 28 fixed entries, index 0 "Invalid" to 27 "Max", that printing and page
// layout use. Paper sizes travel through settings and records as these index numbers. The table
// is a constant, so every function here may be called from any thread, also during start-up.

#include <cstdint>

struct LPaperSize {
  int m_index;         // equal to the entry's position in the table
  double m_widthMm;    // portrait width in millimetres
  double m_heightMm;   // portrait height in millimetres
  int m_series;        // 1 ISO A, 2 ISO B, 3 North American, 4 manual page, 5 thermal roll, 0 ends
  const char* m_key;   // lower-case key
  const char* m_name;  // display name
};

// Number of entries of the table (indexes 0 to 27).
inline constexpr int kPaperSizeCount = 28;
inline constexpr int kPaperSizeInvalid = 0;
inline constexpr int kPaperSizeMax = 27;

// The entry at index, or nullptr for an index outside 0-27.
const LPaperSize* LGetPaperSize(int index);

// Index of a paper name: "A0"-"A7", "B0"-"B7", and "Statement", "Letter", "Legal", "Ledger",
// "Tabloid" with or without "US " in front, compared exactly. Any other name (also null) gives
// kPaperSizeInvalid, so the result is always an index of the table.
int LGetPaperSizeIndex(const char* name);

// Width and height in millimetres of the entries 1 to 26; 0 and 0 for any other index
// (the two end entries included).
void LGetPaperSizeMm(int index, double* width, double* height);

// Size of the entries 1 to 26 in device units of unitsPerInch per inch (72 gives points),
// truncated to whole units. The outputs are left as they were for any other index, for a zero
// size, and when the size in units would not fit in 64 bits.
void LGetPaperSizeDots(int index, uint64_t unitsPerInch, uint64_t* width, uint64_t* height);

// Paper size of a document page type (codes 0 to 29), in millimetres with the orientation applied:
// 0 and 9 A4, 12 A4 landscape, 1, 3, 5 and 10 Letter, 4, 6 and 13 Letter landscape, 2 and 11
// Legal, 14 Legal landscape, 7 paper 15, 8 paper 22, 15 A7, 16 to 23 A0 to A3 (the odd codes
// landscape), 26 to 29 papers 23 to 26. True when the code has a paper; codes 24 and 25 and every
// other code give 0 x 0 and false.
bool LGetPageTypePaperSizeMm(int pageType, double* width, double* height);
