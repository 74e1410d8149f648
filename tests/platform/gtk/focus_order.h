#pragma once
// The order the keyboard focus goes through a shown GTK window, as Tab moves it, and whether that
// order is the reading order of the window: top to bottom, left to right, a frame's controls
// together. A control is compared with the next one through the outermost frames that hold one of
// them and not the other, so that a frame is read whole before the control beside it.

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

struct LFocusStop {
  GtkWidget* widget = nullptr;
  std::string name;     // what a screen reader names it, else its button label, else its kind
  GdkRectangle at{};    // in the window's coordinates
};

// The widget's place in its top-level window's coordinates.
inline GdkRectangle LFocusOrderPlaceOf(GtkWidget* widget) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int x = 0, y = 0;
  (void)gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return {x, y, a.width, a.height};
}

inline std::string LFocusOrderNameOf(GtkWidget* widget) {
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget))) {
    std::string label = gtk_button_get_label(GTK_BUTTON(widget));
    label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
    return label;
  }
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
  if (name && *name) return name;
  return G_OBJECT_TYPE_NAME(widget);
}

// The focused widget of a window now.
inline LFocusStop LFocusOrderStopOf(GtkWindow* window) {
  LFocusStop stop;
  stop.widget = gtk_window_get_focus(window);
  if (!stop.widget) return stop;
  stop.name = LFocusOrderNameOf(stop.widget);
  stop.at = LFocusOrderPlaceOf(stop.widget);
  return stop;
}

// The stops Tab reaches from the window's focus now, moving it as GTK's Tab binding does, until
// the focus comes back to a stop it reached before (or goes nowhere), at most `most` stops.
inline std::vector<LFocusStop> LFocusOrderOfTab(GtkWindow* window, int most = 80) {
  std::vector<LFocusStop> stops;
  GtkWidget* start = gtk_window_get_focus(window);
  if (start) stops.push_back(LFocusOrderStopOf(window));
  for (int i = 0; i < most; ++i) {
    g_signal_emit_by_name(window, "move-focus", GTK_DIR_TAB_FORWARD);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    GtkWidget* now = gtk_window_get_focus(window);
    if (!now || std::any_of(stops.begin(), stops.end(), [&](const LFocusStop& s) { return s.widget == now; })) break;
    if (!start) start = now;
    stops.push_back(LFocusOrderStopOf(window));
  }
  return stops;
}

// The mapped frames of a window (group boxes), each with its place.
inline void LFocusOrderFramesIn(GtkWidget* widget, std::vector<GdkRectangle>& frames) {
  if (!gtk_widget_get_mapped(widget)) return;
  if (GTK_IS_FRAME(widget) && gtk_frame_get_label(GTK_FRAME(widget))) frames.push_back(LFocusOrderPlaceOf(widget));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l; l = l->next) LFocusOrderFramesIn(GTK_WIDGET(l->data), frames);
    g_list_free(children);
  }
}

inline bool LFocusOrderHolds(const GdkRectangle& outer, const GdkRectangle& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The pairs of stops out of reading order, as "A -> B", or empty when the order reads. The stops
// are a round (Tab comes back to where it began), which goes back to the top once: that step,
// wherever the round began, is no fault, and a round that goes back more than once is.
inline std::string LFocusOrderFault(GtkWindow* window, const std::vector<LFocusStop>& stops) {
  std::vector<GdkRectangle> frames;
  LFocusOrderFramesIn(GTK_WIDGET(window), frames);
  // The outermost frame that holds `of` and not `other`; `of` itself when none does.
  auto unit = [&](const GdkRectangle& of, const GdkRectangle& other) {
    GdkRectangle found = of;
    for (const GdkRectangle& f : frames)
      if (LFocusOrderHolds(f, of) && !LFocusOrderHolds(f, other) && f.width * f.height > found.width * found.height) found = f;
    return found;
  };
  std::vector<std::string> back;
  for (size_t i = 0; i < stops.size() && stops.size() > 1; ++i) {
    const LFocusStop& from = stops[i];
    const LFocusStop& to = stops[(i + 1) % stops.size()];
    const GdkRectangle a = unit(from.at, to.at), b = unit(to.at, from.at);
    // On one line when they overlap by half the lower one's height: then left to right; else
    // top to bottom, or up into the next column to the right. Two places a pixel or two apart
    // are one place (the text of a pull-down).
    const int overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    const bool oneLine = overlap * 2 >= std::min(a.height, b.height);
    const bool reads = oneLine ? b.x + 2 >= a.x + a.width || (b.x + 2 >= a.x && b.y + 2 >= a.y)
                               : b.y + 2 >= a.y + a.height || b.x + 2 >= a.x + a.width;
    if (!reads) back.push_back("\"" + from.name + "\" -> \"" + to.name + "\"");
  }
  if (back.size() <= 1) return {};
  std::string text;
  for (const std::string& step : back) text += (text.empty() ? "" : ", ") + step;
  return text;
}

inline std::string LFocusOrderText(const std::vector<LFocusStop>& stops) {
  std::string text;
  for (const LFocusStop& s : stops)
    text += "  " + s.name + " @" + std::to_string(s.at.x) + "," + std::to_string(s.at.y) + " " + std::to_string(s.at.width) + "x" +
            std::to_string(s.at.height) + "\n";
  return text;
}
