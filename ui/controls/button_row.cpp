#include "ui/controls/button_row.h"

#include <algorithm>

#include "platform/cocoa/controls.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
int Round(double v) { return static_cast<int>(v + 0.5); }
// Room the bezel of a push button takes beside its text, in points.
constexpr double kButtonPaddingPoints = 24;
constexpr double kMinimumButtonPoints = 96;

// Width rule of the row's buttons: the natural width plus 4 points, at least 96 points.
int RowButtonWidth(LWindow* window, int id) {
  double s = window->GetBackingScaleFactor();
  return std::max(LGetButtonNaturalWidth(window, id) + static_cast<int>(4 * s),
                  static_cast<int>(kMinimumButtonPoints * s));
}
}  // namespace

int LGetButtonNaturalWidth(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c) return 0;
  double s = window->GetBackingScaleFactor();
  return LMeasureLabelText(window, c->Text().c_str()) + static_cast<int>(kButtonPaddingPoints * s);
}

int LGetCancelButtonWidth(LWindow* window) {
  if (!window) return 0;
  double s = window->GetBackingScaleFactor();
  int natural = LFindControlOf(window, kLCmdCancel)
                    ? LGetButtonNaturalWidth(window, kLCmdCancel)
                    : LMeasureLabelText(window, "Cancel") + static_cast<int>(kButtonPaddingPoints * s);
  return std::max(natural, static_cast<int>(kMinimumButtonPoints * s));
}

void LPlaceBottomButtonRow(LWindow* window, int left, int top, int clientWidth, int clientHeight) {
  if (!window || !window->m_view) return;
  double cw = window->m_charWidthPixels, ch = window->m_charHeightPixels;
  double s = window->GetBackingScaleFactor();
  int margin = Round(2 * cw);
  int rowHeight = Round(1.23 * ch);
  int y = top + clientHeight - rowHeight - Round(0.94 * ch);
  if (LFindControl(window->m_view, kLSeparatorId))
    LSetControlRect(window, kLSeparatorId,
                    {margin, y - static_cast<int>(ch), clientWidth - 2 * margin, static_cast<int>(2 * s)});
  if (LFindControl(window->m_view, kLCmdHelp))
    LSetControlRect(window, kLCmdHelp, {std::max(left + margin, margin), y, rowHeight, rowHeight});
  int right = clientWidth - margin;
  if (LFindControl(window->m_view, kLCmdOK)) {
    int w = RowButtonWidth(window, kLCmdOK);
    LSetControlRect(window, kLCmdOK, {right - w, y, w, rowHeight});
    right -= w + Round(1.25 * cw);
  }
  if (LFindControl(window->m_view, kLCmdCancel)) {
    int w = RowButtonWidth(window, kLCmdCancel);
    LSetControlRect(window, kLCmdCancel, {right - w, y, w, rowHeight});
  }
}
