#pragma once
// Resource images that windows hold: icons (LGuiIcon), the image list of the item grid
// (LGuiImageList), and the command bar's per-button set with its grayed and darkened variants
// (LCommandBarImageSet, LMakeGrayedImage, LMakeDarkenedImage).
//
// Thread rule: main thread (like every window object).

#include <cstddef>

#include "foundation/text/list.h"
#include "graphics/image.h"

class LGuiIcon {
 public:
  LGuiIcon() = default;
  // Loads the icon resource named by the decimal id; an id without a file gives an empty icon.
  explicit LGuiIcon(int id);
  ~LGuiIcon();
  LGuiIcon(const LGuiIcon&) = delete;
  LGuiIcon& operator=(const LGuiIcon&) = delete;

  // LGuiCocoaImage::LoadIconResource (a missing file keeps the current image), then the width.
  void LoadFromName(const char* name);
  // Empties the icon first; true when an image was loaded.
  bool LoadFromId(int id);

  LGuiCocoaImage m_image;
  int m_width = 0;  // the image's width in points, 0 without an image
};

struct LGuiImageListItem {
  // Holds its own reference to the image's picture (none for an empty image).
  explicit LGuiImageListItem(const LGuiCocoaImage& image) { m_image.SetSurface(image.GetSurface()); }

  LGuiImageListItem* next = nullptr;
  LGuiCocoaImage m_image;
};

class LGuiImageList {
 public:
  // Appends one item per id that has a file: an id with an icns file is loaded as an icon,
  // any other through LGuiCocoaImage::LoadResource. Returns the number of items added.
  size_t AddResources(const int* ids, size_t count);
  void Append(const LGuiCocoaImage& image) { m_items.PushBack(new LGuiImageListItem(image)); }

  LList<LGuiImageListItem> m_items;
};

// The grayed variant: every colour channel becomes 0.3 R + 0.59 G + 0.11 B and the alpha is
// halved. The darkened variant: saturation 0.25, brightness -0.35, contrast 0.25 (in that order,
// each on straight colour in 0..1, clamped). The destination's old image is released; an empty
// source leaves the destination empty.
void LMakeGrayedImage(const LGuiCocoaImage& source, LGuiCocoaImage& destination);
void LMakeDarkenedImage(const LGuiCocoaImage& source, LGuiCocoaImage& destination);

struct LCommandBarImageSet {
  // True at once when the base image is present; otherwise loads the resource of the decimal
  // id and derives the variants; false when nothing was loaded.
  bool LoadOnce(int id);
  // Replaces the grayed, second and darkened images from the base image.
  void DeriveVariants();

  LGuiCocoaImage m_base;
  LGuiCocoaImage m_grayed;
  LGuiCocoaImage m_second;  // a second reference to the base image
  LGuiCocoaImage m_darkened;
};
