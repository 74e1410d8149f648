#pragma once
// The GTK side of owner-drawn views (a GtkDrawingArea that the model paints through cairo and
// that reports the pointer) and of scroll views (a GtkScrolledWindow around a document widget,
// reporting the user's scrolling). The backend's view peer makes the widgets and forwards these
// calls; the state each widget needs lives on the widget itself.
//
// Main thread only.

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"

typedef struct _GtkWidget GtkWidget;

// The LKeyModifier bits of a GDK modifier state.
uint32_t LGtkModifiersOf(unsigned state);
// The server time and the button of the last button press any window of the program took.
void LGtkLastButtonPress(uint32_t* time, unsigned* button);

GtkWidget* LGtkNewPaintArea(LControlPeerClient* client);
GtkWidget* LGtkNewScrolledWindow(LControlPeerClient* client);
// The peer goes: the widget reports nothing more.
void LGtkUnwireView(GtkWidget* widget);
bool LGtkPointerInside(GtkWidget* widget);
void LGtkScrollSetDocument(GtkWidget* scrolled, GtkWidget* document, const LPointRect& frame);
void LGtkScrollSetPosition(GtkWidget* scrolled, double x, double y);
void LGtkScrollSetScrollers(GtkWidget* scrolled, LScrollers scrollers);
// A widget shown as a scroll view's document keeps the size of its model frame.
void LGtkFitDocument(GtkWidget* widget, const LPointRect& frame);
