// The window layer's drawn and measured pieces against their floors: a block diagram panel of 18
// blocks, 10 arrows and an info block painted at scale 2 into a bitmap (floor: cairo drawing the
// same shapes and texts), a 13-item tool window shown in GTK (floor: a GtkToolbar of 13 items in
// a plain window), and 100,000 text-height measurements (floor: one pango layout doing the same).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/window_peer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/event_performer.h"
#include "ui/controls/block_diagram.h"
#include "ui/controls/controls.h"
#include "ui/window/tool_window.h"

namespace {

constexpr int kWidth = 900, kHeight = 600;  // points

class PanelWindow : public LResizableDialog {
 public:
  void Build() {
    CreateCocoaWindow(kWidth * 2, kHeight * 2, 15, false, nullptr);
    m_created = true;
    m_platformWindow->OrderFront();
    panel.Create(this, 70, {0, 0, kWidth * 2, kHeight * 2});
    for (int i = 0; i < 18; ++i) {
      LBlockDiagramBlock b;
      b.x = 2 + (i % 6) * 12;
      b.y = 2 + (i / 6) * 9;
      b.width = 9;
      b.height = 5;
      b.style = i % 6;
      b.caption = "Invoices and payments";
      b.command = 900 + i;
      panel.AddBlock(b);
    }
    for (int i = 0; i < 10; ++i) {
      LBlockDiagramArrow* a = panel.AddArrow(LMakeRGBColor(110, 110, 110), 0.15f);
      a->AddPoint(11 + (i % 5) * 12, 4.5f + (i / 5) * 9);
      a->AddPoint(13.5f + (i % 5) * 12, 4.5f + (i / 5) * 9);
    }
    LInfoBlock* info = panel.AddInfoBlock();
    for (int i = 0; i < 4; ++i) info->AddLine("Open invoices", "12");
    panel.Relayout();
  }
  LBlockDiagramPanel panel;
};

void BM_BlockPanelPaintAtScale2(benchmark::State& state) {
  LHeadlessBackend backend;
  backend.SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 2.0}});
  LInstallBackend(&backend);
  {
    PanelWindow w;
    w.Build();
    LCocoaView* view = LFindControl(w.m_view, 70);
    LRenderedView shot;
    for (auto _ : state) {
      LHeadlessDriver::RenderView(view, &shot);
      benchmark::DoNotOptimize(shot.pixels.data());
    }
    w.Destroy();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_BlockPanelPaintAtScale2)->Unit(benchmark::kMicrosecond);

// The floor: the same fills, texts and arrows straight into a cairo image surface.
void BM_BlockPanelCairoFloor(benchmark::State& state) {
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth * 2, kHeight * 2);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 232 / 255.0, 232 / 255.0, 232 / 255.0);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Arial Bold 26px");
    pango_layout_set_font_description(layout, desc);
    double u = 26;
    for (int i = 0; i < 18; ++i) {
      double x = (2 + (i % 6) * 12) * u, y = (2 + (i / 6) * 9) * u, w = 9 * u, h = 5 * u, r = (w + h) / 20;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
      cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      pango_layout_set_width(layout, static_cast<int>((w - 10) * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
      pango_layout_set_text(layout, "Invoices and payments", -1);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, x + 5, y + 6);
      pango_cairo_show_layout(cr, layout);
    }
    for (int i = 0; i < 10; ++i) {
      double x = (11 + (i % 5) * 12) * u, y = (4.5 + (i / 5) * 9) * u, t = 0.15 * u;
      cairo_set_source_rgb(cr, 110 / 255.0, 110 / 255.0, 110 / 255.0);
      cairo_set_line_width(cr, t);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + 2.5 * u, y);
      cairo_stroke(cr);
      cairo_move_to(cr, x + 2.5 * u, y);
      cairo_line_to(cr, x + 2.5 * u - 2.5 * t, y - 2.5 * t);
      cairo_line_to(cr, x + 2.5 * u - 2.5 * t, y + 2.5 * t);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    pango_layout_set_width(layout, -1);
    for (int i = 0; i < 8; ++i) {
      pango_layout_set_text(layout, i % 2 ? "12" : "Open invoices", -1);
      cairo_move_to(cr, 30 + (i % 2) * 200, 1000 + (i / 2) * 34);
      pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_BlockPanelCairoFloor)->Unit(benchmark::kMicrosecond);

const LToolBarItemRow kThirteen[] = {
    {0, 1001, 0, "New", "New", "Add"},       {0, 1002, 0, "Delete", "Delete", "Delete"},
    {0, 1003, 0, "Edit", "Edit", "Edit"},    {0, 1008, 0, "Apply", "Apply", "Apply"},
    {0, 1009, 0, "Undo", "Undo Credit", ""}, {0, 1015, 0, "Preview", "Preview", "Preview"},
    {3, 1011, 0, "Print", "Print", "Print"}, {0, 1012, 0, "Email", "Email", "Email"},
    {0, 1013, 0, "Fax", "Fax", "Fax"},       {16, 1014, 0, "Save", "Save", "Save"},
    {0, 1016, 0, "Copy", "Copy", "Copy"},
};

class ThirteenItems : public LToolbarWindow {
 public:
  void OnCreate() override {
    m_statusBar.Create(this);
    CreateToolBar(kThirteen, 11, nullptr, 0);  // 11 rows, the space and Help: 13 items
  }
};

void BM_ToolWindowShownGtk(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  for (auto _ : state) {
    ThirteenItems w;
    w.CreateCocoaWindow(900, 500, 11, false, nullptr);
    w.OpenTopLevel(kLPlaceAsIs, true);
    LCocoaView* bar = w.m_toolBar.Delegate()->BarView();
    LRunLoopWaitUntil([&] { return bar && bar->Peer()->ShownFrame().width > 0; }, true, 10000);
    w.Destroy();
    LPumpPendingEvents();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_ToolWindowShownGtk)->Unit(benchmark::kMillisecond);

void BM_GtkToolbarFloor(benchmark::State& state) {
  if (!getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 500);
    GtkWidget* toolbar = gtk_toolbar_new();
    gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_BOTH);
    for (int i = 0; i < 13; ++i) {
      GtkToolItem* item = gtk_tool_button_new(gtk_image_new_from_icon_name("document-properties", GTK_ICON_SIZE_LARGE_TOOLBAR),
                                              kThirteen[i % 11].label);
      gtk_widget_set_tooltip_text(GTK_WIDGET(item), kThirteen[i % 11].toolTip);
      gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), toolbar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    while (gtk_widget_get_allocated_width(toolbar) <= 1 || !gtk_widget_get_mapped(toolbar))
      g_main_context_iteration(nullptr, TRUE);
    gtk_widget_destroy(window);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}
BENCHMARK(BM_GtkToolbarFloor)->Unit(benchmark::kMillisecond);

const char* const kTexts[] = {"Invoice 1042 is overdue by 12 days",
                              "The customer's address is incomplete: the post code is missing",
                              "Saved"};

void BM_TextHeight100k(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < 100000; ++i) sum += LMeasureTextHeight(nullptr, kTexts[i % 3], 240);
    benchmark::DoNotOptimize(sum);
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_TextHeight100k)->Unit(benchmark::kMillisecond);

void BM_PangoLayoutFloor100k(benchmark::State& state) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = pango_font_description_from_string("Sans 10");
  pango_layout_set_font_description(layout, desc);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < 100000; ++i) {
      pango_layout_set_width(layout, 240 * PANGO_SCALE);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_text(layout, kTexts[i % 3], -1);
      int lines = pango_layout_get_line_count(layout);
      sum += static_cast<int>(std::ceil(lines * 13 + (lines + 1) * 4));
    }
    benchmark::DoNotOptimize(sum);
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
  g_object_unref(context);
}
BENCHMARK(BM_PangoLayoutFloor100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
