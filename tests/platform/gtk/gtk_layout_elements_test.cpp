// The settings window's split pane on a real X display: at a wide width the page tree and the
// page stand side by side where the layout put them; at the narrowest density the tree alone, or
// the Back row over the page when the page is wanted.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_text_views.h"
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

namespace {

// A static text wraps at blanks where its frame is taller than one line, as many lines as the
// frame holds and the last cut with an ellipsis; a frame of one line shows one line; a text with
// line ends of its own shows no more lines than its frame holds and never grows past the frame.
TEST_F(GtkLayoutElementsTest, AStaticTextWrapsIntoTheLinesItsFrameHoldsAndNeverGrowsPastIt) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 420, 470});
  const double s = window.GetBackingScaleFactor();
  const char* const kLong =
      "Compounding, so that rate 2 is applied after rate 1 to the amount with rate 1 added, and both "
      "are shown on the invoice as one tax";
  const struct {
    const char* text;
    int height;              // points
    int fewest, most;        // lines shown
    bool cut;                // by GTK's ellipsis
  } cases[] = {
      {kLong, 20, 1, 1, true},
      {kLong, 40, 2, 2, true},
      {kLong, 80, 3, 4, false},
      // The first two lines, the second ended with an ellipsis of its own.
      {"Company\nInvoices\nStatements\nPayments\nReceipts", 40, 2, 2, false},
      {"Short", 40, 1, 1, false},
  };
  int id = 100;
  for (const auto& c : cases) {
    ++id;
    LCreateStaticText(&window, id, c.text, {0, 0, 0, 0});
    LSetControlRect(&window, id, {int(10 * s), int((10 + (id - 101) * 90) * s), int(300 * s), int(c.height * s)});
  }
  LPumpPendingEvents();
  Screenshot("gtk-static-text-lines");
  id = 100;
  for (const auto& c : cases) {
    ++id;
    LCocoaView* view = LFindControl(window.m_view, id);
    ASSERT_TRUE(ShownAt(id)) << c.text << ": shown at " << view->Peer()->ShownFrame().height << " for a frame of "
                             << c.height;
    GtkWidget* label = LGtkWidgetOfPeer(view->Peer());
    ASSERT_TRUE(label && GTK_IS_LABEL(label));
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
    const int lines = pango_layout_get_line_count(layout);
    EXPECT_TRUE(lines >= c.fewest && lines <= c.most) << c.text << " in " << c.height << ": " << lines << " lines";
    EXPECT_EQ(pango_layout_is_ellipsized(layout) != 0, c.cut) << c.text << " in " << c.height;
  }
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(LGtkWidgetOfPeer(LFindControl(window.m_view, 104)->Peer()))),
               "Company\nInvoices\u2026");
}

}  // namespace
