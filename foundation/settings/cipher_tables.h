#pragma once
// The standard initial state of the Blowfish cipher (hexadecimal digits of pi).

#include <cstdint>

extern const uint32_t kLBlowfishInitialP[18];
extern const uint32_t kLBlowfishInitialS[4][256];
