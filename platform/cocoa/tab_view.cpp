/*
 * Holds pages as subviews and shows the one at m_selected. Inserting and removing tabs shift that
 * index so that the selection stays with its tab where it can, and SelectTab alone sends commands
 * around the change.
 */
#include "platform/cocoa/tab_view.h"

#include <algorithm>

const char kLTabPageKey = 0;

LCocoaTabViewImpl::LCocoaTabViewImpl(const LPointRect& frame, int controlId, LViewWindow* window)
    : LCocoaView(frame), m_window(window) {
  SetTag(controlId);
}

void LCocoaTabViewImpl::InsertTab(const char* label, LCocoaView* page, int index) {
  Tab tab;
  tab.label = label ? label : "";
  if (page) {
    // The extra reference keeps the page alive between leaving its old superview and joining this
    // one.
    page->Retain();
    page->RemoveFromSuperview();
    page->SetHidden(true);
    AddSubview(page);
    page->Release();
    page->SetAssociation(&kLTabPageKey, this);
    tab.page = page;
  }
  index = std::clamp(index, 0, Count());
  m_tabs.insert(m_tabs.begin() + index, tab);
  if (m_selected >= index) ++m_selected;
  // The first tab is selected as it arrives, as the platform does.
  if (m_selected < 0) {
    m_selected = index;
    ShowSelectedPage();
  }
}

void LCocoaTabViewImpl::RemoveTab(int index) {
  if (index < 0 || index >= Count()) return;
  if (LCocoaView* page = m_tabs[index].page) {
    // Cleared while the page is sure to exist, since leaving the superview may drop its last
    // reference.
    page->SetAssociation(&kLTabPageKey, nullptr);
    page->RemoveFromSuperview();
  }
  m_tabs.erase(m_tabs.begin() + index);
  // With three tabs and the last selected, removing the first or the last gives 1; removing the
  // only tab gives -1.
  if (m_selected > index || m_selected >= Count()) --m_selected;
  if (m_selected < 0 && Count() > 0) m_selected = 0;
  ShowSelectedPage();
}

void LCocoaTabViewImpl::SelectTab(int index) {
  if (m_tabs.empty() || index < 0) return;
  index = std::min(index, Count() - 1);
  if (index == m_selected) return;
  // Sent before m_selected changes, so the handler still finds the old tab selected.
  if (selectingCmd >= 0 && m_window) SendCommand(selectingCmd, m_window);
  m_selected = index;
  ShowSelectedPage();
  if (selectedCmd >= 0 && m_window) SendCommand(selectedCmd, m_window);
  if (LCocoaView* page = PageAt(index)) page->SetNeedsDisplay();
}

const char* LCocoaTabViewImpl::GetTabLabel(int index) const {
  return index >= 0 && index < Count() ? m_tabs[index].label.c_str() : "";
}

void LCocoaTabViewImpl::SetTabLabel(int index, const char* label) {
  if (index >= 0 && index < Count()) m_tabs[index].label = label ? label : "";
}

LCocoaView* LCocoaTabViewImpl::PageAt(int index) const {
  return index >= 0 && index < Count() ? m_tabs[index].page : nullptr;
}

void LCocoaTabViewImpl::ShowSelectedPage() {
  for (int i = 0; i < Count(); ++i)
    if (m_tabs[i].page) m_tabs[i].page->SetHidden(i != m_selected);
}
