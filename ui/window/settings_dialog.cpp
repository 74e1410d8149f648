// LSettingsDialog: the page tree, building pages when first shown, switching between them, the
// one-column form of narrow windows with its Back row, and asking the built pages on OK and
// Cancel.
#include "ui/window/settings_dialog.h"

#include <cstring>

#include "foundation/text/format.h"
#include "foundation/text/unicode.h"
#include "platform/backend/window_peer.h"
#include "platform/views/tree_view.h"
#include "platform/views/window.h"
#include "ui/controls/button_row.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"

// ---- LSettingsPage ----

LSettingsPage::~LSettingsPage() {
  if (m_view) Destroy();
}

// ---- LSettingsDialog ----

LSettingsDialog::~LSettingsDialog() {
  if (IsOpen()) Destroy();
}

void LSettingsDialog::AddPage(LSettingsPage* page, const LDialogTemplate& t, const char* title) {
  if (!page) return;
  page->m_template = std::make_unique<LDialogTemplate>(t);
  page->m_index = static_cast<int>(m_pages.size());
  LCopyUtf8Truncated(page->m_title, title ? title : "", sizeof page->m_title);
  m_pages.push_back(page);
}

LSettingsPage* LSettingsDialog::PageAt(int index) const {
  return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

LCocoaTreeViewManager* LSettingsDialog::Tree() const {
  LCocoaView* v = m_view ? LFindControl(m_view, kLSettingsPageTree) : nullptr;
  auto* tree = dynamic_cast<LCocoaTreeViewImpl*>(v);
  return tree ? tree->TreeManager() : nullptr;
}

bool LSettingsDialog::IsNarrow() const { return m_split && m_split->IsCollapsed(); }

void LSettingsDialog::FillPageTree() {
  LCocoaTreeViewManager* tree = Tree();
  if (!tree) return;
  for (LSettingsPage* p : m_pages) p->m_hasChildren = false;
  // A page is listed under its parent only when that page exists; otherwise at the top.
  auto parentOf = [this](LSettingsPage* p) {
    LSettingsPage* parent = PageAt(p->m_parentIndex);
    return parent != p ? parent : nullptr;
  };
  for (LSettingsPage* p : m_pages) {
    if (LSettingsPage* parent = parentOf(p)) parent->m_hasChildren = true;
    p->m_treeItem = p->m_parentTreeItem = nullptr;
  }
  for (LSettingsPage* p : m_pages) {
    if (!p->m_hasChildren && parentOf(p)) continue;
    p->m_treeItem = tree->AddItemLast(p->m_title, nullptr, -1, static_cast<uint64_t>(p->m_index));
    if (!p->m_hasChildren) continue;
    // Each child goes first under its parent, so children show in the reverse of their order.
    for (LSettingsPage* c : m_pages) {
      if (c == p || c->m_parentIndex != p->m_index || c->m_treeItem) continue;
      c->m_treeItem = tree->AddItemFirst(c->m_title, p->m_treeItem, -1, static_cast<uint64_t>(c->m_index));
      c->m_parentTreeItem = p->m_treeItem;
    }
  }
}

void LSettingsDialog::OnCreate() {
  LShortString title;
  LFormatShortText(title, "%s Settings", kLProductName);
  if (m_platformWindow) m_platformWindow->SetTitle(title.c_str());
  // The pages are made apart from the page list and the buttons, and a page's rows are arranged
  // after its controls are made: Tab follows where they stand.
  if (m_platformWindow && m_platformWindow->Peer()) m_platformWindow->Peer()->SetTabInReadingOrder(true);
  int cw = LLayoutCharWidths(this, 1), ch = LLayoutCharHeights(this, 1);
  LCocoaTreeViewImpl* treeView = LMakeTreeView(this, kLSettingsPageTree, 6, {0, -300, 200, 100});
  if (treeView) treeView->TreeManager()->selectionChangeCommand = kLSettingsTreeSelection;
  FillPageTree();
  LCreateStandardButtons(this, true);
  LSetDefaultButton(this, kLCmdOK);

  m_currentPage = static_cast<unsigned>(m_startPage);
  if (m_currentPage >= m_pages.size()) m_currentPage = 0;
  m_layout.BeginForWindow(this);
  if (m_pages.empty()) {
    m_currentPage = ~0u;
    m_layout.BeginRow();
    m_layout.AddVerticalFiller(LLayoutCharHeights(this, 5), 100);
    m_layout.AddButtonRow(kLLayoutButtonOK | kLLayoutButtonCancel | kLLayoutButtonHelp, 0);
    m_layout.Finish(this);
    FitToScreen();
    return;
  }
  LCreateLayoutButton(this, kLSettingsBack, "Back");
  LCreateLayoutStaticText(this, kLSettingsPageTitle, m_pages[m_currentPage]->m_title);

  // Tree column and page column side by side; one column at the narrowest width class, with the
  // Back row above the page.
  m_split = new LGUILayoutSplitPane(0.3);
  m_split->SetFirstPane(new LGUILayoutControlElement(kLSettingsPageTree, 20 * cw, 5 * ch, 20, 100));
  auto* stack = new LGUILayoutPageStack;
  stack->m_geometry.hStretch = stack->m_geometry.vStretch = 100;
  for (LSettingsPage* p : m_pages) {
    // Pages scroll: in the one-column form (below 31 character widths) a page narrower than the
    // usual 35 widths keeps the window's buttons in sight.
    auto* cell = new LGUILayoutWindowElement(p);
    cell->m_geometry.minWidth = 20 * cw;
    cell->m_geometry.minHeight = 5 * ch;
    cell->m_geometry.hStretch = cell->m_geometry.vStretch = 100;
    stack->AddChild(cell);
  }
  m_split->SetSecondPane(stack);
  int rowHeight = LLayoutCharHeights(this, 1.23f);
  auto* backRow = new LGUILayoutRowTable(this);
  backRow->Add(new LGUILayoutControlElement(kLSettingsBack, LGetButtonControlWidth(this, kLSettingsBack), rowHeight));
  // A spacer, not a cell of control -1: showing and hiding the row must not reach the pages'
  // scroll views, whose tag is -1.
  auto* gap = new LGUILayoutSpacer;
  gap->m_geometry.minWidth = LLayoutCharWidths(this, 1.25f);
  backRow->Add(gap);
  backRow->Add(new LGUILayoutControlElement(kLSettingsPageTitle, 10 * cw, rowHeight, 100, 0));
  m_split->SetThirdElement(backRow);

  int mx = LLayoutCharWidths(this, 2), my = LLayoutCharHeights(this, 0.94f);
  m_layout.BeginRow();
  LGUILayoutSpacer* top = m_layout.AddSpacer(0, my);
  top->m_geometry.colSpan = 3;
  m_layout.BeginRow();
  m_layout.AddSideMargin(mx, 100);
  m_layout.Add(m_split);
  m_layout.AddSideMargin(mx, 100);
  m_layout.AddButtonRow(kLLayoutButtonOK | kLLayoutButtonCancel | kLLayoutButtonHelp, 0);
  m_layout.Finish(this);

  FitToScreen();
  if (!(IsNarrow() && m_startPage < 0)) SelectPageOfTreeItem(m_pages[m_currentPage]->m_treeItem);
}

void LSettingsDialog::SelectPageOfTreeItem(LCocoaTreeViewRowModel* item) {
  LCocoaTreeViewManager* tree = Tree();
  if (!tree || !item) return;
  tree->SelectItem(item);
  // Selecting the row that is selected already reports no change.
  if (item != m_currentTreeItem) OnTreeSelection();
}

void LSettingsDialog::SwitchPage(unsigned index) {
  if (index >= m_pages.size()) return;
  if (m_currentPage < m_pages.size() && m_currentPage != index) {
    LSettingsPage* old = m_pages[m_currentPage];
    if (old->IsCreated()) {
      old->OnPageLeave();
      old->SetRect(0, 0, 0, 0);
      old->Show(false);
    }
  }
  m_currentPage = index;
  LSettingsPage* page = m_pages[index];
  if (!page->IsCreated() && page->m_template) page->CreateFromTemplate(this, *page->m_template);
  LCocoaTreeViewManager* tree = Tree();
  if (m_split) m_split->SetSecondPaneWanted(tree && tree->GetSelectedItem() != nullptr);
  for (LSettingsPage* p : m_pages)
    if (p != page && p->IsCreated()) p->Show(false);
  page->Show(true);
  LSetControlText(this, kLSettingsPageTitle, page->m_title);
  page->OnPageEnter();
  m_currentTreeItem = page->m_treeItem;
  FitToScreen();
}

void LSettingsDialog::OnTreeSelection() {
  LCocoaTreeViewManager* tree = Tree();
  if (!tree) return;
  LCocoaTreeViewRowModel* item = tree->GetSelectedItem();
  if (item && item != m_currentTreeItem) SwitchPage(static_cast<unsigned>(tree->DataForItem(item)));
  if (IsNarrow() && item && m_split) {
    m_split->SetSecondPaneWanted(true);
    FitToScreen();
  }
  if (m_currentPage < m_pages.size()) LSetControlText(this, kLSettingsPageTitle, m_pages[m_currentPage]->m_title);
}

void LSettingsDialog::OnBack() {
  if (m_split) m_split->SetSecondPaneWanted(false);
  m_currentTreeItem = nullptr;
  if (LCocoaTreeViewManager* tree = Tree()) {
    tree->ignoreSelectionChange = true;
    tree->SelectItem(nullptr);
    tree->ignoreSelectionChange = false;
  }
  FitToScreen();
}

void LSettingsDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLSettingsTreeSelection:
      OnTreeSelection();
      break;
    case kLSettingsBack:
      OnBack();
      break;
    default:
      LResizableDialog::OnCommand(command, extraDetail);
      return;
  }
  if (IsOpen() && IsVisible()) UpdateCommandStates();
}

// The window is made no narrower than its one-column form: there the buttons keep their labels'
// widths, so the smallest width follows them.
void LSettingsDialog::KeepNarrowestWidth() {
  if (!m_platformWindow) return;
  m_layout.MeasureForClass(0.3);
  double least = m_layout.m_geometry.minWidth / GetBackingScaleFactor();
  if (m_platformWindow->ContentMinWidth() < least)
    m_platformWindow->SetContentMinSize(least, m_platformWindow->ContentMinHeight());
}

void LSettingsDialog::OnResize(int width, int height) {
  if (m_inResize) return;
  m_inResize = true;
  if (m_split) m_split->SetSecondPaneWanted(m_currentTreeItem != nullptr);
  if (m_layout.HasRows()) {
    KeepNarrowestWidth();
    m_layout.Arrange(this, 0, 0, width, height);
  }
  m_inResize = false;
  // Two columns always show a page: the tree's selection, else the page shown last.
  if (!m_split || IsNarrow() || m_pages.empty()) return;
  LCocoaTreeViewManager* tree = Tree();
  if (!tree || tree->GetSelectedItem()) return;
  LCocoaTreeViewRowModel* item = m_currentTreeItem;
  if (!item) {
    unsigned index = m_currentPage < m_pages.size() ? m_currentPage : 0;
    item = m_pages[index]->m_treeItem;
  }
  SelectPageOfTreeItem(item);
}

bool LSettingsDialog::OnOK() {
  for (LSettingsPage* p : m_pages) {
    if (!p->IsCreated() || p->OnOK()) continue;
    if (p->m_treeItem)
      SelectPageOfTreeItem(p->m_treeItem);
    else
      SwitchPage(static_cast<unsigned>(p->m_index));
    return false;
  }
  return true;
}

bool LSettingsDialog::CanClose() {
  for (LSettingsPage* p : m_pages)
    if (p->IsCreated() && !p->CanClose()) return false;
  return true;
}

void LSettingsDialog::OnHelp() {
  const bool shown = m_currentPage < m_pages.size() && m_pages[m_currentPage]->IsCreated();
  LOpenPageHelp(shown ? m_pages[m_currentPage] : nullptr);
}

void LSettingsDialog::OnDestroy() {
  for (LSettingsPage* p : m_pages)
    if (p->m_view) p->Destroy();
  for (LSettingsPage* p : m_pages) p->m_treeItem = p->m_parentTreeItem = nullptr;
  m_currentTreeItem = nullptr;
  m_split = nullptr;
  if (m_view && m_view->IsWindowContentView()) {
    auto* content = static_cast<LCocoaWindowContentView*>(m_view);
    if (content->KeyHandler() == this) content->SetKeyHandler(nullptr);
  }
  LResizableDialog::OnDestroy();
}
