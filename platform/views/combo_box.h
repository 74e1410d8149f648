#pragma once
// LCocoaComboBoxImpl: a text input with a list of suggestions; its entries are held and served by
// LCocoaComboBoxManager. An entry whose text is 30 hyphens is a separator. Positions count every
// entry; item indexes count only entries that are not separators (the window layer works with
// item indexes). Texts typed by the user are added to the list when editing ends, once each; a
// typed text that names an entry exactly picks that entry then, as a choice from the list does.
//
// Commands to the owning window: the selection-change command when the selected entry changes,
// the drop-down command when the list is about to open, and the commands of the focus, the
// end-editing (only while the list is closed) and the text-changed keys.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/views/choice_view.h"
#include "platform/views/view.h"

class LViewWindow;
class LCocoaComboBoxManager;
class LGuiImageList;

constexpr const char* kLComboBoxSeparator = "------------------------------";
// The refusal of a number-only combo box.
constexpr const char* kLComboBoxNumberError = "You can only type a number here.";

class LCocoaComboBoxImpl : public LChoiceView {
 public:
  LCocoaComboBoxImpl(const LPointRect& frame, LViewWindow* window);
  bool IsTextEditor() const override { return true; }

  LCocoaComboBoxManager* Manager() const { return m_manager.get(); }
  void SetManager(LCocoaComboBoxManager* manager);  // retained
  bool isNumeric() const { return m_numeric; }
  void SetIsNumeric(bool numeric) { m_numeric = numeric; }
  bool isExtended = false;
  const std::string& Prompt() const { return m_prompt; }
  void SetPrompt(const char* text) { m_prompt = text ? text : ""; }

  const std::string& Text() const { return m_text; }
  // Text set by code: shown, no commands.
  void SetText(const char* text);
  // The user's proposal for the whole text: a number-only box refuses a text that is not empty
  // and not all digits (showing the error bubble) unless it only removes characters. The
  // accepted text hides the bubble and sends the text-changed key's command.
  bool ProposeText(const char* text);
  // Editing ended: the end-editing command while the list is closed; the text joins the list.
  void EndEditing() override;
  // The user's press on the arrow (the rightmost 20 points): the drop-down command, then the
  // list opens.
  void OpenList();
  void CloseList();

  // ---- LChoicePeerClient ----
  void PeerChoiceChosen(int position) override;
  void PeerChoiceTextEdited(const char* utf8) override { ProposeText(utf8); }
  void PeerChoicePopup(bool open) override;

  // Shows the entries on the peer (the manager calls it after each change).
  void ShowEntries();

 protected:
  ~LCocoaComboBoxImpl() override;

 private:
  LCocoaComboBoxImpl(const LPointRect& frame, LViewWindow* window, LChoicePeer* peer);
  void SendKey(const void* key);

  LRef<LCocoaComboBoxManager> m_manager;
  std::string m_text;
  std::string m_prompt;
  bool m_numeric = false;
};

class LCocoaComboBoxManager : public LCocoaObject {
 public:
  // Becomes the combo box's manager.
  LCocoaComboBoxManager(LCocoaComboBoxImpl* comboBox, LViewWindow* window);

  // Each returns the entry's position; an entry with the same text is not added again.
  int AddItem(const char* text) { return AddItemWithData(text, 0); }
  int AddItemWithData(const char* text, uint64_t data);
  // -1 for an image index of 1 or more on a combo box that is not extended.
  int AddItemWithImages(const char* text, uint64_t data, int image, int selectedImage);
  // -1 for a negative position; at or past the end appends.
  int InsertItem(const char* text, int position);
  // As InsertItem with a data word and, on an extended combo box, images (-1 for an image index
  // of 1 or more on one that is not extended); at or past the end as AddItemWithImages.
  int InsertItemWithImages(const char* text, int position, uint64_t data, int image, int selectedImage);
  // The entry at position takes the image list's entries (numbered from 0) as its image and
  // selected image; nothing without an image list or for an index outside it.
  void SetImageForItem(int position, int image, int selectedImage);
  // The image index an entry keeps (-1: none).
  int ItemImage(int position, bool selected = false) const;
  // Where extended entries take their images from; not owned.
  const LGuiImageList* imageList = nullptr;
  void ReloadAndSelectItem(int position);
  void AddSeparator();
  void DeleteItemAtIndex(int index);
  void DeleteAllItems();
  void SelectItemWithText(const char* text);
  void SelectItemAtIndex(int index);
  // The item index of the selected entry; -1 when none or a separator.
  int GetSelectedItem() const;
  // The whole texts; the buffer forms take 260-byte buffers, cut to 259 bytes.
  std::string CurrentText() const;
  void GetCurrentText(char* buffer) const;
  void SetCurrentText(const char* text);
  std::string ItemText(int number, bool skipSeparators) const;
  void GetItemText(char* buffer, int number, bool skipSeparators) const;
  void SetItemData(uint64_t data, int index);
  uint64_t GetItemDataAtIndex(int index) const;
  int GetItemWithText(const char* text) const;
  int GetItemCount() const;
  int NumberOfItems() const { return static_cast<int>(m_items.size()); }
  const char* ObjectValueAtPosition(int position) const;
  bool IsPopupMenuOpen() const { return m_popupOpen; }
  int dropdownCommand = -1;
  int selectionChangeCommand = -1;

  // ---- What the combo box reports ----
  void ComboBoxWillPopUp();
  void ComboBoxWillDismiss() { m_popupOpen = false; }
  // The entry at position was chosen in the list.
  void ChoosePosition(int position);
  void HandleEndEditing();
  void ComboBoxDetached() { m_comboBox = nullptr; }

 private:
  struct Entry {
    std::string text;
    uint64_t data = 0;
    int image = -1;
    int selectedImage = -1;
  };
  // Fills *entry for a new entry; false, with *entry unchanged, for an image index of 1 or more
  // on a combo box that is not extended (the images are kept only on an extended one).
  bool MakeEntry(const char* text, uint64_t data, int image, int selectedImage, Entry* entry) const;
  int PositionOfIndex(int index) const;
  int IndexOfPosition(int position) const;
  // Queues showing the entries on the combo box; ShowEntriesNow shows a queued change at once.
  void Reload();
  void ShowEntriesNow();
  void Keep(const std::string& text);
  void Forget(const std::string& text);

  LCocoaComboBoxImpl* m_comboBox;
  LViewWindow* m_window;
  std::vector<Entry> m_items;
  uint64_t m_separators = 0;
  int m_selected = -1;  // position
  bool m_popupOpen = false;
  bool m_showQueued = false;
  std::unordered_map<std::string, int> m_textCounts;  // entries by text, to find one at once
};
