#pragma once
// Built-in keyboard layout tables in the key numbers of the key-value scheme (the numbering of the
// physical keys that shortcut tables use; see platform/views/key_values.h), and the Linux input
// (evdev) code of each of those keys, with which a backend reads the desktop's own layout.

#include "platform/backend/peer_types.h"

// The US layout: the default of the headless backend and the fallback of the GTK backend.
const LKeyboardLayoutTable& LUsKeyboardLayout();
// A German (QWERTZ) layout: Y and Z swapped, umlauts, other shifted digits.
const LKeyboardLayoutTable& LGermanKeyboardLayout();
// The evdev key code of a key number, 0 when the key number names no character key.
int LEvdevCodeForKeyNumber(int keyNumber);
