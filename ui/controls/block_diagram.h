#pragma once
// LBlockDiagramPanel: the clickable flow diagram of the home pages. Blocks with captions and
// icons (six background styles) are joined by arrows; info blocks of figures stick to the lower
// left of the visible area. A narrow arrangement takes over when the wide one does not fit the
// panel. The pointer over a block highlights it, resting on it shows its description, and a
// click (pressed and released within 2.31 units) posts its command to the window.
//
// Positions and sizes are diagram units: one unit is the caption font's size in pixels. The
// panel paints its whole document inside its scroll view; pointer positions arrive relative to
// the visible area and are moved by the scroll position. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "ui/controls/controls.h"
#include "ui/window/timer_owner.h"

class LWindow;
class LBlockDiagramPanel;

struct LBlockDiagramBlock {
  float x = 0, y = 0, width = 0, height = 0;
  LRGBColor fill = LMakeRGBColor(255, 255, 255);
  LRGBColor second = LMakeRGBColor(200, 200, 200);  // the hover fill and the shadow
  LRGBColor dimmedColor = LMakeRGBColor(220, 220, 220);
  LRGBColor captionColor = LMakeRGBColor(0, 0, 0);
  // 0 rectangle, 1 rounded, 2 soft shadow, 3 shadowed rounded, 4 offset shadow, 5 offset shadow
  // rounded; other values draw no background.
  int style = 0;
  int captionPlacement = 1;  // 0 top, 1 centred, 2 bottom
  int iconId = 0;
  float iconWidth = 0, iconHeight = 0;
  bool hover = false;
  std::string caption, description;  // cut to 259 bytes
  int command = 0;                   // 0 or less: not clickable
  bool dimmed = false;
  bool unavailable = false;  // its command is disabled: drawn dimmed, takes no click

  LBlockDiagramPanel* panel = nullptr;
  // The caption's measure kept between paints: for which caption, box width and font it was taken.
  float measuredFor = -1, measuredWidth = 0, measuredHeight = 0;
  const void* measuredFont = nullptr;
  std::string measuredCaption;
};

struct LBlockDiagramArrow {
  static constexpr int kMaxPoints = 10;
  float points[kMaxPoints][2] = {};
  int count = 0;
  LRGBColor color = LMakeRGBColor(120, 120, 120);
  float thickness = 1.0f;
  LBlockDiagramPanel* panel = nullptr;
  // Appends a point; false, nothing changed, when ten are stored.
  bool AddPoint(float x, float y);
};

struct LInfoBlock {
  static constexpr int kMaxLines = 10;
  int lines = 0;
  LRGBColor color = LMakeRGBColor(60, 60, 60);
  int x = 0, y = 0;
  std::string labels[kMaxLines], values[kMaxLines];
  int storedHeight = 0;
  bool measured = true;  // false: the stored height counts
  // Appends a line; false when ten are stored.
  bool AddLine(const char* label, const char* value);
  // 0 without lines; else (lines + 1) x the line height (the character height, rounded down).
  int GetHeight(float charHeightPixels) const;
};

class LBlockDiagramPanel : public LPaintControl, public LScrollView, public LTimerOwner {
 public:
  // A pixel rectangle of a block, less its shadow, and the rounding and shadow sizes.
  struct Geometry {
    float x = 0, y = 0, width = 0, height = 0, radius = 0, shadow = 0;
  };

  LBlockDiagramPanel();
  ~LBlockDiagramPanel() override;

  // Creates the panel's view with both scrollers at the pixel rectangle and binds it. False
  // without a content view.
  bool Create(LWindow* window, int id, const LPixelRect& rect);
  // The caption font's size in points (the unit is that size in pixels); 13 at creation.
  void SetFontSize(float points);

  // ---- Content ----
  // Copies the block into the wide (or narrow) arrangement and widens that arrangement's extent
  // to hold it. The stored block, owned by the panel.
  LBlockDiagramBlock* AddBlock(const LBlockDiagramBlock& block, bool narrow = false);
  LBlockDiagramArrow* AddArrow(LRGBColor color, float thickness, bool narrow = false);
  LInfoBlock* AddInfoBlock();
  void SetBackgroundColor(LRGBColor color) { m_background = color; }
  // The picture drawn in the lower right corner (a resource name; a missing one draws none).
  void SetBackgroundImage(const char* resourceName);
  // Empties both arrangements and the info blocks; extents back to 1 x 1.
  void Clear();
  // Marks every block of both arrangements whose command the test rejects as unavailable, and the
  // others as available; redraws when something changed.
  void SetCommandStates(bool (*enabled)(int command));
  // Sizes the document to the active arrangement and redraws.
  void Relayout();
  // Places the panel at a pixel rectangle of the window, choosing the arrangement that fits and
  // drawing it smaller (to 0.6 of its size) where it is still wider than the panel or leaves no
  // room for the summary under it.
  void Place(const LPixelRect& rect);

  // ---- Queries ----
  float Unit() const;
  // The unit of the diagram at its full size, before it is drawn smaller to fit.
  float FullUnit() const { return Unit() / m_zoom; }
  float Px(float units) const { return units * Unit(); }
  bool IsNarrow() const { return m_narrow; }
  const std::vector<std::unique_ptr<LBlockDiagramBlock>>& Blocks() const { return m_narrow ? m_narrowBlocks : m_blocks; }
  Geometry BlockGeometry(const LBlockDiagramBlock& block) const;
  // The first block of the active arrangement under the pointer (view pixels), or null.
  LBlockDiagramBlock* BlockAt(int x, int y) const;
  const std::string& ToolTipShown() const { return m_toolTipText; }
  int InfoHeight() const { return m_infoHeight; }
  // Where each info block's first line starts in document pixels (-1 when it is left out).
  int InfoTop(const LInfoBlock& info) const;

  // ---- Events ----
  void OnPaint(LPaintContext& context) override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnMouseLeave() override;
  void OnSize(int width, int height) override;
  void OnTimer(int timerId) override;
  void OnScroll(int, int) override;

  static constexpr int kRestTimer = 1;
  static constexpr int64_t kRestMs = 600;

 private:
  void Paint(LPaintContext* context, int* width, int* height);
  void DrawBlock(LPaintContext& context, LBlockDiagramBlock& block);
  void DrawArrow(LPaintContext& context, const LBlockDiagramArrow& arrow);
  void DrawInfoBlock(LPaintContext& context, const LInfoBlock& info);
  void HideToolTip();
  // The narrow arrangement when the wide one is wider than the panel and a narrow one exists;
  // true when the choice changed.
  bool ChooseArrangement();
  float ExtentWidth() const { return m_narrow ? m_narrowExtentWidth : m_extentWidth; }
  float ExtentHeight() const { return m_narrow ? m_narrowExtentHeight : m_extentHeight; }
  void InvalidateBlock(const LBlockDiagramBlock& block);

  LWindow* m_owner = nullptr;
  int m_id = -1;
  LRGBColor m_background = LMakeRGBColor(232, 232, 232);
  std::vector<std::unique_ptr<LBlockDiagramBlock>> m_blocks, m_narrowBlocks;
  std::vector<std::unique_ptr<LBlockDiagramArrow>> m_arrows, m_narrowArrows;
  std::vector<std::unique_ptr<LInfoBlock>> m_infoBlocks;
  int m_infoHeight = 0;
  float m_extentWidth = 1, m_extentHeight = 1, m_narrowExtentWidth = 1, m_narrowExtentHeight = 1;
  bool m_narrow = false;
  float m_fontPoints = 13;
  double m_fontScale = 0;
  // How much smaller than its full size the diagram is drawn so that it fits the panel.
  float m_zoom = 1;
  static constexpr float kMinimumZoom = 0.6f;
  double m_measuredScale = 0;  // the font scale the kept caption measures were taken at
  LGuiFont m_font, m_narrowFont;
  LGuiCocoaImage m_backgroundImage;
  LToolTip m_toolTip;
  std::string m_toolTipText;
  int m_downX = -100000, m_downY = -100000;
  int m_restX = 0, m_restY = 0;
};
