// Drawing into bitmaps through the bitmap paint devices, and bitmaps drawn onto paint contexts:
// every convertible format takes the drawing, alpha stays straight in the bitmap although the
// surface draws premultiplied, and an alpha picture made by ImageMagick lands on white as
// python3-pil composites it.
#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "graphics/paint_device.h"
#include "tests/support/image_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads through the format's own reader, so the result is 0xAARRGGBB whatever the byte order in
// memory, with alpha 0xFF for formats that store none. There is no bounds check: x and y must lie
// inside the bitmap.
uint32_t PixelAt(LBitmap& b, int x, int y) {
  return LGetPixelReader(b.format)(b.GetPixels() + y * b.rowBytes + x * LBytesPerPixel(b.format));
}

// Compares the four bytes one by one, so a small error in one channel cannot hide in or spill into
// its neighbour: with tolerance 1, 0x7FFE0000 passes for 0x80FF0000.
void ExpectNearPixel(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), tolerance)
        << std::hex << "actual 0x" << actual << ", expected 0x" << expected;
  }
}

TEST(BitmapDevice, EveryConvertibleFormatTakesTheDrawingAndKeepsTheRest) {
  for (LPixelFormat format : {kPixelBGRA32, kPixelBGR24, kPixelRGB565, kPixelARGB1555, kPixelXRGB1555, kPixelRGBA32,
                              kPixelRGB24}) {
    SCOPED_TRACE(format);
    LBitmap target;
    target.Create(5, 3, format);
    ASSERT_EQ(target.Fill(0xFF0000FF), 0);
    {
      // The device lives in its own block because nothing flushes it here: the drawing must have
      // reached the bitmap by the time the device is destroyed, and the checks come after that.
      LBitmapPaintDevice device(&target);
      ASSERT_TRUE(device.IsValid());
      device.m_context.FillRect(LGuiSolidBrush(LMakeColorAlpha(255, 0, 0)), 0, 0, 2, 2);
    }
    EXPECT_EQ(target.format, format);
    // Exact comparison works even for the 16-bit formats, since channel values 0 and 255 survive
    // narrowing to 5 or 6 bits. Pixel (1, 1) is the last one inside the 2 x 2 rectangle and (2, 0)
    // the first one outside.
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(target, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(target, 4, 2), 0xFF0000FFu);
  }
}

TEST(BitmapDevice, RawFormatsAndEmptyBitmapsGetNoContext) {
  LBitmap raw;
  raw.Create(4, 4, kPixelRaw8);
  ASSERT_EQ(raw.Fill(0x17), 0);
  {
    LBitmapPaintDevice device(&raw);
    EXPECT_FALSE(device.IsValid());
    // Drawing through the context of an invalid device must be harmless and do nothing, so the raw
    // bytes still read 0x17 afterwards.
    device.m_context.FillRect(LGuiSolidBrush(LMakeColorAlpha(255, 255, 255)), 0, 0, 4, 4);
  }
  EXPECT_EQ(raw.GetPixels()[0], 0x17);
  LBitmap empty;
  LBitmapPaintDevice device(&empty);
  EXPECT_FALSE(device.IsValid());
  LBitmap bgr;
  bgr.Create(4, 4, kPixelBGR24);
  // The direct device refuses BGR24, although the first test shows the working-copy device
  // accepting it.
  LDirectBitmapPaintDevice direct(&bgr);
  EXPECT_FALSE(direct.IsValid());
}

// Runs the same drawing through both devices. Each has to turn the surface's premultiplied pixels
// back to straight ones, also for pixels that the drawing never touched.
TEST(BitmapDevice, AlphaStaysStraightThroughBothDevices) {
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "working copy");
    LBitmap target;
    target.Create(2, 1, kPixelBGRA32);
    ASSERT_EQ(target.Fill(0), 0);
    // Pixel 0: half-transparent red that nobody draws over. Pixel 1: transparent, then blue
    // drawn at half alpha over it.
    const uint32_t halfRed = 0x80FF0000;
    LGetPixelWriter(kPixelBGRA32)(target.GetPixels(), &halfRed);
    auto draw = [](LPaintContext& context) {
      context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 0, 255, 128)), 1, 0, 1, 1);
    };
    if (direct) {
      LDirectBitmapPaintDevice device(&target);
      ASSERT_TRUE(device.IsValid());
      draw(device.m_context);
    } else {
      LBitmapPaintDevice device(&target);
      ASSERT_TRUE(device.IsValid());
      draw(device.m_context);
    }
    // Premultiplied, this pixel would be 0x80800000; dividing by alpha gives red 0xFF back. The
    // tolerance of 1 allows for rounding on that round trip.
    ExpectNearPixel(PixelAt(target, 0, 0), halfRed, 1);
    // Straight blue with half alpha, not the darkened 0x80000080 of premultiplied bytes.
    ExpectNearPixel(PixelAt(target, 1, 0), 0x800000FF, 1);
  }
}

// The device stays alive through all the checks, so the green pixel can only have come from Flush
// and not from the destructor.
TEST(BitmapDevice, FlushWritesBackAndEndsDrawing) {
  LBitmap target;
  target.Create(3, 3, kPixelBGR24);
  ASSERT_EQ(target.Fill(0xFFFFFFFF), 0);
  LBitmapPaintDevice device(&target);
  device.m_context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 255, 0)), 0, 0, 1, 1);
  device.Flush();
  EXPECT_FALSE(device.IsValid());
  EXPECT_EQ(PixelAt(target, 0, 0), 0xFF00FF00u);
  // The black fill after Flush must be dropped: pixel (2, 2) stays white.
  device.m_context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 0, 0)), 0, 0, 3, 3);
  EXPECT_EQ(PixelAt(target, 2, 2), 0xFFFFFFFFu);
}

TEST(BitmapDrawing, ScalesIntoTheRectangleAtOpacityAndRestoresTheContext) {
  // 2 x 2: red, green / blue, white.
  LBitmap source;
  source.Create(2, 2, kPixelBGR24);
  const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  // Pixel i goes to row i / 2 and column i % 2 at 3 bytes a pixel. Rows are rowBytes apart, not 6,
  // because of the padding: with 8 bytes a row, pixel 3 starts at byte 11.
  for (int i = 0; i < 4; ++i)
    LGetPixelWriter(kPixelBGR24)(source.GetPixels() + (i / 2) * source.rowBytes + (i % 2) * 3, &colours[i]);
  LBitmap target;
  target.Create(24, 20, kPixelBGRA32);
  ASSERT_EQ(target.Fill(0), 0);
  {
    LDirectBitmapPaintDevice device(&target);
    LPaintContext& context = device.m_context;
    // A context alpha other than 1 shows two things: DrawBitmap takes its opacity from its
    // argument alone, as the large copy comes out fully opaque, and it leaves m_alpha as it found
    // it.
    context.m_alpha = 0.75f;
    context.DrawBitmap(source, 0, 0, 20, 20, 1.0f);
    context.DrawBitmap(source, 20, 0, 4, 4, 0.5f);
    EXPECT_EQ(context.m_alpha, 0.75f);
    // Elements 0 and 5 are the scale and 12 and 13 the translation. Identity values here mean that
    // the scaling used to place the bitmaps was undone.
    LListableMatrix<float> relative;
    EXPECT_TRUE(context.GetRelativeTransform(&relative));
    EXPECT_EQ(relative.m[0], 1.0f);
    EXPECT_EQ(relative.m[5], 1.0f);
    EXPECT_EQ(relative.m[12], 0.0f);
    EXPECT_EQ(relative.m[13], 0.0f);
  }
  // Smoothly filtered: pure colours towards the corners, a blend in the middle.
  ExpectNearPixel(PixelAt(target, 1, 1), colours[0], 2);
  ExpectNearPixel(PixelAt(target, 18, 1), colours[1], 2);
  ExpectNearPixel(PixelAt(target, 1, 18), colours[2], 2);
  ExpectNearPixel(PixelAt(target, 18, 18), colours[3], 2);
  // The centre mixes all four source pixels, giving about 127 in red and in blue. Unblended red,
  // green or blue would fail at least one of the two checks.
  const uint32_t middle = PixelAt(target, 10, 10);
  EXPECT_GT((middle >> 16) & 0xFF, 0x40u);
  EXPECT_GT(middle & 0xFF, 0x40u);
  // The edges stay sharp: no transparent fringe where the picture meets its rectangle.
  EXPECT_EQ(PixelAt(target, 0, 0) >> 24, 255u);
  EXPECT_EQ(PixelAt(target, 19, 19) >> 24, 255u);
  // Nothing outside the rectangle.
  EXPECT_EQ(PixelAt(target, 21, 10), 0u);
  // The half-opacity copy: straight colour, half alpha.
  ExpectNearPixel(PixelAt(target, 20, 0), 0x80FF0000, 1);
}

TEST(BitmapDrawing, EraseClearsTheClipThenFillsIt) {
  LBitmap target;
  target.Create(8, 8, kPixelBGRA32);
  ASSERT_EQ(target.Fill(0xFF00FF00), 0);
  {
    LDirectBitmapPaintDevice device(&target);
    // Position and size are cut separately: 2.7 becomes 2 and 3.9 becomes 3, so columns 2 to 4 are
    // erased. Covering the exact span up to 6.6 would also have reached column 5.
    device.m_context.m_clipX = 2.7;
    device.m_context.m_clipY = 2;
    device.m_context.m_clipWidth = 3.9;
    device.m_context.m_clipHeight = 2;
    // Blending a fully transparent colour would change nothing, so the zeros checked below prove
    // that the clip is cleared first.
    device.m_context.Erase(LMakeColorAlpha(0, 0, 0, 0));
  }
  EXPECT_EQ(PixelAt(target, 2, 2), 0u);
  EXPECT_EQ(PixelAt(target, 4, 3), 0u);
  EXPECT_EQ(PixelAt(target, 5, 2), 0xFF00FF00u);  // 2 + 3 columns, the fractions cut
  EXPECT_EQ(PixelAt(target, 2, 4), 0xFF00FF00u);
  {
    LDirectBitmapPaintDevice device(&target);
    device.m_context.m_clipWidth = 8;
    device.m_context.m_clipHeight = 1;
    // Red at half alpha blended over the opaque green would leave alpha at 255. Reading 0x80 shows
    // that the green was removed before the fill.
    device.m_context.Erase(LMakeColorAlpha(255, 0, 0, 128));
  }
  ExpectNearPixel(PixelAt(target, 3, 0), 0x80FF0000, 1);
}

// Supplies the temporary folder for the picture file, which both sides of the comparison start
// from.
class BitmapDrawingPeers : public LTempFolderTest {};

TEST_F(BitmapDrawingPeers, AlphaPictureOnWhiteMatchesPil) {
  const std::string path = PathOf("alpha.png");
  LBitmap decoded;
  ASSERT_TRUE(LTestMakeAlphaPicture(path, 12, 16, "red", "blue", decoded));
  LBitmap page;
  page.Create(decoded.width, decoded.height, kPixelBGRA32);
  ASSERT_EQ(page.Fill(0), 0);
  {
    LBitmapPaintDevice device(&page);
    // The page starts transparent, so it needs an opaque white ground before the picture is drawn;
    // otherwise its alpha would remain in the page.
    device.m_context.Erase(LMakeColorAlpha(255, 255, 255));
    device.m_context.DrawBitmap(decoded, 0, 0, decoded.width, decoded.height, 1.0f);
  }
  LTestPicture byPil = LTestPictureByPil(path, kLTestPilOnWhite);
  // Stops here if the peer gave no picture, so that an empty result is never compared.
  ASSERT_GT(byPil.width, 0);
  EXPECT_LE(LTestMaxDifference(LTestPictureOf(page), byPil), 2);
}

}  // namespace
