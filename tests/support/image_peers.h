#pragma once
// The image peers the tests compare with: ImageMagick makes files, python3-pil decodes them.
// Header-only, for the graphics, window-layer and GTK test programs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "tests/support/temp_folder.h"

// ImageMagick itself: PATH may hold a stand-in named convert.
inline const char* const kLTestConvert = "/usr/bin/convert-im6.q16";
inline const char* const kLTestPython = "/usr/bin/python3";

// Runs ImageMagick with the arguments; true when it succeeded.
inline bool LTestMagick(std::vector<std::string> args) {
  args.insert(args.begin(), kLTestConvert);
  return LTestRun(args) == 0;
}

// A cursor file: ImageMagick draws the picture (its arguments, after which the picture is
// written) as an icon file, which becomes a cursor with the hot spot (x, y): type 2 and the
// hot spot in the first directory entry, as cursor files have them.
inline bool LTestMakeCursor(const std::string& path, std::vector<std::string> picture, int x, int y) {
  picture.push_back("ico:" + path);
  if (!LTestMagick(picture)) return false;
  std::string bytes = LTestReadFile(path);
  if (bytes.size() < 14) return false;
  bytes[2] = 2;
  bytes[3] = 0;
  bytes[10] = static_cast<char>(x & 0xFF);
  bytes[11] = static_cast<char>(x >> 8);
  bytes[12] = static_cast<char>(y & 0xFF);
  bytes[13] = static_cast<char>(y >> 8);
  LTestWriteFile(path, bytes);
  return true;
}

// A w x h PNG whose colour runs across from one colour to the other and whose alpha runs down
// from opaque to transparent, so every alpha meets several colours; decoded into bitmap.
inline bool LTestMakeAlphaPicture(const std::string& path, int w, int h, const std::string& from,
                                  const std::string& to, LBitmap& bitmap);

// python3-pil's change that lays a picture over opaque white.
inline const char* const kLTestPilOnWhite =
    "bg = Image.new('RGBA', im.size, (255, 255, 255, 255))\nim = Image.alpha_composite(bg, im.convert('RGBA'))";

// Width, height and straight RGBA bytes, row by row.
struct LTestPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline LTestPicture LTestPictureOf(const LBitmap& b) {
  LTestPicture d;
  d.width = b.width;
  d.height = b.height;
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* p = b.GetPixels() + y * b.rowBytes;
    for (int x = 0; x < b.width; ++x, p += 4) d.rgba.insert(d.rgba.end(), {p[2], p[1], p[0], p[3]});
  }
  return d;
}

// A file as python3-pil decodes it. CMYK files are turned to RGB with
// (255 - ink) x (255 - black) / 255, rounded. A script may follow to change the image first
// (it sees the opened image as im and leaves the result in im).
inline LTestPicture LTestPictureByPil(const std::string& path, const std::string& change = "") {
  const std::string script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
)" + change + R"(
if im.mode == 'CMYK':
    px = im.tobytes()
    out = bytearray()
    for i in range(0, len(px), 4):
        c, m, y, k = px[i:i+4]
        for v in (c, m, y):
            out.append(((255 - v) * (255 - k) + 127) // 255)
        out.append(255)
    data = bytes(out)
else:
    data = im.convert('RGBA').tobytes()
sys.stdout.write('%d %d\n' % im.size)
sys.stdout.flush()
sys.stdout.buffer.write(data)
)";
  std::string out;
  LTestPicture d;
  if (LTestRun({kLTestPython, "-c", script, path}, &out) != 0) return d;
  size_t eol = out.find('\n');
  if (eol == std::string::npos || std::sscanf(out.c_str(), "%d %d", &d.width, &d.height) != 2) return d;
  d.rgba.assign(out.begin() + static_cast<long>(eol) + 1, out.end());
  return d;
}

// The largest difference of any channel; 1000 when the sizes differ.
inline int LTestMaxDifference(const LTestPicture& a, const LTestPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst;
}

inline bool LTestMakeAlphaPicture(const std::string& path, int w, int h, const std::string& from,
                                  const std::string& to, LBitmap& bitmap) {
  const std::string across = std::to_string(h) + "x" + std::to_string(w);
  const std::string down = std::to_string(w) + "x" + std::to_string(h);
  if (!LTestMagick({"-size", across, "gradient:" + from + "-" + to, "-rotate", "90", "(", "-size", down,
                    "gradient:white-black", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                    "png32:" + path}))
    return false;
  std::string bytes = LTestReadFile(path);
  return LDecodeImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bitmap, nullptr) == 0;
}
