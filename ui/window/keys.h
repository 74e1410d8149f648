#pragma once
// The key values that windows match keys and shortcuts against (kLKey..., the modifier bits and
// LMakeKeyValue): the window layer's own, as the windows see them.

#include "platform/views/key_values.h"

// The keys without a character that the list windows' shortcut tables name: Return opens or
// chooses the selected row, Delete deletes it.
constexpr uint32_t kLKeyReturn = 36u << 24;
constexpr uint32_t kLKeyDelete = 51u << 24;
