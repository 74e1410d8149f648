#pragma once
// Remembered entries of combo boxes and pull-down lists, kept in the per-user settings under a
// section of their own: "Count" (at most 9), "Item 1" to "Item 9" most recent first, and for
// combo boxes "Item 0", the last text accepted. A damaged or huge Count is read as what it can
// be: below 0 as 0, above 9 as 9.
//
// Main thread only (the control functions); LReadHistoryEntries on any thread.

#include <string>
#include <vector>

class LWindow;

constexpr int kLHistoryEntries = 9;

// The remembered entries 1 to Count in order; a missing entry reads as an empty text.
std::vector<std::string> LReadHistoryEntries(const char* section);

// Replaces the control's items with the remembered entries; a combo box then shows the item
// equal to entry 0, a pull-down selects its first item.
void LComboBoxLoadHistory(LWindow* window, int id, const char* section);
void LPullDownLoadHistory(LWindow* window, int id, const char* section);
// Remembers the control's text (a pull-down's selected title) at the front: an entry already in
// the list moves to the front, a new one pushes the others back and the ninth falls off. An
// empty text is not remembered. False when the settings could not be written.
bool LComboBoxSaveHistory(LWindow* window, int id, const char* section);
bool LPullDownSaveHistory(LWindow* window, int id, const char* section);
