#pragma once
// LLinkMouseHandler: clickable areas of a window made of its controls' rectangles. A click in an
// area posts its click command to the window; moving into an area posts its hover command once
// and shows the pointing hand; leaving every area shows the arrow again.
//
// Main thread only.

#include <vector>

#include "platform/views/event_handlers.h"

class LWindow;

// The cursor id of the pointing hand (a resource cursor).
inline constexpr int kLPointingHandCursorId = 32649;

class LLinkMouseHandler : public LMouseHandler {
 public:
  struct Area {
    int controlId, x, y, width, height, clickCommand, hoverCommand;
  };
  // Hooks the handler to the window's content view; clears the hover state.
  void Attach(LWindow* window);
  // The control's present pixel rectangle becomes an area, in front of the others.
  void AddControlArea(int controlId, int clickCommand, int hoverCommand);
  const std::vector<Area>& Areas() const { return m_areas; }
  int CurrentArea() const { return m_current; }
  bool PointingHandShown() const { return m_handShown; }

  void OnLButtonDown(int x, int y) override;
  void OnMouseMove(int x, int y) override;

 private:
  LWindow* m_linkWindow = nullptr;
  std::vector<Area> m_areas;  // newest first
  int m_current = 0;
  bool m_handShown = false;
};
