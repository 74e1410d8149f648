// Owner-drawn views first (paint pass, pointer, click counting), then scroll views.
#include "platform/gtk/gtk_paint_view.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/backend/view_peer.h"

namespace {

// The last press an owner-drawn view took: a menu it pops up later stands on that click.
guint32 g_lastPressTime = GDK_CURRENT_TIME;
// This keeps GDK's own button number, not the 0 or 1 of ButtonOf, because a menu's trigger event
// needs the raw value.
guint g_lastPressButton = 1;

const char kStateKey[] = "qm-paint-view-state";

// One of these hangs on each widget made here. Paint areas use the click fields and scroll views
// the position fields; both share client, which handlers test before they report.
struct ViewState {
  LControlPeerClient* client = nullptr;  // null once the peer went
  // Click counting: GTK reports double clicks as extra events; the model wants each press with
  // its count, as the platform counts them.
  guint32 lastPressTime = 0;
  // Position of the last press in the event's window coordinates, compared with the next press.
  double lastX = 0, lastY = 0;
  // -1 equals no button that OnButton lets through, so the first press always starts a count of 1.
  int lastButton = -1;
  int clickCount = 0;
  // Scroll views: the position the model asked for, applied again when the document's size
  // comes in later; true while the model itself moves the adjustments.
  double wantX = 0, wantY = 0;
  bool updating = false;
};

ViewState* PaintViewStateOf(GtkWidget* w) { return static_cast<ViewState*>(g_object_get_data(G_OBJECT(w), kStateKey)); }

// The widget owns the state: the destroy function frees it when the widget is finalized or the key
// is set again. Signal handlers keep the raw pointer, so attach only once per widget.
ViewState* Attach(GtkWidget* w, LControlPeerClient* client) {
  auto* state = new ViewState;
  state->client = client;
  g_object_set_data_full(G_OBJECT(w), kStateKey, state, [](gpointer p) { delete static_cast<ViewState*>(p); });
  return state;
}

// GDK's button 1 becomes 0 and button 3 becomes 1. Others, such as the middle button, give -1, and
// OnButton leaves those events to other handlers.
int ButtonOf(guint button) { return button == 1 ? 0 : button == 3 ? 1 : -1; }

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* s = static_cast<ViewState*>(data);
  if (s->client) s->client->PeerDraw(cr);
  return FALSE;
}

gboolean OnButton(GtkWidget* w, GdkEventButton* e, gpointer data) {
  auto* s = static_cast<ViewState*>(data);
  int button = ButtonOf(e->button);
  if (!s->client || button < 0) return FALSE;
  // GDK sends these in addition to the plain press, which has already been counted and reported.
  // They are swallowed so that the model does not see one press twice.
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;
  LMouseEventData m;
  m.button = button;
  m.x = e->x;
  m.y = e->y;
  m.modifiers = LGtkModifiersOf(e->state);
  if (e->type == GDK_BUTTON_PRESS) {
    g_lastPressTime = e->time;
    g_lastPressButton = e->button;
    gint doubleTime = 400, doubleDistance = 5;
    g_object_get(gtk_widget_get_settings(w), "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &doubleDistance, nullptr);
    // Time and distance are measured from the previous press, not from the first of the series.
    // With limits of 400 ms and 5 pixels, presses on one spot at 1000, 1300 and 1650 count 1, 2
    // and 3; one at 2100 starts again at 1. The unsigned subtraction still gives the right gap
    // when the server time wraps.
    bool again = button == s->lastButton && e->time - s->lastPressTime <= static_cast<guint32>(doubleTime) &&
                 std::fabs(e->x - s->lastX) <= doubleDistance && std::fabs(e->y - s->lastY) <= doubleDistance;
    s->clickCount = again ? s->clickCount + 1 : 1;
    s->lastPressTime = e->time;
    s->lastX = e->x;
    s->lastY = e->y;
    s->lastButton = button;
    m.kind = kLMouseDown;
  } else {
    m.kind = kLMouseUp;
  }
  // A release carries the count of the press before it, since only presses change clickCount.
  m.clickCount = s->clickCount;
  s->client->PeerMouse(m);
  return TRUE;
}

LMouseEventData EventAt(LMouseEventKind kind, double x, double y, guint state) {
  LMouseEventData m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.modifiers = LGtkModifiersOf(state);
  return m;
}

gboolean PaintViewOnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  auto* s = static_cast<ViewState*>(data);
  if (!s->client) return FALSE;
  // Only the two buttons the model knows make a drag; moving with the middle button held is a
  // plain move. If both are held, button 0 is reported.
  bool held = (e->state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK)) != 0;
  LMouseEventData m = EventAt(held ? kLMouseDragged : kLMouseMoved, e->x, e->y, e->state);
  m.button = (e->state & GDK_BUTTON1_MASK) ? 0 : 1;
  s->client->PeerMouse(m);
  return TRUE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
  auto* s = static_cast<ViewState*>(data);
  // Crossings into or out of a child window of the same widget are not the pointer's.
  if (!s->client || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  s->client->PeerMouse(EventAt(e->type == GDK_ENTER_NOTIFY ? kLMouseEntered : kLMouseExited, e->x, e->y, e->state));
  return FALSE;
}

// Each discrete step becomes a delta of 1, positive for down and right. Smooth scroll events have
// no such direction and are passed on unhandled.
gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  auto* s = static_cast<ViewState*>(data);
  if (!s->client) return FALSE;
  LMouseEventData m;
  m.kind = kLMouseScroll;
  m.x = e->x;
  m.y = e->y;
  m.modifiers = LGtkModifiersOf(e->state);
  switch (e->direction) {
    case GDK_SCROLL_UP: m.deltaY = -1; break;
    case GDK_SCROLL_DOWN: m.deltaY = 1; break;
    case GDK_SCROLL_LEFT: m.deltaX = -1; break;
    case GDK_SCROLL_RIGHT: m.deltaX = 1; break;
    default: return FALSE;
  }
  // The model scrolls the scroll view around the view itself.
  s->client->PeerMouse(m);
  return TRUE;
}

}  // namespace

// The event being handled wins if it is a button press, which covers presses that OnButton did not
// record. Otherwise the last recorded press is given.
void LGtkLastButtonPress(uint32_t* time, unsigned* button) {
  GdkEvent* current = gtk_get_current_event();
  if (current && current->type == GDK_BUTTON_PRESS) {
    *time = current->button.time;
    *button = current->button.button;
  } else {
    *time = g_lastPressTime;
    *button = g_lastPressButton;
  }
  // gtk_get_current_event returns a copy that the caller must free.
  if (current) gdk_event_free(current);
}

uint32_t LGtkModifiersOf(unsigned state) {
  uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= kKeyModShift;
  if (state & GDK_CONTROL_MASK) m |= kKeyModCtrl;
  if (state & GDK_MOD1_MASK) m |= kKeyModAlt;
  // Super may arrive as the virtual modifier or as Mod4; either one sets the same single bit.
  if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) m |= kKeyModSuper;
  if (state & GDK_LOCK_MASK) m |= kKeyModCapsLock;
  return m;
}

GtkWidget* LGtkNewPaintArea(LControlPeerClient* client) {
  GtkWidget* area = gtk_drawing_area_new();
  ViewState* s = Attach(area, client);
  gtk_widget_set_can_focus(area, TRUE);
  // A drawing area does not ask for pointer events by itself; without this mask the handlers below
  // would not get them.
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                  GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK);
  g_signal_connect(area, "draw", G_CALLBACK(OnDraw), s);
  g_signal_connect(area, "button-press-event", G_CALLBACK(OnButton), s);
  g_signal_connect(area, "button-release-event", G_CALLBACK(OnButton), s);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(PaintViewOnMotion), s);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(OnCrossing), s);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(OnCrossing), s);
  g_signal_connect(area, "scroll-event", G_CALLBACK(OnScroll), s);
  return area;
}

void LGtkUnwireView(GtkWidget* widget) {
  // The state stays on the widget, because connected handlers still point to it; only the client
  // is cleared. Widgets without a state are left alone.
  if (ViewState* s = PaintViewStateOf(widget)) s->client = nullptr;
}

bool LGtkPointerInside(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !gtk_widget_get_mapped(widget)) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  int x = 0, y = 0;
  gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // A widget without its own window reports its parent's, so the pointer position has to be
  // shifted by the allocation. With an allocation at 30,40 of 100 by 20, a pointer at 130,45
  // becomes 100,5 and lies just outside, as the right and bottom edges are excluded.
  if (!gtk_widget_get_has_window(widget)) {
    x -= a.x;
    y -= a.y;
  }
  return x >= 0 && y >= 0 && x < a.width && y < a.height;
}

// ---- Scroll views ----

namespace {
// GTK clamps each value to the current bounds, but wantX and wantY keep the full request for a
// later try. The updating flag stops OnValueChanged from storing the clamped value or reporting it
// as the user's scrolling.
void Reapply(GtkWidget* scrolled, ViewState* s) {
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(scrolled);
  s->updating = true;
  gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(sw), s->wantX);
  gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(sw), s->wantY);
  s->updating = false;
}

void OnValueChanged(GtkAdjustment*, gpointer scrolled) {
  ViewState* s = PaintViewStateOf(GTK_WIDGET(scrolled));
  if (!s || s->updating || !s->client) return;
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(scrolled);
  // The user's position replaces the wanted one, so the next change of bounds does not jump back
  // to an older request.
  s->wantX = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(sw));
  s->wantY = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(sw));
  s->client->PeerScrolled(s->wantX, s->wantY);
}

// The document's size arrived: the position the model set may fit only now.
void OnBoundsChanged(GtkAdjustment*, gpointer scrolled) {
  if (ViewState* s = PaintViewStateOf(GTK_WIDGET(scrolled))) Reapply(GTK_WIDGET(scrolled), s);
}
}  // namespace

GtkWidget* LGtkNewScrolledWindow(LControlPeerClient* client) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  Attach(scrolled, client);
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(scrolled);
  // Scrollers that take their room, hidden while the document fits, no overshoot.
  gtk_scrolled_window_set_overlay_scrolling(sw, FALSE);
  gtk_scrolled_window_set_policy(sw, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(sw, GTK_SHADOW_NONE);
  gtk_scrolled_window_set_kinetic_scrolling(sw, FALSE);
  for (GtkAdjustment* adj : {gtk_scrolled_window_get_hadjustment(sw), gtk_scrolled_window_get_vadjustment(sw)}) {
    g_signal_connect(adj, "value-changed", G_CALLBACK(OnValueChanged), scrolled);
    // "changed" tells of new bounds, "value-changed" of a new position. Both handlers get the
    // scrolled window, from which they reach the state and both adjustments.
    g_signal_connect(adj, "changed", G_CALLBACK(OnBoundsChanged), scrolled);
  }
  return scrolled;
}

void LGtkScrollSetDocument(GtkWidget* scrolled, GtkWidget* document, const LPointRect& frame) {
  if (!GTK_IS_SCROLLED_WINDOW(scrolled) || !document) return;
  // A widget can have only one parent, so the old child and the document's former parent are dealt
  // with before the add. Removal drops the container's reference; the caller must hold its own on
  // a document that already has a parent.
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(scrolled))) gtk_container_remove(GTK_CONTAINER(scrolled), old);
  if (GtkWidget* parent = gtk_widget_get_parent(document)) gtk_container_remove(GTK_CONTAINER(parent), document);
  gtk_container_add(GTK_CONTAINER(scrolled), document);  // inside a viewport it adds itself
  if (GtkWidget* viewport = gtk_bin_get_child(GTK_BIN(scrolled)); viewport && GTK_IS_VIEWPORT(viewport)) {
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_widget_show(viewport);
  }
  // This must follow the add, since LGtkFitDocument does nothing until the document has a viewport
  // as its parent.
  LGtkFitDocument(document, frame);
}

void LGtkScrollSetPosition(GtkWidget* scrolled, double x, double y) {
  ViewState* s = PaintViewStateOf(scrolled);
  if (!s || !GTK_IS_SCROLLED_WINDOW(scrolled)) return;
  // Stored before Reapply, so a position beyond the present bounds is not lost. If 500 is asked
  // for while the range ends at 200, the view goes to 200 and moves on to 500 once the document
  // has grown enough.
  s->wantX = x;
  s->wantY = y;
  Reapply(scrolled, s);
}

// The external policy hides the scroll bar but still lets the position be set in that direction; a
// policy of never would tie the window's size to its content.
void LGtkScrollSetScrollers(GtkWidget* scrolled, LScrollers scrollers) {
  if (!GTK_IS_SCROLLED_WINDOW(scrolled)) return;
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled),
                                 (scrollers & kLHorizontalScroller) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL,
                                 (scrollers & kLVerticalScroller) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
}

void LGtkFitDocument(GtkWidget* widget, const LPointRect& frame) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  // A document that scrolls by itself is added without a viewport and needs no size request.
  if (!parent || !GTK_IS_VIEWPORT(parent)) return;
  // The viewport takes its scroll range from this request, so a new size leads to "changed" and to
  // the wanted position being applied again. Sizes are rounded to whole pixels: 120.5 becomes 121.
  gtk_widget_set_size_request(widget, static_cast<int>(std::lround(frame.width)),
                              static_cast<int>(std::lround(frame.height)));
}
