/*
 * Keeps a list of labelled tabs with optional page views and shows the page of one tab at a time.
 * Inserting, removing and selecting, whether asked by the program or by the strip, change m_tabs
 * and m_selected first and then go through ShowSelectedPage or ShowTabs, which bring the pages and
 * the strip back in line. Each page also carries an item that leads back to its tab view, and that
 * link is cut when the tab or the tab view goes.
 */
#include "platform/views/tab_view.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"

const char kLTabPageKey = 0;

LCocoaTabViewImpl::LCocoaTabViewImpl(const LPointRect& frame, int controlId, LViewWindow* window, bool tabless)
    : LCocoaView(frame), m_window(window), m_tabless(tabless) {
  SetTag(controlId);
  LBackend* backend = LGetBackend();
  // Made with height 0, because the height is known only once the strip can be asked;
  // FrameDidChange then sets it.
  if (backend && Peer() && !tabless) m_strip = backend->CreateTabStripPeer(this, {0, 0, frame.width, 0});
  if (m_strip) {
    Peer()->AddChild(m_strip->View());
    FrameDidChange();
  }
}

LCocoaTabViewImpl::~LCocoaTabViewImpl() {
  // Items are reference counted and may outlive the tab view, so their plain back pointers are
  // cleared.
  for (Tab& tab : m_tabs)
    if (tab.item) tab.item->m_tabView = nullptr;
  if (!m_strip) return;
  // The view is fetched while the strip still exists, since it is detached and deleted separately
  // after it.
  LViewPeer* view = m_strip->View();
  delete m_strip;
  view->RemoveFromParent();
  delete view;
}

int LCocoaTabViewImpl::GetTabHeight() const {
  if (m_tabless) return 0;
  return m_strip ? static_cast<int>(std::ceil(m_strip->StripHeight())) : kTabStripHeight;
}

void LCocoaTabViewImpl::FrameDidChange() {
  if (m_strip) m_strip->View()->SetFrame({0, 0, Frame().width, static_cast<double>(GetTabHeight())});
}

void LCocoaTabViewImpl::ShowTabs() {
  if (!m_strip) return;
  std::vector<const char*> labels;
  for (const Tab& tab : m_tabs) labels.push_back(tab.label.c_str());
  m_strip->SetTabs(labels.data(), Count(), m_selected);
}

void LCocoaTabViewImpl::InsertTab(const char* label, LCocoaView* page, int index) {
  if (index < 0) return;
  Tab tab;
  tab.label = label ? label : "";
  if (page) {
    // Holds the page between its two superviews, as leaving the old one could drop the last
    // reference.
    page->Retain();
    page->RemoveFromSuperview();
    page->SetHidden(true);
    AddSubview(page);
    page->Release();
    tab.item = LRef<LCocoaTabViewItemImpl>::Adopt(new LCocoaTabViewItemImpl);
    tab.item->m_tabView = this;
    page->SetAssociation(&kLTabPageKey, tab.item.get());
    tab.page = page;
  }
  index = std::min(index, Count());
  m_tabs.insert(m_tabs.begin() + index, tab);
  // Keeps the same tab selected: with tab 2 selected, an insertion at 1 makes it tab 3.
  if (m_selected >= index) ++m_selected;
  // The first tab is selected as it arrives, as the platform does.
  if (m_selected < 0) {
    // Set directly and not through SelectTab, so the first tab arrives without any command.
    m_selected = index;
    ShowSelectedPage();
  }
  ShowTabs();
}

void LCocoaTabViewImpl::RemoveTab(int index) {
  if (index < 0 || index >= Count()) return;
  ForgetPage(m_tabs[index]);
  m_tabs.erase(m_tabs.begin() + index);
  // With three tabs and tab 2 selected, removing tab 0 or tab 2 gives 1; removing the only tab
  // gives -1. No commands are sent.
  if (m_selected > index || m_selected >= Count()) --m_selected;
  if (m_selected < 0 && Count() > 0) m_selected = 0;
  ShowSelectedPage();
}

void LCocoaTabViewImpl::SelectTab(int index) {
  if (m_tabs.empty() || index < 0) return;
  index = std::min(index, Count() - 1);
  if (index == m_selected) return;
  // GetCurrentTab() still gives the old tab while this command is handled.
  if (selectingCmd >= 0 && m_window) SendCommand(selectingCmd, m_window);
  m_selected = index;
  ShowSelectedPage();
  if (selectedCmd >= 0 && m_window) SendCommand(selectedCmd, m_window);
  if (LCocoaView* page = PageAt(index)) page->SetNeedsDisplay();
}

void LCocoaTabViewImpl::ForgetPage(Tab& tab) {
  if (tab.item) tab.item->m_tabView = nullptr;
  if (LCocoaView* page = tab.page) {
    // Cleared before the page leaves its superview, which may free it.
    page->SetAssociation(&kLTabPageKey, nullptr);
    page->RemoveFromSuperview();
  }
}

bool LIsSelectedTabPage(LCocoaView* page) {
  auto* item = page ? dynamic_cast<LCocoaTabViewItemImpl*>(page->Association(&kLTabPageKey)) : nullptr;
  LCocoaTabViewImpl* tabs = item ? item->TabView() : nullptr;
  return tabs && tabs->PageAt(tabs->GetCurrentTab()) == page;
}

const char* LCocoaTabViewImpl::GetTabLabel(int index) const {
  return index >= 0 && index < Count() ? m_tabs[index].label.c_str() : "";
}

void LCocoaTabViewImpl::SetTabLabel(int index, const char* label) {
  if (index >= 0 && index < Count()) m_tabs[index].label = label ? label : "";
  ShowTabs();
}

LCocoaView* LCocoaTabViewImpl::PageAt(int index) const {
  return index >= 0 && index < Count() ? m_tabs[index].page : nullptr;
}

void LCocoaTabViewImpl::ShowSelectedPage() {
  for (int i = 0; i < Count(); ++i)
    if (m_tabs[i].page) m_tabs[i].page->SetHidden(i != m_selected);
  ShowTabs();
}
