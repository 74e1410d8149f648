/*
 * Acts as the user of a window: builds an input aimed at the window's peer, puts it in the
 * headless backend's queue and, except in the two Queue calls, runs the loop so that the effects
 * are there on return. Activation goes to the peer directly, and commands and control clicks go
 * straight to the content view, so those last two involve neither the queue nor the loop.
 */
#include "platform/cocoa/headless_driver.h"

#include <cstring>

#include "platform/cocoa/key_values.h"
#include "platform/cocoa/view.h"
#include "platform/cocoa/window.h"
#include "platform/cocoa/window_object.h"

namespace {
LHeadlessWindowPeer* PeerOf(LCocoaWindow* window) {
  return window ? static_cast<LHeadlessWindowPeer*>(window->Peer()) : nullptr;
}

// The key symbol of the same key with no modifier, on the current layout.
uint32_t BaseKeysym(uint32_t keysym) {
  uint16_t ch = LCharacterForKeysym(keysym);
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  // Returned as it is: a symbol without a character, one that already has a key number, or any
  // symbol when no layout is available.
  if (!ch || !layout || LKeyNumberForKeysym(keysym) >= 0) return keysym;
  for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k)
    if (layout->plain[k] == ch || layout->shifted[k] == ch) {
      uint16_t base = layout->plain[k];
      // Symbols below 0x100 equal their character codes; the rest take the X11 Unicode form, so
      // U+0434 becomes 0x01000434.
      return base < 0x100 ? base : (0x01000000u | base);
    }
  return keysym;
}

LHeadlessInput KeyInput(LHeadlessInput::Kind kind, LCocoaWindow* window, uint32_t keysym,
                        uint32_t modifiers) {
  LHeadlessInput in = LHeadlessInput::Of(kind, PeerOf(window));
  in.key.keysym = keysym;
  in.key.baseKeysym = BaseKeysym(keysym);
  in.key.modifiers = modifiers;
  return in;
}
}  // namespace

LHeadlessBackend* LHeadlessDriver::Backend() {
  LBackend* b = LGetBackend();
  // The name is checked first because static_cast would accept any backend.
  return (b && strcmp(b->Name(), "headless") == 0) ? static_cast<LHeadlessBackend*>(b) : nullptr;
}

void LHeadlessDriver::Settle() {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  // Work queued by a handler runs in the same call, so a handler that keeps queueing more keeps
  // this loop going.
  while (b->RunOnce(0)) {
  }
}

void LHeadlessDriver::ClickCloseBox(LCocoaWindow* window) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(LHeadlessInput::Of(LHeadlessInput::kClose, PeerOf(window)));
  Settle();
}

void LHeadlessDriver::QueueKeyDown(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(KeyInput(LHeadlessInput::kKeyDown, window, keysym, modifiers));
}

void LHeadlessDriver::QueueModifiers(LCocoaWindow* window, uint32_t modifiers) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(KeyInput(LHeadlessInput::kModifiers, window, 0, modifiers));
}

void LHeadlessDriver::PressKey(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers) {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  b->QueueInput(KeyInput(LHeadlessInput::kKeyDown, window, keysym, modifiers));
  // The release is already waiting in the queue when the press is handled.
  b->QueueInput(KeyInput(LHeadlessInput::kKeyUp, window, keysym, modifiers));
  Settle();
}

void LHeadlessDriver::Activate(LCocoaWindow* window) {
  if (LHeadlessWindowPeer* p = PeerOf(window)) p->MakeKey();
  Settle();
}

void LHeadlessDriver::MoveWindow(LCocoaWindow* window, const LPointRect& frame) {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  LHeadlessInput in = LHeadlessInput::Of(LHeadlessInput::kFrame, PeerOf(window));
  in.frame = frame;
  b->QueueInput(in);
  Settle();
}

void LHeadlessDriver::Miniaturize(LCocoaWindow* window) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(LHeadlessInput::Of(LHeadlessInput::kMiniaturize, PeerOf(window)));
  Settle();
}

bool LHeadlessDriver::ChooseCommand(LViewWindow* window, int command) {
  if (!window || !window->m_view) return false;
  return window->m_view->SendCommand(command, window);
}

bool LHeadlessDriver::ClickControl(LViewWindow* window, int controlId) {
  if (!window || !window->m_view) return false;
  LCocoaView* control = window->m_view->ViewWithTag(controlId);
  // A tag match on the content view itself does not count as a control.
  return control && control != window->m_view && control->PerformClick();
}
