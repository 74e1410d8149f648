#pragma once
// The view layer's services for the drawing layer and its small view utilities: LCocoaViewMetrics
// answers the drawing layer's questions about views of this layer (scale, size, font) and runs
// the colour chooser for them; LRedrawViewTree marks a view and everything inside it for
// redrawing.
//
// Main thread only.

#include "graphics/color.h"
#include "graphics/font.h"

class LCocoaView;

class LCocoaViewMetrics : public LViewMetrics {
 public:
  // view is an LCocoaView or null.
  double GetBackingScaleFactor(void* view) override;
  bool GetViewBoundsSize(void* view, double* width, double* height) override;
  bool RunColorPanel(void* view, const double initial[3], double chosen[3]) override;
  bool GetViewFont(void* view, LViewFontInfo* out) override;
};

// Registers the view layer's metrics with the drawing layer for the whole process (false
// removes them). The program does it once at start-up.
void LInstallCocoaViewMetrics(bool install);

// The colour chooser for a view's window: the window is brought forward first when it is hidden
// or not key, then the chooser runs modally above it (without a window, on its own). True with
// chosen set when the user chose a colour, false when they cancelled.
bool LRunColorPanelForView(LCocoaView* owner, const double initial[3], double chosen[3]);
// The colour chosen for the owner view into color, as the drawing layer's LChooseColorForView
// converts it (the high byte of each component shown, the choice times 65535 cut to a whole
// number; a cancelled choice keeps the colour). Needs the installed metrics; always true.
bool LChooseColorWithPanel(LCocoaView* owner, LRGBColor* color);

// Marks the view and, depth first, every view inside it for redrawing; the tree may change while
// it is walked.
void LRedrawViewTree(LCocoaView* view);
