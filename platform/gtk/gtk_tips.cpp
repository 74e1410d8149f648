// Tips of the GTK backend: a popup window that draws the model's balloon or rectangle with cairo.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backend/menu_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/gtk/gtk_backend.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

class LGtkTipPeer : public LTipPeer {
 public:
  LGtkTipPeer() {
    m_window = gtk_window_new(GTK_WINDOW_POPUP);
    g_object_ref_sink(m_window);
    gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_widget_set_app_paintable(m_window, TRUE);
    // See-through corners need a compositor; without one the window is shaped instead and keeps
    // its opaque visual (an alpha visual would show black until the first draw).
    GdkScreen* screen = gtk_widget_get_screen(m_window);
    GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
    m_transparent = rgba && gdk_screen_is_composited(screen);
    if (m_transparent) gtk_widget_set_visual(m_window, rgba);
    g_signal_connect(m_window, "draw", G_CALLBACK(OnDraw), this);
    if (!m_transparent) g_signal_connect(m_window, "realize", G_CALLBACK(OnRealize), this);
  }
  ~LGtkTipPeer() override {
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(m_window);
    g_object_unref(m_window);
  }
  void SetContent(const LTipPeerContent& c) override {
    m_content = c;
    m_text = c.utf8 ? c.utf8 : "";
    m_content.utf8 = m_text.c_str();
    Shape();
    gtk_widget_queue_draw(m_window);
  }
  void SetFrame(const LPointRect& f) override {
    m_frame = f;
    int w = std::max(1, static_cast<int>(std::lround(f.width)));
    int h = std::max(1, static_cast<int>(std::lround(f.height)));
    gtk_widget_set_size_request(m_window, w, h);
    gtk_window_resize(GTK_WINDOW(m_window), w, h);
    gtk_window_move(GTK_WINDOW(m_window), static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)));
    Shape();
  }
  void Show(LWindowPeer* parent) override {
    if (GtkWidget* p = LGtkWindowWidget(parent)) gtk_window_set_transient_for(GTK_WINDOW(m_window), GTK_WINDOW(p));
    gtk_widget_show(m_window);
  }
  void Hide() override { gtk_widget_hide(m_window); }

 private:
  // The X server fills a newly mapped window with its background until the first draw: the
  // balloon's own grey, not black.
  static void OnRealize(GtkWidget* widget, gpointer) {
    GdkRGBA grey{235 / 255.0, 235 / 255.0, 235 / 255.0, 1};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gdk_window_set_background_rgba(gtk_widget_get_window(widget), &grey);
#pragma GCC diagnostic pop
  }
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    static_cast<LGtkTipPeer*>(self)->Draw(widget, cr);
    return TRUE;
  }
  // The balloon's outline: the body with rounded corners and, in the balloon form, the arrow from
  // a point on the body's edge to the tip and back to a second point on the edge.
  void Outline(cairo_t* cr, double W, double H) const {
    const LTipPeerContent& c = m_content;
    double x = c.textRect.x + 0.5, y = c.textRect.y + 0.5, w = c.textRect.width - 1, h = c.textRect.height - 1;
    double r = c.cornerRadius, A = c.arrowSize;
    cairo_new_path(cr);
    if (r > 0) {
      cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
      cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
    } else {
      cairo_rectangle(cr, x, y, w, h);
    }
    if (!c.balloon || c.arrowSide < 1 || c.arrowSide > 8) return;
    const double pts[8][6] = {
        {x + w / 2 - A, y, x + w / 2, 0, x + w / 2 + A, y},
        {x + w - A, y, W, 0, x + w, y + A},
        {x, y + A, 0, 0, x + A, y},
        {x + w / 2 - A, y + h, x + w / 2, H, x + w / 2 + A, y + h},
        {x + w, y + h - A, W, H, x + w - A, y + h},
        {x + A, y + h, 0, H, x, y + h - A},
        {x, y + h / 2 - A, 0, y + h / 2, x, y + h / 2 + A},
        {x + w, y + h / 2 - A, W, y + h / 2, x + w, y + h / 2 + A},
    };
    const double* p = pts[c.arrowSide - 1];
    cairo_move_to(cr, p[0], p[1]);
    cairo_line_to(cr, p[2], p[3]);
    cairo_line_to(cr, p[4], p[5]);
    cairo_close_path(cr);
  }

  // Without a compositor a popup cannot be see-through: the window takes the balloon's shape.
  void Shape() {
    int w = std::max(1, static_cast<int>(std::lround(m_frame.width)));
    int h = std::max(1, static_cast<int>(std::lround(m_frame.height)));
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, w, h);
    cairo_t* cr = cairo_create(mask);
    Outline(cr, w, h);
    cairo_set_line_width(cr, 1);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    gtk_widget_shape_combine_region(m_window, region);
    cairo_region_destroy(region);
    cairo_surface_destroy(mask);
  }

  void Draw(GtkWidget* widget, cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (m_transparent)
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    else
      cairo_set_source_rgb(cr, 235 / 255.0, 235 / 255.0, 235 / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const LTipPeerContent& c = m_content;
    double W = gtk_widget_get_allocated_width(widget), H = gtk_widget_get_allocated_height(widget);
    Outline(cr, W, H);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(cr, 235 / 255.0, 235 / 255.0, 235 / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The body's fill covers the arrow's base line.
    cairo_set_source_rgb(cr, 235 / 255.0, 235 / 255.0, 235 / 255.0);
    cairo_rectangle(cr, c.textRect.x + 1.5, c.textRect.y + 1.5, c.textRect.width - 3, c.textRect.height - 3);
    cairo_fill(cr);
    // The lines as the model broke them.
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, m_text.c_str());
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, c.textRect.x + c.textMargin, c.textRect.y + c.textMargin);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }

  GtkWidget* m_window;
  bool m_transparent = false;
  LTipPeerContent m_content;
  std::string m_text;
  LPointRect m_frame;
};

}  // namespace

LTipPeer* LGtkBackend::CreateTipPeer() { return new LGtkTipPeer; }
