// Drops on GTK widgets: the state of a drag over one widget, then the four GTK signals of a drop
// site (motion, leave, drop, data received) turned into the client's Peer*Drag* calls.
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

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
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
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), s);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), s);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), s);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), s);
    g_object_set_data_full(G_OBJECT(widget), kSiteKey, s, FreeSite);
  }
  s->client = client;
}
