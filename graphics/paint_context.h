#pragma once
// LPaintContext: the one drawing surface of the program. It wraps a cairo context with the state
// the drawing code needs beside it: current and saved font, text colours, antialiasing, the
// pixel-centre rule, the clip rectangle and a stack of saved transformations. The paint devices
// (graphics/paint_device.h) make one, point it at their surface and hand it to whoever draws.
//
// Coordinates are device pixels (dots on a page), origin at the top left, y downwards. Integer
// coordinates address pixel corners: thin-line operations add 0.5 so that a 1-pixel line covers
// exactly one row or column, unless exact coordinates are set. Fills take float rectangles and
// fill exactly that area.
//
// Also here: the brushes, and the 4 x 4 matrix node of the transformation stack.
//
// Thread rule: a paint context belongs to the thread that made it and is never shared.

#include <cstdint>

#include "foundation/text/list.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/text.h"

typedef struct _cairo cairo_t;
class LBitmap;
class LGuiCocoaImage;
class LVectorShape;

// A 4 x 4 matrix stored column by column. Only a (m[0]), b (m[1]), c (m[4]), d (m[5]), tx (m[12])
// and ty (m[13]) carry the affine transformation; the rest is the identity.
template <typename T>
struct LListableMatrix {
  T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  LListableMatrix* next = nullptr;

  virtual ~LListableMatrix() = default;
  static LListableMatrix Affine(T a, T b, T c, T d, T tx, T ty) {
    LListableMatrix matrix;
    matrix.m[0] = a;
    matrix.m[1] = b;
    matrix.m[4] = c;
    matrix.m[5] = d;
    matrix.m[12] = tx;
    matrix.m[13] = ty;
    return matrix;
  }
};

// Six doubles of an affine transformation: x' = a x + c y + tx, y' = b x + d y + ty.
struct LAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Brush kinds.
enum : int { kLBrushSolid = 0, kLBrushLinearGradient = 1, kLBrushRadialGradient = 2, kLBrushPattern = 3 };
inline constexpr int kLMaxGradientStops = 20;

class LGuiSolidBrush {
 public:
  LGuiSolidBrush() = default;
  explicit LGuiSolidBrush(LGuiColorAlpha color) : m_color(color) {}
  virtual ~LGuiSolidBrush() = default;
  // Sets the context's fill colour from the brush colour.
  virtual void Select(cairo_t* cr);
  virtual void Deselect(cairo_t* cr) {}

  int m_kind = kLBrushSolid;
  LGuiColorAlpha m_color;  // the gradient and pattern kinds leave it opaque black
};

// Stops: colours at positions 0.0 to 1.0, ascending, 2 to 20 in use.
struct LGuiGradientStops {
  LGuiColorAlpha colors[kLMaxGradientStops];
  float positions[kLMaxGradientStops] = {};
  uint64_t count = 0;
};

class LGuiLinearGradientBrush : public LGuiSolidBrush {
 public:
  LGuiLinearGradientBrush() { m_kind = kLBrushLinearGradient; }
  float m_startX = 0, m_startY = 0, m_endX = 0, m_endY = 0;
  LGuiGradientStops m_stops;
};

class LGuiRadialGradientBrush : public LGuiSolidBrush {
 public:
  LGuiRadialGradientBrush() { m_kind = kLBrushRadialGradient; }
  float m_centerX = 0, m_centerY = 0;
  float m_reserved[2] = {};
  float m_radiusX = 0, m_radiusY = 0;
  LGuiGradientStops m_stops;
};

// Tiles an image (not owned; it must outlive the fills) placed by a transformation from the
// image's pixels to the drawing's units.
class LGuiPatternBrush : public LGuiSolidBrush {
 public:
  LGuiPatternBrush() { m_kind = kLBrushPattern; }
  const LGuiCocoaImage* m_image = nullptr;
  LAffineTransform m_matrix;
};

// The keyboard focus indicator colour of the desktop theme, opaque.
constexpr LGuiColorAlpha kLFocusRingColor{{53 * 257, 132 * 257, 228 * 257}, 255};

class LPaintContext {
 public:
  // No surface, no view, empty clip, both fonts the system font at the default size, all colours
  // opaque black, outline width 1.5, antialiasing on, alpha 1.0, exact coordinates off.
  LPaintContext();
  LPaintContext(const LPaintContext&) = delete;
  LPaintContext& operator=(const LPaintContext&) = delete;
  ~LPaintContext();

  // Size of the drawing target in device pixels: with a view its bounds times the backing scale
  // factor (when above 1), without one the clip rectangle's size, truncated.
  virtual void GetTargetSize(int* width, int* height);

  // Points the context at a cairo context (not owned; null detaches) and takes its current
  // transformation as the base transformation.
  void SetPlatformContext(cairo_t* cr);
  cairo_t* GetPlatformContext() const { return m_cr; }

  // Lines and fills. Nothing is drawn while no platform context is set.
  void DrawLine(int x1, int y1, int x2, int y2);
  bool MoveTo(int x, int y);
  void FillRect(const LGuiSolidBrush& brush, float x, float y, float width, float height);
  void FillRectAlpha(LGuiColor color, int alpha, float x, float y, float width, float height);
  void FillGradientRect(LGuiColorAlpha color1, LGuiColorAlpha color2, int vertical, int x, int y,
                        int width, int height);
  void FillFadeRectHorizontal(LRGBColor color, bool opaqueStart, float x, float y, float width, float height);
  void FillFadeRectVertical(LRGBColor color, bool opaqueStart, float x, float y, float width, float height);
  void FillCornerGlow(LRGBColor color, int corner, int x, int y, int size);
  void FillEllipse(const LGuiSolidBrush& brush, float x, float y, float width, float height);
  void FillShape(const LGuiSolidBrush& brush, LVectorShape& shape);
  // Draws the shape's text elements, stroked or filled with the current source.
  void DrawShapeText(LVectorShape& shape, bool stroke);

  void SetStrokeColor(LGuiColorAlpha color);
  // Strokes a one-pixel ring in the keyboard focus colour (kLFocusRingColor) along the inside of
  // the pixel rectangle; a negative width or height extends it to the left or upward. The
  // source colour and line width are as before afterwards.
  void DrawFocusRect(int x, int y, int width, int height);
  void SetLineWidth(double width);
  void Translate(double x, double y);
  void Scale(double x, double y);
  // Sets cairo antialiasing for shapes and remembers it in m_antialias.
  void SetAntialias(bool on);
  // Draws the image with its top-left corner at (x, y) and its natural size times scale.
  void DrawImage(const LGuiCocoaImage& image, double x, double y, double scale = 1.0);
  // Draws the bitmap (formats 0 to 6, straight alpha honoured) stretched into the rectangle at
  // the given opacity (0 to 1), smoothly filtered. The context's transformation and alpha are
  // as before afterwards. An empty or unconvertible bitmap draws nothing.
  void DrawBitmap(const LBitmap& bitmap, float x, float y, float width, float height, float opacity);
  // Clears the clip rectangle (truncated to integers) to transparent, then fills it with the
  // colour. A view's context draws inside the view's paint pass, so nothing is marked here.
  void Erase(LGuiColorAlpha color);

  // Transformations. ConcatMatrix multiplies the platform transformation by the matrix's affine
  // part; a singular matrix is ignored, since it would leave nothing drawable.
  void ConcatMatrix(const LListableMatrix<float>& matrix);
  // The current transformation relative to the base one; returns whether the base is the identity.
  bool GetRelativeTransform(LListableMatrix<float>* out);
  // Saves the relative transformation; a singular one (zero scale) is not pushed.
  void PushTransform();
  // Restores the transformation saved last; nothing on an empty stack.
  void PopTransform();

  // Text (rules in graphics/text.h). DrawText and DrawFormattedText draw nothing for a null or
  // empty text or a width or height not above 0.
  void DrawText(const char* text, int x, int y, int width, int height, int horizontal, int vertical,
                int wrap, int trimming);
  void DrawFormattedText(const char* text, int horizontal, int vertical, int wrap, int trimming,
                         float x, float y, float width, float height, bool transparentBackground);
  void MeasureText(float* width, float* height, const char* text, float left, float top, float right,
                   float bottom, const LDrawTextFormat& format);

  cairo_t* m_cr = nullptr;     // not owned
  void* m_view = nullptr;      // not owned; none for pages and bitmaps
  double m_clipX = 0, m_clipY = 0, m_clipWidth = 0, m_clipHeight = 0;
  LGuiFont m_font;
  LGuiColorAlpha m_textColor;
  LGuiColorAlpha m_textOutlineColor;
  LGuiColorAlpha m_thirdColor;
  float m_textOutlineWidth = 1.5f;  // percent of the font size
  float m_reserved[2] = {};
  bool m_outlinedText = false;
  bool m_antialias = true;
  bool m_shapeTextAntialias = true;
  float m_alpha = 1.0f;
  bool m_exactCoordinates = false;
  LList<LListableMatrix<float>> m_stack;  // newest first
  uint64_t m_count = 0;
  LGuiFont m_savedFont;
  LAffineTransform m_base;

 private:
  double Centre(int value) const { return m_exactCoordinates ? value : value + 0.5; }
};
