// Images, icons, image lists and command-bar variants taken from a resource folder of files made
// by ImageMagick; each sub-folder holds a picture of its own colour, so a test sees which file
// a look-up chose.
#include "graphics/icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "graphics/image.h"
#include "graphics/image_decode.h"
#include "graphics/paint_device.h"
#include "graphics/resources.h"
#include "tests/support/image_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// The colour each sub-folder's pictures have.
const char* ColourOf(const std::string& extension) {
  if (extension == "cur") return "#ff0000";
  if (extension == "png") return "#00ff00";
  if (extension == "jpg") return "#0000ff";
  if (extension == "icns") return "#ff00ff";
  return "#ffff00";
}

class ImageResources : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    ASSERT_EQ(mkdir((Folder() + "/resources").c_str(), 0700), 0);
    for (const char* sub : {"cur", "icns", "tiff", "png", "jpg"}) ASSERT_EQ(mkdir((Folder() + "/resources/" + sub).c_str(), 0700), 0);
    LSetBundleResourcesPath(Folder().c_str());
  }
  void TearDown() override {
    LSetBundleResourcesPath(nullptr);
    LTempFolderTest::TearDown();
  }
  // A w x h picture of the sub-folder's colour, as name.extension in that sub-folder.
  void Add(const std::string& name, const std::string& extension, int w = 6, int h = 4) {
    const std::string path = Folder() + "/resources/" + extension + "/" + name + "." + extension;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    if (extension == "icns") {
      // ImageMagick writes no icon families; python3-pil does, from a PNG.
      ASSERT_TRUE(LTestMagick({"-size", size, std::string("xc:") + ColourOf(extension), "png32:" + path + ".png"}));
      ASSERT_EQ(LTestRun({kLTestPython, "-c", "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2])",
                          path + ".png", path}),
                0);
      unlink((path + ".png").c_str());
      return;
    }
    ASSERT_TRUE(LTestMagick({"-size", size, std::string("xc:") + ColourOf(extension), extension + ":" + path})) << path;
  }
  // A file that exists but is no picture.
  void AddDamaged(const std::string& name, const std::string& extension) {
    LTestWriteFile(Folder() + "/resources/" + extension + "/" + name + "." + extension, "not a picture");
  }
  static std::string ColourSeen(const LGuiCocoaImage& image) {
    std::vector<uint8_t> rgba = image.GetRGBA();
    if (rgba.empty()) return "none";
    // Each channel snapped to 00 or ff, since JPEG colours are close, not exact.
    char text[8];
    std::snprintf(text, sizeof text, "#%s%s%s", rgba[0] > 127 ? "ff" : "00", rgba[1] > 127 ? "ff" : "00",
                  rgba[2] > 127 ? "ff" : "00");
    return text;
  }
};

TEST_F(ImageResources, LookUpOrderDiffersBetweenImagesAndIcons) {
  Add("onlypng", "png");
  Add("onlyjpg", "jpg");
  Add("onlycur", "cur");
  Add("curandpng", "cur");
  Add("curandpng", "png");
  AddDamaged("brokentiff", "tiff");
  Add("brokentiff", "png");
  Add("tiffandicns", "tiff");
  Add("tiffandicns", "icns");
  struct Case {
    const char* name;
    const char* asImage;  // colour LoadResource gives, "none" for no image
    bool imageLoaded;
    const char* asIcon;
    bool iconLoaded;
  } cases[] = {
      {"onlypng", "#00ff00", true, "#00ff00", true},
      {"onlyjpg", "#0000ff", true, "none", false},
      {"onlycur", "#ff0000", true, "none", false},
      {"curandpng", "#ff0000", true, "#00ff00", true},
      {"tiffandicns", "#ff00ff", true, "#ffff00", true},
      // A file that exists but does not decode stops the look-up with no image.
      {"brokentiff", "none", false, "none", false},
      {"missing", "none", false, "none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LGuiCocoaImage image, icon;
    EXPECT_EQ(image.LoadResource(c.name), c.imageLoaded);
    EXPECT_EQ(ColourSeen(image), c.asImage);
    EXPECT_EQ(icon.LoadIconResource(c.name), c.iconLoaded);
    EXPECT_EQ(ColourSeen(icon), c.asIcon);
  }
}

TEST_F(ImageResources, NamesThatCouldLeaveTheFolderAreRefusedAndKeepTheImage) {
  Add("kept", "png");
  // A picture outside the resource folder that a path in a name would reach.
  ASSERT_TRUE(LTestMagick({"-size", "2x2", "xc:#123456", "png:" + Folder() + "/resources/outside.png"}));
  for (const char* name : {"../outside", "png/kept", "..", ".", "", ".kept", "a\\b", "x\ny"}) {
    SCOPED_TRACE(name);
    LGuiCocoaImage image;
    ASSERT_TRUE(image.LoadResource("kept"));
    EXPECT_FALSE(image.LoadResource(name));
    EXPECT_FALSE(image.LoadIconResource(name));
    EXPECT_EQ(ColourSeen(image), "#00ff00");
  }
  LShortString path;
  EXPECT_FALSE(LMakeResourcePath(path, std::string(250, 'a').c_str(), "png"));  // would be cut
  EXPECT_TRUE(path.IsEmpty());
}

// The help folder lies beside the resources, the applications folder is the executable's own,
// and a bundle path too long for a help folder gives none rather than a cut one.
TEST_F(ImageResources, TheHelpAndApplicationsFoldersAreTheInstalledProgramsOwn) {
  LShortString help, apps;
  LGetHelpFolder(help);
  EXPECT_EQ(std::string(help.c_str()), Folder() + "/help");
  const std::string longBundle = "/" + std::string(LShortString::kMaxLength - 3, 'b');
  LSetBundleResourcesPath(longBundle.c_str());
  LGetHelpFolder(help);
  EXPECT_TRUE(help.IsEmpty());

  char exe[LShortString::kSize] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  LGetApplicationsFolder(apps);
  EXPECT_EQ(std::string(apps.c_str()), std::string(exe).substr(0, std::string(exe).rfind('/')));
}

TEST_F(ImageResources, IconsTakeTheirWidthAndMissingIdsLeaveThemEmpty) {
  Add("210", "png", 24, 16);
  LGuiIcon icon(210);
  EXPECT_EQ(icon.m_width, 24);
  EXPECT_FALSE(icon.LoadFromId(211));
  EXPECT_TRUE(icon.m_image.IsEmpty());
  EXPECT_EQ(icon.m_width, 0);
  LGuiIcon none(211);
  EXPECT_TRUE(none.m_image.IsEmpty());
  EXPECT_EQ(none.m_width, 0);
}

TEST_F(ImageResources, ImageListAddsOneItemPerIdWithAFile) {
  Add("301", "png");
  Add("303", "cur");
  Add("304", "png");
  AddDamaged("304", "icns");  // an icns file makes the id an icon: it fails to decode, no item
  const int ids[] = {301, 302, 303, 304};
  LGuiImageList list;
  EXPECT_EQ(list.AddResources(ids, 4), 2u);
  ASSERT_EQ(list.m_items.Count(), 2u);
  EXPECT_EQ(ColourSeen(list.m_items.First()->m_image), "#00ff00");
  EXPECT_EQ(ColourSeen(list.m_items.First()->next->m_image), "#ff0000");
}

TEST_F(ImageResources, CommandBarDerivesGrayedAndDarkenedVariantsOnce) {
  // Two pixels: opaque orange and half-transparent blue.
  const std::string path = Folder() + "/resources/png/77.png";
  ASSERT_TRUE(LTestMagick({"-size", "1x1", "xc:rgb(255,128,0)", "xc:rgba(0,0,255,0.5)", "+append", "png32:" + path}));
  LCommandBarImageSet set;
  ASSERT_TRUE(set.LoadOnce(77));
  EXPECT_EQ(set.m_second.GetSurface(), set.m_base.GetSurface());
  std::vector<uint8_t> grayed = set.m_grayed.GetRGBA(), darkened = set.m_darkened.GetRGBA();
  ASSERT_EQ(grayed.size(), 8u);
  ASSERT_EQ(darkened.size(), 8u);
  // 0.3 x 255 + 0.59 x 128 = 152, alpha halved.
  EXPECT_NEAR(grayed[0], 152, 1);
  EXPECT_EQ(grayed[0], grayed[1]);
  EXPECT_EQ(grayed[0], grayed[2]);
  EXPECT_NEAR(grayed[3], 128, 1);
  EXPECT_NEAR(grayed[4], 28, 2);  // 0.11 x 255
  EXPECT_NEAR(grayed[7], 64, 2);
  // Darkened orange: saturation a quarter, 0.35 darker, contrast a quarter; alpha kept.
  EXPECT_NEAR(darkened[0], 117, 1);
  EXPECT_NEAR(darkened[1], 109, 1);
  EXPECT_NEAR(darkened[2], 101, 1);
  EXPECT_EQ(darkened[3], 255);
  EXPECT_NEAR(darkened[7], 128, 1);
  // Once loaded, a changed file is not read again.
  unlink(path.c_str());
  EXPECT_TRUE(set.LoadOnce(77));
  LCommandBarImageSet missing;
  EXPECT_FALSE(missing.LoadOnce(78));
  EXPECT_TRUE(missing.m_grayed.IsEmpty());
}

// Draws with the given operation into a transparent w x h bitmap device and returns its pixels.
template <typename DrawOp>
std::vector<uint8_t> Drawn(int w, int h, DrawOp draw) {
  LGuiCocoaImage result;
  {
    LImagePaintDevice device(&result, w, h);
    draw(device.m_context.GetPlatformContext());
  }
  return result.GetRGBA();
}

TEST_F(ImageResources, DrawingWholeImagesPartsAndAtOpacity) {
  // Columns red, green, blue, white.
  const std::string path = Folder() + "/resources/png/cols.png";
  ASSERT_TRUE(LTestMagick({"xc:red", "xc:lime", "xc:blue", "xc:white", "+append", "png32:" + path}));
  LGuiCocoaImage image;
  ASSERT_TRUE(image.LoadResource("cols"));
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 1);
  auto px = [](const std::vector<uint8_t>& p, int x) { return std::vector<int>{p[x * 4], p[x * 4 + 1], p[x * 4 + 2], p[x * 4 + 3]}; };
  // The whole image at its own size, one pixel in from the left.
  std::vector<uint8_t> at = Drawn(6, 1, [&](cairo_t* cr) { image.DrawAt(cr, 1, 0); });
  EXPECT_EQ(px(at, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(px(at, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(px(at, 4), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(px(at, 5), (std::vector<int>{0, 0, 0, 0}));
  // The source (0, 0, 3, 1) stretched over 6 pixels: no white, the blue at the right edge.
  std::vector<uint8_t> part = Drawn(6, 1, [&](cairo_t* cr) { image.DrawScaled(cr, 0, 0, 6, 1, 0, 0, 3, 1); });
  for (int x = 0; x < 6; ++x) EXPECT_FALSE(part[x * 4] > 200 && part[x * 4 + 1] > 200 && part[x * 4 + 2] > 200) << x;
  EXPECT_GT(part[5 * 4 + 2], 200);
  // The whole source through DrawScaled is Draw: white at the right edge.
  std::vector<uint8_t> whole = Drawn(8, 1, [&](cairo_t* cr) { image.DrawScaled(cr, 0, 0, 8, 1, 0, 0, 4, 1); });
  EXPECT_EQ(px(whole, 7), (std::vector<int>{255, 255, 255, 255}));
  // Half opacity over nothing: half alpha, full colour once straightened.
  std::vector<uint8_t> faint = Drawn(4, 1, [&](cairo_t* cr) { image.DrawWithOpacity(cr, 0, 0, 4, 1, 0.5f); });
  EXPECT_NEAR(faint[3], 128, 1);
  EXPECT_NEAR(faint[0], 255, 2);
}

}  // namespace

// The resource folder that the build copies beside the programs, found from the program's own
// location as an installed program finds PREFIX/share/quillmere.
TEST(InstalledResources, TheWaitCursorIsFoundBesideTheProgram) {
  LSetBundleResourcesPath(nullptr);
  LShortString bundle, path;
  LGetBundleResourcesPath(bundle);
  ASSERT_FALSE(bundle.IsEmpty());
  EXPECT_NE(bundle.View().find("/share/quillmere"), std::string_view::npos) << bundle.c_str();
  ASSERT_TRUE(LMakeResourcePath(path, "345", "cur"));
  int x = -1, y = -1;
  ASSERT_TRUE(LReadCursorHotSpot(path.c_str(), &x, &y)) << path.c_str();
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 15);
  LGuiCocoaImage wait;
  ASSERT_TRUE(wait.LoadResource("345"));
  EXPECT_EQ(wait.Width(), 32);
}
