/*
 * Measures push buttons by their text and lays out a dialog's bottom row in pixels. Both public
 * placing functions end in PlaceRow, which first fixes the row's height and top from the window's
 * character size, then puts the separator and Help, and then works leftwards from the right
 * margin. Controls are looked up by ID on each call, so they must exist before the row is placed,
 * and a missing one takes no room.
 */
#include "ui/controls/button_row.h"

#include <algorithm>

#include "platform/views/controls.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
// Room the bezel of a push button takes beside its text, in points.
constexpr double kButtonPaddingPoints = 24;
constexpr double kMinimumButtonPoints = 96;

// Width rule of the row's buttons: the natural width plus 4 points, at least 96 points.
int RowButtonWidth(LWindow* window, int id) {
  // At scale 2 a label of 130 pixels gives 130 + 48 + 8 = 186, raised to the minimum of 192; one
  // of 150 gives 206.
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

// Without a Cancel control the width comes from the word "Cancel" itself, so a layout can reserve
// the room beforehand. The 4 extra points of RowButtonWidth are not in it.
int LGetCancelButtonWidth(LWindow* window) {
  if (!window) return 0;
  double s = window->GetBackingScaleFactor();
  int natural = LFindControlOf(window, kLCmdCancel)
                    ? LGetButtonNaturalWidth(window, kLCmdCancel)
                    : LMeasureLabelText(window, "Cancel") + static_cast<int>(kButtonPaddingPoints * s);
  return std::max(natural, static_cast<int>(kMinimumButtonPoints * s));
}

namespace {
// The row itself. With an extra control (extraId > 0) the separator sits round(ch) above the
// row and is round(ch) high, and the extra button goes left of Cancel, or of OK without Cancel.
void PlaceRow(LWindow* window, int left, int top, int clientWidth, int clientHeight, int extraId) {
  if (!window || !window->m_view) return;
  double cw = window->m_charWidthPixels, ch = window->m_charHeightPixels;
  double s = window->GetBackingScaleFactor();
  int margin = LRoundHalfUp(2 * cw);
  int rowHeight = LRoundHalfUp(1.23 * ch);
  // With ch = 32, top 0 and a client height of 600, the row is 39 high with 30 below it, so y is
  // 531.
  int y = top + clientHeight - rowHeight - LRoundHalfUp(0.94 * ch);
  if (LFindControl(window->m_view, kLSeparatorId)) {
    LPixelRect rect{margin, y - static_cast<int>(ch), clientWidth - 2 * margin, static_cast<int>(2 * s)};
    if (extraId > 0) rect = {margin, y - LRoundHalfUp(ch), clientWidth - 2 * margin, LRoundHalfUp(ch)};
    LSetControlRect(window, kLSeparatorId, rect);
  }
  if (LFindControl(window->m_view, kLCmdHelp))
    LSetControlRect(window, kLCmdHelp, {std::max(left + margin, margin), y, rowHeight, rowHeight});
  int right = clientWidth - margin;
  for (int id : {kLCmdOK, kLCmdCancel}) {
    if (!LFindControl(window->m_view, id)) continue;
    int w = RowButtonWidth(window, id);
    LSetControlRect(window, id, {right - w, y, w, rowHeight});
    // Moved only for a button that exists, so the next one closes up to the right. OK must come
    // first in the loop to be the rightmost.
    right -= w + LRoundHalfUp(1.25 * cw);
  }
  if (extraId <= 0) return;
  auto* extra = dynamic_cast<LCocoaButtonImpl*>(LFindControlOf(window, extraId));
  if (!extra) return;
  // LGetButtonControlWidth gives 0 for anything but a push button, so a check box needs its own
  // measure. The 96 point minimum is not applied here.
  int w = extra->IsCheckBox() ? LGetCheckBoxWidth(window, extraId) : LGetButtonControlWidth(window, extraId);
  LSetControlRect(window, extraId, {right - w, y, w, rowHeight});
}
}  // namespace

int LGetButtonControlWidth(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c || c->Kind() != kLControlPushButton) return 0;
  return LGetButtonNaturalWidth(window, id) + static_cast<int>(4 * window->GetBackingScaleFactor());
}

void LPlaceBottomButtonRow(LWindow* window, int left, int top, int clientWidth, int clientHeight) {
  PlaceRow(window, left, top, clientWidth, clientHeight, 0);
}

void LPlaceBottomButtonRowWithExtra(LWindow* window, int extraId, int left, int top, int clientWidth,
                                    int clientHeight) {
  PlaceRow(window, left, top, clientWidth, clientHeight, extraId);
}
