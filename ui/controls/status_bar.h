#pragma once
// LStatusBar: the grey strip along the bottom of tool windows and the main window (control 800),
// divided into up to eight parts from left to right. A part has a text, an optional picture, a
// tooltip shown while the pointer is over it, and an optional command sent to the window when it
// is clicked. The strip is an owner-drawn control: LStatusBarPainter paints it and takes its
// pointer events. Sizes are window pixels.
//
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>

#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/views/paint_control.h"

class LWindow;
class LStatusBar;
class LCocoaView;

constexpr int kLStatusBarId = 800;
// The indicator control that may sit inside the status bar.
constexpr int kLStatusBarIndicatorId = 805;

class LStatusBarPainter final : public LPaintControl {
 public:
  explicit LStatusBarPainter(LStatusBar* bar) : m_bar(bar) {}
  void OnPaint(LPaintContext& context) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  void OnLButtonUp(int x, int y) override;

  LStatusBar* m_bar;
  LGuiFont m_font;
};

struct LStatusBarPart {
  std::string text;
  std::string toolTip;
  unsigned width = 2000;
  LGuiCocoaImage image;  // none at construction
  int command = -1;      // sent when the part is clicked; -1 none
  bool link = false;     // a link part: drawn as a link when the link picture is missing
};

class LStatusBar {
 public:
  static constexpr int kMaxParts = 8;
  static constexpr int kHeightPoints = 30;

  LStatusBar();
  // Releases the pictures and the painter (which unhooks itself from its view).
  virtual ~LStatusBar();
  LStatusBar(const LStatusBar&) = delete;
  LStatusBar& operator=(const LStatusBar&) = delete;

  // Creates control 800 in the window, hooks the painter to it, takes the window's font and
  // makes one part as wide as the window. False without a content view.
  bool Create(LWindow* window);
  // Parts from right edges in pixels (only the first 8 count); an edge of -1 gives its part all
  // the width left. A part's width is its edge less the widths before it, 0 when negative.
  void SetParts(int count, const int* edges);
  // Copies the text (cut to 259 bytes at a character boundary) into the part and raises the part
  // count to pane + 1 when it was lower. Returns the bytes copied; 0 for a pane outside 0 to 7, a
  // null text or a bar without its view.
  size_t SetText(const char* text, int pane);
  void SetPartToolTip(int part, const char* text);
  // The picture (a resource name, or a copy of an image) drawn 16 points square before the
  // part's text; a missing picture leaves the part without one.
  void SetPartImage(int part, const char* resourceName);
  void SetPartImage(int part, const LGuiCocoaImage& image);
  // The link picture (resource 344) before the text and the command the part sends.
  void SetPartLink(int part, int command);

  int PartCount() const { return m_count; }
  const LStatusBarPart& Part(int index) const { return m_parts[index]; }
  // The part under the pixel x, or -1 beyond the last part.
  int PartAt(int x) const;
  // The left edge of the part's text area in pixels.
  int PartStart(int index) const;
  bool IsAttached() const { return m_painter.m_paintView != nullptr; }
  // Control 800 is in the window and not hidden.
  bool IsShown() const;
  LWindow* Window() const { return m_window; }
  LStatusBarPainter& Painter() { return m_painter; }
  // Places the indicator control 805 after the first `m_indicator` parts.
  void PlaceIndicator();
  void Redraw();

  // The window's content size in pixels, less the status bar's 30 points when control 800 exists.
  static void GetClientAreaSize(LWindow* window, int* width, int* height);

  int m_indicator = -1;

 private:
  friend class LStatusBarPainter;
  int ClientWidth() const;

  LStatusBarPainter m_painter{this};
  LStatusBarPart m_parts[kMaxParts];
  int m_count = 1;
  LGuiCocoaImage m_linkImage;
  bool m_toolTipShown = false;
  LWindow* m_window = nullptr;
};

// Sets the control's text to the empty text.
void LClearControlText(LWindow* window, int id);
