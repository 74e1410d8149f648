/*
 * Builds two keyboard tables, US and German, that give the character each key types plain, shifted
 * and with Command. MakeTable fills a table from the US rows and, for German, writes the differing
 * keys over them. Each accessor keeps its own table, and the evdev lookup searches the US rows
 * directly without needing either.
 */
#include "platform/backend/keyboard_tables.h"

namespace {

struct LKeyRow {
  // Used directly as an array index in MakeTable, so it must stay from 0 to below
  // LKeyboardLayoutTable::kKeys.
  int key;       // key number
  int evdev;     // Linux input code of the same physical key
  char16_t plain;
  char16_t shifted;
};

// The US ANSI keyboard, key by key.
constexpr LKeyRow kUsRows[] = {
    {0, 30, u'a', u'A'},  {1, 31, u's', u'S'},  {2, 32, u'd', u'D'},  {3, 33, u'f', u'F'},
    {4, 35, u'h', u'H'},  {5, 34, u'g', u'G'},  {6, 44, u'z', u'Z'},  {7, 45, u'x', u'X'},
    {8, 46, u'c', u'C'},  {9, 47, u'v', u'V'},  {11, 48, u'b', u'B'}, {12, 16, u'q', u'Q'},
    {13, 17, u'w', u'W'}, {14, 18, u'e', u'E'}, {15, 19, u'r', u'R'}, {16, 21, u'y', u'Y'},
    {17, 20, u't', u'T'}, {18, 2, u'1', u'!'},  {19, 3, u'2', u'@'},  {20, 4, u'3', u'#'},
    {21, 5, u'4', u'$'},  {22, 7, u'6', u'^'},  {23, 6, u'5', u'%'},  {24, 13, u'=', u'+'},
    {25, 10, u'9', u'('}, {26, 8, u'7', u'&'},  {27, 12, u'-', u'_'}, {28, 9, u'8', u'*'},
    {29, 11, u'0', u')'}, {30, 27, u']', u'}'}, {31, 24, u'o', u'O'}, {32, 22, u'u', u'U'},
    {33, 26, u'[', u'{'}, {34, 23, u'i', u'I'}, {35, 25, u'p', u'P'}, {37, 38, u'l', u'L'},
    {38, 36, u'j', u'J'}, {39, 40, u'\'', u'"'}, {40, 37, u'k', u'K'}, {41, 39, u';', u':'},
    {42, 43, u'\\', u'|'}, {43, 51, u',', u'<'}, {44, 53, u'/', u'?'}, {45, 49, u'n', u'N'},
    {46, 50, u'm', u'M'}, {47, 52, u'.', u'>'}, {49, 57, u' ', u' '}, {50, 41, u'`', u'~'},
};

// Keys whose characters differ on the German layout.
constexpr LKeyRow kGermanChanges[] = {
    {6, 44, u'y', u'Y'},       {16, 21, u'z', u'Z'},       {19, 3, u'2', u'"'},
    {20, 4, u'3', u'\u00a7'},  {22, 7, u'6', u'&'},        {26, 8, u'7', u'/'},
    {28, 9, u'8', u'('},       {25, 10, u'9', u')'},       {29, 11, u'0', u'='},
    {27, 12, u'\u00df', u'?'}, {24, 13, u'\u00b4', u'`'},  {33, 26, u'\u00fc', u'\u00dc'},
    {30, 27, u'+', u'*'},      {41, 39, u'\u00f6', u'\u00d6'}, {39, 40, u'\u00e4', u'\u00c4'},
    {42, 43, u'#', u'\''},     {43, 51, u',', u';'},       {47, 52, u'.', u':'},
    {44, 53, u'-', u'_'},      {50, 41, u'^', u'\u00b0'},
};

LKeyboardLayoutTable MakeTable(bool german) {
  LKeyboardLayoutTable t;
  for (const LKeyRow& r : kUsRows) {
    t.plain[r.key] = r.plain;
    t.shifted[r.key] = r.shifted;
  }
  if (german) {
    // Must follow the US rows, since the later write wins: key 6 starts as z and ends as y, while
    // key 0, not listed here, stays a.
    for (const LKeyRow& r : kGermanChanges) {
      t.plain[r.key] = r.plain;
      t.shifted[r.key] = r.shifted;
    }
  }
  // Runs after the German changes so that Command follows the layout: German key 6 gives y here
  // too. Shifted characters play no part.
  for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k) t.withCommand[k] = t.plain[k];
  return t;
}

}  // namespace

// The table is built on the first call, and the reference stays valid until static objects are
// destroyed at exit.
const LKeyboardLayoutTable& LUsKeyboardLayout() {
  static const LKeyboardLayoutTable table = MakeTable(false);
  return table;
}

const LKeyboardLayoutTable& LGermanKeyboardLayout() {
  static const LKeyboardLayoutTable table = MakeTable(true);
  return table;
}

int LEvdevCodeForKeyNumber(int keyNumber) {
  // The US rows serve every layout because the code belongs to the physical key: 24 gives 13,
  // whatever it types.
  for (const LKeyRow& r : kUsRows)
    if (r.key == keyNumber) return r.evdev;
  // Reached for gaps such as key 10. No row has code 0, so the result is unambiguous, although key
  // number 0 itself is valid and gives 30.
  return 0;
}
