// Edit views, hyperlinks and tool bars as real GTK widgets under Xvfb: text typed with real keys
// (XTest, through xdotool) read back from the model with its filters applied, links and tool bar
// items clicked with the real pointer sending their commands, and tool bar items disabled and
// relabelled on the screen. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/backend/toolbar_peer.h"
#include "platform/gtk/gtk_text_views.h"
#include "platform/views/edit_view.h"
#include "platform/views/hyperlink.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/tool_bar.h"

namespace {

// Puts edit views, links and a tool bar into the fixture's window, drives them mostly with X
// events and compares two sides: the model's state, and what the GTK widgets hold or draw. Events
// arrive some time after they are sent, so the tests wait on the text, the focus or the window's
// command log instead of reading at once. The log or the list of opened addresses is emptied
// before a click, so that an entry found later comes from that click. Positions are worked out in
// points and multiplied by the scale for xdotool, which counts in pixels.
class GtkEditControlsTest : public GtkTest {
 protected:
  // A failed read gives "(null)", which keeps a missing control apart from an empty one in the
  // comparisons.
  std::string Text(int id) {
    char buffer[260];
    return LGetControlText(&window, id, buffer, sizeof buffer) ? buffer : "(null)";
  }
  // A real click at the centre of a widget of the window.
  void ClickWidget(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = -1, y = -1;
    // Until GTK has laid the widget out it may be unmapped or sit at negative coordinates, and a
    // click would miss it. A failure here leaves only this helper, not the calling test.
    ASSERT_TRUE(WaitFor([&] {
      return gtk_widget_get_mapped(widget) && gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y) && x >= 0 && y >= 0;
    })) << x << "," << y;
    // GTK's sizes are unscaled, so the centre is found first and scaled afterwards: a button at x
    // 10 and 48 wide is clicked at (10 + 24) * 2 = 68 when the scale is 2.
    int s = gtk_widget_get_scale_factor(top);
    x += gtk_widget_get_allocated_width(widget) / 2;
    y += gtk_widget_get_allocated_height(widget) / 2;
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x * s), std::to_string(y * s), "click", "1"}), 0);
  }
  // Takes a rectangle in points and clicks its centre: {20, 20, 60, 20} gives (50, 30), which is
  // pixel (100, 60) at scale 2.
  void ClickAt(const LPointRect& f) {
    double s = window.GetBackingScaleFactor();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int((f.x + f.width / 2) * s)),
                   std::to_string(int((f.y + f.height / 2) * s)), "click", "1"}), 0);
  }
  // The text the GtkTextView of an edit view shows.
  std::string Shown(int id) {
    // Reads the widget's own buffer and not the model, so a filter applied on one side only shows
    // up as a difference between Shown and Text.
    GtkWidget* view = LGtkTextViewOf(LGtkWidgetOfPeer(LFindEditView(&window, id)->Peer()));
    if (!view) return "(none)";
    GtkTextIter start, end;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // The string returned belongs to the caller, so it is copied and then released with g_free.
    char* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string shown = text;
    g_free(text);
    return shown;
  }
  // A few turns of the loop, so the window has drawn what changed before a picture is taken.
  void DrawnFrames() {
    for (int i = 0; i < 5; ++i) backend->RunOnce(40);
  }
  // Opens the window 400 x 300 points large, whatever the scale.
  void OpenLarge() {
    OpenAndWaitForFocus();
    window.m_platformWindow->SetFrame({100, 100, 400, 300});
    // The new size takes effect later, on the X side; 299 instead of 300 leaves room for a point
    // of rounding.
    ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().height >= 299; }));
  }
  bool Logged(const std::string& what) {
    // This is a substring search, so a command whose number merely begins with the same digits
    // would match too; keep that in mind when choosing IDs for a test.
    return WaitFor([&] { return window.Log().find(what) != std::string::npos; });
  }
};

TEST_F(GtkEditControlsTest, TextTypedIntoEditViewsIsReadBackWithTheFiltersApplied) {
  OpenLarge();
  constexpr int kNotes = 30, kRef = 31, kDigits = 32;
  double s = window.GetBackingScaleFactor();
  // Controls are created in pixels but report their Frame in points, so a width of 300 is passed
  // as 600 at scale 2 while ClickAt still gets 300.
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LEditFlags notes;
  notes.flags[kLEditViewBorder] = notes.flags[kLEditViewVScroller] = true;
  LCreateEditView(&window, kNotes, notes, {px(10), px(10), px(300), px(110)});
  LEditFlags ref;
  ref.flags[kLEditViewSingleLine] = ref.flags[kLEditViewUpperCase] = ref.flags[kLEditViewBorder] = true;
  LCreateEditView(&window, kRef, ref, {px(10), px(130), px(300), px(26)});
  LEditFlags digits;
  digits.flags[kLEditViewSingleLine] = digits.flags[kLEditViewDigitsOnly] = digits.flags[kLEditViewBorder] = true;
  LCreateEditView(&window, kDigits, digits, {px(10), px(166), px(300), px(26)});
  LSetControlPrompt(&window, kDigits, "Account number");
  // LFindControl gives the view placed in the window, whose frame is clicked; LFindEditView gives
  // the text view that takes the focus. The two are not interchangeable in the waits below.
  LCocoaView* notesView = LFindControl(window.m_view, kNotes);
  ASSERT_TRUE(WaitFor([&] { return notesView->Peer()->ShownFrame() == notesView->Frame(); }));
  // Whatever creating the controls logged is dropped, so the "cmd:30" found later comes from the
  // typing.
  window.log.clear();

  ClickAt(notesView->Frame());
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == LFindEditView(&window, kNotes); }));
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "Deliver to the back door"}), 0);
  EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "Ring twice"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Text(kNotes) == "Deliver to the back door\nRing twice"; })) << Text(kNotes);
  EXPECT_TRUE(LIsControlTextChanged(&window, kNotes));
  EXPECT_TRUE(Logged("cmd:30"));
  // A right click with a registered command sends it, and the text view's own menu stays shut.
  LSetContextMenuCommand(&window, kNotes, 520);
  // No position is given because the pointer still rests in the notes, where ClickAt left it.
  EXPECT_EQ(Run({"xdotool", "click", "3"}), 0);
  EXPECT_TRUE(Logged("cmd:520"));
  // The view's own menu would be mapped by the handlers of the press itself, before its release.
  Settle();
  // The list is the caller's to free but the windows in it are not, so only the list is released.
  GList* tops = gtk_window_list_toplevels();
  int popups = 0;
  for (GList* l = tops; l; l = l->next)
    if (gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      ++popups;
  g_list_free(tops);
  EXPECT_EQ(popups, 0);
  // The view's own undo takes the typing back as one step, and redo brings it again.
  EXPECT_EQ(Run({"xdotool", "key", "ctrl+z"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Text(kNotes).empty() && Shown(kNotes).empty(); })) << Text(kNotes);
  EXPECT_EQ(Run({"xdotool", "key", "ctrl+shift+z"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Shown(kNotes) == "Deliver to the back door\nRing twice"; })) << Shown(kNotes);
  // Keys on a later line after a character of two bytes land where the screen shows them.
  GtkTextBuffer* notesBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(LGtkTextViewOf(LGtkWidgetOfPeer(LFindEditView(&window, kNotes)->Peer()))));
  GtkTextIter at;
  // The first line has 24 characters and its line break is the 25th, so "Ring " fills offsets 25
  // to 29 and 30 is just before "twice".
  gtk_text_buffer_get_iter_at_offset(notesBuffer, &at, 30);
  gtk_text_buffer_place_cursor(notesBuffer, &at);
  // The interactive call inserts as a user's typing does, and -1 means the text runs to its
  // terminating zero.
  gtk_text_buffer_insert_interactive_at_cursor(notesBuffer, "\xC3\xA9", -1, TRUE);
  gtk_text_buffer_insert_interactive_at_cursor(notesBuffer, "\xC3\xBC", -1, TRUE);
  EXPECT_EQ(Text(kNotes), "Deliver to the back door\nRing \xC3\xA9\xC3\xBCtwice");
  // Two characters after offset 30 give 32; a count in bytes would have given 34.
  EXPECT_EQ(LFindEditView(&window, kNotes)->SelectedRange(), (LTextRange{32, 0}));
  // A single undo has to take back both inserted characters.
  EXPECT_EQ(Run({"xdotool", "key", "ctrl+z"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Text(kNotes) == "Deliver to the back door\nRing twice"; })) << Text(kNotes);

  // Each click is seen (the view has the focus) before the typing meant for it starts.
  auto clickInto = [&](int id) {
    ClickAt(LFindControl(window.m_view, id)->Frame());
    ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == LFindEditView(&window, id); }));
  };
  clickInto(kRef);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "ref ab-12"}), 0);
  EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);  // one line: Return types nothing
  EXPECT_TRUE(WaitFor([&] { return Text(kRef) == "REF AB-12"; })) << Text(kRef);
  // The screen shows what the model holds.
  EXPECT_EQ(Shown(kRef), "REF AB-12");
  clickInto(kDigits);
  // The hyphen and the x are dropped, which leaves 40127.
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "40-12x7"}), 0);
  EXPECT_TRUE(WaitFor([&] { return Text(kDigits) == "40127"; })) << Text(kDigits) << "/" << Shown(kDigits) << "/" << Text(kRef) << "/" << Shown(kRef) << "/" << Text(kNotes);
  // Read-only: typing changes nothing.
  LEditViewSetReadOnly(&window, kDigits, true);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "99"}), 0);
  // The text is expected to stay as it is, so a WaitFor would succeed at once, before the keys had
  // arrived; the pause gives them time to do harm.
  Settle();
  EXPECT_EQ(Text(kDigits), "40127");
  LEditViewSetReadOnly(&window, kDigits, false);
  // Emptied so that the picture shows the field that was given a prompt without any text in it.
  LSetControlText(&window, kDigits, "");
  EXPECT_EQ(Shown(kDigits), "");
  DrawnFrames();
  Screenshot("gtk-edit-views");
  // Parks the pointer in the screen's corner so that it does not hover over the next test's
  // window.
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

TEST_F(GtkEditControlsTest, TextFieldsShowTheTextCursorWhileEnabledAndTheArrowWhileDisabled) {
  OpenLarge();
  constexpr int kInput = 34, kNotes = 35;
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LCreateTextInput(&window, kInput, "text", {px(10), px(10), px(200), px(30)});
  LCreateEditView(&window, kNotes, LEditFlags(), {px(10), px(60), px(200), px(80)});
  LCocoaView* views[] = {LFindControl(window.m_view, kInput), LFindControl(window.m_view, kNotes)};
  for (LCocoaView* v : views) ASSERT_TRUE(WaitFor([&] { return v->Peer()->ShownFrame() == v->Frame(); }));
  auto pointTo = [&](double x, double y) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(x * s)), std::to_string(int(y * s))}), 0);
  };
  // The arrow is learned from the server over the plain background, since its picture depends on
  // the cursor theme; a width above 0 means that a cursor was read.
  ServerCursor arrow;
  pointTo(300, 250);  // the window's background
  ASSERT_TRUE(WaitFor([&] { arrow = CursorShownByTheServer(); return arrow.width > 0; }));
  for (LCocoaView* v : views) {
    const LPointRect& f = v->Frame();
    pointTo(f.x + f.width / 2, f.y + f.height / 2);
    ServerCursor text;
    // The lambda leaves the cursor it accepted in text, which the last check of this round
    // compares against.
    EXPECT_TRUE(WaitFor([&] { text = CursorShownByTheServer(); return text.width > 0 && !(text == arrow); })) << v->Tag();
    // The pointer stays still from here on, so the cursor has to change through the enabling
    // alone, without a mouse move.
    LEnableControl(&window, v->Tag(), false);
    EXPECT_TRUE(WaitFor([&] { return CursorShownByTheServer() == arrow; })) << v->Tag();
    LEnableControl(&window, v->Tag(), true);
    EXPECT_TRUE(WaitFor([&] { return CursorShownByTheServer() == text; })) << v->Tag();
  }
  pointTo(0, 0);
}

// The opener is a plain function that can capture nothing, so the addresses go into this global;
// each test empties it before use.
std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
  g_opened.push_back(url);
  // skip
  return true;
}

// Whether the character at offset of a GtkTextView shows bold, and its colour's blue part.
bool ShownBold(GtkWidget* view, int offset) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), &at, offset);
  // The caller frees the list but holds no references to the tags in it.
  GSList* tags = gtk_text_iter_get_tags(&at);
  bool bold = false;
  for (GSList* t = tags; t; t = t->next) {
    int weight = 0;
    gboolean set = FALSE;
    // A tag reports a weight even when it does not set one, so "weight-set" tells whether the
    // value counts. One bold tag among those at the offset is enough.
    g_object_get(t->data, "weight", &weight, "weight-set", &set, nullptr);
    bold |= set && weight >= PANGO_WEIGHT_BOLD;
  }
  g_slist_free(tags);
  return bold;
}

TEST_F(GtkEditControlsTest, RichTextShowsItsRunsTakesTypingInThemAndOpensLinksOnAClick) {
  OpenLarge();
  constexpr int kRich = 33;
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LEditFlags flags;
  flags.flags[kLEditViewRichText] = flags.flags[kLEditViewDetectLinks] = flags.flags[kLEditViewBorder] = true;
  LCreateEditView(&window, kRich, flags, {px(10), px(10), px(360), px(120)});
  LCocoaEditViewImpl* edit = LFindEditView(&window, kRich);
  GtkWidget* view = LGtkTextViewOf(LGtkWidgetOfPeer(edit->Peer()));
  LSetControlText(&window, kRich, "plain bold");
  // The range is a start and a length: "plain " takes six characters, so {6, 4} covers "bold".
  // Offsets 1 and 7 then lie outside and inside it.
  edit->SetBold(true, {6, 4});
  EXPECT_FALSE(ShownBold(view, 1));
  EXPECT_TRUE(ShownBold(view, 7));

  // Real keys typed after the bold word go on in bold, in the model and on the screen.
  LCocoaView* scroll = LFindControl(window.m_view, kRich);
  ASSERT_TRUE(WaitFor([&] { return scroll->Peer()->ShownFrame() == scroll->Frame() && gtk_widget_get_mapped(view); }));
  ClickAt(scroll->Frame());
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == edit; }));
  // The click put the caret wherever it landed; 10 is the end of "plain bold", right after the
  // bold run.
  edit->SetSelectedRange({10, 0});
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "er www.example.com"}), 0);
  ASSERT_TRUE(WaitFor([&] { return edit->Text() == "plain bolder www.example.com"; })) << edit->Text();
  // The bold run has grown from four characters to six, "bolder", and offset 11 is its final r.
  EXPECT_TRUE(edit->GetBoldForRange({6, 6}));
  EXPECT_TRUE(ShownBold(view, 11));
  // The selection made on the screen is the model's.
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(buffer, &a, 0);
  gtk_text_buffer_get_iter_at_offset(buffer, &b, 5);
  // The caret goes to 5 and the other end to 0, a selection made backwards; the model still
  // reports it as start 0 and length 5.
  gtk_text_buffer_select_range(buffer, &b, &a);
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{0, 5}));
  // Focus elsewhere and a real click back into the selection: the selection survives the click.
  LCreateTextInput(&window, kRich + 1, "", {px(10), px(200), px(200), px(24)});
  LFocusControl(&window, kRich + 1);
  // Losing the focus makes the view save its selection; without that the click below would have
  // nothing to bring back.
  ASSERT_TRUE(edit->HasSavedSelection());
  GdkRectangle word;
  // Offset 2 lies within the selected "plain", so the click lands inside the selection.
  gtk_text_buffer_get_iter_at_offset(buffer, &a, 2);
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view), &a, &word);
  int cx = 0, cy = 0, ox = 0, oy = 0;
  // The character's place is given in the buffer's coordinates, so it is turned into the widget's,
  // then the top-level window's, and multiplied by the scale for xdotool.
  gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_WIDGET, word.x + word.width / 2,
                                        word.y + word.height / 2, &cx, &cy);
  ASSERT_TRUE(gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), cx, cy, &ox, &oy));
  int sc = gtk_widget_get_scale_factor(view);
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(ox * sc), std::to_string(oy * sc), "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == edit && !edit->HasSavedSelection(); }));
  // A selection lost late, when the button is released, would be missed if the range were read at
  // once.
  Settle();
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{0, 5}));
  EXPECT_TRUE(gtk_text_buffer_get_has_selection(buffer));

  // The address typed became a link; a click on it opens it through the opener.
  ASSERT_EQ(edit->RichText().AttributesAt(20).link, "http://www.example.com");
  // The opener is shared by the whole program, so the installed one is kept and put back once the
  // click has been checked.
  LURLOpener installed = LGetURLOpener();
  LSetURLOpener(RecordOpen);
  g_opened.clear();
  DrawnFrames();
  GtkTextIter on;
  // "plain bolder " has 13 characters, so the address fills offsets 13 to 27 and 20 is well inside
  // it.
  gtk_text_buffer_get_iter_at_offset(buffer, &on, 20);
  GdkRectangle r;
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view), &on, &r);
  int wx = 0, wy = 0, tx = 0, ty = 0;
  gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_WIDGET, r.x + r.width / 2, r.y + r.height / 2, &wx, &wy);
  ASSERT_TRUE(gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), wx, wy, &tx, &ty));
  int scale = gtk_widget_get_scale_factor(view);
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(tx * scale), std::to_string(ty * scale), "click", "1"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !g_opened.empty(); }));
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://www.example.com"});
  LSetURLOpener(installed);
  Screenshot("gtk-rich-text");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

TEST_F(GtkEditControlsTest, TheSelectionIsDrawnHiddenOnGreyOrInTheThemesColours) {
  OpenLarge();
  constexpr int kNotes = 34;
  double s = window.GetBackingScaleFactor();
  LEditFlags flags;
  LCreateEditView(&window, kNotes, flags, {int(10 * s), int(10 * s), int(360 * s), int(120 * s)});
  LCocoaEditViewImpl* edit = LFindEditView(&window, kNotes);
  GtkWidget* view = LGtkTextViewOf(LGtkWidgetOfPeer(edit->Peer()));
  // The letter o is low and round, which leaves the top of its cell free of ink for reading the
  // background; the eight of them are exactly the range selected next.
  LSetControlText(&window, kNotes, "oooooooo and the rest");
  edit->SetSelectedRange({0, 8});
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(view) && gtk_widget_get_allocated_width(view) > 100; }));
  // The background under the selected text, as the view draws itself: a point in the first
  // character's cell just below its top, left of its glyph.
  auto selectionRgb = [&] {
    Settle();
    const int w = gtk_widget_get_allocated_width(view), h = gtk_widget_get_allocated_height(view);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    // Magenta goes down first, so a pixel the view failed to paint reads 255,0,255 and cannot pass
    // for the white or the grey expected below.
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    gtk_widget_draw(view, cr);
    cairo_destroy(cr);
    // Cairo must finish its pending drawing before the pixels are read straight from memory.
    cairo_surface_flush(surface);
    GtkTextIter first;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), &first, 0);
    GdkRectangle cell;
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view), &first, &cell);
    int x = 0, y = 0;
    // The picture has the widget's unscaled size, so these coordinates index it directly and no
    // scale is applied.
    gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_WIDGET, cell.x, cell.y + 1, &x, &y);
    // The stride counts bytes, so the row is found on the byte pointer before the cast, and x then
    // counts whole 32-bit pixels.
    const uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                                   static_cast<size_t>(y) * cairo_image_surface_get_stride(surface))[x];
    cairo_surface_destroy(surface);
    // An RGB24 pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00D3D3D3
    // becomes "211,211,211".
    return std::to_string((p >> 16) & 0xFF) + "," + std::to_string((p >> 8) & 0xFF) + "," + std::to_string(p & 0xFF);
  };
  // The state is set directly, so the three looks are compared without moving the focus.
  edit->ShowSelection(LControlPeer::kLSelectionUnfocused);
  EXPECT_EQ(selectionRgb(), "211,211,211");
  edit->ShowSelection(LControlPeer::kLSelectionHidden);
  EXPECT_EQ(selectionRgb(), "255,255,255");  // like the unselected text around it
  edit->ShowSelection(LControlPeer::kLSelectionFocused);
  const std::string themed = selectionRgb();
  // The focused colour belongs to the theme and has no fixed value here; it only has to differ
  // from the other two states.
  EXPECT_NE(themed, "211,211,211");
  EXPECT_NE(themed, "255,255,255");
  DrawnFrames();
  Screenshot("gtk-edit-selection");
}

TEST_F(GtkEditControlsTest, AHyperlinkClickedByThePointerSendsItsIdOrOpensItsAddress) {
  OpenLarge();
  constexpr int kHelp = 40, kSite = 41;
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  // With an empty address a click sends the control's ID as a command; the second link has an
  // address and hands it to the opener.
  LCreateHyperlink(&window, kHelp, "Show the help topics", "", {px(20), px(20), px(200), px(20)});
  LCreateHyperlinkAligned(&window, kSite, "www.example.com", "https://www.example.com/", 2,
                          {px(20), px(50), px(200), px(20)});
  LURLOpener installed = LGetURLOpener();
  LSetURLOpener(RecordOpen);
  g_opened.clear();
  LCocoaView* help = LFindControl(window.m_view, kHelp);
  ASSERT_TRUE(WaitFor([&] { return help->Peer()->ShownFrame() == help->Frame(); }));
  window.log.clear();
  // The centre clicked is (50, 30), over the words; a click at the control's far end could miss
  // the text.
  ClickAt({20, 20, 60, 20});  // on the text's start
  EXPECT_TRUE(Logged("cmd:40")) << window.Log();
  ClickAt({150, 50, 60, 20});  // right-aligned: the text's end
  EXPECT_TRUE(WaitFor([&] { return !g_opened.empty(); }));
  // Stops the test if the count is wrong, so that reading element 0 is valid.
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "https://www.example.com/");
  LFindHyperlink(&window, kSite)->SetLinkEnabled(false);
  DrawnFrames();
  Screenshot("gtk-hyperlinks");
  ClickAt({150, 50, 60, 20});
  // Handles the events already waiting, so that a click on the disabled link would have had its
  // effect before the count is compared.
  LPumpPendingEvents();
  EXPECT_EQ(g_opened.size(), 1u);
  LSetURLOpener(installed);
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

enum { kEditControlsNew = 601, kEdit = 602, kPrint = 604, kPrintMenu = 605 };
// The third row has neither command nor label and takes no place in the button numbering used
// below, so Print is the fourth row but button 2.
const LToolBar::ToolBarItem kEditControlsRows[] = {
    {0, kEditControlsNew, 101, "New", "New", "Create a new invoice"},
    {0, kEdit, 102, "Edit", "Edit", "Edit the selected invoice"},
    {6, 0, 0, "", "", ""},
    {3, kPrint, 104, "Print", "Print", "Print the selected invoice"},
};

TEST_F(GtkEditControlsTest, ToolBarItemsTakeRealClicksAndShowTheirStatesAndLabels) {
  OpenLarge();
  LToolBar bar;
  bar.SetIdentifier("InvoiceList", "InvoiceListToolbar");
  // The 4 is the number of rows in kEditControlsRows and has to change with the table.
  bar.CreateWithHelp(&window, kEditControlsRows, 4, nullptr, 0);
  // Gives Print's arrow a command of its own: the arrow sends 605 while the button beside it still
  // sends 604.
  bar.SetDropDownCommand(kPrint, kPrintMenu);
  LToolbarPeer* peer = bar.Delegate()->Peer();
  ASSERT_NE(peer, nullptr);
  GtkWidget* newButton = LGtkToolbarButton(peer, 0);
  // Waits for the button's laid-out width, because ClickWidget works out the centre from it.
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(newButton) && gtk_widget_get_allocated_width(newButton) >= 48; }));
  window.log.clear();
  ClickWidget(newButton);
  EXPECT_TRUE(Logged("cmd:601")) << window.Log();
  ClickWidget(LGtkToolbarArrow(peer, 2));
  EXPECT_TRUE(Logged("cmd:605")) << window.Log();
  ClickWidget(LGtkToolbarButton(peer, 2));
  EXPECT_TRUE(Logged("cmd:604")) << window.Log();

  // Disabled on the screen too: a click sends nothing.
  bar.EnableCommand(kEdit, false);
  EXPECT_FALSE(gtk_widget_get_sensitive(LGtkToolbarButton(peer, 1)));
  window.log.clear();
  ClickWidget(LGtkToolbarButton(peer, 1));
  LPumpPendingEvents();
  EXPECT_EQ(window.Log().find("cmd:602"), std::string::npos) << window.Log();
  bar.EnableCommand(kEdit, true);
  bar.Delegate()->SetItemLabel(kEditControlsNew, "New invoice");
  // Looked up again instead of using newButton, so the check holds even if relabelling replaced
  // the widget.
  GtkWidget* relabelled = LGtkToolbarButton(peer, 0);
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(relabelled); }));
  // The button holds one container whose children include the caption; those that are not labels
  // are passed over.
  GtkWidget* column = gtk_bin_get_child(GTK_BIN(relabelled));
  GList* parts = gtk_container_get_children(GTK_CONTAINER(column));
  std::string caption;
  for (GList* l = parts; l; l = l->next)
    if (GTK_IS_LABEL(l->data)) caption = gtk_label_get_text(GTK_LABEL(l->data));
  g_list_free(parts);
  EXPECT_EQ(caption, "New invoice");
  window.log.clear();
  // A new caption must leave the command alone, so the same 601 is expected.
  ClickWidget(relabelled);
  EXPECT_TRUE(Logged("cmd:601")) << window.Log();
  // The pointer leaves, so no tool tip covers the captions in the picture.
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
  // Disabled once more so that the picture shows an item in that state beside enabled ones.
  bar.EnableCommand(kEdit, false);
  DrawnFrames();
  Screenshot("gtk-tool-bar");
}

}  // namespace
