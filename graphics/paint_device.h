#pragma once
// Paint devices: where a page composer's drawing ends up. Every device embeds an LPaintContext,
// so a composer draws a page on the context and never needs to know whether it goes into a PDF
// file or a bitmap.
//   LPdfPaintDevice    a PDF file, written to a temporary file and renamed into place by Close
//   LImagePaintDevice  an offscreen bitmap whose pixels become an image when the device is destroyed
//   LBitmapPaintDevice a bitmap of any convertible format, drawn in a BGRA32 working copy and
//                      written back by Flush or destruction
//   LDirectBitmapPaintDevice  a BGRA32 bitmap drawn into in place
//   LCanvasPageDevice  a device of pages that its user begins and ends (printer, preview, gallery)
//   LBitmapPageDevice  a canvas page device that keeps every page as a bitmap, at scale 1 or 2
//
// Thread rule: a device belongs to the thread that made it; PDF devices may be made and drawn on
// any thread (background e-mail and fax jobs among them).

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "graphics/paint_context.h"

typedef struct _cairo_surface cairo_surface_t;
class LGuiCocoaImage;
class LBitmap;

class LPaintDevice {
 public:
  virtual ~LPaintDevice() = default;
  virtual int GetOriginX() { return m_originX; }
  virtual int GetOriginY() { return m_originY; }

  // Coordinate mappings on the context's platform transformation (nothing without one). Both
  // report in *previousX, *previousY where the logical point (1, 1) lay on the device before.
  // Modes 0 and 2 first put the origin at the bottom left, y upwards (identity, translated by the
  // old tx and ty - 1, then flipped). DeviceToLogical then makes one logical unit unitsX by
  // unitsY device units (modes 2 and 3: the smaller of both, in both axes); LogicalToDevice maps
  // a logical width x height onto the device's own m_width x m_height (modes 2 and 3: keeping
  // the aspect, by min(width, height) / max(logical width, logical height)). A zero size or unit
  // does nothing.
  virtual void DeviceToLogical(LPaintContext* context, float* previousX, float* previousY, int mode, float unitsX,
                               float unitsY);
  virtual void LogicalToDevice(LPaintContext* context, int logicalWidth, int logicalHeight, float* previousX,
                               float* previousY, int mode);
  // Logical units per device unit of the current transformation: 1 / (a + c) and 1 / (b + d).
  virtual void GetScale(LPaintContext* context, float* x, float* y);

  int m_width = 0;   // drawing area in device pixels (0 for pages and bitmaps, see the devices)
  int m_height = 0;
  int m_originX = 0;
  int m_originY = 0;
};

// Resolution (dots per inch) at which the PDF device lays out a page type; 0 for a code without a
// page size.
float LGetPageTypeResolution(int pageType);

// Page size in millimetres of a page type as the devices size their pages: the page-type mapping
// of the paper table (LGetPageTypePaperSizeMm), and A5 and A6 for the types 24 and 25, which that
// mapping leaves without a paper. False and 0 x 0 for every other code.
bool LGetPageTypePageSizeMm(int pageType, double* width, double* height);

// While one lives on a thread, the PDF devices that thread closes rename their file into place
// without syncing it and its folder to disk first: for a scratch PDF that is sent and removed at
// once, which a crash would leave nothing worth keeping of. Scopes nest.
class LScratchPdfScope {
 public:
  LScratchPdfScope();
  ~LScratchPdfScope();
  LScratchPdfScope(const LScratchPdfScope&) = delete;
  LScratchPdfScope& operator=(const LScratchPdfScope&) = delete;

 private:
  bool m_previous;
};

class LPdfPaintDevice : public LPaintDevice {
 public:
  // A PDF of the page type's size at the type's resolution (LGetPageTypeResolution): one drawing
  // unit is one dot; the media box is the page in points. A page type without a size, an empty
  // path or a file that cannot be made leaves the device closed (IsOpen false) and no file is
  // touched.
  LPdfPaintDevice(const char* path, int pageType);
  // A PDF of a paper of the paper table (index 5, A4, when the paper has no size) at the given
  // resolution, turned when orientation is 1. A resolution not above 0 is refused (closed device).
  LPdfPaintDevice(const char* path, int paperIndex, int orientation, float resolution);
  // A device that was not closed removes its temporary file: the target is never half-written.
  ~LPdfPaintDevice() override;

  bool IsOpen() const { return m_cr != nullptr; }

  // The creation and modification dates of the document information (now unless set).
  void SetCreationTime(time_t when);
  // The title of the document information, which viewers and mail programs show for the file
  // ("Invoice 10051"); none unless set.
  void SetTitle(const char* title);

  // Page protocol: StartPage begins a page and readies the paint context (origin at the top left,
  // one unit a dot); EndPage ends it. Nothing happens on a closed device.
  void StartPage();
  void EndPage();

  // Finishes the document and renames it over the target path. True only when every byte was
  // written and synced and the rename succeeded; on failure the target is left as it was (an
  // older file stays whole) and the temporary file is removed. A second call returns false.
  [[nodiscard]] bool Close();

  LPaintContext m_context;
  float m_pageWidth = 0;   // dots
  float m_pageHeight = 0;  // dots
  float m_resolution = 72;
  double m_scale = 1.0;
  int m_openPages = 0;
  int m_endedPages = 0;  // pages ended so far (Close ends the open ones)

 private:
  void Open(const char* path, float width, float height);
  void Discard();

  std::string m_target;
  int m_fd = -1;
  std::string m_tempPath;
  bool m_writeFailed = false;
  std::string m_buffer;  // bytes cairo handed over that are not written yet
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;

  friend struct LPdfWriter;
};

class LImagePaintDevice : public LPaintDevice {
 public:
  // A zeroed width x height bitmap (transparent black) to draw on; origin at the top left,
  // antialiasing of shapes off. A size not above 0, too large to count, or refused by the memory
  // check (LAllocateChecked) leaves the device without a platform context and the target image
  // empty at destruction.
  LImagePaintDevice(LGuiCocoaImage* target, int width, int height);
  // Hands the drawn pixels to the target image as its only representation.
  ~LImagePaintDevice() override;

  bool IsValid() const { return m_cr != nullptr; }

  LPaintContext m_context;

 private:
  LGuiCocoaImage* m_target;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
};

// Draws into a bitmap (not owned; it must outlive the device) of formats 0 to 6. The target is
// copied into a working BGRA32 bitmap, premultiplied for drawing; Flush, or the destruction when
// there was no flush, writes the drawing back in the target's format with straight alpha. A
// target that is empty or cannot be converted (Raw4, Raw8) gives a device without a platform
// context, which draws nothing and leaves the target unchanged.
class LBitmapPaintDevice : public LPaintDevice {
 public:
  explicit LBitmapPaintDevice(LBitmap* target);
  ~LBitmapPaintDevice() override;
  LBitmapPaintDevice(const LBitmapPaintDevice&) = delete;
  LBitmapPaintDevice& operator=(const LBitmapPaintDevice&) = delete;

  bool IsValid() const { return m_cr != nullptr; }
  // Writes the drawing into the target; drawing on the device ends here.
  void Flush();

  LPaintContext m_context;

 private:
  void ReleaseContext();

  LBitmap* m_target;
  LBitmap* m_working;  // owned
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
};

// Draws straight into a BGRA32 bitmap (not owned): its pixels are premultiplied while the device
// lives and made straight again when it is destroyed. Any other format gives a device without a
// platform context.
class LDirectBitmapPaintDevice : public LPaintDevice {
 public:
  explicit LDirectBitmapPaintDevice(LBitmap* target);
  ~LDirectBitmapPaintDevice() override;
  LDirectBitmapPaintDevice(const LDirectBitmapPaintDevice&) = delete;
  LDirectBitmapPaintDevice& operator=(const LDirectBitmapPaintDevice&) = delete;

  bool IsValid() const { return m_cr != nullptr; }

  LPaintContext m_context;

 private:
  LBitmap* m_target;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
};

// A device of pages for the page composers' canvas variants: the composer begins and ends each
// page itself. Units per inch and font scale tie inches and points to device units (72 and 1.0 on
// a printer; 72 x scale and scale on a preview of that backing scale); the printable-area offsets
// are what the device's origin lies inside the paper (0 where the origin is the paper's corner).
class LCanvasPageDevice : public LPaintDevice {
 public:
  // Starts a page: the paint context then draws on it, origin at the top left, y downwards.
  virtual void BeginPage() = 0;
  // Ends the page begun last; nothing when no page is open.
  virtual void EndPage() = 0;

  LPaintContext m_context;
  int m_pageWidth = 0;   // device units
  int m_pageHeight = 0;
  int m_printableX = 0;
  int m_printableY = 0;
  double m_unitsPerInch = 72;
  double m_fontScale = 1.0;

 protected:
  // For BeginPage: the paint context draws on cr, clipped to the whole page.
  void OpenPageContext(cairo_t* cr);
  // For EndPage: takes the open page's drawing context from the paint context; null when no page
  // is open.
  cairo_t* TakePageContext();
};

// Keeps each page as an opaque BGRA32 bitmap (white paper) of the page size at 72 x scale units per
// inch, font scale = scale. A scale other than 1 or 2 is taken as 1. A page whose bitmap cannot be
// had (too large, no memory) is kept as an empty bitmap and draws nothing.
class LBitmapPageDevice : public LCanvasPageDevice {
 public:
  // Pages of the paper of a page type (LGetPageTypePageSizeMm; A4 for a type without a paper),
  // truncated to whole units.
  LBitmapPageDevice(int pageType, int scale);
  // Pages of width x height units at the given units per inch, font scale units per inch / 72
  // (the template gallery's 595 x 842 sample page at 72).
  LBitmapPageDevice(int width, int height, double unitsPerInch);
  ~LBitmapPageDevice() override;
  LBitmapPageDevice(const LBitmapPageDevice&) = delete;
  LBitmapPageDevice& operator=(const LBitmapPageDevice&) = delete;

  void BeginPage() override;
  void EndPage() override;

  // The pages ended so far.
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  // Page i counted from 0 (only pages that were ended); null past the end and for a page no
  // longer kept.
  const LBitmap* Page(int i) const;
  bool IsPageOpen() const { return m_cr != nullptr; }
  // Keeps only the last count pages ended (0: all, the default), as a printer's page stream
  // would: a document of thousands of pages then needs the memory of a few.
  void SetPagesKept(int count) { m_pagesKept = count; }

 private:
  std::vector<std::unique_ptr<LBitmap>> m_pages;
  int m_pagesKept = 0;
  std::unique_ptr<LBitmap> m_current;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
};

// What a print panel or preview window draws from: a document's pages onto a canvas page device.
// The source and what it refers to live until the panel or window has closed.
class LPrintPageSource {
 public:
  virtual ~LPrintPageSource() = default;
  // Draws the whole document; the drawing begins and ends the device's pages itself.
  virtual void Draw(LCanvasPageDevice* device) = 0;
  // Asked with the chosen print settings before printing; true lets printing go ahead.
  virtual bool CheckPrintSettings() { return true; }
};
