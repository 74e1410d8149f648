// Smooth scaling: a separable triangle filter whose support widens with the reduction (bilinear
// when enlarging, an area-weighted average when reducing). Colour is weighted by alpha, so
// transparent pixels do not darken the edges of what they surround.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/bitmap.h"

namespace {

// Tap lists for one axis, stored flat: the weights for destination index i start at
// weights[offset[i]], run for count[i] entries and apply to source indices first[i], first[i] + 1
// and so on.
struct Taps {
  std::vector<int32_t> first;   // first source index per destination index
  std::vector<int32_t> count;   // number of taps
  std::vector<float> weights;   // count weights per destination index, at offset[i]
  std::vector<size_t> offset;
};

// Both sizes must be positive. Reducing 4 to 2 gives scale 0.5 and radius 2; destination 0 is
// centred at 0.5 and takes sources 0 to 2 with raw weights 0.75, 0.75, 0.25, which are then
// divided by their sum 1.75.
Taps MakeTaps(int32_t sourceSize, int32_t destinationSize) {
  Taps t;
  const double scale = static_cast<double>(destinationSize) / sourceSize;
  const double radius = scale < 1.0 ? 1.0 / scale : 1.0;
  t.first.resize(destinationSize);
  t.count.resize(destinationSize);
  t.offset.resize(destinationSize);
  for (int32_t i = 0; i < destinationSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    // The + 1 here and the - 1 below drop taps lying exactly at the radius, whose weight would be
    // 0. At equal sizes this leaves one tap of weight 1, an exact copy.
    int32_t lo = std::max(0, static_cast<int32_t>(std::floor(centre - radius)) + 1);
    int32_t hi = std::min(sourceSize - 1, static_cast<int32_t>(std::ceil(centre + radius)) - 1);
    // Keeps at least one tap per destination index, so count is never 0.
    if (hi < lo) lo = hi = std::clamp(static_cast<int32_t>(std::lround(centre)), 0, sourceSize - 1);
    t.first[i] = lo;
    t.count[i] = hi - lo + 1;
    t.offset[i] = t.weights.size();
    double sum = 0;
    for (int32_t k = lo; k <= hi; ++k) {
      double w = std::max(0.0, 1.0 - std::fabs(k - centre) / radius);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    // Taps cut off at the image border leave a smaller sum; dividing by it makes the weights add
    // up to 1 again, so edges do not fade.
    for (int32_t k = 0; k < t.count[i]; ++k) {
      float& w = t.weights[t.offset[i] + k];
      w = sum > 0 ? static_cast<float>(w / sum) : 1.0f / t.count[i];
    }
  }
  return t;
}

// BGRA32 to BGRA32 of the destination's size.
void ScaleBGRA(LBitmap& destination, const LBitmap& source) {
  const int32_t sw = source.width, sh = source.height, dw = destination.width, dh = destination.height;
  const Taps tx = MakeTaps(sw, dw), ty = MakeTaps(sh, dh);
  const uint8_t* src = source.GetPixels();
  uint8_t* dst = destination.GetPixels();
  if (!src || !dst) return;
  // Horizontal pass into premultiplied floats, dw x sh.
  std::vector<float> mid(static_cast<size_t>(dw) * sh * 4);
  for (int32_t y = 0; y < sh; ++y) {
    const uint8_t* row = src + static_cast<uint64_t>(y) * source.rowBytes;
    float* out = &mid[static_cast<size_t>(y) * dw * 4];
    for (int32_t i = 0; i < dw; ++i, out += 4) {
      float b = 0, g = 0, r = 0, a = 0;
      const float* w = &tx.weights[tx.offset[i]];
      const uint8_t* p = row + static_cast<size_t>(tx.first[i]) * 4;
      for (int32_t k = 0; k < tx.count[i]; ++k, p += 4) {
        // Weighting by alpha: half opaque red and half transparent gives r = 0.5 x 255 x 255 and a
        // = 127.5, so the later division returns red 255 with alpha 128.
        const float wa = w[k] * p[3];
        b += wa * p[0];
        g += wa * p[1];
        r += wa * p[2];
        a += wa;
      }
      out[0] = b;
      out[1] = g;
      out[2] = r;
      out[3] = a;
    }
  }
  std::vector<float> acc(static_cast<size_t>(dw) * 4);
  // Vertical pass: sums the weighted rows of mid into acc, which is cleared for each destination
  // row.
  for (int32_t j = 0; j < dh; ++j) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* w = &ty.weights[ty.offset[j]];
    for (int32_t k = 0; k < ty.count[j]; ++k) {
      const float* in = &mid[static_cast<size_t>(ty.first[j] + k) * dw * 4];
      for (size_t n = 0; n < acc.size(); ++n) acc[n] += w[k] * in[n];
    }
    uint8_t* out = dst + static_cast<uint64_t>(j) * destination.rowBytes;
    for (int32_t i = 0; i < dw; ++i, out += 4) {
      const float a = acc[i * 4 + 3];
      for (int c = 0; c < 3; ++c) {
        // Undoes the alpha weighting; an alpha sum of 0 gives black instead of a division by zero.
        const float v = a > 0 ? acc[i * 4 + c] / a : 0.0f;
        out[c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
      out[3] = static_cast<uint8_t>(std::clamp(std::lround(a), 0L, 255L));
    }
  }
}

}  // namespace

// Formats outside 0 to 6 leave this bitmap untouched, and the outcome of the scaling is not
// reported.
void LBitmap::ScaleSmoothFrom(const LBitmap& source) {
  if (source.format >= kPixelBGRA32 && source.format <= kPixelRGB24) DrawScaledFrom(source);
}

// This bitmap's format and size select the output. Returns false on invalid geometry, missing
// pixels or a failed conversion.
bool LBitmap::DrawScaledFrom(const LBitmap& source) {
  if (!source.IsValid() || !IsValidGeometry()) return false;
  if (!GetPixels()) return false;
  if (format == kPixelBGRA32 && source.format == kPixelBGRA32) {
    ScaleBGRA(*this, source);
    return true;
  }
  // Other formats scale through BGRA32 working copies.
  LBitmap from, to;
  const LBitmap* src = &source;
  if (source.format != kPixelBGRA32) {
    from.Create(source.width, source.height, kPixelBGRA32);
    if (!from.IsValid() || !from.ConvertFrom(source)) return false;
    src = &from;
  }
  to.Create(width, height, kPixelBGRA32);
  if (!to.IsValid()) return false;
  ScaleBGRA(to, *src);
  // The copy already has this bitmap's size, so only the pixel format changes here.
  return ConvertFrom(to) == 1;
}
