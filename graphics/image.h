#pragma once
// LGuiCocoaImage: the platform image that drawing produces and consumes (a bitmap device's result,
// a pattern brush's tile). It holds one reference to a cairo image surface of premultiplied
// 32-bit pixels.
//
// Thread rule: an image belongs to one thread at a time.

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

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

 private:
  cairo_surface_t* m_surface = nullptr;
};
