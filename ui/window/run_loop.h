#pragma once
// The run loop as a window sees it: the backend it runs on (LInstallBackend, LGetBackend), steps run
// on a later turn of the loop (LRunLater), the messages that windows and worker threads send to a
// window (the event performer), timers (LTimerCallback), and the global screen coordinates that
// window positions are kept in.

#include "platform/backend/backend.h"
#include "platform/backend/window_peer.h"
#include "platform/views/event_performer.h"
#include "platform/views/run_later.h"
#include "platform/views/screens.h"
