// Menus of the GTK backend: menu peers (a GtkMenu, or a GtkMenuBar once shown as a window's menu
// bar), item peers (GtkCheckMenuItem, GtkSeparatorMenuItem), the menu bar and context menus.
#include <gtk/gtk.h>

#include <string>

#include "platform/backend/menu_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_paint_view.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

GdkModifierType GdkModifiersOf(uint32_t m) {
  int g = 0;
  if (m & kKeyModShift) g |= GDK_SHIFT_MASK;
  if (m & kKeyModCtrl) g |= GDK_CONTROL_MASK;
  if (m & kKeyModAlt) g |= GDK_MOD1_MASK;
  if (m & kKeyModSuper) g |= GDK_SUPER_MASK;
  return GdkModifierType(g);
}

class LGtkMenuPeer : public LMenuPeer {
 public:
  LGtkMenuPeer() : m_shell(gtk_menu_new()) { g_object_ref_sink(m_shell); }
  ~LGtkMenuPeer() override {
    if (GTK_IS_MENU(m_shell) && gtk_menu_get_attach_widget(GTK_MENU(m_shell)))
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(gtk_menu_get_attach_widget(GTK_MENU(m_shell))), nullptr);
    if (GtkWidget* parent = gtk_widget_get_parent(m_shell)) gtk_container_remove(GTK_CONTAINER(parent), m_shell);
    gtk_widget_destroy(m_shell);
    g_object_unref(m_shell);
  }
  void Insert(LMenuItemPeer* item, int index) override;
  void Remove(LMenuItemPeer* item) override;
  GtkWidget* Shell() const { return m_shell; }
  // Turns the menu into a menu bar, its items moved over in order.
  void BecomeBar() {
    if (GTK_IS_MENU_BAR(m_shell)) return;
    GtkWidget* bar = gtk_menu_bar_new();
    g_object_ref_sink(bar);
    GList* children = gtk_container_get_children(GTK_CONTAINER(m_shell));
    for (GList* l = children; l; l = l->next) {
      GtkWidget* item = GTK_WIDGET(l->data);
      g_object_ref(item);
      gtk_container_remove(GTK_CONTAINER(m_shell), item);
      gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
      g_object_unref(item);
    }
    g_list_free(children);
    gtk_widget_destroy(m_shell);
    g_object_unref(m_shell);
    m_shell = bar;
    gtk_widget_show(bar);
  }

 private:
  GtkWidget* m_shell;
};

class LGtkMenuItemPeer : public LMenuItemPeer {
 public:
  LGtkMenuItemPeer(LMenuItemPeerClient* client, bool separator) : m_client(client) {
    m_item = separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label("");
    g_object_ref_sink(m_item);
    if (!separator) {
      gtk_menu_item_set_use_underline(GTK_MENU_ITEM(m_item), TRUE);
      m_activate = g_signal_connect(m_item, "activate", G_CALLBACK(OnActivate), this);
    }
    gtk_widget_show(m_item);
  }
  ~LGtkMenuItemPeer() override {
    if (m_activate) g_signal_handler_disconnect(m_item, m_activate);
    if (GTK_IS_MENU_ITEM(m_item) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(m_item)))
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(m_item), nullptr);
    if (GtkWidget* parent = gtk_widget_get_parent(m_item)) gtk_container_remove(GTK_CONTAINER(parent), m_item);
    gtk_widget_destroy(m_item);
    g_object_unref(m_item);
  }
  void SetTitle(const char* utf8, int mnemonic) override {
    m_title = utf8 ? utf8 : "";
    m_mnemonic = mnemonic >= 0 && static_cast<size_t>(mnemonic) < m_title.size() ? mnemonic : -1;
    ShowLabel();
  }
  void SetEnabled(bool enabled) override { gtk_widget_set_sensitive(m_item, enabled); }
  void SetChecked(bool checked) override {
    m_checked = checked;
    ShowLabel();
  }
  void SetShortcut(uint32_t keysym, uint32_t modifiers) override {
    GtkWidget* label = GTK_IS_BIN(m_item) ? gtk_bin_get_child(GTK_BIN(m_item)) : nullptr;
    if (label && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keysym, GdkModifiersOf(modifiers));
  }
  void SetToolTip(const char* utf8) override { gtk_widget_set_tooltip_text(m_item, utf8 && *utf8 ? utf8 : nullptr); }
  void SetSubmenu(LMenuPeer* submenu) override {
    if (GTK_IS_SEPARATOR_MENU_ITEM(m_item)) return;
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(m_item), submenu ? static_cast<LGtkMenuPeer*>(submenu)->Shell() : nullptr);
  }
  GtkWidget* Widget() const { return m_item; }

 private:
  // A checked item shows a check mark before its title; items are plain menu items, so the bar and
  // unchecked items keep no room for an indicator.
  void ShowLabel() {
    if (GTK_IS_SEPARATOR_MENU_ITEM(m_item)) return;
    // GTK's label underlines the letter after a '_', so the title's own underscores are doubled.
    std::string label = m_checked ? "\u2713 " : "";
    for (size_t i = 0; i < m_title.size(); ++i) {
      if (static_cast<int>(i) == m_mnemonic) label += '_';
      label += m_title[i];
      if (m_title[i] == '_') label += '_';
    }
    gtk_menu_item_set_label(GTK_MENU_ITEM(m_item), label.c_str());
  }
  static void OnActivate(GtkMenuItem*, gpointer self) {
    auto* p = static_cast<LGtkMenuItemPeer*>(self);
    if (!gtk_menu_item_get_submenu(GTK_MENU_ITEM(p->m_item))) p->m_client->PeerMenuItemChosen();
  }

  LMenuItemPeerClient* m_client;
  GtkWidget* m_item;
  gulong m_activate = 0;
  bool m_checked = false;
  int m_mnemonic = -1;
  std::string m_title;
};

void LGtkMenuPeer::Insert(LMenuItemPeer* item, int index) {
  GtkWidget* w = static_cast<LGtkMenuItemPeer*>(item)->Widget();
  if (GtkWidget* parent = gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(parent), w);
  gtk_menu_shell_insert(GTK_MENU_SHELL(m_shell), w, index);
}

void LGtkMenuPeer::Remove(LMenuItemPeer* item) {
  GtkWidget* w = static_cast<LGtkMenuItemPeer*>(item)->Widget();
  if (gtk_widget_get_parent(w) == m_shell) gtk_container_remove(GTK_CONTAINER(m_shell), w);
}

void OnMenuDone(GtkMenuShell*, gpointer done) { *static_cast<bool*>(done) = true; }

}  // namespace

LMenuPeer* LGtkBackend::CreateMenuPeer() { return new LGtkMenuPeer; }

LMenuItemPeer* LGtkBackend::CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) {
  return new LGtkMenuItemPeer(client, separator);
}

void LGtkBackend::SetMenuBar(LWindowPeer* window, LMenuPeer* bar) {
  GtkWidget* w = LGtkWindowWidget(window);
  GtkWidget* content = w ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
  if (!content) return;
  // The bar stands at the top of the content, above the controls (the window leaves it room).
  GtkWidget* old = GTK_WIDGET(g_object_get_data(G_OBJECT(w), "qm-menu-bar"));
  if (old && gtk_widget_get_parent(old) == content) gtk_container_remove(GTK_CONTAINER(content), old);
  g_object_set_data(G_OBJECT(w), "qm-menu-bar", nullptr);
  if (!bar) return;
  auto* peer = static_cast<LGtkMenuPeer*>(bar);
  peer->BecomeBar();
  gtk_container_add(GTK_CONTAINER(content), peer->Shell());
  g_object_set_data(G_OBJECT(w), "qm-menu-bar", peer->Shell());
}

void LGtkBackend::PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) {
  GtkWidget* w = LGtkWindowWidget(window);
  GdkWindow* g = w ? gtk_widget_get_window(w) : nullptr;
  auto* peer = static_cast<LGtkMenuPeer*>(menu);
  if (!g || !peer || !GTK_IS_MENU(peer->Shell())) return;
  int ox = 0, oy = 0;
  gdk_window_get_origin(g, &ox, &oy);
  GdkRectangle at{static_cast<int>(x) - ox, static_cast<int>(y) - oy, 1, 1};
  // A menu pops up for an event: the last press stands in for the one that asked for it, so the
  // release of that click leaves the menu open and a press held and released over an item
  // chooses it.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  trigger->button.window = GDK_WINDOW(g_object_ref(g));
  uint32_t pressTime = 0;
  unsigned pressButton = 1;
  LGtkLastButtonPress(&pressTime, &pressButton);
  trigger->button.time = pressTime;
  trigger->button.button = pressButton;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(g));
  gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
  bool done = false;
  gulong handler = g_signal_connect(peer->Shell(), "deactivate", G_CALLBACK(OnMenuDone), &done);
  gtk_menu_popup_at_rect(GTK_MENU(peer->Shell()), g, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  // The item's activation follows the deactivation in the same turn, so the loop ends after it.
  while (!done && gtk_widget_get_visible(peer->Shell())) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(peer->Shell(), handler);
}
