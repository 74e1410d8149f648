// Pull-down lists first, then combo boxes.
#include "ui/controls/choice_controls.h"

#include <cmath>
#include <cstring>

#include "foundation/text/unicode.h"
#include "platform/views/combo_box.h"
#include "platform/views/popup_button.h"
#include "platform/views/tab_view.h"
#include "ui/window/window.h"

namespace {

// Fractions of a pixel are dropped by the casts before the rectangle is aligned and turned into
// points.
LPointRect ChoiceControlsAlignedPoints(LWindow* window, double x, double y, double w, double h) {
  return LAlignedPointsOfPixelRect(window, {int(x), int(y), int(w), int(h)});
}

// A choice control's text as the getters give it: cut to the control text size.
std::string ChoiceControlsCut(const char* text) { return LUtf8Truncated(text ? text : "", kLControlTextSize); }

// No buffer size is passed, so the caller's buffer must have room for a text cut at
// kLControlTextSize. The buffer is returned so that a getter can be used inside an expression.
char* ChoiceControlsCopy(char* buffer, const std::string& text) {
  LCopyUtf8Truncated(buffer, text.c_str(), kLControlTextSize);
  return buffer;
}

// Gives the view its ID, by which the find functions look it up later, and adds it to the window's
// content view. The concrete type is kept, so callers can go on setting its own fields.
template <typename T>
T* PlaceChoiceControls(LWindow* window, T* view, int id) {
  view->SetID(id);
  LAddToContentView(window, view);
  return view;
}

// Null when the window is null, the ID is missing or it belongs to another kind of control. The
// combo box functions below test this one result instead of each case.
LCocoaComboBoxManager* ComboManager(LWindow* window, int id) {
  LCocoaComboBoxImpl* combo = LFindComboBox(window, id);
  return combo ? combo->Manager() : nullptr;
}

}  // namespace

// The cast makes an ID of some other control count as not found, so the functions built on this do
// nothing or return their default for it.
LCocoaPullDownListImpl* LFindPullDown(LWindow* window, int id) {
  return window ? dynamic_cast<LCocoaPullDownListImpl*>(LFindControl(window->m_view, id)) : nullptr;
}

LCocoaComboBoxImpl* LFindComboBox(LWindow* window, int id) {
  return window ? dynamic_cast<LCocoaComboBoxImpl*>(LFindControl(window->m_view, id)) : nullptr;
}

// ---- Pull-down lists ----

LCocoaPullDownListImpl* LCreateLayoutPullDown(LWindow* window, int id) {
  if (!window || !window->m_view) return nullptr;
  // The frame is only a starting place in points, with a negative y, until a layout or
  // LCreatePullDown sets the real one.
  auto* pdl = PlaceChoiceControls(window, new LCocoaPullDownListImpl({0, -300, 500, 30}, window), id);
  // A change of selection posts the control's own ID until LPullDownSetChangeCommand replaces it.
  pdl->selectionChangeCommand = id;
  return pdl;
}

LCocoaPullDownListImpl* LCreatePullDown(LWindow* window, int id, const LPixelRect& rect) {
  LCocoaPullDownListImpl* pdl = LCreateLayoutPullDown(window, id);
  if (pdl) {
    LPointRect r = ChoiceControlsAlignedPoints(window, rect.x, rect.y, rect.width, rect.height);
    // Added after the conversion, so these are points whatever the scale: an aligned height of 20
    // becomes 23.
    r.height += 3;
    pdl->SetFrame(r);
  }
  return pdl;
}

int LPullDownAddItem(LWindow* window, int id, const char* text) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl ? pdl->AddItem(text) : -1;
}

void LPullDownAddItems(LWindow* window, int id, const char* const* texts) {
  // The array must end with a null pointer, since that alone stops the count. A null array counts
  // as empty.
  size_t count = 0;
  while (texts && texts[count]) ++count;
  LPullDownAddItems(window, id, texts, count);
}

void LPullDownAddItems(LWindow* window, int id, const char* const* texts, size_t count) {
  if (LCocoaPullDownListImpl* pdl = LFindPullDown(window, id)) pdl->AddItems(texts, count);
}

// Puts the optional first item and the texts into one array so that the list gets them in a single
// call. The array holds pointers into the caller's strings, not copies, so texts must not change
// during the call.
void LPullDownAddItems(LWindow* window, int id, const char* first, const std::vector<std::string>& texts) {
  std::vector<const char*> items;
  items.reserve(texts.size() + 1);
  if (first) items.push_back(first);
  for (const std::string& text : texts) items.push_back(text.c_str());
  LPullDownAddItems(window, id, items.data(), items.size());
}

int LPullDownFindItem(LWindow* window, int id, const char* text) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl ? pdl->FindItem(text) : -1;
}

std::string LPullDownSelectedText(LWindow* window, int id) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  // The index is tested before the title is asked for. An empty result can mean no list, no
  // selection or an item without text.
  return pdl && pdl->GetSelectedItem() >= 0 ? ChoiceControlsCut(pdl->GetSelectedItemTitle()) : std::string();
}

char* LPullDownGetSelectedText(LWindow* window, int id, char* buffer) {
  return ChoiceControlsCopy(buffer, LPullDownSelectedText(window, id));
}

void LPullDownDeleteAll(LWindow* window, int id) {
  if (LCocoaPullDownListImpl* pdl = LFindPullDown(window, id)) pdl->DeleteAllItems();
}

// A missing list gives -1, not 0, so a caller can tell it from an empty one. LComboBoxGetCount
// gives 0 in both cases.
int LPullDownGetCount(LWindow* window, int id) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl ? pdl->GetItemCount() : -1;
}

void LPullDownSelect(LWindow* window, int id, int index) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  // Only the empty list is caught here; the index itself is passed on without a range check.
  if (pdl && pdl->GetItemCount() > 0) pdl->SelectAtIndex(index);
}

int LPullDownGetSelection(LWindow* window, int id) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl ? pdl->GetSelectedItem() : -1;
}

void LPullDownSelectText(LWindow* window, int id, const char* title) {
  if (LCocoaPullDownListImpl* pdl = LFindPullDown(window, id)) pdl->SelectWithTitle(title);
}

std::string LPullDownItemText(LWindow* window, int id, int index) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  // As in LPullDownSelect, the count guards against an empty list and not against an index past
  // its end.
  return pdl && pdl->GetItemCount() > 0 ? ChoiceControlsCut(pdl->GetItemTitleAtIndex(index)) : std::string();
}

char* LPullDownGetItemText(LWindow* window, int id, int index, char* buffer) {
  return ChoiceControlsCopy(buffer, LPullDownItemText(window, id, index));
}

void LPullDownSetItemData(LWindow* window, int id, int index, uint64_t data) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  // The control takes the data first and the index second, the reverse of this function's own
  // order.
  if (pdl && pdl->GetItemCount() > 0) pdl->SetItemData(data, index);
}

// 0 also stands for a missing or empty list, so an item that stores 0 can't be told from these
// cases by the result.
uint64_t LPullDownGetItemData(LWindow* window, int id, int index) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl && pdl->GetItemCount() > 0 ? pdl->GetItemDataAtIndex(index) : 0;
}

int LPullDownFindData(LWindow* window, int id, uint64_t data) {
  LCocoaPullDownListImpl* pdl = LFindPullDown(window, id);
  return pdl ? pdl->FindItemWithData(data) : -1;
}

void LPullDownSetChangeCommand(LWindow* window, int id, int command) {
  if (LCocoaPullDownListImpl* pdl = LFindPullDown(window, id)) pdl->selectionChangeCommand = command;
}

// ---- Combo boxes ----

LCocoaComboBoxImpl* LCreateLayoutComboBox(LWindow* window, int id) {
  if (!window || !window->m_view) return nullptr;
  auto* combo = PlaceChoiceControls(window, new LCocoaComboBoxImpl({0, -300, 500, 30}, window), id);
  // The manager is tied to the combo box by its constructor, so the reference that came from new
  // can be given up at once. From then on it is reached through the combo box, as ComboManager
  // does, and must not be used after the combo box has let go of it.
  auto* manager = new LCocoaComboBoxManager(combo, window);
  manager->Release();  // the combo box holds it
  return combo;
}

LCocoaComboBoxImpl* LCreateLayoutComboBoxEx(LWindow* window, int id) {
  LCocoaComboBoxImpl* combo = LCreateLayoutComboBox(window, id);
  if (combo) combo->isExtended = true;
  return combo;
}

LCocoaComboBoxImpl* LCreateComboBox(LWindow* window, int id, int x, int y, int width) {
  LCocoaComboBoxImpl* combo = LCreateLayoutComboBox(window, id);
  if (combo) {
    // The height is passed as 0 because it is not taken from the pixels: the next line fixes it at
    // 24 points at any scale.
    LPointRect r = ChoiceControlsAlignedPoints(window, x, y, width, 0);
    r.height = 24;
    combo->SetFrame(r);
  }
  return combo;
}

int LComboBoxAddItem(LWindow* window, int id, const char* text) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  return m ? m->AddItem(text) : -1;
}

void LComboBoxSelect(LWindow* window, int id, int index) {
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->SelectItemAtIndex(index);
}

int LComboBoxFindItem(LWindow* window, int id, const char* text) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  // Null finds nothing, whereas an empty text is compared like any other and can match an item
  // without text.
  if (!m || !text) return -1;
  // Item texts are cut to the control text size before the comparison, so a text read earlier
  // through the getters finds its item again. Of several equal items the first is returned.
  for (int i = 0; i < m->GetItemCount(); ++i)
    if (ChoiceControlsCut(m->ItemText(i, true).c_str()) == text) return i;
  return -1;
}

std::string LComboBoxText(LWindow* window, int id) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  return m ? ChoiceControlsCut(m->CurrentText().c_str()) : std::string();
}

char* LComboBoxGetText(LWindow* window, int id, char* buffer) { return ChoiceControlsCopy(buffer, LComboBoxText(window, id)); }

int LComboBoxAddItemEx(LWindow* window, int id, const char* text, int image, int selectedImage, uint64_t data) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  // The manager takes the data before the two images, unlike this function.
  return m ? m->AddItemWithImages(text, data, image, selectedImage) : -1;
}

int LComboBoxInsertItem(LWindow* window, int id, int index, const char* text) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  return m ? m->InsertItem(text, index) : -1;
}

void LComboBoxAddSeparator(LWindow* window, int id) {
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->AddSeparator();
}

void LComboBoxDeleteAll(LWindow* window, int id) {
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->DeleteAllItems();
}

// Returns 0 for a missing combo box, so a loop over the items simply does not run.
int LComboBoxGetCount(LWindow* window, int id) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  return m ? m->GetItemCount() : 0;
}

std::string LComboBoxItemText(LWindow* window, int id, int index) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  return m ? ChoiceControlsCut(m->ItemText(index, true).c_str()) : std::string();
}

char* LComboBoxGetItemText(LWindow* window, int id, int index, char* buffer) {
  return ChoiceControlsCopy(buffer, LComboBoxItemText(window, id, index));
}

void LComboBoxSelectText(LWindow* window, int id, const char* text) {
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->SelectItemWithText(text);
}

// Sets the text and then brings the selection in line with it. With items "A" and "B" and "A"
// showing, setting "B" also selects index 1, while setting "C" leaves just the text, as no item
// matches.
void LComboBoxSetText(LWindow* window, int id, const char* text) {
  LCocoaComboBoxManager* m = ComboManager(window, id);
  if (!m) return;
  // Must have room for a text cut to kLControlTextSize, because LComboBoxGetText is not told the
  // size.
  char present[260];
  LComboBoxGetText(window, id, present);
  // Setting the text already shown ends here, so neither the text nor the selection is touched.
  // Null is compared as an empty text.
  if (std::strcmp(present, text ? text : "") == 0) return;
  m->SetCurrentText(text);
  int index = LComboBoxFindItem(window, id, text);
  if (index >= 0) LComboBoxSelect(window, id, index);
}

void LComboBoxSetPrompt(LWindow* window, int id, const char* text) {
  if (LCocoaComboBoxImpl* combo = LFindComboBox(window, id)) combo->SetPrompt(text);
}

void LComboBoxSetChangeCommand(LWindow* window, int id, int command) {
  // The combo box's commands are kept in its manager, while a pull-down list keeps its command in
  // the control itself.
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->selectionChangeCommand = command;
}

void LComboBoxSetDropDownCommand(LWindow* window, int id, int command) {
  if (LCocoaComboBoxManager* m = ComboManager(window, id)) m->dropdownCommand = command;
}

// ---- Tab views ----

LCocoaTabViewImpl* LFindTabView(LWindow* window, int id) {
  return window ? dynamic_cast<LCocoaTabViewImpl*>(LFindControl(window->m_view, id)) : nullptr;
}

LCocoaTabViewImpl* LCreateTabView(LWindow* window, int id, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  // The tab view takes its ID in the constructor, so PlaceChoiceControls is not needed.
  auto* tabs = new LCocoaTabViewImpl(ChoiceControlsAlignedPoints(window, rect.x, rect.y, rect.width, rect.height), id, window);
  LAddToContentView(window, tabs);
  return tabs;
}

LCocoaTabViewImpl* LCreateLayoutTabView(LWindow* window, int id) {
  double s = window ? window->GetBackingScaleFactor() : 1;
  // LCreateTabView expects pixels, so the starting frame the other controls give in points is
  // scaled first: at scale 2 it is 0, -600, 1000, 60. A null window gets scale 1 here and is then
  // turned away there.
  return LCreateTabView(window, id, {0, int(-300 * s), int(500 * s), int(30 * s)});
}

void LTabViewAddTabs(LWindow* window, int id, const char* const* labels) {
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  // Stops at the null that ends the labels. The indexes start at 0 and not at the current tab
  // count, so call this on a tab view that is still empty to get the labels in plain order.
  for (int i = 0; tabs && labels && labels[i]; ++i) tabs->InsertTab(labels[i], nullptr, i);
}

void LTabViewInsertTab(LWindow* window, int id, const char* label, int index) {
  if (LCocoaTabViewImpl* tabs = LFindTabView(window, id)) tabs->InsertTab(label, nullptr, index);
}

void LTabViewRemoveTab(LWindow* window, int id, int index) {
  if (LCocoaTabViewImpl* tabs = LFindTabView(window, id)) tabs->RemoveTab(index);
}

void LTabViewRemoveAllTabs(LWindow* window, int id) {
  // Removes the first tab again and again, asking for the count each time, because the remaining
  // tabs move down as one goes.
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  while (tabs && tabs->Count() > 0) tabs->RemoveTab(0);
}

int LTabViewGetCount(LWindow* window, int id) {
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  return tabs ? tabs->Count() : 0;
}

void LTabViewSelectTab(LWindow* window, int id, int index) {
  if (LCocoaTabViewImpl* tabs = LFindTabView(window, id)) tabs->SelectTab(index);
}

int LTabViewGetCurrentTab(LWindow* window, int id) {
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  // A negative index, meaning no current tab, is reported as 0. Where the difference matters, ask
  // LTabViewGetCount as well.
  return tabs && tabs->GetCurrentTab() >= 0 ? tabs->GetCurrentTab() : 0;
}

std::string LTabViewTabLabel(LWindow* window, int id, int index) {
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  // A null label becomes an empty string in ChoiceControlsCut.
  return tabs ? ChoiceControlsCut(tabs->GetTabLabel(index)) : std::string();
}

char* LTabViewGetTabLabel(LWindow* window, int id, int index, char* buffer) {
  return ChoiceControlsCopy(buffer, LTabViewTabLabel(window, id, index));
}

int LTabViewGetTabHeight(LWindow* window, int id) {
  LCocoaTabViewImpl* tabs = LFindTabView(window, id);
  // The tab view's height is in points and callers work in pixels: 23 points at scale 2 give 46. A
  // fraction is dropped.
  return tabs ? static_cast<int>(tabs->GetTabHeight() * window->GetBackingScaleFactor()) : 0;
}

void LTabViewSetSelectCommand(LWindow* window, int id, int command) {
  if (LCocoaTabViewImpl* tabs = LFindTabView(window, id)) tabs->selectedCmd = command;
}
