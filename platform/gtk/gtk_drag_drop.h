#pragma once
// The GTK side of drops: a widget that takes drags (from this program or any other, through the
// X drag-and-drop protocol) reports them to the model's client and fetches, at the drop, the data
// of the one type the client asked for. The state lives on the widget.
//
// Main thread only.

#include "platform/backend/view_peer.h"

typedef struct _GtkWidget GtkWidget;

// The widget offers drags to client from now on; null refuses every drag again (a drag over
// the widget ends for the client).
void LGtkSetDropClient(GtkWidget* widget, LControlPeerClient* client);
