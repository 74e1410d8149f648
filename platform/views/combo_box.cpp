// The combo box (text, number check, commands), then its manager (entries and separators).
#include "platform/views/combo_box.h"

#include <cstring>
#include <memory>

#include "graphics/icon.h"
#include "platform/backend/backend.h"
#include "platform/backend/choice_peer.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

namespace {
// Returns null without a backend; the combo box then still keeps its text and its manager's
// entries, since each use of the peer checks for null first.
LChoicePeer* MakeComboPeer(LChoicePeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateChoicePeer(true, client, frame) : nullptr;
}

// Buffer must hold 260 bytes: at most 259 of text and the closing zero. When the cut would fall
// inside a character it moves back to that character's first byte. For a 300-byte text with a
// three-byte character at bytes 258 to 260, n starts at 259, text[259] is a continuation byte, so
// n drops to 258 and the whole character is left out.
void CopyCutComboBox(char* buffer, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), 259);
  // Never cut inside a UTF-8 character.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// True for an empty string, so the caller tests for that itself. A sign, a decimal point or a
// space makes it false.
bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

LCocoaComboBoxImpl::LCocoaComboBoxImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaComboBoxImpl(frame, window, MakeComboPeer(this, frame)) {}

LCocoaComboBoxImpl::LCocoaComboBoxImpl(const LPointRect& frame, LViewWindow* window, LChoicePeer* peer)
    : LChoiceView(frame, window, peer) {}

LCocoaComboBoxImpl::~LCocoaComboBoxImpl() {
  // The manager is reference-counted and can outlive the combo box, while its pointer back is a
  // plain one. It is cleared before the peer goes, so events arriving during the peer's deletion
  // find a manager that no longer touches the combo box.
  if (m_manager) m_manager->ComboBoxDetached();
  ReleasePeer();
}

void LCocoaComboBoxImpl::SetManager(LCocoaComboBoxManager* manager) {
  // The combo box holds the reference and the manager only a plain pointer back, so the two don't
  // keep each other alive.
  m_manager = LRef<LCocoaComboBoxManager>::Share(manager);
}

void LCocoaComboBoxImpl::SetText(const char* text) {
  // Text set by code gets the same cleaning as typed text. The manager's selection is not touched
  // here; callers that select an entry set it themselves.
  m_text = LCocoaTextInputImpl::CleanProposedText(text);
  if (m_choicePeer) m_choicePeer->SetChoiceText(m_text.c_str());
}

void LCocoaComboBoxImpl::SendKey(const void* key) {
  int command = GetCommandId(key);
  if (command != -1 && m_window) SendCommand(command, m_window);
}

bool LCocoaComboBoxImpl::ProposeText(const char* text) {
  std::string proposed = LCocoaTextInputImpl::CleanProposedText(text);
  if (m_numeric && !proposed.empty() && !AllDigits(proposed)) {
    // An edit that only removes characters is always accepted.
    bool removal = false;
    // Looks for one run of characters taken out: the common head is matched first, then the rest
    // of the proposal must equal the end of the old text. From "1a23" to "1a3", head is 2 and the
    // tail "3" matches, so it is accepted although it holds a letter. From "1a23" to "1b3", head
    // is 1 and "b3" differs from "23", so it is refused.
    if (proposed.size() < m_text.size()) {
      size_t head = 0;
      while (head < proposed.size() && proposed[head] == m_text[head]) ++head;
      size_t tail = proposed.size() - head;
      removal = m_text.compare(m_text.size() - tail, tail, proposed, head, tail) == 0;
    }
    if (!removal) {
      if (m_window) m_window->ShowBubbleTip(Tag(), kLComboBoxNumberError);
      // The peer already shows the refused edit, so the last accepted text is put back.
      if (m_choicePeer) m_choicePeer->SetChoiceText(m_text.c_str());
      return false;
    }
  }
  // Stored before the text-changed command goes out, so a handler that reads Text() gets the new
  // text.
  m_text = proposed;
  // The text typed makes the combo box its window's first responder, as the focus makes a text
  // field: the focus leaving it (Tab) then ends its editing, and a name typed whole picks its entry.
  if (LCocoaWindow* w = Window(); w && w->FirstResponder() != this) w->MakeFirstResponder(this);
  if (m_window) {
    m_window->HideBubbleTip();
    SendKey(&kLTextChangedKey);
  }
  SetNeedsDisplay();
  return true;
}

void LCocoaComboBoxImpl::EndEditing() {
  // Sent before the manager handles the text, so the handler runs before a typed text is added or
  // picks its entry. An open list holds back only this command, not the manager's step.
  if (m_window && !(m_manager && m_manager->IsPopupMenuOpen())) SendKey(&kLEndEditingKey);
  if (m_manager) m_manager->HandleEndEditing();
}

void LCocoaComboBoxImpl::OpenList() {
  // The focus goes first, while the manager's popup flag is still false. If that ends the editing,
  // the end-editing command is still sent, and an entry added then is among those
  // ComboBoxWillPopUp shows.
  LoseEditControlFocus();
  if (m_manager) m_manager->ComboBoxWillPopUp();
}

void LCocoaComboBoxImpl::CloseList() {
  if (m_manager) m_manager->ComboBoxWillDismiss();
}

void LCocoaComboBoxImpl::PeerChoiceChosen(int position) {
  if (m_manager) m_manager->ChoosePosition(position);
}

void LCocoaComboBoxImpl::PeerChoicePopup(bool open) {
  if (open)
    OpenList();
  else
    CloseList();
}

void LCocoaComboBoxImpl::ShowEntries() {
  if (!m_choicePeer || !m_manager) return;
  int n = m_manager->NumberOfItems();
  // The titles point into the manager's own strings, so the entries must not change before
  // SetEntries returns.
  std::vector<const char*> titles(n);
  // A plain bool array, because std::vector<bool> packs its bits and has no bool pointer to hand
  // over.
  std::unique_ptr<bool[]> separators(new bool[n + 1]);
  for (int p = 0; p < n; ++p) {
    titles[p] = m_manager->ObjectValueAtPosition(p);
    separators[p] = std::strcmp(titles[p], kLComboBoxSeparator) == 0;
  }
  m_choicePeer->SetEntries(titles.data(), separators.get(), n);
  // The box's text need not be one of the entries, so it is set again after the list is replaced.
  m_choicePeer->SetChoiceText(m_text.c_str());
}

// ---- Manager ----

LCocoaComboBoxManager::LCocoaComboBoxManager(LCocoaComboBoxImpl* comboBox, LViewWindow* window)
    : m_comboBox(comboBox), m_window(window) {
  if (comboBox) comboBox->SetManager(this);
}

// For the entries "A", separator, "B", index 1 gives position 2, and IndexOfPosition(2) gives 1
// back. A separator's position has no index and gives -1.
int LCocoaComboBoxManager::PositionOfIndex(int index) const {
  if (index < 0) return -1;
  int k = 0;
  for (size_t p = 0; p < m_items.size(); ++p) {
    if (m_items[p].text == kLComboBoxSeparator) continue;
    if (k++ == index) return static_cast<int>(p);
  }
  return -1;
}

int LCocoaComboBoxManager::IndexOfPosition(int position) const {
  if (position < 0 || position >= static_cast<int>(m_items.size()) || m_items[position].text == kLComboBoxSeparator)
    return -1;
  int k = 0;
  for (int p = 0; p < position; ++p)
    if (m_items[p].text != kLComboBoxSeparator) ++k;
  return k;
}

void LCocoaComboBoxManager::Reload() {
  // The list is shown once per pass of the main loop, however many entries changed in it.
  if (m_showQueued || !m_comboBox) return;
  m_showQueued = true;
  LRunLater(this, [this] { ShowEntriesNow(); });
}

void LCocoaComboBoxManager::ShowEntriesNow() {
  // Opening the list may already have shown the queued change; the queued call then finds the flag
  // cleared and does nothing.
  if (!m_showQueued) return;
  m_showQueued = false;
  if (m_comboBox) m_comboBox->ShowEntries();
}

// A count rather than a set, because separators all share one text and can occur several times.
void LCocoaComboBoxManager::Keep(const std::string& text) { ++m_textCounts[text]; }

void LCocoaComboBoxManager::Forget(const std::string& text) {
  auto found = m_textCounts.find(text);
  if (found != m_textCounts.end() && --found->second == 0) m_textCounts.erase(found);
}

// A manager whose combo box is gone counts as not extended. There an image index of 0 is let
// through but not kept, so the entry's images stay -1.
bool LCocoaComboBoxManager::MakeEntry(const char* text, uint64_t data, int image, int selectedImage,
                                      Entry* entry) const {
  bool extended = m_comboBox && m_comboBox->isExtended;
  if (image >= 1 && !extended) return false;
  entry->text = text ? text : "";
  entry->data = data;
  if (extended) {
    entry->image = image;
    entry->selectedImage = selectedImage;
  }
  return true;
}

int LCocoaComboBoxManager::AddItemWithData(const char* text, uint64_t data) {
  return AddItemWithImages(text, data, -1, -1);
}

int LCocoaComboBoxManager::AddItemWithImages(const char* text, uint64_t data, int image, int selectedImage) {
  int existing = GetItemWithText(text);
  // The existing entry keeps its own data and images; those passed in are dropped.
  if (existing >= 0) return existing;
  Entry e;
  if (!MakeEntry(text, data, image, selectedImage, &e)) return -1;
  Keep(e.text);
  m_items.push_back(e);
  Reload();
  return static_cast<int>(m_items.size()) - 1;
}

int LCocoaComboBoxManager::InsertItem(const char* text, int position) {
  return InsertItemWithImages(text, position, 0, -1, -1);
}

int LCocoaComboBoxManager::InsertItemWithImages(const char* text, int position, uint64_t data, int image,
                                                int selectedImage) {
  // Looked up before the position is checked, so a known text gives its present position even for
  // a negative one.
  int existing = GetItemWithText(text);
  if (existing >= 0) return existing;
  if (position < 0) return -1;
  if (position >= static_cast<int>(m_items.size())) return AddItemWithImages(text, data, image, selectedImage);
  Entry e;
  if (!MakeEntry(text, data, image, selectedImage, &e)) return -1;
  Keep(e.text);
  m_items.insert(m_items.begin() + position, e);
  // Keeps the selection on the same entry: with position 2 selected, an insertion at 1 makes it 3.
  // No selection (-1) stays below any valid position. This must precede the next call, which
  // selects the new entry only when nothing is selected.
  if (m_selected >= position) ++m_selected;
  ReloadAndSelectItem(position);
  return position;
}

void LCocoaComboBoxManager::SetImageForItem(int position, int image, int selectedImage) {
  if (!imageList || position < 0 || position >= static_cast<int>(m_items.size())) return;
  int count = 0;
  for (const LGuiImageListItem* item = imageList->m_items.First(); item; item = item->next) ++count;
  Entry& e = m_items[position];
  // Each index is checked by itself; one outside the list leaves that image as it was.
  if (image >= 0 && image < count) e.image = image;
  if (selectedImage >= 0 && selectedImage < count) e.selectedImage = selectedImage;
}

int LCocoaComboBoxManager::ItemImage(int position, bool selected) const {
  if (position < 0 || position >= static_cast<int>(m_items.size())) return -1;
  return selected ? m_items[position].selectedImage : m_items[position].image;
}

void LCocoaComboBoxManager::ReloadAndSelectItem(int position) {
  Reload();
  if (m_selected < 0 && position >= 0 && position < static_cast<int>(m_items.size())) {
    m_selected = position;
    if (m_comboBox) m_comboBox->SetText(m_items[position].text.c_str());
  }
}

void LCocoaComboBoxManager::AddSeparator() {
  Entry e;
  e.text = kLComboBoxSeparator;
  Keep(e.text);
  m_items.push_back(e);
  ++m_separators;
  Reload();
}

void LCocoaComboBoxManager::DeleteItemAtIndex(int index) {
  int p = PositionOfIndex(index);
  if (p < 0) return;
  // Done before the erase, since the text passed is a reference into the entry being removed.
  Forget(m_items[p].text);
  m_items.erase(m_items.begin() + p);
  // With position 3 selected, deleting position 1 makes it 2. Deleting the selected entry clears
  // the selection but leaves the box's text.
  if (m_selected == p)
    m_selected = -1;
  else if (m_selected > p)
    --m_selected;
  Reload();
}

void LCocoaComboBoxManager::DeleteAllItems() {
  m_items.clear();
  m_textCounts.clear();
  m_separators = 0;
  m_selected = -1;
  Reload();
}

void LCocoaComboBoxManager::SelectItemWithText(const char* text) {
  int p = GetItemWithText(text);
  if (p < 0) return;
  m_selected = p;
  if (m_comboBox) m_comboBox->SetText(m_items[p].text.c_str());
}

void LCocoaComboBoxManager::SelectItemAtIndex(int index) {
  int p = PositionOfIndex(index);
  if (p < 0) return;
  m_selected = p;
  if (m_comboBox) m_comboBox->SetText(m_items[p].text.c_str());
  Reload();
}

int LCocoaComboBoxManager::GetSelectedItem() const { return IndexOfPosition(m_selected); }

std::string LCocoaComboBoxManager::CurrentText() const { return m_comboBox ? m_comboBox->Text() : std::string(); }

void LCocoaComboBoxManager::GetCurrentText(char* buffer) const { CopyCutComboBox(buffer, CurrentText()); }

void LCocoaComboBoxManager::SetCurrentText(const char* text) {
  if (m_comboBox) m_comboBox->SetText(text);
}

std::string LCocoaComboBoxManager::ItemText(int number, bool skipSeparators) const {
  // Without skipSeparators the number is a position, and a separator's gives its hyphens.
  int p = skipSeparators ? PositionOfIndex(number) : number;
  return p >= 0 && p < static_cast<int>(m_items.size()) ? m_items[p].text : std::string();
}

void LCocoaComboBoxManager::GetItemText(char* buffer, int number, bool skipSeparators) const {
  CopyCutComboBox(buffer, ItemText(number, skipSeparators));
}

void LCocoaComboBoxManager::SetItemData(uint64_t data, int index) {
  int p = PositionOfIndex(index);
  if (p >= 0) m_items[p].data = data;
}

uint64_t LCocoaComboBoxManager::GetItemDataAtIndex(int index) const {
  int p = PositionOfIndex(index);
  return p >= 0 ? m_items[p].data : 0;
}

int LCocoaComboBoxManager::GetItemWithText(const char* text) const {
  const char* t = text ? text : "";
  // The counts answer for an unknown text without a walk through the entries; null is looked up as
  // the empty text.
  if (m_textCounts.find(t) == m_textCounts.end()) return -1;
  for (size_t p = 0; p < m_items.size(); ++p)
    if (m_items[p].text == t) return static_cast<int>(p);
  return -1;
}

int LCocoaComboBoxManager::GetItemCount() const {
  int n = 0;
  for (const Entry& e : m_items)
    if (e.text != kLComboBoxSeparator) ++n;
  return n;
}

const char* LCocoaComboBoxManager::ObjectValueAtPosition(int position) const {
  // The pointer is good only until the entries change.
  return position >= 0 && position < static_cast<int>(m_items.size()) ? m_items[position].text.c_str() : "";
}

void LCocoaComboBoxManager::ComboBoxWillPopUp() {
  // Shows pending changes before the list opens. Entries changed by the drop-down command's
  // handler are queued afresh.
  ShowEntriesNow();
  if (dropdownCommand != -1 && m_comboBox && m_window) m_comboBox->SendCommand(dropdownCommand, m_window);
  m_popupOpen = true;
}

void LCocoaComboBoxManager::ChoosePosition(int position) {
  if (position < 0 || position >= static_cast<int>(m_items.size()) || m_items[position].text == kLComboBoxSeparator)
    return;
  if (m_comboBox) m_comboBox->SetText(m_items[position].text.c_str());
  // Choosing the selected entry again restores its text but sends no command. Text and selection
  // are both set before the command, so its handler reads the new ones.
  bool changed = m_selected != position;
  m_selected = position;
  if (changed && selectionChangeCommand != -1 && m_comboBox && m_window)
    m_comboBox->SendCommand(selectionChangeCommand, m_window);
}

void LCocoaComboBoxManager::HandleEndEditing() {
  if (!m_comboBox || m_comboBox->Text().empty()) return;
  // A text typed that names an entry exactly picks it, as choosing it from the list would.
  if (const int p = GetItemWithText(m_comboBox->Text().c_str()); p >= 0) {
    if (p != m_selected) ChoosePosition(p);
    return;
  }
  // Adding leaves the selection as it was and sends no selection-change command.
  AddItem(m_comboBox->Text().c_str());
}
