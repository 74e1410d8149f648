#pragma once
// Pictures the drawing tests make, kept for a person to look at: when QM_GRAPHICS_PICTURES names a
// folder, each kept picture is copied there under its name.

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

inline void LKeepPicture(const std::string& path, const std::string& name) {
  const char* folder = getenv("QM_GRAPHICS_PICTURES");
  if (!folder || !*folder) return;
  LTestWriteFile(std::string(folder) + "/" + name, LTestReadFile(path));
}

#include <vector>

#include "graphics/image.h"

// Mean grey (0 to 255, alpha over white) of each block x block square of the image, row by row.
inline std::vector<double> LBlockGray(const LGuiCocoaImage& image, int block) {
  std::vector<uint8_t> rgba = image.GetRGBA();
  int w = image.Width();
  int h = image.Height();
  int bw = w / block;
  int bh = h / block;
  std::vector<double> out(static_cast<size_t>(bw) * bh, 0.0);
  for (int y = 0; y < bh * block; ++y) {
    for (int x = 0; x < bw * block; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      double a = p[3] / 255.0;
      double gray = (p[0] + p[1] + p[2]) / 3.0 * a + 255.0 * (1 - a);
      out[static_cast<size_t>(y / block) * bw + x / block] += gray / (block * block);
    }
  }
  return out;
}
