// Items and their indexes first, then selection and the button title, then the menu and the peer.
#include "platform/views/popup_button.h"

#include <cstring>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/choice_peer.h"
#include "platform/backend/window_peer.h"
#include "graphics/icon.h"
#include "graphics/image.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/window_object.h"

// The addresses of these two keys tell the menu commands apart in GetCommandId; their equal values
// do not matter.
const char kLMenuOpeningKey = 0;
const char kLMenuClosedKey = 0;

namespace {
// A null result is a normal case: the list then keeps its items and selection without showing
// them, as ShowItems returns early.
LChoicePeer* MakeChoicePeer(bool withPeer, LChoicePeerClient* client, const LPointRect& frame) {
  LBackend* backend = withPeer ? LGetBackend() : nullptr;
  return backend ? backend->CreateChoicePeer(false, client, frame) : nullptr;
}
}  // namespace

LCocoaPullDownListImpl::LCocoaPullDownListImpl(const LPointRect& frame, LViewWindow* window, bool withPeer)
    : LCocoaPullDownListImpl(frame, window, MakeChoicePeer(withPeer, this, frame)) {}

LCocoaPullDownListImpl::LCocoaPullDownListImpl(const LPointRect& frame, LViewWindow* window, LChoicePeer* peer)
    : LChoiceView(frame, window, peer) {}

// Releases the peer while the items still exist, since this object is the peer's client.
LCocoaPullDownListImpl::~LCocoaPullDownListImpl() { ReleasePeer(); }


// Two numberings are in use. A position is a slot in m_items, where slot 0 is the title entry and
// separators count; an index counts only real items, from 0. With title, A, separator, B, index 1
// is position 3. An index past the end gives -1.
int LCocoaPullDownListImpl::PositionOfIndex(int index) const {
  if (index < 0) return -1;
  int k = 0;
  for (size_t p = 1; p < m_items.size(); ++p) {
    if (m_items[p].separator) continue;
    if (k++ == index) return static_cast<int>(p);
  }
  return -1;
}

// The reverse of PositionOfIndex: in the same list position 3 gives index 1, while the title
// entry, the separator and a position of -1 all give -1.
int LCocoaPullDownListImpl::IndexOfPosition(int position) const {
  if (position < 1 || position >= static_cast<int>(m_items.size()) || m_items[position].separator) return -1;
  int k = 0;
  for (int p = 1; p < position; ++p)
    if (!m_items[p].separator) ++k;
  return k;
}

// Sends the whole list to the peer again, so every change to titles, styles or selection has to
// end here to become visible. The peer's rows leave out the title entry, so row = position - 1.
void LCocoaPullDownListImpl::ShowItems() {
  if (!m_choicePeer) return;
  std::vector<const char*> titles;
  // A plain array is used because std::vector<bool> packs its bits and has no bool pointer to pass
  // on.
  std::unique_ptr<bool[]> separators(new bool[m_items.size() + 1]);
  for (size_t p = 1; p < m_items.size(); ++p) {
    titles.push_back(m_items[p].title.c_str());
    separators[p - 1] = m_items[p].separator;
  }
  m_choicePeer->SetEntries(titles.data(), separators.get(), static_cast<int>(titles.size()));
  std::vector<const char*> fonts;
  std::vector<cairo_surface_t*> images;
  bool styled = false;
  for (size_t p = 1; p < m_items.size(); ++p) {
    fonts.push_back(m_items[p].font.c_str());
    images.push_back(m_items[p].image ? m_items[p].image->GetSurface() : nullptr);
    styled = styled || !m_items[p].font.empty() || m_items[p].image;
  }
  // Styles are sent after the entries and row for row with them, separators included, so the
  // counts match.
  if (styled) m_choicePeer->SetEntryStyles(fonts.data(), images.data(), static_cast<int>(fonts.size()));
  m_choicePeer->SetChosen(m_selected > 0 ? m_selected - 1 : -1, m_buttonTitle.c_str());
}

// The first item added also creates the title entry in slot 0, which the position arithmetic
// relies on.
int LCocoaPullDownListImpl::AddItem(const char* text) {
  if (m_items.empty()) {
    Item title;
    m_items.push_back(title);
  }
  Item item;
  item.title = text ? text : "";
  m_items.push_back(item);
  ShowItems();
  return GetItemCount() - 1;
}

// Fills the list first and shows it once, where calling AddItem in a loop would resend every row
// for each new item.
void LCocoaPullDownListImpl::AddItems(const char* const* texts, size_t count) {
  if (m_items.empty()) m_items.push_back(Item());
  m_items.reserve(m_items.size() + count);
  for (size_t i = 0; i < count; ++i) {
    Item item;
    item.title = texts[i] ? texts[i] : "";
    m_items.push_back(std::move(item));
  }
  ShowItems();
}

int LCocoaPullDownListImpl::AddItemWithData(const char* text, uint64_t data) {
  int index = AddItem(text);
  SetItemData(data, index);
  return index;
}

int LCocoaPullDownListImpl::AddItemWithImage(const char* text, const LGuiIcon* icon, uint64_t data) {
  int index = AddItemWithData(text, data);
  if (icon && !icon->m_image.IsEmpty()) {
    // The item gets its own image object on the icon's surface, so it does not depend on the icon
    // object staying alive.
    auto image = std::make_shared<LGuiCocoaImage>();
    image->SetSurface(icon->m_image.GetSurface());
    m_items[PositionOfIndex(index)].image = std::move(image);
    ShowItems();
  }
  return index;
}

int LCocoaPullDownListImpl::AddItemWithFont(const char* text, const char* fontName) {
  int index = AddItem(text);
  if (fontName) m_items[PositionOfIndex(index)].font = fontName;
  ShowItems();
  return index;
}

// The pointer goes into m_items and is invalid once items are added, inserted or removed; the
// strings and image that the getters below return are bound by the same limit.
const LCocoaPullDownListImpl::Item* LCocoaPullDownListImpl::ItemAt(int index) const {
  int p = PositionOfIndex(index);
  return p > 0 ? &m_items[p] : nullptr;
}

// Splits the key into its character text and a menu modifier mask. Both are only stored in the
// item; nothing is sent to the peer.
void LCocoaPullDownListImpl::SetItemKey(const LKey& key, int index) {
  int p = PositionOfIndex(index);
  if (p < 1) return;
  LStringShortTemplate<char> text;
  LKeyCharacterText(key, text);
  uint32_t mask = 0;
  if (key.value & kLKeyShift) mask |= kLMenuShiftMask;
  if (key.value & kLKeyOption) mask |= kLMenuOptionMask;
  if (key.value & kLKeyCommand) mask |= kLMenuCommandMask;
  if (key.value & kLKeyControl) mask |= kLMenuControlMask;
  m_items[p].keyText = static_cast<const char*>(text);
  m_items[p].keyModifiers = mask;
}

const char* LCocoaPullDownListImpl::ItemKeyText(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->keyText.c_str() : "";
}

uint32_t LCocoaPullDownListImpl::ItemKeyModifiers(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->keyModifiers : 0;
}

const char* LCocoaPullDownListImpl::ItemFont(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->font.c_str() : "";
}

const LGuiCocoaImage* LCocoaPullDownListImpl::ItemImage(int index) const {
  const Item* item = ItemAt(index);
  return item ? item->image.get() : nullptr;
}

int LCocoaPullDownListImpl::InsertItem(const char* text, int index) {
  int p = PositionOfIndex(index);
  // An index with no item, negative or past the end, appends instead, and the result is then the
  // index of the appended item.
  if (p < 0) return AddItem(text);
  Item item;
  item.title = text ? text : "";
  m_items.insert(m_items.begin() + p, item);
  // The selection is a position, so it moves along with its item: inserting at position 2 with 3
  // selected makes it 4. No selection, -1, stays below every p.
  if (m_selected >= p) ++m_selected;
  ShowItems();
  return index;
}

void LCocoaPullDownListImpl::AddItemSeparator() {
  if (m_items.empty()) m_items.push_back(Item());
  Item item;
  item.separator = true;
  m_items.push_back(item);
  ShowItems();
}

void LCocoaPullDownListImpl::ClearSeparators() {
  // Goes backwards so that an erase does not shift positions still to be visited. With title, A,
  // separator, B and B selected, the selection goes from 3 to 2, while B's index stays 1.
  for (int p = static_cast<int>(m_items.size()) - 1; p >= 1; --p) {
    if (!m_items[p].separator) continue;
    m_items.erase(m_items.begin() + p);
    if (m_selected > p) --m_selected;
  }
  ShowItems();
}

void LCocoaPullDownListImpl::DeleteItemAtIndex(int index) {
  int p = PositionOfIndex(index);
  if (p < 1) return;
  bool wasSelected = m_selected == p;
  m_items.erase(m_items.begin() + p);
  if (m_selected > p) --m_selected;
  if (wasSelected) m_selected = -1;
  // Deleting the selected B from A, B, C looks up index 0 and selects A at position 1. If only
  // separators remain, the lookup gives -1 and nothing is selected.
  if (m_items.size() > 1 && wasSelected) {
    // The item before the deleted one takes the selection (the first when the first went).
    int next = PositionOfIndex(index > 0 ? index - 1 : 0);
    m_selected = next;
  }
  // The title has to be refreshed first, because ShowItems sends m_buttonTitle along with the
  // selection.
  UpdateTitle();
  ShowItems();
}

// The title entry goes too; the next add creates it again.
void LCocoaPullDownListImpl::DeleteAllItems() {
  m_items.clear();
  m_selected = -1;
  UpdateTitle();
  ShowItems();
}

// The first of several equal titles wins, and null text looks for an empty title.
int LCocoaPullDownListImpl::FindItem(const char* text) const {
  for (size_t p = 1; p < m_items.size(); ++p)
    if (!m_items[p].separator && m_items[p].title == (text ? text : "")) return IndexOfPosition(static_cast<int>(p));
  return -1;
}

int LCocoaPullDownListImpl::FindItemWithData(uint64_t data) const {
  for (size_t p = 1; p < m_items.size(); ++p)
    if (!m_items[p].separator && m_items[p].data == data) return IndexOfPosition(static_cast<int>(p));
  return -1;
}

void LCocoaPullDownListImpl::SetItemData(uint64_t data, int index) {
  int p = PositionOfIndex(index);
  if (p > 0) m_items[p].data = data;
}

uint64_t LCocoaPullDownListImpl::GetItemDataAtIndex(int index) const {
  int p = PositionOfIndex(index);
  return p > 0 ? m_items[p].data : 0;
}

const char* LCocoaPullDownListImpl::GetItemTitleAtIndex(int index) const {
  int p = PositionOfIndex(index);
  return p > 0 ? m_items[p].title.c_str() : "";
}

int LCocoaPullDownListImpl::GetItemCount() const {
  int n = 0;
  for (size_t p = 1; p < m_items.size(); ++p)
    if (!m_items[p].separator) ++n;
  return n;
}

bool LCocoaPullDownListImpl::IsItemChecked(int index) const {
  int p = PositionOfIndex(index);
  return p > 0 && p == m_selected;
}

// ---- Selection ----

void LCocoaPullDownListImpl::SelectAtIndex(int index) {
  // An index past the end clears the selection just as a negative one does. No selection command
  // is sent from here; that happens in HandleSelection.
  m_selected = index < 0 ? -1 : PositionOfIndex(index);
  UpdateTitle();
  ShowItems();
}

void LCocoaPullDownListImpl::SelectWithTitle(const char* text) {
  int index = FindItem(text);
  // An unknown title falls back to the first item instead of clearing the selection.
  SelectAtIndex(index < 0 ? 0 : index);
}

int LCocoaPullDownListImpl::GetSelectedItem() const { return IndexOfPosition(m_selected); }

const char* LCocoaPullDownListImpl::GetSelectedItemTitle() const {
  return m_selected > 0 ? m_items[m_selected].title.c_str() : "";
}

std::string LCocoaPullDownListImpl::GetTruncatedItemTitle() const {
  std::string title = GetSelectedItemTitle();
  double available = Frame().width - 30;
  LBackend* backend = LGetBackend();
  LTextMetrics* metrics = backend ? backend->TextMetrics() : nullptr;
  // With no room, no metrics or no text there is nothing to measure against, so the full title is
  // returned.
  if (available <= 0 || !metrics || title.empty()) return title;
  auto width = [metrics](const std::string& s) {
    double w = 0, h = 0;
    metrics->MeasureSystemText(s.c_str(), &w, &h);
    return w;
  };
  if (width(title) <= available) return title;
  std::string copy = title;
  double dots = width("...");
  // Each pass shortens the text and measures it again with the dots. If not even the dots fit, the
  // text runs empty and the result is just "...".
  while (!copy.empty() && width(copy) + dots > available) {
    copy.pop_back();
    // Never end inside a UTF-8 character.
    while (!copy.empty() && (static_cast<unsigned char>(copy.back()) & 0xC0) == 0x80) copy.pop_back();
    if (!copy.empty() && static_cast<unsigned char>(copy.back()) >= 0xC0) copy.pop_back();
  }
  return copy + "...";
}

// The button gets the shortened title, while the title entry in slot 0 keeps the full one. After
// DeleteAllItems there is no slot 0 to write.
void LCocoaPullDownListImpl::UpdateTitle() {
  m_buttonTitle = GetTruncatedItemTitle();
  if (!m_items.empty()) m_items[0].title = GetSelectedItemTitle();
}

// Handles a choice made by the user. A disabled list or item and an index without an item change
// nothing. Selection and title are updated before the command goes out, so its receiver finds the
// new item; choosing the selected item again sends the command too.
void LCocoaPullDownListImpl::HandleSelection(int index) {
  int p = PositionOfIndex(index);
  if (!m_enabled || p < 0 || !m_items[p].enabled) return;
  m_selected = p;
  UpdateTitle();
  ShowItems();
  if (selectionChangeCommand != -1) SendCommand(selectionChangeCommand, m_window);
}

// ---- Menu ----

void LCocoaPullDownListImpl::MenuWillOpen() {
  LoseEditControlFocus();
  // Recorded before the opening command is sent, so a selection change made in response does not
  // alter it. MenuDidClose resets it to -1.
  m_selectedWhenOpened = m_selected;
  int command = GetCommandId(&kLMenuOpeningKey);
  if (command != -1) SendCommand(command, m_window);
  m_menuOpen = true;
}

void LCocoaPullDownListImpl::MenuDidClose() {
  m_menuOpen = false;
  m_selectedWhenOpened = -1;
  int command = GetCommandId(&kLMenuClosedKey);
  if (command != -1) SendCommand(command, m_window);
}

void LCocoaPullDownListImpl::ResignFirstResponder() {
  int command = GetCommandId(&kLEndEditingKey);
  if (command != -1) SendCommand(command, m_window);
}

// The peer's row 2 is position 3, which in title, A, separator, B is index 1. A separator row
// gives -1, which HandleSelection ignores.
void LCocoaPullDownListImpl::PeerChoiceChosen(int position) { HandleSelection(IndexOfPosition(position + 1)); }

void LCocoaPullDownListImpl::PeerChoicePopup(bool open) {
  if (open)
    MenuWillOpen();
  else
    MenuDidClose();
}
