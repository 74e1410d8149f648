/*
 * Turns numeric resource ids into pictures and computes altered copies of them. An id becomes a
 * decimal name, the image class finds and decodes a file for it, and owners then share the
 * resulting surface by reference. The grayed and darkened copies both run through one filter
 * helper, which unpacks a picture to straight colour, changes it pixel by pixel and packs it
 * again. Variants are computed from the base picture, so the base has to be loaded first.
 */
#include "graphics/icon.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "graphics/bitmap.h"
#include "graphics/resources.h"

LGuiIcon::LGuiIcon(int id) {
  LShortString name;
  LFormatShortText(name, "%d", id);
  LoadFromName(name.c_str());
}

LGuiIcon::~LGuiIcon() {
  m_image.Release();
  m_width = 0;
}

void LGuiIcon::LoadFromName(const char* name) {
  m_image.LoadIconResource(name);
  m_width = m_image.Width();
}

bool LGuiIcon::LoadFromId(int id) {
  // A name without a file keeps the current image, so the old one must go first, or the result
  // would be true for a stale picture.
  m_image.Release();
  m_width = 0;
  LShortString name;
  LFormatShortText(name, "%d", id);
  LoadFromName(name.c_str());
  return !m_image.IsEmpty();
}

size_t LGuiImageList::AddResources(const int* ids, size_t count) {
  size_t added = 0;
  for (size_t i = 0; ids && i < count; ++i) {
    LShortString name, icns;
    LFormatShortText(name, "%d", ids[i]);
    if (LMakeResourcePath(icns, name.c_str(), "icns") && LFileExists(icns.c_str())) {
      LGuiIcon icon;
      if (!icon.LoadFromId(ids[i])) continue;
      // The list item takes its own reference, so the picture outlives this local icon.
      Append(icon.m_image);
    } else {
      LGuiCocoaImage image;
      if (!image.LoadResource(name.c_str())) continue;
      Append(image);
    }
    ++added;
  }
  return added;
}

namespace {

// Runs a filter over the straight colour of every pixel (channels 0..1, in place) and stores
// the result in destination.
template <typename Filter>
void FilterImage(const LGuiCocoaImage& source, LGuiCocoaImage& destination, Filter filter) {
  LBitmap bitmap;
  if (!source.GetBitmap(bitmap)) {
    destination.Release();
    return;
  }
  uint8_t* pixels = bitmap.GetPixels();
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* p = pixels + static_cast<uint64_t>(y) * bitmap.rowBytes;
    for (int32_t x = 0; x < bitmap.width; ++x, p += 4) {
      float c[4] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};  // R, G, B, A
      filter(c);
      auto store = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      p[2] = store(c[0]);
      p[1] = store(c[1]);
      p[0] = store(c[2]);
      p[3] = store(c[3]);
    }
  }
  destination.SetFromBitmap(bitmap);
}

}  // namespace

void LMakeGrayedImage(const LGuiCocoaImage& source, LGuiCocoaImage& destination) {
  FilterImage(source, destination, [](float* c) {
    const float grey = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    c[0] = c[1] = c[2] = grey;
    c[3] *= 0.5f;
  });
}

void LMakeDarkenedImage(const LGuiCocoaImage& source, LGuiCocoaImage& destination) {
  constexpr float kSaturation = 0.25f, kBrightness = -0.35f, kContrast = 0.25f;
  FilterImage(source, destination, [](float* c) {
    const float luma = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
    // Black traced: 0 - 0.35 = -0.35, then (-0.35 - 0.5) x 0.25 + 0.5 = 0.2875, stored as 73.
    // White ends at 0.5375, stored as 137. Values may drop below 0 between the steps; only the
    // final store clamps.
    for (int i = 0; i < 3; ++i) {
      float v = luma + kSaturation * (c[i] - luma);
      v += kBrightness;
      v = (v - 0.5f) * kContrast + 0.5f;
      c[i] = v;
    }
  });
}

bool LCommandBarImageSet::LoadOnce(int id) {
  // Any loaded base satisfies later calls, even with another id; after a failure the next call
  // tries again.
  if (!m_base.IsEmpty()) return true;
  LShortString name;
  LFormatShortText(name, "%d", id);
  if (!m_base.LoadResource(name.c_str())) return false;
  DeriveVariants();
  return true;
}

void LCommandBarImageSet::DeriveVariants() {
  m_grayed.Release();
  m_second.Release();
  m_darkened.Release();
  m_second.SetSurface(m_base.GetSurface());
  LMakeGrayedImage(m_base, m_grayed);
  LMakeDarkenedImage(m_base, m_darkened);
}
