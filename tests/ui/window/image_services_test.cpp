// The image and display services of drawn controls: display depths by pixel encoding, the tinted
// copy of an image and the image holder.
#include "ui/window/image_services.h"

#include <gtest/gtest.h>

#include "graphics/bitmap.h"

namespace {

TEST(ImageServicesTest, TheDepthOfAPixelEncodingIgnoresCase) {
  const struct {
    const char* encoding;
    int depth;
  } cases[] = {
      {"--------RRRRRRRRGGGGGGGGBBBBBBBB", 32}, {"--------rrrrrrrrggggggggbbbbbbbb", 32},
      {"-RRRRRGGGGGBBBBB", 16},                 {"-rrrrrgggggbbbbb", 16},
      {"PPPPPPPP", 8},                          {"pppppppp", 8},
      {"--RRRRRRRRRRGGGGGGGGGGBBBBBBBBBB", 0},  {"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LGetDisplayModeDepth(c.encoding), c.depth) << (c.encoding ? c.encoding : "null");
}

// A 2 x 1 image: opaque red, and blue at alpha 128 (straight colours).
void MakeImage(LGuiCocoaImage* image) {
  LBitmap b;
  b.Create(2, 1, kPixelBGRA32);
  uint8_t* p = b.GetPixels();
  const uint8_t px[8] = {0, 0, 255, 255, 255, 0, 0, 128};
  std::copy(px, px + 8, p);
  ASSERT_TRUE(image->SetFromBitmap(b));
}

TEST(ImageServicesTest, ATintedCopyIsTheWeightedGreyWithItsAlphaScaled) {
  LGuiCocoaImage source, tinted;
  MakeImage(&source);
  ASSERT_TRUE(LMakeTintedImageRep(source, 0.5, 0.3, 0.59, 0.11, &tinted));
  std::vector<uint8_t> rgba = tinted.GetRGBA();
  ASSERT_EQ(rgba.size(), 8u);
  // Red: 0.3 x 255 = 76.5; blue: 0.11 x 255 = 28; alpha halved. Premultiplied storage rounds the
  // half-transparent pixel by one step at most.
  EXPECT_NEAR(rgba[0], 77, 1);
  EXPECT_EQ(rgba[0], rgba[1]);
  EXPECT_EQ(rgba[1], rgba[2]);
  EXPECT_NEAR(rgba[3], 128, 1);
  EXPECT_NEAR(rgba[4], 28, 2);
  EXPECT_NEAR(rgba[7], 64, 1);
  // Weights beyond 1 are kept to white; the source is untouched.
  ASSERT_TRUE(LMakeTintedImageRep(source, 1, 2, 2, 2, &tinted));
  EXPECT_EQ(tinted.GetRGBA()[0], 255);
  EXPECT_EQ(source.GetRGBA()[2], 0);
  // An empty source gives an empty result.
  LGuiCocoaImage empty;
  EXPECT_FALSE(LMakeTintedImageRep(empty, 1, 1, 1, 1, &tinted));
  EXPECT_TRUE(tinted.IsEmpty());
}

TEST(ImageServicesTest, TheHolderKeepsTheImageAndItsSizeUntilItIsSetAgain) {
  LImageHolder holder;
  {
    LGuiCocoaImage image;
    MakeImage(&image);
    LImageHolder::Set(&holder, &image);
  }
  EXPECT_EQ(holder.m_width, 2);
  EXPECT_EQ(holder.m_height, 1);
  EXPECT_EQ(holder.m_image.GetRGBA().size(), 8u);  // still there after the image went
  LImageHolder::Set(&holder, nullptr);
  EXPECT_EQ(holder.m_width, 0);
  EXPECT_TRUE(holder.m_image.IsEmpty());
}

}  // namespace
