#pragma once
// The drawing value types shared by the window, drawing and layout layers: colours of three 16-bit
// components, colours with an 8-bit alpha, and the solid pen. Plain values, copied freely, usable
// on any thread.

#include <cstdint>

struct LRGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

struct LGuiColor {
  LRGBColor rgb;
};
using LGuiColorRef = LGuiColor;

struct LGuiColorAlpha {
  LRGBColor rgb;
  uint8_t alpha = 255;  // 0 transparent, 255 opaque
};

struct LGuiSolidPen {
  bool used = false;
  LGuiColor color;
  int width = 1;
};

// Drawing uses only the high byte of a 16-bit component, times 1/255 in single precision, so
// 0xFF00 and 0xFFFF both give 1.0 and 0x00FF gives 0.0.
inline float LColorComponent(uint16_t component) {
  return static_cast<float>(component >> 8) * 0.003921569f;
}
inline float LAlphaComponent(uint8_t alpha) { return static_cast<float>(alpha) * 0.003921569f; }

// A colour from 8-bit components, each stored in the high byte.
inline LRGBColor LMakeRGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return LRGBColor{static_cast<uint16_t>(red << 8), static_cast<uint16_t>(green << 8),
                   static_cast<uint16_t>(blue << 8)};
}
inline LGuiColorAlpha LMakeColorAlpha(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return LGuiColorAlpha{LMakeRGBColor(red, green, blue), alpha};
}
