// Drops on GTK widgets: the state of a drag over one widget, then the four GTK signals of a drop
// site (motion, leave, drop, data received) turned into the client's Peer*Drag* calls; then the
// drags that start here (data asked, end).
#include "platform/gtk/gtk_drag_drop.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

const char kSiteKey[] = "qm-drop-site";

struct LGtkDropSite {
  LControlPeerClient* client = nullptr;
  bool entered = false;   // the client heard of this drag
  bool refused = false;   // and refused it
  std::string wanted;     // the type whose data a drop needs
  bool dropping = false;  // the data was asked for
  double dropX = 0, dropY = 0;
  guint leaveSource = 0;  // the leave held back until GTK tells whether a drop follows
};

void EndDrag(LGtkDropSite* s) {
  if (s->leaveSource) g_source_remove(s->leaveSource);
  s->leaveSource = 0;
  bool tell = s->entered && !s->refused && s->client;
  s->entered = s->refused = s->dropping = false;
  s->wanted.clear();
  if (tell) s->client->PeerDragExited();
}

void FreeSite(gpointer data) {
  auto* s = static_cast<LGtkDropSite*>(data);
  s->client = nullptr;
  EndDrag(s);
  delete s;
}

gboolean DragDropOnMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* s = static_cast<LGtkDropSite*>(data);
  if (s->leaveSource) {
    // Back over the widget before the held-back leave ran: the same drag goes on.
    g_source_remove(s->leaveSource);
    s->leaveSource = 0;
  }
  if (!s->client) return FALSE;
  if (!s->entered) {
    std::vector<gchar*> names;
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
      names.push_back(gdk_atom_name(GDK_POINTER_TO_ATOM(t->data)));
    std::vector<const char*> types(names.begin(), names.end());
    bool fromThisProgram = gtk_drag_get_source_widget(context) != nullptr;
    const char* wanted = s->client->PeerDragEntered(types.data(), static_cast<int>(types.size()), fromThisProgram, x, y);
    for (gchar* n : names) g_free(n);
    s->entered = true;
    s->refused = !wanted;
    s->wanted = wanted ? wanted : "";
  } else if (!s->refused) {
    s->client->PeerDragMoved(x, y);
  }
  if (s->refused) {
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
  }
  GdkDragAction offered = gdk_drag_context_get_actions(context);
  gdk_drag_status(context, offered & GDK_ACTION_COPY ? GDK_ACTION_COPY : gdk_drag_context_get_suggested_action(context), time);
  return TRUE;
}

void OnLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* s = static_cast<LGtkDropSite*>(data);
  // GTK sends the leave before a drop as well: the leave waits for the main loop's next turn,
  // and a drop that comes first cancels it.
  if (s->leaveSource || s->dropping) return;
  s->leaveSource = g_idle_add(+[](gpointer d) -> gboolean {
    auto* site = static_cast<LGtkDropSite*>(d);
    site->leaveSource = 0;
    EndDrag(site);
    return G_SOURCE_REMOVE;
  }, s);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* s = static_cast<LGtkDropSite*>(data);
  if (s->leaveSource) g_source_remove(s->leaveSource);
  s->leaveSource = 0;
  if (!s->client || !s->entered || s->refused) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    EndDrag(s);
    return TRUE;
  }
  s->dropping = true;
  s->dropX = x;
  s->dropY = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern(s->wanted.c_str(), FALSE), time);
  return TRUE;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                    gpointer data) {
  auto* s = static_cast<LGtkDropSite*>(data);
  if (!s->dropping) return;
  gint length = 0;
  const guchar* bytes = selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
  bool taken = s->client && length >= 0 &&
               s->client->PeerDropped(s->wanted.c_str(), bytes, static_cast<size_t>(length), s->dropX, s->dropY);
  gtk_drag_finish(context, taken, FALSE, time);
  EndDrag(s);
}

}  // namespace

void LGtkSetDropClient(GtkWidget* widget, LControlPeerClient* client) {
  auto* s = static_cast<LGtkDropSite*>(g_object_get_data(G_OBJECT(widget), kSiteKey));
  if (!client) {
    if (!s) return;
    g_signal_handlers_disconnect_by_data(widget, s);
    gtk_drag_dest_unset(widget);
    g_object_set_data(G_OBJECT(widget), kSiteKey, nullptr);  // frees the site, ending its drag
    return;
  }
  if (!s) {
    s = new LGtkDropSite;
    // No GTK defaults: the client decides which types it takes, so every target is looked at.
    gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(widget, "drag-motion", G_CALLBACK(DragDropOnMotion), s);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), s);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), s);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), s);
    g_object_set_data_full(G_OBJECT(widget), kSiteKey, s, FreeSite);
  }
  s->client = client;
}

// ---- Drags that start here ----

namespace {

const char kSourceKey[] = "qm-drag-source";

struct LGtkDragSource {
  LDragSourcePeerClient* source = nullptr;
  GdkDragContext* context = nullptr;  // the drag running, or null
  gulong getHandler = 0, endHandler = 0;
};

void OnDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* s = static_cast<LGtkDragSource*>(data);
  if (!s->source || context != s->context) return;
  gchar* type = gdk_atom_name(gtk_selection_data_get_target(selection));
  const void* bytes = nullptr;
  size_t length = 0;
  if (s->source->PeerDragData(type, &bytes, &length))
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, static_cast<const guchar*>(bytes),
                           static_cast<gint>(length));
  g_free(type);
}

void OnDragEnd(GtkWidget* widget, GdkDragContext* context, gpointer data) {
  auto* s = static_cast<LGtkDragSource*>(data);
  if (context != s->context) return;
  LDragSourcePeerClient* source = s->source;
  s->source = nullptr;
  s->context = nullptr;
  if (!source) return;
  // The pointer where the drag was let go, in points of the widget.
  gint x = -1, y = -1;
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  if (window && seat) {
    gdk_window_get_device_position(window, gdk_seat_get_pointer(seat), &x, &y, nullptr);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    if (!gtk_widget_get_has_window(widget)) {
      x -= a.x;
      y -= a.y;
    }
  }
  source->PeerDragSessionEnded(gdk_drag_drop_succeeded(context), x, y);
}

}  // namespace

bool LGtkBeginDrag(GtkWidget* widget, const char* type, LDragSourcePeerClient* source) {
  if (!widget || !type || !*type || !source || !gtk_widget_get_mapped(widget)) return false;
  auto* s = static_cast<LGtkDragSource*>(g_object_get_data(G_OBJECT(widget), kSourceKey));
  if (s && s->context) return false;
  if (!s) {
    s = new LGtkDragSource;
    s->getHandler = g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnDataGet), s);
    s->endHandler = g_signal_connect(widget, "drag-end", G_CALLBACK(OnDragEnd), s);
    g_object_set_data_full(G_OBJECT(widget), kSourceKey, s, [](gpointer p) { delete static_cast<LGtkDragSource*>(p); });
  }
  // The type is offered to any receiver, in this program or another.
  GtkTargetEntry entry = {const_cast<gchar*>(type), 0, 0};
  GtkTargetList* targets = gtk_target_list_new(&entry, 1);
  GdkEvent* event = gtk_get_current_event();
  s->source = source;
  s->context = gtk_drag_begin_with_coordinates(widget, targets, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE),
                                               1, event, -1, -1);
  if (event) gdk_event_free(event);
  gtk_target_list_unref(targets);
  if (!s->context) s->source = nullptr;
  return s->context != nullptr;
}

void LGtkCancelDrag(GtkWidget* widget, LDragSourcePeerClient* source) {
  auto* s = widget ? static_cast<LGtkDragSource*>(g_object_get_data(G_OBJECT(widget), kSourceKey)) : nullptr;
  if (!s || s->source != source || !s->context) return;
  GdkDragContext* context = s->context;
  s->source = nullptr;
  s->context = nullptr;
  gtk_drag_cancel(context);
}
