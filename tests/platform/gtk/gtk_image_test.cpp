// Cursors and drawn bitmaps on a real X display (Xvfb with openbox in the test command). The
// X server itself tells which cursor it shows over a window (XFixes), and a screenshot of a
// window that draws an ImageMagick-made alpha picture is compared with python3-pil's
// composite of the same file. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "graphics/paint_context.h"
#include "graphics/resources.h"
#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/cursor.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/support/image_peers.h"
#include "tests/support/temp_folder.h"

// At the end of the file, away from Xlib's names.
uint64_t XidOf(GtkWidget* widget);
GdkWindow* GdkWindowOf(uint64_t xid);

namespace {

constexpr int64_t kImagePatienceMs = 10000;  // how long a real screen may take; not a measurement

// A window client that only lets the window be.
class Quiet : public LWindowPeerClient {
 public:
  void PeerCloseRequested() override {}
  void PeerBecameKey() override {}
  void PeerResignedKey() override {}
  bool PeerKeyDown(const LKeyEventData&) override { return false; }
  bool PeerKeyUp(const LKeyEventData&) override { return false; }
  void PeerModifiersChanged(uint32_t) override {}
  void PeerFrameChanged(const LPointRect&) override {}
  void PeerScaleChanged(double, double) override {}
  void PeerMiniaturized() override {}
  void PeerDeminiaturized() override {}
};

class GtkImageTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    backend = new LGtkBackend;
    ASSERT_TRUE(backend->Usable());
    LInstallBackend(backend);
    ASSERT_EQ(mkdir(PathOf("resources").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(PathOf("resources/cur").c_str(), 0700), 0);
    LSetBundleResourcesPath(Folder().c_str());
  }
  void TearDown() override {
    LSetBundleResourcesPath(nullptr);
    if (window) gtk_widget_destroy(window);
    if (backend) {
      while (backend->RunOnce(0)) {
      }
      LInstallBackend(nullptr);
      delete backend;
    }
    LTempFolderTest::TearDown();
  }
  bool WaitFor(const std::function<bool()>& condition) {
    const int64_t start = backend->NowMs();
    while (!condition()) {
      if (backend->NowMs() - start > kImagePatienceMs) return false;
      backend->RunOnce(20);
    }
    return true;
  }
  // A plain toplevel window of w x h at (x, y) holding one drawing area; waits until it is shown.
  GtkWidget* OpenWindow(int x, int y, int w, int h, GCallback draw = nullptr, void* data = nullptr) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), x, y);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, w, h);
    if (draw) g_signal_connect(area, "draw", draw, data);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show_all(window);
    EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(area) && gtk_widget_get_allocated_width(area) == w; }));
    return area;
  }
  uint64_t Xid() { return XidOf(window); }
  std::string ScreenshotPath(const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + ".png";
  }

  LGtkBackend* backend = nullptr;
  GtkWidget* window = nullptr;
};

TEST_F(GtkImageTest, TheServerShowsTheResourceCursorOverTheProgramsWindows) {
  const std::string cur = PathOf("resources/cur/345.cur");
  ASSERT_TRUE(LTestMakeCursor(cur, {"-size", "24x24", "xc:none", "-fill", "rgba(0,160,0,0.5)", "-draw",
                                    "rectangle 0,0 23,11", "-fill", "blue", "-draw", "rectangle 0,12 23,23"},
                              6, 9));
  OpenWindow(100, 100, 200, 120);
  LSetWaitCursor();
  ASSERT_TRUE(backend->HasCursor(kLWaitCursorId));
  ServerCursor shown;
  // The window manager may still move the window after it is mapped: the pointer is put back over
  // it until the server shows the window's cursor.
  ASSERT_TRUE(WaitFor([&] {
    if (!LPointerInside(Xid())) {
      EXPECT_EQ(LTestRun({"xdotool", "mousemove", "--window", std::to_string(Xid()), "50", "50"}), 0);
    }
    shown = CursorShownByTheServer();
    return shown.width == 24 && shown.hotX == 6;
  })) << shown.width << " " << shown.hotX;
  EXPECT_EQ(shown.height, 24);
  EXPECT_EQ(shown.hotX, 6);
  EXPECT_EQ(shown.hotY, 9);
  // Premultiplied half-transparent green on top, opaque blue below, as python3-pil reads the file.
  LTestPicture byPil = LTestPictureByPil(cur);
  ASSERT_EQ(byPil.width, 24);
  for (int y : {3, 18}) {
    const uint8_t* p = byPil.At(5, y);
    const uint32_t a = p[3];
    const uint32_t expected = a << 24 | ((p[0] * a + 127) / 255) << 16 | ((p[1] * a + 127) / 255) << 8 | ((p[2] * a + 127) / 255);
    const uint32_t actual = shown.pixels[y * 24 + 5];
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(int(actual >> shift & 0xFF), int(expected >> shift & 0xFF), 1) << std::hex << actual << " " << expected;
  }
  // A window of the program opened later shows it too; the arrow comes back over all of them.
  Quiet client;
  LWindowPeerParams params;
  params.contentFrame = {400, 100, 160, 100};
  params.styleMask = 1;
  LWindowPeer* later = backend->CreateWindowPeer(&client, params);
  later->Show();
  ASSERT_TRUE(WaitFor([&] { return GdkWindowOf(later->NativeId()) != nullptr; }));
  EXPECT_EQ(gdk_window_get_cursor(GdkWindowOf(later->NativeId())), gdk_window_get_cursor(gtk_widget_get_window(window)));
  EXPECT_NE(gdk_window_get_cursor(gtk_widget_get_window(window)), nullptr);
  LSetArrowCursor();
  EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(window)), nullptr);
  EXPECT_EQ(gdk_window_get_cursor(GdkWindowOf(later->NativeId())), nullptr);
  EXPECT_TRUE(WaitFor([&] { return CursorShownByTheServer().hotX != 6; }));
  delete later;
}

struct DrawJob {
  LBitmap* bitmap;
  int draws = 0;
};

gboolean DrawBitmapOnWhite(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* job = static_cast<DrawJob*>(data);
  LPaintContext context;
  context.SetPlatformContext(cr);
  context.m_clipWidth = gtk_widget_get_allocated_width(widget);
  context.m_clipHeight = gtk_widget_get_allocated_height(widget);
  context.Erase(LMakeColorAlpha(255, 255, 255));
  const LBitmap& b = *job->bitmap;
  // At its own size on the left, four times larger on the right.
  context.DrawBitmap(b, 0, 0, b.width, b.height, 1.0f);
  context.DrawBitmap(b, b.width + 8, 0, b.width * 4, b.height * 4, 1.0f);
  context.SetPlatformContext(nullptr);
  ++job->draws;
  return TRUE;
}

TEST_F(GtkImageTest, ABitmapDrawnInAWindowLooksLikeThePeersComposite) {
  const std::string path = PathOf("logo.png");
  LBitmap logo;
  ASSERT_TRUE(LTestMakeAlphaPicture(path, 30, 40, "orange", "purple", logo));
  DrawJob job{&logo};
  OpenWindow(100, 300, logo.width * 5 + 8, logo.height * 4, G_CALLBACK(DrawBitmapOnWhite), &job);
  ASSERT_TRUE(WaitFor([&] { return job.draws > 0; }));
  while (backend->RunOnce(0)) {
  }
  const std::string shot = ScreenshotPath("gtk-drawn-bitmap");
  ASSERT_EQ(LTestRun({"import", "-window", std::to_string(Xid()), shot}), 0);
  std::string png = LTestReadFile(shot);
  LBitmap screen;
  ASSERT_EQ(LDecodeImageBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), screen, nullptr), 0);
  LTestPicture onScreen = LTestPictureOf(screen);
  LTestPicture byPil = LTestPictureByPil(path, kLTestPilOnWhite);
  ASSERT_EQ(byPil.width, logo.width);
  int worst = 0;
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) {
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(onScreen.At(x, y)[c] - byPil.At(x, y)[c]));
    }
  }
  EXPECT_LE(worst, 2);
  // The enlarged copy: the middle of each of its 4 x 4 blocks has the colour of its source pixel.
  const uint8_t* big = onScreen.At(logo.width + 8 + 4 * 20 + 2, 4 * 15 + 2);
  const uint8_t* small = byPil.At(20, 15);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(big[c], small[c], 8);
}

}  // namespace

// ---- X11 (Xlib's names stay below this line) -----------------------------------------------------

#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>

uint64_t XidOf(GtkWidget* widget) { return gdk_x11_window_get_xid(gtk_widget_get_window(widget)); }
GdkWindow* GdkWindowOf(uint64_t xid) {
  return xid ? gdk_x11_window_lookup_for_display(gdk_display_get_default(), static_cast<Window>(xid)) : nullptr;
}

bool LXWindowViewable(uint64_t xid) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, static_cast<Window>(xid), &attributes) && attributes.map_state == IsViewable;
}

bool LPointerInside(uint64_t xid) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  Window root, child;
  int rootX, rootY, x, y;
  unsigned int mask;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, static_cast<Window>(xid), &attributes) ||
      !XQueryPointer(display, static_cast<Window>(xid), &root, &child, &rootX, &rootY, &x, &y, &mask))
    return false;
  return x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
}

ServerCursor CursorShownByTheServer() {
  ServerCursor c;
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return c;
  c.width = image->width;
  c.height = image->height;
  c.hotX = image->xhot;
  c.hotY = image->yhot;
  for (int i = 0; i < c.width * c.height; ++i) c.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
  XFree(image);
  return c;
}

