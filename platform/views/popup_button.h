#pragma once
// LCocoaPullDownListImpl: a pull-down list, a button that opens a fixed list of choices. Items
// are addressed by index: 0 for the first item, counting only items that are not separators. The
// list keeps a hidden title item in front of the others (made with the first item), whose title
// the button shows: always the selected item's title. Each item carries a data word, all ones
// when the item was added without one. The selected item is shown checked.
//
// Picking an item sends the selection-change command to the owning window; opening and closing
// the list send the commands of the menu-opening and menu-closed keys, losing the keyboard focus
// that of the end-editing key.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/views/choice_view.h"
#include "platform/views/view.h"

class LViewWindow;
class LGuiIcon;
class LGuiCocoaImage;
struct LKey;

// The modifier bits of a menu item's key equivalent.
constexpr uint32_t kLMenuShiftMask = 0x20000;
constexpr uint32_t kLMenuControlMask = 0x40000;
constexpr uint32_t kLMenuOptionMask = 0x80000;
constexpr uint32_t kLMenuCommandMask = 0x100000;

extern const char kLMenuOpeningKey;
extern const char kLMenuClosedKey;

class LCocoaPullDownListImpl : public LChoiceView {
 public:
  // withPeer false: a list that is never shown by itself (the list of a list view's cell).
  LCocoaPullDownListImpl(const LPointRect& frame, LViewWindow* window, bool withPeer = true);

  int selectionChangeCommand = -1;

  // ---- Items ----
  int AddItem(const char* text);
  // Appends count items at once, the peer told once (a list of thousands of names).
  void AddItems(const char* const* texts, size_t count);
  int AddItemWithData(const char* text, uint64_t data);
  // With the icon's image (shared) shown before the title.
  int AddItemWithImage(const char* text, const LGuiIcon* icon, uint64_t data);
  // The item's title shown in the named font at the system size.
  int AddItemWithFont(const char* text, const char* fontName);
  // Inserts before the item with index; without one it appends as AddItem.
  int InsertItem(const char* text, int index);
  void AddItemSeparator();
  void ClearSeparators();
  void DeleteItemAtIndex(int index);
  void DeleteAllItems();
  int FindItem(const char* text) const;
  int FindItemWithData(uint64_t data) const;
  void SetItemData(uint64_t data, int index);
  uint64_t GetItemDataAtIndex(int index) const;
  // "" when there is no such item.
  const char* GetItemTitleAtIndex(int index) const;
  int GetItemCount() const;
  bool IsItemChecked(int index) const;
  // The key equivalent: the key's character (lower case) and the menu's modifier bits.
  void SetItemKey(const LKey& key, int index);
  const char* ItemKeyText(int index) const;
  uint32_t ItemKeyModifiers(int index) const;
  // "" for the system font.
  const char* ItemFont(int index) const;
  // The item's image, or null.
  const LGuiCocoaImage* ItemImage(int index) const;

  // ---- Selection ----
  // -1 leaves no item selected.
  void SelectAtIndex(int index);
  // The first item with that title; index 0 when none has it.
  void SelectWithTitle(const char* text);
  int GetSelectedItem() const;
  // The selected item's whole title ("" when none); the button may show it shortened.
  const char* GetSelectedItemTitle() const;
  // The title as the button shows it: cut at the end with "..." to the frame width less 30.
  std::string GetTruncatedItemTitle() const;
  // What the button shows.
  const std::string& ButtonTitle() const { return m_buttonTitle; }
  void UpdateTitle();
  // The user picked the item: the title follows and the selection-change command goes out.
  void HandleSelection(int index);

  // ---- The menu ----
  void MenuWillOpen();
  void MenuDidClose();
  bool IsMenuOpen() const { return m_menuOpen; }
  // The list lost the keyboard focus: the end-editing key's command.
  void ResignFirstResponder();

  // ---- LChoicePeerClient ----
  void PeerChoiceChosen(int position) override;
  void PeerChoiceTextEdited(const char*) override {}
  void PeerChoicePopup(bool open) override;

 protected:
  ~LCocoaPullDownListImpl() override;

 private:
  struct Item {
    std::string title;
    uint64_t data = ~0ull;
    bool separator = false;
    bool enabled = true;
    std::string keyText;
    uint32_t keyModifiers = 0;
    std::string font;
    std::shared_ptr<LGuiCocoaImage> image;
  };
  const Item* ItemAt(int index) const;
  LCocoaPullDownListImpl(const LPointRect& frame, LViewWindow* window, LChoicePeer* peer);
  // Menu position of the item with index, or -1 (position 0 is the title item).
  int PositionOfIndex(int index) const;
  int IndexOfPosition(int position) const;
  void ShowItems();

  std::vector<Item> m_items;  // position 0: the title item, once there is any item
  int m_selected = -1;        // menu position of the selected item
  int m_selectedWhenOpened = -1;
  bool m_menuOpen = false;
  std::string m_buttonTitle;
};
