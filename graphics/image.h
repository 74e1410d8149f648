#pragma once
// LGuiCocoaImage: the platform image that drawing produces and consumes (a bitmap device's result,
// a pattern brush's tile). It holds one reference to a cairo image surface of premultiplied
// 32-bit pixels.
//
// Thread rule: an image belongs to one thread at a time.

#include <cstdint>
#include <vector>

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

  // Replaces the image by one made from a bitmap of any convertible format (straight alpha,
  // premultiplied on the way in); with ignoreAlpha the image is opaque. An empty or
  // unconvertible bitmap leaves the image empty and gives false.
  bool SetFromBitmap(const LBitmap& bitmap, bool ignoreAlpha = false);
  // The image as a BGRA32 bitmap with straight alpha; false (bitmap empty) for an empty image.
  bool GetBitmap(LBitmap& bitmap) const;
  // Releases the image, then decodes the file by its content (PNG, JPEG, icon or cursor).
  bool LoadFromPath(const char* path);

 private:
  cairo_surface_t* m_surface = nullptr;
};

// An image filled from an image file on disk (the business logo).
class LGuiJPG : public LGuiCocoaImage {
 public:
  // Opens and share-locks the file (3 s), decodes it and lays an image with alpha over white.
  // False with the image unchanged when the file cannot be opened, locked or decoded.
  bool LoadFile(const char* path);
};
