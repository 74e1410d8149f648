#pragma once
// The GTK side of drops: a widget that takes drags (from this program or any other, through the
// X drag-and-drop protocol) reports them to the model's client and fetches, at the drop, the data
// of the one type the client asked for. Then the drags that start in this program's widgets.
// The state lives on the widget.
//
// Main thread only.

#include "platform/backend/view_peer.h"

typedef struct _GtkWidget GtkWidget;

// The widget offers drags to client from now on; null refuses every drag again (a drag over
// the widget ends for the client).
void LGtkSetDropClient(GtkWidget* widget, LControlPeerClient* client);

// Starts a drag from the widget through the X drag protocol (see LViewPeer::BeginDrag), from
// inside the press or move event being handled. The source hears of the data asked and of the
// end; the widget keeps the drag's state until then.
bool LGtkBeginDrag(GtkWidget* widget, const char* type, LDragSourcePeerClient* source);
// Ends the source's drag from the widget at once; the source is not told.
void LGtkCancelDrag(GtkWidget* widget, LDragSourcePeerClient* source);
