// Bitmaps: geometry and storage reuse, fills, single-pixel readers and writers, walkers, format
// conversion, resampling, resizing and flattening.
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/threads/wait_handler.h"

namespace {

// Reads the stored 16-bit word itself, low byte first, without the pixel readers. Tests use it
// where the exact bits matter, such as bit 15 of the 1555 formats.
uint16_t Word(const LBitmap& b, int x, int y) {
  const uint8_t* p = b.GetPixels() + y * b.rowBytes + x * 2;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void SetWord(LBitmap& b, int x, int y, uint16_t v) {
  uint8_t* p = b.GetPixels() + y * b.rowBytes + x * 2;
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Pixel(LBitmap& b, int x, int y) {
  return LGetPixelReader(b.format)(b.GetPixels() + y * b.rowBytes + x * LBytesPerPixel(b.format));
}
// Writes 0xAARRGGBB through the format's writer, which rounds or drops what the format cannot
// hold. Like Pixel, it does not check x and y.
void SetPixel(LBitmap& b, int x, int y, uint32_t v) {
  LGetPixelWriter(b.format)(b.GetPixels() + y * b.rowBytes + x * LBytesPerPixel(b.format), &v);
}

// Counts Idle calls and cancels at a chosen call.
class CountingHandler : public LBlockingWaitHandler {
 public:
  // The default 0 never cancels, because the count is already 1 when the first call compares it.
  explicit CountingHandler(int cancelAt = 0) : m_cancelAt(cancelAt) {}
  // Returning true asks the caller to stop.
  bool Idle() override { return ++calls == m_cancelAt; }
  int calls = 0;

 private:
  int m_cancelAt;
};

}  // namespace

// Rows are padded up to a multiple of four bytes: five BGR24 pixels take 15 bytes and get 16. An
// unknown format, 42 here, gives 0.
TEST(Bitmap, DefaultRowBytesRoundToFourBytes) {
  struct Case {
    LPixelFormat format;
    int width;
    uint64_t rowBytes;
  } cases[] = {{kPixelBGR24, 1, 4}, {kPixelBGR24, 5, 16}, {kPixelRGB565, 3, 8}, {kPixelBGRA32, 595, 2380},
               {kPixelRaw4, 3, 4},  {42, 100, 0}};
  for (const Case& c : cases) {
    LBitmapInfo info;
    info.Init(c.format, c.width, 1);
    EXPECT_EQ(info.rowBytes, c.rowBytes) << c.format << " x " << c.width;
  }
}

TEST(Bitmap, AllocateEmptiesOnInvalidOrHugeGeometry) {
  LBitmap b;
  for (auto [w, h, f] : {std::tuple{0, 5, kPixelBGRA32}, {5, 0, kPixelBGRA32}, {5, 5, kPixelNone},
                         {70000, 70000, kPixelBGRA32}}) {
    // Each case starts from a valid bitmap, so the empty state checked below comes from the
    // refused call, which must also release the old storage. The last case would need 70000 x
    // 70000 x 4 bytes, about 19.6 GB.
    b.Create(10, 10, kPixelBGRA32);
    ASSERT_TRUE(b.IsValid());
    b.Create(w, h, f);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.format, kPixelNone);
    EXPECT_EQ(b.Storage(), nullptr);
  }
  // Rows narrower than their pixels are refused rather than let walkers run past the block.
  LBitmapInfo narrow;
  // Ten BGRA32 pixels need 40 bytes, but the row is given only 8.
  narrow.Set(kPixelBGRA32, 10, 2, 8);
  b.Allocate(narrow);
  EXPECT_FALSE(b.IsValid());
}

TEST(Bitmap, StorageIsReusedBetweenHalfAndWhole) {
  LBitmap b;
  b.Create(100, 100, kPixelBGRA32);
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetPixels()) % 64, 0u);
  b.Fill(0xFF123456);
  LPixelStorage* first = b.Storage();
  // Sixty rows need 24000 of the 40000 bytes, more than half, so the block is kept.
  b.Create(100, 60, kPixelBGRA32);
  EXPECT_EQ(b.Storage(), first);
  EXPECT_EQ(Pixel(b, 99, 59), 0xFF123456u);  // old content stays
  // Forty rows need 16000 bytes, under half, so the block may be replaced. Addresses are not
  // compared, since an allocator may hand the same one out again.
  b.Create(100, 40, kPixelBGRA32);
  EXPECT_NE(b.Storage(), nullptr);
  EXPECT_EQ(b.height, 40);
  b.Create(100, 101, kPixelBGRA32);  // more than the whole: new storage
  EXPECT_EQ(b.height, 101);
}

TEST(Bitmap, PixelsOfDroppedStorageReadMagenta) {
  LBitmap b;
  b.Create(4, 4, kPixelBGRA32);
  LBitmapInfo other;
  other.Init(kPixelBGR24, 40, 40);
  // A different geometry drops the storage but keeps the new description, so a cursor still walks
  // 40 x 40 pixels and reads opaque magenta for each.
  b.SetInfo(other);
  EXPECT_EQ(b.Storage(), nullptr);
  LPixelCursor c;
  c.InitRead(b, 0);
  ASSERT_EQ(c.pixelCount, 1600u);
  for (; c.More(); c.Advance()) ASSERT_EQ(c.Read(), 0xFFFF00FFu);
  // Changing only the resolutions keeps the pixels.
  b.Fill(0xFF0000FF);
  LBitmapInfo dpi = b.Info();
  dpi.hResolution = dpi.vResolution = 11811;
  LPixelStorage* storage = b.Storage();
  b.SetInfo(dpi);
  EXPECT_EQ(b.Storage(), storage);
  EXPECT_EQ(Pixel(b, 39, 39), 0xFF0000FFu);
}

TEST(Bitmap, FillStoresColourOrClearsAndAsksTheHandler) {
  LBitmap b24, b32;
  b24.Create(3, 2, kPixelBGR24);
  b32.Create(3, 2, kPixelBGRA32);
  // Dirties the padding too: a row holds 9 bytes of pixels in 12, and the loop below expects all
  // 24 bytes of both rows to be cleared.
  std::memset(b24.GetPixels(), 0xAB, b24.rowBytes * 2);
  b24.Fill(0xFF000000);  // no colour bytes in a format without alpha: cleared
  for (uint64_t i = 0; i < b24.rowBytes * 2; ++i) ASSERT_EQ(b24.GetPixels()[i], 0) << i;
  b32.Fill(0xFF000000);
  EXPECT_EQ(Pixel(b32, 2, 1), 0xFF000000u);

  LBitmap tall;
  tall.Create(2, 1000, kPixelRGB565);
  CountingHandler counting;
  EXPECT_EQ(tall.FillWith(&counting, 0xFFFFFFFF), 0);
  EXPECT_EQ(counting.calls, 2);  // before rows 499 and 999
  // Cancelling at the first call makes FillWith return 1 with rows 0 to 498 already green; nothing
  // is rolled back.
  CountingHandler cancel(1);
  EXPECT_EQ(tall.FillWith(&cancel, 0xFF00FF00), 1);
  EXPECT_EQ(Word(tall, 0, 498), 0x07E0);
  EXPECT_EQ(Word(tall, 0, 499), 0xFFFF);  // rows from the cancel on keep their content

  LBitmap one;
  one.Create(5, 1, kPixelBGRA32);
  CountingHandler never;
  EXPECT_EQ(one.FillWith(&never, 1), 0);
  EXPECT_EQ(never.calls, 0);
  LBitmap empty;
  // The three results are 0 for done, 1 for cancelled and 2 for a bitmap with nothing to fill.
  EXPECT_EQ(empty.Fill(1), 2);
}

TEST(Bitmap, SinglePixelReadersAndWritersRoundToNearest) {
  LBitmap b;
  b.Create(1, 1, kPixelARGB1555);
  // The word has bit 15 set and 3 in each 5-bit channel. 3 x 255 / 31 is 24.7, which rounds to 25,
  // or 0x19; repeating the top bits would give 24.
  SetWord(b, 0, 0, 0x8C63);
  EXPECT_EQ(Pixel(b, 0, 0), 0xFF191919u);
  SetPixel(b, 0, 0, 0xFF191919);
  EXPECT_EQ(Word(b, 0, 0), 0x8C63);

  b.Create(1, 1, kPixelRGB565);
  // Green 11 of 63 is 44.5 on the 8-bit scale and rounds up to 45.
  SetWord(b, 0, 0, 11 << 5);
  EXPECT_EQ((Pixel(b, 0, 0) >> 8) & 0xFF, 45u);

  struct Case {
    LPixelFormat format;
    uint32_t written, read;
  } cases[] = {
      {kPixelBGRA32, 0x80112233, 0x80112233}, {kPixelRGBA32, 0x80112233, 0x80112233},
      {kPixelBGR24, 0x80112233, 0xFF112233},  {kPixelRGB24, 0x80112233, 0xFF112233},
      {kPixelXRGB1555, 0x00FFFFFF, 0xFFFFFFFF}, {kPixelARGB1555, 0x7FFFFFFF, 0x00FFFFFF},
      {kPixelRaw8, 0x12345678, 0x78},          {kPixelRaw4, 0x12345678, 0xFFFF00FF},
  };
  // Formats without alpha read as opaque, ARGB1555 turns alpha 0x7F into a clear bit, Raw8 keeps
  // the low byte, and Raw4 has no single-pixel access, so it reads magenta.
  for (const Case& c : cases) {
    b.Create(1, 1, c.format);
    b.Clear();
    SetPixel(b, 0, 0, c.written);
    EXPECT_EQ(Pixel(b, 0, 0), c.read) << c.format;
  }
  b.Create(1, 1, kPixelRGBA32);
  SetPixel(b, 0, 0, 0x80112233);
  EXPECT_EQ(std::memcmp(b.GetPixels(), "\x11\x22\x33\x80", 4), 0);  // bytes R, G, B, A
}

TEST(Bitmap, WalkersVisitInEachOrientationAndStayInside) {
  LBitmap b;
  b.Create(3, 2, kPixelBGRA32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(b, x, y, static_cast<uint32_t>(y * 3 + x));
  // Pixel numbers: 0 1 2 / 3 4 5.
  const char* expected[8] = {"012345", "251403", "543210", "304152", "031425", "345012", "524130", "210543"};
  // The orientation sets both the start corner and the walking direction. Orientation 1 starts at
  // the top right and goes down each column, moving left: 2 5, 1 4, 0 3. Orientation 4 goes down
  // the columns from the left: 0 3, 1 4, 2 5.
  for (int o = 0; o < 8; ++o) {
    LPixelCursor c;
    c.InitRead(b, o);
    std::string order;
    for (; c.More(); c.Advance()) order += static_cast<char>('0' + c.Read());
    EXPECT_EQ(order, expected[o]) << "orientation " << o;
  }
  LPixelCursor c;
  // A rectangle that sticks out is refused whole, not clipped: columns 1 to 3 do not fit in a
  // width of 3, and in the next case rows 1 and 2 do not fit in a height of 2.
  c.InitReadRect(b, 1, 0, 3, 1, 0);
  EXPECT_FALSE(c.More());
  c.InitReadRect(b, 0, 1, 1, 2, 0);
  EXPECT_FALSE(c.More());
  c.InitWriteRect(b, 1, 1, 2, 1, 0);
  for (; c.More(); c.Advance()) c.Write(9);
  EXPECT_EQ(Pixel(b, 0, 1), 3u);
  EXPECT_EQ(Pixel(b, 2, 1), 9u);
}

TEST(Bitmap, CopyKeepsRowBytesAndSharesNothing) {
  LBitmap src, dst;
  LBitmapInfo wide;
  // Rows of 64 bytes, where the default for three BGR24 pixels would be 12, show that a copy takes
  // the source's row length and does not recompute it.
  wide.Set(kPixelBGR24, 3, 2, 64);
  src.Allocate(wide);
  src.Fill(0xFF010203);
  ASSERT_TRUE(dst.CopyFrom(src));
  EXPECT_EQ(dst.rowBytes, 64u);
  EXPECT_NE(dst.Storage(), src.Storage());
  EXPECT_EQ(Pixel(dst, 2, 1), 0xFF010203u);
  EXPECT_TRUE(dst.CopyFrom(dst));
  LBitmap none;
  // A refused copy leaves the destination alone: the old colour is still there when it is moved
  // out below.
  EXPECT_FALSE(dst.CopyFrom(none));

  LBitmap moved;
  moved.MoveFrom(dst);
  EXPECT_FALSE(dst.IsValid());
  EXPECT_EQ(Pixel(moved, 0, 0), 0xFF010203u);
}

TEST(PixelConvert, ChannelsWidenByReplicationAndNarrowByTopBits) {
  LBitmap bgra, w565, back;
  bgra.Create(1, 1, kPixelBGRA32);
  SetPixel(bgra, 0, 0, 0xFF336699);
  w565.Create(1, 1, kPixelRGB565);
  ASSERT_EQ(w565.ConvertFrom(bgra), 1);
  // Red 0x33 keeps its top 5 bits, 6; green 0x66 its top 6, 25; blue 0x99 its top 5, 19. Packed,
  // they make 0x3333.
  EXPECT_EQ(Word(w565, 0, 0), 0x3333);
  back.Create(1, 1, kPixelBGRA32);
  ASSERT_EQ(back.ConvertFrom(w565), 1);
  // Widening repeats the top bits at the bottom: red 6 becomes 48 + 1 = 0x31, green 25 becomes 100
  // + 1 = 0x65 and blue 19 becomes 152 + 4 = 0x9C.
  EXPECT_EQ(Pixel(back, 0, 0), 0xFF31659Cu);
  SetWord(w565, 0, 0, 11 << 5);
  back.ConvertFrom(w565);
  EXPECT_EQ((Pixel(back, 0, 0) >> 8) & 0xFF, 44u);  // replication, unlike the single-pixel reader
}

TEST(PixelConvert, Bit15TravelsBetween1555FormatsAndFollowsAlpha) {
  LBitmap a, x, bgra;
  a.Create(2, 1, kPixelARGB1555);
  SetWord(a, 0, 0, 0x8001);
  SetWord(a, 1, 0, 0x0001);
  x.Create(2, 1, kPixelXRGB1555);
  ASSERT_EQ(x.ConvertFrom(a), 1);
  EXPECT_EQ(Word(x, 0, 0), 0x8001);
  EXPECT_EQ(Word(x, 1, 0), 0x0001);
  bgra.Create(2, 1, kPixelBGRA32);
  bgra.ConvertFrom(a);
  EXPECT_EQ(Pixel(bgra, 1, 0) >> 24, 0u);

  // Alpha 0x7F and 0x80 lie on either side of the threshold for bit 15.
  SetPixel(bgra, 0, 0, 0x7FFFFFFF);
  SetPixel(bgra, 1, 0, 0x80FFFFFF);
  a.ConvertFrom(bgra);
  EXPECT_EQ(Word(a, 0, 0), 0x7FFF);
  EXPECT_EQ(Word(a, 1, 0), 0xFFFF);
  // The old bits are the opposite of what the source's alpha would give, so the result tells
  // keeping the bit apart from deriving it.
  SetWord(x, 0, 0, 0x8000);
  SetWord(x, 1, 0, 0x0000);
  x.ConvertFrom(bgra);  // keeps each destination word's bit 15
  EXPECT_EQ(Word(x, 0, 0), 0xFFFF);
  EXPECT_EQ(Word(x, 1, 0), 0x7FFF);
}

TEST(PixelConvert, EveryPairAgreesWithThePixelReaders) {
  // A colour exact in every format survives every conversion between formats 0 to 6.
  const uint32_t colour = 0xFF42FFD6;  // exact in 5, 6 and 8 bits, by replication and by rounding
  for (LPixelFormat s = kPixelBGRA32; s <= kPixelRGB24; ++s) {
    for (LPixelFormat d = kPixelBGRA32; d <= kPixelRGB24; ++d) {
      LBitmap src, dst;
      src.Create(9, 2, s);  // nine pixels: past one step of eight
      src.Fill(colour);
      dst.Create(9, 2, d);
      dst.Fill(0);
      ASSERT_EQ(dst.ConvertFrom(src), 1) << s << " to " << d;
      // Pixel 8 is the one left over after a step of eight. Alpha is forced on both sides, so only
      // the colour channels are compared.
      EXPECT_EQ(Pixel(dst, 8, 1) | 0xFF000000u, colour) << s << " to " << d;
    }
  }
}

TEST(PixelConvert, RefusesRawFormatsAndDifferentSizes) {
  LBitmap raw, bgra, small;
  raw.Create(2, 2, kPixelRaw8);
  bgra.Create(2, 2, kPixelBGRA32);
  EXPECT_EQ(bgra.ConvertFrom(raw), 0);
  EXPECT_EQ(raw.ConvertFrom(bgra), 0);
  LBitmap raw2;
  raw2.Create(2, 2, kPixelRaw8);
  // Raw pixels can be copied to the same raw format, but not converted to or from colour.
  EXPECT_EQ(raw2.ConvertFrom(raw), 1);
  bgra.Fill(0xFF112233);
  small.Create(1, 2, kPixelBGR24);
  small.Fill(0xFF445566);
  // A size mismatch is refused before anything is written, so the old fill survives.
  EXPECT_EQ(small.ConvertFrom(bgra), 0);
  EXPECT_EQ(Pixel(small, 0, 0), 0xFF445566u);
}

TEST(Resample, NearestTakesPixelCentres) {
  LBitmap src, dst;
  src.Create(4, 1, kPixelBGRA32);
  for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, static_cast<uint32_t>(x));
  dst.Create(2, 1, kPixelBGRA32);
  ASSERT_EQ(dst.ResampleNearestFrom(src), 0);
  // Target pixel 0 has its centre at 0.5, which maps to 0.5 x 4 / 2 = 1 in the source; pixel 1
  // maps to 3.
  EXPECT_EQ(Pixel(dst, 0, 0), 1u);
  EXPECT_EQ(Pixel(dst, 1, 0), 3u);
  LBitmap rgb, rgbDst;
  rgb.Create(4, 1, kPixelRGB24);
  rgbDst.Create(2, 1, kPixelRGB24);
  // RGB24 is not resampled; the call reports 2.
  EXPECT_EQ(rgbDst.ResampleNearestFrom(rgb), 2);
}

TEST(Resize, KeepsAspectAndSmoothsPages) {
  struct Case {
    int sw, sh, w, h, ew, eh;
  } cases[] = {{595, 842, 105, 140, 99, 140}, {1000, 1, 105, 140, 1000, 1}, {1, 1000, 105, 140, 1, 1000}};
  for (const Case& c : cases) {
    LBitmap src, dst;
    src.Create(c.sw, c.sh, kPixelBGRA32);
    src.Fill(0xFF808080);
    src.hResolution = 2835;
    src.ResizeTo(dst, c.w, c.h, true, 0);
    EXPECT_EQ(dst.width, c.ew);
    EXPECT_EQ(dst.height, c.eh);
    EXPECT_EQ(dst.hResolution, 2835);
  }
  // Halving a checkerboard smoothly gives the average, nearest gives one of the two.
  LBitmap board, smooth, nearest;
  board.Create(8, 8, kPixelBGR24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(board, x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  // The last argument picks the filter, 1 for smooth and 0 for nearest; the one before it asks to
  // keep the aspect ratio.
  board.ResizeTo(smooth, 4, 4, false, 1);
  board.ResizeTo(nearest, 4, 4, false, 0);
  ASSERT_EQ(smooth.format, kPixelBGR24);
  const uint32_t s = Pixel(smooth, 1, 1) & 0xFF;
  EXPECT_GE(s, 120u);
  EXPECT_LE(s, 135u);
  EXPECT_TRUE((Pixel(nearest, 1, 1) & 0xFF) == 0 || (Pixel(nearest, 1, 1) & 0xFF) == 255);
}

TEST(Resize, SmoothScalingIgnoresColourOfTransparentPixels) {
  LBitmap src, dst;
  src.Create(2, 1, kPixelBGRA32);
  SetPixel(src, 0, 0, 0xFFFF0000);  // opaque red
  SetPixel(src, 1, 0, 0x0000FF00);  // transparent green
  src.ResizeTo(dst, 1, 1, false, 1);
  const uint32_t p = Pixel(dst, 0, 0);
  EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2);
  // Colours are weighted by alpha, so the green counts for nothing. A plain average of the
  // channels would give a muddy mix of about half red and half green.
  EXPECT_EQ(p & 0x00FFFFFF, 0x00FF0000u);
}

TEST(Flatten, AlphaOverWhite) {
  LBitmap src, flat;
  src.Create(3, 1, kPixelBGRA32);
  SetPixel(src, 0, 0, 0x80000000);
  SetPixel(src, 1, 0, 0x00123456);
  SetPixel(src, 2, 0, 0xFF123456);
  ASSERT_TRUE(flat.FlattenOnto(src, 0xFFFFFF));
  // Black at alpha 128 lets 127 of 255 of the white through, which is 0x7F.
  EXPECT_EQ(Pixel(flat, 0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(Pixel(flat, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(flat, 2, 0), 0xFF123456u);
  // With every bit of the background set, nothing is blended: each pixel keeps its stored colour
  // and only becomes opaque, so 0x00123456 turns into 0xFF123456 instead of white.
  ASSERT_TRUE(flat.FlattenOnto(src, 0xFFFFFFFF));
  EXPECT_EQ(Pixel(flat, 1, 0), 0xFF123456u);
}
