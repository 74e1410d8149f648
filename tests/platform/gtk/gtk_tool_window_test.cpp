// Tool windows and block diagram panels on a real X display (Xvfb with openbox in the test
// command): the sample list window run by DoModal takes real clicks on both parts of a split
// tool bar button, a whole drop-down button, the info bar's buttons and the status bar's link
// part, and closes on a real Escape; a block panel highlights the block under the real pointer
// and posts its command on a real click; a text's font, underline and background, the window
// manager's title bar and a flat button's border under the real pointer show as the model says.
// Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/views/run_later.h"
#include "platform/views/scroll_view.h"
#include "platform/views/toolbar.h"
#include "platform/gtk/gtk_text_views.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/sample_tool_window.h"
#include "graphics/font.h"
#include "ui/controls/block_diagram.h"
#include "ui/controls/control_fonts.h"
#include "ui/window/tool_window.h"

namespace {

// A mapped popup window of the program holding a menu.
bool ToolWindowPopupShown() {
  GList* all = gtk_window_list_toplevels();
  bool found = false;
  for (GList* l = all; l && !found; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    GtkWidget* child = gtk_widget_get_mapped(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    found = gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_POPUP && child && GTK_IS_MENU(child);
  }
  g_list_free(all);
  return found;
}

class GtkToolWindowTest : public GtkTest {
 protected:
  // The steps of the sample window's run, while it is open.
  void Steps(SampleToolWindow& w, bool* stepped);
  // xdotool takes device pixels relative to the window.
  void ClickAtPixels(LWindow* w, int x, int y) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", XidOf(w->m_platformWindow), std::to_string(x), std::to_string(y),
                   "click", "1"}),
              0);
  }
  void ClickWidget(LWindow* w, GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = -1, y = -1;
    ASSERT_TRUE(WaitFor([&] {
      return gtk_widget_get_mapped(widget) && gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y) && x >= 0 &&
             y >= 0;
    }));
    int s = gtk_widget_get_scale_factor(top);
    x += gtk_widget_get_allocated_width(widget) / 2;
    y += gtk_widget_get_allocated_height(widget) / 2;
    ClickAtPixels(w, x * s, y * s);
  }
  // The window pixel of a point inside a control's view (view pixels).
  static void InView(LWindow* w, int id, int vx, int vy, int* x, int* y) {
    double s = w->GetBackingScaleFactor();
    const LPointRect& f = LFindControl(w->m_view, id)->Frame();
    *x = static_cast<int>(f.x * s) + vx;
    *y = static_cast<int>(f.y * s) + vy;
  }
};

TEST_F(GtkToolWindowTest, TheSampleListWindowTakesRealClicksOnItsBarsAndClosesOnEscape) {
  SampleToolWindow w;
  bool stepped = false;
  LRunLater(nullptr, [&] {
    Steps(w, &stepped);
    // A failed step leaves the window open: end it, so the run comes back.
    if (w.IsOpen() && !w.m_closing) w.EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(w.DoModal(nullptr, "GtkSampleList", 90, 24, 40, 10));
  EXPECT_TRUE(stepped);
  EXPECT_FALSE(w.IsOpen());
}

void GtkToolWindowTest::Steps(SampleToolWindow& w, bool* stepped) {
  {
    LCocoaWindow* pw = w.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return pw->IsKeyWindow() && pw->Peer()->ShownFrame().width > 0; }));
    LCocoaView* status = LFindControl(w.m_view, kLStatusBarId);
    ASSERT_TRUE(WaitFor([&] { return LShownAsModel(status->Peer()->ShownFrame(), status->Frame()); }));
    LToolbarPeer* peer = w.m_toolBar.Delegate()->Peer();
    ASSERT_NE(peer, nullptr);
    // New, Delete, Print (split), Save (whole), the space and Help.
    ClickWidget(&w, LGtkToolbarButton(peer, 2));
    ASSERT_TRUE(WaitFor([&] { return w.Commands() == "1011"; })) << w.Commands();
    ClickWidget(&w, LGtkToolbarArrow(peer, 2));
    ASSERT_TRUE(WaitFor([&] { return w.Commands() == "1011 1111"; })) << w.Commands();
    ClickWidget(&w, LGtkToolbarButton(peer, 3));
    ASSERT_TRUE(WaitFor([&] { return w.Commands() == "1011 1111 1114"; })) << w.Commands();
    EXPECT_STREQ(gtk_widget_get_tooltip_text(LGtkToolbarButton(peer, 0)), "Add a new credit note (Ctrl+N)");

    // The info bar makes room for itself above the status bar.
    int before = w.bodyRect.height;
    w.ShowSampleInfo();
    LCocoaView* info = LFindControl(w.m_view, kLInfoBarId);
    ASSERT_TRUE(WaitFor([&] { return LShownAsModel(info->Peer()->ShownFrame(), info->Frame()) && !info->IsHidden(); }));
    EXPECT_EQ(w.bodyRect.height, before - w.m_infoBar.BarHeight());
    w.m_infoBar.Layout();
    ScreenshotOf(XidOf(pw), "gtk-tool-window");
    const LInfoBar::Box& details = w.m_infoBar.ButtonAt(1).box;
    int x = 0, y = 0;
    InView(&w, kLInfoBarId, (details.left + details.right) / 2, (details.top + details.bottom) / 2, &x, &y);
    w.commands.clear();
    ClickAtPixels(&w, x, y);
    ASSERT_TRUE(WaitFor([&] { return w.Commands() == "1301"; })) << w.Commands();
    EXPECT_FALSE(w.m_infoBar.IsShown());
    EXPECT_EQ(w.bodyRect.height, before);

    // The status bar's link part.
    InView(&w, kLStatusBarId, w.m_statusBar.PartStart(2) + 20, 10, &x, &y);
    w.commands.clear();
    ClickAtPixels(&w, x, y);
    ASSERT_TRUE(WaitFor([&] { return w.Commands() == "1200"; })) << w.Commands();
    EXPECT_STREQ(gtk_widget_get_tooltip_text(LGtkWidgetOfPeer(status->Peer())), "Opens web access in the browser");

    // Command 9500 takes the real tool bar off the screen and brings it back.
    GtkWidget* first = LGtkToolbarButton(peer, 0);
    w.OnCommand(kLCmdToggleToolBar, 0);
    ASSERT_TRUE(WaitFor([&] { return !gtk_widget_is_visible(first); }));
    w.OnCommand(kLCmdToggleToolBar, 0);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_is_visible(first); }));

    // Narrowed, the items that do not fit leave the bar for its overflow menu, which a real click
    // opens and whose first entry sends that item's command.
    LCocoaToolbarImpl* bar = w.m_toolBar.Delegate();
    const LPointRect wide = pw->Frame();
    pw->SetFrame({wide.x, wide.y, 200, wide.height});
    ASSERT_TRUE(WaitFor([&] { return bar->OverflowFrom() < static_cast<int>(bar->Items().size()); }));
    GtkWidget* more = LGtkToolbarOverflowButton(peer);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(more); }));
    ASSERT_FALSE(gtk_widget_get_mapped(LGtkToolbarButton(peer, bar->OverflowFrom())));
    ScreenshotOf(XidOf(pw), "gtk-tool-window-narrow");
    const int firstHidden = bar->Items()[bar->OverflowFrom()].commandId;
    // Once the real press reached the button, the menu opens on its release; a GLib source of
    // its own (this step runs inside the main queue's) looks for the open menu and sends the keys.
    struct Chooser {
      GtkToolWindowTest* test;
      bool chosen = false;
    } chooser{this};
    gulong pressed = g_signal_connect(more, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
      g_timeout_add(20, +[](gpointer data) -> gboolean {
        auto* c = static_cast<Chooser*>(data);
        if (!ToolWindowPopupShown()) return G_SOURCE_CONTINUE;
        c->test->ScreenshotOf("root", "gtk-tool-window-overflow-menu");
        c->chosen = c->test->Run({"xdotool", "key", "Down", "Return"}) == 0;
        return G_SOURCE_REMOVE;
      }, data);
      return FALSE;
    }), &chooser);
    w.commands.clear();
    ClickWidget(&w, more);
    g_signal_handler_disconnect(more, pressed);
    ASSERT_TRUE(WaitFor([&] { return chooser.chosen && w.Commands() == std::to_string(firstHidden); })) << w.Commands();
    pw->SetFrame(wide);
    ASSERT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(more); }));

    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(WaitFor([&] { return w.m_closing || !w.IsOpen(); }));
    *stepped = true;
  }
}

TEST_F(GtkToolWindowTest, ABlockPanelFollowsTheRealPointerAndPostsTheClickedBlock) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({60, 60, 620, 380});
  double s = window.GetBackingScaleFactor();
  LBlockDiagramPanel panel;
  ASSERT_TRUE(panel.Create(&window, 70, {0, 0, int(620 * s), int(380 * s)}));
  const char* captions[] = {"Quotes", "Invoices", "Payments"};
  for (int i = 0; i < 3; ++i) {
    LBlockDiagramBlock b;
    b.x = 2 + i * 13;
    b.y = 3;
    b.width = 10;
    b.height = 5;
    b.style = i + 3;
    b.fill = LMakeRGBColor(255, 255, 255);
    b.second = LMakeRGBColor(170, 200, 240);
    b.caption = captions[i];
    b.description = "Open the list";
    b.command = 900 + i;
    panel.AddBlock(b);
    if (i > 0) {
      LBlockDiagramArrow* a = panel.AddArrow(LMakeRGBColor(110, 110, 110), 0.15f);
      a->AddPoint(i * 13, 5.5f);
      a->AddPoint(i * 13 + 1.8f, 5.5f);
    }
  }
  LInfoBlock* info = panel.AddInfoBlock();
  info->AddLine("Open invoices", "12");
  info->AddLine("Overdue", "3");
  panel.Relayout();
  LCocoaView* scroll = LFindControl(window.m_view, 70);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(scroll->Peer()->ShownFrame(), scroll->Frame()); }));
  float u = panel.Unit();
  auto pointerTo = [&](float ux, float uy) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(ux * u)), std::to_string(int(uy * u))}),
              0);
  };
  pointerTo(20, 5);
  ASSERT_TRUE(WaitFor([&] { return panel.Blocks()[1]->hover; }));
  Screenshot("gtk-block-panel");
  pointerTo(33, 5);
  ASSERT_TRUE(WaitFor([&] { return panel.Blocks()[2]->hover && !panel.Blocks()[1]->hover; }));
  window.log.clear();
  EXPECT_EQ(Run({"xdotool", "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return window.Log().find("cmd:902") != std::string::npos; })) << window.Log();
  Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:902");
}

}  // namespace

namespace {

// The top of the window manager's frame as the X server holds it (_NET_FRAME_EXTENTS: left,
// right, top, bottom in device pixels); -1 when it is not set.
int FrameTopOf(const std::string& xid) {
  std::string command = "xprop -id " + xid + " _NET_FRAME_EXTENTS";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256] = {};
  bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  int left = 0, right = 0, top = -1, bottom = 0;
  const char* values = read ? strchr(line, '=') : nullptr;
  if (!values || sscanf(values + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4) return -1;
  return top;
}

bool HasAttribute(GtkWidget* label, PangoAttrType type) {
  PangoAttrList* attrs = gtk_label_get_attributes(GTK_LABEL(label));
  if (!attrs) return false;
  PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
  bool found = pango_attr_iterator_get(it, type) != nullptr;
  pango_attr_iterator_destroy(it);
  return found;
}

}  // namespace

TEST_F(GtkToolWindowTest, TextFontsTheTitleBarAndAFlatButtonsHoverBorderShowOnTheScreen) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({80, 80, 420, 200});
  double s = window.GetBackingScaleFactor();
  enum { kAmount = 20, kFlat = 21 };
  auto px = [s](double points) { return static_cast<int>(points * s); };
  LCreateStaticText(&window, kAmount, "Amount due", {px(10), px(10), px(300), px(40)});
  LGuiFont font(20, 0, 0, false, true, nullptr, true);
  LSetControlFont(&window, kAmount, font);
  LStaticTextSetBackground(&window, kAmount, {{0xFF00, 0xFF00, 0}, 255});
  LButtonOptions options;
  LCreateButton(&window, kFlat, "Flat", options, 20, 100, 120, 30, false);
  LCoolButtonContainer container;
  container.SetWindow(&window);
  container.SetBorderOnHover(kFlat, true);
  GtkWidget* label = LGtkWidgetOfPeer(LFindControl(window.m_view, kAmount)->Peer());
  GtkWidget* flat = LGtkWidgetOfPeer(LFindControl(window.m_view, kFlat)->Peer());
  LCocoaView* amount = LFindControl(window.m_view, kAmount);
  bool shown = WaitFor([&] {
    return gtk_widget_get_mapped(flat) && LShownAsModel(amount->Peer()->ShownFrame(), amount->Frame());
  });
  LPointRect f = amount->Peer()->ShownFrame();
  ASSERT_TRUE(shown) << gtk_widget_get_mapped(flat) << " " << f.x << " " << f.y << " " << f.width << " " << f.height;

  // The font with its underline and strike-out, measured as pango lays the label out.
  EXPECT_TRUE(HasAttribute(label, PANGO_ATTR_UNDERLINE));
  EXPECT_TRUE(HasAttribute(label, PANGO_ATTR_STRIKETHROUGH));
  int layoutWidth = 0, layoutHeight = 0;
  pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &layoutWidth, &layoutHeight);
  EXPECT_NEAR(LMeasureControlText(&window, kAmount, "Amount due"), std::ceil(layoutWidth * s), s);
  EXPECT_GT(layoutWidth, LMeasureLabelText(&window, "Amount due") / s);  // 20 points, not 13

  // The window manager's title bar, once it has framed the window.
  ASSERT_TRUE(WaitFor([&] { return LGetTitleBarHeight(&window) > 0 && FrameTopOf(Xid()) > 0; }));
  EXPECT_NEAR(LGetTitleBarHeight(&window), FrameTopOf(Xid()), 1);

  // Away from the pointer the flat button shows the window's background; under it, its border.
  EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(flat)), GTK_RELIEF_NONE);
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !(gtk_widget_get_state_flags(flat) & GTK_STATE_FLAG_PRELIGHT); }));
  const int edgeX = px(20) + 1, edgeY = px(115), blankX = px(200), blankY = px(115);
  auto edgeShows = [&](const LTestPicture& shot) { return Rgb(shot.At(edgeX, edgeY)) != Rgb(shot.At(blankX, blankY)); };
  // The X server shows the window once GTK has drawn it after mapping, which a loaded machine can
  // put off past the first picture: the pictures are taken until the text's background is drawn.
  auto backgroundShows = [&](const LTestPicture& shot) {
    return shot.width > px(290) && shot.height > px(25) && Rgb(shot.At(px(290), px(25))) == "255,255,0";
  };
  LTestPicture away;
  ASSERT_TRUE(WaitFor([&] {
    away = Shot("gtk-control-looks");
    return backgroundShows(away);  // the text's background fills its frame
  }));
  EXPECT_FALSE(edgeShows(away));
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(px(80)), std::to_string(px(115))}), 0);
  ASSERT_TRUE(WaitFor([&] { return (gtk_widget_get_state_flags(flat) & GTK_STATE_FLAG_PRELIGHT) != 0; }));
  ASSERT_TRUE(WaitFor([&] { return edgeShows(Shot("gtk-control-looks-hover")); }));
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !edgeShows(Shot("gtk-control-looks")); }));

  // Without the flag the border stays.
  container.SetBorderOnHover(kFlat, false);
  EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(flat)), GTK_RELIEF_NORMAL);
  ASSERT_TRUE(WaitFor([&] { return edgeShows(Shot("gtk-control-looks-bordered")); }));
}
