#pragma once
// Image and display services of drawn controls: a tinted copy of an image through a colour
// matrix, the colour depth named by a display mode's pixel encoding, the image holder of drawn
// controls, and the colour swatch control's colours. (Offscreen drawing into a new image is
// graphics/paint_device.h's LImagePaintDevice.)
//
// Main thread only, except LMakeTintedImageRep and LGetDisplayModeDepth (any thread).

#include <cstdint>

#include "graphics/color.h"
#include "graphics/image.h"
#include "platform/views/paint_control.h"

// A new image from source through a colour matrix whose red, green and blue rows are all
// (red weight, green weight, blue weight) and whose alpha row is (0, 0, 0, alpha factor): each
// pixel becomes a grey of the weighted sum of its straight colours, its alpha scaled; results are
// kept to 0..255. False (out emptied) for an empty source.
bool LMakeTintedImageRep(const LGuiCocoaImage& source, double alphaFactor, double redWeight, double greenWeight,
                         double blueWeight, LGuiCocoaImage* out);

// Bits per pixel of a pixel encoding, compared without case: "--------RRRRRRRRGGGGGGGGBBBBBBBB"
// 32, "-RRRRRGGGGGBBBBB" 16, "PPPPPPPP" 8, anything else (null too) 0.
int LGetDisplayModeDepth(const char* pixelEncoding);

// An image a drawn control keeps, with its size in points.
struct LImageHolder {
  LImageHolder() = default;
  LImageHolder(const LImageHolder&) = delete;
  LImageHolder& operator=(const LImageHolder&) = delete;
  // Empties the holder; with an image, keeps a reference to its pixels and its size.
  static void Set(LImageHolder* holder, const LGuiCocoaImage* image);

  int32_t m_width = 0;
  int32_t m_height = 0;
  LGuiCocoaImage m_image;
};

// The light grey of the desktop's controls, each component as 16 bits (170 x 256).
inline constexpr uint16_t kLLightGreyComponent = 170 * 256;

// A drawn control that holds a colour, and the light grey as its second colour.
class LColorPaintControl : public LPaintControl {
 public:
  explicit LColorPaintControl(const LRGBColor& color);
  LRGBColor m_color;
  LRGBColor m_secondColor;
};
