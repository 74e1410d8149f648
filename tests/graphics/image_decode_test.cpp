// Image decoding against real files made by ImageMagick and decoded by real peers (djpeg and
// python3-pil decode the same files), PNG writing checked by pngcheck, and damaged, lying and
// hostile files refused.
#include "graphics/image_decode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "tests/support/image_peers.h"
#include "tests/support/temp_folder.h"

namespace {

const char* kConvert = kLTestConvert;
using Decoded = LTestPicture;

Decoded FromBitmap(LBitmap& b) { return LTestPictureOf(b); }
Decoded ByPil(const std::string& path) { return LTestPictureByPil(path); }

// djpeg's PNM output as RGBA.
Decoded ByDjpeg(const std::string& path) {
  // Any failure below returns the picture without pixels, so a caller comparing it with a real one
  // sees a mismatch instead of a crash here.
  std::string out;
  Decoded d;
  if (LTestRun({"/usr/bin/djpeg", "-pnm", path}, &out) != 0) return d;
  char kind = 0;
  int maxval = 0, used = 0;
  // `%n` records how many characters were read but is not counted in the result, so a full header
  // gives 4, not 5. For "P6\n37 23\n255\n", `used` becomes 12.
  if (std::sscanf(out.c_str(), "P%c %d %d %d%n", &kind, &d.width, &d.height, &maxval, &used) != 4) return d;
  // Binary PNM comes as P6 with three bytes a pixel or P5 with one grey byte.
  const int channels = kind == '6' ? 3 : 1;
  // One whitespace byte separates the maximum value from the pixels, hence the extra 1: with
  // `used` at 12 the first sample is byte 13.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(out.data()) + used + 1;
  for (int i = 0; i < d.width * d.height; ++i, p += channels) {
    // A grey sample is repeated into red, green and blue. Alpha is 255 because PNM carries none,
    // which matches a JPEG decoded as opaque.
    d.rgba.insert(d.rgba.end(), {p[0], p[channels > 1 ? 1 : 0], p[channels > 1 ? 2 : 0], 255});
  }
  return d;
}

int MaxDifference(const Decoded& a, const Decoded& b) { return LTestMaxDifference(a, b); }

std::string Bytes(const std::string& path) { return LTestReadFile(path); }

// The tests rely on two results: 0 for a decoded picture and 2 for a refused one. `limit` counts
// pixels, not bytes.
int Decode(const std::string& bytes, LBitmap& b, int* bits = nullptr, uint64_t limit = kImageMaxPixels) {
  return LDecodeImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, bits, limit);
}

// The CRC-32 that PNG chunks use, one bit at a time, lowest bit first. The register starts as all
// ones and is inverted at the end; leaving out either step gives a checksum that PNG readers
// reject.
uint32_t Crc(const std::string& s, size_t from, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = from; i < from + n; ++i) {
    c ^= static_cast<uint8_t>(s[i]);
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Overwrites four bytes in place, highest first: 230 becomes 0, 0, 0, 230. The string must already
// reach at least `at + 4` bytes.
void PutBe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A PNG whose header claims w x h, with its checksum mended so only the size lies.
std::string WithPngSize(std::string png, uint32_t w, uint32_t h) {
  // The 8-byte signature, the chunk length and the name IHDR take 16 bytes, so width sits at 16
  // and height at 20.
  PutBe32(png, 16, w);
  PutBe32(png, 20, h);
  // The checksum covers the 4-byte chunk name and its 13 data bytes, 17 from offset 12, and is
  // stored right after them at 29. It has to be computed after both sizes are written.
  PutBe32(png, 29, Crc(png, 12, 17));
  return png;
}

// A JPEG whose frame header claims w x h.
std::string WithJpegSize(std::string jpeg, uint16_t w, uint16_t h) {
  // Starts past the two-byte start marker and looks for the first baseline, extended or
  // progressive frame marker. The bound keeps every byte written below inside the string.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const uint8_t m = static_cast<uint8_t>(jpeg[i + 1]);
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      // After the marker come a two-byte segment length and one precision byte, so height is at 5
      // and width at 7, both high byte first. A width of 370 is written as 0x01, 0x72.
      jpeg[i + 5] = static_cast<char>(h >> 8);
      jpeg[i + 6] = static_cast<char>(h);
      jpeg[i + 7] = static_cast<char>(w >> 8);
      jpeg[i + 8] = static_cast<char>(w);
      break;
    }
  }
  return jpeg;
}

// A little-endian TIFF whose first directory claims w x h.
std::string WithTiffSize(std::string tiff, uint32_t w, uint32_t h) {
  // Reads `n` bytes as a little-endian number, starting from the last and shifting, so the bytes
  // 0x60, 0xEA give 60000.
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(tiff[at + i]);
    return v;
  };
  // Bytes 4 to 7 of a TIFF hold the offset of its first directory, which opens with a two-byte
  // entry count followed by 12-byte entries.
  const size_t ifd = le(4, 4);
  for (uint32_t i = 0, count = le(ifd, 2); i < count; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    const uint32_t tag = le(entry, 2), type = le(entry + 2, 2);
    // Tags 256 and 257 are the image width and height. The other entries, including those that
    // locate the pixel data, stay true to the real picture.
    if (tag != 256 && tag != 257) continue;
    const uint32_t value = tag == 256 ? w : h;
    // Type 3 is a 16-bit value, which fills just the first two bytes of the value field; other
    // types are written as 32 bits. 60000 still fits in 16 bits.
    for (int b = 0; b < (type == 3 ? 2 : 4); ++b) tiff[entry + 8 + b] = static_cast<char>(value >> (8 * b));
  }
  return tiff;
}

class ImageFiles : public LTempFolderTest {
 protected:
  // Makes a 37 x 23 picture (odd sizes, so no row is a round number) with ImageMagick.
  std::string Make(const std::string& name, std::vector<std::string> options) {
    // A name may carry an ImageMagick format prefix, as in "PNG24:rgb.png", which is not part of
    // the file name. Without a colon, `find` gives `npos`, and adding 1 wraps to 0, so the whole
    // name is kept.
    std::string path = PathOf(name.substr(name.find(':') + 1));
    // The fixed seed makes the random plasma repeatable, so a failing comparison can be run again
    // on the same picture.
    std::vector<std::string> argv = {kConvert, "-seed", "7", "-size", "37x23", "plasma:"};
    argv.insert(argv.end(), options.begin(), options.end());
    // The prefix goes back in front of the full path, since it picks the PNG or TIFF variant that
    // the extension alone would not.
    argv.push_back(name.find(':') == std::string::npos ? path : name.substr(0, name.find(':') + 1) + path);
    EXPECT_EQ(LTestRun(argv), 0) << name;
    return path;
  }
};

}  // namespace

TEST_F(ImageFiles, DecodeLikeThePeers) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // Depth expected from the decoder: 8 for grey, 24 for colour and 32 with alpha. Sources with
    // 16 bits a channel still report 24 or 32.
    int bits;
    int tolerance;  // CMYK rounding differs by one at most
    bool djpeg;
  } cases[] = {
      {"PNG24:rgb.png", {}, 24, 0, false},
      {"PNG32:alpha.png", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"}, 32, 0, false},
      {"PNG48:deep.png", {"-depth", "16"}, 24, 0, false},
      {"PNG64:deepalpha.png", {"-depth", "16", "-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel"}, 32, 0, false},
      {"PNG8:palette.png", {"-colors", "16"}, 24, 0, false},
      {"PNG8:palettealpha.png", {"-alpha", "set", "-channel", "A", "-fx", "i<10?0:1", "+channel", "-colors", "8"}, 32, 0, false},
      {"PNG32:interlaced.png", {"-interlace", "PNG"}, 32, 0, false},
      {"PNG:grey.png", {"-colorspace", "Gray", "-depth", "8"}, 8, 0, false},
      {"baseline.jpg", {"-quality", "85"}, 24, 0, true},
      {"progressive.jpg", {"-interlace", "JPEG"}, 24, 0, true},
      {"grey.jpg", {"-colorspace", "Gray"}, 8, 0, true},
      {"subsampled.jpg", {"-sampling-factor", "2x2", "-quality", "60"}, 24, 0, true},
      {"cmyk.jpg", {"-colorspace", "CMYK"}, 24, 1, false},
      {"cmykprogressive.jpg", {"-colorspace", "CMYK", "-interlace", "JPEG"}, 24, 1, false},
      {"TIFF:rgb.tif", {"-depth", "8"}, 24, 0, false},
      {"TIFF:lzw.tif", {"-depth", "8", "-compress", "LZW"}, 24, 0, false},
      {"TIFF:grey.tif", {"-colorspace", "Gray", "-depth", "8"}, 8, 0, false},
      {"TIFF:cmyk.tif", {"-colorspace", "CMYK", "-depth", "8"}, 24, 1, false},
      // libtiff hands alpha premultiplied: straight colour comes back within one step while alpha
      // is at least half.
      {"TIFF:alpha.tif", {"-depth", "8", "-alpha", "set", "-channel", "A", "-fx", "0.5+i/w/2", "+channel"}, 32, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Make(c.name, c.options);
    LBitmap b;
    int bits = 0;
    ASSERT_EQ(Decode(Bytes(path), b, &bits), 0);
    EXPECT_EQ(bits, c.bits);
    // The bitmap is BGRA whatever depth was reported, so a grey file gives 8 in `bits` yet four
    // bytes a pixel here.
    EXPECT_EQ(b.format, kPixelBGRA32);
    Decoded ours = FromBitmap(b);
    EXPECT_LE(MaxDifference(ours, ByPil(path)), c.tolerance);
    // djpeg must agree exactly. The CMYK files are left to the Pillow comparison, which allows a
    // difference of one.
    if (c.djpeg) {
      EXPECT_EQ(MaxDifference(ours, ByDjpeg(path)), 0);
    }
  }
}

TEST_F(ImageFiles, IconFamiliesGiveTheirLargestPngLikeThePeer) {
  // python3-pil writes the family: one PNG image per size, up to 1024 x 1024.
  const std::string png = Make("PNG32:icon.png", {"-resize", "64x64!", "-alpha", "set", "-channel", "A", "-fx", "i/w",
                                                  "+channel"});
  const std::string icns = PathOf("icon.icns");
  ASSERT_EQ(LTestRun({kLTestPython, "-c", "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2])",
                      png, icns}),
            0);
  const std::string bytes = Bytes(icns);
  LBitmap b;
  int bits = 0;
  ASSERT_EQ(Decode(bytes, b, &bits), 0);
  EXPECT_EQ(bits, 32);
  Decoded byPil = ByPil(icns);
  EXPECT_EQ(b.width, byPil.width);
  EXPECT_EQ(MaxDifference(FromBitmap(b), byPil), 0);
  // Damaged families: cut inside an entry, an entry shorter than its header, no PNG at all.
  std::string cut = bytes.substr(0, bytes.size() / 2);
  std::string shortEntry = bytes;
  // An icns file has an 8-byte header, then entries that each begin with a 4-byte type and a
  // 4-byte length. Offset 12 is the first entry's length; 4 is less than the 8 bytes its own
  // header takes.
  PutBe32(shortEntry, 12, 4);
  std::string noPng = bytes.substr(0, 8);
  // The total length is set to the 8 bytes that remain, so the family is consistent but empty, and
  // the refusal comes from having no image rather than from a wrong length.
  PutBe32(noPng, 4, 8);
  for (const std::string& damaged : {cut, shortEntry, noPng}) EXPECT_EQ(Decode(damaged, b), 2);
  EXPECT_EQ(Decode(bytes, b, nullptr, 1000), 2);  // the largest image is over the pixel limit
}

TEST_F(ImageFiles, ResolutionBecomesPixelsPerMetre) {
  for (const char* name : {"PNG24:dpi.png", "dpi.jpg"}) {
    std::string path = Make(name, {"-units", "PixelsPerInch", "-density", "300"});
    LBitmap b;
    ASSERT_EQ(Decode(Bytes(path), b), 0) << name;
    // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, rounded to 11811.
    EXPECT_EQ(b.hResolution, 11811) << name;
    EXPECT_EQ(b.vResolution, 11811) << name;
  }
  std::string plain = Make("PNG24:plain.png", {"-units", "Undefined", "-density", "0"});
  LBitmap b;
  ASSERT_EQ(Decode(Bytes(plain), b), 0);
  EXPECT_EQ(b.hResolution, 0);
}

TEST_F(ImageFiles, WrittenPngsPassPngcheckAndReadBack) {
  std::string source = Make("PNG32:source.png", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                                                 "-units", "PixelsPerInch", "-density", "300"});
  LBitmap b;
  ASSERT_EQ(Decode(Bytes(source), b), 0);
  std::string written = PathOf("written.png");
  ASSERT_TRUE(LWritePngFile(b, written.c_str()));
  std::string report;
  EXPECT_EQ(LTestRun({"/usr/bin/pngcheck", "-v", written}, &report), 0) << report;
  // pHYs is the PNG chunk that holds the pixel density; without it the resolution would be lost on
  // reading back.
  EXPECT_NE(report.find("pHYs"), std::string::npos) << report;
  EXPECT_EQ(MaxDifference(ByPil(written), ByPil(source)), 0);
  LBitmap again;
  ASSERT_EQ(Decode(Bytes(written), again), 0);
  EXPECT_EQ(again.hResolution, 11811);
  EXPECT_FALSE(LWritePngFile(b, (Folder() + "/missing/x.png").c_str()));
}

TEST_F(ImageFiles, IconsDecodeLikeThePeerAndCursorsGiveTheirHotSpot) {
  for (const char* name : {"small.ico", "deep.ico"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> options = {"-alpha", "set", "-channel", "A", "-fx", "i<5?0:1", "+channel"};
    // One icon is reduced to 16 palette colours while the other keeps its full depth, so two kinds
    // of icon are covered. Both must report 32 bits.
    if (std::string(name) == "small.ico") options.insert(options.end(), {"-colors", "16", "-type", "Palette"});
    std::string path = Make(name, options);
    LBitmap b;
    int bits = 0;
    ASSERT_EQ(Decode(Bytes(path), b, &bits), 0);
    EXPECT_EQ(bits, 32);
    Decoded ours = FromBitmap(b), pil = ByPil(path);
    ASSERT_EQ(ours.width, pil.width);
    // Colour under fully transparent pixels is nobody's business; compare the rest.
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
      if (pil.rgba[i + 3] == 0) {
        EXPECT_EQ(ours.rgba[i + 3], 0) << i / 4;
        continue;
      }
      for (int k = 0; k < 4; ++k) ASSERT_EQ(ours.rgba[i + k], pil.rgba[i + k]) << i / 4;
    }
  }
  // The same file as a cursor: type 2, hot spot in the directory entry.
  std::string cursor = Bytes(PathOf("deep.ico"));
  // The type is at byte 2 and the first directory entry starts at byte 6. Its bytes 4 to 7, file
  // offsets 10 to 13, hold the planes and bit count in an icon but the hot spot's x and y in a
  // cursor, low byte first.
  cursor[2] = 2;
  cursor[10] = 5;
  cursor[11] = 0;
  cursor[12] = 17;
  cursor[13] = 0;
  std::string path = PathOf("345.cur");
  LTestWriteFile(path, cursor);
  // Starting from -1, which is no value in the file, shows that the call really wrote both
  // coordinates.
  int x = -1, y = -1;
  ASSERT_TRUE(LReadCursorHotSpot(path.c_str(), &x, &y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 17);
  LBitmap b;
  EXPECT_EQ(Decode(cursor, b), 0);
  EXPECT_FALSE(LReadCursorHotSpot(PathOf("deep.ico").c_str(), &x, &y));  // an icon is no cursor
  EXPECT_FALSE(LReadCursorHotSpot(PathOf("none.cur").c_str(), &x, &y));
  LTestWriteFile(PathOf("short.cur"), std::string("\0\0\2\0\1\0", 6));
  EXPECT_FALSE(LReadCursorHotSpot(PathOf("short.cur").c_str(), &x, &y));
}

TEST_F(ImageFiles, DamagedLyingAndHostileFilesAreRefused) {
  const std::string png = Bytes(Make("PNG32:a.png", {}));
  const std::string jpeg = Bytes(Make("a.jpg", {}));
  const std::string progressive = Bytes(Make("p.jpg", {"-interlace", "JPEG"}));
  const std::string ico = Bytes(Make("a.ico", {}));
  // The byte order is forced because `WithTiffSize` reads and writes little-endian fields only.
  const std::string tiff = Bytes(Make("TIFF:a.tif", {"-endian", "LSB"}));
  struct Case {
    const char* what;
    std::string bytes;
    // Largest pixel count accepted. The picture has 37 x 23 = 851 pixels, so a limit of 850 must
    // refuse it, while 851 is accepted after the loop.
    uint64_t limit;
  } cases[] = {
      {"empty", "", kImageMaxPixels},
      {"not an image", "GIF89a not supported here", kImageMaxPixels},
      {"truncated PNG", png.substr(0, png.size() / 2), kImageMaxPixels},
      {"PNG header only", png.substr(0, 33), kImageMaxPixels},
      {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2), kImageMaxPixels},
      {"truncated progressive JPEG", progressive.substr(0, progressive.size() * 2 / 3), kImageMaxPixels},
      {"PNG taller than its data", WithPngSize(png, 37, 230), kImageMaxPixels},
      {"JPEG taller than its data", WithJpegSize(jpeg, 37, 230), kImageMaxPixels},
      {"progressive JPEG wider than its data", WithJpegSize(progressive, 370, 23), kImageMaxPixels},
      {"PNG of 2^31 x 2^31", WithPngSize(png, 0x7FFFFFFF, 0x7FFFFFFF), kImageMaxPixels},
      {"PNG of 60000 x 60000", WithPngSize(png, 60000, 60000), kImageMaxPixels},
      {"JPEG of 65000 x 65000", WithJpegSize(jpeg, 65000, 65000), kImageMaxPixels},
      {"over a small limit", png, 37 * 23 - 1},
      {"JPEG over a small limit", jpeg, 100},
      {"icon entry past the end", ico.substr(0, 22), kImageMaxPixels},
      {"truncated icon", ico.substr(0, ico.size() - 40), kImageMaxPixels},
      {"truncated TIFF", tiff.substr(0, tiff.size() / 2), kImageMaxPixels},
      {"TIFF header only", tiff.substr(0, 8), kImageMaxPixels},
      {"TIFF taller than its data", WithTiffSize(tiff, 37, 230), kImageMaxPixels},
      {"TIFF of 60000 x 60000", WithTiffSize(tiff, 60000, 60000), kImageMaxPixels},
      {"TIFF over a small limit", tiff, 37 * 23 - 1},
  };
  for (const Case& c : cases) {
    LBitmap b;
    // The bitmap starts out valid, so the check after decoding proves that a refusal clears the
    // old picture instead of leaving it for the caller.
    b.Create(2, 2, kPixelBGRA32);
    EXPECT_EQ(Decode(c.bytes, b, nullptr, c.limit), 2) << c.what;
    EXPECT_FALSE(b.IsValid()) << c.what;
  }
  LBitmap b;
  EXPECT_EQ(Decode(png, b, nullptr, 37 * 23), 0);  // exactly at the limit
}

TEST_F(ImageFiles, LogoIsLaidOverWhiteAndLoadedUnderALock) {
  std::string path = Make("PNG32:logo.png", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "0", "+channel"});
  LGuiJPG logo;
  ASSERT_TRUE(logo.LoadFile(path.c_str()));
  std::vector<uint8_t> rgba = logo.GetRGBA();
  ASSERT_EQ(logo.Width(), 37);
  // The source is fully transparent, so white with alpha 255 can only come from the background
  // laid beneath it.
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);
  // An opaque JPEG keeps its colours, which come out of the surface in RGBA order.
  std::string jpegPath = Make("logo.jpg", {"-quality", "95"});
  ASSERT_TRUE(logo.LoadFile(jpegPath.c_str()));
  Decoded peer = ByDjpeg(jpegPath);
  std::vector<uint8_t> jpegRgba = logo.GetRGBA();
  // Forty bytes are the first ten pixels of the top row, compared exactly with djpeg.
  EXPECT_EQ(std::vector<uint8_t>(jpegRgba.begin(), jpegRgba.begin() + 40),
            std::vector<uint8_t>(peer.rgba.begin(), peer.rgba.begin() + 40));
  // A file that does not decode leaves the logo as it was.
  LTestWriteFile(PathOf("bad.jpg"), "\xFF\xD8\xFF junk");
  EXPECT_FALSE(logo.LoadFile(PathOf("bad.jpg").c_str()));
  EXPECT_EQ(logo.Width(), 37);
  EXPECT_FALSE(logo.LoadFile(PathOf("missing.jpg").c_str()));
}

TEST(ImageBridge, SurfacesPremultiplyAndComeBackStraight) {
  LBitmap b;
  b.Create(2, 1, kPixelRGB565);
  // The colour is given as 0xAARRGGBB, so this is opaque red. RGB565 has no alpha, and both pixels
  // must come back with 255.
  b.Fill(0xFFFF0000);
  LGuiCocoaImage image;
  ASSERT_TRUE(image.SetFromBitmap(b));
  std::vector<uint8_t> rgba = image.GetRGBA();
  EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
  LBitmap half;
  half.Create(1, 1, kPixelBGRA32);
  // Alpha 0x80, red 0xFF, green 0x80, blue 0x40. Premultiplying blue gives 64 x 128 / 255, about
  // 32, and dividing back gives 63.75. Such rounding is why the colours below may be off by one
  // while alpha must match exactly.
  half.Fill(0x80FF8040);
  ASSERT_TRUE(image.SetFromBitmap(half));
  LBitmap back;
  ASSERT_TRUE(image.GetBitmap(back));
  // Bytes lie in BGRA order, so index 0 is blue and index 2 is red, unlike the `GetRGBA` results.
  const uint8_t* p = back.GetPixels();
  EXPECT_EQ(p[3], 0x80);
  EXPECT_NEAR(p[2], 0xFF, 1);
  EXPECT_NEAR(p[1], 0x80, 1);
  EXPECT_NEAR(p[0], 0x40, 1);
  // With the second argument true, the half-transparent source comes out opaque.
  ASSERT_TRUE(image.SetFromBitmap(half, true));
  EXPECT_EQ(image.GetRGBA()[3], 255);
  LBitmap empty;
  // The image still holds a picture at this point; setting it from an empty bitmap must both fail
  // and leave it empty.
  EXPECT_FALSE(image.SetFromBitmap(empty));
  EXPECT_TRUE(image.IsEmpty());
}
