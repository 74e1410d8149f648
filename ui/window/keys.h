#pragma once
// The key values that windows match keys and shortcuts against (kLKey..., the modifier bits and
// LMakeKeyValue): the window layer's own, as the windows see them.

#include "platform/views/key_values.h"
