#pragma once
// LSettingsDialog: the resizable dialog that shows many pages of settings one at a time, chosen
// from a tree of page titles (control 1000) on the left. Each page is an LSettingsPage, an
// embedded window built from its own dialog template the first time it is shown and kept
// (hidden) afterwards. In a window narrower than the narrowest width class the dialog shows one
// column: the page tree, or the chosen page under a row with "Back" (1001) and the page's title
// (1002). OK and Cancel ask only the pages that were built.
//
// The dialog does not own its pages: they live with the caller, usually beside the dialog on the
// stack, and must outlive its run.
//
// Main thread only.

#include <memory>
#include <vector>

#include "ui/window/embedded_window.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

class LCocoaTreeViewRowModel;
class LGUILayoutSplitPane;

constexpr int kLSettingsPageTree = 1000;
constexpr int kLSettingsBack = 1001;
constexpr int kLSettingsPageTitle = 1002;
// Posted by the page tree when its selection changes.
constexpr int kLSettingsTreeSelection = 3000;

class LSettingsPage : public LEmbeddedWindow {
 public:
  // Scrolls both ways; no template, no parent, an empty title until AddPage.
  LSettingsPage() : LEmbeddedWindow(kLBothScrollers) { SetHelpTopic("index"); }
  ~LSettingsPage() override;

  // Pages fill their controls here; the template's layout callback has made them already.
  void OnCreate() override {}
  // The page's help topic (SetHelpTopic); a page without one of its own opens "index".
  void OnHelp() override { LMacWindow::OnHelp(); }
  // The page is shown (after it was built) and is about to be left.
  virtual void OnPageEnter() {}
  virtual void OnPageLeave() {}

  // Lists the page under the page with that index (its position in the dialog); -1 for the top.
  // Set before the dialog runs.
  void SetParentIndex(int index) { m_parentIndex = index; }
  int ParentIndex() const { return m_parentIndex; }
  bool IsChild() const { return m_parentIndex >= 0; }
  bool HasChildren() const { return m_hasChildren; }
  int Index() const { return m_index; }
  const char* Title() const { return m_title; }
  const LDialogTemplate* Template() const { return m_template.get(); }
  LCocoaTreeViewRowModel* TreeItem() const { return m_treeItem; }

 private:
  friend class LSettingsDialog;
  bool m_hasChildren = false;
  int m_index = 0;
  int m_parentIndex = -1;
  LCocoaTreeViewRowModel* m_treeItem = nullptr;  // the tree keeps the item
  LCocoaTreeViewRowModel* m_parentTreeItem = nullptr;
  char m_title[260] = {};
  std::unique_ptr<LDialogTemplate> m_template;
};

class LSettingsDialog : public LResizableDialog {
 public:
  LSettingsDialog() = default;
  ~LSettingsDialog() override;

  // Copies the template into a record the page owns, gives the page its index (the number of
  // pages before it) and its title (cut to 259 bytes), and appends it.
  void AddPage(LSettingsPage* page, const LDialogTemplate& t, const char* title);
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  LSettingsPage* PageAt(int index) const;
  // The page shown first; out of range shows the first page, and a narrow window then opens on
  // the tree. Set before running.
  int m_startPage = -1;
  // The page shown now; PageCount() or more when none.
  unsigned CurrentPage() const { return m_currentPage; }
  // True while the window shows one column (tree or page).
  bool IsNarrow() const;

  // ---- Window operations ----
  void OnCreate() override;
  void OnDestroy() override;
  // Asks every built page in page order; the first refusal brings its page to the front.
  bool OnOK() override;
  // The dialog may close only when no built page refuses.
  bool CanClose() override;
  void OnCommand(int command, int extraDetail) override;
  // The current page's help when it is built, else the topic "index".
  void OnHelp() override;
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnResize(widthPixels, heightPixels); }

  // Shows the page of the tree item (selecting it in the tree).
  void SelectPageOfTreeItem(LCocoaTreeViewRowModel* item);
  void SwitchPage(unsigned index);

 private:
  void FillPageTree();
  void OnTreeSelection();
  void OnBack();
  void KeepNarrowestWidth();
  class LCocoaTreeViewManager* Tree() const;

  std::vector<LSettingsPage*> m_pages;
  unsigned m_currentPage = ~0u;
  LCocoaTreeViewRowModel* m_currentTreeItem = nullptr;
  LGUILayoutSplitPane* m_split = nullptr;  // owned by the layout
  bool m_inResize = false;
};
