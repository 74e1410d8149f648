// The GTK tab strip: a GtkNotebook that shows only its tabs. Each tab has an empty page, since
// the pages are the model's own views placed below the strip; choosing a tab reports it to the
// model, which selects the tab and shows its page.
#include <gtk/gtk.h>

#include <cstring>

#include "platform/backend/tab_strip_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/gtk/gtk_list_view.h"

namespace {

class LGtkTabStripPeer : public LTabStripPeer {
 public:
  LGtkTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) : m_client(client) {
    m_notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(m_notebook), TRUE);
    gtk_notebook_set_show_border(GTK_NOTEBOOK(m_notebook), FALSE);
    g_signal_connect(m_notebook, "switch-page", G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint index, gpointer self) {
      auto* peer = static_cast<LGtkTabStripPeer*>(self);
      if (!peer->m_updating) peer->m_client->PeerTabChosen(static_cast<int>(index));
    }), this);
    // The pages also leave when the notebook is destroyed; see RemovePagesFrom.
    g_signal_connect(m_notebook, "destroy", G_CALLBACK(+[](GtkWidget* notebook, gpointer) {
      gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
    }), nullptr);
    m_view = LGtkWrapWidget(m_notebook, frame);
  }
  ~LGtkTabStripPeer() override { g_signal_handlers_disconnect_by_data(m_notebook, this); }

  LViewPeer* View() override { return m_view; }

  // The pages there are keep their places and take the new labels; pages are added or taken
  // from the end, so a relabelled or longer strip removes none.
  void SetTabs(const char* const* labels, int count, int selected) override {
    m_updating = true;
    GtkNotebook* notebook = GTK_NOTEBOOK(m_notebook);
    if (gtk_notebook_get_n_pages(notebook) > count) RemovePagesFrom(count);
    for (int i = 0; i < count; ++i) {
      const char* label = labels[i] ? labels[i] : "";
      if (i < gtk_notebook_get_n_pages(notebook)) {
        GtkWidget* tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, i));
        if (GTK_IS_LABEL(tab) && strcmp(gtk_label_get_text(GTK_LABEL(tab)), label) != 0)
          gtk_label_set_text(GTK_LABEL(tab), label);
        continue;
      }
      GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_show(page);
      GtkWidget* tab = gtk_label_new(label);
      gtk_widget_show(tab);
      gtk_notebook_append_page(notebook, page, tab);
    }
    if (selected >= 0 && selected < count) gtk_notebook_set_current_page(notebook, selected);
    m_updating = false;
  }

  double StripHeight() override {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(m_notebook, &minimum, &natural);
    return natural > 0 ? natural : minimum;
  }

  GtkWidget* Notebook() const { return m_notebook; }

 private:
  // Removes the pages from index on. While a page leaves, its accessible page (when an assistive
  // tool reads the window) asks the notebook for the tab label of a page the notebook no longer
  // lists, a critical warning; with the tabs hidden it does not ask. No frame is drawn between.
  void RemovePagesFrom(int index) {
    GtkNotebook* notebook = GTK_NOTEBOOK(m_notebook);
    gtk_notebook_set_show_tabs(notebook, FALSE);
    while (gtk_notebook_get_n_pages(notebook) > index) gtk_notebook_remove_page(notebook, -1);
    gtk_notebook_set_show_tabs(notebook, TRUE);
  }

  LTabStripPeerClient* m_client;
  GtkWidget* m_notebook;
  LViewPeer* m_view;
  bool m_updating = false;
};

}  // namespace

LTabStripPeer* LGtkCreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) {
  return new LGtkTabStripPeer(client, frame);
}

GtkWidget* LGtkTabStripNotebook(LTabStripPeer* peer) {
  return peer ? static_cast<LGtkTabStripPeer*>(peer)->Notebook() : nullptr;
}
