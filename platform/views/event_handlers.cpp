#include "platform/views/event_handlers.h"

#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/event_monitor.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/view_base.h"
#include "platform/views/window_object.h"

LMouseHandler::~LMouseHandler() { Detach(); }

void LMouseHandler::Attach(LViewWindow* window, LCocoaViewBase* view) {
  Detach();
  m_window = window;
  if (!view && window && window->m_view && window->m_view->IsWindowContentView())
    view = static_cast<LCocoaViewBase*>(window->m_view);
  m_view = view;
  if (!view) return;
  // A window marked for it hears the pointer anywhere in it, over native controls too.
  if (LAssociatedData::GetDataForObject(view, &kLEventMonitorKey) == 1) {
    m_monitorId = LAddLocalMouseMonitor(kLMonitorAll, [this](LWindowPeerClient* window, const LMouseEventData& e) {
      int x = 0, y = 0;
      if (LMonitoredMouseEventToPixels(this, window, e, &x, &y)) LCallMouseHandler(this, e, x, y, true);
    });
    return;
  }
  view->SetMouseHandler(this);
}

void LMouseHandler::Detach() {
  LRemoveMouseMonitor(m_monitorId);
  m_monitorId = 0;
  LCocoaViewBase* view = m_view;
  m_view = nullptr;
  m_window = nullptr;
  if (view && view->MouseHandler() == this) view->SetMouseHandler(nullptr);
  // A capture by this handler ends with it: no event may reach a handler that is gone.
  LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::SharedMouseCapture();
  if (capture.GetCapture() == this) capture.ReleaseCapture();
}
