#pragma once
// The GTK backend's lists and choices (gtk_list_view.cpp) and tab strips (gtk_tab_strip.cpp),
// and the one hook they need from the backend's view code: a plain view peer that shows a widget made elsewhere at its model frame.
//
// Main thread only.

#include "platform/backend/choice_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/peer_types.h"
#include "platform/backend/tab_strip_peer.h"
#include "platform/backend/view_peer.h"

typedef struct _GtkWidget GtkWidget;

// A view peer that places widget (its floating reference sunk, owned by the peer).
LViewPeer* LGtkWrapWidget(GtkWidget* widget, const LPointRect& frame);
// Gives the widget and every widget inside it the controls' compact style: the theme's minimum
// heights and vertical padding never make it taller than the frame the model measured for it.
void LGtkUseCompactStyle(GtkWidget* widget);

LListPeer* LGtkCreateListPeer(LListPeerClient* client, const LPointRect& frame);
LChoicePeer* LGtkCreateChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame);
LTabStripPeer* LGtkCreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame);

// For tests: the tree view of a list peer made here, and its open cell editor (null when none).
GtkWidget* LGtkListTreeView(LListPeer* peer);
GtkWidget* LGtkListEditor(LListPeer* peer);
GtkWidget* LGtkTabStripNotebook(LTabStripPeer* peer);
