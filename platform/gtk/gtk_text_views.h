#pragma once
// The GTK backend's text views, hyperlinks (gtk_text_views.cpp) and tool bars (gtk_tool_bar.cpp).
// A text view is a GtkTextView in its own GtkScrolledWindow; a hyperlink a GtkLabel in a
// GtkEventBox. The view peer of gtk_backend.cpp holds the outer widget and hands the kind's
// setters here.
//
// Main thread only.

#include "platform/backend/peer_types.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"

typedef struct _GtkWidget GtkWidget;

typedef struct _cairo cairo_t;

// Draws the grey prompt of an empty input at (x, y) of the widget, in the widget's font.
void LGtkDrawPrompt(GtkWidget* widget, cairo_t* cr, const char* prompt, int x, int y);

GtkWidget* LGtkNewTextView(LControlPeerClient* client);
void LGtkTextViewSetText(GtkWidget* view, const char* utf8);
void LGtkTextViewSetEditable(GtkWidget* view, bool editable);
void LGtkTextViewSetPlaceholder(GtkWidget* view, const char* utf8);
void LGtkTextViewSetScrollers(GtkWidget* view, LScrollers scrollers);
void LGtkTextViewSetWraps(GtkWidget* view, bool wraps);
void LGtkTextViewSetSingleLine(GtkWidget* view, bool singleLine);
// Whether the focused GtkTextView takes a key itself (typing, and Return and Tab in many lines)
// rather than the window's shortcut handling.
bool LGtkTextViewTakesKey(GtkWidget* textView, unsigned keyval, unsigned state);
void LGtkTextViewSetBordered(GtkWidget* view, bool bordered);
void LGtkTextViewSetAlignment(GtkWidget* view, int alignment);
// Rich text: the text with a tag for each distinct set of character attributes and for each
// paragraph's attributes; text the user types takes the tags of the character before it.
void LGtkTextViewSetRichText(GtkWidget* view, const LRichText& text);
// The selection as bytes [start, end) of the text, shown without reporting it back.
void LGtkTextViewSetSelection(GtkWidget* view, size_t start, size_t end);
void LGtkTextViewSetMargins(GtkWidget* view, double left, double right);
void LGtkTextViewSetSelectionLook(GtkWidget* view, LControlPeer::SelectionLook look);
// For tests: the widget a view peer of this backend shows, and the GtkTextView inside a text view.
GtkWidget* LGtkWidgetOfPeer(LViewPeer* peer);
GtkWidget* LGtkTextViewOf(GtkWidget* view);

GtkWidget* LGtkNewHyperlink(LControlPeerClient* client);
void LGtkHyperlinkSetText(GtkWidget* link, const char* utf8);
void LGtkHyperlinkSetStyle(GtkWidget* link, const double rgb[3], bool underline);
void LGtkHyperlinkSetAlignment(GtkWidget* link, int alignment);

LToolbarPeer* LGtkCreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame);
// For tests: the button of the shown item at index (null when none), and a drop-down item's
// arrow part.
GtkWidget* LGtkToolbarButton(LToolbarPeer* peer, int index);
GtkWidget* LGtkToolbarArrow(LToolbarPeer* peer, int index);
// The overflow button at the right end of the bar (shown while items do not fit).
GtkWidget* LGtkToolbarOverflowButton(LToolbarPeer* peer);
