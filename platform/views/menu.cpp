// Menus: mnemonics, items, menus, the command index, then the class operations of LCocoaMenuImpl
// (building, editing, look-ups, choices) and the shortcut's key symbol.
#include "platform/views/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/backend/backend.h"
#include "platform/backend/mnemonics.h"
#include "platform/views/object.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// While this is set, HandleItemClick sends a choice here without looking at any menu's owner
// window, so it has to go back to null before owners count again.
LViewWindow* LCocoaMenuImpl::s_popupWindow = nullptr;

namespace {

// Every item with a tag of 0 or more, by tag.
std::unordered_map<int, std::vector<LCocoaMenuItem*>>& Index() {
  // Allocated on first use and never deleted, so an item destroyed during program exit can still
  // take itself out.
  static auto* index = new std::unordered_map<int, std::vector<LCocoaMenuItem*>>;
  return *index;
}

// The path of indexes from menu down to the item; false when the item is not inside menu.
bool PathFrom(const LCocoaMenu* menu, const LCocoaMenuItem* item, std::vector<int>* path) {
  // Climbs from the item through parent items, collecting indexes from the inside out, and
  // reverses them once menu is reached. The third item in the submenu of menu's second item yields
  // 2, then 1, so the path is {1, 2}. Compared element by element, such paths sort depth-first:
  // {1} before {1, 2} before {2}. On false the path may hold a partial climb and must not be used.
  path->clear();
  for (const LCocoaMenuItem* i = item; i && i->Menu(); i = i->Menu()->ParentItem()) {
    path->push_back(i->Menu()->IndexOf(i));
    if (i->Menu() == menu) {
      std::reverse(path->begin(), path->end());
      return true;
    }
  }
  return false;
}

}  // namespace

// "Save && &Quit\tCtrl+Q" becomes "Save & Quit": the pair leaves one '&', the single mark vanishes
// and the tab ends the scan. A null title gives an empty string, and a lone '&' at the end is
// dropped.
std::string LStripMnemonics(const char* title) {
  std::string out;
  if (!title) return out;
  for (const char* p = title; *p && *p != '\t'; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        out += '&';
        ++p;
      }
      continue;
    }
    out += *p;
  }
  if (out.size() > 259) {
    // out[259] is the first byte to be cut. If it continues a UTF-8 character, n steps back to
    // that character's lead byte, so the whole character goes: a two-byte character at 258 and 259
    // leaves 258 bytes.
    size_t n = 259;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

// Counts the bytes LStripMnemonics would output before the first single '&', so both scans must
// treat '&' and tab alike. For "Save && &Quit" the count is 7, which is where Q stands in "Save &
// Quit".
int LMnemonicOffset(const char* title) {
  if (!title) return -1;
  int shown = 0;
  for (const char* p = title; *p && *p != '\t'; ++p) {
    if (*p != '&') {
      ++shown;
      continue;
    }
    if (p[1] == '&') {
      ++shown;
      ++p;
      continue;
    }
    // The first single '&' decides, whatever follows later. A mark with nothing behind it, or one
    // whose letter would start beyond the 259-byte limit, gives -1.
    return p[1] && p[1] != '\t' && shown < 259 ? shown : -1;
  }
  return -1;
}

// ---- Items ----

LCocoaMenuItem::LCocoaMenuItem(int command, const char* title, bool separator) : m_separator(separator) {
  // A separator has tag 0 like a real command 0, but it is never put in the index, so look-ups for
  // command 0 do not meet it.
  m_tag = separator ? 0 : (command >= 0 ? command : -1);
  m_hasAction = !separator && command >= 0;
  if (!separator) {
    m_title = LStripMnemonics(title);
    m_mnemonic = LMnemonicOffset(title);
  }
  // Without a backend the peer stays null and the item works as plain data; that is why the peer
  // calls in this class are guarded.
  if (LBackend* b = LGetBackend()) m_peer = b->CreateMenuItemPeer(this, separator);
  if (m_peer && !separator) m_peer->SetTitle(m_title.c_str(), m_mnemonic);
  if (!separator) Index(true);
}

// The item does not take itself out of its menu. LCocoaMenu::Remove and the menu's destructor
// unlink it before they delete it. Deleting the submenu in turn deletes the items inside, each of
// which leaves the index.
LCocoaMenuItem::~LCocoaMenuItem() {
  if (!m_separator) Index(false);
  delete m_submenu;
  delete m_peer;
}

// The tag is the index key, so it must not change to another value while the item is registered;
// otherwise the destructor would search the wrong entry and leave a dangling pointer behind. The
// leading "::" is needed because this method hides the free function of the same name.
void LCocoaMenuItem::Index(bool add) {
  if (m_tag < 0) return;
  std::vector<LCocoaMenuItem*>& items = ::Index()[m_tag];
  if (add) {
    items.push_back(this);
    return;
  }
  items.erase(std::remove(items.begin(), items.end(), this), items.end());
  // Dropping the empty entry invalidates the items reference, so this has to stay the last step.
  // It also means a command without items has no entry at all.
  if (items.empty()) ::Index().erase(m_tag);
}

// The new title's own mark replaces any letter chosen earlier. Without a mark the item has no
// letter until AssignMnemonics next runs over its menu.
void LCocoaMenuItem::SetTitle(const char* title) {
  m_title = LStripMnemonics(title);
  m_mnemonic = LMnemonicOffset(title);
  m_autoMnemonic = false;
  if (m_peer) m_peer->SetTitle(m_title.c_str(), m_mnemonic);
}

// An unchanged state returns early, so setting the same state repeatedly causes no peer calls.
void LCocoaMenuItem::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (m_peer) m_peer->SetEnabled(enabled);
}

void LCocoaMenuItem::SetChecked(bool checked) {
  if (m_checked == checked) return;
  m_checked = checked;
  if (m_peer) m_peer->SetChecked(checked);
}

// The key is stored even without a peer. A key value of 0 reaches the peer as key symbol 0 with no
// modifiers.
void LCocoaMenuItem::SetShortcut(const LKey& key) {
  m_shortcut = key;
  if (!m_peer) return;
  uint32_t modifiers = 0;
  uint32_t keysym = LCocoaMenuImpl::KeysymForShortcut(key, &modifiers);
  m_peer->SetShortcut(keysym, modifiers);
}

void LCocoaMenuItem::SetToolTip(const char* text) {
  m_toolTip = text ? text : "";
  if (m_peer) m_peer->SetToolTip(m_toolTip.c_str());
}

// TakeSubmenu runs first so that the old submenu is unhooked from the peer before it is deleted.
// Passing null just removes the old one.
void LCocoaMenuItem::SetSubmenu(LCocoaMenu* submenu) {
  delete TakeSubmenu();
  m_submenu = submenu;
  if (!submenu) return;
  submenu->m_parentItem = this;
  if (m_peer) m_peer->SetSubmenu(submenu->Peer());
}

// Gives ownership to the caller: the menu survives, has no parent item any more, and can be placed
// elsewhere without being copied.
LCocoaMenu* LCocoaMenuItem::TakeSubmenu() {
  LCocoaMenu* s = m_submenu;
  m_submenu = nullptr;
  if (s) s->m_parentItem = nullptr;
  if (s && m_peer) m_peer->SetSubmenu(nullptr);
  return s;
}

void LCocoaMenuItem::PeerMenuItemChosen() { LCocoaMenuImpl::HandleItemClick(this); }

// ---- Menus ----

LCocoaMenu::LCocoaMenu(const char* title) : m_title(LStripMnemonics(title)) {
  if (LBackend* b = LGetBackend()) m_peer = b->CreateMenuPeer();
}

LCocoaMenu::~LCocoaMenu() {
  // The items are moved to a local list first, so m_items is already empty while they are
  // destroyed. Each peer leaves the menu's peer before its item deletes it.
  std::vector<LCocoaMenuItem*> items;
  items.swap(m_items);
  for (LCocoaMenuItem* i : items) {
    if (m_peer && i->m_peer) m_peer->Remove(i->m_peer);
    i->m_menu = nullptr;
    delete i;
  }
  delete m_peer;
}

// The item must not be null or sit in another menu, because nothing here unlinks it from a
// previous one. An index of 9 in a menu of three items is clamped to 3, which appends.
LCocoaMenuItem* LCocoaMenu::Insert(LCocoaMenuItem* item, int index) {
  index = std::clamp(index, 0, static_cast<int>(m_items.size()));
  m_items.insert(m_items.begin() + index, item);
  item->m_menu = this;
  // An item that marks no letter takes one its menu leaves free, so that Alt with it picks it.
  if (!item->m_separator && item->m_mnemonic < 0 && !item->m_title.empty()) {
    // Only letters held in this same menu count as used; a submenu has its own set. The letter is
    // marked as automatic so that AssignMnemonics may hand it out anew.
    std::string used;
    for (const LCocoaMenuItem* other : m_items)
      if (other != item && other->m_mnemonic >= 0 && static_cast<size_t>(other->m_mnemonic) < other->m_title.size())
        used += LFoldedMnemonic(other->m_title[other->m_mnemonic]);
    item->m_mnemonic = LFreeMnemonic(item->m_title, used);
    item->m_autoMnemonic = true;
    if (item->m_peer) item->m_peer->SetTitle(item->m_title.c_str(), item->m_mnemonic);
  }
  if (m_peer && item->m_peer) m_peer->Insert(item->m_peer, index);
  return item;
}

// An item that is not directly in this menu is left alone and not deleted, even if it sits in a
// submenu.
void LCocoaMenu::Remove(LCocoaMenuItem* item) {
  auto found = std::find(m_items.begin(), m_items.end(), item);
  if (found == m_items.end()) return;
  m_items.erase(found);
  if (m_peer && item->m_peer) m_peer->Remove(item->m_peer);
  item->m_menu = nullptr;
  delete item;
}

int LCocoaMenu::IndexOf(const LCocoaMenuItem* item) const {
  auto found = std::find(m_items.begin(), m_items.end(), item);
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

// Builds new items with their own peers and index entries, so a look-up by command over a tree
// holding both menus finds the original and the copy.
LCocoaMenu* LCocoaMenu::Copy() const {
  auto* copy = new LCocoaMenu(m_title.c_str());
  for (const LCocoaMenuItem* i : m_items) {
    auto* c = new LCocoaMenuItem(i->m_hasAction ? i->m_tag : -1, i->m_title.c_str(), i->m_separator);
    c->m_tag = i->m_tag;
    // The letter is carried over before Insert, which would otherwise choose one for an item that
    // already has it.
    c->m_mnemonic = i->m_mnemonic;
    c->m_autoMnemonic = i->m_autoMnemonic;
    if (c->m_peer) c->m_peer->SetTitle(c->m_title.c_str(), c->m_mnemonic);
    copy->Insert(c, static_cast<int>(copy->m_items.size()));
    c->SetEnabled(i->m_enabled);
    c->SetChecked(i->m_checked);
    if (i->m_shortcut.value) c->SetShortcut(i->m_shortcut);
    if (i->m_submenu) c->SetSubmenu(i->m_submenu->Copy());
  }
  return copy;
}

// Climbs by parent items, so the cost depends on nesting depth and not on the number of items.
bool LCocoaMenu::IsWithin(const LCocoaMenu* menu) const {
  for (const LCocoaMenu* m = this; m; m = m->m_parentItem ? m->m_parentItem->Menu() : nullptr)
    if (m == menu) return true;
  return false;
}

// ---- Class operations ----

LCocoaMenu* LCocoaMenuImpl::CreateMenu(const char* title, LViewWindow* owner) { return new LCocoaMenu(title); }

LCocoaMenuItem* LCocoaMenuImpl::CreateItem(int command, const char* title) {
  return new LCocoaMenuItem(command, title, false);
}

// With a null menu no item is created, so nothing is left for the caller to free.
LCocoaMenuItem* LCocoaMenuImpl::AddItem(LCocoaMenu* menu, int command, const char* title) {
  if (!menu) return nullptr;
  return menu->Insert(CreateItem(command, title), static_cast<int>(menu->Items().size()));
}

LCocoaMenuItem* LCocoaMenuImpl::AddItemWithShortcut(LCocoaMenu* menu, int command, const char* title,
                                                    const LKey& key) {
  LCocoaMenuItem* item = AddItem(menu, command, title);
  if (item) item->SetShortcut(key);
  return item;
}

LCocoaMenuItem* LCocoaMenuImpl::InsertItemBeforeCommand(LCocoaMenu* menu, int command, int reference,
                                                        const char* title) {
  // The reference may lie in a nested submenu, so the insertion goes through its own menu, not the
  // one passed in. The new item takes the reference's index and pushes it one place down.
  LCocoaMenuItem* ref = FindFirstItem(menu, reference);
  if (!ref) return nullptr;
  LCocoaMenu* in = ref->Menu();
  return in->Insert(CreateItem(command, title), in->IndexOf(ref));
}

LCocoaMenuItem* LCocoaMenuImpl::InsertItemAfterCommand(LCocoaMenu* menu, int command, int reference,
                                                       const char* title) {
  LCocoaMenuItem* ref = FindFirstItem(menu, reference);
  // The reference's parent item must exist: an item directly in the menu bar has none.
  if (!ref || !ref->Menu()->ParentItem()) return nullptr;
  LCocoaMenu* in = ref->Menu();
  in->Insert(CreateItem(command, title), in->IndexOf(ref) + 1);
  return ref;
}

bool LCocoaMenuImpl::RemoveItem(LCocoaMenu* menu, int command) {
  // Collected up front because each removal changes both the menus and the index that the search
  // reads.
  std::vector<LCocoaMenuItem*> items;
  FindItems(menu, command, &items);
  // Items inside a removed item's submenu go with it; remove the outer ones last.
  for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->Menu()->Remove(*it);
  // By now the vector holds pointers to deleted items; only its emptiness may be read.
  return !items.empty();
}

void LCocoaMenuImpl::AddSeparator(LCocoaMenu* menu) {
  if (menu) menu->Insert(new LCocoaMenuItem(0, nullptr, true), static_cast<int>(menu->Items().size()));
}

void LCocoaMenuImpl::InsertSeparatorBeforeCommand(LCocoaMenu* menu, int command) {
  LCocoaMenuItem* ref = FindFirstItem(menu, command);
  if (ref) ref->Menu()->Insert(new LCocoaMenuItem(0, nullptr, true), ref->Menu()->IndexOf(ref));
}

// If the submenu was copied, the caller's menu is not the one shown here. Later edits must then go
// through Submenu() of the returned item.
LCocoaMenuItem* LCocoaMenuImpl::AddSubmenu(LCocoaMenu* menu, const char* title, LCocoaMenu* submenu) {
  if (!menu || !submenu) return nullptr;
  LCocoaMenuItem* item = CreateItem(-1, title);
  // CreateItem with -1 gives no action, so it is switched on here. The tag stays -1, which keeps
  // the item out of the index and makes HandleItemClick ignore it.
  item->m_hasAction = true;
  menu->Insert(item, static_cast<int>(menu->Items().size()));
  item->SetSubmenu(submenu->ParentItem() ? submenu->Copy() : submenu);
  return item;
}

void LCocoaMenuImpl::RemoveSubmenu(LCocoaMenu* menu, LCocoaMenu* submenu) {
  if (!menu || !submenu) return;
  for (LCocoaMenuItem* i : menu->Items())
    if (i->Submenu() == submenu) {
      // Remove changes the vector being walked, so the loop must end right after it. The submenu
      // is deleted along with its item.
      menu->Remove(i);
      return;
    }
}

void LCocoaMenuImpl::RemoveSubmenuTitled(LCocoaMenu* menu, const char* title) {
  RemoveSubmenu(menu, GetSubmenu(menu, title));
}

// The title is cleaned the same way as item titles, so "&Edit" finds an item shown as "Edit".
LCocoaMenu* LCocoaMenuImpl::GetSubmenu(LCocoaMenu* menu, const char* title) {
  if (!menu) return nullptr;
  std::string clean = LStripMnemonics(title);
  for (LCocoaMenuItem* i : menu->Items())
    if (i->Submenu() && i->Title() == clean) return i->Submenu();
  return nullptr;
}

LCocoaMenu* LCocoaMenuImpl::GetSubmenuAtIndex(LCocoaMenu* menu, int index) {
  if (!menu || index < 0 || index >= static_cast<int>(menu->Items().size())) return nullptr;
  return menu->Items()[index]->Submenu();
}

int LCocoaMenuImpl::GetItemCount(LCocoaMenu* menu) { return menu ? static_cast<int>(menu->Items().size()) : 0; }

// The buffer must hold 260 bytes: up to 259 of title and the closing zero. It is set to an empty
// string before the checks, so it is readable on failure too.
bool LCocoaMenuImpl::GetItemTitle(LCocoaMenu* menu, int index, char* out) {
  out[0] = 0;
  if (!menu || index < 0 || index >= static_cast<int>(menu->Items().size())) return false;
  const std::string& t = menu->Items()[index]->Title();
  size_t n = std::min<size_t>(t.size(), 259);
  memcpy(out, t.data(), n);
  out[n] = 0;
  return true;
}

void LCocoaMenuImpl::SetItemTitle(LCocoaMenu* menu, int command, const char* title) {
  std::vector<LCocoaMenuItem*> items;
  FindItems(menu, command, &items);
  for (LCocoaMenuItem* i : items) i->SetTitle(title);
}

void LCocoaMenuImpl::SetItemToolTip(LCocoaMenu* menu, int command, const char* text) {
  std::vector<LCocoaMenuItem*> items;
  FindItems(menu, command, &items);
  for (LCocoaMenuItem* i : items) i->SetToolTip(text);
}

void LCocoaMenuImpl::SetItemShortcut(LCocoaMenu* menu, int command, const LKey& key) {
  std::vector<LCocoaMenuItem*> items;
  FindItems(menu, command, &items);
  for (LCocoaMenuItem* i : items) i->SetShortcut(key);
}

// Order does not matter here, so it walks the command's index entry directly and skips the paths
// and the sort of FindItems. Items not placed in a menu are passed over.
void LCocoaMenuImpl::EnableItem(LCocoaMenu* menu, int command, bool enabled) {
  if (!menu || command < 0) return;
  auto found = ::Index().find(command);
  if (found == ::Index().end()) return;
  for (LCocoaMenuItem* i : found->second)
    if (i->Menu() && i->Menu()->IsWithin(menu)) i->SetEnabled(enabled);
}

// Reports the first item's own state only; a disabled item above it is not considered. A command
// that is not found counts as disabled.
bool LCocoaMenuImpl::IsItemEnabled(LCocoaMenu* menu, int command) {
  LCocoaMenuItem* i = FindFirstItem(menu, command);
  return i && i->IsEnabled();
}

void LCocoaMenuImpl::EnableItems(LCocoaMenu* menu, bool enabled) {
  if (!menu) return;
  for (LCocoaMenuItem* i : menu->Items()) i->SetEnabled(enabled);
}

// Works in three passes: keep the marked letters, give free ones to the rest, then let
// LShareOutMnemonics rearrange the given ones. Letters chosen automatically earlier do not count
// as marked, so each call deals them out afresh.
void LCocoaMenuImpl::AssignMnemonics(LCocoaMenu* menu) {
  if (!menu) return;
  std::string used;
  std::vector<LCocoaMenuItem*> unmarked;
  for (LCocoaMenuItem* i : menu->Items()) {
    if (i->m_separator || i->m_title.empty()) continue;
    const int at = i->m_mnemonic;
    const bool marked = !i->m_autoMnemonic && at >= 0 && static_cast<size_t>(at) < i->m_title.size() &&
                        LIsMnemonicCharacter(i->m_title[at]);
    // With "&File" and "&Format" in one menu, the first keeps its f, and the second finds it taken
    // and joins the unmarked items.
    if (marked && used.find(LFoldedMnemonic(i->m_title[at])) == std::string::npos)
      used += LFoldedMnemonic(i->m_title[at]);
    else
      unmarked.push_back(i);
  }
  // Starts only after all marked letters are collected; otherwise an early item without a mark
  // could take a letter that a later title marks.
  for (LCocoaMenuItem* i : unmarked) {
    i->m_mnemonic = LFreeMnemonic(i->m_title, used);
    i->m_autoMnemonic = true;
    if (i->m_mnemonic >= 0) used += LFoldedMnemonic(i->m_title[i->m_mnemonic]);
  }
  // An item whose letters all went to others takes one that an item given a letter here can
  // change for another of its own; the letters the titles mark stay.
  std::vector<LCocoaMenuItem*> items;
  // These are views into the items' own titles, so no title may change before LShareOutMnemonics
  // returns. The four vectors run in parallel: position k describes the same item in each.
  std::vector<std::string_view> titles;
  std::vector<int> at;
  std::vector<bool> movable;
  for (LCocoaMenuItem* i : menu->Items()) {
    if (i->m_separator || i->m_title.empty()) continue;
    items.push_back(i);
    titles.push_back(i->m_title);
    at.push_back(i->m_mnemonic);
    movable.push_back(std::find(unmarked.begin(), unmarked.end(), i) != unmarked.end());
  }
  LShareOutMnemonics(titles, at, movable);
  for (size_t k = 0; k < items.size(); ++k) items[k]->m_mnemonic = at[k];
  // Items that kept their marked letter are unchanged, so only the others need to be sent to their
  // peers.
  for (LCocoaMenuItem* i : unmarked)
    if (i->m_peer) i->m_peer->SetTitle(i->m_title.c_str(), i->m_mnemonic);
  // Each submenu starts with no letters used, since letters need to differ only within one menu.
  // Items without a submenu pass null, which returns at once.
  for (LCocoaMenuItem* i : menu->Items()) AssignMnemonics(i->m_submenu);
}

void LCocoaMenuImpl::CheckItem(LCocoaMenu* menu, int command, bool checked) {
  if (LCocoaMenuItem* i = FindFirstItem(menu, command)) i->SetChecked(checked);
}

// Paths are gathered first and then sorted, because the index keeps items in order of creation,
// not of position. The result is a separate list, so callers can edit menus while walking it.
void LCocoaMenuImpl::FindItems(LCocoaMenu* menu, int command, std::vector<LCocoaMenuItem*>* out) {
  out->clear();
  if (!menu || command < 0) return;
  auto found = ::Index().find(command);
  if (found == ::Index().end()) return;
  std::vector<std::pair<std::vector<int>, LCocoaMenuItem*>> ordered;
  std::vector<int> path;
  for (LCocoaMenuItem* i : found->second)
    if (PathFrom(menu, i, &path)) ordered.push_back({path, i});
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [p, i] : ordered) out->push_back(i);
}

// Finds the same item as the first entry of FindItems, but keeps just the smallest path seen so
// far instead of sorting them all.
LCocoaMenuItem* LCocoaMenuImpl::FindFirstItem(LCocoaMenu* menu, int command) {
  if (!menu || command < 0) return nullptr;
  auto found = ::Index().find(command);
  if (found == ::Index().end()) return nullptr;
  LCocoaMenuItem* first = nullptr;
  std::vector<int> best, path;
  for (LCocoaMenuItem* i : found->second)
    if (PathFrom(menu, i, &path) && (!first || path < best)) {
      first = i;
      best = path;
    }
  return first;
}

// Value 0 is refused because items without a shortcut hold 0 and would match. A disabled item
// hides its whole submenu from the search, and an item with a submenu is never matched by its own
// shortcut.
LCocoaMenuItem* LCocoaMenuImpl::FindEnabledItemForKey(LCocoaMenu* menu, uint32_t keyValue) {
  if (!menu || keyValue == 0) return nullptr;
  for (LCocoaMenuItem* i : menu->Items()) {
    if (!i->IsEnabled() || i->IsSeparator()) continue;
    if (i->Submenu()) {
      if (LCocoaMenuItem* found = FindEnabledItemForKey(i->Submenu(), keyValue)) return found;
    } else if (i->HasAction() && i->Shortcut().value == keyValue) {
      return i;
    }
  }
  return nullptr;
}

// Without a pop-up window, the nearest menu with an owner wins, climbing from the item's own menu
// outwards. If the window found is closed, the choice is dropped and no other window is tried.
void LCocoaMenuImpl::HandleItemClick(LCocoaMenuItem* item) {
  if (!item || !item->HasAction() || item->Tag() < 0) return;
  LViewWindow* window = s_popupWindow;
  for (LCocoaMenu* m = item->Menu(); !window && m; m = m->ParentItem() ? m->ParentItem()->Menu() : nullptr)
    window = m->OwnerWindow();
  if (!window || !window->IsOpen()) return;
  // Editing in progress ends first, so the command sees the text as typed.
  LCocoaWindow* key = LCocoaApplication::Shared().KeyWindow();
  if (key && key->FirstResponder() && key->FirstResponder()->IsTextEditor()) window->m_view->LoseEditControlFocus();
  window->SendCommandNow(item->Tag(), 0);
}

// Key numbers go through the table, characters are turned into symbols directly. A key number the
// table does not know gives symbol 0, though the modifiers are still filled in.
uint32_t LCocoaMenuImpl::KeysymForShortcut(const LKey& key, uint32_t* modifiers) {
  // Desktop key symbols of the key numbers, found once from the key-value table.
  static const std::vector<uint32_t> keysymOfNumber = [] {
    std::vector<uint32_t> table(256, 0);
    for (uint32_t k = 0xffff; k >= 0xfe00; --k) {
      int n = LKeyNumberForKeysym(k);
      if (n >= 0 && n < 256) table[n] = k;  // lower symbols win: scanned downwards
    }
    return table;
  }();
  uint32_t v = key.value;
  *modifiers = 0;
  if (v == 0) return 0;
  // The top byte is the key number, at most 255, so it always fits the 256-entry table. Zero there
  // means the key is given by its character.
  uint32_t vk = v >> 24;
  uint32_t keysym = 0;
  if (vk) {
    keysym = keysymOfNumber[vk];
  } else {
    uint16_t ch = LKeyCharacter(key);
    if (!ch) ch = static_cast<uint16_t>(v & 0xffff);
    LStringShortTemplate<char> lower;
    bool letter = false;
    if (ch < 0x80) {
      letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
      // Setting bit 0x20 turns an ASCII capital into its small letter: 'S' (0x53) becomes 's'
      // (0x73). Shift is then shown by the modifier alone.
      if (letter) ch = static_cast<uint16_t>(ch | 0x20);
    }
    if (!letter && (v & kLKeyShift) && LKeyNeedsNoShiftSymbol(key)) v &= ~kLKeyShift;
    // Characters below 0x100 are their own key symbol; others use the X11 form for Unicode, so
    // U+20AC becomes 0x010020AC.
    keysym = (ch < 0x100) ? ch : (0x01000000u | ch);
  }
  // Command is shown as Ctrl and Control as Super. LCallMouseHandler reads Super the same way when
  // it takes a click for a secondary one.
  if (v & kLKeyCommand) *modifiers |= kKeyModCtrl;
  if (v & kLKeyShift) *modifiers |= kKeyModShift;
  if (v & kLKeyOption) *modifiers |= kKeyModAlt;
  if (v & kLKeyControl) *modifiers |= kKeyModSuper;
  return keysym;
}
