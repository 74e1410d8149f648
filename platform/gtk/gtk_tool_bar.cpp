// The GTK tool bar: a row of flat buttons, each a caption under its icon place, at the widths the
// model gives; a drop-down item has an arrow button beside it (split) or an arrow in its caption
// (whole). Clicks go to the model with the item's index.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/gtk/gtk_text_views.h"

namespace {

// Every button of the bar, the arrows and the overflow button use this height, and BarHeight adds
// 4 to it, so a bar is 60 high.
constexpr int kButtonHeight = 56;
// Shipped pictures and theme icons both get this size, so captions line up whichever source an
// icon comes from.
constexpr int kIconSize = 32;

// The icon of the desktop's theme that stands for a tool bar picture the program does not ship:
// the theme's symbolic action icons, drawn in the caption's colour. A picture not named here
// shows the theme's document icon.
const char* ThemeIconFor(int iconId) {
  struct Row {
    int id;
    const char* name;
  };
  // Searched from the top by number. Two numbers may share a name, as 334 and 409 do, but a
  // repeated number would only ever give its first row.
  static const Row kRows[] = {
      {101, "document-new-symbolic"},          {102, "document-edit-symbolic"},
      {333, "help-browser-symbolic"},          {334, "document-save-symbolic"},
      {354, "mail-send-symbolic"},
      {355, "document-print-symbolic"},        {356, "document-print-preview-symbolic"},
      {357, "document-send-symbolic"},         {358, "x-office-calendar-symbolic"},
      {376, "accessories-calculator-symbolic"}, {387, "object-select-symbolic"},
      {388, "list-add-symbolic"},              {390, "edit-delete-symbolic"},
      {391, "document-edit-symbolic"},         {392, "system-run-symbolic"},
      {394, "edit-copy-symbolic"},             {399, "edit-undo-symbolic"},
      {400, "package-x-generic-symbolic"},
      {405, "insert-image-symbolic"},          {406, "emblem-ok-symbolic"},
      {407, "window-close-symbolic"},          {408, "document-page-setup-symbolic"},
      {409, "document-save-symbolic"},         {410, "view-refresh-symbolic"},
  };
  for (const Row& row : kRows)
    if (row.id == iconId) return row.name;
  return "document-properties-symbolic";
}

// Builds one entry in m_items for each layout item, flexible spaces included, so a position in
// m_items is the same index the model uses in SetItemEnabled and gets back in a click. SetItems
// must run before the other item methods have anything to act on.
class LGtkToolbarPeer : public LToolbarPeer {
 public:
  LGtkToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) : m_client(client) {
    m_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, static_cast<int>(kLToolbarItemGap));
    gtk_style_context_add_class(gtk_widget_get_style_context(m_box), "toolbar");
    m_view = LGtkWrapWidget(m_box, frame);
  }
  // The click handlers hold a plain pointer to this peer, so the buttons are destroyed with it and
  // none can call back afterwards.
  ~LGtkToolbarPeer() override { Clear(); }

  LViewPeer* View() override { return m_view; }

  // Replaces the whole row. Only widget pointers are kept; GTK copies the captions and tool tips,
  // so the layouts need to live only for this call.
  void SetItems(const LToolbarItemLayout* items, int count) override {
    Clear();
    for (int i = 0; i < count; ++i) {
      const LToolbarItemLayout& item = items[i];
      Item shown;
      // A space is an empty label that expands and pushes the later items to the right. It has no
      // click handler and no arrow.
      if (item.flexibleSpace) {
        shown.button = gtk_label_new("");
        gtk_widget_set_hexpand(shown.button, TRUE);
        gtk_box_pack_start(GTK_BOX(m_box), shown.button, TRUE, TRUE, 0);
      } else {
        std::string caption = item.label;
        // A whole drop-down shows its arrow in the caption: "Print" becomes "Print ▾".
        if (item.dropDown == 2) caption += " \u25BE";
        shown.button = gtk_button_new();
        gtk_button_set_relief(GTK_BUTTON(shown.button), GTK_RELIEF_NONE);
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // The picture of the icon number at 32 points, or the theme's icon for it.
        GtkWidget* icon = nullptr;
        // An empty path means no picture. A file that can't be loaded gives null, and the theme's
        // icon takes its place.
        if (*item.iconPath)
          if (GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_size(item.iconPath, kIconSize, kIconSize, nullptr)) {
            icon = gtk_image_new_from_pixbuf(picture);
            // The image widget holds its own reference, so the one from loading is dropped here.
            g_object_unref(picture);
          }
        if (!icon) {
          icon = gtk_image_new_from_icon_name(ThemeIconFor(item.iconId), GTK_ICON_SIZE_LARGE_TOOLBAR);
          // The pixel size overrides the symbolic size given above, which themes may map to
          // something other than 32.
          gtk_image_set_pixel_size(GTK_IMAGE(icon), kIconSize);
        }
        GtkWidget* label = gtk_label_new(caption.c_str());
        PangoAttrList* attrs = pango_attr_list_new();
        // The scale is relative to the theme's font: a 13 point font gives an 11 point caption.
        pango_attr_list_insert(attrs, pango_attr_scale_new(11.0 / 13.0));
        gtk_label_set_attributes(GTK_LABEL(label), attrs);
        pango_attr_list_unref(attrs);
        gtk_box_pack_start(GTK_BOX(column), icon, TRUE, TRUE, 0);
        // Packed at the end without expanding, the caption stays at the bottom while the icon
        // takes the height that is left.
        gtk_box_pack_end(GTK_BOX(column), label, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(shown.button), column);
        // This is a minimum size in GTK, and the width loses its fraction: 70.9 asks for 70.
        gtk_widget_set_size_request(shown.button, static_cast<int>(item.width), kButtonHeight);
        if (*item.toolTip) gtk_widget_set_tooltip_text(shown.button, item.toolTip);
        gtk_widget_set_sensitive(shown.button, item.enabled);
        gtk_box_pack_start(GTK_BOX(m_box), shown.button, FALSE, FALSE, 0);
        // A whole drop-down has one button, so its click already reports the arrow. A split item
        // reports false here and true from its arrow button.
        Connect(shown.button, i, item.dropDown == 2);
        if (item.dropDown == 1) {
          shown.arrow = gtk_button_new_with_label("\u25BE");
          gtk_button_set_relief(GTK_BUTTON(shown.arrow), GTK_RELIEF_NONE);
          gtk_widget_set_size_request(shown.arrow, static_cast<int>(kLToolbarArrowWidth), kButtonHeight);
          gtk_widget_set_sensitive(shown.arrow, item.enabled);
          gtk_box_pack_start(GTK_BOX(m_box), shown.arrow, FALSE, FALSE, 0);
          Connect(shown.arrow, i, true);
        }
      }
      // The vector stores a copy, so this comes after the arrow has been filled in.
      m_items.push_back(shown);
    }
    // The overflow button at the right end, shown only while items do not fit.
    m_overflow = gtk_button_new_with_label("\u00BB");
    gtk_button_set_relief(GTK_BUTTON(m_overflow), GTK_RELIEF_NONE);
    gtk_widget_set_size_request(m_overflow, static_cast<int>(kLToolbarOverflowWidth), kButtonHeight);
    gtk_widget_set_tooltip_text(m_overflow, "More items");
    gtk_box_pack_end(GTK_BOX(m_box), m_overflow, FALSE, FALSE, 0);
    g_signal_connect(m_overflow, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
      auto* peer = static_cast<LGtkToolbarPeer*>(self);
      int x = 0;
      int y = 0;
      // The model gets the button's lower left corner in the bar's coordinates. A button at (400,
      // 2) with height 56 reports (400, 58).
      gtk_widget_translate_coordinates(GTK_WIDGET(button), peer->m_box, 0, 0, &x, &y);
      peer->m_client->PeerToolbarOverflowClicked(x, y + gtk_widget_get_allocated_height(GTK_WIDGET(button)));
    }), this);
    // Showing everything also shows the overflow button, so SetOverflow must follow; with count as
    // the first hidden index it shows all the items and hides that button.
    gtk_widget_show_all(m_box);
    SetOverflow(count);
  }

  // Items from firstHidden on are hidden. With 5 items and firstHidden 3, items 0 to 2 stay, 3 and
  // 4 go, and the overflow button appears because 3 < 5.
  void SetOverflow(int firstHidden) override {
    for (size_t i = 0; i < m_items.size(); ++i) {
      bool shown = static_cast<int>(i) < firstHidden;
      gtk_widget_set_visible(m_items[i].button, shown);
      if (m_items[i].arrow) gtk_widget_set_visible(m_items[i].arrow, shown);
    }
    if (m_overflow) gtk_widget_set_visible(m_overflow, firstHidden < static_cast<int>(m_items.size()));
  }
  GtkWidget* OverflowButton() const { return m_overflow; }

  void SetItemEnabled(int index, bool enabled) override {
    // An index outside the current row is ignored, so a late call after the row has shrunk does
    // nothing.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    gtk_widget_set_sensitive(m_items[index].button, enabled);
    if (m_items[index].arrow) gtk_widget_set_sensitive(m_items[index].arrow, enabled);
  }

  double BarHeight() override { return kButtonHeight + 4; }

  // The pointer belongs to the bar and is good only until the next SetItems. For a flexible space
  // it is the label, not a button.
  GtkWidget* Button(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].button : nullptr;
  }
  GtkWidget* Arrow(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].arrow : nullptr;
  }

 private:
  // Both widgets are owned by m_box. The arrow stays null except for a split item, so users of it
  // test it first.
  struct Item {
    GtkWidget* button = nullptr;
    GtkWidget* arrow = nullptr;
  };
  struct Click {
    LGtkToolbarPeer* peer;
    int index;
    bool arrow;
  };
  // Each connection owns its own Click. GLib runs the delete function when the handler goes, which
  // happens when the button is destroyed, so Clear need not free any.
  void Connect(GtkWidget* button, int index, bool arrow) {
    auto* click = new Click{this, index, arrow};
    g_signal_connect_data(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
      auto* c = static_cast<Click*>(data);
      c->peer->m_client->PeerToolbarItemClicked(c->index, c->arrow);
    }), click, [](gpointer data, GClosure*) { delete static_cast<Click*>(data); }, GConnectFlags(0));
  }
  // The list is GTK's own copy, so destroying children does not disturb the walk, and only the
  // list itself is freed. The stored pointers are dropped afterwards because they would dangle.
  void Clear() {
    GList* children = gtk_container_get_children(GTK_CONTAINER(m_box));
    for (GList* l = children; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(children);
    m_items.clear();
    m_overflow = nullptr;
  }

  LToolbarPeerClient* m_client;
  GtkWidget* m_box;
  LViewPeer* m_view;
  std::vector<Item> m_items;
  GtkWidget* m_overflow = nullptr;
};

}  // namespace

LToolbarPeer* LGtkCreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) {
  return new LGtkToolbarPeer(client, frame);
}

// The cast is unchecked: peer must be null or come from LGtkCreateToolbarPeer.
GtkWidget* LGtkToolbarButton(LToolbarPeer* peer, int index) {
  return peer ? static_cast<LGtkToolbarPeer*>(peer)->Button(index) : nullptr;
}

GtkWidget* LGtkToolbarArrow(LToolbarPeer* peer, int index) {
  return peer ? static_cast<LGtkToolbarPeer*>(peer)->Arrow(index) : nullptr;
}

GtkWidget* LGtkToolbarOverflowButton(LToolbarPeer* peer) {
  return peer ? static_cast<LGtkToolbarPeer*>(peer)->OverflowButton() : nullptr;
}
