// The GTK lists: QmListModel, our own flat GtkTreeModel that asks the peer's client for row counts
// and cell texts (so a model of any size is shown without copying it; cell images are asked for
// by the columns' image renderers the same way), then the list peer (a
// GtkTreeView in fixed-height mode inside its own GtkScrolledWindow; header clicks run the
// model's sort), then the choice peer (a GtkComboBox, with an entry for combo boxes).
#include "platform/gtk/gtk_list_view.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/choice_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/gtk/gtk_drag_drop.h"

// ---- QmListModel ----------------------------------------------------------------------------

struct QmListModel {
  GObject parent;
  LListPeerClient* client;
  gint rows;
  gint columns;
  gint stamp;
  gboolean* checkColumns;  // per column: a boolean (check box) rather than a string
  // The rows whose cells were asked for (to be drawn, or by the list's accessible, which keeps
  // what it read) since the rows were last shown again; none while first > last.
  gint askedFirst;
  gint askedLast;
};
struct QmListModelClass {
  GObjectClass parent_class;
};

static void qm_list_model_iface_init(GtkTreeModelIface* iface);
G_DEFINE_TYPE_WITH_CODE(QmListModel, qm_list_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, qm_list_model_iface_init))

namespace {
QmListModel* ModelOf(GtkTreeModel* m) { return reinterpret_cast<QmListModel*>(m); }
gint RowOf(GtkTreeIter* iter) { return GPOINTER_TO_INT(iter->user_data); }
void SetIter(QmListModel* m, GtkTreeIter* iter, gint row) {
  iter->stamp = m->stamp;
  iter->user_data = GINT_TO_POINTER(row);
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
}
}  // namespace

static void qm_list_model_init(QmListModel* m) {
  m->client = nullptr;
  m->rows = 0;
  m->columns = 0;
  m->stamp = g_random_int();
  m->checkColumns = nullptr;
  m->askedFirst = G_MAXINT;
  m->askedLast = -1;
}

static void qm_list_model_finalize(GObject* object) {
  g_free(ModelOf(GTK_TREE_MODEL(object))->checkColumns);
  G_OBJECT_CLASS(qm_list_model_parent_class)->finalize(object);
}

static void qm_list_model_class_init(QmListModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = qm_list_model_finalize;
}

static void qm_list_model_iface_init(GtkTreeModelIface* iface) {
  iface->get_flags = [](GtkTreeModel*) {
    return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
  };
  iface->get_n_columns = [](GtkTreeModel* m) { return ModelOf(m)->columns; };
  iface->get_column_type = [](GtkTreeModel* m, gint column) -> GType {
    QmListModel* model = ModelOf(m);
    return column >= 0 && column < model->columns && model->checkColumns[column] ? G_TYPE_BOOLEAN : G_TYPE_STRING;
  };
  iface->get_iter = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
    QmListModel* model = ModelOf(m);
    if (gtk_tree_path_get_depth(path) != 1) return FALSE;
    gint row = gtk_tree_path_get_indices(path)[0];
    if (row < 0 || row >= model->rows) return FALSE;
    SetIter(model, iter, row);
    return TRUE;
  };
  iface->get_path = [](GtkTreeModel*, GtkTreeIter* iter) { return gtk_tree_path_new_from_indices(RowOf(iter), -1); };
  iface->get_value = [](GtkTreeModel* m, GtkTreeIter* iter, gint column, GValue* value) {
    QmListModel* model = ModelOf(m);
    gint row = RowOf(iter);
    model->askedFirst = std::min(model->askedFirst, row);
    model->askedLast = std::max(model->askedLast, row);
    if (column >= 0 && column < model->columns && model->checkColumns[column]) {
      g_value_init(value, G_TYPE_BOOLEAN);
      g_value_set_boolean(value, model->client && model->client->PeerRowChecked(row));
      return;
    }
    g_value_init(value, G_TYPE_STRING);
    g_value_set_string(value, model->client ? model->client->PeerCellText(row, column) : "");
  };
  iface->iter_next = [](GtkTreeModel* m, GtkTreeIter* iter) -> gboolean {
    gint next = RowOf(iter) + 1;
    if (next >= ModelOf(m)->rows) return FALSE;
    SetIter(ModelOf(m), iter, next);
    return TRUE;
  };
  iface->iter_children = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreeIter* parent) -> gboolean {
    if (parent || ModelOf(m)->rows == 0) return FALSE;
    SetIter(ModelOf(m), iter, 0);
    return TRUE;
  };
  iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) -> gboolean { return FALSE; };
  iface->iter_n_children = [](GtkTreeModel* m, GtkTreeIter* iter) -> gint { return iter ? 0 : ModelOf(m)->rows; };
  iface->iter_nth_child = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreeIter* parent, gint n) -> gboolean {
    if (parent || n < 0 || n >= ModelOf(m)->rows) return FALSE;
    SetIter(ModelOf(m), iter, n);
    return TRUE;
  };
  iface->iter_parent = [](GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) -> gboolean { return FALSE; };
}

// ---- The list peer ------------------------------------------------------------------------

namespace {

// What the cells of a list are drawn with besides the model: the tree view (for the selection)
// and every other row's shade when the list alternates its rows' backgrounds.
struct QmCellContext {
  GtkTreeView* tree = nullptr;
  bool alternating = false;
  double shade[3] = {0.95, 0.95, 0.95};
};

// A cell is drawn in its row's colours, where the model gives the row any; the theme's others
// (every other row shaded when the list alternates). A selected row keeps the theme's selection
// background, so the selection stays visible.
void ShowRowColors(QmListModel* model, GtkCellRenderer* renderer, GtkTreeIter* iter, const QmCellContext* context) {
  int row = RowOf(iter);
  double rgb[3];
  bool text = model->client && model->client->PeerRowTextColor(row, rgb);
  if (text && GTK_IS_CELL_RENDERER_TEXT(renderer)) {
    GdkRGBA color{rgb[0], rgb[1], rgb[2], 1};
    g_object_set(renderer, "foreground-rgba", &color, nullptr);
  }
  if (GTK_IS_CELL_RENDERER_TEXT(renderer)) g_object_set(renderer, "foreground-set", text, nullptr);
  bool selected = gtk_tree_selection_iter_is_selected(gtk_tree_view_get_selection(context->tree), iter);
  bool background = model->client && !selected && model->client->PeerRowBackgroundColor(row, rgb);
  if (!background && !selected && context->alternating && row % 2 == 1) {
    std::copy(context->shade, context->shade + 3, rgb);
    background = true;
  }
  if (background) {
    GdkRGBA color{rgb[0], rgb[1], rgb[2], 1};
    g_object_set(renderer, "cell-background-rgba", &color, nullptr);
  }
  g_object_set(renderer, "cell-background-set", background, nullptr);
}

class LGtkListPeer : public LListPeer {
 public:
  LGtkListPeer(LListPeerClient* client, const LPointRect& frame) : m_client(client) {
    m_scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m_scrolled), GTK_SHADOW_IN);
    m_tree = gtk_tree_view_new();
    m_context.tree = GTK_TREE_VIEW(m_tree);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(m_tree), TRUE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m_tree), FALSE);
    gtk_container_add(GTK_CONTAINER(m_scrolled), m_tree);
    gtk_widget_show(m_tree);
    m_view = LGtkWrapWidget(m_scrolled, frame);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    g_signal_connect(selection, "changed", G_CALLBACK(+[](GtkTreeSelection*, gpointer self) {
      static_cast<LGtkListPeer*>(self)->SelectionChanged();
    }), this);
    g_signal_connect(m_tree, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) {
      return static_cast<LGtkListPeer*>(self)->ButtonPressed(e);
    }), this);
    g_signal_connect(m_tree, "motion-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, gpointer self) {
      return static_cast<LGtkListPeer*>(self)->PointerMoved(e);
    }), this);
    g_signal_connect(m_tree, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) {
      return static_cast<LGtkListPeer*>(self)->ButtonReleased(e);
    }), this);
    g_signal_connect(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_tree)), "changed",
                     G_CALLBACK(+[](GtkAdjustment* v, gpointer self) {
      static_cast<LGtkListPeer*>(self)->RestoreScrollPosition(v);
    }), this);
    g_signal_connect_after(m_tree, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
      static_cast<LGtkListPeer*>(self)->DrawEmptyText(cr);
      return FALSE;
    }), this);
    g_signal_connect(m_tree, "columns-changed", G_CALLBACK(+[](GtkTreeView*, gpointer self) {
      static_cast<LGtkListPeer*>(self)->ColumnsMoved();
    }), this);
    gtk_tree_view_set_column_drag_function(GTK_TREE_VIEW(m_tree), +[](GtkTreeView*, GtkTreeViewColumn*,
                                                                      GtkTreeViewColumn* previous,
                                                                      GtkTreeViewColumn* next, gpointer self) -> gboolean {
      // Nothing goes before a first column that does not move.
      auto* peer = static_cast<LGtkListPeer*>(self);
      return previous || !next || next != peer->m_columns.front() || gtk_tree_view_column_get_reorderable(next);
    }, this, nullptr);
    g_signal_connect(m_tree, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
      static_cast<LGtkListPeer*>(self)->m_client->PeerListFocused();
      return FALSE;
    }), this);
    ReplaceModel(0);
  }
  ~LGtkListPeer() override {
    // The view peer owns the scrolled window; it goes after this peer. An open cell editor goes
    // with it and reports nothing more.
    m_editing = false;
    if (m_dropSource) g_source_remove(m_dropSource);
    if (m_movedSource) g_source_remove(m_movedSource);
    if (m_describeSource) g_source_remove(m_describeSource);
    if (m_editor) g_signal_handlers_disconnect_by_data(m_editor, this);
    g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree)), this);
    g_signal_handlers_disconnect_by_data(m_tree, this);
    g_signal_handlers_disconnect_by_data(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_tree)), this);
    for (GtkTreeViewColumn* c : m_columns) g_signal_handlers_disconnect_by_data(c, this);
    for (GtkCellRenderer* r : m_renderers) g_signal_handlers_disconnect_by_data(r, this);
    if (m_checkRenderer) g_signal_handlers_disconnect_by_data(m_checkRenderer, this);
    if (m_model) {
      gtk_tree_view_set_model(GTK_TREE_VIEW(m_tree), nullptr);
      m_model->client = nullptr;
      g_object_unref(m_model);
    }
    if (m_background) g_object_unref(m_background);
  }

  LViewPeer* View() override { return m_view; }

  void SetColumns(const LListColumnLayout* columns, int count) override {
    m_updating = true;
    // Renderers go with their columns: they are unhooked first.
    for (GtkCellRenderer* r : m_renderers) g_signal_handlers_disconnect_by_data(r, this);
    if (m_checkRenderer) g_signal_handlers_disconnect_by_data(m_checkRenderer, this);
    for (GtkTreeViewColumn* c : m_columns) {
      g_signal_handlers_disconnect_by_data(c, this);
      gtk_tree_view_remove_column(GTK_TREE_VIEW(m_tree), c);
    }
    m_columns.clear();
    m_renderers.clear();
    m_expander = nullptr;
    m_checkRenderer = nullptr;
    m_specs.assign(columns, columns + count);
    m_titles.clear();
    for (int i = 0; i < count; ++i) m_titles.push_back(columns[i].title ? columns[i].title : "");
    for (int i = 0; i < count; ++i) {
      const LListColumnLayout& wanted = columns[i];
      GtkCellRenderer* renderer;
      GtkTreeViewColumn* column = gtk_tree_view_column_new();
      gtk_tree_view_column_set_title(column, m_titles[i].c_str());
      if (wanted.checkBox) {
        renderer = gtk_cell_renderer_toggle_new();
        gtk_tree_view_column_pack_start(column, renderer, TRUE);
        gtk_tree_view_column_add_attribute(column, renderer, "active", i);
        g_signal_connect(renderer, "toggled", G_CALLBACK(+[](GtkCellRendererToggle*, gchar* path, gpointer self) {
          static_cast<LGtkListPeer*>(self)->m_client->PeerCheckBoxClicked(atoi(path));
        }), this);
      } else {
        if (wanted.outline) PackOutlineCells(column, wanted.cellCheckBoxes);
        if (wanted.images) {
          // The cell's image before its text; cells without one show the text alone.
          GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
          PackCell(column, image, FALSE, wanted.outline);
          gtk_tree_view_column_set_cell_data_func(column, image, +[](GtkTreeViewColumn* c, GtkCellRenderer* r,
                                                                     GtkTreeModel* m, GtkTreeIter* iter, gpointer context) {
            QmListModel* model = ModelOf(m);
            int shown = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "qm-column"));
            cairo_surface_t* surface = model->client ? model->client->PeerCellImage(RowOf(iter), shown) : nullptr;
            g_object_set(r, "surface", surface, "visible", surface != nullptr, nullptr);
            ShowRowColors(model, r, iter, static_cast<const QmCellContext*>(context));
          }, &m_context, nullptr);
        }
        bool choices = wanted.kind == 1 || wanted.kind == 2;
        renderer = choices ? gtk_cell_renderer_combo_new() : gtk_cell_renderer_text_new();
        // Button cells show their titles centred.
        double xalign = wanted.kind == 4 || wanted.alignment == 2 ? 0.5 : wanted.alignment == 1 ? 1.0 : 0.0;
        g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, "editable", wanted.editable || choices, "xalign",
                     xalign, nullptr);
        PackCell(column, renderer, TRUE, wanted.outline);
        gtk_tree_view_column_add_attribute(column, renderer, "text", i);
        g_object_set_data(G_OBJECT(renderer), "qm-column", GINT_TO_POINTER(i));
        if (choices) ConnectCellList(renderer, wanted.kind == 2);
        if (!choices) g_signal_connect(renderer, "editing-started", G_CALLBACK(+[](GtkCellRenderer* r, GtkCellEditable* editable,
                                                                     gchar* path, gpointer self) {
          static_cast<LGtkListPeer*>(self)->EditingStarted(r, editable, path);
        }), this);
        if (!choices) g_signal_connect(renderer, "edited", G_CALLBACK(+[](GtkCellRendererText* r, gchar* path, gchar* text, gpointer self) {
          static_cast<LGtkListPeer*>(self)->Edited(GTK_CELL_RENDERER(r), path, text, true);
        }), this);
        if (!choices) g_signal_connect(renderer, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer* r, gpointer self) {
          static_cast<LGtkListPeer*>(self)->Edited(r, nullptr, nullptr, false);
        }), this);
      }
      gtk_tree_view_column_set_cell_data_func(column, renderer, +[](GtkTreeViewColumn*, GtkCellRenderer* r,
                                                                    GtkTreeModel* m, GtkTreeIter* iter, gpointer context) {
        ShowRowColors(ModelOf(m), r, iter, static_cast<const QmCellContext*>(context));
      }, &m_context, nullptr);
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, wanted.width > 1 ? static_cast<int>(wanted.width) : 1);
      gtk_tree_view_column_set_resizable(column, wanted.resizable);
      // A column moves by its header, as in any GTK list; the check-box and hierarchy columns
      // stay first.
      gtk_tree_view_column_set_reorderable(column, !wanted.checkBox && !wanted.outline);
      gtk_tree_view_column_set_clickable(column, TRUE);
      gtk_tree_view_column_set_visible(column, !wanted.hidden);
      // A tree's one column, and a list's name columns, take up the width the list has beyond
      // its columns.
      if (wanted.outline || wanted.stretches) gtk_tree_view_column_set_expand(column, TRUE);
      gtk_tree_view_column_set_alignment(column, wanted.alignment == 1 ? 1.0f : wanted.alignment == 2 ? 0.5f : 0.0f);
      g_object_set_data(G_OBJECT(column), "qm-column", GINT_TO_POINTER(i));
      g_signal_connect(column, "clicked", G_CALLBACK(+[](GtkTreeViewColumn* c, gpointer self) {
        static_cast<LGtkListPeer*>(self)->m_client->PeerHeaderClicked(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "qm-column")));
      }), this);
      g_signal_connect(column, "notify::fixed-width", G_CALLBACK(+[](GObject* c, GParamSpec*, gpointer self) {
        auto* peer = static_cast<LGtkListPeer*>(self);
        if (!peer->m_updating)
          peer->m_client->PeerColumnResized(GPOINTER_TO_INT(g_object_get_data(c, "qm-column")),
                                            gtk_tree_view_column_get_fixed_width(GTK_TREE_VIEW_COLUMN(c)));
      }), this);
      gtk_tree_view_append_column(GTK_TREE_VIEW(m_tree), column);
      m_columns.push_back(column);
      m_renderers.push_back(renderer);
    }
    m_updating = false;
    // The model is made for the columns: new columns take a new one.
    ReplaceModel(m_model ? m_model->rows : 0);
  }

  // The hierarchy column of a tree: each row's disclosure triangle, indented by the row's depth
  // (16 points a level), then, with cell check boxes, the row's check box.
  void PackOutlineCells(GtkTreeViewColumn* column, bool checkBoxes) {
    // The cells of this column are placed row by row (not aligned with the rows above and below),
    // so each row's triangle area can be as wide as its depth needs.
    GtkCellArea* area = gtk_cell_layout_get_area(GTK_CELL_LAYOUT(column));
    m_expander = gtk_cell_renderer_pixbuf_new();
    gtk_cell_area_box_pack_start(GTK_CELL_AREA_BOX(area), m_expander, FALSE, FALSE, FALSE);
    gtk_tree_view_column_set_cell_data_func(column, m_expander, +[](GtkTreeViewColumn*, GtkCellRenderer* r,
                                                                    GtkTreeModel* m, GtkTreeIter* iter, gpointer context) {
      QmListModel* model = ModelOf(m);
      int row = RowOf(iter);
      int depth = model->client ? std::max(0, model->client->PeerRowDepth(row)) : 0;
      bool expandable = model->client && model->client->PeerRowExpandable(row);
      const char* icon = !expandable ? nullptr : model->client->PeerRowExpanded(row) ? "pan-down-symbolic" : "pan-end-symbolic";
      g_object_set(r, "icon-name", icon, "width", kTreeIndent * (depth + 1), "xalign", 1.0, "xpad", 0, nullptr);
      ShowRowColors(model, r, iter, static_cast<const QmCellContext*>(context));
    }, &m_context, nullptr);
    if (!checkBoxes) return;
    GtkCellRenderer* box = gtk_cell_renderer_toggle_new();
    gtk_cell_area_box_pack_start(GTK_CELL_AREA_BOX(area), box, FALSE, FALSE, TRUE);
    gtk_tree_view_column_set_cell_data_func(column, box, +[](GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m,
                                                             GtkTreeIter* iter, gpointer context) {
      QmListModel* model = ModelOf(m);
      int row = RowOf(iter);
      bool shown = model->client && model->client->PeerRowShowsCheckBox(row);
      g_object_set(r, "visible", shown, "active", shown && model->client->PeerRowChecked(row), nullptr);
      ShowRowColors(model, r, iter, static_cast<const QmCellContext*>(context));
    }, &m_context, nullptr);
    g_signal_connect(box, "toggled", G_CALLBACK(+[](GtkCellRendererToggle*, gchar* path, gpointer self) {
      static_cast<LGtkListPeer*>(self)->m_client->PeerCheckBoxClicked(atoi(path));
    }), this);
    m_checkRenderer = box;
  }

  // Packs a cell of a column; in a tree's hierarchy column it follows the row's triangle area.
  static void PackCell(GtkTreeViewColumn* column, GtkCellRenderer* renderer, gboolean expand, bool outline) {
    if (outline)
      gtk_cell_area_box_pack_start(GTK_CELL_AREA_BOX(gtk_cell_layout_get_area(GTK_CELL_LAYOUT(column))), renderer,
                                   expand, FALSE, FALSE);
    else
      gtk_tree_view_column_pack_start(column, renderer, expand);
  }

  // A press on a row's triangle opens or closes the row; true when it was one. The triangle area
  // is the first cell of the hierarchy column, kTreeIndent points a level with the triangle at
  // its end.
  bool PressedTriangle(GdkEventButton* e, int row) {
    if (!m_expander || row < 0 || e->button != 1 || !m_model || !m_client->PeerRowExpandable(row)) return false;
    GtkTreeViewColumn* column = nullptr;
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(m_tree), static_cast<int>(e->x), static_cast<int>(e->y), &path,
                                       &column, nullptr, nullptr))
      return false;
    auto found = std::find(m_columns.begin(), m_columns.end(), column);
    bool hit = false;
    if (found != m_columns.end() && m_specs[found - m_columns.begin()].outline) {
      GdkRectangle cell{};
      gtk_tree_view_get_cell_area(GTK_TREE_VIEW(m_tree), path, column, &cell);
      int left = cell.x + kTreeIndent * std::max(0, m_client->PeerRowDepth(row));
      hit = e->x >= left - 2 && e->x < left + kTreeIndent + 2;
    }
    gtk_tree_path_free(path);
    if (!hit) return false;
    m_client->PeerRowExpandToggled(row, !m_client->PeerRowExpanded(row));
    return true;
  }

  // A pull-down (or, with an entry, combo-box) cell: its list is filled by the client when the
  // user opens it, and closes with the entry chosen, or, for a combo box, the text typed.
  void ConnectCellList(GtkCellRenderer* renderer, bool entry) {
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    g_object_set(renderer, "model", store, "text-column", 0, "has-entry", entry, nullptr);
    g_object_unref(store);  // the renderer holds it
    g_object_set_data(G_OBJECT(renderer), "qm-entry", GINT_TO_POINTER(entry));
    g_signal_connect(renderer, "editing-started", G_CALLBACK(+[](GtkCellRenderer* r, GtkCellEditable* editable,
                                                                 gchar* path, gpointer self) {
      static_cast<LGtkListPeer*>(self)->CellListStarted(r, editable, path);
    }), this);
    g_signal_connect(renderer, "changed", G_CALLBACK(+[](GtkCellRendererCombo* r, gchar*, GtkTreeIter* chosen,
                                                         gpointer self) {
      GtkTreeModel* model = nullptr;
      g_object_get(r, "model", &model, nullptr);
      GtkTreePath* at = model ? gtk_tree_model_get_path(model, chosen) : nullptr;
      static_cast<LGtkListPeer*>(self)->m_cellListChosen = at ? gtk_tree_path_get_indices(at)[0] : -1;
      if (at) gtk_tree_path_free(at);
      if (model) g_object_unref(model);
    }), this);
    g_signal_connect(renderer, "edited", G_CALLBACK(+[](GtkCellRendererText* r, gchar*, gchar* text, gpointer self) {
      static_cast<LGtkListPeer*>(self)->CellListEnded(GTK_CELL_RENDERER(r), text);
    }), this);
    g_signal_connect(renderer, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer* r, gpointer self) {
      static_cast<LGtkListPeer*>(self)->CellListEnded(r, nullptr);
    }), this);
  }

  void CellListStarted(GtkCellRenderer* renderer, GtkCellEditable* editable, const char* path) {
    m_cellListRow = atoi(path);
    m_cellListColumn = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "qm-column"));
    m_cellListChosen = -1;
    GtkTreeModel* model = nullptr;
    g_object_get(renderer, "model", &model, nullptr);
    if (!model) return;
    gtk_list_store_clear(GTK_LIST_STORE(model));
    int n = m_client->PeerCellListOpened(m_cellListRow, m_cellListColumn);
    m_cellListOpen = true;
    for (int i = 0; i < n; ++i)
      gtk_list_store_insert_with_values(GTK_LIST_STORE(model), nullptr, -1, 0, m_client->PeerCellListEntry(i), -1);
    int chosen = m_client->PeerCellListChosenEntry();
    if (GTK_IS_COMBO_BOX(editable) && chosen >= 0) gtk_combo_box_set_active(GTK_COMBO_BOX(editable), chosen);
    m_cellListChosen = -1;  // showing the chosen entry is no choice of the user's
    g_object_unref(model);
  }

  void CellListEnded(GtkCellRenderer* renderer, const char* text) {
    if (!m_cellListOpen) return;
    m_cellListOpen = false;
    int row = m_cellListRow, column = m_cellListColumn;
    m_client->PeerCellListClosed(text ? m_cellListChosen : -1);
    if (text && g_object_get_data(G_OBJECT(renderer), "qm-entry")) m_client->PeerCellTextEntered(row, column, text);
  }

  void Reload(int rowCount) override {
    // As many rows as before (a sort, a reload after a change of some rows): the model stays, as
    // the tree view asks it for each cell as it draws. A new model would make the tree view's
    // accessible announce every cell gone and every cell come again, which over a list of
    // thousands of rows takes seconds.
    if (m_model && rowCount == m_model->rows && rowCount > 0 && !m_editor)
      RefreshRows();
    else
      ReplaceModel(rowCount);
  }

  // A new model of rowCount rows for the columns as they are.
  void ReplaceModel(int rowCount) {
    m_updating = true;
    m_editing = false;
    QmListModel* model = static_cast<QmListModel*>(g_object_new(qm_list_model_get_type(), nullptr));
    model->client = m_client;
    model->rows = rowCount;
    model->columns = static_cast<gint>(m_specs.size());
    model->checkColumns = g_new0(gboolean, m_specs.size() + 1);
    for (size_t i = 0; i < m_specs.size(); ++i) model->checkColumns[i] = m_specs[i].checkBox;
    // A new model starts at the top; the rows stay where they were on the screen, as far as
    // there are rows (the tree view learns its new height only at its next layout).
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_tree));
    if (m_model && v && m_pendingScrollY < 0) m_pendingScrollY = gtk_adjustment_get_value(v);
    gtk_tree_view_set_model(GTK_TREE_VIEW(m_tree), GTK_TREE_MODEL(model));
    if (m_pendingScrollY <= 0) m_pendingScrollY = -1;
    if (m_model) {
      m_model->client = nullptr;
      g_object_unref(m_model);
    }
    m_model = model;
    ShowSortIndicator();  // a new model takes the header's indicator away
    m_updating = false;
  }

  // The same rows shown again with their new contents: no row is selected (as with a new model),
  // the rows whose cells were asked for since (the rows drawn, and those the accessible read)
  // tell the accessible their new texts, and the list is drawn again.
  void RefreshRows() {
    m_updating = true;
    m_editing = false;
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree)));
    const int first = std::max(m_model->askedFirst, 0), last = std::min(m_model->askedLast, m_model->rows - 1);
    // The accessible reads the rows again as it hears of them: those are asked for anew.
    m_model->askedFirst = G_MAXINT;
    m_model->askedLast = -1;
    for (int row = first; row <= last; ++row) ReloadRow(row);
    gtk_widget_queue_draw(m_tree);
    m_updating = false;
  }

  void ReloadRow(int row) override {
    if (!m_model || row < 0 || row >= m_model->rows) return;
    GtkTreeIter iter;
    SetIter(m_model, &iter, row);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(m_model), path, &iter);
    gtk_tree_path_free(path);
  }

  void SetSelection(const int* rows, int count) override {
    m_updating = true;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree));
    gtk_tree_selection_unselect_all(selection);
    for (int i = 0; i < count; ++i) {
      if (!m_model || rows[i] < 0 || rows[i] >= m_model->rows) continue;
      GtkTreePath* path = gtk_tree_path_new_from_indices(rows[i], -1);
      gtk_tree_selection_select_path(selection, path);
      gtk_tree_path_free(path);
    }
    m_updating = false;
  }

  void SetMultipleSelection(bool multiple) override {
    m_updating = true;
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree)),
                                multiple ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
    m_updating = false;
  }

  // The scroll position a reload keeps, once the tree view's new height allows it.
  void RestoreScrollPosition(GtkAdjustment* v) {
    if (m_pendingScrollY < 0) return;
    double top = std::max(0.0, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
    gtk_adjustment_set_value(v, std::min(m_pendingScrollY, top));
    // Done once it is there, or once the tree view's height is that of all the new rows.
    if (top >= m_pendingScrollY || (m_model && gtk_adjustment_get_upper(v) >= m_model->rows * RowHeight() - 1))
      m_pendingScrollY = -1;
  }

  void ScrollToRow(int row) override {
    m_pendingScrollY = -1;
    if (!m_model || row < 0 || row >= m_model->rows) return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(m_tree), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  }

  // The user dropped a column's header at another place: once GTK is done with the drag, the
  // client hears the new order and lays the columns out again in it.
  void ColumnsMoved() {
    if (m_updating || m_columns.empty() || m_movedSource) return;
    m_movedSource = g_idle_add(+[](gpointer self) -> gboolean {
      auto* peer = static_cast<LGtkListPeer*>(self);
      peer->m_movedSource = 0;
      std::vector<int> order;
      GList* shown = gtk_tree_view_get_columns(GTK_TREE_VIEW(peer->m_tree));
      for (GList* l = shown; l; l = l->next)
        order.push_back(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->data), "qm-column")));
      g_list_free(shown);
      bool same = order.size() == peer->m_columns.size();
      for (size_t i = 0; same && i < order.size(); ++i) same = order[i] == static_cast<int>(i);
      if (!same) peer->m_client->PeerColumnsMoved(order.data(), static_cast<int>(order.size()));
      return G_SOURCE_REMOVE;
    }, this);
  }

  void SetSortIndicator(int column, bool ascending) override {
    m_sortColumn = column;
    m_sortAscending = ascending;
    ShowSortIndicator();
  }
  void ShowSortIndicator() {
    int column = m_sortColumn;
    bool ascending = m_sortAscending;
    for (size_t i = 0; i < m_columns.size(); ++i) {
      const bool sorted = static_cast<int>(i) == column;
      gtk_tree_view_column_set_sort_indicator(m_columns[i], sorted);
      if (sorted) gtk_tree_view_column_set_sort_order(m_columns[i], ascending ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    }
    // A screen reader hears the sort from the header: its description says which way the list is
    // sorted by it. The headers' accessibles are made from the main loop, once the rows being
    // shown are in: made now, they would make the list's accessible, which then announces each
    // cell of the rows as they come.
    if (!m_describeSource)
      m_describeSource = g_idle_add(+[](gpointer self) -> gboolean {
        auto* peer = static_cast<LGtkListPeer*>(self);
        peer->m_describeSource = 0;
        peer->DescribeSortedHeader();
        return G_SOURCE_REMOVE;
      }, this);
  }
  void DescribeSortedHeader() {
    for (size_t i = 0; i < m_columns.size(); ++i)
      if (GtkWidget* header = gtk_tree_view_column_get_button(m_columns[i]))
        atk_object_set_description(gtk_widget_get_accessible(header), static_cast<int>(i) != m_sortColumn ? ""
                                                                      : m_sortAscending ? "sorted ascending"
                                                                                        : "sorted descending");
  }

  void SetHeaderVisible(bool visible) override { gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(m_tree), visible); }
  void SetListEnabled(bool enabled) override { gtk_widget_set_sensitive(m_tree, enabled); }

  void BeginEdit(int row, int column) override {
    if (!m_model || row < 0 || row >= m_model->rows || column < 0 || column >= static_cast<int>(m_columns.size()))
      return;
    if (!m_specs[column].editable) return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_widget_grab_focus(m_tree);
    gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(m_tree), path, m_columns[column], m_renderers[column], TRUE);
    gtk_tree_path_free(path);
  }

  void SetRowsBackground(const double* rgb, bool alternating) override {
    // The list's own background shows below the rows too; the shaded rows are a step darker.
    if (!m_background) {
      m_background = gtk_css_provider_new();
      gtk_style_context_add_provider(gtk_widget_get_style_context(m_tree), GTK_STYLE_PROVIDER(m_background),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    char css[160] = "";
    if (rgb)
      std::snprintf(css, sizeof css, "treeview.view:not(:selected) { background-color: rgb(%d,%d,%d); }",
                    static_cast<int>(rgb[0] * 255 + 0.5), static_cast<int>(rgb[1] * 255 + 0.5),
                    static_cast<int>(rgb[2] * 255 + 0.5));
    gtk_css_provider_load_from_data(m_background, css, -1, nullptr);
    for (int i = 0; i < 3; ++i) m_context.shade[i] = rgb ? rgb[i] * 0.94 : 0.95;
    m_context.alternating = alternating;
    gtk_widget_queue_draw(m_tree);
  }

  void SetEmptyText(const char* utf8) override {
    m_emptyText = utf8 ? utf8 : "";
    gtk_widget_queue_draw(m_tree);
  }

  // Over an empty list: its text, dark grey in the label font one point larger, centred in the
  // shown rows from 20 points below their top.
  void DrawEmptyText(cairo_t* cr) {
    if (m_emptyText.empty() || (m_model && m_model->rows > 0)) return;
    GdkRectangle shown{};
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(m_tree), &shown);
    int x = 0, y = 0;
    gtk_tree_view_convert_tree_to_widget_coords(GTK_TREE_VIEW(m_tree), shown.x, shown.y, &x, &y);
    PangoLayout* layout = gtk_widget_create_pango_layout(m_tree, m_emptyText.c_str());
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(gtk_widget_get_pango_context(m_tree)));
    pango_font_description_set_size(font, pango_font_description_get_size(font) + PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, shown.width * PANGO_SCALE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.33, 0.33, 0.33);
    cairo_move_to(cr, x, y + 20);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
  }

  double HeaderHeight() override {
    if (!gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(m_tree))) return 0;
    int wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(m_tree), 0, 0, &wx, &wy);
    return wy;
  }

  void RowAreaPointToView(double x, double y, double* viewX, double* viewY) override {
    // Tree coordinates are whole points: the fraction is carried over.
    int tx = static_cast<int>(std::floor(x)), ty = static_cast<int>(std::floor(y));
    int wx = 0, wy = 0, sx = 0, sy = 0;
    gtk_tree_view_convert_tree_to_widget_coords(GTK_TREE_VIEW(m_tree), tx, ty, &wx, &wy);
    if (!gtk_widget_translate_coordinates(m_tree, m_scrolled, wx, wy, &sx, &sy)) {
      sx = wx;
      sy = wy;
    }
    *viewX = sx + (x - tx);
    *viewY = sy + (y - ty);
  }

  LPointRect VisibleRowArea() override {
    GdkRectangle r{};
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(m_tree), &r);
    return {static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(std::max(r.width, 0)),
            static_cast<double>(std::max(r.height, 0))};
  }

  void ScrollRowAreaTo(double y) override {
    // Between the release and the drop's report (posted, see ButtonReleased) the rows stay where
    // the release saw them: a drag's last scroll step must not move the drop's end point.
    if (m_dropSource) return;
    m_pendingScrollY = -1;
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_tree));
    if (!v) return;
    double top = std::max(0.0, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
    gtk_adjustment_set_value(v, std::clamp(y, 0.0, top));
    // Rows reloaded just now: the tree view learns their height at its next layout, which then
    // takes the rest of the way (RestoreScrollPosition).
    if (y > top && m_model && gtk_adjustment_get_upper(v) < m_model->rows * RowHeight() - 1) m_pendingScrollY = y;
  }

  double RowHeight() override {
    if (!m_model || m_model->rows == 0 || !gtk_widget_get_realized(m_tree)) return 24;
    GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
    GdkRectangle r;
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(m_tree), path, nullptr, &r);
    gtk_tree_path_free(path);
    return r.height > 0 ? r.height : 24;
  }

  bool BeginDrag(const char* type, LDragSourcePeerClient* source) override {
    if (!m_dragging) return false;
    // The list's own drag ends; the screen carries the rows from here.
    m_dragging = false;
    m_pressRow = -1;
    if (m_grabSeat) gdk_seat_ungrab(m_grabSeat);
    m_grabSeat = nullptr;
    return LGtkBeginDrag(m_tree, type, source);
  }
  void CancelDrag(LDragSourcePeerClient* source) override { LGtkCancelDrag(m_tree, source); }

  GtkWidget* TreeView() const { return m_tree; }
  GtkCellEditable* Editor() const { return m_editor; }

 private:
  void SelectionChanged() {
    if (m_updating) return;
    std::vector<int> rows;
    GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree)), nullptr);
    for (GList* p = paths; p; p = p->next) rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    m_client->PeerSelectionChanged(rows.data(), static_cast<int>(rows.size()));
  }

  gboolean ButtonPressed(GdkEventButton* e) {
    if (e->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree))) return FALSE;  // the header
    GtkTreePath* path = nullptr;
    int row = -1;
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(m_tree), static_cast<int>(e->x), static_cast<int>(e->y), &path,
                                      nullptr, nullptr, nullptr)) {
      row = gtk_tree_path_get_indices(path)[0];
      gtk_tree_path_free(path);
    }
    int count = e->type == GDK_2BUTTON_PRESS ? 2 : e->type == GDK_3BUTTON_PRESS ? 3 : 1;
    if (count == 1 && PressedTriangle(e, row)) return TRUE;
    // A plain press on a button cell tracks the button, leaving the selection as it is: released
    // inside the cell it clicks the button; dragged out of the cell it becomes the list's own
    // press (a row drag). With Shift or Control the list handles it as a press on the row.
    int shown = PressedColumn(e);
    m_buttonRow = m_buttonColumn = -1;
    if (row >= 0 && shown >= 0 && m_specs[shown].kind == 4 && e->button == 1 && count == 1 &&
        !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) {
      m_buttonRow = row;
      m_buttonColumn = shown;
      m_pressRow = row;
      m_pressX = e->x;
      m_pressY = e->y;
      m_dragging = false;
      return TRUE;
    }
    // A plain left press on a row may become a row drag once the pointer moves far enough;
    // presses that extend the selection never do.
    bool extends = (e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK)) != 0;
    m_pressRow = e->button == 1 && count == 1 && !extends ? row : -1;
    m_pressX = e->x;
    m_pressY = e->y;
    m_dragging = false;
    // The command is posted, so it runs after GTK has handled the press.
    m_client->PeerRowClicked(row, count, e->button == 3);
    return FALSE;
  }

  // The display column under a press in the row area, or -1.
  int PressedColumn(GdkEventButton* e) {
    GtkTreeViewColumn* column = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(m_tree), static_cast<int>(e->x), static_cast<int>(e->y), nullptr,
                                       &column, nullptr, nullptr))
      return -1;
    auto found = std::find(m_columns.begin(), m_columns.end(), column);
    return found == m_columns.end() ? -1 : static_cast<int>(found - m_columns.begin());
  }

  // The pointer in the tree's coordinates: points from the top of the first row, wherever the
  // pointer is (above the rows, y is negative). A drag keeps GTK's grab from the press, so the
  // position is asked of the row area rather than read from the event's window.
  void PointerInTree(GdkDevice* device, double* x, double* y) {
    GdkWindow* bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree));
    double bx = 0, by = 0;
    gdk_window_get_device_position_double(bin, device, &bx, &by, nullptr);
    int tx = 0, ty = 0;
    gtk_tree_view_convert_bin_window_to_tree_coords(GTK_TREE_VIEW(m_tree), static_cast<int>(bx),
                                                    static_cast<int>(by), &tx, &ty);
    // The conversion works in whole points; the fraction is kept.
    *x = tx + (bx - static_cast<int>(bx));
    *y = ty + (by - static_cast<int>(by));
  }

  // Whether a point of the row area (bin window) lies in a cell.
  bool InCell(int row, int column, double x, double y) {
    GdkRectangle r{};
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(m_tree), path, m_columns[column], &r);
    gtk_tree_path_free(path);
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  }

  gboolean PointerMoved(GdkEventMotion* e) {
    if (m_pressRow < 0 || !(e->state & GDK_BUTTON1_MASK)) return FALSE;
    if (m_buttonRow >= 0) {
      if (e->window == gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree)) &&
          InCell(m_buttonRow, m_buttonColumn, e->x, e->y))
        return TRUE;
      m_buttonRow = m_buttonColumn = -1;  // out of the cell: the list's press from now on
    }
    if (!m_dragging) {
      if (e->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree)) ||
          !gtk_drag_check_threshold(m_tree, static_cast<int>(m_pressX), static_cast<int>(m_pressY),
                                    static_cast<int>(e->x), static_cast<int>(e->y)))
        return FALSE;
      // The rows dragged are the selection the press made, or the pressed row when the press
      // left it unselected.
      std::vector<int> rows;
      GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(m_tree)), nullptr);
      for (GList* p = paths; p; p = p->next) rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
      g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
      if (std::find(rows.begin(), rows.end(), m_pressRow) == rows.end()) rows.assign(1, m_pressRow);
      m_dragging = true;
      // The row area takes the pointer for the whole drag, so moves over the header or outside
      // the list still reach it, relative to it.
      gdk_seat_grab(gdk_event_get_seat(reinterpret_cast<GdkEvent*>(e)), gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree)),
                    GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, reinterpret_cast<GdkEvent*>(e), nullptr, nullptr);
      m_grabSeat = gdk_event_get_seat(reinterpret_cast<GdkEvent*>(e));
      m_client->PeerDragBegan(rows.data(), static_cast<int>(rows.size()));
      if (!m_dragging) return TRUE;  // the drag went to the screen (BeginDrag)
    }
    double x, y;
    PointerInTree(e->device, &x, &y);
    gdk_event_request_motions(e);  // the row area may take motion hints: ask for the next move
    m_client->PeerDragMoved(x, y);
    return TRUE;  // no hover or selection changes under a dragged row
  }

  gboolean ButtonReleased(GdkEventButton* e) {
    m_pressRow = -1;
    if (m_buttonRow >= 0 && e->button == 1) {
      int row = m_buttonRow, column = m_buttonColumn;
      m_buttonRow = m_buttonColumn = -1;
      if (e->window == gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree)) && InCell(row, column, e->x, e->y))
        m_client->PeerCellButtonClicked(row, column);
      return TRUE;
    }
    if (!m_dragging || e->button != 1) return FALSE;
    m_dragging = false;
    PointerInTree(e->device, &m_dropX, &m_dropY);
    gdk_seat_ungrab(gdk_event_get_seat(reinterpret_cast<GdkEvent*>(e)));
    // GTK ends its own press handling (and its grab) first: the drop's handler may reload the
    // model, which must not happen under GTK's release handling.
    if (!m_dropSource)
      m_dropSource = g_idle_add_full(G_PRIORITY_HIGH, +[](gpointer self) -> gboolean {
        auto* peer = static_cast<LGtkListPeer*>(self);
        peer->m_dropSource = 0;
        peer->m_client->PeerDragEnded(peer->m_dropX, peer->m_dropY);
        return G_SOURCE_REMOVE;
      }, this, nullptr);
    return FALSE;
  }

  void EditingStarted(GtkCellRenderer* renderer, GtkCellEditable* editable, const char* path) {
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "qm-column"));
    m_editRow = atoi(path);
    m_editColumn = column;
    m_editing = true;
    m_editor = editable;
    m_escaped = false;
    m_liveText = m_client->PeerCellText(m_editRow, column);
    m_client->PeerEditBegan(m_editRow, column, m_liveText.c_str());
    if (GTK_IS_ENTRY(editable)) {
      g_signal_connect(editable, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
        auto* peer = static_cast<LGtkListPeer*>(self);
        if (!peer->m_editing) return;
        peer->m_liveText = gtk_entry_get_text(GTK_ENTRY(e));
        peer->m_client->PeerEditChanged(peer->m_editRow, peer->m_editColumn, peer->m_liveText.c_str());
      }), this);
      g_signal_connect(editable, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
        if (e->keyval == GDK_KEY_Escape) static_cast<LGtkListPeer*>(self)->m_escaped = true;
        return FALSE;
      }), this);
    }
    g_signal_connect(editable, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
      auto* peer = static_cast<LGtkListPeer*>(self);
      if (peer->m_editor == GTK_CELL_EDITABLE(w)) peer->m_editor = nullptr;
    }), this);
  }

  // GTK cancels a cell edit when the editor loses the focus; the model ends an edit that way
  // with the text typed, as it does for any field, and cancels only on Escape.
  void Edited(GtkCellRenderer*, const char*, const char* text, bool commit) {
    if (!m_editing) return;
    m_editing = false;
    if (m_editor) g_signal_handlers_disconnect_by_data(m_editor, this);
    m_editor = nullptr;
    if (!commit && !m_escaped) {
      commit = true;
      text = m_liveText.c_str();
    }
    std::string final = text ? text : "";
    m_client->PeerEditEnded(m_editRow, m_editColumn, final.c_str(), commit);
  }

  LListPeerClient* m_client;
  GtkWidget* m_scrolled;
  GtkWidget* m_tree;
  LViewPeer* m_view;
  QmListModel* m_model = nullptr;
  std::vector<LListColumnLayout> m_specs;
  std::vector<std::string> m_titles;
  std::vector<GtkTreeViewColumn*> m_columns;
  std::vector<GtkCellRenderer*> m_renderers;
  bool m_updating = false;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  bool m_editing = false;
  bool m_escaped = false;
  int m_pressRow = -1;  // the row of a left press that may start a row drag
  int m_buttonRow = -1, m_buttonColumn = -1;  // the button cell a press tracks
  double m_pressX = 0, m_pressY = 0;
  bool m_dragging = false;
  GdkSeat* m_grabSeat = nullptr;  // the seat the row area grabbed for the list's own drag
  double m_dropX = 0, m_dropY = 0;
  guint m_dropSource = 0;  // the pending report of a drop
  guint m_movedSource = 0;  // the pending report of a column moved
  guint m_describeSource = 0;  // the headers' pending descriptions of the sort
  double m_pendingScrollY = -1;
  QmCellContext m_context;
  bool m_cellListOpen = false;  // a cell's list is open
  int m_cellListRow = -1, m_cellListColumn = -1, m_cellListChosen = -1;
  std::string m_emptyText;
  GtkCssProvider* m_background = nullptr;  // the list's own background, once one was set  // the scroll position a reload is to restore (-1: none)
  std::string m_liveText;
  int m_editRow = -1, m_editColumn = -1;
  GtkCellEditable* m_editor = nullptr;
  GtkCellRenderer* m_expander = nullptr;  // the triangles of a tree's hierarchy column
  GtkCellRenderer* m_checkRenderer = nullptr;  // the check boxes in a tree's cells
  static constexpr int kTreeIndent = 16;
};

// ---- The choice peer -----------------------------------------------------------------------

class LGtkChoicePeer : public LChoicePeer {
 public:
  LGtkChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame) : m_client(client) {
    m_store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_BOOLEAN);
    if (comboBox) {
      m_combo = gtk_combo_box_new_with_model_and_entry(GTK_TREE_MODEL(m_store));
      gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(m_combo), 0);
      m_entry = gtk_bin_get_child(GTK_BIN(m_combo));
      // The model's frame gives the width: GTK's minimum for an entry (150 pixels) would widen
      // a narrow combo box past its frame, its arrow under the control at its right.
      gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
      // Tab goes from the entry to the next control: the arrow beside it opens the list by the
      // mouse or by Alt+Down, as a text field's own menu does, and is no stop of its own.
      PassOverArrow(m_combo);
      g_signal_connect(m_entry, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
        auto* peer = static_cast<LGtkChoicePeer*>(self);
        if (!peer->m_updating) peer->m_client->PeerChoiceTextEdited(gtk_entry_get_text(GTK_ENTRY(e)));
      }), this);
    } else {
      m_combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(m_store));
      // The model's frame gives the width: the shown entry is not measured against every entry
      // of the list at each layout (a list of thousands of names took a good part of a window's
      // first layout).
      if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(m_combo)); shown && GTK_IS_CELL_VIEW(shown))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
      // An entry's image, when it has one, then its title in its own font, when it has one.
      GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
      gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(m_combo), image, FALSE);
      gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(m_combo), image, +[](GtkCellLayout*, GtkCellRenderer* r,
                                                                             GtkTreeModel* m, GtkTreeIter* iter, gpointer self) {
        cairo_surface_t* surface = static_cast<LGtkChoicePeer*>(self)->StyleOf(m, iter, nullptr);
        g_object_set(r, "surface", surface, "visible", surface != nullptr, nullptr);
      }, this, nullptr);
      GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
      g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
      gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(m_combo), renderer, TRUE);
      gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(m_combo), renderer, "text", 0);
      gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(m_combo), renderer, +[](GtkCellLayout*, GtkCellRenderer* r,
                                                                                GtkTreeModel* m, GtkTreeIter* iter, gpointer self) {
        const char* font = nullptr;
        static_cast<LGtkChoicePeer*>(self)->StyleOf(m, iter, &font);
        g_object_set(r, "family", font && *font ? font : nullptr, "family-set", font && *font, nullptr);
      }, this, nullptr);
    }
    gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(m_combo), +[](GtkTreeModel* m, GtkTreeIter* iter, gpointer) -> gboolean {
      gboolean separator = FALSE;
      gtk_tree_model_get(m, iter, 1, &separator, -1);
      return separator;
    }, nullptr, nullptr);
    g_signal_connect(m_combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer self) {
      auto* peer = static_cast<LGtkChoicePeer*>(self);
      int active = gtk_combo_box_get_active(c);
      if (!peer->m_updating && active >= 0) peer->m_client->PeerChoiceChosen(active);
    }), this);
    g_signal_connect(m_combo, "notify::popup-shown", G_CALLBACK(+[](GObject* c, GParamSpec*, gpointer self) {
      gboolean shown = FALSE;
      g_object_get(c, "popup-shown", &shown, nullptr);
      static_cast<LGtkChoicePeer*>(self)->m_client->PeerChoicePopup(shown);
    }), this);
    LGtkUseCompactStyle(m_combo);
    m_view = LGtkWrapWidget(m_combo, frame);
  }
  // The toggle button inside a combo box (at any depth) takes no focus.
  static void PassOverArrow(GtkWidget* widget) {
    if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
    if (GTK_IS_CONTAINER(widget) && !GTK_IS_ENTRY(widget))
      gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { PassOverArrow(child); }, nullptr);
  }
  ~LGtkChoicePeer() override {
    g_signal_handlers_disconnect_by_data(m_combo, this);
    if (m_entry) g_signal_handlers_disconnect_by_data(m_entry, this);
    g_object_unref(m_store);
  }
  LViewPeer* View() override { return m_view; }
  void SetEntries(const char* const* titles, const bool* separators, int count) override {
    m_updating = true;
    m_fonts.clear();
    m_images.clear();
    // GTK makes the button of an emptied list insensitive, which takes the keyboard focus from
    // it: while the list is filled again the button stays sensitive, and keeps the focus.
    GtkComboBox* box = GTK_COMBO_BOX(m_combo);
    const GtkSensitivityType sensitivity = gtk_combo_box_get_button_sensitivity(box);
    gtk_combo_box_set_button_sensitivity(box, GTK_SENSITIVITY_ON);
    gtk_list_store_clear(m_store);
    for (int i = 0; i < count; ++i)
      gtk_list_store_insert_with_values(m_store, nullptr, -1, 0, titles[i], 1, separators[i], -1);
    gtk_combo_box_set_button_sensitivity(box, sensitivity);
    m_updating = false;
  }
  void SetEntryStyles(const char* const* fonts, cairo_surface_t* const* images, int count) override {
    m_fonts.clear();
    for (int i = 0; i < count; ++i) m_fonts.push_back(fonts[i] ? fonts[i] : "");
    m_images.assign(images, images + count);
    gtk_widget_queue_draw(m_combo);
  }
  // The image of the entry at iter, and its font.
  cairo_surface_t* StyleOf(GtkTreeModel* model, GtkTreeIter* iter, const char** font) {
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    int at = path ? gtk_tree_path_get_indices(path)[0] : -1;
    if (path) gtk_tree_path_free(path);
    bool known = at >= 0 && at < static_cast<int>(m_fonts.size());
    if (font) *font = known ? m_fonts[at].c_str() : nullptr;
    return known ? m_images[at] : nullptr;
  }
  void SetChosen(int position, const char*) override {
    m_updating = true;
    gtk_combo_box_set_active(GTK_COMBO_BOX(m_combo), position);
    m_updating = false;
  }
  void SetChoiceText(const char* utf8) override {
    if (!m_entry) return;
    m_updating = true;
    if (strcmp(gtk_entry_get_text(GTK_ENTRY(m_entry)), utf8 ? utf8 : "") != 0)
      gtk_entry_set_text(GTK_ENTRY(m_entry), utf8 ? utf8 : "");
    m_updating = false;
  }
  void SetChoiceEnabled(bool enabled) override { gtk_widget_set_sensitive(m_combo, enabled); }

 private:
  LChoicePeerClient* m_client;
  GtkListStore* m_store;
  GtkWidget* m_combo;
  GtkWidget* m_entry = nullptr;
  LViewPeer* m_view;
  bool m_updating = false;
  std::vector<std::string> m_fonts;        // per entry, "" for the theme's
  std::vector<cairo_surface_t*> m_images;  // per entry, the model's
};

}  // namespace

LListPeer* LGtkCreateListPeer(LListPeerClient* client, const LPointRect& frame) {
  return new LGtkListPeer(client, frame);
}

LChoicePeer* LGtkCreateChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame) {
  return new LGtkChoicePeer(comboBox, client, frame);
}

GtkWidget* LGtkListTreeView(LListPeer* peer) { return peer ? static_cast<LGtkListPeer*>(peer)->TreeView() : nullptr; }

GtkWidget* LGtkListEditor(LListPeer* peer) {
  GtkCellEditable* editor = peer ? static_cast<LGtkListPeer*>(peer)->Editor() : nullptr;
  return editor ? GTK_WIDGET(editor) : nullptr;
}
