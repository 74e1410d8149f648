#include "ui/window/link_mouse_handler.h"

#include "platform/views/cursor.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
bool Inside(const LLinkMouseHandler::Area& a, int x, int y) {
  return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}
}  // namespace

void LLinkMouseHandler::Attach(LWindow* window) {
  LMouseHandler::Attach(window);
  m_linkWindow = window;
  m_handShown = false;
  m_current = 0;
}

void LLinkMouseHandler::AddControlArea(int controlId, int clickCommand, int hoverCommand) {
  LCocoaView* v = m_linkWindow ? LFindControl(m_linkWindow->m_view, controlId) : nullptr;
  if (!v) return;
  double s = m_linkWindow->GetBackingScaleFactor();
  double x = 0, y = 0;
  for (LCocoaView* p = v; p && !p->IsWindowContentView(); p = p->Superview()) {
    x += p->Frame().x;
    y += p->Frame().y;
  }
  Area a{controlId, static_cast<int>(x * s + 0.5), static_cast<int>(y * s + 0.5),
         static_cast<int>(v->Frame().width * s), static_cast<int>(v->Frame().height * s), clickCommand, hoverCommand};
  m_areas.insert(m_areas.begin(), a);
}

void LLinkMouseHandler::OnLButtonDown(int x, int y) {
  if (!m_linkWindow) return;
  for (const Area& a : m_areas)
    if (Inside(a, x, y)) {
      m_linkWindow->QueueCommand(a.clickCommand);
      return;
    }
}

void LLinkMouseHandler::OnMouseMove(int x, int y) {
  if (!m_linkWindow) return;
  bool wasShown = m_handShown;
  m_handShown = false;
  for (const Area& a : m_areas) {
    if (Inside(a, x, y)) {
      if (!m_handShown) LSetResourceCursor(kLPointingHandCursorId, -1, -1);
      m_handShown = true;
      if (a.controlId != m_current) {
        if (a.hoverCommand) m_linkWindow->QueueCommand(a.hoverCommand);
        m_current = a.controlId;
      }
    }
  }
  if (wasShown && !m_handShown) {
    LSetArrowCursor();
    m_current = 0;
  }
}
