// The GTK tab strip: a GtkNotebook that shows only its tabs. Each tab has an empty page, since
// the pages are the model's own views placed below the strip; choosing a tab reports it to the
// model, which selects the tab and shows its page.
#include <gtk/gtk.h>

#include <string>
#include <vector>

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
    m_view = LGtkWrapWidget(m_notebook, frame);
  }
  ~LGtkTabStripPeer() override { g_signal_handlers_disconnect_by_data(m_notebook, this); }

  LViewPeer* View() override { return m_view; }

  void SetTabs(const char* const* labels, int count, int selected) override {
    m_updating = true;
    std::vector<std::string> wanted(labels, labels + count);
    if (wanted != m_labels) {
      while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(m_notebook)) > 0) gtk_notebook_remove_page(GTK_NOTEBOOK(m_notebook), -1);
      for (const std::string& label : wanted) {
        GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_show(page);
        GtkWidget* tab = gtk_label_new(label.c_str());
        gtk_widget_show(tab);
        gtk_notebook_append_page(GTK_NOTEBOOK(m_notebook), page, tab);
      }
      m_labels = wanted;
    }
    if (selected >= 0 && selected < count) gtk_notebook_set_current_page(GTK_NOTEBOOK(m_notebook), selected);
    m_updating = false;
  }

  double StripHeight() override {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(m_notebook, &minimum, &natural);
    return natural > 0 ? natural : minimum;
  }

  GtkWidget* Notebook() const { return m_notebook; }

 private:
  LTabStripPeerClient* m_client;
  GtkWidget* m_notebook;
  LViewPeer* m_view;
  std::vector<std::string> m_labels;
  bool m_updating = false;
};

}  // namespace

LTabStripPeer* LGtkCreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) {
  return new LGtkTabStripPeer(client, frame);
}

GtkWidget* LGtkTabStripNotebook(LTabStripPeer* peer) {
  return peer ? static_cast<LGtkTabStripPeer*>(peer)->Notebook() : nullptr;
}
