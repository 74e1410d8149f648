#pragma once
// Vector shapes: resolution-independent outlines made of path elements (moves, lines, cubic
// curves, polylines, text) that drawing objects build once through LVectorPathBuilder and fill many
// times with any brush (LPaintContext::FillShape). A shape keeps its elements as data and builds
// its path on first use, caching it until the next element is added; text elements become glyph
// outlines in the program's fonts.
//
// Thread rule: a shape belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/paint_context.h"

// A path as plain data, in drawing units.
struct LPath {
  enum Kind : uint8_t { kMove, kLine, kCurve, kClose };
  struct Op {
    Kind kind;
    double p[6];  // move and line: x, y; curve: control 1, control 2, end
  };
  std::vector<Op> ops;

  bool Empty() const { return ops.empty(); }
  void MoveTo(double x, double y) { ops.push_back({kMove, {x, y, 0, 0, 0, 0}}); }
  void LineTo(double x, double y) { ops.push_back({kLine, {x, y, 0, 0, 0, 0}}); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    ops.push_back({kCurve, {x1, y1, x2, y2, x3, y3}});
  }
  void Close() { ops.push_back({kClose, {0, 0, 0, 0, 0, 0}}); }
  void AddRect(double x, double y, double width, double height);
};

// Element types.
enum : int {
  kLShapeMoveTo = 0,
  kLShapeLineTo = 1,
  kLShapeCurveTo = 3,
  kLShapePolyline = 17,
  kLShapePolyCurve = 19,
  kLShapeText = 20,
  kLShapeClose = 128,
};

// Style bits of a text element's font.
enum : int { kLShapeBold = 1, kLShapeItalic = 2, kLShapeUnderline = 4, kLShapeStrikeOut = 8 };

struct LShapeFont {
  std::string face;  // empty: the system font
  float size = 12;   // points
  int style = 0;
};

struct LPointF {
  float x = 0, y = 0;
};

class LVectorShapeElement {
 public:
  explicit LVectorShapeElement(int type) : m_type(type) {}
  virtual ~LVectorShapeElement() = default;

  // Copies the points when the count suits the type: exactly one for moves, lines and text, whole
  // triples for curves (exactly one triple for a single curve), any non-zero number for polylines.
  // False (and no points kept) for a null or empty array, an unknown type or a count that does not
  // fit; for curves a partial triple is left out and the result is false.
  bool SetPoints(const LPointF* points, size_t count);

  int m_type;
  std::vector<LPointF> m_points;
  // Text elements only.
  std::string m_text;
  int m_alignment = 0;  // 0 left, 1 centre, 2 right
  LShapeFont m_font;
  std::optional<LPath> m_glyphPath;       // cached glyph outlines
  std::optional<LPath> m_decorationPath;  // cached underline and strike-out bars
};

class LVectorShape {
 public:
  // Fill rule: non-zero winding when set, even-odd otherwise.
  bool m_winding = true;
  std::vector<std::unique_ptr<LVectorShapeElement>> m_elements;
  // Applied to the text elements when they are drawn.
  LListableMatrix<float> m_matrix;

  // Appends an element (dropping the cached path); returns it for text set-up.
  LVectorShapeElement& Append(int type, const LPointF* points, size_t count);
  // Appends a text element with its top-left corner at (x, y).
  LVectorShapeElement& AppendText(float x, float y, const char* text, int alignment, const LShapeFont& font);

  // A copy of the shape's path, built and cached first when missing.
  LPath GetPath();
  // The path of the elements: moves, lines, curves, polylines, poly-curves and closes; text and
  // unknown elements add nothing.
  LPath BuildPath() const;

  // Copies of a text element's glyph outlines and decoration bars, built and cached first; both
  // empty (and false) for an empty text.
  static bool GetTextPaths(LVectorShapeElement& element, LPath* glyphs, LPath* decorations);

 private:
  std::optional<LPath> m_path;
};

class LVectorPathBuilder {
 public:
  explicit LVectorPathBuilder(LVectorShape& shape) : m_shape(shape) {}

  // With a current point one polyline element through both points; without one a move to the
  // first point and a line to the second.
  void AddLine(float x1, float y1, float x2, float y2);
  // The arc of the ellipse inscribed in the rectangle, from the start angle over the sweep (degrees,
  // clockwise on screen since y grows downwards), the ellipse turned by the rotation, as cubic
  // curves of at most 45 degrees each. Returns the angle reached (start + sweep); a zero sweep adds
  // nothing.
  float AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle,
               float rotation);
  // At least two points: with a current point one polyline through all of them, without one a move
  // to the first and a polyline through the rest.
  void AddPolyline(const LPointF* points, size_t count);
  // The rectangle's outline with the chosen corners rounded by radius.
  void AddRoundedRect(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight, float x, float y,
                      float width, float height, float radius);
  // The outline of an arrow from (x1, y1) to (x2, y2), half width w, heads of size factor x w.
  void AddArrow(bool startHead, bool endHead, float x1, float y1, float x2, float y2, float halfWidth,
                float headFactor);
  // Closes the current subpath.
  void Close();

 private:
  // A line to the point with a current point, a move to it without.
  void MoveOrLine(float x, float y);

  LVectorShape& m_shape;
  bool m_hasCurrentPoint = false;
};
