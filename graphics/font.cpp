// LGuiFont over pango font descriptions, the view metrics hook, the system font measures and the
// colour choice.

#include "graphics/font.h"

#include <pango/pango.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "graphics/font_config.h"
#include "graphics/text.h"

namespace {

// Turns requests for a face, weight and size into pango font descriptions, each owned by one
// LGuiFont. Every way of making a font ends in CreateFont, which works in points. Pixel sizes are
// first divided by the system font scale, or by the backing scale in the pixel-height constructor.
// That system scale is itself measured from a font, so CreateFont must not ask for it. The
// registered metrics and the cached scale are the state shared between threads, both atomic.
std::atomic<LViewMetrics*> g_viewMetrics{nullptr};
// Negative means not measured yet; LGetSystemFontScale trusts a value above 0 only.
std::atomic<float> g_systemFontScale{-1.0f};

// Also keeps the size within a gint once multiplied by PANGO_SCALE: 10000 x 1024 = 10240000.
constexpr float kLMaxPointSize = 10000.0f;

// The comparison is exact; the system family name in another case is found later as an alias, with
// the system-font flag off.
bool IsSystemFace(const char* face) {
  return !face || !*face || strcmp(face, ".AppleSystemUIFont") == 0 || strcmp(face, kLSystemFontFamily) == 0;
}

// Pango copies the family name, so a caller's temporary string will do. The size is stored in
// 1/1024 points, rounded: 13 becomes 13312. The caller owns the result.
PangoFontDescription* MakeDescription(const char* family, PangoWeight weight, bool italic, float size) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family);
  pango_font_description_set_weight(description, weight);
  pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_size(description, static_cast<gint>(std::lround(size * PANGO_SCALE)));
  return description;
}

}  // namespace

// Unlike Assign, this drops the flags of a source without a font: the copy keeps the defaults.
LGuiFont::LGuiFont(const LGuiFont& other) {
  if (other.m_font) Assign(other);
}

// Divides by the backing scale, not the system font scale: 26 pixels on a 2x screen make 13
// points.
LGuiFont::LGuiFont(int heightPixels, int weight, int, bool italic, bool underline, const char* face,
                   bool strikeOut) {
  CreateFont(face, false, italic, weight, static_cast<float>(heightPixels / LGetBackingScaleFactor(nullptr)));
  m_underline = underline;
  m_strikeOut = strikeOut;
}

LGuiFont::~LGuiFont() {
  if (m_font) pango_font_description_free(m_font);
}

void LGuiFont::Assign(const LGuiFont& other) {
  // Without this check a self-assignment would free the description and then copy it.
  if (&other == this) return;
  if (m_font) pango_font_description_free(m_font);
  m_font = other.m_font ? pango_font_description_copy(other.m_font) : nullptr;
  m_systemFont = other.m_systemFont;
  m_underline = other.m_underline;
  m_strikeOut = other.m_strikeOut;
}

// The old description is freed before face is read, so face must not point into it. Underline and
// strike-out are left alone, which lets callers set them before or after.
bool LGuiFont::CreateFont(const char* face, bool bold, bool italic, int weight, float pointSize) {
  if (m_font) pango_font_description_free(m_font);
  m_font = nullptr;
  // A bad size, NaN included, still makes a font, at 13 points; only the result tells the caller.
  bool sizeOk = std::isfinite(pointSize) && pointSize > 0 && pointSize <= kLMaxPointSize;
  float size = sizeOk ? pointSize : static_cast<float>(kLSystemFontSize);

  if (!IsSystemFace(face)) {
    PangoWeight pangoWeight = bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
    if (weight != 0) {
      // Weight 50 becomes 100 and 1000 becomes 900. Bold lifts 400 to 700 but leaves 900 alone.
      int w = weight < 100 ? 100 : weight > 900 ? 900 : weight;
      if (bold && w < PANGO_WEIGHT_BOLD) w = PANGO_WEIGHT_BOLD;
      pangoWeight = static_cast<PangoWeight>(w);
    }
    if (LIsKnownFontFamily(face)) {
      m_font = MakeDescription(face, pangoWeight, italic, size);
    } else {
      std::string family;
      bool namedBold = false;
      bool namedItalic = false;
      if (LFindFontByName(face, &family, &namedBold, &namedItalic)) {
        // A bold font name sets a minimum: "LiberationSans-Bold" with weight 300 gives 700, with
        // 900 stays 900.
        if (namedBold && pangoWeight < PANGO_WEIGHT_BOLD) pangoWeight = PANGO_WEIGHT_BOLD;
        m_font = MakeDescription(family.c_str(), pangoWeight, italic || namedItalic, size);
      }
    }
    if (m_font) {
      m_systemFont = false;
      return sizeOk;
    }
  }
  // Reached for a system face and for a face that neither lookup found.
  m_systemFont = true;
  m_font = MakeDescription(kLSystemFontFamily, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, italic, size);
  return sizeOk;
}

bool LGuiFont::Create(int sizePixels, bool bold, bool underline, bool italic, const char* face, bool strikeOut) {
  m_underline = underline;
  m_strikeOut = strikeOut;
  return CreateFont(face, bold, italic, 0, static_cast<float>(sizePixels) / LGetSystemFontScale());
}

void LGuiFont::CopyViewFont(void* view, LGuiFont* target) {
  LViewFontInfo info;
  LViewMetrics* metrics = LGetViewMetrics();
  // The negated comparison also rejects a NaN size. The info is then reset, since the call may
  // have filled part of it.
  if (!view || !metrics || !metrics->GetViewFont(view, &info) || !(info.pointSize > 0)) {
    info = LViewFontInfo();
    info.pointSize = static_cast<float>(kLSystemFontSize);
  }
  float scale = LGetSystemFontScale();
  // With scale 1.25, 13 points give 16.25, so 16 pixels; a 2x view makes that 32, and 32 / 1.25 is
  // 25.6 points.
  int pixels = static_cast<int>(scale * info.pointSize + 0.5f);
  int scaled = static_cast<int>(LGetBackingScaleFactor(view) * pixels);
  LGuiFont made;
  made.CreateFont(info.family.c_str(), info.bold, info.italic, 0, static_cast<float>(scaled) / scale);
  made.m_underline = info.underline;
  made.m_strikeOut = info.strikeOut;
  target->Assign(made);
}

// Strike-out keeps its value. The base size already includes the view's backing scale, and a delta
// that brings it to 0 or below ends at 13 points through CreateFont.
void LGuiFont::SetFromViewWithDelta(void* view, int delta, bool bold, bool underline) {
  m_underline = underline;
  std::string face;
  float base = static_cast<float>(kLSystemFontSize);
  if (view) {
    LGuiFont viewFont;
    CopyViewFont(view, &viewFont);
    base = viewFont.GetPointSize();
    if (!viewFont.m_systemFont) face = viewFont.GetFamily();
  }
  CreateFont(face.c_str(), bold, false, 0, base + static_cast<float>(delta) / LGetSystemFontScale());
}

// Sets exactly 700 or 400, so a font of weight 900 becomes lighter even when bold is true.
void LGuiFont::SetBold(bool bold) {
  if (!m_font) return;
  pango_font_description_set_weight(m_font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
}

float LGuiFont::GetPointSize() const {
  return m_font ? static_cast<float>(pango_font_description_get_size(m_font)) / PANGO_SCALE : 0.0f;
}

std::string LGuiFont::GetFamily() const {
  const char* family = m_font ? pango_font_description_get_family(m_font) : nullptr;
  return family ? family : "";
}

bool LGuiFont::IsBold() const { return m_font && pango_font_description_get_weight(m_font) >= PANGO_WEIGHT_BOLD; }
// Oblique counts as italic too.
bool LGuiFont::IsItalic() const { return m_font && pango_font_description_get_style(m_font) != PANGO_STYLE_NORMAL; }

void LSetViewMetrics(LViewMetrics* metrics) { g_viewMetrics.store(metrics); }
LViewMetrics* LGetViewMetrics() { return g_viewMetrics.load(); }

double LGetBackingScaleFactor(void* view) {
  LViewMetrics* metrics = LGetViewMetrics();
  double factor = metrics ? metrics->GetBackingScaleFactor(view) : 1.0;
  // Written so that a factor below 1 or NaN also gives 1.0.
  return factor > 1.0 ? factor : 1.0;
}

void LGetSystemFontCharSize(double* width, double* height) {
  LGuiFont font;
  // CreateFont, not Create: Create asks for the system font scale, which calls this function to
  // measure it.
  font.CreateFont(nullptr, false, false, 0, static_cast<float>(kLSystemFontSize));
  float w = 0;
  float h = 0;
  LMeasureText(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0, 0, 0, 0,
               LDrawTextFormat(), &w, &h);
  *width = w / 62.0;
  *height = h;
}

// Takes no lock: threads that arrive before the first store may each measure and store. A line
// height of 17 gives 17 / 13, about 1.31.
float LGetSystemFontScale() {
  float cached = g_systemFontScale.load();
  if (cached > 0) return cached;
  double width = 0;
  double height = 0;
  LGetSystemFontCharSize(&width, &height);
  float scale = static_cast<float>(height / kLSystemFontSize);
  // Without any font there is no line height to measure; the next call tries again.
  if (std::fabs(scale) <= 1.1920929e-7f || !LFontsAvailable()) return 17.0f / 13.0f;
  g_systemFontScale.store(scale);
  return scale;
}

bool LChooseColorForView(LRGBColor* color, void* view) {
  LViewMetrics* metrics = LGetViewMetrics();
  if (!metrics) return true;
  double initial[3] = {(color->red >> 8) / 255.0, (color->green >> 8) / 255.0, (color->blue >> 8) / 255.0};
  double chosen[3] = {0, 0, 0};
  if (!metrics->RunColorPanel(view, initial, chosen)) return true;
  auto to16 = [](double v) {
    // Clamped first, because converting a negative or too large double to uint16_t is undefined.
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return static_cast<uint16_t>(v * 65535.0);
  };
  color->red = to16(chosen[0]);
  color->green = to16(chosen[1]);
  color->blue = to16(chosen[2]);
  return true;
}
