#pragma once
// LCocoaTabViewImpl: a tab view whose tabs carry UTF-8 labels and optional page views, addressed
// by index from 0. Changing the selected tab sends the selecting command before the change and
// the selected command after it to the owning window (negative commands are not sent); the page
// of the selected tab is shown, the others hidden. Where the backend shows one, a tab strip
// peer along the top shows the labels and reports the user's choice of tab.
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/backend/tab_strip_peer.h"
#include "platform/views/view.h"

class LViewWindow;

// The key under which a page view records the tab item (LCocoaTabViewItemImpl) that shows it.
extern const char kLTabPageKey;

class LCocoaTabViewImpl;

// One tab as its page knows it: the tab view that shows the page, as long as it does (not
// retained; cleared when the tab is removed or the tab view goes).
class LCocoaTabViewItemImpl : public LCocoaObject {
 public:
  LCocoaTabViewImpl* TabView() const { return m_tabView; }

 private:
  friend class LCocoaTabViewImpl;
  LCocoaTabViewImpl* m_tabView = nullptr;
};

// Whether the page view is the page of the selected tab of the tab view that shows it.
bool LIsSelectedTabPage(LCocoaView* page);

class LCocoaTabViewImpl : public LCocoaView, public LTabStripPeerClient {
 public:
  // tabless: no tabs are shown (a wizard's steps), and the strip takes no height.
  LCocoaTabViewImpl(const LPointRect& frame, int controlId, LViewWindow* window, bool tabless = false);

  void AddTab(const char* label) { InsertTab(label, nullptr, Count()); }
  // The page leaves its present superview, becomes a subview of the tab view (hidden until its
  // tab is selected) and records the tab view under kLTabPageKey.
  void AddTab(const char* label, LCocoaView* page) { InsertTab(label, page, Count()); }
  // An index past the end appends; a negative one is ignored.
  void InsertTab(const char* label, LCocoaView* page, int index);
  // Nothing for an index outside the tabs.
  void RemoveTab(int index);
  // -1 when no tab is selected.
  int GetCurrentTab() const { return m_selected; }
  // Nothing without tabs; an index past the last selects the last.
  void SelectTab(int index);
  // "" for an index outside the tabs.
  const char* GetTabLabel(int index) const;
  void SetTabLabel(int index, const char* label);
  int Count() const { return static_cast<int>(m_tabs.size()); }
  LCocoaView* PageAt(int index) const;
  // The height of the tab strip in points: the backend's strip, or kTabStripHeight without one;
  // 0 for a tab view without tabs shown.
  int GetTabHeight() const;
  LTabStripPeer* TabStripPeer() const { return m_strip; }
  // The user chose a tab in the strip.
  void PeerTabChosen(int index) override { SelectTab(index); }
  // Made the first responder, the tab view hands the keyboard focus to its strip of tabs.
  void DidBecomeFirstResponder() override {
    if (m_strip && m_strip->View()) m_strip->View()->Focus();
  }
  int selectingCmd = -1;
  int selectedCmd = -1;

  static constexpr int kTabStripHeight = 15;

 protected:
  ~LCocoaTabViewImpl() override;
  void FrameDidChange() override;

 private:
  struct Tab {
    std::string label;
    LCocoaView* page = nullptr;  // a subview of the tab view, or null
    LRef<LCocoaTabViewItemImpl> item;  // what the page records under kLTabPageKey
  };
  void ForgetPage(Tab& tab);
  void ShowSelectedPage();
  // Tells the strip the labels and the selected tab.
  void ShowTabs();

  LViewWindow* m_window;
  std::vector<Tab> m_tabs;
  int m_selected = -1;
  LTabStripPeer* m_strip = nullptr;
  bool m_tabless = false;
};

// The tab view of a property sheet: the pages of embedded child windows behind visible tabs.
class LPropertyTabViewImpl : public LCocoaTabViewImpl {
 public:
  LPropertyTabViewImpl(const LPointRect& frame, int controlId, LViewWindow* window)
      : LCocoaTabViewImpl(frame, controlId, window) {}
};

// The tab view of a wizard: no tabs shown; its pages are the wizard's steps, one at a time.
class LWizardTabViewImpl : public LCocoaTabViewImpl {
 public:
  LWizardTabViewImpl(const LPointRect& frame, int controlId, LViewWindow* window)
      : LCocoaTabViewImpl(frame, controlId, window, true) {}
  // The next or previous step; nothing past the ends.
  void NextStep() { SelectTab(GetCurrentTab() + 1); }
  void PreviousStep() {
    if (GetCurrentTab() > 0) SelectTab(GetCurrentTab() - 1);
  }
};
