#pragma once
// LGuiCocoaImage: the platform image that drawing produces and consumes (a bitmap device's result,
// a pattern brush's tile, a resource image, a logo). It holds one reference to a cairo image
// surface of premultiplied 32-bit pixels; its size in points is its size in pixels.
// Then the kinds that hold nothing more: LGuiImage, LGuiJPG (a file on disk).
//
// Thread rule: an image belongs to one thread at a time.

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class LBitmap;

class LGuiCocoaImage {
 public:
  LGuiCocoaImage() = default;
  LGuiCocoaImage(const LGuiCocoaImage&) = delete;
  LGuiCocoaImage& operator=(const LGuiCocoaImage&) = delete;
  ~LGuiCocoaImage() { Release(); }

  bool IsEmpty() const { return m_surface == nullptr; }
  int Width() const;
  int Height() const;

  // Makes the surface the image's only representation (the image takes its own reference).
  void SetSurface(cairo_surface_t* surface);
  cairo_surface_t* GetSurface() const { return m_surface; }
  void Release();

  // PNG files, for saving drawn pictures and reading reference pictures. False on any failure
  // (unreadable or unwritable file, not a PNG); a failed load leaves the image empty.
  [[nodiscard]] bool WritePng(const char* path) const;
  [[nodiscard]] bool LoadPng(const char* path);

  // The pixels as straight (not premultiplied) RGBA bytes, row by row; empty for an empty image.
  std::vector<uint8_t> GetRGBA() const;
  // The pixels as the surface keeps them: premultiplied words 0xAARRGGBB, row after row without
  // padding (alpha 255 for an opaque image); empty for an empty image.
  std::vector<uint32_t> GetPremultipliedWords() const;

  // Replaces the image by one made from a bitmap of any convertible format (straight alpha,
  // premultiplied on the way in); with ignoreAlpha the image is opaque. An empty or
  // unconvertible bitmap leaves the image empty and gives false.
  bool SetFromBitmap(const LBitmap& bitmap, bool ignoreAlpha = false);
  // The image as a BGRA32 bitmap with straight alpha; false (bitmap empty) for an empty image.
  bool GetBitmap(LBitmap& bitmap) const;
  // Releases the image, then decodes the file by its content (PNG, JPEG, icon or cursor).
  bool LoadFromPath(const char* path);

  // Resources by name (graphics/resources.h). LoadResource tries the sub-folders cur, icns,
  // tiff, png and jpg in turn; LoadIconResource tries tiff, icns and png. The first file that
  // exists is loaded with LoadFromPath: a file that does not decode leaves the image empty and
  // gives false. When none exists, or the name is not a valid resource name, the image is kept
  // and the result is false.
  bool LoadResource(const char* name);
  bool LoadIconResource(const char* name);

  // Size in points; 0 x 0 without an image.
  void GetSize(int* width, int* height) const;

  // Drawing into a cairo context whose user space is the drawing's (top-left origin, y down).
  // DrawPart draws the source rectangle of the image (all zero: the whole image) into the
  // destination rectangle, source-over, at the given opacity; the context's state is kept.
  void DrawPart(cairo_t* cr, double opacity, double dx, double dy, double dw, double dh, double sx = 0,
                double sy = 0, double sw = 0, double sh = 0) const;
  void Draw(cairo_t* cr, int x, int y, int width, int height) const;
  void DrawWithOpacity(cairo_t* cr, int x, int y, int width, int height, float opacity) const;
  // The whole image when the source is (0, 0, width, height), else that part stretched.
  void DrawScaled(cairo_t* cr, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
  // At the image's own size.
  void DrawAt(cairo_t* cr, int x, int y) const;

 private:
  cairo_surface_t* m_surface = nullptr;
};

// A plain image (a status-bar picture, for instance).
class LGuiImage : public LGuiCocoaImage {};

// An image filled from an image file on disk (the business logo).
class LGuiJPG : public LGuiCocoaImage {
 public:
  // Opens and share-locks the file (3 s), decodes it and lays an image with alpha over white.
  // False with the image unchanged when the file cannot be opened, locked or decoded.
  bool LoadFile(const char* path);
};
