#pragma once
// LHeadlessDriver: drives windows in the headless backend as a user would, by window, key,
// control ID and command ID. Input goes through the backend's input queue and reaches the model
// the way a screen's events do; Settle runs the loop until nothing is left to do now.
//
// Main thread only; the headless backend must be the installed one.

#include <cstdint>

#include "platform/backend/headless/headless_backend.h"

class LCocoaWindow;
class LViewWindow;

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
};
