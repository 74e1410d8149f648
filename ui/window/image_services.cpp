#include "ui/window/image_services.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "graphics/bitmap.h"

bool LMakeTintedImageRep(const LGuiCocoaImage& source, double alphaFactor, double redWeight, double greenWeight,
                         double blueWeight, LGuiCocoaImage* out) {
  if (!out) return false;
  LBitmap bitmap;
  if (source.IsEmpty() || !source.GetBitmap(bitmap)) {
    out->Release();
    return false;
  }
  auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  uint8_t* pixels = bitmap.GetPixels();
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* p = pixels + static_cast<size_t>(y) * bitmap.rowBytes;
    for (int32_t x = 0; x < bitmap.width; ++x, p += 4) {
      // BGRA with straight alpha.
      uint8_t grey = clamp(redWeight * p[2] + greenWeight * p[1] + blueWeight * p[0]);
      p[0] = p[1] = p[2] = grey;
      p[3] = clamp(alphaFactor * p[3]);
    }
  }
  return out->SetFromBitmap(bitmap);
}

int LGetDisplayModeDepth(const char* encoding) {
  if (!encoding) return 0;
  if (strcasecmp(encoding, "--------RRRRRRRRGGGGGGGGBBBBBBBB") == 0) return 32;
  if (strcasecmp(encoding, "-RRRRRGGGGGBBBBB") == 0) return 16;
  if (strcasecmp(encoding, "PPPPPPPP") == 0) return 8;
  return 0;
}

void LImageHolder::Set(LImageHolder* holder, const LGuiCocoaImage* image) {
  if (!holder) return;
  holder->m_image.Release();
  holder->m_width = holder->m_height = 0;
  if (!image || image->IsEmpty()) return;
  holder->m_image.SetSurface(image->GetSurface());
  holder->m_width = image->Width();
  holder->m_height = image->Height();
}

LColorPaintControl::LColorPaintControl(const LRGBColor& color)
    : m_color(color), m_secondColor{kLLightGreyComponent, kLLightGreyComponent, kLLightGreyComponent} {}
