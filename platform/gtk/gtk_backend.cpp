// The GTK 3 backend: the view container widget (QmViewBox) first, then the view and window peers,
// text metrics and the keyboard layout, then the run loop, timers, modal loops and screens.
#include "platform/gtk/gtk_backend.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/backend/choice_peer.h"
#include "platform/backend/keyboard_tables.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/mnemonics.h"
#include "platform/backend/tab_strip_peer.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/gtk/gtk_drag_drop.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/gtk/gtk_paint_view.h"
#include "platform/gtk/gtk_text_views.h"

class LGtkViewPeer;

namespace {
// The text as GTK's mnemonic labels take it: each '_' doubled, one before the mnemonic letter at
// the byte offset (-1: none).
std::string UnderlinedText(const std::string& text, int mnemonic) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<int>(i) == mnemonic) out += '_';
    if (text[i] == '_') out += '_';
    out += text[i];
  }
  return out;
}
}  // namespace

// ---- QmViewBox: places each child at its model frame ----------------------------------------

struct QmViewBox {
  GtkContainer parent;
  GList* children;  // GtkWidget*, in stacking order
};
struct QmViewBoxClass {
  GtkContainerClass parent_class;
};

G_DEFINE_TYPE(QmViewBox, qm_view_box, GTK_TYPE_CONTAINER)

namespace {
const char kPeerKey[] = "qm-view-peer";
LGtkViewPeer* PeerOfWidget(GtkWidget* w) {
  return static_cast<LGtkViewPeer*>(g_object_get_data(G_OBJECT(w), kPeerKey));
}
}  // namespace

// One peer class serves plain views (a QmViewBox) and native controls: the box places any child
// whose widget carries a peer at that peer's frame.
class LGtkViewPeer : public LControlPeer {
 public:
  explicit LGtkViewPeer(const LPointRect& frame)
      : LGtkViewPeer(frame, GTK_WIDGET(g_object_new(qm_view_box_get_type(), nullptr))) {}
  LGtkViewPeer(LControlKind kind, LControlPeerClient* client, const LPointRect& frame)
      : LGtkViewPeer(frame, NewControlWidget(kind, client)) {
    m_isControl = true;
    // The model gives each control its height (a text input is 21 points): the theme's minimum
    // heights and vertical padding must not make the control taller than its frame.
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_widget), CompactStyle(),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    m_kind = kind;
    m_client = client;
    if (kind == kLControlStaticText) ShowLabelLines();
    if (kind == kLControlRadioButton) {
      // A radio button cannot be switched off alone: switching on a partner nobody sees does it.
      m_radioPartner = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(m_widget));
      g_object_ref_sink(m_radioPartner);
    }
    bool isInput = kind == kLControlTextInput || kind == kLControlPasswordInput;
    bool isButton = kind == kLControlPushButton || kind == kLControlCheckBox || kind == kLControlRadioButton;
    if (isInput) {
      g_signal_connect(m_widget, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
        auto* peer = static_cast<LGtkViewPeer*>(self);
        if (!peer->m_updating) peer->m_client->PeerTextEdited(gtk_entry_get_text(GTK_ENTRY(e)));
      }), this);
      g_signal_connect(m_widget, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<LGtkViewPeer*>(self)->m_client->PeerInputFocused();
        return FALSE;
      }), this);
      g_signal_connect(m_widget, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
        if (e->type == GDK_BUTTON_PRESS && e->button == 1) static_cast<LGtkViewPeer*>(self)->m_client->PeerInputPressed();
        return FALSE;
      }), this);
      // GTK hides the placeholder of a focused entry; the prompt stays until a character is typed.
      g_signal_connect_after(m_widget, "draw", G_CALLBACK(DrawPromptWhileFocused), nullptr);
    }
    if (isButton)
      g_signal_connect(m_widget, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
        if (e->type == GDK_BUTTON_PRESS && e->button == 1) static_cast<LGtkViewPeer*>(self)->m_client->PeerButtonPressed(e->x, e->y);
        return FALSE;
      }), this);
    if (kind == kLControlSlider) {
      g_signal_connect(m_widget, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer self) {
        auto* peer = static_cast<LGtkViewPeer*>(self);
        if (!peer->m_updating) peer->m_client->PeerSliderMoved(gtk_range_get_value(r));
      }), this);
      g_signal_connect(m_widget, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
        if (e->type == GDK_BUTTON_PRESS && e->button == 1) static_cast<LGtkViewPeer*>(self)->m_client->PeerSliderTracking(true);
        return FALSE;
      }), this);
      g_signal_connect(m_widget, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
        if (e->button == 1) static_cast<LGtkViewPeer*>(self)->m_client->PeerSliderTracking(false);
        return FALSE;
      }), this);
    }
    if (kind == kLControlScrollBar) {
      if (frame.width > frame.height) gtk_orientable_set_orientation(GTK_ORIENTABLE(m_widget), GTK_ORIENTATION_HORIZONTAL);
      g_signal_connect(m_widget, "change-value", G_CALLBACK(OnScrollerChange), this);
    }
    if (isButton)
      g_signal_connect(m_widget, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
        auto* peer = static_cast<LGtkViewPeer*>(self);
        if (peer->m_updating) return;
        // A radio button that another of its group switched off on its way on was not clicked.
        if (peer->m_radioPartner && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
        // The model owns the state: put back what it last set, then let it decide.
        if (peer->m_radioPartner)
          peer->ShowGroupState();
        else
          peer->ShowState();
        peer->m_client->PeerClicked();
      }), this);
  }
  ~LGtkViewPeer() override {
    StopPulse();
    if (m_kind == kLControlPaintView || m_kind == kLControlScrollView) LGtkUnwireView(m_widget);
    RemoveFromParent();
    if (m_isControl) g_signal_handlers_disconnect_by_data(m_widget, this);
    g_object_set_data(G_OBJECT(m_widget), kPeerKey, nullptr);
    g_object_unref(m_widget);
    if (m_radioPartner) g_object_unref(m_radioPartner);
    if (m_background) g_object_unref(m_background);
  }
  void SetFrame(const LPointRect& frame) override {
    m_frame = frame;
    if (m_kind == kLControlStaticText) ShowLabelLines();
    if (m_kind == kLControlScrollBar)
      gtk_orientable_set_orientation(GTK_ORIENTABLE(m_widget), frame.width > frame.height ? GTK_ORIENTATION_HORIZONTAL
                                                                                           : GTK_ORIENTATION_VERTICAL);
    LGtkFitDocument(m_widget, frame);
    if (GtkWidget* parent = gtk_widget_get_parent(m_widget)) gtk_widget_queue_resize(parent);
  }
  void SetHidden(bool hidden) override { gtk_widget_set_visible(m_widget, !hidden); }
  void SetButtonLook(int look) override {
    if (!GTK_IS_BUTTON(m_widget)) return;
    m_look = look;
    ShowRelief();
    GtkStyleContext* style = gtk_widget_get_style_context(m_widget);
    if (look == 2) gtk_style_context_add_class(style, "circular");
    else gtk_style_context_remove_class(style, "circular");
    if (m_kind == kLControlPushButton && !m_imageAlone) gtk_button_set_label(GTK_BUTTON(m_widget), ShownButtonText().c_str());
  }
  // The round help button draws a question mark where its model gives it no title. Buttons take
  // their labels with GTK's underline marks (the mnemonic).
  std::string ShownButtonText() const { return m_look == 2 && m_buttonText.empty() ? "?" : Underlined(m_buttonText); }
  std::string Underlined(const std::string& text) const { return UnderlinedText(text, m_mnemonic); }
  void SetMnemonic(int offset) override {
    m_mnemonic = offset;
    if (m_kind == kLControlStaticText || m_kind == kLControlCheckBox || m_kind == kLControlRadioButton ||
        m_kind == kLControlPushButton)
      SetText(m_kind == kLControlPushButton ? m_buttonText.c_str() : m_plainText.c_str());
  }
  // A field label's mnemonic moves the focus into its field: the nearest control at its right on
  // the same line that takes the focus, else the first after it in the order the model made them.
  static gboolean OnLabelMnemonic(GtkWidget* label, gboolean, gpointer) {
    GtkWidget* parent = gtk_widget_get_parent(label);
    if (!parent || !GTK_IS_CONTAINER(parent)) return FALSE;
    GtkAllocation l;
    gtk_widget_get_allocation(label, &l);
    GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
    std::vector<GtkWidget*> order;  // the label's line first, nearest first; then the rest in order
    std::vector<std::pair<int, GtkWidget*>> line;
    bool after = false;
    for (GList* c = children; c; c = c->next) {
      GtkWidget* child = GTK_WIDGET(c->data);
      if (child == label) {
        after = true;
        continue;
      }
      if (!gtk_widget_is_drawable(child) || !gtk_widget_is_sensitive(child) || GTK_IS_LABEL(child)) continue;
      GtkAllocation a;
      gtk_widget_get_allocation(child, &a);
      const int middle = a.y + a.height / 2;
      if (a.x >= l.x + l.width / 2 && middle >= l.y && middle < l.y + l.height)
        line.emplace_back(a.x - l.x, child);
      else if (after)
        order.push_back(child);
    }
    g_list_free(children);
    std::stable_sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = line.size(); i-- > 0;) order.insert(order.begin(), line[i].second);
    for (GtkWidget* child : order)
      if (gtk_widget_child_focus(child, GTK_DIR_TAB_FORWARD)) break;
    return TRUE;
  }
  void SetBorderOnHover(bool on) override {
    m_borderOnHover = on;
    if (GTK_IS_BUTTON(m_widget)) ShowRelief();
  }
  void SetToolTip(const char* utf8) override {
    gtk_widget_set_tooltip_text(m_widget, utf8 && *utf8 ? utf8 : nullptr);
  }
  void SetAccessible(AccessibleRole role, const char* name) override {
    AtkObject* accessible = gtk_widget_get_accessible(m_widget);
    if (!accessible) return;
    if (role == kLAccessibleDateEditor) atk_object_set_role(accessible, ATK_ROLE_DATE_EDITOR);
    atk_object_set_name(accessible, name ? name : "");
  }
  void SetDropClient(LControlPeerClient* client) override { LGtkSetDropClient(m_widget, client); }
  bool BeginDrag(const char* type, LDragSourcePeerClient* source) override { return LGtkBeginDrag(m_widget, type, source); }
  void CancelDrag(LDragSourcePeerClient* source) override { LGtkCancelDrag(m_widget, source); }
  void SetScroller(double value, double knobProportion) override {
    if (m_kind != kLControlScrollBar) return;
    // The adjustment runs from 0 to 1 with the knob as its page, so its value ends at 1 - page.
    const double page = std::clamp(knobProportion, 0.0, 1.0);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(m_widget));
    gtk_adjustment_configure(adjustment, std::clamp(value, 0.0, 1.0) * (1 - page), 0, 1, std::max(page / 10, 0.01),
                             std::max(page, 0.01), page);
  }
  // The user scrolled: GTK's kind of scroll becomes the part used, its value the knob's place.
  static gboolean OnScrollerChange(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer self) {
    auto* peer = static_cast<LGtkViewPeer*>(self);
    int part = kLScrollerKnob;
    switch (scroll) {
      case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_LEFT: part = kLScrollerDecrementLine; break;
      case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: case GTK_SCROLL_STEP_RIGHT: part = kLScrollerIncrementLine; break;
      case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_LEFT: part = kLScrollerDecrementPage; break;
      case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: case GTK_SCROLL_PAGE_RIGHT: part = kLScrollerIncrementPage; break;
      default: break;
    }
    GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
    const double travel = 1 - gtk_adjustment_get_page_size(adjustment);
    const double place = travel > 0 ? std::clamp(value / travel, 0.0, 1.0) : 0;
    peer->m_client->PeerScrollerMoved(place, part);
    return FALSE;  // GTK moves the knob as asked
  }
  void SetSlider(double minimum, double maximum, double value, int tickMarks) override {
    if (m_kind != kLControlSlider) return;
    m_updating = true;
    gtk_range_set_range(GTK_RANGE(m_widget), minimum, maximum > minimum ? maximum : minimum + 1);
    gtk_range_set_value(GTK_RANGE(m_widget), value);
    gtk_scale_clear_marks(GTK_SCALE(m_widget));
    for (int i = 0; i < tickMarks && maximum > minimum; ++i)
      gtk_scale_add_mark(GTK_SCALE(m_widget), minimum + (maximum - minimum) * i / std::max(1, tickMarks - 1),
                         GTK_POS_BOTTOM, nullptr);
    m_updating = false;
  }
  void AddChild(LViewPeer* child) override {
    if (m_isControl) return;  // controls hold no children
    auto* peer = static_cast<LGtkViewPeer*>(child);
    GtkWidget* w = peer->m_widget;
    child->RemoveFromParent();
    gtk_container_add(GTK_CONTAINER(m_widget), w);
    if (peer->m_radioPartner) peer->JoinSiblingRadios();
  }
  // The radio buttons of one view are one group on the screen too, as they are in the model: Tab
  // stops once in the group (at the button that is on) and the arrows move through it, switching
  // on the button they reach. The hidden partners join as well, so any of them switches all off.
  void JoinSiblingRadios() {
    m_updating = true;
    gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_widget), nullptr);
    gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_radioPartner), GTK_RADIO_BUTTON(m_widget));
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    GList* siblings = parent && GTK_IS_CONTAINER(parent) ? gtk_container_get_children(GTK_CONTAINER(parent)) : nullptr;
    for (GList* l = siblings; l; l = l->next) {
      LGtkViewPeer* other = PeerOfWidget(GTK_WIDGET(l->data));
      if (!other || other == this || !other->m_radioPartner) continue;
      gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_widget), GTK_RADIO_BUTTON(other->m_widget));
      gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_radioPartner), GTK_RADIO_BUTTON(other->m_widget));
      break;
    }
    g_list_free(siblings);
    m_updating = false;
    ShowGroupState();
  }
  // The group shows the one button the model has on, or none.
  void ShowGroupState() {
    LGtkViewPeer* on = nullptr;
    LGtkViewPeer* shown = nullptr;
    for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(m_widget)); l; l = l->next) {
      LGtkViewPeer* member = PeerOfWidget(GTK_WIDGET(l->data));
      if (!member) continue;
      if (member->m_state == 1 && !on) on = member;
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(member->m_widget))) shown = member;
    }
    if (LGtkViewPeer* member = on ? on : shown) member->ShowState();
  }
  void RemoveFromParent() override {
    if (GtkWidget* parent = gtk_widget_get_parent(m_widget))
      gtk_container_remove(GTK_CONTAINER(parent), m_widget);
  }
  void SetNeedsDisplay() override { gtk_widget_queue_draw(m_widget); }
  void Focus() override {
    // A text view's text takes the focus, not the scroller around it.
    GtkWidget* target = m_kind == kLControlTextView ? LGtkTextViewOf(m_widget) : m_widget;
    if (!target || gtk_widget_has_focus(target)) return;
    if (!gtk_widget_get_can_focus(target)) {
      // A pull-down (a combo box around its button) takes the focus in its first control.
      GtkWidget* toplevel = gtk_widget_get_toplevel(target);
      GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
      if (GTK_IS_COMBO_BOX(target) && !(focus && gtk_widget_is_ancestor(focus, target)))
        (void)gtk_widget_child_focus(target, GTK_DIR_TAB_FORWARD);
      return;
    }
    // A scroll view's document that takes the focus itself would be scrolled to its top (the
    // viewport shows its focused child from the start): it keeps its position.
    GtkWidget* parent = gtk_widget_get_parent(target);
    if (!parent || !GTK_IS_VIEWPORT(parent)) {
      gtk_widget_grab_focus(target);
      return;
    }
    GtkAdjustment* h = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(parent));
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(parent));
    const double x = h ? gtk_adjustment_get_value(h) : 0, y = v ? gtk_adjustment_get_value(v) : 0;
    gtk_widget_grab_focus(target);
    if (h) gtk_adjustment_set_value(h, x);
    if (v) gtk_adjustment_set_value(v, y);
  }
  void SetTakesFocus(bool takes) override { gtk_widget_set_can_focus(m_widget, takes); }
  void SetPaintClient(LControlPeerClient* client) override {
    m_paintClient = m_isControl ? nullptr : client;
    gtk_widget_queue_draw(m_widget);
  }
  LControlPeerClient* PaintClient() const { return m_paintClient; }
  LPointRect ShownFrame() override {
    GtkAllocation a;
    gtk_widget_get_allocation(m_widget, &a);
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    if (parent && !GTK_IS_WINDOW(parent)) {
      GtkAllocation p;
      gtk_widget_get_allocation(parent, &p);
      a.x -= p.x;
      a.y -= p.y;
    }
    return {double(a.x), double(a.y), double(a.width), double(a.height)};
  }
  void SetText(const char* utf8) override {
    if (!m_isControl) return;
    const char* text = utf8 ? utf8 : "";
    m_updating = true;
    if (m_kind == kLControlStaticText || m_kind == kLControlCheckBox || m_kind == kLControlRadioButton)
      m_plainText = text;
    switch (m_kind) {
      case kLControlStaticText: ShowLabelText(); break;
      case kLControlTextInput:
      case kLControlPasswordInput: gtk_entry_set_text(GTK_ENTRY(m_widget), text); break;
      case kLControlGroupBox: gtk_frame_set_label(GTK_FRAME(m_widget), *text ? text : nullptr); break;
      case kLControlPushButton:
        m_buttonText = text;
        if (!m_imageAlone) gtk_button_set_label(GTK_BUTTON(m_widget), ShownButtonText().c_str());
        ShowButtonAlignment();
        break;
      case kLControlCheckBox:
      case kLControlRadioButton: gtk_button_set_label(GTK_BUTTON(m_widget), Underlined(m_plainText).c_str()); break;
      case kLControlTextView: LGtkTextViewSetText(m_widget, text); break;
      case kLControlHyperlink: LGtkHyperlinkSetText(m_widget, text); break;
      default: break;  // separators, bars and images show no text
    }
    if (m_hasFont || m_hasTextColor) ShowTextAttributes();
    m_updating = false;
  }
  void SetState(int state) override {
    m_state = state;
    ShowState();
  }
  void SetEnabled(bool enabled) override { gtk_widget_set_sensitive(m_widget, enabled); }
  void SetPlaceholder(const char* utf8) override {
    if (GTK_IS_ENTRY(m_widget)) gtk_entry_set_placeholder_text(GTK_ENTRY(m_widget), utf8 ? utf8 : "");
    if (m_kind == kLControlTextView) LGtkTextViewSetPlaceholder(m_widget, utf8);
  }
  void SetEditable(bool editable) override {
    if (GTK_IS_ENTRY(m_widget)) gtk_editable_set_editable(GTK_EDITABLE(m_widget), editable);
    if (m_kind == kLControlTextView) LGtkTextViewSetEditable(m_widget, editable);
  }
  void SetDefaultButton(bool isDefault) override {
    if (m_kind != kLControlPushButton) return;
    gtk_widget_set_can_default(m_widget, isDefault);
    if (isDefault && gtk_widget_get_toplevel(m_widget) != m_widget) gtk_widget_grab_default(m_widget);
    GtkStyleContext* style = gtk_widget_get_style_context(m_widget);
    if (isDefault)
      gtk_style_context_add_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
    else
      gtk_style_context_remove_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
  }
  void SetProgress(double value, bool indeterminate) override {
    if (m_kind != kLControlProgressBar) return;
    if (indeterminate) {
      if (!m_pulse)
        m_pulse = g_timeout_add(100, +[](gpointer bar) -> gboolean {
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
          return G_SOURCE_CONTINUE;
        }, m_widget);
    } else {
      StopPulse();
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_widget), value / 100.0);
    }
  }

  // Owner-drawn and scroll views (platform/gtk/gtk_paint_view.cpp).
  bool PointerInside() override { return LGtkPointerInside(m_widget); }
  void SetDocument(LViewPeer* document) override {
    auto* d = static_cast<LGtkViewPeer*>(document);
    if (d) LGtkScrollSetDocument(m_widget, d->m_widget, d->m_frame);
  }
  void SetScrollPosition(double x, double y) override { LGtkScrollSetPosition(m_widget, x, y); }
  void SetScrollers(LScrollers scrollers) override {
    if (m_kind == kLControlTextView)
      LGtkTextViewSetScrollers(m_widget, scrollers);
    else
      LGtkScrollSetScrollers(m_widget, scrollers);
  }
  // Text views and hyperlinks (gtk_text_views.cpp).
  void SetAlignment(int alignment) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetAlignment(m_widget, alignment);
    if (m_kind == kLControlHyperlink) LGtkHyperlinkSetAlignment(m_widget, alignment);
    if (m_kind == kLControlPushButton) {
      m_buttonAlignment = alignment;
      ShowButtonAlignment();
    }
  }
  void SetButtonImage(const char* path, int position) override {
    if (!GTK_IS_BUTTON(m_widget)) return;
    GtkButton* button = GTK_BUTTON(m_widget);
    m_imageAlone = false;
    if (!path || !*path || position == 0) {
      gtk_button_set_image(button, nullptr);
    } else {
      gtk_button_set_image(button, gtk_image_new_from_file(path));
      gtk_button_set_always_show_image(button, TRUE);
      gtk_button_set_image_position(button, position == 3 ? GTK_POS_TOP : GTK_POS_LEFT);
      m_imageAlone = position == 1;
    }
    m_updating = true;
    gtk_button_set_label(button, m_imageAlone ? nullptr : ShownButtonText().c_str());
    m_updating = false;
    ShowButtonAlignment();
    if (m_hasFont || m_hasTextColor) ShowTextAttributes();
  }
  void SetImageFile(const char* path, double widthPt, double heightPt) override {
    if (!GTK_IS_IMAGE(m_widget)) return;
    GtkImage* image = GTK_IMAGE(m_widget);
    const int scale = gtk_widget_get_scale_factor(m_widget);
    GdkPixbuf* picture = path && *path && widthPt >= 1 && heightPt >= 1
                             ? gdk_pixbuf_new_from_file_at_size(path, int(widthPt * scale), int(heightPt * scale), nullptr)
                             : nullptr;
    if (!picture) {
      gtk_image_clear(image);
      return;
    }
    // A surface of the screen's scale keeps the picture sharp on a scale-2 screen.
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(picture, scale, nullptr);
    gtk_image_set_from_surface(image, surface);
    cairo_surface_destroy(surface);
    g_object_unref(picture);
  }
  void SetBordered(bool bordered) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetBordered(m_widget, bordered);
  }
  void SetWraps(bool wraps) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetWraps(m_widget, wraps);
  }
  void SetSingleLine(bool singleLine) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetSingleLine(m_widget, singleLine);
  }
  void SetRichText(const LRichText& text) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetRichText(m_widget, text);
  }
  void SetSelection(size_t start, size_t end) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetSelection(m_widget, start, end);
  }
  void SetSelectionLook(SelectionLook look) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetSelectionLook(m_widget, look);
  }
  void SetMargins(double left, double right) override {
    if (m_kind == kLControlTextView) LGtkTextViewSetMargins(m_widget, left, right);
  }
  void SetLinkStyle(const double rgb[3], bool underline) override {
    if (m_kind == kLControlHyperlink) LGtkHyperlinkSetStyle(m_widget, rgb, underline);
  }

  void SetFont(const LControlFontStyle& font) override {
    m_fontFamily = font.family ? font.family : "";
    m_font = font;
    m_font.family = m_fontFamily.c_str();
    m_hasFont = true;
    ShowTextAttributes();
    if (m_kind == kLControlStaticText) ShowLabelLines();
  }
  void SetTextColor(const double* rgb) override {
    m_hasTextColor = rgb != nullptr;
    for (int i = 0; rgb && i < 3; ++i) m_textColor[i] = rgb[i];
    ShowTextAttributes();
  }
  void SetBackgroundColor(const double* rgb) override {
    GtkStyleContext* style = gtk_widget_get_style_context(m_widget);
    if (m_background) {
      gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m_background));
      g_clear_object(&m_background);
    }
    if (!rgb) return;
    char css[128];
    snprintf(css, sizeof css, "* { background-color: rgb(%d,%d,%d); }", static_cast<int>(std::lround(rgb[0] * 255)),
             static_cast<int>(std::lround(rgb[1] * 255)), static_cast<int>(std::lround(rgb[2] * 255)));
    m_background = gtk_css_provider_new();
    gtk_css_provider_load_from_data(m_background, css, -1, nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m_background), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }

  const LPointRect& Frame() const { return m_frame; }
  GtkWidget* Widget() const { return m_widget; }

 private:
  friend LViewPeer* LGtkWrapWidget(GtkWidget* widget, const LPointRect& frame);
  friend void LGtkUseCompactStyle(GtkWidget* widget);
  LGtkViewPeer(const LPointRect& frame, GtkWidget* widget) : m_frame(frame), m_widget(widget) {
    g_object_ref_sink(m_widget);
    g_object_set_data(G_OBJECT(m_widget), kPeerKey, this);
    gtk_widget_show(m_widget);
  }
  // Draws the placeholder of a focused empty entry where its text starts, in light grey.
  static gboolean DrawPromptWhileFocused(GtkWidget* w, cairo_t* cr, gpointer) {
    const char* prompt = gtk_entry_get_placeholder_text(GTK_ENTRY(w));
    if (!prompt || !*prompt || !gtk_widget_has_focus(w) || gtk_entry_get_text_length(GTK_ENTRY(w)) > 0) return FALSE;
    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(GTK_ENTRY(w), &x, &y);  // widget coordinates, as cr's
    LGtkDrawPrompt(w, cr, prompt, x, y);
    return FALSE;
  }
  static GtkStyleProvider* CompactStyle() {
    static GtkCssProvider* provider = [] {
      GtkCssProvider* p = gtk_css_provider_new();
      gtk_css_provider_load_from_data(p,
                                      "entry, button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
                                      "progressbar trough, progressbar progress { min-height: 0; }\n",
                                      -1, nullptr);
      return p;
    }();
    return GTK_STYLE_PROVIDER(provider);
  }
  static GtkWidget* NewControlWidget(LControlKind kind, LControlPeerClient* client) {
    switch (kind) {
      case kLControlPaintView: return LGtkNewPaintArea(client);
      case kLControlScrollView: return LGtkNewScrolledWindow(client);
      case kLControlPushButton: return gtk_button_new_with_mnemonic("");
      case kLControlCheckBox: return gtk_check_button_new_with_mnemonic("");
      case kLControlRadioButton: return gtk_radio_button_new_with_mnemonic(nullptr, "");
      case kLControlStaticText: {
        GtkWidget* label = gtk_label_new("");
        g_signal_connect(label, "mnemonic-activate", G_CALLBACK(OnLabelMnemonic), nullptr);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        // A text wider than its frame is cut with an ellipsis instead of widening the label.
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        return label;
      }
      case kLControlTextInput:
      case kLControlPasswordInput: {
        GtkWidget* entry = gtk_entry_new();
        // The model's frame gives the width: no minimum of GTK's own makes the entry wider.
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        if (kind == kLControlTextInput) return entry;
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
        return entry;
      }
      case kLControlGroupBox: return gtk_frame_new(nullptr);
      case kLControlSeparator: return gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      case kLControlProgressBar: return gtk_progress_bar_new();
      case kLControlSlider: {
        GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        return scale;
      }
      case kLControlScrollBar: return gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
      case kLControlImage: return gtk_image_new();
      case kLControlTextView: return LGtkNewTextView(client);
      case kLControlHyperlink: return LGtkNewHyperlink(client);
    }
    return gtk_label_new("");
  }
  // A static text wraps at blanks into as many lines as its frame is high, the last one cut with
  // an ellipsis; a frame of one line shows one line cut so. A text of several lines of its own
  // shows no more of them than the frame holds, so the label never grows past its frame.
  void ShowLabelLines() {
    if (!GTK_IS_LABEL(m_widget)) return;
    PangoFontDescription* font = pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(m_widget)));
    if (m_font.points > 0) pango_font_description_set_size(font, static_cast<gint>(std::lround(m_font.points * PANGO_SCALE)));
    PangoFontMetrics* metrics = pango_context_get_metrics(gtk_widget_get_pango_context(m_widget), font, nullptr);
    const double line = static_cast<double>(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(font);
    // A frame a little short of whole lines (the model's line height is its own) still holds them.
    const int lines = line > 0 ? std::max(1, static_cast<int>(m_frame.height / line + 0.15)) : 1;
    if (lines == m_labelLines) return;
    m_labelLines = lines;
    GtkLabel* label = GTK_LABEL(m_widget);
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    ShowLabelText();
  }
  // The static text in its label: GTK limits each paragraph (the parts between line ends) to the
  // label's lines, so a text of more paragraphs than the frame has lines shows its first ones
  // only, the last of them ended with an ellipsis, and each shown paragraph gets an equal share
  // of the lines.
  void ShowLabelText() {
    GtkLabel* label = GTK_LABEL(m_widget);
    std::string shown = m_mnemonic >= 0 ? Underlined(m_plainText) : m_plainText;
    const int paragraphs = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), '\n'));
    const int lines = std::max(1, m_labelLines);
    if (paragraphs > lines) {
      size_t end = 0;
      for (int i = 0; i < lines; ++i) end = shown.find('\n', i == 0 ? 0 : end + 1);
      shown = shown.substr(0, end) + "\u2026";
    }
    gtk_label_set_lines(label, std::max(1, lines / std::min(paragraphs, lines)));
    if (m_mnemonic >= 0)
      gtk_label_set_text_with_mnemonic(label, shown.c_str());
    else
      gtk_label_set_text(label, shown.c_str());
    if (m_hasFont || m_hasTextColor) ShowTextAttributes();
  }
  // The label that shows the control's text: the control itself, a button's or a frame's label.
  GtkWidget* TextLabel() const {
    if (GTK_IS_LABEL(m_widget)) return m_widget;
    if (GTK_IS_FRAME(m_widget)) return gtk_frame_get_label_widget(GTK_FRAME(m_widget));
    if (GTK_IS_BUTTON(m_widget)) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(m_widget));
      return child && GTK_IS_LABEL(child) ? child : nullptr;
    }
    return nullptr;
  }
  // A flat button that shows its border only under the pointer has no relief: the theme draws
  // the border and background of such a button only while the pointer is over it (the prelight
  // state GTK sets on entering). Every other button keeps its relief.
  void ShowRelief() {
    bool flat = (m_look == 1 || m_look == 5) && m_borderOnHover;
    gtk_button_set_relief(GTK_BUTTON(m_widget), flat ? GTK_RELIEF_NONE : GTK_RELIEF_NORMAL);
  }
  // A push button's text at its left edge or centred; GTK makes the label anew with each text.
  void ShowButtonAlignment() {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(m_widget));
    if (!child) return;
    gtk_widget_set_halign(child, m_buttonAlignment == 0 ? GTK_ALIGN_START : GTK_ALIGN_CENTER);
  }
  // The font and text colour as one attribute list over the whole text.
  void ShowTextAttributes() {
    PangoAttrList* attrs = pango_attr_list_new();
    if (m_hasFont) {
      PangoFontDescription* d = pango_font_description_new();
      if (*m_font.family) pango_font_description_set_family(d, m_font.family);
      if (m_font.points > 0) pango_font_description_set_size(d, static_cast<gint>(std::lround(m_font.points * PANGO_SCALE)));
      pango_font_description_set_weight(d, m_font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_font_description_set_style(d, m_font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
      pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
      pango_font_description_free(d);
      if (m_font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (m_font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    }
    if (m_hasTextColor)
      pango_attr_list_insert(attrs, pango_attr_foreground_new(static_cast<guint16>(m_textColor[0] * 65535),
                                                              static_cast<guint16>(m_textColor[1] * 65535),
                                                              static_cast<guint16>(m_textColor[2] * 65535)));
    if (GTK_IS_ENTRY(m_widget))
      gtk_entry_set_attributes(GTK_ENTRY(m_widget), attrs);
    else if (GtkWidget* label = TextLabel())
      gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
  }
  void StopPulse() {
    if (m_pulse) g_source_remove(m_pulse);
    m_pulse = 0;
  }
  void ShowState() {
    if (m_kind != kLControlCheckBox && m_kind != kLControlRadioButton) return;
    m_updating = true;
    GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(m_widget);
    gtk_toggle_button_set_inconsistent(toggle, m_state == 2);
    // A radio button goes off by a partner of its group going on; one that is off stays so.
    if (m_radioPartner && m_state != 1) {
      if (gtk_toggle_button_get_active(toggle)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_radioPartner), TRUE);
    } else
      gtk_toggle_button_set_active(toggle, m_state == 1);
    m_updating = false;
  }

  LPointRect m_frame;
  GtkWidget* m_widget;
  bool m_isControl = false;
  LControlKind m_kind = kLControlPushButton;
  LControlPeerClient* m_client = nullptr;
  LControlPeerClient* m_paintClient = nullptr;  // a plain view's background painter
  GtkWidget* m_radioPartner = nullptr;
  int m_state = 0;
  bool m_updating = false;
  guint m_pulse = 0;  // the pulse timer of an indeterminate bar
  // The text's font and colour, shown again whenever the text's label is made anew.
  bool m_hasFont = false;
  LControlFontStyle m_font;
  std::string m_fontFamily;
  int m_labelLines = 0;  // the lines a static text's frame holds (0 until it is known)
  bool m_hasTextColor = false;
  double m_textColor[3] = {0, 0, 0};
  GtkCssProvider* m_background = nullptr;
  // Push buttons: the model's text, kept while the picture shows alone, and its alignment.
  std::string m_buttonText;
  std::string m_plainText;  // a label's, check box's or radio button's text, without underline marks
  int m_mnemonic = -1;
  bool m_imageAlone = false;
  int m_buttonAlignment = 1;
  int m_look = 0;
  bool m_borderOnHover = false;
};

static void qm_view_box_init(QmViewBox* box) {
  gtk_widget_set_has_window(GTK_WIDGET(box), FALSE);
  box->children = nullptr;
}

static void qm_view_box_add(GtkContainer* container, GtkWidget* child) {
  QmViewBox* box = reinterpret_cast<QmViewBox*>(container);
  box->children = g_list_append(box->children, child);
  gtk_widget_set_parent(child, GTK_WIDGET(container));
}

static void qm_view_box_remove(GtkContainer* container, GtkWidget* child) {
  QmViewBox* box = reinterpret_cast<QmViewBox*>(container);
  if (!g_list_find(box->children, child)) return;
  box->children = g_list_remove(box->children, child);
  gtk_widget_unparent(child);
  gtk_widget_queue_resize(GTK_WIDGET(container));
}

static void qm_view_box_forall(GtkContainer* container, gboolean, GtkCallback callback,
                               gpointer data) {
  QmViewBox* box = reinterpret_cast<QmViewBox*>(container);
  // A callback may remove the child it is given.
  GList* copy = g_list_copy(box->children);
  for (GList* l = copy; l; l = l->next) callback(GTK_WIDGET(l->data), data);
  g_list_free(copy);
}

static GType qm_view_box_child_type(GtkContainer*) { return GTK_TYPE_WIDGET; }

namespace {
struct LGtkReadingItem {
  GtkWidget* widget;
  LPointRect frame;
  size_t made;  // the order the model made it in, which breaks ties
};

// Orders the items as a page is read: the items are cut at a band of the box no item crosses,
// top to bottom first, else left to right, and each part is ordered the same way; items no cut
// parts are taken top to bottom, then left to right. A group box goes with the controls inside it,
// so that a frame is read whole before what stands beside it. Edges two points apart count as
// touching, so that a label a point higher than its field stays on the field's line.
void LGtkOrderForReading(std::vector<LGtkReadingItem>& items, size_t from, size_t to) {
  if (to - from < 2) return;
  constexpr double kSlack = 2;
  for (int vertical = 0; vertical < 2; ++vertical) {
    auto start = [&](const LGtkReadingItem& i) { return vertical ? i.frame.x : i.frame.y; };
    auto end = [&](const LGtkReadingItem& i) { return vertical ? i.frame.x + i.frame.width : i.frame.y + i.frame.height; };
    std::stable_sort(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to),
                     [&](const LGtkReadingItem& a, const LGtkReadingItem& b) { return start(a) < start(b); });
    double reach = end(items[from]);
    for (size_t k = from + 1; k < to; ++k) {
      if (start(items[k]) + kSlack >= reach) {
        LGtkOrderForReading(items, from, k);
        LGtkOrderForReading(items, k, to);
        return;
      }
      reach = std::max(reach, end(items[k]));
    }
  }
  std::stable_sort(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to),
                   [](const LGtkReadingItem& a, const LGtkReadingItem& b) {
                     return a.frame.y != b.frame.y ? a.frame.y < b.frame.y : a.frame.x < b.frame.x;
                   });
}

bool LGtkFrameHolds(const LPointRect& outer, const LPointRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height && (inner.width < outer.width || inner.height < outer.height);
}
}  // namespace

constexpr char kLGtkTabInReadingOrderKey[] = "qm-tab-in-reading-order";

// The children of a view box in the order Tab goes through them: in a window that asks for it
// (SetTabInReadingOrder), their reading order on the screen from the frames the model gave them,
// a group box's controls together, the hidden ones last; elsewhere the order the model made them
// in (the order of its templates).
static GList* ReadingOrderOfBox(QmViewBox* box) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(box));
  if (!top || !g_object_get_data(G_OBJECT(top), kLGtkTabInReadingOrderKey)) return g_list_copy(box->children);
  std::vector<LGtkReadingItem> shown;
  GList* hidden = nullptr;
  size_t made = 0;
  for (GList* l = box->children; l; l = l->next, ++made) {
    GtkWidget* child = GTK_WIDGET(l->data);
    LGtkViewPeer* peer = PeerOfWidget(child);
    if (!peer || !gtk_widget_get_visible(child))
      hidden = g_list_prepend(hidden, child);
    else
      shown.push_back({child, peer->Frame(), made});
  }
  // Each group box takes the controls inside it (the innermost box that holds a control).
  std::vector<int> owner(shown.size(), -1);
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t f = 0; f < shown.size(); ++f)
      if (f != i && GTK_IS_FRAME(shown[f].widget) && LGtkFrameHolds(shown[f].frame, shown[i].frame) &&
          (owner[i] < 0 || LGtkFrameHolds(shown[static_cast<size_t>(owner[i])].frame, shown[f].frame)))
        owner[i] = static_cast<int>(f);
  // Orders the members of one owner (-1 the box), a group box followed by its own members.
  GList* order = nullptr;
  std::function<void(int)> add = [&](int of) {
    std::vector<LGtkReadingItem> members;
    for (size_t i = 0; i < shown.size(); ++i)
      if (owner[i] == of) members.push_back(shown[i]);
    LGtkOrderForReading(members, 0, members.size());
    for (const LGtkReadingItem& m : members) {
      order = g_list_prepend(order, m.widget);
      const auto index = static_cast<size_t>(std::find_if(shown.begin(), shown.end(), [&](const LGtkReadingItem& s) {
                                                return s.widget == m.widget;
                                              }) - shown.begin());
      if (GTK_IS_FRAME(m.widget)) add(static_cast<int>(index));
    }
  };
  add(-1);
  order = g_list_reverse(order);
  return g_list_concat(order, g_list_reverse(hidden));
}

// Tab and Shift+Tab go through the children in the order ReadingOrderOfBox gives, not by GTK's
// own look at their places; the arrows keep GTK's own way.
static gboolean qm_view_box_focus(GtkWidget* widget, GtkDirectionType direction) {
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD)
    return GTK_WIDGET_CLASS(qm_view_box_parent_class)->focus(widget, direction);
  QmViewBox* box = reinterpret_cast<QmViewBox*>(widget);
  GList* order = ReadingOrderOfBox(box);
  if (direction == GTK_DIR_TAB_BACKWARD) order = g_list_reverse(order);
  GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(widget));
  GList* from = current ? g_list_find(order, current) : nullptr;
  gboolean moved = FALSE;
  // The child that holds the focus moves it on inside itself first.
  if (from && gtk_widget_child_focus(current, direction)) moved = TRUE;
  for (GList* l = from ? from->next : order; l && !moved; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    if (gtk_widget_is_drawable(child) && gtk_widget_is_sensitive(child) && gtk_widget_child_focus(child, direction))
      moved = TRUE;
  }
  g_list_free(order);
  return moved;
}

// The first widget in the order Tab goes (a view box's children in ReadingOrderOfBox's order, a tab
// view's shown page only), shown and sensitive, that `found` takes; `found` answers 1 for the
// widget sought, -1 for one to pass over without looking inside, 0 to look inside.
static GtkWidget* FirstInFocusOrder(GtkWidget* widget, int (*found)(GtkWidget*)) {
  if (!widget || !gtk_widget_get_visible(widget) || !gtk_widget_get_sensitive(widget)) return nullptr;
  if (const int verdict = found(widget); verdict != 0) return verdict > 0 ? widget : nullptr;
  if (GTK_IS_NOTEBOOK(widget)) {
    GtkNotebook* tabs = GTK_NOTEBOOK(widget);
    GtkWidget* page = gtk_notebook_get_nth_page(tabs, gtk_notebook_get_current_page(tabs));
    return page ? FirstInFocusOrder(page, found) : nullptr;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = G_TYPE_CHECK_INSTANCE_TYPE(widget, qm_view_box_get_type())
                        ? ReadingOrderOfBox(reinterpret_cast<QmViewBox*>(widget))
                        : gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* first = nullptr;
  for (GList* l = children; l && !first; l = l->next) first = FirstInFocusOrder(GTK_WIDGET(l->data), found);
  g_list_free(children);
  return first;
}

// The first text a user can type into, in the order Tab goes, before the window is on the screen.
static GtkWidget* FirstTextInFocusOrder(GtkWidget* widget) {
  return FirstInFocusOrder(widget, [](GtkWidget* w) {
    if ((GTK_IS_ENTRY(w) && gtk_editable_get_editable(GTK_EDITABLE(w))) ||
        (GTK_IS_TEXT_VIEW(w) && gtk_text_view_get_editable(GTK_TEXT_VIEW(w))))
      return gtk_widget_get_can_focus(w) ? 1 : -1;
    return 0;
  });
}

// The first control that takes the focus, in the order Tab goes: a widget that can focus and
// holds no other control (a button, a list, a text), or a tab strip.
static GtkWidget* FirstFocusInOrder(GtkWidget* widget) {
  return FirstInFocusOrder(widget, [](GtkWidget* w) {
    const bool control = GTK_IS_NOTEBOOK(w) || !GTK_IS_CONTAINER(w) || GTK_IS_BUTTON(w) || GTK_IS_TREE_VIEW(w) ||
                         GTK_IS_TEXT_VIEW(w);
    return gtk_widget_get_can_focus(w) && control ? 1 : 0;
  });
}

// Where a window's focus starts: its first text; else, where GTK would focus a push button or a
// tab strip first, the default button, so that the button Space and Return press is the one
// drawn as the default; else (a list first) GTK's first control (null).
static GtkWidget* StartingFocusOf(GtkWindow* window) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
  if (GtkWidget* first = FirstTextInFocusOrder(content)) return first;
  GtkWidget* first = FirstFocusInOrder(content);
  const bool pushButton = first && GTK_IS_BUTTON(first) && !GTK_IS_TOGGLE_BUTTON(first);
  if (first && !pushButton && !GTK_IS_NOTEBOOK(first)) return nullptr;
  GtkWidget* button = gtk_window_get_default_widget(window);
  if (!button || !gtk_widget_get_can_focus(button) || !gtk_widget_is_sensitive(button)) return nullptr;
  for (GtkWidget* w = button; w && w != GTK_WIDGET(window); w = gtk_widget_get_parent(w))
    if (!gtk_widget_get_visible(w)) return nullptr;
  return button;
}

static void qm_view_box_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  QmViewBox* box = reinterpret_cast<QmViewBox*>(widget);
  for (GList* l = box->children; l; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    if (!gtk_widget_get_visible(child)) continue;
    LPointRect f{0, 0, 0, 0};
    if (LGtkViewPeer* peer = PeerOfWidget(child)) f = peer->Frame();
    // GTK wants every child asked for its size before it is given one; a child never gets less
    // than its minimum.
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(child, &minimum, nullptr);
    GtkAllocation a;
    a.x = allocation->x + static_cast<int>(std::lround(f.x));
    a.y = allocation->y + static_cast<int>(std::lround(f.y));
    a.width = std::max(static_cast<int>(std::lround(f.width)), minimum.width);
    a.height = std::max(static_cast<int>(std::lround(f.height)), minimum.height);
    gtk_widget_size_allocate(child, &a);
  }
}

static void qm_view_box_preferred(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 0;
  *natural = 0;
}

static gboolean qm_view_box_draw(GtkWidget* widget, cairo_t* cr) {
  if (LGtkViewPeer* peer = PeerOfWidget(widget); peer && peer->PaintClient()) peer->PaintClient()->PeerDraw(cr);
  // Nested views show a thin outline, so a screenshot shows where the model put them; a view as
  // large as its parent (a radio group) draws none.
  GtkWidget* parent = gtk_widget_get_parent(widget);
  GtkAllocation a, p;
  gtk_widget_get_allocation(widget, &a);
  if (parent) gtk_widget_get_allocation(parent, &p);
  if (parent && !GTK_IS_WINDOW(parent) && (a.width != p.width || a.height != p.height)) {
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, a.width - 1, a.height - 1);
    cairo_stroke(cr);
  }
  return GTK_WIDGET_CLASS(qm_view_box_parent_class)->draw(widget, cr);
}

static void qm_view_box_finalize(GObject* object) {
  QmViewBox* box = reinterpret_cast<QmViewBox*>(object);
  g_list_free(box->children);
  box->children = nullptr;
  G_OBJECT_CLASS(qm_view_box_parent_class)->finalize(object);
}

static void qm_view_box_class_init(QmViewBoxClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  GtkContainerClass* container = GTK_CONTAINER_CLASS(klass);
  G_OBJECT_CLASS(klass)->finalize = qm_view_box_finalize;
  widget->size_allocate = qm_view_box_size_allocate;
  widget->get_preferred_width = qm_view_box_preferred;
  widget->get_preferred_height = qm_view_box_preferred;
  widget->draw = qm_view_box_draw;
  widget->focus = qm_view_box_focus;
  container->add = qm_view_box_add;
  container->remove = qm_view_box_remove;
  container->forall = qm_view_box_forall;
  container->child_type = qm_view_box_child_type;
}

// ---- Window peer ------------------------------------------------------------------------------

// The X11 window of a realised widget (0 elsewhere); at the end of the file, away from Xlib's
// names.
uint64_t LNativeIdOfWidget(GtkWidget* widget);

namespace {

// The cursor every toplevel window shows (null: the arrow); windows realized later take it too.
GdkCursor* g_shownCursor = nullptr;
// The program's mouse monitor (platform/views/event_monitor.h), or null.
LMouseMonitorClient* g_mouseMonitor = nullptr;

void OnRealizeShowCursor(GtkWidget* widget, gpointer) {
  if (GdkWindow* w = gtk_widget_get_window(widget)) gdk_window_set_cursor(w, g_shownCursor);
}

class LGtkWindowPeer : public LWindowPeer {
 public:
  LGtkWindowPeer(LWindowPeerClient* client, const LWindowPeerParams& p)
      : m_client(client), m_content(static_cast<LGtkViewPeer*>(p.content)), m_frame(p.contentFrame) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(m_window);
    GtkWindow* w = GTK_WINDOW(m_window);
    gtk_window_set_gravity(w, GDK_GRAVITY_STATIC);
    gtk_window_set_decorated(w, (p.styleMask & 1) != 0);
    gtk_window_set_resizable(w, (p.styleMask & 8) != 0);
    gtk_window_set_deletable(w, (p.styleMask & 2) != 0);
    if (p.panel) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
    int width = std::max(1, static_cast<int>(std::lround(m_frame.width)));
    int height = std::max(1, static_cast<int>(std::lround(m_frame.height)));
    gtk_window_set_default_size(w, width, height);
    gtk_widget_set_size_request(m_window, (p.styleMask & 8) ? 1 : width, (p.styleMask & 8) ? 1 : height);
    gtk_window_move(w, static_cast<int>(std::lround(m_frame.x)), static_cast<int>(std::lround(m_frame.y)));
    if (m_content) {
      m_content->RemoveFromParent();
      gtk_container_add(GTK_CONTAINER(m_window), m_content->Widget());
    }
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKeyRelease), this);
    g_signal_connect(m_window, "set-focus", G_CALLBACK(OnSetFocus), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(m_window, "map-event", G_CALLBACK(OnMapped), this);
    g_signal_connect(m_window, "unmap", G_CALLBACK(OnUnmap), this);
    g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK(OnScale), this);
    g_signal_connect(m_window, "realize", G_CALLBACK(OnRealizeShowCursor), nullptr);
    g_object_set_data(G_OBJECT(m_window), kWindowPeerKey, this);
    m_scale = gtk_widget_get_scale_factor(m_window);
  }
  LWindowPeerClient* Client() const { return m_client; }
  static constexpr const char* kWindowPeerKey = "qm-window-peer";

  ~LGtkWindowPeer() override {
    if (m_refocus) g_source_remove(m_refocus);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_object_set_data(G_OBJECT(m_window), kWindowPeerKey, nullptr);
    // The content view's widget belongs to its view and outlives the window.
    if (m_content && gtk_widget_get_parent(m_content->Widget()) == m_window)
      gtk_container_remove(GTK_CONTAINER(m_window), m_content->Widget());
    gtk_widget_destroy(m_window);
    g_object_unref(m_window);
  }

  void SetFrame(const LPointRect& f) override {
    m_frame = f;
    int width = std::max(1, static_cast<int>(std::lround(f.width)));
    int height = std::max(1, static_cast<int>(std::lround(f.height)));
    if (!gtk_window_get_resizable(GTK_WINDOW(m_window))) gtk_widget_set_size_request(m_window, width, height);
    gtk_window_resize(GTK_WINDOW(m_window), width, height);
    gtk_window_move(GTK_WINDOW(m_window), static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)));
  }
  void SetTitle(const char* utf8) override { gtk_window_set_title(GTK_WINDOW(m_window), utf8 ? utf8 : ""); }
  void SetMinimumSize(double width, double height) override {
    GdkGeometry hints{};
    hints.min_width = std::max(1, static_cast<int>(std::lround(width)));
    hints.min_height = std::max(1, static_cast<int>(std::lround(height)));
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  // A window whose model named no first responder opens with the focus in its first text, as a
  // form opens ready to be typed into, else on its default button; GTK would otherwise focus its
  // first control of any kind (often the tab strip, a help button or another choice than the
  // default).
  void Show() override {
    if (!gtk_widget_get_visible(m_window) && !gtk_window_get_focus(GTK_WINDOW(m_window)))
      if (GtkWidget* first = StartingFocusOf(GTK_WINDOW(m_window))) gtk_widget_grab_focus(first);
    gtk_widget_show(m_window);
  }
  void Hide() override { gtk_widget_hide(m_window); }
  void MakeKey() override { gtk_window_present(GTK_WINDOW(m_window)); }
  void Minimize() override { gtk_window_iconify(GTK_WINDOW(m_window)); }
  void SetTabInReadingOrder(bool on) override {
    g_object_set_data(G_OBJECT(m_window), kLGtkTabInReadingOrderKey, on ? GINT_TO_POINTER(1) : nullptr);
  }
  bool HasFocus() override { return gtk_window_has_toplevel_focus(GTK_WINDOW(m_window)); }
  void SetModal(bool modal) override { gtk_window_set_modal(GTK_WINDOW(m_window), modal); }
  void SetParent(LWindowPeer* parent) override {
    GtkWindow* p = parent ? GTK_WINDOW(static_cast<LGtkWindowPeer*>(parent)->m_window) : nullptr;
    gtk_window_set_transient_for(GTK_WINDOW(m_window), p);
  }
  uint64_t NativeId() override { return LNativeIdOfWidget(m_window); }
  GtkWindow* GtkWindowOf() const { return GTK_WINDOW(m_window); }
  // Whether the window is on the screen: GTK takes a window as mapped once it has asked for it,
  // and the window manager then frames it (reparents it, places and sizes its frame) and maps it,
  // which the window hears as its map event. In between, the window's place and its frame's
  // extents are those of a frame being made, not those it is shown with. (A minimised window
  // stays on the screen in this sense: its frame is kept.)
  bool OnScreen() const { return m_onScreen && gtk_widget_get_mapped(m_window) && gtk_widget_get_window(m_window); }
  LPointRect ShownFrame() override {
    GdkWindow* g = gtk_widget_get_window(m_window);
    if (!OnScreen()) return {};
    int x = 0, y = 0;
    gdk_window_get_origin(g, &x, &y);
    return {double(x), double(y), double(gdk_window_get_width(g)), double(gdk_window_get_height(g))};
  }
  // The window manager's frame extents (_NET_FRAME_EXTENTS, which GDK reads): the frame's top
  // edge lies above the content's by the title bar. 0 until the window is on the screen.
  double TitleBarHeight() override {
    GdkWindow* g = gtk_widget_get_window(m_window);
    if (!OnScreen()) return 0;
    GdkRectangle frame;
    gdk_window_get_frame_extents(g, &frame);
    int x = 0, y = 0;
    gdk_window_get_origin(g, &x, &y);
    return std::max(0, y - frame.y);
  }
  // The menu bar's natural height, known before the window is first laid out.
  double MenuBarHeight() override {
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(m_window), "qm-menu-bar"));
    if (!bar || !gtk_widget_get_visible(bar)) return 0;
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(bar, &minimum, &natural);
    return std::max(minimum, natural);
  }

 private:
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The model decides; it may destroy this peer before the call returns.
    static_cast<LGtkWindowPeer*>(self)->m_client->PeerCloseRequested();
    return TRUE;
  }
  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    static_cast<LGtkWindowPeer*>(self)->m_client->PeerBecameKey();
    return FALSE;
  }
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    p->m_pressed.clear();
    p->m_client->PeerResignedKey();
    return FALSE;
  }
  static LKeyEventData KeyOf(GdkEventKey* e) {
    LKeyEventData k;
    k.keysym = e->keyval;
    k.modifiers = LGtkModifiersOf(e->state);
    guint base = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (!gdk_keymap_translate_keyboard_state(keymap, e->hardware_keycode, GdkModifierType(0), e->group,
                                             &base, nullptr, nullptr, nullptr))
      base = e->keyval;
    k.baseKeysym = base;
    return k;
  }
  // Typing into a focused entry is the entry's own: plain keys go to it. Return, Enter, Escape
  // and keys with Ctrl, Alt or Super still go to the model (default button, cancel, shortcuts).
  static bool EntryTakesKey(GtkWidget* window, GdkEventKey* e) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus && GTK_IS_TEXT_VIEW(focus)) return LGtkTextViewTakesKey(focus, e->keyval, e->state);
    if (!focus || !GTK_IS_ENTRY(focus)) return false;
    if (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK)) return false;
    // The editor of a list cell ends its edit with Return and cancels it with Escape.
    bool cellEditor = gtk_widget_get_ancestor(focus, GTK_TYPE_TREE_VIEW) != nullptr;
    switch (e->keyval) {
      case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_Escape:
        return cellEditor;
      default:
        return true;
    }
  }
  static bool IsTabKey(guint keyval) { return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab; }
  // The editing keys of a focused entry or text (select all, copy, cut, paste, and the caret and
  // word moves with Ctrl) are the entry's own, before any shortcut of the window. Undo and redo
  // stay with the model, which keeps the text's history.
  static bool IsEditingKeyOfFocus(GtkWidget* window, GdkEventKey* e) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (!focus || !(GTK_IS_ENTRY(focus) || GTK_IS_TEXT_VIEW(focus))) return false;
    const guint mods = e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK);
    if (mods != GDK_CONTROL_MASK) return false;
    switch (gdk_keyval_to_lower(e->keyval)) {
      case GDK_KEY_a: case GDK_KEY_c: case GDK_KEY_x: case GDK_KEY_v:
      case GDK_KEY_Home: case GDK_KEY_End: case GDK_KEY_Left: case GDK_KEY_Right:
      case GDK_KEY_KP_Home: case GDK_KEY_KP_End: case GDK_KEY_KP_Left: case GDK_KEY_KP_Right:
      case GDK_KEY_BackSpace: case GDK_KEY_Delete: case GDK_KEY_Insert:
        return true;
      default:
        return false;
    }
  }
  // A focused push button, check box, radio button or pull-down (whose focus is the button inside
  // it) answers Space, Return and the arrows itself, as the screen's buttons do.
  static bool ButtonHasFocus(GtkWidget* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus && (GTK_IS_BUTTON(focus) || gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX)) && !GTK_IS_ENTRY(focus);
  }
  static bool PushButtonHasFocus(GtkWidget* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus) && !gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX);
  }
  static bool IsReturnKey(guint keyval) {
    return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
  }
  static bool HasDefaultButton(GtkWindow* window) {
    GtkWidget* button = gtk_window_get_default_widget(window);
    return button && gtk_widget_is_sensitive(button) && gtk_widget_get_mapped(button);
  }
  static bool IsListKey(guint keyval) {
    return keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down || keyval == GDK_KEY_Up || keyval == GDK_KEY_KP_Up;
  }
  static bool FocusInComboBox(GtkWidget* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus && gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX);
  }
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* e, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    GtkWindow* window = GTK_WINDOW(widget);
    const guint mods = e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK);
    // Tab, Shift+Tab and Ctrl+Tab move the focus through the window's controls in the order they
    // were made (the view box's focus order), into and out of texts and lists alike.
    if (IsTabKey(e->keyval) && (mods & ~GDK_CONTROL_MASK) == 0) return FALSE;
    if (IsEditingKeyOfFocus(widget, e)) return gtk_window_propagate_key_event(window, e);
    if (EntryTakesKey(widget, e)) return FALSE;
    // F10 opens the menu bar's first menu, through GTK's own handling of the bar.
    if (e->keyval == GDK_KEY_F10 && (e->state & gtk_accelerator_get_default_mod_mask()) == 0 &&
        g_object_get_data(G_OBJECT(widget), "qm-menu-bar"))
      return FALSE;
    // Alt with a letter opens the menu whose title underlines it.
    if (mods == GDK_MOD1_MASK && gtk_window_mnemonic_activate(window, gdk_keyval_to_lower(e->keyval), GDK_MOD1_MASK))
      return TRUE;
    // Alt+Down and Alt+Up open the list of a focused pull-down or combo box, as GTK binds them.
    if (mods == GDK_MOD1_MASK && IsListKey(e->keyval) && FocusInComboBox(widget)) return gtk_window_propagate_key_event(window, e);
    // Space, Return and Enter press the focused push button, as in every GTK program; the default
    // button takes Return from every other control (an entry, a check box, a pull-down), which
    // keep Space for themselves.
    if (mods == 0 && ButtonHasFocus(widget) && !(IsReturnKey(e->keyval) && !PushButtonHasFocus(widget) && HasDefaultButton(window))) {
      if (IsActivateKey(e->keyval)) {
        gtk_widget_activate(gtk_window_get_focus(window));
        return TRUE;
      }
      if (e->keyval != GDK_KEY_Escape && gtk_window_propagate_key_event(window, e)) return TRUE;
      // The arrows move through a radio group, switching on the button they reach.
      GtkDirectionType direction;
      if (GTK_IS_RADIO_BUTTON(gtk_window_get_focus(window)) && ArrowDirection(e->keyval, &direction)) {
        g_signal_emit_by_name(window, "move-focus", direction);
        return TRUE;
      }
    }
    LKeyEventData k = KeyOf(e);
    k.isRepeat = !p->m_pressed.insert(e->hardware_keycode).second;
    return p->m_client->PeerKeyDown(k);
  }
  // The screen moved the keyboard focus to another widget (Tab, a click, a window that closed):
  // the model hears which of its views holds it now, so a text being edited is ended first.
  static void OnSetFocus(GtkWindow*, GtkWidget* focus, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    if (!focus) {
      // The focused control went (hidden with its page, destroyed): once the turn's changes are
      // over, the focus goes to the first text in Tab order, else the default button, else the
      // first control that takes it, so the keys keep working (a wizard's next page, a tab view's other page).
      if (!p->m_refocus) p->m_refocus = g_idle_add(RefocusShownWindow, p);
      return;
    }
    LGtkViewPeer* holder = nullptr;
    for (GtkWidget* w = focus; w && !holder; w = gtk_widget_get_parent(w)) holder = PeerOfWidget(w);
    p->m_client->PeerFocusMoved(holder);
  }
  static gboolean RefocusShownWindow(gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    p->m_refocus = 0;
    GtkWindow* window = GTK_WINDOW(p->m_window);
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
    if (!content || !gtk_widget_get_visible(p->m_window) || gtk_window_get_focus(window)) return G_SOURCE_REMOVE;
    if (GtkWidget* first = StartingFocusOf(window))
      gtk_widget_grab_focus(first);
    else
      (void)gtk_widget_child_focus(content, GTK_DIR_TAB_FORWARD);
    return G_SOURCE_REMOVE;
  }
  static bool ArrowDirection(guint keyval, GtkDirectionType* direction) {
    switch (keyval) {
      case GDK_KEY_Up: case GDK_KEY_KP_Up: *direction = GTK_DIR_UP; return true;
      case GDK_KEY_Down: case GDK_KEY_KP_Down: *direction = GTK_DIR_DOWN; return true;
      case GDK_KEY_Left: case GDK_KEY_KP_Left: *direction = GTK_DIR_LEFT; return true;
      case GDK_KEY_Right: case GDK_KEY_KP_Right: *direction = GTK_DIR_RIGHT; return true;
      default: return false;
    }
  }
  static bool IsActivateKey(guint keyval) {
    return keyval == GDK_KEY_space || keyval == GDK_KEY_KP_Space || keyval == GDK_KEY_Return ||
           keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
  }
  static gboolean OnKeyRelease(GtkWidget* widget, GdkEventKey* e, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    p->m_pressed.erase(e->hardware_keycode);
    bool handled = p->m_client->PeerKeyUp(KeyOf(e));
    // A button pressed by its key is clicked when the key comes up.
    if (IsActivateKey(e->keyval) && ButtonHasFocus(widget) &&
        !(IsReturnKey(e->keyval) && !PushButtonHasFocus(widget) && HasDefaultButton(GTK_WINDOW(widget))))
      return FALSE;
    return handled;
  }
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    LPointRect shown = p->ShownFrame();
    if (shown.width <= 0) shown = {double(e->x), double(e->y), double(e->width), double(e->height)};
    // Our own SetFrame comes back as a configure event too; only a change the model did not ask
    // for is news to it.
    if (shown != p->m_frame) {
      p->m_frame = shown;
      p->m_client->PeerFrameChanged(shown);
    }
    return FALSE;
  }
  static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<LGtkWindowPeer*>(self)->m_onScreen = true;
    return FALSE;
  }
  static void OnUnmap(GtkWidget*, gpointer self) { static_cast<LGtkWindowPeer*>(self)->m_onScreen = false; }
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
      if (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED)
        p->m_client->PeerMiniaturized();
      else
        p->m_client->PeerDeminiaturized();
    }
    return FALSE;
  }
  static void OnScale(GObject*, GParamSpec*, gpointer self) {
    auto* p = static_cast<LGtkWindowPeer*>(self);
    double now = gtk_widget_get_scale_factor(p->m_window);
    if (now == p->m_scale) return;
    double old = p->m_scale;
    p->m_scale = now;
    p->m_client->PeerScaleChanged(old, now);
  }

  LWindowPeerClient* m_client;
  LGtkViewPeer* m_content;
  LPointRect m_frame;
  GtkWidget* m_window;
  double m_scale = 1;
  bool m_onScreen = false;  // mapped by the window manager (OnScreen)
  std::unordered_set<guint> m_pressed;
  guint m_refocus = 0;  // the pending move of a lost focus into the window's first control
};

// Text in the desktop's interface font, measured with Pango at the desktop's resolution.
// One layout, kept between calls and made again when the desktop's font changes.
class LPangoTextMetrics : public LTextMetrics {
 public:
  ~LPangoTextMetrics() override {
    if (m_fontLayout) g_object_unref(m_fontLayout);
    if (m_layout) g_object_unref(m_layout);
    if (m_context) g_object_unref(m_context);
  }
  void MeasureSystemText(const char* utf8, double* width, double* height) override {
    PangoLayout* layout = Layout();
    pango_layout_set_width(layout, -1);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    *width = w;
    *height = h;
  }
  int CountSystemTextLines(const char* utf8, double widthPoints) override {
    if (!utf8 || !*utf8) return 0;
    PangoLayout* layout = Layout();
    pango_layout_set_width(layout, static_cast<int>(widthPoints * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, utf8, -1);
    return pango_layout_get_line_count(layout);
  }
  void MeasureText(const LControlFontStyle& font, const char* utf8, double* width, double* height) override {
    PangoLayout* layout = FontLayout(font);
    pango_layout_set_width(layout, -1);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    *width = w;
    *height = h;
  }
  int CountTextLines(const LControlFontStyle& font, const char* utf8, double widthPoints) override {
    if (!utf8 || !*utf8) return 0;
    PangoLayout* layout = FontLayout(font);
    pango_layout_set_width(layout, static_cast<int>(widthPoints * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, utf8, -1);
    return pango_layout_get_line_count(layout);
  }
  void FontMetrics(const LControlFontStyle& font, double* ascender, double* descender) override {
    PangoLayout* layout = FontLayout(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout),
                                                          pango_layout_get_font_description(layout), nullptr);
    *ascender = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    *descender = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
  }

 private:
  // The system font's layout given the font's family, size and traits.
  PangoLayout* FontLayout(const LControlFontStyle& font) {
    Layout();  // makes the context and reads the system font's name
    PangoFontDescription* d = pango_font_description_from_string(m_fontName.c_str());
    if (font.family && *font.family) pango_font_description_set_family(d, font.family);
    if (font.points > 0) pango_font_description_set_size(d, static_cast<gint>(std::lround(font.points * PANGO_SCALE)));
    if (font.bold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    if (font.italic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
    if (!m_fontLayout) m_fontLayout = pango_layout_new(m_context);
    pango_layout_set_font_description(m_fontLayout, d);
    pango_font_description_free(d);
    return m_fontLayout;
  }
  PangoLayout* Layout() {
    gchar* fontName = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &fontName, nullptr);
    std::string name = fontName ? fontName : "Sans 10";
    g_free(fontName);
    if (!m_layout || name != m_fontName) {
      if (m_layout) g_object_unref(m_layout);
      if (!m_context) m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      m_layout = pango_layout_new(m_context);
      PangoFontDescription* desc = pango_font_description_from_string(name.c_str());
      pango_layout_set_font_description(m_layout, desc);
      pango_font_description_free(desc);
      m_fontName = name;
    }
    return m_layout;
  }
  PangoContext* m_context = nullptr;
  PangoLayout* m_layout = nullptr;
  PangoLayout* m_fontLayout = nullptr;  // for measures in a control's own font
  std::string m_fontName;
};

struct LGtkTimer {
  LTimerCallback* callback;
  guint id;
};
std::unordered_map<guint, LGtkTimer*> g_timers;

gboolean FireTimer(gpointer data) {
  auto* t = static_cast<LGtkTimer*>(data);
  g_timers.erase(t->id);
  LTimerCallback* cb = t->callback;
  guint id = t->id;
  delete t;
  cb->OnTimer(id);
  return G_SOURCE_REMOVE;
}

gboolean RunQueue(gint, GIOCondition, gpointer data) {
  static_cast<LMainQueue*>(data)->RunPending();
  return G_SOURCE_CONTINUE;
}

void OnKeysChanged(GdkKeymap*, gpointer self) { static_cast<LGtkBackend*>(self)->KeymapChanged(); }

}  // namespace


// ---- Backend ----------------------------------------------------------------------------------

LGtkBackend::LGtkBackend() {
  m_usable = gtk_init_check(nullptr, nullptr);
  if (!m_usable) return;
  m_metrics = new LPangoTextMetrics;
  if (m_queue.WakeDescriptor() >= 0) {
    m_queueSource = g_unix_fd_add(m_queue.WakeDescriptor(), G_IO_IN, RunQueue, &m_queue);
    // A queued task may run a modal loop (a button's posted command opening a dialog): the queue
    // must run again inside it, or that dialog's own posted commands never arrive.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, m_queueSource)) g_source_set_can_recurse(source, TRUE);
  }
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  g_signal_connect(keymap, "keys-changed", G_CALLBACK(OnKeysChanged), this);
}

LGtkBackend::~LGtkBackend() {
  g_mouseMonitor = nullptr;
  m_queue.Shutdown();
  if (m_queueSource) g_source_remove(m_queueSource);
  if (m_usable) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    g_signal_handlers_disconnect_by_data(keymap, this);
  }
  for (auto& t : g_timers) {
    g_source_remove(t.first);
    delete t.second;
  }
  g_timers.clear();
  delete m_metrics;
  if (g_shownCursor) {
    m_cursor = kLArrowCursorId;
    m_cursorHidden = false;
    ShowCursor();
  }
  for (auto& c : m_cursors) g_object_unref(c.second);
  if (m_blankCursor) g_object_unref(m_blankCursor);
}

bool LGtkBackend::HasCursor(int id) { return m_cursors.count(id) != 0; }

bool LGtkBackend::MakeCursor(int id, const LCursorImage& image) {
  if (m_cursors.count(id)) return true;
  if (!m_usable || id == kLArrowCursorId || image.width <= 0 || image.height <= 0 || !image.pixels ||
      image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width || image.hotY >= image.height)
    return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y)
    memcpy(data + static_cast<size_t>(y) * stride, image.pixels + static_cast<size_t>(y) * image.width,
           static_cast<size_t>(image.width) * 4);
  cairo_surface_mark_dirty(surface);
  GdkCursor* cursor = gdk_cursor_new_from_surface(gdk_display_get_default(), surface, image.hotX, image.hotY);
  cairo_surface_destroy(surface);
  if (!cursor) return false;
  m_cursors[id] = cursor;
  return true;
}

void LGtkBackend::SetCursor(int id) {
  m_cursor = m_cursors.count(id) ? id : kLArrowCursorId;
  ShowCursor();
}

// ---- The mouse monitor: every pointer event passes here before GTK hands it to its widget ----

namespace {

void MonitorEvent(GdkEvent* event, gpointer) {
  if (g_mouseMonitor) {
    LMouseEventData e;
    bool seen = true;
    double rx = 0, ry = 0;
    gdk_event_get_root_coords(event, &rx, &ry);
    e.x = rx;
    e.y = ry;
    GdkModifierType state = GdkModifierType(0);
    gdk_event_get_state(event, &state);
    if (state & GDK_SHIFT_MASK) e.modifiers |= kKeyModShift;
    if (state & GDK_CONTROL_MASK) e.modifiers |= kKeyModCtrl;
    if (state & GDK_MOD1_MASK) e.modifiers |= kKeyModAlt;
    switch (event->type) {
      case GDK_BUTTON_PRESS:
      case GDK_BUTTON_RELEASE:
        e.kind = event->type == GDK_BUTTON_PRESS ? kLMouseDown : kLMouseUp;
        e.button = event->button.button == 3 ? 1 : 0;
        break;
      case GDK_MOTION_NOTIFY:
        e.kind = (state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK)) ? kLMouseDragged : kLMouseMoved;
        break;
      case GDK_SCROLL: {
        e.kind = kLMouseScroll;
        double dx = 0, dy = 0;
        if (gdk_event_get_scroll_deltas(event, &dx, &dy)) {
          e.preciseDeltas = true;
        } else {
          GdkScrollDirection d = GDK_SCROLL_UP;
          gdk_event_get_scroll_direction(event, &d);
          dy = d == GDK_SCROLL_UP ? -1 : d == GDK_SCROLL_DOWN ? 1 : 0;
          dx = d == GDK_SCROLL_LEFT ? -1 : d == GDK_SCROLL_RIGHT ? 1 : 0;
        }
        e.deltaX = dx;
        e.deltaY = dy;
        break;
      }
      default: seen = false; break;
    }
    if (seen) {
      LWindowPeerClient* client = nullptr;
      gpointer widget = nullptr;
      if (GdkWindow* w = gdk_event_get_window(event)) gdk_window_get_user_data(w, &widget);
      if (widget) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(widget));
        if (auto* peer = static_cast<LGtkWindowPeer*>(g_object_get_data(G_OBJECT(top), LGtkWindowPeer::kWindowPeerKey)))
          client = peer->Client();
      }
      g_mouseMonitor->PeerScreenMouse(client, e);
    }
  }
  gtk_main_do_event(event);
}

}  // namespace

void LGtkBackend::SetMouseMonitor(LMouseMonitorClient* monitor) {
  if (!m_usable) return;
  // The handler stays installed once set: without a monitor it only hands events on.
  if (monitor && !g_mouseMonitor) gdk_event_handler_set(MonitorEvent, nullptr, nullptr);
  g_mouseMonitor = monitor;
}

bool LGtkBackend::MouseLocation(double* x, double* y) {
  if (!m_usable) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  gdouble px = 0, py = 0;
  gdk_device_get_position_double(pointer, nullptr, &px, &py);
  *x = px;
  *y = py;
  return true;
}

void LGtkBackend::SetCursorHidden(bool hidden) {
  m_cursorHidden = hidden;
  ShowCursor();
}

void LGtkBackend::ShowCursor() {
  if (!m_usable) return;
  if (m_cursorHidden && !m_blankCursor) m_blankCursor = gdk_cursor_new_for_display(gdk_display_get_default(), GDK_BLANK_CURSOR);
  g_shownCursor = m_cursorHidden ? m_blankCursor : (m_cursor == kLArrowCursorId ? nullptr : m_cursors[m_cursor]);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w->data))) gdk_window_set_cursor(g, g_shownCursor);
  }
  g_list_free(windows);
}

int64_t LGtkBackend::NowMs() { return g_get_monotonic_time() / 1000; }

bool LGtkBackend::RunOnce(int64_t limitMs) {
  if (limitMs == 0) return g_main_context_iteration(nullptr, FALSE);
  bool timedOut = false;
  guint timeout = 0;
  if (limitMs > 0) {
    guint ms = static_cast<guint>(std::min<int64_t>(limitMs, INT_MAX));
    timeout = g_timeout_add(ms, [](gpointer p) -> gboolean {
      *static_cast<bool*>(p) = true;
      return G_SOURCE_REMOVE;
    }, &timedOut);
  }
  g_main_context_iteration(nullptr, TRUE);
  if (timeout && !timedOut) g_source_remove(timeout);
  return !timedOut;
}

void LGtkBackend::PumpPendingEvents(LWindowPeer*) {
  // A modal window holds GTK's grab: input for other windows is dropped by GTK itself.
  for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

uint64_t LGtkBackend::AddTimer(int64_t delayMs, LTimerCallback* callback) {
  auto* t = new LGtkTimer{callback, 0};
  guint ms = static_cast<guint>(std::clamp<int64_t>(delayMs, 0, INT_MAX));
  t->id = g_timeout_add(ms, FireTimer, t);
  g_timers[t->id] = t;
  return t->id;
}

void LGtkBackend::CancelTimer(uint64_t timerId) {
  auto it = g_timers.find(static_cast<guint>(timerId));
  if (it == g_timers.end()) return;
  g_source_remove(it->first);
  delete it->second;
  g_timers.erase(it);
}

int LGtkBackend::RunModal(LWindowPeer*) {
  Modal level;
  Modal* outer = m_modal;
  m_modal = &level;
  while (!level.stopped) g_main_context_iteration(nullptr, TRUE);
  m_modal = outer;
  return level.code;
}

void LGtkBackend::StopModal(int code) {
  if (!m_modal) return;
  m_modal->stopped = true;
  m_modal->code = code;
  g_main_context_wakeup(nullptr);
}

uint64_t LGtkBackend::WatchDescriptor(int fd) {
  if (!m_usable || fd < 0) return 0;
  // The wait that watches polls the descriptor itself; the source only ends the loop's sleep.
  return g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                       [](gint, GIOCondition, gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
}

void LGtkBackend::UnwatchDescriptor(uint64_t id) {
  if (id) g_source_remove(static_cast<guint>(id));
}

namespace {
std::vector<GdkMonitor*> Monitors() {
  std::vector<GdkMonitor*> list;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return list;
  GdkMonitor* primary = gdk_display_get_primary_monitor(d);
  if (primary) list.push_back(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    if (m != primary) list.push_back(m);
  }
  return list;
}
LPointRect RectOf(const GdkRectangle& r) { return {double(r.x), double(r.y), double(r.width), double(r.height)}; }
}  // namespace

int LGtkBackend::ScreenCount() { return static_cast<int>(Monitors().size()); }

LScreenInfo LGtkBackend::Screen(int index) {
  std::vector<GdkMonitor*> list = Monitors();
  LScreenInfo info;
  if (list.empty()) {
    info.frame = info.visibleFrame = {0, 0, 1024, 768};
    return info;
  }
  GdkMonitor* m = list[(index >= 0 && index < static_cast<int>(list.size())) ? index : 0];
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  info.frame = RectOf(r);
  gdk_monitor_get_workarea(m, &r);
  info.visibleFrame = RectOf(r);
  info.scale = gdk_monitor_get_scale_factor(m);
  return info;
}

int LGtkBackend::ScreenForRect(const LPointRect& rect) {
  int best = 0;
  double bestArea = 0;
  for (int i = 0; i < ScreenCount(); ++i) {
    LPointRect f = Screen(i).frame;
    double w = std::min(rect.x + rect.width, f.x + f.width) - std::max(rect.x, f.x);
    double h = std::min(rect.y + rect.height, f.y + f.height) - std::max(rect.y, f.y);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  return best;
}

void LGtkBackend::KeymapChanged() {
  m_layoutLoaded = false;
  ++m_layoutGeneration;
}

const LKeyboardLayoutTable* LGtkBackend::KeyboardLayout() {
  if (!m_usable) return nullptr;
  if (!m_layoutLoaded) {
    m_layoutLoaded = true;
    m_layout = LKeyboardLayoutTable();
    m_layoutValid = false;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k) {
      int evdev = LEvdevCodeForKeyNumber(k);
      if (evdev == 0) continue;
      guint plain = 0, shifted = 0;
      gdk_keymap_translate_keyboard_state(keymap, evdev + 8, GdkModifierType(0), 0, &plain, nullptr, nullptr, nullptr);
      gdk_keymap_translate_keyboard_state(keymap, evdev + 8, GDK_SHIFT_MASK, 0, &shifted, nullptr, nullptr, nullptr);
      gunichar p = gdk_keyval_to_unicode(plain), s = gdk_keyval_to_unicode(shifted);
      if (p > 0 && p <= 0xffff) m_layout.plain[k] = static_cast<uint16_t>(p);
      if (s > 0 && s <= 0xffff) m_layout.shifted[k] = static_cast<uint16_t>(s);
      m_layout.withCommand[k] = m_layout.plain[k];
      if (m_layout.plain[k]) m_layoutValid = true;
    }
  }
  return m_layoutValid ? &m_layout : nullptr;
}

LWindowPeer* LGtkBackend::CreateWindowPeer(LWindowPeerClient* client, const LWindowPeerParams& params) {
  return new LGtkWindowPeer(client, params);
}

// For the menus and tips (gtk_menus.cpp, gtk_tips.cpp): the GtkWindow of a window peer.
// Every shown top-level window of the program, each as its window manager minimizes one.
void LGtkBackend::MinimizeAllWindows() {
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    if (gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL)
      gtk_window_iconify(window);
  }
  g_list_free(tops);
}

GtkWidget* LGtkWindowWidget(LWindowPeer* peer) {
  return peer ? GTK_WIDGET(static_cast<LGtkWindowPeer*>(peer)->GtkWindowOf()) : nullptr;
}

LViewPeer* LGtkBackend::CreateViewPeer(const LPointRect& frame) { return new LGtkViewPeer(frame); }

LControlPeer* LGtkBackend::CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                             const LPointRect& frame) {
  return new LGtkViewPeer(kind, client, frame);
}

// Alerts are GtkMessageDialogs. Response codes 1000, 1001 and 1002 stand for the first, second
// and third button; the first is added last, so it stands rightmost as the default.
LAlertResult LGtkBackend::RunAlert(const LAlertParams& params, LWindowPeer* parent) {
  LAlertResult result;
  result.checkBoxState = params.checkBoxState;
  if (!m_usable) return result;
  GtkMessageType type = params.style == 0   ? GTK_MESSAGE_WARNING
                        : params.style == 2 ? GTK_MESSAGE_ERROR
                                            : GTK_MESSAGE_INFO;
  GtkWindow* parentWindow = parent ? static_cast<LGtkWindowPeer*>(parent)->GtkWindowOf() : nullptr;
  // The caption that titles the window is not repeated as a heading: the message is the text's
  // first paragraph, its secondary text the rest, as a GTK program words its dialogs.
  std::string primary = params.informativeText ? params.informativeText : "", secondary;
  const std::string title = params.title ? params.title : "";
  if (primary.empty() && params.messageText) primary = params.messageText;
  if (size_t paragraph = primary.find("\n\n"); paragraph != std::string::npos) {
    secondary = primary.substr(primary.find_first_not_of('\n', paragraph));
    primary.erase(paragraph);
  }
  GtkWidget* dialog = gtk_message_dialog_new(parentWindow, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", primary.c_str());
  if (!secondary.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // A message box names itself by its kind ("Information", "Error") to screen readers: it is
  // named by its title instead, as every other window is.
  if (AtkObject* accessible = gtk_widget_get_accessible(dialog)) atk_object_set_name(accessible, params.title ? params.title : "");
  int count = std::min(std::max(params.buttonCount, 1), 3);
  // Each button underlines a letter of its own, the first button choosing first, so Alt with it
  // presses the button as in the program's dialogs.
  std::string labels[3], used;
  for (int i = 0; i < count; ++i) {
    const std::string text = params.buttons[i] ? params.buttons[i] : "";
    const int mnemonic = LFreeMnemonic(text, used);
    if (mnemonic >= 0) used += LFoldedMnemonic(text[mnemonic]);
    labels[i] = UnderlinedText(text, mnemonic);
  }
  GtkWidget* button = nullptr;
  for (int i = count - 1; i >= 0; --i) button = gtk_dialog_add_button(GTK_DIALOG(dialog), labels[i].c_str(), 1000 + i);
  // The buttons stand at the end of the action area at their own widths, not stretched over it.
  if (GtkWidget* area = button ? gtk_widget_get_parent(button) : nullptr; area && GTK_IS_BUTTON_BOX(area))
    gtk_button_box_set_layout(GTK_BUTTON_BOX(area), GTK_BUTTONBOX_END);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1000);
  GtkWidget* check = nullptr;
  if (params.showCheckBox) {
    check = gtk_check_button_new_with_label(params.checkBoxCaption ? params.checkBoxCaption : "");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), params.checkBoxState);
    gtk_widget_set_halign(check, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), check);
    gtk_widget_show(check);
  }
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parentWindow ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  if (response >= 1000 && response < 1000 + count) result.button = response - 1000;
  result.checkBoxState = check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  gtk_widget_destroy(dialog);
  return result;
}

bool LGtkBackend::RunColorChooser(LWindowPeer* parent, const double initial[3], double chosen[3]) {
  if (!m_usable) return false;
  GtkWindow* parentWindow = parent ? static_cast<LGtkWindowPeer*>(parent)->GtkWindowOf() : nullptr;
  GtkWidget* dialog = gtk_color_chooser_dialog_new("Colours", parentWindow);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  GdkRGBA start{initial[0], initial[1], initial[2], 1};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
  bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) {
    GdkRGBA c;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &c);
    chosen[0] = c.red;
    chosen[1] = c.green;
    chosen[2] = c.blue;
  }
  gtk_widget_destroy(dialog);
  return ok;
}

// ---- X11 ids (Xlib's names stay below this line) -----------------------------------------------

#include <gdk/gdkx.h>

// ---- Lists and choices (gtk_list_view.cpp) ----
LViewPeer* LGtkWrapWidget(GtkWidget* widget, const LPointRect& frame) { return new LGtkViewPeer(frame, widget); }
void LGtkUseCompactStyle(GtkWidget* widget) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), LGtkViewPeer::CompactStyle(),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { LGtkUseCompactStyle(child); }, nullptr);
}
GtkWidget* LGtkWidgetOfPeer(LViewPeer* peer) { return peer ? static_cast<LGtkViewPeer*>(peer)->Widget() : nullptr; }
LListPeer* LGtkBackend::CreateListPeer(LListPeerClient* client, const LPointRect& frame) {
  return LGtkCreateListPeer(client, frame);
}
LChoicePeer* LGtkBackend::CreateChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame) {
  return LGtkCreateChoicePeer(comboBox, client, frame);
}

LToolbarPeer* LGtkBackend::CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) {
  return LGtkCreateToolbarPeer(client, frame);
}

LTabStripPeer* LGtkBackend::CreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) {
  return LGtkCreateTabStripPeer(client, frame);
}

uint64_t LNativeIdOfWidget(GtkWidget* widget) {
  GdkWindow* g = gtk_widget_get_window(widget);
  if (!g || !GDK_IS_X11_WINDOW(g)) return 0;
  return gdk_x11_window_get_xid(g);
}
