#pragma once
// What a desktop process needs beyond its windows' run loop: the GTK backend that puts them on a
// display (LGtkBackend, installed with LInstallBackend while Usable) and the desktop's notification
// centre.

#include "platform/backend/notification_peer.h"
#include "platform/gtk/gtk_backend.h"
#include "ui/window/run_loop.h"
