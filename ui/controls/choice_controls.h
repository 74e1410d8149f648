#pragma once
// Pull-down lists and combo boxes by (window, control ID). Each function finds its control,
// checks its class and otherwise does nothing and returns the neutral value shown. Texts copied
// into caller buffers are cut to the buffer's 260 bytes.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/controls.h"

class LWindow;
class LCocoaPullDownListImpl;
class LCocoaComboBoxImpl;

LCocoaPullDownListImpl* LFindPullDown(LWindow* window, int id);
LCocoaComboBoxImpl* LFindComboBox(LWindow* window, int id);

// ---- Pull-down lists: each posts its own control ID as its selection-change command ----
LCocoaPullDownListImpl* LCreateLayoutPullDown(LWindow* window, int id);
LCocoaPullDownListImpl* LCreatePullDown(LWindow* window, int id, const LPixelRect& rect);
// The new index, or -1 when the control is no pull-down list.
int LPullDownAddItem(LWindow* window, int id, const char* text);
// A null-ended list of texts, or count texts; the list shows them all at once.
void LPullDownAddItems(LWindow* window, int id, const char* const* texts);
void LPullDownAddItems(LWindow* window, int id, const char* const* texts, size_t count);
// first (when not null), then every text: a filter's "All" and the names it offers.
void LPullDownAddItems(LWindow* window, int id, const char* first, const std::vector<std::string>& texts);
int LPullDownFindItem(LWindow* window, int id, const char* text);
// The selected item's title; empty when none is selected.
[[nodiscard]] std::string LPullDownSelectedText(LWindow* window, int id);
char* LPullDownGetSelectedText(LWindow* window, int id, char* buffer);
void LPullDownDeleteAll(LWindow* window, int id);
// -1 when the control is no pull-down list.
int LPullDownGetCount(LWindow* window, int id);
void LPullDownSelect(LWindow* window, int id, int index);
int LPullDownGetSelection(LWindow* window, int id);
void LPullDownSelectText(LWindow* window, int id, const char* title);
[[nodiscard]] std::string LPullDownItemText(LWindow* window, int id, int index);
char* LPullDownGetItemText(LWindow* window, int id, int index, char* buffer);
void LPullDownSetItemData(LWindow* window, int id, int index, uint64_t data);
uint64_t LPullDownGetItemData(LWindow* window, int id, int index);
int LPullDownFindData(LWindow* window, int id, uint64_t data);
void LPullDownSetChangeCommand(LWindow* window, int id, int command);

// ---- Combo boxes ----
LCocoaComboBoxImpl* LCreateLayoutComboBox(LWindow* window, int id);
LCocoaComboBoxImpl* LCreateLayoutComboBoxEx(LWindow* window, int id);
LCocoaComboBoxImpl* LCreateComboBox(LWindow* window, int id, int x, int y, int width);
int LComboBoxAddItem(LWindow* window, int id, const char* text);
void LComboBoxSelect(LWindow* window, int id, int index);
int LComboBoxFindItem(LWindow* window, int id, const char* text);
[[nodiscard]] std::string LComboBoxText(LWindow* window, int id);
char* LComboBoxGetText(LWindow* window, int id, char* buffer);
int LComboBoxAddItemEx(LWindow* window, int id, const char* text, int image, int selectedImage, uint64_t data);
int LComboBoxInsertItem(LWindow* window, int id, int index, const char* text);
void LComboBoxAddSeparator(LWindow* window, int id);
void LComboBoxDeleteAll(LWindow* window, int id);
// 0 when the control is no combo box.
int LComboBoxGetCount(LWindow* window, int id);
// The index counts the items without the separators.
[[nodiscard]] std::string LComboBoxItemText(LWindow* window, int id, int index);
char* LComboBoxGetItemText(LWindow* window, int id, int index, char* buffer);
void LComboBoxSelectText(LWindow* window, int id, const char* text);
// When the text differs from the present one: sets it and selects the item that has it.
void LComboBoxSetText(LWindow* window, int id, const char* text);
void LComboBoxSetPrompt(LWindow* window, int id, const char* text);
void LComboBoxSetChangeCommand(LWindow* window, int id, int command);
void LComboBoxSetDropDownCommand(LWindow* window, int id, int command);
// The combo box is a text field: its text through LSetControlText.
inline void LComboBoxSetTextFwd(LWindow* window, int id, const char* text) { LSetControlText(window, id, text); }
inline LCocoaView* LFocusControlFwd(LWindow* window, int id) { return LFocusControl(window, id); }
inline LCocoaView* LFocusControlFwd2(LWindow* window, int id) { return LFocusControl(window, id); }

// ---- Tab views ----
class LCocoaTabViewImpl;
LCocoaTabViewImpl* LFindTabView(LWindow* window, int id);
LCocoaTabViewImpl* LCreateTabView(LWindow* window, int id, const LPixelRect& rect);
inline LCocoaTabViewImpl* LCreateTabViewFwd(LWindow* window, int id, const LPixelRect& rect) {
  return LCreateTabView(window, id, rect);
}
LCocoaTabViewImpl* LCreateLayoutTabView(LWindow* window, int id);
// A null-ended list of labels, inserted at 0, 1, 2, ...
void LTabViewAddTabs(LWindow* window, int id, const char* const* labels);
void LTabViewInsertTab(LWindow* window, int id, const char* label, int index);
void LTabViewRemoveTab(LWindow* window, int id, int index);
void LTabViewRemoveAllTabs(LWindow* window, int id);
// 0 when the control is no tab view.
int LTabViewGetCount(LWindow* window, int id);
void LTabViewSelectTab(LWindow* window, int id, int index);
// 0 when the control is no tab view.
int LTabViewGetCurrentTab(LWindow* window, int id);
[[nodiscard]] std::string LTabViewTabLabel(LWindow* window, int id, int index);
char* LTabViewGetTabLabel(LWindow* window, int id, int index, char* buffer);
// Pixels: the tab strip's height in points times the backing scale.
int LTabViewGetTabHeight(LWindow* window, int id);
void LTabViewSetSelectCommand(LWindow* window, int id, int command);
