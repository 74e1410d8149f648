#pragma once
// The drawing layer's font object and the display measures that tie pixel units to points: the
// system font scale, the system font's average character size, the backing scale factor of a view,
// and the modal choice of a colour. The window layer supplies what only it knows (view sizes,
// screens, the colour panel) through LViewMetrics; without it the measures are those of a plain
// 1x screen and the colour choice changes nothing.
//
// Thread rule: an LGuiFont belongs to one thread at a time; the cached system font scale is
// measured once and may be read from any thread.

#include <string>

#include "graphics/color.h"

struct _PangoFontDescription;

class LGuiFont {
 public:
  // No font, system-font flag set, underline and strike-out off.
  LGuiFont() = default;
  // The window layer's font of a pixel height: system-font flag set, underline and strike-out
  // stored, then the face made not bold, italic as asked, with the weight (100 to 900, 0 for
  // normal) at heightPixels / the main screen's backing scale points. The third value is not read.
  LGuiFont(int heightPixels, int weight, int unused, bool italic, bool underline, const char* face, bool strikeOut);
  // Starts empty; takes a copy of the other's font and its three flags when it has a font.
  LGuiFont(const LGuiFont& other);
  LGuiFont& operator=(const LGuiFont& other) {
    Assign(other);
    return *this;
  }
  ~LGuiFont();

  // Makes the font: an empty or null face (or the platform system face name) gives the system
  // font, bold and italic as asked, weight not applied. Otherwise the face is looked up as a family
  // (weight 100 to 900 applied when not 0), then as a font name ("LiberationSans-Bold"), and when
  // neither exists the system font is used (no error). A point size that is not above 0, not
  // finite or above 10000 is replaced by the system font size (below 10000) and the result is
  // false; otherwise true.
  bool CreateFont(const char* face, bool bold, bool italic, int weight, float pointSize);

  // Sets underline and strike-out and makes the font from a pixel size: size / LGetSystemFontScale
  // points. False when the size gave no usable point size (see CreateFont).
  bool Create(int sizePixels, bool bold, bool underline, bool italic, const char* face, bool strikeOut);

  // The same font with the bold weight added (true) or taken away (false).
  void SetBold(bool bold);

  // Sets target from the view's font (LViewMetrics::GetViewFont; the system font at the system size
  // when the view has none), sized for the view's backing scale: the point size becomes whole pixels
  // at the system font scale, times the scale factor, back in points.
  static void CopyViewFont(void* view, LGuiFont* target);

  // Sets the underline flag and makes the view's font family (the system font without a view)
  // bold as asked, not italic, at the view's size plus delta pixels.
  void SetFromViewWithDelta(void* view, int delta, bool bold, bool underline);

  // Releases the own font and takes a copy of the other's (none stays none) and its three flags.
  void Assign(const LGuiFont& other);

  bool HasFont() const { return m_font != nullptr; }
  // Point size, family and traits of the font; 0, "" and false without a font.
  float GetPointSize() const;
  std::string GetFamily() const;
  bool IsBold() const;
  bool IsItalic() const;

  _PangoFontDescription* m_font = nullptr;  // owned
  bool m_systemFont = true;
  bool m_underline = false;
  bool m_strikeOut = false;
};
using LGuiFontEx = LGuiFont;

// A view's font as the window layer reports it.
struct LViewFontInfo {
  std::string family;
  float pointSize = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;  // over the whole title or text
  bool strikeOut = false;
};

// What the window layer knows about its views. Registered once at start-up, before any window
// exists; every call comes from the main thread.
class LViewMetrics {
 public:
  virtual ~LViewMetrics() = default;
  // Backing scale factor of the view's screen, or the main screen's for a null view or a view not
  // on a screen.
  virtual double GetBackingScaleFactor(void* view) = 0;
  // Bounds size of the view in points; false when the view has none.
  virtual bool GetViewBoundsSize(void* view, double* width, double* height) = 0;
  // Runs the colour panel for a view (null: no window) from an initial colour of three components
  // 0 to 1; true and the chosen components stored when the user chose a colour.
  virtual bool RunColorPanel(void* view, const double initial[3], double chosen[3]) = 0;
  // The view's font; false when the view has none.
  virtual bool GetViewFont(void* view, LViewFontInfo* out) { return false; }
};
// Registers the window layer's metrics (null removes them). The object must outlive every use.
void LSetViewMetrics(LViewMetrics* metrics);
LViewMetrics* LGetViewMetrics();

// Backing scale factor, at least 1.0 (1.0 without registered metrics).
double LGetBackingScaleFactor(void* view);

// The system font scale: the system font's line height per point, measured once and cached. An
// unmeasurable font (no fonts at all) gives 17/13 for that call only, so the next call measures
// again.
float LGetSystemFontScale();

// Average character width (of the 62 letters and digits) and line height, in points, of the system
// font at the system font size.
void LGetSystemFontCharSize(double* width, double* height);

// Runs the colour panel for the view with the colour as its initial value; a chosen colour is
// stored back as 16-bit components (component x 65535, truncated), otherwise the colour stays.
// Always true.
bool LChooseColorForView(LRGBColor* color, void* view);
