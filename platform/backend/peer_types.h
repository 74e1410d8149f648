#pragma once
// The plain values the peers and the view layer exchange: rectangles in points, screens, key
// events and the keyboard layout's character table, pointer events.
// Plain values: they belong to the code that holds them.

#include <cstddef>
#include <cstdint>

#include "foundation/text/flag_enum.h"

struct LPointRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LPointRect&) const = default;
};

// One screen: its whole area, the part windows may use (without panels and docks), and its scale.
struct LScreenInfo {
  LPointRect frame;
  LPointRect visibleFrame;
  double scale = 1.0;
};

// The scroll bars a scrolled view offers, or-ed together.
enum LScrollers : uint32_t {
  kLNoScrollers = 0,
  kLHorizontalScroller = 1u << 0,
  kLVerticalScroller = 1u << 1,
  kLBothScrollers = kLHorizontalScroller | kLVerticalScroller,
};
template <>
inline constexpr bool kLFlagEnum<LScrollers> = true;

// Modifier bits of a key event, as the desktop names them.
enum LKeyModifier : uint32_t {
  kKeyModShift = 1u << 0,
  kKeyModCtrl = 1u << 1,
  kKeyModAlt = 1u << 2,
  kKeyModSuper = 1u << 3,
  kKeyModCapsLock = 1u << 4,
};

// A key press or release as the backend saw it. Key symbols are X11/GDK key values; `keysym` is
// the symbol the key typed with the modifiers held, `baseKeysym` the symbol of the same key with
// no modifier (level 0 of the current layout).
struct LKeyEventData {
  uint32_t keysym = 0;
  uint32_t baseKeysym = 0;
  uint32_t modifiers = 0;  // LKeyModifier bits
  bool isRepeat = false;
};

// The character table of the current keyboard layout: for each key number of the key-value
// scheme (see platform/views/key_values.h), the character it types without and with Shift.
struct LKeyboardLayoutTable {
  static constexpr int kKeys = 128;
  uint16_t plain[kKeys] = {};
  uint16_t shifted[kKeys] = {};
  uint16_t withCommand[kKeys] = {};  // what the key types with the command modifier held
};

enum LMouseEventKind {
  kLMouseDown,
  kLMouseUp,
  kLMouseMoved,    // no button held
  kLMouseDragged,  // a button held since a press in this view
  kLMouseEntered,
  kLMouseExited,
  kLMouseScroll,
};

// A pointer event as the backend saw it over a view. The position is in points relative to the
// view's own top-left corner (for a scroll view's document view: to the document's corner).
struct LMouseEventData {
  LMouseEventKind kind = kLMouseMoved;
  int button = 0;      // 0 left, 1 right
  int clickCount = 1;  // presses and releases: 2 for the second press of a double click
  double x = 0, y = 0;
  uint32_t modifiers = 0;  // LKeyModifier bits
  // Scroll events: lines (wheel mice) or points (devices with precise deltas); positive down/right.
  double deltaX = 0, deltaY = 0;
  bool preciseDeltas = false;
};

