// The tool bar: kinds, making and finding items, hiding and showing them, clicks.
#include "platform/views/toolbar.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

#include "graphics/resources.h"

#include "platform/backend/backend.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/views/menu.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

bool LToolBarKindIsDropDown(int kind) {
  return kind == 3 || kind == 8 || kind == 9 || kind == 11 || kind == 16 || kind == 17 || kind == 18;
}
// Each of these kinds is also a drop-down kind above, so an item with dropDownWhole set has
// dropDown set as well.
bool LToolBarKindIsWholeDropDown(int kind) { return kind == 9 || kind == 16 || kind == 18; }

namespace {
constexpr double kLabelFontSize = 11, kSystemFontSize = 13;

double CaptionWidth(const char* text) {
  double w = 0, h = 0;
  LBackend* b = LGetBackend();
  if (b && b->TextMetrics()) b->TextMetrics()->MeasureSystemText(text, &w, &h);
  // The text is measured at the system font size and scaled to the label size: 26 points become
  // 22. Without text metrics the width is 0.
  return w * kLabelFontSize / kSystemFontSize;
}
}  // namespace

// The bar's view: fits the items again whenever its width changes.
class LCocoaToolbarBarView final : public LCocoaView {
 public:
  LCocoaToolbarBarView(const LPointRect& frame, LCocoaToolbarImpl* toolbar) : LCocoaView(frame), m_toolbar(toolbar) {}
  void FrameDidChange() override {
    // A change of height alone is ignored. The starting width of -1 makes the first report count
    // as a change.
    if (Frame().width != m_width) {
      m_width = Frame().width;
      m_toolbar->FitToWidth();
    }
  }

 private:
  LCocoaToolbarImpl* m_toolbar;
  double m_width = -1;
};

LCocoaToolbarImpl::LCocoaToolbarImpl(LViewWindow* owner, const char* identifier)
    : m_owner(owner), m_identifier(identifier ? identifier : "") {}

LCocoaToolbarImpl::~LCocoaToolbarImpl() { DestroyToolbar(); }

bool LCocoaToolbarImpl::OwnerOpen() const { return m_owner && m_owner->IsOpen(); }

double LCocoaToolbarImpl::BarHeight() const { return m_peer ? m_peer->BarHeight() : kItemHeight; }

std::string LCocoaToolbarImpl::GetItemIdentifier(int row) const {
  if (!m_rows || row < 0 || row >= static_cast<int>(m_rows->size())) return {};
  const LToolBarItemCopy& c = (*m_rows)[row];
  if (c.row.kind == kLToolBarFlexibleSpace) return "NSToolbarFlexibleSpaceItem";
  if (c.row.kind == kLToolBarSeparator) return "NSToolbarSeparatorItem";
  // Identifier "main", label "Open" and command 12 give "main_Open_12".
  return m_identifier + "_" + c.label + "_" + std::to_string(c.row.commandId);
}

LCocoaToolbarItemImpl LCocoaToolbarImpl::MakeItem(const LToolBarItemCopy& copy) const {
  LCocoaToolbarItemImpl item;
  // The item points into the row list, so the list must stay in place as long as items made from
  // it are in use. ShowItem also relies on these pointers for the order.
  item.row = &copy;
  item.commandId = copy.row.commandId;
  item.iconId = copy.row.iconId ? copy.row.iconId : -1;
  item.dropDown = LToolBarKindIsDropDown(copy.row.kind);
  item.dropDownWhole = LToolBarKindIsWholeDropDown(copy.row.kind);
  SetCaption(&item, copy.label.c_str());
  return item;
}

void LCocoaToolbarImpl::SetCaption(LCocoaToolbarItemImpl* item, const char* label) {
  item->label = label ? label : "";
  // A caption wider than the button widens the item to the caption and 8 points.
  item->width = std::max(item->BaseWidth(), CaptionWidth(item->label.c_str()) + 8);
}

void LCocoaToolbarImpl::SetItemLabel(int command, const char* label) {
  int i = IndexOf(command);
  if (i < 0) return;
  // Only the shown item changes, not its row, so an item that is hidden and shown again comes back
  // with the row's label. The caption can change the width, hence the full ShowItems.
  SetCaption(&m_items[i], label);
  ShowItems();
}

void LCocoaToolbarImpl::CreateItems() {
  if (!m_rows || !OwnerOpen()) return;
  LCocoaView* content = m_owner->m_view;
  if (!m_bar) {
    m_bar = new LCocoaToolbarBarView({0, 0, content->Frame().width, kItemHeight}, this);
    m_bar->SetTag(kLToolBarViewTag);
    LBackend* backend = LGetBackend();
    if (backend && m_bar->Peer()) m_peer = backend->CreateToolbarPeer(this, {0, 0, content->Frame().width, kItemHeight});
    if (m_peer) {
      m_bar->Peer()->AddChild(m_peer->View());
      double h = m_peer->BarHeight();
      // The bar starts at kItemHeight and takes the peer's own height once there is a peer to ask.
      m_bar->SetFrame({0, 0, content->Frame().width, h});
      m_peer->View()->SetFrame({0, 0, content->Frame().width, h});
    }
  }
  // The bar survives repeated calls and moves along when the owner has a new content view.
  if (m_bar->Superview() != content) {
    m_bar->RemoveFromSuperview();
    content->AddSubview(m_bar);
  }
  // Items are rebuilt from the rows, so labels, enabled states and drop-down commands set since
  // are lost. Separators are left out, so an index into m_items is not a row number.
  m_items.clear();
  for (const LToolBarItemCopy& copy : *m_rows)
    if (copy.row.kind != kLToolBarSeparator) m_items.push_back(MakeItem(copy));
  ShowItems();
}

void LCocoaToolbarImpl::ResetItems() {
  m_items.clear();
  ShowItems();
}

void LCocoaToolbarImpl::ShowItems() {
  if (!m_peer) return;
  std::vector<LToolbarItemLayout> layout;
  std::vector<std::string> icons;
  // All icon paths are collected before the layout takes pointers to them. Taking pointers while
  // the vector could still grow might leave them dangling. An item without a readable picture gets
  // an empty path, which keeps the indexes of both lists equal.
  icons.reserve(m_items.size());
  for (const LCocoaToolbarItemImpl& item : m_items) {
    // The picture of the icon number among the program's resources, when it has one.
    LShortString path;
    if (item.iconId > 0 && LMakeResourcePath(path, std::to_string(item.iconId).c_str(), "png") &&
        access(path.c_str(), R_OK) == 0)
      icons.push_back(path.c_str());
    else
      icons.emplace_back();
  }
  for (size_t i = 0; i < m_items.size(); ++i) {
    const LCocoaToolbarItemImpl& item = m_items[i];
    LToolbarItemLayout l;
    l.iconPath = icons[i].c_str();
    l.label = item.label.c_str();
    l.toolTip = item.row ? item.row->toolTip.c_str() : "";
    l.iconId = item.iconId > 0 ? item.iconId : 0;
    l.width = item.width;
    l.dropDown = item.dropDownWhole ? 2 : item.dropDown ? 1 : 0;
    l.enabled = item.enabled;
    l.flexibleSpace = item.row && item.row->row.kind == kLToolBarFlexibleSpace;
    layout.push_back(l);
  }
  // The layout points into icons, which ends with this method, and into the items and their rows.
  m_peer->SetItems(layout.data(), static_cast<int>(layout.size()));
  // Counts the new items as all fitting, so that FitToWidth returns early only if they do fit and
  // no old menu is left. Otherwise the menu is built again from the new items.
  m_overflowFrom = static_cast<int>(m_items.size());
  FitToWidth();
}

void LCocoaToolbarImpl::FitToWidth() {
  double width = m_bar ? m_bar->Frame().width : 0;
  if (m_peer) m_peer->View()->SetFrame({0, 0, width, m_bar->Frame().height});
  // The items in order as the bar lays them out; once one does not fit, it and those after it
  // go to the overflow menu, and the items that leave no room for the overflow button as well.
  int count = static_cast<int>(m_items.size());
  std::vector<double> ends;
  double x = 0;
  for (const LCocoaToolbarItemImpl& item : m_items) {
    bool space = item.row && item.row->row.kind == kLToolBarFlexibleSpace;
    // A flexible space adds no width of its own here, only the gap after it. An item with a
    // separate arrow also needs room for the arrow and a gap.
    if (!space) x += item.width + (item.dropDown && !item.dropDownWhole ? kLToolbarArrowWidth + kLToolbarItemGap : 0);
    ends.push_back(x);
    x += kLToolbarItemGap;
  }
  int from = count;
  // Room for the overflow button is needed only when the last item does not fit. If the items end
  // at 50, 110 and 170, the width is 150 and the gap and button together take 30, the first two
  // stay (80 and 140) and from is 2.
  if (!ends.empty() && ends.back() > width) {
    from = 0;
    while (from < count && ends[from] + kLToolbarItemGap + kLToolbarOverflowWidth <= width) ++from;
  }
  // A menu exists exactly when some items overflow. The second test catches a menu left from
  // before although the index is the same.
  if (from == m_overflowFrom && (from == count) == (m_overflowMenu == nullptr)) return;
  m_overflowFrom = from;
  delete m_overflowMenu;
  m_overflowMenu = nullptr;
  if (from < count) {
    m_overflowMenu = LCocoaMenuImpl::CreateMenu("", m_owner);
    m_overflowMenu->SetOwnerWindow(m_owner);
    for (int i = from; i < count; ++i) {
      const LCocoaToolbarItemImpl& item = m_items[i];
      if (item.row && item.row->row.kind == kLToolBarFlexibleSpace) continue;
      LCocoaMenuImpl::AddItem(m_overflowMenu, item.commandId, item.label.c_str())->SetEnabled(item.enabled);
    }
  }
  if (m_peer) m_peer->SetOverflow(from);
}

void LCocoaToolbarImpl::PeerToolbarOverflowClicked(double x, double y) {
  LBackend* backend = LGetBackend();
  LCocoaWindow* w = OwnerOpen() ? m_owner->m_platformWindow : nullptr;
  // Without an overflow there is no menu, and the click does nothing.
  if (!backend || !w || !m_overflowMenu || !m_overflowMenu->Peer() || !w->Peer()) return;
  // The owner's view takes the focus first, as for a click on an item.
  w->MakeFirstResponder(m_owner->m_view);
  LPointRect content = w->Frame();
  // Names the owner only while the menu is up: it is set just before PopUpMenu and cleared right
  // after.
  LCocoaMenuImpl::SetCurrentPopupMenuWindow(m_owner);
  // The click is in the bar's points; adding the bar's and the window's origins gives the place on
  // the screen.
  backend->PopUpMenu(m_overflowMenu->Peer(), w->Peer(), content.x + m_bar->Frame().x + x, content.y + m_bar->Frame().y + y);
  LCocoaMenuImpl::SetCurrentPopupMenuWindow(nullptr);
}

int LCocoaToolbarImpl::IndexOf(int command) const {
  // Flexible spaces are passed over, so one that happens to carry the same command number is never
  // taken for the item. With duplicates the first one wins.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].row && m_items[i].row->row.kind != kLToolBarFlexibleSpace && m_items[i].commandId == command)
      return static_cast<int>(i);
  return -1;
}

const LCocoaToolbarItemImpl* LCocoaToolbarImpl::ItemWithCommand(int command) const {
  int i = IndexOf(command);
  return i < 0 ? nullptr : &m_items[i];
}

void LCocoaToolbarImpl::EnableItem(int command, bool enabled) {
  int i = IndexOf(command);
  if (i < 0) return;
  m_items[i].enabled = enabled;
  // Enabling does not change the width, so the peer and the overflow menu are updated in place
  // without laying the bar out again.
  if (m_peer) m_peer->SetItemEnabled(i, enabled);
  if (m_overflowMenu) LCocoaMenuImpl::EnableItem(m_overflowMenu, command, enabled);
}

bool LCocoaToolbarImpl::IsItemEnabled(int command) const {
  const LCocoaToolbarItemImpl* item = ItemWithCommand(command);
  return item && item->enabled;
}

void LCocoaToolbarImpl::ShowItem(int command, bool visible) {
  int i = IndexOf(command);
  if (!visible) {
    if (i >= 0) {
      // Hiding drops the item with its state; showing it later makes a new one from the row.
      m_items.erase(m_items.begin() + i);
      ShowItems();
    }
    return;
  }
  if (i >= 0 || !m_rows) return;
  // The row's place: before the first shown item whose row comes after it.
  const LToolBarItemCopy* row = nullptr;
  for (const LToolBarItemCopy& c : *m_rows)
    if (c.row.kind != kLToolBarSeparator && c.row.kind != kLToolBarFlexibleSpace && c.row.commandId == command) {
      row = &c;
      break;
    }
  if (!row) return;
  // Both pointers lead into the same row list, so comparing them compares row order. With rows A,
  // B, C and only A and C shown, B goes in before C.
  auto at = std::find_if(m_items.begin(), m_items.end(), [&](const LCocoaToolbarItemImpl& item) { return item.row > row; });
  m_items.insert(at, MakeItem(*row));
  ShowItems();
}

void LCocoaToolbarImpl::SetDropDownCommand(int command, int dropDownCommand) {
  int i = IndexOf(command);
  // An item of a kind without a drop-down ignores the call.
  if (i >= 0 && m_items[i].dropDown) m_items[i].dropDownCommand = dropDownCommand;
}

void LCocoaToolbarImpl::DestroyToolbar() {
  m_items.clear();
  delete m_overflowMenu;
  m_overflowMenu = nullptr;
  if (m_peer) {
    // The view is fetched before its peer is deleted, then detached and deleted on its own.
    LViewPeer* view = m_peer->View();
    delete m_peer;
    m_peer = nullptr;
    view->RemoveFromParent();
    delete view;
  }
  if (m_bar) {
    m_bar->RemoveFromSuperview();
    // Gives up the reference from new in CreateItems. As the pointers are reset, a second call,
    // such as the destructor's, finds nothing to do, and CreateItems can build the bar again.
    m_bar->Release();
    m_bar = nullptr;
  }
}

void LCocoaToolbarImpl::HandleItemClick(int index, bool arrow) {
  // Items from m_overflowFrom on are in the overflow menu and not on the bar: with five items and
  // an overflow from 3, a click reported for index 3 is dropped.
  if (!OwnerOpen() || index < 0 || index >= std::min(m_overflowFrom, static_cast<int>(m_items.size()))) return;
  const LCocoaToolbarItemImpl& item = m_items[index];
  if (!item.enabled || (item.row && item.row->row.kind == kLToolBarFlexibleSpace)) return;
  // The owner's view takes the focus, which ends an edit in progress before the command runs.
  if (LCocoaWindow* w = m_owner->m_platformWindow) w->MakeFirstResponder(m_owner->m_view);
  // A whole drop-down sends its drop-down command wherever it is clicked; one with a separate
  // arrow does so only for the arrow and otherwise sends its own command.
  int command = item.dropDown && (arrow || item.dropDownWhole) ? item.dropDownCommand : item.commandId;
  // A command of 0 sends nothing, though the focus has moved by then.
  if (command != 0) m_bar->SendCommand(command, m_owner);
}
