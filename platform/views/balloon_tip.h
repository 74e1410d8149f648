#pragma once
// Floating tips: LCocoaTooltipView lays out a text (wrapped at 290 points) and its balloon shape,
// LCocoaTooltipImpl places the tip next to a point or a control of the screen, trying the places
// in turn until one fits the screen, and shows it above every window. A shown tip hides itself
// after 10 seconds (on the backend's clock) and when its owner hides it; the window manager hides a
// window's error tip when the window becomes or stops being the key window.
//
// Screen points are the backend's: origin at the primary's top left, y downwards, so "below" a
// point means larger y. Main thread only.

#include <cstdint>
#include <string>

#include "platform/backend/menu_peer.h"
#include "platform/backend/peer_types.h"
#include "platform/backend/window_peer.h"

class LCocoaView;
class LCocoaWindow;

// Arrow sides and places, as the view and the panel number them.
enum LTipArrowSide {
  kLArrowNone = 0, kLArrowTop, kLArrowTopRight, kLArrowTopLeft, kLArrowBottom, kLArrowBottomRight,
  kLArrowBottomLeft, kLArrowLeft, kLArrowRight
};

class LCocoaTooltipView {
 public:
  LCocoaTooltipView(const char* text, bool balloon);
  void SetText(const char* text);
  const std::string& Text() const { return m_text; }
  // The text broken into lines at the widest width, '\n' between them.
  const std::string& Lines() const { return m_lines; }
  void SetArrowSide(int side) { m_arrowSide = side; }
  int ArrowSide() const { return m_arrowSide; }
  bool IsBalloon() const { return m_balloon; }

  // The text's own size (zero without text), with the margin, and with the band of the arrow.
  LPointRect SizeText() const { return m_textSize; }
  LPointRect SizeTextContainer() const;
  LPointRect GetSizeWithArrow(int side) const;
  LPointRect GetSize() const { return GetSizeWithArrow(m_arrowSide); }
  // Where the text container sits inside the tip for the current arrow side.
  LPointRect TextContainerFrame() const;
  LTipPeerContent Content() const;

  float m_arrowSize, m_textMargin, m_cornerRadius;
  float m_maxTextWidthPts = 290;

 private:
  void Measure();
  std::string m_text, m_lines;
  bool m_balloon;
  int m_arrowSide;
  LPointRect m_textSize;
};

class LCocoaTooltipImpl final : public LTimerCallback {
 public:
  LCocoaTooltipImpl(const char* text, bool balloon);
  ~LCocoaTooltipImpl();
  LCocoaTooltipImpl(const LCocoaTooltipImpl&) = delete;
  LCocoaTooltipImpl& operator=(const LCocoaTooltipImpl&) = delete;

  void SetParentWindow(LCocoaWindow* window) { m_parent = window; }
  LCocoaWindow* ParentWindow() const { return m_parent; }
  // A new text re-places a tip that has a size.
  void SetText(const char* text);
  // Placing: at a screen point, at a global pixel point, below (else above, left, right of) a
  // control. Nothing while the tip has no text.
  void MoveToScreenPoint(double x, double y);
  void MoveToScreenPixel(int x, int y);
  void MoveToControl(LCocoaView* control);
  // Nothing without a visible parent window, or while another window than a floating parent
  // runs modally. Starts the 10-second hide timer; the next press of a mouse button in any
  // window of the program hides the tip as well (a press in another program does not: the
  // desktop does not tell us of those).
  void Show();
  void Hide();

  bool IsShown() const { return m_shown; }
  int Place() const { return m_place; }
  double AnchorX() const { return m_anchorX; }
  double AnchorY() const { return m_anchorY; }
  LPointRect Frame() const { return m_frame; }
  const LCocoaTooltipView& View() const { return m_view; }
  LCocoaView* Control() const { return m_control; }

  static constexpr int64_t kHideAfterMs = 10000;

  void OnTimer(uint64_t timerId) override;

 private:
  bool Fits(int place) const;
  LPointRect RectAt(int place) const;
  void Update();
  void StopTimer();

  LCocoaTooltipView m_view;
  LCocoaWindow* m_parent = nullptr;
  LCocoaView* m_control = nullptr;
  LTipPeer* m_peer = nullptr;
  uint64_t m_timer = 0;
  uint64_t m_pressMonitor = 0;  // the mouse monitor while shown
  bool m_shown = false;
  double m_anchorX = 0, m_anchorY = 0;
  int m_place = 0;
  LPointRect m_frame;
};
