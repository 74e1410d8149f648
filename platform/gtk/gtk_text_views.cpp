// Text views first (the proposal of each edit to the model, the whole text after it, focus,
// clicks, the prompt), then hyperlinks.
#include "platform/gtk/gtk_text_views.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/formats/rich_text.h"
#include "platform/backend/view_peer.h"

namespace {

// The key under which the GtkScrolledWindow holds its TextViewState. The LGtkTextView setters take
// that outer widget; the GtkTextView inside does not carry the key.
const char kTextStateKey[] = "qm-text-view-state";

// One record per text view, owned by the scrolled window and passed to the signal handlers as
// their data. The handlers and setters share it on the main thread.
struct TextViewState {
  LControlPeerClient* client = nullptr;
  GtkWidget* view = nullptr;  // the GtkTextView
  std::string prompt;
  // Set while this code changes the buffer or selection itself. The buffer's handlers then return
  // at once, so the model is not asked about or told of its own changes.
  bool updating = false;
  bool singleLine = false;
  bool rich = false;      // typed text takes the tags of the character before it
  bool pressed = false;   // the left button went down in the view and has not come up
  // The buffer's character count once the edit last proposed and let stand is made (-1 when
  // none is): the model then hears of that edit alone, not of the whole text.
  int madeCount = -1;
  GtkCssProvider* selectionLook = nullptr;  // the selection's colours unless the theme's
};

// Null for a widget without the state, which the callers take as nothing to do.
TextViewState* TextViewsStateOf(GtkWidget* w) {
  return static_cast<TextViewState*>(g_object_get_data(G_OBJECT(w), kTextStateKey));
}

// Byte offset of an iterator from the start of the buffer: the bytes of the lines before its
// own and its index in that line, so no text is copied.
size_t ByteOffset(GtkTextBuffer* buffer, const GtkTextIter* iter) {
  // With the lines "né" and "ab" and the iterator after the a, the first line gives 4 bytes (n,
  // two for é, the line break) and the index adds 1, so the result is 5.
  GtkTextIter line;
  gtk_text_buffer_get_start_iter(buffer, &line);
  int target = gtk_text_iter_get_line(iter);
  size_t n = 0;
  for (int i = 0; i < target; ++i) {
    n += static_cast<size_t>(gtk_text_iter_get_bytes_in_line(&line));
    // The step onto an empty last line also returns false, but the bytes before that line are
    // counted by then, so leaving the loop loses nothing.
    if (!gtk_text_iter_forward_line(&line)) break;
  }
  return n + static_cast<size_t>(gtk_text_iter_get_line_index(iter));
}

// The model hears of a finished edit: the one proposed alone when it stood and the buffer shows
// just that, else the whole text.
void ReportEdit(GtkTextBuffer* buffer, TextViewState* state) {
  // The count is taken and cleared before the client is called, so it serves one report and cannot
  // vouch for a later edit.
  int made = state->madeCount;
  state->madeCount = -1;
  // With 5 characters in the buffer and "ab" let stand, made is 7. A count of 7 now means that
  // nothing else came in between, and the client may still answer false to get the whole text.
  if (made >= 0 && gtk_text_buffer_get_char_count(buffer) == made && state->client->PeerProposalMade()) return;
  GtkTextIter s, e;
  gtk_text_buffer_get_bounds(buffer, &s, &e);
  // TRUE includes hidden characters, so the text matches the byte offsets reported elsewhere. The
  // copy is freed right after the call, so the pointer is valid only during it.
  char* whole = gtk_text_buffer_get_text(buffer, &s, &e, TRUE);
  state->client->PeerTextEdited(whole);
  g_free(whole);
}

// Every insertion is offered to the model first: it stands, is replaced by the model's text, or
// is refused.
void OnInsert(GtkTextBuffer* buffer, GtkTextIter* at, char* text, int length, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (state->updating) return;
  // Drops a count left by an earlier proposal, so that a refused or replaced insertion cannot be
  // reported as made.
  state->madeCount = -1;
  // GTK may pass -1 for text that ends in a null byte, and otherwise text that need not end in
  // one. The copy gives the client a terminated string in both cases.
  std::string proposed(text, length < 0 ? strlen(text) : static_cast<size_t>(length));
  // The proposal reads: at this byte, replace 0 bytes with this text. OnDelete uses the same call
  // with a length and an empty text.
  const char* answer = state->client->PeerTextProposed(ByteOffset(buffer, at), 0, proposed.c_str());
  if (answer && proposed == answer) {
    // Counted in characters, as the buffer counts: an é let stand in a buffer of 3 gives 4, though
    // it is two bytes. GTK's default handler then inserts the text, and its "changed" signal leads
    // to ReportEdit.
    state->madeCount = gtk_text_buffer_get_char_count(buffer) + static_cast<int>(g_utf8_strlen(proposed.data(), -1));
    return;
  }
  // Stops GTK's own insertion and also AfterInsert, which is connected to run later in the same
  // emission.
  g_signal_stop_emission_by_name(buffer, "insert-text");
  // A null answer and an empty one both end here with the buffer as it was and no report.
  if (answer && *answer) {
    std::string replacement = answer;
    state->updating = true;
    // This emits "insert-text" again, which OnInsert lets through because updating is set. GTK
    // moves the iterator past the new text and keeps it valid, which the outer emission needs
    // since it goes on holding it.
    gtk_text_buffer_insert(buffer, at, replacement.c_str(), -1);
    state->updating = false;
    // OnChanged ignored the nested "changed", so the report is made by hand. As madeCount is -1,
    // the client gets the whole text.
    ReportEdit(buffer, state);
  }
}

// Offers a deletion as bytes to be replaced by nothing. Any answer but null lets it stand; the
// answer's text is not looked at.
void OnDelete(GtkTextBuffer* buffer, GtkTextIter* from, GtkTextIter* to, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (state->updating) return;
  state->madeCount = -1;
  size_t a = ByteOffset(buffer, from), b = ByteOffset(buffer, to);
  // The two ends may come in either order, and b - a on unsigned offsets must not wrap.
  if (a > b) std::swap(a, b);
  if (!state->client->PeerTextProposed(a, b - a, "")) {
    g_signal_stop_emission_by_name(buffer, "delete-range");
    return;
  }
  // Characters here, bytes in the proposal: deleting é from a buffer of 5 proposes 2 bytes but
  // leaves a count of 4.
  int chars = std::abs(gtk_text_iter_get_offset(to) - gtk_text_iter_get_offset(from));
  state->madeCount = gtk_text_buffer_get_char_count(buffer) - chars;
}

// Comes after GTK has made an insertion or deletion that was let stand, so the buffer already
// holds the new text.
void OnChanged(GtkTextBuffer* buffer, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (state->updating) return;
  ReportEdit(buffer, state);
}

// In rich text, what the user typed takes the tags of the character before it (the first
// character's at the start), as the model gives typed text those attributes.
void AfterInsert(GtkTextBuffer* buffer, GtkTextIter* end, char* text, int length, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (state->updating || !state->rich) return;
  // The length is in bytes while iterators move by characters. By now GTK has set the end iterator
  // just past the inserted text, so going back this many characters finds its start.
  long chars = g_utf8_strlen(text, length);
  GtkTextIter start = *end;
  gtk_text_iter_backward_chars(&start, static_cast<int>(chars));
  GtkTextIter from = start;
  if (!gtk_text_iter_backward_char(&from)) {
    // Nothing stands before the insertion, so the character after it gives the tags. If there is
    // none either, the typed text is all there is and keeps what it has.
    from = *end;
    if (gtk_text_iter_is_end(&from)) return;
  }
  // Text typed inside a tagged range already carries that range's tags, so they are cleared first.
  // Otherwise the result could be a mix of old and copied tags.
  gtk_text_buffer_remove_all_tags(buffer, &start, end);
  GSList* tags = gtk_text_iter_get_tags(&from);
  for (GSList* t = tags; t; t = t->next) gtk_text_buffer_apply_tag(buffer, GTK_TEXT_TAG(t->data), &start, end);
  // Only the list is freed; the tags belong to the buffer's tag table.
  g_slist_free(tags);
}

// The caret or the selection moved: the model hears of it as bytes of the text.
void OnMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (state->updating) return;
  // The signal comes for other marks of the buffer too; only the caret and the other end of the
  // selection matter here.
  if (mark != gtk_text_buffer_get_insert(buffer) && mark != gtk_text_buffer_get_selection_bound(buffer)) return;
  GtkTextIter a, b;
  // Gives the ends in text order, whichever end the caret is at. Without a selection both are the
  // caret, so start equals end.
  gtk_text_buffer_get_selection_bounds(buffer, &a, &b);
  size_t start = ByteOffset(buffer, &a), end = ByteOffset(buffer, &b);
  state->client->PeerSelectionChanged(start, end);
}

// The release reaches the model once GTK has finished with it (it places the caret of a click
// into a selection only then), so the model sees the press's selection changes first. A release
// without a drag clicks the character under the pointer (links open so).
struct Release {
  // The reference also keeps the TextViewState alive, since the state is freed with this widget.
  GtkWidget* scrolled;  // referenced until the step has run
  double x, y;
  bool click;
};

gboolean DeliverRelease(gpointer data) {
  auto* r = static_cast<Release*>(data);
  // The state is looked up again rather than carried in the Release, so the guard below covers a
  // widget that has lost it.
  TextViewState* state = TextViewsStateOf(r->scrolled);
  // A view taken from its window meanwhile (its peer deleted) hears nothing.
  if (state && gtk_widget_get_parent(r->scrolled) && !gtk_widget_in_destruction(r->scrolled)) {
    LMouseEventData m;
    m.kind = kLMouseUp;
    m.x = r->x;
    m.y = r->y;
    // The client hears of the release before any character click that follows from it.
    state->client->PeerMouse(m);
    GtkTextView* view = GTK_TEXT_VIEW(state->view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    int bx = 0, by = 0;
    // The event's position is relative to the widget; looking up a character needs buffer
    // coordinates, which take scrolling into account.
    gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, static_cast<int>(r->x), static_cast<int>(r->y), &bx, &by);
    GtkTextIter at;
    // A selection means the press was a drag. A point beside the text, or the end of the buffer,
    // has no character to click.
    if (r->click && !gtk_text_buffer_get_has_selection(buffer) && gtk_text_view_get_iter_at_location(view, &at, bx, by) &&
        !gtk_text_iter_is_end(&at))
      state->client->PeerCharacterClicked(ByteOffset(buffer, &at));
  }
  // Runs on every path, also when nothing was delivered, to balance the reference taken in
  // OnRelease.
  g_object_unref(r->scrolled);
  delete r;
  return G_SOURCE_REMOVE;
}

gboolean OnRelease(GtkWidget* w, GdkEventButton* e, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  if (e->button != 1) return FALSE;
  GtkWidget* scrolled = gtk_widget_get_parent(w);
  if (!scrolled) return FALSE;
  // The click flag is copied now because pressed is reset at once, and a new press may come before
  // the idle step runs.
  auto* r = new Release{GTK_WIDGET(g_object_ref(scrolled)), e->x, e->y, state->pressed};
  state->pressed = false;
  g_idle_add(DeliverRelease, r);
  // FALSE lets GTK handle the release itself, which has to happen before DeliverRelease runs.
  return FALSE;
}

// The prompt of an empty text, in light grey where the text would start.
gboolean DrawPrompt(GtkWidget* w, cairo_t* cr, gpointer data) {
  auto* state = static_cast<TextViewState*>(data);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
  // The test is on the buffer at each draw, so the prompt goes with the first character and
  // returns when the text is emptied.
  if (state->prompt.empty() || gtk_text_buffer_get_char_count(buffer) > 0) return FALSE;
  int x = 0, y = 0;
  gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_WIDGET,
                                        gtk_text_view_get_left_margin(GTK_TEXT_VIEW(w)),
                                        gtk_text_view_get_top_margin(GTK_TEXT_VIEW(w)), &x, &y);
  LGtkDrawPrompt(w, cr, state->prompt.c_str(), x, y);
  return FALSE;
}

}  // namespace

// The layout is made from the widget and so has its font and text direction. The colour is set
// between save and restore, so later drawing with the same context is not tinted.
void LGtkDrawPrompt(GtkWidget* widget, cairo_t* cr, const char* prompt, int x, int y) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, prompt);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 170 / 255.0, 170 / 255.0, 170 / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// Returns the outer scrolled window, with its child shown but itself not yet shown. The client is
// kept as a plain pointer and must outlive the signals connected here.
GtkWidget* LGtkNewTextView(LControlPeerClient* client) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // Keyboard focus is for the text inside, not for the frame around it.
  gtk_widget_set_can_focus(scrolled, FALSE);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  // The 3 pixels are the base to which LGtkTextViewSetMargins adds.
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 3);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 2);
  // Tab moves the focus on to the next control, as in the window's other texts.
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view), FALSE);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_widget_show(view);
  auto* state = new TextViewState;
  state->client = client;
  state->view = view;
  // Ties the state's life to the scrolled window: when the widget is finalized, the function drops
  // the CSS provider's reference and deletes the state.
  g_object_set_data_full(G_OBJECT(scrolled), kTextStateKey, state,
                         [](gpointer p) {
                           auto* s = static_cast<TextViewState*>(p);
                           if (s->selectionLook) g_object_unref(s->selectionLook);
                           delete s;
                         });
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  // A plain connection runs before GTK's default handler, which is what allows OnInsert and
  // OnDelete to stop the edit.
  g_signal_connect(buffer, "insert-text", G_CALLBACK(OnInsert), state);
  g_signal_connect(buffer, "delete-range", G_CALLBACK(OnDelete), state);
  g_signal_connect(buffer, "changed", G_CALLBACK(OnChanged), state);
  // Connected after the default handler, because the text must be in the buffer before it can be
  // tagged.
  g_signal_connect_after(buffer, "insert-text", G_CALLBACK(AfterInsert), state);
  g_signal_connect(buffer, "mark-set", G_CALLBACK(OnMarkSet), state);
  g_signal_connect(view, "button-release-event", G_CALLBACK(OnRelease), state);
  g_signal_connect(view, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
    static_cast<TextViewState*>(data)->client->PeerInputFocused();
    return FALSE;
  }), state);
  g_signal_connect(view, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) -> gboolean {
    // A triple press is left to GTK and not reported.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_2BUTTON_PRESS) return FALSE;
    LMouseEventData m;
    m.kind = kLMouseDown;
    m.button = e->button == 3 ? 1 : 0;
    // GTK sends a double click as press, release, press, double press, release, so the client
    // hears counts of 1, 1 and 2.
    m.clickCount = e->type == GDK_2BUTTON_PRESS ? 2 : 1;
    m.x = e->x;
    m.y = e->y;
    LControlPeerClient* client = static_cast<TextViewState*>(data)->client;
    // The double press clears the flag that the second press set, so only the first release of a
    // double click counts as a character click.
    if (m.button == 0) static_cast<TextViewState*>(data)->pressed = m.clickCount == 1;
    // Asked only for the right button. If the client takes the click, TRUE keeps GTK from opening
    // its own context menu; the press is reported either way.
    bool taken = m.button == 1 && client->PeerTakesRightClick();
    client->PeerMouse(m);
    return taken ? TRUE : FALSE;
  }), state);
  // Drawn after GTK's own drawing, which would otherwise paint the background over the prompt.
  g_signal_connect_after(view, "draw", G_CALLBACK(DrawPrompt), state);
  return scrolled;
}

void LGtkTextViewSetText(GtkWidget* w, const char* utf8) {
  TextViewState* state = TextViewsStateOf(w);
  if (!state) return;
  state->updating = true;
  // Replacing the text emits deletion, insertion and "changed"; with updating set none of them
  // reaches the client. Null counts as empty.
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(state->view)), utf8 ? utf8 : "", -1);
  state->updating = false;
}

void LGtkTextViewSetEditable(GtkWidget* w, bool editable) {
  if (TextViewState* state = TextViewsStateOf(w)) {
    gtk_text_view_set_editable(GTK_TEXT_VIEW(state->view), editable);
    // A read-only text shows no caret.
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(state->view), editable);
  }
}

void LGtkTextViewSetPlaceholder(GtkWidget* w, const char* utf8) {
  if (TextViewState* state = TextViewsStateOf(w)) {
    state->prompt = utf8 ? utf8 : "";
    // The prompt is not part of the buffer, so changing it would not cause a redraw by itself.
    gtk_widget_queue_draw(state->view);
  }
}

// Needs the outer widget itself. Automatic shows a bar only when the content does not fit; with no
// bar in a direction, the content decides the size there.
void LGtkTextViewSetScrollers(GtkWidget* w, LScrollers scrollers) {
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w),
                                 (scrollers & kLHorizontalScroller) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                 (scrollers & kLVerticalScroller) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
}

void LGtkTextViewSetWraps(GtkWidget* w, bool wraps) {
  if (TextViewState* state = TextViewsStateOf(w))
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(state->view), wraps ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
}

void LGtkTextViewSetSingleLine(GtkWidget* w, bool singleLine) {
  if (TextViewState* state = TextViewsStateOf(w)) {
    // This does not change the buffer or the wrapping; the flag decides in LGtkTextViewTakesKey
    // who gets Return.
    state->singleLine = singleLine;
  }
}

// Takes the inner GtkTextView, unlike the setters, and finds the state through its parent. The
// parameter state is the key event's modifier mask; s is the view's record.
bool LGtkTextViewTakesKey(GtkWidget* textView, unsigned keyval, unsigned state) {
  // Shortcuts go to the window. Shift is not in the mask, as it is part of ordinary typing.
  if (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK)) return false;
  GtkWidget* scrolled = gtk_widget_get_parent(textView);
  TextViewState* s = scrolled ? TextViewsStateOf(scrolled) : nullptr;
  if (!s) return false;
  switch (keyval) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter:
      // In a single line Return is left to the window.
      return !s->singleLine;
    case GDK_KEY_Escape:
      return false;
    default:
      return true;
  }
}

void LGtkTextViewSetBordered(GtkWidget* w, bool bordered) {
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), bordered ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
}

// Sets the view's default. A paragraph whose tag names a justification, as ParagraphTag makes
// them, keeps its own.
void LGtkTextViewSetAlignment(GtkWidget* w, int alignment) {
  if (TextViewState* state = TextViewsStateOf(w))
    gtk_text_view_set_justification(GTK_TEXT_VIEW(state->view), alignment == 1   ? GTK_JUSTIFY_CENTER
                                                                : alignment == 2 ? GTK_JUSTIFY_RIGHT
                                                                                 : GTK_JUSTIFY_LEFT);
}

namespace {

// The tag of one set of character attributes, made once per buffer and found by its name.
GtkTextTag* CharacterTag(GtkTextBuffer* buffer, const LCharAttributes& a) {
  char colours[64];
  snprintf(colours, sizeof colours, "%d:%02x%02x%02x:%d:%02x%02x%02x", a.hasColor, a.color.red, a.color.green,
           a.color.blue, a.hasBackground, a.background.red, a.background.green, a.background.blue);
  // The name spells out what the tag shows, so equal attributes find the same tag: bold and
  // underlined starts with "qm-c:bu:". A link adds only an l and not its target, so links that
  // look alike share one tag.
  std::string name = std::string("qm-c:") + (a.bold ? "b" : "") + (a.italic ? "i" : "") + (a.underline ? "u" : "") +
                     (a.strikeOut ? "s" : "") + (a.link.empty() ? "" : "l") + ":" + std::to_string(a.points) + ":" +
                     colours + ":" + a.family;
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
  if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str())) return tag;
  // The buffer's table owns the new tag, so callers must not release it. Only the properties set
  // below take effect; the rest comes from the view or from other tags.
  GtkTextTag* tag = gtk_text_buffer_create_tag(buffer, name.c_str(), nullptr);
  if (a.bold) g_object_set(tag, "weight", PANGO_WEIGHT_BOLD, nullptr);
  if (a.italic) g_object_set(tag, "style", PANGO_STYLE_ITALIC, nullptr);
  if (a.underline || !a.link.empty()) g_object_set(tag, "underline", PANGO_UNDERLINE_SINGLE, nullptr);
  if (a.strikeOut) g_object_set(tag, "strikethrough", TRUE, nullptr);
  if (a.points > 0) g_object_set(tag, "size-points", a.points, nullptr);
  if (!a.family.empty()) g_object_set(tag, "family", a.family.c_str(), nullptr);
  // Links without a colour of their own show in the link blue.
  if (a.hasColor || !a.link.empty()) {
    // The same blue as LinkStyle's default, so links in text and hyperlink controls match.
    LRichColor c = a.hasColor ? a.color : LRichColor{0, 0, 238};
    GdkRGBA rgba = {c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1};
    g_object_set(tag, "foreground-rgba", &rgba, nullptr);
  }
  if (a.hasBackground) {
    GdkRGBA rgba = {a.background.red / 255.0, a.background.green / 255.0, a.background.blue / 255.0, 1};
    g_object_set(tag, "background-rgba", &rgba, nullptr);
  }
  return tag;
}

// Finds or makes the tag the way CharacterTag does. Centred with an indent of 20 and 6 after it is
// "qm-p:1:20:0:6".
GtkTextTag* ParagraphTag(GtkTextBuffer* buffer, const LParagraphAttributes& p) {
  char name[96];
  snprintf(name, sizeof name, "qm-p:%d:%g:%g:%g", p.alignment, p.firstLineIndent, p.spaceBefore, p.spaceAfter);
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
  if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name)) return tag;
  GtkJustification j = p.alignment == 1 ? GTK_JUSTIFY_CENTER : p.alignment == 2 ? GTK_JUSTIFY_RIGHT
                       : p.alignment == 3 ? GTK_JUSTIFY_FILL : GTK_JUSTIFY_LEFT;
  // GTK takes whole pixels, so the values are rounded here but not in the name: indents of 10.2
  // and 10.4 make two tags that both indent by 10.
  return gtk_text_buffer_create_tag(buffer, name, "justification", j, "indent", static_cast<int>(std::lround(p.firstLineIndent)),
                                    "pixels-above-lines", static_cast<int>(std::lround(p.spaceBefore)),
                                    "pixels-below-lines", static_cast<int>(std::lround(p.spaceAfter)), nullptr);
}

}  // namespace

void LGtkTextViewSetRichText(GtkWidget* w, const LRichText& text) {
  TextViewState* state = TextViewsStateOf(w);
  if (!state) return;
  // From now on AfterInsert copies tags onto typed text; LGtkTextViewSetText does not turn this
  // off.
  state->rich = true;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(state->view));
  state->updating = true;
  // Replacing the text also removes the old ranges of tags, while the tags stay in the table for
  // reuse.
  gtk_text_buffer_set_text(buffer, text.Text().c_str(), static_cast<int>(text.Text().size()));
  const std::string& t = text.Text();
  size_t pos = 0;
  long chars = 0;
  for (const LRichRun& run : text.Runs()) {
    // Runs are measured in bytes and buffer offsets in characters, so both are tracked. For "né!"
    // with runs of 3 and 1 bytes, the first covers characters 0 to 2 and the second starts at byte
    // 3, character 2.
    long runChars = g_utf8_strlen(t.data() + pos, static_cast<gssize>(run.length));
    if (!(run.attributes == LCharAttributes())) {
      GtkTextIter a, b;
      gtk_text_buffer_get_iter_at_offset(buffer, &a, static_cast<int>(chars));
      gtk_text_buffer_get_iter_at_offset(buffer, &b, static_cast<int>(chars + runChars));
      gtk_text_buffer_apply_tag(buffer, CharacterTag(buffer, run.attributes), &a, &b);
    }
    // Both positions move on for plain runs too, or every later run would be tagged too early.
    chars += runChars;
    pos += run.length;
  }
  for (size_t i = 0; i < text.ParagraphCount(); ++i) {
    if (text.Paragraph(i) == LParagraphAttributes()) continue;
    GtkTextIter a, b;
    // Paragraph i of the model is taken as line i of the buffer.
    gtk_text_buffer_get_iter_at_line(buffer, &a, static_cast<int>(i));
    b = a;
    // From the end of a line GTK would go on to the end of the next one, so an empty paragraph
    // would pass its look to its neighbour without this test.
    if (!gtk_text_iter_ends_line(&b)) gtk_text_iter_forward_to_line_end(&b);
    gtk_text_buffer_apply_tag(buffer, ParagraphTag(buffer, text.Paragraph(i)), &a, &b);
  }
  state->updating = false;
}

void LGtkTextViewSetSelection(GtkWidget* w, size_t start, size_t end) {
  TextViewState* state = TextViewsStateOf(w);
  if (!state) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(state->view));
  GtkTextIter s, e, all;
  gtk_text_buffer_get_bounds(buffer, &s, &all);
  // Hidden characters are included so that counting in this copy gives the buffer's own offsets.
  char* whole = gtk_text_buffer_get_text(buffer, &s, &all, TRUE);
  size_t length = strlen(whole);
  // Bytes become characters, and offsets past the end are capped to it. In "né!" the bytes 1 to 3
  // become characters 1 to 2.
  auto charsOf = [&](size_t byte) { return g_utf8_strlen(whole, static_cast<gssize>(std::min(byte, length))); };
  gtk_text_buffer_get_iter_at_offset(buffer, &s, static_cast<int>(charsOf(start)));
  gtk_text_buffer_get_iter_at_offset(buffer, &e, static_cast<int>(charsOf(end)));
  g_free(whole);
  state->updating = true;
  // The first iterator is where the caret goes, so it ends up at the end of the selection. Both
  // marks move, which OnMarkSet would report without updating.
  gtk_text_buffer_select_range(buffer, &e, &s);
  state->updating = false;
}

void LGtkTextViewSetMargins(GtkWidget* w, double left, double right) {
  if (TextViewState* state = TextViewsStateOf(w)) {
    // A left margin of 10.4 gives 13 pixels: 10 after rounding, plus the base of 3.
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(state->view), 3 + static_cast<int>(std::lround(left)));
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(state->view), static_cast<int>(std::lround(right)));
  }
}

void LGtkTextViewSetSelectionLook(GtkWidget* w, LControlPeer::SelectionLook look) {
  TextViewState* state = TextViewsStateOf(w);
  if (!state) return;
  GtkStyleContext* style = gtk_widget_get_style_context(state->view);
  if (state->selectionLook) {
    // The old provider is taken off first, so looks do not pile up. Clearing the pointer leaves it
    // null for the focused look, which returns without making a new one.
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(state->selectionLook));
    g_clear_object(&state->selectionLook);
  }
  if (look == LControlPeer::kLSelectionFocused) return;  // the theme's own
  // Hidden: the selected text looks like the rest; unfocused: the text on light grey.
  const char* css = look == LControlPeer::kLSelectionHidden
                        ? "text selection, text selection:focus { background-color: transparent; color: inherit; }"
                        : "text selection, text selection:focus { background-color: rgb(211,211,211); color: inherit; }";
  // The state keeps this reference so the provider can be found and removed later; the style
  // context holds one of its own.
  state->selectionLook = gtk_css_provider_new();
  gtk_css_provider_load_from_data(state->selectionLook, css, -1, nullptr);
  // One above the application's priority, so these colours win over the theme and over style
  // sheets added at that level.
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(state->selectionLook),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

GtkWidget* LGtkTextViewOf(GtkWidget* w) {
  TextViewState* state = TextViewsStateOf(w);
  return state ? state->view : nullptr;
}

// ---- Hyperlinks ----

namespace {
const char kLinkLabelKey[] = "qm-link-label";
// This text is the source from which ShowLink rebuilds the markup, so a change of style does not
// need the text again.
const char kLinkTextKey[] = "qm-link-text";
const char kLinkStyleKey[] = "qm-link-style";

struct LinkStyle {
  // Parts from 0 to 1, as the caller of LGtkHyperlinkSetStyle must also give them.
  double rgb[3] = {0, 0, 238 / 255.0};
  bool underline = true;
};

GtkWidget* LabelOf(GtkWidget* link) { return GTK_WIDGET(g_object_get_data(G_OBJECT(link), kLinkLabelKey)); }

// The label's markup from the text (escaped) and the style.
void ShowLink(GtkWidget* link) {
  auto* style = static_cast<LinkStyle*>(g_object_get_data(G_OBJECT(link), kLinkStyleKey));
  const char* text = static_cast<const char*>(g_object_get_data(G_OBJECT(link), kLinkTextKey));
  // Without escaping, an & or < in the text would be read as markup and spoil the label.
  char* escaped = g_markup_escape_text(text ? text : "", -1);
  char colour[8];
  // Adding 0.5 rounds to the nearest step: 238 / 255 comes back as 238, giving "#0000ee". Its 7
  // characters and the null byte fill the buffer exactly.
  snprintf(colour, sizeof colour, "#%02x%02x%02x", int(style->rgb[0] * 255 + 0.5), int(style->rgb[1] * 255 + 0.5),
           int(style->rgb[2] * 255 + 0.5));
  std::string markup = std::string("<span foreground=\"") + colour + "\" underline=\"" +
                       (style->underline ? "single" : "none") + "\">" + escaped + "</span>";
  g_free(escaped);
  gtk_label_set_markup(GTK_LABEL(LabelOf(link)), markup.c_str());
}
}  // namespace

GtkWidget* LGtkNewHyperlink(LControlPeerClient* client) {
  GtkWidget* box = gtk_event_box_new();
  // With a window of its own the box can have its own cursor; otherwise the cursor would be set on
  // the parent's window.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), TRUE);
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_container_add(GTK_CONTAINER(box), label);
  gtk_widget_show(label);
  // A plain pointer without a free function, because the box owns the label as its child.
  g_object_set_data(G_OBJECT(box), kLinkLabelKey, label);
  g_object_set_data_full(G_OBJECT(box), kLinkTextKey, g_strdup(""), g_free);
  g_object_set_data_full(G_OBJECT(box), kLinkStyleKey, new LinkStyle, [](gpointer p) { delete static_cast<LinkStyle*>(p); });
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(box, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer client) -> gboolean {
    // The link answers to the press, not the release. The extra double press event is skipped, but
    // the two presses of a double click each report.
    if (e->type != GDK_BUTTON_PRESS || e->button != 1) return FALSE;
    static_cast<LControlPeerClient*>(client)->PeerClicked();
    return TRUE;
  }), client);
  // The pointing hand over the link.
  g_signal_connect(box, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
    // The cursor can be set only once the widget has its window, hence on "realize". The window
    // keeps its own reference, so this one is released; a theme without the cursor gives null.
    GdkCursor* hand = gdk_cursor_new_from_name(gtk_widget_get_display(w), "pointer");
    if (GdkWindow* window = gtk_widget_get_window(w)) gdk_window_set_cursor(window, hand);
    if (hand) g_object_unref(hand);
  }), nullptr);
  // Comes last, since ShowLink reads the label, the text and the style stored above.
  ShowLink(box);
  return box;
}

void LGtkHyperlinkSetText(GtkWidget* link, const char* utf8) {
  // The text is copied, and storing the new copy frees the old one through g_free.
  g_object_set_data_full(G_OBJECT(link), kLinkTextKey, g_strdup(utf8 ? utf8 : ""), g_free);
  ShowLink(link);
}

void LGtkHyperlinkSetStyle(GtkWidget* link, const double rgb[3], bool underline) {
  auto* style = static_cast<LinkStyle*>(g_object_get_data(G_OBJECT(link), kLinkStyleKey));
  // The three values are copied, so the caller's array need not outlive the call.
  for (int i = 0; i < 3; ++i) style->rgb[i] = rgb[i];
  style->underline = underline;
  ShowLink(link);
}

void LGtkHyperlinkSetAlignment(GtkWidget* link, int alignment) {
  gtk_label_set_xalign(GTK_LABEL(LabelOf(link)), alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f);
}
