// The settings window's split pane on a real X display: at a wide width the page tree and the
// page stand side by side where the layout put them; at the narrowest density the tree alone, or
// the Back row over the page when the page is wanted.
#include <gtest/gtest.h>

#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/layout/layout_builders.h"

namespace {

enum : int { kLayoutElementsTree = 10, kBack = 11, kTitle = 12, kPageA = 13, kPageB = 14 };

class GtkLayoutElementsTest : public GtkTest {
 protected:
  bool ShownAt(int id) {
    LCocoaView* view = LFindControl(window.m_view, id);
    return WaitFor([&] { return LShownAsModel(view->Peer()->ShownFrame(), view->Frame()); });
  }
  bool Hidden(int id) { return LFindControl(window.m_view, id)->IsHiddenOrHasHiddenAncestor(); }
};

TEST_F(GtkLayoutElementsTest, TheSplitPaneArrangesRealControlsByWidth) {
  OpenAndWaitForFocus();
  const double s = window.GetBackingScaleFactor();
  auto px = [s](int points) { return int(points * s); };
  LCreateLayoutStaticText(&window, kLayoutElementsTree, "Company\nInvoices\nStatements");
  LCreateLayoutButton(&window, kBack, "Back");
  LCreateLayoutStaticText(&window, kTitle, "Invoices");
  LCreateLayoutGroupBox(&window, kPageA, "Invoice page");
  LCreateLayoutGroupBox(&window, kPageB, "Statement page");

  LGUILayoutSplitPane pane(0.3);
  pane.SetFirstPane(new LGUILayoutControlElement(kLayoutElementsTree, px(90), px(60), 0, 0));
  auto* column = new LGUILayoutColumnTable(&window);
  auto* back = new LGUILayoutDensityRange(0.3, 0, true, 100);
  auto* row = new LGUILayoutRowTable(&window);
  row->Add(new LGUILayoutControlElement(kBack, px(60), px(26)));
  row->Add(new LGUILayoutControlElement(kTitle, px(80), px(26), 100, 0));
  back->SetChild(row);
  column->Add(back);
  auto* stack = new LGUILayoutPageStack;
  stack->AddChild(new LGUILayoutControlElement(kPageA, px(120), px(120), 100, 100));
  stack->AddChild(new LGUILayoutControlElement(kPageB, px(120), px(120), 100, 100));
  column->Add(stack);
  pane.SetSecondPane(column);

  const int unit = int(window.m_charWidthPixels + 0.5);
  // Wide: 100 text units.
  pane.Arrange(&window, 0, 0, 100 * unit, px(200));
  EXPECT_FALSE(pane.IsCollapsed());
  EXPECT_TRUE(ShownAt(kLayoutElementsTree));
  EXPECT_TRUE(ShownAt(kPageA));
  EXPECT_TRUE(Hidden(kBack));
  EXPECT_TRUE(Hidden(kPageB));
  EXPECT_EQ(LFindControl(window.m_view, kLayoutElementsTree)->Frame().width, LFindControl(window.m_view, kPageA)->Frame().x);
  Screenshot("gtk-split-pane-wide");

  // Narrowest: 30 text units, the tree alone, then the page wanted.
  pane.Arrange(&window, 0, 0, 30 * unit, px(200));
  EXPECT_TRUE(pane.IsCollapsed());
  EXPECT_TRUE(ShownAt(kLayoutElementsTree));
  EXPECT_TRUE(Hidden(kPageA));
  Screenshot("gtk-split-pane-narrow-tree");
  pane.SetSecondPaneWanted(true);
  pane.Arrange(&window, 0, 0, 30 * unit, px(200));
  EXPECT_TRUE(Hidden(kLayoutElementsTree));
  EXPECT_TRUE(ShownAt(kBack));
  EXPECT_TRUE(ShownAt(kPageA));
  EXPECT_GE(LFindControl(window.m_view, kPageA)->Frame().y, LFindControl(window.m_view, kBack)->Frame().y + 20);
  Screenshot("gtk-split-pane-narrow-page");
}

}  // namespace
