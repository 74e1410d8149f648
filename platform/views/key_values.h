#pragma once
// Key values: one 32-bit value names a key or a shortcut independent of the keyboard layout.
//   bits 24-31  the key number of a key without a character (Return, Tab, F5, arrows ...)
//   bits 16-23  modifiers: 0x01 Ctrl (the command key of this system), 0x02 Shift, 0x08 Alt,
//               0x10 Super
//   bits 0-15   the character (one UTF-16 unit, letters upper case) when no key number is given
// Key numbers are those of the shortcut tables (Return 36, Tab 48, Delete 51, Escape 53, F5 96,
// the arrows 123 to 126 ...); desktop key symbols (X11/GDK key values) are mapped to them by the
// table in key_values.cpp. Character keys are found again on the current layout through the
// backend's layout table.
//
// Main thread only (the layout cache is process-wide).

#include <cstdint>

#include "foundation/text/string.h"
#include "platform/backend/peer_types.h"

constexpr uint32_t kLKeyCommand = 0x10000;  // Ctrl
constexpr uint32_t kLKeyShift = 0x20000;
constexpr uint32_t kLKeyOption = 0x80000;    // Alt
constexpr uint32_t kLKeyControl = 0x100000;  // Super
constexpr uint32_t kLKeyModifierMask = 0xFF0000;

constexpr uint32_t kLKeysymEscape = 0xff1b;

// Classic modifier bits of LTranslateKeyCode.
constexpr uint32_t kLClassicCommand = 0x100;
constexpr uint32_t kLClassicShift = 0x200;
constexpr uint32_t kLClassicCapsLock = 0x400;
constexpr uint32_t kLClassicOption = 0x800;
constexpr uint32_t kLClassicControl = 0x1000;

struct LKey {
  // Stores both and sets the shifted flag for a value without modifiers whose character is A-Z or
  // a Latin-1 capital, or one the current layout types only with Shift.
  LKey(uint32_t keyValue = 0, bool capsLock = false);
  uint32_t value;
  uint8_t capsLock;
  uint8_t shifted;
};

// The key number of a desktop key symbol without a character, -1 for any other symbol.
int LKeyNumberForKeysym(uint32_t keysym);
// The character a key symbol types (UTF-16 unit), 0 for none.
uint16_t LCharacterForKeysym(uint32_t keysym);

LKey LKeyFromEvent(const LKeyEventData& event);
uint16_t LTranslateKeyCode(int keyCode, uint32_t classicModifiers);
// The first key number that types the character on the layout; 0 when none does.
int LFindKeyCodeForCharacter(uint16_t character, const LKeyboardLayoutTable* layout);
// The current layout's table, cached until the layout changes; null when there is none.
const LKeyboardLayoutTable* LGetKeyboardLayoutData();
uint16_t LKeyCharacter(const LKey& key);
bool LKeyNeedsNoShiftSymbol(const LKey& key);
// The display text of a shortcut, as "Ctrl+Shift+P" or "Alt+Return"; "" for 0.
void LKeyShortcutText(const LKey& key, LStringShortTemplate<char>& out);
// The character the key types, in lower case, as UTF-8 (at most one character).
void LKeyCharacterText(const LKey& key, LStringShortTemplate<char>& out);
