#pragma once
// LHeadlessDriver: drives windows in the headless backend as a user would, by window, key,
// control ID and command ID. Input goes through the backend's input queue and reaches the model
// the way a screen's events do; Settle runs the loop until nothing is left to do now.
//
// Main thread only; the headless backend must be the installed one.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"

class LCocoaWindow;
class LViewWindow;
class LCocoaView;

// A view painted as the screen would show it: premultiplied ARGB words (0xAARRGGBB), row after
// row, at the window's scale.
struct LRenderedView {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // The pixel at (x, y); 0 outside the picture.
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<size_t>(y) * width + x] : 0;
  }
  // Writes the picture as a PNG file; false when it could not be written.
  bool WritePng(const char* path) const;
};

class LHeadlessDriver {
 public:
  // Null when the installed backend is not the headless one.
  static LHeadlessBackend* Backend();

  // Runs queued work, input and timers that are due now; the clock does not move.
  static void Settle();
  // The close box of the window.
  static void ClickCloseBox(LCocoaWindow* window);
  // Presses and releases a key (a desktop key symbol) with modifiers (LKeyModifier bits).
  static void PressKey(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers = 0);
  // Queues only the key press, for tests of the event pump.
  static void QueueKeyDown(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers = 0);
  static void QueueModifiers(LCocoaWindow* window, uint32_t modifiers);
  // The user activates the window (it becomes key when it can).
  static void Activate(LCocoaWindow* window);
  // The user moves or resizes the window; a move onto a screen of another scale changes its scale.
  static void MoveWindow(LCocoaWindow* window, const LPointRect& frame);
  static void Miniaturize(LCocoaWindow* window);
  // Chooses a command as a menu item does: sent to the window synchronously. True when sent.
  static bool ChooseCommand(LViewWindow* window, int command);
  // Clicks the control with the ID in the window; false when there is none or it takes no clicks.
  static bool ClickControl(LViewWindow* window, int controlId);

  // ---- The pointer, over owner-drawn and scroll views ----
  // Positions are in the window's content points. Moving the pointer sends exit and enter to
  // the owner-drawn views it leaves and enters, then a move to the view under it, or, while a
  // button is held, a drag to the view that took the press. A press goes to the view under the
  // pointer; a second press of the same button within 500 ms (virtual clock) and 4 points counts
  // as a double click. Each call settles the loop.
  static void MovePointer(LCocoaWindow* window, double x, double y, uint32_t modifiers = 0);
  static void PressButton(LCocoaWindow* window, int button = 0, uint32_t modifiers = 0);
  static void ReleaseButton(LCocoaWindow* window, int button = 0, uint32_t modifiers = 0);
  // Move, press and release.
  static void Click(LCocoaWindow* window, double x, double y, int button = 0, uint32_t modifiers = 0);
  // Press at the start, moves in steps, release at the end.
  static void Drag(LCocoaWindow* window, double x0, double y0, double x1, double y1, int steps = 4);
  // The wheel at the pointer: lines for a wheel mouse, points for precise devices; positive
  // scrolls towards the bottom or the right.
  static void ScrollWheel(LCocoaWindow* window, double deltaX, double deltaY, bool precise = false);
  // The user drags a scroll view's scrollers to the document position (points).
  static void ScrollTo(LCocoaView* scrollView, double x, double y);
  // Forgets the pointer's state (views under it, a held button).
  static void ResetPointer();

  // Paints an owner-drawn view, or the owner-drawn document of a scroll view as far as it shows
  // at the scroll position, or the background of a window's content view (without its
  // controls); false for other views.
  static bool RenderView(LCocoaView* view, LRenderedView* out);

  // ---- Drags from elsewhere ----
  // A drag offering the data under the types (MIME names) enters the view at x, y points of the
  // view, moves there and, with drop, is dropped (the data of the type the view asked for is
  // handed over), then leaves. True when the view took the drop (or, without drop, the drag).
  struct DragFlavor {
    const char* type;
    std::string data;
  };
  // Where the drag comes from, and whether it ends in a drop or leaves the view.
  enum class DragSource { kOtherProgram, kThisProgram };
  enum class DragEnd { kDrop, kLeave };
  static bool DragOntoView(LCocoaView* view, double x, double y, const std::vector<DragFlavor>& flavors,
                           DragSource source, DragEnd end = DragEnd::kDrop);
  // The drag this program started (LHeadlessCurrentDrag) is dropped on the view at x, y points
  // of it, with the data its source gives, and ends; true when the view took it. Without a view
  // (or a running drag) the drag ends nowhere.
  static bool DropDrag(LCocoaView* view, double x, double y);
};
